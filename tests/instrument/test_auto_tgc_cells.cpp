// Per-cell gain search of a single transducer (models 3000/3010 and 4000).
//
// Correction of a cell whose gates average m, target 50:
// Rounded((log10(50) - log10(m)) x 255 / 4): m 255 -> -45.11 -> -45; m 91 ->
// (1.69897 - 1.95904) x 63.75 = -16.58 -> -17; m 173 -> -34.37 -> -34; m 214 ->
// -40.25 -> -40. Cell c covers gates 4c..4c+4 here (fixture).
#include <memory>

#include "test_auto_tgc_fixture.h"

using namespace Orva_Data;
using namespace Auto_Tgc_Testing;

namespace {

class Cells_Test : public Auto_Tgc_Test {
 protected:
  // The values the search replaces and puts back, as the channel's block holds them.
  void SetUp() override {
    Auto_Tgc_Test::SetUp();
    Kel_Model = 4000;
    Sharc_Nbytes_To_Read = 105;
    Trigger_Mode = 0x82;
    Measured_Data = 0;
    Nprf = 64;
    Module_Scale = 512;
    Nb_Pro_DMA = 4;
    No_Profile = 9;
    Set_Slots(0, 64, 4, 512);
  }
  static void Set_Slots(Integer Md, Integer N, Integer Dma, Integer Scale) {
    auto* B = Channels_Para_Fct.data() + (Current_Channel - 1) * 256;
    B[31] = Md, B[14] = N, B[60] = Dma, B[21] = Scale;
  }
  void Expect_Put_Back() {
    EXPECT_EQ(Trigger_Mode, 0x82);
    EXPECT_EQ(Measured_Data, 0);
    EXPECT_EQ(Nprf, 64);
    EXPECT_EQ(Module_Scale, 512);
    EXPECT_EQ(Nb_Pro_DMA, 4);
    EXPECT_EQ(No_Profile, 1);
    if (Kel_Model == 4000) {
      EXPECT_EQ(Slot(31), 0);
      EXPECT_EQ(Slot(14), 64);
      EXPECT_EQ(Slot(60), 4);
      EXPECT_EQ(Slot(21), 512);
    }
    EXPECT_EQ(Channel_Row(), Tgc_Values);
  }
  // Model 3000 with the front end's execution register at medium power.
  void Model_3000() {
    Kel_Model = 3000;
    Execute_Reg = 0xD18;
  }
};

// Gates 1..24 at 255, the rest 50: cells 1..4 (gates 4..20) 255 - 45 = 210; cell 5
// (gates 20..24) 30 - 45 held at 0; cell 6 (gates 24..28, mean 91) 255 - 17 = 238;
// cells 7..24 mean 50, no change; cell 25 starts at gate 100, not below the 100
// gates: it copies cell 24; cell 26 := 0. The program is restarted with the cells
// in the channel's row; the next read has no 255 and ends the search.
// Cell c is byte c of the table and of the channel's row.
TEST_F(Cells_Test, Model4000CorrectsCellsAndRestartsTheProgram) {
  Tgc_Values[5] = 30;  // cell 5
  struct TStart {
    Integer Md, N, Dma, Scale, Trigger;
    std::uint8_t Row_Cell_1;
  };
  std::vector<TStart> Starts;
  Auto_Tgc::Links.Run_Sharc_Fkel = [&] {
    Trace.push_back("Run_Sharc_Fkel");
    Starts.push_back({Slot(31), Slot(14), Slot(60), Slot(21), Trigger_Mode, Channel_Row()[1]});  // cell 1
  };
  Script(Echo(100, 50, {{1, 24, 255}}));
  Script(Echo(100, 50));

  EXPECT_EQ(Auto_Tgc::Auto_Define_Tgc_1(50), 0);

  EXPECT_EQ(Trace, (std::vector<std::string>{"Run_Sharc_Fkel", "Read_21488", "Run_Sharc_Fkel", "Read_21488"}));
  ASSERT_EQ(Starts.size(), 2u);
  for (const auto& S : Starts) {
    EXPECT_EQ(S.Md, 35);
    EXPECT_EQ(S.N, 16);
    EXPECT_EQ(S.Dma, 1);
    EXPECT_EQ(S.Scale, 2048);
    EXPECT_EQ(S.Trigger, 0x80);  // no external trigger during the search
  }
  EXPECT_EQ(Starts[1].Row_Cell_1, 210);

  Bytes Expected(2048, 255);  // cell c is byte c; cell 0, before the gates, untouched
  for (int C = 1; C <= 4; ++C) Expected[C] = 210;
  Expected[5] = 0;
  Expected[6] = 238;
  Expected[26] = 0;
  EXPECT_EQ(Tgc_Values, Expected);
  EXPECT_EQ(Orva_Curves[1].Y[1], 50);
  EXPECT_EQ(Orva_Curves[1].Y[100], 50);
  Expect_Put_Back();
}

TEST_F(Cells_Test, ReadWithoutSaturationLeavesTheCells) {
  Tgc_Values.assign(2048, 128);
  Script(Echo(100, 254));
  EXPECT_EQ(Auto_Tgc::Auto_Define_Tgc_1(50), 0);
  EXPECT_EQ(Tgc_Values, Bytes(2048, 128));
  EXPECT_EQ(Reads.size(), 1u);
  EXPECT_EQ(Orva_Curves[1].Y[7], 254);
  Expect_Put_Back();
}

// 100 gates, medium power: more than 100 x 10 div 100 = 10 gates of 50..100 at 250
// or more lower the power first (no correction: the cells stay); with exactly 10
// the cells are corrected: cell 12 (gates 48..52: 50, 50, 255, 255, 255) -34, cell
// 13 -45, cell 14 (gates 56..60: four 255, one 50) -40.
TEST_F(Cells_Test, DeepSaturationLowersThePowerFirst) {
  struct TCase {
    int Last_Strong_Gate;
    Integer Power;
    std::vector<std::string> Between;  // calls between the two reads
    int Cell_12, Cell_13, Cell_14;
  };
  const TCase Cases[] = {
      {60, 0, {"Exec D98", "Settle 100000", "Exec D98"}, 255, 255, 255},
      {59, 1, {"Fill 2", "Settle 100000", "Exec D18"}, 221, 210, 215},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Last_Strong_Gate);
    Start_Again();
    Model_3000();
    Script(Echo(100, 50, {{50, C.Last_Strong_Gate, 255}}));
    Script(Echo(100, 50));
    EXPECT_EQ(Auto_Tgc::Auto_Define_Tgc_1(50), 0);
    std::vector<std::string> Expected = {"Run_Sharc_Fkel", "Read_21262 106 255 clear"};
    Expected.insert(Expected.end(), C.Between.begin(), C.Between.end());
    Expected.push_back("Read_21262 106 255 clear");
    EXPECT_EQ(Trace, Expected);
    EXPECT_EQ(US_Power_Level, C.Power);
    EXPECT_EQ(Cell(12), C.Cell_12);
    EXPECT_EQ(Cell(13), C.Cell_13);
    EXPECT_EQ(Cell(14), C.Cell_14);
    // The cells before the gates (0..Idep_Tgc = 1) take cell 1's gain (gates 4..8 at
    // 50: unchanged).
    EXPECT_EQ(Cell(0), 255);
    Expect_Put_Back();
  }
}

