// Time filters, medians, the straight-line smoother and the extraction ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/Filters.h"
#include "state/Services.h"

using namespace Orva_Data;

namespace {

constexpr std::uint32_t St_In_Use = 3;  // configured and displayed

class FiltersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Filters::Remove_MA_MED_Filters();
    for (auto& C : Orva_Curves) C = TOrva_Curves{};
    First_Orva_Curve.fill(0);
    Saved_Blocks = Channels_Para_Fct;
    Channels_Para_Fct.assign(16 * Para_Block_Size, 0);
    Aliasing_Ctrl_1 = 0;
    Aliasing_Ctrl_2 = 0;
    Measured_Data = 0;
    Nb_Gates = 5;
    Zero_Rejected = 0;
  }
  void TearDown() override {
    Services::Reset_All();
    Filters::Remove_MA_MED_Filters();
    Channels_Para_Fct = Saved_Blocks;
    Block_Info.assign(Max_Blocks + 1, TBlock_Info{});
  }
  std::vector<Integer> Saved_Blocks;

  // Filter settings of channel Nch: kind (slot 36), lengths (37, 54), zero
  // rejection (38), gates (13).
  static void Channel_Filter(int Nch, int Kind, int MA_Length, int MED_Length, int Reject, int Gates) {
    Integer* B = Channels_Para_Fct.data() + (Nch - 1) * Para_Block_Size;
    B[36] = Kind;
    B[37] = MA_Length;
    B[54] = MED_Length;
    B[38] = Reject;
    B[13] = Gates;
  }
  static int Instance(int Nf) { return static_cast<int>((Orva_Curves[Nf].Status >> 7) & 15u); }
  static std::uint32_t Kind(int Nf) { return Orva_Curves[Nf].Status & Filters::St_Kind_Mask; }

  // Runs one instance over a sequence of single-gate profiles.
  template <typename Compute>
  static std::vector<Double> Run_One_Gate(Compute F, int No_Flt, const std::vector<Double>& In) {
    std::vector<Double> Out;
    for (Double v : In) {
      Double D[1] = {v};
      F(std::span<Double>(D, 1), No_Flt);
      Out.push_back(D[0]);
    }
    return Out;
  }
};

// ---- moving average ----

struct MA_Case {
  const char* Name;
  int Length, Reject;
  std::vector<Double> In, Out;
};

