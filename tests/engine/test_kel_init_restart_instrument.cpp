// Reconfiguration with an instrument (a virtual USB device): the DSP program per
// measured-data code, the gain tables per model and mode, the early returns of the
// gain and sound-speed searches, and the PRF sweep of the artefact search.
#include <algorithm>

#include "state/Parameter.h"
#include "state/Uti.h"
#include "test_kel_init_restart_fixture.h"

using namespace Orva_Data;

namespace {

bool Called(const std::shared_ptr<D2xx::TVirtual_D2xx>& Bus, const std::string& Call) {
  return std::find(Bus->Calls.begin(), Bus->Calls.end(), Call) != Bus->Calls.end();
}

// A reconfiguration with the slope gain Start -> End over Gates gates at Skip, the
// gain table at 7 before it.
void Restart_With_Slope(int Start, int End, int Gates, int Skip) {
  Tgc_Mode = 1;
  Tgc_Start = Start;
  Tgc_End = End;
  Nb_Gates = Gates;
  Skip_Gate = Skip;
  Gain_ispPAC = 0;
  Tgc_Values.assign(2048, 7);
  Kel_Init::Update_And_Restart();
}

// Program per measured-data code (on model 4000 the multi-dimensional codes take
// their own program, on model 5000 the Doppler one); the channel's block is stored
// before the start, and the guard still holds at that point (after the window
// refresh).
TEST_F(Restart_Test, ProgramStartedPerMeasuredDataCode) {
  struct TCase {
    int Model;
    int Code;
    const char* Program;  // "" none
  };
  const TCase Cases[] = {{5000, 0, "Fkel"},  {5000, 1, "Fkel"},     {5000, 6, "Fkel"},     {5000, 29, "Fkel"},
                         {5000, 31, "Fkel"}, {5000, 36, "Fkel"},    {5000, 50, "Fkel"},    {5000, 32, "Gate_FFT"},
                         {5000, 40, "Fkel"}, {4000, 40, "Fkel_MD"}, {4000, 61, "Fkel_MD"}, {5000, 28, ""}};
  for (const TCase& C : Cases) {
    Baseline(C.Model);
    Connect_Instrument();
    Measured_Data = C.Code;
    // The receivers' codes are measured in their mode.
    if (C.Code >= 40 && C.Code <= 43) Mpx_Mode |= 4;
    if (C.Code >= 60 && C.Code <= 63) Mpx_Mode |= 0xC;
    Integer Stored_Code = -1;
    bool Guard = false;
    auto Record = [&](const char* Name) {
      return [&, Name] {
        Boots.push_back(Name);
        Stored_Code = Parameter::Read_Para_Slot(Current_Channel, 31);
        Guard = Initialize_In_Progress;
      };
    };
    Engine_Services::Restart.Run_Sharc_Fkel = Record("Fkel");
    Engine_Services::Restart.Run_Sharc_Fkel_MD = Record("Fkel_MD");
    Engine_Services::Restart.Run_Sharc_Gate_FFT = Record("Gate_FFT");
    Kel_Init::Update_And_Restart();
    const std::vector<std::string> Expected =
        *C.Program ? std::vector<std::string>{C.Program} : std::vector<std::string>{};
    EXPECT_EQ(Boots, Expected) << C.Model << " code " << C.Code;
    if (*C.Program) {
      EXPECT_EQ(Stored_Code, C.Code);
      EXPECT_TRUE(Guard);
    }
    EXPECT_TRUE(Called(Bus, "FT_SetTimeouts 1000 1000"));
    EXPECT_FALSE(Initialize_In_Progress);
    EXPECT_EQ(Pause, 0);
    Boots.clear();
    TearDown();
  }
}

// Model 5000 control word (bits 0-7 start, 8-15 end, 16-19 mode, 18-29 cells).
// 255 gates at skip 4: cells = round(255 x 160 x 5 / 680) = round(300.0) = 300.
//   10 | 200 shl 8 | 1 shl 16 | 300 shl 18
//   = $0000000A + $0000C800 + $00010000 + $04B00000 (300 = $12C; $12C shl 18 = $4B00000)
//   = $04B1C80A.
TEST_F(Restart_Test, Model5000GainWordFromTheBitLayout) {
  Restart_With_Slope(10, 200, 255, 4);
  ASSERT_EQ(Nb_Tgc_Cells, 300) << Nb_Gates << " " << Skip_Gate << " " << Prf_Periode_us << " " << Assisted_Mode;
  EXPECT_EQ(static_cast<std::uint32_t>(KEL5000_Tgc_Fct1), 0x04B1C80Au);
  EXPECT_EQ(std::count(Tgc_Values.begin(), Tgc_Values.end(), 7), 2048);  // not touched on model 5000
}

// Model 4000, uniform gain 200: 300 gates at skip 3 give cells 1..(4 x 300) div 4 =
// 1..300, 300 cells: cells 1..300 (bytes 0..299) := 200, byte 0 of the gain word 200,
// bits 6-7 clear.
TEST_F(Restart_Test, Model4000UniformGain) {
  Baseline(4000);
  Tgc_Start = 200;
  Tgc_Mode = 0;
  Nb_Gates = 300;
  Skip_Gate = 3;
  KEL4000_Mod_Fct1 = 0xC0 | 0x01;
  KEL4000_Tgc_values = 0x1234;
  Tgc_Values.assign(2048, 7);
  Kel_Init::Update_And_Restart();
  ASSERT_EQ(Nb_Tgc_Cells, 300);
  EXPECT_EQ(std::count(Tgc_Values.begin(), Tgc_Values.begin() + 300, 200), 300);
  EXPECT_EQ(Tgc_Values[300], 7);
  EXPECT_EQ(KEL4000_Tgc_values, 0x12C8);
  EXPECT_EQ(KEL4000_Mod_Fct1 & 0xC0, 0);
}

// The gain tables alone; cell c at byte c, as the instrument takes them.
struct TTgc_Case {
  int Model, Mode, Start, End, Idep, Ifin;
  std::vector<std::pair<int, int>> Cells;  // (cell, code)
  int Mod_Fct_Bits;                        // KEL4000_Mod_Fct1 bits 6-7
  int Tgc_Word;                            // KEL4000_Tgc_values, -1 not checked
};

TEST_F(Restart_Test, GainTablesPerModelAndMode) {
  // Models 3000/3010 take the cell itself: cells Idep..Ifin := S(cell), then cells
  // 0..Idep take cell Idep's value. Model 4000: cell i - 1 := S(i).
  // 3010 slope 0 -> 255 over cells 10..20: S(15) = (255 x 5 + 10 x 0) div 10 = 127,
  //   S(11) = 255 div 10 = 25, S(20) = 255; cells 0..10 take cell 10's 0; 21.. are 0:
  //   byte 10 = 0, byte 15 = 127, byte 20 = 255, byte 21 = 0.
  // 3010 uniform 90 over 5..8: cells 0..8 90, 9 is 0.
  // 3010 single cell (Ifin = Idep = 6): cell 6 := start 33, cells 0..6 33, 7 is 0.
  // 3010 custom: cell c is the channel's byte c, code c mod 251; cells 0..4 take
  //   cell 4's 4; cell 250 is 250, cell 251 is 0, cell 2047 is 2047 mod 251.
  // 4000 slope 10 -> 50 over cells 1..5: cell i - 1 := S(i) = (40 (i-1) + 4 x 10) div 4:
  //   10, 20, 30, 40, 50 in cells 0..4, cell 5 untouched; word bytes 0, 1 = 10, 50;
  //   bit 6.
  // 4000 custom: bits 6 and 7, the channel's codes everywhere (c mod 251).
  const TTgc_Case Cases[] = {
      {3010, 1, 0, 255, 10, 20, {{0, 0}, {10, 0}, {11, 25}, {15, 127}, {20, 255}, {21, 0}, {2047, 0}}, -1, -1},
      {3010, 0, 90, 0, 5, 8, {{0, 90}, {5, 90}, {8, 90}, {9, 0}}, -1, -1},
      {3010, 1, 33, 200, 6, 6, {{0, 33}, {6, 33}, {7, 0}}, -1, -1},
      {3010, 3, 0, 0, 4, 20, {{0, 4}, {4, 4}, {5, 5}, {250, 250}, {251, 0}, {2047, 2047 % 251}}, -1, -1},
      {4000, 1, 10, 50, 1, 5, {{0, 10}, {1, 20}, {2, 30}, {3, 40}, {4, 50}, {5, 7}}, 0x40, 0x320A},
      {4000, 3, 0, 0, 1, 20, {{0, 0}, {100, 100}, {2047, 2047 % 251}}, 0xC0, -1},
  };
  for (const TTgc_Case& C : Cases) {
    Baseline(C.Model);
    Tgc_Mode = C.Mode;
    Tgc_Start = C.Start;
    Tgc_End = C.End;
    Idep_Tgc = C.Idep;
    Ifin_Tgc = C.Ifin;
    Nb_Tgc_Cells = C.Ifin - C.Idep + 1;
    Current_Channel = 2;
    for (int c = 0; c < 2048; ++c) Channels_Tgc[static_cast<std::size_t>(2048 + c)] = static_cast<std::uint8_t>(c % 251);
    Tgc_Values.assign(2048, 7);
    KEL4000_Tgc_values = 0;
    EXPECT_EQ(Kel_Init::Set_Tgc_Tables(), 0);
    for (const auto& [Cell, Code] : C.Cells)
      EXPECT_EQ(Tgc_Values[static_cast<std::size_t>(Cell)], Code) << C.Model << " mode " << C.Mode << " cell " << Cell;
    if (C.Model == 4000) { EXPECT_EQ(KEL4000_Mod_Fct1 & 0xC0, C.Mod_Fct_Bits); }
    if (C.Tgc_Word >= 0) { EXPECT_EQ(KEL4000_Tgc_values, C.Tgc_Word); }
  }
}

// The slope the reconfiguration sets is read back by cell number through the gain
// table's accessors, and the overall gain at cursor 1 is the gain of that cursor's
// cell.
// Model 4000: 300 gates at skip 3 give cells Idep 1 .. Ifin (4 x 300) div 4 = 300.
//   Slope 10 -> 160, cell i - 1 := S(i) = (150 (i - 1) + 299 x 10) div 299: cell 0 =
//   S(1) = 10, cell 99 = S(100) = (14850 + 2990) div 299 = 17840 div 299 = 59,
//   cell 100 = S(101) = 18000 div 299 = 60, cell 199 = S(200) = 32840 div 299 = 109,
//   cell 299 = S(300) = 160; cell 300 untouched (7).
//   Cursor 1 on gate 100: cell (4 x 100) div 4 = 100, code 60:
//   (80 x 60) div 255 - 40 = 4800 div 255 - 40 = 18 - 40 = -22 dB; with Gain_ispPAC 2,
//   -22 + 14 = -8 dB.
// Models 3000/3010: cells Idep_Tgc..Ifin_Tgc from the gate timing, cell c := the
//   slope 0 -> 255, S(c) = 255 (c - Idep) div (Ifin - Idep); the cells 0..Idep take
//   S(Idep) = 0; cell Ifin + 1 is 0. Cursor 1 on the middle gate reads S of that
//   gate's cell.
TEST_F(Restart_Test, SlopeReadBackByCellAndOverallGainAtCursor) {
  Baseline(4000);
  Restart_With_Slope(10, 160, 300, 3);
  ASSERT_EQ(Idep_Tgc, 1);
  ASSERT_EQ(Ifin_Tgc, 300);
  EXPECT_EQ(Uti::Get_Tgc_Value(0), 10);
  EXPECT_EQ(Uti::Get_Tgc_Value(99), 59);
  EXPECT_EQ(Uti::Get_Tgc_Value(100), 60);
  EXPECT_EQ(Uti::Get_Tgc_Value(199), 109);
  EXPECT_EQ(Uti::Get_Tgc_Value(299), 160);
  EXPECT_EQ(Uti::Get_Tgc_Value(300), 7);
  Cursor_On_Gate[1] = 100;
  Parameter::Compute_Para();
  EXPECT_EQ(Over_All_Gain_dB, -22);
  Gain_ispPAC = 2;
  Parameter::Compute_Para();
  EXPECT_EQ(Over_All_Gain_dB, -8);
  Gain_ispPAC = 0;
  TearDown();

  for (const int Model : {3000, 3010}) {
    Baseline(Model);
    Restart_With_Slope(0, 255, 40, 0);
    const int Idep = Idep_Tgc, Ifin = Ifin_Tgc;
    ASSERT_GE(Idep, 1) << Model;
    ASSERT_GT(Ifin, Idep) << Model;
    ASSERT_LT(Ifin, 2048) << Model;
    auto S = [&](int c) { return 255 * (c - Idep) / (Ifin - Idep); };
    for (int c = 0; c <= Idep; ++c) EXPECT_EQ(Uti::Get_Tgc_Value(c), 0) << Model << " cell " << c;
    for (int c = Idep; c <= Ifin; ++c) EXPECT_EQ(Uti::Get_Tgc_Value(c), S(c)) << Model << " cell " << c;
    EXPECT_EQ(Uti::Get_Tgc_Value(Ifin), 255) << Model;
    EXPECT_EQ(Uti::Get_Tgc_Value(Ifin + 1), 0) << Model;
    Cursor_On_Gate[1] = Nb_Gates / 2;
    Parameter::Compute_Para();
    const int Cell = Uti::Tgc_Gate_To_Tgc_Cell(Cursor_On_Gate[1]);
    ASSERT_GT(Cell, Idep) << Model;
    ASSERT_LT(Cell, Ifin) << Model;
    // The neighbours differ: a gain read one cell off would not match.
    ASSERT_NE(S(Cell - 1), S(Cell)) << Model;
    ASSERT_NE(S(Cell + 1), S(Cell)) << Model;
    EXPECT_EQ(Over_All_Gain_dB, 80 * S(Cell) / 255 - 40) << Model << " cell " << Cell;
    TearDown();
  }
}

// Early returns of the gain and sound-speed searches (model 4000 with an instrument)
// leave the memory pointers in the reserved area, the guard cleared, no program
// started and the acquisition paused; a normal run follows.
TEST_F(Restart_Test, EarlyReturnsLeaveAConsistentStateThenANormalRunFollows) {
  struct TCase {
    int Code;    // measured data
    int Mode;    // Tgc_Mode
    int Result;  // of the search
    std::vector<std::string> Messages;
    int Exits;  // sound-speed result panel left
  };
  const TCase Cases[] = {
      {0, 2, -6, {}, 0},
      {0, 2, -1, {"No way to find a good TGC|Check the probe connection"}, 0},
      {4, 0, -6, {}, 0},
      {4, 0, 1, {"No correct echo profile available|Check the probe connection"}, 1},
      {4, 0, -4, {"No correct echo profile available|Check the probe connection"}, 1},
  };
  for (const TCase& C : Cases) {
    Baseline(4000);
    Connect_Instrument();
    Measured_Data = C.Code;
    Tgc_Mode = C.Mode;
    int Searches = 0;
    Engine_Services::Restart.Auto_Define_Tgc_1 = [&](int Echo) {
      EXPECT_EQ(Echo, 50);
      ++Searches;
      return C.Result;
    };
    Engine_Services::Restart.Define_Tgc_For_Sound_Speed_Measurement = [&] {
      ++Searches;
      return C.Result;
    };
    Execution_Code = 0;
    Kel_Init::Update_And_Restart();
    EXPECT_EQ(Searches, 1);
    EXPECT_EQ(Messages, C.Messages) << C.Code << " " << C.Result;
    EXPECT_EQ(Sound_Speed_Exits, C.Exits);
    EXPECT_TRUE(Boots.empty());
    EXPECT_EQ(Plot_Set_Ups, 0);
    EXPECT_FALSE(Initialize_In_Progress);
    EXPECT_EQ(Pause, -1);
    ASSERT_NE(Ptr_Mem_Pro_Base, nullptr);
    Expect_Pointers_In_Area();

    // The search succeeds: the sound speed on model 4000 starts again with the view
    // set up (one search) and its program; the automatic gain goes on to the block.
    Messages.clear();
    Searches = 0;
    Engine_Services::Restart.Auto_Define_Tgc_1 = [&](int) { return ++Searches, 0; };
    Engine_Services::Restart.Define_Tgc_For_Sound_Speed_Measurement = [&] { return ++Searches, 0; };
    Kel_Init::Update_And_Restart();
    EXPECT_EQ(Searches, 1);
    EXPECT_EQ(Boots, (std::vector<std::string>{C.Code == 4 ? "Sound_Speed" : "Fkel"}));
    if (C.Code == 4) { EXPECT_EQ(Sound_Speed_Mode_Fct, 1); }
    if (C.Code == 0) { EXPECT_EQ(KEL4000_Mod_Fct1 & 0xC0, 0xC0); }
    EXPECT_EQ(Pause, 0);
    EXPECT_EQ(Plot_Set_Ups, 1);
    EXPECT_FALSE(Initialize_In_Progress);
    Expect_Pointers_In_Area();
    TearDown();
  }
}

// Sound speed on model 4000 when the first search gives something else than 0: the
// gates are centred on the echo (no skip) and the search runs once more; a weak echo
// (2) is only reported; a second search without echo leaves with its own line.
TEST_F(Restart_Test, SoundSpeedSecondSearchWithCentredGates) {
  struct TCase {
    int First, Second;
    std::vector<std::string> Messages;
    const char* Program;
  };
  const TCase Cases[] = {
      {2, 0, {"No optimum echo profile available|Verification of the probe connection recommended"}, "Sound_Speed"},
      {3, 1, {"No correct echo profile available|Check how the probe connection"}, ""},
  };
  for (const TCase& C : Cases) {
    Baseline(4000);
    Connect_Instrument();
    Measured_Data = 4;
    Skip_Gate = 2;
    Trigger_Mode = 1 << 7;
    std::vector<int> Results{C.First, C.Second};
    std::size_t Searches = 0;
    Engine_Services::Restart.Define_Tgc_For_Sound_Speed_Measurement = [&] {
      return Searches < Results.size() ? Results[Searches++] : -99;
    };
    Kel_Init::Update_And_Restart();
    EXPECT_EQ(Searches, 2u);
    EXPECT_EQ(Messages, C.Messages);
    EXPECT_EQ(Skip_Gate, 0);
    const std::vector<std::string> Expected =
        *C.Program ? std::vector<std::string>{C.Program} : std::vector<std::string>{};
    EXPECT_EQ(Boots, Expected);
    if (*C.Program) {
      EXPECT_EQ(Sound_Speed_Mode_Fct, 1);
      EXPECT_EQ(Trigger_Mode & (1 << 7), 0);
      EXPECT_EQ(Pause, 0);
    } else {
      EXPECT_EQ(Sound_Speed_Exits, 1);
      EXPECT_EQ(Pause, -1);
    }
    EXPECT_FALSE(Initialize_In_Progress);
    TearDown();
  }
}

// Restart after a pause with an instrument: the program of the code again (codes 5
// and 6 take the Doppler program as in the full reconfiguration), then the input
// purged.
TEST_F(Restart_Test, RestartAfterPauseStartsTheProgramAndPurges) {
  const std::pair<int, const char*> Cases[] = {{0, "Fkel"}, {5, "Fkel"}, {6, "Fkel"}, {32, "Gate_FFT"}, {4, "Sound_Speed"}};
  for (const auto& [Code, Program] : Cases) {
    Baseline(5000);
    Connect_Instrument();
    Measured_Data = Code;
    Kel_Init::Restart_After_Pause();
    EXPECT_EQ(Boots, (std::vector<std::string>{Program})) << Code;
    ASSERT_FALSE(Bus->Calls.empty());
    EXPECT_EQ(Bus->Calls.back(), "FT_Purge 1");
    TearDown();
  }
}

// PRF sweep. P = 1000 us, range 10 %, Nprf 16, Nstb 2: Tp = 20 x 1000 = 20000 us;
// start = 1000 - 1000 div 10 = 900 (the gates need less); end = 2000 div 10 + 900 =
// 1100; increment = 20000 x 200 / (1000 x 1000) = 4 us per profile.
// Three receivers: m = 3, end 1100 rounded down to 1098, increment 20000 x 198 / 1e6.
// Minimum period from the gates: 200 gates from sample 100 at 1000 kHz = 300 us, plus
// 5 us dead time and 2 us delay: 307, times 3 receivers = 921 > 900: start 921,
// end 200 + 921 = 1121 -> 1119.
TEST_F(Restart_Test, SweepLimitsAndStep) {
  struct TCase {
    int Mpx;
    int Gates;
    int First;
    int Start, End;
    double Inc;
  };
  const TCase Cases[] = {{0, 10, 10, 900, 1100, 4.0}, {12, 10, 10, 900, 1098, 20000.0 * 198 / 1e6},
                         {12, 200, 100, 921, 1119, 20000.0 * 198 / 1e6}};
  for (const TCase& C : Cases) {
    Mpx_Mode = C.Mpx;
    Prf_Periode_us_Before_Search_Artefact = 1000;
    Prf_Periode_us_Sweep_Range = 10;
    Prf_Periode_us_Sweep_Time = 1000;
    Nprf = 16;
    Nstb = 2;
    Nb_Gates = C.Gates;
    Skip_Gate = 0;
    Indice_First_Gate = MD_Indice_First_Gate_Tr1 = MD_Indice_First_Gate_Tr2 = MD_Indice_First_Gate_Tr3 = C.First;
    Freq_AD = 1000;
    Temps_Mort_Entre_Tir_us = 5;
    Retard_analog_ns = 2000;
    Execution_Code = 0;
    Kel_Init::Initialize_Sweep_Prf();
    EXPECT_EQ(Prf_Search_Arte_Start, C.Start);
    EXPECT_EQ(Prf_Search_Arte_End, C.End);
    EXPECT_DOUBLE_EQ(Prf_Search_Arte_Inc, C.Inc);
    EXPECT_DOUBLE_EQ(Prf_Periode_us_Sweep, C.Start);
    EXPECT_EQ(Execution_Code, 4);
  }

  // No A/D clock and no sweep time: no division by zero, no step; "close" stays.
  Mpx_Mode = 0;
  Freq_AD = 0;
  Prf_Periode_us_Sweep_Time = 0;
  Execution_Code = 1;
  Kel_Init::Initialize_Sweep_Prf();
  EXPECT_EQ(Prf_Search_Arte_Start, 900);
  EXPECT_EQ(Prf_Search_Arte_Inc, 0.0);
  EXPECT_EQ(Execution_Code, 1);
}

}  // namespace
