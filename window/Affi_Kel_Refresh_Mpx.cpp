// Affi_Kel_Mpx: the refresh of the multiplexer and operating-mode panels (see
// Affi_Kel_Refresh_Mpx.h). Writes go through small helpers that skip a missing
// control and write only what differs; code writes fire no event.
#include "window/Affi_Kel_Refresh_Mpx.h"

#include <algorithm>
#include <cstdint>

#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/text/SysUtils.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Uti.h"

using namespace Orva_Data;

namespace Affi_Kel_Mpx {

namespace {

// Lime marks the lit mode button and the current channel among the shown channels of a group;
// Mode_Frame is the frame colour given to every mode panel of the model 5000.
constexpr TColor Lime = 0x00FF00, White = 0xFFFFFF, Mode_Frame = 0x704840;

// Bits are read through an unsigned copy, so shifting a word whose high bit is set gives a plain
// logical shift.
std::uint32_t U(Integer W) { return static_cast<std::uint32_t>(W); }
bool Bit(Integer W, int n) { return ((U(W) >> n) & 1U) != 0; }
// Returns the four bits starting at bit Low, in 0..15; for example, bits 16..19 holding 0101 give
// 5.
int Nibble(Integer W, int Low) { return static_cast<int>((U(W) >> Low) & 15U); }

// Both lookups may return null for a control the window lacks, and every helper below checks for
// that before writing.
TControl* Ctl(const String& Name) { return Panels::Host_Control(Name); }
TNy_Button* Btn(const String& Name) { return Panels::Host_Control<TNy_Button>(Name); }

void Show(TControl* C, bool V) {
  if (C && C->Visible() != V) C->SetVisible(V);
}
void Show(const String& Name, bool V) { Show(Ctl(Name), V); }
void On(TNy_Button* B, bool V) {
  const TBtn_State S = V ? Btn_On : Btn_Off;
  if (B && B->Status() != S) B->SetStatus(S);
}
void On(const String& Name, bool V) { On(Btn(Name), V); }
// Disabled() equal to V means the button's state is the opposite of the one wanted: with V true
// and the button disabled, it is enabled.
void Usable(const String& Name, bool V) {
  if (auto* B = Btn(Name); B && B->Disabled() == V) B->SetDisabled(!V);
}
void Caption(TNy_Button* B, const String& T) {
  if (B && B->Caption() != T) B->SetCaption(T);
}
// A caption in a channel's colour: the face of the button when on stays one it reads on.
void Caption_Color(TNy_Button* B, TColor C) {
  if (!B) return;
  if (B->Caption_Color() != C) B->SetCaption_Color(C);
  if (const TColor On = Ny_State_On_Face(C); B->Color_Button_On() != On) B->SetColor_Button_On(On);
}
void Label(const String& Name, const String& T) {
  if (auto* L = Panels::Host_Control<TLabel>(Name); L && L->Caption() != T) L->SetCaption(T);
}
void Value(const String& Name, double V) {
  if (auto* B = Panels::Host_Control<TNy_Value_Button>(Name); B && B->Value() != V) B->SetValue(V);
}
void Place(TControl* C, int Left, int Top) {
  if (!C) return;
  if (C->Left() != Left) C->SetLeft(Left);
  if (C->Top() != Top) C->SetTop(Top);
}
void Set_Top(TControl* C, int T) {
  if (C && C->Top() != T) C->SetTop(T);
}
void Set_Width(TControl* C, int W) {
  if (C && C->Width() != W) C->SetWidth(W);
}
void Set_Height(TControl* C, int H) {
  if (C && C->Height() != H) C->SetHeight(H);
}
// A missing control counts as ending at 0, so Set_Height(Define, Bottom(nullptr) + 10) gives a
// height of 10.
int Bottom(const TControl* C) { return C ? C->Top() + C->Height() : 0; }
int Right(const TControl* C) { return C ? C->Left() + C->Width() : 0; }

// A channel count of 0 or less still shows channel 1, and no count shows more than the 16 buttons
// of the longest row.
int Max_Channel() { return std::clamp<int>(Nb_Max_Channels, 1, 16); }

// The rows of channel buttons: a channel the model lacks is never shown.
String Channel_Name(const char* Prefix, int k) { return Prefix + IntToStr(k); }

// The channel's colour for captions (white when the table has none).
TColor Channel_Color(int k) {
  // Entry 0 of Color_Channel is never used; a channel at or past the end of the table gets White,
  // so k = 3 with a three-entry table is White.
  return k >= 1 && k < static_cast<int>(Color_Channel.size()) ? static_cast<TColor>(Color_Channel[static_cast<std::size_t>(k)])
                                                                : White;
}

// Moves a control into another parent, keeping its place there.
void Reparent(TControl* C, const String& Parent_Name) {
  // A parent name that is not a windowed control yields null here and leaves the control where it
  // is.
  auto* P = dynamic_cast<TWinControl*>(Ctl(Parent_Name));
  if (C && P && C->Parent() != P) C->SetParent(P);
}

}  // namespace

// ---- Pnl_Mpx, models 3000, 3010, 4000 ----

void Update_Mpx_Button() {
  // The first channel comes from bits 16..19 of Mpx_Mode; an index past the list clears the
  // selection, so 5 with four items gives -1.
  if (auto* C = Panels::Host_Control<TComboBox>("Combo_Mpx_First_Channel")) {
    const int I = Nibble(Mpx_Mode, 16);
    if (C->ItemIndex() != I) C->SetItemIndex(I < C->Items()->Count() ? I : -1);
  }
  // With bit 1 of Trigger_Mode set, the roll-over button is both disabled and hidden.
  const bool Trigger = Bit(Trigger_Mode, 1);
  Usable("Btn_Mpx_Roll_Over", !Trigger);
  Show("Btn_Mpx_Roll_Over", !Trigger);
  // The roll-over button is lit when bit 0 of Mpx_Mode is clear; the display button follows bit
  // 20.
  On("Btn_Mpx_Roll_Over", !Bit(Mpx_Mode, 0));
  On("Btn_Mpx_Display", Bit(Mpx_Mode, 20));

  auto* Define = Ctl("Pnl_Mpx_Define");
  // Only model 4000 has the simultaneous switch (bit 30 of Mpx_Mode), and it hides the sequence
  // controls.
  if (Kel_Model == 4000) {
    Show("Btn_Mpx_Simultaneous", true);
    const bool Simultaneous = Bit(Mpx_Mode, 30);
    On("Btn_Mpx_Simultaneous", Simultaneous);
    for (const char* N : {"Lbl_Mpx_First_Channel", "Combo_Mpx_First_Channel", "Lbl_Mpx_Repeat", "Btn_Mpx_Display",
                          "Btn_Mpx_Nb_Sequences"})
      Show(N, !Simultaneous);
    // The roll-over stays away while the external trigger ends every sequence.
    Show("Btn_Mpx_Roll_Over", !Simultaneous && !Trigger);
    // The define panel ends 10 pixels below its last visible control, which depends on the switch.
    const char* Last = Simultaneous ? "Btn_Mpx_SamePara_Current" : "Btn_Mpx_Nb_Seconds";
    Set_Height(Define, Bottom(Ctl(Last)) + 10);
  } else {
    Show("Btn_Mpx_Simultaneous", false);
    Set_Height(Define, Bottom(Ctl("Btn_Mpx_Nb_Seconds")) + 10);
  }

  // While bit 1 of Mpx_Mode is set, the multiplexer panel is hidden and the other menu buttons are
  // disabled.
  if (Bit(Mpx_Mode, 1)) {
    Show("Pnl_Mpx", false);
    // The stop panel replaces the multiplexer menu while that is open; a refresh never
    // opens it by itself (it would stay on screen until the pointer crossed it).
    if (Panels::Menu_Open("Btn_Menu_Mpx")) Show("Pnl_Mpx_Off", true);
    for (const char* N : {"Btn_Menu_Preferences", "Btn_Menu_Parameters", "Btn_Menu_Compute", "Btn_Menu_Cursors",
                          "Btn_Menu_Filters", "Btn_Menu_Tools", "Btn_Menu_Display", "Btn_Menu_VIZ_MD"})
      Usable(N, false);
  } else {
    // The define panel is sized before the outer panel here, because the outer panel's width and
    // height are taken from it.
    On("Btn_Mpx_Run", false);
    if (auto* P = Ctl("Pnl_Mpx"); P && Define) {
      Set_Width(P, Right(Define) + 10);
      Set_Height(P, Bottom(Define) + 10);
    }
    Label("Lbl_Mpx_Ch_Acquire", "For the current channel (channel " + IntToStr(Current_Channel) + ")");
    Value("Btn_Mpx_Nb_Sequences", Mpx_Nb_Sequences);
    for (int k = 1; k <= 10; ++k) {
      TNy_Button* Use = Btn(Channel_Name("Btn_Mpx_Channel_Use", k));
      TNy_Button* Select = Btn(Channel_Name("Btn_Select_CH", k));
      const bool Present = k <= Max_Channel();
      Show(Use, Present);
      Show(Select, Present);
      Caption_Color(Use, Channel_Color(k));
      On(Use, Present && Uti::Channel_Is_Included(k));
      Caption_Color(Select, Channel_Color(k));
      On(Select, false);
    }
    Value("Btn_Mpx_Nb_Profiles", Mpx_Nb_Profiles);
    // Up to 1,000,000 profiles of any duration: the product in floating point.
    Value("Btn_Mpx_Nb_Seconds", static_cast<double>(Mpx_Nb_Profiles) * static_cast<double>(Approx_TBP_us) / 1e6);
  }
  // A current channel outside 1..Max_Channel leaves every select button off.
  if (Current_Channel >= 1 && Current_Channel <= Max_Channel()) On(Channel_Name("Btn_Select_CH", Current_Channel), true);
}

// ---- Pnl_Mpx5000, model 5000 ----

namespace {

// The order must match the mode number: Update_Mpx5000_Button lights the entry at index Mode for
// modes 0..5, and clears the last entry without ever lighting it.
constexpr const char* Mode_Buttons[] = {"Btn_Mode_Single_Channel",  "Btn_Mode_Simul_In_Group",
                                        "Btn_Mode_Sequential",      "Btn_Mode_VIZ_2D_In_Group",
                                        "Btn_Mode_VIZ_3D_In_Group", "Btn_Mode_Complex",
                                        "Btn_Mode_VIZ_MD_Simul"};

// Mode 0: the include row in the mode-0 panel, one button lit: the current channel.
void Mode_0() {
  // The used-channels row is shared: Mode_0 moves it into the mode-0 panel and Mode_2 into the
  // mode-2 panel.
  Reparent(Ctl("Pnl_Mpx5000_Used_Channels"), "Pnl_Mpx5000_Mode_0");
  for (int i = 1; i <= 16; ++i) {
    TNy_Button* B = Btn(Channel_Name("Btn_Mpx5000_Include_Ch", i));
    Show(B, i <= Max_Channel());
    if (i > Max_Channel()) continue;
    // The buttons are 23 pixels apart from x = 5, so channel 16 sits at 350, and each keeps its
    // Top.
    if (B) Place(B, 5 + 23 * (i - 1), B->Top());
    On(B, i == Current_Channel);
  }
}

// Mode 1: the group, how many of its channels are acquired together, which are shown.
void Mode_1() {
  Show("Btn_Mpx5000_Run", false);
  for (int g = 1; g <= 4; ++g) On(Channel_Name("Btn_KEL5000_Use_Gr", g), g == Current_Group);
  // Current_Group was forced into 1..4 by Update_Mpx5000_Button; f is the group's first channel,
  // so group 2 gives 5.
  const int f = 4 * (Current_Group - 1) + 1;
  const Integer W = KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)];
  // Together is the low two bits of the group word. With Together = 2 in group 2, the button
  // captioned "5 to 7" is lit; 0 lights none.
  const int Together = static_cast<int>(U(W) & 3U);
  for (int n = 1; n <= 3; ++n) {
    TNy_Button* B = Btn(Channel_Name("Btn_KEL5000_Ch1_", n + 1));
    Caption(B, IntToStr(f) + " to " + IntToStr(f + n));
    On(B, false);
  }
  if (Together != 0) On(Channel_Name("Btn_KEL5000_Ch1_", Together + 1), true);
  // The current channel's place in its group, 1..4: channel 7 gives 3, so the third show button is
  // drawn in Lime.
  const int q = ((Current_Channel - 1) & 3) + 1;
  for (int k = 1; k <= 4; ++k) {
    TNy_Button* B = Btn(Channel_Name("Btn_KEL5000_Show_Ch", k));
    // Only Together + 1 show buttons appear, each lit from bit 3 + k of the group word (bits
    // 4..7).
    Show(B, k <= Together + 1);
    Caption(B, IntToStr(f + k - 1));
    On(B, Bit(W, 3 + k));
    Caption_Color(B, k == q ? Lime : White);
  }
  // The source list of "Apply to this group parameters from channel" always names a
  // channel: the current one until the operator picks another (an empty list left the
  // button nothing to copy from).
  if (auto* C = Panels::Host_Control<TComboBox>("ComBox_KEL5000_Gr_Apply"); C && C->ItemIndex() < 0)
    C->SetItemIndex(C->Items()->IndexOf(IntToStr(Current_Channel)));
}

