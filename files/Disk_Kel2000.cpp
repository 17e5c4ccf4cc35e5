// Disk_Kel2000: translation of the model 2000's data files.
#include "files/Disk_Kel2000.h"
#include "files/Disk_Read_Io.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include "engine/Run_Applic.h"
#include "engine/run_applic_uti.h"
#include "files/Disk.h"
#include "files/Disk_Internal.h"
#include "files/Disk_Layout.h"
#include "files/Disk_Migrate.h"
#include "files/Disk_Read.h"
#include "files/Safe_File.h"
#include "platform/win/Paths.h"
#include "state/Parameter.h"
#include "state/Parameter_Ranges.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"

using namespace Orva_Data;
using Profile_Record::Get_U16;
using Profile_Record::Get_U32;

namespace Disk_Kel2000 {

namespace {

// The u32 read from P, reinterpreted as a signed Integer, so header words such as -500 come back
// negative.
Integer Get_I32(const std::uint8_t* P) { return static_cast<Integer>(Get_U32(P)); }
// Little-endian, low byte first: 0x1234 is stored as 0x34, 0x12.
void Put_U16(std::uint8_t* P, std::uint16_t V) {
  P[0] = static_cast<std::uint8_t>(V);
  P[1] = static_cast<std::uint8_t>(V >> 8);
}
// Byte i takes bits 8i to 8i+7, least significant byte first.
void Put_U32(std::uint8_t* P, std::uint32_t V) {
  for (int i = 0; i < 4; ++i) P[i] = static_cast<std::uint8_t>(V >> (8 * i));
}

}  // namespace

// ---- header ----

int Parse_Header(const std::uint8_t* P, std::int64_t Size, TTarn_Header& H) {
  // The 16-byte identifier must be present and start with "BINTARN"; a short or foreign file gives
  // -2.
  if (Size < 16 || std::memcmp(P, "BINTARN", 7) != 0) return -2;
  std::memcpy(H.Identificateur, P, 16);
  // The version is parsed from the six characters that follow the identifier's first 8 bytes.
  H.V = Uti::ValVersion(String(H.Identificateur + 8, 6));
  if (H.V < Oldest_Version) return -6;
  // Versions below 4001 store 512 bytes of words (128 words) and use the short data offset; later
  // versions store 1024 bytes (256 words) and use the long offset.
  const int Word_Bytes = H.V < 4001 ? 512 : 1024;
  H.Data_Offset = H.V < 4001 ? Data_Offset_Short : Data_Offset_Long;
  // The fixed-offset reads below assume the buffer reaches the data offset, so a shorter read is
  // refused with -2.
  if (Size < H.Data_Offset) return -2;
  std::memcpy(H.Comments, P + 1040, sizeof H.Comments);
  std::memcpy(H.Pld_Signature, P + 1516, sizeof H.Pld_Signature);
  // Words past the stored count stay 0, so in a 512-byte header word 128 and above read as 0 until
  // the version update fills some of them.
  H.Words.fill(0);
  for (int k = 0; k < Word_Bytes / 4; ++k) H.Words[static_cast<std::size_t>(k)] = Get_I32(P + Words_Offset + 4 * k);
  // The multiplex table starts right after the words: Mpx_Arrays arrays of 10 signed values, one
  // per channel; the gain bytes start 800 bytes further on.
  const std::uint8_t* M = P + Words_Offset + Word_Bytes;
  for (int a = 0; a < Mpx_Arrays; ++a)
    for (int i = 0; i < 10; ++i) H.Mpx[a][i] = Get_I32(M + 4 * (10 * a + i));
  std::memcpy(H.Tgc.data(), M + 800, H.Tgc.size());
  return 0;
}

// Fills the words an older version did not store with defaults. The tests are not exclusive, so V
// = 4020 gets the sets for below 4032 and below 4025 but not the one for below 4011, while V =
// 4005 gets all three. The only failure is -1, for a version older than Oldest_Version.
int KEL2000_Update_To_Version_406_1(int V, std::array<Integer, 1024>& W) {
  if (V < Oldest_Version) return -1;
  if (V < 4032) {
    W[164] = 200;
    W[165] = W[166] = W[167] = 2;
    W[168] = W[169] = W[170] = 0;
    W[174] = 500;
    W[175] = -500;
    W[176] = 500;
    W[177] = -500;
    W[178] = 200;
    W[179] = -200;
    W[184] = 70;
  }
  if (V < 4025) W[157] = 70;
  if (V < 4011) {
    W[139] = 0;
    W[141] = 200;
    W[142] = W[143] = 2;
    W[144] = W[145] = 0;
    W[149] = 500;
    W[150] = -500;
    W[151] = 200;
    W[152] = -200;
  }
  return 0;
}

// ---- code maps ----

Integer Sig_Min_Of(Integer C, Integer Old) {
  // Each code map returns Old for an unknown code, so a damaged word leaves the value already in
  // place (the default or the previous channel's).
  switch (C) {
    case 4: return 2;
    case 8: return 4;
    case 12: return 8;
    case 16: return 12;
    case 20: return 20;
    default: return Old;
  }
}

Integer Scale_Angle_Of(Integer C, Integer Old) {
  switch (C) {
    case 2: return 3141;
    case 4: return 1570;
    case 8: return 785;
    default: return Old;
  }
}

Integer Trigger_Mode_Of(Integer C, Integer Old) {
  switch (C) {
    case 0:
    case 1: return 0;
    case 2: return 2;
    case 3: return 6;
    default: return Old;
  }
}

Integer Tgc_Mode_Of(Integer C, Integer Old) {
  switch (C) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 0;
    default: return Old;
  }
}

