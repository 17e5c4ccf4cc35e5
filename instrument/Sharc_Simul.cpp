#include "instrument/Sharc_Simul.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "instrument/Fourier.h"
#include "pack/Ny_Timer.h"
#include "platform/win/Windows.h"
#include "state/Parameter.h"
#include "state/Services.h"

namespace Sharc_Simul {

namespace OD = Orva_Data;

namespace {

constexpr double Pi = std::numbers::pi;
constexpr int FFT_Max = 2048;

// ---------------------------------------------------------------------------
// Emulated processor memory and index registers

// An index register: an address inside one area [First, First + Length) of a
// memory, in bytes. Every access moves the address by modify x element size and
// wraps it once, as the processor's circular buffers do.
struct TIndex_Register {
  std::uint8_t* Mem = nullptr;
  std::int64_t First = 0;
  std::int64_t Length = 0;
  std::int64_t Pos = 0;  // address - First

  void Point(std::uint8_t* M, std::int64_t F, std::int64_t L) {
    Mem = M;
    First = F;
    Length = L;
    Pos = 0;
  }
};

// The wrap of an address after an access: when above the last address of the
// area the length is subtracted, then when below the first it is added. A
// modify longer than the area (only met with inconsistent set-ups) is brought
// back into the area so that no access ever leaves it.
inline void Check_ix(TIndex_Register& R) {
  if (R.Pos > R.Length - 1) R.Pos -= R.Length;
  if (R.Pos < 0) R.Pos += R.Length;
  if (R.Pos < 0 || R.Pos >= R.Length) [[unlikely]] {
    R.Pos %= R.Length;
    if (R.Pos < 0) R.Pos += R.Length;
  }
}

inline std::int16_t Read_Small(TIndex_Register& R, std::int64_t Modify) {
  std::int16_t v;
  std::memcpy(&v, R.Mem + R.First + R.Pos, sizeof v);
  R.Pos += Modify * 2;
  Check_ix(R);
  return v;
}

inline void Write_Small(TIndex_Register& R, std::int16_t v, std::int64_t Modify) {
  std::memcpy(R.Mem + R.First + R.Pos, &v, sizeof v);
  R.Pos += Modify * 2;
  Check_ix(R);
}

inline std::int32_t Read_Integer(TIndex_Register& R, std::int64_t Modify) {
  std::int32_t v;
  std::memcpy(&v, R.Mem + R.First + R.Pos, sizeof v);
  R.Pos += Modify * 4;
  Check_ix(R);
  return v;
}

inline double Read_float(TIndex_Register& R, std::int64_t Modify) {
  double v;
  std::memcpy(&v, R.Mem + R.First + R.Pos, sizeof v);
  R.Pos += Modify * 8;
  Check_ix(R);
  return v;
}

inline void Write_float(TIndex_Register& R, double v, std::int64_t Modify) {
  std::memcpy(R.Mem + R.First + R.Pos, &v, sizeof v);
  R.Pos += Modify * 8;
  Check_ix(R);
}

inline void Advance(TIndex_Register& R, std::int64_t Modify, int Element_Size) {
  R.Pos += Modify * Element_Size;
  Check_ix(R);
}

// Areas of the emulated memory, in layout order.
enum { Area_IQ = 0, Area_Spare, Area_Raw_I, Area_Raw_Q, Area_Flt_I, Area_Flt_Q, Area_Num, Area_Den, Nb_Areas };

// ---------------------------------------------------------------------------
// Set-up of the emulation (from the last initialisation)

struct TLayout {
  bool Valid = false;
  int Model = 0;
  bool Group = false;   // channels acquired together (model 5000 modes 1, 3, 4)
  int Acq_Mode = 0;     // KEL5000_Mod_Fct1 and 15
  int F = 1;            // first channel of the set
  int C = 1;            // channels acquired together
  int Slots = 1;        // IQ pairs per gate (4 when C is 3)
  int Cp = 1;           // channel blocks of the output areas
  int D = 1;            // 2 with dual PRF
  int G = 0;            // gates
  int Gm = 1;           // gates for sizing (at least 1)
  std::int64_t L0 = 0, R = 0;
  std::int64_t Area_Offset[Nb_Areas]{};
  std::int64_t m1 = 0, m3 = 0;
  std::int64_t Vmax = 2048;  // converter full scale, within 16 bits
};

TLayout Lay;
// The emulated memory, reserved from the operating system (Adr_Sharc_Mem).
std::uint8_t* Sharc_Mem = nullptr;

// Increment table (16-bit entries) and calibration table (12 Integers).
std::vector<std::int16_t> Adr_Inc_Tab;
std::array<std::int32_t, 12> Ofs_Cal_Tab{};

// Registers 0..9 (8 unused).
std::array<TIndex_Register, 10> Ix;

// Per-channel processing constants, k = 1..4.
std::array<double, 5> Seuil_Sharc{};
std::array<double, 5> Scale_Angle_Sharc{};
std::array<int, 5> Scale_Module_Sharc{};

// Emission periods: the pair alternates after every emission; every profile starts
// with the first of the pair as set up (P1, then P2), as the instrument does: the
// halves of the dual-PRF sums then always hold the same period each.
std::int64_t Prf_1 = 0, Prf_2 = 0;
std::int64_t Prf_First = 0, Prf_Second = 0;

std::array<double, FFT_Max> FFT_InReal{}, FFT_InImag{}, FFT_OutReal{}, FFT_OutImag{};

int Frame_Length = 0;
bool Overflow_Logged = false;

// Noise generator (xorshift64*), restarted at every initialisation.
constexpr std::uint64_t Default_Seed = 0x9E3779B97F4A7C15ull;
std::uint64_t Rng_State = Default_Seed;

inline std::uint32_t Next_Random() {
  Rng_State ^= Rng_State >> 12;
  Rng_State ^= Rng_State << 25;
  Rng_State ^= Rng_State >> 27;
  return static_cast<std::uint32_t>((Rng_State * 0x2545F4914F6CDD1Dull) >> 32);
}

// Uniform integer in 0 .. n - 1 (n > 0).
inline std::int64_t Random_Below(std::uint32_t n) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(Next_Random()) * n) >> 32);
}

TElapsed_us Time_Source = nullptr;
std::chrono::steady_clock::time_point Ini_Time = std::chrono::steady_clock::now();

