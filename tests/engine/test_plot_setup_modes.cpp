// Plot set-up by measured-data mode: the rows with their own plots (spectrum cursor,
// time traces, gain displays, raw IQ, sound speed, histograms, history, the
// multi-dimensional axes and the vector plot), the limits of the store, the running
// multiplexer and the all-channel display.
//
// The fake window's free area is 1000 x 600 pixels below row 50 (fixture); two plots
// side by side are 480 pixels wide, a plot alone from the left edge (10) to 20 pixels
// short of the right edge is 970.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/Run_Applic.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "test_plot_setup_fixture.h"

using namespace Kel_Init_Graph;
using namespace Orva_Data;

namespace {

using Calls_List = std::vector<std::string>;

TEST_F(Plot_Setup_Test, Spectrum_Places_One_Cursor_On_Record_1) {
  Measured_Data = 32;
  Cursor_On_Gate[1] = 7;
  Set_Up_Plots();
  EXPECT_TRUE(Show_Cursors);
  EXPECT_EQ(Calls, (Calls_List{"Remove_All_Cursors", "Add_Cursor 1 7"}));
  const TOrva_Curves& S = Orva_Curves[2];
  EXPECT_EQ(S.Nb_Values, 5);  // Nb_Tir_FFT
  EXPECT_EQ(S.X_Legende, "Velocity = ");
  EXPECT_EQ(S.X_Unit, "mm/s");
  EXPECT_EQ(S.Y_Legende, "Power = ");
  EXPECT_EQ(S.Y_Unit, "dBm");
}

TEST_F(Plot_Setup_Test, Velocity_Trace_Axes) {
  Measured_Data = 33;
  Velocity_Offset = 64;
  Set_Up_Plots();
  TKel_Plot* G = Plot(2);
  EXPECT_EQ(Ref(2).Legende_X, "Time [s]");
  EXPECT_EQ(Ref(2).Legende_Y, "Velocity mm/s");
  EXPECT_EQ(Ref(2).Vmin_X, 0.0);
  EXPECT_EQ(Ref(2).Range_X, 10.0);   // FT_Time_Scale 10000 ms
  EXPECT_EQ(Ref(2).Vmin_Y, -750.0);  // -(64 / 128 + 1) x 500 mm/s
  EXPECT_EQ(Ref(2).Range_Y, 1000.0);
  EXPECT_FALSE(G->Movable_X_Scale() || G->Movable_Y_Scale() || G->Active_Y_Arrows());
  // The trace follows record 1 at the first cursor gate.
  EXPECT_EQ(Calls, (Calls_List{"Remove_All_Cursors", "Add_Cursor 1 1"}));

  // Playback without a recorded block: the time span is that of a time stamp 0, 1 ms.
  Cine_Mode = true;
  Calls.clear();
  Set_Up_Plots();
  EXPECT_EQ(FT_Time_Scale, 1);
  EXPECT_EQ(Ref(2).Range_X, 0.001);
}

TEST_F(Plot_Setup_Test, Flow_Trace_Axes) {
  struct TCase {
    int Ctrl;
    const char* Legende;
  };
  for (const TCase& C : {TCase{0, "Flow rate ml/min"}, TCase{1, "Flow rate ml/s"}, TCase{2, "Flow rate dl/s"},
                         TCase{3, "as before"}}) {
    Measured_Data = 36;
    Ctrl_Flow_Rate = 16 + C.Ctrl;  // only the low four bits choose the unit
    Ref(2).Legende_Y = "as before";
    Set_Up_Plots();
    EXPECT_EQ(Ref(2).Legende_Y, C.Legende) << C.Ctrl;
    EXPECT_EQ(Ref(2).Legende_X, "Time [s]");
    EXPECT_EQ(Ref(2).Range_X, 10.0);
    EXPECT_EQ(Ref(2).Vmin_Y, -500.0);
    EXPECT_EQ(Ref(2).Range_Y, 1000.0);
  }
  // Flow section between cursors 1 and 2 (gates 1 and 2), on record 1.
  EXPECT_EQ(Calls.back(), "Add_Cursor 1 2");
}

TEST_F(Plot_Setup_Test, Gain_Display_With_Custom_Range) {
  Measured_Data = 35;
  Tgc_Mode = 3;
  Set_Up_Plots();
  const TOrva_Curves& T = Orva_Curves[2];
  EXPECT_EQ(T.Y_Legende, "TGC");
  EXPECT_EQ(T.Y_Unit, "dB");
  EXPECT_EQ(T.Nb_Values, 3);  // Nb_Tgc_Cells
  EXPECT_EQ(Orva_Curves[1].Y_Legende, "Echo amplitude");
  // Plot curve 2 of plot 1: the custom gates 3..6 in yellow, between two cursors.
  EXPECT_EQ(Plot(1)->XY_Curves[2].Color, 0x0000FFFF);
  EXPECT_EQ(Plot(1)->Next_Free_Curve(), 3);
  EXPECT_EQ(Depths_Tgc_Custom, (std::vector<double>{9, 11, 13, 15}));
  EXPECT_TRUE(Show_Cursors);
  EXPECT_EQ(Calls, (Calls_List{"Remove_All_Cursors", "Add_Cursor 1 3", "Add_Cursor 1 6"}));
}

// The two cursors of the custom range are red (first gate) and blue (last gate), as the
// panel's help names them, whatever colours the channel table gives new cursors.
TEST_F(Plot_Setup_Test, Custom_Range_Cursors_Are_Red_And_Blue) {
  Measured_Data = 34;
  Tgc_Mode = 3;
  int Added = 0;
  Engine_Services::Window.Add_Cursor = [&](int Nc, int Ng) {
    TOrva_Curves& C = Orva_Data::Orva_Curves[Nc];
    ++Added;
    C.Kel_Plot->Add_New_Cursor(C.No_Curve_Kel_Plot, Ng, 8, Orva_Data::Color_Channel[Added]);
  };
  Set_Up_Plots();
  ASSERT_EQ(Plot(1)->Nb_Cursors(), 2);
  EXPECT_EQ(Plot(1)->Cursors[1].On_Gate, 3);
  EXPECT_EQ(Plot(1)->Cursors[1].Color, 0x000000FF);
  EXPECT_EQ(Plot(1)->Cursors[2].On_Gate, 6);
  EXPECT_EQ(Plot(1)->Cursors[2].Color, 0x00FF0000);
}

TEST_F(Plot_Setup_Test, Gain_Record_Test_Halves_Long_Tables) {
  Measured_Data = 28;
  Nb_Tgc_Cells = 1200;
  Set_Up_Plots();
  EXPECT_EQ(Orva_Curves[1].Nb_Values, 600);
  EXPECT_EQ(Ref(1).Legende_X, "Indice");
  EXPECT_EQ(Ref(1).Legende_Y, "Amplitude");
  // Cells at (2 + k) x 1.5 mm: 3 to 1801.5.
  EXPECT_EQ(Ref(1).Vmin_X, 3.0);
  EXPECT_EQ(Ref(1).Range_X, 1798.5);
  EXPECT_EQ(Ref(1).Vmin_Y, 0.0);
  EXPECT_EQ(Ref(1).Range_Y, 300.0);
  EXPECT_EQ(Plot(1)->Width(), 970);
  EXPECT_FALSE(Plot(1)->Movable_X_Scale() || Plot(1)->Movable_Y_Scale() || Plot(1)->Active_Y_Arrows());
}

TEST_F(Plot_Setup_Test, Raw_IQ_Scale_Colours_And_Axis) {
  // Full scale by model and bits 25-26.
  struct TScale {
    int Model, Bits, Scale;
  };
  for (const TScale& S : {TScale{3010, 3, 50}, TScale{4000, 1, 200}, TScale{4000, 3, 2048}, TScale{5000, 1, 500},
                          TScale{5000, 2, 2000}}) {
    Kel_Model = S.Model;
    KEL4000_Mod_Fct1 = KEL5000_Mod_Fct1 = S.Bits << 25;
    Measured_Data = 29;
    Set_Up_Plots();
    EXPECT_EQ(IQ_Scale, S.Scale) << S.Model << " " << S.Bits;
  }
  // Model 5000 (bits 25-26 = 2) along the emissions: X from 1 over Acqui_IQ_Nprf, the
  // channel colour divided by the record number; not shown without the group bits.
  KEL5000_Dbg_1 = INT_MIN;  // bit 31
  Set_Up_Plots();
  EXPECT_EQ(Ref(1).Vmin_X, 1.0);
  EXPECT_EQ(Ref(1).Range_X, 100.0);
  EXPECT_EQ(Ref(1).Vmin_Y, -2000.0);
  EXPECT_EQ(Ref(1).Range_Y, 4000.0);
  EXPECT_EQ(Ref(1).Legende_X, "Depth mm");
  EXPECT_EQ(Plot(1)->Width(), 970);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(Orva_Curves[i].Color, 0x10 / i);
    EXPECT_EQ(Orva_Curves[i].Nb_Values, 100);
    EXPECT_EQ(Orva_Curves[i].Status & 3u, 1u);
    EXPECT_EQ(Orva_Curves[i].Y_Legende, "Amplitude = ");
  }
  // Along the gates: gate 1 (5 mm) to gate Acqui_IQ_Nb_Gates (6: 15 mm).
  KEL5000_Dbg_1 = 0;
  Acqui_IQ_Nb_Gates = 6;
  Set_Up_Plots();
  EXPECT_EQ(Ref(1).Vmin_X, 5.0);
  EXPECT_EQ(Ref(1).Range_X, 10.0);
  EXPECT_EQ(Orva_Curves[1].Nb_Values, 6);
}

