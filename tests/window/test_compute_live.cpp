// End to end on the real window in simulation: the operator's clicks on the real
// widgets, the engine's reconfiguration and the real acquisition passes (the DSP
// emulation producing the profiles). Compute > "Profile and V(t)" sweeps a trace
// across plot 2; a cursor added on curve 1 and dragged reads out its new gate;
// dragging the spectrum's cursor restarts once; the moving-average filter reaches
// the displayed curves.
#include <gtest/gtest.h>

#include <cmath>

#include "window_test_app.h"
#include "../engine/loop_simul_setup.h"
#include "engine/Kel_Init.h"
#include "engine/Kel_Init_Graph.h"
#include "engine/Run_Applic.h"
#include "pack/Kel_Plot.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Timer.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "window/Affi_Kel.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace {

class ComputeLive : public ::testing::Test {
 protected:
  void SetUp() override {
    Window_Test_App();
    UseFakePointer(true);
    SetCursorPos(1500, 800);
    Form = new TMain_Scr(nullptr);
    Main_Scr = Form;
    Application->SetOnIdle(nullptr);
    Form->SetBounds(0, 0, 1400, 900);
    Form->Show();
    ASSERT_TRUE(Set_Up_Simulated_Acquisition(100, 400, Profil_Plot[1]));
    Profile_Timer = new TNy_Timer(nullptr);
    Form->Install_Engine_Services();
    Main_Initialize = false;
    for (int i = 1; i <= 4; ++i) {
      TOrva_Cursors& C = Orva_Cursors[static_cast<std::size_t>(i)];
      C = TOrva_Cursors{};
      C.X_Lbl_Value = dynamic_cast<TLabel*>(Form->FindComponent("Lbl_Cursor" + IntToStr(i) + "_Depth"));
      C.Y_Lbl_Value = dynamic_cast<TLabel*>(Form->FindComponent("Lbl_Cursor" + IntToStr(i) + "_Value"));
    }
    Orva_Nb_Cursors = 0;
    Show_Cursors = true;
    Filter_Selected = 0;
    Measured_Data = 0;
    Restart();
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    Tear_Down_Simulated_Acquisition();
    delete Profile_Timer;
    Profile_Timer = nullptr;
    Main_Scr = nullptr;
    delete Form;
    UseFakePointer(false);
    Execution_Code = 0;
    Measured_Data = 0;
    Flg_Menu.NoMenu = 0;
  }
  void Restart() {
    Execution_Code = 0;
    Kel_Init::Update_And_Restart();
  }
  // Acquisition passes until a command is posted or N profiles were read; After runs
  // after each profile (at the pump point).
  void Acquire(int N, const std::function<void(int)>& After = {}) {
    int Count = 0;
    Application->SetPumpHook([&](long) {
      ++Count;
      if (After) After(Count);
      if (Count >= N && Execution_Code == 0) Execution_Code = 7;
    });
    Run_Applic::Run_Acquisition();
    Application->SetPumpHook(nullptr);
  }
  TNy_Button* Btn(const String& Name) { return dynamic_cast<TNy_Button*>(Form->FindComponent(Name)); }
  // A click; a message it shows is answered by its button.
  void Click(const String& Name) {
    Application->SetPumpHook([](long) { Exit_Panel = 1; });
    Btn(Name)->MouseDown(mbLeft, 0, 2, 2);
    Application->SetPumpHook(nullptr);
  }

  TMain_Scr* Form = nullptr;
};

}  // namespace

// After the restart plot 2 traces the cursor's velocity: one column per
// FT_Time_Scale / Lg_Axe_X ms of profile time, and after a sweep the old one is
// wiped ahead of the new.
TEST_F(ComputeLive, ProfileAndVtSweepsAcrossPlot2) {
  Click("Btn_Compute_Profile_And_Vt");
  ASSERT_EQ(Execution_Code, 2);
  ASSERT_EQ(Measured_Data, 33);
  Restart();
  ASSERT_GE(Orva_Nb_Cursors, 1);
  ASSERT_GT(Kel_Init_Graph::Ft_Capacity(1), 0);
  TKel_Plot* P = Profil_Plot[2];
  ASSERT_NE(P, nullptr);
  const int Lg = P->Lg_Axe_X();
  // A short sweep so that it wraps within the test: at least 2 ms of profile time.
  FT_Time_Scale = 40;
  int Checked = 0;
  int Max_Erase = 0;
  Acquire(2000, [&](int) {
    if (Ft_Nb_Draw < 2) return;
    int X = 0, Y = 0;
    if (!Kel_Init_Graph::Ft_Read_Point(1, Ptr_Draw[1], X, Y)) return;
    // The last point stored lies on the column of its profile's time.
    const double Xt = Uti::Read_Time_Stamp(Ptr_Mem_Pro);
    const int Column = static_cast<int>(std::nearbyint(Lg * (Xt - Xt_Ofs) / FT_Time_Scale)) + P->Xorg();
    if (Column <= P->Xorg() + Lg && X == Column) ++Checked;
    EXPECT_LE(Ft_Nb_Draw, Lg + 1);
    Max_Erase = std::max(Max_Erase, Ft_Nb_Erase);
  });
  EXPECT_GT(Checked, 10);
  EXPECT_GT(Max_Erase, 0);  // a sweep ended and its successor wiped ahead of itself
}

