// The ranges of the parameter-block slots; see Parameter_Ranges.h.
#include "Parameter_Ranges.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <iterator>
#include <limits>

namespace Parameter {

namespace {

// The bounds are those of the operator's controls (value buttons, drop-down lists)
// and of what the derivation and the instrument accept. The upper bounds of counts
// and times keep the products formed from them (time between profiles, record
// sizes, buffer indices) inside 32 bits and the waits finite.
constexpr TPara_Slot_Range Ranges[] = {
    {0, 450, 10500, "Freq_Emi", "US Frequency"},                   // kHz, the emission-frequency button
    {2, 1, 1500, "User_Depth", "Depth"},                    // mm, the depth button's largest limit
    {3, 1, 100'000'000, "User_Velocity", "Velocity scale"},          // 1/100 mm/s
    {4, 0, 1000, "Quality", "Quality"},
    {5, 64, 300'000, "Prf_Periode_us", "PRF"},  // Btn_Prf minimum; VIZ 3D: 3 emissions of Prf_Periode_Max_us
    {7, 0, 2, "US_Power_Level", "Emitting power"},                   // "Low", "Medium", "High"
    {8, 1, 255, "Burst_Length", "Burst length"},                   // carrier cycles
    {9, 0, 1'000'000, "Indice_First_Gate", "First gate depth"},        // A/D samples after the emission
    {10, 0, 119, "Skip_Gate", "Resolution"},                     // Skip_Gate_Min .. Skip_Gate_Max
    {13, 4, 1000, "Nb_Gates", "Nb of gates"},                     // Btn_Nb_Gates, Nb_Gates_max
    {14, 1, 512, "Nprf", "Emissions/profile"},                          // every emissions button
    {15, 1, 6284, "Scale_Angle", "Scale angle"},                  // 1/1000 rad, at most 2 pi
    {17, 0, 512, "Nstb", "Settling emissions"},                          // settling emissions
    {19, 100, 100'000, "Sound_Speed", "Sound speed"},             // m/s, Btn_Sound_Speed_1
    {20, 0, 89, "Doppler_Angle", "Doppler angle"},                  // degrees, Btn_Doppler_Angle_1
    {21, 0, 1 << 24, "Module_Scale", "Module scale"},              // A/D units
    {24, 0, 255, "Tgc_Start", "TGC start"},                     // gain codes
    {25, 0, 255, "Tgc_End", "TGC end"},
    {27, 0, 5, "No_Flt_ispPAC", "Analog filter"},                   // analog filter number
    {31, 0, 100, "Measured_Data", "Measured data"},                 // Measured_Data_Txt[0..100]
    {33, 1, 2'097'152, "Nb_Profiles_Max_In_Block", "Profiles in a block"},  // Nb_Profiles_Max
    {35, 0, 2'097'152, "Pre_Trigger_Nb_Profiles", "Pre Trigger"},
    {37, 0, 1000, "Moveaver_Used_Profiles", "Moving average"},
    {39, 0, 2'097'152, "Pre_Recorded_Nb_Profiles", "Pre-recorded profiles"},
    {47, 0, 86'400'000, "Trigger_Wait_ms", "After trigger wait"},        // at most a day
    {48, 0, 2'097'152, "Trigger_Nb_Profiles", "Trigger profiles"},     // Btn_Trigger_Nb_Profiles
    {49, 0, 65536, "Trigger_Nb_Sequences", "Trigger sequences"},        // Btn_Trigger_Nb_Sequences
    {51, 0, 2'097'152, "Mpx_Nb_Profiles", "Nb profiles"},
    {53, 0, 1'000'000, "Mpx_Nb_Sequences", "Nb sequences"},      // Btn_Mpx5000_Nb_Sequences
    {54, 0, 1000, "Mediane_Used_Profiles", "Median filter"},
    {56, 0, 100, "Prf_Periode_us_Sweep_Range", "PRF sweep range"},    // percent of the period
    {57, 0, 86'400'000, "Prf_Periode_us_Sweep_Time", "PRF sweep time"},
    {63, 0, 31, "Tr_Data_Emi_Indice", "Emitting probe"},             // TR_Data[0..31]
    {64, 0, 31, "Tr_Data_Rec_Indice", "Receiving probe"},
    {83, 0, 16, "Current_Channel", "Channel"},            // 0 in blocks written before start-up
    {88, 0, 100'000, "Interog_Periode_ms", "Interrogation period"},
    {90, 0, 1'000'000, "Acqui_IQ_Nprf", "IQ emissions"},
    {91, 0, 1000, "Acqui_IQ_Nb_Gates", "IQ gates"},
    {94, 0, 2048, "Cursor_On_Gate[1]", "Cursor 1"},
    {95, 0, 2048, "Cursor_On_Gate[2]", "Cursor 2"},
    {96, 0, 2048, "Cursor_On_Gate[3]", "Cursor 3"},
    {97, 0, 2048, "Cursor_On_Gate[4]", "Cursor 4"},
    {110, 0, 100'000, "Adapt_PRF_Step", "PRF step increment"},           // us
    {115, 0, 100'000, "Sound_Speed_wall", "Sound speed in wall"},         // m/s
    {117, 0, 100'000, "Sound_Speed_Couplant", "Sound speed in couplant"},     // m/s
    {131, 0, 1000, "Nb_Gates_Desired", "Desired gates"},
};

constexpr bool Sorted() {
  for (std::size_t i = 1; i < std::size(Ranges); ++i)
    if (Ranges[i].Slot <= Ranges[i - 1].Slot) return false;
  return true;
}
static_assert(Sorted(), "the table is in slot order, one line per slot");
static_assert(Ranges[std::size(Ranges) - 1].Slot < Orva_Data::Para_Block_Size);

// The spectrum word: 64, 128, 256 or 512 emissions in bits 0 to 11.
bool Fft_Slot_Bad(const Integer* Block) {
  const Integer Fft = Block[58] & 0xFFF;
  return Fft != 64 && Fft != 128 && Fft != 256 && Fft != 512;
}

}  // namespace

// The value buttons that set a slot, each with the factor from its unit to the
// slot's (the handlers store Round(Scale x value), Int_Of for a factor 1).
constexpr TPara_Button Buttons[] = {
    {"Btn_Depth", 2, 1},                     // mm
    {"Btn_User_Velocity", 3, 100},           // mm/s
    {"Btn_Prf", 5, 1},                       // us
    {"Btn_Prf_2", 5, 1},
    {"Btn_MD_Prf", 5, 1},
    {"Btn_MD_Prf_2", 5, 1},
    {"Btn_Nb_Gates", 13, 1},
    {"Btn_MD_Nb_Gates", 13, 1},
    {"Btn_MD_Nb_Gates_2", 13, 1},
    {"Btn_Nprf", 14, 1},
    {"Btn_Nprf_2", 14, 1},
    {"Btn_MD_Nprf", 14, 1},
    {"Btn_MD_Nprf_2", 14, 1},
    {"Btn_Sound_Speed_1", 19, 1},            // m/s
    {"Btn_Sound_Speed_2", 19, 1},
    {"Btn_MD_Sound_Speed", 19, 1},
    {"Btn_Doppler_Angle_1", 20, 1},          // degrees
    {"Btn_Doppler_Angle_2", 20, 1},
    {"Btn_Trigger_Wait", 47, 1},             // ms
    {"Btn_Mpx_Nb_Profiles", 51, 1},
    {"Btn_Mpx5000_Nb_Profiles", 51, 1},
    {"Btn_Mpx_Nb_Sequences", 53, 1},
    {"Btn_Mpx5000_Nb_Sequences", 53, 1},
    {"Btn_KEL4000_Interog_Periode", 88, 1},  // ms
    {"Btn_Adapt_PRF_Step", 110, 1},          // us
    {"Btn_Sound_Speed_Wall", 115, 1},        // m/s
    {"Btn_Sound_Speed_Couplant", 117, 1},    // m/s
    {"Btn_Nb_Gates_Desired", 131, 1},
};

constexpr bool Buttons_Set_Listed_Slots() {
  for (const TPara_Button& B : Buttons) {
    bool Found = false;
    for (const TPara_Slot_Range& R : Ranges) Found = Found || R.Slot == B.Slot;
    if (!Found || !(B.Scale > 0)) return false;
  }
  return true;
}
static_assert(Buttons_Set_Listed_Slots(), "every button sets a slot of the table, with a positive factor");

const TPara_Slot_Range* Para_Slot_Ranges(int& Count) {
  Count = static_cast<int>(std::size(Ranges));
  return Ranges;
}

const TPara_Slot_Range* Para_Slot_Range(int Slot) {
  for (const TPara_Slot_Range& R : Ranges)
    if (R.Slot == Slot) return &R;
  return nullptr;
}

const TPara_Button* Para_Buttons(int& Count) {
  Count = static_cast<int>(std::size(Buttons));
  return Buttons;
}

bool Para_Button_Range(const String& Name, double& Min, double& Max) {
  for (const TPara_Button& B : Buttons) {
    if (Name != B.Button) continue;
    const TPara_Slot_Range& R = *Para_Slot_Range(B.Slot);
    // The slot's bounds are whole numbers: every value within them in the button's
    // unit rounds to a whole number within them.
    Min = R.Min / B.Scale;
    Max = R.Max / B.Scale;
    return true;
  }
  return false;
}

std::vector<int> Slots_Out_Of_Range(const Integer* Block) {
  std::vector<int> Bad;
  if (Block == nullptr) return Bad;
  for (const TPara_Slot_Range& R : Ranges)
    if (Block[R.Slot] < R.Min || Block[R.Slot] > R.Max) Bad.push_back(R.Slot);
  if (Fft_Slot_Bad(Block)) Bad.insert(std::upper_bound(Bad.begin(), Bad.end(), 58), 58);
  return Bad;
}

bool Check_Para_Block(const Integer* Block, int& Bad_Slot) {
  Bad_Slot = -1;
  if (Block == nullptr) return false;
  const std::vector<int> Bad = Slots_Out_Of_Range(Block);
  if (Bad.empty()) return true;
  Bad_Slot = Bad.front();
  return false;
}

Integer Held_In_Para_Range(int Slot, long long Value) {
  long long Min = std::numeric_limits<Integer>::min(), Max = std::numeric_limits<Integer>::max();
  if (const TPara_Slot_Range* R = Para_Slot_Range(Slot)) Min = R->Min, Max = R->Max;
  return static_cast<Integer>(std::clamp(Value, Min, Max));
}

std::vector<int> Hold_In_Range(Integer* Block) {
  const std::vector<int> Bad = Slots_Out_Of_Range(Block);
  for (const int Slot : Bad) {
    Integer& V = Block[Slot];
    if (Slot == 58) {
      const Integer N = V & 0xFFF;
      const Integer Held = N < 96 ? 64 : N < 192 ? 128 : N < 384 ? 256 : 512;
      V = (V & ~Integer{0xFFF}) | Held;
      continue;
    }
    if (const TPara_Slot_Range* R = Para_Slot_Range(Slot)) V = std::clamp(V, R->Min, R->Max);
  }
  return Bad;
}

namespace {

// The bits of the mode words that the program defines.
constexpr std::uint32_t Trigger_Mode_Bits = 0x3F | 1u << 7 | 0x7Fu << 11;  // 0-5, 7, 11-17
constexpr std::uint32_t Mpx_Mode_Bits = 0x3FFF | 0x7Fu << 16 | 3u << 30;    // 0-13, 16-22, 30, 31
constexpr std::uint32_t Mpx5000_Mode_1_Bits = 0x1FFFFF | 0xFu << 26;       // 0-20, 26-29
constexpr std::uint32_t IO_Definition_Bits = 0xF | 0xFu << 8 | 1u << 15 | 1u << 17;
// The model 5000's acquisition modes: 0 single channel, 1 simultaneous in a group,
// 2 sequential, 3 VIZ 2D, 4 VIZ 3D, 5 complex.
constexpr Integer Kel5000_Last_Mode = 5;

bool Bits_Within(Integer Word, std::uint32_t Bits) { return (static_cast<std::uint32_t>(Word) & ~Bits) == 0; }
bool At_Most_One_Of(Integer Word, std::uint32_t Bits) {
  return std::popcount(static_cast<std::uint32_t>(Word) & Bits) <= 1;
}

}  // namespace

bool Word_Valid(TWord Word, Integer Value) {
  switch (Word) {
    case TWord::Trigger_Mode_Word:
      // Bits 11-13 (when to wait for the trigger) and 14-15 (how the multiplexer
      // steps with it) each name one choice.
      return Bits_Within(Value, Trigger_Mode_Bits) && At_Most_One_Of(Value, 7u << 11) &&
             At_Most_One_Of(Value, 3u << 14);
    case TWord::Mpx_Mode_Word: return Bits_Within(Value, Mpx_Mode_Bits);
    case TWord::KEL5000_Mod_Fct1_Word: return (Value & 15) <= Kel5000_Last_Mode;
    case TWord::Mpx5000_Mode_1_Word: return Bits_Within(Value, Mpx5000_Mode_1_Bits);
    case TWord::Group_Mode_Word: return Value >= 0 && Value <= 255;
    case TWord::IO_Definition_Word: return Bits_Within(Value, IO_Definition_Bits);
  }
  return false;
}

namespace {

constexpr TSetting_Field_Range Setting_Ranges[] = {
    {TSetting_Field::Record_Format, 0, 7, "Record_Format", "Record format"},
    // The playback's "ms" button goes from 1 to 100 s; 0, no wait, is kept from files
    // of earlier versions.
    {TSetting_Field::Cine_Waiting_Time, 0, 100'000, "Cine_Waiting_Time", "Playback wait"},
};

constexpr bool Setting_Ranges_In_Order() {
  for (std::size_t i = 0; i < std::size(Setting_Ranges); ++i)
    if (static_cast<std::size_t>(Setting_Ranges[i].Field) != i) return false;
  return true;
}
static_assert(Setting_Ranges_In_Order(), "one line per field, in the order of the enumeration");

}  // namespace

const TSetting_Field_Range* Setting_Field_Ranges(int& Count) {
  Count = static_cast<int>(std::size(Setting_Ranges));
  return Setting_Ranges;
}

const TSetting_Field_Range& Setting_Field_Range(TSetting_Field Field) {
  return Setting_Ranges[static_cast<std::size_t>(Field)];
}

bool In_Setting_Range(TSetting_Field Field, Integer Value) {
  const TSetting_Field_Range& R = Setting_Field_Range(Field);
  return Value >= R.Min && Value <= R.Max;
}

bool In_Para_Range(int Slot, Integer Value) {
  const TPara_Slot_Range* R = Para_Slot_Range(Slot);
  return R == nullptr || (Value >= R->Min && Value <= R->Max);
}

String Para_Slot_Name(int Slot) {
  if (Slot == 58) return "FFT_Ctrl_1";
  if (const TPara_Slot_Range* R = Para_Slot_Range(Slot)) return R->Name;
  return "slot " + std::to_string(Slot);
}

String Para_Slot_Words(int Slot) {
  if (Slot == 58) return "FFT emissions";
  if (const TPara_Slot_Range* R = Para_Slot_Range(Slot)) return R->Words;
  return Para_Slot_Name(Slot);
}

}  // namespace Parameter
