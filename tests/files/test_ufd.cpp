// The beam-field file: the writer's bytes, the round trip, the earlier format's
// conversion and sort, and the files the reader refuses.
#include <regex>

#include "state/Services.h"
#include "ufd_fixture.h"

using namespace Ufd_Fixture;

namespace {

using Ufd_Writer = Ufd_Env;
using Ufd_Reader = Ufd_Env;

// Channel 1's block as the file holds it.
Bytes Block_Bytes() {
  Bytes B;
  // Put32 writes each word least significant byte first, so these 256 words give the 1024 bytes
  // that a written file carries right after its comment.
  for (int i = 0; i < 256; ++i) Put32(B, Channels_Para_Fct[static_cast<std::size_t>(i)]);
  return B;
}

// SetUp leaves the store holding only its closing -1, which the writer does not copy, so nothing
// follows the block.
TEST_F(Ufd_Writer, Empty_Store_Gives_Identifier_Comment_And_Block_Only) {
  Comment = {"abc"};
  ASSERT_EQ(Disk::Record_UFD_File(), 0);
  // 16 (identifier) + 4 (N) + 3 ("abc") + 1024 (block) = 1047.
  const Bytes F = Written();
  ASSERT_EQ(F.size(), 1047u);
  EXPECT_EQ(String(F.begin(), F.begin() + 16), "UFDORVAV7.02.1\r\n");
  // The 4-byte comment length N sits right after the 16-byte identifier, at offset 16, and the
  // comment text starts at 20.
  EXPECT_EQ(Get32(F, 16), 3);
  EXPECT_EQ(String(F.begin() + 20, F.begin() + 23), "abc");
  EXPECT_EQ(Bytes(F.begin() + 23, F.end()), Block_Bytes());
  EXPECT_TRUE(Messages.empty());
  // Hide_Wait_Panel is a link set by Ufd_Env, so the count shows that the writer calls it once per
  // write.
  EXPECT_EQ(Waits_Hidden, 1);
}

TEST_F(Ufd_Writer, Slices_Follow_The_Block_Word_For_Word_Without_The_End_Marker) {
  Comment = {"abc"};
  const Words A = Slice(20, 3), B = Slice(30, 5);
  Set_Store({A, B});
  ASSERT_EQ(Disk::Record_UFD_File(), 0);
  // 1047 + (16 + 2 x 3) x 4 + (16 + 2 x 5) x 4 = 1047 + 88 + 104 = 1239.
  const Bytes F = Written();
  ASSERT_EQ(F.size(), 1239u);
  Bytes Expected;
  // A and B are expected verbatim and in store order; the store's closing -1 would add 4 more
  // bytes, and it is not there.
  Put_Words(Expected, A);
  Put_Words(Expected, B);
  EXPECT_EQ(Bytes(F.begin() + 1047, F.end()), Expected);
}

TEST_F(Ufd_Writer, Comment_Is_Counted_And_Cut_In_Utf8_Bytes) {
  struct TCase {
    std::vector<String> Lines;
    String Expected;
  };
  const String A600(600, 'a');
  String E300;  // 300 x "é", 600 bytes
  for (int i = 0; i < 300; ++i) E300 += "\xC3\xA9";
  // The cap is 512 bytes, pulled back to a character boundary: "x" plus 255 "é" makes 1 + 510 =
  // 511 bytes, and a 512th byte would be only the first half of the 256th "é".
  const TCase Cases[] = {
      {{A600}, A600.substr(0, 512)},
      {{"\xC3\xA9"}, "\xC3\xA9"},                    // "é" counts 2
      {{"ab", "cd"}, "ab\r\ncd"},                    // lines separated by CR LF
      {{E300}, E300.substr(0, 512)},                 // 256 whole characters
      {{"x" + E300}, ("x" + E300).substr(0, 511)},   // the 256th "é" would be split
  };
  for (const TCase& C : Cases) {
    Comment = C.Lines;
    ASSERT_EQ(Disk::Record_UFD_File(), 0);
    const Bytes F = Written();
    const auto N = static_cast<std::size_t>(Get32(F, 16));
    EXPECT_EQ(N, C.Expected.size());
    EXPECT_EQ(String(F.begin() + 20, F.begin() + 20 + static_cast<std::ptrdiff_t>(N)), C.Expected);
    // With the store empty, the block follows the N comment bytes directly and ends the file.
    EXPECT_EQ(F.size(), 20 + N + 1024);
  }
}

TEST_F(Ufd_Writer, Failure_Reports_And_Keeps_The_Earlier_File) {
  Comment = {"first"};
  ASSERT_EQ(Disk::Record_UFD_File(), 0);
  const Bytes Before = Written();
  Set_Store({Slice(20, 3)});
  // Pass 0 fails the creation and pass 1 fails during writing: comment "first" gives 16 + 4 + 5 +
  // 1024 = 1049 bytes, and the 88-byte slice brings the total to 1137, so byte 1100 falls inside
  // the slice.
  for (int Fault = 0; Fault < 2; ++Fault) {
    Messages.clear();
    // Faults are reset first so that the first pass's setting does not carry into the second.
    TSafe_File::Faults = {};
    if (Fault == 0) TSafe_File::Faults.Fail_Create = true;
    else TSafe_File::Faults.Fail_After_Bytes = 1100;
    EXPECT_EQ(Disk::Record_UFD_File(), -1);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "ERROR|The data was not saved|Incorrect file name");
    // Both failures leave the earlier file unchanged byte for byte, with no other file beside it.
    EXPECT_EQ(Written(), Before);
    EXPECT_EQ(Files(), std::vector<String>{"scan.UFD"});
  }
}

