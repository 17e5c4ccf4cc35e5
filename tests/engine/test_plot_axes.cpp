// Plot layout and axis set-ups.
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "pack/vector_plot.h"
#include "test_graph_support.h"

using namespace Kel_Init_Graph;
using namespace Orva_Data;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class Plot_Axes : public Graph_Test {
 protected:
  void SetUp() override {
    Graph_Test::SetUp();
    // Acquisition parameters of the cases below.
    Sound_Speed = 1500;
    Prf_Periode_us = 1000;
    Prf_Periode_Max_us = 2000;
    Retard_analog_ns = 500;
    Temps_Mort_Entre_Tir_us = 20;
    Premier_Canal_mm_Min = 3.0;
    Resolution_mm = 2.0;
    Velocity_Prf = 50000;
    Doppler_Frequency_Prf = 2000;
    Velocity_Offset = 0;
    Over_All_Gain_dB = 20;
    FFT_Scale_Pmax = 10;
    Nb_Tir_FFT = 64;
    for (int i = 1; i <= 512; ++i) FFT_Velocities[i] = -500.0 + 15.625 * (i - 1);
    Depths_Tgc = {1, 3, 5, 7, 9};
    Nb_Tgc_Cells = 4;
    for (int i = 1; i <= Max_Gates; ++i) MD_Depths[i] = 10.0 + (i - 1);
    X_Min_Extreme = 2;
    X_Range_Extreme = 40;
    Yv_Min_Extreme = -300;
    Yv_Range_Extreme = 900;
    Yf_Min_Extreme = -1500;
    Yf_Range_Extreme = 2500;
    Ym_Range_Extreme = 4096;
    // Every handler the set-ups wire notes its name and the plot it was called for.
    auto Note = [this](const char* Name) {
      return [this, Name](TObject* Sender) {
        Calls.push_back(std::string(Name) + (Sender == Plot(1) ? " plot 1" : " other"));
      };
    };
    auto& W = Engine_Services::Window;
    W.Module_Scale_Up = Note("Module_Scale_Up");
    W.Module_Scale_Down = Note("Module_Scale_Down");
    W.FFT_Scale_Up = Note("FFT_Scale_Up");
    W.FFT_Scale_Down = Note("FFT_Scale_Down");
    W.Velocity_Offset_Changed = Note("Velocity_Offset_Changed");
    W.Velocity_Offset_Clear = Note("Velocity_Offset_Clear");
    W.MD_Scale_Angle_Up = Note("MD_Scale_Angle_Up");
    W.MD_Scale_Angle_Down = Note("MD_Scale_Angle_Down");
    W.Move_First_Gate = Note("Move_First_Gate");
    W.First_Gate_Origin = Note("First_Gate_Origin");
  }

  // Fires every scale event of plot 1 that is wired.
  void Fire_All_Events() {
    TKel_Plot* P = Plot(1);
    for (TNotifyEvent* E : {&P->On_Arrow_Up_Click, &P->On_Arrow_Down_Click, &P->On_X_Scale_Changed,
                            &P->On_X_Scale_DblClick, &P->On_Y_Scale_Changed, &P->On_Y_Scale_DblClick})
      if (*E) (*E)(P);
  }
};

constexpr int All_Channels = (1 << 1) | (1 << 20);  // Mpx_Mode: running, all channels in one plot set

struct TAxis_Case {
  const char* Name;
  std::function<void()> Globals;
  void (*Init)(TKel_Plot*);
  char Axis;  // 'X' or 'Y'
  double Vmin, Range;
  const char* Legende;
  int Movable;                            // 1 movable, 0 fixed, -1 not set by this set-up
  int Arrows;                             // 1 active, 0 inactive, -1 not set by this set-up
  double Scale_Min, Scale_Max, Scale_Range;  // NaN: not set
  int Nb_Tics_Y;                          // 0: not set
};

