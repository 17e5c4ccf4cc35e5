// The control refresh's frame and the window-shell families: nothing while the
// window is being created, the command code and the reconfiguration guard given back
// as found, no handler run, the about panel, the status bar's channel strip, the
// File menu stack, the locking of the menu bar and the Help menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "window_test_app.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "window/Affi_Kel.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace {

// A button of the test window: 150 x 25 at (10, Top).
String Button(const String& Name, int Top, bool Visible = true) {
  return "    object " + Name + ": TNy_Button\n      Left = 10\n      Top = " + IntToStr(Top) +
         "\n      Width = 150\n      Height = 25\n      Width_Button = 150\n      Height_Button = 25\n" +
         "      Caption_Pos = T_Inside\n" + (Visible ? "" : "      Visible = False\n") + "    end\n";
}

String Panel(const String& Name, int Height, const String& Inside, bool Visible = true) {
  return "  object " + Name + ": TNy_Panel\n    Left = 0\n    Top = 0\n    Width = 300\n    Height = " +
         IntToStr(Height) + "\n" + (Visible ? "" : "    Visible = False\n") + Inside + "  end\n";
}

String Label(const String& Name, int Left, int Width, bool Visible = true) {
  return "    object " + Name + ": TLabel\n      Left = " + IntToStr(Left) + "\n      Top = 8\n      Width = " +
         IntToStr(Width) + "\n      Height = 16\n      AutoSize = False\n" +
         (Visible ? "" : "      Visible = False\n") + "    end\n";
}

// The controls the frame and the shell families write, as the operator window
// places them: status bar with "CH:" at 10..40 and 20-pixel channel labels, File
// menu with "Get data file" at 10, "Update files" at 55, "Compare profiles" at 100
// and the playback entries parked at 300, menu bar, Help menu, the tool panels that
// lock the menu bar, the about panel.
String Form_Text() {
  String Status = Label("Lbl_Channel", 10, 30);
  for (int i = 1; i <= 16; ++i) Status += Label("Lbl_Chan_No" + IntToStr(i), 600, 20, false);
  String Menu;
  for (const char* N : {"Btn_Menu_File", "Btn_Menu_Preferences", "Btn_Menu_Parameters", "Btn_Menu_Compute",
                        "Btn_Menu_Display", "Btn_Menu_Filters", "Btn_Menu_Cursors", "Btn_Menu_Tools", "Btn_Menu_Help",
                        "Btn_Menu_Mpx", "Btn_Menu_VIZ_MD", "Btn_Menu_Simul"})
    Menu += Button(N, 0);
  return "object Host: TForm\n  ClientWidth = 1200\n  ClientHeight = 800\n" +
         Panel("Pnl_Orva_Info", 150, Label("Lbl_Software_Version", 10, 200) + Label("Lbl_Zkrb_Board_Version", 10, 200),
               false) +
         Panel("Pnl_Status", 30, Status) +
         Panel("Pnl_File", 248,
               Button("Btn_Get_File", 10) + Button("Btn_Update_Files", 55) + Button("Btn_CompPro", 100) +
                   Button("Btn_Store_As", 300) + Button("Btn_Extract_From_File_Data", 300) +
                   Button("Btn_Extract_From_File_TBP", 300)) +
         Panel("Pnl_Menu", 40, Menu) +
         Panel("Pnl_Help", 124,
               Button("Btn_Orva_Info", 0) + Button("Btn_Open_user_Manual", 0) + Button("Btn_DemoTutorial", 0)) +
         Panel("Pnl_Tgc", 100, "", false) + Panel("Pnl_VIZ_MD", 176, "", false) + Panel("Pnl_Artefact_Search", 100, "", false) +
         Panel("Pnl_Acqui_IQ", 100, "", false) + "end\n";
}

