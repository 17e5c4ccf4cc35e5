// Cancel of the parameter panels opened by the dispatcher (command 16): whatever the
// operator changed in the panel, channel switches included, every block and the
// words outside them are back as they were when the panel opened.
#include <functional>

#include "engine/execute.h"
#include "param_panels_fixture.h"

namespace {

struct TKept {
  std::vector<Integer> Blocks, Current;
  std::vector<std::uint8_t> Tgc;
  Integer Channel, Gates_Mode, Info_Byte, Mod_5000, Mpx;
  std::array<Integer, 5> Groups;
  Boolean Prf_Locked;
};

}  // namespace

class Param_Cancel : public Param_Panels {
 protected:
  TKept Keep() {
    return {Channels_Para_Fct, Current_Block(), Channels_Tgc,      Current_Channel, Nb_Gates_Mode,
            Display_Info_Byte, KEL5000_Mod_Fct1, Mpx_Mode,         KEL5000_Group_Mode, Force_Prf};
  }
  void Expect_As(const TKept& K, const char* What) {
    SCOPED_TRACE(What);
    EXPECT_EQ(Current_Channel, K.Channel);
    for (std::size_t i = 0; i < K.Blocks.size(); ++i)
      if (Channels_Para_Fct[i] != K.Blocks[i]) {
        ADD_FAILURE() << "channel " << i / 256 + 1 << " slot " << i % 256 << ": " << Channels_Para_Fct[i]
                      << " instead of " << K.Blocks[i];
        break;
      }
    EXPECT_EQ(Current_Block(), K.Current);
    EXPECT_EQ(Channels_Tgc, K.Tgc);
    EXPECT_EQ(Nb_Gates_Mode, K.Gates_Mode);
    EXPECT_EQ(Display_Info_Byte, K.Info_Byte);
    EXPECT_EQ(KEL5000_Mod_Fct1, K.Mod_5000);
    EXPECT_EQ(Mpx_Mode, K.Mpx);
    EXPECT_EQ(KEL5000_Group_Mode, K.Groups);
    EXPECT_EQ(Force_Prf, K.Prf_Locked);
  }
  // Command 16 with the operator's script run at the first pump of the panel; a
  // panel opened inside the script (probes) is accepted at once.
  void Run_Panel(const std::function<void()>& Script) {
    bool Running = false;
    Application->SetPumpHook([&](long) {
      if (Running) {
        Exit_Panel = 1;
        return;
      }
      Running = true;
      Script();
      Running = false;
    });
    Execution_Code = 16;
    Execute::Execute_Function();
    Application->SetPumpHook(nullptr);
  }
  // Every control of the manual panel, then the same on another channel.
  void Change_Manual_Panel() {
    Type("Btn_Freq_Emi_1", 2500);
    Type("Btn_Prf", 1500);
    Type("Btn_Nprf", 100);
    Type("Btn_Nb_Gates", 90);
    Click("Btn_Use_Desired_Gates");
    Type("Btn_Nb_Gates_Desired", 80);
    Type("Btn_Premier_Canal_mm_1", 20);
    Type("Btn_Resolution_mm_2", 1.3);
    Type("Btn_Scale_Angle", 0.5);
    Type("Btn_Sound_Speed_1", 1480);
    Type("Btn_Doppler_Angle_1", 30);
    Choose("Combo_Burst_Length_1", 5);
    Choose("Combo_Emitting_Power_1", 0);
    Choose("Combo_Sensitivity", 4);
    Choose("Combo_Spatial_Filter", 1);
    Type("Btn_Tgc_Opt_Off", 12);
    Click("Btn_EmiRec");
    Click("Btn_Use_Coupling_Para");
    Type("Btn_Sound_Speed_Wall", 2500);
    Type("Btn_Length_Wall", 5);
    Type("Btn_Sound_Speed_Couplant", 1200);
    Type("Btn_Length_Couplant", 2);
    Click("Btn_Dynamic_Extender_3");
  }
};

// Manual panel on model 5000 in group mode (the sound speed reaches the group's
// channels, the gain shows its channel in the group word, a lower power marks the
// mode word), with a switch to channel 3 whose change is kept on "Yes".
TEST_F(Param_Cancel, ManualPanelPutsEverythingBack) {
  Use_Model(5000);
  KEL5000_Mod_Fct1 = 1;
  KEL5000_Group_Mode[1] = 0x7F;
  US_Power_Level = 2;
  Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
  const TKept K = Keep();
  Run_Panel([&] {
    EXPECT_TRUE(Get("Pnl_Manual_Parameters")->Visible());
    Change_Manual_Panel();
    Choose("Combo_Channel_Manual_Para", 2);
    EXPECT_EQ(Current_Channel, 3);
    Change_Manual_Panel();
    Click("Btn_Pnl_Manual_Parameters_Cancel");
  });
  EXPECT_FALSE(Messages.empty());  // the channel switch asked about the changes
  Expect_As(K, "model 5000");
  EXPECT_EQ(Execution_Code, 2);
  EXPECT_FALSE(Get("Pnl_Manual_Parameters")->Visible());
}

// Model 4000: the dynamic extender of the manual panel and the fast-panel bit it sets.
TEST_F(Param_Cancel, ManualPanelOnModel4000) {
  Use_Model(4000);
  const TKept K = Keep();
  Run_Panel([&] {
    Change_Manual_Panel();
    Choose("Combo_Channel_Manual_Para", 1);
    Change_Manual_Panel();
    Click("Btn_Pnl_Manual_Parameters_Cancel");
  });
  Expect_As(K, "model 4000");
}