// Expected values from the set-ups' formulas with the parameters of the fixture:
//  depth: Depths 5, 7 .. 23 mm over 10 gates; drag span 10 x 2.0 mm = 20;
//    end of listening D = round(1500 x (1000 x 1000 - 500 - 1000 x 20) / 2e6)
//                       = round(734.625) = 735, drag maximum 735 - 20 = 715;
//    assisted: T = 2000 us, D = round(1484.625) = 1485, maximum 1465.
//  spectrum velocity: -500 to FFT_Velocities[64] = -500 + 63 x 15.625 = 484.375.
//  velocity: Velocity_Prf 50000 = 500 mm/s: -(0/128 + 1) x 500 = -500 over 1000,
//    drag limits +-1000; offset 64: -(0.5 + 1) x 500 = -750.
//  frequency: 2000 Hz, offset -64: -(-0.5 + 1) x 2000 = -1000 over 4000; drag limits in
//    Hz like the axis, +-4000.
//  spectrum power: -50 - 20 = -70 over 10 + 50 = 60.
const TAxis_Case Axis_Cases[] = {
    {"depth live", [] {}, Kel_Plot_Depth_X_Scale_Init, 'X', 5, 18, "Depth mm", true, -1, 3, 715, 20, 0},
    {"depth assisted", [] { Assisted_Mode = true; }, Kel_Plot_Depth_X_Scale_Init, 'X', 5, 18, "Depth mm", true, -1, 3,
     1465, 20, 0},
    {"depth playback", [] { Cine_Mode = true; }, Kel_Plot_Depth_X_Scale_Init, 'X', 5, 18, "Depth mm", false, -1, NaN,
     NaN, NaN, 0},
    {"depth all channels", [] { Mpx_Mode = All_Channels; }, Kel_Plot_Depth_X_Scale_Init, 'X', 2, 40, "Depth mm",
     false, -1, NaN, NaN, NaN, 0},
    {"spectrum velocity", [] {}, Kel_Plot_Velocity_X_Scale_Init, 'X', -500, 984.375, "Velocity mm/s", false, -1, NaN,
     NaN, NaN, 0},
    {"TGC depth", [] {}, Kel_Plot_Depth_TGC_X_Scale_Init, 'X', 1, 6, "Depth mm", false, -1, NaN, NaN, NaN, 0},
    {"multi-dimensional depth", [] {}, Kel_Plot_MD_Depth_Scale_Init, 'X', 10, 9, "Depth mm", false, -1, NaN, NaN, NaN,
     0},
    {"energy amplitude", [] { Measured_Data = 31; }, Kel_Plot_Module_Y_Scale_Init, 'Y', 0, 1024, "Energy amplitude",
     false, 1, NaN, NaN, NaN, 8},
    {"echo amplitude playback", [] { Measured_Data = 30; Cine_Mode = true; }, Kel_Plot_Module_Y_Scale_Init, 'Y', 0,
     1024, "Echo amplitude", false, 0, NaN, NaN, NaN, 8},
    {"amplitude all channels", [] { Mpx_Mode = All_Channels; Measured_Data = 2; }, Kel_Plot_Module_Y_Scale_Init, 'Y',
     0, 4096, "Energy amplitude", false, 0, NaN, NaN, NaN, 8},
    {"gain", [] {}, Kel_Plot_TGC_Y_Scale_Init, 'Y', -40, 80, "TGC [dB]", -1, 0, NaN, NaN, NaN, 8},
    {"spectrum live", [] {}, Kel_Plot_Spectrum_Y_Scale_Init, 'Y', -70, 60, "Power spectrum dBm", false, 1, NaN, NaN,
     NaN, 8},
    {"spectrum playback", [] { Cine_Mode = true; }, Kel_Plot_Spectrum_Y_Scale_Init, 'Y', -70, 60,
     "Power spectrum dBm", false, 0, NaN, NaN, NaN, 8},
    {"velocity", [] {}, Kel_Plot_Velocity_Y_Scale_Init, 'Y', -500, 1000, "Velocity mm/s", true, 0, -1000, 1000, 1000,
     8},
    {"velocity offset 64", [] { Velocity_Offset = 64; }, Kel_Plot_Velocity_Y_Scale_Init, 'Y', -750, 1000,
     "Velocity mm/s", true, 0, -1000, 1000, 1000, 8},
    {"velocity all channels", [] { Mpx_Mode = All_Channels; }, Kel_Plot_Velocity_Y_Scale_Init, 'Y', -300, 900,
     "Velocity mm/s", false, -1, NaN, NaN, NaN, 8},
    {"frequency", [] { Velocity_Offset = -64; }, Kel_Plot_Frequency_Y_Scale_Init, 'Y', -1000, 4000, "Frequency Hz",
     true, 0, -4000, 4000, 4000, 8},
    {"frequency all channels", [] { Mpx_Mode = All_Channels; }, Kel_Plot_Frequency_Y_Scale_Init, 'Y', -1500, 2500,
     "Frequency Hz", false, -1, NaN, NaN, NaN, 8},
};