const char* const Menu_Buttons[] = {"Btn_Menu_File",    "Btn_Menu_Preferences", "Btn_Menu_Parameters", "Btn_Menu_Compute",
                                    "Btn_Menu_Cursors", "Btn_Menu_Filters",     "Btn_Menu_Mpx",        "Btn_Menu_VIZ_MD",
                                    "Btn_Menu_Simul",   "Btn_Menu_Display",     "Btn_Menu_Tools"};

class Refresh : public ::testing::Test {
 protected:
  void SetUp() override {
    Window_Test_App();
    Ny_Panel::Register_Classes();
    Ny_Button::Register_Classes();
    Form = std::make_unique<TForm>();
    LoadFormFromText(Form.get(), Form_Text(), "refresh test form", ".", TFormBindings());
    // Every operator event of the window counts as a handler run and posts a command.
    for (int i = 0; i < Form->ComponentCount(); ++i) {
      auto Posted = [this](TObject*) {
        ++Handlers_Run;
        Execution_Code = 99;
      };
      if (auto* B = dynamic_cast<TNy_Button*>(Form->Components(i))) B->OnChange_State = Posted;
      if (auto* C = dynamic_cast<TControl*>(Form->Components(i))) {
        C->OnClick = Posted;
        C->OnMouseEnter = Posted;
        C->OnMouseLeave = Posted;
      }
    }
    Saved_Host = Panels::Host_Form();
    Panels::Set_Host_Form(Form.get());
    Saved_Labels = Lbl_Chan_No;
    for (int i = 1; i <= 16; ++i) Lbl_Chan_No[std::size_t(i)] = Lbl("Lbl_Chan_No" + IntToStr(i));
    Saved_Colors = Color_Channel;
    for (int c = 1; c <= 20; ++c) Color_Channel[std::size_t(c)] = 0x010000 * c + 0x20;
    Main_Initialize = false;
    Initialize_In_Progress = false;
    Execution_Code = 0;
    Kel_Model = 3010;
    Mpx_Mode = 0x10010;
    KEL5000_Mod_Fct1 = 0;
    Current_Channel = 1;
    Current_Group = 1;
    Cine_Mode = false;
    Measured_Data = 0;
    Sound_Speed_User_Para = false;
    Show_Cursors = false;
    ZKRB_Info = "ZKRB 2.3";
  }
  void TearDown() override {
    Panels::Set_Host_Form(Saved_Host);
    Lbl_Chan_No = Saved_Labels;
    Color_Channel = Saved_Colors;
    Form.reset();
    Main_Initialize = false;
    Initialize_In_Progress = false;
    Execution_Code = 0;
    Mpx_Mode = 0x10010;
    Cine_Mode = false;
    Measured_Data = 0;
  }

  TControl* Ctl(const String& Name) const {
    auto* C = dynamic_cast<TControl*>(Form->FindComponent(Name));
    EXPECT_NE(C, nullptr) << Name.c_str();
    return C;
  }
  TLabel* Lbl(const String& Name) const { return dynamic_cast<TLabel*>(Ctl(Name)); }
  TNy_Button* Btn(const String& Name) const { return dynamic_cast<TNy_Button*>(Ctl(Name)); }
  TLabel* Chan(int n) const { return Lbl("Lbl_Chan_No" + IntToStr(n)); }
  bool Usable(const String& Name) const { return !Btn(Name)->Disabled(); }

  // The labels of the channel strip shown, as "left:caption" in label order.
  std::vector<String> Strip() const {
    std::vector<String> S;
    for (int n = 1; n <= 16; ++n)
      if (Chan(n)->Visible()) S.push_back(IntToStr(n) + "@" + IntToStr(Chan(n)->Left()) + ":" + Chan(n)->Caption());
    return S;
  }

  std::unique_ptr<TForm> Form;
  TForm* Saved_Host = nullptr;
  std::array<TLabel*, 17> Saved_Labels{};
  std::array<ColorRef, 21> Saved_Colors{};
  int Handlers_Run = 0;
};

}  // namespace

