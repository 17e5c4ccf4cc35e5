// The refresh of the tool and set-up panels on the real operator window: a table of
// states per family (simulation words, aliasing words, trigger modes, TGC modes,
// ASCII options, artefact search, sound speed, raw IQ, beam field, extraction flags,
// sync words) with what each control shows; the custom-cell caption seen on screen
// in yellow; no handler runs during any refresh; and every control of the trigger,
// TGC, simulation and sync panels that the operator can use does something.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "window_test_app.h"
#include "pack/Ny_Browse.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "window/Affi_Kel.h"
#include "window/orva_main.h"
#include "window/orva_main_trigger_tgc.h"

using namespace Orva_Data;

namespace {

// Fixture that builds a fresh TMain_Scr for each test and puts the shared globals into one known
// state, so every refresh starts from the same values unless the test overrides them; the helpers
// look controls up by component name.
class Tools_Refresh : public ::testing::Test {
 public:
  // The test application must exist before the form is constructed, and the idle handler is
  // cleared only after construction so that nothing but Refresh changes the controls between
  // checks.
  void SetUp() override {
    Window_Test_App();
    UseFakePointer(true);
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    // A message panel is answered with its left button ("No"), a modal panel closed.
    Application->SetPumpHook([](long) {
      // Writes only while Exit_Panel is still 0, so an answer already set by the code is kept; 2
      // is chosen while Show_Info_In_Progress holds, otherwise 1.
      if (Exit_Panel == 0) Exit_Panel = Show_Info_In_Progress ? 2 : 1;
    });
    // TearDown sets Main_Initialize back to true, so only the tests here run with it false.
    Main_Initialize = false;
    Initialize_In_Progress = false;
    Execution_Code = 0;
    Kel_Model = 5000;
    Nb_Max_Channels = 16;
    Nb_Max_Bytes_Tgc = 2048;
    // Must follow the two size assignments above: the channel tables are sized from 16 channels
    // and 2048 TGC bytes, which later tests index up to channel 16.
    Parameter::Size_Channel_Tables();
    Current_Channel = 1;
    Current_Group = 1;
    Mpx_Mode = 0x10010;
    Measured_Data = 0;
    Cine_Mode = false;
    Freq_Emi = 4000;
    Cos_AngKel = 1;
    Sound_Speed = 1480;
    Nb_Gates = 100;
    Sim_Ch = 1;
  }
  // The pump hook is removed before the form is deleted, so no pumping during destruction runs the
  // panel-answering lambda.
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    delete Form;
    UseFakePointer(false);
    Main_Initialize = true;
    Execution_Code = 0;
  }
  // A missing name only records a non-fatal failure and yields nullptr, so the helpers below must
  // tolerate null: On gives false, Value gives -1e9, Usable gives false and Caption gives "?".
  TControl* Ctl(const String& Name) {
    auto* C = dynamic_cast<TControl*>(Form->FindComponent(Name));
    EXPECT_NE(C, nullptr) << Name;
    return C;
  }
  // The null check short-circuits, so a missing control is reported once and counts as hidden.
  bool Shown(const String& Name) { return Ctl(Name) && Ctl(Name)->Visible(); }
  bool On(const String& Name) {
    auto* B = dynamic_cast<TNy_Button*>(Ctl(Name));
    return B && B->Status() == Btn_On;
  }
  double Value(const String& Name) {
    auto* V = dynamic_cast<TNy_Value_Button*>(Ctl(Name));
    return V ? V->Value() : -1e9;
  }
  // Only the two Ny button kinds can be disabled here; any other control, or a missing one, reads
  // as not usable.
  bool Usable(const String& Name) {
    if (auto* B = dynamic_cast<TNy_Button*>(Ctl(Name))) return !B->Disabled();
    if (auto* V = dynamic_cast<TNy_Value_Button*>(Ctl(Name))) return !V->Disabled();
    return false;
  }
  String Caption(const String& Name) {
    if (auto* L = dynamic_cast<TLabel*>(Ctl(Name))) return L->Caption();
    if (auto* B = dynamic_cast<TNy_Button*>(Ctl(Name))) return B->Caption();
    if (auto* V = dynamic_cast<TNy_Value_Button*>(Ctl(Name))) return V->Caption();
    return "?";
  }
  // Every check goes through the window's own button update, the same call for all panels, so one
  // refresh sets every family checked below.
  void Refresh() { Affi_Kel::Update_Button_Value(); }

  // Owned by the fixture: created in SetUp and deleted in TearDown.
  TMain_Scr* Form = nullptr;
};

// Model 4000 with four channels and simulation channel 3, so only the first four channel buttons
// are laid out and only the third word of each table is read.
TEST_F(Tools_Refresh, SimulationPanelShowsTheStoredWords) {
  Kel_Model = 4000;
  Nb_Max_Channels = 4;
  Sim_Ch = 3;
  // Parabolic, pulsating, IIR bit, amplitude 16 x 32, SNR 0 dB; 541 Hz, 65535 ms.
  Sharc_Simul_Flg[3] = 0x151014;
  Sharc_Simul_Fkel[3] = static_cast<Integer>(0xFFFF021Du);
  // Channel 12 lies beyond the four channels, so its position and its forced On state must come
  // through the refresh untouched.
  auto* Ch12 = dynamic_cast<TNy_Button*>(Ctl("Btn_Simul_Ch12"));
  const int Left12 = Ch12->Left();
  Ch12->SetStatus(Btn_On);
  Refresh();
  for (int i = 1; i <= 4; ++i) {
    // Buttons are packed 23 pixels apart from 5: channel 1 at 5, channel 4 at 5 + 69 = 74; only
    // the button of Sim_Ch is on.
    EXPECT_EQ(Ctl("Btn_Simul_Ch" + IntToStr(i))->Left(), 5 + 23 * (i - 1)) << i;
    EXPECT_EQ(On("Btn_Simul_Ch" + IntToStr(i)), i == 3) << i;
  }
  EXPECT_EQ(Ch12->Left(), Left12);  // the others keep their state
  EXPECT_TRUE(On("Btn_Simul_Ch12"));
  EXPECT_FALSE(On("Btn_Simul_Flat_Pro"));
  EXPECT_TRUE(On("Btn_Simul_Parabolic_Pro"));
  EXPECT_TRUE(On("Btn_Simul_Pulse_Pro"));
  EXPECT_FALSE(Shown("Btn_Simul_Apply_IIR"));
  EXPECT_EQ(Value("Btn_Simul_IQ_Amp"), 512);
  EXPECT_EQ(Value("Btn_Simul_IQ_Noise"), 0);
  EXPECT_EQ(Value("Btn_Simul_Pulse_Periode"), 65535);
  // 541 × 1480 / 8000 = 100.085, where 1480 is Sound_Speed and 8000 is twice the Freq_Emi of
  // SetUp.
  EXPECT_NEAR(Value("Btn_Simul_Fkel"), 541 * 1480 / 8000.0, 1e-9);  // 100.08 mm/s
  // Shape 2 shows neither shape; without a Doppler scale the velocity stays.
  Sharc_Simul_Flg[3] = 0x201014;
  Cos_AngKel = 0;
  Refresh();
  EXPECT_FALSE(On("Btn_Simul_Flat_Pro"));
  EXPECT_FALSE(On("Btn_Simul_Parabolic_Pro"));
  EXPECT_NEAR(Value("Btn_Simul_Fkel"), 541 * 1480 / 8000.0, 1e-9);
  // The simulation window's accept buttons are not part of this panel.
  EXPECT_EQ(Form->FindComponent("Btn_Simul_MD_Para_Accept"), nullptr);
}

