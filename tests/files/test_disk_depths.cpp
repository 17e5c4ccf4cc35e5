// The depths a recording's files give its gates: each depth record and each channel
// header's depth row heads its channel's gates as the channel's set-up lays them out,
// (g - 1) x the gate spacing + the first gate's depth; the channel shown keeps the
// depths in force, every other channel (of a multiplexer, of a group, a block recorded
// on another channel) has them from its own block. The expected depths come from a
// reader beside the tests (tests/files/own_block_values.h), which derives them from
// the blocks the file holds. The set-ups are chosen so that depths fall on halves of
// the digit written: there a depth formed in one piece from the gate number gives the
// other digit, which a file written before and stored again would not keep.
#include <map>

#include "disk_fixture.h"
#include "files/Disk_Read.h"
#include "tests/kept_values.h"
#include "tests/files/own_block_values.h"
#include "tests/files/recording_reader.h"

namespace {

using namespace Disk_Test;
using Own_Block_Values::TBlock;

constexpr int Gates = 200;

// A channel's own set-up: analog filter (models 3000, 3010), sound speed, first gate
// (A/D samples after the emission), gate spacing (Skip_Gate + 1 samples).
struct TGate_Set_Up {
  int Filter, Sound, First, Skip;
};

class Disk_Depths : public Disk_Writer {
 protected:
  // The A/D clock and divider, the group and the run's words the cases change.
  TKept_Values<Double, Integer, Integer, Integer, Integer, std::array<Integer, 5>> Kept{
      Freq_AD, Div_Freq_AD, KEL5000_Mod_Fct1, Current_Group, Current_Channel, KEL5000_Group_Mode};

  // Channel Ch set up with S in echo mode and stored into its block, as the parameter
  // panels leave it; the channel shown after it is the caller's.
  static void Set_Up(int Ch, const TGate_Set_Up& S) {
    Current_Channel = Ch;
    Parameter::Read_Para_Fct(Channels_Para_Fct, Ch);
    Assisted_Mode = false;
    No_Flt_ispPAC = S.Filter;
    Freq_AD_Info = 0x280C0600;  // models 3000, 3010: 6 MHz
    Indice_First_Gate = S.First;
    Skip_Gate = S.Skip;
    Sound_Speed = S.Sound;
    Channel_Mod_Fct = (Channel_Mod_Fct | 2) & ~Integer{4};
    Parameter::Compute_Para();
    Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
    ASSERT_EQ(Indice_First_Gate, S.First);
    ASSERT_EQ(Skip_Gate, S.Skip);
  }
  // The block of channel Ch in memory.
  static TBlock Block_Of(int Ch) {
    TBlock B{};
    for (std::size_t k = 0; k < B.size(); ++k)
      B[k] = Channels_Para_Fct[static_cast<std::size_t>(Ch - 1) * Para_Block_Size + k];
    return B;
  }
  // Channel Ch shown: its parameters in force and its depths laid out as the display
  // lays them out.
  static void Show(int Ch) {
    Current_Channel = Ch;
    Parameter::Read_Para_Fct(Channels_Para_Fct, Ch);
    Parameter::Compute_Para();
    const TBlock B = Block_Of(Ch);
    for (int g = 1; g <= Max_Gates; ++g)
      Depths[static_cast<std::size_t>(g)] = Own_Block_Values::Laid_Out_Gate_Depth_mm(B, Kel_Model, g);
  }
  static Bytes Velocity_Record(int Stamp, int Block, int Ch) {
    return Make_Record({{0, Velocity(Gates, Stamp + Ch)}}, static_cast<std::uint32_t>(Stamp), Block, Ch);
  }

