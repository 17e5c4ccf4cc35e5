// Handlers of the acquisition parameter panels on the real form: the operator's
// entry on a control by name gives the globals, the block slots, the messages and
// the command the panels promise.
#include <cmath>
#include <functional>
#include <tuple>

#include "form_walk.h"
#include "param_panels_fixture.h"
#include "pack/Ny_Sliding_Bar.h"

namespace {

struct TEntry_Case {
  const char* What;
  Integer Model;
  std::function<void()> Before;         // state beyond the model's defaults
  const char* Control;                  // value button typed into, or combo chosen
  double Entry;                         // value typed, or item chosen
  std::function<Integer()> Got;         // the global written
  Integer Expected;
  Integer Code;                         // command posted (0 none)
};

}  // namespace

// Conversions of the entries into the units held, and the command each posts.
TEST_F(Param_Panels, EntriesGiveTheHeldUnitsAndTheirCommand) {
  const TEntry_Case Cases[] = {
      // Velocity scale factor f -> Round(f x 3141) within 316..3141; restart only.
      {"factor 2", 3010, [] {}, "Btn_Scale_Angle", 2, [] { return Scale_Angle; }, 3141, 2},
      {"factor 0.05", 3010, [] {}, "Btn_Scale_Angle", 0.05, [] { return Scale_Angle; }, 316, 2},
      {"factor 1, fast copy", 3010, [] {}, "Btn_Scale_Angle_2", 1, [] { return Scale_Angle; }, 3141, 2},
      // Gate spectrum with 512 points: Round(0.3 x 3141) = 942, j = 942 div 785 = 1 -> 1571.
      {"0.3 in gate spectrum, 512 points", 3010,
       [] {
         Measured_Data = 32;
         Nb_Tir_FFT = 512;
       },
       "Btn_Scale_Angle", 0.3, [] { return Scale_Angle; }, 1571, 2},
      // 64 points: 0.3 -> j 1 -> 785; 0.6 -> 1885, j 2 -> 1571.
      {"0.3 in gate spectrum, 64 points", 3010,
       [] {
         Measured_Data = 32;
         Nb_Tir_FFT = 64;
       },
       "Btn_Scale_Angle", 0.3, [] { return Scale_Angle; }, 785, 2},
      {"0.6 in gate spectrum, 64 points", 3010,
       [] {
         Measured_Data = 32;
         Nb_Tir_FFT = 64;
       },
       "Btn_Scale_Angle_2", 0.6, [] { return Scale_Angle; }, 1571, 2},
      // dB -> Round((dB + 40) x 127.5 / 40): -40 -> 0, 40 -> 255, 0 -> Round(127.5) = 128.
      {"-40 dB", 3010, [] {}, "Btn_Tgc_Opt_Off", -40, [] { return Tgc_Start; }, 0, 0},
      {"40 dB", 3010, [] {}, "Btn_Tgc_Opt_Off", 40, [] { return Tgc_Start; }, 255, 0},
      {"0 dB, fast panel", 3010, [] {}, "Btn_Tgc_Uniform", 0, [] { return Tgc_Start; }, 128, 2},
      {"-10 dB, VIZ panel", 3010, [] {}, "Btn_MD_Tgc", -10, [] { return Tgc_Start; }, 96, 0},  // 95.625
      // mm/s and mm to the held tenths and hundredths.
      {"velocity 12.34 mm/s", 3010, [] { Assisted_Mode = true; }, "Btn_User_Velocity", 12.34,
       [] { return User_Velocity; }, 1234, 0},
      {"wall 5.5 mm", 3010, [] {}, "Btn_Length_Wall", 5.5, [] { return Length_Wall; }, 55, 0},
      {"couplant 2.3 mm", 3010, [] {}, "Btn_Length_Couplant", 2.3, [] { return Length_Couplant; }, 23, 0},
      {"Vx scale 12.34 mm/s", 3010, [] {}, "Btn_MD_Vx_Scale", 12.34, [] { return MD_Vx_Scale; }, 123, 0},
      {"Vz scale 7 mm/s", 3010, [] {}, "Btn_MD_Vz_Scale", 7, [] { return MD_Vz_Scale; }, 70, 0},
      // Receiver scales: Round(f x 1000 pi): 0.5 -> 1570.8 -> 1571; 0.1 -> 314 -> 316.
      {"REC2 scale 0.5", 3010, [] {}, "Btn_MD_Scale_Angle_Tr2", 0.5, [] { return MD_Scale_Angle_Tr2; }, 1571, 0},
      {"TR3 fast scale 0.1", 3010, [] {}, "Btn_MD_Scale_Angle_Tr3_2", 0.1, [] { return MD_Scale_Angle_Tr3; }, 316, 2},
      // "Display skip vector" n stores n - 1.
      {"skip vector 5", 3010, [] {}, "Btn_MD_Nb_Skipped_Vectors", 5, [] { return MD_Nb_Skipped_Vectors; }, 4, 2},
      {"skip vector 1", 3010, [] {}, "Btn_MD_Nb_Skipped_Vectors", 1, [] { return MD_Nb_Skipped_Vectors; }, 0, 2},
      // Sensitivity items 0..4 give 2, 4, 8, 12, 20.
      {"sensitivity low", 3010, [] {}, "Combo_Sensitivity", 3, [] { return Sig_Min; }, 12, 2},
      {"sensitivity very low, fast", 3010, [] {}, "Combo_Sensitivity_2", 4, [] { return Sig_Min; }, 20, 2},
      {"burst 8 (item 3)", 3010, [] {}, "Combo_Burst_Length_1", 3, [] { return Burst_Length; }, 8, 2},
      {"burst 24 (item 10), fast", 3010, [] {}, "Combo_Burst_Length_2", 10, [] { return Burst_Length; }, 24, 2},
      // Model 4000 emits 200000 div a multiple of 4: 2100 -> divider 96 -> 2083.
      {"fast frequency on model 4000", 4000, [] {}, "Btn_Freq_Emi_3", 2100, [] { return Freq_Emi; }, 2083, 2},
      {"manual frequency", 3010, [] {}, "Btn_Freq_Emi_1", 2500, [] { return Freq_Emi; }, 2500, 2},
      {"assisted frequency", 3010, [] { Assisted_Mode = true; }, "Btn_Freq_Emi_2", 5000, [] { return Freq_Emi; },
       5000, 2},
      {"fast PRF", 3010, [] {}, "Btn_Prf_2", 1234, [] { return Prf_Periode_us; }, 1234, 2},
      {"fast Doppler angle", 3010, [] {}, "Btn_Doppler_Angle_3", 30, [] { return Doppler_Angle; }, 30, 2},
      {"manual emissions", 3010, [] {}, "Btn_Nprf", 64, [] { return Nprf; }, 64, 2},
      {"fast gates", 3010, [] {}, "Btn_Nb_Gates_3", 120, [] { return Nb_Gates; }, 120, 2},
      {"fast desired gates", 3010, [] { Nb_Gates_Mode = 2; }, "Btn_Nb_Gates_3", 90,
       [] { return Nb_Gates_Desired; }, 90, 2},
      {"fast emissions", 3010, [] {}, "Btn_Nprf_2", 48, [] { return Nprf; }, 48, 2},
      {"assisted sound speed", 3010, [] { Assisted_Mode = true; }, "Btn_Sound_Speed_2", 1480,
       [] { return Sound_Speed; }, 1480, 0},
      {"assisted depth", 3010, [] { Assisted_Mode = true; }, "Btn_Depth", 150, [] { return User_Depth; }, 150, 0},
      // First gate at 50 mm, echo, 1500 m/s, A/D 6000 kHz, analog delay 2800 ns:
      // Round((2000 x 50 / 1500 + 2.8) x 0.001 x 6000) = Round(416.8) = 417.
      {"first gate 50 mm", 3010,
       [] {
         No_Flt_ispPAC = 3;
         Retard_analog_ns = 2800;
       },
       "Btn_Premier_Canal_mm_1", 50, [] { return Indice_First_Gate; }, 417, 0},
      // The VIZ panel's copies refresh without a restart, the fast copies restart.
      {"VIZ gates", 3010, [] {}, "Btn_MD_Nb_Gates", 150, [] { return Nb_Gates; }, 150, 0},
      {"VIZ fast gates", 3010, [] {}, "Btn_MD_Nb_Gates_2", 150, [] { return Nb_Gates; }, 150, 2},
      {"VIZ fast emissions", 3010, [] {}, "Btn_MD_Nprf_2", 40, [] { return Nprf; }, 40, 2},
      {"VIZ sensitivity", 3010, [] {}, "Combo_MD_Sensitivity", 1, [] { return Sig_Min; }, 4, 0},
      {"VIZ fast sensitivity", 3010, [] {}, "Combo_MD_Sensitivity_2", 2, [] { return Sig_Min; }, 8, 2},
      {"VIZ burst", 3010, [] {}, "Combo_MD_Burst_Length", 12, [] { return Burst_Length; }, 32, 0},
      {"VIZ sound speed", 3010, [] {}, "Btn_MD_Sound_Speed", 1450, [] { return Sound_Speed; }, 1450, 0},
      {"VIZ fast power", 3010, [] { Tgc_Mode = 0; }, "Combo_MD_Emitting_Power_2", 1, [] { return US_Power_Level; },
       1, 2},
      // VIZ 2D/3D spacing: Round(100 x 2 x 6250 / 1500 - 1) = 832, held to the widest, 119.
      {"VIZ resolution 100 mm", 5000, [] {}, "Btn_MD_Manual_Resol_mm", 100, [] { return Skip_Gate; }, 119, 2},
      // 0.6 mm: Round(0.6 x 12500 / 1500 - 1) = Round(4) = 4.
      {"VIZ resolution 0.6 mm", 5000, [] {}, "Btn_MD_Manual_Resol_mm_2", 0.6, [] { return Skip_Gate; }, 4, 2},
  };
  for (const TEntry_Case& C : Cases) {
    Use_Model(C.Model);
    C.Before();
    const String Name = C.Control;
    if (Name.rfind("Combo_", 0) == 0)
      Choose(Name, static_cast<int>(C.Entry));
    else
      Type(Name, C.Entry);
    EXPECT_EQ(C.Got(), C.Expected) << C.What;
    EXPECT_EQ(Execution_Code, C.Code) << C.What;
  }
}