std::uint64_t Elapsed_us() {
  if (Time_Source) return Time_Source();
  if (OD::Profile_Timer) return OD::Profile_Timer->Delta_Time_us();
  const auto d = std::chrono::steady_clock::now() - Ini_Time;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

// ---------------------------------------------------------------------------
// Helpers

inline std::uint32_t U(Integer v) { return static_cast<std::uint32_t>(v); }

inline std::int64_t Rounded(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

// Rounded for the samples: adding and removing 1.5 x 2^52 rounds to the nearest
// integer, halves to even, exactly as nearbyint does for |v| < 2^51.
inline std::int64_t Rounded_Sample(double v) {
  constexpr double Magic = 6755399441055744.0;
  if (std::fabs(v) < 1e15) return static_cast<std::int64_t>((v + Magic) - Magic);
  return Rounded(v);
}

int Clamp_Channel(int ch) { return std::clamp(ch, 1, 16); }

// Amplitude shift of a full scale: base-2 logarithm of (scale div 256), in
// single precision; 0 below 256.
int Amplitude_Shift(Integer Scale) {
  const Integer q = Scale / 256;
  if (q < 1) return 0;
  const float l = std::log10(static_cast<float>(q)) / std::log10(2.0f);
  return static_cast<int>(std::max<std::int64_t>(0, Rounded(l)));
}

bool Dual_Prf() { return (OD::Aliasing_Ctrl_1 & 13) == 1; }

struct TChannel_Set {
  bool Group;
  int Acq_Mode, F, C, Slots, Cp;
};

TChannel_Set Channel_Set() {
  TChannel_Set s{};
  s.Acq_Mode = OD::KEL5000_Mod_Fct1 & 15;
  const int Group_No = std::clamp<int>(OD::Current_Group, 1, 4);
  s.F = (Group_No - 1) * 4 + 1;
  s.Group = OD::Kel_Model == 5000 && (s.Acq_Mode == 1 || s.Acq_Mode == 3 || s.Acq_Mode == 4);
  if (s.Group) {
    s.C = (OD::KEL5000_Group_Mode[Group_No] & 3) + 1;
    s.Slots = s.C == 3 ? 4 : s.C;
    s.Cp = s.Acq_Mode == 3 ? 2 : s.Acq_Mode == 4 ? 3 : s.C;
  } else {
    s.C = 1;
    s.Slots = 1;
    s.Cp = 1;
  }
  return s;
}

bool Layout_Matches() {
  if (!Lay.Valid || Sharc_Mem == nullptr || OD::Adr_Sharc_Mem != Sharc_Mem) return false;
  const TChannel_Set s = Channel_Set();
  return Lay.Model == OD::Kel_Model && Lay.Group == s.Group && Lay.Acq_Mode == s.Acq_Mode && Lay.F == s.F &&
         Lay.C == s.C && Lay.Cp == s.Cp && Lay.D == (Dual_Prf() ? 2 : 1) && Lay.G == std::max(0, OD::Nb_Gates);
}

// ---------------------------------------------------------------------------
// Echo synthesis

// Echo of one channel for the profile being built.
struct TEcho {
  double A = 0;          // amplitude in A/D codes
  std::uint32_t N = 0;   // noise range
  double Fd = 0;         // Doppler frequency of the profile, Hz
  bool Parabolic = false;
};

std::array<TEcho, 5> Echo;  // k = 1..4

// Frequencies that differ between gates: the emulation computes one sine and
// cosine per distinct frequency and emission (the same numbers as one per gate).
// Flat: one frequency. Parabolic: index |g - H| inside the middle half, Q + 1
// (frequency 0) outside.
// From one emission to the next the phases turn by the frequency times the emission
// period: the sine and cosine are then turned by that angle's (two multiplications
// and an addition each) instead of being computed again; every few emissions, and
// after any other step, they are computed afresh, so that the rounding of the turns
// never adds up beyond a few units in the last place.
struct TGate_Freqs {
  std::vector<double> Freq;  // distinct frequencies
  std::vector<double> Sin, Cos;
  std::int64_t Last_T = -1;  // emission time of Sin and Cos; -1: none
  int Turned = 0;            // turns since they were last computed afresh
  // Sine and cosine of each frequency's turn over a step of Step microseconds
  // (two steps: the dual-PRF periods alternate).
  struct TTurn {
    std::int64_t Step = -1;
    std::vector<double> Sin, Cos;
  };
  std::array<TTurn, 2> Turns;
  int Next_Turn = 0;  // the turn table replaced when a third step comes
};

// Emissions turned before the phases are computed afresh.
constexpr int Max_Turns = 16;
std::array<TGate_Freqs, 5> Gate_Freqs;

inline int Freq_Index(const TEcho& e, int g, int H, int Q) {
  if (!e.Parabolic) return 0;
  if (g >= H - Q && g <= H + Q) return std::abs(g - H);
  return Q + 1;
}

void Prepare_Echo(int k, int Channel, int C, int G) {
  TEcho& e = Echo[k];
  const std::uint32_t Flg = U(OD::Sharc_Simul_Flg[Clamp_Channel(Channel)]);
  const std::uint32_t Fkel = U(OD::Sharc_Simul_Fkel[Clamp_Channel(Channel)]);
  e.A = static_cast<double>(((Flg >> 8) & 255) * 32);
  const double Snr_dB = static_cast<double>(Flg & 255) - 20.0;
  e.N = static_cast<std::uint32_t>(2 * Rounded(e.A / std::pow(10.0, Snr_dB / 20.0)));
  const double F0 = static_cast<double>(Fkel & 0xFFFF);
  e.Fd = F0;
  if (Flg & (1u << 18)) {
    const std::int64_t P = (Fkel >> 16) & 0xFFFF;
    if (P > 0) {
      // Triangle between 0 and F0 over 2 P ms, following the profile count.
      const std::int64_t T = static_cast<std::int64_t>(OD::Approx_TBP_us) * OD::No_Profile;
      const std::int64_t i = T / (static_cast<std::int64_t>(C) * 1000 * P);
      const std::int64_t r = (T / (static_cast<std::int64_t>(C) * 1000)) % P;
      e.Fd = (i % 2 == 0) ? F0 * r / P : F0 - F0 * r / P;
    }
  }
  e.Parabolic = ((Flg >> 20) & 15) == 1;

  TGate_Freqs& gf = Gate_Freqs[k];
  gf.Freq.clear();
  if (!e.Parabolic) {
    gf.Freq.push_back(e.Fd);
  } else {
    const int H = G / 2, Q = H / 2;
    const double Den = static_cast<double>((Q - H) * (Q - H));
    for (int j = 0; j <= Q; ++j) gf.Freq.push_back(Den > 0 ? e.Fd - e.Fd * (j * j) / Den : e.Fd);
    gf.Freq.push_back(0.0);
  }
  gf.Sin.resize(gf.Freq.size());
  gf.Cos.resize(gf.Freq.size());
  gf.Last_T = -1;
  for (auto& Turn : gf.Turns) Turn.Step = -1;
}

// Sine and cosine of 2 pi f t for every distinct frequency f, t in microseconds.
void Sines_At(const std::vector<double>& Freq, std::int64_t t, std::vector<double>& Sin, std::vector<double>& Cos) {
  Sin.resize(Freq.size());
  Cos.resize(Freq.size());
  for (std::size_t j = 0; j < Freq.size(); ++j) {
    const double Phase = 2 * Pi * Freq[j] * 0.000001 * static_cast<double>(t);
    Sin[j] = std::sin(Phase);
    Cos[j] = std::cos(Phase);
  }
}

// Sine and cosine of every distinct frequency at emission time t (microseconds).
void Compute_Phases(int k, std::int64_t t) {
  TGate_Freqs& gf = Gate_Freqs[k];
  const std::int64_t Step = t - gf.Last_T;
  const std::size_t n = gf.Freq.size();
  // A single frequency costs no more computed afresh.
  if (n < 2 || gf.Last_T < 0 || Step <= 0 || gf.Turned >= Max_Turns) {
    Sines_At(gf.Freq, t, gf.Sin, gf.Cos);
    gf.Last_T = t;
    gf.Turned = 0;
    return;
  }
  TGate_Freqs::TTurn* Turn = nullptr;
  for (auto& T : gf.Turns)
    if (T.Step == Step) Turn = &T;
  if (!Turn) {
    Turn = &gf.Turns[static_cast<std::size_t>(gf.Next_Turn)];
    gf.Next_Turn ^= 1;
    Turn->Step = Step;
    Sines_At(gf.Freq, Step, Turn->Sin, Turn->Cos);
  }
  double* const S = gf.Sin.data();
  double* const C = gf.Cos.data();
  const double* const Ts = Turn->Sin.data();
  const double* const Tc = Turn->Cos.data();
  for (std::size_t j = 0; j < n; ++j) {
    const double s = S[j], c = C[j];
    S[j] = s * Tc[j] + c * Ts[j];
    C[j] = c * Tc[j] - s * Ts[j];
  }
  gf.Last_T = t;
  ++gf.Turned;
}

// One IQ pair of channel k at gate g (sine and cosine already computed).
inline void Echo_Pair(int k, int g, int H, int Q, std::int16_t& I, std::int16_t& Qs) {
  const TEcho& e = Echo[k];
  const TGate_Freqs& gf = Gate_Freqs[k];
  const int j = Freq_Index(e, g, H, Q);
  const std::int64_t Noise = e.N > 0 ? Random_Below(e.N) - static_cast<std::int64_t>(e.N / 2) : 0;
  // Saturating conversion: a value beyond the converter's range sticks at its limit.
  const std::int64_t vi = std::clamp<std::int64_t>(Rounded_Sample(gf.Sin[j] * e.A + Noise), -Lay.Vmax, Lay.Vmax - 1);
  const std::int64_t vq = std::clamp<std::int64_t>(Rounded_Sample(gf.Cos[j] * e.A + Noise), -Lay.Vmax, Lay.Vmax - 1);
  I = static_cast<std::int16_t>(vi);
  Qs = static_cast<std::int16_t>(vq);
}

// Create_Echo_Sharc: the samples of one emission into the IQ input, gate by
// gate; in the group modes an empty pair first when C is 3, then the channels
// from the last to the first.
bool Fast_Path = true;

// Sine and cosine x amplitude per distinct frequency of the emission (the first
// product of Echo_Pair, made once instead of once per gate).
std::vector<double> Sin_A, Cos_A;

// The pairs of one channel, gates 1 .. G, into Out: Echo_Pair's arithmetic in its
// order (product, plus the noise, rounded half to even by the 1.5 x 2^52 sum, valid
// as the sum stays far below 2^51; saturated).
template <bool Noisy, bool Parabolic>
void Echo_Run(std::int16_t*& Out, int G, int H, int Q, std::uint32_t N, std::int64_t Lo, std::int64_t Hi) {
  constexpr double Magic = 6755399441055744.0;
  const double* Sa = Sin_A.data();
  const double* Ca = Cos_A.data();
  const std::int64_t Half = static_cast<std::int64_t>(N / 2);
  std::uint64_t Rng = Rng_State;
  std::int16_t* o = Out;
  for (int g = 1; g <= G; ++g) {
    int j = 0;
    if constexpr (Parabolic) j = (g >= H - Q && g <= H + Q) ? std::abs(g - H) : Q + 1;
    std::int64_t Noise = 0;
    if constexpr (Noisy) {
      Rng ^= Rng >> 12;
      Rng ^= Rng << 25;
      Rng ^= Rng >> 27;
      const auto r = static_cast<std::uint32_t>((Rng * 0x2545F4914F6CDD1Dull) >> 32);
      Noise = static_cast<std::int64_t>((static_cast<std::uint64_t>(r) * N) >> 32) - Half;
    }
    const double Nz = static_cast<double>(Noise);
    const auto vi = static_cast<std::int64_t>((Sa[j] + Nz + Magic) - Magic);
    const auto vq = static_cast<std::int64_t>((Ca[j] + Nz + Magic) - Magic);
    *o++ = static_cast<std::int16_t>(std::clamp(vi, Lo, Hi));
    *o++ = static_cast<std::int16_t>(std::clamp(vq, Lo, Hi));
  }
  Out = o;
  Rng_State = Rng;
}

// The same samples written as a straight loop: the input area holds every pair
// of an emission (L0 >= 4 x Slots x G bytes), so only the final address wraps.
void Create_Echo_Straight(int G, int H, int Q) {
  TIndex_Register& r0 = Ix[0];
  std::int16_t* Out = reinterpret_cast<std::int16_t*>(r0.Mem + r0.First);
  std::int16_t I, Qs;
  if (!Lay.Group) {
    // Echo_Pair with the channel's settings and the generator held in registers.
    const TEcho& e = Echo[1];
    const TGate_Freqs& gf = Gate_Freqs[1];
    const std::int64_t Lo = -Lay.Vmax, Hi = Lay.Vmax - 1;
    if (e.A + e.N < 1e15) {  // always: the samples round without Rounded_Sample's range test
      const std::size_t n = gf.Freq.size();
      Sin_A.resize(n);
      Cos_A.resize(n);
      for (std::size_t j = 0; j < n; ++j) {
        Sin_A[j] = gf.Sin[j] * e.A;
        Cos_A[j] = gf.Cos[j] * e.A;
      }
      const bool Noisy = e.N > 0;
      if (!e.Parabolic)
        Noisy ? Echo_Run<true, false>(Out, G, H, Q, e.N, Lo, Hi) : Echo_Run<false, false>(Out, G, H, Q, e.N, Lo, Hi);
      else
        Noisy ? Echo_Run<true, true>(Out, G, H, Q, e.N, Lo, Hi) : Echo_Run<false, true>(Out, G, H, Q, e.N, Lo, Hi);
    } else {
      for (int g = 1; g <= G; ++g) {
        Echo_Pair(1, g, H, Q, I, Qs);
        *Out++ = I;
        *Out++ = Qs;
      }
    }
  } else {
    for (int g = 1; g <= G; ++g) {
      if (Lay.C == 3) {
        *Out++ = 0;
        *Out++ = 0;
      }
      for (int k = Lay.C; k >= 1; --k) {
        Echo_Pair(k, g, H, Q, I, Qs);
        *Out++ = I;
        *Out++ = Qs;
      }
    }
  }
  r0.Pos = 4 * static_cast<std::int64_t>(G) * Lay.Slots;
  if (r0.Pos > r0.Length - 1) r0.Pos -= r0.Length;
}

void Create_Echo_Sharc(std::int64_t& t) {
  const int G = Lay.G, H = G / 2, Q = H / 2;
  for (int k = 1; k <= Lay.C; ++k) Compute_Phases(k, t);
  TIndex_Register& r0 = Ix[0];
  r0.Pos = 0;
  if (Fast_Path && r0.Mem == Sharc_Mem && 4 * static_cast<std::int64_t>(G) * Lay.Slots <= r0.Length) {
    Create_Echo_Straight(G, H, Q);
    t += Prf_1;
    return;
  }
  std::int16_t I, Qs;
  if (!Lay.Group) {
    for (int g = 1; g <= G; ++g) {
      Echo_Pair(1, g, H, Q, I, Qs);
      Write_Small(r0, I, 1);
      Write_Small(r0, Qs, 1);
    }
  } else {
    for (int g = 1; g <= G; ++g) {
      if (Lay.C == 3) {
        Write_Small(r0, 0, 1);
        Write_Small(r0, 0, 1);
      }
      for (int k = Lay.C; k >= 1; --k) {
        Echo_Pair(k, g, H, Q, I, Qs);
        Write_Small(r0, I, 1);
        Write_Small(r0, Qs, 1);
      }
    }
  }
  t += Prf_1;
}

void Swap_PRF() { std::swap(Prf_1, Prf_2); }

// ---------------------------------------------------------------------------
// Processing of one emission

// Wall filter of one component of the emission's sample: reads the previous filtered
// value and the value m3 further (the other half with dual PRF), replaces the
// previous raw value by x, stores the filtered value and gives its partner.
struct TWall {
  bool On, First, Dual;
  double a;
  std::int64_t m3;
};

inline double Filter_Component(TIndex_Register& Flt, TIndex_Register& Raw, double x, std::int64_t m2, const TWall& w,
                               double& Partner) {
  const double Prev_Flt = Read_float(Flt, w.m3);
  const double Other = Read_float(Flt, w.m3);
  const double Prev_Raw = Read_float(Raw, 0);
  Write_float(Raw, x, m2);
  const double y = !w.On ? x : w.First ? x / 2 : x - Prev_Raw + w.a * Prev_Flt;
  Write_float(Flt, y, m2);
  Partner = w.Dual ? Other : Prev_Flt;
  return y;
}

// Compute_operandes: wall filter and autocorrelation sums for every IQ pair of
// the emission. Settling forces the sums to 0; the first emission starts the
// filter at half the input.
// Compute_operandes as a straight loop over the floating areas, taken when the
// six floating registers point at one element of their areas and the two reads
// of the dual-PRF partner bring the filter registers back to it (2 m3 a whole
// number of areas): then one element index serves them all, and every address
// is the same as through the registers.

// The six floating areas (distinct: each area starts a whole stride after the
// previous one) and the state of the walk over them.
struct TStraight {
  double* __restrict Flt_I;
  double* __restrict Flt_Q;
  double* __restrict Num;
  double* __restrict Den;
  double* __restrict Raw_I;
  double* __restrict Raw_Q;
  const std::int16_t* In;
  const std::int32_t* Cal;
  const std::int16_t* Tab;
  std::int64_t N, m3, Pairs, Cal_Blocks, Tab_Size;
  std::array<std::int64_t, 8> Step;  // the table's increments, within one area length
  double a;
  std::int64_t c, t, e;              // calibration block, table entry, element
};

// Wall filter mode: 0 off, 1 first emission (half the input), 2 running.
template <int Filter>
inline double Straight_Filter(double x, double Prev_Raw, double Prev_Flt, double a) {
  if constexpr (Filter == 0) return x;
  else if constexpr (Filter == 1) return x / 2;
  else return x - Prev_Raw + a * Prev_Flt;
}

// One IQ pair at element e (partner element e2), calibration k: the arithmetic of
// Filter_Component and of the sums, in the same order.
// k: the calibration block (I offset, Q offset, Q factor) as the reads convert it.
struct TCal {
  double I_Offset, Q_Offset, Q_Factor;
  explicit TCal(const std::int32_t* k) : I_Offset(k[0]), Q_Offset(k[1]), Q_Factor(k[2]) {}
};

template <int Filter, bool Settling, bool Dual>
[[gnu::always_inline]] inline void Straight_Pair(TStraight& W, std::int64_t p, std::int64_t e, std::int64_t e2,
                                                 const TCal& k) {
  if constexpr (!Dual) e2 = e;  // the partner is the element itself
  const double I = W.In[2 * p];
  const double Q = W.In[2 * p + 1];
  const double Ip = I - k.I_Offset;
  const double Prev_Flt_I = W.Flt_I[e], Other_I = W.Flt_I[e2], Prev_Raw_I = W.Raw_I[e];
  W.Raw_I[e] = Ip;
  const double y = Straight_Filter<Filter>(Ip, Prev_Raw_I, Prev_Flt_I, W.a);
  W.Flt_I[e] = y;
  const double Partner_I = Dual ? Other_I : Prev_Flt_I;

  const double Qp = (Q - k.Q_Offset) * k.Q_Factor;
  const double Prev_Flt_Q = W.Flt_Q[e], Other_Q = W.Flt_Q[e2], Prev_Raw_Q = W.Raw_Q[e];
  W.Raw_Q[e] = Qp;
  const double yQ = Straight_Filter<Filter>(Qp, Prev_Raw_Q, Prev_Flt_Q, W.a);
  W.Flt_Q[e] = yQ;
  const double Partner_Q = Dual ? Other_Q : Prev_Flt_Q;

  if constexpr (Settling) {
    W.Den[e] = 0;
    W.Num[e] = 0;
  } else {
    W.Den[e] = W.Den[e] + yQ * Partner_Q + y * Partner_I;
    W.Num[e] = W.Num[e] + y * Partner_Q - yQ * Partner_I;
  }
}

template <int Filter, bool Settling, bool Dual>
void Straight_Pairs(TStraight& W) {
  const std::int64_t N = W.N;
  if (W.Tab_Size == 1 && W.Cal_Blocks == 1 && W.Tab[0] != 0 && W.Step[0] == 1 && W.e + W.Pairs <= N) {
    // One pair per gate on consecutive elements: no wrap inside the block.
    const std::int64_t e0 = W.e;
    const TCal k(W.Cal);
    for (std::int64_t p = 0; p < W.Pairs; ++p) {
      const std::int64_t e = e0 + p;
      std::int64_t e2 = e + W.m3;
      if (e2 >= N) e2 -= N;
      Straight_Pair<Filter, Settling, Dual>(W, p, e, e2, k);
    }
    W.e = e0 + W.Pairs;
    if (W.e >= N) W.e -= N;
    return;
  }
  for (std::int64_t p = 0; p < W.Pairs; ++p) {
    const std::int64_t m2 = W.Tab[W.t];
    const std::int64_t s2 = W.Step[static_cast<std::size_t>(W.t)];
    if (++W.t == W.Tab_Size) W.t = 0;
    if (m2 == 0) continue;
    const TCal k(W.Cal + 3 * W.c);
    if (++W.c == W.Cal_Blocks) W.c = 0;
    std::int64_t e2 = W.e + W.m3;
    if (e2 >= N) e2 -= N;
    Straight_Pair<Filter, Settling, Dual>(W, p, W.e, e2, k);
    W.e += s2;
    if (W.e >= N) W.e -= N;
  }
}

template <int Filter>
void Straight_Pairs(TStraight& W, bool Settling, bool Dual) {
  if (Settling)
    Dual ? Straight_Pairs<Filter, true, true>(W) : Straight_Pairs<Filter, true, false>(W);
  else
    Dual ? Straight_Pairs<Filter, false, true>(W) : Straight_Pairs<Filter, false, false>(W);
}

// True modulo of an element index (the wrap of Check_ix, in elements).
inline std::int64_t Mod(std::int64_t v, std::int64_t n) {
  v %= n;
  return v < 0 ? v + n : v;
}

// Returns false (nothing done) when the registers do not allow the straight loop.
bool Compute_operandes_Straight(bool Settling, bool First, bool Wall_Filter, double a) {
  const TIndex_Register& r1 = Ix[1];
  const std::int64_t R = r1.Length;
  if (R <= 0 || R % 8 != 0 || r1.Pos % 8 != 0) return false;
  for (int r : {1, 3, 4, 5, 6, 7}) {
    const TIndex_Register& x = Ix[r];
    if (x.Mem != Sharc_Mem || x.Length != R || x.Pos != r1.Pos || x.First % 8 != 0) return false;
  }
  const std::int64_t N = R / 8;
  const std::int64_t m3 = Mod(Lay.m3, N);
  if ((2 * m3) % N != 0) return false;
  const TIndex_Register& r2 = Ix[2];
  const TIndex_Register& r9 = Ix[9];
  if (r2.Length % 12 != 0 || r2.Length == 0 || r2.Pos % 12 != 0 || r9.Length % 2 != 0 || r9.Length == 0 ||
      r9.Pos % 2 != 0)
    return false;
  const std::int64_t Pairs = static_cast<std::int64_t>(Lay.G) * Lay.Slots;
  if (4 * Pairs > Ix[0].Length) return false;
  // The areas must not overlap (the straight loop reads and writes them as distinct arrays).
  for (int r : {3, 4, 5, 6, 7})
    for (int q : {1, 3, 4, 5, 6, 7})
      if (q < r && std::abs(Ix[r].First - Ix[q].First) < R) return false;

  auto Area = [](int r) { return reinterpret_cast<double*>(Ix[r].Mem + Ix[r].First); };
  TStraight W{Area(1), Area(3), Area(4), Area(5), Area(6), Area(7),
              reinterpret_cast<const std::int16_t*>(Ix[0].Mem + Ix[0].First),
              reinterpret_cast<const std::int32_t*>(r2.Mem + r2.First),
              reinterpret_cast<const std::int16_t*>(r9.Mem + r9.First),
              N, m3, Pairs, r2.Length / 12, r9.Length / 2, {}, a, r2.Pos / 12, r9.Pos / 2, r1.Pos / 8};
  if (W.Tab_Size > static_cast<std::int64_t>(W.Step.size())) return false;
  for (std::int64_t i = 0; i < W.Tab_Size; ++i) W.Step[static_cast<std::size_t>(i)] = Mod(W.Tab[i], N);

  const bool Dual = Lay.D == 2;
  if (!Wall_Filter)
    Straight_Pairs<0>(W, Settling, Dual);
  else if (First)
    Straight_Pairs<1>(W, Settling, Dual);
  else
    Straight_Pairs<2>(W, Settling, Dual);

  // The registers where the accesses left them.
  Ix[0].Pos = 4 * Pairs;
  if (Ix[0].Pos > Ix[0].Length - 1) Ix[0].Pos -= Ix[0].Length;
  Ix[2].Pos = 12 * W.c;
  Ix[9].Pos = 2 * W.t;
  for (int r : {1, 3, 4, 5, 6, 7}) {
    Ix[r].Pos = 8 * W.e;
    Advance(Ix[r], Lay.m1, 8);
  }
  return true;
}

void Compute_operandes(bool Settling, bool First, bool Wall_Filter, double a) {
  if (Fast_Path && Compute_operandes_Straight(Settling, First, Wall_Filter, a)) return;
  // Working copies of the registers: the memory written below cannot alias
  // them, so they stay in processor registers.
  TIndex_Register r0 = Ix[0], r1 = Ix[1], r2 = Ix[2], r3 = Ix[3], r4 = Ix[4], r5 = Ix[5], r6 = Ix[6], r7 = Ix[7],
                  r9 = Ix[9];
  const TWall w{Wall_Filter, First, Lay.D == 2, a, Lay.m3};
  r0.Pos = 0;
  const std::int64_t Pairs = static_cast<std::int64_t>(Lay.G) * Lay.Slots;
  for (std::int64_t p = 0; p < Pairs; ++p) {
    const double I = Read_Small(r0, 1);
    const double Q = Read_Small(r0, 1);
    const std::int64_t m2 = Read_Small(r9, 1);
    if (m2 == 0) continue;

    double Partner_I, Partner_Q;
    const double Ip = I - Read_Integer(r2, 1);
    const double y = Filter_Component(r1, r6, Ip, m2, w, Partner_I);
    const double Q_Offset = Read_Integer(r2, 1);
    const double Q_Factor = Read_Integer(r2, 1);
    const double yQ = Filter_Component(r3, r7, (Q - Q_Offset) * Q_Factor, m2, w, Partner_Q);

    double Den = Read_float(r5, 0) + yQ * Partner_Q + y * Partner_I;
    double Num = Read_float(r4, 0) + y * Partner_Q - yQ * Partner_I;
    if (Settling) Den = Num = 0;
    Write_float(r5, Den, m2);
    Write_float(r4, Num, m2);
  }
  Ix[0] = r0;
  Ix[1] = r1;
  Ix[2] = r2;
  Ix[3] = r3;
  Ix[4] = r4;
  Ix[5] = r5;
  Ix[6] = r6;
  Ix[7] = r7;
  Ix[9] = r9;
  for (int r : {1, 3, 4, 5, 6, 7}) Advance(Ix[r], Lay.m1, 8);
}

// ---------------------------------------------------------------------------
// Outputs

inline double Area_Value(int Area, std::int64_t Element) {
  double v;
  std::memcpy(&v, Sharc_Mem + Lay.Area_Offset[Area] + Element * 8, sizeof v);
  return v;
}

double Phase_Of(double Num, double Den) {
  if (Den > 0) return std::atan(Num / Den);
  if (Den < 0) return Num > 0 ? std::atan(Num / Den) + Pi : std::atan(Num / Den) - Pi;
  return 0.0;
}

inline std::uint8_t Low_Byte(std::int64_t v) { return static_cast<std::uint8_t>(v & 255); }

// Compute_Doppler_Frequencies of channel k: G velocity bytes, and with dual
// PRF the G bytes of the phase difference between the two halves.
void Compute_Doppler_Frequencies(int k, std::uint8_t* Vel, std::uint8_t* Vel_Ref) {
  const std::int64_t G = Lay.G, Base = (k - 1) * G, Half = Lay.m3;
  const double Scale = Scale_Angle_Sharc[k];
  for (std::int64_t g = 0; g < G; ++g) {
    double Num = Area_Value(Area_Num, Base + g);
    const double Den = Area_Value(Area_Den, Base + g);
    if (Num * Num + Den * Den <= Seuil_Sharc[k]) Num = 0;
    Vel[g] = Low_Byte(Rounded(Phase_Of(Num, Den) * 128 / Scale));
    if (Vel_Ref) {
      const double Num2 = Area_Value(Area_Num, Base + Half + g);
      const double Den2 = Area_Value(Area_Den, Base + Half + g);
      Vel_Ref[g] = Low_Byte(Rounded(Phase_Of(Num2 * Den - Num * Den2, Num * Num2 + Den * Den2) * 128 / Pi));
    }
  }
}

// Compute_Module_Energy of channel k from the raw (echo) or filtered (energy)
// areas: G bytes, and with dual PRF G bytes of the second half.
void Compute_Module_Energy(int k, bool Energy, bool Second_Half, std::uint8_t* Out) {
  const std::int64_t G = Lay.G, Base = (k - 1) * G + (Second_Half ? Lay.m3 : 0);
  const int Area_I = Energy ? Area_Flt_I : Area_Raw_I, Area_Q = Energy ? Area_Flt_Q : Area_Raw_Q;
  const int Shift = Scale_Module_Sharc[k];
  for (std::int64_t g = 0; g < G; ++g) {
    const double I = Area_Value(Area_I, Base + g), Q = Area_Value(Area_Q, Base + g);
    const std::int64_t m = Rounded(std::sqrt(I * I + Q * Q)) >> Shift;
    Out[g] = static_cast<std::uint8_t>(std::min<std::int64_t>(255, m));
  }
}

// Compute_FFT: the spectrum bytes of the Nb samples gathered at the cursor gate.
// Bytes are clamped to 0..255; a bin of power 0 gives the floor 0.
void Compute_FFT(int Nb, std::uint8_t* Out, int Nb_Out) {
  std::fill(Out, Out + Nb_Out, std::uint8_t{0});
  if (Nb > FFT_Max || !Fourier::IsPowerOfTwo(static_cast<std::uint32_t>(Nb))) {
    Fourier::fft(static_cast<unsigned>(Nb), FFT_InReal.data(), FFT_InImag.data(), FFT_OutReal.data(),
                 FFT_OutImag.data());  // reports the refusal; no spectrum
    return;
  }
  double w = 1.0;
  if (OD::FFT_Ctrl_1 & (1 << 12)) {
    for (int n = 0; n < Nb; ++n) {
      const double h = 0.5 * (1 - std::cos(2 * Pi * n / (Nb - 1)));
      FFT_InReal[n] *= h;
      FFT_InImag[n] *= h;
    }
    w = 4.0;
  }
  if (!Fourier::fft(static_cast<unsigned>(Nb), FFT_InReal.data(), FFT_InImag.data(), FFT_OutReal.data(),
                    FFT_OutImag.data()))
    return;
  const double Top = std::max(1, OD::FFT_Scale_Pmax + 50);
  const double Nb2 = static_cast<double>(Nb) * Nb;
  // The instrument delivers the spectrum from -Vmax to +Vmax, the order of the
  // display's velocity axis: byte j holds the transform's bin (j + Nb/2) mod Nb, so
  // that zero velocity sits in the middle and a flow towards the probe peaks at +v.
  for (int j = 0; j < std::min(Nb, Nb_Out); ++j) {
    const int n = (j + Nb / 2) % Nb;
    const double p = (FFT_OutReal[n] * FFT_OutReal[n] + FFT_OutImag[n] * FFT_OutImag[n]) * std::ldexp(1.0, -26) * w;
    if (!(p > 0)) continue;  // floor
    const double v = (10 * std::log10(p / Nb2) + 50) * 255 / Top;
    Out[j] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(Rounded(v), 0, 255));
  }
}

// Gain cells of the current channel by Tgc_Mode.
void Gain_Cells(std::uint8_t* Out, int Nb) {
  for (int n = 1; n <= Nb; ++n) {
    std::int64_t v = OD::Tgc_Start;
    if (OD::Tgc_Mode == 1) {
      const std::int64_t Span = std::int64_t{OD::Ifin_Tgc} - OD::Idep_Tgc;
      if (Span != 0)
        v = ((std::int64_t{OD::Tgc_End} - OD::Tgc_Start) * (n - OD::Idep_Tgc) + Span * OD::Tgc_Start) / Span;
    } else if (OD::Tgc_Mode == 2 || OD::Tgc_Mode == 3) {
      const std::int64_t i = static_cast<std::int64_t>(OD::Current_Channel - 1) * OD::Nb_Max_Bytes_Tgc + (n - 1);
      v = (OD::Current_Channel >= 1 && n <= OD::Nb_Max_Bytes_Tgc && i >= 0 &&
           i < static_cast<std::int64_t>(OD::Channels_Tgc.size()))
              ? OD::Channels_Tgc[static_cast<std::size_t>(i)]
              : 0;
    }
    Out[n - 1] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
  }
}

// ---------------------------------------------------------------------------
// Sections of the raw frame, per channel, for the measured-data code

enum TKind { Vel, Vel_Ref, Echo_Amp, Echo_Ref, Energy_Amp, Energy_Ref, Spectrum, Gain };

bool In(int v, std::initializer_list<int> l) { return std::find(l.begin(), l.end(), v) != l.end(); }

std::vector<TKind> Sections(int Md, bool DP, int Model, bool Receivers_From_Channels) {
  std::vector<TKind> s;
  // First section.
  if (In(Md, {0, 5, 30, 31, 32, 33, 34, 36, 37, 50, 40, 42, 43, 60, 62, 63}))
    s.push_back(Vel);
  else if (In(Md, {1, 6, 35, 38, 41, 61}))
    s.push_back(Echo_Amp);
  else if (In(Md, {2, 39}))
    s.push_back(Energy_Amp);
  else if (Md == 4 && OD::Sound_Speed_Mode_Fct == 1)
    s.push_back(Echo_Amp);
  else if (Md == 4 && OD::Sound_Speed_Mode_Fct == 2)
    s.push_back(Vel);
  else
    return s;
  if (Md == 34 || Md == 35) {
    if (Model == 5000) s.push_back(Gain);
    return s;
  }
  // Its reference with the dual-PRF correction.
  if (DP) {
    if (In(Md, {0, 5, 30, 31, 33, 36, 37, 40, 42, 43, 50, 60, 62, 63}))
      s.push_back(Vel_Ref);
    else if (In(Md, {1, 38, 41, 61}))
      s.push_back(Echo_Ref);
    else if (In(Md, {2, 39}))
      s.push_back(Energy_Ref);
  }
  // Second and third sections.
  auto Add = [&](TKind k, TKind r) {
    s.push_back(k);
    if (DP) s.push_back(r);
  };
  if (Md == 30) Add(Echo_Amp, Echo_Ref);
  if (Md == 31) Add(Energy_Amp, Energy_Ref);
  if (Md == 32) s.push_back(Spectrum);
  // The receivers of the multi-receiver codes: with channels acquired together
  // (VIZ 2D/3D inside a group) each receiver is a channel of the set and brings its
  // own section; a single channel stands for every receiver with its own echo.
  if (Receivers_From_Channels) return s;
  if (In(Md, {40, 42, 43, 60, 62, 63})) Add(Vel, Vel_Ref);
  if (In(Md, {41, 61})) Add(Echo_Amp, Echo_Ref);
  if (In(Md, {60, 62, 63})) Add(Vel, Vel_Ref);
  if (Md == 61) Add(Echo_Amp, Echo_Ref);
  return s;
}

int Section_Bytes(TKind k) {
  switch (k) {
    case Spectrum:
      return std::max(0, OD::Nb_Tir_FFT);
    case Gain:
      return std::clamp(OD::Nb_Tgc_Cells, 0, std::max(0, OD::Nb_Max_Bytes_Tgc));
    default:
      return Lay.G;
  }
}

// Writer into Tmp_Profile_Data; the caller has checked with Fits that the whole
// frame fits.
struct TFrame {
  std::uint8_t* p;
  std::size_t n = 0;
  std::uint8_t* Take(std::size_t Count) {
    std::uint8_t* q = p + n;
    n += Count;
    return q;
  }
  void Byte(std::uint8_t b) { p[n++] = b; }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[n++] = static_cast<std::uint8_t>(v >> (8 * i));
  }
};

