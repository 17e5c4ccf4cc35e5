// Pieces shared by the control, form and application sources of the layer.
#pragma once

#include <QMouseEvent>
#include <QWidget>

#include "platform/vcl/Controls.h"

// The plain widget of a control or form that has no widget of its own. It takes the
// mouse events it is given, so that a press and its release stay with one control.
class TPlainWidget : public QWidget {
 public:
  explicit TPlainWidget(QWidget* Parent = nullptr) : QWidget(Parent) {}

 protected:
  void mousePressEvent(QMouseEvent* E) override { E->accept(); }
  void mouseReleaseEvent(QMouseEvent* E) override { E->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* E) override { E->accept(); }
  void mouseMoveEvent(QMouseEvent* E) override { E->accept(); }
};

// Qt cursor shape of a system cursor.
Qt::CursorShape CursorShapeOf(TCursor C);
// Creates the QApplication when a control is made before Application->Initialize().
void EnsureGuiApplication();

// The focus moved from From (the window's focused widget when nullptr) to the next
// (Back: previous) widget inside Anchor that takes the focus by Tab, round Anchor's
// own widgets in the window's tab order. False when none inside Anchor takes it, or
// From is the only one: the focus then stays where it is.
bool FocusRoundWithin(QWidget* Anchor, QWidget* From, bool Back, Qt::FocusReason Why);
