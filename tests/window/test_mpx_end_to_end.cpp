// The multiplexer and the artefact search end to end: the program starts on a
// virtual model 3010, acquires, and the operator's actions are scripted at the
// pump points of the acquisition: channels 1 and 3 included, "Enable multiplexer",
// the stop panel from the menu, the stored profiles alternating between the two
// channels, "Disable multiplexer", then Tools > "Search artefacts" over the running
// acquisition.
#include <algorithm>
#include <cmath>
#include <random>

#include "files/Disk.h"
#include "files/Disk_Read.h"
#include "engine/Kel_Init_Graph.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Value_Button.h"
#include "state/Parameter.h"
#include "tests/files/recording_reader.h"
#include "tests/window/delivered_profiles.h"
#include "tests/window/virtual_run_fixture.h"

namespace {

using namespace Orva_Data;

class Mpx_End_To_End : public Virtual_Run_Fixture {
 protected:
  // The operator's set-up, as the first steps: no assisted mode on the channels to
  // be multiplexed, Sequences sequences (rolling over or stopping after the last),
  // channels 1 and 3 included with Profiles profiles each, the sequence starting with
  // channel 1; then "Enable multiplexer".
  // The first step: acquiring, Channels taken out of the assisted mode (which a
  // multiplexer refuses) and Also done, then a reconfiguration.
  std::function<bool()> Out_Of_Assisted_Mode(std::vector<int> Channels, std::function<void()> Also = [] {}) {
    return [this, Channels, Also] {
      if (!Acquiring_Since(0)) return false;
      Assisted_Mode = false;
      for (int Ch : Channels) Parameter::Write_Para_Slot(Ch, 1, 0);
      Also();
      Mark = Restarts;
      Post_Command(2);
      return true;
    };
  }
  void Start_Multiplexer(Integer Sequences, bool Roll_Over, int Profiles = 5) {
    Steps = {
        Out_Of_Assisted_Mode({1, 3},
                             [Sequences, Roll_Over] {
                               Mpx_Mode &= ~Integer(15 << 16);
                               Mpx_Nb_Sequences = Sequences;
                               Mpx_Mode = Roll_Over ? Mpx_Mode & ~Integer(1) : Mpx_Mode | 1;
                             }),
        [this, Profiles] {
          if (!Acquiring_Since(Mark)) return false;
          Panels::Enter_Menu(10);
          EXPECT_EQ(Btn("Btn_Menu_Mpx")->Caption(), "Mpx Mode");
          EXPECT_TRUE(Visible("Pnl_Mpx"));
          Type("Btn_Mpx_Nb_Profiles", Profiles);
          if (!Uti::Channel_Is_Included(3)) Press("Btn_Mpx_Channel_Use3");
          EXPECT_EQ(Current_Channel, 3);
          Type("Btn_Mpx_Nb_Profiles", Profiles);
          EXPECT_EQ(Execution_Code, 2);
          Mark = Restarts;
          return true;
        },
        [this] {
          if (!Acquiring_Since(Mark)) return false;
          EXPECT_TRUE(Uti::Channel_Is_Included(1));
          EXPECT_TRUE(Uti::Channel_Is_Included(3));
          Messages.clear();
          Press("Btn_Mpx_Run");
          EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? "" : Messages[0]);
          EXPECT_EQ(Execution_Code, 5);
          Mark = Restarts;
          return true;
        },
    };
  }
  // After the run: the stored files of Base beside the reader's, and the statistics
  // blocks of channels 1 and 3 in turn.
  void Check_Stored(const String& Base) {
    ASSERT_EQ(Step, Steps.size());
    End_Window();
    const String B = Root.path().toStdString() + "/" + Base;
    Recording_Reader::Check_Exports(ResolvePath(B + ".BDD"), ResolvePath(B + ".ADD"), ResolvePath(B + "_Stat.ADD"),
                                    Model, Recording_Reader::TMode{}, {1, 3});
    std::vector<int> Channels;
    for (const auto& Part : Recording_Reader::Parse_Stat_File(Recording_Reader::Read_Text(ResolvePath(B + "_Stat.ADD"))).Parts)
      for (const auto& S : Part.second) Channels.push_back(S.Channel);
    ASSERT_FALSE(Channels.empty());
    for (std::size_t i = 0; i < Channels.size(); ++i) EXPECT_EQ(i % 2 ? 3 : 1, Channels[i]) << i;
  }
  int Mark = 0;
};

// Three sequences of five profiles of channel 1, then five of channel 3, recorded
// and stored with the exports: each block's statistics for both channels, every
// number as a reader of the binary file works it out.
TEST_F(Mpx_End_To_End, SequentialRecordingGivesTheNumbersOfEveryChannel) {
  Start_Multiplexer(3, false);
  Record_Sequences_Then_Store_With_Exports("sequential", [] { return true; });
  Run();
  Check_Stored("sequential");
  // The file read back and stored again with its exports: the same numbers.
  Data_Read_Directory = Data_Write_Directory = Root.path().toStdString();
  Last_Used_FileName = "sequential";
  ASSERT_EQ(0, Disk::Read_Measure(0));
  Last_Used_FileName = "again";
  Record_Format = 7;
  ASSERT_EQ(0, Disk::Record_Measure());
  Check_Stored("again");
}

