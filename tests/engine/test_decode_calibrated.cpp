// Profile decoding: calibrated sections written back into the record in place
// (corrected velocity, flow rate, vector modulus and angle, frequencies), and the
// reservation of those sections when a record is built.
#include <cmath>

#include "engine/run_applic_uti.h"
#include "test_profile_read_fixture.h"

namespace Read_Test {
namespace {

class Decode_Calibrated : public Profile_Read {
 protected:
  int Type_Of(int Section) const { return Rec[static_cast<std::size_t>(Offsets[static_cast<std::size_t>(Section)] + 2)]; }
  // The signed 16-bit values of a section.
  std::vector<int> Values_Of(int Section) const {
    const int O = Offsets[static_cast<std::size_t>(Section)];
    const int N = Profile_Record::Get_U16(Rec.data() + O);
    std::vector<int> V;
    for (int i = 0; i < N / 2; ++i) V.push_back(static_cast<std::int16_t>(Profile_Record::Get_U16(Rec.data() + O + 3 + 2 * i)));
    return V;
  }
  void Run() { Run_Applic::Fill_Orva_Curve(Rec.data(), 1); }
};

struct Dual_Prf_Case {
  const char* Name;
  int Freq_kHz;
  int Factor, Type;
};

// Mode 0 with the dual-PRF correction: raw codes 10 and 100, reference codes 3
// and -39 (the reference scale is 4 times coarser: ratio 4.0). Gate 1 needs no
// fold; gate 2's reference (-156 steps) lies one span V = 256 steps below the raw
// value, so its corrected velocity is 100 f - V. The type-17 section then holds the
// corrected curve times the record factor of those values: 10 (type 16) when all
// are below 1000 mm/s, else 1 (type 17).
TEST_F(Decode_Calibrated, DualPrfVelocityWrittenBack) {
  const Dual_Prf_Case Cases[] = {{"4000 kHz: about -113 mm/s", 4000, 10, 16},
                                 {"300 kHz: about -1500 mm/s", 300, 1, 17}};
  for (const Dual_Prf_Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetUp();
    Set_Calibration_Block(1, C.Freq_kHz);
    Aliasing_Ctrl_1 = 1 | (40 << 8);
    Nb_Gates = 2;
    Build({{0, {10, 100}}, {20, {3, static_cast<std::uint8_t>(-39)}}, {17, {0, 0, 0, 0}}});
    Run();
    const double f = Coded_Value_To_Velocity;
    const double fd = Coded_Value_To_Velocity_Dealiazed;
    const double V = std::fabs(std::nearbyint(25600 * f) / 100);
    EXPECT_DOUBLE_EQ(100 * f, Y(1, 2));   // raw
    EXPECT_DOUBLE_EQ(-39 * fd, Y(3, 2));  // reference
    EXPECT_DOUBLE_EQ(10 * f, Y(2, 1));    // corrected
    EXPECT_DOUBLE_EQ(100 * f - V, Y(2, 2));
    EXPECT_EQ(C.Factor, Velocity_Record_Factor[1]);
    EXPECT_EQ(C.Type, Type_Of(2));
    const std::vector<int> Expected{static_cast<int>(std::nearbyint(10 * f * C.Factor)),
                                    static_cast<int>(std::nearbyint((100 * f - V) * C.Factor))};
    EXPECT_EQ(Expected, Values_Of(2));
  }
}

// Flow mode: the section's 32-bit value is the flow rate of the velocity curve
// between the cursors' gates 1 and 3: (2 (v1 + v3) + v2 / 2) x Cst_Debit_2.
TEST_F(Decode_Calibrated, FlowRateWrittenBack) {
  Measured_Data = 36;
  Nb_Gates = 3;
  Cursor_On_Gate = {0, 1, 3, 0, 0};
  Cst_Debit_2 = 2;
  Ctrl_Flow_Rate = 0;
  Build({{0, {100, 100, 100}}, {18, {0, 0, 0, 0}}});
  Run();
  const int Expected = static_cast<int>(std::nearbyint(4.5 * 100 * CVTV() * 2));
  EXPECT_EQ(Expected, Flow_Rate_ml_min);
  EXPECT_EQ(static_cast<std::uint32_t>(Expected), Profile_Record::Get_U32(Rec.data() + Offsets[1] + 3));
}

// Mode 43: after the receivers' frequencies, the reconstruction gives the modulus
// in curve 3 and the angle in curve 4; the record gets the modulus times 10 (type
// 16) and the angle in tenths of a degree (type 30), halves rounded to even.
TEST_F(Decode_Calibrated, VectorModulusAndAngleWrittenBack) {
  Measured_Data = 43;
  Nb_Gates = 2;
  Coded_Value_To_Frequency_For_Tr1 = 2;
  int Values_Asked = 0;
  Run_Applic::Links.Compute_VIZ_MD = [&](int Nb, int& Nd1, int& Nd2, int& Nd3) {
    Values_Asked = Nb;
    Orva_Curves[3].Y[1] = 100.5;
    Orva_Curves[3].Y[2] = 200.25;
    Orva_Curves[4].Y[1] = 45.0;
    Orva_Curves[4].Y[2] = -90.25;
    Nd1 = 3;
    Nd2 = 4;
    Nd3 = 0;
  };
  Build({{7, {1, 2}}, {8, {3, 4}}, {17, {0, 0, 0, 0}}, {30, {0, 0, 0, 0}}});
  Run();
  EXPECT_EQ(2, Values_Asked);
  EXPECT_EQ(4, Y(1, 2));  // receiver 1: code 2 x 2 Hz
  EXPECT_EQ(16, Type_Of(2));
  EXPECT_EQ((std::vector<int>{1005, 2002}), Values_Of(2));
  EXPECT_EQ(10, Velocity_Record_Factor[1]);
  EXPECT_EQ(30, Type_Of(3));
  EXPECT_EQ((std::vector<int>{450, -902}), Values_Of(3));

  // Without a reconstruction the sections stay as reserved.
  Run_Applic::Reset_Links();
  Build({{7, {1, 2}}, {8, {3, 4}}, {17, {0, 0, 0, 0}}, {30, {0, 0, 0, 0}}});
  Run();
  EXPECT_EQ(17, Type_Of(2));
  EXPECT_EQ((std::vector<int>{0, 0}), Values_Of(2));
}

// Mode 40 with the jump correction: each receiver's corrected frequency times 10
// into its type-24 section, saturated to +-32767 (12000 Hz) instead of wrapping.
TEST_F(Decode_Calibrated, FrequenciesInTenthsOfHzSaturate) {
  Measured_Data = 40;
  Aliasing_Ctrl_1 = 5 | (40 << 8);
  Aliasing_Ctrl_2 = 99 << 16;  // jumps only above 99 % of the span: none here
  Nb_Gates = 2;
  Coded_Value_To_Frequency_For_Tr1 = Coded_Value_To_Frequency_For_Tr2 = 100;
  Build({{7, {120, 1}}, {8, {static_cast<std::uint8_t>(-120), 255}}, {24, {0, 0, 0, 0}}, {24, {0, 0, 0, 0}}});
  Run();
  EXPECT_EQ((std::vector<int>{32767, 1000}), Values_Of(2));
  EXPECT_EQ((std::vector<int>{-32767, -1000}), Values_Of(3));
  EXPECT_EQ(24, Type_Of(2));
}

// A record shown again (replay, review) fills the curves as its decoding at
// acquisition does, but its bytes stay as recorded: the corrected velocities and the
// flow rate written then are not replaced by what the filters give now.
TEST_F(Decode_Calibrated, RecordShownAgainKeepsItsRecordedValues) {
  struct Case {
    const char* Name;
    int Mode;
    Integer Aliasing;
    std::initializer_list<std::pair<int, Bytes>> Sections;
  };
  const std::uint8_t Minus_39 = static_cast<std::uint8_t>(-39);
  const Case Cases[] = {
      {"dual-PRF velocity", 0, 1 | (40 << 8), {{0, {10, 100}}, {20, {3, Minus_39}}, {16, {0x34, 0x12, 0x78, 0x56}}}},
      {"flow rate", 36, 0, {{0, {100, 100}}, {18, {1, 2, 3, 4}}}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetUp();
    Set_Calibration_Block(1, 4000);
    Measured_Data = C.Mode;
    Aliasing_Ctrl_1 = C.Aliasing;
    Nb_Gates = 2;
    Cursor_On_Gate = {0, 1, 2, 0, 0};
    Cst_Debit_2 = 2;
    Ctrl_Flow_Rate = 0;
    Build(C.Sections);
    const Bytes Recorded = Rec;
    Orva_Curves[1].Y[2] = Orva_Curves[2].Y[2] = 0;
    Run_Applic::Show_Orva_Curve(Rec.data(), 1);
    EXPECT_EQ(Recorded, Rec);
    // The curves are those of the decoding: the raw velocity of gate 2, and with
    // the correction gate 2 one span V below it.
    const double f = Coded_Value_To_Velocity;
    EXPECT_DOUBLE_EQ(100 * f, Y(1, 2));
    if (C.Aliasing != 0) {
      EXPECT_DOUBLE_EQ(100 * f - std::fabs(std::nearbyint(25600 * f) / 100), Y(2, 2));
    }
  }
}

// Reservation at record building: mode 43 with 2 gates appends a type-17 and a
// type-30 section of 4 bytes each, cleared; without room it writes nothing.
TEST_F(Decode_Calibrated, ReservedSectionsAtBuilding) {
  Measured_Data = 43;
  Nb_Gates = 2;
  Bytes Buf(20, 0xEE);
  std::uint8_t* P = Buf.data();
  EXPECT_EQ(14, run_applic_uti::Reserve_Place_For_Calibrated_Values(P, Buf.data() + Buf.size()));
  EXPECT_EQ(Buf.data() + 14, P);
  EXPECT_EQ((Bytes{4, 0, 17, 0, 0, 0, 0, 4, 0, 30, 0, 0, 0, 0, 0xEE}), Bytes(Buf.begin(), Buf.begin() + 15));
  P = Buf.data() + 7;
  EXPECT_EQ(-1, run_applic_uti::Reserve_Place_For_Calibrated_Values(P, Buf.data() + 20));
  EXPECT_EQ(Buf.data() + 7, P);
}

}  // namespace
}  // namespace Read_Test
