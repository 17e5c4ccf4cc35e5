// Panels: in-window modal panels, pointer confinement and the drop-down menus.
#include "Panels.h"
#include "Menu_Bar.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Info.h"
#include "Loss_Question.h"
#include "pack/Ny_Button.h"
#include "platform/vcl/Focus.h"
#include "platform/vcl/StdCtrls.h"

using namespace Orva_Data;

namespace Orva_Data {
TRect Org_Clip_Rect;
TRect Clip_Rect;
}  // namespace Orva_Data

namespace Panels {

std::function<void()> Resize_Pnl_GetFile_Browse;

namespace {

TForm* GHost = nullptr;

// ---------------------------------------------------------------- panel stack

int Stack_Height() { return std::clamp<int>(Current_Open_Panel_Indice, 0, Max_Open_Panels); }

TNy_Panel* Top_Panel() {
  const int H = Stack_Height();
  return H > 0 ? Current_Open_Panel[H] : nullptr;
}

bool Push(TNy_Panel* Panel) {
  if (!Panel) return false;
  const int H = Stack_Height();
  if (H >= Max_Open_Panels) {
    Info::Err_Log(0, "Open_Panel: " + Panel->Name() + " refused, " + std::to_string(Max_Open_Panels) +
                         " panels are already open");
    return false;
  }
  Current_Open_Panel_Indice = H + 1;
  Current_Open_Panel[H + 1] = Panel;
  return true;
}

void Pop_And_Hide_Top() {
  const int H = Stack_Height();
  Current_Open_Panel_Indice = H > 0 ? H - 1 : 0;
  if (H == 0) return;
  TNy_Panel* P = Current_Open_Panel[H];
  Current_Open_Panel[H] = nullptr;
  if (P) P->SetVisible(false);
}

void Show_On_Top(TNy_Panel* Panel) {
  Panel->SetVisible(true);
  Panel->BringToFront();
  Panel->Repaint();  // a centred panel takes its place here
}

// ---------------------------------------------------------------- menus

TComponent* Find(const String& Name) { return GHost && !Name.empty() ? GHost->FindComponent(Name) : nullptr; }

TNy_Button* Menu_Button(int NoMenu) {
  if (NoMenu < 1 || NoMenu >= static_cast<int>(Flg_Menu.Btn_Name.size())) return nullptr;
  return dynamic_cast<TNy_Button*>(Find(Flg_Menu.Btn_Name[static_cast<std::size_t>(NoMenu)]));
}

// Closes the open menu: button off, panel hidden, pending messages handled once.
void Close_Menu(TNy_Button* Btn, TControl* Pnl) {
  Flg_Menu.NoMenu = 0;
  if (Btn) Btn->SetStatus(Btn_Off);
  if (Pnl) Pnl->SetVisible(false);
  Application->ProcessMessages();
}

bool Strictly_Between(int V, int Low, int High) { return V > Low && V < High; }

// The panel of the open menu, nullptr when none is open or it names no panel.
TControl* Open_Menu_Panel() {
  if (Flg_Menu.NoMenu == 0) return nullptr;
  TNy_Button* Btn = Menu_Button(Flg_Menu.NoMenu);
  return Btn ? dynamic_cast<TControl*>(Find(Btn->Tag_Str())) : nullptr;
}

// A panel waits for an answer: one is stacked, or the message panel holds the pointer.
bool Modal_Panel_Waits() { return Stack_Height() > 0 || Mouse_Is_Forced_In_A_Panel; }

// The pointer goes to a panel: the open menu closes (button off, panel hidden) without
// pumping messages, so that nothing runs in between.
void Close_Open_Menu_Quietly() {
  if (Flg_Menu.NoMenu == 0) return;
  TNy_Button* Btn = Menu_Button(Flg_Menu.NoMenu);
  TControl* Pnl = Open_Menu_Panel();
  Flg_Menu.NoMenu = 0;
  if (Btn) Btn->SetStatus(Btn_Off);
  if (Pnl) Pnl->SetVisible(false);
}

// Whatever the program brings to the front, the open menu, the waiting panels (from the
// bottom of the stack up) and the message panel holding the pointer stay above it.
void Keep_In_Front(TControl*) {
  auto Raise = [](TControl* C) {
    if (C && C->Visible()) C->BringToFront();
  };
  Raise(Open_Menu_Panel());
  const int H = Stack_Height();
  for (int i = 1; i <= H; ++i) Raise(Current_Open_Panel[i]);
  if (Mouse_Is_Forced_In_A_Panel) Raise(Panel_In_Which_Mouse_Is_Forced);
}

// ---------------------------------------------------------------- file-selection panel

TControl* Ctl(const char* Name) { return dynamic_cast<TControl*>(Find(Name)); }
int Bottom(const TControl* C) { return C->Top() + C->Height(); }
int Right(const TControl* C) { return C->Left() + C->Width(); }
void Show_If(TControl* C, bool V) {
  if (C) C->SetVisible(V);
}
// Lines of a text broken by CR LF, LF or CR; a break that ends the text opens none.
int Line_Count(const String& Text) {
  int Lines = 1;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const bool Break = Text[i] == '\n' || (Text[i] == '\r' && (i + 1 == Text.size() || Text[i + 1] != '\n'));
    if (Break && i + 1 < Text.size()) ++Lines;
  }
  return Lines;
}

}  // namespace

