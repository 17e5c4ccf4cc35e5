// Affi_Kel: what the drop-down menus and the display modes' parameter panels show
// of the global state: the current compute mode in lime, the filter and de-aliasing
// switches, the cursor rows, the stacks of the parameters and tools menus, and the
// preferences. Controls are found by name; one the form does not hold is skipped.
#include "window/Affi_Kel_Refresh_Menus.h"

#include <algorithm>
#include <cstdint>

#include "pack/Kel_Plot.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace Affi_Kel {

namespace {

// Caption colours of the compute menus: lime marks the current choice, white the others.
constexpr TColor Lime = 0x00FF00, White = 0xFFFFFF;

template <class T = TControl>
T* Get(const String& Name) {
  return Panels::Host_Control<T>(Name);
}
TNy_Button* Button(const String& Name) { return Get<TNy_Button>(Name); }

// The cast makes the shift well defined for negative words; MD_Mode reads bit 2 of Mpx_Mode.
bool Flag(Integer Word, int No) { return ((static_cast<std::uint32_t>(Word) >> No) & 1U) != 0; }
bool MD_Mode() { return Flag(Mpx_Mode, 2); }

void Show(TControl* C, bool V) {
  if (C && C->Visible() != V) C->SetVisible(V);
}
void Show(const String& Name, bool V) { Show(Get(Name), V); }
// Like the other helpers, it skips a null control and calls each setter only when the value
// differs.
void Place(TControl* C, int Left, int Top) {
  if (!C) return;
  if (C->Left() != Left) C->SetLeft(Left);
  if (C->Top() != Top) C->SetTop(Top);
}
void Top_At(TControl* C, int Top) {
  if (C && C->Top() != Top) C->SetTop(Top);
}
// A negative width or height leaves that dimension as it is; callers pass -1 to change only the
// height.
void Size(TControl* C, int Width, int Height) {
  if (!C) return;
  if (Width >= 0 && C->Width() != Width) C->SetWidth(Width);
  if (Height >= 0 && C->Height() != Height) C->SetHeight(Height);
}
// A missing control counts as 0, so a layout measured from it starts at the top or left edge.
int Bottom_Of(const TControl* C) { return C ? C->Top() + C->Height() : 0; }
int Right_Of(const TControl* C) { return C ? C->Left() + C->Width() : 0; }

void On_Off(TNy_Button* B, bool On) {
  const TBtn_State S = On ? Btn_On : Btn_Off;
  if (B && B->Status() != S) B->SetStatus(S);
}
void On_Off(const String& Name, bool On) { On_Off(Button(Name), On); }
void Caption_Colour(TNy_Button* B, TColor C) {
  if (B && B->Caption_Color() != C) B->SetCaption_Color(C);
}
// A colour button's face shows the colour, its caption stays readable on it.
void Off_Colour(TNy_Button* B, TColor C) {
  if (!B) return;
  if (B->Color_Button_Off() != C) B->SetColor_Button_Off(C);
  if (const TColor T = Ny_Readable_Caption_Color(C); B->Caption_Color() != T) B->SetCaption_Color(T);
}
void Caption(TNy_Button* B, const String& Text) {
  if (B && B->Caption() != Text) B->SetCaption(Text);
}
void Label(const String& Name, const String& Text) {
  if (auto* L = Get<TLabel>(Name); L && L->Caption() != Text) L->SetCaption(Text);
}
void Value(const String& Name, double V) {
  if (auto* B = Get<TNy_Value_Button>(Name); B && B->Value() != V) B->SetValue(V);
}
// Disabled() equal to U means the button shows the opposite state, so only then is Disabled set to
// !U.
void Usable(TNy_Button* B, bool U) {
  if (B && B->Disabled() == U) B->SetDisabled(!U);
}
// The control is brought to the front even when it is already visible.
void Front_And_Show(TControl* C) {
  if (!C) return;
  C->BringToFront();
  Show(C, true);
}

}  // namespace

// ---- Cursors menu and read-out panel ----