// The plots laid out alone (raw IQ, gain-record test) beside the fast-access panel: they
// start right of it and end 20 pixels short of the window's right edge (1000), and every
// depth label lies whole inside the plot. Panel hidden: left 10, width 1000 - 10 - 20 =
// 970; single-channel panel (200) shown: left 10 + 200 = 210, width 1000 - 210 - 20 =
// 770; multi-dimensional panel (150): left 160, width 820.
TEST_F(Plot_Setup_Test, Plot_Alone_Stays_Inside_The_Window_Beside_The_Fast_Access_Panel) {
  struct TCase {
    Integer Md;
    int Info_Byte;
    Integer Mpx;
    int Left, Width;
  };
  Kel_Model = 5000;
  Acqui_IQ_Nb_Gates = 6;  // 5 to 15 mm: the last tick at the axis' end
  for (const TCase& K : {TCase{29, 0, 0, 10, 970}, TCase{29, 4, 0, 210, 770}, TCase{29, 4, 4, 160, 820},
                         TCase{28, 0, 0, 10, 970}, TCase{28, 4, 0, 210, 770}}) {
    Measured_Data = K.Md;
    Display_Info_Byte = K.Info_Byte;
    Mpx_Mode = K.Mpx;
    Set_Up_Plots();
    TKel_Plot* G = Plot(1);
    const std::string Case = std::to_string(K.Md) + " info " + std::to_string(K.Info_Byte) + " mpx " + std::to_string(K.Mpx);
    EXPECT_EQ(G->Left(), K.Left) << Case;
    EXPECT_EQ(G->Width(), K.Width) << Case;
    EXPECT_LE(G->Left() + G->Width(), Client_Width) << Case;
    // The labels as the plot draws them, centred on their grid line: whole inside the
    // plot and inside the window.
    TCanvas* C = G->Canvas();
    C->Font()->Assign(*G->Font_Value());
    ASSERT_GE(G->NTics_X(), 2) << Case;
    for (int i = 1; i <= G->NTics_X(); ++i) {
      const int w = C->TextWidth(FloatToStrF(G->Vtic_X(i), ffFixed, 10, G->Ndigits_X()));
      const int From = G->X_Grid(i) - w / 2;
      EXPECT_GE(From, 0) << Case << " label " << i;
      EXPECT_LE(From + w, G->Width()) << Case << " label " << i;
      EXPECT_LE(G->Left() + From + w, Client_Width) << Case << " label " << i;
    }
  }
  Mpx_Mode = 0;
}

