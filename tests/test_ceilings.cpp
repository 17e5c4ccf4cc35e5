// Ceilings of every test program: a scripted wait that nothing answers (a panel
// waiting for a button no script presses) fails the test, saying so, and ends
// instead of spinning for ever. And the folders a run must leave as it found them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

#include "platform/vcl/Forms.h"
#include "tests/folders_kept.h"

namespace {

// Far more pump points than any scripted wait of the tests answers within.
constexpr long Pump_Ceiling = 1'000'000;

const bool Pump_Ceiling_Set = [] {
  TApplication::SetPumpCeiling({Pump_Ceiling, [](long Points) {
                                  ADD_FAILURE() << "a wait went on for " << Points
                                                << " scripted pump points without an answer";
                                }});
  return true;
}();

// The working folder and the program's folder (where the program writes its
// configuration, error log and probe database beside itself) hold at the end of the
// run what they held at its start, but for the build's own outputs: a test that
// writes there works in a temporary folder of its own instead. What is left is named
// with the test it appeared in.
std::vector<std::filesystem::path> Kept_Folders() {
  std::vector<std::filesystem::path> Folders;
  std::error_code Ec;
  for (const std::filesystem::path& F :
       {std::filesystem::current_path(Ec), std::filesystem::read_symlink("/proc/self/exe", Ec).parent_path()}) {
    std::error_code E2;
    const std::filesystem::path C = std::filesystem::weakly_canonical(F, E2);
    if (!C.empty() && std::find(Folders.begin(), Folders.end(), C) == Folders.end()) Folders.push_back(C);
  }
  return Folders;
}

// Tells the watch where each test begins and ends.
class TTests_Watched : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { Watch.Test_Starts(); }
  void OnTestEnd(const ::testing::TestInfo& T) override {
    Watch.Test_Ends(std::string(T.test_suite_name()) + "." + T.name());
  }
  Folders_Kept::TFolder_Watch Watch{Kept_Folders()};
};

class TFolders_Kept : public ::testing::Environment {
 public:
  explicit TFolders_Kept(TTests_Watched* Tests) : Tests(Tests) {}
  void SetUp() override { Tests->Watch.Start(); }
  void TearDown() override {
    for (const std::string& Left : Tests->Watch.Left()) ADD_FAILURE() << Left;
  }

 private:
  TTests_Watched* Tests;  // owned by the listeners' list, which outlives the run
};

// The run's own home folder, empty at its start: the file panels open on the home
// folder when no data folder is set, and what the operator keeps there (a recording
// stored by hand) must not choose a file for a test. Removed with what the tests left
// in it when the run ends.
class TPrivate_Home : public ::testing::Environment {
 public:
  void SetUp() override {
    std::error_code Ec;
    Home.clear();
    std::string Pattern = (std::filesystem::temp_directory_path(Ec) / "orva_home_XXXXXX").string();
    if (::mkdtemp(Pattern.data()) == nullptr) return;
    Home = Pattern;
    if (const char* Was = std::getenv("HOME")) Home_Before = Was;
    ::setenv("HOME", Home.c_str(), 1);
  }
  void TearDown() override {
    if (Home.empty()) return;
    if (Home_Before.empty())
      ::unsetenv("HOME");
    else
      ::setenv("HOME", Home_Before.c_str(), 1);
    std::error_code Ec;
    std::filesystem::remove_all(Home, Ec);
  }

 private:
  std::string Home, Home_Before;
};

::testing::Environment* const Private_Home = ::testing::AddGlobalTestEnvironment(new TPrivate_Home);

const bool Folders_Watched = [] {
  auto* Tests = new TTests_Watched;
  ::testing::UnitTest::GetInstance()->listeners().Append(Tests);
  ::testing::AddGlobalTestEnvironment(new TFolders_Kept(Tests));
  return true;
}();

}  // namespace
