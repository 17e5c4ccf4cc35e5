// Compute: value conversions and calibration.
#include "Compute.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Parameter.h"
#include "Parameter_Ranges.h"

using namespace Orva_Data;

namespace Compute {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Pi_256 = 804.247719318987;  // 256 pi

// Smallest cosine accepted for the Doppler angle (about 89.9999 degrees).
constexpr double Min_Cos = 1e-6;

// The calibration slots of one channel's parameter block under names; Cal_Block_Of reads them from
// fixed slot indices.
struct TCal_Block {
  Integer Freq, Period, Scale, Sound, Angle, Alias, Offset, Module;
};

TCal_Block Cal_Block_Of(const Integer* S) { return TCal_Block{S[0], S[5], S[15], S[19], S[20], S[113], S[22], S[21]}; }

bool Get_Cal_Block(int Nch, TCal_Block& B) {
  // Nch counts from 1, and block Nch - 1 must lie wholly inside Channels_Para_Fct.
  if (Nch < 1 || static_cast<std::size_t>(Nch) * Para_Block_Size > Channels_Para_Fct.size()) return false;
  B = Cal_Block_Of(&Channels_Para_Fct[static_cast<std::size_t>(Nch - 1) * Para_Block_Size]);
  return true;
}

// Bits 8 to 15 of Alias in tenths: an Alias of 0x1400 gives 20 / 10 = 2.0.
double Ratio_Of(Integer Alias) { return ((static_cast<std::uint32_t>(Alias) >> 8) & 255) / 10.0; }

bool Valid(const TCal_Block& B) {
  if (B.Freq <= 0 || B.Period <= 0 || B.Sound <= 0) return false;
  // Rejects angles whose cosine is below Min_Cos, so the velocity factors never divide by a cosine
  // near or below 0.
  if (std::cos(B.Angle * Pi / 180.0) < Min_Cos) return false;
  const double X = Ratio_Of(B.Alias);
  if (X <= 0) return false;
  const double Dealiazed = B.Period / X + B.Period;
  // The de-aliased period must fit an Integer, and its truncation must exceed Period, because
  // Compute_Calibration_Factor divides by that difference. Period 100, ratio 2: 150 - 100 = 50
  // passes; Period 10, ratio 25.5: 10.39 truncates to 10, a difference of 0, refused.
  return Dealiazed <= 2147483647.0 && Trunc(Dealiazed) - B.Period > 0;
}

std::int16_t Get_I16(const std::uint8_t* P) {
  // Little-endian: the low byte comes first.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(P[0] | (P[1] << 8)));
}

std::int32_t Get_I32(const std::uint8_t* P) {
  std::uint32_t V = 0;
  for (int i = 0; i < 4; ++i) V |= static_cast<std::uint32_t>(P[i]) << (8 * i);
  return static_cast<std::int32_t>(V);
}

}  // namespace

bool Calibration_Block_Valid(int Nch) {
  TCal_Block B;
  return Get_Cal_Block(Nch, B) && Valid(B);
}

bool Calibration_Block_Valid(const Integer* Block) { return Block != nullptr && Valid(Cal_Block_Of(Block)); }

int Compute_Calibration_Factor(int Nch) {
  TCal_Block B;
  // Validation comes before any global is written, so a refused channel leaves every factor as it
  // was.
  if (!Get_Cal_Block(Nch, B) || !Valid(B)) return -1;
  Velocity_Offset = B.Offset;
  Module_Scale = B.Module;
  const long long Num = static_cast<long long>(B.Scale) * 1000;
  const long long Freq_256 = static_cast<long long>(B.Freq) * 256;
  const double C = std::cos(B.Angle * Pi / 180.0);
  // Scale x 1000 over Period x 256 pi.
  Coded_Value_To_Frequency = static_cast<double>(Num) / (B.Period * Pi_256);
  // The velocity factor is the frequency factor x 128 x sound speed, divided by Freq x 256 x the
  // cosine of the Doppler angle.
  Coded_Value_To_Velocity = 128.0 * Coded_Value_To_Frequency * B.Sound / (static_cast<double>(Freq_256) * C);
  const double X = Ratio_Of(B.Alias);
  Prf_Periode_us_Dealiazed = static_cast<Integer>(Trunc(B.Period / X + B.Period));
  // Uses the extra period the de-aliasing adds (de-aliased period minus Period) where the plain
  // factor uses Period.
  Coded_Value_To_Frequency_Dealiazed =
      static_cast<double>(Num) / (static_cast<double>(Prf_Periode_us_Dealiazed - B.Period) * Pi_256);
  Coded_Value_To_Velocity_Dealiazed =
      128.0 * Coded_Value_To_Frequency_Dealiazed * B.Sound / (static_cast<double>(Freq_256) * C);
  return 0;
}