// The fast frequency only restarts (the restart derives and refreshes); the panel
// copies derive and refresh at once, so all three buttons agree at once.
TEST_F(Param_Panels, FastFrequencyOnlyPostsTheRestart) {
  Use_Model(4000);
  Display_Info_Byte = 4;  // the fast panel shown
  Type("Btn_Freq_Emi_3", 2100);
  EXPECT_EQ(Freq_Emi, 2083);
  EXPECT_NE(Get<TNy_Value_Button>("Btn_Freq_Emi_1")->Value(), 2083.0);
  Type("Btn_Freq_Emi_1", 2100);
  for (const char* B : {"Btn_Freq_Emi_1", "Btn_Freq_Emi_2", "Btn_Freq_Emi_3"})
    EXPECT_EQ(Get<TNy_Value_Button>(B)->Value(), 2083.0) << B;
}

// A resolution of one A/D sample's step: model 3010 defaults, echo mode, 1500 m/s;
// one sample = 1500 / (2 x Freq_AD) mm. Any change within a step moves the spacing by
// one sample, an unchanged value (also Enter alone) up by one; larger ones by the
// rounded number of steps.
TEST_F(Param_Panels, ResolutionStepsBySamples) {
  struct {
    const char* What;
    double Steps;  // entry = current resolution + Steps x one sample
    int Moved;
  } Cases[] = {{"unchanged", 0, 1}, {"0.4 step up", 0.4, 1}, {"0.4 step down", -0.4, -1},
               {"3 steps up", 3, 3},  {"2.6 steps up", 2.6, 3}, {"2 steps down", -2, -2}};
  for (const auto& C : Cases) {
    Use_Model(3010);
    Skip_Gate = 10;
    const double Step = Sound_Speed / (2 * Freq_AD);
    const double Now = Sound_Speed * (Skip_Gate + 1) / (2 * Freq_AD);
    Type("Btn_Resolution_mm_2", Now + C.Steps * Step);
    EXPECT_EQ(Skip_Gate, 10 + C.Moved) << C.What;
    EXPECT_EQ(Resolution_ns, std::lround((Skip_Gate + 1) * 1000000.0 / Freq_AD)) << C.What;
    EXPECT_EQ(Execution_Code, 2) << C.What;
  }
  // Enter alone on the fast copy showing the spacing in force.
  Use_Model(3010);
  Display_Info_Byte = 4;
  Skip_Gate = 10;
  Affi_Kel::Update_Button_Value();
  Get<TNy_Value_Button>("Btn_Resolution_mm_3")->Show_Num_Value();
  Enter_Alone("Btn_Resolution_mm_3");
  EXPECT_EQ(Skip_Gate, 11);
  // Never beyond the widest spacing.
  Skip_Gate = 119;
  Type("Btn_Resolution_mm_2", 99);
  EXPECT_EQ(Skip_Gate, 119);
}

