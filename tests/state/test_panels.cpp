// In-window modal panels (stack, nested waits, pointer confinement, close requests,
// the 20-panel limit), the drop-down menus and the file-selection panel's layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <filesystem>

#include "platform/win/Paths.h"
#include "test_panels_app.h"

using namespace Orva_Data;

namespace {

const char* const Host_Text = R"(
object Host: TForm
  ClientWidth = 1000
  ClientHeight = 700
  object Pnl_Menu: TNy_Panel
    Left = 0
    Top = 0
    Width = 1000
    Height = 30
    object Btn_Menu_File: TNy_Button
      Left = 10
      Top = 2
      Width = 80
      Height = 25
      Width_Button = 80
      Caption = 'File'
      Caption_Pos = T_Inside
      Tag_Str = 'Pnl_File'
    end
    object Btn_Menu_Preferences: TNy_Button
      Left = 100
      Top = 2
      Width = 80
      Height = 25
      Width_Button = 80
      Caption = 'Preferences'
      Caption_Pos = T_Inside
      Tag_Str = 'Pnl_Preferences'
    end
    object Btn_Menu_Help: TNy_Button
      Left = 190
      Top = 2
      Width = 80
      Height = 25
      Width_Button = 80
      Caption = 'Help'
      Caption_Pos = T_Inside
    end
  end
  object Pnl_File: TNy_Panel
    Left = 10
    Top = 30
    Width = 186
    Height = 248
    Visible = False
  end
  object Pnl_Preferences: TNy_Panel
    Left = 100
    Top = 30
    Width = 211
    Height = 134
    Visible = False
  end
  object Pnl_Outer: TNy_Panel
    Left = 300
    Top = 200
    Width = 300
    Height = 200
    Visible = False
  end
  object Pnl_Inner: TNy_Panel
    Left = 350
    Top = 250
    Width = 120
    Height = 80
    Visible = False
  end
end
)";

class PanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Panels_Test_App();
    Panels_Reset_Globals();
    // A refused panel is logged: the log goes to a scratch directory.
    Log_Dir = std::filesystem::temp_directory_path() / ("orva_panels_" + std::to_string(::getpid()));
    std::filesystem::create_directories(Log_Dir);
    SetProgramDirectory(Log_Dir.string());
    Host = Panels_Host(Host_Text);
    Panels::Set_Host_Form(Host.get());
    Free_Clip = Clip();
  }
  void TearDown() override {
    Panels_Reset_Globals();
    Panels::Set_Host_Form(nullptr);
    SetProgramDirectory("");
    std::filesystem::remove_all(Log_Dir);
  }
  template <class T = TNy_Panel>
  T* Get(const char* Name) {
    auto* C = dynamic_cast<T*>(Host->FindComponent(Name));
    EXPECT_NE(C, nullptr) << Name;
    return C;
  }
  std::filesystem::path Log_Dir;
  std::unique_ptr<TForm> Host;
  TRect Free_Clip;
};

// ---------------------------------------------------------------- modal panels