TEST_F(Plot_Setup_Test, Sound_Speed_Views) {
  Measured_Data = 4;
  Sound_Speed_Mode_Fct = 2;  // phase
  Set_Up_Plots();
  EXPECT_EQ(Ref(1).Legende_Y, "Phase shift");
  EXPECT_EQ(Ref(1).Vmin_Y, -180.0);
  EXPECT_EQ(Ref(1).Range_Y, 360.0);
  EXPECT_EQ(Plot(1)->Width(), 485);  // (1000 - 30) div 2
  EXPECT_EQ(Orva_Curves[1].Y_Legende, "Phase Shift = ");
  Sound_Speed_Mode_Fct = 1;  // echo
  Set_Up_Plots();
  EXPECT_EQ(Ref(1).Legende_Y, "Echo");
  EXPECT_EQ(Ref(1).Range_Y, 2048.0);  // AD_Vmax
  EXPECT_EQ(Orva_Curves[1].Y_Legende, "Amplitude = ");
  EXPECT_TRUE(Plot(1)->Visible());
  Sound_Speed_Mode_Fct = 3;  // measured value only
  Set_Up_Plots();
  EXPECT_FALSE(Plot(1)->Visible());
  EXPECT_EQ(Orva_Curves[1].Status & 3u, 3u);
}

