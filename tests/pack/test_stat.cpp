// TNy_StatValue: running mean and population deviation over a sliding window.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pack/Ny_MathCompo.h"

namespace {

struct StatCase {
  const char* name;
  int length;  // 0: the default
  std::vector<double> values;
  double mean, sigma, max, min;
};

TEST(StatValue, WindowTable) {
  const StatCase cases[] = {
      // (1 + 3) / 2 = 2; deviations -1, +1: variance 2 / 2 = 1.
      {"two values", 0, {1, 3}, 2, 1, 3, 1},
      // Length 2 keeps 5 and 3: mean 4, deviations +-1; Max/Min keep 5 and 1.
      {"window of two", 2, {1, 3, 5}, 4, 1, 5, 1},
      // Length 3 after 1..5 holds slots 4, 5, 3: mean 4, variance (0 + 1 + 1) / 3.
      {"wrap around", 3, {1, 2, 3, 4, 5}, 4, std::sqrt(2.0 / 3.0), 5, 1},
      // 10 and 1 leave the window {2, 3}, but Max and Min only widen.
      {"extremes stay", 2, {10, 1, 2, 3}, 2.5, 0.5, 10, 1},
      // One value: mean = value, no deviation.
      {"single", 0, {1480.5}, 1480.5, 0, 1480.5, 1480.5},
  };
  for (const auto& c : cases) {
    TNy_StatValue s;
    if (c.length) s.SetLength(c.length);
    for (double v : c.values) s.Add(v);
    EXPECT_DOUBLE_EQ(s.Mean(), c.mean) << c.name;
    EXPECT_DOUBLE_EQ(s.Sigma(), c.sigma) << c.name;
    EXPECT_DOUBLE_EQ(s.Max(), c.max) << c.name;
    EXPECT_DOUBLE_EQ(s.Min(), c.min) << c.name;
  }
}

TEST(StatValue, LengthLimitsAndInitialize) {
  TNy_StatValue s;
  EXPECT_EQ(s.Length(), 1000);
  s.Add(5);
  s.SetLength(20000);  // capped, and the window emptied
  EXPECT_EQ(s.Length(), 10000);
  EXPECT_EQ(s.Count(), 0);
  EXPECT_EQ(s.Mean(), 0);
  EXPECT_EQ(s.Sigma(), 0);

  // Below 1 there would be nothing to divide by: clamped to 1.
  for (int bad : {0, -5}) {
    s.SetLength(bad);
    EXPECT_EQ(s.Length(), 1);
    s.Add(4);
    s.Add(6);
    EXPECT_EQ(s.Count(), 1);
    EXPECT_DOUBLE_EQ(s.Mean(), 6);
    EXPECT_DOUBLE_EQ(s.Sigma(), 0);
  }

  // After Initialize the first value resets Max and Min.
  s.SetLength(1000);
  for (double v : {100.0, -100.0}) s.Add(v);
  s.Initialize();
  EXPECT_DOUBLE_EQ(s.Max(), 100);  // kept until the next Add
  s.Add(7);
  EXPECT_DOUBLE_EQ(s.Mean(), 7);
  EXPECT_DOUBLE_EQ(s.Sigma(), 0);
  EXPECT_DOUBLE_EQ(s.Max(), 7);
  EXPECT_DOUBLE_EQ(s.Min(), 7);
}

TEST(StatValue, FullWindowOfTenThousand) {
  TNy_StatValue s;
  s.SetLength(10000);
  // 1..10000 then 10001..10100: the window holds 101..10100, mean 5100.5.
  for (int i = 1; i <= 10100; ++i) s.Add(i);
  EXPECT_EQ(s.Count(), 10000);
  EXPECT_DOUBLE_EQ(s.Mean(), 5100.5);
  // Population deviation of 10000 consecutive integers: sqrt((n^2 - 1) / 12).
  EXPECT_NEAR(s.Sigma(), std::sqrt((1e8 - 1) / 12.0), 1e-6);
  EXPECT_DOUBLE_EQ(s.Min(), 1);
  EXPECT_DOUBLE_EQ(s.Max(), 10100);
}

}  // namespace