// The model 4000's simultaneous acquisition of channels 1 and 3 (one profile of each
// a cycle), recorded and stored with the exports.
TEST_F(Mpx_End_To_End, SimultaneousRecordingGivesTheNumbersOfEveryChannel) {
  Model = 4000;
  Fresh_Program_Directory("prog_4000_simultaneous_numbers");
  Start_Multiplexer(3, false);
  Steps.resize(2);
  Steps.insert(Steps.end(), {
      [this] {
        if (!Acquiring_Since(Mark)) return false;
        Panels::Enter_Menu(10);
        Press_To("Btn_Mpx_Simultaneous", true);
        Press("Btn_Mpx_SamePara_All");
        Mark = Restarts;
        return true;
      },
      [this] {
        if (!Acquiring_Since(Mark)) return false;
        Panels::Enter_Menu(10);
        Messages.clear();
        Press("Btn_Mpx_Run");
        EXPECT_TRUE(Messages.empty()) << Messages[0];
        return true;
      },
  });
  Record_Sequences_Then_Store_With_Exports("simultaneous", [] { return true; });
  Run();
  Check_Stored("simultaneous");
}

TEST_F(Mpx_End_To_End, MultiplexerOnTwoChannelsThenArtefactSearch) {
  Integer Before = 0, Reached = 0;
  Start_Multiplexer(100, true);
  Steps.insert(Steps.end(), {
      [&] {
        if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || Stored_Channels().size() < 24) return false;
        EXPECT_FALSE(Visible("Pnl_Mpx"));
        EXPECT_EQ(Btn("Btn_Menu_Mpx")->Tag_Str(), "Pnl_Mpx_Off");
        // The menu the start came from closed with its stop panel (the pointer is
        // not on it).
        EXPECT_EQ(Flg_Menu.NoMenu, 0) << "the multiplexer menu stayed open after the start";
        EXPECT_FALSE(Visible("Pnl_Mpx_Off"));
        Panels::Enter_Menu(10);
        EXPECT_TRUE(Visible("Pnl_Mpx_Off"));
        EXPECT_TRUE(Btn("Btn_Menu_Tools")->Disabled());
        // Runs of five records of one channel, then five of the other.
        const std::vector<int> Ch = Stored_Channels();
        int Runs = 0;
        for (std::size_t i = 0; i < Ch.size(); ++i) {
          EXPECT_TRUE(Ch[i] == 1 || Ch[i] == 3) << i;
          if (i > 0 && Ch[i] != Ch[i - 1]) ++Runs;
        }
        EXPECT_GE(Runs, 3);
        Mark = Restarts;
        Press("Btn_Mpx_Off");
        EXPECT_EQ(Execution_Code, 2);
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || (Mpx_Mode & 2) != 0) return false;
        EXPECT_EQ(Current_Channel, 1);
        EXPECT_FALSE(Visible("Pnl_Mpx_Off"));
        EXPECT_EQ(Btn("Btn_Menu_Mpx")->Tag_Str(), "Pnl_Mpx");
        EXPECT_FALSE(Btn("Btn_Menu_Tools")->Disabled());
        Panels::Leave_Current_Menu();
        // Tools > "Search artefacts".
        Panels::Enter_Menu(8);
        EXPECT_TRUE(Visible("Btn_Artefact_Search"));
        Mark = Restarts;
        Press("Btn_Artefact_Search");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        EXPECT_TRUE(Visible("Pnl_Artefact_Search"));
        EXPECT_EQ(Measured_Data, 1);
        Before = Prf_Periode_us;
        Press("Btn_Artefact_Search_Start");
        EXPECT_TRUE(Prf_Periode_us_Sweep_Mode);
        return true;
      },
      [&] {
        // The acquisition moves the period step by step.
        if (Prf_Periode_us == Before || !Inside_Run_Acquisition) return false;
        EXPECT_TRUE(Visible("Lbl_Prf_Sweep_Value"));
        EXPECT_EQ(Text("Lbl_Prf_Sweep_Value"), IntToStr(Prf_Periode_us) + " us");
        Reached = Prf_Periode_us;
        Mark = Restarts;
        Press("Btn_Artefact_Search_Keep");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        EXPECT_FALSE(Visible("Pnl_Artefact_Search"));
        EXPECT_FALSE(Prf_Periode_us_Sweep_Mode);
        EXPECT_TRUE(Force_Prf);
        EXPECT_EQ(Prf_Periode_us, Reached);
        EXPECT_EQ(Measured_Data, 0);  // the display of before the search
        return true;
      },
  });
  Run();
}