void Set_Host_Form(TForm* Form) {
  if (Form != GHost) {
    // The panels stacked and the one holding the pointer live on the window that
    // leaves, and go with it: nothing may raise or reshow them afterwards.
    Free_Mouse_From_Panel();
    Current_Open_Panel.fill(nullptr);
    Current_Open_Panel_Indice = 0;
    Previous_Mouse_Panel = nullptr;
    Flg_Menu.NoMenu = 0;
  }
  GHost = Form;
  TControl::SetOnBroughtToFront(Form ? std::function<void(TControl*)>(Keep_In_Front) : nullptr);
}
TForm* Host_Form() { return GHost; }

void Take_Mouse(TNy_Panel* Panel) {
  if (Mouse_Is_Forced_In_A_Panel) {
    Previous_Mouse_Panel = Panel_In_Which_Mouse_Is_Forced;
    Free_Mouse_From_Panel();
  } else {
    Previous_Mouse_Panel = nullptr;
  }
  Force_Mouse_In_Panel(Panel);
  Exit_Panel = 0;
}

bool Reshow_Top_Panel() {
  TNy_Panel* Top = Top_Panel();
  if (!Top) return false;
  Show_On_Top(Top);
  Force_Mouse_In_Panel(Top);
  Exit_Panel = 0;
  return true;
}

// ---------------------------------------------------------------- modal panels

int Open_Panel(TNy_Panel* Panel) {
  if (!Push(Panel)) return 0;
  Show_On_Top(Panel);
  Take_Mouse(Panel);
  // A window-close request ends the wait at once, also one made before the call.
  while (Execution_Code != 1) {
    if (TNy_Panel* Top = Top_Panel()) Top->BringToFront();
    Application->HandleMessage();
    if (Exit_Panel != 0) break;
  }
  const int Result = Execution_Code == 1 ? 0 : Exit_Panel;
  Free_Mouse_From_Panel();
  Pop_And_Hide_Top();
  Reshow_Top_Panel();  // the caller of the panel below goes on waiting
  return Result;
}

bool Show_Panel(TNy_Panel* Panel) {
  if (!Push(Panel)) {
    Exit_Panel = 2;
    return false;
  }
  Show_On_Top(Panel);
  Take_Mouse(Panel);
  return true;
}

void Hide_Panel(TNy_Panel* Panel) {
  Free_Mouse_From_Panel();
  if (Stack_Height() == 0) {
    if (Panel) Panel->SetVisible(false);
    return;
  }
  Pop_And_Hide_Top();
  Reshow_Top_Panel();
}

