// The data-file reader on files built from the format's tables: every layout
// version, the three modes, the channel list, the A/D clock, the file time, and a
// table of damaged files that must leave the state as it was.
#include <sys/stat.h>
#include <utime.h>

#include <cmath>
#include <ctime>

#include "bdd_fixture.h"
#include "state/Parameter.h"
#include "state/Parameter_Ranges.h"

using namespace Bdd_Fixture;
using namespace Orva_Data;

namespace {

Bytes Concat(const std::vector<Bytes>& Parts) {
  Bytes B;
  for (const Bytes& P : Parts) B.insert(B.end(), P.begin(), P.end());
  return B;
}

int Slot(int Ch, int S) { return Channels_Para_Fct[static_cast<std::size_t>((Ch - 1) * 256 + S)]; }
int Tgc(int Ch, int i) { return Channels_Tgc[static_cast<std::size_t>((Ch - 1) * 2048 + i)]; }

using Read_Test = TRead_Env;

// A 7.02.1 file of each model: N blocks at 548, N tables at 548 + N x 1024, one depth
// record at 548 + N x 3072, then three 100-gate velocity profiles of 2 + 103 + 14 =
// 119 bytes each.
TEST_F(Read_Test, Current_File_Of_Each_Model_Reads_As_Its_Model) {
  struct TCase {
    String Code;
    int N, Model;
  };
  for (const TCase& C : {TCase{"12", 1, 3000}, TCase{"12", 10, 3010}, TCase{"13", 4, 4000}, TCase{"14", 16, 5000}}) {
    SCOPED_TRACE(C.Model);
    const TFile_Spec S = Current_File(C.N, C.Code);
    Freq_Latch_Tgc_kHz = 1.0;
    Display_Info_Byte = 7;
    Instal_Count = 0;
    ASSERT_EQ(Read(Build(S), 0), 0);
    EXPECT_EQ(Kel_Model, C.Model);
    EXPECT_EQ(Kel_Model_In_File, C.Model);
    EXPECT_EQ(Nb_Max_Channels, C.N);
    EXPECT_EQ(Freq_Latch_Tgc_kHz, C.Model >= 4000 ? 25000.0 / 17.0 : 1.0);
    for (int Ch = 1; Ch <= C.N; ++Ch) {
      EXPECT_EQ(Slot(Ch, 200), 7000 + Ch);
      EXPECT_EQ(Tgc(Ch, 3), (Ch - 1) * 16 + 3);  // table t holds t x 16 + i mod 7
    }
    EXPECT_EQ(Memory(), Concat(S.Profiles));
    EXPECT_EQ(Nb_Bytes_of_Data_In_File, 3 * 119);
    EXPECT_EQ(Block_Info[1].Start_Address, Ptr_Mem_Pro_Base);
    EXPECT_EQ(Block_Info[1].Nb_Profiles, 3);
    EXPECT_EQ(Block_Info[2].Start_Address, nullptr);
    EXPECT_EQ(Nb_Blocks_On_File, 1);
    EXPECT_EQ(Nb_Profiles_Max, 3);
    EXPECT_EQ(Uti::Check_Memory_Records(), 0);  // the store's own walkers accept it
    EXPECT_EQ(Channels_Listed, std::vector<int>{1});
    EXPECT_EQ(Nb_Channels_On_File, 1);
    EXPECT_EQ(Current_Channel, 1);
    EXPECT_EQ(Prf_Periode_us, 1001);  // channel 1's block loaded
    EXPECT_EQ(String(Pld_Signature.Pld_Version, 2), C.Code);
    EXPECT_EQ(Pld_Signature.SN_Low, 0x34);
    EXPECT_EQ(Pld_Signature.SN_High, 0x12);
    EXPECT_EQ(File_Type_Text, "BINORVA");
    EXPECT_EQ(File_Version_Text, "7.02.1");
    EXPECT_EQ(Val_Version, 7021);
    EXPECT_EQ(File_Size_In_Bytes, static_cast<std::int64_t>(548 + C.N * 3072 + 219 + 3 * 119));
    EXPECT_EQ(Comments, "Test run");
    EXPECT_EQ(Instal_Count, 1);
    EXPECT_EQ(MD_Execution_Mode, -1);
    EXPECT_EQ(Display_Info_Byte, 3);  // bit 2 cleared
    EXPECT_EQ(Ptr_Mem_Pro, Ptr_Mem_Pro_Base);
    // Freq_AD_Info $00281E00: selector 0, byte 1 = 30 (MHz).
    EXPECT_DOUBLE_EQ(Freq_AD, 30000.0);
    EXPECT_DOUBLE_EQ(Periode_AD_ns, 1000000.0 / 30000.0);

    // Settings only (the model is now in force) and preview of the same file.
    const Bytes Memory_Before = Memory();
    Pld_Signature = TPld_Signature_2032E{};
    Channels_Para_Fct.assign(Channels_Para_Fct.size(), 0);
    ASSERT_EQ(Read(Build(S), -1), 0);
    EXPECT_EQ(Slot(C.N, 200), 7000 + C.N);
    EXPECT_EQ(String(Pld_Signature.Pld_Version, 2), C.Code);
    EXPECT_EQ(Memory(), Memory_Before);
    ASSERT_EQ(Read(Build(S), -2), 0);
    EXPECT_EQ(Memory(), S.Profiles[0]);
    EXPECT_EQ(Kel_Model, C.Model);
    EXPECT_EQ(Current_Channel, 1);
  }
}

// The recording words come from channel 1's block (slots 33, 34, 35, 47, 52, 53, 83,
// 124, 125, 127..130), whatever the current channel's block holds; the analog filter
// and gain (27, 28) are read from channel 1 too but loaded again with the block of the
// channel made current. The header is kept whole.
TEST_F(Read_Test, Recording_Words_Header_And_Replay_Code) {
  TFile_Spec S = Current_File(16, "14", 0);
  S.Profiles = {Velocity_Record(100, 0, 1, 2)};
  S.Block_Values = {Usable_Block(1), Usable_Block(2)};
  const std::pair<int, std::int32_t> Words[] = {{27, 3},   {28, 0x1C8}, {33, 500}, {34, 6},    {35, 20},
                                                 {47, 250}, {52, 0x10},  {53, 7},   {83, 1},    {124, 0x11},
                                                 {125, 0x3}, {127, 0x21}, {128, 0x22}, {129, 0x23}, {130, 0x24}};
  for (auto [Slot_No, V] : Words) {
    S.Block_Values[0][static_cast<std::size_t>(Slot_No)] = V;
    S.Block_Values[1][static_cast<std::size_t>(Slot_No)] = 9999;
  }
  S.Block_Values[1][27] = 4;
  S.Block_Values[1][28] = 0x1D0;
  S.Block_Values[1][31] = 30;  // channel 2 records profile and echo
  const Bytes F = Build(S);
  ASSERT_EQ(Read(F, 0), 0);
  EXPECT_EQ(No_Flt_ispPAC, 4);
  EXPECT_EQ(Gain_ispPAC, 0xD0);  // the low byte
  EXPECT_EQ(Nb_Profiles_Max_In_Block, 500);
  EXPECT_EQ(Trigger_Mode, 6);
  EXPECT_EQ(Pre_Trigger_Nb_Profiles, 20);
  EXPECT_EQ(Trigger_Wait_ms, 250);
  EXPECT_EQ(Mpx_Mode, 0x10);
  EXPECT_EQ(Mpx_Nb_Sequences, 7);
  EXPECT_EQ(KEL5000_Mod_Fct1, 0x11);
  EXPECT_EQ(Mpx5000_Mode_1, 0x3);
  EXPECT_EQ(KEL5000_Group_Mode[1], 0x21);
  EXPECT_EQ(KEL5000_Group_Mode[4], 0x24);
  EXPECT_EQ(Current_Channel, 2);  // the channel of the records
  EXPECT_EQ(Measured_Data, 30);
  EXPECT_EQ(Cine_Measured_Data, 0);  // taken before the switch to the records' channel: channel 1's
  EXPECT_EQ(std::memcmp(&Orva_File_Header, F.data(), 548), 0);
}

// 1.07.1 of a model 3000: one block at 548, 800 bytes not used, 20480 gain bytes at
// 2372 (channel 1 keeps the first 2048), profiles at 548 + 1024 + 800 + 20480 = 22852.
// Version 1071 enters the migration at S6: slot 29 := $280C0600 (S6..S8), 120 := 34
// (S14), 63: 7 -> 9 and 64: 8 -> 10 (S6, then S15's renumbering).
TEST_F(Read_Test, First_Version_File_Of_Model_3000) {
  TFile_Spec S = First_Version_File("1.07.1");
  for (int i = 0; i < 4; ++i) S.Profiles.push_back(Velocity_Record(100, 10u * static_cast<unsigned>(i), 1, 1));
  const Bytes F = Build(S);
  ASSERT_EQ(F.size(), 22852u + 4 * 119);
  ASSERT_EQ(Read(F, 0), 0);
  EXPECT_EQ(Kel_Model, 3000);
  EXPECT_EQ(Nb_Max_Channels, 1);
  EXPECT_EQ(Memory(), Concat(S.Profiles));
  for (int i = 0; i < 2048; i += 97) EXPECT_EQ(Tgc(1, i), i % 7);
  EXPECT_EQ(Slot(1, 29), 0x280C0600);
  EXPECT_EQ(Slot(1, 120), 34);
  EXPECT_EQ(Slot(1, 63), 9);
  EXPECT_EQ(Slot(1, 64), 10);
  // The other blocks are channel 1's.
  EXPECT_EQ(Slot(2, 200), 7001);
  EXPECT_EQ(Slot(10, 29), 0x280C0600);
  // $280C0600: selector 0, byte 1 = 6 (MHz).
  EXPECT_DOUBLE_EQ(Freq_AD, 6000.0);
}

// 2.04.1 under code "12": ten blocks and tables, no depth records, profiles at 31268;
// the file holds ten channels, so it is a model 3010.
TEST_F(Read_Test, Version_2_File_Has_No_Depth_Records) {
  TFile_Spec S;
  S.Version = "2.04.1";
  S.Model_Code = "12";
  S.Blocks = S.Tables = 10;
  S.Profiles = {Velocity_Record(50, 0, 1, 2), Velocity_Record(50, 1, 1, 2)};
  const Bytes F = Build(S);
  ASSERT_EQ(F.size(), 31268u + 2 * 69);
  ASSERT_EQ(Read(F, 0), 0);
  EXPECT_EQ(Kel_Model, 3010);
  EXPECT_EQ(Memory(), Concat(S.Profiles));
  EXPECT_EQ(Current_Channel, 2);
  EXPECT_EQ(Slot(10, 200), 7010);
}

// 6.07.2 of a four-channel instrument: ten blocks and ten tables of which the first
// four are used; the profiles follow the depth records after 31268.
TEST_F(Read_Test, Version_6_File_Of_Four_Channels_Uses_Four_Of_Ten_Blocks) {
  TFile_Spec S;
  S.Version = "6.07.2";
  S.Model_Code = "13";
  S.Blocks = S.Tables = 10;
  S.Depth = {Depth_Record(20, 1), Depth_Record(30, 2)};
  S.Profiles = {Velocity_Record(20, 0, 1, 1), Velocity_Record(30, 0, 1, 2), Velocity_Record(20, 5, 1, 4)};
  ASSERT_EQ(Read(Build(S), 0), 0);
  EXPECT_EQ(Kel_Model, 4000);
  EXPECT_EQ(Nb_Max_Channels, 4);
  EXPECT_EQ(Memory(), Concat(S.Profiles));
  for (int Ch = 1; Ch <= 4; ++Ch) EXPECT_EQ(Slot(Ch, 200), 7000 + Ch);
  EXPECT_EQ(Slot(5, 200), 7001);  // not the file's fifth block
  EXPECT_EQ(Tgc(4, 0), 48);
  EXPECT_EQ(Channels_Listed, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(Uti::Check_Memory_Records(), 0);
  // 6072 enters at S17 only.
  EXPECT_EQ(Slot(1, 126), 0xFFFFF);
  EXPECT_EQ(Slot(1, 131), 200);
}

// What a file holds that the program would not (a damaged file, or one written by
// something else) does not enter the live state, from which the configuration is
// stored: recalled from the file, a period past the longest a VIZ 3D set-up holds (3 x
// 100000 us) and 2,000,000 sequences are held at the ends of their ranges, a trigger
// word naming two waits keeps the word in force; the complex acquisition mode (5) of
// the model 5000's mode word, which only a stored block brings, is taken as it is.
TEST_F(Read_Test, Values_Out_Of_Their_Range_Do_Not_Enter_The_Live_State) {
  TFile_Spec S = Current_File(16, "14");
  S.Block_Values = {Usable_Block(1), Usable_Block(2)};
  S.Block_Values[0][5] = 400000;          // Prf_Periode_us
  S.Block_Values[0][53] = 2'000'000;      // Mpx_Nb_Sequences
  S.Block_Values[0][34] = 4 | 3 << 11;    // Trigger_Mode: two waits at once
  S.Block_Values[0][124] = 0x260004C5;    // KEL5000_Mod_Fct1: complex
  S.Block_Values[1][14] = 100000;         // Nprf, channel 2
  const Integer Kept[] = {Trigger_Mode, Mpx_Nb_Sequences, KEL5000_Mod_Fct1, Prf_Periode_us};
  Trigger_Mode = 0x24;
  const int Answer = Read(Build(S), -1);
  const Integer Now_Trigger_Mode = Trigger_Mode, Now_Sequences = Mpx_Nb_Sequences, Now_Mode = KEL5000_Mod_Fct1,
                Now_Period = Prf_Periode_us;
  Trigger_Mode = Kept[0];
  Mpx_Nb_Sequences = Kept[1];
  KEL5000_Mod_Fct1 = Kept[2];
  Prf_Periode_us = Kept[3];
  ASSERT_EQ(Answer, 0);
  EXPECT_EQ(Slot(1, 5), 300000);
  EXPECT_EQ(Now_Period, 300000);
  EXPECT_EQ(Now_Sequences, 1'000'000);
  EXPECT_EQ(Now_Trigger_Mode, 0x24);
  EXPECT_EQ(Slot(1, 34), 0x24);
  EXPECT_EQ(Now_Mode, 0x260004C5);
  EXPECT_EQ(Slot(2, 14), 512);
  for (int Ch = 1; Ch <= 16; ++Ch)
    EXPECT_TRUE(Parameter::Slots_Out_Of_Range(&Channels_Para_Fct[std::size_t(Ch - 1) * 256]).empty()) << Ch;
}

// Settings only: blocks, signature and the recording words; the profile memory stays.
TEST_F(Read_Test, Settings_Only_Leaves_The_Profile_Memory) {
  TFile_Spec S = Current_File(16, "14");
  S.Block_Values.push_back(Usable_Block(1));
  S.Block_Values[0][83] = 3;     // Current_Channel
  S.Block_Values[0][52] = 0x10;  // Mpx_Mode
  const Bytes Before = Memory();
  std::uint8_t* Base = Ptr_Mem_Pro_Base;
  ASSERT_EQ(Read(Build(S), -1), 0);
  EXPECT_EQ(Ptr_Mem_Pro_Base, Base);
  EXPECT_EQ(Memory(), Before);
  EXPECT_EQ(Current_Channel, 3);
  EXPECT_EQ(Prf_Periode_us, 1003);
  EXPECT_EQ(Mpx_Mode, 0x10);
  EXPECT_EQ(String(Pld_Signature.Pld_Version, 2), "14");
  EXPECT_EQ(Instal_Count, 1);
}

// Preview: the first record only, its channel current.
TEST_F(Read_Test, Preview_Reads_The_First_Profile) {
  TFile_Spec S = Current_File(16, "14", 0);
  S.Profiles = {Velocity_Record(100, 0, 1, 2), Velocity_Record(100, 1, 1, 1)};
  ASSERT_EQ(Read(Build(S), -2), 0);
  EXPECT_EQ(Memory(), S.Profiles[0]);
  EXPECT_EQ(Current_Channel, 2);
  EXPECT_EQ(Prf_Periode_us, 1002);
  EXPECT_EQ(Instal_Count, 0);
}

// Without room for the recording the full read gives -3 and keeps the old one; the
// preview needs room for its one record only, and gives -3 without it.
TEST_F(Read_Test, No_Memory_For_The_Recording) {
  TFile_Spec S = Current_File(16, "14", 0);
  for (int i = 0; i < 20000; ++i) S.Profiles.push_back(Velocity_Record(100, static_cast<unsigned>(i), 1, 1));
  const Bytes F = Build(S);  // 2.38 MB of records
  SetVirtualAllocBudget(VirtualAllocReserved() + (1 << 20));
  const TState_Snapshot Before = TState_Snapshot::Take();
  EXPECT_EQ(Read(F, 0), -3);
  EXPECT_TRUE(TState_Snapshot::Take() == Before);
  EXPECT_EQ(Read(F, -2), 0);
  EXPECT_EQ(Memory(), S.Profiles[0]);
  // Without room even for that record the preview answers the memory's -3.
  SetVirtualAllocBudget(VirtualAllocReserved() + 16);
  const TState_Snapshot Before_Preview = TState_Snapshot::Take();
  EXPECT_EQ(Read(F, -2), -3);
  EXPECT_TRUE(TState_Snapshot::Take() == Before_Preview);
  SetVirtualAllocBudget(0);
}

// A multiplexed file cycling through channels 3, 1, 2 lists them in that order and
// makes channel 3 current.
TEST_F(Read_Test, Channels_Listed_In_Order_Of_Appearance) {
  TFile_Spec S = Current_File(10, "12", 0);
  for (unsigned Ch : {3u, 1u, 2u, 3u, 1u, 2u}) S.Profiles.push_back(Velocity_Record(100, 0, 1, Ch));
  ASSERT_EQ(Read(Build(S), 0), 0);
  EXPECT_EQ(Channels_Listed, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(Nb_Channels_On_File, 3);
  EXPECT_EQ(Current_Channel, 3);
  EXPECT_EQ(Prf_Periode_us, 1003);
}

// Channel 0 is channel 1 in a file before 2.00.1 and refused from then on.
TEST_F(Read_Test, Channel_0_By_Version) {
  TFile_Spec Old = First_Version_File("1.06.1");
  Old.Profiles = {Velocity_Record(100, 0, 1, 0), Velocity_Record(100, 1, 1, 0)};
  ASSERT_EQ(Read(Build(Old), 0), 0);
  const Bytes M = Memory();
  ASSERT_EQ(M.size(), 238u);
  EXPECT_EQ(M[119 - 3], 1);
  EXPECT_EQ(M[238 - 3], 1);
  EXPECT_EQ(Current_Channel, 1);

  TFile_Spec New = Current_File(16, "14", 0);
  New.Profiles = {Velocity_Record(100, 0, 1, 0)};
  const TState_Snapshot Before = TState_Snapshot::Take();
  EXPECT_EQ(Read(Build(New), 0), -5);
  EXPECT_EQ(Read(Build(New), -2), -5);
  EXPECT_TRUE(TState_Snapshot::Take() == Before);
}

// The modification time "m, d, yyyy   h:nn:ss": 1699953200 s is 14 November 2023,
// 09:13:20 UTC (1700000000 = 22:13:20 that day, 13 hours earlier).
TEST_F(Read_Test, File_Time_And_Date) {
  const char* Old_Tz = std::getenv("TZ");
  const String Saved = Old_Tz ? Old_Tz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  Write(Build(Current_File(16, "14")));
  utimbuf T{1699953200, 1699953200};
  ASSERT_EQ(utime(Path().c_str(), &T), 0);
  ASSERT_EQ(Disk::Read_Measure(0), 0);
  EXPECT_EQ(File_Time_And_Date, "11, 14, 2023   9:13:20");
  EXPECT_EQ(Disk::Format_File_Time(1700000000), "11, 14, 2023   22:13:20");
  if (Old_Tz) setenv("TZ", Saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

// A/D clock (kHz) by the low byte of Freq_AD_Info: 0, 1, 2 take byte 1, 2, 3 as MHz;
// 3 is 400000 / (2 x divider); 4 is 6250; any other selector, a clock byte of 0 or a
// divider of 0 keep 12345. The divider is the live instrument's on a model 4000 (5
// here); on another instrument the file brings its own, and this model 5000 file
// brings none: the clock takes the file's slot 120 (4 here), and a divider an earlier
// file brought (5) goes.
TEST_F(Read_Test, AD_Clock_By_Selector) {
  struct TCase {
    std::int32_t Info;
    int Live_Model, Div_Global, Slot_120;
    double Freq;
    int Div_After;
  };
  const TCase Cases[] = {
      {0x32281E00, 5000, 0, 4, 30000, 0}, {0x32281E01, 5000, 0, 4, 40000, 0}, {0x32281E02, 5000, 0, 4, 50000, 0},
      {0x00000003, 5000, 0, 4, 50000, 0}, {0x00000003, 4000, 5, 4, 40000, 5}, {0x00000003, 5000, 5, 4, 50000, 0},
      {0x00000003, 5000, 0, 0, 12345, 0}, {0x00000004, 5000, 0, 4, 6250, 0},  {0x00000005, 5000, 0, 4, 12345, 0},
      {0x32280000, 5000, 0, 4, 12345, 0},
  };
  struct TLive_Kept {
    Integer Connected = Kel_Model_Connected, Simulated = Kel_Model_Simul;
    ~TLive_Kept() {
      Kel_Model_Connected = Connected;
      Kel_Model_Simul = Simulated;
    }
  } Kept;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(::testing::Message() << C.Info << " on a live " << C.Live_Model << ", divider " << C.Div_Global);
    TFile_Spec S = Current_File(16, "14");
    S.Block_Values.push_back(Usable_Block(1));
    S.Block_Values[0][29] = C.Info;
    S.Block_Values[0][120] = C.Slot_120;
    Kel_Model_Connected = C.Live_Model;
    Kel_Model_Simul = 0;
    Div_Freq_AD = C.Div_Global;
    Freq_AD = 12345;
    ASSERT_EQ(Read(Build(S), 0), 0);
    EXPECT_DOUBLE_EQ(Freq_AD, C.Freq);
    EXPECT_DOUBLE_EQ(Periode_AD_ns, 1000000.0 / C.Freq);
    EXPECT_EQ(Div_Freq_AD, C.Div_After);
  }
  Div_Freq_AD = 0;
}

// A last record cut short (a write that failed half-way) is dropped.
TEST_F(Read_Test, Cut_Short_Last_Record_Is_Dropped) {
  const TFile_Spec S = Current_File(16, "14", 3);
  Bytes F = Build(S);
  F.resize(F.size() - 40);
  ASSERT_EQ(Read(F, 0), 0);
  EXPECT_EQ(Memory(), Concat({S.Profiles[0], S.Profiles[1]}));
  EXPECT_EQ(Nb_Profiles_Max, 2);
}

// Refusals that must change nothing: -2 (only "run.dat" exists), -9 (IQ), -10 (the
// settings of a model-4000 file under model 5000).
TEST_F(Read_Test, Refused_Files_Change_Nothing) {
  const TState_Snapshot Before = TState_Snapshot::Take();
  Write(Build(Current_File(16, "14")), "run.dat");
  Last_Used_FileName = "run.dat";
  EXPECT_EQ(Disk::Read_Measure(0), -2);
  Last_Used_FileName = "run";
  TFile_Spec Iq = Current_File(16, "14");
  Iq.Type = "BIQORVA";
  EXPECT_EQ(Read(Build(Iq), 0), -9);
  EXPECT_EQ(Read(Build(Current_File(4, "13")), -1), -10);
  EXPECT_TRUE(TState_Snapshot::Take() == Before);
  EXPECT_EQ(Instal_Count, 0);
}

// Damaged files: each gives its code in every mode that reaches the damage, never
// crashes or hangs, and leaves the state as it was.
TEST_F(Read_Test, Damaged_Files_Give_An_Error_And_Change_Nothing) {
  const TFile_Spec Good = Current_File(16, "14", 3);
  const Bytes G = Build(Good);
  const std::size_t Records = 548 + 16 * 3072, Depth_End = Records + 219, P2 = Depth_End + 119;
  auto Cut = [&](std::size_t N) { return Bytes(G.begin(), G.begin() + static_cast<std::ptrdiff_t>(N)); };
  auto Poke16 = [&](std::size_t At, unsigned V) {
    Bytes B = G;
    B[At] = static_cast<std::uint8_t>(V);
    B[At + 1] = static_cast<std::uint8_t>(V >> 8);
    return B;
  };
  auto With_Block = [&](int Slot_No, std::int32_t V) {
    TFile_Spec S = Good;
    S.Block_Values.push_back(Usable_Block(1));
    S.Block_Values[0][static_cast<std::size_t>(Slot_No)] = V;
    return Build(S);
  };
  auto With_Profiles = [&](std::vector<Bytes> P) {
    TFile_Spec S = Good;
    S.Profiles = std::move(P);
    return Build(S);
  };
  TFile_Spec Bad_Version = Good;
  Bad_Version.Version = "ab.cd.e";

  // A damaged file is one that cannot be read (-2) for the preview, whose panel keeps
  // -3 for the memory alone ("Not enough memory to read the selected file"); a full
  // read answers -3 for records that announce more than the file holds.
  struct TCase {
    const char* What;
    Bytes File;
    int Full, Preview, Settings;  // code in modes 0, -2 and -1
  };
  const TCase Cases[] = {
      {"empty", {}, -2, -2, -2},
      {"inside the header", Cut(547), -2, -2, -2},
      {"inside the blocks", Cut(548 + 16 * 1024 - 1), -2, -2, -2},
      {"inside the tables", Cut(Records - 1), -2, -2, -2},
      {"inside the depth record", Cut(Records + 100), -3, -2, -3},
      {"no profile", Cut(Depth_End), -3, -2, 0},
      {"inside the only profile", Cut(Depth_End + 60), -3, -2, 0},
      {"profile length 0", Poke16(Depth_End, 0), -3, -2, 0},
      {"profile length past the end", Poke16(Depth_End, 60000), -3, -2, 0},
      {"unequal lengths", Poke16(P2 - 2, 118), -3, -2, 0},
      {"section past the end mark", Poke16(Depth_End + 2, 101), -3, -2, 0},
      {"depth record lengths unequal", Poke16(Depth_End - 2, 200), -3, -2, -3},
      {"depth record length 0", Poke16(Records, 0), -3, -2, -3},
      {"depth record length 4", Poke16(Records, 4), -3, -2, -3},
      {"channel 0", With_Profiles({Velocity_Record(100, 0, 1, 0)}), -5, -5, 0},
      {"channel 200", With_Profiles({Velocity_Record(100, 0, 1, 200)}), -5, -5, 0},
      {"channel 17 of 16", With_Profiles({Velocity_Record(100, 0, 1, 17)}), -5, -5, 0},
      {"block 0", With_Profiles({Velocity_Record(100, 0, 0, 1)}), -3, -2, 0},
      {"version ab.cd.e", Build(Bad_Version), -8, -8, -8},
      {"period 0", With_Block(5, 0), -5, -5, -5},
      {"sound speed 0", With_Block(19, 0), -5, -5, -5},
      {"emission frequency 0", With_Block(0, 0), -5, -5, -5},
      {"Doppler angle 90", With_Block(20, 90), -5, -5, -5},
      {"de-aliasing ratio 0", With_Block(113, 0), -5, -5, -5},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    const TState_Snapshot Before = TState_Snapshot::Take();
    EXPECT_EQ(Read(C.File, 0), C.Full);
    EXPECT_EQ(Read(C.File, -2), C.Preview);
    EXPECT_TRUE(TState_Snapshot::Take() == Before);
    const int R = Read(C.File, -1);
    EXPECT_EQ(R, C.Settings);
    if (R != 0) { EXPECT_TRUE(TState_Snapshot::Take() == Before); }
  }
  // Blocks that go back (1, 2, 1) are refused in a full read; the preview sees only
  // the first record.
  const Bytes Back = With_Profiles({Velocity_Record(100, 0, 1, 1), Velocity_Record(100, 0, 2, 1), Velocity_Record(100, 0, 1, 1)});
  const TState_Snapshot Before = TState_Snapshot::Take();
  EXPECT_EQ(Read(Back, 0), -3);
  EXPECT_TRUE(TState_Snapshot::Take() == Before);
}

}  // namespace

namespace {

// The earlier program's files go through their translation: a failure is the
// reader's answer; a translated file (ten channels, 7.02.1) is read in its place.
// The wait panel shows "Translating ..." then "Reading ...", and is hidden at the end;
// a batch shows nothing.
TEST_F(Read_Test, Earlier_Program_Files_Through_The_Translation) {
  std::vector<String> Wait;
  int Hidden = 0;
  Disk::Read_Window.Show_Wait = [&](const String& T) { Wait.push_back(T); };
  Disk::Read_Window.Hide_Wait = [&] { ++Hidden; };
  TFile_Spec Old = Current_File(10, "12");
  Old.Type = "BINTARN";
  Old.Version = "3.05.1";
  Write(Build(Old));
  const String Translated = Path("run_orvaformat.bdd");
  int Answer = -21;
  Disk::Create_KEL2000_Tmp_Translate_File = [&](int, String& P) {
    P = Translated;
    return Answer;
  };
  const TState_Snapshot Before = TState_Snapshot::Take();
  EXPECT_EQ(Disk::Read_Measure(0), -21);
  EXPECT_TRUE(TState_Snapshot::Take() == Before);
  EXPECT_EQ(Info_KEL2000_Version, "Converted data from KEL2000, version: 3.05.1\r\n");
  EXPECT_EQ(Wait, std::vector<String>{"Translating ..."});
  EXPECT_EQ(Hidden, 1);

  Write(Build(Current_File(10, "12")), "run_orvaformat.bdd");
  Answer = 0;
  Wait.clear();
  EXPECT_EQ(Disk::Read_Measure(0), 0);
  EXPECT_EQ(Kel_Model, 2000);
  EXPECT_EQ(Nb_Max_Channels, 10);
  EXPECT_EQ(Nb_Profiles_Max, 3);
  EXPECT_EQ(Wait, (std::vector<String>{"Translating ...", "Reading ..."}));

  EXPECT_FALSE(FileExists(Translated));  // removed once read

  Write(Build(Current_File(10, "12")), "run_orvaformat.bdd");
  Answer = -22;
  Wait.clear();
  Batch_Process_In_Progress = true;
  EXPECT_EQ(Disk::Read_Measure(-1), -22);
  EXPECT_TRUE(Wait.empty());
  Batch_Process_In_Progress = false;
  Disk::Create_KEL2000_Tmp_Translate_File = [](int, String&) { return -2; };
}

}  // namespace
