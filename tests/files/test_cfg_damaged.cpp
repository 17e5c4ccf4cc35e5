// Damaged configuration files: the program starts with the defaults, keeps the old
// file as a backup, and checks every value it takes from a file.
#include <algorithm>
#include <random>

#include "cfg_fixture.h"
#define ORVA_FUZZ_CFG_NO_MAIN
#include "fuzz/fuzz_cfg.cpp"

using namespace Orva_Data;

namespace {

class CfgDamaged : public ::testing::Test {
 protected:
  void SetUp() override {
    Env.Start();
    TCfg_Test_Env::Use_Model(3000, 1);
    File_Name = Env.Cfg_Path();
    ASSERT_EQ(Disk_uti::Create_Default_Cfg_File(), 0);
    Good = TCfg_Test_Env::Read(Env.Cfg_Path());
    ASSERT_EQ(Good.size(), 39948u);
  }
  void TearDown() override { Env.Stop(); }
  TCfg_Test_Env Env;
  std::vector<std::uint8_t> Good;
};

TEST_F(CfgDamaged, RefusedFilesAreKeptAndReplacedByTheDefaults) {
  struct TCase {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
  };
  std::vector<TCase> Cases = {
      {"empty", {}},
      {"three bytes", {1, 2, 3}},
      {"record only", std::vector<std::uint8_t>(Good.begin(), Good.begin() + 9228)},
      {"one byte short", std::vector<std::uint8_t>(Good.begin(), Good.end() - 1)},
      {"one byte long", Good},
      {"older version", Good},
      {"garbage", std::vector<std::uint8_t>(Good.size())},
  };
  Cases[4].Bytes.push_back(0);
  TCfg_Test_Env::Put_I32(Cases[5].Bytes, 0, 7020);
  std::mt19937 Rng(7);
  for (auto& B : Cases[6].Bytes) B = std::uint8_t(Rng());
  TCfg_Test_Env::Put_I32(Cases[6].Bytes, 0, 0x5EADBEEF);

  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Env.Titles.clear();
    std::remove((Env.Cfg_Path() + ".bak").c_str());
    TCfg_Test_Env::Write(Env.Cfg_Path(), C.Bytes);
    Orva_Cfg.Current_Used_Setting = 5;
    EXPECT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
    EXPECT_EQ(Env.Titles, std::vector<String>{"Configuration file error"});
    EXPECT_EQ(TCfg_Test_Env::Read(Env.Cfg_Path() + ".bak"), C.Bytes);
    EXPECT_EQ(TCfg_Test_Env::Read(Env.Cfg_Path()).size(), 39948u);
    EXPECT_EQ(Orva_Cfg.Orva_Version, 7021);
    EXPECT_EQ(Orva_Cfg.Current_Used_Setting, 1);
  }
}

TEST_F(CfgDamaged, ARefusedReadChangesNothing) {
  std::vector<std::uint8_t> Old = Good;
  TCfg_Test_Env::Put_I32(Old, 0, 7020);
  TCfg_Test_Env::Put_I32(Old, 32, 0x77);  // Display_Info_Byte
  TCfg_Test_Env::Write(Env.Cfg_Path(), Old);
  Display_Info_Byte = 9;
  Orva_Cfg.Display_Info_Byte = 9;
  EXPECT_EQ(Disk_uti::Read_Cfg_File(), -1);
  EXPECT_EQ(Display_Info_Byte, 9);
  EXPECT_EQ(Orva_Cfg.Display_Info_Byte, 9);
  EXPECT_EQ(Orva_Cfg.Orva_Version, 7021);
  EXPECT_EQ(Env.Applied_Count, 0);
}

