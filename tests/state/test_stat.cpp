// Statistics and flow rate: running cursor statistics, block statistics with their
// text, and the flow rate through the pipe.
#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <string>

#include "offscreen_app.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Compute.h"
#include "test_memory_fixture.h"
#include "tests/kept_values.h"

using namespace Orva_Data;
using Memory_Test::Make_Record;

namespace {

TEST(Stat, CursorStatisticsRunningValues) {
  Offscreen_App();
  TLabel Mean, Sdev, Max, Min, Counter;
  Lbl_Cursor_Stat_Counter = &Counter;
  for (int i = 1; i <= 4; ++i) Orva_Cursors[i] = TOrva_Cursors{};
  Orva_Cursors[1].Visible = true;
  Orva_Cursors[1].Orva_Curve = 3;
  Orva_Curves[3].Y_Unit = " mm/s";
  Orva_Cursors[1].Lbl_Mean = &Mean;
  Orva_Cursors[1].Lbl_Sdev = &Sdev;
  Orva_Cursors[1].Lbl_Max = &Max;
  Orva_Cursors[1].Lbl_Min = &Min;
  Orva_Cursors[2].Y_Value = 99;  // invisible: left alone
  Compute::Update_Cursors_Stat(true);
  EXPECT_EQ("0", Counter.Caption());
  for (double Y : {1.0, 2.0, 3.0}) {
    Orva_Cursors[1].Y_Value = Y;
    Compute::Update_Cursors_Stat(false);
  }
  const TOrva_Cursors& C = Orva_Cursors[1];
  EXPECT_DOUBLE_EQ(2.0, C.Mean);
  // Deviations from the running means 1, 1.5, 2: 0 + 0.25 + 1.
  EXPECT_DOUBLE_EQ(1.25, C.Som_Sdev);
  EXPECT_DOUBLE_EQ(std::sqrt(1.25 / 3), C.Sdev);
  EXPECT_EQ(3.0, C.Max);
  EXPECT_EQ(1.0, C.Min);
  EXPECT_EQ("Mean = 2.0 mm/s", Mean.Caption());
  EXPECT_EQ("Sdev = 0.6 mm/s", Sdev.Caption());
  EXPECT_EQ("Max = 3.0 mm/s", Max.Caption());
  EXPECT_EQ("Min = 1.0 mm/s", Min.Caption());
  EXPECT_EQ("3", Counter.Caption());
  EXPECT_EQ(0.0, Orva_Cursors[2].Som);
  Compute::Update_Cursors_Stat(true);
  EXPECT_EQ(0, Orva_Cursors_Stat_Cnt);
  EXPECT_EQ(0.0, C.Som);
  EXPECT_EQ("0", Counter.Caption());
  Lbl_Cursor_Stat_Counter = nullptr;
  Orva_Cursors[1] = TOrva_Cursors{};
}

// Blocks of power-spectrum records (type 3: the value is the byte) of two samples.
class BlockStat : public Memory_Test::Memory {
 protected:
  static constexpr int Gs = 2;
  std::vector<double> Mean = std::vector<double>(20), Sd = Mean, Mx = Mean, Mn = Mean;
  double M_Tbp = -1, S_Tbp = -1, Max_Tbp = -1, Min_Tbp = -1;
  int Used = -1, Nstat = -1;