// Each case gives both aliasing words, the measured data, the buttons expected on or off, the
// controls expected shown or hidden, the correction label, and optionally the uncorrected-view
// caption (nullptr skips that check).
TEST_F(Tools_Refresh, AliasingPanelFollowsItsWords) {
  struct TCase {
    const char* What;
    std::uint32_t A1, A2;
    int Md;
    std::vector<const char*> On_Buttons, Off_Buttons, Shown_Ctls, Hidden_Ctls;
    const char* Correction;
    const char* Uncorrected_Caption;
  } Cases[] = {
      {"two PRF, corrected and filtered", 0x2 | (20u << 8) | 0x30 | (1u << 24) | (5u << 25) | (7u << 16),
       0x7 | (12u << 6) | (50u << 16) | (3u << 24), 0,
       {"Btn_Alia_x2", "Btn_Alia_Method_Prf", "Btn_Aliasing_Auto_Correct", "Btn_Alia_Refer_Filter",
        "Btn_Alia_Med_Filtering", "Btn_Alia_Multi_Jump_Filter", "Btn_Alia_Show_Reference"},
       {"Btn_Alia_x1", "Btn_Alia_x3", "Btn_Alia_x4", "Btn_Alia_Method_Jump", "Btn_Alia_MA_Filtering"},
       {"Pnl_Alia_Prf", "Pnl_Alia_Filter", "Btn_alia_Jump_Filter_Length", "Lbl_alia_flt_Ref"},
       {"Pnl_Alia_Jump"}, "ON", "Show uncorrected profiles"},
      {"ratio 4: none of the four", 0x0400, 0, 0, {}, {"Btn_Alia_x1", "Btn_Alia_x2", "Btn_Alia_x3", "Btn_Alia_x4",
       "Btn_Aliasing_Auto_Correct"}, {}, {"Pnl_Alia_Prf", "Pnl_Alia_Jump", "Btn_Alia_Show_Corrected"}, "OFF", nullptr},
      {"jump filter", 0x2 | 0x4 | (40u << 8), 0x1, 0, {"Btn_Alia_x4", "Btn_Alia_Method_Jump", "Btn_Alia_Show_Uncorrected"},
       {"Btn_Alia_Method_Prf"}, {"Pnl_Alia_Jump"}, {"Pnl_Alia_Prf", "Btn_Alia_Show_Reference"}, "ON", nullptr},
      {"two PRF on echoes", 0x2 | (15u << 8), 0x4, 1, {"Btn_Alia_x1"}, {}, {"Pnl_Alia_Prf"},
       {"Btn_Alia_Show_Reference", "Btn_Alia_Refer_Filter", "Pnl_Alia_Filter"}, "ON", "Show echo of first PRF"},
  };
  // The cases run in order on the same form without a reset, so a control not listed in a case may
  // still carry the state of the previous case; only the listed controls are checked.
  for (const auto& C : Cases) {
    Aliasing_Ctrl_1 = static_cast<Integer>(C.A1);
    Aliasing_Ctrl_2 = static_cast<Integer>(C.A2);
    Measured_Data = C.Md;
    Refresh();
    for (const char* N : C.On_Buttons) EXPECT_TRUE(On(N)) << C.What << " " << N;
    for (const char* N : C.Off_Buttons) EXPECT_FALSE(On(N)) << C.What << " " << N;
    for (const char* N : C.Shown_Ctls) EXPECT_TRUE(Shown(N)) << C.What << " " << N;
    for (const char* N : C.Hidden_Ctls) EXPECT_FALSE(Shown(N)) << C.What << " " << N;
    EXPECT_EQ(Caption("Lbl_Alia_Correction"), C.Correction) << C.What;
    // The auto-correct button names the opposite action: "Disable" while the label reads ON,
    // "Enable" otherwise.
    EXPECT_EQ(Caption("Btn_Aliasing_Auto_Correct"), String(C.Correction) == "ON" ? "Disable" : "Enable") << C.What;
    if (C.Uncorrected_Caption) { EXPECT_EQ(Caption("Btn_Alia_Show_Uncorrected"), C.Uncorrected_Caption) << C.What; }
  }
  // The first case's values: filter lengths 5 and 7, hysteresis 50, gate 12, scale 3.
  Aliasing_Ctrl_1 = static_cast<Integer>(0x2 | (20u << 8) | (5u << 25) | (7u << 16));
  Aliasing_Ctrl_2 = static_cast<Integer>((12u << 6) | (50u << 16) | (3u << 24));
  Refresh();
  EXPECT_EQ(Value("Btn_alia_Jump_Filter_Length"), 5);
  EXPECT_EQ(Value("Btn_Alia_Refer_Filter_Length"), 7);
  EXPECT_EQ(Value("Btn_alia_Hyster_Jump"), 50);
  EXPECT_EQ(Value("Btn_alia_Refer_Gate"), 12);
  EXPECT_EQ(Value("Btn_alia_Jump_Scale"), 3);
  // Model 5000 in group mode: the corrected view cannot be left.
  KEL5000_Mod_Fct1 = 1;
  Refresh();
  EXPECT_FALSE(Shown("Btn_Alia_Show_Uncorrected"));
  EXPECT_FALSE(Usable("Btn_Alia_Show_Corrected"));
}

