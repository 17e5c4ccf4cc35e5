// Writing recordings: the binary data file of 100,000 records of 1000-gate velocity
// profiles (about 102 MB) through the writer, against one plain sequential write of
// the same bytes in the same run (one write call, synced and closed the same way);
// and the ".ADD" text export of 5,000 such records. The same binary store also from
// the operator window, as its store panel's Accept runs it (the wait panel shown, its
// percentage updated and the window's messages processed as the store goes): it is to
// stay within 1.5 times the writer alone.
//
// Counters: bytes_per_second of the file written, over the elapsed time (the disk's
// work included). The ratio writer / plain is the writer's overhead.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "bench/bench_window.h"
#include "files/Disk.h"
#include "files/RW_Settings.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace {

using namespace Orva_Data;

constexpr int Gates = 1000;
constexpr int Rec_Len = Gates + 19;
constexpr int Blocks = 10;

// A directory of the run's own, removed with its files when the program ends.
String Bench_Dir() {
  struct TDir {
    String Path;
    TDir() {
      char Tmpl[] = "/tmp/orva_bench_disk_XXXXXX";
      Path = mkdtemp(Tmpl);
    }
    ~TDir() {
      for (const char* N : {"/bench.BDD", "/bench.ADD", "/plain.bin"}) std::remove((Path + N).c_str());
      ::rmdir(Path.c_str());
    }
  };
  static TDir Dir;
  return Dir.Path;
}

