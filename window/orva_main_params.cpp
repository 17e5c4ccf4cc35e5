// The acquisition parameter panels of the operator window (see orva_main_params.h).
//
// Every handler follows one road: it writes the control's value into the current
// channel's variables, derives the dependent parameters (Compute_Para, or the
// multi-dimensional set-up in the VIZ 2D/3D modes), refreshes the window and, where
// the instrument must follow at once, posts a restart. Inside a modal panel a posted
// restart waits: the dispatcher that opened the panel decides when it closes.
#include "window/orva_main_params.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Value_Button.h"
#include "platform/text/SysUtils.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Compute.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Para_Snapshot.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "state/Uti.h"
#include "window/Affi_Kel.h"
#include "window/Panel_Placement.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace Orva_Main_Params {

namespace {

constexpr double Pi = 3.14159265358979323846;

// ---- the road of a handler ----

void Derive() { Parameter::Compute_Para(); }
// The multi-dimensional set-up; its answer (negative: the geometry is refused).
int Derive_MD() { return Services::MD.Init_VIZ_MD_Mode(); }
void Refresh() { Affi_Kel::Update_Button_Value(); }
void Restart() { Post_Command(2); }

bool Bit(Integer Word, int No) { return ((static_cast<std::uint32_t>(Word) >> No) & 1U) != 0; }
void Put_Bit(Integer& Word, int No, bool On) {
  const auto Mask = static_cast<Integer>(1U << No);
  Word = On ? (Word | Mask) : (Word & ~Mask);
}

String Name_Of(TObject* Sender) {
  const auto* C = dynamic_cast<TComponent*>(Sender);
  return C ? C->Name() : String();
}
// The fast copies of the VIZ 2D/3D panel's controls end in "_2".
bool Is_Fast_Copy(TObject* Sender) {
  const String N = Name_Of(Sender);
  return N.size() > 2 && N.compare(N.size() - 2, 2, "_2") == 0;
}

double Value_Of(TObject* Sender) {
  const auto* B = dynamic_cast<TNy_Value_Button*>(Sender);
  return B ? B->Value() : 0.0;
}
Integer Int_Of(TObject* Sender) {
  const auto* B = dynamic_cast<TNy_Value_Button*>(Sender);
  return B ? B->IntValue() : 0;
}
String Text_Of(TObject* Sender) {
  const auto* C = dynamic_cast<TComboBox*>(Sender);
  return C ? C->Text() : String();
}
int Item_Of(TObject* Sender) {
  const auto* C = dynamic_cast<TComboBox*>(Sender);
  return C ? C->ItemIndex() : -1;
}
bool Is_On(TObject* Sender) {
  const auto* B = dynamic_cast<TNy_Button*>(Sender);
  return B != nullptr && B->Status() == Btn_On;
}
// A one-shot button goes back to off as its handler starts.
void Back_Off(TObject* Sender) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
}

// ---- conversions ----

// dB (-40..40) to the gain code 0..255.
Integer Gain_Code(double dB) { return static_cast<Integer>(std::clamp<Int64>(Round((dB + 40) * 127.5 / 40), 0, 255)); }
// A velocity scale factor to thousandths of a radian within 316..3141.
Integer Scale_Of(double Factor, double Full_Range) {
  return static_cast<Integer>(std::clamp<Int64>(Round(Factor * Full_Range), 316, 3141));
}
// Duration of the burst in ns (0 without an emission frequency).
double Burst_ns() { return Freq_Emi > 0 ? Burst_Length * 1000000.0 / Freq_Emi : 0.0; }

// Parameter slot of a channel's block, nullptr when the channel has no block.
Integer* Slot(int Channel, int No) {
  const std::size_t i = static_cast<std::size_t>(Channel - 1) * 256 + static_cast<std::size_t>(No);
  return Channel >= 1 && i < Channels_Para_Fct.size() ? &Channels_Para_Fct[i] : nullptr;
}

// ---- algorithms shared by several controls ----

