// Small utilities: version number, file names, byte fields, TGC cells, RainBow.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "state/Orva_Data.h"
#include "state/Uti.h"

using namespace Orva_Data;

TEST(Uti, ValVersionAndFileNames) {
  EXPECT_EQ(7021, Uti::ValVersion("7.02.1"));
  EXPECT_EQ(7021, Uti::ValVersion("7.02.1 beta"));  // first six characters only
  EXPECT_EQ(0, Uti::ValVersion("x.yz"));
  EXPECT_EQ("C:\\Data\\run1.bdd", Uti::Make_Path_And_File_NameExt("C:\\Data\\", "run1.bdd"));
  EXPECT_EQ("C:\\Data\\run1.bdd", Uti::Make_Path_And_File_NameExt("C:\\Data", "run1.bdd"));
  EXPECT_EQ("C:\\Data\\run1", Uti::Make_Path_And_File_Name_No_Ext("C:\\Data", "run1.bdd"));
  EXPECT_EQ("dir.v2\\file", Uti::RemoveFileExtension("dir.v2\\file"));
  EXPECT_EQ("a.b", Uti::RemoveFileExtension("a.b.c"));
}

TEST(Uti, ByteArrayToStringStaysInsideItsArray) {
  // A 16-byte serial field without a zero: Nb = 0 reads 15 bytes.
  std::vector<std::uint8_t> Serial(16, 'A');
  EXPECT_EQ(String(15, 'A'), Uti::ByteArray_To_String(Serial, 0, 0));
  // From index 10 with Nb = 0, only the 6 bytes left are read.
  EXPECT_EQ(String(6, 'A'), Uti::ByteArray_To_String(Serial, 10, 0));
  EXPECT_EQ(String(6, 'A'), Uti::ByteArray_To_String(Serial, 10, 40));
  EXPECT_EQ("", Uti::ByteArray_To_String(Serial, 16, 3));
  EXPECT_EQ("", Uti::ByteArray_To_String(Serial, -1, 3));
  // Ends at the first zero.
  const std::vector<std::uint8_t> Z = {'K', 'e', 'l', 0, 'x'};
  EXPECT_EQ("Kel", Uti::ByteArray_To_String(Z, 0, 5));
  // UTF-8 kept, Latin-1 converted.
  const std::vector<std::uint8_t> Utf = {'d', 0xC3, 0xA9, 'b'};
  EXPECT_EQ("d\xC3\xA9" "b", Uti::ByteArray_To_String(Utf, 0, 4));
  const std::vector<std::uint8_t> Latin = {'d', 0xE9, 'b'};
  EXPECT_EQ("d\xC3\xA9" "b", Uti::ByteArray_To_String(Latin, 0, 3));
}

TEST(Uti, StringToByteArrayCutsOnCharacterBoundary) {
  std::vector<std::uint8_t> Buf(8, 0xEE);
  Uti::String_To_ByteArray("ab", Buf.data(), 6);
  EXPECT_EQ((std::vector<std::uint8_t>{'a', 'b', 0, 0, 0, 0, 0xEE, 0xEE}), Buf);
  Uti::String_To_ByteArray("abcdefghij", Buf.data(), 6);
  EXPECT_EQ((std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 'e', 'f', 0xEE, 0xEE}), Buf);
  // "abcd" + e-acute (2 bytes) + "f": 6 bytes would cut e-acute after its first byte.
  Uti::String_To_ByteArray("abcde\xC3\xA9" "f", Buf.data(), 6);
  EXPECT_EQ((std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 'e', 0, 0xEE, 0xEE}), Buf);
}

