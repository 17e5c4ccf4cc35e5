// The operator window's menu bar and its small menus: the drop-down menus that open
// when the pointer enters a menu button and close once it has left them, the Display
// menu's grid, persistence and vector choices, the Help menu with the about panel
// and the user's manual, the status bar's acquisition-rate notice, and the floating
// panels that refresh the window when the pointer leaves them.

#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/FormLoader.h"
#include "platform/win/Paths.h"
#include "platform/win/Shell.h"
#include "state/Info.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "window/Affi_Kel.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace {

// The menu buttons in the order of their numbers (Flg_Menu.Btn_Name 1..12).
constexpr const char* Menu_Buttons[] = {"Btn_Menu_File",    "Btn_Menu_Preferences", "Btn_Menu_Parameters",
                                        "Btn_Menu_Compute", "Btn_Menu_Display",     "Btn_Menu_Filters",
                                        "Btn_Menu_Cursors", "Btn_Menu_Tools",       "Btn_Menu_Help",
                                        "Btn_Menu_Mpx",     "Btn_Menu_VIZ_MD",      "Btn_Menu_Simul"};

// The leave handlers of the drop-down panels and of the panels beside them: each
// closes the open menu once the pointer is off it (nothing when no menu is open).
constexpr const char* Menu_Leave_Handlers[] = {
    "Pnl_FileMouseLeave",    "Pnl_PreferencesMouseLeave", "Pnl_ParametersMouseLeave", "Pnl_ComputeMouseLeave",
    "Pnl_MD_ComputeMouseLeave", "Pnl_DisplayMouseLeave",  "Pnl_FiltersMouseLeave",    "Pnl_CursorsMouseLeave",
    "Pnl_ToolsMouseLeave",   "Pnl_HelpMouseLeave",        "Pnl_MpxMouseLeave",        "Pnl_VIZ_MDMouseLeave"};

// A one-shot button goes back to off as its handler starts.
void Back_Off(TObject* Sender) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
}


// Bits 2-4 of Display_Mode: vectors shown (bit 2) and the component pair (bits 3-4).
constexpr Integer Vector_Bits = 0x1C;

// A vector button switches its own pair on (Pair: the value of bits 2-4 with that
// pair shown), or the vectors off when that pair is the one shown; off keeps the pair.
void Toggle_Vector_Pair(Integer Pair) {
  if ((Display_Mode & Vector_Bits) == Pair)
    Display_Mode &= ~Integer(4);
  else
    Display_Mode = (Display_Mode & ~Vector_Bits) | Pair;
}

// A Display menu command: the new mode, the menu closed once the pointer is off it,
// and the plots rebuilt by a reconfiguration.
template <class Change>
void Display_Command(Change&& Apply) {
  Apply();
  Panels::Leave_Current_Menu();
  Post_Reconfigure();
}

}  // namespace

void TMain_Scr::Register_Menu_Handlers(TFormBindings& B) {
  for (int n = 1; n <= 12; ++n)
    B.RegisterHandler(String(Menu_Buttons[n - 1]) + "MouseEnter", TNotifyEvent([n](TObject*) { Panels::Enter_Menu(n); }));
  for (const char* Name : Menu_Leave_Handlers)
    B.RegisterHandler(Name, TNotifyEvent([](TObject*) { Panels::Leave_Current_Menu(); }));
  B.RegisterHandler("Pnl_RecorderMouseLeave", this, &TMain_Scr::Pnl_RecorderMouseLeave);
  B.RegisterHandler("Pnl_Flt_PRFMouseLeave", this, &TMain_Scr::Pnl_Flt_PRFMouseLeave);
  B.RegisterHandler("Btn_Vert_gridsChange_State", this, &TMain_Scr::Btn_Vert_gridsChange_State);
  B.RegisterHandler("Btn_Two_HgridsChangeState", this, &TMain_Scr::Btn_Two_HgridsChangeState);
  B.RegisterHandler("Btn_PersistenceChange_State", this, &TMain_Scr::Btn_PersistenceChange_State);
  B.RegisterHandler("Btn_Show_Vectors_Vy_VzChange_State", this, &TMain_Scr::Btn_Show_Vectors_Vy_VzChange_State);
  B.RegisterHandler("Btn_Show_Vectors_Vx_VzChange_State", this, &TMain_Scr::Btn_Show_Vectors_Vx_VzChange_State);
  B.RegisterHandler("Btn_Show_Vectors_Vx_VyChange_State", this, &TMain_Scr::Btn_Show_Vectors_Vx_VyChange_State);
  B.RegisterHandler("Btn_Orva_InfoChange_State", this, &TMain_Scr::Btn_Orva_InfoChange_State);
  B.RegisterHandler("Btn_Orva_Info_CloseChange_State", this, &TMain_Scr::Btn_Orva_Info_CloseChange_State);
  B.RegisterHandler("Btn_Open_user_ManualChange_State", this, &TMain_Scr::Btn_Open_user_ManualChange_State);
  B.RegisterHandler("Lbl_Time_bewteen_profileClick", this, &TMain_Scr::Lbl_Time_bewteen_profileClick);
  B.RegisterHandler("Btn_Acqui_Info_CloseChange_State", this, &TMain_Scr::Btn_Acqui_Info_CloseChange_State);
}