// Velocity scale factor of the single-beam panels; in gate-spectrum mode snapped to
// what the spectrum can show.
void Set_Scale_Angle(double Factor) {
  Scale_Angle = Scale_Of(Factor, 3141);
  if (Measured_Data == 32) {
    const Integer j = std::max<Integer>(1, Scale_Angle / 785);
    switch (Nb_Tir_FFT) {
      case 64:
      case 128:
      case 256: Scale_Angle = j == 1 ? 785 : j == 2 ? 1571 : 3141; break;
      case 512: Scale_Angle = j <= 2 ? 1571 : 3141; break;
      default: break;
    }
  }
}

// Single-beam gate spacing: a change smaller than one A/D sample (an unchanged value
// too) moves the spacing by exactly one sample.
void Set_Resolution_mm(double X) {
  if (Freq_AD <= 0 || Sound_Speed <= 0) return;
  const double k = Bit(Channel_Mod_Fct, 1) ? 2.0 : 1.0;
  const double X_Inc = Sound_Speed / (k * Freq_AD);
  const double X_Old = Sound_Speed * (Skip_Gate + 1) / (k * Freq_AD);
  if (std::fabs(X - X_Old) > X_Inc)
    Skip_Gate += static_cast<Integer>(Round((X - X_Old) / X_Inc));
  else
    Skip_Gate += X < X_Old ? -1 : 1;
  Skip_Gate = std::clamp(Skip_Gate, Skip_Gate_Min, std::max(Skip_Gate_Min, Skip_Gate_Max));
  Resolution_ns = static_cast<Integer>(Round((Skip_Gate + 1) * 1000000.0 / Freq_AD));
}

// The sensitivity levels of the five combo items.
constexpr Integer Sensitivity_Levels[] = {2, 4, 8, 12, 20};
void Set_Sensitivity(int Item) {
  if (Item >= 0 && Item < 5) Sig_Min = Sensitivity_Levels[Item];
}

// Sampling-volume choice: item 1..6 selects analog filter 0..5 when the filter's time
// holds the burst; otherwise the operator is told and the combo goes back to item 0.
constexpr double Filter_Time_ns[] = {5000, 2400, 1600, 1200, 1000, 800};
void Choose_Sampling_Volume(TObject* Sender) {
  const int Item = Item_Of(Sender);
  if (Item < 1 || Item > 6) return;
  if (Filter_Time_ns[Item - 1] >= Burst_ns()) {
    No_Flt_ispPAC = Item - 1;
    Refresh();
    return;
  }
  Services::Info.Show_Info("Warning", "The burst length should be reduced", "", "", "Continue");
  if (auto* C = dynamic_cast<TComboBox*>(Sender)) C->SetItemIndex(0);
  Exit_Panel = 0;  // the parameter panel stays open
}

// Emitting power from the combo's text; with automatic gain the operator is asked
// first, since the gain mode goes back to uniform. False: the operator cancelled.
bool Set_Emitting_Power(TObject* Sender) {
  const Integer Previous = US_Power_Level;
  if (Tgc_Mode == 2) {
    if (Services::Info.Show_Info("Warning", "The TGC is in auto mode. Changing the emitting power",
                        "will modify the TGC mode and amplification ", "Cancel", "Continue") != 1)
      return false;
    Tgc_Mode = 0;
  }
  const String T = Text_Of(Sender);
  if (T == "Low") US_Power_Level = 0;
  else if (T == "Medium") US_Power_Level = 1;
  else if (T == "High") US_Power_Level = 2;
  if (US_Power_Level < Previous) KEL5000_Mod_Fct1 |= 16;
  return true;
}

// Fast PRF and emissions: with simultaneous channels the value goes into every
// included channel's block and the multiplexer restarts.
void Restart_Simultaneous(int Block_Slot, Integer Value) {
  if (!Uti::Mpx_Simultaneous()) {
    Restart();
    return;
  }
  for (int Ch = 1; Ch <= Nb_Max_Channels; ++Ch)
    if (Bit(Mpx_Mode, 3 + Ch))
      if (Integer* S = Slot(Ch, Block_Slot)) *S = Value;
  Post_Command(5);
}

