// The default configuration file, checked byte by byte at the offsets of its layout.
#include "cfg_fixture.h"

namespace {

// One model under test: its model number, its channel count N and the file size expected for that
// N.
struct TModel_Case {
  int Model, N;
  std::size_t Size;  // 9228 + 30720 x N
};

// Each model's case gets its own test environment, started before the case and stopped after it.
class CfgDefaults : public ::testing::TestWithParam<TModel_Case> {
 protected:
  void SetUp() override { Env.Start(); }
  void TearDown() override { Env.Stop(); }
  TCfg_Test_Env Env;
};

TEST_P(CfgDefaults, GoldenLayout) {
  const TModel_Case M = GetParam();
  // This must run before the file is created, because the size and the block offsets depend on N.
  TCfg_Test_Env::Use_Model(M.Model, M.N);
  Orva_Data::File_Name = Env.Cfg_Path();
  // Create_Default_Cfg_File writes to File_Name, so the path has to be set first.
  ASSERT_EQ(Disk_uti::Create_Default_Cfg_File(), 0);
  const std::vector<std::uint8_t> B = TCfg_Test_Env::Read(Env.Cfg_Path());
  // ASSERT stops the case on a wrong size, so the fixed-offset reads below never run past the end
  // of B. For example, with N = 4 the size is 9228 + 122880 = 132108.
  ASSERT_EQ(B.size(), M.Size);

  // The window of the fake: outer 1000 x 800, client 990 x 770.
  const struct { std::size_t Ofs; std::int32_t Value; } Record_Ints[] = {
      {0, 7021}, {4, 1}, {8, 50}, {12, 50}, {16, 990 - 100}, {20, 770 - 50}, {24, 0}, {28, 0}, {32, 4},
      {8560, 0xFFFFFF}, {8564, 0}, {8568, 0},
      // channels 1..4, then 5..10 and again 11..16
      {8572, 0x0000FF}, {8576, 0x008000}, {8580, 0xFF0000}, {8584, 0x808080},
      {8588, 0x000080}, {8592, 0x008080}, {8596, 0x00FF00}, {8600, 0xFF00FF}, {8604, 0xFF0000}, {8608, 0x800080},
      {8612, 0x000080}, {8616, 0x008080}, {8620, 0x00FF00}, {8624, 0xFF00FF}, {8628, 0xFF0000}, {8632, 0x800080},
      {9024, 50}, {9028, 1000}, {9032, 1000}, {9036, 200}, {9040, 50},
      {9044, 800 / 2}, {9048, 1000 / 3},  // recorder bar: outer height div 2, outer width div 3
      {9052, 400}, {9056, 500}, {9060, 400}, {9064, 500},
      {9068, 400}, {9072, 500}, {9076, 400}, {9080, 500}, {9084, 400}, {9088, 500},
      {9220, 1}, {9224, 1},
  };
  for (const auto& F : Record_Ints) EXPECT_EQ(TCfg_Test_Env::I32(B, F.Ofs), F.Value) << "offset " << F.Ofs;
  EXPECT_EQ(B[36], 1);  // Same_Default_Dir
  EXPECT_EQ(B[37], 0);  // reserved
  // Both per-channel tables have 16 entries whatever N is: 9092..9152 and 9156..9216, which end
  // just before the ints at 9220.
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(TCfg_Test_Env::I32(B, 9092 + 4 * c), 0x00001014) << "channel " << c + 1;
    EXPECT_EQ(TCfg_Test_Env::I32(B, 9156 + 4 * c), 0x03E80215) << "channel " << c + 1;
  }
  // The three path strings lie 129 bytes apart, the same spacing as the two paths in each setting
  // record.
  for (std::size_t Ofs : {8636u, 8765u, 8894u}) EXPECT_EQ(TCfg_Test_Env::Short_String(B, Ofs), "C:\\");

