// Parameter derivation. Every expected value is derived beside its test from
// the derivation's steps (numbers rounded for the comments only).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "state/Orva_Data.h"
#include "state/Compute.h"
#include "state/Parameter.h"
#include "state/Parameter_Ranges.h"
#include "state/Services.h"

using namespace Orva_Data;

namespace {

class ComputePara : public ::testing::Test {
 protected:
  void Baseline(int Model, bool Assisted) {
    Services::Reset_All();
    Services::Window.SetBtn_Max = [this](const std::string& N, double V) { Max[N] = V; };
    Services::Window.SetBtn_Min = [this](const std::string& N, double V) { Min[N] = V; };
    Services::Window.Set_Quality_Cursor1_Color = [this](ColorRef C) { Quality_Color = C; };
    Services::Info.Show_Info = [this](const std::string& T, const std::string& M1, const std::string&,
                                      const std::string&, const std::string&) {
      Messages.push_back(T + "|" + M1);
      return 1;
    };
    Kel_Model_Connected = Model;
    Kel_Model_Simul = Model;
    Kel_Model = Model;
    Simul = false;
    Nb_Max_Channels = Model == 3000 ? 1 : Model == 4000 ? 4 : Model == 5000 ? 16 : 10;
    AD_Vmax = Model == 5000 ? 8192 : 2048;
    Nb_Max_Bytes_Tgc = 2048;
    Prf_Periode_Max_us = 100000;
    Skip_Gate_Min = 0;
    Skip_Gate_Max = 119;
    Skip_Gate_Inc = 1;
    Nb_Gates_max = 1000;
    Cine_Mode = false;
    Mpx_Nb_Used_Channels = 1;
    Current_Group = 1;
    Current_Channel = 1;
    ADSP_Compute_Time_us = Model == 5000 ? 2000 : 10;
    Freq_Latch_Tgc_kHz = 25000.0 / 17.0;
    KEL5000_Error_Flg = 0;
    for (int g = 1; g <= 4; ++g) KEL5000_Group_Mode[g] = 16;
    for (int n = 1; n <= 4; ++n) Orva_Cursors[n].Orva_Curve = -1;
    Parameter::Size_Channel_Tables();
    std::fill(Channels_Para_Fct.begin(), Channels_Para_Fct.end(), 0);
    Tgc_Values.assign(2048, 255);
    Parameter::Set_Default_Parameters_Fct();
    No_Flt_ispPAC = 3;  // 2800 ns on models 3000/3010
    Gain_ispPAC = 0;
    Prf_Periode_us_Dealiazed = 0;
    Assisted_Mode = Assisted;
    // The block's multiplexer word, which no step here sets: a count other tests leave
    // out of its range would fail the check of a whole block.
    Mpx_Nb_Sequences = 1;
  }
  void TearDown() override { Services::Reset_All(); }

  std::map<std::string, double> Max, Min;
  std::vector<std::string> Messages;
  ColorRef Quality_Color = -1;
};

}  // namespace

