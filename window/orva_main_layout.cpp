// The operator window's creation and layout: the run-time controls (profile and
// vector plots, preview and comparison plots, cursor and legend buttons, channel
// labels) and what every resize recomputes.

#include "engine/Kel_Init.h"
#include "files/Compare.h"
#include <algorithm>
#include <functional>

#include "pack/Kel_Plot.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_previsu_plot.h"
#include "pack/RTTIUnit.h"
#include "pack/vector_plot.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Menu_Bar.h"
#include "state/Panels.h"
#include "state/Orva_Data.h"
#include "window/Affi_Kel.h"
#include "window/orva_main.h"

#include "platform/win/Paths.h"

using namespace Orva_Data;

namespace {

template <class T>
T* Find(TMain_Scr* F, const String& Name) {
  return dynamic_cast<T*>(F->FindComponent(Name));
}

// The program directory with its trailing separator.
String Program_Directory() {
  return IncludeTrailingPathDelimiter(ProgramDirectory());
}

// A small two-state button of the cursor and legend rows.
TNy_Button* Row_Button(TMain_Scr* Owner, TWinControl* Parent, const String& Name, int Tag, int Top,
                       TNotifyEvent Handler) {
  auto* B = new TNy_Button(Owner);
  B->SetName(Name);
  B->SetParent(Parent);
  B->SetVisible(false);
  B->SetWidth_Button(15);
  B->SetHeight_Button(15);
  B->SetTop(Top);
  B->SetTag(Tag);
  B->SetAllow_MC_Change(true);
  B->SetAllow_MO_Change(false);
  B->OnChange_State = std::move(Handler);
  return B;
}

// The panels the operator may drag about the window.
constexpr const char* Floating_Panels[] = {
    "Pnl_Recorder",        "Pnl_GetFile",        "Pnl_Cinema_Setup",   "Pnl_Tgc",
    "Pnl_Flt_PRF",         "Pnl_Acqui_IQ",       "Pnl_Artefact_Search", "Pnl_Cursors_Values",
    "Pnl_Histo_Parameters", "Pnl_FFT_Parameters", "Pnl_Flow_Parameters", "Pnl_CompPro_Edit_Legende"};

// Every two-state button shows its state by its face. A button the form left with one
// colour for both states gets an "on" face its caption reads on (the refresh that
// colours a caption gives the face with it); its hover colour, where it is just the
// "off" face, would hide the state under the pointer (right after a click): such a
// button keeps its state's face under the pointer.
void Distinct_State_Face(TNy_Button* B) {
  if (B->Color_Button_On() != B->Color_Button_Off()) return;
  if (B->Color_MOver() == B->Color_Button_Off()) B->SetAllow_MO_Change(false);
  B->SetColor_Button_On(Ny_State_On_Face(B->Caption_Color()));
}

// A caption on or beside the face keeps its characters centred on the face. The usual
// 2-pixel lift of the caption makes up for the space the window's designed font leaves
// above its capitals; the font drawn here leaves little, and lifted its captions would
// hug the top edge of the face.
void Centred_Caption(TNy_Button* B) {
  if (B->Caption_Pos() == T_Top || B->Caption_Pos() == T_Bottom) return;
  if (B->Caption_Yofs() == -2) B->SetCaption_Yofs(0);
}

// Calls Visit on every two-state button under Parent.
void For_Each_Button(TWinControl* Parent, const std::function<void(TNy_Button*)>& Visit) {
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    TControl* C = Parent->Controls(i);
    if (auto* B = dynamic_cast<TNy_Button*>(C)) Visit(B);
    if (auto* W = dynamic_cast<TWinControl*>(C)) For_Each_Button(W, Visit);
  }
}

}  // namespace

