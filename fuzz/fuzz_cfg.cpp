// Fuzz target: configuration files fed to the start-up road of the configuration
// (read, repair or keep a backup and create the defaults), then every parameter
// block loaded as the start-up and a reconfiguration load it (Read_Para_Fct,
// Compute_Para, the record layout of the measured data). Whatever the bytes, the
// program must start with a configuration whose values are in range.
//
// An input is either a whole file image (first byte even) or, to reach past the
// version and size checks, a list of edits of the factory file (first byte odd):
// records of 6 bytes, a 16-bit Integer index into the file and the 32-bit value put
// there.
//
// The body is also run by the file tests on mutated images (they include this file
// with ORVA_FUZZ_CFG_NO_MAIN defined).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/Disk_uti.h"
#include "fuzz/fuzz_scratch.h"
#include "platform/win/Paths.h"
#include "platform/win/Safe_File.h"
#include "state/Parameter.h"
#include "state/Parameter_Ranges.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace Fuzz_Cfg {

inline std::vector<std::uint8_t> Read_Bytes(const String& Path) {
  std::vector<std::uint8_t> B;
  Disk_uti::Read_Whole_File(Path, B, std::size_t{1} << 20);
  return B;
}

// A simulated model 3000 with the limits the start-up sets, its file in Dir + "/prog".
inline void Set_Up(const String& Dir) {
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
  Simul = true;
  Nb_Max_Channels = 1;
  Nb_Max_Bytes_Tgc = 2048;
  AD_Vmax = 2048;
  Prf_Periode_Max_us = 100000;
  Skip_Gate_Min = 0;
  Skip_Gate_Max = 119;
  Skip_Gate_Inc = 1;
  Nb_Gates_max = 1000;
  Cine_Mode = false;
  Mpx_Nb_Used_Channels = 1;
  Current_Group = 1;
  Current_Channel = 1;
  ADSP_Compute_Time_us = 10;
  Freq_Latch_Tgc_kHz = 25000.0 / 17.0;
  Orva_Cfg_File_Name = Disk_uti::Cfg_File_Name(true, 3000, "");
}

// The loaded blocks through what the start-up and a reconfiguration do with them.
inline String Drive_Blocks() {
  using namespace Orva_Data;
  const int Nb = Parameter::Nb_Channel_Blocks();
  if (Settings_Channels_Para_Fct.size() < std::size_t(Nb_Settings) * Nb * Para_Block_Size) return "tables";
  for (int s = 1; s <= Nb_Settings; ++s) {
    for (int c = 1; c <= Nb_Max_Channels; ++c) {
      const Integer* B = &Settings_Channels_Para_Fct[(std::size_t(s - 1) * Nb + std::size_t(c - 1)) * Para_Block_Size];
      int Bad = -1;
      if (!Parameter::Check_Para_Block(B, Bad)) return "a block out of range was loaded";
    }
    Parameter::Read_Current_Para_Fct_From_Setting(s);
    Current_Channel = Parameter::Valid_Channel(Current_Channel);
    Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
    Parameter::Compute_Para();
    if (Approx_TBP_us < 0) return "negative time between profiles";
    if (Nb_Gates < 1 || Nb_Gates > Nb_Gates_max) return "gate count";
    Uti::Fixe_Nb_Bytes_By_Profile();
  }
  return "";
}