// ---------------------------------------------------------------- pointer

void Force_Mouse_In_Panel(TNy_Panel* A_Panel) {
  if (!A_Panel) return;
  Close_Open_Menu_Quietly();
  // Only the confinement in force before any panel is worth restoring later.
  if (!Mouse_Is_Forced_In_A_Panel) GetClipCursor(&Org_Clip_Rect);
  const TPoint O = A_Panel->ClientOrigin();
  const int W = A_Panel->Width(), H = A_Panel->Height();
  Clip_Rect = TRect(O.X, O.Y, O.X + W, O.Y + H);
  // The confinement follows the panel: the window may be moved while it waits. The
  // status bar's "Exit" stays within reach: the program can be ended from any panel.
  ClipCursorToControl(A_Panel, Host_Control<TControl>("Btn_Exit"));
  SetCursorPos(O.X + W / 2, O.Y + H / 2);
  Mouse_Is_Forced_In_A_Panel = true;
  Panel_In_Which_Mouse_Is_Forced = A_Panel;
  // Brought to the front once it holds the pointer: when it was shown, the panel that
  // held the pointer before was still kept in front, over it.
  if (A_Panel->Visible()) A_Panel->BringToFront();
}

void Free_Mouse_From_Panel() {
  if (!Mouse_Is_Forced_In_A_Panel) return;
  ClipCursor(&Org_Clip_Rect);
  Mouse_Is_Forced_In_A_Panel = false;
  Panel_In_Which_Mouse_Is_Forced = nullptr;
}

void Place_Mouse_In_Panel(TNy_Panel* A_Panel) {
  Free_Mouse_From_Panel();
  if (!A_Panel) return;
  Close_Open_Menu_Quietly();
  const TPoint O = A_Panel->ClientOrigin();
  SetCursorPos(O.X + A_Panel->Width() / 2, O.Y + A_Panel->Height() / 2);
}

// ---------------------------------------------------------------- menus

void Enter_Menu(int NoMenu) {
  // No menu opens over a panel waiting for its answer, wherever the pointer got to.
  if (Main_Initialize || !GHost || Modal_Panel_Waits()) return;
  try {
    const int Open = Flg_Menu.NoMenu;
    if (Open != 0 && Open != NoMenu) {
      Leave_Current_Menu();
      // Only one menu is open at a time, wherever the pointer came from.
      if (Flg_Menu.NoMenu == Open) {
        TNy_Button* Old = Menu_Button(Open);
        Close_Menu(Old, Old ? dynamic_cast<TControl*>(Find(Old->Tag_Str())) : nullptr);
      }
    }
    TNy_Button* Btn = Menu_Button(NoMenu);
    if (!Btn) {
      Close_All_Menu_Panels();
      return;
    }
    Flg_Menu.NoMenu = NoMenu;
    if (Btn->Tag_Str().empty()) return;  // a menu button without a panel
    auto* Pnl = dynamic_cast<TControl*>(Find(Btn->Tag_Str()));
    if (!Pnl) {
      Close_All_Menu_Panels();
      return;
    }
    Pnl->SetVisible(true);
    Pnl->BringToFront();
  } catch (...) {
    Close_All_Menu_Panels();
  }
}

void Leave_Current_Menu() {
  if (Main_Initialize || Flg_Menu.NoMenu == 0 || !GHost) return;
  try {
    TNy_Button* Btn = Menu_Button(Flg_Menu.NoMenu);
    if (!Btn) {
      Close_All_Menu_Panels();
      return;
    }
    auto* Pnl = dynamic_cast<TControl*>(Find(Btn->Tag_Str()));
    if (Pnl) {
      // Screen coordinates: the same comparison as in the window's client area,
      // wherever the menu bar and the panel's parent sit.
      TPoint M;
      GetCursorPos(&M);
      const TPoint B = Btn->ClientOrigin();
      const TPoint P = Pnl->ClientOrigin();
      const bool On_The_Way = M.Y < P.Y && Strictly_Between(M.X, B.X, B.X + Btn->Width());
      const bool Over_Panel = Strictly_Between(M.X, P.X, P.X + Pnl->Width()) &&
                              Strictly_Between(M.Y, P.Y, P.Y + Pnl->Height());
      if (On_The_Way || Over_Panel) return;
    }
    Close_Menu(Btn, Pnl);
  } catch (...) {
    Close_All_Menu_Panels();
  }
}

