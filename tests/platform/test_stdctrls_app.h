// One QApplication for the standard-control and form tests (offscreen unless a
// platform is chosen).
#pragma once

#include <QApplication>
#include <cstdlib>

inline void StdTestApp() {
  if (QApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int Argc = 1;
  static char Arg0[] = "test_platform";
  static char* Argv[] = {Arg0, nullptr};
  new QApplication(Argc, Argv);
}