// Assisted panel, every control, a switch of channel.
TEST_F(Param_Cancel, AssistedPanelPutsEverythingBack) {
  Use_Model(3010);
  Assisted_Mode = true;
  Force_Prf = true;
  Tgc_Mode = 0;
  Parameter::Compute_Para();
  for (int Ch = 1; Ch <= 10; ++Ch) Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
  const TKept K = Keep();
  auto Change = [&] {
    Type("Btn_Premier_Canal_mm_2", 15);
    Type("Btn_Depth", 120);
    Type("Btn_User_Velocity", 300);
    auto* Bar = Get<TNy_Sliding_Bar>("Bar_Range_Time_Quality");
    Bar->SetCursor1_Position(800);
    Bar->On_Cursor1_Movement(Bar);
    Type("Btn_Freq_Emi_2", 2000);
    Type("Btn_Sound_Speed_2", 1450);
    Type("Btn_Doppler_Angle_2", 20);
    Click("Btn_Prf_Unlocked");
    Click("Btn_Tgc_Fixe_Auto");
  };
  Run_Panel([&] {
    EXPECT_TRUE(Get("Pnl_Auto_Parameters")->Visible());
    Change();
    Choose("Combo_Channel_Auto_Para", 4);
    Change();
    Click("Btn_Pnl_Auto_Parameters_Cancel");
  });
  Expect_As(K, "assisted");
}

// The VIZ 2D/3D panel's Cancel restores too (probes defined and accepted inside).
TEST_F(Param_Cancel, VizPanelPutsEverythingBack) {
  Use_Model(3010);
  Mpx_Mode |= 4;
  Current_Channel = 10;
  Parameter::Read_Para_Fct(Channels_Para_Fct, 10);
  Parameter::Write_Para_Fct(Channels_Para_Fct, 10);  // as the panel opens
  const TKept K = Keep();
  Run_Panel([&] {
    EXPECT_TRUE(Get("Pnl_MD_Manual_Parameters")->Visible());
    for (const char* B : {"Btn_MD_Nb_Gates", "Btn_MD_Prf", "Btn_MD_Nprf"}) Type(B, 200);
    for (const char* B : {"Btn_MD_Scale_Angle_Tr1", "Btn_MD_Scale_Angle_Tr2", "Btn_MD_Scale_Angle_Tr3"}) Type(B, 0.5);
    Choose("Combo_MD_Sensitivity", 0);
    Type("Btn_MD_Premier_Canal_mm", 30);
    Type("Btn_MD_Manual_Resol_mm", 2);
    Type("Btn_MD_Sound_Speed", 1400);
    Choose("Combo_MD_Burst_Length", 6);
    Choose("Combo_MD_Emitting_Power", 1);
    Type("Btn_MD_Tgc", 5);
    Choose("Combo_MD_Spatial_Filter", 1);
    for (const char* B : {"Btn_MD_Vx_Scale", "Btn_MD_Vy_Scale", "Btn_MD_Vz_Scale"}) Type(B, 77);
    Type("Btn_MD_Nb_Skipped_Vectors", 7);
    Click("Btn_MD_Manual_Probes");
    Click("Btn_MD_Manual_Parameters_Cancel");
  });
  Expect_As(K, "VIZ");
  EXPECT_EQ(Save_Kel_State_Counter, 0);
}

// A channel of the other entry mode swaps the panels in place: the assisted panel on
// top of the open-panel stack with the pointer confined to it; Cancel there returns
// to the first channel.
TEST_F(Param_Cancel, ChannelOfTheOtherModeSwapsThePanels) {
  Use_Model(3010);
  Channels_Para_Fct[2 * 256 + 1] = 1;  // channel 3 in assisted mode
  const TKept K = Keep();
  Run_Panel([&] {
    auto* Manual = Get<TNy_Panel>("Pnl_Manual_Parameters");
    auto* Assisted = Get<TNy_Panel>("Pnl_Auto_Parameters");
    const Integer Top = Current_Open_Panel_Indice;
    EXPECT_EQ(Current_Open_Panel[static_cast<std::size_t>(Top)], Manual);
    Choose("Combo_Channel_Manual_Para", 2);
    EXPECT_EQ(Current_Channel, 3);
    EXPECT_TRUE(Assisted_Mode);
    EXPECT_EQ(Current_Open_Panel_Indice, Top);
    EXPECT_EQ(Current_Open_Panel[static_cast<std::size_t>(Top)], Assisted);
    EXPECT_TRUE(Assisted->Visible());
    EXPECT_FALSE(Manual->Visible());
    EXPECT_TRUE(Mouse_Is_Forced_In_A_Panel);
    EXPECT_EQ(Panel_In_Which_Mouse_Is_Forced, Assisted);
    // Back to a manual channel from the assisted panel swaps again.
    Choose("Combo_Channel_Auto_Para", 1);
    EXPECT_EQ(Current_Open_Panel[static_cast<std::size_t>(Top)], Manual);
    Choose("Combo_Channel_Manual_Para", 2);
    Click("Btn_Pnl_Auto_Parameters_Cancel");
  });
  Expect_As(K, "swapped");
  EXPECT_FALSE(Get("Pnl_Auto_Parameters")->Visible());
  EXPECT_FALSE(Get("Pnl_Manual_Parameters")->Visible());
}
