// Parameter blocks: every slot through Write_Para_Fct / Read_Para_Fct, the
// spectrum word, the one-slot accessors and the bounds of the block accessors.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Settings_Tables.h"

using namespace Orva_Data;

namespace {

// Slots that Read_Para_Fct does not load (block layout: accessor, derived,
// instrument-wide and always-zero slots).
const std::set<int> Not_Read = {11, 30, 33, 34, 35, 40, 43, 47, 52, 53, 59, 60, 83, 120, 124, 125, 127, 128, 129, 130};
// Write_Para_Fct stores zero in these slots whatever the variables hold.
const std::set<int> Always_Zero = {11, 30, 43, 59};
const std::set<int> Booleans = {1, 12, 44, 45};

// A source block whose every slot 0..131 holds a distinct value.
std::vector<Integer> Source_Block() {
  std::vector<Integer> B(256, 0);
  // 1000 + 3k gives each slot its own value, e.g. slot 13 holds 1039, so a value that lands in the
  // wrong slot shows up.
  for (int k = 0; k <= 131; ++k) B[k] = 1000 + 3 * k;
  // These overrides put flags at 0 or 1, a plain value in slot 28 and a valid packed spectrum word
  // in slot 58.
  B[1] = 1;
  B[12] = 1;
  B[44] = 1;
  B[45] = 0;
  B[28] = 200;
  B[58] = 0x00F61100;  // 256 points, window on, -10 dB
  return B;
}

// Each variable kept in a slot that Read_Para_Fct skips gets minus its slot number, e.g.
// Trigger_Mode = -34 for slot 34, and the group modes 1..4 get -127..-130 for slots 127..130. The
// written block then shows that the variable was stored rather than a value from A. Slot 40 holds
// Freq_Latch_Tgc_kHz in thousandths, 1470588, and slot 83 holds Current_Channel.
void Set_Accessor_Sentinels() {
  Nb_Profiles_Max_In_Block = -33;
  Trigger_Mode = -34;
  Pre_Trigger_Nb_Profiles = -35;
  Trigger_Wait_ms = -47;
  Mpx_Mode = -52;
  Mpx_Nb_Sequences = -53;
  Nb_Pro_DMA = -60;
  Current_Channel = 1;
  Div_Freq_AD = -120;
  KEL5000_Mod_Fct1 = -124;
  Mpx5000_Mode_1 = -125;
  for (int g = 1; g <= 4; ++g) KEL5000_Group_Mode[g] = -126 - g;
  Freq_Latch_Tgc_kHz = 1470.588235;
}

}  // namespace

TEST(ParameterBlock, EverySlotThroughWriteAndRead) {
  Kel_Model = 4000;
  Nb_Max_Channels = 4;
  Set_Accessor_Sentinels();
  Nb_Gates_Mode = 2;
  const std::vector<Integer> A = Source_Block();
  // A is read into the variables, then written into B, which starts at 77 everywhere, so any slot
  // that Write_Para_Fct leaves untouched fails the checks below.
  ASSERT_EQ(0, Parameter::Read_Para_Fct(A, 1));
  std::vector<Integer> B(256, 77);
  ASSERT_EQ(0, Parameter::Write_Para_Fct(B, 1));

  const std::map<int, Integer> Accessor_Expect = {
      {33, -33}, {34, -34}, {35, -35}, {47, -47}, {52, -52}, {53, -53}, {60, -60}, {83, 1}, {120, -120},
      {124, -124}, {125, -125}, {127, -127}, {128, -128}, {129, -129}, {130, -130}, {40, 1470588}};
  for (int k = 0; k < 256; ++k) {
    SCOPED_TRACE(k);
    // Slots past 131 and the always-zero slots must be overwritten with 0, not left at 77.
    if (k > 131 || Always_Zero.count(k)) {
      EXPECT_EQ(0, B[k]);
    } else if (Not_Read.count(k)) {
      EXPECT_EQ(Accessor_Expect.at(k), B[k]);
    } else {
      EXPECT_EQ(A[k], B[k]);
    }
  }
  // Nb_Gates_Mode keeps its other bits: 2 with slot 12 = 1 gives 3.
  EXPECT_EQ(3, Nb_Gates_Mode);
  EXPECT_EQ(200, B[28]);
  // Spectrum word unpacked.
  EXPECT_EQ(256, Nb_Tir_FFT);
  EXPECT_EQ(1, Window_Gate_FFT);
  EXPECT_EQ(-10, FFT_Scale_Pmax);
  EXPECT_TRUE(Assisted_Mode);
  EXPECT_FALSE(Show_All_Gates);
}

TEST(ParameterBlock, SpectrumWordUnpacks) {
  std::vector<Integer> A(256, 0);
  // 0x40 points (64), bit 12 clear so no window, scale byte 0x0A (+10).
  A[58] = 0x000A0040;
  ASSERT_EQ(0, Parameter::Read_Para_Fct(A, 1));
  EXPECT_EQ(64, Nb_Tir_FFT);
  EXPECT_EQ(0, Window_Gate_FFT);
  EXPECT_EQ(10, FFT_Scale_Pmax);
  // Write stores FFT_Ctrl_1 unchanged, not re-packed from the unpacked copies.
  FFT_Scale_Pmax = 5;
  std::vector<Integer> B(256, 0);
  Parameter::Write_Para_Fct(B, 1);
  EXPECT_EQ(0x000A0040, B[58]);
}

