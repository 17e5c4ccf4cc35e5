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
