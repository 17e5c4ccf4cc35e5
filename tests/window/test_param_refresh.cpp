// The refresh of the acquisition parameter panels on the real form: per model,
// live and in playback, assisted and manual, VIZ 2D/3D on and off, every copy of a
// value shows the same global; no refresh runs a handler or changes a global.
#include <QImage>
#include <QWidget>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

#include "param_panels_fixture.h"
#include "platform/vcl/FormLoader.h"

namespace {

// Every operator event of the window counted instead of run.
int Spy_Calls = 0;
String Spy_Seen;
void Install_Spy(TForm* Form) {
  Spy_Calls = 0;
  Spy_Seen.clear();
  for (int i = 0; i < Form->ComponentCount(); ++i) {
    TComponent* C = Form->Components(i);
    for (const TPropInfo* P : PublishedProperties(C->ClassName()))
      // Size notices of the layout are not the operator's.
      if (P->Kind == TPropKind::Event && P->EventType == typeid(TNotifyEvent) && P->Name != "OnResize")
        P->Set(C, TPropValue(std::any(TNotifyEvent([Seen = C->Name() + "." + P->Name](TObject*) {
                 ++Spy_Calls;
                 Spy_Seen += Seen + " ";
               }))));
  }
}

// What a refresh must leave as it found it.
struct TGlobals {
  std::vector<Integer> Blocks, Current;
  Integer Code, Info_Byte, Gates_Mode, Channel, Mod_4000, Mod_5000, Mpx;
  Boolean Prf_Locked, Assisted, Cine;
  bool operator==(const TGlobals&) const = default;
};

}  // namespace

class Param_Refresh : public Param_Panels {
 public:
  TGlobals Globals() {
    return {Channels_Para_Fct, Current_Block(), Execution_Code, Display_Info_Byte, Nb_Gates_Mode, Current_Channel,
            KEL4000_Mod_Fct1, KEL5000_Mod_Fct1, Mpx_Mode, Force_Prf, Assisted_Mode, Cine_Mode};
  }
  TNy_Value_Button* VB(const String& N) { return Get<TNy_Value_Button>(N); }
  bool Shown(const String& N) { return Get(N)->Visible(); }
  String Text(const String& N) { return Get<TLabel>(N)->Caption(); }
  int Labels_Shown() {
    int n = 0;
    for (int i = 1; i <= 16; ++i) n += Shown("Lbl_Use_CH" + IntToStr(i));
    return n;
  }
};

