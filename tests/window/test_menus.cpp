// The operator window's menus on the real form: drop-down menus opened by the
// pointer entering their buttons and closed once it has left them, the Display
// menu's commands and its refresh, the Help menu (about panel, user's manual) and
// the status bar's acquisition-rate notice.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>
#include <fstream>
#include <functional>
#include <utility>

#include "window_test_app.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "window/Affi_Kel.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace {

// The menu buttons by number, and the drop-down panel each opens on a model 3010.
const std::pair<const char*, const char*> Menus[12] = {
    {"Btn_Menu_File", "Pnl_File"},       {"Btn_Menu_Preferences", "Pnl_Preferences"},
    {"Btn_Menu_Parameters", "Pnl_Parameters"}, {"Btn_Menu_Compute", "Pnl_Compute"},
    {"Btn_Menu_Display", "Pnl_Display"}, {"Btn_Menu_Filters", "Pnl_Filters"},
    {"Btn_Menu_Cursors", "Pnl_Cursors"}, {"Btn_Menu_Tools", "Pnl_Tools"},
    {"Btn_Menu_Help", "Pnl_Help"},       {"Btn_Menu_Mpx", "Pnl_Mpx"},
    {"Btn_Menu_VIZ_MD", "Pnl_VIZ_MD"},   {"Btn_Menu_Simul", "Pnl_Simul"}};

// Catches what the user's manual would be opened with.
class TUrl_Catcher : public QObject {
  Q_OBJECT
 public:
  QUrl Last;
 public slots:
  void Open(const QUrl& U) { Last = U; }
};

class Menus_Test : public ::testing::Test {
 protected:
  TStart_Up_Kept Kept;  // the menu table these tests fill as the start-up does, back as found
  void SetUp() override {
    Window_Test_App();
    UseFakePointer(true);
    SetCursorPos(1500, 800);  // over the plot area, far from every menu
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    Main_Initialize = false;
    Execution_Code = 0;
    Kel_Model = 3010;
    Mpx_Mode = 0x10010;
    Measured_Data = 0;
    Display_Mode = 0;
    Flg_Menu.NoMenu = 0;
    for (int n = 1; n <= 12; ++n) {
      Flg_Menu.Btn_Name[static_cast<std::size_t>(n)] = Menus[n - 1].first;
      Ctl(Menus[n - 1].first)->SetVisible(true);
    }
    Btn("Btn_Menu_Mpx")->SetTag_Str("Pnl_Mpx");
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    delete Form;
    UseFakePointer(false);
    Execution_Code = 0;
    Flg_Menu.NoMenu = 0;
    Display_Mode = 0;
    Mpx_Mode = 0x10010;
    Measured_Data = 0;
  }
  TControl* Ctl(const String& Name) {
    auto* C = dynamic_cast<TControl*>(Form->FindComponent(Name));
    EXPECT_NE(C, nullptr) << Name;
    return C;
  }
  TNy_Button* Btn(const String& Name) { return dynamic_cast<TNy_Button*>(Ctl(Name)); }
  // Puts the pointer on the middle of a control.
  void Point_At(const String& Name) {
    TControl* C = Ctl(Name);
    const TPoint O = C->ClientOrigin();
    SetCursorPos(O.X + C->Width() / 2, O.Y + C->Height() / 2);
  }
  // The operator's pointer enters a menu button.
  void Enter(const String& Button) {
    Point_At(Button);
    Ctl(Button)->MouseEnter();
  }
  // The operator's left click on a two-state button (it toggles on the press).
  void Click(const String& Button) { Btn(Button)->MouseDown(mbLeft, 0, 2, 2); }
  bool Shown(const String& Name) { return Ctl(Name)->Visible(); }

  TMain_Scr* Form = nullptr;
};

}  // namespace

