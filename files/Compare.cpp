// Compare: the comparison tool's curves and its panel side; see Compare.h.
#include "files/Compare.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/Kel_Init.h"
#include "files/Compare_Internal.h"
#include "files/RW_Settings.h"
#include "pack/Kel_Plot.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Compute.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"

using namespace Orva_Data;

namespace Compare {

// Slot 0 is never used, so slots 1..10 index directly. Every element starts as a free record
// (No_Curve -1, Multiply 1), which a plain zero initialisation would not give.
std::array<TCompPro, Nb_Slots + 1> CompPro = [] {
  std::array<TCompPro, Nb_Slots + 1> A;
  A.fill(Free_Record());
  return A;
}();
// Defined after CompPro in the same file, so it is initialised from the already filled array and
// also starts as eleven free records.
std::array<TCompPro, Nb_Slots + 1> CompPro_Saved = CompPro;
TCompPro_File CompPro_File{};
Integer CompPro_Nb_Curves = 0;
Integer Compare_Compatibility = 0;
Integer No_Curve_Edditing = 0;

TCompare_Links Links;

TCompare_Links::TCompare_Links() {
  // By default the links call straight into Kel_Init, so the engine updates run unless something
  // assigns other functions.
  Mpx_Orva_Update = [](int Mode) { return Kel_Init::Mpx_Orva_Update(Mode); };
  Update_And_Restart = [] { Kel_Init::Update_And_Restart(); };
}

// Assigning a freshly constructed object puts both default Kel_Init bindings back after they were
// replaced.
void Reset_Links() { Links = TCompare_Links{}; }

namespace {

// Looks a control up by name on the host panels. Every caller treats a null answer as a missing
// control and skips it.
template <class T>
T* Ctl(const String& Name) {
  return Panels::Host_Control<T>(Name);
}

void Show(const String& Name, bool V) {
  if (auto* C = Ctl<TControl>(Name)) C->SetVisible(V);
}

// An information box with a single Continue button. Its answer is returned, but the callers here
// ignore it.
int Message(const String& Title, const String& L1, const String& L2 = "") {
  return Services::Info.Show_Info(Title, L1, L2, "", "Continue");
}

// Both readers fall back to Default when the named value button does not exist, so Add_Curve still
// fills a record without the panel.
double Button_Value(const char* Name, double Default) {
  auto* B = Ctl<TNy_Value_Button>(Name);
  return B ? B->Value() : Default;
}
int Button_Int(const char* Name, int Default) {
  auto* B = Ctl<TNy_Value_Button>(Name);
  return B ? B->IntValue() : Default;
}

String Combo_Text(TComboBox* C) {
  // No selection, or an index past the item count, gives an empty string. Selected_Channel turns
  // that into channel 0, and Check_Curve_Selection treats it as no curve.
  if (C == nullptr || C->ItemIndex() < 0 || C->ItemIndex() >= C->Items()->Count()) return String();
  return C->Items()->Strings(C->ItemIndex());
}

// The channel named by the selected text of Combo_CompPro_Channel (0: none).
int Selected_Channel() { return StrToIntDef(Combo_Text(Ctl<TComboBox>("Combo_CompPro_Channel")), 0); }

// Channel Ch's parameters put in force as a replay shows a channel: its block as the
// file recorded it (the gates, the skip, the first gate, the emission period and
// phase scale its profiles were measured with), none of it derived again from the
// assisted mode's depth and velocity entries, and the block itself left as it is (the
// curve's conversion factors are taken from it).
void Channel_As_Recorded(int Ch) {
  // Set before the update, so that the update runs with channel Ch as the current one.
  Current_Channel = Ch;
  // The guard forces Cine_Mode on only for the update call. It puts back the earlier value when it
  // leaves scope, also if the update throws.
  struct TAs_Replay {
    const bool Was = Cine_Mode;
    TAs_Replay() { Cine_Mode = true; }
    ~TAs_Replay() { Cine_Mode = Was; }
  } As_Replay;
  Links.Mpx_Orva_Update(3);
}

// True when channel Ch has a record in block 1.
bool Has_Record_In_Block_1(int Ch) {
  Uti::TMem_Cursor C;
  // Channels below 1 short-circuit to false. The pointer search answers 0 only when it found a
  // record.
  return Ch >= 1 && Uti::Point_To_First_Profile_In_Block_For_Channel(C, 1, Ch) == 0;
}

}  // namespace

// ---- records ----

String Get_Short_String(const std::uint8_t* Field, int Room) {
  // The stored length byte is capped at Room, so a damaged length never reads past the field: a
  // length of 200 in a 32-byte legend reads 32 bytes.
  const int N = std::min<int>(Field[0], Room);
  return Uti::Decode_Text(Field + 1, static_cast<std::size_t>(N));
}

void Set_Short_String(std::uint8_t* Field, int Room, const String& S) {
  // The length byte and all Room data bytes are zeroed first, so the bytes beyond the new text
  // never keep an older, longer string.
  std::memset(Field, 0, static_cast<std::size_t>(Room) + 1);
  // The cut falls on a character boundary at or below Room bytes, so a multi-byte character that
  // would straddle the limit is left out whole.
  const std::size_t N = Uti::Utf8_Cut_Length(S, static_cast<std::size_t>(Room));
  Field[0] = static_cast<std::uint8_t>(N);
  std::memcpy(Field + 1, S.data(), N);
}

TCompPro Free_Record() {
  TCompPro C;
  // Zeroing the whole record also clears the padding fields. A free slot is then all zero apart
  // from the two fields set next.
  std::memset(&C, 0, sizeof C);
  C.No_Curve = -1;
  C.Multiply = 1.0;
  return C;
}

bool Used(const TCompPro& C) { return C.No_Curve != -1; }

// Scans the slots in order, so curves fill the lowest free slot. The answer 0 means all are used,
// since slot 0 is never a slot.
int First_Free_Slot() {
  for (int i = 1; i <= Nb_Slots; ++i)
    if (!Used(CompPro[static_cast<std::size_t>(i)])) return i;
  return 0;
}

// ---- the walk ----

namespace Detail {

// Bytes per sample of a section type: the listed types take 2 bytes, 18 and 29 take 4, and every
// other type takes 1. Locate_Section and the gate counting in Make_Curve step by this width.
int Sample_Width(int T) {
  switch (T) {
    case 4: case 16: case 17: case 19: case 24: case 25: case 30: return 2;
    case 18: case 29: return 4;
    default: return 1;
  }
}

// Sections start at byte 2: each is a u16 byte count N, a u8 type and N data bytes, and all must
// end by L - 14. The walk answers -4 on a null record, on Nc below 1, on a zero count before
// section Nc, or on a header or data that would cross that end.
int Locate_Section(const std::uint8_t* Rec, int L, int Nc, int Width, int From_Gate, bool Q, TSection_Place& S) {
  if (Rec == nullptr || Nc < 1) return -4;
  const int End = L - 14;  // the sections end before the closing zero and the trailer
  int P = 2;
  for (int i = 1;; ++i) {
    if (P + 3 > End) return -4;
    const int N = Profile_Record::Get_U16(Rec + P);
    if (N == 0 || P + 3 + N > End) return -4;
    if (i == Nc) {
      S.Type = Rec[P + 2];
      S.Type_Ofs = P + 2;
      S.Width = Width;
      S.Sec_End = P + 3 + N;
      // Example: a first section of 100 bytes puts the second header at 2 + 3 + 100 = 105. With
      // Width 4, From_Gate 3 and Q set, Ofs is 105 + 3 + 2 * 4 + 2 = 118. Gates below 1 count as
      // gate 1.
      S.Ofs = P + 3 + (std::max(From_Gate, 1) - 1) * Width + (Q ? 2 : 0);
      return 0;
    }
    P += 3 + N;
  }
}

// Steps N records of block B, whatever their channel. It answers false when the record it stands
// on has length 0, or when the one it lands on has. A step onto the end of the block therefore
// counts as a failure even though P has moved.
bool Advance_In_Block(std::uint8_t*& P, int B, std::int64_t N) {
  for (std::int64_t i = 0; i < N; ++i) {
    const int L = Uti::Record_Length_In_Block(P, B);
    if (L == 0) return false;
    P += L;
    if (Uti::Record_Length_In_Block(P, B) == 0) return false;
  }
  return true;
}

// Each of the N steps moves at least one record and goes on until it reaches a record of channel
// Ch. N = 0 leaves P where it is, and running out of the block on the way answers false.
bool Advance_In_Block_For_Channel(std::uint8_t*& P, int B, int Ch, std::int64_t N) {
  for (std::int64_t i = 0; i < N; ++i) {
    do {
      if (!Advance_In_Block(P, B, 1)) return false;
    } while (Uti::Get_No_Channel_In_Profile(P) != Ch);
  }
  return true;
}

}  // namespace Detail

using namespace Detail;

int Make_Curve(int c, int Nc) {
  // The slot number is checked before indexing. An out-of-range slot answers -2, like a missing
  // record.
  if (c < 1 || c > Nb_Slots) return -2;
  TCompPro& C = CompPro[static_cast<std::size_t>(c)];
  const int Ch = C.No_Channel;
  // 1. In playback the channel's parameters are brought into force first.
  if (Cine_Mode) {
    try {
      // In a multiplexed setup (Mpx_Mode bit 2) the used channels are counted from the mode's bits
      // first. Channel i is bit 3 + i, so bits 4 and 5 set give two channels.
      if (Mpx_Mode & 2) {
        Mpx_Nb_Used_Channels = 0;
        for (int i = 1; i <= Nb_Max_Channels; ++i)
          if (Mpx_Mode & (1u << (3 + i))) ++Mpx_Nb_Used_Channels;
        Links.Mpx_Orva_Update(3);
      } else {
        Links.Update_And_Restart();
      }
    } catch (...) {
      Services::Info.Err_Log(0, "In Compare.Make_Curve: the channel's parameters could not be applied");
    }
    Cine_Mode = false;
  }
  // Bits of CompPro_Mode: 16 selects an IQ comparison, 32 takes the trace across emissions instead
  // of across gates, and 64 picks Q instead of I, counting only together with 16.
  const bool IQ = CompPro_Mode & 16, Along_Emissions = CompPro_Mode & 32, Q = IQ && (CompPro_Mode & 64);
  // 2. Abscissae.
  std::int64_t N;
  // Bit 4 of Mpx_Mode takes precedence over the IQ choices. It uses the gate count, with MD_Depths
  // as the abscissae.
  if (Mpx_Mode & 4) {
    N = Nb_Gates;
  } else if (IQ && !Along_Emissions) {
    // Gates 5 to 20 give 16 points. A reversed range gives a negative count that the clamp turns
    // into 0 points, and the 64-bit sum cannot overflow.
    N = static_cast<std::int64_t>(C.To_Gate) - C.From_Gate + 1;
  } else if (IQ) {
    N = static_cast<std::int64_t>(C.To_Profile) - C.From_Profile + 1;
  } else {
    N = Nb_Gates;
  }
  N = std::clamp<std::int64_t>(N, 0, Max_Points);
  C.Nb_Points = static_cast<std::int32_t>(N);
  for (int k = 1; k <= N; ++k) {
    double X;
    // MD_Depths is read from index 1. Across gates, point k is gate From_Gate + k - 1, placed
    // (From_Gate + k - 2) resolution steps past Premier_Canal_mm. Across emissions the abscissa is
    // just the emission number k.
    if (Mpx_Mode & 4)
      X = MD_Depths[static_cast<std::size_t>(k)];
    else if (IQ && !Along_Emissions)
      X = (static_cast<double>(C.From_Gate) + k - 2) * Resolution_mm + Premier_Canal_mm;
    else if (IQ)
      X = k;
    else
      X = (k - 1) * Resolution_mm + Premier_Canal_mm;
    C.X[k - 1] = X;
  }
  // 3. The first record of the channel in From_Block.
  Uti::TMem_Cursor First;
  // Without a record of the channel in From_Block the answer is -2, with X and Nb_Points already
  // rewritten.
  if (Uti::Point_To_First_Profile_In_Block_For_Channel(First, C.From_Block, Ch) != 0) return -2;
  // 4.-7. The section and the samples' place (the same in every record of the channel).
  TSection_Place S;
  const int L0 = Uti::Record_Length_In_Block(First.Ptr, C.From_Block);
  // The section is located once, in the first record, and its offsets are reused for every later
  // record. A profile curve always starts at gate 1, an IQ curve at From_Gate.
  if (Locate_Section(First.Ptr, L0, Nc, Sample_Width(C.Data_Type), IQ ? C.From_Gate : 1, Q, S) != 0) return -4;
  TCurve_Walk W;
  W.Channel = Ch;
  W.From_Block = C.From_Block;
  W.To_Block = C.To_Block;
  W.From_Profile = C.From_Profile;
  W.To_Profile = C.To_Profile;
  const std::size_t Np = static_cast<std::size_t>(N);
  // A sample counts only when its Width bytes end inside the section. Otherwise, or when the
  // conversion fails, false comes back and V keeps its value.
  auto Sample = [&S](const std::uint8_t* Rec, std::size_t k, double& V, int Type) {
    const int Ofs = S.Ofs + static_cast<int>(k) * S.Width;
    return Ofs + S.Width <= S.Sec_End && Compute::Calibrated_Value(V, Rec, Ofs, Type);
  };
  if (!IQ) {
    // 8. One walk over the profiles, every gate summed on its own.
    std::vector<double> Sum(Np, 0.0);
    std::vector<std::int64_t> Count(Np, 0);
    const bool Reject = C.Zero_Rejected == 1;
    // Gates inside the section.
    const std::size_t Nk = std::min<std::size_t>(Np, static_cast<std::size_t>(std::max(S.Sec_End - S.Ofs, 0) / S.Width));
    auto Add = [&](std::size_t k, double V) {
      // With zero rejection, a 0 sample neither adds nor counts, so it does not pull the average
      // down.
      if (Reject && V == 0) return;
      Sum[k] += V;
      ++Count[k];
    };
    // Each profile is converted by its own record's section type (a velocity section
    // holds mm/s or tenths of mm/s as that record's values required); a type without
    // a conversion, or of another sample width than the first record's, counts nothing.
    const std::uint8_t Zero[4] = {};
    // Probing the conversion on an all-zero sample tells whether the type has a conversion at all.
    // The width must also match, because Nk and the offsets came from the first record's type.
    auto Counts = [&](int Type) {
      double Probe = 0;
      return Sample_Width(Type) == Sample_Width(S.Type) && Compute::Calibrated_Value(Probe, Zero, 0, Type);
    };
    // With one-byte samples, the 256 possible values of each type are converted once into a table
    // and then looked up. An empty table means the type was not yet met; a type that fails the
    // probe keeps its table empty and is probed again at its next record.
    if (S.Width == 1) {
      // One byte a sample: the value of each of the 256 codes of a type, converted
      // once per type met.
      std::array<std::vector<double>, 256> Value;
      Walk_Profiles(W, S.Sec_End, [&](const std::uint8_t* Rec) {
        const int Type = Rec[S.Type_Ofs];
        std::vector<double>& T = Value[static_cast<std::size_t>(Type)];
        if (T.empty()) {
          if (!Counts(Type)) return;
          T.assign(256, 0.0);
          for (int Code = 0; Code < 256; ++Code) {
            const std::uint8_t B = static_cast<std::uint8_t>(Code);
            Compute::Calibrated_Value(T[static_cast<std::size_t>(Code)], &B, 0, Type);
          }
        }
        const std::uint8_t* D = Rec + S.Ofs;
        // No per-sample bound is checked here, because Nk already keeps k inside the first
        // record's section.
        for (std::size_t k = 0; k < Nk; ++k) Add(k, T[D[k]]);
      });
    } else {
      Walk_Profiles(W, S.Sec_End, [&](const std::uint8_t* Rec) {
        const int Type = Rec[S.Type_Ofs];
        if (!Counts(Type)) return;
        for (std::size_t k = 0; k < Nk; ++k) {
          double V = 0;
          // A failed sample leaves V at 0, which is still counted unless zeros are rejected.
          Sample(Rec, k, V, Type);
          Add(k, V);
        }
      });
    }
    // Example: samples 10, 20 and 30 at a gate with Multiply 2 give 2 * 60 / 3 = 40, and a gate
    // with no counted sample gets 0. Points past Np keep their old values but lie past Nb_Points.
    for (std::size_t k = 0; k < Np; ++k) C.Y[k] = Count[k] ? C.Multiply * Sum[k] / static_cast<double>(Count[k]) : 0.0;
    return 0;
  }
  // 9. IQ traces from the record of the channel's profile From_Profile.
  std::uint8_t* P = First.Ptr;
  const int B = C.From_Block;
  if (!Advance_In_Block_For_Channel(P, B, Ch, static_cast<std::int64_t>(std::max(C.From_Profile, 1)) - 1)) return -2;
  for (std::size_t k = 0; k < Np; ++k) {
    double V = 0;
    // A null P gives length 0, so the section test below fails and the point is 0.
    const int L = P ? Uti::Record_Length_In_Block(P, B) : 0;
    if (!Along_Emissions) {
      // Across gates, every point comes from the one record: sample k of the section, when the
      // section fits within that record's length.
      C.Y[k] = (S.Sec_End <= L - 14 && Sample(P, k, V, S.Type)) ? V : 0.0;
      continue;
    }
    // Across emissions, each point is the first located sample of the next record of the block.
    // Once the block ends P becomes null, and all remaining points are 0.
    C.Y[k] = (P && S.Sec_End <= L - 14 && Sample(P, 0, V, S.Type)) ? V : 0.0;
    if (P && !Advance_In_Block(P, B, 1)) P = nullptr;
  }
  return 0;
}

// ---- adding a curve ----

void Comp_Channel_Change() {
  // Without a record of the channel in block 1, the curve list is emptied and the profile buttons
  // keep their limits.
  const int Ch = Selected_Channel();
  Uti::TMem_Cursor C;
  auto* Curves = Ctl<TComboBox>("Combo_CompPro_Curve");
  if (Uti::Point_To_First_Profile_In_Block_For_Channel(C, 1, Ch) != 0) {
    if (Curves) Curves->SetItems({});
    return;
  }
  // Ptr_Mem_Pro is left on the channel's first record.
  Ptr_Mem_Pro = C.Ptr;
  // Profiles of the channel among as many records as block 1 holds.
  const int Nb = Block_Info[1].Nb_Profiles;
  int Count = 0;
  Uti::TMem_Cursor W = C;
  // Walks at most as many records as block 1 counts profiles, counting those of the channel. A
  // cursor that does not move forward means the walk came round, so it stops.
  for (int n = 0; n < Nb; ++n) {
    if (Uti::Get_No_Channel_In_Profile(W.Ptr) == Ch) ++Count;
    std::uint8_t* Before = W.Ptr;
    Uti::Point_To_Next_Profile(W, 1);
    if (W.Ptr <= Before) break;  // the walk came round: every record was seen
  }
  for (const char* Name : {"Btn_CompPro_From_Profile", "Btn_CompPro_To_Profile"})
    if (auto* B = Ctl<TNy_Value_Button>(Name)) B->SetMax(std::max(Count, 1));
  if (!Curves) return;
  std::vector<String> Items;
  const int L = Uti::Record_Length_In_Block(C.Ptr, 1);
  // The same section walk as Locate_Section, over the first record: one item per section up to the
  // closing zero, each labelled by its type, with types above 100 taking label 0.
  for (int P = 2; P + 3 <= L - 14;) {
    const int N = Profile_Record::Get_U16(C.Ptr + P);
    if (N == 0) break;
    Items.push_back(Measured_Data_Txt[C.Ptr[P + 2] <= 100 ? C.Ptr[P + 2] : 0]);
    P += 3 + N;
  }
  Curves->SetItems(Items);
  // The first section is selected, so Nc is 1 unless another is chosen.
  Curves->SetItemIndex(Items.empty() ? -1 : 0);
}

void Prime_Curve_Selection() {
  // Shows the profile selection, hides the IQ one, and rewinds the profile pointer to the start of
  // memory before anything reads it.
  Show("Pnl_CompPro_SelCurve", true);
  Show("Pnl_CompPro_SelIQ", false);
  Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
  // At least one block, so the block buttons keep a valid range on an empty file.
  const int Blocks = std::max(Nb_Blocks_On_File, 1);
  for (const char* Name : {"Btn_CompPro_FRom_Block", "Btn_CompPro_To_Block"})
    if (auto* B = Ctl<TNy_Value_Button>(Name)) B->SetMax(Blocks);
  for (const char* Name : {"Btn_CompPro_Multiply", "Btn_CompPro_FRom_Block", "Btn_CompPro_From_Profile"})
    if (auto* B = Ctl<TNy_Value_Button>(Name)) B->SetValue(1);
  if (auto* B = Ctl<TNy_Value_Button>("Btn_CompPro_To_Block")) B->SetValue(Blocks);
  // The channel list copies that of the replay panel when it has items, so both show the same
  // channels. Otherwise it is filled for block 1.
  if (auto* Ch = Ctl<TComboBox>("Combo_CompPro_Channel")) {
    auto* Cine = Ctl<TComboBox>("Combo_Cine_Channel");
    if (Cine && Cine->Items()->Count() > 0) {
      std::vector<String> Items;
      for (int i = 0; i < Cine->Items()->Count(); ++i) Items.push_back(Cine->Items()->Strings(i));
      Ch->SetItems(Items);
    } else {
      Uti::Ini_Combox_Channel(1, Ch);
    }
    Ch->SetItemIndex(Ch->Items()->Count() > 0 ? 0 : -1);
  }
  // Must come before the last line: it sets the From_Profile maximum, which To_Profile then takes
  // as its value, so the whole channel is selected by default.
  Comp_Channel_Change();
  auto* From = Ctl<TNy_Value_Button>("Btn_CompPro_From_Profile");
  if (auto* To = Ctl<TNy_Value_Button>("Btn_CompPro_To_Profile"); To && From) To->SetValue(From->Max());
}

namespace {

// The selection controls hold a channel of the file read and one of its curves;
// otherwise (no preview primed them for this file) they are primed now.
void Check_Curve_Selection() {
  // A selection is kept only when the selected channel has records in this file and the same curve
  // text sits at the same index after the list is rebuilt for this file. In every other case the
  // controls are primed afresh.
  auto* Curves = Ctl<TComboBox>("Combo_CompPro_Curve");
  if (Curves == nullptr) return;
  const String Text = Combo_Text(Curves);
  bool Ok = Has_Record_In_Block_1(Selected_Channel()) && !Text.empty();
  if (Ok) {
    const String Saved = Text;
    const int Index = Curves->ItemIndex();
    Comp_Channel_Change();  // the curves of the channel in this file
    Ok = Index < Curves->Items()->Count() && Curves->Items()->Strings(Index) == Saved;
    if (Ok) Curves->SetItemIndex(Index);
  }
  if (!Ok) Prime_Curve_Selection();
}

int Curve_Family(const TCompPro& C) {
  // Types outside 0..100 are clamped before the lookup, so the table is never read out of range.
  const int T = std::clamp<int>(C.Data_Type, 0, 100);
  return Measured_Data_Compatibility[static_cast<std::size_t>(T)];
}

}  // namespace

int Add_Curve() {
  // 1.
  const int i = First_Free_Slot();
  if (i == 0) {
    Message("Error", "The comparison already holds ten curves", "Remove a curve first");
    return -11;
  }
  TCompPro& C = CompPro[static_cast<std::size_t>(i)];
  Set_Short_String(C.Directory, Directory_Room, Data_Read_Directory);
  Set_Short_String(C.File_Name, File_Name_Room, Last_Used_FileName);
  // 2.
  if (Services::File.Read_Measure(0) != 0) {
    Message("ERROR", "Can't read the data file");
    C.No_Curve = -1;
    return -2;
  }
  int Nc = 1;
  if (CompPro_Mode & 16) {
    // 3. IQ comparison.
    C.Data_Type = 29;
    C.From_Block = C.To_Block = Button_Int("Btn_CompIQ_Block", 1);
    C.From_Profile = Button_Int("Btn_CompIQ_From_Prf", 1);
    C.To_Profile = Button_Int("Btn_CompIQ_To_Prf", 1);
    C.From_Gate = Button_Int("Btn_CompIQ_From_Gate", 1);
    C.To_Gate = Button_Int("Btn_CompIQ_To_Gate", 1);
    C.Multiply = 1;
    C.No_Channel = Current_Channel;
  } else {
    // 4. Profile comparison.
    Check_Curve_Selection();
    auto* Curves = Ctl<TComboBox>("Combo_CompPro_Curve");
    const String Text = Combo_Text(Curves);
    C.Data_Type = 0;
    // The type is found by matching the selected label against the type labels. The first match
    // wins, and no match leaves 0.
    for (int j = 0; j <= 100; ++j)
      if (Measured_Data_Txt[static_cast<std::size_t>(j)] == Text) {
        C.Data_Type = j;
        break;
      }
    C.From_Block = Button_Int("Btn_CompPro_FRom_Block", 1);
    C.To_Block = Button_Int("Btn_CompPro_To_Block", 1);
    // A chosen channel becomes the current one before the parameters are applied for it.
    if (const int Ch = Selected_Channel(); Ch >= 1) Current_Channel = Ch;
    C.No_Channel = Current_Channel;
    C.From_Gate = 1;
    C.From_Profile = Button_Int("Btn_CompPro_From_Profile", 1);
    C.To_Profile = Button_Int("Btn_CompPro_To_Profile", 1);
    if (auto* B = Ctl<TNy_Value_Button>("Btn_CompPro_From_Profile"))
      C.Nb_Profiles_In_Block = static_cast<std::int32_t>(Round(B->Max()));
    C.Multiply = Button_Value("Btn_CompPro_Multiply", 1.0);
    // "Reject zero values" on the selection panel decides for the new curve.
    if (auto* B = Ctl<TNy_Button>("Btn_CompPro_Reject")) C.Zero_Rejected = B->Status() == Btn_On ? 1 : 0;
    // Multi-depth files (Mpx_Mode bit 4) are set up by the MD service and a parameter recompute.
    // Others put the channel's block in force as recorded.
    if (Mpx_Mode & 4) {
      Services::MD.Init_VIZ_MD_Mode();
      Parameter::Compute_Para();
    } else {
      Channel_As_Recorded(Current_Channel);
    }
    // Sections count from 1, so this is the combo index plus one; no selection reads as the first
    // section.
    Nc = (Curves ? std::max(Curves->ItemIndex(), 0) : 0) + 1;
  }
  Set_Short_String(C.Legende, Legende_Room, Last_Used_FileName);
  // 5.
  const int R = Make_Curve(i, Nc);
  // -2 names the channel and block, while any other failure, -4 among them, gets the generic
  // message. No_Curve is still -1 at this point, so the slot stays free.
  if (R == -2) {
    Message("ERROR", "No profile of channel " + IntToStr(C.No_Channel) + " in block " + IntToStr(C.From_Block));
    return R;
  }
  if (R != 0) {
    Message("ERROR", "The profiles do not hold the chosen curve");
    return R;
  }
  // The slot becomes used only now, marked with the section it came from.
  C.No_Curve = Nc;
  // 6. One family on the plot.
  bool First = true;
  // The first used slot in slot order sets the plot family, the new slot included. A mismatch
  // answers -10 with the new slot left used, for the caller to restore its copy.
  for (int j = 1; j <= Nb_Slots; ++j) {
    const TCompPro& S = CompPro[static_cast<std::size_t>(j)];
    if (!Used(S)) continue;
    if (First) {
      Compare_Compatibility = Curve_Family(S);
      First = false;
    } else if (Curve_Family(S) != Compare_Compatibility) {
      Message("Error", "Curves of different nature can't be dispayed");
      return -10;
    }
  }
  return 0;
}

// ---- drawing ----

void Widen_Constant_Range(double& Ymin, double& Ymax) {
  // Only a flat range is changed: 50..50 becomes 45..55, -50..-50 becomes -55..-45, and 0..0
  // becomes -10..10, so the plot never gets a zero span.
  if (Ymin != Ymax) return;
  if (Ymax != 0) {
    const double D = 0.1 * std::fabs(Ymax);
    Ymax += D;
    Ymin -= D;
  } else {
    Ymin = -10;
    Ymax = 10;
  }
}

namespace {

String Vertical_Legend(int Family, const String& Current) {
  switch (Family) {
    // Families without a label here keep the legend already set.
    case 1: return "Velocity [mm/s]";
    case 2: return "Amplitude";
    case 3: return "Code Power";
    case 4: return "Phase [deg]";
    case 5: return "Sound speed [m/s]";
    case 6: return "Frequency [Hz]";
    case 7: return "TGC amplitude";
    case 8: return "IQ Amplitude";
    case 11: return "Flow rate [ml/min]";
    case 12: return "Diameter [mm]";
    default: return Current;
  }
}

void Hide_Legend_Buttons() {
  for (int j = 1; j <= Nb_Slots; ++j) Show("Btn_CompPro_Legende" + IntToStr(j), false);
}

}  // namespace

int Ini_Gra_Comp_Curves() {
  // 1. Ranges over the used slots.
  double Xmin = 0, Xmax = 0, Ymin = 0, Ymax = 0;
  bool Started = false;
  CompPro_Nb_Curves = 0;
  for (int i = 1; i <= Nb_Slots; ++i) {
    const TCompPro& C = CompPro[static_cast<std::size_t>(i)];
    if (!Used(C)) continue;
    if (!Started) {
      Xmin = Xmax = C.X[0];
      Ymin = Ymax = C.Y[0];
      Started = true;
    }
    const int N = std::clamp<int>(C.Nb_Points, 0, Max_Points);
    for (int k = 0; k < N; ++k) {
      Xmin = std::min(Xmin, C.X[k]);
      Xmax = std::max(Xmax, C.X[k]);
      Ymin = std::min(Ymin, C.Y[k]);
      Ymax = std::max(Ymax, C.Y[k]);
    }
    Widen_Constant_Range(Ymin, Ymax);
    ++CompPro_Nb_Curves;
  }
  TKel_Plot* P = CompPro_Plot;
  // 2. Nothing to draw: the plot and the legend strip are emptied.
  if (CompPro_Nb_Curves == 0) {
    // With no slot used, the plot's curves are removed and their point counts zeroed before the
    // repaint, and the legend buttons are hidden. A missing plot still answers -1.
    if (P) {
      P->Remove_All_Curves();
      for (int j = 1; j <= Kel_Plot::Nb_Max_Curves; ++j) P->XY_Curves[j].Nb_Points = 0;
      P->Invalidate();
    }
    Hide_Legend_Buttons();
    return -1;
  }
  if (P == nullptr) return -1;
  // 3. Plot settings.
  P->Remove_All_Curves();
  for (int j = 1; j <= Kel_Plot::Nb_Max_Curves; ++j) P->XY_Curves[j].Nb_Points = 0;
  P->Font_Value()->SetHeight(-14);
  P->Font_Legende()->SetHeight(-14);
  P->SetColor_Ground(Profil_Plot_Color_Ground);
  P->SetColor_Axe(Profil_Plot_Color_Axe);
  P->SetColor_Text(Profil_Plot_Color_Text);
  P->SetRef_Curve(1);
  P->SetShow_X_Value_Label(true);
  P->SetShow_Y_Value_Label(true);
  P->SetShow_X_Grid(true);
  P->SetShow_Y_Grid(true);
  P->SetNb_Tics_X(8);
  P->SetNb_Tics_Y(8);
  P->SetMovable_X_Scale(false);
  P->SetMovable_Y_Scale(false);
  // The axes' legends and scales live on curve 1, the reference curve set above.
  Kel_Plot::TXY_Curve& R = P->XY_Curves[1];
  // Family 3 is plotted against frequency, every other family against depth.
  R.Legende_X = Compare_Compatibility == 3 ? "Frequency [Hz]" : "Depth [mm]";
  R.Legende_Y = Vertical_Legend(Compare_Compatibility, R.Legende_Y);
  R.Scale_X_Min = Xmin;
  R.Scale_X_Max = Xmax;
  R.Vmin_X = Xmin;
  R.Range_X = Xmax - Xmin;
  R.Scale_Y_Min = Ymin;
  R.Scale_Y_Max = Ymax;
  R.Vmin_Y = Ymin;
  R.Range_Y = Ymax - Ymin;
  P->Resize();
  P->SetVisible(true);
  // 4. The used slots become curves 1, 2, ... in the channel colours.
  int m = 0;
  // Used slots become curves 1, 2, ... in slot order, each taking the m-th channel colour, which
  // the legend buttons reuse.
  for (int i = 1; i <= Nb_Slots; ++i) {
    TCompPro& C = CompPro[static_cast<std::size_t>(i)];
    if (!Used(C)) continue;
    ++m;
    C.Color_Curve = static_cast<std::int32_t>(Color_Channel[static_cast<std::size_t>(m)]);
    const int N = std::clamp<int>(C.Nb_Points, 0, Max_Points);
    P->Plot_Initialize(std::span<const double>(C.X, static_cast<std::size_t>(N)), N, m,
                       static_cast<TColor>(C.Color_Curve));
  }
  Affi_Compare_Legende();
  return 0;
}

void Show_Comp_Curves() {
  // Nothing is drawn when set-up fails. Pending messages are handled so the resized plot settles
  // before the ordinates go in.
  if (Ini_Gra_Comp_Curves() != 0) return;
  if (Application) Application->ProcessMessages();
  TKel_Plot* P = CompPro_Plot;
  if (P == nullptr) return;
  int m = 0;
  // The numbering m repeats that of Ini_Gra_Comp_Curves, so each slot's Y meets its own X.
  for (int i = 1; i <= Nb_Slots; ++i) {
    const TCompPro& C = CompPro[static_cast<std::size_t>(i)];
    if (!Used(C)) continue;
    ++m;
    const int N = std::clamp<int>(C.Nb_Points, 0, Max_Points);
    P->Update_Curve_And_Cursor(std::span<const double>(C.Y, static_cast<std::size_t>(N)), m);
  }
}

void Affi_Compare_Legende() {
  Show("Pnl_CompPro_Legende", true);
  Hide_Legend_Buttons();
  int m = 0;
  for (int i = 1; i <= Nb_Slots; ++i) {
    const TCompPro& C = CompPro[static_cast<std::size_t>(i)];
    if (!Used(C)) continue;
    // Legend buttons follow the same numbering, and the tag holds the slot itself so a button can
    // reach its record. A missing button is skipped but still uses up its number.
    auto* B = Ctl<TNy_Button>("Btn_CompPro_Legende" + IntToStr(++m));
    if (B == nullptr) continue;
    B->SetVisible(true);
    B->SetStatus(Btn_On);
    B->SetTag(i);
    B->SetColor_Button_On(static_cast<TColor>(C.Color_Curve));
    B->SetCaption(Get_Short_String(C.Legende, Legende_Room));
  }
}

// ---- the tool ----

int Compare_Main() {
  Show("Pnl_CompPro", true);
  // Opens on an empty comparison: the legend, add and save controls and the plot are hidden. Each
  // slot is freed by its No_Curve alone, leaving X and Y as they were.
  for (const char* Name : {"Pnl_CompPro_Legende", "Btn_CompPro_Add", "Btn_CompPro_Save"}) Show(Name, false);
  if (CompPro_Plot) CompPro_Plot->SetVisible(false);
  CompPro_Mode = 1;
  for (int i = 1; i <= Nb_Slots; ++i) CompPro[static_cast<std::size_t>(i)].No_Curve = -1;
  // The measurement state is saved before the panel runs.
  Parameter::Save_Current_Kel_State();
  return Panels::Open_Panel(Ctl<TNy_Panel>("Pnl_CompPro"));
}

namespace {

void Center_Store_Title(const String& Title) {
  auto* L = Ctl<TLabel>("Lbl_Pnl_Store_Title");
  auto* P = Ctl<TControl>("Pnl_Store");
  if (L == nullptr) return;
  L->SetCaption(Title);
  // Centres the title across the store panel when that panel exists.
  if (P) L->SetLeft((P->Width() - L->Width()) / 2);
}

}  // namespace

int Store_Compare() {
  Center_Store_Title("Store comparaison");
  Show("Btn_Ascii_Record_Statistic", false);
  const int R = RW_Settings::Store_Measure_Settings();
  // Execution_Code 1 answers 0 at once, leaving the store title and the statistic button as they
  // were set for the comparison.
  if (Execution_Code == 1) return 0;
  Center_Store_Title("Store");
  Show("Btn_Ascii_Record_Statistic", true);
  // A store answer of 0 means stored (1); anything else means cancelled (2).
  return R == 0 ? 1 : 2;
}

void Install_Services() {
  // Only the answer of Compare_Main is dropped; the file functions go in as they are.
  Services::File.Compare_Main = [] { Compare_Main(); };
  Services::File.Record_CDP_File = Record_CDP_File;
  Services::File.Read_CDP_File = Read_CDP_File;
  Services::File.Preview_CDP_File = Preview_CDP_File;
}

}  // namespace Compare