double Byte_To_Velocity(std::uint8_t Value, int V_Offset, double CVTV) {
  // The offset's low byte is added in 8 bits and the sum read as signed, then the full offset is
  // taken back off: Value 250 with offset 10 wraps to 4 and gives -6; Value 100 gives 100.
  const std::int8_t Shifted = static_cast<std::int8_t>(static_cast<std::uint8_t>(Value + (V_Offset & 0xFF)));
  return (static_cast<double>(Shifted) - V_Offset) * CVTV;
}

double Byte_To_Frequency(std::uint8_t Value, int V_Offset, double CVTF) {
  return Byte_To_Velocity(Value, V_Offset, CVTF);
}

namespace {

// The value of the stored sample at P of data type Calib_Mode, with the precision
// and decimals of its text; false for a type without a conversion.
bool Convert_Sample(double& V, const std::uint8_t* P, int Calib_Mode, int& Precision, int& Digits) {
  // Defaults for the types whose cases do not set their own precision and decimals.
  Precision = 5;
  Digits = 1;
  switch (Calib_Mode) {
    case 0:
      V = Byte_To_Velocity(P[0], Velocity_Offset, Coded_Value_To_Velocity);
      Precision = 6;
      Digits = 3;
      return true;
    case 1:
    // Integer division truncates toward zero: a scale of 1000 and byte 128 give 128000 / 256 =
    // 500.
    case 2: V = static_cast<double>((static_cast<long long>(Module_Scale) * P[0]) / 256); return true;
    case 3: V = P[0]; return true;
    case 6: V = Byte_To_Frequency(P[0], Velocity_Offset, Coded_Value_To_Frequency); return true;
    case 7: V = Byte_To_Frequency(P[0], Tr1_Frequency_Offset, Coded_Value_To_Frequency_For_Tr1); return true;
    case 8: V = Byte_To_Frequency(P[0], Tr2_Frequency_Offset, Coded_Value_To_Frequency_For_Tr2); return true;
    case 9: V = Byte_To_Frequency(P[0], Tr3_Frequency_Offset, Coded_Value_To_Frequency_For_Tr3); return true;
    case 10:
    case 13: V = static_cast<double>((static_cast<long long>(MD_Module_Scale_Tr1) * P[0]) / 256); return true;
    case 11:
    case 14: V = static_cast<double>((static_cast<long long>(MD_Module_Scale_Tr2) * P[0]) / 256); return true;
    case 12:
    case 15: V = static_cast<double>((static_cast<long long>(MD_Module_Scale_Tr3) * P[0]) / 256); return true;
    case 16:
    case 24:
    case 30:
      V = Get_I16(P) / 10.0;
      Precision = 6;
      Digits = 3;
      return true;
    case 17:
    case 29:
      V = Get_I16(P);
      Precision = 6;
      Digits = 3;
      return true;
    case 18:
      V = Get_I32(P);
      Precision = 10;
      Digits = 4;
      return true;
    // V is not written, so the caller's value stays as it was.
    default: return false;
  }
}

}  // namespace

bool Calibrated_Value(double& Float_Value, const std::uint8_t* Ptr_Pro, int Ofs, int Calib_Mode) {
  if (Ptr_Pro == nullptr) return false;
  int Precision, Digits;
  // Precision and decimals are worked out but not used here.
  return Convert_Sample(Float_Value, Ptr_Pro + Ofs, Calib_Mode, Precision, Digits);
}

String Calibre_Value(double& Float_Value, const std::uint8_t* Ptr_Pro, int Ofs, int Calib_Mode) {
  if (Ptr_Pro == nullptr) return String();
  int Precision, Digits;
  if (!Convert_Sample(Float_Value, Ptr_Pro + Ofs, Calib_Mode, Precision, Digits)) return String();
  // Formatted only when the type has a conversion; otherwise the empty text above is returned.
  return FloatToStrF(Float_Value, ffFixed, Precision, Digits);
}

// The first gate is a sample after the emission, within the range its slot keeps: a
// depth before the probe (a beam-field slice 5 mm before a shallow one, a scale dragged
// below 0) gives the emission's sample, never an index the next start refuses. The
// derivation's own lower bound, Indice_First_Gate_Min, is not applied here: outside
// the VIZ modes Compute_Para brings the index up to it.
int Depth_mm_To_Indice_First_Gate(double Dp) {
  constexpr int Slot_Indice_First_Gate = 9;
  // Each result, including the fallbacks, goes through the range of parameter slot 9.
  auto Held = [](double V) { return Parameter::Held_In_Para_Range(Slot_Indice_First_Gate, static_cast<long long>(V)); };
  if (Sound_Speed <= 0 || !(Freq_AD > 0)) return Held(Indice_First_Gate_Min);
  // Bit 1 of Channel_Mod_Fct doubles the travel-time factor.
  const double K = (Channel_Mod_Fct & 2) ? 2000.0 : 1000.0;
  // Travel, coupling and analog delay in microseconds, turned into A/D samples: 10 mm at 1000 m/s
  // with K 1000 is 10 us, then x 0.001 x Freq_AD 1000 gives 10 samples.
  const double V = (K * Dp / Sound_Speed + Coupling_Time_us + Retard_analog_ns * 0.001) * 0.001 * Freq_AD;
  // Non-finite or huge values fall back before Round, so the conversion to an integer stays in
  // range.
  if (!std::isfinite(V) || std::fabs(V) > 2.0e9) return Held(Indice_First_Gate_Min);
  return Held(static_cast<double>(Round(V)));
}

