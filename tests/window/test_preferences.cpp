// The Preferences on the real operator window: the assisted-mode switch and its
// refusals, the value rules of the record and display options, the record options'
// directories in a temporary tree, and the colours picked in the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <deque>
#include <vector>

#include "window_test_app.h"
#include "pack/Ny_Browse.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "window/Affi_Kel.h"
#include "tests/window/form_driver.h"
#include "window/orva_main.h"
#include "window/orva_main_prefs.h"

using namespace Orva_Data;

namespace {

class Preferences_Test : public ::testing::Test, public TForm_Driver {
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
    Kel_Model = 3010;
    Nb_Max_Channels = 10;
    Current_Channel = Current_Group = 1;
    KEL5000_Mod_Fct1 = 0;
    Mpx_Mode = 0;
    Measured_Data = 0;
    Assisted_Mode = false;
    Tgc_Mode = 0;
    Display_Info_Byte = 0;
    Same_Read_Write_Dir = false;
    Same_Default_Dir = false;
    // Every message is answered with the next answer (1 when none is left), its
    // title and first line kept.
    Application->SetPumpHook([this](long) {
      if (!Show_Info_In_Progress) return;
      Messages.push_back(Text("Lbl_Info_Title") + "|" + Text("Lbl_Info_Msg1"));
      int A = 1;
      if (!Answers.empty()) {
        A = Answers.front();
        Answers.pop_front();
      }
      Exit_Panel = A;
    });
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    delete Form;
    UseFakePointer(false);
    Preferences_Panels::Choose_Colour = Saved_Colour;
    Preferences_Panels::Choose_Directory = Saved_Directory;
    Assisted_Mode = false;
    Tgc_Mode = 0;
    Display_Info_Byte = 0;
    Same_Default_Dir = false;
    Mpx_Mode = 0;
    Measured_Data = 0;
    KEL5000_Mod_Fct1 = 0;
    Kel_Model = 3010;
    Nb_Max_Channels = 10;
    Execution_Code = 0;
    Exit_Panel = 0;
    Orva_Cfg = Saved_Cfg;  // the settings and directories the tests wrote
    Main_Initialize = true;
  }
  void Edit(const String& Name, const String& T) { Get<TEdit>(Name)->SetText(T); }

  TOrva_Cfg Saved_Cfg{};
  std::vector<String> Messages;
  std::deque<int> Answers;
  decltype(Preferences_Panels::Choose_Colour) Saved_Colour = Preferences_Panels::Choose_Colour;
  decltype(Preferences_Panels::Choose_Directory) Saved_Directory = Preferences_Panels::Choose_Directory;
};

TEST_F(Preferences_Test, ValueRules) {
  struct {
    const char* Button;
    double Typed;
    Integer* Global;
    int Want;
  } Cases[] = {
      {"Btn_Record_Pref_PreRecord", -5, &Pre_Recorded_Nb_Profiles, 0},
      {"Btn_Record_Pref_PreRecord", 40, &Pre_Recorded_Nb_Profiles, 40},
      {"Btn_Skip_Profiles", 3, &Skip_Profiles, 7},  // 2 x 3 + 1
      {"Btn_Skip_Profiles", 0, &Skip_Profiles, 0},
      {"Btn_Skip_Profiles", -4, &Skip_Profiles, 0},
      {"Btn_Memory_Size", 100, &Nb_Profiles_Max_In_Block, 100},  // not in group mode
      {"Btn_KEL4000_Interog_Periode", 25, &Interog_Periode_ms, 25},
      {"Btn_Adapt_PRF_Step", 50, &Adapt_PRF_Step, 50},
      {"Btn_Freq_Emi_Incr", 20, &Freq_Emi_Incr, 20},
  };
  for (const auto& C : Cases) {
    Type(C.Button, C.Typed);
    EXPECT_EQ(*C.Global, C.Want) << C.Button << " " << C.Typed;
  }
  // The refresh shows the number of skipped profiles again.
  Type("Btn_Skip_Profiles", 3);
  EXPECT_EQ(Get<TNy_Value_Button>("Btn_Skip_Profiles")->Value(), 3);
  EXPECT_TRUE(Messages.empty());
  // Model 5000, group of three channels: raised to a multiple of 3, and the operator
  // told; a multiple is kept without a word.
  Kel_Model = 5000;
  Nb_Max_Channels = 16;
  KEL5000_Mod_Fct1 = 1;
  KEL5000_Group_Mode[1] = 2;
  Type("Btn_Memory_Size", 100);
  EXPECT_EQ(Nb_Profiles_Max_In_Block, 102);
  EXPECT_EQ(Get<TNy_Value_Button>("Btn_Memory_Size")->Value(), 102);
  EXPECT_EQ(Messages, std::vector<String>{"Warning|The number of recorded profiles 102"});
  Type("Btn_Memory_Size", 99);
  EXPECT_EQ(Nb_Profiles_Max_In_Block, 99);
  EXPECT_EQ(Messages.size(), 1u);
}