// One sequence and roll-over: the memory holds exactly one sequence (ten records)
// and the sequences go on overwriting it, so the block always holds the latest ten
// profiles: in time order consecutive, in runs of five of one channel (the DSP,
// started with the multiplexer, asks for the next channel on every fifth profile
// of its run; its profile clock counts on from before that start).
TEST_F(Mpx_End_To_End, OneSequenceRollsOverAndKeepsTheLatest) {
  Start_Multiplexer(1, true);
  long long First_Oldest = -1;
  int Seen = 0;
  // The profile numbers (time stamps in 0.1 ms are ten per profile) of the block's
  // records in time order, checked; the oldest one.
  auto Check_Block = [&] {
    const std::uint8_t* Start = Block_Info[1].Start_Address;
    EXPECT_EQ(Block_Info[1].End_Address - Start + 1, 10 * Nbytes_By_Profile);
    EXPECT_EQ(Block_Info[2].Start_Address, nullptr);
    EXPECT_EQ(No_Block, 1);
    std::vector<std::pair<long long, int>> R;  // profile number, channel
    for (int i = 0; i < 10; ++i) {
      const std::uint8_t* P = Start + i * Nbytes_By_Profile;
      R.push_back({std::llround(Uti::Read_Time_Stamp(P)), Uti::Get_No_Channel_In_Profile(P)});
    }
    std::sort(R.begin(), R.end());
    // The first change of channel in the block sets the phase of the runs.
    long long Change = -1;
    for (std::size_t i = 1; i < R.size() && Change < 0; ++i)
      if (R[i].second != R[i - 1].second) Change = R[i].first;
    EXPECT_GE(Change, 0);
    for (std::size_t i = 1; i < R.size(); ++i) {
      EXPECT_EQ(R[i].first, R[i - 1].first + 1) << i;
      EXPECT_EQ(R[i].second != R[i - 1].second, (R[i].first - Change) % 5 == 0) << i;
      EXPECT_TRUE(R[i].second == 1 || R[i].second == 3);
    }
    return R[0].first;
  };
  Steps.insert(Steps.end(), {
      [&] {
        if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || !Block_Buffer_Profile_Full) return false;
        First_Oldest = Check_Block();
        return true;
      },
      [&] {
        // Some sequences later the block holds newer records.
        if (++Seen < 40) return false;
        EXPECT_GT(Check_Block(), First_Oldest + 20);
        EXPECT_TRUE(Block_Buffer_Profile_Full);
        EXPECT_EQ(Execution_Code, 0);
        return true;
      },
  });
  Run();
}

// The memory full at the end of a sequence (after a failing read, say, the blocks no
// longer match the area): "No more memory space available", then the store panel,
// and the recorder bar goes while the panel asks where to store: it no longer
// offers "Clear and restart" beside it. The store given up, the sequences go on and
// the bar is back.
TEST_F(Mpx_End_To_End, MemoryFullDuringASequenceHidesTheRecorderBarForTheStore) {
  Start_Multiplexer(3, false);
  bool Bar_Shown_With_Store = true;
  Steps.insert(Steps.end(), {
      [&] {
        if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || No_Block != 1 || No_Profile_In_Block < 2) return false;
        EXPECT_TRUE(Visible("Pnl_Recorder"));
        Messages.clear();
        // No room after the sequence being acquired.
        Ptr_Mem_Pro_Max = Block_Info[1].End_Address;
        return true;
      },
      [&] {
        if (!Visible("Pnl_Store")) return false;
        EXPECT_EQ(Messages, std::vector<String>{"No more memory space available"});
        Bar_Shown_With_Store = Visible("Pnl_Recorder");
        Press("Btn_Pnl_Store_Cancel");
        return true;
      },
      // The store given up, the sequences go on: the bar is back with its buttons.
      [&] {
        if (Visible("Pnl_Store") || !Visible("Pnl_Recorder") || !Inside_Run_Acquisition) return false;
        EXPECT_NE(Mpx_Mode & 2, 0);
        EXPECT_EQ(Caption("Btn_Recorder_Record"), "Record");
        EXPECT_TRUE(Visible("Btn_Recorder_Record"));
        return true;
      },
  });
  Run();
  EXPECT_FALSE(Bar_Shown_With_Store) << "the recorder bar beside the store panel";
}

}  // namespace

namespace {

// The instrument answers every request in time: "Enable multiplexer" on channels 1
// and 3, then, the multiplexer off, a whole PRF sweep of the artefact search (the
// large range swept fast: up from its start to its end and back down to its start,
// one restart of the DSP program per period) give no "Incoherent set of parameters"
// and leave no time-out in the error log.
TEST_F(Mpx_End_To_End, MultiplexerStartAndAWholeSweepAnswerInTime) {
  Integer Low = 0, High = 0, Last = 0;
  bool Top_Reached = false;
  int Periods = 0;
  Start_Multiplexer(100, true);
  Steps.insert(Steps.end(), {
      [&] {
        if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || Stored_Channels().size() < 12) return false;
        EXPECT_TRUE(Messages.empty()) << Messages[0];
        Mark = Restarts;
        Press("Btn_Mpx_Off");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || (Mpx_Mode & 2) != 0) return false;
        Panels::Enter_Menu(8);
        Mark = Restarts;
        Press("Btn_Artefact_Search");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        Press("Btn_SweepPRF_Range_Large");
        Press("Btn_SweepPRF_Time_Fast");
        Press("Btn_Artefact_Search_Start");
        EXPECT_TRUE(Prf_Periode_us_Sweep_Mode);
        return true;
      },
      [&] {
        // The sweep's limits, once it runs.
        if (!Prf_Periode_us_Sweep_Mode || Prf_Search_Arte_Inc <= 0 || !Inside_Run_Acquisition) return false;
        Low = Prf_Search_Arte_Start;
        High = Prf_Search_Arte_End;
        EXPECT_LT(Low, High);
        return true;
      },
      [&] {
        // Up to the end, then back down to the start.
        if (Prf_Periode_us != Last) ++Periods, Last = Prf_Periode_us;
        // The increment changes sign at each end of the sweep.
        const double Step = std::fabs(Prf_Search_Arte_Inc);
        if (Prf_Periode_us + Step > High) Top_Reached = true;
        if (!Top_Reached || Prf_Periode_us - Step >= Low || !Inside_Run_Acquisition) return false;
        EXPECT_TRUE(Messages.empty()) << Messages[0];
        Mark = Restarts;
        Press("Btn_Artefact_Search_Exit");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        EXPECT_FALSE(Prf_Periode_us_Sweep_Mode);
        return true;
      },
  });
  Run();
  EXPECT_GE(Periods, 4);
  EXPECT_TRUE(Messages.empty()) << Messages[0];
  std::ifstream Log(Prog + "/Error_Log.txt");
  for (String Line; std::getline(Log, Line);) EXPECT_EQ(Line.find("-203"), String::npos) << Line;
}

}  // namespace

