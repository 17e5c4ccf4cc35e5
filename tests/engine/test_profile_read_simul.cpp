// End to end in simulation mode: the DSP emulation's profile, read and stored by
// the profile reading and decoded, gives the velocity the emulation was set to.
#include "instrument/Sharc_Simul.h"
#include "pack/Ny_Timer.h"
#include "platform/win/Termination.h"
#include "platform/win/Windows.h"
#include "test_profile_read_fixture.h"

namespace Read_Test {
namespace {

class Profile_Read_Simul : public Profile_Read {
 protected:
  static std::uint64_t Clock_us() { return 123456; }

  // Four records of 39 bytes, a profile every 10 ms on the virtual clock (1 us a
  // reading), waited for with Timer and no message to handle.
  void Paced_At_10_Ms(ScopedVirtualClock& Clock, TNy_Timer& Timer) {
    Start(4, 39);
    Clock.SetStepPerRead(1000);
    Waiting_Timer = &Timer;
    Approx_TBP_us = 10000;
    Run_Applic::Links.Process_Messages = [] {};
  }

  void SetUp() override {
    Profile_Read::SetUp();
    Simul = true;
    Kel_Model = 5000;
    AD_Vmax = 8192;
    Nb_Gates = 20;
    Nprf = 100;
    Nstb = 16;
    Prf_Periode_us = Prf_Periode_us_Dealiazed = 1000;
    Coeff_IIR = 14400;
    Sim_Ch = 1;
    Simul_Byte_Info = 0;
    Simul_Mpx_Cnt_Pro = 0;
    Cursor_On_Gate = {0, 5, 0, 0, 0};
    FFT_Ctrl_1 = 0;
    Integer* B = Channels_Para_Fct.data();
    B[14] = 100;  // emissions per profile
    B[18] = 8;    // sensitivity threshold
    // Echo: 533 Hz, flat, no wall filter, signal-to-noise byte 100 (no noise), amplitude byte 16.
    Sharc_Simul_Flg[1] = 100 | (16 << 8);
    Sharc_Simul_Fkel[1] = (1000 << 16) | 533;
    Sharc_Simul::Set_Time_Source(&Clock_us);
  }
  void TearDown() override {
    Run_Applic::Restart_Simulated_Pace();  // no deadline of this test's clock left for the next
    Sharc_Simul::Sharc_Release_Simulation();
    Sharc_Simul::Set_Time_Source(nullptr);
    Profile_Read::TearDown();
  }
};

// 533 Hz sampled every 1000 us folds to 533 - 1000 = -467 Hz. With emission
// 4000 kHz and 1480 m/s that is -467 x 1480 / (2 x 4000) = -86.4 mm/s; the coded
// value carries it to within one code step.
TEST_F(Profile_Read_Simul, EmulatedProfileDecodesToTheSetVelocity) {
  Start(4, 39);
  ASSERT_EQ(1, Run_Applic::Get_Data_Profile());
  const std::uint8_t* R = Ptr_Mem_Pro_Base;
  EXPECT_EQ(39, Profile_Record::Get_U16(R));
  EXPECT_EQ(20, Profile_Record::Get_U16(R + 2));
  EXPECT_EQ(0, R[4]);
  EXPECT_EQ(1234u, Profile_Record::Get_Time_Stamp(R));
  EXPECT_EQ(1, Profile_Record::Get_Channel(R));
  const double f = CVTV();
  const double Expected = (533.0 - 1000.0) * 1480.0 / (2 * 4000.0);
  for (int g = 1; g <= 20; ++g) {
    EXPECT_NEAR(Expected, Y(1, g), f) << g;
    EXPECT_DOUBLE_EQ(Y(1, 1), Y(1, g)) << g;  // a flat profile
  }
}

// Dual-PRF de-aliasing of an emulated flat flow, profile after profile. Emission
// 4000 kHz, 1480 m/s, angle 0, Prf_Periode_us 100 and the ratio x2: the second
// period is Trunc(100 / 2 + 100) = 150 us. A velocity v gives the Doppler frequency
// fd = 2 v f0 / c; the raw profile folds fd into the PRF's range of +-5000 Hz
// (+-925 mm/s), the reference sees it over the difference of the periods, 50 us
// (+-10000 Hz, +-1850 mm/s), so the corrected profile reads v itself, within one
// velocity step, below and past the Nyquist limit. 117 emissions a profile (16
// settling, one unprocessed, 100 measured): an odd count, so the next profile's first
// emission comes at the other period of the pair unless each profile starts afresh.
TEST_F(Profile_Read_Simul, DualPrfCorrectedProfileReadsTheEmulatedVelocity) {
  constexpr int Records = 4;
  Prf_Periode_us = 100;
  Aliasing_Ctrl_1 = (20 << 8) | 1;
  Integer* B = Channels_Para_Fct.data();
  B[5] = 100;
  B[113] = Aliasing_Ctrl_1;
  const double Step = CVTV();  // also derives the second period
  ASSERT_EQ(150, Prf_Periode_us_Dealiazed);
  auto Velocity = [](double Fd) { return Fd * 1480.0 / (2 * 4000.0); };  // mm/s
  for (const int Fd : {3784, 5405, 8108}) {  // 700.0, 999.9 and 1499.98 mm/s
    SCOPED_TRACE(Fd);
    Sharc_Simul_Fkel[1] = (1000 << 16) | Fd;
    Sharc_Simul::Sharc_Release_Simulation();  // the echo settings are taken at the next set-up
    Start(Records, 39 + 3 + 20);
    const double Folded = Fd > 5000 ? Fd - 10000.0 : Fd;
    for (int p = 1; p <= Records; ++p) {
      ASSERT_EQ(1, Run_Applic::Get_Data_Profile()) << "profile " << p;
      for (int g : {1, 10, 20}) {
        EXPECT_NEAR(Velocity(Folded), Y(1, g), Step) << "raw, profile " << p << ", gate " << g;
        EXPECT_NEAR(Velocity(Fd), Y(2, g), Step) << "corrected, profile " << p << ", gate " << g;
      }
    }
  }
}

// While the simulation tool is open nothing fills the result frame: no profile is
// taken and nothing is written at the recording position.
TEST_F(Profile_Read_Simul, NoProfileWhileTheSimulationToolIsOpen) {
  Start(4, 39);
  const std::uint8_t* Before = Ptr_Mem_Pro;
  const std::uint16_t Length = Profile_Record::Get_U16(Ptr_Mem_Pro_Base);
  Mpx_Mode |= Integer(0x80000000u);
  EXPECT_EQ(0, Run_Applic::Get_Data_Profile());
  EXPECT_EQ(Before, Ptr_Mem_Pro);
  EXPECT_EQ(Length, Profile_Record::Get_U16(Ptr_Mem_Pro_Base));
  Mpx_Mode &= ~Integer(0x80000000u);
}

// The slowest legal pace, 512 + 16 emissions of 100 ms: 52.8 s between profiles. The
// wait pumps the messages every 100 ms, so a close posted by a handler (here at the
// third pump) ends it within 100 ms, before any profile; a termination request ends
// it within 100 ms and pumps once, so the request reaches the window as its close.
TEST_F(Profile_Read_Simul, LongestWaitForAProfileHearsACloseAndATermination) {
  Start(4, 39);
  ScopedVirtualClock Clock;
  Clock.SetStepPerRead(1000);  // 1 us per reading
  TNy_Timer Timer;
  Waiting_Timer = &Timer;
  Approx_TBP_us = 528 * 100000;
  int Pumps = 0;
  Run_Applic::Links.Process_Messages = [&] {
    if (++Pumps == 3) Execution_Code = 1;
  };
  Int64 Start_Ns = Clock.Now();
  EXPECT_EQ(-6, Run_Applic::Get_Data_Profile());
  EXPECT_EQ(3, Pumps);
  EXPECT_GE(Clock.Now() - Start_Ns, 300'000'000);
  EXPECT_LT(Clock.Now() - Start_Ns, 301'000'000);

  Execution_Code = 0;
  Pumps = 0;
  Run_Applic::Links.Process_Messages = [&] { ++Pumps; };
  Request_Termination();
  Start_Ns = Clock.Now();
  EXPECT_EQ(-6, Run_Applic::Get_Data_Profile());
  Clear_Termination_Request();
  EXPECT_LT(Clock.Now() - Start_Ns, 101'000'000);
  EXPECT_EQ(1, Pumps);  // once, where the request closes the window
  Waiting_Timer = nullptr;
}

// Profiles come by deadline: at 10 ms a profile, with 3 ms of work after each (what a
// pass spends storing and drawing), profile k still returns k x 10 ms after the
// first wait began, not k x 13 ms. A pass more than a whole period late starts the
// count again: the next profile comes one period after it.
TEST_F(Profile_Read_Simul, SimulatedProfilesComeByDeadline) {
  ScopedVirtualClock Clock;
  TNy_Timer Timer;
  Paced_At_10_Ms(Clock, Timer);
  constexpr Int64 Period_Ns = 10'000'000, Work_Ns = 3'000'000, Slack_Ns = 100'000;
  Run_Applic::Restart_Simulated_Pace();
  const Int64 T0 = Clock.Now();
  for (int k = 1; k <= 5; ++k) {
    ASSERT_EQ(1, Run_Applic::Get_Data_Profile());
    const Int64 At = Clock.Now() - T0;
    EXPECT_GE(At, k * Period_Ns) << k;
    EXPECT_LT(At, k * Period_Ns + Slack_Ns) << k;
    Clock.Advance(Work_Ns);
  }
  Clock.Advance(25'000'000);  // a pause: the sixth profile would be 2.8 periods late
  const Int64 T1 = Clock.Now();
  ASSERT_EQ(1, Run_Applic::Get_Data_Profile());
  EXPECT_GE(Clock.Now() - T1, Period_Ns);
  EXPECT_LT(Clock.Now() - T1, Period_Ns + Slack_Ns);
  Waiting_Timer = nullptr;
}

// One pass that runs late, by less than a period, does not shift the pace: at 10 ms a
// profile, profile 1 comes at 10 ms; a pass of 15 ms after it asks for profile 2 at
// 25 ms, 5 ms after it was due, and gets it at once; with 3 ms passes after that,
// profiles 3, 4 and 5 come at 30, 40 and 50 ms again (due at k x 10 ms), not 35, 45
// and 55 ms (each counted a period from when the one before came).
TEST_F(Profile_Read_Simul, OneLatePassDoesNotPushTheLaterProfilesLate) {
  ScopedVirtualClock Clock;
  TNy_Timer Timer;
  Paced_At_10_Ms(Clock, Timer);
  constexpr Int64 Ms = 1'000'000, Slack_Ns = 100'000;
  struct TPass {
    int Profile;
    Int64 Comes_At_Ns;  // after the first wait began
    Int64 Work_After_Ns;
  };
  const TPass Passes[] = {{1, 10 * Ms, 15 * Ms}, {2, 25 * Ms, 3 * Ms}, {3, 30 * Ms, 3 * Ms},
                          {4, 40 * Ms, 3 * Ms},  {5, 50 * Ms, 0}};
  Run_Applic::Restart_Simulated_Pace();
  const Int64 T0 = Clock.Now();
  for (const TPass& P : Passes) {
    ASSERT_EQ(1, Run_Applic::Get_Data_Profile()) << "profile " << P.Profile;
    const Int64 At = Clock.Now() - T0;
    EXPECT_GE(At, P.Comes_At_Ns) << "profile " << P.Profile << " came at " << At / 1000 << " us";
    EXPECT_LT(At, P.Comes_At_Ns + Slack_Ns) << "profile " << P.Profile << " came at " << At / 1000 << " us";
    Clock.Advance(P.Work_After_Ns);
  }
  Waiting_Timer = nullptr;
}

}  // namespace
}  // namespace Read_Test
