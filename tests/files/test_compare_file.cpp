// The comparison file: golden bytes of a three-curve file, reading it back, the text
// export, damaged files and write failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "disk_fixture.h"
#include "files/Compare.h"
#include "files/Disk_Read.h"

namespace {

using namespace Disk_Test;
using Compare::TCompPro;

class Compare_File : public Disk_Writer {
 protected:
  void SetUp() override {
    Disk_Writer::SetUp();
    for (auto& C : Compare::CompPro) C = Compare::Free_Record();
    Disk::Read_Window.Set_Comments = [this](const String& T) { Memo = T; };
    Data_Read_Directory = Dir;
  }
  void TearDown() override {
    Disk::Read_Window = {};
    Disk_Writer::TearDown();
  }

  // Slot i holds curve n: n + 1 points, X = 10 n + k, Y = -n k / 4, legend "curve n".
  static void Fill(int Slot, int n) {
    TCompPro& C = Compare::CompPro[static_cast<std::size_t>(Slot)];
    Compare::Set_Short_String(C.Directory, 128, "/data/run");
    Compare::Set_Short_String(C.File_Name, 128, "file" + IntToStr(n));
    Compare::Set_Short_String(C.Legende, 32, "curve " + IntToStr(n));
    C.No_Curve = n;
    C.Data_Type = 0;
    C.From_Block = 1;
    C.To_Block = 2;
    C.From_Profile = 10;
    C.To_Profile = 20;
    C.Multiply = 0.5 * n;
    C.Nb_Points = n + 1;
    for (int k = 1; k <= n + 1; ++k) {
      C.X[k - 1] = 10.0 * n + k;
      C.Y[k - 1] = -n * k / 4.0;
    }
  }

