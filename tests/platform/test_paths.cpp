// File names: both separators, names resolved without case, beside-the-program
// placement, dialog filters.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>
#include <utime.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "platform/win/Paths.h"

namespace {

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/orva_paths_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Root = tmpl;
    for (const char* d : {"data", "Mixed", "Mixed/Sub", "prog", "user"}) ASSERT_TRUE(ForceDirectories(Root + "/" + d));
    for (const char* f : {"data/run1.bdd", "x.bdd", "Mixed/Sub/file.TXT"}) Write(Root + "/" + f, "old");
  }
  void TearDown() override {
    SetProgramDirectory("");
    SetUserDataDirectory("");
    std::system(("rm -rf '" + Root + "'").c_str());
  }
  static void Write(const String& Path, const String& Text) { std::ofstream(Path, std::ios::binary) << Text; }
  static String Read(const String& Path) {
    std::ifstream in(Path, std::ios::binary);
    return String((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static std::set<String> List(const String& Dir) {
    std::set<String> names;
    if (DIR* d = opendir(Dir.c_str())) {
      while (dirent* e = readdir(d))
        if (String(e->d_name) != "." && String(e->d_name) != "..") names.insert(e->d_name);
      closedir(d);
    }
    return names;
  }
  String Root;
};

TEST_F(PathsTest, ResolutionTable) {
  const struct { const char* typed; const char* resolved; } cases[] = {
      {"\\DATA\\Run1.BDD", "/data/run1.bdd"},       // the system's upper-cased directory
      {"\\X.BDD", "/x.bdd"},                        // ".BDD" finds "x.bdd"
      {"/mixed\\SUB/FILE.txt", "/Mixed/Sub/file.TXT"},
      {"\\DATA\\New.BDD", "/data/New.BDD"},         // a new file keeps the typed case
      {"\\NEWDIR\\Run1.BDD", "/NEWDIR/Run1.BDD"},   // below a missing level nothing is resolved
      {"\\\\data\\\\run1.bdd", "/data/run1.bdd"},   // doubled separators
      {"\\DATA\\", "/data/"},                       // a final separator stays
      {"/data/run1.bdd", "/data/run1.bdd"},         // exact names come back as they are
  };
  for (const auto& c : cases) EXPECT_EQ(ResolvePath(Root + c.typed), Root + c.resolved) << c.typed;
}

TEST_F(PathsTest, FileOperationsResolveNames) {
  EXPECT_TRUE(FileExists(Root + "\\DATA\\RUN1.bdd"));
  EXPECT_FALSE(FileExists(Root + "\\DATA"));  // a directory is not a file
  EXPECT_FALSE(FileExists(Root + "\\DATA\\run2.bdd"));
  EXPECT_TRUE(DirectoryExists(Root + "\\Data\\"));
  EXPECT_FALSE(DirectoryExists(Root + "\\X.BDD"));

  // New levels are created with the typed case, existing ones are reused.
  EXPECT_TRUE(ForceDirectories(Root + "\\DATA\\Year2024\\Day1"));
  EXPECT_TRUE(DirectoryExists(Root + "/data/Year2024/Day1"));
  EXPECT_EQ(List(Root).count("DATA"), 0u);

  // A file written under a temporary name replaces the old one, case resolved.
  Write(Root + "/data/run1.tmp", "new");
  EXPECT_TRUE(RenameFile(Root + "\\DATA\\RUN1.TMP", Root + "\\DATA\\RUN1.BDD"));
  EXPECT_EQ(Read(Root + "/data/run1.bdd"), "new");
  EXPECT_EQ(List(Root + "/data"), (std::set<String>{"run1.bdd", "Year2024"}));
  EXPECT_FALSE(RenameFile(Root + "\\DATA\\NONE.TMP", Root + "\\DATA\\RUN1.BDD"));

  EXPECT_TRUE(DeleteFile(Root + "\\X.BDD"));
  EXPECT_FALSE(FileExists(Root + "/x.bdd"));
  EXPECT_FALSE(DeleteFile(Root + "\\X.BDD"));
  EXPECT_FALSE(DeleteFile(Root + "\\DATA"));  // not a directory
}

TEST_F(PathsTest, OneFolderMadeAndRemovedByItsExactName) {
  // Made below a parent found without case, with the typed name; nothing made over a
  // name that exists in any case.
  EXPECT_TRUE(CreateDir(Root + "\\DATA\\New Folder"));
  EXPECT_EQ(List(Root + "/data"), (std::set<String>{"run1.bdd", "New Folder"}));
  EXPECT_FALSE(CreateDir(Root + "/data/new folder"));
  EXPECT_FALSE(CreateDir(Root + "/data/RUN1.BDD"));
  EXPECT_FALSE(CreateDir(Root + "/missing/level"));
  EXPECT_TRUE(NameExists(Root + "/DATA/NEW FOLDER"));
  EXPECT_TRUE(NameExists(Root + "/DATA/RUN1.BDD"));
  EXPECT_FALSE(NameExists(Root + "/data/Other"));

  // Removal takes the exact name only, and only an empty folder.
  EXPECT_FALSE(RemoveDir(Root + "/data/NEW FOLDER"));
  EXPECT_FALSE(RemoveDir(Root + "/data/run1.bdd"));
  EXPECT_FALSE(RemoveDir(Root + "/Mixed"));  // not empty
  EXPECT_TRUE(RemoveDir(Root + "/data/New Folder/"));
  EXPECT_EQ(List(Root + "/data"), (std::set<String>{"run1.bdd"}));
  EXPECT_FALSE(HomeDirectory().empty());
}

TEST_F(PathsTest, ModificationTime) {
  utimbuf T{1699953200, 1699953200};
  ASSERT_EQ(utime((Root + "/data/run1.bdd").c_str(), &T), 0);
  Int64 Seconds = 0;
  EXPECT_TRUE(FileModificationTime(Root + "\\DATA\\RUN1.BDD", Seconds));
  EXPECT_EQ(Seconds, 1699953200);
  EXPECT_FALSE(FileModificationTime(Root + "\\DATA\\RUN2.BDD", Seconds));
  EXPECT_FALSE(FileModificationTime(Root + "\\DATA", Seconds));
}

TEST(Paths, NamePieces) {
  EXPECT_EQ(ExtractFilePath("C:\\Orva\\Data\\run1.bdd"), "C:\\Orva\\Data\\");
  EXPECT_EQ(ExtractFilePath("/home/u/run1.bdd"), "/home/u/");
  EXPECT_EQ(ExtractFilePath("run1.bdd"), "");
  EXPECT_EQ(ExtractFileDir("/a/b/c.txt"), "/a/b");
  EXPECT_EQ(ExtractFileDir("/c.txt"), "/");
  EXPECT_EQ(ExtractFileName("DATA\\Run1.BDD"), "Run1.BDD");
  EXPECT_EQ(ExtractFileName("run1"), "run1");
  EXPECT_EQ(ExtractFileExt("DATA\\Run1.BDD"), ".BDD");
  EXPECT_EQ(ExtractFileExt("dir.x\\file"), "");  // a dot in a directory is no extension
  EXPECT_EQ(ExtractFileExt("a.b.c"), ".c");
  EXPECT_EQ(ChangeFileExt("DATA\\Run1.BDD", ".txt"), "DATA\\Run1.txt");
  EXPECT_EQ(ChangeFileExt("dir.x/file", ".bdd"), "dir.x/file.bdd");
  EXPECT_EQ(ChangeFileExt("a.bdd", ""), "a");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\a\\"), "C:\\a\\");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a//"), "/a");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
  EXPECT_EQ(ToNativePath("C:\\\\Orva\\Data/"), "C:/Orva/Data/");
}

