// Standard dialogs.
#include "platform/vcl/Dialogs.h"

#include <QColorDialog>

// Cancel or closing the dialog leaves the stored colour as it was; only OK converts Qt's choice
// back.
bool TColorDialog::Execute() {
  QColorDialog D(QColor::fromRgb(ColorToQRgb(FColor)));
  D.setOption(QColorDialog::DontUseNativeDialog);
  D.setWindowModality(Qt::ApplicationModal);
  if (D.exec() != QDialog::Accepted) return false;
  FColor = QRgbToColor(D.currentColor().rgb());
  return true;
}
