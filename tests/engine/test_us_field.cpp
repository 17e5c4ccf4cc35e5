// Beam-field tool: slice geometry, the slice store, the -6 dB width, divergence and
// attenuation, and the checks on slice headers and capacity.
#include <cmath>

#include "test_us_field_fixture.h"
#include "tests/kept_values.h"

using namespace Orva_Data;
using namespace Us_Field;

// ---- slice geometry ----

struct TGeometry_Case {
  int Width, Step;           // as set by the operator (1/10 mm, 1/100 mm)
  int Width_After, Points;   // after the set-up
  double First_X, Last_X;    // mm
  bool Warned;
};

// 200 / 30: 2000 div 30 = 66 steps (even) -> 67 points, width (66 x 30) div 10 = 198,
//   positions -9.9 .. +9.9 mm.
// 105 / 50: 1050 div 50 = 21 -> 20 steps, 21 points, width 100, -5 .. +5 mm.
// 100000 / 1 (10 m at 0.01 mm): 1,000,000 steps; cut to 9999 points, width
//   (9998 x 1) div 10 = 999, then 9990 div 1 + 1 = 9991 points, -49.95 .. +49.95 mm.
// 200 / 0 (a damaged step): the step is taken as 1: 2000 steps -> 2001 points, width
//   200, -10 .. +10 mm.
TEST_F(Us_Field_Test, Slice_Geometry_Is_Symmetric_Odd_And_Bounded) {
  const TGeometry_Case Cases[] = {
      {200, 30, 198, 67, -9.9, 9.9, false},
      {105, 50, 100, 21, -5.0, 5.0, false},
      {100000, 1, 999, 9991, -49.95, 49.95, true},
      {200, 0, 200, 2001, -10.0, 10.0, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Width) + " / " + std::to_string(C.Step));
    Messages.clear();
    Usf_Width = C.Width;
    Usf_Step = C.Step;
    USF_Slice_Depth = 50;
    Usf_Ini_Measure();
    EXPECT_EQ(Usf_Mode, 0);
    EXPECT_EQ(Usf_Width, C.Width_After);
    EXPECT_EQ(Usf_Slice_Nb_Couplets, C.Points);
    EXPECT_EQ(Messages.size(), C.Warned ? 1u : 0u);
    ASSERT_EQ(Usf_Add_Slice(), 0);
    EXPECT_NEAR(Usf_Xpos[1], C.First_X, 1e-9);
    EXPECT_NEAR(Usf_Xpos[C.Points], C.Last_X, 1e-9);
    EXPECT_EQ(Usf_Remove_Slice_if_Exist(-50), 1);  // cancelled
  }
}

// The listening window of a slice 10 m wide (1001 points 10 mm apart) at 100 mm spans
// sqrt(0.001 x 100000^2 + 100^2) + 5 - (100 - 5) = 3073.9 mm. The coarsest gates the
// instrument takes, Skip_Gate 119, are 1480 x 120 / (2 x 40000) = 2.22 mm apart: the
// 1000 gates reach 2220 mm of it, and the spacing stays there (166 would cover it).
TEST_F(Us_Field_Test, Gates_Stay_Within_The_Coarsest_Spacing) {
  Skip_Gate = 0;
  Usf_Width = 100000;
  Usf_Step = 1000;
  USF_Slice_Depth = 100;
  Usf_Ini_Measure();
  EXPECT_EQ(Usf_Slice_Nb_Couplets, 1001);
  EXPECT_EQ(Skip_Gate, 119);
  EXPECT_EQ(Nb_Gates, 1000);
}