// While the window is being created the refresh leaves everything as it is: the
// controls, Compo_Left, the command code and the guard.
TEST_F(Refresh, NothingWhileTheWindowIsCreated) {
  Main_Initialize = true;
  Cine_Mode = true;
  Kel_Model = 5000;
  Compo_Left = 777;
  Lbl("Lbl_Channel")->SetCaption("form");
  for (bool Guard : {false, true}) {
    Initialize_In_Progress = Guard;
    Execution_Code = 12;
    Affi_Kel::Update_Button_Value();
    EXPECT_EQ(Initialize_In_Progress, Guard);
    EXPECT_EQ(Execution_Code, 12);
  }
  EXPECT_EQ(Compo_Left, 777);
  EXPECT_EQ(Lbl("Lbl_Channel")->Caption(), "form");
  EXPECT_EQ(Lbl("Lbl_Software_Version")->Caption(), "");
  EXPECT_TRUE(Ctl("Btn_Update_Files")->Visible());
  EXPECT_FALSE(Chan(1)->Visible());
  EXPECT_EQ(Ctl("Pnl_File")->Height(), 248);
  EXPECT_EQ(Ctl("Pnl_Help")->Height(), 124);
  EXPECT_EQ(Handlers_Run, 0);
}

// A full refresh in every shell state the families know: the command pending at
// entry (none, reconfigure, close) is there afterwards, the guard is as found, and
// no handler of the window has run.
TEST_F(Refresh, CommandAndGuardAsFoundNoHandlerRun) {
  struct TState {
    Integer Model, Mode_5000, Mpx, Channel, Measured;
    bool Cine, Tgc_Open;
  };
  const TState States[] = {{3010, 0, 0x10010, 1, 0, false, false},        {3010, 0, 0x10014, 1, 0, true, false},
                           {4000, 0, 0x400000F2, 1, 0, false, true},      {4000, 0, 0x10010, 10, 4, false, false},
                           {5000, 1, 0x10010, 5, 29, true, false},        {5000, 3, 0x10014, 1, 6, false, false}};
  for (const TState& S : States)
    for (Integer Code : {0, 2, 1})
      for (bool Guard : {false, true}) {
        Kel_Model = S.Model;
        KEL5000_Mod_Fct1 = S.Mode_5000;
        Mpx_Mode = S.Mpx;
        Current_Channel = S.Channel;
        Current_Group = (S.Channel - 1) / 4 + 1;
        Measured_Data = S.Measured;
        Cine_Mode = S.Cine;
        Ctl("Pnl_Tgc")->SetVisible(S.Tgc_Open);
        Execution_Code = Code;
        Initialize_In_Progress = Guard;
        Affi_Kel::Update_Button_Value();
        EXPECT_EQ(Execution_Code, Code) << S.Model << " " << S.Mpx;
        EXPECT_EQ(Initialize_In_Progress, Guard);
      }
  EXPECT_EQ(Handlers_Run, 0);
  // The operator's press does run the handler.
  Btn("Btn_Menu_Help")->MouseDown(mbLeft, 0, 2, 2);
  EXPECT_EQ(Handlers_Run, 1);
}

// A size change of a panel reaches its OnResize at once: used here as a probe that
// runs inside the refresh. It sees the guard held, and a refresh it starts (a handler
// that refreshes and posts a reconfiguration) gives back what it found there, while
// the outer refresh gives back the code found at the outer entry.
TEST_F(Refresh, GuardHeldDuringTheRunAndNestedRefresh) {
  bool Guard_Seen = false;
  int Probes = 0;
  Ctl("Pnl_Help")->OnResize = [&](TObject*) {
    ++Probes;
    Guard_Seen = Initialize_In_Progress;
    Execution_Code = 2;
    Affi_Kel::Update_Button_Value();
    EXPECT_EQ(Execution_Code, 2);
    EXPECT_TRUE(Initialize_In_Progress);
  };
  Kel_Model = 5000;  // Help menu: 124 -> 90 pixels
  Execution_Code = 0;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Probes, 1);
  EXPECT_TRUE(Guard_Seen);
  EXPECT_EQ(Execution_Code, 0);
  EXPECT_FALSE(Initialize_In_Progress);
}