// A saturated echo that never goes away: ten corrections (255, 210, 165, 120, 75,
// 30, then 0), and the read after the tenth ends the search with 0. Model 3000
// lets the program run on; model 4000 restarts it after every correction.
TEST_F(Cells_Test, TenCorrectionsAtMost) {
  for (int Model : {3000, 4000}) {
    SCOPED_TRACE(Model);
    Start_Again();
    if (Model == 3000) Model_3000();
    US_Power_Level = 0;
    for (int i = 0; i < 12; ++i) Script(Echo(100, 255));
    EXPECT_EQ(Auto_Tgc::Auto_Define_Tgc_1(50), 0);
    EXPECT_EQ(Reads.size(), 11u);
    EXPECT_EQ(Frames.size(), 1u);
    EXPECT_EQ(Count("Run_Sharc_Fkel"), Model == 3000 ? 1 : 11);
    EXPECT_EQ(Count("Fill 2"), Model == 3000 ? 10 : 0);
    for (int C = 1; C <= 26; ++C) EXPECT_EQ(Cell(C), 0) << C;
    // Cell 0, before the gates, takes cell 1's gain on model 3000; model 4000 leaves it.
    EXPECT_EQ(Cell(0), Model == 3000 ? 0 : 255);
    EXPECT_EQ(Cell(27), 255);
    Expect_Put_Back();
  }
}

