// The run cycle of the operator window (GoMesure) with scripted engine routines:
// command answers, close requests, the recovery of the instrument link and its
// bound, the emergency save; and the window's resize and close rules.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <cstdlib>
#include <vector>

#include "run_cycle_fixture.h"
#include "tests/kept_values.h"
#include "engine/Run_Applic_Loop.h"
#include "engine/Engine_Services.h"
#include "files/Disk_Read.h"
#include "files/Disk_uti.h"
#include "instrument/FTDI_USB.h"
#include "platform/d2xx/Virtual_D2xx.h"
#include "pack/Kel_Plot.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Services.h"
#include "window/Affi_Kel.h"
#include "window/orva_main.h"

using namespace Orva_Data;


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

// The window's side of the rule: driver errors while acquiring, each after the
// acquisition counted delivered reads again (counted here by the scripted pass), are
// every one recovered (only errors with nothing delivered between them count towards
// giving the link up). That the acquisition loop itself counts what it reads is
// tested on the virtual instrument (Usb_Failures_Between_Profiles in
// test_instrument_faults.cpp).
TEST_F(RunCycle, ReopenBoundStartsAgainAfterDeliveredReads) {
  TKept_Values<std::uint64_t> Kept(Run_Applic::Reads_Delivered);
  On_Pass = [](int n) {
    if (n <= 5) {
      ++Run_Applic::Reads_Delivered;  // as the loop counts a read that delivered, then the link failed
      throw EUSB_Driver_Error();
    }
    Execution_Code = 1;
  };
  Run();
  EXPECT_EQ(Reopens, 5);
  EXPECT_EQ(Codes, (std::vector<int>{27, 27, 27, 27, 27, 1}));
  EXPECT_EQ(Emergency_Saves, 0);
  EXPECT_EQ(Last_Title(), "Recovery from error successfull");
}

// A device whose answers the test gives (nothing is asked of it first).
class TAnswering_Device : public D2xx::TVirtual_Device {
 public:
  TAnswering_Device() : TVirtual_Device("ANSWER1", "ANSWER") {}
  void Say(const D2xx::TBytes& Bytes) { Answer(Bytes); }
};

