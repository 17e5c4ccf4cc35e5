// Damaged configuration files: the program starts with the defaults, keeps the old
// file as a backup, and checks every value it takes from a file.
#include <algorithm>
#include <random>

#include "cfg_fixture.h"
#define ORVA_FUZZ_CFG_NO_MAIN
#include "fuzz/fuzz_cfg.cpp"

using namespace Orva_Data;

namespace {

// Byte offset of a slot of setting s, channel 1, in a model 3000 file.
constexpr std::size_t Block_Slot(int Setting, int Slot) {
  return 9228 + std::size_t(Setting - 1) * 1024 + std::size_t(Slot) * 4;
}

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
    Fuzz_Scratch::Remove_Backups_Of(Env.Cfg_Path());
    TCfg_Test_Env::Write(Env.Cfg_Path(), C.Bytes);
    Orva_Cfg.Current_Used_Setting = 5;
    EXPECT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
    EXPECT_EQ(Env.Titles, std::vector<String>{"Configuration file error"});
    EXPECT_EQ(TCfg_Test_Env::Read(Env.Backup()), C.Bytes);
    EXPECT_EQ(TCfg_Test_Env::Read(Env.Cfg_Path()).size(), 39948u);
    EXPECT_EQ(Orva_Cfg.Orva_Version, 7021);
    EXPECT_EQ(Orva_Cfg.Current_Used_Setting, 1);
  }
}

// Every file set aside keeps a name of its own: a second refusal, in the same second
// or later, leaves the first backup as it was, and each message says where its file
// went.
TEST_F(CfgDamaged, ASecondRefusalKeepsTheFirstBackup) {
  std::vector<std::uint8_t> First = Good, Second = Good;
  TCfg_Test_Env::Put_I32(First, 0, 7020);
  TCfg_Test_Env::Put_I32(Second, 0, 7019);
  std::vector<String> Kept;
  for (const auto* B : {&First, &Second, &First}) {
    Env.Lines_2.clear();
    TCfg_Test_Env::Write(Env.Cfg_Path(), *B);
    ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
    const std::vector<String> Now = Fuzz_Scratch::Backups_Of(Env.Cfg_Path());
    ASSERT_EQ(Now.size(), Kept.size() + 1);
    const auto New = std::find_if(Now.begin(), Now.end(), [&Kept](const String& P) {
      return std::find(Kept.begin(), Kept.end(), P) == Kept.end();
    });
    ASSERT_NE(New, Now.end());
    EXPECT_EQ(TCfg_Test_Env::Read(*New), *B);
    EXPECT_EQ(Env.Lines_2, std::vector<String>{" a new file will be created; the old file is kept as " + *New});
    Kept.push_back(*New);
  }
  EXPECT_EQ(TCfg_Test_Env::Read(Kept[0]), First);
  EXPECT_EQ(TCfg_Test_Env::Read(Kept[1]), Second);
  // "<file>.<date>-<time>.bak": the date and time of the refusal.
  const String Name = ExtractFileName(Kept[0]), Front = ExtractFileName(Env.Cfg_Path()) + ".";
  ASSERT_EQ(Name.compare(0, Front.size(), Front), 0);
  const String Stamp = Name.substr(Front.size(), 15);
  EXPECT_EQ(Stamp[8], '-');
  EXPECT_TRUE(std::all_of(Stamp.begin(), Stamp.begin() + 8, ::isdigit)) << Name;
  EXPECT_TRUE(std::all_of(Stamp.begin() + 9, Stamp.end(), ::isdigit)) << Name;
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
// read held.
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
}

