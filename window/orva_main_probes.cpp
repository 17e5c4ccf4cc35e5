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

using namespace Orva_Data;

namespace {

const String This_Form = "Main_Scr";
const String Editor_List = "Combo_DADOR_Probes";

// The value buttons in the order of their Tag (1..6) and of the record's fields.
constexpr const char* Value_Buttons[6] = {"Btn_DADOR_Probe_Diam_Probe", "Btn_DADOR_Probe_Diam_Focal",
                                          "Btn_DADOR_Probe_Z_Focal",    "Btn_DADOR_Probe_Divergence",
                                          "Btn_DADOR_Probe_Freq",       "Btn_DADOR_Probe_Atten"};
constexpr MD_Compute::TProbe_Field Value_Fields[6] = {
    MD_Compute::TProbe_Field::Diam_Us_Tr, MD_Compute::TProbe_Field::Diam_Us_Foc, MD_Compute::TProbe_Field::Z_Foc,
    MD_Compute::TProbe_Field::Divergence, MD_Compute::TProbe_Field::Freq,        MD_Compute::TProbe_Field::Atten};

// The slots the editor's list shows, in its order.
std::vector<int> Listed_Slots() {
  std::vector<int> Slots;
  const std::vector<String> Items = MD_Compute::Probe_List_Items(This_Form, Editor_List);
  for (int s = 0; s < MD_Compute::Nb_Probes && Slots.size() < Items.size(); ++s)
    if (MD_Compute::Probe_Used(s) && MD_Compute::Probe_Ref(s) == Items[Slots.size()]) Slots.push_back(s);
  return Slots;
}

void One_Shot(TObject* Sender) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
}

}  // namespace

void TMain_Scr::Register_Probe_Editor(TFormBindings& B) {
  B.RegisterHandler("Edit_DADOR_Probe_RefChange", this, &TMain_Scr::Edit_DADOR_Probe_RefChange);
  B.RegisterHandler("Btn_DADOR_Probe_ValueNewValue", this, &TMain_Scr::Btn_DADOR_Probe_ValueNewValue);
  B.RegisterHandler("Combo_DADOR_ProbesChange", this, &TMain_Scr::Combo_DADOR_ProbesChange);
  B.RegisterHandler("Btn_DADOR_Probes_AddChange_State", this, &TMain_Scr::Btn_DADOR_Probes_AddChange_State);
  B.RegisterHandler("Btn_DADOR_Probes_RemoveChange_State", this, &TMain_Scr::Btn_DADOR_Probes_RemoveChange_State);
  B.RegisterHandler("Btn_DADOR_Probes_DefaultChange_State", this, &TMain_Scr::Btn_DADOR_Probes_DefaultChange_State);
  B.RegisterHandler("Btn_DADOR_Probes_DoneChange_State", this, &TMain_Scr::Btn_DADOR_Probes_DoneChange_State);
  // The probe lists of this window are filled by the probe database; other windows'
  // lists go on to the filler installed before.
  MD_Compute::Probe_Lists.Set_Items = [this, Next = MD_Compute::Probe_Lists.Set_Items](
                                          const String& Form, const String& Combo, const std::vector<String>& Items) {
    if (Form != This_Form) return Next(Form, Combo, Items);
    if (auto* C = dynamic_cast<TComboBox*>(FindComponent(Combo))) C->SetItems(Items);
  };
}

void TMain_Scr::Fill_DADOR_Probes_List() {
  auto* Combo = dynamic_cast<TComboBox*>(FindComponent(Editor_List));
  if (Combo == nullptr) return;
  Combo->SetItems(MD_Compute::Probe_List_Items(This_Form, Editor_List));
  const std::vector<int> Slots = Listed_Slots();
  const auto It = std::find(Slots.begin(), Slots.end(), int(Tr_Data_Indice));
  if (It != Slots.end()) Combo->SetItemIndex(int(It - Slots.begin()));
}

