// The analog filter of models 3000/3010: JEDEC fuse maps read from the firmware
// bundle, packed into the chip's two rows and sent with board command 17; its gain.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "bundle_maker.h"
#include "instrument/Ispac.h"
#include "platform/win/Paths.h"
#include "test_usb_fixture.h"

using namespace Orva_Data;
using D2xx::TBytes;
using Row = std::array<std::uint8_t, Ispac::Row_Bytes>;

namespace {

// Fuses 0..95 in groups of 8, then fuses 96..166.
const std::string Fuses_0_95 =
    "10000000" "01000000" "00100000" "00010000" "00001000" "00000100"
    "00000010" "00000001" "11110001" "10101010" "11001100" "00001111";
const std::string Fuses_96_166 =
    "11111111" "00000000" "11111111" "00000000" "11111111" "00000000" "11111111" "00000000" "1010101";
// Row A: the twelve groups above, most significant bit first.
const Row Row_A = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01, 0xF1, 0xAA, 0xCC, 0x0F};
// Row B: fuses 96..159 give FF 00 FF 00 FF 00 FF 00; byte 8 is fuses 160..166
// "1010101" and fuse 71 (last of group "11110001": 1) = 10101011 = AB; bytes 9..11
// are fuses 72..95: AA CC 0F.
const Row Row_B = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xAB, 0xAA, 0xCC, 0x0F};

// A JEDEC text with a header line starting with "L" but no address, the fuse field
// split over two lines.
std::string Good_Map() {
  return "\x02Lowpass test map*\r\nQF167*\r\nF0*\r\nL0000 " + Fuses_0_95 + "\r\n" + Fuses_96_166 +
         "*\r\nC0000*\r\n\x03";
}
// The same fuses in two fields, the second on the first's line.
std::string Two_Field_Map() {
  return "\x02Lowpass test map*\r\nL0000 " + Fuses_0_95 + "* L0096\r\n" + Fuses_96_166 + "*\r\n\x03";
}

struct TRefused_Case {
  const char* Name;
  std::string Text;
};

std::vector<TRefused_Case> Refused_Cases() {
  const std::string G = Good_Map();
  std::string Garbled = G;
  Garbled[G.find("L0000 ") + 6 + 40] = 'x';
  return {
      {"cut inside the fuse field", G.substr(0, G.find("L0000 ") + 6 + 120)},
      {"cut before the field ends, zero padded", G.substr(0, G.find('*', G.find("L0000"))) + std::string(40, '\0')},
      {"a character other than a fuse", Garbled},
      {"one fuse short", "L0000 " + Fuses_0_95 + Fuses_96_166.substr(1) + "*"},
      {"fuses only from 96 on", "L0096 " + Fuses_96_166 + "*"},
      {"no fuse field", "\x02Lowpass test map*\r\nQF167*\r\n\x03"},
      {"L inside a line", "QF167 L0000 " + Fuses_0_95 + Fuses_96_166 + "*"},
      {"address run into the fuses", "L0000" + Fuses_0_95 + Fuses_96_166 + "*"},
      {"empty block", std::string(512, '\0')},
  };
}

TEST(Ispac_Fuse_Map, GoodMapsPackIntoBothRows) {
  for (const std::string& Text : {Good_Map(), Two_Field_Map()}) {
    const Ispac::TFuse_Map M = Ispac::Parse_Fuse_Map(Text);
    ASSERT_TRUE(M.Ok) << M.Why;
    EXPECT_EQ(std::string(M.Fuse.begin(), M.Fuse.end()), Fuses_0_95 + Fuses_96_166);
    Row A{}, B{};
    Ispac::Pack_Rows(M, A, B);
    EXPECT_EQ(A, Row_A);
    EXPECT_EQ(B, Row_B);
  }
}

TEST(Ispac_Fuse_Map, BadMapsAreRefused) {
  for (const auto& C : Refused_Cases()) {
    const Ispac::TFuse_Map M = Ispac::Parse_Fuse_Map(C.Text);
    EXPECT_FALSE(M.Ok) << C.Name;
    EXPECT_STRNE(M.Why, "") << C.Name;
  }
}

// The bundle beside the program: 16 header bytes, then six 512-byte filter blocks.
class Ispac_Test : public Usb_Test {
 protected:
  std::shared_ptr<D2xx::TVirtual_Board> Board = Plug_Board();
  std::filesystem::path Dir;