  const struct { std::size_t Ofs; std::int32_t Value; } Setting_Ints[] = {
      {520, 1}, {524, 0x303}, {528, 0x02686686}, {532, 0x00010010}, {536, 0x00010001}, {540, 0x260004C0},
      {544, 0}, {548, 16}, {552, 16}, {556, 16}, {560, 16}, {564, 1}, {568, 4}, {572, 0}, {576, 0},
      {580, 100}, {584, 1}, {592, 50},
  };
  // There are ten setting records: their names are 256 bytes apart from offset 38, and their
  // bodies are 596 bytes apart from 2600. The tenth body ends at 2600 + 5364 + 596 = 8560, where
  // the record ints resume.
  for (std::size_t s = 0; s < 10; ++s) {
    EXPECT_EQ(TCfg_Test_Env::Short_String(B, 38 + s * 256), "Default factory settings");
    const std::size_t P = 2600 + s * 596;
    EXPECT_EQ(TCfg_Test_Env::Short_String(B, P + 0), "c:\\");
    EXPECT_EQ(TCfg_Test_Env::Short_String(B, P + 129), "c:\\");
    EXPECT_EQ(B[P + 258], 1);
    EXPECT_EQ(TCfg_Test_Env::Short_String(B, P + 259), "Kel_Data");
    EXPECT_EQ(TCfg_Test_Env::Short_String(B, P + 388), "Kel_Data_Auto_Trig");
    EXPECT_EQ(B[P + 588], 0);
    for (const auto& F : Setting_Ints)
      EXPECT_EQ(TCfg_Test_Env::I32(B, P + F.Ofs), F.Value) << "setting " << s + 1 << " offset " << F.Ofs;
  }

  // Parameter blocks: the defaults of every channel of every setting
  // (slot 0 Freq_Emi 4000, slot 13 Nb_Gates 200, slot 19 Sound_Speed 1500).
  for (std::size_t s : {0u, 9u})
    for (std::size_t c : {std::size_t{0}, std::size_t(M.N - 1)}) {
      // Blocks are 1024 bytes each, ordered setting by setting and channel by channel within a
      // setting. For N = 4, s = 9, c = 3 this gives 9228 + 39 × 1024 = 49164, and the last block
      // ends at 50188, which is Tgc.
      const std::size_t Blk = 9228 + (s * std::size_t(M.N) + c) * 1024;
      EXPECT_EQ(TCfg_Test_Env::I32(B, Blk + 0 * 4), 4000);
      EXPECT_EQ(TCfg_Test_Env::I32(B, Blk + 13 * 4), 200);
      EXPECT_EQ(TCfg_Test_Env::I32(B, Blk + 19 * 4), 1500);
    }
  // Gain tables: 255 everywhere, from 9228 + 10240 x N to the end.
  const std::size_t Tgc = 9228 + 10240 * std::size_t(M.N);
  // FAIL() returns from the test at the first wrong byte, so only that offset is reported.
  for (std::size_t i = Tgc; i < B.size(); ++i)
    if (B[i] != 255) FAIL() << "gain byte at " << i;
}

// The name suffix comes from the model number, for example Model3010.
INSTANTIATE_TEST_SUITE_P(Models, CfgDefaults,
                         ::testing::Values(TModel_Case{3000, 1, 39948}, TModel_Case{4000, 4, 132108},
                                           TModel_Case{3010, 10, 316428}, TModel_Case{5000, 16, 500748}),
                         [](const auto& I) { return "Model" + std::to_string(I.param.Model); });

TEST(CfgNames, InstrumentAndSimulation) {
  EXPECT_EQ(Disk_uti::Cfg_File_Name(false, 4000, "300"), "ORVA4000_300_7021_CFG.BIN");
  EXPECT_EQ(Disk_uti::Cfg_File_Name(true, 5000, ""), "ORVACFG_KEL5000__7021.BIN");
  // With model 0 the expected name has no model part at all.
  EXPECT_EQ(Disk_uti::Cfg_File_Name(true, 0, ""), "ORVACFG_7021.BIN");
}

TEST(CfgDefaultsFrontEnd, CreateResetsFrontEndAndCurrentParameters) {
  TCfg_Test_Env Env;
  Env.Start();
  TCfg_Test_Env::Use_Model(3010, 10);
  using namespace Orva_Data;
  // These globals are zeroed first, so the checks below show that Create set them rather than
  // leaving earlier values.
  No_Flt_ispPAC = 0;
  Gain_ispPAC = 0;
  New_IspPAC_Filter = false;
  KEL5000_Mod_Fct1 = 0;
  Freq_Emi = 0;
  File_Name = Env.Cfg_Path();
  ASSERT_EQ(Disk_uti::Create_Default_Cfg_File(), 0);
  EXPECT_EQ(No_Flt_ispPAC, 3);
  EXPECT_EQ(Gain_ispPAC, 3);
  EXPECT_TRUE(New_IspPAC_Filter);
  // This is the same value the setting records hold at offset 540.
  EXPECT_EQ(KEL5000_Mod_Fct1, 0x260004C0);
  EXPECT_EQ(Freq_Emi, 4000);
  Env.Stop();
}

}  // namespace
