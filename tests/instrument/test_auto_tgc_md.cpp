// Power and common-gain search of the two- and three-receiver mode (models
// 3000/3010), and the searches in simulation mode.
#include <memory>

#include "instrument/Sharc_Simul.h"
#include "test_auto_tgc_fixture.h"

using namespace Orva_Data;
using namespace Auto_Tgc_Testing;

namespace {

class MD_Test : public Auto_Tgc_Test {
 protected:
  void SetUp() override {
    Auto_Tgc_Test::SetUp();
    Kel_Model = 3010;
    Mpx_Mode = 4;  // two receivers
    Measured_Data = 41;
    Nprf = 64;
    MD_Module_Scale_Tr1 = 100, MD_Module_Scale_Tr2 = 200, MD_Module_Scale_Tr3 = 300;
    Channel_Mod_Fct = 6;
    Tgc_Values.assign(2048, 9);
  }
  // One frame: the receivers' gate bytes one after the other.
  static Bytes Frame(std::initializer_list<Bytes> Receivers) {
    Bytes F;
    for (const auto& R : Receivers) F.insert(F.end(), R.begin(), R.end());
    return F;
  }
  static Bytes Clean() { return Echo(100, 10); }
  static Bytes Saturated(int N) { return Echo(100, 10, {{5, 4 + N, 255}}); }
  void Expect_Put_Back() {
    EXPECT_EQ(Measured_Data, 41);
    EXPECT_EQ(Measured_Data_Saved, 41);
    EXPECT_EQ(Nprf, 64);
    EXPECT_EQ(MD_Module_Scale_Tr1, 100);
    EXPECT_EQ(MD_Module_Scale_Tr2, 200);
    EXPECT_EQ(MD_Module_Scale_Tr3, 300);
    EXPECT_EQ(Channel_Mod_Fct, 4);
    EXPECT_EQ(Trigger_Mode & 0x80, 0x80);
    EXPECT_EQ(Tgc_Values, Bytes(2048, static_cast<std::uint8_t>(Tgc_Start)));  // cells keep the gain found
  }
};

// More than 2 x 100 div 100 = 2 saturated gates in a receiver fail the pass: power
// 2 -> 1 (receiver 2), 1 -> 0 (receiver 1), then gain 255 - 5 = 250 (receiver 1),
// 250 - 5 = 245 (receiver 2; receiver 1 has exactly 2); both at 2 pass.
TEST_F(MD_Test, TwoReceiversLowerPowerThenGain) {
  Auto_Tgc::Links.Run_Sharc_Fkel_MD = [this] {
    Trace.push_back("Run_Sharc_Fkel_MD");
    EXPECT_EQ(MD_Module_Scale_Tr1, 2048);
    EXPECT_EQ(MD_Module_Scale_Tr3, 2048);
    EXPECT_EQ(Measured_Data, 1);
    EXPECT_EQ(Nprf, 16);
  };
  Script(Frame({Clean(), Saturated(3)}));
  Script(Frame({Saturated(3), Clean()}));
  Script(Frame({Saturated(3), Saturated(3)}));
  Script(Frame({Saturated(2), Saturated(3)}));
  Script(Frame({Saturated(2), Saturated(2)}));

  EXPECT_EQ(Auto_Tgc::Auto_Define_Tgc_VIZ_MD(50), 0);

  ASSERT_EQ(Reads.size(), 5u);
  const Integer Gains[] = {255, 255, 255, 250, 245}, Powers[] = {2, 1, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Reads[i].Tgc_Start, Gains[i]);
    EXPECT_EQ(Reads[i].Power, Powers[i]);
    EXPECT_EQ(Reads[i].Cells, Bytes(2048, static_cast<std::uint8_t>(Gains[i])));
  }
  // Power bits: none at high power, $100 medium, $180 low, on $C18 ($800 | $418).
  auto Pass = [](const char* Exec) {
    return std::vector<std::string>{Exec, "Fill 1", "Settle 100000", Exec, "Run_Sharc_Fkel_MD", "Purge",
                                    "Read_21262 206 255 clear"};
  };
  std::vector<std::string> Expected = {"Ini_Analog_KEL3000", "Exec C18"};
  for (const char* Exec : {"Exec C18", "Exec D18", "Exec D98", "Exec D98", "Exec D98"}) {
    const auto P = Pass(Exec);
    Expected.insert(Expected.end(), P.begin(), P.end());
  }
  EXPECT_EQ(Trace, Expected);

