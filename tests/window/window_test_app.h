// The Qt application and the layer's TApplication the window tests run in (offscreen
// unless a platform is set).
#pragma once

#include <QApplication>
#include <cstdlib>

#include "platform/vcl/Forms.h"

inline void Window_Test_App() {
  if (!QApplication::instance()) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int Argc = 1;
    static char Arg0[] = "test_window";
    static char* Argv[] = {Arg0, nullptr};
    new QApplication(Argc, Argv);
  }
  if (!Application) Application = new TApplication();
}
