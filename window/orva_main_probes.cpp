// The operator window's probe editor "VIZ MD probes parameters" (Pnl_DADOR_Probes).
// The table and the editor's actions are MD_Compute's; these handlers show the
// record Tr_Data_Indice and keep the editor's list in step.
#include <algorithm>

#include "multidim/MD_Compute.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/StdCtrls.h"
#include "window/orva_main.h"
#include "window/Probe_Editor_View.h"

using namespace Orva_Data;

namespace {

const String This_Form = "Main_Scr";

TProbe_Editor_View& Editor(TMain_Scr* W) { return Probe_Editor_Of(W, This_Form); }

}  // namespace

void TMain_Scr::Register_Probe_Editor(TFormBindings& B) {
  Editor(this).Register(B);
  // The probe lists of this window are filled by the probe database; other windows'
  // lists go on to the filler installed before.
  MD_Compute::Probe_Lists.Set_Items = [this, Next = MD_Compute::Probe_Lists.Set_Items](
                                          const String& Form, const String& Combo, const std::vector<String>& Items) {
    if (Form != This_Form) return Next(Form, Combo, Items);
    if (auto* C = dynamic_cast<TComboBox*>(FindComponent(Combo))) C->SetItems(Items);
  };
}

void TMain_Scr::Fill_DADOR_Probes_List() { Editor(this).Fill_List(); }
void TMain_Scr::Main_Scr_Update_Affi_TR_Data() { Editor(this).Update_Affi(); }
void TMain_Scr::Edit_DADOR_Probe_RefChange(TObject* Sender) { Editor(this).Ref_Change(Sender); }
void TMain_Scr::Btn_DADOR_Probe_ValueNewValue(TObject* Sender) { Editor(this).Value_Change(Sender); }
void TMain_Scr::Combo_DADOR_ProbesChange(TObject* Sender) { Editor(this).List_Change(Sender); }
void TMain_Scr::Btn_DADOR_Probes_AddChange_State(TObject* Sender) { Editor(this).Add(Sender); }
void TMain_Scr::Btn_DADOR_Probes_RemoveChange_State(TObject* Sender) { Editor(this).Remove(Sender); }
void TMain_Scr::Btn_DADOR_Probes_DefaultChange_State(TObject* Sender) { Editor(this).Defaults(Sender); }
void TMain_Scr::Btn_DADOR_Probes_DoneChange_State(TObject* Sender) { Editor(this).Done(Sender); }
