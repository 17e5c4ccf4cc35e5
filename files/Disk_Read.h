// Disk, the reading side: Read_Measure reads a binary data file (".BDD", every
// version from 1.01.1 on; the earlier program's files through their translation)
// back into the global state.
//
// The whole file is checked before any global changes: a failure leaves the model,
// the parameter blocks, the signature and the profile memory as they were. The
// profiles are read into a new area, and the old one is released only once the new
// one holds a sound recording.
#pragma once

#include <functional>
#include <vector>

#include "state/Orva_Data.h"

namespace Disk {

// Read_Mode: 0 full reading (any value other than -1 and -2 too), -1 the settings
// only, -2 preview (the first profile only). The file is Data_Read_Directory +
// Last_Used_FileName without its extension + ".bdd".
//  0   read
//  -22 read, a translated file whose gate spacing is not kept exactly (settings only)
//  -2  not a data file of the program, it cannot be opened, or it is shorter than its
//      header, parameter blocks and gain tables
//  -3  a record that is not sound (lengths, sections, a block number of 0 or below
//      the previous one; a last record cut short is dropped), a failed record
//      conversion, no profile, or the profile memory cannot be reserved (the preview
//      reserves room for its one record only). The preview answers -2 for all but the
//      memory: its panel tells a damaged file from a lack of memory by this code.
//  -5  a record's channel outside 1..N (channel 0 of a file before 2.00.1 becomes 1),
//      or the parameters of a channel read would divide by zero
//  -6, -20, -21  from the translation of the earlier program's files
//  -8  a type text other than "BINTARN", "BINORVA", "BIQORVA", or a version that is
//      not a number
//  -9  IQ data file
//  -10 settings only, and the file comes from another model than Kel_Model
int Read_Measure(int Read_Mode);

// The depths a recording covers, as its depth records give them: per depth record (one
// a channel), the depth of its first and of its last gate in mm.
struct TDepth_Range {
  int Channel = 0;
  double From_mm = 0, To_mm = 0;
};
// Those of the file read last (any mode); empty when it has no depth records (files
// before 3.00.1).
const std::vector<TDepth_Range>& Recorded_Depth_Ranges();

// The channel in use when the recording read last in full was stored (its channel 1
// block's word); 0 before any. A replay shows the file's channels in turn, but the
// recording stays one made on this channel.
Integer Recorded_Channel_In_Use();

// The A/D clock (kHz) a file's Freq_AD_Info gives by the selector in its low byte
// (0, 1, 2: clock byte 1, 2 or 3 x 1000; 3: 400000 / (2 x Div); 4: 6250), or 0 when it
// leaves Freq_AD as it is: another selector, a clock byte or a divider of 0.
double File_AD_Clock(std::uint32_t Info, Integer Div);

// What the reader shows in the operator window, set by the window at start-up.
struct TRead_Window_Services {
  // Memo_Comments takes the file's comment.
  std::function<void(const String& Text)> Set_Comments = [](const String&) {};
  // Combo_Cine_Channel: the channels of the file in order of first appearance, the
  // selection on the last one.
  std::function<void(const std::vector<int>& Channels)> Set_Cine_Channels = [](const std::vector<int>&) {};
  // Pnl_Wait_Info shown with a text (laid out and brought to the front, the window
  // processes its messages once), and hidden.
  std::function<void(const String& Text)> Show_Wait = [](const String&) {};
  std::function<void()> Hide_Wait = [] {};
};
extern TRead_Window_Services Read_Window;
// A file's comment into Memo_Comments: the program's note lines at its head describe
// that file (Damaged_Profiles), not the next recording stored.
void Show_File_Comment(const String& Text);

// The translation of the earlier program's files ("BINTARN"): writes the translated
// file and answers its path in Translated_Path; 0 or -22 translated, any other value
// is the reader's answer. Linked in by the translation; until then such files give -2.
extern std::function<int(int Read_Mode, String& Translated_Path)> Create_KEL2000_Tmp_Translate_File;

// "m, d, yyyy   h:nn:ss" of a time in seconds since 1970, in local time.
String Format_File_Time(std::int64_t Seconds);

// Puts the reader, the probe and the flow-rate reformat into Services::File.
void Install_Read_Services();

}  // namespace Disk