// What a refresh sets off is undone, but not a click handled in a pump inside it (a
// menu the refresh's layout closes handles the pending messages): the operator's
// command stays pending, also over what the refresh set off after it.
TEST_F(Refresh, ACommandPostedInAPumpInsideTheRefreshStays) {
  struct TCase {
    const char* What;
    bool Click;         // a handler posts "Record" in the pump (Post_Command)
    Integer Set_After;  // what the refresh's own events then write (0: nothing)
    Integer Found, Left;
  };
  const TCase Cases[] = {
      {"nothing pending, a click", true, 0, 0, 28},
      {"a command pending, a click", true, 0, 7, 28},
      {"a click, then a write of the refresh's own", true, 2, 0, 28},
      {"no click, a write of the refresh's own", false, 2, 0, 0},
      {"a close pending, a click", true, 0, 1, 1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Kel_Model = 3010;
    Affi_Kel::Update_Button_Value();  // the Help menu as model 3010 has it
    Ctl("Pnl_Help")->OnResize = [&C](TObject*) {
      Application->SetPumpHook([&C](long) {
        if (C.Click) Post_Command(28);
      });
      Application->ProcessMessages();
      Application->SetPumpHook(nullptr);
      if (C.Set_After != 0 && Execution_Code != 1) Execution_Code = C.Set_After;
    };
    Kel_Model = 5000;  // Help menu: 124 -> 90 pixels
    Execution_Code = C.Found;
    Affi_Kel::Update_Button_Value();
    EXPECT_EQ(Execution_Code, C.Left);
    Ctl("Pnl_Help")->OnResize = nullptr;
  }
  Execution_Code = 0;
}

// About panel.
TEST_F(Refresh, InformationPanel) {
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Lbl("Lbl_Software_Version")->Caption(), "Software version : 7.02.1");
  EXPECT_EQ(Lbl("Lbl_Zkrb_Board_Version")->Caption(), "Zkrb board version : ZKRB 2.3");
}

// Channel strip. "CH:" spans 10..40, so the first label goes at 40 + 2 = 42 and each
// shown label moves the next one by its 20 pixels + 6; a caption in place of the
// numbers moves it by the caption label's 30 pixels + 6.
TEST_F(Refresh, ChannelStripSingleChannel) {
  Kel_Model = 3010;
  Current_Channel = 3;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Lbl("Lbl_Channel")->Caption(), "CH:");
  EXPECT_EQ(Strip(), std::vector<String>({"1@42:3"}));
  EXPECT_EQ(Chan(1)->Color(), TColor(Color_Channel[3]));
  EXPECT_EQ(Compo_Left, 68);
}

TEST_F(Refresh, ChannelStripMultiDimensionalBelow4000) {
  Kel_Model = 3010;
  Mpx_Mode = 0x10014;  // bit 2
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Lbl("Lbl_Channel")->Caption(), "VIZ 2D/3D");
  EXPECT_TRUE(Strip().empty());
  EXPECT_EQ(Compo_Left, 78);
}

TEST_F(Refresh, ChannelStripModel4000) {
  Kel_Model = 4000;
  Current_Channel = 10;  // 2D/3D parameters, no simultaneous multiplexing
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Lbl("Lbl_Channel")->Caption(), "2D/3D");
  EXPECT_TRUE(Strip().empty());
  EXPECT_EQ(Compo_Left, 78);
  // Simultaneous multiplexing (bits 1 and 30) of channels 1, 3 and 4 (bits 4, 6, 7).
  Mpx_Mode = (1 << 30) | 2 | (1 << 4) | (1 << 6) | (1 << 7);
  Current_Channel = 1;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Lbl("Lbl_Channel")->Caption(), "CH:");
  EXPECT_EQ(Strip(), std::vector<String>({"1@42:1", "3@68:3", "4@94:4"}));
  EXPECT_EQ(Chan(4)->Color(), TColor(Color_Channel[4]));
  EXPECT_EQ(Compo_Left, 120);
  // Multiplexer stopped: the current channel alone, the other labels hidden again.
  Mpx_Mode = (1 << 30) | (1 << 4) | (1 << 6) | (1 << 7);
  Current_Channel = 3;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Strip(), std::vector<String>({"1@42:3"}));
  EXPECT_EQ(Compo_Left, 68);
}

