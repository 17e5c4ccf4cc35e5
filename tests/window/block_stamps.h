// The time stamps a block of the recording memory holds, read from its records: the
// virtual instrument stamps its n-th profile n ms after its start, so the profiles
// delivered into a block since it was opened follow one another by 1 ms from its
// first record to the newest one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "state/Orva_Data.h"
#include "state/Profile_Record.h"
#include "tests/files/recording_reader.h"

// The stamps (0.1 ms) of the whole records from the start of block N, in memory order,
// as long as they follow one another by the instrument's 1 ms: the profiles delivered
// into the block since it was opened, wherever its span is not yet closed.
inline std::vector<std::uint32_t> Delivered_In_Block(int N) {
  using namespace Orva_Data;
  const TBlock_Info& I = Block_Info[static_cast<std::size_t>(N)];
  std::vector<std::uint32_t> Stamps;
  const std::uint8_t* End = Block_Info[std::min<std::size_t>(static_cast<std::size_t>(N) + 1, Max_Blocks)].Start_Address;
  for (const std::uint8_t* P = I.Start_Address; P != nullptr;) {
    const int L = Profile_Record::Get_U16(P);
    if (L < Profile_Record::Min_Record_Length || Profile_Record::Get_U16(P + L - 2) != L) break;
    if (End != nullptr && End > I.Start_Address && P + L > End) break;
    const std::uint32_t S = Recording_Reader::U32(P + L - 12);
    if (!Stamps.empty() && S != Stamps.back() + 10) break;
    Stamps.push_back(S);
    P += L;
  }
  return Stamps;
}