  void SetUp() override {
    Memory::SetUp();
    Mpx_Mode = 0;
    Aliasing_Ctrl_1 = 0;
    ASSERT_EQ(0, Uti::Allocate_memory(1 << 16));
  }
  struct TRec {
    int Value;
    std::uint32_t Stamp;
    int Channel = 1;
    std::uint8_t Mark = 0;
    int Type = 3;
    int G = Gs;
  };
  // Block 1 holding the records in memory order.
  void Block(const std::vector<TRec>& Recs) {
    std::uint8_t* P = Ptr_Mem_Pro_Base;
    for (const TRec& R : Recs) {
      const auto B = Make_Record(R.G, static_cast<std::uint8_t>(R.Value), R.Channel, R.Stamp, 1, R.Mark, R.Type);
      std::copy(B.begin(), B.end(), P);
      P += B.size();
    }
    Block_Info[1].Start_Address = Ptr_Mem_Pro_Base;
    Block_Info[1].End_Address = P - 1;
    Block_Info[1].Nb_Profiles = static_cast<Integer>(Recs.size());
    Block_Info[1].No_Start_Profile = 1;
    Block_Info[2].Start_Address = nullptr;
  }
  void Run(int Channel) {
    Compute::Compute_Stat_Block(1, Channel, Used, Nstat, Mean, Sd, Mx, Mn, M_Tbp, S_Tbp, Max_Tbp, Min_Tbp);
  }
};

// 100 profiles 10 ms apart with values 1..100, the ring's oldest in its middle.
std::vector<int> Ring_Values() {
  std::vector<int> V;
  for (int p = 0; p < 100; ++p) V.push_back((p + 29) % 100 + 1);
  return V;
}

TEST_F(BlockStat, HundredProfilesTenMillisecondsApart) {
  std::vector<TRec> Recs;
  for (int V : Ring_Values()) Recs.push_back(TRec{V, static_cast<std::uint32_t>(100 * V)});
  Block(Recs);
  const int Saved_Profile = No_Profile = 77;
  Run(1);
  EXPECT_EQ(100, Used);
  EXPECT_EQ(Gs, Nstat);
  for (int k = 0; k < Gs; ++k) {
    EXPECT_DOUBLE_EQ(50.5, Mean[k]);
    EXPECT_NEAR(std::sqrt((100.0 * 100 - 1) / 12), Sd[k], 1e-9);  // population deviation of 1..100
    EXPECT_EQ(100.0, Mx[k]);
    EXPECT_EQ(1.0, Mn[k]);
  }
  EXPECT_NEAR(10.0, M_Tbp, 1e-9);
  EXPECT_NEAR(0.0, S_Tbp, 1e-6);
  EXPECT_NEAR(10.0, Max_Tbp, 1e-9);
  EXPECT_NEAR(10.0, Min_Tbp, 1e-9);
  EXPECT_EQ(Saved_Profile, No_Profile);  // the acquisition's walking state is untouched
  EXPECT_EQ(
      "Statistical values based on :100 values\r\n"
      "50.50\t50.50\t10.00\t1\t1\r\n"
      "Standart deviation\r\n"
      "28.87\t28.87\t0.00\t1\t1\r\n"
      "Maximum\r\n"
      "100.00\t100.00\t10.00\t1\t1\r\n"
      "Minimum\r\n"
      "1.00\t1.00\t10.00\t1\t1\r\n",
      Compute::Compute_Stat_For_A_Block(1, 1));
  // Arrays of one entry bound the statistics to one.
  Mean.resize(1);
  Run(1);
  EXPECT_EQ(1, Nstat);
}

TEST_F(BlockStat, OnlyUsableRecordsOfTheSameLayoutCount) {
  Block({
      TRec{10, 100},
      TRec{99, 150, 2},          // another channel
      TRec{99, 200, 1, 1},       // marked for removal
      TRec{20, 300},
      TRec{99, 350, 1, 0, 1},    // another section type
      TRec{99, 360, 1, 0, 3, 4}, // another length
      TRec{30, 500},
  });
  Run(1);
  EXPECT_EQ(3, Used);
  EXPECT_DOUBLE_EQ(20.0, Mean[0]);
  EXPECT_NEAR(std::sqrt(200.0 / 3), Sd[0], 1e-9);
  EXPECT_EQ(30.0, Mx[0]);
  EXPECT_EQ(10.0, Mn[0]);
  // The time between profiles runs over every usable record of the channel, also
  // those of another layout: 10 -> 30 -> 35 -> 36 -> 50 ms.
  EXPECT_NEAR(10.0, M_Tbp, 1e-9);
  EXPECT_NEAR(std::sqrt((100.0 + 25 + 81 + 16) / 4), S_Tbp, 1e-9);  // deviations 10, -5, -9, 4 over the 4
  EXPECT_NEAR(20.0, Max_Tbp, 1e-9);
  EXPECT_NEAR(1.0, Min_Tbp, 1e-9);
  EXPECT_EQ("Error: no profiles fit the requirements", Compute::Compute_Stat_For_A_Block(1, 5));
}

// A de-aliased velocity section holds mm/s (type 17) or tenths of mm/s (type 16)
// as each record's values require: every record counts, each read in its own unit.
// One gate of two bytes, both bytes the record's tag t: the stored word is 257 t.
TEST_F(BlockStat, VelocitySectionsInEitherUnitAllCount) {
  Aliasing_Ctrl_1 = 1;
  struct TCase {
    int First_Type;
  };
  for (const TCase Case : {TCase{17}, TCase{16}}) {
    const int Other = Case.First_Type == 17 ? 16 : 17;
    auto Unit = [](int Type) { return Type == 16 ? 0.1 : 1.0; };
    const std::vector<TRec> Recs = {
        TRec{2, 1000, 1, 0, Case.First_Type, 2},
        TRec{2, 1100, 1, 0, Other, 2},
        TRec{3, 1300, 1, 0, Case.First_Type, 2},
        TRec{4, 1400, 1, 0, Other, 2},
    };
    Block(Recs);
    Run(1);
    std::vector<double> V;
    for (const TRec& R : Recs) V.push_back(257.0 * R.Value * Unit(R.Type));
    double Sum = 0, Sq = 0;
    for (double X : V) Sum += X;
    const double M = Sum / 4;
    for (double X : V) Sq += (X - M) * (X - M);
    EXPECT_EQ(4, Used) << Case.First_Type;
    EXPECT_EQ(1, Nstat);
    EXPECT_NEAR(M, Mean[0], 1e-9) << Case.First_Type;
    EXPECT_NEAR(std::sqrt(Sq / 4), Sd[0], 1e-9) << Case.First_Type;
    EXPECT_NEAR(*std::max_element(V.begin(), V.end()), Mx[0], 1e-9) << Case.First_Type;
    EXPECT_NEAR(*std::min_element(V.begin(), V.end()), Mn[0], 1e-9) << Case.First_Type;
    // 100 -> 110 -> 130 -> 140 ms.
    EXPECT_NEAR(40.0 / 3, M_Tbp, 1e-9) << Case.First_Type;
    EXPECT_NEAR(20.0, Max_Tbp, 1e-9);
    EXPECT_NEAR(10.0, Min_Tbp, 1e-9);
  }
  Aliasing_Ctrl_1 = 0;
}

TEST_F(BlockStat, TwoProfilesGiveTheirTimeBetween) {
  Block({TRec{4, 1000}, TRec{6, 1100}});
  Run(1);
  EXPECT_EQ(2, Used);
  EXPECT_NEAR(10.0, M_Tbp, 1e-9);
  EXPECT_NEAR(0.0, S_Tbp, 1e-9);
  EXPECT_DOUBLE_EQ(5.0, Mean[1]);
  EXPECT_DOUBLE_EQ(1.0, Sd[1]);
  // One profile: no time between profiles.
  Block({TRec{4, 1000}});
  Run(1);
  EXPECT_EQ(1, Used);
  EXPECT_EQ(0.0, M_Tbp);
  EXPECT_EQ(0.0, Min_Tbp);
}

// Pre-recorded profiles lie before the Record press, the recording's time origin:
// their 32-bit stamps (0.1 ms) are wrapped below 0. The time between the profiles
// runs across the origin as it does on either side of it.
TEST_F(BlockStat, PreRecordedProfilesBeforeTheOriginAreTheirTimeApart) {
  auto Ms = [](int T) { return static_cast<std::uint32_t>(static_cast<std::int64_t>(T) * 10); };
  std::vector<TRec> Recs;
  for (int T = -30; T <= 30; T += 10) Recs.push_back(TRec{T + 40, Ms(T)});
  Block(Recs);
  Run(1);
  EXPECT_EQ(7, Used);
  EXPECT_NEAR(10.0, M_Tbp, 1e-6);
  EXPECT_NEAR(0.0, S_Tbp, 1e-3);
  EXPECT_NEAR(10.0, Max_Tbp, 1e-6);
  EXPECT_NEAR(10.0, Min_Tbp, 1e-6);
}

// The mean of a statistic is the sum of its values over their number, and its text is
// that mean as a spreadsheet shows it with two decimals. The means below are decimal
// ties (200 values of integers: thousandths of 5), which a spreadsheet rounds away
// from zero. Expected: the mean as the test forms it (the integer sum over 200) and
// its text from integer arithmetic. The first value leads the walk: a mean formed
// from the differences to it landed on either side of the tie (0.065 gave "0.06",
// -0.535 "-0.53").
TEST_F(BlockStat, MeansAreTheSumOverTheCountShownAsASpreadsheetShowsThem) {
  TKept_Values<Integer> Kept(Aliasing_Ctrl_1);
  struct TCase {
    const char* Name;
    int Type;              // 3: the byte is the value; 17 (de-aliased): the word 257 x byte
    std::uint8_t First;    // the first record's byte
    std::uint8_t Second;   // the next Count records' byte
    int Count;
    std::uint8_t Rest;     // the others'
    int Value_Of_Byte[3];  // the values of First, Second, Rest
  };
  const TCase Cases[] = {
      {"0.065", 3, 1, 1, 12, 0, {1, 1, 0}},
      {"-0.535", 17, 0xFF, 0xFF, 106, 0, {-1, -1, 0}},
      {"1.005", 3, 2, 1, 199, 1, {2, 1, 1}},
      {"1.455", 3, 2, 2, 90, 1, {2, 2, 1}},
      {"0.285", 3, 1, 1, 56, 0, {1, 1, 0}},
  };
  constexpr int N = 200;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Aliasing_Ctrl_1 = C.Type == 17 ? 1 : 0;
    const int Width = C.Type == 17 ? 2 : 1;
    std::vector<TRec> Recs;
    long long Sum = 0;
    for (int i = 0; i < N; ++i) {
      const int Which = i == 0 ? 0 : i <= C.Count ? 1 : 2;
      const std::uint8_t Byte = Which == 0 ? C.First : Which == 1 ? C.Second : C.Rest;
      Recs.push_back(TRec{Byte, static_cast<std::uint32_t>(100 * (i + 1)), 1, 0, C.Type, Width});
      Sum += C.Value_Of_Byte[Which];
    }
    Block(Recs);
    Run(1);
    ASSERT_EQ(N, Used);
    ASSERT_EQ(1, Nstat);
    const double Expected_Mean = static_cast<double>(Sum) / N;
    EXPECT_EQ(Expected_Mean, Mean[0]) << std::setprecision(17) << Expected_Mean << " then " << Mean[0];
    // The mean in thousandths (exact: 1000 / 200 = 5), rounded to hundredths, the
    // half away from zero.
    const long long Thousandths = Sum * 5;
    const long long Abs = Thousandths < 0 ? -Thousandths : Thousandths;
    const long long Hundredths = (Abs + 5) / 10;
    const std::string Cents = std::to_string(Hundredths % 100);
    const std::string Text = std::string(Thousandths < 0 ? "-" : "") + std::to_string(Hundredths / 100) + "." +
                             (Cents.size() < 2 ? "0" : "") + Cents;
    const std::string Head = "Statistical values based on :200 values\r\n" + Text + "\t10.00\t1\t1\r\n";
    EXPECT_EQ(Head, Compute::Compute_Stat_For_A_Block(1, 1).substr(0, Head.size()));
  }
}