TEST_F(Refresh, ChannelStripModel5000) {
  Kel_Model = 5000;
  Current_Channel = 7;
  for (Integer Mode : {0, 2}) {
    KEL5000_Mod_Fct1 = Mode | 0x100;  // processor options above bit 3 do not count
    Affi_Kel::Update_Button_Value();
    EXPECT_EQ(Strip(), std::vector<String>({"1@42:7"})) << Mode;
  }
  for (Integer Mode : {3, 4, 5}) {  // modes without a channel label: "CH:" alone
    KEL5000_Mod_Fct1 = Mode;
    Affi_Kel::Update_Button_Value();
    EXPECT_EQ(Lbl("Lbl_Channel")->Caption(), "CH:");
    EXPECT_TRUE(Strip().empty()) << Mode;
    EXPECT_EQ(Compo_Left, 42);
  }
  // Group mode, group 2, word $12: three channels acquired, only the first shown.
  KEL5000_Mod_Fct1 = 1;
  Current_Group = 2;
  Current_Channel = 5;
  const auto Saved_Groups = KEL5000_Group_Mode;
  KEL5000_Group_Mode[2] = 0x12;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Strip(), std::vector<String>({"1@42:5"}));
  EXPECT_EQ(Chan(1)->Color(), TColor(Color_Channel[5]));
  EXPECT_EQ(Compo_Left, 68);
  // Group 3, word $B3: four channels, positions 1, 2 and 4 shown (bits 4, 5, 7).
  Current_Group = 3;
  KEL5000_Group_Mode[3] = 0xB3;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Strip(), std::vector<String>({"1@42:9", "2@68:10", "4@94:12"}));
  EXPECT_EQ(Chan(4)->Color(), TColor(Color_Channel[12]));
  EXPECT_EQ(Compo_Left, 120);
  KEL5000_Group_Mode = Saved_Groups;
}

// The strip in the two- and three-receiver modes (Mpx_Mode bit 2, bit 3 for three),
// per model: models 3000 and 3010 name the mode "VIZ 2D/3D"; model 4000 names its
// channel 10 "2D/3D" (and numbers another channel); model 5000 shows the labels of
// its acquisition mode: the current channel in modes 0 and 2, the group's shown
// channels in group mode, none in the other modes.
// Places: "CH:" ends at 40, a label 20 wide, the next place 6 further (42, 68, ...);
// a caption in its place moves the strip on by the label's width + 6 (78).
TEST_F(Refresh, ChannelStripOfTheVizModesPerModel) {
  struct TCase {
    Integer Model, Channel, Mode_5000, Group_Word, Mpx;
    const char* Caption;
    std::vector<String> Labels;
  };
  const TCase Cases[] = {
      {3000, 1, 0, 0, 4, "VIZ 2D/3D", {}},
      {3010, 10, 0, 0, 4, "VIZ 2D/3D", {}},
      {3010, 10, 0, 0, 12, "VIZ 2D/3D", {}},
      {4000, 10, 0, 0, 4, "2D/3D", {}},
      {4000, 10, 0, 0, 12, "2D/3D", {}},
      {4000, 3, 0, 0, 4, "CH:", {"1@42:3"}},
      {5000, 1, 0, 0, 4, "CH:", {"1@42:1"}},
      {5000, 5, 2, 0, 12, "CH:", {"1@42:5"}},
      {5000, 5, 1, 0x31, 4, "CH:", {"1@42:5", "2@68:6"}},  // group 2, two channels
      {5000, 1, 3, 0, 4, "CH:", {}},
      {5000, 5, 4, 0, 12, "CH:", {}},
  };
  const auto Saved_Groups = KEL5000_Group_Mode;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(::testing::Message() << "model " << C.Model << ", channel " << C.Channel << ", mode "
                                      << C.Mode_5000 << ", Mpx_Mode " << C.Mpx);
    Kel_Model = C.Model;
    Current_Channel = C.Channel;
    Current_Group = (C.Channel - 1) / 4 + 1;
    KEL5000_Mod_Fct1 = C.Mode_5000;
    KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)] = C.Group_Word;
    Mpx_Mode = 0x10000 | C.Mpx;
    Affi_Kel::Update_Button_Value();
    EXPECT_EQ(Lbl("Lbl_Channel")->Caption(), C.Caption);
    EXPECT_EQ(Strip(), C.Labels);
    if (String(C.Caption) != "CH:") EXPECT_EQ(Compo_Left, 78);
  }
  KEL5000_Group_Mode = Saved_Groups;
}