// A text longer than the field fills it exactly and writes nothing beyond it; a cut
// that falls inside a character drops the whole character.
TEST(Uti, StringToByteArrayFillsTheFieldOnly) {
  // "Müller": M, then ü as the two bytes C3 BC, then "ller".
  const String Name = "M\xC3\xBCller";
  const struct {
    int Len;
    const char* Stored;
  } Cases[] = {{1, "M"}, {2, "M"}, {3, "M\xC3\xBC"}, {7, "M\xC3\xBCller"}, {10, "M\xC3\xBCller"}};
  for (const auto& C : Cases) {
    std::uint8_t Buf[12];
    std::memset(Buf, 0xAA, sizeof Buf);
    Uti::String_To_ByteArray(Name, Buf, C.Len);
    const std::size_t N = std::strlen(C.Stored);
    EXPECT_EQ(0, std::memcmp(Buf, C.Stored, N)) << C.Len;
    for (int i = static_cast<int>(N); i < C.Len; ++i) EXPECT_EQ(Buf[i], 0) << "zero padding at " << i;
    EXPECT_EQ(Buf[C.Len], 0xAA) << "nothing written past the field";
  }
}

TEST(Uti, RainBowScale) {
  // Segment s = v shr 6, step r = v and 63 (64, 128, 192, 255: r = 63 in segments 0..3).
  // Seg 0: blue 255, green 4r; 1: green 255, blue 252r mod 256;
  // 2: green 255, red 4r; 3: red 255, green 252r mod 256.
  struct Row { int V; ColorRef C; };
  const Row Rows[] = {{0, 0xFFFFFF},   {1, 0xFF0400},   {63, 0xFFFC00}, {64, 0xFFFC00}, {65, 0xFCFF00},
                      {127, 0x04FF00}, {128, 0x04FF00}, {129, 0x00FF04}, {192, 0x00FFFC}, {193, 0x00FCFF},
                      {254, 0x0008FF}, {255, 0x0004FF}};
  // 127: seg 1, r 63: 252 x 63 = 15876 = 62 x 256 + 4 -> blue 4.
  // 254: seg 3, r 62: 252 x 62 = 15624 = 61 x 256 + 8 -> green 8.
  for (const Row& R : Rows) EXPECT_EQ(R.C, Uti::RainBow(static_cast<std::uint8_t>(R.V))) << R.V;
}

TEST(Uti, TgcCellsPerModel) {
  Nb_Max_Bytes_Tgc = 2048;
  Skip_Gate = 0;
  // Model 4000, S = 1: cell = gate div 4; gate = round(4 cell / S).
  Kel_Model = 4000;
  EXPECT_EQ(2, Uti::Tgc_Gate_To_Tgc_Cell(10));
  EXPECT_EQ(8, Uti::Tgc_Cell_To_Tgc_Gate(2));
  EXPECT_EQ(1, Uti::Tgc_Gate_To_Tgc_Cell(3));     // 0 becomes 1
  EXPECT_EQ(2048, Uti::Tgc_Gate_To_Tgc_Cell(99999));  // bounded by the table
  // Model 3000: Freq_AD 6000 kHz, first gate 31, delay 2800 ns, cell clock 1000 kHz.
  // gate 100: ((31 + 100) / 6000 - 0.0028) x 1000 = 19.033 -> 19, + 1 = 20.
  // cell 20: ((0.0028 + 20 / 1000) x 6000 - 31) / 1 = 105.8 -> 106.
  Kel_Model = 3000;
  Freq_AD = 6000;
  Indice_First_Gate = 31;
  Retard_analog_ns = 2800;
  Freq_Latch_Tgc_kHz = 1000;
  EXPECT_EQ(20, Uti::Tgc_Gate_To_Tgc_Cell(100));
  EXPECT_EQ(106, Uti::Tgc_Cell_To_Tgc_Gate(20));
  // Model 5000: Freq_AD 6250, cell clock 25000/17, skip 1 (S = 2), delay 300 ns.
  // gate 100: (200 / 6250 - 0.0003) x 1470.588 = 46.618 -> 47.
  // cell 47: 47 x 6250 / (2 x 1470.588) = 99.875 -> 100.
  Kel_Model = 5000;
  Freq_AD = 6250;
  Skip_Gate = 1;
  Retard_analog_ns = 300;
  Freq_Latch_Tgc_kHz = 25000.0 / 17.0;
  EXPECT_EQ(47, Uti::Tgc_Gate_To_Tgc_Cell(100));
  EXPECT_EQ(100, Uti::Tgc_Cell_To_Tgc_Gate(47));
  // Other models: cell 1, gate 1.
  Kel_Model = 2000;
  EXPECT_EQ(1, Uti::Tgc_Gate_To_Tgc_Cell(100));
  EXPECT_EQ(1, Uti::Tgc_Cell_To_Tgc_Gate(100));
  Skip_Gate = 0;
}