TEST_F(Plot_Axes, Each_Axis_Gets_Its_Minimum_Range_Legend_And_Movability) {
  for (const TAxis_Case& K : Axis_Cases) {
    SCOPED_TRACE(K.Name);
    SetUp();  // fresh plots and parameters for each case
    TKel_Plot* P = Plot(1);
    // Start from the opposite of what is expected, so that each set-up must write it.
    P->SetMovable_X_Scale(K.Movable != 1);
    P->SetMovable_Y_Scale(K.Movable != 1);
    P->SetActive_Y_Arrows(K.Arrows != 1);
    P->SetNb_Tics_Y(3);
    K.Globals();
    K.Init(P);
    const auto& R = Ref(1);
    if (K.Axis == 'X') {
      EXPECT_DOUBLE_EQ(R.Vmin_X, K.Vmin);
      EXPECT_DOUBLE_EQ(R.Range_X, K.Range);
      EXPECT_EQ(R.Legende_X, K.Legende);
      if (K.Movable >= 0) {
        EXPECT_EQ(P->Movable_X_Scale(), K.Movable == 1);
      }
      if (!std::isnan(K.Scale_Min)) {
        EXPECT_DOUBLE_EQ(R.Scale_X_Min, K.Scale_Min);
        EXPECT_DOUBLE_EQ(R.Scale_X_Max, K.Scale_Max);
        EXPECT_DOUBLE_EQ(R.Scale_X_Range, K.Scale_Range);
      }
    } else {
      EXPECT_DOUBLE_EQ(R.Vmin_Y, K.Vmin);
      EXPECT_DOUBLE_EQ(R.Range_Y, K.Range);
      EXPECT_EQ(P->XY_Curves[1].Legende_Y, K.Legende);
      if (K.Movable >= 0) {
        EXPECT_EQ(P->Movable_Y_Scale(), K.Movable == 1);
      }
      if (!std::isnan(K.Scale_Min)) {
        EXPECT_DOUBLE_EQ(R.Scale_Y_Min, K.Scale_Min);
        EXPECT_DOUBLE_EQ(R.Scale_Y_Max, K.Scale_Max);
        EXPECT_DOUBLE_EQ(R.Scale_Y_Range, K.Scale_Range);
      }
    }
    if (K.Arrows >= 0) {
      EXPECT_EQ(P->Active_Y_Arrows(), K.Arrows == 1);
    }
    if (K.Nb_Tics_Y > 0) {
      EXPECT_EQ(P->Nb_Tics_Y(), K.Nb_Tics_Y);
    }
    TearDown();
  }
}

TEST_F(Plot_Axes, Scale_Events_Reach_The_Window_Handlers) {
  const struct {
    void (*Init)(TKel_Plot*);
    std::vector<std::string> Expected;
  } Cases[] = {
      {Kel_Plot_Depth_X_Scale_Init, {"Move_First_Gate plot 1", "First_Gate_Origin plot 1"}},
      {Kel_Plot_Module_Y_Scale_Init, {"Module_Scale_Up plot 1", "Module_Scale_Down plot 1"}},
      {Kel_Plot_Spectrum_Y_Scale_Init, {"FFT_Scale_Up plot 1", "FFT_Scale_Down plot 1"}},
      {Kel_Plot_Velocity_Y_Scale_Init, {"Velocity_Offset_Changed plot 1", "Velocity_Offset_Clear plot 1"}},
      {Kel_Plot_Frequency_Y_Scale_Init, {"Velocity_Offset_Changed plot 1", "Velocity_Offset_Clear plot 1"}},
      {[](TKel_Plot* G) { Kel_Plot_MD_Echo_Scale_Init(G, 1); },
       {"Module_Scale_Up plot 1", "Module_Scale_Down plot 1"}},
      {[](TKel_Plot* G) { Kel_Plot_MD_Frequency_Scale_Init(G, 1); },
       {"MD_Scale_Angle_Up plot 1", "MD_Scale_Angle_Down plot 1", "Velocity_Offset_Changed plot 1",
        "Velocity_Offset_Clear plot 1"}},
  };
  for (const auto& K : Cases) {
    TKel_Plot* P = Plot(1);
    P->On_Arrow_Up_Click = P->On_Arrow_Down_Click = P->On_X_Scale_Changed = P->On_X_Scale_DblClick =
        P->On_Y_Scale_Changed = P->On_Y_Scale_DblClick = nullptr;
    Calls.clear();
    K.Init(P);
    Fire_All_Events();
    EXPECT_EQ(Calls, K.Expected);
  }
}