void TMain_Scr::FormCreate(TObject* Sender) {
  // 1. Program directory and a clean run-time state.
  Orva_Dir = Program_Directory();
  Ptr_Mem_Pro_Base = nullptr;
  Adr_Sharc_Mem = nullptr;
  USB_Handle = nullptr;
  Kel_Model_Connected = 0;
  Main_Initialize = true;
  // 2. Panels hidden or centred as the window starts.
  if (auto* P = Find<TNy_Panel>(this, "Pnl_Auto_Parameters")) {
    P->SetVisible(false);
    P->SetCentered(true);
  }
  if (auto* P = Find<TNy_Panel>(this, "Pnl_Manual_Parameters")) P->SetCentered(true);
  for (const char* Name : {"Pnl_Preferences", "Pnl_Info", "Pnl_GetFile", "Pnl_Compute", "Pnl_Display", "Pnl_CompPro"})
    if (auto* C = Find<TControl>(this, Name)) C->SetVisible(false);
  if (auto* P = Find<TControl>(this, "Pnl_Fast_Access_Para")) P->SetWidth(190);
  if (auto* P = Find<TControl>(this, "Pnl_KEL5000_Fast_Show_Ch")) P->SetLeft(10);
  // 3. Run-time controls, 4. the layout once, 5. the start-up on the first idle event.
  Create_Run_Time_Controls();
  For_Each_Button(this, [](TNy_Button* B) {
    Distinct_State_Face(B);
    Centred_Caption(B);
  });
  Min_Client = Minimum_Client_Size();
  SetMinClientSize(Min_Client.X, Min_Client.Y);
  // A floating panel the operator drops is brought back inside the window, and off
  // "Exit", as soon as the pointer leaves it (not only at the next refresh).
  for (const char* Name : Floating_Panels)
    if (auto* P = Find<TNy_Panel>(this, Name)) {
      TNotifyEvent Own = P->OnMouseLeave;
      P->OnMouseLeave = [P, Own](TObject* S) {
        if (Own) Own(S);
        Affi_Kel::Check_For_Panel_Visibility(P);
      };
    }
  FormResize(this);
  if (Application) {
    Application->SetOnIdle([this](TObject* S, bool& Done) { GoInitialize(S, Done); });
    // The start-up keeps the window hidden while it connects the instrument and shows
    // it then: the window is mapped once. Shown by the loop first, it would be hidden
    // again on the first idle event while the window manager is still mapping it, and
    // a window manager that sees the second map before it has withdrawn the window
    // may leave it unmapped for good.
    Application->SetShowMainForm(false);
  }
}

// The smallest client area at which the menu bar, the status bar and what hangs
// from the menu bar all fit, from the designed sizes of the form:
// - width: every menu button a model or a mode can show, in the menu bar's order (the
//   designed places up to "Filters", then 10 pixels apart as the start-up lays them
//   out), then 10 pixels and "Help" at its place 40 pixels from the right end; and on
//   the status bar its read-outs and a full channel strip of 16 labels, then 10
//   pixels and "Exit" at its place 20 pixels from the right end;
// - height: the menu bar, the status bar and between them the tallest drop-down menu
//   of the menu bar or the fast-access parameter panel (the multiplexer panel of the
//   model 5000 and the multi-dimensional fast-access panel need the designed height).
TPoint TMain_Scr::Minimum_Client_Size() {
  auto Designed_Width = [this](const char* Name) {
    if (auto* B = Find<TNy_Button>(this, Name)) return B->Width_Button();
    auto* C = Find<TControl>(this, Name);
    return C ? C->Width() : 0;
  };
  auto Right = [this, &Designed_Width](const char* Name) {
    auto* C = Find<TControl>(this, Name);
    return C ? C->Left() + Designed_Width(Name) : 0;
  };
  int Menu_End = 0;
  for (const char* Name : {"Btn_Menu_File", "Btn_Menu_Preferences", "Btn_Menu_Parameters", "Btn_Menu_Compute",
                           "Btn_Menu_Cursors", "Btn_Menu_Filters"})
    Menu_End = std::max(Menu_End, Right(Name));
  for (const char* Name : {"Btn_Menu_Tools", "Btn_Menu_Mpx", "Btn_Menu_VIZ_MD", "Btn_Menu_Simul", "Btn_Menu_Display"})
    if (Find<TControl>(this, Name)) Menu_End += 10 + Designed_Width(Name);
  const int Menu_Width = Menu_End + 10 + Designed_Width("Btn_Menu_Help") + 40;
  int Status_End = 0;
  for (const char* Name : {"Lbl_Profile_No", "Lbl_Block_No", "Lbl_Time_bewteen_profile",
                           "Lbl_Time_bewteen_profile_Stat", "Lbl_Channel"})
    Status_End = std::max(Status_End, Right(Name));
  if (auto* Ch = Find<TControl>(this, "Lbl_Channel"))
    Status_End = std::max(Status_End, Ch->Left() + Ch->Width() + 2 + 16 * (Designed_Width("Lbl_ChanNo_src") + 6));
  const int Status_Width = Status_End + 10 + Designed_Width("Btn_Exit") + 20;
  int Between = 0;
  for (const char* Name : {"Pnl_File", "Pnl_Preferences", "Pnl_Parameters", "Pnl_Compute", "Pnl_MD_Compute",
                           "Pnl_Display", "Pnl_Filters", "Pnl_Cursors", "Pnl_Tools", "Pnl_Help", "Pnl_Mpx",
                           "Pnl_Mpx_Off", "Pnl_VIZ_MD", "Pnl_Simul", "Pnl_Fast_Access_Para"})
    if (auto* P = Find<TControl>(this, Name)) Between = std::max(Between, P->Height());
  auto* Menu = Find<TControl>(this, "Pnl_Menu");
  auto* Status = Find<TControl>(this, "Pnl_Status");
  const int Height = (Menu ? Menu->Height() : 0) + Between + (Status ? Status->Height() : 0);
  return TPoint(std::max(Menu_Width, Status_Width), Height);
}

