// Disk_Kel2000: reading the data files of the model 2000 ("BINTARN").
//
// Such a file is translated into a binary data file of the current format for a
// ten-channel model 3010: its header is mapped onto ten parameter blocks and gain
// tables, and each of its profiles is rebuilt by the engine's profile builder in its
// earlier-format mode. The translated file is written under a fresh name in the
// temporary directory; the reader reads it like any data file and removes it.
//
// Earlier file layout (little-endian; word k is the i32 at 1536 + 4k):
//   0      16     "BINTARN" and the version text at bytes 8-13
//   16     1024   abstract (not used)
//   1040   476    comment, ended by a zero byte
//   1516   20     instrument signature
//   1536   512 (version below 4.00.1) or 1024: parameter words
//   then   800    multiplexer table: 20 arrays of ten i32 (element i: channel i + 1)
//   then   10240  gain tables, ten channels of 1024 bytes
//   13088 or 13600: the profile records
// A record: u16 L, data, u32 time stamp at L - 12, u16 at L - 8, trigger sequence
// byte at L - 4, channel byte at L - 3, u16 L again at L - 2.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "state/Orva_Data.h"

namespace Disk_Kel2000 {

constexpr int Words_Offset = 1536;
constexpr int Data_Offset_Short = 13088;  // versions below 4.00.1
constexpr int Data_Offset_Long = 13600;
constexpr int Oldest_Version = 3021;
constexpr int Record_Min = 14;
constexpr int Record_Max = 30722;  // 2 + the 30720 bytes of Tmp_Profile_Data

// The multiplexer table's arrays, in file order.
enum TMpx_Array {
  Mpx_Use, Mpx_Nb_Profiles_A, Mpx_Prf_Periode, Mpx_Nb_Gates, Mpx_Resolution_ns, Mpx_Freq_Emi, Mpx_Power,
  Mpx_Premier_Canal_ns, Mpx_Tgc_Start, Mpx_Tgc_End, Mpx_Tgc_Mode, Mpx_Burst_Length, Mpx_Val_Min_IQ,
  Mpx_Nb_Prf_Profile, Mpx_Velocity_Scale, Mpx_Velocity_Offset_Coded, Mpx_Module_Scale, Mpx_Curve_Displayed,
  Mpx_Doppler_Angle, Mpx_Use_Doppler_Angle, Mpx_Arrays
};

// The earlier header in memory.
struct TTarn_Header {
  char Identificateur[16]{};
  std::uint8_t Comments[476]{};
  std::uint8_t Pld_Signature[20]{};
  std::array<Integer, 1024> Words{};
  Integer Mpx[Mpx_Arrays][10]{};
  std::vector<std::uint8_t> Tgc = std::vector<std::uint8_t>(10240, 0);
  int V = 0;
  std::int64_t Data_Offset = 0;
};

// Parses the header from the first bytes of a file (Size bytes at P): 0, -2 when
// the bytes are not a whole header of a "BINTARN" file, -6 below version 3.02.1.
int Parse_Header(const std::uint8_t* P, std::int64_t Size, TTarn_Header& H);

// Fills in the words older versions did not write; -1 below 3.02.1.
int KEL2000_Update_To_Version_406_1(int V, std::array<Integer, 1024>& Words);

// Code maps; Old is the value kept for a code not in the map.
Integer Sig_Min_Of(Integer Code, Integer Old);
Integer Scale_Angle_Of(Integer Code, Integer Old);
Integer Trigger_Mode_Of(Integer Code, Integer Old);
Integer Tgc_Mode_Of(Integer Code, Integer Old);
Integer Retard_Analog_Of(Integer Filter, Integer Old);
Integer Gain_ispPAC_Of(Integer Code, Integer Old);
// -20 for code 3 (not convertible).
Integer Measured_Data_Of(Integer Code, bool Multiplexed, Integer Old);
// A gain in dB (-40..40) as a gain byte: (v + 40) x 255 div 80.
Integer Tgc_Gain_Of(Integer Db);

// Derived values for the A/D clock Freq_AD_kHz.
Integer Skip_Gate_Of(double R_ns, double Freq_AD_kHz);
Integer Indice_First_Gate_Of(double P_ns, double Retard_ns, double Freq_AD_kHz);
Integer User_Depth_Of(Integer Gates, Integer Skip, Integer Indice, double Retard_ns, double Sound_Speed,
                      double Freq_AD_kHz);
Integer Velocity_Prf_Of(double Scale_Angle, double Sound_Speed, double Prf_us, double Freq_Emi_kHz,
                        double Doppler_Angle_Deg);

// Maps the earlier parameters onto the ten parameter blocks and gain tables of a
// model 3010 and composes the new header into Out. 0, -22 (settings only, a gate
// spacing not a whole number of A/D periods) or -20 (measured-data code 3).
int KEL2000_To_KEL3010_Current_Version(const TTarn_Header& H, int Read_Mode, TOrva_File_Header& Out);

// The earlier file being read, past its header, and the channel of the record read
// last (0 before the first).
struct TKel2000_Profiles {
  std::FILE* F = nullptr;
  int Previous_Channel = 0;
};

// The next record into Tmp_Profile_Data (without its first length word), Count the
// records read: its length, -1 at the end of the file, -2 damaged (a length outside
// 14..30722, cut short, a channel outside 1..10, a block beyond the block table), -3
// closing length differs.
int Read_A_KEL2000_Profile(TKel2000_Profiles& In, int& Count);

// Translates the earlier file at Src_Path; the translated file's path in Out_Path.
// 0 translated; -22 translated, settings only, a gate spacing not a whole number of
// A/D periods; -2 not a whole earlier header; -6 too old; -20 measured-data code 3;
// -10 no memory; -21 the translated file cannot be written. The globals are as they
// were on return (the reader loads the translated file).
int Translate_File(const String& Src_Path, int Read_Mode, String& Out_Path);

// Puts the translation into the reader.
void Install();

}  // namespace Disk_Kel2000
