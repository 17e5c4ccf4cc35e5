// Parameter: defaults, the ten user settings and the saved-state stack.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Parameter.h"
#include "Settings_Tables.h"
#include "Services.h"
#include "Uti.h"
#include "platform/win/Paths.h"

using namespace Orva_Data;

namespace Parameter {

namespace {

// Field is a length-prefixed string of M bytes: byte 0 holds the length and the text follows, so
// at most M - 1 bytes of text fit.
template <std::size_t M>
void Store(std::array<std::uint8_t, M>& Field, const String& S) {
  Store_Short_String(Field.data(), M - 1, S);
}
// Reads back at most M - 1 bytes whatever the length byte says, so the read stays inside the
// field.
template <std::size_t M>
String Load(const std::array<std::uint8_t, M>& Field) {
  return Load_Short_String(Field.data(), M - 1);
}

// Everything of a setting record but GetFile_Preview.
void Fill_Setting_Record(TPara_Setting& P) {
  Store(P.Data_Read_Directory, Data_Read_Directory);
  Store(P.Data_Write_Directory, Data_Write_Directory);
  P.Same_Read_Write_Dir = Same_Read_Write_Dir;
  Store(P.Last_Used_FileName, Last_Used_FileName);
  Store(P.Trigger_Root_FileName, Trigger_Root_FileName);
  P.Current_Channel = Current_Channel;
  // The record keeps this channel in one byte, and a value outside 0..255 is stored as 0.
  // Restore_Setting_Integers reads 0 as no channel known.
  P.Current_Channel_Before_VIZ_MD =
      Current_Channel_Before_VIZ_MD >= 0 && Current_Channel_Before_VIZ_MD <= 255
          ? static_cast<std::uint8_t>(Current_Channel_Before_VIZ_MD)
          : std::uint8_t{0};
  P.IO_definition = IO_definition;
  P.KEL4000_DA_values = KEL4000_DA_values;
  P.Mpx_Mode = Mpx_Mode;
  P.Mpx5000_Mode_1 = Mpx5000_Mode_1;
  P.KEL5000_Mod_Fct1 = KEL5000_Mod_Fct1;
  P.KEL5000_Mod_Fct2 = KEL5000_Mod_Fct2;
  // The variables number the groups 1..4 and the record numbers them 0..3, so group g + 1 goes
  // into field g. Restore_Setting_Integers maps them back the same way.
  for (int g = 0; g < 4; ++g) P.KEL5000_Group_Mode[g] = KEL5000_Group_Mode[g + 1];
  P.Mpx_Nb_sequences = Mpx_Nb_Sequences;
  P.Trigger_Mode = Trigger_Mode;
  P.Pre_Trigger_Nb_Profiles = Pre_Trigger_Nb_Profiles;
  P.Trigger_Wait_ms = Trigger_Wait_ms;
  P.Nb_Profiles_Max_In_Block = Nb_Profiles_Max_In_Block;
  P.Record_Format = Record_Format;
  P.Cine_Waiting_Time = Cine_Waiting_Time;
}

// The Integer fields back into their variables (Current_Channel brought in range).
void Restore_Setting_Integers(const TPara_Setting& P) {
  IO_definition = P.IO_definition;
  KEL4000_DA_values = P.KEL4000_DA_values;
  Mpx_Mode = P.Mpx_Mode;
  Mpx5000_Mode_1 = P.Mpx5000_Mode_1;
  KEL5000_Mod_Fct1 = P.KEL5000_Mod_Fct1;
  KEL5000_Mod_Fct2 = P.KEL5000_Mod_Fct2;
  for (int g = 0; g < 4; ++g) KEL5000_Group_Mode[g + 1] = P.KEL5000_Group_Mode[g];
  Mpx_Nb_Sequences = P.Mpx_Nb_sequences;
  Trigger_Mode = P.Trigger_Mode;
  Pre_Trigger_Nb_Profiles = P.Pre_Trigger_Nb_Profiles;
  Trigger_Wait_ms = P.Trigger_Wait_ms;
  Nb_Profiles_Max_In_Block = P.Nb_Profiles_Max_In_Block;
  Record_Format = P.Record_Format;
  Cine_Waiting_Time = P.Cine_Waiting_Time;
  Current_Channel = Valid_Channel(P.Current_Channel);
  // The channel "VIZ 1D" goes back to; none known (0) from a byte that is no channel.
  const Integer Before = P.Current_Channel_Before_VIZ_MD;
  // Example: with Nb_Max_Channels 16, a stored byte 200 comes back as 0, and a stored byte 3 comes
  // back as 3.
  Current_Channel_Before_VIZ_MD = Before >= 1 && Before <= Nb_Max_Channels ? Before : 0;
}


// An empty name gives false at once. Backslashes become slashes before the check, and the
// error_code overload turns a failed check into false instead of an exception.
bool Directory_Exists(const String& Dir) {
  if (Dir.empty()) return false;
  String P = Dir;
  std::replace(P.begin(), P.end(), '\\', '/');
  std::error_code Ec;
  return std::filesystem::is_directory(std::filesystem::path(P), Ec);
}

// Copies Nb integers or bytes between two tables, bounded by both.
template <typename T>
void Copy_Part(const std::vector<T>& Src, std::size_t Src_Ofs, std::vector<T>& Dst, std::size_t Dst_Ofs,
               std::size_t Nb) {
  // Copies nothing when either offset lies past the end of its table. Otherwise Nb shrinks to what
  // fits in both tables. Example: Src of 512 at offset 256 and Dst of 1024 at offset 0, with Nb
  // 512, copies 256.
  if (Src_Ofs >= Src.size() || Dst_Ofs >= Dst.size()) return;
  Nb = std::min({Nb, Src.size() - Src_Ofs, Dst.size() - Dst_Ofs});
  std::copy_n(Src.begin() + static_cast<std::ptrdiff_t>(Src_Ofs), Nb, Dst.begin() + static_cast<std::ptrdiff_t>(Dst_Ofs));
}

// Never below 1, so a zero or negative Nb_Max_Bytes_Tgc still gives each setting and each saved
// state its own offset in the gain tables.
std::size_t Tgc_Bytes() { return static_cast<std::size_t>(std::max(Nb_Max_Bytes_Tgc, 1)); }

// The A/D divider of each saved state: it belongs to the model, like the model itself
// (a model 4000 file read on another model brings its own).
std::array<Integer, Nb_Saved_States + 1> Saved_State_Div_Freq_AD{};

}  // namespace

// A stored directory that is empty or no longer a directory is replaced by the user's home
// directory.
String Existing_Or_Home(const String& Dir) { return Directory_Exists(Dir) ? Dir : HomeDirectory(); }

// Field must hold Max_Len + 1 bytes, and all of them are zeroed first. The byte count comes from
// Uti::Utf8_Cut_Length, capped at Max_Len and at 255 because the count must fit in byte 0.
// Example: with Max_Len 80, a 300-byte S keeps at most 80 bytes.
void Store_Short_String(std::uint8_t* Field, std::size_t Max_Len, const String& S) {
  std::memset(Field, 0, Max_Len + 1);
  const std::size_t N = Uti::Utf8_Cut_Length(S, std::min<std::size_t>(Max_Len, 255));
  Field[0] = static_cast<std::uint8_t>(N);
  std::memcpy(Field + 1, S.data(), N);
}

// The length byte is capped at Max_Len, so a damaged byte reads no further than the field.
String Load_Short_String(const std::uint8_t* Field, std::size_t Max_Len) {
  const std::size_t N = std::min<std::size_t>(Field[0], Max_Len);
  return Uti::Decode_Text(Field + 1, N);
}

// Order matters here. Kel_Model is set before Freq_AD_Info and Div_Freq_AD, which depend on it.
// FFT_Ctrl_1 comes last because it is packed from three values set just above it.
void Set_Default_Parameters_Fct() {
  Mpx_Mode = 0x00010010;
  Nb_Profiles_Max_In_Block = 100;
  Freq_Emi = 4000;
  Assisted_Mode = true;
  User_Depth = 100;
  User_Velocity = 30000;
  Quality = 600;
  Prf_Periode_us = 1000;
  Channel_Mod_Fct = 2;
  US_Power_Level = 1;
  Burst_Length = 4;
  Indice_First_Gate = 31;
  Skip_Gate = 0;
  Nb_Gates_Mode = 0;
  Nb_Gates = 200;
  Nprf = 100;
  Scale_Angle = 3141;
  Coeff_IIR = 14400;
  Nstb = 16;
  Sig_Min = 8;
  Sound_Speed = 1500;
  Doppler_Angle = 0;
  Module_Scale = AD_Vmax;
  Velocity_Offset = 0;
  Tgc_Mode = 2;
  Tgc_Start = 255;
  Tgc_End = 255;
  Small_Tgc_Gate = 0;
  // The connected model when one is reported (non-zero), otherwise the simulated model.
  Kel_Model = Kel_Model_Connected != 0 ? Kel_Model_Connected : Kel_Model_Simul;
  Freq_AD_Info = Kel_Model == 4000 ? 3 : Kel_Model == 5000 ? 4 : 0x280C0600;
  Measured_Data = 0;
  Display_Mode = 0;
  Trigger_Mode = 4;
  Pre_Trigger_Nb_Profiles = 0;
  Filter_Selected = 0;
  Moveaver_Used_Profiles = 20;
  Zero_Rejected = 1;
  Show_All_Blocks = true;
  Show_All_Gates = true;
  Retard_analog_ns = 0;
  Trigger_Wait_ms = 0;
  Trigger_Nb_Profiles = 10;
  Trigger_Nb_Sequences = 1;
  Trigger_Record_Counter_Start = 1;
  Mediane_Used_Profiles = 4;
  Mode_Echo = 0;
  Prf_Periode_us_Sweep_Range = 10;
  Prf_Periode_us_Sweep_Time = 1000;
  FT_Time_Scale = 10000;
  Tgc_Custom_Gate_From = 20;
  Tgc_Custom_Gate_To = 40;
  Sound_Speed_Dist = 4500;
  Mpx_Nb_Profiles = 100;
  Pre_Recorded_Nb_Profiles = 0;
  Tr_Data_Emi_Indice = 9;
  Tr_Data_Rec_Indice = 10;
  MD_Dist_EmiRec = 200;
  MD_Doppler_Angle = 70;
  MD_Vx_Scale = MD_Vy_Scale = MD_Vz_Scale = 2000;
  Tr1_Frequency_Offset = Tr2_Frequency_Offset = Tr3_Frequency_Offset = 0;
  MD_Scale_Angle_Tr1 = MD_Scale_Angle_Tr2 = MD_Scale_Angle_Tr3 = 3141;
  MD_Module_Scale_Tr1 = MD_Module_Scale_Tr2 = MD_Module_Scale_Tr3 = AD_Vmax;
  MD_Depth_From = 2000;
  MD_Simul_Depth_To = 10000;
  MD_Manual_Resol_mm = 1000;
  MD_Quality = 200;
  MD_V_Fac = 150;
  MD_Nb_Skipped_Vectors = 4;
  Acqui_IQ_Nprf = 8;
  Acqui_IQ_Nb_Gates = 10;
  Acqui_IQ_First_Gate = 20;
  Cursor_On_Gate[1] = 20;
  Cursor_On_Gate[2] = 30;
  Cursor_On_Gate[3] = 40;
  Cursor_On_Gate[4] = 50;
  MD_Simul_V_From = 3000;
  MD_Simul_V_To = 3000;
  Xsrc = 500;
  Ysrc = 500;
  Zsrc = 60;
  MD_Attenuation_Max_dB = 80;
  Densite_Part = 1000;
  MD_Simul_VField = 0;
  Simul_MD_Omega = 1000;
  MD_Dec_Tr1 = MD_Dec_Tr2 = MD_Dec_Tr3 = 0;
  Adapt_PRF_Step = 10;
  Ctrl_Flow_Rate = 0;
  Flow_Scale = 10;
  Aliasing_Ctrl_1 = 0x07081430;
  Aliasing_Ctrl_2 = 0x02320082;
  Skip_Profiles = 0;
  MD_Liquid_Attenuation = 10;
  Simul_IQ_Gate = 50;
  Sound_Speed_wall = 1500;
  Length_Wall = 0;
  Sound_Speed_Couplant = 1500;
  Length_Couplant = 0;
  Interog_Periode_ms = 20;
  Div_Freq_Demod = 100;
  // Only model 4000 gets a divider here. Every other model keeps whatever Div_Freq_AD already
  // held.
  if (Kel_Model == 4000) Div_Freq_AD = 34;
  KEL4000_Mod_Fct1 = 0x10000108 | 0x3400 | 0x88000 | 0xA00000;
  KEL4000_Tgc_values = 0x0101FFFF;
  Nb_Pro_DMA = 1;
  Histo_Nb_Classes = 32;
  KEL5000_Mod_Fct1 = 0x260004C0;
  KEL5000_Tgc_Fct1 = 0x0000FFFF;
  KEL5000_Dbg_1 = 1;
  Nb_Gates_Desired = 200;
  FFT_Scale_Pmax = 10;
  Nb_Tir_FFT = 256;
  Window_Gate_FFT = 1;
  // FFT_Scale_Pmax is shifted to bit 16, Window_Gate_FFT to bit 12, and Nb_Tir_FFT fills the low
  // bits. Example with the defaults above: (10 << 16) | (1 << 12) | 256 = 0xA1100.
  FFT_Ctrl_1 = (FFT_Scale_Pmax << 16) | (Window_Gate_FFT << 12) | Nb_Tir_FFT;
}

// Settings are numbered 1..Nb_Settings, and any other number does nothing. The tables are sized
// before the model check, and nothing is written when Settings_Model_In_Force is false. Setting s
// takes the s-th run of Nb blocks. Example: with Nb 4 and 256-Integer blocks, setting 3 starts at
// 2 x 4 x 256 = 2048.
void Write_Current_Para_Fct_On_Setting(int No_Setting) {
  if (No_Setting < 1 || No_Setting > Nb_Settings) return;
  Size_Channel_Tables();
  if (!Settings_Model_In_Force()) return;
  TPara_Setting& P = Orva_Cfg.Para_Setting[No_Setting - 1];
  Fill_Setting_Record(P);
  // Set here and not in Fill_Setting_Record, so the saved states built by Save_Current_Kel_State
  // do not carry GetFile_Preview.
  P.GetFile_Preview = GetFile_Preview;
  const std::size_t Nb = static_cast<std::size_t>(Settings_Channel_Blocks());
  const std::size_t s = static_cast<std::size_t>(No_Setting - 1);
  Copy_Part(Channels_Para_Fct, 0, Settings_Channels_Para_Fct, s * Nb * Para_Block_Size, Nb * Para_Block_Size);
  Copy_Part(Channels_Tgc, 0, Settings_Channels_Tgc, s * Nb * Tgc_Bytes(), Nb * Tgc_Bytes());
}

// Uses the same offsets as Write_Current_Para_Fct_On_Setting, so a setting reads back the blocks
// and gain rows that were written for it.
void Read_Current_Para_Fct_From_Setting(int No_Setting) {
  if (No_Setting < 1 || No_Setting > Nb_Settings) return;
  Size_Channel_Tables();
  if (!Settings_Model_In_Force()) return;
  const TPara_Setting& P = Orva_Cfg.Para_Setting[No_Setting - 1];
  // Directories keep the case they were typed in; one that no longer exists
  // becomes the user's home directory.
  Data_Read_Directory = Existing_Or_Home(Load(P.Data_Read_Directory));
  Data_Write_Directory = Existing_Or_Home(Load(P.Data_Write_Directory));
  Last_Used_FileName = Load(P.Last_Used_FileName);
  Same_Read_Write_Dir = P.Same_Read_Write_Dir;
  Trigger_Root_FileName = Load(P.Trigger_Root_FileName);
  Restore_Setting_Integers(P);
  GetFile_Preview = P.GetFile_Preview;
  const std::size_t Nb = static_cast<std::size_t>(Settings_Channel_Blocks());
  const std::size_t s = static_cast<std::size_t>(No_Setting - 1);
  Copy_Part(Settings_Channels_Para_Fct, s * Nb * Para_Block_Size, Channels_Para_Fct, 0, Nb * Para_Block_Size);
  Copy_Part(Settings_Channels_Tgc, s * Nb * Tgc_Bytes(), Channels_Tgc, 0, Nb * Tgc_Bytes());
}

// Pushes one state onto a stack of Nb_Saved_States slots numbered 1..Nb_Saved_States. The counter
// is raised before the check, so with a stack of 10 an eleventh push sets it to 11 and stores
// nothing. Each slot keeps the setting record, two display fields, the model, the channel count
// and the A/D divider, next to a copy of all blocks and gain rows.
void Save_Current_Kel_State() {
  if (Save_Kel_State_Counter < 0) Save_Kel_State_Counter = 0;
  ++Save_Kel_State_Counter;
  if (Save_Kel_State_Counter > Nb_Saved_States) {
    // Refused; the counter still counts it so that its pop restores nothing.
    Services::Info.Show_Info("Warning!", "The current state can't be saved", "Memory overflow", "", "Continue");
    return;
  }
  Size_Channel_Tables();
  const int e = Save_Kel_State_Counter;
  Fill_Setting_Record(Para_Setting_Saved[e]);
  Para_Cfg_Saved[e].ProFile_Previsu_Unit = Profile_Previsu_Unit;
  Para_Cfg_Saved[e].Display_Info_Byte = Display_Info_Byte;
  Saved_State_Kel_Model[e] = Kel_Model;
  Saved_State_Nb_Max_Channels[e] = Nb_Max_Channels;
  Saved_State_Div_Freq_AD[static_cast<std::size_t>(e)] = Div_Freq_AD;
  // The current channel's variables are written into its block first, so the copy below includes
  // changes not yet stored.
  Write_Para_Fct(Channels_Para_Fct, Valid_Channel(Current_Channel));
  // Each slot is Max_Channel_Blocks long, whatever the present channel count is, so slot offsets
  // stay fixed even when the model changes between pushes.
  const std::size_t Stride_P = std::size_t{Max_Channel_Blocks} * Para_Block_Size;
  const std::size_t Stride_T = std::size_t{Max_Channel_Blocks} * Tgc_Bytes();
  const std::size_t Ofs = static_cast<std::size_t>(e - 1);
  // The slot is zeroed before copying, so a table shorter than the slot leaves zeros, not an older
  // state's blocks, in the rest.
  std::fill_n(Para_Fct_Current_Setting_Saved.begin() + static_cast<std::ptrdiff_t>(Ofs * Stride_P), Stride_P, 0);
  std::fill_n(Para_Tgc_Current_Setting_Saved.begin() + static_cast<std::ptrdiff_t>(Ofs * Stride_T), Stride_T, 0);
  Copy_Part(Channels_Para_Fct, 0, Para_Fct_Current_Setting_Saved, Ofs * Stride_P, Stride_P);
  Copy_Part(Channels_Tgc, 0, Para_Tgc_Current_Setting_Saved, Ofs * Stride_T, Stride_T);
}

// Pops the newest state. A counter of 0 or less restores nothing. A counter above the stack size
// only steps back over the refused push, so pushes and pops stay paired.
void Recall_Saved_Kel_State() {
  if (Save_Kel_State_Counter <= 0) {
    Save_Kel_State_Counter = 0;
    return;
  }
  if (Save_Kel_State_Counter > Nb_Saved_States) {
    // The matching push was refused: nothing was stored.
    --Save_Kel_State_Counter;
    return;
  }
  const int e = Save_Kel_State_Counter;
  // The model and channel count first: they size the tables restored below.
  if (Saved_State_Kel_Model[e] != 0) {
    Kel_Model = Saved_State_Kel_Model[e];
    Nb_Max_Channels = Saved_State_Nb_Max_Channels[e];
    Div_Freq_AD = Saved_State_Div_Freq_AD[static_cast<std::size_t>(e)];
  }
  Size_Channel_Tables();
  const TPara_Setting& P = Para_Setting_Saved[e];
  // The folders of the last file read or stored stay: the next file panel opens where
  // the operator last worked, not where the state was saved.
  Last_Used_FileName = Load(P.Last_Used_FileName);
  Trigger_Root_FileName = Load(P.Trigger_Root_FileName);
  Same_Read_Write_Dir = P.Same_Read_Write_Dir;
  Restore_Setting_Integers(P);
  Profile_Previsu_Unit = Para_Cfg_Saved[e].ProFile_Previsu_Unit;
  Display_Info_Byte = Para_Cfg_Saved[e].Display_Info_Byte;
  // Copies only the blocks the restored model's channel count needs, read from the start of the
  // fixed-size slot.
  const std::size_t Nb = static_cast<std::size_t>(Nb_Channel_Blocks());
  const std::size_t Ofs = static_cast<std::size_t>(e - 1);
  Copy_Part(Para_Fct_Current_Setting_Saved, Ofs * Max_Channel_Blocks * Para_Block_Size, Channels_Para_Fct, 0,
            Nb * Para_Block_Size);
  Copy_Part(Para_Tgc_Current_Setting_Saved, Ofs * Max_Channel_Blocks * Tgc_Bytes(), Channels_Tgc, 0,
            Nb * Tgc_Bytes());
  // Runs after the blocks are back, so the current-channel variables are loaded from the restored
  // block of the restored channel.
  Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  // In simulation the model returns to the simulated one, after the tables have been sized by the
  // saved model.
  if (Simul) Kel_Model = Kel_Model_Simul;
  Services::Engine.Instal_Options();
  // Lowered last, so every read above used slot e. It never goes below 0.
  Save_Kel_State_Counter = std::max(Save_Kel_State_Counter - 1, 0);
}

}  // namespace Parameter
