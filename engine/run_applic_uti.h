// run_applic_uti: helpers of the acquisition pass.
//
// - The layout of the stored profile record of the current measured-data mode, as
//   the profile reading builds it: the sections in their order, which of them come
//   from the instrument's result frame (and how many frame bytes each takes) and
//   which are calibrated sections reserved empty for the decoder to fill in place.
// - Reserve_Place_For_Calibrated_Values, which appends those empty sections to a
//   record being built.
// The stepping after each profile and the trigger stepping are in
// Run_Applic_Uti_Step.h.
//
// The layout is kept per channel and rebuilt only when the mode, the gate count or
// another setting it depends on changes, so the profile reading asks for it after
// every profile without allocating anything.
#pragma once

#include <array>
#include <cstdint>

#include "state/Orva_Data.h"

namespace run_applic_uti {

// One section of a record.
struct TLayout_Section {
  std::uint8_t Data_Type = 0;
  int Record_Bytes = 0;  // data bytes in the record
  int Frame_Bytes = 0;   // bytes it takes in the result frame (0: calibrated)
  bool Calibrated = false;
};

constexpr int Max_Layout_Sections = 16;

struct TRecord_Layout {
  int Nb_Sections = 0;
  std::array<TLayout_Section, Max_Layout_Sections> Sections{};
  int Length = 0;            // record length L; 0: the mode stores no record
  int Frame_Data_Bytes = 0;  // frame bytes of one channel's profile before its time stamp
  int Gain_Bytes = 0;        // model 5000, codes 34 and 35: gain codes after the first section
  int Calibrated_Bytes = 0;  // bytes of the reserved calibrated sections, headers included
};

// Layout of the current mode for the current channel's settings (gate count of the
// current-channel variables).
const TRecord_Layout& Current_Record_Layout();

// Appends to a record being built the empty calibrated sections of the current mode
// and de-aliasing state: per section its u16 byte count and u8 type, its data bytes
// set to 0; Ptr_dest is advanced past them. Nothing is written when they would
// reach Ptr_Limit (one past the last byte the record may take): -1. Otherwise the
// count of bytes appended.
int Reserve_Place_For_Calibrated_Values(std::uint8_t*& Ptr_dest, const std::uint8_t* Ptr_Limit);

}  // namespace run_applic_uti
