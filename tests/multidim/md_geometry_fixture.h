// The geometry set-up on a known state: model 5000, the default probe table (PRB10
// and PRB11 at 4000 kHz in slots 9 and 10, PRB07 at 2000 kHz in slot 6, "Ideal" at
// 4000 kHz in slot 17); messages and log lines are collected.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "multidim/MD_Compute.h"
#include "multidim/MD_Geometry.h"
#include "state/Services.h"

namespace md_test {

using namespace Orva_Data;

class MD_Geometry_Test : public ::testing::Test {
 protected:
  std::vector<String> Messages, Log, Shown;

  void SetUp() override {
    Services::Reset_All();
    Services::Info.Err_Log = [this](int, const String& T) {
      Log.push_back(T);
      return 0;
    };
    Services::MD.Show_Simul_MD_Info = [this](const String& T, const String& M1, const String& M2, const String&,
                                             const String&) {
      Messages.push_back(T + "|" + M1 + "|" + M2);
      return 1;
    };
    Services::MD.Show_Simul_Control = [this](const String& C, bool V) { Shown.push_back(C + (V ? "+" : "-")); };
    Freq_Emi = 4000;
    MD_Compute::Build_Default_Probe_Table();
    Kel_Model = 5000;
    No_Flt_ispPAC = 3;
    Freq_AD = 6250;
    Sound_Speed = 1500;
    Tr_Data_Emi_Indice = 9;
    Tr_Data_Rec_Indice = 10;
    MD_Doppler_Angle = 45;  // typed 45
    MD_Dist_EmiRec = 200;   // 20 mm
    MD_Dec_Tr1 = MD_Dec_Tr2 = MD_Dec_Tr3 = 0;
    MD_Depth_From = 2000;  // 20 mm
    MD_Simul_Depth_To = 10000;
    Skip_Gate = 6;
    Nb_Gates = 100;
    Nb_Gates_max = 1000;
    Prf_Periode_us = 1000;
    Nprf = 32;
    Nstb = 2;
    Aliasing_Ctrl_1 = 0;
    Measured_Data = 40;
    Mpx_Mode = 4;  // 2D
    MD_Execution_Mode = -1;
    MD_Scale_Angle_Tr1 = MD_Scale_Angle_Tr2 = MD_Scale_Angle_Tr3 = 3141;
    MD_Vx_Scale = MD_Vy_Scale = MD_Vz_Scale = 2000;
    MD_Attenuation_Max_dB = 80;
    Xsrc = Ysrc = Zsrc = 0;
    MD_Simul_V_From = MD_Simul_V_To = 3000;
    MD_Simul_VField = 0;
    Densite_Part = 1000;
    Retard_analog_ns = 0;
    Temps_Mort_Entre_Tir_us = 0;
  }
  void TearDown() override { Services::Reset_All(); }
};

}  // namespace md_test