// The operating parameters panel's read-outs follow the values typed in it, before
// the panel is accepted. Model 3000, echo mode: 150 gates, then a resolution of 0.5 mm
// (the spacing of the nearest whole number of A/D samples, r = Sound_Speed x (Skip_Gate
// + 1) / (2 x Freq_AD)): the depth the gates reach is first gate + 149 x r. A velocity
// scale factor halved (1 -> 0.5, 3141 -> 1570, half to even) scales the velocity
// read-out with it.
TEST_F(Param_Panels, ManualPanelReadOutsFollowTheValuesTyped) {
  Use_Model(3000);
  Affi_Kel::Update_Button_Value();
  auto Caption = [this](const char* Name) { return Get<TLabel>(Name)->Caption(); };
  Type("Btn_Nb_Gates", 150);
  ASSERT_EQ(Nb_Gates, 150);
  Type("Btn_Resolution_mm_2", 0.5);
  const double r = Sound_Speed * (Skip_Gate + 1) / (2.0 * Freq_AD);
  ASSERT_NEAR(r, 0.5, Sound_Speed / (2.0 * Freq_AD));
  EXPECT_EQ(Caption("Lbl_Depth"), "Depth = " + IntToStr(std::lround(Premier_Canal_mm + 149 * r)) + " mm");
  Type("Btn_Scale_Angle", 1);
  ASSERT_EQ(Scale_Angle, 3141);
  const String Full = Caption("Lbl_Velocity_Scale");
  Type("Btn_Scale_Angle", 0.5);
  ASSERT_EQ(Scale_Angle, 1570);
  const String Prefix = "Velocity scale = ";
  ASSERT_EQ(Full.rfind(Prefix, 0), 0u) << Full;
  const double V1 = std::stod(Full.substr(Prefix.size()));
  const String Half = Caption("Lbl_Velocity_Scale");
  ASSERT_EQ(Half.rfind(Prefix, 0), 0u) << Half;
  EXPECT_NEAR(std::stod(Half.substr(Prefix.size())), V1 * 1570 / 3141, 0.1) << Full << " -> " << Half;
  EXPECT_EQ(Execution_Code, 2);  // and the instrument is set up again with them
}

