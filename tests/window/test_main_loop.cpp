// The run cycle of the operator window (GoMesure) with scripted engine routines:
// command answers, close requests, the recovery of the instrument link and its
// bound, the emergency save; and the window's resize and close rules.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <vector>

#include "window_test_app.h"
#include "engine/Engine_Services.h"
#include "instrument/FTDI_USB.h"
#include "pack/Kel_Plot.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Services.h"
#include "window/Affi_Kel.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace {

class RunCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    Window_Test_App();
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);  // no start-up: the cycle is driven by the test
    // Every message panel is answered by its button at the first pump.
    Application->SetPumpHook([](long) { Exit_Panel = 1; });
    Execution_Code = 0;
    USB_Recovery_Flag = 0;
    Main_Initialize = false;
    auto& C = Form->Cycle;
    C.Update_And_Restart = [this] {
      ++Updates;
      if (On_Update) On_Update();
    };
    C.Run_Acquisition = [this] {
      ++Passes;
      if (On_Pass) On_Pass(Passes);
    };
    C.Execute_Function = [this] {
      Codes.push_back(Execution_Code);
      switch (Execution_Code) {
        case 1: return -1;
        case -1: ++Emergency_Saves; return -1;
        case 2: return 2;
        default: return 1;
      }
    };
    C.USB_Close_And_Reopen = [this] {
      ++Reopens;
      if (Reopen_Fails) throw EUSB_Driver_Error();
    };
    C.End_And_Close = [this] { ++Shut_Downs; };
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    delete Form;
    Execution_Code = 0;
    USB_Recovery_Flag = 0;
  }
  void Run() {
    bool Done = true;
    Form->GoMesure(Form, Done);
  }
  String Last_Title() {
    auto* L = dynamic_cast<TLabel*>(Form->FindComponent("Lbl_Info_Title"));
    return L ? L->Caption() : String();
  }

  TMain_Scr* Form = nullptr;
  int Updates = 0, Passes = 0, Reopens = 0, Shut_Downs = 0, Emergency_Saves = 0;
  bool Reopen_Fails = false;
  std::function<void()> On_Update;
  std::function<void(int)> On_Pass;
  std::vector<int> Codes;
};

}  // namespace

