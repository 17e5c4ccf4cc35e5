// The ranges of the parameter-block slots; see Parameter_Ranges.h.
#include "Parameter_Ranges.h"

#include <climits>
#include <iterator>

namespace Parameter {

namespace {

// The bounds are those of the operator's controls (value buttons, drop-down lists)
// and of what the derivation and the instrument accept. The upper bounds of counts
// and times keep the products formed from them (time between profiles, record
// sizes, buffer indices) inside 32 bits and the waits finite.
constexpr TPara_Slot_Range Ranges[] = {
    {0, 450, 10500, "Freq_Emi"},                   // kHz, the emission-frequency button
    {2, 1, 1500, "User_Depth"},                    // mm, the depth button's largest limit
    {3, 1, 100'000'000, "User_Velocity"},          // 1/100 mm/s
    {4, 0, 1000, "Quality"},
    {5, 64, 100'000, "Prf_Periode_us"},            // Btn_Prf minimum, Prf_Periode_Max_us
    {7, 0, 2, "US_Power_Level"},                   // "Low", "Medium", "High"
    {8, 1, 255, "Burst_Length"},                   // carrier cycles
    {9, 0, 1'000'000, "Indice_First_Gate"},        // A/D samples after the emission
    {10, 0, 119, "Skip_Gate"},                     // Skip_Gate_Min .. Skip_Gate_Max
    {13, 4, 1000, "Nb_Gates"},                     // Btn_Nb_Gates, Nb_Gates_max
    {14, 1, 512, "Nprf"},                          // Btn_Nprf
    {15, 1, 6284, "Scale_Angle"},                  // 1/1000 rad, at most 2 pi
    {17, 0, 512, "Nstb"},                          // settling emissions
    {19, 100, 100'000, "Sound_Speed"},             // m/s, Btn_Sound_Speed_1
    {20, 0, 89, "Doppler_Angle"},                  // degrees, Btn_Doppler_Angle_1
    {21, 0, 1 << 24, "Module_Scale"},              // A/D units
    {24, 0, 255, "Tgc_Start"},                     // gain codes
    {25, 0, 255, "Tgc_End"},
    {27, 0, 5, "No_Flt_ispPAC"},                   // analog filter number
    {31, 0, 100, "Measured_Data"},                 // Measured_Data_Txt[0..100]
    {33, 1, 2'097'152, "Nb_Profiles_Max_In_Block"},  // Nb_Profiles_Max
    {35, 0, 2'097'152, "Pre_Trigger_Nb_Profiles"},
    {37, 0, 1000, "Moveaver_Used_Profiles"},
    {39, 0, 2'097'152, "Pre_Recorded_Nb_Profiles"},
    {47, 0, 86'400'000, "Trigger_Wait_ms"},        // at most a day
    {48, 0, 2'097'152, "Trigger_Nb_Profiles"},     // Btn_Trigger_Nb_Profiles
    {49, 0, 65536, "Trigger_Nb_Sequences"},        // Btn_Trigger_Nb_Sequences
    {51, 0, 2'097'152, "Mpx_Nb_Profiles"},
    {53, 0, 65536, "Mpx_Nb_Sequences"},            // Btn_Mpx_Nb_Sequences
    {54, 0, 1000, "Mediane_Used_Profiles"},
    {56, 0, 100, "Prf_Periode_us_Sweep_Range"},    // percent of the period
    {57, 0, 86'400'000, "Prf_Periode_us_Sweep_Time"},
    {63, 0, 31, "Tr_Data_Emi_Indice"},             // TR_Data[0..31]
    {64, 0, 31, "Tr_Data_Rec_Indice"},
    {83, 0, 16, "Current_Channel"},            // 0 in blocks written before start-up
    {88, 0, 100'000, "Interog_Periode_ms"},
    {90, 0, 1'000'000, "Acqui_IQ_Nprf"},
    {91, 0, 1000, "Acqui_IQ_Nb_Gates"},
    {94, 0, 2048, "Cursor_On_Gate[1]"},
    {95, 0, 2048, "Cursor_On_Gate[2]"},
    {96, 0, 2048, "Cursor_On_Gate[3]"},
    {97, 0, 2048, "Cursor_On_Gate[4]"},
    {110, 0, 100'000, "Adapt_PRF_Step"},           // us
    {115, 0, 100'000, "Sound_Speed_wall"},         // m/s
    {117, 0, 100'000, "Sound_Speed_Couplant"},     // m/s
    {131, 0, 1000, "Nb_Gates_Desired"},
};

constexpr bool Sorted() {
  for (std::size_t i = 1; i < std::size(Ranges); ++i)
    if (Ranges[i].Slot <= Ranges[i - 1].Slot) return false;
  return true;
}
static_assert(Sorted(), "the table is in slot order, one line per slot");
static_assert(Ranges[std::size(Ranges) - 1].Slot < Orva_Data::Para_Block_Size);

}  // namespace

const TPara_Slot_Range* Para_Slot_Ranges(int& Count) {
  Count = static_cast<int>(std::size(Ranges));
  return Ranges;
}

bool Check_Para_Block(const Integer* Block, int& Bad_Slot) {
  Bad_Slot = -1;
  if (Block == nullptr) return false;
  for (const TPara_Slot_Range& R : Ranges) {
    const Integer V = Block[R.Slot];
    if (V < R.Min || V > R.Max) {
      Bad_Slot = R.Slot;
      return false;
    }
  }
  // The spectrum word: 64, 128, 256 or 512 emissions in bits 0 to 11.
  const Integer Fft = Block[58] & 0xFFF;
  if (Fft != 64 && Fft != 128 && Fft != 256 && Fft != 512) {
    Bad_Slot = 58;
    return false;
  }
  return true;
}

bool In_Para_Range(int Slot, Integer Value) {
  for (const TPara_Slot_Range& R : Ranges)
    if (R.Slot == Slot) return Value >= R.Min && Value <= R.Max;
  return true;
}

String Para_Slot_Name(int Slot) {
  if (Slot == 58) return "FFT_Ctrl_1";
  for (const TPara_Slot_Range& R : Ranges)
    if (R.Slot == Slot) return R.Name;
  return "slot " + std::to_string(Slot);
}

}  // namespace Parameter