namespace {

// Model 4000: "Simultaneous acquisition" chosen, and "Enable multiplexer" refused
// because channels 1 and 3 differ: the refused start drops the choice, and the panel
// shows it off. Channel 1's parameters applied to both, the choice made again, the
// simultaneous acquisition starts, and the program ends while it runs.
// At the next start the choice is still there: the panel shows it on, and "Enable
// multiplexer" starts the simultaneous acquisition again, not a sequence.
TEST_F(Mpx_End_To_End, SimultaneousAcquisitionComesBackAfterARestart) {
  Model = 4000;
  Fresh_Program_Directory("prog_4000_simultaneous");
  Start_Multiplexer(1, true);
  Steps.resize(2);
  Steps.insert(Steps.end(), {
      [this] {
        if (!Acquiring_Since(Mark)) return false;
        Panels::Enter_Menu(10);
        Press_To("Btn_Mpx_Simultaneous", true);
        Messages.clear();
        Press("Btn_Mpx_Run");
        EXPECT_EQ(Messages.size(), 1u);
        EXPECT_NE(Execution_Code, 5);
        EXPECT_EQ(Mpx_Mode & (1 << 30), 0) << "the choice after a refused start";
        Press("Btn_Mpx_SamePara_All");
        Mark = Restarts;
        return true;
      },
      [this] {
        if (!Acquiring_Since(Mark)) return false;
        Panels::Enter_Menu(10);
        EXPECT_EQ(Btn("Btn_Mpx_Simultaneous")->Status(), Btn_Off);
        Press_To("Btn_Mpx_Simultaneous", true);
        Messages.clear();
        Press("Btn_Mpx_Run");
        EXPECT_EQ(Execution_Code, 5);
        EXPECT_TRUE(Messages.empty()) << Messages[0];
        return true;
      },
      [] { return (Mpx_Mode & 2) != 0 && Inside_Run_Acquisition && Uti::Mpx_Simultaneous(); },
  });
  Run();
  ASSERT_EQ(Step, Steps.size());
  Messages.clear();
  Steps = {
      [this] {
        if (!Acquiring_Since(0)) return false;
        EXPECT_NE(Mpx_Mode & (1 << 30), 0);
        Panels::Enter_Menu(10);
        EXPECT_EQ(Btn("Btn_Mpx_Simultaneous")->Status(), Btn_On);
        Mark = Restarts;
        Press("Btn_Mpx_Run");
        EXPECT_EQ(Execution_Code, 5);
        return true;
      },
      [this] {
        if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition) return false;
        EXPECT_TRUE(Uti::Mpx_Simultaneous());
        EXPECT_TRUE(Messages.empty()) << Messages[0];
        return true;
      },
  };
  Run();
}

}  // namespace

