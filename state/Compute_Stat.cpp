// Compute: running statistics under the display cursors, statistics of a
// recorded block, and the flow rate through a circular pipe.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Compute.h"
#include "Profile_Record.h"
#include "Uti.h"
#include "platform/vcl/StdCtrls.h"

using namespace Orva_Data;

namespace Compute {

// ---- cursor statistics ----

void Update_Cursors_Stat(bool Init) {
  if (Init) {
    Orva_Cursors_Stat_Cnt = 0;
    if (Lbl_Cursor_Stat_Counter != nullptr) Lbl_Cursor_Stat_Counter->SetCaption("0");
    for (int i = 1; i <= 4; ++i) {
      Orva_Cursors[i].Som = 0;
      Orva_Cursors[i].Som_Sdev = 0;
    }
    return;
  }
  const int N = ++Orva_Cursors_Stat_Cnt;
  for (int i = 1; i <= 4; ++i) {
    TOrva_Cursors& C = Orva_Cursors[i];
    if (!C.Visible) continue;
    const double Y = C.Y_Value;
    C.Som += Y;
    if (N == 1) {
      C.Max = Y;
      C.Min = Y;
    } else {
      if (Y > C.Max) C.Max = Y;
      if (Y < C.Min) C.Min = Y;
    }
    // A running value: each sample's deviation from the mean reached at that sample.
    C.Mean = C.Som / N;
    const double D = Y - C.Mean;
    C.Som_Sdev += D * D;
    C.Sdev = std::sqrt(C.Som_Sdev / N);
    const String Unit = C.Orva_Curve >= 1 && C.Orva_Curve <= 20 ? Orva_Curves[C.Orva_Curve].Y_Unit : String();
    auto Show = [&Unit](TLabel* L, const char* Name, double V) {
      if (L != nullptr) L->SetCaption(String(Name) + FloatToStrF(V, ffFixed, 5, 1) + Unit);
    };
    Show(C.Lbl_Mean, "Mean = ", C.Mean);
    Show(C.Lbl_Sdev, "Sdev = ", C.Sdev);
    Show(C.Lbl_Max, "Max = ", C.Max);
    Show(C.Lbl_Min, "Min = ", C.Min);
  }
  if (Lbl_Cursor_Stat_Counter != nullptr) Lbl_Cursor_Stat_Counter->SetCaption(IntToStr(N));
}

// ---- block statistics ----

namespace {

using Byte = std::uint8_t;

// Sample width of a section of data type T in the statistics (0: not counted).
int Stat_Width(int T) {
  const bool Dealias = (Aliasing_Ctrl_1 & 1) != 0;
  if (Mpx_Mode & 4) {
    if (T >= 7 && T <= 9) return (Measured_Data == 40 || Measured_Data == 60) && !Dealias ? 1 : 0;
    if (T >= 10 && T <= 12) return 1;
    if (T == 16 || T == 17 || T == 24 || T == 30) return 2;
    return 0;
  }
  if (T == 18) return 4;
  if (Dealias) {
    if (T == 1 || T == 2) return 1;
    if (T == 16 || T == 17 || T == 24) return 2;
    return 0;
  }
  return (T <= 3 || T == 6 || T == 28) ? 1 : 0;
}

// Conversion of one stored sample of a type, with the value Calibre_Value gives
// (type 28, which it does not convert, is taken as its byte). One- and two-byte
// samples are looked up in a table filled on first use.
class TSample_Converter {
 public:
  double Value(const Byte* P, int Type, int Width) {
    if (Width == 4) return Convert(P, Type);
    std::vector<double>& T = Table(Type, Width);
    const unsigned Raw = Width == 1 ? P[0] : Profile_Record::Get_U16(P);
    double& V = T[Raw];
    if (std::isnan(V)) V = Convert(P, Type);
    return V;
  }

