// Saving and reading back the configuration: the record, the preferences, the
// window and each of the ten user settings.
#include <cstdlib>
#include <cstring>

#include "bdd_fixture.h"
#include "cfg_fixture.h"
#include "file_size_limit.h"
#include "state/Parameter.h"
#include "state/Parameter_Ranges.h"

using namespace Orva_Data;

namespace {

class CfgRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    Env.Start();
    TCfg_Test_Env::Use_Model(4000, 4);
    ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
  }
  void TearDown() override { Env.Stop(); }
  // Reads the file back into a cleared state.
  void Clear_And_Read() {
    Orva_Cfg = TOrva_Cfg{};
    Settings_Channels_Para_Fct.assign(Settings_Channels_Para_Fct.size(), 0);
    Settings_Channels_Tgc.assign(Settings_Channels_Tgc.size(), 0);
    Profil_Plot_Color_Ground = Profil_Plot_Color_Axe = Profil_Plot_Color_Text = 0;
    Color_Channel.fill(0);
    Profile_Previsu_Unit = Display_Info_Byte = Freq_Emi_Incr = KEL5000_Dbg_1 = Sim_Ch = 0;
    Usf_Xorg = Usf_Yorg = Usf_Width = Usf_Step = 0;
    Same_Default_Dir = true;
    Update_Src_Directory = Update_Dest_Directory = Usf_Directory = "";
    Sharc_Simul_Flg.fill(0);
    Sharc_Simul_Fkel.fill(0);
    File_Name = Env.Cfg_Path();
    ASSERT_EQ(Disk_uti::Read_Cfg_File(), 0);
  }
  TCfg_Test_Env Env;
};

TEST_F(CfgRoundTrip, RecordPreferencesAndWindow) {
  Profil_Plot_Color_Ground = 0x102030;
  Profil_Plot_Color_Axe = 0x405060;
  Profil_Plot_Color_Text = 0x708090;
  for (int c = 1; c <= 16; ++c) Color_Channel[std::size_t(c)] = 0x010101 * c;
  Profile_Previsu_Unit = 1;
  Display_Info_Byte = 0x15;
  Same_Default_Dir = false;
  Update_Src_Directory = "/data/source";
  Update_Dest_Directory = "/data/d\xC3\xA9st";  // "dést"
  const String Usf_Dir = Env.Root + "/usf";  // a folder that exists is kept as it is
  ForceDirectories(Usf_Dir);
  Usf_Directory = Usf_Dir;
  Freq_Emi_Incr = 25;
  Usf_Xorg = 11, Usf_Yorg = 12, Usf_Width = 13, Usf_Step = 14;
  for (int c = 1; c <= 16; ++c) {
    Sharc_Simul_Flg[std::size_t(c)] = 0x1000 + c;
    Sharc_Simul_Fkel[std::size_t(c)] = 0x2000 + c;
  }
  Sim_Ch = 3;
  KEL5000_Dbg_1 = 7;
  Orva_Cfg.Scr_Mode = 1;
  Orva_Cfg.Current_Used_Setting = 7;
  Orva_Cfg.Reserved = 0x5A;
  Env.Window.Top = 30, Env.Window.Left = 40, Env.Window.Width = 900, Env.Window.Height = 700;
  for (std::size_t i = 0; i < 6; ++i) Env.Window.Panel_Top[i] = int(10 + i), Env.Window.Panel_Left[i] = int(20 + i);
  ASSERT_EQ(Disk_uti::Save_Cfg_File(), 0);
  EXPECT_EQ(File_Name, Env.Cfg_Path());
  TOrva_Cfg Saved;
  std::memcpy(&Saved, &Orva_Cfg, sizeof Saved);

  Clear_And_Read();
  EXPECT_EQ(std::memcmp(&Saved, &Orva_Cfg, sizeof Saved), 0);
  EXPECT_EQ(Profil_Plot_Color_Ground, 0x102030);
  EXPECT_EQ(Profil_Plot_Color_Axe, 0x405060);
  EXPECT_EQ(Profil_Plot_Color_Text, 0x708090);
  for (int c = 1; c <= 16; ++c) {
    EXPECT_EQ(Color_Channel[std::size_t(c)], 0x010101 * c);
    EXPECT_EQ(Sharc_Simul_Flg[std::size_t(c)], 0x1000 + c);
    EXPECT_EQ(Sharc_Simul_Fkel[std::size_t(c)], 0x2000 + c);
  }
  EXPECT_EQ(Profile_Previsu_Unit, 1);
  EXPECT_EQ(Display_Info_Byte, 0x15);
  EXPECT_FALSE(Same_Default_Dir);
  EXPECT_EQ(Update_Src_Directory, "/data/source");
  EXPECT_EQ(Update_Dest_Directory, "/data/d\xC3\xA9st");
  EXPECT_EQ(Usf_Directory, Usf_Dir);
  EXPECT_EQ(Freq_Emi_Incr, 25);
  EXPECT_EQ(Usf_Xorg, 11);
  EXPECT_EQ(Usf_Yorg, 12);
  EXPECT_EQ(Usf_Width, 13);
  EXPECT_EQ(Usf_Step, 14);
  EXPECT_EQ(Sim_Ch, 3);
  EXPECT_EQ(KEL5000_Dbg_1, 7);
  EXPECT_EQ(Orva_Cfg.Current_Used_Setting, 7);
  EXPECT_EQ(Orva_Cfg.Reserved, 0x5A);
  // The window comes back where it was, maximised since Scr_Mode is not 0.
  EXPECT_EQ(Env.Applied.Top, 30);
  EXPECT_EQ(Env.Applied.Left, 40);
  EXPECT_EQ(Env.Applied.Width, 900);
  EXPECT_EQ(Env.Applied.Height, 700);
  EXPECT_TRUE(Env.Applied.Maximized);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(Env.Applied.Panel_Top[i], int(10 + i));
    EXPECT_EQ(Env.Applied.Panel_Left[i], int(20 + i));
  }
  EXPECT_EQ(Save_Kel_State_Counter, 0);
}

