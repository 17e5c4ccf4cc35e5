// simul_md: echo synthesis of one emission for one receiver.
//
// Most particles of the box lie outside the beams: the emitter's and each receiver's
// weight falls below the lowest echo level long before the box's edge. The synthesis
// therefore keeps, for a short stretch of particle time (a window in which no
// particle moves more than Window_Travel mm), the list of the particles that can
// reach the beams and the gates within it, bounding each particle's distance to every
// axis by its distance at the window's start less the way it can travel; a coarse
// list over several windows (the emitter's beam alone) spares the fine rebuilds the
// walk over the whole block. Only the candidates are weighed at each emission, in
// particle order, with their positions computed from their origins as a move
// computes them. The emitter's weight of a particle is computed once per position
// and shared by the receivers that sample the same emission.
//
// The weights are summed as logarithms (one exponential a contribution); where that
// sum lies within Log_Margin of the lowest level, the decision is taken again with
// the beam functions themselves, so a particle is kept exactly where they keep it.
// The carrier follows from the burst envelope's angle when the carrier is a whole
// multiple of it. Amplitudes, envelope and carrier are computed over all the
// contributions of an emission without branches, so that the compiler uses the
// processor's vector instructions; the sums into the echo store keep particle order.
//
// Work may be split over threads (Set_Simul_Threads; one by default) in a fixed
// number of slices of the lists; each slice keeps its contributions in particle order
// and the slices are added in order (by ranges of gates across the threads), so the
// sums are the same, bit for bit, whatever the thread count. The receivers that sample
// the same emission are served by one pass (Generate_Echoes_From_Trs).
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "multidim/simul_md_internal.h"

namespace simul_md {

namespace internal {
bool Moved_Since_Placement = false;
bool Positions_Stale = false;
}  // namespace internal

namespace {

using namespace internal;

// The loops over the candidates are also built for processors with 256-bit vectors,
// chosen at run time (the same operations, so the same values).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define SIMUL_MD_VECTOR __attribute__((target_clones("avx2", "default")))
#else
#define SIMUL_MD_VECTOR
#endif

constexpr Double Ln10 = 2.30258509299404568402;
constexpr Double Log_Margin = 1e-9;
constexpr Double Window_Travel = 1.0;  // mm
constexpr Double Minus_Inf = -std::numeric_limits<Double>::infinity();
// Fixed slices of the work, whatever the thread count.
constexpr int Nb_Slices = 32;

// ---- worker threads ----

class TPool {
 public:
  ~TPool() { Stop(); }
  void Set(int Count) {
    if (Count <= 0) Count = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    Count = std::min(Count, 64);
    if (Count == Wanted) return;
    Stop();
    Wanted = Count;
  }
  int Threads() const { return Wanted; }
  // Runs Job(s) for s = 0..Nb-1, on the workers and the calling thread.
  void Run(int Nb, const std::function<void(int)>& Job) {
    if (Wanted <= 1 || Nb <= 1) {
      for (int s = 0; s < Nb; ++s) Job(s);
      return;
    }
    Start();
    std::uint64_t This_Round;
    {
      std::lock_guard<std::mutex> L(M);
      Current = &Job;
      Total = Nb;
      Next = 0;
      Done = 0;
      This_Round = ++Round;
    }
    Wake.notify_all();
    Work(This_Round);
    std::unique_lock<std::mutex> L(M);
    Finished.wait(L, [&] { return Done == Total; });
    Current = nullptr;
  }

 private:
  int Wanted = 1;
  std::vector<std::thread> Workers;
  std::mutex M;
  std::condition_variable Wake, Finished;
  const std::function<void(int)>* Current = nullptr;
  int Total = 0, Done = 0, Next = 0;
  std::uint64_t Round = 0;
  bool Quit = false;

  void Start() {
    if (!Workers.empty()) return;
    Quit = false;
    for (int t = 1; t < Wanted; ++t) Workers.emplace_back([this] { Loop(); });
  }
  void Stop() {
    {
      std::lock_guard<std::mutex> L(M);
      Quit = true;
    }
    Wake.notify_all();
    for (auto& t : Workers) t.join();
    Workers.clear();
  }
  // Takes the jobs of round R one at a time; a thread that comes late, when R is
  // over, takes none (the job, its count and the next index are read together).
  void Work(std::uint64_t R) {
    for (;;) {
      int s;
      const std::function<void(int)>* Job;
      {
        std::lock_guard<std::mutex> L(M);
        if (Round != R || Next >= Total) return;
        s = Next++;
        Job = Current;
      }
      (*Job)(s);
      std::lock_guard<std::mutex> L(M);
      if (++Done == Total) Finished.notify_all();
    }
  }
  void Loop() {
    std::uint64_t Seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> L(M);
        Wake.wait(L, [&] { return Quit || Round != Seen; });
        if (Quit) return;
        Seen = Round;
      }
      Work(Seen);
    }
  }
};

TPool Pool;

// Slice s of [0, n).
std::size_t Slice_Begin(std::size_t n, int s) { return n * static_cast<std::size_t>(s) / Nb_Slices; }

// ---- what the candidate lists depend on ----

struct TKey {
  std::array<Double, 48> v{};
  int n = 0;
  void Add(Double x) { v[static_cast<std::size_t>(n++)] = x; }
  bool operator==(const TKey& o) const {
    return n == o.n && std::memcmp(v.data(), o.v.data(), sizeof(Double) * static_cast<std::size_t>(n)) == 0;
  }
};

TKey Current_Key() {
  TKey k;
  for (Double x : {static_cast<Double>(Single_Probe()), static_cast<Double>(Three_Receivers()),
                   static_cast<Double>(MD_Simul_VField), static_cast<Double>(Ysrc), static_cast<Double>(Zsrc),
                   static_cast<Double>(Simul_MD_Omega), MD_Emit_Z_Foc, MD_Emit_Rayon_Foc, Tang_Emi_Far, Tang_Emi_Near,
                   TR_Emi_Atten_dB_mm, MD_Rec_Z_Foc, MD_Rec_Rayon_Foc, Tang_Rec_Far, Tang_Rec_Near, Fact_Sigma2_6dB,
                   MD_Attenuation_Max, static_cast<Double>(MD_Liquid_Attenuation), R1_Kx, R1_Ky, R1_Kz, R1_CC2, R2_Kx,
                   R2_Ky, R2_Kz, R2_CC2, R3_Kx, R3_Ky, R3_Kz, R3_CC2, Hc, Dist_To_Time, MD_Temps_Vol_Start_ns_Tr1,
                   MD_Temps_Vol_Start_ns_Tr2, MD_Temps_Vol_Start_ns_Tr3, static_cast<Double>(Resolution_ns),
                   static_cast<Double>(Gates()), static_cast<Double>(Tir_Periode_us)})
    k.Add(x);
  return k;
}

