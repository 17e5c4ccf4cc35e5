// The operator window for the benchmarks that run through it: built once per run,
// offscreen, with no idle handler.
#pragma once

#include "platform/vcl/Forms.h"
#include "tests/offscreen_app.h"
#include "window/orva_main.h"

inline TMain_Scr* Bench_Operator_Window() {
  static TMain_Scr* W = [] {
    Offscreen_App();
    if (!Application) Application = new TApplication();
    auto* F = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    return F;
  }();
  return W;
}
