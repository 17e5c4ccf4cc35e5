// Profile decoding: each section type into display values, the instrument's gains,
// histograms, and records that are damaged.
#include <functional>

#include "test_profile_read_fixture.h"

namespace Read_Test {
namespace {

class Decode : public Profile_Read {
 protected:
  void Run(int Ch = 1) { Run_Applic::Fill_Orva_Curve(Rec.data(), Ch); }
  static std::vector<double> Values(int Curve, int n) {
    std::vector<double> V;
    for (int i = 1; i <= n; ++i) V.push_back(Y(Curve, i));
    return V;
  }
  static void Set_Block_Slot(int Slot, Integer V) { Channels_Para_Fct[static_cast<std::size_t>(Slot)] = V; }
};

struct Type_Case {
  const char* Name;
  int Type;
  Bytes Codes;
  std::function<void()> Setup;
  std::function<std::vector<double>()> Expected;
};

TEST_F(Decode, SectionTypes) {
  const auto f = [] { return CVTV(); };
  const auto F = [] {
    Compute::Compute_Calibration_Factor(1);
    return Coded_Value_To_Frequency;
  };
  const Type_Case Cases[] = {
      {"velocity, offset 0", 0, {0, 64, 192}, [] {}, [&] { return std::vector<double>{0, 64 * f(), -64 * f()}; }},
      {"velocity, offset 64: window -192..63", 0, {0, 100, 192}, [] { Set_Block_Slot(22, 64); },
       [&] { return std::vector<double>{0, -156 * f(), -64 * f()}; }},
      {"echo, Module_Scale 2048", 1, {255, 128}, [] {}, [] { return std::vector<double>{2040, 1024}; }},
      {"energy", 2, {255}, [] {}, [] { return std::vector<double>{2040}; }},
      {"spectrum in dB", 3, {255, 0},
       [] {
         FFT_Scale_Pmax = 10;
         Over_All_Gain_dB = 6;
       },
       [] { return std::vector<double>{10 - 6, -50 - 6}; }},
      {"phase: 128 codes = 180 degrees", 4, {64, 128, 32}, [] {}, [] { return std::vector<double>{90, -180, 45}; }},
      {"Doppler frequency", 6, {10, 246}, [] {}, [&] { return std::vector<double>{10 * F(), -10 * F()}; }},
      {"receiver 2 with its offset", 8, {251, 100},
       [] {
         Coded_Value_To_Frequency_For_Tr2 = 2.5;
         Tr2_Frequency_Offset = 64;
       },
       [] { return std::vector<double>{-5 * 2.5, -156 * 2.5}; }},
      {"receiver 1 echo, integer division", 10, {255, 1}, [] { MD_Module_Scale_Tr1 = 1000; },
       [] { return std::vector<double>{996, 3}; }},
      {"gain code in dB", 28, {255, 0}, [] {}, [] { return std::vector<double>{40, -40}; }},
  };
  for (const Type_Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetUp();
    C.Setup();
    Build({{C.Type, C.Codes}});
    Run();
    EXPECT_EQ(C.Expected(), Values(1, static_cast<int>(C.Codes.size())));
    // New data for the channel's filter pass; the receivers' curves are filtered
    // during the walk already.
    EXPECT_EQ(C.Type < 7 || C.Type > 9, (Orva_Curves[1].Status & 4) != 0);
  }
}

// I, Q and the modulus of each gate in three curves; the statistics read-out runs
// when KEL5000_Mod_Fct1 bit 27 asks for it.
TEST_F(Decode, IQSamples) {
  Nb_Gates = 2;
  KEL5000_Mod_Fct1 = 1 << 27;
  int Stats = 0;
  Run_Applic::Links.Compute_And_Dispay_IQ_Statistics = [&] { ++Stats; };
  Build({{29, {3, 0, 0xFC, 0xFF, 0xFA, 0xFF, 8, 0}}});
  Run();
  EXPECT_EQ((std::vector<double>{3, -6}), Values(1, 2));
  EXPECT_EQ((std::vector<double>{-4, 8}), Values(2, 2));
  EXPECT_EQ((std::vector<double>{5, 10}), Values(3, 2));
  EXPECT_EQ(1, Stats);
}

TEST_F(Decode, SoundSpeedEndsTheWalk) {
  Build({{5, {2, 0, 0xC8, 5, 0xD2, 5}}, {1, {255}}});
  Run();
  EXPECT_EQ((std::vector<double>{1480, 1490}), Values(1, 2));
  EXPECT_EQ(2, Sound_Speed_Nb_Measures);
  EXPECT_EQ(0, Y(2, 1));
}

// Model 5000, gain display (code 34): after the velocity, the gains the instrument
// used, dB = code x 80 / 255 - 40, from Tgc_Values or (Tgc_Mode 2, 3) the channel's row.
TEST_F(Decode, InstrumentGains) {
  Kel_Model = 5000;
  Measured_Data = 34;
  Nb_Tgc_Cells = 3;
  Tgc_Values[0] = 255;
  Tgc_Values[1] = 0;
  Tgc_Values[2] = 51;
  Build({{0, {1}}});
  Run();
  EXPECT_EQ((std::vector<double>{40, -40, 51 * 80.0 / 255 - 40}), Values(2, 3));
  Tgc_Mode = 2;
  Channels_Tgc[0] = 0;
  Channels_Tgc[1] = 255;
  Run();
  EXPECT_EQ((std::vector<double>{-40, 40}), Values(2, 2));
}

// Classes of Histo_Cell_Size 10 below Histo_Vmax 100: 100 and 95 in class 1, a
// value above the scale too, 0 (below the lowest class) in the last class.
TEST_F(Decode, Histograms) {
  Measured_Data = 38;
  Nb_Gates = 4;
  Set_Block_Slot(21, 256);  // echo = code
  Histo_Nb_Classes = 10;
  Histo_Vmax = 100;
  Histo_Cell_Size = 10;
  for (auto& G : Histo) G.fill(0);
  Histo_max.fill(0);
  Build({{1, {100, 95, 0, 200}}});
  Run();
  Run();
  const int Class[] = {1, 1, 10, 1};
  for (int g = 1; g <= 4; ++g) {
    EXPECT_EQ(2, Histo[static_cast<std::size_t>(g)][static_cast<std::size_t>(Class[g - 1])]) << g;
    EXPECT_EQ(2, Histo_max[static_cast<std::size_t>(g)]) << g;
  }
  EXPECT_EQ(0, Histo[3][9]);
}

TEST_F(Decode, DamagedRecordsStayWithinTheirBounds) {
  constexpr double Untouched = 12345;
  auto Reset = [&] {
    for (auto& C : Orva_Curves) C.Y.fill(Untouched);
  };

  // A count beyond the record: the bytes before the trailer only.
  Reset();
  Build({{1, {255, 255, 255}}});
  Profile_Record::Put_U16(Rec.data() + 2, 5000);
  Run();
  EXPECT_EQ(2040, Y(1, 3));
  EXPECT_EQ(Untouched, Y(1, 4));

  // A type this program never writes is passed over by its count.
  Reset();
  Build({{19, {1, 2, 3, 4}}, {1, {255}}});
  Run();
  EXPECT_EQ(Untouched, Y(1, 1));
  EXPECT_EQ(2040, Y(2, 1));

  // Curves beyond the 20 of the store are not written.
  Reset();
  First_Orva_Curve[1] = 20;
  Build({{1, {255}}, {1, {255}}, {1, {255}}});
  Run();
  EXPECT_EQ(2040, Y(20, 1));
  First_Orva_Curve[1] = 1;

  // More values than a curve holds: its 2048.
  Reset();
  Build({{1, Bytes(3000, 255)}});
  Run();
  EXPECT_EQ(2040, Y(1, 2048));

  // Length fields that differ, channels out of range: nothing.
  Reset();
  Build({{1, {255}}});
  Rec[Rec.size() - 2] ^= 1;
  Run();
  EXPECT_EQ(Untouched, Y(1, 1));
  Rec[Rec.size() - 2] ^= 1;
  Run(0);
  Run(17);
  EXPECT_EQ(Untouched, Y(1, 1));

  // A buffer shorter than its record's length field.
  Build({{1, {255}}});
  Run_Applic::Fill_Orva_Curve_Buffer(std::span<std::uint8_t>(Rec.data(), Rec.size() - 1), 1);
  EXPECT_EQ(Untouched, Y(1, 1));
  Run_Applic::Fill_Orva_Curve_Buffer(std::span<std::uint8_t>(Rec), 1);
  EXPECT_EQ(2040, Y(1, 1));
  Reset();

  // A record of the recording memory that would run past its end.
  Start(1, 20);
  std::copy(Rec.begin(), Rec.end(), Ptr_Mem_Pro_Base);
  Profile_Record::Put_U16(Ptr_Mem_Pro_Base, 40);
  Run_Applic::Fill_Orva_Curve(Ptr_Mem_Pro_Base, 1);
  EXPECT_EQ(Untouched, Y(1, 1));
}

}  // namespace
}  // namespace Read_Test
