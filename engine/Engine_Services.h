// Engine_Services: the calls the engine's plot set-up makes into the operator window
// (plot area, vector plots, display cursors, the handlers wired to the plots' scale
// events) and into the beam-field tool, linked in at start-up.
//
// Each member does something harmless until the unit that provides it fills it in at
// start-up; tests put fakes in them.
#pragma once

#include <array>
#include <functional>

#include "pack/Kel_Plot.h"
#include "pack/vector_plot.h"

// The free area of the operator window in which the plots are laid out.
struct TPlot_Area {
  int Menu_Bottom = 0;           // Pnl_Menu.Top + Pnl_Menu.Height
  int Status_Top = 0;            // Pnl_Status.Top
  int Client_Width = 0;          // client width of the operator window
  int Fast_Access_Width = 0;     // Pnl_Fast_Access_Para.Width
  int MD_Fast_Access_Width = 0;  // Pnl_MD_Fast_Access_Para.Width
};

struct TPlot_Window_Services {
  std::function<TPlot_Area()> Plot_Area = [] { return TPlot_Area{}; };
  // Vectors_Plot[1..2] of the operator window (nullptr: none).
  std::function<TVector_Plot*(int No)> Vectors_Plot = [](int) -> TVector_Plot* { return nullptr; };

  // Affi_Kel's display cursors.
  std::function<void()> Remove_All_Cursors = [] {};
  std::function<void(int Nc, int Ng)> Add_Cursor = [](int, int) {};

  // Handlers of the plots' scale events (Sender: the plot).
  TNotifyEvent Module_Scale_Up = [](TObject*) {};
  TNotifyEvent Module_Scale_Down = [](TObject*) {};
  TNotifyEvent FFT_Scale_Up = [](TObject*) {};
  TNotifyEvent FFT_Scale_Down = [](TObject*) {};
  TNotifyEvent Velocity_Offset_Changed = [](TObject*) {};
  TNotifyEvent Velocity_Offset_Clear = [](TObject*) {};
  TNotifyEvent MD_Scale_Angle_Up = [](TObject*) {};
  TNotifyEvent MD_Scale_Angle_Down = [](TObject*) {};
  TNotifyEvent Move_First_Gate = [](TObject*) {};
  TNotifyEvent First_Gate_Origin = [](TObject*) {};
};

// Beam-field tool (Us_Field), linked at start-up.
struct TPlot_Engine_Links {
  // Us_Field.Usf_Compute_Div / Usf_Compute_Attenuation: fill the divergence or
  // attenuation curves and set plot 1's scales.
  std::function<void()> Usf_Compute_Div = [] {};
  std::function<void()> Usf_Compute_Attenuation = [] {};
};

namespace Engine_Services {
extern TPlot_Window_Services Window;
extern TPlot_Engine_Links Links;
// Puts both tables back to their harmless defaults (tests).
void Reset_All();
}  // namespace Engine_Services
