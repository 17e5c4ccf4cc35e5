// Parameter: derivation of every acquisition parameter of the current channel.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "Compute.h"
#include "Parameter.h"
#include "Parameter_Ranges.h"
#include "Parameter_Replay.h"
#include "Loss_Question.h"
#include "Services.h"
#include "Uti.h"

using namespace Orva_Data;

namespace Parameter {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr ColorRef Color_Red = 0x000000FF;
constexpr ColorRef Color_Yellow = 0x0000FFFF;
// Analog-chain delay of models 3000/3010 by analog filter number 0..5.
constexpr int Filter_Delay_ns[6] = {10500, 6300, 3500, 2800, 2100, 1800};

// Rounded to an Integer; a value that is not finite gives 0, others are held
// inside the Integer range.
Integer Round_Int(double V) {
  if (!std::isfinite(V)) return 0;
  return static_cast<Integer>(Round(std::clamp(V, -2147483648.0, 2147483647.0)));
}
Integer Trunc_Int(double V) {
  if (!std::isfinite(V)) return 0;
  return static_cast<Integer>(Trunc(std::clamp(V, -2147483648.0, 2147483647.0)));
}
Integer Clamp_Int(long long V) { return static_cast<Integer>(std::clamp<long long>(V, INT_MIN, INT_MAX)); }

bool In(int V, std::initializer_list<int> L) { return std::find(L.begin(), L.end(), V) != L.end(); }

bool Dual_Prf() { return (Aliasing_Ctrl_1 & 13) == 1; }
bool Family_3000() { return Kel_Model != 4000 && Kel_Model != 5000; }

void Set_Max(const char* Name, double V) { Services::Window.SetBtn_Max(Name, V); }
void Set_Min(const char* Name, double V) { Services::Window.SetBtn_Min(Name, V); }

// Step 3: Approx_TBP_us from the emissions per profile and the period in force. Formed
// again once the assisted steps have chosen them, so that the pace of the first
// profiles is that of the set-up actually run.
void Expected_Time_Between_Profiles() {
  long long Tbp;
  if (Measured_Data == 4) {
    Tbp = static_cast<long long>(Sound_Speed_Nb_Phases_Incr) * 4 * Prf_Periode_us;
  } else if (Measured_Data == 29) {
    Tbp = static_cast<long long>(Acqui_IQ_Nprf) * Prf_Periode_us;
  } else {
    int Extra = 0;
    if (Family_3000()) Extra = 1;
    if (Kel_Model == 4000 && (KEL4000_Mod_Fct1 & 0x10) != 0) Extra = 2;
    Tbp = (static_cast<long long>(Nprf) + Nstb + Extra) * Prf_Periode_us;
  }
  if (Dual_Prf()) {
    const long long H = (static_cast<long long>(Nprf) + 2 + Nstb) / 2;
    Tbp = H * Prf_Periode_us + H * Prf_Periode_us_Dealiazed;
  }
  Approx_TBP_us = Clamp_Int(Tbp);
}

// Step 4: the A/D clock (kHz) of the model from a channel's clock word (models 3000 and
// 3010) or the instrument's divider (4000); Kept when they give none.
double AD_Clock(Integer Clock_Word, Integer Div_AD, double Kept) {
  if (Kel_Model == 4000) return Div_AD > 0 ? 400000.0 / (2.0 * Div_AD) : Kept;
  if (Kel_Model == 5000) return 6250.0;
  const std::uint32_t W = static_cast<std::uint32_t>(Clock_Word);
  const std::uint32_t Sel = W & 0xFF;
  return Sel <= 2 ? ((W >> (8 * (Sel + 1))) & 0xFF) * 1000.0 : Kept;
}

// Step 5: the analog delay (ns) of the model, on models 3000 and 3010 by the analog
// filter; Kept for a filter number outside 0..5.
Integer Analog_Delay_ns(Integer Filter, Integer Kept) {
  if (Kel_Model == 5000) return 300;
  if (Kel_Model == 4000) return 1200;
  return Filter >= 0 && Filter <= 5 ? Filter_Delay_ns[Filter] : Kept;
}

// Step 6: the time (us) the sound spends in the wall and couplant layers.
double Layer_Time_us(Integer Mod_Fct, Integer Len_Couplant, Integer SS_Couplant, Integer Len_Wall, Integer SS_Wall) {
  if ((Mod_Fct & 4) == 0) return 0;
  const double F = (Mod_Fct & 2) ? 0.2 : 0.1;
  double T = 0;
  if (SS_Couplant > 0) T += Len_Couplant * F / SS_Couplant;
  if (SS_Wall > 0) T += Len_Wall * F / SS_Wall;
  return T * 1000;
}

// What the earliest first gate is formed from besides the clock, the delay and the
// layers: the burst (cycles), the emission frequency (kHz), and on model 4000 the
// demodulation divider and its mode word.
struct TBurst_Terms {
  Integer Burst_Length, Freq_Emi, Div_Freq_Demod, Mod_Fct_4000;
};

// Step 9: the earliest first gate (A/D samples after the emission), within the range
// its slot keeps; Kept when the words give none.
Integer Earliest_First_Gate(const TBurst_Terms& B, double Clock, Integer Retard, double Coupling, Integer Kept) {
  Integer Min = Kept;
  if (Kel_Model == 4000) {
    if (Div_Freq_AD > 0)
      Min = Clamp_Int(static_cast<long long>(Trunc_Int((Retard + 1000.0 * Coupling + 5.0 * B.Div_Freq_Demod * B.Burst_Length) /
                                                       (5.0 * Div_Freq_AD))) +
                      ((B.Mod_Fct_4000 >> 10) & 31) + 1);
  } else if (B.Freq_Emi > 0) {
    const double T = B.Burst_Length * 1000.0 / B.Freq_Emi + Retard * 0.001 + Coupling;
    const double V = T * Clock;
    if (std::isfinite(V)) Min = Clamp_Int(Round(std::clamp(V, -9.0e15, 9.0e15)) / 1000);
  }
  // The first gate is a sample after the emission, within the range its slot keeps: a
  // layer whose time comes out negative (a wall typed thinner than nothing) gives no
  // gate before the emission, which no start would take back.
  const TPara_Slot_Range& First_Gate_Range = *Para_Slot_Range(9);
  return std::clamp(Min, First_Gate_Range.Min, First_Gate_Range.Max);
}

// Step 15: the gate spacing (mm); half the path in echo mode and in the
// multi-dimensional modes, the whole path in transmission.
double Gate_Spacing_mm(Integer Sound, Integer Skip, double Clock, bool Half) {
  return Half ? Sound * (Skip + 1.0) / (2.0 * Clock) : Sound * (Skip + 1.0) / Clock;
}

// Steps 1 to 7: emission settings, expected time between profiles, A/D clock,
// model settings, layer time. False when the multi-dimensional set-up owns the
// gate geometry.
bool Model_Settings() {
  // 1. Gate spectrum: one emission per spectrum point.
  if (Measured_Data == 32) Nprf = Nb_Tir_FFT;
  // 2. Receive-only channel of model 4000: emission settings of channel 1.
  if (Kel_Model == 4000 && (KEL4000_Mod_Fct1 & 0x20) != 0 && Channels_Para_Fct.size() >= 256) {
    Div_Freq_Demod = Channels_Para_Fct[119];
    Burst_Length = Channels_Para_Fct[8];
    US_Power_Level = Channels_Para_Fct[7];
  }
  // 3. Expected time between profiles.
  Expected_Time_Between_Profiles();
  // 4. A/D clock.
  Freq_AD = AD_Clock(Freq_AD_Info, Div_Freq_AD, Freq_AD);
  if (Freq_AD > 0) Periode_AD_ns = 1000000.0 / Freq_AD;
  // 5. Model settings.
  if (Kel_Model == 4000 && Div_Freq_Demod > 0) Freq_Emi = 200000 / Div_Freq_Demod;
  double Depth_Max = 1500;
  Retard_analog_ns = Analog_Delay_ns(No_Flt_ispPAC, Retard_analog_ns);
  Temps_Mort_Entre_Tir_us = Kel_Model == 4000 ? 10.0 : 5.0;
  if (Kel_Model != 5000) {
    const long long Num = (static_cast<long long>(Nb_Max_Bytes_Tgc) - 2) * Sound_Speed * 8;
    if (Freq_Emi > 0) Depth_Max = std::min(static_cast<double>(Num) / Freq_Emi, 1500.0);
  }
  Set_Max("Btn_Depth", Depth_Max);
  // 6. Time spent in the wall and couplant layers.
  Coupling_Time_us = Layer_Time_us(Channel_Mod_Fct, Length_Couplant, Sound_Speed_Couplant, Length_Wall, Sound_Speed_wall);
  // 7. Multi-dimensional mode: the geometry comes from its own set-up.
  return (Mpx_Mode & 4) == 0;
}

// Steps 8 to 12.
void Gate_Limits_And_Scales() {
  // 8.
  if (Freq_AD > 0) Resolution_mm_Max = Sound_Speed * (Skip_Gate_Max + 1.0) / (2.0 * Freq_AD);
  Set_Max("Btn_Prf", Prf_Periode_Max_us);
  Set_Max("Btn_Prf_2", Prf_Periode_Max_us);
  Cos_AngKel = std::cos(Doppler_Angle * Pi / 180.0);
  // 9. Earliest first gate.
  Indice_First_Gate_Min = Earliest_First_Gate({Burst_Length, Freq_Emi, Div_Freq_Demod, KEL4000_Mod_Fct1}, Freq_AD,
                                              Retard_analog_ns, Coupling_Time_us, Indice_First_Gate_Min);
  if (Kel_Model == 4000)
    Xstb_dds = 0;
  else
    Xstb_dds = (Kel_Model == 5000 || Freq_Emi <= 0) ? 0.0 : 64.971 / Freq_Emi + 0.490277 + 1000.0 / Freq_Emi;
  const TPara_Slot_Range& First_Gate_Range = *Para_Slot_Range(9);
  // 10. Depth limits.
  const Integer Keep = std::clamp(Indice_First_Gate, First_Gate_Range.Min, First_Gate_Range.Max);
  Indice_First_Gate = Indice_First_Gate_Min;
  Premier_Canal_mm_Min = Compute::No_Gate_To_Depth_mm(1, Skip_Gate);
  Set_Min("Btn_Premier_Canal_mm_1", Premier_Canal_mm_Min);
  Set_Min("Btn_Premier_Canal_mm_2", Premier_Canal_mm_Min);
  Integer J = Clamp_Int(Trunc_Int(Compute::No_Gate_To_Depth_mm(4, Skip_Gate_Min)) + 1LL);
  Set_Min("Btn_Depth", J);
  if (User_Depth < J) User_Depth = J;
  Indice_First_Gate = std::max(Keep, Indice_First_Gate_Min);
  Premier_Canal_mm = Compute::No_Gate_To_Depth_mm(1, Skip_Gate);
  J = std::min(Trunc_Int(Compute::No_Gate_To_Depth_mm(Nb_Gates_max, Skip_Gate_Max)), 1500);
  Set_Max("Btn_Depth", J);
  if (User_Depth > J) User_Depth = J;
  // 11. Scales: Nyquist velocity and Doppler frequency of the period in force.
  auto Vel_Den = [] { return Prf_Periode_us * 4.0 * Pi * Freq_Emi * Cos_AngKel; };
  auto Frq_Den = [] { return Prf_Periode_us * 2.0 * Pi; };
  auto Plain_Scales = [&] {
    Velocity_Prf = Vel_Den() != 0 ? Round_Int(Scale_Angle * 100000.0 * Sound_Speed / Vel_Den()) : 0;
    Doppler_Frequency_Prf = Frq_Den() != 0 ? Round_Int(Scale_Angle * 1000.0 / Frq_Den()) : 0;
  };
  if (Assisted_Mode && !Cine_Mode) {
    Services::Window.Set_Quality_Cursor1_Color(Compute_Best_PRF());
    const double P = static_cast<double>(Prf_Depth_us) * 4 * Freq_Emi;  // exact for every meaningful value
    if (P != 0 && Cos_AngKel != 0) Set_Max("Btn_User_Velocity", Sound_Speed * 1000000.0 / (P * Cos_AngKel));
    const double Min_Den = Prf_Periode_Max_us * 4.0 * Pi * Freq_Emi * Cos_AngKel;
    if (Min_Den != 0) Set_Min("Btn_User_Velocity", Sound_Speed * 316000.0 / Min_Den);
    Plain_Scales();
  } else {
    Plain_Scales();
    const std::uint32_t A1 = static_cast<std::uint32_t>(Aliasing_Ctrl_1);
    const double X = ((A1 >> 8) & 255) / 10.0;
    const bool Switched_On = (A1 & 2) != 0;
    const bool Mode_Ok = In(Measured_Data, {0, 1, 2, 5, 30, 31, 33, 36, 37, 38, 39, 40, 41, 42, 43, 50, 60, 61, 62, 63});
    const int Method = (A1 >> 2) & 3;
    if (Switched_On && Mode_Ok && !(Method == 0 && X <= 0)) {
      Aliasing_Ctrl_1 |= 1;
      if (Method == 0) {
        Prf_Periode_us_Dealiazed = Trunc_Int(Prf_Periode_us / X + Prf_Periode_us);
        const double D = static_cast<double>(Prf_Periode_us_Dealiazed) - Prf_Periode_us;
        if (D != 0) {
          Doppler_Frequency_Prf = Round_Int(Scale_Angle * 1000.0 / (D * 2.0 * Pi));
          const double Den = D * 4.0 * Pi * Freq_Emi * Cos_AngKel;
          Velocity_Prf = Den != 0 ? Round_Int(Scale_Angle * 100000.0 * Sound_Speed / Den) : 0;
        }
      } else if (Method == 1) {
        Aliasing_Ctrl_2 &= ~4;
        const int N = (static_cast<std::uint32_t>(Aliasing_Ctrl_2) >> 24) & 15;
        Doppler_Frequency_Prf = Frq_Den() != 0 ? Round_Int(N * 1000.0 * Scale_Angle / Frq_Den()) : 0;
        Velocity_Prf = Vel_Den() != 0 ? Round_Int(N * 100000.0 * Scale_Angle * Sound_Speed / Vel_Den()) : 0;
      }
    } else {
      Aliasing_Ctrl_1 &= ~1;
    }
  }
  // 12. Time per emission.
  Tir_Periode_us =
      (Uti::Mpx_Simultaneous() && Mpx_Nb_Used_Channels > 0) ? Prf_Periode_us / Mpx_Nb_Used_Channels : Prf_Periode_us;
}

enum class TGate_Step { Done, Repeat, Last_Resort };

// Assisted mode, models other than 5000: gates that fit into the period the
// depth needs. Repeat when the depth is too small for four gates.
TGate_Step Assisted_Gates(Integer& Last_Depth) {
  if (!(Freq_AD > 0)) return TGate_Step::Done;
  const double X = Xstb_dds + Temps_Mort_Entre_Tir_us;
  auto Time_Left = [&] { return Prf_Depth_us - X - Indice_First_Gate * 1000.0 / Freq_AD; };
  const double Tmps_Min = 4.0 * (Skip_Gate + 1.0) * 1000.0 / Freq_AD;
  double Tmps = Time_Left();
  if (Tmps < Tmps_Min) {
    if (User_Depth > Last_Depth) {
      Last_Depth = User_Depth;
      User_Depth = Clamp_Int(Round_Int((Prf_Depth_us - Temps_Mort_Entre_Tir_us - Coupling_Time_us -
                                        Retard_analog_ns * 0.001) *
                                       Sound_Speed / 2000.0) +
                             1LL);
      return TGate_Step::Repeat;
    }
    // The depth no longer grows (it is at its limit): bring the first gate
    // back so that four gates fit, never before the earliest one.
    const Integer Max_First = Trunc_Int((Prf_Depth_us - X - Tmps_Min) * Freq_AD / 1000.0);
    Indice_First_Gate = std::max(std::min(Indice_First_Gate, Max_First), Indice_First_Gate_Min);
    Premier_Canal_mm = Compute::No_Gate_To_Depth_mm(1, Skip_Gate);
    Tmps = Time_Left();
    if (Tmps < Tmps_Min) return TGate_Step::Done;
  }
  if (Nb_Gates_Mode & 1) {
    Skip_Gate = Skip_Gate_Min - Skip_Gate_Inc;
    long long I = static_cast<long long>(Nb_Gates_max) + 1;
    const int Step = std::max(Skip_Gate_Inc, 1);
    while (I > Nb_Gates_max) {
      Skip_Gate += Step;
      I = Trunc(Tmps * Freq_AD / ((Skip_Gate + 1.0) * 1000.0));
      if (Skip_Gate > Skip_Gate_Max) break;
    }
    if (Skip_Gate > Skip_Gate_Max) {
      Skip_Gate = Skip_Gate_Max;
      Nb_Gates = Nb_Gates_max;
    } else {
      Nb_Gates = static_cast<Integer>(I);
    }
  }
  return TGate_Step::Done;
}

// Largest V in [Lo, Hi] for which Fits(V) holds, Fits being true up to some
// value and false beyond it; Lo - 1 when it holds nowhere.
template <typename F>
long long Last_Fitting(long long Lo, long long Hi, F Fits) {
  long long Found = Lo - 1;
  while (Lo <= Hi) {
    const long long Mid = Lo + (Hi - Lo) / 2;
    if (Fits(Mid)) {
      Found = Mid;
      Lo = Mid + 1;
    } else {
      Hi = Mid - 1;
    }
  }
  return Found;
}

// Manual mode, models other than 5000: at least four gates in the emission
// period, by narrowing the gate spacing first, then moving the first gate
// earlier one sample at a time. The count only grows as either comes down, so
// the step-by-step search is carried out by bisection, which ends at the same
// place even for values read from a damaged file.
TGate_Step Manual_Gates() {
  auto Count = [](long long First, long long Skip) {
    return Compute::Nb_Possible_Gates(Tir_Periode_us, static_cast<int>(First), static_cast<int>(Skip));
  };
  if (Skip_Gate < 0) Skip_Gate = 0;
  int I = Count(Indice_First_Gate, Skip_Gate);
  if (I < 4) {
    if (Skip_Gate > 0) {
      const long long S = Last_Fitting(0, Skip_Gate - 1LL, [&](long long V) { return Count(Indice_First_Gate, V) >= 4; });
      Skip_Gate = S >= 0 ? static_cast<Integer>(S) : 0;
    }
    if (Count(Indice_First_Gate, Skip_Gate) < 4) {
      const long long F = Last_Fitting(Indice_First_Gate_Min, Indice_First_Gate - 1LL,
                                       [&](long long V) { return Count(V, Skip_Gate) >= 4; });
      if (F < Indice_First_Gate_Min) {
        Indice_First_Gate = Indice_First_Gate_Min;
        return TGate_Step::Last_Resort;
      }
      Indice_First_Gate = static_cast<Integer>(F);
    }
    I = Count(Indice_First_Gate, Skip_Gate);
  }
  if (Nb_Gates > I) Nb_Gates = I;
  if ((Nb_Gates_Mode & 2) && Nb_Gates_Desired < I) Nb_Gates = Nb_Gates_Desired;
  return TGate_Step::Done;
}

// Step 13.
TGate_Step Gate_Count(Integer& Last_Depth) {
  if (Cine_Mode) return TGate_Step::Done;
  TGate_Step R = TGate_Step::Done;
  if (Assisted_Mode) {
    if (Kel_Model == 5000)
      Check_Or_Fixe_Nb_Gates();
    else
      R = Assisted_Gates(Last_Depth);
  } else {
    if (Kel_Model == 5000) {
      if ((Nb_Gates_Mode & 2) && Nb_Gates_Desired < Nb_Gates) Nb_Gates = Nb_Gates_Desired;
      Check_Or_Fixe_Nb_Gates();
    } else {
      R = Manual_Gates();
    }
    if (R == TGate_Step::Done && Nb_Gates > Nb_Gates_max) Nb_Gates = Nb_Gates_max;
  }
  return R;
}

// Steps 14 to 16.
void Gate_Geometry() {
  if (!(Freq_AD > 0)) return;
  const double Last_Mm = ((Tir_Periode_us - Temps_Mort_Entre_Tir_us) * 1000.0 -
                          Nb_Gates * 1000000.0 * (Skip_Gate + 1.0) / Freq_AD - Retard_analog_ns) *
                         Sound_Speed / 2000000.0;
  // The field always holds the first gate in force: layers whose time comes out
  // negative (a wall typed thinner than nothing) move every depth further than this
  // latest one, which would otherwise fall short of the earliest and show the field
  // at a depth no gate is at.
  const double Latest_Mm = std::max(Last_Mm, Premier_Canal_mm);
  Set_Max("Btn_Premier_Canal_mm_1", Latest_Mm);
  Set_Max("Btn_Premier_Canal_mm_2", Latest_Mm);
  Resolution_ns = Round_Int((Skip_Gate + 1.0) * 1000000.0 / Freq_AD);
  Resolution_mm = Gate_Spacing_mm(Sound_Speed, Skip_Gate, Freq_AD, (Channel_Mod_Fct & 2) != 0 || (Mpx_Mode & 4) != 0);
  Indice_Last_Gate = Clamp_Int(static_cast<long long>(Nb_Gates) * (Skip_Gate + 1LL) + Indice_First_Gate);
}

// Step 17: how many profiles one transfer gathers. A replay gathers none: the size
// in force is the one the channel was recorded with, which its block holds (reading
// a block leaves this word as it was, so it would otherwise stay what the live set-up
// last derived). A replay stored again then writes it back as recorded.
void Transfer_Sizes() {
  if (Cine_Mode) {
    constexpr int Slot_Nb_Pro_DMA = 60;
    if (Current_Channel >= 1 && static_cast<std::size_t>(Current_Channel) * Para_Block_Size <= Channels_Para_Fct.size())
      Nb_Pro_DMA = Read_Para_Slot(Current_Channel, Slot_Nb_Pro_DMA);
    return;
  }
  const long long G = Nb_Gates;
  const bool DP = Dual_Prf();
  if (Kel_Model == 5000) {
    const int Group = (Current_Group >= 1 && Current_Group <= 4) ? KEL5000_Group_Mode[Current_Group] : 0;
    const long long Gr = (KEL5000_Mod_Fct1 & 15) == 1 ? (Group & 3) + 1 : 1;
    const long long Cv = (137 * G + 25) * Gr + 33;
    const long long Ce = (30 * G + 26) * Gr + 31;
    long long Cycles = Cv + Ce;
    if (In(Measured_Data, {0, 5, 6, 34, 40, 42})) Cycles = Cv;
    if (In(Measured_Data, {1, 2, 35, 41})) Cycles = Ce;
    ADSP_Compute_Time_us = Round_Int(Cycles * 2.5 / 1000.0);
    long long B = G * Gr;
    if (In(Measured_Data, {30, 31, 33, 36, 37, 38, 39})) B *= 2;
    if (DP) B *= 2;
    const long long M = B > 0 ? 30720 / B : 30720;
    if (M < 1) {
      Nb_Pro_DMA = 1;
    } else {
      const long long Den = (static_cast<long long>(Nprf) + Nstb) * Prf_Periode_us + ADSP_Compute_Time_us;
      const long long N = Den > 0 ? static_cast<long long>(Interog_Periode_ms) * 1000 / Den : 0;
      Nb_Pro_DMA = N <= 0 ? 1 : Clamp_Int(std::min(N, M));
    }
    if (In(Measured_Data, {29, 34, 35})) Nb_Pro_DMA = 1;
  } else if (Kel_Model == 4000) {
    const double Den = (static_cast<double>(Nprf) + Nstb) * Prf_Periode_us + ADSP_Compute_Time_us;
    long long N = Den > 0 ? Trunc(std::min(Interog_Periode_ms * 1000.0 / Den, 1.0e9)) + 1 : 1;
    const bool Simult = Uti::Mpx_Simultaneous();
    long long B = 0;
    if (In(Measured_Data, {0, 1, 2, 5, 6, 28, 33, 34, 35, 36, 37, 38, 39})) {
      B = Simult ? 5LL * Mpx_Nb_Used_Channels + Mpx_Simultaneous_Total_Gates : G + 5;
      if (DP) B *= 2;
    } else if (In(Measured_Data, {30, 31})) {
      B = Simult ? 5LL * Mpx_Nb_Used_Channels + 2LL * Mpx_Simultaneous_Total_Gates : 2 * G + 5;
      if (DP) B *= 2;
    } else if (Measured_Data == 32) {
      B = Nb_Tir_FFT + 5 + G;
    } else if (Measured_Data >= 40 && Measured_Data <= 43) {
      B = 2 * G + 5;
    } else if (Measured_Data >= 60 && Measured_Data <= 63) {
      B = 3 * G + 5;
    }
    if (B <= 0) {
      N = 1;
    } else if (N * B > 8192) {
      N = 8192 / B;
    }
    Nb_Pro_DMA = N < 1 ? 1 : Clamp_Int(N);
  } else {
    const long long I = (G + 1) / 2 * 2;  // rounded up to even
    long long B = -1;
    if (In(Measured_Data, {0, 5, 50})) B = DP ? 2 * G : I;
    if (In(Measured_Data, {1, 2, 4, 6, 35})) B = I;
    if (Measured_Data == 29) B = 4 * I;
    if (In(Measured_Data, {30, 31, 33, 34, 36, 37, 38, 39})) B = DP ? 3 * G : 2 * G;
    if (Measured_Data == 32) B = Nb_Tir_FFT + I;
    if (In(Measured_Data, {40, 42, 43})) B = DP ? 4 * G : 2 * I;
    if (Measured_Data == 41) B = 2 * I;
    if (In(Measured_Data, {60, 62, 63})) B = DP ? 6 * G : 3 * I;
    if (Measured_Data == 61) B = 3 * I;
    if (B >= 0) Max_Profile_In_FiFo = Clamp_Int(4096 / (B + 6));
  }
}

// Step 18: the cells of the gain table the gates use.
void Tgc_Cells() {
  const bool MD = (Mpx_Mode & 4) != 0;
  if (Family_3000()) {
    Freq_Latch_Tgc_kHz = Freq_Emi / 4.0;
    Small_Tgc_Gate = 1;
    auto Long_Cells_If_Needed = [] {
      if (Ifin_Tgc > Nb_Max_Bytes_Tgc) {
        Small_Tgc_Gate = 0;
        Freq_Latch_Tgc_kHz = Freq_Emi / 8.0;
        Ifin_Tgc = Ifin_Tgc / 2;
      }
    };
    if (!MD) {
      if (Freq_AD > 0) {
        const double End_us = (static_cast<double>(Nb_Gates) * (Skip_Gate + 1.0) + Indice_First_Gate) * 1000.0 / Freq_AD;
        Ifin_Tgc =
            Clamp_Int(Round_Int((End_us + Xstb_dds - Retard_analog_ns / 1000.0) * Freq_Latch_Tgc_kHz / 1000.0) + 1LL);
        Long_Cells_If_Needed();
        Idep_Tgc = Trunc_Int((((Indice_First_Gate - 1.0) * 1000.0 / Freq_AD) + Xstb_dds - Retard_analog_ns * 0.001) *
                             Freq_Latch_Tgc_kHz / 1000.0);
      }
    } else if (Freq_Emi > 0) {
      const double S = 64971.0 / Freq_Emi + 490.277 + 1000000.0 / Freq_Emi;
      Ifin_Tgc = Clamp_Int(Trunc_Int((S + MD_T_Vol_Max_ns) * 0.000001 * Freq_Latch_Tgc_kHz) + 2LL);
      Long_Cells_If_Needed();
      Idep_Tgc = Trunc_Int((S + MD_T_Vol_Min_ns) * 0.000001 * Freq_Latch_Tgc_kHz);
    }
  } else {
    Idep_Tgc = 1;
    Ifin_Tgc = MD ? Clamp_Int(Trunc_Int(MD_T_Vol_Max_ns * 0.000001 * Freq_Latch_Tgc_kHz) + 2LL)
                  : Uti::Tgc_Gate_To_Tgc_Cell(Nb_Gates);
  }
  // Both ends stay cells of the table (1..Nb_Max_Bytes_Tgc).
  Idep_Tgc = std::clamp(Idep_Tgc, 1, std::max(Nb_Max_Bytes_Tgc, 1));
  if (Ifin_Tgc > Nb_Max_Bytes_Tgc) Ifin_Tgc = Nb_Max_Bytes_Tgc;
  if (Ifin_Tgc < Idep_Tgc) Ifin_Tgc = Idep_Tgc;
  if (Kel_Model == 5000)
    Nb_Tgc_Cells = Round_Int(Nb_Gates * 160.0 * (Skip_Gate + 1.0) / 680.0);
  else
    Nb_Tgc_Cells = Ifin_Tgc - Idep_Tgc + 1;
}

// Steps 19 to 22.
void Cursors_Gain_Flow() {
  // 19. Custom gain range.
  if (Tgc_Custom_Gate_To > Nb_Gates) Tgc_Custom_Gate_To = Nb_Gates;
  if (Tgc_Custom_Gate_From > Tgc_Custom_Gate_To) Tgc_Custom_Gate_From = Tgc_Custom_Gate_To;
  Tgc_Custom_Nb_Gates = Clamp_Int(static_cast<long long>(Tgc_Custom_Gate_To) - Tgc_Custom_Gate_From + 1);
  Tgc_Custom_Cell_From = Uti::Tgc_Gate_To_Tgc_Cell(Tgc_Custom_Gate_From);
  Tgc_Custom_Cell_To = Uti::Tgc_Gate_To_Tgc_Cell(Tgc_Custom_Gate_To);
  // 20. Plot cursors beyond the last gate come back to it.
  for (int N = 1; N <= 4; ++N) {
    const TOrva_Cursors& C = Orva_Cursors[N];
    if (C.Orva_Curve < 1 || C.Orva_Curve > 20) continue;
    if (Services::Window.Clamp_Plot_Cursor_Gate(C.Orva_Curve, C.No_Cursor, Nb_Gates)) Cursor_On_Gate[N] = Nb_Gates;
  }
  // 21. Overall gain at cursor 1. A replay keeps the gain its recording was made
  // with: the gain table in memory is the live set-up's, not the recording's.
  if (!Cine_Mode) Compute_Over_All_Gain();
  // 22. Flow constants.
  Cst_Debit_1 = std::sin(Doppler_Angle * Pi / 180.0) * Resolution_mm;
  Cst_Debit_2 = 0.03 * Cst_Debit_1 * Cst_Debit_1 * Pi;
}

}  // namespace