  // The depth records of file Bdd, each beside its channel's block in the file: every
  // depth of channel c's record is the depth c's set-up lays gate g at, in tenths.
  // Answers the depths, over all records, that a depth formed in one piece from the
  // gate number would give another value.
  static int Expect_Depth_Records(const String& Bdd, const std::vector<int>& Channels) {
    const auto F = Recording_Reader::Read_Data_File(Bdd, Kel_Model);
    EXPECT_TRUE(F.Whole);
    const auto Blocks = Own_Block_Values::Blocks_Of_File(Bdd, Kel_Model);
    std::vector<int> Got;
    int Halves = 0;
    for (const auto& D : F.Depths) {
      Got.push_back(D.Channel);
      if (D.Channel < 1 || static_cast<std::size_t>(D.Channel) >= Blocks.size()) continue;
      const TBlock& B = Blocks[static_cast<std::size_t>(D.Channel)];
      EXPECT_EQ(D.Sections.size(), 1u);
      if (D.Sections.empty()) continue;
      const Bytes& S = D.Sections[0].Data;
      EXPECT_EQ(S.size(), 2u * Gates) << "channel " << D.Channel;
      int Reported = 0;
      for (int g = 1; 2 * g <= static_cast<int>(S.size()); ++g) {
        const int Want = Own_Block_Values::Tenths(Own_Block_Values::Laid_Out_Gate_Depth_mm(B, Kel_Model, g));
        const int Is = Recording_Reader::I16(&S[2 * static_cast<std::size_t>(g - 1)]);
        if (Is != Want && Reported++ < 3)
          ADD_FAILURE() << "depth record of channel " << D.Channel << ", gate " << g << ": " << Is << " where " << Want;
        if (Own_Block_Values::Tenths(Own_Block_Values::Gate_Depth_mm(B, Kel_Model, g)) != Want) ++Halves;
      }
    }
    EXPECT_EQ(Got, Channels) << "the channels of the depth records";
    return Halves;
  }