// Each menu button opens its own panel just below the menu bar; moving sideways onto
// the next button closes the first menu and opens the next one.
TEST_F(Menus_Test, EachButtonOpensItsPanelAndClosesTheOther) {
  for (int n = 1; n <= 12; ++n) {
    const auto& [Button, Panel] = Menus[n - 1];
    Enter(Button);
    EXPECT_EQ(Flg_Menu.NoMenu, n) << Button;
    EXPECT_TRUE(Shown(Panel)) << Panel;
    if (n > 1) { EXPECT_FALSE(Shown(Menus[n - 2].second)) << Menus[n - 2].second; }
  }
}

// Down from "File" into its panel and onto one of its entries the menu stays; once
// the pointer has left the panel it closes and its button goes back to off.
TEST_F(Menus_Test, MenuStaysWhileThePointerIsOverItsPanel) {
  Enter("Btn_Menu_File");
  // The panel hangs under its button, just below the menu bar (30 pixels high).
  EXPECT_EQ(Ctl("Pnl_File")->Left(), Ctl("Btn_Menu_File")->Left());
  EXPECT_EQ(Ctl("Pnl_File")->Top(), 30);
  Point_At("Btn_Get_File");
  Ctl("Pnl_File")->MouseLeave();
  EXPECT_EQ(Flg_Menu.NoMenu, 1);
  EXPECT_TRUE(Shown("Pnl_File"));
  SetCursorPos(1500, 800);
  Ctl("Pnl_File")->MouseLeave();
  EXPECT_EQ(Flg_Menu.NoMenu, 0);
  EXPECT_FALSE(Shown("Pnl_File"));
  EXPECT_EQ(Btn("Btn_Menu_File")->Status(), Btn_Off);
}

// "Profile and gate spectrum" closes the Compute menu although the pointer is still
// on the button it pressed; a plain choice waits for the pointer to leave the menu.
TEST_F(Menus_Test, GateSpectrumClosesTheComputeMenu) {
  Assisted_Mode = false;
  Aliasing_Ctrl_1 = 0;
  Enter("Btn_Menu_Compute");
  ASSERT_EQ(Flg_Menu.NoMenu, 4);
  Point_At("Btn_Compute_Profile");
  Click("Btn_Compute_Profile");
  EXPECT_EQ(Flg_Menu.NoMenu, 4);
  EXPECT_TRUE(Shown("Pnl_Compute"));
  Point_At("Btn_Compute_Profile_And_Gate_FFT");
  Click("Btn_Compute_Profile_And_Gate_FFT");
  EXPECT_EQ(Measured_Data, 32);
  EXPECT_EQ(Flg_Menu.NoMenu, 0);
  EXPECT_FALSE(Shown("Pnl_Compute"));
  EXPECT_EQ(Btn("Btn_Menu_Compute")->Status(), Btn_Off);
}

// A fault on the menus' path (here a menu entry naming no button) hides every
// drop-down panel, the multi-dimensional Compute menu included.
TEST_F(Menus_Test, MenuFaultHidesEveryDropDownPanel) {
  Btn("Btn_Menu_Compute")->SetTag_Str("Pnl_MD_Compute");
  Enter("Btn_Menu_Compute");
  ASSERT_TRUE(Shown("Pnl_MD_Compute"));
  Flg_Menu.Btn_Name[4] = "Btn_No_Such_Menu";
  SetCursorPos(1500, 800);
  Ctl("Pnl_MD_Compute")->MouseLeave();
  EXPECT_EQ(Flg_Menu.NoMenu, 0);
  EXPECT_FALSE(Shown("Pnl_MD_Compute"));
}

