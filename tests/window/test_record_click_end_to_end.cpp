// A click on "Record" while the multiplexer starts, end to end on the virtual model
// 3010: sequential multiplexing of channels 1, 2 and 3, "Enable multiplexer", and one
// click on the recorder bar's "Record" at a pump point of the start, from the one
// after "Enable multiplexer" to the first profile of the run. Wherever it comes, the
// recording starts: the multiplexer records its sequences from the first channel and
// the recorder pauses after the last one, ready to store.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/execute.h"
#include "state/Parameter.h"
#include "tests/window/virtual_run_fixture.h"

namespace {

using namespace Orva_Data;

class Record_Click_End_To_End : public Virtual_Run_Fixture {
 protected:
  void TearDown() override {
    Execute::Links.On_Command = [](Integer) {};
    Virtual_Run_Fixture::TearDown();
  }

  // The operator's set-up: channels 1, 2 and 3 out of the assisted mode, included with
  // five profiles each, Sequences sequences rolling over; then, once acquiring,
  // "Enable multiplexer" from its menu.
  void Enable_Multiplexer(Integer Sequences) {
    Steps = {
        [this, Sequences] {
          if (!Acquiring_Since(0)) return false;
          Assisted_Mode = false;
          for (int Ch : {1, 2, 3}) Parameter::Write_Para_Slot(Ch, 1, 0);
          Mpx_Mode &= ~Integer(15 << 16);
          Mpx_Mode &= ~Integer(1);  // the sequences roll over until Record
          Mpx_Nb_Sequences = Sequences;
          Panels::Enter_Menu(10);
          for (int Ch : {1, 2, 3}) {
            if (Ch > 1 && !Uti::Channel_Is_Included(Ch)) Press("Btn_Mpx_Channel_Use" + IntToStr(Ch));
            Type("Btn_Mpx_Nb_Profiles", Profiles);
          }
          EXPECT_EQ(Included(), (std::vector<int>{1, 2, 3}));
          Mark = Restarts;
          return true;
        },
        [this, Enable = Multiplexer_Enabled(Mark)] {
          if (!Enable()) return false;
          Enabled_At = Pumps;
          // The dispatcher's steps from here on: the start's own, and what follows it.
          Execute::Links.On_Command = [this](Integer Code) { Commands.push_back(Code); };
          return true;
        },
    };
  }
  static std::vector<int> Included() {
    std::vector<int> Ch;
    for (int i = 1; i <= 10; ++i)
      if (Uti::Channel_Is_Included(i)) Ch.push_back(i);
    return Ch;
  }
  // The multiplexer's run has begun: its first profile is read.
  static bool Run_Begun() {
    return (Mpx_Mode & 2) != 0 && Inside_Run_Acquisition && !Stored_Records().empty() && No_Profile > 1;
  }
  // The channels of the records the blocks hold, block after block: each block's
  // count of records from its start, each record as long as its length word says.
  static std::vector<int> Recorded_Channels() {
    std::vector<int> Ch;
    for (std::size_t B = 1; B < Block_Info.size() && Block_Info[B].Start_Address != nullptr; ++B) {
      const std::uint8_t* P = Block_Info[B].Start_Address;
      for (Integer n = 0; n < Block_Info[B].Nb_Profiles; ++n) {
        const std::uint16_t L = Profile_Record::Get_U16(P);
        if (L < 16 || P + (L - 1) > Block_Info[B].End_Address) {
          ADD_FAILURE() << "block " << B << " record " << n + 1 << " of length " << L;
          return Ch;
        }
        Ch.push_back(Uti::Get_No_Channel_In_Profile(P));
        P += L;
      }
    }
    return Ch;
  }
  String Bar() {
    String S;
    for (const char* B : {"Btn_Recorder_Pause", "Btn_Recorder_Record", "Btn_Recorder_Store", "Btn_Recorder_ClearAll",
                          "Btn_Recorder_RemoveBlock"})
      S += (S.empty() ? "" : "/") + (Visible(B) ? Caption(B) : String("-"));
    return S;
  }

