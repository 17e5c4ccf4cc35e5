// simul_md: the simulated velocity field; see simul_md.h.
#include "multidim/simul_md.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "multidim/simul_md_internal.h"
#include "platform/win/Windows.h"

using namespace Orva_Data;
using namespace simul_md::internal;

namespace simul_md {

namespace {

// Angle from +z of a point at lateral distance Lateral (>= 0) and height H above
// the source: pi/2 level with it, 0..pi otherwise.
Double Polar_Angle(Double Lateral, Double H) {
  // Level with the source the ratio Lateral/H is undefined, so pi/2 is returned directly. Below
  // the source, atan is negative and pi is added. Example: Lateral 1 and H -1 give -pi/4 + pi = 3
  // pi/4.
  if (H == 0) return std::numbers::pi / 2;
  const Double a = std::atan(Lateral / H);
  return H < 0 ? a + std::numbers::pi : a;
}

// The speed is linear in the polar angle and clamped at 0. With Cp1 -2 and Cp2 1, an angle of pi/2
// gives 1 - pi, which is below 0, so the speed is 0.
Double Source_Speed(Double Ang) {
  const Double V = Cp1 * Ang + Cp2;
  return V < 0 ? 0 : V;
}

}  // namespace

void Simul_Get_Vp(Double Xp, Double Yp, Double Zp) {
  // The outputs are zeroed first, so every early return and any field other than 0 or 1 leaves a
  // zero velocity.
  Vx_P = Vy_P = Vz_P = 0;
  if (MD_Simul_VField == 0) {
    // With the value-8 bit of Mpx_Mode clear, the flow stays in the y-z plane and Vx_P stays 0.
    if ((Mpx_Mode & 8) == 0) {
      const Double A = Yp - Ysrc, B = Zp - Zsrc;
      const Double C = std::sqrt(A * A + B * B);
      if (C == 0) return;
      // The lateral distance is |A|, so points mirrored in y get the same speed.
      const Double V = Source_Speed(Polar_Angle(std::fabs(A), B));
      // (A/C, B/C) is the unit vector away from the source. Example: A 3, B 4, C 5 and V 10 give
      // Vy_P 6 and Vz_P 8.
      Vy_P = V * A / C;
      Vz_P = V * B / C;
    } else {
      const Double A = Xp - Xsrc, B = Yp - Ysrc, C = Zp - Zsrc;
      const Double D = std::sqrt(A * A + B * B), E = std::sqrt(A * A + B * B + C * C);
      if (E == 0) return;
      // Dividing the speed by E lets each offset, multiplied by V, become a component whose vector
      // has magnitude equal to the source speed.
      const Double V = Source_Speed(Polar_Angle(D, C)) / E;
      Vx_P = A * V;
      Vy_P = B * V;
      Vz_P = C * V;
    }
  } else if (MD_Simul_VField == 1) {
    const Double A = Zp - Zsrc, B = Ysrc - Yp;
    const Double r2 = A * A + B * B;
    if (r2 == 0) return;
    // If the point is level with the centre in y (B is 0), the angle is taken as -pi/2 instead of
    // dividing by zero.
    const Double Ang = B != 0 ? std::atan(A / B) : -std::numbers::pi / 2;
    // The 0.001 turns the rate into radians per second. Example: 1000 gives 1 rad/s, so at a
    // radius of 10 mm the speed is 10 mm/s.
    const Double V = Simul_MD_Omega * std::sqrt(r2) * 0.001;
    Vy_P = V * std::sin(Ang);
    Vz_P = V * std::cos(Ang);
  }
}

}  // namespace simul_md

// ---- limits, particle block, generator ----

