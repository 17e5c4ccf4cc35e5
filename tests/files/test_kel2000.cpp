// The model 2000's data files: the word conversions by table, and whole files built
// from the earlier format's table read through the translation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "state/Parameter.h"

#include "files/Disk.h"
#include "files/Disk_Kel2000.h"
#include "files/Safe_File.h"
#include "tests/files/bdd_fixture.h"
#include "tests/files/kel2000_fixture.h"

using namespace Orva_Data;
using namespace Kel2000_Fixture;
namespace K = Disk_Kel2000;

namespace {

// ---- word conversions ----

TEST(Kel2000_Words, Code_Maps) {
  struct TCase {
    const char* Name;
    Integer (*Map)(Integer, Integer);
    std::vector<std::pair<Integer, Integer>> Pairs;  // code, value (-7: left as it was)
  };
  const std::vector<TCase> Cases = {
      {"Sig_Min", K::Sig_Min_Of, {{4, 2}, {8, 4}, {12, 8}, {16, 12}, {20, 20}, {0, -7}, {5, -7}}},
      {"Scale_Angle", K::Scale_Angle_Of, {{2, 3141}, {4, 1570}, {8, 785}, {1, -7}, {3, -7}}},
      {"Trigger_Mode", K::Trigger_Mode_Of, {{0, 0}, {1, 0}, {2, 2}, {3, 6}, {4, -7}, {-1, -7}}},
      {"Tgc_Mode", K::Tgc_Mode_Of, {{0, 1}, {1, 3}, {2, 0}, {3, -7}}},
      {"Retard_analog_ns", K::Retard_Analog_Of,
       {{0, 10500}, {1, 6300}, {2, 3500}, {3, 2800}, {4, 2100}, {5, 1800}, {6, -7}, {-1, -7}}},
      {"Gain_ispPAC", K::Gain_ispPAC_Of, {{0, 0}, {6, 1}, {14, 2}, {20, 3}, {7, -7}}},
  };
  for (const TCase& C : Cases)
    for (auto [Code, Value] : C.Pairs) EXPECT_EQ(C.Map(Code, -7), Value) << C.Name << " code " << Code;
}

TEST(Kel2000_Words, Measured_Data_Single_And_Multiplexed) {
  // code, single, multiplexed (-7: left as it was)
  const int T[][3] = {{0, 0, 0},    {17, 0, 0},   {1, 1, 1},    {2, 2, 2},    {3, -20, -20}, {10, 30, 30},
                      {11, 31, 31}, {12, 33, 33}, {13, 36, 36}, {14, 50, 37}, {15, 1, 38},   {16, 2, 39},
                      {4, -7, -7},  {18, -7, -7}};
  for (const auto& R : T) {
    EXPECT_EQ(K::Measured_Data_Of(R[0], false, -7), R[1]) << R[0];
    EXPECT_EQ(K::Measured_Data_Of(R[0], true, -7), R[2]) << R[0];
  }
}

// (v + 40) x 255 div 80: -40 -> 0; 0 -> 10200 / 80 = 127.5 -> 127; 10 -> 12750 / 80
// = 159.375 -> 159; 40 -> 255.
TEST(Kel2000_Words, Gain_Bytes) {
  for (auto [Db, Byte] : std::vector<std::pair<int, int>>{{-40, 0}, {0, 127}, {10, 159}, {40, 255}})
    EXPECT_EQ(K::Tgc_Gain_Of(Db), Byte) << Db;
}

// P 5000 ns + 10500 ns at 4000 kHz: 15500 x 4000 / 1e6 = 62 samples.
// R 1000 ns at 4000 kHz: 1000 x 4000 / 1e6 - 1 = 3 (Skip_Gate).
// User_Depth: ((100 - 1) x (3 + 1) + 62) / 8000 - 10500 / 2e6 = 0.05725 - 0.00525 =
// 0.052; x 1480 = 76.96 -> 77.
// Velocity_Prf: 3141 x 100000 x 1480 / (4 pi x 1000 x 4000 x cos 0) = 4.64868e11 /
// 5.02654825e7 = 9248.26 -> 9248.
TEST(Kel2000_Words, Derived_Values) {
  EXPECT_EQ(K::Indice_First_Gate_Of(5000, 10500, 4000), 62);
  EXPECT_EQ(K::Skip_Gate_Of(1000, 4000), 3);
  EXPECT_EQ(K::User_Depth_Of(100, 3, 62, 10500, 1480, 4000), 77);
  EXPECT_EQ(K::Velocity_Prf_Of(3141, 1480, 1000, 4000, 0), 9248);
  // At 6000 kHz (settings only) the sample index is over 12000: 100 gates, R 1000 ns
  // -> Skip 5, P 5000 -> (15500 x 6 / 1000) = 93; (99 x 6 + 93) / 12000 = 0.05725,
  // the same depth: 77.
  EXPECT_EQ(K::Skip_Gate_Of(1000, 6000), 5);
  EXPECT_EQ(K::Indice_First_Gate_Of(5000, 10500, 6000), 93);
  EXPECT_EQ(K::User_Depth_Of(100, 5, 93, 10500, 1480, 6000), 77);
  // 60 degrees halves the cosine: 2 x 9248.26 = 18496.5(1) -> 18497.
  EXPECT_EQ(K::Velocity_Prf_Of(3141, 1480, 1000, 4000, 60), 18497);
}

// Each version below a threshold gets the words of its row and of every row above.
TEST(Kel2000_Words, Defaults_Of_Older_Versions) {
  std::array<Integer, 1024> W{};
  W.fill(9);
  EXPECT_EQ(K::KEL2000_Update_To_Version_406_1(3020, W), -1);
  EXPECT_EQ(W[164], 9);
  EXPECT_EQ(K::KEL2000_Update_To_Version_406_1(4061, W), 0);
  EXPECT_EQ(W[164], 9);
  EXPECT_EQ(K::KEL2000_Update_To_Version_406_1(4031, W), 0);
  EXPECT_EQ(W[164], 200);
  EXPECT_EQ(W[175], -500);
  EXPECT_EQ(W[184], 70);
  EXPECT_EQ(W[157], 9);
  EXPECT_EQ(W[139], 9);
  EXPECT_EQ(K::KEL2000_Update_To_Version_406_1(4010, W), 0);
  EXPECT_EQ(W[157], 70);
  EXPECT_EQ(W[139], 0);
  EXPECT_EQ(W[142], 2);
  EXPECT_EQ(W[152], -200);
}

// ---- whole files through the reader ----

struct Kel2000_Read : Bdd_Fixture::TRead_Env {
  std::vector<std::vector<String>> Messages;
  void SetUp() override {
    TRead_Env::SetUp();
    K::Install();
    Services::Info.Show_Info = [this](const String& T, const String& A, const String& B, const String&,
                                      const String&) {
      Messages.push_back({T, A, B});
      return 1;
    };
    Aliasing_Ctrl_1 = 0;
    KEL2000_Flg = 0;
  }
  void TearDown() override {
    Disk::Create_KEL2000_Tmp_Translate_File = [](int, String&) { return -2; };
    TRead_Env::TearDown();
  }
  // The profile records in memory, one per entry.
  static std::vector<Bdd_Fixture::Bytes> Records() {
    std::vector<Bdd_Fixture::Bytes> Out;
    for (std::uint8_t* P = Ptr_Mem_Pro_Base; P != nullptr && P + 1 <= Ptr_Mem_Pro_Max;) {
      const int L = P[0] | (P[1] << 8);
      if (L < 14 || P + L - 1 > Ptr_Mem_Pro_Max) break;
      Out.emplace_back(P, P + L);
      P += L;
    }
    return Out;
  }
  static int Channel_Of(const Bdd_Fixture::Bytes& R) { return R[R.size() - 3]; }
  static std::uint32_t Stamp_Of(const Bdd_Fixture::Bytes& R) {
    const std::uint8_t* T = R.data() + R.size() - 12;
    return T[0] | (T[1] << 8) | (T[2] << 16) | (static_cast<std::uint32_t>(T[3]) << 24);
  }
  static int Block_Of(const Bdd_Fixture::Bytes& R) { return R[R.size() - 8] | (R[R.size() - 7] << 8); }
  // Files of the temporary directory left by the translation.
  static int Translated_Files_Left() {
    int N = 0;
    for (const auto& E : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
      if (E.path().filename().string().rfind("orva_kel2000_" + std::to_string(getpid()) + "_", 0) == 0) ++N;
    return N;
  }
};

// The record reader on its own: the end of the file, a length of 0, a record cut
// short and a closing length that differs, each with the reader's code and the count
// of records read left as it was.
TEST_F(Kel2000_Read, Read_A_KEL2000_Profile_Codes) {
  Bytes Bad_Close = Tarn_Record(Gates(20, 3), 300, 1);
  Bad_Close.back() = 0x7F;
  Bytes Cut = Tarn_Record(Gates(20, 3), 300, 1);
  Cut.resize(Cut.size() - 5);
  const struct {
    const char* What;
    Bytes File;
    int Code;
  } Cases[] = {{"end of the file", {}, -1},
               {"one byte", {7}, -1},
               {"length 0", {0, 0, 1, 2, 3}, -2},
               {"cut short", Cut, -2},
               {"closing length differs", Bad_Close, -3}};
  if (Tmp_Profile_Data.size() < 30720) Tmp_Profile_Data.resize(30720);
  for (const auto& C : Cases) {
    std::FILE* F = std::tmpfile();
    ASSERT_NE(F, nullptr);
    if (!C.File.empty()) std::fwrite(C.File.data(), 1, C.File.size(), F);
    std::rewind(F);
    K::TKel2000_Profiles In{F};
    int Count = 5;
    EXPECT_EQ(K::Read_A_KEL2000_Profile(In, Count), C.Code) << C.What;
    EXPECT_EQ(Count, 5) << C.What;
    std::fclose(F);
  }
}

// The parameter mapping on its own: ten channels, the model code "12" in the
// signature; an earlier measured-data code 3 cannot be converted (-20).
TEST_F(Kel2000_Read, KEL2000_To_KEL3010_Current_Version_Codes) {
  for (const std::int32_t Code : {1, 3}) {
    TTarn_Spec S = Single_Spec();
    S.Words[26] = Code;
    const Bytes File = Build_Tarn(S);
    K::TTarn_Header H;
    ASSERT_EQ(K::Parse_Header(File.data(), static_cast<std::int64_t>(File.size()), H), 0);
    TOrva_File_Header Out;
    EXPECT_EQ(K::KEL2000_To_KEL3010_Current_Version(H, 0, Out), Code == 3 ? -20 : 0) << Code;
    if (Code == 3) continue;
    EXPECT_EQ(Nb_Max_Channels, 10);
    EXPECT_EQ(Out.Pld_Signature.Pld_Version[0], '1');
    EXPECT_EQ(Out.Pld_Signature.Pld_Version[1], '2');
    EXPECT_EQ(Measured_Data, 1);  // earlier code 1, single channel
  }
}

TEST_F(Kel2000_Read, Single_Channel_File_Replays_As_A_Ten_Channel_3010_Recording) {
  TTarn_Spec S = Single_Spec();
  for (int k = 0; k < 3; ++k) S.Records.push_back(Tarn_Record(Gates(20, 10 * k), 12300u * (k + 1), 1));
  ASSERT_EQ(Read(Build_Tarn(S), 0), 0);
  EXPECT_EQ(Nb_Max_Channels, 10);
  EXPECT_EQ(Val_Version, 7021);
  const auto R = Records();
  ASSERT_EQ(R.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const auto& Rec = R[static_cast<std::size_t>(k)];
    EXPECT_EQ(Channel_Of(Rec), 1);
    EXPECT_EQ(Block_Of(Rec), 1);
    EXPECT_EQ(Stamp_Of(Rec), 123u * (k + 1));  // time stamp div 100
    // u16 L, u16 20, u8 type 1 (velocity), then the gates.
    ASSERT_GE(Rec.size(), 25u);
    EXPECT_EQ(Rec[2] | (Rec[3] << 8), 20);
    EXPECT_EQ(Rec[5], 10 * k);
    EXPECT_EQ(Rec[24], 10 * k + 19);
  }
  EXPECT_EQ(Measured_Data, 1);
  EXPECT_EQ(Nb_Gates, 20);
  EXPECT_EQ(Prf_Periode_us, 1000);
  EXPECT_EQ(Freq_Emi, 4000);
  EXPECT_EQ(Sound_Speed, 1480);
  EXPECT_EQ(Scale_Angle, 3141);
  EXPECT_EQ(Retard_analog_ns, 10500);
  EXPECT_EQ(AD_Vmax / 4, Module_Scale);
  // Gain tables: channel c's earlier byte j twice, at 2j and 2j + 1.
  for (int c : {1, 10})
    for (int j : {0, 5, 1023}) {
      const int Want = (c - 1) * 16 + j % 13;
      EXPECT_EQ(Channels_Tgc[static_cast<std::size_t>((c - 1) * 2048 + 2 * j)], Want);
      EXPECT_EQ(Channels_Tgc[static_cast<std::size_t>((c - 1) * 2048 + 2 * j + 1)], Want);
    }
  EXPECT_EQ(Comments, "Converted data from KEL2000, version: 4.06.1\r\n\r\nold run");
  EXPECT_EQ(Translated_Files_Left(), 0);
  EXPECT_TRUE(Messages.empty());
}


// 3.02.0 is too old: -6 and nothing created; 3.02.1 translates. Below 4.00.1 the
// words take 512 bytes and the records start at 13088, from 4.00.1 on 1024 and 13600
// (the builder puts them there; a record found elsewhere would not be whole).
TEST_F(Kel2000_Read, Versions_And_Where_Their_Profiles_Start) {
  struct TCase {
    const char* Version;
    int Result;
    std::size_t Records_At;
  };
  for (const TCase& C : {TCase{"3.02.0", -6, 0}, TCase{"3.02.1", 0, 13088}, TCase{"4.00.0", 0, 13088},
                         TCase{"4.00.1", 0, 13600}, TCase{"4.06.1", 0, 13600}}) {
    SCOPED_TRACE(C.Version);
    TTarn_Spec S = Single_Spec();
    S.Version = C.Version;
    S.Records = {Tarn_Record(Gates(20, 1), 100, 1), Tarn_Record(Gates(20, 2), 200, 1)};
    const Bytes F = Build_Tarn(S);
    if (C.Records_At != 0) { EXPECT_EQ(F.size(), C.Records_At + 2 * (2 + 20 + 12)); }
    EXPECT_EQ(Read(F, 0), C.Result);
    EXPECT_EQ(Translated_Files_Left(), 0);
    if (C.Result == 0) { EXPECT_EQ(Records().size(), 2u); }
  }
  // A "_orvaformat.bdd" of the old way in the directory is left alone.
  Write({1, 2, 3}, "run_orvaformat.bdd");
  TTarn_Spec S = Single_Spec();
  S.Records = {Tarn_Record(Gates(20, 1), 100, 1)};
  EXPECT_EQ(Read(Build_Tarn(S), -2), 0);
  EXPECT_EQ(Bdd_Fixture::Bytes(std::istreambuf_iterator<char>(std::ifstream(Path("run_orvaformat.bdd"), std::ios::binary).rdbuf()), {}),
            (Bdd_Fixture::Bytes{1, 2, 3}));
  EXPECT_EQ(Translated_Files_Left(), 0);
}

// Channels 2 and 5 multiplexed, 10 gates each (table elements 1 and 4): inclusion
// bits 16 shl 1 = $20 and 16 shl 4 = $100, first channel 2 in bits 16..19 (2 - 1 =
// 1), the multiplexer bit 1 of the start value 2. A sequence starts at channel 2:
// records 2, 5, 2, 5, 2, 5 fall in blocks 1, 1, 2, 2, 3, 3.
TEST_F(Kel2000_Read, Multiplexed_Channels_2_And_5) {
  TTarn_Spec S = Mpx_Spec(15);  // velocity: 38 when multiplexed
  for (int k = 0; k < 6; ++k) S.Records.push_back(Tarn_Record(Gates(10, k), 100u * k, k % 2 ? 5 : 2));
  ASSERT_EQ(Read(Build_Tarn(S), 0), 0);
  EXPECT_EQ(Mpx_Mode, 2 | 0x20 | 0x100 | (1 << 16));
  EXPECT_EQ(Channels_Listed, (std::vector<int>{2, 5}));
  const auto R = Records();
  ASSERT_EQ(R.size(), 6u);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(Channel_Of(R[static_cast<std::size_t>(k)]), k % 2 ? 5 : 2) << k;
    EXPECT_EQ(Block_Of(R[static_cast<std::size_t>(k)]), k / 2 + 1) << k;
  }
  EXPECT_EQ(Nb_Blocks_On_File, 3);
  EXPECT_EQ(Measured_Data, 38);
  EXPECT_EQ(Prf_Periode_us, 1001);  // channel 2's set (element 1)
  EXPECT_EQ(Parameter::Read_Para_Slot(5, 5), 1004);
}

// Two- and three-dimensional recordings: channel 1's set moved to channel 10, every
// record on channel 10. 2-D velocity (word 26 = 1): code 41, two sections of G
// gates; 3-D (word 26 = 0): code 60, three sections, one frequency offset per
// receiver (words 168..170).
TEST_F(Kel2000_Read, Two_And_Three_Dimensional_Files) {
  struct TCase {
    int Dim, Word26, Code, Sections;
  };
  for (const TCase& C : {TCase{1, 1, 41, 2}, TCase{2, 0, 60, 3}}) {
    SCOPED_TRACE(C.Dim);
    TTarn_Spec S = Single_Spec();
    S.Words[139] = C.Dim;
    S.Words[26] = C.Word26;
    S.Words[5] = 8;
    S.Words[144] = 3;
    S.Words[145] = -4;
    S.Words[168] = 5;
    S.Words[169] = 6;
    S.Words[170] = 7;
    S.Version = "4.06.1";
    for (int k = 0; k < 2; ++k) S.Records.push_back(Tarn_Record(Gates(8 * C.Sections, k), 100u * k, 1));
    ASSERT_EQ(Read(Build_Tarn(S), 0), 0);
    const auto R = Records();
    ASSERT_EQ(R.size(), 2u);
    EXPECT_EQ(Channel_Of(R[0]), 10);
    EXPECT_EQ(Channels_Listed, std::vector<int>{10});
    EXPECT_EQ(Current_Channel, 10);
    EXPECT_EQ(Measured_Data, C.Code);
    EXPECT_EQ(Mpx_Mode & 0xC00E, C.Dim == 1 ? 4 : 0xC);
    if (C.Dim == 1) {
      EXPECT_EQ(Tr1_Frequency_Offset, 3);
      EXPECT_EQ(Tr2_Frequency_Offset, -4);
    } else {
      EXPECT_EQ(Tr1_Frequency_Offset, 5);
      EXPECT_EQ(Tr2_Frequency_Offset, 6);
      EXPECT_EQ(Tr3_Frequency_Offset, 7);
    }
  }
}

// Settings only: the clock is 6000 kHz; a gate spacing of 200 ns is 1.2 periods
// (Skip_Gate round(0.2) = 0, back to ns: 1 / 6000 kHz = 167 ns): -22, settings kept.
TEST_F(Kel2000_Read, Settings_Only_With_A_Spacing_Not_A_Whole_Number_Of_Periods) {
  TTarn_Spec S = Single_Spec();
  S.Words[11] = 200;
  S.Records = {Tarn_Record(Gates(20, 1), 100, 1)};
  Kel_Model = 2000;  // the reader takes the earlier files' settings on that model only
  EXPECT_EQ(Read(Build_Tarn(S), -1), -22);
  EXPECT_EQ(Nb_Gates, 20);
  EXPECT_EQ(Sound_Speed, 1480);
  S.Words[11] = 1000;  // 6 periods
  EXPECT_EQ(Read(Build_Tarn(S), -1), 0);
  EXPECT_EQ(Translated_Files_Left(), 0);
}

// Damaged files: a code, or the profiles before the damage with the message.
TEST_F(Kel2000_Read, Damaged_Files) {
  auto With = [](std::vector<Bytes> Tail) {
    TTarn_Spec S = Single_Spec();
    S.Records = {Tarn_Record(Gates(20, 1), 100, 1), Tarn_Record(Gates(20, 2), 200, 1)};
    Bytes F = Build_Tarn(S);
    for (const Bytes& T : Tail) F.insert(F.end(), T.begin(), T.end());
    return F;
  };
  Bytes Cut = Tarn_Record(Gates(20, 3), 300, 1);
  Cut.resize(Cut.size() - 5);
  Bytes Bad_Close = Tarn_Record(Gates(20, 3), 300, 1);
  Bad_Close.back() = 0x7F;
  Bytes Short = Tarn_Record(Gates(10, 3), 300, 1);  // 10 gates where the mode reads 20
  const Bytes Full = Build_Tarn(Single_Spec());
  struct TCase {
    const char* Name;
    Bytes File;
    int Result;
    int Kept;  // records kept, -1: none expected (a code)
  };
  const std::vector<TCase> Cases = {
      {"last record cut short", With({Cut}), 0, 2},
      {"L 0", With({{0, 0, 1, 2, 3}}), 0, 2},
      {"L 1", With({{1, 0, 1, 2, 3}}), 0, 2},
      {"L 13", With({Bytes{13, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 0}}), 0, 2},
      {"L 65535", With({Bytes{0xFF, 0xFF, 1, 2, 3}}), 0, 2},
      {"channel 0", With({Tarn_Record(Gates(20, 3), 300, 0)}), 0, 2},
      {"channel 11", With({Tarn_Record(Gates(20, 3), 300, 11)}), 0, 2},
      {"closing length differs", With({Bad_Close}), 0, 2},
      {"record shorter than its sections", With({Short}), 0, 2},
      {"header cut short", Bytes(Full.begin(), Full.begin() + 5000), -2, -1},
      {"first record damaged", Build_Tarn([] { TTarn_Spec S = Single_Spec(); S.Records = {Tarn_Record(Gates(20, 1), 1, 12)}; return S; }()), -3, -1},
      {"measured-data code 3", Build_Tarn([] { TTarn_Spec S = Single_Spec(); S.Words[26] = 3; return S; }()), -20, -1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Messages.clear();
    EXPECT_EQ(Read(C.File, 0), C.Result);
    if (C.Kept >= 0) {
      EXPECT_EQ(static_cast<int>(Records().size()), C.Kept);
      ASSERT_EQ(Messages.size(), 1u);
      EXPECT_EQ(Messages[0], (std::vector<String>{"Error", "corrupted profile", "Profiles read = 2"}));
    }
    EXPECT_EQ(Translated_Files_Left(), 0);
  }
  // In the batch update the same damaged file stops nothing: the profiles before the
  // damage are read, no message waits for its button, the error log says it.
  std::vector<String> Log;
  Services::Info.Err_Log = [&Log](int Code, const String& Txt) {
    Log.push_back(Txt);
    return Code;
  };
  Messages.clear();
  Batch_Process_In_Progress = true;
  const int R = Read(Cases[0].File, 0);
  Batch_Process_In_Progress = false;
  EXPECT_EQ(R, 0);
  EXPECT_EQ(Records().size(), 2u);
  EXPECT_TRUE(Messages.empty()) << Messages[0][1];
  EXPECT_NE(std::find(Log.begin(), Log.end(), "In Translate_File: corrupted profile, Profiles read = 2"), Log.end());
  EXPECT_EQ(Translated_Files_Left(), 0);
}

// A divisor of 0 or a value out of range keeps the default set: no division by 0,
// a usable recording.
TEST_F(Kel2000_Read, Zero_Divisors_And_Values_Out_Of_Range_Keep_The_Defaults) {
  TTarn_Spec S = Single_Spec();
  S.Words[30] = 0;     // Module_Scale divisor
  S.Words[9] = 0;      // sound speed
  S.Words[1] = -5;     // period
  S.Words[70] = 0;     // frequency
  S.Words[13] = 95;    // Doppler angle, in use
  S.Words[14] = 1;
  S.Words[139] = 2;    // 3-D with divisors 0
  S.Words[165] = S.Words[166] = S.Words[167] = 0;
  S.Words[26] = 1;     // code 61: 3 sections
  S.Records = {Tarn_Record(Gates(60, 1), 100, 1)};
  ASSERT_EQ(Read(Build_Tarn(S), 0), 0);
  EXPECT_GT(Sound_Speed, 0);
  EXPECT_GT(Prf_Periode_us, 0);
  EXPECT_GT(Freq_Emi, 0);
  EXPECT_LT(std::abs(Doppler_Angle), 90);
  EXPECT_EQ(Records().size(), 1u);
}

// What "Update files" does with each earlier file: read (translated), written by the
// writer as a current file, which reads back with the same records.
TEST_F(Kel2000_Read, Translated_Files_Written_As_Current_Files_Read_Back_The_Same) {
  TTarn_Spec Single = Single_Spec();
  for (int k = 0; k < 3; ++k) Single.Records.push_back(Tarn_Record(Gates(20, k), 100u * k, 1));
  TTarn_Spec Mpx = Mpx_Spec(1);
  for (int k = 0; k < 4; ++k) Mpx.Records.push_back(Tarn_Record(Gates(10, k), 100u * k, k % 2 ? 5 : 2));
  TTarn_Spec Three = Single_Spec();
  Three.Words[139] = 2;
  Three.Records = {Tarn_Record(Gates(60, 1), 100, 1), Tarn_Record(Gates(60, 2), 200, 1)};
  Disk::Links.Comment_Lines = [] { return std::vector<String>{}; };
  Disk::Links.Show_Wait_Panel = [](bool) {};
  Disk::Links.Show_Progress = [](const String&) {};
  Disk::Links.Process_Messages = [] {};
  for (const TTarn_Spec* S : {&Single, &Mpx, &Three}) {
    SCOPED_TRACE(S->Records.size());
    Last_Used_FileName = "run";
    ASSERT_EQ(Read(Build_Tarn(*S), 0), 0);
    const auto Translated = Records();
    const std::vector<int> Listed = Channels_Listed;
    Record_Format = 1;
    Data_Write_Directory = Dir;
    Last_Used_FileName = "conv";
    ASSERT_EQ(Disk::Record_Measure(), 0);
    Channels_Listed.clear();
    ASSERT_EQ(Disk::Read_Measure(0), 0);
    EXPECT_EQ(Kel_Model, 3010);
    EXPECT_EQ(Records(), Translated);
    EXPECT_EQ(Channels_Listed, Listed);
  }
  Disk::Reset_Links();
}

// The translated file cannot be created, or its writing fails (in the header, the
// blocks, the gain tables): -21, nothing left.
TEST_F(Kel2000_Read, Translated_File_Not_Written) {
  TTarn_Spec S = Single_Spec();
  S.Records = {Tarn_Record(Gates(20, 1), 100, 1)};
  for (std::int64_t After : {std::int64_t{-2}, std::int64_t{0}, std::int64_t{600}, std::int64_t{20000}}) {
    SCOPED_TRACE(After);
    TSafe_File::Faults = {};
    TSafe_File::Faults.Fail_Create = After == -2;
    TSafe_File::Faults.Fail_After_Bytes = After == -2 ? -1 : After;
    const Bdd_Fixture::TState_Snapshot Before = Bdd_Fixture::TState_Snapshot::Take();
    EXPECT_EQ(Read(Build_Tarn(S), 0), -21);
    EXPECT_TRUE(Bdd_Fixture::TState_Snapshot::Take() == Before);
    EXPECT_EQ(Translated_Files_Left(), 0);
  }
  TSafe_File::Faults = {};
}

// Records of one gate grow by a third in translation (15 bytes, then 20: a section
// header of 3 bytes and the closing u16 0), beyond the room first set aside for them
// (the earlier records' bytes and 2 %): every record is kept, in order. The time
// between profiles of an acquisition 500 s old does not touch the file's stamps
// (a later stamp would read as the counter going back), and is there again after.
TEST_F(Kel2000_Read, Short_Records_Outgrowing_The_First_Room_Are_All_Kept) {
  TTarn_Spec S = Single_Spec();
  S.Words[5] = 1;
  const int N = 500000;
  Bytes F = Build_Tarn(S);
  for (int k = 0; k < N; ++k) {
    const Bytes R = Tarn_Record(Gates(1, k), 100u * static_cast<std::uint32_t>(k), 1);
    F.insert(F.end(), R.begin(), R.end());
  }
  Old_Time_Stamp = 500000;
  Allow_Display_TBP = true;
  No_Profile_In_Block = 10;
  ASSERT_EQ(Read(F, 0), 0);
  EXPECT_EQ(Old_Time_Stamp, 500000);
  EXPECT_TRUE(Allow_Display_TBP);
  EXPECT_EQ(Nb_Profiles_Max, N);
  const auto R = Records();
  ASSERT_EQ(R.size(), static_cast<std::size_t>(N));
  for (int k : {0, 1, N / 2, N - 1}) {
    const auto& Rec = R[static_cast<std::size_t>(k)];
    EXPECT_EQ(Rec.size(), 20u) << k;
    EXPECT_EQ(Rec[5], static_cast<std::uint8_t>(k)) << k;
    EXPECT_EQ(Stamp_Of(Rec), static_cast<std::uint32_t>(k)) << k;
  }
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(Translated_Files_Left(), 0);
}

// A multiplexed file of more sequences than a record's u16 block number holds: the
// conversion ends before the sequence that would be block 65536, with the message;
// the 65535 blocks before it are kept.
TEST_F(Kel2000_Read, More_Sequences_Than_Block_Numbers) {
  TTarn_Spec S = Mpx_Spec(1);
  const Bytes A = Tarn_Record(Gates(10, 1), 0, 2), B = Tarn_Record(Gates(10, 2), 0, 5);
  Bytes F = Build_Tarn(S);
  for (int k = 0; k < 65536; ++k) {
    F.insert(F.end(), A.begin(), A.end());
    F.insert(F.end(), B.begin(), B.end());
  }
  ASSERT_EQ(Read(F, 0), 0);
  EXPECT_EQ(Nb_Blocks_On_File, 65535);
  EXPECT_EQ(Nb_Profiles_Max, 2 * 65535);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0][1], "corrupted profile");
}

}  // namespace