TEST_F(Plot_Setup_Test, Histogram_Mapping_Spans_Plot_2) {
  Measured_Data = 38;
  Set_Up_Plots();
  TKel_Plot* G = Plot(2);
  const int N = 16, M = 10;
  const double T = G->Yorg() - G->Lg_Axe_Y(), B = G->Yorg() - std::nearbyint(G->Lg_Axe_Y() / 16.0);
  const double R = G->Xorg() + G->Lg_Axe_X() - std::nearbyint(G->Lg_Axe_X() / 10.0);
  EXPECT_DOUBLE_EQ(Histo_Dx, G->Lg_Axe_X() / 10.0);
  EXPECT_DOUBLE_EQ(Histo_Dy, G->Lg_Axe_Y() / 16.0);
  // Class 1 at the top, class N one cell above the bottom; gate 1 at the origin,
  // gate M one cell before the axis end.
  EXPECT_NEAR(Histo_K1 * 1 - Histo_K2, T, 1e-9);
  EXPECT_NEAR(Histo_K1 * N - Histo_K2, B, 1e-9);
  EXPECT_NEAR(Histo_K3 * 1 - Histo_K4, G->Xorg(), 1e-9);
  EXPECT_NEAR(Histo_K3 * M - Histo_K4, R, 1e-9);
  // Echo amplitudes 0..Module_Scale in 16 classes.
  EXPECT_EQ(Histo_Vmin, 0.0);
  EXPECT_EQ(Histo_Vmax, 1024.0);
  EXPECT_EQ(Histo_Cell_Size, 64.0);
}

TEST_F(Plot_Setup_Test, Time_Space_History) {
  Measured_Data = 50;
  Set_Up_Plots();
  // One profile per pixel column of plot 2 as first laid out (before its scales).
  TKel_Plot* G = Plot(2);
  const int n = History_Nb_Profiles;
  EXPECT_GT(n, G->Lg_Axe_X() - 40);
  EXPECT_LE(n, std::min(G->Lg_Axe_X() + 40, 1000));
  EXPECT_EQ(History_Time[2], 2.5);  // Approx_TBP_us 2500
  EXPECT_EQ(History_Time_Scale, 2.5 * n);
  EXPECT_EQ(History_Indice, 1);
  EXPECT_EQ(Lg_Color_Plot, G->Lg_Axe_Y() / 10);
  EXPECT_EQ(Ref(2).Legende_X, "Time [ms]");
  EXPECT_EQ(Ref(2).Range_X, 2.5 * (n - 1));
  EXPECT_EQ(Ref(2).Legende_Y, "Depth [mm] ");
  EXPECT_EQ(Ref(2).Vmin_Y, 5.0);
  EXPECT_EQ(Ref(2).Range_Y, 18.0);  // gates 1..10: 5 to 23 mm
  EXPECT_FALSE(G->Movable_X_Scale() || G->Movable_Y_Scale());

  // A window too narrow for plot 2: one profile, not none.
  Engine_Services::Window.Plot_Area = [] { return TPlot_Area{50, 650, 40, 0, 0}; };
  Set_Up_Plots();
  EXPECT_EQ(History_Nb_Profiles, 1);
  EXPECT_EQ(History_Time_Scale, 2.5);
}

TEST_F(Plot_Setup_Test, Modulus_And_Angle_Axes) {
  MD_Depths[10] = 19;
  Measured_Data = 63;
  Mpx_Mode = 4 | 8;
  Current_Channel = 3;
  Set_Up_Plots();
  struct TAxis {
    const char* Legende;
    double Vmin, Range;
  };
  const TAxis Axes[] = {{"Module mm/s", -200, 400}, {"Azimut deg", -180, 360}, {"Elevation deg", -90, 180}};
  for (int p = 1; p <= 3; ++p) {
    EXPECT_EQ(Ref(p).Legende_Y, Axes[p - 1].Legende);
    EXPECT_EQ(Ref(p).Vmin_Y, Axes[p - 1].Vmin);
    EXPECT_EQ(Ref(p).Range_Y, Axes[p - 1].Range);
    EXPECT_EQ(Ref(p).Vmin_X, 10.0);  // multi-dimensional depths
    EXPECT_FALSE(Plot(p)->Movable_Y_Scale() || Plot(p)->Active_Y_Arrows());
  }
  // Outputs 4, 5, 6: modulus, azimuth, elevation, in the colour of channel 1.
  EXPECT_EQ(Orva_Curves[4].Y_Legende, "Module = ");
  EXPECT_EQ(Orva_Curves[4].Y_Unit, " mm/s");
  EXPECT_EQ(Orva_Curves[6].Y_Legende, "Phase = ");
  EXPECT_EQ(Orva_Curves[6].Y_Unit, " Deg");
  EXPECT_EQ(Orva_Curves[6].X_Legende, "Depth = ");
  for (int Nf = 4; Nf <= 6; ++Nf) EXPECT_EQ(Orva_Curves[Nf].Color, Color_Channel[1]);
}