TEST_F(Tools_Refresh, TriggerPanelByMultiplexerTriggerMode) {
  // Both bottoms are taken from the form's own layout, so the expected positions below follow any
  // resize of the mode panel.
  const int Mode_Bottom = Ctl("Pnl_Trigger_Mode")->Top() + Ctl("Pnl_Trigger_Mode")->Height();  // 90 + 208
  const int Accept_Height = Ctl("Btn_Pnl_Trigger_Accept")->Height();
  // T is the trigger word; Mode_On names the only multiplexer button expected on; Counts covers
  // the count and wait fields; Waits covers the sequential wait buttons.
  struct TCase {
    std::uint32_t T;
    const char* Mode_On;  // nullptr: none
    bool Counts, Waits;
  } Cases[] = {{0x2 | 0x10, "Btn_Trig_mpx_off", true, false},
               {0x4000 | 0x4 | 0x20, "Btn_Trig_mpx_simultaneous", true, false},
               {0x8000 | 0x1000, "Btn_Trig_mpx_sequential", false, true},
               {0xC000, nullptr, false, false}};
  Kel_Model = 4000;
  // Set for the trigger sync line checked after the loop; it is not changed by the cases.
  IO_definition = 0x20303;
  Pre_Trigger_Nb_Profiles = 3;
  Trigger_Nb_Profiles = 12;
  Trigger_Wait_ms = 40;
  Trigger_Nb_Sequences = 2;
  Trigger_Record_Counter_Start = 7;
  Trigger_Root_FileName = "Tank";
  Data_Write_Directory = "/data/Runs";
  Record_Format = 4;
  for (const auto& C : Cases) {
    Trigger_Mode = static_cast<Integer>(C.T);
    Refresh();
    // Exactly the named button is on, or none when Mode_On is nullptr, as for 0xC000 where both
    // high bits are set.
    for (const char* N : {"Btn_Trig_mpx_off", "Btn_Trig_mpx_simultaneous", "Btn_Trig_mpx_sequential"})
      EXPECT_EQ(On(N), C.Mode_On && String(N) == C.Mode_On) << C.T << " " << N;
    for (const char* N : {"Btn_Trigger_PreTrig", "Btn_Trigger_Nb_Profiles", "Btn_Trigger_Wait", "Btn_Trigger_Nb_Sequences",
                          "Lbl_Trigger_Wait_2"})
      EXPECT_EQ(Shown(N), C.Counts) << C.T << " " << N;
    for (const char* N : {"Btn_Trig_Only_First", "Btn_Trig_between_Channel"}) EXPECT_EQ(Shown(N), C.Waits) << C.T << " " << N;
    // Single bits of the word: 2 enables the external trigger, 4 selects the low BNC level
    // (otherwise high), 0x10 keeps all profiles, and 0x20 (read below) shows the auto trigger
    // panel.
    EXPECT_EQ(On("Btn_External_Trigger_Enabled"), (C.T & 2) != 0) << C.T;
    EXPECT_EQ(On("Btn_Trigger_BNC_Low"), (C.T & 4) != 0) << C.T;
    EXPECT_EQ(On("Btn_Trigger_BNC_High"), (C.T & 4) == 0) << C.T;
    EXPECT_EQ(On("Btn_Trigger_Keep_All_Profiles"), (C.T & 0x10) != 0) << C.T;
    const bool Auto = (C.T & 0x20) != 0;
    EXPECT_EQ(Shown("Pnl_Auto_Trigger"), Auto) << C.T;
    // With the auto panel the buttons sit at the fixed 308 + 260 + 10 = 578; without it, 10 below
    // the mode panel. The panel height adds 290 or 20, plus the button height, to the mode panel's
    // bottom.
    const int Cancel_Top = Auto ? 308 + 260 + 10 : Mode_Bottom + 10;
    EXPECT_EQ(Ctl("Btn_Pnl_Trigger_Cancel")->Top(), Cancel_Top) << C.T;
    EXPECT_EQ(Ctl("Btn_Pnl_Trigger_Accept")->Top(), Cancel_Top) << C.T;
    EXPECT_EQ(Ctl("Pnl_Trigger")->Height(), Mode_Bottom + (Auto ? 260 + 30 : 20) + Accept_Height) << C.T;
  }
  // Sequential waits stacked from 20, 20 pixels apart; the channel wait on.
  Trigger_Mode = 0x8000 | 0x1000;
  Refresh();
  const int H = Ctl("Btn_Trig_Only_First")->Height();
  EXPECT_EQ(Ctl("Btn_Trig_Only_First")->Top(), 20);
  EXPECT_EQ(Ctl("Btn_Trig_between_Profile")->Top(), 20 + H + 20);
  EXPECT_EQ(Ctl("Btn_Trig_between_Sequence")->Top(), 20 + 3 * (H + 20));
  EXPECT_TRUE(On("Btn_Trig_between_Channel"));
  EXPECT_FALSE(On("Btn_Trig_Only_First"));
  // Values, the wait usable only without pre-trigger, the sync line of the trigger.
  Trigger_Mode = 0;
  Refresh();
  EXPECT_EQ(Value("Btn_Trigger_PreTrig"), 3);
  EXPECT_EQ(Value("Btn_Trigger_Nb_Profiles"), 12);
  EXPECT_EQ(Value("Btn_Trigger_Wait"), 40);
  EXPECT_EQ(Value("Btn_Trigger_Nb_Sequences"), 2);
  EXPECT_EQ(Value("Btn_Trigger_Extension_Counter"), 7);
  EXPECT_FALSE(Usable("Btn_Trigger_Wait"));
  // The sync line's state comes from IO_definition and is set even though the button is hidden.
  EXPECT_TRUE(On("Btn_KEL4000_Trig_Sync2"));
  EXPECT_FALSE(Shown("Btn_KEL4000_Trig_Sync2"));
  EXPECT_EQ(dynamic_cast<TEdit*>(Ctl("Edit_Trigger_Root_File_Name"))->Text(), "Tank");
  EXPECT_EQ(Caption("Lbl_Trigger_Root_Dir"), "/data/Runs");
  EXPECT_FALSE(On("Btn_Trig_Ascii_Record_All"));
  // Record_Format 4 puts both the trigger panel's and the store panel's ASCII options on
  // statistics only.
  EXPECT_TRUE(On("Btn_Trig_Ascii_Record_Statistic"));
  EXPECT_TRUE(On("Btn_Ascii_Record_Statistic"));  // the store panel's options
  EXPECT_FALSE(On("Btn_Ascii_Record_All"));
  // No pre-trigger makes the wait usable; model 3010 also drops the simultaneous mode.
  Pre_Trigger_Nb_Profiles = 0;
  Kel_Model = 3010;
  Refresh();
  EXPECT_TRUE(Usable("Btn_Trigger_Wait"));
  EXPECT_FALSE(Shown("Btn_Trig_mpx_simultaneous"));
}

