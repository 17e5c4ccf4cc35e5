// The operator window as the program starts it (real start-up, the engine's
// simulation of a model 5000): every service table filled with the real unit, the
// menu bar and the status bar apart at the smallest and at a large client area, each
// menu opening under its button, the restored window never below its minimum, and
// floating panels kept inside the window and off "Exit".
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <set>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "window_test_app.h"
#include "tests/window/form_walk.h"
#include "engine/Engine_Services.h"
#include "engine/Kel_Init.h"
#include "engine/Run_Applic.h"
#include "engine/execute.h"
#include "files/Disk_Read.h"
#include "files/Disk_uti.h"
#include "instrument/Auto_Tgc.h"
#include "instrument/FTDI_USB.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/Controls.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Services.h"
#include "window/Affi_Kel.h"
#include "window/Main_MD_Simul_Scr.h"
#include "window/Simul_MD_Affi.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace {

class Window_Shell : public ::testing::Test {
 protected:
  TStart_Up_Kept Kept;  // the menu table the start-ups fill, back as found
  void SetUp() override {
    Window_Test_App();
    UseFakePointer(true);
    ASSERT_TRUE(Dir.isValid());
    SetProgramDirectory(Dir.path().toStdString());
    SetUserDataDirectory(Dir.path().toStdString());
    Services::Reset_All();
    Form = new TMain_Scr(nullptr);
    // The simulation window comes after the operator window, as the program makes it.
    Simul = new TMain_MD_Simul_Scr(nullptr);
    Simul_MD_Affi::Install_Model();
    Application->SetOnIdle(nullptr);
    Execution_Code = 0;
    // No instrument: the engine's simulation of a model 5000, as on a machine
    // without one.
    Form->Cycle.Fixe_Simul_And_Ini_USB = [] { return Kel_Init::Usb_Simulation; };
    Application->SetPumpHook([this](long Point) {
      if (Show_Info_In_Progress) Exit_Panel = 1;
      if (Point >= Pump_Points) Execution_Code = 1;
    });
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    delete Simul;
    delete Form;
    UseFakePointer(false);
    SetProgramDirectory("");
    SetUserDataDirectory("");
    Execution_Code = 0;
  }
  // The start-up, then the first reconfiguration and a few acquisition passes; the
  // cycle is left running (no shut-down) unless Until_Exit.
  void Start() {
    bool Done = true;
    Form->GoInitialize(Form, Done);
    ASSERT_FALSE(Main_Initialize);
  }
  void Run_Until_Exit() {
    bool Done = true;
    Form->GoMesure(Form, Done);
  }
  TControl* Ctl(const String& Name) { return dynamic_cast<TControl*>(Form->FindComponent(Name)); }

  QTemporaryDir Dir;
  TMain_Scr* Form = nullptr;
  TMain_MD_Simul_Scr* Simul = nullptr;
  long Pump_Points = 200;
};

// The window takes its buttons' pictures from those shipped with its forms.
TEST_F(Window_Shell, Pictures_Come_With_The_Forms) {
  EXPECT_EQ(Ny_Image_Folder(), FormsDirectory() + "/images");
  TBitmap Picture;
  EXPECT_TRUE(Ny_Load_Picture("New_Repertoire_32X32", Picture));
  EXPECT_EQ(Picture.Width(), 32);
}