 private:
  std::vector<double>& Table(int Type, int Width) {
    std::vector<double>& T = FTables[static_cast<std::size_t>(Type)];
    if (T.empty()) T.assign(Width == 1 ? 256 : 65536, std::numeric_limits<double>::quiet_NaN());
    return T;
  }
  static double Convert(const Byte* P, int Type) {
    if (Type == 28) return P[0];
    double V = 0;
    Calibre_Value(V, P, 0, Type);
    return V;
  }
  std::vector<double> FTables[Profile_Record::Last_Data_Type + 1];
};

struct TField {
  int Ofs;
  int Type_Ofs;  // the type byte of the sample's section
  int Width;
};

// The type a record's velocity section carries by its recording unit: 16 for
// tenths of mm/s, 17 for mm/s. The unit follows the values recorded, so that
// neighbouring records of one block may differ in it.
int Same_Section_Kind(int T) { return T == 16 ? 17 : T; }

// Section headers of the reference record; a record shares its layout when its
// length and every section's byte count are the same and each section is of the
// same kind (its data are then read at the same places, each converted by the
// record's own section type).
struct TLayout {
  int Length = 0;
  std::vector<int> Header_Ofs;
  const Byte* Ref = nullptr;
  bool Same(const Byte* R) const {
    if (Profile_Record::Get_U16(R) != Length) return false;
    for (int H : Header_Ofs)
      if (R[H] != Ref[H] || R[H + 1] != Ref[H + 1] || Same_Section_Kind(R[H + 2]) != Same_Section_Kind(Ref[H + 2]))
        return false;
    return true;
  }
};

// Milliseconds from one record's time stamp to the next. The stamps are 32-bit counts
// of 0.1 ms: a recording with pre-recorded profiles has its origin at the Record
// press, so the profiles before it carry stamps wrapped below 0 and the step across
// the origin is taken through the wrap.
double Stamp_Difference(double Stamp, double Prev_Stamp) {
  constexpr double Wrap_Ms = 4294967296.0 * 0.1;
  double D = Stamp - Prev_Stamp;
  if (D > Wrap_Ms / 2) D -= Wrap_Ms;
  else if (D < -Wrap_Ms / 2) D += Wrap_Ms;
  return D;
}

bool Usable(const Byte* R, int NCh) { return (Uti::Get_Mark_Byte_In_Profile(R) & 1) == 0 && Uti::Get_No_Channel_In_Profile(R) == NCh; }

}  // namespace

void Compute_Stat_Block(int NBl, int NCh, int& Nb_Used_Values, int& Nb_Stat_Values, std::vector<double>& Mean,
                        std::vector<double>& Std_Deviation, std::vector<double>& Maxi, std::vector<double>& Mini,
                        double& Mean_TBP, double& Std_Deviation_TBP, double& Maxi_TBP, double& Mini_TBP) {
  Nb_Used_Values = 0;
  Nb_Stat_Values = 0;
  Mean_TBP = Std_Deviation_TBP = Maxi_TBP = Mini_TBP = 0;
  Uti::TMem_Cursor C = Uti::Block_Cursor(NBl);
  if (C.Ptr == nullptr || Uti::Record_Length_In_Block(C.Ptr, NBl) == 0) return;
  const Byte* const Block_End = Block_Info[static_cast<std::size_t>(NBl)].End_Address;

  // The oldest record of the ring (the stamps compared through their wrap, so that
  // pre-recorded profiles come before the Record press).
  Byte* const Ring_Start = C.Ptr;
  Byte* Oldest = Ring_Start;
  double Oldest_Stamp = Uti::Read_Time_Stamp(Oldest);
  for (Uti::Point_To_Next_Profile_In_Block(C, 1); C.Ptr != Ring_Start; Uti::Point_To_Next_Profile_In_Block(C, 1))
    if (Stamp_Difference(Uti::Read_Time_Stamp(C.Ptr), Oldest_Stamp) < 0) {
      Oldest = C.Ptr;
      Oldest_Stamp = Uti::Read_Time_Stamp(C.Ptr);
    }
  C.Ptr = Oldest;

  // Model 5000 in group mode: straight on to the channel's first record.
  if (Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1) {
    while (Uti::Get_No_Channel_In_Profile(C.Ptr) != NCh) {
      const int L = Uti::Record_Length_In_Block(C.Ptr, NBl);
      if (L == 0 || Block_End - C.Ptr < L) return;
      C.Ptr += L;
    }
  }
  // The first usable record.
  Byte* const From = C.Ptr;
  while (!Usable(C.Ptr, NCh)) {
    Uti::Point_To_Next_Profile_In_Block(C, 1);
    if (C.Ptr == From) return;
  }
  Byte* const P = C.Ptr;

  // Statistic k: one sample of the counted sections of P's layout.
  Profile_Record::TParsed_Record Parsed;
  if (Profile_Record::Parse_Record(P, static_cast<std::size_t>(Block_End - P + 1), Parsed) != 0) return;
  TLayout Layout;
  Layout.Length = Parsed.Length;
  Layout.Ref = P;
  const std::size_t Capacity = std::min({Mean.size(), Std_Deviation.size(), Maxi.size(), Mini.size()});
  std::vector<TField> Fields;
  for (const Profile_Record::TParsed_Section& S : Parsed.Sections) {
    Layout.Header_Ofs.push_back(S.Offset - Profile_Record::Section_Header_Bytes);
    const int W = Stat_Width(S.Data_Type);
    for (int o = 0; W > 0 && o + W <= S.Nb_Bytes && Fields.size() < Capacity; o += W)
      Fields.push_back(TField{S.Offset + o, S.Offset - 1, W});
  }
  const std::size_t K = Fields.size();

  // One pass over the usable records: per statistic the sum of the values (the mean
  // is that sum over their number, as a spreadsheet forms it), the sums of their
  // differences to the first value and of their squares (which keep the variance exact
  // for values far from 0), and the extremes. The time between profiles runs over
  // every usable record; the values over those of P's layout.
  TSample_Converter Conv;
  auto Value = [&Conv, &Fields](const Byte* Rec, std::size_t k) {
    return Conv.Value(Rec + Fields[k].Ofs, Rec[Fields[k].Type_Ofs], Fields[k].Width);
  };
  std::vector<double> Sum(K), Shift(K), S1(K, 0.0), S2(K, 0.0), Mx(K), Mn(K);
  long long N = 0, Nt = 0;
  double T_Sum = 0, T_Shift = 0, T1 = 0, T2 = 0, T_Max = 0, T_Min = 1e12, Prev_Stamp = 0;
  const Byte* R = P;
  Uti::TMem_Cursor W = C;
  do {
    if (Usable(R, NCh)) {
      const double Stamp = Uti::Read_Time_Stamp(R);
      if (Nt > 0) {
        const double D = Stamp_Difference(Stamp, Prev_Stamp);
        if (Nt == 1) T_Shift = D;
        T_Sum += D;
        T1 += D - T_Shift;
        T2 += (D - T_Shift) * (D - T_Shift);
        T_Max = std::max(T_Max, D);
        T_Min = std::min(T_Min, D);
      }
      Prev_Stamp = Stamp;
      ++Nt;
      if (Layout.Same(R)) {
        for (std::size_t k = 0; k < K; ++k) {
          const double V = Value(R, k);
          if (N == 0) {
            Sum[k] = Shift[k] = Mx[k] = Mn[k] = V;
            continue;
          }
          Sum[k] += V;
          const double Dv = V - Shift[k];
          S1[k] += Dv;
          S2[k] += Dv * Dv;
          if (V > Mx[k]) Mx[k] = V;
          if (V < Mn[k]) Mn[k] = V;
        }
        ++N;
      }
    }
    Uti::Point_To_Next_Profile_In_Block(W, 1);
    R = W.Ptr;
  } while (R != P);

  for (std::size_t k = 0; k < K; ++k) {
    const double M1 = S1[k] / static_cast<double>(N);
    Mean[k] = Sum[k] / static_cast<double>(N);
    Std_Deviation[k] = std::sqrt(std::max(S2[k] / static_cast<double>(N) - M1 * M1, 0.0));
    Maxi[k] = Mx[k];
    Mini[k] = Mn[k];
  }
  if (Nt >= 2) {
    const double Nd = static_cast<double>(Nt - 1);
    const double M1 = T1 / Nd;
    Mean_TBP = T_Sum / Nd;
    Std_Deviation_TBP = std::sqrt(std::max(T2 / Nd - M1 * M1, 0.0));
    Maxi_TBP = T_Max;
    Mini_TBP = T_Min;
  }
  Previous_Time_Stamp = Prev_Stamp;
  Nb_Used_Values = static_cast<int>(std::min<long long>(N, std::numeric_limits<int>::max()));
  Nb_Stat_Values = static_cast<int>(K);
}

String Compute_Stat_For_A_Block(int No_Bl, int No_Ch) {
  static std::vector<double> Mean1(20001), Ecart1(20001), Max1(20001), Min1(20001);
  int Nb_Used = 0, Nb_Stat = 0;
  double M_TBP = 0, E_TBP = 0, Max_TBP = 0, Min_TBP = 0;
  Compute_Stat_Block(No_Bl, No_Ch, Nb_Used, Nb_Stat, Mean1, Ecart1, Max1, Min1, M_TBP, E_TBP, Max_TBP, Min_TBP);
  if (Nb_Used == 0) return "Error: no profiles fit the requirements";
  const String Tab = "\t", Crlf = "\r\n";
  const String Tail = Tab + IntToStr(No_Bl) + Tab + IntToStr(No_Ch) + Crlf;
  // Each number as a spreadsheet shows it: a mean that is a decimal tie (1.455, a sum
  // of 291 over 200 values) is rounded away from zero, whichever side of the tie its
  // binary value lies.
  auto Line = [&](const std::vector<double>& V, double Tbp, int Tbp_Precision) {
    String S;
    S.reserve(static_cast<std::size_t>(Nb_Stat) * 10 + 32);
    for (int k = 0; k < Nb_Stat; ++k) S += FloatToStrF_As_Shown(V[static_cast<std::size_t>(k)], ffFixed, 5, 2) + Tab;
    return S + FloatToStrF_As_Shown(Tbp, ffFixed, Tbp_Precision, 2) + Tail;
  };
  return "Statistical values based on :" + IntToStr(Nb_Used) + " values" + Crlf + Line(Mean1, M_TBP, 8) +
         "Standart deviation" + Crlf + Line(Ecart1, E_TBP, 5) + "Maximum" + Crlf + Line(Max1, Max_TBP, 5) +
         "Minimum" + Crlf + Line(Min1, Min_TBP, 5);
}

// ---- flow rate ----

void Compute_Flow_Rate(int Ns) {
  if (Ns < 1 || Ns > 20) return;
  const TOrva_Curves& Curve = Orva_Curves[static_cast<std::size_t>(Ns)];
  const int G = std::min(Nb_Gates, 2048);
  if (G < 1) return;
  const int i1 = std::clamp(std::min(Cursor_On_Gate[1], Cursor_On_Gate[2]), 1, G);
  const int i2 = std::clamp(std::max(Cursor_On_Gate[1], Cursor_On_Gate[2]), 1, G);
  // The pipe's gates; with the mirror the far half is the near half reflected about
  // the pipe's centre (gate i takes gate i1 + i2 - i).
  const bool Mirror = (Ctrl_Flow_Rate & 16) != 0;
  const int im = i1 + (i2 - i1) / 2;
  auto Y = [&](int i) { return Curve.Y[static_cast<std::size_t>(Mirror && i > im ? i1 + i2 - i : i)]; };
  const int N = i2 - i1 + 1;
  const int j = i1 - 1;
  double S;
  if (N == 1) {
    S = 0.5 * Y(i1);
  } else if (N == 2) {
    S = Y(i1) + Y(i2);
  } else if (N % 2 == 0) {
    S = Y(j + N / 2) + Y(j + N / 2 + 1);
    for (int m = 1; m <= N / 2 - 1; ++m) S += (Y(j + m) + Y(j + N - m + 1)) * (N - 2 * m + 1);
  } else {
    S = 0.5 * Y(j + (N + 1) / 2);
    for (int m = 1; m <= (N - 1) / 2; ++m) S += (Y(j + m) + Y(j + N - m + 1)) * (N - 2 * m + 1);
  }
  const double Ml_Min = S * Cst_Debit_2;
  const double R = std::isfinite(Ml_Min) ? std::clamp(Ml_Min, -2147483648.0, 2147483647.0) : 0.0;
  Flow_Rate_ml_min = static_cast<Integer>(Round(R));
  switch (Ctrl_Flow_Rate & 15) {
    case 0: Flow_Rate = Flow_Rate_ml_min; break;
    case 1: Flow_Rate = Ml_Min / 60; break;
    case 2: Flow_Rate = Ml_Min / 6000; break;
    default: break;
  }
}

}  // namespace Compute