namespace {

// Model 4000, simultaneous acquisition on channels 1, 2 and 3 whose gate counts
// differ (200, 200 and 100 gates over the same first gate and spacing), all three
// in one plot set. Live, then recorded, stored and played back from the program's
// file panel, each channel is drawn as a curve of its own: in its channel colour,
// over its own gates (the 100-gate channel reaches half the depth of the others),
// on the plot's common axes.
class Simultaneous_Display : public Mpx_End_To_End {
 protected:
  static constexpr int Gates[4] = {0, 200, 200, 100};
  void SetUp() override {
    Mpx_End_To_End::SetUp();
    Model = 4000;
    Fresh_Program_Directory("prog_4000_display");
  }
  // The three channels' curves as drawn on plot 1; false (with a failure) when a
  // channel has none.
  void Check_Curves(const char* When) {
    SCOPED_TRACE(When);
    TKel_Plot* G = Profil_Plot[1];
    ASSERT_NE(G, nullptr);
    std::vector<int> Records, Plot_Curves;
    double Extent[4] = {0, 0, 0, 0};
    for (int Ch = 1; Ch <= 3; ++Ch) {
      SCOPED_TRACE(::testing::Message() << "channel " << Ch);
      const int F = First_Orva_Curve[Ch];
      ASSERT_TRUE(F >= 1 && F <= Kel_Init_Graph::Nb_Orva_Curves);
      const TOrva_Curves& C = Orva_Curves[F];
      EXPECT_EQ(C.Channel, Ch);
      EXPECT_EQ(C.Color, Color_Channel[Ch]);
      EXPECT_EQ(C.Nb_Values, Gates[Ch]);
      EXPECT_EQ(C.Kel_Plot, G);
      EXPECT_EQ(C.Status & 3u, 3u) << "in use and drawn";
      Records.push_back(F);
      Plot_Curves.push_back(C.No_Curve_Kel_Plot);
      ASSERT_TRUE(C.No_Curve_Kel_Plot >= 1 && C.No_Curve_Kel_Plot <= ::Kel_Plot::Nb_Max_Curves);
      const ::Kel_Plot::TXY_Curve& K = G->XY_Curves[C.No_Curve_Kel_Plot];
      EXPECT_EQ(K.Color, Color_Channel[Ch]);
      EXPECT_EQ(K.Nb_Points, Gates[Ch]) << "every gate of the channel lies on the depth axis";
      if (K.Nb_Points > 1) Extent[Ch] = K.XY_Pixels[K.Nb_Points].X - K.XY_Pixels[1].X;
    }
    std::sort(Records.begin(), Records.end());
    EXPECT_EQ(std::unique(Records.begin(), Records.end()), Records.end()) << "one record a channel";
    std::sort(Plot_Curves.begin(), Plot_Curves.end());
    EXPECT_EQ(std::unique(Plot_Curves.begin(), Plot_Curves.end()), Plot_Curves.end()) << "one plot curve a channel";
    EXPECT_NE(Color_Channel[1], Color_Channel[2]);
    EXPECT_NE(Color_Channel[2], Color_Channel[3]);
    // Same first gate and spacing: the spans of the drawn gates stand as 99 to 199.
    ASSERT_GT(Extent[1], 0);
    EXPECT_NEAR(Extent[3] / Extent[1], 99.0 / 199.0, 0.02);
    EXPECT_NEAR(Extent[2], Extent[1], 1.0);
  }
  // The review of the recorded block, whole sets of the three channels: cursor 1 on
  // its first record, cursor 2 on the first record of its last set (three records
  // before the block's end). The review bar, the count and the status bar name that
  // same record.
  void Check_Review() {
    const TBlock_Info& B = Block_Info[static_cast<std::size_t>(No_Block)];
    ASSERT_GT(B.Nb_Profiles, 0);
    EXPECT_EQ(B.Nb_Profiles % 3, 0) << "whole sets of the three channels";
    auto* Bar = Get<TNy_Sliding_Bar>("Slide_Bar_Pnl_Recorder");
    ASSERT_NE(Bar, nullptr);
    const int Last_Set = B.No_Start_Profile + B.Nb_Profiles - 3;
    EXPECT_EQ(Bar->Cursor1_Txt(), IntToStr(B.No_Start_Profile));
    EXPECT_EQ(Bar->Cursor2_Txt(), IntToStr(Last_Set));
    EXPECT_EQ(Bar->Delta_Cursor_Txt(), IntToStr(Last_Set - B.No_Start_Profile + 1));
    EXPECT_EQ(No_Profile, Last_Set);
    EXPECT_EQ(Text("Lbl_Profile_No"), "Profile : " + IntToStr(Last_Set));
  }
};

TEST_F(Simultaneous_Display, EachChannelDrawnOverItsOwnGatesLiveAndInPlayback) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  Steps = {
      Out_Of_Assisted_Mode({1, 2, 3}),
      [this] {
        // Channels 2 and 3 included, simultaneous, channel 1's parameters to all.
        if (!Acquiring_Since(Mark)) return false;
        Panels::Enter_Menu(10);
        for (int Ch : {2, 3})
          if (!Uti::Channel_Is_Included(Ch)) Press("Btn_Mpx_Channel_Use" + IntToStr(Ch));
        Press_To("Btn_Mpx_Simultaneous", true);
        Press("Btn_Mpx_SamePara_All");
        Mark = Restarts;
        return true;
      },
      [this] {
        // The gate counts, as the operator types them on each channel's panel.
        if (!Acquiring_Since(Mark)) return false;
        for (int Ch : {1, 2, 3}) {
          Parameter::Write_Para_Slot(Ch, 13, Gates[Ch]);
          Parameter::Write_Para_Slot(Ch, 5, 3000);  // one period shared by the three
        }
        Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
        Mark = Restarts;
        Post_Command(2);
        return true;
      },
      [this] {
        if (!Acquiring_Since(Mark)) return false;
        Panels::Enter_Menu(10);
        Messages.clear();
        Press("Btn_Mpx_Run");
        EXPECT_EQ(Execution_Code, 5);
        return true;
      },
      [this] {
        // A few profile sets drawn.
        if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || Stored_Channels().size() < 12) return false;
        EXPECT_TRUE(Uti::Mpx_Simultaneous());
        EXPECT_NE(Mpx_Mode & (1 << 20), 0) << "one plot set for the channels";
        Check_Curves("live");
        Press("Btn_Recorder_Record");
        return true;
      },
      [this] {
        // Recording; stopped after a few sets unless the block is closed first. The
        // review is looked at once its record has been shown (the status bar written).
        if (Pause > 0) return false;
        if (Pause < 0 && Visible("Btn_Recorder_Store")) {
          Check_Review();
          Press("Btn_Recorder_Store");
          ++Step;
          return true;
        }
        if (Caption("Btn_Recorder_Record") != "Stop" || No_Profile_In_Block < 30) return false;
        Press("Btn_Recorder_Record");
        return true;
      },
      [this] {
        if (Pause >= 0 || !Visible("Btn_Recorder_Store")) return false;
        Check_Review();
        Press("Btn_Recorder_Store");
        return true;
      },
      [this, &Dir] {
        if (!Visible("Pnl_Store")) return false;
        Store_As(Dir.path().toStdString(), "simultaneous");
        return true;
      },
      [this] {
        if (Visible("Pnl_Store") || !Inside_Run_Acquisition) return false;
        Panels::Enter_Menu(1);
        Press("Btn_Get_File");
        return true;
      },
      [this, &Dir] {
        if (!Visible("Pnl_GetFile")) return false;
        Pick_File(Dir.path().toStdString(), "simultaneous.bdd");
        Mark = Restarts;
        Press("Btn_Pnl_GetFile_Accept");
        return true;
      },
      [this] {
        if (!Cine_Mode || !Inside_Run_Acquisition || No_Profile < 7) return false;
        Check_Curves("playback");
        return true;
      },
  };
  Run();
}

}  // namespace

