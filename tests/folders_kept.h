// What a test run leaves in the folders it must keep as it found them (the working
// folder and the test program's own): every entry that was not there at the start,
// less what the build itself writes beside the test programs (other test programs,
// also while a linker is still writing them, and their CTest scripts, CMake's and the
// code generators' folders), each named with the test during which it appeared
// ("outside any test" for what came between tests, from the run's start and end or
// from another program).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace Folders_Kept {

// A linker's command name: the plain one, a versioned one ("ld.lld-14") or a target's
// ("x86_64-linux-gnu-ld.bfd").
inline bool Linker_Name(const std::string& Name) {
  for (const std::string L : {"ld", "ld.bfd", "ld.gold", "ld.lld", "lld", "ld64.lld", "mold", "collect2"}) {
    if (Name == L || Name.rfind(L + "-", 0) == 0) return true;
    const std::string Tail = "-" + L;
    if (Name.size() > Tail.size() && Name.compare(Name.size() - Tail.size(), Tail.size(), Tail) == 0) return true;
  }
  return false;
}

// A file that a linker (another process, by its command name or its program's) holds
// open: a program the build is linking beside the test programs, not executable until
// the linker is done with it. Read from /proc; false where there is none.
inline bool Being_Linked(const std::filesystem::path& P) {
  namespace fs = std::filesystem;
  std::error_code Ec;
  const fs::path Target = fs::weakly_canonical(P, Ec);
  if (Ec) return false;
  const std::string Self = std::to_string(::getpid());
  for (fs::directory_iterator Proc("/proc", Ec), End; !Ec && Proc != End; Proc.increment(Ec)) {
    const std::string Pid = Proc->path().filename().string();
    if (Pid.empty() || Pid.find_first_not_of("0123456789") != std::string::npos || Pid == Self) continue;
    std::string Command;
    std::getline(std::ifstream(Proc->path() / "comm"), Command);
    std::error_code E;
    const std::string Program = fs::read_symlink(Proc->path() / "exe", E).filename().string();
    if (!Linker_Name(Command) && !Linker_Name(Program)) continue;
    for (fs::directory_iterator Fd(Proc->path() / "fd", E), Fd_End; !E && Fd != Fd_End; Fd.increment(E)) {
      std::error_code E2;
      if (fs::read_symlink(Fd->path(), E2) == Target) return true;
    }
  }
  return false;
}

// The build's own outputs beside the test programs: CMake's folders and scripts, the
// code generators' folders, and programs (an executable file, or one a linker is
// still writing: a test program or tool the build links while the tests run).
inline bool Build_Output(const std::filesystem::path& P) {
  const std::string Name = P.filename().string();
  const auto Ends = [&Name](const std::string& End) {
    return Name.size() >= End.size() && Name.compare(Name.size() - End.size(), End.size(), End) == 0;
  };
  std::error_code Ec;
  const std::filesystem::file_status S = std::filesystem::symlink_status(P, Ec);
  if (std::filesystem::is_directory(S)) return Name == "CMakeFiles" || Ends("_autogen");
  if (Ends(".cmake")) return true;
  if (!std::filesystem::is_regular_file(S)) return false;
  return (S.permissions() & std::filesystem::perms::owner_exec) != std::filesystem::perms::none || Being_Linked(P);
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
