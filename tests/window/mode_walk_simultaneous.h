// The walk's recordings of channels acquired together, the model 4000's simultaneous
// multiplexer and the model 5000's groups: the recording set up, and each file stored
// from such a recording checked against that set-up.
#pragma once

#include "tests/window/mode_walk.h"

namespace Mode_Walk_Test {

// Just before "Enable multiplexer" starts a simultaneous run: the records asked for
// and the most the memory may hold, as the operator left them.
inline void Mode_Walk::Simultaneous_Run_Asked() {
  Simultaneous_Asked_Records = Nb_Profiles_Max_In_Block;
  Simultaneous_Asked_Max = Nb_Profiles_Max;
}

// The simultaneous run the walk started runs: kept for the checks after each store.
// Its channels, the included ones in the cycle's order (the lowest first), and the
// records a recording of it is set to: the records asked for made a whole number of
// profile sets, raised to the next multiple of the channels (one multiple less where
// that passes the most the memory may hold).
inline void Mode_Walk::Keep_Simultaneous_Set_Up() {
  Simultaneous_Set_Up.reset();
  if (Model != 4000 || !Mpx_On() || (Mpx_Mode & (1 << 30)) == 0) return;
  TSimultaneous S;
  for (int Ch = 1; Ch <= 4; ++Ch)
    if ((Mpx_Mode & (1 << (3 + Ch))) != 0) S.Channels.push_back(Ch);
  if (S.Channels.empty()) return;
  const int U = static_cast<int>(S.Channels.size());
  int N = Simultaneous_Asked_Records;
  if (N % U != 0) {
    N = (N / U + 1) * U;
    if (N > Simultaneous_Asked_Max) N -= U;
  }
  S.Records = std::max(N, U);
  Simultaneous_Set_Up = S;
  Trace += "     simultaneous recording of " + std::to_string(S.Records) + " records\n";
}

// The profile sets a recording of the simultaneous run set up makes (0: none set up):
// the instrument delivers a set at a time, so the walk sees as many steps of the
// profile count.
inline std::int64_t Mode_Walk::Simultaneous_Recording_Sets() const {
  if (!Simultaneous_Set_Up || !Mpx_On() || (Mpx_Mode & (1 << 30)) == 0) return 0;
  return Simultaneous_Set_Up->Records / static_cast<int>(Simultaneous_Set_Up->Channels.size());
}

// A recording about to begin on the model 5000 in group mode ("Simultaneous inside a
// group"): the group's channels from its first, each group a set of records under one
// time stamp, and the records a recording is set to, the block's whole groups.
inline void Mode_Walk::Keep_Group_Set_Up() {
  Group_Set_Up.reset();
  if (Model != 5000 || Mode_5000() != 1 || Current_Group < 1 || Current_Group > 4 || Nb_Profiles_Max_In_Block < 1)
    return;
  TSimultaneous S;
  const int N = (KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)] & 3) + 1;
  for (int k = 1; k <= N; ++k) S.Channels.push_back((Current_Group - 1) * 4 + k);
  S.Records = Nb_Profiles_Max_In_Block / N * N;
  S.What = "group recording";
  if (S.Records < N) return;
  Group_Set_Up = S;
}

// At a store: a recording of the simultaneous run set up, or of the group, is checked
// once it is stored.
inline void Mode_Walk::Keep_Simultaneous_For_Store() {
  Stored_Simultaneous.reset();
  if (Simultaneous_Recording_Sets() > 0) Stored_Simultaneous = Simultaneous_Set_Up;
  if (Group_Set_Up) Stored_Simultaneous = Group_Set_Up;
  Group_Set_Up.reset();
}

// A recording of the simultaneous run set up, as the file holds it: as many records as
// it was set to, in whole profile sets, every block starting with the cycle's first
// channel and taking every included channel in turn. A fault inside the recording
// ends its block on its whole sets and the recording goes on in the next one. Found
// from the file's records and the walk's set-up alone. Where the recording falls short,
// the operator must have been told.
inline void Mode_Walk::Check_Simultaneous_Stored(const String& File) {
  if (!Stored_Simultaneous) return;
  const TSimultaneous S = *Stored_Simultaneous;
  Stored_Simultaneous.reset();
  const std::size_t U = S.Channels.size();
  struct TBlock {
    int Block;
    std::vector<int> Channels;
    std::vector<std::uint32_t> Stamps;
  };
  std::vector<TBlock> Blocks;
  for (const auto& R : Recording_Reader::Read_Data_File(File, Model).Profiles) {
    // Blocks closed before "Record" (a live display's ring a recovery kept) are no
    // part of it.
    if (R.Block < Recording_First_Block) continue;
    if (Blocks.empty() || Blocks.back().Block != R.Block) Blocks.push_back({R.Block, {}, {}});
    Blocks.back().Channels.push_back(R.Channel);
    Blocks.back().Stamps.push_back(R.Stamp);
  }
  String Held, Trouble;
  std::size_t Records = 0;
  for (const TBlock& B : Blocks) {
    Held += (Held.empty() ? "" : ", ") + std::to_string(B.Channels.size()) + "/b" + std::to_string(B.Block);
    Records += B.Channels.size();
    if (!Trouble.empty()) continue;
    for (std::size_t i = 0; i < B.Channels.size() && Trouble.empty(); ++i)
      if (B.Channels[i] != S.Channels[i % U])
        Trouble = "record " + std::to_string(i + 1) + " of block " + std::to_string(B.Block) + " is channel " +
                  std::to_string(B.Channels[i]) + " where channel " + std::to_string(S.Channels[i % U]) + " comes in turn";
      else if (B.Stamps[i] != B.Stamps[i - i % U])
        // The channels of a set are measured at one instant, under one time stamp.
        Trouble = "record " + std::to_string(i + 1) + " of block " + std::to_string(B.Block) + " (channel " +
                  std::to_string(B.Channels[i]) + ") has time stamp " + std::to_string(B.Stamps[i]) + ", its set's first " +
                  std::to_string(B.Stamps[i - i % U]);
    if (Trouble.empty() && B.Channels.size() % U != 0)
      Trouble = "block " + std::to_string(B.Block) + " ends inside a set (" + std::to_string(B.Channels.size()) + " records)";
  }
  // Stopped by the operator, it holds what it made until then.
  if (Trouble.empty() && Records != static_cast<std::size_t>(S.Records) && !(S.Stopped && Records < static_cast<std::size_t>(S.Records)))
    Trouble = std::to_string(Records) + " records where " + std::to_string(S.Records) + " were set";
  ++Simultaneous_Checked;
  if (Trouble.empty()) {
    ++Simultaneous_Whole;
    Trace += "     the " + S.What + " is whole: " + Held + "\n";
    return;
  }
  if (Told_Incomplete()) {
    Trace += "     the " + S.What + " is not whole (" + Trouble + "), the operator was told\n";
    return;
  }
  String Set_Up;
  for (int Ch : S.Channels) Set_Up += " " + std::to_string(Ch);
  Fault(File + " does not hold the " + S.What + " set up (channels" + Set_Up + ", " +
        std::to_string(S.Records) + " records), nothing said: " + Trouble + "; held: " + Held);
}

}  // namespace Mode_Walk_Test