// Time stamp and status byte in the layout of the model.
std::size_t Tail_Bytes(std::size_t Data_Bytes, int Model) {
  if (Model == 4000 || Model == 5000) return 5;
  return (Data_Bytes & 1) + 6;
}

void Write_Tail(TFrame& f, int Model) {
  const std::uint32_t Stamp = static_cast<std::uint32_t>(Elapsed_us() / 100);
  if (Model == 4000 || Model == 5000) {
    f.U32(Stamp);
    f.Byte(OD::Simul_Byte_Info);
    return;
  }
  if (f.n & 1) f.Byte(0);  // pad to an even count
  f.U32(Stamp);
  // The byte after the time stamp is not used by the profile reading, except in
  // IQ frames, which take their status there: both carry the status byte.
  f.Byte(OD::Simul_Byte_Info);
  f.Byte(OD::Simul_Byte_Info);
}

bool Fits(std::size_t Bytes) {
  if (Bytes <= OD::Tmp_Profile_Data.size()) return true;
  if (!Overflow_Logged) {
    Services::Info.Err_Log(0, "In Create_Simul_Profil: a simulated profile of " + std::to_string(Bytes) +
                                  " bytes does not fit into the result buffer");
    Overflow_Logged = true;
  }
  return false;
}

void Update_Status() {
  // The trigger state (bit 3) stays as the trigger logic left it.
  OD::Simul_Byte_Info &= 8;
  if (OD::Mpx_Mode & 2) {
    --OD::Simul_Mpx_Cnt_Pro;
    if (OD::Simul_Mpx_Cnt_Pro == 0) OD::Simul_Byte_Info |= 2;
  }
}

