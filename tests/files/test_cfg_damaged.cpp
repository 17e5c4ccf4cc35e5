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

// What a sound file may hold that does not suit this screen is fitted to it: a window
// placed or sized for another screen, panels beyond the window. Booleans are read as
// any non-zero byte true. The beam-field geometry is what the last beam-field file
// read held: a step of 0 is made the factory step the tool can divide by.
TEST_F(CfgDamaged, PlacementIsFittedToTheScreen) {
  std::vector<std::uint8_t> B = Good;
  TCfg_Test_Env::Put_I32(B, 8, -300);         // Scr_Top
  TCfg_Test_Env::Put_I32(B, 12, 5000);        // Scr_Left
  TCfg_Test_Env::Put_I32(B, 16, 9999);        // Scr_Width
  TCfg_Test_Env::Put_I32(B, 20, 10);          // Scr_Height
  B[36] = 7;                                  // Same_Default_Dir
  TCfg_Test_Env::Put_I32(B, 9044, 30000);     // Pnl_Recorder_Top
  TCfg_Test_Env::Put_I32(B, 9048, -50);       // Pnl_Recorder_Left
  B[2600 + 3 * 596 + 588] = 9;                // setting 4 GetFile_Preview
  TCfg_Test_Env::Put_I32(B, 9028, 0);         // Usf_Xorg
  TCfg_Test_Env::Put_I32(B, 9040, 0);         // Usf_Step
  TCfg_Test_Env::Write(Env.Cfg_Path(), B);

  ASSERT_EQ(Disk_uti::Read_Cfg_File(), 0);
  EXPECT_TRUE(Env.Titles.empty());
  // The window of 9999 x 10 on a 1920 x 1080 screen: as wide as the screen, the
  // smallest height, and moved inside.
  EXPECT_EQ(Env.Applied.Width, 1920);
  EXPECT_EQ(Env.Applied.Height, Disk_uti::Cfg_Min_Height);
  EXPECT_EQ(Env.Applied.Left, 0);
  EXPECT_EQ(Env.Applied.Top, 0);
  EXPECT_EQ(Env.Applied.Panel_Top[0], Disk_uti::Cfg_Min_Height - 20);
  EXPECT_EQ(Env.Applied.Panel_Left[0], 0);
  EXPECT_TRUE(Same_Default_Dir);
  EXPECT_TRUE(Orva_Cfg.Para_Setting[3].GetFile_Preview);
  EXPECT_EQ(Usf_Xorg, 0);
  EXPECT_EQ(Usf_Step, 50);
}