// Raw IQ acquisition: gates x emissions stays within Nb_IQ_Acqui_Max (the record's
// byte count is 16-bit on models 3000 to 4000), the emissions lowered.
void Bound_IQ_Emissions() {
  if (Acqui_IQ_Nb_Gates > 0 && Acqui_IQ_Nprf > Nb_IQ_Acqui_Max / Acqui_IQ_Nb_Gates)
    Acqui_IQ_Nprf = Nb_IQ_Acqui_Max / Acqui_IQ_Nb_Gates;
}

// ---- model 4000 dynamic extender ----

constexpr int Level_Shift = 20;
Integer Extender_Level() { return (KEL4000_Mod_Fct1 >> Level_Shift) & 31; }
void Set_Extender_Level(Integer L) {
  L = std::clamp<Integer>(L, 8, 12);
  KEL4000_Mod_Fct1 = (KEL4000_Mod_Fct1 & ~(Integer{31} << Level_Shift)) | (L << Level_Shift);
  Restart();
}

// ---- panels ----

TNy_Panel* Panel(const String& Name) { return Panels::Host_Control<TNy_Panel>(Name); }

// A parameter panel left with Cancel: everything as it was when the panel opened.
void Cancel_Parameter_Panel(TObject* Sender) {
  Back_Off(Sender);
  if (!Para_Snapshot::Restore()) {
    Current_Channel = Current_Channel_Saved;
    Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  }
  Para_Snapshot::Drop();
  Exit_Panel = 2;
}

// Accept of the manual and VIZ panels: an analog reload where filter or gain changed.
void Note_Analog_Changes() {
  if (No_Flt_ispPAC != No_Flt_ispPAC_Saved) New_IspPAC_Filter = true;
  if (Gain_ispPAC != Gain_ispPAC_Saved) New_IspPAC_Gain = true;
}

// Accept of the assisted and manual panels: the block is written unless recorded
// data depend on it (then the dispatcher asks the operator). In a replay only what
// the operator changed reaches it (Parameter::Store_Current_Block).
void Accept_Parameter_Panel(TObject* Sender, bool Analog) {
  Back_Off(Sender);
  if (No_Block < 2) {
    if (Analog) Note_Analog_Changes();
    Parameter::Store_Current_Block();
  } else if (Current_Channel != Current_Channel_Saved) {
    Parameter::Store_Current_Block();
  }
  Para_Snapshot::Drop();
  Exit_Panel = 1;
}

// Another channel chosen inside a parameter panel; a channel of the other entry mode
// swaps the assisted and manual panels in place.
void Switch_Channel(TObject* Sender, bool From_Manual) {
  const int Item = Item_Of(Sender);
  if (Item < 0) return;
  Parameter::Check_Para_Change();
  Current_Channel = std::clamp(Item + 1, 1, Parameter::Nb_Channel_Blocks());
  Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  Derive();
  Parameter::Store_Current_Block();
  if (From_Manual) Refresh();
  if (Assisted_Mode == From_Manual) {
    TNy_Panel* Open = Panel(From_Manual ? "Pnl_Manual_Parameters" : "Pnl_Auto_Parameters");
    TNy_Panel* Other = Panel(From_Manual ? "Pnl_Auto_Parameters" : "Pnl_Manual_Parameters");
    if (Open && Other) {
      Panels::Free_Mouse_From_Panel();
      Open->SetVisible(false);
      Other->SetVisible(true);
      Other->BringToFront();
      Other->Repaint();
      const auto Top = static_cast<std::size_t>(Current_Open_Panel_Indice);
      if (Top >= 1 && Top < Current_Open_Panel.size() && Current_Open_Panel[Top] == Open)
        Current_Open_Panel[Top] = Other;
      Panels::Force_Mouse_In_Panel(Other);
    }
  }
  if (!From_Manual) Refresh();
}

// ---- handlers ----

// Parameters menu: each entry posts its command.
void Menu_Command(TObject* Sender, int Code) {
  Back_Off(Sender);
  Post_Command(Code);
}