TEST_F(CfgRoundTrip, EachOfTheTenSettings) {
  const int N = Nb_Max_Channels;
  const int Nb = Parameter::Nb_Channel_Blocks();
  // Distinct values in every slot that takes any value; the factory's in the slots
  // with a range (a block out of range would be replaced when read).
  std::vector<Integer> Factory(256);
  Parameter::Write_Para_Fct(Factory, 1);
  ASSERT_TRUE([&] { int Bad; return Parameter::Check_Para_Block(Factory.data(), Bad); }());
  auto Value = [&Factory](int s, std::size_t i) {
    const int Slot = int(i % 256);
    const Integer V = Integer(s * 100000 + int(i));
    return Slot != 58 && Parameter::In_Para_Range(Slot, V) ? V : Factory[std::size_t(Slot)];
  };
  for (int s = 1; s <= 10; ++s) {
    Data_Read_Directory = Data_Write_Directory = Env.Root;
    Last_Used_FileName = "Run_" + std::to_string(s);
    Trigger_Root_FileName = "Trig_" + std::to_string(s);
    Current_Channel = 1 + s % N;
    Trigger_Mode = s;
    Nb_Profiles_Max_In_Block = 1000 + s;
    GetFile_Preview = s % 2 == 0;
    for (std::size_t i = 0; i < std::size_t(N) * 256; ++i) Channels_Para_Fct[i] = Value(s, i);
    for (std::size_t i = 0; i < std::size_t(N) * 2048; ++i) Channels_Tgc[i] = std::uint8_t(s * 7 + int(i));
    Parameter::Write_Current_Para_Fct_On_Setting(s);
    Parameter::Store_Short_String(Orva_Cfg.Para_Setting_Comments[s - 1].data(), 255, "Setting " + std::to_string(s));
  }
  ASSERT_EQ(Disk_uti::Save_Cfg_File(), 0);
  Clear_And_Read();
  for (int s = 1; s <= 10; ++s) {
    SCOPED_TRACE(s);
    Last_Used_FileName = Trigger_Root_FileName = "";
    Current_Channel = Trigger_Mode = Nb_Profiles_Max_In_Block = 0;
    std::fill(Channels_Para_Fct.begin(), Channels_Para_Fct.end(), 0);
    std::fill(Channels_Tgc.begin(), Channels_Tgc.end(), 0);
    Parameter::Read_Current_Para_Fct_From_Setting(s);
    EXPECT_EQ(Parameter::Load_Short_String(Orva_Cfg.Para_Setting_Comments[s - 1].data(), 255),
              "Setting " + std::to_string(s));
    EXPECT_EQ(Last_Used_FileName, "Run_" + std::to_string(s));
    EXPECT_EQ(Trigger_Root_FileName, "Trig_" + std::to_string(s));
    EXPECT_EQ(Data_Read_Directory, Env.Root);
    EXPECT_EQ(Current_Channel, 1 + s % N);
    EXPECT_EQ(Trigger_Mode, s);
    EXPECT_EQ(Nb_Profiles_Max_In_Block, 1000 + s);
    EXPECT_EQ(GetFile_Preview, s % 2 == 0);
    for (std::size_t i = 0; i < std::size_t(N) * 256; ++i)
      if (Channels_Para_Fct[i] != Value(s, i)) FAIL() << "block integer " << i;
    for (std::size_t i = 0; i < std::size_t(N) * 2048; ++i)
      if (Channels_Tgc[i] != std::uint8_t(s * 7 + int(i))) FAIL() << "gain byte " << i;
    // The channels the file does not keep take channel 1 of their setting.
    for (int c = N + 1; c <= Nb; ++c)
      EXPECT_EQ(Channels_Para_Fct[std::size_t(c - 1) * 256 + 200], Value(s, 200));
  }
}