// For each TGC mode: which controls show, the start caption and its colour, and the start value in
// dB; a null Caption skips the three caption checks, as for mode 2.
TEST_F(Tools_Refresh, TgcPanelByMode) {
  struct TCase {
    int Mode;
    bool Start, End, Recompute, Custom;
    const char* Caption;
    TColor Colour;
    // The colours are TColor values with red in the low byte, so 0x00FFFF is the same yellow that
    // the pixel check below finds as 0xFFFF00 in Qt's RGB.
    double Start_dB;
  } Cases[] = {{0, true, false, false, false, "Start [dB]", 0xFFFFFF, -20},
               {1, true, true, false, false, "Start [dB]", 0xFFFFFF, -20},
               {2, false, false, true, false, nullptr, 0, 0},
               {3, true, false, false, true, "Cell Value [dB]", 0x00FFFF, 40}};
  Tgc_Start = 64;  // -20 dB
  Tgc_End = 128;   // 0 dB
  Tgc_Cell = 255;  // 40 dB
  for (const auto& C : Cases) {
    Tgc_Mode = C.Mode;
    // Even modes give 34 and odd modes 35, so each display button is seen both on and off.
    Measured_Data = 34 + (C.Mode & 1);
    Refresh();
    EXPECT_EQ(Shown("Btn_Tgc_Start"), C.Start) << C.Mode;
    EXPECT_EQ(Shown("Btn_Tgc_End"), C.End) << C.Mode;
    EXPECT_EQ(Shown("Btn_Tgc_Auto_Recompute"), C.Recompute) << C.Mode;
    EXPECT_EQ(Shown("Btn_Tgc_Custom_Help"), C.Custom) << C.Mode;
    EXPECT_EQ(Shown("Btn_Tgc_Force_All"), C.Custom) << C.Mode;
    EXPECT_EQ(dynamic_cast<TComboBox*>(Ctl("Combo_Tgc_Mode"))->ItemIndex(), C.Mode);
    if (C.Caption) {
      EXPECT_EQ(Caption("Btn_Tgc_Start"), C.Caption) << C.Mode;
      EXPECT_EQ(dynamic_cast<TNy_Value_Button*>(Ctl("Btn_Tgc_Start"))->Caption_Color(), C.Colour) << C.Mode;
      EXPECT_EQ(Value("Btn_Tgc_Start"), C.Start_dB) << C.Mode;
    }
    if (C.End) { EXPECT_EQ(Value("Btn_Tgc_End"), 0); }
    EXPECT_EQ(On("Btn_Tgc_Display_Profile_Tgc"), Measured_Data == 34) << C.Mode;
    EXPECT_EQ(On("Btn_Tgc_Display_Echo_Tgc"), Measured_Data == 35) << C.Mode;
  }
  // The custom caption on screen: yellow, RGB (255, 255, 0).
  Form->Show();
  Ctl("Pnl_Tgc")->SetVisible(true);
  auto* Start = dynamic_cast<TNy_Value_Button*>(Ctl("Btn_Tgc_Start"));
  Start->Repaint();
  const QImage& Img = Start->Image();
  int Yellow = 0;
  for (int y = 0; y < Img.height(); ++y)
    for (int x = 0; x < Img.width(); ++x)
      if ((Img.pixel(x, y) & 0xFFFFFF) == 0xFFFF00) ++Yellow;
  EXPECT_GT(Yellow, 0);

  // The dynamic extender hides the display choices.
  KEL5000_Mod_Fct1 = 0x10;
  Refresh();
  EXPECT_FALSE(Shown("Btn_Tgc_Display_Profile_Tgc"));
  EXPECT_FALSE(Shown("Btn_Tgc_Display_Echo_Tgc"));
}