// A failed read after one correction (cell 1: 210) ends the search with the
// reader's code; the cells stay as corrected and the channel's row holds them.
TEST_F(Cells_Test, FailedReadEndsTheSearchWithTablesInStep) {
  for (int Model : {3000, 4000})
    for (int Code : {-203, -6}) {
      SCOPED_TRACE(testing::Message() << Model << " " << Code);
      Start_Again();
      if (Model == 3000) Model_3000();
      Script(Echo(100, 50, {{1, 24, 255}}));
      Script({}, Code);
      EXPECT_EQ(Auto_Tgc::Auto_Define_Tgc_1(50), Code);
      EXPECT_EQ(Nb_Available_Profiles, Code);
      EXPECT_EQ(Cell(1), 210);
      EXPECT_EQ(Cell(0), Model == 3000 ? 210 : 255);  // before the gates: cell 1's gain on model 3000
      EXPECT_EQ(Log_Lines, std::vector<std::string>{"In Auto_Define_Tgc_1 at line 244"});
      Expect_Put_Back();
    }
}

// Gates from cell 3 (Idep_Tgc 3): one correction (cells 3..6 of gates 12..24 at 255:
// 210), then a failed read. Models 3000/3010 give the cells before the gates, 0..2,
// cell 3's gain; model 4000 leaves them at 255.
TEST_F(Cells_Test, CellsBeforeTheGatesTakeTheFirstGateCell) {
  for (int Model : {3000, 4000}) {
    SCOPED_TRACE(Model);
    Start_Again();
    if (Model == 3000) Model_3000();
    Idep_Tgc = 3;
    Script(Echo(100, 50, {{1, 24, 255}}));
    Script({}, -203);
    EXPECT_EQ(Auto_Tgc::Auto_Define_Tgc_1(50), -203);
    EXPECT_EQ(Cell(3), 210);
    EXPECT_EQ(Cell(0), Model == 3000 ? 210 : 255);
    EXPECT_EQ(Cell(1), Model == 3000 ? 210 : 255);
    EXPECT_EQ(Cell(2), Model == 3000 ? 210 : 255);
    Expect_Put_Back();
  }
}

// The operator's "Execute" of the raw-data panel runs while the search waits for a
// read (the reader pumps the messages): raw IQ (code 29) over 8 emissions, command 2
// posted, so the read answers -6. What the operator set stays; what the search
// replaced and nobody touched since is put back (the block's four slots with them).
TEST_F(Cells_Test, ValuesTheOperatorSetDuringTheSearchStay) {
  for (int Model : {3000, 4000}) {
    SCOPED_TRACE(Model);
    Start_Again();
    if (Model == 3000) Model_3000();
    Auto_Tgc::Links.Read_Result_ADSP21262 = [](int, int, bool&) {
      Measured_Data = 29, Nprf = 8, Execution_Code = 2;
      return -6;
    };
    Auto_Tgc::Links.Read_Result_ADSP21488 = [] {
      Measured_Data = 29, Nprf = 8, Execution_Code = 2;
      return -6;
    };
    EXPECT_EQ(Auto_Tgc::Auto_Define_Tgc_1(50), -6);
    Execution_Code = 0;
    EXPECT_EQ(Measured_Data, 29);
    EXPECT_EQ(Nprf, 8);
    EXPECT_EQ(Trigger_Mode, 0x82);
    EXPECT_EQ(Module_Scale, 512);
    EXPECT_EQ(Nb_Pro_DMA, 4);
    if (Model == 4000) {
      EXPECT_EQ(Slot(31), 29);
      EXPECT_EQ(Slot(14), 8);
      EXPECT_EQ(Slot(60), 4);
      EXPECT_EQ(Slot(21), 512);
    }
  }
}