// The configuration of a model 5000 written while a model 4000 data file is in force
// (read for a replay or a comparison: its model, its four channels, its blocks): the
// file is the 5000's, as it was read, sixteen channels to each setting and every
// setting as it was, and it reads back whole.
TEST_F(CfgRoundTrip, WrittenForItsOwnModelWhateverDataFileIsInForce) {
  TCfg_Test_Env::Use_Model(5000, 16);
  ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
  const auto Settings = Settings_Channels_Para_Fct;
  ASSERT_EQ(Disk_uti::Save_Cfg_File(), 0);
  const auto Before = TCfg_Test_Env::Read(Env.Cfg_Path());
  ASSERT_EQ(Before.size(), 9228u + 30720u * 16u);
  // A model 4000 file read.
  const Bdd_Fixture::TFile_Spec S = Bdd_Fixture::Current_File(4, "13");
  TCfg_Test_Env::Write(Env.Root + "/run_4000.bdd", Bdd_Fixture::Build(S));
  Data_Read_Directory = Env.Root;
  Last_Used_FileName = "run_4000";
  ASSERT_EQ(Disk::Read_Measure(0), 0);
  ASSERT_EQ(Kel_Model, 4000);
  ASSERT_EQ(Nb_Max_Channels, 4);
  ASSERT_EQ(Disk_uti::Save_Cfg_File(), 0);
  const auto After = TCfg_Test_Env::Read(Env.Cfg_Path());
  ASSERT_EQ(After.size(), Before.size()) << "written with the data file's channels";
  // Every setting's blocks and gain tables (the record after 9228 bytes) as they were.
  EXPECT_TRUE(std::equal(Before.begin() + 9228, Before.end(), After.begin() + 9228)) << "a setting changed";
  // Read back as the next start of the 5000 reads it.
  TCfg_Test_Env::Use_Model(5000, 16);
  Clear_And_Read();
  EXPECT_TRUE(Env.Messages.empty()) << Env.Messages.front();
  EXPECT_TRUE(Settings_Channels_Para_Fct == Settings) << "the settings read back";
}

