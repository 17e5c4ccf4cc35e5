// Translating a model 2000 data file ("BINTARN") of about 100 MB: 98,600 single-
// channel velocity profiles of 1000 gates (records of 2 + 1000 + 12 bytes), each
// rebuilt by the engine's profile builder and written into the translated file.
// Counter "items/s": profiles per second of elapsed time (goal: 100,000), for the
// translation alone and for the whole read the operator waits for (the translation,
// then the translated file read into memory and listed in the block table).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/Disk.h"
#include "files/Disk_Kel2000.h"
#include "files/Disk_Read.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Services.h"

namespace {

using namespace Orva_Data;

constexpr int Gates = 1000;
constexpr int Record_Bytes = 2 + Gates + 12;
constexpr int Nb_Records = 100000000 / Record_Bytes;

void Put(std::vector<std::uint8_t>& B, std::uint32_t V, int Bytes) {
  for (int i = 0; i < Bytes; ++i) B.push_back(static_cast<std::uint8_t>(V >> (8 * i)));
}

// Version 4.06.1: words at 1536 (1024 bytes), table, gains, records at 13600.
std::vector<std::uint8_t> Earlier_File() {
  std::vector<std::uint8_t> F(1536, 0);
  std::memcpy(F.data(), "BINTARN 4.06.1", 14);
  std::vector<std::int32_t> W(256, 0);
  W[1] = 1000;   // period, us
  W[2] = 1;      // frequency code: word 70
  W[70] = 4000;  // kHz
  W[5] = Gates;
  W[9] = 1480;
  W[10] = 2;
  W[11] = 1000;
  W[12] = 5000;
  W[26] = 1;  // velocity
  W[30] = 4;
  for (std::int32_t V : W) Put(F, static_cast<std::uint32_t>(V), 4);
  F.resize(13600, 40);
  F.reserve(F.size() + static_cast<std::size_t>(Nb_Records) * Record_Bytes);
  for (int i = 0; i < Nb_Records; ++i) {
    Put(F, Record_Bytes, 2);
    for (int g = 0; g < Gates; ++g) F.push_back(static_cast<std::uint8_t>(g + i));
    Put(F, static_cast<std::uint32_t>(i) * 100, 4);
    Put(F, 0, 4);
    F.push_back(0);
    F.push_back(1);
    Put(F, Record_Bytes, 2);
  }
  return F;
}

struct TBench_File {
  String Dir, Path;
  TBench_File() {
    char Tmpl[] = "/tmp/orva_bench_kel2000_XXXXXX";
    Dir = mkdtemp(Tmpl);
    Path = Dir + "/run.bdd";
    const std::vector<std::uint8_t> F = Earlier_File();
    std::FILE* Out = std::fopen(Path.c_str(), "wb");
    std::fwrite(F.data(), 1, F.size(), Out);
    std::fclose(Out);
  }
  ~TBench_File() { std::system(("rm -rf '" + Dir + "'").c_str()); }
};

const TBench_File& Bench_File() {
  static const TBench_File F;
  return F;
}

void Earlier_Model() {
  Services::Reset_All();
  Kel_Model = 2000;
  Nb_Max_Channels = 10;
  Nb_Max_Bytes_Tgc = 2048;
  AD_Vmax = 2048;
  Aliasing_Ctrl_1 = 0;
  Parameter::Size_Channel_Tables();
  Info_KEL2000_Version = "Converted data from KEL2000, version: 4.06.1\r\n";
}

void BM_Translate_KEL2000_File(benchmark::State& State) {
  const TBench_File& F = Bench_File();
  Earlier_Model();
  for (auto _ : State) {
    String Out;
    if (Disk_Kel2000::Translate_File(F.Path, 0, Out) != 0) State.SkipWithError("not translated");
    DeleteFile(Out);
  }
  State.SetItemsProcessed(static_cast<std::int64_t>(State.iterations()) * Nb_Records);
}
BENCHMARK(BM_Translate_KEL2000_File)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Read_KEL2000_File(benchmark::State& State) {
  const TBench_File& F = Bench_File();
  Earlier_Model();
  Disk::Read_Window = Disk::TRead_Window_Services{};
  Disk_Kel2000::Install();
  Data_Read_Directory = F.Dir;
  Last_Used_FileName = "run";
  for (auto _ : State) {
    if (Disk::Read_Measure(0) != 0) State.SkipWithError("not read");
    benchmark::DoNotOptimize(Ptr_Mem_Pro_Base);
  }
  if (Nb_Profiles_Max != Nb_Records) State.SkipWithError("not read whole");
  State.SetItemsProcessed(static_cast<std::int64_t>(State.iterations()) * Nb_Records);
}
BENCHMARK(BM_Read_KEL2000_File)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