TEST(Flow, PipeSumsMirrorAndUnits) {
  Nb_Gates = 40;
  for (int g = 1; g <= 40; ++g) Orva_Curves[1].Y[static_cast<std::size_t>(g)] = g;
  Cst_Debit_2 = 1.0;
  struct TCase {
    int C1, C2;
    bool Mirror;
    double S;
  };
  const TCase Cases[] = {
      {10, 13, false, (10 + 13) * 3 + 11 + 12},
      {14, 10, false, (10 + 14) * 4 + (11 + 13) * 2 + 0.5 * 12},
      {10, 11, false, 10 + 11},
      {10, 10, false, 0.5 * 10},
      // Mirror about gate 15: gates 16..20 take 14 down to 10.
      {10, 20, true, (10 + 10) * 10 + (11 + 11) * 8 + (12 + 12) * 6 + (13 + 13) * 4 + (14 + 14) * 2 + 0.5 * 15},
      // Even count: gates 12, 13 take 11, 10 (never a gate outside the pipe).
      {10, 13, true, (10 + 10) * 3 + 11 + 11},
      {1, 2, true, 1 + 1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.C1 * 100 + C.C2);
    Cursor_On_Gate[1] = C.C1;
    Cursor_On_Gate[2] = C.C2;
    Ctrl_Flow_Rate = C.Mirror ? 16 : 0;
    Compute::Compute_Flow_Rate(1);
    EXPECT_EQ(static_cast<Integer>(std::nearbyint(C.S)), Flow_Rate_ml_min);
    EXPECT_EQ(Flow_Rate_ml_min, Flow_Rate);
  }
  // Units: S = 5 at gate 10 alone; x 0.5 = 2.5 ml/min, rounded half to even.
  Cursor_On_Gate[1] = Cursor_On_Gate[2] = 10;
  Cst_Debit_2 = 0.5;
  struct TUnit {
    int Bits;
    double Flow;
  };
  const TUnit Units[] = {{0, 2.0}, {1, 2.5 / 60}, {2, 2.5 / 6000}, {3, 123.0}};
  for (const TUnit& U : Units) {
    SCOPED_TRACE(U.Bits);
    Flow_Rate = 123.0;
    Ctrl_Flow_Rate = U.Bits;
    Compute::Compute_Flow_Rate(1);
    EXPECT_EQ(2, Flow_Rate_ml_min);
    EXPECT_DOUBLE_EQ(U.Flow, Flow_Rate);
  }
  Ctrl_Flow_Rate = 0;
}

}  // namespace
