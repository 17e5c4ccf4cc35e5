// Storing a recording next to hostile things: the mode of the stored file (through a
// planted link, over an existing file), names at the file system's limit, the
// temporaries a killed store left behind, and a file-size limit (ulimit -f).
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "disk_fixture.h"
#include "files/Disk_Read.h"
#include "platform/win/Termination.h"
#include "tests/temp_writers.h"

namespace {

using namespace Disk_Test;

class Store_Safety : public Disk_Writer {
 protected:
  void SetUp() override {
    Disk_Writer::SetUp();
    Old_Mask = ::umask(022);
    std::vector<Bytes> Recs;
    for (int i = 0; i < 50; ++i) Recs.push_back(Make_Record({{0, Velocity(100, i)}}, 10u * i, 1, 1));
    Store({Recs});
  }
  void TearDown() override {
    ::umask(Old_Mask);
    Disk_Writer::TearDown();
  }
  static mode_t Mode_Of(const String& P) {
    struct stat St {};
    return ::lstat(P.c_str(), &St) == 0 ? St.st_mode : 0;
  }
  static void Age(const String& P, int Seconds) {
    struct timeval T[2];
    ::gettimeofday(&T[0], nullptr);
    T[0].tv_sec -= Seconds;
    T[1] = T[0];
    ASSERT_EQ(::lutimes(P.c_str(), T), 0);
  }
  mode_t Old_Mask = 022;
};

// A link planted at the data file's name, to a setuid 4755 file or to a world-writable
// 0666 one: the stored file is a new file of mode 0666 less the umask (022: 0644), and
// the link's target keeps its content and its mode. An existing regular file replaced
// in place keeps its permission bits, never setuid, setgid or sticky.
TEST_F(Store_Safety, ModeNeverComesFromALinkNorCarriesSetuid) {
  struct TCase {
    const char* Name;
    bool Link;        // a link to a file of mode Before, else that file itself
    mode_t Before;
    mode_t Stored;    // permission and special bits of the stored file
  };
  const TCase Cases[] = {
      {"link to 4755", true, 04755, 0644},
      {"link to 0666", true, 0666, 0644},
      {"link to 0600", true, 0600, 0644},
      {"file of 4755", false, 04755, 0755},
      {"file of 2750 (setgid)", false, 02750, 0750},
      {"file of 0600", false, 0600, 0600},
      {"file of 0666", false, 0666, 0666},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const String Victim = Root + "/victim";
    const String Target = Path("run.BDD");
    std::remove(Target.c_str());
    std::remove(Victim.c_str());
    const String At = C.Link ? Victim : Target;
    Write(At, "victim");
    ASSERT_EQ(::chmod(At.c_str(), C.Before), 0);
    if ((Mode_Of(At) & 07777) != C.Before) GTEST_SKIP() << "this file system does not keep mode " << C.Before;
    if (C.Link) {
      ASSERT_EQ(::symlink(Victim.c_str(), Target.c_str()), 0);
    }
    ASSERT_EQ(Disk::Record_Measure(), 0);
    EXPECT_TRUE(S_ISREG(Mode_Of(Target)));
    EXPECT_EQ(Mode_Of(Target) & 07777, C.Stored);
    if (C.Link) {
      EXPECT_EQ(Read_Text(Victim), "victim");
      EXPECT_EQ(Mode_Of(Victim) & 07777, C.Before);
    }
  }
}

// The data file's own name of up to 255 bytes (the file system's limit) is stored,
// its temporary cut to fit; one byte more is refused before anything is written, with
// a message that says why. The recording stays in memory.
TEST_F(Store_Safety, NamesAtTheFileSystemsLimit) {
  // 250 characters + ".BDD": 254 bytes, and one of 251 + 4 = 255.
  for (std::size_t Base : {240u, 250u, 251u}) {
    SCOPED_TRACE(Base);
    Last_Used_FileName = String(Base, 'a');
    Messages.clear();
    ASSERT_EQ(Disk::Record_Measure(), 0);
    EXPECT_EQ(Read(Path(Last_Used_FileName + ".BDD")).size(), 3839u + 50 * 119);
    EXPECT_TRUE(Messages.empty());
  }
  // Non-ASCII names are counted in bytes, and the temporary's cut does not split a
  // character: 125 two-byte letters + ".BDD" = 254 bytes.
  String Accented;
  for (int i = 0; i < 125; ++i) Accented += "\xC3\xA9";
  Last_Used_FileName = Accented;
  ASSERT_EQ(Disk::Record_Measure(), 0);
  EXPECT_TRUE(FileExists(Path(Accented + ".BDD")));

  const std::vector<String> Before_Files = Files();
  const Bytes Before = Memory();
  Messages.clear();
  Last_Used_FileName = String(252, 'b');  // 256 bytes with ".BDD"
  EXPECT_EQ(Disk::Record_Measure(), -1);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Error|The file name is too long for the disk:|" + String(252, 'b') + ".BDD");
  EXPECT_EQ(Files(), Before_Files);
  EXPECT_EQ(Memory(), Before);
}

// A name that is not valid UTF-8 (Latin-1 "é", as an older system wrote it) is stored
// and read back by its own bytes, beside a name that differs only in that byte.
TEST_F(Store_Safety, NamesThatAreNotUtf8AreStoredAndReadByTheirBytes) {
  // The temporary folder's own removal goes by UTF-8 names and would leave these two
  // (and so the folder) behind: the test removes them by their bytes.
  struct TRemoved {
    std::vector<String> Paths;
    ~TRemoved() {
      for (const String& P : Paths) std::remove(P.c_str());
    }
  } Removed{{Path("r\xE8sultat.BDD"), Path("r\xE9sultat.BDD")}};
  Write(Path("r\xE8sultat.BDD"), "another recording");
  // A model 3000 whose parameters read back usable, as in the round-trip test.
  Use_Model(3000, 1);
  std::memcpy(Pld_Signature.Pld_Version, "120A01x", 7);
  Freq_Latch_Tgc_kHz = 1000.0;
  Current_Channel = 1;
  Measured_Data = 0;
  Nb_Gates = 50;
  Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
  std::vector<Bytes> Recs;
  for (int i = 0; i < 6; ++i) Recs.push_back(Make_Record({{0, Velocity(50, i)}}, 100 * i, 1, 1));
  Store({Recs});
  const Bytes Recorded = Memory();
  Last_Used_FileName = "r\xE9sultat";
  ASSERT_EQ(Disk::Record_Measure(), 0);
  EXPECT_TRUE(FileExists(Path("r\xE9sultat.BDD")));
  EXPECT_EQ(Read_Text(Path("r\xE8sultat.BDD")), "another recording");
  Uti::Allocate_memory(64);  // another recording in memory
  Data_Read_Directory = Dir;
  ASSERT_EQ(Disk::Read_Measure(0), 0);
  EXPECT_EQ(Bytes(Ptr_Mem_Pro_Base, Ptr_Mem_Pro_Max + 1), Recorded);
  Disk::Read_Window = Disk::TRead_Window_Services{};
}

// A store killed mid-write leaves its temporary; the next store in that folder removes
// it, and nothing else: not another program's files, not a file merely named like a
// temporary (the user's own, however old its file time; a link; a folder), not the
// temporary of a store another copy of the program is writing, however far its file
// time lags (a file server's clock).
TEST_F(Store_Safety, StaleTemporariesGoAtTheNextStoreForeignFilesStay) {
  const String Stale = Temp_Writers::Temp_Of_Killed_Writer(Path("earlier.BDD"));
  const String Stale_Long = Temp_Writers::Temp_Of_Killed_Writer(Path(String(240, 'z') + ".BDD"));
  ASSERT_FALSE(Stale.empty());
  ASSERT_FALSE(Stale_Long.empty());
  const std::vector<String> Kept = {
      "notes.tmp",                       // another program's
      "earlier.BDD.~Ab12Cd.tmp",         // not this program's pattern
      "earlier.BDD.~orva-Ab12C.tmp",     // tag too short
      "earlier.BDD.~orva-Ab12Cd.tmp~",   // not ending with .tmp
      ".~orva-Ab12Cd.tmp",               // no target name
      "mine.BDD.~orva-Us3r0k.tmp",       // the user's own, named like a temporary
  };
  for (const String& N : Kept) {
    Write(Path(N), "foreign");
    Age(Path(N), 3600);
  }
  Temp_Writers::TWriter_At_Work Busy(Path("busy.BDD"), "another store");
  ASSERT_FALSE(Busy.Temp().empty());
  Age(Busy.Temp(), 3600);
  const String Link = Path("link.BDD.~orva-Ll22Kk.tmp");
  ASSERT_EQ(::symlink((Root + "/elsewhere").c_str(), Link.c_str()), 0);
  Age(Link, 3600);
  const String Folder = Path("dir.BDD.~orva-Dd33Ee.tmp");
  ASSERT_EQ(::mkdir(Folder.c_str(), 0755), 0);

  ASSERT_EQ(Disk::Record_Measure(), 0);
  EXPECT_FALSE(NameExists(Stale));
  EXPECT_FALSE(NameExists(Stale_Long));
  for (const String& N : Kept) EXPECT_EQ(Read_Text(Path(N)), "foreign") << N;
  EXPECT_NE(Mode_Of(Link), 0u);
  EXPECT_TRUE(DirectoryExists(Folder));
  EXPECT_TRUE(FileExists(Path("run.BDD")));
  EXPECT_TRUE(S_ISREG(Mode_Of(Busy.Temp())));
  ASSERT_TRUE(Busy.Finish());
  EXPECT_EQ(Read_Text(Path("busy.BDD")), "another store");
}

// Under a file-size limit (ulimit -f) the write past it fails with EFBIG instead of
// ending the program: the store reports it as it reports a full disk, and the
// recording and the earlier file stay. Run in a child process, which gets the limit.
TEST_F(Store_Safety, FileSizeLimitIsReportedLikeAFullDisk) {
  Write(Path("run.BDD"), "earlier binary");
  const Bytes Before = Memory();
  const pid_t Child = ::fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    Ignore_File_Size_Signal();  // as the program does at start
    const rlimit Limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &Limit);
    const int R = Disk::Record_Measure();
    int Fault = 0;
    if (R != -1) Fault |= 1;
    if (Messages.size() != 1 || Messages[0] != "Error|The file could not be written:|" + Path("run.BDD")) Fault |= 2;
    if (Memory() != Before) Fault |= 4;
    if (Read_Text(Path("run.BDD")) != "earlier binary") Fault |= 8;
    if (Files() != std::vector<String>{"run.BDD"}) Fault |= 16;
    ::_exit(Fault);
  }
  int Status = 0;
  ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
  ASSERT_TRUE(WIFEXITED(Status)) << "ended by signal " << (WIFSIGNALED(Status) ? WTERMSIG(Status) : 0);
  EXPECT_EQ(WEXITSTATUS(Status), 0) << "1 result, 2 message, 4 memory, 8 earlier file, 16 leftovers";
}

}  // namespace