// Model 3000, manual, defaults: Freq_Emi 4000 kHz, A/D 6 MHz, filter 3 (2800 ns),
// dead time 5 us, echo, 1500 m/s, period 1000 us, first gate 31, 200 gates.
//  step 3: (100 + 16 + 1) x 1000 = 117000 us.
//  step 9: Round((4 x 1000 / 4000 + 2.8) x 6000) div 1000 = 22800 div 1000 = 22;
//          Xstb = 64.971 / 4000 + 0.490277 + 0.25 = 0.7565198 us.
//  step 10: gate 1 at 22: (22 / 6 - 2.8) x 0.75 = 0.65 mm; gate 4 at 22: (25 / 6 - 2.8) x 0.75 = 1.025 -> 2;
//           gate 1 at 31: (31 / 6 - 2.8) x 0.75 = 1.775 mm; gate 1000 at skip 119: 14986.8 -> 1500.
//  step 11: Round(3141e5 x 1500 / (1000 x 4 pi x 4000)) = Round(9373.23) = 9373; Round(3141000 / 2000 pi) = 500.
//  step 13: Nb_Possible_Gates(1000, 31, 0) = Round((1000 - 11.06937) x 6) = 5934: 200 stays.
//  step 14: ((1000 - 5) x 1000 - 200 x 1e6 / 6000 - 2800) x 1500 / 2e6 = 719.15 mm.
//  step 15: Round(1e6 / 6000) = 167 ns; 1500 / 12000 = 0.125 mm.  step 16: 231.
//  step 17: 4096 div (200 + 6) = 19.
//  step 18: cell clock 1000 kHz; Round(231 / 6 + 0.75652 - 2.8) + 1 = Round(36.457) + 1 = 37;
//           Trunc(30 / 6 + 0.75652 - 2.8) = Trunc(2.957) = 2; 36 cells.
//  step 19: cells of gates 20 and 40: Round(51 / 6 - 2.8) + 1 = 7, Round(71 / 6 - 2.8) + 1 = 10.
//  step 21: cell 7 (byte 7) holds 100: 8000 div 255 - 40 = -9, + 14 for the analog
//           gain 2 = 5 dB.
TEST_F(ComputePara, Model3000Manual) {
  Baseline(3000, false);
  Tgc_Values[7] = 100;
  Gain_ispPAC = 2;
  Parameter::Compute_Para();
  EXPECT_EQ(117000, Approx_TBP_us);
  EXPECT_DOUBLE_EQ(6000.0, Freq_AD);
  EXPECT_NEAR(166.6667, Periode_AD_ns, 1e-4);
  EXPECT_EQ(2800, Retard_analog_ns);
  EXPECT_EQ(22, Indice_First_Gate_Min);
  EXPECT_EQ(31, Indice_First_Gate);
  EXPECT_NEAR(0.65, Premier_Canal_mm_Min, 1e-9);
  EXPECT_NEAR(1.775, Premier_Canal_mm, 1e-9);
  EXPECT_EQ(2, Min["Btn_Depth"]);
  EXPECT_EQ(1500, Max["Btn_Depth"]);
  EXPECT_EQ(100000, Max["Btn_Prf"]);
  EXPECT_NEAR(0.65, Min["Btn_Premier_Canal_mm_1"], 1e-9);
  EXPECT_NEAR(719.15, Max["Btn_Premier_Canal_mm_2"], 1e-9);
  EXPECT_EQ(9373, Velocity_Prf);
  EXPECT_EQ(500, Doppler_Frequency_Prf);
  EXPECT_EQ(0, Aliasing_Ctrl_1 & 1);
  EXPECT_EQ(200, Nb_Gates);
  EXPECT_EQ(167, Resolution_ns);
  EXPECT_DOUBLE_EQ(0.125, Resolution_mm);
  EXPECT_EQ(231, Indice_Last_Gate);
  EXPECT_EQ(19, Max_Profile_In_FiFo);
  EXPECT_DOUBLE_EQ(1000.0, Freq_Latch_Tgc_kHz);
  EXPECT_EQ(1, Small_Tgc_Gate);
  EXPECT_EQ(37, Ifin_Tgc);
  EXPECT_EQ(2, Idep_Tgc);
  EXPECT_EQ(36, Nb_Tgc_Cells);
  EXPECT_EQ(21, Tgc_Custom_Nb_Gates);
  EXPECT_EQ(7, Tgc_Custom_Cell_From);
  EXPECT_EQ(10, Tgc_Custom_Cell_To);
  EXPECT_EQ(5, Over_All_Gain_dB);
  EXPECT_EQ(0.0, Cst_Debit_1);
  EXPECT_TRUE(Messages.empty());
}

// Model 3000, assisted: depth 369 mm, velocity 93.75 mm/s (9375), quality 357,
// gate count from the depth (Nb_Gates_Mode bit 0).
//  Compute_Best_PRF: Prf_Depth_us = Round(369 x 2000 / 1500 + 2.8 + 5) = Round(499.8) = 500;
//    Prf_Velocity_us = Round(1500e8 / (9375 x 4 x 4000)) = 1000; F = 0.5; knee 1000 - Round(285.71) = 714;
//    357 <= 714: period Round(500) = 500, scale Round(1570.5) = 1570 (half to even),
//    Nprf Round(357 / 714 x 252 + 4) = 130, red.
//  step 11: Round(1570e5 x 1500 / (500 x 4 pi x 4000)) = Round(9370.25) = 9370; Round(1570000 / 1000 pi) = 500;
//    velocity button max 1500e6 / (500 x 4 x 4000) = 187.5, min 1500 x 316000 / (1e5 x 4 pi x 4000) = 0.0943.
//  step 13: time left 500 - (0.7565198 + 5) - 31 / 6 = 489.0768 us; skip 0: Trunc(2934.46) > 1000,
//    skip 1: 1467 > 1000, skip 2: Trunc(978.15) = 978.
//  step 3 formed again over the chosen set-up: (130 + 16 + 1) x 500 = 73500.
//  steps 15 to 18: Round(3e6 / 6000) = 500 ns; 1500 x 3 / 12000 = 0.375 mm; 978 x 3 + 31 = 2965;
//    4096 div (978 + 6) = 4; Round(2965 / 6 + 0.75652 - 2.8) + 1 = Round(492.12) + 1 = 493; Idep 2.
TEST_F(ComputePara, Model3000AssistedWithHalfRoundings) {
  Baseline(3000, true);
  User_Depth = 369;
  User_Velocity = 9375;
  Quality = 357;
  Nb_Gates_Mode = 1;
  Parameter::Compute_Para();
  EXPECT_EQ(500, Prf_Depth_us);
  EXPECT_EQ(1000, Prf_Velocity_us);
  EXPECT_EQ(500, Prf_Periode_us);
  EXPECT_EQ(1570, Scale_Angle);
  EXPECT_EQ(130, Nprf);
  EXPECT_EQ(0x000000FF, Quality_Color);
  EXPECT_EQ(9370, Velocity_Prf);
  EXPECT_EQ(500, Doppler_Frequency_Prf);
  EXPECT_DOUBLE_EQ(187.5, Max["Btn_User_Velocity"]);
  EXPECT_NEAR(0.0943, Min["Btn_User_Velocity"], 1e-4);
  EXPECT_EQ(2, Skip_Gate);
  EXPECT_EQ(978, Nb_Gates);
  EXPECT_EQ(73500, Approx_TBP_us);
  EXPECT_EQ(500, Resolution_ns);
  EXPECT_DOUBLE_EQ(0.375, Resolution_mm);
  EXPECT_EQ(2965, Indice_Last_Gate);
  EXPECT_EQ(4, Max_Profile_In_FiFo);
  EXPECT_EQ(493, Ifin_Tgc);
  EXPECT_EQ(2, Idep_Tgc);
  EXPECT_EQ(369, User_Depth);
}

