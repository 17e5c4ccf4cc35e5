// Sharc: parameter tables of the DSP programs.
//
// The plot header comes first: it declares TKel_Plot in its namespace and the
// state header only names the class.
#include "pack/Kel_Plot.h"

#include "instrument/Sharc.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "instrument/FTDI_USB.h"
#include "state/Services.h"

namespace Sharc {

namespace {

namespace OD = Orva_Data;

using Int64 = std::int64_t;

// Words of the build in progress that had to be replaced (no valid divisor).
int Replaced_Words = 0;

// Saturates a 64-bit intermediate to the Integer range, so a product such as Emission_Word's gives
// the nearest limit instead of wrapping.
Integer Sat(Int64 V) {
  return static_cast<Integer>(
      std::clamp<Int64>(V, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
}

// Rounded to the nearest integer, halves to even; NaN gives 0, beyond 32 bits saturates.
Integer Rounded(double V) {
  // NaN is tested before the clamp, since std::clamp leaves a NaN unchanged and the cast would
  // then be undefined.
  if (std::isnan(V)) return 0;
  V = std::clamp(V, -2147483648.0, 2147483647.0);
  return static_cast<Integer>(Round(V));
}

// Converts milliseconds to tenths of a millisecond: a 250 ms trigger wait is sent as 2500,
// saturated.
Integer Times_Ten(Integer V) { return Sat(Int64{V} * 10); }

// Logical shift of the word as unsigned 32 bits.
Integer Shr(Integer V, int N) { return static_cast<Integer>(static_cast<std::uint32_t>(V) >> N); }

// Blocks lie end to end, Para_Block_Size slots each, channel 1 first. A block exists when its last
// slot lies inside Channels_Para_Fct, so channel 0 or a negative channel never does.
bool Block_Exists(int Channel_No) {
  return Channel_No >= 1 &&
         static_cast<std::size_t>(Channel_No) * OD::Para_Block_Size <= OD::Channels_Para_Fct.size();
}

// An empty range (First > Last) gives true, e.g. Blocks_Exist(1, 0) when the clamped channel count
// is 0.
bool Blocks_Exist(int First, int Last) {
  for (int Ch = First; Ch <= Last; ++Ch)
    if (!Block_Exists(Ch)) return false;
  return true;
}

// Slot of a block known to exist.
Integer Slot(int Channel_No, int Slot_No) {
  // No bounds check here: callers first prove the block with Block_Exists or Blocks_Exist.
  return OD::Channels_Para_Fct[static_cast<std::size_t>(Channel_No - 1) * OD::Para_Block_Size +
                               static_cast<std::size_t>(Slot_No)];
}

// Channels_Tgc holds the gain codes of channels 1..Nb_Channels.
bool Tgc_Exists(int Nb_Channels) {
  // Each channel takes Nb_Max_Bytes_Tgc bytes, channel 1 first. With a channel count of 0, only a
  // positive per-channel length is required.
  return OD::Nb_Max_Bytes_Tgc >= 1 &&
         static_cast<std::size_t>(Nb_Channels) * static_cast<std::size_t>(OD::Nb_Max_Bytes_Tgc) <=
             OD::Channels_Tgc.size();
}

// Each table builder that can replace words starts here, so Finish_Build reports only the
// replacements of its own table.
void Start_Build() { Replaced_Words = 0; }

// Logs the reason and returns Table_Error without writing any word, so the table keeps its
// previous contents.
int Refuse(const char* Routine, const std::string& Why) {
  Services::Info.Err_Log(0, std::string("In ") + Routine + ": " + Why + "; table not built");
  return Table_Error;
}

// The word count is returned whether or not words were replaced. Replacements are logged once, as
// one total.
int Finish_Build(const char* Routine, int Nb_Words) {
  if (Replaced_Words > 0)
    Services::Info.Err_Log(0, std::string("In ") + Routine + ": " + std::to_string(Replaced_Words) +
                                   " words without a valid frequency or scale angle sent as 0 or full range");
  return Nb_Words;
}

std::string Block_Missing(int Channel_No) {
  return "no parameter block for channel " + std::to_string(Channel_No);
}

// 2148x tables: word k (from 0) at element k + 1.
void Put(int k, Integer V) { OD::Para_Sharc_Table[static_cast<std::size_t>(k) + 1] = V; }
void Put21489(int k, Integer V) { OD::Para_Sharc21489_Table[static_cast<std::size_t>(k) + 1] = V; }

// Angle code of the programs that know three phase ranges; 0 for any other angle
// (the caller then leaves the word as it was).
Integer Exact_Angle_Code(Integer Scale_Angle) {
  // Exact values only: 785, 1571 and 3141 give 3, 2 and 1, while 1570 gives 0.
  switch (Scale_Angle) {
    case 785: return 3;
    case 1571: return 2;
    case 3141: return 1;
    default: return 0;
  }
}

// Angle code of the model 4000 programs: by range.
Integer Range_Angle_Code(Integer Scale_Angle) {
  // Works by range instead of exact value: 3141 gives 1, 2000 gives 2, and 785 or any value below
  // 1570 gives 3.
  if (Scale_Angle >= 3140) return 1;
  if (Scale_Angle >= 1570) return 2;
  return 3;
}

// Bit 1 or bit 2 of Mpx_Mode; Mpx_Running tests bit 1 alone.
bool Mpx_Or_MD() { return (OD::Mpx_Mode & 6) != 0; }
bool Mpx_Running() { return (OD::Mpx_Mode & 2) != 0; }

Integer Calibration_Word() {
  const double C = OD::KEL4000_Calib_Factor;
  // A negative factor sends 1000; any other factor is rounded, so 998.6 gives 999.
  return C < 0 ? 1000 : Rounded(C);
}

// ---- ADSP-21262 ----

// Block of one channel of the Doppler table, from its parameter block, at element First.
void Put_21262_Block(int Ch, std::size_t First) {
  auto& T = OD::Para_Sharc_Table;
  // Slot 0 is the emission frequency used by the emission, gate-delay and period words. All 24
  // words are written, the last as 0.
  const Integer Fe = Slot(Ch, 0);
  T[First + 0] = Slot(Ch, 5);
  T[First + 1] = Rounded(OD::Freq_AD);
  T[First + 2] = Emission_Word(Fe);
  T[First + 3] = Slot(Ch, 13);
  T[First + 4] = Gate_Delay_ns(Slot(Ch, 9), Slot(Ch, 8), Fe);
  T[First + 5] = Slot(Ch, 10);
  T[First + 6] = Slot(Ch, 17);
  T[First + 7] = Slot(Ch, 14);
  T[First + 8] = Phase_Scale(Slot(Ch, 15));
  T[First + 9] = Amplitude_Shift(Slot(Ch, 21));
  T[First + 10] = Slot(Ch, 18);
  T[First + 11] = Slot(Ch, 31);
  T[First + 12] = Shr(Slot(Ch, 16), 4);
  T[First + 13] = Slot(Ch, 33);
  T[First + 14] = Slot(Ch, 8);
  T[First + 15] = Period_ns(Fe);
  T[First + 16] = Board_Revision();
  T[First + 17] = OD::Trigger_Mode;
  T[First + 18] = OD::Pre_Trigger_Nb_Profiles;
  T[First + 19] = Times_Ten(OD::Trigger_Wait_ms);
  // In multiplexer or multi-dimensional mode the mode word goes as it is. Otherwise Mpx_Word puts
  // the current channel in bits 16..19.
  T[First + 20] = Mpx_Or_MD() ? OD::Mpx_Mode : Mpx_Word();
  T[First + 21] = Slot(Ch, 51);
  // While the multiplexer runs, the channel's own correction: in a sequence the DSP
  // sends each channel's profiles with or without the dual-PRF sections as its block
  // says, and the host reads them with that channel's own setting. Otherwise every
  // block carries the correction in force.
  T[First + 22] = Mpx_Running() ? Aliasing_Word(Slot(Ch, 113)) : Aliasing_Word(OD::Aliasing_Ctrl_1);
  T[First + 23] = 0;
}

// Ten words from the current variables, at element First: threshold, measured-data
// code, wall filter, profiles a transfer, burst, period in ns, board revision and
// the trigger set-up. The current-channel block, the multi-dimensional and the
// gate-spectrum tables all carry them in this order.
void Put_21262_Run_Words(std::size_t First) {
  auto& T = OD::Para_Sharc_Table;
  T[First + 0] = OD::Sig_Min;
  T[First + 1] = OD::Measured_Data;
  // The wall-filter coefficient is shifted right by four as unsigned, so 0x1230 becomes 0x123.
  T[First + 2] = Shr(OD::Coeff_IIR, 4);
  T[First + 3] = OD::Max_Profile_In_FiFo;
  T[First + 4] = OD::Burst_Length;
  T[First + 5] = Period_ns(OD::Freq_Emi);
  T[First + 6] = Board_Revision();
  T[First + 7] = OD::Trigger_Mode;
  T[First + 8] = OD::Pre_Trigger_Nb_Profiles;
  T[First + 9] = Times_Ten(OD::Trigger_Wait_ms);
}

// Block of the current channel from the current-channel variables.
void Put_21262_Current_Block(std::size_t First) {
  // Uses the same word order as Put_21262_Block, but from the current-channel variables. Word 21
  // carries the multiplexer's profile count instead of the block's slot 51.
  auto& T = OD::Para_Sharc_Table;
  T[First + 0] = OD::Prf_Periode_us;
  T[First + 1] = Rounded(OD::Freq_AD);
  T[First + 2] = Emission_Word(OD::Freq_Emi);
  T[First + 3] = OD::Nb_Gates;
  T[First + 4] = Gate_Delay_ns(OD::Indice_First_Gate, OD::Burst_Length, OD::Freq_Emi);
  T[First + 5] = OD::Skip_Gate;
  T[First + 6] = OD::Nstb;
  T[First + 7] = OD::Nprf;
  T[First + 8] = Phase_Scale(OD::Scale_Angle);
  T[First + 9] = Amplitude_Shift(OD::Module_Scale);
  Put_21262_Run_Words(First + 10);
  T[First + 20] = Mpx_Word();
  T[First + 21] = OD::Mpx_Nb_Profiles;
  T[First + 22] = Aliasing_Word(OD::Aliasing_Ctrl_1);
  T[First + 23] = 0;
}

// Words 1..3 shared by the 32-word tables: period, A/D clock, emission.
void Put_21262_Head() {
  auto& T = OD::Para_Sharc_Table;
  // Element 0 carries the fixed word count of the 32-word tables, so these tables address elements
  // directly rather than through Put.
  T[0] = Sharc21262_Table_Words;
  T[1] = OD::Prf_Periode_us;
  T[2] = Rounded(OD::Freq_AD);
  T[3] = Emission_Word(OD::Freq_Emi);
}

// Both bounds are inclusive.
void Clear_21262(int From, int To) {
  for (int w = From; w <= To; ++w) OD::Para_Sharc_Table[static_cast<std::size_t>(w)] = 0;
}

// ---- ADSP-21488 ----

// Value of one four-word group from one parameter block.
using TGroup_Fct = Integer (*)(int Ch);

// The 24 groups of the model 4000 Doppler layout, words 8 + 4g .. 11 + 4g.
constexpr int Nb_21488_Groups = 24;
// Group g of channel Ch (1..4) goes to word 8 + 4g + Ch - 1, so group 23 of channel 4 ends at word
// 103, just before the gain words at 104.
constexpr int First_21488_Group_Word = 8;
constexpr int First_21488_Tgc_Word = 104;
// Indices into Groups_21488 of the groups that the multi-dimensional layout fills per transducer
// instead of from one block.
constexpr int Phase_Group_21488 = 9;
constexpr int Shift_Group_21488 = 10;
constexpr int First_Gate_Group_21488 = 13;

// Entries 9, 10 and 13 must stay the phase scale, the amplitude shift and the first gate, matching
// the three indices above.
const TGroup_Fct Groups_21488[Nb_21488_Groups] = {
    [](int Ch) { return Slot(Ch, 120); },                      // Div_Freq_AD
    [](int Ch) { return Slot(Ch, 121); },                      // KEL4000_Mod_Fct1
    [](int Ch) { return Slot(Ch, 122); },                      // KEL4000_Tgc_values
    [](int Ch) { return Aliasing_Word(Slot(Ch, 113)); },       // aliasing word
    [](int Ch) { return Slot(Ch, 119); },                      // Div_Freq_Demod
    [](int Ch) { return Slot(Ch, 5); },                        // pulse repetition period
    [](int Ch) { return Slot(Ch, 17); },                       // settling emissions
    [](int Ch) { return Slot(Ch, 14); },                       // emissions per profile
    [](int Ch) { return Slot(Ch, 10); },                       // skipped samples
    [](int Ch) { return Phase_Scale(Slot(Ch, 15)); },          // phase scale
    [](int Ch) { return Amplitude_Shift(Slot(Ch, 21)); },      // amplitude shift
    [](int Ch) { return Slot(Ch, 18); },                       // sensitivity threshold
    [](int Ch) { return Slot(Ch, 13); },                       // number of gates
    [](int Ch) { return Slot(Ch, 9); },                        // first gate, A/D samples
    [](int Ch) { return Slot(Ch, 8); },                        // burst length
    [](int Ch) { return Slot(Ch, 31); },                       // measured-data code
    [](int Ch) { return Shr(Slot(Ch, 16), 4); },               // wall-filter coefficient
    [](int Ch) { return Slot(Ch, 51); },                       // profiles per multiplexer step
    [](int Ch) { return Slot(Ch, 58); },                       // FFT_Ctrl_1
    [](int Ch) { return Slot(Ch, 94); },                       // Cursor_On_Gate[1]
    [](int Ch) { return Slot(Ch, 59); },                       // (no variable: 0)
    [](int Ch) { return Slot(Ch, 30); },                       // (no variable: 0)
    [](int Ch) { return Range_Angle_Code(Slot(Ch, 15)); },     // angle code
    [](int Ch) { return Slot(Ch, 60); },                       // Nb_Pro_DMA
};

// Words 1..7 of the model 4000 Doppler layouts.
void Put_21488_Head() {
  Put(1, OD::KEL4000_DA_values);
  Put(2, OD::IO_definition);
  Put(3, OD::Trigger_Mode);
  Put(4, OD::Pre_Trigger_Nb_Profiles);
  Put(5, Times_Ten(OD::Trigger_Wait_ms));
  Put(6, Calibration_Word());
  // Word 7 is cleared here; the sound-speed table writes its mode over it afterwards.
  Put(7, 0);
}

// Gain words of channels 1..Nb_Channels from word First.
void Put_Tgc_Words(void (*Put_Word)(int, Integer), int First, int Nb_Channels) {
  // Each channel's gain words are contiguous: channel 2's word i lands at First +
  // Tgc_Words_Per_Channel + i.
  for (int Ch = 1; Ch <= Nb_Channels; ++Ch)
    for (int i = 0; i < Tgc_Words_Per_Channel; ++i)
      Put_Word(First + (Ch - 1) * Tgc_Words_Per_Channel + i, Tgc_Word(Ch, i));
}

// ---- ADSP-21489 ----

constexpr int Nb_21489_Channels = 16;
constexpr int Nb_21489_Groups = 24;
constexpr int First_21489_Group_Word = 16;
constexpr int First_21489_Tgc_Word = 400;

// Group-major layout, so group 23 of channel 16 is word 16 + 368 + 15 = 399, just before the gain
// words at 400.
int Word_21489(int Group, int Ch) { return First_21489_Group_Word + Nb_21489_Channels * Group + Ch - 1; }

}  // namespace

// ---- table words ----

Integer Phase_Scale(Integer Scale_Angle) {
  // A non-positive angle counts as replaced and uses 3141, which avoids a division by zero. 3141
  // gives 128000000 / 3141 = 40751 by integer division.
  if (Scale_Angle <= 0) {
    ++Replaced_Words;
    Scale_Angle = 3141;
  }
  return 128000000 / Scale_Angle;
}

Integer Amplitude_Shift(Integer Scale) {
  // Rounded base-2 logarithm of Scale / 256: 4096 gives 16 and thus 4, while any scale below 256
  // gives 0.
  const Integer q = Scale / 256;
  if (q < 1) return 0;
  const float l = std::log10(static_cast<float>(q)) / std::log10(2.0f);
  return Rounded(l);
}

Integer Gate_Delay_ns(Integer First_Gate, Integer Burst_Length, Integer Freq_Emi_kHz) {
  // First_Gate A/D samples at Freq_AD minus Burst_Length emission periods, times 1e6. Example: 200
  // samples at 20000 with a burst of 4 at 4000 kHz gives (0.01 - 0.001) * 1e6 = 9000. A
  // non-positive or non-finite clock, or a non-positive emission frequency, sends 0 and counts as
  // replaced.
  const double Fad = OD::Freq_AD;
  if (!(Fad > 0) || !std::isfinite(Fad) || Freq_Emi_kHz <= 0) {
    ++Replaced_Words;
    return 0;
  }
  return Rounded((First_Gate / Fad - static_cast<double>(Burst_Length) / Freq_Emi_kHz) * 1000000.0);
}

Integer Period_ns(Integer Freq_Emi_kHz) {
  // 4000 kHz gives 250 ns. A zero or negative frequency sends 0 and counts as replaced.
  if (Freq_Emi_kHz <= 0) {
    ++Replaced_Words;
    return 0;
  }
  return Rounded(1000000.0 / Freq_Emi_kHz);
}

// 4000 kHz gives 16000000; frequencies whose product exceeds the Integer range saturate.
Integer Emission_Word(Integer Freq_Emi_kHz) { return Sat(Int64{Freq_Emi_kHz} * 4000); }

Integer Board_Revision() {
  // The fourth character of the PLD version, taken as an unsigned byte, minus 65: 'A' gives 0 and
  // 'C' gives 2.
  return static_cast<Integer>(static_cast<std::uint8_t>(OD::Pld_Hard_Signature.Pld_Version[3])) - 65;
}

Integer Mpx_Word() {
  // Bits 16..19 of Mpx_Mode are replaced by the low four bits of Current_Channel. Mode 2 with
  // channel 3 gives 0x30002; channel 16 puts 0 there.
  const std::uint32_t M = static_cast<std::uint32_t>(OD::Mpx_Mode) & ~0xF0000u;
  return static_cast<Integer>(M | ((static_cast<std::uint32_t>(OD::Current_Channel) << 16) & 0xF0000u));
}

// The word is sent only when bit 0 is set and bits 2 and 3 are clear, keeping bit 0 and bits
// 8..15. So 0x0301 stays 0x0301 and 0x0305 gives 0.
Integer Aliasing_Word(Integer Aliasing_Ctrl) { return (Aliasing_Ctrl & 13) == 1 ? (Aliasing_Ctrl & 0xFF01) : 0; }

Integer Plot_Cursor_Gate() {
  const TKel_Plot* P = OD::Orva_Curves[1].Kel_Plot;
  const int K = OD::Orva_Cursors[1].No_Cursor;
  // The stored Cursor_On_Gate[1] is used when curve 1 has no plot or its cursor number lies
  // outside 1..Nb_Max_Cursors.
  if (P == nullptr || K < 1 || K > Kel_Plot::Nb_Max_Cursors) return OD::Cursor_On_Gate[1];
  return P->Cursors[static_cast<std::size_t>(K)].On_Gate;
}

Integer Tgc_Word(int Channel_No, int i) {
  // Word i packs the channel's gain bytes 4i..4i+3, low byte first. Bytes past Nb_Max_Bytes_Tgc or
  // past Channels_Tgc stay 0: with 10 bytes a channel, word 2 holds only bytes 8 and 9.
  std::uint32_t W = 0;
  const Int64 Per_Channel = OD::Nb_Max_Bytes_Tgc;
  for (int b = 0; b < 4; ++b) {
    const Int64 In_Channel = Int64{4} * i + b;
    if (Channel_No < 1 || i < 0 || In_Channel >= Per_Channel) continue;
    const Int64 At = (Int64{Channel_No} - 1) * Per_Channel + In_Channel;
    if (At >= static_cast<Int64>(OD::Channels_Tgc.size())) continue;
    W |= static_cast<std::uint32_t>(OD::Channels_Tgc[static_cast<std::size_t>(At)]) << (8 * b);
  }
  return static_cast<Integer>(W);
}

// Dest must hold four bytes for each word. Every word is written low byte first, whatever the host
// byte order.
void Store_Words_LE(std::span<const Integer> Words, std::uint8_t* Dest) {
  for (const Integer V : Words) {
    const std::uint32_t U = static_cast<std::uint32_t>(V);
    for (int b = 0; b < 4; ++b) *Dest++ = static_cast<std::uint8_t>(U >> (8 * b));
  }
}

// ---- ADSP-21262 ----

int Sharc21262_Make_Para_Sharc_Table() {
  const char* Routine = "Sharc21262_Make_Para_Sharc_Table";
  const int Nb_Ch = OD::Nb_Max_Channels;
  // Element 0 holds the word count, so the remaining elements hold whole blocks of
  // Sharc21262_Block_Words.
  constexpr int Max_Ch = (static_cast<int>(std::tuple_size_v<decltype(OD::Para_Sharc_Table)>) - 1) / Sharc21262_Block_Words;
  if (Nb_Ch < 1 || Nb_Ch > Max_Ch) return Refuse(Routine, "channel count " + std::to_string(Nb_Ch) + " out of range");
  if (!Blocks_Exist(1, Nb_Ch)) return Refuse(Routine, Block_Missing(Nb_Ch));
  // Outside multiplexer and multi-dimensional modes, the current channel's block is rewritten
  // after all blocks, so that channel must be among them.
  const bool Current = !Mpx_Or_MD();
  if (Current && (OD::Current_Channel < 1 || OD::Current_Channel > Nb_Ch))
    return Refuse(Routine, "current channel " + std::to_string(OD::Current_Channel) + " out of range");

  Start_Build();
  const int N = Nb_Ch * Sharc21262_Block_Words;
  // The count covers every block, so 4 channels of 24 words give 96.
  OD::Para_Sharc_Table[0] = N;
  auto Block_Start = [](int Ch) { return 1 + static_cast<std::size_t>(Ch - 1) * Sharc21262_Block_Words; };
  for (int Ch = 1; Ch <= Nb_Ch; ++Ch) Put_21262_Block(Ch, Block_Start(Ch));
  if (Current) Put_21262_Current_Block(Block_Start(OD::Current_Channel));
  return Finish_Build(Routine, N);
}

int Sharc21262_Make_Para_Sharc_Table_Fixe_DDS(Integer DDS_Frequency) {
  // Runs without checks and without a replacement count: element 0 announces two words, the DDS
  // frequency and 0.
  OD::Para_Sharc_Table[0] = 2;
  OD::Para_Sharc_Table[1] = DDS_Frequency;
  OD::Para_Sharc_Table[2] = 0;
  return 2;
}

int Sharc21262_Make_Para_Sharc_Table_MD() {
  Start_Build();
  auto& T = OD::Para_Sharc_Table;
  Put_21262_Head();
  T[4] = OD::Nb_Gates;
  T[5] = 0;
  T[6] = OD::Skip_Gate;
  T[7] = OD::Nstb;
  T[8] = OD::Nprf;
  // Each of transducers 1..3 gets its own phase scale, amplitude shift and first-gate delay, while
  // emission words come from the current-channel variables.
  T[9] = Phase_Scale(OD::MD_Scale_Angle_Tr1);
  T[10] = Phase_Scale(OD::MD_Scale_Angle_Tr2);
  T[11] = Phase_Scale(OD::MD_Scale_Angle_Tr3);
  T[12] = Amplitude_Shift(OD::MD_Module_Scale_Tr1);
  T[13] = Amplitude_Shift(OD::MD_Module_Scale_Tr2);
  T[14] = Amplitude_Shift(OD::MD_Module_Scale_Tr3);
  Put_21262_Run_Words(15);
  T[25] = OD::Mpx_Mode;
  T[26] = Gate_Delay_ns(OD::MD_Indice_First_Gate_Tr1, OD::Burst_Length, OD::Freq_Emi);
  T[27] = Gate_Delay_ns(OD::MD_Indice_First_Gate_Tr2, OD::Burst_Length, OD::Freq_Emi);
  T[28] = Gate_Delay_ns(OD::MD_Indice_First_Gate_Tr3, OD::Burst_Length, OD::Freq_Emi);
  T[29] = Aliasing_Word(OD::Aliasing_Ctrl_1);
  Clear_21262(30, 32);
  // The log names Run_Sharc_Fkel_MD, not this builder.
  return Finish_Build("Run_Sharc_Fkel_MD", Sharc21262_Table_Words);
}

int Sharc21262_Make_Para_Sharc_Table_Mes_Sound() {
  Start_Build();
  auto& T = OD::Para_Sharc_Table;
  Put_21262_Head();
  // Integer division truncates, so 1234 gives 123.
  T[4] = OD::Sound_Speed_Dist / 10;
  T[5] = OD::Nb_Gates;
  T[6] = Gate_Delay_ns(OD::Indice_First_Gate, OD::Burst_Length, OD::Freq_Emi);
  T[7] = OD::Burst_Length;
  T[8] = OD::Skip_Gate;
  T[9] = Board_Revision();
  // Modes 0 and 1 are both sent as 1, mode 2 as 2, and any other mode as 0.
  T[10] = (OD::Sound_Speed_Mode_Fct == 0 || OD::Sound_Speed_Mode_Fct == 1) ? 1 : OD::Sound_Speed_Mode_Fct == 2 ? 2 : 0;
  T[11] = OD::Trigger_Mode;
  T[12] = OD::Sound_Speed_Nb_Tours;
  T[13] = OD::Sound_Speed_Nb_Phases_Incr;
  T[14] = OD::Sound_Speed;
  T[15] = OD::Sound_Speed_Fact_Amplitude;
  Clear_21262(16, 32);
  return Finish_Build("Run_Sharc_Sound_Speed", Sharc21262_Table_Words);
}

int Sharc21262_Make_Para_Sharc_Table_Gate_FFT() {
  Start_Build();
  auto& T = OD::Para_Sharc_Table;
  Put_21262_Head();
  T[4] = OD::Nb_Gates;
  T[5] = Gate_Delay_ns(OD::Indice_First_Gate, OD::Burst_Length, OD::Freq_Emi);
  T[6] = OD::Skip_Gate;
  T[7] = OD::Nstb;
  T[8] = OD::Nb_Tir_FFT;
  T[9] = Phase_Scale(OD::Scale_Angle);
  T[10] = Amplitude_Shift(OD::Module_Scale);
  Put_21262_Run_Words(11);
  T[21] = Mpx_Word();
  T[22] = OD::Cursor_On_Gate[1];
  T[23] = OD::Window_Gate_FFT;
  T[24] = OD::FFT_Scale_Pmax;
  // For an angle other than 785, 1571 or 3141, element 25 keeps whatever the previous table left
  // there, since the clearing starts at 26.
  if (const Integer Code = Exact_Angle_Code(OD::Scale_Angle); Code != 0) T[25] = Code;
  Clear_21262(26, 32);
  return Finish_Build("Run_Sharc_Gate_FFT", Sharc21262_Table_Words);
}

// ---- ADSP-21488 ----

int Sharc21488_Make_Para_Sharc_Table() {
  const char* Routine = "Sharc21488_Make_Para_Sharc_Table";
  // Gain words go for at most four channels, but the groups always read blocks 1..4, so all four
  // blocks must exist whatever the channel count.
  const int Nb_Tgc_Ch = std::clamp(OD::Nb_Max_Channels, 0, 4);
  if (!Blocks_Exist(1, 4)) return Refuse(Routine, Block_Missing(4));
  if (!Tgc_Exists(Nb_Tgc_Ch)) return Refuse(Routine, "gain table too short");

  Start_Build();
  // Word 0 follows the same rule as word 20 of the 21262 blocks.
  Put(0, Mpx_Or_MD() ? OD::Mpx_Mode : Mpx_Word());
  Put_21488_Head();
  for (int g = 0; g < Nb_21488_Groups; ++g)
    for (int Ch = 1; Ch <= 4; ++Ch) Put(First_21488_Group_Word + 4 * g + Ch - 1, Groups_21488[g](Ch));
  Put_Tgc_Words(Put, First_21488_Tgc_Word, Nb_Tgc_Ch);
  return Finish_Build(Routine, Sharc21488_Table_Words);
}

int Sharc21488_VIZ_MD_Make_Para_Sharc_Table() {
  const char* Routine = "Sharc21488_VIZ_MD_Make_Para_Sharc_Table";
  // One set-up block feeds all four columns. The phase, shift and first-gate groups take
  // transducers 1..3 in columns 1..3, and column 4 repeats transducer 1, or gets 1 for the first
  // gate.
  constexpr int Md = MD_Setup_Channel;
  const int Nb_Tgc_Ch = std::clamp(OD::Nb_Max_Channels, 0, 4);
  if (!Block_Exists(Md)) return Refuse(Routine, Block_Missing(Md));
  if (!Tgc_Exists(Nb_Tgc_Ch)) return Refuse(Routine, "gain table too short");

  Start_Build();
  Put(0, OD::Mpx_Mode);
  Put_21488_Head();
  for (int g = 0; g < Nb_21488_Groups; ++g) {
    const int First = First_21488_Group_Word + 4 * g;
    if (g == Phase_Group_21488) {
      const int Slots[4] = {73, 74, 75, 73};
      for (int k = 0; k < 4; ++k) Put(First + k, Phase_Scale(Slot(Md, Slots[k])));
    } else if (g == Shift_Group_21488) {
      const int Slots[4] = {76, 77, 78, 76};
      for (int k = 0; k < 4; ++k) Put(First + k, Amplitude_Shift(Slot(Md, Slots[k])));
    } else if (g == First_Gate_Group_21488) {
      Put(First + 0, OD::MD_Indice_First_Gate_Tr1);
      Put(First + 1, OD::MD_Indice_First_Gate_Tr2);
      Put(First + 2, OD::MD_Indice_First_Gate_Tr3);
      Put(First + 3, 1);
    } else {
      const Integer V = Groups_21488[g](Md);
      for (int k = 0; k < 4; ++k) Put(First + k, V);
    }
  }
  Put_Tgc_Words(Put, First_21488_Tgc_Word, Nb_Tgc_Ch);
  return Finish_Build(Routine, Sharc21488_Table_Words);
}

int Sharc21488_Make_Para_Sharc_Table_Mes_Sound() {
  const char* Routine = "Sharc21488_Make_Para_Sharc_Table_Mes_Sound";
  // Only the current channel's block is used, yet its gain words require gains stored for channels
  // 1..Ch.
  const int Ch = OD::Current_Channel;
  if (!Block_Exists(Ch)) return Refuse(Routine, Block_Missing(Ch));
  if (!Tgc_Exists(Ch)) return Refuse(Routine, "gain table too short");

  Start_Build();
  Put(0, Ch);
  Put_21488_Head();
  // Overwrites the 0 that Put_21488_Head left in word 7.
  Put(7, OD::Sound_Speed_Mode_Fct);
  Put(8, Slot(Ch, 120));
  Put(9, Slot(Ch, 121));
  Put(10, Slot(Ch, 122));
  Put(11, Slot(Ch, 119));
  Put(12, Slot(Ch, 5));
  Put(13, Slot(Ch, 17));
  Put(14, Slot(Ch, 14));
  Put(15, Slot(Ch, 10));
  Put(16, Amplitude_Shift(Slot(Ch, 21)));
  Put(17, Slot(Ch, 18));
  Put(18, Slot(Ch, 13));
  Put(19, Slot(Ch, 9));
  Put(20, OD::Indice_First_Gate_Min);
  Put(21, Slot(Ch, 8));
  Put(22, Slot(Ch, 31));
  Put(23, Shr(Slot(Ch, 16), 4));
  Put(24, Slot(Ch, 62));
  Put(25, Slot(Ch, 60));
  Put(26, Plot_Cursor_Gate());
  Put(27, OD::Retard_analog_ns);
  for (int k = 28; k <= 31; ++k) Put(k, 0);
  for (int i = 0; i < Tgc_Words_Per_Channel; ++i) Put(32 + i, Tgc_Word(Ch, i));
  return Finish_Build(Routine, Sharc21488_Sound_Table_Words);
}

// ---- ADSP-21489 ----

int Sharc21489_Make_Para_Sharc_Table() {
  const char* Routine = "Sharc21489_Make_Para_Sharc_Table";
  // Channels above 16 are not sent, and multi-dimensional receivers k..k+2 must all be among the
  // channels sent.
  const int Nb_Ch = std::clamp(OD::Nb_Max_Channels, 0, Nb_21489_Channels);
  if (!Blocks_Exist(1, Nb_Ch)) return Refuse(Routine, Block_Missing(Nb_Ch));
  if (!Tgc_Exists(Nb_Ch)) return Refuse(Routine, "gain table too short");
  const bool MD = (OD::Mpx_Mode & 4) != 0;
  const int k = OD::Current_Channel;
  if (MD && (k < 1 || k + 2 > Nb_Ch || !Block_Exists(k)))
    return Refuse(Routine, "receivers " + std::to_string(k) + " to " + std::to_string(k + 2) + " out of range");

  Start_Build();
  Put21489(0, OD::KEL5000_Mod_Fct1);
  Put21489(1, OD::IO_definition);
  Put21489(2, OD::Mpx_Mode);
  Put21489(3, OD::Mpx5000_Mode_1);
  for (int i = 1; i <= 4; ++i) Put21489(3 + i, OD::KEL5000_Group_Mode[static_cast<std::size_t>(i)]);
  Put21489(8, OD::Trigger_Mode);
  Put21489(9, OD::Pre_Trigger_Nb_Profiles);
  Put21489(10, Times_Ten(OD::Trigger_Wait_ms));
  Put21489(11, OD::KEL5000_Mod_Fct2);
  Put21489(12, 0);
  Put21489(13, OD::Freq_Osc_DDS);
  Put21489(14, OD::Current_Channel);
  Put21489(15, OD::KEL5000_Dbg_1);

  // One cursor gate is read once and sent for every channel.
  const Integer Cursor_Gate = Plot_Cursor_Gate();
  for (int Ch = 1; Ch <= Nb_Ch; ++Ch) {
    const Integer Values[Nb_21489_Groups] = {
        Slot(Ch, 126), Slot(Ch, 5),  Slot(Ch, 17), Slot(Ch, 14), Slot(Ch, 10),
        Phase_Scale(Slot(Ch, 15)),   Amplitude_Shift(Slot(Ch, 21)),
        Slot(Ch, 18),  Slot(Ch, 13), Slot(Ch, 9),  Slot(Ch, 8),  Slot(Ch, 31),
        Slot(Ch, 16),  0,            Slot(Ch, 0),  Slot(Ch, 60), Slot(Ch, 19),
        Slot(Ch, 51),  Slot(Ch, 6),  Slot(Ch, 113), Slot(Ch, 58), Cursor_Gate,
        Exact_Angle_Code(Slot(Ch, 15)), 0};
    for (int g = 0; g < Nb_21489_Groups; ++g) {
      if (g == 22 && Values[g] == 0) continue;  // unknown angle: word kept
      Put21489(Word_21489(g, Ch), Values[g]);
    }
  }
  Put_Tgc_Words(Put21489, First_21489_Tgc_Word, Nb_Ch);

  // This runs after the per-channel groups, so it overwrites receivers k..k+2. All three get
  // transducer 1's first gate; each gets its own phase and shift from block k's slots 73..78, and
  // all take block k's threshold.
  if (MD) {
    const Integer Phase[3] = {Phase_Scale(Slot(k, 73)), Phase_Scale(Slot(k, 74)), Phase_Scale(Slot(k, 75))};
    const Integer Shift[3] = {Amplitude_Shift(Slot(k, 76)), Amplitude_Shift(Slot(k, 77)), Amplitude_Shift(Slot(k, 78))};
    for (int r = 0; r < 3; ++r) {
      Put21489(Word_21489(9, k + r), OD::MD_Indice_First_Gate_Tr1);
      Put21489(Word_21489(5, k + r), Phase[r]);
      Put21489(Word_21489(6, k + r), Shift[r]);
      Put21489(Word_21489(7, k + r), Slot(k, 18));
    }
  }
  return Finish_Build(Routine, Sharc21489_Table_Words);
}

}  // namespace Sharc
