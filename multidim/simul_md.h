// simul_md: the particle and echo model of the multi-dimensional simulation tool.
// This part: the prescribed velocity field (a radial "source" field or a solid
// rotation) that the geometry set-up also uses for its reference profiles.
#pragma once

#include "state/Orva_Data.h"

namespace simul_md {

// The field velocity at the point (Xp, Yp, Zp) in mm, into Vx_P, Vy_P, Vz_P (mm/s).
// Source field (MD_Simul_VField 0): radial from (Xsrc, Ysrc, Zsrc) with the speed
// Cp1 x polar angle + Cp2 (0 when negative), in the y-z plane unless three receivers
// are used. Rotation (1): about (Ysrc, Zsrc) in the y-z plane at Simul_MD_Omega
// mrad/s. Any other field, and a point at the source or centre, gives 0.
void Simul_Get_Vp(Double Xp, Double Yp, Double Zp);

}  // namespace simul_md
