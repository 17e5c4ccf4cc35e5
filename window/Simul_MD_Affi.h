// Simul_MD_Affi: what the simulation window shows. The read-outs of its parameter,
// velocity-field and probe-geometry panels; the set-up of its three plots, curves and
// command controls for the view being shown (MD_Execution_Mode 0..7), with the axis
// rules of the frequency, velocity and modulus plots; and one run loop per view
// (flowing particles, profiles, I and Q of one gate, particles per gate), which
// drives the particle and echo model emission by emission, pumps the window's
// messages after every emission and returns once Simulation_Runing is no longer 1.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "pack/Kel_Plot.h"
#include "platform/vcl/Forms.h"
#include "state/Orva_Data.h"

namespace Simul_MD_Affi {

// The particle and echo model as the loops use it. Install_Model puts the real model
// in; tests put counting fakes in.
struct TSimul_Model {
  // The particle block of Sim_Nb_Part records (zero-filled): 0, or the refusal's
  // code (simul_md::Sim_Block_Too_Many, Sim_Block_No_Memory). Release frees it when
  // it exists (any number of times).
  std::function<int()> Reserve_Particles = [] { return 0; };
  std::function<void()> Release_Particles = [] {};
  // The uniform generator of the placement seeded from the clock.
  std::function<void()> Seed_From_Clock = [] {};
  // Snapshot of the simulation parameters that a cancelled panel restores.
  std::function<void()> Save_Current_Simul_MD_Para = [] {};
  std::function<void()> Recall_Current_Simul_MD_Para = [] {};
  std::function<void()> Place_Particles = [] {};
  std::function<void()> Move_Particules = [] {};
  // Echo of every particle into emission No_Echo of receiver Tr (1..3).
  std::function<void(int Tr, int No_Echo)> Generate_Echo = [](int, int) {};
  // Receivers From_Tr..To_Tr all sampling emission No_Echo, the particles standing
  // still: what Generate_Echo does for each in turn, in one pass (empty: that).
  std::function<void(int From_Tr, int To_Tr, int No_Echo)> Generate_Echoes;
  // Emissions 1..Nb_Emissions and gates 1..Nb_Gates of the three receivers := 0.
  std::function<void(int Nb_Emissions, int Nb_Gates)> Clear_Echo_Store = [](int, int) {};
  std::function<void()> Compute_Module_Echo = [] {};
  std::function<void()> Compute_Frequency = [] {};
  std::function<double(double X, double Y, double Z)> Level_Of_Insonification = [](double, double, double) {
    return 1.0;
  };
  std::function<double(double X, double Y, double Z, int Tr)> Level_Of_Energy_Received =
      [](double, double, double, int) { return 1.0; };
  // Results: the coded Doppler phase of receiver Tr at gate g (dual PRF: the
  // de-aliased code), the normalised echo amplitude, receiver 1's particles per gate
  // in the last emission, and receiver 1's I and Q of emission n at gate g.
  std::function<std::int8_t(int Tr, int g, bool Dealiazed)> Fd_Code = [](int, int, bool) { return std::int8_t(0); };
  std::function<double(int Tr, int g)> Echo = [](int, int) { return 0.0; };
  std::function<double()> Echo_Max = [] { return 1.0; };
  std::function<int(int g)> Nb_Part = [](int) { return 0; };
  std::function<double(int n, int g)> EchoR1_I = [](int, int) { return 0.0; };
  std::function<double(int n, int g)> EchoR1_Q = [](int, int) { return 0.0; };
  // The particle records of the block, nine Doubles each (x, y, z first).
  std::function<std::span<const double>()> Particles = [] { return std::span<const double>(); };
};
extern TSimul_Model Model;
// The particle and echo model of simul_md into Model.
void Install_Model();

// Lateral positions of the emitter's and the receivers' axes per gate (1..1000),
// drawn by the geometry and particle views.
extern std::array<Double, 1001> TR_Us_Emi_Axis, TR_Us_Rec1_Axis, TR_Us_Rec2_Axis;

// The window whose controls are shown and whose messages are pumped (nullptr: none).
void Set_Form(TForm* Form);
TForm* Form();

// Bounds the set-up may leave out of the echo store's reach (Nprf 1..512, Nb_Gates
// at most 1000, Simul_IQ_Gate 1..Nb_Gates): at the window's entry and after each set-up.
void Bound_Simul_Parameters();

// Refills the simulation window's displays from the globals: parameter and
// velocity-field panels, both probe-geometry panels, mode buttons (no handler fires).
void Update_Display_Simul_MD_Parameters();
// Resets the three plots and lays out plots, curves and command controls for
// MD_Execution_Mode.
void Simul_MD_Fixe_Display();
// The geometry view: the emitter's and receivers' axes and the half-sensitivity outline.
void Show_MD_Measuring_Volumes();
// The run loops (each returns with the particle block released once
// Simulation_Runing is not 1; Show_IQ restarts itself while the view stays 5).
// false: the run was refused (too many particles, or no block), with a message.
bool Show_MD_Profiles();
bool Show_Flowing_Particles();
bool Show_IQ();
bool Show_Nb_Part_In_Gates();

// Axis of the Doppler-frequency plot of receiver No_Tr (1..3), draggable.
void Simul_MD_Plot_Frequency_Scale_Init(TKel_Plot* Graph, int No_Tr);
// Axis of a velocity plot around a reference range (display scale MD_V_Fac - 100 %).
void Simul_MD_Plot_Velocity_Scale(TKel_Plot* Graph, double V_Ref_Max, double V_Ref_Min);
// Axis of the modulus plot.
void Simul_MD_Plot_Module_Scale(TKel_Plot* Graph, double Vmod_Max, double Vmod_Min);

// The window's handlers of a frequency plot's axis drag and double-click.
extern TNotifyEvent On_Velocity_Offset_Changed, On_Velocity_Offset_Clear;

// The particle view's frame: pixels per mm across and along the depth, the row of
// the lateral position 0, and the frame interval (s) and frames per cycle for a
// largest field speed Vmax (mm/s); Vmax 0 gives one frame per cycle.
struct TParticle_Frame {
  double Ky = 0, Kz = 0;
  int Row0 = 0;
  double Dt = 0;
  int Nbpts = 1;
};
TParticle_Frame Particle_Frame(const TKel_Plot& Plot, double Vmax);

}  // namespace Simul_MD_Affi
