// Gain search of the sound-speed calibration: the host's bisection of models
// 3000/3010 and the answer of the model 4000/5000 sound-speed program.
#include "state/Compute.h"
#include "test_auto_tgc_fixture.h"

using namespace Orva_Data;
using namespace Auto_Tgc_Testing;

namespace {

class Sound_Speed_3000_Test : public Auto_Tgc_Test {
 protected:
  void SetUp() override {
    Auto_Tgc_Test::SetUp();
    Kel_Model = 3000;
    Sharc_Nbytes_To_Read = 106;  // 100 gate bytes and the 6 bytes after them
    Tgc_Values.assign(2048, 9);
    Sound_Speed_Depth_Echo_Max = -1;
  }
};

// Gain 255 too strong (a byte of 200): 255 div 2 = 127, low limit 0. Then too weak
// (99 at most): 127 + (127 - 0) div 2 = 190, low limit 127. Then the echo 50, 120,
// 130, 90 in gates 1..4: opens at gate 2 (above 100), closes at gate 4 (below 100),
// middle 2 + (4 - 2) div 2 = gate 3.
TEST_F(Sound_Speed_3000_Test, BisectionHalvesRaisesAndFindsTheEcho) {
  Script(Echo(100, 50, {{40, 40, 200}}));
  Script(Echo(100, 99));
  Script(Echo(100, 0, {{1, 1, 50}, {2, 2, 120}, {3, 3, 130}, {4, 4, 90}}));

  EXPECT_EQ(Auto_Tgc::Define_Tgc_For_Sound_Speed_Measurement(), 0);

  const std::vector<std::string> Pass = {"Read_21262 106 255 clear", "Fill 2", "Settle 100000", "Exec C18"};
  std::vector<std::string> Expected = {"Ini_Analog_KEL3000", "Exec C18", "Run_Sharc_Sound_Speed", "Purge"};
  Expected.insert(Expected.end(), Pass.begin(), Pass.end());
  Expected.insert(Expected.end(), Pass.begin(), Pass.end());
  Expected.push_back("Read_21262 106 255 clear");
  EXPECT_EQ(Trace, Expected);

  ASSERT_EQ(Reads.size(), 3u);
  const int Gains[] = {255, 127, 190};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Reads[i].Tgc_Start, Gains[i]);
    // Cells 0..Ifin_Tgc (25), cell c at byte c; cell 26 untouched.
    EXPECT_EQ(Reads[i].Cells[0], Gains[i]);
    EXPECT_EQ(Reads[i].Cells[25], Gains[i]);
    EXPECT_EQ(Reads[i].Cells[26], 9);
    EXPECT_EQ(Reads[i].Power, 0);
  }
  EXPECT_EQ(Tgc_Start, 190);
  EXPECT_EQ(Trigger_Mode & 0x80, 0x80);
  EXPECT_EQ(Execute_Reg, 0xC18);
  EXPECT_EQ(Nb_Available_Profiles, 1);
  EXPECT_DOUBLE_EQ(Sound_Speed_Depth_Echo_Max, Compute::No_Gate_To_Depth_mm(3, 0));
  EXPECT_TRUE(Log_Lines.empty());
}

struct TPath_Case {
  const char* Name;
  std::vector<std::pair<int, Bytes>> Frames;
  int Nbytes;  // Sharc_Nbytes_To_Read
  int Result, Gain, Reads;
  const char* Log;  // start of the log line, "" none
};

Bytes Strong() { return Echo(100, 10, {{60, 60, 200}}); }
Bytes Weak() { return Echo(100, 10); }

std::vector<std::pair<int, Bytes>> Repeat(std::vector<std::pair<int, Bytes>> First, const Bytes& B, int N) {
  for (int i = 0; i < N; ++i) First.emplace_back(1, B);
  return First;
}