TEST_F(Plot_Setup_Test, Vector_Plot_Of_The_Velocity_Modes) {
  int Updates = 0;
  Engine_Services::Window.MD_Vectors_Scale_Update = [&Updates](TObject*) { ++Updates; };
  Measured_Data = 42;
  Mpx_Mode = 4;
  Display_Mode = 4;
  MD_Nb_Skipped_Vectors = 1;
  Set_Up_Plots();
  EXPECT_EQ(Nb_Graphiques, 0);  // not changed
  EXPECT_FALSE(Plot(1)->Visible() || Plot(2)->Visible());
  EXPECT_TRUE(Vector->Visible());
  EXPECT_EQ(Vector->Color_Vector(), Color_Channel[1]);
  EXPECT_EQ(Vector->Depth_From(), 10.0);
  EXPECT_EQ(Vector->Depth_To(), 19.0);
  // 10 gates, every second one: depths 10, 12, 14, 16, 18 mm.
  ASSERT_EQ(Vector->Nb_Vectors(), 5);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(Vector->Info_Vectors[k].Depth, 8.0 + 2 * k);
  const double X = Vector->Lg_Axe_X(), Y = Vector->Lg_Axe_Y();
  EXPECT_DOUBLE_EQ(Vector->K_Depth(), Y / 9);
  EXPECT_DOUBLE_EQ(Vector->K_Vx(), X * 10 / 2000);       // MD_Vy_Scale
  EXPECT_DOUBLE_EQ(Vector->K_Vy(), Y * 20 * 0.1 / 4000);  // MD_Vz_Scale
  Vector->On_Top_Up_Click(Vector.get());
  Vector->On_Bottom_Up_Click(Vector.get());
  EXPECT_EQ(Updates, 2);
  // The components are still computed into records 3 and 4.
  EXPECT_EQ(Orva_Curves[3].Status & 3u, 3u);
  EXPECT_EQ(Orva_Curves[4].Status & 3u, 3u);

  // Three receivers: the pair by Display_Mode bits 3-4.
  Measured_Data = 62;
  Mpx_Mode = 4 | 8;
  struct TPair {
    int Bits;
    double Sx, Sy;  // 0: factors left as they were
  };
  for (const TPair& P : {TPair{0, 2000, 4000}, TPair{1, 1000, 4000}, TPair{2, 1000, 2000}, TPair{3, 0, 0}}) {
    Display_Mode = 4 | (P.Bits << 3);
    Vector->SetK_Vx(7);
    Vector->SetK_Vy(7);
    Set_Up_Plots();
    EXPECT_DOUBLE_EQ(Vector->K_Vx(), P.Sx ? X * 10 / P.Sx : 7) << P.Bits;
    EXPECT_DOUBLE_EQ(Vector->K_Vy(), P.Sy ? Y * 20 * 0.1 / P.Sy : 7) << P.Bits;
  }
}

TEST_F(Plot_Setup_Test, Running_Multiplexer_Fixes_The_First_Two_Plots) {
  Measured_Data = 30;
  Set_Up_Plots();
  EXPECT_TRUE(Plot(1)->Movable_X_Scale() && Plot(1)->Movable_Y_Scale());
  Mpx_Mode = 2;
  Set_Up_Plots();
  for (int p = 1; p <= 2; ++p) EXPECT_FALSE(Plot(p)->Movable_X_Scale() || Plot(p)->Movable_Y_Scale()) << p;
}

