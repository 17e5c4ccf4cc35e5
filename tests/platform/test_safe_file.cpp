// Files replaced through an exclusive temporary, appends that refuse links, and the
// removal of temporaries left by a killed writer.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/win/Safe_File.h"

namespace {

class SafeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char Tmpl[] = "/tmp/orva_safe_XXXXXX";
    ASSERT_NE(mkdtemp(Tmpl), nullptr);
    Root = Tmpl;
    Victim = Root + "/victim.txt";  // a file of the user's that a link points at
    Put(Victim, "precious");
  }
  void TearDown() override { std::system(("rm -rf '" + Root + "'").c_str()); }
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

TEST_F(SafeFile, StaleTemporariesAreRemovedAndNothingElse) {
  const String Target = Root + "/ORVACFG.BIN";
  Put(Target, "good");
  Put(Target + ".tmp", "old style");
  Put(Target + ".~Ab3xYz.tmp", "killed save");
  ASSERT_EQ(::symlink(Victim.c_str(), (Target + ".~Qq9Qq9.tmp").c_str()), 0);
  Put(Target + ".bak", "backup");
  Put(Target + ".~toolongname.tmp", "not ours");
  Put(Root + "/OTHER.BIN.~Ab3xYz.tmp", "another file's");
  ASSERT_EQ(::mkdir((Target + ".~Dir000.tmp").c_str(), 0755), 0);
  EXPECT_EQ(Remove_Stale_Temps(Target), 3);
  EXPECT_EQ(Names(), (std::set<String>{"ORVACFG.BIN", "ORVACFG.BIN.bak", "ORVACFG.BIN.~toolongname.tmp",
                                       "ORVACFG.BIN.~Dir000.tmp", "OTHER.BIN.~Ab3xYz.tmp", "victim.txt"}));
  EXPECT_EQ(Get(Victim), "precious");
  EXPECT_EQ(Get(Target), "good");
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