TEST(Paths, ProgramAndUserDataDirectories) {
  const String prog = ProgramDirectory();
  ASSERT_FALSE(prog.empty());
  EXPECT_EQ(prog[0], '/');
  EXPECT_TRUE(FileExists(prog + "/test_platform"));  // this test program

  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const String saved = oldXdg ? oldXdg : "";
  setenv("XDG_DATA_HOME", "/xdg/share/", 1);
  EXPECT_EQ(UserDataDirectory(), "/xdg/share/Orva");
  setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
  EXPECT_EQ(UserDataDirectory(), String(std::getenv("HOME")) + "/.local/share/Orva");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(UserDataDirectory(), String(std::getenv("HOME")) + "/.local/share/Orva");
  if (oldXdg) setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST_F(PathsTest, BesideTheProgram) {
  SetProgramDirectory(Root + "/prog");
  SetUserDataDirectory(Root + "/user");
  // A writable program directory takes the files the program writes.
  EXPECT_EQ(BesideProgramForWrite("Error_Log.txt"), Root + "/prog/Error_Log.txt");
  // Reading looks in the user data directory first, then beside the program.
  EXPECT_EQ(BesideProgramForRead("ORVACFG_7021.BIN"), Root + "/prog/ORVACFG_7021.BIN");
  Write(Root + "/user/orvacfg_7021.bin", "cfg");
  EXPECT_EQ(BesideProgramForRead("ORVACFG_7021.BIN"), Root + "/user/orvacfg_7021.bin");

  // A program directory that cannot be written (here: one that is not there; an
  // installed program's directory is read-only) sends the writes to the user data
  // directory, created when missing.
  SetProgramDirectory(Root + "/installed");
  SetUserDataDirectory(Root + "/home/.local/share/Orva");
  EXPECT_EQ(BesideProgramForWrite("Error_Log.txt"), Root + "/home/.local/share/Orva/Error_Log.txt");
  EXPECT_TRUE(DirectoryExists(Root + "/home/.local/share/Orva"));
  if (geteuid() != 0) {  // permissions do not bind the super-user
    SetProgramDirectory(Root + "/prog");
    chmod((Root + "/prog").c_str(), 0555);
    EXPECT_EQ(BesideProgramForWrite("Error_Log.txt"), Root + "/home/.local/share/Orva/Error_Log.txt");
    chmod((Root + "/prog").c_str(), 0755);
  }
}

TEST(Paths, DialogFilters) {
  const struct { const char* filter; std::vector<std::pair<String, String>> pairs; } cases[] = {
      {"All files (*.*)|*.*", {{"All files (*.*)", "*.*"}}},
      {"Data (*.BDD)|*.BDD|Text|*.txt;*.csv|", {{"Data (*.BDD)", "*.BDD"}, {"Text", "*.txt;*.csv"}}},
      {"", {}},
      {"Only a description", {}},
  };
  for (const auto& c : cases) {
    const auto got = ParseFilter(c.filter);
    ASSERT_EQ(got.size(), c.pairs.size()) << c.filter;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Description, c.pairs[i].first);
      EXPECT_EQ(got[i].Mask, c.pairs[i].second);
    }
  }
}

}  // namespace

