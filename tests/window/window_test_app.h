// The Qt application and the layer's TApplication the window tests run in (offscreen
// unless a platform is set).
#pragma once

#include <QApplication>
#include <cstdlib>

#include "offscreen_app.h"
#include "platform/vcl/Forms.h"

inline void Window_Test_App() {
  Offscreen_App();
  if (!Application) Application = new TApplication();
}
