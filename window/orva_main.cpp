// The operator window.
#include "window/orva_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "pack/Ny_Browse.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/FormLoader.h"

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
  TPublish<TMain_Scr>("TMain_Scr", "TForm");
}
}  // namespace

TMain_Scr::TMain_Scr(TComponent* AOwner) : TForm(AOwner) {
  RegisterFormClasses();
  TFormBindings B;
  B.RegisterHandler("FormClose", this, &TMain_Scr::FormClose);
  LoadForm(this, FormsDirectory() + "/Main_Scr.form", B);
}

// Closing the window ends the program.
void TMain_Scr::FormClose(TObject* Sender, TCloseAction& Action) { Application->Terminate(); }