  EXPECT_EQ(Tgc_Start, 245);
  EXPECT_EQ(US_Power_Level, 0);
  EXPECT_EQ(Orva_Curves[1].Y[5], 2040);  // 8 x 255
  EXPECT_EQ(Orva_Curves[2].Y[50], 80);
  Expect_Put_Back();
}

TEST_F(MD_Test, ThirdReceiverIsJudgedToo) {
  Mpx_Mode = 12;
  Script(Frame({Clean(), Clean(), Saturated(3)}));
  Script(Frame({Clean(), Clean(), Clean()}));
  EXPECT_EQ(Auto_Tgc::Auto_Define_Tgc_VIZ_MD(50), 0);
  EXPECT_EQ(Count("Read_21262 306 255 clear"), 2);
  EXPECT_EQ(US_Power_Level, 1);
  EXPECT_EQ(Tgc_Start, 255);
  EXPECT_EQ(Orva_Curves[3].Y[5], 80);
  Expect_Put_Back();
}

// Always saturated: power 2, 1, 0 at gain 255, then the gain steps Rounded(2 %)
// 255, 250, 245, ..., 225, 221 (4.5 -> 4), ..., 26, 25: 110 gains, 112 reads; at 25
// the step is 0 and the search stops with 1.
TEST_F(MD_Test, DescentStopsWhenNothingIsLeftToLower) {
  for (int i = 0; i < 120; ++i) Script(Frame({Echo(100, 255), Clean()}));
  EXPECT_EQ(Auto_Tgc::Auto_Define_Tgc_VIZ_MD(50), 1);
  EXPECT_EQ(Reads.size(), 112u);
  EXPECT_EQ(Tgc_Start, 25);
  EXPECT_EQ(US_Power_Level, 0);
  auto Next_Gain = [this](Integer Gain) {
    for (std::size_t i = 0; i + 1 < Reads.size(); ++i)
      if (Reads[i].Tgc_Start == Gain && Reads[i + 1].Tgc_Start != Gain) return Reads[i + 1].Tgc_Start;
    return Integer{-1};
  };
  EXPECT_EQ(Next_Gain(255), 250);
  EXPECT_EQ(Next_Gain(225), 221);
  EXPECT_EQ(Next_Gain(26), 25);
  EXPECT_EQ(Reads.back().Tgc_Start, 25);
  Expect_Put_Back();
}

TEST_F(MD_Test, FailedReadEndsTheSearch) {
  for (int Code : {-203, -6}) {
    SCOPED_TRACE(Code);
    Start_Again();
    Script(Frame({Saturated(3), Clean()}));
    Script({}, Code);
    EXPECT_EQ(Auto_Tgc::Auto_Define_Tgc_VIZ_MD(50), Code);
    EXPECT_EQ(Reads.size(), 2u);
    EXPECT_EQ(US_Power_Level, 1);
    EXPECT_EQ(Tgc_Start, 255);
    EXPECT_EQ(Log_Lines, std::vector<std::string>{"In Auto_Define_Tgc_VIZ_MD at line 445"});
    Expect_Put_Back();
  }
}

