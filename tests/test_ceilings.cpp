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

#include "platform/vcl/Forms.h"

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
// run what they held at its start: a test that writes there works in a temporary
// folder of its own instead.
class TFolders_Kept : public ::testing::Environment {
 public:
  void SetUp() override {
    std::error_code Ec;
    Folders.clear();
    for (const std::filesystem::path& F :
         {std::filesystem::current_path(Ec), std::filesystem::read_symlink("/proc/self/exe", Ec).parent_path()}) {
      std::error_code E2;
      const std::filesystem::path C = std::filesystem::weakly_canonical(F, E2);
      if (!C.empty() && std::find(Folders.begin(), Folders.end(), C) == Folders.end()) Folders.push_back(C);
    }
    Before = Listing();
  }
  void TearDown() override {
    for (const std::string& Name : Listing())
      if (Before.count(Name) == 0) ADD_FAILURE() << "the tests left " << Name;
  }

 private:
  std::set<std::string> Listing() const {
    std::set<std::string> Names;
    for (const std::filesystem::path& F : Folders) {
      std::error_code Ec;
      for (std::filesystem::directory_iterator It(F, Ec), End; !Ec && It != End; It.increment(Ec))
        Names.insert(It->path().string());
    }
    return Names;
  }
  std::vector<std::filesystem::path> Folders;
  std::set<std::string> Before;
};

::testing::Environment* const Folders_Kept = ::testing::AddGlobalTestEnvironment(new TFolders_Kept);

}  // namespace
