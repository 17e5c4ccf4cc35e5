// The coded samples of a recording converted with the parameter block its own file
// holds for the record's channel, written from the file layout and the instrument's
// conversion rules alone (nothing of the program's converters): a velocity or Doppler
// frequency code by the channel's phase scale, period, sound speed, emission
// frequency, Doppler angle and aliasing offset; an echo or energy code by its
// amplitude scale; every other type by its own unit (recording_reader.h). And what
// the value file and the statistics file must then hold.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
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

// The depth in mm of gate g (from 1) of a channel whose block is B, in a file of
// Model: t = ((g - 1)(Skip_Gate + 1) + Indice_First_Gate) x 1000 / Freq_AD - the
// analog delay - the time through the layers (microseconds), depth = t x Sound_Speed /
// 2000 in echo mode, / 1000 in transmission. Freq_AD and the analog delay are the
// model's: 3000 and 3010 the byte of Freq_AD_Info (slot 29) its low byte selects x
// 1000 and the delay of the analog filter (slot 27); 4000 400000 / (2 Div_Freq_AD)
// (slot 120) and 1200 ns; 5000 6250 kHz and 300 ns. The layers (bit 2 of
// Channel_Mod_Fct, slot 6): couplant (slots 117, 118) and wall (115, 116), their
// lengths in 0.1 mm crossed twice in echo mode.
// The A/D clock (kHz) of a channel whose block is B, in a file of Model.
inline double Clock_kHz(const TBlock& B, int Model) {
  if (Model == 3000 || Model == 3010) {
    const int Selector = B[29] & 0xFF;
    EXPECT_LE(Selector, 2) << "an A/D clock the block does not carry";
    return ((static_cast<std::uint32_t>(B[29]) >> (8 * (std::min(Selector, 2) + 1))) & 0xFF) * 1000.0;
  }
  if (Model == 4000) return 400000.0 / (2.0 * B[120]);
  return 6250.0;
}

inline double Gate_Depth_mm(const TBlock& B, int Model, int g) {
  const std::int32_t Mod_Fct = B[6], First = B[9], Skip = B[10], Sound = B[19];
  const bool Echo = (Mod_Fct & 2) != 0;
  const double Freq_AD = Clock_kHz(B, Model);
  double Delay_ns = 0;
  if (Model == 3000 || Model == 3010) {
    constexpr int Delays[] = {10500, 6300, 3500, 2800, 2100, 1800};
    EXPECT_TRUE(B[27] >= 0 && B[27] <= 5) << "analog filter " << B[27];
    Delay_ns = Delays[std::clamp<std::int32_t>(B[27], 0, 5)];
  } else {
    Delay_ns = Model == 4000 ? 1200 : 300;
  }
  double Layers_us = 0;
  if ((Mod_Fct & 4) != 0) {
    const double f = Echo ? 0.2 : 0.1;
    Layers_us = (B[118] * f / B[117] + B[116] * f / B[115]) * 1000.0;
  }
  const double t = ((g - 1) * (Skip + 1.0) + First) * 1000.0 / Freq_AD - Delay_ns * 0.001 - Layers_us;
  return t * Sound * (Echo ? 0.0005 : 0.001);
}

// The depth in mm of gate g as the channel's set-up lays its gates out from block B:
// the first gate at its own depth (Gate_Depth_mm of gate 1), then one gate every
// Skip_Gate + 1 samples, the spacing (Skip_Gate + 1) / Freq_AD of sound speed, halved
// in echo mode (there and back): (g - 1) x spacing + first gate's depth, summed in
// that order. Where the depth of a gate falls on a half of the last digit written,
// the way the sum is formed decides the digit: Gate_Depth_mm, formed in one piece,
// lands on either side of the half.
inline double Laid_Out_Gate_Depth_mm(const TBlock& B, int Model, int g) {
  const std::int32_t Skip = B[10], Sound = B[19];
  const double Freq_AD = Clock_kHz(B, Model);
  const double Spacing = (B[6] & 2) != 0 ? Sound * (Skip + 1.0) / (2.0 * Freq_AD) : Sound * (Skip + 1.0) / Freq_AD;
  return (g - 1) * Spacing + Gate_Depth_mm(B, Model, 1);
}

// A depth record's value of a depth: tenths of mm, halves to even.
inline int Tenths(double Mm) { return static_cast<int>(std::nearbyint(10 * Mm)); }

