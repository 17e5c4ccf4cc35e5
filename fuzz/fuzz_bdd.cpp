// Fuzz target: data-file images (".BDD") fed to the probes, the reader in its three
// modes, the flow-rate reformat and the first versions' record conversion. Whatever
// the bytes: an answer of the documented codes, no crash, no hang; a refused file
// changes nothing; an accepted one leaves sound records and a block table that
// describes them.
//
// The first byte picks the model in force (its low two bits: 3000, 3010, 4000, 5000)
// and the code of the record conversion; the rest is the file.
//
// Seeds: written by the build (make_seeds) into seeds/fuzz_bdd; scripts/fuzz.sh runs the
// target on them with its dictionary and size limit.
// The body is also run by the file tests (they include this file with
// ORVA_FUZZ_BDD_NO_MAIN defined).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "files/Disk_Migrate.h"
#include "files/Disk_Probe.h"
#include "files/Disk_Read.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace Fuzz_Bdd {

struct TState {
  int Kel_Model, Nb_Max_Channels, Current_Channel, Val_Version;
  std::vector<std::int32_t> Para;
  std::vector<std::uint8_t> Tgc, Memory;
  std::uint8_t* Base;
  std::uint8_t* Block1;
  char Sig[20];

  static TState Take() {
    namespace D = Orva_Data;
    TState S{D::Kel_Model, D::Nb_Max_Channels, D::Current_Channel, D::Val_Version, D::Channels_Para_Fct,
             D::Channels_Tgc, {}, D::Ptr_Mem_Pro_Base, D::Block_Info[1].Start_Address, {}};
    if (D::Ptr_Mem_Pro_Base != nullptr) S.Memory.assign(D::Ptr_Mem_Pro_Base, D::Ptr_Mem_Pro_Max + 1);
    std::memcpy(S.Sig, &D::Pld_Signature, 20);
    return S;
  }
  bool Same(const TState& O) const {
    return Kel_Model == O.Kel_Model && Nb_Max_Channels == O.Nb_Max_Channels && Current_Channel == O.Current_Channel &&
           Val_Version == O.Val_Version && Para == O.Para && Tgc == O.Tgc && Memory == O.Memory && Base == O.Base &&
           Block1 == O.Block1 && std::memcmp(Sig, O.Sig, 20) == 0;
  }
};

// The state of a live instrument of the model, with a recording of 4096 bytes.
inline void Set_Up(const String& Dir, int Model) {
  using namespace Orva_Data;
  Services::Reset_All();
  Services::Info.Err_Log = [](int Code, const String&) { return Code; };
  Disk::Read_Window = Disk::TRead_Window_Services{};
  Data_Read_Directory = Dir;
  Last_Used_FileName = "run";
  Kel_Model = Model;
  Nb_Max_Channels = Disk_uti::Model_Channels(Model);
  Nb_Max_Bytes_Tgc = 2048;
  AD_Vmax = 2048;
  Div_Freq_AD = 0;
  Batch_Process_In_Progress = false;
  Channels_Para_Fct.assign(16 * 256, 11);
  Channels_Tgc.assign(16 * 2048, 22);
  Pld_Signature = TPld_Signature_2032E{};
  if (Uti::Allocate_memory(4096) == 0) {
    std::memset(Ptr_Mem_Pro_Base, 0x5A, 4096);
    Block_Info[1].Start_Address = Ptr_Mem_Pro_Base;
  }
}

// "" when the records from Base to Max are sound and (Max_Channel above 0) lie in
// channels 1..Max_Channel.
inline String Check_Records(const std::uint8_t* Base, const std::uint8_t* Max, int Max_Channel) {
  if (Base == nullptr || Max < Base) return "no memory";
  const std::uint64_t Size = static_cast<std::uint64_t>(Max - Base) + 1;
  for (std::uint64_t Ofs = 0; Ofs < Size;) {
    const int L = Disk_uti::Sound_Record_Length(Base + Ofs, Size - Ofs);
    if (L == 0) return "a record that is not sound";
    const int Ch = Base[Ofs + static_cast<std::uint64_t>(L) - 3];
    if (Max_Channel > 0 && (Ch < 1 || Ch > Max_Channel)) return "a channel out of range";
    Ofs += static_cast<std::uint64_t>(L);
  }
  return "";
}