TEST_F(Plot_Setup_Test, Store_Limits_Hold) {
  // 3000 TGC cells and 5000 gates: a record holds 2048 values, the depth table 1000.
  Nb_Tgc_Cells = 3000;
  Nb_Gates = 5000;
  Kel_Plot_Init();
  Initialize_Orva_Curve(1, 1, 1, "TGC");
  Initialize_Orva_Curve(2, 1, 1, "Velocity");
  EXPECT_EQ(Orva_Curves[1].Nb_Values, 2048);
  EXPECT_EQ(Orva_Curves[2].Nb_Values, 1000);
  // A record beyond the store or a plot beyond the ten is not declared.
  Initialize_Orva_Curve(21, 1, 1, "Velocity");
  Initialize_Orva_Curve(0, 1, 1, "Velocity");
  Initialize_Orva_Curve(3, 1, 11, "Velocity");
  EXPECT_EQ(Orva_Curves[3].Kel_Plot, nullptr);
  EXPECT_EQ(Orva_Curves[3].No_Curve_Kel_Plot, 0);
  EXPECT_EQ(Plot(1)->Next_Free_Curve(), 3);
  // De-aliasing at the end of the store: only record 20 is handed out.
  Measured_Data = 0;
  Aliasing_Ctrl_1 = 1;
  Aliasing_Ctrl_2 = 7;
  int Nf = 20;
  Add_Orva_Curves(Nf, 2, 1, "Velocity");
  EXPECT_EQ(Nf, 23);
  EXPECT_EQ(Orva_Curves[20].Channel, 2);
  EXPECT_EQ(Orva_Curves[20].Status & 3u, 3u);
  EXPECT_EQ(First_Orva_Curve[2], 20);
}

// ---------------------------------------------------------------------------
// All channels of the multiplexer on one plot set

class All_Channel_Display_Test : public Plot_Setup_Test {
 protected:
  void SetUp() override {
    Plot_Setup_Test::SetUp();
    // The defaults take the model of the instrument or of the simulation.
    Kel_Model_Connected = 0;
    Kel_Model_Simul = 3010;
    Nb_Max_Channels = 10;
    Parameter::Size_Channel_Tables();
    Parameter::Set_Default_Parameters_Fct();
  }
};

TEST_F(All_Channel_Display_Test, Extremes_And_Records_Of_All_Channels) {
  // Channels 2, 3 and 5 included, the cycle starting at channel 2; velocity profiles.
  const Integer Mode = 2 | (1 << 20) | (1 << 21) | (1 << 5) | (1 << 6) | (1 << 8) | (1 << 16);
  const int Channels[] = {2, 3, 5};
  const int First_Gate[] = {300, 100, 200};  // A/D samples after the emission
  const int Offset[] = {0, 64, -64};
  for (int i = 0; i < 3; ++i) {
    Parameter::Set_Default_Parameters_Fct();
    Measured_Data = 0;
    Mpx_Mode = Mode;
    Current_Channel = 2;  // the multiplexer's channel when the display is set up
    Indice_First_Gate = First_Gate[i];
    Velocity_Offset = Offset[i];
    Parameter::Compute_Para();
    Parameter::Write_Para_Fct(Channels_Para_Fct, Channels[i]);
  }
  // What each channel's parameters become when it is loaded.
  double X_Min = 1e7, X_Max = 0, V_Min = 1e7, V_Max = 0;
  std::vector<double> First_Depth;
  for (int Ch : Channels) {
    Parameter::Read_Para_Fct(Channels_Para_Fct, Ch);
    Parameter::Compute_Para();
    First_Depth.push_back(Premier_Canal_mm);
    X_Min = std::min(X_Min, Premier_Canal_mm);
    X_Max = std::max(X_Max, Premier_Canal_mm + Nb_Gates * Resolution_mm);
    const double V = Velocity_Prf / 100.0, Low = -(Velocity_Offset / 128.0 + 1) * V;
    V_Min = std::min(V_Min, Low);
    V_Max = std::max(V_Max, Low + 2 * V);
  }
  ASSERT_NE(First_Depth[0], First_Depth[1]);

  Kel_Plot_Init_Mpx_All_Display();

  EXPECT_DOUBLE_EQ(X_Min_Extreme, X_Min);
  EXPECT_DOUBLE_EQ(X_Range_Extreme, X_Max - X_Min);
  EXPECT_DOUBLE_EQ(Yv_Min_Extreme, V_Min);
  EXPECT_DOUBLE_EQ(Yv_Range_Extreme, V_Max - V_Min);
  EXPECT_EQ(Ym_Range_Extreme, 0.0);
  // The axes take the extremes.
  EXPECT_DOUBLE_EQ(Ref(1).Vmin_X, X_Min);
  EXPECT_DOUBLE_EQ(Ref(1).Vmin_Y, V_Min);
  // Each included channel has a record of its own, in the order of the walk, drawn
  // on plot 1 in the channel's colour; the others none.
  for (int Ch = 1; Ch <= 10; ++Ch)
    EXPECT_EQ(First_Orva_Curve[Ch], Ch == 2 ? 1 : Ch == 3 ? 2 : Ch == 5 ? 3 : 0) << Ch;
  EXPECT_EQ(Plot(1)->Next_Free_Curve(), 4);
  for (int i = 0; i < 3; ++i) {
    const TOrva_Curves& C = Orva_Curves[i + 1];
    EXPECT_EQ(C.Channel, Channels[i]) << i;
    EXPECT_EQ(C.Color, Color_Channel[Channels[i]]) << i;
    EXPECT_EQ(C.Status & 3u, 3u) << i;
  }
  // The first channel of the walk is loaded again.
  EXPECT_EQ(Premier_Canal_mm, First_Depth[0]);
}

}  // namespace