// A table of states: each refreshed with every operator event counted and the
// globals compared before and after; then what the panels show.
TEST_F(Param_Refresh, EveryCopyShowsTheGlobalAndNothingRunsOrChanges) {
  struct TCase {
    const char* What;
    Integer Model;
    std::function<void()> State;
    std::function<void(Param_Refresh&)> Check;
  };
  const TCase Cases[] = {
      {"3000 live manual", 3000, [] { Display_Info_Byte = 4; },
       [](Param_Refresh& T) {
         EXPECT_TRUE(T.Shown("Btn_Spatial_Filter"));
         EXPECT_FALSE(T.Shown("Btn_Dynamic_Extender_3"));
         EXPECT_FALSE(T.Shown("Pnl_Dynamic_Extender"));
         EXPECT_FALSE(T.Shown("Lbl_Fast_Channel"));
         EXPECT_EQ(T.Labels_Shown(), 0);
       }},
      {"3010 live manual", 3010,
       [] {
         Display_Info_Byte = 4;
         Channel_Mod_Fct |= 1;
       },
       [](Param_Refresh& T) {
         EXPECT_TRUE(T.Shown("Btn_Spatial_Filter"));
         EXPECT_EQ(T.Labels_Shown(), 10);
         EXPECT_EQ(T.Get<TNy_Button>("Btn_EmiRec")->Status(), Btn_On);
         EXPECT_EQ(T.Get<TComboBox>("Combo_Channel_Manual_Para")->Items()->Count(), 10);
       }},
      {"4000 live manual, channel 2 taking channel 1's emission", 4000,
       [] {
         Display_Info_Byte = 4;
         Current_Channel = 2;
         KEL4000_Mod_Fct1 |= 32 | 16;
       },
       [](Param_Refresh& T) {
         EXPECT_FALSE(T.Shown("Btn_Spatial_Filter"));
         EXPECT_EQ(T.Labels_Shown(), 4);
         EXPECT_TRUE(T.Shown("Pnl_Dynamic_Extender"));
         EXPECT_TRUE(T.Shown("Btn_Dynamic_Extender_3"));
         EXPECT_EQ(T.Get<TNy_Button>("Btn_Dynamic_Extender")->Caption(), "Dynamic extender is ON");
         EXPECT_TRUE(T.Shown("Btn_Tgc_Dynamic_Extender"));
         EXPECT_EQ(T.Get<TNy_Button>("Btn_EmiRec")->Status(), Btn_On);
         EXPECT_TRUE(T.VB("Btn_Freq_Emi_1")->Disabled());
         EXPECT_FALSE(T.Get<TComboBox>("Combo_Emitting_Power_2")->Enabled());
         EXPECT_EQ(T.Get<TComboBox>("Combo_Channel_Manual_Para")->Items()->Count(), 4);
         EXPECT_EQ(T.Get<TComboBox>("Combo_Channel_Auto_Para")->Items()->Count(), 4);
         EXPECT_EQ(T.Get<TComboBox>("Combo_Channel_Manual_Para")->ItemIndex(), 1);
       }},
      {"4000 channel 1, extender off", 4000, [] { Display_Info_Byte = 4; },
       [](Param_Refresh& T) {
         EXPECT_TRUE(T.Get<TNy_Button>("Btn_EmiRec")->Disabled());
         EXPECT_EQ(T.Get<TNy_Button>("Btn_EmiRec")->Status(), Btn_On);
         EXPECT_EQ(T.Get<TNy_Button>("Btn_Dynamic_Extender")->Caption(), "Dynamic extender is OFF");
         EXPECT_FALSE(T.Shown("Btn_Tgc_Dynamic_Extender"));
         EXPECT_FALSE(T.VB("Btn_Freq_Emi_3")->Disabled());
       }},
      {"5000 live manual", 5000, [] { Display_Info_Byte = 4; },
       [](Param_Refresh& T) {
         EXPECT_FALSE(T.Shown("Btn_Spatial_Filter"));
         EXPECT_EQ(T.Labels_Shown(), 16);
         EXPECT_EQ(T.Text("Lbl_Fast_Channel"), "Channel");
         EXPECT_FALSE(T.Shown("Pnl_KEL5000_Fast_Show_Ch"));
       }},
      // Group word $12 in group 2: channels 5..7 acquired, the first shown; current 6.
      {"5000 group mode", 5000,
       [] {
         Display_Info_Byte = 4;
         KEL5000_Mod_Fct1 = 1;
         Current_Group = 2;
         Current_Channel = 6;
         KEL5000_Group_Mode[2] = 0x12;
       },
       [](Param_Refresh& T) {
         EXPECT_EQ(T.Text("Lbl_Fast_Channel"), "Mode: simultaneous");
         EXPECT_EQ(T.Labels_Shown(), 0);
         for (int i = 1; i <= 4; ++i) {
           auto* B = T.Get<TNy_Button>("Btn_KEL5000_Fast_Show_Ch" + IntToStr(i));
           EXPECT_EQ(B->Caption(), IntToStr(4 + i));
           EXPECT_EQ(B->Visible(), i <= 3) << i;
           EXPECT_EQ(B->Status(), i == 1 ? Btn_On : Btn_Off) << i;
           EXPECT_EQ(B->Caption_Color(), i == 2 ? TColor(0x00FF00) : TColor(0xFFFFFF)) << i;
         }
       }},
      {"3010 playback", 3010,
       [] {
         Display_Info_Byte = 6;
         Cine_Mode = true;
         Force_Prf = true;
       },
       [](Param_Refresh& T) {
         for (const char* B : {"Btn_Freq_Emi_1", "Btn_Freq_Emi_2", "Btn_Freq_Emi_3", "Btn_Premier_Canal_mm_1",
                               "Btn_Premier_Canal_mm_2", "Btn_Resolution_mm_2", "Btn_Nb_Gates", "Btn_Bust_Length_1"})
           EXPECT_TRUE(T.VB(B)->Disabled()) << B;
         auto* Burst = T.Get<TComboBox>("Combo_Burst_Length_2");
         EXPECT_FALSE(Burst->Enabled());
         EXPECT_EQ(Burst->Color(), TColor(0xDFDFDF));
         EXPECT_FALSE(T.Shown("Lbl_Warning_Prf_Locked"));
         EXPECT_FALSE(T.Shown("Btn_Tgc_Fixe_Auto"));
         EXPECT_FALSE(T.Shown("Pnl_Flt_PRF"));
       }},
      {"3010 assisted, fast panel and floating PRF asked", 3010,
       [] {
         Display_Info_Byte = 6;
         Assisted_Mode = true;
         Force_Prf = true;
         Tgc_Mode = 2;
         Quality = 357;
       },
       [](Param_Refresh& T) {
         EXPECT_FALSE(T.Shown("Pnl_Fast_Access_Para"));
         EXPECT_FALSE(T.Shown("Pnl_MD_Fast_Access_Para"));
         EXPECT_FALSE(T.Shown("Pnl_Flt_PRF"));
         EXPECT_TRUE(T.Shown("Lbl_Warning_Prf_Locked"));
         EXPECT_TRUE(T.Shown("Btn_Prf_Unlocked"));
         EXPECT_FALSE(T.Shown("Btn_Tgc_Fixe_Auto"));
         auto* Bar = T.Get<TNy_Sliding_Bar>("Bar_Range_Time_Quality");
         EXPECT_EQ(Bar->Cursor1_Position(), 357);
         // The time between profiles in ms, rounded up: Round(T / 1000 + 0.5).
         EXPECT_EQ(Bar->Cursor1_Txt(),
                   "~ " + IntToStr(std::lround(std::nearbyint(Approx_TBP_us / 1000.0 + 0.5))) + ".0 ms");
         EXPECT_EQ(T.Text("Lbl_Assisted_Parameters"), "Assisted mode parameters for channel ");
         EXPECT_EQ(T.Get("Lbl_Assisted_Parameters")->Left(), 76);
         EXPECT_EQ(T.Text("Lbl_Nb_Gates_Assisted"), "Number of gates = " + IntToStr(Nb_Gates));
         EXPECT_TRUE(T.Shown("Btn_Doppler_Angle_2"));
       }},
      {"3010 manual, floating PRF", 3010,
       [] {
         Display_Info_Byte = 2;
         Prf_Periode_us = 1234;
       },
       [](Param_Refresh& T) {
         EXPECT_TRUE(T.Shown("Pnl_Flt_PRF"));
         EXPECT_EQ(T.Text("Lbl_PRF_Flt"), "PRF = 1234us");
         EXPECT_FALSE(T.Shown("Pnl_Fast_Access_Para"));
       }},
      {"3010 VIZ on, assisted", 3010,
       [] {
         Display_Info_Byte = 4;
         Mpx_Mode |= 4;
         Assisted_Mode = true;
       },
       [](Param_Refresh& T) {
         EXPECT_EQ(T.Text("Lbl_Assisted_Parameters"), "Assisted mode parameters");
         EXPECT_EQ(T.Get("Lbl_Assisted_Parameters")->Left(), 135);
         EXPECT_FALSE(T.Shown("Combo_Channel_Auto_Para"));
         EXPECT_FALSE(T.Shown("Btn_Doppler_Angle_2"));
         EXPECT_FALSE(T.Shown("Btn_Freq_Emi_2"));
         EXPECT_FALSE(T.Shown("Lbl_emitting_Frequency_2"));
         EXPECT_FALSE(T.Shown("Pnl_Fast_Access_Para"));
       }},
      {"3010 VIZ on, manual", 3010,
       [] {
         Display_Info_Byte = 4;
         Mpx_Mode |= 4;
       },
       [](Param_Refresh& T) { EXPECT_FALSE(T.Shown("Pnl_Fast_Access_Para")); }},
      {"multiplexer running", 3010,
       [] {
         Display_Info_Byte = 4;
         Mpx_Mode |= 2;
       },
       [](Param_Refresh& T) {
         EXPECT_FALSE(T.Shown("Pnl_Fast_Access_Para"));
         EXPECT_FALSE(T.Shown("Pnl_MD_Fast_Access_Para"));
       }},
      {"desired gate count", 3010,
       [] {
         Display_Info_Byte = 4;
         Nb_Gates_Mode |= 2;
         Nb_Gates_Desired = 150;
       },
       [](Param_Refresh& T) {
         EXPECT_TRUE(T.VB("Btn_Nb_Gates")->Disabled());
         EXPECT_TRUE(T.Shown("Btn_Nb_Gates_Desired"));
         EXPECT_EQ(T.VB("Btn_Nb_Gates_Desired")->Value(), 150);
         EXPECT_EQ(T.Get<TNy_Button>("Btn_Use_Desired_Gates")->Status(), Btn_On);
         EXPECT_EQ(T.VB("Btn_Nb_Gates_3")->Caption(), "Gates: Try to place");
         EXPECT_EQ(T.VB("Btn_Nb_Gates_3")->Value(), 150);
         EXPECT_EQ(T.Text("Lbl_Current_Nb_Gates"), "In use: " + IntToStr(Nb_Gates) + " gates");
       }},
      {"de-aliasing active, slope gain", 3010,
       [] {
         Display_Info_Byte = 4;
         Aliasing_Ctrl_1 = 0x0A03;  // switched on, dual PRF at ratio 1.0: active in velocity mode
         Tgc_Mode = 1;
       },
       [](Param_Refresh& T) {
         EXPECT_FALSE(T.Shown("Btn_Scale_Angle"));
         EXPECT_TRUE(T.Shown("Lbl_AutoCor_Alia_ON_1"));
         EXPECT_EQ(T.Get("Lbl_AutoCor_Alia_ON_1")->Left(), T.Get("Btn_Scale_Angle")->Left() + 40);
         EXPECT_FALSE(T.Shown("Btn_Scale_Angle_2"));
         EXPECT_TRUE(T.Shown("Lbl_AutoCor_Alia_ON_2"));
         EXPECT_FALSE(T.Shown("Btn_Tgc_Uniform"));
         EXPECT_EQ(T.Text("Lbl_Tgc_Mode"), "Tgc Slope Mode");
       }},
      {"wall and couplant", 3010,
       [] {
         Channel_Mod_Fct |= 4;
         Length_Wall = 55;
         Length_Couplant = 23;
       },
       [](Param_Refresh& T) {
         EXPECT_TRUE(T.Shown("Pnl_Use_Coupling_Para"));
         EXPECT_EQ(T.VB("Btn_Length_Wall")->Value(), 5.5);
         EXPECT_EQ(T.VB("Btn_Length_Couplant")->Value(), 2.3);
         auto* Sub = T.Get("Pnl_Use_Coupling_Para");
         EXPECT_EQ(T.Get("Pnl_Manual_Parameters")->Height(), Sub->Top() + Sub->Height() + 20);
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Use_Model(C.Model);
    C.State();
    Parameter::Compute_Para();
    if (!Cine_Mode) Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
    Install_Spy(Form);
    const TGlobals Before = Globals();
    Affi_Kel::Update_Button_Value();
    EXPECT_EQ(Spy_Calls, 0) << Spy_Seen;
    EXPECT_TRUE(Globals() == Before);
    // Every copy of a value agrees with its global.
    const double Resol = Sound_Speed * (Skip_Gate + 1) / ((Channel_Mod_Fct & 2 ? 2.0 : 1.0) * Freq_AD);
    for (const char* B : {"Btn_Freq_Emi_1", "Btn_Freq_Emi_2"}) EXPECT_EQ(VB(B)->Value(), Freq_Emi) << B;
    EXPECT_EQ(VB("Btn_Prf")->Value(), Prf_Periode_us);
    EXPECT_EQ(VB("Btn_Nprf")->Value(), Nprf);
    EXPECT_EQ(VB("Btn_Sound_Speed_1")->Value(), Sound_Speed);
    EXPECT_EQ(VB("Btn_Sound_Speed_2")->Value(), Sound_Speed);
    EXPECT_EQ(VB("Btn_Doppler_Angle_1")->Value(), Doppler_Angle);
    EXPECT_DOUBLE_EQ(VB("Btn_Resolution_mm_2")->Value(), Resol);
    EXPECT_DOUBLE_EQ(VB("Btn_Scale_Angle")->Value(), Scale_Angle / 3141.5926535897934);
    EXPECT_DOUBLE_EQ(VB("Btn_Premier_Canal_mm_1")->Value(), Premier_Canal_mm);
    EXPECT_EQ(Get<TComboBox>("Combo_Burst_Length_1")->Text(), IntToStr(Burst_Length));
    EXPECT_EQ(Get<TComboBox>("Combo_Emitting_Power_1")->ItemIndex(), US_Power_Level);
    const Integer Depth = Assisted_Mode ? User_Depth : static_cast<Integer>(Round(Premier_Canal_mm + (Nb_Gates - 1) * Resolution_mm));
    EXPECT_EQ(Text("Lbl_Depth"), "Depth = " + IntToStr(Depth) + " mm");
    if (Shown("Pnl_Fast_Access_Para")) {
      EXPECT_EQ(VB("Btn_Freq_Emi_3")->Value(), Freq_Emi);
      EXPECT_EQ(VB("Btn_Prf_2")->Value(), Prf_Periode_us);
      EXPECT_EQ(VB("Btn_Nprf_2")->Value(), Nprf);
      EXPECT_DOUBLE_EQ(VB("Btn_Resolution_mm_3")->Value(), Resol);
      EXPECT_EQ(Get<TComboBox>("Combo_Emitting_Power_2")->ItemIndex(), US_Power_Level);
      // Docked under the menu bar down to the status bar.
      EXPECT_EQ(Get("Pnl_Fast_Access_Para")->Top(), Get("Pnl_Menu")->Top() + Get("Pnl_Menu")->Height());
      EXPECT_EQ(Get("Pnl_Fast_Access_Para")->Top() + Get("Pnl_Fast_Access_Para")->Height(), Get("Pnl_Status")->Top());
      // Channel labels red, the current one lime.
      for (int i = 1; i <= 16; ++i)
        EXPECT_EQ(Get<TLabel>("Lbl_Use_CH" + IntToStr(i))->Font()->Color(),
                  i == Current_Channel ? TColor(0x00FF00) : TColor(0x0000FF))
            << i;
    }
    C.Check(*this);
  }
}

// Every model, live and in playback, assisted and manual: no handler runs, no global
// changes, the locking follows playback.
TEST_F(Param_Refresh, NoHandlerRunsDuringARefresh) {
  for (Integer Model : {3000, 3010, 4000, 5000}) {
    for (int Mode = 0; Mode < 4; ++Mode) {
      Use_Model(Model);
      Display_Info_Byte = 6;
      Assisted_Mode = Mode & 1;
      Cine_Mode = Mode & 2;
      Parameter::Compute_Para();
      Install_Spy(Form);
      const TGlobals Before = Globals();
      Affi_Kel::Update_Button_Value();
      EXPECT_EQ(Spy_Calls, 0) << Model << " " << Mode << " " << Spy_Seen;
      EXPECT_TRUE(Globals() == Before) << Model << " " << Mode;
      // Acquisition parameters are locked in playback only.
      EXPECT_EQ(VB("Btn_Premier_Canal_mm_1")->Disabled(), Cine_Mode) << Model << " " << Mode;
      EXPECT_EQ(Get<TComboBox>("Combo_Burst_Length_1")->Enabled(), !Cine_Mode) << Model << " " << Mode;
      // No fast panel in assisted mode.
      if (Assisted_Mode) {
        EXPECT_FALSE(Shown("Pnl_Fast_Access_Para")) << Model;
      }
    }
  }
}

// The edge cases of the read-outs.
TEST_F(Param_Refresh, ReadOutEdgeCases) {
  // Gain: code 0 shows -40 dB, 255 shows 40, 128 shows 0.
  for (auto [Code, dB] : {std::pair{0, -40.0}, {255, 40.0}, {128, 0.0}}) {
    Tgc_Start = Code;
    Display_Info_Byte = 4;
    Affi_Kel::Update_Button_Value();
    EXPECT_EQ(Get<TNy_Value_Button>("Btn_Tgc_Opt_Off")->Value(), dB) << Code;
    EXPECT_EQ(Get<TNy_Value_Button>("Btn_Tgc_Uniform")->Value(), dB) << Code;
  }
  // Model 3000, filter 3 (1200 ns), 4 cycles at 4000 kHz (1000 ns), 1500 m/s: the
  // filter wins, 1500 x 1200 / 2000 = 900 um; 8 cycles (2000 ns): 1.500 mm.
  Use_Model(3000);
  No_Flt_ispPAC = 3;
  Freq_Emi = 4000;
  Sound_Speed = 1500;
  Burst_Length = 4;
  Affi_Kel::Update_Button_Value();
  auto* Combo = Get<TComboBox>("Combo_Spatial_Filter");
  EXPECT_EQ(Volume_Size_um, 900);
  EXPECT_EQ(Combo->Items()->Strings(0), "0.900");
  // Items 1..6: 1500 x T / 2e6 for T = 5000, 2400, 1600, 1200, 1000, 800.
  const char* Items[] = {"3.750", "1.800", "1.200", "0.900", "0.750", "0.600"};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(Combo->Items()->Strings(i), Items[i - 1]);
  Burst_Length = 8;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Combo->Items()->Strings(0), "1.500");
  // Overlap: the gates not farther apart than the volume (2000 ns) show the warning.
  Resolution_ns = 2000;
  Affi_Kel::Update_Button_Value();
  EXPECT_TRUE(Get("Lbl_Overlapped")->Visible());
  Resolution_ns = 2001;
  Affi_Kel::Update_Button_Value();
  EXPECT_FALSE(Get("Lbl_Overlapped")->Visible());
  // Model 4000, divider 100, 2000 kHz: the next frequency is 200000 div 96 = 2083.
  Use_Model(4000);
  Display_Info_Byte = 4;
  Div_Freq_Demod = 100;
  Freq_Emi = 2000;
  Affi_Kel::Update_Button_Value();
  for (const char* B : {"Btn_Freq_Emi_1", "Btn_Freq_Emi_2", "Btn_Freq_Emi_3"})
    EXPECT_EQ(Get<TNy_Value_Button>(B)->Increment(), 83) << B;
  // A replayed block with a divider of 4, a filter number 7, no frequency or no A/D
  // clock: nothing divides by zero, the read-outs concerned keep their values.
  Div_Freq_Demod = 4;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Get<TNy_Value_Button>("Btn_Freq_Emi_1")->Increment(), 83);
  Use_Model(3010);
  Affi_Kel::Update_Button_Value();
  const Integer Volume = Volume_Size_um;
  const String Item0 = Combo->Items()->Strings(0);
  No_Flt_ispPAC = 7;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Volume_Size_um, Volume);
  EXPECT_EQ(Combo->Items()->Strings(0), Item0);
  No_Flt_ispPAC = 3;
  Freq_Emi = 0;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Volume_Size_um, Volume);
  const double Resol = Get<TNy_Value_Button>("Btn_Resolution_mm_2")->Value();
  Freq_AD = 0;
  Skip_Gate += 3;
  Affi_Kel::Update_Button_Value();
  EXPECT_EQ(Get<TNy_Value_Button>("Btn_Resolution_mm_2")->Value(), Resol);
  // Playback with the desired-count bit clear keeps the gate count locked.
  Use_Model(3010);
  Cine_Mode = true;
  Affi_Kel::Update_Button_Value();
  EXPECT_TRUE(Get<TNy_Value_Button>("Btn_Nb_Gates")->Disabled());
}

