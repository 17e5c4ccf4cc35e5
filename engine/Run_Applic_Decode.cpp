// Run_Applic: decoding of a stored profile record into the display curves.
//
// The walk is bounded by the record: it ends at the end mark or at the trailer,
// a section's count is cut to the bytes left before the trailer and its values to
// the 2048 of a curve, values for a curve beyond the 20 of the store are dropped,
// and a section of a type this program never writes is passed over by its count.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "Filters.h"
#include "Kel_Init_Graph.h"
#include "Run_Applic.h"
#include "alia.h"
#include "state/Compute.h"
#include "state/Profile_Record.h"

using namespace Orva_Data;
using Profile_Record::Get_U16;
using Profile_Record::Put_U32;

namespace Run_Applic {

namespace {

using Byte = std::uint8_t;

constexpr int Nb_Curves = 20;
constexpr int Max_Values = Filters::Max_Points;
constexpr int Tail = Profile_Record::Tail_Bytes;

bool Valid_Curve(int k) { return k >= 1 && k <= Nb_Curves; }
// Y[1..2048] of curve k, nullptr beyond the store.
Double* Y(int k) { return Valid_Curve(k) ? Orva_Curves[static_cast<std::size_t>(k)].Y.data() : nullptr; }
void Mark(int k) {
  if (Valid_Curve(k)) Orva_Curves[static_cast<std::size_t>(k)].Status |= Filters::St_New_Data;
}
int S8(Byte b) { return static_cast<std::int8_t>(b); }
int S16(const Byte* P) { return static_cast<std::int16_t>(Get_U16(P)); }

bool DP() { return Profile_Record::Dual_Prf_Active(Aliasing_Ctrl_1); }
bool JP() { return Profile_Record::Jump_Active(Aliasing_Ctrl_1); }
bool Correction() { return DP() || JP(); }

// Length of the sound record at P with Room bytes available, else 0: both length
// fields agree and the record ends within the room.
int Record_Length(const Byte* P, std::ptrdiff_t Room) {
  if (P == nullptr || Room < Profile_Record::Min_Record_Length) return 0;
  const int L = Get_U16(P);
  if (L < Profile_Record::Min_Record_Length || L > Room || Get_U16(P + L - 2) != L) return 0;
  return L;
}

// Fills curve k with n values of F(i), i from 0, and marks it.
template <class Fn>
void Fill(int k, int n, Fn F) {
  Double* y = Y(k);
  if (y == nullptr) return;
  n = std::clamp(n, 0, Max_Values);
  for (int i = 0; i < n; ++i) y[i + 1] = F(i);
  Mark(k);
}

// The gains the model 5000 instrument used (codes 34 and 35), in dB.
void Instrument_Gains(int k) {
  const std::uint8_t* Codes = Tgc_Values.data();
  std::size_t Size = Tgc_Values.size();
  if (Tgc_Mode >= 2) {
    const long long Row = static_cast<long long>(Current_Channel - 1) * Nb_Max_Bytes_Tgc;
    if (Current_Channel < 1 || Row < 0 || static_cast<std::size_t>(Row) >= Channels_Tgc.size()) return;
    Codes = Channels_Tgc.data() + Row;
    Size = std::min(Channels_Tgc.size() - static_cast<std::size_t>(Row), static_cast<std::size_t>(Nb_Max_Bytes_Tgc));
  }
  const int n = std::min<long long>(std::max(Nb_Tgc_Cells, 0), static_cast<long long>(Size));
  Fill(k, n, [&](int c) { return Codes[c] * 80.0 / 255.0 - 40.0; });
}

// Receiver r (1..3) of the multi-dimensional modes.
struct TReceiver {
  int Offset;
  Double CVTF, CVTF_Dealiazed;
  Integer Module_Scale;
};
TReceiver Receiver(int r) {
  switch (r) {
    case 1:
      return {Tr1_Frequency_Offset, Coded_Value_To_Frequency_For_Tr1, Coded_Value_To_Frequency_Dealiazed_TR1,
              MD_Module_Scale_Tr1};
    case 2:
      return {Tr2_Frequency_Offset, Coded_Value_To_Frequency_For_Tr2, Coded_Value_To_Frequency_Dealiazed_TR2,
              MD_Module_Scale_Tr2};
    default:
      return {Tr3_Frequency_Offset, Coded_Value_To_Frequency_For_Tr3, Coded_Value_To_Frequency_Dealiazed_TR3,
              MD_Module_Scale_Tr3};
  }
}

void Set_Type(Byte* Section, Integer Factor) { Section[2] = Factor == 10 ? 16 : 17; }

// Velocities of curve c into a calibrated section (header at S, n data bytes),
// with the record factor of the values written; the factor goes to entry e.
void Write_Velocities(Byte* S, int n, int c, int e) {
  if (!Valid_Curve(c)) return;
  const Integer F = Alia::Write_Velocity_Record_Values(std::span<Byte>(S + 3, static_cast<std::size_t>(n)), n / 2, c);
  Velocity_Record_Factor[static_cast<std::size_t>(e)] = F;
  Set_Type(S, F);
}

// Velocities of curve c stored with the factor the reconstruction chose for them (1
// or 10); any other factor is chosen here as for a velocity curve.
void Write_Vector_Velocities(Byte* S, int n, int c, int e) {
  const Integer F = Velocity_Record_Factor[static_cast<std::size_t>(e)];
  if (F != 1 && F != 10) return Write_Velocities(S, n, c, e);
  if (!Valid_Curve(c)) return;
  Alia::Write_Record_Values(std::span<Byte>(S + 3, static_cast<std::size_t>(n)), n / 2, c, F);
  Set_Type(S, F);
}

// Angles of curve c in tenths of a degree.
void Write_Angles(Byte* S, int n, int c) {
  if (!Valid_Curve(c)) return;
  Alia::Write_Record_Values(std::span<Byte>(S + 3, static_cast<std::size_t>(n)), n / 2, c, 10);
  S[2] = 30;
}

class TWalk {
 public:
  TWalk(Byte* Rec, int L, int No_Cha)
      : R(Rec), End(L - Tail), F(First_Orva_Curve[static_cast<std::size_t>(No_Cha)]), k(F - 1) {}

