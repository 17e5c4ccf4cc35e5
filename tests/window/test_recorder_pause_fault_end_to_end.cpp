// The instrument link failing around a recorder paused after a full block, end to end
// on every virtual model: a single-beam recording fills its block and the recorder
// pauses; the link then fails (a driver call, or the instrument unplugged and plugged
// back); the operator stores, records again and stores again. Each store writes the
// recording whole, the program goes on, and the second recording is block 1 again,
// as without the fault. The virtual instrument stamps its n-th profile n ms after its
// power-on (10 units of 0.1 ms a profile), so a whole recording holds consecutive
// stamps; the files are read with the test's own reader.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vcl/StdCtrls.h"
#include "tests/files/recording_reader.h"
#include "tests/window/recording_run_fixture.h"

namespace {

using namespace Orva_Data;
namespace RR = Recording_Reader;

constexpr int Block_Size = 60;  // profiles of a block: the recording pauses after them

// What a data file holds: records, their block numbers, their stamps.
struct TStored {
  bool Whole = false;
  std::vector<int> Blocks;
  std::vector<std::uint32_t> Stamps;
};

TStored Stored(const String& Path, int Model) {
  const RR::TData_File F = RR::Read_Data_File(Path, Model);
  TStored S;
  S.Whole = F.Whole;
  for (const RR::TRecord& R : F.Profiles) {
    S.Blocks.push_back(R.Block);
    S.Stamps.push_back(R.Stamp);
  }
  return S;
}

// One recording of a whole block, stored as a recording without a fault stores it:
// block 1 only, Block_Size records, one profile a millisecond from the recording's
// origin (its first record).
void Expect_One_Whole_Block(const TStored& S, const String& What) {
  EXPECT_TRUE(S.Whole) << What;
  EXPECT_EQ(S.Blocks, std::vector<int>(Block_Size, 1)) << What << ": every record in block 1";
  std::vector<std::uint32_t> Consecutive;
  for (int i = 0; i < Block_Size; ++i) Consecutive.push_back(10u * static_cast<std::uint32_t>(i));
  EXPECT_EQ(S.Stamps, Consecutive) << What;
}

class Recorder_Pause_Fault : public Recording_Run_Fixture {
 protected:
  bool Message_Seen(const String& First_Line) const {
    return std::find(Messages.begin(), Messages.end(), First_Line) != Messages.end();
  }