Integer Retard_Analog_Of(Integer F, Integer Old) {
  // F selects one of six delays: F = 2 gives 3500, and F outside 0..5 keeps Old.
  static constexpr Integer Delay[6] = {10500, 6300, 3500, 2800, 2100, 1800};
  return F >= 0 && F <= 5 ? Delay[F] : Old;
}

Integer Gain_ispPAC_Of(Integer C, Integer Old) {
  switch (C) {
    case 0: return 0;
    case 6: return 1;
    case 14: return 2;
    case 20: return 3;
    default: return Old;
  }
}

// Code 3 maps to -20, which the translation returns as a refusal. Codes 14 to 16 map differently
// for a multiplexed file than for a single-channel one.
Integer Measured_Data_Of(Integer C, bool Mpx, Integer Old) {
  switch (C) {
    case 0:
    case 17: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return -20;
    case 10: return 30;
    case 11: return 31;
    case 12: return 33;
    case 13: return 36;
    case 14: return Mpx ? 37 : 50;
    case 15: return Mpx ? 38 : 1;
    case 16: return Mpx ? 39 : 2;
    default: return Old;
  }
}

// Maps -40..40 dB linearly onto 0..255 with truncation: -40 gives 0, 0 gives 127 (127.5 truncated)
// and 40 gives 255. The 64-bit product keeps a damaged word from overflowing.
Integer Tgc_Gain_Of(Integer Db) { return static_cast<Integer>((static_cast<std::int64_t>(Db) + 40) * 255 / 80); }

// ---- derived values ----

namespace {

// Rounded half to even into the Integer range (values from a file may be anything).
Integer Round_Integer(double V) {
  // NaN is the only value unequal to itself and gives 0; the clamp keeps the conversion defined
  // for infinities and huge values.
  if (!(V == V)) return 0;
  return static_cast<Integer>(Round(std::clamp(V, -2147483648.0, 2147483647.0)));
}

}  // namespace

// Samples per gate step less one. For R = 500 ns and F = 4000: 500 x 4000 / 1e6 - 1 = 1; for F =
// 6000 it is 2.
Integer Skip_Gate_Of(double R, double F) { return Round_Integer(R * F / 1000000.0 - 1); }

// Within the range the first gate's slot keeps (a damaged word gives no gate before
// the emission, which the next start would refuse).
Integer Indice_First_Gate_Of(double P, double Retard, double F) {
  constexpr int Slot_Indice_First_Gate = 9;
  // The sample index of the first gate. For P = 2000 ns, Retard = 3500 ns and F = 4000: 5500 x
  // 4000 / 1e6 = 22.
  return Parameter::Held_In_Para_Range(Slot_Indice_First_Gate, Round_Integer((P + Retard) * F / 1000000.0));
}

Integer User_Depth_Of(Integer Gates, Integer Skip, Integer Indice, double Retard, double C, double F) {
  // Time of flight to the last gate (sample index over the A/D clock, in ms, halved
  // for the way back) less the analog delay, times the sound speed: depth in mm.
  const double Samples = (static_cast<double>(Gates) - 1) * (static_cast<double>(Skip) + 1) + Indice;
  // Example: 100 gates, Skip 1, Indice 22, F 4000, Retard 3500, C 1500. Samples = 99 x 2 + 22 =
  // 220; 220 / 8000 - 0.00175 = 0.02575; times 1500 is 38.6, rounded to 39 mm.
  return Round_Integer((Samples / (2.0 * F) - Retard / 2000000.0) * C);
}

Integer Velocity_Prf_Of(double Scale_Angle, double C, double Prf_us, double Freq_Emi, double Angle) {
  const double Den = 4 * M_PI * Prf_us * Freq_Emi * std::cos(Angle * M_PI / 180.0);
  // A zero PRF period or emission frequency gives 0 instead of a division by zero.
  return Den != 0 ? Round_Integer(Scale_Angle * 100000.0 * C / Den) : 0;
}

