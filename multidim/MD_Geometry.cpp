// MD_Compute: geometry and set-up of the multi-dimensional modes; see MD_Geometry.h.
#include "multidim/MD_Geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "multidim/MD_Compute.h"
#include "multidim/simul_md.h"
#include "state/Parameter.h"
#include "state/Services.h"

using namespace Orva_Data;

namespace MD_Compute {

namespace {

constexpr Double Pi = std::numbers::pi;
constexpr Double Half_Sqrt3 = 0.86602540378443864676;  // sqrt(3) / 2
// Scan step along the curve of equal time of flight, mm.
constexpr Double Scan_Step = 0.01;
// No search range or half-sensitivity walk goes beyond 200 m.
constexpr long long Max_Scan_Points = 20000000;

Integer Round_Int(Double V) {
  if (!std::isfinite(V)) return 0;
  return static_cast<Integer>(std::nearbyint(std::clamp(V, -2147483648.0, 2147483647.0)));
}

Integer Clamp_Integer(long long V) { return static_cast<Integer>(std::clamp<long long>(V, INT_MIN, INT_MAX)); }

bool Bit(Integer Word, int No) { return ((static_cast<std::uint32_t>(Word) >> No) & 1U) != 0; }

// Runs of the simulation in progress (particle view or profile run, from its start to
// the return to the geometry view), and whether this run has told that the field
// stands still: its start, its restarts and its return do not tell it again. A
// set-up outside a run always tells it; a set-up that finds the field moving, or the
// end of the run, forgets it.
int Still_Field_Runs = 0;
bool Still_Field_Told = false;

// ---- beams and the measuring-volume search ----

// A probe's beam: radius at -6 dB at distance z along its axis.
struct TBeam {
  Double Z_Foc, R_Foc, Tan_Far, Tan_Near;
  Double R(Double z) const { return z > Z_Foc ? R_Foc + (z - Z_Foc) * Tan_Far : R_Foc + (Z_Foc - z) * Tan_Near; }
  // Largest R squared over depths z1..z2 (R is linear on either side of the focus).
  Double R2_Max(Double z1, Double z2) const {
    const Double a = R(z1), b = R(z2);
    Double m = std::max(a * a, b * b);
    if (z1 < Z_Foc && Z_Foc < z2) m = std::max(m, R_Foc * R_Foc);
    return m;
  }
  // Smallest R squared over depths z1..z2.
  Double R2_Min(Double z1, Double z2) const {
    auto Piece = [](Double a, Double b) { return (a <= 0) != (b <= 0) ? 0.0 : std::min(a * a, b * b); };
    if (z1 < Z_Foc && Z_Foc < z2) return std::min(Piece(R(z1), R_Foc), Piece(R_Foc, R(z2)));
    return Piece(R(z1), R(z2));
  }
};

TBeam Emitter_Beam() { return {MD_Emit_Z_Foc, MD_Emit_Rayon_Foc, Tang_Emi_Far, Tang_Emi_Near}; }
TBeam Receiver_Beam() { return {MD_Rec_Z_Foc, MD_Rec_Rayon_Foc, Tang_Rec_Far, Tang_Rec_Near}; }

TSearch_Work Work;

// One search, in the plane of the emitter axis and the receiver, in the frame whose
// Y axis runs from the emitter (origin) to the receiver.
struct TSearch {
  Double cos_a = 0, sin_a = 0, cos_g = 0, sin_g = 0;
  Double k_e = 0, k_r1 = 0, k_r2 = 0, D = 0, Dc = 0, L = 0, A2 = 0, B2 = 0;
  Double ke_den = 1, kr_den = 1, F = 0;
  TBeam E{}, R{};
  Double Y_deb = 0;
  long long N = 0;

  // Height of the curve of equal time of flight (an ellipse with foci at the
  // emitter and the receiver) at abscissa Y.
  Double Z(Double Y) const {
    const Double r = (A2 - (Y - D / 2) * (Y - D / 2)) * B2 / A2;
    return r > 0 ? std::sqrt(r) : 0;
  }
  // Exponents of the emitter's and the receiver's Gaussian weights at (Y, Z).
  void Exponents(Double Y, Double Zp, Double& a, Double& b) const {
    ++Work.Points;
    const Double le = -k_e * Y + Zp;
    const Double Re = E.R(Zp * cos_a + Y * sin_a);
    a = -(le * le / ke_den) / (-Re * Re * F);
    const Double lr = -k_r1 * Y + Zp - k_r2;
    const Double Rr = R.R(Zp * cos_g + (D - Y) * sin_g);
    b = -(lr * lr / kr_den) / (-Rr * Rr * F);
  }
  Double Sensitivity(Double Y) const {
    Double a, b;
    Exponents(Y, Z(Y), a, b);
    return std::exp(a) * std::exp(b);
  }
  Double Exponent(Double Y) const {
    Double a, b;
    Exponents(Y, Z(Y), a, b);
    return a + b;
  }
  Double Point(long long j) const { return Y_deb + static_cast<Double>(j - 1) * Scan_Step; }

