// Files replaced through an exclusive temporary, appends that refuse links, and the
// removal of temporaries left by a killed writer.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "platform/win/Paths.h"
#include "platform/win/Safe_File.h"
#include "tests/temp_writers.h"

namespace {

class SafeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char Tmpl[] = "/tmp/orva_safe_XXXXXX";
    ASSERT_NE(mkdtemp(Tmpl), nullptr);
    Root = Tmpl;
    Victim = Root + "/victim.txt";  // a file of the user's that a link points at
    Put(Victim, "precious");
    SetUserDataDirectory(Root + "/data");  // where the writers note their temporaries
  }
  void TearDown() override {
    SetUserDataDirectory("");
    std::system(("rm -rf '" + Root + "'").c_str());
  }
  static void Put(const String& Path, const String& Text) { std::ofstream(Path, std::ios::binary) << Text; }
  static String Get(const String& Path) {
    std::ifstream In(Path, std::ios::binary);
    return String((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  }
  static bool Regular(const String& Path) {
    struct stat St {};
    return ::lstat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode);
  }
  std::set<String> Names() const {
    std::set<String> N;
    if (DIR* D = opendir(Root.c_str())) {
      while (const dirent* E = readdir(D))
        if (String(E->d_name) != "." && String(E->d_name) != "..") N.insert(E->d_name);
      closedir(D);
    }
    return N;
  }
  bool Replace(const String& Target, const String& Text) {
    TTemp_File T;
    return Create_Temp_Beside(Target, T) && Write_Temp(T, Text.data(), Text.size()) && Commit_Temp(T, Target);
  }
  String Root, Victim;
};

TEST_F(SafeFile, ReplacesTheTargetThroughANewTemporary) {
  const String Target = Root + "/ORVACFG.BIN";
  ASSERT_TRUE(Replace(Target, "first"));
  ASSERT_TRUE(Replace(Target, "second"));
  EXPECT_EQ(Get(Target), "second");
  EXPECT_EQ(Names(), (std::set<String>{"ORVACFG.BIN", "victim.txt"}));  // no temporary left
}

// Links planted at the name earlier versions used for the temporary, and at the target
// itself: neither is followed; the target becomes a regular file.
TEST_F(SafeFile, PlantedLinksAreNeverFollowed) {
  const String Target = Root + "/ORVACFG.BIN";
  ASSERT_EQ(::symlink(Victim.c_str(), (Target + ".tmp").c_str()), 0);
  ASSERT_TRUE(Replace(Target, "config"));
  EXPECT_EQ(Get(Victim), "precious");
  EXPECT_TRUE(Regular(Target));

  const String Linked = Root + "/linked.bin";
  ASSERT_EQ(::symlink(Victim.c_str(), Linked.c_str()), 0);
  ASSERT_TRUE(Replace(Linked, "new"));
  EXPECT_EQ(Get(Victim), "precious");
  EXPECT_TRUE(Regular(Linked));
  EXPECT_EQ(Get(Linked), "new");
}

TEST_F(SafeFile, AFailedCommitLeavesTheTargetAndNoTemporary) {
  // A directory where the file should be: the rename fails, the cause is kept.
  const String Target = Root + "/dir.bin";
  ASSERT_EQ(::mkdir(Target.c_str(), 0755), 0);
  TTemp_File T;
  ASSERT_TRUE(Create_Temp_Beside(Target, T));
  ASSERT_TRUE(Write_Temp(T, "x", 1));
  EXPECT_FALSE(Commit_Temp(T, Target));
  EXPECT_EQ(T.Error, EISDIR);
  EXPECT_EQ(Names(), (std::set<String>{"dir.bin", "victim.txt"}));
  // A folder that does not exist: no temporary can be made.
  EXPECT_FALSE(Create_Temp_Beside(Root + "/none/file.bin", T));
  EXPECT_EQ(T.Error, ENOENT);
  // A discarded temporary goes.
  ASSERT_TRUE(Create_Temp_Beside(Root + "/x.bin", T));
  Discard_Temp(T);
  EXPECT_EQ(Names(), (std::set<String>{"dir.bin", "victim.txt"}));
}

