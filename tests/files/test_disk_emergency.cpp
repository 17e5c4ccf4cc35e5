// The emergency save after a fatal error: the fixed name, binary only, an earlier
// save kept under the next free number, the user's data directory when the write
// directory cannot be used.
#include <sys/stat.h>

#include "disk_fixture.h"

namespace {

using namespace Disk_Test;

// Fixture: each test starts with a store of two records in block 1, channel 1, with stamps 10 and
// 20 and one 20-byte section each, record format 7 and the recovery flag cleared.
class Disk_Emergency : public Disk_Writer {
 protected:
  void SetUp() override {
    Disk_Writer::SetUp();
    // Each pause call is recorded as its five captions joined into one string, so five empty
    // captions show up as a single empty entry.
    Services::File.Enter_In_Pause = [this](const String& A, const String& B, const String& C, const String& D,
                                           const String& E) { Pauses.push_back(A + B + C + D + E); };
    Bytes V(20, 3);
    Store({{Make_Record({{0, V}}, 10, 1, 1), Make_Record({{0, V}}, 20, 1, 1)}});
    // Seven is set only so the test can see the emergency save switch the format to 1, binary.
    Record_Format = 7;
    // Cleared before and after each test so a bit set by the save does not carry over into the
    // next test.
    USB_Recovery_Flag = 0;
  }
  void TearDown() override {
    USB_Recovery_Flag = 0;
    Disk_Writer::TearDown();
  }
  std::vector<String> Pauses;
  // 548 + 1 x 3072, depth record of 20 depths 2 + (3 + 40) + 14 = 59, two records of
  // 2 + (3 + 20) + 14 = 39.
  static constexpr std::size_t Size = 548 + 3072 + 59 + 2 * 39;
};

// Store_Data_After_Error takes no name: the file name and the format come from the save itself,
// not from the fixture.
TEST_F(Disk_Emergency, Saves_Binary_Only_And_Keeps_Earlier_Saves) {
  Disk::Store_Data_After_Error();
  EXPECT_EQ(std::vector<String>{""}, Pauses);  // the block closed, five empty captions
  EXPECT_EQ(1, USB_Recovery_Flag & 1);
  EXPECT_EQ(1, Record_Format);
  EXPECT_EQ("Orva_data_After_error", Last_Used_FileName);
  EXPECT_EQ(std::vector<String>{"Orva_data_After_error.BDD"}, Files());
  EXPECT_EQ(Size, Read(Path("Orva_data_After_error.BDD")).size());
  // A second fatal error: the first save is kept as _2, then _3.
  Write(Path("Orva_data_After_error.BDD"), "first");
  Disk::Store_Data_After_Error();
  Write(Path("Orva_data_After_error.BDD"), "second");
  Disk::Store_Data_After_Error();
  EXPECT_EQ((std::vector<String>{"Orva_data_After_error.BDD", "Orva_data_After_error_2.BDD",
                                 "Orva_data_After_error_3.BDD"}),
            Files());
  EXPECT_EQ("first", Read_Text(Path("Orva_data_After_error_2.BDD")));
  EXPECT_EQ("second", Read_Text(Path("Orva_data_After_error_3.BDD")));
  // The fixed name always holds the newest full save; older ones move to the next free number.
  EXPECT_EQ(Size, Read(Path("Orva_data_After_error.BDD")).size());
  EXPECT_TRUE(Messages.empty());
}

TEST_F(Disk_Emergency, An_Earlier_Save_In_Lower_Case_Is_Kept_Too) {
  // A lower-case earlier save counts as taken too; its renamed copy gets the mixed-case name.
  Write(Path("orva_data_after_error.bdd"), "first");
  Disk::Store_Data_After_Error();
  EXPECT_EQ((std::vector<String>{"Orva_data_After_error.BDD", "Orva_data_After_error_2.BDD"}), Files());
  EXPECT_EQ("first", Read_Text(Path("Orva_data_After_error_2.BDD")));
}

TEST_F(Disk_Emergency, Missing_Or_Read_Only_Directory_Saves_In_The_User_Data_Directory) {
  for (bool Missing : {true, false}) {
    SCOPED_TRACE(Missing);
    // The user directory is removed on every pass, so a file found there comes from this pass
    // only.
    std::system(("rm -rf '" + Root + "/user'").c_str());
    const String Where = Missing ? Dir + "/gone" : Dir;
    if (!Missing) ::chmod(Dir.c_str(), 0555);
    Data_Write_Directory = Where;
    Disk::Store_Data_After_Error();
    ::chmod(Dir.c_str(), 0755);
    // Root ignores permission bits, so the read-only pass is checked only for other users; the
    // missing directory is checked always.
    if (::geteuid() != 0 || Missing) {
      EXPECT_EQ(Size, Read(Root + "/user/Orva_data_After_error.BDD").size());
    }
    EXPECT_EQ(Where, Data_Write_Directory);
  }
}

TEST_F(Disk_Emergency, A_Failure_Is_Logged_And_Shown) {
  // The file layer fails after 10 bytes, so the save cannot complete.
  TSafe_File::Faults.Fail_After_Bytes = 10;
  Disk::Store_Data_After_Error();
  ASSERT_EQ(1u, Messages.size());
  EXPECT_EQ(0u, Messages[0].find("Error|"));
  ASSERT_EQ(2u, Log_Lines.size());
  EXPECT_EQ("In Record_Measure at line 695", Log_Lines[0]);
  // A failed save leaves no partial file behind in the listed directory.
  EXPECT_TRUE(Files().empty());
}

}  // namespace