// ---- floating panels ----

// The operator may have dragged the panel out of reach: the refresh brings it back.
void TMain_Scr::Pnl_RecorderMouseLeave(TObject* Sender) { Affi_Kel::Update_Button_Value(); }
void TMain_Scr::Pnl_Flt_PRFMouseLeave(TObject* Sender) { Affi_Kel::Update_Button_Value(); }

// ---- Display menu ----

void TMain_Scr::Btn_Vert_gridsChange_State(TObject* Sender) {
  Display_Command([] { Display_Mode &= ~Integer(2); });
}
void TMain_Scr::Btn_Two_HgridsChangeState(TObject* Sender) {
  Display_Command([] { Display_Mode |= 2; });
}
void TMain_Scr::Btn_PersistenceChange_State(TObject* Sender) {
  Display_Command([] { Display_Mode ^= 32; });
}
void TMain_Scr::Btn_Show_Vectors_Vy_VzChange_State(TObject* Sender) {
  Display_Command([] { Toggle_Vector_Pair(4); });
}
void TMain_Scr::Btn_Show_Vectors_Vx_VzChange_State(TObject* Sender) {
  Display_Command([] { Toggle_Vector_Pair(12); });
}
void TMain_Scr::Btn_Show_Vectors_Vx_VyChange_State(TObject* Sender) {
  Display_Command([] { Toggle_Vector_Pair(20); });
}

// ---- Help menu ----

void TMain_Scr::Btn_Orva_InfoChange_State(TObject* Sender) {
  Back_Off(Sender);
  if (auto* P = dynamic_cast<TNy_Panel*>(FindComponent("Pnl_Orva_Info"))) Panels::Open_Panel(P);
  Panels::Leave_Current_Menu();
  Post_Reconfigure();
}

void TMain_Scr::Btn_Orva_Info_CloseChange_State(TObject* Sender) {
  Back_Off(Sender);
  Exit_Panel = 1;
}

// The user's manual of the model, with the viewer the desktop has for it.
void TMain_Scr::Btn_Open_user_ManualChange_State(TObject* Sender) {
  Back_Off(Sender);
  Panels::Leave_Current_Menu();
  const String File = Help_File.empty() ? String() : ResolvePath(Help_File);
  if (File.empty() || !FileExists(File)) {
    Info::Show_Info("Error", "The user's manual can not be found", ExtractFileName(Help_File), "", "Continue");
    return;
  }
  if (!ShellOpenDocument(File))
    Info::Show_Info("Error", "The user's manual can not be opened", ExtractFileName(File), "", "Continue");
}

// ---- status bar ----

// "Orva can't follow the acquisition rate": what the operator can do about it.
void TMain_Scr::Lbl_Time_bewteen_profileClick(TObject* Sender) {
  if (auto* P = dynamic_cast<TNy_Panel*>(FindComponent("Pnl_Acqui_Rate_Info"))) Panels::Open_Panel(P);
}

void TMain_Scr::Btn_Acqui_Info_CloseChange_State(TObject* Sender) {
  Back_Off(Sender);
  Exit_Panel = 1;
}