// The link fails inside the search (a USB driver error escapes a read, at the first
// pass or after a power step): the error goes on to the caller, which recovers the
// link, and the operator's measuring values come back all the same (the receivers'
// scales, the code and the emissions); the power and gain found so far stay, the
// cells at that gain.
TEST_F(MD_Test, AUsbErrorInsideTheSearchPutsTheValuesBack) {
  for (bool After_A_Step : {false, true}) {
    SCOPED_TRACE(After_A_Step ? "after a power step" : "at once");
    Start_Again();
    if (After_A_Step) Script(Frame({Saturated(3), Clean()}));
    auto Served = std::make_shared<int>(0);
    auto Read_21262 = Auto_Tgc::Links.Read_Result_ADSP21262;
    Auto_Tgc::Links.Read_Result_ADSP21262 = [Served, After_A_Step, Read_21262](int N, int T, bool& F) {
      if (!After_A_Step || ++*Served > 1) throw EUSB_Driver_Error();
      return Read_21262(N, T, F);
    };
    EXPECT_THROW(Auto_Tgc::Auto_Define_Tgc_VIZ_MD(50), EUSB_Driver_Error);
    EXPECT_EQ(Reads.size(), After_A_Step ? 1u : 0u);
    EXPECT_EQ(US_Power_Level, After_A_Step ? 1 : 2);
    EXPECT_EQ(Tgc_Start, 255);
    Expect_Put_Back();
  }
}

TEST_F(MD_Test, OtherModelsAreRefused) {
  Kel_Model = 4000;
  EXPECT_EQ(Auto_Tgc::Auto_Define_Tgc_VIZ_MD(50), Auto_Tgc::Refused);
  EXPECT_TRUE(Trace.empty());
  EXPECT_EQ(Measured_Data, 41);
}

// ---- simulation mode ----

class Simulated_Search_Test : public Auto_Tgc_Test {
 protected:
  static std::uint64_t Fake_Clock() { return 1000; }
  void SetUp() override {
    Auto_Tgc_Test::SetUp();
    Simul = true;
    Kel_Model = 3000;
    Measured_Data = 0;
    // One channel whose echo, 512 A/D codes without noise, scaled 1:1 (slot 21 =
    // 256), shows as 255 in every gate.
    auto Set = [](int Slot, Integer V) { Channels_Para_Fct[static_cast<std::size_t>(Slot)] = V; };
    Set(14, 100), Set(15, 3141), Set(18, 8), Set(21, 256);
    Sim_Ch = 1;
    Current_Group = 1;
    Sharc_Simul_Flg[1] = 100 | (16 << 8);
    Sharc_Simul_Fkel[1] = (1000 << 16) | 533;
    Nstb = 2;
    Prf_Periode_us = Prf_Periode_us_Dealiazed = 1000;
    Aliasing_Ctrl_1 = 0;
    KEL5000_Mod_Fct1 = 0;
    Coeff_IIR = 14400;
    Sharc_Simul::Set_Time_Source(&Fake_Clock);
  }
  void TearDown() override {
    Sharc_Simul::Sharc_Release_Simulation();
    Sharc_Simul::Set_Time_Source(nullptr);
    Auto_Tgc_Test::TearDown();
  }
};

// The instrument is never addressed: the frames come from the emulation (the
// scripted reader is not called), a saturated echo that no gain changes.
TEST_F(Simulated_Search_Test, SearchReadsEmulatedFrames) {
  US_Power_Level = 0;
  EXPECT_EQ(Auto_Tgc::Auto_Define_Tgc_1(50), 0);
  EXPECT_TRUE(Trace.empty());
  EXPECT_TRUE(Reads.empty());
  EXPECT_EQ(Orva_Curves[1].Y[1], 255);
  for (int C = 1; C <= 26; ++C) EXPECT_EQ(Cell(C), 0) << C;  // ten corrections of -45
  EXPECT_EQ(Measured_Data, 0);
}

// The emulation has no sound-speed program: its frame carries no gate bytes.
TEST_F(Simulated_Search_Test, SoundSpeedFrameWithoutGatesIsRefused) {
  Measured_Data = 4;
  EXPECT_EQ(Auto_Tgc::Define_Tgc_For_Sound_Speed_Measurement(), Auto_Tgc::Refused);
  EXPECT_TRUE(Trace.empty());
  ASSERT_EQ(Log_Lines.size(), 1u);
  EXPECT_NE(Log_Lines[0].find("result frame of"), std::string::npos);
}

}  // namespace