// A label shown or hidden under the pointer makes the window send the status bar an
// enter or leave, and the status bar's leave handler refreshes the window: a refresh
// that hides a shown label to show it again re-enters itself without end. Each
// show or hide of the first label runs the refresh here, as that leave would, down to
// a ceiling, so that a loop fails with a depth instead of exhausting the stack.
TEST_F(Refresh, ChannelStripShownLabelNotHiddenAgain) {
  struct TLeave_On_Show_Hide : QObject {
    int Depth = 0, Deepest = 0, Events = 0;
    bool eventFilter(QObject* Watched, QEvent* E) override {
      if (E->type() != QEvent::Show && E->type() != QEvent::Hide) return QObject::eventFilter(Watched, E);
      ++Events;
      if (Depth < 8) {
        ++Depth;
        Deepest = std::max(Deepest, Depth);
        Affi_Kel::Update_Button_Value();
        --Depth;
      }
      return false;
    }
  } Leave;
  Form->Show();
  Chan(1)->Widget()->installEventFilter(&Leave);
  // Sequential multiplexer on a 5000: one label, the current channel.
  Kel_Model = 5000;
  KEL5000_Mod_Fct1 = 0;
  for (Integer Channel : {1, 5, 6, 6}) {
    Current_Channel = Channel;
    Leave.Depth = Leave.Deepest = Leave.Events = 0;
    Affi_Kel::Update_Button_Value();
    // Only the first refresh shows the label (one event, one nested refresh that finds
    // it shown); later ones leave it as it is.
    EXPECT_LE(Leave.Deepest, 1) << "the refresh re-entered itself " << Leave.Deepest << " deep, channel " << Channel;
    EXPECT_EQ(Strip(), std::vector<String>({"1@42:" + IntToStr(Channel)}));
  }
  EXPECT_EQ(Leave.Events, 0) << "a refresh that changes nothing showed or hid the label";
  // A strip with no number hides the label once, and the next refresh leaves it hidden.
  KEL5000_Mod_Fct1 = 3;
  Leave.Events = 0;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Leave.Events, 1);
  EXPECT_TRUE(Strip().empty());
  Leave.Events = 0;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Leave.Events, 0);
  Chan(1)->Widget()->removeEventFilter(&Leave);
  Form->Hide();
}

