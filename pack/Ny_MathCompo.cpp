// Unit Ny_MathCompo.
#include "pack/Ny_MathCompo.h"

#include <algorithm>
#include <cmath>

// The buffer is allocated at the maximum length once; SetLength only changes FLength, so the
// window is never reallocated.
TNy_StatValue::TNy_StatValue(TComponent* AOwner) : TComponent(AOwner), FValue(kMaxLength, 0.0) {
  FLength = 1000;
  Initialize();
}

TNy_StatValue::~TNy_StatValue() = default;

void TNy_StatValue::SetLength(int Value) {
  FLength = std::clamp(Value, 1, kMaxLength);
  Initialize();
}

void TNy_StatValue::Initialize() {
  FStat_cnt = 0;
  FMean = 0;
  FSigma = 0;
  Fj = 0;
}

void TNy_StatValue::Add(double New_Value) {
  // Once the window is full, Fj moves round the slots. With Length 3, the fourth Add sets Fj=1 and
  // overwrites slot 1 (FValue[0]); the seventh wraps to slot 1 again. With Length 1, every Add
  // goes through the single-value branch, so Max and Min follow the latest value.
  if (FStat_cnt == FLength) {
    ++Fj;
    if (Fj > FLength) Fj = 1;
  }
  ++FStat_cnt;
  if (FStat_cnt > FLength) {
    FStat_cnt = FLength;
    FValue[static_cast<std::size_t>(Fj - 1)] = New_Value;
  } else {
    FValue[static_cast<std::size_t>(FStat_cnt - 1)] = New_Value;
  }

  const auto n = static_cast<std::size_t>(FStat_cnt);
  double Sum;
  if (FStat_cnt == 1) {
    Sum = FValue[0];
    FMax = Sum;
    FMin = Sum;
  } else {
    Sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      Sum += FValue[i];
      if (FMax < FValue[i]) FMax = FValue[i];
      if (FMin > FValue[i]) FMin = FValue[i];
    }
  }
  FMean = Sum / FStat_cnt;
  double Sum2 = 0;
  // The squared deviations are divided by the count, not count - 1.
  for (std::size_t i = 0; i < n; ++i) Sum2 += (FValue[i] - FMean) * (FValue[i] - FMean);
  Sum2 /= FStat_cnt;
  FSigma = Sum2 > 0 ? std::sqrt(Sum2) : 0;
}
