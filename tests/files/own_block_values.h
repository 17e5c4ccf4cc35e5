// The coded samples of a recording converted with the parameter block its own file
// holds for the record's channel, written from the file layout and the instrument's
// conversion rules alone (nothing of the program's converters): a velocity or Doppler
// frequency code by the channel's phase scale, period, sound speed, emission
// frequency, Doppler angle and aliasing offset; an echo or energy code by its
// amplitude scale; every other type by its own unit (recording_reader.h). And what
// the value file and the statistics file must then hold.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/files/recording_reader.h"

namespace Own_Block_Values {

using Recording_Reader::Bytes;
using Recording_Reader::TRecord;

// One channel's parameter block: 256 signed 32-bit words.
using TBlock = std::array<std::int32_t, 256>;

// The parameter blocks of channels 1..N of a data file, N by model; index 0 unused.
inline std::vector<TBlock> Blocks_Of_File(const std::string& Path, int Model) {
  std::ifstream In(Path, std::ios::binary);
  const Bytes B((std::istreambuf_iterator<char>(In)), {});
  const int N = Recording_Reader::File_Channels(Model);
  std::vector<TBlock> Blocks(static_cast<std::size_t>(N) + 1, TBlock{});
  for (int C = 1; C <= N; ++C) {
    const std::size_t At = 548 + 1024 * static_cast<std::size_t>(C - 1);
    if (At + 1024 > B.size()) break;
    for (std::size_t k = 0; k < 256; ++k)
      Blocks[static_cast<std::size_t>(C)][k] = Recording_Reader::I32(&B[At + 4 * k]);
  }
  return Blocks;
}

// Hz per code: the phase scale (slot 15, thousandths of a radian, 3141 the whole
// +-pi) over 128 codes of an emission period (slot 5, us).
inline double Hz_Per_Code(const TBlock& B) {
  const double Pi = 3.14159265358979323846;
  return static_cast<double>(B[15]) * 1000.0 / (static_cast<double>(B[5]) * 256.0 * Pi);
}
// mm/s per code: the Doppler shift of sound (slot 19, m/s) at the emission frequency
// (slot 0, kHz) along the beam at the Doppler angle (slot 20, degrees).
inline double Mm_s_Per_Code(const TBlock& B) {
  const double Pi = 3.14159265358979323846;
  return 128.0 * Hz_Per_Code(B) * B[19] / (static_cast<double>(B[0]) * 256.0 * std::cos(B[20] * Pi / 180.0));
}
// A code shifted by the aliasing offset (slot 22): the 256 codes read as the window
// -128 - offset .. 127 - offset.
inline int Shifted_Code(std::uint8_t Code, int Offset) {
  const auto Sum = static_cast<std::int8_t>(static_cast<std::uint8_t>(Code + (Offset & 0xFF)));
  return Sum - Offset;
}

// Sample Ofs of a section of type Type in the unit it is exported in, converted with
// the channel block B.
inline std::optional<double> Value(const TBlock& B, int Type, const Bytes& Data, std::size_t Ofs) {
  switch (Type) {
    case 0: return Shifted_Code(Data[Ofs], B[22]) * Mm_s_Per_Code(B);
    case 6: return Shifted_Code(Data[Ofs], B[22]) * Hz_Per_Code(B);
    case 1:
    case 2: return static_cast<double>(B[21] * static_cast<std::int32_t>(Data[Ofs]) / 256);
    default: return Recording_Reader::Physical(Type, Data, Ofs);
  }
}

// The values of record R's value line, each with its own channel's block.
inline std::vector<double> Line_Of(const Recording_Reader::TMode& M, const TRecord& R, const std::vector<TBlock>& Blocks) {
  std::vector<double> V;
  const TBlock& B = Blocks.at(static_cast<std::size_t>(R.Channel));
  for (const auto& S : R.Sections) {
    int Count = 0, W = 0;
    if (!Recording_Reader::Line_Values(M, S.Type, static_cast<int>(S.Data.size()), Count, W)) continue;
    for (int k = 0; k < Count; ++k) V.push_back(Value(B, S.Type, S.Data, static_cast<std::size_t>(k * W)).value_or(NAN));
  }
  return V;
}

// The value file and statistics file of a recording beside the values of its binary
// file, each record converted with its own channel's block of that file: every value
// line to the digits printed, and every statistics block (of plain recordings, where
// a line holds the statistics' samples in order) unless Stat is "".
inline void Expect_Exports_From_Own_Blocks(const std::string& Bdd, const std::string& Add, const std::string& Stat,
                                           int Model, const std::string& What) {
  const Recording_Reader::TMode Plain;
  const auto F = Recording_Reader::Read_Data_File(Bdd, Model);
  ASSERT_TRUE(F.Whole) << What;
  const auto Blocks = Blocks_Of_File(Bdd, Model);
  const auto Lines = Recording_Reader::Value_Lines(Recording_Reader::Read_Text(Add));
  ASSERT_EQ(F.Profiles.size(), Lines.size()) << What;
  std::vector<std::vector<Recording_Reader::TPrinted>> Own(Lines.size());
  int Reported = 0;
  for (std::size_t r = 0; r < Lines.size(); ++r) {
    const std::vector<double> V = Line_Of(Plain, F.Profiles[r], Blocks);
    ASSERT_EQ(V.size() + 3, Lines[r].size()) << What << ", record " << r + 1;
    for (std::size_t i = 0; i < V.size(); ++i) {
      const auto P = Recording_Reader::Printed_Number(Lines[r][i]);
      if (!(std::fabs(P.Value - V[i]) <= P.Half_Unit + 1e-9) && Reported++ < 5)
        ADD_FAILURE() << What << ", record " << r + 1 << " (channel " << F.Profiles[r].Channel << "), value " << i + 1
                      << ": " << Lines[r][i] << ", from its block " << V[i];
      Own[r].push_back({V[i], 0.0});
    }
  }
  if (Stat.empty()) return;  // no statistics file
  const auto S = Recording_Reader::Parse_Stat_File(Recording_Reader::Read_Text(Stat));
  ASSERT_TRUE(S.Sound) << What;
  int Blocks_Seen = 0;
  for (const auto& [Header, Stats] : S.Parts)
    for (const auto& Block : Stats) {
      std::vector<const TRecord*> Recs;
      std::vector<const std::vector<Recording_Reader::TPrinted>*> Values;
      for (std::size_t r = 0; r < F.Profiles.size(); ++r)
        if (F.Profiles[r].Block == Block.Block && F.Profiles[r].Channel == Block.Channel) {
          Recs.push_back(&F.Profiles[r]);
          Values.push_back(&Own[r]);
        }
      ASSERT_FALSE(Recs.empty()) << What << ": statistics of block " << Block.Block << " channel " << Block.Channel;
      const auto E = Recording_Reader::Expected_Stat(Plain, Recs, Values);
      Recording_Reader::Expect_Stat_Equal(
          E, Block, What + ", statistics of block " + std::to_string(Block.Block) + " channel " + std::to_string(Block.Channel));
      ++Blocks_Seen;
    }
  EXPECT_GT(Blocks_Seen, 0) << What;
}

}  // namespace Own_Block_Values
