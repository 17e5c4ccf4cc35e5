// The Tools menu's measurement aids beside the gain definition: the search for
// aliasing artefacts by sweeping the pulse period (a panel that stays open over the
// running acquisition), the raw IQ acquisition at the cursor's depth, and the two
// arrows of the floating PRF panel. The engine runs the sweep and the IQ record;
// these handlers set its globals and ask for the command.
#include <algorithm>
#include <vector>

#include "engine/Kel_Init.h"
#include "orva_main_mpx.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/text/SysUtils.h"
#include "platform/vcl/FormLoader.h"
#include "state/Info.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "window/Affi_Kel.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace Tools_Panels {

namespace {

void Back_Off(TObject* Sender) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
}
int Int_Value(TObject* Sender) {
  auto* V = dynamic_cast<TNy_Value_Button*>(Sender);
  return V ? V->IntValue() : 0;
}
void Show(const String& Name, bool V) {
  if (auto* C = Panels::Host_Control(Name)) C->SetVisible(V);
}
void Button_Off(const String& Name) {
  if (auto* B = Panels::Host_Control<TNy_Button>(Name)) B->SetStatus(Btn_Off);
}
void Set_Caption(const String& Name, const String& Text) {
  if (auto* B = Panels::Host_Control<TNy_Button>(Name)) B->SetCaption(Text);
}
// A floating tool panel on top, drawn, the pointer in its middle.
void Show_On_Top(const String& Name) {
  auto* P = Panels::Host_Control<TNy_Panel>(Name);
  if (!P) return;
  P->SetVisible(true);
  P->BringToFront();
  P->Repaint();
  Panels::Place_Mouse_In_Panel(P);
}
void Load_Current_Block() { Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel); }
bool Multi_Dimensional() { return (Mpx_Mode & 4) != 0; }

// ---- artefact search ----

// The channel's block as the search found it. Every restart of the sweep stores the
// settings in use (the echo display among them) into the channel's block, so leaving
// the search puts this copy back before loading it.
std::vector<Integer> Block_Before_Search;
int Channel_Before_Search = 0;

void Load_Block_Before_Search() {
  const std::size_t At = static_cast<std::size_t>(Channel_Before_Search - 1) * Para_Block_Size;
  if (Channel_Before_Search == Current_Channel && Block_Before_Search.size() == Para_Block_Size &&
      Channel_Before_Search >= 1 && At + Para_Block_Size <= Channels_Para_Fct.size())
    std::copy(Block_Before_Search.begin(), Block_Before_Search.end(), Channels_Para_Fct.begin() + At);
  Block_Before_Search.clear();
  Load_Current_Block();
}

// The sweep stops: "Start" back on its button.
void Stop_Sweep() {
  Set_Caption("Btn_Artefact_Search_Start", "Start");
  Prf_Periode_us_Sweep_Mode = false;
}

void Close_Search_Panel() {
  Button_Off("Btn_Artefact_Search");
  Stop_Sweep();
  Show("Pnl_Artefact_Search", false);
}

// "Search artefacts": the settings in use are stored in the channel's block, which
// leaving the search loads back; the echo is shown while sweeping.
void Btn_Artefact_SearchChange_State(TObject*) {
  Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
  Block_Before_Search.assign(Para_Block_Size, 0);
  Channel_Before_Search = Current_Channel;
  Parameter::Write_Para_Fct(Block_Before_Search.data(), Para_Block_Size - 1, 1);
  Prf_Periode_us_Before_Search_Artefact = Prf_Periode_us;
  if (!Multi_Dimensional()) {
    if (Filter_Selected != 0) {
      Info::Show_Info("Warning", "The selected applied filter will be removed", "during the search", "", "Continue");
      Filter_Selected = 0;
    }
    Measured_Data = 1;
    Show_On_Top("Pnl_Artefact_Search");
    Show("Lbl_Prf_Sweep_Value", false);
    Show("Btn_Artefact_Search_Keep", false);
  }
  Show("Pnl_Manual_Parameters", false);
  Exit_Panel = 1;
  Post_Reconfigure();
}

void Btn_Artefact_Search_StartChange_State(TObject* Sender) {
  Back_Off(Sender);
  if (!Prf_Periode_us_Sweep_Mode) {
    Set_Caption("Btn_Artefact_Search_Start", "Stop");
    Show("Lbl_Prf_Sweep_Value", true);
    Show("Btn_Artefact_Search_Keep", true);
    Prf_Periode_us_Sweep_Mode = true;
    // The sweep's limits; the acquisition loop restarts at its first step, so
    // starting it asks for no command of its own.
    const Integer Before = Execution_Code;
    Kel_Init::Initialize_Sweep_Prf();
    if (Execution_Code != 1) Execution_Code = Before;
    return;
  }
  Stop_Sweep();
  Post_Command(4);
}

