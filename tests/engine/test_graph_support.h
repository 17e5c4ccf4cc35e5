// Shared set-up of the plot set-up tests: one QApplication, three profile plots on a
// shown host as Profil_Plot[1..3], a fake operator window (plot area, cursors,
// handlers) and the display globals at rest.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/run_modes_checked.h"
#include "offscreen_app.h"
#include "engine/Engine_Services.h"
#include "engine/Filters.h"
#include "engine/Kel_Init_Graph.h"
#include "pack/Kel_Plot.h"
#include "state/Orva_Data.h"

// Plots draw only while they are on the (offscreen) screen: they sit on one shown host.
inline TWinControl* Graph_Test_Host() {
  Offscreen_App();
  static TCustomControl* Host = [] {
    auto* H = new TCustomControl(nullptr);
    H->SetBounds(0, 0, 1400, 900);
    if (H->Widget()) H->Widget()->show();
    return H;
  }();
  return Host;
}

class Graph_Test : public testing::Test {
 protected:
  TRun_Modes_Kept Run_Modes;  // the run-wide modes, back as found
  // The free area of the fake window: 600 pixels high below a menu ending at row 50,
  // 1000 pixels wide; fast-access panels 200 and 150 pixels wide.
  static constexpr int Menu_Bottom = 50, Status_Top = 650, Client_Width = 1000;
  static constexpr int Fast_Width = 200, MD_Fast_Width = 150;

  void SetUp() override {
    using namespace Orva_Data;
    Graph_Test_Host();
    Engine_Services::Reset_All();
    Engine_Services::Window.Plot_Area = [] {
      return TPlot_Area{Menu_Bottom, Status_Top, Client_Width, Fast_Width, MD_Fast_Width};
    };
    Engine_Services::Window.Remove_All_Cursors = [this] { Calls.push_back("Remove_All_Cursors"); };
    Engine_Services::Window.Add_Cursor = [this](int Nc, int Ng) {
      Calls.push_back("Add_Cursor " + std::to_string(Nc) + " " + std::to_string(Ng));
    };
    for (int i = 1; i <= 3; ++i) {
      Plots.push_back(std::make_unique<TKel_Plot>(nullptr));
      Plots.back()->SetParent(Graph_Test_Host());
      Plots.back()->Font()->SetHeight(-11);
      Plots.back()->SetBounds(0, 0, 400, 300);
      Profil_Plot[i] = Plots.back().get();
    }
    Reset_Globals();
  }

  void TearDown() override {
    Kel_Init_Graph::Release_All_Ft_Buffers();
    Filters::Remove_MA_MED_Filters();
    Orva_Data::Channels_Para_Fct.clear();
    Orva_Data::Profil_Plot.fill(nullptr);
    Engine_Services::Reset_All();
  }

  static void Reset_Globals() {
    using namespace Orva_Data;
    Kel_Init_Graph::Clear_Orva_Curves();
    for (auto& C : Orva_Curves) C = TOrva_Curves{};
    Kel_Model = 3010;
    KEL5000_Mod_Fct1 = 0;
    Mpx_Mode = 0;
    Display_Info_Byte = 0;
    Assisted_Mode = false;
    Cine_Mode = false;
    Measured_Data = 0;
    Aliasing_Ctrl_1 = 0;
    Aliasing_Ctrl_2 = 0;
    Current_Channel = 1;
    Nb_Gates = 10;
    for (int i = 1; i <= Max_Gates; ++i) Depths[i] = 5.0 + 2.0 * (i - 1);  // 5, 7, 9 ... mm
    Cursor_On_Gate = {0, 1, 2, 3, 4};
    Show_Cursors = false;
    Ft_Nb_Draw = Ft_Nb_Erase = 0;
    Xt_Ofs = 0;
    Usf_Mode = 0;
    Ptr_Usf_Slice = nullptr;
    Usf_Slice_Nb_Couplets = 0;
    Usf_Nb_Coupes = 0;
    for (int i = 1; i <= 20; ++i) Color_Channel[i] = 0x000010 * i;
    Module_Scale = 1024;
  }

  TKel_Plot* Plot(int i) { return Orva_Data::Profil_Plot[i]; }
  Kel_Plot::TXY_Curve& Ref(int i) { return Plot(i)->XY_Curves[Plot(i)->Ref_Curve()]; }

  std::vector<std::unique_ptr<TKel_Plot>> Plots;
  std::vector<std::string> Calls;  // calls into the fake window and engine units, in order
};