// A value the program acts on out of its range (a file damaged, or written by
// something else) takes its default alone: every other value of the file is kept, the
// operator is told once, in the window's words, which value was reset, and the file as
// it was is set aside. Each case below alone in the factory file (model 3000: one
// channel) beside legal values of the operator's own in the record and in a block.
TEST_F(CfgDamaged, AValueOutOfRangeTakesItsDefaultAlone) {
  struct TCase {
    std::size_t Offset;  // a 4-byte value, or a length byte (Byte true)
    std::int64_t Value;
    bool Byte;
    const char* Words;
  };
  const std::size_t S1 = 2600, S2 = 2600 + 596, S3 = 2600 + 2 * 596, S5 = 2600 + 4 * 596, S10 = 2600 + 9 * 596;
  const TCase Cases[] = {
      {4, 11, false, "Setting used at start"},
      {16, 99999, false, "Window size"},  // beyond any screen's coordinates
      {28, 2, false, "Review unit"},
      {8560, 0x1000000, false, "Plot colours"},
      {8572 + 15 * 4, -1, false, "Channel colours"},
      {8765, 200, true, "Update files source"},
      {9024, 0, false, "US Frequency step"},
      {9036, -1, false, "Beam-field width"},
      {9040, 0, false, "Beam-field step"},  // the tool divides by it
      {9044, 100000, false, "Panel places"},
      {9220, 2, false, "Simulated channel"},
      {S1 + 520, 0, false, "Channel"},
      {S2 + 520, 2, false, "Channel"},
      {S3 + 259, 255, true, "File name"},
      {S5 + 524, 0x10, false, "Inputs/outputs"},
      {S5 + 532, 0x10010 | 1 << 14, false, "Multiplexer"},
      {S5 + 536, 1 << 22, false, "Multiplexer"},
      {S5 + 540, 0x260004C6, false, "Mode"},  // mode 6: past complex (5)
      {S5 + 548 + 12, 256, false, "Group mode"},
      {S5 + 564, -1, false, "Nb sequences"},
      {S5 + 564, 1'000'001, false, "Nb sequences"},
      {S5 + 568, 4 | 1 << 8, false, "Trigger"},
      {S5 + 568, 4 | 3 << 11, false, "Trigger"},  // two waits at once
      {S5 + 568, 4 | 3 << 14, false, "Trigger"},
      {S10 + 572, -5, false, "Pre Trigger"},
      {S10 + 576, -1, false, "After trigger wait"},
      {S10 + 580, INT32_MAX, false, "Profiles in a block"},
      {S10 + 584, 8, false, "Record format"},
      {S10 + 592, 100'001, false, "Playback wait"},  // the "ms" button: 1 .. 100000
      {Block_Slot(7, 5), 100'001'000, false, "PRF"},
      {Block_Slot(2, 14), 0, false, "Emissions/profile"},
  };
  // The operator's own legal values, kept through every repair: setting 3 used at
  // start, display bits 5, setting 2's trigger wait, and channel 1 of setting 4 at 500
  // gates (a block slot beside the damaged one when the case is in a block).
  std::vector<std::uint8_t> Own = Good;
  TCfg_Test_Env::Put_I32(Own, 4, 3);
  TCfg_Test_Env::Put_I32(Own, 32, 5);
  TCfg_Test_Env::Put_I32(Own, S2 + 576, 250);
  TCfg_Test_Env::Put_I32(Own, Block_Slot(4, 13), 500);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(String(C.Words) + " at byte " + std::to_string(C.Offset));
    std::vector<std::uint8_t> Bad = Own;
    if (C.Byte) Bad[C.Offset] = std::uint8_t(C.Value);
    else TCfg_Test_Env::Put_I32(Bad, C.Offset, std::int32_t(C.Value));
    // What the damaged value takes: the factory file's value there (the setting used at
    // start is the operator's own 3 only where the damage is not that value).
    std::vector<std::uint8_t> Expected = Own;
    if (C.Offset == 4) TCfg_Test_Env::Put_I32(Expected, 4, 1);
    Env.Titles.clear();
    Env.Messages.clear();
    Fuzz_Scratch::Remove_Backups_Of(Env.Cfg_Path());
    TCfg_Test_Env::Write(Env.Cfg_Path(), Bad);
    ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
    ASSERT_EQ(Env.Titles, std::vector<String>{"Configuration file error"});
    EXPECT_EQ(Env.Messages, std::vector<String>{"parameter out of range: " + String(C.Words)});
    EXPECT_EQ(TCfg_Test_Env::Read(Env.Backup()), Bad);
    EXPECT_EQ(TCfg_Test_Env::Read(Env.Cfg_Path()), Expected);
    EXPECT_EQ(Orva_Cfg.Current_Used_Setting, C.Offset == 4 ? 1 : 3);
    EXPECT_EQ(Orva_Cfg.Para_Setting[1].Trigger_Wait_ms, 250);
    // The repaired file reads without a word.
    Env.Titles.clear();
    ASSERT_EQ(Disk_uti::Read_Cfg_File(), 0);
    EXPECT_TRUE(Env.Titles.empty());
  }
  {
    SCOPED_TRACE("two values in the words of one");
    std::vector<std::uint8_t> Bad = Own;
    TCfg_Test_Env::Put_I32(Bad, Block_Slot(1, 5), 0);        // PRF
    TCfg_Test_Env::Put_I32(Bad, Block_Slot(9, 5), -3);       // PRF again, another setting
    TCfg_Test_Env::Put_I32(Bad, S3 + 564, 2'000'000);        // Nb sequences
    TCfg_Test_Env::Put_I32(Bad, Block_Slot(6, 58), 0x1000);  // no emission count in the spectrum word
    Env.Messages.clear();
    TCfg_Test_Env::Write(Env.Cfg_Path(), Bad);
    ASSERT_EQ(Disk_uti::Read_Cfg_File(), 0);
    EXPECT_EQ(Env.Messages, std::vector<String>{"parameter out of range: Nb sequences, PRF, FFT emissions"});
    EXPECT_EQ(TCfg_Test_Env::Read(Env.Cfg_Path()), Own);
  }
  // Random records behind the right version: whatever they hold, the file read is in
  // range, the next read finds nothing to reset, and the file stays as it is.
  std::mt19937 Rng(47);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE("random record " + std::to_string(i));
    std::vector<std::uint8_t> Bad = Good;
    for (std::size_t k = 4; k < 9228; ++k) Bad[k] = std::uint8_t(Rng());
    TCfg_Test_Env::Write(Env.Cfg_Path(), Bad);
    ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
    const std::vector<std::uint8_t> Repaired = TCfg_Test_Env::Read(Env.Cfg_Path());
    ASSERT_EQ(Repaired.size(), Good.size());
    EXPECT_TRUE(std::equal(Good.begin() + 9228, Good.end(), Repaired.begin() + 9228));  // the blocks untouched
    Env.Titles.clear();
    ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
    EXPECT_TRUE(Env.Titles.empty()) << Env.Messages.back();
    EXPECT_EQ(TCfg_Test_Env::Read(Env.Cfg_Path()), Repaired);
  }
}

