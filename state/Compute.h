// Compute: conversions between the instrument's raw values and physical units,
// and the per-channel calibration factors.
#pragma once

#include <cstdint>
#include <vector>

#include "Orva_Data.h"

namespace Compute {

// Factors of channel Nch from its block in Channels_Para_Fct: sets Velocity_Offset,
// Module_Scale, Prf_Periode_us_Dealiazed and the four Coded_Value_To_ factors.
// 0 done; -1 refused (no block, or a frequency, period, sound speed, Doppler
// angle or de-aliasing ratio that would divide by zero): nothing is changed.
int Compute_Calibration_Factor(int Nch);
// True when the block of channel Nch is one Compute_Calibration_Factor accepts.
bool Calibration_Block_Valid(int Nch);
// The same for a block of 256 slots that is not (yet) in Channels_Para_Fct.
bool Calibration_Block_Valid(const Integer* Block);

// ((the 8-bit sum Value + V_Offset taken as signed) - V_Offset) x factor.
double Byte_To_Velocity(std::uint8_t Value, int V_Offset, double CVTV);
double Byte_To_Frequency(std::uint8_t Value, int V_Offset, double CVTF);

// The stored sample at Ptr_Pro + Ofs of data-type Calib_Mode as a value (in
// Float_Value) and its text. A type without a conversion leaves Float_Value as it
// is and answers an empty text.
String Calibre_Value(double& Float_Value, const std::uint8_t* Ptr_Pro, int Ofs, int Calib_Mode);
// The value alone (no text): false, Float_Value unchanged, for a type without a
// conversion.
bool Calibrated_Value(double& Float_Value, const std::uint8_t* Ptr_Pro, int Ofs, int Calib_Mode);

// Depth in mm -> A/D sample of the first gate (Indice_First_Gate_Min when the
// sound speed or the A/D clock is not above 0).
int Depth_mm_To_Indice_First_Gate(double Dp);
// What a gate's depth is formed from: the A/D clock (kHz), the analog delay (ns), the
// time through the wall and couplant layers (us), the sound speed (m/s), the first gate
// (A/D samples after the emission) and the echo mode (Channel_Mod_Fct bit 1; the sound
// goes out and back).
struct TDepth_Terms {
  double Freq_AD = 0;
  double Retard_ns = 0;
  double Coupling_us = 0;
  double Sound_Speed = 0;
  double First_Gate = 0;
  bool Echo = false;
};
// Depth in mm of gate Ng at spacing Skip + 1 samples (0 without an A/D clock).
double Gate_Depth_mm(int Ng, int Skip, const TDepth_Terms& T);
// The same with the current channel's terms.
double No_Gate_To_Depth_mm(int Ng, int Skip);
// Gates that fit into an emission period; -1 when none.
int Nb_Possible_Gates(int Tir_Per_us, int I_First, int Skip);
int KEL5000_Nb_Possible_Gates();

// ---- statistics and flow rate ----

// Running statistics of the values under the four display cursors: Init true
// resets them, false adds one sample (Orva_Cursors[i].Y_Value of each visible cursor).
void Update_Cursors_Stat(bool Init);
// Statistics of block NBl, channel NCh, per sample position k of the layout of the
// block's first usable record (0-based in the arrays; at most as many as the
// smallest array holds). Nb_Used_Values 0: no usable record.
void Compute_Stat_Block(int NBl, int NCh, int& Nb_Used_Values, int& Nb_Stat_Values, std::vector<double>& Mean,
                        std::vector<double>& Std_Deviation, std::vector<double>& Maxi, std::vector<double>& Mini,
                        double& Mean_TBP, double& Std_Deviation_TBP, double& Maxi_TBP, double& Mini_TBP);
// The statistics text of block No_Bl, channel No_Ch (eight lines, or the error line).
String Compute_Stat_For_A_Block(int No_Bl, int No_Ch);
// Flow rate of display curve Ns between the gates of cursors 1 and 2.
void Compute_Flow_Rate(int Ns);

}  // namespace Compute