// "Keep and exit": the period reached stays, locked; every other setting comes back.
void Btn_Artefact_Search_KeepChange_State(TObject* Sender) {
  Back_Off(Sender);
  const Integer Reached = Prf_Periode_us;
  Load_Block_Before_Search();
  Prf_Periode_us = Reached;
  Close_Search_Panel();
  Force_Prf = true;
  Post_Reconfigure();
}

void Btn_Artefact_Search_ExitChange_State(TObject* Sender) {
  Back_Off(Sender);
  Load_Block_Before_Search();
  Close_Search_Panel();
  Force_Prf = false;
  Post_Reconfigure();
}

// A range or speed chosen while sweeping restarts the sweep from its new limits.
void Sweep_Setting(Integer& Setting, Integer Value) {
  Setting = Value;
  Affi_Kel::Update_Button_Value();
  if (Prf_Periode_us_Sweep_Mode) Kel_Init::Initialize_Sweep_Prf();
}

// The multi-dimensional views of the sweep: Doppler frequencies or echoes of two
// (bits 2..3 = 01) or three receivers.
void Show_View(Integer Two, Integer Three) {
  Measured_Data = (Mpx_Mode & 0xC) == 4 ? Two : Three;
  Stop_Sweep();
  Post_Reconfigure();
}

// ---- floating PRF panel ----

void Btn_Prf_Flt_UPChange_State(TObject* Sender) {
  Back_Off(Sender);
  const long long P = static_cast<long long>(Prf_Periode_us) + Adapt_PRF_Step;
  Prf_Periode_us = static_cast<Integer>(std::min<long long>(P, Prf_Periode_Max_us));
  Post_Reconfigure();
}

void Btn_PRF_Flt_DownChange_State(TObject* Sender) {
  Back_Off(Sender);
  const long long P = static_cast<long long>(Prf_Periode_us) - Adapt_PRF_Step;
  Prf_Periode_us = static_cast<Integer>(std::max<long long>(P, 64));
  Post_Reconfigure();
}

// ---- raw IQ acquisition ----

// Gates x emissions is the size of one raw record: never above Nb_IQ_Acqui_Max.
// The first gate lies within 1..Nb_Gates and the gate count is at least 1.
void Keep_IQ_Bounds() {
  const Integer Gates = std::max<Integer>(Nb_Gates, 1);
  Acqui_IQ_First_Gate = std::clamp<Integer>(Acqui_IQ_First_Gate, 1, Gates);
  Acqui_IQ_Nb_Gates = std::clamp<Integer>(Acqui_IQ_Nb_Gates, 1, Gates - Acqui_IQ_First_Gate + 1);
  const Integer Max = std::max<Integer>(Nb_IQ_Acqui_Max, 1);
  Acqui_IQ_Nprf = std::clamp<Integer>(Acqui_IQ_Nprf, 1, std::max<Integer>(Max / Acqui_IQ_Nb_Gates, 1));
}

// "Acquire raw data": the state pushed (Cancel pops it), one cursor on the first
// gate for the operator to drag to the depth wanted.
void Btn_Acquire_IQChange_State(TObject* Sender) {
  Back_Off(Sender);
  Parameter::Save_Current_Kel_State();
  for (int c = 4; c >= 1; --c)
    if (Orva_Cursors[static_cast<std::size_t>(c)].Orva_Curve != -1) Affi_Kel::Remove_Cursor(c);
  if (!Show_Cursors) Services::Window.Btn_Show_Cursors_On();
  if (Acqui_IQ_First_Gate > Nb_Gates) Acqui_IQ_First_Gate = Nb_Gates - 1;
  Acqui_IQ_First_Gate = std::clamp<Integer>(Acqui_IQ_First_Gate, 1, std::max<Integer>(Nb_Gates, 1));
  Affi_Kel::Add_Cursor(1, Acqui_IQ_First_Gate);
  Show("Pnl_Manual_Parameters", false);
  Exit_Panel = 1;
  if (auto* P = Panels::Host_Control<TNy_Panel>("Pnl_Acqui_IQ")) Affi_Kel::Check_For_Panel_Visibility(P);
  Show_On_Top("Pnl_Acqui_IQ");
  Post_Reconfigure();
}

void Btn_Acqui_IQ_Nb_GatesNewValue(TObject* Sender) {
  const Integer Gates = std::max<Integer>(Nb_Gates, 1);
  const Integer First = std::clamp<Integer>(Acqui_IQ_First_Gate, 1, Gates);
  Acqui_IQ_Nb_Gates = std::clamp<Integer>(Int_Value(Sender), 1, Gates - First + 1);
  const Integer Quotient = std::max<Integer>(Nb_IQ_Acqui_Max, 1) / Acqui_IQ_Nb_Gates;
  if (Acqui_IQ_Nprf > Quotient) Acqui_IQ_Nprf = std::max<Integer>(Quotient, 1);
  Affi_Kel::Update_Button_Value();
}