// Largest square of a beam radius over depths Lo..Hi (the radius is linear on each
// side of the focus).
Double Max_Radius2(Double Lo, Double Hi, Double Z_Foc, Double (*Radius)(Double)) {
  const Double a = Radius(Lo), b = Radius(Hi);
  Double m = std::max(a * a, b * b);
  if (Z_Foc > Lo && Z_Foc < Hi) m = std::max(m, Radius(Z_Foc) * Radius(Z_Foc));
  return m;
}

// Natural logarithm of a beam weight (exponent of Beam_Weight).
inline Double Log_Beam(Double Dp2, Double R) { return Dp2 == 0 ? 0.0 : Dp2 / (R * R * Fact_Sigma2_6dB); }

// ---- the synthesis state ----

// Per-slice output of the window rebuilds (kept from one rebuild to the next).
struct TCoarse_Slice {
  std::vector<Double> CO[7];
};
struct TFine_Slice {
  std::vector<Double> O[6];
  std::vector<std::uint8_t> Mask;
  std::vector<std::uint8_t> Keep;
};

struct TState {
  std::uint64_t Generation = 0;  // placements so far
  std::uint64_t Moves = 0;       // moves so far
  // Largest particle speed of the current placement (mm/s).
  std::uint64_t Speed_Generation = ~0ULL;
  Double Speed_Max = 0;
  // Candidate window.
  bool Valid = false;
  TKey Key;
  const TSim_Particle* Base = nullptr;
  Int64 Count = 0;
  std::uint64_t Win_Generation = 0;
  bool Win_Moved = false;
  Integer Win_Field = 0;
  Double T0 = 0, T1 = 0;
  // Coarse window: particles that can reach the emitter's beam within C0..C1.
  bool Coarse_Valid = false;
  Double C0 = 0, C1 = 0;
  std::vector<Double> CO[7];  // O and speed of each particle of the coarse list
  std::vector<TCoarse_Slice> Coarse_Slices;
  std::vector<TFine_Slice> Fine_Slices;
  std::uint64_t Window_Id = 0;
  // Emitter candidates: origin and motion (source: x0, y0, z0, Vx, Vy, Vz; rotation:
  // x0, R, a0, 1 when a0 applies; records that never move: x, y, z).
  std::vector<Double> O[6];
  std::vector<std::uint8_t> Mask;  // bit k: a candidate of receiver k
  // Emitter pass: positions, distance to the emitter, log of the emitter weight
  // (-inf: the particle adds nothing to this emission).
  bool Pass_Valid = false;
  std::uint64_t Pass_Moves = 0, Pass_Window = 0;
  Double Pass_Time = 0, Pass_Angle = 0;
  std::vector<Double> Px, Py, Pz, De, Lce;
  // Receiver pass: log of the whole weight and distance to the receiver.
  std::vector<Double> Lc, Dr;
};

TState S;

bool Moves_Particles(Integer Field) { return Field == 0 || Field == 1; }

// Position at the particle time of candidate j (see TState::O).
void Position(Integer Field, bool Moved, const Double* O0, const Double* O1, const Double* O2, const Double* O3,
              const Double* O4, const Double* O5, std::size_t j, Double& x, Double& y, Double& z) {
  if (Field == 0) {
    if (Moved) {
      x = O0[j] + O3[j] * Tot_Time;
      y = O1[j] + O4[j] * Tot_Time;
      z = O2[j] + O5[j] * Tot_Time;
    } else {
      x = O0[j], y = O1[j], z = O2[j];
    }
  } else if (Field == 1) {
    x = O0[j];
    if (Moved) {
      const Double R = O1[j];
      const Double a = O3[j] != 0 ? O2[j] + Delta_Angle : Delta_Angle;
      y = Ysrc - R * std::cos(a);
      z = Zsrc + R * std::sin(a);
    } else {
      y = O4[j], z = O5[j];
    }
  } else {
    x = O0[j], y = O1[j], z = O2[j];
  }
}

void Find_Speed_Max() {
  if (S.Speed_Generation == S.Generation) return;
  S.Speed_Generation = S.Generation;
  Double m = 0;
  const Double W = std::fabs(Simul_MD_Omega * 0.001);
  for (Int64 i = 0; i < SimPart_Block_Count; ++i) {
    const TSim_Particle& p = Ptr_SimPart_Base[i];
    Double v;
    if (MD_Simul_VField == 1) {
      const Double A = p.z0 - Zsrc, B = Ysrc - p.y0;
      v = W * std::sqrt(A * A + B * B);
    } else {
      v = std::sqrt(p.Vx * p.Vx + p.Vy * p.Vy + p.Vz * p.Vz);
    }
    if (!(v <= m)) m = v;  // a NaN speed makes the window a point
  }
  S.Speed_Max = m;
}

// Whether the beams' weights can be bounded by the beam shapes alone (every
// attenuation factor at most 1) and each receiver's distance formula is the true
// distance to its axis.
struct TCulling {
  bool Beams = false, Gates = false;
  bool Receiver[4] = {};
  Double Q = 0;  // a beam weight above the lowest level needs d^2 < Q R^2
};

