// Hostile things at the names the readers open: a FIFO (opening it for reading would
// wait for a writer for ever), a folder, a link that loops, a link to /dev/zero (an
// endless file), a sparse 4 GiB file, and length fields at their limits. Every reader
// answers with its own error code, the recording and the live state stay as they
// were, and a special file is named in the error log. A reader that waits on a FIFO
// meets a writer that goes at once and fails its row; nothing here measures time.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "bdd_fixture.h"
#include "files/Compare.h"
#include "files/Disk_Kel2000.h"
#include "files/Disk_Ufd.h"
#include "kel2000_fixture.h"
#include "platform/win/Windows.h"
#include "ufd_fixture.h"

using namespace Bdd_Fixture;

namespace {

constexpr std::int64_t Four_GiB = std::int64_t{1} << 32;

enum class TKind { Fifo, Folder, Link_Loop, Dev_Zero, Sparse_4GiB };

const char* Kind_Name(TKind K) {
  switch (K) {
    case TKind::Fifo: return "FIFO";
    case TKind::Folder: return "folder";
    case TKind::Link_Loop: return "link loop";
    case TKind::Dev_Zero: return "link to /dev/zero";
    case TKind::Sparse_4GiB: return "sparse 4 GiB";
  }
  return "";
}

class Hostile_Files : public TRead_Env {
 protected:
  void SetUp() override {
    TRead_Env::SetUp();
    Orva_Data::Data_Write_Directory = Dir;
    Orva_Data::Usf_Directory = Dir;
    Services::Info.Err_Log = [this](int Code, const String& Text) {
      Log.push_back(Text);
      return Code;
    };
    Services::Info.Show_Info = [this](const String& T, const String& A, const String& B, const String&,
                                      const String&) {
      Messages.push_back(T + "|" + A + "|" + B);
      return 1;
    };
    Disk_Kel2000::Install();
    // A beam-field store holding one slice, and a comparison in memory.
    Orva_Data::Ptr_Usf_Base = static_cast<std::uint8_t*>(
        VirtualAlloc(nullptr, Us_Field::Usf_Store_Bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    const Ufd_Fixture::Words W = [] {
      Ufd_Fixture::Words S = Ufd_Fixture::Slice(30, 3);
      S.push_back(-1);
      return S;
    }();
    std::memcpy(Orva_Data::Ptr_Usf_Base, W.data(), W.size() * 4);
    Orva_Data::Ptr_Usf_Slice = Orva_Data::Ptr_Usf_Base + 4 * (W.size() - 1);
    Compare::CompPro_File.CompPro[0].No_Curve = 7;
    Compare::CompPro[1].No_Curve = 7;
  }
  void TearDown() override {
    if (Orva_Data::Ptr_Usf_Base) VirtualFree(Orva_Data::Ptr_Usf_Base, 0, MEM_RELEASE);
    Orva_Data::Ptr_Usf_Base = Orva_Data::Ptr_Usf_Slice = nullptr;
    Compare::CompPro_File = Compare::TCompPro_File{};
    Compare::CompPro[1] = Compare::TCompPro{};
    Disk::Create_KEL2000_Tmp_Translate_File = [](int, String&) { return -2; };
    TRead_Env::TearDown();
  }

  // Everything a failed read must leave: the recording, the parameters, the
  // beam-field store and the comparison.
  struct TAll {
    TState_Snapshot State;
    Bytes Store;
    Bytes Comparison;
    bool operator==(const TAll&) const = default;
  };
  static TAll Take() {
    const auto* C = reinterpret_cast<const std::uint8_t*>(&Compare::CompPro_File);
    return {TState_Snapshot::Take(), Bytes(Orva_Data::Ptr_Usf_Base, Orva_Data::Ptr_Usf_Base + 4096),
            Bytes(C, C + sizeof Compare::CompPro_File)};
  }

  // Puts a thing of kind K at Name; a sparse file starts with Head.
  void Plant(TKind K, const String& Name, const Bytes& Head = {}) {
    const String P = Path(Name);
    switch (K) {
      case TKind::Fifo: ASSERT_EQ(::mkfifo(P.c_str(), 0600), 0); break;
      case TKind::Folder: ASSERT_EQ(::mkdir(P.c_str(), 0700), 0); break;
      case TKind::Link_Loop: ASSERT_EQ(::symlink(Name.c_str(), P.c_str()), 0); break;
      case TKind::Dev_Zero: ASSERT_EQ(::symlink("/dev/zero", P.c_str()), 0); break;
      case TKind::Sparse_4GiB:
        Write(Head, Name);
        // A hole, not 4 GiB written.
        ASSERT_EQ(::truncate(P.c_str(), Four_GiB), 0);
        break;
    }
  }
  void Remove(const String& Name) { std::system(("rm -rf '" + Path(Name) + "'").c_str()); }
  bool Logged_Not_Regular() const {
    for (const String& L : Log)
      if (L.find("is not a regular file") != String::npos) return true;
    return false;
  }

  std::vector<String> Log, Messages;
};

// One reader: the name it opens, the header a sparse file of its kind starts with,
// the call, and its answer to a special file and to the sparse one.
struct TReader {
  const char* Name;
  const char* File;
  std::function<Bytes()> Sparse_Head;
  std::function<int()> Read;
  int Special_Answer;
  int Sparse_Answer;
};

TEST_F(Hostile_Files, EveryReaderRefusesSpecialAndHugeFilesLeavingMemoryAsItWas) {
  using namespace Orva_Data;
  Last_Used_FileName = "run";
  const auto Current_Head = [] { return Build(Current_File(16, "14", 0)); };
  const auto First_Version_Head = [] {
    TFile_Spec First = First_Version_File("1.01.1");
    First.Block_Values = {Old_Usable_Block(10)};  // records converted from the first format
    return Build(First);
  };
  const auto Cdp_Head = [] {
    Bytes B(sizeof(Compare::TCompPro_File), 0);
    std::memcpy(B.data(), "CDPFILEV7.02.1\r\n", 16);
    return B;
  };
  // An earlier beam-field file whose comment length reaches near the end of 4 GiB:
  // 0xFFFF0000 bytes of comment, the 1024-byte area, then zeros where slices belong.
  const auto Ufd_Earlier_Head = [] {
    Bytes B;
    const String Id = "UFD_KEL?4.06.1\r\n";
    B.insert(B.end(), Id.begin(), Id.end());
    Ufd_Fixture::Put32(B, static_cast<std::int32_t>(0xFFFF0000u));
    B.resize(64, 'c');
    return B;
  };
  String Translated;
  const std::vector<TReader> Readers = {
      // A special file fails the header read (-2); zeros where the first profile
      // belongs are no record (-3; the preview's code for a damaged file is -2).
      {"data file, full", "run.bdd", Current_Head, [] { return Disk::Read_Measure(0); }, -2, -3},
      {"data file, preview", "run.bdd", Current_Head, [] { return Disk::Read_Measure(-2); }, -2, -2},
      {"data file, first version", "run.bdd", First_Version_Head, [] { return Disk::Read_Measure(0); }, -2, -3},
      // The earlier program's file: the translation opens it itself; a length of 0
      // where the first record belongs ends it with no profile, which the reader of
      // the translated file refuses (-3).
      {"earlier program's file", "run.bdd",
       [] { return Kel2000_Fixture::Build_Tarn(Kel2000_Fixture::Single_Spec()); },
       [&Translated] {
         const int R = Disk_Kel2000::Translate_File(Orva_Data::Data_Read_Directory + "/run.bdd", 0, Translated);
         // The translation's scratch file is the reader's to remove: called alone, here.
         if (!Translated.empty()) std::remove(Translated.c_str());
         Translated.clear();
         return R;
       },
       -2, 0},
      // A comparison file is one fixed-size image: the rest of a longer file is not read.
      {"comparison file", "run.cdp", Cdp_Head, [] { return Compare::Read_CDP_File(); }, -2, 0},
      // A beam-field file that cannot be read answers -2 (after its message).
      {"beam-field file", "run.ufd", Ufd_Earlier_Head, [] { return Disk::Read_UFD_File(); }, -2, -2},
  };
  for (const TReader& R : Readers) {
    for (TKind K : {TKind::Fifo, TKind::Folder, TKind::Link_Loop, TKind::Dev_Zero, TKind::Sparse_4GiB}) {
      const String Row = String(R.Name) + ", " + Kind_Name(K);
      SCOPED_TRACE(Row);
      Log.clear();
      Messages.clear();
      Plant(K, R.File, K == TKind::Sparse_4GiB ? R.Sparse_Head() : Bytes{});
      const TAll Before = Take();
      // A reader that opens the FIFO would wait for a writer for ever: a writer comes
      // and goes at once whenever one waits, so that such a reader reads an empty
      // file and fails the checks below with its answer instead of hanging.
      std::atomic<bool> Read_Done{false};
      std::thread Writer;
      if (K == TKind::Fifo)
        Writer = std::thread([&Read_Done, P = Path(R.File)] {
          while (!Read_Done) {
            const int Fd = ::open(P.c_str(), O_WRONLY | O_NONBLOCK);
            if (Fd >= 0) ::close(Fd);
            std::this_thread::yield();
          }
        });
      const int Answer = R.Read();
      Read_Done = true;
      if (Writer.joinable()) Writer.join();
      if (K != TKind::Sparse_4GiB) {
        EXPECT_EQ(Answer, R.Special_Answer);
        EXPECT_TRUE(Before == Take());
        EXPECT_TRUE(Logged_Not_Regular());
      } else {
        EXPECT_EQ(Answer, R.Sparse_Answer);
        if (Answer != 0) {
          EXPECT_TRUE(Before == Take());
        }
      }
      Remove(R.File);
    }
  }
}

// The earlier program's 4 GiB file through the whole reader: no profile after the
// translation, the reader's -3, the recording as it was.
TEST_F(Hostile_Files, EarlierProgramsSparseFileThroughTheReader) {
  Orva_Data::Last_Used_FileName = "run";
  Plant(TKind::Sparse_4GiB, "run.bdd", Kel2000_Fixture::Build_Tarn(Kel2000_Fixture::Single_Spec()));
  const TState_Snapshot Before = TState_Snapshot::Take();
  EXPECT_EQ(Disk::Read_Measure(0), -3);
  EXPECT_TRUE(Before == TState_Snapshot::Take());
}

// Length fields at the limits of their width, in small files: each is checked against
// the file before anything is reserved for it.
TEST_F(Hostile_Files, LengthFieldsAtTheirLimits) {
  using namespace Orva_Data;
  using Ufd_Fixture::Put32;
  Last_Used_FileName = "run";
  const Bytes Tables = Build(Current_File(16, "14", 0));
  struct TCase {
    const char* Name;
    const char* File;
    Bytes Content;
    std::function<int()> Read;
    int Answer;
  };
  auto With = [](Bytes B, std::initializer_list<std::uint8_t> Tail) {
    B.insert(B.end(), Tail);
    return B;
  };
  auto Ufd = [](const String& Id, std::uint32_t N, std::size_t Pad) {
    Bytes B(Id.begin(), Id.end());
    Put32(B, static_cast<std::int32_t>(N));
    B.resize(B.size() + Pad, 0);
    return B;
  };
  const std::vector<TCase> Cases = {
      // A depth record announcing 65535 bytes (of a depth type) in a file that ends before.
      {"depth record of 65535 bytes", "run.bdd", With(Tables, {0xFF, 0xFF, 0x05, 0x00, 19, 0, 0}),
       [] { return Disk::Read_Measure(0); }, -3},
      // A profile record of 65535 bytes cut short is dropped: no profile is left.
      {"profile record of 65535 bytes", "run.bdd", With(Build(Current_File(16, "14", 0)), {0xFF, 0xFF, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
       [] { return Disk::Read_Measure(0); }, -3},
      // Comment lengths of the beam-field formats: 2^32 - 1 and 2^31 - 1 (the
      // earlier format, no limit of its own) in files of 1 KiB; 1025 in the current
      // format, whose limit is 1024.
      {"earlier comment of 2^32 - 1", "run.ufd", Ufd("UFD_KEL?4.06.1\r\n", 0xFFFFFFFFu, 1024),
       [] { return Disk::Read_UFD_File(); }, -2},
      {"earlier comment of 2^31 - 1", "run.ufd", Ufd("UFD_KEL?4.06.1\r\n", 0x7FFFFFFFu, 1024),
       [] { return Disk::Read_UFD_File(); }, -2},
      {"current comment of 1025", "run.ufd", Ufd("UFDORVAV7.02.1\r\n", 1025, 4096),
       [] { return Disk::Read_UFD_File(); }, -2},
      // The earlier program's first record announcing 65535 bytes in a short file.
      {"earlier record of 65535 bytes", "run.bdd",
       With(Kel2000_Fixture::Build_Tarn(Kel2000_Fixture::Single_Spec()), {0xFF, 0xFF, 1, 2, 3, 4}),
       [] { return Disk::Read_Measure(0); }, -3},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Write(C.Content, C.File);
    const TAll Before = Take();
    EXPECT_EQ(C.Read(), C.Answer);
    EXPECT_TRUE(Before == Take());
    Remove(C.File);
  }
}

}  // namespace