// The listening window starts 5 mm before the slice; the first gate is a sample
// after the emission whatever the slice's depth. Outside the VIZ modes the start
// brings a first gate before the earliest one up to it; in a VIZ mode the geometry
// is the probes', and a slice 2 mm deep, its width or step changed there, left the
// index at the sample of -3 mm (-162), which the next start refused. Expected: the
// sample of the window's start, Round(2000 x (depth - 5) / 1480 x 0.001 x 40000) in
// echo, 0 when that lies before the emission.
TEST_F(Us_Field_Test, The_First_Gate_Is_A_Sample_After_The_Emission) {
  TKept_Values<Integer, Integer, Integer, double> Kept(Orva_Data::Mpx_Mode, Orva_Data::Channel_Mod_Fct,
                                                      Orva_Data::Retard_analog_ns, Orva_Data::Coupling_Time_us);
  struct TCase {
    Integer Mpx_Mode;
    Integer Depth;
    int Expected;
  };
  const TCase Cases[] = {
      {0x10010 | 4, 2, 0},       // VIZ 2D, a window from -3 mm
      {0x10010 | 4 | 8, 4, 0},   // VIZ 3D, from -1 mm
      {0x10010 | 4, 50, 2432},   // 45 mm: 2432.4
      {0x10010, 50, 2432},
  };
  Channel_Mod_Fct = 2;  // echo
  Retard_analog_ns = 0;
  Coupling_Time_us = 0;
  for (const TCase& C : Cases) {
    SCOPED_TRACE("mode " + std::to_string(C.Mpx_Mode) + ", slice at " + std::to_string(C.Depth) + " mm");
    Mpx_Mode = C.Mpx_Mode;
    USF_Slice_Depth = C.Depth;
    Usf_Step = 30;  // the step changed: a new slice set-up
    Usf_Ini_Measure();
    EXPECT_EQ(C.Expected, Indice_First_Gate);
    Usf_Width = 150;  // the width changed
    Usf_Ini_Measure();
    EXPECT_EQ(C.Expected, Indice_First_Gate);
  }
}

// ---- the store: insertion, replacement, cancel ----

TEST_F(Us_Field_Test, Slices_Are_Inserted_In_Depth_Order) {
  Scan_Of(3);
  Measure_Slice(20, {1, 2, 1});
  Measure_Slice(40, {1, 2, 1});
  Measure_Slice(30, {5, 9, 5});
  EXPECT_EQ(List, (std::vector<std::string>{"20", "30", "40"}));
  EXPECT_EQ(Selected, 1);  // the slice just measured
  EXPECT_EQ(Usf_Check_Store(), 3);
  // Three slices of 16 + 2 x 3 words; the slice at 30 mm is the second.
  EXPECT_EQ(Usf_Store_Used_Words(), 66);
  EXPECT_EQ(Word(0), 20);
  EXPECT_EQ(Word(22), 30);
  EXPECT_EQ(Word(22 + 16 + 3), 9);  // amplitude of its middle point
  EXPECT_EQ(Word(44), 40);
  EXPECT_EQ(Word(66), -1);
  EXPECT_EQ(Usf_Mode, 2);
  EXPECT_EQ(Execution_Code, 2);
  EXPECT_FALSE(Usf_Saved_Done);
}

TEST_F(Us_Field_Test, A_Measured_Depth_Is_Replaced_Only_On_Yes) {
  Scan_Of(3);
  Measure_Slice(20, {1, 2, 1});
  const auto Before = Store_Words();
  Execution_Code = 0;
  USF_Slice_Depth = 20;
  Answers = {2};  // "No"
  EXPECT_EQ(Usf_Add_Slice(), -1);
  EXPECT_EQ(Messages.back(), "WARNING | The current depth has already been measured");
  EXPECT_EQ(Usf_Mode, 2);
  EXPECT_EQ(Execution_Code, 0);
  EXPECT_EQ(Store_Words(), Before);

  Answers = {1};  // "Yes": measured again in its place
  ASSERT_EQ(Usf_Add_Slice(), 0);
  EXPECT_EQ(Usf_Mode, 1);
  EXPECT_EQ(Usf_Check_Store(), 1);
  EXPECT_EQ(Word(1), 3);
}

TEST_F(Us_Field_Test, Cancel_Puts_The_Store_And_List_Back) {
  Scan_Of(3);
  Measure_Slice(20, {1, 2, 1});
  Measure_Slice(40, {1, 2, 1});
  const auto Before = Store_Words();
  const auto List_Before = List;
  Scan_Of(21);
  USF_Slice_Depth = 30;
  Usf_Ini_Measure();
  ASSERT_EQ(Usf_Add_Slice(), 0);
  for (int i = 1; i <= 5; ++i) {
    Usf_Amp[i] = 100;
    Usf_Add_Point();
  }
  EXPECT_EQ(Usf_Check_Store(), 3);  // a valid list while the points are taken
  Messages.clear();
  EXPECT_EQ(Usf_Remove_Slice_if_Exist(-30), 1);
  EXPECT_TRUE(Messages.empty());  // no question for the slice being measured
  EXPECT_EQ(Store_Words(), Before);
  EXPECT_EQ(List, List_Before);
}

