// The control refresh of the operator window, which runs after every reconfiguration
// and after every press on a set-up panel: the whole refresh on the real form, and
// the tool and set-up panel families alone (simulation, aliasing, trigger, TGC,
// ASCII options, artefact search, sound speed, raw IQ, beam field, extraction, sync).
#include <benchmark/benchmark.h>

#include "tests/offscreen_app.h"
#include "platform/vcl/Forms.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "window/Affi_Kel.h"
#include "window/Affi_Kel_Refresh_Tools.h"
#include "window/orva_main.h"

namespace {

using namespace Orva_Data;

TMain_Scr* Window() {
  static TMain_Scr* W = [] {
    Offscreen_App();
    if (!Application) Application = new TApplication();
    auto* F = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    Main_Initialize = false;
    Kel_Model = 5000;
    Nb_Max_Channels = 16;
    Nb_Max_Bytes_Tgc = 2048;
    Parameter::Size_Channel_Tables();
    Current_Channel = 1;
    Sim_Ch = 1;
    Freq_Emi = 4000;
    Cos_AngKel = 1;
    Sound_Speed = 1480;
    Nb_Gates = 100;
    return F;
  }();
  return W;
}

// Arg: the state changes between two refreshes (0: none, 1: trigger, TGC and sync
// words alternate, so the panels' layouts change each time).
void Alternate(benchmark::State& state, long i) {
  if (state.range(0) == 0) return;
  Trigger_Mode = (i & 1) ? 0x8022 : 0x0016;
  Tgc_Mode = static_cast<Integer>(i & 3);
  IO_definition = (i & 1) ? 0x8503 : 0x0302;
}

void BM_Update_Button_Value(benchmark::State& state) {
  Window();
  long i = 0;
  for (auto _ : state) {
    Alternate(state, ++i);
    Affi_Kel::Update_Button_Value();
  }
}
BENCHMARK(BM_Update_Button_Value)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Tool_Panel_Families(benchmark::State& state) {
  Window();
  long i = 0;
  for (auto _ : state) {
    Alternate(state, ++i);
    using namespace Affi_Kel::Tools_Refresh;
    Signal_Simulation_Panel();
    Aliasing_Panel();
    Trigger_Panel();
    Tgc_Panel();
    Ascii_Options();
    Artefact_Search_Panel();
    Sound_Speed_Panels();
    IQ_Beam_Field_Extraction_And_Sync_Panels();
  }
}
BENCHMARK(BM_Tool_Panel_Families)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
