// Velocity de-aliasing (jump and dual-PRF), record factor and 16-bit record values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/Filters.h"
#include "engine/alia.h"

using namespace Orva_Data;

namespace {

constexpr Double Inf = std::numeric_limits<Double>::infinity();
constexpr Double NaN = std::numeric_limits<Double>::quiet_NaN();

// A code step whose 256 steps span V: V / 256 (exact in binary for these V).
constexpr Double Step_For_Span(Double V) { return V / 256.0; }

class AliaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& C : Orva_Curves) C = TOrva_Curves{};
    Aliasing_Ctrl_2 = 0;
  }
  static void Put(int Nf, const std::vector<Double>& V) {
    for (std::size_t i = 0; i < V.size(); ++i) Orva_Curves[Nf].Y[i + 1] = V[i];
    Nb_Gates = static_cast<Integer>(V.size());
  }
  static std::vector<Double> Get(int Nf, int n) {
    return std::vector<Double>(Orva_Curves[Nf].Y.begin() + 1, Orva_Curves[Nf].Y.begin() + 1 + n);
  }
  // Jump settings: reference gate (bits 6-15) and threshold in % (bits 16-23).
  static void Jump_Settings(int Gate, int Percent) { Aliasing_Ctrl_2 = (Gate << 6) | (Percent << 16); }
};

TEST_F(AliaTest, AliasingSpan) {
  EXPECT_EQ(Alia::Aliasing_Span(Step_For_Span(200)), 200);
  // 25600 x 0.0123456 = 316.04736 -> 316 -> 3.16.
  EXPECT_DOUBLE_EQ(Alia::Aliasing_Span(0.0123456), 3.16);
  EXPECT_EQ(Alia::Aliasing_Span(-Step_For_Span(100)), 100);
  for (Double Bad : {0.0, NaN, Inf, 1e300}) EXPECT_EQ(Alia::Aliasing_Span(Bad), 0) << Bad;
}

struct Jump_Case {
  const char* Name;
  int Gate, Percent;
  std::vector<Double> Raw, Corrected;
};