TCulling Culling() {
  TCulling c;
  c.Beams = Fact_Sigma2_6dB < 0 && TR_Emi_Atten_dB_mm >= 0 && MD_Liquid_Attenuation >= 0 && MD_Attenuation_Max > 0;
  c.Q = std::log(MD_Attenuation_Max) * Fact_Sigma2_6dB;
  c.Gates = Dist_To_Time > 0 && Resolution_ns > 0;
  for (Integer k = 1; k <= 3; ++k) {
    const TReceiver K = Receiver(k);
    const Double Axis2 = K.x * K.x + K.y * K.y + (Hc - K.z) * (Hc - K.z);
    c.Receiver[k] = c.Beams && (Single_Probe() || std::fabs(K.CC2 * Axis2 - 1) < 1e-9);
  }
  return c;
}

bool Outside(Double Dmin, Double R2, Double Q) { return Dmin * Dmin > Q * R2 * (1 + 1e-9) + 1e-12; }

// The candidate lists for particle times Tot_Time .. Tot_Time + the window.
// A particle as the window tests see it: what the candidate lists keep of it (O), its
// position at the window's start and its speed.
struct TParticle_View {
  Double O[6] = {};
  Double x = 0, y = 0, z = 0, v = 0;
};

inline void Load(const TSim_Particle& p, Integer Field, bool Moved, Double W, TParticle_View& P) {
  Double* const o = P.O;
  if (Field == 0) {
    o[0] = p.x0, o[1] = p.y0, o[2] = p.z0, o[3] = p.Vx, o[4] = p.Vy, o[5] = p.Vz;
    P.v = std::sqrt(p.Vx * p.Vx + p.Vy * p.Vy + p.Vz * p.Vz);
  } else if (Field == 1) {
    const Double A = p.z0 - Zsrc, B = Ysrc - p.y0;
    o[0] = p.x0, o[1] = std::sqrt(A * A + B * B), o[2] = B != 0 ? std::atan(A / B) : 0, o[3] = B != 0 ? 1 : 0;
    o[4] = p.y0, o[5] = p.z0;
    P.v = W * o[1];
  } else {
    o[0] = p.x, o[1] = p.y, o[2] = p.z;
    P.v = 0;
  }
  Position(Field, Moved, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], 0, P.x, P.y, P.z);
}

// True when the particle cannot reach the emitter's beam while moving at most d mm.
inline bool Emitter_Out(const TParticle_View& P, Double d, const TCulling& C) {
  if (!(d < std::numeric_limits<Double>::infinity())) return false;  // no bound
  if (P.z + d < 0) return true;
  if (!C.Beams) return false;
  const Double Dp = std::sqrt(P.x * P.x + P.y * P.y);
  return Outside(std::max(0.0, Dp - d), Max_Radius2(P.z - d, P.z + d, MD_Emit_Z_Foc, Emitter_Radius), C.Q);
}

// The receivers (bit k) whose beam and gates the particle can reach moving at most d mm.
inline std::uint8_t Receiver_Bits(const TParticle_View& P, Double d, const TCulling& C, Integer Nrec, bool Single,
                                  const Double* Tk, Double Limit, Double T) {
  std::uint8_t Bits = 0;
  const Double x = P.x, y = P.y, z = P.z;
  const Double De = std::sqrt(x * x + y * y + z * z);
  for (Integer k = 1; k <= Nrec; ++k) {
    if (std::isfinite(d)) {
      Double Dr, Dp, e;
      if (Single) {
        Dr = De, Dp = std::fabs(y), e = std::sqrt(x * x + z * z);
      } else {
        Double Dp2, d2;
        Receiver_Distances2(Receiver(k), Hc, x, y, z, Dp2, d2);
        Dr = std::sqrt(d2), Dp = std::sqrt(Dp2), e = std::sqrt(std::max(0.0, d2 - Dp2));
      }
      if (C.Receiver[k] &&
          Outside(std::max(0.0, Dp - d), Max_Radius2(std::max(0.0, e - d), e + d, MD_Rec_Z_Foc, Receiver_Radius), C.Q))
        continue;
      if (C.Gates) {
        const Double Xmax = (De + Dr + 2 * d) * Dist_To_Time - Tk[k];
        const Double Xmin = (De + Dr - 2 * d) * Dist_To_Time - Tk[k];
        const Double Marg = 1e-9 * (std::fabs(Xmax) + std::fabs(Tk[k]) + Limit + 1);
        if (Xmax < -Marg) continue;
        const bool Fold = k == 1 && T > 0 && Xmax > T - Marg;
        if (!Fold && Xmin > Limit + Marg) continue;
      }
    }
    Bits = static_cast<std::uint8_t>(Bits | (1U << k));
  }
  return Bits;
}

// Source field: Keep[q - b] := whether particle q of the coarse list can reach the
// emitter's beam moving at most its speed x H from its position at the particle time
// (Emitter_Out without branches).
SIMUL_MD_VECTOR void Fine_Emitter_Test(std::size_t b, std::size_t e, Double H, Double Q, std::uint8_t* Keep) {
  const Double *O0 = S.CO[0].data(), *O1 = S.CO[1].data(), *O2 = S.CO[2].data();
  const Double *O3 = S.CO[3].data(), *O4 = S.CO[4].data(), *O5 = S.CO[5].data(), *V = S.CO[6].data();
  const Double Tt = Tot_Time, Zf = MD_Emit_Z_Foc, Rf = MD_Emit_Rayon_Foc, Tf = Tang_Emi_Far, Tn = Tang_Emi_Near;
  for (std::size_t q = b; q < e; ++q) {
    const Double x = O0[q] + O3[q] * Tt, y = O1[q] + O4[q] * Tt, z = O2[q] + O5[q] * Tt;
    const Double d = V[q] > 0 ? V[q] * H : 0;
    const Double Lo = z - d, Hi = z + d;
    const Double Ra = Lo > Zf ? (Lo - Zf) * Tf + Rf : (Zf - Lo) * Tn + Rf;
    const Double Rb = Hi > Zf ? (Hi - Zf) * Tf + Rf : (Zf - Hi) * Tn + Rf;
    Double M = std::max(Ra * Ra, Rb * Rb);
    M = Zf > Lo && Zf < Hi ? std::max(M, Rf * Rf) : M;
    const Double Dmin = std::max(0.0, std::sqrt(x * x + y * y) - d);
    const bool Out = Hi < 0 || Dmin * Dmin > Q * M * (1 + 1e-9) + 1e-12;
    Keep[q - b] = static_cast<std::uint8_t>(!Out);
  }
}

