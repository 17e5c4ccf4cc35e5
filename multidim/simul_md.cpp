// simul_md: the simulated velocity field; see simul_md.h.
#include "multidim/simul_md.h"

#include <cmath>
#include <numbers>

using namespace Orva_Data;

namespace simul_md {

namespace {

// Angle from +z of a point at lateral distance Lateral (>= 0) and height H above
// the source: pi/2 level with it, 0..pi otherwise.
Double Polar_Angle(Double Lateral, Double H) {
  if (H == 0) return std::numbers::pi / 2;
  const Double a = std::atan(Lateral / H);
  return H < 0 ? a + std::numbers::pi : a;
}

Double Source_Speed(Double Ang) {
  const Double V = Cp1 * Ang + Cp2;
  return V < 0 ? 0 : V;
}

}  // namespace

void Simul_Get_Vp(Double Xp, Double Yp, Double Zp) {
  Vx_P = Vy_P = Vz_P = 0;
  if (MD_Simul_VField == 0) {
    if ((Mpx_Mode & 8) == 0) {
      const Double A = Yp - Ysrc, B = Zp - Zsrc;
      const Double C = std::sqrt(A * A + B * B);
      if (C == 0) return;
      const Double V = Source_Speed(Polar_Angle(std::fabs(A), B));
      Vy_P = V * A / C;
      Vz_P = V * B / C;
    } else {
      const Double A = Xp - Xsrc, B = Yp - Ysrc, C = Zp - Zsrc;
      const Double D = std::sqrt(A * A + B * B), E = std::sqrt(A * A + B * B + C * C);
      if (E == 0) return;
      const Double V = Source_Speed(Polar_Angle(D, C)) / E;
      Vx_P = A * V;
      Vy_P = B * V;
      Vz_P = C * V;
    }
  } else if (MD_Simul_VField == 1) {
    const Double A = Zp - Zsrc, B = Ysrc - Yp;
    const Double r2 = A * A + B * B;
    if (r2 == 0) return;
    const Double Ang = B != 0 ? std::atan(A / B) : -std::numbers::pi / 2;
    const Double V = Simul_MD_Omega * std::sqrt(r2) * 0.001;
    Vy_P = V * std::sin(Ang);
    Vz_P = V * std::cos(Ang);
  }
}

}  // namespace simul_md

// ---- model (being filled in) ----
namespace simul_md {
void Simul_MD_Bound_Parameters() {}
int Reserve_Particle_Block() { return Sim_Block_No_Memory; }
void Release_Particle_Block() {}
void Particle_Block_Message(int, String& Msg1, String& Msg2) { Msg1.clear(); Msg2.clear(); }
void Set_Simul_Random(std::function<Double()>) {}
void Randomize_Simul(std::uint64_t) {}
void Randomize_Simul() {}
void Place_Particles() {}
void Move_Particules() {}
Double Level_Of_Insonification(Double, Double, Double) { return 0; }
Double Level_Of_Energy_Received(Double, Double, Double, Integer) { return 0; }
void Clear_Echo_Store(Integer, Integer) {}
void Generate_Echo_From_Tr1(Integer) {}
void Generate_Echo_From_Tr2(Integer) {}
void Generate_Echo_From_Tr3(Integer) {}
void Compute_Module_Echo() {}
void Compute_Frequency() {}
void Save_Current_Simul_MD_Para() {}
void Recall_Current_Simul_MD_Para() {}
void Set_Simul_Threads(int) {}
}  // namespace simul_md