void Compute_Freq_Emi(int Freq_Emi_In) {
  if (Freq_Emi_In <= 0) return;  // no emission frequency: keep the one in force
  if (Kel_Model == 4000) {
    const long long D = Round(200000.0 / Freq_Emi_In);
    const long long R = D & ~3LL;
    long long Div = (D - R == 2 || D - R == 3) ? R + 4 : R;
    if (Div < 4) Div = 4;
    Div_Freq_Demod = static_cast<Integer>(Div);
    Freq_Emi = static_cast<Integer>(200000 / Div);
    Freq_Emi_Incr = static_cast<Integer>(200000 / (Div + 4)) - Freq_Emi;
  } else {
    Freq_Emi = Freq_Emi_In;
  }
}

ColorRef Compute_Best_PRF() {
  const double Pd = Sound_Speed > 0 ? User_Depth * 2000.0 / Sound_Speed : 0.0;
  Prf_Depth_us = std::max(Round_Int(Pd + Retard_analog_ns / 1000.0 + Temps_Mort_Entre_Tir_us), 64);
  // Products beyond 32 bits, exact in doubles for every meaningful value.
  const double Q = static_cast<double>(User_Velocity) * 4 * Freq_Emi;
  const double Sound_E8 = static_cast<double>(Sound_Speed) * 100000000.0;
  if (Q > 0 && Cos_AngKel > 0)
    Prf_Velocity_us = Round_Int(Sound_E8 / (Q * Cos_AngKel));
  else
    Prf_Velocity_us = std::max(Prf_Periode_Max_us, Prf_Depth_us);  // no velocity asked for: the longest period
  // A velocity scale so low that its period passes the longest the instrument emits:
  // the longest period, and the velocity scale rewritten to that period's.
  if (Prf_Periode_Max_us > Prf_Depth_us && Prf_Velocity_us > Prf_Periode_Max_us) {
    Prf_Velocity_us = Prf_Periode_Max_us;
    const double Den = static_cast<double>(Prf_Velocity_us) * 4.0 * Freq_Emi * Cos_AngKel;
    if (Den != 0) User_Velocity = std::max(Round_Int(Sound_E8 / Den), 1);
  }
  double F, K;
  if (Prf_Velocity_us <= Prf_Depth_us) {
    Prf_Velocity_us = Prf_Depth_us;
    const double Den = static_cast<double>(Prf_Velocity_us) * 4.0 * Freq_Emi * Cos_AngKel;
    if (Den != 0) User_Velocity = Round_Int(Sound_E8 / Den);
    K = 1000;
    F = 1.0;
  } else {
    F = 1.0 - static_cast<double>(Prf_Velocity_us - Prf_Depth_us) / Prf_Velocity_us;
    if (F < 0.3) F = 0.3;
    K = 1000 - static_cast<double>(Round(400.0 * (1.0 - F) / 0.7));
  }
  if (Quality <= K || K >= 1000) {
    Prf_Periode_us = Round_Int(Prf_Velocity_us * F);
    Scale_Angle = Round_Int(F * 3141);
    Nprf = K > 0 ? Round_Int(std::min<double>(Quality, K) / K * 252 + 4) : 4;
    return Color_Red;
  }
  F = (Quality - K) / (1000 - K) * (1 - F) + F;
  Prf_Periode_us = Round_Int(Prf_Velocity_us * F);
  Scale_Angle = Round_Int(F * 3141);
  Nprf = 256;
  return Color_Yellow;
}

