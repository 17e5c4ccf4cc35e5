// The binary data file writer: a golden file written by hand, depth records,
// marked records, refreshed recording words, layouts per model, the comment field.
#include <cmath>

#include "disk_fixture.h"
#include "tests/kept_values.h"
#include "engine/Kel_Init.h"
#include "engine/Mpx_Recovery.h"
#include "files/Disk_Layout.h"
#include "platform/win/Windows.h"

namespace {

using namespace Disk_Test;

// Round to the nearest integer, halves to the even one, of Twice / 2.
int Half_Even(int Twice) {
  if (Twice % 2 == 0) return Twice / 2;
  const int Lo = (Twice - 1) / 2, Hi = Lo + 1;  // Twice > 0 here
  return Lo % 2 == 0 ? Lo : Hi;
}

void Put32(Bytes& B, std::uint32_t V) {
  for (int i = 0; i < 4; ++i) B.push_back(static_cast<std::uint8_t>(V >> (8 * i)));
}

struct TFile_Record {
  int Length;
  int First_Type;
  int Channel;
  std::vector<std::pair<int, int>> Sections;  // type, byte count
};

// The records of a data file from Offset to its end.
std::vector<TFile_Record> Records_From(const Bytes& F, std::size_t Offset) {
  std::vector<TFile_Record> Out;
  while (Offset + 16 <= F.size()) {
    const int L = F[Offset] | F[Offset + 1] << 8;
    if (L < 16 || Offset + static_cast<std::size_t>(L) > F.size()) break;
    TFile_Record R{L, F[Offset + 4], F[Offset + L - 3], {}};
    std::size_t P = Offset + 2;
    for (;;) {
      const int N = F[P] | F[P + 1] << 8;
      if (N == 0) break;
      R.Sections.push_back({F[P + 2], N});
      P += 3 + static_cast<std::size_t>(N);
    }
    Out.push_back(R);
    Offset += static_cast<std::size_t>(L);
  }
  return Out;
}

TEST_F(Disk_Writer, Golden_Model_3000_File_Of_Ten_Velocity_Records) {
  // Model 3000 (N = 1), Measured_Data 0, 100 gates, no de-aliasing: one section of
  // type 0 and 100 bytes, record length 2 + (3 + 100) + 14 = 119.
  // Depth record: one section of type 25 and 200 bytes (100 depths x 10),
  // 2 + (3 + 200) + 2 + 10 + 2 = 219 bytes.
  // Offsets: header 0..547, parameter block 548 (1024 bytes), gain table 1572
  // (2048 bytes), depth record 548 + 1 x (1024 + 2048) = 3620, first profile
  // 3620 + 219 = 3839; size 3839 + 10 x 119 = 5029.
  std::vector<Bytes> Recs;
  for (int i = 0; i < 10; ++i) Recs.push_back(Make_Record({{0, Velocity(100, i)}}, 1000u * i + 5, 1, 1, 0, 0x40));
  Store({Recs});
  std::memcpy(Pld_Signature.Pld_Version, "99ABCDE", 7);
  Pld_Signature.SN_Low = 0x34;
  Pld_Signature.SN_High = 0x12;
  for (int i = 0; i < 11; ++i) Pld_Signature.Other[i] = static_cast<std::uint8_t>(i + 1);
  Exact_Gates();
  Nb_Profiles_Max_In_Block = 500;
  Trigger_Mode = 4;
  Pre_Trigger_Nb_Profiles = 3;
  Trigger_Wait_ms = 20;
  Mpx_Nb_Sequences = 1;

  Bytes E;
  for (char C : String("BINORVAV7.02.1\r\n")) E.push_back(static_cast<std::uint8_t>(C));
  E.resize(526, 0);  // empty comment: 510 zero bytes
  E.push_back('\r');
  E.push_back('\n');
  // Simulated signature with the model code "12" of model 3000 in bytes 0-1.
  for (char C : String("12ABCDE")) E.push_back(static_cast<std::uint8_t>(C));
  E.push_back(0x34);
  E.push_back(0x12);
  for (int i = 1; i <= 11; ++i) E.push_back(static_cast<std::uint8_t>(i));
  ASSERT_EQ(548u, E.size());
  // The channel's block: the current parameters, with the recording words.
  std::vector<Integer> Blocks = Channels_Para_Fct;
  Parameter::Write_Para_Fct(Blocks, 1);
  Blocks[33] = 500;
  Blocks[34] = 4;
  Blocks[35] = 3;
  Blocks[47] = 20;
  Blocks[52] = Mpx_Mode;
  Blocks[53] = 1;
  Blocks[83] = 1;
  for (int k = 0; k < 256; ++k) Put32(E, static_cast<std::uint32_t>(Blocks[static_cast<std::size_t>(k)]));
  for (int i = 0; i < 2048; ++i) E.push_back(static_cast<std::uint8_t>(i * 7 + 3));
  ASSERT_EQ(3620u, E.size());
  // Depth record: depth of gate g = 10.25 + 0.5 (g - 1) mm (the channel's block),
  // written x 10 as 102.5 + 5 (g - 1) rounded half to even (gate 1: 102.5 -> 102,
  // gate 2: 107.5 -> 108).
  Put16(E, 219);
  Put16(E, 200);
  E.push_back(25);
  for (int g = 1; g <= 100; ++g) Put16(E, Half_Even(205 + 10 * (g - 1)));
  Put16(E, 0);
  Put32(E, 5);  // trailer of the first record: stamp 5, block 1, mark 0, sync 0x40, 0, channel 1
  Put16(E, 1);
  E.push_back(0);
  E.push_back(0x40);
  E.push_back(0);
  E.push_back(1);
  Put16(E, 219);
  ASSERT_EQ(3839u, E.size());
  EXPECT_EQ(102, E[3620 + 5]);
  EXPECT_EQ(108, E[3620 + 5 + 2]);
  for (const Bytes& R : Recs) E.insert(E.end(), R.begin(), R.end());
  ASSERT_EQ(5029u, E.size());

  ASSERT_EQ(0, Disk::Record_Measure());
  EXPECT_EQ(E, Read(Path("run.BDD")));
  EXPECT_EQ(std::vector<String>{"run.BDD"}, Files());
  EXPECT_TRUE(Messages.empty());
  ASSERT_FALSE(Progress.empty());
  EXPECT_EQ("Recording the ASCII and/or the binary file 10 %", Progress.front());
  EXPECT_EQ("Recording the ASCII and/or the binary file 100 %", Progress.back());
}

// The wait panel and the window follow the screen, not the profiles: a percentage is
// shown when it has changed and a frame (16 ms) has passed since the window last
// processed its messages; the first and the last are always shown. 1000 profiles:
// p = profiles written x 100 div 1000, 0 after the first, 100 after the last.
// - The clock standing still (a store much faster than a frame): "0 %" and "100 %",
//   the window let answer twice.
// - Every reading of the clock a frame later (a machine slower than the screen): each
//   percentage 0..100 shown once, in order, the window answering after every profile.
TEST_F(Disk_Writer, Progress_Follows_The_Screen_Not_Each_Profile) {
  std::vector<Bytes> R;
  for (int i = 0; i < 1000; ++i) R.push_back(Make_Record({{0, Velocity(20, i)}}, i, 1, 1));
  Store({R});
  int Pumps = 0;
  Disk::Links.Process_Messages = [&] { ++Pumps; };
  const String Text = "Recording the ASCII and/or the binary file ";
  {
    ScopedVirtualClock Clock;
    ASSERT_EQ(0, Disk::Record_Measure());
  }
  EXPECT_EQ((std::vector<String>{Text + "0 %", Text + "100 %"}), Progress);
  EXPECT_EQ(2, Pumps);
  Progress.clear();
  Pumps = 0;
  {
    ScopedVirtualClock Clock;
    Clock.SetStepPerRead(20'000'000);
    ASSERT_EQ(0, Disk::Record_Measure());
  }
  std::vector<String> Each;
  for (int p = 0; p <= 100; ++p) Each.push_back(Text + std::to_string(p) + " %");
  EXPECT_EQ(Each, Progress);
  EXPECT_EQ(1000, Pumps);
  // Every profile written all the same: the file ends with the memory.
  const Bytes File = Read(Path("run.BDD")), Mem = Memory();
  ASSERT_GE(File.size(), Mem.size());
  EXPECT_TRUE(std::equal(Mem.begin(), Mem.end(), File.end() - static_cast<std::ptrdiff_t>(Mem.size())));
}

TEST_F(Disk_Writer, Depth_Record_Sections_Per_Mode) {
  // 20 gates. Byte-wide sections give 2n bytes of depths (type 25), two-byte ones n
  // bytes, a spectrum 2n bytes of velocities (type 17), a flow rate one diameter
  // (type 19, 2 bytes), IQ one depth per gate (type 25, nothing after it).
  // Length = 2 + sum (3 + n) + 2 + 10 + 2.
  const Bytes G20(20, 1), G40(40, 0), Spec(64, 9), Flow(4, 0), IQ(8 * 4 * 4, 2);
  struct TCase {
    const char* Name;
    int Measured, Aliasing;
    std::vector<TSection> Ref;
    std::vector<std::pair<int, int>> Expected;
    int Length;
  };
  const std::vector<TCase> Cases = {
      {"0 velocity", 0, 0, {{0, G20}}, {{25, 40}}, 2 + 43 + 14},
      {"30 velocity+echo", 30, 0, {{0, G20}, {1, G20}}, {{25, 40}, {25, 40}}, 2 + 43 + 43 + 14},
      {"32 spectrum of 64", 32, 0, {{0, G20}, {3, Spec}}, {{25, 40}, {17, 128}}, 2 + 43 + 131 + 14},
      {"36 flow rate", 36, 0, {{0, G20}, {18, Flow}}, {{25, 40}, {19, 2}}, 2 + 43 + 5 + 14},
      {"36 flow rate, dual PRF", 36, 1, {{0, G20}, {20, G20}, {17, G40}, {18, Flow}},
       {{25, 40}, {25, 40}, {25, 40}, {19, 2}}, 2 + 43 * 3 + 5 + 14},
      {"29 IQ of 8 gates", 29, 0, {{29, IQ}, {1, G20}}, {{25, 16}}, 2 + 19 + 14},
  };
  TKept_Values<Integer, Integer> Kept(Acqui_IQ_Nb_Gates, Nb_Gates);
  Acqui_IQ_Nb_Gates = Nb_Gates = 8;  // as a raw acquisition of 8 gates runs
  Nb_Tir_FFT = 64;
  Flow_Diameter = 105;
  for (int j = 1; j <= 64; ++j) FFT_Velocities[static_cast<std::size_t>(j)] = -95.5 + 3 * (j - 1);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Measured_Data = C.Measured;
    Aliasing_Ctrl_1 = C.Aliasing;
    const Bytes Ref = Make_Record(C.Ref, 77, 1, 3, 0, 5);
    const Bytes D = Disk::Make_Depth_Record(Ref.data());
    const auto R = Records_From(D, 0);
    ASSERT_EQ(1u, R.size());
    EXPECT_EQ(C.Length, R[0].Length);
    EXPECT_EQ(C.Expected, R[0].Sections);
    // The trailer is the reference record's.
    EXPECT_TRUE(std::equal(D.end() - 12, D.end() - 2, Ref.end() - 12));
    if (C.Measured == 32) {
      // -95.5 -> -96 and -92.5 -> -92 (halves to even), little-endian i16.
      const std::size_t P = 2 + 43 + 3;
      EXPECT_EQ(-96, static_cast<std::int16_t>(D[P] | D[P + 1] << 8));
      EXPECT_EQ(-92, static_cast<std::int16_t>(D[P + 2] | D[P + 3] << 8));
    }
    if (C.Measured == 36 && C.Aliasing == 0) {
      EXPECT_EQ(105, D[2 + 43 + 3]);
    }
  }
  // The multi-dimensional mode takes MD_Depths: 2.25 mm -> 22.5 -> 22.
  Mpx_Mode |= 4;
  MD_Depths[1] = 2.25;
  const Bytes Ref = Make_Record({{0, G20}}, 1, 1, 1);
  const Bytes D = Disk::Make_Depth_Record(Ref.data());
  EXPECT_EQ(22, D[5]);
}