// A cursor added on curve 1 and dragged: the next read-out gives the depth and the
// value of its new gate.
TEST_F(ComputeLive, DraggedCursorReadsItsNewGate) {
  Affi_Kel::Update_Button_Value();
  ASSERT_NE(Form->Btn_Add_Cursor[1], nullptr);
  ASSERT_TRUE(Form->Btn_Add_Cursor[1]->Visible());
  Form->Btn_Add_Cursor[1]->MouseDown(mbLeft, 0, 2, 2);
  ASSERT_EQ(Orva_Nb_Cursors, 1);
  Acquire(3);
  const TOrva_Cursors& C = Orva_Cursors[1];
  TKel_Plot* P = Orva_Curves[1].Kel_Plot;
  P->Move_Cursor_At_Gate(C.No_Cursor, 70);
  Acquire(2);
  EXPECT_NE(Depths[70], Depths[1]);
  EXPECT_DOUBLE_EQ(C.X_Value, Depths[70]);
  EXPECT_DOUBLE_EQ(C.Y_Value, Orva_Curves[1].Y[70]);
  EXPECT_NE(C.X_Lbl_Value, nullptr);
  if (C.X_Lbl_Value) {
    EXPECT_EQ(C.X_Lbl_Value->Caption(), Orva_Curves[1].X_Legende + Affi_Kel::Cursor_Value_Text(Depths[70]) + Orva_Curves[1].X_Unit);
  }
}

// In gate spectrum a drag of cursor 1 gives exactly one restart, and the spectrum's
// gate follows.
TEST_F(ComputeLive, SpectrumCursorDragRestartsOnce) {
  Click("Btn_Compute_Profile_And_Gate_FFT");
  ASSERT_EQ(Measured_Data, 32);
  Restart();
  ASSERT_GE(Orva_Nb_Cursors, 1);
  Acquire(3);
  EXPECT_EQ(Execution_Code, 7);  // no restart while the cursor stays
  const TOrva_Cursors& C = Orva_Cursors[1];
  TKel_Plot* P = Orva_Curves[C.Orva_Curve].Kel_Plot;
  P->Move_Cursor_At_Gate(C.No_Cursor, 30);
  Acquire(10);
  EXPECT_EQ(Execution_Code, 2);
  EXPECT_EQ(Cursor_On_Gate[1], 30);
  Restart();
  Acquire(5);
  EXPECT_EQ(Execution_Code, 7);  // the restart at the new gate asks for no other
  EXPECT_EQ(Cursor_On_Gate[1], 30);
}

// Filters > "Apply moving average filter": the restart attaches moving-average
// instances to the displayed curves.
TEST_F(ComputeLive, MovingAverageReachesTheDisplayedCurves) {
  Btn("Btn_MoveAver")->SetStatus(Btn_Off);
  Click("Btn_MoveAver");
  ASSERT_EQ(Execution_Code, 2);
  Restart();
  Acquire(3);
  const std::uint32_t S = Orva_Curves[1].Status;
  EXPECT_EQ((S >> 4) & 3u, 1u);  // filter kind: moving average
}

// Cursors put on the corrected and reference curves of the dual-PRF de-aliasing go
// when the correction is turned off (those curves are no longer drawn); a cursor on
// the profile itself stays, reads the profile and keeps its mark inside the frame.
TEST_F(ComputeLive, CursorsLeaveTheCurvesTheDeAliasingTookAway) {
  struct Keep {
    Integer A1 = Aliasing_Ctrl_1, A2 = Aliasing_Ctrl_2;
    ~Keep() {
      Aliasing_Ctrl_1 = A1;
      Aliasing_Ctrl_2 = A2;
    }
  } Kept;
  Aliasing_Ctrl_1 = 1;  // dual PRF
  Aliasing_Ctrl_2 = 7;  // raw, corrected and reference profiles shown
  Restart();
  ASSERT_EQ(Orva_Curves[2].Status & 3, 3);
  ASSERT_EQ(Orva_Curves[3].Status & 3, 3);
  Affi_Kel::Add_Cursor(1, 40);
  Affi_Kel::Add_Cursor(2, 50);
  Affi_Kel::Add_Cursor(3, 60);
  ASSERT_EQ(Orva_Nb_Cursors, 3);
  Acquire(3);

  Aliasing_Ctrl_1 = 0;
  Restart();
  ASSERT_EQ(Orva_Curves[2].Status & 3, 0) << "record 2 still shown without the correction";
  EXPECT_EQ(Orva_Nb_Cursors, 1);
  EXPECT_EQ(Orva_Cursors[1].Orva_Curve, 1);
  EXPECT_EQ(Orva_Cursors[2].Orva_Curve, -1) << "a cursor stayed on the vanished corrected profile";
  EXPECT_EQ(Orva_Cursors[3].Orva_Curve, -1) << "a cursor stayed on the vanished reference profile";
  TKel_Plot* P = Profil_Plot[1];
  EXPECT_EQ(P->Nb_Cursors(), 1);
  Acquire(3);
  const TOrva_Cursors& C = Orva_Cursors[1];
  EXPECT_DOUBLE_EQ(C.Y_Value, Orva_Curves[1].Y[40]);
  for (int k = 1; k <= Kel_Plot::Nb_Max_Cursors; ++k) {
    const Kel_Plot::TCursor& K = P->Cursors[static_cast<std::size_t>(k)];
    if (K.Size <= 0) continue;
    EXPECT_GE(K.Ypixel, P->Yorg() - P->Lg_Axe_Y()) << "mark " << k << " above the frame";
    EXPECT_LE(K.Ypixel, P->Yorg()) << "mark " << k << " below the frame";
  }
}