// Model 3010, manual, a period of 12 us too short for 4 gates at skip 2 and first gate 60:
// the spacing narrows to 0 first, then the first gate moves earlier one sample at a time:
// Round((12 - 5.90270 - 33 / 6) x 6) = Round(3.58) = 4 fits at 33 (34 gives Round(2.58) = 3).
TEST_F(ComputePara, Model3010ManualSearchNarrowsThenMovesFirstGate) {
  Baseline(3010, false);
  Prf_Periode_us = 12;
  Skip_Gate = 2;
  Indice_First_Gate = 60;
  Parameter::Compute_Para();
  EXPECT_EQ(0, Skip_Gate);
  EXPECT_EQ(33, Indice_First_Gate);
  EXPECT_EQ(4, Nb_Gates);
  EXPECT_TRUE(Messages.empty());
}

// Model 3010, manual, a period of 8 us: nothing fits even at the earliest first gate
// (22): the panel, the defaults, and the whole derivation again from step 1 in assisted mode.
//  Defaults: Prf_Depth_us = Round(100 x 4 / 3 + 2.8 + 5) = Round(141.13) = 141;
//    Prf_Velocity_us = Round(1500e8 / (30000 x 16000)) = Round(312.5) = 312 (half to even);
//    F = 141 / 312; knee 1000 - Round(313.19) = 687; 600 <= 687: period Round(141.0) = 141,
//    scale Round(1419.49) = 1419, Nprf Round(224.09) = 224.
//  Step 3 formed again over the chosen set-up: (224 + 16 + 1) x 141 = 33981.
TEST_F(ComputePara, Model3010LastResortRestartsFromStepOne) {
  Baseline(3010, false);
  Prf_Periode_us = 8;
  Parameter::Compute_Para();
  ASSERT_EQ(1u, Messages.size());
  EXPECT_EQ("Unable to define a set of parameters| The default parameters will be recalled", Messages[0]);
  EXPECT_TRUE(Assisted_Mode);
  EXPECT_EQ(33981, Approx_TBP_us);
  EXPECT_EQ(141, Prf_Depth_us);
  EXPECT_EQ(312, Prf_Velocity_us);
  EXPECT_EQ(141, Prf_Periode_us);
  EXPECT_EQ(1419, Scale_Angle);
  EXPECT_EQ(224, Nprf);
  EXPECT_EQ(200, Nb_Gates);
}

// Model 3010, dual-PRF de-aliasing switched on (bit 1, method 0, ratio 2.0):
//  dealiased period Trunc(1000 / 2 + 1000) = 1500, D = 500:
//  Round(3141000 / (500 x 2 pi)) = Round(999.81) = 1000; Round(3141e5 x 1500 / (500 x 4 pi x 4000)) = 18746.
//  Transfer: dual PRF now active: 4096 div (2 x 200 + 6) = 10.
//  Step 3 formed again once it is active: h = (100 + 2 + 16) div 2 = 59: 59 x 1000 + 59 x 1500 = 147500;
//  a second call gives the same.
TEST_F(ComputePara, Model3010DualPrfAndJumpCorrection) {
  Baseline(3010, false);
  Aliasing_Ctrl_1 = 0x1402;
  Parameter::Compute_Para();
  EXPECT_EQ(1, Aliasing_Ctrl_1 & 1);
  EXPECT_EQ(1500, Prf_Periode_us_Dealiazed);
  EXPECT_EQ(1000, Doppler_Frequency_Prf);
  EXPECT_EQ(18746, Velocity_Prf);
  EXPECT_EQ(147500, Approx_TBP_us);
  EXPECT_EQ(10, Max_Profile_In_FiFo);
  Parameter::Compute_Para();
  EXPECT_EQ(147500, Approx_TBP_us);
  // Jump correction (method 1), factor (Aliasing_Ctrl_2 shr 24) and 15 = 2, bit 2 of word 2 cleared:
  // Round(2 x 3141000 / (1000 x 2 pi)) = Round(999.81) = 1000.
  Aliasing_Ctrl_1 = 0x0006;
  Aliasing_Ctrl_2 = 0x02320086;
  Parameter::Compute_Para();
  EXPECT_EQ(1, Aliasing_Ctrl_1 & 1);
  EXPECT_EQ(0x02320082, Aliasing_Ctrl_2);
  EXPECT_EQ(1000, Doppler_Frequency_Prf);
  EXPECT_EQ(18746, Velocity_Prf);
  // Switched on but a mode without correction: bit 0 cleared.
  Measured_Data = 32;
  Parameter::Compute_Para();
  EXPECT_EQ(0, Aliasing_Ctrl_1 & 1);
  EXPECT_EQ(256, Nprf);  // gate spectrum: Nb_Tir_FFT
}

