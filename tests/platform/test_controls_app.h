// The one QApplication of the platform tests' program, on Qt's offscreen platform.
#pragma once

#include <QCoreApplication>
#include <cstdlib>

#include "platform/vcl/Forms.h"

inline void EnsureApp() {
  if (QCoreApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Application->Initialize();
}

#include <QWidget>
#include <QWindow>

#include "platform/vcl/Controls.h"

// Qt's entry for mouse input from the window system (exported by QtGui for tests):
// events sent through it take the real road, double-click detection included.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

// A mouse event at a point of the control, as the window system reports it; Time is
// the event's time stamp in ms (two presses close in time and place make a double
// click). The events are handled before it returns.
inline void WindowMouse(TControl* C, QEvent::Type Type, Qt::MouseButton Button, QPoint Local, int Time,
                        Qt::KeyboardModifiers Mods = {}) {
  QWidget* Top = C->Widget()->window();
  const QPoint InWindow = C->Widget()->mapTo(Top, Local);
  const Qt::MouseButtons Held = Type == QEvent::MouseButtonPress ? Qt::MouseButtons(Button) : Qt::NoButton;
  qt_handleMouseEvent(Top->windowHandle(), QPointF(InWindow), QPointF(Top->mapToGlobal(InWindow)), Held, Button,
                      Type, Mods, Time);
  QCoreApplication::processEvents();
}