TEST_F(Plot_Axes, Model_5000_Group_Covers_The_Displayed_Channels) {
  Kel_Model = 5000;
  KEL5000_Mod_Fct1 = 1;
  Current_Group = 2;  // channels 5 to 8
  KEL5000_Group_Mode[2] = (1 << 4) | (1 << 5);  // channels 5 and 6 shown
  Channels_Para_Fct.assign(16 * Para_Block_Size, 0);
  auto Slot = [](int Ch, int S) -> Integer& { return Channels_Para_Fct[(Ch - 1) * Para_Block_Size + S]; };
  Slot(5, 21) = 512;
  Slot(6, 21) = 2048;
  Slot(7, 21) = 8192;  // not shown
  Slot(5, 15) = 1000, Slot(5, 20) = 0, Slot(5, 22) = 0;
  Slot(6, 15) = 2000, Slot(6, 20) = 60, Slot(6, 22) = 64;
  Freq_Emi = 4000000;

  Kel_Plot_Module_Y_Scale_Init(Plot(1));
  EXPECT_EQ(Ref(1).Range_Y, 2048);
  EXPECT_TRUE(Plot(1)->Active_Y_Arrows());

  // Channel 5: Vny = 1000 x 1000 x 1500 / (1000 x 4 pi x 4e6 x cos 0) = V, window -V .. V.
  // Channel 6: twice the scale angle at cos 60 = 1/2: 4V, offset 64: from -(0.5 + 1) x 4V
  // = -6V to -6V + 8V = 2V. The axis: -6V over 8V, drag limits +-8V.
  const double V = 1000.0 * 1000 * 1500 / (1000.0 * 4 * std::numbers::pi * 4e6);
  Kel_Plot_Velocity_Y_Scale_Init(Plot(1));
  EXPECT_NEAR(Ref(1).Vmin_Y, -6 * V, 1e-9);
  EXPECT_NEAR(Ref(1).Range_Y, 8 * V, 1e-9);
  EXPECT_NEAR(Ref(1).Scale_Y_Min, -8 * V, 1e-9);
  EXPECT_NEAR(Ref(1).Scale_Y_Max, 8 * V, 1e-9);
  EXPECT_NEAR(Ref(1).Scale_Y_Range, 8 * V, 1e-9);
  EXPECT_TRUE(Plot(1)->Movable_Y_Scale());

  // No usable window (zero frequency from a damaged block): the current channel's.
  Freq_Emi = 0;
  Kel_Plot_Velocity_Y_Scale_Init(Plot(1));
  EXPECT_DOUBLE_EQ(Ref(1).Vmin_Y, -500);
  EXPECT_DOUBLE_EQ(Ref(1).Range_Y, 1000);
  Channels_Para_Fct.clear();
}

