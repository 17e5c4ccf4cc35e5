// The operator window.
#pragma once

#include "platform/vcl/Forms.h"

class TMain_Scr : public TForm {
 public:
  // Builds the window from its form description (forms/Main_Scr.form); throws
  // EFormLoadError when the description cannot be loaded.
  explicit TMain_Scr(TComponent* AOwner);
  String ClassName() const override { return "TMain_Scr"; }

  void FormClose(TObject* Sender, TCloseAction& Action);
};

extern TMain_Scr* Main_Scr;

// The folder of the form descriptions: "forms" beside the program, or the source
// tree's when the program runs from a place without one (the tests).
String FormsDirectory();
