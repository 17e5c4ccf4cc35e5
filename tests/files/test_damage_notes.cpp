// The note a data file's comment gives of damaged profiles tells what that file holds:
// the damaged records it stores, named by block and record, their mark kept in the
// file; a file read back and stored again tells its own records again (the operator
// may have left some out); its note lines never pass into the comment of the next
// recording, whose own records are told instead.
#include "disk_fixture.h"
#include "engine/Damaged_Profiles.h"
#include "files/Disk_Read.h"

using namespace Disk_Test;

namespace {

class Damage_Notes : public Disk_Writer {
 protected:
  void TearDown() override {
    Cine_Mode = false;
    Damaged_Profiles::Reset();
    Disk::Read_Window = Disk::TRead_Window_Services{};
    Disk_Writer::TearDown();
  }
  // A block of Nb records of 10 gates, the records listed marked damaged.
  static std::vector<Bytes> Block(int Nb, int No, const std::vector<int>& Damaged) {
    std::vector<Bytes> B;
    for (int i = 1; i <= Nb; ++i) {
      const bool D = std::find(Damaged.begin(), Damaged.end(), i) != Damaged.end();
      B.push_back(Make_Record({{0, Velocity(10, i + No * 50)}}, 10u * static_cast<std::uint32_t>(i), No, 1,
                              D ? Profile_Record::Mark_Damaged : 0));
    }
    return B;
  }
  // The comment field of a stored file, without its zero fill.
  String Comment_Field(const String& Name) const {
    const Bytes F = Read(Path(Name));
    EXPECT_GE(F.size(), 548u);
    if (F.size() < 548) return "";
    String Field(F.begin() + 16, F.begin() + 526);
    Field.resize(Field.find_last_not_of('\0') + 1);
    return Field;
  }
  // The mark bytes of the file's records, in order (the records after the depth
  // record, which carries no mark).
  static std::vector<int> Marks_In_Memory() {
    std::vector<int> Marks;
    for (int b = 1; b <= Uti::Nb_Blocks(); ++b)
      Uti::For_Each_Record_In_Block(b, [&](std::uint8_t* P) {
        Marks.push_back(Profile_Record::Get_Mark_Byte(P));
        return true;
      });
    return Marks;
  }
};

TEST_F(Damage_Notes, TheNoteTellsTheRecordsTheFileHolds) {
  Use_Model(3000, 1);
  const String Set = ", the time stamps set from the profiles before";
  // Block 1: records 3 and 4 damaged; block 2: record 2.
  Store({Block(6, 1, {3, 4}), Block(3, 2, {2})});
  Comment = {"run A"};
  Last_Used_FileName = "first";
  ASSERT_EQ(0, Disk::Record_Measure());
  const String First_Note = "Damaged: 3 profiles kept (block 1 records 3-4; block 2 record 2)" + Set;
  EXPECT_EQ(First_Note + "\r\nrun A\r\n", Comment_Field("first.BDD"));

  // Read back: the records keep their mark, the box shows the file's comment.
  String Shown;
  Disk::Read_Window.Set_Comments = [&](const String& T) { Shown = T; };
  Data_Read_Directory = Dir;
  Last_Used_FileName = "first.BDD";
  ASSERT_EQ(0, Disk::Read_Measure(0));
  EXPECT_EQ((std::vector<int>{0, 0, 2, 2, 0, 0, 0, 2, 0}), Marks_In_Memory());
  EXPECT_EQ(0u, Shown.rfind(First_Note + "\r\nrun A", 0)) << Shown;
  Comment = {First_Note, "run A"};

  // Stored again from the replay, its first record left out: the records move up.
  Cine_Mode = true;
  Profile_Record::Set_Mark_Byte(Block_Info[1].Start_Address, Profile_Record::Mark_Removed);
  Last_Used_FileName = "again";
  ASSERT_EQ(0, Disk::Record_Measure());
  EXPECT_EQ("Damaged: 3 profiles kept (block 1 records 2-3; block 2 record 2)" + Set + "\r\nrun A\r\n",
            Comment_Field("again.BDD"));
  // The damaged ones left out as well: nothing damaged is stored, nothing told.
  for (int i = 0; i < 4; ++i)
    Profile_Record::Set_Mark_Byte(Block_Info[1].Start_Address + i * Profile_Record::Get_U16(Block_Info[1].Start_Address),
                                  Profile_Record::Mark_Removed);
  Profile_Record::Set_Mark_Byte(Block_Info[2].Start_Address + Profile_Record::Get_U16(Block_Info[2].Start_Address),
                                Profile_Record::Mark_Removed);
  Last_Used_FileName = "clean";
  ASSERT_EQ(0, Disk::Record_Measure());
  EXPECT_EQ("run A\r\n", Comment_Field("clean.BDD"));
  Cine_Mode = false;

  // A new recording, nothing damaged in it, the box still showing the file's comment
  // and a line typed after it: the operator's lines alone.
  Store({Block(5, 1, {})});
  Comment = {First_Note, "run A", "run B"};
  Last_Used_FileName = "next";
  ASSERT_EQ(0, Disk::Record_Measure());
  EXPECT_EQ("run A\r\nrun B\r\n", Comment_Field("next.BDD"));
  // With a damaged record of its own: its own note.
  Store({Block(5, 1, {5})});
  Last_Used_FileName = "next2";
  ASSERT_EQ(0, Disk::Record_Measure());
  EXPECT_EQ("Damaged: 1 profile kept (block 1 record 5)" + Set + "\r\nrun A\r\nrun B\r\n", Comment_Field("next2.BDD"));
}

}  // namespace
