// Fuzz target: configuration file images fed to the start-up road of the
// configuration (read, or keep a backup and create the defaults). Whatever the
// bytes, the program must start with a configuration whose values are in range.
//
// The body is also run by the file tests on mutated images (they include this file
// with ORVA_FUZZ_CFG_NO_MAIN defined).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "files/Disk_uti.h"
#include "platform/win/Paths.h"
#include "state/Services.h"

namespace Fuzz_Cfg {

inline std::vector<std::uint8_t> Read_Bytes(const String& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

// Puts the image in place as the configuration file of a simulated model 3000 in
// the program directory Dir + "/prog" and runs the start-up road. Answers "" when
// everything holds, else what went wrong.
inline String One_Input(const std::uint8_t* Data, std::size_t Size, const String& Dir) {
  using namespace Orva_Data;
  SetProgramDirectory(Dir + "/prog");
  SetUserDataDirectory(Dir + "/user");
  ForceDirectories(Dir + "/prog");
  Services::Info.Show_Info = [](const String&, const String&, const String&, const String&, const String&) { return 1; };
  Services::Info.Err_Log = [](int Code, const String&) { return Code; };
  Disk_uti::Cfg_Window = TCfg_Window_Services{};
  Disk_uti::Cfg_Window.Screen = [] { return TCfg_Screen_Area{0, 0, 1920, 1080}; };
  Kel_Model = Kel_Model_Simul = 3000;
  Kel_Model_Connected = 0;
  Nb_Max_Channels = 1;
  Nb_Max_Bytes_Tgc = 2048;
  Orva_Cfg_File_Name = Disk_uti::Cfg_File_Name(true, 3000, "");
  const String Path = Dir + "/prog/" + Orva_Cfg_File_Name;
  std::remove((Path + ".bak").c_str());
  std::ofstream(Path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));

  if (Disk_uti::Load_Or_Create_Cfg_File() != 0) return "the start-up road failed";
  const std::size_t Expected = Disk_uti::Cfg_File_Size(1, 2048);
  Integer Version = 0;
  if (Size >= 4) std::memcpy(&Version, Data, 4);
  const bool Accepted = Size == Expected && Version == Disk_uti::Cfg_Version;
  if (Read_Bytes(Path).size() != Expected) return "no file of the model's size";
  if (!Accepted) {
    const std::vector<std::uint8_t> Bak = Read_Bytes(Path + ".bak");
    if (Bak.size() != Size || (Size > 0 && std::memcmp(Bak.data(), Data, Size) != 0)) return "no backup";
  }
  const TOrva_Cfg& C = Orva_Cfg;
  if (C.Orva_Version != Disk_uti::Cfg_Version) return "version";
  if (C.Current_Used_Setting < 1 || C.Current_Used_Setting > 10) return "Current_Used_Setting";
  if (C.Sim_Ch != 1 || Sim_Ch != 1) return "Sim_Ch";
  for (const TPara_Setting& P : C.Para_Setting) {
    if (P.Current_Channel != 1 && !(P.Current_Channel == 10 && (P.Mpx_Mode & 4) != 0)) return "Current_Channel";
    for (const auto* F : {&P.Data_Read_Directory, &P.Data_Write_Directory, &P.Last_Used_FileName,
                          &P.Trigger_Root_FileName})
      if ((*F)[0] > 128) return "string length";
  }
  for (const auto* F : {&C.Usf_Directory, &C.Update_Src_Directory, &C.Update_Dest_Directory})
    if ((*F)[0] > 128) return "directory length";
  if (C.Scr_Left < 0 || C.Scr_Top < 0 || C.Scr_Width < Disk_uti::Cfg_Min_Width ||
      C.Scr_Height < Disk_uti::Cfg_Min_Height || C.Scr_Left + C.Scr_Width > 1920 || C.Scr_Top + C.Scr_Height > 1080)
    return "window outside the screen";
  if (C.Freq_Emi_Incr <= 0 || C.Usf_Width <= 0 || C.Usf_Step <= 0) return "step";
  return "";
}

}  // namespace Fuzz_Cfg

#ifndef ORVA_FUZZ_CFG_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static const String Dir = [] {
    char Tmpl[] = "/tmp/orva_fuzz_cfg_XXXXXX";
    return String(mkdtemp(Tmpl));
  }();
  const String Fault = Fuzz_Cfg::One_Input(Data, Size, Dir);
  if (!Fault.empty()) {
    std::fprintf(stderr, "fuzz_cfg: %s\n", Fault.c_str());
    std::abort();
  }
  return 0;
}
#endif
