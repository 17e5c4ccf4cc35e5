// The operator window.
#include "window/orva_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/vcl/FormLoader.h"

TMain_Scr* Main_Scr = nullptr;

String FormsDirectory() {
  if (QCoreApplication::instance()) {
    const QString Beside = QDir(QCoreApplication::applicationDirPath()).filePath("forms");
    if (QFileInfo(Beside).isDir()) return Beside.toStdString();
  }
  return ORVA_SOURCE_FORMS_DIR;
}

TMain_Scr::TMain_Scr(TComponent* AOwner) : TForm(AOwner) {
  TPublish<TMain_Scr>("TMain_Scr", "TForm");
  TFormBindings B;
  B.RegisterHandler("FormClose", this, &TMain_Scr::FormClose);
  LoadForm(this, FormsDirectory() + "/Main_Scr.form", B);
}

// Closing the window ends the program.
void TMain_Scr::FormClose(TObject* Sender, TCloseAction& Action) { Application->Terminate(); }