// First gate depth (assisted and manual panels).
void Btn_Premier_Canal_mmNewValue(TObject* Sender) {
  Indice_First_Gate = Compute::Depth_mm_To_Indice_First_Gate(Value_Of(Sender));
  Derive();
  Refresh();
}

// Emission frequency: the fast copy only restarts, the restart derives and refreshes.
void Btn_Freq_EmiNewValue(TObject* Sender) {
  Parameter::Compute_Freq_Emi(Int_Of(Sender));
  if (Name_Of(Sender) != "Btn_Freq_Emi_3") {
    Derive();
    Refresh();
  }
  Restart();
}

// Sound speed of the manual panel; in model 5000 group acquisition it goes to every
// shown channel of the current group.
void Btn_Sound_Speed_1NewValue(TObject* Sender) {
  Sound_Speed = Int_Of(Sender);
  if (Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1 && Current_Group >= 1 && Current_Group <= 4) {
    const Integer W = KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)];
    for (int k = 1; k <= 4; ++k)
      if (Bit(W, 3 + k))
        if (Integer* S = Slot((Current_Group - 1) * 4 + k, 19)) *S = Sound_Speed;
  }
  Derive();
  Refresh();
}

void Btn_Doppler_AngleNewValue(TObject* Sender) {
  Doppler_Angle = Int_Of(Sender);
  Derive();
  Refresh();
}

void Combo_Burst_LengthChange(TObject* Sender) {
  const int N = StrToIntDef(Text_Of(Sender), 0);
  if (N <= 0) return;
  Burst_Length = N;
  Derive();
  Refresh();
  Restart();
}

void Combo_Emitting_PowerChange(TObject* Sender) {
  if (!Set_Emitting_Power(Sender)) {
    Refresh();  // the combo shows the level in force again
    return;
  }
  Derive();
  Refresh();
  Restart();
}

void Btn_Dynamic_ExtenderChange_State(TObject* Sender) {
  if (Is_On(Sender)) {
    Put_Bit(KEL4000_Mod_Fct1, 4, true);
    Put_Bit(Display_Info_Byte, 2, true);  // the level controls are on the fast panel
  } else {
    Put_Bit(KEL4000_Mod_Fct1, 4, false);
  }
  if (Name_Of(Sender) == "Btn_Dynamic_Extender_3")
    Refresh();
  else
    Restart();
}

// "Define TGC": the gain panel over the acquisition, the state it puts back kept.
void Btn_Tgc_Dynamic_ExtenderChange_State(TObject* Sender) {
  Back_Off(Sender);
  Parameter::Save_Tgc_Definition();
  Put_Bit(KEL4000_Mod_Fct1, 0, true);
  if (TNy_Panel* P = Panel("Pnl_Tgc")) {
    P->SetVisible(true);
    P->BringToFront();
    Affi_Kel::Place_Clear_Of_Commands(P);  // the pointer goes where the panel opens
    Panels::Place_Mouse_In_Panel(P);
  }
  Measured_Data = 35;
  Restart();
}

void Btn_Use_Coupling_ParaChange_State(TObject* Sender) {
  Channel_Mod_Fct ^= 4;
  Panels::Free_Mouse_From_Panel();
  Refresh();
  if (Application) Application->ProcessMessages();
  if (TNy_Panel* P = Panel("Pnl_Manual_Parameters"); P && P->Visible()) Panels::Force_Mouse_In_Panel(P);
}

// VIZ 2D/3D: the fast copy restarts without a refresh, the panel's copy refreshes.
void By_Name(TObject* Sender) {
  if (Is_Fast_Copy(Sender))
    Restart();
  else
    Refresh();
}

void Btn_MD_PrfNewValue(TObject* Sender) {
  Prf_Periode_us = Int_Of(Sender);
  if (Derive_MD() == -1) Services::Info.Show_Info("Warning", "Can't reach the depth", "", "", "Continue");
  By_Name(Sender);
}