// The setting record's own values (those that are neither block slots nor mode
// words) are checked against the one range each has, the range the controls that
// set them keep to: at either end they are kept without a word, one past either end
// the value alone takes its default and is named in the window's words. In setting 7
// of the factory file; the record's offsets are those of the file's layout. The
// ranges are written here: the record format is three bits (binary file, text file of
// all values, statistics file); the playback wait is the "ms" button's 1 to 100000,
// and 0, no wait, which files of earlier versions hold.
TEST_F(CfgDamaged, EachSettingValueIsCheckedAgainstItsOwnRange) {
  const struct {
    Parameter::TSetting_Field Field;
    std::size_t Offset;  // in the setting record
    std::int64_t Min, Max;
    const char* Words;   // as the window names it
  } Fields[] = {{Parameter::TSetting_Field::Record_Format, 584, 0, 7, "Record format"},
                {Parameter::TSetting_Field::Cine_Waiting_Time, 592, 0, 100'000, "Playback wait"}};
  int Count = 0;
  Parameter::Setting_Field_Ranges(Count);
  ASSERT_EQ(Count, static_cast<int>(std::size(Fields))) << "a setting value without its expected range here";
  const std::size_t S7 = 2600 + 6 * 596;
  for (const auto& F : Fields) {
    for (const std::int64_t Value : {F.Min - 1, F.Min, F.Max, F.Max + 1}) {
      SCOPED_TRACE(String(F.Words) + " = " + std::to_string(Value));
      const bool In = Value >= F.Min && Value <= F.Max;
      std::vector<std::uint8_t> B = Good;
      TCfg_Test_Env::Put_I32(B, S7 + F.Offset, std::int32_t(Value));
      Env.Titles.clear();
      Env.Messages.clear();
      Fuzz_Scratch::Remove_Backups_Of(Env.Cfg_Path());
      TCfg_Test_Env::Write(Env.Cfg_Path(), B);
      ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
      if (In) {
        EXPECT_TRUE(Env.Titles.empty()) << Env.Messages.front();
        EXPECT_EQ(TCfg_Test_Env::Read(Env.Cfg_Path()), B);
      } else {
        EXPECT_EQ(Env.Messages, std::vector<String>{"parameter out of range: " + String(F.Words)});
        EXPECT_EQ(TCfg_Test_Env::Read(Env.Cfg_Path()), Good);
      }
    }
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
  EXPECT_EQ(TCfg_Test_Env::Read(Env.Backup(File_Name)), Old);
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

namespace {

// A file with values out of range: the message comes with the window already where
// the file places it (not where it was drawn), and its words follow the count of
// values reset: "it" for one, "them" for several.
TEST_F(CfgDamaged, ResetMessageShowsOverThePlacedWindowInTheRightNumber) {
  std::vector<std::uint8_t> Placed = Good;
  TCfg_Test_Env::Put_I32(Placed, 8, 120);   // top
  TCfg_Test_Env::Put_I32(Placed, 12, 140);  // left
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::size_t, std::int32_t>> Damage;
    const char* Line_2;
  };
  const TCase Cases[] = {
      {"one value", {{Block_Slot(1, 5), 0}}, " the default is used for it"},
      {"one value in two settings", {{Block_Slot(1, 5), 0}, {Block_Slot(9, 5), -3}}, " the default is used for it"},
      {"two values", {{Block_Slot(1, 5), 0}, {Block_Slot(2, 14), 0}}, " the defaults are used for them"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<std::uint8_t> Bad = Placed;
    for (const auto& [Offset, Value] : C.Damage) TCfg_Test_Env::Put_I32(Bad, Offset, Value);
    TCfg_Test_Env::Write(Env.Cfg_Path(), Bad);
    Env.Applied_Count = 0;
    int Applied_At_Message = -1;
    TCfg_Window_Geometry Where{};
    const auto Record = Services::Info.Show_Info;
    Services::Info.Show_Info = [&](const String& T, const String& M1, const String& M2, const String& B1,
                                   const String& B2) {
      Applied_At_Message = Env.Applied_Count;
      Where = Env.Applied;
      return Record(T, M1, M2, B1, B2);
    };
    Env.Lines_2.clear();
    const int R = Disk_uti::Read_Cfg_File();
    Services::Info.Show_Info = Record;
    ASSERT_EQ(R, 0);
    ASSERT_EQ(Env.Lines_2.size(), 1u);
    EXPECT_EQ(Env.Lines_2[0].substr(0, std::string(C.Line_2).size()), C.Line_2) << Env.Lines_2[0];
    EXPECT_EQ(Applied_At_Message, 1) << "the window placed before the message";
    EXPECT_EQ(Where.Top, 120);
    EXPECT_EQ(Where.Left, 140);
    Fuzz_Scratch::Remove_Backups_Of(Env.Cfg_Path());
  }
}

}  // namespace
