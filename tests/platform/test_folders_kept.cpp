// The watch over the folders a test run must leave as it found them: what a test
// leaves is named with that test, what appears between tests (another program
// writing there) is named as such, and what the build writes beside the test
// programs is none of the run's, a program a linker is still writing included.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "tests/folders_kept.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& P, bool Executable = false) {
  std::ofstream(P) << "x";
  if (Executable) fs::permissions(P, fs::perms::owner_exec, fs::perm_options::add);
}

TEST(Folders_Kept, WhatIsLeftIsNamedWithItsTestAndTheBuildsOutputsAreNone) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const fs::path D = Dir.path().toStdString();
  Write(D / "there_before.txt");
  Folders_Kept::TFolder_Watch Watch({D});
  Watch.Start();
  Watch.Test_Starts();
  Write(D / "left_by_a.txt");
  Watch.Test_Ends("Suite.A");
  // Between two tests: the build links a program, writes its CTest scripts and its
  // generators' folder; another program writes a file.
  Write(D / "test_other", true);
  Write(D / "test_other[1]_tests.cmake");
  fs::create_directory(D / "test_other_autogen");
  fs::create_directory(D / "CMakeFiles");
  Write(D / "from_elsewhere.log");
  Watch.Test_Starts();
  fs::create_directory(D / "folder_of_b");
  Write(D / "gone_again.txt");
  fs::remove(D / "gone_again.txt");
  Watch.Test_Ends("Suite.B");
  EXPECT_EQ(Watch.Left(), std::vector<std::string>({"Suite.B left " + (D / "folder_of_b").string(),
                                                    "outside any test left " + (D / "from_elsewhere.log").string(),
                                                    "Suite.A left " + (D / "left_by_a.txt").string()}));
}

// A program the build links beside the test programs while a test runs: the linker
// (a process of the command name "ld") holds the file open, not executable yet, when
// the run ends. It is none of the test's; a file the test left in the same folder is
// still named with the test, and so is the unfinished program once no linker holds it
// (nothing would make it executable then).
TEST(Folders_Kept, AProgramALinkerIsWritingIsNoneOfTheTests) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const fs::path D = Dir.path().toStdString();
  const std::string Program = (D / "test_other").string();
  Folders_Kept::TFolder_Watch Watch({D});
  Watch.Start();
  Watch.Test_Starts();
  // The linker: it creates the program, writes into it, says so and keeps it open
  // until told to end (its end of the pipe closed).
  int Ready[2], Go[2];
  ASSERT_EQ(::pipe(Ready), 0);
  ASSERT_EQ(::pipe(Go), 0);
  const pid_t Linker = ::fork();
  ASSERT_GE(Linker, 0);
  if (Linker == 0) {
    ::prctl(PR_SET_NAME, "ld");
    ::close(Ready[0]);
    ::close(Go[1]);
    const int Fd = ::open(Program.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    char Byte = Fd >= 0 && ::write(Fd, "\x7f" "ELF", 4) == 4 ? 'y' : 'n';
    if (::write(Ready[1], &Byte, 1) == 1) (void)!::read(Go[0], &Byte, 1);
    ::_exit(0);
  }
  ::close(Ready[1]);
  ::close(Go[0]);
  struct TLinker_Ended {
    int Go, Ready;
    pid_t Pid;
    bool Ended = false;
    void End() {
      if (Ended) return;
      Ended = true;
      ::close(Go);
      ::close(Ready);
      int Status = 0;
      ::waitpid(Pid, &Status, 0);
    }
    ~TLinker_Ended() { End(); }
  } Linking{Go[1], Ready[0], Linker};
  char Byte = 0;
  ASSERT_EQ(::read(Ready[0], &Byte, 1), 1);
  ASSERT_EQ(Byte, 'y') << "the linker could not write " << Program;
  Write(D / "left_by_the_test.txt");
  Watch.Test_Ends("Suite.Linking");
  EXPECT_EQ(Watch.Left(), std::vector<std::string>({"Suite.Linking left " + (D / "left_by_the_test.txt").string()}));
  Linking.End();
  EXPECT_EQ(Watch.Left(), std::vector<std::string>({"Suite.Linking left " + (D / "left_by_the_test.txt").string(),
                                                    "Suite.Linking left " + Program}));
}

// The names a linker runs under, and names that are not a linker's.
TEST(Folders_Kept, LinkerNames) {
  for (const char* Name : {"ld", "ld.bfd", "ld.gold", "ld.lld", "ld.lld-14", "x86_64-linux-gnu-ld.bfd",
                           "x86_64-linux-gnu-ld", "lld", "mold", "collect2"})
    EXPECT_TRUE(Folders_Kept::Linker_Name(Name)) << Name;
  for (const char* Name : {"", "ldd", "old", "test_window", "bold", "ld.so", "cc1plus", "ninja"})
    EXPECT_FALSE(Folders_Kept::Linker_Name(Name)) << Name;
}

}  // namespace
