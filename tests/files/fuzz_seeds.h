// The files the readers' fuzz bodies start from: hand-built files of the formats and
// versions nothing in the program writes any more (earlier data files, the earlier
// program's files, earlier beam-field files) and files written by the program's own
// writers. The file tests run the bodies on them and on damaged copies; the fuzz
// build's seed generator (fuzz/make_seeds.cpp) writes them as the targets' seeds.
// Every file is behind the byte with which the fuzz target chooses its set-up.
#pragma once

#include <fstream>
#include <iterator>
#include <vector>

#include "kel2000_fixture.h"
#include "ufd_fixture.h"
#ifndef ORVA_FUZZ_CDP_NO_MAIN
#define ORVA_FUZZ_CDP_NO_MAIN
#endif
#include "fuzz/fuzz_cdp.cpp"

namespace Fuzz_Seeds {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Behind(int First_Byte, Bytes File) {
  File.insert(File.begin(), static_cast<std::uint8_t>(First_Byte));
  return File;
}

// Data files (".BDD") by hand, each behind its model byte (3000, 3010, 4000, 5000 in
// force; the high bits: the code of the first versions' record conversion).
inline std::vector<Bytes> Bdd_Files() {
  using namespace Bdd_Fixture;
  std::vector<Bytes> Files = {Behind(0, Build(Current_File(1, "12"))), Behind(1, Build(Current_File(10, "12"))),
                              Behind(2, Build(Current_File(4, "13"))), Behind(3, Build(Current_File(16, "14")))};
  TFile_Spec Old = First_Version_File("1.07.1");
  Old.Profiles = {Velocity_Record(100, 0, 1, 0), Velocity_Record(100, 1, 2, 1)};
  Files.push_back(Behind(0, Build(Old)));
  TFile_Spec V6 = Current_File(10, "13");
  V6.Version = "6.07.2";
  V6.Depth.push_back(Record({{19, Bytes{0x10, 0x27}}}, 0, 1, 2));
  V6.Profiles.push_back(Velocity_Record(30, 9, 3, 4));
  Files.push_back(Behind(2, Build(V6)));
  TFile_Spec First = First_Version_File("1.01.1");
  First.Block_Values = {Old_Usable_Block(10)};
  Bytes F = Build(First);
  for (int i = 0; i < 2; ++i) {
    Bytes R;
    Put16(R, 34);
    R.resize(34, static_cast<std::uint8_t>(i + 1));
    F.insert(F.end(), R.begin(), R.end());
  }
  Files.push_back(Behind(30 << 2, F));
  return Files;
}

// Files of the earlier program (model 2000), each behind its mode byte (full,
// settings only, preview).
inline std::vector<Bytes> Kel2000_Files() {
  using namespace Kel2000_Fixture;
  std::vector<Bytes> Files;
  TTarn_Spec Single = Single_Spec();
  for (int k = 0; k < 3; ++k) Single.Records.push_back(Tarn_Record(Gates(20, k), 100u * k, 1));
  for (int Mode = 0; Mode < 3; ++Mode) Files.push_back(Behind(Mode, Build_Tarn(Single)));
  TTarn_Spec Old = Single;
  Old.Version = "3.02.1";
  Files.push_back(Behind(0, Build_Tarn(Old)));
  TTarn_Spec Mpx = Mpx_Spec(1);
  for (int k = 0; k < 4; ++k) Mpx.Records.push_back(Tarn_Record(Gates(10, k), 100u * k, k % 2 ? 5 : 2));
  Files.push_back(Behind(0, Build_Tarn(Mpx)));
  TTarn_Spec Three = Single;
  Three.Words[139] = 2;
  Three.Records = {Tarn_Record(Gates(60, 1), 100, 1)};
  Files.push_back(Behind(0, Build_Tarn(Three)));
  return Files;
}

// Beam-field files by hand, both formats, each behind its A/D range byte.
inline std::vector<Bytes> Ufd_Files() {
  using namespace Ufd_Fixture;
  const Words P = {-100, 128, 0, 384, 100, 7};
  return {
      Behind(0, Current_File("abc", {})),
      Behind(1, Current_File("beam \xC3\xA9", {Slice(10, 1), Slice(20, 3), Slice(35, 7, 25)})),
      Behind(2, Earlier_File("4.0.00", "old", 512, {Old_Slice(40, 3, P), Old_Slice(20, 3, P, 2), Old_Slice(20, 3, P, 4)})),
      Behind(3, Earlier_File("4.0.01", "", 1024, {Old_Slice(30, 3, P)})),
  };
}

// A comparison file written by the comparison tool in Dir: Curves used slots of Points
// points, behind the byte that asks for no padding.
inline Bytes Cdp_File(const String& Dir, int Curves, int Points) {
  Fuzz_Cdp::Set_Up(Dir);
  for (int i = 1; i <= Curves; ++i) {
    Compare::TCompPro& C = Compare::CompPro[static_cast<std::size_t>(i)];
    C.No_Curve = i;
    C.Nb_Points = Points;
    Compare::Set_Short_String(C.Legende, 32, "curve \xC3\xA9" + std::to_string(i));
    for (int k = 0; k < Points; ++k) C.X[k] = C.Y[k] = k * 0.5 + i;
  }
  Orva_Data::Last_Used_FileName = "seed";
  if (Compare::Record_CDP_File() != 0) return {};
  std::ifstream In(Dir + "/seed.cdp", std::ios::binary);
  return Behind(0, Bytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()));
}

}  // namespace Fuzz_Seeds
