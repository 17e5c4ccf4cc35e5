// MD_Compute, the geometry of the multi-dimensional modes: one emitting probe on the
// z axis, two (2D) or three (3D) receiving probes tilted so that their axes cross
// the emitter's at depth Hc. From the probes and the MD_ parameters,
// Init_VIZ_MD_Mode works out the analog delay, the beams, where each receiver sits,
// its flight times and the index of its first gate, the spacing of the gates, each
// gate's measuring volume (where, along the line of one flight time, emitter beam
// times receiver beam is largest), the coefficients that rebuild each gate's vector,
// the emission period and every receiver's Hz per code; and, for the simulation
// tool (MD_Execution_Mode >= 0), the reference profiles, emission intervals and the
// particle box. Compute_VIZ_MD rebuilds the velocity vectors of a live profile.
#pragma once

#include "state/Orva_Data.h"

namespace MD_Compute {

// Results of Init_VIZ_MD_Mode.
constexpr int MD_Ok = 0;
constexpr int MD_No_Gate = -1;          // single-probe simulation: no gate before the end depth
constexpr int MD_Freq_Differ = -2;      // emitter and receivers at different frequencies
constexpr int MD_Range_Empty = -4;      // simulated range empty
constexpr int MD_Zero_Determinant = -10;
// Error-log code of a parameter the set-up had to correct.
constexpr int MD_Para_Err_Code = -40;

int Init_VIZ_MD_Mode();
// The simulation's set-up warns that the velocity field stands still at every set-up
// outside a run, and once within one run of the simulation: the set-ups of its start,
// of its restarts and of the return to the geometry view at its end tell it once,
// unless a set-up between them found the field moving. A run lasts as long as a
// TStill_Field_Run object lives (nested objects make one run). After
// Tell_Still_Field_Again the next still set-up tells it again, also within a run.
void Tell_Still_Field_Again();
class TStill_Field_Run {
 public:
  TStill_Field_Run();
  ~TStill_Field_Run();
  TStill_Field_Run(const TStill_Field_Run&) = delete;
  TStill_Field_Run& operator=(const TStill_Field_Run&) = delete;
};

// The measuring-volume search of one receiver at one gate: Decalage is the
// receiver's shift along its axis (0.1 mm), Tvol its time of flight (ns). Writes
// Yemax, Zemax (centre: lateral distance towards the receiver and depth, mm) and
// Yemax_6dB, Zemax_6dB (a point of half sensitivity). The beams, De, the receiver
// angle and Sound_Speed must be set (Init_VIZ_MD_Mode sets them before its searches).
void MD_Find_Pos_Of_Energy_Max(Integer Decalage, Double Tvol);
// The same by sensitivity at every 0.01 mm point of the search range (the
// reference the search above must equal).
void MD_Find_Pos_Of_Energy_Max_Plain(Integer Decalage, Double Tvol);

// The work of the measuring-volume searches (pruned and plain) since it was last
// cleared: points whose sensitivity or exponent was computed, and bounds taken over
// a range of points. A search that answers at once keeps both small.
struct TSearch_Work {
  long long Points = 0, Bounds = 0;
};
TSearch_Work& Search_Work();

// Angle of (p, q) in degrees: the principal arctangent of q / p moved into the half
// plane of p (+180 when p < 0 < q, -180 when p < 0 and q <= 0); +-90 on the q axis.
Double Angle_Of(Double p, Double q);

// Velocity vectors of gates 1..Nb_Valeurs from the receivers' Doppler-frequency
// curves into the output curves (Measured_Data 42, 43, 62, 63; other codes change
// nothing), their time filters, and the storage factor of each output.
void Compute_VIZ_MD(int Nb_Valeurs, int& Nd1, int& Nd2, int& Nd3);
// Leaves the multi-dimensional mode on model 5000 (channel before the mode, its
// group and block, single-beam velocity in echo mode).
void KEL5000_Exit_VIZ_MD();

// Puts Init_VIZ_MD_Mode, Compute_VIZ_MD and KEL5000_Exit_VIZ_MD into their seams.
void Install_Geometry_Services();

}  // namespace MD_Compute