// A 800 ns sampling volume cannot hold a burst of 8 cycles at 4000 kHz (2000 ns):
// refused with the burst-length message, the combo back to item 0; 5000 ns holds it.
TEST_F(Param_Panels, SamplingVolumeShorterThanTheBurstIsRefused) {
  Burst_Length = 8;
  Freq_Emi = 4000;
  No_Flt_ispPAC = 3;
  Choose("Combo_Spatial_Filter", 6);
  EXPECT_EQ(No_Flt_ispPAC, 3);
  EXPECT_EQ(Get<TComboBox>("Combo_Spatial_Filter")->ItemIndex(), 0);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Warning|The burst length should be reduced|");
  EXPECT_EQ(Exit_Panel, 0);
  Choose("Combo_Spatial_Filter", 1);
  EXPECT_EQ(No_Flt_ispPAC, 0);
  EXPECT_EQ(Messages.size(), 1u);
  // Item 0 (the effective volume) changes nothing.
  Choose("Combo_Spatial_Filter", 0);
  EXPECT_EQ(No_Flt_ispPAC, 0);
}

// With automatic gain the emitting power asks first: Cancel keeps power and gain
// mode; Continue sets uniform gain, the lower power and the model 5000 "lowered" bit.
TEST_F(Param_Panels, EmittingPowerWarningWithAutomaticGain) {
  Use_Model(5000);
  Tgc_Mode = 2;
  US_Power_Level = 2;
  Answers = {2};
  Choose("Combo_Emitting_Power_1", 0);
  EXPECT_EQ(US_Power_Level, 2);
  EXPECT_EQ(Tgc_Mode, 2);
  EXPECT_EQ(Execution_Code, 0);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0],
            "Warning|The TGC is in auto mode. Changing the emitting power|will modify the TGC mode and amplification ");
  EXPECT_EQ(Get<TComboBox>("Combo_Emitting_Power_1")->ItemIndex(), 2);  // the level in force shown again
  Answers = {1};
  Choose("Combo_Emitting_Power_2", 0);
  EXPECT_EQ(US_Power_Level, 0);
  EXPECT_EQ(Tgc_Mode, 0);
  EXPECT_NE(KEL5000_Mod_Fct1 & 16, 0);
  EXPECT_EQ(Execution_Code, 2);
  // Raising the power asks nothing without automatic gain.
  Execution_Code = 0;
  Choose("Combo_Emitting_Power_1", 1);
  EXPECT_EQ(US_Power_Level, 1);
  EXPECT_EQ(Messages.size(), 2u);
}

