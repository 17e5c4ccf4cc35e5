// The multiplexer and the artefact search end to end: the program starts on a
// virtual model 3010, acquires, and the operator's actions are scripted at the
// pump points of the acquisition: channels 1 and 3 included, "Enable multiplexer",
// the stop panel from the menu, the stored profiles alternating between the two
// channels, "Disable multiplexer", then Tools > "Search artefacts" over the running
// acquisition.
#include <algorithm>
#include <cmath>

#include "pack/Ny_Button.h"
#include "pack/Ny_Value_Button.h"
#include "state/Parameter.h"
#include "tests/window/virtual_run_fixture.h"

namespace {

using namespace Orva_Data;

class Mpx_End_To_End : public Virtual_Run_Fixture {
 protected:
  // The operator's set-up, as the first steps: no assisted mode on the channels to
  // be multiplexed, Sequences sequences (rolling over or stopping after the last),
  // channels 1 and 3 included with five profiles each, the sequence starting with
  // channel 1; then "Enable multiplexer".
  void Start_Multiplexer(Integer Sequences, bool Roll_Over) {
    Steps = {
        [this, Sequences, Roll_Over] {
          if (!Acquiring_Since(0)) return false;
          Assisted_Mode = false;
          for (int Ch : {1, 3}) Parameter::Write_Para_Slot(Ch, 1, 0);
          Mpx_Mode &= ~Integer(15 << 16);
          Mpx_Nb_Sequences = Sequences;
          Mpx_Mode = Roll_Over ? Mpx_Mode & ~Integer(1) : Mpx_Mode | 1;
          Mark = Restarts;
          Post_Command(2);
          return true;
        },
        [this] {
          if (!Acquiring_Since(Mark)) return false;
          Panels::Enter_Menu(10);
          EXPECT_EQ(Btn("Btn_Menu_Mpx")->Caption(), "Mpx Mode");
          EXPECT_TRUE(Visible("Pnl_Mpx"));
          Type("Btn_Mpx_Nb_Profiles", 5);
          if (!Uti::Channel_Is_Included(3)) Press("Btn_Mpx_Channel_Use3");
          EXPECT_EQ(Current_Channel, 3);
          Type("Btn_Mpx_Nb_Profiles", 5);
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
  int Mark = 0;
};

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
