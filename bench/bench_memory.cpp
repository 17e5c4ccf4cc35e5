// Profile memory store: writing records as the acquisition does (copy into the
// ring, step on, open the next block when one is recorded), walking the whole
// recording forwards and backwards, and the statistics of one block.
//
// Records are 1000-gate velocity profiles (1019 bytes). Counters: "bytes/s" of
// records written, "records/s" walked, "values/s" taken into the block statistics.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "state/Compute.h"
#include "state/Orva_Data.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace {

using namespace Orva_Data;

constexpr int Gates = 1000;
constexpr int Rec_Len = Gates + 19;
constexpr int Nb_Records = 1000000;
constexpr int Block_Records = 50000;  // each block's ring wraps several times
// Write_Records splits 1,000,000 records into 250,000 per block, five times the 50,000 records a
// block holds, so each block's ring is written over five times.
constexpr int Nb_Blocks_Written = 4;

// One 1019-byte record with a single data section of 1000 gates and a trailer for channel 1. Gate
// values are g * 7, kept to 8 bits, so they repeat across the profile.
std::vector<std::uint8_t> Record_Template() {
  std::vector<std::uint8_t> R(Rec_Len);
  std::vector<std::uint8_t> Data(Gates);
  for (int g = 0; g < Gates; ++g) Data[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(g * 7);
  Profile_Record::TRecord_Trailer T;
  T.Channel = 1;
  Profile_Record::Build_Record(R.data(), R.size(), {Profile_Record::TSection_Data{0, Data.data(), Gates}}, T);
  return R;
}

// Area of Nb_Blocks_Written blocks; block 1 opened at its start.
void Open_Area() {
  // The reset comes first so that the settings made below are not overwritten by it.
  Services::Reset_All();
  Mpx_Mode = 0;
  Trigger_Mode = 0;
  Nbytes_By_Profile = Rec_Len;
  Nb_Profiles_Max_In_Block = Block_Records;
  // The area is 50,000 * 4 * 1019 = 203,800,000 bytes. If allocation returns non-zero, the
  // function returns early and block 1 is never set up.
  if (Uti::Allocate_memory(static_cast<std::int64_t>(Block_Records) * Nb_Blocks_Written * Rec_Len) != 0) return;
  // Only block entries 1 and 2 are cleared. The later blocks are filled in as Write_Records opens
  // them.
  for (int b = 1; b <= 2; ++b) Block_Info[static_cast<std::size_t>(b)] = TBlock_Info{};
  Block_Info[1].Start_Address = Ptr_Mem_Pro_Base;
  // End_Address is the block's last byte, inclusive: start + 50,000 * 1019 - 1.
  Block_Info[1].End_Address = Ptr_Mem_Pro_Base + static_cast<std::ptrdiff_t>(Block_Records) * Rec_Len - 1;
  Block_Info[1].No_Start_Profile = 1;
  Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
  No_Block = 1;
  No_Profile = 1;
  No_Profile_In_Block = 1;
  Block_Buffer_Profile_Full = false;
}

// Writes Nb records: a quarter into each block, opening the next block as the recorder does.
void Write_Records(const std::vector<std::uint8_t>& Tpl, int Nb) {
  // Integer division drops any remainder when Nb is not a multiple of 4. For 1,000,000 there is
  // none.
  const int Per_Block = Nb / Nb_Blocks_Written;
  std::uint32_t Stamp = 0;
  for (int b = 1; b <= Nb_Blocks_Written; ++b) {
    for (int i = 0; i < Per_Block; ++i) {
      std::uint8_t* P = Ptr_Mem_Pro;
      std::memcpy(P, Tpl.data(), Rec_Len);
      // The stamp rises by 10 before each store, so the first record is stamped 10. The stamp at
      // Rec_Len - 12 and the block number at Rec_Len - 8 overwrite the template's trailer fields.
      Profile_Record::Put_U32(P + Rec_Len - 12, Stamp += 10);
      Profile_Record::Put_U16(P + Rec_Len - 8, static_cast<std::uint16_t>(No_Block));
      Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);
    }
    // No new block is opened after the last one, so exactly Nb_Blocks_Written blocks are used,
    // matching the size of the area.
    if (b < Nb_Blocks_Written) Uti::Initialize_A_New_Block();
  }
}