// A coarse window is this many fine windows long: its list (the particles that can
// reach the emitter's beam within it) is walked by the fine rebuilds in its place of
// the whole block.
constexpr Double Coarse_Windows = 8;

// The candidate lists for particle times Tot_Time .. Tot_Time + the window.
void Rebuild(const TKey& Key) {
  const Integer Field = MD_Simul_VField;
  const bool Moved = Moved_Since_Placement && Moves_Particles(Field);
  Double H = 0;
  if (Moved) {
    Find_Speed_Max();
    H = S.Speed_Max > 0 ? Window_Travel / S.Speed_Max : std::numeric_limits<Double>::infinity();
  }
  const bool Same = S.Valid && S.Key == Key && S.Base == Ptr_SimPart_Base && S.Count == SimPart_Block_Count &&
                    S.Win_Generation == S.Generation && S.Win_Moved == Moved_Since_Placement && S.Win_Field == Field;
  S.Valid = true;
  S.Key = Key;
  S.Base = Ptr_SimPart_Base;
  S.Count = SimPart_Block_Count;
  S.Win_Generation = S.Generation;
  S.Win_Moved = Moved_Since_Placement;
  S.Win_Field = Field;
  S.T0 = Tot_Time;
  S.T1 = Tot_Time + H;
  ++S.Window_Id;
  S.Pass_Valid = false;

  const TCulling C = Culling();
  const bool Single = Single_Probe();
  const Integer Nrec = Single ? 1 : Three_Receivers() ? 3 : 2;
  const Double W = std::fabs(Simul_MD_Omega * 0.001);
  const Double Limit = Gates() * static_cast<Double>(Resolution_ns);
  const Double T = Tir_Periode_us * 1000.0;
  const Double Tk[4] = {0, MD_Temps_Vol_Start_ns_Tr1, MD_Temps_Vol_Start_ns_Tr2, MD_Temps_Vol_Start_ns_Tr3};
  const std::size_t N = static_cast<std::size_t>(S.Count);

  // The coarse list, when the fine window has a length and the last one is used up.
  const bool Use_Coarse = Moved && std::isfinite(H) && H > 0;
  if (Use_Coarse && !(Same && S.Coarse_Valid && Tot_Time >= S.C0 && S.T1 <= S.C1)) {
    const Double Hc_ = H * Coarse_Windows;
    S.C0 = Tot_Time;
    S.C1 = Tot_Time + Hc_;
    S.Coarse_Valid = true;
    auto& Sl = S.Coarse_Slices;
    Sl.resize(Nb_Slices);
    Pool.Run(Nb_Slices, [&](int s) {
      auto& Out = Sl[static_cast<std::size_t>(s)];
      for (auto& c : Out.CO) c.clear();
      TParticle_View P;
      for (std::size_t i = Slice_Begin(N, s), e = Slice_Begin(N, s + 1); i < e; ++i) {
        Load(S.Base[i], Field, true, W, P);
        const Double d = P.v > 0 ? P.v * Hc_ : 0;
        if (Emitter_Out(P, d, C)) continue;
        for (int a = 0; a < 6; ++a) Out.CO[a].push_back(P.O[a]);
        Out.CO[6].push_back(P.v);
      }
    });
    for (auto& c : S.CO) c.clear();
    for (const auto& Out : Sl)
      for (int a = 0; a < 7; ++a) S.CO[a].insert(S.CO[a].end(), Out.CO[a].begin(), Out.CO[a].end());
  }
  if (!Use_Coarse) S.Coarse_Valid = false;
  const std::size_t Nf = Use_Coarse ? S.CO[0].size() : N;

  auto& Sl = S.Fine_Slices;
  Sl.resize(Nb_Slices);
  Pool.Run(Nb_Slices, [&](int s) {
    auto& Out = Sl[static_cast<std::size_t>(s)];
    for (auto& o : Out.O) o.clear();
    Out.Mask.clear();
    TParticle_View P;
    const std::size_t Qb = Slice_Begin(Nf, s), Qe = Slice_Begin(Nf, s + 1);
    // Source field: the emitter's test over the slice without branches first.
    const bool Pre = Use_Coarse && Field == 0 && C.Beams;
    if (Pre) {
      Out.Keep.resize(Qe - Qb);
      Fine_Emitter_Test(Qb, Qe, H, C.Q, Out.Keep.data());
    }
    for (std::size_t q = Qb; q < Qe; ++q) {
      if (Pre && !Out.Keep[q - Qb]) continue;
      if (Use_Coarse) {
        for (int a = 0; a < 6; ++a) P.O[a] = S.CO[a][q];
        P.v = S.CO[6][q];
        Position(Field, true, &P.O[0], &P.O[1], &P.O[2], &P.O[3], &P.O[4], &P.O[5], 0, P.x, P.y, P.z);
      } else {
        Load(S.Base[q], Field, Moved, W, P);
      }
      const Double d = Moved && P.v > 0 ? P.v * H : 0;  // farthest move within the window (NaN: unknown)
      if (Emitter_Out(P, d, C)) continue;
      const std::uint8_t Bits = Receiver_Bits(P, d, C, Nrec, Single, Tk, Limit, T);
      if (Bits == 0) continue;
      for (int a = 0; a < 6; ++a) Out.O[a].push_back(P.O[a]);
      Out.Mask.push_back(Bits);
    }
  });
  for (auto& o : S.O) o.clear();
  S.Mask.clear();
  for (const auto& Out : Sl) {
    for (int a = 0; a < 6; ++a) S.O[a].insert(S.O[a].end(), Out.O[a].begin(), Out.O[a].end());
    S.Mask.insert(S.Mask.end(), Out.Mask.begin(), Out.Mask.end());
  }
}

void Ensure_Window() {
  const TKey Key = Current_Key();
  const bool Moved = Moved_Since_Placement && Moves_Particles(MD_Simul_VField);
  const bool Ok = S.Valid && S.Key == Key && S.Base == Ptr_SimPart_Base && S.Count == SimPart_Block_Count &&
                  S.Win_Generation == S.Generation && S.Win_Moved == Moved_Since_Placement &&
                  S.Win_Field == MD_Simul_VField && (!Moved || (Tot_Time >= S.T0 && Tot_Time <= S.T1));
  if (!Ok) Rebuild(Key);
}