// The beam-field directory read back: a folder that exists is kept; the file's first
// "C:\" (no such folder here) and a folder removed since give the user's home, as the
// data directories of the settings do, so a fresh start offers a usable directory.
TEST_F(CfgRoundTrip, BeamFieldDirectoryThatDoesNotExistIsTheHome) {
  const char* Home_Before = std::getenv("HOME");
  const std::string Home_Saved = Home_Before ? Home_Before : "";
  const String Home = Env.Root + "/home";
  ForceDirectories(Home);
  ForceDirectories(Env.Root + "/probes");
  setenv("HOME", Home.c_str(), 1);
  Clear_And_Read();  // the default file made by SetUp
  EXPECT_EQ(Usf_Directory, Home);
  const struct {
    String Saved, Read;
  } Cases[] = {{"C:\\", Home}, {Env.Root + "/probes", Env.Root + "/probes"}, {Env.Root + "/gone", Home}};
  for (const auto& C : Cases) {
    Usf_Directory = C.Saved;
    ASSERT_EQ(Disk_uti::Save_Cfg_File(), 0);
    Clear_And_Read();
    EXPECT_EQ(Usf_Directory, C.Read) << C.Saved;
  }
  if (Home_Before) setenv("HOME", Home_Saved.c_str(), 1); else unsetenv("HOME");
}

TEST_F(CfgRoundTrip, DirectoriesCutTo128BytesOnACharacterBoundary) {
  Update_Src_Directory = "/" + std::string(200, 'a');
  String E_Acute;
  for (int i = 0; i < 100; ++i) E_Acute += "\xC3\xA9";
  Update_Dest_Directory = "/" + E_Acute;  // 1 + 2 x 63 = 127 bytes fit, a 64th character would not
  ASSERT_EQ(Disk_uti::Save_Cfg_File(), 0);
  Clear_And_Read();
  EXPECT_EQ(Update_Src_Directory, "/" + std::string(127, 'a'));
  EXPECT_EQ(Update_Dest_Directory, "/" + E_Acute.substr(0, 126));
}

// A disk that takes no more than 1000 bytes (a file-size limit stands for a full
// disk): the save fails, is logged with its cause, and leaves the file as it was and
// no temporary beside it.
TEST_F(CfgRoundTrip, FailedSaveLeavesTheFileAsItWas) {
  const std::vector<std::uint8_t> Before = TCfg_Test_Env::Read(Env.Cfg_Path());
  Display_Info_Byte = 0x7F;
  Env.Log_Lines.clear();
  int R;
  {
    TFile_Size_Limit Full(1000);
    ASSERT_TRUE(Full.Ok);
    R = Disk_uti::Save_Cfg_File();
  }
  EXPECT_EQ(R, 1);
  EXPECT_EQ(TCfg_Test_Env::Read(Env.Cfg_Path()), Before);
  EXPECT_EQ(Env.Log_Lines, std::vector<String>{"In Save_Cfg_File: " + Env.Cfg_Path() + ": File too large"});
  EXPECT_EQ(std::system(("ls -a '" + Env.Prog + "' | grep -q tmp").c_str()) == 0, false);
}

TEST(CfgSave, NothingIsWrittenBeforeAConfigurationWasRead) {
  TCfg_Test_Env Env;
  Env.Start();
  TCfg_Test_Env::Use_Model(3000, 1);
  EXPECT_EQ(Disk_uti::Save_Cfg_File(), 1);
  EXPECT_FALSE(FileExists(Env.Cfg_Path()));
  Env.Stop();
}

}  // namespace