// The two sub-panels of the update-files panel carry the Compute and Preferences
// menus' leave handlers: leaving one closes that menu when the pointer is off it.
TEST_F(Menus_Test, UpdateFilesSubPanelsCloseTheirMenus) {
  const struct {
    const char *Sub_Panel, *Menu, *Menu_Panel;
  } Cases[] = {{"Pnl_Asci_Update_Files", "Btn_Menu_Compute", "Pnl_Compute"},
               {"Pnl_Dir_Update_Files", "Btn_Menu_Preferences", "Pnl_Preferences"}};
  for (const auto& C : Cases) {
    EXPECT_EQ(Ctl(C.Sub_Panel)->Parent(), Ctl("Pnl_Update_Files")) << C.Sub_Panel;
    Enter(C.Menu);
    ASSERT_TRUE(Shown(C.Menu_Panel)) << C.Menu;
    SetCursorPos(1500, 800);
    Ctl(C.Sub_Panel)->MouseLeave();
    EXPECT_EQ(Flg_Menu.NoMenu, 0) << C.Sub_Panel;
    EXPECT_FALSE(Shown(C.Menu_Panel)) << C.Sub_Panel;
  }
}

// While the start-up runs no menu opens.
TEST_F(Menus_Test, NoMenuDuringStartUp) {
  Main_Initialize = true;
  Enter("Btn_Menu_File");
  EXPECT_EQ(Flg_Menu.NoMenu, 0);
  EXPECT_FALSE(Shown("Pnl_File"));
  Main_Initialize = false;
}

// Display menu commands on Display_Mode (bit 1 horizontal grids, bit 5 persistence,
// bit 2 vectors shown, bits 3-4 the pair: Vy/Vz 0, Vx/Vz 1, Vx/Vy 2, so bits 2-4 read
// 4, 12 or 20 when a pair is shown). Each posts a reconfiguration.
TEST_F(Menus_Test, DisplayCommands) {
  struct TCase {
    Integer Before;
    const char* Button;
    Integer After;
  };
  const TCase Cases[] = {
      {0x22, "Btn_Vert_grids", 0x20},          // vertical grids: bit 1 cleared
      {0x20, "Btn_Horiz_grids", 0x22},         // horizontal grids: bit 1 set
      {0x02, "Btn_Persistence", 0x22},         // persistence toggled on ...
      {0x22, "Btn_Persistence", 0x02},         // ... and off
      {0x00, "Btn_Show_Vectors_Vx_Vz", 12},    // Vx-Vz shown
      {12, "Btn_Show_Vectors_Vx_Vz", 8},       // a second click hides them, the pair kept
      {12, "Btn_Show_Vectors_Vy_Vz", 4},       // another pair switches the pair
      {8, "Btn_Show_Vectors_Vx_Vy", 20},       // hidden Vx-Vz -> Vx-Vy shown
      {20, "Btn_Show_Vectors_Vy_Vz", 4},       //
      {0x22 | 12, "Btn_Show_Vectors_Vx_Vz", 0x22 | 8},  // other bits kept
  };
  for (const TCase& C : Cases) {
    Display_Mode = C.Before;
    Execution_Code = 0;
    Click(C.Button);
    EXPECT_EQ(Display_Mode, C.After) << C.Button << " from " << C.Before;
    EXPECT_EQ(Execution_Code, 2) << C.Button;
  }
  // A close asked meanwhile stays.
  Execution_Code = 1;
  Click("Btn_Persistence");
  EXPECT_EQ(Execution_Code, 1);
}

// A Display command closes the menu once the pointer is off it.
TEST_F(Menus_Test, DisplayCommandClosesTheMenu) {
  Enter("Btn_Menu_Display");
  ASSERT_EQ(Flg_Menu.NoMenu, 5);
  Point_At("Btn_Persistence");
  Click("Btn_Persistence");
  EXPECT_EQ(Flg_Menu.NoMenu, 5);  // still over the menu
  SetCursorPos(1500, 800);
  Click("Btn_Persistence");
  EXPECT_EQ(Flg_Menu.NoMenu, 0);
  EXPECT_FALSE(Shown("Pnl_Display"));
}