  // Profiles of each channel in a sequence.
  static constexpr int Profiles = 5;
  // Far more pump points than the start and a few sequences take (about one a profile).
  static constexpr int Max_Points_To_Record = 2000;
  int Mark = 0;
  int Enabled_At = 0;
  std::vector<Integer> Commands;
};

// The pump points of the start are found first (they include those of the
// dispatcher's multiplexer start itself: the menu it closes handles the pending
// messages); then, for each of them, a program of its own gets the click there.
TEST_F(Record_Click_End_To_End, RecordClickedAtAnyPumpPointOfTheMultiplexerStartRecords) {
  constexpr Integer Sequences = 2;
  // The start: the pump points after "Enable multiplexer" up to the run's first profile,
  // and which of them come while the dispatcher carries the start out.
  std::vector<int> Points;
  std::vector<bool> In_Dispatcher;
  Enable_Multiplexer(Sequences);
  Steps.push_back([&] {
    if (Pumps <= Enabled_At) return false;
    Points.push_back(Pumps - Enabled_At);
    In_Dispatcher.push_back(!Inside_Run_Acquisition && Commands == std::vector<Integer>{5});
    return Run_Begun();
  });
  Run();
  ASSERT_EQ(Step, Steps.size());
  ASSERT_FALSE(Points.empty());
  EXPECT_NE(std::find(In_Dispatcher.begin(), In_Dispatcher.end(), true), In_Dispatcher.end())
      << "no pump point inside the dispatcher's multiplexer start";

  for (std::size_t i = 0; i < Points.size(); ++i) {
    const int Point = Points[i];
    SCOPED_TRACE("the click at pump point " + std::to_string(Point) + " of the start" +
                 (In_Dispatcher[i] ? " (inside the dispatcher's start)" : ""));
    TearDown();
    SetUp();
    // A program of its own: no configuration the last one left.
    Fresh_Program_Directory("prog_" + std::to_string(Point));
    SetUserDataDirectory(Root.path().toStdString() + "/user_" + std::to_string(Point));
    Commands.clear();
    Enable_Multiplexer(Sequences);
    Steps.insert(Steps.end(), {
        [this, Point] {
          if (Pumps < Enabled_At + Point) return false;
          EXPECT_TRUE(Visible("Pnl_Recorder"));
          EXPECT_TRUE(Visible("Btn_Recorder_Record"));
          EXPECT_EQ(Caption("Btn_Recorder_Record"), "Record");
          Click("Btn_Recorder_Record");
          EXPECT_EQ(Execution_Code, 28);
          return true;
        },
        // Recording: the sequences stop after the last one, the bar offers only the
        // way back to the start of the multiplexer. A click that was lost leaves the
        // sequences rolling over: the run ends there.
        [this, Point] {
          if (Run_Begun() && Execution_Code == 0 && Record_future) {
            EXPECT_NE(Mpx_Mode & 1, 0);
            EXPECT_EQ(Bar(), "-/-/-/Clear and restart/-");
            return true;
          }
          if (Pumps - (Enabled_At + Point) < Max_Points_To_Record) return false;
          ADD_FAILURE() << "no recording " << Max_Points_To_Record << " pump points after the click; the bar "
                        << Bar();
          Execution_Code = 1;
          return true;
        },
        // The last sequence done, the recorder pauses with the recording to store.
        [this, Sequences] {
          if (Pause == 0 || !Visible("Btn_Recorder_Store")) return false;
          EXPECT_EQ(Caption("Btn_Recorder_Store"), "Do store");
          // The sequences from the first channel, each of its five profiles per channel.
          std::vector<int> Sequence;
          for (int Ch : {1, 2, 3}) Sequence.insert(Sequence.end(), Profiles, Ch);
          std::vector<int> Expected;
          for (Integer n = 0; n < Sequences; ++n) Expected.insert(Expected.end(), Sequence.begin(), Sequence.end());
          EXPECT_EQ(Recorded_Channels(), Expected);
          return true;
        },
    });
    Pump_Budget = 20000;
    Run();
    // The click was carried out as the operator's command, once.
    EXPECT_EQ(std::count(Commands.begin(), Commands.end(), 28), 1);
  }
}

}  // namespace