TEST_F(Disk_Writer, Model_5000_Group_Of_Three_Writes_Three_Depth_Records) {
  Use_Model(5000, 16);
  KEL5000_Mod_Fct1 = 1;  // group mode
  Current_Group = 2;
  KEL5000_Group_Mode[2] = 2;  // three channels: 5, 6, 7
  Current_Channel = 5;
  Store({{Make_Record({{0, Velocity(10, 1)}}, 10, 1, 5), Make_Record({{0, Velocity(10, 2)}}, 20, 1, 6)}});
  ASSERT_EQ(0, Disk::Record_Measure());
  const Bytes F = Read(Path("run.BDD"));
  const auto R = Records_From(F, static_cast<std::size_t>(Disk_Layout::Depth_Records_Offset(16)));
  ASSERT_EQ(5u, R.size());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(25, R[static_cast<std::size_t>(i)].First_Type);
    EXPECT_EQ(5 + i, R[static_cast<std::size_t>(i)].Channel);
  }
  EXPECT_EQ(0, R[3].First_Type);
}

TEST_F(Disk_Writer, Multiplexed_Depth_Records_Follow_The_Cycle) {
  Use_Model(3010, 10);
  // Multiplexer running, channels 2, 5 and 7 included (bits 5, 8, 10), first channel 2.
  const Integer Word = 2 | 1 << 5 | 1 << 8 | 1 << 10 | 1 << 16;
  struct TCase {
    const char* Name;
    std::vector<int> Channels;  // of the records of block 1
    std::vector<int> Expected;  // channels of the depth records
  };
  const std::vector<TCase> Cases = {
      {"2, 5, 7", {2, 5, 7, 2, 5, 7}, {2, 5, 7}},
      // Channel 5 has no record in block 1: skipped.
      {"5 missing", {2, 7, 2, 7}, {2, 7}},
      // The first record's channel is not in the word: the cycle never meets it
      // again and ends after the included channels.
      {"3 excluded", {3, 5, 7, 2}, {3, 5, 7, 2}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Mpx_Mode = Word;
    std::vector<Bytes> Recs;
    for (int Ch : C.Channels) Recs.push_back(Make_Record({{0, Velocity(10 + Ch, Ch)}}, 10, 1, Ch));
    Store({Recs});
    Switches.clear();
    ASSERT_EQ(0, Disk::Record_Measure());
    const auto R = Records_From(Read(Path("run.BDD")), static_cast<std::size_t>(Disk_Layout::Depth_Records_Offset(10)));
    std::vector<int> Got;
    for (const auto& X : R)
      if (X.First_Type == 25) Got.push_back(X.Channel);
    EXPECT_EQ(C.Expected, Got);
    // Each depth record has the gate count of its own channel's first record.
    for (std::size_t i = 0; i < Got.size(); ++i) EXPECT_EQ(2 * (10 + Got[i]), R[i].Sections[0].second);
    EXPECT_EQ(C.Channels.size() + Got.size(), R.size());
  }
}

TEST_F(Disk_Writer, Marked_Records_Are_Not_Written) {
  const Bytes A = Make_Record({{0, Velocity(10, 1)}}, 10, 1, 1);
  const Bytes B = Make_Record({{0, Velocity(10, 2)}}, 20, 1, 1);
  const Bytes M1 = Make_Record({{0, Velocity(10, 3)}}, 30, 1, 1, 1);
  const Bytes M2 = Make_Record({{0, Velocity(10, 4)}}, 40, 1, 1, 3);
  const Bytes C = Make_Record({{0, Velocity(10, 5)}}, 50, 2, 1, 2);  // bit 1 only: kept
  const Bytes D = Make_Record({{0, Velocity(10, 6)}}, 60, 2, 1);
  const std::size_t Profiles_At = static_cast<std::size_t>(Disk_Layout::Depth_Records_Offset(1)) + 2 + 23 + 14;
  // Block 1 ends in two marked records; block 2 starts fresh.
  Store({{A, M1, B, M2, M1}, {C, D}});
  ASSERT_EQ(0, Disk::Record_Measure());
  Bytes F = Read(Path("run.BDD"));
  Bytes Expected;
  for (const Bytes* R : {&A, &B, &C, &D}) Expected.insert(Expected.end(), R->begin(), R->end());
  ASSERT_GE(F.size(), Profiles_At);
  EXPECT_EQ(Expected, Bytes(F.begin() + static_cast<long>(Profiles_At), F.end()));
  // Every record marked: header, tables and the depth record only.
  Store({{M1, M2}});
  ASSERT_EQ(0, Disk::Record_Measure());
  EXPECT_EQ(Profiles_At, Read(Path("run.BDD")).size());
}

TEST_F(Disk_Writer, Recording_Words_Refreshed_In_Every_Block_And_Layout_Per_Model) {
  struct TCase {
    int Model, N;
  };
  for (const TCase& C : {TCase{3000, 1}, TCase{3010, 10}, TCase{4000, 4}, TCase{5000, 16}}) {
    SCOPED_TRACE(C.Model);
    Use_Model(C.Model, C.N);
    for (int Ch = 1; Ch <= C.N; ++Ch) Channels_Para_Fct[static_cast<std::size_t>((Ch - 1) * 256 + 124)] = -7;
    Nb_Profiles_Max_In_Block = 321;
    Trigger_Mode = 6;
    Pre_Trigger_Nb_Profiles = 12;
    Trigger_Wait_ms = 45;
    Mpx_Mode = 0x10010;
    Mpx_Nb_Sequences = 3;
    Current_Channel = 1;
    KEL5000_Mod_Fct1 = 0x260004C0;
    Mpx5000_Mode_1 = 0x10001;
    for (int g = 1; g <= 4; ++g) KEL5000_Group_Mode[static_cast<std::size_t>(g)] = 16 + g;
    const Bytes R = Make_Record({{0, Velocity(10, 1)}}, 10, 1, 1);
    Store({{R, R}});
    ASSERT_EQ(0, Disk::Record_Measure());
    for (int Ch = 1; Ch <= C.N; ++Ch) {
      EXPECT_EQ(321, Parameter::Read_Para_Slot(Ch, 33));
      EXPECT_EQ(6, Parameter::Read_Para_Slot(Ch, 34));
      EXPECT_EQ(12, Parameter::Read_Para_Slot(Ch, 35));
      EXPECT_EQ(45, Parameter::Read_Para_Slot(Ch, 47));
      EXPECT_EQ(0x10010, Parameter::Read_Para_Slot(Ch, 52));
      EXPECT_EQ(3, Parameter::Read_Para_Slot(Ch, 53));
      EXPECT_EQ(1, Parameter::Read_Para_Slot(Ch, 83));
      if (C.Model == 5000) {
        EXPECT_EQ(0x260004C0, Parameter::Read_Para_Slot(Ch, 124));
        EXPECT_EQ(0x10001, Parameter::Read_Para_Slot(Ch, 125));
        for (int g = 1; g <= 4; ++g) EXPECT_EQ(16 + g, Parameter::Read_Para_Slot(Ch, 126 + g));
      } else if (Ch > 1) {
        EXPECT_EQ(-7, Parameter::Read_Para_Slot(Ch, 124));  // not a recording word of this model
      }
    }
    // 548 + N x (1024 + 2048), then the depth record (2 + 23 + 14 = 39) and two records of 29.
    const Bytes F = Read(Path("run.BDD"));
    EXPECT_EQ(static_cast<std::size_t>(548 + C.N * 3072 + 39 + 2 * 29), F.size());
    // Block of channel N, slot 53, in the file.
    const std::size_t At = 548 + static_cast<std::size_t>(C.N - 1) * 1024 + 53 * 4;
    EXPECT_EQ(3, F[At]);
    // Gain table of channel N: the pattern of Channels_Tgc at (N - 1) x 2048.
    const std::size_t T = 548 + static_cast<std::size_t>(C.N) * 1024 + static_cast<std::size_t>(C.N - 1) * 2048;
    EXPECT_EQ(static_cast<std::uint8_t>((C.N - 1) * 2048 * 7 + 3), F[T]);
  }
}

TEST_F(Disk_Writer, Comment_Field_Identifier_And_Signature) {
  const Bytes R = Make_Record({{0, Velocity(10, 1)}}, 10, 1, 1);
  Store({{R}});
  // 300 'a', then "é" repeated: line of 300 + 2 x 150 = 600 bytes (+ CR LF). Byte
  // 510 would cut an "é" (bytes 300 + 2k, 301 + 2k): the field keeps 510 bytes
  // since 510 = 300 + 2 x 105 ends on a character boundary; with 299 'a' it keeps 509.
  for (int Lead : {300, 299}) {
    SCOPED_TRACE(Lead);
    String Line(static_cast<std::size_t>(Lead), 'a');
    for (int i = 0; i < 150; ++i) Line += "\xC3\xA9";
    Comment = {Line};
    ASSERT_EQ(0, Disk::Record_Measure());
    const Bytes F = Read(Path("run.BDD"));
    const std::size_t Kept = Lead == 300 ? 510 : 509;
    EXPECT_EQ(Bytes(Line.begin(), Line.begin() + static_cast<long>(Kept)), Bytes(F.begin() + 16, F.begin() + 16 + static_cast<long>(Kept)));
    for (std::size_t i = 16 + Kept; i < 526; ++i) EXPECT_EQ(0, F[i]);
    EXPECT_EQ('\r', F[526]);
    EXPECT_EQ('\n', F[527]);
    EXPECT_EQ(0, std::memcmp(&Orva_File_Header, F.data(), 548));
  }
  // Two short lines, each followed by CR LF.
  Comment = {"one", "two"};
  ASSERT_EQ(0, Disk::Record_Measure());
  Bytes F = Read(Path("run.BDD"));
  EXPECT_EQ("one\r\ntwo\r\n", String(F.begin() + 16, F.begin() + 26));
  EXPECT_EQ(0, F[26]);
  // IQ data: "BIQORVAV7.02.1"; a live acquisition writes the instrument's signature,
  // model 4000 code "13".
  Use_Model(4000, 4);
  Measured_Data = 29;
  Simul = false;
  std::memcpy(Pld_Hard_Signature.Pld_Version, "13X.YZW", 7);
  Pld_Hard_Signature.SN_Low = 0x55;
  Store({{R}});
  ASSERT_EQ(0, Disk::Record_Measure());
  F = Read(Path("run.BDD"));
  EXPECT_EQ("BIQORVAV7.02.1\r\n", String(F.begin(), F.begin() + 16));
  EXPECT_EQ("13X.YZW", String(F.begin() + 528, F.begin() + 535));
  EXPECT_EQ(0x55, F[535]);
  // Playback writes the replayed file's signature, with the model code of Kel_Model.
  Cine_Mode = true;
  std::memcpy(Pld_Signature.Pld_Version, "14REPLY", 7);
  ASSERT_EQ(0, Disk::Record_Measure());
  F = Read(Path("run.BDD"));
  EXPECT_EQ("13REPLY", String(F.begin() + 528, F.begin() + 535));
  Cine_Mode = false;
}

// A multiplexed recording whose sequences the memory could not hold whole says so on
// the first line of the comment field, in the room the operator's comment leaves
// there: the operator's comment is always kept whole (as far as the field holds
// it), and a note longer than the room left is cut with " ...".
TEST_F(Disk_Writer, Incomplete_Sequences_Never_Displace_The_Operators_Comment) {
  struct TNote_Kept {
    ~TNote_Kept() { Mpx_Recovery::Set_Incomplete_Note(""); }
  } Note_Kept;
  Use_Model(3010, 10);
  const Integer Word = 2 | 1 << 5 | 1 << 6 | 1 << 16;  // channels 2 and 3, from channel 2
  // The note as told for 20 sequences, summed, and as it was told before it was
  // summed: every later sequence listed, "none" for each.
  const String Summed = "sequence 2: channel 3 3 of 6 profiles, channel 4 none; sequences 3 to 20 none";
  String Listed = "sequence 2: channel 3 3 of 6 profiles, channel 4 none";
  for (int s = 3; s <= 20; ++s) Listed += "; sequence " + std::to_string(s) + ": channels 1, 3, 4 none";
  ASSERT_GT(Listed.size(), 510u);
  const std::vector<String> Operator = {"pump at 30 %, probe 4 MHz", String(300, 'c'), "end of the comment"};
  String Operator_Text;
  for (const String& L : Operator) Operator_Text += L + "\r\n";
  const std::size_t Room = 510 - Operator_Text.size();
  const String Field_Of_510(510, 'f');
  struct TCase {
    const char* Name;
    Integer Mpx_Mode;
    bool Cine;
    String Note;
    std::vector<String> Comment;
    String Expected;  // the comment field, without its zero fill
  };
  const std::vector<TCase> Cases = {
      {"summed, with the comment whole after it", Word, false, Summed, Operator,
       "Incomplete: " + Summed + "\r\n" + Operator_Text},
      {"listed: cut to the room the comment leaves", Word, false, Listed, Operator,
       ("Incomplete: " + Listed).substr(0, Room - 2 - 4) + " ...\r\n" + Operator_Text},
      {"no comment: the whole field for the note", Word, false, Listed, {},
       ("Incomplete: " + Listed).substr(0, 510 - 2 - 4) + " ...\r\n"},
      {"a comment that fills the field: no room for a note", Word, false, Summed, {Field_Of_510},
       Field_Of_510},
      {"a comment that leaves no room for a few words", Word, false, Summed,
       {String(510 - 2 - 20, 'g')}, String(510 - 2 - 20, 'g') + "\r\n"},
      {"the multiplexer not running: no note", Word & ~Integer{2}, false, Summed, Operator, Operator_Text},
      {"a replay stored again: no note of its own", Word, true, Summed, Operator, Operator_Text},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Mpx_Mode = C.Mpx_Mode;
    Cine_Mode = C.Cine;
    Mpx_Recovery::Set_Incomplete_Note(C.Note);
    Comment = C.Comment;
    Store({{Make_Record({{0, Velocity(12, 2)}}, 10, 1, 2), Make_Record({{0, Velocity(13, 3)}}, 20, 1, 3)}});
    ASSERT_EQ(0, Disk::Record_Measure());
    const Bytes F = Read(Path("run.BDD"));
    ASSERT_GE(F.size(), 548u);
    String Field(F.begin() + 16, F.begin() + 526);
    Field.resize(Field.find_last_not_of('\0') + 1);
    EXPECT_EQ(C.Expected, Field);
    EXPECT_LE(C.Expected.size(), 510u);
  }
  Cine_Mode = false;
}

TEST_F(Disk_Writer, Empty_Store_Writes_Nothing) {
  Store({});
  Record_Format = 7;
  EXPECT_EQ(0, Disk::Record_Measure());
  EXPECT_EQ(std::vector<String>{"Error|No profiles found in memory|"}, Messages);
  EXPECT_TRUE(Files().empty());
}

}  // namespace
