// Fuzz target: probe databases ("DADOR_Probes.bin" beside the program) fed to the
// start-up's loading of the probe table. Whatever the bytes: no crash, no hang; a file
// the check accepts is taken as it is, any other is set aside as a backup and the default
// table takes its place; either way the table in use and the file beside the program
// are sound and the same, and every probe list holds the used slots' references.
//
// The input is the file. The body is also run by the probe tests (they include this
// file with ORVA_FUZZ_PROBES_NO_MAIN defined).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "files/Disk_uti.h"
#include "fuzz/fuzz_scratch.h"
#include "multidim/MD_Compute.h"
#include "platform/win/Paths.h"
#include "state/Services.h"

namespace Fuzz_Probes {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Table_Bytes() {
  const auto* P = reinterpret_cast<const std::uint8_t*>(MD_Compute::TR_Data.data());
  return Bytes(P, P + MD_Compute::Probe_File_Size);
}

inline Bytes Read_Bytes(const String& Path) {
  Bytes B;
  Disk_uti::Read_Whole_File(Path, B, std::size_t{1} << 20);  // any input the fuzzer makes, whole
  return B;
}

// The program directory Dir + "/prog" holding the file; the lists as the windows get them.
inline String One_Input(const std::uint8_t* Data, std::size_t Size, const String& Dir) {
  using namespace Orva_Data;
  static std::map<String, std::vector<String>> Lists;
  SetProgramDirectory(Dir + "/prog");
  ForceDirectories(Dir + "/prog");
  Services::Reset_All();
  Services::Info.Err_Log = [](int Code, const String&) { return Code; };
  MD_Compute::Probe_Lists.Set_Items = [](const String& F, const String& C, const std::vector<String>& Items) {
    Lists[F + "." + C] = Items;
  };
  Lists.clear();
  Freq_Emi = 3000;
  Tr_Data_Indice = 0;
  MD_Compute::TR_Data = {};
  const String Path = Dir + "/prog/" + MD_Compute::Probe_File_Name;
  Fuzz_Scratch::Remove_Backups_Of(Path);
  Fuzz_Scratch::Write(Path, Data, Size);

  MD_Compute::Ini_VIZ_MD_Probes_Parameters();
  const Bytes Table = Table_Bytes();
  if (!MD_Compute::Check_Probe_File_Image(Table).empty()) return "the table in use is not sound";
  // (A longer file is taken for its first 2560 bytes and left as it is.)
  const Bytes On_Disk = Read_Bytes(Path);
  if (On_Disk.size() < Table.size() || !std::equal(Table.begin(), Table.end(), On_Disk.begin()))
    return "the file beside the program is not the table in use";
  const Bytes Input(Data, Data + std::min(Size, MD_Compute::Probe_File_Size + 1));
  if (MD_Compute::Check_Probe_File_Image(Input).empty()) {
    if (!std::equal(Table.begin(), Table.end(), Input.begin())) return "an accepted file is not the table in use";
  } else {
    MD_Compute::Build_Default_Probe_Table();
    if (Table_Bytes() != Table) return "a refused file did not give the default table";
    // The refused file is kept whole, whatever its length.
    const std::vector<String> Kept = Fuzz_Scratch::Backups_Of(Path);
    if (Kept.size() != 1 || Read_Bytes(Kept.front()) != Bytes(Data, Data + Size)) return "a refused file is not kept";
  }
  if (Tr_Data_Indice < 0 || Tr_Data_Indice >= MD_Compute::Nb_Probes) return "the editor's record";
  // A reference holds at most Probe_Ref_Max characters; the lists show them decoded to
  // UTF-8, up to three bytes a character.
  auto Characters = [](const String& S) {
    return std::count_if(S.begin(), S.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  };
  for (const auto& Id : MD_Compute::Probe_List_Ids()) {
    const auto It = Lists.find(Id.Form + "." + Id.Combo);
    if (It == Lists.end()) return "a probe list is not filled";
    for (const String& Ref : It->second)
      if (Characters(Ref) > MD_Compute::Probe_Ref_Max ||
          (Ref != MD_Compute::Ideal_Probe_Ref && MD_Compute::Find_Probe_By_Ref(Ref) < 0))
        return "a list item that is no probe";
  }
  return "";
}

}  // namespace Fuzz_Probes

#ifndef ORVA_FUZZ_PROBES_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const String& gDir = Fuzz_Scratch::Dir("probes");
  const String Fault = Fuzz_Probes::One_Input(Data, Size, gDir);
  if (!Fault.empty()) {
    std::fprintf(stderr, "fuzz_probes: %s\n", Fault.c_str());
    std::abort();
  }
  return 0;
}
#endif