  // Bounds of a + b over the points Y1..Y2 (Y1 <= Y2) of the curve (NaN: none known).
  void Exponent_Range(Double Y1, Double Y2, Double& Lower, Double& Upper) const {
    ++Work.Bounds;
    // On either side of D/2 the curve's height only rises towards it (an ellipse) or
    // only falls (L < D: 0 around D/2, rising away from it): its extremes over Y1..Y2
    // are at the ends, or at D/2 when that lies inside.
    const Double Z1 = Z(Y1), Z2 = Z(Y2);
    Double Zlo = std::min(Z1, Z2), Zhi = std::max(Z1, Z2);
    if (Y1 < D / 2 && D / 2 < Y2) (B2 > 0 ? Zhi : Zlo) = Z(D / 2);
    auto Range = [&](Double cy, Double cz, Double c, Double& lo, Double& hi) {
      const Double v[4] = {cy * Y1 + cz * Zlo + c, cy * Y1 + cz * Zhi + c, cy * Y2 + cz * Zlo + c,
                           cy * Y2 + cz * Zhi + c};
      lo = *std::min_element(v, v + 4);
      hi = *std::max_element(v, v + 4);
    };
    auto Dist2_Min = [](Double lo, Double hi) { return (lo <= 0 && hi >= 0) ? 0.0 : std::min(lo * lo, hi * hi); };
    auto Dist2_Max = [](Double lo, Double hi) { return std::max(lo * lo, hi * hi); };
    Double lo, hi, zlo, zhi;
    Range(-k_e, 1, 0, lo, hi);
    Range(sin_a, cos_a, 0, zlo, zhi);
    const Double a_hi = -(Dist2_Min(lo, hi) / ke_den) / (-E.R2_Max(zlo, zhi) * F);
    const Double a_lo = -(Dist2_Max(lo, hi) / ke_den) / (-E.R2_Min(zlo, zhi) * F);
    Range(-k_r1, 1, -k_r2, lo, hi);
    Range(-sin_g, cos_g, D * sin_g, zlo, zhi);
    const Double b_hi = -(Dist2_Min(lo, hi) / kr_den) / (-R.R2_Max(zlo, zhi) * F);
    const Double b_lo = -(Dist2_Max(lo, hi) / kr_den) / (-R.R2_Min(zlo, zhi) * F);
    Upper = a_hi + b_hi;
    Lower = a_lo + b_lo;
  }
  Double Exponent_Bound(Double Y1, Double Y2) const {
    Double Lower, Upper;
    Exponent_Range(Y1, Y2, Lower, Upper);
    return Upper;
  }
};

// Larger or smaller root of Fa.Y^2 + Fb.Y + Fc = 0; the vertex when there is none.
Double Root(Double Fa, Double Fb, Double Fc, bool Larger) {
  const Double Disc = Fb * Fb - 4 * Fa * Fc;
  if (Disc > 0) {
    const Double s = std::sqrt(Disc);
    const Double r1 = (-Fb + s) / (2 * Fa), r2 = (-Fb - s) / (2 * Fa);
    return Larger ? std::max(r1, r2) : std::min(r1, r2);
  }
  return -Fb / (2 * Fa);
}

TSearch Set_Up_Search(Integer Decalage, Double Tvol) {
  TSearch S;
  const Double d = 0.1 * Decalage;
  const Double beta = MD_Doppler_Angle * Pi / 180;
  // 1. The receiver in the plane.
  const Double X = std::sin(beta) * d, Y = De - std::cos(beta) * d;
  const Double alpha = Y == 0 ? 0 : std::atan(X / Y);
  const Double gamma = Pi / 2 - beta - alpha;
  S.cos_a = std::cos(alpha);
  S.sin_a = std::sin(alpha);
  S.cos_g = std::cos(gamma);
  S.sin_g = std::sin(gamma);
  S.D = Y / S.cos_a;
  const Double D = S.D;
  // 2. The curve of equal time of flight.
  S.Dc = De / std::cos(beta) + std::tan(beta) * De - d;
  S.L = Sound_Speed * Tvol * 1e-6;
  const Double L = S.L, L2 = L * L, D2 = D * D;
  S.A2 = L2 / 4;
  S.B2 = (L2 - D2) / 4;
  // 3. The emitter axis and its crossing.
  S.k_e = std::tan(Pi / 2 - alpha);
  S.ke_den = S.k_e * S.k_e + 1;
  Double Y_e = 0;
  if (alpha != 0)
    Y_e = Root(4 * L2 - 4 * D2 + 4 * L2 * S.k_e * S.k_e, 4 * D2 * D - 4 * D * L2, 2 * D2 * L2 - D2 * D2 - L2 * L2,
               alpha > 0);
  // 4. The receiver axis and its crossing.
  S.k_r1 = -std::tan(beta + alpha);
  S.k_r2 = std::tan(beta + alpha) * D;
  S.kr_den = S.k_r1 * S.k_r1 + 1;
  const Double Y_r = Root(4 * L2 - 4 * D2 + 4 * L2 * S.k_r1 * S.k_r1, 4 * D2 * D - 4 * D * L2 + 8 * L2 * S.k_r1 * S.k_r2,
                          2 * D2 * L2 - D2 * D2 - L2 * L2 + 4 * S.k_r2 * S.k_r2 * L2, false);
  // 5. The range searched.
  S.Y_deb = std::min(Y_e, Y_r);
  const Double Span = std::fabs(std::max(Y_e, Y_r) - S.Y_deb) / Scan_Step;
  S.N = std::isfinite(Span) ? static_cast<long long>(std::nearbyint(std::min<Double>(Span, Max_Scan_Points))) : 0;
  S.F = Fact_Sigma2_6dB;
  S.E = Emitter_Beam();
  S.R = Receiver_Beam();
  return S;
}

// The point of largest sensitivity, a later point of equal sensitivity replacing an
// earlier one: its index 1..N and sensitivity.
void Scan_Plain(const TSearch& S, long long& Best, Double& E_Max) {
  Best = 1;
  E_Max = 0;
  for (long long j = 1; j <= S.N; ++j) {
    const Double E = S.Sensitivity(S.Point(j));
    if (E >= E_Max) {
      E_Max = E;
      Best = j;
    }
  }
}

// The exponent of the smallest double above 0. Below it the product exp(a) x exp(b)
// is rounded to steps of that size, and each factor may be too: with both factors
// at most 1, the computed product lies within 3 half-steps of the exact one, and
// within a factor 4 of it.
const Double Denormal_Exponent = std::log(std::numeric_limits<Double>::denorm_min());
// Below this exponent a + b the computed sensitivity is exactly 0 (4 e^(a+b) is
// below half the smallest step).
const Double Zero_Exponent = Denormal_Exponent - std::log(8.0);
// Above this one a point whose a + b lies a margin below the best one weighs
// strictly less than it, margin included for the rounding near the smallest doubles.
const Double Ordered_Exponent = Denormal_Exponent + std::log(16.0);

// The same result as Scan_Plain without weighing every point. The sensitivity is
// exp(a) x exp(b), so it orders the points as a + b does, but for rounding: a point
// whose a + b lies clearly below the best one found cannot be the peak, nor tie with
// it. The range is cut in halves, most promising part first, and a part whose bound
// lies below the best a + b found, less that margin, is dropped; the points of the
// parts left that come within the margin of the best are then weighed exactly as
// Scan_Plain weighs them. The margin grows as the peak nears the smallest doubles,
// whose steps are coarse; a peak too faint for any order to hold is found among the
// points that can weigh more than 0: the others weigh exactly 0, and when nothing
// weighs more the plain scan ends on the last point. So a receiver set so far away
// that it sees no part of the beam (kilometres), or only its faint edge, is answered
// at once instead of after millions of points per gate.
void Scan_Pruned(const TSearch& S, long long& Best, Double& E_Max) {
  constexpr long long Leaf = 32;
  if (S.N < 16 * Leaf || !(S.A2 > 0) || !(S.B2 > 0)) return Scan_Plain(S, Best, E_Max);
  struct TPart {
    Double Bound;
    long long j1, j2;
    bool operator<(const TPart& O) const { return Bound < O.Bound; }
  };
  thread_local std::vector<TPart> Heap;
  thread_local std::vector<std::pair<long long, Double>> Cand;
  Heap.clear();
  Cand.clear();
  // Q, the best a + b found, and Cut, the lowest a + b that can still hold the peak
  // or tie with it.
  Double Q = -INFINITY, Cut = Zero_Exponent;
  auto Raise = [&](Double q) {
    if (!(q > Q)) return;
    Q = q;
    if (Q > Ordered_Exponent)
      Cut = Q - (1e-6 + 1e-9 * std::fabs(Q) + std::log1p(16 * std::exp(Denormal_Exponent - Q)));
  };
  auto Push = [&](long long j1, long long j2) {
    const Double B = S.Exponent_Bound(S.Point(j1), S.Point(j2));
    Raise(S.Exponent(S.Point((j1 + j2) / 2)));
    Heap.push_back({std::isnan(B) ? INFINITY : B, j1, j2});
    std::push_heap(Heap.begin(), Heap.end());
  };
  Push(1, S.N);
  while (!Heap.empty()) {
    std::pop_heap(Heap.begin(), Heap.end());
    const TPart P = Heap.back();
    Heap.pop_back();
    if (P.Bound < Cut) break;  // every part left lies lower
    if (P.j2 - P.j1 + 1 > Leaf) {
      const long long m = (P.j1 + P.j2) / 2;
      Push(P.j1, m);
      Push(m + 1, P.j2);
      continue;
    }
    for (long long j = P.j1; j <= P.j2; ++j) {
      const Double q = S.Exponent(S.Point(j));
      Raise(q);
      if (q >= Cut) Cand.emplace_back(j, q);
    }
  }
  if (std::isnan(Q) || Q == INFINITY) return Scan_Plain(S, Best, E_Max);
  // As the plain scan chooses: a later point of equal sensitivity wins.
  Best = -1;
  E_Max = 0;
  for (const auto& [j, q] : Cand) {
    if (q < Cut) continue;
    const Double E = S.Sensitivity(S.Point(j));
    if (E > E_Max || (E == E_Max && j > Best)) {
      E_Max = E;
      Best = j;
    }
  }
  // Every point left out weighs less, or exactly 0 when nothing weighs more.
  if (!(E_Max > 0)) {
    Best = S.N;
    E_Max = 0;
  }
}

void Find_Pos(Integer Decalage, Double Tvol, bool Plain) {
  const TSearch S = Set_Up_Search(Decalage, Tvol);
  // 6. The centre.
  Double Yc = S.Y_deb, E_Max = 1;
  if (S.N >= 2) {
    long long Best = 1;
    if (Plain)
      Scan_Plain(S, Best, E_Max);
    else
      Scan_Pruned(S, Best, E_Max);
    Yc = S.Point(Best);
  }
  // 7. The half-sensitivity point, at least one step away.
  const bool Towards_Negative = S.Dc < S.L;
  const Double Step = Towards_Negative ? -Scan_Step : Scan_Step;
  const Double Half = E_Max / 2;
  // Runs of steps whose every point lies clearly above half the peak are passed
  // without weighing them (see Scan_Pruned), longer and longer while the level holds
  // (a receiver looking along the emitter's axis stays above it for metres); the
  // point where the walk stops is always weighed as the plain walk weighs it.
  // Near the smallest doubles (a faint peak) the rounding of exp(a) x exp(b) is
  // coarse: a computed sensitivity may lie 3 half-steps below e^(a+b), so a run is
  // passed only when a + b lies above the level raised by two steps everywhere in it.
  const bool Skip_Runs = !Plain && S.A2 > 0;
  const Double Level = std::log(Half + 2 * std::numeric_limits<Double>::denorm_min());
  const Double Above = Skip_Runs ? Level + 1e-6 + 1e-9 * std::fabs(Level) : INFINITY;
  // The point k steps from the centre.
  auto At = [&](long long k) { return Yc + static_cast<Double>(k) * Step; };
  constexpr long long Run = 64;
  long long k = 0, Len = Run;
  while (k < Max_Scan_Points) {
    if (Skip_Runs) {
      Len = std::min(Len, Max_Scan_Points - k);
      const Double Y1 = At(k + 1), Y2 = At(k + Len);
      Double Lower, Upper;
      S.Exponent_Range(std::min(Y1, Y2), std::max(Y1, Y2), Lower, Upper);
      if (Lower > Above) {
        k += Len;
        Len *= 2;
        continue;
      }
      if (Len > Run) {
        Len /= 2;
        continue;
      }
    }
    bool Stop = false;
    for (int i = 0; i < (Skip_Runs ? Run : 1) && k < Max_Scan_Points; ++i) {
      ++k;
      if (!(S.Sensitivity(At(k)) > Half)) {
        Stop = true;
        break;
      }
    }
    if (Stop) break;
  }
  const Double Y = At(k);
  const Double Zh = S.Z(Y);
  Yemax_6dB = Y * S.cos_a - Zh * S.sin_a;
  if (Towards_Negative) Yemax_6dB = -Yemax_6dB;
  Zemax_6dB = Y * S.sin_a + Zh * S.cos_a;
  // 8. The centre in the emitter's frame.
  const Double Zc = S.Z(Yc);
  Yemax = Yc * S.cos_a - Zc * S.sin_a;
  Zemax = Yc * S.sin_a + Zc * S.cos_a;
}

// ---- the set-up ----

struct TMode {
  bool Sim = false;     // the simulation tool computes
  bool Single = false;  // single-probe simulation
  bool Three = false;   // three receivers
  int Nrec() const { return Single ? 1 : Three ? 3 : 2; }
};

void Log_Correction(const String& Text) { Services::Info.Err_Log(MD_Para_Err_Code, Text); }

int First_Used_Probe(int Preferred) {
  if (Probe_Used(Preferred)) return Preferred;
  for (int s = 0; s < Nb_Probes; ++s)
    if (Probe_Used(s)) return s;
  return Preferred;
}

// Values from parameter blocks and files brought into what the set-up can use.
void Check_Parameters() {
  auto Probe = [](Integer& Index, int Preferred, const char* Which) {
    if (Probe_Used(Index)) return;
    const int s = First_Used_Probe(Preferred);
    Log_Correction(String("VIZ set-up: ") + Which + " probe " + std::to_string(Index) +
                   " is not in the probe table, probe " + std::to_string(s) + " taken");
    Index = s;
  };
  Probe(Tr_Data_Emi_Indice, 9, "emitting");
  Probe(Tr_Data_Rec_Indice, 10, "receiving");
  if (MD_Dist_EmiRec < 1) {
    Log_Correction("VIZ set-up: emitter-receiver distance " + std::to_string(MD_Dist_EmiRec) + " taken as 0.1 mm");
    MD_Dist_EmiRec = 1;
  }
  if (MD_Doppler_Angle < 1 || MD_Doppler_Angle > 89) {
    const Integer A = std::clamp<Integer>(MD_Doppler_Angle, 1, 89);
    Log_Correction("VIZ set-up: receiver angle " + std::to_string(MD_Doppler_Angle) + " taken as " +
                   std::to_string(A));
    MD_Doppler_Angle = A;
  }
  const Integer Max_Gates = std::clamp<Integer>(Nb_Gates_max, 1, 1000);
  if (Nb_Gates > Max_Gates || Nb_Gates < 1) {
    const Integer G = std::clamp<Integer>(Nb_Gates, 1, Max_Gates);
    Log_Correction("VIZ set-up: " + std::to_string(Nb_Gates) + " gates taken as " + std::to_string(G));
    Nb_Gates = G;
  }
}

void Analog_Delay() {
  static constexpr Integer Filter_Delay_ns[6] = {10500, 6300, 3500, 2800, 2100, 1800};
  if (Kel_Model == 4000) {
    Retard_analog_ns = 1200;
    Temps_Mort_Entre_Tir_us = 10.0;
  } else if (Kel_Model == 5000) {
    Retard_analog_ns = 300;
    Temps_Mort_Entre_Tir_us = 5.0;
  } else if (No_Flt_ispPAC >= 0 && No_Flt_ispPAC <= 5) {
    Retard_analog_ns = Filter_Delay_ns[No_Flt_ispPAC];
  }
}

void Set_Beam(const TTR_Data& P, Double& Atten, Double& R_Tr, Double& R_Foc, Double& Z_Foc, Double& Tan_Far,
              Double& Tan_Near) {
  Atten = P.Atten;
  R_Tr = P.Diam_Us_Tr / 2;
  R_Foc = P.Diam_Us_Foc / 2;
  Z_Foc = P.Z_Foc;
  Tan_Far = std::tan(P.Divergence * Pi / 180);
  Tan_Near = P.Z_Foc > 0 ? std::tan((R_Tr - R_Foc) / P.Z_Foc) : 0;
}

Integer& Dec(int i) { return i == 1 ? MD_Dec_Tr1 : i == 2 ? MD_Dec_Tr2 : MD_Dec_Tr3; }
Double& Start_Time(int i) {
  return i == 1 ? MD_Temps_Vol_Start_ns_Tr1 : i == 2 ? MD_Temps_Vol_Start_ns_Tr2 : MD_Temps_Vol_Start_ns_Tr3;
}
Integer& First_Gate(int i) {
  return i == 1 ? MD_Indice_First_Gate_Tr1 : i == 2 ? MD_Indice_First_Gate_Tr2 : MD_Indice_First_Gate_Tr3;
}
Integer Scale_Angle(int i) { return i == 1 ? MD_Scale_Angle_Tr1 : i == 2 ? MD_Scale_Angle_Tr2 : MD_Scale_Angle_Tr3; }

// Acoustic path emitter -> depth z on the emitter axis -> receiver i (mm).
Double Path(int i, Double z, Double cos_t, Double sin_t) {
  const Double d = 0.1 * Dec(i);
  const Double dx = De - d * cos_t, dz = z - d * sin_t;
  return z + std::sqrt(dx * dx + dz * dz);
}

// The lateral unit direction of receiver i.
void Direction(int i, bool Three, Double& ux, Double& uy) {
  if (!Three) {
    ux = 0;
    uy = i == 1 ? -1 : 1;
  } else if (i == 1) {
    ux = Half_Sqrt3;
    uy = -0.5;
  } else if (i == 2) {
    ux = 0;
    uy = 1;
  } else {
    ux = -Half_Sqrt3;
    uy = -0.5;
  }
}

struct TVec {
  Double x = 0, y = 0, z = 0;
};

void Clear_Gate(int g) {
  const auto G = static_cast<std::size_t>(g);
  for (auto* A : {&MD_Fact_Vx_Fd1, &MD_Fact_Vx_Fd2, &MD_Fact_Vx_Fd3, &MD_Fact_Vy_Fd1, &MD_Fact_Vy_Fd2,
                  &MD_Fact_Vy_Fd3, &MD_Fact_Vz_Fd1, &MD_Fact_Vz_Fd2, &MD_Fact_Vz_Fd3, &MD_Deter})
    (*A)[G] = 0;
}

void Extremes(Double v, Double& Max, Double& Min) {
  if (v > Max) Max = v;
  if (v < Min) Min = v;
}

class TSet_Up {
 public:
  explicit TSet_Up(TMode M) : Mode(M) {}
  int Run();