  // Steps: blocks of Block_Size profiles without pre-recording, Record, and once the
  // recorder has paused on the full block, Fault; then "Do store" (as First, after
  // At_Store), Record again, and "Do store" again (as Second). Memory's block count
  // and block 1's count at the second pause go to Blocks_At_Second and In_Block_1.
  void Record_Twice(std::function<void()> Fault, std::function<void()> At_Store = nullptr) {
    auto Mark = std::make_shared<int>(0);
    Steps = {
        [this, Mark] {
          if (!Acquiring_Since(0)) return false;
          Pre_Recorded_Nb_Profiles = 0;
          Nb_Profiles_Max_In_Block = Block_Size;
          *Mark = Restarts;
          Post_Command(2);
          return true;
        },
        [this, Mark] {
          if (!Acquiring_Since(*Mark) || Caption("Btn_Recorder_Record") != "Record") return false;
          Press("Btn_Recorder_Record");
          return true;
        },
        [this, Fault] {
          if (Pause == 0 || !Visible("Btn_Recorder_Store") || !Inside_Run_Acquisition) return false;
          Fault();
          return true;
        },
        [this, At_Store] {
          if (At_Store) At_Store();
          Press("Btn_Recorder_Store");
          return true;
        },
        [this, Mark] {
          if (!Visible("Pnl_Store")) return false;
          *Mark = Restarts;
          Store_Mark = *Mark;
          Store_As(Root.path().toStdString(), "first");
          return true;
        },
        [this, Mark] {
          if (Visible("Pnl_Store") || !Acquiring_Since(*Mark) || Pause != 0 || Show_Info_In_Progress ||
              Caption("Btn_Recorder_Record") != "Record")
            return false;
          Press("Btn_Recorder_Record");
          return true;
        },
        [this] {
          if (Pause == 0 || !Visible("Btn_Recorder_Store")) return false;
          Blocks_At_Second = Uti::Nb_Blocks();
          In_Block_1 = Block_Info[1].Nb_Profiles;
          Press("Btn_Recorder_Store");
          return true;
        },
        [this, Mark] {
          if (!Visible("Pnl_Store")) return false;
          *Mark = Restarts;
          Store_As(Root.path().toStdString(), "second");
          return true;
        },
        [this, Mark] { return !Visible("Pnl_Store") && Acquiring_Since(*Mark) && Pause == 0; },
    };
  }
  int Blocks_At_Second = 0;
  int In_Block_1 = 0;
};

// ---- a failing driver call ----

enum class TWhen {
  Paused,      // armed while the recorder is paused: the call fails at the next use
  First_Read,  // at the first read of the acquisition the store started again
};

struct TCall_Case {
  int Model;
  const char* Call;
  TWhen When;
};

class Call_Fails : public Recorder_Pause_Fault, public ::testing::WithParamInterface<TCall_Case> {};

// Wherever the failure comes after the pause (in the restart after the store, or at
// the first read of the acquisition it started, before one record is in memory), the
// recovery opens no empty block: the next recording is block 1.
TEST_P(Call_Fails, TheNextRecordingIsBlockOneAsWithoutTheFault) {
  const TCall_Case C = GetParam();
  Model = C.Model;
  bool Armed = false;
  Record_Twice([&] {
    if (C.When == TWhen::Paused) {
      Bus().Fail(C.Call, D2xx::FT_IO_ERROR, 1);
      Armed = true;
    }
  });
  if (C.When == TWhen::First_Read)
    Before_Pass = [&] {
      // The first pass after the restart that followed the store.
      if (Armed || Store_Mark == 0 || Restarts <= Store_Mark) return;
      Bus().Fail(C.Call, D2xx::FT_IO_ERROR, 1);
      Armed = true;
    };
  Run();
  ASSERT_EQ(Step, Steps.size());
  ASSERT_TRUE(Armed);
  const String Log = Error_Log();
  EXPECT_NE(Log.find("Successfull USB re-initialisation"), String::npos) << Log;
  if (C.When == TWhen::First_Read) {
    EXPECT_TRUE(Message_Seen("The current block will be closed")) << "recovered during the acquisition\n" << Log;
  }
  EXPECT_FALSE(Message_Seen("All data will be saved in a file")) << Log;
  Expect_One_Whole_Block(Stored(Path("first.BDD"), Model), "the recording stored before the fault");
  EXPECT_EQ(Blocks_At_Second, 1) << "memory holds the second recording alone";
  EXPECT_EQ(In_Block_1, Block_Size);
  Expect_One_Whole_Block(Stored(Path("second.BDD"), Model), "the recording after the fault");
}

INSTANTIATE_TEST_SUITE_P(
    Models, Call_Fails,
    ::testing::Values(TCall_Case{3000, "FT_Read", TWhen::Paused}, TCall_Case{3010, "FT_Write", TWhen::Paused},
                      TCall_Case{4000, "FT_Read", TWhen::Paused}, TCall_Case{4000, "FT_Write", TWhen::Paused},
                      TCall_Case{5000, "FT_Read", TWhen::Paused}, TCall_Case{5000, "FT_Write", TWhen::Paused},
                      TCall_Case{3000, "FT_Write", TWhen::First_Read}, TCall_Case{3010, "FT_Read", TWhen::First_Read},
                      TCall_Case{4000, "FT_Read", TWhen::First_Read}, TCall_Case{4000, "FT_Write", TWhen::First_Read},
                      TCall_Case{5000, "FT_Read", TWhen::First_Read}, TCall_Case{5000, "FT_Write", TWhen::First_Read}),
    [](const ::testing::TestParamInfo<TCall_Case>& I) {
      return "Model" + std::to_string(I.param.Model) + "_" + I.param.Call +
             (I.param.When == TWhen::Paused ? "_WhilePaused" : "_AtFirstReadAfterStore");
    });

// ---- the instrument unplugged and plugged back ----

struct TUnplug_Case {
  int Model;
  int Back_After_ms;
};

class Unplugged_While_Paused : public Recorder_Pause_Fault, public ::testing::WithParamInterface<TUnplug_Case> {};

// The instrument is unplugged while the recorder is paused and plugged back before
// "Do store". Nothing used the link meanwhile: the restart after the store finds it
// gone, reopens it, and the program goes on as after a link lost during the
// acquisition, with no emergency save and nothing recorded lost.
TEST_P(Unplugged_While_Paused, TheStoreKeepsTheRecordingAndTheProgramGoesOn) {
  const TUnplug_Case C = GetParam();
  Model = C.Model;
  Record_Twice(
      [&] {
        const int Back = C.Back_After_ms;
        if (Bridge) {
          Bus().Unplug(Bridge->A);
          Bus().Unplug(Bridge->B);
          Bus().Replug(Bridge->A, 0, Back);
          Bus().Replug(Bridge->B, 1, Back);
        } else {
          Bus().Unplug(Board);
          Bus().Replug(Board, 0, Back);
        }
      },
      // The operator stores once the instrument is back.
      [&] { InstalledVirtualClock()->Advance((static_cast<Int64>(C.Back_After_ms) + 1) * 1'000'000); });
  Run();
  ASSERT_EQ(Step, Steps.size()) << "the program went on";
  const String Log = Error_Log();
  EXPECT_NE(Log.find("Successfull USB re-initialisation"), String::npos) << Log;
  for (const char* Not_Seen : {"All data will be saved in a file", "No profiles found in memory",
                               "ORVA will be closed", "Please note the last operation and contact"})
    EXPECT_FALSE(Message_Seen(Not_Seen)) << Not_Seen << "\n" << Log;
  EXPECT_FALSE(FileExists(Path("Orva_data_After_error.BDD")));
  EXPECT_FALSE(FileExists(Prog + "/Orva_data_After_error.BDD"));
  Expect_One_Whole_Block(Stored(Path("first.BDD"), Model), "the recording stored after the unplug");
  EXPECT_EQ(Blocks_At_Second, 1);
  EXPECT_EQ(In_Block_1, Block_Size);
  Expect_One_Whole_Block(Stored(Path("second.BDD"), Model), "the recording after the instrument came back");
}

INSTANTIATE_TEST_SUITE_P(Models, Unplugged_While_Paused,
                         ::testing::Values(TUnplug_Case{3000, 500}, TUnplug_Case{3010, 4000}, TUnplug_Case{4000, 500},
                                           TUnplug_Case{4000, 4000}, TUnplug_Case{5000, 500},
                                           TUnplug_Case{5000, 4000}),
                         [](const ::testing::TestParamInfo<TUnplug_Case>& I) {
                           return "Model" + std::to_string(I.param.Model) + "_BackAfter" +
                                  std::to_string(I.param.Back_After_ms) + "ms";
                         });

// ---- faults piled up in the restart after the store ----

struct TPiled_Case {
  int Model;
  int Failing_Writes;  // in a row, each at the next write
  int Dropped_Reads;   // reads that find no device, after those writes
};

class Faults_Piled_Up : public Recorder_Pause_Fault, public ::testing::WithParamInterface<TPiled_Case> {};

// While the recorder is paused the link is not used: a write that will fail and a
// link that will drop (two reads finding no device) both wait for the restart after
// the store, one after the other. Each is cured by a reopen, after which the restart
// gets further: the program goes on as after one fault, nothing lost and no
// "Lost of USB connection". (Models 3000 and 3010: the reopen of the models 4000 and
// 5000 writes to the bridge itself, and meets the failures in its own attempts.)
TEST_P(Faults_Piled_Up, EachFaultCuredByAReopenLetsTheProgramGoOn) {
  const TPiled_Case C = GetParam();
  Model = C.Model;
  Record_Twice([&] {
    Bus().Fail("FT_Write", D2xx::FT_IO_ERROR, C.Failing_Writes);
    Bus().Fail("FT_Read", D2xx::FT_DEVICE_NOT_FOUND, C.Dropped_Reads);
  });
  Run();
  ASSERT_EQ(Step, Steps.size()) << "the program went on";
  const String Log = Error_Log();
  for (const char* Not_Seen : {"Lost of USB connection", "All data will be saved in a file", "ORVA will be closed"})
    EXPECT_FALSE(Message_Seen(Not_Seen)) << Not_Seen << "\n" << Log;
  EXPECT_EQ(Log.find("USB_Close_and_ReOpen failed"), String::npos) << Log;
  Expect_One_Whole_Block(Stored(Path("first.BDD"), Model), "the recording stored before the faults");
  EXPECT_EQ(Blocks_At_Second, 1);
  EXPECT_EQ(In_Block_1, Block_Size);
  Expect_One_Whole_Block(Stored(Path("second.BDD"), Model), "the recording after the faults");
}

INSTANTIATE_TEST_SUITE_P(Models, Faults_Piled_Up,
                         ::testing::Values(TPiled_Case{3010, 3, 2}, TPiled_Case{3000, 3, 2},
                                           TPiled_Case{3010, 2, 2}),
                         [](const ::testing::TestParamInfo<TPiled_Case>& I) {
                           return "Model" + std::to_string(I.param.Model) + "_" +
                                  std::to_string(I.param.Failing_Writes) + "Writes_" +
                                  std::to_string(I.param.Dropped_Reads) + "DroppedReads";
                         });

}  // namespace
