// Filters: time filters of the display curves and the smoothers across gates.
#include "Filters.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "state/Parameter.h"
#include "state/Services.h"

namespace Filters {

using namespace Orva_Data;

namespace {

// Strict weak order that also ranks numbers that are not numbers (after every
// other value), so that a sort can never run off its range.
bool Before(Double a, Double b) { return a < b || (std::isnan(b) && !std::isnan(a)); }

Double Finite_Or_Zero(Double v) { return std::isfinite(v) ? v : 0.0; }

// Work array of the time median: grown when an instance is set up, never while
// profiles are filtered.
std::vector<Double> Med_Work;

bool Valid_Curve(int Nf) { return Nf >= 1 && Nf <= 20; }
bool Valid_Instance(int No_Flt) { return No_Flt >= 1 && No_Flt <= Pool_Size; }

int Clamp_Length(int L) { return std::clamp(L, 1, Max_Length); }
int Clamp_Points(int n) { return std::clamp(n, 0, Max_Points); }

int Instance_Of(std::uint32_t Status) {
  return static_cast<int>((Status & St_Instance_Mask) >> St_Instance_Shift);
}

void Set_Instance(TOrva_Curves& C, std::uint32_t Kind, int No_Flt) {
  C.Status = (C.Status & ~(St_Kind_Mask | St_Instance_Mask)) | Kind |
             (static_cast<std::uint32_t>(No_Flt) << St_Instance_Shift);
}

// Instance for a curve that is to carry a filter of Kind: the one it already
// holds of that kind, else the next free one of the pool (0: none left).
int Take_Instance(std::uint32_t Old_Status, std::uint32_t Kind, Integer& Count) {
  const int Held = Instance_Of(Old_Status);
  if ((Old_Status & St_Kind_Mask) == Kind && Held >= 1 && Held <= Count) return Held;
  if (Count >= Max_Instances) return 0;
  return ++Count;
}

// Attaches a filter of Kind (St_MA or St_MED) of Length profiles over Nb_Points
// values to curve Nf; Old_Status is the curve's word before its filter bits were
// cleared.
int Attach(int Nf, std::uint32_t Old_Status, std::uint32_t Kind, int Nb_Points, int Length, int Rejected) {
  TOrva_Curves& C = Orva_Curves[Nf];
  const int No_Flt = Take_Instance(Old_Status, Kind, Kind == St_MA ? Cnt_MA_flt : Cnt_MED_flt);
  if (No_Flt == 0) return -2;
  const int r = Kind == St_MA ? MA_Filter_Initialize(No_Flt, Nb_Points, Length, Rejected)
                              : MED_Filter_Initialize(No_Flt, Nb_Points, Length);
  if (r != 0) return -2;
  Set_Instance(C, Kind, No_Flt);
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-up of the curves' filters

int Init_Filters(int Nf, int Nch) {
  if (!Valid_Curve(Nf)) return -1;
  TOrva_Curves& C = Orva_Curves[Nf];
  const std::uint32_t Old = C.Status;
  C.Status &= ~(St_Kind_Mask | St_Instance_Mask);
  const int Gates = Parameter::Read_Para_Slot(Nch, 13);
  switch (Parameter::Read_Para_Slot(Nch, 36)) {
    case 1:
      return Attach(Nf, Old, St_MA, Gates, Parameter::Read_Para_Slot(Nch, 37), Parameter::Read_Para_Slot(Nch, 38));
    case 2:
      return Attach(Nf, Old, St_MED, Gates, Parameter::Read_Para_Slot(Nch, 54), 0);
    default:
      return 0;
  }
}

int Alia_Init_Filters(int Nf, int Nch) {
  int Result = Init_Filters(Nf, Nch);
  if (Result == -1) return -1;
  const auto Ctrl_1 = static_cast<std::uint32_t>(Aliasing_Ctrl_1);
  const auto Ctrl_2 = static_cast<std::uint32_t>(Aliasing_Ctrl_2);
  if ((Ctrl_2 & 2u) != 0 && Valid_Curve(Nf + 1)) {
    TOrva_Curves& Corr = Orva_Curves[Nf + 1];
    if ((Ctrl_1 & (1u << 24)) != 0) {
      Corr.Status = (Corr.Status & ~St_Space_Window_Mask) | St_Space_Median |
                    (((Ctrl_1 >> 25) & 31u) << St_Space_Window_Shift);
    }
    Result = std::min(Result, Init_Filters(Nf + 1, Nch));
  }
  if ((Ctrl_1 & 12u) == 0 && Measured_Data != 1 && Measured_Data != 2 && Valid_Curve(Nf + 2)) {
    TOrva_Curves& Ref = Orva_Curves[Nf + 2];
    const std::uint32_t Old = Ref.Status;
    Ref.Status = (Ref.Status | St_No_Filter) & ~(St_Kind_Mask | St_Instance_Mask);
    const int Length = static_cast<int>((Ctrl_1 >> 16) & 255u);
    switch (Ctrl_1 & 48u) {
      case 16:
        Result = std::min(Result, Attach(Nf + 2, Old, St_MA, Nb_Gates, Length, Zero_Rejected));
        break;
      case 48:
        Result = std::min(Result, Attach(Nf + 2, Old, St_MED, Nb_Gates, Length, 0));
        break;
      default:
        break;
    }
  }
  return Result;
}

void Filter_Orva_Curve(int Nf) {
  if (!Valid_Curve(Nf)) return;
  TOrva_Curves& C = Orva_Curves[Nf];
  const std::span<Double> Values(C.Y.data() + 1, Max_Points);
  const int No_Flt = Instance_Of(C.Status);
  switch (C.Status & St_Kind_Mask) {
    case St_MA:
      MA_Filter_Compute(Values, No_Flt);
      break;
    case St_MED:
      MED_Filter_Compute(Values, No_Flt);
      break;
    default:
      break;
  }
  C.Status &= ~St_New_Data;
}

void Apply_Filter(int No_Cha) {
  if (No_Cha < 1 || No_Cha >= static_cast<int>(First_Orva_Curve.size())) return;
  const int First = First_Orva_Curve[No_Cha];
  if (First < 1 || First > 20) return;
  for (int Nf = First; Nf <= 20; ++Nf) {
    const std::uint32_t St = Orva_Curves[Nf].Status;
    if ((St & St_New_Data) != 0 && (St & St_No_Filter) == 0) Filter_Orva_Curve(Nf);
  }
}

void Remove_MA_MED_Filters() {
  Cnt_MA_flt = 0;
  Cnt_MED_flt = 0;
  for (int i = 1; i <= Pool_Size; ++i) {
    TMA_Filter& F = MA_Filter[i];
    F.Sum.clear();
    F.Nb_Sum.clear();
    F.Buffer.clear();
    F.Nb_Points = 0;
    F.Index = 0;
    F.Buffer_Full = false;
    TMED_Filter& M = MED_Filter[i];
    M.Nb_Points = 0;
    M.Indice = 0;
    M.Buffer.clear();
  }
}

// ---------------------------------------------------------------------------
// Moving average

int MA_Filter_Initialize(int No_Flt, int n, int Flt_Length, int Rejected) {
  if (!Valid_Instance(No_Flt)) return -1;
  TMA_Filter& F = MA_Filter[No_Flt];
  const int Points = Clamp_Points(n);
  const int Length = Clamp_Length(Flt_Length);
  F.Nb_Points = 0;
  F.Length = Length;
  F.Buffer_Full = false;
  F.Index = 0;
  F.Zero_Reject = Rejected;
  try {
    F.Buffer.assign(Points, std::vector<Double>(Length, 0.0));
    F.Sum.assign(Points, 0.0);
    F.Nb_Sum.assign(Points, 0);
  } catch (const std::bad_alloc&) {
    F.Buffer.clear();
    F.Sum.clear();
    F.Nb_Sum.clear();
    return -2;
  }
  F.Nb_Points = Points;
  return 0;
}

void MA_Filter_Compute(std::span<Double> Data_Value, int No_Flt) {
  if (!Valid_Instance(No_Flt)) return;
  TMA_Filter& F = MA_Filter[No_Flt];
  if (F.Nb_Points < 1 || F.Length < 1 || F.Index < 0 || F.Index >= F.Length) return;
  const int n = std::min<int>(F.Nb_Points, static_cast<int>(Data_Value.size()));
  const bool Reject = F.Zero_Reject == 1;
  const int Ix = F.Index;
  for (int i = 0; i < n; ++i) {
    const Double D = Finite_Or_Zero(Data_Value[i]);
    Double& Slot = F.Buffer[i][Ix];
    if (!F.Buffer_Full) {
      Slot = D;
      if (!(Reject && D == 0.0)) {
        F.Sum[i] += D;
        F.Nb_Sum[i] += 1;
      }
    } else {
      const Double Leaving = Slot;
      if (Reject && Leaving == 0.0) F.Nb_Sum[i] += 1;  // it was never counted
      F.Sum[i] -= Leaving;
      Slot = D;
      if (Reject && D == 0.0)
        F.Nb_Sum[i] -= 1;
      else
        F.Sum[i] += D;
    }
    if (F.Nb_Sum[i] < 1) {
      F.Nb_Sum[i] = 0;
      Data_Value[i] = 0.0;
    } else {
      Data_Value[i] = F.Sum[i] / F.Nb_Sum[i];
    }
  }
  if (++F.Index >= F.Length) {
    F.Buffer_Full = true;
    F.Index = 0;
  }
}

// ---------------------------------------------------------------------------
// Time median

int MED_Filter_Initialize(int No_Flt, int n, int Flt_Length) {
  if (!Valid_Instance(No_Flt)) return -1;
  TMED_Filter& F = MED_Filter[No_Flt];
  const int Points = Clamp_Points(n);
  const int Length = Clamp_Length(Flt_Length);
  F.Nb_Points = 0;
  F.Length = Length;
  F.Indice = 0;
  try {
    F.Buffer.assign(Length, std::vector<Double>(Points, 0.0));
    if (Med_Work.size() < static_cast<std::size_t>(Length)) Med_Work.resize(Length);
  } catch (const std::bad_alloc&) {
    F.Buffer.clear();
    return -2;
  }
  F.Nb_Points = Points;
  return 0;
}

void MED_Filter_Compute(std::span<Double> Data_Value, int No_Flt) {
  if (!Valid_Instance(No_Flt)) return;
  TMED_Filter& F = MED_Filter[No_Flt];
  const int L = F.Length;
  if (F.Nb_Points < 1 || L < 1 || F.Indice < 0 || F.Indice >= L) return;
  if (static_cast<int>(F.Buffer.size()) < L || static_cast<int>(Med_Work.size()) < L) return;
  const int n = std::min<int>(F.Nb_Points, static_cast<int>(Data_Value.size()));
  std::vector<Double>& Newest = F.Buffer[F.Indice];
  for (int i = 0; i < n; ++i) Newest[i] = Finite_Or_Zero(Data_Value[i]);
  // The median of each gate: the value of rank L div 2, found by selection
  // (linear on average) rather than a full sort.
  Double* W = Med_Work.data();
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < L; ++k) W[k] = F.Buffer[k][i];
    std::nth_element(W, W + L / 2, W + L, Before);
    Data_Value[i] = W[L / 2];
  }
  if (++F.Indice >= L) F.Indice = 0;
}

Double Get_Mediane(std::span<Double> Tab, int n) {
  n = std::min<int>(n, static_cast<int>(Tab.size()));
  if (n < 1) return 0.0;
  std::make_heap(Tab.begin(), Tab.begin() + n, Before);
  std::sort_heap(Tab.begin(), Tab.begin() + n, Before);
  return Tab[n / 2];
}

// ---------------------------------------------------------------------------
// Median across gates

int Space_Median_Window(int Lg, int Nb_Points) {
  if (Lg < 2) return 0;  // one gate: its own median
  int W = std::min({Lg, Max_Space_Window, Nb_Points});
  if (W % 2 == 0) W = (W + 1 <= std::min(Max_Space_Window, Nb_Points)) ? W + 1 : W - 1;
  return W >= 3 ? W : 0;
}

void Space_Median_Filter(std::span<Double> Y, int Lg) {
  const int n = static_cast<int>(std::min<std::size_t>(Y.size(), Max_Points));
  const int W = Space_Median_Window(Lg, n);
  if (W == 0) return;
  // Each window reads the gates before any of them is overwritten except its
  // first, so every result is the median of the unfiltered values.
  Double Work[Max_Space_Window];
  for (int j = 0; j + W <= n; ++j) {
    for (int k = 0; k < W; ++k) Work[k] = Y[j + k];
    std::nth_element(Work, Work + W / 2, Work + W, Before);
    Y[j] = Work[W / 2];
  }
}

// ---------------------------------------------------------------------------
// Straight-line smoother
//
// For i = 0 .. n-2 a line is fitted by least squares to the w points i .. i+w-1
// (w = m, fewer where the data end) and gives the new Y[i+1]. Windows overlap the
// values already smoothed, so the smoothing is recursive. Y[0] is kept, and so is
// every value whose window holds a single point or only equal abscissae.

void Regres_Filter(std::span<Double> Y, std::span<const Double> X, int n, int m) {
  n = std::min({n, static_cast<int>(Y.size()), static_cast<int>(X.size())});
  if (n < 2 || m < 2) return;
  for (int i = 0; i <= n - 2; ++i) {
    const int w = (i + 1 + m > n) ? n - i - 1 : m;
    if (w < 2) continue;
    Double S1 = 0, S2 = 0, S3 = 0, S4 = 0;
    for (int k = i; k < i + w; ++k) {
      S1 += X[k] * Y[k];
      S2 += X[k];
      S3 += Y[k];
      S4 += X[k] * X[k];
    }
    const Double Den = w * S4 - S2 * S2;
    if (Den == 0.0 || !std::isfinite(Den)) continue;
    const Double A = (w * S1 - S2 * S3) / Den;
    const Double B = (S3 - A * S2) / w;
    const Double V = A * X[i + 1] + B;
    if (std::isfinite(V)) Y[i + 1] = V;
  }
}

// ---------------------------------------------------------------------------
// Extraction ranges

int Check_Limits_Extract_Profiles_Filter() {
  const int Nb_Blocks = static_cast<int>(Block_Info.size()) - 1;
  if (Flt_First_Block < 1 || Flt_First_Block > Nb_Blocks || Flt_Last_Block < 1 || Flt_Last_Block > Nb_Blocks)
    return -1;
  const TBlock_Info& First = Block_Info[Flt_First_Block];
  const TBlock_Info& Last = Block_Info[Flt_Last_Block];
  const Integer First_Profile = First.No_Start_Profile;
  const Integer Last_Profile = Last.No_Start_Profile + Last.Nb_Profiles - 1;
  Services::Window.SetBtn_Min("Btn_Extract_Profile_From", First_Profile);
  if (Flt_First_Profile < First_Profile) Flt_First_Profile = First_Profile;
  Services::Window.SetBtn_Max("Btn_Extract_Profile_To", Last_Profile);
  if (Flt_Last_Profile > Last_Profile) Flt_Last_Profile = Last_Profile;
  Services::Window.SetBtn_Max("Btn_Extract_Profile_From", Flt_Last_Profile);
  Services::Window.SetBtn_Min("Btn_Extract_Profile_To", Flt_First_Profile);
  return 0;
}

int Define_Limits_Extract_Gates_Filter(int Chan, int Ng) {
  if ((Extract_Flt_Flag & 1) == 0) {
    Flt_First_Gate = 1;
    Flt_Last_Gate = Ng;
    return 0;
  }
  if (Flt_First_Gate > Ng || Flt_First_Gate < 1) return -3;
  if (Flt_Last_Gate > Ng || Flt_Last_Gate < Flt_First_Gate) return -4;
  return 0;
}

}  // namespace Filters
