// The straightforward form of the simulation model's motion and echo synthesis, kept
// beside the tests to check the production form against: every particle moved at
// every interval, every particle weighed by both beams at every emission, in
// particle order, with the beam functions of the model itself.
#pragma once

#include <algorithm>
#include <cmath>

#include "multidim/simul_md.h"

namespace simul_md_reference {

using namespace Orva_Data;

// Moves the particles of Block (Count records) to their positions at Tot_Time.
inline void Move(TSim_Particle* Block, Int64 Count) {
  for (Int64 i = 0; i < Count; ++i) {
    TSim_Particle& p = Block[i];
    if (MD_Simul_VField == 0) {
      p.x = p.x0 + p.Vx * Tot_Time;
      p.y = p.y0 + p.Vy * Tot_Time;
      p.z = p.z0 + p.Vz * Tot_Time;
    } else if (MD_Simul_VField == 1) {
      const Double A = p.z0 - Zsrc, B = Ysrc - p.y0;
      const Double R = std::sqrt(A * A + B * B);
      const Double a = B != 0 ? std::atan(A / B) + Delta_Angle : Delta_Angle;
      p.y = Ysrc - R * std::cos(a);
      p.z = Zsrc + R * std::sin(a);
    }
  }
}

// Adds the echo of every particle of Block to emission n of receiver Tr.
inline void Generate_Echo(const TSim_Particle* Block, Int64 Count, Integer Tr, Integer n) {
  const Integer Np = std::clamp<Integer>(Nprf, 0, 512), Nb = std::clamp<Integer>(Nb_Gates, 0, 1000);
  if (Tr == 1) std::fill_n(EchoR1_Nb_Part.begin() + 1, Nb, 0);
  if (n < 1 || n > Np || Resolution_ns <= 0) return;
  TSim_Echo_Store& I = Tr == 3 ? EchoR3_I : Tr == 2 ? EchoR2_I : EchoR1_I;
  TSim_Echo_Store& Q = Tr == 3 ? EchoR3_Q : Tr == 2 ? EchoR2_Q : EchoR1_Q;
  const Double Tk = Tr == 3 ? MD_Temps_Vol_Start_ns_Tr3 : Tr == 2 ? MD_Temps_Vol_Start_ns_Tr2 : MD_Temps_Vol_Start_ns_Tr1;
  const Double T = Tir_Periode_us * 1000.0;
  const Double Res = Resolution_ns;
  for (Int64 i = 0; i < Count; ++i) {
    const TSim_Particle& p = Block[i];
    if (p.z < 0) continue;
    const Double ce = simul_md::Level_Of_Insonification(p.x, p.y, p.z);
    if (!(ce > MD_Attenuation_Max)) continue;
    const Double c = simul_md::Level_Of_Energy_Received(p.x, p.y, p.z, Tr) * ce;
    if (!(c > MD_Attenuation_Max)) continue;
    Double X = (Dist_Part_Emi + Dist_Part_Rec) * Dist_To_Time - Tk;
    if (!(X > 0)) continue;
    Integer m = 0;
    if (Tr == 1 && T > 0 && X > T) {
      const Double mm = std::trunc(X / T);
      X -= mm * T;
      m = n + mm > Np ? 0 : static_cast<Integer>(mm);
    }
    const Double First = std::trunc(X / Res) + 1, Last = std::trunc((X + Res) / Res);
    if (Last > Nb || First > Last) continue;
    for (Integer g = static_cast<Integer>(First); g <= static_cast<Integer>(Last); ++g) {
      const Double dt = Res * g - X;
      const Double Env = std::sin(dt * Omega_Amp_Burst);
      const Double Phi = dt * Omega_Emi;
      I[n + m][g] += c * Env * std::sin(Phi);
      Q[n + m][g] += c * Env * std::cos(Phi);
      if (Tr == 1) ++EchoR1_Nb_Part[g];
    }
  }
}

}  // namespace simul_md_reference
