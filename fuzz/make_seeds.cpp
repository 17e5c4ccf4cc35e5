// make_seeds: writes the fuzz targets' seed corpora, one folder per target, when the
// fuzz build is made:
//   make_seeds <dir>      ->  <dir>/fuzz_bdd/seed_0 ...
// The seeds are files written by the program's own writers (data files of every
// model, beam-field and comparison files, the probe database, the configuration, DSP
// bundles) and the file tests' hand-built files of the formats and versions the
// program reads but no longer writes (earlier data files, the earlier program's
// files, earlier beam-field files). Each begins with the byte by which its target
// chooses its set-up (see the targets).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#define ORVA_FUZZ_CFG_NO_MAIN
#include "files/Disk_Probe.h"
#include "fuzz/fuzz_cfg.cpp"
#include "multidim/MD_Compute.h"
#include "platform/win/Safe_File.h"
#include "tests/files/fuzz_seeds.h"
#include "tests/instrument/bundle_maker.h"

namespace {

using Fuzz_Seeds::Behind;
using Fuzz_Seeds::Bytes;

int Faults = 0;

Bytes Read(const String& Path) {
  std::ifstream In(Path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

void Put(const std::filesystem::path& Dir, const String& Target, const std::vector<Bytes>& Files) {
  const std::filesystem::path Out = Dir / Target;
  std::filesystem::remove_all(Out);
  std::filesystem::create_directories(Out);
  for (std::size_t i = 0; i < Files.size(); ++i) {
    // A seed of only its set-up byte means a writer failed.
    if (Files[i].size() < 2) {
      std::fprintf(stderr, "make_seeds: %s seed %zu was not written\n", Target.c_str(), i);
      ++Faults;
    }
    std::ofstream(Out / ("seed_" + std::to_string(i)), std::ios::binary)
        .write(reinterpret_cast<const char*>(Files[i].data()), static_cast<std::streamsize>(Files[i].size()));
  }
}

// The data-file and beam-field writers in the file tests' environment.
struct TWriters : Ufd_Fixture::Ufd_Env {
  void TestBody() override {}
  void Open() { SetUp(); }
  void Close() { TearDown(); }

  // A recording of the model on its first channel, stored by the program: Blocks
  // blocks of Per_Block velocity records of G gates.
  Bytes Data_File(int Model, int Blocks, int Per_Block, int G) {
    Open();
    Use_Model(Model, Disk_uti::Model_Channels(Model));
    std::vector<std::vector<Bytes>> Store_Blocks(static_cast<std::size_t>(Blocks));
    for (int b = 0; b < Blocks; ++b)
      for (int i = 0; i < Per_Block; ++i)
        Store_Blocks[static_cast<std::size_t>(b)].push_back(
            Disk_Test::Make_Record({{0, Disk_Test::Velocity(G, i)}}, 1000u * static_cast<unsigned>(i) + 5, b + 1, 1, 0, 0x40));
    Disk_Writer::Store(Store_Blocks);
    Comment = {"seed of model " + std::to_string(Model)};
    Orva_Data::Nb_Profiles_Max_In_Block = Per_Block;
    Orva_Data::Last_Used_FileName = "run.bdd";
    Bytes F;
    if (Disk::Record_Measure() == 0) F = Read(Path("run.BDD"));
    Close();
    return F;
  }

  // A beam-field store of these slices, stored by the program (current format).
  Bytes Beam_File(const std::vector<Ufd_Fixture::Words>& Slices) {
    Open();
    Set_Store(Slices);
    Comment = {"beam", "seed"};
    Bytes F;
    if (Disk::Record_UFD_File() == 0) F = Read(Path("scan.UFD"));
    Close();
    return F;
  }
};

std::vector<Bytes> Bdd_Seeds() {
  std::vector<Bytes> Files = Fuzz_Seeds::Bdd_Files();
  TWriters W;
  const int Models[4] = {3000, 3010, 4000, 5000};  // the first byte's low bits choose the model in force
  for (int m = 0; m < 4; ++m) Files.push_back(Behind(m, W.Data_File(Models[m], m == 0 ? 2 : 1, 4, 40 + 20 * m)));
  return Files;
}

std::vector<Bytes> Ufd_Seeds() {
  using Ufd_Fixture::Slice;
  std::vector<Bytes> Files = Fuzz_Seeds::Ufd_Files();
  TWriters W;
  Files.push_back(Behind(0, W.Beam_File({})));
  Files.push_back(Behind(1, W.Beam_File({Slice(5, 2), Slice(15, 4, 30), Slice(40, 9, 10)})));
  return Files;
}

std::vector<Bytes> Cdp_Seeds(const String& Dir) {
  return {Fuzz_Seeds::Cdp_File(Dir, 0, 0), Fuzz_Seeds::Cdp_File(Dir, 3, 20), Fuzz_Seeds::Cdp_File(Dir, 10, 200)};
}

// Configuration: the factory file of the target's model, whole under an earlier version
// number (an even first byte: a whole image), and edit lists of it (an odd first byte:
// 6-byte records of a 16-bit Integer index and the value put there).
std::vector<Bytes> Cfg_Seeds(const String& Dir) {
  Bytes Earlier = Fuzz_Cfg::Factory_Image(Dir);
  if (Earlier.size() < 4) return {Earlier};
  const Integer Version = Disk_uti::Cfg_Version - 1;
  std::memcpy(Earlier.data(), &Version, 4);
  std::vector<Bytes> Files = {Earlier};
  auto Edit = [](std::initializer_list<std::pair<std::uint16_t, std::int32_t>> Edits) {
    Bytes B = {1};
    for (const auto& [Index, Value] : Edits) {
      B.push_back(static_cast<std::uint8_t>(Index));
      B.push_back(static_cast<std::uint8_t>(Index >> 8));
      for (int i = 0; i < 4; ++i) B.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(Value) >> (8 * i)));
    }
    return B;
  };
  Files.push_back(Edit({{1, 2}, {2, 0}}));
  Files.push_back(Edit({{40, -1}, {300, 100000}, {2000, 0x7FFFFFFF}}));
  Files.push_back(Edit({{5000, 7}, {9000, -7}}));
  return Files;
}

// The probe database: the default file, and one with a probe of the operator's.
std::vector<Bytes> Probe_Seeds(const String& Dir) {
  using namespace MD_Compute;
  SetProgramDirectory(Dir);
  Orva_Data::Freq_Emi = 3000;
  std::vector<Bytes> Files;
  Files.push_back(Default_DADOR_Probes_File() == 0 ? Read(Dir + "/" + Probe_File_Name) : Bytes{});
  Bytes User;
  if (Probe_Editor_Add() >= 0 && Probe_Editor_Set_Ref("user \xC3\xBC probe") &&
      Probe_Editor_Set_Value(TProbe_Field::Freq, 2500) && Probe_Editor_Set_Value(TProbe_Field::Z_Foc, 0) &&
      Save_DADOR_Probes_File() == 0)
    User = Read(Dir + "/" + Probe_File_Name);
  Files.push_back(User);
  SetProgramDirectory("");
  return Files;
}

std::vector<Bytes> Bundle_Seeds() {
  std::vector<Bytes> Files;
  for (const int Model : {3010, 4000, 5000}) Files.push_back(Bundle_Maker::Make_Family_Bundle(Model, 4));
  return Files;
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc != 2) {
    std::fprintf(stderr, "usage: make_seeds <dir>\n");
    return 2;
  }
  Set_Durable_Writes(false);
  char Tmpl[] = "/tmp/orva_make_seeds_XXXXXX";
  const String Work = mkdtemp(Tmpl);
  ForceDirectories(Work + "/cdp");
  ForceDirectories(Work + "/probes");
  const std::filesystem::path Out = Argv[1];
  Put(Out, "fuzz_bdd", Bdd_Seeds());
  Put(Out, "fuzz_kel2000", Fuzz_Seeds::Kel2000_Files());
  Put(Out, "fuzz_ufd", Ufd_Seeds());
  Put(Out, "fuzz_cdp", Cdp_Seeds(Work + "/cdp"));
  Put(Out, "fuzz_cfg", Cfg_Seeds(Work + "/cfg"));
  Put(Out, "fuzz_probes", Probe_Seeds(Work + "/probes"));
  Put(Out, "fuzz_bundle", Bundle_Seeds());
  std::filesystem::remove_all(Work);
  return Faults == 0 ? 0 : 1;
}