// ---------------------------------------------------------------------------
// Raw IQ acquisition (measured-data code 29): the samples of Acqui_IQ_Nprf
// emissions over the window of gates from Acqui_IQ_First_Gate, without
// processing.
void Create_IQ_Profil() {
  const int Model = OD::Kel_Model;
  const int Nprf_IQ = std::max(1, OD::Acqui_IQ_Nprf);
  const int Nb = std::max(0, OD::Acqui_IQ_Nb_Gates);
  const int First = std::max(1, OD::Acqui_IQ_First_Gate);
  const bool Along_Emissions = Model == 5000 && (U(OD::KEL5000_Dbg_1) & 0x80000000u);
  const bool First_Emission_Only = Model == 4000 && (U(OD::KEL4000_Mod_Fct1) & (3u << 27));
  const int Ch_Count = Model == 5000 ? Lay.C : 1;
  const int Gates = Along_Emissions ? 1 : Nb;
  const int Kept_Emissions = First_Emission_Only ? 1 : Nprf_IQ;

  std::size_t Data = static_cast<std::size_t>(Ch_Count) * Kept_Emissions * Gates * 4;
  const std::size_t Total = Data + (Model == 5000 ? 0 : Tail_Bytes(Data, Model));
  Update_Status();
  if (!Fits(Total)) {
    Frame_Length = 0;
    OD::Nb_Available_Profiles = 0;
    return;
  }
  TFrame f{OD::Tmp_Profile_Data.data()};
  const int H = Lay.G / 2, Q = H / 2;
  auto Put = [&](std::int16_t v) {
    f.Byte(static_cast<std::uint8_t>(v & 255));
    f.Byte(static_cast<std::uint8_t>((static_cast<std::uint16_t>(v) >> 8) & 255));
  };
  for (int k = 1; k <= Ch_Count; ++k) {
    std::int64_t t = 0;
    std::int64_t P1 = Prf_First, P2 = Prf_Second;
    for (int e = 0; e < Kept_Emissions; ++e) {
      Compute_Phases(k, t);
      std::int16_t I, Qs;
      for (int g = First; g < First + Gates; ++g) {
        Echo_Pair(k, g, H, Q, I, Qs);
        Put(I);
        Put(Qs);
      }
      t += P1;
      std::swap(P1, P2);
    }
  }
  if (Model != 5000) Write_Tail(f, Model);
  Frame_Length = static_cast<int>(f.n);
  OD::Nb_Available_Profiles = 1;
}

}  // namespace

