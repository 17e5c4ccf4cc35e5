// The per-cell gain search against the virtual model 3010 board: the real result
// reader, TGC memory load and execution-register write, with a DSP whose echo
// follows the gains it was loaded with.
#include "test_auto_tgc_fixture.h"
#include "test_usb_fixture.h"

using namespace Orva_Data;
using D2xx::TBytes;

namespace {

class Auto_Tgc_Board_Test : public Usb_Test {
 protected:
  Auto_Tgc_Testing::TSaved_Search_State Saved;
  std::shared_ptr<D2xx::TVirtual_Board> Board = Plug_Board();
  int Profiles = 0;

  void SetUp() override {
    Usb_Test::SetUp();
    ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
    Auto_Tgc_Testing::Set_Search_Globals();
    Kel_Model = 3010;
    Execution_Code = 0;
    Channels_Tgc.assign(10 * 2048, 0);
    Nstb = 16;
    Prf_Periode_us = 1000;
    Max_Profile_In_FiFo = 19;
    Pre_Trigger_Nb_Profiles = 0;
    Execute_Reg = 0xD18;  // medium power, $418 of the gain definition, emitting
    Trigger_Mode = 0x80;
    Status_Reg = 0x123;
    // The program starts with the cells the caller loaded; every settling wait
    // follows a TGC load, after which the DSP delivers the next profile.
    Auto_Tgc::Links.Run_Sharc_Fkel = [this] { Deliver(); };
    Auto_Tgc::Links.Settle = [this](unsigned) { Deliver(); };
    Board->Messages.clear();
  }

  // One profile of 106 bytes (100 gates, time stamp, free byte, status): a gate
  // whose cell in the board's TGC memory of channel 2 is above 200 saturates, the
  // others show 50. Before the first load the memory holds the caller's 255.
  void Deliver() {
    const TBytes& Tgc = Board->Tgc(1);
    TBytes P(106, 0);
    for (int G = 1; G <= 100; ++G) {
      const std::size_t C = static_cast<std::size_t>(G / 4);
      P[static_cast<std::size_t>(G - 1)] = (Tgc.size() > C ? Tgc[C] : 255) > 200 ? 255 : 50;
    }
    Board->Queue_Result(P);
    ++Profiles;
  }
};

// The first read saturates every gate, more than 10 of gates 50..100 among them:
// the power goes down to low first ($180 in the register). Then every gate still
// saturates at 255 and at 210 (255 - 45), not at 165 (210 - 45): two corrections,
// four reads. Cells 1..24 go 255 -> 210 -> 165, cell 25 (gate 100, past the
// gates) copies cell 24, cell 26 := 0; cell 0, before the gates, takes cell 1.
// Cell c is byte c of the table, of the board's memory and of the row; gate g
// reads memory byte g div 4.
TEST_F(Auto_Tgc_Board_Test, CellsConvergeOnTheBoard) {
  EXPECT_EQ(Auto_Tgc::Auto_Define_Tgc_1(50), 0);

  EXPECT_EQ(Profiles, 4);
  EXPECT_EQ(US_Power_Level, 0);
  TBytes Expected(2048, 255);
  for (int C = 0; C <= 25; ++C) Expected[static_cast<std::size_t>(C)] = 165;  // cell c is byte c
  Expected[26] = 0;
  EXPECT_EQ(Tgc_Values, Expected);
  EXPECT_EQ(Board->Tgc(1), Expected);  // the memory holds what the search left
  EXPECT_EQ(TBytes(Channels_Tgc.begin() + 2048, Channels_Tgc.begin() + 4096), Expected);
  EXPECT_EQ(Board->Execute_Reg(), 0xD98);
  // Reads of one 106-byte block each, TGC loads of channel 2 (index 1) in between.
  int Reads = 0, Loads = 0;
  for (const auto& M : Board->Messages) {
    if (M[0] == 6) {
      EXPECT_EQ(M, (TBytes{6, 106, 0, 255}));
      ++Reads;
    }
    if (M[0] == 16) {
      EXPECT_EQ(M[2], 1);
      ++Loads;
    }
  }
  EXPECT_EQ(Reads, 4);
  EXPECT_EQ(Loads, 2);
  EXPECT_EQ(Orva_Curves[1].Y[1], 50);
  EXPECT_EQ(Measured_Data, Saved.Md);
  EXPECT_EQ(Trigger_Mode, 0x80);
  EXPECT_TRUE(Log.empty());
}

// The board has nothing more after the first correction: the reader's time-out
// ends the search with -203, the memory and both tables hold the corrected cells.
TEST_F(Auto_Tgc_Board_Test, TimeOutLeavesTablesInStep) {
  Auto_Tgc::Links.Settle = [](unsigned) {};
  US_Power_Level = 0;
  EXPECT_EQ(Auto_Tgc::Auto_Define_Tgc_1(50), -203);
  EXPECT_EQ(Tgc_Values[1], 210);  // cell 1 (cell c is byte c)
  EXPECT_EQ(Board->Tgc(1), Tgc_Values);
  EXPECT_EQ(TBytes(Channels_Tgc.begin() + 2048, Channels_Tgc.begin() + 4096), Tgc_Values);
  EXPECT_TRUE(Logged(0, "In Auto_Define_Tgc_1 at line 244"));
}

}  // namespace
