/*
 * Keeps one window's probe editor controls in step with the probe table that MD_Compute holds.
 * Each handler passes the operator's change to an MD_Compute Probe_Editor_* action. When that
 * action succeeds, the handler rebuilds the list with Fill_List and redraws the record with
 * Update_Affi. Listed_Slots pairs each line of the list with a table slot, so list position and
 * slot stay matched even when references repeat. Tr_Data_Indice is the cursor into the table that
 * every view reads and that List_Change moves, and Probe_Editor_Of keeps one view per window name.
 */
#include "window/Probe_Editor_View.h"

#include <algorithm>
#include <map>
#include <memory>

#include "multidim/MD_Compute.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/StdCtrls.h"

using namespace Orva_Data;

namespace {

// Name of the editor's list control; it is both looked up on the form and passed to
// Probe_List_Items.
const String Editor_List = "Combo_DADOR_Probes";

// The value buttons in the order of their Tag (1..6) and of the record's fields.
constexpr const char* Value_Buttons[6] = {"Btn_DADOR_Probe_Diam_Probe", "Btn_DADOR_Probe_Diam_Focal",
                                          "Btn_DADOR_Probe_Z_Focal",    "Btn_DADOR_Probe_Divergence",
                                          "Btn_DADOR_Probe_Freq",       "Btn_DADOR_Probe_Atten"};
// Value_Fields[i] is the field that Value_Buttons[i] edits, and Value_Change indexes both with Tag
// - 1, so the two arrays and the buttons' Tags must keep the same order.
constexpr MD_Compute::TProbe_Field Value_Fields[6] = {
    MD_Compute::TProbe_Field::Diam_Us_Tr, MD_Compute::TProbe_Field::Diam_Us_Foc, MD_Compute::TProbe_Field::Z_Foc,
    MD_Compute::TProbe_Field::Divergence, MD_Compute::TProbe_Field::Freq,        MD_Compute::TProbe_Field::Atten};

// The pressed command button is set back off at once, so each press leaves it ready for the next
// one.
void One_Shot(TObject* Sender) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
}

}  // namespace

// The slots the editor's list shows, in its order.
std::vector<int> TProbe_Editor_View::Listed_Slots() const {
  std::vector<int> Slots;
  const std::vector<String> Items = MD_Compute::Probe_List_Items(FName, Editor_List);
  // Slots are walked in table order, and a used slot is taken only when its reference equals the
  // next unmatched item. With items A, B and used slots 0 (A), 2 (C) and 3 (B), the result is {0,
  // 3}. The walk stops once every item is matched.
  for (int s = 0; s < MD_Compute::Nb_Probes && Slots.size() < Items.size(); ++s)
    if (MD_Compute::Probe_Used(s) && MD_Compute::Probe_Ref(s) == Items[Slots.size()]) Slots.push_back(s);
  return Slots;
}

void TProbe_Editor_View::Register(TFormBindings& B) {
  // Binds a member handler to the given view; V and M are captured by value, so the handler stays
  // usable after Register returns, while B is used only during the call.
  auto On = [&B](const String& Name, void (TProbe_Editor_View::*M)(TObject*), TProbe_Editor_View* V) {
    B.RegisterHandler(Name, TNotifyEvent([V, M](TObject* S) { (V->*M)(S); }));
  };
  On("Edit_DADOR_Probe_RefChange", &TProbe_Editor_View::Ref_Change, this);
  On("Btn_DADOR_Probe_ValueNewValue", &TProbe_Editor_View::Value_Change, this);
  On("Combo_DADOR_ProbesChange", &TProbe_Editor_View::List_Change, this);
  On("Btn_DADOR_Probes_AddChange_State", &TProbe_Editor_View::Add, this);
  On("Btn_DADOR_Probes_RemoveChange_State", &TProbe_Editor_View::Remove, this);
  On("Btn_DADOR_Probes_DefaultChange_State", &TProbe_Editor_View::Defaults, this);
  On("Btn_DADOR_Probes_DoneChange_State", &TProbe_Editor_View::Done, this);
}

void TProbe_Editor_View::Fill_List() {
  auto* Combo = dynamic_cast<TComboBox*>(FForm->FindComponent(Editor_List));
  if (Combo == nullptr) return;
  Combo->SetItems(MD_Compute::Probe_List_Items(FName, Editor_List));
  const std::vector<int> Slots = Listed_Slots();
  // The current record is selected only when the list shows it; otherwise the selection is left as
  // SetItems left it.
  const auto It = std::find(Slots.begin(), Slots.end(), int(Tr_Data_Indice));
  if (It != Slots.end()) Combo->SetItemIndex(int(It - Slots.begin()));
}

