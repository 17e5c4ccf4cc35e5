// Parameter tables of the ADSP-21488 (model 4000) and ADSP-21489 (model 5000)
// programs.
//
// Derivations of the expected words, default state (fixture):
//   multiplexer word ($00010010 and not $F0000) or (1 shl 16) = 65552;
//   KEL4000_DA_values $00800080 = 8388736; IO_definition $8101 = 33025;
//   calibration 1234; Div_Freq_AD 34; KEL4000_Mod_Fct1 $10A8B508 = 279491848;
//   KEL4000_Tgc_values $0101FFFF = 16908287; aliasing word 0 ($07081430 and 13 = 0);
//   phase scale 128000000 div 3141 = 40751; amplitude shift log2(2048 div 256) = 3 on
//   model 4000, log2(8192 div 256) = 5 on model 5000; wall filter 14400 shr 4 = 900
//   (model 4000), 14400 unshifted (model 5000); FFT_Ctrl_1 $000A1100 = 659712;
//   Cursor_On_Gate[1] 20 (no plot: the plot-cursor gate falls back to it);
//   model 4000 angle code of 3141: 1; model 5000 angle code of 3141: 1;
//   KEL5000_Mod_Fct1 $260004C0 = 637535424; Aliasing_Ctrl_1 $07081430 = 117969968;
//   gain words: channel 1 word 0 = $04030201 = 67305985, channel 2 word 511 =
//   $800000FF = -2147483393, every other word $FFFFFFFF = -1.
#include "offscreen_app.h"
#include "pack/Kel_Plot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "test_sharc_tables_fixture.h"

using namespace Orva_Data;
using Sharc::Table_Error;

