// What the virtual instrument delivered in a recorded multiplexer sequence, and what
// the recording must hold of it, worked out here from the instrument's side alone:
// the instrument measures each included channel's count of profiles in turn and asks
// for the next channel (status bit 1) with the last of them; a profile whose status
// asks before its channel's count is reached (bytes damaged on the way) cannot
// belong to the sequence and is not recorded; every other profile is, in the order
// made, each sequence (a run of every included channel, from the first) in a block.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/d2xx/Virtual_Instrument.h"
#include "state/Orva_Data.h"
#include "state/Profile_Record.h"
#include "state/Uti.h"

namespace Delivered_Profiles {

struct TDelivered {
  int Boot = 0;     // the instrument's program starts when it was made
  int Channel = 0;  // the channel the instrument measured
  std::vector<std::uint8_t> Bytes;
  bool Damaged = false;  // its bytes made random on the way
};

struct TDelivered_Log {
  std::vector<TDelivered> All;
  // The profiles made under the program that was running last (the recording's, when
  // nothing restarted the instrument after the recording began).
  std::vector<TDelivered> Last_Program() const {
    std::vector<TDelivered> R;
    if (All.empty()) return R;
    for (const TDelivered& D : All)
      if (D.Boot == All.back().Boot) R.push_back(D);
    return R;
  }
};

// The instrument's producer Real, logging every profile made into Log; the profiles
// From .. From + Count - 1 made after it is installed (counted from 0) get random bytes
// (seeded), all of them but the last Keep_Tail (0: every byte, the time stamp and the
// status byte too).
inline D2xx::TFrame_Producer Logging_Producer(D2xx::TFrame_Producer Real, std::shared_ptr<TDelivered_Log> Log,
                                              std::function<int()> Boot, int From, int Count, unsigned Seed,
                                              std::size_t Keep_Tail = 0) {
  auto Made = std::make_shared<int>(0);
  auto Random = std::make_shared<std::mt19937>(Seed);
  return [=](const D2xx::TDsp_Setup& S, int No) {
    D2xx::TBytes P = Real(S, No);
    const int k = (*Made)++;
    if (k >= From && k < From + Count)
      for (std::size_t i = 0; i + Keep_Tail < P.size(); ++i) P[i] = static_cast<std::uint8_t>((*Random)() & 0xFF);
    Log->All.push_back({Boot(), S.Channel, P, k >= From && k < From + Count});
    return P;
  };
}

struct TExpected_Record {
  int Channel = 0;
  const std::vector<std::uint8_t>* Bytes = nullptr;
  bool Damaged = false;
};

struct TExpected {
  std::vector<std::vector<TExpected_Record>> Sequences;  // each one block
  int Refused = 0;
  int Kept_Damaged = 0;  // damaged profiles recorded
  std::map<std::pair<int, int>, int> Refused_In;  // by sequence (from 1) and channel
};

// The recording of Sequences sequences starting with channel First, each channel
// measuring Counts[channel] profiles a run, from the profiles D the instrument
// delivered from the start of the recording on (their status byte is their last byte,
// to which the instrument adds bit 1 on the last profile of a run).
inline TExpected Expected_Recording(const std::vector<TDelivered>& D, const std::map<int, int>& Counts, int First,
                                    int Sequences) {
  TExpected E;
  int Position = 0;  // in the channel's run
  for (std::size_t i = 0; i < D.size(); ++i) {
    const int Ch = D[i].Channel;
    const int N = Counts.count(Ch) ? Counts.at(Ch) : 0;
    if (N <= 0 || D[i].Bytes.empty()) {
      ADD_FAILURE() << "profile " << i << " of channel " << Ch << ", which has no count";
      return E;
    }
    if (i == 0 || D[i - 1].Channel != Ch || Position == N) Position = 0;
    ++Position;
    if (Position == 1 && Ch == First) {
      if (static_cast<int>(E.Sequences.size()) == Sequences) break;
      E.Sequences.emplace_back();
    }
    if (E.Sequences.empty()) continue;  // the end of a run begun before the recording
    const std::uint8_t Status = D[i].Bytes.back() | (Position == N ? 2 : 0);
    if ((Status & 2) && Position < N) {
      ++E.Refused;
      ++E.Refused_In[{static_cast<int>(E.Sequences.size()), Ch}];
      continue;
    }
    E.Sequences.back().push_back({Ch, &D[i].Bytes, D[i].Damaged});
    if (D[i].Damaged) ++E.Kept_Damaged;
  }
  return E;
}

// Compares the memory's blocks with the expected sequences: one block a sequence, the
// records' channels in order, and each record's first section the data the
// instrument delivered for it.
inline void Expect_Memory_Holds(const TExpected& E) {
  using namespace Orva_Data;
  const int Blocks = Uti::Nb_Blocks();
  EXPECT_EQ(static_cast<int>(E.Sequences.size()), Blocks) << "blocks in memory, sequences delivered";
  for (int b = 1; b <= std::min<int>(Blocks, static_cast<int>(E.Sequences.size())); ++b) {
    const TBlock_Info& B = Block_Info[static_cast<std::size_t>(b)];
    const auto& S = E.Sequences[static_cast<std::size_t>(b - 1)];
    std::string Runs_Held, Runs_Expected;
    auto Add = [](std::string& R, int& Last, int& Count, int Ch) {
      if (Ch != Last && Last != 0) R += "c" + std::to_string(Last) + "x" + std::to_string(Count) + " ";
      Count = Ch == Last ? Count + 1 : 1;
      Last = Ch;
    };
    int L1 = 0, C1 = 0, L2 = 0, C2 = 0;
    for (const auto& R : S) Add(Runs_Expected, L1, C1, R.Channel);
    Add(Runs_Expected, L1, C1, -1);
    const std::uint8_t* P = B.Start_Address;
    std::vector<const std::uint8_t*> Held;
    for (int i = 0; P != nullptr && i < B.Nb_Profiles && P <= B.End_Address; ++i) {
      const int L = Profile_Record::Get_U16(P);
      if (L < 16) break;
      Held.push_back(P);
      Add(Runs_Held, L2, C2, Uti::Get_No_Channel_In_Profile(P));
      P += L;
    }
    Add(Runs_Held, L2, C2, -1);
    EXPECT_EQ(Runs_Expected, Runs_Held) << "block " << b << ": channels x records";
    if (Held.size() != S.size()) continue;
    for (std::size_t i = 0; i < S.size(); ++i) {
      const std::uint8_t* R = Held[i];
      const std::size_t N = std::min<std::size_t>(Profile_Record::Get_U16(R + 2), S[i].Bytes->size() - 6);
      const bool Same = std::equal(R + 5, R + 5 + N, S[i].Bytes->begin());
      EXPECT_TRUE(Same) << "block " << b << ", record " << i + 1 << ": not the profile the instrument delivered";
      if (!Same) break;
    }
  }
}

// The time stamps of the recording in memory (as E expects it): every good record's
// stamp is the one the instrument gave it, moved by one offset for the whole recording
// (the recording's origin), whatever damaged stamps came between; each record comes
// after the one before it, a damaged one too. Stamp_From_End: where the instrument's
// stamp lies in a profile's bytes, counted from their end.
inline void Expect_Stamps_Keep_The_Instruments_Time(const TExpected& E, std::size_t Stamp_From_End) {
  using namespace Orva_Data;
  bool Have_Offset = false, Have_Last = false;
  std::uint32_t Offset = 0, Last = 0;
  for (int b = 1; b <= std::min<int>(Uti::Nb_Blocks(), static_cast<int>(E.Sequences.size())); ++b) {
    const TBlock_Info& B = Block_Info[static_cast<std::size_t>(b)];
    const auto& S = E.Sequences[static_cast<std::size_t>(b - 1)];
    const std::uint8_t* P = B.Start_Address;
    for (std::size_t i = 0; i < S.size() && P != nullptr && P <= B.End_Address; ++i) {
      const int L = Profile_Record::Get_U16(P);
      if (L < 16) break;
      const std::uint32_t Stamp = Profile_Record::Get_Time_Stamp(P);
      const std::string Where = "block " + std::to_string(b) + ", record " + std::to_string(i + 1) +
                                (S[i].Damaged ? " (damaged)" : "") + ": stamp " + std::to_string(Stamp);
      if (Have_Last) EXPECT_GT(static_cast<std::int32_t>(Stamp - Last), 0) << Where << " after " << Last;
      Have_Last = true;
      Last = Stamp;
      if (!S[i].Damaged) {
        const std::vector<std::uint8_t>& D = *S[i].Bytes;
        std::uint32_t Raw = 0;
        for (int k = 3; k >= 0; --k) Raw = Raw << 8 | D[D.size() - Stamp_From_End + static_cast<std::size_t>(k)];
        if (!Have_Offset) Offset = Stamp - Raw;
        Have_Offset = true;
        EXPECT_EQ(Offset, Stamp - Raw) << Where << ", the instrument's " << Raw;
      }
      P += L;
    }
  }
}

}  // namespace Delivered_Profiles