namespace {

// ---- parameters ----

bool Positive(Integer V) { return V > 0; }
void Set_If(Integer& Dst, Integer V, bool Ok) {
  if (Ok) Dst = V;
}
// AD_Vmax div D, the default kept for a divisor of 0.
void Set_Div(Integer& Dst, Integer D) {
  // A zero divisor keeps the default; for example D = 2 gives half of AD_Vmax.
  if (D != 0) Dst = AD_Vmax / D;
}
void Set_Angle(Integer Angle, Integer Use) {
  // The angle counts only when its use flag is set; otherwise 0 is applied. Anything outside
  // -89..89 leaves Doppler_Angle unchanged.
  const Integer A = Use != 0 ? Angle : 0;
  if (A > -90 && A < 90) Doppler_Angle = A;
}

// A velocity scale from its two limits: (High - Low) x 5.
Integer Scale_Of(Integer High, Integer Low) {
  // The difference is taken in 64 bits: limits 500 and -500 give 5000.
  return static_cast<Integer>((static_cast<std::int64_t>(High) - Low) * 5);
}

// R and P in ns; the derived values of the current channel.
int Derive(Integer R, Integer P, int Read_Mode) {
  int Result = 0;
  // Skip_Gate is recomputed only for a positive resolution and is floored at 0. In read mode -1, a
  // resolution the A/D clock cannot reproduce gives -22, but the values are still set: R = 400 at
  // 6000 gives Skip 1, and 2 x 1e6 / 6000 = 333 differs from 400.
  if (R > 0) {
    Skip_Gate = std::max<Integer>(Skip_Gate_Of(R, Freq_AD), 0);
    if (Read_Mode == -1 && Round_Integer((Skip_Gate + 1.0) * 1000000.0 / Freq_AD) != R) Result = -22;
  }
  // The depth below uses Skip_Gate and Indice_First_Gate, so both must be set before it.
  Indice_First_Gate = Indice_First_Gate_Of(P, Retard_analog_ns, Freq_AD);
  User_Depth = User_Depth_Of(Nb_Gates, Skip_Gate, Indice_First_Gate, Retard_analog_ns, Sound_Speed, Freq_AD);
  Velocity_Prf = Velocity_Prf_Of(Scale_Angle, Sound_Speed, Prf_Periode_us, Freq_Emi, Doppler_Angle);
  return Result;
}

void Tgc_Words(Integer Start, Integer End, Integer Mode) {
  Tgc_Start = Tgc_Gain_Of(Start);
  Tgc_End = Tgc_Gain_Of(End);
  Tgc_Mode = Tgc_Mode_Of(Mode, Tgc_Mode);
}

}  // namespace

