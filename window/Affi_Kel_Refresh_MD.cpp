// Affi_Kel: the multi-dimensional families of the control refresh: the VIZ mode
// buttons, the probe-geometry panels, the multi-dimensional operating parameters
// panel and the multi-dimensional fast-access panel. Controls are reached by name on
// the host form; one the form does not hold is skipped.
#include "window/Affi_Kel_Refresh_MD.h"

#include <algorithm>
#include <cmath>

#include "multidim/MD_Compute.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Value_Button.h"
#include "platform/text/SysUtils.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"

using namespace Orva_Data;

namespace Affi_Kel {

namespace {

// Scale buttons on both panels show the stored receiver scale divided by this constant (1000 × π);
// for example, a stored 3142 shows as about 1.000.
constexpr double Thousand_Pi = 3141.5926535897934;
// Colours of Combo_MD_Spatial_Filter: Combo_Usable while it can be changed, Combo_Locked in cine
// mode.
constexpr TColor Combo_Usable = 0xFFFFFF, Combo_Locked = 0xDFDFDF;

// Word is cast to unsigned before shifting, so a negative Word still yields its bit; for example,
// Bit(0xC, 2) and Bit(0xC, 3) are both true.
bool Bit(Integer Word, int No) { return ((static_cast<std::uint32_t>(Word) >> No) & 1U) != 0; }

template <class T = TControl>
T* Control(const String& Name) {
  return Panels::Host_Control<T>(Name);
}

// Like each helper below, it looks the control up by name, does nothing when the form lacks it,
// and calls the setter only when the shown state differs, so a repeated refresh makes no setter
// calls.
void Show(const String& Name, bool V) {
  if (auto* C = Control(Name); C && C->Visible() != V) C->SetVisible(V);
}
void Value(const String& Name, double V) {
  if (auto* B = Control<TNy_Value_Button>(Name); B && B->Value() != V) B->SetValue(V);
}
void Caption(const String& Name, const String& Text) {
  if (auto* L = Control<TLabel>(Name); L && L->Caption() != Text) L->SetCaption(Text);
}
void Status(const String& Name, bool On) {
  const TBtn_State S = On ? Btn_On : Btn_Off;
  if (auto* B = Control<TNy_Button>(Name); B && B->Status() != S) B->SetStatus(S);
}
// Disabled() equal to Usable means the button shows the opposite of what is wanted, so only then
// is Disabled set to !Usable.
void Value_Usable(const String& Name, bool Usable) {
  if (auto* B = Control<TNy_Value_Button>(Name); B && B->Disabled() == Usable) B->SetDisabled(!Usable);
}
void Combo_Index(const String& Name, int I) {
  if (auto* C = Control<TComboBox>(Name); C && C->ItemIndex() != I) C->SetItemIndex(I);
}

// The item showing the reference of probe Slot, searched from the first; none:
// the selection stays.
void Select_Probe(const String& Combo, Integer Slot) {
  auto* C = Control<TComboBox>(Combo);
  if (!C) return;
  // Items are compared to the probe's reference text by exact string equality.
  const String Ref = MD_Compute::Probe_Ref(Slot);
  for (int i = 0; i < C->Items()->Count(); ++i)
    if (C->Items()->Strings(i) == Ref) {
      if (C->ItemIndex() != i) C->SetItemIndex(i);
      return;
    }
}

// Sensitivity levels of Sig_Min, items 0..4 of the sensitivity lists; -1 another.
int Sensitivity_Index() {
  // Sig_Min 8 gives item 2; a value not in the table, such as 10, gives -1.
  static constexpr Integer Levels[5] = {2, 4, 8, 12, 20};
  const auto* It = std::find(std::begin(Levels), std::end(Levels), Sig_Min);
  return It == std::end(Levels) ? -1 : static_cast<int>(It - std::begin(Levels));
}
void Sensitivity(const String& Combo) {
  // With -1 the list keeps whatever item it had.
  if (const int i = Sensitivity_Index(); i >= 0) Combo_Index(Combo, i);
}

// Freq_AD of zero or below gives 0 and avoids a division by zero; for example, Sound_Speed 1500,
// Skip_Gate 1 and Freq_AD 1000 give 1500 × 2 / 2000 = 1.5.
double Resolution_mm_Shown() { return Freq_AD > 0 ? Sound_Speed * (Skip_Gate + 1.0) / (2 * Freq_AD) : 0; }

// True unless bits 2 and 3 of Mpx_Mode read exactly 01 (value 4): 0, 8 and 0xC all count as three
// receivers.
bool Three_Receivers() { return (Mpx_Mode & 0xC) != 4; }

void VIZ_Mode_Buttons() {
  // Exactly one button ends up on: 1D when bit 2 is clear, 2D when only bit 2 is set, 3D when bits
  // 2 and 3 are both set.
  const bool MD = Bit(Mpx_Mode, 2);
  const bool Three = (Mpx_Mode & 0xC) == 0xC;
  Status("Btn_VIZ_1D", !MD);
  Status("Btn_VIZ_2D", MD && !Three);
  Status("Btn_VIZ_3D", MD && Three);
}

void Probe_Panels() {
  for (const String D : {"2D", "3D"}) {
    Select_Probe("Combo_VIZ_" + D + "_Tr_Emi", Tr_Data_Emi_Indice);
    Select_Probe("Combo_VIZ_" + D + "_Tr_Rec", Tr_Data_Rec_Indice);
    // Both the 2D and 3D panels get the same values; the angle is shown as 90 minus the stored
    // angle (60 shows as 30), and distances and offsets are shown divided by 10.
    Value("Btn_VIZ_" + D + "_Angle", 90 - MD_Doppler_Angle);
    Value("Btn_VIZ_" + D + "_Dist", MD_Dist_EmiRec / 10.0);
    Value("Btn_VIZ_" + D + "_Dec_Tr1", MD_Dec_Tr1 / 10.0);
    Value("Btn_VIZ_" + D + "_Dec_Tr2", MD_Dec_Tr2 / 10.0);
  }
  // The third receiver's offset exists only on the 3D panel.
  Value("Btn_VIZ_3D_Dec_Tr3", MD_Dec_Tr3 / 10.0);
}

// The sampling volume: the analog filter's time, or the burst when it lasts longer.
void Sampling_Volume() {
  static constexpr double Filter_ns[6] = {5000, 2400, 1600, 1200, 1000, 800};
  // X is in nanoseconds: 1200 unless the model is neither 4000 nor 5000 and the filter index lies
  // in 0..5; index 2, for example, gives 1600.
  double X = 1200;
  if (Kel_Model != 4000 && Kel_Model != 5000 && No_Flt_ispPAC >= 0 && No_Flt_ispPAC <= 5) X = Filter_ns[No_Flt_ispPAC];
  // Burst time from cycles and frequency; for example, Burst_Length 4 and Freq_Emi 4000 give 1000,
  // which is below 1600, so X stays 1600.
  const double Y = Freq_Emi > 0 ? Burst_Length * 1000000.0 / Freq_Emi : 0;
  if (Y > X) X = Y;
  // The overlap warning is shown when Resolution_ns does not exceed the rounded volume time.
  Show("Lbl_MD_Overlapped", Resolution_ns <= std::nearbyint(X));
  // Sound_Speed 1500 and X 1600 give 1500 × 1600 / 2000 = 1200 µm, listed as item 0 "1.200".
  const double Volume_um = std::nearbyint(Sound_Speed * X / 2000);
  if (auto* C = Control<TComboBox>("Combo_MD_Spatial_Filter")) {
    // Items 1..6 use the six filter times of Filter_ns without rounding; for example, 1500 × 5000
    // / 2e6 = 3.750.
    const double Item_mm[7] = {Volume_um / 1000,        Sound_Speed * 5000 / 2e6, Sound_Speed * 2400 / 2e6,
                               Sound_Speed * 1600 / 2e6, Sound_Speed * 1200 / 2e6, Sound_Speed * 1000 / 2e6,
                               Sound_Speed * 800 / 2e6};
    for (int i = 0; i < 7; ++i) {
      const String T = FloatToStrF(Item_mm[i], ffFixed, 15, 3);
      // Existing items are rewritten in place and missing ones appended; items beyond the seventh
      // are left as they are.
      if (i < C->Items()->Count()) {
        if (C->Items()->Strings(i) != T) C->Items()->SetStrings(i, T);
      } else {
        C->Items()->Add(T);
      }
    }
    // The current sampling volume (item 0) is the one shown.
    if (C->ItemIndex() != 0) C->SetItemIndex(0);
    // In cine mode both the list and its button are locked, and the list is greyed.
    C->SetEnabled(!Cine_Mode);
    if (C->Color() != (Cine_Mode ? Combo_Locked : Combo_Usable)) C->SetColor(Cine_Mode ? Combo_Locked : Combo_Usable);
  }
  if (auto* B = Control<TNy_Button>("Btn_MD_Spatial_Filter"); B && B->Disabled() != Cine_Mode)
    B->SetDisabled(Cine_Mode);
}

void Operating_Parameters_Panel() {
  const bool Three = Three_Receivers();
  Value("Btn_MD_Sound_Speed", Sound_Speed);
  Value("Btn_MD_Nprf", Nprf);
  Value("Btn_MD_Prf", Prf_Periode_us);
  // All three scale buttons become unusable when the low four bits of Aliasing_Ctrl_1 equal 3.
  const bool Scales_Usable = (Aliasing_Ctrl_1 & 15) != 3;
  const Integer Scales[3] = {MD_Scale_Angle_Tr1, MD_Scale_Angle_Tr2, MD_Scale_Angle_Tr3};
  for (int i = 1; i <= 3; ++i) {
    const String N = "Btn_MD_Scale_Angle_Tr" + std::to_string(i);
    Value(N, Scales[i - 1] / Thousand_Pi);
    Value_Usable(N, Scales_Usable);
  }
  // With two receivers the third scale and the Vx scale are hidden, and the module-scale caption
  // names only Vy and Vz.
  Show("Btn_MD_Scale_Angle_Tr3", Three);
  Value("Btn_MD_Vx_Scale", MD_Vx_Scale * 0.1);
  Value("Btn_MD_Vy_Scale", MD_Vy_Scale * 0.1);
  Value("Btn_MD_Vz_Scale", MD_Vz_Scale * 0.1);
  Show("Btn_MD_Vx_Scale", Three);
  Caption("Lbl_MD_Mo_Scale", Three ? "Module scale based on Vx, Vy and Vz" : "Module scale based on Vy and Vz");
  Sensitivity("Combo_MD_Sensitivity");
  Value("Btn_MD_Manual_Resol_mm", Resolution_mm_Shown());
  // The burst-length list is compared and set by its text, not its index, so a length not among
  // its items still shows.
  if (auto* C = Control<TComboBox>("Combo_MD_Burst_Length"); C && C->Text() != std::to_string(Burst_Length))
    C->SetText(std::to_string(Burst_Length));
  Value("Btn_MD_Nb_Gates", Nb_Gates);
  // Tgc_Start is mapped linearly onto -40..40: 0 gives -40, 127.5 gives 0, 255 gives 40.
  Value("Btn_MD_Tgc", std::nearbyint(Tgc_Start * 40 / 127.5 - 40));
  // US_Power_Level is used directly as the item index.
  Combo_Index("Combo_MD_Emitting_Power", US_Power_Level);
  Value("Btn_MD_Premier_Canal_mm", MD_Depth_From * 0.01);
  Caption("Lbl_MD_Depth_Max", "Maximum possible depth = " + std::to_string(MD_PRF_Depth) + " mm");
  Caption("Lbl_MD_Depth", "End depth = " + FloatToStrF(MD_Depth_To * 0.01, ffFixed, 15, 2) + " mm");
  // Runs last: it reads Sound_Speed, Burst_Length and Cine_Mode, which the lines above have shown.
  Sampling_Volume();
}

// The dynamic extender of model 4000 on the fast-access panel.
void Dynamic_Extender() {
  // The panel is looked up even when the model hides it; it is needed only for the height below.
  auto* Pnl = Control("Pnl_MD_Dynamic_Extender");
  if (Kel_Model != 4000) {
    Show("Pnl_MD_Dynamic_Extender", false);
    return;
  }
  Show("Pnl_MD_Dynamic_Extender", true);
  // The extender state is bit 4 of KEL4000_Mod_Fct1, the same bit the tools menu's extender button
  // shows.
  const bool On = Bit(KEL4000_Mod_Fct1, 4);
  auto* Btn = Control<TNy_Button>("Btn_MD_Dynamic_Extender");
  auto* Calage = Control("Pnl_MD_Calage_Dynamic_Extender");
  // The panel ends 10 pixels below its last shown control: the calibration panel when on, the
  // button when off.
  const TControl* Last = On ? Calage : static_cast<TControl*>(Btn);
  if (Pnl && Last && Pnl->Height() != Last->Top() + Last->Height() + 10) Pnl->SetHeight(Last->Top() + Last->Height() + 10);
  Status("Btn_MD_Dynamic_Extender", On);
  if (Btn) {
    const String Cap = On ? "Dynamic extender is ON" : "Dynamic extender is OFF";
    if (Btn->Caption() != Cap) Btn->SetCaption(Cap);
  }
  Show("Btn_MD_Tgc_Dynamic_Extender", On);
  Show("Pnl_MD_Calage_Dynamic_Extender", On);
  Show("Lbl_MD_Dyn_Extend_Calage_Title", On);
  if (!On) return;
  // Bits 20..24 of KEL4000_Mod_Fct1, a level in 0..31.
  const int L = static_cast<int>((static_cast<std::uint32_t>(KEL4000_Mod_Fct1) >> 20) & 0x1F);
  if (auto* Bar = Control<TNy_Sliding_Bar>("Sliding_MD_Calage")) {
    // The bar keeps its cursor within 0..1000: level 8 and below sit at the left end.
    Bar->SetCursor1_Txt(std::to_string(L));
    // Each level above 8 moves the cursor 250; for example, level 9 gives 250 and level 12 gives
    // 1000.
    Bar->SetCursor1_Position((L - 8) * 1000 / 4);
  }
}

// The fast-access panel's controls below the receivers' scales follow the last scale
// shown: in 2D they take the place of the third receiver's (no empty row), in 3D
// they stand one row lower, at the spacing of the scale buttons.
void Close_Up_Below_Scales(bool Three) {
  const TControl* Tr2 = Control("Btn_MD_Scale_Angle_Tr2_2");
  const TControl* Tr3 = Control("Btn_MD_Scale_Angle_Tr3_2");
  TControl* First = Control("Lbl_Cap_Combo_MD_Sensitivity_2");
  if (!Tr2 || !Tr3 || !First) return;
  // Row is the vertical pitch of the scale buttons; for example, Tr2 at 100 and Tr3 at 135 give
  // 35.
  const int Row = Tr3->Top() - Tr2->Top();
  // With First at 170 in that example: 2D gives 135 − 170 = −35, 3D gives 170 − 170 = 0.
  const int Shift = (Three ? Tr3->Top() + Row : Tr3->Top()) - First->Top();
  // After one move First sits at its target, so repeated refreshes shift nothing.
  if (Shift == 0) return;
  for (const char* Name : {"Lbl_Cap_Combo_MD_Sensitivity_2", "Combo_MD_Sensitivity_2", "Lbl_Cap_Combo_MD_Emitting_Power_2",
                           "Combo_MD_Emitting_Power_2", "Pnl_MD_Dynamic_Extender", "Lbl_MD_Previous_PRF"})
    if (TControl* C = Control(Name)) C->SetTop(C->Top() + Shift);
}

}  // namespace

void Refresh_MD_Panels() {
  // Only these three families are refreshed; the fast-access panel is handled separately by
  // Refresh_MD_Fast_Access_Panel.
  VIZ_Mode_Buttons();
  Probe_Panels();
  Operating_Parameters_Panel();
}

bool Refresh_MD_Fast_Access_Panel() {
  // Needs bit 2 of Display_Info_Byte, bit 1 of Mpx_Mode clear and bit 2 set; otherwise nothing is
  // touched, not even the ordinary fast-access panel.
  if (!Bit(Display_Info_Byte, 2) || Bit(Mpx_Mode, 1) || !Bit(Mpx_Mode, 2)) return false;
  // The ordinary fast-access panel gives way to the multi-dimensional one.
  Show("Pnl_Fast_Access_Para", false);
  if (auto* P = Control("Pnl_MD_Fast_Access_Para")) {
    // Shown again, it stands above the plots until they are laid out beside it: never
    // beneath them in pieces.
    const bool Was_Shown = P->Visible();
    Show("Pnl_MD_Fast_Access_Para", true);
    if (!Was_Shown) P->BringToFront();
    const TControl* Menu = Control("Pnl_Menu");
    const TControl* Status_Bar = Control("Pnl_Status");
    // The panel is docked under Pnl_Menu at its left, and its height reaches down to the top of
    // Pnl_Status when that bar exists.
    if (Menu) {
      const int Top = Menu->Top() + Menu->Height();
      if (P->Top() != Top) P->SetTop(Top);
      if (P->Left() != Menu->Left()) P->SetLeft(Menu->Left());
      if (Status_Bar && P->Height() != Status_Bar->Top() - Top) P->SetHeight(Status_Bar->Top() - Top);
    }
  }
  if (auto* B = Control<TNy_Value_Button>("Btn_MD_Prf_2")) {
    if (B->Value() != Prf_Periode_us) B->SetValue(Prf_Periode_us);
    // The PRF button steps by the preference Adapt_PRF_Step.
    if (B->Increment() != Adapt_PRF_Step) B->SetIncrement(Adapt_PRF_Step);
  }
  Value("Btn_MD_Nb_Gates_2", Nb_Gates);
  Value("Btn_MD_Manual_Resol_mm_2", Resolution_mm_Shown());
  Value("Btn_MD_Scale_Angle_Tr1_2", MD_Scale_Angle_Tr1 / Thousand_Pi);
  Value("Btn_MD_Scale_Angle_Tr2_2", MD_Scale_Angle_Tr2 / Thousand_Pi);
  Value("Btn_MD_Premier_Canal_mm_2", MD_Depth_From * 0.01);
  // Here the third receiver is bit 3 of Mpx_Mode; its value is written only while its button is
  // shown.
  const bool Three = Bit(Mpx_Mode, 3);
  Show("Btn_MD_Scale_Angle_Tr3_2", Three);
  if (Three) Value("Btn_MD_Scale_Angle_Tr3_2", MD_Scale_Angle_Tr3 / Thousand_Pi);
  // Must run before Dynamic_Extender: the extender panel is moved here, and its height is set
  // there.
  Close_Up_Below_Scales(Three);
  Value("Btn_MD_Nprf_2", Nprf);
  Sensitivity("Combo_MD_Sensitivity_2");
  Combo_Index("Combo_MD_Emitting_Power_2", US_Power_Level);
  Dynamic_Extender();
  return true;
}

}  // namespace Affi_Kel
