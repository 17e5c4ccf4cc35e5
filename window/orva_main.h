// The operator window.
#pragma once

#include "platform/vcl/Forms.h"

class TMain_Scr : public TForm {
 public:
  // Builds the window from its form description (forms/Main_Scr.form); throws
  // EFormLoadError when the description cannot be loaded.
  explicit TMain_Scr(TComponent* AOwner);
  ~TMain_Scr() override;
  String ClassName() const override { return "TMain_Scr"; }

  void FormClose(TObject* Sender, TCloseAction& Action);
  // Message panel Pnl_Info: the buttons set Exit_Panel (1 accept, 2 cancel).
  void Btn_Pnl_Info_AcceptChange_State(TObject* Sender);
  void Btn_Pnl_Info_CancelChange_State(TObject* Sender);
};

extern TMain_Scr* Main_Scr;

// The folder of the form descriptions: "forms" beside the program, or the source
// tree's when the program runs from a place without one (the tests).
String FormsDirectory();