// Positions and emitter weights of the candidates at the current particle time.
// Distance to the emitter (De) and log of the emitter weight (Lce, -inf below Low)
// of candidates b..e-1 from their positions.
SIMUL_MD_VECTOR void Emitter_Logs(std::size_t b, std::size_t e, Double Zf, Double Rf, Double Tf, Double Tn, Double F,
                                  Double Katt, Double Low) {
  const Double* const Px = S.Px.data();
  const Double* const Py = S.Py.data();
  const Double* const Pz = S.Pz.data();
  Double* const Dv = S.De.data();
  Double* const Lv = S.Lce.data();
  for (std::size_t j = b; j < e; ++j) {
    const Double x = Px[j], y = Py[j], z = Pz[j];
    const Double Dp2 = x * x + y * y;
    const Double De = std::sqrt(Dp2 + z * z);
    Dv[j] = De;
    const Double R = z > Zf ? (z - Zf) * Tf + Rf : (Zf - z) * Tn + Rf;
    const Double Lb = Dp2 / (R * R * F);
    const Double L = (Dp2 == 0 ? 0.0 : Lb) - Katt * De;
    Lv[j] = z < 0 || L < Low ? Minus_Inf : L;
  }
}

// Whether the candidates' positions and emitter weights must be computed again (they
// follow the particle time and angle, which a caller may also set); when they must,
// the state is taken as computed and the arrays are sized for Emitter_Slice.
bool Emitter_Pass_Due() {
  if (S.Pass_Valid && S.Pass_Moves == S.Moves && S.Pass_Window == S.Window_Id && S.Pass_Time == Tot_Time &&
      S.Pass_Angle == Delta_Angle)
    return false;
  S.Pass_Valid = true;
  S.Pass_Moves = S.Moves;
  S.Pass_Window = S.Window_Id;
  S.Pass_Time = Tot_Time;
  S.Pass_Angle = Delta_Angle;
  const std::size_t N = S.O[0].size();
  for (auto* v : {&S.Px, &S.Py, &S.Pz, &S.De, &S.Lce}) v->resize(N);
  return true;
}

// Positions and emitter weights of candidates b..e-1.
void Emitter_Slice(std::size_t b, std::size_t e) {
  const Integer Field = S.Win_Field;
  const bool Moved = Moved_Since_Placement && Moves_Particles(Field);
  const Double Thr = MD_Attenuation_Max, Lthr = std::log(Thr);
  const Double Ka = TR_Emi_Atten_dB_mm / 40 * Ln10, Kl = MD_Liquid_Attenuation / 200000.0 * Ln10;
  const Double Zf = MD_Emit_Z_Foc, Rf = MD_Emit_Rayon_Foc, Tf = Tang_Emi_Far, Tn = Tang_Emi_Near, F = Fact_Sigma2_6dB;
  const Double Tt = Tot_Time, Low = Lthr - Log_Margin, High = Lthr + Log_Margin;
  {
    Double* const Px = S.Px.data();
    Double* const Py = S.Py.data();
    Double* const Pz = S.Pz.data();
    Double* const Lv = S.Lce.data();
    if (Field == 0 && Moved) {
      const Double *O0 = S.O[0].data(), *O1 = S.O[1].data(), *O2 = S.O[2].data();
      const Double *O3 = S.O[3].data(), *O4 = S.O[4].data(), *O5 = S.O[5].data();
      for (std::size_t j = b; j < e; ++j) {
        Px[j] = O0[j] + O3[j] * Tt;
        Py[j] = O1[j] + O4[j] * Tt;
        Pz[j] = O2[j] + O5[j] * Tt;
      }
    } else {
      for (std::size_t j = b; j < e; ++j)
        Position(Field, Moved, S.O[0].data(), S.O[1].data(), S.O[2].data(), S.O[3].data(), S.O[4].data(),
                 S.O[5].data(), j, Px[j], Py[j], Pz[j]);
    }
    // Without branches, then the decisions close to the level taken again exactly.
    Emitter_Logs(b, e, Zf, Rf, Tf, Tn, F, Ka + Kl, Low);
    for (std::size_t j = b; j < e; ++j) {
      const Double L = Lv[j];
      if (L > High || L == Minus_Inf) continue;
      Double D;
      if (!(Emitter_Weight(Px[j], Py[j], Pz[j], D) > Thr)) Lv[j] = Minus_Inf;
    }
  }
}

// The carrier as a power of the envelope's angle: 2 x burst cycles, or 0 when the
// two frequencies are not in that ratio.
int Carrier_Power() {
  if (!(Omega_Amp_Burst != 0)) return 0;
  const Double r = Omega_Emi / Omega_Amp_Burst;
  if (!(r >= 1 && r <= 256)) return 0;
  const Double k = std::nearbyint(r);
  return std::fabs(r - k) <= 1e-12 * k ? static_cast<int>(k) : 0;
}

// Log of the whole weight (Lc) and distance to receiver Tr (Dr) of candidates b..e-1,
// without branches.
SIMUL_MD_VECTOR void Receiver_Weights(Integer Tr, std::size_t b, std::size_t e) {
  const bool Single = Single_Probe();
  const TReceiver K = Receiver(Tr);
  const Double Kl = MD_Liquid_Attenuation / 200000.0 * Ln10;
  const Double Zf = MD_Rec_Z_Foc, Rf = MD_Rec_Rayon_Foc, Tf = Tang_Rec_Far, Tn = Tang_Rec_Near, F = Fact_Sigma2_6dB;
  const Double H = Hc;
  const Double* const Px = S.Px.data();
  const Double* const Py = S.Py.data();
  const Double* const Pz = S.Pz.data();
  const Double* const De = S.De.data();
  const Double* const Lce = S.Lce.data();
  Double* const Lc = S.Lc.data();
  Double* const Dr = S.Dr.data();
  if (Single) {
    for (std::size_t j = b; j < e; ++j) {
      const Double y = Py[j], D = De[j];
      const Double Dp2 = y * y;
      const Double Ea = std::sqrt(std::max(0.0, D * D - y * y));
      const Double R = Ea > Zf ? (Ea - Zf) * Tf + Rf : (Zf - Ea) * Tn + Rf;
      const Double Lb = Dp2 / (R * R * F);
      Lc[j] = Lce[j] + (Dp2 == 0 ? 0.0 : Lb) - Kl * D;
      Dr[j] = D;
    }
    return;
  }
  for (std::size_t j = b; j < e; ++j) {
    const Double x = Px[j], y = Py[j], z = Pz[j];
    Double Dp2, d2;
    Receiver_Distances2(K, H, x, y, z, Dp2, d2);
    const Double D = std::sqrt(d2);
    const Double Ea = std::sqrt(std::max(0.0, d2 - Dp2));
    const Double R = Ea > Zf ? (Ea - Zf) * Tf + Rf : (Zf - Ea) * Tn + Rf;
    const Double Lb = Dp2 / (R * R * F);
    Lc[j] = Lce[j] + (Dp2 == 0 ? 0.0 : Lb) - Kl * D;
    Dr[j] = D;
  }
}

