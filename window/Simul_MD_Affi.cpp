/*
 * Drives the simulation window's views. It fills the window's read-outs from the shared settings
 * and lays out up to three plots for the chosen view (MD_Execution_Mode). It also runs the loops
 * that step the particle model and draw its results. After the window registers itself with
 * Set_Form, every control is found by name through GForm; with no form set, the lookups answer
 * null and those steps are skipped. Simul_MD_Fixe_Display must run before a loop so that the plots
 * and display curves match the view. Each loop then reserves the particle block and repeats
 * placement, emission and drawing while Simulation_Runing is 1, letting events run through Pump so
 * that a change of Simulation_Runing ends it.
 */
#include "window/Simul_MD_Affi.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "engine/Filters.h"
#include "multidim/MD_Compute.h"
#include "multidim/MD_Geometry.h"
#include "multidim/simul_md.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Timer.h"
#include "pack/Ny_Value_Button.h"
#include "platform/text/SysUtils.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Compute.h"
#include "state/Info.h"

using namespace Orva_Data;

namespace Simul_MD_Affi {

// The model that every loop here drives; each run reserves its particle block for the run's
// length.
TSimul_Model Model;
// Lateral position of the emitter axis and of the two receiver axes for each gate, filled by
// Show_MD_Measuring_Volumes. Entries 1..Gates() are used, and entry 0 is skipped as in the other
// 1-based arrays.
std::array<Double, 1001> TR_Us_Emi_Axis{}, TR_Us_Rec1_Axis{}, TR_Us_Rec2_Axis{};
// Copied into each frequency plot by Simul_MD_Plot_Frequency_Scale_Init, so they must be assigned
// before the frequency view is set up.
TNotifyEvent On_Velocity_Offset_Changed, On_Velocity_Offset_Clear;

namespace {

// Null until Set_Form is called; every control helper tests it.
TForm* GForm = nullptr;

// 1000 times pi; the scale angles are shown divided by it.
constexpr double Thousand_Pi = 3141.5926535897934;

// Both bits of the mask must be set; Nb_Receivers and the read-outs test Single before Three.
bool Single() { return (Mpx_Mode & Integer(0x80400000u)) == Integer(0x80400000u); }
bool Three() { return (Mpx_Mode & 12) == 12; }
// Receivers in use: 1 when Single, 3 when Three, 2 otherwise.
int Nb_Receivers() { return Single() ? 1 : (Three() ? 3 : 2); }
// Bit 0 chooses the dealiased conversion factors in CVTF and the dealiased code in Fd_Code.
bool Dealiazed() { return (Aliasing_Ctrl_1 & 1) != 0; }

// Finds a control by name. It answers null when no form is set, when no control has that name or
// when the control is not a T, so every caller checks for null.
template <class T = TControl>
T* Ctl(const String& Name) {
  return GForm ? dynamic_cast<T*>(GForm->FindComponent(Name)) : nullptr;
}
void Show(const String& Name, bool V) {
  if (auto* C = Ctl(Name)) C->SetVisible(V);
}
void Caption(const String& Name, const String& Text) {
  if (auto* L = Ctl<TLabel>(Name)) L->SetCaption(Text);
}
void Value(const String& Name, double V) {
  if (auto* B = Ctl<TNy_Value_Button>(Name)) B->SetValue(V);
}
void Status(const String& Name, bool On) {
  if (auto* B = Ctl<TNy_Button>(Name)) B->SetStatus(On ? Btn_On : Btn_Off);
}
// Plots are numbered 1..3; any other number answers null.
TKel_Plot* Plot(int k) { return k >= 1 && k <= 3 ? Simul_MD_Plot[std::size_t(k)] : nullptr; }

// The gate count is bounded to 0..1000, so indexes 1..Gates() stay inside the 1001-entry arrays.
int Gates() { return std::clamp<int>(Nb_Gates, 0, 1000); }
// Skips entry 0 and views n values: First(A, 4) covers A[1]..A[4].
std::span<const double> First(const std::array<Double, 1001>& A, int n) {
  return std::span<const double>(A).subspan(1, std::size_t(std::clamp(n, 0, 1000)));
}
// The gate values Y[1..Gates()] of display curve Nf, writable so that the filters work in place.
std::span<Double> Curve_Values(int Nf) {
  return std::span<Double>(Orva_Curves[std::size_t(Nf)].Y).subspan(1, std::size_t(Gates()));
}
String Fixed(double V, int Digits) { return FloatToStrF(V, ffFixed, 15, Digits); }

// Runs pending events, so buttons pressed during a loop take effect between frames or emissions.
void Pump() {
  if (Application) Application->ProcessMessages();
  // A close request while a view runs: the view ends here, and the window's modal
  // loop then answers the request as "Exit" does.
  if (GForm && GForm->Modal() && GForm->ModalResult() != mrNone && Simulation_Runing == 1) Simulation_Runing = 2;
}

// Emission counter of the strip.
void Show_Emission(int n) { Caption("Lbl_Simul_Prf_No", "Emission: " + IntToStr(n)); }

// The block of the run: reserved on entry, released on every way out.
struct TParticle_Block {
  // False when the reservation failed; the run must then return without using the particles.
  bool Ok = false;
  TParticle_Block() {
    // A failed reservation is reported with the model's own message. The destructor releases the
    // block in every case, including after a failed reservation.
    const int Code = Model.Reserve_Particles();
    Ok = Code == simul_md::Sim_Block_Ok;
    if (Ok) return;
    String Msg1, Msg2;
    simul_md::Particle_Block_Message(Code, Msg1, Msg2);
    Info::Show_Simul_MD_Info("WARNING", Msg1, Msg2, "", "Continue");
  }
  ~TParticle_Block() { Model.Release_Particles(); }
};

// Moving average of display curve Nf when "Apply filter" is on and the curve holds
// a filter instance (instance 0: none attached, the curve stays as it is).
void Smooth(int Nf) {
  if (Filter_Selected != 1) return;
  // Bits 7..10 of the curve's Status hold the filter instance: a Status of 0x180 gives instance 3.
  const int Instance = int((Orva_Curves[std::size_t(Nf)].Status >> 7) & 15);
  if (Instance == 0) return;
  Filters::MA_Filter_Compute(Curve_Values(Nf), Instance);
}

// Display curve Nf shown as the next free curve of plot P, on the depths.
void Set_Up_Curve(int Nf, TKel_Plot* P, TColor Color, int Filter_Channel) {
  TOrva_Curves& C = Orva_Curves[std::size_t(Nf)];
  // The curve follows the current gate count, and its Status is set to 3. Kel_Plot and
  // No_Curve_Kel_Plot tell Draw_Curve where to draw; a channel above 0 attaches filters, and
  // Plot_Initialize gives the curve the depths as X values.
  C.Nb_Values = Gates();
  C.Status = 3;
  C.Kel_Plot = P;
  C.Color = Color;
  // The free curve number is taken per call, so the order of the Set_Up_Curve calls on a plot
  // fixes each curve's number.
  C.No_Curve_Kel_Plot = P ? P->Next_Free_Curve() : 0;
  if (Filter_Channel > 0) Filters::Init_Filters(Nf, Filter_Channel);
  if (P) P->Plot_Initialize(First(MD_Depths, Gates()), Gates(), C.No_Curve_Kel_Plot, Color);
}
// Draws Y[1..Gates()] on the curve's plot; a curve with no plot is skipped.
void Draw_Curve(int Nf) {
  const TOrva_Curves& C = Orva_Curves[std::size_t(Nf)];
  if (C.Kel_Plot) C.Kel_Plot->Update_Curve_And_Cursor(std::span<const double>(C.Y).subspan(1, std::size_t(Gates())),
                                                      C.No_Curve_Kel_Plot);
}
// Draws another array on the plot slot of display curve Nf, leaving the curve's own Y untouched.
void Draw_Array(int Nf, const std::array<Double, 1001>& A) {
  const TOrva_Curves& C = Orva_Curves[std::size_t(Nf)];
  if (C.Kel_Plot) C.Kel_Plot->Update_Curve_And_Cursor(First(A, Gates()), C.No_Curve_Kel_Plot);
}

// The X axis spans the depths from gate 1 to the last gate: depths 10 and 60 give a Vmin_X of 10
// and a Range_X of 50.
void Depth_Axis(TKel_Plot* P) {
  if (!P || Gates() < 1) return;
  auto& R = P->XY_Curves[1];
  R.Legende_X = "Depth [mm]";
  R.Vmin_X = MD_Depths[1];
  R.Range_X = MD_Depths[std::size_t(Gates())] - MD_Depths[1];
}

// Receivers 1 and 2 are chosen by number; any other number gives receiver 3's value, here and in
// the two selectors below.
const std::array<Double, 1001>& Fd_Ref(int k) { return k == 1 ? Fd1_Ref : (k == 2 ? Fd2_Ref : Fd3_Ref); }
int Frequency_Offset(int k) { return k == 1 ? Tr1_Frequency_Offset : (k == 2 ? Tr2_Frequency_Offset : Tr3_Frequency_Offset); }
double CVTF(int k) {
  if (Dealiazed())
    return k == 1 ? Coded_Value_To_Frequency_Dealiazed_TR1
                  : (k == 2 ? Coded_Value_To_Frequency_Dealiazed_TR2 : Coded_Value_To_Frequency_Dealiazed_TR3);
  return k == 1 ? Coded_Value_To_Frequency_For_Tr1
                : (k == 2 ? Coded_Value_To_Frequency_For_Tr2 : Coded_Value_To_Frequency_For_Tr3);
}

// The references of the velocity plots, receiver-plot k of n.
const std::array<Double, 1001>& V_Ref(int Component) {
  return Component == 1 ? Vx_Ref : (Component == 2 ? Vy_Ref : Vz_Ref);
}

}  // namespace

// Must be called with the window before any read-out or view here can do anything.
void Set_Form(TForm* F) { GForm = F; }
TForm* Form() { return GForm; }

void Bound_Simul_Parameters() { simul_md::Simul_MD_Bound_Parameters(); }

// ---- read-outs ----

void Update_Display_Simul_MD_Parameters() {
  if (!GForm) return;
  // The settings are stored scaled and shown rescaled: an MD_Depth_From of 1234 shows as 12,
  // because only this value is rounded.
  Value("Btn_Simul_From", std::nearbyint(MD_Depth_From * 0.01));
  Value("Btn_Simul_To", MD_Simul_Depth_To * 0.01);
  Value("Btn_Part_Density", Densite_Part * 0.001);
  Value("Btn_Liquid_att", MD_Liquid_Attenuation * 0.001);
  // The maximum attenuation is shown with its sign reversed.
  Value("Btn_Atten_Max_dB", -MD_Attenuation_Max_dB);
  Value("Btn_Simul_IQ_Gate", Simul_IQ_Gate);
  Value("Btn_Simul_Nprf", Nprf);
  // The scale factor is stored with 100 added, so a stored 120 shows as 20; the plot scales below
  // use the same difference.
  Value("Btn_MD_Simul_Display_Scale_factor", MD_V_Fac - 100);
  Value("Btn_Simul_Prf", Prf_Periode_us);
  Caption("Lbl_Simul_MD_Depth", "(Maximum depth = " + IntToStr(MD_PRF_Depth) + " mm)");
  Value("Btn_MD_Scale_Angle_TR1", MD_Scale_Angle_Tr1 / Thousand_Pi);
  Value("Btn_MD_Scale_Angle_TR2", MD_Scale_Angle_Tr2 / Thousand_Pi);
  Value("Btn_MD_Scale_Angle_TR3", MD_Scale_Angle_Tr3 / Thousand_Pi);
  // Selects the line whose text equals the slot's reference; when none matches, the combo's
  // selection is left alone.
  auto Select = [](const String& Combo, Integer Slot) {
    auto* C = Ctl<TComboBox>(Combo);
    if (!C) return;
    const String Ref = MD_Compute::Probe_Ref(Slot);
    const TStringList* Items = C->Items();
    for (int i = 0; Items && i < Items->Count(); ++i)
      if (Items->Strings(i) == Ref) {
        C->SetItemIndex(i);
        return;
      }
  };
  // The 2D and 3D panels hold the same controls under names that differ only in 2D/3D, so both are
  // filled from the same settings; only the 3D panel has a third receiver shift.
  for (const String D : {"2D", "3D"}) {
    Select("Combo_VIZ_" + D + "_Tr_Emi", Tr_Data_Emi_Indice);
    Select("Combo_VIZ_" + D + "_Tr_Rec", Tr_Data_Rec_Indice);
    // The panels show 90 minus the stored Doppler angle, and the distance and shifts divided by
    // 10.
    Value("Btn_VIZ_" + D + "_Angle", 90 - MD_Doppler_Angle);
    Value("Btn_VIZ_" + D + "_Dist", MD_Dist_EmiRec / 10.0);
    Value("Btn_VIZ_" + D + "_Dec_Tr1", MD_Dec_Tr1 / 10.0);
    Value("Btn_VIZ_" + D + "_Dec_Tr2", MD_Dec_Tr2 / 10.0);
  }
  Value("Btn_VIZ_3D_Dec_Tr3", MD_Dec_Tr3 / 10.0);
  Caption("Lbl_Simul_Resol", "Resolution = " + Fixed(Resolution_mm, 2) + " mm");
  Caption("Lbl_Simul_Vx_From", "Vx = " + Fixed(MD_Simul_Vx_From, 1));
  Caption("Lbl_Simul_Vy_From", "Vy = " + Fixed(MD_Simul_Vy_From, 1));
  Caption("Lbl_Simul_Vz_From", "Vz = " + Fixed(MD_Simul_Vz_From, 1));
  Caption("Lbl_Simul_Vx_To", "Vx = " + Fixed(MD_Simul_Vx_To, 1));
  Caption("Lbl_Simul_Vy_To", "Vy = " + Fixed(MD_Simul_Vy_To, 1));
  Caption("Lbl_Simul_Vz_To", "Vz = " + Fixed(MD_Simul_Vz_To, 1));
  Value("Btn_Simul_V_From", MD_Simul_V_From * 0.1);
  Value("Btn_Simul_V_To", MD_Simul_V_To * 0.1);
  Value("Btn_Simul_Xsrc", Xsrc);
  Value("Btn_Simul_Ysrc", Ysrc);
  Value("Btn_Simul_Zsrc", Zsrc);
  const bool Correction = (Aliasing_Ctrl_1 & 2) != 0;
  Status("Btn_Simul_Aliasing_Auto_Correct", Correction);
  Show("Btn_Simul_Alia_Delta_PRF", Correction);
  // Bits 8..15 of Aliasing_Ctrl_1 are shown as 100 minus their value, so a field of 20 shows as
  // 80.
  if (Correction) Value("Btn_Simul_Alia_Delta_PRF", 100 - ((Aliasing_Ctrl_1 >> 8) & 255));

  // Visibility by dimension.
  const bool One = Single(), Tri = !One && Three(), Two = !One && !Tri;
  // Exactly one of the three modes is on, and Single wins over Three.
  Status("Btn_Simul_Mode_1D", One);
  Status("Btn_Simul_Mode_2D", Two);
  Status("Btn_Simul_Mode_3D", Tri);
  Show("Btn_Simul_Md_Probes", !One);
  Show("Combo_VIZ_1D_Probe", One);
  Show("Lbl_MD_Probe_1D", One);
  Show("Btn_Simul_MD_Show_Module", !One);
  Show("Btn_MD_Scale_Angle_TR2", !One);
  Show("Btn_MD_Scale_Angle_TR3", Tri);
  for (const char* N : {"Btn_Simul_Xsrc", "Lbl_Simul_Vx_From", "Lbl_Simul_Vx_To"}) Show(N, Tri);
  Show("Btn_MD_Simul_VField_Rotation", !Tri);
  Caption("Lbl_Simul_MD_Para_Velocity_Title",
          One ? "Velocity and range (1D)" : (Tri ? "Velocity and range (3D)" : "Velocity and range (2D)"));

  // The field.
  const bool Source = MD_Simul_VField == 0 || Tri;
  // In 3D the field is always a source of particles; the rotation choice applies only outside 3D.
  Status("Btn_MD_Simul_VField_Source", Source);
  Status("Btn_MD_Simul_VField_Rotation", !Source);
  Caption("Lbl_MD_Simul_Txt_VField", Source ? "Source of particles" : "Rotation Center at");
  Show("Btn_Simul_V_From", Source);
  Show("Btn_Simul_V_To", Source);
  Show("Btn_Simul_Rotate", !Source);
  if (!Source) Value("Btn_Simul_Rotate", Simul_MD_Omega * 0.001);
  if (One) {
    Select("Combo_VIZ_1D_Probe", Tr_Data_Emi_Indice);
    // With the ideal probe, the emission frequency is shown as Freq_Emi / 1000 with one decimal,
    // so 4000 shows "Fe = 4.0MHz"; any other probe shows "Probe".
    Caption("Lbl_MD_Probe_1D", MD_Compute::Probe_Ref(Tr_Data_Emi_Indice) == MD_Compute::Ideal_Probe_Ref
                                   ? "Fe = " + Fixed(Freq_Emi / 1000.0, 1) + "MHz"
                                   : String("Probe"));
  }
}

// ---- axes ----

void Simul_MD_Plot_Frequency_Scale_Init(TKel_Plot* Graph, int No_Tr) {
  if (!Graph || No_Tr < 1 || No_Tr > 3) return;
  auto& R = Graph->XY_Curves[1];
  R.Legende_Y = "Doppler frequency REC" + IntToStr(No_Tr) + " [Hz]";
  const double F = Compute::Byte_To_Frequency(127, 0, CVTF(No_Tr));
  const double o = Frequency_Offset(No_Tr);
  // F is the frequency of code 127 at offset 0. The view spans 2F starting at -(o/128 + 1)F, so an
  // offset of 0 shows -F..F and an offset of 64 shows -1.5F..0.5F. The scale can be dragged within
  // ±2F.
  R.Vmin_Y = -(o / 128 + 1) * F;
  R.Range_Y = 2 * F;
  R.Scale_Y_Min = -2 * F;
  R.Scale_Y_Max = 2 * F;
  R.Scale_Y_Range = 2 * F;
  Graph->SetMovable_Y_Scale(true);
  Graph->On_Y_Scale_Changed = On_Velocity_Offset_Changed;
  Graph->On_Y_Scale_DblClick = On_Velocity_Offset_Clear;
}

void Simul_MD_Plot_Velocity_Scale(TKel_Plot* Graph, double Max, double Min) {
  if (!Graph) return;
  auto& R = Graph->XY_Curves[1];
  const double p = MD_V_Fac - 100;
  // p is the display scale factor in percent. A distinct Max and Min are each widened by p percent
  // of their own size: Max 100, Min -50 and p 20 give -60..120. When they nearly coincide, a zero
  // Max gives -10..10; otherwise the band is ±|p·Max/200| around Min.
  if (std::fabs(Max - Min) < 0.1) {
    if (Max == 0) {
      R.Vmin_Y = -10;
      R.Range_Y = 20;
    } else {
      const double Y1 = std::fabs(p * Max / 200);
      R.Vmin_Y = Min - Y1;
      R.Range_Y = 2 * Y1;
    }
  } else {
    const double Y1 = Max + std::fabs(Max) * p / 100;
    const double Y2 = Min - std::fabs(Min) * p / 100;
    R.Vmin_Y = Y2;
    R.Range_Y = Y1 - Y2;
  }
}

void Simul_MD_Plot_Module_Scale(TKel_Plot* Graph, double Max, double Min) {
  if (!Graph) return;
  auto& R = Graph->XY_Curves[1];
  const double p = MD_V_Fac - 100;
  // Like the velocity scale, but Max and Min are widened without taking absolute values, and a
  // near-flat range is centred on Max.
  if (Max - Min >= 0.1) {
    const double Y1 = Max + p * Max / 100, Y2 = Min - p * Min / 100;
    R.Vmin_Y = Y2;
    R.Range_Y = Y1 - Y2;
  } else {
    const double Y1 = std::fabs(p * Max / 200);
    R.Vmin_Y = Max - Y1;
    R.Range_Y = 2 * Y1;
  }
}

// ---- view set-up ----

void Simul_MD_Fixe_Display() {
  if (!GForm) return;
  GForm->SetColor(TColor(Profil_Plot_Color_Ground));
  auto* Strip = Ctl("Pnl_Simul_MD_Info");
  // The plots fill the client area above the info strip, less a 30-pixel margin, and never drop
  // below 10 pixels high.
  const int W = GForm->ClientWidth(), H = GForm->ClientHeight() - (Strip ? Strip->Height() : 0) - 30;
  for (int k = 1; k <= 3; ++k) {
    TKel_Plot* P = Plot(k);
    if (!P) continue;
    P->SetVisible(false);
    P->SetLeft(10);
    P->SetTop(10);
    P->SetHeight(std::max(H, 10));
    P->Font_Value()->SetHeight(-14);
    P->Font_Legende()->SetHeight(-14);
    P->SetColor_Ground(TColor(Profil_Plot_Color_Ground));
    P->SetColor_Axe(TColor(Profil_Plot_Color_Axe));
    P->SetColor_Text(TColor(Profil_Plot_Color_Text));
    P->SetRef_Curve(1);
    P->SetShow_X_Value_Label(true);
    P->SetShow_Y_Value_Label(true);
    P->SetShow_X_Grid(true);
    P->SetShow_Y_Grid(true);
    P->SetPersistence(false);
    P->SetNb_Tics_X(8);
    P->SetNb_Tics_Y(8);
    P->SetMovable_X_Scale(false);
    P->SetMovable_Y_Scale(false);
    P->On_Y_Scale_Changed = nullptr;
    P->On_Y_Scale_DblClick = nullptr;
    // Every plot is reset and emptied before the view chooses which plots to show, so no curve of
    // an earlier view remains.
    P->Remove_All_Curves();
  }
  // Display curves 1..20 are cleared and every moving-average and median filter is removed;
  // Set_Up_Curve re-creates only those that this view uses.
  for (std::size_t i = 1; i <= 20; ++i) Orva_Curves[i].Status = 0;
  Filters::Remove_MA_MED_Filters();

  const int View = MD_Execution_Mode;
  const int n = Nb_Receivers();
  // Views 2, 3, 4 and 7 use one plot per receiver, with view 4 using at least two (module and
  // angles); the other views use plot 1.
  const bool Profiles = View == 2 || View == 3 || View == 4 || View == 7;
  const int Nplots = Profiles ? (View == 4 ? std::max(n, 2) : n) : 1;
  // Widths.
  const bool Keep_Width = Single() && (View == 2 || View == 3);
  if (!Keep_Width) {
    if (Nplots == 1) {
      if (Plot(1)) Plot(1)->SetWidth(W - 20);
    } else if (Nplots == 2) {
      // Two plots split W - 20 evenly, the second starting at W/2 + 10.
      for (int k = 1; k <= 2; ++k)
        if (Plot(k)) Plot(k)->SetWidth((W - 20) / 2);
      if (Plot(2)) Plot(2)->SetLeft(W / 2 + 10);
    } else {
      // Three plots share W - 60, each placed 20 pixels right of the previous one: W = 960 gives
      // widths of 300 at 10, 330 and 650.
      for (int k = 1; k <= 3; ++k)
        if (Plot(k)) Plot(k)->SetWidth((W - 60) / 3);
      for (int k = 2; k <= 3; ++k)
        if (Plot(k) && Plot(k - 1)) Plot(k)->SetLeft(Plot(k - 1)->Left() + Plot(k - 1)->Width() + 20);
    }
  }
  for (int k = 1; k <= Nplots; ++k) {
    Depth_Axis(Plot(k));
    if (Plot(k)) Plot(k)->SetVisible(true);
  }

  // Controls.
  const bool Geometry = View == 0, Particles = View == 1;
  // View 0 is the geometry view and view 1 the flowing particles. The run selection panel shows
  // for all other views, and the filter panel for all of those except view 5.
  Show("Pnl_Simul_Md_Cmd", Geometry);
  Show("Lbl_Simul_Prf_No", !Geometry && !Particles);
  Show("Btn_Simul_MD_Clear", Particles);
  Show("Btn_Simul_MD_Stop", !Geometry);
  Show("Btn_SimulMD_Exit", Geometry);
  Show("Pnl_Simul_MD_Run_Selection", !Geometry && !Particles);
  Show("Pnl_Simul_MD_filter", !Geometry && !Particles && View != 5);
  const std::pair<const char*, int> View_Buttons[] = {{"Btn_Simul_MD_Show_Freq", 2},   {"Btn_Simul_MD_Show_Velocity", 3},
                                                      {"Btn_Simul_MD_Show_Module", 4}, {"Btn_Simul_MD_Show_Echo", 7},
                                                      {"Btn_Simul_MD_Show_IQ", 5},     {"Btn_Simul_MD_Show_Nb_Part", 6}};
  // Only the current view's button is shown on.
  for (const auto& [Name, V] : View_Buttons) Status(Name, V == View);
  Status("Btn_Simul_Filter", Filter_Selected == 1);

  // Axes and curves.
  const TColor Ref_Color = TColor(Color_Channel[1]), Est_Color = TColor(Color_Channel[2]);
  switch (View) {
    case 2:
    case 3:
    case 4: {
      // Rows are chosen by plot count: one plot shows Vz, two show Vy and Vz, three show Vx, Vy
      // and Vz.
      static const char* const Velocity_Legends[3][3] = {
          {"Vz [mm/s]", "", ""}, {"Vy [mm/s]", "Vz [mm/s]", ""}, {"Vx [mm/s]", "Vy [mm/s]", "Vz [mm/s]"}};
      const double Max[3] = {Vx_Ref_Max, Vy_Ref_Max, Vz_Ref_Max}, Min[3] = {Vx_Ref_Min, Vy_Ref_Min, Vz_Ref_Min};
      for (int k = 1; k <= Nplots; ++k) {
        TKel_Plot* P = Plot(k);
        if (!P) continue;
        auto& R = P->XY_Curves[1];
        if (View == 2) {
          Simul_MD_Plot_Frequency_Scale_Init(P, k);
        } else if (View == 3) {
          // The component shown on plot k: z alone, y and z, or x, y and z.
          const int Comp = 3 - Nplots + k;
          // With two plots, Comp = 3 - 2 + k gives components 2 and 3, so plot 1 shows y and plot
          // 2 shows z.
          R.Legende_Y = Velocity_Legends[Nplots - 1][k - 1];
          Simul_MD_Plot_Velocity_Scale(P, Max[Comp - 1], Min[Comp - 1]);
        } else if (k == 1) {
          R.Legende_Y = "Module [mm/s]";
          Simul_MD_Plot_Module_Scale(P, Vmod_Ref_Max, Vmod_Ref_Min);
        } else {
          // The angle plots have a fixed range of -200..200.
          R.Legende_Y = Nplots == 2 ? "phase [deg]" : (k == 2 ? "Azimut [deg]" : "Elevation [deg]");
          R.Vmin_Y = -200;
          R.Range_Y = 400;
        }
        P->Resize();
        // Curve k is the reference on plot k and curve Nplots + k the estimate, filtered on
        // channel k; the reference is set up first, so it takes the lower curve number.
        Set_Up_Curve(k, P, Ref_Color, 0);
        Set_Up_Curve(Nplots + k, P, Est_Color, k);
      }
      break;
    }
    case 5:
      if (TKel_Plot* P = Plot(1)) {
        auto& R = P->XY_Curves[1];
        R.Legende_X = "Emission";
        R.Vmin_X = 1;
        R.Range_X = Nprf;
        R.Legende_Y = "Amplitude";
        P->Resize();
      }
      break;
    // Curve 1 on plot 1, filtered on channel 1.
    case 6:
      if (TKel_Plot* P = Plot(1)) {
        P->XY_Curves[1].Legende_Y = "Nb particles";
        P->Resize();
        Set_Up_Curve(1, P, Ref_Color, 1);
      }
      break;
    // The 0..255 range is replaced by the largest echo on the first profile.
    case 7:
      for (int k = 1; k <= Nplots; ++k)
        if (TKel_Plot* P = Plot(k)) {
          auto& R = P->XY_Curves[1];
          R.Legende_Y = "Module REC" + IntToStr(k);
          R.Vmin_Y = 0;
          R.Range_Y = 255;
          P->Resize();
          Set_Up_Curve(k, P, Ref_Color, k);
        }
      break;
    default:
      // Views 0 and 1 draw their own curves; the plot is only resized here.
      if (Plot(1)) Plot(1)->Resize();
      break;
  }
}

// ---- geometry view ----

void Show_MD_Measuring_Volumes() {
  TKel_Plot* P = Plot(1);
  const int G = Gates();
  double Vmin = 1000000, Vmax = -100000;
  auto Take = [&](double v) {
    Vmin = std::min(Vmin, v);
    Vmax = std::max(Vmax, v);
  };
  const bool One = Single();
  // The receiver axes have slope De/Hc, and a zero Hc gives 0. Receiver 1 sits at K·d - De and
  // receiver 2 at its mirror, so De 10, Hc 50 and d 25 give -5 and 5.
  const double K = Hc != 0 ? De / Hc : 0;
  for (int g = 1; g <= G; ++g) {
    const std::size_t i = std::size_t(g);
    TR_Us_Emi_Axis[i] = 0;
    if (!One) {
      TR_Us_Rec1_Axis[i] = K * MD_Depths[i] - De;
      TR_Us_Rec2_Axis[i] = -TR_Us_Rec1_Axis[i];
      Take(TR_Us_Rec1_Axis[i]);
      Take(TR_Us_Rec2_Axis[i]);
      Take(0.0);  // the measuring-volume centres lie on the emitter's axis
    }
    // The ±6 dB beam edges are taken in every mode, so the Y range covers the beam even in 1D.
    Take(Yemax_Curve_6dB_Neg[i]);
    Take(Yemax_Curve_6dB_Pos[i]);
  }
  // The axis arrays are filled even with no plot or no gates, because Show_Flowing_Particles
  // redraws them after every frame.
  if (!P || G < 1) return;
  auto& R = P->XY_Curves[1];
  Depth_Axis(P);
  R.Legende_Y = "Sampling volumes size [mm]";
  // The Y range is 1.5 times the span found, starting at 1.5·Vmin.
  R.Vmin_Y = 1.5 * Vmin;
  R.Range_Y = 1.5 * (Vmax - Vmin);
  P->Resize();
  const TColor C = TColor(Color_Channel[1]);
  // Curves 1..3 (the axes) take the depths as X, while curves 4 and 5 (the beam edges) take
  // Zemax_Curve_6dB.
  for (int c = 1; c <= 3; ++c) P->Plot_Initialize(First(MD_Depths, G), G, c, C);
  for (int c = 4; c <= 5; ++c) P->Plot_Initialize(First(Zemax_Curve_6dB, G), G, c, C);
  P->Update_Curve_And_Cursor(First(TR_Us_Emi_Axis, G), 1);
  if (!One) {
    P->Update_Curve_And_Cursor(First(TR_Us_Rec1_Axis, G), 2);
    P->Update_Curve_And_Cursor(First(TR_Us_Rec2_Axis, G), 3);
  }
  P->Update_Curve_And_Cursor(First(Yemax_Curve_6dB_Pos, G), 4);
  P->Update_Curve_And_Cursor(First(Yemax_Curve_6dB_Neg, G), 5);
}

// ---- flowing particles ----

TParticle_Frame Particle_Frame(const TKel_Plot& P, double Vmax) {
  TParticle_Frame F;
  const auto& R = P.XY_Curves[1];
  // Ky and Kz are pixels per unit along Y and along the depth axis; a zero range gives 0.
  F.Ky = R.Range_Y != 0 ? P.Lg_Axe_Y() / R.Range_Y : 0;
  F.Kz = R.Range_X != 0 ? P.Lg_Axe_X() / R.Range_X : 0;
  // Rows are counted from half the Y axis length above Yorg, by Ky·y.
  F.Row0 = P.Yorg() - P.Lg_Axe_Y() / 2;
  const double Dt = Prf_Periode_us * 1e-6;
  const double T = Nprf * Dt;
  // The frame step is Dt/X, which makes Nbpts equal to Nprf·X. With Nprf 100, a 100 µs period,
  // Vmax 100 and Ky 2, X is 0.5, giving 50 frames of 200 µs each. The count is bounded to 1..1e6.
  const double X = F.Ky != 0 ? T * Vmax / F.Ky : 0;
  if (X > 0 && std::isfinite(X)) {
    F.Dt = Dt / X;
    const double N = std::nearbyint(T / F.Dt);
    F.Nbpts = int(std::clamp(N, 1.0, 1e6));
  } else {
    // Still field: the particles do not move; one frame per cycle.
    F.Dt = 0;
    F.Nbpts = 1;
  }
  return F;
}

bool Show_Flowing_Particles() {
  TKel_Plot* P = Plot(1);
  // Only plot 1 is shown.
  for (int k = 2; k <= 3; ++k)
    if (Plot(k)) Plot(k)->SetVisible(false);
  if (P) P->SetVisible(true);
  // The particles flow over the geometry view: its axes and its five curves (the
  // view set-up before this loop has removed the curves).
  Show_MD_Measuring_Volumes();
  TParticle_Block Block;
  if (!Block.Ok) return false;
  // After the frame is computed, Dt_Prf holds a single interval, the frame step.
  Dt_Prf[1] = Prf_Periode_us * 1e-6;
  Dt_Prf_Indice_Max = 1;
  double Vmax = std::max({std::fabs(MD_Simul_Vy_From), std::fabs(MD_Simul_Vy_To), std::fabs(MD_Simul_Vz_From),
                          std::fabs(MD_Simul_Vz_To)});
  // The x velocities count only when bit 3 of Mpx_Mode is set.
  if ((Mpx_Mode & 8) != 0) Vmax = std::max({Vmax, std::fabs(MD_Simul_Vx_From), std::fabs(MD_Simul_Vx_To)});
  const TParticle_Frame F = P ? Particle_Frame(*P, Vmax) : TParticle_Frame{};
  Dt_Prf[1] = F.Dt;
  // Points are drawn only within ±|Vmin_Y| laterally and strictly between the first and last gate
  // depths.
  const double Lim = P ? std::fabs(P->XY_Curves[1].Vmin_Y) : 0;
  const int G = Gates();
  const bool One = Single();
  while (Simulation_Runing == 1) {
    Model.Place_Particles();
    for (int Frame = 1; Frame <= F.Nbpts; ++Frame) {
      if (P && G >= 1) {
        TCanvas* Canvas = P->Canvas();
        const std::span<const double> Rec = Model.Particles();
        // Each particle takes 9 values, with y and z at offsets 1 and 2; a trailing incomplete
        // record is skipped.
        for (std::size_t i = 0; 9 * i + 8 < Rec.size(); ++i) {
          const double y = Rec[9 * i + 1], z = Rec[9 * i + 2];
          const double Ce = Model.Level_Of_Insonification(0, y, z);
          const double Cr = Model.Level_Of_Energy_Received(0, y, z, 1);
          // The colour depends on whether the product of insonification and received energy
          // exceeds MD_Attenuation_Max.
          const TColor Colour = Ce * Cr > MD_Attenuation_Max ? TColor(0x008000) : TColor(0x0000FF);
          if (-Lim < y && y < Lim && MD_Depths[1] < z && z < MD_Depths[std::size_t(G)]) {
            // The column is Xorg plus (z - first depth)·Kz, and the row is Row0 minus Ky·y, both
            // clamped at 0.
            const int Col = std::max(0, int(std::nearbyint((z - MD_Depths[1]) * F.Kz)) + P->Xorg());
            const int Row = std::max(0, F.Row0 - int(std::nearbyint(F.Ky * y)));
            Canvas->SetPixel(Col, Row, Colour);
          }
        }
        // The five curves are redrawn after the points, so the axes stay over the particles.
        P->Update_Curve_And_Cursor(First(TR_Us_Emi_Axis, G), 1);
        if (!One) {
          P->Update_Curve_And_Cursor(First(TR_Us_Rec1_Axis, G), 2);
          P->Update_Curve_And_Cursor(First(TR_Us_Rec2_Axis, G), 3);
        }
        P->Update_Curve_And_Cursor(First(Yemax_Curve_6dB_Pos, G), 4);
        P->Update_Curve_And_Cursor(First(Yemax_Curve_6dB_Neg, G), 5);
      }
      Model.Move_Particules();
      if (Waiting_Timer) Waiting_Timer->wait(50000, false, nullptr);
      Pump();
      // A stop seen mid-cycle ends the run at once, and the block's destructor releases the
      // particles.
      if (Simulation_Runing != 1) return true;
    }
    // A repaint of the plot is requested once per placement cycle.
    if (P) P->Invalidate();
  }
  return true;
}

// ---- profiles ----

namespace {

// One profile's emissions; false when the loop was asked to stop.
bool Emission_Cycle() {
  // In 1D, each emission makes one echo. With Kel_Model 5000 and a multi-receiver generator, one
  // call covers all receivers. Otherwise each receiver gets its own echo, with the particles moved
  // between receivers unless Kel_Model is 5000, and always once after the last.
  const bool One = Single(), Tri = Three(), Fast = Kel_Model == 5000;
  for (int n = 1; n <= Nprf; ++n) {
    if (One) {
      Model.Generate_Echo(1, n);
      Model.Move_Particules();
    } else if (Fast && Model.Generate_Echoes) {
      // Every receiver samples the same emission.
      Model.Generate_Echoes(1, Tri ? 3 : 2, n);
      Model.Move_Particules();
    } else {
      Model.Generate_Echo(1, n);
      if (!Fast) Model.Move_Particules();
      Model.Generate_Echo(2, n);
      if (Tri) {
        if (!Fast) Model.Move_Particules();
        Model.Generate_Echo(3, n);
      }
      Model.Move_Particules();
    }
    // A stop after any emission returns false, so the caller ends its run.
    Show_Emission(n);
    Pump();
    if (Simulation_Runing != 1) return false;
  }
  return true;
}

// Angle of (p, q) in degrees.
double Angle(double p, double q) { return MD_Compute::Angle_Of(p, q); }

}  // namespace

bool Show_MD_Profiles() {
  TParticle_Block Block;
  if (!Block.Ok) return false;
  bool First_Profile = true;
  const int n = Nb_Receivers();
  while (Simulation_Runing == 1) {
    // The gate count and the view are re-read at every profile.
    const int G = Gates();
    const int View = MD_Execution_Mode;
    Model.Place_Particles();
    // The echo store is cleared for Nprf emissions by G gates before each cycle.
    Model.Clear_Echo_Store(Nprf, G);
    if (!Emission_Cycle()) return true;
    if (View == 7) {
      Model.Compute_Module_Echo();
      // The Y range of all three plots is set to the largest echo on the first profile only; later
      // profiles keep it.
      if (First_Profile)
        for (int k = 1; k <= 3; ++k)
          if (TKel_Plot* P = Plot(k)) {
            P->XY_Curves[1].Range_Y = Model.Echo_Max();
            P->Resize();
            P->Plot_Initialize(First(MD_Depths, G), G, 1, TColor(Color_Channel[1]));
          }
      for (int k = 1; k <= n; ++k) {
        for (int g = 1; g <= G; ++g) Orva_Curves[std::size_t(k)].Y[std::size_t(g)] = Model.Echo(k, g);
        Smooth(k);
        Draw_Curve(k);
      }
    } else {
      // Each gate's coded frequency is converted to Hz with receiver k's offset and factor.
      Model.Compute_Frequency();
      // The estimate curve of receiver k: display curve n + k.
      for (int k = 1; k <= n; ++k)
        for (int g = 1; g <= G; ++g)
          Orva_Curves[std::size_t(n + k)].Y[std::size_t(g)] =
              Compute::Byte_To_Frequency(std::uint8_t(Model.Fd_Code(k, g, Dealiazed())), Frequency_Offset(k), CVTF(k));
      const auto f = [n](int k, int g) { return Orva_Curves[std::size_t(n + k)].Y[std::size_t(g)]; };
      if (View == 2) {
        for (int k = 1; k <= n; ++k) {
          Smooth(n + k);
          // Reference frequencies are drawn on curve k's slot and the estimate on curve n + k.
          Draw_Array(k, Fd_Ref(k));
          Draw_Curve(n + k);
        }
      } else if (View == 3 || View == 4) {
        // In the 2D velocity view, both estimates first go through the regression filter over the
        // depths.
        if (n == 2 && View == 3)
          for (int k = 1; k <= 2; ++k) Filters::Regres_Filter(Curve_Values(n + k), First(MD_Depths, G), G, 4);
        for (int k = 1; k <= n; ++k) Smooth(n + k);
        for (int g = 1; g <= G; ++g) {
          const std::size_t i = std::size_t(g);
          double X = 0, Y = 0, Z = 0;
          if (n == 1) {
            // 1D: Vz = f·c/(2·Fe), so f 1000, c 1500 and Fe 4000 give 187.5; a zero speed or
            // frequency gives 0.
            Z = Sound_Speed != 0 && Freq_Emi != 0 ? f(1, g) * Sound_Speed / (2.0 * Freq_Emi) : 0;
          } else if (n == 2) {
            // In 2D and 3D, each component is a per-gate combination of the receivers'
            // frequencies, scaled by MD_Deter.
            Y = (MD_Fact_Vy_Fd1[i] * f(1, g) + MD_Fact_Vy_Fd2[i] * f(2, g)) * MD_Deter[i];
            Z = (MD_Fact_Vz_Fd1[i] * f(1, g) + MD_Fact_Vz_Fd2[i] * f(2, g)) * MD_Deter[i];
          } else {
            X = (MD_Fact_Vx_Fd1[i] * f(1, g) + MD_Fact_Vx_Fd2[i] * f(2, g) + MD_Fact_Vx_Fd3[i] * f(3, g)) * MD_Deter[i];
            Y = (MD_Fact_Vy_Fd1[i] * f(1, g) + MD_Fact_Vy_Fd2[i] * f(2, g) + MD_Fact_Vy_Fd3[i] * f(3, g)) * MD_Deter[i];
            Z = (MD_Fact_Vz_Fd1[i] * f(1, g) + MD_Fact_Vz_Fd2[i] * f(2, g) + MD_Fact_Vz_Fd3[i] * f(3, g)) * MD_Deter[i];
          }
          // View 4 stores module and angles instead. In 2D the module goes to Vy and the angle to
          // Vz; in 3D the module goes to Vx, the azimuth to Vy and the elevation in degrees to Vz,
          // with 0 when h is 0.
          if (View == 3) {
            Vx[i] = X, Vy[i] = Y, Vz[i] = Z;
          } else if (n == 2) {
            Vy[i] = std::sqrt(Y * Y + Z * Z);
            Vz[i] = Angle(Y, Z);
          } else {
            const double h = std::sqrt(X * X + Y * Y);
            Vx[i] = std::sqrt(X * X + Y * Y + Z * Z);
            Vy[i] = Angle(X, Y);
            Vz[i] = h == 0 ? 0 : std::atan(Z / h) * 180 / std::numbers::pi;
          }
        }
        // Plot k shows reference k and its estimate: the components (or modulus and
        // angles) in x, y, z order, of which the last n are in use.
        for (int k = 1; k <= n; ++k) {
          // View 3 draws components 3 - n + k against the matching references. View 4 in 2D draws
          // Vy and Vz against V_Ref(k), and in 3D draws Vx, Vy and Vz.
          const int Comp = View == 3 ? 3 - n + k : (n == 2 ? k + 1 : k);
          const int Ref_Comp = View == 3 ? Comp : k;
          Draw_Array(k, V_Ref(Ref_Comp));
          Draw_Array(n + k, Comp == 1 ? Vx : (Comp == 2 ? Vy : Vz));
        }
      }
    }
    First_Profile = false;
  }
  return true;
}

// ---- I and Q of one gate ----

bool Show_IQ() {
  TParticle_Block Block;
  if (!Block.Ok) return false;
  Model.Clear_Echo_Store(Nprf, Gates());
  for (;;) {
    // The gate is bounded to 1..Gates() and re-read at each restart.
    const int G = std::clamp<int>(Simul_IQ_Gate, 1, std::max(Gates(), 1));
    // (the placement restarts the particle time and the interval list)
    Dt_Prf[1] = Prf_Periode_us * 1e-6;
    Dt_Prf_Indice_Max = 1;
    bool Restart = false;
    while (!Restart) {
      Model.Place_Particles();
      for (int n = 1; n <= Nprf; ++n) {
        Model.Generate_Echo(1, n);
        Model.Move_Particules();
        Show_Emission(n);
        Pump();
        // A stop while the view is still 5 restarts the loop: the IQ button is set back on,
        // Simulation_Runing returns to 1 and placement starts again. Leaving view 5 ends the run.
        if (Simulation_Runing != 1) {
          if (MD_Execution_Mode != 5) return true;
          Status("Btn_Simul_MD_Show_IQ", true);
          Simulation_Runing = 1;
          Restart = true;
          break;
        }
      }
      if (Restart) break;
      double Ymin = 100000, Ymax = 0;
      const int N = std::clamp<int>(Nprf, 1, 512);
      for (int n = 1; n <= N; ++n) {
        const std::size_t i = std::size_t(n);
        Vx[i] = n;
        Vy[i] = 1000 * Model.EchoR1_I(n, G);
        Vz[i] = 1000 * Model.EchoR1_Q(n, G);
        Ymin = std::min({Ymin, Vy[i], Vz[i]});
        Ymax = std::max({Ymax, Vy[i], Vz[i]});
      }
      // A flat trace is given a span: zero gives -1..1, and any other value v gives 0.9v..1.1v.
      if (Ymin == Ymax) {
        if (Ymin == 0) {
          Ymin = -1;
          Ymax = 1;
        } else {
          Ymin *= 0.9;
          Ymax *= 1.1;
        }
      }
      if (TKel_Plot* P = Plot(1)) {
        auto& R = P->XY_Curves[1];
        // The Y range is 1.5 times the span found, starting at 1.5·Ymin.
        R.Vmin_Y = 1.5 * Ymin;
        R.Range_Y = 1.5 * (Ymax - Ymin);
        P->Plot_Initialize(First(Vx, N), N, 1, TColor(Color_Channel[1]));
        P->Plot_Initialize(First(Vx, N), N, 2, TColor(Color_Channel[2]));
        P->Resize();
        P->Update_Curve_And_Cursor(First(Vy, N), 1);
        P->Update_Curve_And_Cursor(First(Vz, N), 2);
        P->Repaint();
      }
    }
  }
}

// ---- particles per gate ----

bool Show_Nb_Part_In_Gates() {
  Model.Clear_Echo_Store(Nprf, Gates());
  TParticle_Block Block;
  if (!Block.Ok) return false;
  Dt_Prf[1] = Prf_Periode_us * 1e-6;
  Dt_Prf_Indice_Max = 1;
  bool First_Emission = true;
  while (Simulation_Runing == 1) {
    const int G = Gates();
    Model.Place_Particles();
    for (int n = 1; n <= Nprf; ++n) {
      Model.Generate_Echo(1, n);
      Model.Move_Particules();
      Show_Emission(n);
      // After each emission, curve 1 holds the number of particles in each gate.
      for (int g = 1; g <= G; ++g) Orva_Curves[1].Y[std::size_t(g)] = Model.Nb_Part(g);
      // The Y range is fixed on the first emission, from 0.5·min to 1.5·max, so counts of 20..80
      // give 10..120.
      if (First_Emission) {
        double Ymin = 1000000, Ymax = 0;
        for (int g = 1; g <= G; ++g) {
          Ymin = std::min(Ymin, Orva_Curves[1].Y[std::size_t(g)]);
          Ymax = std::max(Ymax, Orva_Curves[1].Y[std::size_t(g)]);
        }
        if (TKel_Plot* P = Plot(1)) {
          auto& R = P->XY_Curves[1];
          R.Vmin_Y = 0.5 * Ymin;
          R.Range_Y = 1.5 * Ymax - 0.5 * Ymin;
          P->Plot_Initialize(First(MD_Depths, G), G, 1, TColor(Color_Channel[1]));
          P->Resize();
        }
        First_Emission = false;
      }
      Smooth(1);
      Draw_Curve(1);
      Pump();
      // A stop mid-cycle returns at once, releasing the block.
      if (Simulation_Runing != 1) return true;
    }
  }
  return true;
}

}  // namespace Simul_MD_Affi
