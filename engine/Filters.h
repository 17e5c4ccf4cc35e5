// Filters: time filters of the display curves (moving average, median over the
// last profiles), the median across gates used after the dual-PRF de-aliasing,
// the straight-line smoother of the multi-dimensional simulation and the range
// checks of the data extraction.
//
// The instances live in the pools MA_Filter[1..20] and MED_Filter[1..20] of
// Orva_Data. A display curve names its instance through its Status word:
//   bit 2      new data, a filter pass is due
//   bits 4-5   16 moving average, 32 median (any other value: none)
//   bit 6      never filtered by Apply_Filter (the de-aliasing reference curve)
//   bits 7-10  instance number 1..15
//   bit 11     median across gates after the dual-PRF correction
//   bits 24-28 window of that median
//
// Instances are built when the curves are set up, never while profiles arrive:
// filtering a profile allocates nothing.
#pragma once

#include <cstdint>
#include <span>

#include "state/Orva_Data.h"

namespace Filters {

// ---- Status word of a display curve ----
constexpr std::uint32_t St_New_Data = 1u << 2;
constexpr std::uint32_t St_MA = 1u << 4;
constexpr std::uint32_t St_MED = 1u << 5;
constexpr std::uint32_t St_Kind_Mask = St_MA | St_MED;
constexpr std::uint32_t St_No_Filter = 1u << 6;
constexpr int St_Instance_Shift = 7;
constexpr std::uint32_t St_Instance_Mask = 15u << St_Instance_Shift;
constexpr std::uint32_t St_Space_Median = 1u << 11;
constexpr int St_Space_Window_Shift = 24;
constexpr std::uint32_t St_Space_Window_Mask = 31u << St_Space_Window_Shift;

// ---- limits ----
// Instance numbers a Status word can carry (bits 7-10); each pool holds 20.
constexpr int Max_Instances = 15;
constexpr int Pool_Size = 20;
// Values of a display curve.
constexpr int Max_Points = 2048;
// Longest history in profiles (the filter-length buttons go up to 1000).
constexpr int Max_Length = 1000;
// Widest window of the median across gates.
constexpr int Max_Space_Window = 33;

// Time filter of curve Nf (1..20) from channel Nch's block (slot 36 kind: 1 moving
// average, 2 median, other none; 37 moving-average length; 54 median length;
// 38 zero rejection; 13 gate count). A curve that already holds an instance of
// the kind asked for keeps it (re-initialised); otherwise the next one is taken.
// 0 done (also "no filter"); -1 curve out of range; -2 no instance left (the
// curve stays unfiltered).
int Init_Filters(int Nf, int Nch);
// Filters of a de-aliased channel: raw curve Nf, corrected Nf + 1, reference Nf + 2.
int Alia_Init_Filters(int Nf, int Nch);
// Runs the time filter of every curve of channel No_Cha that holds new data and
// is not marked "never filtered", then clears its new-data bit.
void Apply_Filter(int No_Cha);
// Runs curve Nf's time filter (by its Status) over its values and clears its
// new-data bit, whatever bit 6 says (the decoder's "filter curve Nf").
void Filter_Orva_Curve(int Nf);
// Releases every instance; both counts go to 0.
void Remove_MA_MED_Filters();

// Instance No_Flt (1..20) for n values (0..2048) over Flt_Length profiles
// (taken into 1..1000), history cleared. 0 done, -1 bad instance, -2 no memory.
int MA_Filter_Initialize(int No_Flt, int n, int Flt_Length, int Rejected);
int MED_Filter_Initialize(int No_Flt, int n, int Flt_Length);
// Filters the first min(size, instance's point count) values in place. An
// instance that is not set up leaves the values as they are. A value that is not
// a finite number enters the history as 0.
void MA_Filter_Compute(std::span<Double> Data_Value, int No_Flt);
void MED_Filter_Compute(std::span<Double> Data_Value, int No_Flt);

// Sorts the first n values of Tab ascending (heap sort) and returns the middle
// one, Tab[n div 2] (the upper middle for an even n); 0 when n < 1.
Double Get_Mediane(std::span<Double> Tab, int n);

// Median across gates with window Lg, in place over all of Y: each window's
// median goes to its first gate, the last Lg - 1 gates keep their values. The
// window is made odd and at most min(33, gates); below 3 nothing changes.
void Space_Median_Filter(std::span<Double> Y, int Lg);
// The window Space_Median_Filter really uses for Lg over Nb_Points gates (0: none).
int Space_Median_Window(int Lg, int Nb_Points);

// Straight-line smoother of Y[0..n-1] against X[0..n-1] with window m (see the
// source). A window whose fit is undefined keeps its value.
void Regres_Filter(std::span<Double> Y, std::span<const Double> X, int n, int m);

// Bounds the extraction's profile range by the blocks Flt_First_Block and
// Flt_Last_Block and sets the limits of the profile value buttons. 0 done, -1 a
// block number outside the block table (nothing changed).
int Check_Limits_Extract_Profiles_Filter();
// Gate range of the extraction against Ng gates: 0, -3 (first gate beyond Ng) or
// -4 (last gate beyond Ng). Chan is not used.
int Define_Limits_Extract_Gates_Filter(int Chan, int Ng);

}  // namespace Filters
