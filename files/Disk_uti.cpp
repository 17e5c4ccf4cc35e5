// Disk_uti: the configuration file; see Disk_uti.h.
#include "files/Disk_uti.h"
#include "files/Disk_Read_Io.h"

#include <algorithm>
#include <cerrno>
#include <bit>
#include <string>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/Paths.h"
#include "platform/win/Safe_File.h"
#include "state/Parameter.h"
#include "state/Parameter_Ranges.h"
#include "state/Services.h"

using namespace Orva_Data;

static_assert(std::endian::native == std::endian::little, "the file records are little-endian images");
static_assert(std::is_trivially_copyable_v<TOrva_Cfg>, "the configuration record is copied as bytes");

namespace Disk_uti {

TCfg_Window_Services Cfg_Window;
String Last_Write_Error;

namespace {

constexpr std::size_t Block_Bytes = std::size_t{Para_Block_Size} * sizeof(Integer);

// The operator window's designed client area, used when there is no window.
constexpr Integer Designed_Client_Width = 1672, Designed_Client_Height = 911;

// Byte offsets of the Boolean fields, made 0 or 1 before the record is taken.
constexpr std::size_t Ofs_Same_Default_Dir = 36;
constexpr std::size_t Ofs_Para_Setting = 2600, Para_Setting_Size = 596;
constexpr std::size_t Ofs_Same_Read_Write_Dir = 258, Ofs_GetFile_Preview = 588;

template <std::size_t M>
void Store(std::array<std::uint8_t, M>& Field, const String& S) {
  Parameter::Store_Short_String(Field.data(), M - 1, S);
}
template <std::size_t M>
String Load(const std::array<std::uint8_t, M>& Field) {
  return Parameter::Load_Short_String(Field.data(), M - 1);
}

bool Tables_Valid(int N, int T) { return N >= 1 && N <= 16 && T >= 1 && T <= 65536; }

TCfg_Window_Geometry Window_Now() {
  if (Cfg_Window.Get) return Cfg_Window.Get();
  TCfg_Window_Geometry G;
  G.Top = 50;
  G.Left = 50;
  G.Width = G.Client_Width = Designed_Client_Width;
  G.Height = G.Client_Height = Designed_Client_Height;
  return G;
}

void Default_Setting(TPara_Setting& P) {
  Store(P.Data_Read_Directory, "c:\\");
  Store(P.Data_Write_Directory, "c:\\");
  P.Same_Read_Write_Dir = true;
  Store(P.Last_Used_FileName, "Kel_Data");
  Store(P.Trigger_Root_FileName, "Kel_Data_Auto_Trig");
  P.Current_Channel = 1;
  P.IO_definition = 0x00000303;
  P.KEL4000_DA_values = 0x02686686;
  P.Mpx_Mode = 0x00010010;
  P.Mpx5000_Mode_1 = 0x00010001;
  P.KEL5000_Mod_Fct1 = 0x260004C0;
  P.KEL5000_Mod_Fct2 = 0;
  for (Integer& G : P.KEL5000_Group_Mode) G = 16;
  P.Mpx_Nb_sequences = 1;
  P.Trigger_Mode = 4;
  P.Pre_Trigger_Nb_Profiles = 0;
  P.Trigger_Wait_ms = 0;
  P.Nb_Profiles_Max_In_Block = 100;
  P.Record_Format = 1;
  P.GetFile_Preview = false;
  P.Cine_Waiting_Time = 50;
}

void Default_Record(TOrva_Cfg& C, const TCfg_Window_Geometry& W) {
  std::memset(&C, 0, sizeof C);
  C.Orva_Version = Cfg_Version;
  C.Current_Used_Setting = 1;
  C.Scr_Top = 50;
  C.Scr_Left = 50;
  C.Scr_Width = W.Client_Width - 100;
  C.Scr_Height = W.Client_Height - 50;
  C.Scr_Mode = 0;
  C.ProFile_Previsu_Unit = 0;
  C.Display_Info_Byte = 4;
  C.Same_Default_Dir = true;
  C.Reserved = 0;
  for (int s = 0; s < Nb_Settings; ++s) {
    Store(C.Para_Setting_Comments[s], "Default factory settings");
    Default_Setting(C.Para_Setting[s]);
  }
  C.Profil_Plot_Color_Ground = 0xFFFFFF;
  C.Profil_Plot_Color_Axe = 0;
  C.Profil_Plot_Color_Text = 0;
  static constexpr Integer First_Four[4] = {0x0000FF, 0x008000, 0xFF0000, 0x808080};
  static constexpr Integer Next_Six[6] = {0x000080, 0x008080, 0x00FF00, 0xFF00FF, 0xFF0000, 0x800080};
  for (int c = 0; c < 16; ++c) C.Color_Channel[c] = c < 4 ? First_Four[c] : Next_Six[(c - 4) % 6];
  Store(C.Usf_Directory, "C:\\");
  Store(C.Update_Src_Directory, "C:\\");
  Store(C.Update_Dest_Directory, "C:\\");
  C.Freq_Emi_Incr = 50;
  C.Usf_Xorg = 1000;
  C.Usf_Yorg = 1000;
  C.Usf_Width = 200;
  C.Usf_Step = 50;
  // Where the recorder bar shows once the window is laid out is the window's concern
  // (it keeps every floating panel reachable).
  C.Pnl_Recorder_Top = W.Height / 2;
  C.Pnl_Recorder_Left = W.Width / 3;
  C.Pnl_Cinema_Setup_Top = C.Pnl_Cursors_Values_Top = C.Pnl_Flow_Parameters_Top = W.Height / 2;
  C.Pnl_Histo_Parameters_Top = C.Pnl_Flt_PRF_Top = W.Height / 2;
  C.Pnl_Cinema_Setup_Left = C.Pnl_Cursors_Values_Left = C.Pnl_Flow_Parameters_Left = W.Width / 2;
  C.Pnl_Histo_Parameters_Left = C.Pnl_Flt_PRF_Left = W.Width / 2;
  for (int c = 0; c < 16; ++c) {
    C.Sharc_Simul_Flg[c] = 0x00001014;
    C.Sharc_Simul_Fkel[c] = 0x03E80215;
  }
  C.Sim_Ch = 1;
  C.KEL5000_Dbg_1 = 1;
}

// The six floating panels' fields, in the record's order.
std::array<Integer*, 6> Panel_Tops(TOrva_Cfg& C) {
  return {&C.Pnl_Recorder_Top, &C.Pnl_Cinema_Setup_Top, &C.Pnl_Cursors_Values_Top, &C.Pnl_Flow_Parameters_Top,
          &C.Pnl_Histo_Parameters_Top, &C.Pnl_Flt_PRF_Top};
}
std::array<Integer*, 6> Panel_Lefts(TOrva_Cfg& C) {
  return {&C.Pnl_Recorder_Left, &C.Pnl_Cinema_Setup_Left, &C.Pnl_Cursors_Values_Left, &C.Pnl_Flow_Parameters_Left,
          &C.Pnl_Histo_Parameters_Left, &C.Pnl_Flt_PRF_Left};
}

Integer Clamp(Integer V, Integer Lo, Integer Hi) { return V < Lo ? Lo : (V > Hi ? Hi : V); }

// The window's placement of a record read from a file fitted to this screen, and the
// beam-field step and width that the tool divides by made positive (every other value
// has been checked by Record_Out_Of_Range).
void Check_Record(TOrva_Cfg& C) {
  if (C.Usf_Width <= 0) C.Usf_Width = 200;
  if (C.Usf_Step <= 0) C.Usf_Step = 50;
  // The window inside the screen, the panels inside the window.
  const TCfg_Screen_Area S = Cfg_Window.Screen();
  C.Scr_Width = std::max<Integer>(C.Scr_Width, Cfg_Min_Width);
  C.Scr_Height = std::max<Integer>(C.Scr_Height, Cfg_Min_Height);
  if (S.Width > 0 && S.Height > 0) {
    C.Scr_Width = std::min(C.Scr_Width, std::max<Integer>(S.Width, Cfg_Min_Width));
    C.Scr_Height = std::min(C.Scr_Height, std::max<Integer>(S.Height, Cfg_Min_Height));
    C.Scr_Left = Clamp(C.Scr_Left, S.Left, S.Left + std::max<Integer>(S.Width - C.Scr_Width, 0));
    C.Scr_Top = Clamp(C.Scr_Top, S.Top, S.Top + std::max<Integer>(S.Height - C.Scr_Height, 0));
  }
  for (Integer* T : Panel_Tops(C)) *T = Clamp(*T, 0, C.Scr_Height - 20);
  for (Integer* L : Panel_Lefts(C)) *L = Clamp(*L, 0, C.Scr_Width - 20);
}

void Apply_Record_To_Window(TOrva_Cfg& C) {
  TCfg_Window_Geometry G;
  G.Top = C.Scr_Top;
  G.Left = C.Scr_Left;
  G.Width = C.Scr_Width;
  G.Height = C.Scr_Height;
  G.Maximized = C.Scr_Mode != 0;
  const auto Tops = Panel_Tops(C);
  const auto Lefts = Panel_Lefts(C);
  for (int i = 0; i < 6; ++i) {
    G.Panel_Top[static_cast<std::size_t>(i)] = *Tops[static_cast<std::size_t>(i)];
    G.Panel_Left[static_cast<std::size_t>(i)] = *Lefts[static_cast<std::size_t>(i)];
  }
  Cfg_Window.Apply(G);
}

void Apply_Record_To_Globals(const TOrva_Cfg& C) {
  Profil_Plot_Color_Ground = C.Profil_Plot_Color_Ground;
  Profil_Plot_Color_Axe = C.Profil_Plot_Color_Axe;
  Profil_Plot_Color_Text = C.Profil_Plot_Color_Text;
  for (int c = 1; c <= 16; ++c) Color_Channel[static_cast<std::size_t>(c)] = C.Color_Channel[c - 1];
  Profile_Previsu_Unit = C.ProFile_Previsu_Unit;
  Display_Info_Byte = C.Display_Info_Byte;
  Same_Default_Dir = C.Same_Default_Dir;
  Update_Src_Directory = Load(C.Update_Src_Directory);
  Update_Dest_Directory = Load(C.Update_Dest_Directory);
  Freq_Emi_Incr = C.Freq_Emi_Incr;
  KEL5000_Dbg_1 = C.KEL5000_Dbg_1;
  Usf_Directory = Parameter::Existing_Or_Home(Load(C.Usf_Directory));  // as the data directories
  Usf_Xorg = C.Usf_Xorg;
  Usf_Yorg = C.Usf_Yorg;
  Usf_Width = C.Usf_Width;
  Usf_Step = C.Usf_Step;
  for (int c = 1; c <= 16; ++c) {
    Sharc_Simul_Flg[static_cast<std::size_t>(c)] = C.Sharc_Simul_Flg[c - 1];
    Sharc_Simul_Fkel[static_cast<std::size_t>(c)] = C.Sharc_Simul_Fkel[c - 1];
  }
  Sim_Ch = C.Sim_Ch;
}

// Copies between the file's sections (N channels per setting) and the in-memory
// settings tables (Nb channels per setting); Unit is the bytes of one channel.
template <typename T>
void File_To_Table(const std::uint8_t* Section, std::vector<T>& Table, int N, int Nb, std::size_t Unit) {
  auto* Dst = reinterpret_cast<std::uint8_t*>(Table.data());
  for (int s = 0; s < Nb_Settings; ++s) {
    for (int c = 0; c < Nb; ++c) {
      const int From = c < N ? c : 0;  // channels the file does not keep copy channel 1
      std::memcpy(Dst + (std::size_t(s) * Nb + c) * Unit, Section + (std::size_t(s) * N + From) * Unit, Unit);
    }
  }
}
template <typename T>
void Table_To_File(const std::vector<T>& Table, std::uint8_t* Section, int N, int Nb, std::size_t Unit) {
  const auto* Src = reinterpret_cast<const std::uint8_t*>(Table.data());
  for (int s = 0; s < Nb_Settings; ++s)
    for (int c = 0; c < N; ++c)
      std::memcpy(Section + (std::size_t(s) * N + c) * Unit, Src + (std::size_t(s) * Nb + c) * Unit, Unit);
}

// The whole file image from Orva_Cfg and the settings tables.
std::vector<std::uint8_t> File_Image(int N, int T, int Nb) {
  std::vector<std::uint8_t> Img(Cfg_File_Size(N, T));
  std::memcpy(Img.data(), &Orva_Cfg, sizeof Orva_Cfg);
  std::uint8_t* Blocks = Img.data() + Cfg_Record_Size;
  Table_To_File(Settings_Channels_Para_Fct, Blocks, N, Nb, Block_Bytes);
  Table_To_File(Settings_Channels_Tgc, Blocks + std::size_t(Nb_Settings) * N * Block_Bytes, N, Nb, std::size_t(T));
  return Img;
}

bool Tables_Sized(int Nb, int T) {
  return Settings_Channels_Para_Fct.size() >= std::size_t(Nb_Settings) * Nb * Para_Block_Size &&
         Settings_Channels_Tgc.size() >= std::size_t(Nb_Settings) * Nb * std::size_t(T);
}

// A file that cannot be used: logged with the cause, kept as a backup, and the
// operator told what was wrong with it (Line_1) before the defaults replace it.
void Refuse_File(const String& Why, const String& Line_1) {
  Services::Info.Err_Log(-1, "In Read_Cfg_File: " + File_Name + ": " + Why);
  Keep_As_Backup(File_Name);
  Services::Info.Show_Info("Configuration file error", Line_1, " a new file will be created", "", "Continue");
}

// ---- the record's ranges ----

// A short string whose length byte passes its room: not a string the program wrote.
template <std::size_t M>
bool String_Fits(const std::array<std::uint8_t, M>& Field) {
  return Field[0] <= M - 1;
}

// The bits of the mode words that the program defines; a word with any other bit set
// was not written by it.
constexpr std::uint32_t Trigger_Mode_Bits = 0x3F | 1u << 7 | 0x7Fu << 11;      // 0-5, 7, 11-17
constexpr std::uint32_t Mpx_Mode_Bits = 0x3FFF | 0x7Fu << 16 | 3u << 30;        // 0-13, 16-22, 30, 31
constexpr std::uint32_t Mpx5000_Mode_1_Bits = 0x1FFFFF | 0xFu << 26;           // 0-20, 26-29
constexpr std::uint32_t IO_Definition_Bits = 0xF | 0xFu << 8 | 1u << 15 | 1u << 17;
constexpr Integer Screen_Coordinate = 32767;  // window-system coordinates are 16-bit

bool Bits_Within(Integer Word, std::uint32_t Bits) { return (static_cast<std::uint32_t>(Word) & ~Bits) == 0; }
bool At_Most_One_Of(Integer Word, std::uint32_t Bits) {
  return std::popcount(static_cast<std::uint32_t>(Word) & Bits) <= 1;
}

// Every field of the record that the program acts on, against the range it can hold:
// the first one out of range ("setting 3: Trigger_Mode = 123456"), "" when none. N
// channels; MD: the multi-dimensional channel 10 exists. Booleans are read as any
// non-zero byte true, and the window's placement is fitted to the screen afterwards;
// words only passed on to the instrument or its emulator take any value, and so does
// the beam-field geometry, which the last beam-field file read sets as it holds it.
String Record_Out_Of_Range(TOrva_Cfg& C, int N, bool MD) {
  String Bad;
  auto Check = [&Bad](const String& Name, Int64 Value, bool Ok) {
    if (!Ok && Bad.empty()) Bad = Name + " = " + IntToStr(Value);
  };
  auto In = [](Integer V, Integer Lo, Integer Hi) { return V >= Lo && V <= Hi; };
  auto Check_Text = [&Bad](const String& Name, auto& Field) {
    if (!String_Fits(Field) && Bad.empty()) Bad = Name + " length = " + IntToStr(Field[0]);
  };
  Check("Current_Used_Setting", C.Current_Used_Setting, In(C.Current_Used_Setting, 1, Nb_Settings));
  Check("Scr_Top", C.Scr_Top, In(C.Scr_Top, -Screen_Coordinate, Screen_Coordinate));
  Check("Scr_Left", C.Scr_Left, In(C.Scr_Left, -Screen_Coordinate, Screen_Coordinate));
  Check("Scr_Width", C.Scr_Width, In(C.Scr_Width, 0, Screen_Coordinate));
  Check("Scr_Height", C.Scr_Height, In(C.Scr_Height, 0, Screen_Coordinate));
  Check("ProFile_Previsu_Unit", C.ProFile_Previsu_Unit, In(C.ProFile_Previsu_Unit, 0, 1));
  Check("Display_Info_Byte", C.Display_Info_Byte, In(C.Display_Info_Byte, 0, 255));  // a byte of flags
  Check("Profil_Plot_Color_Ground", C.Profil_Plot_Color_Ground, In(C.Profil_Plot_Color_Ground, 0, 0xFFFFFF));
  Check("Profil_Plot_Color_Axe", C.Profil_Plot_Color_Axe, In(C.Profil_Plot_Color_Axe, 0, 0xFFFFFF));
  Check("Profil_Plot_Color_Text", C.Profil_Plot_Color_Text, In(C.Profil_Plot_Color_Text, 0, 0xFFFFFF));
  for (int c = 0; c < 16; ++c)
    Check("Color_Channel_" + IntToStr(c + 1), C.Color_Channel[c], In(C.Color_Channel[c], 0, 0xFFFFFF));
  Check_Text("Usf_Directory", C.Usf_Directory);
  Check_Text("Update_Src_Directory", C.Update_Src_Directory);
  Check_Text("Update_Dest_Directory", C.Update_Dest_Directory);
  // kHz, its button's limits; on model 4000 the step down to the next frequency the
  // instrument can emit, negative, recomputed with every emission frequency.
  Check("Freq_Emi_Incr", C.Freq_Emi_Incr,
        In(C.Freq_Emi_Incr, 1, 1000) || (Kel_Model == 4000 && In(C.Freq_Emi_Incr, -200000, -1)));
  for (const Integer* T : Panel_Tops(C)) Check("panel top", *T, In(*T, -Screen_Coordinate, Screen_Coordinate));
  for (const Integer* L : Panel_Lefts(C)) Check("panel left", *L, In(*L, -Screen_Coordinate, Screen_Coordinate));
  Check("Sim_Ch", C.Sim_Ch, In(C.Sim_Ch, 1, N) || (MD && C.Sim_Ch == 10));  // 10 follows the VIZ channel
  for (int s = 0; s < Nb_Settings && Bad.empty(); ++s) {
    const TPara_Setting& P = C.Para_Setting[s];
    const String At = "setting " + IntToStr(s + 1) + ": ";
    Check_Text(At + "Data_Read_Directory", P.Data_Read_Directory);
    Check_Text(At + "Data_Write_Directory", P.Data_Write_Directory);
    Check_Text(At + "Last_Used_FileName", P.Last_Used_FileName);
    Check_Text(At + "Trigger_Root_FileName", P.Trigger_Root_FileName);
    const bool MD_Channel = MD && (P.Mpx_Mode & 4) != 0 && P.Current_Channel == 10;
    Check(At + "Current_Channel", P.Current_Channel, In(P.Current_Channel, 1, N) || MD_Channel);
    Check(At + "IO_definition", P.IO_definition, Bits_Within(P.IO_definition, IO_Definition_Bits));
    Check(At + "Mpx_Mode", P.Mpx_Mode, Bits_Within(P.Mpx_Mode, Mpx_Mode_Bits));
    Check(At + "Mpx5000_Mode_1", P.Mpx5000_Mode_1, Bits_Within(P.Mpx5000_Mode_1, Mpx5000_Mode_1_Bits));
    Check(At + "KEL5000_Mod_Fct1", P.KEL5000_Mod_Fct1, In(P.KEL5000_Mod_Fct1 & 15, 0, 4));  // acquisition mode
    for (int g = 0; g < 4; ++g)
      Check(At + "KEL5000_Group_Mode[" + IntToStr(g + 1) + "]", P.KEL5000_Group_Mode[g], In(P.KEL5000_Group_Mode[g], 0, 255));
    // Bits 11-13 (when to wait for the trigger) and 14-15 (how the multiplexer steps
    // with it) each name one choice.
    Check(At + "Trigger_Mode", P.Trigger_Mode,
          Bits_Within(P.Trigger_Mode, Trigger_Mode_Bits) && At_Most_One_Of(P.Trigger_Mode, 7u << 11) &&
              At_Most_One_Of(P.Trigger_Mode, 3u << 14));
    // The run-wide copies of block slots: the slots' own ranges.
    const struct {
      int Slot;
      Integer Value;
    } Copies[] = {{33, P.Nb_Profiles_Max_In_Block}, {35, P.Pre_Trigger_Nb_Profiles}, {47, P.Trigger_Wait_ms},
                  {53, P.Mpx_Nb_sequences}};
    for (const auto& K : Copies)
      Check(At + Parameter::Para_Slot_Name(K.Slot), K.Value, Parameter::In_Para_Range(K.Slot, K.Value));
    Check(At + "Record_Format", P.Record_Format, In(P.Record_Format, 0, 7));  // ".BDD", ".ADD", "_Stat.ADD"
    Check(At + "Cine_Waiting_Time", P.Cine_Waiting_Time, In(P.Cine_Waiting_Time, 0, 60000));  // ms
  }
  return Bad;
}

// Every parameter block of the image checked against the slot ranges; a block with a
// slot out of range is replaced by the model's defaults (logged with the setting,
// channel, slot and value). Answers the first damage found, "" when none.
String Repair_Blocks(std::vector<std::uint8_t>& Img, int N) {
  String First;
  std::vector<Integer> Defaults;
  std::array<Integer, Para_Block_Size> Block{};
  for (int s = 0; s < Nb_Settings; ++s) {
    for (int c = 0; c < N; ++c) {
      std::uint8_t* At = Img.data() + Cfg_Record_Size + (std::size_t(s) * N + c) * Block_Bytes;
      std::memcpy(Block.data(), At, Block_Bytes);
      int Bad = -1;
      if (Parameter::Check_Para_Block(Block.data(), Bad)) continue;
      const String What = "setting " + IntToStr(s + 1) + ", channel " + IntToStr(c + 1) + ": " +
                          Parameter::Para_Slot_Name(Bad) + " = " + IntToStr(Block[static_cast<std::size_t>(Bad)]);
      Services::Info.Err_Log(-1, "In Read_Cfg_File: " + File_Name + ": " + What +
                                     " out of range, the block takes the defaults");
      if (First.empty()) First = What;
      if (Defaults.empty()) {
        Defaults.assign(Para_Block_Size, 0);
        Parameter::Set_Default_Parameters_Fct();
        Parameter::Write_Para_Fct(Defaults, 1);
        // The run-wide slots carry the factory setting's values, not the globals'.
        TPara_Setting D{};
        Default_Setting(D);
        Defaults[33] = D.Nb_Profiles_Max_In_Block;
        Defaults[35] = D.Pre_Trigger_Nb_Profiles;
        Defaults[47] = D.Trigger_Wait_ms;
        Defaults[53] = D.Mpx_Nb_sequences;
      }
      Defaults[83] = c + 1;
      std::memcpy(At, Defaults.data(), Block_Bytes);
    }
  }
  return First;
}

}  // namespace

std::size_t Cfg_File_Size(int N, int T) {
  return std::size_t{Cfg_Record_Size} + std::size_t(Nb_Settings) * std::size_t(N) * (Block_Bytes + std::size_t(T));
}

String Cfg_File_Name(bool Simulated, Integer Model, const String& Serial_Digits) {
  const String Version = IntToStr(Cfg_Version);
  if (!Simulated) return "ORVA" + IntToStr(Model) + "_" + Serial_Digits + "_" + Version + "_CFG.BIN";
  switch (Model) {
    case 2000: case 3000: case 3010: case 4000: case 5000:
      return "ORVACFG_KEL" + IntToStr(Model) + "__" + Version + ".BIN";
    default:
      return "ORVACFG_" + Version + ".BIN";
  }
}

int Create_Default_Cfg_File() {
  const int N = Nb_Max_Channels, T = Nb_Max_Bytes_Tgc;
  if (!Tables_Valid(N, T)) return 2;
  Default_Record(Orva_Cfg, Window_Now());
  No_Flt_ispPAC = 3;
  Gain_ispPAC = 3;
  New_IspPAC_Filter = true;
  KEL5000_Mod_Fct1 = 0x260004C0;
  const int Nb = Parameter::Nb_Channel_Blocks();
  try {
    Parameter::Size_Channel_Tables();
  } catch (const std::bad_alloc&) {
    return 2;
  }
  Parameter::Set_Default_Parameters_Fct();
  for (int c = 1; c <= Nb; ++c) Parameter::Write_Para_Fct(Channels_Para_Fct, c);
  const std::size_t Set_Ints = std::size_t(Nb) * Para_Block_Size;
  for (int s = 0; s < Nb_Settings; ++s)
    std::copy_n(Channels_Para_Fct.begin(), Set_Ints, Settings_Channels_Para_Fct.begin() + std::ptrdiff_t(s * Set_Ints));
  std::fill(Settings_Channels_Tgc.begin(), Settings_Channels_Tgc.end(), std::uint8_t{255});
  std::vector<std::uint8_t> Img;
  try {
    Img = File_Image(N, T, Nb);
  } catch (const std::bad_alloc&) {
    return 2;
  }
  return Write_File_Atomic(File_Name, Img.data(), Img.size()) ? 0 : 1;
}

int Read_Cfg_File() {
  const int N = Nb_Max_Channels, T = Nb_Max_Bytes_Tgc;
  if (!Tables_Valid(N, T) || !FileExists(File_Name)) return -1;
  const std::size_t Size = Cfg_File_Size(N, T);
  std::vector<std::uint8_t> Img;
  if (!Read_Whole_File(File_Name, Img, Size)) {
    Refuse_File("cannot be read", "the file cannot be read");
    return -1;
  }
  if (Img.size() >= 4) {
    Integer Version;
    std::memcpy(&Version, Img.data(), 4);
    if (Version != Cfg_Version) {
      Refuse_File("version " + IntToStr(Version), Img.size() == Size ? "different software version"
                                                                     : "the file is not a configuration file");
      return -1;
    }
  }
  if (Img.size() != Size) {
    Refuse_File(IntToStr(static_cast<Int64>(Img.size())) + (Img.size() > Size ? "+" : "") + " bytes instead of " +
                    IntToStr(static_cast<Int64>(Size)),
                Img.size() < Size ? "the file is truncated" : "the file is too long");
    return -1;
  }
  // A record with a value out of range is refused whole: the program starts with the
  // defaults rather than in a mode pieced together from a damaged file.
  {
    TOrva_Cfg Rec;
    std::memcpy(&Rec, Img.data(), sizeof Rec);
    const String Bad = Record_Out_Of_Range(Rec, N, Parameter::Nb_Channel_Blocks() >= 10);
    if (!Bad.empty()) {
      Refuse_File(Bad + " out of range", "parameter out of range: " + Bad);
      return -1;
    }
  }
  // A parameter block out of range takes the model's defaults; the file as it was is
  // kept as a backup and the repaired one takes its place.
  const String Damage = Repair_Blocks(Img, N);
  if (!Damage.empty()) {
    Keep_As_Backup(File_Name);
    if (!Write_File_Atomic(File_Name, Img.data(), Img.size()))
      Services::Info.Err_Log(-1, "In Read_Cfg_File: " + File_Name + ": the repaired file cannot be written: " +
                                     Last_Write_Error);
    Services::Info.Show_Info("Configuration file error", "parameter out of range: " + Damage,
                             " the defaults are used for it", "", "Continue");
  }
  // Booleans as 0 or 1 before the bytes become the record.
  Img[Ofs_Same_Default_Dir] = Img[Ofs_Same_Default_Dir] != 0;
  for (std::size_t s = 0; s < std::size_t(Nb_Settings); ++s) {
    const std::size_t P = Ofs_Para_Setting + s * Para_Setting_Size;
    Img[P + Ofs_Same_Read_Write_Dir] = Img[P + Ofs_Same_Read_Write_Dir] != 0;
    Img[P + Ofs_GetFile_Preview] = Img[P + Ofs_GetFile_Preview] != 0;
  }
  const int Nb = Parameter::Nb_Channel_Blocks();
  try {
    Parameter::Size_Channel_Tables();
    Depths_Tgc.resize(std::size_t(T));
    Depths_Tgc_Custom.resize(std::size_t(T));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  std::memcpy(&Orva_Cfg, Img.data(), sizeof Orva_Cfg);
  Check_Record(Orva_Cfg);
  Apply_Record_To_Window(Orva_Cfg);
  Apply_Record_To_Globals(Orva_Cfg);
  Save_Kel_State_Counter = 0;
  const std::uint8_t* Blocks = Img.data() + Cfg_Record_Size;
  File_To_Table(Blocks, Settings_Channels_Para_Fct, N, Nb, Block_Bytes);
  File_To_Table(Blocks + std::size_t(Nb_Settings) * N * Block_Bytes, Settings_Channels_Tgc, N, Nb, std::size_t(T));
  return 0;
}

int Save_Cfg_File() {
  const int N = Nb_Max_Channels, T = Nb_Max_Bytes_Tgc;
  const int Nb = Parameter::Nb_Channel_Blocks();
  // Nothing to save before a configuration was read or created: a good file stays.
  if (Orva_Cfg_File_Name.empty() || Orva_Cfg.Orva_Version != Cfg_Version || !Tables_Valid(N, T) ||
      !Tables_Sized(Nb, T))
    return 1;
  if (Cfg_Window.Get) {
    const TCfg_Window_Geometry G = Cfg_Window.Get();
    Orva_Cfg.Scr_Top = G.Top;
    Orva_Cfg.Scr_Left = G.Left;
    Orva_Cfg.Scr_Width = G.Width;
    Orva_Cfg.Scr_Height = G.Height;
    const auto Tops = Panel_Tops(Orva_Cfg);
    const auto Lefts = Panel_Lefts(Orva_Cfg);
    for (std::size_t i = 0; i < 6; ++i) {
      *Tops[i] = G.Panel_Top[i];
      *Lefts[i] = G.Panel_Left[i];
    }
  }
  Orva_Cfg.Profil_Plot_Color_Ground = Profil_Plot_Color_Ground;
  Orva_Cfg.Profil_Plot_Color_Axe = Profil_Plot_Color_Axe;
  Orva_Cfg.Profil_Plot_Color_Text = Profil_Plot_Color_Text;
  for (int c = 1; c <= 16; ++c) Orva_Cfg.Color_Channel[c - 1] = Color_Channel[static_cast<std::size_t>(c)];
  Orva_Cfg.ProFile_Previsu_Unit = Profile_Previsu_Unit;
  Orva_Cfg.Display_Info_Byte = Display_Info_Byte;
  Orva_Cfg.Same_Default_Dir = Same_Default_Dir;
  Store(Orva_Cfg.Update_Src_Directory, Update_Src_Directory);
  Store(Orva_Cfg.Update_Dest_Directory, Update_Dest_Directory);
  Orva_Cfg.Freq_Emi_Incr = Freq_Emi_Incr;
  for (int c = 1; c <= 16; ++c) {
    Orva_Cfg.Sharc_Simul_Flg[c - 1] = Sharc_Simul_Flg[static_cast<std::size_t>(c)];
    Orva_Cfg.Sharc_Simul_Fkel[c - 1] = Sharc_Simul_Fkel[static_cast<std::size_t>(c)];
  }
  Orva_Cfg.Sim_Ch = Sim_Ch;
  Store(Orva_Cfg.Usf_Directory, Usf_Directory);
  Orva_Cfg.Usf_Xorg = Usf_Xorg;
  Orva_Cfg.Usf_Yorg = Usf_Yorg;
  Orva_Cfg.Usf_Width = Usf_Width;
  Orva_Cfg.Usf_Step = Usf_Step;
  Orva_Cfg.KEL5000_Dbg_1 = KEL5000_Dbg_1;
  File_Name = Beside_Program_Write_Path(Orva_Cfg_File_Name);
  try {
    const std::vector<std::uint8_t> Img = File_Image(N, T, Nb);
    if (Write_File_Atomic(File_Name, Img.data(), Img.size())) return 0;
    Services::Info.Err_Log(-1, "In Save_Cfg_File: " + File_Name + ": " + Last_Write_Error);
  } catch (const std::bad_alloc&) {
    Services::Info.Err_Log(-1, "In Save_Cfg_File: " + File_Name + ": out of memory");
  }
  return 1;
}

int Load_Or_Create_Cfg_File() {
  // What writers killed in an earlier run left, in whatever folder (the program's,
  // a data folder, a batch's destination): only their dead temporaries.
  Remove_Stale_Temps_Everywhere();
  File_Name = BesideProgramForRead(Orva_Cfg_File_Name);
  // A FIFO, device or folder at the name counts as no file and is left alone.
  if (IsSpecialFile(File_Name))
    Services::Info.Err_Log(-1, "In Load_Or_Create_Cfg_File: " + ResolvePath(File_Name) +
                                   " is not a regular file, left alone; the defaults are used");
  if (FileExists(File_Name) && Read_Cfg_File() == 0) return 0;
  File_Name = Beside_Program_Write_Path(Orva_Cfg_File_Name);
  const int r = Create_Default_Cfg_File();
  if (r != 0) {
    Services::Info.Err_Log(-1, "In Load_Or_Create_Cfg_File: " + File_Name + ": " +
                                   (r == 1 ? "cannot be written: " + Last_Write_Error : String("out of memory")));
    return r;
  }
  if (Read_Cfg_File() != 0) return 3;
  return 0;
}

void Install_Services() {
  Services::File.Read_Cfg_File = Read_Cfg_File;
  Services::File.Create_Default_Cfg_File = Create_Default_Cfg_File;
  Services::File.Save_Cfg_File = Save_Cfg_File;
  Services::File.Load_Or_Create_Cfg_File = Load_Or_Create_Cfg_File;
}

// ---- whole-file helpers ----

String Beside_Program_Write_Path(const String& Name) {
  const String Read_Path = BesideProgramForRead(Name);
  if (FileExists(Read_Path) && ::access(ExtractFileDir(Read_Path).c_str(), W_OK) == 0) return Read_Path;
  return BesideProgramForWrite(Name);
}

void Remove_Stale_Temps_Beside_Program(const String& Name) {
  Remove_Stale_Temps(ResolvePath(BesideProgramForRead(Name)));
  Remove_Stale_Temps(ResolvePath(Beside_Program_Write_Path(Name)));
}

bool Read_Whole_File(const String& Path, std::vector<std::uint8_t>& Data, std::size_t Max_Bytes) {
  Data.clear();
  std::FILE* F = Open_Regular_File(Path);  // never waits on a FIFO
  if (F == nullptr) return false;
  bool Ok = true;
  try {
    // Room for the file as it stands (one byte more, to see an oversized one), at most
    // Max_Bytes + 1: a small file does not cost the largest buffer.
    std::size_t Room = Max_Bytes + 1;
    struct stat St {};
    if (::fstat(::fileno(F), &St) == 0 && S_ISREG(St.st_mode) && St.st_size >= 0)
      Room = std::min<std::size_t>(static_cast<std::size_t>(St.st_size) + 1, Room);
    Data.resize(Room);
    const std::size_t Got = std::fread(Data.data(), 1, Data.size(), F);
    Ok = std::ferror(F) == 0;
    Data.resize(Got);
  } catch (const std::bad_alloc&) {
    Ok = false;
  }
  std::fclose(F);
  return Ok;
}

bool Write_File_Atomic(const String& Path, const std::uint8_t* Data, std::size_t Size) {
  Last_Write_Error.clear();
  if (Path.empty()) {
    Last_Write_Error = "no file name";
    return false;
  }
  const String Target = ResolvePath(Path);
  TTemp_File T;
  if (Create_Temp_Beside(Target, T) && Write_Temp(T, Data, Size) && Commit_Temp(T, Target)) return true;
  Last_Write_Error = std::strerror(T.Error != 0 ? T.Error : EIO);
  return false;
}

String Keep_As_Backup(const String& Path) {
  const String From = ResolvePath(Path);
  const String Beside = From + ".bak";
  if (RenameFile(From, Beside)) return Beside;
  // The folder cannot be written: a copy in the user's data directory, written the
  // safe way (a link planted at the backup's name is replaced, not followed).
  constexpr std::size_t Max_Backup = std::size_t{1} << 30;
  std::vector<std::uint8_t> Img;
  if (!Read_Whole_File(From, Img, Max_Backup) || Img.size() > Max_Backup) return String();
  const String Elsewhere = BesideProgramForWrite(ExtractFileName(From) + ".bak");
  return Write_File_Atomic(Elsewhere, Img.data(), Img.size()) ? Elsewhere : String();
}

}  // namespace Disk_uti