// Closing the inner of two nested panels shows the outer one again with the pointer
// in its centre and confined to it; Exit_Panel is back to 0, so the outer caller
// goes on waiting until its own button. The confinement in force before is restored.
TEST_F(PanelsTest, NestedPanelsHandThePointerBack) {
  TNy_Panel* Outer = Get("Pnl_Outer");
  TNy_Panel* Inner = Get("Pnl_Inner");
  const TRect Before(0, 0, 900, 600);
  ClipCursor(&Before);
  int Inner_Result = -1;
  Application->SetPumpHook([&](long Point) {
    if (Point == 1) {
      EXPECT_EQ(Current_Open_Panel_Indice, 1);
      EXPECT_TRUE(Confined_To(Outer));
      Inner_Result = Panels::Open_Panel(Inner);  // a handler opens a further panel
      EXPECT_FALSE(Inner->Visible());
      EXPECT_TRUE(Outer->Visible());
      EXPECT_EQ(Current_Open_Panel_Indice, 1);
      EXPECT_TRUE(Confined_To(Outer));
      EXPECT_EQ(Pointer(), Centre(Outer));
      EXPECT_EQ(Exit_Panel, 0);
    } else if (Point == 2) {
      EXPECT_EQ(Current_Open_Panel_Indice, 2);
      EXPECT_EQ(Current_Open_Panel[2], Inner);
      EXPECT_TRUE(Confined_To(Inner));
      EXPECT_EQ(Pointer(), Centre(Inner));
      EXPECT_EQ(Previous_Mouse_Panel, Outer);
      Exit_Panel = 1;
    } else {
      Exit_Panel = 2;
    }
  });
  EXPECT_EQ(Panels::Open_Panel(Outer), 2);
  EXPECT_EQ(Inner_Result, 1);
  EXPECT_EQ(Application->PumpPoints(), 3);
  EXPECT_EQ(Current_Open_Panel_Indice, 0);
  EXPECT_FALSE(Outer->Visible());
  EXPECT_FALSE(Mouse_Is_Forced_In_A_Panel);
  EXPECT_EQ(Clip(), Before);
  // Confining twice without freeing still gives back the confinement of before.
  Panels::Force_Mouse_In_Panel(Outer);
  Panels::Force_Mouse_In_Panel(Inner);
  EXPECT_TRUE(Confined_To(Inner));
  EXPECT_EQ(Panel_In_Which_Mouse_Is_Forced, Inner);
  Panels::Place_Mouse_In_Panel(Outer);  // frees, then centres without confining
  EXPECT_EQ(Clip(), Before);
  EXPECT_EQ(Pointer(), Centre(Outer));
}

// The window manager moves or resizes the window while a modal panel waits (the
// operator drags the title bar, or places the window at start-up): the confinement
// goes with the panel, so its buttons can still be pressed and the pointer is never
// held on a place of the screen where the panel no longer is.
TEST_F(PanelsTest, ConfinementFollowsThePanelWhenTheWindowMoves) {
  TNy_Panel* Outer = Get("Pnl_Outer");
  Outer->SetVisible(true);
  Panels::Force_Mouse_In_Panel(Outer);
  const TRect Before = Screen_Rect(Outer);
  ASSERT_TRUE(Confined_To(Outer));
  const struct {
    int Dx, Dy, Dw, Dh;
  } Moves[] = {{120, 80, 0, 0}, {-60, 40, 0, 0}, {0, 0, -30, -20}};
  for (const auto& M : Moves) {
    Host->SetBounds(Host->Left() + M.Dx, Host->Top() + M.Dy, Host->Width() + M.Dw, Host->Height() + M.Dh);
    Application->ProcessMessages();
    EXPECT_TRUE(Confined_To(Outer)) << M.Dx << "," << M.Dy;
    // The pointer is held inside the panel where it is now.
    const TRect Now = Screen_Rect(Outer);
    SetCursorPos(Now.Right + 50, Now.Bottom + 50);
    EXPECT_EQ(Pointer(), TPoint(Now.Right - 1, Now.Bottom - 1));
  }
  EXPECT_NE(Screen_Rect(Outer), Before);
  Panels::Free_Mouse_From_Panel();
  EXPECT_EQ(Clip(), Free_Clip);
}