// The Display menu as the refresh lays it out. The form stacks "verticales grids"
// at 10, "horizontal grids" at 42 and "Persistence" at 74, buttons 22 high: below
// persistence is 74 + 22 + 10 = 106; three vector buttons stacked from 106 end at
// 170 + 22 + 10 = 202, stacked from the grids' top (10) at 74 + 22 + 10 = 106.
TEST_F(Menus_Test, DisplayMenuRefresh) {
  Kel_Model = 5000;
  struct TCase {
    Integer Mpx, Measured, Display;
    bool Grids;
    int Vy_Vz_Top, Vx_Vz_Top, Vx_Vy_Top;  // 0: hidden
    int Height;
    const char* Lime_Vector;              // the vector button shown on (nullptr: none)
  };
  const TCase Cases[] = {
      {0x10014, 62, 0x14, false, 10, 42, 74, 106, "Btn_Show_Vectors_Vx_Vy"},  // 3D, Vx-Vy shown
      {0x10014, 62, 0x10, true, 106, 138, 170, 202, nullptr},                  // 3D, vectors hidden
      {0x10014, 42, 0x04, false, 10, 0, 0, 42, "Btn_Show_Vectors_Vy_Vz"},     // 2D, shown
      {0x10014, 42, 0x00, true, 106, 0, 0, 138, nullptr},                     // 2D, hidden
      {0x10014, 41, 0x04, true, 0, 0, 0, 106, "Btn_Show_Vectors_Vy_Vz"},      // echo: no vectors
      {0x10010, 0, 0x14, true, 0, 0, 0, 106, "Btn_Show_Vectors_Vx_Vy"},       // one dimension
  };
  for (const TCase& C : Cases) {
    Mpx_Mode = C.Mpx;
    Measured_Data = C.Measured;
    Display_Mode = C.Display;
    Affi_Kel::Update_Button_Value();
    const String Where = IntToStr(C.Measured) + "/" + IntToStr(C.Display);
    for (const char* G : {"Btn_Vert_grids", "Btn_Horiz_grids", "Btn_Persistence"})
      EXPECT_EQ(Shown(G), C.Grids) << G << " " << Where;
    const std::pair<const char*, int> Vectors[] = {{"Btn_Show_Vectors_Vy_Vz", C.Vy_Vz_Top},
                                                   {"Btn_Show_Vectors_Vx_Vz", C.Vx_Vz_Top},
                                                   {"Btn_Show_Vectors_Vx_Vy", C.Vx_Vy_Top}};
    for (const auto& [V, Top] : Vectors) {
      EXPECT_EQ(Shown(V), Top != 0) << V << " " << Where;
      if (Top) { EXPECT_EQ(Ctl(V)->Top(), Top) << V << " " << Where; }
      const bool On = C.Lime_Vector && String(V) == C.Lime_Vector;
      EXPECT_EQ(Btn(V)->Status(), On ? Btn_On : Btn_Off) << V << " " << Where;
      EXPECT_EQ(Btn(V)->Caption_Color(), On ? TColor(0x00FF00) : TColor(0xFFFFFF)) << V << " " << Where;
    }
    EXPECT_EQ(Ctl("Pnl_Display")->Height(), C.Height) << Where;
    EXPECT_EQ(Btn("Btn_Persistence")->Status(), Btn_Off) << Where;
    // Grids vertical: the vertical-grid button is the current (lime) choice.
    EXPECT_EQ(Btn("Btn_Vert_grids")->Caption_Color(), TColor(0x00FF00));
    EXPECT_EQ(Btn("Btn_Horiz_grids")->Caption_Color(), TColor(0xFFFFFF));
  }
  Display_Mode = 0x22;  // horizontal grids, persistence
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Btn("Btn_Persistence")->Status(), Btn_On);
  EXPECT_EQ(Btn("Btn_Vert_grids")->Caption_Color(), TColor(0xFFFFFF));
  EXPECT_EQ(Btn("Btn_Horiz_grids")->Caption_Color(), TColor(0x00FF00));
}