// Every input control of the operator window acts: the form loads only when each
// handler it names is registered, and no button, value button, combo box or slider
// is left without one. The exempt ones frame another control or have no action.
TEST_F(Window_Shell, Every_Input_Control_Has_A_Handler) {
  Start();  // the file panel's browser is wired at start-up
  std::vector<String> Top;
  for (int i = 0; i < Form->ControlCount(); ++i) Top.push_back(Form->Controls(i)->Name());
  const std::set<String> Exempt = {
      // The menu bar's buttons open their menus when the pointer enters them.
      "Btn_Menu_File", "Btn_Menu_Preferences", "Btn_Menu_Parameters", "Btn_Menu_Compute", "Btn_Menu_Cursors",
      "Btn_Menu_Filters", "Btn_Menu_Tools", "Btn_Menu_Mpx", "Btn_Menu_VIZ_MD", "Btn_Menu_Simul", "Btn_Menu_Display",
      "Btn_Menu_Help",
      // Frames captioning the combo box inside them.
      "Btn_Bust_Length_1", "Btn_Bust_Length_2", "Btn_Sensitivity", "Btn_Sensitivity_2", "Btn_Emitting_Power_1",
      "Btn_Emitting_Power_2", "Btn_Spatial_Filter", "Btn_MD_Spatial_Filter", "Btn_Nbp_FFT", "Btn_Tgc_Mode",
      // No action: "Demo / tutorial", the two measuring tools shown disabled, the complex
      // mode (always disabled).
      "Btn_DemoTutorial", "Btn_Mes_Sound_Speed", "Btn_Mes_US_Field", "Btn_Mode_Complex",
      // Read-outs and state lamps the refresh sets.
      "Btn_Mpx_Nb_Seconds", "Btn_Simul_Apply_IIR", "Btn_KEL4000_Trig_Sync1", "Btn_KEL4000_Trig_Sync2",
      "Btn_Sound_Speed_Echo_Mode", "Btn_Sound_Speed_Transmission_Mode",
      // Values read by their panel's command button.
      "Combo_Mpx_Ch_Copy_Para", "ComBox_KEL5000_Gr_Apply", "Btn_Sound_Speed_ExpectValue", "Btn_Sound_Speed_Dist",
      "Btn_CompPro_From_Profile", "Btn_CompPro_To_Profile", "Combo_CompPro_Curve", "Btn_CompPro_FRom_Block",
      "Btn_CompPro_To_Block", "Btn_CompPro_Multiply", "Btn_CompPro_Reject", "Btn_CompIQ_Block", "Btn_CompIQ_From_Gate",
      "Btn_CompIQ_To_Gate", "Btn_CompIQ_From_Prf", "Btn_CompIQ_To_Prf",
      // The file panel's filter box drives its file list directly.
      "Filters_List"};
  const Form_Walk::TFindings F = Form_Walk::Walk_Panels(Form, Top, Exempt);
  EXPECT_TRUE(F.Empty()) << F.Text();
}

// ---- the seam walk ----

// A member of a service table still holding what the table starts with: empty, or
// the table's own harmless default (the same closure type).
template <class F>
bool At_Default(const F& Now, const F& Default) {
  if (!Now) return true;
  return static_cast<bool>(Default) && Now.target_type() == Default.target_type();
}

struct TSeam {
  String Name;
  bool Default;
};