  void Run() {
    int Pos = Profile_Record::Header_Bytes;
    while (Pos + Profile_Record::Section_Header_Bytes <= End) {
      const int Count = Get_U16(R + Pos);
      if (Count == 0) break;
      const int N = std::min(Count, End - Pos - Profile_Record::Section_Header_Bytes);
      ++k;
      int Next = Pos + Profile_Record::Section_Header_Bytes + N;
      if (!Section(R[Pos + 2], R + Pos, N, Next)) break;
      Pos = Next;
    }
    Histograms();
  }

 private:
  Byte* const R;
  const int End;  // offset of the end mark: no section goes past it
  const int F;    // the channel's first curve
  int k;          // curve of the current section
  int kMD = 0;    // receivers passed by the frequency sections

  // One section (header at S, N data bytes); false ends the walk. Next may be moved
  // on when the section writes further ones.
  bool Section(int T, Byte* S, int N, int& Next) {
    const Byte* D = S + Profile_Record::Section_Header_Bytes;
    switch (T) {
      case 0:
        Fill(k, N, [&](int i) { return Compute::Byte_To_Velocity(D[i], Velocity_Offset, Coded_Value_To_Velocity); });
        if (JP()) {
          Alia::Aliasing_Jump_Correction(k, k + 1, Coded_Value_To_Velocity);
          ++k;
          Velocity_Record_Factor[1] = Alia::Set_Velocity_Record_Factor(k);
        }
        if (Kel_Model == 5000 && Measured_Data == 34) Instrument_Gains(++k);
        break;
      case 1:
      case 2:
        Fill(k, N, [&](int i) { return Module_Scale * D[i] / 256.0; });
        if (Kel_Model == 5000 && Measured_Data == 35) Instrument_Gains(++k);
        break;
      case 3:
        Fill(k, N, [&](int i) { return D[i] * (FFT_Scale_Pmax + 50.0) / 255.0 - 50.0 - Over_All_Gain_dB; });
        break;
      case 4:
        Fill(k, N, [&](int i) { return S8(D[i]) * 180.0 / 128.0; });
        break;
      case 5: {
        const int m = N >= 2 ? std::min({static_cast<int>(Get_U16(D)), (N - 2) / 2, Max_Values}) : 0;
        Sound_Speed_Nb_Measures = m;
        Fill(k, m, [&](int i) { return static_cast<Double>(Get_U16(D + 2 + 2 * i)); });
        return false;  // nothing follows the measures
      }
      case 6:
        Fill(k, N, [&](int i) { return Compute::Byte_To_Frequency(D[i], Velocity_Offset, Coded_Value_To_Frequency); });
        if (JP()) {
          Alia::Aliasing_Jump_Correction(k, k + 1, Coded_Value_To_Frequency);
          ++k;
        }
        break;
      case 7:
      case 8:
      case 9: {
        const int r = T - 6;
        const TReceiver Tr = Receiver(r);
        Fill(k, N, [&](int i) { return Compute::Byte_To_Frequency(D[i], Tr.Offset, Tr.CVTF); });
        if (JP()) {
          Alia::Aliasing_Jump_Correction(k, k + 1, Tr.CVTF);
          ++k;
          Velocity_Record_Factor[static_cast<std::size_t>(r)] = Alia::Set_Velocity_Record_Factor(k);
        }
        Filters::Filter_Orva_Curve(k);
        break;
      }
      case 10:
      case 11:
      case 12: {
        const long long Scale = Receiver(T - 9).Module_Scale;
        Fill(k, N, [&](int i) { return static_cast<Double>(Scale * D[i] / 256); });
        break;
      }
      case 16:
      case 17:
      case 30:
        Next = Calibrated(S, N);
        break;
      case 18:
        Flow(S, N);
        break;
      case 20: {
        ++k;
        const bool Mode_5 = Measured_Data == 5;
        Fill(k, N, [&](int i) {
          return Mode_5 ? S8(D[i]) * Coded_Value_To_Frequency_Dealiazed
                        : Compute::Byte_To_Velocity(D[i], Velocity_Offset, Coded_Value_To_Velocity_Dealiazed);
        });
        Filters::Filter_Orva_Curve(k);
        Velocity_Record_Factor[1] = Alia::Set_Velocity_Record_Factor(k);
        Alia::Correct_Aliasing_Multi_Prf(k - 2, Mode_5 ? Coded_Value_To_Frequency : Coded_Value_To_Velocity);
        break;
      }
      case 21:
      case 22:
      case 23: {
        ++k;
        const TReceiver Tr = Receiver(T - 20);
        Fill(k, N, [&](int i) { return S8(D[i]) * Tr.CVTF_Dealiazed; });
        Filters::Filter_Orva_Curve(k);
        Alia::Correct_Aliasing_Multi_Prf(k - 2, Tr.CVTF);
        break;
      }
      case 24: {
        int c;
        if (DP()) {
          c = kMD + ((Aliasing_Ctrl_2 & 16) ? 2 : 3);
          kMD += 3;
        } else if (JP()) {
          c = kMD + 2;
          kMD += 2;
        } else {
          c = kMD + 1;
          kMD += 1;
        }
        if (Valid_Curve(F - 1 + c))
          Alia::Write_Record_Values(std::span<Byte>(S + 3, static_cast<std::size_t>(N)), N / 2, F - 1 + c, 10);
        break;
      }
      case 28:
        Fill(k, N, [&](int i) { return D[i] * 80.0 / 255.0 - 40.0; });
        break;
      case 29:
        IQ(D, N);
        break;
      default:
        break;  // never written by this program: passed over by its count
    }
    return true;
  }

