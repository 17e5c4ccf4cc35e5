// Hostile configuration files and folders: values out of range in the parameter
// blocks, links planted at the names the program writes, a folder in the file's
// place, a killed save's temporary, a disk that refuses the save.
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <random>

#include "cfg_fixture.h"
#include "tests/temp_writers.h"
#include "state/Parameter.h"
#include "state/Parameter_Ranges.h"

using namespace Orva_Data;

namespace {

constexpr std::size_t Record = 9228, Block = 1024;

class CfgHostile : public ::testing::Test {
 protected:
  void SetUp() override {
    Env.Start();
    TCfg_Test_Env::Use_Model(5000, 16);
    File_Name = Env.Cfg_Path();
    ASSERT_EQ(Disk_uti::Create_Default_Cfg_File(), 0);
    Good = TCfg_Test_Env::Read(Env.Cfg_Path());
  }
  void TearDown() override { Env.Stop(); }
  static std::size_t Slot_Offset(int Setting, int Channel, int Slot) {
    return Record + (std::size_t(Setting - 1) * 16 + std::size_t(Channel - 1)) * Block + std::size_t(Slot) * 4;
  }
  bool Logged(const String& Part) const {
    for (const String& L : Env.Log_Lines)
      if (L.find(Part) != String::npos) return true;
    return false;
  }
  static bool Regular(const String& Path) {
    struct stat St {};
    return ::lstat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode);
  }
  TCfg_Test_Env Env;
  std::vector<std::uint8_t> Good;
};

// One slot at an extreme in setting 1, channel 1 (the block the start-up runs) or in
// another setting and channel: that slot alone takes the model's default, the file as
// it was is set aside, the repaired file takes its place, the message names the value
// in the window's words and the log line the setting, channel, slot and value.
TEST_F(CfgHostile, SlotsOutOfRangeTakeTheirDefaultAlone) {
  struct TCase {
    int Slot;
    Integer Value;
    const char* Name;
  };
  std::vector<TCase> Cases;
  for (const auto& [Slot, Name] : std::vector<std::pair<int, const char*>>{{14, "Nprf"},
                                                                          {17, "Nstb"},
                                                                          {13, "Nb_Gates"},
                                                                          {5, "Prf_Periode_us"},
                                                                          {19, "Sound_Speed"},
                                                                          {0, "Freq_Emi"},
                                                                          {31, "Measured_Data"},
                                                                          {63, "Tr_Data_Emi_Indice"},
                                                                          {64, "Tr_Data_Rec_Indice"}})
    for (const Integer V : {Integer{0}, Integer{-1}, Integer{INT_MAX}})
      if (Parameter::In_Para_Range(Slot, V) == false) Cases.push_back({Slot, V, Name});
  ASSERT_GE(Cases.size(), 20u);
  std::vector<Integer> Defaults(Good.size() / 4);
  std::memcpy(Defaults.data(), Good.data(), Good.size() / 4 * 4);
  int n = 0;
  for (const TCase& C : Cases) {
    const int Setting = 1 + n % 10, Channel = 1 + (n * 7) % 16;
    ++n;
    SCOPED_TRACE(String(C.Name) + " = " + std::to_string(C.Value) + " in setting " + std::to_string(Setting) +
                 " channel " + std::to_string(Channel));
    Env.Titles.clear();
    Env.Messages.clear();
    Env.Log_Lines.clear();
    std::vector<std::uint8_t> Bad = Good;
    TCfg_Test_Env::Put_I32(Bad, Slot_Offset(Setting, Channel, C.Slot), C.Value);
    TCfg_Test_Env::Put_I32(Bad, Slot_Offset(Setting, Channel, 2), 321);  // User_Depth, legal: kept
    TCfg_Test_Env::Write(Env.Cfg_Path(), Bad);
    ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
    const String What = "setting " + std::to_string(Setting) + ", channel " + std::to_string(Channel) + ": " +
                        C.Name + " = " + std::to_string(C.Value);
    ASSERT_EQ(Env.Titles, std::vector<String>{"Configuration file error"});
    EXPECT_EQ(Env.Messages[0], "parameter out of range: " + Parameter::Para_Slot_Words(C.Slot));
    EXPECT_TRUE(Logged(What)) << What;
    EXPECT_EQ(TCfg_Test_Env::Read(Env.Backup()), Bad);
    // The repaired file is the file read but for the damaged slot, which holds the
    // factory file's value.
    std::vector<std::uint8_t> Expected = Bad;
    TCfg_Test_Env::Put_I32(Expected, Slot_Offset(Setting, Channel, C.Slot),
                           TCfg_Test_Env::I32(Good, Slot_Offset(Setting, Channel, C.Slot)));
    EXPECT_EQ(TCfg_Test_Env::Read(Env.Cfg_Path()), Expected);
    const std::size_t At = (std::size_t(Setting - 1) * 16 + std::size_t(Channel - 1)) * Para_Block_Size;
    EXPECT_EQ(Settings_Channels_Para_Fct[At + std::size_t(C.Slot)], TCfg_Test_Env::I32(Good, Slot_Offset(Setting, Channel, C.Slot)));
    EXPECT_EQ(Settings_Channels_Para_Fct[At + 2], 321);
    Fuzz_Scratch::Remove_Backups_Of(Env.Cfg_Path());
  }
}