TEST_F(Preferences_Test, DisplayInfoBits) {
  struct {
    const char* Button;
    int Bit;
  } Cases[] = {{"Btn_Never_Warn_Remove", 0}, {"Btn_Show_Flt_PRF_Pnl", 1}, {"Btn_Show_Fast_Access_Para_Pnl", 2}};
  for (const auto& C : Cases) {
    Display_Info_Byte = 0x10;
    Press_To(C.Button, true);
    EXPECT_EQ(Display_Info_Byte, 0x10 | (1 << C.Bit)) << C.Button;
    Press_To(C.Button, false);
    EXPECT_EQ(Display_Info_Byte, 0x10) << C.Button;
  }
}

TEST_F(Preferences_Test, AssistedModeRefusalsAndTheTgcQuestion) {
  Mpx_Mode = 4;
  Press_To("Btn_Assisted_Mode", true);
  EXPECT_FALSE(Assisted_Mode);
  EXPECT_EQ(Btn("Btn_Assisted_Mode")->Status(), Btn_Off);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Sorry|The assisted is not available in VIZ 2D/3D mode");
  Mpx_Mode = 0;
  Measured_Data = 32;
  Press_To("Btn_Assisted_Mode", true);
  EXPECT_FALSE(Assisted_Mode);
  ASSERT_EQ(Messages.size(), 2u);
  EXPECT_EQ(Messages[1], "Sorry|The assisted is not available if gate spectrum");
  EXPECT_EQ(Execution_Code, 0);
  // Manual gain curve: asked once; "No" still switches the assisted mode on.
  Measured_Data = 0;
  Tgc_Mode = 0;
  Answers = {2};
  Press_To("Btn_Assisted_Mode", true);
  EXPECT_TRUE(Assisted_Mode);
  EXPECT_EQ(Tgc_Mode, 0);
  ASSERT_EQ(Messages.size(), 3u);
  EXPECT_EQ(Messages[2], "Warning|The TGC is not in auto mode");
  EXPECT_EQ(Execution_Code, 2);
  EXPECT_EQ(Btn("Btn_Assisted_Mode")->Caption(), "Assisted mode is enabled");
  Press("Btn_Assisted_Mode");
  EXPECT_FALSE(Assisted_Mode);
  EXPECT_EQ(Btn("Btn_Assisted_Mode")->Caption(), "Assisted mode is disabled");
  Answers = {1};
  Press("Btn_Assisted_Mode");
  EXPECT_TRUE(Assisted_Mode);
  EXPECT_EQ(Tgc_Mode, 2);
  EXPECT_EQ(Messages.size(), 4u);
}

// "No" to creating a missing directory keeps the one in use: the box shows it again
// and "Done" then closes the panel. When the one in use is itself missing, "No" keeps
// it and the panel closes at once instead of asking on every "Done".
TEST_F(Preferences_Test, RecordOptionsNoToCreatingKeepsTheDirectoryInUse) {
  QTemporaryDir Tree;
  ASSERT_TRUE(Tree.isValid());
  const String Root = Tree.path().toStdString();
  const String Read = Root + "/Read_Dir", Usf = Root + "/Probes", Typo = Root + "/Raed_Dir";
  QDir().mkpath(QString::fromStdString(Read));
  QDir().mkpath(QString::fromStdString(Usf));
  Same_Read_Write_Dir = true;
  Data_Read_Directory = Read;
  Usf_Directory = Usf;
  Edit("Edit_Read_Dir", Typo);
  Edit("Edit_Usf_Dir", Usf);
  Answers = {2};  // "No"
  Press("Btn_Pnl_Options_Rec_Accept");
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Warning|The selected read directory does not exists");
  EXPECT_EQ(Exit_Panel, 0);
  EXPECT_FALSE(QDir(QString::fromStdString(Typo)).exists());
  EXPECT_EQ(Get<TEdit>("Edit_Read_Dir")->Text(), Read);
  EXPECT_EQ(Data_Read_Directory, Read);
  Press("Btn_Pnl_Options_Rec_Accept");
  EXPECT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Exit_Panel, 1);
  EXPECT_EQ(Data_Read_Directory, Read);
  EXPECT_EQ(Data_Write_Directory, Read);
  // The directory in use has gone meanwhile: "No" keeps it and the panel closes.
  const String Gone = Root + "/Gone";
  Usf_Directory = Gone;
  Edit("Edit_Usf_Dir", Gone);
  Exit_Panel = 0;
  Answers = {2};
  Press("Btn_Pnl_Options_Rec_Accept");
  ASSERT_EQ(Messages.size(), 2u);
  EXPECT_EQ(Messages[1], "Warning|The selected Ultrasonic probes data directory does not exists");
  EXPECT_EQ(Exit_Panel, 1);
  EXPECT_EQ(Usf_Directory, Gone);
}