// Cell c is byte c of the table, the byte the instrument takes at latch step c.
TEST(Uti, TgcValuesOneNumbering) {
  Nb_Max_Bytes_Tgc = 2048;
  Tgc_Values.assign(2048, 0);
  Uti::Set_Tgc_Value(0, 11);
  Uti::Set_Tgc_Value(2047, 22);
  Uti::Set_Tgc_Value(-1, 33);    // outside: ignored
  Uti::Set_Tgc_Value(2048, 44);  // outside: ignored
  EXPECT_EQ(11, Tgc_Values[0]);
  EXPECT_EQ(22, Tgc_Values[2047]);
  EXPECT_EQ(11, Uti::Get_Tgc_Value(0));
  EXPECT_EQ(22, Uti::Get_Tgc_Value(2047));
  EXPECT_EQ(0, Uti::Get_Tgc_Value(2048));
  EXPECT_EQ(0, Uti::Get_Tgc_Value(-5));
}

// Ranges of cells: cells 3..5 are bytes 3..5; a range from below 0 starts at cell 0;
// a range past cell 2047 stops there; an empty range writes nothing.
TEST(Uti, TgcCellRangesCutToTheTable) {
  Nb_Max_Bytes_Tgc = 2048;
  Tgc_Values.assign(2048, 0);
  Uti::Fill_Tgc_Cells(3, 5, 9);
  EXPECT_EQ(0, Tgc_Values[2]);
  EXPECT_EQ(9, Tgc_Values[3]);
  EXPECT_EQ(9, Tgc_Values[5]);
  EXPECT_EQ(0, Tgc_Values[6]);
  Uti::Fill_Tgc_Cells(-4, 0, 7);
  EXPECT_EQ(7, Tgc_Values[0]);
  EXPECT_EQ(0, Tgc_Values[1]);
  Uti::Fill_Tgc_Cells(2046, 5000, 6);
  EXPECT_EQ(0, Tgc_Values[2045]);
  EXPECT_EQ(6, Tgc_Values[2046]);
  EXPECT_EQ(6, Tgc_Values[2047]);
  EXPECT_EQ(2048u, Tgc_Values.size());
  Uti::Fill_Tgc_Cells(10, 9, 1);
  EXPECT_EQ(0, Tgc_Values[9]);
  EXPECT_EQ(0, Tgc_Values[10]);
  EXPECT_FALSE(Uti::Tgc_Cell_In_Table(-1));
  EXPECT_TRUE(Uti::Tgc_Cell_In_Table(0));
  EXPECT_TRUE(Uti::Tgc_Cell_In_Table(2047));
  EXPECT_FALSE(Uti::Tgc_Cell_In_Table(2048));
  Tgc_Values.resize(100);  // a shorter table ends at its last byte
  EXPECT_FALSE(Uti::Tgc_Cell_In_Table(100));
  Uti::Fill_Tgc_Cells(98, 200, 5);
  EXPECT_EQ(0, Tgc_Values[97]);
  EXPECT_EQ(5, Tgc_Values[98]);
  EXPECT_EQ(5, Tgc_Values[99]);
  Tgc_Values.assign(2048, 0);
}