// File menu: "Get data file" at 10 (25 high). Live: "Update files" and "Compare
// profiles" at their form places, the menu ending 20 below the latter (100 + 25 +
// 20 = 145). Playback: the extraction entries and "Store as" stacked 20 apart below
// "Get data file" (55, 100, 145), the menu ending at 145 + 25 + 20 = 190.
TEST_F(Refresh, FileMenuStack) {
  const char* Playback[] = {"Btn_Extract_From_File_Data", "Btn_Extract_From_File_TBP", "Btn_Store_As"};
  for (int Pass = 0; Pass < 2; ++Pass) {  // live, playback, live again
    Cine_Mode = false;
    Affi_Kel::Update_Button_Value();
    EXPECT_TRUE(Ctl("Btn_Get_File")->Visible());
    EXPECT_TRUE(Ctl("Btn_Update_Files")->Visible());
    EXPECT_TRUE(Ctl("Btn_CompPro")->Visible());
    EXPECT_EQ(Ctl("Btn_Update_Files")->Top(), 55);
    EXPECT_EQ(Ctl("Btn_CompPro")->Top(), 100);
    for (const char* N : Playback) EXPECT_FALSE(Ctl(N)->Visible()) << N;
    EXPECT_EQ(Ctl("Pnl_File")->Height(), 145);
    if (Pass == 1) break;
    Cine_Mode = true;
    Affi_Kel::Update_Button_Value();
    EXPECT_FALSE(Ctl("Btn_Update_Files")->Visible());
    EXPECT_FALSE(Ctl("Btn_CompPro")->Visible());
    int Top = 55;
    for (const char* N : Playback) {
      EXPECT_TRUE(Ctl(N)->Visible()) << N;
      EXPECT_EQ(Ctl(N)->Top(), Top) << N;
      Top += 45;
    }
    EXPECT_EQ(Ctl("Btn_Get_File")->Top(), 10);
    EXPECT_EQ(Ctl("Pnl_File")->Height(), 190);
  }
}

// Menu bar, free: every menu usable and "Display" shown; locked by an open tool
// panel or a measuring mode that holds the window: all eleven unusable, their
// visibility kept.
TEST_F(Refresh, MenuBarLocking) {
  Ctl("Btn_Menu_Display")->SetVisible(false);
  Affi_Kel::Update_Button_Value();
  for (const char* N : Menu_Buttons) EXPECT_TRUE(Usable(N)) << N;
  EXPECT_TRUE(Ctl("Btn_Menu_Display")->Visible());
  for (const char* Tool : {"Pnl_Tgc", "Pnl_Artefact_Search", "Pnl_Acqui_IQ"}) {
    Ctl(Tool)->SetVisible(true);
    Ctl("Btn_Menu_Display")->SetVisible(false);
    Affi_Kel::Update_Button_Value();
    for (const char* N : Menu_Buttons) EXPECT_FALSE(Usable(N)) << Tool << " " << N;
    EXPECT_FALSE(Ctl("Btn_Menu_Display")->Visible()) << Tool;
    Ctl(Tool)->SetVisible(false);
  }
  for (Integer Mode : {4, 6, 29}) {
    Measured_Data = Mode;
    Affi_Kel::Update_Button_Value();
    for (const char* N : Menu_Buttons) EXPECT_FALSE(Usable(N)) << Mode << " " << N;
  }
  // Sound speed with the operator's own parameters: the parameters menu alone.
  Measured_Data = 4;
  Sound_Speed_User_Para = true;
  Affi_Kel::Update_Button_Value();
  for (const char* N : Menu_Buttons) EXPECT_EQ(Usable(N), String(N) == "Btn_Menu_Parameters") << N;
  Measured_Data = 0;
  Affi_Kel::Update_Button_Value();
  for (const char* N : Menu_Buttons) EXPECT_TRUE(Usable(N)) << N;
  EXPECT_TRUE(Usable("Btn_Menu_Help"));  // never locked
}

// Multi-dimensional mode: no Tools menu; "Display" always shown; below model 5000 no
// multiplexer menu.
TEST_F(Refresh, MenuBarMultiDimensional) {
  Mpx_Mode = 0x10014;
  for (Integer Model : {3010, 4000, 5000}) {
    Kel_Model = Model;
    Ctl("Btn_Menu_Mpx")->SetVisible(true);
    Affi_Kel::Update_Button_Value();
    for (const char* N : Menu_Buttons) EXPECT_EQ(Usable(N), String(N) != "Btn_Menu_Tools") << Model << " " << N;
    EXPECT_EQ(Ctl("Btn_Menu_Mpx")->Visible(), Model == 5000);
    // Locked in this mode: "Display" is still shown.
    Ctl("Pnl_Tgc")->SetVisible(true);
    Ctl("Btn_Menu_Display")->SetVisible(false);
    Affi_Kel::Update_Button_Value();
    for (const char* N : Menu_Buttons) EXPECT_FALSE(Usable(N)) << Model << " " << N;
    EXPECT_TRUE(Ctl("Btn_Menu_Display")->Visible());
    Ctl("Pnl_Tgc")->SetVisible(false);
  }
}

