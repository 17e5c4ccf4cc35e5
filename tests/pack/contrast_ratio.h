// The contrast ratio of two colours ($00BBGGRR) as sRGB defines it: relative
// luminance L = 0.2126 R + 0.7152 G + 0.0722 B of the linearised channels, ratio
// (L1 + 0.05) / (L2 + 0.05) with L1 the lighter. The tests of the button faces
// derive their expected faces from it.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/vcl/Graphics.h"

namespace Test_Colours {

inline double Luminance(TColor C) {
  auto Linear = [](unsigned V) {
    const double S = V / 255.0;
    return S <= 0.03928 ? S / 12.92 : std::pow((S + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * Linear(C & 0xFF) + 0.7152 * Linear((C >> 8) & 0xFF) + 0.0722 * Linear((C >> 16) & 0xFF);
}

inline double Contrast_Ratio(TColor A, TColor B) {
  const double La = Luminance(A), Lb = Luminance(B);
  return (std::max(La, Lb) + 0.05) / (std::min(La, Lb) + 0.05);
}

}  // namespace Test_Colours