void Check_Or_Fixe_Nb_Gates() {
  if (Kel_Model != 5000) return;
  const std::uint32_t Flg = static_cast<std::uint32_t>(KEL5000_Error_Flg);
  // Refusals by the processor lower the count, never below 4 gates.
  if (Flg & 4) {
    KEL5000_Error_Flg = 0;
    Nb_Gates = Clamp_Int(std::max(static_cast<long long>(Nb_Gates) - 1, 4LL));
    return;
  }
  if (Flg & 1) {
    Nb_Gates = Clamp_Int(std::max(static_cast<long long>(Nb_Gates) - ((Flg >> 8) & 255), 4LL));
    return;
  }
  if (Assisted_Mode && Sound_Speed > 0 && Freq_AD > 0) {
    const double T = (User_Depth - Premier_Canal_mm) * 2000.0 / Sound_Speed;
    auto Gate_Time = [](int Skip) { return (Skip + 1.0) * 1000.0 / Freq_AD; };
    Skip_Gate = 0;
    Nb_Gates = std::max(Round_Int(T / Gate_Time(Skip_Gate)), 4);
    while (Nb_Gates > 300) {
      Skip_Gate += 1;
      if (Skip_Gate > Skip_Gate_Max) {
        Skip_Gate = Skip_Gate_Max;
        Nb_Gates = std::min(Round_Int(T / Gate_Time(Skip_Gate_Max)), Nb_Gates_max);
        break;
      }
      Nb_Gates = Round_Int(T / Gate_Time(Skip_Gate));
    }
    if (Nb_Gates < 4) Nb_Gates = 4;
  }
  Nb_Gates = Compute::KEL5000_Nb_Possible_Gates();
  if (Nb_Gates == -1) {
    Skip_Gate = 0;
    Nb_Gates = 4;
  }
}

