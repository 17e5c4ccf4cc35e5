// Plot set-up by measured-data mode: before every (re)start of acquisition the plots
// are reset, the shared X tables computed, and the plots, axes and display curves of
// the measured-data code laid out.
//
// Records are numbered from 1 by the counter Nf. Each channel's records are
// consecutive, starting at First_Orva_Curve[channel], except in model 5000's group
// mode, where the group's channels alternate with stride Nb_Curves_For_Channel. The
// multi-dimensional modes place their receivers' Doppler-frequency curves and their
// computed outputs where the reconstruction (Curves_In_VIZ_MD) reads and writes them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/Engine_Services.h"
#include "engine/Filters.h"
#include "engine/Kel_Init_Graph.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Uti.h"

using namespace Orva_Data;

namespace Kel_Init_Graph {

namespace {

using Kel_Plot::TXY_Curve;

constexpr int Nb_Profile_Plots = 10;
constexpr int Nb_Vector_Plots = 2;
constexpr int Font_Height_Plot = 14;    // value and legend fonts of the profile plots
constexpr int Font_Height_Vectors = 20;  // label font of the vector plots
constexpr TColor Custom_Tgc_Color = 0x0000FFFF;
// The cursors bounding the custom gain range: the first gate red, the last blue (the
// colours the panel's help names, whatever the channel colours are).
constexpr TColor Custom_Tgc_From_Color = 0x000000FF;
constexpr TColor Custom_Tgc_To_Color = 0x00FF0000;
// A gain table longer than this is taken as damaged and not extended.
constexpr int Max_Tgc_Cells = 65536;

bool Bit(Integer Word, int n) { return (static_cast<std::uint32_t>(Word) >> n) & 1u; }

TKel_Plot* Plot(int i) { return (i >= 1 && i <= Nb_Profile_Plots) ? Profil_Plot[i] : nullptr; }

TXY_Curve& Ref(TKel_Plot* G) { return G->XY_Curves[G->Ref_Curve()]; }

bool Valid_Channel(int Channel) { return Channel >= 1 && Channel <= Nb_Curve_Channels; }

// Gate count usable as an index of Depths[1..1000] and MD_Depths[1..1000].
int Gates() { return std::clamp(Nb_Gates, 1, Max_Gates); }

TColor Channel_Color(int Channel) {
  return Color_Channel[std::clamp(Channel, 1, static_cast<int>(Color_Channel.size()) - 1)];
}

// X values from entry 1 of a 1-based table (entry 0 unused), n of them at most.
template <std::size_t N>
std::span<const double> From_1(const std::array<double, N>& Table, int n) {
  return std::span<const double>(Table).subspan(1, std::clamp<std::size_t>(n, 0, N - 1));
}

std::span<const double> Gate_Depths() {
  return From_1(Bit(Mpx_Mode, 2) ? MD_Depths : Depths, Max_Gates);
}

// ---- de-aliasing and groups ----

bool Dealiasing_On() { return Bit(Aliasing_Ctrl_1, 0); }

// Records of one curve kind with de-aliasing: uncorrected, corrected and, with the
// dual-PRF method in the modes whose records carry a reference profile, reference.
int Records_Per_Kind() {
  if (!Dealiasing_On()) return 1;
  switch (Measured_Data) {
    case 0: case 30: case 31: case 40: case 42: case 43: case 60: case 62: case 63:
      return (Aliasing_Ctrl_1 & 12) == 0 ? 3 : 2;
    default:
      return 2;
  }
}

// Extra records per channel: a with the dual-PRF correction, b with the jump correction.
int Extra(int a, int b) {
  switch (Aliasing_Ctrl_1 & 13) {
    case 1: return a;
    case 5: return b;
    default: return 0;
  }
}

int Group_Index() { return std::clamp(Current_Group, 1, 4); }
Integer Group_Word() { return KEL5000_Group_Mode[Group_Index()]; }

void Set_Nb_Curves(int Channel, int Nb) {
  if (Valid_Channel(Channel)) Nb_Curves_For_Channel[Channel] = std::clamp(Nb, 0, Nb_Orva_Curves);
}

// First_Orva_Curve[Channel] := Nf when it is still 0 and Nf is a record.
void First_Curve_If_None(int Channel, int Nf) {
  if (Valid_Channel(Channel) && First_Orva_Curve[Channel] == 0 && Valid_Orva_Curve(Nf))
    First_Orva_Curve[Channel] = Nf;
}

void Show_Record(int Nf) {
  if (Valid_Orva_Curve(Nf)) Orva_Curves[Nf].Status |= St_Displayed;
}

// ---- plots ----

void Reset_Profile_Plot(TKel_Plot* G) {
  G->SetVisible(false);
  G->Font_Value()->SetHeight(-Font_Height_Plot);
  G->Font_Legende()->SetHeight(-Font_Height_Plot);
  G->SetColor_Ground(Profil_Plot_Color_Ground);
  G->SetColor_Axe(Profil_Plot_Color_Axe);
  G->SetColor_Text(Profil_Plot_Color_Text);
  G->SetRef_Curve(1);
  G->SetShow_X_Value_Label(true);
  G->SetShow_Y_Value_Label(true);
  G->SetShow_X_Grid(true);
  G->SetShow_Y_Grid(true);
}

void Fixed_Y(TKel_Plot* G) {
  G->SetActive_Y_Arrows(false);
  G->SetMovable_Y_Scale(false);
}

void Fixed_XY(TKel_Plot* G) {
  Fixed_Y(G);
  G->SetMovable_X_Scale(false);
}

void Show(TKel_Plot* G) {
  G->Resize();
  G->SetVisible(true);
}

void Lay_Out(int N) {
  Nb_Graphiques = N;
  Size_Kel_Plot(Display_Mode, N);
}

// Plot i: X and Y axis set-ups, Resize, shown.
template <class Fx, class Fy>
void Set_Up_Plot(int i, Fx X_Axis, Fy Y_Axis) {
  TKel_Plot* G = Plot(i);
  if (!G) return;
  X_Axis(G);
  Y_Axis(G);
  Show(G);
}

// Width of a plot laid out alone over the operator window.
int Client_Width() { return Engine_Services::Window.Plot_Area().Client_Width; }

// A plot alone over the rest of the window's width, from where the layout put its left
// edge (beside the fast-access panel when that is shown) to 20 pixels short of the
// window's right edge: its last depth label stays inside the window.
void Whole_Width(TKel_Plot* G) { G->SetWidth(std::max(Client_Width() - G->Left() - 20, 0)); }

// Time span in ms of a time trace in playback: the time stamp of the last record of
// the block shown, plus 1.
void Playback_Time_Scale() {
  Uti::TMem_Cursor C = Uti::Block_Cursor(No_Block);
  if (C.Ptr) Uti::Point_To_Previous_Profile_In_Block(C, 1);
  const double Stamp = C.Ptr ? Uti::Read_Time_Stamp(C.Ptr) : 0.0;
  FT_Time_Scale = static_cast<Integer>(std::clamp(std::nearbyint(Finite(Stamp)), -1.0e9, 1.0e9)) + 1;
}

// Plot 2 of the time traces: seconds across, Y from Vmin over Range.
void Time_Trace_Plot(const char* Legende_Y, double Vmin, double Range) {
  TKel_Plot* G = Plot(2);
  if (!G) return;
  TXY_Curve& R = Ref(G);
  Fixed_XY(G);
  R.Legende_X = "Time [s]";
  if (Legende_Y) R.Legende_Y = Legende_Y;
  R.Vmin_X = 0;
  if (Cine_Mode) Playback_Time_Scale();
  R.Range_X = FT_Time_Scale / 1000.0;
  R.Vmin_Y = Finite(Vmin);
  R.Range_Y = Finite(Range);
  G->SetVisible(true);
  G->Resize();
}

void Velocity_Time_Plot() {
  const double V = Velocity_Prf / 100.0;
  Time_Trace_Plot("Velocity mm/s", -(Velocity_Offset / 128.0 + 1.0) * V, 2.0 * V);
}

void Flow_Time_Plot() {
  const char* Legende = nullptr;  // another unit leaves the title as it was
  switch (Ctrl_Flow_Rate & 15) {
    case 0: Legende = "Flow rate ml/min"; break;
    case 1: Legende = "Flow rate ml/s"; break;
    case 2: Legende = "Flow rate dl/s"; break;
    default: break;
  }
  Time_Trace_Plot(Legende, -static_cast<double>(Flow_Scale), 2.0 * Flow_Scale);
}

// Pixel mapping of the histogram image from plot 2 as laid out: class c (1..N) at row
// K1 x c - K2 from the top of the axis to one cell above its bottom, gate g (1..M) at
// column K3 x g - K4 from the origin to one cell before the axis end.
void Histogram_Mapping() {
  TKel_Plot* G = Plot(2);
  if (!G) return;
  const int N = std::max(Histo_Nb_Classes, 1), M = Gates();
  const double Xorg = G->Xorg(), Yorg = G->Yorg();
  Histo_Dx = static_cast<double>(G->Lg_Axe_X()) / M;
  Histo_Dy = static_cast<double>(G->Lg_Axe_Y()) / N;
  const double T = Yorg - G->Lg_Axe_Y();
  const double B = Yorg - std::nearbyint(Histo_Dy);
  const double R = Xorg + G->Lg_Axe_X() - std::nearbyint(Histo_Dx);
  // One class (or one gate) sits at the first row (column).
  Histo_K1 = N > 1 ? (B - T) / (N - 1) : 0.0;
  Histo_K2 = N > 1 ? (B - N * T) / (N - 1) : -T;
  Histo_K3 = M > 1 ? (R - Xorg) / (M - 1) : 0.0;
  Histo_K4 = M > 1 ? (R - M * Xorg) / (M - 1) : -Xorg;
  const TXY_Curve& Rc = Ref(G);
  Histo_Vmin = Rc.Vmin_Y;
  Histo_Vmax = Histo_Vmin + Rc.Range_Y;
  Histo_Cell_Size = (Histo_Vmax - Histo_Vmin) / N;
}

// Time-space history on plot 2: one column per profile across the plot, depth upward.
void History_Plot() {
  TKel_Plot* G = Plot(2);
  if (!G) return;
  G->SetVisible(true);
  G->Resize();
  // At least one profile, however narrow the plot.
  History_Nb_Profiles = std::clamp(G->Lg_Axe_X(), 1, static_cast<int>(History_Time.size()) - 1);
  History_Time_Scale = static_cast<double>(static_cast<std::int64_t>(Approx_TBP_us) * History_Nb_Profiles) / 1000.0;
  for (int i = 1; i <= History_Nb_Profiles; ++i) History_Time[i] = (i - 1) * static_cast<double>(Approx_TBP_us) / 1000.0;
  History_Indice = 1;
  Lg_Color_Plot = std::max(G->Lg_Axe_Y() / Gates(), 1);
  TXY_Curve& R = Ref(G);
  R.Legende_X = "Time [ms]";
  R.Vmin_X = History_Time[1];
  R.Range_X = History_Time[History_Nb_Profiles] - History_Time[1];
  R.Legende_Y = "Depth [mm] ";
  R.Vmin_Y = Depths[1];
  R.Range_Y = Finite(Depths[Gates()] - Depths[1]);
  Fixed_XY(G);
  G->Resize();
}

// ---- the rows of the modes that are not plain curve lists ----

// Sound-speed measurement (4): echo or phase of the gates, by Sound_Speed_Mode_Fct.
void Sound_Speed_Set_Up(int Ch, int& Nf) {
  Lay_Out(1);
  TKel_Plot* G = Plot(1);
  if (!G) return;
  const bool Echo = Sound_Speed_Mode_Fct == 1, Phase = Sound_Speed_Mode_Fct == 2;
  if (Echo || Phase) {
    Kel_Plot_Depth_X_Scale_Init(G);
    TXY_Curve& R = Ref(G);
    R.Legende_Y = Echo ? "Echo" : "Phase shift";
    G->SetNb_Tics_Y(8);
    R.Vmin_Y = Echo ? 0 : -180;
    R.Range_Y = Echo ? AD_Vmax : 360;
    Fixed_Y(G);
    G->SetWidth(std::max((Client_Width() - 30) / 2, 0));
    G->Resize();
    if (Valid_Orva_Curve(Nf)) {
      TOrva_Curves& C = Orva_Curves[Nf];
      C.X_Legende = "Depth = ";
      C.X_Unit = " mm";
      C.Y_Legende = Echo ? "Amplitude = " : "Phase Shift = ";
      C.Y_Unit = "";
    }
    G->SetVisible(true);
  } else if (Sound_Speed_Mode_Fct == 3) {
    G->SetVisible(false);
  }
  // The decoder fills the channel's records from its first one on.
  First_Curve_If_None(Ch, Nf);
  Declare_Orva_Curve(Nf, Ch, Gates(), G, Channel_Color(Ch), From_1(Depths, Gates()));
  Filters::Init_Filters(Nf, Ch);
  ++Nf;
}

// Gain record test (28): the gain codes of the TGC cells.
void Tgc_Record_Set_Up(int Ch, int& Nf) {
  Lay_Out(1);
  TKel_Plot* G = Plot(1);
  if (!G) return;
  TXY_Curve& R = Ref(G);
  Fixed_XY(G);
  R.Legende_X = "Indice";
  R.Legende_Y = "Amplitude";
  const int Cells = std::clamp(Nb_Tgc_Cells, 0, static_cast<int>(Depths_Tgc.size()));
  R.Vmin_X = Cells > 0 ? Finite(Depths_Tgc[0]) : 0.0;
  R.Range_X = Cells > 0 ? Finite(Depths_Tgc[Cells - 1] - Depths_Tgc[0]) : 0.0;
  R.Vmin_Y = 0;
  R.Range_Y = 300;
  G->SetNb_Tics_Y(8);
  Whole_Width(G);
  Show(G);
  First_Curve_If_None(Ch, Nf);
  const int n = Nb_Tgc_Cells > 1000 ? Nb_Tgc_Cells / 2 : Nb_Tgc_Cells;
  Declare_Orva_Curve(Nf, Ch, n, G, Channel_Color(Ch), Depths_Tgc);
  Filters::Init_Filters(Nf, Ch);
  ++Nf;
}

// Raw IQ (29): I, Q and modulus of each channel of the acquisition (the channels of
// the group on model 5000), along the gates or, with KEL5000_Dbg_1 bit 31, along the
// emissions.
void Raw_IQ_Set_Up(int Ch, int& Nf) {
  Lay_Out(1);
  TKel_Plot* G = Plot(1);
  if (!G) return;
  G->SetNb_Tics_Y(8);
  Whole_Width(G);
  Fixed_XY(G);
  Show(G);
  const bool Model_5000 = Kel_Model == 5000;
  const Integer Gw = Group_Word();
  const int m = (Model_5000 && KEL5000_Group_Mode_On()) ? (Gw & 3) + 1 : 1;
  const bool Along_Emissions = Bit(KEL5000_Dbg_1, 31);
  const int IQ_Gates = std::clamp(Acqui_IQ_Nb_Gates, 1, Max_Gates);
  for (int r = 1; r <= m; ++r) {
    First_Curve_If_None(Ch + r - 1, Nf);
    for (int i = Nf; i <= Nf + 2; ++i) {
      if (!Valid_Orva_Curve(i) || i > Kel_Plot::Nb_Max_Curves) continue;
      // The X scale is in place before the plot is laid out and the curve declared.
      TXY_Curve& K = G->XY_Curves[i];
      K.Legende_X = "Depth mm";
      K.Legende_Y = "Amplitude";
      K.Vmin_Y = -IQ_Scale;
      K.Range_Y = 2.0 * IQ_Scale;
      K.Vmin_X = Along_Emissions ? 1.0 : Depths[1];
      K.Range_X = Along_Emissions ? static_cast<double>(Acqui_IQ_Nprf) : Finite(Depths[IQ_Gates] - Depths[1]);
      G->Resize();
      const int Count = Along_Emissions ? Acqui_IQ_Nprf : Acqui_IQ_Nb_Gates;
      Declare_Orva_Curve(i, r, Count, G, Channel_Color(r) / i,
                         Along_Emissions ? From_1(Emi_Number, Max_Gates) : From_1(Depths, Max_Gates));
      TOrva_Curves& C = Orva_Curves[i];
      C.X_Legende = "Depth = ";
      C.X_Unit = " mm";
      C.Y_Legende = "Amplitude = ";
      C.Y_Unit = "";
      bool Shown = true;
      if (Model_5000) Shown = (i == Nf + 2) ? Bit(KEL5000_Mod_Fct1, 30) : Bit(Gw, 3 + r);
      C.Status = Shown ? St_Redraw : St_In_Use;
      Filters::Init_Filters(i, Ch);
    }
    Nf += 3;
  }
}

// Velocity vectors on vector plot 1 (42, 62). Scale_X and Scale_Y: the velocity
// scales of the two components drawn (0: the factors are left as they were).
void Vector_Plot_Set_Up(Integer Scale_X, Integer Scale_Y) {
  Size_Vectors_Plot(1, 1);
  TVector_Plot* V = Engine_Services::Window.Vectors_Plot(1);
  if (!V) return;
  const int N = Gates();
  V->SetColor_Vector(Channel_Color(1));
  V->SetDepth_From(MD_Depths[1]);
  V->SetDepth_To(MD_Depths[N]);
  V->SetVisible(true);
  V->Resize();
  const int Step = std::max(MD_Nb_Skipped_Vectors, 0) + 1;
  V->SetNb_Vectors(std::max(N / Step, 1));
  V->SetK_Depth(Finite(V->Lg_Axe_Y() / (MD_Depths[N] - MD_Depths[1]), 1.0));
  if (Scale_X && Scale_Y) {
    V->SetK_Vx(Finite(V->Lg_Axe_X() * 10.0 / Scale_X, 1.0));
    V->SetK_Vy(Finite(V->Lg_Axe_Y() * V->VScale_Graphic_Ratio() * 0.1 / Scale_Y, 1.0));
  }
  for (int k = 1; k <= V->Nb_Vectors(); ++k) V->Info_Vectors[k].Depth = MD_Depths[std::min(1 + (k - 1) * Step, N)];
  const TNotifyEvent Update = [](TObject* Sender) {
    if (const TNotifyEvent& F = Engine_Services::Window.MD_Vectors_Scale_Update) F(Sender);
  };
  V->On_Top_Up_Click = Update;
  V->On_Bottom_Up_Click = Update;
}

// Plots 1..n with the multi-dimensional depth axis and the component velocity axes.
void Component_Plots(int n) {
  Lay_Out(n);
  Kel_Plot_MD_Velocity_Scale_Init();
  for (int k = 1; k <= n; ++k)
    if (TKel_Plot* G = Plot(k)) {
      Kel_Plot_MD_Depth_Scale_Init(G);
      Show(G);
    }
}

// Plots 1..n with the multi-dimensional depth axis and, for plot k, the fixed Y axis
// Axes[k - 1] (modulus, azimuth, elevation).
struct TFixed_Axis {
  const char* Legende;
  double Vmin, Range;
};
void Modulus_Angle_Plots(std::span<const TFixed_Axis> Axes) {
  Lay_Out(static_cast<int>(Axes.size()));
  for (std::size_t k = 0; k < Axes.size(); ++k) {
    TKel_Plot* G = Plot(static_cast<int>(k) + 1);
    if (!G) continue;
    Kel_Plot_MD_Depth_Scale_Init(G);
    TXY_Curve& R = Ref(G);
    R.Legende_Y = Axes[k].Legende;
    R.Vmin_Y = Finite(Axes[k].Vmin);
    R.Range_Y = Finite(Axes[k].Range);
    Fixed_Y(G);
    Show(G);
  }
}

// The records of a reconstruction mode: the receivers' Doppler-frequency curves Ns in
// use without being drawn, and output k drawn on plot k with the texts Outputs[k - 1].
struct TOutput_Texts {
  const char* Y_Legende;
  const char* Y_Unit;
};
void Reconstruction_Curves(int Ch, int Nf, std::span<const TOutput_Texts> Outputs, TColor Color) {
  int Ns[4] = {0, 0, 0, 0}, Nd[4] = {0, 0, 0, 0};
  Curves_In_VIZ_MD(Ns[1], Ns[2], Ns[3], Nd[1], Nd[2], Nd[3]);
  First_Curve_If_None(Ch, Nf);
  const int Receivers = Bit(Mpx_Mode, 3) ? 3 : 2;
  for (int k = 1; k <= Receivers; ++k) {
    if (!Valid_Orva_Curve(Ns[k])) continue;
    TOrva_Curves& C = Orva_Curves[Ns[k]];
    if (k == 1) C.Channel = Ch;
    C.Nb_Values = Gates();
    C.Status = St_In_Use;
    Filters::Init_Filters(Ns[k], Ch);
  }
  for (std::size_t k = 1; k <= Outputs.size() && k <= 3; ++k) {
    if (!Valid_Orva_Curve(Nd[k])) continue;
    Declare_Orva_Curve(Nd[k], Ch, Gates(), Plot(static_cast<int>(k)), Color, From_1(MD_Depths, Gates()));
    TOrva_Curves& C = Orva_Curves[Nd[k]];
    C.X_Legende = "Depth = ";
    C.X_Unit = " mm";
    C.Y_Legende = Outputs[k - 1].Y_Legende;
    C.Y_Unit = Outputs[k - 1].Y_Unit;
    Filters::Init_Filters(Nd[k], Ch);
  }
}

constexpr TOutput_Texts Velocity_Output{"Velocity = ", " mm/s"};
constexpr TOutput_Texts Modulus_Output{"Module = ", " mm/s"};
constexpr TOutput_Texts Angle_Output{"Phase = ", " Deg"};

// Two- and three-receiver velocity components (42, 62): component plots or the vector
// plot, and the reconstruction's component curves.
void Velocity_Components_Set_Up(int Ch, int& Nf, int Receivers) {
  if (Bit(Display_Mode, 2)) {
    Integer Sx = MD_Vy_Scale, Sy = MD_Vz_Scale;
    if (Receivers == 3) switch ((static_cast<std::uint32_t>(Display_Mode) >> 3) & 3u) {
        case 1: Sx = MD_Vx_Scale; Sy = MD_Vz_Scale; break;
        case 2: Sx = MD_Vx_Scale; Sy = MD_Vy_Scale; break;
        case 3: Sx = Sy = 0; break;
        default: break;
      }
    Vector_Plot_Set_Up(Sx, Sy);
  } else {
    Component_Plots(Receivers);
  }
  const TOutput_Texts Outputs[] = {Velocity_Output, Velocity_Output, Velocity_Output};
  Reconstruction_Curves(Ch, Nf, std::span(Outputs, Receivers), Channel_Color(Ch));
}

// Receivers' Doppler frequencies or echoes of the three-receiver modes (60, 61): one
// plot per receiver, each with that receiver's records.
void Three_Receivers_Set_Up(int Ch, int& Nf, bool Frequency) {
  Lay_Out(3);
  for (int k = 1; k <= 3; ++k)
    Set_Up_Plot(k, Kel_Plot_MD_Depth_Scale_Init, [k, Frequency](TKel_Plot* G) {
      if (Frequency)
        Kel_Plot_MD_Frequency_Scale_Init(G, k);
      else
        Kel_Plot_MD_Echo_Scale_Init(G, k);
    });
  for (int k = 1; k <= 3; ++k) Add_Orva_Curves(Nf, Ch, k, Frequency ? "Frequency" : "Echo");
}

}  // namespace

// ---------------------------------------------------------------------------

void Curves_In_VIZ_MD(int& Ns1, int& Ns2, int& Ns3, int& Nd1, int& Nd2, int& Nd3) {
  Ns1 = 1;
  Nd1 = 1;
  const bool Three = Bit(Mpx_Mode, 3);
  // Records per receiver: 1, 3 with dual PRF (raw, corrected, reference), 2 with the
  // other method (raw, corrected); the receivers' corrected curves come first.
  struct TRow {
    int Ns1, Ns2, Ns3, Nd1, Nd2, Nd3;
  };
  static constexpr TRow Off_2D{1, 2, 0, 3, 4, 0}, Off_3D{1, 2, 3, 4, 5, 6};
  static constexpr TRow Dual_2D{2, 5, 0, 7, 8, 0}, Dual_3D{2, 5, 8, 10, 11, 12};
  static constexpr TRow Other_2D{2, 4, 0, 5, 6, 0}, Other_3D{2, 4, 6, 8, 9, 10};
  const TRow* Row;
  if (!Dealiasing_On())
    Row = Three ? &Off_3D : &Off_2D;
  else if ((Aliasing_Ctrl_1 & 12) == 0)
    Row = Three ? &Dual_3D : &Dual_2D;
  else
    Row = Three ? &Other_3D : &Other_2D;
  Ns1 = Row->Ns1;
  Ns2 = Row->Ns2;
  Nd1 = Row->Nd1;
  Nd2 = Row->Nd2;
  if (Three) {
    Ns3 = Row->Ns3;
    Nd3 = Row->Nd3;
  }
}

// ---------------------------------------------------------------------------

namespace {

void Compute_Depths() {
  for (int i = 1; i <= std::clamp(Nb_Gates, 0, Max_Gates); ++i) Depths[i] = (i - 1) * Resolution_mm + Premier_Canal_mm;
}

void Compute_Axis_Tables() {
  Compute_Depths();
  for (int i = 1; i <= std::clamp(Acqui_IQ_Nprf, 0, static_cast<int>(Emi_Number.size()) - 1); ++i) Emi_Number[i] = i;

  // Depths of the TGC cells.
  const int Cells = std::clamp(Nb_Tgc_Cells, 0, Max_Tgc_Cells);
  if (static_cast<int>(Depths_Tgc.size()) < Cells) Depths_Tgc.resize(Cells);
  const bool Early_Cells = Kel_Model == 4000 || Kel_Model == 5000;
  for (int k = 0; k < Cells; ++k) {
    const double Cell = Early_Cells ? k : Idep_Tgc + k;
    const double D = Cell * 0.5 / Freq_Latch_Tgc_kHz * Sound_Speed + (Early_Cells ? Premier_Canal_mm : 0.0);
    Depths_Tgc[k] = Finite(D);
  }
  const int Custom = std::clamp(Tgc_Custom_Nb_Gates, 0, Max_Gates);
  if (static_cast<int>(Depths_Tgc_Custom.size()) < Custom) Depths_Tgc_Custom.resize(Custom);
  for (int i = 1; i <= Custom; ++i) {
    const int g = Tgc_Custom_Gate_From + i - 1;
    Depths_Tgc_Custom[i - 1] = (g >= 1 && g <= Max_Gates) ? Depths[g] : 0.0;
  }

  // Velocity of each point of the gate spectrum.
  double D = 0;
  switch (Scale_Angle) {
    case 785: D = 16; break;
    case 1571: D = 8; break;
    case 3141: D = 4; break;
    default: break;
  }
  double Vmax = D > 0 ? static_cast<double>(Sound_Speed) * 1'000'000.0 /
                            (static_cast<double>(Freq_Emi) * Prf_Periode_us * D)
                      : 0.0;
  Vmax = Finite(Vmax / std::cos(Doppler_Angle * std::numbers::pi / 180.0));
  const int Points = std::clamp(Nb_Tir_FFT, 0, static_cast<int>(FFT_Velocities.size()) - 1);
  for (int i = 1; i <= Points; ++i)
    FFT_Velocities[i] = Points > 1 ? -Vmax + 2.0 * Vmax * (i - 1) / (Points - 1) : -Vmax;
}

}  // namespace

void Kel_Plot_Init() {
  Engine_Services::Window.Set_Window_Color(Profil_Plot_Color_Ground);
  for (int i = 1; i <= Nb_Profile_Plots; ++i)
    if (TKel_Plot* G = Plot(i)) {
      Reset_Profile_Plot(G);
      G->SetPersistence(Bit(Display_Mode, 5));
      G->Remove_All_Curves();
    }
  Clear_Orva_Curves();
  Filters::Remove_MA_MED_Filters();
  for (int v = 1; v <= Nb_Vector_Plots; ++v)
    if (TVector_Plot* V = Engine_Services::Window.Vectors_Plot(v)) {
      V->SetVisible(false);
      V->Font_Label()->SetHeight(-Font_Height_Vectors);
      V->SetColor_Ground(Profil_Plot_Color_Ground);
    }
  Compute_Axis_Tables();
}

namespace {

// The all-channel display being laid out: each channel's records get plot curves
// only for what they show (a plot holds 16 curves for all the channels), and with
// Main_Only a channel shows only its corrected profile (its only one without
// de-aliasing). Curves_Overflow: a shown record found its plot full.
struct TAll_Channel_Set_Up {
  bool Active = false;
  bool Main_Only = false;
  bool Curves_Overflow = false;
};
TAll_Channel_Set_Up All_Set_Up;

// Record Nf for channel No_Channel on plot No_Plot; With_Curve: it is declared to the
// plot as its next curve.
void Initialize_Record(int Nf, int No_Channel, int No_Plot, const String& Curve_Type, bool With_Curve) {
  if (!Valid_Orva_Curve(Nf)) return;
  TOrva_Curves& C = Orva_Curves[Nf];
  TKel_Plot* G = Plot(No_Plot);
  C.Channel = No_Channel;
  C.X_Legende = "Depth = ";
  C.X_Unit = " mm";
  struct TTexts {
    const char *Type, *Y_Legende, *Y_Unit;
  };
  static constexpr TTexts Texts[] = {{"Velocity", "Velocity = ", " mm/s"}, {"Frequency", "Frequency = ", " Hz"},
                                     {"Echo", "Echo amplitude", ""},       {"Energy", "Energy amplitude", ""},
                                     {"Module", "Module", ""},             {"Phase", "Phase", "Deg"}};
  for (const TTexts& T : Texts)
    if (Curve_Type == T.Type) {
      C.Y_Legende = T.Y_Legende;
      C.Y_Unit = T.Y_Unit;
    }
  C.Kel_Plot = G;
  C.Status |= St_In_Use;
  C.No_Curve_Kel_Plot = (G && With_Curve) ? G->Next_Free_Curve() : 0;
  C.Color = Channel_Color(No_Channel);
  std::span<const double> X;
  int N;
  if (Curve_Type == "TGC") {
    C.Y_Legende = "TGC";
    C.Y_Unit = "dB";
    N = Nb_Tgc_Cells;
    X = Depths_Tgc;
  } else if (Curve_Type == "FFT") {
    C.X_Legende = "Velocity = ";
    C.X_Unit = "mm/s";
    C.Y_Legende = "Power = ";
    C.Y_Unit = "dBm";
    N = Nb_Tir_FFT;
    X = From_1(FFT_Velocities, Nb_Tir_FFT);
  } else {
    N = Nb_Gates;
    X = Gate_Depths();
  }
  C.Nb_Values = std::clamp(N, 0, static_cast<int>(std::min<std::size_t>(X.size(), Nb_Orva_Values)));
  if (G && With_Curve) G->Plot_Initialize(X, C.Nb_Values, C.No_Curve_Kel_Plot, C.Color);
}

}  // namespace

void Initialize_Orva_Curve(int Nf, int No_Channel, int No_Plot, const String& Curve_Type) {
  Initialize_Record(Nf, No_Channel, No_Plot, Curve_Type, true);
}

void Add_Orva_Curves(int& Nf, int Nc, int No_Plot, const String& Curve_Type) {
  const bool Alia = Dealiasing_On();
  const int n = Records_Per_Kind();
  if (KEL5000_Group_Mode_On()) {
    // Each channel of the group gets the kind at the same place of its own records;
    // the channel's display bit shows its corrected (or only) record.
    if (Alia) Aliasing_Ctrl_2 = (Aliasing_Ctrl_2 & ~7) | 2;
    const Integer G = Group_Word();
    const int Count = (G & 3) + 1;
    int Nft = Nf;
    for (int r = 0; r < Count; ++r) {
      const int c = Nc + r;
      if (!Valid_Channel(c)) break;
      First_Curve_If_None(c, Nft);
      if (Nb_Curves_For_Channel[c] == 0) Nb_Curves_For_Channel[c] = Nb_Curves_For_Channel[c - 1];
      const bool Shown = Bit(G, 4 + r);
      for (int j = 1; j <= n; ++j) {
        Initialize_Orva_Curve(Nft + j - 1, c, No_Plot, Curve_Type);
        if (Shown && j == (Alia ? 2 : 1)) Show_Record(Nft + j - 1);
      }
      if (Alia)
        Filters::Alia_Init_Filters(Nft, c);
      else
        Filters::Init_Filters(Nft, c);
      Nft += Nb_Curves_For_Channel[c];
    }
  } else {
    First_Curve_If_None(Nc, Nf);
    for (int j = 1; j <= n; ++j) {
      // With de-aliasing Aliasing_Ctrl_2 bits 0..2 choose the uncorrected, corrected
      // and reference profiles shown.
      bool Shown = !Alia || Bit(Aliasing_Ctrl_2, j - 1);
      if (All_Set_Up.Active && All_Set_Up.Main_Only) Shown = j == (Alia ? 2 : 1);
      Initialize_Record(Nf + j - 1, Nc, No_Plot, Curve_Type, Shown || !All_Set_Up.Active);
      if (!Shown) continue;
      Show_Record(Nf + j - 1);
      if (All_Set_Up.Active && Valid_Orva_Curve(Nf + j - 1) &&
          Orva_Curves[Nf + j - 1].No_Curve_Kel_Plot > Kel_Plot::Nb_Max_Curves)
        All_Set_Up.Curves_Overflow = true;
    }
    if (Alia)
      Filters::Alia_Init_Filters(Nf, Nc);
    else
      Filters::Init_Filters(Nf, Nc);
  }
  Nf += n;
}

namespace {

// The plots and records of the current Measured_Data for channel Ch, its records from
// Nf on; the record after the last one it took.
int Ini_Orva_Curves_Of(int Ch, int Nf) {
  switch (Kel_Model) {
    case 4000: IQ_Scale = std::array{50, 200, 1000, 2048}[(static_cast<std::uint32_t>(KEL4000_Mod_Fct1) >> 25) & 3u]; break;
    case 5000: IQ_Scale = std::array{50, 500, 2000, 8192}[(static_cast<std::uint32_t>(KEL5000_Mod_Fct1) >> 25) & 3u]; break;
    default: IQ_Scale = 50; break;
  }
  const auto Add = [&Nf](int c, int p, const char* K) { Add_Orva_Curves(Nf, c, p, K); };
  const char* Amplitude = (Measured_Data == 2 || Measured_Data == 31 || Measured_Data == 39) ? "Energy" : "Echo";

  switch (Measured_Data) {
    case 0:
      Set_Nb_Curves(Ch, 1 + Extra(2, 1));
      Lay_Out(1);
      Set_Up_Plot(1, Kel_Plot_Depth_X_Scale_Init, Kel_Plot_Velocity_Y_Scale_Init);
      Add(Ch, 1, "Velocity");
      break;
    case 1:
    case 2:
      Set_Nb_Curves(Ch, 1 + Extra(1, 0));
      Lay_Out(1);
      Set_Up_Plot(1, Kel_Plot_Depth_X_Scale_Init, Kel_Plot_Module_Y_Scale_Init);
      Add(Ch, 1, Amplitude);
      break;
    case 4:
      Set_Nb_Curves(Ch, 1);
      Sound_Speed_Set_Up(Ch, Nf);
      break;
    case 5:
      Set_Nb_Curves(Ch, 1 + Extra(2, 1));
      Lay_Out(1);
      Set_Up_Plot(1, Kel_Plot_Depth_X_Scale_Init, Kel_Plot_Frequency_Y_Scale_Init);
      Add(Ch, 1, "Frequency");
      break;
    case 6:
      // The beam-field tool draws record 1, which the decoder fills for the channel.
      Set_Nb_Curves(Ch, 1);
      First_Curve_If_None(Ch, Nf);
      Ini_Plot_Usf();
      ++Nf;
      break;
    case 28:
      Set_Nb_Curves(Ch, 1);
      Tgc_Record_Set_Up(Ch, Nf);
      break;
    case 29:
      Set_Nb_Curves(Ch, 2);
      Raw_IQ_Set_Up(Ch, Nf);
      break;
    case 30:
    case 31:
      Set_Nb_Curves(Ch, 2 + Extra(3, 2));
      Lay_Out(2);
      Set_Up_Plot(1, Kel_Plot_Depth_X_Scale_Init, Kel_Plot_Velocity_Y_Scale_Init);
      Set_Up_Plot(2, Kel_Plot_Depth_X_Scale_Init, Kel_Plot_Module_Y_Scale_Init);
      Add(Ch, 1, "Velocity");
      Add(Ch, 2, Amplitude);
      break;
    case 32:
      Set_Nb_Curves(Ch, 2);
      Lay_Out(2);
      Set_Up_Plot(1, Kel_Plot_Depth_X_Scale_Init, Kel_Plot_Velocity_Y_Scale_Init);
      Set_Up_Plot(2, Kel_Plot_Velocity_X_Scale_Init, Kel_Plot_Spectrum_Y_Scale_Init);
      Add(Ch, 1, "Velocity");
      Add(Ch, 2, "FFT");
      Show_Cursors = true;
      Engine_Services::Window.Remove_All_Cursors();
      Engine_Services::Window.Add_Cursor(1, Cursor_On_Gate[1]);
      break;
    case 33:
      Set_Nb_Curves(Ch, 2 + Extra(2, 1));
      Lay_Out(2);
      Set_Up_Plot(1, Kel_Plot_Depth_X_Scale_Init, Kel_Plot_Velocity_Y_Scale_Init);
      Velocity_Time_Plot();
      Add(Ch, 1, "Velocity");
      Ini_Plot_Line_Vt(1);
      break;
    case 34:
    case 35:
      Set_Nb_Curves(Ch, 2);
      Lay_Out(2);
      Set_Up_Plot(1, Kel_Plot_Depth_X_Scale_Init,
                  Measured_Data == 34 ? Kel_Plot_Velocity_Y_Scale_Init : Kel_Plot_Module_Y_Scale_Init);
      Set_Up_Plot(2, Kel_Plot_Depth_TGC_X_Scale_Init, Kel_Plot_TGC_Y_Scale_Init);
      Add(Ch, 1, Measured_Data == 34 ? "Velocity" : "Echo");
      Add(Ch, 2, "TGC");
      if (Tgc_Mode == 3) {
        // The gates of the custom gain range, bounded by two cursors.
        if (TKel_Plot* G = Plot(1))
          G->Plot_Initialize(Depths_Tgc_Custom, Tgc_Custom_Nb_Gates, 2, Custom_Tgc_Color);
        Show_Cursors = true;
        Engine_Services::Window.Remove_All_Cursors();
        Engine_Services::Window.Add_Cursor(1, Tgc_Custom_Gate_From);
        Engine_Services::Window.Add_Cursor(1, Tgc_Custom_Gate_To);
        if (TKel_Plot* G = Plot(1)) {
          int Rank = 0;
          for (int k = 1; k <= Kel_Plot::Nb_Max_Cursors; ++k)
            if (G->Cursors[k].Size > 0 && Rank < 2)
              G->Cursors[k].Color = Rank++ == 0 ? Custom_Tgc_From_Color : Custom_Tgc_To_Color;
        }
      }
      break;
    case 36:
      Set_Nb_Curves(Ch, 2);
      Lay_Out(2);
      Set_Up_Plot(1, Kel_Plot_Depth_X_Scale_Init, Kel_Plot_Velocity_Y_Scale_Init);
      Flow_Time_Plot();
      Add(Ch, 1, "Velocity");
      Ini_Plot_Line_Flow(1);
      break;
    case 37:
    case 38:
    case 39: {
      const bool Velocity = Measured_Data == 37;
      Set_Nb_Curves(Ch, 2 + (Velocity ? Extra(2, 1) : Extra(1, 0)));
      Lay_Out(2);
      const auto Y_Axis = Velocity ? Kel_Plot_Velocity_Y_Scale_Init : Kel_Plot_Module_Y_Scale_Init;
      Set_Up_Plot(1, Kel_Plot_Depth_X_Scale_Init, Y_Axis);
      Set_Up_Plot(2, Kel_Plot_Depth_X_Scale_Init, Y_Axis);
      Histogram_Mapping();
      Add(Ch, 1, Velocity ? "Velocity" : Amplitude);
      break;
    }
    case 40:
    case 41: {
      const bool Frequency = Measured_Data == 40;
      const int Nb = 1 + (Frequency ? Extra(2, 1) : Extra(1, 0));
      Set_Nb_Curves(Ch, Nb);
      Set_Nb_Curves(Ch + 1, Nb);
      Lay_Out(2);
      for (int k = 1; k <= 2; ++k)
        Set_Up_Plot(k, Kel_Plot_MD_Depth_Scale_Init, [k, Frequency](TKel_Plot* G) {
          if (Frequency)
            Kel_Plot_MD_Frequency_Scale_Init(G, k);
          else
            Kel_Plot_MD_Echo_Scale_Init(G, k);
        });
      Add(Ch, 1, Frequency ? "Frequency" : "Echo");
      Add(Ch + 1, 2, Frequency ? "Frequency" : "Echo");
      break;
    }
    case 42:
      Set_Nb_Curves(Ch, 2 + Extra(2, 1));
      Set_Nb_Curves(Ch + 1, 2 + Extra(2, 1));
      Velocity_Components_Set_Up(Ch, Nf, 2);
      break;
    case 43: {
      Set_Nb_Curves(Ch, 2 + Extra(2, 1));
      Set_Nb_Curves(Ch + 1, 2 + Extra(2, 1));
      const TFixed_Axis Axes[] = {{"Module mm/s", -0.1 * MD_Mod_Scale, 0.2 * MD_Mod_Scale}, {"Azimut deg", -180, 360}};
      Modulus_Angle_Plots(Axes);
      const TOutput_Texts Outputs[] = {Modulus_Output, Angle_Output};
      Reconstruction_Curves(Ch, Nf, Outputs, Channel_Color(1));
      break;
    }
    case 50:
      Set_Nb_Curves(Ch, 2);
      Lay_Out(2);
      Set_Up_Plot(1, Kel_Plot_Depth_X_Scale_Init, Kel_Plot_Velocity_Y_Scale_Init);
      History_Plot();
      Add(Ch, 1, "Velocity");
      break;
    case 60:
    case 61: {
      const bool Frequency = Measured_Data == 60;
      Set_Nb_Curves(Ch, 1 + (Frequency ? Extra(2, 1) : Extra(1, 0)));
      Three_Receivers_Set_Up(Ch, Nf, Frequency);
      break;
    }
    case 62:
      Set_Nb_Curves(Ch, 1);
      Velocity_Components_Set_Up(Ch, Nf, 3);
      break;
    case 63: {
      Set_Nb_Curves(Ch, 1);
      const TFixed_Axis Axes[] = {
          {"Module mm/s", -0.1 * MD_Mod_Scale, 0.2 * MD_Mod_Scale}, {"Azimut deg", -180, 360}, {"Elevation deg", -90, 180}};
      Modulus_Angle_Plots(Axes);
      const TOutput_Texts Outputs[] = {Modulus_Output, Angle_Output, Angle_Output};
      Reconstruction_Curves(Ch, Nf, Outputs, Channel_Color(1));
      break;
    }
    default:
      break;
  }

  if (Bit(Mpx_Mode, 1))
    for (int i = 1; i <= 2; ++i)
      if (TKel_Plot* G = Plot(i)) {
        G->SetMovable_X_Scale(false);
        G->SetMovable_Y_Scale(false);
      }
  // A cursor left on a record this set-up no longer shows (the de-aliasing curves
  // after the correction is turned off) would read stale values off a curve that is
  // not drawn: it goes.
  Engine_Services::Window.Remove_Cursors_Off_Shown_Curves();
  for (int i = 1; i <= Nb_Profile_Plots; ++i)
    if (TKel_Plot* G = Plot(i)) G->Invalidate();
  return Nf;
}

}  // namespace

void Kel_Plot_Ini_Orva_Curves() {
  const int Ch = KEL5000_Group_Mode_On() ? (Group_Index() - 1) * 4 + 1 : std::clamp(Current_Channel, 1, Nb_Curve_Channels);
  Ini_Orva_Curves_Of(Ch, 1);
}

// ---------------------------------------------------------------------------
// All channels of the multiplexer on one plot set

namespace {

void Load_Channel(int n) {
  Parameter::Read_Para_Fct(Channels_Para_Fct, n);
  Parameter::Compute_Para();
}

// The first channel of the walk: on simultaneous channels the lowest included one,
// otherwise the multiplexer's first channel.
int Mpx_First_Channel() {
  if (Uti::Mpx_Simultaneous())
    for (int c = 1; c <= std::min<int>(Nb_Max_Channels, Nb_Curve_Channels); ++c)
      if (Bit(Mpx_Mode, 3 + c)) return c;
  return ((static_cast<std::uint32_t>(Mpx_Mode) >> 16) & 15u) + 1;
}

// Runs Step for each channel the multiplexer walks from First until First comes back
// (at most once per channel entry, however the walk turns).
template <class Step_Fn>
void Walk_Channels(int First, Step_Fn Step) {
  int n = First;
  for (int Count = 0; Count < Nb_Curve_Channels; ++Count) {
    if (!Valid_Channel(n)) return;
    Step(n);
    n = Uti::Get_Next_Mpx_Channel(n);
    if (n == First) return;
  }
}

// Velocity (or frequency) window of the loaded channel: from -(offset / 128 + 1) x V
// over 2 x V.
void Widen(double V, Double& Min_Extreme, double& Max_Extreme, Double& Range_Extreme) {
  const double Vmin = -(Velocity_Offset / 128.0 + 1.0) * V;
  Min_Extreme = std::min(Min_Extreme, Vmin);
  Max_Extreme = std::max(Max_Extreme, Vmin + 2.0 * V);
  Range_Extreme = Max_Extreme - Min_Extreme;
}

}  // namespace

namespace {

void Reset_All_Channel_Plots() {
  Engine_Services::Window.Set_Window_Color(Profil_Plot_Color_Ground);
  for (int i = 1; i <= Nb_Profile_Plots; ++i)
    if (TKel_Plot* G = Plot(i)) {
      Reset_Profile_Plot(G);
      G->SetMovable_X_Scale(false);
      Fixed_Y(G);
      G->Remove_All_Curves();
    }
  Filters::Remove_MA_MED_Filters();
  Stop_Sharing_Orva_Curves();
  for (int Nf = 1; Nf <= Nb_Orva_Curves; ++Nf) Orva_Curves[Nf].Status = 0;
  for (int c = 1; c <= std::min<int>(Nb_Max_Channels, Nb_Curve_Channels); ++c) First_Orva_Curve[c] = 0;
}

// Lays out the curves of every channel of the walk from First, each in its colour
// over its own gates' depths (the channels' first gates, spacings and gate counts may
// differ), on the same plots. Each channel's records follow the previous channel's;
// with Shared every channel takes the records from 1 and its lay-out is kept for the
// decoding. False when the records did not all fit in the store.
bool Lay_Out_All_Channels(int First, bool Shared) {
  bool Fit = true;
  int Next = 1, Last = 0;
  Walk_Channels(First, [&](int n) {
    Load_Channel(n);
    Compute_Depths();
    if (Shared) {
      // The records start afresh for each channel, its filters on instances of its own.
      for (int Nf = 1; Nf <= Nb_Orva_Curves; ++Nf) Orva_Curves[Nf].Status = 0;
      const int After = Ini_Orva_Curves_Of(n, 1);
      Keep_Channel_Curves(n, 1, After - 1);
      Last = n;
      return;
    }
    const int After = Ini_Orva_Curves_Of(n, Next);
    if (After - 1 > Nb_Orva_Curves || !Valid_Orva_Curve(Next)) Fit = false;
    Next = After;
  });
  if (Shared && Last != 0) Share_Channel_Curves(Last);
  return Fit;
}

}  // namespace

void Kel_Plot_Init_Mpx_All_Display() {
  Reset_All_Channel_Plots();

  X_Min_Extreme = Yv_Min_Extreme = Yf_Min_Extreme = 10'000'000;
  X_Max_Extreme = Yf_Max_Extreme = 0;
  double Yv_Max_Extreme = 0;
  X_Range_Extreme = Yv_Range_Extreme = Yf_Range_Extreme = Ym_Range_Extreme = 0;

  const int First = Mpx_First_Channel();
  Walk_Channels(First, [&](int n) {
    Load_Channel(n);
    const bool Velocity = Measured_Data == 0 || Measured_Data == 30 || Measured_Data == 31;
    const bool Module = Measured_Data == 1 || Measured_Data == 2 || Measured_Data == 30 || Measured_Data == 31;
    if (Velocity) Widen(Velocity_Prf / 100.0, Yv_Min_Extreme, Yv_Max_Extreme, Yv_Range_Extreme);
    if (Module) Ym_Range_Extreme = std::max<double>(Ym_Range_Extreme, Module_Scale);
    if (Measured_Data == 5) {
      // In Hz, the unit of the frequency axis and of the curves.
      double Max = Yf_Max_Extreme;
      Widen(Doppler_Frequency_Prf, Yf_Min_Extreme, Max, Yf_Range_Extreme);
      Yf_Max_Extreme = Max;
    }
    X_Min_Extreme = std::min<double>(X_Min_Extreme, Premier_Canal_mm);
    X_Max_Extreme = std::max<double>(X_Max_Extreme, Premier_Canal_mm + Nb_Gates * Resolution_mm);
    X_Range_Extreme = X_Max_Extreme - X_Min_Extreme;
  });

  // Every channel is drawn, whatever the store holds. Records of its own for each
  // channel when they all fit in the 20 of the store; otherwise the channels share
  // the records from 1, each decoded into them with its own plot curves. A plot holds
  // 16 curves: when the profiles the channels show do not fit, each channel shows its
  // corrected profile only.
  // (A channel that did not fit was not counted: the shared records may still find
  // the plots full, hence a third lay-out at most.)
  All_Set_Up = {true, false, false};
  bool Shared = false;
  bool Fit = Lay_Out_All_Channels(First, Shared);
  for (int Again = 0; Again < 2 && (!Fit || All_Set_Up.Curves_Overflow); ++Again) {
    Shared = Shared || !Fit;
    All_Set_Up = {true, All_Set_Up.Main_Only || All_Set_Up.Curves_Overflow, false};
    Reset_All_Channel_Plots();
    Fit = Lay_Out_All_Channels(First, Shared);
  }
  All_Set_Up = {};
  if (Valid_Channel(First)) Load_Channel(First);
}

void Install_Services() {
  Engine_Services::Restart.Kel_Plot_Init = Kel_Plot_Init;
  Engine_Services::Restart.Kel_Plot_Ini_Orva_Curves = Kel_Plot_Ini_Orva_Curves;
}

}  // namespace Kel_Init_Graph