// "About ORVA" opens the about panel modally; its "Close" ends the wait, and the
// closed panel is followed by a reconfiguration.
TEST_F(Menus_Test, AboutPanel) {
  EXPECT_EQ(dynamic_cast<TNy_Panel*>(Ctl("Pnl_Orva_Info"))->Caption(), "ORVA Software information");
  EXPECT_EQ(Btn("Btn_Orva_Info_Close")->Caption(), "Close");
  bool Was_Shown = false;
  Application->SetPumpHook([&](long) {
    if (Shown("Pnl_Orva_Info") && !Was_Shown) {
      Was_Shown = true;
      Click("Btn_Orva_Info_Close");
    }
  });
  Click("Btn_Orva_Info");
  EXPECT_TRUE(Was_Shown);
  EXPECT_FALSE(Shown("Pnl_Orva_Info"));
  EXPECT_EQ(Exit_Panel, 1);
  EXPECT_EQ(Execution_Code, 2);
  EXPECT_EQ(Btn("Btn_Orva_Info")->Status(), Btn_Off);
  EXPECT_EQ(Btn("Btn_Orva_Info_Close")->Status(), Btn_Off);
}

// A click on the time between profiles shows what to do when the program cannot
// follow the acquisition rate; "Close" ends it and no command is posted.
TEST_F(Menus_Test, AcquisitionRateNotice) {
  auto* Text = dynamic_cast<TLabel*>(Ctl("Lbl_Acqui_Rate_Info"));
  ASSERT_NE(Text, nullptr);
  EXPECT_EQ(Text->Caption(),
            "Orva can't follow the acquisition rate:\n\nWhat to do?  Below suggested solutions\n\n"
            "1. reduce the ORVA window size\n2. reduce the number of displayed curves\n"
            "3. reduce the number of gates");
  EXPECT_EQ(Btn("Btn_Acqui_Info_Close")->Caption(), "Close");
  bool Was_Shown = false;
  Application->SetPumpHook([&](long) {
    if (Shown("Pnl_Acqui_Rate_Info") && !Was_Shown) {
      Was_Shown = true;
      Click("Btn_Acqui_Info_Close");
    }
  });
  Ctl("Lbl_Time_bewteen_profile")->Click();
  EXPECT_TRUE(Was_Shown);
  EXPECT_FALSE(Shown("Pnl_Acqui_Rate_Info"));
  EXPECT_EQ(Execution_Code, 0);
}

// "Open user's manual " opens the model's help file with the desktop's viewer; a
// missing file is said in a message instead.
TEST_F(Menus_Test, UserManual) {
  TUrl_Catcher Catcher;
  QDesktopServices::setUrlHandler("file", &Catcher, "Open");
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const String Base = Dir.path().toStdString() + "/";
  int Messages = 0;
  Application->SetPumpHook([&](long) {
    if (Shown("Pnl_Info")) {
      ++Messages;
      Exit_Panel = 1;
    }
  });
  Form->Help_File = Base + "orva_5000.chm";
  Click("Btn_Open_user_Manual");
  EXPECT_EQ(Messages, 1);
  EXPECT_TRUE(Catcher.Last.isEmpty());
  EXPECT_EQ(Btn("Btn_Open_user_Manual")->Status(), Btn_Off);
  // The file beside the program, found whatever its case.
  { std::ofstream(Base + "ORVA_5000.CHM") << "help"; }
  Click("Btn_Open_user_Manual");
  EXPECT_EQ(Messages, 1);
  EXPECT_EQ(Catcher.Last.toLocalFile().toStdString(), Base + "ORVA_5000.CHM");
  QDesktopServices::unsetUrlHandler("file");
}

#include "test_menus.moc"

