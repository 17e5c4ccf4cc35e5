// Whole passes of the measurement loop in simulation mode: read (the DSP emulation, or
// a recorded result frame handed back by the reader without emulation), store the
// record in the recording memory, decode it into the curve store, redraw the profile
// plot, write the read-outs, pump the real message queue and step the position in the
// block ring. The goal of the pass without emulation is 10,000 profiles/s on one core.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <vector>

#include "engine/Engine_Services.h"
#include "engine/Kel_Init_Graph.h"
#include "engine/Run_Applic.h"
#include "engine/Run_Applic_Loop.h"
#include "instrument/Sharc_Simul.h"
#include "pack/Kel_Plot.h"
#include "platform/vcl/Forms.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "state/Uti.h"

using namespace Orva_Data;

namespace {

constexpr int kRecords = 2000;        // records in the block ring
constexpr int kPassesPerCall = 200;   // passes per call of the loop

void EnsureGui() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "orva_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

// Model 5000 in simulation mode with Gates gates on channel 1, a block ring of
// kRecords records and the velocity profile shown on one plot.
struct TLoop_Setup {
  TCustomControl Host;
  std::unique_ptr<TKel_Plot> Plot;
  int Steps = 0;

  explicit TLoop_Setup(int Gates) {
    EnsureGui();
    Services::Reset_All();
    Engine_Services::Reset_All();
    Run_Applic::Reset_Links();
    Kel_Model = Kel_Model_Simul = 5000;
    Kel_Model_Connected = 0;
    Nb_Max_Channels = 16;
    AD_Vmax = 8192;
    Simul = true;
    Parameter::Size_Channel_Tables();
    Parameter::Set_Default_Parameters_Fct();
    Kel_Model = 5000;
    Mpx_Mode = Trigger_Mode = Measured_Data = KEL5000_Mod_Fct1 = Skip_Profiles = 0;
    Aliasing_Ctrl_1 = 40 << 8;
    Current_Channel = Current_Group = 1;
    Parameter::Compute_Para();
    Nb_Gates = Gates;
    Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
    Sharc_Simul_Flg[1] = (20 << 8) | 60;
    Sharc_Simul_Fkel[1] = 500;
    Approx_TBP_us = 0;
    Waiting_Timer = nullptr;
    Tmp_Profile_Data.assign(Tmp_Profile_Data_Size, 0);
    Nbytes_By_Profile = Uti::Fixe_Nb_Bytes_By_Profile();
    Uti::Allocate_memory(static_cast<std::int64_t>(kRecords) * Nbytes_By_Profile);
    for (auto& B : Block_Info) B = TBlock_Info{};
    Block_Info[1].Start_Address = Ptr_Mem_Pro_Base;
    Block_Info[1].End_Address = Ptr_Mem_Pro_Base + static_cast<std::ptrdiff_t>(kRecords) * Nbytes_By_Profile - 1;
    Block_Info[1].No_Start_Profile = 1;
    Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
    No_Block = No_Profile = No_Profile_In_Block = 1;
    Block_Buffer_Profile_Full = false;
    Sharc_Simul::Sharc_Ini_Simulation();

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
    std::vector<double> X(static_cast<std::size_t>(Gates));
    for (int i = 0; i < Gates; ++i) X[static_cast<std::size_t>(i)] = i + 1;
    Kel_Init_Graph::Clear_Orva_Curves();
    Kel_Init_Graph::Declare_Orva_Curve(1, 1, Gates, Plot.get(), 0x00FF00, X);
    Kel_Init_Graph::Set_Channel_Curves(1, 1, 1);
    Show_Cursors = false;
    Pause = 0;
    Execution_Code = 0;

    Engine_Services::Acq_Links.Get_Data_Profile = [] { return Run_Applic::Get_Data_Profile(); };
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
    Sharc_Simul::Sharc_Release_Simulation();
    Profil_Plot[1] = nullptr;
    Kel_Init_Graph::Clear_Orva_Curves();
    for (auto& B : Block_Info) B = TBlock_Info{};
    Simul = false;
    Run_Applic::Reset_Links();
    Engine_Services::Reset_All();
    Services::Reset_All();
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