// Mode 2: the sequence: included channels, start channel, defined channel.
void Mode_2() {
  Show("Btn_Mpx5000_Run", true);
  Reparent(Ctl("Pnl_Mpx5000_Used_Channels"), "Pnl_Mpx5000_Mode_2");
  // Both channels are stored 0-based: a nibble of 0 is channel 1.
  const int Start = Nibble(Mpx_Mode, 16) + 1;
  const int Defined = Nibble(Mpx5000_Mode_1, 26) + 1;
  if (auto* C = Panels::Host_Control<TComboBox>("Combo_Mpx5000_First_Channel")) {
    // The list is rebuilt on every refresh from the included channels only, so a start channel
    // that is not included leaves no selection.
    C->Items()->Clear();
    C->SetItemIndex(-1);
    for (int i = 1; i <= Max_Channel(); ++i) {
      if (!Uti::Channel_Is_Included(i)) continue;
      const int At = C->Items()->Add(IntToStr(i));
      if (i == Start) C->SetItemIndex(At);
    }
  }
  auto* Selected = Ctl("Btn_Mpx5000_Selected");
  auto* Row = Ctl("Pnl_Mpx5000_Sel_Channels");
  if (Row && Selected) Place(Row, Row->Left(), Bottom(Selected) + 10);
  int Left = 5;
  // Include buttons keep fixed slots, but define buttons are packed 20 pixels apart for included
  // channels only: with channels 2, 5 and 9 included, they sit at 5, 25 and 45.
  for (int i = 1; i <= 16; ++i) {
    TNy_Button* Inc = Btn(Channel_Name("Btn_Mpx5000_Include_Ch", i));
    TNy_Button* Def = Btn(Channel_Name("Btn_Mpx5000_Define_Ch", i));
    const bool Present = i <= Max_Channel();
    const bool Included = Present && Uti::Channel_Is_Included(i);
    Show(Inc, Present);
    if (Inc && Present) Place(Inc, 5 + 23 * (i - 1), Inc->Top());
    On(Inc, Included);
    Show(Def, Included);
    if (!Included) continue;
    if (Def) {
      Place(Def, Left, Def->Top());
      Left += 20;
    }
    On(Def, i == Defined);
  }
  // Bit 20 picks between one defined channel and the start channel; it sets the caption, which of
  // the two buttons is lit, and whose parameters give the profile count.
  const bool One_Defined = Bit(Mpx5000_Mode_1, 20);
  Caption(Btn("Btn_Mpx5000_Apply_Para"), One_Defined ? "Apply all parameters from selected channel to all used"
                                                     : "Apply all parameters from the start channel to all used");
  On("Btn_Mpx5000_Selected", One_Defined);
  On("Btn_Mpx5000_All_Used", !One_Defined);
  Show(Row, One_Defined);
  if (Bit(Trigger_Mode, 1)) {
    // A triggered sequence never rolls over.
    Show("Btn_Mpx5000_Roll_Over", false);
    if (auto* L = Ctl("Lbl_Mpx_Trigger_enabled"); L)
      if (auto* R = Ctl("Btn_Mpx5000_Roll_Over")) Place(L, R->Left(), R->Top() + 3);
    Show("Lbl_Mpx_Trigger_enabled", true);
    Mpx_Mode = static_cast<Integer>(U(Mpx_Mode) | 1U);
  } else {
    Show("Btn_Mpx5000_Roll_Over", true);
    Show("Lbl_Mpx_Trigger_enabled", false);
  }
  On("Btn_Mpx5000_Roll_Over", !Bit(Mpx_Mode, 0));
  On("Btn_Mpx5000_Display", Bit(Mpx_Mode, 20));
  Value("Btn_Mpx5000_Nb_Sequences", Mpx_Nb_Sequences);
  const int Source = One_Defined ? Defined : Start;
  // Slot 51 of the source channel's parameters supplies the count; a source outside 1..Max_Channel
  // shows 0.
  Value("Btn_Mpx5000_Nb_Profiles", Source >= 1 && Source <= Max_Channel() ? Parameter::Read_Para_Slot(Source, 51) : 0);
  auto* Apply = Ctl("Btn_Mpx5000_Apply_Para");
  auto* Run = Ctl("Btn_Mpx5000_Run");
  // The Run button is placed 15 pixels under the Apply button, and the mode-2 panel then ends 10
  // pixels below Run.
  if (Apply && Run) Set_Top(Run, Bottom(Apply) + 15);
  if (Run) Set_Height(Ctl("Pnl_Mpx5000_Mode_2"), Bottom(Run) + 10);
}