TEST_F(Ufd_Writer, Writes_Through_The_Service_Seam) {
  Disk::Install_Ufd_Services();
  Set_Store({Slice(20, 3)});
  EXPECT_EQ(Services::File.Record_UFD_File(), 0);
  // Emptying the store makes the read through Services::File refill it from the file just written.
  Set_Store({});
  EXPECT_EQ(Services::File.Read_UFD_File(), 0);
  EXPECT_EQ(Store(), [] {
    Words W = Slice(20, 3);
    W.push_back(-1);
    return W;
  }());
}

TEST_F(Ufd_Reader, Round_Trip_Gives_The_Same_Store_Block_And_Comment) {
  Comment = {"first line", "second \xC3\xA9"};
  Words Expected;
  for (const Words& S : {Slice(10, 1), Slice(20, 3), Slice(35, 7, 25)}) Expected.insert(Expected.end(), S.begin(), S.end());
  Expected.push_back(-1);
  Set_Store({Slice(10, 1), Slice(20, 3), Slice(35, 7, 25)});
  ASSERT_EQ(Disk::Record_UFD_File(), 0);
  const Bytes Block = Block_Bytes();
  // Store and block are cleared so that matching values after the read can only have come from the
  // file.
  Set_Store({});
  std::fill(Channels_Para_Fct.begin(), Channels_Para_Fct.begin() + 256, 0);

  ASSERT_EQ(Disk::Read_UFD_File(), 0);
  EXPECT_NE(Ptr_Usf_Base, nullptr);
  EXPECT_EQ(Store(), Expected);
  EXPECT_EQ(Ptr_Usf_Slice, Ptr_Usf_Base + 4 * (Expected.size() - 1));  // on the closing -1
  EXPECT_EQ(Block_Bytes(), Block);
  EXPECT_EQ(File_Comment, "first line\r\nsecond \xC3\xA9");
  EXPECT_EQ(File_Version_Text, "7.02.1");
  EXPECT_EQ(Val_Version, 7021);
  EXPECT_EQ(File_Size_In_Bytes, static_cast<std::int64_t>(Written().size()));
  // The date text is two one- or two-digit numbers, a four-digit year, three spaces, then the time
  // with two-digit minutes and seconds.
  EXPECT_TRUE(std::regex_match(File_Time_And_Date, std::regex(R"(\d{1,2}, \d{1,2}, \d{4}   \d{1,2}:\d\d:\d\d)")))
      << File_Time_And_Date;
  EXPECT_TRUE(Usf_Saved_Done);
  EXPECT_EQ(KEL4000_Mod_Fct1, 0x10A8B508);
  EXPECT_EQ(KEL4000_Tgc_values, 0x0101FFFF);
  EXPECT_EQ(Nb_Pro_DMA, 1);
  EXPECT_EQ(Interog_Periode_ms, 20);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(Ufd_Reader, Empty_File_Gives_A_Store_Of_The_End_Marker_Only) {
  Write_File(Current_File("", {}));
  // The store is filled beforehand to show that the read replaces its contents rather than adding
  // to them.
  Set_Store({Slice(20, 3)});
  ASSERT_EQ(Disk::Read_UFD_File(), 0);
  EXPECT_EQ(Store(), Words{-1});
  // The block of the file (word i = 500 + i) is channel 1's now.
  EXPECT_EQ(Channels_Para_Fct[0], 500);
  EXPECT_EQ(Channels_Para_Fct[255], 755);
}

// Earlier format. An 11-point slice from -500 to 500 (hundredths of mm):
// w = 500 - (-500) = 1000, Usf_Step = 1000 div 10 = 100, Usf_Width = 1000 div 10 = 100.
// Amplitudes a x 1000 / 2048, halves to even: 128 -> 62.5 -> 62, 384 -> 187.5 -> 188,
// 2048 -> 1000, 100 -> 48.83 -> 49, 0 -> 0, -128 -> -62.5 -> -62.
TEST_F(Ufd_Reader, Earlier_Slice_Is_Converted) {
  const int Amp[11] = {128, 384, 2048, 100, 0, -128, 1, 2, 3, 4, 5};
  const int Conv[11] = {62, 188, 1000, 49, 0, -62, 0, 1, 1, 2, 2};  // 0.49, 0.98, 1.46, 1.95, 2.44
  Words Pairs;
  for (int i = 0; i < 11; ++i) {
    Pairs.push_back(-500 + 100 * i);
    Pairs.push_back(Amp[i]);
  }
  // The two versions differ only in the size of the area after the comment, which the reader has
  // to skip according to the version before reaching the slices.
  for (const auto& [Ver, Area] : {std::pair<String, int>{"4.0.00", 512}, {"4.0.01", 1024}}) {
    SCOPED_TRACE(Ver);
    Write_File(Earlier_File(Ver, "old", Area, {Old_Slice(25, 11, Pairs)}));
    Memo_Comment.clear();
    ASSERT_EQ(Disk::Read_UFD_File(), 0);
    // The converted header: depth 25, n 11, width and step 100, origins 3 and 4, then frequency
    // 77, power 88, burst 99 and the -6 dB width 66 taken from e7, e8, e9 and e6; 2048 matches the
    // AD_Vmax set in SetUp.
    Words Expected = {25, 11, 100, 100, 3, 4, 77, 88, 99, 66, 2000, 40, 2048, 0, 0, 0};
    for (int i = 0; i < 11; ++i) {
      Expected.push_back(-500 + 100 * i);
      Expected.push_back(Conv[i]);
    }
    Expected.push_back(-1);
    EXPECT_EQ(Store(), Expected);
    EXPECT_EQ(Usf_Step, 100);
    EXPECT_EQ(Usf_Width, 100);
    EXPECT_EQ(File_Comment, "old");
    EXPECT_EQ(Memo_Comment, "old");
    EXPECT_EQ(File_Version_Text, Ver);
  }
}

TEST_F(Ufd_Reader, Earlier_Slices_Come_Out_By_Depth_Equal_Depths_In_Reverse_File_Order) {
  // The span is 100 - (-100) = 200, covered by a single interval between the two points.
  const Words P = {-100, 10, 100, 20};  // step 200, width 20
  // File order: 40 (origin 1), 20 (origin 2), 30 (origin 3), 20 (origin 4).
  Write_File(Earlier_File("4.0.01", "", 1024,
                          {Old_Slice(40, 2, P, 1), Old_Slice(20, 2, P, 2), Old_Slice(30, 2, P, 3), Old_Slice(20, 2, P, 4)}));
  ASSERT_EQ(Disk::Read_UFD_File(), 0);
  const Words S = Store();
  ASSERT_EQ(S.size(), 4u * 20 + 1);
  std::vector<std::pair<int, int>> Depth_Origin;
  // Each converted slice is 16 + 2 x 2 = 20 words; word 0 holds its depth and word 4 the first
  // origin, which differs per slice so that equal depths can be told apart.
  for (std::size_t k = 0; k < 4; ++k) Depth_Origin.emplace_back(S[20 * k], S[20 * k + 4]);
  EXPECT_EQ(Depth_Origin, (std::vector<std::pair<int, int>>{{20, 4}, {20, 2}, {30, 3}, {40, 1}}));
  EXPECT_EQ(Usf_Step, 200);
  EXPECT_EQ(Usf_Width, 20);
}

// Every refusal: -2, a message, the file closed (it can be removed and rewritten),
// and nothing changed.
TEST_F(Ufd_Reader, Hostile_Files_Are_Refused_And_Change_Nothing) {
  const Words P2 = {-100, 1, 100, 2};
  auto Cut = [](Bytes B, std::size_t N) {
    B.resize(B.size() - N);
    return B;
  };
  Bytes Long_Comment = Current_File("", {});
  Long_Comment[16] = 0x01;  // N = 1025
  Long_Comment[17] = 0x04;
  Bytes Comment_Past_End = Current_File("ab", {});
  // 0xFFFF, low byte first, asks for 65535 comment bytes, far past the end of the file.
  Comment_Past_End[16] = 0xFF;
  Comment_Past_End[17] = 0xFF;
  Bytes Old_Bad_L = Earlier_File("4.0.01", "", 1024, {Old_Slice(20, 2, P2)});
  // L is the word at offset 20 + 1024 (empty comment, 1024-byte area); a 2-point slice has 16 + 4
  // = 20 words, so L is normally 4 + 80 = 84.
  Old_Bad_L[20 + 1024] += 2;  // L = 86
  Bytes Old_Short_L = Earlier_File("4.0.01", "", 1024, {Old_Slice(20, 2, P2)});
  // 84 - 4 = 80 = 4 + 4 x 19 words.
  Old_Short_L[20 + 1024] -= 4;  // L holds 16 + 2n - 1 words
  // 3 slices of 10000 points: 3 x 20016 words; 13 of them do not fit the store.
  std::vector<Words> Too_Many(13, Slice(20, 10000, 1));
  // Depths 1 to 13 are distinct, rising and in range, which leaves the store size as the only
  // limit the file breaks.
  for (std::size_t k = 0; k < Too_Many.size(); ++k) Too_Many[k][0] = static_cast<int>(k + 1);
  Words Zero_Step = Slice(20, 3);
  Zero_Step[3] = 0;
  const struct {
    const char* Name;
    Bytes File;
  } Cases[] = {
      {"comment above 1024", Long_Comment},
      {"comment past the end", Comment_Past_End},
      {"block cut short", Cut(Current_File("", {}), 1)},
      {"no points", Current_File("", {Slice(20, 0)})},
      {"10001 points", Current_File("", {Slice(20, 10001)})},
      {"depth 0", Current_File("", {Slice(0, 3)})},
      {"depth -5", Current_File("", {Slice(-5, 3)})},
      {"depth 1000001", Current_File("", {Slice(1000001, 3)})},
      {"step 0", Current_File("", {Zero_Step})},
      {"pairs cut short", Cut(Current_File("", {Slice(20, 3)}), 4)},
      {"more than the store", Current_File("", Too_Many)},
      {"earlier: one point", Earlier_File("4.0.01", "", 1024, {Old_Slice(20, 1, {5, 5})})},
      {"earlier: depth 0", Earlier_File("4.0.01", "", 1024, {Old_Slice(0, 2, P2)})},
      {"earlier: depth 1000001", Earlier_File("4.0.01", "", 1024, {Old_Slice(1000001, 2, P2)})},
      {"earlier: step 0", Earlier_File("4.0.01", "", 1024, {Old_Slice(20, 2, {5, 1, 5, 2})})},
      {"earlier: positions falling", Earlier_File("4.0.01", "", 1024, {Old_Slice(20, 2, {5, 1, -5, 2})})},
      {"earlier: L not a multiple of 4", Old_Bad_L},
      {"earlier: L too small for n", Old_Short_L},
      {"earlier: slice cut short", Cut(Earlier_File("4.0.01", "", 1024, {Old_Slice(20, 2, P2)}), 4)},
      {"earlier: area cut short", Cut(Earlier_File("4.0.01", "", 1024, {}), 1)},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Set_Store({Slice(50, 2)});
    const Words Store_Before = Store();
    std::uint8_t* const Base_Before = Ptr_Usf_Base;
    // The marker values (channel words equal to their index, Usf_Step 33, Usf_Saved_Done false)
    // reveal any write that a refused read makes.
    for (std::size_t i = 0; i < 256; ++i) Channels_Para_Fct[i] = static_cast<Integer>(i);
    Usf_Saved_Done = false;
    Usf_Step = 33;
    Messages.clear();
    Write_File(C.File);
    EXPECT_EQ(Disk::Read_UFD_File(), -2);
    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Ptr_Usf_Base, Base_Before);
    EXPECT_EQ(Store(), Store_Before);
    EXPECT_EQ(Channels_Para_Fct[7], 7);
    EXPECT_FALSE(Usf_Saved_Done);
    EXPECT_EQ(Usf_Step, 33);
    // The file has to be removable so that the next case can write its own.
    EXPECT_EQ(std::remove((Dir + "/scan.ufd").c_str()), 0);
  }
}

TEST_F(Ufd_Reader, Missing_Or_Foreign_File_Gives_Minus_2_Without_A_Message) {
  // No file exists yet; after that come a 3-byte file and a file whose identifier differs at byte
  // 3, and all are refused without the message that damaged files give.
  EXPECT_EQ(Disk::Read_UFD_File(), -2);
  Write_File(Bytes{'U', 'F', 'D'});
  EXPECT_EQ(Disk::Read_UFD_File(), -2);
  Bytes Foreign = Current_File("", {});
  Foreign[3] = 'X';
  Write_File(Foreign);
  EXPECT_EQ(Disk::Read_UFD_File(), -2);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(Ufd_Reader, Name_Takes_The_Chosen_Directory_And_Any_Case) {
  // The file on disk has an upper-case name and the last used name has another extension, yet the
  // read still finds it in Usf_Directory, as the first store word, depth 20, shows.
  Write_File(Current_File("", {Slice(20, 3)}), "SCAN.UFD");
  Last_Used_FileName = "scan.bdd";
  ASSERT_EQ(Disk::Read_UFD_File(), 0);
  EXPECT_EQ(Store()[0], 20);
}

}  // namespace