TEST_F(Plot_Axes, Receiver_Axes) {
  MD_Module_Scale_Tr3 = 700;
  Kel_Plot_MD_Echo_Scale_Init(Plot(1), 3);
  EXPECT_EQ(Ref(1).Legende_Y, "REC3 Module");
  EXPECT_EQ(Ref(1).Vmin_Y, 0);
  EXPECT_EQ(Ref(1).Range_Y, 700);
  EXPECT_FALSE(Plot(1)->Movable_Y_Scale());

  // C Hz per code, offset O: from (-127 - O) x C to (127 - O) x C.
  Coded_Value_To_Frequency_For_Tr2 = 10;
  Coded_Value_To_Frequency_Dealiazed_TR2 = 4;
  Tr2_Frequency_Offset = 27;
  const struct {
    int Alias_1, Alias_2;
    bool Assisted;
    double Vmin, Range, C;
  } Cases[] = {
      {0, 0, false, -1540, 2540, 10},               // -154 x 10, 100 x 10
      {1, 0, false, -616, 1016, 4},                 // dual PRF: de-aliased factor
      {5, 3 << 24, true, -4620, 7620, 10},          // jump correction: x 3
  };
  for (const auto& K : Cases) {
    Aliasing_Ctrl_1 = K.Alias_1;
    Aliasing_Ctrl_2 = K.Alias_2;
    Assisted_Mode = K.Assisted;
    Kel_Plot_MD_Frequency_Scale_Init(Plot(1), 2);
    EXPECT_EQ(Ref(1).Legende_Y, "REC2 Frequency [Hz]");
    EXPECT_DOUBLE_EQ(Ref(1).Vmin_Y, K.Vmin);
    EXPECT_DOUBLE_EQ(Ref(1).Range_Y, K.Range);
    EXPECT_DOUBLE_EQ(Ref(1).Scale_Y_Min, -255 * K.C);
    EXPECT_DOUBLE_EQ(Ref(1).Scale_Y_Max, 255 * K.C);
    EXPECT_DOUBLE_EQ(Ref(1).Scale_Y_Range, 255 * K.C);
    EXPECT_TRUE(Plot(1)->Movable_Y_Scale());
    EXPECT_EQ(Plot(1)->Active_Y_Arrows(), !K.Assisted);
  }

  // Velocity components: -0.1 x S over 0.2 x S.
  MD_Vx_Scale = 500, MD_Vy_Scale = 1000, MD_Vz_Scale = 2000;
  Mpx_Mode = 4;  // two receivers
  Kel_Plot_MD_Velocity_Scale_Init();
  EXPECT_EQ(Ref(1).Legende_Y, "Vy mm/s");
  EXPECT_DOUBLE_EQ(Ref(1).Vmin_Y, -100);
  EXPECT_DOUBLE_EQ(Ref(1).Range_Y, 200);
  EXPECT_EQ(Ref(2).Legende_Y, "Vz mm/s");
  EXPECT_DOUBLE_EQ(Ref(2).Range_Y, 400);
  Mpx_Mode = 12;  // three receivers
  Kel_Plot_MD_Velocity_Scale_Init();
  EXPECT_EQ(Ref(1).Legende_Y, "Vx mm/s");
  EXPECT_DOUBLE_EQ(Ref(1).Range_Y, 100);
  EXPECT_EQ(Ref(3).Legende_Y, "Vz mm/s");
  EXPECT_DOUBLE_EQ(Ref(3).Vmin_Y, -200);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FALSE(Plot(i)->Movable_Y_Scale());
    EXPECT_FALSE(Plot(i)->Active_Y_Arrows());
  }
}

