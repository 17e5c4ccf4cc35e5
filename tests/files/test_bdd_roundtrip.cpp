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

// The parameter word of slot S of the file's block at place P (1-based), read from
// the file's bytes: blocks of 256 little-endian words from byte 548.
int File_Slot(const Bytes& F, int P, int S) {
  return static_cast<int>(Profile_Record::Get_U32(&F[548 + 1024 * std::size_t(P - 1) + 4 * std::size_t(S)]));
}

// The first record after the N parameter blocks and gain tables of a file: its
// depth record.
Bytes First_Record_After_Tables(const Bytes& F, int N) {
  const std::size_t At = 548 + std::size_t(N) * (1024 + 2048);
  return Bytes(F.begin() + std::ptrdiff_t(At), F.begin() + std::ptrdiff_t(At + Profile_Record::Get_U16(&F[At])));
}

Bytes Trailer_Of(const Bytes& R) { return Bytes(R.end() - 12, R.end() - 2); }

// Where two files of a model of N channels first differ ("" when they are equal): the
// byte, and in the parameter blocks the place and slot.
std::string Difference(const Bytes& A, const Bytes& B, int N) {
  if (A == B) return "";
  std::size_t At = 0;
  while (At < A.size() && At < B.size() && A[At] == B[At]) ++At;
  std::string S = "from byte " + std::to_string(At) + " (sizes " + std::to_string(A.size()) + ", " +
                  std::to_string(B.size()) + ")";
  const std::size_t Blocks_End = 548 + 1024 * std::size_t(N);
  if (At >= 548 && At < Blocks_End)
    S += ": place " + std::to_string((At - 548) / 1024 + 1) + " slot " + std::to_string((At - 548) % 1024 / 4) + " " +
         std::to_string(File_Slot(A, int((At - 548) / 1024 + 1), int((At - 548) % 1024 / 4))) + " then " +
         std::to_string(File_Slot(B, int((At - 548) / 1024 + 1), int((At - 548) % 1024 / 4)));
  return S;
}

// A recording stored, read back as "Get data file" reads it, the replay set up (its
// parameters derived again, as the replay's restart does) and stored again with
// "Store as": the second file is the first, byte for byte.
class Store_As_After_A_Replay : public Disk_Writer {
 protected:
  // Stores the memory as "first", reads it, stores it again as "second".
  void Store_Read_Store() { Store_Read_Store_With_Table(-1); }
  // Code >= 0: the gain table in memory holds that code at every cell at the replay.
  void Store_Read_Store_With_Table(int Code) {
    std::memcpy(Pld_Signature.Pld_Version, (std::string(Kel_Model == 4000 ? "13" : Kel_Model == 5000 ? "14" : "12") +
                                            "0A01x").data(), 7);
    Last_Used_FileName = "first";
    ASSERT_EQ(Disk::Record_Measure(), 0);
    First = Read(Path("first.BDD"));
    ASSERT_GT(First.size(), 548u);
    Data_Read_Directory = Dir;
    ASSERT_EQ(Disk::Read_Measure(0), 0);
    if (Code >= 0) std::fill(Tgc_Values.begin(), Tgc_Values.end(), static_cast<std::uint8_t>(Code));
    // The replay: its restart derives the parameters of the channel shown.
    Cine_Mode = true;
    Parameter::Compute_Para();
    Last_Used_FileName = "second";
    ASSERT_EQ(Disk::Record_Measure(), 0);
    Second = Read(Path("second.BDD"));
    Cine_Mode = false;
  }
  // The live set-up of the current channel: its parameters derived, into its block.
  static void Live_Set_Up() {
    Parameter::Compute_Para();
    Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
  }
  Bytes First, Second;
};