// A modal panel holds the keyboard: the control of the window that had the focus
// (an edit of the quick parameter strip, say) loses it when the panel opens, a key
// sent to it is dropped while the panel waits, the panel's own edit takes keys, and
// when the panel closes no control keeps the focus: the window has it.
TEST_F(PanelsTest, AModalPanelHoldsTheKeyboardAndLeavesNoControlFocused) {
  auto* Outside = new TEdit(Host.get());
  Outside->SetParent(Host.get());
  Outside->SetBounds(10, 10, 80, 20);
  Outside->SetText("4000");
  TNy_Panel* Outer = Get("Pnl_Outer");
  auto* Inside = new TEdit(Host.get());
  Inside->SetParent(Outer);
  Inside->SetBounds(10, 10, 80, 20);
  QWidget* Win = Host->Widget();
  Win->activateWindow();
  Application->ProcessMessages();
  Outside->SetFocus();
  Application->ProcessMessages();
  ASSERT_EQ(QApplication::focusWidget(), Outside->Widget()) << "the window could not be given the focus";
  auto Type = [](QWidget* W, Qt::Key K, const QString& Text) {
    for (QEvent::Type T : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent E(T, K, Qt::NoModifier, Text);
      QApplication::sendEvent(W, &E);
    }
  };
  ASSERT_TRUE(Panels::Show_Panel(Outer));
  EXPECT_NE(QApplication::focusWidget(), Outside->Widget()) << "the control behind the panel kept the focus";
  Type(Outside->Widget(), Qt::Key_Down, "");
  Type(Outside->Widget(), Qt::Key_X, "x");
  EXPECT_EQ(Outside->Text(), "4000") << "a key reached the control behind the panel";
  Inside->SetFocus();
  Type(Inside->Widget(), Qt::Key_X, "x");
  EXPECT_EQ(Inside->Text(), "x");
  Panels::Hide_Panel(Outer);
  Application->ProcessMessages();
  EXPECT_EQ(QApplication::focusWidget(), Win) << "a control kept the focus after the panel closed";
  // With no panel the control takes keys again.
  Type(Outside->Widget(), Qt::Key_X, "x");
  EXPECT_EQ(Outside->Text(), "4000x");
}

// The end of a panel's confinement gives the focus back to the window itself, also
// while the panel is still shown (the pointer freed before the panel goes): the
// panel's edit that had the keys keeps none.
TEST_F(PanelsTest, TheEndOfAConfinementLeavesTheFocusToTheWindow) {
  TNy_Panel* Outer = Get("Pnl_Outer");
  auto* Inside = new TEdit(Host.get());
  Inside->SetParent(Outer);
  Inside->SetBounds(10, 10, 80, 20);
  QWidget* Win = Host->Widget();
  Win->activateWindow();
  Outer->SetVisible(true);
  Application->ProcessMessages();
  Panels::Force_Mouse_In_Panel(Outer);
  Inside->SetFocus();
  Application->ProcessMessages();
  ASSERT_EQ(QApplication::focusWidget(), Inside->Widget()) << "the window could not be given the focus";
  Panels::Free_Mouse_From_Panel();
  Application->ProcessMessages();
  EXPECT_TRUE(Outer->Visible());
  EXPECT_EQ(QApplication::focusWidget(), Win) << "the panel's edit kept the keys after the confinement ended";
}

// A window-close request, made before the call or inside a nested panel, ends every
// wait with 0 (no choice) and pops and hides the panels.
TEST_F(PanelsTest, CloseRequestPopsEveryPanel) {
  TNy_Panel* Outer = Get("Pnl_Outer");
  TNy_Panel* Inner = Get("Pnl_Inner");
  for (const bool Before : {true, false}) {
    SCOPED_TRACE(Before);
    Execution_Code = Before ? 1 : 0;
    int Inner_Result = -1;
    Application->SetPumpHook([&](long Point) {
      if (Point == 1) Inner_Result = Panels::Open_Panel(Inner);
      if (Point == 2) Execution_Code = 1;
    });
    EXPECT_EQ(Panels::Open_Panel(Outer), 0);
    EXPECT_EQ(Application->PumpPoints(), Before ? 0 : 2);
    if (!Before) { EXPECT_EQ(Inner_Result, 0); }
    EXPECT_EQ(Current_Open_Panel_Indice, 0);
    EXPECT_FALSE(Outer->Visible());
    EXPECT_FALSE(Inner->Visible());
    EXPECT_EQ(Clip(), Free_Clip);
  }
}