void TMain_Scr::Create_Run_Time_Controls() {
  // The recorder bar the profile memory hides when everything recorded goes to the
  // store panel.
  Pnl_Recorder = Find<TNy_Panel>(this, "Pnl_Recorder");
  for (std::size_t i = 1; i <= 10; ++i) {
    auto* P = new TKel_Plot(this);
    P->SetName("Profil_Plot" + IntToStr(int(i)));
    P->SetParent(this);
    P->SetVisible(false);
    P->SetLeft(200);
    Profil_Plot[i] = P;
  }
  for (std::size_t i = 1; i <= 2; ++i) {
    auto* V = new TVector_Plot(this);
    V->SetName("Vectors_Plot" + IntToStr(int(i)));
    V->SetParent(this);
    V->SetVisible(false);
    Vectors_Plot[i] = V;
  }
  if (auto* Host = Find<TWinControl>(this, "Pnl_GetFile_Profiles_Previsu")) {
    auto* P = new TPrevisu_Plot(this);
    P->SetName("Kel_Previsu");
    P->SetParent(Host);
    P->SetColor_Ground(Profil_Plot_Color_Ground);
    P->SetColor_Cadre(0xFFFFFF);
    P->SetVisible(true);
    Kel_Previsu = P;
  }
  if (auto* Host = Find<TWinControl>(this, "Pnl_CompPro")) {
    auto* P = new TKel_Plot(this);
    P->SetName("CompPro_Plot");
    P->SetParent(Host);
    P->SetVisible(false);
    Kel_Plot::Set_Fixed_Scale_Style(*P, Profil_Plot_Color_Ground);
    CompPro_Plot = P;
  }
  // Cursor menu rows: first the 20 add buttons, then remove, left and right per cursor.
  auto* Cursors = Find<TWinControl>(this, "Pnl_Cursors");
  auto Row_Top = [this](const char* Label) {
    auto* L = Find<TControl>(this, Label);
    return L ? L->Top() : 0;
  };
  if (Cursors) {
    for (int i = 1; i <= 20; ++i)
      Btn_Add_Cursor[std::size_t(i)] =
          Row_Button(this, Cursors, "Btn_Add_Cursor" + IntToStr(i), i, Row_Top("Lbl_Add_Cursor"),
                     [this](TObject* S) { Btn_Add_Cursor_Change_State(S); });
    for (int i = 1; i <= 4; ++i) {
      const std::size_t k = std::size_t(i);
      Btn_Remove_Cursor[k] = Row_Button(this, Cursors, "Btn_Remove_Cursor" + IntToStr(i), i,
                                        Row_Top("Lbl_Remove_Cursor"),
                                        [this](TObject* S) { Btn_Remove_Cursor_Change_State(S); });
      Btn_mbleft_Cursor[k] = Row_Button(this, Cursors, "Btn_mbleft_Cursor" + IntToStr(i), i,
                                        Row_Top("Lbl_mbleft_Cursor"),
                                        [this](TObject* S) { Btn_mbleft_Cursor_Change_State(S); });
      Btn_mbleft_Cursor[k]->SetCaption_Pos(T_Inside);
      Btn_mbright_Cursor[k] = Row_Button(this, Cursors, "Btn_mbright_Cursor" + IntToStr(i), i,
                                         Row_Top("Lbl_mbright_Cursor"),
                                         [this](TObject* S) { Btn_mbright_Cursor_Change_State(S); });
      Btn_mbright_Cursor[k]->SetCaption_Pos(T_Inside);
    }
  }
  // Legend buttons of the comparison, two per column.
  if (auto* Legend = Find<TWinControl>(this, "Pnl_CompPro_Legende")) {
    for (int j = 0; j <= 9; ++j) {
      TNy_Button* B = Row_Button(this, Legend, "Btn_CompPro_Legende" + IntToStr(j + 1), j + 1, j % 2 == 0 ? 5 : 25,
                                 [this](TObject* S) { CompPro_Edit_Curve(S); });
      B->SetLeft((j / 2) * 150 + 10);
      B->SetCaption_Pos(T_right);
      B->SetColor_BorderTL(0x704840);
      B->SetColor_BorderBR(0x704840);
      B->SetColor_Ground(0x704840);
      B->Caption_Font()->SetColor(0xFFFFFF);
      Btn_CompPro_Legende[std::size_t(j + 1)] = B;
    }
  }
  // The channel strip of the status bar: copies of the hidden template label.
  if (auto* Src = Find<TLabel>(this, "Lbl_ChanNo_src")) {
    auto* Status = Find<TWinControl>(this, "Pnl_Status");
    for (std::size_t i = 1; i <= 16; ++i) {
      auto* L = new TLabel(this);
      RTTIUnit::CopyObject(Src, L);
      L->SetName("Lbl_Chan_No" + IntToStr(int(i)));
      L->SetParent(Status ? Status : static_cast<TWinControl*>(this));
      Lbl_Chan_No[i] = L;
    }
  }
}

