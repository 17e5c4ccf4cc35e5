// Text exports: golden ".ADD", "_Stat.ADD" and "_TBP.ADD" files of a small velocity
// recording, the channel header's columns per section, and the fixed-format cells.
#include "disk_fixture.h"
#include "tests/kept_values.h"
#include "files/Disk_Internal.h"

namespace {

using namespace Disk_Test;

class Disk_Ascii : public Disk_Writer {
 protected:
  void SetUp() override {
    Disk_Writer::SetUp();
    Velocity_Offset = 0;
    Coded_Value_To_Velocity = 0.5;  // mm/s per code
    Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
  }
  // A record of the given sections placed in memory, Ptr_Mem_Pro on it.
  const std::uint8_t* Place(const std::vector<TSection>& S, std::uint32_t Stamp = 10) {
    Store({{Make_Record(S, Stamp, 1, 1)}});
    return Ptr_Mem_Pro;
  }
};

// Cells of a tab-separated row (the text after the last tab included).
std::vector<String> Cells(const String& Row) {
  std::vector<String> C;
  std::size_t From = 0;
  for (;;) {
    const std::size_t T = Row.find('\t', From);
    C.push_back(Row.substr(From, T == String::npos ? String::npos : T - From));
    if (T == String::npos) return C;
    From = T + 1;
  }
}

std::vector<String> Lines(const String& Text) {
  std::vector<String> L;
  std::size_t From = 0;
  for (std::size_t P; (P = Text.find("\r\n", From)) != String::npos; From = P + 2) L.push_back(Text.substr(From, P - From));
  return L;
}

TEST_F(Disk_Ascii, Golden_Value_Statistics_And_Time_Files) {
  // 3 gates of coded velocity at 0.5 mm/s per code; the channel's block puts them at
  // 10.25 + 0.5 (g - 1) mm.
  // Record 1: codes 10, -10, 0 -> 5, -5, 0 mm/s, stamp 123 x 0.1 ms = 12.3 ms.
  // Record 2: codes 6, -6, 2 -> 3, -3, 1 mm/s, stamp 456 -> 45.6 ms.
  Exact_Gates();
  Store({{Make_Record({{0, {10, 0xF6, 0}}}, 123, 1, 1), Make_Record({{0, {6, 0xFA, 2}}}, 456, 1, 1)}});
  Record_Format = 7;
  ASSERT_EQ(0, Disk::Record_Measure());
  const String Head = "ASCORVAV7.02.1\r\n\r\n";  // empty memo: two line ends
  const String Channel = "Gate Depth [mm]\r\n10.25\t10.75\t11.25\t\r\nmm/s\tmm/s\tmm/s\tTBD [ms]\tNo block\tChannel\r\n";
  EXPECT_EQ(Head + Channel + "5.000\t-5.000\t0.000\t12.30\t1\t1\r\n3.000\t-3.000\t1.000\t45.60\t1\t1\r\n",
            Read_Text(Path("run.ADD")));
  // Statistics: the same header, the channel header, then the block's statistics
  // over the two profiles (population standard deviation), and of the one time
  // between profiles, 45.6 - 12.3 = 33.3 ms:
  //   gate 1: 5, 3 -> mean 4, deviation 1, max 5, min 3
  //   gate 2: -5, -3 -> mean -4, deviation 1, max -3, min -5
  //   gate 3: 0, 1 -> mean 0.5, deviation 0.5, max 1, min 0
  const String Tail = "\t1\t1\r\n";
  EXPECT_EQ(Head + Channel + "Statistical values based on :2 values\r\n" + "4.00\t-4.00\t0.50\t33.30" + Tail +
                "Standart deviation\r\n" + "1.00\t1.00\t0.50\t0.00" + Tail + "Maximum\r\n" + "5.00\t-3.00\t1.00\t33.30" +
                Tail + "Minimum\r\n" + "3.00\t-5.00\t0.00\t33.30" + Tail,
            Read_Text(Path("run_Stat.ADD")));
  EXPECT_EQ((std::vector<String>{"run.ADD", "run.BDD", "run_Stat.ADD"}), Files());
  // Profile times: the first line carries the first stamp twice.
  ASSERT_EQ(0, Disk::Create_TBP_ASCI_File());
  EXPECT_EQ("12.3\t12.3\r\n45.6\t33.3\r\n", Read_Text(Path("run_TBP.ADD")));
  // Every value line: 3 values + time, block, channel.
  const auto Add_Lines = Lines(Read_Text(Path("run.ADD")));
  ASSERT_EQ(7u, Add_Lines.size());
  for (std::size_t i = 5; i < Add_Lines.size(); ++i) EXPECT_EQ(6u, Cells(Add_Lines[i]).size());
}

// Records from before the block's origin (pre-recorded or pre-trigger profiles) hold
// the origin's 32-bit wrapped difference: the time columns show them negative.
// Stamps -520, -1 and 0 counts of 0.1 ms (stored 2^32 - 520, 2^32 - 1, 0): -52.00,
// -0.10 and 0.00 ms; the profile-time file's differences 51.9 and 0.1 ms.
TEST_F(Disk_Ascii, Times_Before_The_Origin_Are_Negative) {
  Store({{Make_Record({{0, {2, 2, 2}}}, 0xFFFFFFFFu - 519u, 1, 1), Make_Record({{0, {2, 2, 2}}}, 0xFFFFFFFFu, 1, 1),
          Make_Record({{0, {2, 2, 2}}}, 0, 1, 1)}});
  Record_Format = 3;  // binary and text
  ASSERT_EQ(0, Disk::Record_Measure());
  const auto L = Lines(Read_Text(Path("run.ADD")));
  ASSERT_EQ(8u, L.size());
  const char* Times[3] = {"-52.00", "-0.10", "0.00"};
  for (int k = 0; k < 3; ++k) {
    const auto C = Cells(L[5 + static_cast<std::size_t>(k)]);
    ASSERT_EQ(6u, C.size()) << k;
    EXPECT_EQ(Times[k], C[3]) << k;
  }
  ASSERT_EQ(0, Disk::Create_TBP_ASCI_File());
  EXPECT_EQ("-52.0\t-52.0\r\n-0.1\t51.9\r\n0.0\t0.1\r\n", Read_Text(Path("run_TBP.ADD")));
}

TEST_F(Disk_Ascii, Comment_Is_Padded_To_510_Bytes) {
  Comment = {"Run A"};
  const String H = Disk::Make_Ascii_File_Header();
  EXPECT_EQ("ASCORVAV7.02.1\r\nRun A\r\n" + String(503, '\0') + "\r\n", H);
  Comment = {String(600, 'x')};
  EXPECT_EQ(16u + 510 + 2, Disk::Make_Ascii_File_Header().size());
}

TEST_F(Disk_Ascii, Velocity_Over_100_Gates_Gives_100_Columns) {
  Place({{0, Bytes(100, 4)}});
  const auto L = Lines(Disk::Make_String_Depth_And_Legende());
  ASSERT_EQ(3u, L.size());
  EXPECT_EQ(101u, Cells(L[1]).size());  // 100 cells each followed by a tab
  const auto U = Cells(L[2]);
  ASSERT_EQ(103u, U.size());
  EXPECT_EQ("mm/s", U[99]);
  EXPECT_EQ("TBD [ms]", U[100]);
  EXPECT_EQ("Channel", U[102]);
  EXPECT_EQ(103u, Cells(Disk::Make_Value_Line(Ptr_Mem_Pro)).size());
}

TEST_F(Disk_Ascii, De_Aliasing_Drops_The_Coded_Section) {
  Aliasing_Ctrl_1 = 1;
  Bytes V;
  Put16(V, 100);
  Put16(V, -250);
  Put16(V, 7);
  const std::uint8_t* P = Place({{0, {1, 2, 3}}, {20, {1, 2, 3}}, {17, V}}, 20);
  const auto L = Lines(Disk::Make_String_Depth_And_Legende());
  EXPECT_EQ("10.00\t10.75\t11.50\t", L[1]);
  EXPECT_EQ("mm/s\tmm/s\tmm/s\tTBD [ms]\tNo block\tChannel", L[2]);
  EXPECT_EQ("100.000\t-250.000\t7.000\t2.00\t1\t1\r\n", Disk::Make_Value_Line(P));
}

TEST_F(Disk_Ascii, Spectrum_Axis_And_Title) {
  // Vmax = 1480 x 1000000 / (4 x 1000 us x 4000 kHz) = 92.5 mm/s (Scale_Angle 3141:
  // d = 4); column j = -92.5 + 185 (j - 1) / 63: j = 2 -> -89.5635, j = 33 -> 1.4683.
  Sound_Speed = 1480;
  Prf_Periode_us = 1000;
  Freq_Emi = 4000;
  Scale_Angle = 3141;
  Nb_Tir_FFT = 64;
  Freq_AD = 0;  // gate depth 0
  Place({{0, {1, 2}}, {3, Bytes(64, 5)}});
  const String H = Disk::Make_String_Depth_And_Legende();
  const auto L = Lines(H);
  ASSERT_EQ(4u, L.size());
  EXPECT_EQ("Spectrum at gate depth = 0.00 [mm] ", L[0]);
  EXPECT_EQ(" Gate depth [mm], Velocity [mm/s]", L[1]);
  const auto C = Cells(L[2]);
  ASSERT_EQ(2u + 64 + 1, C.size());
  EXPECT_EQ("10.00", C[0]);
  EXPECT_EQ("-92.500", C[2]);
  EXPECT_EQ("-89.563", C[3]);
  EXPECT_EQ("1.468", C[2 + 32]);
  EXPECT_EQ("92.500", C[2 + 63]);
  EXPECT_EQ("Amp", Cells(L[3])[2]);
  // No division by zero: one point or an unknown angle.
  for (int N : {1, 0}) {
    Nb_Tir_FFT = N;
    EXPECT_EQ("-92.500", Cells(Lines(Disk::Make_String_Depth_And_Legende())[2])[2]);
  }
  Scale_Angle = 1000;
  EXPECT_EQ("0.000", Cells(Lines(Disk::Make_String_Depth_And_Legende())[2])[2]);
}

TEST_F(Disk_Ascii, Flow_Rate_Cell) {
  Flow_Diameter = 105;
  Bytes Q = {0xD2, 0x04, 0, 0};  // 1234 ml/min
  const std::uint8_t* P = Place({{0, {2, 4}}, {18, Q}}, 30);
  const auto L = Lines(Disk::Make_String_Depth_And_Legende());
  EXPECT_EQ("10.00\t10.75\tDiameter = 105.000000\t", L[1]);
  EXPECT_EQ("mm/s\tmm/s\tmml/min\tTBD [ms]\tNo block\tChannel", L[2]);
  EXPECT_EQ("1.000\t2.000\t1234.0000\t3.00\t1\t1\r\n", Disk::Make_Value_Line(P));
}

TEST_F(Disk_Ascii, Fixed_Format_Cells_Of_The_Exports) {
  // Precision and decimals used by the exports; halves of exact binary values go
  // away from zero; the separator follows the locale.
  struct TCase {
    double V;
    int P, D;
    const char* Text;
  };
  const std::vector<TCase> Cases = {
      {0.125, 6, 2, "0.13"},      {-0.125, 6, 2, "-0.13"}, {12.25, 8, 1, "12.3"},      {-92.5, 8, 3, "-92.500"},
      {105, 8, 6, "105.000000"},  {1234, 10, 4, "1234.0000"}, {0.0, 8, 2, "0.00"},     {-0.001, 8, 2, "0.00"},
      {4.0, 5, 2, "4.00"},        {12.3, 8, 2, "12.30"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(C.Text, FloatToStrF(C.V, ffFixed, C.P, C.D)) << C.V;
  SetDecimalSeparator(',');
  EXPECT_EQ("0,13", FloatToStrF(0.125, ffFixed, 6, 2));
  SetDecimalSeparator('.');
}

}  // namespace

namespace {

using namespace Disk_Test;

TEST_F(Disk_Ascii, Model_5000_Writes_One_Header_And_Batch_Mode_No_Progress) {
  Use_Model(5000, 16);
  Velocity_Offset = 0;
  Coded_Value_To_Velocity = 0.5;
  Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
  Batch_Process_In_Progress = true;
  Record_Format = 2;
  const Bytes A = Make_Record({{0, {2, 4}}}, 10, 1, 1), B = Make_Record({{0, {2, 4}}}, 20, 2, 1);
  Store({{A, A}, {B}});
  ASSERT_EQ(0, Disk::Record_Measure());
  const String T = Read_Text(Path("run.ADD"));
  EXPECT_EQ(T.find("Gate Depth [mm]"), T.rfind("Gate Depth [mm]"));
  EXPECT_EQ(3u, Lines(T).size() - 5);  // three value lines after the headers
  EXPECT_TRUE(Progress.empty());
  // Another model writes the channel header at the start of every block.
  Use_Model(3000, 1);
  Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
  Store({{A, A}, {B}});
  ASSERT_EQ(0, Disk::Record_Measure());
  const auto L = Lines(Read_Text(Path("run.ADD")));
  ASSERT_EQ(2u + 3 + 2 + 3 + 1, L.size());
  EXPECT_EQ("Gate Depth [mm]", L[2]);
  EXPECT_EQ("Gate Depth [mm]", L[7]);
}

TEST(Disk_Text, Pieces_Longer_Than_The_Buffer_Are_Written_Whole) {
  char Tmpl[] = "/tmp/orva_text_XXXXXX";
  const String Root = mkdtemp(Tmpl);
  String Text;
  for (int i = 0; i < 200000; ++i) Text += static_cast<char>('a' + i % 26);
  TSafe_File::Faults = {};
  TSafe_File F(Disk::File_Memory_Buffer_Bytes);
  ASSERT_TRUE(F.Open(Root + "/long.ADD"));
  Disk::Detail::Write_Text(&F, Text);
  ASSERT_TRUE(F.Commit());
  std::ifstream In(Root + "/long.ADD", std::ios::binary);
  EXPECT_EQ(Text, String(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()));
  std::system(("rm -rf '" + Root + "'").c_str());
}

}  // namespace

namespace {

using namespace Disk_Test;

// Multiplexed recording of channels 2, 5, 7 with different gate counts: the value
// file has one channel header per block (the block's first channel), every value
// line the gate count of its own channel; the statistics one header and statistics
// per channel of each block, in cycle order.
TEST_F(Disk_Ascii, Multiplexed_Exports_Follow_The_Channels) {
  Use_Model(3010, 10);
  Mpx_Mode = 2 | 1 << 5 | 1 << 8 | 1 << 10 | 1 << 16;
  Record_Format = 6;
  std::vector<Bytes> B1, B2;
  for (int Cycle = 0; Cycle < 2; ++Cycle)
    for (int Ch : {2, 5, 7}) {
      B1.push_back(Make_Record({{0, Bytes(static_cast<std::size_t>(Ch), 4)}}, 10, 1, Ch));
      B2.push_back(Make_Record({{0, Bytes(static_cast<std::size_t>(Ch), 4)}}, 10, 2, Ch));
    }
  Store({B1, B2});
  ASSERT_EQ(0, Disk::Record_Measure());
  const auto V = Lines(Read_Text(Path("run.ADD")));
  ASSERT_EQ(2u + 2 * (3 + 6), V.size());
  EXPECT_EQ(2u + 1, Cells(V[3]).size());  // depth row of channel 2: two gates
  std::vector<std::size_t> Widths;
  for (std::size_t i = 5; i < 11; ++i) Widths.push_back(Cells(V[i]).size() - 3);
  EXPECT_EQ((std::vector<std::size_t>{2, 5, 7, 2, 5, 7}), Widths);
  const String S = Read_Text(Path("run_Stat.ADD"));
  std::vector<String> Ends;
  for (const String& L : Lines(S))
    if (L.rfind("Minimum", 0) == 0) Ends.push_back(L);
  EXPECT_EQ(6u, Ends.size());  // three channels in each of the two blocks
  std::vector<String> Channels;
  const auto SL = Lines(S);
  for (std::size_t i = 0; i + 1 < SL.size(); ++i)
    if (SL[i] == "Minimum") Channels.push_back(Cells(SL[i + 1]).back());
  EXPECT_EQ((std::vector<String>{"2", "5", "7", "2", "5", "7"}), Channels);
}

}  // namespace

namespace {

using namespace Disk_Test;

// The statistics blocks of a multiplexed block: the channel and its Minimum line's
// last cell, in file order.
std::vector<String> Stat_Channels(const String& S) {
  std::vector<String> Channels;
  const auto L = Lines(S);
  for (std::size_t i = 0; i + 1 < L.size(); ++i)
    if (L[i] == "Minimum") Channels.push_back(Cells(L[i + 1]).back());
  return Channels;
}

// The sequential multiplexer records several profiles of one channel in a row; the
// block may begin on any channel of the cycle. Every channel the block holds gets
// its header and statistics once, from the block's first channel on.
TEST_F(Disk_Ascii, Sequential_Multiplexer_Gives_Statistics_Of_Every_Channel) {
  Use_Model(3010, 10);
  Mpx_Mode = 2 | 1 << 4 | 1 << 5 | 1 << 6 | 1 << 16;  // channels 1, 2, 3
  Record_Format = 4;
  struct TCase {
    std::vector<int> Channels;  // of the records, in memory order
    std::vector<String> Expected;
  };
  const std::vector<TCase> Cases = {
      {{2, 2, 2, 3, 3, 3, 1, 1, 1, 2, 2}, {"2", "3", "1"}},
      {{1, 1, 2, 2, 3, 3, 1, 1}, {"1", "2", "3"}},
      {{3, 1, 2, 3, 1, 2}, {"3", "1", "2"}},
  };
  for (const TCase& Case : Cases) {
    std::vector<Bytes> B;
    std::uint32_t Stamp = 10;
    for (int Ch : Case.Channels) B.push_back(Make_Record({{0, Bytes(static_cast<std::size_t>(Ch), 4)}}, Stamp += 10, 1, Ch));
    Store({B});
    ASSERT_EQ(0, Disk::Record_Measure());
    const String S = Read_Text(Path("run_Stat.ADD"));
    EXPECT_EQ(Case.Expected, Stat_Channels(S)) << Case.Channels.size();
    // Each channel's statistics over all its records of the block.
    std::vector<String> Counts, Expected_Counts;
    for (const String& L : Lines(S))
      if (L.rfind("Statistical values based on :", 0) == 0) Counts.push_back(L);
    for (const String& Ch : Case.Expected)
      Expected_Counts.push_back("Statistical values based on :" +
                                std::to_string(std::count(Case.Channels.begin(), Case.Channels.end(), std::stoi(Ch))) +
                                " values");
    EXPECT_EQ(Expected_Counts, Counts);
  }
}

// A multiplexed recording read back from its file and stored again: the multiplexer
// no longer runs, the statistics still cover every channel of each block, and the
// current channel is the one of before.
TEST_F(Disk_Ascii, Multiplexed_Recording_Stored_Again_Gives_Every_Channel) {
  Use_Model(3010, 10);
  Mpx_Mode = 1 << 4 | 1 << 6 | 1 << 16;  // channels 1 and 3 included, not running
  Current_Channel = 3;
  Record_Format = 4;
  std::vector<Bytes> B;
  std::uint32_t Stamp = 10;
  for (int Ch : {1, 1, 1, 3, 3, 3, 1, 1, 1}) B.push_back(Make_Record({{0, Bytes(static_cast<std::size_t>(Ch), 4)}}, Stamp += 10, 1, Ch));
  Store({B});
  ASSERT_EQ(0, Disk::Record_Measure());
  EXPECT_EQ((std::vector<String>{"1", "3"}), Stat_Channels(Read_Text(Path("run_Stat.ADD"))));
  EXPECT_EQ(3, Current_Channel);
}

// Raw IQ data: what a raw acquisition leaves ("Execute" gives the channel the
// panel's gate and emission counts), given back after each test.
class Disk_Ascii_Raw : public Disk_Ascii {
 protected:
  TKept_Values<Integer, Integer, Integer, Integer> Kept{Acqui_IQ_Nb_Gates, Acqui_IQ_Nprf, Nb_Gates, Nprf};
  void SetUp() override {
    Disk_Ascii::SetUp();
    Acqui_IQ_Nb_Gates = Nb_Gates = 10;
    Acqui_IQ_Nprf = Nprf = 8;
  }
  static Bytes Raw_Section(int Gates, int Emissions) { return Bytes(static_cast<std::size_t>(Gates * Emissions * 4), 1); }
};

// A raw IQ record of 10 gates and 8 emissions: one depth column per gate acquired;
// the value line holds the I and Q of every gate of every emission.
TEST_F(Disk_Ascii_Raw, Raw_Data_Header_Has_One_Depth_Per_Gate) {
  const std::uint8_t* P = Place({{29, Raw_Section(10, 8)}});
  const auto L = Lines(Disk::Make_String_Depth_And_Legende());
  ASSERT_EQ(3u, L.size());
  const auto D = Cells(L[1]);
  ASSERT_EQ(10u + 1, D.size());
  for (int g = 1; g <= 10; ++g) EXPECT_EQ(FloatToStrF(10.0 + 0.75 * (g - 1), ffFixed, 6, 2), D[static_cast<std::size_t>(g - 1)]);
  EXPECT_EQ(10u + 3, Cells(L[2]).size());
  EXPECT_EQ("No unit", Cells(L[2])[9]);
  EXPECT_EQ(2u * 10 * 8 + 3, Cells(Disk::Make_Value_Line(P)).size());
  // A gate count beyond the record's: no more columns than the record holds gates.
  Nb_Gates = 400;
  EXPECT_EQ(80u + 1, Cells(Lines(Disk::Make_String_Depth_And_Legende())[1]).size());
}

// Raw data acquired with 10 gates, then the raw-data panel set to 20 gates without
// "Execute": the store describes what was recorded, 10 gates, in the text header
// (10 depth cells) and in the depth record of the data file (10 depths, type 25).
TEST_F(Disk_Ascii_Raw, Store_Describes_The_Gates_Recorded_Not_The_Panels_Next_Count) {
  Measured_Data = 29;
  Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
  Store({{Make_Record({{29, Raw_Section(10, 8)}}, 10, 1, 1)}});
  Acqui_IQ_Nb_Gates = 20;  // the panel's new count, not executed
  Record_Format = 3;
  ASSERT_EQ(0, Disk::Record_Measure());
  const auto L = Lines(Read_Text(Path("run.ADD")));
  ASSERT_GE(L.size(), 5u);
  EXPECT_EQ("Gate Depth [mm]", L[2]);
  EXPECT_EQ(10u + 1, Cells(L[3]).size()) << L[3];
  EXPECT_EQ(10u + 3, Cells(L[4]).size()) << L[4];
  const Bytes F = Read(Path("run.BDD"));
  const std::size_t At = 548 + 1024 + 2048;  // model 3000: one block, one table
  ASSERT_GT(F.size(), At + 5);
  EXPECT_EQ(25, F[At + 4]) << "a depth record";
  EXPECT_EQ(2 * 10, F[At + 2] | F[At + 3] << 8) << "bytes of depths";
}

}  // namespace
