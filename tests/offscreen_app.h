// The one QApplication of a test or benchmark program, on Qt's offscreen platform
// unless the environment names another; it lives as long as the program.
#pragma once

#include <QApplication>
#include <cstdlib>

inline void Offscreen_App() {
  if (QCoreApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int Argc = 1;
  static char Arg0[] = "orva_test";
  static char* Argv[] = {Arg0, nullptr};
  new QApplication(Argc, Argv);
}
