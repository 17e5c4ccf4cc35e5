// What a test run leaves in the folders it must keep as it found them (the working
// folder and the test program's own): every entry that was not there at the start,
// less what the build itself writes beside the test programs (other test programs
// and their CTest scripts, CMake's and the code generators' folders), each named with
// the test during which it appeared ("outside any test" for what came between tests,
// from the run's start and end or from another program).
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace Folders_Kept {

// The build's own outputs beside the test programs: CMake's folders and scripts, the
// code generators' folders, and programs (an executable file: a test program or tool
// the build links while the tests run).
inline bool Build_Output(const std::filesystem::path& P) {
  const std::string Name = P.filename().string();
  const auto Ends = [&Name](const std::string& End) {
    return Name.size() >= End.size() && Name.compare(Name.size() - End.size(), End.size(), End) == 0;
  };
  std::error_code Ec;
  const std::filesystem::file_status S = std::filesystem::symlink_status(P, Ec);
  if (std::filesystem::is_directory(S)) return Name == "CMakeFiles" || Ends("_autogen");
  if (Ends(".cmake")) return true;
  return std::filesystem::is_regular_file(S) &&
         (S.permissions() & std::filesystem::perms::owner_exec) != std::filesystem::perms::none;
}

class TFolder_Watch {
 public:
  explicit TFolder_Watch(const std::vector<std::filesystem::path>& Folders) : Folders(Folders) {}
  // The run starts: what the folders hold is theirs.
  void Start() {
    At_Start = Listing();
    Seen = At_Start;
    By_Test.clear();
  }
  // A test starts, or ends (what appeared meanwhile is that test's).
  void Test_Starts() { Note("outside any test"); }
  void Test_Ends(const std::string& Test) { Note(Test); }
  // The entries left at the end of the run, each with the test that left it.
  std::vector<std::string> Left() {
    Note("outside any test");
    std::vector<std::string> Out;
    for (const std::string& Name : Listing())
      if (At_Start.count(Name) == 0 && !Build_Output(Name)) Out.push_back(By_Test[Name] + " left " + Name);
    return Out;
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
  // What appeared since the last look is Who's.
  void Note(const std::string& Who) {
    for (const std::string& Name : Listing())
      if (Seen.insert(Name).second) By_Test[Name] = Who;
  }
  std::vector<std::filesystem::path> Folders;
  std::set<std::string> At_Start, Seen;
  std::map<std::string, std::string> By_Test;
};

}  // namespace Folders_Kept
