// The operator window.
#pragma once

#include "platform/vcl/Forms.h"

class TFormBindings;

class TMain_Scr : public TForm {
 public:
  // Builds the window from its form description (forms/Main_Scr.form); throws
  // EFormLoadError when the description cannot be loaded.
  explicit TMain_Scr(TComponent* AOwner);
  ~TMain_Scr() override;
  String ClassName() const override { return "TMain_Scr"; }

  void FormClose(TObject* Sender, TCloseAction& Action);
  // First idle event of the program (installed by the program block): timers and
  // statistics, the instrument or simulation mode, then the engine's start-up; a
  // fatal start-up ends the program.
  void GoInitialize(TObject* Sender, bool& Done);
  // Message panel Pnl_Info: the buttons set Exit_Panel (1 accept, 2 cancel).
  void Btn_Pnl_Info_AcceptChange_State(TObject* Sender);
  void Btn_Pnl_Info_CancelChange_State(TObject* Sender);

  // Probe editor Pnl_DADOR_Probes "VIZ MD probes parameters" (orva_main_probes.cpp).
  // Shows the record Tr_Data_Indice; a factory probe or a free slot cannot be edited.
  void Main_Scr_Update_Affi_TR_Data();
  // Edit_DADOR_Probe_Ref: the reference (first 16 bytes) of the record, and its list item.
  void Edit_DADOR_Probe_RefChange(TObject* Sender);
  // The six value buttons; the sender's Tag names the field (1..6, record order).
  void Btn_DADOR_Probe_ValueNewValue(TObject* Sender);
  void Combo_DADOR_ProbesChange(TObject* Sender);
  void Btn_DADOR_Probes_AddChange_State(TObject* Sender);
  void Btn_DADOR_Probes_RemoveChange_State(TObject* Sender);
  void Btn_DADOR_Probes_DefaultChange_State(TObject* Sender);
  void Btn_DADOR_Probes_DoneChange_State(TObject* Sender);

 private:
  void Register_Probe_Editor(TFormBindings& B);
  // Combo_DADOR_Probes from the table, with the item of Tr_Data_Indice selected.
  void Fill_DADOR_Probes_List();
  // The simulation fall-back after a failed connection: a simulated model 5000.
  static void Simulate_Model_5000();
  // Shows a fatal message, ends the engine's work and the program.
  void Fatal_End(const String& Title, const String& Msg1, const String& Msg2, const String& Button);

  // The start-up succeeded: closing the window ends the engine's work first.
  bool Started = false;
};

extern TMain_Scr* Main_Scr;

// The folder of the form descriptions: "forms" beside the program, or the source
// tree's when the program runs from a place without one (the tests).
String FormsDirectory();