// Only what a writer of the program made and left when it was killed goes: a file
// merely named like a temporary (the user's own, old file time, a link, a folder, the
// names of earlier versions) stays, and so does a temporary a writer still holds,
// however far its file time lags (a file server's clock). A folder's sweep takes
// the dead temporaries of any target there; the sweep at start, those of every folder.
TEST_F(SafeFile, OnlyTheTemporariesOfKilledWritersGo) {
  const String Target = Root + "/ORVACFG.BIN";
  Put(Target, "good");
  const String Killed = Temp_Writers::Temp_Of_Killed_Writer(Target);
  ASSERT_FALSE(Killed.empty());
  const String Other_Killed = Temp_Writers::Temp_Of_Killed_Writer(Root + "/OTHER.BIN");
  ASSERT_FALSE(Other_Killed.empty());
  ASSERT_EQ(::mkdir((Root + "/away").c_str(), 0755), 0);
  const String Away_Killed = Temp_Writers::Temp_Of_Killed_Writer(Root + "/away/run.BDD");
  ASSERT_FALSE(Away_Killed.empty());
  TTemp_File Held;
  ASSERT_TRUE(Create_Temp_Beside(Target, Held));
  ASSERT_TRUE(Write_Temp(Held, "saving", 6));
  const std::vector<String> Foreign = {Target + ".~orva-Us3rAb.tmp", Target + ".tmp", Target + ".~Ab3xYz.tmp",
                                       Target + ".bak"};
  for (const String& F : Foreign) Put(F, "the user's");
  ASSERT_EQ(::symlink(Victim.c_str(), (Target + ".~orva-Qq9Qq9.tmp").c_str()), 0);
  ASSERT_EQ(::mkdir((Target + ".~orva-Dir000.tmp").c_str(), 0755), 0);
  // Every file time an hour back, the held temporary's too.
  for (const String& F : Names()) {
    const timespec Back[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (Root + "/" + F).c_str(), Back, AT_SYMLINK_NOFOLLOW), 0) << F;
  }

  EXPECT_EQ(Remove_Stale_Temps(Target), 1);
  EXPECT_FALSE(Regular(Killed));
  EXPECT_TRUE(Regular(Other_Killed));
  EXPECT_EQ(Remove_Stale_Temps_In(Root), 1);
  EXPECT_FALSE(Regular(Other_Killed));
  EXPECT_TRUE(Regular(Away_Killed));
  EXPECT_EQ(Remove_Stale_Temps_Everywhere(), 1);
  EXPECT_FALSE(Regular(Away_Killed));
  for (const String& F : Foreign) EXPECT_EQ(Get(F), "the user's") << F;
  EXPECT_EQ(Get(Victim), "precious");
  struct stat St {};
  EXPECT_EQ(::lstat((Target + ".~orva-Qq9Qq9.tmp").c_str(), &St), 0);
  EXPECT_EQ(::lstat((Target + ".~orva-Dir000.tmp").c_str(), &St), 0);
  // The held temporary is whole and becomes the file.
  EXPECT_TRUE(Regular(Held.Path));
  ASSERT_TRUE(Commit_Temp(Held, Target));
  EXPECT_EQ(Get(Target), "saving");
  // Nothing is left of the writers' notes.
  EXPECT_NE(::lstat((Root + "/data/Temporaries").c_str(), &St), 0);
}

// A noted temporary whose name now holds another file (the user's, moved there after
// the writer was killed) is not the writer's any more: the sweep leaves it, whatever
// the sweep that looks, and forgets the note.
TEST_F(SafeFile, ANotedTemporaryReplacedByAnotherFileStays) {
  const String Target = Root + "/ORVACFG.BIN";
  const String Killed = Temp_Writers::Temp_Of_Killed_Writer(Target);
  ASSERT_FALSE(Killed.empty());
  // Made while the noted file still exists, so it cannot take its inode number.
  const String Other = Root + "/other.bin";
  Put(Other, "the user's");
  ASSERT_EQ(::rename(Other.c_str(), Killed.c_str()), 0);
  EXPECT_EQ(Remove_Stale_Temps(Target), 0);
  EXPECT_EQ(Remove_Stale_Temps_In(Root), 0);
  EXPECT_EQ(Remove_Stale_Temps_Everywhere(), 0);
  EXPECT_EQ(Get(Killed), "the user's") << "the sweep removed a file the writer never made";
  struct stat St {};
  EXPECT_NE(::lstat((Root + "/data/Temporaries").c_str(), &St), 0) << "the note of the replaced temporary was kept";
}

// Two copies of the program in one folder: the second's start sweeps while the first
// writes its exit save; the save is left to finish and becomes the file.
TEST_F(SafeFile, AWriterInAnotherProcessKeepsItsTemporary) {
  const String Target = Root + "/ORVACFG.BIN";
  Put(Target, "before");
  Temp_Writers::TWriter_At_Work First(Target, "first copy's settings");
  ASSERT_FALSE(First.Temp().empty());
  const timespec Back[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, First.Temp().c_str(), Back, 0), 0);
  EXPECT_EQ(Remove_Stale_Temps(Target), 0);
  EXPECT_EQ(Remove_Stale_Temps_In(Root), 0);
  EXPECT_EQ(Remove_Stale_Temps_Everywhere(), 0);
  EXPECT_TRUE(Regular(First.Temp()));
  ASSERT_TRUE(First.Finish());
  EXPECT_EQ(Get(Target), "first copy's settings");
}

TEST_F(SafeFile, AppendRefusesALinkAndAnythingButAFile) {
  const String Log = Root + "/Error_Log.txt";
  ASSERT_TRUE(Append_No_Follow(Log, "one\r\n", 5));
  ASSERT_TRUE(Append_No_Follow(Log, "two\r\n", 5));
  EXPECT_EQ(Get(Log), "one\r\ntwo\r\n");

  const String Linked = Root + "/Linked_Log.txt";
  ASSERT_EQ(::symlink(Victim.c_str(), Linked.c_str()), 0);
  EXPECT_FALSE(Append_No_Follow(Linked, "line", 4));
  EXPECT_EQ(Get(Victim), "precious");

  const String Fifo = Root + "/fifo";
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  EXPECT_FALSE(Append_No_Follow(Fifo, "line", 4));  // no hang on a pipe without reader
  EXPECT_FALSE(Append_No_Follow(Root, "line", 4));
}

}  // namespace
