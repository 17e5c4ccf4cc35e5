// Disk_uti: the configuration file; see Disk_uti.h.
#include "files/Disk_uti.h"
#include "files/Disk_Read_Io.h"

#include <algorithm>
#include <cerrno>
#include <bit>
#include <string>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <type_traits>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/Paths.h"
#include "platform/win/Safe_File.h"
#include "state/Parameter.h"
#include "state/Parameter_Ranges.h"
#include "state/Settings_Tables.h"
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

// The window's placement of a record read from a file fitted to this screen (every
// other value has been checked by Repair_Record).
void Check_Record(TOrva_Cfg& C) {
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

// Where the file as it was went, for the message's second line.
String Kept_Words(const String& Kept) {
  return Kept.empty() ? String("; the old file could not be kept") : "; the old file is kept as " + Kept;
}

// A file that cannot be used: logged with the cause, kept as a backup, and the
// operator told what was wrong with it (Line_1) before the defaults replace it.
void Refuse_File(const String& Why, const String& Line_1) {
  const String Kept = Keep_As_Backup(File_Name);
  Services::Info.Err_Log(-1, "In Read_Cfg_File: " + File_Name + ": " + Why + "; kept as " +
                                 (Kept.empty() ? String("nothing") : Kept));
  Services::Info.Show_Info("Configuration file error", Line_1, " a new file will be created" + Kept_Words(Kept), "",
                           "Continue");
}

// ---- the record's ranges ----

// A short string whose length byte passes its room: not a string the program wrote.
template <std::size_t M>
bool String_Fits(const std::array<std::uint8_t, M>& Field) {
  return Field[0] <= M - 1;
}

constexpr Integer Screen_Coordinate = 32767;  // window-system coordinates are 16-bit

// The model's default parameter block, its run-wide slots carrying the factory
// setting's values (not the globals').
std::vector<Integer> Default_Block() {
  std::vector<Integer> B(Para_Block_Size, 0);
  Parameter::Set_Default_Parameters_Fct();
  Parameter::Write_Para_Fct(B, 1);
  TPara_Setting D{};
  Default_Setting(D);
  B[33] = D.Nb_Profiles_Max_In_Block;
  B[35] = D.Pre_Trigger_Nb_Profiles;
  B[47] = D.Trigger_Wait_ms;
  B[53] = D.Mpx_Nb_sequences;
  return B;
}

// What was reset while a file was read: each value in the operator window's words
// (once, in the order found), and the log's exact account of each.
struct TResets {
  std::vector<String> Words;
  void Add(const String& W, const String& Detail) {
    Services::Info.Err_Log(-1, "In Read_Cfg_File: " + File_Name + ": " + Detail + " out of range, the default is used");
    if (std::find(Words.begin(), Words.end(), W) == Words.end()) Words.push_back(W);
  }
  // The names for the message: the first few, then how many more the error log names
  // (a file written by something else can have dozens, more than a line can show).
  String Text() const {
    constexpr std::size_t Shown = 6;
    String T;
    for (std::size_t i = 0; i < Words.size() && i < Shown; ++i) T += (T.empty() ? "" : ", ") + Words[i];
    if (Words.size() > Shown) T += " and " + IntToStr(static_cast<Integer>(Words.size() - Shown)) + " more (Error_Log.txt)";
    return T;
  }
};

// Every field of the record that the program acts on, against the range it can hold;
// a field out of range takes its default alone (told as Words). N channels; MD: the
// multi-dimensional channel 10 exists. Booleans are read as any non-zero byte true,
// and the window's placement is fitted to the screen afterwards; words only passed on
// to the instrument or its emulator take any value, and so does the beam-field
// geometry that a beam-field file sets (a width of 0 is a one-point slice).
void Repair_Record(TOrva_Cfg& C, int N, bool MD, TResets& Resets) {
  TOrva_Cfg D;
  Default_Record(D, Window_Now());
  auto In = [](Integer V, Integer Lo, Integer Hi) { return V >= Lo && V <= Hi; };
  auto Check = [&Resets](Integer& Field, Integer Default, bool Ok, const String& Words, const String& Name) {
    if (Ok) return;
    Resets.Add(Words, Name + " = " + IntToStr(Field));
    Field = Default;
  };
  auto Check_Text = [&Resets](auto& Field, const auto& Default, const String& Words, const String& Name) {
    if (String_Fits(Field)) return;
    Resets.Add(Words, Name + " length = " + IntToStr(Field[0]));
    Field = Default;
  };
  Check(C.Current_Used_Setting, D.Current_Used_Setting, In(C.Current_Used_Setting, 1, Nb_Settings),
        "Setting used at start", "Current_Used_Setting");
  Check(C.Scr_Top, D.Scr_Top, In(C.Scr_Top, -Screen_Coordinate, Screen_Coordinate), "Window place", "Scr_Top");
  Check(C.Scr_Left, D.Scr_Left, In(C.Scr_Left, -Screen_Coordinate, Screen_Coordinate), "Window place", "Scr_Left");
  Check(C.Scr_Width, D.Scr_Width, In(C.Scr_Width, 0, Screen_Coordinate), "Window size", "Scr_Width");
  Check(C.Scr_Height, D.Scr_Height, In(C.Scr_Height, 0, Screen_Coordinate), "Window size", "Scr_Height");
  Check(C.ProFile_Previsu_Unit, D.ProFile_Previsu_Unit, In(C.ProFile_Previsu_Unit, 0, 1), "Review unit",
        "ProFile_Previsu_Unit");
  Check(C.Display_Info_Byte, D.Display_Info_Byte, In(C.Display_Info_Byte, 0, 255), "Display preferences",
        "Display_Info_Byte");  // a byte of flags
  Check(C.Profil_Plot_Color_Ground, D.Profil_Plot_Color_Ground, In(C.Profil_Plot_Color_Ground, 0, 0xFFFFFF),
        "Plot colours", "Profil_Plot_Color_Ground");
  Check(C.Profil_Plot_Color_Axe, D.Profil_Plot_Color_Axe, In(C.Profil_Plot_Color_Axe, 0, 0xFFFFFF), "Plot colours",
        "Profil_Plot_Color_Axe");
  Check(C.Profil_Plot_Color_Text, D.Profil_Plot_Color_Text, In(C.Profil_Plot_Color_Text, 0, 0xFFFFFF),
        "Plot colours", "Profil_Plot_Color_Text");
  for (int c = 0; c < 16; ++c)
    Check(C.Color_Channel[c], D.Color_Channel[c], In(C.Color_Channel[c], 0, 0xFFFFFF), "Channel colours",
          "Color_Channel_" + IntToStr(c + 1));
  Check_Text(C.Usf_Directory, D.Usf_Directory, "Beam-field folder", "Usf_Directory");
  Check_Text(C.Update_Src_Directory, D.Update_Src_Directory, "Update files source", "Update_Src_Directory");
  Check_Text(C.Update_Dest_Directory, D.Update_Dest_Directory, "Update files destination", "Update_Dest_Directory");
  // kHz, its button's limits; on model 4000 the step down to the next frequency the
  // instrument can emit, negative, recomputed with every emission frequency.
  Check(C.Freq_Emi_Incr, D.Freq_Emi_Incr,
        In(C.Freq_Emi_Incr, 1, 1000) || (Kel_Model == 4000 && In(C.Freq_Emi_Incr, -200000, -1)),
        "US Frequency step", "Freq_Emi_Incr");
  // The beam-field scan: a width of 0 is a slice of one point; a step divides.
  Check(C.Usf_Width, D.Usf_Width, C.Usf_Width >= 0, "Beam-field width", "Usf_Width");
  Check(C.Usf_Step, D.Usf_Step, C.Usf_Step >= 1, "Beam-field step", "Usf_Step");
  {
    const auto Tops = Panel_Tops(C), Lefts = Panel_Lefts(C), Top_D = Panel_Tops(D), Left_D = Panel_Lefts(D);
    for (std::size_t i = 0; i < Tops.size(); ++i) {
      Check(*Tops[i], *Top_D[i], In(*Tops[i], -Screen_Coordinate, Screen_Coordinate), "Panel places", "panel top");
      Check(*Lefts[i], *Left_D[i], In(*Lefts[i], -Screen_Coordinate, Screen_Coordinate), "Panel places",
            "panel left");
    }
  }
  Check(C.Sim_Ch, D.Sim_Ch, In(C.Sim_Ch, 1, N) || (MD && C.Sim_Ch == 10), "Simulated channel",
        "Sim_Ch");  // 10 follows the VIZ channel
  TPara_Setting F{};
  Default_Setting(F);
  for (int s = 0; s < Nb_Settings; ++s) {
    TPara_Setting& P = C.Para_Setting[s];
    const String At = "setting " + IntToStr(s + 1) + ": ";
    Check_Text(P.Data_Read_Directory, F.Data_Read_Directory, "Read folder", At + "Data_Read_Directory");
    Check_Text(P.Data_Write_Directory, F.Data_Write_Directory, "Write folder", At + "Data_Write_Directory");
    Check_Text(P.Last_Used_FileName, F.Last_Used_FileName, "File name", At + "Last_Used_FileName");
    Check_Text(P.Trigger_Root_FileName, F.Trigger_Root_FileName, "Trigger file name", At + "Trigger_Root_FileName");
    using Parameter::Word_Valid;
    using enum Parameter::TWord;
    Check(P.Mpx_Mode, F.Mpx_Mode, Word_Valid(Mpx_Mode_Word, P.Mpx_Mode), "Multiplexer", At + "Mpx_Mode");
    const bool MD_Channel = MD && (P.Mpx_Mode & 4) != 0 && P.Current_Channel == 10;
    Check(P.Current_Channel, F.Current_Channel, In(P.Current_Channel, 1, N) || MD_Channel, "Channel",
          At + "Current_Channel");
    Check(P.IO_definition, F.IO_definition, Word_Valid(IO_Definition_Word, P.IO_definition), "Inputs/outputs",
          At + "IO_definition");
    Check(P.Mpx5000_Mode_1, F.Mpx5000_Mode_1, Word_Valid(Mpx5000_Mode_1_Word, P.Mpx5000_Mode_1), "Multiplexer",
          At + "Mpx5000_Mode_1");
    Check(P.KEL5000_Mod_Fct1, F.KEL5000_Mod_Fct1, Word_Valid(KEL5000_Mod_Fct1_Word, P.KEL5000_Mod_Fct1), "Mode",
          At + "KEL5000_Mod_Fct1");
    for (int g = 0; g < 4; ++g)
      Check(P.KEL5000_Group_Mode[g], F.KEL5000_Group_Mode[g], Word_Valid(Group_Mode_Word, P.KEL5000_Group_Mode[g]), "Group mode",
            At + "KEL5000_Group_Mode[" + IntToStr(g + 1) + "]");
    Check(P.Trigger_Mode, F.Trigger_Mode, Word_Valid(Trigger_Mode_Word, P.Trigger_Mode), "Trigger",
          At + "Trigger_Mode");
    // The run-wide copies of block slots: the slots' own ranges.
    const struct {
      int Slot;
      Integer& Value;
      Integer Default;
    } Copies[] = {{33, P.Nb_Profiles_Max_In_Block, F.Nb_Profiles_Max_In_Block},
                  {35, P.Pre_Trigger_Nb_Profiles, F.Pre_Trigger_Nb_Profiles},
                  {47, P.Trigger_Wait_ms, F.Trigger_Wait_ms},
                  {53, P.Mpx_Nb_sequences, F.Mpx_Nb_sequences}};
    for (const auto& K : Copies)
      Check(K.Value, K.Default, Parameter::In_Para_Range(K.Slot, K.Value), Parameter::Para_Slot_Words(K.Slot),
            At + Parameter::Para_Slot_Name(K.Slot));
    using enum Parameter::TSetting_Field;
    const struct {
      Parameter::TSetting_Field Field;
      Integer& Value;
      Integer Default;
    } Fields[] = {{Record_Format, P.Record_Format, F.Record_Format},
                  {Cine_Waiting_Time, P.Cine_Waiting_Time, F.Cine_Waiting_Time}};
    for (const auto& K : Fields) {
      const Parameter::TSetting_Field_Range& R = Parameter::Setting_Field_Range(K.Field);
      Check(K.Value, K.Default, Parameter::In_Setting_Range(K.Field, K.Value), R.Words, At + R.Name);
    }
  }
}

// Every parameter block of the image checked against the slot ranges; a slot out of
// range takes the model's default for it (logged with the setting, channel, slot and
// value), the rest of the block is kept.
void Repair_Blocks(std::vector<std::uint8_t>& Img, int N, TResets& Resets) {
  std::vector<Integer> Defaults;
  std::array<Integer, Para_Block_Size> Block{};
  for (int s = 0; s < Nb_Settings; ++s) {
    for (int c = 0; c < N; ++c) {
      std::uint8_t* At = Img.data() + Cfg_Record_Size + (std::size_t(s) * N + c) * Block_Bytes;
      std::memcpy(Block.data(), At, Block_Bytes);
      const std::vector<int> Bad = Parameter::Slots_Out_Of_Range(Block.data());
      if (Bad.empty()) continue;
      if (Defaults.empty()) Defaults = Default_Block();
      for (const int Slot : Bad) {
        const std::size_t k = static_cast<std::size_t>(Slot);
        Resets.Add(Parameter::Para_Slot_Words(Slot), "setting " + IntToStr(s + 1) + ", channel " + IntToStr(c + 1) +
                                                          ": " + Parameter::Para_Slot_Name(Slot) + " = " +
                                                          IntToStr(Block[k]));
        Block[k] = Slot == 83 ? c + 1 : Defaults[k];
      }
      std::memcpy(At, Block.data(), Block_Bytes);
    }
  }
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
    Parameter::Size_Settings_Tables();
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
  // A value out of range (a file damaged, or written by something else) takes its
  // default alone; the operator is told once which, in the window's words, and the
  // file as it was is kept under a name of its own before the repaired one replaces it.
  // The message waits until the window stands where the file places it.
  String Reset_Line_1, Reset_Line_2;
  {
    TOrva_Cfg Rec;
    std::memcpy(&Rec, Img.data(), sizeof Rec);
    TResets Resets;
    Repair_Record(Rec, N, Parameter::Nb_Channel_Blocks() >= 10, Resets);
    std::memcpy(Img.data(), &Rec, sizeof Rec);
    Repair_Blocks(Img, N, Resets);
    if (!Resets.Words.empty()) {
      const String Kept = Keep_As_Backup(File_Name);
      if (!Write_File_Atomic(File_Name, Img.data(), Img.size()))
        Services::Info.Err_Log(-1, "In Read_Cfg_File: " + File_Name + ": the repaired file cannot be written: " +
                                       Last_Write_Error);
      Reset_Line_1 = "parameter out of range: " + Resets.Text();
      Reset_Line_2 = (Resets.Words.size() == 1 ? String(" the default is used for it")
                                                : String(" the defaults are used for them")) +
                     Kept_Words(Kept);
    }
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
    Parameter::Size_Settings_Tables();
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
  if (!Reset_Line_1.empty())
    Services::Info.Show_Info("Configuration file error", Reset_Line_1, Reset_Line_2, "", "Continue");
  return 0;
}

int Save_Cfg_File() {
  // The file is the settings' model's, as it was read, whatever model a data file
  // read since has put in force.
  const int N = Parameter::Settings_File_Channels(), T = Nb_Max_Bytes_Tgc;
  const int Nb = Parameter::Settings_Channel_Blocks();
  // Nothing to save before a configuration was read or created: a good file stays.
  if (Orva_Cfg_File_Name.empty() || Orva_Cfg.Orva_Version != Cfg_Version || !Tables_Valid(N, T) || Nb < N ||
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

namespace {

// Path + "." + the date and time + ".bak", and "-2", "-3" ... after the time for a
// second file set aside within the same second.
String Backup_Name(const String& Path, std::time_t When, int Nth) {
  std::tm T{};
  localtime_r(&When, &T);
  char Stamp[32];
  std::strftime(Stamp, sizeof Stamp, "%Y%m%d-%H%M%S", &T);
  return Path + "." + Stamp + (Nth > 1 ? "-" + IntToStr(Nth) : String()) + ".bak";
}

// Moves From to the first free backup name beside Base; never replaces a file. The
// new name, or "" with Error set (EEXIST is taken care of here).
String Move_To_Backup(const String& From, const String& Base, int& Error) {
  const std::time_t Now = std::time(nullptr);
  for (int Nth = 1; Nth <= 1000; ++Nth) {
    const String To = Backup_Name(Base, Now, Nth);
    if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0) return To;
    Error = errno;
    if (Error == EINVAL || Error == ENOSYS) {  // a file system without it: a link, then the old name goes
      if (::link(From.c_str(), To.c_str()) == 0) {
        ::unlink(From.c_str());
        return To;
      }
      Error = errno;
    }
    if (Error != EEXIST) return String();
  }
  return String();
}

}  // namespace

String Keep_As_Backup(const String& Path) {
  const String From = ResolvePath(Path);
  int Error = 0;
  String Kept = Move_To_Backup(From, From, Error);
  if (!Kept.empty()) return Kept;
  // The folder cannot be written: a copy in the user's data directory, written the
  // safe way (never through a link planted there) and then given its own name there.
  constexpr std::size_t Max_Backup = std::size_t{1} << 30;
  std::vector<std::uint8_t> Img;
  if (!Read_Whole_File(From, Img, Max_Backup) || Img.size() > Max_Backup) return String();
  const String Elsewhere = ResolvePath(BesideProgramForWrite(ExtractFileName(From)));
  TTemp_File T;
  if (Create_Temp_Beside(Elsewhere, T) && Write_Temp(T, Img.data(), Img.size()) && ::fsync(T.Fd) == 0)
    Kept = Move_To_Backup(T.Path, Elsewhere, Error);
  Discard_Temp(T);
  return Kept;
}

}  // namespace Disk_uti