TEST_F(Plot_Axes, Arrangement_Follows_Display_Mode) {
  // Free area: 600 high from row 50, 1000 wide.
  const struct {
    const char* Name;
    int Mode, N, Info_Byte, Mpx;
    int Left[3], Top[3], Width, Height, Tics_X, Tics_Y;
  } Cases[] = {
      // stacked: 600 div 2 - 20 = 280 high, the second 20 below the first
      {"stacked 2", 2, 2, 0, 0, {10, 10}, {60, 360}, 980, 280, 8, 4},
      {"stacked 3", 2, 3, 0, 0, {10, 10, 10}, {60, 260, 460}, 980, 180, 8, 2},
      // side by side: 1000 div 2 - 20 = 480 wide
      {"side by side 2", 0, 2, 0, 0, {10, 510}, {60, 60}, 480, 580, 4, 8},
      {"side by side 1", 0, 1, 0, 0, {10}, {60}, 980, 580, 8, 8},
      // fast-access panel 200 wide: from 210, (1000 - 200) div 2 - 20 = 380 wide
      {"fast access", 0, 2, 4, 0, {210, 610}, {60, 60}, 380, 580, 4, 8},
      // multi-dimensional panel, 150 wide: 1000 - 150 - 20 = 830
      {"fast access MD", 2, 1, 4, 4, {160}, {60}, 830, 580, 8, 8},
      // while the multiplexer runs the panel is not counted
      {"fast access multiplexer", 0, 1, 4, 2, {10}, {60}, 980, 580, 8, 8},
  };
  for (const auto& K : Cases) {
    SCOPED_TRACE(K.Name);
    Display_Info_Byte = K.Info_Byte;
    Mpx_Mode = K.Mpx;
    Size_Kel_Plot(K.Mode, K.N);
    for (int i = 1; i <= K.N; ++i) {
      EXPECT_EQ(Plot(i)->Left(), K.Left[i - 1]);
      EXPECT_EQ(Plot(i)->Top(), K.Top[i - 1]);
      EXPECT_EQ(Plot(i)->Width(), K.Width);
      EXPECT_EQ(Plot(i)->Height(), K.Height);
      EXPECT_EQ(Plot(i)->Nb_Tics_X(), K.Tics_X);
      EXPECT_EQ(Plot(i)->Nb_Tics_Y(), K.Tics_Y);
    }
  }
  // Assisted mode: the panel is not counted.
  Display_Info_Byte = 4;
  Mpx_Mode = 0;
  Assisted_Mode = true;
  Size_Kel_Plot(0, 1);
  EXPECT_EQ(Plot(1)->Left(), 10);

  // Vector plots: the whole client width, the fast-access panel ignored.
  vector_plot::TVector_Plot V1(nullptr), V2(nullptr);
  Engine_Services::Window.Vectors_Plot = [&](int i) -> TVector_Plot* { return i == 1 ? &V1 : i == 2 ? &V2 : nullptr; };
  Size_Vectors_Plot(2, 2);
  EXPECT_EQ(V1.Top(), 60);
  EXPECT_EQ(V2.Top(), 360);
  EXPECT_EQ(V2.Left(), 10);
  EXPECT_EQ(V2.Width(), 980);
  EXPECT_EQ(V2.Height(), 280);
  Size_Vectors_Plot(0, 2);
  EXPECT_EQ(V2.Left(), 510);
  EXPECT_EQ(V2.Width(), 480);
  EXPECT_EQ(V2.Height(), 580);
}

TEST_F(Plot_Axes, Bad_Inputs_Stay_Bounded) {
  // A plot count of 0 lays out one plot (no division by zero); more than ten, ten;
  // every plot keeps at least one tick interval.
  Size_Kel_Plot(2, 0);
  EXPECT_EQ(Plot(1)->Height(), 580);
  Size_Kel_Plot(2, 40);
  EXPECT_EQ(Plot(1)->Height(), 600 / 10 - 20);
  EXPECT_EQ(Plot(1)->Nb_Tics_Y(), 1);
  // A window too small for the plots: sizes of 0, not negative.
  Engine_Services::Window.Plot_Area = [] { return TPlot_Area{50, 40, 15, 0, 0}; };
  Size_Kel_Plot(0, 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(Plot(i)->Width(), 0);
    EXPECT_EQ(Plot(i)->Height(), 0);
  }
  // Values that are not numbers or gate counts beyond the tables do not reach the plot.
  Depths[1] = NaN;
  Nb_Gates = 5000;
  Kel_Plot_Depth_X_Scale_Init(Plot(2));
  EXPECT_TRUE(std::isfinite(Ref(2).Vmin_X));
  EXPECT_TRUE(std::isfinite(Ref(2).Range_X));
  Nb_Tir_FFT = 100000;
  Kel_Plot_Velocity_X_Scale_Init(Plot(2));
  EXPECT_DOUBLE_EQ(Ref(2).Range_X, 511 * 15.625);
  Depths_Tgc.clear();
  Kel_Plot_Depth_TGC_X_Scale_Init(Plot(2));
  EXPECT_EQ(Ref(2).Range_X, 0);
  Plot(2)->Resize();  // the plot takes the zero range as 1
  EXPECT_GE(Plot(2)->NTics_X(), 1);
  Kel_Plot_MD_Echo_Scale_Init(Plot(2), 4);  // no receiver 4: nothing
  EXPECT_NE(Ref(2).Legende_Y, "REC4 Module");
  Kel_Plot_Module_Y_Scale_Init(nullptr);
}

}  // namespace
