// Whole passes of the measurement loop in simulation mode: read (the DSP emulation, or
// a recorded result frame handed back by the reader without emulation), store the
// record in the recording memory, decode it into the curve store, redraw the profile
// plot, write the read-outs on their labels, pump the real message queue and step the position in the
// block ring. The goal of the pass without emulation is 10,000 profiles/s on one core.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <vector>

#include "tests/offscreen_app.h"
#include "engine/Engine_Services.h"
#include "engine/Run_Applic.h"
#include "instrument/Sharc_Simul.h"
#include "pack/Kel_Plot.h"
#include "state/Orva_Data.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Uti.h"
#include "tests/engine/loop_simul_setup.h"

using namespace Orva_Data;

namespace {

constexpr int kRecords = 2000;        // records in the block ring
constexpr int kPassesPerCall = 200;   // passes per call of the loop


// Model 5000 in simulation mode with Gates gates on channel 1, a block ring of
// kRecords records and the velocity profile shown on one plot.
struct TLoop_Setup {
  TCustomControl Host;
  TForm Form;  // owner of the read-out labels, as the operator window is
  std::unique_ptr<TKel_Plot> Plot;
  int Steps = 0;

  explicit TLoop_Setup(int Gates) {
    Offscreen_App();
    Engine_Services::Reset_All();
    Host.SetBounds(0, 0, 1300, 500);
    Host.Widget()->show();
    Plot = std::make_unique<TKel_Plot>(nullptr);
    Plot->SetParent(&Host);
    Plot->SetBounds(0, 0, 1200, 400);
    auto& R = Plot->XY_Curves[1];
    R.Vmin_X = 0;
    R.Range_X = Gates;
    R.Vmin_Y = -500;
    R.Range_Y = 1000;
    Plot->Resize();
    Profil_Plot[1] = Plot.get();
    Set_Up_Simulated_Acquisition(Gates, kRecords, Plot.get());
    Show_Cursors = false;
    // The read-outs written after every profile, on shown labels.
    int Top = 410;
    for (const char* Name : {"Lbl_Profile_No", "Lbl_Block_No", "Lbl_Time_bewteen_profile",
                             "Lbl_Time_bewteen_profile_Stat"}) {
      auto* L = new TLabel(&Form);
      L->SetName(Name);
      L->SetParent(&Host);
      L->SetBounds(10, Top, 300, 20);
      Top += 20;
    }
    Run_Applic::Link_Window_Read_Outs(&Form);
    // The plain ring step, with a command posted after kPassesPerCall profiles.
    Engine_Services::Acq_Links.Next_profile_And_Action = [this] {
      Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);
      if (++Steps % kPassesPerCall == 0) {
        Execution_Code = 7;
        return -6;
      }
      return 0;
    };
  }

  ~TLoop_Setup() {
    Tear_Down_Simulated_Acquisition();
    Profil_Plot[1] = nullptr;
    Engine_Services::Reset_All();
  }

  void Run(benchmark::State& state) {
    for (auto _ : state) {
      Execution_Code = 0;
      Run_Applic::Run_Acquisition();
    }
    state.SetItemsProcessed(state.iterations() * kPassesPerCall);
    state.counters["profiles/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kPassesPerCall), benchmark::Counter::kIsRate);
  }
};

// The emulation synthesises and processes every profile.
void BM_Loop_Pass_Emulation(benchmark::State& state) {
  TLoop_Setup S(static_cast<int>(state.range(0)));
  S.Run(state);
}
BENCHMARK(BM_Loop_Pass_Emulation)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

// The reader hands back one recorded result frame (made once by the emulation): the
// pass without the emulation's cost.
void BM_Loop_Pass_Recorded_Frame(benchmark::State& state) {
  TLoop_Setup S(static_cast<int>(state.range(0)));
  Sharc_Simul::Create_Simul_Profil();
  Simul = false;
  Run_Applic::Links.Read_Result_ADSP21489 = [] { return 1; };
  S.Run(state);
}
BENCHMARK(BM_Loop_Pass_Recorded_Frame)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