// Twenty panels may be open; a 21st is refused and the stack is left as it was.
TEST_F(PanelsTest, TwentyFirstPanelIsRefused) {
  std::vector<TNy_Panel*> P;
  for (int i = 0; i < 21; ++i) {
    auto* N = new TNy_Panel(Host.get());
    N->SetParent(Host.get());
    N->SetBounds(10 + i * 5, 40 + i * 5, 200, 100);
    N->SetVisible(false);
    P.push_back(N);
  }
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(Panels::Show_Panel(P[static_cast<std::size_t>(i)]));
  EXPECT_EQ(Current_Open_Panel_Indice, 20);
  Application->SetPumpHook([](long) { Exit_Panel = 1; });
  EXPECT_EQ(Panels::Open_Panel(P[20]), 0);
  EXPECT_EQ(Application->PumpPoints(), 0);
  EXPECT_FALSE(Panels::Show_Panel(P[20]));
  EXPECT_EQ(Exit_Panel, 2);  // a caller watching Exit_Panel ends as if cancelled
  EXPECT_FALSE(P[20]->Visible());
  EXPECT_EQ(Current_Open_Panel_Indice, 20);
  EXPECT_EQ(Current_Open_Panel[20], P[19]);
  EXPECT_TRUE(Confined_To(P[19]));
  // Closing the top one gives the pointer to the one below; then all close.
  Panels::Hide_Panel(P[19]);
  EXPECT_FALSE(P[19]->Visible());
  EXPECT_TRUE(Confined_To(P[18]));
  EXPECT_EQ(Exit_Panel, 0);
  for (int i = 0; i < 19; ++i) Panels::Hide_Panel(nullptr);
  EXPECT_EQ(Current_Open_Panel_Indice, 0);
  EXPECT_EQ(Clip(), Free_Clip);
  Panels::Hide_Panel(nullptr);  // nothing open: nothing happens
  EXPECT_EQ(Current_Open_Panel_Indice, 0);
}

// ---------------------------------------------------------------- menus

class MenusTest : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    Flg_Menu.Btn_Name[1] = "Btn_Menu_File";
    Flg_Menu.Btn_Name[2] = "Btn_Menu_Preferences";
    Flg_Menu.Btn_Name[3] = "Btn_Menu_Help";
    Flg_Menu.Btn_Name[4] = "Btn_Menu_Nowhere";
    File_Btn = Get<TNy_Button>("Btn_Menu_File");
    File_Pnl = Get("Pnl_File");
    Pref_Btn = Get<TNy_Button>("Btn_Menu_Preferences");
    Pref_Pnl = Get("Pnl_Preferences");
  }
  // Opens the File menu as the pointer enters its button (the button shows itself on).
  void Enter_File() {
    SetCursorPos(File_Btn->ClientOrigin().X + 40, File_Btn->ClientOrigin().Y + 12);
    File_Btn->SetStatus(Btn_On);
    Panels::Enter_Menu(1);
  }
  TNy_Button *File_Btn = nullptr, *Pref_Btn = nullptr;
  TNy_Panel *File_Pnl = nullptr, *Pref_Pnl = nullptr;
};