// Model 4000, manual, mode 30, 500 gates, first gate 40: A/D 400000 / 68 = 5882.35 kHz,
// Freq_Emi 200000 div 100 = 2000, delay 1200 ns, dead time 10 us, first-gate offset 13.
//  step 9: Trunc((1200 + 5 x 100 x 4) / 170) + 13 + 1 = 18 + 14 = 32.
//  step 10: (32 x 0.17 - 1.2) x 0.75 = 3.18 mm; (40 x 0.17 - 1.2) x 0.75 = 4.2 mm.
//  step 11: Round(3141e5 x 1500 / (1000 x 4 pi x 2000)) = Round(18746.46) = 18746; 500.
//  step 13: Round((1000 - 16.8) x 5.88235) = 5784 >= 500.
//  step 15: Round(1e6 / 5882.35) = 170 ns; 1500 / 11764.7 = 0.1275 mm.
//  step 17: Trunc(2300000 / (116 x 1000 + 10)) + 1 = 20 profiles of 2 x 500 + 5 = 1005 bytes
//    exceed 8192: 8192 div 1005 = 8.
//  step 18: cells 1 .. 500 div 4 = 125.
TEST_F(ComputePara, Model4000Manual) {
  Baseline(4000, false);
  Measured_Data = 30;
  Nb_Gates = 500;
  Indice_First_Gate = 40;
  Interog_Periode_ms = 2300;
  Parameter::Compute_Para();
  EXPECT_NEAR(5882.352941, Freq_AD, 1e-6);
  EXPECT_EQ(2000, Freq_Emi);
  EXPECT_EQ(1200, Retard_analog_ns);
  EXPECT_EQ(116000, Approx_TBP_us);
  EXPECT_EQ(32, Indice_First_Gate_Min);
  EXPECT_NEAR(3.18, Premier_Canal_mm_Min, 1e-9);
  EXPECT_NEAR(4.2, Premier_Canal_mm, 1e-9);
  EXPECT_EQ(18746, Velocity_Prf);
  EXPECT_EQ(500, Doppler_Frequency_Prf);
  EXPECT_EQ(500, Nb_Gates);
  EXPECT_EQ(170, Resolution_ns);
  EXPECT_NEAR(0.1275, Resolution_mm, 1e-12);
  EXPECT_EQ(8, Nb_Pro_DMA);
  EXPECT_EQ(1, Idep_Tgc);
  EXPECT_EQ(125, Ifin_Tgc);
  EXPECT_EQ(125, Nb_Tgc_Cells);
}

// Model 4000, assisted, defaults, gate count from the depth: Freq_Emi 2000 kHz, delay 1200 ns,
// dead time 10 us, no settling time, first gate raised to its minimum 32.
//  Prf_Depth_us = Round(133.33 + 1.2 + 10) = 145; Prf_Velocity_us = Round(1500e8 / (30000 x 8000)) = 625;
//  F = 145 / 625 = 0.232, at least 0.3; knee 1000 - Round(400) = 600; 600 <= 600:
//  period Round(625 x 0.3) = Round(187.5) = 188 (half to even), scale Round(942.3) = 942, Nprf 256.
//  Round(942e5 x 1500 / (188 x 4 pi x 2000)) = Round(29905.04) = 29905; Round(942000 / (376 pi)) = 797.
//  time left 145 - 10 - 32 / 5.88235 = 129.56 us: Trunc(129.56 x 5.88235) = 762 gates at skip 0;
//  last gate 762 + 32 = 794; cells 1 .. 762 div 4 = 190.
TEST_F(ComputePara, Model4000Assisted) {
  Baseline(4000, true);
  Nb_Gates_Mode = 1;
  Parameter::Compute_Para();
  EXPECT_EQ(32, Indice_First_Gate);
  EXPECT_EQ(145, Prf_Depth_us);
  EXPECT_EQ(625, Prf_Velocity_us);
  EXPECT_EQ(188, Prf_Periode_us);
  EXPECT_EQ(942, Scale_Angle);
  EXPECT_EQ(256, Nprf);
  EXPECT_EQ(29905, Velocity_Prf);
  EXPECT_EQ(797, Doppler_Frequency_Prf);
  EXPECT_EQ(0, Skip_Gate);
  EXPECT_EQ(762, Nb_Gates);
  EXPECT_EQ(794, Indice_Last_Gate);
  EXPECT_EQ(1, Nb_Pro_DMA);
  EXPECT_EQ(190, Ifin_Tgc);
}

