// The watch over the folders a test run must leave as it found them: what a test
// leaves is named with that test, what appears between tests (another program
// writing there) is named as such, and what the build writes beside the test
// programs is none of the run's.
#include <gtest/gtest.h>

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

}  // namespace
