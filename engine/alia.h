// Alia: velocity de-aliasing of the display curves and the integer form in which
// velocities and frequencies are written back into a profile record.
//
// A pulsed-Doppler velocity is known only modulo the aliasing span V, the value of
// 256 code steps. Two corrections:
//  - jump: the profile is unfolded along the gates from a reference gate, every
//    step between neighbours larger than a threshold counting as one fold;
//  - dual-PRF: the instrument also delivers a reference profile of much larger
//    span, from which the number of folds of each gate is found.
// A corrected channel uses three consecutive curves: raw Ns, corrected Ns + 1,
// reference Ns + 2 (dual-PRF only).
//
// Aliasing_Ctrl_1 and 13 = 1: dual-PRF correction active; = 5: jump correction.
// Aliasing_Ctrl_2 bits 6-15: reference gate of the jump correction (1-based),
// bits 16-23: jump threshold in per cent of the span.
#pragma once

#include <cstdint>
#include <span>

#include "state/Orva_Data.h"

namespace Alia {

// Span of 256 code steps of value CDV, rounded to hundredths (halves to even),
// as a magnitude; 0 when CDV gives no usable span (0, not a number, too large).
Double Aliasing_Span(Double CDV);

// Copies curve Ns into curve Nd and unfolds Nd over gates 1..Nb_Gates; marks Nd
// (new data). The reference gate is brought into 1..Nb_Gates and the threshold
// into 1..99 %. Without a usable span the copy is left unfolded. 0 done, -1 a
// curve number outside 1..20.
int Aliasing_Jump_Correction(int Ns, int Nd, Double CDV);

// Writes corrected curve Ns + 1 from raw curve Ns and reference curve Ns + 2 over
// gates 1..Nb_Gates, marks it and runs the median across gates when its Status
// asks for it (bit 11, window in bits 24-28). Without a usable span, or where a
// value is not a finite number, the raw value is kept (0 when the raw value
// itself is not finite). 0 done, -1 Ns outside 1..18.
int Correct_Aliasing_Multi_Prf(int Ns, Double CDV);

// 10 when every |value| of curve Ns over gates 1..Nb_Gates is below 1000 mm/s
// (gate 1 alone without gates), else 1 (also for a curve number out of range).
Integer Set_Velocity_Record_Factor(int Ns);
// The same rule over a list of values (10 for an empty list). A value that is not
// a number does not count; an infinite one gives 1.
Integer Record_Factor_Of(std::span<const Double> Values);

// round(Value x Factor) as a 16-bit record value: saturated to -32767..32767,
// 0 for a value that is not a number.
std::int16_t Record_Int16(Double Value, Integer Factor);
// Writes values 1..Nb_Values of curve Ns, each as Record_Int16(value, Factor),
// little-endian into Data (at most Data.size() / 2 values). Returns the count
// written (0 for a curve number out of range).
int Write_Record_Values(std::span<std::uint8_t> Data, int Nb_Values, int Ns, Integer Factor);
// Velocity section: the record factor of the values actually written (values
// 1..Nb_Values of curve Ns), then those values times it. Returns the factor (10
// or 1), which the caller keeps in Velocity_Record_Factor and shows in the
// section's type (16 for 10, 17 for 1).
Integer Write_Velocity_Record_Values(std::span<std::uint8_t> Data, int Nb_Values, int Ns);

}  // namespace Alia