void Btn_MD_Scale_AngleNewValue(TObject* Sender) {
  const String N = Name_Of(Sender);
  Integer* Target = N.find("Tr1") != String::npos   ? &MD_Scale_Angle_Tr1
                    : N.find("Tr2") != String::npos ? &MD_Scale_Angle_Tr2
                    : N.find("Tr3") != String::npos ? &MD_Scale_Angle_Tr3
                                                     : nullptr;
  if (!Target) return;
  *Target = Scale_Of(Value_Of(Sender), 1000 * Pi);
  Derive_MD();
  By_Name(Sender);
}

// First depth of the VIZ 2D/3D mode; one the geometry refuses is taken back.
void Btn_MD_Premier_Canal_mmNewValue(TObject* Sender) {
  const Integer Previous = MD_Depth_From;
  MD_Depth_From = static_cast<Integer>(Round(100 * Value_Of(Sender)));
  if (Derive_MD() < 0) {
    Services::Info.Show_Info("Do a possible value", "", "", "", "continue");
    MD_Depth_From = Previous;
    Derive_MD();
  }
  Refresh();
  Restart();
}

// VIZ 2D/3D gate spacing, two-way, within the instrument's limits; the button shows
// the spacing obtained.
void Btn_MD_Manual_Resol_mmNewValue(TObject* Sender) {
  if (Freq_AD <= 0 || Sound_Speed <= 0) return;
  const Int64 Skip = Round(Value_Of(Sender) * 2 * Freq_AD / Sound_Speed - 1);
  Skip_Gate = static_cast<Integer>(
      std::clamp<Int64>(Skip, std::max<Integer>(0, Skip_Gate_Min), std::max({0, Skip_Gate_Min, Skip_Gate_Max})));
  if (auto* B = dynamic_cast<TNy_Value_Button*>(Sender)) B->SetValue(Sound_Speed * (Skip_Gate + 1) / (2 * Freq_AD));
  Refresh();
  Restart();
}

// "Define probes": the probe panel with the whole state kept; Cancel restores it.
// Only an entry this handler pushed is popped or dropped.
void Btn_MD_Manual_ProbesChange_State(TObject* Sender) {
  Back_Off(Sender);
  const Integer Depth = Save_Kel_State_Counter;
  Parameter::Save_Current_Kel_State();
  const bool Pushed = Save_Kel_State_Counter > Depth;
  const bool Two = ((Mpx_Mode >> 2) & 3) == 1;
  const int Answer = Panels::Open_Panel(Panel(Two ? "Pnl_VIZ_2D_Probes" : "Pnl_VIZ_3D_Probes"));
  if (Pushed) {
    if (Answer == 2)
      Parameter::Recall_Saved_Kel_State();
    else
      --Save_Kel_State_Counter;
  }
  if (Answer == 1) Parameter::Write_Para_Probe_Geometry(Current_Channel);
  Derive_MD();
  Refresh();
}

void Btn_MD_Manual_Parameters_AcceptChange_State(TObject* Sender) {
  Back_Off(Sender);
  Note_Analog_Changes();
  Para_Snapshot::Drop();
  Exit_Panel = 1;
}

void Btn_Default_Para_Choice(TObject* Sender, bool All) {
  auto* Mine = Panels::Host_Control<TNy_Button>(All ? "Btn_Default_Para_all" : "Btn_Default_Para_ch");
  auto* Other = Panels::Host_Control<TNy_Button>(All ? "Btn_Default_Para_ch" : "Btn_Default_Para_all");
  if (Mine) Mine->SetStatus(Btn_On);
  if (Other) Other->SetStatus(Btn_Off);
}

void Panel_Answer(TObject* Sender, int Answer) {
  Back_Off(Sender);
  Exit_Panel = Answer;
}

// The handlers by the names the form binds.
struct TEntry {
  const char* Name;
  TNotifyEvent Fn;
};

}  // namespace

