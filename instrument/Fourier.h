// Fourier: a small in-order radix-2 complex FFT (decimation in time) for the
// gate spectrum of the DSP emulation. The twiddle factors come from a
// trigonometric recurrence, not from a table.
//
// Sizes are powers of two from 2 to 32768. Real and imaginary parts are kept
// in separate arrays of NumSamples values; the output arrays must not be the
// input arrays. fft computes X[m] = sum x[n] e^(+2 pi i n m / N) without
// scaling (a tone e^(+2 pi i n / N) lands in output N - 1).
#pragma once

#include <cstdint>
#include <string>

namespace Fourier {

// True for 2, 4, 8, ..., 32768 (0 and 1 are not).
bool IsPowerOfTwo(std::uint32_t x);
// log2 of a power of two: the position of its lowest set bit (0 for 0).
unsigned NumberOfBitsNeeded(std::uint32_t PowerOfTwo);
// Index with its lowest NumBits bits in reverse order.
unsigned ReverseBits(unsigned Index, unsigned NumBits);

// The transform with twiddle angle AngleNumerator / block size. Returns false,
// computes nothing and reports the refusal (console line and Last_Error) when
// NumSamples is not a power of two from 2 to 32768.
bool FourierTransform(double AngleNumerator, unsigned NumSamples, const double* RealIn, const double* ImagIn,
                      double* RealOut, double* ImagOut);
// FourierTransform with AngleNumerator = 2 pi.
bool fft(unsigned NumSamples, const double* RealIn, const double* ImagIn, double* RealOut, double* ImagOut);

// Text of the last refusal, empty when the last call succeeded.
const std::string& Last_Error();

}  // namespace Fourier