// Puts the image in place as the configuration file and runs the start-up road.
// Answers "" when everything holds, else what went wrong.
inline String One_Input(const std::uint8_t* Data, std::size_t Size, const String& Dir) {
  using namespace Orva_Data;
  Set_Up(Dir);
  const String Path = Dir + "/prog/" + Orva_Cfg_File_Name;
  Fuzz_Scratch::Remove_Backups_Of(Path);
  Fuzz_Scratch::Write(Path, Data, Size);

  if (Disk_uti::Load_Or_Create_Cfg_File() != 0) return "the start-up road failed";
  const std::size_t Expected = Disk_uti::Cfg_File_Size(1, 2048);
  Integer Version = 0;
  if (Size >= 4) std::memcpy(&Version, Data, 4);
  const bool Accepted = Size == Expected && Version == Disk_uti::Cfg_Version;
  if (Read_Bytes(Path).size() != Expected) return "no file of the model's size";
  if (!Accepted) {
    const std::vector<String> Kept = Fuzz_Scratch::Backups_Of(Path);
    if (Kept.size() != 1) return "no backup";
    const std::vector<std::uint8_t> Bak = Read_Bytes(Kept.front());
    if (Bak.size() != Size || (Size > 0 && std::memcmp(Bak.data(), Data, Size) != 0)) return "no backup";
  }
  const TOrva_Cfg& C = Orva_Cfg;
  if (C.Orva_Version != Disk_uti::Cfg_Version) return "version";
  if (C.Current_Used_Setting < 1 || C.Current_Used_Setting > 10) return "Current_Used_Setting";
  if ((C.Sim_Ch != 1 && C.Sim_Ch != 10) || Sim_Ch != C.Sim_Ch) return "Sim_Ch";  // 10: the VIZ channel
  for (const TPara_Setting& P : C.Para_Setting) {
    if (P.Current_Channel != 1 && !(P.Current_Channel == 10 && (P.Mpx_Mode & 4) != 0)) return "Current_Channel";
    for (const auto* F : {&P.Data_Read_Directory, &P.Data_Write_Directory, &P.Last_Used_FileName,
                          &P.Trigger_Root_FileName})
      if ((*F)[0] > 128) return "string length";
    if (!Parameter::In_Para_Range(33, P.Nb_Profiles_Max_In_Block) || !Parameter::In_Para_Range(47, P.Trigger_Wait_ms))
      return "setting counts";
    using enum Parameter::TSetting_Field;
    if (!Parameter::In_Setting_Range(Record_Format, P.Record_Format) ||
        !Parameter::In_Setting_Range(Cine_Waiting_Time, P.Cine_Waiting_Time))
      return "setting values";
  }
  for (const auto* F : {&C.Usf_Directory, &C.Update_Src_Directory, &C.Update_Dest_Directory})
    if ((*F)[0] > 128) return "directory length";
  if (C.Scr_Left < 0 || C.Scr_Top < 0 || C.Scr_Width < Disk_uti::Cfg_Min_Width ||
      C.Scr_Height < Disk_uti::Cfg_Min_Height || C.Scr_Left + C.Scr_Width > 1920 || C.Scr_Top + C.Scr_Height > 1080)
    return "window outside the screen";
  if (C.Freq_Emi_Incr <= 0 || C.Usf_Width < 0 || C.Usf_Step <= 0) return "step";
  return Drive_Blocks();
}

// The factory file of the model of Set_Up, made once.
inline const std::vector<std::uint8_t>& Factory_Image(const String& Dir) {
  static const std::vector<std::uint8_t> Image = [&] {
    Set_Up(Dir);
    Orva_Data::File_Name = Dir + "/prog/" + Orva_Data::Orva_Cfg_File_Name;
    Disk_uti::Create_Default_Cfg_File();
    return Read_Bytes(Orva_Data::File_Name);
  }();
  return Image;
}

// Edits of the factory file: 6-byte records (16-bit Integer index, 32-bit value).
inline String One_Edit_Input(const std::uint8_t* Data, std::size_t Size, const String& Dir) {
  std::vector<std::uint8_t> Img = Factory_Image(Dir);
  const std::size_t Ints = Img.size() / 4;
  for (std::size_t i = 0; i + 6 <= Size; i += 6) {
    std::uint16_t Index;
    std::memcpy(&Index, Data + i, 2);
    // The version word stays: the edits are there to reach past it.
    const std::size_t At = 1 + Index % (Ints - 1);
    std::memcpy(Img.data() + At * 4, Data + i + 2, 4);
  }
  return One_Input(Img.data(), Img.size(), Dir);
}

}  // namespace Fuzz_Cfg

#ifndef ORVA_FUZZ_CFG_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const String& gDir = Fuzz_Scratch::Dir("cfg");
  const String Fault = Size > 0 && (Data[0] & 1) ? Fuzz_Cfg::One_Edit_Input(Data + 1, Size - 1, gDir)
                                                 : Fuzz_Cfg::One_Input(Data, Size, gDir);
  if (!Fault.empty()) {
    std::fprintf(stderr, "fuzz_cfg: %s\n", Fault.c_str());
    std::abort();
  }
  return 0;
}
#endif