  // Flow rate of the velocity curve (the corrected one when de-aliasing is active)
  // into the section's signed 32-bit value.
  void Flow(Byte* S, int N) {
    int c = F;
    if (Correction()) {
      c = F + 1;
      if (JP()) Alia::Aliasing_Jump_Correction(F, F + 1, Coded_Value_To_Velocity);
      if (Valid_Curve(F)) Orva_Curves[static_cast<std::size_t>(F)].Status &= ~Filters::St_New_Data;
    }
    if (!Valid_Curve(c)) return;
    Filters::Filter_Orva_Curve(c);
    Compute::Compute_Flow_Rate(c);
    if (N >= 4) Put_U32(S + 3, static_cast<std::uint32_t>(Flow_Rate_ml_min));
  }

  void IQ(const Byte* D, int N) {
    const int Gates = (static_cast<std::uint32_t>(KEL5000_Dbg_1) & 0x80000000u) ? Nprf : Nb_Gates;
    const int n = std::clamp(std::min(Gates, N / 4), 0, Max_Values);
    Double* yI = Y(k);
    Double* yQ = Y(k + 1);
    Double* yM = Y(k + 2);
    for (int g = 0; g < n; ++g) {
      const Double I = S16(D + 4 * g), Q = S16(D + 4 * g + 2);
      if (yI) yI[g + 1] = I;
      if (yQ) yQ[g + 1] = Q;
      if (yM) yM[g + 1] = std::sqrt(I * I + Q * Q);
    }
    if (static_cast<std::uint32_t>(KEL5000_Mod_Fct1) & (1u << 27)) Links.Compute_And_Dispay_IQ_Statistics();
    Mark(k);
    Mark(k + 1);
    Mark(k + 2);
  }

