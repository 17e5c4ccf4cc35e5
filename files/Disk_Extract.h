// Disk_Extract: cutting the recording held in the profile memory, in place, down to
// a range of blocks, profiles, channels and gates, so that the result replays and
// can be stored as a recording of its own.
#pragma once

#include <cstdint>

namespace Disk {

// Bytes of a section of data type Type kept when its gates First..Last (1-based) are
// kept, and the bytes skipped at its start. Sections that do not hold one value per
// gate (flow rate 18, spectrum 3, sound-speed measures 5, IQ 29) are kept whole.
struct TSection_Cut {
  int Skip;
  int Keep;
};
TSection_Cut Section_Cut(int Type, int Nb_Bytes, int First_Gate, int Last_Gate);

// Cuts the store to Flt_First_Block..Flt_Last_Block, Flt_First_Profile..
// Flt_Last_Profile, Flt_First_Channel..Flt_Last_Channel and, with Extract_Flt_Flag
// bit 0, Flt_First_Gate..Flt_Last_Gate. 0 cut (store, block table and the kept
// channels' parameters replaced); 1 nothing kept; -1..-7 the limits are refused.
// Anything but 0 leaves store, block table and parameter blocks as they were.
int Filter_Data_Profiles();

// Puts Filter_Data_Profiles into Services::File.
void Install_Extract_Services();

}  // namespace Disk