// The shown menu buttons stand left to right, 10 pixels apart, whatever the mode
// hides: leaving "Mpx Mode" out in VIZ mode leaves no gap, and the menus open under
// their buttons. Every button of the test bar is 150 wide, "Filters" at 10.
TEST_F(Refresh, MenuBarClosesUpOverAHiddenButton) {
  for (const auto& [Mode, Bar] :
       {std::pair{Integer(0x10014), std::vector<String>{"Btn_Menu_Tools", "Btn_Menu_VIZ_MD", "Btn_Menu_Simul",
                                                        "Btn_Menu_Display"}},
        std::pair{Integer(0x10010), std::vector<String>{"Btn_Menu_Tools", "Btn_Menu_Mpx", "Btn_Menu_VIZ_MD",
                                                        "Btn_Menu_Simul", "Btn_Menu_Display"}}}) {
    Kel_Model = 3010;
    Mpx_Mode = Mode;
    Ctl("Btn_Menu_Mpx")->SetVisible(true);  // as the start-up leaves it
    Affi_Kel::Update_Button_Value();
    int Left = 10 + 150 + 10;
    for (const String& N : Bar) {
      EXPECT_TRUE(Ctl(N)->Visible()) << Mode << " " << N;
      EXPECT_EQ(Ctl(N)->Left(), Left) << Mode << " " << N;
      Left += 150 + 10;
    }
    EXPECT_EQ(Ctl("Pnl_VIZ_MD")->Left(), Ctl("Btn_Menu_VIZ_MD")->Left()) << Mode;
    EXPECT_EQ(Ctl("Pnl_VIZ_MD")->Top(), 40) << Mode;  // under the 40-pixel menu bar
  }
}

// A caption in place of the channel numbers gives way to "CH:" again with the numbers
// where they stood before it: the strip starts after "CH:" as the label now reads.
TEST_F(Refresh, ChannelStripAfterTheVizCaption) {
  Lbl("Lbl_Channel")->SetAutoSize(true);  // as on the operator window
  Kel_Model = 3010;
  Current_Channel = 2;
  Affi_Kel::Update_Button_Value();
  const std::vector<String> Before = Strip();
  ASSERT_EQ(Before.size(), 1u);
  Mpx_Mode = 0x10014;  // VIZ mode
  Affi_Kel::Update_Button_Value();
  ASSERT_EQ(Lbl("Lbl_Channel")->Caption(), "VIZ 2D/3D");
  Mpx_Mode = 0x10010;  // back to one channel
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Lbl("Lbl_Channel")->Caption(), "CH:");
  EXPECT_EQ(Strip(), Before);
}

// Help menu at a pitch of 35: "About ORVA" at 10, the manual at 45, "Demo /
// tutorial" at 70 below model 4000; 3 x 35 + 20 = 125 or 2 x 35 + 20 = 90 high.
TEST_F(Refresh, HelpMenu) {
  for (Integer Model : {2000, 3000, 3010, 4000, 5000}) {
    Kel_Model = Model;
    Affi_Kel::Update_Button_Value();
    EXPECT_EQ(Ctl("Btn_Orva_Info")->Top(), 10);
    EXPECT_EQ(Ctl("Btn_Open_user_Manual")->Top(), 45);
    const bool Demo = Model < 4000;
    EXPECT_EQ(Ctl("Btn_DemoTutorial")->Visible(), Demo) << Model;
    if (Demo) {
      EXPECT_EQ(Ctl("Btn_DemoTutorial")->Top(), 70);
    }
    EXPECT_EQ(Ctl("Pnl_Help")->Height(), Demo ? 125 : 90) << Model;
  }
}