bool Menu_Open(const String& Button) {
  const Integer N = Flg_Menu.NoMenu;
  return N >= 1 && static_cast<std::size_t>(N) < Flg_Menu.Btn_Name.size() &&
         Flg_Menu.Btn_Name[static_cast<std::size_t>(N)] == Button;
}

void Close_Current_Menu() {
  if (Flg_Menu.NoMenu == 0 || !GHost) return;
  try {
    TNy_Button* Btn = Menu_Button(Flg_Menu.NoMenu);
    if (!Btn) {
      Close_All_Menu_Panels();
      return;
    }
    Close_Menu(Btn, dynamic_cast<TControl*>(Find(Btn->Tag_Str())));
  } catch (...) {
    Close_All_Menu_Panels();
  }
}

void Close_All_Menu_Panels() {
  static const char* const Names[] = {"Pnl_File",    "Pnl_Preferences", "Pnl_Parameters", "Pnl_Compute",
                                      "Pnl_MD_Compute", "Pnl_Display", "Pnl_Filters", "Pnl_Cursors",
                                      "Pnl_Tools", "Pnl_Mpx", "Pnl_VIZ_MD", "Pnl_Mpx5000",
                                      "Pnl_Mpx_Off", "Pnl_Help", "Pnl_Simul"};
  for (const char* N : Names) Show_If(Ctl(N), false);
  Flg_Menu.NoMenu = 0;
}

bool Place_Menu_Buttons() {
  const TControl* Prev = Ctl("Btn_Menu_Filters");
  bool Moved = false;
  for (const char* Name : {"Btn_Menu_Tools", "Btn_Menu_Mpx", "Btn_Menu_VIZ_MD", "Btn_Menu_Simul", "Btn_Menu_Display"}) {
    TControl* C = Ctl(Name);
    if (!C || !C->Visible()) continue;
    if (Prev && C->Left() != Prev->Left() + Prev->Width() + 10) {
      C->SetLeft(Prev->Left() + Prev->Width() + 10);
      Moved = true;
    }
    Prev = C;
  }
  return Moved;
}

void Place_Drop_Down_Menus(TForm* Window) {
  TForm* Host = Window ? Window : GHost;
  if (!Host) return;
  auto Ctl = [Host](const char* Name) { return dynamic_cast<TControl*>(Host->FindComponent(Name)); };
  const TControl* Menu = Ctl("Pnl_Menu");
  if (!Menu) return;
  const int W = Host->ClientWidth(), B = Menu->Top() + Menu->Height();
  static constexpr std::pair<const char*, const char*> Drop_Downs[] = {
      {"Pnl_File", "Btn_Menu_File"},        {"Pnl_Preferences", "Btn_Menu_Preferences"},
      {"Pnl_Parameters", "Btn_Menu_Parameters"}, {"Pnl_Compute", "Btn_Menu_Compute"},
      {"Pnl_MD_Compute", "Btn_Menu_Compute"}, {"Pnl_Filters", "Btn_Menu_Filters"},
      {"Pnl_Cursors", "Btn_Menu_Cursors"},  {"Pnl_Tools", "Btn_Menu_Tools"},
      {"Pnl_Display", "Btn_Menu_Display"},  {"Pnl_Mpx", "Btn_Menu_Mpx"},
      {"Pnl_Mpx_Off", "Btn_Menu_Mpx"},      {"Pnl_Mpx5000", "Btn_Menu_Mpx"},
      {"Pnl_VIZ_MD", "Btn_Menu_VIZ_MD"},    {"Pnl_Simul", "Btn_Menu_Simul"}};
  for (const auto& [Panel, Button] : Drop_Downs) {
    TControl* P = Ctl(Panel);
    if (!P) continue;
    int L = P->Left();
    if (const TControl* Btn = Ctl(Button)) L = Btn->Left();
    // A menu wider than the room right of its button opens further left, still under
    // its button, so that none of it lies outside the window.
    if (L + P->Width() > W) L = std::max(0, W - P->Width());
    if (L != P->Left() || B != P->Top()) P->SetBounds(L, B, P->Width(), P->Height());
  }
  if (TControl* Help = Ctl("Pnl_Help"))
    Help->SetBounds(Menu->Left() + Menu->Width() - Help->Width(), B, Help->Width(), Help->Height());
}

