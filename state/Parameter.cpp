// Parameter: the per-channel parameter block and its accessors.
#include "Parameter.h"
#include "Parameter_Replay.h"
#include "Settings_Tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

using namespace Orva_Data;

namespace Parameter {

namespace {

// Plain Integer slots: read back (R) or written only.
struct TSlot {
  // Slot is the word's index inside a channel's block. Var is the global it mirrors. Read_Back
  // false means Write_Para_Fct stores the variable but Read_Para_Fct leaves it alone: Mpx_Mode
  // (52), Current_Channel (83) and Nb_Pro_DMA (60) are examples, so loading a block never changes
  // them.
  int Slot;
  Integer* Var;
  bool Read_Back;
};

// The table is built once, on first call, and Write_Para_Fct and Read_Para_Fct walk it in this
// order. Slots 1, 11, 12, 28, 30, 40, 43, 44, 45 and 59 are absent. Of these, 1, 12, 28, 40, 44
// and 45 are packed by hand, and the rest stay 0 in a written block. A slot added here must not
// collide with those hand-packed ones.
const std::vector<TSlot>& Integer_Slots() {
  static const std::vector<TSlot> Table = {
      {0, &Freq_Emi, true},
      {2, &User_Depth, true},
      {3, &User_Velocity, true},
      {4, &Quality, true},
      {5, &Prf_Periode_us, true},
      {6, &Channel_Mod_Fct, true},
      {7, &US_Power_Level, true},
      {8, &Burst_Length, true},
      {9, &Indice_First_Gate, true},
      {10, &Skip_Gate, true},
      {13, &Nb_Gates, true},
      {14, &Nprf, true},
      {15, &Scale_Angle, true},
      {16, &Coeff_IIR, true},
      {17, &Nstb, true},
      {18, &Sig_Min, true},
      {19, &Sound_Speed, true},
      {20, &Doppler_Angle, true},
      {21, &Module_Scale, true},
      {22, &Velocity_Offset, true},
      {23, &Tgc_Mode, true},
      {24, &Tgc_Start, true},
      {25, &Tgc_End, true},
      {26, &Small_Tgc_Gate, true},
      {27, &No_Flt_ispPAC, true},
      {29, &Freq_AD_Info, true},
      {31, &Measured_Data, true},
      {32, &Display_Mode, true},
      {33, &Nb_Profiles_Max_In_Block, false},
      {34, &Trigger_Mode, false},
      {35, &Pre_Trigger_Nb_Profiles, false},
      {36, &Filter_Selected, true},
      {37, &Moveaver_Used_Profiles, true},
      {38, &Zero_Rejected, true},
      {39, &Pre_Recorded_Nb_Profiles, true},
      {41, &Tgc_Custom_Gate_From, true},
      {42, &Tgc_Custom_Gate_To, true},
      {46, &Retard_analog_ns, true},
      {47, &Trigger_Wait_ms, false},
      {48, &Trigger_Nb_Profiles, true},
      {49, &Trigger_Nb_Sequences, true},
      {50, &Trigger_Record_Counter_Start, true},
      {51, &Mpx_Nb_Profiles, true},
      {52, &Mpx_Mode, false},
      {53, &Mpx_Nb_Sequences, false},
      {54, &Mediane_Used_Profiles, true},
      {55, &Mode_Echo, true},
      {56, &Prf_Periode_us_Sweep_Range, true},
      {57, &Prf_Periode_us_Sweep_Time, true},
      {58, &FFT_Ctrl_1, true},
      {60, &Nb_Pro_DMA, false},
      {61, &FT_Time_Scale, true},
      {62, &Sound_Speed_Dist, true},
      {63, &Tr_Data_Emi_Indice, true},
      {64, &Tr_Data_Rec_Indice, true},
      {65, &MD_Dist_EmiRec, true},
      {66, &MD_Doppler_Angle, true},
      {67, &MD_Vx_Scale, true},
      {68, &MD_Vy_Scale, true},
      {69, &MD_Vz_Scale, true},
      {70, &Tr1_Frequency_Offset, true},
      {71, &Tr2_Frequency_Offset, true},
      {72, &Tr3_Frequency_Offset, true},
      {73, &MD_Scale_Angle_Tr1, true},
      {74, &MD_Scale_Angle_Tr2, true},
      {75, &MD_Scale_Angle_Tr3, true},
      {76, &MD_Module_Scale_Tr1, true},
      {77, &MD_Module_Scale_Tr2, true},
      {78, &MD_Module_Scale_Tr3, true},
      {79, &MD_Depth_From, true},
      {80, &MD_Simul_Depth_To, true},
      {81, &MD_Manual_Resol_mm, true},
      {82, &MD_Quality, true},
      {83, &Current_Channel, false},
      {84, &Skip_Profiles, true},
      {85, &MD_V_Fac, true},
      {86, &MD_Liquid_Attenuation, true},
      {87, &Simul_IQ_Gate, true},
      {88, &Interog_Periode_ms, true},
      {89, &MD_Nb_Skipped_Vectors, true},
      {90, &Acqui_IQ_Nprf, true},
      {91, &Acqui_IQ_Nb_Gates, true},
      {92, &Acqui_IQ_First_Gate, true},
      {93, &Over_All_Gain_dB, true},
      {94, &Cursor_On_Gate[1], true},
      {95, &Cursor_On_Gate[2], true},
      {96, &Cursor_On_Gate[3], true},
      {97, &Cursor_On_Gate[4], true},
      {98, &MD_Simul_V_From, true},
      {99, &MD_Simul_V_To, true},
      {100, &Xsrc, true},
      {101, &Ysrc, true},
      {102, &Zsrc, true},
      {103, &MD_Attenuation_Max_dB, true},
      {104, &Densite_Part, true},
      {105, &MD_Simul_VField, true},
      {106, &Simul_MD_Omega, true},
      {107, &MD_Dec_Tr1, true},
      {108, &MD_Dec_Tr2, true},
      {109, &MD_Dec_Tr3, true},
      {110, &Adapt_PRF_Step, true},
      {111, &Ctrl_Flow_Rate, true},
      {112, &Flow_Scale, true},
      {113, &Aliasing_Ctrl_1, true},
      {114, &Aliasing_Ctrl_2, true},
      {115, &Sound_Speed_wall, true},
      {116, &Length_Wall, true},
      {117, &Sound_Speed_Couplant, true},
      {118, &Length_Couplant, true},
      {119, &Div_Freq_Demod, true},
      {120, &Div_Freq_AD, false},
      {121, &KEL4000_Mod_Fct1, true},
      {122, &KEL4000_Tgc_values, true},
      {123, &Histo_Nb_Classes, true},
      {124, &KEL5000_Mod_Fct1, false},
      {125, &Mpx5000_Mode_1, false},
      {126, &KEL5000_Tgc_Fct1, true},
      {127, &KEL5000_Group_Mode[1], false},
      {128, &KEL5000_Group_Mode[2], false},
      {129, &KEL5000_Group_Mode[3], false},
      {130, &KEL5000_Group_Mode[4], false},
      {131, &Nb_Gates_Desired, true},
  };
  return Table;
}

// High_Index is the buffer's last valid index. With 256-word blocks and a 2560-word buffer
// (High_Index 2559), channel 10 ends at 2559 and is inside, while channel 11 would end at 2815 and
// is refused. An empty buffer gives High_Index -1 and refuses every channel. The product is formed
// in long long so a large channel number cannot overflow.
bool Block_Inside(int High_Index, int Channel_No) {
  if (Channel_No < 1 || High_Index < 0) return false;
  const long long Last = static_cast<long long>(Channel_No) * Para_Block_Size - 1;
  return Last <= High_Index;
}

// Returns nullptr for a slot outside the block or a channel with no block in Channels_Para_Fct.
// Otherwise it points at word (Channel_No - 1) x Para_Block_Size + Slot.
Integer* Slot_Address(int Channel_No, int Slot) {
  if (Slot < 0 || Slot >= Para_Block_Size) return nullptr;
  if (!Block_Inside(static_cast<int>(Channels_Para_Fct.size()) - 1, Channel_No)) return nullptr;
  return &Channels_Para_Fct[static_cast<std::size_t>(Channel_No - 1) * Para_Block_Size + Slot];
}

// A missing block makes the store a silent no-op, so callers get no error.
void Store_Slot(int Channel_No, int Slot, Integer Value) {
  if (Integer* P = Slot_Address(Channel_No, Slot)) *P = Value;
}

// Resizes only when the size differs. Existing elements are kept, and new ones are
// value-initialised (0 for the numeric tables here).
template <typename T>
void Resize_Keep(std::vector<T>& V, std::size_t N) {
  if (V.size() != N) V.resize(N, T{});
}

}  // namespace

// Model 5000 with 8 channels gives 16 blocks, while model 4000 with 12 channels gives 12. Channel
// 10 therefore always has a block.
int Nb_Channel_Blocks() {
  const int Model_Min = Kel_Model == 5000 ? 16 : 10;
  return std::max(Nb_Max_Channels, Model_Min);
}

namespace {
// The model the settings tables were sized for, and its channels and blocks.
Integer Settings_Model_Sized = 0;
int Settings_Channels_Sized = 0;
int Settings_Blocks_Sized = 0;
}  // namespace

// Nb_Settings copies of every block and gain row. The gain row length is at least 1, so a zero
// Nb_Max_Bytes_Tgc still leaves a non-empty table, which keeps Size_Channel_Tables from sizing
// again. The model and channel count are recorded so later calls can tell whether the settings
// still match.
void Size_Settings_Tables() {
  const std::size_t Nb = static_cast<std::size_t>(Nb_Channel_Blocks());
  const std::size_t Tgc = static_cast<std::size_t>(std::max(Nb_Max_Bytes_Tgc, 1));
  Resize_Keep(Settings_Channels_Para_Fct, Nb_Settings * Nb * Para_Block_Size);
  Resize_Keep(Settings_Channels_Tgc, Nb_Settings * Nb * Tgc);
  Settings_Model_Sized = Kel_Model;
  Settings_Channels_Sized = Nb_Max_Channels;
  Settings_Blocks_Sized = static_cast<int>(Nb);
}

// These answer 0 until Size_Settings_Tables has run once.
Integer Settings_Model() { return Settings_Model_Sized; }
int Settings_File_Channels() { return Settings_Channels_Sized; }
int Settings_Channel_Blocks() { return Settings_Blocks_Sized; }

// False once a data file has changed Kel_Model or Nb_Max_Channels, because the settings tables
// keep the configuration's sizes.
bool Settings_Model_In_Force() {
  return Settings_Model_Sized == Kel_Model && Settings_Channels_Sized == Nb_Max_Channels;
}

// Safe to call again: a table whose size is unchanged keeps its contents. The settings tables are
// sized only on the first call, or while they are still empty.
void Size_Channel_Tables() {
  const std::size_t Nb = static_cast<std::size_t>(Nb_Channel_Blocks());
  const std::size_t Tgc = static_cast<std::size_t>(std::max(Nb_Max_Bytes_Tgc, 1));
  Resize_Keep(Channels_Para_Fct, Nb * Para_Block_Size);
  Resize_Keep(Channels_Tgc, Nb * Tgc);
  Resize_Keep(Tgc_Values, Tgc);
  Resize_Keep(Tgc_Values_Saved, Tgc);
  Resize_Keep(Buffer_Last_Parameters_OK, static_cast<std::size_t>(Para_Block_Size));
  // The settings are the configuration's: a data file's model never resizes them.
  if (Settings_Channels_Para_Fct.empty() || Settings_Channels_Tgc.empty() || Settings_Blocks_Sized == 0)
    Size_Settings_Tables();
  // Stack entries hold the largest model's tables, whatever model is in force.
  Resize_Keep(Para_Fct_Current_Setting_Saved, Nb_Saved_States * std::size_t{Max_Channel_Blocks} * Para_Block_Size);
  Resize_Keep(Para_Tgc_Current_Setting_Saved, Nb_Saved_States * std::size_t{Max_Channel_Blocks} * Tgc);
}

// With Nb_Max_Channels 4: 0 gives 1, 7 gives 4, and 10 stays 10 only when Mpx_Mode bit 4 is set
// and at least 10 blocks exist. A channel count of 0 is treated as 1.
int Valid_Channel(int Channel_No) {
  const int Max_Ch = std::max(Nb_Max_Channels, 1);
  if (Channel_No >= 1 && Channel_No <= Max_Ch) return Channel_No;
  if (Channel_No == 10 && (Mpx_Mode & 4) != 0 && Nb_Channel_Blocks() >= 10) return 10;
  return Channel_No < 1 ? 1 : Max_Ch;
}

// The block is zeroed first, so every slot not written below reads 0 afterwards. Write-only table
// slots are stored too; only Read_Para_Fct skips them. A -1 return leaves the buffer untouched.
int Write_Para_Fct(Integer* Buf_Para, int High_Index, int Channel_No) {
  if (Buf_Para == nullptr || !Block_Inside(High_Index, Channel_No)) return -1;
  Integer* B = Buf_Para + static_cast<std::size_t>(Channel_No - 1) * Para_Block_Size;
  std::fill(B, B + Para_Block_Size, 0);
  for (const TSlot& S : Integer_Slots()) B[S.Slot] = *S.Var;
  B[1] = Assisted_Mode ? 1 : 0;
  B[12] = (Nb_Gates_Mode & 1) ? 1 : 0;
  B[28] = static_cast<Integer>(Gain_ispPAC);
  // The latch is stored in Hz as an Integer. 1250.25 kHz becomes 1250250. A value that is not
  // finite becomes 0, and larger values are held at the Integer range.
  const double Latch_Hz = Freq_Latch_Tgc_kHz * 1000.0;
  B[40] = std::isfinite(Latch_Hz) ? static_cast<Integer>(Round(std::clamp(Latch_Hz, -2147483648.0, 2147483647.0))) : 0;
  B[44] = Show_All_Blocks ? 1 : 0;
  B[45] = Show_All_Gates ? 1 : 0;
  return 0;
}

// The slots Read_Para_Fct reads into variables of their own, beside the table's: the
// assisted mode, the gates mode bit, the gain, the blocks and gates shown.
constexpr int Unpacked_Slots[] = {1, 12, 28, 44, 45};

// The replay hook runs before any variable changes and gets the channel only when the buffer is
// Channels_Para_Fct itself; any other buffer (a setting, a saved state) passes 0. Slot 40 is not
// read back, so Freq_Latch_Tgc_kHz keeps its derived value.
int Read_Para_Fct(const Integer* Buf_Para, int High_Index, int Channel_No) {
  if (Buf_Para == nullptr || !Block_Inside(High_Index, Channel_No)) return -1;
  Replay_Variables_Loaded(Buf_Para == Channels_Para_Fct.data() ? Channel_No : 0);
  const Integer* B = Buf_Para + static_cast<std::size_t>(Channel_No - 1) * Para_Block_Size;
  for (const TSlot& S : Integer_Slots())
    if (S.Read_Back) *S.Var = B[S.Slot];
  Assisted_Mode = B[1] != 0;
  // Only bit 0 of Nb_Gates_Mode comes from the block; bit 1 and the others keep their values.
  if (B[12] != 0)
    Nb_Gates_Mode |= 1;
  else
    Nb_Gates_Mode &= ~1;
  Gain_ispPAC = static_cast<std::uint8_t>(B[28] & 0xFF);
  Show_All_Blocks = B[44] != 0;
  Show_All_Gates = B[45] != 0;
  // Unpack the spectrum word.
  const std::uint32_t W = static_cast<std::uint32_t>(FFT_Ctrl_1);
  Nb_Tir_FFT = static_cast<Integer>(W & 0xFFF);
  Window_Gate_FFT = (W & 0x1000) ? 1 : 0;
  Integer P = static_cast<Integer>((W >> 16) & 0xFF);
  if (P & 0x80) P -= 256;
  FFT_Scale_Pmax = P;
  return 0;
}

// These overloads pass size - 1 as High_Index, so an empty vector refuses every channel and
// answers -1.
int Write_Para_Fct(std::vector<Integer>& Buf_Para, int Channel_No) {
  return Write_Para_Fct(Buf_Para.data(), static_cast<int>(Buf_Para.size()) - 1, Channel_No);
}

int Read_Para_Fct(const std::vector<Integer>& Buf_Para, int Channel_No) {
  return Read_Para_Fct(Buf_Para.data(), static_cast<int>(Buf_Para.size()) - 1, Channel_No);
}

// The lookup is built on first use. It is true for table slots marked read back and for the five
// hand-unpacked ones, and false for write-only slots, for slot 40 and the other unlisted slots,
// and for any index outside the block.
bool Slot_Read_Back(int Slot) {
  static const std::array<bool, Para_Block_Size> Read_Back = [] {
    std::array<bool, Para_Block_Size> R{};
    for (const TSlot& S : Integer_Slots()) R[static_cast<std::size_t>(S.Slot)] = S.Read_Back;
    for (int k : Unpacked_Slots) R[static_cast<std::size_t>(k)] = true;
    return R;
  }();
  return Slot >= 0 && Slot < Para_Block_Size && Read_Back[static_cast<std::size_t>(Slot)];
}

// A missing block and a stored 0 both answer 0.
Integer Read_Para_Slot(int Channel_No, int Slot) {
  const Integer* P = Slot_Address(Channel_No, Slot);
  return P ? *P : 0;
}

void Write_Para_Slot(int Channel_No, int Slot, Integer Value) { Store_Slot(Channel_No, Slot, Value); }

// Stores only these seven words, which are the same slots the table maps. The rest of the block is
// left as it is, unlike Write_Para_Fct, which rewrites the whole block.
void Write_Para_Probe_Geometry(int Channel_No) {
  const std::pair<int, Integer> Geometry[] = {{63, Tr_Data_Emi_Indice}, {64, Tr_Data_Rec_Indice}, {65, MD_Dist_EmiRec},
                                              {66, MD_Doppler_Angle},   {107, MD_Dec_Tr1},        {108, MD_Dec_Tr2},
                                              {109, MD_Dec_Tr3}};
  for (const auto& [Slot, Value] : Geometry) Store_Slot(Channel_No, Slot, Value);
}

// These read the stored block, not the globals. Their slot numbers must stay in step with
// Integer_Slots.
Integer Read_Para_No_Flt_ispPAC(int Ch) { return Read_Para_Slot(Ch, 27); }
Integer Read_Para_Gain_ispPAC(int Ch) { return Read_Para_Slot(Ch, 28); }
Integer Read_Para_Nb_Profiles_Max_In_Block(int Ch) { return Read_Para_Slot(Ch, 33); }
Integer Read_Para_Trigger_Mode(int Ch) { return Read_Para_Slot(Ch, 34); }
Integer Read_Para_Pre_Trigger_Nb_Profiles(int Ch) { return Read_Para_Slot(Ch, 35); }
Integer Read_Para_Trigger_Wait_ms(int Ch) { return Read_Para_Slot(Ch, 47); }
Integer Read_Para_Mpx_Mode(int Ch) { return Read_Para_Slot(Ch, 52); }
Integer Read_Para_Mpx_Nb_sequences(int Ch) { return Read_Para_Slot(Ch, 53); }
Integer Read_Para_Current_Channel(int Ch) { return Read_Para_Slot(Ch, 83); }
Integer Read_Para_KEL5000_Mod_Fct1(int Ch) { return Read_Para_Slot(Ch, 124); }
Integer Read_Para_Mpx5000_Mode_1(int Ch) { return Read_Para_Slot(Ch, 125); }
Integer Read_Para_KEL5000_Group_Mode_1(int Ch) { return Read_Para_Slot(Ch, 127); }
Integer Read_Para_KEL5000_Group_Mode_2(int Ch) { return Read_Para_Slot(Ch, 128); }
Integer Read_Para_KEL5000_Group_Mode_3(int Ch) { return Read_Para_Slot(Ch, 129); }
Integer Read_Para_KEL5000_Group_Mode_4(int Ch) { return Read_Para_Slot(Ch, 130); }

// Each writer stores one global into its slot and leaves the rest of the block. Most of these
// slots are write-only in the table, so this is how a changed value reaches a block without a full
// Write_Para_Fct.
void Write_Para_Nb_Profiles_Max_In_Block(int Ch) { Store_Slot(Ch, 33, Nb_Profiles_Max_In_Block); }
void Write_Para_Trigger_Mode(int Ch) { Store_Slot(Ch, 34, Trigger_Mode); }
void Write_Para_Pre_Trigger_Nb_Profiles(int Ch) { Store_Slot(Ch, 35, Pre_Trigger_Nb_Profiles); }
void Write_Para_Trigger_Wait_ms(int Ch) { Store_Slot(Ch, 47, Trigger_Wait_ms); }
void Write_Para_Mpx_Mode(int Ch) { Store_Slot(Ch, 52, Mpx_Mode); }
void Write_Para_Mpx_Nb_sequences(int Ch) { Store_Slot(Ch, 53, Mpx_Nb_Sequences); }
void Write_Para_Current_Channel(int Ch) { Store_Slot(Ch, 83, Current_Channel); }
void Write_Para_KEL5000_Mod_Fct1(int Ch) { Store_Slot(Ch, 124, KEL5000_Mod_Fct1); }
void Write_Para_Mpx5000_Mode_1(int Ch) { Store_Slot(Ch, 125, Mpx5000_Mode_1); }
// KEL5000_Group_Mode[n] goes to slot 126 + n, the same slot that Read_Para_KEL5000_Group_Mode_n
// reads.
void Write_Para_Mpx5000_Group_Mode_1(int Ch) { Store_Slot(Ch, 127, KEL5000_Group_Mode[1]); }
void Write_Para_Mpx5000_Group_Mode_2(int Ch) { Store_Slot(Ch, 128, KEL5000_Group_Mode[2]); }
void Write_Para_Mpx5000_Group_Mode_3(int Ch) { Store_Slot(Ch, 129, KEL5000_Group_Mode[3]); }
void Write_Para_Mpx5000_Group_Mode_4(int Ch) { Store_Slot(Ch, 130, KEL5000_Group_Mode[4]); }

}  // namespace Parameter
