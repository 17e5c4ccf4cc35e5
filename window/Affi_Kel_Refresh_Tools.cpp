// Affi_Kel: the refresh of the tool and set-up panels (see Affi_Kel_Refresh_Tools.h).
// Every write goes through a helper that leaves a missing control alone and writes
// only what differs; code writes fire none of the controls' events.
#include "window/Affi_Kel_Refresh_Tools.h"

#include <cstdint>

#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/text/SysUtils.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Compute.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "window/orva_main_usf.h"

using namespace Orva_Data;

namespace Affi_Kel::Tools_Refresh {

namespace {

constexpr TColor White = 0xFFFFFF, Yellow = 0x00FFFF;

// U reinterprets the signed word as unsigned, so a right shift fills with zeros even when bit 31
// is set; Bit then tests bit n, counted from 0 at the least significant end. For example,
// Bit(0x20, 5) is true and Bit(0x20, 4) is false.
std::uint32_t U(Integer W) { return static_cast<std::uint32_t>(W); }
bool Bit(Integer W, int n) { return ((U(W) >> n) & 1U) != 0; }

// Each lookup goes by name on the host form, and every helper below null-checks what it gets back,
// so a control the form does not hold is simply skipped.
TControl* Ctl(const String& Name) { return Panels::Host_Control(Name); }
TNy_Button* Btn(const String& Name) { return Panels::Host_Control<TNy_Button>(Name); }
TNy_Value_Button* Val(const String& Name) { return Panels::Host_Control<TNy_Value_Button>(Name); }

void Show(TControl* C, bool V) {
  if (C && C->Visible() != V) C->SetVisible(V);
}
void Show(const String& Name, bool V) { Show(Ctl(Name), V); }
// A control the form does not hold counts as hidden.
bool Shown(const String& Name) {
  const TControl* C = Ctl(Name);
  return C && C->Visible();
}

// Maps the boolean onto Btn_On or Btn_Off and writes the status only when it differs.
void On(TNy_Button* B, bool V) {
  const TBtn_State S = V ? Btn_On : Btn_Off;
  if (B && B->Status() != S) B->SetStatus(S);
}
void On(const String& Name, bool V) { On(Btn(Name), V); }
// Exclusive choices: every one off, then the chosen one (none when Chosen is empty).
void Choose(std::initializer_list<const char*> Names, const String& Chosen) {
  // Every name is turned off before the chosen one is turned on, so at most one stays on. An
  // unrecognised code passes "" and leaves them all off.
  for (const char* N : Names) On(N, false);
  if (!Chosen.empty()) On(Chosen, true);
}

// The comparison is exact equality on doubles, so any difference at all, however small, is
// written.
void Value(TNy_Value_Button* V, double X) {
  if (V && V->Value() != X) V->SetValue(X);
}
void Value(const String& Name, double X) { Value(Val(Name), X); }

// Owner-drawn buttons carry a Disabled flag, the inverse of usable; any other control uses
// Enabled. Each branch compares before it writes.
void Usable(TControl* C, bool Usable) {
  if (auto* B = dynamic_cast<TNy_Button*>(C)) {
    if (B->Disabled() == Usable) B->SetDisabled(!Usable);
  } else if (auto* V = dynamic_cast<TNy_Value_Button*>(C)) {
    if (V->Disabled() == Usable) V->SetDisabled(!Usable);
  } else if (C && C->Enabled() != Usable) {
    C->SetEnabled(Usable);
  }
}
void Usable(const String& Name, bool U_) { Usable(Ctl(Name), U_); }

void Label(const String& Name, const String& Text) {
  auto* L = Panels::Host_Control<TLabel>(Name);
  if (L && L->Caption() != Text) L->SetCaption(Text);
}
void Caption(TNy_Button* B, const String& Text) {
  if (B && B->Caption() != Text) B->SetCaption(Text);
}
void Caption(const String& Name, const String& Text) { Caption(Btn(Name), Text); }

void Top(TControl* C, int T) {
  if (C && C->Top() != T) C->SetTop(T);
}
void Top(const String& Name, int T) { Top(Ctl(Name), T); }
void Left(const String& Name, int L) {
  TControl* C = Ctl(Name);
  if (C && C->Left() != L) C->SetLeft(L);
}
void Height(const String& Name, int H) {
  TControl* C = Ctl(Name);
  if (C && C->Height() != H) C->SetHeight(H);
}
void Width(const String& Name, int W) {
  TControl* C = Ctl(Name);
  if (C && C->Width() != W) C->SetWidth(W);
}
// Bottom, Right and Height_Of return 0 for a missing control, so layouts built on them fall back
// to the panel's top or left edge instead of failing.
int Bottom(const String& Name) {
  const TControl* C = Ctl(Name);
  return C ? C->Top() + C->Height() : 0;
}
int Right(const String& Name) {
  const TControl* C = Ctl(Name);
  return C ? C->Left() + C->Width() : 0;
}
int Height_Of(const String& Name) {
  const TControl* C = Ctl(Name);
  return C ? C->Height() : 0;
}

// Model 5000 is in group mode when the low four bits of KEL5000_Mod_Fct1 equal 1. For example,
// 0x11 qualifies and 0x12 does not.
bool Model_5000_Group_Mode() { return Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1; }
bool Multi_Dimensional() { return Bit(Mpx_Mode, 2); }

String Fixed_1(double X) { return FloatToStrF(X, ffFixed, 15, 1); }

}  // namespace

// The scaling is linear: code 0 gives -40 dB and code 255 gives +40 dB. Code*40 is an integer
// product, then divided by 127.5. For example, code 64 gives 2560 / 127.5 - 40 = -19.92, which
// rounds to -20.
int Tgc_Code_To_dB(int Code) { return static_cast<int>(Round(Code * 40 / 127.5 - 40)); }

// Family 4: the echo the emulation synthesises for channel Sim_Ch.
void Signal_Simulation_Panel() {
  // Only buttons up to Nb_Max_Channels are laid out, 23 pixels apart from left 5; button 3 goes to
  // 5 + 46 = 51. The current simulated channel is the one turned on.
  for (int i = 1; i <= 16; ++i) {
    TNy_Button* B = Btn("Btn_Simul_Ch" + IntToStr(i));
    if (!B || i > Nb_Max_Channels) continue;  // the others keep their state
    Show(B, true);
    if (B->Left() != 5 + 23 * (i - 1)) B->SetLeft(5 + 23 * (i - 1));
    On(B, i == Sim_Ch);
  }
  // A Sim_Ch outside 1 to 16 leaves every simulation field as it was, because the two word arrays
  // are indexed directly by Sim_Ch.
  if (Sim_Ch < 1 || Sim_Ch > 16) return;
  const std::uint32_t W = U(Sharc_Simul_Flg[static_cast<std::size_t>(Sim_Ch)]);
  const std::uint32_t F = U(Sharc_Simul_Fkel[static_cast<std::size_t>(Sim_Ch)]);
  // Bits 20 to 23 of the flag word choose the profile shape. Codes other than 0 and 1 turn both
  // shape buttons off.
  const std::uint32_t Shape = (W >> 20) & 15;
  Choose({"Btn_Simul_Flat_Pro", "Btn_Simul_Parabolic_Pro"},
         Shape == 0 ? "Btn_Simul_Flat_Pro" : Shape == 1 ? "Btn_Simul_Parabolic_Pro" : "");
  // Bits 8 to 15 are masked in place, then shifted right by only 3, so the shown amplitude is the
  // field times 32. For example, W = 0x0200 shows 64.
  Value("Btn_Simul_IQ_Amp", static_cast<double>((W & 0xFF00) >> 3));
  // The low byte of W, minus 20: a byte of 0 shows -20 and a byte of 25 shows 5.
  Value("Btn_Simul_IQ_Noise", static_cast<double>(W & 0xFF) - 20);
  // The pulse period is the upper 16 bits of the second word.
  Value("Btn_Simul_Pulse_Periode", static_cast<double>(F >> 16));
  // The velocity of the simulated Doppler frequency; without a Doppler scale (no
  // emitting frequency, or a beam across the flow) the button keeps what it shows.
  const double Den = 2.0 * Freq_Emi * Cos_AngKel;
  // The velocity is the low 16 bits of F times Sound_Speed over 2 * Freq_Emi * Cos_AngKel. For
  // example, 1000 * 1480 / (2 * 4000 * 1) = 185.
  if (Den != 0) Value("Btn_Simul_Fkel", static_cast<double>(F & 0xFFFF) * Sound_Speed / Den);
  Show("Btn_Simul_Apply_IIR", false);
  // The IIR button stays hidden, but its position is reused: the pulse-profile button moves up to
  // its top. Its status is still set from bit 16 just below.
  if (TControl* Iir = Ctl("Btn_Simul_Apply_IIR")) Top("Btn_Simul_Pulse_Pro", Iir->Top());
  On("Btn_Simul_Apply_IIR", (W & (1U << 16)) != 0);
  On("Btn_Simul_Pulse_Pro", (W & (1U << 18)) != 0);
}

// Family 18: the aliasing correction words.
void Aliasing_Panel() {
  // Both words are read once, so every field below comes from the same pair of values.
  const Integer A1 = Aliasing_Ctrl_1, A2 = Aliasing_Ctrl_2;
  // The panel's width follows the Accept button's right edge plus a 10-pixel margin.
  Width("Pnl_Aliasing_Define", Right("Btn_Aliasing_Define_Accept") + 10);
  // Bits 8 to 15 of A1 hold the ratio code, and only 15, 20, 30 and 40 map to a button. For
  // example, A1 = 0x1E00 gives 30, which selects x3.
  const std::uint32_t Ratio = (U(A1) >> 8) & 0xFF;
  Choose({"Btn_Alia_x1", "Btn_Alia_x2", "Btn_Alia_x3", "Btn_Alia_x4"},
         Ratio == 15 ? "Btn_Alia_x1" : Ratio == 20 ? "Btn_Alia_x2" : Ratio == 30 ? "Btn_Alia_x3" : Ratio == 40 ? "Btn_Alia_x4" : "");
  // A five-bit field, bits 25 to 29 of A1, so the shown length runs from 0 to 31.
  Value("Btn_alia_Jump_Filter_Length", static_cast<double>((U(A1) & 0x3E000000U) >> 25));
  Value("Btn_Alia_Refer_Filter_Length", static_cast<double>((U(A1) >> 16) & 0xFF));
  Value("Btn_alia_Hyster_Jump", static_cast<double>((U(A2) >> 16) & 0xFF));
  // The gate button's maximum follows the current Nb_Gates and is set before its value. The value
  // is a ten-bit field, bits 6 to 15 of A2, so 0 to 1023.
  if (TNy_Value_Button* G = Val("Btn_alia_Refer_Gate")) {
    if (G->Max() != Nb_Gates) G->SetMax(Nb_Gates);
    Value(G, static_cast<double>((U(A2) & 0xFFC0) >> 6));
  }
  Value("Btn_alia_Jump_Scale", static_cast<double>((U(A2) >> 24) & 15));
  // The method sits in bits 2 and 3 of A1. Codes 2 and 3 leave both method buttons as they were
  // and show neither method panel below.
  const std::uint32_t Method = (U(A1) >> 2) & 3;
  if (Method == 0 || Method == 1) {
    On("Btn_Alia_Method_Prf", Method == 0);
    On("Btn_Alia_Method_Jump", Method == 1);
  }
  // When bit 1 of A1 is clear, correction is off: the sub-panels go, the close buttons rise to the
  // PRF panel's top, and the height is taken after that move because Bottom reads the new
  // position.
  if (!Bit(A1, 1)) {  // correction off
    for (const char* N : {"Pnl_Alia_Prf", "Pnl_Alia_Jump", "Btn_Alia_Show_Uncorrected", "Btn_Alia_Show_Corrected",
                          "Btn_Alia_Show_Reference"})
      Show(N, false);
    if (TControl* Prf = Ctl("Pnl_Alia_Prf")) {
      Top("Btn_Aliasing_Define_Cancel", Prf->Top());
      Top("Btn_Aliasing_Define_Accept", Prf->Top());
    }
    Height("Pnl_Aliasing_Define", Bottom("Btn_Aliasing_Define_Accept") + 10);
    On("Btn_Aliasing_Auto_Correct", false);
    Caption("Btn_Aliasing_Auto_Correct", "Enable");
    Label("Lbl_Alia_Correction", "OFF");
    return;
  }
  On("Btn_Aliasing_Auto_Correct", true);
  Caption("Btn_Aliasing_Auto_Correct", "Disable");
  Label("Lbl_Alia_Correction", "ON");
  // With correction on, Cancel and Accept sit 20 pixels under the corrected-profiles button. The
  // panel then ends 10 pixels under Cancel, measured after the move.
  Top("Btn_Aliasing_Define_Cancel", Bottom("Btn_Alia_Show_Corrected") + 20);
  Top("Btn_Aliasing_Define_Accept", Bottom("Btn_Alia_Show_Corrected") + 20);
  Height("Pnl_Aliasing_Define", Bottom("Btn_Aliasing_Define_Cancel") + 10);
  // In model 5000 group mode the uncorrected view is hidden, and the corrected view stays visible
  // but cannot be used.
  const bool G = Model_5000_Group_Mode();
  Show("Btn_Alia_Show_Uncorrected", !G);
  Show("Btn_Alia_Show_Corrected", true);
  Usable("Btn_Alia_Show_Corrected", !G);
  On("Btn_Alia_Show_Uncorrected", Bit(A2, 0));
  On("Btn_Alia_Show_Corrected", Bit(A2, 1));
  // The multi-jump filter controls are hidden first. They come back only for the PRF method with
  // the corrected view on, and the length read-out only when bit 24 of A1 is also set.
  for (const char* N : {"Btn_Alia_Multi_Jump_Filter", "Btn_alia_Jump_Filter_Length", "Lbl_alia_flt_Ref"}) Show(N, false);
  if (Method == 0) {
    Show("Pnl_Alia_Prf", true);
    Left("Pnl_Alia_Prf", 10);
    Show("Pnl_Alia_Jump", false);
    Show("Btn_Alia_Show_Reference", !G);
    On("Btn_Alia_Show_Reference", Bit(A2, 2));
    if (Bit(A2, 1)) {
      Show("Btn_Alia_Refer_Filter", true);
      Show("Btn_Alia_Multi_Jump_Filter", true);
      On("Btn_Alia_Multi_Jump_Filter", Bit(A1, 24));
      if (Bit(A1, 24)) {
        Show("Btn_alia_Jump_Filter_Length", true);
        Show("Lbl_alia_flt_Ref", true);
      }
      // Bit 4 of A1 shows the filter panel. Bit 5 then chooses median filtering over moving
      // average.
      On("Btn_Alia_Refer_Filter", Bit(A1, 4));
      Show("Pnl_Alia_Filter", Bit(A1, 4));
      if (Bit(A1, 4)) {
        On("Btn_Alia_MA_Filtering", !Bit(A1, 5));
        On("Btn_Alia_Med_Filtering", Bit(A1, 5));
      }
    } else {
      for (const char* N : {"Btn_Alia_Refer_Filter", "Pnl_Alia_Filter", "Btn_Alia_Multi_Jump_Filter",
                            "Btn_alia_Jump_Filter_Length", "Lbl_alia_flt_Ref"})
        Show(N, false);
    }
  } else if (Method == 1) {
    // The jump method shows its own panel at left 10 and offers no reference view.
    Show("Pnl_Alia_Prf", false);
    Show("Pnl_Alia_Jump", true);
    Left("Pnl_Alia_Jump", 10);
    Show("Btn_Alia_Show_Reference", false);
  }
  // For the PRF method with Measured_Data 1 or 2, the two views become the echoes of the two PRFs
  // and the reference view is hidden. This overrides what the method branch showed.
  if (Method == 0 && (Measured_Data == 1 || Measured_Data == 2)) {
    Show("Btn_Alia_Show_Reference", false);
    Caption("Btn_Alia_Show_Uncorrected", "Show echo of first PRF");
    Caption("Btn_Alia_Show_Corrected", "Show echo of second PRF");
  } else {
    Caption("Btn_Alia_Show_Uncorrected", "Show uncorrected profiles");
    Caption("Btn_Alia_Show_Corrected", "Show corrected profiles");
  }
}

// Family 21: the external trigger.
void Trigger_Panel() {
  const Integer T = Trigger_Mode;
  // The model-specific buttons start hidden. Model 4000 shows them with its sync line chosen by
  // bit 17 of IO_definition, and model 5000 shows only the simultaneous button.
  Show("Btn_Trig_mpx_simultaneous", false);
  Show("Btn_KEL4000_Trig_Sync1", false);
  Show("Btn_KEL4000_Trig_Sync2", false);
  if (Kel_Model == 4000) {
    Show("Btn_Trig_mpx_simultaneous", true);
    Choose({"Btn_KEL4000_Trig_Sync1", "Btn_KEL4000_Trig_Sync2"},
           Bit(IO_definition, 17) ? "Btn_KEL4000_Trig_Sync2" : "Btn_KEL4000_Trig_Sync1");
  } else if (Kel_Model == 5000) {
    Show("Btn_Trig_mpx_simultaneous", true);
  }
  // Counts holds the controls of trigger modes 0 and 1, and Waits those of mode 2. Both lists are
  // hidden before the switch shows one of them.
  static constexpr const char* Counts[] = {"Btn_Trigger_PreTrig",   "Lbl_Pre_Trigger",        "Lbl_Trigger_Wait",
                                           "Lbl_Trigger_Wait_2",    "Btn_Trigger_Wait",       "Btn_Trigger_Nb_Profiles",
                                           "Lbl_Trigger_Record",    "Btn_Trigger_Nb_Sequences", "Lbl_Trigger_Repeat"};
  static constexpr const char* Waits[] = {"Btn_Trig_Only_First", "Btn_Trig_between_Profile", "Btn_Trig_between_Channel",
                                          "Btn_Trig_between_Sequence"};
  // All three mode buttons go off here. A mode code of 3 reaches the default branch, so it leaves
  // them all off with both lists hidden.
  Choose({"Btn_Trig_mpx_off", "Btn_Trig_mpx_simultaneous", "Btn_Trig_mpx_sequential"}, "");
  for (const char* N : Counts) Show(N, false);
  for (const char* N : Waits) Show(N, false);
  // Bits 14 and 15 of Trigger_Mode give the mode. For example, T = 0x8000 gives 2, the sequential
  // mode.
  switch ((U(T) >> 14) & 3) {
    case 0:
    case 1:
      On(((U(T) >> 14) & 3) == 0 ? "Btn_Trig_mpx_off" : "Btn_Trig_mpx_simultaneous", true);
      for (const char* N : Counts) Show(N, true);
      // The wait time can be set only when no pre-trigger profiles are asked for.
      Usable("Btn_Trigger_Wait", Pre_Trigger_Nb_Profiles == 0);
      Value("Btn_Trigger_PreTrig", Pre_Trigger_Nb_Profiles);
      Value("Btn_Trigger_Nb_Profiles", Trigger_Nb_Profiles);
      Value("Btn_Trigger_Wait", Trigger_Wait_ms);
      Value("Btn_Trigger_Nb_Sequences", Trigger_Nb_Sequences);
      break;
    case 2: {
      On("Btn_Trig_mpx_sequential", true);
      // The wait choices stack from top 20, each 20 pixels under the previous one's new bottom.
      // With 30-pixel buttons the tops are 20, 70, 120 and 170.
      int Y = 20;
      for (const char* N : Waits) {
        Show(N, true);
        Top(N, Y);
        Y = Bottom(N) + 20;
      }
      // Only-first is on when bits 11 to 13 are all clear. Each of the other three follows its own
      // bit.
      On("Btn_Trig_Only_First", (U(T) & 0x3800U) == 0);
      On("Btn_Trig_between_Profile", Bit(T, 11));
      On("Btn_Trig_between_Channel", Bit(T, 12));
      On("Btn_Trig_between_Sequence", Bit(T, 13));
      break;
    }
    default:
      break;
  }
  On("Btn_External_Trigger_Enabled", Bit(T, 1));
  On("Btn_Trigger_BNC_High", !Bit(T, 2));
  On("Btn_Trigger_BNC_Low", Bit(T, 2));
  On("Btn_Trigger_Keep_All_Profiles", Bit(T, 4));
  // The Accept button's height is read once and used by both layouts.
  const int Accept_Height = Height_Of("Btn_Pnl_Trigger_Accept");
  On("Btn_Trigger_Auto_Record", Bit(T, 5));
  Show("Pnl_Auto_Trigger", Bit(T, 5));
  if (!Bit(T, 5)) {
    // For example, with the mode panel ending at 300 and a 25-pixel Accept button, the panel is
    // 345 high and Cancel's top is 310.
    Height("Pnl_Trigger", Bottom("Pnl_Trigger_Mode") + 20 + Accept_Height);
    Top("Btn_Pnl_Trigger_Cancel", Bottom("Pnl_Trigger_Mode") + 10);
  } else {
    Height("Pnl_Trigger", Bottom("Pnl_Trigger_Mode") + Height_Of("Pnl_Auto_Trigger") + 30 + Accept_Height);
    Top("Btn_Pnl_Trigger_Cancel", Bottom("Pnl_Auto_Trigger") + 10);
  }
  // Accept is aligned on Cancel only after Cancel has been moved.
  if (TControl* Cancel = Ctl("Btn_Pnl_Trigger_Cancel")) Top("Btn_Pnl_Trigger_Accept", Cancel->Top());
  // In cine mode the record counter button keeps what it shows.
  if (!Cine_Mode) Value("Btn_Trigger_Extension_Counter", Trigger_Record_Counter_Start);
  if (auto* E = Panels::Host_Control<TEdit>("Edit_Trigger_Root_File_Name"); E && E->Text() != Trigger_Root_FileName)
    E->SetText(Trigger_Root_FileName);
  Label("Lbl_Trigger_Root_Dir", Data_Write_Directory);
  On("Btn_Trig_Ascii_Record_All", Bit(Record_Format, 1));
  On("Btn_Trig_Ascii_Record_Statistic", Bit(Record_Format, 2));
}

// Family 23: the gain curve being defined.
void Tgc_Panel() {
  TNy_Value_Button* Start = Val("Btn_Tgc_Start");
  const bool Custom = Tgc_Mode == 3;
  // Mode 2 hides the start value, only mode 1 has an end value, and mode 3, custom, edits one
  // cell.
  Show(Start, Tgc_Mode != 2);
  Show("Btn_Tgc_End", Tgc_Mode == 1);
  Show("Btn_Tgc_Auto_Recompute", Tgc_Mode == 2);
  Show("Btn_Tgc_Custom_Help", Custom);
  Show("Btn_Tgc_Force_All", Custom);
  // In custom mode the start button is relabelled and shows the cell's gain in Yellow; otherwise
  // it shows the start gain in White.
  if (Start && Tgc_Mode != 2) {
    const String Text = Custom ? "Cell Value [dB]" : "Start [dB]";
    if (Start->Caption() != Text) Start->SetCaption(Text);
    const TColor Colour = Custom ? Yellow : White;
    if (Start->Caption_Color() != Colour) Start->SetCaption_Color(Colour);
    Value(Start, Tgc_Code_To_dB(Custom ? Tgc_Cell : Tgc_Start));
  }
  if (Tgc_Mode == 1) Value("Btn_Tgc_End", Tgc_Code_To_dB(Tgc_End));
  // The combo's item index is Tgc_Mode itself, so its items must be listed in mode-code order.
  if (auto* Combo = Panels::Host_Control<TComboBox>("Combo_Tgc_Mode"); Combo && Combo->ItemIndex() != Tgc_Mode)
    Combo->SetItemIndex(Tgc_Mode);
  // Bit 4 of the model's function word marks the dynamic extender. While it is on, both TGC
  // display buttons are hidden.
  const bool Extender = (Kel_Model == 4000 && Bit(KEL4000_Mod_Fct1, 4)) || (Kel_Model == 5000 && Bit(KEL5000_Mod_Fct1, 4));
  Show("Btn_Tgc_Display_Profile_Tgc", !Extender);
  Show("Btn_Tgc_Display_Echo_Tgc", !Extender);
  // Only Measured_Data 34 and 35 decide which display is on. Any other value leaves both buttons
  // as they were.
  if (Measured_Data == 34 || Measured_Data == 35) {
    On("Btn_Tgc_Display_Profile_Tgc", Measured_Data == 34);
    On("Btn_Tgc_Display_Echo_Tgc", Measured_Data == 35);
  }
}

// Family 24: the ASCII files a recording adds.
void Ascii_Options() {
  // These are the same Record_Format bits that the trigger panel's two ASCII buttons show.
  On("Btn_Ascii_Record_All", Bit(Record_Format, 1));
  On("Btn_Ascii_Record_Statistic", Bit(Record_Format, 2));
}

// Family 25: the PRF sweep of the artefact search, while its panel is shown.
void Artefact_Search_Panel() {
  // While the panel is hidden, its controls are not refreshed at all.
  if (!Shown("Pnl_Artefact_Search")) return;
  const Integer R = Prf_Periode_us_Sweep_Range, T = Prf_Periode_us_Sweep_Time;
  // Range codes 5, 10 and 20, and time codes 500, 1000 and 5000, each select one button. Any other
  // code leaves its group all off.
  Choose({"Btn_SweepPRF_Range_Fine", "Btn_SweepPRF_Range_Medium", "Btn_SweepPRF_Range_Large"},
         R == 5 ? "Btn_SweepPRF_Range_Fine" : R == 10 ? "Btn_SweepPRF_Range_Medium" : R == 20 ? "Btn_SweepPRF_Range_Large" : "");
  Choose({"Btn_SweepPRF_Time_Fast", "Btn_SweepPRF_Time_Medium", "Btn_SweepPRF_Time_Slow"},
         T == 500 ? "Btn_SweepPRF_Time_Fast" : T == 1000 ? "Btn_SweepPRF_Time_Medium" : T == 5000 ? "Btn_SweepPRF_Time_Slow" : "");
  // In multi-dimensional mode the panel widens to hold the show panel. Measured_Data 40 or 60
  // selects frequencies, and 41 or 61 selects echoes.
  if (Multi_Dimensional()) {
    Show("Pnl_Artefact_Show", true);
    Width("Pnl_Artefact_Search", Right("Pnl_Artefact_Show") + 10);
    const Integer M = Measured_Data;
    Choose({"Btn_Artefact_Show_Frequencies", "Btn_Artefact_Show_Echoes"},
           M == 40 || M == 60 ? "Btn_Artefact_Show_Frequencies" : M == 41 || M == 61 ? "Btn_Artefact_Show_Echoes" : "");
  } else {
    Show("Pnl_Artefact_Show", false);
    Width("Pnl_Artefact_Search", Right("Btn_Artefact_Search_Start") + 10);
  }
}

// Family 28: the sound-speed measurement.
void Sound_Speed_Panels() {
  Value("Btn_Sound_Speed_ExpectValue", Sound_Speed);
  Value("Btn_Sound_Speed_Dist", Sound_Speed_Dist / 100.0);
  // Freq_Emi is divided by 1000 and shown with one decimal; for example, 4000 reads "4.0 MHz".
  Label("Lbl_Sound_Speed_Freq", "Current US Frequency  : " + Fixed_1(Freq_Emi / 1000.0) + " MHz");
  if (Kel_Model == 3000 || Kel_Model == 3010) {
    Show("Btn_Sound_Speed_Transmission_Mode", true);
  } else if (Kel_Model == 4000 || Kel_Model == 5000) {
    Show("Btn_Sound_Speed_Transmission_Mode", false);
    On("Btn_Sound_Speed_Echo_Mode", true);
  }
  // These two lines set both mode buttons from bit 1 of Channel_Mod_Fct, whatever the model branch
  // above turned on.
  On("Btn_Sound_Speed_Echo_Mode", Bit(Channel_Mod_Fct, 1));
  On("Btn_Sound_Speed_Transmission_Mode", !Bit(Channel_Mod_Fct, 1));
  // Outside Measured_Data 4, the replay's sound-speed state is reported ended and the panel is
  // left alone.
  if (Measured_Data != 4) {
    Usf_Panels::Sound_Speed_Replay_Ended();
    return;
  }
  if (Usf_Panels::Sound_Speed_Panel_Left()) return;  // left for the rest of this replay
  Show("Pnl_Sound_Speed_2", true);
  if (TControl* P = Ctl("Pnl_Sound_Speed_2")) P->BringToFront();
  static constexpr const char* Views[] = {"Btn_Sound_Speed_Show_Echo", "Btn_Sound_Speed_Show_Phase",
                                          "Btn_Sound_Speed_Show_Measures"};
  auto Results = [](bool V) {
    Show("Pnl_Sound_Speed_Value", V);
    Show("Btn_Sound_Speed_Keep", V);
  };
  // Mode 0 shows only the calibrate hint. Modes 1 and 2 offer the views with echo or phase
  // selected. Mode 3 selects measures and shows the results, keeping the visibility of the hint
  // and the views as it was.
  switch (Sound_Speed_Mode_Fct) {
    case 0:
      Show("Lbl_Sound_Speed_Calibrate", true);
      for (const char* N : Views) Show(N, false);
      Results(false);
      break;
    case 1:
    case 2:
      Show("Lbl_Sound_Speed_Calibrate", false);
      for (const char* N : Views) Show(N, true);
      Choose({"Btn_Sound_Speed_Show_Echo", "Btn_Sound_Speed_Show_Phase", "Btn_Sound_Speed_Show_Measures"},
             Sound_Speed_Mode_Fct == 1 ? "Btn_Sound_Speed_Show_Echo" : "Btn_Sound_Speed_Show_Phase");
      Results(false);
      break;
    case 3:
      Choose({"Btn_Sound_Speed_Show_Echo", "Btn_Sound_Speed_Show_Phase", "Btn_Sound_Speed_Show_Measures"},
             "Btn_Sound_Speed_Show_Measures");
      Results(true);
      break;
    default:
      break;
  }
}

namespace {

void Raw_IQ_Panel() {
  Value("Btn_Acqui_IQ_Nprf", Acqui_IQ_Nprf);
  Value("Btn_Acqui_IQ_Nb_Gates", Acqui_IQ_Nb_Gates);
}

void Beam_Field_Panel() {
  // The stored values are scaled for display; for example, Usf_Width 125 shows 12.5 and Usf_Step
  // 250 shows 2.5.
  Value("Btn_Usf_Width", Usf_Width * 0.1);
  Value("Btn_Usf_Step", Usf_Step * 0.01);
  Value("Btn_Usf_Slice_Depth", USF_Slice_Depth);
  Value("Btn_Usf_Xorg", Usf_Xorg * 0.1);
  Value("Btn_Usf_Yorg", Usf_Yorg * 0.1);
  // The slice list shows only when Usf_Mode is non-zero. Save and the two display buttons need at
  // least one slice; Remove needs a selected one.
  Show("List_Usf_Slices", Usf_Mode != 0);
  Show("Lbl_Usf_Known_Slices", Usf_Mode != 0);
  const auto* List = Panels::Host_Control<TListBox>("List_Usf_Slices");
  const bool Any = List && List->Count() > 0;
  for (const char* N : {"Btn_Usf_Save", "Btn_Usf_Show_Div", "Btn_Usf_Show_atte"}) Show(N, Any);
  Show("Btn_Usf_Remove_Slice", List && List->ItemIndex() >= 0);
}

// In multi-dimensional mode, depths come from the MD_Depths table for gates 1 to Max_Gates, with
// 0.0 outside that range. Otherwise they are computed from the gate number and Skip_Gate.
double Gate_Depth_mm(int Gate) {
  if (Multi_Dimensional()) return Gate >= 1 && Gate <= Max_Gates ? MD_Depths[static_cast<std::size_t>(Gate)] : 0.0;
  return Compute::No_Gate_To_Depth_mm(Gate, Skip_Gate);
}

void Extraction_Panel() {
  Value("Btn_Extract_Gate_From", Flt_First_Gate);
  Value("Btn_Extract_Gate_To", Flt_Last_Gate);
  Label("Lbl_Extract_Gate_mm", "(from " + Fixed_1(Gate_Depth_mm(Flt_First_Gate)) + "mm to " +
                                   Fixed_1(Gate_Depth_mm(Flt_Last_Gate)) + "mm)");
  // The depth read-out takes the width of its text; the panel widens to hold it.
  if (const TControl* P = Ctl("Pnl_Extract_Data_From_File"); P && Right("Lbl_Extract_Gate_mm") + 10 > P->Width())
    Width("Pnl_Extract_Data_From_File", Right("Lbl_Extract_Gate_mm") + 10);
  Value("Btn_Extract_Profile_From", Flt_First_Profile);
  Value("Btn_Extract_Profile_To", Flt_Last_Profile);
  Value("Btn_Extract_Block_From", Flt_First_Block);
  Value("Btn_Extract_Block_To", Flt_Last_Block);
  Value("Btn_Extract_Channel_From", Flt_First_Channel);
  Value("Btn_Extract_Channel_To", Flt_Last_Channel);
  // Each entry pairs a range's limit and all buttons with its From and To value buttons.
  struct TRange {
    const char *Limit, *All, *From, *To;
  };
  static constexpr TRange Ranges[] = {
      {"Btn_Extract_Gates", "Btn_Extract_All_Gates", "Btn_Extract_Gate_From", "Btn_Extract_Gate_To"},
      {"Btn_Extract_Profiles", "Btn_Extract_All_profiles", "Btn_Extract_Profile_From", "Btn_Extract_Profile_To"},
      {"Btn_Extract_Blocks", "Btn_Extract_All_blocks", "Btn_Extract_Block_From", "Btn_Extract_Block_To"},
      {"Btn_Extract_Channels", "Btn_Extract_All_Channels", "Btn_Extract_Channel_From", "Btn_Extract_Channel_To"}};
  // Bit b of Extract_Flt_Flag limits range b: 0 for gates, 1 for profiles, 2 for blocks and 3 for
  // channels. From and To can be used only when the range is limited.
  for (int b = 0; b < 4; ++b) {
    const bool Set = Bit(Extract_Flt_Flag, b);
    On(Ranges[b].Limit, Set);
    On(Ranges[b].All, !Set);
    Usable(Ranges[b].From, Set);
    Usable(Ranges[b].To, Set);
  }
}

// One sync line (its first bit: 0 for line 1, 8 for line 2): an input shows its input
// button on and no pulse choice; an output its pulse choices.
void Sync_Line(int Line, int First_Bit) {
  const String L = IntToStr(Line);
  const bool Output = Bit(IO_definition, First_Bit);
  On("Btn_KEL4000_Sync" + L, !Output);
  const char* Pulses[] = {"_Pulse_PRF", "_Pulse_gates", "_Pulse_Pro"};
  for (int k = 0; k < 3; ++k) {
    const String N = "Btn_KEL4000_Sync" + L + Pulses[k];
    Show(N, Output);
    // Hidden pulse buttons keep the status they had.
    if (Output) On(N, Bit(IO_definition, First_Bit + 1 + k));
  }
}

void Sync_Panel() {
  // When bit 16 of IO_definition is set, both sync lines and their titles are hidden and nothing
  // else is refreshed.
  if (Bit(IO_definition, 16)) {
    for (const char* N : {"Pnl_KEL4000_Sync1", "Pnl_KEL4000_Sync2", "Lbl_KEL4000_Sync1", "Lbl_KEL4000_Sync2"})
      Show(N, false);
    return;
  }
  for (const char* N : {"Pnl_KEL4000_Sync1", "Pnl_KEL4000_Sync2", "Lbl_KEL4000_Sync1", "Lbl_KEL4000_Sync2"}) Show(N, true);
  Sync_Line(1, 0);
  Sync_Line(2, 8);
  // The close button's width is read first so that its new left can align its right edge.
  const int Close_Width = Ctl("Btn_Pnl_Sync_Close") ? Ctl("Btn_Pnl_Sync_Close")->Width() : 0;
  // Model 5000 has a third line, so its panel is the one that sets the widths.
  const char* Last = Kel_Model == 5000 ? "Pnl_KEL5000_Sync3" : "Pnl_KEL4000_Sync2";
  Show("Pnl_KEL5000_Sync3", Kel_Model == 5000);
  Show("Lbl_KEL5000_Sync3", Kel_Model == 5000);
  // For example, with the last panel's right edge at 400 and an 80-pixel close button, the panel
  // is 410 wide and the close button's left is 320.
  Width("Pnl_Sync_Definition", Right(Last) + 10);
  Width("Lbl_Sync_Definition", Right(Last) - 10);  // the title spans the panel it is in
  Left("Btn_Pnl_Sync_Close", Right(Last) - Close_Width);
  if (Kel_Model == 5000) {
    On("Btn_KEL5000_Sync3_Out", Bit(IO_definition, 15));
    On("Btn_KEL5000_Sync3_In", !Bit(IO_definition, 15));
  }
}

}  // namespace

// Family 31.
void IQ_Beam_Field_Extraction_And_Sync_Panels() {
  Raw_IQ_Panel();
  Beam_Field_Panel();
  Extraction_Panel();
  Sync_Panel();
}

}  // namespace Affi_Kel::Tools_Refresh
