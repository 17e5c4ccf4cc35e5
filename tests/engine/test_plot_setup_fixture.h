// Shared set-up of the plot set-up tests: the plot fixture of the axis tests plus
// the acquisition parameters the set-up reads, at values whose tables are easy to
// derive by hand, a fake vector plot and a fake window colour.
#pragma once

#include <memory>

#include "pack/vector_plot.h"
#include "test_graph_support.h"

class Plot_Setup_Test : public Graph_Test {
 protected:
  void SetUp() override {
    using namespace Orva_Data;
    Graph_Test::SetUp();
    Vector = std::make_unique<TVector_Plot>(nullptr);
    Vector->SetParent(Graph_Test_Host());
    Vector->SetBounds(0, 0, 400, 300);
    Engine_Services::Window.Vectors_Plot = [this](int No) { return No == 1 ? Vector.get() : nullptr; };
    Engine_Services::Window.Set_Window_Color = [this](TColor C) { Window_Color = C; };

    // Gates at 5, 7, 9 ... mm, as the fixture's Depths.
    Premier_Canal_mm = 5.0;
    Resolution_mm = 2.0;
    Nb_Graphiques = 0;
    Display_Mode = 0;
    Current_Group = 1;
    KEL5000_Group_Mode = {};
    KEL4000_Mod_Fct1 = 0;
    KEL5000_Dbg_1 = 0;
    Sound_Speed = 1500;
    Freq_Emi = 4000;
    Prf_Periode_us = 1000;
    Prf_Periode_Max_us = 2000;
    Scale_Angle = 3141;
    Doppler_Angle = 0;
    Nb_Tir_FFT = 5;
    Freq_Latch_Tgc_kHz = 500;
    Idep_Tgc = 2;
    Nb_Tgc_Cells = 3;
    Depths_Tgc.assign(3, 0.0);
    Tgc_Mode = 0;
    Tgc_Custom_Gate_From = 3;
    Tgc_Custom_Gate_To = 6;
    Tgc_Custom_Nb_Gates = 4;
    Acqui_IQ_Nprf = 100;
    Acqui_IQ_Nb_Gates = 10;
    Velocity_Prf = 50000;  // 500 mm/s
    Doppler_Frequency_Prf = 2000;
    Velocity_Offset = 0;
    Module_Scale = 1024;
    Histo_Nb_Classes = 16;
    Approx_TBP_us = 2500;
    FT_Time_Scale = 10000;
    Flow_Scale = 500;
    Ctrl_Flow_Rate = 0;
    Sound_Speed_Mode_Fct = 1;
    AD_Vmax = 2048;
    MD_Mod_Scale = 2000;
    MD_Vx_Scale = 1000;
    MD_Vy_Scale = 2000;
    MD_Vz_Scale = 4000;
    MD_Nb_Skipped_Vectors = 0;
    for (int i = 1; i <= Max_Gates; ++i) MD_Depths[i] = 10.0 + (i - 1);  // 10, 11, 12 ... mm
    Profil_Plot_Color_Ground = 0x112233;
    Profil_Plot_Color_Axe = 0x445566;
    Profil_Plot_Color_Text = 0x778899;
  }

  void TearDown() override {
    Orva_Data::Depths_Tgc.clear();
    Orva_Data::Depths_Tgc_Custom.clear();
    Graph_Test::TearDown();
  }

  // The set-up every (re)configuration runs.
  void Set_Up_Plots() {
    Kel_Init_Graph::Kel_Plot_Init();
    Kel_Init_Graph::Kel_Plot_Ini_Orva_Curves();
  }

  // Plot number (1..3) a record is drawn in, 0 for none.
  int Plot_Of(int Nf) {
    for (int p = 1; p <= 3; ++p)
      if (Orva_Data::Orva_Curves[Nf].Kel_Plot == Plot(p)) return p;
    return 0;
  }

  std::unique_ptr<TVector_Plot> Vector;
  TColor Window_Color = -1;
};