 private:
  TMode Mode;
  Double cos_t = 0, sin_t = 0;
  Double T_End[4]{};
  Double Dt = 0;  // gate time step, ns

  int Frequency();
  int Depth_Range();
  void Times_Of_Flight();
  void Gate_Spacing();
  void Burst();
  void Source_Field_Law();
  void Receivers();
  int Gates();
  int Gates_Single();
  int Gates_Multi();
  int Emission_Period(bool& Again, bool& Adapted);
  void Dual_Prf();
  void Emission_Intervals();
  void Particle_Box();
  void Refresh() { Services::MD.Update_Display_Simul_MD_Parameters(); }
  void Warning(const String& Msg1, const String& Msg2) {
    Services::MD.Show_Simul_MD_Info("WARNING", Msg1, Msg2, "", "Continue");
  }
};

int TSet_Up::Frequency() {
  const TTR_Data& Emi = TR_Data[static_cast<std::size_t>(Tr_Data_Emi_Indice)];
  if (!Mode.Single) {
    const TTR_Data& Rec = TR_Data[static_cast<std::size_t>(Tr_Data_Rec_Indice)];
    if (Probe_Ref(Tr_Data_Emi_Indice) == Ideal_Probe_Ref) {
      Freq_Emi = Rec.Freq;
    } else {
      Freq_Emi = Emi.Freq;
      if (Rec.Freq != Emi.Freq) {
        Refresh();
        return MD_Freq_Differ;
      }
    }
  } else {
    if (Probe_Ref(Tr_Data_Emi_Indice) != Ideal_Probe_Ref) Freq_Emi = Emi.Freq;
    Tr_Data_Rec_Indice = Tr_Data_Emi_Indice;
  }
  if (Kel_Model == 4000) Parameter::Compute_Freq_Emi(Freq_Emi);
  return MD_Ok;
}

// 5a.
int TSet_Up::Depth_Range() {
  if (!Mode.Sim) return MD_Ok;
  if (Mode.Single) {
    long long i = static_cast<long long>(Prf_Periode_us) - Round_Int(Temps_Mort_Entre_Tir_us) - Retard_analog_ns / 1000;
    i = static_cast<long long>(Sound_Speed) * i / 20;
    const bool Reached = MD_Simul_Depth_To <= i;
    MD_Depth_To = Reached ? MD_Simul_Depth_To : static_cast<Integer>(std::clamp<long long>(i, INT_MIN, INT_MAX));
    Services::MD.Show_Simul_Control("Lbl_MD_Previous_PRF", !Reached);
    return MD_Ok;
  }
  Services::MD.Show_Simul_Control("Lbl_MD_Previous_PRF", false);
  MD_Depth_To = MD_Simul_Depth_To;
  if (MD_Depth_From >= MD_Depth_To) {
    Services::MD.Show_Simul_Control("Btn_Simul_MD_VField_Accept", false);
    Warning("The simulation range is not compatible ", "(From above To)");
    Refresh();
    return MD_Range_Empty;
  }
  return MD_Ok;
}

// 5b.
void TSet_Up::Times_Of_Flight() {
  if (Mode.Single) {
    Start_Time(1) = MD_Depth_From * 0.02 * Dist_To_Time;
    T_End[1] = MD_Depth_To * 0.02 * Dist_To_Time;
  } else {
    for (int i = 1; i <= Mode.Nrec(); ++i) {
      Start_Time(i) = Path(i, 0.01 * MD_Depth_From, cos_t, sin_t) * Dist_To_Time;
      T_End[i] = Path(i, 0.01 * MD_Depth_To, cos_t, sin_t) * Dist_To_Time;
    }
  }
  for (int i = 1; i <= Mode.Nrec(); ++i) First_Gate(i) = Round_Int((Retard_analog_ns + Start_Time(i)) * Freq_AD * 1e-6);
  if (!Mode.Single) {
    const Double x = MD_Vx_Scale, y = MD_Vy_Scale, z = MD_Vz_Scale;
    MD_Mod_Scale = Mode.Three ? std::sqrt(x * x + y * y + z * z) : std::sqrt(y * y + z * z);
  }
}

// 5c, 5d.
void TSet_Up::Gate_Spacing() {
  if (Mode.Sim) {
    Double Span = -INFINITY;
    for (int i = 1; i <= Mode.Nrec(); ++i) Span = std::max(Span, T_End[i] - Start_Time(i));
    Skip_Gate = std::max<Integer>(0, Round_Int(Span / 100 * Freq_AD * 1e-6));
  }
  Resolution_ns = Round_Int((Skip_Gate + 1) * 1e6 / Freq_AD);
  Resolution_mm = Sound_Speed * (Skip_Gate + 1.0) / (2 * Freq_AD);
  Services::Window.SetBtn_Increment("Btn_MD_Manual_Resol_mm", Sound_Speed / (2 * Freq_AD));
  Dt = (Skip_Gate + 1) * 1e6 / Freq_AD;
}

// 5e.
void TSet_Up::Burst() {
  Simul_Burst_Length = std::max<Integer>(2, Round_Int(Resolution_ns * static_cast<Double>(Freq_Emi) * 1e-6));
  Omega_Emi = Freq_Emi * 2 * Pi * 1e-6;
  Omega_Amp_Burst = Omega_Emi / (2.0 * Simul_Burst_Length);
  const Double z = 0.01 * MD_Simul_Depth_To;
  const Double R = z > MD_Emit_Z_Foc ? MD_Emit_Rayon_Foc + (z - MD_Emit_Z_Foc) * Tang_Emi_Far : MD_Emit_Rayon_Tr;
  const Double Sigma2 = -R * R * Fact_Sigma2_6dB;
  Simul_Half_Width = static_cast<Double>(Round_Int(std::sqrt(std::log(MD_Attenuation_Max) * -Sigma2)));
  if (Mode.Three) MD_Simul_VField = 0;
}

// 5f.
void TSet_Up::Source_Field_Law() {
  if (!Mode.Sim) return;
  auto Alpha = [](Double z) {
    if (z == Zsrc) return Pi / 2;
    const Double a = std::atan(std::fabs(static_cast<Double>(Ysrc)) / (z - Zsrc));
    return z < Zsrc ? a + Pi : a;
  };
  const Double a2 = Alpha(0.01 * MD_Simul_Depth_To), a1 = Alpha(0.01 * MD_Depth_From);
  if (a2 != a1) {
    Cp1 = 0.1 * (MD_Simul_V_To - MD_Simul_V_From) / (a2 - a1);
    Cp2 = 0.1 * (MD_Simul_V_From * a2 - MD_Simul_V_To * a1) / (a2 - a1);
  } else {
    Cp1 = 0;
    Cp2 = 0.1 * MD_Simul_V_To;
  }
  simul_md::Simul_Get_Vp(0, 0, 0.01 * MD_Depth_From);
  MD_Simul_Vx_From = Vx_P;
  MD_Simul_Vy_From = Vy_P;
  MD_Simul_Vz_From = Vz_P;
  simul_md::Simul_Get_Vp(0, 0, 0.01 * MD_Simul_Depth_To);
  MD_Simul_Vx_To = Vx_P;
  MD_Simul_Vy_To = Vy_P;
  MD_Simul_Vz_To = Vz_P;
}

// 5g.
void TSet_Up::Receivers() {
  if (Mode.Single) return;
  Double* K[4][3] = {{}, {&R1_Kx, &R1_Ky, &R1_Kz}, {&R2_Kx, &R2_Ky, &R2_Kz}, {&R3_Kx, &R3_Ky, &R3_Kz}};
  Double* CC2[4] = {nullptr, &R1_CC2, &R2_CC2, &R3_CC2};
  for (int i = 1; i <= Mode.Nrec(); ++i) {
    Double ux, uy;
    Direction(i, Mode.Three, ux, uy);
    const Double d = 0.1 * Dec(i), rho = De - d * cos_t;
    *K[i][0] = rho * ux;
    *K[i][1] = rho * uy;
    *K[i][2] = d * sin_t;
    const Double x = *K[i][0], y = *K[i][1], h = Hc - *K[i][2];
    *CC2[i] = 1 / (x * x + y * y + h * h);
  }
}

int TSet_Up::Gates() {
  MD_Fd_Max = 0;
  Vmod_Ref_Min = 100000;
  Vmod_Ref_Max = 0;
  Fd1_Ref_Max = Fd2_Ref_Max = Fd3_Ref_Max = -100000;
  Fd1_Ref_Min = Fd2_Ref_Min = Fd3_Ref_Min = 100000;
  Vx_Ref_Max = Vy_Ref_Max = Vz_Ref_Max = -1000000;
  Vx_Ref_Min = Vy_Ref_Min = Vz_Ref_Min = 1000000;
  MD_T_Vol_Max_ns = 0;
  MD_T_Vol_Min_ns = 1e16;
  return Mode.Single ? Gates_Single() : Gates_Multi();
}

int TSet_Up::Gates_Single() {
  const int Gmax = std::clamp<Integer>(Nb_Gates_max, 1, 1000);
  const Double Start = Start_Time(1);
  int Count = 0;
  for (int g = 1; g <= Gmax; ++g) {
    const auto G = static_cast<std::size_t>(g);
    const Double T1 = Start + (g - 1) * Dt;
    const Double z = Sound_Speed * T1 / 2e6;
    const Double R = z >= MD_Emit_Z_Foc ? MD_Emit_Rayon_Foc + (z - MD_Emit_Z_Foc) * Tang_Emi_Far
                                        : MD_Emit_Rayon_Foc + (MD_Emit_Z_Foc - z) * Tang_Emi_Near;
    Yemax = 0;
    Zemax = Zemax_6dB = z;
    Yemax_6dB = R;
    MD_Depths[G] = z;
    if (z > 0.01 * MD_Depth_To) break;
    Zemax_Curve_6dB[G] = z;
    Yemax_Curve_6dB_Neg[G] = -R;
    Yemax_Curve_6dB_Pos[G] = R;
    simul_md::Simul_Get_Vp(0, 0, z);
    Vz_Ref[G] = Vz_P;
    Fd1_Ref[G] = 2.0 * Freq_Emi * Vz_Ref[G] / Sound_Speed;
    Extremes(Vz_Ref[G], Vz_Ref_Max, Vz_Ref_Min);
    Extremes(Fd1_Ref[G], Fd1_Ref_Max, Fd1_Ref_Min);
    MD_Fd_Max = std::max(MD_Fd_Max, std::fabs(Fd1_Ref_Max));
    const Double Next = Start + g * Dt;
    MD_T_Vol_Min_ns = std::min(MD_T_Vol_Min_ns, Next);
    MD_T_Vol_Max_ns = std::max(MD_T_Vol_Max_ns, Next);
    Count = g;
  }
  if (Count == 0) {
    Warning("The PRF value does do not allow to", "reach to strating depth");
    Refresh();
    return MD_No_Gate;
  }
  Nb_Gates = Count;
  return MD_Ok;
}

int TSet_Up::Gates_Multi() {
  const int Gmax = std::clamp<Integer>(Nb_Gates_max, 1, 1000);
  const int Last = Mode.Sim ? Gmax : std::clamp<Integer>(Nb_Gates, 1, Gmax);
  const int Nr = Mode.Nrec();
  const TVec Rp[4] = {{}, {R1_Kx, R1_Ky, R1_Kz}, {R2_Kx, R2_Ky, R2_Kz}, {R3_Kx, R3_Ky, R3_Kz}};
  MD_Nb_Gates_Set_Up = 0;
  Double Last_Depth = 0;
  for (int g = 1; g <= Last; ++g) {
    const auto G = static_cast<std::size_t>(g);
    TVec P[4];
    Double K[4]{}, Half_Y[4]{}, Half_Z[4]{};
    Double Depth = 0;
    for (int i = 1; i <= Nr; ++i) {
      MD_Find_Pos_Of_Energy_Max(Dec(i), Start_Time(i) + (g - 1) * Dt);
      Double ux, uy;
      Direction(i, Mode.Three, ux, uy);
      P[i] = {ux * Yemax, uy * Yemax, Zemax};
      if (!Mode.Three) P[i].x = 0;
      Half_Y[i] = (i == 1 ? -Yemax_6dB : Yemax_6dB);
      if (i == 3) Half_Y[i] = -Yemax_6dB;
      Half_Z[i] = Zemax_6dB;
      const Double Norm = std::sqrt(P[i].x * P[i].x + P[i].y * P[i].y + P[i].z * P[i].z);
      K[i] = Freq_Emi / (Sound_Speed * Norm);
      Depth += P[i].z;
    }
    MD_Depths[G] = Depth / Nr;
    if (Mode.Sim && MD_Depths[G] > 0.01 * MD_Depth_To) {
      Nb_Gates = g - 1;
      break;
    }
    TVec a[4];
    for (int i = 1; i <= Nr; ++i) a[i] = {2 * P[i].x - Rp[i].x, 2 * P[i].y - Rp[i].y, 2 * P[i].z - Rp[i].z};
    Double Det;
    if (Mode.Three) {
      const Double A1 = a[1].x, B1 = a[1].y, C1 = a[1].z, A2 = a[2].x, B2 = a[2].y, C2 = a[2].z, A3 = a[3].x,
                   B3 = a[3].y, C3 = a[3].z;
      MD_Fact_Vx_Fd1[G] = (B2 * C3 - B3 * C2) / K[1];
      MD_Fact_Vx_Fd2[G] = (B3 * C1 - B1 * C3) / K[2];
      MD_Fact_Vx_Fd3[G] = (B1 * C2 - B2 * C1) / K[3];
      MD_Fact_Vy_Fd1[G] = (A3 * C2 - A2 * C3) / K[1];
      MD_Fact_Vy_Fd2[G] = (A1 * C3 - A3 * C1) / K[2];
      MD_Fact_Vy_Fd3[G] = (A2 * C1 - A1 * C2) / K[3];
      MD_Fact_Vz_Fd1[G] = (A2 * B3 - A3 * B2) / K[1];
      MD_Fact_Vz_Fd2[G] = (A3 * B1 - A1 * B3) / K[2];
      MD_Fact_Vz_Fd3[G] = (A1 * B2 - A2 * B1) / K[3];
      Det = A1 * (B2 * C3 - B3 * C2) - B1 * (A2 * C3 - A3 * C2) + C1 * (A2 * B3 - A3 * B2);
    } else {
      const Double B1 = a[1].y, C1 = a[1].z, B2 = a[2].y, C2 = a[2].z;
      MD_Fact_Vx_Fd1[G] = MD_Fact_Vx_Fd2[G] = MD_Fact_Vx_Fd3[G] = 0;
      MD_Fact_Vy_Fd1[G] = C2 / K[1];
      MD_Fact_Vy_Fd2[G] = -C1 / K[2];
      MD_Fact_Vy_Fd3[G] = 0;
      MD_Fact_Vz_Fd1[G] = -B2 / K[1];
      MD_Fact_Vz_Fd2[G] = B1 / K[2];
      MD_Fact_Vz_Fd3[G] = 0;
      Det = B1 * C2 - B2 * C1;
    }
    if (Det == 0) {
      // No vector can be rebuilt from here on: the reconstruction writes 0.
      for (int k = g; k <= 1000; ++k) Clear_Gate(k);
      MD_Nb_Gates_Set_Up = g - 1;
      return MD_Zero_Determinant;
    }
    MD_Deter[G] = 1 / Det;
    bool Usable = std::isfinite(MD_Deter[G]);
    for (auto* A : {&MD_Fact_Vx_Fd1, &MD_Fact_Vx_Fd2, &MD_Fact_Vx_Fd3, &MD_Fact_Vy_Fd1, &MD_Fact_Vy_Fd2,
                    &MD_Fact_Vy_Fd3, &MD_Fact_Vz_Fd1, &MD_Fact_Vz_Fd2, &MD_Fact_Vz_Fd3})
      Usable = Usable && std::isfinite((*A)[G]);
    if (!Usable) Clear_Gate(g);
    // The half-sensitivity outline.
    Zemax_Curve_6dB[G] = Half_Z[1];
    Double Neg = std::min(Half_Y[1], Half_Y[2]), Pos = std::max(Half_Y[1], Half_Y[2]);
    if (g == 1) {
      Neg = std::min(Neg, 0.0);
      Pos = std::max(Pos, 0.0);
    } else {
      if (Neg > 0) Neg = Yemax_Curve_6dB_Neg[G - 1];
      if (Pos < 0) Pos = Yemax_Curve_6dB_Pos[G - 1];
    }
    Yemax_Curve_6dB_Neg[G] = Neg;
    Yemax_Curve_6dB_Pos[G] = Pos;
    if (Mode.Sim) {
      simul_md::Simul_Get_Vp(0, 0, MD_Depths[G]);
      const TVec V{Vx_P, Vy_P, Vz_P};
      Vx_Ref[G] = V.x;
      Vy_Ref[G] = V.y;
      Vz_Ref[G] = V.z;
      Extremes(V.x, Vx_Ref_Max, Vx_Ref_Min);
      Extremes(V.y, Vy_Ref_Max, Vy_Ref_Min);
      Extremes(V.z, Vz_Ref_Max, Vz_Ref_Min);
      std::array<Double, 1001>* Fd[4] = {nullptr, &Fd1_Ref, &Fd2_Ref, &Fd3_Ref};
      Double* Fd_Max[4] = {nullptr, &Fd1_Ref_Max, &Fd2_Ref_Max, &Fd3_Ref_Max};
      Double* Fd_Min[4] = {nullptr, &Fd1_Ref_Min, &Fd2_Ref_Min, &Fd3_Ref_Min};
      for (int i = 1; i <= Nr; ++i) {
        const Double f = Mode.Three ? K[i] * (a[i].x * V.x + a[i].y * V.y + a[i].z * V.z)
                                    : K[i] * (a[i].y * V.y + a[i].z * V.z);
        (*Fd[i])[G] = f;
        Extremes(f, *Fd_Max[i], *Fd_Min[i]);
        MD_Fd_Max = std::max(MD_Fd_Max, std::fabs(*Fd_Max[i]));
      }
      if (MD_Execution_Mode == 4) {
        if (Mode.Three) {
          const Double H = std::sqrt(V.x * V.x + V.y * V.y);
          Vx_Ref[G] = std::sqrt(V.x * V.x + V.y * V.y + V.z * V.z);
          Vy_Ref[G] = Angle_Of(V.x, V.y);
          Vz_Ref[G] = H == 0 ? 0 : 180 * std::atan(V.z / H) / Pi;
        } else {
          Vx_Ref[G] = std::sqrt(V.y * V.y + V.z * V.z);
          Vy_Ref[G] = Angle_Of(V.y, V.z);
        }
      }
      Extremes(Vx_Ref[G], Vmod_Ref_Max, Vmod_Ref_Min);
    }
    MD_Nb_Gates_Set_Up = g;
    Last_Depth = MD_Depths[G];
    for (int i = 1; i <= Nr; ++i) {
      const Double Next = Start_Time(i) + g * Dt;
      MD_T_Vol_Min_ns = std::min(MD_T_Vol_Min_ns, Next);
      MD_T_Vol_Max_ns = std::max(MD_T_Vol_Max_ns, Next);
    }
    if (!Mode.Sim && g == Last) {
      MD_Depth_To = Round_Int(100 * MD_Depths[G]);
    } else if (Mode.Sim && g == Gmax) {
      MD_Depth_To = static_cast<Integer>(std::trunc(std::clamp(100 * Last_Depth, -2e9, 2e9)));
      Nb_Gates = Gmax;
    }
  }
  return MD_Ok;
}

// 5j: the emission period; Again when the pass runs again.
int TSet_Up::Emission_Period(bool& Again, bool& Adapted) {
  Again = false;
  auto Hz_Per_Code = [](int i) { return Scale_Angle(i) * 1000.0 / (Prf_Periode_us * 256.0 * Pi); };
  if (Mode.Single) {
    Tir_Periode_us = Prf_Periode_us;
    Coded_Value_To_Frequency_For_Tr1 = Hz_Per_Code(1);
    return MD_Ok;
  }
  Tir_Periode_us = Kel_Model == 5000 ? Prf_Periode_us : Prf_Periode_us / (Mode.Three ? 3 : 2);
  if (Tir_Periode_us < 64) {
    Prf_Periode_us = Mode.Three ? 192 : 128;
    Again = true;
    return MD_Ok;
  }
  Double Start_Max = -INFINITY;
  for (int i = 1; i <= Mode.Nrec(); ++i) Start_Max = std::max(Start_Max, Start_Time(i));
  const Double Last_Gate = Nb_Gates * Dt + Start_Max;
  MD_Tir_Periode_Min_us = Round_Int((Retard_analog_ns + Last_Gate) / 1000 + Temps_Mort_Entre_Tir_us);
  if (!Adapted && MD_Tir_Periode_Min_us > Tir_Periode_us) {
    Adapted = true;
    // Each emission at most the longest period the instrument emits: a geometry that
    // needs more is held there (and the product within an Integer all the same).
    const Integer n = Mode.Three ? 3 : 2;
    Tir_Periode_us = Prf_Periode_Max_us > 0 ? std::min(MD_Tir_Periode_Min_us, Prf_Periode_Max_us) : MD_Tir_Periode_Min_us;
    Prf_Periode_us = Clamp_Integer(static_cast<long long>(n) * Tir_Periode_us);
    Again = true;
    return MD_Ok;
  }
  Coded_Value_To_Frequency_For_Tr1 = Hz_Per_Code(1);
  Coded_Value_To_Frequency_For_Tr2 = Hz_Per_Code(2);
  if (Mode.Three) Coded_Value_To_Frequency_For_Tr3 = Hz_Per_Code(3);
  return MD_Ok;
}

// 7.
void TSet_Up::Dual_Prf() {
  const int Md = Measured_Data;
  const bool Md_Mode = Md == 0 || (Md >= 40 && Md <= 43) || (Md >= 60 && Md <= 63);
  if (!Md_Mode)
    Aliasing_Ctrl_1 &= ~Integer{1};
  else if (Bit(Aliasing_Ctrl_1, 1))
    Aliasing_Ctrl_1 |= 1;
  const Integer Per_Profile = Nprf + 2 + Nstb;
  if ((Aliasing_Ctrl_1 & 13) == 1) {
    const Double r = ((static_cast<std::uint32_t>(Aliasing_Ctrl_1) >> 8) & 255) / 10.0;
    if (r == 0) {
      // No second period can be derived: the single period is used.
      Log_Correction("VIZ set-up: dual-PRF ratio 0, dual PRF switched off");
      Aliasing_Ctrl_1 &= ~Integer{1};
    } else {
      Prf_Periode_us_Dealiazed = Round_Int(std::trunc(Prf_Periode_us + Prf_Periode_us / r));
      const Double Den = (static_cast<Double>(Prf_Periode_us_Dealiazed) - Prf_Periode_us) * 256 * Pi;
      Double* C[4] = {nullptr, &Coded_Value_To_Frequency_Dealiazed_TR1, &Coded_Value_To_Frequency_Dealiazed_TR2,
                      &Coded_Value_To_Frequency_Dealiazed_TR3};
      for (int i = 1; i <= Mode.Nrec(); ++i) *C[i] = Den != 0 ? Scale_Angle(i) * 1000.0 / Den : 0;
      Approx_TBP_us = Clamp_Integer((static_cast<long long>(Prf_Periode_us) + Prf_Periode_us_Dealiazed) * (Per_Profile / 2));
      return;
    }
  }
  Approx_TBP_us = Clamp_Integer(static_cast<long long>(Prf_Periode_us) * Per_Profile);
}

// 8.
void TSet_Up::Emission_Intervals() {
  Dt_Prf.fill(0);
  if ((Aliasing_Ctrl_1 & 13) == 1) {
    const Double P = Prf_Periode_us, Pd = Prf_Periode_us_Dealiazed;
    if (Mode.Single) {
      Dt_Prf[1] = P * 1e-6;
      Dt_Prf[2] = Pd * 1e-6;
      Dt_Prf_Indice_Max = 2;
    } else if (!Mode.Three) {
      for (int k = 1; k <= 3; ++k) Dt_Prf[static_cast<std::size_t>(k)] = P / 2 * 1e-6;
      Dt_Prf[4] = (Pd - Prf_Periode_us / 2) * 1e-6;
      Dt_Prf_Indice_Max = 4;
    } else {
      for (int k = 1; k <= 5; ++k) Dt_Prf[static_cast<std::size_t>(k)] = P / 3 * 1e-6;
      Dt_Prf[6] = (Pd - 2 * P / 3) * 1e-6;
      Dt_Prf_Indice_Max = 6;
    }
  } else {
    Dt_Prf[1] = Tir_Periode_us * 1e-6;
    Dt_Prf_Indice_Max = 1;
  }
}

// 9.
void TSet_Up::Particle_Box() {
  const bool Dual = (Aliasing_Ctrl_1 & 13) == 1;
  const Double tp = Dual ? Nprf * 5e-7 * (Prf_Periode_us + Prf_Periode_us_Dealiazed) : Prf_Periode_us * Nprf * 1e-6;
  const Double vz = std::max(std::fabs(MD_Simul_Vz_From), std::fabs(MD_Simul_Vz_To));
  const Double vy = std::max(std::fabs(MD_Simul_Vy_From), std::fabs(MD_Simul_Vy_To));
  const Double vx = std::max(std::fabs(MD_Simul_Vx_From), std::fabs(MD_Simul_Vx_To));
  Zsf = 0.01 * MD_Depth_From - vz * tp;
  Zst = 0.01 * MD_Simul_Depth_To + vz * tp;
  Ysf = -Simul_Half_Width;
  Yst = vy * tp + Simul_Half_Width;
  Double Volume = (Zst - Zsf) * (Yst - Ysf);
  if (Mode.Three) {
    Xsf = -Simul_Half_Width;
    Xst = vx * tp + Simul_Half_Width;
    Volume *= Xst - Xsf;
  } else {
    Xsf = Xst = 0;
  }
  // Counted in 64 bits: a dense 3D box can hold more particles than an Integer. The
  // run refuses a count above the cap (simul_md::Reserve_Particle_Block); the
  // read-out shows the whole count.
  const Double Count = Densite_Part * 0.001 * Volume;
  Sim_Nb_Part_Total = !(Count > 0) ? 0 : Count >= 9.0e18 ? INT64_MAX : Round(Count);
  Sim_Nb_Part = static_cast<Integer>(std::min<Int64>(Sim_Nb_Part_Total, simul_md::Sim_Nb_Part_Max));
  Services::MD.Show_Simul_Control("Btn_Simul_MD_Para_Accept", true);
  Services::MD.Show_Simul_Control("Btn_Simul_MD_VField_Accept", true);
  Services::MD.Set_Simul_Caption("Lbl_Nb_Tot_Particules",
                                 "=> " + std::to_string(Sim_Nb_Part_Total) + " simulated particules");
}

int TSet_Up::Run() {
  // 1.
  Analog_Delay();
  // 2.
  if (const int r = Frequency(); r != MD_Ok) return r;
  // 3.
  Set_Beam(TR_Data[static_cast<std::size_t>(Tr_Data_Emi_Indice)], TR_Emi_Atten_dB_mm, MD_Emit_Rayon_Tr,
           MD_Emit_Rayon_Foc, MD_Emit_Z_Foc, Tang_Emi_Far, Tang_Emi_Near);
  Set_Beam(TR_Data[static_cast<std::size_t>(Tr_Data_Rec_Indice)], TR_Rec_Atten_dB_mm, MD_Rec_Rayon_Tr,
           MD_Rec_Rayon_Foc, MD_Rec_Z_Foc, Tang_Rec_Far, Tang_Rec_Near);
  // 4.
  De = 0.1 * MD_Dist_EmiRec;
  const Double theta = MD_Doppler_Angle * Pi / 180;
  cos_t = std::cos(theta);
  sin_t = std::sin(theta);
  Hc = De * std::tan(theta);
  Fact_Sigma2_6dB = 1 / std::log(0.5);
  MD_Attenuation_Max = std::pow(10.0, -MD_Attenuation_Max_dB / 20.0);
  Dist_To_Time = 1e6 / Sound_Speed;
  // 5. Live, the gates do not depend on the emission period: a pass run again for
  // a longer period only derives the timing again.
  bool Adapted = false, Gates_Done = false;
  for (int Pass = 0; Pass < 8; ++Pass) {
    if (!(Gates_Done && !Mode.Sim)) {
      if (const int r = Depth_Range(); r != MD_Ok) return r;
      Times_Of_Flight();
      Gate_Spacing();
      Burst();
      Source_Field_Law();
      Receivers();
      if (const int r = Gates(); r != MD_Ok) return r;
      Gates_Done = true;
      // 5i.
      for (Double* v : {&Vx_Ref_Max, &Vy_Ref_Max, &Vz_Ref_Max, &Vx_Ref_Min, &Vy_Ref_Min, &Vz_Ref_Min})
        *v = std::nearbyint(10 * *v) / 10;
      if (Mode.Sim && MD_Fd_Max == 0) {
        if (!(Still_Field_Runs > 0 && Still_Field_Told))
          Services::MD.Show_Simul_MD_Info("WARNING", "At least one velocity field must be above zero", "", "",
                                          "Continue");
        Still_Field_Told = Still_Field_Runs > 0;
        Refresh();
        return MD_Ok;
      }
      if (Mode.Sim) Still_Field_Told = false;
    }
    bool Again = false;
    Emission_Period(Again, Adapted);
    if (!Again) break;
  }
  // 6.
  MD_PRF_Depth = Round_Int(((Tir_Periode_us - Temps_Mort_Entre_Tir_us) * 1000 - Retard_analog_ns) * Sound_Speed / 2e6);
  // 7.
  Dual_Prf();
  if (Mode.Sim) {
    Emission_Intervals();
    Particle_Box();
  }
  Refresh();
  return MD_Ok;
}

}  // namespace

Double Angle_Of(Double p, Double q) {
  Double a;
  if (p == 0) {
    a = q >= 0 ? Pi / 2 : -Pi / 2;
  } else {
    a = std::atan(q / p);
    if (p < 0 && q > 0) a += Pi;
    if (p < 0 && q <= 0) a -= Pi;
  }
  return 180 * a / Pi;
}

TSearch_Work& Search_Work() { return Work; }

void MD_Find_Pos_Of_Energy_Max(Integer Decalage, Double Tvol) { Find_Pos(Decalage, Tvol, false); }
void MD_Find_Pos_Of_Energy_Max_Plain(Integer Decalage, Double Tvol) { Find_Pos(Decalage, Tvol, true); }

void Tell_Still_Field_Again() { Still_Field_Told = false; }

TStill_Field_Run::TStill_Field_Run() {
  if (Still_Field_Runs++ == 0) Still_Field_Told = false;
}
TStill_Field_Run::~TStill_Field_Run() {
  if (--Still_Field_Runs == 0) Still_Field_Told = false;
}

int Init_VIZ_MD_Mode() {
  TMode M;
  M.Sim = MD_Execution_Mode >= 0;
  M.Single = Bit(Mpx_Mode, 31) && Bit(Mpx_Mode, 22);
  M.Three = !M.Single && (Mpx_Mode & 12) == 12;
  Check_Parameters();
  if (Sound_Speed < 1 || !(Freq_AD > 0) || !std::isfinite(Freq_AD)) {
    // Nothing can be located without a sound speed and a sampling clock.
    Services::Info.Err_Log(MD_Para_Err_Code, "VIZ set-up: sound speed " + std::to_string(Sound_Speed) +
                                                 " or sampling frequency refused");
    for (int g = 1; g <= 1000; ++g) Clear_Gate(g);
    MD_Nb_Gates_Set_Up = 0;
    return MD_Zero_Determinant;
  }
  const int r = TSet_Up(M).Run();
  // The simulation's stores hold 512 emissions and 1000 gates.
  if (M.Sim) simul_md::Simul_MD_Bound_Parameters();
  return r;
}

}  // namespace MD_Compute
