// Profile_Record: stored profile record, section types, record builder and parser.
#include "Profile_Record.h"

#include <array>
#include <cstring>
#include <initializer_list>

#include "Orva_Data.h"

namespace Profile_Record {

namespace {

// One entry per data-type code: the name shown, a family number that Fill_Measured_Data_Tables
// copies as the code's compatibility group, and the bytes per value (0 for the diameter, depth and
// unused codes).
struct TType_Info {
  const char* Text;
  int Family;
  int Element_Bytes;
};

// Indexed directly by data-type code 0..30; codes 26 and 27 are empty. Every reader checks Code
// against Last_Data_Type before indexing.
const std::array<TType_Info, 31> Type_Table = {{
    {"Coded velocity", 1, 1},
    {"Echo", 2, 1},
    {"Energy", 2, 1},
    {"Power spectrum", 3, 1},
    {"Phase in deg", 4, 1},
    {"Sound speed", 5, 2},
    {"Coded Doppler frequency", 6, 1},
    {"Coded Doppler frequency from TR1", 6, 1},
    {"Coded Doppler frequency from TR2", 6, 1},
    {"Coded Doppler frequency from TR3", 6, 1},
    {"Coded echo from TR1", 2, 1},
    {"Coded echo from TR2", 2, 1},
    {"Coded echo from TR3", 2, 1},
    {"Coded energy from TR1", 2, 1},
    {"Coded energy from TR2", 2, 1},
    {"Coded energy from TR3", 2, 1},
    {"Velocity in mm/s * 10", 1, 2},
    {"Velocity in mm/s", 1, 2},
    {"Flowrate in ml/min", 11, 4},
    {"Diameter in mm*10", 12, 0},
    {"Coded frequency of reference profile", 6, 1},
    {"Coded frequency of reference profile TR1", 6, 1},
    {"Coded frequency of reference profile TR2", 6, 1},
    {"Coded frequency of reference profile TR3", 6, 1},
    {"Frequency in Hz*10", 6, 2},
    {"Depth in mm*10", 14, 0},
    {"", 0, 0},
    {"", 0, 0},
    {"TGC value", 7, 1},
    {"IQ value", 8, 2},
    {"Phase in deg*10", 4, 2},
}};

// Linear search of the short list; true on the first match.
bool In(int V, std::initializer_list<int> L) {
  for (int x : L)
    if (x == V) return true;
  return false;
}

}  // namespace

// The text table is built once, on the first call. Codes 0..100 are accepted, and those above
// Last_Data_Type give an empty text. Any other code returns a function-static empty string, so the
// reference is valid in every case.
const std::string& Data_Type_Text(int Code) {
  static const std::array<std::string, 101> Texts = [] {
    std::array<std::string, 101> T{};
    for (int i = 0; i <= Last_Data_Type; ++i) T[i] = Type_Table[i].Text;
    return T;
  }();
  static const std::string Empty;
  return (Code >= 0 && Code <= 100) ? Texts[Code] : Empty;
}

// Family 0 for any code outside the table.
int Data_Type_Family(int Code) { return (Code >= 0 && Code <= Last_Data_Type) ? Type_Table[Code].Family : 0; }

int Data_Type_Element_Bytes(int Code) {
  return (Code >= 0 && Code <= Last_Data_Type) ? Type_Table[Code].Element_Bytes : 0;
}

// The types that hold values in physical units (mm/s, ml/min, Hz*10, deg*10); Sections_For_Mode
// marks its reserved sections of these types as calibrated.
bool Is_Calibrated_Type(int Code) { return In(Code, {16, 17, 18, 24, 30}); }

void Fill_Measured_Data_Tables() {
  for (int i = 0; i <= 100; ++i) {
    Orva_Data::Measured_Data_Txt[i] = Data_Type_Text(i);
    Orva_Data::Measured_Data_Compatibility[i] = Data_Type_Family(i);
  }
}

// 13 selects bits 0, 2 and 3 of the control word. Dual PRF is bit 0 alone among them, and the jump
// is bits 0 and 2. Example: 0x07081430 & 13 = 0, which is neither.
bool Dual_Prf_Active(int A) { return (A & 13) == 1; }
bool Jump_Active(int A) { return (A & 13) == 5; }

// A snapshot of the globals that Sections_For_Mode reads, so a plan can be computed for the
// present mode or for a mode given by the caller.
TRecord_Mode Current_Record_Mode() {
  using namespace Orva_Data;
  TRecord_Mode M;
  M.Measured_Data = Measured_Data;
  M.Nb_Gates = Nb_Gates;
  M.Aliasing_Ctrl_1 = Aliasing_Ctrl_1;
  M.Mpx_Mode = Mpx_Mode;
  M.Kel_Model = Kel_Model;
  M.Nb_Tir_FFT = Nb_Tir_FFT;
  M.Sound_Speed_Mode_Fct = Sound_Speed_Mode_Fct;
  M.Acqui_IQ_Nb_Gates = Acqui_IQ_Nb_Gates;
  M.Acqui_IQ_Nprf = Acqui_IQ_Nprf;
  M.KEL4000_Mod_Fct1 = KEL4000_Mod_Fct1;
  M.KEL5000_Dbg_1 = KEL5000_Dbg_1;
  return M;
}

// Gives the sections a record of mode M holds, in order, as type, byte count and calibrated flag.
// An unknown mode gives an empty plan, and a negative gate count counts as 0. Example: mode 30
// with dual PRF and 100 gates gives 0, 20 or 21, 1, 1, all of 100 bytes, then a calibrated 17 of
// 200 bytes.
std::vector<TSection_Plan> Sections_For_Mode(const TRecord_Mode& M) {
  std::vector<TSection_Plan> P;
  const int Md = M.Measured_Data;
  const int G = M.Nb_Gates > 0 ? M.Nb_Gates : 0;
  const bool DP = Dual_Prf_Active(M.Aliasing_Ctrl_1);
  const bool JP = Jump_Active(M.Aliasing_Ctrl_1);
  auto Add = [&P](int Type, int N, bool Cal = false) {
    P.push_back(TSection_Plan{static_cast<std::uint8_t>(Type), N, Cal});
  };

  // 1. First section.
  int First;
  if (In(Md, {0, 30, 31, 32, 33, 34, 36, 37, 50}))
    First = 0;
  else if (In(Md, {1, 6, 35, 38}))
    First = 1;
  else if (In(Md, {2, 39}))
    First = 2;
  else if (Md == 5)
    First = 6;
  else if (In(Md, {40, 42, 43, 60, 62, 63}))
    First = 7;
  else if (In(Md, {41, 61}))
    First = 10;
  else if (Md == 29) {
    // IQ mode has 4 bytes per value. Model 5000 counts Nprf or gates depending on bit 31 of
    // KEL5000_Dbg_1; model 4000 with bit 27 or 28 set counts gates only; any other case counts
    // gates x Nprf. Example: 10 gates and Nprf 8 give 320.
    const unsigned long long Dbg = static_cast<std::uint32_t>(M.KEL5000_Dbg_1);
    long long N;
    if (M.Kel_Model == 5000)
      N = (Dbg & 0x80000000u) ? 4LL * M.Acqui_IQ_Nprf : 4LL * M.Acqui_IQ_Nb_Gates;
    else if (M.Kel_Model == 4000 && (static_cast<std::uint32_t>(M.KEL4000_Mod_Fct1) & ((1u << 27) | (1u << 28))))
      N = 4LL * M.Acqui_IQ_Nb_Gates;
    else
      N = 4LL * M.Acqui_IQ_Nb_Gates * M.Acqui_IQ_Nprf;
    // Computed in 64 bits, so the product cannot wrap before this check. A length that would not
    // fit one section in the largest record gives an empty plan.
    if (N < 0 || N > Max_Record_Length - Min_Record_Length - Section_Header_Bytes) return {};
    Add(29, static_cast<int>(N));
    return P;
  } else if (Md == 4) {
    // Sound speed: phase view, measured view (count + values), or echo.
    if (M.Sound_Speed_Mode_Fct == 1)
      Add(1, G);
    else if (M.Sound_Speed_Mode_Fct == 3)
      Add(5, 2 + 2 * (M.Sound_Speed_Nb_Measures > 0 ? M.Sound_Speed_Nb_Measures : 0));
    else
      Add(4, G);  // phase view; the calibration view records the phases too
    return P;
  } else {
    return {};
  }
  Add(First, G);

  // 2. Dual-PRF reference of the first section.
  if (DP) {
    // For velocity or frequency first sections the reference is type 20, or type 21 when bit 2 of
    // Mpx_Mode is set. For echo or energy first sections the first type is repeated.
    if (In(Md, {0, 5, 30, 31, 33, 36, 37, 40, 42, 43, 50, 60, 62, 63}))
      Add((M.Mpx_Mode & 4) ? 21 : 20, G);
    else if (In(Md, {1, 2, 38, 39, 41, 61}))
      Add(First, G);
  }

  // 3. Second section.
  if (Md == 34 || Md == 35) return P;  // gain bytes go to the gain table, not the record
  if (Md >= 30) {
    int Second = -1, N = G;
    if (Md == 30) Second = 1;
    if (Md == 31) Second = 2;
    // The spectrum section is sized by the FFT shot count, not by the gate count.
    if (Md == 32) { Second = 3; N = M.Nb_Tir_FFT; }
    if (In(Md, {40, 42, 43, 60, 62, 63})) Second = 8;
    if (In(Md, {41, 61})) Second = 11;
    if (Second >= 0) Add(Second, N);
    // 4. Its dual-PRF reference.
    if (DP) {
      if (Md == 30) Add(1, G);
      if (Md == 31) Add(2, G);
      if (In(Md, {40, 42, 43, 60, 62, 63})) Add(22, G);
      if (In(Md, {41, 61})) Add(11, G);
    }
  }

  // 5. Third receiver.
  if (Md >= 60 && Md <= 63) {
    // Modes 60 to 63 add a third receiver's section, type 12 for mode 61 and type 9 otherwise,
    // plus its own dual-PRF reference.
    const int Third = Md == 61 ? 12 : 9;
    Add(Third, G);
    if (DP) Add(Md == 61 ? 12 : 23, G);
  }

  // 6. Reserved calibrated sections.
  const bool Corr = DP || JP;
  if ((In(Md, {0, 30, 31, 33, 37, 50}) && Corr) || (Md == 5 && DP)) Add(17, 2 * G, true);
  if (Md == 36) {
    if (Corr) Add(17, 2 * G, true);
    Add(18, 4, true);
  }
  if (Md == 40 && Corr) for (int i = 0; i < 2; ++i) Add(24, 2 * G, true);
  if (Md == 60 && Corr) for (int i = 0; i < 3; ++i) Add(24, 2 * G, true);
  if (Md == 42) for (int i = 0; i < 2; ++i) Add(17, 2 * G, true);
  if (Md == 62) for (int i = 0; i < 3; ++i) Add(17, 2 * G, true);
  if (Md == 43) { Add(17, 2 * G, true); Add(30, 2 * G, true); }
  if (Md == 63) { Add(17, 2 * G, true); Add(30, 2 * G, true); Add(30, 2 * G, true); }
  return P;
}

// Min_Record_Length plus a header and the data for each section. Summed in 64 bits, and 0 both for
// an empty plan and for a length above Max_Record_Length.
int Record_Length(const std::vector<TSection_Plan>& Plan) {
  if (Plan.empty()) return 0;
  long long L = Min_Record_Length;
  for (const TSection_Plan& S : Plan) L += Section_Header_Bytes + S.Nb_Bytes;
  return L > Max_Record_Length ? 0 : static_cast<int>(L);
}

// Writes the layout Parse_Record reads: a 16-bit length, then each section as 16-bit count, type
// byte and data, then a 14-byte tail. The tail holds a zero end mark, time stamp, block number,
// mark, sync status, a zero byte, the channel and the length again. Returns the length, or -1 with
// nothing written.
int Build_Record(std::uint8_t* Dst, std::size_t Capacity, const std::vector<TSection_Data>& Sections,
                 const TRecord_Trailer& T) {
  long long L = Min_Record_Length;
  for (const TSection_Data& S : Sections) {
    // The section count field is 16 bits, so a section above 0xFFFF bytes, or a negative one, is
    // refused.
    if (S.Nb_Bytes < 0 || S.Nb_Bytes > 0xFFFF) return -1;
    L += Section_Header_Bytes + S.Nb_Bytes;
  }
  if (Dst == nullptr || L > Max_Record_Length || static_cast<std::size_t>(L) > Capacity) return -1;
  std::uint8_t* P = Dst;
  Put_U16(P, static_cast<std::uint16_t>(L));
  P += 2;
  for (const TSection_Data& S : Sections) {
    Put_U16(P, static_cast<std::uint16_t>(S.Nb_Bytes));
    P[2] = S.Data_Type;
    P += 3;
    // A section with no data is written as zeros of its stated length, so its space is still
    // reserved.
    if (S.Data != nullptr && S.Nb_Bytes > 0)
      std::memcpy(P, S.Data, static_cast<std::size_t>(S.Nb_Bytes));
    else
      std::memset(P, 0, static_cast<std::size_t>(S.Nb_Bytes));
    P += S.Nb_Bytes;
  }
  Put_U16(P, 0);
  Put_U32(P + 2, T.Time_Stamp);
  Put_U16(P + 6, T.No_Block);
  P[8] = T.Mark;
  P[9] = T.Sync_Status;
  P[10] = 0;
  P[11] = T.Channel;
  Put_U16(P + 12, static_cast<std::uint16_t>(L));
  return static_cast<int>(L);
}

// Out is reset first, and its Length stays 0 unless the whole record checks. The length word must
// fit in Available and match the copy in the last two bytes. The sections must end exactly at the
// zero end mark. Returns 0 or -1.
int Parse_Record(const std::uint8_t* Src, std::size_t Available, TParsed_Record& Out) {
  Out = TParsed_Record{};
  if (Src == nullptr || Available < static_cast<std::size_t>(Min_Record_Length)) return -1;
  const int L = Get_U16(Src);
  if (L < Min_Record_Length || static_cast<std::size_t>(L) > Available) return -1;
  if (Get_U16(Src + L - 2) != L) return -1;
  const int End_Mark = L - Tail_Bytes;
  int Pos = Header_Bytes;
  while (Pos != End_Mark) {
    // Each section is refused when its header or its data would cross the end mark, so Pos can
    // never step past End_Mark and the loop ends.
    if (Pos + Section_Header_Bytes > End_Mark) return -1;
    const int N = Get_U16(Src + Pos);
    if (Pos + Section_Header_Bytes + N > End_Mark) return -1;
    Out.Sections.push_back(TParsed_Section{Src[Pos + 2], Pos + Section_Header_Bytes, N});
    Pos += Section_Header_Bytes + N;
  }
  if (Get_U16(Src + End_Mark) != 0) {
    Out.Sections.clear();
    return -1;
  }
  Out.Length = L;
  Out.Trailer.Time_Stamp = Get_Time_Stamp(Src);
  Out.Trailer.No_Block = Get_No_Block(Src);
  Out.Trailer.Mark = Get_Mark_Byte(Src);
  Out.Trailer.Sync_Status = Get_Sync_Status(Src);
  Out.Trailer.Channel = Get_Channel(Src);
  return 0;
}

std::uint16_t Get_Length(const std::uint8_t* Rec) { return Get_U16(Rec); }
// Each tail field is found from the record's own length word, at the offsets Build_Record writes,
// so Rec must point at the first byte of a record whose length is correct.
std::uint32_t Get_Time_Stamp(const std::uint8_t* Rec) { return Get_U32(Rec + Get_U16(Rec) - 12); }
std::uint16_t Get_No_Block(const std::uint8_t* Rec) { return Get_U16(Rec + Get_U16(Rec) - 8); }
std::uint8_t Get_Mark_Byte(const std::uint8_t* Rec) { return Rec[Get_U16(Rec) - 6]; }
std::uint8_t Get_Sync_Status(const std::uint8_t* Rec) { return Rec[Get_U16(Rec) - 5]; }
std::uint8_t Get_Channel(const std::uint8_t* Rec) { return Rec[Get_U16(Rec) - 3]; }
void Set_Mark_Byte(std::uint8_t* Rec, std::uint8_t Mark) { Rec[Get_U16(Rec) - 6] = Mark; }

}  // namespace Profile_Record