// The operating parameters panel reads the depth its gates reach: the last gate's,
// first gate depth + (gates - 1) x resolution, to the nearest mm; in assisted mode the
// depth asked for. First gate 2.0 mm, resolution 0.37 mm, depth asked 80 mm:
//   204 gates: 2.0 + 203 x 0.37 = 77.11 -> 77;  100 gates: 2.0 + 99 x 0.37 = 38.63 -> 39;
//   1 gate: 2.0 -> 2;  assisted: 80 whatever the gates.
TEST_F(Param_Refresh, ManualDepthFollowsTheGates) {
  Use_Model(3010);
  const auto Kept = std::tuple{Premier_Canal_mm, Resolution_mm, User_Depth, Nb_Gates, Assisted_Mode};
  Premier_Canal_mm = 2.0;
  Resolution_mm = 0.37;
  User_Depth = 80;
  const struct {
    Boolean Assisted;
    Integer Gates;
    const char* Shown;
  } Cases[] = {{false, 204, "Depth = 77 mm"}, {false, 100, "Depth = 39 mm"}, {false, 1, "Depth = 2 mm"},
               {true, 100, "Depth = 80 mm"}};
  for (const auto& C : Cases) {
    Assisted_Mode = C.Assisted;
    Nb_Gates = C.Gates;
    Affi_Kel::Update_Button_Value();
    EXPECT_EQ(Text("Lbl_Depth"), C.Shown) << C.Gates << (C.Assisted ? " assisted" : " manual");
  }
  std::tie(Premier_Canal_mm, Resolution_mm, User_Depth, Nb_Gates, Assisted_Mode) = Kept;
}