  // Every channel header's depth row of the value file Add and of the statistics file
  // Stat beside the laid-out depths of the channel it heads (a value file's header
  // heads the line after it; a statistics header the statistics after it), cell for
  // cell as written. Answers the channels headed, in order, and adds to Halves the
  // cells that a depth formed in one piece would write otherwise.
  static std::vector<int> Expect_Header_Rows(const String& Bdd, const String& Add, const String& Stat, int& Halves) {
    const auto Blocks = Own_Block_Values::Blocks_Of_File(Bdd, Kel_Model);
    std::vector<int> Headed;
    auto Row = [&](const std::vector<std::string>& Cells, int Ch, const std::string& What) {
      Headed.push_back(Ch);
      ASSERT_TRUE(Ch >= 1 && static_cast<std::size_t>(Ch) < Blocks.size()) << What;
      const TBlock& B = Blocks[static_cast<std::size_t>(Ch)];
      ASSERT_EQ(Cells.size(), static_cast<std::size_t>(Gates)) << What;
      int Reported = 0;
      for (int g = 1; g <= Gates; ++g) {
        const std::string Want = Own_Block_Values::Two_Decimals(Own_Block_Values::Laid_Out_Gate_Depth_mm(B, Kel_Model, g));
        const std::string& Is = Cells[static_cast<std::size_t>(g - 1)];
        if (Is != Want && Reported++ < 3) ADD_FAILURE() << What << ", gate " << g << ": " << Is << " where " << Want;
        if (Own_Block_Values::Two_Decimals(Own_Block_Values::Gate_Depth_mm(B, Kel_Model, g)) != Want) ++Halves;
      }
    };
    const auto L = Recording_Reader::Lines_After_Header(Recording_Reader::Read_Text(Add));
    for (std::size_t i = 0; i + 3 < L.size(); ++i) {
      if (L[i] != "Gate Depth [mm]") continue;
      const auto Next = Recording_Reader::Cells(L[i + 3]);
      const int Ch = Next.empty() ? 0 : std::atoi(Next.back().c_str());
      Row(Recording_Reader::Cells(L[i + 1]), Ch, "value file header " + std::to_string(Headed.size() + 1));
    }
    const auto S = Recording_Reader::Parse_Stat_File(Recording_Reader::Read_Text(Stat));
    EXPECT_TRUE(S.Sound);
    for (const auto& [Header, Stats] : S.Parts)
      Row(Header.Depths, Stats.empty() ? 0 : Stats.front().Channel,
          "statistics header of channel " + std::to_string(Stats.empty() ? 0 : Stats.front().Channel));
    return Headed;
  }
};

// A recording of one channel stored, read back and stored again without a change:
// its depth record is the one it was stored with, byte for byte, and is the one the
// program wrote before (the depths in force, laid out by the set-up).
TEST_F(Disk_Depths, Stored_Again_Keeps_Its_Depth_Record_Byte_For_Byte) {
  Use_Model(3000, 1);
  Set_Up(1, {1, 1500, 202, 0});  // 6300 ns, 1500 m/s, 0.125 mm a gate: depths on halves
  Show(1);
  Store({{Velocity_Record(10, 1, 1), Velocity_Record(20, 1, 1)}});
  Record_Format = 7;
  Last_Used_FileName = "first";
  ASSERT_EQ(0, Disk::Record_Measure());
  EXPECT_GT(Expect_Depth_Records(Path("first.BDD"), {1}), 0) << "no depth on a half: the case shows nothing";
  int Halves = 0;
  EXPECT_EQ(Expect_Header_Rows(Path("first.BDD"), Path("first.ADD"), Path("first_Stat.ADD"), Halves),
            (std::vector<int>{1, 1}));
  EXPECT_GT(Halves, 0);
  const Bytes First = Read(Path("first.BDD"));

  // Read back as "Get data file" reads it, shown, stored again with "Store as".
  Data_Read_Directory = Dir;
  ASSERT_EQ(0, Disk::Read_Measure(0));
  Cine_Mode = true;
  Show(Current_Channel);
  Last_Used_FileName = "second";
  Record_Format = 1;
  ASSERT_EQ(0, Disk::Record_Measure());
  Cine_Mode = false;
  const auto A = Recording_Reader::Read_Data_File(Path("first.BDD"), 3000);
  const auto B = Recording_Reader::Read_Data_File(Path("second.BDD"), 3000);
  ASSERT_EQ(A.Depths.size(), 1u);
  ASSERT_EQ(B.Depths.size(), 1u);
  EXPECT_EQ(A.Depths[0].Sections[0].Data, B.Depths[0].Sections[0].Data);
  EXPECT_EQ(First, Read(Path("second.BDD")));
}

// Recordings of several channels: each channel's depth record and header rows at the
// depths its own set-up lays out, the channel shown at the depths in force.
TEST_F(Disk_Depths, Every_Channel_Headed_By_Its_Own_Laid_Out_Depths) {
  struct TCase {
    const char* Name;
    int Model, N;
    std::map<int, TGate_Set_Up> Channels;
    int Shown;
    int Current;  // the channel current when stored, when not the one shown
    std::vector<std::vector<int>> Blocks;  // the channels of each block's records
    std::vector<int> Depth_Records;        // their channels, in file order
    std::vector<int> Headed;               // the channels the value and statistics headers head
  };
  const TCase Cases[] = {
      // Blocks recorded on channels 1, 2, 1 without the multiplexer, channel 1 shown:
      // a header at each block, each of its own channel; one depth record, of the
      // first record's channel.
      {"blocks of other channels",
       3010,
       10,
       {{1, {0, 1480, 104, 3}}, {2, {1, 1500, 202, 0}}},
       1,
       0,
       {{1, 1}, {2, 2}, {1, 1}},
       {1},
       {1, 2, 1, 1, 2, 1}},
      // A model 5000 group of channels 1 to 3 shown on channel 2, the group's first
      // channel current (as a live group is stored): one value file header, of the
      // first record's channel; a depth record per channel.
      {"model 5000 group",
       5000,
       16,
       {{1, {0, 1500, 83, 0}}, {2, {0, 1480, 120, 1}}, {3, {0, 1000, 335, 0}}},
       2,
       1,
       {{1, 2, 3, 1, 2, 3}},
       {1, 2, 3},
       {1, 1}},
      // A model 4000 sequential multiplexer on channels 1 and 2: a header and a depth
      // record per channel.
      {"model 4000 multiplexer",
       4000,
       4,
       {{1, {0, 1500, 258, 5}}, {2, {0, 1500, 398, 1}}},
       1,
       0,
       {{1, 1}, {2, 2}},
       {1, 2},
       {1, 2, 1, 2}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Use_Model(C.Model, C.N);
    if (C.Model == 4000) {
      Div_Freq_AD = 34;
      for (int Ch = 1; Ch <= Parameter::Nb_Channel_Blocks(); ++Ch) Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
    }
    for (const auto& [Ch, S] : C.Channels) Set_Up(Ch, S);
    if (C.Model == 5000) {
      KEL5000_Mod_Fct1 = 1;  // group mode: channels 1 to 3
      Current_Group = 1;
      KEL5000_Group_Mode[1] = 2;
    }
    if (C.Model == 4000) Mpx_Mode = 0x30 | 2;  // channels 1 and 2 included, the multiplexer running
    Show(C.Shown);
    if (C.Current != 0) {
      Current_Channel = C.Current;
      Parameter::Read_Para_Fct(Channels_Para_Fct, C.Current);
    }
    std::vector<std::vector<Bytes>> Blocks;
    int Stamp = 10;
    for (std::size_t b = 0; b < C.Blocks.size(); ++b) {
      Blocks.emplace_back();
      for (int Ch : C.Blocks[b]) Blocks.back().push_back(Velocity_Record(Stamp += 10, static_cast<int>(b) + 1, Ch));
    }
    Store(Blocks);
    Record_Format = 7;
    ASSERT_EQ(0, Disk::Record_Measure());
    int Halves = Expect_Depth_Records(Path("run.BDD"), C.Depth_Records);
    EXPECT_EQ(Expect_Header_Rows(Path("run.BDD"), Path("run.ADD"), Path("run_Stat.ADD"), Halves), C.Headed);
    EXPECT_GT(Halves, 0) << "no depth on a half: the case shows nothing";
    Mpx_Mode = 0x10010;
    KEL5000_Mod_Fct1 = 0;
  }
}

// Without an A/D clock a depth cannot be derived from a gate number; the depths in
// force are written as they are.
TEST_F(Disk_Depths, Without_A_Clock_The_Depths_In_Force_Are_Written) {
  Use_Model(3000, 1);
  Freq_AD_Info = 0x280C0603;  // a selector that names no clock
  Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
  Freq_AD = 0;
  Parameter::Compute_Para();
  ASSERT_EQ(Freq_AD, 0.0);
  for (int g = 1; g <= Max_Gates; ++g) Depths[static_cast<std::size_t>(g)] = 5.0 + 0.5 * (g - 1);
  Store({{Velocity_Record(10, 1, 1)}});
  Record_Format = 3;
  ASSERT_EQ(0, Disk::Record_Measure());
  const auto F = Recording_Reader::Read_Data_File(Path("run.BDD"), 3000);
  ASSERT_EQ(F.Depths.size(), 1u);
  const Bytes& S = F.Depths[0].Sections.at(0).Data;
  ASSERT_EQ(S.size(), 2u * Gates);
  for (int g = 1; g <= Gates; ++g)
    ASSERT_EQ(Recording_Reader::I16(&S[2 * static_cast<std::size_t>(g - 1)]), 50 + 5 * (g - 1)) << "gate " << g;
  const auto L = Recording_Reader::Lines_After_Header(Recording_Reader::Read_Text(Path("run.ADD")));
  ASSERT_GE(L.size(), 2u);
  const auto Row = Recording_Reader::Cells(L[1]);
  ASSERT_EQ(Row.size(), static_cast<std::size_t>(Gates));
  EXPECT_EQ(Row[0], "5.00");
  EXPECT_EQ(Row[1], "5.50");
}

}  // namespace