  // Calibrated sections from the first one at S (N data bytes): returns where the
  // walk goes on.
  int Calibrated(Byte* S, int N) {
    const int Pos = static_cast<int>(S - R);
    const int After = Pos + Profile_Record::Section_Header_Bytes + N;
    const int Md = Measured_Data;
    if (Md == 0 || Md == 30 || Md == 31 || Md == 33 || Md == 36 || Md == 37 || Md == 50) {
      if (Correction()) Write_Velocities(S, N, F + 1, 1);
      return After;
    }
    if (Md != 42 && Md != 62 && Md != 43 && Md != 63) return After;
    int Nd[4] = {0, 0, 0, 0};
    Velocity_Record_Factor[1] = Velocity_Record_Factor[2] = Velocity_Record_Factor[3] = 0;
    Links.Compute_VIZ_MD(N / 2, Nd[1], Nd[2], Nd[3]);
    const int Nb = (Md == 42 || Md == 43) ? 2 : 3;
    const bool Angles = Md == 43 || Md == 63;
    int P = Pos;
    int n = N;
    for (int s = 1; s <= Nb; ++s) {
      if (s > 1) {  // the next section, bounded as the walk bounds it
        if (P + Profile_Record::Section_Header_Bytes > End) break;
        const int Count = Get_U16(R + P);
        if (Count == 0) break;
        n = std::min(Count, End - P - Profile_Record::Section_Header_Bytes);
        ++k;
      }
      if (Angles && s > 1)
        Write_Angles(R + P, n, Nd[s]);
      else
        Write_Vector_Velocities(R + P, n, Nd[s], s);
      P += Profile_Record::Section_Header_Bytes + n;
    }
    return P;
  }

  // Per-gate histograms of the velocity (codes 37 to 39).
  void Histograms() const {
    const int Md = Measured_Data;
    if (Md < 37 || Md > 39) return;
    int c = F;
    if (Md == 37 && DP()) c = F + 2;
    if (Md == 37 && JP()) c = F + 1;  // the jump correction has no third curve
    const Double* y = Y(c);
    const int Classes = std::min<Integer>(Histo_Nb_Classes, 256);
    if (y == nullptr || Classes < 1 || !(Histo_Cell_Size > 0) || !std::isfinite(Histo_Cell_Size) ||
        !std::isfinite(Histo_Vmax))
      return;
    const int Gates = std::clamp<Integer>(Nb_Gates, 0, 1000);
    for (int g = 1; g <= Gates; ++g) {
      if (!std::isfinite(y[g])) continue;
      const Double q = std::trunc((Histo_Vmax - y[g]) / Histo_Cell_Size) + 1;
      const int j = static_cast<int>(std::clamp(q, 1.0, static_cast<Double>(Classes)));
      Integer& Count = Histo[static_cast<std::size_t>(g)][static_cast<std::size_t>(j)];
      ++Count;
      if (Count > Histo_max[static_cast<std::size_t>(g)]) Histo_max[static_cast<std::size_t>(g)] = Count;
    }
  }
};

}  // namespace

namespace {

void Decode_Record(std::uint8_t* Ptr_Pro, std::ptrdiff_t Room, int No_Cha) {
  if (No_Cha < 1 || No_Cha > 16) return;
  const int First = First_Orva_Curve[static_cast<std::size_t>(No_Cha)];
  if (!Valid_Curve(First)) return;
  const int L = Record_Length(Ptr_Pro, Room);
  if (L == 0) return;
  // In the all-channel display the channels may share their records.
  Kel_Init_Graph::Take_Channel_Curves(No_Cha);
  Compute::Compute_Calibration_Factor(No_Cha);
  TWalk(Ptr_Pro, L, No_Cha).Run();
}

// The bytes a record at P may take: inside the recording memory it must end within
// it; elsewhere the caller vouches for its buffer.
std::ptrdiff_t Room_At(const std::uint8_t* P) {
  const bool In_Memory = P != nullptr && Ptr_Mem_Pro_Base != nullptr && P >= Ptr_Mem_Pro_Base && P <= Ptr_Mem_Pro_Max;
  return In_Memory ? Ptr_Mem_Pro_Max - P + 1 : Profile_Record::Max_Record_Length;
}

}  // namespace

void Fill_Orva_Curve(std::uint8_t* Ptr_Pro, int No_Cha) { Decode_Record(Ptr_Pro, Room_At(Ptr_Pro), No_Cha); }

void Fill_Orva_Curve_Buffer(std::span<std::uint8_t> Buffer, int No_Cha) {
  Decode_Record(Buffer.data(), static_cast<std::ptrdiff_t>(Buffer.size()), No_Cha);
}

void Show_Orva_Curve(const std::uint8_t* Ptr_Pro, int No_Cha) {
  // The walk writes the calibrated sections as it goes: it runs on a copy, so that
  // the record keeps the values its acquisition gave it. The time filters and the
  // de-aliasing of a record shown again start from another history (a replay's
  // first records from none), and what they give now is for the display only.
  const int L = Record_Length(Ptr_Pro, Room_At(Ptr_Pro));
  if (L == 0) return;
  static std::vector<std::uint8_t> Copy;
  Copy.assign(Ptr_Pro, Ptr_Pro + L);
  Decode_Record(Copy.data(), L, No_Cha);
}

}  // namespace Run_Applic
