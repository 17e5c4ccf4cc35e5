// A comparison curve: the 1000-gate mean of coded velocities over 3 blocks of 30,000
// profiles. "Make_Curve" walks the profiles once, every gate summed on its own;
// "Per_Gate_Walk" is the walk once per gate that it replaces, in the same run, over
// the same store and conversion. Counter "profiles/s": profiles of the mean per second.
// The two give identical ordinates (checked before timing); every run builds the store
// and its settings afresh (other benchmarks of the program, run in between under
// random interleaving, reuse the recording memory and the globals) and checks after
// timing that the timed work gave the ordinates over every profile: a run that
// timed nothing fails with an error instead of reporting a rate.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "files/Compare.h"
#include "files/Compare_Internal.h"
#include "state/Compute.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Uti.h"

namespace {

using namespace Orva_Data;

constexpr int Blocks = 3;
constexpr int Per_Block = 30000;
constexpr int Gates = 1000;
constexpr int Length = 2 + 3 + Gates + 14;

void Put16(std::uint8_t* P, int V) {
  P[0] = static_cast<std::uint8_t>(V);
  P[1] = static_cast<std::uint8_t>(V >> 8);
}

bool Build_Store() {
  Kel_Model = 3000;
  Nb_Max_Channels = 1;
  Parameter::Size_Channel_Tables();
  Parameter::Set_Default_Parameters_Fct();
  Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
  if (Uti::Allocate_memory(static_cast<std::int64_t>(Blocks) * Per_Block * Length) != 0) return false;
  for (auto& B : Block_Info) B = TBlock_Info{};
  std::uint8_t* P = Ptr_Mem_Pro_Base;
  for (int i = 0; i < Blocks * Per_Block; ++i, P += Length) {
    const int Block = 1 + i / Per_Block;
    TBlock_Info& I = Block_Info[static_cast<std::size_t>(Block)];
    if (i % Per_Block == 0) {
      I.Start_Address = P;
      I.No_Start_Profile = i + 1;
      I.Nb_Profiles = Per_Block;
    }
    I.End_Address = P + Length - 1;
    Put16(P, Length);
    Put16(P + 2, Gates);
    P[4] = 0;
    for (int g = 0; g < Gates; ++g) P[5 + g] = static_cast<std::uint8_t>((g * 7 + i * 13) % 251);
    std::uint8_t* T = P + Length - 14;
    std::memset(T, 0, 14);
    std::memcpy(T + 2, &i, 4);
    Put16(T + 6, Block);
    T[11] = 1;  // channel
    Put16(T + 12, Length);
  }
  Velocity_Offset = 0;
  Coded_Value_To_Velocity = 0.37;
  Nb_Gates = Gates;
  Resolution_mm = 0.5;
  Premier_Canal_mm = 3;
  Mpx_Mode = 0;
  CompPro_Mode = 1;
  Compare::TCompPro& C = Compare::CompPro[1];
  C = Compare::Free_Record();
  C.No_Channel = 1;
  C.From_Block = 1;
  C.To_Block = Blocks;
  C.From_Profile = 1;
  C.To_Profile = Per_Block;
  C.Multiply = 1.5;
  C.Data_Type = 0;
  return true;
}

// The walk once per gate, as the mean was first computed.
void Per_Gate_Mean(const Compare::TCompPro& C, std::vector<double>& Y) {
  using namespace Compare::Detail;
  Uti::TMem_Cursor First;
  Uti::Point_To_First_Profile_In_Block_For_Channel(First, C.From_Block, C.No_Channel);
  TSection_Place S;
  Locate_Section(First.Ptr, Uti::Record_Length_In_Block(First.Ptr, C.From_Block), 1, Sample_Width(C.Data_Type), 1,
                 false, S);
  TCurve_Walk W{C.No_Channel, C.From_Block, C.To_Block, C.From_Profile, C.To_Profile};
  Y.assign(static_cast<std::size_t>(Gates), 0.0);
  for (int k = 0; k < Gates; ++k) {
    double Sum = 0;
    std::int64_t Count = 0;
    Walk_Profiles(W, S.Sec_End, [&](const std::uint8_t* Rec) {
      double V = 0;
      const int Ofs = S.Ofs + k * S.Width;
      if (Ofs + S.Width > S.Sec_End || !Compute::Calibrated_Value(V, Rec, Ofs, S.Type)) return;
      if (C.Zero_Rejected == 1 && V == 0) return;
      Sum += V;
      ++Count;
    });
    Y[static_cast<std::size_t>(k)] = Count ? C.Multiply * Sum / static_cast<double>(Count) : 0.0;
  }
}

// The ordinates a mean over every profile gives, from the walk per gate.
std::vector<double> Expected() {
  std::vector<double> Ref;
  Per_Gate_Mean(Compare::CompPro[1], Ref);
  return Ref;
}

// The curve holds Expected's ordinates over all the gates.
bool Curve_Is(const std::vector<double>& Ref) {
  const Compare::TCompPro& C = Compare::CompPro[1];
  return C.Nb_Points == Gates && Ref.size() == static_cast<std::size_t>(Gates) &&
         std::memcmp(Ref.data(), C.Y, sizeof(double) * Gates) == 0;
}

// The per-gate walk of the check must have summed profiles: a mean of nothing is 0.
bool Not_Empty(const std::vector<double>& Ref) {
  for (double V : Ref)
    if (V != 0) return true;
  return false;
}

void BM_Make_Curve(benchmark::State& State) {
  if (!Build_Store()) {
    State.SkipWithError("the recording store could not be built");
    return;
  }
  const std::vector<double> Ref = Expected();
  if (!Not_Empty(Ref)) {
    State.SkipWithError("the walk found no profile");
    return;
  }
  for (auto _ : State) benchmark::DoNotOptimize(Compare::Make_Curve(1, 1));
  if (!Curve_Is(Ref)) State.SkipWithError("the timed curves do not hold the mean of every profile");
  State.counters["profiles/s"] =
      benchmark::Counter(static_cast<double>(Blocks) * Per_Block, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Per_Gate_Walk(benchmark::State& State) {
  if (!Build_Store()) {
    State.SkipWithError("the recording store could not be built");
    return;
  }
  std::vector<double> Y;
  for (auto _ : State) {
    Per_Gate_Mean(Compare::CompPro[1], Y);
    benchmark::DoNotOptimize(Y.data());
  }
  if (Compare::Make_Curve(1, 1) != 0 || !Not_Empty(Y) || !Curve_Is(Y))
    State.SkipWithError("the timed walk did not give the mean of every profile");
  State.counters["profiles/s"] =
      benchmark::Counter(static_cast<double>(Blocks) * Per_Block, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_Make_Curve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Per_Gate_Walk)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
