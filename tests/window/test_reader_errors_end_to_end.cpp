// The model 5000's DSP reports an error during the acquisition (error 2: the reader's
// -206, error 1: the refused gate count -205), end to end on the virtual model 5000,
// single channel. With nothing held the reader's road goes as ever: the transfer
// error's message (a refusal after a fresh boot is retried silently), the last good
// set, a restart. With a recording held (under way, or blocks stopped before "New
// acquisition") the recording stays: the operator is told, the recorder pauses on it
// with "Do store" and no way on, nothing restarts, the memory keeps every record of
// every block, the store writes them under the settings they were recorded with, and
// only then does the acquisition start again.
//
// What each block must hold is known from the time stamps the instrument delivered
// into memory: its n-th profile is stamped n ms, so a block holds consecutive
// milliseconds from its first record to the newest one delivered before the error (or
// before Stop).
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

#include "state/Para_Snapshot.h"
#include "state/Profile_Record.h"
#include "tests/files/recording_reader.h"
#include "tests/window/block_stamps.h"
#include "tests/window/recording_run_fixture.h"

namespace {

using namespace Orva_Data;
namespace RR = Recording_Reader;

// Stamps that follow one another by 1 ms from the first.
bool Consecutive(const std::vector<std::uint32_t>& S) {
  for (std::size_t i = 1; i < S.size(); ++i)
    if (S[i] != S[i - 1] + 10) return false;
  return !S.empty();
}

enum class THeld { Nothing, Recording, Stopped_Blocks };

struct TError_Case {
  int Dsp_Error;  // 2: -206, 1: -205
  THeld Held;
};

class Reader_Error_End_To_End : public Recording_Run_Fixture, public ::testing::WithParamInterface<TError_Case> {};

TEST_P(Reader_Error_End_To_End, ARecordingHeldWaitsForTheStore) {
  const TError_Case C = GetParam();
  Model = 5000;
  const String Title = C.Dsp_Error == 2 ? "Data transfert error" : "To many gates";
  int Mark = 0, Mark_At_Error = 0;
  bool Error_Sent = false;
  std::vector<String> Titles;
  // What the memory held when the reader met the error, block by block, and the
  // settings then in force.
  std::map<int, std::vector<std::uint32_t>> At_Error;
  std::optional<Para_Snapshot::TParameters> Settings_At_Error;
  Integer Block_At_Error = 0;
  std::map<int, int> Counted;  // the memory's count of each block at the store
  bool Settings_Kept_At_Store = false;
  On_Message = [&] {
    Titles.push_back(Text("Lbl_Info_Title"));
    if (!Error_Sent || Settings_At_Error) return;
    Settings_At_Error = Para_Snapshot::TParameters::Now();
    Block_At_Error = No_Block;
    for (int b = 1; b <= No_Block; ++b) At_Error[b] = Delivered_In_Block(b);
  };
  const auto Send_Error = [&] {
    Titles.clear();
    Mark_At_Error = Restarts;
    Error_Sent = true;
    Bridge->A->Produce_Error(C.Dsp_Error);
  };
  Steps = {Blocks_Of(200, Mark)};
  if (C.Held == THeld::Nothing) {
    Steps.push_back([&] {
      if (!Acquiring_Since(Mark) || No_Profile_In_Block < 10) return false;
      Send_Error();
      return true;
    });
    // The reader's road: a restart with the last good set, the live display again.
    Steps.push_back([&] {
      return Restarts > Mark_At_Error && Inside_Run_Acquisition && Execution_Code == 0 && !Show_Info_In_Progress &&
             Pause == 0 && No_Profile > 3;
    });
  } else {
    Steps.push_back(Press_When(
        [&] { return Acquiring_Since(Mark) && Caption("Btn_Recorder_Record") == "Record"; }, "Btn_Recorder_Record"));
    if (C.Held == THeld::Stopped_Blocks) {
      Steps.push_back(Press_When([&] { return Caption("Btn_Recorder_Record") == "Stop" && No_Profile_In_Block >= 10; },
                                 "Btn_Recorder_Record"));
      Steps.push_back(Press_When(
          [&] {
            return Pause != 0 && Caption("Btn_Recorder_Pause") == "New acquisition" && Execution_Code == 0 &&
                   !Show_Info_In_Progress;
          },
          "Btn_Recorder_Pause"));
      Steps.push_back([&] {
        if (Pause != 0 || No_Block != 2 || Execution_Code != 0 || No_Profile_In_Block < 5) return false;
        Send_Error();
        return true;
      });
    } else {
      Steps.push_back([&] {
        if (Caption("Btn_Recorder_Record") != "Stop" || No_Profile_In_Block < 10) return false;
        Send_Error();
        return true;
      });
    }
    // Paused on the recording, "Do store" offered, nothing else to go on with.
    Steps.push_back([&] {
      if (Pause == 0 || Execution_Code != 0 || Show_Info_In_Progress || !Visible("Btn_Recorder_Store")) return false;
      EXPECT_EQ(Restarts, Mark_At_Error) << "the instrument restarted, the recording memory with it";
      EXPECT_EQ(Caption("Btn_Recorder_Store"), "Do store");
      EXPECT_FALSE(Visible("Btn_Recorder_Pause")) << Caption("Btn_Recorder_Pause");
      EXPECT_FALSE(Visible("Btn_Recorder_Record")) << Caption("Btn_Recorder_Record");
      EXPECT_EQ(Uti::Nb_Blocks(), Block_At_Error);
      for (int b = 1; b <= Uti::Nb_Blocks(); ++b) Counted[b] = Block_Info[static_cast<std::size_t>(b)].Nb_Profiles;
      Press("Btn_Recorder_Store");
      return true;
    });
    Steps.push_back([&] {
      if (!Visible("Pnl_Store")) return false;
      Settings_Kept_At_Store = Settings_At_Error && Settings_At_Error->Same_As_Now();
      Store_Mark = Restarts;
      Store_As(Root.path().toStdString(), "held");
      return true;
    });
    // Stored: the acquisition starts again.
    Steps.push_back([&] {
      return !Visible("Pnl_Store") && Acquiring_Since(Store_Mark) && Pause == 0 && Execution_Code == 0;
    });
  }
  Run();
  ASSERT_EQ(Step, Steps.size());

  if (C.Held == THeld::Nothing) {
    // The transfer error is told; a refusal after the boot is retried silently.
    EXPECT_EQ(Titles, C.Dsp_Error == 2 ? std::vector<String>{Title} : std::vector<String>{});
    EXPECT_EQ(No_Block, 1);
    EXPECT_FALSE(Visible("Btn_Recorder_Store"));
    EXPECT_EQ(Caption("Btn_Recorder_Record"), "Record");
    return;
  }
  // Told in both cases, the refusal too: a silent retry would have lost the recording.
  ASSERT_EQ(Titles, std::vector<String>{Title});
  EXPECT_TRUE(Settings_Kept_At_Store) << "the store writes the recording under the settings it was recorded with";
  const int Blocks = C.Held == THeld::Stopped_Blocks ? 2 : 1;
  ASSERT_EQ(Block_At_Error, Blocks);
  const RR::TData_File F = RR::Read_Data_File(Path("held.BDD"), Model);
  ASSERT_TRUE(F.Whole);
  std::map<int, std::vector<std::uint32_t>> Stored;  // block -> stamps, file order
  for (const RR::TRecord& R : F.Profiles) Stored[R.Block].push_back(R.Stamp);
  ASSERT_EQ(Stored.size(), static_cast<std::size_t>(Blocks)) << "the file holds every block";
  for (int b = 1; b <= Blocks; ++b) {
    SCOPED_TRACE(b);
    ASSERT_GE(At_Error[b].size(), 5u);
    EXPECT_EQ(Counted[b], static_cast<int>(At_Error[b].size())) << "the memory's block keeps every record";
    EXPECT_EQ(Stored[b].size(), At_Error[b].size()) << "the file's block holds every record";
    EXPECT_TRUE(Consecutive(Stored[b]));
  }
  // Block 1's stamps are stored from the recording's origin, its first record.
  std::vector<std::uint32_t> From_Origin = At_Error[1];
  for (std::uint32_t& S : From_Origin) S -= At_Error[1].front();
  EXPECT_EQ(Stored[1], From_Origin);
}

INSTANTIATE_TEST_SUITE_P(
    Dsp_Errors, Reader_Error_End_To_End,
    ::testing::Values(TError_Case{2, THeld::Nothing}, TError_Case{2, THeld::Recording},
                      TError_Case{2, THeld::Stopped_Blocks}, TError_Case{1, THeld::Nothing},
                      TError_Case{1, THeld::Recording}, TError_Case{1, THeld::Stopped_Blocks}),
    [](const ::testing::TestParamInfo<TError_Case>& I) {
      const char* Held = I.param.Held == THeld::Nothing     ? "NothingHeld"
                         : I.param.Held == THeld::Recording ? "RecordingRunning"
                                                            : "StoppedBlocksHeld";
      return std::string(I.param.Dsp_Error == 2 ? "Error2_" : "Error1_") + Held;
    });

}  // namespace