// Profiles the instrument delivers damaged (bytes of the right size but of no
// meaning: time stamps that jump back and forth, status bytes asking for the next
// multiplexer channel at random) while a multiplexed sequence is recorded. Whatever
// the damage, the recording stays one recording: every block's count is the number
// of records its span holds, and the stored file holds those records, byte for byte,
// and reads back to them.
namespace {

using namespace Orva_Data;
using TRecord_Bytes = std::vector<std::uint8_t>;

unsigned Le16(const std::uint8_t* P) { return P[0] | (P[1] << 8); }

// A record as the store lays it out: leading and closing lengths agree, at least
// the 16 bytes of an empty record.
std::size_t Sound_Length(const std::uint8_t* P, std::size_t Room) {
  if (Room < 16) return 0;
  const std::size_t L = Le16(P);
  if (L < 16 || L > Room || Le16(P + L - 2) != L) return 0;
  return L;
}

// What the memory holds: block by block, the records its count says, from the
// block's start (marked records are not stored). The block's span, from its start to
// its end address, must hold exactly those records: a span that holds more, or
// ends inside a record, is a fault, reported with the block.
std::vector<TRecord_Bytes> Memory_Records() {
  std::vector<TRecord_Bytes> R;
  for (std::size_t B = 1; B < Block_Info.size() && Block_Info[B].Start_Address; ++B) {
    const TBlock_Info& I = Block_Info[B];
    const std::uint8_t* P = I.Start_Address;
    const std::uint8_t* End = I.End_Address + 1;
    int Count = 0;
    while (P < End) {
      const std::size_t L = Sound_Length(P, static_cast<std::size_t>(End - P));
      if (L == 0) break;
      if (Count < I.Nb_Profiles && (P[L - 6] & 1) == 0) R.emplace_back(P, P + L);
      ++Count;
      P += L;
    }
    EXPECT_EQ(P, End) << "block " << B << ": its span does not end with a whole record, "
                      << (End - P) << " bytes left after " << Count << " records";
    EXPECT_EQ(Count, I.Nb_Profiles) << "block " << B << ": the count is not the records of its span ("
                                    << (End - I.Start_Address) << " bytes)";
  }
  return R;
}

// The profile records of a data file, in file order: after the 548-byte header, the
// parameter blocks and gain tables of the model's channels and the depth records
// (first section of type 17, 19 or 25). Every byte after them is a record.
std::vector<TRecord_Bytes> File_Records(const String& Path, int Channels) {
  std::vector<std::uint8_t> B;
  EXPECT_TRUE(Disk_uti::Read_Whole_File(Path, B, std::size_t{1} << 30)) << Path;
  std::vector<TRecord_Bytes> R;
  std::size_t At = 548 + static_cast<std::size_t>(Channels) * (1024 + 2048);
  bool Depths = true;
  while (At < B.size()) {
    const std::size_t L = Sound_Length(&B[At], B.size() - At);
    if (L == 0) {
      ADD_FAILURE() << Path << ": no whole record at byte " << At << " of " << B.size();
      break;
    }
    const int Type = B[At + 4];
    if (!(Depths && (Type == 17 || Type == 19 || Type == 25))) {
      Depths = false;
      R.emplace_back(B.begin() + static_cast<std::ptrdiff_t>(At), B.begin() + static_cast<std::ptrdiff_t>(At + L));
    }
    At += L;
  }
  return R;
}

class Damaged_Profiles : public Mpx_End_To_End,
                         public ::testing::WithParamInterface<std::tuple<int, bool, unsigned>> {
 protected:
  // The virtual instrument's pattern with Damaged of its next profiles replaced by
  // random bytes of a profile's size (seeded), then its pattern again; every profile
  // it makes goes into Log.
  void Install_Producer(std::shared_ptr<Delivered_Profiles::TDelivered_Log> Log, int Damaged, unsigned Seed) {
    using Delivered_Profiles::Logging_Producer;
    if (Bridge) {
      auto* A = Bridge->A.get();  // the producer lives in the chip: no owning capture
      A->Producer = Logging_Producer(D2xx::Pattern_Profile, Log, [A] { return A->Boot().Count; }, 0, Damaged, Seed);
    } else {
      auto* B = Board.get();  // the producer lives in the board: no owning capture
      B->Producer = Logging_Producer(D2xx::Pattern_Profile, Log, [B] { return B->Boot().Count; }, 0, Damaged, Seed);
    }
  }
};

// Sequential multiplexer on channels 1 and 3, four profiles each, two sequences;
// Record (early, or once the sequences have gone round the memory a few times), and
// the next 100 profiles arrive damaged. The recording pauses at the end of its
// sequences: the memory holds both sequences, the profiles the instrument delivered
// for each channel's run but those whose status asked for the next channel out of
// turn. Stored, the file holds what the memory held and reads back to it.
TEST_P(Damaged_Profiles, InASequenceLeaveARecordingStoredAsItIsInMemory) {
  Model = std::get<0>(GetParam());
  const bool Rolled_Over = std::get<1>(GetParam());
  const unsigned Seed = std::get<2>(GetParam());
  if (Model != 3010) Fresh_Program_Directory("prog_" + std::to_string(Model));
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  std::vector<TRecord_Bytes> In_Memory;
  auto Delivered = std::make_shared<Delivered_Profiles::TDelivered_Log>();
  Start_Multiplexer(2, true, 4);
  Steps.insert(Steps.end(), {
      [this, Seed, Rolled_Over, Delivered, Seen = 0]() mutable {
        if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || Stored_Channels().size() < 6) return false;
        if (Rolled_Over && (!Block_Buffer_Profile_Full || ++Seen < 40)) return false;
        Press("Btn_Recorder_Record");
        Install_Producer(Delivered, 100, Seed);
        return true;
      },
      [this, &In_Memory, Delivered] {
        if (Pause == 0 || !Visible("Btn_Recorder_Store") || !Inside_Run_Acquisition) return false;
        // What the instrument delivered since Record started it again.
        const auto Recording = Delivered->Last_Program();
        Delivered_Profiles::Expect_Memory_Holds(
            Delivered_Profiles::Expected_Recording(Recording, {{1, 4}, {3, 4}}, 1, 2));
        In_Memory = Memory_Records();
        Press("Btn_Recorder_Store");
        return true;
      },
      [this, &Dir] {
        if (!Visible("Pnl_Store")) return false;
        Mark = Restarts;
        Store_As(Dir.path().toStdString(), "damaged");
        return true;
      },
      [this] { return !Visible("Pnl_Store") && Acquiring_Since(Mark); },
  });
  Run();
  ASSERT_EQ(Step, Steps.size());
  End_Window();
  ASSERT_FALSE(In_Memory.empty());
  const String File = ResolvePath(Dir.path().toStdString() + "/damaged.bdd");
  const std::vector<TRecord_Bytes> In_File = File_Records(File, Model == 3010 ? 10 : 4);
  EXPECT_EQ(In_File.size(), In_Memory.size()) << "records in the file, in memory";
  EXPECT_TRUE(In_File == In_Memory) << "the file's records differ from the memory's";
  // Read back.
  Data_Read_Directory = Dir.path().toStdString();
  Last_Used_FileName = "damaged";
  ASSERT_EQ(0, Disk::Read_Measure(0));
  const std::vector<TRecord_Bytes> Read_Back = Memory_Records();
  EXPECT_EQ(Read_Back.size(), In_File.size()) << "records read back, in the file";
  EXPECT_TRUE(Read_Back == In_File) << "the records read back differ from the file's";
}

