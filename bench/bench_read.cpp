// Reading a data file: the full read (probe, header, blocks and tables, every record
// read, checked, listed by channel and entered in the block table) of a 100,000-record
// file against a plain sequential read of the same bytes in the same run.
//
// The file is a 7.02.1 file of a model 5000 (16 blocks and tables, one depth record)
// holding 100,000 1000-gate velocity profiles of 1019 bytes (about 100 MB) in 100
// blocks over four channels, written here byte by byte. Counter "bytes/s": bytes of the file per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/Disk_Probe.h"
#include "files/Disk_Read.h"
#include "platform/win/Windows.h"
#include "state/Orva_Data.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace {

using namespace Orva_Data;

constexpr int Nb_Records = 100000;
constexpr int Gates = 1000;
// u16 L, section header, data, u16 0, u32 time, u16 block, 4 bytes, u16 L.
constexpr std::size_t Record_Bytes(int N) { return static_cast<std::size_t>(2 + 3 + N + 14); }

void Put(std::vector<std::uint8_t>& B, std::uint32_t V, int Bytes) {
  for (int i = 0; i < Bytes; ++i) B.push_back(static_cast<std::uint8_t>(V >> (8 * i)));
}

// u16 L, one section (u16 count, u8 type, data), u16 0, u32 time, u16 block, mark,
// sync, 0, channel, u16 L.
void Put_Record(std::vector<std::uint8_t>& B, int Type, int N, std::uint32_t Time, int Block, int Channel) {
  const int L = 2 + 3 + N + 14;
  Put(B, static_cast<std::uint32_t>(L), 2);
  Put(B, static_cast<std::uint32_t>(N), 2);
  B.push_back(static_cast<std::uint8_t>(Type));
  for (int i = 0; i < N; ++i) B.push_back(static_cast<std::uint8_t>(i * 3 + Time));
  Put(B, 0, 2);
  Put(B, Time, 4);
  Put(B, static_cast<std::uint32_t>(Block), 2);
  B.insert(B.end(), {0, 0, 0, static_cast<std::uint8_t>(Channel)});
  Put(B, static_cast<std::uint32_t>(L), 2);
}

std::vector<std::uint8_t> File_Image() {
  std::vector<std::uint8_t> F(548, 0);
  std::memcpy(F.data(), "BINORVAV7.02.1\r\n", 16);
  std::memcpy(F.data() + 528, "14", 2);
  for (int Ch = 1; Ch <= 16; ++Ch) {
    std::uint32_t B[256] = {};
    B[0] = 4000;
    B[5] = 1000;
    B[13] = Gates;
    B[19] = 1480;
    B[83] = 1;
    B[113] = 0x07081430;
    for (std::uint32_t V : B) Put(F, V, 4);
  }
  F.resize(F.size() + 16 * 2048, 40);
  Put_Record(F, 25, 2 * Gates, 0, 1, 1);
  for (int i = 0; i < Nb_Records; ++i) Put_Record(F, 0, Gates, static_cast<std::uint32_t>(i), 1 + i / 1000, 1 + i % 4);
  return F;
}

struct TBench_File {
  String Dir, Path;
  std::size_t Size = 0;
  TBench_File() {
    char Tmpl[] = "/tmp/orva_bench_read_XXXXXX";
    Dir = mkdtemp(Tmpl);
    Path = Dir + "/run.bdd";
    const std::vector<std::uint8_t> F = File_Image();
    Size = F.size();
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

void BM_Read_Measure_Full(benchmark::State& State) {
  const TBench_File& F = Bench_File();
  Services::Reset_All();
  Disk::Read_Window = Disk::TRead_Window_Services{};
  Data_Read_Directory = F.Dir;
  Last_Used_FileName = "run";
  Nb_Max_Bytes_Tgc = 2048;
  for (auto _ : State) {
    if (Disk::Read_Measure(0) != 0) State.SkipWithError("the file was not read");
    benchmark::DoNotOptimize(Ptr_Mem_Pro_Base);
  }
  if (Nb_Profiles_Max != Nb_Records || Nb_Blocks_On_File != 100 || Nb_Channels_On_File != 4)
    State.SkipWithError("the file was not read whole");
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * static_cast<std::int64_t>(F.Size));
}
BENCHMARK(BM_Read_Measure_Full)->Unit(benchmark::kMillisecond);

// The same bytes read in one pass, nothing else: into a buffer kept from one pass to
// the next (Fresh 0), or into a new area of the file's size reserved as the reader
// reserves its own (Fresh 1).
void BM_Plain_Sequential_Read(benchmark::State& State) {
  const TBench_File& F = Bench_File();
  const bool Fresh = State.range(0) != 0;
  std::vector<std::uint8_t> Buffer(Fresh ? 0 : F.Size);
  for (auto _ : State) {
    void* Area = Fresh ? VirtualAlloc(nullptr, F.Size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE) : Buffer.data();
    std::FILE* In = std::fopen(F.Path.c_str(), "rb");
    const std::size_t Got = std::fread(Area, 1, F.Size, In);
    std::fclose(In);
    if (Got != F.Size) State.SkipWithError("short read");
    benchmark::DoNotOptimize(Area);
    if (Fresh) VirtualFree(Area, 0, MEM_RELEASE);
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * static_cast<std::int64_t>(F.Size));
}
BENCHMARK(BM_Plain_Sequential_Read)->ArgName("Fresh")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The record check alone over the records held in memory.
void BM_Record_Check_Walk(benchmark::State& State) {
  const std::vector<std::uint8_t> F = File_Image();
  // After the header, the 16 blocks and tables and the depth record (two bytes a gate).
  const std::size_t First = 548 + 16 * 3072 + Record_Bytes(2 * Gates);
  for (auto _ : State) {
    std::size_t Ofs = First;
    int N = 0;
    while (Ofs < F.size()) {
      const int L = Disk_uti::Sound_Record_Length(F.data() + Ofs, F.size() - Ofs);
      if (L == 0) break;
      Ofs += static_cast<std::size_t>(L);
      ++N;
    }
    if (N != Nb_Records) State.SkipWithError("walk");
  }
  State.SetItemsProcessed(static_cast<std::int64_t>(State.iterations()) * Nb_Records);
}
BENCHMARK(BM_Record_Check_Walk)->Unit(benchmark::kMillisecond);

}  // namespace
