// The writer never destroys an earlier file nor the recording: creation and write
// failures, letter case of an existing file, the temporary file's safety.
#include <sys/stat.h>
#include <unistd.h>

#include "disk_fixture.h"

namespace {

using namespace Disk_Test;

class Disk_Failures : public Disk_Writer {
 protected:
  void SetUp() override {
    Disk_Writer::SetUp();
    std::vector<Bytes> Recs;
    for (int i = 0; i < 50; ++i) Recs.push_back(Make_Record({{0, Velocity(100, i)}}, 10u * i, 1, 1));
    Store({Recs});
    Write(Path("run.BDD"), "earlier binary");
    Write(Path("run.ADD"), "earlier text");
  }
};

TEST_F(Disk_Failures, Creation_And_Mid_Pass_Failures_Keep_Everything) {
  struct TCase {
    const char* Name;
    bool Fail_Create;
    std::int64_t Fail_After;
    const char* Log;
  };
  // Binary file: header and tables of model 3000 3620 bytes, depth record 219, 50
  // records of 119: 9789 bytes, written before the ".ADD" file (whose temporary
  // still takes nobody's name when it fails: the binary one is dropped too).
  const std::vector<TCase> Cases = {
      {"creation", true, -1, "In Record_Measure: cannot create "},
      {"header", false, 100, "In Record_Measure at line 695"},
      {"data pass", false, 5000, "In Record_Measure at line 695"},
      {"text file", false, 9789 + 100, "In Record_Measure at line 695"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Record_Format = 3;
    Messages.clear();
    Log_Lines.clear();
    const Bytes Before = Memory();
    TSafe_File::Faults = {};
    TSafe_File::Faults.Fail_Create = C.Fail_Create;
    TSafe_File::Faults.Fail_After_Bytes = C.Fail_After;
    EXPECT_EQ(-1, Disk::Record_Measure());
    TSafe_File::Faults = {};
    ASSERT_EQ(1u, Log_Lines.size());
    EXPECT_EQ(0u, Log_Lines[0].find(C.Log)) << Log_Lines[0];
    ASSERT_EQ(1u, Messages.size());
    EXPECT_EQ(0u, Messages[0].find("Error|")) << Messages[0];
    EXPECT_NE(String::npos, Messages[0].find("run.")) << Messages[0];
    EXPECT_EQ("earlier binary", Read_Text(Path("run.BDD")));
    EXPECT_EQ("earlier text", Read_Text(Path("run.ADD")));
    EXPECT_EQ((std::vector<String>{"run.ADD", "run.BDD"}), Files());
    EXPECT_EQ(Before, Memory());
  }
  // With room again the same store replaces both.
  ASSERT_EQ(0, Disk::Record_Measure());
  EXPECT_EQ(3839u + 50 * 119, Read(Path("run.BDD")).size());
  EXPECT_EQ((std::vector<String>{"run.ADD", "run.BDD"}), Files());
}

TEST_F(Disk_Failures, Missing_Directory_Is_A_Creation_Failure) {
  Data_Write_Directory = Dir + "/nowhere";
  EXPECT_EQ(-1, Disk::Record_Measure());
  ASSERT_EQ(1u, Messages.size());
  EXPECT_NE(String::npos, Messages[0].find("nowhere")) << Messages[0];
}

TEST_F(Disk_Failures, A_Case_Twin_Is_Replaced_Under_Its_Own_Spelling) {
  std::remove(Path("run.BDD").c_str());
  Write(Path("RUN.bdd"), "twin");
  Last_Used_FileName = "run";
  ASSERT_EQ(0, Disk::Record_Measure());
  EXPECT_EQ((std::vector<String>{"RUN.bdd", "run.ADD"}), Files());
  EXPECT_EQ(3839u + 50 * 119, Read(Path("RUN.bdd")).size());
}

TEST_F(Disk_Failures, A_Link_In_Place_Of_The_Target_Is_Replaced_Not_Followed) {
  const String Outside = Root + "/outside.txt";
  Write(Outside, "keep me");
  std::remove(Path("run.BDD").c_str());
  ASSERT_EQ(0, ::symlink(Outside.c_str(), Path("run.BDD").c_str()));
  ASSERT_EQ(0, Disk::Record_Measure());
  EXPECT_EQ("keep me", Read_Text(Outside));
  struct stat St {};
  ASSERT_EQ(0, ::lstat(Path("run.BDD").c_str(), &St));
  EXPECT_TRUE(S_ISREG(St.st_mode));
}

TEST(Safe_File, Buffered_Writes_Of_Every_Size_Arrive_In_Order) {
  char Tmpl[] = "/tmp/orva_safe_XXXXXX";
  const String Root = mkdtemp(Tmpl);
  const String Target = Root + "/out.bin";
  TSafe_File::Faults = {};
  TSafe_File F(16);
  ASSERT_TRUE(F.Open(Target));
  Bytes Expected;
  for (std::size_t N : {0u, 1u, 15u, 16u, 3u, 40u, 7u}) {
    Bytes Piece(N);
    for (std::size_t i = 0; i < N; ++i) Piece[i] = static_cast<std::uint8_t>(Expected.size() + i);
    ASSERT_TRUE(F.Write(Piece.data(), N));
    Expected.insert(Expected.end(), Piece.begin(), Piece.end());
  }
  EXPECT_FALSE(FileExists(Target));  // nothing under the target's name before Commit
  ASSERT_TRUE(F.Commit());
  std::ifstream In(Target, std::ios::binary);
  EXPECT_EQ(Expected, Bytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()));
  // An object dropped before Commit leaves no temporary.
  {
    TSafe_File G;
    ASSERT_TRUE(G.Open(Root + "/other.bin"));
    ASSERT_TRUE(G.Write("abc", 3));
  }
  EXPECT_FALSE(FileExists(Root + "/other.bin"));
  std::system(("rm -rf '" + Root + "'").c_str());
}

}  // namespace

namespace {

using namespace Disk_Test;

// The recorder's seams reach the writer: automatic save and emergency save.
TEST_F(Disk_Failures, Recorder_Seams_Call_The_Writer) {
  Disk::Install_Services();
  Record_Format = 1;
  EXPECT_EQ(0, Services::File.Record_Measure());
  EXPECT_EQ(3839u + 50 * 119, Read(Path("run.BDD")).size());
  TSafe_File::Faults.Fail_Create = true;
  EXPECT_EQ(-1, Services::File.Record_Measure());
  EXPECT_EQ(1, Services::File.Create_TBP_ASCI_File());
  TSafe_File::Faults = {};
  EXPECT_EQ(0, Services::File.Create_TBP_ASCI_File());
  EXPECT_TRUE(FileExists(Path("run_TBP.ADD")));
}

}  // namespace