// Every channel first gets the defaults and only then the file's values, so channels the file does
// not describe still hold a full set. The result is -20 for a refused measured-data code, -22 for
// a resolution mismatch (the translation still completes) and 0 otherwise. The changed globals are
// left for the caller to restore.
int KEL2000_To_KEL3010_Current_Version(const TTarn_Header& H, int Read_Mode, TOrva_File_Header& Out) {
  const auto& W = H.Words;
  // 1. Signature: model code "12", serial 0, read back as a ten-channel file.
  std::memset(&Out, 0, sizeof Out);
  // Seven signature bytes are copied, then the first two are overwritten with the model code.
  std::memcpy(Out.Pld_Signature.Pld_Version, H.Pld_Signature, 7);
  Out.Pld_Signature.Pld_Version[0] = '1';
  Out.Pld_Signature.Pld_Version[1] = '2';
  Out.Pld_Signature.SN_Low = Out.Pld_Signature.SN_High = 0;
  std::memcpy(Out.Pld_Signature.Other, H.Pld_Signature + 9, sizeof Out.Pld_Signature.Other);
  // 2.
  Kel_Model = 3010;
  Nb_Max_Channels = 10;
  Nb_Max_Bytes_Tgc = 2048;
  // The channel tables must be resized to the new channel count and gain size before defaults are
  // written into channels 1 to 10.
  Parameter::Size_Channel_Tables();
  Parameter::Set_Default_Parameters_Fct();
  for (int Ch = 1; Ch <= 10; ++Ch) Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
  // 3.
  if (Read_Mode == -1) {
    Freq_AD_Info = 0x280C0600;
    Freq_AD = 6000;
  } else {
    Freq_AD_Info = 0x280C0400;
    Freq_AD = 4000;
  }
  Periode_AD_ns = 1000000.0 / Freq_AD;
  // 4.
  Assisted_Mode = false;
  Nb_Gates_Mode &= ~1;
  Coeff_IIR = 14400;
  Nstb = 16;
  // A zero or negative sound-speed word keeps the default.
  Set_If(Sound_Speed, W[9], Positive(W[9]));
  No_Flt_ispPAC = W[76];
  Retard_analog_ns = Retard_Analog_Of(W[76], Retard_analog_ns);
  Gain_ispPAC = static_cast<std::uint8_t>(Gain_ispPAC_Of(W[78], Gain_ispPAC));
  Channel_Mod_Fct = W[79];
  Trigger_Mode = Trigger_Mode_Of(W[39], Trigger_Mode);
  Filter_Selected = W[31];
  Moveaver_Used_Profiles = W[33];
  Zero_Rejected = W[32] != 0 ? 1 : 0;
  Trigger_Wait_ms = W[43];
  Trigger_Nb_Profiles = W[41];
  Trigger_Nb_Sequences = W[42];
  Mediane_Used_Profiles = W[34];
  Nb_Tir_FFT = W[27];
  Window_Gate_FFT = W[22];
  FT_Time_Scale = W[61];
  Nb_Profiles_Max_In_Block = W[20];
  Skip_Profiles = W[21];
  Cursor_On_Gate[1] = W[58];
  Cursor_On_Gate[2] = W[59];
  Cursor_On_Gate[3] = W[60];
  Ctrl_Flow_Rate = W[64];
  Flow_Scale = W[63];
  Mpx_Nb_Sequences = W[50];
  // The FFT shot count goes in the low bits and the gate window is shifted up by 12 bits.
  FFT_Ctrl_1 = Nb_Tir_FFT | (Window_Gate_FFT << 12) | 0xA0000;

  int Result = 0;
  if (W[46] == 1) {
    // 5. Multiplexed: one channel per element of the table (Use is not read).
    Mpx_Mode = 2;
    for (int i = 0; i < 10; ++i) {
      // E reads channel i's element of table A.
      auto E = [&](TMpx_Array A) { return H.Mpx[A][i]; };
      Mpx_Nb_Profiles = E(Mpx_Nb_Profiles_A);
      Set_If(Prf_Periode_us, E(Mpx_Prf_Periode), Positive(E(Mpx_Prf_Periode)));
      Nb_Gates = E(Mpx_Nb_Gates);
      Set_If(Freq_Emi, E(Mpx_Freq_Emi), Positive(E(Mpx_Freq_Emi)));
      US_Power_Level = E(Mpx_Power);
      Tgc_Words(E(Mpx_Tgc_Start), E(Mpx_Tgc_End), E(Mpx_Tgc_Mode));
      Burst_Length = E(Mpx_Burst_Length);
      Sig_Min = Sig_Min_Of(E(Mpx_Val_Min_IQ), Sig_Min);
      Nprf = E(Mpx_Nb_Prf_Profile);
      Scale_Angle = Scale_Angle_Of(E(Mpx_Velocity_Scale), Scale_Angle);
      Velocity_Offset = E(Mpx_Velocity_Offset_Coded);
      Set_Div(Module_Scale, E(Mpx_Module_Scale));
      const Integer M = Measured_Data_Of(E(Mpx_Curve_Displayed), true, Measured_Data);
      // Returns with the globals partly rewritten; the caller's saved state puts them back.
      if (M == -20) return -20;
      Measured_Data = M;
      Set_Angle(E(Mpx_Doppler_Angle), E(Mpx_Use_Doppler_Angle));
      // A -22 from any channel is kept, and the remaining channels are still translated.
      if (Derive(E(Mpx_Resolution_ns), E(Mpx_Premier_Canal_ns), Read_Mode) == -22) Result = -22;
      // Values that a guard refuses carry over from the previous channel, because the globals are
      // not reset between channels.
      Parameter::Write_Para_Fct(Channels_Para_Fct, i + 1);
    }
  } else {
    // 6. Single channel.
    Set_If(Prf_Periode_us, W[1], Positive(W[1]));
    // W[2] from 1 to 5 selects one of the frequency words W[70] to W[74]; other values keep the
    // default.
    if (W[2] >= 1 && W[2] <= 5) Set_If(Freq_Emi, W[69 + W[2]], Positive(W[69 + W[2]]));
    Burst_Length = W[3];
    US_Power_Level = W[4];
    Nb_Gates = W[5];
    Nprf = W[6];
    Sig_Min = Sig_Min_Of(W[7], Sig_Min);
    Scale_Angle = Scale_Angle_Of(W[10], Scale_Angle);
    Set_Angle(W[13], W[14]);
    Velocity_Offset = W[15];
    Tgc_Words(W[16], W[17], W[65]);
    const Integer M = Measured_Data_Of(W[26], false, Measured_Data);
    if (M == -20) return -20;
    Measured_Data = M;
    Set_Div(Module_Scale, W[30]);
    Result = Derive(W[11], W[12], Read_Mode);
    Current_Channel = 1;
    Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
  }

  // 8., 9. Two- and three-dimensional recordings: channel 1's set on channel 10.
  if (W[139] == 1 || W[139] == 2) {
    const bool Three = W[139] == 2;
    // Channel 10 starts as a copy of channel 1's set, and the fields below then override it.
    Parameter::Read_Para_Fct(Channels_Para_Fct, 1);
    Parameter::Write_Para_Fct(Channels_Para_Fct, 10);
    Current_Channel = 10;
    // Three-dimensional words lie at 164 to 188, two-dimensional ones at 141 to 161.
    const Integer Emi = W[Three ? 187 : 160], Rec = W[Three ? 188 : 161];
    // Only codes 0 to 13 are accepted, and they are stored plus 2.
    if (Emi >= 0 && Emi <= 13) Tr_Data_Emi_Indice = Emi + 2;
    if (Rec >= 0 && Rec <= 13) Tr_Data_Rec_Indice = Rec + 2;
    MD_Dist_EmiRec = W[Three ? 164 : 141];
    MD_Doppler_Angle = W[Three ? 184 : 157];
    MD_Vx_Scale = Scale_Of(W[Three ? 174 : 149], W[Three ? 175 : 150]);
    MD_Vy_Scale = Scale_Of(W[Three ? 176 : 151], W[Three ? 177 : 152]);
    if (Three) MD_Vz_Scale = Scale_Of(W[178], W[179]);
    Tr1_Frequency_Offset = W[Three ? 168 : 144];
    Tr2_Frequency_Offset = W[Three ? 169 : 145];
    if (Three) Tr3_Frequency_Offset = W[170];
    Set_Div(MD_Module_Scale_Tr1, W[Three ? 165 : 142]);
    Set_Div(MD_Module_Scale_Tr2, W[Three ? 166 : 143]);
    if (Three) Set_Div(MD_Module_Scale_Tr3, W[167]);
    // W[12] times sound speed / 20000: W[12] = 20000 with 1500 gives 1500.
    MD_Depth_From = Round_Integer(W[12] * static_cast<double>(Sound_Speed) / 20000.0);
    Measured_Data = Three ? (W[26] != 0 ? 61 : 60) : (W[26] != 0 ? 41 : 40);
    // Clears the bits in 0xC00E, bit 1 (multiplex running) among them, then sets bit 2
    // (multi-dimensional), plus bit 3 for three dimensions.
    Mpx_Mode = (Mpx_Mode & ~0xC00E) | (Three ? 0xC : 4);
    Tgc_Mode = 0;
    Channel_Mod_Fct &= ~2;
    MD_Execution_Mode = -1;
    Parameter::Write_Para_Fct(Channels_Para_Fct, 10);
    // Channels 1 to 9 receive the new Mpx_Mode and current channel in their own blocks.
    for (int Ch = 1; Ch <= 9; ++Ch) {
      Parameter::Write_Para_Mpx_Mode(Ch);
      Parameter::Write_Para_Current_Channel(Ch);
    }
  }

  // 10. Gain tables: each byte twice.
  for (int Ch = 0; Ch < 10; ++Ch)
    for (int j = 0; j < 1024; ++j) {
      // Each channel has 1024 bytes in the file and 2048 after translation: byte j goes to 2j and
      // 2j + 1.
      const std::uint8_t G = H.Tgc[static_cast<std::size_t>(Ch * 1024 + j)];
      Channels_Tgc[static_cast<std::size_t>(Ch * 2048 + 2 * j)] = G;
      Channels_Tgc[static_cast<std::size_t>(Ch * 2048 + 2 * j + 1)] = G;
    }

  // 11. Header.
  std::memcpy(Out.Identificateur, "BINORVAV7.02.1\r\n", 16);
  std::size_t End = 0;
  while (End < sizeof H.Comments && H.Comments[End] != 0) ++End;
  // The earlier comment is one byte per character (Latin-1); the new one is UTF-8,
  // cut to 512 bytes on a character boundary.
  String Text = Info_KEL2000_Version + "\r\n";
  for (std::size_t i = 0; i < End; ++i) {
    const std::uint8_t C = H.Comments[i];
    if (C < 0x80) {
      Text += static_cast<char>(C);
    } else {
      // A byte of 0x80 or above becomes two bytes: 0xE9 becomes 0xC3 0xA9.
      Text += static_cast<char>(0xC0 | (C >> 6));
      Text += static_cast<char>(0x80 | (C & 0x3F));
    }
  }
  Uti::String_To_ByteArray(Text, reinterpret_cast<std::uint8_t*>(Out.Comments), sizeof Out.Comments);
  // 12.
  Val_Version = 4021;
  Disk::KEL3000_Update_To_Current_Version();
  return Result;
}

