// simul_md: what the model's units share (not for callers).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "multidim/simul_md.h"

namespace simul_md::internal {

using namespace Orva_Data;

inline bool Bit(Integer Word, int No) { return ((static_cast<std::uint32_t>(Word) >> No) & 1U) != 0; }
inline bool Single_Probe() { return Bit(Mpx_Mode, 31) && Bit(Mpx_Mode, 22); }
inline bool Three_Receivers() { return !Single_Probe() && (Mpx_Mode & 12) == 12; }

// Emissions and gates the routines walk, held within the echo store.
inline Integer Emissions() { return std::clamp<Integer>(Nprf, 0, Sim_Nprf_Max); }
inline Integer Gates() { return std::clamp<Integer>(Nb_Gates, 0, Sim_Nb_Gates_Max); }

inline TSim_Echo_Store& Store_I(Integer Tr) { return Tr == 3 ? EchoR3_I : Tr == 2 ? EchoR2_I : EchoR1_I; }
inline TSim_Echo_Store& Store_Q(Integer Tr) { return Tr == 3 ? EchoR3_Q : Tr == 2 ? EchoR2_Q : EchoR1_Q; }

// The -6 dB radius of the emitter's beam at depth z and of the receivers' at e.
inline Double Emitter_Radius(Double z) {
  return z > MD_Emit_Z_Foc ? (z - MD_Emit_Z_Foc) * Tang_Emi_Far + MD_Emit_Rayon_Foc
                           : (MD_Emit_Z_Foc - z) * Tang_Emi_Near + MD_Emit_Rayon_Foc;
}
inline Double Receiver_Radius(Double e) {
  return e > MD_Rec_Z_Foc ? (e - MD_Rec_Z_Foc) * Tang_Rec_Far + MD_Rec_Rayon_Foc
                          : (MD_Rec_Z_Foc - e) * Tang_Rec_Near + MD_Rec_Rayon_Foc;
}
// Gaussian beam weight at squared distance Dp2 from an axis where the -6 dB radius is R
// (1 on the axis, even for a beam of radius 0).
inline Double Beam_Weight(Double Dp2, Double R) { return Dp2 == 0 ? 1.0 : std::exp(Dp2 / (R * R * Fact_Sigma2_6dB)); }
inline Double Liquid_Factor(Double Dist) { return std::pow(10.0, -MD_Liquid_Attenuation * Dist / 200000); }

struct TReceiver {
  Double x, y, z, CC2;
};
inline TReceiver Receiver(Integer Tr) {
  if (Tr == 2) return {R2_Kx, R2_Ky, R2_Kz, R2_CC2};
  if (Tr == 3) return {R3_Kx, R3_Ky, R3_Kz, R3_CC2};
  return {R1_Kx, R1_Ky, R1_Kz, R1_CC2};
}

// Squared distances from (x, y, z) to receiver K's axis, which runs from K to the
// crossing point (0, 0, Hc_) (cross product over CC2 = 1 / |axis|^2), and to K.
inline void Receiver_Distances2(const TReceiver& K, Double Hc_, Double x, Double y, Double z, Double& Dp2, Double& d2) {
  const Double C1 = (y - K.y) * (Hc_ - K.z) + (z - K.z) * K.y;
  const Double C2 = (Hc_ - K.z) * (x - K.x) - (K.z - z) * K.x;
  const Double C3 = (K.x - x) * K.y + (y - K.y) * K.x;
  Dp2 = (C1 * C1 + C2 * C2 + C3 * C3) * K.CC2;
  const Double dx = x - K.x, dy = y - K.y, dz = z - K.z;
  d2 = dx * dx + dy * dy + dz * dz;
}

// The beam weights without touching the distance globals: Level_Of_Insonification and
// Level_Of_Energy_Received are these with Dist_Part_Emi and Dist_Part_Rec.
Double Emitter_Weight(Double Xp, Double Yp, Double Zp, Double& Dist);
Double Receiver_Weight(Double Xp, Double Yp, Double Zp, Integer TR, Double Dist_Emi, Double& Dist);

// Particle bookkeeping the echo synthesis follows (simul_md_echo.cpp).
extern bool Moved_Since_Placement;  // false: the particles stand where they were placed
extern bool Positions_Stale;        // the records' current positions lag Tot_Time
void Particles_Placed();
void Particles_Moved();

}  // namespace simul_md::internal
