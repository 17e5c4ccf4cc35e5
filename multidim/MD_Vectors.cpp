// MD_Compute: the live velocity vectors of the multi-dimensional modes and the way
// out of them on model 5000; see MD_Geometry.h.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "engine/Filters.h"
#include "engine/Run_Applic.h"
#include "multidim/MD_Compute.h"
#include "multidim/MD_Geometry.h"
#include "state/Parameter.h"
#include "state/Services.h"

using namespace Orva_Data;

namespace MD_Compute {

namespace {

constexpr Double Pi = std::numbers::pi;

bool Valid_Curve(int c) { return c >= 1 && c <= 20; }
Double* Curve_Y(int c) { return Valid_Curve(c) ? Orva_Curves[static_cast<std::size_t>(c)].Y.data() : nullptr; }

Double Finite(Double v) { return std::isfinite(v) ? v : 0; }

// The curve's own time filter over all its values; the decoder's general filter
// pass then leaves it alone.
void Filter_Output(int c) {
  // Only curves 1 to 20 are filtered, and the curve's values start at index 1.
  if (!Valid_Curve(c)) return;
  TOrva_Curves& C = Orva_Curves[static_cast<std::size_t>(c)];
  const std::span<Double> Y(C.Y.data() + 1, Filters::Max_Points);
  // The filter instance is the 4-bit field at St_Instance_Shift (0 to 15), and bits 4 and 5 choose
  // the filter: 1 for moving average, 2 for median, and any other value for none.
  const int No_Flt = static_cast<int>((C.Status >> Filters::St_Instance_Shift) & 15);
  switch ((C.Status >> 4) & 3) {
    case 1: Filters::MA_Filter_Compute(Y, No_Flt); break;
    case 2: Filters::MED_Filter_Compute(Y, No_Flt); break;
    default: break;
  }
  // The new-data flag is cleared even when no filter ran.
  C.Status &= ~Filters::St_New_Data;
}

// Returns the largest absolute value among Y[1..n], or 0 for an invalid curve.
Double Largest(int c, int n) {
  const Double* Y = Curve_Y(c);
  Double m = 0;
  if (Y)
    for (int i = 1; i <= n; ++i) m = std::max(m, std::fabs(Y[i]));
  return m;
}

// For example, a largest value of 1500 gives factor 1, while 800 gives 10.
Integer Factor_Of(Double Largest_Abs) { return Largest_Abs > 1000 ? 1 : 10; }

}  // namespace

void Compute_VIZ_MD(int Nb_Valeurs, int& Nd1, int& Nd2, int& Nd3) {
  const int Md = Measured_Data;
  // For any other code, the function returns before Curves_In_VIZ_MD, so Nd1 to Nd3 stay as the
  // caller passed them.
  if (Md != 42 && Md != 43 && Md != 62 && Md != 63) return;
  const bool Three = Md == 62 || Md == 63;
  int Ns1 = 0, Ns2 = 0, Ns3 = 0;
  Curves_In_VIZ_MD(Ns1, Ns2, Ns3, Nd1, Nd2, Nd3);
  const Double* F1 = Curve_Y(Ns1);
  const Double* F2 = Curve_Y(Ns2);
  const Double* F3 = Three ? Curve_Y(Ns3) : nullptr;
  Double* O1 = Curve_Y(Nd1);
  Double* O2 = Curve_Y(Nd2);
  Double* O3 = Three ? Curve_Y(Nd3) : nullptr;
  // If any needed curve is missing, no output value, filter or factor changes, but Nd1 to Nd3
  // already hold the numbers from Curves_In_VIZ_MD.
  if (!F1 || !F2 || !O1 || !O2 || (Three && (!F3 || !O3))) return;
  const int Gates = std::clamp(Nb_Valeurs, 0, 1000);
  // Gates after the set-up count are still written, but with a zero vector.
  const int Set_Up = std::clamp<Integer>(MD_Nb_Gates_Set_Up, 0, Gates);
  Double Pre_Max[3] = {0, 0, 0};
  for (int i = 1; i <= Gates; ++i) {
    const auto G = static_cast<std::size_t>(i);
    Double Vx = 0, Vy = 0, Vz = 0;
    if (i <= Set_Up) {
      // Each component is the gate's coefficients dotted with the receivers' frequencies, then
      // scaled by MD_Deter of that gate.
      const Double D = MD_Deter[G];
      if (!Three) {
        Vy = (MD_Fact_Vy_Fd1[G] * F1[i] + MD_Fact_Vy_Fd2[G] * F2[i]) * D;
        Vz = (MD_Fact_Vz_Fd1[G] * F1[i] + MD_Fact_Vz_Fd2[G] * F2[i]) * D;
      } else {
        Vx = (MD_Fact_Vx_Fd1[G] * F1[i] + MD_Fact_Vx_Fd2[G] * F2[i] + MD_Fact_Vx_Fd3[G] * F3[i]) * D;
        Vy = (MD_Fact_Vy_Fd1[G] * F1[i] + MD_Fact_Vy_Fd2[G] * F2[i] + MD_Fact_Vy_Fd3[G] * F3[i]) * D;
        Vz = (MD_Fact_Vz_Fd1[G] * F1[i] + MD_Fact_Vz_Fd2[G] * F2[i] + MD_Fact_Vz_Fd3[G] * F3[i]) * D;
      }
      // If any component is not finite, all three are zeroed so the gate shows no vector.
      if (!std::isfinite(Vx) || !std::isfinite(Vy) || !std::isfinite(Vz)) Vx = Vy = Vz = 0;
    }
    switch (Md) {
      case 42:
        O1[i] = Vy;
        O2[i] = Vz;
        // Mode 42 keeps the unfiltered peaks, so its storage factor also covers peaks that the
        // filter later smooths away.
        Pre_Max[0] = std::max(Pre_Max[0], std::fabs(Vy));
        Pre_Max[1] = std::max(Pre_Max[1], std::fabs(Vz));
        break;
      case 43:
        O1[i] = Finite(std::sqrt(Vy * Vy + Vz * Vz));
        // The angle is in degrees, for example Vy 0 and Vz 1 gives 90.
        O2[i] = Finite(Angle_Of(Vy, Vz));
        break;
      case 62:
        O1[i] = Vx;
        O2[i] = Vy;
        O3[i] = Vz;
        break;
      default: {  // 63
        // With Vx 3, Vy 4 and Vz 5, H is 5 and the elevation is atan(5/5), which is 45 degrees; a
        // zero H gives 0 instead of dividing.
        const Double H = std::sqrt(Vx * Vx + Vy * Vy);
        O1[i] = Finite(std::sqrt(Vx * Vx + Vy * Vy + Vz * Vz));
        O2[i] = Finite(Angle_Of(Vx, Vy));
        O3[i] = H == 0 ? 0 : Finite(180 * std::atan(Vz / H) / Pi);
        break;
      }
    }
  }
  // Only the component modes 42 and 62 name the vector-plot curves.
  if (Md == 42) {
    No_Curve_Vector_Plot_Vx = Nd1;
    No_Curve_Vector_Plot_Vy = Nd2;
  } else if (Md == 62) {
    No_Curve_Vector_Plot_Vx = Nd1;
    No_Curve_Vector_Plot_Vy = Nd2;
    No_Curve_Vector_Plot_Vz = Nd3;
  }
  // Filtering runs only after every gate is written, since the filters work over the whole curve.
  Filter_Output(Nd1);
  Filter_Output(Nd2);
  if (Three) Filter_Output(Nd3);
  switch (Md) {
    case 42:
      // Only mode 42 takes the larger of the filtered and unfiltered peaks; the other modes use
      // the filtered curve alone.
      Velocity_Record_Factor[1] = Factor_Of(std::max(Pre_Max[0], Largest(Nd1, Gates)));
      Velocity_Record_Factor[2] = Factor_Of(std::max(Pre_Max[1], Largest(Nd2, Gates)));
      break;
    case 62:
      Velocity_Record_Factor[1] = Factor_Of(Largest(Nd1, Gates));
      Velocity_Record_Factor[2] = Factor_Of(Largest(Nd2, Gates));
      Velocity_Record_Factor[3] = Factor_Of(Largest(Nd3, Gates));
      break;
    case 43:
      Velocity_Record_Factor[1] = Factor_Of(Largest(Nd1, Gates));
      break;
    default:  // 63
      Velocity_Record_Factor[1] = Factor_Of(Largest(Nd1, Gates));
      // Mode 63 scales only the magnitude, and its two angles get factor 0.
      Velocity_Record_Factor[2] = Velocity_Record_Factor[3] = 0;
      break;
  }
}

void KEL5000_Exit_VIZ_MD() {
  // A saved channel of 0 means none, so the current channel stays.
  if (Current_Channel_Before_VIZ_MD != 0) {
    if (Current_Channel_Before_VIZ_MD >= 1 && Current_Channel_Before_VIZ_MD <= Parameter::Nb_Channel_Blocks())
      Current_Channel = Current_Channel_Before_VIZ_MD;
    else
      Services::Info.Err_Log(MD_Para_Err_Code, "VIZ exit: channel " + std::to_string(Current_Channel_Before_VIZ_MD) +
                                                   " has no parameter block, channel " +
                                                   std::to_string(Current_Channel) + " kept");
  }
  // There are four channels per group, so channel 5 is in group 2.
  Current_Group = (Current_Channel - 1) / 4 + 1;
  Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  // Clears bits 1 to 3 of Mpx_Mode.
  Mpx_Mode &= ~Integer{0xE};
  Measured_Data = 0;
  // Clears bit 0 and sets bit 1.
  Channel_Mod_Fct = (Channel_Mod_Fct & ~Integer{1}) | 2;
}

void Install_Geometry_Services() {
  // The seams stay unset until this runs.
  Services::MD.Init_VIZ_MD_Mode = Init_VIZ_MD_Mode;
  Services::MD.KEL5000_Exit_VIZ_MD = KEL5000_Exit_VIZ_MD;
  Run_Applic::Links.Compute_VIZ_MD = Compute_VIZ_MD;
}

}  // namespace MD_Compute
