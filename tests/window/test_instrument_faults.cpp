// The instrument faltering while the operator records, end to end on the virtual
// instruments: failing USB calls and a DSP that falls silent for a while. The
// recording in memory survives, the operator is told what happened, and the
// acquisition goes on by itself once the instrument answers again.
#include <fstream>
#include <tuple>

#include "tests/window/virtual_run_fixture.h"

namespace {

using namespace Orva_Data;

class Instrument_Faults : public Virtual_Run_Fixture {
 protected:
  // Acquiring, the recorder bar at "Record": pressed.
  std::function<bool()> Press_Record() {
    return [this] {
      if (!Acquiring_Since(0) || Btn("Btn_Recorder_Record")->Caption() != "Record") return false;
      Press("Btn_Recorder_Record");
      return true;
    };
  }
};

// Model, failing driver call, failures in a row.
class Usb_Failures : public Instrument_Faults, public ::testing::WithParamInterface<std::tuple<int, const char*, int>> {};

// The first failure comes while a profile is read; the link is reopened and the
// recorder's pause after the recovery restarts the DSP program, where the next
// failures come. Each is recovered in turn, and the recording goes on in a new block.
TEST_P(Usb_Failures, WhileRecordingAreRecoveredAndTheRecordingGoesOn) {
  Model = std::get<0>(GetParam());
  const char* const Call = std::get<1>(GetParam());
  const int Times = std::get<2>(GetParam());
  int Fault_Block = 0, Before = 0;
  Steps = {
      Press_Record(),
      [&] {
        if (!Inside_Run_Acquisition || !Record_future || No_Profile_In_Block < 20) return false;
        Fault_Block = No_Block;
        Before = No_Profile_In_Block - 1;  // records complete in the block
        Bus().Fail(Call, D2xx::FT_IO_ERROR, Times);
        return true;
      },
      [&] {
        // Recording again, in a later block, with some profiles in it.
        return Inside_Run_Acquisition && Pause == 0 && No_Block > Fault_Block && No_Profile_In_Block > 20;
      },
  };
  Run();
  const String Log = Error_Log();
  EXPECT_EQ(Log.find("unexpected error"), String::npos) << Log;
  EXPECT_NE(Log.find("Successfull USB re-initialisation"), String::npos) << Log;
  // The operator was told, and the recording goes on: the bar still offers "Stop" and
  // the new block records (it does not wrap over itself).
  EXPECT_NE(std::find(Messages.begin(), Messages.end(), "The current block will be closed"), Messages.end());
  EXPECT_TRUE(Record_future);
  EXPECT_EQ(Btn("Btn_Recorder_Record")->Caption(), "Stop");
  // The block of the fault kept every record completed before it.
  ASSERT_GE(Fault_Block, 1);
  EXPECT_GE(Block_Info[static_cast<std::size_t>(Fault_Block)].Nb_Profiles, Before) << "block " << Fault_Block;
}

INSTANTIATE_TEST_SUITE_P(Models, Usb_Failures,
                         ::testing::Combine(::testing::Values(3010, 5000), ::testing::Values("FT_Read", "FT_Write"),
                                            ::testing::Values(2, 3)));

}  // namespace