// Random blocks behind a valid version and size: every block is checked, the file
// is repaired once and then reads without a message.
TEST_F(CfgHostile, RandomBlocksAreReplaced) {
  std::mt19937 Rng(18);
  std::vector<std::uint8_t> Bad = Good;
  for (std::size_t i = Record; i < Record + 10 * 16 * Block; ++i) Bad[i] = std::uint8_t(Rng());
  TCfg_Test_Env::Write(Env.Cfg_Path(), Bad);
  ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
  EXPECT_EQ(Env.Titles, std::vector<String>{"Configuration file error"});
  EXPECT_EQ(TCfg_Test_Env::Read(Env.Backup()), Bad);
  for (std::size_t b = 0; b < 160; ++b) {
    int Slot = 0;
    EXPECT_TRUE(Parameter::Check_Para_Block(&Settings_Channels_Para_Fct[b * Para_Block_Size], Slot)) << b;
  }
  Env.Titles.clear();
  ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
  EXPECT_TRUE(Env.Titles.empty());
}

// The run-wide copies in the setting records: a recording block of 2^31 - 1 profiles
// and a trigger wait of -1 ms take their factory values, each logged; one message
// names both in the window's words.
TEST_F(CfgHostile, SettingCountsOutOfRangeTakeTheFactoryValues) {
  std::vector<std::uint8_t> Bad = Good;
  const std::size_t S3 = 2600 + 2 * 596;
  TCfg_Test_Env::Put_I32(Bad, S3 + 580, INT_MAX);  // Nb_Profiles_Max_In_Block
  TCfg_Test_Env::Put_I32(Bad, S3 + 576, -1);       // Trigger_Wait_ms
  TCfg_Test_Env::Write(Env.Cfg_Path(), Bad);
  ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
  EXPECT_EQ(Orva_Cfg.Para_Setting[2].Nb_Profiles_Max_In_Block, 100);
  EXPECT_EQ(Orva_Cfg.Para_Setting[2].Trigger_Wait_ms, 0);
  EXPECT_TRUE(Logged("setting 3: Nb_Profiles_Max_In_Block = 2147483647"));
  EXPECT_TRUE(Logged("setting 3: Trigger_Wait_ms = -1"));
  EXPECT_EQ(Env.Titles, std::vector<String>{"Configuration file error"});
  EXPECT_EQ(Env.Messages, std::vector<String>{"parameter out of range: Profiles in a block, After trigger wait"});
  EXPECT_EQ(TCfg_Test_Env::Read(Env.Backup()), Bad);
}

// Each refusal says what was wrong with the file.
TEST_F(CfgHostile, MessagesNameTheCause) {
  struct TCase {
    std::vector<std::uint8_t> Bytes;
    const char* Line;
  };
  std::vector<std::uint8_t> Other = Good;
  TCfg_Test_Env::Put_I32(Other, 0, 7020);
  std::vector<std::uint8_t> Garbage(Good.size() / 2, 0xA5);
  const TCase Cases[] = {
      {std::vector<std::uint8_t>(Good.begin(), Good.begin() + 5000), "the file is truncated"},
      {Other, "different software version"},
      {Garbage, "the file is not a configuration file"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Line);
    Env.Messages.clear();
    TCfg_Test_Env::Write(Env.Cfg_Path(), C.Bytes);
    ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
    EXPECT_EQ(Env.Messages, std::vector<String>{C.Line});
  }
}