// The contributions of a slice, in order: emission, gate and the values added to I
// and Q. Filled in three stages: the decisions and gates per candidate, then the
// amplitudes and the burst and carrier values over the whole lot without branches,
// then the products.
struct TContributions {
  std::vector<Integer> E, G;
  std::vector<Double> L, Dt, C, Sn, Cs, Br, Bi, Rr, Ri, I, Q;
  // Contributions computed one by one (angles or amplitudes out of the fast range).
  std::vector<std::size_t> Apart;
  std::vector<Double> Apart_I, Apart_Q;
  std::vector<std::uint32_t> Hit;
  // The contributions grouped by the range of gates that adds them (in order within a
  // range): those of range p are By_Range[Range_Start[p] .. Range_Start[p + 1]).
  std::vector<std::uint32_t> By_Range, Range_Start;
  std::size_t Count = 0;  // contributions held (the arrays may be longer)
};

constexpr Double Round_Magic = 6755399441055744.0;  // 1.5 x 2^52: x + it - it rounds x
constexpr Double Half_Pi_Hi = 1.57079632673412561417e+00, Half_Pi_Lo = 6.07710050650619224932e-11;

// e^x for -700 < x < 700 without branches: 2^n e^r, |r| <= ln 2 / 2, degree-12 Taylor.
inline Double Exp_Fast(Double x) {
  const Double n = (x * 1.44269504088896340736 + Round_Magic) - Round_Magic;
  const Double r = (x - n * 6.93147180369123816490e-01) - n * 1.90821492927058770002e-10;
  const Double r2 = r * r;
  // Estrin's scheme keeps the chain short.
  const Double p01 = 1.0 + r, p23 = 0.5 + r * (1.0 / 6), p45 = 1.0 / 24 + r * (1.0 / 120),
               p67 = 1.0 / 720 + r * (1.0 / 5040), p89 = 1.0 / 40320 + r * (1.0 / 362880),
               pab = 1.0 / 3628800 + r * (1.0 / 39916800), pc = 1.0 / 479001600;
  const Double r4 = r2 * r2;
  const Double q0 = p01 + r2 * p23, q1 = p45 + r2 * p67, q2 = p89 + r2 * pab;
  const Double p = q0 + r4 * (q1 + r4 * (q2 + r4 * pc));
  const std::uint64_t Bits = std::bit_cast<std::uint64_t>(n + (Round_Magic + 1023)) << 52;
  return p * std::bit_cast<Double>(Bits);
}

// sin and cos of a in [-pi/4, 7 pi/4) without branches.
inline void Sin_Cos_Fast(Double a, Double& Sin, Double& Cos) {
  const Double k = static_cast<Double>(a > 0.78539816339744830962) + static_cast<Double>(a > 2.35619449019234492885) +
                   static_cast<Double>(a > 3.92699081698724154808);
  const Double r = (a - k * Half_Pi_Hi) - k * Half_Pi_Lo;
  const Double z = r * r;
  const Double Ps = -1.66666666666666324348e-01 +
                    z * (8.33333333332248946124e-03 +
                         z * (-1.98412698298579493134e-04 +
                              z * (2.75573137070700676789e-06 +
                                   z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10))));
  const Double Pc = 4.16666666666666019037e-02 +
                    z * (-1.38888888888741095749e-03 +
                         z * (2.48015872894767294178e-05 +
                              z * (-2.75573143513906633035e-07 +
                                   z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11))));
  const Double s = r + r * z * Ps;
  const Double c = 1.0 - 0.5 * z + z * z * Pc;
  const bool Odd = k == 1 || k == 3;
  const Double Ss = k >= 2 ? -1.0 : 1.0, Sc = (k == 1 || k == 2) ? -1.0 : 1.0;
  Sin = Ss * (Odd ? c : s);
  Cos = Sc * (Odd ? s : c);
}

// Stage 2 of Receiver_Range: the amplitudes, burst envelope and carrier (power Pw of
// the envelope's angle) of every contribution, and their products.
SIMUL_MD_VECTOR void Amplitudes_And_Carrier(TContributions& Out, int Pw) {
  const std::size_t Nc = Out.Count;
  for (auto* v : {&Out.C, &Out.Sn, &Out.Cs, &Out.Br, &Out.Bi, &Out.Rr, &Out.Ri, &Out.I, &Out.Q}) v->resize(Nc);
  {
    const Double* const Lv = Out.L.data();
    const Double* const Th = Out.Dt.data();
    Double* const C = Out.C.data();
    Double* const Sn = Out.Sn.data();
    Double* const Cs = Out.Cs.data();
    for (std::size_t i = 0; i < Nc; ++i) {
      C[i] = Exp_Fast(Lv[i]);
      Sin_Cos_Fast(Th[i], Sn[i], Cs[i]);
    }
    // Carrier (cos + i sin)^Pw by squaring, one power of two at a time.
    Double* const Br = Out.Br.data();
    Double* const Bi = Out.Bi.data();
    Double* const Rr = Out.Rr.data();
    Double* const Ri = Out.Ri.data();
    for (std::size_t i = 0; i < Nc; ++i) Br[i] = Cs[i], Bi[i] = Sn[i], Rr[i] = 1, Ri[i] = 0;
    for (int k = Pw; k > 0;) {
      if (k & 1)
        for (std::size_t i = 0; i < Nc; ++i) {
          const Double t = Rr[i] * Br[i] - Ri[i] * Bi[i];
          Ri[i] = Rr[i] * Bi[i] + Ri[i] * Br[i];
          Rr[i] = t;
        }
      k >>= 1;
      if (k == 0) break;
      for (std::size_t i = 0; i < Nc; ++i) {
        const Double t = Br[i] * Br[i] - Bi[i] * Bi[i];
        Bi[i] = 2 * Br[i] * Bi[i];
        Br[i] = t;
      }
    }
    Double* const Iv = Out.I.data();
    Double* const Qv = Out.Q.data();
    for (std::size_t i = 0; i < Nc; ++i) {
      const Double a = C[i] * Sn[i];
      Iv[i] = a * Ri[i];
      Qv[i] = a * Rr[i];
    }
  }
}