TEST_F(AliaTest, JumpCorrection) {
  // V = 200, threshold 50 % -> H = 100.
  const std::vector<Double> P{50, 80, 95, -90, -70};
  const std::vector<Double> From_1{50, 80, 95, 110, 130};      // -185 at gate 4: one fold up
  const std::vector<Double> From_5{-150, -120, -105, -90, -70};  // +185 below gate 4: one fold down
  const Jump_Case Cases[] = {
      {"reference gate 1", 1, 50, P, From_1},
      {"reference gate 5", 5, 50, P, From_5},
      // Reference gates outside the profile are brought to its ends.
      {"reference gate 0", 0, 50, P, From_1},
      {"reference gate 9", 9, 50, P, From_5},
      // A step of exactly H is no jump; just above it is one (100.5 - 200).
      {"step of H", 1, 50, {0, 100}, {0, 100}},
      {"step above H", 1, 50, {0, 100.5}, {0, -99.5}},
      // A threshold of 0 % is taken as 1 % (H = 2): a step of 1.5 stays.
      {"threshold 0", 1, 0, {0, 1.5, 3}, {0, 1.5, 3}},
      {"all zero", 3, 50, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"one gate", 1, 50, {-90}, {-90}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    for (auto& K : Orva_Curves) K.Status = 0;
    Put(1, C.Raw);
    Jump_Settings(C.Gate, C.Percent);
    ASSERT_EQ(Alia::Aliasing_Jump_Correction(1, 2, Step_For_Span(200)), 0);
    EXPECT_EQ(Get(2, Nb_Gates), C.Corrected);
    EXPECT_EQ(Get(1, Nb_Gates), C.Raw);  // the raw curve is left alone
    EXPECT_NE(Orva_Curves[2].Status & Filters::St_New_Data, 0u);
  }
}

TEST_F(AliaTest, JumpCorrectionWithoutSpanOnlyCopies) {
  Put(1, {50, 80, 95, -90, -70});
  Orva_Curves[1].Y[6] = 7;  // beyond the gates: copied too
  Jump_Settings(1, 50);
  ASSERT_EQ(Alia::Aliasing_Jump_Correction(1, 2, 0.0), 0);
  EXPECT_EQ(Get(2, 6), (std::vector<Double>{50, 80, 95, -90, -70, 7}));
  Nb_Gates = 5000;  // more gates than a curve holds: bounded to its 2048 values
  EXPECT_EQ(Alia::Aliasing_Jump_Correction(1, 2, Step_For_Span(200)), 0);
  EXPECT_EQ(Alia::Aliasing_Jump_Correction(0, 2, 1.0), -1);
  EXPECT_EQ(Alia::Aliasing_Jump_Correction(1, 21, 1.0), -1);
}

TEST_F(AliaTest, DualPrfCorrection) {
  // V = 100. n = round((r - y) / V), halves to even; corrected = n V + y.
  struct {
    Double Raw, Ref, Corrected;
  } Gates[] = {
      {-40, 160, 160},   // n = 2
      {30, 30, 30},      // n = 0
      {80, -130, -120},  // -2.1 -> n = -2
      {0, 250, 200},     // 2.5 -> 2
      {0, 350, 400},     // 3.5 -> 4
      {20, NaN, 20},     // no reference: raw kept
      {NaN, 50, 0},      // no raw value: 0
      {0, 0, 0},
  };
  std::vector<Double> Raw, Ref, Expected;
  for (const auto& G : Gates) {
    Raw.push_back(G.Raw);
    Ref.push_back(G.Ref);
    Expected.push_back(G.Corrected);
  }
  Put(3, Ref);
  Put(1, Raw);
  ASSERT_EQ(Alia::Correct_Aliasing_Multi_Prf(1, Step_For_Span(100)), 0);
  EXPECT_EQ(Get(2, Nb_Gates), Expected);
  EXPECT_NE(Orva_Curves[2].Status & Filters::St_New_Data, 0u);
  // Without a span there is nothing to divide by: the raw values are kept.
  ASSERT_EQ(Alia::Correct_Aliasing_Multi_Prf(1, 0.0), 0);
  EXPECT_EQ(Get(2, 5), (std::vector<Double>{-40, 30, 80, 0, 0}));
  EXPECT_EQ(Alia::Correct_Aliasing_Multi_Prf(19, 1.0), -1);
  EXPECT_EQ(Alia::Correct_Aliasing_Multi_Prf(0, 1.0), -1);
}

TEST_F(AliaTest, DualPrfCorrectionRunsTheSpaceMedianWhenAsked) {
  // Reference = raw: no folds, corrected = raw; then the window-3 median across
  // gates: 1,9,2,8,3 -> 2,8,3,8,3.
  Put(1, {1, 9, 2, 8, 3});
  Put(3, {1, 9, 2, 8, 3});
  Orva_Curves[2].Status = Filters::St_Space_Median | (3u << Filters::St_Space_Window_Shift);
  ASSERT_EQ(Alia::Correct_Aliasing_Multi_Prf(1, Step_For_Span(100)), 0);
  EXPECT_EQ(Get(2, 5), (std::vector<Double>{2, 8, 3, 8, 3}));
  // A window larger than the profile is bounded by it (5 gates: median 3).
  Orva_Curves[2].Status = Filters::St_Space_Median | (31u << Filters::St_Space_Window_Shift);
  ASSERT_EQ(Alia::Correct_Aliasing_Multi_Prf(1, Step_For_Span(100)), 0);
  EXPECT_EQ(Get(2, 5), (std::vector<Double>{3, 9, 2, 8, 3}));
}

TEST_F(AliaTest, RecordFactor) {
  struct {
    std::vector<Double> Values;
    Integer Factor;
  } Cases[] = {
      {{12, -999.9, 500}, 10},
      {{12, 1000, 500}, 1},
      {{-1000}, 1},
      {{0, 0, 0}, 10},
      {{NaN, 3}, 10},
      {{Inf}, 1},
  };
  for (const auto& C : Cases) {
    Put(4, C.Values);
    EXPECT_EQ(Alia::Set_Velocity_Record_Factor(4), C.Factor) << C.Values[0];
  }
  // Without gates gate 1 decides.
  Orva_Curves[4].Y[1] = 2000;
  Nb_Gates = 0;
  EXPECT_EQ(Alia::Set_Velocity_Record_Factor(4), 1);
  EXPECT_EQ(Alia::Set_Velocity_Record_Factor(21), 1);
}

TEST_F(AliaTest, RecordValuesSaturateInsteadOfWrapping) {
  struct {
    Double Value;
    Integer Factor;
    std::int16_t Stored;
  } Cases[] = {
      {1234.56, 10, 12346}, {3500, 10, 32767}, {-5000, 10, -32767}, {40000, 1, 32767},
      {2.5, 1, 2},          {-2.5, 1, -2},     {NaN, 10, 0},        {Inf, 1, 32767},
      {-Inf, 1, -32767},
  };
  for (const auto& C : Cases) EXPECT_EQ(Alia::Record_Int16(C.Value, C.Factor), C.Stored) << C.Value;
}

TEST_F(AliaTest, VelocitySectionFactorComesFromTheValuesWritten) {
  // The reference curve stays below 1000 mm/s, the corrected one does not: the
  // section written from the corrected curve must use factor 1.
  Put(3, {900, 950});
  Put(2, {1900, -3500});
  EXPECT_EQ(Alia::Set_Velocity_Record_Factor(3), 10);
  std::vector<std::uint8_t> Data(4, 0xEE);
  EXPECT_EQ(Alia::Write_Velocity_Record_Values(Data, 2, 2), 1);
  // 1900 = 0x076C, -3500 = 0xF254, little-endian.
  EXPECT_EQ(Data, (std::vector<std::uint8_t>{0x6C, 0x07, 0x54, 0xF2}));
  // Below 1000: factor 10; 12.34 -> 123 (0x007B), -0.05 x 10 = -0.5 -> -0 (halves to even).
  Put(2, {12.34, -0.05});
  EXPECT_EQ(Alia::Write_Velocity_Record_Values(Data, 2, 2), 10);
  EXPECT_EQ(Data, (std::vector<std::uint8_t>{0x7B, 0x00, 0x00, 0x00}));
  // Frequencies in tenths of Hz: 4000 Hz -> 32767, not a wrapped negative value.
  Put(5, {4000, -12.25});
  std::vector<std::uint8_t> Short(3, 0xEE);  // room for one value only
  EXPECT_EQ(Alia::Write_Record_Values(Short, 2, 5, 10), 1);
  EXPECT_EQ(Short, (std::vector<std::uint8_t>{0xFF, 0x7F, 0xEE}));
  EXPECT_EQ(Alia::Write_Record_Values(Data, 2, 0, 10), 0);
}

}  // namespace
