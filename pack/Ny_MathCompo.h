// Unit Ny_MathCompo: running mean and standard deviation over a sliding window.
//
// TNy_StatValue keeps the last Length values (1..10000, default 1000). Every Add
// recomputes the mean and the population standard deviation of the values held.
// Max and Min start from the first value after Initialize and only widen: a value
// that leaves the window leaves them as they are.
#pragma once

#include <vector>

#include "platform/vcl/Controls.h"

class TNy_StatValue : public TComponent {
 public:
  static constexpr int kMaxLength = 10000;

  explicit TNy_StatValue(TComponent* AOwner = nullptr);
  ~TNy_StatValue() override;
  String ClassName() const override { return "TNy_StatValue"; }

  int Length() const { return FLength; }
  // Capped at 10000 and, since an empty window would leave Add nothing to divide
  // by, raised to at least 1; then empties the window.
  void SetLength(int Value);
  // Empties the window; Max and Min keep their values until the next Add.
  void Initialize();
  void Add(double New_Value);

  double Mean() const { return FMean; }
  double Sigma() const { return FSigma; }
  double Max() const { return FMax; }
  double Min() const { return FMin; }
  int Count() const { return FStat_cnt; }  // values held, 0..Length

 private:
  int FStat_cnt = 0;
  int FLength = 1000;
  double FMean = 0;
  double FSigma = 0;
  double FMax = 0;
  double FMin = 0;
  int Fj = 0;                  // slot (1..FLength) last overwritten once full
  std::vector<double> FValue;  // slot i at FValue[i - 1]
};