  String Memo;
};

void Put32(Bytes& B, std::size_t At, std::int32_t V) { std::memcpy(&B[At], &V, 4); }
void Put64(Bytes& B, std::size_t At, double V) { std::memcpy(&B[At], &V, 8); }
void Put_Text(Bytes& B, std::size_t At, const String& S) {
  B[At] = static_cast<std::uint8_t>(S.size());
  std::memcpy(&B[At + 1], S.data(), S.size());
}

TEST_F(Compare_File, ThreeCurvesGiveTheGoldenBytesAndReadBackTheSame) {
  Fill(1, 1);
  Fill(2, 2);
  Fill(4, 3);  // slot 3 left free
  Comment = {"first line", "zweite Zeile \xC3\xA4"};
  Record_Format = 1;
  Last_Used_FileName = "cmp";
  ASSERT_EQ(0, Compare::Record_CDP_File());

  // The file written by hand from the layout: identifier, comment, ten records.
  Bytes G(164128, 0);
  std::memcpy(G.data(), "CDPFILEV1.00.1\r\n", 16);
  const String C = "first line\r\nzweite Zeile \xC3\xA4\r\n";
  std::memcpy(&G[16], C.data(), C.size());
  auto Slot = [](int k) { return std::size_t(528 + 16360 * (k - 1)); };
  for (int k = 1; k <= 10; ++k) {
    Put32(G, Slot(k) + 312, -1);
    Put64(G, Slot(k) + 344, 1.0);
  }
  const int Curve_Of[] = {0, 1, 2, 0, 3};
  for (int k : {1, 2, 4}) {
    const int n = Curve_Of[k];
    const std::size_t S = Slot(k);
    Put_Text(G, S + 0, "/data/run");
    Put_Text(G, S + 129, "file" + IntToStr(n));
    Put_Text(G, S + 258, "curve " + IntToStr(n));
    Put32(G, S + 292, 1);
    Put32(G, S + 296, 2);
    Put32(G, S + 312, n);
    Put32(G, S + 324, n + 1);
    Put32(G, S + 328, 10);
    Put32(G, S + 332, 20);
    Put64(G, S + 344, 0.5 * n);
    for (int p = 1; p <= n + 1; ++p) {
      Put64(G, S + 360 + 8 * (p - 1), 10.0 * n + p);
      Put64(G, S + 8360 + 8 * (p - 1), -n * p / 4.0);
    }
  }
  const Bytes F = Read(Path("cmp.cdp"));
  ASSERT_EQ(F.size(), 164128u);
  EXPECT_TRUE(F == G);
  EXPECT_EQ(Files(), (std::vector<String>{"cmp.cdp"}));  // no text export, no temporary left

  // Read back over a different comparison: the same records, comment and version.
  const auto Written = Compare::CompPro;
  for (auto& R : Compare::CompPro) R = Compare::Free_Record();
  Last_Used_FileName = "cmp";
  ASSERT_EQ(0, Compare::Read_CDP_File());
  for (int k = 1; k <= 10; ++k)
    EXPECT_EQ(0, std::memcmp(&Compare::CompPro[k], &Written[k], sizeof(TCompPro))) << "slot " << k;
  EXPECT_EQ(Memo, C);
  EXPECT_EQ(File_Version_Text, "1.00.1");
  EXPECT_EQ(File_Type_Text, "CDPFILE");
  EXPECT_EQ(File_Size_In_Bytes, 164128);
  EXPECT_EQ(Compare::Get_Short_String(Compare::CompPro[4].Legende, 32), "curve 3");
}

TEST_F(Compare_File, TextsAreCutOnACharacterBoundary) {
  TCompPro& C = Compare::CompPro[1];
  // 31 ASCII bytes then a 2-byte character: 33 bytes do not fit in 32.
  Compare::Set_Short_String(C.Legende, 32, String(31, 'a') + "\xC3\xA9");
  EXPECT_EQ(C.Legende[0], 31);
  EXPECT_EQ(Compare::Get_Short_String(C.Legende, 32), String(31, 'a'));
  Compare::Set_Short_String(C.Legende, 32, String(40, 'b'));
  EXPECT_EQ(Compare::Get_Short_String(C.Legende, 32), String(32, 'b'));
  // A comment of 600 bytes of 2-byte characters keeps 256 of them (512 bytes), and
  // 255 are shown (511 bytes at most, on a character boundary).
  String Long;
  for (int i = 0; i < 300; ++i) Long += "\xC3\xA9";
  Comment = {Long};
  Last_Used_FileName = "long";
  Record_Format = 1;
  ASSERT_EQ(0, Compare::Record_CDP_File());
  ASSERT_EQ(0, Compare::Read_CDP_File());
  String Expect;
  for (int i = 0; i < 255; ++i) Expect += "\xC3\xA9";
  EXPECT_EQ(Memo, Expect);
}

TEST_F(Compare_File, TextExportFollowsTheRecordFormat) {
  TCompPro& C = Compare::CompPro[2];
  C.No_Curve = 1;
  C.Nb_Points = 2;
  C.X[0] = 1.5;
  C.X[1] = 2;
  C.Y[0] = -0.25;
  C.Y[1] = 1000;
  Compare::CompPro[5].No_Curve = 1;  // a used slot without points writes nothing
  Compare::CompPro[5].Nb_Points = 0;
  Last_Used_FileName = "both";
  Record_Format = 3;
  ASSERT_EQ(0, Compare::Record_CDP_File());
  EXPECT_EQ(Files(), (std::vector<String>{"both.cdp", "both_ASCI.ASC"}));
  EXPECT_EQ(Read_Text(Path("both_ASCI.ASC")), "1.500\t2.000\r\n-0.250\t1000.000\r\n");
  Last_Used_FileName = "text";
  Record_Format = 2;
  SetDecimalSeparator(',');
  ASSERT_EQ(0, Compare::Record_CDP_File());
  SetDecimalSeparator('.');
  EXPECT_FALSE(FileExists(Path("text.cdp")));
  EXPECT_EQ(Read_Text(Path("text_ASCI.ASC")), "1,500\t2,000\r\n-0,250\t1000,000\r\n");
}

TEST_F(Compare_File, AFailedWriteKeepsTheEarlierFiles) {
  Write(Path("old.cdp"), "earlier comparison");
  Write(Path("old_ASCI.ASC"), "earlier text");
  Compare::CompPro[1].No_Curve = 1;
  Compare::CompPro[1].Nb_Points = 1;
  Last_Used_FileName = "old";
  Record_Format = 3;
  TSafe_File::Faults.Fail_After_Bytes = 164128 + 3;  // the text export fails
  EXPECT_EQ(-1, Compare::Record_CDP_File());
  TSafe_File::Faults = {};
  EXPECT_EQ(Read_Text(Path("old.cdp")), "earlier comparison");
  EXPECT_EQ(Read_Text(Path("old_ASCI.ASC")), "earlier text");
  EXPECT_EQ(Files(), (std::vector<String>{"old.cdp", "old_ASCI.ASC"}));
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].substr(0, 6), "ERROR|");
  // A directory that does not exist: nothing written, a message.
  Data_Write_Directory = Dir + "/missing";
  EXPECT_EQ(-1, Compare::Record_CDP_File());
  EXPECT_EQ(Messages.size(), 2u);
}

