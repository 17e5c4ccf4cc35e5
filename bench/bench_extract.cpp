// Cutting the recording in memory: a store of 1,000,000 records of 1000-gate velocity
// profiles (1019 bytes each) in 100 blocks, cut to gates 101..900 of blocks 51..100.
// Counter "bytes/s": bytes of the input records walked (blocks 51..100) per second.
//
// The cut writes its output from the store's start; it never reaches the first
// record of block 51, so the records it reads are the same in every iteration and
// only the block table and the channel's slots are put back between iterations.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "files/Disk_Extract.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Uti.h"

namespace {

using namespace Orva_Data;

constexpr int Nb_Records = 1000000;
constexpr int Nb_Blocks = 100;
constexpr int Per_Block = Nb_Records / Nb_Blocks;
constexpr int Gates = 1000;
constexpr int Length = 2 + 3 + Gates + 14;

void Put16(std::uint8_t* P, int V) {
  P[0] = static_cast<std::uint8_t>(V);
  P[1] = static_cast<std::uint8_t>(V >> 8);
}

void BM_Extract_Gates_Of_Half_The_Blocks(benchmark::State& State) {
  Kel_Model = 3000;
  Nb_Max_Channels = 1;
  Parameter::Size_Channel_Tables();
  Parameter::Set_Default_Parameters_Fct();
  Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
  if (Uti::Allocate_memory(static_cast<std::int64_t>(Nb_Records) * Length) != 0) {
    State.SkipWithError("no memory for the store");
    return;
  }
  std::uint8_t* P = Ptr_Mem_Pro_Base;
  for (auto& B : Block_Info) B = TBlock_Info{};
  for (int i = 0; i < Nb_Records; ++i, P += Length) {
    const int Block = 1 + i / Per_Block;
    if (i % Per_Block == 0) {
      Block_Info[static_cast<std::size_t>(Block)].Start_Address = P;
      Block_Info[static_cast<std::size_t>(Block)].No_Start_Profile = i + 1;
      Block_Info[static_cast<std::size_t>(Block)].Nb_Profiles = Per_Block;
    }
    Block_Info[static_cast<std::size_t>(Block)].End_Address = P + Length - 1;
    Put16(P, Length);
    Put16(P + 2, Gates);
    P[4] = 0;
    for (int g = 0; g < Gates; ++g) P[5 + g] = static_cast<std::uint8_t>(g + i);
    std::uint8_t* T = P + Length - 14;
    Put16(T, 0);
    std::memcpy(T + 2, &i, 4);
    Put16(T + 6, Block);
    T[8] = T[9] = T[10] = 0;
    T[11] = 1;
    Put16(T + 12, Length);
  }
  std::uint8_t* const Max = P - 1;
  const std::vector<TBlock_Info> Table = Block_Info;
  for (auto _ : State) {
    State.PauseTiming();
    Block_Info = Table;
    Ptr_Mem_Pro_Max = Max;
    Parameter::Write_Para_Slot(1, 13, Gates);
    Parameter::Write_Para_Slot(1, 9, 0);
    Extract_Flt_Flag = 1 | 4;
    Flt_First_Gate = 101;
    Flt_Last_Gate = 900;
    Flt_First_Block = Nb_Blocks / 2 + 1;
    Flt_Last_Block = Nb_Blocks;
    Flt_First_Profile = Table[static_cast<std::size_t>(Flt_First_Block)].No_Start_Profile;
    Flt_Last_Profile = Nb_Records;
    Flt_First_Channel = 1;
    Flt_Last_Channel = 1;
    State.ResumeTiming();
    if (Disk::Filter_Data_Profiles() != 0) State.SkipWithError("cut refused");
    benchmark::DoNotOptimize(Ptr_Mem_Pro_Max);
  }
  State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(Nb_Records / 2) * Length);
  Block_Info = Table;
  Uti::Allocate_memory(64);
}
BENCHMARK(BM_Extract_Gates_Of_Half_The_Blocks)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