void Affi_Kel_Pnl_Cursors() {
  auto* Menu = Get("Pnl_Cursors");
  auto* Show_Btn = Button("Btn_Show_Cursors");
  auto* Stat_Btn = Button("Btn_Show_Cursors_Stat");
  auto* Lbl_Add = Get("Lbl_Add_Cursor");
  auto* Lbl_Remove = Get("Lbl_Remove_Cursor");
  auto* Lbl_Left = Get("Lbl_mbleft_Cursor");
  auto* Lbl_Right = Get("Lbl_mbright_Cursor");
  auto* Values = Get("Pnl_Cursors_Values");
  Show("Btn_Menu_Cursors", true);
  // Picks button i (1..4) from one of TMain_Scr's five-button rows, chosen by member pointer; it
  // is null when there is no main screen.
  auto Slot_Button = [](std::array<TNy_Button*, 5> TMain_Scr::*Row, int i) -> TNy_Button* {
    return Main_Scr ? (Main_Scr->*Row)[static_cast<std::size_t>(i)] : nullptr;
  };
  auto Slot_Plot_Cursor = [](const TOrva_Cursors& C) -> Kel_Plot::TCursor* {
    // Curves are 1..20 and cursors 1..Nb_Max_Cursors, both indexed from 1; anything outside, or a
    // curve without a plot, gives null.
    if (C.Orva_Curve < 1 || C.Orva_Curve > 20 || C.No_Cursor < 1 || C.No_Cursor > Kel_Plot::Nb_Max_Cursors) return nullptr;
    TKel_Plot* P = Orva_Curves[static_cast<std::size_t>(C.Orva_Curve)].Kel_Plot;
    return P ? &P->Cursors[static_cast<std::size_t>(C.No_Cursor)] : nullptr;
  };
  // With cursors off, each slot's plot cursor is hidden and the menu shrinks to Btn_Show_Cursors
  // plus a 10-pixel margin.
  if (!Show_Cursors) {
    On_Off(Show_Btn, false);
    for (int i = 1; i <= 4; ++i)
      if (auto* K = Slot_Plot_Cursor(Orva_Cursors[static_cast<std::size_t>(i)])) K->Visible = false;
    Show(Lbl_Add, false);
    Show(Values, false);
    if (Show_Btn) Size(Menu, Right_Of(Show_Btn) + 10, Bottom_Of(Show_Btn) + 10);
    return;
  }
  On_Off(Show_Btn, true);
  // With cursors on, each slot's plot cursor follows its Visible flag.
  for (int i = 1; i <= 4; ++i) {
    const TOrva_Cursors& C = Orva_Cursors[static_cast<std::size_t>(i)];
    if (auto* K = Slot_Plot_Cursor(C)) K->Visible = C.Visible;
  }
  // One add button per displayed curve, in its colour.
  Show(Lbl_Add, true);
  int X = Right_Of(Lbl_Add) + 10;
  int Next_Add = 1;
  // All 20 add buttons are hidden first, so buttons left over from an earlier curve set do not
  // stay.
  if (Main_Scr)
    for (int k = 1; k <= 20; ++k) Show(Main_Scr->Btn_Add_Cursor[static_cast<std::size_t>(k)], false);
  for (int j = 1; j <= 20 && Main_Scr; ++j) {
    const TOrva_Curves& Cv = Orva_Curves[static_cast<std::size_t>(j)];
    // A curve counts as displayed when the low two bits of its Status are both set.
    if ((Cv.Status & 3) != 3) continue;
    TNy_Button* B = Main_Scr->Btn_Add_Cursor[static_cast<std::size_t>(Next_Add++)];
    if (!B) continue;
    Place(B, X, B->Top());
    // Buttons are handed out in curve order, and each Tag holds its curve number; with curves 2
    // and 5 displayed, button 1 gets Tag 2 and button 2 gets Tag 5. Next_Add advances even when a
    // button is missing.
    B->SetTag(j);
    Off_Colour(B, static_cast<TColor>(Cv.Color));
    Show(B, true);
    X += B->Width() + 10;
  }
  const int Add_Extent = X;
  // No displayed curve: the add label is hidden as well.
  if (Next_Add == 1) Show(Lbl_Add, false);
  int Menu_Width = Add_Extent;
  if (Orva_Nb_Cursors > 0) {
    // Measured_Data 34 or 35 with Tgc_Mode 3 is the custom gain range.
    const bool Custom_Gain_Range = (Measured_Data == 34 || Measured_Data == 35) && Tgc_Mode == 3;
    Show(Stat_Btn, true);
    Show(Lbl_Remove, true);
    Show(Lbl_Left, true);
    const bool Two = Orva_Nb_Cursors > 1;
    Show(Lbl_Right, Two);
    int X_Remove = Right_Of(Lbl_Remove) + 10;
    int X_Mouse = Right_Of(Lbl_Left) + 10;
    int Rank = 0;
    int Last_Right = 0;
    for (int i = 1; i <= 4; ++i) {
      const auto k = static_cast<std::size_t>(i);
      // A slot with Orva_Curve of 0 or below is unused and all of its controls are hidden.
      const bool Used = Orva_Cursors[k].Orva_Curve > 0;
      TNy_Button* Remove = Slot_Button(&TMain_Scr::Btn_Remove_Cursor, i);
      TNy_Button* Left = Slot_Button(&TMain_Scr::Btn_mbleft_Cursor, i);
      TNy_Button* Right = Slot_Button(&TMain_Scr::Btn_mbright_Cursor, i);
      auto* Slot_Values = Get<TNy_Panel>("Pnl_Cursor" + IntToStr(i) + "_Values");
      if (!Used) {
        Show(Remove, false);
        Show(Left, false);
        Show(Right, false);
        Show(Slot_Values, false);
        continue;
      }
      // The slot's default colour comes from Color_Channel; under the custom gain range it is
      // replaced only by a plot cursor that has a positive Size.
      auto Colour = static_cast<TColor>(Color_Channel[k]);
      // The two cursors of the custom gain range are drawn red (its start) and blue
      // (its end): their read-outs and buttons take the colour of their cursor.
      if (Custom_Gain_Range)
        if (const auto* K = Slot_Plot_Cursor(Orva_Cursors[k]); K && K->Size > 0) Colour = K->Color;
      for (TNy_Button* B : {Remove, Left, Right})
        if (B) {
          B->SetTag(i);
          Off_Colour(B, Colour);
        }
      if (Remove) {
        // Remove buttons pack left to right with 10-pixel gaps; the left and right mouse buttons
        // share one column each.
        Place(Remove, X_Remove, Remove->Top());
        Show(Remove, true);
        X_Remove += Remove->Width() + 10;
      }
      if (Left) {
        Place(Left, X_Mouse, Left->Top());
        Show(Left, true);
        Last_Right = Right_Of(Left);
      }
      if (Right) {
        Place(Right, X_Mouse, Right->Top());
        // The right-button choice appears only when two or more cursors exist.
        Show(Right, Two);
      }
      if (Left) X_Mouse += Left->Width() + 10;
      if (Slot_Values) {
        if (Slot_Values->Color_Cadre() != Colour) Slot_Values->SetColor_Cadre(Colour);
        // Read-outs are placed by Rank, not slot number, so used slots close up: with slots 1 and
        // 3 used, slot 3's read-out sits at 10 + (width + 10).
        Place(Slot_Values, 10 + Rank * (Slot_Values->Width() + 10), Slot_Values->Top());
        // 95 pixels with statistics, 39 without.
        Size(Slot_Values, -1, Show_Cursors_Stat ? 95 : 39);
        Show(Slot_Values, true);
      }
      ++Rank;
    }
    if (Values) {
      auto* First = Get("Pnl_Cursor1_Values");
      const int W = First ? First->Width() : 170;
      const int H = Show_Cursors_Stat ? Bottom_Of(Get("Btn_Cursor_Stat_Reset")) + 10 : 39 + 20;
      const int Old_Width = Values->Width(), Old_Height = Values->Height();
      // For example, two cursors with read-outs 170 wide give 2 × 180 + 10 = 370; without
      // statistics the height is 59.
      Size(Values, Orva_Nb_Cursors * (W + 10) + 10, H);
      // Grown by a read-out, it stays whole inside the window.
      if (Values->Width() > Old_Width || Values->Height() > Old_Height) Panels::Keep_Whole_In_Window(Values);
      Show("Btn_Cursor_Stat_Reset", Show_Cursors_Stat);
      Front_And_Show(Values);
    }
    // The menu must hold both the mouse-button column and the add-button row.
    Menu_Width = std::max(Last_Right + 10, Add_Extent);
  } else {
    Show(Values, false);
    Show(Lbl_Remove, false);
    Show(Lbl_Left, false);
    Show(Lbl_Right, false);
    Show(Stat_Btn, false);
    for (int i = 1; i <= 4; ++i)
      for (auto Row : {&TMain_Scr::Btn_Remove_Cursor, &TMain_Scr::Btn_mbleft_Cursor, &TMain_Scr::Btn_mbright_Cursor})
        Show(Slot_Button(Row, i), false);
  }
  // The menu is resized only when Btn_Show_Cursors_Stat exists, and it is never narrower than
  // Btn_Show_Cursors plus 10.
  if (Stat_Btn) Size(Menu, std::max(Menu_Width, Right_Of(Show_Btn) + 10), Bottom_Of(Stat_Btn) + 10);
}