TEST_F(CfgDamaged, ValuesOutOfRangeAreBroughtIn) {
  std::vector<std::uint8_t> B = Good;
  TCfg_Test_Env::Put_I32(B, 4, 11);           // Current_Used_Setting
  TCfg_Test_Env::Put_I32(B, 8, -300);         // Scr_Top
  TCfg_Test_Env::Put_I32(B, 12, 5000);        // Scr_Left
  TCfg_Test_Env::Put_I32(B, 16, 99999);       // Scr_Width
  TCfg_Test_Env::Put_I32(B, 20, 10);          // Scr_Height
  B[36] = 7;                                  // Same_Default_Dir
  TCfg_Test_Env::Put_I32(B, 9044, 100000);    // Pnl_Recorder_Top
  TCfg_Test_Env::Put_I32(B, 9048, -50);       // Pnl_Recorder_Left
  B[8765] = 200;                              // Update_Src_Directory length
  TCfg_Test_Env::Put_I32(B, 9040, 0);         // Usf_Step
  TCfg_Test_Env::Put_I32(B, 9220, 2);         // Sim_Ch on a one-channel model
  TCfg_Test_Env::Put_I32(B, 2600 + 520, 0);   // setting 1 Current_Channel
  TCfg_Test_Env::Put_I32(B, 2600 + 596 + 520, 2);  // setting 2
  B[2600 + 2 * 596 + 259] = 255;              // setting 3 Last_Used_FileName length
  B[2600 + 3 * 596 + 588] = 9;                // setting 4 GetFile_Preview
  TCfg_Test_Env::Write(Env.Cfg_Path(), B);

  ASSERT_EQ(Disk_uti::Read_Cfg_File(), 0);
  EXPECT_TRUE(Env.Titles.empty());
  EXPECT_EQ(Orva_Cfg.Current_Used_Setting, 1);
  // The window of 99999 x 10 on a 1920 x 1080 screen: as wide as the screen, the
  // smallest height, and moved inside.
  EXPECT_EQ(Env.Applied.Width, 1920);
  EXPECT_EQ(Env.Applied.Height, Disk_uti::Cfg_Min_Height);
  EXPECT_EQ(Env.Applied.Left, 0);
  EXPECT_EQ(Env.Applied.Top, 0);
  EXPECT_EQ(Env.Applied.Panel_Top[0], Disk_uti::Cfg_Min_Height - 20);
  EXPECT_EQ(Env.Applied.Panel_Left[0], 0);
  EXPECT_TRUE(Same_Default_Dir);
  EXPECT_EQ(Update_Src_Directory.size(), 128u);
  EXPECT_EQ(Usf_Step, 50);
  EXPECT_EQ(Sim_Ch, 1);
  EXPECT_EQ(Orva_Cfg.Para_Setting[0].Current_Channel, 1);
  EXPECT_EQ(Orva_Cfg.Para_Setting[1].Current_Channel, 1);
  EXPECT_EQ(Orva_Cfg.Para_Setting[2].Last_Used_FileName[0], 128);
  EXPECT_TRUE(Orva_Cfg.Para_Setting[3].GetFile_Preview);
}

TEST_F(CfgDamaged, InstalledProgramUsesTheUserDataDirectory) {
  SetProgramDirectory(Env.Root + "/installed");  // a folder the program cannot write
  std::vector<std::uint8_t> Old = Good;
  TCfg_Test_Env::Put_I32(Old, 0, 7011);
  ASSERT_TRUE(ForceDirectories(Env.User));
  TCfg_Test_Env::Write(Env.User + "/" + Orva_Cfg_File_Name, Old);
  ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
  EXPECT_EQ(File_Name, Env.User + "/" + Orva_Cfg_File_Name);
  EXPECT_EQ(TCfg_Test_Env::Read(File_Name).size(), 39948u);
  EXPECT_EQ(TCfg_Test_Env::Read(File_Name + ".bak"), Old);
  EXPECT_EQ(Disk_uti::Save_Cfg_File(), 0);
  EXPECT_EQ(File_Name, Env.User + "/" + Orva_Cfg_File_Name);
  // Once the program's folder can be written, the file is still saved where the
  // next start reads it.
  SetProgramDirectory(Env.Prog);
  EXPECT_EQ(Disk_uti::Save_Cfg_File(), 0);
  EXPECT_EQ(File_Name, Env.User + "/" + Orva_Cfg_File_Name);
}

// A few hundred mutations of a sound file through the fuzz target's body.
TEST_F(CfgDamaged, MutatedImages) {
  std::mt19937 Rng(20261214);
  auto Pick = [&](std::size_t N) { return std::size_t(Rng() % N); };
  for (int i = 0; i < 300; ++i) {
    std::vector<std::uint8_t> B = Good;
    switch (i % 5) {
      case 0:  // bytes of the record changed, version kept
      case 1:
        for (int k = 0, n = 1 + int(Pick(40)); k < n; ++k) B[4 + Pick(9228 - 4)] = std::uint8_t(Rng());
        break;
      case 2:  // bytes anywhere
        for (int k = 0, n = 1 + int(Pick(40)); k < n; ++k) B[Pick(B.size())] = std::uint8_t(Rng());
        break;
      case 3:  // cut
        B.resize(Pick(B.size()));
        break;
      case 4:  // grown
        B.resize(B.size() + 1 + Pick(100), std::uint8_t(Rng()));
        break;
    }
    const String Fault = Fuzz_Cfg::One_Input(B.data(), B.size(), Env.Root);
    ASSERT_EQ(Fault, "") << "mutation " << i;
  }
}

// Edits of the factory file through the fuzz target's second form: values anywhere
// in the record and the blocks, the version kept.
TEST_F(CfgDamaged, EditedFactoryFiles) {
  std::mt19937 Rng(1814);
  for (int i = 0; i < 200; ++i) {
    std::vector<std::uint8_t> Edits(6 * (1 + Rng() % 8));
    for (auto& B : Edits) B = std::uint8_t(Rng());
    const String Fault = Fuzz_Cfg::One_Edit_Input(Edits.data(), Edits.size(), Env.Root);
    ASSERT_EQ(Fault, "") << "edit list " << i;
  }
}

}  // namespace
