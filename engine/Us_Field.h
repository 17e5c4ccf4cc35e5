// Us_Field: the beam-field measurement tool.
//
// A transducer's field is measured slice by slice. Within a slice the depth stays
// fixed while the operator steps the set-up sideways through the beam and hits the
// space bar at each position; the point takes the strongest echo found close to that
// depth. Each finished slice gets its -6 dB width; together the slices give the
// beam's half divergence angle and how the slice peak drops with depth.
//
// The slices live in one store of 250,000 32-bit words (Ptr_Usf_Base), one after the
// other in increasing depth and ended by the word -1 where the next depth would
// stand. A slice is 16 header words followed by n (position, amplitude) pairs:
//   0 depth (mm)  1 n  2 Usf_Width (1/10 mm)  3 Usf_Step (1/100 mm)  4 Usf_Xorg
//   5 Usf_Yorg  6 Freq_Emi  7 US_Power_Level  8 Burst_Length  9 Width_6dB (1/100 mm)
//   10 Prf_Periode_us  11 gain (dB)  12 Module_Scale  13..15 0
//   16 + 2(i - 1) position of point i (1/100 mm)  17 + 2(i - 1) amplitude (uV)
// A ".UFD" file holds the filled part of the store, unchanged.
//
// Every walk through the store checks each header before it steps over it: a slice
// of 1..10000 points that lies, with the end marker behind it, inside the store. A
// store read from a file is checked whole before it is shown; a new slice is refused
// when its points do not fit the working arrays or the store.
//
// The tool reaches the operator window through Us_Field::Window (defaults find the
// controls by name on Panels::Host_Form()), the plots through Profil_Plot[1..2], the
// message panel through Services::Info and the ".UFD" reader through Services::File.
// Install_Services() links the tool into the engine's plot set-up and acquisition
// loop; start-up calls it once.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "state/Orva_Data.h"

namespace Us_Field {

constexpr int Usf_Store_Bytes = 1000000;
constexpr int Usf_Store_Words = Usf_Store_Bytes / 4;
constexpr int Usf_Head_Words = 16;
// Points of a slice, and slices in the store: the working arrays hold 10000.
constexpr int Usf_Max_Points = 10000;
constexpr int Usf_Max_Slices = 10000;

// ---- the tool's working state (besides Usf_Mode, Ptr_Usf_Base, Ptr_Usf_Slice,
// USF_Slice_Depth, Usf_Width, Usf_Step, Usf_Xorg, Usf_Yorg, Usf_Slice_Nb_Couplets,
// Usf_Nb_Coupes, Usf_Xpos, Usf_Xpos_Inv and Usf_Saved_Done of Orva_Data) ----

// Where the next point pair of the slice being measured goes.
extern std::uint8_t* Ptr_Usf_Current;
extern Integer Usf_Cnt_Points;  // points taken so far in the slice being measured
// 1..10000: depths of the slices (mm), amplitudes of the current slice (uV) and the
// same divided by the slice's largest amplitude.
extern std::array<Double, Usf_Max_Points + 1> Usf_Ypos, Usf_Amp, Usf_Amp_Norm;
extern Double Amp_Max_In_Slice;  // largest amplitude of the current slice
extern Double Usf_Cst_AD_uv;     // uV per A/D unit at the slice's gain
extern Integer Usf_Tgc;          // gain (dB) of the slice shown
extern Integer Width_6dB;        // -6 dB width of the current slice, 1/100 mm
extern Double Depth_6dB_N, Depth_6dB_P;  // left and right -6 dB edges, mm
extern Double Usf_Amp_Max;               // strongest slice peak (attenuation)
extern String Usf_Div_Demi_Angle;        // half divergence angle (degrees) as shown

// ---- the operator window's controls of the tool ----
// Pnl_Usf_Main, Pnl_Usf_Reduced (panels), Lbl_Usf_Add, Lbl_Usf_File (labels),
// List_Usf_Slices (one line per slice, its depth), Btn_Show_Cursors.
struct TUsf_Window {
  // Panels::Show_Panel / Hide_Panel of the named panel.
  std::function<void(const String& Panel_Name)> Show_Panel;
  std::function<void(const String& Panel_Name)> Hide_Panel;
  std::function<void(const String& Name, bool Visible)> Show_Control;
  std::function<void(const String& Label_Name, const String& Text)> Set_Caption;
  // List_Usf_Slices: the lines replaced (no line selected), a line selected (0-based,
  // -1 none).
  std::function<void(const std::vector<String>& Lines)> Set_Slice_List;
  std::function<void(int Index)> Select_Slice_Line;
  // Btn_Show_Cursors set to off and its change handler run.
  std::function<void()> Btn_Show_Cursors_Off;

