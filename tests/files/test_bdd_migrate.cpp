// Parameter-block migration and the first versions' record conversion, with the
// final slot values worked out by hand from the chain of steps.
#include "bdd_fixture.h"
#include "files/Disk_Migrate.h"
#include "state/Profile_Record.h"

using namespace Bdd_Fixture;
using namespace Orva_Data;

namespace {

using Blocks = std::vector<std::int32_t>;

Blocks Two_Channels() {
  Blocks B(512);
  for (std::size_t i = 0; i < B.size(); ++i) B[i] = static_cast<std::int32_t>(i % 256) + 1000;
  return B;
}

TEST(Migrate, Entry_Table) {
  EXPECT_EQ(Disk::Migration_First_Step(1011), 1);
  EXPECT_EQ(Disk::Migration_First_Step(1063), 6);
  EXPECT_EQ(Disk::Migration_First_Step(4021), 13);
  EXPECT_EQ(Disk::Migration_First_Step(5001), 15);
  EXPECT_EQ(Disk::Migration_First_Step(6041), 17);
  EXPECT_EQ(Disk::Migration_First_Step(7001), 17);
  EXPECT_EQ(Disk::Migration_First_Step(7011), 0);
  EXPECT_EQ(Disk::Migration_First_Step(7021), 0);
  EXPECT_EQ(Disk::Migration_First_Step(1020), 0);
}

TEST(Migrate, Current_Versions_Are_Left_Untouched) {
  for (int V : {7011, 7021}) {
    Blocks B = Two_Channels();
    Disk::TMigrated_Globals G;
    Disk::Migrate_Blocks(V, B.data(), 2, G);
    EXPECT_EQ(B, Two_Channels());
    EXPECT_FALSE(G.Cursors_Off || G.Sweep_Defaults || G.Aliasing_Defaults || G.KEL5000_Defaults || G.Convert_Records);
  }
}

// 6.04.1 gets S17 only: slot 62 is not multiplied (that is S16), slot 16 x 16, 126 :=
// $FFFFF, 131 := 200, 58 := 1058 or (1059 shl 12) or ((1030 and $FF) shl 16).
TEST(Migrate, Version_6_04_1_Gets_Only_The_Last_Step) {
  Blocks B = Two_Channels();
  Disk::TMigrated_Globals G;
  Disk::Migrate_Blocks(6041, B.data(), 2, G);
  for (int Ch : {0, 1}) {
    const std::int32_t* S = B.data() + Ch * 256;
    EXPECT_EQ(S[62], 1062);
    EXPECT_EQ(S[16], 1016 * 16);
    EXPECT_EQ(S[126], 0xFFFFF);
    EXPECT_EQ(S[131], 200);
    EXPECT_EQ(S[58], 1058 | (1059 << 12) | ((1030 & 0xFF) << 16));
    EXPECT_EQ(S[63], 1063);
  }
  EXPECT_TRUE(G.KEL5000_Defaults);
  EXPECT_FALSE(G.Aliasing_Defaults);
}

// 5.00.1 enters at S15: transducer indices renumbered (13 -> 16, 17 -> 1, 20 kept),
// slot 123 := 32; S16: slot 62 x 10 = 250; then S17 on the multiplied value: slot 16
// 3 x 16 = 48, slot 58 := 256 or (1 shl 12) or ($34 shl 16) = $341100.
TEST(Migrate, Version_5_00_1_Block) {
  Blocks B(256);
  B[63] = 13;
  B[64] = 17;
  B[62] = 25;
  B[16] = 3;
  B[58] = 256;
  B[59] = 1;
  B[30] = 0x1234;
  Disk::TMigrated_Globals G;
  Disk::Migrate_Blocks(5001, B.data(), 1, G);
  EXPECT_EQ(B[63], 16);
  EXPECT_EQ(B[64], 1);
  EXPECT_EQ(B[123], 32);
  EXPECT_EQ(B[62], 250);
  EXPECT_EQ(B[16], 48);
  EXPECT_EQ(B[58], 0x341100);
  EXPECT_EQ(B[126], 0xFFFFF);
  B[63] = 20;
  Disk::Migrate_Blocks(5001, B.data(), 1, G);
  EXPECT_EQ(B[63], 20);
}

// 1.04.1 enters at S4 and runs S4 to S17. Channel 1 (slot k holds 1000 + k before):
//   S4  41 := 20, 42 := 40          S5  62 := 300, 43 := 1
//   S6  63 := 7, 64 := 8, 79 := 20, 80 := 100, 76 := AD_Vmax, 53 := 1, 83 := 1 ...
//   S9  95..98 := 20, 30, 40, 50    S10 98 := 1000 (53 = 1: bit 2 clear, slot 1 kept),
//       103 := -80, 60 := 0
//   S11 113 := $07081430            S12 79 := 2000, 80 := 10000, 103 := 80, 86 := 1, 87 := 50
//   S14 120 := 34, 60 := 1, 88 := 20
//   S15 63: 7 -> 9, 64: 8 -> 10     S16 62 := 3000
//   S17 16 := 1016 x 16, 58 := 1058 or (1059 shl 12) or ((1030 and $FF) shl 16)
// Channel 2 gets the all-channel steps only: 41, 42, 43 and 95..97 keep 1000 + k, 62 :=
// 1062 x 10.
TEST(Migrate, Version_1_04_1_Block) {
  AD_Vmax = 2048;
  Blocks B = Two_Channels();
  Disk::TMigrated_Globals G;
  Disk::Migrate_Blocks(1041, B.data(), 2, G);
  const std::int32_t* C1 = B.data();
  const std::int32_t* C2 = B.data() + 256;
  const std::pair<int, std::int32_t> Ch1[] = {
      {41, 20},   {42, 40},    {43, 1},     {62, 3000}, {1, 1001},   {53, 1},     {83, 1},     {76, 2048},
      {95, 20},   {96, 30},    {97, 40},    {98, 1000}, {99, 1000},  {103, 80},   {79, 2000},  {80, 10000},
      {86, 1},    {87, 50},    {88, 20},    {60, 1},    {120, 34},   {63, 9},     {64, 10},    {113, 0x07081430},
      {114, 0x02320082}, {29, 0x280C0600}, {16, 1016 * 16}, {58, 1058 | (1059 << 12) | (6 << 16)}, {123, 32}, {131, 200},
  };
  for (auto [S, V] : Ch1) EXPECT_EQ(C1[S], V) << "channel 1 slot " << S;
  const std::pair<int, std::int32_t> Ch2[] = {{41, 1041}, {42, 1042}, {43, 1043}, {95, 1095}, {62, 10620}, {98, 1000}, {63, 9}};
  for (auto [S, V] : Ch2) EXPECT_EQ(C2[S], V) << "channel 2 slot " << S;
  EXPECT_TRUE(G.Aliasing_Defaults && G.KEL5000_Defaults);
  EXPECT_FALSE(G.Cursors_Off || G.Convert_Records);
}

// A 3.01.1 file whose first channel has slot 53's bit 2 on gets slot 1 zeroed in all
// its blocks; the same bit on the second channel alone changes nothing.
TEST(Migrate, Version_3_01_1_Clears_Assisted_Mode_By_Channel_1) {
  Blocks B(512, 0);
  B[1] = B[257] = 1;
  B[53] = 4;
  Disk::TMigrated_Globals G;
  Disk::Migrate_Blocks(3011, B.data(), 2, G);
  EXPECT_EQ(B[1], 0);
  EXPECT_EQ(B[257], 0);
  Blocks C(512, 0);
  C[1] = C[257] = 1;
  C[256 + 53] = 4;
  Disk::Migrate_Blocks(3011, C.data(), 2, G);
  EXPECT_EQ(C[1], 1);
  EXPECT_EQ(C[257], 1);
}

// A first-version record: u16 n, 2 bytes not used, n - 14 values, u32 time stamp,
// 4 bytes not used, u8 block, u8 channel.
Bytes V1_Record(int n, std::uint32_t Time, int Block, int Channel) {
  Bytes R;
  Put16(R, static_cast<unsigned>(n));
  Put16(R, 0xEEEE);
  for (int i = 0; i < n - 14; ++i) R.push_back(static_cast<std::uint8_t>(i));
  Put32(R, Time);
  Put32(R, 0xDDDDDDDD);
  R.push_back(static_cast<std::uint8_t>(Block));
  R.push_back(static_cast<std::uint8_t>(Channel));
  return R;
}

// Code 0, n = 114: one section of 100 bytes, 2 + 103 + 14 = 119 bytes. Code 30, n =
// 214: two sections of 100 (types 0 and 1), 2 + 206 + 14 = 222 bytes. Codes 37 to
// 39: one section of all n - 14 bytes (n + 5). Time stamp div 100.
TEST(Migrate, First_Version_Records) {
  auto Convert = [](const Bytes& In, int Code, Bytes& Out) {
    Out.clear();
    return Disk::Read_And_Reformat_Data_V1(In.data(), In.size(), Code, Out);
  };
  Bytes Out;
  ASSERT_EQ(Convert(V1_Record(114, 123456, 2, 3), 0, Out), 0);
  Bytes Values(100);
  for (int i = 0; i < 100; ++i) Values[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(Out, Record({{0, Values}}, 1234, 2, 3));
  EXPECT_EQ(Out.size(), 119u);

  ASSERT_EQ(Convert(V1_Record(214, 99, 1, 1), 30, Out), 0);
  Bytes Second(100);
  for (int i = 0; i < 100; ++i) Second[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(100 + i);
  EXPECT_EQ(Out, Record({{0, Values}, {1, Second}}, 0, 1, 1));
  EXPECT_EQ(Out.size(), 222u);
  ASSERT_EQ(Convert(V1_Record(214, 0, 1, 1), 31, Out), 0);
  EXPECT_EQ(Out[2 + 103 + 2], 2);  // second section's type

  for (int Code : {37, 38, 39}) {
    ASSERT_EQ(Convert(V1_Record(114, 0, 1, 1), Code, Out), 0);
    EXPECT_EQ(Out.size(), 119u);
    EXPECT_EQ(Out[4], Code == 37 ? 0 : Code - 37);
  }
  // Two records, the second cut short: the first is kept.
  Bytes Two = V1_Record(114, 0, 1, 1);
  const Bytes More = V1_Record(114, 0, 1, 1);
  Two.insert(Two.end(), More.begin(), More.begin() + 50);
  ASSERT_EQ(Convert(Two, 0, Out), 0);
  EXPECT_EQ(Out.size(), 119u);

  // Refused: codes without a section type, no value, an output above 65535 bytes.
  for (int Code : {5, 28, 29, 36, -1}) EXPECT_EQ(Convert(V1_Record(114, 0, 1, 1), Code, Out), -1) << Code;
  EXPECT_EQ(Convert(V1_Record(14, 0, 1, 1), 0, Out), -1);
  EXPECT_EQ(Convert(V1_Record(15, 0, 1, 1), 30, Out), -1);
  EXPECT_EQ(Convert(V1_Record(65535, 0, 1, 1), 0, Out), -1);  // 65535 + 5
  EXPECT_TRUE(Out.empty());
  Bytes Zero(4, 0);
  EXPECT_EQ(Convert(Zero, 0, Out), -1);  // n = 0 never loops
}

using Migrate_Read_Test = TRead_Env;

// A 1.01.1 file runs the whole chain: S1 switches the cursors off, S2 renumbers the
// code (10 -> 30) and converts the records, S3 moves every slot down by one. Its
// block is therefore written one slot up: file slot k + 1 holds the current slot k.
// Slot 58 after S17: S2 put 1 in file slot 59 (now 58), slot 30 holds the code 30
// (file slot 31), so 1 or (0 shl 12) or (30 shl 16) = $1E0001; S2's 128 in file slot
// 58 is now slot 57.
TEST_F(Migrate_Read_Test, Version_1_01_1_File_Converts_Its_Records) {
  TFile_Spec S = First_Version_File("1.01.1");
  S.Block_Values = {Old_Usable_Block(10)};
  Bytes F = Build(S);
  for (int i = 0; i < 3; ++i) {
    const Bytes R = V1_Record(214, 1000u * static_cast<unsigned>(i), 1, 1);
    F.insert(F.end(), R.begin(), R.end());
  }
  Show_Cursors = Show_Cursors_Stat = true;
  Data_Write_Directory = Dir;
  Write(Bytes{'m', 'i', 'n', 'e'}, "tmp.bdd");  // the user's own file of that name
  ASSERT_EQ(Read(F, 0), 0);
  EXPECT_FALSE(Show_Cursors);
  EXPECT_FALSE(Show_Cursors_Stat);
  const Bytes M = Memory();
  ASSERT_EQ(M.size(), 3 * 222u);
  EXPECT_EQ(Get16(&M[222]), 222u);
  EXPECT_EQ(M[222 + 4], 0);          // first section: type 0
  EXPECT_EQ(M[222 + 2 + 103 + 2], 1);  // second section: type 1 (code 30)
  EXPECT_EQ(Get16(&M[222 + 222 - 12]), 10u);  // 1000 div 100
  const auto Slot = [](int S) { return Channels_Para_Fct[static_cast<std::size_t>(S)]; };
  EXPECT_EQ(Slot(0), 4000);
  EXPECT_EQ(Slot(5), 1001);
  EXPECT_EQ(Slot(30), 30);
  EXPECT_EQ(Slot(57), 128);
  // The migration's spectrum word 0x1E0001 names 1 emission; the reader holds it at
  // 64, the fewest the spectrum takes, so that the block can be stored and read back.
  EXPECT_EQ(Slot(58), 0x1E0040);
  EXPECT_EQ(Slot(255), 0);
  EXPECT_EQ(Nb_Profiles_Max, 3);
  // Nothing was written beside the file: the user's "tmp.bdd" is as it was.
  std::ifstream In(Path("tmp.bdd"), std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()), (Bytes{'m', 'i', 'n', 'e'}));
}

// A first-version file whose code has no section type cannot be converted: -3 (the
// preview: -2, a file it cannot read), nothing changed.
TEST_F(Migrate_Read_Test, Failed_Conversion_Gives_Minus_3) {
  TFile_Spec S = First_Version_File("1.02.1");
  S.Block_Values = {Old_Usable_Block(256)};  // IQ: code 29 after S2
  Bytes F = Build(S);
  const Bytes R = V1_Record(114, 0, 1, 1);
  F.insert(F.end(), R.begin(), R.end());
  const TState_Snapshot Before = TState_Snapshot::Take();
  EXPECT_EQ(Read(F, 0), -3);
  EXPECT_EQ(Read(F, -2), -2);
  EXPECT_TRUE(TState_Snapshot::Take() == Before);
}

}  // namespace