// The emission count is lowered on every model, so that the record of models 4000
// and 5000 keeps within the bound as well.
void Btn_Acqui_IQ_NprfNewValue(TObject* Sender) {
  Acqui_IQ_Nprf = std::max(Int_Value(Sender), 1);
  Acqui_IQ_Nb_Gates = std::max<Integer>(Acqui_IQ_Nb_Gates, 1);
  const Integer Max = std::max<Integer>(Nb_IQ_Acqui_Max, 1);
  if (Acqui_IQ_Nb_Gates > Max / Acqui_IQ_Nprf) Acqui_IQ_Nprf = std::max<Integer>(Max / Acqui_IQ_Nb_Gates, 1);
  Affi_Kel::Update_Button_Value();
}

// "Execute": the record's gates start at the cursor's gate; the state pushed on
// opening stays on the stack.
void Btn_Acqui_IQ_ExecuteChange_State(TObject* Sender) {
  Keep_IQ_Bounds();
  const Integer First = Acqui_IQ_First_Gate;
  Nb_Gates = Acqui_IQ_Nb_Gates;
  Nprf = Acqui_IQ_Nprf;
  Indice_First_Gate += (First - 1) * (Skip_Gate + 1);
  KEL4000_Mod_Fct1 &= ~Integer(7 << 27);
  KEL5000_Mod_Fct1 &= ~Integer(1 << 28);
  Nb_Profiles_Max_In_Block = 1;
  Skip_Profiles &= ~Integer(1);
  Back_Off(Sender);
  Show("Pnl_Acqui_IQ", false);
  Button_Off("Btn_Show_Cursors");
  Show_Cursors = false;
  Affi_Kel::Update_Button_Value();
  Measured_Data = 29;
  Post_Reconfigure();
}

void Btn_Acqui_IQ_CancelChange_State(TObject* Sender) {
  Parameter::Recall_Saved_Kel_State();
  Back_Off(Sender);
  Show("Pnl_Acqui_IQ", false);
  Post_Reconfigure();
}

}  // namespace

void Leave_Artefact_Search() {
  auto* P = Panels::Host_Control("Pnl_Artefact_Search");
  if (!(P && P->Visible()) && !Prf_Periode_us_Sweep_Mode) return;
  Load_Block_Before_Search();
  Close_Search_Panel();
  Force_Prf = false;
}

void Register_Handlers(TFormBindings& B) {
  auto On = [&B](const String& Name, void (*H)(TObject*)) { B.RegisterHandler(Name, TNotifyEvent(H)); };
  On("Btn_Artefact_SearchChange_State", Btn_Artefact_SearchChange_State);
  On("Btn_Artefact_Search_StartChange_State", Btn_Artefact_Search_StartChange_State);
  On("Btn_Artefact_Search_KeepChange_State", Btn_Artefact_Search_KeepChange_State);
  On("Btn_Artefact_Search_ExitChange_State", Btn_Artefact_Search_ExitChange_State);
  On("Btn_SweepPRF_Range_FineChange_State", [](TObject*) { Sweep_Setting(Prf_Periode_us_Sweep_Range, 5); });
  On("Btn_SweepPRF_Range_MediumChange_State", [](TObject*) { Sweep_Setting(Prf_Periode_us_Sweep_Range, 10); });
  On("Btn_SweepPR_Range_LargeChange_State", [](TObject*) { Sweep_Setting(Prf_Periode_us_Sweep_Range, 20); });
  On("Btn_SweepPRF_Time_FastChange_State", [](TObject*) { Sweep_Setting(Prf_Periode_us_Sweep_Time, 500); });
  On("Btn_SweepPRF_Time_MediumChange_State", [](TObject*) { Sweep_Setting(Prf_Periode_us_Sweep_Time, 1000); });
  On("Btn_SweepPRF_Time_SlowChange_State", [](TObject*) { Sweep_Setting(Prf_Periode_us_Sweep_Time, 5000); });
  On("Btn_Artefact_Show_FrequenciesChange_State", [](TObject*) { Show_View(40, 60); });
  On("Btn_Artefact_Show_EchoesChange_State", [](TObject*) { Show_View(41, 61); });
  On("Btn_Prf_Flt_UPChange_State", Btn_Prf_Flt_UPChange_State);
  On("Btn_PRF_Flt_DownChange_State", Btn_PRF_Flt_DownChange_State);
  On("Btn_Acquire_IQChange_State", Btn_Acquire_IQChange_State);
  On("Btn_Acqui_IQ_Nb_GatesNewValue", Btn_Acqui_IQ_Nb_GatesNewValue);
  On("Btn_Acqui_IQ_NprfNewValue", Btn_Acqui_IQ_NprfNewValue);
  On("Btn_Acqui_IQ_ExecuteChange_State", Btn_Acqui_IQ_ExecuteChange_State);
  On("Btn_Acqui_IQ_CancelChange_State", Btn_Acqui_IQ_CancelChange_State);
}

}  // namespace Tools_Panels