// The contributions of candidates b..e-1 to receiver Tr's emission n, in order, into Out.
void Receiver_Range(Integer Tr, Integer n, std::size_t b, std::size_t e, TContributions& Out) {
  Receiver_Weights(Tr, b, e);
  const Integer Np = Emissions(), Nb = Gates();
  const Double Thr = MD_Attenuation_Max, Lthr = std::log(Thr);
  const Double Tk = Tr == 3 ? MD_Temps_Vol_Start_ns_Tr3 : Tr == 2 ? MD_Temps_Vol_Start_ns_Tr2 : MD_Temps_Vol_Start_ns_Tr1;
  const Double T = Tir_Periode_us * 1000.0;
  const Double Res = Resolution_ns;
  const int Pw = Carrier_Power();
  const Double Wa = Omega_Amp_Burst;
  const std::uint8_t Bit_Tr = static_cast<std::uint8_t>(1U << Tr);
  for (auto* v : {&Out.Apart_I, &Out.Apart_Q}) v->clear();
  Out.Apart.clear();
  // The candidates above the lowest level, gathered without branches.
  auto& Hit = Out.Hit;
  Hit.resize(e - b);
  std::size_t Nh = 0;
  const Double Low = Lthr - Log_Margin;
  for (std::size_t j = b; j < e; ++j) {
    Hit[Nh] = static_cast<std::uint32_t>(j);
    Nh += static_cast<std::size_t>((S.Lc[j] >= Low) & ((S.Mask[j] & Bit_Tr) != 0));
  }
  // 1. Decisions, late echoes and gates (a hit feeds at most the one gate whose
  // interval holds its time; the arrays grow if it ever fed more).
  std::size_t Nc = 0;
  auto Room = [&](std::size_t Want) {
    if (Want <= Out.E.size()) return;
    const std::size_t Size = std::max<std::size_t>(Want, 2 * Out.E.size() + 64);
    Out.E.resize(Size), Out.G.resize(Size), Out.L.resize(Size), Out.Dt.resize(Size);
  };
  Room(Nh);
  const Double High = Lthr + Log_Margin, Gate_Limit = Nb + 1.0;
  for (std::size_t h = 0; h < Nh; ++h) {
    const std::size_t j = Hit[h];
    Double L = S.Lc[j];
    Double c = 0;
    const bool Exact = !(L > High);
    if (Exact) {
      const Double x = S.Px[j], y = S.Py[j], z = S.Pz[j];
      Double D1, D2;
      const Double ce = Emitter_Weight(x, y, z, D1);
      c = Receiver_Weight(x, y, z, Tr, D1, D2) * ce;
      if (!(c > Thr)) continue;
    }
    Double X = (S.De[j] + S.Dr[j]) * Dist_To_Time - Tk;
    if (!(X > 0)) continue;
    Integer m = 0;
    if (Tr == 1 && T > 0 && X > T) {
      const Double mm = std::trunc(X / T);
      X -= mm * T;
      m = n + mm > Np ? 0 : static_cast<Integer>(mm);
    }
    // trunc of a positive quotient below the gate count: the integer conversion.
    const Double q = X / Res;
    if (!(q < Gate_Limit)) continue;  // its first gate is beyond the last
    const Double First = static_cast<Double>(static_cast<Int64>(q)) + 1;
    const Double Last = static_cast<Double>(static_cast<Int64>((X + Res) / Res));
    if (Last > Nb || First > Last) continue;
    for (Integer g = static_cast<Integer>(First); g <= static_cast<Integer>(Last); ++g) {
      const Double dt = Res * g - X;
      const Double Th = dt * Wa;
      Room(Nc + 1);
      Out.E[Nc] = n + m;
      Out.G[Nc] = g;
      if (Exact || !(L < 700 && L > -700) || Pw == 0 || !(Th >= -0.78539816339744830962 && Th < 5.49778714378213816731)) {
        // One by one: the library's functions.
        if (!Exact) c = std::exp(L);
        const Double Env = std::sin(Th);
        const Double Phi = dt * Omega_Emi;
        Out.Apart.push_back(Nc);
        Out.Apart_I.push_back(c * Env * std::sin(Phi));
        Out.Apart_Q.push_back(c * Env * std::cos(Phi));
        L = 0;
      }
      Out.L[Nc] = L;
      Out.Dt[Nc] = Th;
      ++Nc;
    }
  }
  Out.Count = Nc;
  // 2. Amplitudes, burst envelope and carrier, over the whole lot.
  Amplitudes_And_Carrier(Out, Pw);
  // 3. The ones computed apart.
  for (std::size_t a = 0; a < Out.Apart.size(); ++a) {
    Out.I[Out.Apart[a]] = Out.Apart_I[a];
    Out.Q[Out.Apart[a]] = Out.Apart_Q[a];
  }
}

