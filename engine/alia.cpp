// Alia: velocity de-aliasing and the integer form of recorded velocities.
#include "alia.h"

#include <algorithm>
#include <cmath>

#include "Filters.h"

namespace Alia {

using namespace Orva_Data;

namespace {

bool Valid_Curve(int Nf) { return Nf >= 1 && Nf <= 20; }

// Gates the corrections work over: Nb_Gates within the curve's 2048 values.
int Gates() { return std::clamp<int>(Nb_Gates, 0, Filters::Max_Points); }

void Mark(int Nf) { Orva_Curves[Nf].Status |= Filters::St_New_Data; }

// Fold counts beyond this are not a velocity any more; it keeps the product
// n x V far inside the range of a Double's exact integers.
constexpr Double Max_Span = 1.0e9;

}  // namespace

Double Aliasing_Span(Double CDV) {
  if (!std::isfinite(CDV)) return 0.0;
  const Double V = std::fabs(std::nearbyint(25600.0 * CDV) / 100.0);
  return (std::isfinite(V) && V <= Max_Span) ? V : 0.0;
}

int Aliasing_Jump_Correction(int Ns, int Nd, Double CDV) {
  if (!Valid_Curve(Ns) || !Valid_Curve(Nd)) return -1;
  auto& Y = Orva_Curves[Nd].Y;
  if (Ns != Nd) Y = Orva_Curves[Ns].Y;
  Mark(Nd);
  const int Ng = Gates();
  const Double V = Aliasing_Span(CDV);
  if (Ng < 2 || V <= 0.0) return 0;
  const auto Ctrl_2 = static_cast<std::uint32_t>(Aliasing_Ctrl_2);
  const int Threshold = std::clamp(static_cast<int>((Ctrl_2 >> 16) & 255u), 1, 99);
  const Double H = Threshold * V / 100.0;
  const int G0 = std::clamp(static_cast<int>((Ctrl_2 >> 6) & 1023u), 1, Ng);
  // Each step compares the next raw value, shifted by the folds found so far,
  // with its already corrected neighbour; a difference of exactly H is no jump.
  Double c = 0.0;
  for (int i = G0; i >= 2; --i) {
    const Double x = Y[i - 1] + c - Y[i];
    if (std::fabs(x) > H) c += (x > 0.0) ? -V : V;
    Y[i - 1] += c;
  }
  c = 0.0;
  for (int i = G0; i <= Ng - 1; ++i) {
    const Double x = Y[i + 1] + c - Y[i];
    if (std::fabs(x) > H) c += (x > 0.0) ? -V : V;
    Y[i + 1] += c;
  }
  return 0;
}

int Correct_Aliasing_Multi_Prf(int Ns, Double CDV) {
  if (!Valid_Curve(Ns) || !Valid_Curve(Ns + 2)) return -1;
  const auto& Raw = Orva_Curves[Ns].Y;
  const auto& Ref = Orva_Curves[Ns + 2].Y;
  TOrva_Curves& Corr = Orva_Curves[Ns + 1];
  const int Ng = Gates();
  const Double V = Aliasing_Span(CDV);
  for (int i = 1; i <= Ng; ++i) {
    const Double y = Raw[i];
    const Double r = Ref[i];
    if (!std::isfinite(y)) {
      Corr.Y[i] = 0.0;
    } else if (V <= 0.0 || !std::isfinite(r)) {
      Corr.Y[i] = y;
    } else {
      const Double n = std::nearbyint((r - y) / V);
      const Double Out = n * V + y;
      Corr.Y[i] = std::isfinite(Out) ? Out : y;
    }
  }
  Mark(Ns + 1);
  if ((Corr.Status & Filters::St_Space_Median) != 0) {
    const int Lg = static_cast<int>((Corr.Status & Filters::St_Space_Window_Mask) >> Filters::St_Space_Window_Shift);
    Filters::Space_Median_Filter(std::span<Double>(Corr.Y.data() + 1, Ng), Lg);
  }
  return 0;
}

Integer Record_Factor_Of(std::span<const Double> Values) {
  for (const Double v : Values)
    if (std::fabs(v) >= 1000.0) return 1;  // false for a value that is not a number
  return 10;
}

Integer Set_Velocity_Record_Factor(int Ns) {
  if (!Valid_Curve(Ns)) return 1;
  const auto& Y = Orva_Curves[Ns].Y;
  const int Ng = Gates();
  return Record_Factor_Of(std::span<const Double>(Y.data() + 1, Ng > 0 ? Ng : 1));
}

std::int16_t Record_Int16(Double Value, Integer Factor) {
  const Double v = std::nearbyint(Value * Factor);
  if (std::isnan(v)) return 0;
  return static_cast<std::int16_t>(std::clamp(v, -32767.0, 32767.0));
}

int Write_Record_Values(std::span<std::uint8_t> Data, int Nb_Values, int Ns, Integer Factor) {
  if (!Valid_Curve(Ns)) return 0;
  const auto& Y = Orva_Curves[Ns].Y;
  const int n = std::min({std::max(Nb_Values, 0), Filters::Max_Points, static_cast<int>(Data.size() / 2)});
  for (int i = 0; i < n; ++i) {
    const auto w = static_cast<std::uint16_t>(Record_Int16(Y[i + 1], Factor));
    Data[2 * i] = static_cast<std::uint8_t>(w & 0xFF);
    Data[2 * i + 1] = static_cast<std::uint8_t>(w >> 8);
  }
  return n;
}

Integer Write_Velocity_Record_Values(std::span<std::uint8_t> Data, int Nb_Values, int Ns) {
  if (!Valid_Curve(Ns)) return 1;
  const int n = std::min({std::max(Nb_Values, 0), Filters::Max_Points, static_cast<int>(Data.size() / 2)});
  const Integer Factor = Record_Factor_Of(std::span<const Double>(Orva_Curves[Ns].Y.data() + 1, n));
  Write_Record_Values(Data, n, Ns, Factor);
  return Factor;
}

}  // namespace Alia
