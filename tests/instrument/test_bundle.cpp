// Reading the firmware bundle at start-up: good bundles of the three families and a
// table of bad ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

#include "bundle_maker.h"
#include "instrument/Sharc_Bundle.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
#include "state/Services.h"

using namespace Orva_Data;
using Bundle_Maker::TBytes;
namespace fs = std::filesystem;

namespace {

// Bundle_Test sets the program and user data folders to a fresh temporary folder, records every
// dialog and log entry through the Services hooks, and fills the global tables with sentinel
// values so that a refused read can be checked as having changed nothing.
class Bundle_Test : public ::testing::Test {
 protected:
  // Dir holds the bundle files that Write creates; Data_Dir is its userdata subfolder and is set
  // as the user data directory.
  fs::path Dir, Data_Dir;
  // Each Show_Info call becomes one string with its five parts joined by "|", so a test compares a
  // whole dialog at once, as in "Fatal error|...|||Exit".
  std::vector<std::string> Messages;
  // Each Err_Log call as a pair of its code and its text, in call order.
  std::vector<std::pair<int, std::string>> Log;

  void SetUp() override {
    // The process id in the folder name keeps two test processes that run at once out of each
    // other's files.
    Dir = fs::temp_directory_path() / ("orva_bundle_" + std::to_string(::getpid()));
    Data_Dir = Dir / "userdata";
    fs::create_directories(Data_Dir);
    // Write puts files in Dir and Dir is the program directory, so Read passes only a file name.
    SetProgramDirectory(Dir.string());
    SetUserDataDirectory(Data_Dir.string());
    Services::Reset_All();
    // The hook returns 1 after recording, so the code under test carries on as if the dialog was
    // answered.
    Services::Info.Show_Info = [this](const std::string& T, const std::string& M1, const std::string& M2,
                                      const std::string& C, const std::string& A) {
      Messages.push_back(T + "|" + M1 + "|" + M2 + "|" + C + "|" + A);
      return 1;
    };
    // Returning the code it was given lets a caller that returns the logger's result keep its own
    // error code.
    Services::Info.Err_Log = [this](int Code, const std::string& Text) {
      Log.emplace_back(Code, Text);
      return Code;
    };
    // These sentinels (0xAA bytes, -1 offsets) are exactly what Untouched tests for.
    Code_Buffer.assign(Code_Buffer_Size, 0xAA);
    Sharc_Ofs_Pgm.fill(-1);
    // 3072 bytes hold six 512-byte filter blocks; the good-bundle test reads block 5 at 5 x 512.
    Ispac_All_Filters_Bin_Table.assign(3072, 0xAA);
  }
  void TearDown() override {
    // Clears the folders before the temporary folder is removed, so later tests do not point at a
    // deleted path.
    SetProgramDirectory("");
    SetUserDataDirectory("");
    Services::Reset_All();
    fs::remove_all(Dir);
  }
  // Opening the file for output replaces any earlier file of the same name, so one name can be
  // reused across cases.
  void Write(const std::string& Name, const TBytes& B) {
    std::ofstream F(Dir / Name, std::ios::binary);
    F.write(reinterpret_cast<const char*>(B.data()), static_cast<std::streamsize>(B.size()));
  }
  // Sets the model and file name that the reader takes from global state, then returns its code: 0
  // when the bundle is read, -25 when it is refused in these tests.
  int Read(int Model, const std::string& Name) {
    Kel_Model = Model;
    Orva_Bin_File_Name = Name;
    return Sharc_Bundle::Read_Firmware_Bundle();
  }
  // The whole Code_Buffer is compared against the sentinel, but only the first entry of the offset
  // and filter tables is.
  bool Untouched() const {
    return std::all_of(Code_Buffer.begin(), Code_Buffer.end(), [](std::uint8_t B) { return B == 0xAA; }) &&
           Sharc_Ofs_Pgm[0] == -1 && Ispac_All_Filters_Bin_Table[0] == 0xAA;
  }
};

TEST_F(Bundle_Test, GoodBundlesOfTheThreeFamiliesAreRead) {
  // One model of each family: 3010, and the 4000 and 5000 models.
  for (const int Model : {3010, 4000, 5000}) {
    const TBytes B = Bundle_Maker::Make_Family_Bundle(Model, 41);
    Write(Bundle_Maker::File_Name(Model), B);
    ASSERT_EQ(Read(Model, Bundle_Maker::File_Name(Model)), 0) << Model;
    // The image area's length L is the u32 just before the area, and a good bundle ends exactly at
    // Area + L.
    const std::size_t Area = Bundle_Maker::Image_Area_Offset(Model);
    const std::uint32_t L = Bundle_Maker::Get_U32(B, Area - 4);
    ASSERT_EQ(Area + L, B.size());
    // The image area is copied byte for byte to the start of Code_Buffer.
    EXPECT_TRUE(std::equal(B.begin() + Area, B.end(), Code_Buffer.begin())) << Model;
    for (int k = 0; k < Sharc_Bundle::Slot_Count(Model); ++k) {
      // Each slot's offset is kept as written in the file, relative to the start of the image
      // area, which is also the start of Code_Buffer.
      EXPECT_EQ(static_cast<std::uint32_t>(Sharc_Ofs_Pgm[k]), Bundle_Maker::Get_U32(B, Bundle_Maker::Table_Offset(Model) + 4 * k));
      // The program's tag: after the 1544-byte head of a 21262 image; after
      // S, 19 + kernel, 19 + P, 19 in a 2148x image (4 + 3 + 1536 + 3 + 4 + 3).
      const std::size_t Program = Sharc_Ofs_Pgm[k] + (Model == 3010 ? 1544 : 1553);
      // The first u32 of each program is its tag, so this checks that slot k's offset really
      // points at slot k's program.
      EXPECT_EQ(Bundle_Maker::Get_U32(Code_Buffer, Program), Bundle_Maker::Tag_Of(Model, k));
    }
  }
  // Filter block 0 lands at the start of the filter table and block 5 lands at 5 x 512, so the
  // blocks keep their 512-byte spacing.
  EXPECT_TRUE(std::equal(Ispac_All_Filters_Bin_Table.begin(), Ispac_All_Filters_Bin_Table.begin() + 20,
                         Bundle_Maker::Filter_Text(0).begin()));
  EXPECT_EQ(std::string(Ispac_All_Filters_Bin_Table.begin() + 5 * 512,
                        Ispac_All_Filters_Bin_Table.begin() + 5 * 512 + Bundle_Maker::Filter_Text(5).size()),
            Bundle_Maker::Filter_Text(5));
  // A good read shows no dialog and logs nothing.
  EXPECT_TRUE(Messages.empty());
  EXPECT_TRUE(Log.empty());
}

// The file exists only in lower case and is asked for in upper case, so the lookup has to ignore
// case.
TEST_F(Bundle_Test, NameIsFoundWhateverItsCase) {
  Write("orva21488_7021.bin", Bundle_Maker::Make_Family_Bundle(4000));
  EXPECT_EQ(Read(4000, "ORVA21488_7021.BIN"), 0);
}

TEST_F(Bundle_Test, SimulationNeedsNoBundle) {
  // An empty file name is accepted with 0, and no table is filled.
  EXPECT_EQ(Read(5000, ""), 0);
  EXPECT_TRUE(Untouched());
  EXPECT_TRUE(Messages.empty());
}

// Missing and Incorrect both return -25; they differ only in the dialog line and the logged text.
enum TExpect { Ok, Missing, Incorrect };

// One row of the bad-bundle table: its description, the model given to Read, a builder for the
// file's bytes, and the expected outcome.
struct TBad_Case {
  const char* What;
  int Model;
  std::function<TBytes()> Make;
  TExpect Expect;
};

TBytes Family(int Model) { return Bundle_Maker::Make_Family_Bundle(Model); }
// Cut and Set take the bundle by value and return the changed copy, so each case starts from an
// untouched family bundle.
TBytes Cut(TBytes B, std::size_t N) {
  B.resize(N);
  return B;
}
TBytes Set(TBytes B, std::size_t At, std::uint32_t V) {
  Bundle_Maker::Put_U32(B, At, V);
  return B;
}
// Offset of the u32 at Field of image Slot (after the image area's start).
std::size_t In_Image(const TBytes& B, int Model, int Slot, std::size_t Field) {
  // Adding the slot's table entry to the image area's start gives the image's position in the
  // file; Field then moves within that image.
  return Bundle_Maker::Image_Area_Offset(Model) + Bundle_Maker::Get_U32(B, Bundle_Maker::Table_Offset(Model) + 4 * Slot) +
         Field;
}
// Builds a 3010 bundle whose slot 0 program has Instructions instructions and whose slots 1 to 6
// have 8 each, so only slot 0's size changes between cases.
TBytes With_Holding_Kernel(int Instructions) {
  Bundle_Maker::TBundle_Spec S;
  S.Model = 3010;
  S.Images.push_back(Bundle_Maker::Image(3010, 0, Bundle_Maker::Synthetic_Program(3010, 0, Instructions)));
  for (int k = 1; k < 7; ++k) S.Images.push_back(Bundle_Maker::Image(3010, k, Bundle_Maker::Synthetic_Program(3010, k, 8)));
  return Bundle_Maker::Make_Bundle(S);
}

// The 3010 offset table starts at 3088 = 16 + 6 x 512, just past the six filter blocks; several
// cases below write into it at 3088 + 4 x slot.
const std::size_t L_21262 = 3168, L_2148x = 96;  // offsets of L

// Bundles cut short anywhere, from empty to one byte short of the image area, count as Missing;
// bundles whose lengths, offsets or identifier do not fit count as Incorrect.
const TBad_Case Bad_Cases[] = {
    {"identifier of another version", 3010,
     [] {
       Bundle_Maker::TBundle_Spec S;
       S.Model = 3010;
       // Only the identifier differs from a good bundle, yet the bundle is refused as Incorrect.
       S.Identifier = "ORVABIN_7.02.2";
       for (int k = 0; k < 7; ++k) S.Images.push_back(Bundle_Maker::Image(3010, k, Bundle_Maker::Synthetic_Program(3010, k, 8)));
       return Bundle_Maker::Make_Bundle(S);
     },
     Incorrect},
    {"no CR LF after the identifier", 3010,
     [] {
       TBytes B = Family(3010);
       // Bytes 14 and 15 follow the 14-character identifier; the bundle is still read when they
       // are zeroed, so no CR LF is required there.
       B[14] = B[15] = 0;
       return B;
     },
     Ok},
    {"empty file", 3010, [] { return TBytes{}; }, Missing},
    {"identifier cut", 4000, [] { return Cut(Family(4000), 10); }, Missing},
    {"cut inside the filter blocks", 3010, [] { return Cut(Family(3010), 16 + 1000); }, Missing},
    {"cut inside the offset table", 3010, [] { return Cut(Family(3010), 3088 + 40); }, Missing},
    {"image area one byte short", 3010, [] { TBytes B = Family(3010); return Cut(B, B.size() - 1); }, Missing},
    {"image area one byte short", 5000, [] { TBytes B = Family(5000); return Cut(B, B.size() - 1); }, Missing},
    {"image area larger than Code_Buffer", 3010, [] { return Set(Family(3010), L_21262, 458753); }, Incorrect},
    {"image area larger than Code_Buffer", 4000, [] { return Set(Family(4000), L_2148x, 0xFFFFFFFF); }, Incorrect},
    {"image 0 not at offset 0", 3010, [] { return Set(Family(3010), 3088, 12); }, Incorrect},
    {"image offset past the area", 3010,
     [] { TBytes B = Family(3010); return Set(B, 3088 + 4 * 3, Bundle_Maker::Get_U32(B, L_21262)); }, Incorrect},
    {"program length past the area", 3010,
     [] { TBytes B = Family(3010); const auto At = In_Image(B, 3010, 6, 1536); return Set(B, At, Bundle_Maker::Get_U32(B, At) + 12); },
     Incorrect},
    {"program length of 65536 bytes", 3010, [] { TBytes B = Family(3010); return Set(B, In_Image(B, 3010, 2, 1536), 65536); }, Incorrect},
    // 3 + 1544 + P: 424 instructions (P = 2544) give a load of 4091 bytes, 426 give 4103.
    {"holding kernel fits the board FIFO", 3010, [] { return With_Holding_Kernel(424); }, Ok},
    {"holding kernel too long for the board FIFO", 3010, [] { return With_Holding_Kernel(426); }, Incorrect},
    {"stream length past the area", 4000,
     [] { TBytes B = Family(4000); const auto At = In_Image(B, 4000, 3, 0); return Set(B, At, Bundle_Maker::Get_U32(B, At) + 1); },
     Incorrect},
    {"stream too short for its parameter area", 4000,
     [] { TBytes B = Family(4000); return Set(B, In_Image(B, 4000, 0, 0), 1552 + 4 * 2152 - 1); }, Incorrect},
    {"stream too short for its parameter area", 5000,
     [] { TBytes B = Family(5000); return Set(B, In_Image(B, 5000, 1, 0), 100); }, Incorrect},
    {"bundle of another family", 4000, [] { return Family(3010); }, Incorrect},
};

TEST_F(Bundle_Test, BadBundlesAreRefusedWithTheirMessage) {
  for (const auto& C : Bad_Cases) {
    SCOPED_TRACE(std::string(C.What) + " / " + std::to_string(C.Model));
    // The hooks only append, so each case starts from empty records.
    Messages.clear();
    Log.clear();
    const std::string Name = Bundle_Maker::File_Name(C.Model);
    Write(Name, C.Make());
    const int R = Read(C.Model, Name);
    if (C.Expect == Ok) {
      EXPECT_EQ(R, 0);
      EXPECT_TRUE(Messages.empty());
      // An accepted case fills the tables, so the sentinels are restored before the next case's
      // Untouched check.
      Code_Buffer.assign(Code_Buffer_Size, 0xAA);
      Sharc_Ofs_Pgm.fill(-1);
      Ispac_All_Filters_Bin_Table.assign(3072, 0xAA);
      continue;
    }
    // Each refusal returns -25, leaves all tables as they were, shows exactly one fatal dialog and
    // logs exactly one entry with code -25.
    EXPECT_EQ(R, -25);
    EXPECT_TRUE(Untouched());
    const std::string Line = C.Expect == Missing ? "The File " + Name + " is missing ..." : "Incorrect " + Name + " file";
    EXPECT_EQ(Messages, (std::vector<std::string>{"Fatal error|" + Line + "|||Exit"}));
    // The logged text tells a missing bundle from an incorrect one.
    const std::string Logged = C.Expect == Missing ? "Error in Initialize_General at line 1390"
                                                   : "Error in Initialize_General at line 1365";
    EXPECT_EQ(Log, (std::vector<std::pair<int, std::string>>{{-25, Logged}}));
  }
}

TEST_F(Bundle_Test, MissingFileIsReported) {
  // No file has been written, so this name gives the missing-file dialog.
  EXPECT_EQ(Read(3010, "ORVA21262_7021.BIN"), -25);
  EXPECT_EQ(Messages, (std::vector<std::string>{"Fatal error|The File ORVA21262_7021.BIN is missing ...|||Exit"}));
}

}  // namespace