// Modes 3 and 4: the group of the velocity measurement and its probes.
void Mode_3_4(bool Three_Receivers) {
  for (int g = 1; g <= 4; ++g) On(Channel_Name("Btn_KEL5000_MD_Gr", g), g == Current_Group);
  // In each group of four, the fourth channel emits and the first three receive: group 3 gives
  // emitter CH 12 and receivers 9, 10 and 11.
  const int b = 4 * (Current_Group - 1);
  Label("Lbl_VIZ_MD_Emi_Probe", "Emitting probe: CH " + IntToStr(b + 4));
  Label("Lbl_VIZ_MD_Rec_Probe_1", "Receiving probe 1: CH " + IntToStr(b + 1));
  Label("Lbl_VIZ_MD_Rec_Probe_2", "Receiving probe 2: CH " + IntToStr(b + 2));
  if (Three_Receivers) Label("Lbl_VIZ_MD_Rec_Probe_3", "Receiving probe 3: CH " + IntToStr(b + 3));
  Show("Lbl_VIZ_MD_Rec_Probe_3", Three_Receivers);
}

}  // namespace

void Update_Mpx5000_Button() {
  // Channels 1..4 make group 1 and 5..8 group 2; channel 0 gives (0 - 1) / 4 + 1 = 1 by
  // truncation, and channel 17 gives 5, which is reset to 1.
  Current_Group = (Current_Channel - 1) / 4 + 1;
  if (Current_Group < 1 || Current_Group > 4) Current_Group = 1;  // a channel no block names
  auto* Panel = Ctl("Pnl_Mpx5000");
  auto* Operating = Ctl("Pnl_Operating_Mode");
  // Current_Group is already updated even when a missing panel stops the refresh here.
  if (!Panel || !Operating) return;
  // Under the menu button, kept inside the window.
  const int Width = Operating->Width() + 2 * Operating->Left();
  Set_Width(Panel, Width);
  int Left = 0;
  if (auto* Menu_Btn = Ctl("Btn_Menu_Mpx")) Left = Menu_Btn->Left();
  // The panel is clamped so it stays inside the host: a menu button at 700 in a 1000-wide client
  // with a 410-wide panel gives 590.
  if (auto* Host = Panel->Parent()) Left = std::max(0, std::min(Left, Host->ClientWidth() - Width));
  Place(Panel, Left, Bottom(Ctl("Pnl_Menu")));
  const char* Mode_Panels[] = {"Pnl_Mpx5000_Mode_0", "Pnl_Mpx5000_Mode_1", "Pnl_Mpx5000_Mode_2",
                               "Pnl_Mpx5000_Mode_3", "Pnl_Mpx5000_Mode_4"};
  // Each mode panel is hidden and placed 5 pixels under the operating-mode panel; the chosen one
  // is shown again below.
  for (const char* N : Mode_Panels) {
    TControl* P = Ctl(N);
    Show(P, false);
    Place(P, Operating->Left(), Bottom(Operating) + 5);
    if (auto* Np = dynamic_cast<TNy_Panel*>(P); Np && Np->Color_Cadre() != Mode_Frame) Np->SetColor_Cadre(Mode_Frame);
  }
  for (const char* N : Mode_Buttons) {
    On(N, false);
    Caption_Color(Btn(N), White);
  }
  Show("Btn_Mpx5000_Run", false);

  // The mode is the low four bits of KEL5000_Mod_Fct1. Values 6..15 leave every mode panel hidden,
  // no mode button lit, and the height taken from the operating-mode panel.
  const int Mode = static_cast<int>(U(KEL5000_Mod_Fct1) & 15U);
  TControl* Shown = nullptr;
  switch (Mode) {
    case 0: Mode_0(); break;
    case 1: Mode_1(); break;
    case 2: Mode_2(); break;
    case 3:
    case 4: Mode_3_4(Mode == 4); break;
    case 5: Show("Btn_Mpx5000_Run", true); break;
    default: break;
  }
  if (Mode <= 5) {
    // Modes 3 and 4 share panel 3, which Mode_3_4 adapts by showing a third receiver in mode 4;
    // mode 5 uses panel 4.
    static constexpr int Panel_Of_Mode[] = {0, 1, 2, 3, 3, 4};
    Shown = Ctl(Mode_Panels[Panel_Of_Mode[Mode]]);
    On(Mode_Buttons[Mode], true);
    Caption_Color(Btn(Mode_Buttons[Mode]), Lime);
    Show(Shown, true);
  }
  Set_Height(Panel, Bottom(Shown ? Shown : Operating) + 10);
}

}  // namespace Affi_Kel_Mpx