#define SEAM(Table, Type, Member) {#Table "." #Member, At_Default(Table.Member, Type{}.Member)}
#define LINK(Unit, Table, Member) \
  {#Unit "::" #Table "." #Member, At_Default(Unit::Table.Member, std::remove_cvref_t<decltype(Unit::Table)>{}.Member)}

std::vector<TSeam> Walk_Seams() {
  using namespace Services;
  return {
      // The operator window, as the state subsystem calls it.
      SEAM(Window, TWindow_Services, SetBtn_Max), SEAM(Window, TWindow_Services, SetBtn_Min),
      SEAM(Window, TWindow_Services, Set_Quality_Cursor1_Color), SEAM(Window, TWindow_Services, Clamp_Plot_Cursor_Gate),
      SEAM(Window, TWindow_Services, Update_Button_Value), SEAM(Window, TWindow_Services, FormResize),
      SEAM(Window, TWindow_Services, Btn_Pnl_Tgc_CancelChange_State),
      SEAM(Window, TWindow_Services, Btn_Status_In_Cine_Mode), SEAM(Window, TWindow_Services, Btn_Mpx_OffChange_State),
      SEAM(Window, TWindow_Services, Mpx_Menus_After_Stop),
      SEAM(Window, TWindow_Services, Init_Affi_SaveRecall_Settings), SEAM(Window, TWindow_Services, Btn_Show_Cursors_On),
      SEAM(Window, TWindow_Services, SetBtn_Increment),
      // Engine start-up.
      SEAM(Engine, TEngine_Services, Instal_Options),
      // Recording and data files.
      SEAM(File, TFile_Services, Store_Measure_Settings), SEAM(File, TFile_Services, Read_Cfg_File),
      SEAM(File, TFile_Services, Create_Default_Cfg_File), SEAM(File, TFile_Services, Save_Cfg_File),
      SEAM(File, TFile_Services, Load_Or_Create_Cfg_File), SEAM(File, TFile_Services, Create_GetFile_Browse),
      SEAM(File, TFile_Services, Close_GetFile_Browse), SEAM(File, TFile_Services, Enter_In_Pause),
      SEAM(File, TFile_Services, Leave_Pause), SEAM(File, TFile_Services, Check_For_Remove_Profile),
      SEAM(File, TFile_Services, Ini_Cursor_Sliding_Bar), SEAM(File, TFile_Services, Update_Text_Cursor_Sliding_Bar),
      SEAM(File, TFile_Services, Select_File_To_Read), SEAM(File, TFile_Services, Select_Files_To_Update_And_Update),
      SEAM(File, TFile_Services, Filter_Data_Profiles), SEAM(File, TFile_Services, Create_TBP_ASCI_File),
      SEAM(File, TFile_Services, Record_Measure), SEAM(File, TFile_Services, Store_Data_After_Error),
      SEAM(File, TFile_Services, Compare_Main), SEAM(File, TFile_Services, Read_UFD_File),
      SEAM(File, TFile_Services, Read_Measure), SEAM(File, TFile_Services, Is_A_Kel_Binary_File),
      SEAM(File, TFile_Services, Reformat_For_Flow_Rate), SEAM(File, TFile_Services, Record_UFD_File),
      SEAM(File, TFile_Services, Record_CDP_File), SEAM(File, TFile_Services, Read_CDP_File),
      // Multi-dimensional velocimetry and its simulation window.
      SEAM(MD, TMD_Services, Init_VIZ_MD_Mode), SEAM(MD, TMD_Services, Ini_VIZ_MD_Probes_Parameters),
      SEAM(MD, TMD_Services, KEL5000_Exit_VIZ_MD), SEAM(MD, TMD_Services, Show_MD_Simul_Window),
      SEAM(MD, TMD_Services, Update_Display_Simul_MD_Parameters), SEAM(MD, TMD_Services, Show_Simul_MD_Info),
      SEAM(MD, TMD_Services, Show_Simul_Control), SEAM(MD, TMD_Services, Set_Simul_Caption),
      // Message panel and error log.
      SEAM(Info, TInfo_Services, Show_Info), SEAM(Info, TInfo_Services, Err_Log),
      // The lower units' links to the window and to the units above them: those whose
      // default is a stand-in until start-up fills them (the links whose default is
      // already the real routine, the engine's own readers, the dispatcher's window
      // access and the gain set-up's instrument calls, are not walked).
      // Run_Applic::Links
     
      LINK(Run_Applic, Links, Compute_VIZ_MD),
      LINK(Run_Applic, Links, Compute_And_Dispay_IQ_Statistics),
      // Engine_Services::Window
      LINK(Engine_Services, Window, Plot_Area),
      LINK(Engine_Services, Window, Vectors_Plot),
      LINK(Engine_Services, Window, Set_Window_Color),
      LINK(Engine_Services, Window, Remove_All_Cursors),
      LINK(Engine_Services, Window, Add_Cursor),
      // Engine_Services::Links
      LINK(Engine_Services, Links, Usf_Compute_Div),
      LINK(Engine_Services, Links, Usf_Compute_Attenuation),
      // Engine_Services::Acq_Window
      LINK(Engine_Services, Acq_Window, Set_Text),
      LINK(Engine_Services, Acq_Window, Set_Time_Between_Profile_Color),
      LINK(Engine_Services, Acq_Window, Set_Sound_Speed_Value_Left),
      LINK(Engine_Services, Acq_Window, Update_Affi_Cursors),
      LINK(Engine_Services, Acq_Window, Cursor1_X_Label_Text),
      LINK(Engine_Services, Acq_Window, Plot_Ft_Line),
      LINK(Engine_Services, Acq_Window, Pnl_Acqui_IQ_Visible),
      LINK(Engine_Services, Acq_Window, Show_Acqui_IQ_Nb_Gates),
      LINK(Engine_Services, Acq_Window, Show_Cinema_No_Block),
      LINK(Engine_Services, Acq_Window, Cinema_Step_Unit_Time),
      // Engine_Services::Acq_Links
      LINK(Engine_Services, Acq_Links, Get_Data_Profile),
      LINK(Engine_Services, Acq_Links, Next_profile_And_Action),
      LINK(Engine_Services, Acq_Links, Usf_Point_Amplitude),
      LINK(Engine_Services, Acq_Links, Usf_Draw_Slice),
      LINK(Engine_Services, Acq_Links, Usf_Draw_Slices),
      // Engine_Services::Restart
      LINK(Engine_Services, Restart, Run_Sharc_Fkel),
      LINK(Engine_Services, Restart, Run_Sharc_Fkel_MD),
      LINK(Engine_Services, Restart, Run_Sharc_Sound_Speed),
      LINK(Engine_Services, Restart, Run_Sharc_Gate_FFT),
      LINK(Engine_Services, Restart, Define_Tgc_For_Sound_Speed_Measurement),
      LINK(Engine_Services, Restart, Auto_Define_Tgc_1),
      LINK(Engine_Services, Restart, Auto_Define_Tgc_VIZ_MD),
      LINK(Engine_Services, Restart, Kel_Plot_Init),
      LINK(Engine_Services, Restart, Kel_Plot_Ini_Orva_Curves),
      LINK(Engine_Services, Restart, Kel_Plot_Init_Mpx_All_Display),
      LINK(Engine_Services, Restart, Init_Pnl_Cinema),
      LINK(Engine_Services, Restart, Init_Pnl_Recorder),
      LINK(Engine_Services, Restart, Btn_Sound_Speed_ExitChange_State),
      // Execute::Links
      LINK(Execute, Links, Show_Orva_Curve),
      // Disk::Read_Window
      LINK(Disk, Read_Window, Set_Comments),
      LINK(Disk, Read_Window, Set_Cine_Channels),
      LINK(Disk, Read_Window, Show_Wait),
      LINK(Disk, Read_Window, Hide_Wait),
      // FTDI_USB::Choice_Panel
      LINK(FTDI_USB, Choice_Panel, Set_Kel_Button),
      LINK(FTDI_USB, Choice_Panel, Show_Main_Window),
      LINK(FTDI_USB, Choice_Panel, Open_Panel),
      // Auto_Tgc::Links
      LINK(Auto_Tgc, Links, Get_Data_Profile),
      LINK(Auto_Tgc, Links, Remove_All_Cursors), LINK(Auto_Tgc, Links, Add_Cursor),
  };
}
#undef SEAM
#undef LINK

// Seams whose real unit another piece of work still has to install: each name goes
// from this list when its unit is installed at start-up (the walk then holds it).
const std::set<String> Not_Yet_Installed = {
    // Called on a model-5000 debug bit; the window has no read-out for it and nothing
    // says what it would compute, so the engine's empty default stays.
    "Run_Applic::Links.Compute_And_Dispay_IQ_Statistics",
};

}  // namespace