// Groups tells whether the first sync group is shown and the panel width is checked; cases without
// it skip the layout checks.
TEST_F(Tools_Refresh, SyncPanelByWord) {
  struct TCase {
    int Model;
    std::uint32_t Io;
    bool Groups;
    std::vector<const char*> On_Buttons, Off_Buttons, Hidden_Ctls;
  } Cases[] = {
      // The default: both lines pulse at every emission; line 3 a trigger mirror.
      {5000, 0x303, true, {"Btn_KEL4000_Sync1_Pulse_PRF", "Btn_KEL4000_Sync2_Pulse_PRF", "Btn_KEL5000_Sync3_In"},
       {"Btn_KEL4000_Sync1", "Btn_KEL4000_Sync2", "Btn_KEL4000_Sync1_Pulse_gates", "Btn_KEL5000_Sync3_Out"}, {}},
      {5000, 0x8903 & ~1u, true, {"Btn_KEL4000_Sync1", "Btn_KEL4000_Sync2_Pulse_Pro", "Btn_KEL5000_Sync3_Out"},
       {"Btn_KEL4000_Sync2_Pulse_PRF", "Btn_KEL5000_Sync3_In"}, {"Btn_KEL4000_Sync1_Pulse_PRF"}},
      {4000, 0x0503, true, {"Btn_KEL4000_Sync2_Pulse_gates"}, {"Btn_KEL4000_Sync2"}, {"Pnl_KEL5000_Sync3"}},
      {4000, 0x10303, false, {}, {}, {"Pnl_KEL4000_Sync1", "Pnl_KEL4000_Sync2", "Lbl_KEL4000_Sync1"}},
  };
  for (const auto& C : Cases) {
    Kel_Model = C.Model;
    IO_definition = static_cast<Integer>(C.Io);
    Refresh();
    EXPECT_EQ(Shown("Pnl_KEL4000_Sync1"), C.Groups) << C.Io;
    for (const char* N : C.On_Buttons) EXPECT_TRUE(On(N)) << C.Io << " " << N;
    for (const char* N : C.Off_Buttons) EXPECT_FALSE(On(N)) << C.Io << " " << N;
    for (const char* N : C.Hidden_Ctls) EXPECT_FALSE(Shown(N)) << C.Io << " " << N;
    if (!C.Groups) continue;
    // The rightmost group is Sync3 on model 5000 and Sync2 on model 4000; the panel is 10 pixels
    // wider than its right edge and the close button ends flush with it.
    const char* Last = C.Model == 5000 ? "Pnl_KEL5000_Sync3" : "Pnl_KEL4000_Sync2";
    const int Right = Ctl(Last)->Left() + Ctl(Last)->Width();
    EXPECT_EQ(Ctl("Pnl_Sync_Definition")->Width(), Right + 10) << C.Io;
    EXPECT_EQ(Ctl("Btn_Pnl_Sync_Close")->Left(), Right - Ctl("Btn_Pnl_Sync_Close")->Width()) << C.Io;
  }
}

TEST_F(Tools_Refresh, ExtractionRawIqBeamFieldSoundSpeedAndArtefactPanels) {
  // Bit b of Extract_Flt_Flag limits family b: its limit button on, its All button off, its range
  // field usable. With 0x5 the gates and blocks are limited while profiles and channels take all.
  for (int Flag : {0, 0xF, 0x5}) {
    Extract_Flt_Flag = Flag;
    Refresh();
    const char* Limit[] = {"Btn_Extract_Gates", "Btn_Extract_Profiles", "Btn_Extract_Blocks", "Btn_Extract_Channels"};
    const char* All[] = {"Btn_Extract_All_Gates", "Btn_Extract_All_profiles", "Btn_Extract_All_blocks",
                         "Btn_Extract_All_Channels"};
    const char* From[] = {"Btn_Extract_Gate_From", "Btn_Extract_Profile_From", "Btn_Extract_Block_From",
                          "Btn_Extract_Channel_To"};
    for (int b = 0; b < 4; ++b) {
      const bool Set = ((Flag >> b) & 1) != 0;
      EXPECT_EQ(On(Limit[b]), Set) << Flag << " " << b;
      EXPECT_EQ(On(All[b]), !Set) << Flag << " " << b;
      EXPECT_EQ(Usable(From[b]), Set) << Flag << " " << b;
    }
  }
  // Depths of the gates in the multi-dimensional mode come from MD_Depths.
  Mpx_Mode |= 4;
  Flt_First_Gate = 2;
  Flt_Last_Gate = 30;
  MD_Depths[2] = 12.25;
  MD_Depths[30] = 80.04;
  Refresh();
  EXPECT_EQ(Caption("Lbl_Extract_Gate_mm"), "(from 12.3mm to 80.0mm)");  // one decimal, halves away from 0
  Mpx_Mode &= ~4;
  // Raw IQ and beam field.
  Acqui_IQ_Nprf = 50;
  Acqui_IQ_Nb_Gates = 33;
  Usf_Width = 250;
  Usf_Step = 75;
  Usf_Xorg = 120;
  Usf_Mode = 0;
  Refresh();
  EXPECT_EQ(Value("Btn_Acqui_IQ_Nprf"), 50);
  EXPECT_EQ(Value("Btn_Acqui_IQ_Nb_Gates"), 33);
  EXPECT_DOUBLE_EQ(Value("Btn_Usf_Width"), 25.0);
  EXPECT_DOUBLE_EQ(Value("Btn_Usf_Step"), 0.75);
  EXPECT_DOUBLE_EQ(Value("Btn_Usf_Xorg"), 12.0);
  EXPECT_FALSE(Shown("List_Usf_Slices"));
  EXPECT_FALSE(Shown("Btn_Usf_Save"));
  // Items are put in while the list is hidden; the remove button appears only once an item is
  // selected.
  auto* List = dynamic_cast<TListBox*>(Ctl("List_Usf_Slices"));
  List->SetItems({"10.0", "20.0"});
  Usf_Mode = 2;
  Refresh();
  EXPECT_TRUE(Shown("List_Usf_Slices"));
  EXPECT_TRUE(Shown("Btn_Usf_Save"));
  EXPECT_FALSE(Shown("Btn_Usf_Remove_Slice"));
  List->SetItemIndex(1);
  Refresh();
  EXPECT_TRUE(Shown("Btn_Usf_Remove_Slice"));
  // Sound speed: texts, and the views by measuring step.
  Sound_Speed = 1483;
  Sound_Speed_Dist = 12345;
  Freq_Emi = 2250;
  Channel_Mod_Fct = 2;
  Kel_Model = 3010;
  Measured_Data = 4;
  const std::pair<int, std::vector<bool>> Steps[] = {
      {0, {true, false, false}}, {1, {false, true, false}}, {2, {false, true, false}}, {3, {false, true, true}}};
  for (const auto& [Step, Want] : Steps) {
    Sound_Speed_Mode_Fct = Step;
    Refresh();
    EXPECT_EQ(Shown("Lbl_Sound_Speed_Calibrate"), Want[0]) << Step;
    EXPECT_EQ(Shown("Btn_Sound_Speed_Show_Echo"), Want[1]) << Step;
    EXPECT_EQ(Shown("Pnl_Sound_Speed_Value"), Want[2]) << Step;
    EXPECT_EQ(On("Btn_Sound_Speed_Show_Measures"), Step == 3) << Step;
    EXPECT_EQ(On("Btn_Sound_Speed_Show_Echo"), Step == 1) << Step;
  }
  EXPECT_EQ(Value("Btn_Sound_Speed_ExpectValue"), 1483);
  EXPECT_DOUBLE_EQ(Value("Btn_Sound_Speed_Dist"), 123.45);
  EXPECT_EQ(Caption("Lbl_Sound_Speed_Freq"), "Current US Frequency  : 2.3 MHz");  // 2.25 MHz, one decimal
  EXPECT_TRUE(Shown("Btn_Sound_Speed_Transmission_Mode"));
  EXPECT_TRUE(On("Btn_Sound_Speed_Echo_Mode"));
  EXPECT_FALSE(On("Btn_Sound_Speed_Transmission_Mode"));
  // Artefact search, only while its panel is shown.
  Prf_Periode_us_Sweep_Range = 10;
  Prf_Periode_us_Sweep_Time = 5000;
  Measured_Data = 0;
  Refresh();
  EXPECT_FALSE(On("Btn_SweepPRF_Range_Medium"));
  Ctl("Pnl_Artefact_Search")->SetVisible(true);
  Refresh();
  EXPECT_TRUE(On("Btn_SweepPRF_Range_Medium"));
  EXPECT_FALSE(On("Btn_SweepPRF_Range_Fine"));
  EXPECT_TRUE(On("Btn_SweepPRF_Time_Slow"));
  EXPECT_FALSE(Shown("Pnl_Artefact_Show"));
  // The echoes view appears only with bit 4 of Mpx_Mode and measured data 61.
  Mpx_Mode |= 4;
  Measured_Data = 61;
  Refresh();
  EXPECT_TRUE(Shown("Pnl_Artefact_Show"));
  EXPECT_TRUE(On("Btn_Artefact_Show_Echoes"));
  EXPECT_FALSE(On("Btn_Artefact_Show_Frequencies"));
}