void Keep_Whole_In_Window(TControl* Panel) {
  const TWinControl* Host = Panel ? Panel->Parent() : nullptr;
  if (!Host) return;
  const int W = Host->ClientWidth(), H = Host->ClientHeight();
  int L = Panel->Left(), T = Panel->Top();
  if (L + Panel->Width() > W) L = std::max(0, W - Panel->Width());
  if (T + Panel->Height() > H) T = std::max(0, H - Panel->Height());
  if (L != Panel->Left() || T != Panel->Top()) Panel->SetBounds(L, T, Panel->Width(), Panel->Height());
}

// ---------------------------------------------------------------- file-selection panel

// The comparison's selection panel as wide as Width: the channel choice at its right
// edge and its caption ("using channel") given the room up to it.
void Fit_Channel_Choice(TControl* Sel, int Width) {
  auto* Combo = Ctl("Combo_CompPro_Channel");
  auto* Caption = dynamic_cast<TLabel*>(Ctl("Lbl_Cap_Combo_CompPro_Channel"));
  if (!Combo || !Caption || Width <= Sel->Width()) return;
  Sel->SetWidth(Width);
  Combo->SetLeft(Width - 10 - Combo->Width());
  Caption->SetWidth(std::max(0, Combo->Left() - 5 - Caption->Left()));
}

// The comment box shows every line of the comment: its label is as high as its
// lines, the box ends 10 below it, and the channel summary below moves down by as
// much and takes the room from its preview plot, which keeps at least Min_Plot pixels
// (a comment longer than that leaves is cut at the bottom of the box).
void Size_GetFile_Comments() {
  auto* Lbl = dynamic_cast<TLabel*>(Find("Lbl_Pnl_GetFile_Comments"));
  TControl* Box = Ctl("Pnl_GetFile_Comments");
  if (!Lbl || !Box) return;
  TControl* Chan = Ctl("Pnl_GetFile_Channel_Info");
  TControl* Plot = Ctl("Pnl_GetFile_Profiles_Previsu");
  constexpr int Line = 16;  // a line of the information area's labels
  const int Height = Line * Line_Count(Lbl->Caption());
  constexpr int Min_Plot = 40;
  int Delta = Height - Lbl->Height();
  if (Chan && Plot) Delta = std::min(Delta, Plot->Height() - Min_Plot);
  const int Old_Bottom = Bottom(Box);
  Lbl->SetHeight(std::max(Line, Lbl->Height() + Delta));
  Box->SetHeight(Bottom(Lbl) + 10);
  const int Shift = Bottom(Box) - Old_Bottom;
  if (!Chan || Shift == 0) return;
  Chan->SetBounds(Chan->Left(), Chan->Top() + Shift, Chan->Width(), Chan->Height() - Shift);
  if (Plot) Plot->SetHeight(Plot->Height() - Shift);
}

