// The model 2000's data files: the word conversions by table, and whole files built
// from the earlier format's table read through the translation.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "files/Disk_Kel2000.h"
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

}  // namespace
