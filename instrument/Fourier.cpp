/*
 * Carries out the radix-2 transform declared in Fourier.h. The inputs are copied into the outputs
 * in bit-reversed order, then butterfly passes of block size 2, 4, ..., N combine them in place. A
 * refusal sets Error_Text, which Last_Error returns; a successful call clears it.
 */
#include "instrument/Fourier.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace Fourier {

namespace {
// One text for the whole program, overwritten or cleared by each transform call.
std::string Error_Text;
}

const std::string& Last_Error() { return Error_Text; }

bool IsPowerOfTwo(std::uint32_t x) {
  if (x < 2 || x > 32768) return false;
  return (x & (x - 1)) == 0;
}

unsigned NumberOfBitsNeeded(std::uint32_t PowerOfTwo) {
  // Without this guard, the loop below would never end for 0. Example: 8 gives 3.
  if (PowerOfTwo == 0) return 0;
  unsigned i = 0;
  while ((PowerOfTwo & (1u << i)) == 0) ++i;
  return i;
}

unsigned ReverseBits(unsigned Index, unsigned NumBits) {
  unsigned Rev = 0;
  for (unsigned i = 0; i < NumBits; ++i) {
    // Example with 3 bits: 1 (001) gives 4 (100), and 6 (110) gives 3 (011).
    Rev = (Rev << 1) | (Index & 1u);
    Index >>= 1;
  }
  return Rev;
}

bool FourierTransform(double AngleNumerator, unsigned NumSamples, const double* RealIn, const double* ImagIn,
                      double* RealOut, double* ImagOut) {
  if (!IsPowerOfTwo(NumSamples)) {
    Error_Text = "Error in procedure Fourier:  NumSamples=" + std::to_string(NumSamples) +
                 " is not a positive integer power of 2.";
    std::fprintf(stderr, "%s\n", Error_Text.c_str());
    return false;
  }
  Error_Text.clear();

  const unsigned NumBits = NumberOfBitsNeeded(NumSamples);
  for (unsigned i = 0; i < NumSamples; ++i) {
    const unsigned j = ReverseBits(i, NumBits);
    RealOut[j] = RealIn[i];
    // A null ImagIn reads as all zeros, so real data can be passed alone.
    ImagOut[j] = ImagIn ? ImagIn[i] : 0.0;
  }

  unsigned BlockEnd = 1;
  for (unsigned BlockSize = 2; BlockSize <= NumSamples; BlockSize <<= 1) {
    const double delta = AngleNumerator / BlockSize;
    const double s = std::sin(delta / 2);
    // alpha = 1 - cos(delta) and beta = sin(delta). The updates below turn (ar, ai) by +delta per
    // butterfly without calling sin or cos each time.
    const double alpha = 2 * s * s;
    const double beta = std::sin(delta);
    for (unsigned i = 0; i < NumSamples; i += BlockSize) {
      double ar = 1.0, ai = 0.0;
      // BlockEnd is half the block: j pairs with k = j + BlockEnd.
      for (unsigned j = i; j < i + BlockEnd; ++j) {
        const unsigned k = j + BlockEnd;
        const double tr = ar * RealOut[k] - ai * ImagOut[k];
        const double ti = ar * ImagOut[k] + ai * RealOut[k];
        RealOut[k] = RealOut[j] - tr;
        ImagOut[k] = ImagOut[j] - ti;
        RealOut[j] += tr;
        ImagOut[j] += ti;
        const double d = alpha * ar + beta * ai;
        ai = ai - (alpha * ai - beta * ar);
        ar = ar - d;
      }
    }
    BlockEnd = BlockSize;
  }
  return true;
}

bool fft(unsigned NumSamples, const double* RealIn, const double* ImagIn, double* RealOut, double* ImagOut) {
  return FourierTransform(2 * std::numbers::pi, NumSamples, RealIn, ImagIn, RealOut, ImagOut);
}

}  // namespace Fourier
