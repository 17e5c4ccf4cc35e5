// Whole passes of the measurement loop in simulation mode: read (the DSP emulation, or
// a recorded result frame handed back by the reader without emulation), store the
// record in the recording memory, decode it into the curve store, redraw the profile
// plots, write the read-outs on their labels, pump the real message queue and step the
// position in the block ring. Two displays: the velocity profile alone on one plot
// with a flat echo; and the operator's usual live view, three plots (velocity, echo,
// and a third curve held) with two cursors each, velocity and echo acquired, a
// parabolic profile at 20 dB signal to noise. The goal of the pass without emulation
// is 10,000 profiles/s on one core.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "tests/offscreen_app.h"
#include "engine/Engine_Services.h"
#include "engine/Kel_Init_Graph.h"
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

// The application exists before any control is built (the set-up's controls are
// members, built before its constructor's body runs).
struct TApp_First {
  TApp_First() { Offscreen_App(); }
};

enum class TView { Velocity_Flat, Three_Plots_Parabolic };

// Model 5000 in simulation mode with Gates gates on channel 1, a block ring of
// kRecords records and the plots of the view.
struct TLoop_Setup : TApp_First {
  TCustomControl Host;
  TForm Form;  // owner of the read-out labels, as the operator window is
  std::array<std::unique_ptr<TKel_Plot>, 3> Plots;
  int Steps = 0;

  TKel_Plot* New_Plot(int i, int Gates, double Vmin, double Range) {
    auto& P = Plots[static_cast<std::size_t>(i)];
    P = std::make_unique<TKel_Plot>(nullptr);
    P->SetParent(&Host);
    P->SetBounds(0, 400 * i, 1200, 400);
    auto& R = P->XY_Curves[1];
    R.Vmin_X = 0;
    R.Range_X = Gates;
    R.Vmin_Y = Vmin;
    R.Range_Y = Range;
    P->Resize();
    Profil_Plot[i + 1] = P.get();
    return P.get();
  }

  TLoop_Setup(int Gates, TView View) {
    Engine_Services::Reset_All();
    Host.SetBounds(0, 0, 1300, 1300);
    Host.Widget()->show();
    New_Plot(0, Gates, -500, 1000);
    if (View == TView::Velocity_Flat) {
      Set_Up_Simulated_Acquisition(Gates, kRecords, Plots[0].get());
    } else {
      // Velocity and echo; a parabolic profile, amplitude 20 x 32 codes, 20 dB
      // signal to noise, 1500 Hz on the axis.
      Set_Up_Simulated_Acquisition(Gates, kRecords, nullptr, 30, (1 << 20) | (20 << 8) | (20 + 20), 1500);
      New_Plot(1, Gates, 0, 1000);
      New_Plot(2, Gates, -500, 1000);
      std::vector<double> X(static_cast<std::size_t>(Gates));
      for (int i = 0; i < Gates; ++i) X[static_cast<std::size_t>(i)] = i + 1;
      Kel_Init_Graph::Clear_Orva_Curves();
      const TColor Colors[] = {0x00FF00, 0x00FFFF, 0xFF8000};
      for (int c = 1; c <= 3; ++c) {
        TKel_Plot* P = Plots[static_cast<std::size_t>(c - 1)].get();
        Kel_Init_Graph::Declare_Orva_Curve(c, 1, Gates, P, Colors[c - 1], X);
        const int No_Curve = Orva_Curves[c].No_Curve_Kel_Plot;
        P->Add_New_Cursor(No_Curve, Gates / 4, 8, clRed);
        P->Add_New_Cursor(No_Curve, 3 * Gates / 4, 8, clLime);
      }
      Kel_Init_Graph::Set_Channel_Curves(1, 1, 3);
    }
    Show_Cursors = false;
    // The read-outs written after every profile, on shown labels.
    int Top = 1210;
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
    // ORVA_BENCH_PICTURES=<folder>: the plots as the last pass left them, to look at.
    if (const char* Dir = std::getenv("ORVA_BENCH_PICTURES"))
      for (int i = 0; i < 3; ++i)
        if (Plots[static_cast<std::size_t>(i)])
          Plots[static_cast<std::size_t>(i)]->Image().save(QString(Dir) + "/loop_plot" + QString::number(i + 1) + ".png");
    Tear_Down_Simulated_Acquisition();
    for (int i = 1; i <= 3; ++i) Profil_Plot[i] = nullptr;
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

// The reader hands back one recorded result frame (made once by the emulation): the
// pass without the emulation's cost.
void Recorded_Frame() {
  Sharc_Simul::Create_Simul_Profil();
  Simul = false;
  Run_Applic::Links.Read_Result_ADSP21489 = [] { return 1; };
}

// The emulation synthesises and processes every profile.
void BM_Loop_Pass_Emulation(benchmark::State& state) {
  TLoop_Setup S(static_cast<int>(state.range(0)), TView::Velocity_Flat);
  S.Run(state);
}
BENCHMARK(BM_Loop_Pass_Emulation)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Loop_Pass_Recorded_Frame(benchmark::State& state) {
  TLoop_Setup S(static_cast<int>(state.range(0)), TView::Velocity_Flat);
  Recorded_Frame();
  S.Run(state);
}
BENCHMARK(BM_Loop_Pass_Recorded_Frame)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Three plots, velocity and echo, two cursors each, parabolic profile at 20 dB.
void BM_Loop_Pass_Three_Plots_Emulation(benchmark::State& state) {
  TLoop_Setup S(static_cast<int>(state.range(0)), TView::Three_Plots_Parabolic);
  S.Run(state);
}
BENCHMARK(BM_Loop_Pass_Three_Plots_Emulation)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Loop_Pass_Three_Plots_Recorded_Frame(benchmark::State& state) {
  TLoop_Setup S(static_cast<int>(state.range(0)), TView::Three_Plots_Parabolic);
  Recorded_Frame();
  S.Run(state);
}
BENCHMARK(BM_Loop_Pass_Three_Plots_Recorded_Frame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