void Compute_Over_All_Gain() {
  // The model 5000 sets its gains from its control word and leaves Tgc_Values as an
  // earlier set-up or gain mode left it: the gain in force is read from the settings.
  const int Cell = Uti::Tgc_Gate_To_Tgc_Cell(Cursor_On_Gate[1]);
  const int Code = Kel_Model == 5000 ? Uti::Gain_Code_5000(Cell) : Uti::Get_Tgc_Value(Cell);
  Over_All_Gain_dB = (80 * Code) / 255 - 40;
  if (Gain_ispPAC == 1) Over_All_Gain_dB += 6;
  if (Gain_ispPAC == 2) Over_All_Gain_dB += 14;
  if (Gain_ispPAC == 3) Over_All_Gain_dB += 20;
}

namespace {

void Derive_All() {
  for (int Pass = 0; Pass < 2; ++Pass) {
    if (Model_Settings()) {
      // Steps 8 to 13, repeated from step 8 while an assisted depth grows.
      TGate_Step R = TGate_Step::Done;
      Integer Last_Depth = INT_MIN;
      for (int Repeat = 0; Repeat < 4096; ++Repeat) {
        Gate_Limits_And_Scales();
        R = Gate_Count(Last_Depth);
        if (R != TGate_Step::Repeat) break;
      }
      if (R == TGate_Step::Last_Resort) {
        if (Pass == 0) {
          Services::Info.Show_Info("Unable to define a set of parameters", " The default parameters will be recalled",
                                   "", "", "Continue");
          Set_Default_Parameters_Fct();
          continue;  // the whole derivation again, from step 1
        }
        if (Nb_Gates > Nb_Gates_max) Nb_Gates = Nb_Gates_max;
      }
      Gate_Geometry();
      // The steps above may have changed Nprf, Nstb and the periods.
      Expected_Time_Between_Profiles();
    }
    Transfer_Sizes();
    Tgc_Cells();
    Cursors_Gain_Flow();
    return;
  }
}

}  // namespace