INSTANTIATE_TEST_SUITE_P(Models, Damaged_Profiles,
                         ::testing::Combine(::testing::Values(3010, 4000), ::testing::Bool(),
                                            ::testing::Values(1u, 2u, 3u, 4u)));

// Damage on the way to the program, after the instrument made the profile whole: the
// request for the next channel that ends channel 1's first run of the recording is
// lost. The model 4000 goes on with channel 3's run by itself; the program, told
// nothing, takes it as more of channel 1's, and the sequence's block fills before the
// sequence ends. That block is kept as it stands and the profiles go on in the next
// one: the memory holds every profile the program took, in the order they came, none
// written over another, and the file holds what the memory held.
class Damaged_Profiles_Full_Block : public Damaged_Profiles {};

// The profiles the program takes from what was delivered, in order: its own count of
// each channel's run (the channels 1 and 3 in turn, Per_Run profiles each) refuses a
// request for the next channel that comes before the run's count; every other profile
// is taken, and a request in turn moves to the other channel.
std::vector<const Delivered_Profiles::TDelivered*> Taken_By_The_Program(
    const std::vector<Delivered_Profiles::TDelivered>& D, int Per_Run, std::vector<int>& Channels) {
  std::vector<const Delivered_Profiles::TDelivered*> Taken;
  int Channel = 1, Count = 0;
  for (const auto& P : D) {
    ++Count;
    if ((P.Bytes.back() & 2) != 0) {
      if (Count < Per_Run) continue;
      Taken.push_back(&P);
      Channels.push_back(Channel);
      Channel = Channel == 1 ? 3 : 1;
      Count = 0;
      continue;
    }
    Taken.push_back(&P);
    Channels.push_back(Channel);
  }
  return Taken;
}