void Register_Handlers(TFormBindings& B) {
  const TEntry Entries[] = {
      // Parameters menu.
      {"Btn_General_ParametersChange_State", [](TObject* S) { Menu_Command(S, 16); }},
      {"Btn_Force_Default_ParaChange_State", [](TObject* S) { Menu_Command(S, 17); }},
      {"Btn_Save_ParaChange_State", [](TObject* S) { Menu_Command(S, 18); }},
      {"Btn_Recall_ParaChange_State", [](TObject* S) { Menu_Command(S, 19); }},
      {"Btn_Trigger_ParametersChange_State", [](TObject* S) { Menu_Command(S, 21); }},
      {"Btn_KEL4000_SYnc_DefChange_State", [](TObject* S) { Menu_Command(S, 40); }},
      // Default-parameters question.
      {"Btn_Default_Para_allChange_State", [](TObject* S) { Btn_Default_Para_Choice(S, true); }},
      {"Btn_Default_Para_chChange_State", [](TObject* S) { Btn_Default_Para_Choice(S, false); }},
      {"Btn_Default_Para_AcceptChange_State", [](TObject* S) { Panel_Answer(S, 1); }},
      {"Btn_Default_Para_CancelChange_State", [](TObject* S) { Panel_Answer(S, 2); }},
      // Assisted panel.
      {"Btn_Premier_Canal_mmNewValue", Btn_Premier_Canal_mmNewValue},
      {"Btn_DepthNewValue",
       [](TObject* S) {
         User_Depth = Int_Of(S);
         Derive();
         Refresh();
       }},
      {"Btn_User_VelocityNewValue",
       [](TObject* S) {
         User_Velocity = static_cast<Integer>(Round(100 * Value_Of(S)));
         Derive();
         Refresh();
       }},
      {"Bar_Range_Time_Quality_Cursor1_Movement",
       [](TObject* S) {
         if (auto* Bar = dynamic_cast<TNy_Sliding_Bar*>(S)) Quality = std::clamp(Bar->Cursor1_Position(), 0, 1000);
         Derive();
         Refresh();
       }},
      {"Btn_Freq_EmiNewValue", Btn_Freq_EmiNewValue},
      {"Btn_Sound_Speed_2NewValue",
       [](TObject* S) {
         Sound_Speed = Int_Of(S);
         Derive();
         Refresh();
       }},
      {"Btn_Doppler_Angle_2NewValue", Btn_Doppler_AngleNewValue},
      {"Btn_Prf_UnlockedChange_State",
       [](TObject* S) {
         Back_Off(S);
         Force_Prf = false;
         Refresh();
       }},
      {"Btn_Tgc_Fixe_AutoChange_State",
       [](TObject* S) {
         Back_Off(S);
         Tgc_Mode = 2;
         Refresh();
       }},
      {"Combo_Channel_Auto_ParaChange", [](TObject* S) { Switch_Channel(S, false); }},
      {"Btn_Pnl_Auto_Parameters_AcceptChange_State", [](TObject* S) { Accept_Parameter_Panel(S, false); }},
      {"Btn_Pnl_Auto_Parameters_CancelChange_State", Cancel_Parameter_Panel},
      // Manual panel.
      {"Btn_PrfNewValue",
       [](TObject* S) {
         Prf_Periode_us = Int_Of(S);
         Derive();
         Refresh();
         Restart();
       }},
      {"Btn_NprfNewValue",
       [](TObject* S) {
         Nprf = Int_Of(S);
         Derive();
         Refresh();
         Restart();
       }},
      {"Btn_Nb_GatesNewValue",
       [](TObject* S) {
         Nb_Gates = Int_Of(S);
         Derive();
         Refresh();
         Restart();
       }},
      {"Btn_Nb_Gates_DesiredNewValue",
       [](TObject* S) {
         Nb_Gates_Desired = Int_Of(S);
         Derive();
         Refresh();
         Restart();
       }},
      {"Btn_Use_Desired_GatesChange_State",
       [](TObject* S) {
         Put_Bit(Nb_Gates_Mode, 1, Is_On(S));
         Refresh();
       }},
      // The panel's read-outs (depth, velocity scale) follow the value at once, not
      // only after the panel is accepted.
      {"Btn_Resolution_mmNewValue",
       [](TObject* S) {
         Set_Resolution_mm(Value_Of(S));
         Derive();
         Refresh();
         Restart();
       }},
      {"Btn_Scale_AngleNewValue",
       [](TObject* S) {
         Set_Scale_Angle(Value_Of(S));
         Derive();
         Refresh();
         Restart();
       }},
      {"Btn_Sound_Speed_1NewValue", Btn_Sound_Speed_1NewValue},
      {"Btn_Doppler_Angle_1NewValue", Btn_Doppler_AngleNewValue},
      {"Combo_Burst_LengthChange", Combo_Burst_LengthChange},
      {"Combo_Emitting_PowerChange", Combo_Emitting_PowerChange},
      {"Combo_SensitivityChange",
       [](TObject* S) {
         Set_Sensitivity(Item_Of(S));
         Restart();
       }},
      {"Combo_Spatial_FilterChange", Choose_Sampling_Volume},
      {"Btn_Tgc_Opt_OffNewValue",
       [](TObject* S) {
         Tgc_Start = Gain_Code(Value_Of(S));
         Uti::KEL5000_TGC_Force_Show_Channel();
         Refresh();
       }},
      {"Btn_EmiRecChange_State",
       [](TObject*) {
         Channel_Mod_Fct ^= 1;
         Refresh();
       }},
      {"Btn_Use_Coupling_ParaChange_State", Btn_Use_Coupling_ParaChange_State},
      {"Btn_Sound_Speed_WallNewValue",
       [](TObject* S) {
         Sound_Speed_wall = Int_Of(S);
         Derive();
         Refresh();
       }},
      {"Btn_Length_WallNewValue",
       [](TObject* S) {
         Length_Wall = static_cast<Integer>(Round(10 * Value_Of(S)));
         Derive();
         Refresh();
       }},
      {"Btn_Sound_Speed_CouplantNewValue",
       [](TObject* S) {
         Sound_Speed_Couplant = Int_Of(S);
         Derive();
         Refresh();
       }},
      {"Btn_Length_CouplantNewValue",
       [](TObject* S) {
         Length_Couplant = static_cast<Integer>(Round(10 * Value_Of(S)));
         Derive();
         Refresh();
       }},
      {"Btn_Dynamic_ExtenderChange_State", Btn_Dynamic_ExtenderChange_State},
      {"Combo_Channel_Manual_ParaChange", [](TObject* S) { Switch_Channel(S, true); }},
      {"Btn_Pnl_Manual_Parameters_AcceptChange_State", [](TObject* S) { Accept_Parameter_Panel(S, true); }},
      {"Btn_Pnl_Manual_Parameters_CancelChange_State", Cancel_Parameter_Panel},
      // Fast-access panel.
      {"Btn_Prf_2NewValue",
       [](TObject* S) {
         Prf_Periode_us = Int_Of(S);
         Restart_Simultaneous(5, Prf_Periode_us);
       }},
      {"Btn_Nprf_2NewValue",
       [](TObject* S) {
         Nprf = Int_Of(S);
         if (Measured_Data == 29) {
           Acqui_IQ_Nprf = Nprf;
           Bound_IQ_Emissions();
         }
         Restart_Simultaneous(14, Nprf);
       }},
      {"Btn_Nb_Gates_3NewValue",
       [](TObject* S) {
         if (Bit(Nb_Gates_Mode, 1))
           Nb_Gates_Desired = Int_Of(S);
         else
           Nb_Gates = Int_Of(S);
         if (Measured_Data == 29) {
           Acqui_IQ_Nb_Gates = Nb_Gates;
           Bound_IQ_Emissions();
         }
         Restart();
       }},
      {"Btn_Doppler_Angle_3NewValue",
       [](TObject* S) {
         Doppler_Angle = Int_Of(S);
         Restart();
       }},
      {"Btn_Tgc_UniformNewValue",
       [](TObject* S) {
         Tgc_Start = Gain_Code(Value_Of(S));
         Uti::KEL5000_TGC_Force_Show_Channel();
         Restart();
       }},
      {"Btn_Tgc_Dynamic_ExtenderChange_State", Btn_Tgc_Dynamic_ExtenderChange_State},
      {"Sliding_CalageClick", [](TObject*) { Set_Extender_Level(10); }},
      {"Sliding_CalageNew_Cursor1_Position",
       [](TObject* S) {
         if (auto* Bar = dynamic_cast<TNy_Sliding_Bar*>(S))
           Set_Extender_Level(std::clamp(Bar->Cursor1_Position(), 0, 1000) * 4 / 1000 + 8);
       }},
      {"Btn_Calage_Dynam_MoinsChange_State",
       [](TObject* S) {
         Back_Off(S);
         Set_Extender_Level(std::clamp<Integer>(Extender_Level(), 8, 12) - 1);
       }},
      {"Btn_Calage_Dynam_PlusChange_State",
       [](TObject* S) {
         Back_Off(S);
         Set_Extender_Level(std::clamp<Integer>(Extender_Level(), 8, 12) + 1);
       }},
      // VIZ 2D/3D panel and its fast copy.
      {"Btn_MD_Nb_GatesNewValue",
       [](TObject* S) {
         Nb_Gates = Int_Of(S);
         Derive_MD();
         By_Name(S);
       }},
      {"Btn_MD_PrfNewValue", Btn_MD_PrfNewValue},
      {"Btn_MD_NprfNewValue",
       [](TObject* S) {
         Nprf = Int_Of(S);
         Derive_MD();
         By_Name(S);
       }},
      {"Btn_MD_Scale_AngleNewValue", Btn_MD_Scale_AngleNewValue},
      {"Combo_MD_SensitivityChange",
       [](TObject* S) {
         Set_Sensitivity(Item_Of(S));
         By_Name(S);
       }},
      {"Btn_MD_Premier_Canal_mmNewValue", Btn_MD_Premier_Canal_mmNewValue},
      {"Btn_MD_Manual_Resol_mmNewValue", Btn_MD_Manual_Resol_mmNewValue},
      {"Btn_MD_Sound_SpeedNewValue",
       [](TObject* S) {
         Sound_Speed = Int_Of(S);
         Derive_MD();
         Refresh();
       }},
      {"Combo_MD_Burst_LengthChange",
       [](TObject* S) {
         const int N = StrToIntDef(Text_Of(S), 0);
         if (N <= 0) return;
         Burst_Length = N;
         Derive_MD();
         Refresh();
       }},
      {"Combo_MD_Emitting_PowerChange",
       [](TObject* S) {
         if (Set_Emitting_Power(S)) Derive_MD();
         Refresh();
       }},
      {"Btn_MD_TgcNewValue",
       [](TObject* S) {
         Tgc_Start = Gain_Code(Value_Of(S));
         Refresh();
       }},
      {"Btn_MD_V_ScaleNewValue",
       [](TObject* S) {
         const String N = Name_Of(S);
         const auto V = static_cast<Integer>(Round(10 * Value_Of(S)));
         if (N == "Btn_MD_Vx_Scale") MD_Vx_Scale = V;
         else if (N == "Btn_MD_Vy_Scale") MD_Vy_Scale = V;
         else if (N == "Btn_MD_Vz_Scale") MD_Vz_Scale = V;
       }},
      {"Btn_MD_Nb_Skipped_VectorsNewValue",
       [](TObject* S) {
         MD_Nb_Skipped_Vectors = Int_Of(S) - 1;
         Restart();
       }},
      {"Btn_MD_Manual_ProbesChange_State", Btn_MD_Manual_ProbesChange_State},
      {"Btn_MD_Manual_Parameters_AcceptChange_State", Btn_MD_Manual_Parameters_AcceptChange_State},
      {"Btn_MD_Manual_Parameters_CancelChange_State", Cancel_Parameter_Panel},
  };
  for (const TEntry& E : Entries) B.RegisterHandler(E.Name, E.Fn);
}

}  // namespace Orva_Main_Params
