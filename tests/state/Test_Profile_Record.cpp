// Stored profile record: golden bytes, lengths per mode, section types.
#include <gtest/gtest.h>

#include <vector>

#include "state/Orva_Data.h"
#include "state/Profile_Record.h"

using namespace Profile_Record;

namespace {
// Three velocity codes, time stamp $00012345 (7456.5 ms), block 2, sync 3,
// channel 4. L = 2 + (3 + 3) + 2 + 12 = 22 = $16.
const std::vector<std::uint8_t> Golden = {
    0x16, 0x00,                    // L
    0x03, 0x00, 0x00,              // section: 3 bytes of type 0
    0x01, 0xFF, 0x80,              // data
    0x00, 0x00,                    // end of sections
    0x45, 0x23, 0x01, 0x00,        // time stamp
    0x02, 0x00,                    // block
    0x00,                          // mark
    0x03,                          // sync status
    0x00,                          // 0
    0x04,                          // channel
    0x16, 0x00};                   // L again
// The same three data bytes as the golden record's section, handed to the builder as one type-0
// section of 3 bytes.
const std::uint8_t Codes[3] = {0x01, 0xFF, 0x80};
}  // namespace

TEST(ProfileRecord, BuilderWritesGoldenBytes) {
  // Filled with 0xEE so that any byte written past the 22 of the record shows up at index 22.
  std::vector<std::uint8_t> Buf(64, 0xEE);
  TRecord_Trailer T;
  T.Time_Stamp = 0x00012345;
  T.No_Block = 2;
  T.Sync_Status = 3;
  T.Channel = 4;
  // Build_Record returns the number of bytes written, which is L of the golden record. The section
  // is given as {type, data, byte count}.
  ASSERT_EQ(22, Build_Record(Buf.data(), Buf.size(), {{0, Codes, 3}}, T));
  EXPECT_EQ(Golden, std::vector<std::uint8_t>(Buf.begin(), Buf.begin() + 22));
  EXPECT_EQ(0xEE, Buf[22]);  // nothing beyond the record
  // Too small a destination is refused.
  EXPECT_EQ(-1, Build_Record(Buf.data(), 21, {{0, Codes, 3}}, T));
}

TEST(ProfileRecord, ParserReadsGoldenBytes) {
  TParsed_Record R;
  // Parse_Record returns 0 on success and fills R with the length, the section list and the
  // trailer fields.
  ASSERT_EQ(0, Parse_Record(Golden.data(), Golden.size(), R));
  EXPECT_EQ(22, R.Length);
  ASSERT_EQ(1u, R.Sections.size());
  EXPECT_EQ(0, R.Sections[0].Data_Type);
  // The data of the section starts after the 2-byte L and the 3-byte section header: 2 + 3 = 5.
  EXPECT_EQ(5, R.Sections[0].Offset);
  EXPECT_EQ(3, R.Sections[0].Nb_Bytes);
  EXPECT_EQ(0x00012345u, R.Trailer.Time_Stamp);
  EXPECT_EQ(2, R.Trailer.No_Block);
  EXPECT_EQ(0, R.Trailer.Mark);
  EXPECT_EQ(3, R.Trailer.Sync_Status);
  EXPECT_EQ(4, R.Trailer.Channel);
  // Get_Channel and Get_No_Block read these fields straight from the raw bytes, without a parse.
  EXPECT_EQ(4, Get_Channel(Golden.data()));
  EXPECT_EQ(2, Get_No_Block(Golden.data()));
}

TEST(ProfileRecord, ParserRefusesDamagedRecords) {
  // Offset -1 leaves every byte as it is, so only Available (here 21 of 22 bytes) can make the
  // record fail. Value is written at Offset.
  struct Case { const char* Name; int Offset; std::uint8_t Value; std::size_t Available; };
  const Case Cases[] = {
      {"truncated", -1, 0, 21},
      {"closing length differs", 20, 0x17, 22},
      {"section runs past the end mark", 2, 0x05, 22},
      {"end mark not zero", 8, 0x01, 22},
      {"length below minimum", 0, 0x0A, 22},
  };
  for (const Case& C : Cases) {
    std::vector<std::uint8_t> B = Golden;
    if (C.Offset >= 0) B[C.Offset] = C.Value;
    // Both copies of L are changed, so the two lengths still agree. 10 is below 2 + 2 + 12 = 16,
    // the length of a record with no sections, and only that check can refuse it.
    if (C.Offset == 0) B[20] = C.Value;
    TParsed_Record R;
    EXPECT_EQ(-1, Parse_Record(B.data(), C.Available, R)) << C.Name;
  }
}