void Compute_Para() {
  // In a replay the operator's changes are told from what the derivation gives.
  Replay_Before_Derivation();
  Derive_All();
  Replay_After_Derivation();
}

TGate_Depths Block_Gate_Depths(int Channel_No) {
  if (Channel_No < 1 || static_cast<std::size_t>(Channel_No) * Para_Block_Size > Channels_Para_Fct.size()) return {};
  const Integer* B = Channels_Para_Fct.data() + static_cast<std::size_t>(Channel_No - 1) * Para_Block_Size;
  enum : int {
    Slot_Freq_Emi = 0, Slot_Mod_Fct = 6, Slot_Burst = 8, Slot_First_Gate = 9, Slot_Skip = 10, Slot_Sound = 19,
    Slot_Filter = 27, Slot_Clock = 29, Slot_SS_Wall = 115, Slot_Len_Wall = 116, Slot_SS_Couplant = 117,
    Slot_Len_Couplant = 118, Slot_Div_Demod = 119, Slot_Mod_Fct_4000 = 121
  };
  // Step 2: a receive-only channel of model 4000 emits with channel 1's settings.
  TBurst_Terms Burst{B[Slot_Burst], B[Slot_Freq_Emi], B[Slot_Div_Demod], B[Slot_Mod_Fct_4000]};
  if (Kel_Model == 4000 && (Burst.Mod_Fct_4000 & 0x20) != 0) {
    Burst.Div_Freq_Demod = Channels_Para_Fct[Slot_Div_Demod];
    Burst.Burst_Length = Channels_Para_Fct[Slot_Burst];
  }
  const double Clock = AD_Clock(B[Slot_Clock], Div_Freq_AD, Freq_AD);
  if (!(Clock > 0)) return {};
  if (Kel_Model == 4000 && Burst.Div_Freq_Demod > 0) Burst.Freq_Emi = 200000 / Burst.Div_Freq_Demod;
  const Integer Mod_Fct = B[Slot_Mod_Fct], Sound = B[Slot_Sound], Skip = B[Slot_Skip];
  const Integer Retard = Analog_Delay_ns(B[Slot_Filter], Retard_analog_ns);
  const double Coupling =
      Layer_Time_us(Mod_Fct, B[Slot_Len_Couplant], B[Slot_SS_Couplant], B[Slot_Len_Wall], B[Slot_SS_Wall]);
  // Step 10: the first gate the block holds, not before the earliest one.
  const TPara_Slot_Range& Range = *Para_Slot_Range(Slot_First_Gate);
  const Integer First = std::max(std::clamp(B[Slot_First_Gate], Range.Min, Range.Max),
                                 Earliest_First_Gate(Burst, Clock, Retard, Coupling, Indice_First_Gate_Min));
  const Compute::TDepth_Terms Terms{Clock, static_cast<double>(Retard), Coupling, static_cast<double>(Sound),
                                    static_cast<double>(First), (Mod_Fct & 2) != 0};
  // Step 15.
  return {Compute::Gate_Depth_mm(1, Skip, Terms),
          Gate_Spacing_mm(Sound, Skip, Clock, (Mod_Fct & 2) != 0 || (Mpx_Mode & 4) != 0)};
}

int Check_Para_Change() {
  // A replay's block holds its file's words, not what showing the channel derives:
  // there a change is what the operator changed since the channel was set up.
  if (Current_Block_Stored()) return 0;
  int Result;
  if (No_Block > 1) {
    Result = Services::Ask_Before_Loss("WARNING", "All data profils contained in the memory will be",
                                      "erased if the changes are accpeted", "Cancel", "Accept") +
             2;
  } else {
    Result = Services::Info.Show_Info("WARNING", "Some parameters have been changes",
                                      "Would you like to keep these changes?", "No", "Yes");
    if (Result == 1) Store_Current_Block();
  }
  Exit_Panel = 0;
  return Result;
}

}  // namespace Parameter
