// Files written by the writer read back as their model, and written again byte for
// byte: write, read, write gives the same file.
#include "disk_fixture.h"
#include "files/Disk_Read.h"
#include "state/Parameter_Ranges.h"

using namespace Disk_Test;

namespace {

using Bdd_Roundtrip = Disk_Writer;

TEST_F(Bdd_Roundtrip, Write_Read_Write_Gives_The_Same_File) {
  struct TCase {
    int Model, N;
  };
  for (const TCase& C : {TCase{3000, 1}, TCase{3010, 10}, TCase{4000, 4}, TCase{5000, 16}}) {
    SCOPED_TRACE(C.Model);
    Use_Model(C.Model, C.N);
    Freq_Latch_Tgc_kHz = C.Model >= 4000 ? 25000.0 / 17.0 : 1000.0;  // the gain clock of the model
    const std::string Code = C.Model == 4000 ? "13" : C.Model == 5000 ? "14" : "12";
    std::memcpy(Pld_Signature.Pld_Version, (Code + "0A01x").data(), 7);
    Current_Channel = 1;
    Measured_Data = 0;
    Nb_Gates = 50;
    Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
    // The block recorded is one the program can hold (a value out of its range would be
    // held inside it by the reader, and the second file would differ).
    for (const int Bad : Parameter::Slots_Out_Of_Range(Channels_Para_Fct.data()))
      ADD_FAILURE() << Parameter::Para_Slot_Name(Bad) << " = " << Channels_Para_Fct[std::size_t(Bad)];
    const int Last_Ch = std::min(C.N, 3);
    std::vector<Bytes> B1, B2;
    for (int i = 0; i < 6; ++i) B1.push_back(Make_Record({{0, Velocity(50, i)}}, 100 * i, 1, 1 + i % Last_Ch));
    for (int i = 0; i < 4; ++i) B2.push_back(Make_Record({{0, Velocity(50, 9 + i)}}, 700 + 100 * i, 2, 1 + i % Last_Ch));
    Store({B1, B2});
    const Bytes Recorded = Memory();
    Comment = {"Round trip", "line 2"};
    Last_Used_FileName = "first";
    ASSERT_EQ(Disk::Record_Measure(), 0);
    const Bytes First = Read(Path("first.BDD"));
    ASSERT_FALSE(First.empty());

    Kel_Model = 5000 + 3000 - C.Model;  // another model in force
    Nb_Max_Channels = 1;
    Data_Read_Directory = Dir;
    String Read_Comment;
    Disk::Read_Window.Set_Comments = [&](const String& T) { Read_Comment = T; };
    ASSERT_EQ(Disk::Read_Measure(0), 0);
    EXPECT_EQ(Kel_Model, C.Model);
    EXPECT_EQ(Nb_Max_Channels, C.N);
    EXPECT_EQ(Bytes(Ptr_Mem_Pro_Base, Ptr_Mem_Pro_Max + 1), Recorded);
    EXPECT_EQ(Nb_Blocks_On_File, 2);
    EXPECT_EQ(Nb_Profiles_Max, 10);
    EXPECT_EQ(Read_Comment.substr(0, 18), "Round trip\r\nline 2");

    // Written again from what was read (playback: the file's signature).
    Cine_Mode = true;
    Comment = {"Round trip", "line 2"};
    Last_Used_FileName = "second";
    ASSERT_EQ(Disk::Record_Measure(), 0);
    EXPECT_EQ(Read(Path("second.BDD")), First);
    Cine_Mode = false;
    Disk::Read_Window = Disk::TRead_Window_Services{};
  }
}

// A two-receiver recording of a model that keeps that mode's set in channel 10 and
// records on channel 10: on models 3000 and 4000 the file holds fewer than ten
// channels, so channel 10's set goes to the file's first place (as a model 5000
// recording holds its group's set there); the reader gives it to channel 10 and
// reads the records on channel 10 (before, it refused them: -5, and channel 10's set
// was not in the file). On model 3010 every place holds its own channel. Written
// again from what was read, the file is the same.
TEST_F(Bdd_Roundtrip, Two_Receiver_Recording_On_Channel_10_Reads_Back_With_Its_Set) {
  struct TCase {
    int Model, N, First_Place_Gates;  // the gate count of the set in the file's first place
  };
  constexpr int Slot_Nb_Gates = 13, Slot_Measured_Data = 31;
  for (const TCase& C : {TCase{3000, 1, 30}, TCase{4000, 4, 30}, TCase{3010, 10, 50}}) {
    SCOPED_TRACE(C.Model);
    Use_Model(C.Model, C.N);
    Freq_Latch_Tgc_kHz = C.Model >= 4000 ? 25000.0 / 17.0 : 1000.0;
    std::memcpy(Pld_Signature.Pld_Version, (std::string(C.Model == 4000 ? "13" : "12") + "0A01x").data(), 7);
    auto Set = [](int Ch, int Mpx, int Md, int Gates) {
      Current_Channel = Ch, Mpx_Mode = Mpx, Measured_Data = Md, Nb_Gates = Gates;
      Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
    };
    auto Slot = [](int Ch, int S) { return Channels_Para_Fct[std::size_t(Ch - 1) * Para_Block_Size + std::size_t(S)]; };
    if (C.N >= 2) Set(2, 0, 0, 70);
    Set(1, 0, 0, 50);
    Set(10, 4, 40, 30);  // VIZ 2D: Doppler codes of two receivers
    std::vector<Bytes> B1;
    for (int i = 0; i < 5; ++i) B1.push_back(Make_Record({{7, Velocity(30, i)}, {8, Velocity(30, 20 + i)}}, 100 * i, 1, 10));
    Store({B1});
    const Bytes Recorded = Memory();
    Last_Used_FileName = "viz";
    ASSERT_EQ(Disk::Record_Measure(), 0);
    const Bytes First = Read(Path("viz.BDD"));
    ASSERT_GT(First.size(), 548u + 1024u);
    const auto First_Place = [&](int S) { return static_cast<int>(Profile_Record::Get_U32(&First[548 + 4 * std::size_t(S)])); };
    EXPECT_EQ(First_Place(Slot_Nb_Gates), C.First_Place_Gates);

    Kel_Model = 5000;  // another model in force
    Nb_Max_Channels = 16;
    Data_Read_Directory = Dir;
    ASSERT_EQ(Disk::Read_Measure(0), 0);
    EXPECT_EQ(Kel_Model, C.Model);
    EXPECT_EQ(Bytes(Ptr_Mem_Pro_Base, Ptr_Mem_Pro_Max + 1), Recorded);
    EXPECT_EQ(Current_Channel, 10);
    EXPECT_EQ(Measured_Data, 40);
    EXPECT_EQ(Nb_Gates, 30);
    EXPECT_EQ(Slot(10, Slot_Measured_Data), 40);
    if (C.N >= 2) EXPECT_EQ(Slot(2, Slot_Nb_Gates), 70);

    Cine_Mode = true;
    Last_Used_FileName = "again";
    ASSERT_EQ(Disk::Record_Measure(), 0);
    EXPECT_EQ(Read(Path("again.BDD")), First);
    Cine_Mode = false;
  }
}

}  // namespace

