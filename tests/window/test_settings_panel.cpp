// The settings panel on the real operator window: the list and captions built from
// the descriptions, the description typed, saving and recalling a setting, and the
// parameters taken from a data file, with the saved-state stack as deep after every
// path as before.
#include <gtest/gtest.h>

#include <QApplication>
#include <deque>
#include <vector>

#include "window_test_app.h"
#include "pack/Ny_Button.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Settings_Tables.h"
#include "state/Services.h"
#include "tests/window/form_driver.h"
#include "window/orva_main.h"
#include "window/orva_main_settings.h"

using namespace Orva_Data;

namespace {

class Settings_Test : public ::testing::Test, public TForm_Driver {
 public:
  void SetUp() override {
    Saved_Cfg = Orva_Cfg;
    Window_Test_App();
    UseFakePointer(true);
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    Main_Initialize = false;
    Initialize_In_Progress = false;
    Execution_Code = 0;
    Exit_Panel = 0;
    Cine_Mode = false;
    Kel_Model = Kel_Model_Simul = 3010;  // a recalled state takes the simulated model
    Nb_Max_Channels = 10;
    Nb_Max_Bytes_Tgc = 2048;
    Parameter::Size_Channel_Tables();
    Parameter::Size_Settings_Tables();  // the configuration of the 3010 read
    Parameter::Set_Default_Parameters_Fct();
    Kel_Model = 3010;
    Current_Channel = 1;
    for (int Ch = 1; Ch <= Nb_Max_Channels; ++Ch) Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
    Save_Kel_State_Counter = 0;
    Selected_Setting.No = -1;
    Orva_Cfg.Current_Used_Setting = 1;
    for (int s = 1; s <= 10; ++s) Set_Comment(s, "");
    Saved_Select = Services::File.Select_File_To_Read;
    Application->SetPumpHook([this](long) {
      if (!Show_Info_In_Progress) return;
      Messages.push_back(Text("Lbl_Info_Title") + "|" + Text("Lbl_Info_Msg1") + "|" + Text("Lbl_Info_Msg2"));
      Exit_Panel = 1;
    });
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    Services::File.Select_File_To_Read = Saved_Select;
    delete Form;
    UseFakePointer(false);
    Save_Kel_State_Counter = 0;
    Read_Only_Settings = false;
    Assisted_Mode = false;  // the default parameters switch it on
    Mpx_Mode = 0;
    Execution_Code = 0;
    Exit_Panel = 0;
    Orva_Cfg = Saved_Cfg;  // the settings and directories the tests wrote
    Main_Initialize = true;
  }
  static void Set_Comment(int s, const String& T) {
    Parameter::Store_Short_String(Orva_Cfg.Para_Setting_Comments[static_cast<std::size_t>(s - 1)].data(), 255, T);
  }
  void Accept_Caption(const String& C) { Btn("Btn_Pnl_Settings_Accept")->SetCaption(C); }

