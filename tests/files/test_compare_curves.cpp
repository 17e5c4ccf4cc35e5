// Comparison curves made from a recording in the profile memory, and the drawing's
// vertical range.
#include <gtest/gtest.h>

#include <map>

#include "disk_fixture.h"
#include "tests/kept_values.h"
#include "files/Compare.h"

namespace {

using namespace Disk_Test;
using Compare::TCompPro;

class Compare_Curves : public Disk_Writer {
 protected:
  void SetUp() override {
    Disk_Writer::SetUp();
    for (auto& C : Compare::CompPro) C = Compare::Free_Record();
    CompPro_Mode = 1;
    Nb_Gates = G;
    Resolution_mm = 0.5;
    Premier_Canal_mm = 10;
    // Conversions: a coded velocity is its signed byte, an echo twice its byte.
    Velocity_Offset = 0;
    Coded_Value_To_Velocity = 1.0;
    Module_Scale = 512;
  }
  void TearDown() override {
    CompPro_Mode = 0;
    Mpx_Mode &= ~Integer{4};
    Disk_Writer::TearDown();
  }
  TCompPro& Slot(int i) { return Compare::CompPro[static_cast<std::size_t>(i)]; }
  TCompPro& Curve(int From_Block, int To_Block, int From_Profile, int To_Profile, double Multiply = 1) {
    TCompPro& C = Slot(1);
    C.No_Channel = 1;
    C.From_Block = From_Block;
    C.To_Block = To_Block;
    C.From_Profile = From_Profile;
    C.To_Profile = To_Profile;
    C.Multiply = Multiply;
    C.Data_Type = 0;
    return C;
  }
  static constexpr int G = 4;
};

// Profile p (from 1) of block b: gate g holds p + 10 b + g, except gate 1, which is 0
// everywhere, and gate 4, which is 0 in the even profiles.
Bytes Coded(int b, int p) {
  Bytes D(4);
  D[0] = 0;
  D[1] = static_cast<std::uint8_t>(p + 10 * b + 2);
  D[2] = static_cast<std::uint8_t>(p + 10 * b + 3);
  D[3] = static_cast<std::uint8_t>(p % 2 ? p + 10 * b + 4 : 0);
  return D;
}

std::vector<std::vector<Bytes>> Three_Blocks(int Per_Block) {
  std::vector<std::vector<Bytes>> Blocks(3);
  for (int b = 1; b <= 3; ++b)
    for (int p = 1; p <= Per_Block; ++p) {
      Bytes Echo = {static_cast<std::uint8_t>(p), 1, 2, 3};
      Bytes Flow;
      for (int i = 0; i < 4; ++i) Flow.push_back(static_cast<std::uint8_t>(((1000 + p) >> (8 * i)) & 0xFF));
      Blocks[b - 1].push_back(Make_Record({{0, Coded(b, p)}, {1, Echo}, {18, Flow}}, p, b, 1));
    }
  return Blocks;
}

TEST_F(Compare_Curves, MeanOverBlocksTakesTheProfilesOfEachBlock) {
  Store(Three_Blocks(30));
  TCompPro& C = Curve(1, 3, 10, 20, 0.5);
  ASSERT_EQ(0, Compare::Make_Curve(1, 1));
  ASSERT_EQ(C.Nb_Points, G);
  // Profiles 10..20 of each block: mean p = 15, mean 10 b over blocks 1..3 = 20.
  EXPECT_DOUBLE_EQ(C.Y[1], 0.5 * (15 + 20 + 2));
  EXPECT_DOUBLE_EQ(C.Y[2], 0.5 * (15 + 20 + 3));
  // Gate 1 is 0 everywhere; gate 4 (0 in even profiles) counts its zeros.
  EXPECT_DOUBLE_EQ(C.Y[0], 0);
  // Odd profiles 11..19 (mean 15) hold p + 10 b + 4; the six even ones 0: 33 samples.
  EXPECT_DOUBLE_EQ(C.Y[3], 0.5 * (15 * 3 * 5 + 20 * 15 + 4 * 15) / 33.0);
  for (int k = 1; k <= G; ++k) EXPECT_DOUBLE_EQ(C.X[k - 1], (k - 1) * 0.5 + 10) << k;
  // With zero rejection the zeros are left out: gate 1 stays 0, gate 4 is the mean
  // of the odd profiles.
  C.Zero_Rejected = 1;
  ASSERT_EQ(0, Compare::Make_Curve(1, 1));
  EXPECT_DOUBLE_EQ(C.Y[0], 0);
  EXPECT_DOUBLE_EQ(C.Y[3], 0.5 * (15 + 20 + 4));
}

TEST_F(Compare_Curves, TheWalkStaysInsideEachBlock) {
  Store(Three_Blocks(30));
  // Profiles 25..40: only 25..30 exist in each block; the walk never runs on into the
  // next block (whose values are 10 higher).
  TCompPro& C = Curve(1, 2, 25, 40);
  ASSERT_EQ(0, Compare::Make_Curve(1, 1));
  EXPECT_DOUBLE_EQ(C.Y[1], 27.5 + 15 + 2);
  // Blocks past the last one and profiles past every block give nothing.
  Curve(3, 9, 31, 50);
  ASSERT_EQ(0, Compare::Make_Curve(1, 1));
  EXPECT_DOUBLE_EQ(C.Y[1], 0);
}

// The profiles of a curve are its channel's own, however the recording interleaves
// the channels, and whatever set-up is left in force (here a model 5000 group word
// and a current group that name none of these layouts). Profile p (from 1) of channel
// c holds the code 10 c + p at every gate; the curve of channel 2 over its profiles 3
// to 7 of each block is the mean 20 + 5 = 25, in each of two blocks.
TEST_F(Compare_Curves, EachCurveTakesItsOwnChannelsProfilesOnly) {
  struct TLayout {
    const char* Name;
    std::vector<int> Cycle;  // the channels of the records, repeated
  };
  const TLayout Layouts[] = {
      {"group of three", {1, 2, 3}},
      {"two channels simultaneous", {2, 1}},
      {"sequential runs of four", {1, 1, 1, 1, 2, 2, 2, 2}},
      {"a channel twice in a cycle", {1, 2, 3, 2}},
  };
  const TKept_Values<Integer, Integer, std::array<Integer, 5>, Integer> Kept(Kel_Model, KEL5000_Mod_Fct1,
                                                                            KEL5000_Group_Mode, Current_Group);
  Kel_Model = 5000;
  KEL5000_Mod_Fct1 = 1;
  KEL5000_Group_Mode = {0, 16, 16, 16, 16};
  Current_Group = 2;
  for (const TLayout& L : Layouts) {
    SCOPED_TRACE(L.Name);
    std::vector<std::vector<Bytes>> Blocks(2);
    for (int b = 1; b <= 2; ++b) {
      std::map<int, int> Count;
      for (int r = 0; Count[2] < 12; ++r) {
        const int Ch = L.Cycle[static_cast<std::size_t>(r) % L.Cycle.size()];
        const int p = ++Count[Ch];
        Blocks[static_cast<std::size_t>(b - 1)].push_back(
            Make_Record({{0, Bytes(G, static_cast<std::uint8_t>(10 * Ch + p))}}, static_cast<std::uint32_t>(r), b, Ch));
      }
    }
    Store(Blocks);
    TCompPro& C = Curve(1, 2, 3, 7);
    C.No_Channel = 2;
    ASSERT_EQ(0, Compare::Make_Curve(1, 1));
    for (int k = 1; k <= G; ++k) EXPECT_DOUBLE_EQ(C.Y[k - 1], 25.0) << "gate " << k;
  }
}

TEST_F(Compare_Curves, EchoAndFlowSectionsAreConverted) {
  Store(Three_Blocks(5));
  TCompPro& C = Curve(1, 1, 1, 5);
  C.Data_Type = 1;
  ASSERT_EQ(0, Compare::Make_Curve(1, 2));  // the echo section: 512 x byte / 256
  EXPECT_DOUBLE_EQ(C.Y[0], 2 * 3.0);
  EXPECT_DOUBLE_EQ(C.Y[3], 2 * 3.0);
  C.Data_Type = 18;
  ASSERT_EQ(0, Compare::Make_Curve(1, 3));  // one flow rate per record, 1000 + p
  EXPECT_DOUBLE_EQ(C.Y[0], 1003);
  for (int k = 2; k <= G; ++k) EXPECT_DOUBLE_EQ(C.Y[k - 1], 0) << k;  // nothing beyond the section
}

// A de-aliased velocity profile holds its corrected velocities in mm/s (type 17) or
// in tenths of mm/s (type 16), as each record's values required: the mean reads
// every record in its own unit. Gate g of profile p holds 100 p + 10 g mm/s.
TEST_F(Compare_Curves, VelocitiesInEitherUnitAreReadInTheirOwn) {
  for (const int First_Type : {17, 16}) {
    std::vector<Bytes> Block;
    for (int p = 1; p <= 6; ++p) {
      const bool Tenths = (p % 2 == 1) == (First_Type == 16);
      Bytes D;
      for (int g = 1; g <= G; ++g) Put16(D, (100 * p + 10 * g) * (Tenths ? 10 : 1));
      Block.push_back(Make_Record({{0, Coded(1, p)}, {20, Coded(1, p)}, {static_cast<std::uint8_t>(Tenths ? 16 : 17), D}},
                                  p, 1, 1));
    }
    Store({Block});
    TCompPro& C = Curve(1, 1, 1, 6);
    C.Data_Type = First_Type;
    ASSERT_EQ(0, Compare::Make_Curve(1, 3));
    // Mean of 100 p over p = 1..6: 350.
    for (int g = 1; g <= G; ++g) EXPECT_DOUBLE_EQ(C.Y[g - 1], 350.0 + 10 * g) << First_Type << " gate " << g;
  }
}

TEST_F(Compare_Curves, MissingChannelOrSectionIsReported) {
  Store(Three_Blocks(5));
  TCompPro& C = Curve(1, 1, 1, 5);
  C.No_Channel = 2;
  EXPECT_EQ(-2, Compare::Make_Curve(1, 1));
  C.No_Channel = 1;
  C.From_Block = 4;
  EXPECT_EQ(-2, Compare::Make_Curve(1, 1));
  C.From_Block = 1;
  EXPECT_EQ(-4, Compare::Make_Curve(1, 4));
  EXPECT_EQ(-4, Compare::Make_Curve(1, 0));
}

TEST_F(Compare_Curves, MultiDimensionalAbscissaeAreTheGateDepths) {
  Store(Three_Blocks(3));
  for (int k = 1; k <= G; ++k) MD_Depths[static_cast<std::size_t>(k)] = 3.25 * k;
  Mpx_Mode |= 4;
  Curve(1, 1, 1, 3);
  ASSERT_EQ(0, Compare::Make_Curve(1, 1));
  for (int k = 1; k <= G; ++k) EXPECT_DOUBLE_EQ(Slot(1).X[k - 1], 3.25 * k);
  Mpx_Mode &= ~4;
}

// IQ records: 6 gates of (I, Q) pairs; record e (from 1) holds I = 100 e + g and
// Q = -(100 e + g) at gate g.
TEST_F(Compare_Curves, IqTracesAlongGatesAndEmissions) {
  std::vector<Bytes> Block;
  for (int e = 1; e <= 8; ++e) {
    Bytes D;
    for (int g = 1; g <= 6; ++g) {
      Put16(D, 100 * e + g);
      Put16(D, -(100 * e + g));
    }
    Block.push_back(Make_Record({{29, D}}, e, 1, 1));
  }
  Store({Block});
  TCompPro& C = Curve(1, 1, 3, 7);
  C.Data_Type = 29;
  C.From_Gate = 2;
  C.To_Gate = 5;
  CompPro_Mode = 1 | 16;  // along the gates of emission 3, I
  ASSERT_EQ(0, Compare::Make_Curve(1, 1));
  ASSERT_EQ(C.Nb_Points, 4);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_DOUBLE_EQ(C.Y[k - 1], 300 + 1 + k) << k;
    EXPECT_DOUBLE_EQ(C.X[k - 1], (2 + k - 2) * 0.5 + 10) << k;
  }
  CompPro_Mode = 1 | 16 | 64;  // Q
  ASSERT_EQ(0, Compare::Make_Curve(1, 1));
  EXPECT_DOUBLE_EQ(C.Y[0], -302);
  CompPro_Mode = 1 | 16 | 32;  // along emissions 3..7 at gate 2, I
  ASSERT_EQ(0, Compare::Make_Curve(1, 1));
  ASSERT_EQ(C.Nb_Points, 5);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_DOUBLE_EQ(C.Y[k - 1], 100 * (k + 2) + 2) << k;
    EXPECT_DOUBLE_EQ(C.X[k - 1], k);
  }
  // Emissions past the block's last record give 0, never a read outside it.
  C.To_Profile = 12;
  ASSERT_EQ(0, Compare::Make_Curve(1, 1));
  EXPECT_DOUBLE_EQ(C.Y[5], 802);
  EXPECT_DOUBLE_EQ(C.Y[6], 0);
  // Gates past the section give 0; more than 1000 points are cut to 1000.
  CompPro_Mode = 1 | 16;
  C.To_Gate = 5000;
  ASSERT_EQ(0, Compare::Make_Curve(1, 1));
  EXPECT_EQ(C.Nb_Points, 1000);
  EXPECT_DOUBLE_EQ(C.Y[4], 306);
  EXPECT_DOUBLE_EQ(C.Y[5], 0);
}

TEST(Compare_Range, ConstantCurvesAreWidened) {
  struct {
    double V, Lo, Hi;
  } const Cases[] = {{5, 4.5, 5.5}, {0, -10, 10}, {-5, -5.5, -4.5}};
  for (const auto& T : Cases) {
    double Lo = T.V, Hi = T.V;
    Compare::Widen_Constant_Range(Lo, Hi);
    EXPECT_DOUBLE_EQ(Lo, T.Lo) << T.V;
    EXPECT_DOUBLE_EQ(Hi, T.Hi) << T.V;
  }
  double Lo = 1, Hi = 2;
  Compare::Widen_Constant_Range(Lo, Hi);
  EXPECT_EQ(Lo, 1);
  EXPECT_EQ(Hi, 2);
}

}  // namespace