// Model 4000 with a receive-only channel (bit 5 of KEL4000_Mod_Fct1): channel 1's
// slots 119, 8 and 7 give the divider 80, 6 cycles and power 2; Freq_Emi 200000 div 80 = 2500;
// bit 4 adds two emissions: (100 + 16 + 2) x 1000 = 118000.
TEST_F(ComputePara, Model4000ReceiveOnlyTakesChannelOneEmission) {
  Baseline(4000, false);
  Channels_Para_Fct[119] = 80;
  Channels_Para_Fct[8] = 6;
  Channels_Para_Fct[7] = 2;
  KEL4000_Mod_Fct1 |= 0x30;
  Parameter::Compute_Para();
  EXPECT_EQ(80, Div_Freq_Demod);
  EXPECT_EQ(6, Burst_Length);
  EXPECT_EQ(2, US_Power_Level);
  EXPECT_EQ(2500, Freq_Emi);
  EXPECT_EQ(118000, Approx_TBP_us);
}

// Model 5000, manual, 1000 gates, period 1000 us, 4 emissions, no settling:
//  first gate Round((1 + 0.3) x 6250) div 1000 = 8; 1000 gates fit: 1.6 + 160 + 4 <= 995.
//  cycles 137 x 1000 + 25 + 33 = 137058, Round(342.645) = 343 us;
//  Trunc(200000 / (4 x 1000 + 343)) = 46 capped by 30720 div 1000 = 30.
//  TGC: Round((1000 / 6250 - 0.0003) x 25000 / 17) = Round(234.85) = 235; Round(1000 x 160 / 680) = 235.
TEST_F(ComputePara, Model5000Manual) {
  Baseline(5000, false);
  Nb_Gates = 1000;
  Indice_First_Gate = 10;
  Nprf = 4;
  Nstb = 0;
  Interog_Periode_ms = 200;
  Parameter::Compute_Para();
  EXPECT_DOUBLE_EQ(6250.0, Freq_AD);
  EXPECT_EQ(8, Indice_First_Gate_Min);
  EXPECT_EQ(1000, Nb_Gates);
  EXPECT_EQ(343, ADSP_Compute_Time_us);
  EXPECT_EQ(30, Nb_Pro_DMA);
  EXPECT_EQ(4000, Approx_TBP_us);
  EXPECT_EQ(160, Resolution_ns);
  EXPECT_DOUBLE_EQ(0.12, Resolution_mm);
  EXPECT_EQ(235, Ifin_Tgc);
  EXPECT_EQ(235, Nb_Tgc_Cells);
}

// Model 5000, assisted, defaults: first gate 10 at 0.975 mm.
//  Prf_Depth_us = Round(133.33 + 0.3 + 5) = 139; Prf_Velocity_us = Round(312.5) = 312;
//  knee 1000 - Round(316.85) = 683; period Round(139.0) = 139, scale Round(1399.36) = 1399, Nprf 225.
//  Gate count: T = (100 - 0.975) x 2000 / 1500 = 132.03 us: skip 0 -> 825, skip 1 -> 413, skip 2 -> 275;
//  then 5.6 + 0.48 n <= 139 - 5 gives n = 267.
TEST_F(ComputePara, Model5000Assisted) {
  Baseline(5000, true);
  Indice_First_Gate = 10;
  Parameter::Compute_Para();
  EXPECT_NEAR(0.975, Premier_Canal_mm, 1e-9);
  EXPECT_EQ(139, Prf_Periode_us);
  EXPECT_EQ(1399, Scale_Angle);
  EXPECT_EQ(225, Nprf);
  EXPECT_EQ(2, Skip_Gate);
  EXPECT_EQ(267, Nb_Gates);
  EXPECT_DOUBLE_EQ(0.36, Resolution_mm);
}

TEST_F(ComputePara, Model5000RefusalsNeverGoBelowFourGates) {
  Baseline(5000, false);
  Nb_Gates = 4;
  KEL5000_Error_Flg = 4;
  Parameter::Check_Or_Fixe_Nb_Gates();
  EXPECT_EQ(4, Nb_Gates);
  EXPECT_EQ(0, KEL5000_Error_Flg);
  Nb_Gates = 8;
  KEL5000_Error_Flg = 0x0A01;  // refused, lower by 10
  Parameter::Check_Or_Fixe_Nb_Gates();
  EXPECT_EQ(4, Nb_Gates);
  Nb_Gates = 100;
  KEL5000_Error_Flg = 0x0301;
  Parameter::Check_Or_Fixe_Nb_Gates();
  EXPECT_EQ(97, Nb_Gates);
}