// Model 5000 group acquisition: the sound speed reaches slot 19 of the group's shown
// channels only. Group 2 word $50: bits 4 and 6 set -> channels 5 and 7.
TEST_F(Param_Panels, GroupSoundSpeedReachesOnlyTheShownChannels) {
  Use_Model(5000);
  KEL5000_Mod_Fct1 = 1;
  Current_Group = 2;
  Current_Channel = 5;
  KEL5000_Group_Mode[2] = 0x50;
  const Integer Old = Slot(6, 19);
  Type("Btn_Sound_Speed_1", 1480);
  EXPECT_EQ(Sound_Speed, 1480);
  EXPECT_EQ(Slot(5, 19), 1480);
  EXPECT_EQ(Slot(7, 19), 1480);
  for (int Ch : {1, 4, 6, 8, 9}) EXPECT_EQ(Slot(Ch, 19), Old) << Ch;
  // Outside group mode no block is touched.
  KEL5000_Mod_Fct1 = 0;
  Type("Btn_Sound_Speed_1", 1400);
  EXPECT_EQ(Slot(5, 19), 1480);
}

// The dynamic extender's level stays within 8..12 whatever is pressed.
TEST_F(Param_Panels, ExtenderLevelNeverLeavesEightToTwelve) {
  Use_Model(4000);
  const Integer Others = KEL4000_Mod_Fct1 & ~(31 << 20);
  auto Level = [] { return (KEL4000_Mod_Fct1 >> 20) & 31; };
  for (int i = 0; i < 20; ++i) Click("Btn_Calage_Dynam_Moins");
  EXPECT_EQ(Level(), 8);
  for (int i = 0; i < 20; ++i) Click("Btn_Calage_Dynam_Plus");
  EXPECT_EQ(Level(), 12);
  Click("Btn_MD_Calage_Dynam_Moins");
  EXPECT_EQ(Level(), 11);
  auto* Bar = Get<TNy_Sliding_Bar>("Sliding_Calage");
  for (auto [Pos, Expected] : {std::pair{0, 8}, {1000, 12}, {500, 10}, {249, 8}, {250, 9}, {999, 11}}) {
    Bar->SetCursor1_Position(Pos);
    Bar->OnNew_Cursor1_Position(Bar);
    EXPECT_EQ(Level(), Expected) << Pos;
  }
  Bar->OnClick(Bar);
  EXPECT_EQ(Level(), 10);
  EXPECT_EQ(Execution_Code, 2);
  // The other bits of the control word are kept.
  EXPECT_EQ(KEL4000_Mod_Fct1 & ~(31 << 20), Others);
}