// Links planted at the temporary name earlier versions used, at the configuration's
// own name and at "Error_Log.txt" point at a file of the user's: saving and logging
// never write through them; the configuration is a regular file.
TEST_F(CfgHostile, PlantedLinksAreNotFollowed) {
  const String Victim = Env.Root + "/victim";
  TCfg_Test_Env::Write(Victim, {'k', 'e', 'e', 'p'});
  ASSERT_EQ(::symlink(Victim.c_str(), (Env.Cfg_Path() + ".tmp").c_str()), 0);
  ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
  struct stat St {};
  ASSERT_EQ(::lstat((Env.Cfg_Path() + ".tmp").c_str(), &St), 0);  // not the program's: left alone
  EXPECT_TRUE(S_ISLNK(St.st_mode));
  EXPECT_EQ(Disk_uti::Save_Cfg_File(), 0);
  EXPECT_TRUE(Regular(Env.Cfg_Path()));
  std::remove(Env.Cfg_Path().c_str());
  ASSERT_EQ(::symlink(Victim.c_str(), Env.Cfg_Path().c_str()), 0);
  EXPECT_EQ(Disk_uti::Save_Cfg_File(), 0);
  EXPECT_TRUE(Regular(Env.Cfg_Path()));
  EXPECT_EQ(TCfg_Test_Env::Read(Env.Cfg_Path()).size(), Good.size());
  EXPECT_EQ(TCfg_Test_Env::Read(Victim), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
}

// A killed save's temporary beside the configuration is removed at start-up, never
// read; a folder standing at the file's name sends the file to the user data folder.
TEST_F(CfgHostile, StaleTemporaryAndFolderInPlace) {
  const String Stale = Temp_Writers::Temp_Of_Killed_Writer(Env.Cfg_Path(), String(Good.begin(), Good.begin() + 100));
  ASSERT_FALSE(Stale.empty());
  ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
  EXPECT_NE(::access(Stale.c_str(), F_OK), 0);
  EXPECT_TRUE(Env.Titles.empty());

  std::remove(Env.Cfg_Path().c_str());
  ASSERT_EQ(::mkdir(Env.Cfg_Path().c_str(), 0755), 0);
  ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
  EXPECT_EQ(File_Name, Env.User + "/" + Orva_Cfg_File_Name);
  EXPECT_EQ(Disk_uti::Save_Cfg_File(), 0);
  EXPECT_EQ(File_Name, Env.User + "/" + Orva_Cfg_File_Name);
  ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);  // found there at the next start
  EXPECT_EQ(File_Name, Env.User + "/" + Orva_Cfg_File_Name);
}

// Sets the file time of Path (a link itself) an hour back.
void Written_An_Hour_Ago(const String& Path) {
  struct timeval T[2];
  ::gettimeofday(&T[0], nullptr);
  T[0].tv_sec -= 3600;
  T[1] = T[0];
  ASSERT_EQ(::lutimes(Path.c_str(), T), 0) << Path;
}

// What writers killed in the last run left goes at the next start, wherever it lies:
// beside the configuration, in a folder the configuration names, in the home folder,
// in the user data folder, in a batch's destination that the configuration never came
// to name. A file of the user's merely named like a temporary, however old, another
// program's file and a link of the pattern stay.
TEST_F(CfgHostile, KilledWritersTemporariesGoAtStartWhereverTheyLie) {
  const std::vector<String> Folders = {Env.Prog, Env.Root + "/write1", Env.Home, Env.User, Env.Root + "/dest"};
  std::vector<String> Killed;
  for (const String& D : Folders) {
    ASSERT_TRUE(ForceDirectories(D)) << D;
    Killed.push_back(Temp_Writers::Temp_Of_Killed_Writer(D + "/run.BDD"));
    ASSERT_FALSE(Killed.back().empty()) << D;
    Written_An_Hour_Ago(Killed.back());  // in the last run
    TCfg_Test_Env::Write(D + "/run.BDD.~orva-Us3r0k.tmp", {'m', 'i', 'n', 'e'});
    TCfg_Test_Env::Write(D + "/notes.tmp", {'n'});
    ASSERT_EQ(::symlink("/dev/null", (D + "/link.BDD.~orva-Ll22Kk.tmp").c_str()), 0);
    for (const char* Name : {"run.BDD.~orva-Us3r0k.tmp", "notes.tmp", "link.BDD.~orva-Ll22Kk.tmp"})
      Written_An_Hour_Ago(D + "/" + Name);
  }
  std::vector<std::uint8_t> Cfg = Good;
  Cfg[2600 + 129] = std::uint8_t(Folders[1].size());  // setting 1: write folder
  std::memcpy(Cfg.data() + 2600 + 130, Folders[1].data(), Folders[1].size());
  TCfg_Test_Env::Write(Env.Cfg_Path(), Cfg);
  ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
  EXPECT_TRUE(Env.Titles.empty());
  for (std::size_t i = 0; i < Folders.size(); ++i) {
    SCOPED_TRACE(Folders[i]);
    EXPECT_NE(::access(Killed[i].c_str(), F_OK), 0);
    EXPECT_EQ(TCfg_Test_Env::Read(Folders[i] + "/run.BDD.~orva-Us3r0k.tmp"),
              (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));
    EXPECT_EQ(::access((Folders[i] + "/notes.tmp").c_str(), F_OK), 0);
    struct stat St {};
    EXPECT_EQ(::lstat((Folders[i] + "/link.BDD.~orva-Ll22Kk.tmp").c_str(), &St), 0);
  }
}