namespace {

// ---- state kept around the translation ----

struct TKept_State {
  // The members copy the globals when they are built, before the constructor body runs. The
  // destructor writes every one of them back, so each return in Translate_File after the object
  // exists leaves the program state as it was.
  Integer Model = Kel_Model, Channels = Nb_Max_Channels, Tgc_Bytes = Nb_Max_Bytes_Tgc;
  std::vector<Integer> Para = Channels_Para_Fct;
  std::vector<std::uint8_t> Tgc = Channels_Tgc;
  // Holds the current channel's set: the constructor writes the globals into it as channel 1, and
  // the destructor reads them back.
  std::vector<Integer> Current = std::vector<Integer>(Para_Block_Size, 0);
  Double F_AD = Freq_AD, P_AD = Periode_AD_ns;
  Integer F_AD_Info = Freq_AD_Info, Channel = Current_Channel, Mpx = Mpx_Mode, Version = Val_Version;
  Integer Max_In_Block = Nb_Profiles_Max_In_Block, Available = Nb_Available_Profiles;
  Integer Bytes_By_Profile = Nbytes_By_Profile, Trig = Trigger_Mode, Wait = Trigger_Wait_ms;
  Integer Sequences = Mpx_Nb_Sequences;
  Boolean Cine = Cine_Mode, Pair = Sharc_Nb_To_Read_Pair, Completed = Profiles_Completed;
  std::uint8_t* Base = Ptr_Mem_Pro_Base;
  std::uint8_t* Max = Ptr_Mem_Pro_Max;
  std::uint8_t* Pos = Ptr_Mem_Pro;
  std::vector<std::uint8_t> Frame = Tmp_Profile_Data;
  // The time between profiles: the builder's statistics start afresh, as after a
  // restart, so that what the acquisition left cannot rewrite the file's time stamps.
  std::array<Double, 9> Tbp = TBP_Tab;
  Integer Tbp_i = TBP_i;
  Double Tbp_Som = TBP_Som, Tbp_Mean = TBP_Mean, Tbp_Max = TBP_Max, Tbp_Min = TBP_Min;
  Double Old_Stamp = Old_Time_Stamp, Stamp = Sharc_Time_Stamp;
  Boolean Tbp_Shown = Allow_Display_TBP;