// ---- handler spy and form walk ----

// Every event of a control that the operator fires (two-state buttons, value buttons,
// combo boxes, edit boxes, browse buttons).
struct TEvents {
  // Pointers to the event members, so a caller can both test whether a handler is bound and
  // replace it.
  TControl* Control;
  std::vector<TNotifyEvent*> Events;
};
// Depth-first walk from Root, Root included. A browse button is tested before TNy_Button, so it
// records OnClick and not OnChange_State. Controls whose parent is a value button are left out,
// but the walk still descends into every container.
std::vector<TEvents> Operator_Events(TControl* Root) {
  std::vector<TEvents> All;
  std::function<void(TControl*)> Walk = [&](TControl* C) {
    TEvents E{C, {}};
    if (dynamic_cast<TNy_Browse*>(C))
      E.Events.push_back(&C->OnClick);
    else if (auto* B = dynamic_cast<TNy_Button*>(C))
      E.Events.push_back(&B->OnChange_State);
    if (auto* V = dynamic_cast<TNy_Value_Button*>(C)) E.Events.push_back(&V->OnNewValue);
    if (auto* Co = dynamic_cast<TComboBox*>(C)) E.Events.push_back(&Co->OnChange);
    if (auto* Ed = dynamic_cast<TEdit*>(C)) E.Events.push_back(&Ed->OnExit);
    // The edit zone inside a value button is part of that button.
    if (!E.Events.empty() && !dynamic_cast<TNy_Value_Button*>(C->Parent())) All.push_back(E);
    if (auto* W = dynamic_cast<TWinControl*>(C))
      for (int i = 0; i < W->ControlCount(); ++i) Walk(W->Controls(i));
  };
  Walk(Root);
  return All;
}

// Every operator handler under the form's top-level controls is replaced by a counter, then 3 × 5
// × 4 × 4 × 3 × 2 = 1440 state combinations are refreshed; any handler fired by a refresh makes
// Calls non-zero.
TEST_F(Tools_Refresh, NoHandlerRunsDuringARefresh) {
  int Calls = 0;
  std::vector<TControl*> Roots;
  for (int i = 0; i < Form->ControlCount(); ++i) Roots.push_back(Form->Controls(i));
  for (TControl* R : Roots)
    for (TEvents& E : Operator_Events(R))
      for (TNotifyEvent* Ev : E.Events) *Ev = [&Calls](TObject*) { ++Calls; };
  // Guards against a walk that finds nothing, which would pass trivially.
  ASSERT_GT(Roots.size(), 10u);
  for (int M : {3010, 4000, 5000})
    for (Integer T : {0, 0x22, 0x4004, 0x8800, 0xC000})
      for (int Mode = 0; Mode <= 3; ++Mode)
        for (Integer Io : {0x303, 0x8903, 0x10000, 0})
          for (Integer A1 : {0, 0x1403, 0x2E})
            for (Integer Flag : {0, 0xF}) {
              Kel_Model = M;
              Trigger_Mode = T;
              Tgc_Mode = Mode;
              Measured_Data = 34 + (Mode & 1);
              IO_definition = Io;
              Aliasing_Ctrl_1 = A1;
              Aliasing_Ctrl_2 = 0x7;
              Extract_Flt_Flag = Flag;
              // Sim_Ch runs 1 to 4 with the mode, and its word gets 0, 0x101000, 0x202000 or
              // 0x303000.
              Sim_Ch = 1 + Mode;
              Sharc_Simul_Flg[static_cast<std::size_t>(Sim_Ch)] = 0x101000 * Mode;
              Refresh();
            }
  EXPECT_EQ(Calls, 0);
}