// The switch: on sets bit 4 and shows the fast panel (which holds the level); the
// manual panel's copy only refreshes, the fast one restarts.
TEST_F(Param_Panels, DynamicExtenderSwitch) {
  Use_Model(4000);
  Click("Btn_Dynamic_Extender_3");
  EXPECT_NE(KEL4000_Mod_Fct1 & 16, 0);
  EXPECT_NE(Display_Info_Byte & 4, 0);
  EXPECT_EQ(Execution_Code, 0);
  Click("Btn_Dynamic_Extender");  // shown on after the refresh: pressing turns it off
  EXPECT_EQ(KEL4000_Mod_Fct1 & 16, 0);
  EXPECT_EQ(Execution_Code, 2);
}

// "Define TGC": the gain panel over the acquisition with the state it puts back.
TEST_F(Param_Panels, DefineTgcKeepsTheGainState) {
  Use_Model(4000);
  Current_Channel = 2;
  Channels_Tgc[2048 + 7] = 42;
  Tgc_Start = 11;
  Tgc_End = 22;
  Tgc_Mode = 3;
  Measured_Data = 1;
  Click("Btn_Tgc_Dynamic_Extender");
  EXPECT_EQ(Tgc_Start_Saved, 11);
  EXPECT_EQ(Tgc_End_Saved, 22);
  EXPECT_EQ(Tgc_Mode_Saved, 3);
  EXPECT_EQ(Measured_Data_Saved, 1);
  EXPECT_EQ(Tgc_Values_Saved[7], 42);
  EXPECT_EQ(Measured_Data, 35);
  EXPECT_NE(KEL4000_Mod_Fct1 & 1, 0);
  EXPECT_TRUE(Get("Pnl_Tgc")->Visible());
  EXPECT_EQ(Get<TNy_Button>("Btn_Tgc_Dynamic_Extender")->Status(), Btn_Off);
  EXPECT_EQ(Execution_Code, 2);
}

// A first depth the geometry refuses is taken back, with the message.
TEST_F(Param_Panels, RejectedVizFirstDepthIsRestored) {
  MD_Depth_From = 500;
  MD_Answer = [] { return MD_Depth_From > 100000 ? -1 : 0; };
  Type("Btn_MD_Premier_Canal_mm", 2000);
  EXPECT_EQ(MD_Depth_From, 500);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Do a possible value||");
  Type("Btn_MD_Premier_Canal_mm_2", 12.34);
  EXPECT_EQ(MD_Depth_From, 1234);
  EXPECT_EQ(Execution_Code, 2);
}

// The VIZ PRF keeps a value the geometry cannot reach, with the warning; the fast
// copy restarts, the panel's copy does not.
TEST_F(Param_Panels, VizPrfOutOfReachIsKeptWithAWarning) {
  MD_Answer = [] { return -1; };
  Type("Btn_MD_Prf", 300);
  EXPECT_EQ(Prf_Periode_us, 300);
  EXPECT_EQ(Messages, std::vector<std::string>{"Warning|Can't reach the depth|"});
  EXPECT_EQ(Execution_Code, 0);
  Type("Btn_MD_Prf_2", 400);
  EXPECT_EQ(Execution_Code, 2);
}

// Fast PRF and emissions with simultaneous channels (model 4000, multiplexer with
// channels 1 and 3): every included block takes the value and the multiplexer
// restarts (code 5).
TEST_F(Param_Panels, FastPrfUnderSimultaneousMultiplexing) {
  Use_Model(4000);
  Mpx_Mode = (1 << 1) | (1 << 30) | (1 << 4) | (1 << 6);
  Mpx_Nb_Used_Channels = 2;
  const Integer Old = Slot(2, 5);
  Type("Btn_Prf_2", 2000);
  EXPECT_EQ(Slot(1, 5), 2000);
  EXPECT_EQ(Slot(3, 5), 2000);
  EXPECT_EQ(Slot(2, 5), Old);
  EXPECT_EQ(Execution_Code, 5);
  Type("Btn_Nprf_2", 64);
  EXPECT_EQ(Slot(3, 14), 64);
}

