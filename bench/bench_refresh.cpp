// The control refresh of the whole operator window, as a parameter handler runs it
// after every entry (the quality slider of the assisted panel runs it at every step
// of a drag): once with nothing changed since the last refresh, and once with the
// acquisition parameters alternating between two sets, so every copy of them is
// rewritten. A drag stays smooth while one refresh takes well under 16 ms.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>

#include "bench/bench_window.h"
#include "engine/Kel_Init.h"
#include "platform/vcl/Forms.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "tests/offscreen_app.h"
#include "window/Affi_Kel.h"
#include "window/orva_main.h"

namespace {

using namespace Orva_Data;

TMain_Scr* Window() {
  static TMain_Scr* W = [] {
    TMain_Scr* F = Bench_Operator_Window();
    Kel_Model = 3010;
    Kel_Init::Set_Model_Constants();
    Parameter::Size_Channel_Tables();
    Parameter::Set_Default_Parameters_Fct();
    Kel_Init::Compute_AD_Values();
    Assisted_Mode = false;
    Mpx_Mode = 0x10010;
    Display_Info_Byte = 4;  // the fast-access panel shown too
    Parameter::Compute_Para();
    Main_Initialize = false;
    return F;
  }();
  return W;
}

void BM_RefreshUnchanged(benchmark::State& state) {
  Window();
  Affi_Kel::Update_Button_Value();
  for (auto _ : state) Affi_Kel::Update_Button_Value();
}
BENCHMARK(BM_RefreshUnchanged)->Unit(benchmark::kMicrosecond);

void BM_RefreshAlternating(benchmark::State& state) {
  Window();
  int i = 0;
  for (auto _ : state) {
    const bool Odd = (++i & 1) != 0;
    Freq_Emi = Odd ? 4000 : 2500;
    Prf_Periode_us = Odd ? 1000 : 1500;
    Nprf = Odd ? 32 : 64;
    Tgc_Start = Odd ? 100 : 200;
    Burst_Length = Odd ? 4 : 8;
    Affi_Kel::Update_Button_Value();
  }
}
BENCHMARK(BM_RefreshAlternating)->Unit(benchmark::kMicrosecond);

}  // namespace