// A damaged file gives a code and leaves the comparison as it was.
TEST_F(Compare_File, DamagedFilesAreRefused) {
  Compare::CompPro[1].No_Curve = 2;
  Compare::CompPro[1].Nb_Points = 3;
  Last_Used_FileName = "good";
  Record_Format = 1;
  ASSERT_EQ(0, Compare::Record_CDP_File());
  const Bytes Good = Read(Path("good.cdp"));
  const std::size_t S2 = 528 + 16360;  // slot 2
  struct TCase {
    const char* Name;
    std::function<void(Bytes&)> Damage;
    int Code;
  };
  auto I32 = [](std::size_t At, std::int32_t V) { return [At, V](Bytes& B) { Put32(B, At, V); }; };
  auto F64 = [](std::size_t At, double V) { return [At, V](Bytes& B) { Put64(B, At, V); }; };
  const double Nan = std::numeric_limits<double>::quiet_NaN(), Inf = std::numeric_limits<double>::infinity();
  const std::vector<TCase> Cases = {
      {"empty", [](Bytes& B) { B.clear(); }, -3},
      {"one byte short", [](Bytes& B) { B.pop_back(); }, -3},
      // The full size without the signature: zeros, or a data file's identifier.
      {"zeros", [](Bytes& B) { std::fill(B.begin(), B.end(), 0); }, -8},
      {"no signature", [](Bytes& B) { std::memcpy(B.data(), "BINORVAV7.02.1\r\n", 16); }, -8},
      {"signature one letter off", [](Bytes& B) { B[6] = 'F'; }, -8},
      {"points above 1000", [&](Bytes& B) { Put32(B, S2 + 312, 1); I32(S2 + 324, 1001)(B); }, -5},
      {"negative points", [&](Bytes& B) { Put32(B, S2 + 312, 1); I32(S2 + 324, -1)(B); }, -5},
      {"data type above 100", [&](Bytes& B) { Put32(B, S2 + 312, 1); I32(S2 + 320, 101)(B); }, -5},
      {"negative data type", [&](Bytes& B) { Put32(B, 528 + 320, -3); }, -5},
      {"directory length", [&](Bytes& B) { B[528] = 129; }, -5},
      {"file name length", [&](Bytes& B) { B[528 + 129] = 200; }, -5},
      {"legend length", [&](Bytes& B) { B[528 + 258] = 33; }, -5},
      {"X not a number", F64(528 + 360 + 16, Nan), -5},
      {"Y infinite", F64(528 + 8360, -Inf), -5},
  };
  for (const TCase& T : Cases) {
    Bytes B = Good;
    T.Damage(B);
    std::ofstream(Path("bad.cdp"), std::ios::binary).write(reinterpret_cast<const char*>(B.data()), B.size());
    for (auto& R : Compare::CompPro) R = Compare::Free_Record();
    Compare::CompPro[7].No_Curve = 9;
    const auto Before = Compare::CompPro;
    Last_Used_FileName = "bad";
    EXPECT_EQ(T.Code, Compare::Read_CDP_File()) << T.Name;
    EXPECT_EQ(0, std::memcmp(&Before, &Compare::CompPro, sizeof Before)) << T.Name;
    EXPECT_NE(0, Compare::Preview_CDP_File(Path("bad.cdp"))) << T.Name;
  }
  // A free slot may hold anything; a larger file is read up to the comparison's size.
  Bytes B = Good;
  Put32(B, S2 + 324, 123456);
  B.resize(B.size() + 100, 7);
  std::ofstream(Path("odd.cdp"), std::ios::binary).write(reinterpret_cast<const char*>(B.data()), B.size());
  Last_Used_FileName = "odd";
  EXPECT_EQ(0, Compare::Read_CDP_File());
  EXPECT_EQ(Compare::CompPro[2].Nb_Points, 123456);
  // No file at all.
  Last_Used_FileName = "none";
  EXPECT_EQ(-2, Compare::Read_CDP_File());
}

// The preview reads into a buffer of its own: the live comparison is not touched.
TEST_F(Compare_File, PreviewLeavesTheComparisonAlone) {
  Fill(1, 2);
  Last_Used_FileName = "pre";
  Record_Format = 1;
  ASSERT_EQ(0, Compare::Record_CDP_File());
  for (auto& R : Compare::CompPro) R = Compare::Free_Record();
  const auto Before = Compare::CompPro;
  File_Version_Text.clear();
  EXPECT_EQ(0, Compare::Preview_CDP_File(Path("pre.cdp")));
  EXPECT_EQ(0, std::memcmp(&Before, &Compare::CompPro, sizeof Before));
  EXPECT_EQ(File_Version_Text, "1.00.1");
  // Not a comparison file (no signature): refused.
  Write(Path("x.cdp"), String(164128, 'x'));
  EXPECT_NE(0, Compare::Preview_CDP_File(Path("x.cdp")));
}

}  // namespace
