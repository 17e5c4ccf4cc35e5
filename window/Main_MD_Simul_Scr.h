// The simulation window of the multi-dimensional velocimetry ("VIZ simulation"):
// shown modally over the operator window by the dispatcher, it lets the operator try
// a probe arrangement and a flow before measuring. It holds the controls and their
// handlers (forms/Main_MD_Simul_Scr.form); the views and run loops are Simul_MD_Affi's,
// the geometry set-up MD_Compute's, the particle and echo model simul_md's.
#pragma once

#include <memory>

#include "platform/vcl/Forms.h"

class TFormBindings;

class TMain_MD_Simul_Scr : public TForm {
 public:
  // Builds the window from its form description; throws EFormLoadError when the
  // description cannot be loaded. Installs the window's side of the set-up's seams.
  explicit TMain_MD_Simul_Scr(TComponent* AOwner);
  ~TMain_MD_Simul_Scr() override;
  String ClassName() const override { return "TMain_MD_Simul_Scr"; }

  // Showing: the three plots, the panels hidden, the generator seeded, the layout,
  // and the one-shot set-up scheduled on the application's idle event.
  void FormShow(TObject* Sender);
  // Places the command strip, its buttons, the panels and the plots.
  void FormResize(TObject* Sender);
  // The frame's close request is refused: the window closes through "Exit" only
  // (or when the program ends).
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  // One-shot set-up: the parameter panel on the first pass, then the geometry view.
  void GoInitialize(TObject* Sender, bool& Done);
  // GoInitialize once the current handler has returned (once however often asked).
  void Schedule_Set_Up();
  // Drops a set-up scheduled and not yet run.
  void Cancel_Set_Up() { Set_Up_Scheduled = false; }
  // Frequency plots' axis drag and double-click: the receiver's aliasing window.
  void Velocity_Offset_Changed(TObject* Sender);
  void Velocity_Offset_Clear(TObject* Sender);
  // Shows the record Tr_Data_Indice in this window's probe editor.
  void Main_MD_Simul_Scr_Update_Affi_TR_Data();

  // Placed over the operator window and shown modally (the dispatcher's entry).
  void Show_Over_Main_Window();
  // The program is ending: the window and any running loop stop at once.
  void Close_For_Program_End();

  // True from the showing of the window until its first idle set-up.
  bool First_pass = false;

 private:
  void Register_Handlers(TFormBindings& B);
  bool Program_Ending = false;
  bool Set_Up_Scheduled = false;
  std::shared_ptr<bool> Alive = std::make_shared<bool>(true);
};

extern TMain_MD_Simul_Scr* Main_MD_Simul_Scr;