// Raw IQ acquisition from the fast panel: gates x emissions stays within the bound
// (model 3010: 15000; 100 gates with 400 emissions -> 150).
TEST_F(Param_Panels, FastPanelKeepsTheIqRecordWithinItsBound) {
  Measured_Data = 29;
  Acqui_IQ_Nprf = 400;
  Type("Btn_Nb_Gates_3", 100);
  EXPECT_EQ(Acqui_IQ_Nb_Gates, 100);
  EXPECT_EQ(Acqui_IQ_Nprf, 150);
  Type("Btn_Nprf_2", 1000);
  EXPECT_EQ(Acqui_IQ_Nprf, 150);
  EXPECT_LE(4 * Acqui_IQ_Nb_Gates * Acqui_IQ_Nprf, 65535);
}

// Accept: with one block in memory the block is written and the analog reload asked
// where filter or gain changed; with two blocks and the same channel nothing is
// written (the dispatcher asks about the recorded data).
TEST_F(Param_Panels, ManualAcceptWritesTheBlockOnlyWithoutRecordedData) {
  const Integer Block_Nprf = Slot(1, 14);
  No_Block = 2;
  Current_Channel_Saved = 1;
  Type("Btn_Nprf", Block_Nprf + 10);
  Click("Btn_Pnl_Manual_Parameters_Accept");
  EXPECT_EQ(Exit_Panel, 1);
  EXPECT_EQ(Slot(1, 14), Block_Nprf);
  EXPECT_EQ(Get<TNy_Button>("Btn_Pnl_Manual_Parameters_Accept")->Status(), Btn_Off);
  No_Block = 1;
  No_Flt_ispPAC_Saved = No_Flt_ispPAC + 1;
  Gain_ispPAC_Saved = Gain_ispPAC;
  New_IspPAC_Filter = New_IspPAC_Gain = false;
  Click("Btn_Pnl_Manual_Parameters_Accept");
  EXPECT_EQ(Slot(1, 14), Block_Nprf + 10);
  EXPECT_TRUE(New_IspPAC_Filter);
  EXPECT_FALSE(New_IspPAC_Gain);
}

// "Define probes" pops or drops only an entry it pushed.
TEST_F(Param_Panels, DefineProbesTouchesOnlyItsOwnStackEntry) {
  Mpx_Mode = 0x10010 | 4;
  for (int Answer : {1, 2}) {
    for (Integer Depth : {0, 10}) {
      Save_Kel_State_Counter = Depth;
      Application->SetPumpHook([Answer](long) { Exit_Panel = Answer; });
      Click("Btn_MD_Manual_Probes");
      Application->SetPumpHook(nullptr);
      EXPECT_EQ(Save_Kel_State_Counter, Depth) << Answer << " " << Depth;
    }
  }
  // The push refused on a full stack says so.
  EXPECT_FALSE(Messages.empty());
}

// The geometry applied from "Define probes" stays in the current channel's block
// (slot 66: the receiver tilt, 90 minus the angle typed); a cancel leaves the block.
TEST_F(Param_Panels, DefineProbesKeepsTheAppliedGeometryInTheBlock) {
  Mpx_Mode = 0x10010 | 4;
  Save_Kel_State_Counter = 0;
  const Integer Before = Slot(Current_Channel, 66);
  for (const auto& [Answer, Typed, Stored] : {std::tuple{2, 35, Before}, std::tuple{1, 30, Integer{60}}}) {
    Application->SetPumpHook([this, Answer = Answer, Typed = Typed](long) {
      if (!Get("Pnl_VIZ_2D_Probes")->Visible()) return;
      Type("Btn_VIZ_2D_Angle", Typed);
      Exit_Panel = Answer;
    });
    Click("Btn_MD_Manual_Probes");
    Application->SetPumpHook(nullptr);
    EXPECT_EQ(Slot(Current_Channel, 66), Stored) << Answer;
  }
}