namespace {

// Special things at the bundle's name: a FIFO (whose opening would wait for a writer),
// a folder, a link loop, a link to /dev/zero: each is a missing bundle, the tables
// stay as they were, and the log names the thing. A sparse 4 GiB file is read no
// further than the largest bundle: zeros there are an incorrect bundle.
TEST_F(Bundle_Test, SpecialAndHugeFilesAtTheNameAreRefused) {
  const std::string Name = Bundle_Maker::File_Name(3010);
  // Each kind of special file is planted at this path, where a bundle file would go.
  const std::string P = (Dir / Name).string();
  const struct {
    const char* Kind;
    std::function<int()> Plant;
  } Kinds[] = {
      {"FIFO", [&] { return ::mkfifo(P.c_str(), 0600); }},
      {"folder", [&] { return ::mkdir(P.c_str(), 0700); }},
      {"link loop", [&] { return ::symlink(Name.c_str(), P.c_str()); }},
      {"link to /dev/zero", [&] { return ::symlink("/dev/zero", P.c_str()); }},
  };
  for (const auto& K : Kinds) {
    SCOPED_TRACE(K.Kind);
    Messages.clear();
    Log.clear();
    // mkfifo, mkdir and symlink return 0 on success, so a kind that cannot be planted stops the
    // test here.
    ASSERT_EQ(K.Plant(), 0);
    EXPECT_EQ(Read(3010, Name), -25);
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(Messages, (std::vector<std::string>{"Fatal error|The File " + Name + " is missing ...|||Exit"}));
    // Two log entries come back, and the first one names the reason, that the path is not a
    // regular file.
    ASSERT_EQ(Log.size(), 2u);
    EXPECT_NE(Log[0].second.find("is not a regular file"), std::string::npos) << Log[0].second;
    // Removing the planted path makes room for the next kind at the same place.
    fs::remove_all(P);
  }
  Messages.clear();
  Write(Name, {});
  fs::resize_file(P, std::uintmax_t{1} << 32);  // a hole, not 4 GiB written
  EXPECT_EQ(Read(3010, Name), -25);
  EXPECT_TRUE(Untouched());
  // Unlike the special files, the sparse file counts as an incorrect bundle, not a missing one.
  EXPECT_EQ(Messages, (std::vector<std::string>{"Fatal error|Incorrect " + Name + " file|||Exit"}));
}

}  // namespace