// The Doppler angle boxes show the angle in force, 0 (no angle: the flow rate is
// refused) as well as any other.
TEST_F(Param_Refresh, DopplerAngleBoxesShowTheAngleInForce) {
  Use_Model(3010);
  Display_Info_Byte = 4;
  for (const Integer Angle : {0, 1, 30, 89}) {
    Doppler_Angle = Angle;
    Affi_Kel::Update_Button_Value();
    for (const char* B : {"Btn_Doppler_Angle_1", "Btn_Doppler_Angle_2", "Btn_Doppler_Angle_3"}) {
      EXPECT_EQ(Get<TNy_Value_Button>(B)->Value(), Angle) << B;
      EXPECT_EQ(Get<TNy_Value_Button>(B)->IntValue(), Angle) << B;
    }
  }
}

// On screen: the fast panel's channel labels red (RGB 255, 0, 0) with the current one
// lime (0, 255, 0), and the status bar's channel label in its channel's colour.
TEST_F(Param_Refresh, ChannelColoursAreSeenOnScreen) {
  Form->Show();
  Display_Info_Byte = 4;
  Current_Channel = 3;
  Color_Channel[3] = 0x0000FF;  // red
  Affi_Kel::Update_Button_Value();
  for (int k = 0; k < 5; ++k) Application->ProcessMessages();
  // A pixel of exactly that colour.
  auto Has = [](const QImage& I, QRgb C) {
    for (int y = 0; y < I.height(); ++y)
      for (int x = 0; x < I.width(); ++x)
        if ((I.pixel(x, y) & 0xFFFFFF) == (C & 0xFFFFFF)) return true;
    return false;
  };
  TControl* Fast = Get("Pnl_Fast_Access_Para");
  ASSERT_TRUE(Fast->Visible());
  for (int i : {1, 3}) {
    auto* L = Get<TLabel>("Lbl_Use_CH" + IntToStr(i));
    ASSERT_TRUE(L->Visible());
    const QImage I = L->Widget()->grab().toImage();
    EXPECT_TRUE(Has(I, i == 3 ? qRgb(0, 255, 0) : qRgb(255, 0, 0))) << i;
  }
  TLabel* Strip = Lbl_Chan_No[1];
  ASSERT_NE(Strip, nullptr);
  ASSERT_TRUE(Strip->Visible());
  EXPECT_TRUE(Has(Strip->Widget()->grab().toImage(), qRgb(255, 0, 0)));
}

// Every control the fast panel shows lies inside it, also in a window only 700
// pixels high.
TEST_F(Param_Refresh, FastPanelFitsItsControls) {
  Form->SetClientHeight(700);
  Form->FormResize(Form);
  for (Integer Model : {3010, 4000, 5000}) {
    Use_Model(Model);
    Display_Info_Byte = 4;
    KEL4000_Mod_Fct1 |= 16;
    Affi_Kel::Update_Button_Value();
    TWinControl* P = Get<TWinControl>("Pnl_Fast_Access_Para");
    ASSERT_TRUE(P->Visible());
    for (int i = 0; i < P->ControlCount(); ++i) {
      const TControl* C = P->Controls(i);
      if (!C->Visible()) continue;
      EXPECT_LE(C->Top() + C->Height(), P->Height()) << Model << " " << C->Name();
      EXPECT_LE(C->Left() + C->Width(), P->Width()) << Model << " " << C->Name();
    }
  }
}