TEST_F(Preferences_Test, RecordOptionsDirectories) {
  QTemporaryDir Tree;
  ASSERT_TRUE(Tree.isValid());
  const String Root = Tree.path().toStdString();
  const String Read = Root + "/Read_Dir", Write = Root + "/Write_Dir/Sub", Usf = Root + "/Probes";
  QDir().mkpath(QString::fromStdString(Read));
  QDir().mkpath(QString::fromStdString(Usf));
  Edit("Edit_Read_Dir", Read);
  Edit("Edit_Write_Dir", Write);
  Edit("Edit_Usf_Dir", Usf);
  Same_Default_Dir = true;
  // The write directory is missing: offered, created, and the panel stays open.
  Answers = {1, 1};
  Press("Btn_Pnl_Options_Rec_Accept");
  ASSERT_EQ(Messages.size(), 2u);
  EXPECT_EQ(Messages[0], "Warning|The selected write directory does not exists");
  EXPECT_TRUE(QDir(QString::fromStdString(Write)).exists());
  EXPECT_EQ(Exit_Panel, 0);
  // "Done" again closes it; the case is kept; all ten settings take the directories.
  Press("Btn_Pnl_Options_Rec_Accept");
  EXPECT_EQ(Messages.size(), 2u);
  EXPECT_EQ(Exit_Panel, 1);
  EXPECT_EQ(Data_Read_Directory, Read);
  EXPECT_EQ(Data_Write_Directory, Write);
  EXPECT_EQ(Usf_Directory, Usf);
  for (const TPara_Setting& S : Orva_Cfg.Para_Setting) {
    EXPECT_EQ(Parameter::Load_Short_String(S.Data_Read_Directory.data(), 128), Read);
    EXPECT_EQ(Parameter::Load_Short_String(S.Data_Write_Directory.data(), 128), Write);
    EXPECT_FALSE(S.Same_Read_Write_Dir);
  }
  // A directory the configuration file cannot hold whole is refused.
  Edit("Edit_Read_Dir", Root + "/" + String(200, 'a'));
  Press("Btn_Pnl_Options_Rec_Accept");
  EXPECT_EQ(Exit_Panel, 0);
  EXPECT_EQ(Data_Read_Directory, Read);
  ASSERT_EQ(Messages.size(), 3u);
  EXPECT_EQ(Messages[2], "Warning|The directory name is too long");
  // A chosen directory keeps its case; too long a choice is refused.
  String Offered;
  Preferences_Panels::Choose_Directory = [&](const String&, String& Dir) {
    Offered = Dir;
    Dir = Root + "/MixedCase";
    return true;
  };
  auto* Browse = Get<TNy_Browse>("Btn_Browse_Usf_Dir");
  ASSERT_TRUE(Browse->OnClick);
  Browse->OnClick(Browse);
  EXPECT_EQ(Offered, Usf);
  EXPECT_EQ(Usf_Directory, Root + "/MixedCase");
  EXPECT_EQ(Get<TEdit>("Edit_Usf_Dir")->Text(), Root + "/MixedCase");
}

TEST_F(Preferences_Test, ColoursPickedAreStoredBgr) {
  // Red $0000FF and blue $FF0000 differ: a swap would show.
  const TColor Red_Orange = 0x0040FF;
  Preferences_Panels::Choose_Colour = [&](TColor& C) {
    C = Red_Orange;
    return true;
  };
  Press("Btn_BackgroundColor");
  EXPECT_EQ(Profil_Plot_Color_Ground, Red_Orange);
  EXPECT_EQ(Btn("Btn_BackgroundColor")->Color_Button_Off(), Red_Orange);  // the refresh shows it
  Get<TComboBox>("Combo_CurveColor")->SetItemIndex(2);
  Press("Btn_CurveColor");
  EXPECT_EQ(Color_Channel[3], Red_Orange);
  EXPECT_EQ(Btn("Btn_CurveColor")->Color_Button_Off(), Red_Orange);
  // Cancelled: nothing changes.
  Preferences_Panels::Choose_Colour = [](TColor&) { return false; };
  Profil_Plot_Color_Text = 0x123456;
  const ColorRef Before = Profil_Plot_Color_Text;
  Press("Btn_TextColor");
  EXPECT_EQ(Profil_Plot_Color_Text, Before);
}

}  // namespace
