// Fuzz target: comparison file images (".cdp") fed to the probe, the reader and the
// preview. Whatever the bytes: an answer of the documented codes, no crash, no hang;
// a refused file leaves the comparison as it was, and so does the preview always; an
// accepted one is written again and read back record for record.
//
// The first byte's bit 0 pads the rest with zeros to a whole comparison file (so that
// short inputs reach the records); the rest is the file.
//
// Seeds: written by the build (make_seeds) into seeds/fuzz_cdp; scripts/fuzz.sh runs the
// target on them with its dictionary and size limit.
// The body is also run by the file tests (they include this file with
// ORVA_FUZZ_CDP_NO_MAIN defined).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "files/Compare.h"
#include "files/Disk.h"
#include "files/Disk_Probe.h"
#include "state/Orva_Data.h"
#include "state/Services.h"

namespace Fuzz_Cdp {

// A comparison of one curve in slot 3, the file names in Dir.
inline void Set_Up(const String& Dir) {
  using namespace Orva_Data;
  Services::Reset_All();
  Disk::Reset_Links();
  Disk::Links.Comment_Lines = [] { return std::vector<String>{"fuzz"}; };
  Disk::Links.Show_Wait_Panel = [](bool) {};
  Data_Read_Directory = Data_Write_Directory = Dir;
  Last_Used_FileName = "cmp";
  Record_Format = 1;
  for (auto& C : Compare::CompPro) C = Compare::Free_Record();
  Compare::CompPro[3].No_Curve = 1;
  Compare::CompPro[3].Nb_Points = 2;
  Compare::CompPro[3].Y[1] = 4.25;
}

inline bool Same(const std::array<Compare::TCompPro, Compare::Nb_Slots + 1>& A) {
  return std::memcmp(A.data(), Compare::CompPro.data(), sizeof A) == 0;
}

inline String One_Input(const std::uint8_t* Data, std::size_t Size, const String& Dir) {
  if (Size < 1) return "";
  std::vector<std::uint8_t> File(Data + 1, Data + Size);
  if ((Data[0] & 1) && File.size() < static_cast<std::size_t>(Compare::File_Bytes)) File.resize(Compare::File_Bytes, 0);
  const String Path = Dir + "/cmp.cdp";
  std::ofstream(Path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(File.data()), static_cast<std::streamsize>(File.size()));
  const int Probed = Disk_uti::Is_A_CDP_File(Path);
  if (Probed != 0 && Probed != -1) return "probe answer";

  Set_Up(Dir);
  static std::array<Compare::TCompPro, Compare::Nb_Slots + 1> Before;
  Before = Compare::CompPro;
  const int P = Compare::Preview_CDP_File(Path);
  if (P != 0 && P != -1) return "preview answer";
  if (!Same(Before)) return "the preview changed the comparison";
  const int R = Compare::Read_CDP_File();
  if (R != 0 && R != -2 && R != -3 && R != -5 && R != -8) return "reader answer";
  if (R != 0) return Same(Before) ? "" : "a refused file changed the comparison";
  if (Probed == 0 && P != 0) return "a sound comparison file is refused by the preview";

  // What was read is written and read back unchanged.
  Before = Compare::CompPro;
  Orva_Data::Last_Used_FileName = "again";
  if (Compare::Record_CDP_File() != 0) return "the writer failed";
  for (auto& C : Compare::CompPro) C = Compare::Free_Record();
  if (Compare::Read_CDP_File() != 0) return "the file written is refused";
  if (!Same(Before)) return "the records changed through the writer";
  return "";
}

}  // namespace Fuzz_Cdp

#ifndef ORVA_FUZZ_CDP_NO_MAIN
#include "fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const String& Dir = Fuzz_Scratch::Dir("cdp");
  const String Fault = Fuzz_Cdp::One_Input(Data, Size, Dir);
  if (!Fault.empty()) {
    std::fprintf(stderr, "fuzz_cdp: %s\n", Fault.c_str());
    std::abort();
  }
  return 0;
}
#endif