void TMain_Scr::Main_Scr_Update_Affi_TR_Data() {
  if (Tr_Data_Indice < 0 || Tr_Data_Indice >= MD_Compute::Nb_Probes) Tr_Data_Indice = 0;
  const TTR_Data& P = MD_Compute::TR_Data[std::size_t(Tr_Data_Indice)];
  if (auto* Combo = dynamic_cast<TComboBox*>(FindComponent(Editor_List))) {
    const std::vector<int> Slots = Listed_Slots();
    const auto It = std::find(Slots.begin(), Slots.end(), int(Tr_Data_Indice));
    if (It != Slots.end()) Combo->SetItemIndex(int(It - Slots.begin()));
  }
  const bool Editable = MD_Compute::Probe_Editable(Tr_Data_Indice);
  if (auto* E = dynamic_cast<TEdit*>(FindComponent("Edit_DADOR_Probe_Ref"))) {
    if (E->Text() != MD_Compute::Probe_Ref(Tr_Data_Indice)) E->SetText(MD_Compute::Probe_Ref(Tr_Data_Indice));
    E->SetEnabled(Editable);
  }
  const double Values[6] = {P.Diam_Us_Tr, P.Diam_Us_Foc, P.Z_Foc, P.Divergence, double(P.Freq), P.Atten};
  for (int i = 0; i < 6; ++i)
    if (auto* V = dynamic_cast<TNy_Value_Button*>(FindComponent(Value_Buttons[i]))) {
      V->SetValue(Values[i]);
      V->SetDisabled(!Editable);
      V->SetEnabled(Editable);
    }
  if (auto* R = dynamic_cast<TNy_Button*>(FindComponent("Btn_DADOR_Probes_Remove"))) R->SetEnabled(Editable);
}

void TMain_Scr::Edit_DADOR_Probe_RefChange(TObject* Sender) {
  auto* E = dynamic_cast<TEdit*>(Sender);
  if (E == nullptr || !MD_Compute::Probe_Editor_Set_Ref(E->Text())) return;
  Fill_DADOR_Probes_List();
  Main_Scr_Update_Affi_TR_Data();
}

void TMain_Scr::Btn_DADOR_Probe_ValueNewValue(TObject* Sender) {
  auto* V = dynamic_cast<TNy_Value_Button*>(Sender);
  if (V == nullptr || V->Tag() < 1 || V->Tag() > 6) return;
  MD_Compute::Probe_Editor_Set_Value(Value_Fields[V->Tag() - 1], V->Value());
  Main_Scr_Update_Affi_TR_Data();
}

// The chosen line of the list: the slot it shows (the first of equal references
// when they repeat is the lookup's; the list's own order is exact).
void TMain_Scr::Combo_DADOR_ProbesChange(TObject* Sender) {
  auto* Combo = dynamic_cast<TComboBox*>(Sender);
  if (Combo == nullptr) return;
  const std::vector<int> Slots = Listed_Slots();
  const int i = Combo->ItemIndex();
  if (i >= 0 && i < int(Slots.size()))
    Tr_Data_Indice = Slots[std::size_t(i)];
  else
    MD_Compute::Select_Probe_By_Ref(Combo->Text(), Tr_Data_Indice);
  Main_Scr_Update_Affi_TR_Data();
}

void TMain_Scr::Btn_DADOR_Probes_AddChange_State(TObject* Sender) {
  One_Shot(Sender);
  if (MD_Compute::Probe_Editor_Add() < 0) return;
  Fill_DADOR_Probes_List();
  Main_Scr_Update_Affi_TR_Data();
}

void TMain_Scr::Btn_DADOR_Probes_RemoveChange_State(TObject* Sender) {
  One_Shot(Sender);
  if (MD_Compute::Probe_Editor_Remove(This_Form) != 0) return;
  Fill_DADOR_Probes_List();
  Main_Scr_Update_Affi_TR_Data();
}

void TMain_Scr::Btn_DADOR_Probes_DefaultChange_State(TObject* Sender) {
  One_Shot(Sender);
  if (MD_Compute::Probe_Editor_Recover_Defaults() == 1) return;
  Fill_DADOR_Probes_List();
  Main_Scr_Update_Affi_TR_Data();
}

void TMain_Scr::Btn_DADOR_Probes_DoneChange_State(TObject* Sender) {
  One_Shot(Sender);
  MD_Compute::Probe_Editor_Done();
}