TEST_F(FiltersTest, MovingAverageSequences) {
  const MA_Case Cases[] = {
      // Zero rejection, length 3: 0 is not counted (nothing yet -> 0); 6; (6+3)/2;
      // history 0,6,3 -> (6+3)/2; history 0,9,3 (6 left) -> (9+3)/2.
      {"zero rejection", 3, 1, {0, 6, 3, 0, 9}, {0, 6, 4.5, 4.5, 6}},
      // Without rejection the zeros count: 0/1; 6/2; 9/3; (6+3+0)/3; (3+0+9)/3.
      {"zeros counted", 3, 0, {0, 6, 3, 0, 9}, {0, 3, 3, 3, 4}},
      // Length 0 is taken as 1: every profile is its own average.
      {"length 0", 0, 0, {2, -7, 5}, {2, -7, 5}},
      // Length 1 with rejection: a zero profile leaves nothing counted -> 0.
      {"length 1 rejecting", 1, 1, {4, 0, 5}, {4, 0, 5}},
      // A value that is not a number enters as 0 and leaves again: 0/1, (0+4)/2, (4+6)/2.
      {"not a number", 2, 0, {std::numeric_limits<Double>::quiet_NaN(), 4, 6}, {0, 2, 5}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ASSERT_EQ(Filters::MA_Filter_Initialize(1, 1, C.Length, C.Reject), 0);
    EXPECT_EQ(Run_One_Gate(Filters::MA_Filter_Compute, 1, C.In), C.Out);
  }
}

TEST_F(FiltersTest, MovingAverageFiltersEachGateAndOnlyItsPoints) {
  ASSERT_EQ(Filters::MA_Filter_Initialize(2, 2, 2, 0), 0);
  Double P1[3] = {2, 10, 99};
  Filters::MA_Filter_Compute(P1, 2);
  Double P2[3] = {4, 20, 77};
  Filters::MA_Filter_Compute(P2, 2);
  // Gate 0: (2+4)/2, gate 1: (10+20)/2; the third value lies beyond the instance.
  EXPECT_EQ(std::vector<Double>(P2, P2 + 3), (std::vector<Double>{3, 15, 77}));
}

// ---- time median ----

TEST_F(FiltersTest, TimeMedianSequences) {
  // Length 3 over 5, 1, 4: histories 5,0,0 -> 0; 5,1,0 -> 1; 5,1,4 -> 4.
  ASSERT_EQ(Filters::MED_Filter_Initialize(1, 1, 3), 0);
  EXPECT_EQ(Run_One_Gate(Filters::MED_Filter_Compute, 1, {5, 1, 4}), (std::vector<Double>{0, 1, 4}));
  // Length 2 takes the upper middle: 5,0 -> 5; 5,1 -> 5; 3,1 -> 3.
  ASSERT_EQ(Filters::MED_Filter_Initialize(2, 1, 2), 0);
  EXPECT_EQ(Run_One_Gate(Filters::MED_Filter_Compute, 2, {5, 1, 3}), (std::vector<Double>{5, 5, 3}));
  // Length 0 is taken as 1.
  ASSERT_EQ(Filters::MED_Filter_Initialize(3, 1, 0), 0);
  EXPECT_EQ(Run_One_Gate(Filters::MED_Filter_Compute, 3, {8, -2}), (std::vector<Double>{8, -2}));
}

TEST_F(FiltersTest, GetMedianeSortsAndTakesTheUpperMiddle) {
  std::vector<Double> T{4, 1, 3, 2};
  EXPECT_EQ(Filters::Get_Mediane(T, 4), 3);
  EXPECT_EQ(T, (std::vector<Double>{1, 2, 3, 4}));
  std::vector<Double> U{7, 5, 6};
  EXPECT_EQ(Filters::Get_Mediane(U, 10), 6);  // bounded by the array
  EXPECT_EQ(Filters::Get_Mediane(U, 0), 0);
}

// ---- median across gates ----

struct Space_Case {
  const char* Name;
  int Lg;
  std::vector<Double> In, Out;
};

TEST_F(FiltersTest, SpaceMedian) {
  const std::vector<Double> P{1, 9, 2, 8, 3};
  const Space_Case Cases[] = {
      // Windows 1,9,2 / 9,2,8 / 2,8,3 -> 2, 8, 3 at gates 0..2; the last two keep theirs.
      {"window 3", 3, P, {2, 8, 3, 8, 3}},
      // Even windows are made odd: 2 -> 3.
      {"window 2", 2, P, {2, 8, 3, 8, 3}},
      // A window wider than the profile shrinks to the 5 gates: median of all = 3.
      {"window 9", 9, P, {3, 9, 2, 8, 3}},
      {"window 1", 1, P, P},
      {"window 0", 0, P, P},
      {"two gates", 3, {4, 1}, {4, 1}},
      {"all zero", 5, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<Double> Y = C.In;
    Filters::Space_Median_Filter(Y, C.Lg);
    EXPECT_EQ(Y, C.Out);
  }
}

TEST_F(FiltersTest, SpaceMedianWindowIsOddWithinThreeAndThirtyThree) {
  // {asked, gates, used}
  const int Cases[][3] = {{0, 100, 0}, {1, 100, 0}, {2, 100, 3}, {3, 100, 3}, {4, 100, 5},  {31, 100, 31},
                          {32, 100, 33}, {40, 100, 33}, {9, 5, 5}, {6, 6, 5},  {4, 4, 3},   {3, 2, 0}};
  for (const auto& C : Cases)
    EXPECT_EQ(Filters::Space_Median_Window(C[0], C[1]), C[2]) << C[0] << " over " << C[1];
}

// ---- straight-line smoother ----

TEST_F(FiltersTest, RegresFilter) {
  // A straight line is its own fit.
  std::vector<Double> X{0, 1, 2, 3, 4, 5}, Y{1, 3, 5, 7, 9, 11};
  Filters::Regres_Filter(Y, X, 6, 4);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(Y[i], 2 * i + 1, 1e-12);
  // X 0..3, Y 0,3,0,3, m = 3: window 0..2 has S1 3, S2 3, S3 3, S4 5 -> slope 0,
  // intercept 1 -> Y[1] = 1; window 1..2 (shortened) is the line through (1,1) and
  // (2,0) -> Y[2] = 0; the last window holds one point -> Y[3] kept.
  std::vector<Double> X2{0, 1, 2, 3}, Y2{0, 3, 0, 3};
  Filters::Regres_Filter(Y2, X2, 4, 3);
  EXPECT_EQ(Y2, (std::vector<Double>{0, 1, 0, 3}));
  // Equal abscissae give no fit; a window of 1 point fits nothing.
  std::vector<Double> X3{2, 2, 2}, Y3{1, 5, 9};
  Filters::Regres_Filter(Y3, X3, 3, 3);
  EXPECT_EQ(Y3, (std::vector<Double>{1, 5, 9}));
  Filters::Regres_Filter(Y2, X2, 4, 1);
  EXPECT_EQ(Y2, (std::vector<Double>{0, 1, 0, 3}));
}

// ---- filters of the display curves ----

TEST_F(FiltersTest, InitFiltersFromTheChannelBlock) {
  Channel_Filter(1, 1, 4, 7, 1, 100);
  ASSERT_EQ(Filters::Init_Filters(1, 1), 0);
  EXPECT_EQ(Kind(1), Filters::St_MA);
  EXPECT_EQ(Instance(1), 1);
  EXPECT_EQ(MA_Filter[1].Nb_Points, 100);
  EXPECT_EQ(MA_Filter[1].Length, 4);
  EXPECT_EQ(MA_Filter[1].Zero_Reject, 1);

  Channel_Filter(2, 2, 4, 0, 0, 50);  // median of length 0: taken as 1
  ASSERT_EQ(Filters::Init_Filters(2, 2), 0);
  EXPECT_EQ(Kind(2), Filters::St_MED);
  EXPECT_EQ(Instance(2), 1);
  EXPECT_EQ(MED_Filter[1].Length, 1);
  EXPECT_EQ(MED_Filter[1].Nb_Points, 50);

  // Setting curve 1 up again keeps its instance; a channel without a filter
  // clears the curve's filter bits; so does a channel without a block.
  ASSERT_EQ(Filters::Init_Filters(1, 1), 0);
  EXPECT_EQ(Instance(1), 1);
  EXPECT_EQ(Cnt_MA_flt, 1);
  Channel_Filter(3, 0, 4, 4, 0, 10);
  EXPECT_EQ(Filters::Init_Filters(1, 3), 0);
  EXPECT_EQ(Kind(1), 0u);
  EXPECT_EQ(Instance(1), 0);
  EXPECT_EQ(Filters::Init_Filters(2, 40), 0);
  EXPECT_EQ(Kind(2), 0u);
  EXPECT_EQ(Filters::Init_Filters(21, 1), -1);
}

TEST_F(FiltersTest, PoolIsBoundedByTheInstanceField) {
  Channel_Filter(1, 1, 2, 2, 0, 10);
  for (int Nf = 1; Nf <= 15; ++Nf) ASSERT_EQ(Filters::Init_Filters(Nf, 1), 0);
  EXPECT_EQ(Instance(15), 15);
  EXPECT_EQ(Filters::Init_Filters(16, 1), -2);
  EXPECT_EQ(Kind(16), 0u);
  EXPECT_EQ(Cnt_MA_flt, 15);
  Filters::Remove_MA_MED_Filters();
  EXPECT_EQ(Cnt_MA_flt, 0);
  EXPECT_TRUE(MA_Filter[1].Buffer.empty());
  // A curve still naming a released instance is left as it is.
  Orva_Curves[1].Y[1] = 42;
  Orva_Curves[1].Status |= Filters::St_New_Data;
  Filters::Filter_Orva_Curve(1);
  EXPECT_EQ(Orva_Curves[1].Y[1], 42);
  EXPECT_EQ(Orva_Curves[1].Status & Filters::St_New_Data, 0u);
}

TEST_F(FiltersTest, ApplyFilterRunsNewDataOfTheChannelExceptReferenceCurves) {
  Channel_Filter(1, 1, 2, 2, 0, 1);
  First_Orva_Curve[1] = 2;
  for (int Nf = 1; Nf <= 4; ++Nf) {
    ASSERT_EQ(Filters::Init_Filters(Nf, 1), 0);
    Orva_Curves[Nf].Status |= St_In_Use;
  }
  Orva_Curves[4].Status |= Filters::St_No_Filter;
  // Two profiles 4 then 8 on every curve; curve 3 gets no new-data mark the second time.
  for (Double v : {4.0, 8.0}) {
    for (int Nf = 1; Nf <= 4; ++Nf) {
      Orva_Curves[Nf].Y[1] = v;
      if (!(v == 8.0 && Nf == 3)) Orva_Curves[Nf].Status |= Filters::St_New_Data;
    }
    Filters::Apply_Filter(1);
  }
  EXPECT_EQ(Orva_Curves[1].Y[1], 8);  // before the channel's first curve
  EXPECT_EQ(Orva_Curves[2].Y[1], 6);  // (4 + 8) / 2
  EXPECT_EQ(Orva_Curves[3].Y[1], 8);  // no new data: not filtered
  EXPECT_EQ(Orva_Curves[4].Y[1], 8);  // reference curve: never
  EXPECT_NE(Orva_Curves[4].Status & Filters::St_New_Data, 0u);
  EXPECT_EQ(Orva_Curves[2].Status & Filters::St_New_Data, 0u);
  // Channels without curves, or beyond the tables, are ignored.
  First_Orva_Curve[2] = 21;
  for (int Ch : {0, 2, 3, 17}) Filters::Apply_Filter(Ch);
  EXPECT_NE(Orva_Curves[4].Status & Filters::St_New_Data, 0u);
}

TEST_F(FiltersTest, AliaInitFiltersSetsCorrectedAndReferenceCurves) {
  Channel_Filter(1, 1, 3, 3, 0, 5);
  // Space median (bit 24) of window 5 (bits 25-29), reference median (bits 4-5 = 48)
  // of length 4 (bits 16-23); corrected profile shown (Aliasing_Ctrl_2 bit 1).
  Aliasing_Ctrl_1 = (1 << 24) | (5 << 25) | (4 << 16) | 48 | 3;
  Aliasing_Ctrl_2 = 2;
  Nb_Gates = 64;
  ASSERT_EQ(Filters::Alia_Init_Filters(1, 1), 0);
  EXPECT_EQ(Kind(1), Filters::St_MA);
  EXPECT_EQ(Kind(2), Filters::St_MA);
  EXPECT_EQ(Instance(2), 2);
  EXPECT_NE(Orva_Curves[2].Status & Filters::St_Space_Median, 0u);
  EXPECT_EQ((Orva_Curves[2].Status >> 24) & 31u, 5u);
  EXPECT_NE(Orva_Curves[3].Status & Filters::St_No_Filter, 0u);
  EXPECT_EQ(Kind(3), Filters::St_MED);
  EXPECT_EQ(MED_Filter[Instance(3)].Length, 4);
  EXPECT_EQ(MED_Filter[Instance(3)].Nb_Points, 64);

  // Reference filter bits 4-5 = 16: moving average with Zero_Rejected; the jump
  // method (bits 2-3) gives the third curve nothing.
  Filters::Remove_MA_MED_Filters();
  for (auto& C : Orva_Curves) C.Status = 0;
  Aliasing_Ctrl_1 = (4 << 16) | 16 | 3;
  Zero_Rejected = 1;
  ASSERT_EQ(Filters::Alia_Init_Filters(1, 1), 0);
  EXPECT_EQ(Kind(3), Filters::St_MA);
  EXPECT_EQ(MA_Filter[Instance(3)].Zero_Reject, 1);
  EXPECT_EQ(Orva_Curves[2].Status & Filters::St_Space_Median, 0u);
  Aliasing_Ctrl_1 |= 4;
  for (auto& C : Orva_Curves) C.Status = 0;
  ASSERT_EQ(Filters::Alia_Init_Filters(1, 1), 0);
  EXPECT_EQ(Orva_Curves[3].Status, 0u);
  // Near the end of the store nothing is written beyond curve 20.
  Aliasing_Ctrl_1 = 48 | 3;
  EXPECT_EQ(Filters::Alia_Init_Filters(19, 1), 0);
  EXPECT_EQ(Filters::Alia_Init_Filters(20, 1), 0);
}

// ---- extraction ranges ----

TEST_F(FiltersTest, ExtractionGateLimits) {
  struct {
    int Flag, First, Last, Ng, Result, First_After, Last_After;
  } Cases[] = {
      {0, 7, 9, 40, 0, 1, 40},   // no gate range: all gates
      {1, 5, 8, 4, -3, 5, 8},    // first gate beyond the count
      {1, 2, 8, 4, -4, 2, 8},    // last gate beyond the count
      {1, 0, 3, 4, -3, 0, 3},    // first gate before gate 1
      {1, 3, 2, 4, -4, 3, 2},    // last before first
      {1, 2, 4, 4, 0, 2, 4},
  };
  for (const auto& C : Cases) {
    Extract_Flt_Flag = C.Flag;
    Flt_First_Gate = C.First;
    Flt_Last_Gate = C.Last;
    EXPECT_EQ(Filters::Define_Limits_Extract_Gates_Filter(1, C.Ng), C.Result);
    EXPECT_EQ(Flt_First_Gate, C.First_After);
    EXPECT_EQ(Flt_Last_Gate, C.Last_After);
  }
  Extract_Flt_Flag = 0;
}

TEST_F(FiltersTest, ExtractionProfileLimitsFollowTheBlocks) {
  std::map<std::string, double> Min, Max;
  Services::Window.SetBtn_Min = [&](const std::string& N, double v) { Min[N] = v; };
  Services::Window.SetBtn_Max = [&](const std::string& N, double v) { Max[N] = v; };
  Block_Info.assign(Max_Blocks + 1, TBlock_Info{});
  Block_Info[2].No_Start_Profile = 101;
  Block_Info[2].Nb_Profiles = 50;
  Block_Info[3].No_Start_Profile = 151;
  Block_Info[3].Nb_Profiles = 40;  // last profile 190
  Flt_First_Block = 2;
  Flt_Last_Block = 3;
  Flt_First_Profile = 50;
  Flt_Last_Profile = 500;
  ASSERT_EQ(Filters::Check_Limits_Extract_Profiles_Filter(), 0);
  EXPECT_EQ(Flt_First_Profile, 101);
  EXPECT_EQ(Flt_Last_Profile, 190);
  EXPECT_EQ(Min["Btn_Extract_Profile_From"], 101);
  EXPECT_EQ(Max["Btn_Extract_Profile_To"], 190);
  EXPECT_EQ(Max["Btn_Extract_Profile_From"], 190);
  EXPECT_EQ(Min["Btn_Extract_Profile_To"], 101);
  // Profiles inside the blocks stay; a block number outside the table changes nothing.
  Flt_First_Profile = 120;
  Flt_Last_Profile = 130;
  ASSERT_EQ(Filters::Check_Limits_Extract_Profiles_Filter(), 0);
  EXPECT_EQ(Flt_First_Profile, 120);
  EXPECT_EQ(Max["Btn_Extract_Profile_From"], 130);
  Flt_Last_Block = Max_Blocks + 1;
  EXPECT_EQ(Filters::Check_Limits_Extract_Profiles_Filter(), -1);
  EXPECT_EQ(Flt_Last_Profile, 130);
}

}  // namespace
