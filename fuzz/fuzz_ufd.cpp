// Fuzz target: beam-field file images (".UFD", both formats) fed to the probe and
// the reader. Whatever the bytes: an answer of the documented codes, no crash, no
// hang; a refused file changes nothing (store, channel 1's block, the saved mark);
// an accepted one leaves a sound store that the writer saves and the reader reads
// back word for word.
//
// The first byte picks the A/D range the earlier amplitudes are scaled by (its low
// two bits: 2048, 512, 4096, 1); the rest is the file.
//
// Seeds: written by the build (make_seeds) into seeds/fuzz_ufd; scripts/fuzz.sh runs the
// target on them with its dictionary and size limit.
// The body is also run by the file tests (they include this file with
// ORVA_FUZZ_UFD_NO_MAIN defined).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/Us_Field.h"
#include "files/Disk.h"
#include "files/Disk_Probe.h"
#include "files/Disk_Ufd.h"
#include "platform/win/Windows.h"
#include "state/Orva_Data.h"
#include "state/Services.h"

namespace Fuzz_Ufd {

// A store holding one slice of two points at depth 50, and channel 1's block.
inline void Set_Up(const String& Dir, int Ad_Vmax) {
  using namespace Orva_Data;
  Services::Reset_All();
  Disk::Reset_Ufd_Links();
  Disk::Reset_Links();
  Disk::Links.Comment_Lines = [] { return std::vector<String>{"fuzz"}; };
  Disk::Links.Show_Wait_Panel = [](bool) {};
  Disk::Ufd_Links.Set_File_Comments = [](const String&) {};
  Disk::Ufd_Links.Set_Memo_Comments = [](const String&) {};
  Disk::Ufd_Links.Hide_Wait_Panel = [] {};
  Usf_Directory = Dir;
  Last_Used_FileName = "scan";
  AD_Vmax = Ad_Vmax;
  if (Channels_Para_Fct.size() < 256) Channels_Para_Fct.assign(16 * 256, 0);
  for (std::size_t i = 0; i < 256; ++i) Channels_Para_Fct[i] = static_cast<Integer>(i * 3);
  if (Ptr_Usf_Base == nullptr)
    Ptr_Usf_Base = static_cast<std::uint8_t*>(
        VirtualAlloc(nullptr, Us_Field::Usf_Store_Bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  const std::int32_t Slice[21] = {50, 2, 10, 100, 0, 0, 1000, 3, 4, 80, 200, 40, 2048, 0, 0, 0, -50, 7, 50, 9, -1};
  std::memcpy(Ptr_Usf_Base, Slice, sizeof Slice);
  Ptr_Usf_Slice = Ptr_Usf_Base + 80;
  Usf_Saved_Done = false;
}

struct TState {
  std::vector<std::uint8_t> Store;
  std::vector<Integer> Block;
  std::uint8_t* Base;
  bool Saved;
  static TState Take() {
    using namespace Orva_Data;
    TState S{{}, {Channels_Para_Fct.begin(), Channels_Para_Fct.begin() + 256}, Ptr_Usf_Base, Usf_Saved_Done};
    if (Ptr_Usf_Base) S.Store.assign(Ptr_Usf_Base, Ptr_Usf_Base + 1024);
    return S;
  }
  bool operator==(const TState&) const = default;
};

inline std::vector<std::int32_t> Store_Words() {
  const int Used = Us_Field::Usf_Store_Used_Words();
  if (Used < 0) return {};
  std::vector<std::int32_t> W(static_cast<std::size_t>(Used) + 1);
  std::memcpy(W.data(), Orva_Data::Ptr_Usf_Base, W.size() * 4);
  return W;
}

inline String One_Input(const std::uint8_t* Data, std::size_t Size, const String& Dir) {
  using namespace Orva_Data;
  if (Size < 1) return "";
  static constexpr int Ranges[4] = {2048, 512, 4096, 1};
  const String Path = Dir + "/scan.ufd";
  std::ofstream(Path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(Data + 1), static_cast<std::streamsize>(Size - 1));
  const int Probed = Disk_uti::Is_A_Kel_UFD_File(Path);
  if (Probed != 1 && Probed != 2 && Probed != -1) return "probe answer";

  Set_Up(Dir, Ranges[Data[0] & 3]);
  const TState Before = TState::Take();
  const int R = Disk::Read_UFD_File();
  if (R != 0 && R != -1 && R != -2) return "reader answer";
  if (R != 0) return TState::Take() == Before ? "" : "a refused file changed the state";
  if (!Usf_Saved_Done) return "a file read is not marked saved";
  if (Us_Field::Usf_Check_Store() < 0) return "an accepted file left a damaged store";
  if (Ptr_Usf_Slice != Ptr_Usf_Base + 4 * static_cast<std::size_t>(Us_Field::Usf_Store_Used_Words()))
    return "the slice pointer is not on the end marker";

  // What was read is written and read back unchanged.
  const std::vector<std::int32_t> Words = Store_Words();
  if (Disk::Record_UFD_File() != 0) return "the writer failed";
  if (Disk::Read_UFD_File() != 0) return "the file written is refused";
  if (Store_Words() != Words) return "the store changed through the writer";
  return "";
}

}  // namespace Fuzz_Ufd

#ifndef ORVA_FUZZ_UFD_NO_MAIN
#include "fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const String& Dir = Fuzz_Scratch::Dir("ufd");
  const String Fault = Fuzz_Ufd::One_Input(Data, Size, Dir);
  if (!Fault.empty()) {
    std::fprintf(stderr, "fuzz_ufd: %s\n", Fault.c_str());
    std::abort();
  }
  return 0;
}
#endif