// Where the pointer is when the File menu is asked to close. Button: 80 wide; the
// panel's top is its bottom edge region (menu bar 30 high, button at 2).
TEST_F(MenusTest, MenuStaysOpenOnTheWayIntoItsPanel) {
  struct Case {
    const char* What;
    int Dx, Dy;  // from the panel's screen origin
    bool Stays;
  };
  const Case Cases[] = {
      {"over the button", 40, -18, true},
      {"just above the panel, within the button's span", 40, -1, true},
      {"inside the panel", 150, 100, true},
      {"sideways, beside the button above the panel", 90, -18, false},
      {"above the panel on the button's left edge", 0, -18, false},
      {"on the panel's left edge", 0, 100, false},
      {"below the panel", 50, 250, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    Enter_File();
    ASSERT_EQ(Flg_Menu.NoMenu, 1);
    ASSERT_TRUE(File_Pnl->Visible());
    const TPoint O = File_Pnl->ClientOrigin();
    SetCursorPos(O.X + C.Dx, O.Y + C.Dy);
    Panels::Leave_Current_Menu();
    EXPECT_EQ(Flg_Menu.NoMenu, C.Stays ? 1 : 0);
    EXPECT_EQ(File_Pnl->Visible(), C.Stays);
    EXPECT_EQ(File_Btn->Status(), C.Stays ? Btn_On : Btn_Off);
    Panels::Close_All_Menu_Panels();
  }
}

// Entering another menu button closes the first menu, wherever the pointer is.
TEST_F(MenusTest, SecondMenuClosesTheFirst) {
  for (const bool Pointer_On_Second_Button : {true, false}) {
    SCOPED_TRACE(Pointer_On_Second_Button);
    Enter_File();
    const TPoint B = Pref_Btn->ClientOrigin(), P = File_Pnl->ClientOrigin();
    if (Pointer_On_Second_Button)
      SetCursorPos(B.X + 40, B.Y + 12);
    else
      SetCursorPos(P.X + 50, P.Y + 100);  // still over the first menu's panel
    Panels::Enter_Menu(2);
    EXPECT_EQ(Flg_Menu.NoMenu, 2);
    EXPECT_FALSE(File_Pnl->Visible());
    EXPECT_EQ(File_Btn->Status(), Btn_Off);
    EXPECT_TRUE(Pref_Pnl->Visible());
    Panels::Close_All_Menu_Panels();
    EXPECT_FALSE(Pref_Pnl->Visible());
    EXPECT_EQ(Flg_Menu.NoMenu, 0);
  }
}

TEST_F(MenusTest, SpecialCases) {
  // While the window is being created menus do not open.
  Main_Initialize = true;
  Panels::Enter_Menu(1);
  EXPECT_EQ(Flg_Menu.NoMenu, 0);
  EXPECT_FALSE(File_Pnl->Visible());
  Main_Initialize = false;
  // A button without a panel records its number only.
  Panels::Enter_Menu(3);
  EXPECT_EQ(Flg_Menu.NoMenu, 3);
  EXPECT_FALSE(File_Pnl->Visible());
  Panels::Leave_Current_Menu();
  EXPECT_EQ(Flg_Menu.NoMenu, 0);
  // A name that does not resolve, or a number outside the table: every menu closes.
  for (const int No : {4, 0, 21}) {
    Enter_File();
    Panels::Enter_Menu(No);
    EXPECT_EQ(Flg_Menu.NoMenu, 0) << No;
    EXPECT_FALSE(File_Pnl->Visible()) << No;
  }
}

// ---------------------------------------------------------------- file-selection panel

const char* const GetFile_Text = R"(
object Host: TForm
  ClientWidth = 1000
  ClientHeight = 700
  object Pnl_GetFile: TNy_Panel
    Left = 20
    Top = 20
    Width = 500
    Height = 400
    object Lbl_Pnl_GetFile: TLabel
      Width = 100
      Height = 16
      AutoSize = False
      Caption = 'Select a file'
    end
    object Pnl_GetFile_Browse: TNy_Panel
    end
    object Pnl_GetFile_Info: TNy_Panel
      Width = 150
    end
    object Pnl_CompPro_SelIQ: TNy_Panel
      Width = 600
      Height = 50
      Visible = False
    end
    object Pnl_CompPro_SelCurve: TNy_Panel
      Width = 300
      Height = 40
    end
    object Pnl_GetFile_Channel_Info: TNy_Panel
      Visible = False
    end
    object Btn_Pnl_GetFile_Accept: TNy_Button
      Width = 80
      Height = 25
      Width_Button = 80
      Caption_Pos = T_Inside
    end
    object Btn_Pnl_GetFile_Cancel: TNy_Button
      Width = 80
      Height = 25
      Width_Button = 80
      Caption_Pos = T_Inside
    end
    object Btn_GetFile_preview: TNy_Button
      Width = 80
      Height = 25
      Width_Button = 80
      Caption_Pos = T_Inside
      Visible = False
    end
  end
end
)";

// The window whose panel waits goes (the operator window hands over at its end): its
// panels leave the stack and the pointer with it, and nothing raises them when a
// control of the next window comes to the front.
TEST_F(PanelsTest, AWindowThatGoesTakesItsWaitingPanelsAlong) {
  auto Win = Panels_Host(Host_Text);
  Panels::Set_Host_Form(Win.get());
  auto* Waiting = dynamic_cast<TNy_Panel*>(Win->FindComponent("Pnl_Outer"));
  ASSERT_NE(Waiting, nullptr);
  ASSERT_TRUE(Panels::Show_Panel(Waiting));
  ASSERT_EQ(Current_Open_Panel_Indice, 1);
  ASSERT_TRUE(Mouse_Is_Forced_In_A_Panel);
  Panels::Set_Host_Form(Host.get());
  EXPECT_EQ(Current_Open_Panel_Indice, 0);
  EXPECT_EQ(Current_Open_Panel[1], nullptr);
  EXPECT_FALSE(Mouse_Is_Forced_In_A_Panel);
  EXPECT_EQ(Panel_In_Which_Mouse_Is_Forced, nullptr);
  EXPECT_EQ(Clip(), Free_Clip) << "the pointer stays held where the gone panel was";
  Win.reset();
  Get("Pnl_File")->BringToFront();  // the hook walks the stack: only live panels
  EXPECT_FALSE(Panels::Reshow_Top_Panel());
}