// A record with any value the program acts on out of its range is refused whole: the
// defaults are used, the file is kept as ".bak", and one message names the value. Each
// case below alone in the factory file (model 3000: one channel); then random records
// behind the right version, none of which may start the program in a mode of its own.
TEST_F(CfgDamaged, ARecordWithAValueOutOfRangeIsRefusedWhole) {
  struct TCase {
    std::size_t Offset;  // a 4-byte value, or a length byte (Byte true)
    std::int64_t Value;
    bool Byte;
    const char* What;
  };
  const std::size_t S1 = 2600, S2 = 2600 + 596, S3 = 2600 + 2 * 596, S5 = 2600 + 4 * 596, S10 = 2600 + 9 * 596;
  const TCase Cases[] = {
      {4, 11, false, "Current_Used_Setting = 11"},
      {16, 99999, false, "Scr_Width = 99999"},  // beyond any screen's coordinates
      {28, 2, false, "ProFile_Previsu_Unit = 2"},
      {8560, 0x1000000, false, "Profil_Plot_Color_Ground = 16777216"},
      {8572 + 15 * 4, -1, false, "Color_Channel_16 = -1"},
      {8765, 200, true, "Update_Src_Directory length = 200"},
      {9024, 0, false, "Freq_Emi_Incr = 0"},
      {9044, 100000, false, "panel top = 100000"},
      {9220, 2, false, "Sim_Ch = 2"},
      {S1 + 520, 0, false, "setting 1: Current_Channel = 0"},
      {S2 + 520, 2, false, "setting 2: Current_Channel = 2"},
      {S3 + 259, 255, true, "setting 3: Last_Used_FileName length = 255"},
      {S5 + 524, 0x10, false, "setting 5: IO_definition = 16"},
      {S5 + 532, 0x10010 | 1 << 14, false, "setting 5: Mpx_Mode = 81936"},
      {S5 + 536, 1 << 22, false, "setting 5: Mpx5000_Mode_1 = 4194304"},
      {S5 + 540, 0x260004C9, false, "setting 5: KEL5000_Mod_Fct1 = 637535433"},
      {S5 + 548 + 12, 256, false, "setting 5: KEL5000_Group_Mode[4] = 256"},
      {S5 + 564, -1, false, "setting 5: Mpx_Nb_Sequences = -1"},
      {S5 + 568, 4 | 1 << 8, false, "setting 5: Trigger_Mode = 260"},
      {S5 + 568, 4 | 3 << 11, false, "setting 5: Trigger_Mode = 6148"},  // two waits at once
      {S5 + 568, 4 | 3 << 14, false, "setting 5: Trigger_Mode = 49156"},
      {S10 + 572, -5, false, "setting 10: Pre_Trigger_Nb_Profiles = -5"},
      {S10 + 576, -1, false, "setting 10: Trigger_Wait_ms = -1"},
      {S10 + 580, INT32_MAX, false, "setting 10: Nb_Profiles_Max_In_Block = 2147483647"},
      {S10 + 584, 8, false, "setting 10: Record_Format = 8"},
      {S10 + 592, 60001, false, "setting 10: Cine_Waiting_Time = 60001"},
  };
  auto Refused = [&](const std::vector<std::uint8_t>& Bad, const String& What) {
    Env.Titles.clear();
    Env.Messages.clear();
    std::remove((Env.Cfg_Path() + ".bak").c_str());
    TCfg_Test_Env::Write(Env.Cfg_Path(), Bad);
    ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
    ASSERT_EQ(Env.Titles, std::vector<String>{"Configuration file error"});
    if (!What.empty()) EXPECT_EQ(Env.Messages, std::vector<String>{"parameter out of range: " + What});
    EXPECT_EQ(TCfg_Test_Env::Read(Env.Cfg_Path() + ".bak"), Bad);
    EXPECT_EQ(TCfg_Test_Env::Read(Env.Cfg_Path()), Good);  // the factory file again
    EXPECT_EQ(Orva_Cfg.Current_Used_Setting, 1);
    for (const TPara_Setting& P : Orva_Cfg.Para_Setting) {
      EXPECT_EQ(P.Trigger_Mode, 4);
      EXPECT_EQ(P.Mpx_Mode, 0x10010);
    }
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    std::vector<std::uint8_t> Bad = Good;
    if (C.Byte) Bad[C.Offset] = std::uint8_t(C.Value);
    else TCfg_Test_Env::Put_I32(Bad, C.Offset, std::int32_t(C.Value));
    Refused(Bad, C.What);
  }
  std::mt19937 Rng(47);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE("random record " + std::to_string(i));
    std::vector<std::uint8_t> Bad = Good;
    for (std::size_t k = 4; k < 9228; ++k) Bad[k] = std::uint8_t(Rng());
    Refused(Bad, "");
  }
}

// Values the program itself stores are taken back, not refused: a configuration saved
// in VIZ 2D (the simulated channel follows the mode's channel 10), and on model 4000
// the step down from the emission frequency, which is negative (200000 div 104 - 2000
// = -77 for 2000 kHz, whose divider is 100).
TEST_F(CfgDamaged, ValuesTheProgramStoresAreTakenBack) {
  const std::size_t S1 = 2600;
  {
    SCOPED_TRACE("model 3000 in VIZ 2D");
    std::vector<std::uint8_t> Saved = Good;
    TCfg_Test_Env::Put_I32(Saved, 9220, 10);                 // Sim_Ch
    TCfg_Test_Env::Put_I32(Saved, S1 + 520, 10);             // setting 1: Current_Channel
    TCfg_Test_Env::Put_I32(Saved, S1 + 532, 0x10010 | 4);    // setting 1: Mpx_Mode, VIZ 2D
    TCfg_Test_Env::Write(Env.Cfg_Path(), Saved);
    ASSERT_EQ(Disk_uti::Read_Cfg_File(), 0);
    EXPECT_TRUE(Env.Titles.empty()) << Env.Messages.front();
    EXPECT_EQ(Sim_Ch, 10);
  }
  {
    SCOPED_TRACE("model 4000");
    TCfg_Test_Env::Use_Model(4000, 4);
    File_Name = Env.Cfg_Path();
    ASSERT_EQ(Disk_uti::Create_Default_Cfg_File(), 0);
    Parameter::Compute_Freq_Emi(2000);
    ASSERT_EQ(Freq_Emi_Incr, -77);
    ASSERT_EQ(Disk_uti::Save_Cfg_File(), 0);
    Freq_Emi_Incr = 0;
    ASSERT_EQ(Disk_uti::Read_Cfg_File(), 0);
    EXPECT_TRUE(Env.Titles.empty()) << Env.Messages.front();
    EXPECT_EQ(Freq_Emi_Incr, -77);
  }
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