  TOrva_Cfg Saved_Cfg{};
  std::vector<String> Messages;
  decltype(Services::File.Select_File_To_Read) Saved_Select;
};

TEST_F(Settings_Test, ListCaptionsAndDescription) {
  Set_Comment(3, "Pipe flow at 20 degrees");  // 23 characters
  Settings_Panel::Init_Affi_SaveRecall_Settings();
  auto* C = Get<TComboBox>("Combo_Settings_Startup");
  ASSERT_EQ(C->Items()->Count(), 10);
  EXPECT_EQ(C->Items()->Strings(0), "Last ORVA state");
  EXPECT_EQ(C->Items()->Strings(2), "2: Pipe flow at...");  // the first 12 characters
  EXPECT_EQ(C->ItemIndex(), 0);
  Press("Btn_Save_Para_2");
  EXPECT_EQ(Selected_Setting.No, 3);
  EXPECT_EQ(Btn("Btn_Save_Para_2")->Caption(), "2: Pipe flow at...");
  EXPECT_EQ(Get<TMemo>("Memo_Pnl_Save_Para")->Text(), "Pipe flow at 20 degrees");
  // 300 characters typed: cut to 255 and stored.
  auto* M = Get<TMemo>("Memo_Pnl_Save_Para");
  M->SetText(String(300, 'x'));
  ASSERT_TRUE(M->OnChange);
  M->OnChange(M);
  EXPECT_EQ(M->Text(), String(255, 'x'));
  EXPECT_EQ(Parameter::Load_Short_String(Orva_Cfg.Para_Setting_Comments[2].data(), 255), String(255, 'x'));
  // The first twelve characters are characters, not bytes.
  EXPECT_EQ(Settings_Panel::First_Chars("d\u00E9bit \u00E0 20\u00B0C ok", 12), "d\u00E9bit \u00E0 20\u00B0C");
}

TEST_F(Settings_Test, NoSelectionWarnsAndExitKeepsOrTakesTheStartUpSetting) {
  Settings_Panel::Init_Affi_SaveRecall_Settings();
  for (const char* Caption : {"Do save", "Do Recall"}) {
    Accept_Caption(Caption);
    Press("Btn_Pnl_Settings_Accept");
    EXPECT_EQ(Exit_Panel, 0) << Caption;
  }
  ASSERT_EQ(Messages.size(), 2u);
  EXPECT_EQ(Messages[0], "Warning| Please select a setting number ....|");
  // "Exit" with no item of the list chosen keeps the start-up setting.
  Orva_Cfg.Current_Used_Setting = 4;
  Get<TComboBox>("Combo_Settings_Startup")->SetItemIndex(-1);
  Press("Btn_Pnl_Setting_Save_Exit");
  EXPECT_EQ(Orva_Cfg.Current_Used_Setting, 4);
  EXPECT_EQ(Exit_Panel, 1);
  // "Last ORVA state" chosen: setting 1 at start-up.
  Get<TComboBox>("Combo_Settings_Startup")->SetItemIndex(0);
  Press("Btn_Pnl_Setting_Save_Exit");
  EXPECT_EQ(Orva_Cfg.Current_Used_Setting, 1);
}

// Opened again after a setting was chosen and saved, the panel shows no setting as
// chosen (no button on, no description), since "Do Recall" would refuse; each button
// names its setting, and the one pressed then is the one recalled.
TEST_F(Settings_Test, ReopenedPanelShowsAsChosenOnlyWhatIsRecalled) {
  Set_Comment(2, "trial A 2MHz probe");
  Settings_Panel::Init_Affi_SaveRecall_Settings();
  Press("Btn_Save_Para_1");
  auto* M = Get<TMemo>("Memo_Pnl_Save_Para");
  ASSERT_EQ(M->Text(), "trial A 2MHz probe");
  Accept_Caption("Do save");
  Press("Btn_Pnl_Settings_Accept");
  ASSERT_EQ(Exit_Panel, 1);
  // Opened again to recall (the opening command's first two steps).
  Exit_Panel = 0;
  Selected_Setting.No = -1;
  Settings_Panel::Init_Affi_SaveRecall_Settings();
  Accept_Caption("Do Recall");
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(Btn("Btn_Save_Para_" + IntToStr(k))->Status(), Btn_Off) << k;
  EXPECT_EQ(M->Text(), "");
  EXPECT_TRUE(M->ReadOnly());
  EXPECT_EQ(Btn("Btn_Save_Para_1")->Caption(), "1: trial A 2MHz...");
  EXPECT_EQ(Btn("Btn_Save_Para_4")->Caption(), "4: ...");
  Press("Btn_Pnl_Settings_Accept");
  EXPECT_EQ(Exit_Panel, 0);
  ASSERT_EQ(Messages.size(), 1u);
  // Setting 2 pressed: shown and recalled.
  Press("Btn_Save_Para_1");
  EXPECT_EQ(Btn("Btn_Save_Para_1")->Status(), Btn_On);
  EXPECT_EQ(M->Text(), "trial A 2MHz probe");
  EXPECT_FALSE(M->ReadOnly());
  Press("Btn_Pnl_Settings_Accept");
  EXPECT_EQ(Exit_Panel, 1);
  EXPECT_EQ(Messages.size(), 1u);
}

TEST_F(Settings_Test, SaveThenRecallRestoresEveryBlockAndGainTable) {
  for (std::size_t i = 0; i < Channels_Tgc.size(); ++i) Channels_Tgc[i] = static_cast<std::uint8_t>(i * 7);
  Channels_Para_Fct[5] = 12345;
  Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  const auto Para = Channels_Para_Fct;
  const auto Tgc = Channels_Tgc;
  Settings_Panel::Init_Affi_SaveRecall_Settings();
  Press("Btn_Save_Para_5");
  Get<TComboBox>("Combo_Settings_Startup")->SetItemIndex(5);
  Accept_Caption("Do save");
  Press("Btn_Pnl_Settings_Accept");
  EXPECT_EQ(Exit_Panel, 1);
  EXPECT_EQ(Orva_Cfg.Current_Used_Setting, 6);
  // Other parameters meanwhile.
  std::fill(Channels_Tgc.begin(), Channels_Tgc.end(), 0);
  Parameter::Set_Default_Parameters_Fct();
  for (int Ch = 1; Ch <= Nb_Max_Channels; ++Ch) Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
  Exit_Panel = 0;
  Selected_Setting.No = 6;
  Accept_Caption("Do Recall");
  Press("Btn_Pnl_Settings_Accept");
  EXPECT_EQ(Exit_Panel, 1);
  EXPECT_TRUE(Channels_Para_Fct == Para);
  EXPECT_TRUE(Channels_Tgc == Tgc);
}

TEST_F(Settings_Test, RecallFromFileKeepsTheStackDepth) {
  struct {
    const char* What;
    int File_Model;  // 0: cancelled
    bool Refused;
  } Cases[] = {{"same model", 3010, false}, {"another model", 4000, true}, {"cancelled", 0, false}};
  for (const auto& C : Cases) {
    Messages.clear();
    Kel_Model = 3010;
    Channels_Tgc[100] = 111;
    Save_Kel_State_Counter = 2;  // already two states pushed
    Services::File.Select_File_To_Read = [&] {
      EXPECT_TRUE(Read_Only_Settings);
      if (C.File_Model == 0) {
        Parameter::Recall_Saved_Kel_State();  // the file panel's own cancel
        return;
      }
      Kel_Model = C.File_Model;
      Channels_Tgc[100] = 222;
    };
    Mpx_Mode = 0x40000002 | 0x10;
    Press("Btn_Pnl_Settings_From_File");
    EXPECT_EQ(Save_Kel_State_Counter, 2) << C.What;
    EXPECT_EQ(Exit_Panel, 1) << C.What;
    EXPECT_EQ(Mpx_Mode, 0x10) << C.What;
    EXPECT_EQ(Kel_Model, 3010) << C.What;
    if (C.Refused) {
      ASSERT_EQ(Messages.size(), 1u) << C.What;
      EXPECT_EQ(Messages[0], "Settings can not be used|The selected file comes from |a KEL4000");
      EXPECT_EQ(Channels_Tgc[100], 111) << C.What;
    } else if (C.File_Model != 0) {
      EXPECT_TRUE(Messages.empty()) << C.What;
      EXPECT_EQ(Channels_Tgc[100], 222) << C.What;  // the file's parameters kept
    }
  }
}

}  // namespace