// The block keeps only bit 0 of Nb_Gates_Mode, and a read replaces only that bit: 3 stored and
// read over 2 gives 3, and 2 stored and read over 3 gives 2.
TEST(ParameterBlock, NbGatesModeBitZeroOnly) {
  std::vector<Integer> B(256, 0);
  Nb_Gates_Mode = 3;
  Parameter::Write_Para_Fct(B, 1);
  Nb_Gates_Mode = 2;
  Parameter::Read_Para_Fct(B, 1);
  EXPECT_EQ(3, Nb_Gates_Mode);
  Nb_Gates_Mode = 2;
  Parameter::Write_Para_Fct(B, 1);
  Nb_Gates_Mode = 3;
  Parameter::Read_Para_Fct(B, 1);
  EXPECT_EQ(2, Nb_Gates_Mode);
}

TEST(ParameterBlock, WritesOnlyItsOwnChannel) {
  // Channel n's block spans indices (n-1)*256 to n*256-1, so channel 3 may touch only 512..767 of
  // the four blocks.
  std::vector<Integer> Buf(4 * 256, -5);
  ASSERT_EQ(0, Parameter::Write_Para_Fct(Buf, 3));
  for (int i = 0; i < 1024; ++i) {
    if (i < 512 || i > 767) {
      EXPECT_EQ(-5, Buf[i]) << i;
    }
  }
  // Inside the written block, the always-zero slots and the tail from 132 on are cleared.
  for (int k : {11, 30, 43, 59, 132, 200, 255}) EXPECT_EQ(0, Buf[512 + k]) << k;
}

TEST(ParameterBlock, RefusesBlockOutsideBuffer) {
  // Channel 2 needs 512 entries and channels 0 and below have no block. Both calls return -1 and
  // change neither the buffer nor the variables.
  std::vector<Integer> One(256, 9);
  Freq_Emi = 1234;
  EXPECT_EQ(-1, Parameter::Write_Para_Fct(One, 2));
  EXPECT_EQ(-1, Parameter::Write_Para_Fct(One, 0));
  EXPECT_EQ(-1, Parameter::Read_Para_Fct(One, -3));
  EXPECT_EQ(1234, Freq_Emi);
  for (Integer v : One) EXPECT_EQ(9, v);
  std::vector<Integer> Empty;
  EXPECT_EQ(-1, Parameter::Read_Para_Fct(Empty, 1));
}

TEST(ParameterBlock, OneSlotAccessors) {
  Kel_Model = 4000;
  Nb_Max_Channels = 4;
  // Ten blocks even for a four-channel model; channel 2's slot 52 sits at 256 + 52.
  Channels_Para_Fct.assign(10 * 256, 0);
  Mpx_Mode = 0x10012;
  Current_Channel = 3;
  KEL5000_Group_Mode[3] = 17;
  Parameter::Write_Para_Mpx_Mode(2);
  Parameter::Write_Para_Current_Channel(2);
  Parameter::Write_Para_Mpx5000_Group_Mode_3(2);
  EXPECT_EQ(0x10012, Channels_Para_Fct[256 + 52]);
  EXPECT_EQ(0x10012, Parameter::Read_Para_Mpx_Mode(2));
  EXPECT_EQ(3, Parameter::Read_Para_Current_Channel(2));
  EXPECT_EQ(17, Parameter::Read_Para_KEL5000_Group_Mode_3(2));
  // Channels without a block: readers answer 0, writers do nothing.
  EXPECT_EQ(0, Parameter::Read_Para_Mpx_Mode(11));
  EXPECT_EQ(0, Parameter::Read_Para_Mpx_Mode(0));
  Parameter::Write_Para_Mpx_Mode(11);
  // A writer for a channel without a block does not grow the table.
  EXPECT_EQ(10u * 256u, Channels_Para_Fct.size());
}

TEST(ParameterBlock, TablesHoldTenBlocksAndChannelsAreBounded) {
  struct Case { int Model, Nb_Ch, Blocks; };
  // In these cases the tables hold ten blocks, except on the 5000, which holds sixteen, one for
  // each of its channels.
  for (Case c : {Case{3000, 1, 10}, Case{3010, 10, 10}, Case{4000, 4, 10}, Case{5000, 16, 16}}) {
    Kel_Model = c.Model;
    Nb_Max_Channels = c.Nb_Ch;
    Channels_Para_Fct.clear();
    Parameter::Size_Channel_Tables();
    Parameter::Size_Settings_Tables();  // as the configuration of the model is read
    EXPECT_EQ(c.Blocks, Parameter::Nb_Channel_Blocks());
    EXPECT_EQ(static_cast<std::size_t>(c.Blocks) * 256, Channels_Para_Fct.size());
    EXPECT_EQ(static_cast<std::size_t>(c.Blocks) * 2048, Channels_Tgc.size());
    // The settings table holds ten settings, each with that many blocks.
    EXPECT_EQ(static_cast<std::size_t>(c.Blocks) * 256 * 10, Settings_Channels_Para_Fct.size());
    EXPECT_EQ(c.Blocks, Parameter::Settings_Channel_Blocks());
  }
  Kel_Model = 4000;
  Nb_Max_Channels = 4;
  Mpx_Mode = 0;
  // Channels are clamped into 1..Nb_Max_Channels (0 gives 1, 99 gives 4); 10 is accepted only
  // while Mpx_Mode is 4.
  EXPECT_EQ(1, Parameter::Valid_Channel(0));
  EXPECT_EQ(4, Parameter::Valid_Channel(99));
  EXPECT_EQ(4, Parameter::Valid_Channel(10));
  Mpx_Mode = 4;  // two-receiver mode uses channel 10
  EXPECT_EQ(10, Parameter::Valid_Channel(10));
  // Mpx_Mode is reset so that later tests do not start in two-receiver mode.
  Mpx_Mode = 0;
}