// Halving from 255 with low limit 0: 127, 63, 31, 15, 7, 3, 1, 0 -> the eighth
// read closes on the low limit. Raising after one halving (low 0, gain 127): 190
// (low 127), 221, 236, 243, 246, 247, then 247 + (247 - 247) div 2 = 247 = low.
const TPath_Case Path_Cases[] = {
    {"WeakAtTopGain", {{1, Echo(100, 10, {{7, 7, 80}})}}, 106, 1, 255, 1, ""},
    {"HalvingClosesOnLowLimit", Repeat({}, Strong(), 8), 106, 2, 0, 8, ""},
    {"RaisingClosesOnLowLimit", Repeat({{1, Strong()}}, Weak(), 7), 106, 2, 247, 8, ""},
    {"NoAnswerInTime", {{1, Strong()}, {-203, {}}}, 106, -203, 127, 2, "In Define_Tgc_For_Sound_Speed_Measurement at line 73"},
    {"NewCommand", {{1, Strong()}, {-6, {}}}, 106, -6, 127, 2, "In Define_Tgc_For_Sound_Speed_Measurement at line 73"},
    {"NoProfile", {{0, {}}}, 106, 1, 255, 1, "In Define_Tgc_For_Sound_Speed_Measurement at line 73"},
    {"FrameShorterThanGates", {{1, Weak()}}, 50, Auto_Tgc::Refused, 255, 1, "In Define_Tgc_For_Sound_Speed_Measurement: result frame of 50"},
};

// Every answer comes straight after a read: the cells are those the instrument
// last measured with, whatever the search answers.
TEST_F(Sound_Speed_3000_Test, PathsEndWithTheirAnswersAndLoadedCells) {
  for (const auto& C : Path_Cases) {
    SCOPED_TRACE(C.Name);
    Forget();
    Frames.assign(C.Frames.begin(), C.Frames.end());
    Tgc_Values.assign(2048, 9);
    Sharc_Nbytes_To_Read = C.Nbytes;
    EXPECT_EQ(Auto_Tgc::Define_Tgc_For_Sound_Speed_Measurement(), C.Result);
    EXPECT_EQ(Tgc_Start, C.Gain);
    EXPECT_EQ(static_cast<int>(Reads.size()), C.Reads);
    EXPECT_TRUE(Frames.empty());
    ASSERT_FALSE(Reads.empty());
    EXPECT_EQ(Tgc_Values, Reads.back().Cells);
    if (*C.Log) {
      ASSERT_EQ(Log_Lines.size(), 1u);
      EXPECT_EQ(Log_Lines[0].rfind(C.Log, 0), 0u) << Log_Lines[0];
    } else {
      EXPECT_TRUE(Log_Lines.empty());
    }
  }
}

struct TDepth_Case {
  const char* Name;
  Bytes Gates;
  int Middle;  // 0: the depth is kept
};
// A byte of exactly 100 neither opens nor closes the echo; an echo still open at
// the last gate, or one that never rises above 100, keeps the depth.
const TDepth_Case Depth_Cases[] = {
    {"Closed", Echo(100, 0, {{1, 1, 50}, {2, 2, 120}, {3, 3, 130}, {4, 4, 90}}), 3},
    {"HundredsInside", Echo(100, 0, {{1, 2, 100}, {3, 3, 120}, {4, 4, 100}, {5, 5, 130}, {6, 6, 100}, {7, 7, 99}}), 5},
    {"OpenAtLastGate", Echo(100, 20, {{98, 100, 150}}), 0},
    {"PeakOfHundred", Echo(100, 20, {{30, 31, 100}}), 0},
};

TEST_F(Sound_Speed_3000_Test, EchoMiddleGivesTheDepth) {
  for (const auto& C : Depth_Cases) {
    SCOPED_TRACE(C.Name);
    Sound_Speed_Depth_Echo_Max = -1;
    Script(C.Gates);
    EXPECT_EQ(Auto_Tgc::Define_Tgc_For_Sound_Speed_Measurement(), 0);
    EXPECT_DOUBLE_EQ(Sound_Speed_Depth_Echo_Max, C.Middle ? Compute::No_Gate_To_Depth_mm(C.Middle, 0) : -1.0);
  }
}

// ---- models 4000 and 5000 ----

class Sound_Speed_4000_Test : public Auto_Tgc_Test {
 protected:
  void SetUp() override {
    Auto_Tgc_Test::SetUp();
    Kel_Model = 4000;
    Sharc_Nbytes_To_Read = 105;
    Tgc_Values.assign(2048, 9);
    Nb_Gates = 60;
    Skip_Gate = 2;
    Indice_First_Gate = 40;
    KEL4000_Tgc_values = 0x12345600;
    No_Block = 5;
    No_Profile_In_Block = 7;
  }
};

struct TAnswer_Case {
  int Model, Read;
  Bytes Frame;
  int Result;
};
// Status 2 or above: byte 1 the gain, bytes 2..3 the first gate, 0x0134 = 308.
const TAnswer_Case Answer_Cases[] = {
    {4000, 1, {3, 120, 0x34, 0x01}, 0},  {5000, 1, {2, 77, 0x00, 0x02}, 0}, {4000, 1, {0, 120, 0x34, 0x01}, 1},
    {4000, 1, {1, 120, 0x34, 0x01}, -6}, {4000, -203, {}, -203},            {4000, -6, {}, -6},
    {4000, 0, {}, 1},
};