// A floating panel keeps at least 50 pixels inside the client area on every side: the
// refresh pulls back one the operator dragged almost out of the window.
TEST_F(Menus_Test, FloatingPanelsStayReachable) {
  Form->SetClientWidth(1400);  // above the window's minimum
  Form->SetClientHeight(800);
  ASSERT_EQ(Form->ClientWidth(), 1400);
  ASSERT_EQ(Form->ClientHeight(), 800);
  auto* P = dynamic_cast<TNy_Panel*>(Ctl("Pnl_Tgc"));
  ASSERT_NE(P, nullptr);
  P->SetBounds(0, 0, 200, 100);
  struct TCase {
    int L, T, Expected_L, Expected_T;
  };
  const TCase Cases[] = {
      {300, 300, 300, 300},     // inside: stays
      {-180, 300, -150, 300},   // right edge at 20: moved to 50 - 200
      {1380, 300, 1350, 300},   // left edge beyond 1400 - 50
      {300, 780, 300, 750},     // top beyond 800 - 50
      {300, -80, 300, -50},     // bottom edge at 20: moved to 50 - 100
      {-500, -500, -150, -50},  // a corner
      {-150, -50, -150, -50},   // exactly 50 pixels in: stays
  };
  for (const TCase& C : Cases) {
    P->SetBounds(C.L, C.T, 200, 100);
    Affi_Kel::Check_For_Panel_Visibility(P);
    EXPECT_EQ(P->Left(), C.Expected_L) << C.L << "," << C.T;
    EXPECT_EQ(P->Top(), C.Expected_T) << C.L << "," << C.T;
  }
  P->SetBounds(-1000, 2000, 200, 100);
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(P->Left(), -150);
  EXPECT_EQ(P->Top(), 750);
}

namespace {

// Place of a control among its parent's children, from the back (0) to the front.
int Z_Order(TControl* C) {
  TWinControl* P = C->Parent();
  for (int i = 0; P && i < P->ControlCount(); ++i)
    if (P->Controls(i) == C) return i;
  return -1;
}

}  // namespace