namespace {

// What stands at a name: only a regular file (links followed) exists as a file and
// opens for reading; a FIFO, a folder, a link loop, a dangling link and a device are
// special, refused at once (opening the FIFO would wait for a writer for ever).
TEST_F(PathsTest, OnlyRegularFilesOpenForReading) {
  ASSERT_EQ(::mkfifo((Root + "/fifo.bdd").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("loop.bdd", (Root + "/loop.bdd").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (Root + "/dangling.bdd").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", (Root + "/zero.bdd").c_str()), 0);
  ASSERT_EQ(::symlink("x.bdd", (Root + "/link.bdd").c_str()), 0);
  const struct {
    const char* Name;
    bool File, Special;
  } Cases[] = {
      {"/x.bdd", true, false},     {"/X.BDD", true, false},         {"/link.bdd", true, false},
      {"/fifo.bdd", false, true},  {"/FIFO.BDD", false, true},      {"/data", false, true},
      {"/loop.bdd", false, true},  {"/dangling.bdd", false, true},  {"/zero.bdd", false, true},
      {"/none.bdd", false, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(FileExists(Root + C.Name), C.File);
    EXPECT_EQ(IsSpecialFile(Root + C.Name), C.Special);
    std::FILE* F = OpenFileForRead(Root + C.Name);
    EXPECT_EQ(F != nullptr, C.File);
    if (F) {
      char B[4] = {};
      EXPECT_EQ(std::fread(B, 1, 3, F), 3u);
      EXPECT_EQ(String(B), "old");
      std::fclose(F);
    }
  }
  // Where a file is written beside the program, a special thing at its name counts as
  // a file that cannot be written: the user's folder is used, the thing left alone.
  SetProgramDirectory(Root + "/prog");
  SetUserDataDirectory(Root + "/user");
  ASSERT_EQ(::mkfifo((Root + "/prog/cfg.bin").c_str(), 0600), 0);
  EXPECT_EQ(BesideProgramForWrite("cfg.bin"), Root + "/user/cfg.bin");
}

// Names that are not valid UTF-8 are listed by their bytes and resolved without case
// only in their ASCII letters: two names differing in a byte that shows alike (both as
// U+FFFD) are never taken for each other.
TEST_F(PathsTest, NamesThatAreNotUtf8) {
  Write(Root + "/data/r\xE9s.BDD", "e9");
  Write(Root + "/data/r\xE8s.BDD", "e8");
  ASSERT_EQ(::mkfifo((Root + "/data/fifo.bdd").c_str(), 0600), 0);
  std::vector<String> Files = ListDirectory(Root + "/data", false);
  std::sort(Files.begin(), Files.end());
  EXPECT_EQ(Files, (std::vector<String>{"run1.bdd", "r\xE8s.BDD", "r\xE9s.BDD"}));  // bytes compared unsigned
  std::vector<String> Folders = ListDirectory(Root, true);
  std::sort(Folders.begin(), Folders.end());
  EXPECT_EQ(Folders, (std::vector<String>{"Mixed", "data", "prog", "user"}));
  EXPECT_EQ(ResolvePath(Root + "/DATA/R\xE9S.bdd"), Root + "/data/r\xE9s.BDD");
  EXPECT_EQ(ResolvePath(Root + "/data/r\xE8s.bdd"), Root + "/data/r\xE8s.BDD");
  EXPECT_EQ(Read(ResolvePath(Root + "/data/r\xE9s.bdd")), "e9");
}

}  // namespace