void Size_Panel_GetFile() {
  TControl* P = Ctl("Pnl_GetFile");
  TControl* B = Ctl("Pnl_GetFile_Browse");
  TControl* Title = Ctl("Lbl_Pnl_GetFile");
  TControl* Accept = Ctl("Btn_Pnl_GetFile_Accept");
  TControl* Cancel = Ctl("Btn_Pnl_GetFile_Cancel");
  TControl* Info_Pnl = Ctl("Pnl_GetFile_Info");
  TControl* No_Sel = Ctl("Lbl_Pnl_Get_File_No_Selection");
  TControl* Sel_Curve = Ctl("Pnl_CompPro_SelCurve");
  TControl* Sel_IQ = Ctl("Pnl_CompPro_SelIQ");
  TControl* Chan_Info = Ctl("Pnl_GetFile_Channel_Info");
  auto* Preview = dynamic_cast<TNy_Button*>(Find("Btn_GetFile_preview"));
  if (!P || !B || !Title || !Accept || !Cancel || !Info_Pnl) return;

  const bool Comparison = CompPro_Mode & 1;
  const bool Data_File = CompPro_Mode & 2;
  const bool IQ = CompPro_Mode & 16;
  TControl* Sel = IQ ? Sel_IQ : Sel_Curve;
  TControl* Other_Sel = IQ ? Sel_Curve : Sel_IQ;

  // A panel too narrow for the selection panel is widened once, then laid out again.
  for (int Pass = 0; Pass < 2; ++Pass) {
    Title->SetTop(10);
    Title->SetLeft((P->Width() - Title->Width()) / 2);
    const int Below_Title = Bottom(Title) + 10;
    B->SetLeft(10);
    B->SetTop(Below_Title);
    B->SetHeight(P->Height() - Below_Title - (Accept->Height() + 20));
    B->SetWidth(P->Width() - Info_Pnl->Width() - 30);
    for (TControl* S : {Sel_Curve, Sel_IQ})
      if (S) {
        S->SetLeft(10);
        S->SetTop(Below_Title);
      }

    if (!Comparison) {
      if (!GetFile_Preview) B->SetWidth(P->Width() - 20);
      // The preview button is offered again after a comparison file was picked.
      Show_If(Preview, true);
      if (Preview) Preview->SetStatus(GetFile_Preview ? Btn_On : Btn_Off);
      Show_If(Info_Pnl, GetFile_Preview);
      Show_If(Sel_Curve, false);
      Show_If(Sel_IQ, false);
    } else if (!Data_File) {
      Show_If(Sel_Curve, false);
      Show_If(Sel_IQ, false);
      Show_If(Info_Pnl, false);
      Show_If(Preview, false);
    } else if (Sel) {
      // Room for the selection panel above the browser and, beside it, the whole
      // information area (down to the thumbnail of the first profile).
      const int Info_Need = Chan_Info ? Bottom(Chan_Info) + 10 : Info_Pnl->Height();
      const int Need_H = Below_Title + Sel->Height() + 10 + Info_Need + 10;
      if (Pass == 0 && (P->Width() < Right(Sel) + 20 || P->Height() < Need_H)) {
        P->SetWidth(std::max(P->Width(), Right(Sel) + 20));
        P->SetHeight(std::max(P->Height(), Need_H));
        continue;
      }
      if (Sel == Sel_Curve) Fit_Channel_Choice(Sel_Curve, P->Width() - 30);
      B->SetTop(Bottom(Sel) + 10);
      B->SetHeight(B->Height() - (Sel->Height() + 10));
      Show_If(Chan_Info, true);
      Show_If(Sel, true);
      Show_If(Preview, true);
      Show_If(Other_Sel, false);
    }
    break;
  }

  Cancel->SetTop(P->Height() - Cancel->Height() - 10);
  Accept->SetTop(Cancel->Top());
  Accept->SetLeft(Right(B) - Accept->Width());
  Cancel->SetLeft(Accept->Left() - 10 - Cancel->Width());
  if (Preview) {
    Preview->SetTop(Cancel->Top());
    Preview->SetLeft(10);
  }
  if (Resize_Pnl_GetFile_Browse) Resize_Pnl_GetFile_Browse();

  Info_Pnl->SetLeft(Right(B) + 10);
  Info_Pnl->SetTop(B->Top());
  Info_Pnl->SetHeight(P->Height() - 10 - B->Top());
  Size_GetFile_Comments();

  // Why nothing can be accepted (the information area is hidden then): in that area
  // when the panel keeps room for it, else on the button row; never under the lists.
  if (auto* L = dynamic_cast<TLabel*>(No_Sel)) {
    if (Right(Info_Pnl) <= P->Width()) {
      L->SetWordWrap(true);
      L->SetBounds(Info_Pnl->Left() + 10, Info_Pnl->Top() + 10, std::max(20, Info_Pnl->Width() - 20), 48);
    } else {
      const int Left = Preview && Preview->Visible() ? Right(Preview) + 10 : 10;
      L->SetWordWrap(false);
      L->SetBounds(Left, Cancel->Top() + (Cancel->Height() - 16) / 2, std::max(20, Cancel->Left() - 10 - Left), 16);
    }
    L->BringToFront();
  }
  // A panel grown for the comparison stays inside the window, its frame clear of the
  // window's edges (a frame on the edge is lost in the window's own border) and above
  // the status bar.
  if (const TForm* F = Host_Form()) {
    constexpr int Gap = 10;
    int Floor = F->ClientHeight() - Gap;
    if (const TControl* Status = Ctl("Pnl_Status"); Status && Status->Visible() && Status->Parent() == P->Parent())
      Floor = std::min(Floor, Status->Top() - Gap);
    if (Bottom(P) > Floor) P->SetTop(std::max(0, Floor - P->Height()));
    if (Right(P) > F->ClientWidth() - Gap) P->SetLeft(std::max(0, F->ClientWidth() - Gap - P->Width()));
  }
}