// The overall gain is stored with the recording (the spectrum's scale starts from
// it); it is derived from the gain table in force, and a replay does not load the
// recording's table: the replay's restart took it from the table the live set-up
// left, and "Store as" wrote that.
TEST_F(Store_As_After_A_Replay, Keeps_The_Overall_Gain_Recorded) {
  constexpr int Slot_Overall_Gain = 93;
  Use_Model(3000, 1);
  Gain_ispPAC = 0;
  std::fill(Tgc_Values.begin(), Tgc_Values.end(), std::uint8_t{200});  // 80 x 200 div 255 - 40 = 22 dB
  Live_Set_Up();
  std::vector<Bytes> B1;
  for (int i = 0; i < 4; ++i) B1.push_back(Make_Record({{0, Velocity(Nb_Gates, i)}}, 100 * i, 1, 1));
  Store({B1});
  Store_Read_Store_With_Table(127);  // the table in memory at the replay: 80 x 127 div 255 - 40 = -1 dB
  EXPECT_EQ(File_Slot(First, 1, Slot_Overall_Gain), 22);
  EXPECT_EQ(File_Slot(Second, 1, Slot_Overall_Gain), 22);
  EXPECT_EQ(Over_All_Gain_dB, 22) << "the replay's spectrum scale";
  EXPECT_EQ(Difference(First, Second, Nb_Max_Channels), "");
}

// A multiplexed recording stored while channel 3 was shown, its first record on
// channel 2: the file says channel 3 was in use. A replay shows the first record's
// channel, and "Store as" wrote that one as the channel in use.
TEST_F(Store_As_After_A_Replay, Keeps_The_Channel_In_Use_Of_A_Multiplexed_Recording) {
  constexpr int Slot_Current_Channel = 83;
  Use_Model(3010, 10);
  Mpx_Mode = 0x70 | 2;  // channels 1 to 3 included (bits 4 to 6), the multiplexer running
  std::vector<Bytes> B1;
  for (int i = 0; i < 9; ++i) B1.push_back(Make_Record({{0, Velocity(Nb_Gates, i)}}, 100 * i, 1, 1 + (i + 1) % 3));
  Store({B1});
  Current_Channel = 3;
  Store_Read_Store();
  auto In_Use = [&](const Bytes& F) {
    std::vector<int> V;
    for (int P = 1; P <= 10; ++P) V.push_back(File_Slot(F, P, Slot_Current_Channel));
    return V;
  };
  EXPECT_EQ(In_Use(First), std::vector<int>(10, 3));
  EXPECT_EQ(In_Use(Second), std::vector<int>(10, 3));
  EXPECT_EQ(Difference(First, Second, Nb_Max_Channels), "");
}