// Receivers From_Tr..To_Tr sample emission n, the particles standing still between:
// one parallel pass over the candidates' slices (the emitter's weights when due, then
// each receiver's contributions, in particle order), then one over ranges of gates,
// each thread adding into the echo store the contributions to its gates, slice after
// slice in order. Every sample thus receives its contributions in particle order,
// whatever the thread count: the sums are the same, bit for bit.
void Generate_Echoes(Integer From_Tr, Integer To_Tr, Integer n) {
  From_Tr = std::max<Integer>(From_Tr, 1);
  To_Tr = std::min<Integer>(To_Tr, 3);
  const Integer Np = Emissions(), Nb = Gates();
  if (From_Tr == 1 && To_Tr >= 1) std::fill_n(EchoR1_Nb_Part.begin() + 1, Nb, 0);
  if (From_Tr > To_Tr) return;
  if (n < 1 || n > Np || Resolution_ns <= 0 || Ptr_SimPart_Base == nullptr || SimPart_Block_Count <= 0) return;
  Ensure_Window();
  const bool Emitter = Emitter_Pass_Due();
  const std::size_t N = S.O[0].size();
  S.Lc.resize(N);
  S.Dr.resize(N);
  static std::array<std::vector<TContributions>, 4> Out;
  // One slice a thread: the slices' contributions, taken in order, are in particle
  // order whatever their number.
  const bool One = Pool.Threads() <= 1 || N < 1024;
  const int Nbs = One ? 1 : Pool.Threads();
  // The gates are split into Parts ranges, one a thread, for the sums.
  const int Parts = One ? 1 : std::clamp(Pool.Threads(), 1, std::max<int>(Nb, 1));
  static std::vector<int> Range_Of;  // gate -> its range
  Range_Of.assign(static_cast<std::size_t>(Nb) + 1, 0);
  for (int p = 0; p < Parts; ++p)
    for (Integer g = 1 + static_cast<Integer>(static_cast<Int64>(Nb) * p / Parts);
         g < 1 + static_cast<Integer>(static_cast<Int64>(Nb) * (p + 1) / Parts); ++g)
      Range_Of[static_cast<std::size_t>(g)] = p;
  for (Integer Tr = From_Tr; Tr <= To_Tr; ++Tr) Out[static_cast<std::size_t>(Tr)].resize(static_cast<std::size_t>(Nbs));
  Pool.Run(Nbs, [&](int s) {
    const std::size_t b = N * static_cast<std::size_t>(s) / static_cast<std::size_t>(Nbs);
    const std::size_t e = N * static_cast<std::size_t>(s + 1) / static_cast<std::size_t>(Nbs);
    if (Emitter) Emitter_Slice(b, e);
    // Lc and Dr over b..e-1 serve one receiver after the other.
    for (Integer Tr = From_Tr; Tr <= To_Tr; ++Tr) {
      TContributions& o = Out[static_cast<std::size_t>(Tr)][static_cast<std::size_t>(s)];
      Receiver_Range(Tr, n, b, e, o);
      // Grouped by range, keeping their order (a counting sort).
      o.Range_Start.assign(static_cast<std::size_t>(Parts) + 1, 0);
      for (std::size_t i = 0; i < o.Count; ++i) ++o.Range_Start[static_cast<std::size_t>(Range_Of[static_cast<std::size_t>(o.G[i])]) + 1];
      for (int p = 0; p < Parts; ++p) o.Range_Start[static_cast<std::size_t>(p) + 1] += o.Range_Start[static_cast<std::size_t>(p)];
      o.By_Range.resize(o.Count);
      std::vector<std::uint32_t> Fill(o.Range_Start.begin(), o.Range_Start.end() - 1);
      for (std::size_t i = 0; i < o.Count; ++i)
        o.By_Range[Fill[static_cast<std::size_t>(Range_Of[static_cast<std::size_t>(o.G[i])])]++] = static_cast<std::uint32_t>(i);
    }
  });
  Pool.Run(Parts, [&](int p) {
    for (Integer Tr = From_Tr; Tr <= To_Tr; ++Tr) {
      TSim_Echo_Store& I = Store_I(Tr);
      TSim_Echo_Store& Q = Store_Q(Tr);
      for (const TContributions& o : Out[static_cast<std::size_t>(Tr)]) {
        const Integer* const E = o.E.data();
        const Integer* const G = o.G.data();
        for (std::uint32_t k = o.Range_Start[static_cast<std::size_t>(p)]; k < o.Range_Start[static_cast<std::size_t>(p) + 1];
             ++k) {
          const std::uint32_t i = o.By_Range[k];
          const Integer g = G[i];
          I[E[i]][g] += o.I[i];
          Q[E[i]][g] += o.Q[i];
          if (Tr == 1) ++EchoR1_Nb_Part[g];
        }
      }
    }
  });
}

void Generate_Echo(Integer Tr, Integer n) {
  if (Tr >= 1 && Tr <= 3) Generate_Echoes(Tr, Tr, n);
}

}  // namespace

namespace internal {

void Particles_Placed() {
  ++S.Generation;
  Moved_Since_Placement = false;
  Positions_Stale = false;
}

void Particles_Moved() {
  ++S.Moves;
  Moved_Since_Placement = true;
}

}  // namespace internal

void Clear_Echo_Store(Integer From_Tr, Integer To_Tr) {
  const Integer Np = Emissions(), Nb = Gates();
  for (Integer Tr = std::max<Integer>(1, From_Tr); Tr <= std::min<Integer>(3, To_Tr); ++Tr)
    for (Integer n = 1; n <= Np; ++n) {
      std::fill_n(Store_I(Tr)[static_cast<std::size_t>(n)].begin() + 1, Nb, 0.0);
      std::fill_n(Store_Q(Tr)[static_cast<std::size_t>(n)].begin() + 1, Nb, 0.0);
    }
}

void Generate_Echo_From_Tr1(Integer No_Echo) { Generate_Echo(1, No_Echo); }
void Generate_Echo_From_Tr2(Integer No_Echo) { Generate_Echo(2, No_Echo); }
void Generate_Echo_From_Tr3(Integer No_Echo) { Generate_Echo(3, No_Echo); }

void Generate_Echoes_From_Trs(Integer From_Tr, Integer To_Tr, Integer No_Echo) {
  Generate_Echoes(From_Tr, To_Tr, No_Echo);
}

void Set_Simul_Threads(int Count) { Pool.Set(Count); }

void Particle_Records_Changed() { Particles_Placed(); }

}  // namespace simul_md