// ---------------------------------------------------------------- keys of a waiting panel

namespace {

// The panel of Form that waits for an answer: its message panel while a question is
// asked, else the panel on top of the stack when it lies on Form.
TNy_Panel* Waiting_Panel(TForm* Form) {
  if (auto* Info = dynamic_cast<TNy_Panel*>(Form->FindComponent("Pnl_Info"));
      Info && Info->Visible() && Show_Info_In_Progress)
    return Info;
  TNy_Panel* Top = Top_Panel();
  if (Top && Top->Visible() && Form->FindComponent(Top->Name()) == Top) return Top;
  return nullptr;
}

// The buttons of Panel the operator can press now: shown, within shown parents, not
// disabled.
void Live_Buttons(const TWinControl* Parent, std::vector<TNy_Button*>& Out) {
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    TControl* C = Parent->Controls(i);
    if (!C || !C->Visible()) continue;
    if (auto* B = dynamic_cast<TNy_Button*>(C)) {
      if (!B->Disabled() && B->Enabled()) Out.push_back(B);
    } else if (auto* W = dynamic_cast<TWinControl*>(C)) {
      Live_Buttons(W, Out);
    }
  }
}

bool Ends_With(const String& S, const char* End) {
  const std::size_t N = std::char_traits<char>::length(End);
  return S.size() >= N && S.compare(S.size() - N, N, End) == 0;
}

// Escape: the button that gives the panel up ("Cancel", "No", then "Close", "Exit",
// "Done"); a panel with a single way out answers with it.
TNy_Button* Cancel_Button(const std::vector<TNy_Button*>& Buttons) {
  for (const char* Caption : {"Cancel", "No", "Close", "Exit", "Done"})
    for (TNy_Button* B : Buttons)
      if (B->Caption() == Caption) return B;
  TNy_Button* Only = nullptr;
  for (TNy_Button* B : Buttons)
    if (Ends_With(B->Name(), "_Accept") || Ends_With(B->Name(), "_Apply")) {
      if (Only) return nullptr;
      Only = B;
    }
  return Only;
}