// Records marked for removal in the review are not written; the depth record took
// its trailer from block 1's first record all the same: a removed record's time and
// its removal mark. It describes the first record written. Read back and stored
// again, the file is the same.
TEST_F(Store_As_After_A_Replay, Depth_Record_Describes_The_First_Record_Written) {
  struct TCase {
    const char* Name;
    std::vector<std::vector<int>> Marks;  // per block, the mark byte of each record
    int Block, Record;                    // the first record written
    // Blocks left whole (a block wholly removed leaves its successors' numbers,
    // which the reader renumbers from 1 on: the second file carries the new ones).
    bool Same_Numbers = true;
  };
  const TCase Cases[] = {
      {"first record removed", {{1, 0, 0, 0}}, 0, 1},
      {"first two removed", {{1, 1, 0, 0}, {0, 0}}, 0, 2},
      {"block 1 removed whole", {{1, 1, 1}, {0, 1, 0}}, 1, 0, false},
      {"a mark other than removal", {{2, 0, 0}}, 0, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Use_Model(3000, 1);
    Live_Set_Up();
    std::vector<std::vector<Bytes>> Blocks;
    for (std::size_t b = 0; b < C.Marks.size(); ++b) {
      Blocks.emplace_back();
      for (std::size_t i = 0; i < C.Marks[b].size(); ++i)
        Blocks.back().push_back(Make_Record({{0, Velocity(Nb_Gates, int(i))}}, std::uint32_t(1000 * b + 100 * i + 7),
                                            int(b) + 1, 1, std::uint8_t(C.Marks[b][i]), std::uint8_t(i % 2)));
    }
    Store(Blocks);
    const Bytes Expected = Trailer_Of(Blocks[std::size_t(C.Block)][std::size_t(C.Record)]);
    Store_Read_Store();
    EXPECT_EQ(Trailer_Of(First_Record_After_Tables(First, 1)), Expected);
    if (C.Same_Numbers) EXPECT_EQ(Difference(First, Second, Nb_Max_Channels), "");
  }
}

// The same in a multiplexed recording: each channel's depth record describes that
// channel's first record written.
TEST_F(Store_As_After_A_Replay, Multiplexed_Depth_Records_Describe_The_First_Records_Written) {
  Use_Model(3010, 10);
  Mpx_Mode = 0x30 | 2;  // channels 1 and 2 included, the multiplexer running
  // Channels 1, 2, 1, 2, ...; the first two records removed.
  std::vector<Bytes> B1;
  for (int i = 0; i < 8; ++i)
    B1.push_back(Make_Record({{0, Velocity(Nb_Gates, i)}}, 100 * i + 5, 1, 1 + i % 2, i < 2 ? 1 : 0));
  Store({B1});
  Current_Channel = 1;
  Store_Read_Store();
  const std::size_t At = 548 + 10 * (1024 + 2048);
  const Bytes D1(First.begin() + std::ptrdiff_t(At), First.begin() + std::ptrdiff_t(At + Profile_Record::Get_U16(&First[At])));
  const std::size_t At2 = At + D1.size();
  const Bytes D2(First.begin() + std::ptrdiff_t(At2),
                 First.begin() + std::ptrdiff_t(At2 + Profile_Record::Get_U16(&First[At2])));
  EXPECT_EQ(Trailer_Of(D1), Trailer_Of(B1[2]));
  EXPECT_EQ(Trailer_Of(D2), Trailer_Of(B1[3]));
  EXPECT_EQ(Difference(First, Second, Nb_Max_Channels), "");
}

// The depth records of a multiplexed recording, one per channel in cycle order, each
// from the channel's first record written: channel 2's records in block 1 are all
// removed in the review, so its first record written, and its depth record, are in
// block 2; every record of channel 3 is removed, and its depth record describes its
// first record as recorded. The profiles follow the three depth records.
TEST_F(Bdd_Roundtrip, Each_Multiplexed_Channel_Has_Its_Depth_Record_From_Its_First_Record_Written) {
  Use_Model(3010, 10);
  Mpx_Mode = 0x70 | 2;  // channels 1 to 3 included, the multiplexer running
  std::vector<Bytes> B1, B2;
  for (int i = 0; i < 6; ++i) {
    const int Ch = 1 + i % 3;
    B1.push_back(Make_Record({{0, Velocity(Nb_Gates, i)}}, 100 * i + 5, 1, Ch, Ch == 1 ? 0 : 1));
  }
  for (int i = 0; i < 3; ++i) {
    const int Ch = 1 + i % 3;
    B2.push_back(Make_Record({{0, Velocity(Nb_Gates, 10 + i)}}, 1000 + 100 * i, 2, Ch, Ch == 3 ? 1 : 0));
  }
  Store({B1, B2});
  Current_Channel = 1;
  Last_Used_FileName = "first";
  ASSERT_EQ(Disk::Record_Measure(), 0);
  const Bytes F = Read(Path("first.BDD"));
  std::size_t At = 548 + 10 * (1024 + 2048);
  std::vector<Bytes> Records;
  while (At + 2 <= F.size() && Records.size() < 4) {
    const std::size_t L = Profile_Record::Get_U16(&F[At]);
    ASSERT_GE(L, 16u);
    ASSERT_LE(At + L, F.size());
    Records.emplace_back(F.begin() + std::ptrdiff_t(At), F.begin() + std::ptrdiff_t(At + L));
    At += L;
  }
  ASSERT_EQ(Records.size(), 4u);
  auto Is_Depth_Record = [](const Bytes& R) { return R[4] == 17 || R[4] == 19 || R[4] == 25; };
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(Is_Depth_Record(Records[std::size_t(k)])) << "record " << k;
  EXPECT_EQ(Trailer_Of(Records[0]), Trailer_Of(B1[0]));
  EXPECT_EQ(Trailer_Of(Records[1]), Trailer_Of(B2[1]));
  EXPECT_EQ(Trailer_Of(Records[2]), Trailer_Of(B1[2]));
  EXPECT_EQ(Records[3], B1[0]) << "the first profile written";
}

}  // namespace