double Gate_Depth_mm(int Ng, int Skip, const TDepth_Terms& D) {
  if (!(D.Freq_AD > 0)) return 0.0;
  // Ng is 1-based: gate 3 with Skip 1 after First_Gate 10 is 2 x 2 + 10 = 14 samples.
  const double Samples = (static_cast<double>(Ng) - 1) * (Skip + 1.0) + D.First_Gate;
  const double T = Samples * 1000.0 / D.Freq_AD - D.Retard_ns * 0.001 - D.Coupling_us;
  // With Freq_AD 1000 those 14 samples are 14 us, which at 1000 m/s is 14 mm, or 7 mm in echo
  // mode, where the sound goes out and back.
  return T * D.Sound_Speed * (D.Echo ? 0.0005 : 0.001);
}

double No_Gate_To_Depth_mm(int Ng, int Skip) {
  // The terms follow the field order of TDepth_Terms.
  return Gate_Depth_mm(Ng, Skip,
                       {Freq_AD, static_cast<double>(Retard_analog_ns), Coupling_Time_us,
                        static_cast<double>(Sound_Speed), static_cast<double>(Indice_First_Gate),
                        (Channel_Mod_Fct & 2) != 0});
}

int Nb_Possible_Gates(int Tir_Per_us, int I_First, int Skip) {
  if (Kel_Model == 5000) {
    const int R = KEL5000_Nb_Possible_Gates();
    return R < 1 ? -1 : R;
  }
  if (!(Freq_AD > 0) || Skip < 0) return -1;
  double X;
  if (Kel_Model == 4000) {
    // On model 4000 the time used before the gates is the first gate's time plus the dead time;
    // other models also add terms of the emission frequency.
    X = I_First * 1000.0 / Freq_AD + Temps_Mort_Entre_Tir_us;
  } else {
    if (Freq_Emi <= 0) return -1;
    X = 649.71 / Freq_Emi + 0.490277 + 1000.0 / Freq_Emi + Temps_Mort_Entre_Tir_us + I_First * 1000.0 / Freq_AD;
  }
  // The time left, in samples, over the gate spacing: Tir 1000 us, X 200, Freq_AD 1000 and Skip 0
  // give 800 gates.
  const double R = (Tir_Per_us - X) * Freq_AD / ((Skip + 1.0) * 1000.0);
  if (!(R > 0)) return -1;
  // Capped before rounding so that the int cast stays in range.
  const long long N = Round(std::min(R, 2.0e9));
  return N <= 0 ? -1 : static_cast<int>(N);
}

int KEL5000_Nb_Possible_Gates() {
  if (!(Freq_AD > 0) || Skip_Gate < 0) return -1;
  // Only groups 1 to 4 read KEL5000_Group_Mode; any other group counts as mode 0.
  const int Group = (Current_Group >= 1 && Current_Group <= 4) ? KEL5000_Group_Mode[Current_Group] : 0;
  const int G = (Group & 3) + 1;
  const double Gate_Time = (Skip_Gate + 1.0) * 1000.0 / Freq_AD;
  const double Available = Prf_Periode_us - Temps_Mort_Entre_Tir_us;
  auto Fits = [&](int N) {
    // G is 1 to 4 from the mode's low two bits, and each gate costs G x 0.1 us of processing: G 1
    // and 100 gates give 10 us.
    const double Dsp = G * static_cast<double>(N) * 40 * 0.0025;
    // Acquisition takes the first gate's time, the gates and 4 us, or the processing time when
    // that is longer.
    double Acq = Indice_First_Gate * 1000.0 / Freq_AD + N * Gate_Time + 4.0;
    if (Dsp > Acq) Acq = Dsp;
    return Available >= Acq;
  };
  // The count never starts above the model's largest gate count.
  int N = std::min(Nb_Gates, std::max(Nb_Gates_max, 4));
  if (Fits(N)) return N;
  // Counts down one gate at a time and stops at 5, answering -1 when no count fits.
  while (N > 5) {
    --N;
    if (Fits(N)) return N;
  }
  return -1;
}

}  // namespace Compute