TEST(ProfileRecord, LengthsPerMode) {
  // Lengths: 2 + sum(3 + n) + 2 + 12 for G = 100 gates.
  struct Case { int Md; int Alias; int Length; std::vector<int> Types; };
  // Each section takes 3 + n bytes. Types 0, 1, 7, 8, 10, 11, 12 and 20 take 100 bytes, type 17
  // takes 200, type 3 takes 256 and type 18 takes 4. Velocity alone: 2 + 103 + 14 = 119. For Md 0,
  // Aliasing_Ctrl_1 alone changes the plan. Md 3 gives no sections and length 0.
  const Case Cases[] = {
      {0, 0x0700, 2 + 103 + 14, {0}},                             // velocity: 119
      {0, 0x1401, 2 + 103 + 103 + 203 + 14, {0, 20, 17}},         // dual PRF
      {0, 0x1405, 2 + 103 + 203 + 14, {0, 17}},                   // jump correction
      {36, 0x0700, 2 + 103 + 7 + 14, {0, 18}},                    // flow rate
      {36, 0x1401, 2 + 103 + 103 + 203 + 7 + 14, {0, 20, 17, 18}},  // flow rate, dual PRF
      {30, 0x0001, 2 + 4 * 103 + 203 + 14, {0, 20, 1, 1, 17}},
      {32, 0x0000, 2 + 103 + (3 + 256) + 14, {0, 3}},
      {43, 0x0000, 2 + 103 + 103 + 203 + 203 + 14, {7, 8, 17, 30}},
      {61, 0x0001, 2 + 6 * 103 + 14, {10, 10, 11, 11, 12, 12}},
      {34, 0x0001, 2 + 103 + 14, {0}},
      {3, 0x0000, 0, {}},
  };
  for (const Case& C : Cases) {
    TRecord_Mode M;
    M.Measured_Data = C.Md;
    M.Nb_Gates = 100;
    M.Aliasing_Ctrl_1 = C.Alias;
    // The plan lists one entry per section with its data type. Record_Length sums the plan into
    // the full record length.
    const auto Plan = Sections_For_Mode(M);
    EXPECT_EQ(C.Length, Record_Length(Plan)) << C.Md;
    std::vector<int> Types;
    for (const auto& S : Plan) Types.push_back(S.Data_Type);
    EXPECT_EQ(C.Types, Types) << C.Md;
  }
}

TEST(ProfileRecord, SectionTypeTextsAndFamilies) {
  struct Row { int Code; const char* Text; int Family; };
  const Row Rows[] = {
      {0, "Coded velocity", 1}, {1, "Echo", 2}, {2, "Energy", 2}, {3, "Power spectrum", 3},
      {4, "Phase in deg", 4}, {5, "Sound speed", 5}, {6, "Coded Doppler frequency", 6},
      {7, "Coded Doppler frequency from TR1", 6}, {8, "Coded Doppler frequency from TR2", 6},
      {9, "Coded Doppler frequency from TR3", 6}, {10, "Coded echo from TR1", 2},
      {11, "Coded echo from TR2", 2}, {12, "Coded echo from TR3", 2}, {13, "Coded energy from TR1", 2},
      {14, "Coded energy from TR2", 2}, {15, "Coded energy from TR3", 2},
      {16, "Velocity in mm/s * 10", 1}, {17, "Velocity in mm/s", 1}, {18, "Flowrate in ml/min", 11},
      {19, "Diameter in mm*10", 12}, {20, "Coded frequency of reference profile", 6},
      {21, "Coded frequency of reference profile TR1", 6}, {22, "Coded frequency of reference profile TR2", 6},
      {23, "Coded frequency of reference profile TR3", 6}, {24, "Frequency in Hz*10", 6},
      {25, "Depth in mm*10", 14}, {26, "", 0}, {27, "", 0}, {28, "TGC value", 7}, {29, "IQ value", 8},
      {30, "Phase in deg*10", 4}, {31, "", 0}, {100, "", 0}};
  // Must run before Orva_Data's text and family tables are read. Codes 26, 27, 31 and 100 have
  // empty text and family 0.
  Fill_Measured_Data_Tables();
  for (const Row& R : Rows) {
    EXPECT_EQ(R.Text, Orva_Data::Measured_Data_Txt[R.Code]) << R.Code;
    EXPECT_EQ(R.Family, Orva_Data::Measured_Data_Compatibility[R.Code]) << R.Code;
  }
  // Codes outside the tables, below or above them, give an empty text and family 0.
  EXPECT_EQ("", Data_Type_Text(-1));
  EXPECT_EQ(0, Data_Type_Family(101));
}