namespace Menus {

// 2. Each colour button shows its colour.
void Refresh_Plot_Colour_Buttons() {
  Off_Colour(Button("Btn_BackgroundColor"), static_cast<TColor>(Profil_Plot_Color_Ground));
  Off_Colour(Button("Btn_TextColor"), static_cast<TColor>(Profil_Plot_Color_Text));
  Off_Colour(Button("Btn_AxeColor"), static_cast<TColor>(Profil_Plot_Color_Axe));
}

// 8. The gate spectrum's points and window.
void Refresh_Gate_Spectrum_Panel() {
  auto* Panel = Get("Pnl_FFT_Parameters");
  Show(Panel, false);
  // The panel is hidden first and shown again only for Measured_Data 32.
  if (Measured_Data != 32) return;
  if (auto* C = Get<TComboBox>("Combo_Nbp_FFT")) {
    // 64, 128, 256 and 512 points map to items 0..3; any other count leaves the selection
    // unchanged.
    const int I = Nb_Tir_FFT == 64 ? 0 : Nb_Tir_FFT == 128 ? 1 : Nb_Tir_FFT == 256 ? 2 : Nb_Tir_FFT == 512 ? 3 : -1;
    if (I >= 0 && C->ItemIndex() != I) C->SetItemIndex(I);
  }
  On_Off("Btn_FFT_Window", Window_Gate_FFT != 0);
  Front_And_Show(Panel);
}

// 9. The V(t) or flow-rate panel, and the histogram panel.
void Refresh_Time_Trace_And_Histogram_Panels() {
  auto* Panel = Get("Pnl_Flow_Parameters");
  Show(Panel, false);
  // 33 is V(t) and 36 is flow rate; the flow-only controls follow Flow.
  if (Measured_Data == 33 || Measured_Data == 36) {
    const bool Flow = Measured_Data == 36;
    auto* Title = Get<TLabel>("Lbl_Ft_Pnl_Title");
    Label("Lbl_Ft_Pnl_Title", Flow ? "Flow rate parameter" : "V(t) parameter");
    Value("Btn_Ft_Time_Scale", FT_Time_Scale / 1000.0);
    TNy_Button* Units[3] = {Button("Btn_Flow_Unit_ml_min"), Button("Btn_Flow_Unit_l_min"), Button("Btn_Flow_Unit_dl_s")};
    for (TNy_Button* U : Units) Show(U, Flow);
    Show("Btn_Flow_Scale", Flow);
    Show("Btn_Flow_Rate_Mirror", Flow);
    Show("Lbl_Flow_Rate", Flow);
    Show("Lbl_Flow_Rate_Diameter", Flow);
    if (Flow) {
      Value("Btn_Flow_Scale", Flow_Scale);
      for (TNy_Button* U : Units) On_Off(U, false);
      const int Unit = Ctrl_Flow_Rate & 15;
      // The low four bits of Ctrl_Flow_Rate pick the unit (for example, 1 is l/min), and the
      // mirror is bit 4; a unit outside 0..2 leaves every unit button off.
      if (Unit >= 0 && Unit <= 2) On_Off(Units[Unit], true);
      On_Off("Btn_Flow_Rate_Mirror", Flag(Ctrl_Flow_Rate, 4));
      Size(Panel, -1, Bottom_Of(Get("Lbl_Flow_Rate_Diameter")) + 10);
    } else {
      Size(Panel, -1, Bottom_Of(Get("Btn_Ft_Time_Scale")) + 10);
    }
    // The title is centred horizontally after the panel height is set.
    if (Panel && Title) Place(Title, (Panel->Width() - Title->Width()) / 2, Title->Top());
    Front_And_Show(Panel);
  }
  auto* Histo = Get("Pnl_Histo_Parameters");
  Show(Histo, false);
  // Measured_Data 37..39 are the three histogram modes.
  if (Measured_Data >= 37 && Measured_Data <= 39) {
    Value("Btn_Histo_Nb_Classes", Histo_Nb_Classes);
    Front_And_Show(Histo);
  }
}

// 10. Preferences: the assisted-mode switch.
void Refresh_Assisted_Mode_Switch() {
  auto* B = Button("Btn_Assisted_Mode");
  Caption(B, Assisted_Mode ? "Assisted mode is enabled" : "Assisted mode is disabled");
  On_Off(B, Assisted_Mode);
  // Refresh_Parameters_Menu reads this button's status for its caption, so it shows the current
  // mode only when run after this function.
  On_Off("Btn_General_Parameters", Assisted_Mode);
}

// 11. Preferences: display options, laid out for the model.
void Refresh_Display_Options() {
  Value("Btn_Adapt_PRF_Step", Adapt_PRF_Step);
  // Bits 0, 1 and 2 of Display_Info_Byte drive the remove warning, the floating PRF panel and the
  // fast-access panel; the PRF step is shown only with bit 1.
  On_Off("Btn_Never_Warn_Remove", Flag(Display_Info_Byte, 0));
  On_Off("Btn_Show_Flt_PRF_Pnl", Flag(Display_Info_Byte, 1));
  Show("Btn_Adapt_PRF_Step", Flag(Display_Info_Byte, 1));
  auto* Panel = Get("Pnl_Options_Preferences");
  auto* Fast = Button("Btn_Show_Fast_Access_Para_Pnl");
  auto* Interog = Get("Btn_KEL4000_Interog_Periode");
  auto* Freq_Incr = Get("Btn_Freq_Emi_Incr");
  auto* Close = Get("Btn_Pnl_Options_Pref_Accept");
  // "Close" beside the last row where the row leaves it room, else under it; the panel
  // ends 20 pixels under both.
  auto Close_After = [Panel, Close](const TControl* Last) {
    if (!Last) return;
    if (!Close) {
      Size(Panel, -1, Bottom_Of(Last) + 20);
      return;
    }
    // Beside when Close starts at least 10 pixels right of the last row; for example, a row ending
    // at 200 and Close at 215 gives beside.
    const bool Beside = Close->Left() >= Right_Of(Last) + 10;
    Top_At(Close, Beside ? Last->Top() : Bottom_Of(Last) + 10);
    Size(Panel, -1, std::max(Bottom_Of(Last), Bottom_Of(Close)) + 20);
  };
  if (Kel_Model == 3000) {
    Show(Fast, false);
    Show(Interog, false);
    Show(Freq_Incr, false);
    // The last row: the PRF step when the floating PRF panel is asked for.
    auto* Step = Get("Btn_Adapt_PRF_Step");
    // Step's Visible was set just above from bit 1, so the last row follows that flag.
    Close_After(Step && Step->Visible() ? Step : Get("Btn_Show_Flt_PRF_Pnl"));
    return;
  }
  Show(Fast, true);
  On_Off(Fast, Flag(Display_Info_Byte, 2));
  if (Kel_Model == 3010) {
    Show(Interog, false);
    Show(Freq_Incr, true);
    Value("Btn_Freq_Emi_Incr", Freq_Emi_Incr);
    // Under model 3010 the frequency increment takes the column of the hidden interrogation
    // button, whose row still serves as the last row below.
    if (Freq_Incr && Interog && Freq_Incr->Left() != Interog->Left()) Freq_Incr->SetLeft(Interog->Left());
  } else {
    Show(Interog, true);
    Value("Btn_KEL4000_Interog_Periode", Interog_Periode_ms);
    Show(Freq_Incr, false);
  }
  Close_After(Interog);
}

// 13. Preferences: recording options.
void Refresh_Recording_Options() {
  Value("Btn_Record_Pref_PreRecord", Pre_Recorded_Nb_Profiles);
  Value("Btn_Memory_Size", Nb_Profiles_Max_In_Block);
  // The stored value is halved as unsigned; for example, 6 shows as 3.
  Value("Btn_Skip_Profiles", static_cast<std::uint32_t>(Skip_Profiles) >> 1);
  On_Off("Btn_Same_Default_Dir", Same_Default_Dir);
}

// 14. Parameters menu: a stack under "Default parameters", 35 pixels a row.
void Refresh_Parameters_Menu() {
  constexpr int Pitch = 35;
  auto* General = Button("Btn_General_Parameters");
  Caption(General, General && General->Status() == Btn_On ? "Assisted mode parameters" : "Operating parameters");
  auto* Default = Get("Btn_Force_Default_Para");
  // Without the default-parameters button nothing else is laid out, not even the save and recall
  // buttons.
  if (!Default) return;
  const int Base = Bottom_Of(Default);
  Show("Btn_Save_Para", true);
  Show("Btn_Recall_Para", true);
  int n = 3;
  auto* Trigger = Get("Btn_Trigger_Parameters");
  Show(Trigger, true);
  // Trigger sits at Base + 70; Sync follows at Base + 105 on models 4000 and 5000.
  Top_At(Trigger, Base + (n - 1) * Pitch);
  auto* Sync = Get("Btn_KEL4000_SYnc_Def");
  const bool Sync_Shown = Kel_Model == 4000 || Kel_Model == 5000;
  Show(Sync, Sync_Shown);
  if (Sync_Shown) {
    ++n;
    Top_At(Sync, Base + (n - 1) * Pitch);
  }
  // For example, Base 40 with three rows gives 40 + 10 + 105 = 155, and with four rows 190.
  Size(Get("Pnl_Parameters"), -1, Base + 10 + n * Pitch);
}

// 15. Compute menus: the one of the mode opens, its current choice in lime.
void Refresh_Compute_Menus() {
  // The menu button's Tag_Str names the panel it opens: the multi-dimensional compute panel in MD
  // mode.
  if (auto* Menu_Btn = Button("Btn_Menu_Compute")) Menu_Btn->SetTag_Str(MD_Mode() ? "Pnl_MD_Compute" : "Pnl_Compute");
  static constexpr std::pair<Integer, const char*> Single[12] = {
      {0, "Btn_Compute_Profile"},
      {1, "Btn_Compute_Echo"},
      {2, "Btn_Compute_Energy"},
      {30, "Btn_Compute_Profile_And_Echo"},
      {31, "Btn_Compute_Profile_And_Energy"},
      {32, "Btn_Compute_Profile_And_Gate_FFT"},
      {33, "Btn_Compute_Profile_And_Vt"},
      {36, "Btn_Compute_Profile_And_Flow"},
      {37, "Btn_Compute_Profile_Histo"},
      {38, "Btn_Compute_Echo_Histo"},
      {39, "Btn_Compute_Energy_Histo"},
      {50, "Btn_Compute_Profile_And_Time_Space"}};
  // Only the button whose mode equals Measured_Data turns lime; every other button in the table
  // turns white.
  for (const auto& [Mode, Name] : Single) Caption_Colour(Button(Name), Mode == Measured_Data ? Lime : White);
  Show("Btn_Compute_Energy", true);
  if (auto* Echo = Get("Btn_Compute_Profile_And_Echo"))
    if (auto* Energy = Get("Btn_Compute_Profile_And_Energy")) Top_At(Echo, Energy->Top());
  if (auto* Menu = Get("Pnl_Compute"))
    Size(Menu, Right_Of(Get("Btn_Compute_Profile_Histo")) + 20, Bottom_Of(Get("Btn_Compute_Profile_And_Gate_FFT")) + 10);
  // VIZ 2D/3D.
  Size(Get("Pnl_MD_Compute"), -1, Bottom_Of(Get("Btn_Compute_Md_Velocity_Mod")) + 10);
  static constexpr const char* MD_Names[4] = {"Btn_Compute_Md_Freq", "Btn_Compute_Md_Echo",
                                              "Btn_Compute_Md_Velocity_Comp", "Btn_Compute_Md_Velocity_Mod"};
  // 40..43 and 60..63 both map to ranks 0..3; for example, 62 lights Btn_Compute_Md_Velocity_Comp.
  const int Rank = Measured_Data >= 40 && Measured_Data <= 43   ? Measured_Data - 40
                   : Measured_Data >= 60 && Measured_Data <= 63 ? Measured_Data - 60
                                                                : -1;
  for (int i = 0; i < 4; ++i) Caption_Colour(Button(MD_Names[i]), i == Rank ? Lime : White);
  // Bits 2..3 of Mpx_Mode equal to 01 (value 4) means two components.
  Caption(Button("Btn_Compute_Md_Velocity_Comp"), (Mpx_Mode & 0xC) == 4 ? "Velocities Vx, Vy" : "Velocities Vx, Vy, Vz");
}

// The de-aliasing line of the Filters menu reads "Aliasing auto correction is ON" (or
// "OFF") on the button's face: the state, in the caption's font, follows the caption a
// space after it on the same baseline, the two centred together on the face. The face
// spans the menu less the margin its buttons keep on either side, wider (and the menu
// with it) when the two texts and a margin of a space's width each side need more.
void Alia_State_On_Its_Button() {
  auto* B = Button("Btn_Alia_Define");
  auto* L = Get<TLabel>("Lbl_Alia_Correction");
  auto* Menu = Get("Pnl_Filters");
  if (!B || !L || !Menu) return;
  TFont* Font = B->Caption_Font();
  // The label takes the caption's font name, style and height so both texts match; it is rewritten
  // only when one of them differs.
  if (L->Font()->Name() != Font->Name() || L->Font()->Height() != B->Caption_Height() ||
      L->Font()->Style() != Font->Style()) {
    L->Font()->SetName(Font->Name());
    L->Font()->SetStyle(Font->Style());
    L->Font()->SetHeight(B->Caption_Height());
  }
  TCanvas* C = B->Canvas();
  // The button's canvas, set to the caption font, measures the caption, the space and the state
  // text.
  C->Font()->Assign(*Font);
  C->Font()->SetHeight(B->Caption_Height());
  const int Caption_W = C->TextWidth(B->Caption()), Space = C->TextWidth(" "), State_W = C->TextWidth(L->Caption());
  const int Text_W = Caption_W + Space + State_W;
  // For example, a menu 300 wide with buttons at left 10 gives 280; texts of 200 with a space of 5
  // need 218, so the face is 280.
  const int Face = std::max(Menu->Width() - 2 * B->Left(), Text_W + 2 * Space + 8);
  if (B->Width_Button() != Face) {
    B->SetWidth_Button(Face);
    B->SetBounds(B->Left(), B->Top(), Face, B->Height());  // the caption inside: the face is the button
  }
  // The menu is widened when the face needs it and is never narrowed here.
  if (Menu->Width() < Face + 2 * B->Left()) Menu->SetWidth(Face + 2 * B->Left());
  // The caption is drawn centred on the face, moved by its offset.
  const int Start = (Face - Text_W) / 2;
  // In that example, with a caption 150 wide: Start = 40 and Xofs = 40 − 65 = −25, which moves the
  // caption left of its centred place.
  if (const int Xofs = Start - (Face - Caption_W) / 2; B->Caption_Xofs() != Xofs) B->SetCaption_Xofs(Xofs);
  const int Caption_Top = (B->Caption_Height() + B->Height_Button()) / 2 + B->Caption_Yofs();
  // The label sits a space right of the caption's end: 10 + 40 + 150 + 5 = 205 in that example.
  Place(L, B->Left() + Start + Caption_W + Space, B->Top() + Caption_Top);
  // Two extra pixels of width, and a height of the font's ascent plus descent.
  Size(L, State_W + 2, L->Font()->Ascent() + L->Font()->Descent());
}

// 17. Filters menu: the de-aliasing line (not with the gate spectrum), the two filters
// and their settings.
void Refresh_Filters_Menu() {
  const bool Spectrum = Measured_Data == 32;
  Show("Btn_Alia_Define", !Spectrum);
  Show("Lbl_Alia_Correction", !Spectrum);
  // ON when bit 1 of Aliasing_Ctrl_1 is set.
  Label("Lbl_Alia_Correction", Flag(Aliasing_Ctrl_1, 1) ? "ON" : "OFF");
  Alia_State_On_Its_Button();
  // With the gate spectrum the de-aliasing line is hidden and the filter rows move up from 40 to
  // 5, still 35 apart.
  const int Top = Spectrum ? 5 : 40;
  Top_At(Get("Btn_MoveAver"), Top);
  Top_At(Get("Btn_Mediane"), Top + 35);
  Top_At(Get("Btn_Filters_Settings"), Top + 70);
  Show("Btn_Menu_Filters", true);
  On_Off("Btn_MoveAver", Filter_Selected == 1);
  On_Off("Btn_Mediane", Filter_Selected == 2);
  Show("Btn_Filters_Settings", Filter_Selected == 1 || Filter_Selected == 2);
  // With neither filter selected, the settings are not refreshed.
  if (Filter_Selected != 1 && Filter_Selected != 2) return;
  const bool Average = Filter_Selected == 1;
  const Integer Length = Average ? Moveaver_Used_Profiles : Mediane_Used_Profiles;
  if (auto* B = Get<TNy_Value_Button>("Btn_Filter_Used_Profiles")) {
    // The limit of the selected filter (1000 or 32) is set before its length is written.
    B->SetMax(Average ? 1000 : 32);
    if (B->Value() != Length) B->SetValue(Length);
  }
  auto* Reject = Button("Btn_MoveAver_Zero_Reject");
  Show(Reject, Average);
  if (Average) On_Off(Reject, Zero_Rejected == 1);
  // Profile time times length, in seconds; for example, 2000 µs and 50 profiles give "[ 0.10 s ]".
  Label("Lbl_Filter_Average_Time",
        "[ " + FloatToStrF(Approx_TBP_us / 1000000.0 * Length, ffFixed, 15, 2) + " s ]");
}

// 26. Cursors menu; the trace modes keep their cursors.
void Refresh_Cursor_Menu() {
  Affi_Kel_Pnl_Cursors();
  // V(t) and flow rate (33, 36): the show-cursors button is made unusable.
  const bool Trace = Measured_Data == 33 || Measured_Data == 36;
  Usable(Button("Btn_Show_Cursors"), !Trace);
  // Runs after Affi_Kel_Pnl_Cursors, so the add and remove buttons it showed are hidden again; the
  // mouse-button rows are left as they were.
  if (Trace && Main_Scr) {
    for (int k = 1; k <= 20; ++k) Show(Main_Scr->Btn_Add_Cursor[static_cast<std::size_t>(k)], false);
    for (int i = 1; i <= 4; ++i) Show(Main_Scr->Btn_Remove_Cursor[static_cast<std::size_t>(i)], false);
  }
}

// 27. Tools menu: the visible tools stacked 40 pixels apart. The two measurements
// come only with stored data: their buttons stay greyed.
void Refresh_Tools_Menu() {
  auto* Menu = Get("Pnl_Tools");
  // In MD mode only the first tools remain and the menu is 60 high; nothing else is refreshed.
  if (MD_Mode()) {
    Show("Btn_Tgc_Define", false);
    Show("Btn_Artefact_Search", false);
    Size(Menu, -1, 60);
    return;
  }
  if (Measured_Data == 4)
    Show("Btn_Tgc_Opt_Off", Sound_Speed_User_Para);
  else
    Show("Btn_Tgc_Opt_Off", true);
  auto* Acquire_IQ = Button("Btn_Acquire_IQ");
  // In cine mode Acquire IQ keeps its current usability.
  if (!Cine_Mode) Usable(Acquire_IQ, !Assisted_Mode);
  Usable(Button("Btn_Mes_Sound_Speed"), false);
  Usable(Button("Btn_Mes_US_Field"), false);
  auto* Extender = Button("Btn_Dynamic_Extender_2");
  if (Kel_Model == 4000) {
    const bool On = Flag(KEL4000_Mod_Fct1, 4);
    On_Off(Extender, On);
    Caption(Extender, On ? "Dynamic extender is ON" : "Dynamic extender is OFF");
  }
  // In playback the gain curve is locked with the other acquisition parameters: the
  // lock's choice of "Define TGC" stands.
  auto* Tgc_Define = Get("Btn_Tgc_Define");
  // In cine mode Define TGC keeps its current visibility, and a missing button counts as not
  // visible.
  const std::pair<TControl*, bool> Stack[] = {{Tgc_Define, !Cine_Mode || (Tgc_Define && Tgc_Define->Visible())},
                                              {Get("Btn_Artefact_Search"), Kel_Model == 3000 || Kel_Model == 3010},
                                              {Acquire_IQ, true},
                                              {Get("Btn_Mes_Sound_Speed"), true},
                                              {Get("Btn_Mes_US_Field"), true},
                                              {Extender, Kel_Model == 4000}};
  int n = 0;
  for (const auto& [C, Visible] : Stack) {
    Show(C, Visible);
    if (!C || !Visible) continue;
    // Each visible tool takes the next 40-pixel row; for example, four tools sit at 10, 50, 90 and
    // 130, and the menu is 180 high. A missing control takes no row.
    Top_At(C, n * 40 + 10);
    ++n;
  }
  Size(Menu, -1, n * 40 + 20);
}

}  // namespace Menus

}  // namespace Affi_Kel