  TKept_State() {
    Parameter::Write_Para_Fct(Current, 1);
    Cine_Mode = false;
    TBP_Tab.fill(0.0);
    TBP_i = 1;
    Old_Time_Stamp = 0;
    Allow_Display_TBP = false;
  }
  ~TKept_State() {
    // Clears flag bits 0 and 1 on every exit, including early returns made while they are set.
    KEL2000_Flg &= ~3;
    Kel_Model = Model;
    Nb_Max_Channels = Channels;
    Nb_Max_Bytes_Tgc = Tgc_Bytes;
    Channels_Para_Fct = Para;
    Channels_Tgc = Tgc;
    // The saved para blocks are restored first; the saved current set is then loaded into the
    // globals, and the explicit fields below override it.
    Parameter::Read_Para_Fct(Current, 1);
    Freq_AD = F_AD;
    Periode_AD_ns = P_AD;
    Freq_AD_Info = F_AD_Info;
    Current_Channel = Channel;
    Mpx_Mode = Mpx;
    Val_Version = Version;
    Nb_Profiles_Max_In_Block = Max_In_Block;
    Nb_Available_Profiles = Available;
    Nbytes_By_Profile = Bytes_By_Profile;
    Trigger_Mode = Trig;
    Trigger_Wait_ms = Wait;
    Mpx_Nb_Sequences = Sequences;
    Cine_Mode = Cine;
    Sharc_Nb_To_Read_Pair = Pair;
    Profiles_Completed = Completed;
    Ptr_Mem_Pro_Base = Base;
    Ptr_Mem_Pro_Max = Max;
    Ptr_Mem_Pro = Pos;
    Tmp_Profile_Data = Frame;
    TBP_Tab = Tbp;
    TBP_i = Tbp_i;
    TBP_Som = Tbp_Som;
    TBP_Mean = Tbp_Mean;
    TBP_Max = Tbp_Max;
    TBP_Min = Tbp_Min;
    Old_Time_Stamp = Old_Stamp;
    Sharc_Time_Stamp = Stamp;
    Allow_Display_TBP = Tbp_Shown;
  }
};

// ---- profiles ----

}  // namespace

// Reads a 2-byte length, then the remaining L - 2 bytes. The trailing copy of the length must
// equal L (otherwise -3), and the channel byte must be 1 to 10. Returns L on success, -1 when no
// further length can be read, and -2 for a damaged record.
int Read_A_KEL2000_Profile(TKel2000_Profiles& In, int& Count) {
  std::FILE* const F = In.F;
  int& Previous_Channel = In.Previous_Channel;
  std::uint8_t Head[2];
  if (std::fread(Head, 1, 2, F) != 2) return -1;
  const int L = Get_U16(Head);
  if (L < Record_Min || L > Record_Max) return -2;
  std::uint8_t* D = Tmp_Profile_Data.data();
  // The frame buffer must hold the record; Translate_File sizes it to 30720 bytes.
  if (Tmp_Profile_Data.size() < static_cast<std::size_t>(L - 2)) return -2;
  if (std::fread(D, 1, static_cast<std::size_t>(L - 2), F) != static_cast<std::size_t>(L - 2)) return -2;
  // Offsets in the record less 2.
  if (Get_U16(D + L - 4) != L) return -3;
  const int C = D[L - 5];
  if (C < 1 || C > 10) return -2;
  // Rewrites the record in place: the u32 at record offset L - 12 is divided by 100, and the u16
  // at offset L - 8 becomes 1.
  Put_U32(D + L - 14, Get_U32(D + L - 14) / 100);
  Put_U16(D + L - 10, 1);
  KEL2000_Channel = C;
  ++Count;
  // A non-multiplexed file has a single block, and the block's profile count grows with each
  // record.
  if ((Mpx_Mode & 2) == 0) {
    KEL2000_Block = 1;
    Nb_Profiles_Max_In_Block = Count;
  } else if (Previous_Channel == 0) {
    Previous_Channel = C;
    KEL2000_Block = 1;
    // For the first record, C = 3 sets bit 6 (16 << 2) as the channel's presence bit and stores 2
    // in bits 16 to 19 as the first channel.
    Mpx_Mode = (Mpx_Mode | (16 << (C - 1))) & ~(0xF << 16);
    Mpx_Mode |= (C - 1) << 16;
    Current_Channel = C;
    Disk::Links.Mpx_Orva_Update(0);
  } else if (C != Previous_Channel) {
    Mpx_Mode |= 16 << (C - 1);
    // On a change of channel, the previous channel's profile count (Count - 1) goes into slot 51;
    // when the first channel comes round again, a new block begins and Count restarts at 1.
    Parameter::Write_Para_Slot(Previous_Channel, 51, Count - 1);
    Current_Channel = C;
    Disk::Links.Mpx_Orva_Update(0);
    if (C == ((Mpx_Mode >> 16) & 0xF) + 1) {
      // The record keeps its block in a u16, the block table 65536 entries.
      if (KEL2000_Block >= std::min(Max_Blocks, 65535)) return -2;
      ++KEL2000_Block;
      Count = 1;
    }
    Previous_Channel = C;
  }
  // The builder reads the data sections of the translated mode and gate count,
  // then the time stamp: the record must hold them.
  const auto& Lay = run_applic_uti::Current_Record_Layout();
  if (Lay.Length == 0 || Lay.Frame_Data_Bytes + Record_Min > L) {
    // The count is undone so that the reported "Profiles read" includes only converted records.
    --Count;  // not converted
    return -2;
  }
  // These two settings make the builder take exactly this one profile.
  Sharc_Nb_To_Read_Pair = true;
  Nb_Available_Profiles = 1;
  return L;
}

