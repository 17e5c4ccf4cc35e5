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
  static D2xx::TVirtual_D2xx& Bus() { return dynamic_cast<D2xx::TVirtual_D2xx&>(D2xx::Backend()); }
  String Error_Log() const {
    std::ifstream In(Prog + "/Error_Log.txt");
    String All;
    for (String Line; std::getline(In, Line);) All += Line + "\n";
    return All;
  }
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
  const auto [M, Call, Times] = GetParam();
  Model = M;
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