namespace {

// Words 0..103 of a model 4000 table: the eight head words, then 24 groups of
// four equal words.
std::vector<Integer> Layout_21488(const std::vector<Integer>& Head, const std::vector<Integer>& Groups) {
  std::vector<Integer> W = Head;
  for (const Integer G : Groups) W.insert(W.end(), 4, G);
  return W;
}

const std::vector<Integer> Default_21488_Head = {65552, 8388736, 33025, 4, 0, 0, 1234, 0};
const std::vector<Integer> Default_21488_Groups = {34,    279491848, 16908287, 0,   100, 1000, 16, 100,
                                                   0,     40751,     3,        8,   200, 31,   4,  0,
                                                   900,   100,       659712,   20,  0,   0,    1,  1};
const std::vector<Integer> Default_21489_Head = {637535424, 33025, 65552, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 180, 1, 1};
const std::vector<Integer> Default_21489_Groups = {65535, 1000,  16,        100,    0,  40751, 5,   8,
                                                   200,   31,    4,         0,      14400, 0,  4000, 1,
                                                   1500,  100,   2,         117969968, 659712, 20, 1, 0};

class Sharc2148x_Tables : public Sharc_Tables_Test {
 protected:
  static void Expect_Default_Gain_Words(int First) {
    EXPECT_EQ(Word(First), 67305985);
    EXPECT_EQ(Word(First + 1), -1);
    EXPECT_EQ(Word(First + 512 + 511), -2147483393);
    EXPECT_EQ(Word(First + 3 * 512 + 511), -1);
  }
};

TEST_F(Sharc2148x_Tables, Model4000DefaultDopplerTable) {
  Set_Model_Defaults(4000);
  ASSERT_EQ(Sharc::Sharc21488_Make_Para_Sharc_Table(), 2152);
  EXPECT_EQ(Words(0, 104), Layout_21488(Default_21488_Head, Default_21488_Groups));
  Expect_Default_Gain_Words(104);
}

// Multiplexer running ($00020012: word 0 unchanged = 131090); channel 2 angle 1000
// (phase 128000, code 3), channel 3 angle 2000 (64000, code 2), channel 4 angle 1570
// (128000000 div 1570 = 81528, code 2) with the dual-PRF correction in its block
// ($07081431 and $FF01 = 5121); raw IQ on channel 1 (code 29, 8 emissions, 10 gates);
// a negative calibration factor sends 1000.
TEST_F(Sharc2148x_Tables, Model4000MultiplexerAnglesDualPrfAndIq) {
  Set_Model_Defaults(4000);
  Mpx_Mode = 0x00020012;
  KEL4000_Calib_Factor = -1;
  Set_Slot(2, 15, 1000);
  Set_Slot(3, 15, 2000);
  Set_Slot(4, 15, 1570);
  Set_Slot(4, 113, 0x07081431);
  Set_Slot(1, 31, 29);
  Set_Slot(1, 14, 8);
  Set_Slot(1, 13, 10);
  ASSERT_EQ(Sharc::Sharc21488_Make_Para_Sharc_Table(), 2152);
  EXPECT_EQ(Word(0), 131090);
  EXPECT_EQ(Word(6), 1000);
  EXPECT_EQ(Words(20, 4), (std::vector<Integer>{0, 0, 0, 5121}));
  EXPECT_EQ(Words(36, 4), (std::vector<Integer>{8, 100, 100, 100}));
  EXPECT_EQ(Words(44, 4), (std::vector<Integer>{40751, 128000, 64000, 81528}));
  EXPECT_EQ(Words(56, 4), (std::vector<Integer>{10, 200, 200, 200}));
  EXPECT_EQ(Words(68, 4), (std::vector<Integer>{29, 0, 0, 0}));
  EXPECT_EQ(Words(96, 4), (std::vector<Integer>{1, 3, 2, 2}));
}

TEST_F(Sharc2148x_Tables, Model4000AngleCodeByRange) {
  Set_Model_Defaults(4000);
  const std::array<std::array<Integer, 2>, 6> Cases = {{{3141, 1}, {3140, 1}, {3139, 2}, {1570, 2}, {1569, 3}, {316, 3}}};
  for (const auto& C : Cases) {
    Set_Slot(1, 15, C[0]);
    Sharc::Sharc21488_Make_Para_Sharc_Table();
    EXPECT_EQ(Word(96), C[1]) << C[0];
  }
}

// Multi-dimensional table: every group from the block of channel 10 (defaults, then
// period 2000, 150 gates, threshold 12, angle 1571 -> code 2, measured-data code 40,
// dual PRF -> 5121), the receivers' phase scales 40751, 81476, 163057, 40751 and
// shifts 3, 4, 5, 3, first gates 31, 40, 61 and 1; word 0 = Mpx_Mode $000A0014 =
// 655380; the gain words of channels 1 to 4.
TEST_F(Sharc2148x_Tables, Model4000MultiDimensionalTableReadsTheSetUpChannel) {
  Set_Model_Defaults(4000);
  Parameter::Write_Para_Fct(Channels_Para_Fct, 10);
  const std::array<std::array<Integer, 2>, 12> Slots = {{{5, 2000},
                                                         {13, 150},
                                                         {18, 12},
                                                         {15, 1571},
                                                         {31, 40},
                                                         {113, 0x07081431},
                                                         {73, 3141},
                                                         {74, 1571},
                                                         {75, 785},
                                                         {76, 2048},
                                                         {77, 4096},
                                                         {78, 8192}}};
  for (const auto& S : Slots) Set_Slot(10, S[0], S[1]);
  Mpx_Mode = 0x000A0014;
  MD_Indice_First_Gate_Tr2 = 40;
  MD_Indice_First_Gate_Tr3 = 61;
  ASSERT_EQ(Sharc::Sharc21488_VIZ_MD_Make_Para_Sharc_Table(), 2152);

  std::vector<Integer> Head = Default_21488_Head;
  Head[0] = 655380;
  std::vector<Integer> Groups = Default_21488_Groups;
  Groups[3] = 5121;
  Groups[5] = 2000;
  Groups[11] = 12;
  Groups[12] = 150;
  Groups[15] = 40;
  Groups[22] = 2;
  std::vector<Integer> Expected = Layout_21488(Head, Groups);
  const std::array<Integer, 8> Receivers = {40751, 81476, 163057, 40751, 3, 4, 5, 3};
  std::copy(Receivers.begin(), Receivers.end(), Expected.begin() + 44);
  const std::array<Integer, 4> First_Gates = {31, 40, 61, 1};
  std::copy(First_Gates.begin(), First_Gates.end(), Expected.begin() + 60);
  EXPECT_EQ(Words(0, 104), Expected);
  Expect_Default_Gain_Words(104);
}

// Model 4000 holds four channels; the set-up channel's block exists because the
// block buffer is sized for ten. A buffer without it refuses the table.
TEST_F(Sharc2148x_Tables, Model4000MultiDimensionalTableWithoutTheSetUpBlock) {
  Set_Model_Defaults(4000);
  EXPECT_GE(Channels_Para_Fct.size(), std::size_t{10 * 256});
  Channels_Para_Fct.resize(4 * 256);
  Para_Sharc_Table[1] = 4242;
  EXPECT_EQ(Sharc::Sharc21488_VIZ_MD_Make_Para_Sharc_Table(), Table_Error);
  EXPECT_EQ(Para_Sharc_Table[1], 4242);
}

// Sound-speed table with current channel 3: every per-channel word from channel 3's
// block (Div_Freq_AD 40, Mod_Fct1 7, Tgc_values 9, Div_Freq_Demod 96, period 800,
// 8 settling, 50 emissions, spacing 2, full scale 8192 -> 5, threshold 6, 120 gates,
// first gate 25, burst 6, code 4, wall 3200 shr 4 = 200, distance 4600, 3 profiles a
// transfer), earliest gate 20, delay 350 ns, mode 1; gain words of channel 3
// (cells 9, 8, 7, 6 -> $06070809 = 101124105).
TEST_F(Sharc2148x_Tables, Model4000SoundSpeedTableFromTheCurrentChannel) {
  Set_Model_Defaults(4000);
  const std::array<std::array<Integer, 2>, 17> Slots = {{{120, 40},
                                                         {121, 7},
                                                         {122, 9},
                                                         {119, 96},
                                                         {5, 800},
                                                         {17, 8},
                                                         {14, 50},
                                                         {10, 2},
                                                         {21, 8192},
                                                         {18, 6},
                                                         {13, 120},
                                                         {9, 25},
                                                         {8, 6},
                                                         {31, 4},
                                                         {16, 3200},
                                                         {62, 4600},
                                                         {60, 3}}};
  for (const auto& S : Slots) Set_Slot(3, S[0], S[1]);
  for (int b = 0; b < 4; ++b) Channels_Tgc[static_cast<std::size_t>(2 * 2048 + b)] = static_cast<std::uint8_t>(9 - b);
  Current_Channel = 3;
  Retard_analog_ns = 350;
  Sound_Speed_Mode_Fct = 1;
  Para_Sharc_Table[545] = 4242;
  ASSERT_EQ(Sharc::Sharc21488_Make_Para_Sharc_Table_Mes_Sound(), 544);
  const std::vector<Integer> Expected = {3,   8388736, 33025, 4,   0,  0,   1234, 1,  40,  7,   9,
                                         96,  800,     8,     50,  2,  5,   6,    120, 25, 20,  6,
                                         4,   200,     4600,  3,   20, 350, 0,    0,   0,  0};
  EXPECT_EQ(Words(0, 32), Expected);
  EXPECT_EQ(Word(32), 101124105);
  EXPECT_EQ(Word(543), -1);
  EXPECT_EQ(Para_Sharc_Table[545], 4242);
}

TEST_F(Sharc2148x_Tables, Model5000DefaultTable) {
  Set_Model_Defaults(5000);
  ASSERT_EQ(Sharc::Sharc21489_Make_Para_Sharc_Table(), 8592);
  EXPECT_EQ(Words21489(0, 16), Default_21489_Head);
  for (int g = 0; g < 24; ++g)
    EXPECT_EQ(Words21489(16 + 16 * g, 16), std::vector<Integer>(16, Default_21489_Groups[static_cast<std::size_t>(g)]))
        << "group " << g;
  EXPECT_EQ(Word21489(400), 67305985);
  EXPECT_EQ(Word21489(401), -1);
  EXPECT_EQ(Word21489(400 + 512 + 511), -2147483393);
  EXPECT_EQ(Word21489(8591), -1);
}

// Group mode (KEL5000_Mod_Fct1 and 15 = 1) with group words 1, 2, 3, 0, Mpx5000_Mode_1
// $0F, Mod_Fct2 5; channel 2 angle 785 -> code 3, channel 3 1571 -> 2, channel 7 2000
// keeps its word (42) and has phase 64000; dual PRF on channel 4 sends its whole
// word $07081431 = 117969969; raw IQ on channel 1 (code 29).
TEST_F(Sharc2148x_Tables, Model5000GroupModeAnglesDualPrfAndIq) {
  Set_Model_Defaults(5000);
  KEL5000_Mod_Fct1 = 0x260004C1;
  KEL5000_Group_Mode = {0, 1, 2, 3, 0};
  Mpx5000_Mode_1 = 0x0F;
  KEL5000_Mod_Fct2 = 5;
  Set_Slot(2, 15, 785);
  Set_Slot(3, 15, 1571);
  Set_Slot(7, 15, 2000);
  Set_Slot(4, 113, 0x07081431);
  Set_Slot(1, 31, 29);
  Para_Sharc21489_Table[16 + 16 * 22 + 6 + 1] = 42;
  ASSERT_EQ(Sharc::Sharc21489_Make_Para_Sharc_Table(), 8592);
  EXPECT_EQ(Words21489(0, 12),
            (std::vector<Integer>{637535425, 33025, 65552, 15, 1, 2, 3, 0, 4, 0, 0, 5}));
  EXPECT_EQ(Words21489(368, 8), (std::vector<Integer>{1, 3, 2, 1, 1, 1, 42, 1}));
  EXPECT_EQ(Word21489(96 + 6), 64000);
  EXPECT_EQ(Words21489(320, 5), (std::vector<Integer>{117969968, 117969968, 117969968, 117969969, 117969968}));
  EXPECT_EQ(Words21489(192, 2), (std::vector<Integer>{29, 0}));
}

// Multi-dimensional mode ($00050014) with receivers 5, 6, 7: first gate 45 in words
// 164..166, phase scales 40751, 81476, 163057 (slots 73..75 of channel 5) in 100..102,
// shifts 3, 4, 5 (slots 76..78) in 116..118, threshold 11 of channel 5 in 132..134;
// channel 8 keeps its own words.
TEST_F(Sharc2148x_Tables, Model5000MultiDimensionalReceivers) {
  Set_Model_Defaults(5000);
  Mpx_Mode = 0x00050014;
  Current_Channel = 5;
  const std::array<std::array<Integer, 2>, 7> Slots = {
      {{73, 3141}, {74, 1571}, {75, 785}, {76, 2048}, {77, 4096}, {78, 8192}, {18, 11}}};
  for (const auto& S : Slots) Set_Slot(5, S[0], S[1]);
  MD_Indice_First_Gate_Tr1 = 45;
  ASSERT_EQ(Sharc::Sharc21489_Make_Para_Sharc_Table(), 8592);
  EXPECT_EQ(Word21489(2), 327700);
  EXPECT_EQ(Word21489(14), 5);
  EXPECT_EQ(Words21489(163, 5), (std::vector<Integer>{31, 45, 45, 45, 31}));
  EXPECT_EQ(Words21489(99, 5), (std::vector<Integer>{40751, 40751, 81476, 163057, 40751}));
  EXPECT_EQ(Words21489(115, 5), (std::vector<Integer>{5, 3, 4, 5, 5}));
  EXPECT_EQ(Words21489(131, 5), (std::vector<Integer>{8, 11, 11, 11, 8}));
}

// Gate spectrum (code 32) on channel 1: 128 emissions, window 2, scale 20 packed as
// (20 shl 16) or (2 shl 12) or 128 = $142080 = 1319040, spectrum gate 55; both
// families carry them in channel 1's group words (model 5000: the spectrum gate as
// the plot-cursor gate, here Cursor_On_Gate[1] for want of a plot).
TEST_F(Sharc2148x_Tables, GateSpectrumSetUpTravelsInTheChannelBlock) {
  for (const int Model : {4000, 5000}) {
    Set_Model_Defaults(Model);
    Measured_Data = 32;
    FFT_Ctrl_1 = 0x142080;
    Cursor_On_Gate[1] = 55;
    Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
    if (Model == 4000) {
      ASSERT_EQ(Sharc::Sharc21488_Make_Para_Sharc_Table(), 2152);
      EXPECT_EQ(Words(68, 2), (std::vector<Integer>{32, 0}));
      EXPECT_EQ(Words(80, 2), (std::vector<Integer>{1319040, 659712}));
      EXPECT_EQ(Words(84, 2), (std::vector<Integer>{55, 20}));
    } else {
      ASSERT_EQ(Sharc::Sharc21489_Make_Para_Sharc_Table(), 8592);
      EXPECT_EQ(Words21489(192, 2), (std::vector<Integer>{32, 0}));
      EXPECT_EQ(Words21489(336, 2), (std::vector<Integer>{1319040, 659712}));
      EXPECT_EQ(Words21489(352, 2), (std::vector<Integer>{55, 55}));
    }
  }
}

TEST_F(Sharc2148x_Tables, Model5000ReceiversBeyondTheLastChannelRefuseTheTable) {
  Set_Model_Defaults(5000);
  Mpx_Mode = 0x00050014;
  Current_Channel = 15;
  Para_Sharc21489_Table[1] = 4242;
  EXPECT_EQ(Sharc::Sharc21489_Make_Para_Sharc_Table(), Table_Error);
  EXPECT_EQ(Para_Sharc21489_Table[1], 4242);
}

// The gate of the plot cursor that read-out cursor 1 shows on display curve 1's plot.
TEST_F(Sharc2148x_Tables, PlotCursorGateComesFromThePlot) {
  Offscreen_App();
  auto Plot = std::make_unique<TKel_Plot>();
  Plot->Cursors[2].On_Gate = 77;
  Orva_Curves[1].Kel_Plot = Plot.get();
  Orva_Cursors[1].No_Cursor = 2;

  Set_Model_Defaults(4000);
  Sharc::Sharc21488_Make_Para_Sharc_Table_Mes_Sound();
  EXPECT_EQ(Word(26), 77);
  Set_Model_Defaults(5000);
  Sharc::Sharc21489_Make_Para_Sharc_Table();
  EXPECT_EQ(Words21489(352, 16), std::vector<Integer>(16, 77));

  Orva_Cursors[1].No_Cursor = 0;  // no read-out cursor: Cursor_On_Gate[1]
  EXPECT_EQ(Sharc::Plot_Cursor_Gate(), 20);
  Orva_Curves[1].Kel_Plot = nullptr;
}

}  // namespace