// Every seam of the service tables holds the real unit once the program has started
// and measured (only the listed ones still wait for theirs); a seam that was listed
// but is filled now fails too, so that the list only shrinks.
TEST_F(Window_Shell, Start_Up_Installs_Every_Seam) {
  Start();
  Run_Until_Exit();
  std::vector<String> Missing, Listed_But_Filled;
  for (const TSeam& S : Walk_Seams()) {
    const bool Listed = Not_Yet_Installed.count(S.Name) != 0;
    if (S.Default && !Listed) Missing.push_back(S.Name);
    if (!S.Default && Listed) Listed_But_Filled.push_back(S.Name);
  }
  EXPECT_TRUE(Missing.empty()) << "still at their defaults: " << ::testing::PrintToString(Missing);
  EXPECT_TRUE(Listed_But_Filled.empty()) << "installed now, take them off the list: "
                                          << ::testing::PrintToString(Listed_But_Filled);
  // The engine's and the files' own links, which have no harmless default: all set.
  EXPECT_TRUE(Engine_Services::Window.Plot_Area && Engine_Services::Window.Vectors_Plot);
  EXPECT_TRUE(Disk_uti::Cfg_Window.Get && Disk_uti::Cfg_Window.Apply && Disk_uti::Cfg_Window.Screen);
}

// ---- the window at its smallest and at a large size ----