namespace simul_md {

namespace {

// The built-in generator: xoshiro256** seeded through splitmix64.
struct TGenerator {
  // This state is used until Seed is called, so unseeded runs repeat the same sequence.
  std::uint64_t s[4]{0x9E3779B97F4A7C15ULL, 0xBF58476D1CE4E5B9ULL, 0x94D049BB133111EBULL, 0x2545F4914F6CDD1DULL};
  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  // Each of the four state words comes from the splitmix64 step applied to successive increments
  // of Seed.
  void Seed(std::uint64_t Seed) {
    for (auto& w : s) {
      Seed += 0x9E3779B97F4A7C15ULL;
      std::uint64_t z = Seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
      w = z ^ (z >> 31);
    }
  }
  Double Next() {
    const std::uint64_t r = Rotl(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    // The top 53 bits, scaled by 2^-53, give a value in [0, 1). The largest possible output is
    // (2^53 - 1) x 2^-53, which is just below 1.
    return static_cast<Double>(r >> 11) * 0x1.0p-53;
  }
};

TGenerator Built_In;
std::function<Double()> Injected;

// An empty std::function tests false, so clearing the injection brings the built-in generator
// back.
Double Uniform() { return Injected ? Injected() : Built_In.Next(); }

}  // namespace

void Simul_MD_Bound_Parameters() {
  Nprf = std::clamp<Integer>(Nprf, 1, Sim_Nprf_Max);
  Nb_Gates = std::clamp<Integer>(Nb_Gates, 0, Sim_Nb_Gates_Max);
  // Taking max(1, Nb_Gates) as the upper bound keeps lo <= hi for std::clamp when there are no
  // gates.
  Simul_IQ_Gate = std::clamp<Integer>(Simul_IQ_Gate, 1, std::max<Integer>(1, Nb_Gates));
}

int Reserve_Particle_Block() {
  // Releasing first means a refused reservation leaves no block held.
  Release_Particle_Block();
  if (Sim_Nb_Part < 0 || Sim_Nb_Part > Sim_Nb_Part_Max || Sim_Nb_Part_Total > Sim_Nb_Part_Max)
    return Sim_Block_Too_Many;
  // A count of 0 succeeds with a null base. The later loops skip a null base.
  if (Sim_Nb_Part == 0) return Sim_Block_Ok;
  const std::size_t Bytes = static_cast<std::size_t>(Sim_Nb_Part) * sizeof(TSim_Particle);
  // Memory committed by VirtualAlloc is zero-filled, which gives the zeroed records.
  void* p = VirtualAlloc(nullptr, Bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (p == nullptr) return Sim_Block_No_Memory;
  Ptr_SimPart_Base = static_cast<TSim_Particle*>(p);
  Ptr_SimPart = Ptr_SimPart_Base;
  SimPart_Block_Count = Sim_Nb_Part;
  // A new block counts as a new placement, so the cached candidate lists are rebuilt.
  Particle_Records_Changed();
  return Sim_Block_Ok;
}

void Release_Particle_Block() {
  // MEM_RELEASE requires a size of 0 and the base address the reservation returned.
  if (Ptr_SimPart_Base != nullptr) VirtualFree(Ptr_SimPart_Base, 0, MEM_RELEASE);
  Ptr_SimPart_Base = Ptr_SimPart = nullptr;
  SimPart_Block_Count = 0;
  Particle_Records_Changed();
}

void Particle_Block_Message(int Code, String& Msg1, String& Msg2) {
  Msg1.clear();
  Msg2.clear();
  if (Code == Sim_Block_Too_Many) {
    // The larger of the total and the block count is reported, since either one can exceed the
    // limit.
    Msg1 = "Too many particles (" + std::to_string(std::max<Int64>(Sim_Nb_Part_Total, Sim_Nb_Part)) +
           "), at most " + std::to_string(Sim_Nb_Part_Max);
    Msg2 = "Reduce the particle density or the depth range";
  } else if (Code == Sim_Block_No_Memory) {
    Msg1 = "Not enough memory for " + std::to_string(Sim_Nb_Part) + " particles";
    Msg2 = "Reduce the particle density or the depth range";
  }
}

void Set_Simul_Random(std::function<Double()> Generator) { Injected = std::move(Generator); }
void Randomize_Simul(std::uint64_t Seed) { Built_In.Seed(Seed); }
void Randomize_Simul() {
  // Both clocks are XORed, so two calls within one tick of either clock still differ.
  Built_In.Seed(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

// ---- particles ----

void Place_Particles() {
  // The time and interval list restart even when there is no block, because these assignments come
  // before the early return.
  Dt_Prf_Indice = 1;
  Tot_Time = 0;
  Ptr_SimPart = Ptr_SimPart_Base;
  Particles_Placed();
  // For fields other than 0 and 1, the records keep whatever they held.
  if (Ptr_SimPart_Base == nullptr || (MD_Simul_VField != 0 && MD_Simul_VField != 1)) return;
  const Double Dx = Xst - Xsf, Dy = Yst - Ysf, Dz = Zst - Zsf;
  for (Int64 i = 0; i < SimPart_Block_Count; ++i) {
    TSim_Particle& p = Ptr_SimPart_Base[i];
    // Each particle draws x, then y, then z, so an injected generator sees three calls per
    // particle. The coordinate lies in [Xsf, Xst).
    const Double x = Uniform() * Dx + Xsf;
    const Double y = Uniform() * Dy + Ysf;
    const Double z = Uniform() * Dz + Zsf;
    p.x = p.x0 = x;
    p.y = p.y0 = y;
    p.z = p.z0 = z;
    // Only the source field stores a velocity. The rotation derives its motion from the origin
    // alone.
    if (MD_Simul_VField == 0) {
      Simul_Get_Vp(x, y, z);
      p.Vx = Vx_P;
      p.Vy = Vy_P;
      p.Vz = Vz_P;
    }
  }
}

void Move_Particules() {
  // Element 0 of Dt_Prf is never used. The clamp needs Dt_Prf to hold at least two elements.
  const Integer Idx = std::clamp<Integer>(Dt_Prf_Indice, 1, static_cast<Integer>(Dt_Prf.size()) - 1);
  Tot_Time += Dt_Prf[static_cast<std::size_t>(Idx)];
  // The angle is cumulative from placement, in radians, so a rotation position depends only on
  // Tot_Time.
  Delta_Angle = Simul_MD_Omega * 0.001 * Tot_Time;
  Dt_Prf_Indice = Idx + 1;
  // Example: with Dt_Prf_Indice_Max 4, the indices run 1, 2, 3, 4, 1, and after using Dt_Prf[4]
  // the index becomes 5, which wraps to 1.
  if (Dt_Prf_Indice > Dt_Prf_Indice_Max) Dt_Prf_Indice = 1;
  Particles_Moved();
  // The profile views read no position: the echo synthesis computes the positions it
  // needs from the origins, and the records are brought up to date on demand.
  if (MD_Execution_Mode >= 2 && MD_Execution_Mode <= 7)
    Positions_Stale = true;
  else
    Update_Particle_Positions();
}

void Update_Particle_Positions() {
  Positions_Stale = false;
  TSim_Particle* const Base = Ptr_SimPart_Base;
  // Before the first move the records still hold their placed positions.
  if (Base == nullptr || !Moved_Since_Placement) return;
  const Int64 n = SimPart_Block_Count;
  if (MD_Simul_VField == 0) {
    for (Int64 i = 0; i < n; ++i) {
      TSim_Particle& p = Base[i];
      // Positions are recomputed from the origin each time rather than accumulated, so errors do
      // not build up across moves.
      p.x = p.x0 + p.Vx * Tot_Time;
      p.y = p.y0 + p.Vy * Tot_Time;
      p.z = p.z0 + p.Vz * Tot_Time;
    }
  } else if (MD_Simul_VField == 1) {
    for (Int64 i = 0; i < n; ++i) {
      TSim_Particle& p = Base[i];
      const Double A = p.z0 - Zsrc, B = Ysrc - p.y0;
      const Double R = std::sqrt(A * A + B * B);
      // With B > 0 and Delta_Angle 0, the formulas below give back (y0, z0): cos a = B/R and sin a
      // = A/R.
      const Double a = B != 0 ? std::atan(A / B) + Delta_Angle : Delta_Angle;
      p.y = Ysrc - R * std::cos(a);
      p.z = Zsrc + R * std::sin(a);
    }
  }
}

// ---- beams ----

namespace internal {

Double Emitter_Weight(Double Xp, Double Yp, Double Zp, Double& Dist) {
  const Double Dp2 = Xp * Xp + Yp * Yp;
  // Dist is the distance from the emitter at the origin. Dp2 is the squared distance from its
  // axis, the z axis.
  Dist = std::sqrt(Dp2 + Zp * Zp);
  Double w = Beam_Weight(Dp2, Emitter_Radius(Zp));
  // Taking the square root halves the decibels. Example: 0.5 dB/mm over 40 mm gives 10^-0.5, about
  // 0.316.
  w *= std::sqrt(std::pow(10.0, -TR_Emi_Atten_dB_mm * Dist / 20));
  return w * Liquid_Factor(Dist);
}

Double Receiver_Weight(Double Xp, Double Yp, Double Zp, Integer TR, Double Dist_Emi, Double& Dist) {
  Double Dp2, e;
  if (Single_Probe()) {
    Dist = Dist_Emi;
    // With a single probe, the receiver is the emitter. The lateral offset is |Yp| only, and the
    // depth along the axis follows from the emitter distance.
    Dp2 = Yp * Yp;
    e = std::sqrt(std::max(0.0, Dist * Dist - Yp * Yp));
  } else {
    Double d2;
    Receiver_Distances2(Receiver(TR), Hc, Xp, Yp, Zp, Dp2, d2);
    Dist = std::sqrt(d2);
    // A point on the receiver's axis can give d2 - Dp2 a little below 0: depth 0.
    e = std::sqrt(std::max(0.0, d2 - Dp2));
  }
  return Beam_Weight(Dp2, Receiver_Radius(e)) * Liquid_Factor(Dist);
}

}  // namespace internal

// This writes the global Dist_Part_Emi, which Level_Of_Energy_Received then reads.
Double Level_Of_Insonification(Double Xp, Double Yp, Double Zp) { return Emitter_Weight(Xp, Yp, Zp, Dist_Part_Emi); }

Double Level_Of_Energy_Received(Double Xp, Double Yp, Double Zp, Integer TR) {
  return Receiver_Weight(Xp, Yp, Zp, TR, Dist_Part_Emi, Dist_Part_Rec);
}

// ---- echo amplitude and estimator ----

void Compute_Module_Echo() {
  const Integer Np = Emissions(), Nb = Gates();
  const bool Three = Three_Receivers();
  // Gates are indexed from 1, so these arrays hold at most 1000 gates.
  std::array<Double, 1001> S1{}, S2{}, S3{};
  Double Max = 0;
  for (Integer j = 1; j <= Np; ++j)
    for (Integer g = 1; g <= Nb; ++g) {
      const Double a1 = std::sqrt(EchoR1_I[j][g] * EchoR1_I[j][g] + EchoR1_Q[j][g] * EchoR1_Q[j][g]);
      const Double a2 = std::sqrt(EchoR2_I[j][g] * EchoR2_I[j][g] + EchoR2_Q[j][g] * EchoR2_Q[j][g]);
      const Double a3 = Three ? std::sqrt(EchoR3_I[j][g] * EchoR3_I[j][g] + EchoR3_Q[j][g] * EchoR3_Q[j][g]) : 0.0;
      // One maximum is taken over every emission, gate and receiver, so the three profiles share a
      // single scale.
      Max = std::max({Max, a1, a2, a3});
      S1[g] += a1;
      S2[g] += a2;
      S3[g] += a3;
    }
  // Nothing echoed: the profiles are 0, not 0/0.
  const Double Div = Np * Max;
  for (Integer g = 1; g <= Nb; ++g) {
    EchoR1[g] = Div > 0 ? S1[g] / Div : 0.0;
    EchoR2[g] = Div > 0 ? S2[g] / Div : 0.0;
    EchoR3[g] = Div > 0 ? S3[g] / Div : 0.0;
  }
  Simul_Echo_Max = 1;
}

namespace {

// Phase of the complex value Re + i.Im as the instrument takes it (0 when Re = 0).
Double Phase(Double Re, Double Im) {
  // Otherwise this behaves like atan2 and stays within -pi..pi.
  if (Re == 0) return 0;
  const Double a = std::atan(Im / Re);
  if (Re > 0) return a;
  return Im > 0 ? a + std::numbers::pi : a - std::numbers::pi;
}

// The low 8 bits of round(Psi x 128000 / Scale), read as a signed byte.
std::int8_t Code_Of(Double Psi, Integer Scale) {
  if (Scale == 0) return 0;
  // Example: Psi 0.5 with Scale 1000 gives 64. Psi 1.5 gives 192, which reads back as -64.
  const Int64 v = Round(Psi * 128000 / Scale);
  return static_cast<std::int8_t>(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) & 0xFF));
}

void Estimate(Integer Tr, Integer K, bool Dual, std::array<std::int8_t, 1001>& Code,
              std::array<std::int8_t, 1001>& Code_Dealiazed) {
  const TSim_Echo_Store& I = Store_I(Tr);
  const TSim_Echo_Store& Q = Store_Q(Tr);
  const Integer Np = Emissions(), Nb = Gates();
  const Integer Scale = Tr == 3 ? MD_Scale_Angle_Tr3 : Tr == 2 ? MD_Scale_Angle_Tr2 : MD_Scale_Angle_Tr1;
  for (Integer g = 1; g <= Nb; ++g) {
    Double N1 = 0, D1 = 0, N2 = 0, D2 = 0;
    // A pair is taken only when both its emissions were synthesised (j <= Nprf).
    auto Pair = [&](Integer j, Double& N, Double& D) {
      if (j > Np) return;
      // These accumulate the imaginary part (N) and real part (D) of the lag-one product of
      // emissions j and j-1.
      N += I[j][g] * Q[j - 1][g] - I[j - 1][g] * Q[j][g];
      D += I[j][g] * I[j - 1][g] + Q[j - 1][g] * Q[j][g];
    };
    Integer j = 2;
    // The loop runs at least once. In single mode it takes pairs j = 2..K. In dual mode it
    // alternates pairs between the two sums, and pairs beyond Np are skipped.
    do {
      Pair(j, N1, D1);
      ++j;
      if (Dual) {
        Pair(j, N2, D2);
        ++j;
      }
    } while (j <= K);
    Code[g] = Code_Of(-Phase(D1, N1), Scale);
    // Re + i Im equals (D1 + i N1) times the conjugate of (D2 + i N2), so this codes the first
    // phase minus the second.
    if (Dual) Code_Dealiazed[g] = Code_Of(Phase(N1 * N2 + D1 * D2, N1 * D2 - N2 * D1), Scale);
  }
}

}  // namespace

void Compute_Frequency() {
  const Integer Np = Emissions();
  // When bit 0 is set, the estimate uses only the first half of the emissions.
  const Integer K = Bit(Aliasing_Ctrl_1, 0) ? Np / 2 : Np;
  // Dual mode requires bit 0 set with the value-4 and value-8 bits clear, so it always comes with
  // the halved K.
  const bool Dual = (Aliasing_Ctrl_1 & 13) == 1;
  Estimate(1, K, Dual, Fd1_code, Fd1_code_Dealiazed);
  if (!Single_Probe()) Estimate(2, K, Dual, Fd2_Code, Fd2_Code_Dealiazed);
  if (Three_Receivers()) Estimate(3, K, Dual, Fd3_Code, Fd3_Code_Dealiazed);
}

// ---- parameter snapshot ----

namespace {

// The Integer globals of the snapshot by slot (slot 6, Assisted_Mode, apart).
std::array<Integer*, 28> Snapshot_Slots() {
  // Slot 0 is unused, and slot 6 holds the boolean Assisted_Mode, so both are null here and
  // skipped by the loops.
  return {nullptr,           &Tr_Data_Emi_Indice, &Tr_Data_Rec_Indice, &MD_Doppler_Angle,   &MD_Dist_EmiRec,
          &Mpx_Mode,         nullptr,             &MD_Quality,         &Densite_Part,       &MD_V_Fac,
          &Nprf,             &Prf_Periode_us,     &Sound_Speed,        &MD_Scale_Angle_Tr1, &MD_Scale_Angle_Tr2,
          &MD_Scale_Angle_Tr3, &MD_Depth_From,    &MD_Simul_Depth_To,  &MD_Simul_V_From,    &MD_Simul_V_To,
          &Xsrc,             &Ysrc,               &Zsrc,               &MD_Dec_Tr1,         &MD_Dec_Tr2,
          &MD_Dec_Tr3,       &Simul_MD_Omega,     &MD_Simul_VField};
}

}  // namespace

void Save_Current_Simul_MD_Para() {
  const auto Slots = Snapshot_Slots();
  for (std::size_t k = 1; k <= 27; ++k)
    if (Slots[k] != nullptr) Simul_MD_Para_Saved[k] = static_cast<Double>(*Slots[k]);
  Simul_MD_Para_Saved[6] = Assisted_Mode ? 1.0 : 0.0;
}

void Recall_Current_Simul_MD_Para() {
  const auto Slots = Snapshot_Slots();
  for (std::size_t k = 1; k <= 27; ++k)
    if (Slots[k] != nullptr) {
      // A saved value outside the signed 32-bit range is stored at the nearest limit before
      // rounding.
      const Double v = std::clamp(Simul_MD_Para_Saved[k], -2147483648.0, 2147483647.0);
      *Slots[k] = static_cast<Integer>(Round(v));
    }
  Assisted_Mode = Simul_MD_Para_Saved[6] != 0;
}

}  // namespace simul_md