// ---- -6 dB width ----

// Normalised amplitudes 0.1 0.2 0.4 1.0 0.8 0.3 0.1 at -3 .. +3 mm (peak 1000 uV):
// left edge between -1 (0.4) and 0 (1.0): -1 + (0.5 - 0.4) x 1 / 0.6 = -0.8333 mm;
// right edge between 1 (0.8) and 2 (0.3): 2 - (0.5 - 0.3) x 1 / 0.5 = 1.6 mm;
// width round(2.4333 x 100) = 243.
TEST_F(Us_Field_Test, Width_At_Minus_6_dB_By_Interpolation) {
  Scan_Of(7);
  Measure_Slice(25, {100, 200, 400, 1000, 800, 300, 100});
  EXPECT_NEAR(Depth_6dB_N, -1 + 0.1 / 0.6, 1e-9);
  EXPECT_NEAR(Depth_6dB_P, 1.6, 1e-9);
  EXPECT_EQ(Width_6dB, 243);
  EXPECT_EQ(Word(9), 243);  // header word 9
  EXPECT_EQ(Word(16), -300);  // first position, 1/100 mm
  EXPECT_EQ(Word(17 + 2 * 3), 1000);
  EXPECT_DOUBLE_EQ(Amp_Max_In_Slice, 1000);
}

struct TWidth_Case {
  const char* Name;
  std::vector<double> Norm;  // at -n/2 .. +n/2 mm, 1 mm apart
  double Left, Right;
  int Width;
};