void BM_Append(benchmark::State& State) {
  const auto Tpl = Record_Template();
  for (auto _ : State) {
    // Allocation and the block table set-up stay outside the timing. Only the record writes are
    // measured.
    State.PauseTiming();
    Open_Area();
    State.ResumeTiming();
    Write_Records(Tpl, Nb_Records);
    benchmark::ClobberMemory();
  }
  State.counters["bytes/s"] =
      benchmark::Counter(static_cast<double>(Nb_Records) * Rec_Len * static_cast<double>(State.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Walk(benchmark::State& State) {
  const bool Forward = State.range(0) != 0;
  Open_Area();
  Write_Records(Record_Template(), Nb_Records);
  // Total is 200,000 records, the area's capacity, not the 1,000,000 records written.
  const int Total = Block_Records * Nb_Blocks_Written;
  std::int64_t Sum = 0;
  for (auto _ : State) {
    // Every iteration starts a new cursor at block 1, so each walk covers the same records.
    Uti::TMem_Cursor C = Uti::Block_Cursor(1);
    for (int i = 0; i < Total; ++i) {
      if (Forward)
        Uti::Point_To_Next_Profile(C, 1);
      else
        Uti::Point_To_Previous_Profile(C, 1);
      // The profile numbers are summed and passed to DoNotOptimize so the walk cannot be removed.
      Sum += C.No_Profile;
    }
  }
  benchmark::DoNotOptimize(Sum);
  State.counters["records/s"] =
      benchmark::Counter(static_cast<double>(Total) * static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Walk)->Arg(1)->Arg(0)->ArgNames({"forward"})->Unit(benchmark::kMillisecond);

void BM_Block_Stat(benchmark::State& State) {
  constexpr int Profiles = 100000;
  Services::Reset_All();
  Mpx_Mode = 0;
  Aliasing_Ctrl_1 = 0;
  Kel_Model = 3010;
  Coded_Value_To_Velocity = 1.5;
  // The 100,000 records lie back to back, 101,900,000 bytes in all.
  if (Uti::Allocate_memory(static_cast<std::int64_t>(Profiles) * Rec_Len) != 0) return;
  auto Tpl = Record_Template();
  for (int i = 0; i < Profiles; ++i) {
    std::uint8_t* P = Ptr_Mem_Pro_Base + static_cast<std::ptrdiff_t>(i) * Rec_Len;
    std::memcpy(P, Tpl.data(), Rec_Len);
    // This changes the byte at offset 5 + g for 11 gates (0, 97, ..., 970), so the records are not
    // all identical. Their stamps are 0, 100, 200, ...
    for (int g = 0; g < Gates; g += 97) P[5 + g] = static_cast<std::uint8_t>(i + g);
    Profile_Record::Put_U32(P + Rec_Len - 12, static_cast<std::uint32_t>(100 * i));
  }
  Block_Info[1] = TBlock_Info{};
  Block_Info[1].Start_Address = Ptr_Mem_Pro_Base;
  Block_Info[1].End_Address = Ptr_Mem_Pro_Max;
  Block_Info[1].Nb_Profiles = Profiles;
  Block_Info[1].No_Start_Profile = 1;
  // Block 2 gets no start address, so the block table holds only block 1.
  Block_Info[2].Start_Address = nullptr;
  std::vector<double> Mean(20001), Sd(20001), Mx(20001), Mn(20001);
  double A = 0, B = 0, C = 0, D = 0;
  int Used = 0, Nstat = 0;
  for (auto _ : State) {
    Compute::Compute_Stat_Block(1, 1, Used, Nstat, Mean, Sd, Mx, Mn, A, B, C, D);
    benchmark::DoNotOptimize(Mean.data());
  }
  State.counters["profiles"] = Used;
  // Each pass takes Used * Nstat values, both as returned by Compute_Stat_Block.
  State.counters["values/s"] = benchmark::Counter(static_cast<double>(Used) * Nstat * static_cast<double>(State.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Block_Stat)->Unit(benchmark::kMillisecond);

}  // namespace
