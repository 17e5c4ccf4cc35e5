// A recording stopped by the operator on the virtual model 3010, after the live ring
// has turned round: the review, the memory, the stored file and its exports hold the
// profiles kept from before Record and those recorded until Stop, and nothing else.
// The virtual instrument stamps its n-th profile n ms after its start, so what was
// recorded is known from the time stamps alone: consecutive milliseconds from the
// first pre-recorded profile to the last one delivered before Stop.
#include <algorithm>
#include <cstdint>

#include "pack/Ny_Sliding_Bar.h"
#include "state/Profile_Record.h"
#include "tests/files/recording_reader.h"
#include "tests/window/virtual_run_fixture.h"

namespace {

using namespace Orva_Data;
namespace RR = Recording_Reader;

// The newest time stamp (0.1 ms) among the whole records of block 1: the last profile
// the instrument delivered, wherever the ring put it.
std::uint32_t Newest_Stamp_In_Block_1() {
  const TBlock_Info& I = Block_Info[1];
  std::uint32_t Newest = 0;
  for (const std::uint8_t* P = I.Start_Address; P != nullptr && P + Profile_Record::Min_Record_Length - 1 <= I.End_Address;) {
    const int L = Profile_Record::Get_U16(P);
    if (L < Profile_Record::Min_Record_Length || P + L - 1 > I.End_Address || Profile_Record::Get_U16(P + L - 2) != L)
      break;
    Newest = std::max(Newest, RR::U32(P + L - 12));
    P += L;
  }
  return Newest;
}

struct TStop_Case {
  int Pre_Recorded;
  int Block;
  int Recorded;     // profiles delivered after Record before Stop is pressed
  bool In_Read;     // Stop pressed while a read waits for the instrument (else between reads)
};

class Recorder_Stop : public Virtual_Run_Fixture, public ::testing::WithParamInterface<TStop_Case> {
 protected:
  TRecording_Settings_Kept Kept_Settings;
  String Path(const String& Name) const { return Root.path().toStdString() + "/" + Name; }
  TNy_Sliding_Bar* Bar() { return dynamic_cast<TNy_Sliding_Bar*>(Get("Slide_Bar_Pnl_Recorder")); }
};

TEST_P(Recorder_Stop, TheRecordingHoldsWhatWasRecordedOnly) {
  const TStop_Case C = GetParam();
  int Mark = 0;
  bool Silenced = false;
  std::uint32_t Newest_At_Record = 0, Newest_At_Stop = 0;
  String Review1, Review2, Delta, Status;
  Integer Review_Count = -1;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Pre_Recorded_Nb_Profiles = C.Pre_Recorded;
        Nb_Profiles_Max_In_Block = C.Block;
        Mark = Restarts;
        Post_Command(2);
        return true;
      },
      [&] {
        // The live ring has turned round ("Memory : Full").
        if (!Acquiring_Since(Mark) || !Block_Buffer_Profile_Full || Caption("Btn_Recorder_Record") != "Record")
          return false;
        Newest_At_Record = Newest_Stamp_In_Block_1();
        Press("Btn_Recorder_Record");
        return true;
      },
      [&] {
        if (Caption("Btn_Recorder_Record") != "Stop" ||
            Newest_Stamp_In_Block_1() < Newest_At_Record + 10u * static_cast<unsigned>(C.Recorded))
          return false;
        if (C.In_Read) {
          // The instrument says nothing for a moment: the read waits, and the
          // operator's click comes in that wait.
          if (!Silenced) {
            Board->Fall_Silent(5);
            Silenced = true;
            return false;
          }
          if (Profiles_Completed) return false;
        }
        Newest_At_Stop = Newest_Stamp_In_Block_1();
        Press("Btn_Recorder_Record");
        return true;
      },
      [&] {
        if (Pause == 0 || !Visible("Btn_Recorder_Store")) return false;
        Review1 = Bar()->Cursor1_Txt();
        Review2 = Bar()->Cursor2_Txt();
        Delta = Bar()->Delta_Cursor_Txt();
        Review_Count = Block_Info[1].Nb_Profiles;
        Press("Btn_Recorder_Store");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Store")) return false;
        Mark = Restarts;
        Store_With_Exports(Root.path().toStdString(), "short");
        return true;
      },
      [&] { return !Visible("Pnl_Store") && Acquiring_Since(Mark) && Pause == 0; },
  };
  Run();
  ASSERT_EQ(Step, Steps.size());
  const int Expected = C.Pre_Recorded + static_cast<int>((Newest_At_Stop - Newest_At_Record) / 10);
  const RR::TData_File F = RR::Read_Data_File(Path("short.BDD"), 3010);
  ASSERT_TRUE(F.Whole);
  ASSERT_FALSE(F.Profiles.empty());
  // Consecutive milliseconds, the first recorded profile at the origin.
  std::vector<std::int32_t> Stamps, Wanted;
  for (const RR::TRecord& R : F.Profiles) Stamps.push_back(static_cast<std::int32_t>(R.Stamp));
  for (int i = 0; i < Expected; ++i) Wanted.push_back(10 * (i - C.Pre_Recorded));
  EXPECT_EQ(Stamps, Wanted);
  EXPECT_EQ(Review_Count, Expected);
  EXPECT_EQ(Review1, "1");
  EXPECT_EQ(Review2, std::to_string(Expected));
  EXPECT_EQ(Delta, std::to_string(Expected));
  RR::Check_Exports(Path("short.BDD"), Path("short.ADD"), Path("short_Stat.ADD"), 3010, RR::TMode{}, {1});
  EXPECT_EQ(RR::Value_Lines(RR::Read_Text(Path("short.ADD"))).size(), static_cast<std::size_t>(Expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, Recorder_Stop,
                         ::testing::Values(TStop_Case{0, 100, 30, false}, TStop_Case{0, 100, 30, true},
                                           TStop_Case{20, 300, 60, false}, TStop_Case{20, 300, 60, true},
                                           TStop_Case{20, 300, 1, true}, TStop_Case{0, 100, 98, true},
                                           TStop_Case{0, 100, 1, true}),
                         [](const ::testing::TestParamInfo<TStop_Case>& I) {
                           const TStop_Case& C = I.param;
                           return "Pre" + std::to_string(C.Pre_Recorded) + "_Block" + std::to_string(C.Block) +
                                  "_Recorded" + std::to_string(C.Recorded) + (C.In_Read ? "_StopInRead" : "_StopBetweenReads");
                         });

}  // namespace