namespace {

struct TFile_Closer {
  std::FILE* F;
  // Closes the file on every return from Translate_File.
  ~TFile_Closer() {
    if (F != nullptr) std::fclose(F);
  }
};

String Fresh_Temporary_Path() {
  static std::atomic<unsigned> Serial{0};
  std::error_code E;
  std::filesystem::path Dir = std::filesystem::temp_directory_path(E);
  // Falls back to /tmp when the system names no temporary directory.
  if (E) Dir = "/tmp";
  for (;;) {
    const std::filesystem::path P =
        Dir / ("orva_kel2000_" + std::to_string(getpid()) + "_" + std::to_string(Serial++) + ".bdd");
    // The process id plus a counter that grows across calls; the loop moves on past any name
    // already in use.
    if (!std::filesystem::exists(P, E)) return P.string();
  }
}

// A record's length is a u16: room for the longest one the builder can make.
constexpr std::size_t Room_For_A_Record = Profile_Record::Max_Record_Length;

// The translated records, in one area left uninitialised (every byte of it is
// written by the builder before it is counted), mapped in large pages where the
// system offers them: a 100 MB file is otherwise 25,000 page faults.
class TRecords {
 public:
  TRecords() = default;
  TRecords(const TRecords&) = delete;
  TRecords& operator=(const TRecords&) = delete;
  // Unmaps the area; Release ignores an area that was never mapped.
  ~TRecords() { Release(Area, Cap); }
  std::uint8_t* Data() { return Area; }
  std::uint8_t* End() { return Area + Used; }
  std::size_t Size() const { return Used; }
  std::size_t Capacity() const { return Cap; }
  std::size_t Room() const { return Cap - Used; }
  bool Reserve(std::size_t N) {
    if (N <= Cap) return true;
    // Rounds up to whole 2 MiB pages: 3 MiB becomes 4 MiB. If mapping fails, the old area and its
    // contents stay as they were.
    N = (N + Large_Page - 1) / Large_Page * Large_Page;
    void* P = ::mmap(nullptr, N, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (P == MAP_FAILED) return false;
    ::madvise(P, N, MADV_HUGEPAGE);
    auto* Bigger = static_cast<std::uint8_t*>(P);
    // Moves the bytes already used into the new area before the old one is unmapped; Data() and
    // End() change as a result.
    if (Used > 0) std::memcpy(Bigger, Area, Used);
    Release(Area, Cap);
    Area = Bigger;
    Cap = N;
    return true;
  }
  // Room for the longest record the builder makes after the last one.
  bool Make_Room() { return Room() >= Room_For_A_Record || Reserve(Used + std::max(Used / 2, Room_For_A_Record)); }
  void Grow_By(std::size_t N) { Used += N; }

 private:
  static constexpr std::size_t Large_Page = std::size_t{2} << 20;
  static void Release(std::uint8_t* P, std::size_t N) {
    if (P != nullptr) ::munmap(P, N);
  }
  std::uint8_t* Area = nullptr;
  std::size_t Used = 0, Cap = 0;
};

// The batch update lists the file as failed and goes on: no message stops it.
void Tell(const String& Title, const String& Line1, const String& Line2) {
  // In batch mode the error goes to the log instead of a dialog.
  if (Batch_Process_In_Progress)
    Services::Info.Err_Log(0, "In Translate_File: " + Line1 + (Line2.empty() ? String() : ", " + Line2));
  else
    Services::Info.Show_Info(Title, Line1, Line2, "", "Continue");
}

// Shows the allocation error and returns -10.
int No_Memory() {
  Tell("ERROR", "Could not allocate memory", "");
  return -10;
}

}  // namespace

// Returns -2 for open, header or seek errors, -6 for an unsupported version, -20 or -22 from the
// parameter translation, -10 when memory runs out, -21 when writing fails, and otherwise 0. A
// corrupted profile still yields a file holding the profiles read before it.
int Translate_File(const String& Src_Path, int Read_Mode, String& Out_Path) {
  std::FILE* F = Disk_uti::Open_Regular_File(Src_Path);  // never waits on a FIFO
  if (F == nullptr) return -2;
  TFile_Closer Closer{F};
  std::setvbuf(F, nullptr, _IOFBF, std::size_t{1} << 20);  // the records are read a few at a time
  // Reads up to the long header size; a short-header file may return less, and Parse_Header checks
  // the byte count against its own offset.
  std::vector<std::uint8_t> Head(Data_Offset_Long, 0);
  const std::size_t Got = std::fread(Head.data(), 1, Head.size(), F);
  TTarn_Header H;
  if (const int R = Parse_Header(Head.data(), static_cast<std::int64_t>(Got), H); R != 0) return R;
  if (KEL2000_Update_To_Version_406_1(H.V, H.Words) < 0) return -6;
  if (std::fseek(F, static_cast<long>(H.Data_Offset), SEEK_SET) != 0) return -2;

  // Built before the translation changes any global, so every return below restores them.
  TKept_State Kept;
  TOrva_File_Header Out;
  const int Result = KEL2000_To_KEL3010_Current_Version(H, Read_Mode, Out);
  // Only -20 stops here; -22 goes on and is returned at the end.
  if (Result == -20) return -20;

  // The profiles, each rebuilt by the engine straight at the end of the translated
  // records: room for them all (they are a few bytes longer than the earlier ones,
  // section headers), grown when a record would not fit.
  TRecords Records;
  {
    long End = -1;
    if (std::fseek(F, 0, SEEK_END) == 0) End = std::ftell(F);
    if (std::fseek(F, static_cast<long>(H.Data_Offset), SEEK_SET) != 0) return -2;
    // The data length is the file size less the data offset, or 0 when the size is unknown or
    // smaller.
    const std::size_t Earlier = End > H.Data_Offset ? static_cast<std::size_t>(End - H.Data_Offset) : 0;
    // Sized by the file, at most 64 MiB at first: a huge (sparse) file reserves no more
    // than that until its records come; the area grows with them.
    constexpr std::size_t First_Reserve_Max = std::size_t{64} << 20;
    // Adds 2% for the longer translated records: 10,000,000 data bytes reserve 10,200,000 (about
    // 9.7 MiB) plus one record's room, rounded up to 10 MiB.
    if (!Records.Reserve(std::min(Earlier / 100 * 102, First_Reserve_Max) + Room_For_A_Record)) return No_Memory();
    try {
      if (Tmp_Profile_Data.size() < 30720) Tmp_Profile_Data.resize(30720);
    } catch (const std::bad_alloc&) {
      return No_Memory();
    }
  }
  // Bits 0 and 1 stay set while the records are read; they are cleared below and again by the
  // saved state on any early return.
  KEL2000_Flg |= 3;
  // In the multi-dimensional mode (Mpx_Mode bit 2) reading starts on channel 10.
  Current_Channel = (Mpx_Mode & 4) ? 10 : 1;
  Disk::Links.Mpx_Orva_Update(0);
  TKel2000_Profiles Reader{F};
  int Count = 0;
  std::vector<std::size_t> First_Record_Of(11, 0);
  std::vector<int> Channel_Order;
  int R = 0;
  for (;;) {
    R = Read_A_KEL2000_Profile(Reader, Count);
    if (R < 1) break;
    if (!Records.Make_Room()) return No_Memory();
    // Base and limit are set again for each record because Make_Room may have moved the area.
    Ptr_Mem_Pro_Base = Records.Data();
    Ptr_Mem_Pro_Max = Records.Data() + Records.Capacity() - 1;
    std::uint8_t* const At = Records.End();
    Ptr_Mem_Pro = At;
    if (Run_Applic::Get_Data_Profile() < 1) {
      R = -2;
      break;
    }
    const int L = Get_U16(At);
    // The new record's length is taken from its first two bytes and must fit in the room that was
    // left.
    if (L < Profile_Record::Min_Record_Length || static_cast<std::size_t>(L) > Records.Room()) {
      R = -2;
      break;
    }
    // The first record of each channel is remembered by offset, and Channel_Order keeps channels
    // in order of first appearance.
    const int Ch = At[L - 3];
    if (Ch >= 1 && Ch <= 10 && std::find(Channel_Order.begin(), Channel_Order.end(), Ch) == Channel_Order.end()) {
      First_Record_Of[static_cast<std::size_t>(Ch)] = Records.Size();
      Channel_Order.push_back(Ch);
    }
    // A record is counted only after it passes the checks, so a rejected one adds nothing to the
    // file.
    Records.Grow_By(static_cast<std::size_t>(L));
  }
  // -1 is the normal end of the file; -2 and -3 are reported, and the profiles read so far are
  // still written.
  if (R == -2 || R == -3)
    Tell("Error", "corrupted profile", "Profiles read = " + IntToStr(Count));

  // 9. The recording words into every channel's block.
  for (int Ch = 1; Ch <= 10; ++Ch) {
    // These values are final only after the last record, so every channel's block is updated here.
    Parameter::Write_Para_Slot(Ch, 52, Mpx_Mode);
    Parameter::Write_Para_Slot(Ch, 33, Nb_Profiles_Max_In_Block);
    Parameter::Write_Para_Slot(Ch, 53, KEL2000_Block);
    Parameter::Write_Para_Slot(Ch, 83, Current_Channel);
  }
  KEL2000_Flg &= ~3;

  // 11. The translated file: header, blocks, gain tables, depth records, profiles.
  const String Path = Fresh_Temporary_Path();
  TSafe_File Bin;
  // A scratch file, read once and removed: not worth a wait for the disk.
  Bin.Skip_Sync();
  if (!Bin.Open(Path)) return -21;
  bool Ok = Bin.Write(&Out, sizeof Out);
  // Ten blocks of Para_Block_Size words, each written as 4 little-endian bytes.
  for (std::size_t i = 0; i < static_cast<std::size_t>(10 * Para_Block_Size); ++i) {
    std::uint8_t B[4];
    Put_U32(B, static_cast<std::uint32_t>(Channels_Para_Fct[i]));
    Ok = Ok && Bin.Write(B, 4);
  }
  Ok = Ok && Bin.Write(Channels_Tgc.data(), 10 * 2048);
  // Writes one depth record per channel, in order of first appearance, built from that channel's
  // parameters and its first translated record.
  for (int Ch : Channel_Order) {
    std::uint8_t* Ref = Records.Data() + First_Record_Of[static_cast<std::size_t>(Ch)];
    Current_Channel = Ch;
    Parameter::Read_Para_Fct(Channels_Para_Fct, Ch);
    Parameter::Compute_Para();
    Disk::Detail::Depths_From_Parameters();
    const std::vector<std::uint8_t> Depth = Disk::Make_Depth_Record(Ref);
    // Ok && short-circuits, so no write is attempted after one has failed.
    if (!Depth.empty()) Ok = Ok && Bin.Write(Depth.data(), Depth.size());
  }
  Ok = Ok && Bin.Write(Records.Data(), Records.Size());
  // A failed commit also gives -21; Out_Path is set only on success.
  if (!Ok || !Bin.Commit()) return -21;
  Out_Path = Path;
  return Result;
}

void Install() {
  // The hook translates the .bdd file chosen in Data_Read_Directory.
  Disk::Create_KEL2000_Tmp_Translate_File = [](int Read_Mode, String& Translated) {
    const String Src = Uti::Chosen_File_Path(Data_Read_Directory, ".bdd");
    return Translate_File(Src, Read_Mode, Translated);
  };
}

}  // namespace Disk_Kel2000