// A recording of Nb records in ten blocks, model 3000, coded velocity.
void Prepare(int Nb) {
  Services::Reset_All();
  Services::Info.Show_Info = [](const String&, const String&, const String&, const String&, const String&) {
    return 1;
  };
  Disk::Reset_Links();
  Disk::Links.Comment_Lines = [] { return std::vector<String>{"benchmark"}; };
  Disk::Links.Show_Wait_Panel = [](bool) {};
  Disk::Links.Show_Progress = [](const String&) {};
  Disk::Links.Process_Messages = [] {};
  Kel_Model = Kel_Model_Simul = 3000;
  Simul = true;
  Nb_Max_Channels = 1;
  Nb_Max_Bytes_Tgc = 2048;
  Parameter::Size_Channel_Tables();
  Parameter::Set_Default_Parameters_Fct();
  Measured_Data = 0;
  Mpx_Mode = 0x10010;
  Aliasing_Ctrl_1 = 0;
  Current_Channel = 1;
  Velocity_Offset = 0;
  Coded_Value_To_Velocity = 0.37;
  for (int i = 1; i <= Max_Gates; ++i) Depths[static_cast<std::size_t>(i)] = 5.0 + 0.5 * i;
  for (auto& B : Block_Info) B = TBlock_Info{};
  if (Uti::Allocate_memory(static_cast<std::int64_t>(Nb) * Rec_Len) != 0) std::abort();
  std::vector<std::uint8_t> Data(Gates);
  const int Per_Block = Nb / Blocks;
  std::uint8_t* P = Ptr_Mem_Pro_Base;
  for (int b = 1; b <= Blocks; ++b) {
    TBlock_Info& I = Block_Info[static_cast<std::size_t>(b)];
    I.Start_Address = P;
    I.No_Start_Profile = (b - 1) * Per_Block + 1;
    I.Nb_Profiles = Per_Block;
    for (int r = 0; r < Per_Block; ++r) {
      for (int g = 0; g < Gates; ++g) Data[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(g * 7 + r);
      Profile_Record::TRecord_Trailer T;
      T.Time_Stamp = static_cast<std::uint32_t>(r * 13);
      T.No_Block = static_cast<std::uint16_t>(b);
      T.Channel = 1;
      Profile_Record::Build_Record(P, Rec_Len, {Profile_Record::TSection_Data{0, Data.data(), Gates}}, T);
      P += Rec_Len;
    }
    I.End_Address = P - 1;
  }
  Block_Info[Blocks + 1].Start_Address = nullptr;
  Data_Write_Directory = Bench_Dir();
  Last_Used_FileName = "bench";
}

std::int64_t File_Size(const String& Path) {
  const int F = ::open(Path.c_str(), O_RDONLY);
  if (F < 0) return 0;
  const std::int64_t S = ::lseek(F, 0, SEEK_END);
  ::close(F);
  return S;
}

void BM_Record_Measure_Binary(benchmark::State& State) {
  Prepare(100000);
  Record_Format = 1;
  std::int64_t Bytes = 0;
  for (auto _ : State) {
    if (Disk::Record_Measure() != 0) State.SkipWithError("not written");
    Bytes += File_Size(Bench_Dir() + "/bench.BDD");
  }
  State.SetBytesProcessed(Bytes);
}
BENCHMARK(BM_Record_Measure_Binary)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The store panel's Accept on the recording of BM_Record_Measure_Binary: the window's
// wait panel and message processing (the writer's own links), the file replaced each
// time as there (the question whether to replace it answered at once).
void BM_Store_From_Window(benchmark::State& State) {
  Bench_Operator_Window();
  Prepare(100000);
  Disk::Reset_Links();  // the window's wait panel, progress label and message pump
  Disk::Links.Comment_Lines = [] { return std::vector<String>{"benchmark"}; };
  Record_Format = 1;
  CompPro_Mode = 0;
  auto Set_Edit = [](const char* Name, const String& Text) {
    if (auto* E = Panels::Host_Control<TEdit>(Name)) E->SetText(Text);
    else std::abort();
  };
  const String File = Bench_Dir() + "/bench.BDD";
  std::int64_t Bytes = 0;
  for (auto _ : State) {
    State.PauseTiming();
    Set_Edit("Edit_Write_Dir_2", Bench_Dir());
    Set_Edit("Edit_Filename_Save", "bench");
    Application->ProcessMessages();
    State.ResumeTiming();
    RW_Settings::Do_Store();
    if (Exit_Panel != 1) State.SkipWithError("not written");
    Bytes += File_Size(File);
  }
  State.SetBytesProcessed(Bytes);
  Disk::Reset_Links();
}
BENCHMARK(BM_Store_From_Window)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The same bytes in one write call: the floor any writer can reach.
void BM_Plain_Sequential_Write(benchmark::State& State) {
  Prepare(100000);
  Record_Format = 1;
  Disk::Record_Measure();
  std::vector<std::uint8_t> Image(static_cast<std::size_t>(File_Size(Bench_Dir() + "/bench.BDD")));
  const int In = ::open((Bench_Dir() + "/bench.BDD").c_str(), O_RDONLY);
  if (In < 0 || ::read(In, Image.data(), Image.size()) != static_cast<ssize_t>(Image.size())) std::abort();
  ::close(In);
  const String Out = Bench_Dir() + "/plain.bin";
  std::int64_t Bytes = 0;
  for (auto _ : State) {
    const int F = ::open(Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::size_t Done = 0;
    while (Done < Image.size()) {
      const ssize_t W = ::write(F, Image.data() + Done, Image.size() - Done);
      if (W <= 0) break;
      Done += static_cast<std::size_t>(W);
    }
    ::fdatasync(F);
    ::close(F);
    Bytes += static_cast<std::int64_t>(Done);
  }
  State.SetBytesProcessed(Bytes);
}
BENCHMARK(BM_Plain_Sequential_Write)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The value file ".ADD" alone (1000 values per line): its output rate.
void BM_Ascii_Export(benchmark::State& State) {
  Prepare(5000);
  Record_Format = 2;
  std::int64_t Bytes = 0;
  for (auto _ : State) {
    if (Disk::Record_Measure() != 0) State.SkipWithError("not written");
    Bytes += File_Size(Bench_Dir() + "/bench.ADD");
  }
  State.SetBytesProcessed(Bytes);
}
BENCHMARK(BM_Ascii_Export)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
