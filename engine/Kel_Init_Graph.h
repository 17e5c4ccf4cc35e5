// Kel_Init_Graph: the plots and display curves of the live display.
//
// - The display curve store Orva_Curves[1..20] (globals of Orva_Data): clearing,
//   declaring a record and its plot curve, the Status word, writing values and the
//   redraw after each profile.
// - The plot axes: the layout of the profile and vector plots in the free area of the
//   operator window, and one set-up per kind of axis that fills the reference curve's
//   scale of a plot and wires its scale events to the window's handlers.
// - The time traces (velocity and flow rate against time on plot 2) and the plots of
//   the beam-field tool.
//
// Everything runs on the user-interface thread. Values read from a data file or
// derived from one (gate counts, ranges, positions) are bounded before they index a
// table or reach an integer: a range that is 0 or not a number is left to the plot,
// which takes it as 1; a count beyond a table is cut to the table.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>

#include "pack/Kel_Plot.h"

namespace Kel_Init_Graph {

// A scale value derived from a damaged file may be infinite or not a number: it is
// replaced, so that nothing unbounded reaches a plot.
inline double Finite(double V, double Fallback = 0.0) { return std::isfinite(V) ? V : Fallback; }

// ---------------------------------------------------------------------------
// Display curve store

constexpr int Nb_Orva_Curves = 20;    // records 1..20
constexpr int Nb_Orva_Values = 2048;  // values Y[1..2048] of a record
constexpr int Nb_Curve_Channels = 16;  // First_Orva_Curve[1..16], Nb_Curves_For_Channel[1..16]

// Bits 0 and 1 of TOrva_Curves.Status, owned by the store; bit 2 (new data) and the
// filter bits above it are those of Filters.
constexpr std::uint32_t St_In_Use = 1u << 0;     // the record is configured
constexpr std::uint32_t St_Displayed = 1u << 1;  // redrawn after each profile
constexpr std::uint32_t St_Redraw = St_In_Use | St_Displayed;

bool Valid_Orva_Curve(int Nf);

// Channel and Status of every record, First_Orva_Curve and Nb_Curves_For_Channel := 0
// (the reset before the records are handed out again from 1).
void Clear_Orva_Curves();

// Declares record Nf: Channel, Nb_Values (cut to 0..2048 and to the X values given),
// Kel_Plot, No_Curve_Kel_Plot := the plot's Next_Free_Curve, Color, Status or 3 (in
// use, displayed); then declares it to the plot with Plot_Initialize over X_Curve
// (X_Curve[0] is the X value of Y[1]). Returns Nf, or 0 when Nf is not a record
// (nothing written). A record without plot is declared without plot curve.
int Declare_Orva_Curve(int Nf, int Channel, int Nb_Values, TKel_Plot* Plot, TColor Color,
                       std::span<const double> X_Curve);

// First_Orva_Curve[Channel] := First and Nb_Curves_For_Channel[Channel] := Nb, the
// count cut so that the channel's records stay within 1..20 (First 0: no curve).
// Returns the count stored, -1 for a channel or first record out of range.
int Set_Channel_Curves(int Channel, int First, int Nb);

// A record takes part in the redraw after each profile when bits 0 and 1 are set.
bool Orva_Curve_To_Redraw(int Nf);
// Bit 2: values written that the channel's time filters have still to process.
bool Orva_Curve_New_Data(int Nf);
void Set_Orva_Curve_New_Data(int Nf);

// Writes Values into Y[1..] of record Nf, at most Nb_Values of them, and marks new
// data (bit 2). Returns the count written (0 for a record out of range).
int Write_Orva_Curve(int Nf, std::span<const double> Values);
// Y[1..Nb_Values] of record Nf (empty for a record out of range).
std::span<const double> Orva_Curve_Values(int Nf);
// Redraws every record with bits 0 and 1 set into its plot curve.
void Redraw_Orva_Curves();

// Records shared by the channels of the all-channel display when the store cannot
// give each channel records of its own: every channel is decoded into the same
// records from record 1, and each keeps its own plot curves, colour, gate count and
// filters, which the records take when the channel's profile is decoded.
//
// Keep_Channel_Curves remembers records First..First + Count - 1 as laid out for
// Channel (every field but the values). Share_Channel_Curves starts the sharing, the
// records holding Owner's lay-out; Stop_Sharing_Orva_Curves ends it (also done by
// Clear_Orva_Curves) and forgets what was kept.
void Keep_Channel_Curves(int Channel, int First, int Count);
void Share_Channel_Curves(int Owner);
void Stop_Sharing_Orva_Curves();
bool Orva_Curves_Shared();
// Before a profile of Channel is decoded: while the records are shared and hold
// another channel's profile that was not drawn yet, that profile is filtered and
// drawn into its channel's plot curves; then the records take Channel's lay-out. Does
// nothing when the records are not shared or Channel has none kept.
void Take_Channel_Curves(int Channel);

// ---------------------------------------------------------------------------
// Plot axes and layout

// True when the multiplexer runs (Mpx_Mode bit 1) with all channels in one plot set
// (bit 20): the axes then take the all-channel extremes.
bool All_Channel_Display();
// Model 5000 acquiring a group of channels together (KEL5000_Mod_Fct1 and 15 = 1).
bool KEL5000_Group_Mode_On();

// Lays out Profil_Plot[1..Nb_Graphiques] (held within 1..10) in the free area of the
// operator window: stacked when Mode (the Display_Mode word) has bit 1 set, else side
// by side; also their tick counts. Sizes below 0 are taken as 0.
void Size_Kel_Plot(int Mode, int Nb_Graphiques);
void Size_Vectors_Plot(int Mode, int Nb_Graphiques);

void Kel_Plot_Depth_X_Scale_Init(TKel_Plot* Graph);
void Kel_Plot_Velocity_X_Scale_Init(TKel_Plot* Graph);
void Kel_Plot_Depth_TGC_X_Scale_Init(TKel_Plot* Graph);
void Kel_Plot_Module_Y_Scale_Init(TKel_Plot* Graph);
void Kel_Plot_TGC_Y_Scale_Init(TKel_Plot* Graph);
void Kel_Plot_Spectrum_Y_Scale_Init(TKel_Plot* Graph);
void Kel_Plot_Velocity_Y_Scale_Init(TKel_Plot* Graph);
void Kel_Plot_Frequency_Y_Scale_Init(TKel_Plot* Graph);
void Kel_Plot_MD_Depth_Scale_Init(TKel_Plot* Graph);
void Kel_Plot_MD_Echo_Scale_Init(TKel_Plot* Graph, int No_Tr);       // receiver 1..3
void Kel_Plot_MD_Frequency_Scale_Init(TKel_Plot* Graph, int No_Tr);  // receiver 1..3
void Kel_Plot_MD_Velocity_Scale_Init();                              // plots 1 to 3

// ---------------------------------------------------------------------------
// Time traces and beam-field plots

constexpr int Nb_Ft_Slots = 4;      // trace slots 1..4
constexpr int Ft_Point_Bytes = 4;   // one point: two 16-bit words (x pixel, y pixel)
constexpr int Ft_Max_Columns = 65535;

// Velocity-time trace of slot Nc (1..4): one cursor, fresh buffers, plot 2 repainted.
void Ini_Plot_Line_Vt(int Nc);
// Flow-time trace of slot Nc (1..4): two cursors bounding the section, fresh buffers.
void Ini_Plot_Line_Flow(int Nc);
// Beam-field plots for the current Usf_Mode.
void Ini_Plot_Usf();

// The display record a trace follows: 1, or with de-aliasing on 2 (corrected profile
// shown) or 3 (reference profile).
int Trace_Record();

// Reserves the two buffers of slot Nc for Lg_Axe_X pixel columns (releasing the old
// pair) and points Ptr_Draw and Ptr_Erase at their starts. No buffer (size 0) when
// Lg_Axe_X is not above 0 or the memory is refused.
void Reserve_Ft_Buffers(int Nc, int Lg_Axe_X);
void Release_Ft_Buffers(int Nc);
void Release_All_Ft_Buffers();  // shut-down
// Points each buffer of slot Nc holds (0: none).
int Ft_Capacity(int Nc);
// True when a whole point at Ptr lies inside one of the two buffers of slot Nc.
bool Ft_Point_In_Buffers(int Nc, const std::uint8_t* Ptr);
// Writes the point (X, Y), each held within 0..65535, at Ptr when it lies inside the
// buffers of slot Nc; false (nothing written) otherwise.
bool Ft_Write_Point(int Nc, std::uint8_t* Ptr, int X, int Y);
// Reads the point at Ptr when it lies inside the buffers of slot Nc; false otherwise.
bool Ft_Read_Point(int Nc, const std::uint8_t* Ptr, int& X, int& Y);

// ---------------------------------------------------------------------------
// Plot set-up by measured-data mode

// The curve kinds of Add_Orva_Curves and Initialize_Orva_Curve: "Velocity",
// "Frequency", "Echo", "Energy", "Module", "Phase", "TGC", "FFT".

// Resets the ten profile plots, the two vector plots and the curve store, releases
// the time filters and computes the shared X tables: Depths, Emi_Number, Depths_Tgc,
// Depths_Tgc_Custom, FFT_Velocities. Called first at every (re)configuration.
void Kel_Plot_Init();
// Lays out the plots of the current Measured_Data and declares its display curves for
// the current channel (the first channel of the group on a model-5000 group). A code
// the display does not know sets nothing up.
void Kel_Plot_Ini_Orva_Curves();
// The same once for all the channels the multiplexer walks, on one plot set whose
// axes span every channel.
void Kel_Plot_Init_Mpx_All_Display();

// Record Nf for channel No_Channel in Profil_Plot[No_Plot]: legends and units of the
// kind, in use (bit 0; bit 1 is left as it was), the plot's next free curve in the
// channel's colour over the kind's X values (gate, TGC-cell or spectrum). The count is
// cut to the X table and to the 2048 values of a record. Nothing for a record out of
// 1..20.
void Initialize_Orva_Curve(int Nf, int No_Channel, int No_Plot, const String& Curve_Type);
// The record(s) of one kind for channel Nc (or for every channel of the current
// model-5000 group) in Profil_Plot[No_Plot], from record Nf on; Nf advances by the
// records of one kind: 1, or with de-aliasing the uncorrected, corrected and (dual
// PRF in the modes that carry it) reference profiles. Records beyond 20 are not
// handed out.
void Add_Orva_Curves(int& Nf, int Nc, int No_Plot, const String& Curve_Type);

// Records of the multi-dimensional reconstruction: the receivers' Doppler-frequency
// curves Ns1..Ns3 and the computed outputs Nd1..Nd3, for two receivers (Mpx_Mode bit
// 3 clear; Ns3 and Nd3 are then left as they were) or three, by de-aliasing method.
void Curves_In_VIZ_MD(int& Ns1, int& Ns2, int& Ns3, int& Nd1, int& Nd2, int& Nd3);

// Puts Kel_Plot_Init and Kel_Plot_Ini_Orva_Curves into Engine_Services::Restart.
void Install_Services();

}  // namespace Kel_Init_Graph
