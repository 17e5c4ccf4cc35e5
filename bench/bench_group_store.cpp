// Storing a model 5000 group recording: "Simultaneous inside a group" on channels 1
// and 2, channel 1 out of the assisted mode and channel 2 in it (as a visit to VIZ 2D
// leaves them), Records records alternating channels, velocity on 250 gates, written
// as the binary file and the value export (the store converts each record with its
// own channel's block, so it switches channel at every record).
//   BM_Group_Store/live:0     the store from the operator window as its store panel
//                             runs it (the window's channel switch, its wait panel and
//                             message pump);
//   BM_Group_Store/live:1     the same with the window laid out at every switch, as
//                             stores did before;
//   BM_Group_Store_As         "Store as" of the same file read back (a replay);
//   BM_Group_Store_Writer     the writer alone: the switch loads and derives the
//                             channel's parameters and conversion, no window.
// The ratios of the first and third to the last are the window's share of a store.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/bench_window.h"
#include "engine/Kel_Init.h"
#include "files/Disk.h"
#include "files/Disk_Read.h"
#include "platform/win/Paths.h"
#include "state/Compute.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "state/Uti.h"

namespace {

using namespace Orva_Data;

constexpr int Gates = 250;
constexpr int Rec_Len = Gates + 19;

// A folder of the run's own (the program's configuration and the files stored),
// removed with everything in it when the program ends.
String Bench_Dir() {
  struct TDir {
    String Path;
    TDir() {
      char Tmpl[] = "/tmp/orva_bench_group_XXXXXX";
      Path = mkdtemp(Tmpl);
      ForceDirectories(Path + "/prog");
    }
    ~TDir() {
      std::error_code E;
      std::filesystem::remove_all(Path, E);  // the files stored and the program's own
    }
  };
  static TDir Dir;
  return Dir.Path;
}

// The operator window started in simulation (model 5000) once per run, in group mode
// on channels 1 and 2, the channels in other assisted modes.
void Group_Window() {
  static bool Done = [] {
    SetProgramDirectory(Bench_Dir() + "/prog");
    SetUserDataDirectory(Bench_Dir() + "/prog");
    TMain_Scr* W = Bench_Operator_Window();
    bool Dummy = true;
    W->GoInitialize(W, Dummy);
    Application->SetOnIdle(nullptr);
    if (Kel_Model != 5000) std::abort();
    KEL5000_Mod_Fct1 = (KEL5000_Mod_Fct1 & ~15) | 1;
    Current_Group = 1;
    KEL5000_Group_Mode[1] = (KEL5000_Group_Mode[1] & ~3) | 1;
    Current_Channel = 1;
    Measured_Data = 0;
    Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
    Parameter::Write_Para_Slot(1, 1, 0);
    Parameter::Write_Para_Slot(2, 1, 1);
    Parameter::Read_Para_Fct(Channels_Para_Fct, 1);
    Kel_Init::Update_And_Restart();
    Execution_Code = 0;
    return true;
  }();
  (void)Done;
}

// Records records in block 1, channels 1 and 2 in turn, a pair under one stamp.
void Fill_Recording(int Records) {
  for (auto& B : Block_Info) B = TBlock_Info{};
  if (Uti::Allocate_memory(static_cast<std::int64_t>(Records) * Rec_Len) != 0) std::abort();
  std::vector<std::uint8_t> Data(Gates);
  std::uint8_t* P = Ptr_Mem_Pro_Base;
  TBlock_Info& I = Block_Info[1];
  I.Start_Address = P;
  I.No_Start_Profile = 1;
  I.Nb_Profiles = Records;
  for (int r = 0; r < Records; ++r) {
    for (int g = 0; g < Gates; ++g) Data[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(g * 7 + r);
    Profile_Record::TRecord_Trailer T;
    T.Time_Stamp = static_cast<std::uint32_t>(r / 2 * 13);
    T.No_Block = 1;
    T.Channel = static_cast<std::uint8_t>(r % 2 + 1);
    Profile_Record::Build_Record(P, Rec_Len, {Profile_Record::TSection_Data{0, Data.data(), Gates}}, T);
    P += Rec_Len;
  }
  I.End_Address = P - 1;
  Block_Info[2].Start_Address = nullptr;
  Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
}

void Store_Into(const String& Name) {
  Data_Write_Directory = Bench_Dir();
  Last_Used_FileName = Name;
  Record_Format = 3;
  Current_Channel = 1;
  if (Disk::Record_Measure() != 0) std::abort();
}

void BM_Group_Store(benchmark::State& State) {
  Group_Window();
  Cine_Mode = false;
  Fill_Recording(static_cast<int>(State.range(0)));
  Disk::Reset_Links();
  if (State.range(1) != 0) {
    Disk::Links.Hold_Channel_Display = [] {};
    Disk::Links.Release_Channel_Display = [] { return false; };
  }
  for (auto _ : State) Store_Into("group");
  Disk::Reset_Links();
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_Group_Store)
    ->ArgsProduct({{2000, 5000}, {0, 1}})
    ->ArgNames({"records", "each_switch"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_Group_Store_As(benchmark::State& State) {
  Group_Window();
  Cine_Mode = false;
  Fill_Recording(static_cast<int>(State.range(0)));
  Disk::Reset_Links();
  Store_Into("group");
  Data_Read_Directory = Bench_Dir();
  Last_Used_FileName = "group";
  if (Disk::Read_Measure(0) != 0) std::abort();
  Cine_Mode = true;
  for (auto _ : State) Store_Into("again");
  Cine_Mode = false;
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_Group_Store_As)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Group_Store_Writer(benchmark::State& State) {
  Group_Window();
  Cine_Mode = false;
  Fill_Recording(static_cast<int>(State.range(0)));
  Disk::Reset_Links();
  Disk::Links.Mpx_Orva_Update = [](int) {
    Parameter::Compute_Para();
    Compute::Compute_Calibration_Factor(Current_Channel);
    return 0;
  };
  Disk::Links.Show_Wait_Panel = [](bool) {};
  Disk::Links.Show_Progress = [](const String&) {};
  Disk::Links.Process_Messages = [] {};
  for (auto _ : State) Store_Into("group");
  Disk::Reset_Links();
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_Group_Store_Writer)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