// Assisted mode with the first gate far beyond the deepest depth: the depth grows to its
// limit 1500 mm and stops; the first gate then comes back so that four gates fit:
//  Prf_Depth_us = Round(2000 + 2.8 + 5) = 2008; Trunc((2008 - 5.75652 - 0.66667) x 6) = 12009;
//  time left 2008 - 5.75652 - 2001.5 = 0.7435 us: Trunc(4.46) = 4 gates.
TEST_F(ComputePara, AssistedFirstGateBeyondDepthCapEnds) {
  Baseline(3000, true);
  Nb_Gates_Mode = 1;
  Indice_First_Gate = 100000;
  Parameter::Compute_Para();
  EXPECT_EQ(1500, User_Depth);
  EXPECT_EQ(2008, Prf_Depth_us);
  EXPECT_EQ(12009, Indice_First_Gate);
  EXPECT_EQ(0, Skip_Gate);
  EXPECT_EQ(4, Nb_Gates);
}

TEST_F(ComputePara, ComputeFreqEmiModel4000Table) {
  Baseline(4000, false);
  // d = Round(200000 / F); the divider is d rounded to a multiple of 4 (a remainder of 2 or 3 goes up).
  struct Row { int In, Div, Freq, Incr; };
  const Row Rows[] = {
      {2000, 100, 2000, -77},   // 200000 div 104 = 1923
      {2100, 96, 2083, -83},    // 95.24 -> 95, 92 + 3 -> 96; 200000 div 100 - 2083
      {3200, 64, 3125, -184},   // 62.5 -> 62 (half to even), 60 + 2 -> 64; 2941 - 3125
      {640, 312, 641, -9},      // 312.5 -> 312; 632 - 641
      {4000, 52, 3846, -275},   // 50 -> 48 + 2 -> 52; 3571 - 3846
      {6000, 32, 6250, -695},   // 33.3 -> 33, 32 + 1 -> 32; 5555 - 6250
      {450, 444, 450, -4},      // 444.4 -> 444; 446 - 450
      {10500, 20, 10000, -1667},  // 19.05 -> 19, 16 + 3 -> 20; 8333 - 10000
  };
  for (const Row& R : Rows) {
    Parameter::Compute_Freq_Emi(R.In);
    EXPECT_EQ(R.Div, Div_Freq_Demod) << R.In;
    EXPECT_EQ(R.Freq, Freq_Emi) << R.In;
    EXPECT_EQ(R.Incr, Freq_Emi_Incr) << R.In;
  }
  Kel_Model = 3010;
  Parameter::Compute_Freq_Emi(2100);
  EXPECT_EQ(2100, Freq_Emi);
  Parameter::Compute_Freq_Emi(0);  // refused
  EXPECT_EQ(2100, Freq_Emi);
}

TEST_F(ComputePara, AdClockSelectorsAndLayers) {
  Baseline(3000, false);
  Freq_AD_Info = 0x280C0602;
  Parameter::Compute_Para();
  EXPECT_DOUBLE_EQ(40000.0, Freq_AD);
  Freq_AD_Info = 0x280C0603;  // selector 3 keeps the clock
  Parameter::Compute_Para();
  EXPECT_DOUBLE_EQ(40000.0, Freq_AD);
  // 5 mm wall at 2500 m/s: echo 50 x 0.2 / 2500 x 1000 = 4.0 us, transmission 2.0 us.
  Channel_Mod_Fct = 2 | 4;
  Length_Wall = 50;
  Sound_Speed_wall = 2500;
  Parameter::Compute_Para();
  EXPECT_DOUBLE_EQ(4.0, Coupling_Time_us);
  Channel_Mod_Fct = 4;
  Parameter::Compute_Para();
  EXPECT_DOUBLE_EQ(2.0, Coupling_Time_us);
  Channel_Mod_Fct = 2;
  Parameter::Compute_Para();
  EXPECT_DOUBLE_EQ(0.0, Coupling_Time_us);
  // Filter 7 keeps the delay in force.
  No_Flt_ispPAC = 7;
  Retard_analog_ns = 1234;
  Parameter::Compute_Para();
  EXPECT_EQ(1234, Retard_analog_ns);
}

// A wall typed 100 mm thinner than nothing (-1000 tenths) at 2500 m/s in echo mode:
// the layers' time is -1000 x 0.2 / 2500 x 1000 = -80 us, which would put the earliest
// first gate before the emission (model 3010: Round((1 + 2.8 - 80) x 6000) div 1000 =
// -457 samples). The earliest first gate is the emission itself, sample 0; the first
// gate depth field then starts at the depth of sample 0, (80 - delay) x 1500 / 2000 mm
// with the analog delay of the model (3010 filter 3: 2.8 us; 4000: 1.2 us; 5000:
// 0.3 us), and that least depth typed in gives sample 0 again, which the block keeps.
TEST_F(ComputePara, AWallThinnerThanNothingKeepsTheFirstGateAfterTheEmission) {
  const struct {
    int Model;
    double Delay_us;
  } Cases[] = {{3010, 2.8}, {4000, 1.2}, {5000, 0.3}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Model);
    Baseline(C.Model, false);
    Channel_Mod_Fct = 2 | 4;
    Length_Wall = -1000;
    Sound_Speed_wall = 2500;
    Length_Couplant = 0;
    Parameter::Compute_Para();
    EXPECT_DOUBLE_EQ(-80.0, Coupling_Time_us);
    EXPECT_EQ(0, Indice_First_Gate_Min);
    const double Least = (80.0 - C.Delay_us) * 0.75;
    EXPECT_NEAR(Least, Min["Btn_Premier_Canal_mm_1"], 1e-9);
    Indice_First_Gate = Compute::Depth_mm_To_Indice_First_Gate(Min["Btn_Premier_Canal_mm_1"]);
    Parameter::Compute_Para();
    EXPECT_EQ(0, Indice_First_Gate);
    std::vector<Integer> Block(Para_Block_Size, 0);
    Parameter::Write_Para_Fct(Block, 1);
    int Bad = 0;
    EXPECT_TRUE(Parameter::Check_Para_Block(Block.data(), Bad)) << Parameter::Para_Slot_Words(Bad);
  }
}