TEST_F(Us_Field_Test, Width_Edges_Outside_The_Scan_And_Without_Echo) {
  const TWidth_Case Cases[] = {
      // Every point above half: the beam is wider than the scan; the edges are the
      // scan's ends, -1 and +1 mm: width 200.
      {"wider than the scan", {0.6, 1.0, 0.6}, -1, 1, 200},
      // Only the last point above half: left edge between 0 (0.2) and 1 (1.0),
      // 0 + 0.3 / 0.8 = 0.375 mm; right edge at the scan's end, 1 mm: width 62.5 -> 62.
      {"peak at the edge", {0.0, 0.2, 1.0}, 0.375, 1, 62},
      // No echo: no width.
      {"no echo", {0, 0, 0}, 0, 0, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const int N = static_cast<int>(C.Norm.size());
    Usf_Slice_Nb_Couplets = N;
    for (int i = 1; i <= N; ++i) {
      Usf_Xpos[i] = i - 1 - (N - 1) / 2.0;
      Usf_Amp_Norm[i] = C.Norm[i - 1];
    }
    Usf_Compute_Width_6dB();
    EXPECT_NEAR(Depth_6dB_N, C.Left, 1e-9);
    EXPECT_NEAR(Depth_6dB_P, C.Right, 1e-9);
    EXPECT_EQ(Width_6dB, C.Width);
  }
}

// A slice without any echo: amplitudes 0 are normalised to 0, not divided by 0.
TEST_F(Us_Field_Test, A_Slice_Without_Echo_Is_Stored_With_Width_0) {
  Scan_Of(3);
  Measure_Slice(25, {0, 0, 0});
  EXPECT_EQ(Width_6dB, 0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(Usf_Amp_Norm[i], 0.0);
  EXPECT_EQ(Usf_Mode, 2);
}

// ---- divergence ----

struct TDiv_Case {
  const char* Name;
  int Widths[3];  // Width_6dB of the slices at 20, 30, 40 mm
  const char* Angle;
};

// 400, 300, 500: the narrowest is at 30 mm; the fit goes through (1.5, 30) and
// (2.5, 40) (half-widths, mm): m = 2, Sx = 4, Sxx = 8.5, Sy = 70, Sxy = 145,
// Den = 17 - 16 = 1, Num = 290 - 280 = 10, a = 10; 90 - atan(10) x 57.2958 = 5.7106.
// 500, 400, 300: the narrowest is the deepest, one slice: Den = 0.
// 300, 300, 300: every width equal: Den = 3 x 6.75 - 4.5^2 = 0.
TEST_F(Us_Field_Test, Divergence_Half_Angle_By_Least_Squares) {
  const TDiv_Case Cases[] = {
      {"narrowest in the middle", {400, 300, 500}, "5.71"},
      {"narrowest deepest", {500, 400, 300}, "?"},
      {"equal widths", {300, 300, 300}, "?"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::int64_t At = 0;
    for (int k = 0; k < 3; ++k) At = Put_Slice(At, 20 + 10 * k, C.Widths[k], {10, 20, 10});
    Usf_Compute_Div();
    EXPECT_EQ(Usf_Div_Demi_Angle, C.Angle);
    EXPECT_EQ(Usf_Nb_Coupes, 3);
    for (int k = 1; k <= 3; ++k) {
      EXPECT_DOUBLE_EQ(Usf_Xpos[k], C.Widths[k - 1] * 0.005);
      EXPECT_DOUBLE_EQ(Usf_Xpos_Inv[k], -C.Widths[k - 1] * 0.005);
      EXPECT_DOUBLE_EQ(Usf_Ypos[k], 10.0 + 10 * k);
    }
    EXPECT_EQ(USF_Slice_Depth, 40);  // the last slice is left in force
  }
}

// ---- attenuation ----

// Peaks 1000, 500, 250 uV: losses 0, 20 log10 2 = 6.0206, 20 log10 4 = 12.0412 dB.
// A peak of 0 beside 1000 counts as 1 uV: 20 log10 1000 = 60 dB. No echo at all: 0.
TEST_F(Us_Field_Test, Attenuation_Of_The_Slice_Peaks) {
  struct {
    std::vector<int> Peaks;
    std::vector<double> Loss;
  } Cases[] = {
      {{1000, 500, 250}, {0, 6.0206, 12.0412}},
      {{1000, 0, 250}, {0, 60, 12.0412}},
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& C : Cases) {
    std::int64_t At = 0;
    for (int j = 0; j < 3; ++j) At = Put_Slice(At, 10 + 10 * j, 0, {C.Peaks[j] / 2, C.Peaks[j], 0});
    Usf_Compute_Attenuation();
    EXPECT_EQ(Usf_Nb_Coupes, 3);
    for (int j = 1; j <= 3; ++j) {
      EXPECT_TRUE(std::isfinite(Usf_Xpos[j]));
      EXPECT_NEAR(Usf_Xpos[j], C.Loss[j - 1], 1e-4);
      EXPECT_DOUBLE_EQ(Usf_Ypos[j], 10.0 * j);
    }
  }
}

// ---- slice headers and capacity ----

TEST_F(Us_Field_Test, Slice_Fits_The_Arrays_And_The_Store) {
  // Header, 2n words and the end marker within 250,000 words.
  EXPECT_TRUE(Usf_Slice_Fits(0, 1));
  EXPECT_TRUE(Usf_Slice_Fits(0, 10000));
  EXPECT_FALSE(Usf_Slice_Fits(0, 0));
  EXPECT_FALSE(Usf_Slice_Fits(0, 10001));
  EXPECT_FALSE(Usf_Slice_Fits(-1, 1));
  EXPECT_TRUE(Usf_Slice_Fits(250000 - 19, 1));   // 249981 + 16 + 2 + 1 = 250000
  EXPECT_FALSE(Usf_Slice_Fits(250000 - 18, 1));
  EXPECT_FALSE(Usf_Slice_Fits(0, std::int64_t{1} << 40));
}

// A store whose headers a file could hold: each is refused whole, the slices are not
// shown and the store is emptied; nothing is walked beyond the damaged header.
TEST_F(Us_Field_Test, A_Hostile_Slice_Header_Is_Refused) {
  struct {
    const char* Name;
    void (*Lay)(Us_Field_Test&);
  } Cases[] = {
      {"no points", [](Us_Field_Test&) { Put_Slice(0, 20, 0, {1}), Set_Word(1, 0); }},
      {"more points than the arrays", [](Us_Field_Test&) { Put_Slice(0, 20, 0, {1}), Set_Word(1, 10001); }},
      {"points beyond the store",
       [](Us_Field_Test&) {
         // 12 slices of 10000 points end at word 240,192; 5000 more points need
         // 240,192 + 16 + 10,000 + 1 words.
         std::int64_t At = 0;
         for (int k = 1; k <= 12; ++k) At = Put_Slice(At, k, 0, std::vector<int>(10000, 1));
         Put_Slice(At, 13, 0, {1});
         Set_Word(At + 1, 5000);
       }},
      {"negative point count", [](Us_Field_Test&) { Put_Slice(0, 20, 0, {1}), Set_Word(1, -2); }},
      {"negative depth", [](Us_Field_Test&) { Put_Slice(0, -20, 0, {1}); }},
      {"more slices than the arrays",
       [](Us_Field_Test&) {
         std::int64_t At = 0;
         for (int k = 0; k < 10001; ++k) At = Put_Slice(At, k, 0, {1});
       }},
      {"no end marker",
       [](Us_Field_Test&) {
         // Slices of 10000 points up to the last word: none leaves room for the marker.
         std::int64_t At = 0;
         for (int k = 0; At + 20016 <= 250000; ++k) At = Put_Slice(At, k, 0, std::vector<int>(10000, 1));
         for (std::int64_t i = At; i < 250000; ++i) Set_Word(i, 7);
       }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Set_Word(0, -1);
    C.Lay(*this);
    EXPECT_EQ(Usf_Check_Store(), -1);
    EXPECT_EQ(Usf_Store_Used_Words(), -1);
    Usf_Compute_Div();          // walks only what is sound
    Usf_Compute_Attenuation();
    EXPECT_LE(Usf_Nb_Coupes, 10000);
    EXPECT_EQ(Usf_Add_Slice(), -1);  // nothing is inserted into it
    Messages.clear();
    Usf_Ini_Visualisation();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "ERROR | The beam-field data is damaged");
    EXPECT_EQ(Word(0), -1);
    EXPECT_EQ(Usf_Mode, 0);
    EXPECT_TRUE(List.empty());
  }
}

// Selecting a slice puts the acquisition settings of its header back in force; the
// header comes from a file, so a value outside the range of its parameter slot
// (emission frequency 450..10500 kHz, power 0..2, burst 1..255 cycles, period
// 64..100000 us, module scale 0..2^24) leaves the setting in force as it was.
TEST_F(Us_Field_Test, Selecting_A_Slice_Takes_Only_Settings_In_Range) {
  const struct {
    int Word;
    std::int32_t Value;
    Integer* Setting;
    bool Taken;
  } Cases[] = {{6, 4000, &Freq_Emi, true},        {6, 449, &Freq_Emi, false},
               {6, 10501, &Freq_Emi, false},      {7, 2, &US_Power_Level, true},
               {7, 3, &US_Power_Level, false},    {7, -1, &US_Power_Level, false},
               {8, 255, &Burst_Length, true},     {8, 0, &Burst_Length, false},
               {10, 64, &Prf_Periode_us, true},   {10, 0, &Prf_Periode_us, false},
               {10, 300001, &Prf_Periode_us, false}, {12, 2048, &Module_Scale, true},
               {12, -5, &Module_Scale, false}};
  for (const auto& C : Cases) {
    Put_Slice(0, 20, 240, {1, 4, 1});
    // The other settings of the header in range, so that only the case's word varies.
    Set_Word(6, 2000);
    Set_Word(7, 1);
    Set_Word(8, 4);
    Set_Word(10, 500);
    Set_Word(12, 1024);
    Set_Word(C.Word, C.Value);
    Freq_Emi = 1000;
    US_Power_Level = 0;
    Burst_Length = 8;
    Prf_Periode_us = 300;
    Module_Scale = 512;
    const Integer Before = *C.Setting;
    Usf_Ini_Visualisation();
    EXPECT_EQ(*C.Setting, C.Taken ? C.Value : Before) << "word " << C.Word << " = " << C.Value;
    EXPECT_EQ(USF_Slice_Depth, 20);
  }
}

TEST_F(Us_Field_Test, Recall_From_File_Checks_What_The_Reader_Left) {
  Last_Used_FileName = "PRB18";
  Services::File.Read_UFD_File = [] {
    Put_Slice(Put_Slice(0, 20, 240, {1, 4, 1}), 35, 300, {2, 8, 2});
    Freq_Emi = 0;
    return 0;
  };
  EXPECT_EQ(Usf_Recall_From_File(), 0);
  EXPECT_EQ(Captions["Lbl_Usf_File"], "FILE : PRB18");
  EXPECT_TRUE(Visible["Lbl_Usf_File"]);
  EXPECT_EQ(List, (std::vector<std::string>{"20", "35"}));
  EXPECT_EQ(Selected, 0);
  EXPECT_EQ(Usf_Mode, 2);
  EXPECT_EQ(USF_Slice_Depth, 20);
  EXPECT_EQ(Usf_Slice_Nb_Couplets, 3);
  EXPECT_DOUBLE_EQ(Usf_Amp_Norm[2], 1.0);
  EXPECT_DOUBLE_EQ(Usf_Amp_Norm[1], 0.25);
  EXPECT_DOUBLE_EQ(Usf_Xpos[2], 1.0);  // 100 x 0.01 mm

  // A reader that leaves a header of 1,000,000 points.
  Services::File.Read_UFD_File = [] {
    Put_Slice(0, 20, 240, {1, 4, 1});
    Set_Word(1, 1000000);
    return 0;
  };
  EXPECT_EQ(Usf_Recall_From_File(), -3);
  EXPECT_EQ(Word(0), -1);
  EXPECT_EQ(Usf_Mode, 0);

  // A reader that fails: the store is left empty.
  Services::File.Read_UFD_File = [] {
    Set_Word(0, 55);
    return -2;
  };
  EXPECT_EQ(Usf_Recall_From_File(), -2);
  EXPECT_EQ(Usf_Check_Store(), 0);
}

// 12 slices of 10000 points take 12 x 20016 = 240,192 words; a new slice of 9991
// points (16 + 19,982 = 19,998 words, and the end marker) does not fit, unless it
// replaces one of them.
TEST_F(Us_Field_Test, A_Slice_That_Does_Not_Fit_The_Store_Is_Refused_Before_Any_Question) {
  std::int64_t At = 0;
  for (int k = 1; k <= 12; ++k) At = Put_Slice(At, 10 * k, 100, std::vector<int>(10000, 5));
  ASSERT_EQ(Usf_Check_Store(), 12);
  const auto Before = Store_Words();
  Usf_Width = 100000;
  Usf_Step = 1;
  USF_Slice_Depth = 200;
  Usf_Ini_Measure();
  ASSERT_EQ(Usf_Slice_Nb_Couplets, 9991);
  Messages.clear();
  EXPECT_EQ(Usf_Add_Slice(), -1);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "ERROR | The beam-field memory is full");
  EXPECT_EQ(Store_Words(), Before);

  // At 120 mm it replaces a slice of 20,016 words: 240,192 - 20,016 + 19,998 + 1 fits.
  USF_Slice_Depth = 120;
  Messages.clear();
  EXPECT_EQ(Usf_Add_Slice(), 0);
  EXPECT_EQ(Messages.size(), 1u);  // the replacement question only
  EXPECT_EQ(Usf_Check_Store(), 12);
}

TEST_F(Us_Field_Test, Exit_Asks_Only_For_Unsaved_Slices) {
  Scan_Of(3);
  Measure_Slice(20, {1, 2, 1});
  Answers = {2};  // "No": the tool stays with its store
  EXPECT_EQ(Usf_Exit(), -1);
  EXPECT_NE(Ptr_Usf_Base, nullptr);
  EXPECT_EQ(Usf_Check_Store(), 1);
  Answers = {1};
  EXPECT_EQ(Usf_Exit(), 0);
  EXPECT_EQ(Ptr_Usf_Base, nullptr);
  EXPECT_EQ(Usf_Mode, 0);
  EXPECT_EQ(Panel_Log.back(), "hide Pnl_Usf_Main");

  // Right after a start (or a file read) nothing is unsaved: no question.
  ASSERT_EQ(Usf_Init(), 0);
  Messages.clear();
  EXPECT_EQ(Usf_Exit(), 0);
  EXPECT_TRUE(Messages.empty());
}