TEST_F(RunCycle, ReconfiguresOnTwoAcquiresAgainOnOneAndClosesOnce) {
  On_Pass = [](int n) { Execution_Code = n == 1 ? 2 : n == 2 ? 3 : 1; };
  Run();
  EXPECT_EQ(Codes, (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(Updates, 2);  // start, then code 2; code 3 acquires again without one
  EXPECT_EQ(Passes, 3);
  EXPECT_EQ(Shut_Downs, 1);
  EXPECT_TRUE(Form->Closed_Down());
}

TEST_F(RunCycle, ClosingIsRefusedUntilTheCycleHasShutDown) {
  bool CanClose = true;
  On_Pass = [&](int) { Form->FormCloseQuery(Form, CanClose); };
  Run();
  EXPECT_FALSE(CanClose);  // asked while acquiring: refused, the command posted
  EXPECT_EQ(Codes, (std::vector<int>{1}));
  EXPECT_EQ(Shut_Downs, 1);
  Form->FormCloseQuery(Form, CanClose);
  EXPECT_TRUE(CanClose);
}

TEST_F(RunCycle, ACloseAskedDuringStartUpIsKept) {
  Execution_Code = 1;
  Run();
  EXPECT_EQ(Codes, (std::vector<int>{1}));
  EXPECT_EQ(Shut_Downs, 1);
}

TEST_F(RunCycle, ExitButtonEndsTheProgramLikeClosing) {
  On_Pass = [this](int) { Form->Btn_ExitChange_State(Form->FindComponent("Btn_Exit")); };
  Run();
  EXPECT_EQ(Codes, (std::vector<int>{1}));
  EXPECT_EQ(Shut_Downs, 1);
}

TEST_F(RunCycle, MemoryErrorWhileReconfiguringClosesWithoutAcquiring) {
  On_Update = [] { throw ORVA_Memory_Error(); };
  Run();
  EXPECT_EQ(Last_Title(), "Internal memory error");
  EXPECT_EQ(Passes, 0);
  EXPECT_EQ(Codes, (std::vector<int>{1}));
  EXPECT_EQ(Emergency_Saves, 0);
}

TEST_F(RunCycle, TimeOutWhileAcquiringSavesTheRecordingAndCloses) {
  On_Pass = [](int) { throw EUSB_TimeOut_Error(); };
  Run();
  EXPECT_EQ(Last_Title(), "USB Fatal time out error...");
  EXPECT_EQ(Codes, (std::vector<int>{-1}));
  EXPECT_EQ(Emergency_Saves, 1);
  EXPECT_EQ(Shut_Downs, 1);
}

TEST_F(RunCycle, OtherErrorWhileAcquiringSavesTheRecordingAndCloses) {
  On_Pass = [](int) { throw std::runtime_error("bad"); };
  Run();
  EXPECT_EQ(Last_Title(), "Fatal error...");
  EXPECT_EQ(Emergency_Saves, 1);
}

TEST_F(RunCycle, DriverErrorWhileAcquiringCuredByOneReopenGoesOnInANewBlock) {
  On_Pass = [](int n) {
    if (n == 1) throw EUSB_Driver_Error();
    Execution_Code = 1;
  };
  Run();
  EXPECT_EQ(Reopens, 1);
  EXPECT_EQ(Last_Title(), "Recovery from error successfull");
  EXPECT_EQ(Codes, (std::vector<int>{27, 1}));  // the recorder pause opens the new block
  EXPECT_EQ(USB_Recovery_Flag & 1, 1);
  EXPECT_EQ(Shut_Downs, 1);
}

TEST_F(RunCycle, ThreeFailedReopensWhileAcquiringEndInTheEmergencySave) {
  On_Pass = [](int) { throw EUSB_Driver_Error(); };
  Reopen_Fails = true;
  Run();
  EXPECT_EQ(Reopens, 3);
  EXPECT_EQ(Last_Title(), "Lost of USB connection");
  EXPECT_EQ(Codes, (std::vector<int>{-1}));
  EXPECT_EQ(Emergency_Saves, 1);
  EXPECT_EQ(Shut_Downs, 1);
}

TEST_F(RunCycle, DriverErrorBeforeAcquisitionReconfiguresAfterTheReopen) {
  On_Update = [this] {
    if (Updates == 1) throw EUSB_Driver_Error();
  };
  On_Pass = [](int) { Execution_Code = 1; };
  Run();
  EXPECT_EQ(Reopens, 1);
  EXPECT_EQ(Updates, 2);
  EXPECT_EQ(Passes, 1);
  EXPECT_EQ(Codes, (std::vector<int>{1}));
}

TEST_F(RunCycle, ThreeFailedReopensBeforeAcquisitionCloseTheProgram) {
  On_Update = [] { throw EUSB_Driver_Error(); };
  Reopen_Fails = true;
  Run();
  EXPECT_EQ(Reopens, 3);
  EXPECT_EQ(Passes, 0);
  EXPECT_EQ(Last_Title(), "Lost of USB connection");
  EXPECT_EQ(Codes, (std::vector<int>{1}));
  EXPECT_EQ(Emergency_Saves, 0);
}

// A link that reopens every time but fails again before any acquisition pass ends:
// after three such recoveries the connection counts as lost, no endless loop.
TEST_F(RunCycle, RecoveriesWithoutAnyGoodPassAreBounded) {
  On_Update = [] { throw EUSB_Driver_Error(); };
  Run();
  EXPECT_EQ(Reopens, 3);
  EXPECT_EQ(Updates, 4);
  EXPECT_EQ(Last_Title(), "Lost of USB connection");
  EXPECT_EQ(Codes, (std::vector<int>{1}));
  EXPECT_EQ(Shut_Downs, 1);
}

TEST_F(RunCycle, RecoveriesWhileAcquiringWithoutAnyGoodPassAreBounded) {
  On_Pass = [](int) { throw EUSB_Driver_Error(); };
  Run();
  EXPECT_EQ(Reopens, 3);
  EXPECT_EQ(Codes, (std::vector<int>{27, 27, 27, -1}));
  EXPECT_EQ(Emergency_Saves, 1);
}

TEST_F(RunCycle, ResizeNeverOverwritesAPendingCommand) {
  Execution_Code = 1;
  Form->FormResize(Form);
  EXPECT_EQ(Execution_Code, 1);
  Execution_Code = 27;
  Form->FormResize(Form);
  EXPECT_EQ(Execution_Code, 27);
  Execution_Code = 0;
  Form->FormResize(Form);
  EXPECT_EQ(Execution_Code, 2);
}

TEST_F(RunCycle, WindowHoldsTheRunTimeControls) {
  for (int i = 1; i <= 10; ++i) {
    TKel_Plot* P = Profil_Plot[static_cast<std::size_t>(i)];
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->Parent(), Form);
    EXPECT_FALSE(P->Visible());
    EXPECT_EQ(P->Left(), 200);
  }
  EXPECT_NE(Form->Vectors_Plot[1], nullptr);
  EXPECT_NE(Form->Vectors_Plot[2], nullptr);
  EXPECT_NE(Form->FindComponent("Btn_Add_Cursor20"), nullptr);
  EXPECT_NE(Form->FindComponent("Btn_mbright_Cursor4"), nullptr);
  EXPECT_NE(Form->FindComponent("Lbl_Chan_No16"), nullptr);
  // The resize laid the bars out: status bar at the bottom, "Exit" 20 pixels from its end.
  auto* Status = dynamic_cast<TControl*>(Form->FindComponent("Pnl_Status"));
  auto* Exit = dynamic_cast<TControl*>(Form->FindComponent("Btn_Exit"));
  ASSERT_TRUE(Status && Exit);
  EXPECT_EQ(Status->Top() + Status->Height(), Form->ClientHeight());
  EXPECT_EQ(Exit->Left(), Status->Width() - Exit->Width() - 20);
}

TEST_F(RunCycle, ResizeLaysOutTheFixedItemsForTheClientSize) {
  auto Ctl = [this](const char* N) {
    auto* C = dynamic_cast<TControl*>(Form->FindComponent(N));
    EXPECT_NE(C, nullptr) << N;
    return C;
  };
  Form->SetClientWidth(1572);
  Form->SetClientHeight(861);
  Form->FormResize(Form);
  const int W = Form->ClientWidth(), H = Form->ClientHeight();
  ASSERT_EQ(W, 1572);
  ASSERT_EQ(H, 861);
  // Status bar across the bottom, "Exit" 20 pixels from its right end; buttons keep
  // their designed size before they are ever drawn.
  TControl* Status = Ctl("Pnl_Status");
  TControl* Exit = Ctl("Btn_Exit");
  ASSERT_TRUE(Status && Exit);
  EXPECT_EQ(Status->Left(), 0);
  EXPECT_EQ(Status->Top(), H - 30);
  EXPECT_EQ(Status->Width(), W);
  EXPECT_EQ(Exit->Width(), 60);
  EXPECT_EQ(Exit->Left(), W - 60 - 20);
  // Menu bar at (0, 0) across the window, Help 40 pixels from its right end.
  TControl* Menu = Ctl("Pnl_Menu");
  TControl* Help = Ctl("Btn_Menu_Help");
  ASSERT_TRUE(Menu && Help);
  EXPECT_EQ(Menu->Left(), 0);
  EXPECT_EQ(Menu->Top(), 0);
  EXPECT_EQ(Menu->Width(), W);
  EXPECT_EQ(Help->Width(), 100);
  EXPECT_EQ(Help->Left(), W - 100 - 40);
  // Drop-downs just below the bar, under their buttons; Help's right-aligned.
  const int B = Menu->Top() + Menu->Height();
  EXPECT_EQ(Ctl("Pnl_File")->Left(), Ctl("Btn_Menu_File")->Left());
  EXPECT_EQ(Ctl("Pnl_File")->Top(), B);
  EXPECT_EQ(Ctl("Pnl_MD_Compute")->Left(), Ctl("Btn_Menu_Compute")->Left());
  EXPECT_EQ(Ctl("Pnl_Mpx5000")->Left(), Ctl("Btn_Menu_Mpx")->Left());
  EXPECT_EQ(Ctl("Pnl_Simul")->Top(), B);
  TControl* Pnl_Help = Ctl("Pnl_Help");
  EXPECT_EQ(Pnl_Help->Left() + Pnl_Help->Width(), W);
  EXPECT_EQ(Pnl_Help->Top(), B);
  // Beam-field panels.
  TControl* Usf = Ctl("Pnl_Usf_Main");
  EXPECT_EQ(Usf->Left(), W - Usf->Width() - 10);
  EXPECT_EQ(Usf->Top(), H / 2 - Usf->Height() / 2);
  TControl* Usf_R = Ctl("Pnl_Usf_Reduced");
  EXPECT_EQ(Usf_R->Left(), (3 * W) / 4 - Usf_R->Width() / 2);
  // Comparison panel over the whole client area.
  TControl* Comp = Ctl("Pnl_CompPro");
  EXPECT_EQ(Comp->Width(), W);
  EXPECT_EQ(Comp->Height(), H);
  TControl* Cmd = Ctl("Pnl_CompPro_Cmd");
  EXPECT_EQ(Cmd->Top(), H - Cmd->Height() - 10);
  EXPECT_EQ(Ctl("Pnl_CompPro_Legende")->Width(), W - 20);
  EXPECT_EQ(Ctl("Btn_CompPro_Exit")->Left(), Cmd->Width() - 60 - 10);
  // Frame sizes for the menu logic.
  EXPECT_EQ(Form->Main_Border, (Form->Width() - W) / 2);
  EXPECT_EQ(Form->Client_Top, Form->Height() - H - Form->Main_Border);
}

TEST_F(RunCycle, ServiceTablesReachTheWindow) {
  Form->Install_Engine_Services();
  // The free area of the plots: below the menu bar, above the status bar.
  const TPlot_Area A = Engine_Services::Window.Plot_Area();
  EXPECT_EQ(A.Menu_Bottom, 30);
  EXPECT_EQ(A.Status_Top, Form->ClientHeight() - 30);
  EXPECT_EQ(A.Client_Width, Form->ClientWidth());
  EXPECT_EQ(A.Fast_Access_Width, 190);
  EXPECT_EQ(Engine_Services::Window.Vectors_Plot(2), Form->Vectors_Plot[2]);
  EXPECT_EQ(Engine_Services::Window.Vectors_Plot(3), nullptr);
  // The instrument choice: the link captions and shows a button, the button answers
  // its number.
  FTDI_USB::Choice_Panel.Set_Kel_Button(2, true, "KEL 4000 - 1234");
  auto* B = dynamic_cast<TNy_Button*>(Form->FindComponent("Btn_Kel2"));
  ASSERT_NE(B, nullptr);
  EXPECT_TRUE(B->Visible());
  EXPECT_EQ(B->Caption(), "KEL 4000 - 1234");
  Exit_Panel = 0;
  Form->Btn_KelChange_State(B);
  EXPECT_EQ(Exit_Panel, 2);
  // A handler wired to a plot never overwrites a pending close.
  Execution_Code = 1;
  Engine_Services::Window.MD_Vectors_Scale_Update(Form->Vectors_Plot[1]);
  EXPECT_EQ(Execution_Code, 1);
  Execution_Code = 0;
  Engine_Services::Window.MD_Vectors_Scale_Update(Form->Vectors_Plot[1]);
  EXPECT_EQ(Execution_Code, 2);
}

TEST_F(RunCycle, RecorderBarShowsTheButtonsWithACaption) {
  auto Ctl = [this](const char* N) { return dynamic_cast<TControl*>(Form->FindComponent(N)); };
  Measured_Data = 0;
  CompPro_Mode = 0;
  Affi_Kel::Init_Pnl_Recorder("", "", "Do store", "", "");
  EXPECT_TRUE(Ctl("Pnl_Recorder")->Visible());
  EXPECT_TRUE(Ctl("Btn_Recorder_Store")->Visible());
  EXPECT_EQ(Ctl("Btn_Recorder_Store")->Left(), 10);
  EXPECT_FALSE(Ctl("Btn_Recorder_Pause")->Visible());
  EXPECT_EQ(Ctl("Pnl_Recorder")->Width(), 10 + Ctl("Btn_Recorder_Store")->Width() + 10 + 10);
  Affi_Kel::Init_Pnl_Recorder("Pause", "Record", "", "", "");
  EXPECT_EQ(Ctl("Btn_Recorder_Record")->Left(), 10 + Ctl("Btn_Recorder_Pause")->Width() + 10);
  Affi_Kel::Init_Pnl_Recorder("", "", "", "", "");
  EXPECT_FALSE(Ctl("Pnl_Recorder")->Visible());
  Measured_Data = 4;  // the sound-speed view has no recorder
  Affi_Kel::Init_Pnl_Recorder("Pause", "", "", "", "");
  EXPECT_FALSE(Ctl("Pnl_Recorder")->Visible());
  Measured_Data = 0;
  // Each button posts its recorder command; a pending close stays.
  Form->Btn_Recorder_StoreChange_State(Form->FindComponent("Btn_Recorder_Store"));
  EXPECT_EQ(Execution_Code, 29);
  Execution_Code = 1;
  Form->Btn_Recorder_PauseChange_State(Form->FindComponent("Btn_Recorder_Pause"));
  EXPECT_EQ(Execution_Code, 1);
}

TEST_F(RunCycle, SpaceBarIsNotConsumed) {
  Measured_Data = 0;
  char Key = ' ';
  Form->FormKeyPress(Form, Key);
  EXPECT_EQ(Key, ' ');
  EXPECT_EQ(Execution_Code, 0);
}

// ---- start-up ----

namespace {
String Caption_Of(TMain_Scr* F, const char* Name) {
  auto* L = dynamic_cast<TLabel*>(F->FindComponent(Name));
  return L ? L->Caption() : String();
}
}  // namespace

TEST_F(RunCycle, AnyOtherConnectionAnswerMeansNoInstrument) {
  Form->Cycle.Fixe_Simul_And_Ini_USB = [] {
    Simul = false;
    Kel_Model = 3000;
    return -100;
  };
  Form->Cycle.Initialize_General = [] { return 0; };
  bool Done = true;
  Form->GoInitialize(Form, Done);
  EXPECT_TRUE(Simul);
  EXPECT_EQ(Kel_Model, 5000);
  EXPECT_EQ(Kel_Model_Simul, 5000);
  EXPECT_EQ(KEL_Info, "Simul");
  EXPECT_TRUE(static_cast<bool>(Application->OnIdle()));  // the run cycle is next
  EXPECT_EQ(Shut_Downs, 0);
  Application->SetOnIdle(nullptr);
}

TEST_F(RunCycle, USBErrorWhileConnectingGoesOnInSimulation) {
  Form->Cycle.Fixe_Simul_And_Ini_USB = []() -> int { throw EUSB_Driver_Error(); };
  Form->Cycle.Initialize_General = [] { return 0; };
  bool Done = true;
  Form->GoInitialize(Form, Done);
  EXPECT_EQ(Caption_Of(Form, "Lbl_Info_Msg1"), "The USB port can't be initialized");
  EXPECT_TRUE(Simul);
  EXPECT_EQ(Kel_Model, 5000);
  Application->SetOnIdle(nullptr);
}

TEST_F(RunCycle, FatalStartUpStoresNothingAndEnds) {
  String Name_At_Shut_Down = "not called";
  Form->Cycle.Fixe_Simul_And_Ini_USB = [] { return 0; };
  Form->Cycle.Initialize_General = [] {
    Orva_Cfg_File_Name = "ORVACFG_KEL5000__7021.BIN";  // the configuration was read
    return -25;
  };
  Form->Cycle.End_And_Close = [&] {
    ++Shut_Downs;
    Name_At_Shut_Down = Orva_Cfg_File_Name;
  };
  bool Done = true;
  Form->GoInitialize(Form, Done);
  EXPECT_EQ(Last_Title(), "Fatal error");
  EXPECT_EQ(Caption_Of(Form, "Lbl_Info_Msg1"), "Can not find a necessary file");
  EXPECT_EQ(Shut_Downs, 1);
  EXPECT_EQ(Name_At_Shut_Down, "");  // no name: the shut-down writes no configuration
  EXPECT_TRUE(Form->Closed_Down());
  EXPECT_FALSE(static_cast<bool>(Application->OnIdle()));  // no run cycle
}

TEST_F(RunCycle, StartUpThatFailsWithAnErrorEnds) {
  Form->Cycle.Fixe_Simul_And_Ini_USB = [] { return 0; };
  Form->Cycle.Initialize_General = []() -> int { throw std::runtime_error("bad"); };
  bool Done = true;
  Form->GoInitialize(Form, Done);
  EXPECT_EQ(Caption_Of(Form, "Lbl_Info_Msg1"), "ORVA can not be executed...");
  EXPECT_EQ(Shut_Downs, 1);
  EXPECT_FALSE(static_cast<bool>(Application->OnIdle()));
}