void TMain_Scr::Forget_Window_Controls() {
  Pnl_Recorder = nullptr;
  Profil_Plot.fill(nullptr);
  Kel_Previsu = nullptr;
  CompPro_Plot = nullptr;
  Lbl_Chan_No.fill(nullptr);
  for (TOrva_Curves& C : Orva_Curves) {
    C.Kel_Plot = nullptr;
    C.Status = 0;
  }
  Orva_Cursors.fill(TOrva_Cursors{});
  Orva_Nb_Cursors = 0;
  Selected_Setting.On_Button = nullptr;
  // The waiting panels and the one holding the pointer go with the host window
  // (Panels::Set_Host_Form, when the destructor gives the host up).
}

void TMain_Scr::FormResize(TObject* Sender) {
  const int W = ClientWidth(), H = ClientHeight();
  auto* Status = Find<TControl>(this, "Pnl_Status");
  auto* Menu = Find<TControl>(this, "Pnl_Menu");
  // 1. Status bar and its "Exit" button.
  if (Status) {
    Status->SetBounds(0, H - Status->Height(), W, Status->Height());
    if (auto* Exit = Find<TControl>(this, "Btn_Exit")) {
      Exit->SetLeft(Status->Width() - Exit->Width() - 20);
      if (auto* Buffer = Find<TControl>(this, "Lbl_Buffer_Status")) Buffer->SetLeft(Exit->Left() - Buffer->Width() - 10);
    }
  }
  // 2. Menu bar at (0, 0); Help at its right end.
  if (Menu) {
    Menu->SetBounds(0, 0, W, Menu->Height());
    if (auto* Help = Find<TControl>(this, "Btn_Menu_Help"))
      Help->SetLeft(Menu->Left() + Menu->Width() - Help->Width() - 40);
  }
  // 3. Drop-down panels under their menu buttons.
  Panels::Place_Drop_Down_Menus(this);
  // 4. Beam-field panels.
  if (auto* P = Find<TControl>(this, "Pnl_Usf_Main"))
    P->SetBounds(W - P->Width() - 10, H / 2 - P->Height() / 2, P->Width(), P->Height());
  if (auto* P = Find<TControl>(this, "Pnl_Usf_Reduced"))
    P->SetBounds((3 * W) / 4 - P->Width() / 2, H / 2 - P->Height() / 2, P->Width(), P->Height());
  // 5. Centred panels drawn again.
  for (const char* Name : {"Pnl_Auto_Parameters", "Pnl_Manual_Parameters", "Pnl_GetFile"})
    if (auto* P = Find<TControl>(this, Name)) P->Repaint();
  // 6. Sound-speed panels, from the outer size.
  const int WW = Width(), WH = Height();
  if (auto* P = Find<TControl>(this, "Pnl_Sound_Speed_1"))
    P->SetBounds(WW / 2 - P->Width() / 2, (WH - P->Height()) / 2, P->Width(), P->Height());
  if (auto* P = Find<TControl>(this, "Pnl_Sound_Speed_2"))
    P->SetBounds((3 * WW) / 4 - P->Width() / 2, (WH - P->Height()) / 2, P->Width(), P->Height());
  // 7. Comparison panel over the whole client area.
  if (auto* Comp = Find<TControl>(this, "Pnl_CompPro")) {
    Comp->SetBounds(0, 0, W, H);
    auto* Legend = Find<TControl>(this, "Pnl_CompPro_Legende");
    auto* Cmd = Find<TControl>(this, "Pnl_CompPro_Cmd");
    if (Legend) Legend->SetBounds(10, 10, W - 20, 50);
    if (Cmd && Legend) Cmd->SetBounds(10, H - Cmd->Height() - 10, Legend->Width(), Cmd->Height());
    if (CompPro_Plot && Legend && Cmd) {
      const int Top = Legend->Top() + Legend->Height() + 10;
      CompPro_Plot->SetBounds(10, Top, Legend->Width(), Cmd->Top() - Top - 10);
    }
    if (auto* Exit = Find<TControl>(this, "Btn_CompPro_Exit"); Exit && Cmd)
      Exit->SetLeft(Cmd->Width() - Exit->Width() - 10);
    if (CompPro_Mode & 1) Compare::Show_Comp_Curves();  // the comparison shown, in the new size
  }
  // 8. The recorder bar stays reachable. A floating panel, shown or not, that the
  // smaller window would cut at its right or bottom edge comes back whole inside (as
  // far as it fits), clear of "Exit".
  for (const char* Name : Floating_Panels)
    if (auto* P = Find<TNy_Panel>(this, Name)) {
      const TRect Was = P->BoundsRect();
      Panels::Keep_Whole_In_Window(P);
      if (P->Visible() && P->BoundsRect() != Was) Affi_Kel::Check_For_Panel_Visibility(P);
    }
  Affi_Kel::Check_For_Panel_Visibility(Find<TNy_Panel>(this, "Pnl_Recorder"));
  // 9. Frame sizes for the menu logic.
  Main_Border = (Width() - W) / 2;
  Client_Top = Height() - H - Main_Border;
  // 10. The plots are rebuilt by a reconfiguration; a pending command (above all
  // "close the program") is not overwritten: it reconfigures or ends anyway. The
  // reconfiguration starts the recording memory again: while it holds a recording not
  // stored (recording, paused, reviewed, earlier blocks), the plots are laid out again
  // between two passes instead, and the recording stays.
  if (Kel_Init::Recording_Held()) {
    Plots_Layout_Pending = true;
    if (Execution_Code == 0) Execution_Code = 7;
  } else if (Execution_Code == 0) {
    Execution_Code = 2;
  }
}
