// Fuzz target: data files of the model 2000 ("BINTARN") fed to the reader, which
// translates them. Whatever the header words, multiplexer table and records: an
// answer of the documented codes, no crash, no hang, nothing read or written out of
// bounds; an accepted file leaves sound records on channels 1..10 and a block table
// that describes them.
//
// The first byte picks the reading mode (its low two bits: full, settings only,
// preview, full); the rest is the file, whose first seven bytes are made "BINTARN"
// so that every input reaches the translation.
//
// Seeds: written by the build (make_seeds) into seeds/fuzz_kel2000; scripts/fuzz.sh runs the
// target on them with its dictionary and size limit.
// The body is also run by the file tests (ORVA_FUZZ_KEL2000_NO_MAIN defined).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#define ORVA_FUZZ_BDD_NO_MAIN
#include "files/Disk_Kel2000.h"
#include "fuzz/fuzz_bdd.cpp"

namespace Fuzz_Kel2000 {

inline String One_Input(const std::uint8_t* Data, std::size_t Size, const String& Dir) {
  using namespace Orva_Data;
  if (Size < 1) return "";
  static constexpr int Modes[4] = {0, -1, -2, 0};
  const int Mode = Modes[Data[0] & 3];
  std::vector<std::uint8_t> File(Data + 1, Data + Size);
  if (File.size() < 7) File.resize(7, 0);
  std::memcpy(File.data(), "BINTARN", 7);
  std::ofstream(Dir + "/run.bdd", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(File.data()), static_cast<std::streamsize>(File.size()));

  Fuzz_Bdd::Set_Up(Dir, 2000);  // the model whose settings an earlier file may give
  Disk_Kel2000::Install();
  Services::Info.Show_Info = [](const String&, const String&, const String&, const String&, const String&) {
    return 1;
  };
  Aliasing_Ctrl_1 = 0;
  KEL2000_Flg = 0;
  const Fuzz_Bdd::TState Before = Fuzz_Bdd::TState::Take();
  const int R = Disk::Read_Measure(Mode);
  if ((KEL2000_Flg & 3) != 0) return "translation mode left on";
  if (!Fuzz_Bdd::One_Of(R, {0, -22, -2, -3, -5, -6, -8, -10, -20, -21})) return "reader answer " + IntToStr(R);
  if (R != 0 && R != -22) {
    if (!Fuzz_Bdd::TState::Take().Same(Before)) return "a refused file changed the state";
    return "";
  }
  if (Current_Channel < 1 || Current_Channel > 10) return "current channel";
  if (Mode == -1) return "";
  if (const String F = Fuzz_Bdd::Check_Records(Ptr_Mem_Pro_Base, Ptr_Mem_Pro_Max, 10); !F.empty()) return F;
  if (Mode == 0)
    if (const String F = Fuzz_Bdd::Check_Block_Table(); !F.empty()) return F;
  return "";
}

}  // namespace Fuzz_Kel2000

#ifndef ORVA_FUZZ_KEL2000_NO_MAIN
#include "fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const String& Dir = Fuzz_Scratch::Dir("kel2000");
  const String Fault = Fuzz_Kel2000::One_Input(Data, Size, Dir);
  if (!Fault.empty()) {
    std::fprintf(stderr, "fuzz_kel2000: %s\n", Fault.c_str());
    std::abort();
  }
  return 0;
}
#endif
