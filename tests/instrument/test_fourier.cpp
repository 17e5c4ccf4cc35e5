// Radix-2 FFT: sizes, bit tables, known transforms and agreement with a DFT.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "instrument/Fourier.h"

namespace {

constexpr double Pi = std::numbers::pi;

// One ReverseBits case: the input index, how many low bits are reversed, and the expected result.
struct Bits_Case {
  unsigned Index, NumBits, Reversed;
};

TEST(Fourier, ReverseBitsTable) {
  // Only the low NumBits bits are reversed: 1 in 3 bits (001) gives 100 = 4, 6 in 4 bits (0110)
  // gives 0110 = 6, 1 in 15 bits gives bit 14 = 16384, and zero bits give 0.
  const Bits_Case Cases[] = {{0, 3, 0}, {1, 3, 4}, {3, 3, 6}, {6, 3, 3}, {1, 4, 8}, {5, 4, 10},
                             {6, 4, 6}, {7, 1, 1}, {1, 15, 16384}, {12345, 0, 0}};
  for (const auto& c : Cases)
    EXPECT_EQ(Fourier::ReverseBits(c.Index, c.NumBits), c.Reversed) << c.Index << "/" << c.NumBits;
}

TEST(Fourier, NumberOfBitsNeededAndPowerOfTwo) {
  // For each power of two the bit count is its base-2 logarithm, from 2 -> 1 to 32768 -> 15.
  const std::pair<unsigned, unsigned> Bits[] = {{2, 1}, {4, 2}, {8, 3}, {64, 6}, {512, 9}, {32768, 15}};
  for (const auto& [n, b] : Bits) {
    EXPECT_EQ(Fourier::NumberOfBitsNeeded(n), b) << n;
    EXPECT_TRUE(Fourier::IsPowerOfTwo(n)) << n;
  }
  // 0 and 1 are refused, and 65536 is refused although 32768 is accepted.
  for (unsigned n : {0u, 1u, 3u, 6u, 12u, 65536u}) EXPECT_FALSE(Fourier::IsPowerOfTwo(n)) << n;
}

TEST(Fourier, RefusesSizesThatAreNotPowersOfTwo) {
  // Re and Im are preset to -7 so that a refused call can be seen to leave the outputs unwritten.
  std::vector<double> In(8, 1.0), Re(8, -7.0), Im(8, -7.0);
  for (unsigned n : {0u, 1u, 6u}) {
    EXPECT_FALSE(Fourier::fft(n, In.data(), In.data(), Re.data(), Im.data()));
    EXPECT_EQ(Fourier::Last_Error(),
              "Error in procedure Fourier:  NumSamples=" + std::to_string(n) + " is not a positive integer power of 2.");
    EXPECT_EQ(Re[0], -7.0);  // nothing computed
  }
  // A successful call clears the last error to an empty string.
  EXPECT_TRUE(Fourier::fft(2, In.data(), In.data(), Re.data(), Im.data()));
  EXPECT_EQ(Fourier::Last_Error(), "");
}

TEST(Fourier, TwoPointsGiveSumAndDifference) {
  // With two points the transform is X0 = x0 + x1 = (4, 3) and X1 = x0 - x1 = (2, -7).
  const double Re_In[2] = {3.0, 1.0}, Im_In[2] = {-2.0, 5.0};
  double Re[2], Im[2];
  ASSERT_TRUE(Fourier::fft(2, Re_In, Im_In, Re, Im));
  EXPECT_DOUBLE_EQ(Re[0], 4.0);
  EXPECT_DOUBLE_EQ(Im[0], 3.0);
  EXPECT_DOUBLE_EQ(Re[1], 2.0);
  EXPECT_DOUBLE_EQ(Im[1], -7.0);
}

// x[n] = e^(2 pi i n / 8): the transform turns with +delta, so the whole
// energy lands in output 7 with value 8 (sum of eight products of 1).
TEST(Fourier, EightPointExponentialLandsInOneBin) {
  double Re_In[8], Im_In[8], Re[8], Im[8];
  for (int n = 0; n < 8; ++n) {
    Re_In[n] = std::cos(2 * Pi * n / 8);
    Im_In[n] = std::sin(2 * Pi * n / 8);
  }
  ASSERT_TRUE(Fourier::fft(8, Re_In, Im_In, Re, Im));
  for (int m = 0; m < 8; ++m) {
    EXPECT_NEAR(Re[m], m == 7 ? 8.0 : 0.0, 1e-12) << m;
    EXPECT_NEAR(Im[m], 0.0, 1e-12) << m;
  }
}

TEST(Fourier, AgreesWithDirectSumFor512Points) {
  constexpr int N = 512;
  std::vector<double> Re_In(N), Im_In(N), Re(N), Im(N);
  for (int n = 0; n < N; ++n) {  // a deterministic irregular signal
    Re_In[n] = std::sin(0.37 * n) + 0.25 * ((n * 7919) % 13) - 1.0;
    Im_In[n] = std::cos(1.13 * n * n / N) - 0.1 * ((n * 104729) % 7);
  }
  ASSERT_TRUE(Fourier::fft(N, Re_In.data(), Im_In.data(), Re.data(), Im.data()));
  for (int m = 0; m < N; ++m) {
    std::complex<double> Sum = 0;
    for (int n = 0; n < N; ++n)
      Sum += std::complex<double>(Re_In[n], Im_In[n]) * std::polar(1.0, 2 * Pi * double((n * m) % N) / N);
    EXPECT_NEAR(Re[m], Sum.real(), 1e-9) << m;
    EXPECT_NEAR(Im[m], Sum.imag(), 1e-9) << m;
  }
}

}  // namespace
