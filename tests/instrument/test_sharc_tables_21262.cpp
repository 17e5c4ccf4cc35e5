// Parameter tables of the ADSP-21262 programs (models 3000 and 3010).
//
// Derivations of the expected words, default state (fixture):
//   period 1000 us; A/D clock Rounded(6000.0) = 6000; emission 4000 x 4000 = 16000000;
//   gate delay Rounded((31 / 6000 - 4 / 4000) x 1000000) = Rounded(4166.67) = 4167 ns;
//   phase scale 128000000 div 3141 = 40751; amplitude shift log2(2048 div 256 = 8) = 3;
//   wall filter 14400 shr 4 = 900; period in ns Rounded(1000000 / 4000) = 250;
//   board revision "C" - "A" = 2; trigger wait 0 x 10 = 0;
//   multiplexer word ($00010010 and not $F0000) or (1 shl 16) = $00010010 = 65552;
//   aliasing word: $07081430 and 13 = 0, not the dual-PRF method -> 0.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "test_sharc_tables_fixture.h"

using namespace Orva_Data;
using Sharc::Table_Error;

namespace {

// Doppler block of the current channel in the default state (words 0..23).
const std::vector<Integer> Default_Current_Block = {
    1000, 6000, 16000000, 200, 4167, 0,     16, 100, 40751, 3, 8, 0,
    900,  19,   4,        250, 2,    4,     0,  0,   65552, 100, 0, 0};

// The same block of another channel, from its parameter block: word 13 carries
// the block's Nb_Profiles_Max_In_Block (100) instead of Max_Profile_In_FiFo (19).
std::vector<Integer> Default_Other_Block() {
  std::vector<Integer> B = Default_Current_Block;
  B[13] = 100;
  return B;
}

class Sharc21262_Tables : public Sharc_Tables_Test {};

TEST_F(Sharc21262_Tables, Model3000DefaultDopplerTable) {
  Set_Model_Defaults(3000);
  EXPECT_EQ(Sharc::Sharc21262_Make_Para_Sharc_Table(), 24);
  EXPECT_EQ(Para_Sharc_Table[0], 24);
  EXPECT_EQ(Elements(1, 24), Default_Current_Block);
}

TEST_F(Sharc21262_Tables, Model3010DefaultDopplerTableHasTenBlocks) {
  Set_Model_Defaults(3010);
  EXPECT_EQ(Sharc::Sharc21262_Make_Para_Sharc_Table(), 240);
  EXPECT_EQ(Para_Sharc_Table[0], 240);
  EXPECT_EQ(Elements(1, 24), Default_Current_Block);
  for (int Ch = 2; Ch <= 10; ++Ch) EXPECT_EQ(Elements(1 + 24 * (Ch - 1), 24), Default_Other_Block()) << Ch;
}

// Channel 2's block: Freq_Emi 2000, period 500, 100 gates, first gate 40, burst 8,
// spacing 1, 8 settling and 64 emissions, angle 1571, full scale 4096, threshold 5,
// measured-data code 30, wall filter 16000, 50 profiles a block, 20 a step.
void Set_Channel2_Block() {
  const std::array<std::array<Integer, 2>, 15> Slots = {{{0, 2000},
                                                         {5, 500},
                                                         {13, 100},
                                                         {9, 40},
                                                         {8, 8},
                                                         {10, 1},
                                                         {17, 8},
                                                         {14, 64},
                                                         {15, 1571},
                                                         {21, 4096},
                                                         {18, 5},
                                                         {31, 30},
                                                         {16, 16000},
                                                         {33, 50},
                                                         {51, 20}}};
  for (const auto& S : Slots) Sharc_Tables_Test::Set_Slot(2, S[0], S[1]);
}

// Multiplexer running on model 3010, current channel 2 with the dual-PRF correction
// on, a 250 ms trigger wait. Every block comes from its parameter block, the current
// channel's too:
//   emission 2000 x 4000 = 8000000; gate delay Rounded((40 / 6000 - 8 / 2000) x 1e6)
//   = Rounded(2666.67) = 2667; phase 128000000 div 1571 = 81476; shift log2(16) = 4;
//   wall 16000 shr 4 = 1000; period Rounded(1e6 / 2000) = 500; trigger wait 2500;
//   Mpx_Mode $00030012 unchanged = 196626; aliasing $07081431 and $FF01 = $1401 = 5121
//   in block 2, and 0 in block 1, whose block holds $07081430 (no correction).
TEST_F(Sharc21262_Tables, MultiplexerRunningTakesEveryBlockFromTheParameterBlocks) {
  Set_Model_Defaults(3010);
  Set_Channel2_Block();
  Set_Slot(2, 113, 0x07081431);
  Mpx_Mode = 0x00030012;
  Current_Channel = 2;
  Aliasing_Ctrl_1 = 0x07081431;
  Trigger_Wait_ms = 250;
  Prf_Periode_us = 777;  // current variables are not used
  Nb_Gates = 33;
  ASSERT_EQ(Sharc::Sharc21262_Make_Para_Sharc_Table(), 240);
  const std::vector<Integer> Block2 = {500, 6000, 8000000, 100, 2667, 1,  8,      64, 81476, 4,    5, 30,
                                       1000, 50, 8,       500, 2,    4,  0,  2500, 196626, 20, 5121, 0};
  EXPECT_EQ(Elements(25, 24), Block2);
  std::vector<Integer> Block1 = Default_Other_Block();
  Block1[19] = 2500;
  Block1[20] = 196626;
  EXPECT_EQ(Elements(1, 24), Block1);
}

// A sequence started on channel 1 with the correction on, through channels whose own
// blocks have it off, and one (channel 3) with the jump method ($07081435 and 13 = 5,
// not the dual-PRF method): the DSP sends each channel's profiles in the size the host
// reads them with, so each block carries its own channel's aliasing word, whatever the
// channel current at the boot. $07081431 and $FF01 = $1401 = 5121; the others 0.
TEST_F(Sharc21262_Tables, EachBlockOfASequenceCarriesItsOwnChannelsAliasingWord) {
  Set_Model_Defaults(3010);
  Mpx_Mode = 0x000000F2;  // running, channels 1, 2, 3 and 4 included (bits 4..7)
  Current_Channel = 1;
  Aliasing_Ctrl_1 = 0x07081431;
  Set_Slot(1, 113, 0x07081431);
  Set_Slot(3, 113, 0x07081435);
  ASSERT_EQ(Sharc::Sharc21262_Make_Para_Sharc_Table(), 240);
  const std::vector<Integer> Expected = {5121, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<Integer> Words;
  for (int Ch = 1; Ch <= 10; ++Ch) Words.push_back(Para_Sharc_Table[static_cast<std::size_t>(1 + 24 * (Ch - 1) + 22)]);
  EXPECT_EQ(Words, Expected);
}

// Without a running multiplexer every block carries the correction in force (the
// global Aliasing_Ctrl_1), whatever the channels' own blocks hold: channel 2's block
// has the dual-PRF correction on ($07081431), channel 3's the jump method ($07081435),
// the others $07081430 (off).
//   $07081431 and 13 = 1 (dual PRF): $07081431 and $FF01 = $1401 = 5121;
//   $07081435 and 13 = 5 (jump) and $07081430 and 13 = 0: 0.
// Cases: single channel 1 and channel 4 current, and multi-dimensional mode (bit 2,
// every block from its parameter block but word 22 still the global's).
TEST_F(Sharc21262_Tables, WithoutTheMultiplexerEveryBlockCarriesTheCorrectionInForce) {
  struct Case {
    Integer Mpx, Channel, Global, Word;
  };
  for (const Case& C : {Case{0x00010010, 1, 0x07081431, 5121}, Case{0x00010010, 4, 0x07081431, 5121},
                        Case{0x00010014, 1, 0x07081431, 5121}, Case{0x00010010, 1, 0x07081435, 0},
                        Case{0x00010010, 2, 0x07081430, 0}}) {
    SCOPED_TRACE(::testing::Message() << "Mpx_Mode " << C.Mpx << ", channel " << C.Channel << ", global "
                                      << C.Global);
    Set_Model_Defaults(3010);
    Set_Slot(2, 113, 0x07081431);
    Set_Slot(3, 113, 0x07081435);
    Mpx_Mode = C.Mpx;
    Current_Channel = C.Channel;
    Aliasing_Ctrl_1 = C.Global;
    ASSERT_EQ(Sharc::Sharc21262_Make_Para_Sharc_Table(), 240);
    std::vector<Integer> Words;
    for (int Ch = 1; Ch <= 10; ++Ch)
      Words.push_back(Para_Sharc_Table[static_cast<std::size_t>(1 + 24 * (Ch - 1) + 22)]);
    EXPECT_EQ(Words, std::vector<Integer>(10, C.Word));
  }
}

// No multiplexer, current channel 3: block 3 from the current variables, every block
// carries the multiplexer word with channel 3: ($00010010 and not $F0000) or
// (3 shl 16) = $00030010 = 196624.
TEST_F(Sharc21262_Tables, CurrentChannelBlockFromTheCurrentVariables) {
  Set_Model_Defaults(3010);
  Current_Channel = 3;
  Measured_Data = 1;
  ASSERT_EQ(Sharc::Sharc21262_Make_Para_Sharc_Table(), 240);
  std::vector<Integer> Current = Default_Current_Block;
  Current[11] = 1;
  Current[20] = 196624;
  EXPECT_EQ(Elements(1 + 48, 24), Current);
  std::vector<Integer> Other = Default_Other_Block();
  Other[20] = 196624;
  EXPECT_EQ(Elements(1, 24), Other);    // its block holds measured-data code 0
  EXPECT_EQ(Elements(217, 24), Other);  // channel 10
}

TEST_F(Sharc21262_Tables, FixedFrequencyTable) {
  Para_Sharc_Table[3] = 55;
  EXPECT_EQ(Sharc::Sharc21262_Make_Para_Sharc_Table_Fixe_DDS(16000000), 2);
  EXPECT_EQ(Elements(0, 4), (std::vector<Integer>{2, 16000000, 0, 55}));
}

// Gate spectrum, measured-data code 32, default state: 256 emissions a spectrum,
// gate 20, window 1, scale 10, angle code 1 for 3141.
TEST_F(Sharc21262_Tables, GateSpectrumTable) {
  Set_Model_Defaults(3000);
  Measured_Data = 32;
  Para_Sharc_Table[30] = 99;
  ASSERT_EQ(Sharc::Sharc21262_Make_Para_Sharc_Table_Gate_FFT(), 32);
  const std::vector<Integer> Expected = {32,  1000, 6000, 16000000, 200, 4167, 0,  16, 256, 40751, 3,
                                         8,   32,   900,  19,       4,   250,  2,  4,  0,   0,     65552,
                                         20,  1,    10,   1,        0,   0,    0,  0,  0,   0,     0};
  EXPECT_EQ(Elements(0, 33), Expected);
}

// Angle code of the gate spectrum: 3 for 785, 2 for 1571, 1 for 3141; another
// angle keeps word 25 as the previous table left it.
TEST_F(Sharc21262_Tables, GateSpectrumAngleCode) {
  Set_Model_Defaults(3000);
  const std::array<std::array<Integer, 2>, 4> Cases = {{{785, 3}, {1571, 2}, {3141, 1}, {2000, 77}}};
  for (const auto& C : Cases) {
    Para_Sharc_Table[25] = 77;
    Scale_Angle = C[0];
    Sharc::Sharc21262_Make_Para_Sharc_Table_Gate_FFT();
    EXPECT_EQ(Para_Sharc_Table[25], C[1]) << C[0];
  }
}

// Sound speed: reference distance 4500 div 10 = 450, 5 turns, 8 phase steps,
// amplitude factor 3; mode word 1 for modes 0 and 1, 2 for 2, else 0.
TEST_F(Sharc21262_Tables, SoundSpeedTable) {
  Set_Model_Defaults(3000);
  ASSERT_EQ(Sharc::Sharc21262_Make_Para_Sharc_Table_Mes_Sound(), 32);
  std::vector<Integer> Expected = {32, 1000, 6000, 16000000, 450, 200, 4167, 4, 0, 2, 1, 4, 5, 8, 1500, 3};
  Expected.resize(33, 0);
  EXPECT_EQ(Elements(0, 33), Expected);
  const std::array<std::array<Integer, 2>, 4> Modes = {{{0, 1}, {1, 1}, {2, 2}, {3, 0}}};
  for (const auto& M : Modes) {
    Sound_Speed_Mode_Fct = M[0];
    Sharc::Sharc21262_Make_Para_Sharc_Table_Mes_Sound();
    EXPECT_EQ(Para_Sharc_Table[10], M[1]) << M[0];
  }
}

// Multi-dimensional table, Mpx_Mode $000A0014 (two receivers): angles 3141, 1571,
// 785 -> 40751, 81476, 128000000 div 785 = 163057; full scales 2048, 4096, 8192 ->
// 3, 4, 5; first gates 31, 40, 61 -> Rounded((g / 6000 - 0.001) x 1e6) = 4167,
// Rounded(5666.67) = 5667, Rounded(9166.67) = 9167; Mpx_Mode unchanged 655380.
TEST_F(Sharc21262_Tables, MultiDimensionalTable) {
  Set_Model_Defaults(3010);
  Mpx_Mode = 0x000A0014;
  MD_Scale_Angle_Tr2 = 1571;
  MD_Scale_Angle_Tr3 = 785;
  MD_Module_Scale_Tr2 = 4096;
  MD_Module_Scale_Tr3 = 8192;
  MD_Indice_First_Gate_Tr2 = 40;
  MD_Indice_First_Gate_Tr3 = 61;
  Measured_Data = 40;
  ASSERT_EQ(Sharc::Sharc21262_Make_Para_Sharc_Table_MD(), 32);
  const std::vector<Integer> Expected = {32,  1000, 6000, 16000000, 200, 0,   0,   16,     100,  40751, 81476,
                                         163057, 3, 4,    5,        8,   40,  900, 19,     4,    250,   2,
                                         4,   0,    0,    655380,   4167, 5667, 9167, 0,   0,    0,     0};
  EXPECT_EQ(Elements(0, 33), Expected);
}

// A block from a damaged file with no emission frequency and no scale angle, and
// an A/D clock of 0: the words that would divide by them are sent as 0 (the phase
// scale as the full range), nothing divides by zero, the table is still built.
TEST_F(Sharc21262_Tables, ZeroFrequencyOrAngleIsNeverADivisor) {
  Set_Model_Defaults(3010);
  Set_Slot(2, 0, 0);
  Set_Slot(2, 15, 0);
  ASSERT_EQ(Sharc::Sharc21262_Make_Para_Sharc_Table(), 240);
  EXPECT_EQ(Para_Sharc_Table[25 + 2], 0);       // emission word
  EXPECT_EQ(Para_Sharc_Table[25 + 4], 0);       // gate delay
  EXPECT_EQ(Para_Sharc_Table[25 + 8], 40751);   // phase scale of the full range
  EXPECT_EQ(Para_Sharc_Table[25 + 15], 0);      // period in ns
  EXPECT_EQ(Para_Sharc_Table[49 + 4], 4167);    // channel 3 untouched

  Freq_AD = 0;
  Freq_Emi = 0;
  ASSERT_EQ(Sharc::Sharc21262_Make_Para_Sharc_Table_Gate_FFT(), 32);
  EXPECT_EQ(Para_Sharc_Table[5], 0);
  EXPECT_EQ(Para_Sharc_Table[16], 0);
}

TEST_F(Sharc21262_Tables, MissingBlocksOrChannelLeaveTheTableAsItWas) {
  Set_Model_Defaults(3010);
  Para_Sharc_Table[0] = 12345;
  Channels_Para_Fct.resize(9 * 256);  // no block for channel 10
  EXPECT_EQ(Sharc::Sharc21262_Make_Para_Sharc_Table(), Table_Error);
  EXPECT_EQ(Para_Sharc_Table[0], 12345);

  Set_Model_Defaults(3010);
  Para_Sharc_Table[0] = 12345;
  Current_Channel = 11;
  EXPECT_EQ(Sharc::Sharc21262_Make_Para_Sharc_Table(), Table_Error);
  EXPECT_EQ(Para_Sharc_Table[0], 12345);
  EXPECT_EQ(Log, (std::vector<std::string>{
                     "In Sharc21262_Make_Para_Sharc_Table: no parameter block for channel 10; table not built",
                     "In Sharc21262_Make_Para_Sharc_Table: current channel 11 out of range; table not built"}));
}

TEST(Sharc_Table_Words, BoardRevisionAndLittleEndianWords) {
  std::memcpy(Pld_Hard_Signature.Pld_Version, "ZKRA-01", 7);
  EXPECT_EQ(Sharc::Board_Revision(), 0);
  std::memcpy(Pld_Hard_Signature.Pld_Version, "ZKRC-01", 7);
  EXPECT_EQ(Sharc::Board_Revision(), 2);

  const std::array<Integer, 2> W = {16000000, -2};  // $00F42400, $FFFFFFFE
  std::array<std::uint8_t, 8> B{};
  Sharc::Store_Words_LE(W, B.data());
  EXPECT_EQ(B, (std::array<std::uint8_t, 8>{0x00, 0x24, 0xF4, 0x00, 0xFE, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
