// Profile_Record: the stored profile record, the section data types and the
// raw DSP result frame.
//
// Record (little-endian, length L):
//   0      u16 L
//   2      sections: u16 byte count n, u8 data type, n data bytes
//   L-14   u16 0 (end of the sections)
//   L-12   u32 time stamp, 0.1 ms (IQ records of models other than 5000: the PRF period, us)
//   L-8    u16 block number
//   L-6    u8 mark byte (bit 0: marked for removal; bit 1: damaged on the way from
//          the instrument, kept with a mended time stamp)
//   L-5    u8 synchronisation status
//   L-4    u8 0
//   L-3    u8 channel
//   L-2    u16 L
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Profile_Record {

constexpr int Header_Bytes = 2;        // leading length
constexpr int Section_Header_Bytes = 3;  // byte count + data type
constexpr int Tail_Bytes = 14;         // end mark + trailer (12 bytes incl. closing length)
constexpr int Min_Record_Length = Header_Bytes + Tail_Bytes;
constexpr int Max_Record_Length = 65535;
constexpr int Last_Data_Type = 30;

// Bits of the mark byte.
constexpr std::uint8_t Mark_Removed = 1;  // outside the range the operator keeps
constexpr std::uint8_t Mark_Damaged = 2;  // its bytes damaged on the way, kept

// Section data types.
const std::string& Data_Type_Text(int Code);  // empty outside 0..100
int Data_Type_Family(int Code);                // 0 outside 0..30
// Width in bytes of one element of a section of that type (0: no element, never written).
int Data_Type_Element_Bytes(int Code);
bool Is_Calibrated_Type(int Code);  // 16, 17, 18, 24, 30
// Fills Measured_Data_Txt[0..100] and Measured_Data_Compatibility[0..100].
void Fill_Measured_Data_Tables();

// What decides the sections of a record.
struct TRecord_Mode {
  int Measured_Data = 0;
  int Nb_Gates = 0;
  int Aliasing_Ctrl_1 = 0;
  int Mpx_Mode = 0;
  int Kel_Model = 3000;
  int Nb_Tir_FFT = 256;
  int Sound_Speed_Mode_Fct = 1;
  int Sound_Speed_Nb_Measures = 0;  // first u16 of the frame in the sound-speed measured view
  int Acqui_IQ_Nb_Gates = 0;
  int Acqui_IQ_Nprf = 0;
  int KEL4000_Mod_Fct1 = 0;
  int KEL5000_Dbg_1 = 0;
};

// Current mode from the globals (gates of the current channel).
TRecord_Mode Current_Record_Mode();

struct TSection_Plan {
  std::uint8_t Data_Type;
  int Nb_Bytes;
  bool Calibrated;  // reserved when built, filled in place by the decoder
};

bool Dual_Prf_Active(int Aliasing_Ctrl_1);  // (Aliasing_Ctrl_1 and 13) = 1
bool Jump_Active(int Aliasing_Ctrl_1);      // (Aliasing_Ctrl_1 and 13) = 5

// Sections of a record in their order; empty for a mode that never records.
std::vector<TSection_Plan> Sections_For_Mode(const TRecord_Mode& M);
// Record length L for those sections (0 when none).
int Record_Length(const std::vector<TSection_Plan>& Plan);

struct TRecord_Trailer {
  std::uint32_t Time_Stamp = 0;
  std::uint16_t No_Block = 0;
  std::uint8_t Mark = 0;
  std::uint8_t Sync_Status = 0;
  std::uint8_t Channel = 0;
};

struct TSection_Data {
  std::uint8_t Data_Type;
  const std::uint8_t* Data;  // nullptr: reserved (zero-filled)
  int Nb_Bytes;
};

// Builds a record at Dst (Capacity bytes). Returns L, or -1 when it does not fit
// or a section is malformed.
int Build_Record(std::uint8_t* Dst, std::size_t Capacity, const std::vector<TSection_Data>& Sections,
                 const TRecord_Trailer& Trailer);

struct TParsed_Section {
  std::uint8_t Data_Type;
  int Offset;  // of the data, from the record's start
  int Nb_Bytes;
};

struct TParsed_Record {
  int Length = 0;
  std::vector<TParsed_Section> Sections;
  TRecord_Trailer Trailer;
};

// Parses the record at Src (Available bytes). 0 when sound, -1 when the record
// is truncated, its two lengths differ or a section runs past the end mark.
int Parse_Record(const std::uint8_t* Src, std::size_t Available, TParsed_Record& Out);

// Trailer fields of a record whose start is Rec (the leading length is trusted).
std::uint16_t Get_Length(const std::uint8_t* Rec);
std::uint32_t Get_Time_Stamp(const std::uint8_t* Rec);
// A stored stamp (0.1 ms counts) of a record of a closed block, as time from the
// block's origin in ms. The origin is subtracted with a 32-bit wrap, so records from
// before it (pre-recorded, pre-trigger) hold the wrapped difference: read as a signed
// count, they come out negative. The stored bytes stay as written.
inline double Time_From_Origin_Ms(std::uint32_t Stamp) { return static_cast<std::int32_t>(Stamp) * 0.1; }
std::uint16_t Get_No_Block(const std::uint8_t* Rec);
std::uint8_t Get_Mark_Byte(const std::uint8_t* Rec);
std::uint8_t Get_Sync_Status(const std::uint8_t* Rec);
std::uint8_t Get_Channel(const std::uint8_t* Rec);
void Set_Mark_Byte(std::uint8_t* Rec, std::uint8_t Mark);

// Little-endian helpers.
inline std::uint16_t Get_U16(const std::uint8_t* P) {
  return static_cast<std::uint16_t>(P[0] | (P[1] << 8));
}
inline std::uint32_t Get_U32(const std::uint8_t* P) {
  return static_cast<std::uint32_t>(P[0]) | (static_cast<std::uint32_t>(P[1]) << 8) |
         (static_cast<std::uint32_t>(P[2]) << 16) | (static_cast<std::uint32_t>(P[3]) << 24);
}
inline void Put_U16(std::uint8_t* P, std::uint16_t V) {
  P[0] = static_cast<std::uint8_t>(V);
  P[1] = static_cast<std::uint8_t>(V >> 8);
}
inline void Put_U32(std::uint8_t* P, std::uint32_t V) {
  for (int i = 0; i < 4; ++i) P[i] = static_cast<std::uint8_t>(V >> (8 * i));
}

}  // namespace Profile_Record