inline String Check_Block_Table() {
  using namespace Orva_Data;
  int Total = 0, b = 1;
  for (; b <= Max_Blocks && Block_Info[static_cast<std::size_t>(b)].Start_Address != nullptr; ++b) {
    const TBlock_Info& E = Block_Info[static_cast<std::size_t>(b)];
    if (E.Start_Address < Ptr_Mem_Pro_Base || E.End_Address > Ptr_Mem_Pro_Max || E.End_Address < E.Start_Address)
      return "a block outside the memory";
    if (E.No_Start_Profile != Total + 1 || E.Nb_Profiles < 1) return "block counts";
    Total += E.Nb_Profiles;
  }
  if (b - 1 != Nb_Blocks_On_File || Total != Nb_Profiles_Max) return "block table totals";
  return "";
}

inline bool One_Of(int R, std::initializer_list<int> Codes) {
  return std::find(Codes.begin(), Codes.end(), R) != Codes.end();
}

inline String One_Input(const std::uint8_t* Data, std::size_t Size, const String& Dir) {
  using namespace Orva_Data;
  if (Size < 1) return "";
  static constexpr int Models[4] = {3000, 3010, 4000, 5000};
  const int Model = Models[Data[0] & 3];
  const std::uint8_t* File = Data + 1;
  const std::size_t File_Size = Size - 1;
  const String Path = Dir + "/run.bdd";
  std::ofstream(Path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(File), static_cast<std::streamsize>(File_Size));

  const int Probed = Disk_uti::Is_A_Kel_Binary_File(Path);
  if (!One_Of(Probed, {0, 2000, 3000, 3010, 4000, 5000, -3000, -3010, -4000, -5000})) return "probe answer";
  if (!One_Of(Disk_uti::Is_A_CDP_File(Path), {0, -1}) || !One_Of(Disk_uti::Is_A_Kel_UFD_File(Path), {1, 2, -1}))
    return "probe answer";

  for (int Mode : {0, -1, -2}) {
    Set_Up(Dir, Model);
    const TState Before = TState::Take();
    const int R = Disk::Read_Measure(Mode);
    if (!One_Of(R, {0, -2, -3, -5, -8, -9, -10})) return "reader answer " + IntToStr(R);
    if (R != 0) {
      if (!TState::Take().Same(Before)) return "a refused file changed the state";
      continue;
    }
    if (Nb_Max_Channels != Disk_uti::Model_Channels(Kel_Model)) return "channels of the model";
    if (Current_Channel < 1 || Current_Channel > std::max(Nb_Max_Channels, 10)) return "current channel";
    if (Mode == -1) continue;
    if (const String F = Check_Records(Ptr_Mem_Pro_Base, Ptr_Mem_Pro_Max, Nb_Max_Channels); !F.empty()) return F;
    if (Mode == 0) {
      if (const String F = Check_Block_Table(); !F.empty()) return F;
      const int Q = Disk_uti::Reformat_For_Flow_Rate();
      if (!One_Of(Q, {0, -2, -3})) return "reformat answer";
      if (Q == 0) {
        if (const String F = Check_Records(Ptr_Mem_Pro_Base, Ptr_Mem_Pro_Max, Nb_Max_Channels); !F.empty())
          return "reformat: " + F;
        if (const String F = Check_Block_Table(); !F.empty()) return "reformat: " + F;
      }
    }
  }

  std::vector<std::uint8_t> Out;
  const int C = Disk::Read_And_Reformat_Data_V1(File, File_Size, Data[0] >> 2, Out);
  if (!One_Of(C, {0, -1})) return "conversion answer";
  if (C == 0 && !Out.empty())
    if (const String F = Check_Records(Out.data(), Out.data() + Out.size() - 1, 0); !F.empty()) return "conversion: " + F;
  return "";
}

}  // namespace Fuzz_Bdd

#ifndef ORVA_FUZZ_BDD_NO_MAIN
#include "fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const String& Dir = Fuzz_Scratch::Dir("bdd");
  const String Fault = Fuzz_Bdd::One_Input(Data, Size, Dir);
  if (!Fault.empty()) {
    std::fprintf(stderr, "fuzz_bdd: %s\n", Fault.c_str());
    std::abort();
  }
  return 0;
}
#endif