// Before acquisition the same rule, on the link's own transfers: driver errors while
// reconfiguring, each after a read went through since the last reopen (the
// reconfiguration got further, then met another fault), are each recovered; the
// reopens between two passes stay bounded all the same (ten), and errors with nothing
// carried between them are three as before. The reads are the link's own, on a
// virtual device: the link counts them as they complete.
TEST_F(RunCycle, ReopensBeforeAcquisitionStartAgainAfterTransfersAndStayBounded) {
  struct TCase {
    const char* What;
    int Faults;          // reconfigurations that fail, the link having carried a read first
    int Reopens;
    bool Lost;
  };
  const TCase Cases[] = {
      {"five faults, each after a read", 5, 5, false},
      {"ten faults, each after a read", 10, 10, false},
      {"faults after a read without end", 1000, 10, true},
  };
  auto Bus = std::make_shared<D2xx::TVirtual_D2xx>();
  D2xx::TScoped_Backend Installed{Bus};
  Bus->Keep_Calls = false;
  auto Device = std::make_shared<TAnswering_Device>();
  Device->Keep_Log = false;
  Bus->Plug(Device);
  D2xx::FT_HANDLE H = nullptr;
  ASSERT_EQ(D2xx::Backend().OpenEx("ANSWER1", D2xx::FT_OPEN_BY_SERIAL_NUMBER, &H), D2xx::FT_OK);
  struct TClosed {
    D2xx::FT_HANDLE H;
    ~TClosed() { D2xx::Backend().Close(H); }
  } Closed{H};
  bool First = true;
  for (const TCase& C : Cases) {
    TKept_Values<std::uint64_t> Kept(FTDI_USB::Transfers_Done);
    if (!First) New_Window();
    First = false;
    Updates = Passes = Reopens = Shut_Downs = Emergency_Saves = 0;
    Execution_Code = 0;
    On_Update = [&] {
      if (Updates > C.Faults) return;
      // A read of the reconfiguration goes through, then the link fails.
      Device->Say({0x45});
      std::uint8_t Answer = 0;
      FTDI_USB::USB_Read(H, &Answer, 1);
      throw EUSB_Driver_Error();
    };
    On_Pass = [](int) { Execution_Code = 1; };
    Run();
    EXPECT_EQ(Reopens, C.Reopens) << C.What;
    EXPECT_EQ(Last_Title() == "Lost of USB connection", C.Lost) << C.What;
    EXPECT_EQ(Passes, C.Lost ? 0 : 1) << C.What;
    EXPECT_EQ(Emergency_Saves, 0) << C.What;
    EXPECT_EQ(Shut_Downs, 1) << C.What;
  }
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
  // The model 5000's multiplexer menu (929 wide) has no room right of its button at
  // 755: it opens as far right as the window lets it, still under the button.
  EXPECT_EQ(Ctl("Pnl_Mpx5000")->Width(), 929);
  EXPECT_EQ(Ctl("Pnl_Mpx5000")->Left(), std::min(Ctl("Btn_Menu_Mpx")->Left(), W - 929));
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

// The memory's state and, in playback, the file's name: in the status bar, which stays
// shown when the recorder bar is hidden (playback) or cut to its buttons (acquiring),
// just left of "Exit" at every width.
TEST_F(RunCycle, BufferStatusShowsInTheStatusBarBeforeExit) {
  auto* Label = dynamic_cast<TControl*>(Form->FindComponent("Lbl_Buffer_Status"));
  auto* Status = dynamic_cast<TControl*>(Form->FindComponent("Pnl_Status"));
  auto* Exit = dynamic_cast<TControl*>(Form->FindComponent("Btn_Exit"));
  auto* Recorder = dynamic_cast<TControl*>(Form->FindComponent("Pnl_Recorder"));
  ASSERT_TRUE(Label && Status && Exit && Recorder);
  Recorder->SetVisible(false);  // as in playback
  for (const int W : {1572, 1300}) {
    Form->SetClientWidth(W);
    Form->FormResize(Form);
    bool Shown = true;
    for (TControl* C = Label; C != nullptr && C != Form; C = C->Parent()) Shown = Shown && C->Visible();
    EXPECT_TRUE(Shown) << W;
    EXPECT_EQ(Label->Parent(), Status) << W;
    EXPECT_EQ(Label->Left() + Label->Width() + 10, Exit->Left()) << W;
    EXPECT_LE(Label->Top() + Label->Height(), Status->Height()) << W;
  }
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

// Once the window is gone, nothing the units below it call may still reach it: each
// entry it filled is back to the unit's own default.
TEST_F(RunCycle, DeletedWindowLeavesNoServiceReachingIt) {
  Form->Install_Engine_Services();
  // A panel of the window waits, holding the pointer, when the window goes.
  auto* Waiting = dynamic_cast<TNy_Panel*>(Form->FindComponent("Pnl_GetFile"));
  ASSERT_NE(Waiting, nullptr);
  ASSERT_TRUE(Panels::Show_Panel(Waiting));
  delete Form;
  Form = nullptr;
  EXPECT_EQ(Current_Open_Panel_Indice, 0);
  EXPECT_EQ(Current_Open_Panel[1], nullptr);
  EXPECT_FALSE(Mouse_Is_Forced_In_A_Panel);
  EXPECT_EQ(Panel_In_Which_Mouse_Is_Forced, nullptr);
  auto Same = [](const auto& Now, const auto& Default) { return Now.target_type() == Default.target_type(); };
  const Disk::TRead_Window_Services Read{};
  EXPECT_TRUE(Same(Disk::Read_Window.Set_Comments, Read.Set_Comments));
  EXPECT_TRUE(Same(Disk::Read_Window.Set_Cine_Channels, Read.Set_Cine_Channels));
  EXPECT_TRUE(Same(Disk::Read_Window.Show_Wait, Read.Show_Wait));
  EXPECT_TRUE(Same(Disk::Read_Window.Hide_Wait, Read.Hide_Wait));
  EXPECT_TRUE(Same(Engine_Services::Window.Plot_Area, TPlot_Window_Services{}.Plot_Area));
  EXPECT_TRUE(Same(Engine_Services::Acq_Window.Set_Text, TAcquisition_Window_Services{}.Set_Text));
  EXPECT_TRUE(Same(Services::Window.SetBtn_Max, TWindow_Services{}.SetBtn_Max));
  EXPECT_TRUE(Same(Disk_uti::Cfg_Window.Get, TCfg_Window_Services{}.Get));
  EXPECT_TRUE(Same(FTDI_USB::Choice_Panel.Set_Kel_Button, FTDI_USB::TUSB_Choice_Panel{}.Set_Kel_Button));
  // The reader's wait panel, shown after the window went, touches nothing.
  Disk::Read_Window.Show_Wait("Reading");
  Disk::Read_Window.Hide_Wait();
  New_Window();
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

// What the run cycle logs (code 0) on each of its error paths, and the message it
// shows.
TEST_F(RunCycle, ErrorPathsLogTheirLines) {
  const String Failed = "Err code = 0  USB_Close_and_ReOpen failed in GoMesure line ";
  const String Cured = "Err code = 0  Successfull USB re-initialisation in GoMesure line ";
  struct TCase {
    const char* What;
    std::function<void()> Update;    // the reconfiguration (first call)
    std::function<void(int)> Pass;   // the acquisition pass n
    bool Reopen_Fails;
    String Title;                    // the last message
    std::vector<String> Log;
    bool Notice = false;             // the recovery notice shown while reopening
  };
  const TCase Cases[] = {
      {"time-out while reconfiguring", [] { throw EUSB_TimeOut_Error(); }, nullptr, false,
       "Orva need to be closed due to a time out read", {Failed + "1777"}},
      {"other error while reconfiguring", [] { throw std::runtime_error("x"); }, nullptr, false,
       "Unknown error in ORVA during update", {Failed + "1784"}},
      {"driver error while reconfiguring, reopened", [] { throw EUSB_Driver_Error(); },
       [](int) { Execution_Code = 1; }, false, "", {Cured + "1797"}},
      {"driver error while reconfiguring, lost", [] { throw EUSB_Driver_Error(); }, nullptr, true,
       "Lost of USB connection", {Failed + "1799", Failed + "1799", Failed + "1799", Failed + "1805"}},
      {"time-out while acquiring", nullptr, [](int) { throw EUSB_TimeOut_Error(); }, false,
       "USB Fatal time out error...", {Failed + "1824"}},
      {"other error while acquiring", nullptr, [](int) { throw std::runtime_error("x"); }, false, "Fatal error...",
       {Failed + "1830"}},
      {"driver error while acquiring, reopened", nullptr,
       [](int n) {
         if (n == 1) throw EUSB_Driver_Error();
         Execution_Code = 1;
       },
       false, "Recovery from error successfull", {Cured + "1845"}, true},
      {"driver error while acquiring, lost", nullptr, [](int) { throw EUSB_Driver_Error(); }, true,
       "Lost of USB connection", {Failed + "1847", Failed + "1847", Failed + "1847"}, true},
  };
  for (const TCase& C : Cases) {
    QFile::remove(Log_Dir.filePath("Error_Log.txt"));
    Updates = Passes = 0;
    Execution_Code = 0;
    Reopen_Fails = C.Reopen_Fails;
    On_Update = [&] {
      if (Updates == 1 && C.Update) C.Update();
    };
    On_Pass = [&](int n) {
      if (C.Pass)
        C.Pass(n);
      else
        Execution_Code = 1;
    };
    // While the link is reopened during acquisition the notice is on the screen.
    String Notice;
    Form->Cycle.USB_Close_And_Reopen = [&] {
      ++Reopens;
      Notice = Caption_Of("Lbl_Info_Title") + " / " + Caption_Of("Lbl_Info_Msg1");
      if (Reopen_Fails) throw EUSB_Driver_Error();
    };
    auto* Title = dynamic_cast<TLabel*>(Form->FindComponent("Lbl_Info_Title"));
    Title->SetCaption("");
    Run();
    EXPECT_EQ(Log_Lines(), C.Log) << C.What;
    if (!C.Title.empty()) { EXPECT_EQ(Last_Title(), C.Title) << C.What; }
    if (C.Notice) {
      EXPECT_EQ(Notice, "USB error detected / ORVA will try to recover from USB error") << C.What;
    }
    New_Window();
  }
}

// A command runs the instrument as a pass does (the recorder's pause after a recovery
// restarts the DSP program): what escapes the dispatcher takes the road of an error
// of the pass, never the cycle's last-resort catch.
TEST_F(RunCycle, ErrorsOfACommandTakeTheRoadOfAnErrorOfThePass) {
  struct TCase {
    const char* What;
    std::function<void()> Throw;  // thrown while code 3 is dispatched
    int Failures;                 // how many dispatches of a code other than 1 and -1 throw
    std::vector<int> Codes;       // dispatched
    String Title;                 // the last message
    int Reopens, Saves;
  };
  const TCase Cases[] = {
      {"driver error, reopened", [] { throw EUSB_Driver_Error(); }, 1, {3, 27, 1}, "Recovery from error successfull", 1,
       0},
      {"driver error after every reopen", [] { throw EUSB_Driver_Error(); }, 100, {3, 27, 27, 27, -1},
       "Lost of USB connection", 3, 1},
      {"time-out", [] { throw EUSB_TimeOut_Error(); }, 1, {3, -1}, "USB Fatal time out error...", 0, 1},
      {"other error", [] { throw std::runtime_error("x"); }, 1, {3, -1}, "Fatal error...", 0, 1},
  };
  for (const TCase& C : Cases) {
    QFile::remove(Log_Dir.filePath("Error_Log.txt"));
    Updates = Passes = Reopens = Shut_Downs = Emergency_Saves = 0;
    Codes.clear();
    Execution_Code = 0;
    USB_Recovery_Flag = 0;
    On_Update = nullptr;
    On_Pass = [](int n) { Execution_Code = n == 1 ? 3 : 1; };
    int Failures = C.Failures;
    auto Dispatcher = Form->Cycle.Execute_Function;
    Form->Cycle.Execute_Function = [&, Dispatcher] {
      const int Code = Execution_Code;
      const int r = Dispatcher();
      if (Code != 1 && Code != -1 && Failures > 0) {
        --Failures;
        C.Throw();
      }
      return r;
    };
    Run();
    EXPECT_EQ(Codes, C.Codes) << C.What;
    EXPECT_EQ(Last_Title(), C.Title) << C.What;
    EXPECT_EQ(Reopens, C.Reopens) << C.What;
    EXPECT_EQ(Emergency_Saves, C.Saves) << C.What;
    EXPECT_EQ(Shut_Downs, 1) << C.What;
    for (const String& L : Log_Lines()) EXPECT_EQ(L.find("unexpected error"), String::npos) << C.What << ": " << L;
    New_Window();
  }
}

// What escapes the whole cycle (here the emergency save a pass asked for fails) reaches
// the cycle's last resort: it is logged (-10), the operator is told where the
// recording goes (the emergency file's name), the save is tried once more and the
// program shuts down.
TEST_F(RunCycle, AnErrorThatEscapesTheCycleNamesTheEmergencyFile) {
  for (const char* L : {"Lbl_Info_Title", "Lbl_Info_Msg1", "Lbl_Info_Msg2"})
    dynamic_cast<TLabel*>(Form->FindComponent(L))->SetCaption("");
  On_Pass = [](int) { Execution_Code = -1; };
  auto Dispatcher = Form->Cycle.Execute_Function;
  Form->Cycle.Execute_Function = [this, Dispatcher] {
    const int Code = Execution_Code;
    const int r = Dispatcher();
    if (Code == -1) throw std::runtime_error("emergency save");
    return r;
  };
  Run();
  EXPECT_EQ(Codes, (std::vector<int>{-1}));
  EXPECT_EQ(Last_Title(), "Fatal error...");
  EXPECT_EQ(Caption_Of("Lbl_Info_Msg1"), "All data will be saved in a file");
  EXPECT_EQ(Caption_Of("Lbl_Info_Msg2"), "named Orva_data_After_error.bdd") << "the message names no file";
  EXPECT_EQ(Last_Resort_Saves, 1);
  EXPECT_EQ(Shut_Downs, 1);
  const std::vector<String> Log = Log_Lines();
  EXPECT_NE(std::find(Log.begin(), Log.end(), "Err code = -10  In TMain_Scr.GoMesure: unexpected error"), Log.end());
}

// The last resort itself may fail: the emergency save throws as well, or the shut-down
// does. Neither ends the cycle without the shut-down tried once and the program ended,
// and a shut-down that failed is written in the log.
TEST_F(RunCycle, TheLastResortSurvivesAFailedSaveAndAFailedShutDown) {
  const struct {
    const char* What;
    bool Save_Fails, Shut_Down_Fails;
  } Cases[] = {{"the save fails", true, false}, {"the shut-down fails", false, true}, {"both fail", true, true}};
  const String Failed_Line = "Err code = -10  In TMain_Scr.GoMesure: the shut-down failed";
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    QFile::remove(Log_Dir.filePath("Error_Log.txt"));
    Shut_Downs = Last_Resort_Saves = 0;
    Execution_Code = 0;
    Application->ClearTerminated();
    On_Pass = [](int) { Execution_Code = -1; };
    auto Dispatcher = Form->Cycle.Execute_Function;
    Form->Cycle.Execute_Function = [Dispatcher] {
      const int Code = Execution_Code;
      const int r = Dispatcher();
      if (Code == -1) throw std::runtime_error("emergency save");
      return r;
    };
    Services::File.Store_Data_After_Error = [this, Fails = C.Save_Fails] {
      ++Last_Resort_Saves;
      if (Fails) throw std::runtime_error("the disk is gone");
    };
    Form->Cycle.End_And_Close = [this, Fails = C.Shut_Down_Fails] {
      ++Shut_Downs;
      if (Fails) throw std::runtime_error("the instrument does not answer");
    };
    EXPECT_NO_THROW(Run()) << "an error left the run cycle";
    EXPECT_EQ(Last_Resort_Saves, 1);
    EXPECT_EQ(Shut_Downs, 1) << "the program ended without its shut-down";
    EXPECT_TRUE(Application->Terminated()) << "the program did not end";
    const std::vector<String> Log = Log_Lines();
    EXPECT_EQ(std::count(Log.begin(), Log.end(), Failed_Line), C.Shut_Down_Fails ? 1 : 0)
        << "the log does not tell the shut-down failed";
    New_Window();
  }
}