// Expected values derived from the layout rules: title 16 high at top 10, so the
// browser starts at 36; buttons 25 high, 10 above the bottom edge (top 365).
TEST_F(PanelsTest, FilePanelLayout) {
  auto Win = Panels_Host(GetFile_Text);
  Panels::Set_Host_Form(Win.get());
  auto C = [&](const char* N) { return dynamic_cast<TControl*>(Win->FindComponent(N)); };
  TControl *P = C("Pnl_GetFile"), *B = C("Pnl_GetFile_Browse"), *Info_Pnl = C("Pnl_GetFile_Info");
  TControl *Accept = C("Btn_Pnl_GetFile_Accept"), *Cancel = C("Btn_Pnl_GetFile_Cancel");
  auto* Preview = dynamic_cast<TNy_Button*>(C("Btn_GetFile_preview"));
  int Browser_Layouts = 0;
  Panels::Resize_Pnl_GetFile_Browse = [&] { ++Browser_Layouts; };

  // IQ comparison, picking a data file: 500 is narrower than the IQ selection
  // panel's right edge (10 + 600) + 20, so the panel becomes 630 wide. The browser
  // goes below the selection panel: top 36 + 50 + 10 = 96, height
  // 400 - 36 - (25 + 20) - (50 + 10) = 259, width 630 - 150 - 30 = 450.
  CompPro_Mode = 1 | 2 | 16;
  Panels::Size_Panel_GetFile();
  EXPECT_EQ(P->Width(), 630);
  EXPECT_EQ(C("Lbl_Pnl_GetFile")->Left(), (630 - 100) / 2);
  EXPECT_EQ(B->BoundsRect(), TRect(10, 96, 10 + 450, 96 + 259));
  EXPECT_TRUE(C("Pnl_CompPro_SelIQ")->Visible());
  EXPECT_FALSE(C("Pnl_CompPro_SelCurve")->Visible());
  EXPECT_TRUE(C("Pnl_GetFile_Channel_Info")->Visible());
  EXPECT_TRUE(Preview->Visible());
  EXPECT_EQ(Accept->BoundsRect(), TRect(460 - 80, 365, 460, 390));
  EXPECT_EQ(Cancel->Left(), 380 - 10 - 80);
  EXPECT_EQ(Preview->Left(), 10);
  EXPECT_EQ(Info_Pnl->BoundsRect(), TRect(470, 96, 620, 390));  // down to 10 above the bottom
  EXPECT_EQ(Browser_Layouts, 1);

  // A comparison file picked ("Get a comparison"): no preview of a data file.
  CompPro_Mode = 1;
  Panels::Size_Panel_GetFile();
  EXPECT_FALSE(Preview->Visible());
  EXPECT_FALSE(C("Pnl_CompPro_SelIQ")->Visible());

  // No comparison, no preview: the browser takes the whole width, 630 - 20; the
  // preview button is back, off.
  CompPro_Mode = 0;
  GetFile_Preview = false;
  Panels::Size_Panel_GetFile();
  EXPECT_EQ(P->Width(), 630);
  EXPECT_EQ(B->BoundsRect(), TRect(10, 36, 620, 36 + 319));
  EXPECT_FALSE(Info_Pnl->Visible());
  EXPECT_FALSE(C("Pnl_CompPro_SelIQ")->Visible());
  EXPECT_TRUE(Preview->Visible());
  EXPECT_EQ(Preview->Status(), Btn_Off);
  EXPECT_EQ(Accept->Left(), 620 - 80);
  Panels::Resize_Pnl_GetFile_Browse = nullptr;
  Panels::Set_Host_Form(Host.get());
}

}  // namespace