// The same wall at 1500 m/s (-1000 x 0.1 / 1500 x 1000 = -66.67 us of layers) on a
// 3010 firing every 141 us: every depth lies 100 mm further, the earliest first gate
// at sample 0, (66.67 - 2.8) x 1.5 = 95.8 mm, while the latest one of the period,
// ((Tir_Periode_us - 5) x 1000 - Nb_Gates x 1000000 x (Skip_Gate + 1) / Freq_AD -
// 2800) x 1500 / 2000000, leaves the layers out and comes out shallower. The field's
// range still holds the first gate in force, which it shows.
TEST_F(ComputePara, AWallThinnerThanNothingLeavesTheFirstGateInsideItsFieldRange) {
  Baseline(3010, false);
  Channel_Mod_Fct = 4;
  Length_Wall = -1000;
  Sound_Speed_wall = 1500;
  Length_Couplant = 0;
  Prf_Periode_us = 141;
  Indice_First_Gate = 0;  // the least depth typed in
  Parameter::Compute_Para();
  EXPECT_NEAR(-200.0 / 3.0, Coupling_Time_us, 1e-9);
  EXPECT_EQ(0, Indice_First_Gate);
  const double Least = (200.0 / 3.0 - 2.8) * 1.5;
  EXPECT_NEAR(Least, Premier_Canal_mm, 1e-9);
  const double Latest_Of_The_Period =
      ((Tir_Periode_us - 5.0) * 1000 - Nb_Gates * 1000000.0 * (Skip_Gate + 1) / Freq_AD - 2800) * 1500 / 2000000;
  ASSERT_LT(Latest_Of_The_Period, Least) << "the period leaves room behind the wall: no case";
  for (const char* B : {"Btn_Premier_Canal_mm_1", "Btn_Premier_Canal_mm_2"}) {
    SCOPED_TRACE(B);
    EXPECT_NEAR(Least, Min[B], 1e-9);
    EXPECT_GE(Max[B], Premier_Canal_mm);
  }
}

TEST_F(ComputePara, CheckParaChange) {
  Baseline(3010, false);
  Current_Channel = 2;
  No_Block = 0;
  Parameter::Write_Para_Fct(Channels_Para_Fct, 2);
  EXPECT_EQ(0, Parameter::Check_Para_Change());
  EXPECT_TRUE(Messages.empty());
  Freq_Emi = 2500;
  EXPECT_EQ(1, Parameter::Check_Para_Change());  // "Yes": the block is written
  ASSERT_EQ(1u, Messages.size());
  EXPECT_EQ("WARNING|Some parameters have been changes", Messages[0]);
  EXPECT_EQ(2500, Channels_Para_Fct[256 + 0]);
  Freq_Emi = 3000;
  No_Block = 2;
  EXPECT_EQ(3, Parameter::Check_Para_Change());
  EXPECT_EQ("WARNING|All data profils contained in the memory will be", Messages[1]);
  EXPECT_EQ(2500, Channels_Para_Fct[256 + 0]);
  No_Block = 0;
}

// The products formed in integers exceed 32 bits: 55000 x 4 x 10000 = 2.2e9 and 1500 x 1e8.
//  Prf_Velocity_us = Round(1.5e11 / 2.2e9) = Round(68.18) = 68;
//  Prf_Depth_us = Round(10 x 2000 / 1500 + 0 + 5) = 18, at least 64; F = 1 - 4 / 68 = 0.941176;
//  knee 1000 - Round(33.6) = 966; quality 600: period Round(64.0) = 64, scale Round(2956.24) = 2956,
//  Nprf Round(600 / 966 x 252 + 4) = Round(160.52) = 161.
TEST_F(ComputePara, BestPrfProductsInSixtyFourBits) {
  Baseline(3010, true);
  Sound_Speed = 1500;
  User_Velocity = 55000;
  Freq_Emi = 10000;
  User_Depth = 10;
  Retard_analog_ns = 0;
  Temps_Mort_Entre_Tir_us = 5;
  Cos_AngKel = 1.0;
  Quality = 600;
  EXPECT_EQ(0x000000FF, Parameter::Compute_Best_PRF());
  EXPECT_EQ(68, Prf_Velocity_us);
  EXPECT_EQ(64, Prf_Depth_us);
  EXPECT_EQ(64, Prf_Periode_us);
  EXPECT_EQ(2956, Scale_Angle);
  EXPECT_EQ(161, Nprf);
  EXPECT_EQ(55000, User_Velocity);
}