// A depth cell of an export's channel header: the depth with two decimals, rounded to
// the nearest from its exact binary value, halves away from zero.
inline std::string Two_Decimals(double Mm) {
  char Exact[512];
  std::snprintf(Exact, sizeof Exact, "%.80f", std::fabs(Mm));  // every digit of the binary value
  const std::string S = Exact;
  const std::size_t Point = S.find('.');
  long long Hundredths = std::stoll(S.substr(0, Point)) * 100 + std::stoi(S.substr(Point + 1, 2));
  if (S[Point + 3] >= '5') ++Hundredths;
  char Out[64];
  std::snprintf(Out, sizeof Out, "%s%lld.%02lld", Mm < 0 && Hundredths > 0 ? "-" : "", Hundredths / 100,
                Hundredths % 100);
  return Out;
}

// What the file panel's preview says of a channel whose block is B and whose records
// hold Gates gates: "Depth range = " its first and last gates' depths as its depth
// record keeps them (tenths of mm, halves to even), with one decimal.
inline std::string Depth_Range_Text(const TBlock& B, int Model, int Gates) {
  auto Tenths = [&](int g) {
    char T[32];
    std::snprintf(T, sizeof T, "%.1f", std::nearbyint(10 * Gate_Depth_mm(B, Model, g)) / 10);
    return std::string(T);
  };
  return "Depth range = " + Tenths(1) + " - " + Tenths(Gates) + " mm";
}

// The depth records of a data file beside its channels' own blocks: one record per
// channel recorded (and no channel twice), each depth (tenths of mm) of channel c's
// record the depth its block gives that gate, for as many gates as c's records hold.
inline void Expect_Depth_Records_From_Own_Blocks(const std::string& Bdd, int Model, const std::string& What) {
  const auto F = Recording_Reader::Read_Data_File(Bdd, Model);
  ASSERT_TRUE(F.Whole) << What;
  const auto Blocks = Blocks_Of_File(Bdd, Model);
  std::map<int, const TRecord*> First_Of;  // each channel's first profile record
  for (const TRecord& R : F.Profiles) First_Of.emplace(R.Channel, &R);
  std::map<int, int> Records_Of;
  int Reported = 0;
  for (const TRecord& D : F.Depths) {
    const std::string Of = What + ", depth record of channel " + std::to_string(D.Channel);
    ++Records_Of[D.Channel];
    ASSERT_TRUE(D.Channel >= 1 && static_cast<std::size_t>(D.Channel) < Blocks.size()) << Of;
    const TBlock& B = Blocks[static_cast<std::size_t>(D.Channel)];
    const auto Own = First_Of.find(D.Channel);
    for (std::size_t s = 0; s < D.Sections.size(); ++s) {
      const Recording_Reader::TSection& S = D.Sections[s];
      if (S.Type != 25) continue;  // a spectrum's velocities, a pipe diameter
      const std::size_t N = S.Data.size() / 2;
      if (Own != First_Of.end() && s < Own->second->Sections.size()) {
        const auto& P = Own->second->Sections[s];
        const std::size_t Gates = P.Data.size() / static_cast<std::size_t>(Recording_Reader::Width_Of(P.Type));
        EXPECT_EQ(Gates, N) << Of << ", section " << s + 1 << ": depths for the channel's gates";
      }
      for (std::size_t g = 1; g <= N; ++g) {
        const double Got = Recording_Reader::I16(&S.Data[2 * (g - 1)]) / 10.0;
        const double Want = Gate_Depth_mm(B, Model, static_cast<int>(g));
        if (std::fabs(Got - Want) > 0.05 + 1e-6 && Reported++ < 5)
          ADD_FAILURE() << Of << ", gate " << g << ": " << Got << " mm where its block gives " << Want << " mm";
      }
    }
  }
  for (const auto& [Ch, R] : First_Of) EXPECT_EQ(Records_Of[Ch], 1) << What << ": depth records of channel " << Ch;
}

// A depth row of a channel header beside the depths channel Ch's block gives: each
// section of R (a record of Ch) heads its columns from gate 1 on; spectrum and
// diameter cells are not depths.
inline void Expect_Depth_Row(const std::vector<std::string>& Row, const TRecord& R, const TBlock& B, int Model,
                             const std::string& What) {
  const Recording_Reader::TMode Plain;
  std::size_t Pos = 0;
  int Reported = 0;
  for (const auto& S : R.Sections) {
    const int Columns = Recording_Reader::Header_Columns(Plain, S.Type, static_cast<int>(S.Data.size()));
    for (int j = 1; j <= Columns; ++j, ++Pos) {
      if (Pos >= Row.size()) {
        ADD_FAILURE() << What << ": the depth row ends at column " << Pos;
        return;
      }
      if (S.Type == 3 || S.Type == 18) continue;
      const auto P = Recording_Reader::Printed_Number(Row[Pos]);
      const double Want = Gate_Depth_mm(B, Model, j);
      if (!(std::fabs(P.Value - Want) <= P.Half_Unit + 1e-9) && Reported++ < 1)
        ADD_FAILURE() << What << ", column " << Pos + 1 << " (gate " << j << "): " << Row[Pos]
                      << " where the channel's block gives " << Want;
    }
  }
  EXPECT_EQ(Pos, Row.size()) << What << ": columns of the depth row";
}

