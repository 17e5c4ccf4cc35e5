// Simulation tool: one velocity profile of the particle and echo model (placement,
// Nprf emissions of echo synthesis for every receiver with the moves between them,
// and the pulse-pair estimator), with the default parameters and particle density
// on model 5000, for the single probe (1D), two receivers (2D) and three (3D).
// Argument 2: the worker threads (1: one core; 0: every core, as the program runs it).
// "particles" is the box's count.
// BM_Simul_MD_Profile_Straightforward runs the same profile in the straightforward
// form kept beside the tests (every particle moved and weighed at every emission),
// for the ratio.
#include <benchmark/benchmark.h>

#include <ctime>

#include "multidim/MD_Compute.h"
#include "multidim/MD_Geometry.h"
#include "multidim/simul_md.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "tests/multidim/simul_md_reference.h"

using namespace Orva_Data;

namespace {

void Default_Simulation(int Dim) {
  Services::Reset_All();
  Kel_Model = 5000;
  Parameter::Set_Default_Parameters_Fct();
  Freq_Emi = 4000;
  MD_Compute::Build_Default_Probe_Table();
  Freq_AD = 6250;
  Sound_Speed = 1500;
  Skip_Gate = 6;
  Nb_Gates = 100;
  Nb_Gates_max = 1000;
  Nstb = 2;
  MD_Execution_Mode = 2;
  Mpx_Mode = Dim == 1 ? static_cast<Integer>(0x80400000U) : Dim == 2 ? static_cast<Integer>(0x80000004U)
                                                                     : static_cast<Integer>(0x8000000CU);
  if (Dim == 1) Tr_Data_Rec_Indice = Tr_Data_Emi_Indice;
  MD_Compute::Init_VIZ_MD_Mode();
}

// One profile as the profile views run it on model 5000: every receiver samples the
// same emission (in one pass), then the particles move.
void One_Profile(int Dim) {
  simul_md::Place_Particles();
  simul_md::Clear_Echo_Store(1, 3);
  for (Integer n = 1; n <= Nprf; ++n) {
    simul_md::Generate_Echoes_From_Trs(1, Dim == 1 ? 1 : Dim, n);
    simul_md::Move_Particules();
  }
  simul_md::Compute_Frequency();
}

// The default simulation of Dim receivers on Threads threads, its particle block
// reserved; false (the benchmark failed) when the block is refused.
bool Set_Up(benchmark::State& St, int Dim, int Threads) {
  Default_Simulation(Dim);
  simul_md::Set_Simul_Threads(Threads);
  simul_md::Randomize_Simul(12345);
  if (simul_md::Reserve_Particle_Block() == simul_md::Sim_Block_Ok) return true;
  St.SkipWithError("particle block refused");
  return false;
}

void Tear_Down() {
  simul_md::Release_Particle_Block();
  simul_md::Set_Simul_Threads(1);
  Services::Reset_All();
}

// Processor time of every thread of the process, in seconds.
double Process_Cpu_s() {
  timespec T{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
  return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) * 1e-9;
}

void BM_Simul_MD_Profile(benchmark::State& St) {
  const int Dim = static_cast<int>(St.range(0));
  if (!Set_Up(St, Dim, static_cast<int>(St.range(1)))) return;
  const double Cpu0 = Process_Cpu_s();
  for (auto _ : St) {
    One_Profile(Dim);
    benchmark::DoNotOptimize(Fd1_code[10]);
  }
  // The work of all the threads per profile: on a machine whose cores are busy with
  // other programs the wall time says little about the split, this says what it cost.
  St.counters["cpu_all_threads_ms"] =
      (Process_Cpu_s() - Cpu0) * 1000 / static_cast<double>(std::max<benchmark::IterationCount>(St.iterations(), 1));
  St.counters["particles"] = static_cast<double>(Sim_Nb_Part);
  St.counters["emissions"] = Nprf;
  St.counters["gates"] = Nb_Gates;
  Tear_Down();
}
BENCHMARK(BM_Simul_MD_Profile)
    ->ArgNames({"dim", "threads"})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Args({3, 2})
    ->Args({3, 4})
    ->Args({3, 0})
    ->UseRealTime()  // the time a profile takes, whatever the threads
    ->Unit(benchmark::kMillisecond);

// The same profile with one call per receiver and emission, as before the receivers
// shared a pass (the entry the views of other models still use).
void BM_Simul_MD_Profile_Per_Receiver(benchmark::State& St) {
  if (!Set_Up(St, 3, static_cast<int>(St.range(0)))) return;
  for (auto _ : St) {
    simul_md::Place_Particles();
    simul_md::Clear_Echo_Store(1, 3);
    for (Integer n = 1; n <= Nprf; ++n) {
      simul_md::Generate_Echo_From_Tr1(n);
      simul_md::Generate_Echo_From_Tr2(n);
      simul_md::Generate_Echo_From_Tr3(n);
      simul_md::Move_Particules();
    }
    simul_md::Compute_Frequency();
    benchmark::DoNotOptimize(Fd1_code[10]);
  }
  Tear_Down();
}
BENCHMARK(BM_Simul_MD_Profile_Per_Receiver)
    ->ArgNames({"threads"})
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_Simul_MD_Profile_Straightforward(benchmark::State& St) {
  const int Dim = static_cast<int>(St.range(0));
  if (!Set_Up(St, Dim, 1)) return;
  for (auto _ : St) {
    simul_md::Place_Particles();
    simul_md::Clear_Echo_Store(1, 3);
    for (Integer n = 1; n <= Nprf; ++n) {
      for (Integer k = 1; k <= (Dim == 1 ? 1 : Dim); ++k)
        simul_md_reference::Generate_Echo(Ptr_SimPart_Base, SimPart_Block_Count, k, n);
      simul_md::Move_Particules();
      simul_md_reference::Move(Ptr_SimPart_Base, SimPart_Block_Count);
    }
    simul_md::Compute_Frequency();
    benchmark::DoNotOptimize(Fd1_code[10]);
  }
  St.counters["particles"] = static_cast<double>(Sim_Nb_Part);
  Tear_Down();
}
BENCHMARK(BM_Simul_MD_Profile_Straightforward)->ArgNames({"dim"})->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