// The link fails inside the search (a USB driver error escapes a read, after one
// correction or at once): the error goes on to the caller, which recovers the link,
// and what the search replaced comes back all the same, the channel's block with it
// (the reconfiguration after the recovery writes the variables into the block), and
// the channel's row holds the cells as a failed read leaves them.
TEST_F(Cells_Test, AUsbErrorInsideTheSearchPutsTheValuesBack) {
  for (int Model : {3000, 4000})
    for (bool After_A_Correction : {false, true}) {
      SCOPED_TRACE(testing::Message() << Model << (After_A_Correction ? " after a correction" : " at once"));
      Start_Again();
      if (Model == 3000) Model_3000();
      if (After_A_Correction) Script(Echo(100, 50, {{1, 24, 255}}));
      auto Served = std::make_shared<int>(0);
      const auto Fail = [Served, After_A_Correction] {
        if (!After_A_Correction || ++*Served > 1) throw EUSB_Driver_Error();
      };
      auto Read_21262 = Auto_Tgc::Links.Read_Result_ADSP21262;
      auto Read_21488 = Auto_Tgc::Links.Read_Result_ADSP21488;
      Auto_Tgc::Links.Read_Result_ADSP21262 = [Fail, Read_21262](int N, int T, bool& F) {
        Fail();
        return Read_21262(N, T, F);
      };
      Auto_Tgc::Links.Read_Result_ADSP21488 = [Fail, Read_21488] {
        Fail();
        return Read_21488();
      };
      EXPECT_THROW(Auto_Tgc::Auto_Define_Tgc_1(50), EUSB_Driver_Error);
      Expect_Put_Back();
      // The cells as the search left them: corrected once (cell 1, gates 4..8 at 255:
      // 210), or as they were.
      EXPECT_EQ(Cell(1), After_A_Correction ? 210 : 255);
    }
}

TEST_F(Cells_Test, ShortFrameIsRefusedAndValuesPutBack) {
  Sharc_Nbytes_To_Read = 40;  // the reader's profiles hold 40 bytes, 100 gates expected
  Script(Echo(100, 255));
  EXPECT_EQ(Auto_Tgc::Auto_Define_Tgc_1(50), Auto_Tgc::Refused);
  EXPECT_EQ(Tgc_Values, Bytes(2048, 255));
  ASSERT_EQ(Log_Lines.size(), 1u);
  EXPECT_NE(Log_Lines[0].find("result frame of 40 bytes, 100 expected"), std::string::npos);
  Expect_Put_Back();
}

TEST_F(Cells_Test, SetUpsWithoutASearchAreRefused) {
  struct TCase {
    const char* Name;
    int Model, Gates, Target, Channel;
  };
  const TCase Cases[] = {
      {"Model5000", 5000, 100, 50, 2},   {"TargetZero", 4000, 100, 0, 2}, {"NoGates", 3000, 0, 50, 2},
      {"TooManyGates", 4000, 2049, 50, 2}, {"NoBlock", 4000, 100, 50, 11},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Forget();
    Kel_Model = C.Model;
    Nb_Gates = C.Gates;
    Current_Channel = C.Channel;
    EXPECT_EQ(Auto_Tgc::Auto_Define_Tgc_1(C.Target), Auto_Tgc::Refused);
    EXPECT_TRUE(Trace.empty());
    EXPECT_EQ(Measured_Data, 0);
    EXPECT_EQ(Log_Lines.size(), 1u);
  }
}

}  // namespace