// Enter: the panel's accept button, or its single "Close" or "Done".
TNy_Button* Default_Button(const std::vector<TNy_Button*>& Buttons) {
  for (TNy_Button* B : Buttons)
    if (Ends_With(B->Name(), "_Accept") || Ends_With(B->Name(), "_Apply")) return B;
  for (const char* Caption : {"Close", "Done"})
    for (TNy_Button* B : Buttons)
      if (B->Caption() == Caption) return B;
  return nullptr;
}

// Panels whose accepting answer loses data, which Enter does not give: a question
// asked as one (Services::TLoss_Question: removing profiles or blocks, replacing
// parameters or a file, leaving unsaved data), the default parameters over the
// current ones, a saved setting written over or recalled over the current
// parameters, and a data file's parameters recalled over them.
bool Accept_Loses_Data(const TNy_Panel* Panel) {
  const String& Name = Panel->Name();
  if (Name == "Pnl_Info") return Services::Question_Loses_Data();
  if (Name == "Pnl_Default_Para" || Name == "Pnl_Settings_Save_Recall") return true;
  if (Name == "Pnl_GetFile") return Read_Only_Settings;
  return false;
}

// Panels whose accepting answer writes a file: the store panel (a recording, a
// comparison, a beam-field measurement), the settings saved, the probe list, the
// profile times extracted and the batch update. Only a click on that button writes:
// an operator filling in the panel's boxes presses Enter to go on to the next one,
// and a file written then would take a half-typed name and an empty comment.
bool Accept_Writes_File(const TNy_Panel* Panel) {
  const String& Name = Panel->Name();
  return Name == "Pnl_Store" || Name == "Pnl_Settings_Save_Recall" || Name == "Pnl_DADOR_Probes" ||
         Name == "Pnl_Extract_TBP_From_File" || Name == "Pnl_Update_Files";
}

// Enter in a one-line box of Panel: the box is done with as when it is left (its text
// taken) and the focus goes on to the panel's next box.
void Next_Box(TNy_Panel* Panel, TWinControl* Focused) {
  auto* Box = dynamic_cast<TEdit*>(Focused);
  if (!Box) return;
  for (TControl* C = Box->Parent(); C; C = C->Parent())
    if (C == Panel) {
      SelectNext(Panel, Box);
      return;
    }
}

}  // namespace

bool Panel_Key(TForm* Form, Word& Key) {
  if (!Form || (Key != VK_ESCAPE && Key != VK_RETURN)) return false;
  TNy_Panel* Panel = Waiting_Panel(Form);
  if (!Panel) return false;
  // A box that gives the key a meaning of its own keeps it: Enter confirms the number
  // typed in a value box and starts a new line of a text, a name editor takes both.
  if (TWinControl* F = Form->ActiveControl()) {
    if (F->OnKeyPress) return false;
    if (Key == VK_RETURN && (F->OnKeyDown || dynamic_cast<TMemo*>(F))) return false;
  }
  // Enter never writes a file: in a box it goes on to the next box, elsewhere it is
  // dropped.
  if (Key == VK_RETURN && Accept_Writes_File(Panel)) {
    Key = 0;
    Next_Box(Panel, Form->ActiveControl());
    return false;
  }
  // Enter never gives an answer that loses data: it is dropped, pressing nothing.
  if (Key == VK_RETURN && Accept_Loses_Data(Panel)) {
    Key = 0;
    return false;
  }
  std::vector<TNy_Button*> Buttons;
  Live_Buttons(Panel, Buttons);
  TNy_Button* B = Key == VK_ESCAPE ? Cancel_Button(Buttons) : Default_Button(Buttons);
  if (!B) return false;
  Key = 0;
  B->SetStatus(Btn_On);
  if (B->OnChange_State) B->OnChange_State(B);
  return true;
}

}  // namespace Panels