TEST_F(Sound_Speed_4000_Test, ProgramAnswerSetsGainGatesAndCursor) {
  for (const auto& C : Answer_Cases) {
    SCOPED_TRACE(testing::Message() << C.Model << " read " << C.Read << " status " << (C.Frame.empty() ? -1 : C.Frame[0]));
    Start_Again();
    Kel_Model = C.Model;
    static std::uint8_t Old_Block;
    Block_Info[2].Start_Address = &Old_Block;
    Script(C.Frame, C.Read);

    EXPECT_EQ(Auto_Tgc::Define_Tgc_For_Sound_Speed_Measurement(), C.Result);

    // Before the read: low power, gain 255 in cells Idep_Tgc..Ifin_Tgc and the
    // start-gain byte, the block stored, the recording memory emptied.
    ASSERT_EQ(Reads.size(), 1u);
    EXPECT_EQ(Reads[0].Power, 0);
    // Cells Idep_Tgc..Ifin_Tgc = 1..25 (cell c at byte c); cells 0 and 26 untouched.
    EXPECT_EQ(Reads[0].Cells[0], 9);
    EXPECT_EQ(Reads[0].Cells[1], 255);
    EXPECT_EQ(Reads[0].Cells[25], 255);
    EXPECT_EQ(Reads[0].Cells[26], 9);
    EXPECT_EQ(Slot(7), 0);
    EXPECT_EQ(Slot(24), 255);
    EXPECT_EQ(No_Block, 1);
    EXPECT_EQ(No_Profile_In_Block, 1);
    EXPECT_EQ(No_Profile, 1);
    EXPECT_EQ(Block_Info[2].Start_Address, nullptr);

    std::vector<std::string> Expected = {"Ini_Analog_KEL4000", "Run_Sharc_Sound_Speed", "Get_Data_Profile"};
    if (C.Result == 0) {
      Expected.push_back("Remove_All_Cursors");
      Expected.push_back("Add_Cursor 1 50");
      EXPECT_EQ(Tgc_Start, C.Frame[1]);
      EXPECT_EQ(KEL4000_Tgc_values, 0x12345600 | C.Frame[1]);
      EXPECT_EQ(Indice_First_Gate, C.Frame[2] | C.Frame[3] << 8);
      EXPECT_EQ(Nb_Gates, 100);
      EXPECT_EQ(Skip_Gate, 0);
      EXPECT_TRUE(Show_Cursors);
    } else {
      EXPECT_EQ(Tgc_Start, 255);
      EXPECT_EQ(KEL4000_Tgc_values, 0x123456FF);
      EXPECT_EQ(Nb_Gates, 60);
      EXPECT_EQ(Indice_First_Gate, 40);
    }
    EXPECT_EQ(Trace, Expected);
    EXPECT_EQ(Log_Lines.size(), C.Read == 0 ? 1u : 0u);
  }
}

TEST_F(Sound_Speed_4000_Test, ShortAnswerIsRefused) {
  Sharc_Nbytes_To_Read = 3;
  Script({3, 120, 0x34, 0x01});
  EXPECT_EQ(Auto_Tgc::Define_Tgc_For_Sound_Speed_Measurement(), Auto_Tgc::Refused);
  EXPECT_EQ(Tgc_Start, 255);
  EXPECT_EQ(Nb_Gates, 60);
  ASSERT_EQ(Log_Lines.size(), 1u);
  EXPECT_NE(Log_Lines[0].find("result frame of 3 bytes, 4 expected"), std::string::npos);
}

TEST_F(Auto_Tgc_Test, SoundSpeedRefusesOtherModelsAndMissingBlocks) {
  Kel_Model = 2000;
  EXPECT_EQ(Auto_Tgc::Define_Tgc_For_Sound_Speed_Measurement(), Auto_Tgc::Refused);
  Kel_Model = 4000;
  Current_Channel = 11;  // no block in the buffer of 10
  EXPECT_EQ(Auto_Tgc::Define_Tgc_For_Sound_Speed_Measurement(), Auto_Tgc::Refused);
  EXPECT_TRUE(Trace.empty());
  EXPECT_EQ(US_Power_Level, 1);
  EXPECT_EQ(Log_Lines.size(), 2u);
}

}  // namespace
