// The operator window.
#include "window/orva_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "multidim/MD_Compute.h"
#include "pack/Kel_Plot.h"
#include "pack/Ny_Browse.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Value_Button.h"
#include "pack/Ny_previsu_plot.h"
#include "pack/vector_plot.h"
#include "platform/vcl/FormLoader.h"
#include "state/Info.h"
#include "state/Panels.h"
#include "state/Orva_Data.h"

TMain_Scr* Main_Scr = nullptr;

String FormsDirectory() {
  if (QCoreApplication::instance()) {
    const QString Beside = QDir(QCoreApplication::applicationDirPath()).filePath("forms");
    if (QFileInfo(Beside).isDir()) return Beside.toStdString();
  }
  return ORVA_SOURCE_FORMS_DIR;
}

namespace {
// Every class the form descriptions may name: the layer's own and the component pack's.
void RegisterFormClasses() {
  RegisterStandardClasses();
  Ny_Panel::Register_Classes();
  Ny_Button::Register_Classes();
  Ny_Value_Button::Register_Classes();
  Ny_Sliding_Bar::Register_Classes();
  Ny_Browse::Register_Classes();
  Kel_Plot::Register_Classes();
  vector_plot::Register_Classes();
  Ny_previsu_plot::Register_Classes();
  TPublish<TMain_Scr>("TMain_Scr", "TForm");
}
}  // namespace

TMain_Scr::TMain_Scr(TComponent* AOwner) : TForm(AOwner) {
  RegisterFormClasses();
  TFormBindings B;
  B.RegisterHandler("FormClose", this, &TMain_Scr::FormClose);
  B.RegisterHandler("Btn_Pnl_Info_AcceptChange_State", this, &TMain_Scr::Btn_Pnl_Info_AcceptChange_State);
  B.RegisterHandler("Btn_Pnl_Info_CancelChange_State", this, &TMain_Scr::Btn_Pnl_Info_CancelChange_State);
  Register_Probe_Editor(B);
  LoadForm(this, FormsDirectory() + "/Main_Scr.form", B);
  // The message panel, the modal panels and the menus live on this window; the
  // units below the window reach the message panel and the error log through
  // their service table.
  Info::Set_Host_Form(this);
  Info::Install_Services();
}

TMain_Scr::~TMain_Scr() {
  if (Panels::Host_Form() == this) Info::Set_Host_Form(nullptr);
  MD_Compute::Probe_Lists = TProbe_List_Services{};  // the lists of this window go with it
}

// Closing the window ends the program.
void TMain_Scr::FormClose(TObject* Sender, TCloseAction& Action) { Application->Terminate(); }

// One-shot buttons: back to off, then the answer for the waiting message panel.
void TMain_Scr::Btn_Pnl_Info_AcceptChange_State(TObject* Sender) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
  Orva_Data::Exit_Panel = 1;
}
void TMain_Scr::Btn_Pnl_Info_CancelChange_State(TObject* Sender) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
  Orva_Data::Exit_Panel = 2;
}