// The operator's use of one control (a press, a value typed, a combo choice, leaving
// the edit box), the message panels answered: a value button gets its minimum plus
// one step, or its maximum (High).
void Use(TControl* C, bool High) {
  // The value button is enabled first so the typed value is accepted; Return is delivered through
  // the key handler, as when the operator confirms a value.
  if (auto* V = dynamic_cast<TNy_Value_Button*>(C)) {
    V->SetDisabled(false);
    V->Num()->SetText(FloatToStr(High ? V->Max() : V->Min() + 1));
    Word Key = VK_RETURN;
    V->Num_Key_Pressed(V->Num(), Key, {});
  } else if (auto* Br = dynamic_cast<TNy_Browse*>(C)) {
    Br->OnClick(Br);
  } else if (auto* B = dynamic_cast<TNy_Button*>(C)) {
    B->SetDisabled(false);
    // The press lands at (2, 2), inside any button.
    B->MouseDown(mbLeft, 0, 2, 2);
  } else if (auto* Co = dynamic_cast<TComboBox*>(C)) {
    // The handler is called explicitly after the last item is chosen; a combo without a handler
    // only changes its index.
    Co->SetItemIndex(Co->Items()->Count() - 1);
    if (Co->OnChange) Co->OnChange(Co);
  } else if (auto* E = dynamic_cast<TEdit*>(C)) {
    E->SetText("Other_Root");
    if (E->OnExit) E->OnExit(E);
  }
}

// What a control of these panels may change: a global of theirs, the command posted,
// the answer of a modal panel, or a panel shown or hidden.
std::vector<double> Observed(TMain_Scr* Form) {
  // The strings enter by length, so only a change of length is seen; the bool and integer globals
  // become doubles so one vector compares everything.
  std::vector<double> V = {double(Trigger_Mode), double(Pre_Trigger_Nb_Profiles), double(Trigger_Nb_Profiles),
                           double(Trigger_Nb_Sequences), double(Trigger_Wait_ms), double(Trigger_Record_Counter_Start),
                           double(Trigger_Record_Counter), double(IO_definition), double(Mpx_Mode), double(Record_Format),
                           double(Tgc_Mode), double(Tgc_Start), double(Tgc_End), double(Tgc_Cell), double(Measured_Data),
                           double(Execution_Code), double(Exit_Panel), double(Sim_Ch), double(Current_Channel),
                           double(Trigger_Root_FileName.size()), double(Data_Write_Directory.size())};
  // Channels 1 to 16, the range the tables were sized for in SetUp.
  for (std::size_t c = 1; c <= 16; ++c) {
    V.push_back(Sharc_Simul_Flg[c]);
    V.push_back(Sharc_Simul_Fkel[c]);
  }
  double Sum = 0;
  // The TGC bytes are summed into one value.
  for (std::uint8_t b : Channels_Tgc) Sum += b;
  V.push_back(Sum);
  for (const char* P : {"Pnl_Tgc", "Pnl_Tgc_Custom_Help", "Pnl_Tools"})
    V.push_back(dynamic_cast<TControl*>(Form->FindComponent(P))->Visible());
  return V;
}

TEST_F(Tools_Refresh, EveryControlOfThesePanelsDoesSomething) {
  // The directory chooser is replaced by a stub that picks "/elsewhere" without a dialog and is
  // restored at the end, so the browse button changes Data_Write_Directory.
  const auto Chooser = Trigger_Tgc_Panels::Choose_Write_Directory;
  Trigger_Tgc_Panels::Choose_Write_Directory = [](String& Dir) {
    Dir = "/elsewhere";
    return true;
  };
  // Four starting states, empty and full words in turn, each TGC mode and trigger
  // layout once: a control that changes nothing from any of them does nothing.
  auto Start = [](int i) {
    // Odd i give the full states, so a value button is driven to its maximum from full words and
    // to its minimum plus 1 from empty ones. Tgc_Mode = i gives each mode once.
    const bool Full = i % 2 == 1;
    Kel_Model = 5000;
    Nb_Max_Channels = 16;
    AD_Vmax = 8192;
    KEL5000_Mod_Fct1 = Full ? 1 : 0;
    KEL5000_Group_Mode[1] = 0x13;
    Trigger_Mode = static_cast<Integer>(std::vector<std::uint32_t>{0, 0xFFFF, 0x8000, 0xBFFF}[static_cast<std::size_t>(i)]);
    Pre_Trigger_Nb_Profiles = Full ? 5 : 0;
    Trigger_Nb_Profiles = Full ? 5 : 1;
    Trigger_Nb_Sequences = 1;
    Trigger_Wait_ms = Trigger_Record_Counter_Start = Trigger_Record_Counter = 0;
    Nb_Profiles_Max = 100000;
    // 0xFFFF for the full states, 0x0101 for i = 2 and 0 for i = 0.
    IO_definition = Full ? static_cast<Integer>(0xFFFF) : i == 2 ? 0x0101 : 0;
    Mpx_Mode = Full ? -1 : 0;
    Record_Format = Full ? 7 : 0;
    Tgc_Mode = i;
    Tgc_Start = Tgc_End = Tgc_Cell = 0;
    Tgc_Custom_Cell_From = 1;
    Tgc_Custom_Cell_To = 20;
    Measured_Data = Full ? 35 : 34;
    Measured_Data_Saved = 0;
    Execution_Code = 0;
    Exit_Panel = 0;
    Current_Channel = 1;
    Sim_Ch = 1;
    Freq_Emi = 4000;
    Sound_Speed = 1480;
    Trigger_Root_FileName = "Run";
    Data_Write_Directory = "/data";
    for (std::size_t c = 1; c <= 16; ++c) Sharc_Simul_Flg[c] = Sharc_Simul_Fkel[c] = Full ? -1 : 0;
    std::fill(Channels_Tgc.begin(), Channels_Tgc.end(), static_cast<std::uint8_t>(Full ? 200 : 0));
  };
  std::vector<String> Idle;
  for (const char* Panel : {"Pnl_Trigger", "Pnl_Tgc", "Pnl_Tgc_Custom_Help", "Pnl_Simul", "Pnl_Sync_Definition"}) {
    for (TEvents& E : Operator_Events(Ctl(Panel))) {
      // A control with any unbound event never enters the loop below, so it stays unchanged and is
      // listed as idle.
      const bool Bound = std::all_of(E.Events.begin(), E.Events.end(), [](TNotifyEvent* Ev) { return bool(*Ev); });
      bool Changed = false;
      // Stops at the first starting state in which the control changed something.
      for (int i = 0; i < 4 && Bound && !Changed; ++i) {
        Start(i);
        // The TGC panel is shown before each refresh, so a control that hides it shows up as a
        // change in Observed.
        Ctl("Pnl_Tgc")->SetVisible(true);
        Refresh();
        // Cleared after the refresh, so only the control's own effect counts.
        Execution_Code = 0;
        Exit_Panel = 0;
        const std::vector<double> Before = Observed(Form);
        // A control hidden in this state is not used; it may still act from another state.
        if (!E.Control->Visible()) continue;
        Use(E.Control, i % 2 == 1);
        Changed = Observed(Form) != Before;
      }
      if (!Changed) Idle.push_back(E.Control->Name());
    }
  }
  // Without an action: the frame of the TGC mode's combo box, the IIR button the
  // refresh keeps hidden and the trigger's sync lines, shown only as a state.
  std::string Text;
  for (const String& N : Idle) Text += N + " ";
  // Names appear in walk order, panel by panel.
  EXPECT_EQ(Text, "Btn_KEL4000_Trig_Sync1 Btn_KEL4000_Trig_Sync2 Btn_Tgc_Mode Btn_Simul_Apply_IIR ");
  Trigger_Tgc_Panels::Choose_Write_Directory = Chooser;
}