TEST_P(Damaged_Profiles_Full_Block, ALostRequestFillsABlockThatIsKeptWhole) {
  Model = std::get<0>(GetParam());
  const bool Rolled_Over = std::get<1>(GetParam());
  Fresh_Program_Directory("prog_" + std::to_string(Model));
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  constexpr int Per_Run = 4;
  std::vector<TRecord_Bytes> In_Memory;
  std::vector<int> Channels_In_Memory, Block_Counts;
  auto Delivered = std::make_shared<Delivered_Profiles::TDelivered_Log>();
  std::vector<Delivered_Profiles::TDelivered> Recording;  // made under the recording's program
  Start_Multiplexer(2, true, Per_Run);
  Steps.insert(Steps.end(), {
      [this, Rolled_Over, Delivered, Seen = 0]() mutable {
        if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || Stored_Channels().size() < 6) return false;
        if (Rolled_Over && (!Block_Buffer_Profile_Full || ++Seen < 40)) return false;
        Press("Btn_Recorder_Record");
        // The first request of the program that Record starts is lost on the way.
        auto* A = Bridge->A.get();  // the hook lives in the chip: no owning capture
        A->On_The_Way = [A, Delivered, Before = A->Boot().Count, Lost = false](int Channel,
                                                                               D2xx::TBytes& P) mutable {
          if (!Lost && A->Boot().Count > Before && !P.empty() && (P.back() & 2) != 0) {
            P.back() &= static_cast<std::uint8_t>(~2u);
            Lost = true;
          }
          Delivered->All.push_back({A->Boot().Count, Channel, P});
        };
        return true;
      },
      [&, this] {
        if (Pause == 0 || !Visible("Btn_Recorder_Store") || !Inside_Run_Acquisition) return false;
        In_Memory = Memory_Records();
        for (std::size_t B = 1; B < Block_Info.size() && Block_Info[B].Start_Address; ++B)
          Block_Counts.push_back(Block_Info[B].Nb_Profiles);
        for (const TRecord_Bytes& R : In_Memory) Channels_In_Memory.push_back(R[R.size() - 3]);
        Recording = Delivered->Last_Program();
        Press("Btn_Recorder_Store");
        return true;
      },
      [this, &Dir] {
        if (!Visible("Pnl_Store")) return false;
        Mark = Restarts;
        Store_As(Dir.path().toStdString(), "lost");
        return true;
      },
      [this] { return !Visible("Pnl_Store") && Acquiring_Since(Mark); },
  });
  Run();
  ASSERT_EQ(Step, Steps.size());
  End_Window();
  // What the program took, from the recording's first profile.
  std::vector<int> Channels_Taken;
  const auto Taken = Taken_By_The_Program(Recording, Per_Run, Channels_Taken);
  ASSERT_FALSE(In_Memory.empty());
  ASSERT_LE(In_Memory.size(), Taken.size());
  // The premise: channel 1's run took channel 3's as well, twice a run, which is all
  // the first block holds (the two channels' records are of one length).
  ASSERT_EQ(In_Memory.front().size(), In_Memory.back().size());
  ASSERT_GE(Block_Counts.size(), 2u);
  EXPECT_EQ(Block_Counts[0], 2 * Per_Run) << "the first block, full inside its sequence";
  EXPECT_GT(In_Memory.size(), static_cast<std::size_t>(2 * Per_Run)) << "the profiles went on after the full block";
  for (std::size_t i = 0; i < In_Memory.size(); ++i) {
    const TRecord_Bytes& R = In_Memory[i];
    const std::size_t N = std::min<std::size_t>(Le16(&R[2]), Taken[i]->Bytes.size() - 6);
    const bool Same =
        std::equal(R.begin() + 5, R.begin() + 5 + static_cast<std::ptrdiff_t>(N), Taken[i]->Bytes.begin());
    EXPECT_TRUE(Same) << "record " << i + 1 << ": not the profile taken in that place";
    EXPECT_EQ(Channels_In_Memory[i], Channels_Taken[i]) << "record " << i + 1;
    if (!Same) break;
  }
  const std::vector<TRecord_Bytes> In_File = File_Records(ResolvePath(Dir.path().toStdString() + "/lost.bdd"), 4);
  EXPECT_TRUE(In_File == In_Memory) << "the file's records differ from the memory's";
}

INSTANTIATE_TEST_SUITE_P(Model4000, Damaged_Profiles_Full_Block,
                         ::testing::Combine(::testing::Values(4000), ::testing::Bool(), ::testing::Values(0u)));

}  // namespace