// A velocity scale so low that its period passes the longest the instrument emits is
// held at that period, and the scale is rewritten to that period's, on every model.
// Sound speed 100000 m/s, Doppler angle 89 degrees, 0.09 mm/s (9 in 1/100 mm/s):
//  the period asked for, 1e13 / (9 x 4 x f x cos 89) = 3.98e9 us at f = 4000 kHz;
//  held at 100000 us: the scale Round(1e13 / (100000 x 4 x f x cos 89));
//  depth 100 mm: Prf_Depth_us = Round(2 + Retard / 1000 + dead time) < 64, so 64;
//  F = 1 - (100000 - 64) / 100000 = 0.00064, at least 0.3; knee K = 1000 - Round(400) = 600;
//  quality 600 is not above it: period Round(100000 x 0.3) = 30000 us, scale angle
//  Round(0.3 x 3141) = 942.
TEST_F(ComputePara, VelocityScaleBelowTheLongestPeriodIsHeldThere) {
  for (const int Model : {3000, 3010, 4000, 5000}) {
    SCOPED_TRACE(Model);
    Baseline(Model, true);
    Sound_Speed = 100000;
    Doppler_Angle = 89;
    User_Velocity = 9;
    User_Depth = 100;
    Quality = 600;
    Parameter::Compute_Para();
    const double Cos89 = std::cos(89 * 3.14159265358979323846 / 180);
    EXPECT_EQ(User_Velocity, std::lround(1e13 / (100000.0 * 4 * Freq_Emi * Cos89)));
    EXPECT_EQ(Prf_Velocity_us, 100000);
    EXPECT_EQ(Prf_Periode_us, 30000);
    EXPECT_EQ(Scale_Angle, 942);
  }
}

// Multi-dimensional mode (Mpx_Mode bit 2): the geometry set up for it is kept; the gain
// cells come from the measuring-volume times. Model 3000, cell clock 4000 / 4 = 1000 kHz,
// settling 64971 / 4000 + 490.277 + 1e6 / 4000 = 756.52 ns:
//  last cell Trunc((756.52 + 40000) x 1e-6 x 1000) + 2 = 42, first Trunc(5756.52 x 1e-3) = 5, 38 cells.
TEST_F(ComputePara, MultiDimensionalKeepsGeometry) {
  Baseline(3000, false);
  Mpx_Mode = 0x10010 | 4;
  Nb_Gates = 37;
  Skip_Gate = 3;
  Indice_First_Gate = 90;
  Resolution_mm = 0.42;
  MD_T_Vol_Min_ns = 5000;
  MD_T_Vol_Max_ns = 40000;
  Parameter::Compute_Para();
  EXPECT_EQ(37, Nb_Gates);
  EXPECT_EQ(3, Skip_Gate);
  EXPECT_EQ(90, Indice_First_Gate);
  EXPECT_DOUBLE_EQ(0.42, Resolution_mm);
  EXPECT_EQ(42, Ifin_Tgc);
  EXPECT_EQ(5, Idep_Tgc);
  EXPECT_EQ(38, Nb_Tgc_Cells);
}

// A first start in assisted mode: the derivation chooses the emissions and the period
// (defaults 100 x 1000 us become, on a simulated model 5000, 225 emissions of about
// 139 us); the expected time between profiles is that of the chosen set-up, step 3's
// formula over the final values, the same as a restart derives again.
TEST_F(ComputePara, FirstStartPacesProfilesAsARestartDoes) {
  for (const int Model : {3000, 4000, 5000}) {
    SCOPED_TRACE(Model);
    Baseline(Model, true);
    ASSERT_EQ(100, Nprf);
    ASSERT_EQ(1000, Prf_Periode_us);
    Parameter::Compute_Para();
    const int Extra = Model == 3000 ? 1 : Model == 4000 && (KEL4000_Mod_Fct1 & 0x10) ? 2 : 0;
    const bool Dual = (Aliasing_Ctrl_1 & 0x0D) == 1;
    const long long Emissions = Nprf + Nstb + Extra;
    const long long Expected =
        Dual ? (Nprf + 2LL + Nstb) / 2 * (Prf_Periode_us + Prf_Periode_us_Dealiazed) : Emissions * Prf_Periode_us;
    EXPECT_EQ(Expected, Approx_TBP_us);
    EXPECT_FALSE(Nprf == 100 && Prf_Periode_us == 1000) << "the assisted steps chose nothing";
    const Integer First = Approx_TBP_us;
    Parameter::Compute_Para();
    EXPECT_EQ(First, Approx_TBP_us);
  }
}