// The channel headers of the value file and the statistics file beside the depths of
// each channel's own block: a run of headers in the value file heads the channels of
// the value lines that follow, in their order (one header a block; one per channel of
// a simultaneous multiplexer's cycle); a header of the statistics file the channel of
// the statistics that follow it. Stat "" when there is no statistics file.
inline void Expect_Header_Depths_From_Own_Blocks(const std::string& Bdd, const std::string& Add, const std::string& Stat,
                                                 int Model, const std::string& What) {
  const auto F = Recording_Reader::Read_Data_File(Bdd, Model);
  ASSERT_TRUE(F.Whole) << What;
  const auto Blocks = Blocks_Of_File(Bdd, Model);
  auto Block_Of = [&](int Ch) -> const TBlock& { return Blocks.at(static_cast<std::size_t>(Ch)); };
  // The value file: headers (title, depth row, unit row) and value lines in file order.
  const auto L = Recording_Reader::Lines_After_Header(Recording_Reader::Read_Text(Add));
  ASSERT_FALSE(L.empty()) << What;
  std::vector<std::vector<std::string>> Pending;  // depth rows waiting for their lines
  std::size_t Line = 0;                           // value lines met
  int Headers = 0;
  for (std::size_t i = 0; i < L.size(); ++i) {
    if (L[i].rfind("Gate Depth [mm]", 0) == 0 || L[i].rfind("Spectrum at gate depth", 0) == 0) {
      const std::size_t Row = i + (L[i].rfind("Spectrum", 0) == 0 ? 2 : 1);
      ASSERT_LT(Row + 1, L.size()) << What;
      Pending.push_back(Recording_Reader::Cells(L[Row]));
      i = Row + 1;
      continue;
    }
    ASSERT_LT(Line, F.Profiles.size()) << What << ": more value lines than records";
    if (!Pending.empty()) {
      // The k-th header of the run heads the k-th line from here.
      for (std::size_t k = 0; k < Pending.size() && Line + k < F.Profiles.size(); ++k) {
        const TRecord& R = F.Profiles[Line + k];
        Expect_Depth_Row(Pending[k], R, Block_Of(R.Channel), Model,
                         What + ", value file header " + std::to_string(++Headers) + " (channel " +
                             std::to_string(R.Channel) + ")");
      }
      Pending.clear();
    }
    ++Line;
  }
  EXPECT_GT(Headers, 0) << What;
  if (Stat.empty()) return;
  const auto S = Recording_Reader::Parse_Stat_File(Recording_Reader::Read_Text(Stat));
  ASSERT_TRUE(S.Sound) << What;
  int Stat_Headers = 0;
  for (const auto& [Header, Stats] : S.Parts) {
    ++Stat_Headers;
    ASSERT_FALSE(Stats.empty()) << What << ": statistics header " << Stat_Headers << " heads nothing";
    const int Ch = Stats.front().Channel, Bl = Stats.front().Block;
    const TRecord* R = nullptr;
    for (const TRecord& P : F.Profiles)
      if (P.Channel == Ch && P.Block == Bl) {
        R = &P;
        break;
      }
    ASSERT_NE(R, nullptr) << What << ": no record of block " << Bl << " channel " << Ch;
    Expect_Depth_Row(Header.Depths, *R, Block_Of(Ch), Model,
                     What + ", statistics header " + std::to_string(Stat_Headers) + " (channel " + std::to_string(Ch) +
                         ")");
  }
  EXPECT_GT(Stat_Headers, 0) << What;
}

// Sample Ofs of section S of record R converted with R's own channel's block (the
// comparison's mean, Recording_Reader::Expected_Mean).
inline auto Converter(const std::vector<TBlock>& Blocks) {
  return [&Blocks](const TRecord& R, const Recording_Reader::TSection& S, std::size_t Ofs) {
    return Value(Blocks.at(static_cast<std::size_t>(R.Channel)), S.Type, S.Data, Ofs);
  };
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