// Two copies of the program started from one folder: the second starts while the
// first is writing its exit save, whose file time lags an hour. The second's start
// leaves that save alone; it finishes and holds the first copy's settings.
TEST_F(CfgHostile, ASecondCopysStartLeavesTheFirstCopysExitSave) {
  TCfg_Test_Env::Write(Env.Cfg_Path(), Good);
  std::vector<std::uint8_t> First = Good;
  First[4] = 7;  // Current_Used_Setting of the first copy
  Temp_Writers::TWriter_At_Work Exit_Save(Env.Cfg_Path(), String(First.begin(), First.end()));
  ASSERT_FALSE(Exit_Save.Temp().empty());
  Written_An_Hour_Ago(Exit_Save.Temp());
  ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
  EXPECT_EQ(::access(Exit_Save.Temp().c_str(), F_OK), 0);
  ASSERT_TRUE(Exit_Save.Finish());
  EXPECT_EQ(TCfg_Test_Env::Read(Env.Cfg_Path()), First);
}

// A save that fails is logged with its cause: here the program folder holds a folder
// at the file's name and the user data folder lies below a file, so the file has no
// place to go (a full disk ends the same way, "No space left on device").
TEST_F(CfgHostile, FailedSaveIsLoggedWithItsCause) {
  ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
  Env.Log_Lines.clear();
  std::remove(Env.Cfg_Path().c_str());
  ASSERT_EQ(::mkdir(Env.Cfg_Path().c_str(), 0755), 0);
  TCfg_Test_Env::Write(Env.Root + "/plain", {'x'});
  SetUserDataDirectory(Env.Root + "/plain/user");
  EXPECT_EQ(Disk_uti::Save_Cfg_File(), 1);
  ASSERT_EQ(Env.Log_Lines.size(), 1u);
  EXPECT_EQ(Env.Log_Lines[0], "In Save_Cfg_File: " + Env.Root + "/plain/user/" + Orva_Cfg_File_Name + ": Not a directory");
}

}  // namespace

namespace {

// Special things at the configuration's name: a FIFO (whose opening would wait for a
// writer), a folder, a link loop, a link to /dev/zero. Each counts as no file: the
// defaults are used and written to the user data folder, the thing is left alone and
// named in the log. A sparse 4 GiB file is read no further than a configuration.
TEST_F(CfgHostile, SpecialAndHugeFilesAtTheNameGiveTheDefaults) {
  std::remove(Env.Cfg_Path().c_str());
  const String User = Env.User + "/" + Orva_Cfg_File_Name;
  auto Type = [](const String& P) {
    struct stat St {};
    return ::lstat(P.c_str(), &St) == 0 ? (St.st_mode & S_IFMT) : 0u;
  };
  const String Name = Orva_Cfg_File_Name;
  const struct {
    const char* Kind;
    std::function<int(const String&)> Plant;
  } Kinds[] = {
      {"FIFO", [](const String& P) { return ::mkfifo(P.c_str(), 0600); }},
      {"folder", [](const String& P) { return ::mkdir(P.c_str(), 0700); }},
      {"link loop", [&Name](const String& P) { return ::symlink(Name.c_str(), P.c_str()); }},
      {"link to /dev/zero", [](const String& P) { return ::symlink("/dev/zero", P.c_str()); }},
  };
  for (const auto& K : Kinds) {
    SCOPED_TRACE(K.Kind);
    ASSERT_EQ(K.Plant(Env.Cfg_Path()), 0);
    const auto Planted = Type(Env.Cfg_Path());
    Env.Log_Lines.clear();
    Env.Titles.clear();
    ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
    EXPECT_EQ(File_Name, User);
    EXPECT_EQ(TCfg_Test_Env::Read(User), Good);
    EXPECT_EQ(Type(Env.Cfg_Path()), Planted);
    EXPECT_TRUE(Logged("is not a regular file"));
    EXPECT_TRUE(Env.Titles.empty());
    std::system(("rm -rf '" + Env.Cfg_Path() + "' '" + User + "'").c_str());
  }
  // A hole of 4 GiB (not written): no configuration; kept aside, the defaults written.
  TCfg_Test_Env::Write(Env.Cfg_Path(), {});
  ASSERT_EQ(::truncate(Env.Cfg_Path().c_str(), std::int64_t{1} << 32), 0);
  ASSERT_EQ(Disk_uti::Load_Or_Create_Cfg_File(), 0);
  EXPECT_EQ(TCfg_Test_Env::Read(Env.Cfg_Path()), Good);
  struct stat St {};
  ASSERT_EQ(::stat(Env.Backup().c_str(), &St), 0);
  EXPECT_EQ(St.st_size, std::int64_t{1} << 32);
}

}  // namespace