// The Parameters menu posts its commands; the default-parameters choice is a pair.
TEST_F(Param_Panels, ParametersMenuAndDefaultChoice) {
  const std::pair<const char*, int> Menu[] = {{"Btn_General_Parameters", 16}, {"Btn_Force_Default_Para", 17},
                                              {"Btn_Save_Para", 18},          {"Btn_Recall_Para", 19},
                                              {"Btn_Trigger_Parameters", 21}, {"Btn_KEL4000_SYnc_Def", 40}};
  for (auto [Name, Code] : Menu) {
    Execution_Code = 0;
    Click(Name);
    EXPECT_EQ(Execution_Code, Code) << Name;
    EXPECT_EQ(Get<TNy_Button>(Name)->Status(), Btn_Off) << Name;
  }
  Click("Btn_Default_Para_ch");
  EXPECT_EQ(Get<TNy_Button>("Btn_Default_Para_ch")->Status(), Btn_On);
  EXPECT_EQ(Get<TNy_Button>("Btn_Default_Para_all")->Status(), Btn_Off);
  Click("Btn_Default_Para_all");
  EXPECT_EQ(Get<TNy_Button>("Btn_Default_Para_all")->Status(), Btn_On);
  EXPECT_EQ(Get<TNy_Button>("Btn_Default_Para_ch")->Status(), Btn_Off);
  Click("Btn_Default_Para_Cancel");
  EXPECT_EQ(Exit_Panel, 2);
  Click("Btn_Default_Para_Accept");
  EXPECT_EQ(Exit_Panel, 1);
}

// Every control of these panels has its own handler: none is left doing nothing.
TEST_F(Param_Panels, NoControlOfThesePanelsIsLeftDoingNothing) {
  const Form_Walk::TFindings F = Form_Walk::Walk_Panels(
      Form,
      {"Pnl_Parameters", "Pnl_Auto_Parameters", "Pnl_Manual_Parameters", "Pnl_Fast_Access_Para",
       "Pnl_MD_Manual_Parameters", "Pnl_MD_Fast_Access_Para", "Pnl_Default_Para"},
      {// The number of skipped profiles is a recording preference shown here.
       "Btn_Skip_Profiles",
       // Frames around a combo box, captioning it.
       "Btn_Bust_Length_1", "Btn_Bust_Length_2", "Btn_Sensitivity", "Btn_Sensitivity_2", "Btn_Emitting_Power_1",
       "Btn_Emitting_Power_2", "Btn_Spatial_Filter", "Btn_MD_Spatial_Filter"});
  EXPECT_TRUE(F.Empty()) << F.Text();
}

// The assisted panel's Accept writes the block without asking for an analog reload;
// the VIZ panel's asks for it and writes no block.
TEST_F(Param_Panels, AssistedAndVizAcceptDifferFromManual) {
  const Integer Block_Depth = Slot(1, 2);
  Assisted_Mode = true;
  No_Flt_ispPAC_Saved = No_Flt_ispPAC + 1;
  New_IspPAC_Filter = false;
  Type("Btn_Depth", Block_Depth + 20);
  Click("Btn_Pnl_Auto_Parameters_Accept");
  EXPECT_EQ(Exit_Panel, 1);
  EXPECT_EQ(Slot(1, 2), User_Depth);
  EXPECT_NE(Slot(1, 2), Block_Depth);
  EXPECT_FALSE(New_IspPAC_Filter);
  const std::vector<Integer> Blocks = Channels_Para_Fct;
  Exit_Panel = 0;
  Type("Btn_MD_Nb_Gates", 300);
  Click("Btn_MD_Manual_Parameters_Accept");
  EXPECT_EQ(Exit_Panel, 1);
  EXPECT_TRUE(New_IspPAC_Filter);
  EXPECT_EQ(Channels_Para_Fct, Blocks);
}