// ---------------------------------------------------------------------------

void Set_Time_Source(TElapsed_us Source) { Time_Source = Source; }

void Set_Noise_Seed(std::uint64_t Seed) { Rng_State = Seed ? Seed : Default_Seed; }

void Set_Fast_Path(bool On) { Fast_Path = On; }

int Last_Frame_Length() { return Frame_Length; }

void Sharc_Release_Simulation() {
  if (Sharc_Mem) VirtualFree(Sharc_Mem, 0, MEM_RELEASE);
  if (OD::Adr_Sharc_Mem == Sharc_Mem) OD::Adr_Sharc_Mem = nullptr;
  Sharc_Mem = nullptr;
  Lay.Valid = false;
}

void Sharc_Ini_Simulation() {
  Sharc_Release_Simulation();
  const TChannel_Set s = Channel_Set();
  Lay.Model = OD::Kel_Model;
  Lay.Group = s.Group;
  Lay.Acq_Mode = s.Acq_Mode;
  Lay.F = s.F;
  Lay.C = s.C;
  Lay.Slots = s.Slots;
  Lay.Cp = s.Cp;
  Lay.D = Dual_Prf() ? 2 : 1;
  Lay.G = std::max(0, OD::Nb_Gates);
  Lay.Gm = std::max(1, Lay.G);
  Lay.Vmax = OD::AD_Vmax > 0 ? std::min<std::int64_t>(OD::AD_Vmax, 32768) : 32768;
  const std::int64_t G = Lay.Gm;

  // Layout, sized from the set-up: IQ input and spare area, then the six
  // floating areas. Each area is given room for every channel block the
  // outputs read, so no read leaves the memory.
  std::int64_t L0 = 4 * G;
  if (s.Group) L0 = s.Acq_Mode == 3 ? 8 * G : s.Acq_Mode == 4 ? 16 * G : 4 * s.Slots * G;
  L0 = std::max(L0, 4 * s.Slots * G);
  Lay.L0 = L0;
  Lay.R = 8 * G * s.Cp * Lay.D;
  const std::int64_t Stride = 8 * G * std::max(s.Cp, s.C) * Lay.D;
  Lay.Area_Offset[Area_IQ] = 0;
  Lay.Area_Offset[Area_Spare] = L0;
  for (int a = Area_Raw_I; a < Nb_Areas; ++a) Lay.Area_Offset[a] = 2 * L0 + (a - Area_Raw_I) * Stride;
  Sharc_Mem = static_cast<std::uint8_t*>(
      VirtualAlloc(nullptr, static_cast<std::size_t>(2 * L0 + 6 * Stride), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  OD::Adr_Sharc_Mem = Sharc_Mem;
  if (!Sharc_Mem) {
    static bool Logged = false;  // once, not at every profile
    if (!Logged) Services::Info.Err_Log(0, "In Sharc_Ini_Simulation: the emulated DSP memory cannot be reserved");
    Logged = true;
    return;
  }

  Lay.m1 = static_cast<std::int64_t>(s.Cp - 1) * Lay.G;
  Lay.m3 = Lay.D == 2 ? static_cast<std::int64_t>(Lay.G) * s.C : 0;

  // Increment table: de-interleaves the channel slots of an emission into the
  // channel blocks (and, with dual PRF, alternates the halves).
  const std::int16_t Gi = static_cast<std::int16_t>(Lay.G);
  const bool Dual = Lay.D == 2;
  if (!s.Group || s.C == 1)
    Adr_Inc_Tab = {1};
  else if (s.C == 2)
    Adr_Inc_Tab = {static_cast<std::int16_t>(Dual ? 3 * Gi : Gi), static_cast<std::int16_t>(Gi + 1)};
  else if (s.C == 3)
    Adr_Inc_Tab = {0, static_cast<std::int16_t>(Dual ? 5 * Gi : 2 * Gi), static_cast<std::int16_t>(Dual ? 5 * Gi : 2 * Gi),
                   static_cast<std::int16_t>(2 * Gi + 1)};
  else
    Adr_Inc_Tab = {static_cast<std::int16_t>(Dual ? 7 * Gi : 3 * Gi), static_cast<std::int16_t>(Dual ? 7 * Gi : 3 * Gi),
                   static_cast<std::int16_t>(Dual ? 7 * Gi : 3 * Gi), static_cast<std::int16_t>(3 * Gi + 1)};

  // Calibration table: per channel I offset 0, Q offset 0, Q factor 1 (the last
  // 3 x C' entries are used).
  Ofs_Cal_Tab.fill(0);
  for (int c = 0; c < s.Cp; ++c) Ofs_Cal_Tab[static_cast<std::size_t>(12 - 3 * s.Cp + 3 * c + 2)] = 1;

  std::uint8_t* M = Sharc_Mem;
  Ix[0].Point(M, Lay.Area_Offset[Area_IQ], L0);
  Ix[1].Point(M, Lay.Area_Offset[Area_Flt_I], Lay.R);
  Ix[2].Point(reinterpret_cast<std::uint8_t*>(Ofs_Cal_Tab.data()), 4 * (12 - 3 * s.Cp), 4 * 3 * s.Cp);
  Ix[3].Point(M, Lay.Area_Offset[Area_Flt_Q], Lay.R);
  Ix[4].Point(M, Lay.Area_Offset[Area_Num], Lay.R);
  Ix[5].Point(M, Lay.Area_Offset[Area_Den], Lay.R);
  Ix[6].Point(M, Lay.Area_Offset[Area_Raw_I], Lay.R);
  Ix[7].Point(M, Lay.Area_Offset[Area_Raw_Q], Lay.R);
  Ix[9].Point(reinterpret_cast<std::uint8_t*>(Adr_Inc_Tab.data()), 0,
              2 * static_cast<std::int64_t>(Adr_Inc_Tab.size()));

  // Processing constants of the channels of the set (the block of the set's
  // first channel outside the group modes).
  for (int k = 1; k <= 4; ++k) {
    const int Ch = s.Group ? s.F + k - 1 : s.F;
    const double Nprf_k = Parameter::Read_Para_Slot(Ch, 14);
    const double Sig = Parameter::Read_Para_Slot(Ch, 18);
    Seuil_Sharc[k] = Nprf_k * Nprf_k * std::pow(4 * Sig, 4);
    const Integer Angle = Parameter::Read_Para_Slot(Ch, 15);
    // A phase scale of 0 (no block) is taken as the full Nyquist range.
    Scale_Angle_Sharc[k] = (Angle > 0 ? Angle : 3141) / 1000.0;
    Scale_Module_Sharc[k] = Amplitude_Shift(Parameter::Read_Para_Slot(Ch, 21));
  }

  Prf_1 = Prf_First = OD::Prf_Periode_us;
  Prf_2 = Prf_Second = Lay.D == 2 ? OD::Prf_Periode_us_Dealiazed : OD::Prf_Periode_us;
  Rng_State = Default_Seed;
  Ini_Time = std::chrono::steady_clock::now();
  Overflow_Logged = false;
  Frame_Length = 0;
  Lay.Valid = true;
}

void Create_Simul_Profil() {
  if (!Layout_Matches()) Sharc_Ini_Simulation();
  if (!Lay.Valid) {  // no memory for the emulation
    Update_Status();
    Frame_Length = 0;
    OD::Nb_Available_Profiles = 0;
    return;
  }
  const int Model = OD::Kel_Model;
  const int G = Lay.G;
  const int Md = OD::Measured_Data;

  // Echo settings of the channels of the set.
  const int First_Ch = Lay.Group ? Lay.F : OD::Current_Channel;
  for (int k = 1; k <= Lay.C; ++k) {
    const int Ch = Lay.Group ? Lay.F + k - 1 : (OD::Sim_Ch >= 1 && OD::Sim_Ch <= 16 ? OD::Sim_Ch : OD::Current_Channel);
    Prepare_Echo(k, Ch, Lay.C, G);
  }
  if (Md == 29) {
    Create_IQ_Profil();
    return;
  }

  // The frame: sections of each channel in channel order, then the tail.
  const bool DP = Dual_Prf();
  const std::vector<TKind> Kinds = Sections(Md, DP, Model, Lay.C > 1);
  std::size_t Per_Channel = 0;
  for (TKind k : Kinds) Per_Channel += static_cast<std::size_t>(Section_Bytes(k));
  const std::size_t Data = Per_Channel * static_cast<std::size_t>(Lay.C);
  if (!Fits(Data + Tail_Bytes(Data, Model))) {
    Update_Status();
    Frame_Length = 0;
    OD::Nb_Available_Profiles = 0;
    return;
  }

  // 1. Wall filter of the set's first channel.
  const bool Wall_Filter = (U(OD::Sharc_Simul_Flg[Clamp_Channel(First_Ch)]) & (1u << 16)) != 0;
  const double a = static_cast<double>(U(OD::Coeff_IIR) >> 4) / 1000.0;

  // 2. Output areas cleared, registers at the first block of the emission.
  const std::int64_t Cleared = std::min<std::int64_t>(static_cast<std::int64_t>(G) * Lay.C * Lay.D, Lay.R / 8);
  for (int r : {1, 3, 4, 5, 6, 7}) {
    Ix[r].Pos = 0;
    std::memset(Ix[r].Mem + Ix[r].First, 0, static_cast<std::size_t>(Cleared * 8));
    Advance(Ix[r], Lay.m1, 8);
  }
  Ix[2].Pos = 0;
  Ix[9].Pos = 0;

  // 3..6. Emissions.
  std::int64_t t = 0;
  Prf_1 = Prf_First;
  Prf_2 = Prf_Second;
  const int Settling = std::max(OD::Nstb, 1);
  for (int e = 0; e < Settling; ++e) {
    Create_Echo_Sharc(t);
    Swap_PRF();
    Compute_operandes(true, e == 0, Wall_Filter, a);
  }
  Create_Echo_Sharc(t);  // one more emission, not processed
  Swap_PRF();
  const int Measures = std::max(OD::Nprf, 1);
  const bool Gate_Spectrum = Md == 32;
  for (int e = 0; e < Measures; ++e) {
    Create_Echo_Sharc(t);
    Swap_PRF();
    Compute_operandes(false, false, Wall_Filter, a);
    if (Gate_Spectrum && e < FFT_Max) {
      TIndex_Register r1 = Ix[1], r3 = Ix[3];
      Advance(r1, OD::Cursor_On_Gate[1], 8);
      Advance(r3, OD::Cursor_On_Gate[1], 8);
      FFT_InReal[static_cast<std::size_t>(e)] = Read_float(r1, 0);
      FFT_InImag[static_cast<std::size_t>(e)] = Read_float(r3, 0);
    }
  }

  // 7. Outputs.
  TFrame f{OD::Tmp_Profile_Data.data()};
  for (int k = 1; k <= Lay.C; ++k) {
    std::uint8_t* Vel_Bytes = nullptr;
    std::uint8_t* Vel_Ref_Bytes = nullptr;
    std::vector<std::uint8_t> Vel_Store;
    for (TKind Kind : Kinds) {
      const int n = Section_Bytes(Kind);
      std::uint8_t* Out = f.Take(static_cast<std::size_t>(n));
      switch (Kind) {
        case Vel:
        case Vel_Ref:
          if (!Vel_Bytes) {  // computed once per channel, copied for further receivers
            Vel_Store.assign(static_cast<std::size_t>(2 * G), 0);
            Vel_Bytes = Vel_Store.data();
            Vel_Ref_Bytes = Vel_Store.data() + G;
            Compute_Doppler_Frequencies(k, Vel_Bytes, Lay.D == 2 ? Vel_Ref_Bytes : nullptr);
          }
          if (n > 0) std::memcpy(Out, Kind == Vel ? Vel_Bytes : Vel_Ref_Bytes, static_cast<std::size_t>(n));
          break;
        case Echo_Amp:
        case Echo_Ref:
          Compute_Module_Energy(k, false, Kind == Echo_Ref && Lay.D == 2, Out);
          break;
        case Energy_Amp:
        case Energy_Ref:
          Compute_Module_Energy(k, true, Kind == Energy_Ref && Lay.D == 2, Out);
          break;
        case Spectrum:
          Compute_FFT(Measures, Out, n);
          break;
        case Gain:
          Gain_Cells(Out, n);
          break;
      }
    }
  }

  // 8..10. Status, time stamp, count.
  Update_Status();
  Write_Tail(f, Model);
  Frame_Length = static_cast<int>(f.n);
  OD::Nb_Available_Profiles = 1;
}

}  // namespace Sharc_Simul