namespace {

using namespace Orva_Data;

class Dsp_Silence : public Instrument_Faults, public ::testing::WithParamInterface<int> {
 protected:
  D2xx::TDsp_Silence& Dsp() {
    if (Bridge) return *Bridge->A;
    return *Board;
  }
};

// The DSP delivers nothing for 3 s of the instrument's time while the operator
// records. The recording stays in memory, in the same block; the operator is told
// once, by a notice; the acquisition goes on by itself when profiles come again,
// without a restart (which would clear the memory).
TEST_P(Dsp_Silence, WhileRecordingTheAcquisitionWaitsAndGoesOnByItself) {
  Model = GetParam();
  const String Notice = "No data from the instrument";
  int Fault_Block = 0, Before = 0, Restarts_Before = 0;
  bool Notice_Seen = false;
  Steps = {
      Press_Record(),
      [&] {
        if (!Inside_Run_Acquisition || !Record_future || No_Profile_In_Block < 20) return false;
        Fault_Block = No_Block;
        Before = No_Profile_In_Block - 1;
        Restarts_Before = Restarts;
        Dsp().Fall_Silent(3000);
        // The instrument's time passes faster while it is silent: its waits run out
        // within a bounded number of passes.
        InstalledVirtualClock()->SetStepPerRead(100'000);
        return true;
      },
      [&] {
        if (Visible("Pnl_Info") && Text("Lbl_Info_Title") == Notice) Notice_Seen = true;
        if (Dsp().Silent() || No_Profile_In_Block < Before + 20) return false;
        InstalledVirtualClock()->SetStepPerRead(1000);
        return true;
      },
  };
  Run();
  const String Log = Error_Log();
  EXPECT_TRUE(Notice_Seen) << Log;
  // One notice for the whole silence, taken off the screen when the profiles came back;
  // no message waited for the operator.
  auto Count = [&](const String& S) {
    int N = 0;
    for (auto At = Log.find(S); At != String::npos; At = Log.find(S, At + 1)) ++N;
    return N;
  };
  EXPECT_EQ(Count("no profile from the instrument"), 1) << Log;
  EXPECT_EQ(Count("delivers profiles again"), 1) << Log;
  EXPECT_FALSE(Visible("Pnl_Info"));
  String Seen;
  for (const String& M : Messages) Seen += M + "; ";
  EXPECT_TRUE(Messages.empty()) << Seen;
  // No restart: the same block goes on recording after the profiles made before.
  EXPECT_EQ(Restarts, Restarts_Before);
  EXPECT_EQ(No_Block, Fault_Block);
  EXPECT_TRUE(Record_future);
  EXPECT_EQ(Btn("Btn_Recorder_Record")->Caption(), "Stop");
  EXPECT_GE(No_Profile_In_Block, Before + 20);
}

INSTANTIATE_TEST_SUITE_P(Models, Dsp_Silence, ::testing::Values(3010, 5000));

}  // namespace

namespace {

using namespace Orva_Data;

// A restart the operator asks for while the DSP is silent: the automatic gain search
// finds no echo and the acquisition stops, paused. The recorder bar then offers only
// the restart, not the buttons of a live acquisition that would do nothing; once the
// DSP delivers again, that restart brings the acquisition back.
TEST_F(Instrument_Faults, AnAcquisitionStoppedByAFailedGainSearchShowsOnlyTheRestart) {
  int Mark = 0;
  Steps = {
      [&] {
        if (!Acquiring_Since(0) || Btn("Btn_Recorder_ClearAll")->Caption() != "Clear and restart") return false;
        EXPECT_EQ(Tgc_Mode, 2);  // automatic gain: the restart searches it
        Mark = Restarts;
        Board->Fall_Silent(600'000);
        InstalledVirtualClock()->SetStepPerRead(100'000);
        Press("Btn_Recorder_ClearAll");
        return true;
      },
      [&] {
        if (Restarts <= Mark || Initialize_In_Progress || !Inside_Run_Acquisition) return false;
        EXPECT_EQ(Pause, -1);
        EXPECT_FALSE(Visible("Btn_Recorder_Pause"));
        EXPECT_FALSE(Visible("Btn_Recorder_Record"));
        EXPECT_FALSE(Visible("Btn_Recorder_Store"));
        EXPECT_TRUE(Visible("Btn_Recorder_ClearAll"));
        EXPECT_EQ(Btn("Btn_Recorder_ClearAll")->Caption(), "Clear and restart");
        EXPECT_NE(std::find(Messages.begin(), Messages.end(), "Check the probe connection"), Messages.end());
        Board->Fall_Silent(0);
        InstalledVirtualClock()->SetStepPerRead(1000);
        Mark = Restarts;
        Press("Btn_Recorder_ClearAll");
        return true;
      },
      [&] { return Acquiring_Since(Mark) && Pause == 0 && Visible("Btn_Recorder_Pause"); },
  };
  Run();
}

}  // namespace

namespace {

using namespace Orva_Data;

// Read failures one after the other while the operator records, each coming once the
// instrument has delivered profiles again since the last recovery: every one is
// recovered, however many there are (only failures with nothing delivered between
// them are a lost link). The acquisition passes end by the failures alone, so only the
// acquisition loop's own count of the profiles it read tells the recovery that the
// link worked again.
class Usb_Failures_Between_Profiles : public Instrument_Faults, public ::testing::WithParamInterface<int> {};

TEST_P(Usb_Failures_Between_Profiles, DriverErrorsBetweenDeliveredProfilesAreEachRecovered) {
  Model = GetParam();
  constexpr int Failures = 5;
  int Failed = 0;
  long Profiles = 0, At_Failure = 0;
  Integer Last_Profile = -1;
  std::size_t Recovered = 0;  // "Recovery from error successfull" seen so far
  auto Count_Profiles = [&] {
    if (No_Profile != Last_Profile) {
      Last_Profile = No_Profile;
      ++Profiles;
    }
  };
  auto Recoveries = [&] {
    return static_cast<std::size_t>(std::count(Messages.begin(), Messages.end(), "The current block will be closed"));
  };
  Steps = {Press_Record(), [&] {
             Count_Profiles();
             Recovered = Recoveries();
             if (Recovered < static_cast<std::size_t>(Failed)) return false;  // the last one not yet recovered
             // The recording goes on (a new block after each recovery) with a few
             // profiles read since the last failure.
             if (!Inside_Run_Acquisition || Pause != 0 || !Record_future || Profiles - At_Failure < 4) return false;
             if (Failed == Failures) return true;
             ++Failed;
             At_Failure = Profiles;
             Bus().Fail("FT_Read", D2xx::FT_IO_ERROR, 1);
             return false;
           }};
  Run();
  const String Log = Error_Log();
  auto Count = [&](const String& S) {
    int N = 0;
    for (auto At = Log.find(S); At != String::npos; At = Log.find(S, At + 1)) ++N;
    return N;
  };
  EXPECT_EQ(Failed, Failures);
  EXPECT_EQ(Count("Successfull USB re-initialisation"), Failures) << Log;
  EXPECT_EQ(Recoveries(), static_cast<std::size_t>(Failures));
  for (const char* Lost : {"ORVA will be closed", "All data will be saved in a file"})
    EXPECT_EQ(std::find(Messages.begin(), Messages.end(), Lost), Messages.end()) << Lost << "\n" << Log;
  EXPECT_EQ(Log.find("USB_Close_and_ReOpen failed"), String::npos) << Log;
  EXPECT_TRUE(Record_future);
  EXPECT_EQ(Btn("Btn_Recorder_Record")->Caption(), "Stop");
}

INSTANTIATE_TEST_SUITE_P(Models, Usb_Failures_Between_Profiles, ::testing::Values(3010, 5000));

}  // namespace