namespace {

const char* const Menu_Buttons[12] = {"Btn_Menu_File",    "Btn_Menu_Preferences", "Btn_Menu_Parameters",
                                      "Btn_Menu_Compute", "Btn_Menu_Display",     "Btn_Menu_Filters",
                                      "Btn_Menu_Cursors", "Btn_Menu_Tools",       "Btn_Menu_Help",
                                      "Btn_Menu_Mpx",     "Btn_Menu_VIZ_MD",      "Btn_Menu_Simul"};

struct TBox {
  int L, T, R, B;
};
TBox Box(const TControl* C) { return {C->Left(), C->Top(), C->Left() + C->Width(), C->Top() + C->Height()}; }
bool Apart(const TBox& A, const TBox& B) { return A.R <= B.L || B.R <= A.L || A.B <= B.T || B.B <= A.T; }

}  // namespace

// The minimum comes from the designed widths: the eleven menu buttons a model can
// show (100 pixels each; the first six at their designed places, "Filters" ending at
// 635, then five more 10 pixels apart: 1185), 10 pixels, "Help" (100) and its 40 at
// the right end: 1335. The status bar needs less (a full channel strip ends at
// 630 + 20 + 2 + 16 x 26 = 1068, then 10, "Exit" 60 and its 20: 1158). Height: the two
// 30-pixel bars and the 670-pixel fast-access panel between them: 730.
TEST_F(Window_Shell, Menu_Bar_And_Status_Bar_Apart_At_Every_Size) {
  Start();
  Affi_Kel::Update_Button_Value();  // the menu bar as the first reconfiguration shows it
  struct TSize {
    int W, H;
    int Expect_W, Expect_H;
  };
  for (const TSize& S : {TSize{100, 100, 1335, 730}, TSize{1335, 730, 1335, 730}, TSize{1200, 900, 1335, 900},
                         TSize{1920, 1200, 1920, 1200}}) {
    SCOPED_TRACE(::testing::Message() << S.W << " x " << S.H);
    Form->SetClientWidth(S.W);
    Form->SetClientHeight(S.H);
    Form->FormResize(Form);
    const int W = Form->ClientWidth(), H = Form->ClientHeight();
    EXPECT_EQ(W, S.Expect_W);
    EXPECT_EQ(H, S.Expect_H);
    // Menu bar: every shown button inside the bar and apart from every other.
    TControl* Menu = Ctl("Pnl_Menu");
    ASSERT_NE(Menu, nullptr);
    EXPECT_EQ(Menu->Width(), W);
    std::vector<std::pair<String, TBox>> Shown;
    for (const char* Name : Menu_Buttons) {
      TControl* B = Ctl(Name);
      ASSERT_NE(B, nullptr) << Name;
      if (!B->Visible()) continue;
      const TBox Bx = Box(B);
      EXPECT_GE(Bx.L, 0) << Name;
      EXPECT_LE(Bx.R, W) << Name;
      EXPECT_LE(Bx.B, Menu->Height()) << Name;
      for (const auto& [Other, Ob] : Shown) EXPECT_TRUE(Apart(Bx, Ob)) << Name << " overlaps " << Other;
      Shown.push_back({Name, Bx});
    }
    // A simulated model 5000: all but the VIZ menu of the smaller models ("VIZ Mode"
    // is the Mpx button's caption on this model).
    EXPECT_EQ(Shown.size(), 11u);
    // Status bar at the bottom, "Exit" inside it, right of every read-out.
    TControl* Status = Ctl("Pnl_Status");
    TControl* Exit = Ctl("Btn_Exit");
    ASSERT_TRUE(Status && Exit);
    EXPECT_EQ(Status->Top() + Status->Height(), H);
    EXPECT_EQ(Status->Width(), W);
    EXPECT_TRUE(Exit->Visible());
    EXPECT_LE(Exit->Left() + Exit->Width(), Status->Width());
    EXPECT_GE(Status->Top(), Menu->Top() + Menu->Height());
    auto* Bar = dynamic_cast<TWinControl*>(Status);
    ASSERT_NE(Bar, nullptr);
    for (int i = 0; i < Bar->ControlCount(); ++i) {
      TControl* C = Bar->Controls(i);
      if (C == Exit || !C->Visible()) continue;
      EXPECT_LE(C->Left() + C->Width(), Exit->Left()) << C->Name() << " reaches under Exit";
    }
    // Each menu opens under its button: its panel at the menu bar's bottom, across the
    // button's width, whole inside the window.
    for (int n = 1; n <= 12; ++n) {
      auto* B = dynamic_cast<TNy_Button*>(Ctl(Menu_Buttons[n - 1]));
      if (!B || !B->Visible()) continue;
      Panels::Enter_Menu(n);
      TControl* P = Ctl(B->Tag_Str());
      ASSERT_NE(P, nullptr) << B->Tag_Str();
      EXPECT_EQ(Flg_Menu.NoMenu, n) << B->Name();
      EXPECT_TRUE(P->Visible()) << B->Tag_Str();
      EXPECT_EQ(P->Top(), Menu->Top() + Menu->Height()) << B->Tag_Str();
      EXPECT_LE(P->Left(), B->Left()) << B->Tag_Str();
      EXPECT_GE(P->Left() + P->Width(), B->Left() + B->Width()) << B->Tag_Str();
      EXPECT_GE(P->Left(), 0) << B->Tag_Str();
      EXPECT_LE(P->Left() + P->Width(), W) << B->Tag_Str();
      P->SetVisible(false);
      B->SetStatus(Btn_Off);
      Flg_Menu.NoMenu = 0;
    }
  }
}