namespace {

// Every channel of the all-channel display drawn, on every model, in each mode the
// multiplexer lets the channels share one plot set, with and without de-aliasing:
// channels 1..N included with gate counts that differ; a profile of each channel is
// decoded in turn, as one read delivers them, and the curves are redrawn once.
struct TAll_Case {
  int Model, Channels;
  bool Simultaneous;
  Integer Measured, Alia_1, Alia_2;
};

std::string Describe(const TAll_Case& C) {
  return "model " + std::to_string(C.Model) + (C.Simultaneous ? " simultaneous" : "") + ", " +
         std::to_string(C.Channels) + " channels, mode " + std::to_string(C.Measured) + ", de-aliasing word " +
         std::to_string(C.Alia_1) + ", shown " + std::to_string(C.Alia_2);
}

class All_Channel_Drawing_Test : public Plot_Setup_Test {
 protected:
  void TearDown() override {
    Mpx_Mode = 0;
    Mpx5000_Mode_1 = 0;
    KEL5000_Mod_Fct1 = 0;
    Kel_Model = Saved_Model;
    Kel_Model_Simul = Saved_Simul;
    Kel_Model_Connected = Saved_Connected;
    Current_Channel = Saved_Current;
    Nb_Max_Channels = Saved_Channels;
    Parameter::Size_Channel_Tables();
    Kel_Init_Graph::Clear_Orva_Curves();
    Plot_Setup_Test::TearDown();
  }
  int Gates_Of(int Ch) const { return 40 + 9 * Ch; }

  // Channel Ch's profile: one velocity (or echo) section over its gates.
  std::vector<std::uint8_t> Profile(int Ch, Integer Measured) const {
    const std::vector<std::uint8_t> Codes(static_cast<std::size_t>(Gates_Of(Ch)), 20);
    const std::uint8_t Type = (Measured == 1 || Measured == 2) ? 1 : 0;
    std::vector<std::uint8_t> Rec(Profile_Record::Min_Record_Length + 3 + Codes.size(), 0);
    Profile_Record::TRecord_Trailer T;
    T.No_Block = 1;
    T.Channel = static_cast<std::uint8_t>(Ch);
    EXPECT_GT(Profile_Record::Build_Record(Rec.data(), Rec.size(), {{Type, Codes.data(), static_cast<int>(Codes.size())}}, T), 0);
    return Rec;
  }

  void Set_Up(const TAll_Case& C) {
    Kel_Model_Connected = 0;
    Kel_Model_Simul = C.Model;
    Kel_Model = C.Model;
    Nb_Max_Channels = C.Channels;
    Parameter::Size_Channel_Tables();
    Parameter::Set_Default_Parameters_Fct();
    KEL5000_Mod_Fct1 = C.Model == 5000 ? 2 : 0;  // the multiplexer of model 5000
    // Every channel's parameter block carries the multiplexer words.
    Mpx_Mode = 2 | (1 << 20) | (1 << 21) | (C.Simultaneous ? 1 << 30 : 0);
    Mpx5000_Mode_1 = 0;
    for (int Ch = 1; Ch <= C.Channels; ++Ch) {
      if (C.Model == 5000)
        Mpx5000_Mode_1 |= 1 << (Ch - 1);
      else
        Mpx_Mode |= 1 << (Ch + 3);
    }
    Assisted_Mode = false;
    Measured_Data = C.Measured;
    Aliasing_Ctrl_1 = C.Alia_1;
    Aliasing_Ctrl_2 = C.Alia_2;
    for (int Ch = 1; Ch <= C.Channels; ++Ch) {
      Nb_Gates = Gates_Of(Ch);
      Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
    }
    Current_Channel = 1;
    Parameter::Read_Para_Fct(Channels_Para_Fct, 1);
    Parameter::Compute_Para();
  }