// While a panel waits for its answer (stacked, or the message panel holding the
// pointer), the pointer reaching a menu button opens no menu; a menu open when such
// a panel takes the pointer closes. Once the panel is answered the menus open again.
TEST_F(Menus_Test, NoMenuOpensWhileAPanelWaits) {
  auto* Alia = dynamic_cast<TNy_Panel*>(Ctl("Pnl_Aliasing_Define"));
  auto* Info_Pnl = dynamic_cast<TNy_Panel*>(Ctl("Pnl_Info"));
  ASSERT_TRUE(Alia && Info_Pnl);
  struct TCase {
    const char* What;
    std::function<void()> Wait, Answer;
  };
  const TCase Cases[] = {
      {"stacked panel", [&] { Panels::Show_Panel(Alia); }, [&] { Panels::Hide_Panel(Alia); }},
      {"message panel",
       [&] {
         Info_Pnl->SetVisible(true);
         Panels::Take_Mouse(Info_Pnl);
       },
       [&] {
         Panels::Free_Mouse_From_Panel();
         Info_Pnl->SetVisible(false);
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    // The Filters menu open when the panel comes: it closes, its button back to off.
    Enter("Btn_Menu_Filters");
    ASSERT_EQ(Flg_Menu.NoMenu, 6);
    C.Wait();
    EXPECT_EQ(Flg_Menu.NoMenu, 0);
    EXPECT_FALSE(Shown("Pnl_Filters"));
    EXPECT_EQ(Btn("Btn_Menu_Filters")->Status(), Btn_Off);
    // The pointer on the menu bar while the panel waits: no menu.
    for (const char* B : {"Btn_Menu_Filters", "Btn_Menu_File", "Btn_Menu_Simul"}) {
      Enter(B);
      EXPECT_EQ(Flg_Menu.NoMenu, 0) << B;
    }
    EXPECT_FALSE(Shown("Pnl_Filters"));
    EXPECT_FALSE(Shown("Pnl_File"));
    EXPECT_FALSE(Shown("Pnl_Simul"));
    C.Answer();
    Enter("Btn_Menu_Filters");
    EXPECT_EQ(Flg_Menu.NoMenu, 6);
    EXPECT_TRUE(Shown("Pnl_Filters"));
    SetCursorPos(1500, 800);
    Panels::Leave_Current_Menu();
    ASSERT_EQ(Flg_Menu.NoMenu, 0);
  }
}

// What the refresh and the restart bring to the front (the recorder bar, the cursor
// read-out, the PRF filter panel) stays behind an open menu, a waiting panel and the
// message panel holding the pointer.
TEST_F(Menus_Test, OpenMenuAndWaitingPanelsStayInFront) {
  const char* Floating[] = {"Pnl_Recorder", "Pnl_Cursors_Values", "Pnl_Flt_PRF", "Pnl_Cinema_Setup"};
  for (const char* F : Floating) Ctl(F)->SetVisible(true);
  auto Behind = [&](const char* Front) {
    for (const char* F : Floating) {
      Ctl(F)->BringToFront();
      EXPECT_GT(Z_Order(Ctl(Front)), Z_Order(Ctl(F))) << F << " over " << Front;
    }
  };
  // Open menus: Simulation, Mpx Mode (its channel buttons under the recorder bar).
  for (const auto& [Button, Panel] : {Menus[11], Menus[9], Menus[0]}) {
    SCOPED_TRACE(Panel);
    Enter(Button);
    ASSERT_TRUE(Shown(Panel));
    Behind(Panel);
  }
  SetCursorPos(1500, 800);
  Panels::Leave_Current_Menu();
  // The "Done" message over a waiting panel: the message on top, the panel under it.
  auto* Update = dynamic_cast<TNy_Panel*>(Ctl("Pnl_Update_Files_Progress"));
  auto* Info_Pnl = dynamic_cast<TNy_Panel*>(Ctl("Pnl_Info"));
  ASSERT_TRUE(Update && Info_Pnl);
  Panels::Show_Panel(Update);
  Behind("Pnl_Update_Files_Progress");
  Info_Pnl->SetVisible(true);
  Info_Pnl->BringToFront();
  Panels::Take_Mouse(Info_Pnl);
  Behind("Pnl_Info");
  EXPECT_GT(Z_Order(Info_Pnl), Z_Order(Update));
  Panels::Free_Mouse_From_Panel();
  Info_Pnl->SetVisible(false);
  Panels::Hide_Panel(Update);
  // Nothing waits and no menu is open: the last one brought to the front is on top.
  Ctl("Pnl_Recorder")->BringToFront();
  Ctl("Pnl_Cursors_Values")->BringToFront();
  EXPECT_GT(Z_Order(Ctl("Pnl_Cursors_Values")), Z_Order(Ctl("Pnl_Recorder")));
}

// A panel opened from a waiting one (the comparison's file panel over the comparison
// tool) ends in front of it, though the tool held the pointer when the new panel was
// brought to the front; and the one below comes back in front when it is closed.
TEST_F(Menus_Test, PanelOpenedFromAWaitingPanelIsInFrontOfIt) {
  auto* Tool = dynamic_cast<TNy_Panel*>(Ctl("Pnl_CompPro"));
  auto* File = dynamic_cast<TNy_Panel*>(Ctl("Pnl_GetFile"));
  ASSERT_TRUE(Tool && File);
  Panels::Show_Panel(Tool);
  ASSERT_EQ(Panel_In_Which_Mouse_Is_Forced, Tool);
  Panels::Show_Panel(File);
  EXPECT_EQ(Panel_In_Which_Mouse_Is_Forced, File);
  EXPECT_GT(Z_Order(File), Z_Order(Tool));
  Ctl("Pnl_Cursors_Values")->SetVisible(true);
  Ctl("Pnl_Cursors_Values")->BringToFront();
  EXPECT_GT(Z_Order(File), Z_Order(Tool));
  EXPECT_GT(Z_Order(File), Z_Order(Ctl("Pnl_Cursors_Values")));
  Panels::Hide_Panel(File);
  EXPECT_FALSE(File->Visible());
  EXPECT_EQ(Panel_In_Which_Mouse_Is_Forced, Tool);
  EXPECT_GT(Z_Order(Tool), Z_Order(Ctl("Pnl_Cursors_Values")));
  Panels::Hide_Panel(Tool);
}