void TProbe_Editor_View::Update_Affi() {
  // An out-of-range cursor is reset to slot 0 before the table is indexed, so the size_t
  // conversion below never sees a negative index.
  if (Tr_Data_Indice < 0 || Tr_Data_Indice >= MD_Compute::Nb_Probes) Tr_Data_Indice = 0;
  const TTR_Data& P = MD_Compute::TR_Data[std::size_t(Tr_Data_Indice)];
  if (auto* Combo = dynamic_cast<TComboBox*>(FForm->FindComponent(Editor_List))) {
    const std::vector<int> Slots = Listed_Slots();
    const auto It = std::find(Slots.begin(), Slots.end(), int(Tr_Data_Indice));
    if (It != Slots.end()) Combo->SetItemIndex(int(It - Slots.begin()));
  }
  const bool Editable = MD_Compute::Probe_Editable(Tr_Data_Indice);
  if (auto* E = dynamic_cast<TEdit*>(FForm->FindComponent("Edit_DADOR_Probe_Ref"))) {
    // The edit is rewritten only when its text differs from the table's reference, so text that
    // already matches is left untouched.
    if (E->Text() != MD_Compute::Probe_Ref(Tr_Data_Indice)) E->SetText(MD_Compute::Probe_Ref(Tr_Data_Indice));
    E->SetEnabled(Editable);
  }
  // Same order as Value_Buttons and Value_Fields; Freq is converted so that all six go through the
  // same setter.
  const double Values[6] = {P.Diam_Us_Tr, P.Diam_Us_Foc, P.Z_Foc, P.Divergence, double(P.Freq), P.Atten};
  for (int i = 0; i < 6; ++i)
    if (auto* V = dynamic_cast<TNy_Value_Button*>(FForm->FindComponent(Value_Buttons[i]))) {
      V->SetValue(Values[i]);
      // Both the disabled look and the enabled state follow Editable.
      V->SetDisabled(!Editable);
      V->SetEnabled(Editable);
    }
  if (auto* R = dynamic_cast<TNy_Button*>(FForm->FindComponent("Btn_DADOR_Probes_Remove"))) R->SetEnabled(Editable);
}

void TProbe_Editor_View::Ref_Change(TObject* Sender) {
  auto* E = dynamic_cast<TEdit*>(Sender);
  // The list and the display are refreshed only when MD_Compute accepts the new reference.
  if (E == nullptr || !MD_Compute::Probe_Editor_Set_Ref(E->Text())) return;
  Fill_List();
  Update_Affi();
}

void TProbe_Editor_View::Value_Change(TObject* Sender) {
  auto* V = dynamic_cast<TNy_Value_Button*>(Sender);
  // Tags outside 1..6 are ignored, which keeps the Value_Fields index in range.
  if (V == nullptr || V->Tag() < 1 || V->Tag() > 6) return;
  MD_Compute::Probe_Editor_Set_Value(Value_Fields[V->Tag() - 1], V->Value());
  Update_Affi();
}

// The chosen line of the list: the slot it shows (the first of equal references
// when they repeat is the lookup's; the list's own order is exact).
void TProbe_Editor_View::List_Change(TObject* Sender) {
  auto* Combo = dynamic_cast<TComboBox*>(Sender);
  if (Combo == nullptr) return;
  const std::vector<int> Slots = Listed_Slots();
  const int i = Combo->ItemIndex();
  // A line within the listed slots maps straight to its slot. Any other index, such as -1 when no
  // line is chosen, falls back to Select_Probe_By_Ref on the combo's text.
  if (i >= 0 && i < int(Slots.size()))
    Tr_Data_Indice = Slots[std::size_t(i)];
  else
    MD_Compute::Select_Probe_By_Ref(Combo->Text(), Tr_Data_Indice);
  Update_Affi();
}

void TProbe_Editor_View::Add(TObject* Sender) {
  One_Shot(Sender);
  // A negative answer means nothing was added, and the view is then left as it was.
  if (MD_Compute::Probe_Editor_Add() < 0) return;
  Fill_List();
  Update_Affi();
}

void TProbe_Editor_View::Remove(TObject* Sender) {
  One_Shot(Sender);
  // Only an answer of 0 refreshes the view.
  if (MD_Compute::Probe_Editor_Remove(FName) != 0) return;
  Fill_List();
  Update_Affi();
}

void TProbe_Editor_View::Defaults(TObject* Sender) {
  One_Shot(Sender);
  // An answer of 1 leaves the view unchanged; any other answer refreshes it.
  if (MD_Compute::Probe_Editor_Recover_Defaults() == 1) return;
  Fill_List();
  Update_Affi();
}

void TProbe_Editor_View::Done(TObject* Sender) {
  One_Shot(Sender);
  // Nothing is refreshed here; what follows the closing is up to MD_Compute.
  MD_Compute::Probe_Editor_Done();
}

TProbe_Editor_View& Probe_Editor_Of(TComponent* Form, const String& Form_Name) {
  // The map is keyed by window name and keeps the form each view was made for. A call with a
  // different form for the same name replaces the view, so a view never serves a form other than
  // the one passed. The returned reference stays valid until such a replacement.
  static std::map<String, std::pair<TComponent*, std::unique_ptr<TProbe_Editor_View>>> Views;
  auto& [Of, View] = Views[Form_Name];
  if (!View || Of != Form) {
    View = std::make_unique<TProbe_Editor_View>(Form, Form_Name);
    Of = Form;
  }
  return *View;
}
