// Files for the black-box runs, written by the program's own writers (no window):
//
//   orva_bb_fixtures DIR
//
// DIR/field.UFD    a beam-field file of three slices (20, 35 and 50 mm) stored as the
//                  beam-field tool stores it (its start-up settings, Measured_Data 6);
// DIR/damaged.UFD  the same cut inside its last slice;
// DIR/sound.BDD    a recording of the sound-speed measurement (Measured_Data 4,
//                  simulated model 5000): 40 profiles of an echo, a phase and a
//                  measures section, 20 ms apart.
// Answers 0 when the three files are written.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/Kel_Init.h"
#include "engine/Us_Field.h"
#include "files/Disk.h"
#include "files/Disk_Internal.h"
#include "files/Disk_Ufd.h"
#include "platform/win/Paths.h"
#include "platform/win/Windows.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"
#include "tests/blackbox/tool_env.h"

using namespace Orva_Data;

namespace {

int Fail(const String& Why) {
  std::fprintf(stderr, "orva_bb_fixtures: %s\n", Why.c_str());
  return 1;
}

// A slice of the beam-field store: depth, n points, width, step, the origins, the
// acquisition words, then n (position in 1/100 mm, amplitude) pairs: a bell, wider
// for a larger Spread.
std::vector<std::int32_t> Slice(int Depth, int n, int Peak, double Spread) {
  std::vector<std::int32_t> S = {Depth, n, 200, 50, 0, 0, 4000, 3, 4, 0, 2000, 40, 2048, 0, 0, 0};
  for (int i = 0; i < n; ++i) {
    const int x = -((n - 1) * 50) / 2 + 50 * i;
    const double u = static_cast<double>(x) / (n * Spread);
    S.push_back(x);
    S.push_back(static_cast<std::int32_t>(Peak / (1.0 + u * u)));
  }
  return S;
}

int Write_Beam_Field(const String& Dir) {
  if (Us_Field::Usf_Init() != 0) return Fail("no beam-field store");
  std::vector<std::int32_t> W;
  for (const auto& S : {Slice(20, 41, 900, 8), Slice(35, 41, 700, 12), Slice(50, 41, 500, 18)}) W.insert(W.end(), S.begin(), S.end());
  W.push_back(-1);
  std::memcpy(Ptr_Usf_Base, W.data(), W.size() * 4);
  Ptr_Usf_Slice = Ptr_Usf_Base + 4 * (W.size() - 1);
  Usf_Directory = Dir;
  Last_Used_FileName = "field";
  if (Disk::Record_UFD_File() != 0) return Fail("writing field.UFD failed");
  std::ifstream In(ResolvePath(Dir + "/field.UFD"), std::ios::binary);
  const std::string B((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  if (B.size() < 200) return Fail("field.UFD is too short");
  std::ofstream(Dir + "/damaged.UFD", std::ios::binary) << B.substr(0, B.size() - 100);
  return 0;
}

int Write_Sound_Speed(const String& Dir) {
  Kel_Model = Kel_Model_Simul = 5000;
  Nb_Max_Channels = 16;
  Nb_Max_Bytes_Tgc = 2048;
  Parameter::Size_Channel_Tables();
  Parameter::Set_Default_Parameters_Fct();
  Measured_Data = 4;
  Sound_Speed_Mode_Fct = 1;
  Current_Channel = 1;
  for (int Ch = 1; Ch <= Parameter::Nb_Channel_Blocks(); ++Ch) Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
  Parameter::Read_Para_Fct(Channels_Para_Fct, 1);
  Parameter::Compute_Para();
  Disk::Detail::Depths_From_Parameters();
  Pld_Signature = Kel_Init::Simulated_Signature(5000);
  Simul = true;
  Cine_Mode = false;

  // 40 records: echo (type 1) and phase (type 4) of Nb_Gates values, the measures
  // (type 5: a count, then the sound speeds in m/s).
  const int G = std::max<int>(4, Nb_Gates);
  std::vector<std::vector<std::uint8_t>> Records;
  for (int p = 0; p < 40; ++p) {
    std::vector<std::uint8_t> Echo(static_cast<std::size_t>(G)), Phase(static_cast<std::size_t>(G));
    for (int g = 0; g < G; ++g) {
      Echo[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(g == G / 2 ? 240 : 20 + (g * 7 + p) % 40);
      Phase[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>((g * 9 + p * 3) & 0xFF);
    }
    std::vector<std::uint8_t> Measures = {3, 0};
    for (int m = 0; m < 3; ++m) {
      const int c = 1480 + (p + m) % 5;
      Measures.push_back(static_cast<std::uint8_t>(c & 0xFF));
      Measures.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    const std::vector<Profile_Record::TSection_Data> S = {{1, Echo.data(), G}, {4, Phase.data(), G},
                                                          {5, Measures.data(), static_cast<int>(Measures.size())}};
    Profile_Record::TRecord_Trailer T;
    T.Time_Stamp = static_cast<std::uint32_t>(200 * p);  // 0.1 ms
    T.No_Block = 1;
    T.Channel = 1;
    std::vector<std::uint8_t> R(16 + 3 * S.size() + 2 * G + Measures.size());
    if (Profile_Record::Build_Record(R.data(), R.size(), S, T) != static_cast<int>(R.size()))
      return Fail("a sound-speed record does not build");
    Records.push_back(std::move(R));
  }
  std::int64_t Size = 0;
  for (const auto& R : Records) Size += static_cast<std::int64_t>(R.size());
  if (Uti::Allocate_memory(Size) != 0) return Fail("no profile memory");
  for (auto& B : Block_Info) B = TBlock_Info{};
  std::uint8_t* P = Ptr_Mem_Pro_Base;
  TBlock_Info& I = Block_Info[1];
  I.Start_Address = P;
  I.No_Start_Profile = 1;
  I.Nb_Profiles = static_cast<Integer>(Records.size());
  for (const auto& R : Records) {
    std::memcpy(P, R.data(), R.size());
    P += R.size();
  }
  I.End_Address = P - 1;
  I.Block_Buffer_Full = true;
  Block_Info[2].Start_Address = nullptr;
  Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
  Record_Format = 1;
  Data_Write_Directory = Dir;
  Last_Used_FileName = "sound";
  if (Disk::Record_Measure() != 0) return Fail("writing sound.BDD failed");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return Fail("usage: orva_bb_fixtures DIR");
  const String Dir = argv[1];
  Tool_Env::Set_Up(Dir, [] { return std::vector<String>{"Black-box fixture"}; });
  Disk::Reset_Ufd_Links();

  // The beam-field tool's start on the simulated model 5000's defaults.
  Kel_Model = Kel_Model_Simul = 5000;
  Nb_Max_Channels = 16;
  Nb_Max_Bytes_Tgc = 2048;
  Parameter::Size_Channel_Tables();
  Parameter::Set_Default_Parameters_Fct();
  AD_Vmax = 2048;
  if (const int R = Write_Beam_Field(Dir); R != 0) return R;
  if (const int R = Write_Sound_Speed(Dir); R != 0) return R;
  std::printf("written: %s/field.UFD %s/damaged.UFD %s/sound.BDD\n", Dir.c_str(), Dir.c_str(), Dir.c_str());
  return 0;
}