  TUsf_Window();
};
extern TUsf_Window Window;
void Reset_Window();  // back to the defaults (tests)

// ---- operations ----

// Starts the tool: a new empty store, acquisition settings for the field measurement,
// Measured_Data := 6, the slice set-up. 0, or -1 when the store cannot be reserved.
int Usf_Init();
// Slice set-up for USF_Slice_Depth with the current width and step (Usf_Mode := 0).
void Usf_Ini_Measure();
// Starts measuring the slice at USF_Slice_Depth (Usf_Mode := 1): 0, or -1 refused
// (the operator keeps a slice already measured at that depth, the slice does not fit
// the store, or there is no store).
int Usf_Add_Slice();
// Takes the point at the current lateral position; the last point completes the slice.
void Usf_Add_Point();
// Shows the slices of a store the file reader has filled (Usf_Mode := 2).
void Usf_Ini_Visualisation();
// Makes the slice of depth Z the current one and puts its settings back in force.
void Usf_Select_Slice(int Z);
// Removes the slice of depth |Z| (asks first when Z > 0): 0 none, 1 removed, -1 kept.
int Usf_Remove_Slice_if_Exist(int Z);
void Usf_Compute_Width_6dB();
void Usf_Show_Width_6dB();
void Usf_Compute_Div();
void Usf_Compute_Attenuation();
// Leaves the tool: 0 left, -1 the operator stays.
int Usf_Exit();
// The program ends inside the tool: its panels go, with no question.
void Usf_Close_Panels();

// Acquisition loop, Measured_Data 6: the largest echo of the profile (A/D units) as
// the amplitude of the point about to be taken (mode 1); the finished slice with its
// -6 dB width (mode 2); divergence or attenuation (modes 3, 4).
void Usf_Point_Amplitude(double Max_Value);
void Usf_Draw_Slice();
void Usf_Draw_Slices(int Mode);

// The beam-field branch of the file choice: Usf_Init, the ".UFD" reader
// (Services::File.Read_UFD_File), the store checked, Usf_Ini_Visualisation.
// 0 shown; -1 no store; the reader's own negative result; -3 a damaged store (a
// message is shown and the store is emptied).
int Usf_Recall_From_File();
// The same into the store the tool's entry has reserved (Usf_Init done).
int Usf_Read_File();

// ---- the store ----

// True when a slice of Nb_Couplets points (1..10000) whose header starts at word
// Word_Offset fits the store together with the end marker behind it. The file
// reader checks every slice header with it before it copies the slice's points.
bool Usf_Slice_Fits(std::int64_t Word_Offset, std::int64_t Nb_Couplets);
// Number of slices of a well-formed store, -1 when there is no store or it is
// damaged (a header out of bounds, a negative depth, more than 10000 slices, no end
// marker).
int Usf_Check_Store();
// Words of the store before its end marker (what the ".UFD" writer saves); -1 when
// there is no store or it is damaged.
int Usf_Store_Used_Words();

// Fills Engine_Services::Links (Usf_Compute_Div, Usf_Compute_Attenuation) and the
// beam-field members of Engine_Services::Acq_Links. Start-up calls it once.
void Install_Services();

}  // namespace Us_Field
