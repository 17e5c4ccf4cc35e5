// The probe editor panel Pnl_DADOR_Probes "VIZ MD probes parameters", which the
// operator window and the simulation window each hold: the controls of one window
// showing the record Tr_Data_Indice, and their handlers. The table and the editor's
// actions are MD_Compute's (Probe_Editor_*); this keeps the editor's list in step.
#pragma once

#include <vector>

#include "platform/vcl/Controls.h"

class TFormBindings;

class TProbe_Editor_View {
 public:
  // Form: the window holding the panel; Form_Name: its name for the probe lists
  // ("Main_Scr" or "Main_MD_Simul_Scr").
  TProbe_Editor_View(TComponent* Form, String Form_Name) : FForm(Form), FName(std::move(Form_Name)) {}
  // Combo_DADOR_Probes from the table, with the item of Tr_Data_Indice selected.
  void Fill_List();
  // Shows the record Tr_Data_Indice; a factory probe or a free slot cannot be edited.
  void Update_Affi();
  // The editor's handlers, bound by the names the form descriptions give them.
  void Register(TFormBindings& B);

  void Ref_Change(TObject* Sender);     // Edit_DADOR_Probe_Ref
  void Value_Change(TObject* Sender);   // the six value buttons (Tag 1..6)
  void List_Change(TObject* Sender);    // Combo_DADOR_Probes
  void Add(TObject* Sender);
  void Remove(TObject* Sender);
  void Defaults(TObject* Sender);
  void Done(TObject* Sender);

 private:
  std::vector<int> Listed_Slots() const;
  TComponent* FForm;
  String FName;
};

// The editor view of window Form (one per window, made at the first call; a window
// at the address of a freed one gets a view of its own).
TProbe_Editor_View& Probe_Editor_Of(TComponent* Form, const String& Form_Name);