  Integer Saved_Model = Kel_Model, Saved_Simul = Kel_Model_Simul, Saved_Connected = Kel_Model_Connected,
          Saved_Current = Current_Channel, Saved_Channels = Nb_Max_Channels;
};

TEST_F(All_Channel_Drawing_Test, EveryChannelDrawnOverItsOwnGates) {
  const Integer Off = 0, Dual = 2 | (20 << 8), Jump = 2 | 4;
  std::vector<TAll_Case> Cases;
  struct TModel {
    int Model, Channels;
    bool Simultaneous;
  };
  for (const TModel& M : {TModel{3000, 10, false}, TModel{3010, 10, false}, TModel{4000, 4, false},
                          TModel{4000, 4, true}, TModel{5000, 16, false}})
    for (Integer Measured : {0, 1, 2, 30, 31})
      for (Integer Alia_1 : {Off, Dual, Jump})
        for (Integer Alia_2 : {2, 7}) Cases.push_back({M.Model, M.Channels, M.Simultaneous, Measured, Alia_1, Alia_2});
  Cases.push_back({4000, 4, true, 5, Dual, 7});  // Doppler frequencies

  for (const TAll_Case& C : Cases) {
    SCOPED_TRACE(Describe(C));
    Set_Up(C);
    Kel_Init_Graph::Kel_Plot_Init_Mpx_All_Display();
    const int Nb_Plots = (C.Measured == 30 || C.Measured == 31) ? 2 : 1;

    // The plot curves each channel's profile is drawn into, as its decoding leaves
    // the records: on each plot of the mode, in the channel's colour, over its gates.
    std::vector<std::pair<TKel_Plot*, int>> All;
    std::vector<std::vector<std::pair<TKel_Plot*, int>>> Drawn_Into(static_cast<std::size_t>(C.Channels) + 1);
    for (int Ch = 1; Ch <= C.Channels; ++Ch) {
      SCOPED_TRACE("channel " + std::to_string(Ch));
      const int F = First_Orva_Curve[Ch];
      if (!Valid_Orva_Curve(F)) {
        ADD_FAILURE() << "the channel has no records";
        continue;
      }
      std::vector<std::uint8_t> Rec = Profile(Ch, C.Measured);
      Run_Applic::Fill_Orva_Curve_Buffer(Rec, Ch);
      bool On_Plot[3] = {false, false, false};
      for (int Nf = F; Nf <= Nb_Orva_Curves; ++Nf) {
        const TOrva_Curves& R = Orva_Curves[Nf];
        if (R.Channel != Ch || !Orva_Curve_To_Redraw(Nf)) continue;
        const int p = Plot_Of(Nf);
        ASSERT_TRUE(p >= 1 && p <= Nb_Plots) << "record " << Nf;
        ASSERT_TRUE(R.No_Curve_Kel_Plot >= 1 && R.No_Curve_Kel_Plot <= ::Kel_Plot::Nb_Max_Curves) << "record " << Nf;
        const ::Kel_Plot::TXY_Curve& K = R.Kel_Plot->XY_Curves[R.No_Curve_Kel_Plot];
        EXPECT_EQ(K.Color, Color_Channel[Ch]);
        EXPECT_EQ(R.Nb_Values, Gates_Of(Ch));
        On_Plot[p] = true;
        Drawn_Into[static_cast<std::size_t>(Ch)].push_back({R.Kel_Plot, R.No_Curve_Kel_Plot});
        All.push_back({R.Kel_Plot, R.No_Curve_Kel_Plot});
      }
      for (int p = 1; p <= Nb_Plots; ++p) EXPECT_TRUE(On_Plot[p]) << "a curve on plot " << p;
    }
    std::sort(All.begin(), All.end());
    EXPECT_EQ(std::adjacent_find(All.begin(), All.end()), All.end()) << "no plot curve drawn for two channels";

    Redraw_Orva_Curves();
    for (int Ch = 1; Ch <= C.Channels; ++Ch)
      for (const auto& [G, No] : Drawn_Into[static_cast<std::size_t>(Ch)]) {
        const ::Kel_Plot::TXY_Curve& K = G->XY_Curves[No];
        EXPECT_TRUE(K.Plotted) << "channel " << Ch << " curve " << No;
        EXPECT_GT(K.Nb_Points, 1) << "channel " << Ch << " curve " << No;
      }
  }
}

}  // namespace