  void SetUp() override {
    Usb_Test::SetUp();
    ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
    Board->Messages.clear();
    Dir = std::filesystem::temp_directory_path() /
          ("orva_ispac_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(Dir);
    SetProgramDirectory(Dir.string());
    Ispac::Ispac_Bin_Data_Table_A.fill(0);
    Ispac::Ispac_Bin_Data_Table_B.fill(0);
  }
  void TearDown() override {
    SetProgramDirectory("");
    std::filesystem::remove_all(Dir);
    Usb_Test::TearDown();
  }
  // Writes the bundle with the given filter blocks (each cut or zero-padded to 512
  // bytes), Size bytes long in all (0: the header and every block).
  void Write_Bundle(const std::vector<std::string>& Blocks, std::size_t Size = 0) {
    std::string Bytes(16, 'H');
    for (std::string B : Blocks) {
      B.resize(Ispac::Filter_Block_Size, '\0');
      Bytes += B;
    }
    if (Size) Bytes.resize(Size, '\0');
    std::ofstream(Dir / Orva_Bin_File_Name, std::ios::binary) << Bytes;
  }
  static TBytes Filter_Message(const Row& A, const Row& B) {
    TBytes M = {17, 8, 96};
    M.insert(M.end(), A.begin(), A.end());
    M.push_back(96);
    M.insert(M.end(), B.begin(), B.end());
    return M;
  }
};

TEST_F(Ispac_Test, FilterFiveIsReadAtItsOffsetAndSentAsTwoRows) {
  // Filter 5 at 16 + 5 x 512 = 2576; the other blocks hold no map.
  Write_Bundle({"", "", "", "", "", Good_Map()});
  ASSERT_EQ(Ispac::Filter_Block_Position(5), 2576);
  EXPECT_EQ(Ispac::Load_Ispac_Filter(5), 0);
  ASSERT_EQ(Board->Messages.size(), 1u);
  EXPECT_EQ(Board->Messages[0], Filter_Message(Row_A, Row_B));
  EXPECT_EQ(Board->Messages[0].size(), 28u);
  EXPECT_EQ(Board->Pending_Bytes(), 0u);  // the acknowledgement was read
  TBytes Rows(Row_A.begin(), Row_A.end());
  Rows.insert(Rows.end(), Row_B.begin(), Row_B.end());
  EXPECT_EQ(Board->Filter_Rows(), Rows);  // the board took both rows
  EXPECT_EQ(Ispac::Ispac_Bin_Data_Table_A, Row_A);
  EXPECT_EQ(Ispac::Ispac_Bin_Data_Table_B, Row_B);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Ispac::Ispac_ASC_Data_Table.data()), Good_Map().size()),
            Good_Map());
  EXPECT_TRUE(Log.empty());
}

TEST_F(Ispac_Test, EveryFilterOfATestBundleIsAMapTheLoaderSends) {
  const TBytes B = Bundle_Maker::Make_Family_Bundle(3010);
  std::ofstream(Dir / Orva_Bin_File_Name, std::ios::binary).write(reinterpret_cast<const char*>(B.data()),
                                                                 static_cast<std::streamsize>(B.size()));
  for (int n = 0; n < Ispac::Nb_Filters; ++n) {
    EXPECT_EQ(Ispac::Load_Ispac_Filter(n), 0);
    // Fuse f of row A is fuse f of the map (f < 96).
    for (int f = 0; f < 96; ++f)
      ASSERT_EQ((Ispac::Ispac_Bin_Data_Table_A[f / 8] >> (7 - f % 8)) & 1, Bundle_Maker::Filter_Fuse(n, f) == '1')
          << n << " " << f;
  }
  EXPECT_EQ(Board->Messages.size(), 6u);
  EXPECT_TRUE(Log.empty());
}

TEST_F(Ispac_Test, BadBlocksAreRefusedAndThePreviousFilterKept) {
  const auto Cases = Refused_Cases();
  std::vector<std::string> Blocks = {Good_Map()};
  for (const auto& C : Cases) Blocks.push_back(C.Text);
  Blocks.resize(Ispac::Nb_Filters);
  Write_Bundle(Blocks);
  ASSERT_EQ(Ispac::Load_Ispac_Filter(0), 0);
  for (int n = 1; n < Ispac::Nb_Filters; ++n) {
    Log.clear();
    EXPECT_EQ(Ispac::Load_Ispac_Filter(n), -1) << Cases[n - 1].Name;
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log[0].first, 0);
    EXPECT_NE(Log[0].second.find("Load_Ispac_Filter"), std::string::npos);
  }
  EXPECT_EQ(Board->Messages.size(), 1u);  // only the good filter went out
  EXPECT_EQ(Ispac::Ispac_Bin_Data_Table_A, Row_A);
  EXPECT_EQ(Ispac::Ispac_Bin_Data_Table_B, Row_B);
}

TEST_F(Ispac_Test, FilterNumbersOutsideTheBundleAreRefusedWithoutReading) {
  for (const int n : {-1, 6}) {
    EXPECT_EQ(Ispac::Load_Ispac_Filter(n), -1);  // no bundle exists: nothing was read
  }
  EXPECT_EQ(Log.size(), 2u);
  EXPECT_TRUE(Board->Messages.empty());
}

TEST_F(Ispac_Test, AMissingOrShortBundleRaisesTheInputOutputError) {
  EXPECT_THROW(Ispac::Load_Ispac_Filter(0), Ispac::EInOutError);
  // Filter 5 needs 2576 + 512 = 3088 bytes.
  Write_Bundle({Good_Map(), Good_Map(), Good_Map(), Good_Map(), Good_Map(), Good_Map()}, 3087);
  EXPECT_THROW(Ispac::Load_Ispac_Filter(5), Ispac::EInOutError);
  EXPECT_EQ(Ispac::Load_Ispac_Filter(4), 0);
  EXPECT_EQ(Board->Messages.size(), 1u);
}

TEST_F(Ispac_Test, UnacknowledgedLoadIsLoggedAndGainIsOneMessage) {
  Write_Bundle({Good_Map()});
  Board->Refuse_Load = true;
  EXPECT_EQ(Ispac::Load_Ispac_Filter(0), 0);
  EXPECT_TRUE(Logged(0, "In Load_Ispac_Filter at line 161"));
  Ispac::Load_ispPAC_Config(200);
  EXPECT_EQ(Board->Messages.back(), (TBytes{18, 8, 200}));
  EXPECT_EQ(Board->Gain(), 200);
}

}  // namespace