// The configuration file's window is never restored smaller than the minimum.
TEST_F(Window_Shell, Restored_Window_At_Least_The_Minimum) {
  Start();
  TCfg_Window_Geometry G = Disk_uti::Cfg_Window.Get();
  G.Width = 300;
  G.Height = 200;
  G.Maximized = false;
  Disk_uti::Cfg_Window.Apply(G);
  EXPECT_GE(Form->ClientWidth(), 1335);
  EXPECT_GE(Form->ClientHeight(), 730);
}

// A floating panel dragged off the window comes back with 50 pixels inside; one
// dropped over "Exit" goes up until it clears the status bar.
TEST_F(Window_Shell, Floating_Panel_Inside_And_Off_Exit) {
  Start();
  Form->SetClientWidth(1400);
  Form->SetClientHeight(800);
  Form->FormResize(Form);
  auto* P = dynamic_cast<TNy_Panel*>(Ctl("Pnl_Recorder"));
  TControl* Status = Ctl("Pnl_Status");
  TControl* Exit = Ctl("Btn_Exit");
  ASSERT_TRUE(P && Status && Exit);
  const int PW = P->Width(), PH = P->Height();
  struct TCase {
    const char* What;
    int L, T;
    int Expect_L, Expect_T;
  };
  const int Exit_X = Status->Left() + Exit->Left(), Status_Top = Status->Top();
  for (const TCase& C : {
           TCase{"far left", -5000, 300, 50 - PW, 300},
           TCase{"far right", 5000, 300, 1400 - 50, 300},
           TCase{"far below, left of Exit", 100, 5000, 100, 800 - 50},  // on the bar, clear of Exit
           TCase{"far above", 100, -5000, 100, 50 - PH},
           TCase{"over Exit", Exit_X - PW / 2, Status_Top - PH / 2, Exit_X - PW / 2, Status_Top - PH},
           TCase{"inside, clear of Exit", 300, 200, 300, 200},
       }) {
    SCOPED_TRACE(C.What);
    P->SetBounds(C.L, C.T, PW, PH);
    Affi_Kel::Check_For_Panel_Visibility(P);
    EXPECT_EQ(P->Left(), C.Expect_L);
    EXPECT_EQ(P->Top(), C.Expect_T);
  }
  // A panel dropped over "Exit" clears it as soon as the pointer leaves the panel.
  for (const char* Name : {"Pnl_Recorder", "Pnl_Cinema_Setup", "Pnl_Cursors_Values", "Pnl_Flow_Parameters"}) {
    SCOPED_TRACE(Name);
    auto* F = dynamic_cast<TNy_Panel*>(Ctl(Name));
    ASSERT_NE(F, nullptr);
    F->SetBounds(Exit_X - 10, Status_Top - 20, F->Width(), F->Height());
    ASSERT_TRUE(static_cast<bool>(F->OnMouseLeave));
    F->OnMouseLeave(F);
    EXPECT_EQ(F->Top() + F->Height(), Status_Top);
  }
}