// The panels as the refresh lays them out, for each layout it makes: every shown
// control inside its panel and none over another. With ORVA_PANEL_GALLERY set to a
// folder, each layout is also pictured there.
TRect Bounds(const TControl* C) { return TRect(C->Left(), C->Top(), C->Left() + C->Width(), C->Top() + C->Height()); }
// A value button is not entered, since its inner parts overlap by design. Hidden controls are
// neither checked nor descended into; shown containers are checked before their siblings are
// compared.
void Check_Layout(const TWinControl* P, std::vector<String>& Faults) {
  if (dynamic_cast<const TNy_Value_Button*>(P)) return;
  std::vector<const TControl*> Shown;
  for (int i = 0; i < P->ControlCount(); ++i) {
    const TControl* C = P->Controls(i);
    if (!C->Visible()) continue;
    if (const auto* W = dynamic_cast<const TWinControl*>(C)) Check_Layout(W, Faults);
    Shown.push_back(C);
  }
  for (std::size_t i = 0; i < Shown.size(); ++i) {
    const TRect R = Bounds(Shown[i]);
    // A control must lie within the panel's own width and height, with origin 0, 0.
    if (R.Left < 0 || R.Top < 0 || R.Right > P->Width() || R.Bottom > P->Height())
      Faults.push_back(P->Name() + ": " + Shown[i]->Name() + " outside");
    for (std::size_t j = i + 1; j < Shown.size(); ++j) {
      const TRect Q = Bounds(Shown[j]);
      // Strict comparisons, so controls that only share an edge do not count: a right edge at 50
      // and a left edge at 50 give 50 < 50, false.
      if (R.Left < Q.Right && Q.Left < R.Right && R.Top < Q.Bottom && Q.Top < R.Bottom)
        Faults.push_back(P->Name() + ": " + Shown[i]->Name() + " over " + Shown[j]->Name());
    }
  }
}

// Each layout sets its state with the comma operator on top of what the earlier layouts left,
// since nothing is reset between them.
TEST_F(Tools_Refresh, RefreshedLayoutsKeepTheirControlsInside) {
  struct TLayout {
    const char* Panel;
    const char* Picture;
    std::function<void()> State;
  } Layouts[] = {
      {"Pnl_Trigger", "single", [] { Kel_Model = 4000, Trigger_Mode = 0x16; }},
      {"Pnl_Trigger", "sequential_auto", [] { Kel_Model = 5000, Trigger_Mode = 0x8000 | 0x22 | 0x1000; }},
      {"Pnl_Tgc", "slope", [] { Tgc_Mode = 1, Measured_Data = 35; }},
      {"Pnl_Tgc", "custom", [] { Tgc_Mode = 3, Measured_Data = 34; }},
      {"Pnl_Simul", "channel_3", [] { Kel_Model = 4000, Nb_Max_Channels = 4, Sim_Ch = 3; }},
      {"Pnl_Sync_Definition", "model_5000", [] { Kel_Model = 5000, IO_definition = 0x8503; }},
      {"Pnl_Sync_Definition", "model_4000", [] { Kel_Model = 4000, IO_definition = 0x0302; }},
      {"Pnl_Aliasing_Define", "two_prf", [] { Aliasing_Ctrl_1 = 0x1432 | (1 << 24), Aliasing_Ctrl_2 = 0x6; }},
      {"Pnl_Aliasing_Define", "off", [] { Aliasing_Ctrl_1 = 0x1400; }},
      {"Pnl_Extract_Data_From_File", "ranges", [] { Extract_Flt_Flag = 0x5; }},
  };
  const char* Gallery = std::getenv("ORVA_PANEL_GALLERY");
  Application->SetPumpHook(nullptr);  // the pictures need the paints Qt delivers
  Form->Show();
  std::vector<String> Faults;
  for (const auto& L : Layouts) {
    L.State();
    Refresh();
    auto* P = dynamic_cast<TWinControl*>(Ctl(L.Panel));
    ASSERT_NE(P, nullptr);
    // The panel is brought to the front for the picture and hidden again afterwards, so it does
    // not cover the next panel grabbed.
    P->SetVisible(true);
    P->BringToFront();
    Check_Layout(P, Faults);
    // Pending paints are processed only when a picture is taken, named after the panel and the
    // layout.
    if (Gallery) Application->ProcessMessages();
    if (Gallery)
      P->Widget()->grab().save(QString::fromStdString(String(Gallery) + "/" + L.Panel + "_" + L.Picture + ".png"));
    P->SetVisible(false);
  }
  std::string Text;
  for (const String& F : Faults) Text += F + "\n";
  // All faults are gathered first, so one run reports every layout at once.
  EXPECT_TRUE(Faults.empty()) << Text;
}

}  // namespace
