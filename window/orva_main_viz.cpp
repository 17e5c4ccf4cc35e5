// Multi-dimensional velocimetry from the operator window. Models 3000 to 4000 reach
// it through the "VIZ mode" menu (one, two or three receivers, and the simulation
// tool) and two probe-geometry panels, Pnl_VIZ_2D_Probes and Pnl_VIZ_3D_Probes, which
// hold the receiver's angle, its distance from the emitter and its shifts, the probe
// chosen for each side and a button to the probe editor; model 5000 uses the VIZ
// buttons of its operating-mode panel instead. Menu handlers post a mode command and
// nothing more; geometry handlers just keep their value, and the code that opened a
// panel works the set-up out again after the panel has closed.
#include <cmath>

#include "multidim/MD_Compute.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Info.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "window/Affi_Kel.h"
#include "window/orva_main.h"
#include "window/Probe_Geometry_Handlers.h"

using namespace Orva_Data;

namespace {

void Back_Off(TObject* Sender) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
}

double Value_Of(TObject* Sender) {
  auto* V = dynamic_cast<TNy_Value_Button*>(Sender);
  return V ? V->Value() : 0;
}

// 0.1 mm units of a value typed in mm.
Integer Tenths(double mm) { return static_cast<Integer>(std::nearbyint(std::clamp(10 * mm, -2e9, 2e9))); }

// The slot of the probe chosen in a list (unchanged when the table has none).
void Choose_Probe(TObject* Sender, Integer& Index) {
  if (auto* C = dynamic_cast<TComboBox*>(Sender)) MD_Compute::Select_Probe_By_Ref(C->Text(), Index);
}

// A drop-down list may open beyond the panel that holds the pointer: the pointer is
// freed while it is open and confined to that panel again when it closes.
void List_Drop_Down(TObject*) {
  if (!Mouse_Is_Forced_In_A_Panel) return;
  Previous_Mouse_Panel = Panel_In_Which_Mouse_Is_Forced;
  Panels::Free_Mouse_From_Panel();
}
void List_Close_Up(TObject*) {
  if (Previous_Mouse_Panel == nullptr) return;
  Panels::Force_Mouse_In_Panel(Previous_Mouse_Panel);
  Previous_Mouse_Panel = nullptr;
}

// "Define probes": the probe editor on the emitting probe, then the table reloaded
// from its file and every list rebuilt.
void Define_Probes(TMain_Scr* W, TObject* Sender) {
  Back_Off(Sender);
  Tr_Data_Indice = Tr_Data_Emi_Indice;
  W->Main_Scr_Update_Affi_TR_Data();
  if (auto* P = dynamic_cast<TNy_Panel*>(W->FindComponent("Pnl_DADOR_Probes"))) Panels::Open_Panel(P);
  if (Execution_Code == 1) return;
  MD_Compute::Ini_VIZ_MD_Probes_Parameters();
  Affi_Kel::Update_Button_Value();
}

Integer Probe_Freq(Integer Slot) {
  return Slot >= 0 && Slot < MD_Compute::Nb_Probes ? MD_Compute::TR_Data[static_cast<std::size_t>(Slot)].Freq : -1;
}

// "Apply": the panel closes only when the emitter and the receivers work at the same
// ultrasonic frequency.
void Apply(TObject* Sender) {
  Back_Off(Sender);
  if (Probe_Freq(Tr_Data_Rec_Indice) != Probe_Freq(Tr_Data_Emi_Indice)) {
    Info::Show_Info("Error", "The emiter and the receivers", "must be operated at the same ultrasonic frequency!", "",
                    "Continue");
    Exit_Panel = 0;
    return;
  }
  Exit_Panel = 1;
}

void Cancel(TObject* Sender) {
  Back_Off(Sender);
  Exit_Panel = 2;
}

}  // namespace

void Register_Probe_Geometry_Handlers(TFormBindings& B) {
  auto On = [&B](const String& Name, std::function<void(TObject*)> H) { B.RegisterHandler(Name, TNotifyEvent(H)); };
  for (const String D : {"2D", "3D"}) {
    const String P = "Btn_VIZ_" + D;
    On(P + "_AngleNewValue", [](TObject* S) { MD_Doppler_Angle = 90 - static_cast<Integer>(std::trunc(Value_Of(S))); });
    On(P + "_DistNewValue", [](TObject* S) { MD_Dist_EmiRec = Tenths(Value_Of(S)); });
    On(P + "_Dec_Tr1NewValue", [](TObject* S) { MD_Dec_Tr1 = Tenths(Value_Of(S)); });
    On(P + "_Dec_Tr2NewValue", [](TObject* S) { MD_Dec_Tr2 = Tenths(Value_Of(S)); });
    On(P + "_Dec_Tr3NewValue", [](TObject* S) { MD_Dec_Tr3 = Tenths(Value_Of(S)); });
    const String C = "Combo_VIZ_" + D;
    On(C + "_Tr_EmiChange", [](TObject* S) { Choose_Probe(S, Tr_Data_Emi_Indice); });
    On(C + "_Tr_RecChange", [](TObject* S) { Choose_Probe(S, Tr_Data_Rec_Indice); });
    for (const String R : {"_Tr_Emi", "_Tr_Rec"}) {
      On(C + R + "DropDown", List_Drop_Down);
      On(C + R + "CloseUp", List_Close_Up);
    }
  }
}

void Register_VIZ_Handlers(TMain_Scr* W, TFormBindings& B) {
  auto On = [&B](const String& Name, std::function<void(TObject*)> H) { B.RegisterHandler(Name, TNotifyEvent(H)); };
  // The menu: the engine performs the switch.
  On("Btn_VIZ_1DChange_State", [](TObject*) { Post_Command(23); });
  On("Btn_VIZ_2DChange_State", [](TObject*) { Post_Command(24); });
  On("Btn_VIZ_3DChange_State", [](TObject*) { Post_Command(25); });
  On("Btn_VIZ_MD_SimulChange_State", [](TObject* S) {
    Back_Off(S);
    Post_Command(26);
  });
  // The same modes in the model 5000's operating-mode panel.
  On("Btn_Mode_VIZ_2D_In_GroupChange_State", [](TObject*) { Post_Command(24); });
  On("Btn_Mode_VIZ_3D_In_GroupChange_State", [](TObject*) { Post_Command(25); });
  On("Btn_Mode_VIZ_MD_SimulChange_State", [](TObject*) { Post_Command(26); });
  // The two geometry panels share their handlers.
  Register_Probe_Geometry_Handlers(B);
  for (const String D : {"2D", "3D"}) {
    const String P = "Btn_VIZ_" + D;
    On("Btn_VIZ" + D + "_Define_ProbesChange_State", [W](TObject* S) { Define_Probes(W, S); });
    On(P + "_ApplyChange_State", Apply);
    On(P + "_CancelChange_State", Cancel);
  }
}
