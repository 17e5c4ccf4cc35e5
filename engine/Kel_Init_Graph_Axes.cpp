// Plot layout and axis set-ups: each fills the scale of a plot's reference curve for
// one kind of quantity from the current acquisition parameters.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Engine_Services.h"
#include "engine/Kel_Init_Graph.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"

using namespace Orva_Data;

namespace Kel_Init_Graph {

namespace {

using Kel_Plot::TXY_Curve;

constexpr int Nb_Max_Profile_Plots = 10;
constexpr int Nb_Max_Vector_Plots = 2;

// Every axis set-up below writes into the reference curve of the plot, which carries the scale
// that the plot draws and drags.
TXY_Curve& Ref(TKel_Plot* Graph) { return Graph->XY_Curves[Graph->Ref_Curve()]; }

// Gate count usable as an index of Depths[1..1000].
int Gate_Index(int N) { return std::clamp(N, 1, Max_Gates); }

// The event calls the window's handler in force when it fires.
TNotifyEvent Handler(TNotifyEvent TPlot_Window_Services::*Member) {
  // Only the member pointer is captured, and Engine_Services::Window is read when the event fires,
  // so a handler set after the wiring is the one that runs; an empty handler makes the event do
  // nothing.
  return [Member](TObject* Sender) {
    const TNotifyEvent& F = Engine_Services::Window.*Member;
    if (F) F(Sender);
  };
}

// Turns on the Y arrows of the plot and sends their clicks to a pair of window handlers, such as
// scale up and scale down.
void Wire_Y_Arrows(TKel_Plot* Graph, TNotifyEvent TPlot_Window_Services::*Up,
                   TNotifyEvent TPlot_Window_Services::*Down) {
  Graph->SetActive_Y_Arrows(true);
  Graph->On_Arrow_Up_Click = Handler(Up);
  Graph->On_Arrow_Down_Click = Handler(Down);
}

// Makes the Y scale draggable: a drag reports Velocity_Offset_Changed and a double click reports
// Velocity_Offset_Clear. The velocity, frequency and multi-dimensional frequency axes use it.
void Wire_Velocity_Offset(TKel_Plot* Graph) {
  Graph->SetMovable_Y_Scale(true);
  Graph->On_Y_Scale_Changed = Handler(&TPlot_Window_Services::Velocity_Offset_Changed);
  Graph->On_Y_Scale_DblClick = Handler(&TPlot_Window_Services::Velocity_Offset_Clear);
}

// Display bit of the k-th channel (1..4) of the current group: bit 3 + k of its word.
bool Group_Channel_Shown(int Group, int k) {
  // For example, k = 1 tests bit 4 of the group's word and k = 4 tests bit 7.
  return (static_cast<std::uint32_t>(KEL5000_Group_Mode[Group]) >> (3 + k)) & 1u;
}

// Current_Group is held to 1..4, so KEL5000_Group_Mode[Group] and the channel numbers 4 x (Group -
// 1) + k (1..16) stay in range.
int Group_Index() { return std::clamp(Current_Group, 1, 4); }

// Block slots read for the group's channels.
constexpr int Slot_Scale_Angle = 15;
constexpr int Slot_Doppler_Angle = 20;
constexpr int Slot_Module_Scale = 21;
constexpr int Slot_Velocity_Offset = 22;

// Lays out plot i of n in the free area: stacked or side by side.
struct TPlace {
  // The pixel rectangle of one plot, as passed to SetBounds.
  int Left, Top, Width, Height;
};

// The free area runs from Area_Top over height H and from left L over width W, and is split into N
// shares. Only Count plots are placed (Count is at most N), and each one is handed to Place with
// its index, rectangle and orientation.
template <class Place_Fn>
void Lay_Out(int Mode, int N, int Area_Top, int H, int W, int L, int Count, Place_Fn Place) {
  // Bit 1 of Mode decides the layout: Mode 2 or 3 stacks the plots, while Mode 0 or 1 puts them
  // side by side.
  const bool Stacked = (static_cast<std::uint32_t>(Mode) >> 1) & 1u;
  TPlace P{L, Area_Top + 10, 0, 0};
  for (int i = 1; i <= Count; ++i) {
    if (Stacked) {
      // Each plot starts 20 pixels after the previous one ends. For example, with H = 600 and N =
      // 3, each height is 180 and the tops are Area_Top + 10, + 210 and + 410.
      if (i > 1) P.Top += P.Height + 20;
      P.Width = std::max(W - 20, 0);
      P.Height = std::max(H / N - 20, 0);
    } else {
      if (i > 1) P.Left += P.Width + 20;
      // For example, with W = 1000 and N = 4, each width is 230 and the lefts are L, L + 250, L +
      // 500 and L + 750.
      P.Width = std::max(W / N - 20, 0);
      P.Height = std::max(H - 20, 0);
    }
    Place(i, P, Stacked);
  }
}

}  // namespace

bool All_Channel_Display() {
  const auto M = static_cast<std::uint32_t>(Mpx_Mode);
  // Both bits must be set; the multiplexer running alone is not enough.
  return (M & (1u << 1)) && (M & (1u << 20));
}

// Only the low four bits of KEL5000_Mod_Fct1 are compared.
bool KEL5000_Group_Mode_On() { return Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1; }

void Size_Kel_Plot(int Mode, int Nb_Graphiques) {
  const TPlot_Area A = Engine_Services::Window.Plot_Area();
  const int N = std::clamp(Nb_Graphiques, 1, Nb_Max_Profile_Plots);
  int W = A.Client_Width, L = 10;
  const auto Mpx = static_cast<std::uint32_t>(Mpx_Mode);
  // The fast-access panel takes its width from the left of the area when Display_Info_Byte bit 2
  // is set, assisted mode is off and multiplexer bit 1 is clear. The multi-dimensional panel width
  // is used when multiplexer bit 2 is set.
  if ((Display_Info_Byte & 4) && !Assisted_Mode && !(Mpx & 2u)) {
    const int P = (Mpx & 4u) ? A.MD_Fast_Access_Width : A.Fast_Access_Width;
    W -= P;
    L = 10 + P;
  }
  Lay_Out(Mode, N, A.Menu_Bottom, A.Status_Top - A.Menu_Bottom, W, L, N, [N](int i, const TPlace& P, bool Stacked) {
    // An empty Profil_Plot entry is skipped, and the next plot still keeps its own place.
    TKel_Plot* G = Profil_Plot[i];
    if (!G) return;
    G->SetBounds(P.Left, P.Top, P.Width, P.Height);
    // At least one tick interval per axis, however many plots share the area.
    G->SetNb_Tics_X(Stacked ? 8 : std::max(8 / N, 1));
    G->SetNb_Tics_Y(Stacked ? std::max(8 / N, 1) : 8);
  });
}

void Size_Vectors_Plot(int Mode, int Nb_Graphiques) {
  const TPlot_Area A = Engine_Services::Window.Plot_Area();
  const int N = std::clamp(Nb_Graphiques, 1, Nb_Max_Profile_Plots);
  // The area is divided by the profile-plot count, but at most two vector plots are placed. With N
  // = 4, the two vector plots each take a quarter of the area.
  Lay_Out(Mode, N, A.Menu_Bottom, A.Status_Top - A.Menu_Bottom, A.Client_Width, 10, std::min(N, Nb_Max_Vector_Plots),
          [](int i, const TPlace& P, bool) {
            if (TVector_Plot* V = Engine_Services::Window.Vectors_Plot(i)) V->SetBounds(P.Left, P.Top, P.Width, P.Height);
          });
}

void Kel_Plot_Depth_X_Scale_Init(TKel_Plot* Graph) {
  if (!Graph) return;
  TXY_Curve& R = Ref(Graph);
  R.Legende_X = "Depth mm";
  // The all-channel display shows the extremes over every channel, and that scale cannot be
  // dragged.
  if (All_Channel_Display()) {
    R.Vmin_X = Finite(X_Min_Extreme);
    R.Range_X = Finite(X_Range_Extreme);
    Graph->SetMovable_X_Scale(false);
    return;
  }
  // The axis runs from the first gate to the last gate. Gate_Index keeps Nb_Gates inside the
  // Depths table.
  R.Vmin_X = Finite(Depths[1]);
  R.Range_X = Finite(Depths[Gate_Index(Nb_Gates)] - Depths[1]);
  if (Cine_Mode) {
    Graph->SetMovable_X_Scale(false);
    return;
  }
  // Dragging the depth scale moves the first gate, within the depths the listening
  // time reaches.
  Graph->SetMovable_X_Scale(true);
  // D is Sound_Speed x (period in ns - analog delay - dead time in ns) / 2,000,000. For example,
  // with Sound_Speed 1480, T = 1000, no delay and no dead time, 1480 x 1,000,000 / 2,000,000 gives
  // D = 740.
  const double T = Assisted_Mode ? Prf_Periode_Max_us : Prf_Periode_us;
  const double Span = static_cast<double>(Nb_Gates) * Resolution_mm;
  const double D =
      std::nearbyint(static_cast<double>(Sound_Speed) * (T * 1000.0 - Retard_analog_ns - 1000.0 * Temps_Mort_Entre_Tir_us) /
                     2'000'000.0);
  R.Scale_X_Min = Finite(Premier_Canal_mm_Min);
  R.Scale_X_Range = Finite(Span);
  // This is the farthest drag of the first gate that keeps the whole span of gates inside D. For
  // example, with D = 740 and 100 gates of 0.5 mm, the limit is 690.
  R.Scale_X_Max = Finite(D - Span);
  Graph->On_X_Scale_Changed = Handler(&TPlot_Window_Services::Move_First_Gate);
  Graph->On_X_Scale_DblClick = Handler(&TPlot_Window_Services::First_Gate_Origin);
}

void Kel_Plot_Velocity_X_Scale_Init(TKel_Plot* Graph) {
  if (!Graph) return;
  TXY_Curve& R = Ref(Graph);
  // N is cut so that FFT_Velocities[N] stays inside the table; the axis starts at index 1.
  const int N = std::clamp(Nb_Tir_FFT, 1, static_cast<int>(FFT_Velocities.size()) - 1);
  R.Legende_X = "Velocity mm/s";
  R.Vmin_X = Finite(FFT_Velocities[1]);
  R.Range_X = Finite(FFT_Velocities[N] - FFT_Velocities[1]);
  Graph->SetMovable_X_Scale(false);
}

void Kel_Plot_Depth_TGC_X_Scale_Init(TKel_Plot* Graph) {
  if (!Graph) return;
  TXY_Curve& R = Ref(Graph);
  R.Legende_X = "Depth mm";
  // With no TGC cells the range is 0, which the plot takes as 1.
  if (Depths_Tgc.empty()) {
    R.Vmin_X = 0;
    R.Range_X = 0;
  } else {
    // Depths_Tgc starts at index 0, so 64 cells end at index 63, cut to the size of the table.
    const int Last = std::clamp(Nb_Tgc_Cells - 1, 0, static_cast<int>(Depths_Tgc.size()) - 1);
    R.Vmin_X = Finite(Depths_Tgc[0]);
    R.Range_X = Finite(Depths_Tgc[Last] - Depths_Tgc[0]);
  }
  Graph->SetMovable_X_Scale(false);
}

void Kel_Plot_Module_Y_Scale_Init(TKel_Plot* Graph) {
  if (!Graph) return;
  TXY_Curve& R = Ref(Graph);
  Graph->SetNb_Tics_Y(8);
  // Measured_Data codes 2, 31 and 39 are labelled as energy; every other code is labelled as echo.
  R.Legende_Y = (Measured_Data == 2 || Measured_Data == 31 || Measured_Data == 39) ? "Energy amplitude" : "Echo amplitude";
  R.Vmin_Y = 0;
  if (KEL5000_Group_Mode_On()) {
    // The largest amplitude scale among the group's displayed channels.
    const int Group = Group_Index();
    // If no channel of the group is shown, Largest stays 0 and the plot takes that range as 1.
    Integer Largest = 0;
    for (int k = 1; k <= 4; ++k)
      if (Group_Channel_Shown(Group, k))
        Largest = std::max(Largest, Parameter::Read_Para_Slot(4 * (Group - 1) + k, Slot_Module_Scale));
    R.Range_Y = Largest;
    Wire_Y_Arrows(Graph, &TPlot_Window_Services::Module_Scale_Up, &TPlot_Window_Services::Module_Scale_Down);
  } else if (All_Channel_Display()) {
    R.Range_Y = Finite(Ym_Range_Extreme);
    Graph->SetActive_Y_Arrows(false);
    Graph->SetMovable_Y_Scale(false);
  } else {
    // With a single channel, the range is Module_Scale, and the arrows stay live except in
    // Cine_Mode.
    R.Range_Y = Module_Scale;
    Graph->SetMovable_Y_Scale(false);
    if (Cine_Mode)
      Graph->SetActive_Y_Arrows(false);
    else
      Wire_Y_Arrows(Graph, &TPlot_Window_Services::Module_Scale_Up, &TPlot_Window_Services::Module_Scale_Down);
  }
}

void Kel_Plot_TGC_Y_Scale_Init(TKel_Plot* Graph) {
  if (!Graph) return;
  TXY_Curve& R = Ref(Graph);
  Graph->SetNb_Tics_Y(8);
  R.Legende_Y = "TGC [dB]";
  // A fixed window from -40 to +40 dB.
  R.Vmin_Y = -40;
  R.Range_Y = 80;
  Graph->SetActive_Y_Arrows(false);
}

void Kel_Plot_Spectrum_Y_Scale_Init(TKel_Plot* Graph) {
  if (!Graph) return;
  TXY_Curve& R = Ref(Graph);
  Graph->XY_Curves[1].Legende_Y = "Power spectrum dBm";
  Graph->SetNb_Tics_Y(8);
  // The axis runs from -50 - gain up to FFT_Scale_Pmax - gain. For example, a gain of 10 and Pmax
  // 0 give -60 to -10.
  R.Vmin_Y = -50.0 - Over_All_Gain_dB;
  R.Range_Y = static_cast<double>(FFT_Scale_Pmax) + 50.0;
  Graph->SetMovable_Y_Scale(false);
  if (Cine_Mode)
    Graph->SetActive_Y_Arrows(false);
  else
    Wire_Y_Arrows(Graph, &TPlot_Window_Services::FFT_Scale_Up, &TPlot_Window_Services::FFT_Scale_Down);
}

namespace {

// Velocity window of the current channel: from -(offset / 128 + 1) x V over 2 x V.
void Offset_Window(TXY_Curve& R, double V) {
  // For example, with V = 500 an offset of 0 gives -500 to 500, and an offset of 64 gives -750 to
  // 250. Dragging is limited to ±2V.
  R.Vmin_Y = Finite(-(Velocity_Offset / 128.0 + 1.0) * V);
  R.Range_Y = Finite(2.0 * V);
  R.Scale_Y_Min = Finite(-2.0 * V);
  R.Scale_Y_Max = Finite(2.0 * V);
  R.Scale_Y_Range = Finite(2.0 * V);
}

// The axis of a model-5000 group covers the velocity windows of its displayed
// channels. False when no displayed channel has a usable window.
bool Group_Velocity_Window(TXY_Curve& R) {
  const int Group = Group_Index();
  // When bit 0 of Aliasing_Ctrl_1 is set, the period used is the difference between the de-aliased
  // period and Prf_Periode_us.
  const bool Dual_Prf = Aliasing_Ctrl_1 & 1;
  const double Prf = Dual_Prf ? static_cast<double>(Prf_Periode_us_Dealiazed) - Prf_Periode_us : Prf_Periode_us;
  double Vlo = 1'000'000, Vhi = -1'000'000, Wmax = 0;
  bool Any = false;
  for (int k = 1; k <= 4; ++k) {
    if (!Group_Channel_Shown(Group, k)) continue;
    const int Ch = 4 * (Group - 1) + k;
    const double Angle = Parameter::Read_Para_Slot(Ch, Slot_Doppler_Angle) * std::numbers::pi / 180.0;
    // Each channel's value comes from its slot 15 x 1000 x Sound_Speed, divided by (period x 4π x
    // Freq_Emi x cos of its slot-20 angle in degrees).
    const double Vny = Parameter::Read_Para_Slot(Ch, Slot_Scale_Angle) * 1000.0 * Sound_Speed /
                       (Prf * 4.0 * std::numbers::pi * Freq_Emi * std::cos(Angle));
    if (!std::isfinite(Vny)) continue;  // a zero period, frequency or cosine
    // Each channel's window is placed by its own offset slot, with the same formula as
    // Offset_Window.
    const double Low = -(Parameter::Read_Para_Slot(Ch, Slot_Velocity_Offset) / 128.0 + 1.0) * Vny;
    Vlo = std::min(Vlo, Low);
    Vhi = std::max(Vhi, Low + 2.0 * Vny);
    Wmax = std::max(Wmax, 2.0 * Vny);
    Any = true;
  }
  if (!Any) return false;
  // The axis is the union of the channel windows. For example, windows of -500 to 500 and -750 to
  // 250 give Vmin -750 and range 1250.
  R.Vmin_Y = Vlo;
  R.Range_Y = Vhi - Vlo;
  R.Scale_Y_Min = -Wmax;
  R.Scale_Y_Max = Wmax;
  R.Scale_Y_Range = Wmax;
  return true;
}

}  // namespace

void Kel_Plot_Velocity_Y_Scale_Init(TKel_Plot* Graph) {
  if (!Graph) return;
  TXY_Curve& R = Ref(Graph);
  Graph->SetNb_Tics_Y(8);
  R.Legende_Y = "Velocity mm/s";
  // The group window is tried first. If no shown channel gives a finite value, the all-channel or
  // single-channel case is used instead.
  if (KEL5000_Group_Mode_On() && Group_Velocity_Window(R)) {
    Wire_Velocity_Offset(Graph);
  } else if (All_Channel_Display()) {
    R.Vmin_Y = Finite(Yv_Min_Extreme);
    R.Range_Y = Finite(Yv_Range_Extreme);
    Graph->SetMovable_Y_Scale(false);
  } else {
    // V is Velocity_Prf / 100.
    Offset_Window(R, Velocity_Prf / 100.0);
    Graph->SetActive_Y_Arrows(false);
    Wire_Velocity_Offset(Graph);
  }
}

void Kel_Plot_Frequency_Y_Scale_Init(TKel_Plot* Graph) {
  if (!Graph) return;
  TXY_Curve& R = Ref(Graph);
  Graph->SetNb_Tics_Y(8);
  R.Legende_Y = "Frequency Hz";
  if (All_Channel_Display()) {
    R.Vmin_Y = Finite(Yf_Min_Extreme);
    R.Range_Y = Finite(Yf_Range_Extreme);
    Graph->SetMovable_Y_Scale(false);
    return;
  }
  // Drag limits in Hz, like the axis, so that a drag spans what the axis shows.
  Offset_Window(R, Doppler_Frequency_Prf);
  Graph->SetActive_Y_Arrows(false);
  Wire_Velocity_Offset(Graph);
}

void Kel_Plot_MD_Depth_Scale_Init(TKel_Plot* Graph) {
  if (!Graph) return;
  TXY_Curve& R = Ref(Graph);
  R.Legende_X = "Depth mm";
  R.Vmin_X = Finite(MD_Depths[1]);
  // The same gate cut as the depth axis, applied here to the multi-dimensional depth table.
  R.Range_X = Finite(MD_Depths[Gate_Index(Nb_Gates)] - MD_Depths[1]);
  Graph->SetMovable_X_Scale(false);
}

void Kel_Plot_MD_Echo_Scale_Init(TKel_Plot* Graph, int No_Tr) {
  if (!Graph || No_Tr < 1 || No_Tr > 3) return;
  TXY_Curve& R = Ref(Graph);
  Graph->SetNb_Tics_Y(8);
  Wire_Y_Arrows(Graph, &TPlot_Window_Services::Module_Scale_Up, &TPlot_Window_Services::Module_Scale_Down);
  Graph->SetMovable_Y_Scale(false);
  R.Legende_Y = "REC" + IntToStr(No_Tr) + " Module";
  R.Vmin_Y = 0;
  const Integer Scale[] = {MD_Module_Scale_Tr1, MD_Module_Scale_Tr2, MD_Module_Scale_Tr3};
  // No_Tr was checked against 1..3 above, so the index is 0..2.
  R.Range_Y = Scale[No_Tr - 1];
}

void Kel_Plot_MD_Frequency_Scale_Init(TKel_Plot* Graph, int No_Tr) {
  if (!Graph || No_Tr < 1 || No_Tr > 3) return;
  TXY_Curve& R = Ref(Graph);
  // Only bits 0, 2 and 3 are kept. A value of 1 selects the de-aliased conversion factors, and 5
  // multiplies the limits by bits 24..27 of Aliasing_Ctrl_2.
  const int Correction = Aliasing_Ctrl_1 & 13;
  const double Per_Code[] = {Coded_Value_To_Frequency_For_Tr1, Coded_Value_To_Frequency_For_Tr2,
                             Coded_Value_To_Frequency_For_Tr3};
  const double Per_Code_Dealiazed[] = {Coded_Value_To_Frequency_Dealiazed_TR1, Coded_Value_To_Frequency_Dealiazed_TR2,
                                       Coded_Value_To_Frequency_Dealiazed_TR3};
  const Integer Offset[] = {Tr1_Frequency_Offset, Tr2_Frequency_Offset, Tr3_Frequency_Offset};
  const double C = Finite(Correction == 1 ? Per_Code_Dealiazed[No_Tr - 1] : Per_Code[No_Tr - 1]);
  const double O = Offset[No_Tr - 1];
  // Codes -127..127 are shifted by the receiver offset. For example, with C = 2, an offset of 0
  // gives -254 to 254, and an offset of 27 gives -308 to 200.
  double Fmax = (127.0 - O) * C, Fmin = (-127.0 - O) * C;
  if (Correction == 5) {
    const double m = (static_cast<std::uint32_t>(Aliasing_Ctrl_2) >> 24) & 15u;
    Fmax *= m;
    Fmin *= m;
  }
  R.Legende_Y = "REC" + IntToStr(No_Tr) + " Frequency [Hz]";
  R.Vmin_Y = Fmin;
  R.Range_Y = Fmax - Fmin;
  if (Assisted_Mode)
    Graph->SetActive_Y_Arrows(false);
  else
    Wire_Y_Arrows(Graph, &TPlot_Window_Services::MD_Scale_Angle_Up, &TPlot_Window_Services::MD_Scale_Angle_Down);
  // Dragging is limited to ±255 codes converted to Hz.
  R.Scale_Y_Min = -255.0 * C;
  R.Scale_Y_Max = 255.0 * C;
  R.Scale_Y_Range = 255.0 * C;
  Wire_Velocity_Offset(Graph);
}

void Kel_Plot_MD_Velocity_Scale_Init() {
  const auto M = static_cast<std::uint32_t>(Mpx_Mode);
  // Two receivers only when bit 2 is set and bit 3 is clear. Otherwise Vx, Vy and Vz go on plots 1
  // to 3.
  const bool Two_Receivers = (M & 4u) && !(M & 8u);
  struct TComponent_Axis {
    const char* Legende;
    Integer Scale;
  };
  const TComponent_Axis Two[] = {{"Vy mm/s", MD_Vy_Scale}, {"Vz mm/s", MD_Vz_Scale}};
  const TComponent_Axis Three[] = {{"Vx mm/s", MD_Vx_Scale}, {"Vy mm/s", MD_Vy_Scale}, {"Vz mm/s", MD_Vz_Scale}};
  const std::span<const TComponent_Axis> Axes = Two_Receivers ? std::span<const TComponent_Axis>(Two)
                                                              : std::span<const TComponent_Axis>(Three);
  for (std::size_t i = 0; i < Axes.size(); ++i) {
    TKel_Plot* G = Profil_Plot[i + 1];
    if (!G) continue;
    TXY_Curve& R = Ref(G);
    R.Legende_Y = Axes[i].Legende;
    // A symmetric window of ±0.1 x Scale. For example, a scale of 1000 gives -100 to 100.
    R.Vmin_Y = -0.1 * Axes[i].Scale;
    R.Range_Y = 0.2 * Axes[i].Scale;
    G->SetMovable_Y_Scale(false);
    G->SetActive_Y_Arrows(false);
  }
}

}  // namespace Kel_Init_Graph
