// The acquisition parameter families of the control refresh (see
// Affi_Kel_Refresh_Params.h): every copy of a value on the floating PRF panel, the
// assisted and operating parameters panels and the fast-access panel shows the same
// global. A value from a replayed file that would divide by zero or fall outside a
// table leaves the read-out concerned as it was.
#include "window/Affi_Kel_Refresh_Params.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Value_Button.h"
#include "platform/text/SysUtils.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"

using namespace Orva_Data;

namespace Affi_Kel::Params {

namespace {

constexpr TColor Lime = 0x00FF00, White = 0xFFFFFF, Red = 0x0000FF, Locked_Grey = 0xDFDFDF;

template <class T = TControl>
T* Ctl(const String& Name) {
  return Panels::Host_Control<T>(Name);
}
bool Bit(Integer Word, int No) { return ((static_cast<std::uint32_t>(Word) >> No) & 1U) != 0; }
bool Multi_Dimensional() { return Bit(Mpx_Mode, 2); }
int Bottom(const TControl* C) { return C ? C->Top() + C->Height() : 0; }

// Code writes only where the control shows something else (no repaint for nothing).
void Show(TControl* C, bool V) {
  if (C && C->Visible() != V) C->SetVisible(V);
}
void Show(const String& Name, bool V) { Show(Ctl(Name), V); }
void Place(TControl* C, int Left, int Top) {
  if (!C) return;
  if (C->Left() != Left) C->SetLeft(Left);
  if (C->Top() != Top) C->SetTop(Top);
}
void Set_Height(TControl* C, int H) {
  if (C && C->Height() != H) C->SetHeight(H);
}
void Caption(const String& Name, const String& Text) {
  if (auto* L = Ctl<TLabel>(Name); L && L->Caption() != Text) L->SetCaption(Text);
}
void Value(const String& Name, double V) {
  if (auto* B = Ctl<TNy_Value_Button>(Name); B && B->Value() != V) B->SetValue(V);
}
void Increment(const String& Name, double V) {
  if (auto* B = Ctl<TNy_Value_Button>(Name); B && B->Increment() != V) B->SetIncrement(V);
}
void Status(const String& Name, bool On) {
  if (auto* B = Ctl<TNy_Button>(Name); B && B->Status() != (On ? Btn_On : Btn_Off)) B->SetStatus(On ? Btn_On : Btn_Off);
}
// A control the operator may use or not: owner-drawn buttons grey themselves; a
// combo box is also white when usable and grey when not.
void Usable(const String& Name, bool U) {
  TControl* C = Ctl(Name);
  if (auto* B = dynamic_cast<TNy_Button*>(C)) {
    if (B->Disabled() == U) B->SetDisabled(!U);
  } else if (auto* V = dynamic_cast<TNy_Value_Button*>(C)) {
    if (V->Disabled() == U) V->SetDisabled(!U);
  } else if (auto* Combo = dynamic_cast<TComboBox*>(C)) {
    if (Combo->Enabled() != U) Combo->SetEnabled(U);
    if (Combo->Color() != (U ? White : Locked_Grey)) Combo->SetColor(U ? White : Locked_Grey);
  } else if (C && C->Enabled() != U) {
    C->SetEnabled(U);
  }
}
void Item(const String& Name, int I) {
  if (auto* C = Ctl<TComboBox>(Name); C && C->ItemIndex() != I) C->SetItemIndex(I);
}
void Items(TComboBox* C, const std::vector<String>& L) {
  if (C && C->Items()->List() != L) C->SetItems(L);
}
void Font_Color(TLabel* L, TColor Color) {
  if (L && L->Font()->Color() != Color) {
    L->Font()->SetColor(Color);
    L->FontChanged();
  }
}

String Fixed(double V, int Decimals) { return FloatToStrF(V, ffFixed, 15, Decimals); }

// ---- values as the panels show them ----

// The depth the operating parameters panel reads: in assisted mode the depth asked
// for, from which the gates are placed; otherwise the depth the last gate reaches, so
// that it follows the gate count, the first gate and the resolution typed in.
Integer Shown_Depth_mm() {
  if (Assisted_Mode) return User_Depth;
  return static_cast<Integer>(Round(Premier_Canal_mm + (std::max<Integer>(Nb_Gates, 1) - 1) * Resolution_mm));
}

double Gain_dB(Integer Code) { return static_cast<double>(Round(Code * 40 / 127.5 - 40)); }
double Scale_Factor() { return Scale_Angle / 3141.5926535897934; }
double Scale_Step() { return Measured_Data == 32 ? 0.3 : 0.1; }
// Gate spacing in mm; false without an A/D clock (a replayed file's block).
bool Resolution_mm_Shown(double& mm) {
  if (Freq_AD <= 0) return false;
  mm = Sound_Speed * (Skip_Gate + 1) / ((Bit(Channel_Mod_Fct, 1) ? 2.0 : 1.0) * Freq_AD);
  return true;
}
// Step of the frequency buttons: model 4000 emits only the frequencies its divider
// gives; false when the divider allows no step.
bool Frequency_Step(double& Step) {
  if (Kel_Model != 4000) {
    Step = Freq_Emi_Incr;
    return true;
  }
  if (Div_Freq_Demod - 4 <= 0) return false;
  Step = 200000 / (Div_Freq_Demod - 4) - Freq_Emi;
  return true;
}
// The sensitivity combo's item for Sig_Min; -1 for a level it does not offer.
int Sensitivity_Item() {
  constexpr Integer Levels[] = {2, 4, 8, 12, 20};
  for (int i = 0; i < 5; ++i)
    if (Sig_Min == Levels[i]) return i;
  return -1;
}

void Frequency_Button(const String& Name) {
  Value(Name, Freq_Emi);
  if (double Step; Frequency_Step(Step)) Increment(Name, Step);
}
void Resolution_Button(const String& Name) {
  if (double mm; Resolution_mm_Shown(mm)) Value(Name, mm);
}
void Sensitivity_Combo(const String& Name) {
  if (const int I = Sensitivity_Item(); I >= 0) Item(Name, I);
}
void Power_Combo(const String& Name) {
  if (US_Power_Level >= 0 && US_Power_Level <= 2) Item(Name, US_Power_Level);
}
// The channel combos offer the channels the model has blocks for: 1 to 4 on model
// 4000, 1 to 10 otherwise.
void Channel_Combo(const String& Name) {
  auto* C = Ctl<TComboBox>(Name);
  if (!C) return;
  std::vector<String> L;
  for (int i = 1; i <= (Kel_Model == 4000 ? 4 : 10); ++i) L.push_back(IntToStr(i));
  Items(C, L);
  if (C->ItemIndex() != Current_Channel - 1) C->SetItemIndex(Current_Channel - 1);
}
// The velocity scale factor, or "Aliasing corrected" in its place while the
// de-aliasing is active.
void Scale_Button(const String& Button, const String& Label, int Label_Offset) {
  auto* B = Ctl<TNy_Value_Button>(Button);
  Value(Button, Scale_Factor());
  Increment(Button, Scale_Step());
  const bool Dealiased = Bit(Aliasing_Ctrl_1, 0);
  Show(B, !Dealiased);
  auto* L = Ctl<TLabel>(Label);
  if (Dealiased && B) Place(L, B->Left() + Label_Offset, B->Top());
  Show(L, Dealiased);
}

// ---- sampling volume ----

// Filter time (ns) of the sampling volume: the analog filter's on models 3000 and
// 3010, 1200 elsewhere; false for a filter number outside the table.
bool Filter_Time_ns(double& X) {
  constexpr double Times[] = {5000, 2400, 1600, 1200, 1000, 800};
  if (Kel_Model == 3000 || Kel_Model == 3010) {
    if (No_Flt_ispPAC < 0 || No_Flt_ispPAC > 5) return false;
    X = Times[No_Flt_ispPAC];
    return true;
  }
  X = 1200;
  return true;
}

void Refresh_Sampling_Volume() {
  constexpr double Times[] = {5000, 2400, 1600, 1200, 1000, 800};
  const bool Selector = Kel_Model <= 3010;
  auto* Filter = Ctl("Btn_Spatial_Filter");
  double X = 0;
  if (Filter_Time_ns(X) && Freq_Emi > 0) {
    const double Y = Burst_Length * 1000000.0 / Freq_Emi;
    if (Y > X) X = Y;
    Show("Lbl_Overlapped", Resolution_ns <= Round(X));
    if (Selector) {
      Volume_Size_um = static_cast<Integer>(Round(Sound_Speed * X / 2000));
      std::vector<String> L{Fixed(Volume_Size_um / 1000.0, 3)};
      for (double T : Times) L.push_back(Fixed(Sound_Speed * T / 2000000, 3));
      auto* Combo = Ctl<TComboBox>("Combo_Spatial_Filter");
      Items(Combo, L);
      if (Combo && Combo->ItemIndex() != 0) Combo->SetItemIndex(0);
    }
  }
  Show(Filter, Selector);
  if (Selector && Filter)
    if (auto* L = Ctl("Lbl_Overlapped"); L && L->Top() != Bottom(Filter) + 5) L->SetTop(Bottom(Filter) + 5);
  Usable("Btn_Spatial_Filter", !Cine_Mode);
  Usable("Combo_Spatial_Filter", !Cine_Mode);
}

}  // namespace

// ---- family 12 ----

void Refresh_Prf_Floating_Panel() {
  auto* P = Ctl("Pnl_Flt_PRF");
  if (!Cine_Mode && !Assisted_Mode && Bit(Display_Info_Byte, 1)) {
    Show(P, true);
    if (P) P->BringToFront();
    Caption("Lbl_PRF_Flt", "PRF = " + IntToStr(Prf_Periode_us) + "us");
  } else {
    Show(P, false);
  }
}

// ---- families 19 and 20 ----

void Refresh_Assisted_Parameters_Panel() {
  const bool MD = Multi_Dimensional();
  if (auto* L = Ctl<TLabel>("Lbl_Assisted_Parameters")) {
    Caption("Lbl_Assisted_Parameters", MD ? "Assisted mode parameters" : "Assisted mode parameters for channel ");
    if (L->Left() != (MD ? 135 : 76)) L->SetLeft(MD ? 135 : 76);
  }
  Channel_Combo("Combo_Channel_Auto_Para");
  Show("Combo_Channel_Auto_Para", !MD);
  Value("Btn_Depth", User_Depth);
  if (auto* Bar = Ctl<TNy_Sliding_Bar>("Bar_Range_Time_Quality")) {
    if (Bar->Cursor1_Position() != Quality) Bar->SetCursor1_Position(Quality);
    const Int64 T = Round(Approx_TBP_us / 1000.0 + 0.5);
    const String Txt = "~ " + Fixed(static_cast<double>(T), 1) + " ms";
    if (Bar->Cursor1_Txt() != Txt) Bar->SetCursor1_Txt(Txt);
  }
  Value("Btn_User_Velocity", User_Velocity / 100.0);
  Value("Btn_Sound_Speed_2", Sound_Speed);
  Value("Btn_Doppler_Angle_2", Doppler_Angle);
  Show("Btn_Doppler_Angle_2", !MD);
  Show("Lbl_Doppler_Angle_2", !MD);
  Frequency_Button("Btn_Freq_Emi_2");
  Usable("Btn_Freq_Emi_2", !Cine_Mode);
  Show("Btn_Freq_Emi_2", !MD);
  Show("Lbl_emitting_Frequency_2", !MD);
  Value("Btn_Premier_Canal_mm_2", Premier_Canal_mm);
  Usable("Btn_Premier_Canal_mm_2", !Cine_Mode);
  Caption("Lbl_Nb_Gates_Assisted", "Number of gates = " + IntToStr(Nb_Gates));
  Caption("Lbl_Resol_Assisted", "Resolution = " + Fixed(Resolution_mm, 2) + " mm");
}

void Refresh_Assisted_Warnings() {
  const bool Prf_Locked = !Cine_Mode && Force_Prf;
  const bool Tgc_Not_Auto = !Cine_Mode && Tgc_Mode != 2;
  Show("Lbl_Warning_Prf_Locked", Prf_Locked);
  Show("Btn_Prf_Unlocked", Prf_Locked);
  Show("Btn_Tgc_Fixe_Auto", Tgc_Not_Auto);
  Show("Lbl_Warning_Tgc_Auto", Tgc_Not_Auto);
}

// ---- family 22 ----

void Refresh_Operating_Parameters_Panel() {
  auto* Pnl = Ctl("Pnl_Manual_Parameters");
  // 1. Title and channel.
  Caption("Lbl_Manual_Parameters", "Operating parameters for channel ");
  Channel_Combo("Combo_Channel_Manual_Para");
  Show("Combo_Channel_Manual_Para", true);
  // 2. Wall and couplant layers. Cancel and Accept close the panel at its bottom
  // right: under "Use US coupling parameters", or level with the bottom of the wall
  // and couplant group when it shows (beside it, not above it in mid-panel).
  auto* Cancel = Ctl("Btn_Pnl_Manual_Parameters_Cancel");
  auto* Accept = Ctl("Btn_Pnl_Manual_Parameters_Accept");
  auto Close_Buttons_At = [&](int Top) {
    if (Cancel) Place(Cancel, Cancel->Left(), Top);
    if (Accept) Place(Accept, Accept->Left(), Top);
  };
  if (Bit(Channel_Mod_Fct, 2)) {
    Status("Btn_Use_Coupling_Para", true);
    auto* Sub = Ctl("Pnl_Use_Coupling_Para");
    Show(Sub, true);
    Value("Btn_Sound_Speed_Wall", Sound_Speed_wall);
    Value("Btn_Length_Wall", Length_Wall / 10.0);
    Value("Btn_Sound_Speed_Couplant", Sound_Speed_Couplant);
    Value("Btn_Length_Couplant", Length_Couplant / 10.0);
    if (Sub) {
      if (Cancel) Close_Buttons_At(Bottom(Sub) - Cancel->Height());
      Set_Height(Pnl, Bottom(Sub) + 20);
    }
  } else {
    Status("Btn_Use_Coupling_Para", false);
    Show("Pnl_Use_Coupling_Para", false);
    if (auto* Use = Ctl("Btn_Use_Coupling_Para")) Close_Buttons_At(Bottom(Use) + 15);
    if (Cancel) Set_Height(Pnl, Bottom(Cancel) + 20);
  }
  // 3. The title centred with its combo.
  auto* Title = Ctl<TLabel>("Lbl_Manual_Parameters");
  auto* Combo = Ctl("Combo_Channel_Manual_Para");
  if (Pnl && Title && Combo) {
    const int w = Title->Font()->TextWidth(Title->Caption());
    const int Left = (Pnl->Width() - (w + 20 + Combo->Width())) / 2;
    if (Title->Left() != Left) Title->SetLeft(Left);
    if (Combo->Left() != Left + w + 10) Combo->SetLeft(Left + w + 10);
  }
  // 4. Values.
  Caption("Lbl_Depth", "Depth = " + IntToStr(Shown_Depth_mm()) + " mm");
  Caption("Lbl_Velocity_Scale", "Velocity scale = " + Fixed(Velocity_Prf / 100.0, 1) + " mm/s");
  Value("Btn_Sound_Speed_1", Sound_Speed);
  Value("Btn_Nprf", Nprf);
  Value("Btn_Prf", Prf_Periode_us);
  Increment("Btn_Prf", Adapt_PRF_Step);
  if (!Cine_Mode) {
    Scale_Button("Btn_Scale_Angle", "Lbl_AutoCor_Alia_ON_1", 40);
  } else {
    Value("Btn_Scale_Angle", Scale_Factor());
    Increment("Btn_Scale_Angle", Scale_Step());
  }
  Sensitivity_Combo("Combo_Sensitivity");
  Frequency_Button("Btn_Freq_Emi_1");
  Usable("Btn_Freq_Emi_1", !Cine_Mode);
  Resolution_Button("Btn_Resolution_mm_2");
  Usable("Btn_Resolution_mm_2", !Cine_Mode);
  for (const char* Name : {"Combo_Burst_Length_1", "Combo_Burst_Length_2"})
    if (auto* C = Ctl<TComboBox>(Name); C && C->Text() != IntToStr(Burst_Length)) C->SetText(IntToStr(Burst_Length));
  for (const char* Name : {"Combo_Burst_Length_1", "Combo_Burst_Length_2", "Btn_Bust_Length_1", "Btn_Bust_Length_2"})
    Usable(Name, !Cine_Mode);
  Value("Btn_Nb_Gates", Nb_Gates);
  Value("Btn_Tgc_Opt_Off", Gain_dB(Tgc_Start));
  Power_Combo("Combo_Emitting_Power_1");
  Value("Btn_Doppler_Angle_1", Doppler_Angle);
  Value("Btn_Premier_Canal_mm_1", Premier_Canal_mm);
  Usable("Btn_Premier_Canal_mm_1", !Cine_Mode);
  // 5. Gate count held to the desired one.
  if (Bit(Nb_Gates_Mode, 1)) {
    Usable("Btn_Nb_Gates", false);
    Show("Btn_Nb_Gates_Desired", true);
    Value("Btn_Nb_Gates_Desired", Nb_Gates_Desired);
    Status("Btn_Use_Desired_Gates", true);
    Show("Lbl_Try_Place_Gates", true);
  } else {
    Usable("Btn_Nb_Gates", !Cine_Mode);
    Show("Btn_Nb_Gates_Desired", false);
    Status("Btn_Use_Desired_Gates", false);
    Show("Lbl_Try_Place_Gates", false);
    if (auto* B = Ctl<TNy_Value_Button>("Btn_Nb_Gates_3"); B && B->Caption() != "Nb_Gates") B->SetCaption("Nb_Gates");
  }
  // 6. Sampling volume and overlap warning.
  Refresh_Sampling_Volume();
  // 7. Model switches.
  switch (Kel_Model) {
    case 3000: Show("Btn_Dynamic_Extender_3", false); break;
    case 3010:
    case 5000:
      Status("Btn_EmiRec", Bit(Channel_Mod_Fct, 0));
      Show("Btn_Dynamic_Extender_3", false);
      break;
    case 4000: {
      constexpr const char* Emission[] = {"Btn_Freq_Emi_1", "Btn_Freq_Emi_2", "Btn_Freq_Emi_3", "Combo_Burst_Length_1",
                                          "Combo_Emitting_Power_1", "Combo_Emitting_Power_2"};
      if (!Cine_Mode)
        for (const char* Name : Emission) Usable(Name, true);
      if (Current_Channel == 1) {
        Usable("Btn_EmiRec", false);
        Status("Btn_EmiRec", true);
      } else {
        Usable("Btn_EmiRec", true);
        const bool Receive_Only = Bit(KEL4000_Mod_Fct1, 5);
        Status("Btn_EmiRec", Receive_Only);
        if (Receive_Only)
          for (const char* Name : Emission) Usable(Name, false);
      }
      Show("Btn_Dynamic_Extender_3", true);
      Status("Btn_Dynamic_Extender_3", Bit(KEL4000_Mod_Fct1, 4));
      break;
    }
    default: break;
  }
}

// ---- family 32 (single-channel part) ----

void Refresh_Fast_Access_Para() {
  auto* Fast = Ctl("Pnl_Fast_Access_Para");
  auto* MD_Fast = Ctl("Pnl_MD_Fast_Access_Para");
  // The beam-field tool lays its plots from the window's left edge in every view but
  // the slice set-up: over them the panel would show only in pieces around the plots.
  const bool Beam_Field_Over = Measured_Data == 6 && Usf_Mode != 0;
  if (!Bit(Display_Info_Byte, 2) || Bit(Mpx_Mode, 1) || Assisted_Mode || Beam_Field_Over) {
    Show(Fast, false);
    Show(MD_Fast, false);
    return;
  }
  if (Multi_Dimensional()) {  // the multi-dimensional fast panel is refreshed with its own family
    Show(Fast, false);
    return;
  }
  Show(MD_Fast, false);
  // Shown again, it stands above the plots until they are laid out beside it: never
  // beneath them in pieces.
  const bool Was_Shown = Fast && Fast->Visible();
  Show(Fast, true);
  if (Fast && !Was_Shown) Fast->BringToFront();
  auto* Menu = Ctl("Pnl_Menu");
  auto* Status_Bar = Ctl("Pnl_Status");
  if (Fast && Menu) {
    Place(Fast, Menu->Left(), Menu->Top() + Menu->Height());
    if (Status_Bar) Set_Height(Fast, Status_Bar->Top() - Fast->Top());
  }
  // 3. Values.
  Frequency_Button("Btn_Freq_Emi_3");
  Usable("Btn_Freq_Emi_3", !Cine_Mode);
  Value("Btn_Prf_2", Prf_Periode_us);
  Increment("Btn_Prf_2", Adapt_PRF_Step);
  if (auto* Gates = Ctl<TNy_Value_Button>("Btn_Nb_Gates_3")) {
    const bool Desired = Bit(Nb_Gates_Mode, 1);
    const String Cap = Desired ? "Gates: Try to place" : "Nb gates";
    if (Gates->Caption() != Cap) Gates->SetCaption(Cap);
    Value("Btn_Nb_Gates_3", Desired ? Nb_Gates_Desired : Nb_Gates);
    Show("Lbl_Current_Nb_Gates", Desired);
    if (Desired) Caption("Lbl_Current_Nb_Gates", "In use: " + IntToStr(Nb_Gates) + " gates");
  }
  Resolution_Button("Btn_Resolution_mm_3");
  Scale_Button("Btn_Scale_Angle_2", "Lbl_AutoCor_Alia_ON_2", 0);
  Value("Btn_Nprf_2", Nprf);
  Sensitivity_Combo("Combo_Sensitivity_2");
  Power_Combo("Combo_Emitting_Power_2");
  Value("Btn_Doppler_Angle_3", Doppler_Angle);
  auto* Tgc = Ctl("Btn_Tgc_Uniform");
  Value("Btn_Tgc_Uniform", Gain_dB(Tgc_Start));
  Show(Tgc, Tgc_Mode == 0);
  if (Tgc_Mode != 0) {
    auto* L = Ctl<TLabel>("Lbl_Tgc_Mode");
    if (Tgc) Place(L, Tgc->Left(), L ? L->Top() : 0);
    Show(L, true);
    Caption("Lbl_Tgc_Mode", Tgc_Mode == 1   ? "Tgc Slope Mode"
                            : Tgc_Mode == 2 ? "Tgc Auto Mode"
                            : Tgc_Mode == 3 ? "Tgc Custom Mode"
                                            : String(""));
  } else {
    Show("Lbl_Tgc_Mode", false);
  }
  // 4.
  Show("Btn_Sound_Speed_Show_Phase", false);
  // 5. Channel labels: red, the current channel lime.
  for (int i = 1; i <= 16; ++i) {
    auto* L = Ctl<TLabel>("Lbl_Use_CH" + IntToStr(i));
    Show(L, false);
    Font_Color(L, i == Current_Channel ? Lime : Red);
  }
  // 6. By model.
  auto Labels_Shown = [](int Last) {
    for (int i = 1; i <= Last; ++i) Show("Lbl_Use_CH" + IntToStr(i), true);
  };
  auto* Extender = Ctl("Pnl_Dynamic_Extender");
  switch (Kel_Model) {
    case 3000:
      Show(Extender, false);
      Show("Lbl_Fast_Channel", false);
      break;
    case 3010:
      Show(Extender, false);
      Labels_Shown(10);
      break;
    case 4000: {
      Labels_Shown(4);
      Show(Extender, true);
      const bool On = Bit(KEL4000_Mod_Fct1, 4);
      auto* Btn = Ctl<TNy_Button>("Btn_Dynamic_Extender");
      Status("Btn_Dynamic_Extender", On);
      const String Cap = On ? "Dynamic extender is ON" : "Dynamic extender is OFF";
      if (Btn && Btn->Caption() != Cap) Btn->SetCaption(Cap);
      auto* Define = Ctl("Btn_Tgc_Dynamic_Extender");
      if (On) {
        Show(Define, true);
        Show("Pnl_Calage_Dynamic_Extender", false);
        if (Define) Set_Height(Extender, Bottom(Define) + 10);
      } else {
        Show(Define, false);
        Show("Pnl_Calage_Dynamic_Extender", false);
        Show("Lbl_Dyn_Extend_Calage_Title", false);
        if (Btn) Set_Height(Extender, Bottom(Btn) + 10);
      }
      break;
    }
    case 5000: {
      Show(Extender, false);
      Show("Pnl_KEL5000_Fast_Show_Ch", false);
      if ((KEL5000_Mod_Fct1 & 15) == 1 && Current_Group >= 1 && Current_Group <= 4) {
        Caption("Lbl_Fast_Channel", "Mode: simultaneous");
        Show("Pnl_KEL5000_Fast_Show_Ch", true);
        const Integer G = Current_Group;
        const Integer W = KEL5000_Group_Mode[static_cast<std::size_t>(G)];
        const int j = ((Current_Channel - 1) & 3) + 1;
        for (int i = 1; i <= 4; ++i) {
          auto* B = Ctl<TNy_Button>("Btn_KEL5000_Fast_Show_Ch" + IntToStr(i));
          if (!B) continue;
          const String Cap = IntToStr((G - 1) * 4 + i);
          if (B->Caption() != Cap) B->SetCaption(Cap);
          Status("Btn_KEL5000_Fast_Show_Ch" + IntToStr(i), Bit(W, i + 3));
          if (B->Caption_Color() != (i == j ? Lime : White)) B->SetCaption_Color(i == j ? Lime : White);
          Show(B, i <= (W & 3) + 1);
        }
      } else {
        Labels_Shown(16);
        Caption("Lbl_Fast_Channel", "Channel");
      }
      break;
    }
    default: break;
  }
}

}  // namespace Affi_Kel::Params
