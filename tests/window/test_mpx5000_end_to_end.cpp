// Model 5000's sequential multiplexer end to end on the virtual instrument, as a new
// operator drives it: channel 1 out of assisted mode, operating mode "Sequential",
// channels 5 and 6 included, the sequence started on channel 1 with five profiles a
// channel and three sequences ("Enable multiplexer"), acquired, recorded, stored,
// the file read back, and the single-channel mode chosen again.
#include <algorithm>
#include <fstream>
#include <functional>

#include "files/Disk_Read.h"
#include "pack/Ny_Sliding_Bar.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "tests/files/recording_reader.h"
#include "tests/window/virtual_run_fixture.h"

namespace {

using namespace Orva_Data;

// A block's records as bytes, in memory order: its closed count, or for the block
// being filled those before the recording position.
using TRecords = std::vector<std::vector<std::uint8_t>>;
TRecords Records_Of_Block(int B) {
  TRecords R;
  const TBlock_Info& I = Block_Info[static_cast<std::size_t>(B)];
  const bool Counted = I.Nb_Profiles > 0;
  for (const std::uint8_t* P = I.Start_Address;
       P != nullptr && P <= I.End_Address && (Counted ? static_cast<int>(R.size()) < I.Nb_Profiles : P < Ptr_Mem_Pro);) {
    const int L = Profile_Record::Get_U16(P);
    if (L < Profile_Record::Min_Record_Length || P + L - 1 > I.End_Address) break;
    R.emplace_back(P, P + L);
    P += L;
  }
  return R;
}
int Channel_Of(const std::vector<std::uint8_t>& Record) { return Record[Record.size() - 3]; }

class Mpx5000_End_To_End : public Virtual_Run_Fixture {
 protected:
  void SetUp() override {
    Virtual_Run_Fixture::SetUp();
    Model = 5000;
    Fresh_Program_Directory("prog_5000");
  }

  // A whole sequence in block B: five records of channel 1, then five of channel 5,
  // then five of channel 6, filling the block to its last byte (the memory holds one
  // sequence a block, sized on the channels' records).
  void Check_Sequence(int B) {
    const TRecords R = Records_Of_Block(B);
    ASSERT_EQ(R.size(), 15u) << "block " << B;
    std::size_t Bytes = 0;
    for (std::size_t i = 0; i < R.size(); ++i) {
      EXPECT_EQ(Channel_Of(R[i]), i < 5 ? 1 : i < 10 ? 5 : 6) << "block " << B << " record " << i;
      EXPECT_EQ(R[i].size(), R[i / 5 * 5].size()) << "one record length a channel";
      Bytes += R[i].size();
    }
    const TBlock_Info& I = Block_Info[static_cast<std::size_t>(B)];
    EXPECT_EQ(static_cast<std::ptrdiff_t>(Bytes), I.End_Address - I.Start_Address + 1) << "block " << B;
  }

  // The operator's set-up, up to the running multiplexer. The include clicks are
  // taken before the reconfiguration the first one asked for (as when the program is
  // busy), so the included channels' blocks are still the ones the defaults wrote:
  // assisted mode, their gates not yet derived.
  void Start_Sequence(std::vector<int> Included = {5, 6}, int Sequences = 3) {
    Steps = {
        [this] {
          if (!Acquiring_Since(0)) return false;
          EXPECT_TRUE(Assisted_Mode);
          Mark = Restarts;
          Press("Btn_Assisted_Mode");
          return true;
        },
        [this] {
          if (!Acquiring_Since(Mark)) return false;
          EXPECT_FALSE(Assisted_Mode);
          Panels::Enter_Menu(10);
          EXPECT_EQ(Btn("Btn_Menu_Mpx")->Caption(), "VIZ Mode");
          Mark = Restarts;
          Press("Btn_Mode_Sequential");
          return true;
        },
        [this, Included] {
          if (!Acquiring_Since(Mark)) return false;
          EXPECT_EQ(KEL5000_Mod_Fct1 & 15, 2);
          Panels::Enter_Menu(10);
          EXPECT_TRUE(Visible("Pnl_Mpx5000_Mode_2"));
          for (int Ch : Included) Press("Btn_Mpx5000_Include_Ch" + std::to_string(Ch));
          Mark = Restarts;
          return true;
        },
        [this, Sequences] {
          if (!Acquiring_Since(Mark)) return false;
          Run_From_Channel_1(Sequences);
          return true;
        },
    };
  }
  // Steps after the start: "Record" once the second sequence runs; when the recording
  // has paused for review, the operator's look at it (Reviewed), "Do store" and the
  // store into Base. The first sequence is whole in block 1 before the recording.
  void Record_And_Store(const String& Base, const std::function<void()>& Reviewed) {
    Steps.insert(Steps.end(), {
        [this] {
          if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || No_Block < 2) return false;
          EXPECT_TRUE(Messages.empty()) << Messages[0];
          Check_Sequence(1);
          EXPECT_EQ(Caption("Btn_Recorder_Record"), "Record");
          Press("Btn_Recorder_Record");
          return true;
        },
        [this, Reviewed] {
          if (Pause == 0 || !Visible("Btn_Recorder_Store")) return false;
          Reviewed();
          Press("Btn_Recorder_Store");
          return true;
        },
        [this, Base] {
          if (!Visible("Pnl_Store")) return false;
          Mark = Restarts;
          Store_As(Root.path().toStdString(), Base);
          return true;
        },
    });
  }
  // "Enable multiplexer" on the sequence from channel 1, five profiles a channel,
  // Sequences sequences: taken without a word.
  void Run_From_Channel_1(int Sequences = 3) {
    Panels::Enter_Menu(10);
    Choose("Combo_Mpx5000_First_Channel", "1");
    Type("Btn_Mpx5000_Nb_Profiles", 5);
    Type("Btn_Mpx5000_Nb_Sequences", Sequences);
    Messages.clear();
    Mark = Restarts;
    Press("Btn_Mpx5000_Run");
    EXPECT_TRUE(Messages.empty()) << Messages[0];
    EXPECT_EQ(Execution_Code, 5);
  }
  // The error log's lines.
  std::vector<String> Log() const {
    std::vector<String> L;
    std::ifstream F(Prog + "/Error_Log.txt");
    for (String Line; std::getline(F, Line);) L.push_back(Line);
    return L;
  }
  int Mark = 0;
};

TEST_F(Mpx5000_End_To_End, SequentialOnChannels1_5_6RecordedStoredReadBackAndLeft) {
  std::vector<TRecords> Stored;
  Start_Sequence();
  Record_And_Store("sequence", [&] {
    // The three sequences recorded from channel 1 on, then the recorder pauses.
    EXPECT_EQ(Caption("Btn_Recorder_Store"), "Do store");
    EXPECT_EQ(Caption("Btn_Recorder_RemoveBlock"), "Remove current sequence");
    for (int B = 1; B <= 3; ++B) {
      Check_Sequence(B);
      Stored.push_back(Records_Of_Block(B));
    }
    EXPECT_EQ(Block_Info[4].Start_Address, nullptr);
  });
  Steps.insert(Steps.end(), {
      [&] {
        // Stored: the multiplexer stopped, acquiring on one channel; then the operator
        // leaves the sequential mode.
        if (Visible("Pnl_Store") || !Acquiring_Since(Mark) || Pause != 0) return false;
        EXPECT_EQ(Mpx_Mode & 2, 0);
        Panels::Enter_Menu(10);
        Mark = Restarts;
        Press("Btn_Mode_Single_Channel");
        return true;
      },
      [&] { return Acquiring_Since(Mark) && (KEL5000_Mod_Fct1 & 15) == 0; },
  });
  Run();
  ASSERT_EQ(Step, Steps.size());
  for (const String& Line : Log()) EXPECT_EQ(Line.find("Get_Data_Profile"), String::npos) << Line;
  ASSERT_EQ(Stored.size(), 3u);
  End_Window();

  // The file holds the three sequences, each channel's records as they were recorded.
  Data_Read_Directory = Root.path().toStdString();
  Last_Used_FileName = "sequence";
  ASSERT_EQ(Disk::Read_Measure(0), 0);
  for (int B = 1; B <= 3; ++B) {
    const TRecords R = Records_Of_Block(B);
    ASSERT_EQ(R.size(), Stored[static_cast<std::size_t>(B - 1)].size()) << "block " << B;
    for (std::size_t i = 0; i < R.size(); ++i)
      EXPECT_EQ(R[i], Stored[static_cast<std::size_t>(B - 1)][i]) << "block " << B << " record " << i;
  }
  EXPECT_EQ(Block_Info[4].Start_Address, nullptr);
}

// The recording of the sequence 1, 5, 6 reviewed on channel 6 ("Show channel" 6),
// then "Do store": the multiplexer stops and the program goes on acquiring channel
// 6, the channel shown, with channel 6's set; the store does not leave the first
// channel of the recording current.
TEST_F(Mpx5000_End_To_End, StoreAfterShowingChannel6GoesOnOnChannel6) {
  Integer Prf_6 = 0;
  Start_Sequence();
  Record_And_Store("shown_6", [&] {
    EXPECT_TRUE(Visible("Combo_Mpx_Show_Channel"));
    Choose("Combo_Mpx_Show_Channel", "6");
    EXPECT_EQ(Current_Channel, 6);
    Prf_6 = Parameter::Read_Para_Slot(6, 5);
  });
  Steps.insert(Steps.end(), {
      [&] {
        if (Visible("Pnl_Store") || !Acquiring_Since(Mark) || Pause != 0) return false;
        EXPECT_EQ(Mpx_Mode & 2, 0);
        EXPECT_EQ(Current_Channel, 6);
        EXPECT_EQ(Prf_Periode_us, Prf_6);
        const std::vector<int> Ch = Stored_Channels();
        EXPECT_EQ(Ch, std::vector<int>(Ch.size(), 6));
        return true;
      },
  });
  Run();
  ASSERT_EQ(Step, Steps.size());
}

// "Disable multiplexer" over a recording in its second sequence, pressed while the
// program waits for the instrument's next profile (where a click mostly lands), asks
// first; the operator takes 3 s to answer "Cancel", the DSP delivering meanwhile. The
// multiplexer and the recording go on to the last sequence, and no time-out of the
// instrument is logged or told.
TEST_F(Mpx5000_End_To_End, DisableOverARecordingCancelledAfterAWhile) {
  int Quiet = 0;
  bool Restarted = false;
  Start_Sequence();
  Steps.insert(Steps.end(), {
      [&] {
        if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || No_Block < 2) return false;
        Press("Btn_Recorder_Record");
        return true;
      },
      [&] {
        // The recording starts again from the first sequence; its second one is on.
        if (No_Block == 1) Restarted = true;
        if (!Restarted || No_Block != 2 || No_Profile_In_Block < 3) return false;
        EXPECT_FALSE(Record_future) << "each sequence's block opens without the recording flag";
        Bridge->A->Fall_Silent(50);  // the next profile is waited for
        return true;
      },
      [&] {
        // A few pump points without a profile: the reader is waiting.
        if (Bridge->A->Result_Bytes() != 0 || ++Quiet < 3) return false;
        Panels::Enter_Menu(10);
        Messages.clear();
        Panel_Answer = 2;  // "Cancel"
        InstalledVirtualClock()->Advance(3'000'000'000);
        Press("Btn_Mpx_Off");
        Panel_Answer = 1;
        EXPECT_EQ(Messages, std::vector<String>{"This will remove all the data"});
        EXPECT_NE(Mpx_Mode & 2, 0);
        return true;
      },
      [&] {
        // The recording ends after its three sequences, as recorded.
        if (Pause == 0 || !Visible("Btn_Recorder_Store")) return false;
        for (int B = 1; B <= 3; ++B) Check_Sequence(B);
        return true;
      },
  });
  Run();
  for (const String& Line : Log()) {
    EXPECT_EQ(Line.find("-203"), String::npos) << Line;
    EXPECT_EQ(Line.find("no profile from the instrument"), String::npos) << Line;
  }
}

// "Exit" while the sequence on channels 1, 2 and 5 acquires channel 5, then the next
// start in the same program directory: the end of the program stops the multiplexer
// and keeps the state as it stands, so the program acquires channel 5 alone, the
// channel it was acquiring, with its own settings; the sequence's channels stay
// chosen.
TEST_F(Mpx5000_End_To_End, ExitDuringASequenceStartsOnTheChannelBeingAcquired) {
  Integer Gates_5 = 0;
  Start_Sequence({2, 5}, 1000);
  Steps.insert(Steps.end(), {
      [&] {
        // Running on channel 5, a few of its profiles in.
        if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || Current_Channel != 5) return false;
        const std::vector<int> Ch = Stored_Channels();
        if (Ch.empty() || Ch.back() != 5) return false;
        Gates_5 = Nb_Gates;
        Press("Btn_Exit");
        return true;
      },
  });
  Run();
  End_Window();
  ASSERT_EQ(Step, Steps.size());
  ASSERT_GT(Gates_5, 0);

  Messages.clear();
  bool Running = true;
  int Channel = 0, Mode = -1;
  Integer Gates = 0, Included = 0;
  std::vector<int> Acquired;
  Steps = {[&] {
    if (!Acquiring_Since(0) || Stored_Channels().size() < 5) return false;
    Running = (Mpx_Mode & 2) != 0;
    Channel = Current_Channel;
    Mode = KEL5000_Mod_Fct1 & 15;
    Gates = Nb_Gates;
    Included = Mpx5000_Mode_1 & 0xFFFF;
    Acquired = Stored_Channels();
    return true;
  }};
  Run();
  ASSERT_EQ(Step, Steps.size());
  EXPECT_TRUE(Messages.empty()) << "at the start: " << Messages[0];
  EXPECT_FALSE(Running) << "the multiplexer stays off";
  EXPECT_EQ(Channel, 5);
  EXPECT_EQ(Gates, Gates_5) << "channel 5's own settings";
  for (int C : Acquired) EXPECT_EQ(C, 5) << "every record acquired is channel 5's";
  EXPECT_NE(Mode, 1) << "not a group acquisition";
  EXPECT_EQ(Included, 1 << 0 | 1 << 1 | 1 << 4) << "the sequence's channels kept for the next \"Enable multiplexer\"";
}

// The same recording stored with its value and statistics exports: every block
// gives the statistics of each of its three channels, and every number of the two
// files equals what a reader of the binary file works out.
TEST_F(Mpx5000_End_To_End, SequentialRecordingGivesTheNumbersOfEveryChannel) {
  Start_Sequence();
  Record_Sequences_Then_Store_With_Exports("sequence", [] { return No_Block >= 2; });
  Run();
  ASSERT_EQ(Step, Steps.size());
  End_Window();
  const String Base = Root.path().toStdString() + "/sequence";
  Recording_Reader::Check_Exports(ResolvePath(Base + ".BDD"), ResolvePath(Base + ".ADD"),
                                  ResolvePath(Base + "_Stat.ADD"), 5000, Recording_Reader::TMode{}, {1, 5, 6});
  const auto Stat = Recording_Reader::Parse_Stat_File(Recording_Reader::Read_Text(ResolvePath(Base + "_Stat.ADD")));
  std::vector<int> Channels;
  for (const auto& Part : Stat.Parts)
    for (const auto& B : Part.second) Channels.push_back(B.Channel);
  EXPECT_EQ((std::vector<int>{1, 5, 6, 1, 5, 6, 1, 5, 6}), Channels);
}

// "Repeat the acquisition sequence" 1,000,000 times on channels 1, 5 and 6, with 64
// MiB free for the recording: the memory is not reserved, and the message says which
// value to lower and the most that fits; nothing is lost (the value typed stays, the
// program goes on acquiring on one channel); the count advised then runs, its memory
// holding that many sequences of the same bytes each.
TEST_F(Mpx5000_End_To_End, ARepeatCountBeyondTheMemoryIsToldWithTheMostThatFits) {
  struct TBudget_Kept {
    ~TBudget_Kept() { SetVirtualAllocBudget(0); }
  } Kept_Budget;
  constexpr std::int64_t Free = 64 << 20;
  std::int64_t Most = 0;
  Start_Sequence({5, 6}, 1'000'000);
  Steps.front() = [this, First = Steps.front()] {
    if (!First()) return false;
    // The program's own areas, and 64 MiB more (the area in use counts as free).
    const std::int64_t In_Use = Ptr_Mem_Pro_Base ? (Ptr_Mem_Pro_Max - Ptr_Mem_Pro_Base) + 1 : 0;
    SetVirtualAllocBudget(VirtualAllocReserved() - static_cast<std::uint64_t>(In_Use) + Free);
    return true;
  };
  Steps.insert(Steps.end(), {
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        EXPECT_EQ(Mpx_Mode & 2, 0);
        EXPECT_EQ(Mpx_Nb_Sequences, 1'000'000);
        EXPECT_EQ(Messages, std::vector<String>{"Could not allocate memory"});
        const String Before = "Repeat the acquisition sequence at most ", After = " times";
        const String Line = Second_Lines.empty() ? String() : Second_Lines[0];
        EXPECT_EQ(Line.rfind(Before, 0), 0u) << Line;
        EXPECT_GE(Line.size(), Before.size() + After.size()) << Line;
        if (Line.size() >= Before.size() + After.size())
          Most = StrToIntDef(Line.substr(Before.size(), Line.size() - Before.size() - After.size()), 0);
        EXPECT_GT(Most, 1) << Line;
        Messages.clear();
        Panels::Enter_Menu(10);
        Type("Btn_Mpx5000_Nb_Sequences", static_cast<double>(Most));
        Mark = Restarts;
        Press("Btn_Mpx5000_Run");
        return true;
      },
      [&] {
        if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || No_Block < 2) return false;
        EXPECT_TRUE(Messages.empty()) << Messages[0];
        Check_Sequence(1);
        // The memory holds the sequences advised, and they fit in the 64 MiB; one more
        // sequence and the areas' page rounding would not.
        const TBlock_Info& B = Block_Info[1];
        const std::int64_t Sequence = B.End_Address - B.Start_Address + 1;
        EXPECT_EQ((Ptr_Mem_Pro_Max - Ptr_Mem_Pro_Base) + 1, Most * Sequence);
        EXPECT_LE(Most * Sequence, Free);
        EXPECT_GT((Most + 1) * Sequence, Free - 65536);
        return true;
      },
  });
  Run();
}

}  // namespace


namespace {

// Channel 1 held the VIZ 3D set of group 1 (the mode entered from channel 4); the
// sequential multiplexer started on channel 1 afterwards measures its velocity
// profiles, not the receivers' codes.
TEST_F(Mpx5000_End_To_End, SequenceOnTheChannelThatHeldTheVizSetMeasuresVelocity) {
  Steps = {
      [this] {
        if (!Acquiring_Since(0)) return false;
        Panels::Enter_Menu(10);
        Mark = Restarts;
        Press("Btn_Mpx5000_Include_Ch4");  // channel 4 current, and included
        return true;
      },
      [this] {
        if (!Acquiring_Since(Mark) || Current_Channel != 4) return false;
        Mark = Restarts;
        if (Assisted_Mode) Press("Btn_Assisted_Mode");
        return true;
      },
      [this] {
        if (Restarts > Mark && !Acquiring_Since(Mark)) return false;
        if (Assisted_Mode) return false;
        Panels::Enter_Menu(10);
        Mark = Restarts;
        Press("Btn_Mode_VIZ_3D_In_Group");
        return true;
      },
      [this] {
        if (Acquiring_Since(Mark) && (Mpx_Mode & 4) != 0) return true;
        if (!Visible("Pnl_VIZ_3D_Probes")) return false;
        Press("Btn_VIZ_3D_Apply");
        return true;
      },
      [this] {
        if (!Acquiring_Since(Mark) || (Mpx_Mode & 4) == 0) return false;
        EXPECT_EQ(Measured_Data, 60);
        Panels::Enter_Menu(10);
        Mark = Restarts;
        Press("Btn_Mode_Sequential");
        return true;
      },
      [this] {
        if (!Acquiring_Since(Mark) || (KEL5000_Mod_Fct1 & 15) != 2) return false;
        EXPECT_EQ(Mpx_Mode & 4, 0);
        Panels::Enter_Menu(10);
        Mark = Restarts;
        if (!Uti::Channel_Is_Included(4)) Press("Btn_Mpx5000_Include_Ch4");
        return true;
      },
      [this] {
        if (Restarts > Mark && !Acquiring_Since(Mark)) return false;
        Panels::Enter_Menu(10);
        Mark = Restarts;
        if (!Uti::Channel_Is_Included(1)) Press("Btn_Mpx5000_Include_Ch1");
        return true;
      },
      [this] {
        if (Restarts > Mark && !Acquiring_Since(Mark)) return false;
        EXPECT_TRUE(Uti::Channel_Is_Included(1));
        EXPECT_TRUE(Uti::Channel_Is_Included(4));
        Run_From_Channel_1();
        return true;
      },
      [this] {
        if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || Current_Channel != 1 || No_Profile < 3) return false;
        EXPECT_EQ(Measured_Data, 0) << "velocity profiles on channel 1";
        EXPECT_EQ(Parameter::Read_Para_Slot(1, 31), 0) << "channel 1's block";
        return true;
      },
  };
  Run();
}

}  // namespace

namespace {

// "Simultaneous inside a group" on channels 1 and 2, recorded until the block is
// full: 100 records, 50 pairs each under one time stamp. The review's cursor 2 stands
// on the first record of the last pair, record 99; the review bar, its count and the
// status bar all name it.
TEST_F(Mpx5000_End_To_End, GroupRecordingReviewNamesOneRecordForCursor2) {
  Steps = {
      [this] {
        if (!Acquiring_Since(0)) return false;
        Panels::Enter_Menu(10);
        Mark = Restarts;
        Press("Btn_Mode_Simul_In_Group");
        return true;
      },
      [this] {
        if (!Acquiring_Since(Mark) || (KEL5000_Mod_Fct1 & 15) != 1 || Caption("Btn_Recorder_Record") != "Record")
          return false;
        EXPECT_EQ(KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)] & 3, 1) << "a group of two channels";
        Press("Btn_Recorder_Record");
        return true;
      },
      [this] {
        // The block full, the recorder paused and its review shown once.
        if (Pause >= 0 || !Visible("Btn_Recorder_Store")) return false;
        const TBlock_Info& B = Block_Info[1];
        EXPECT_EQ(B.Nb_Profiles, 100);
        const TRecords R = Records_Of_Block(1);
        EXPECT_EQ(R.size(), 100u);
        for (std::size_t i = 0; i < R.size(); ++i) EXPECT_EQ(Channel_Of(R[i]), static_cast<int>(i % 2) + 1) << i;
        auto* Bar = Get<TNy_Sliding_Bar>("Slide_Bar_Pnl_Recorder");
        EXPECT_EQ(Bar->Cursor1_Txt(), "1");
        EXPECT_EQ(Bar->Cursor2_Txt(), "99");
        EXPECT_EQ(Bar->Delta_Cursor_Txt(), "99");
        EXPECT_EQ(Text("Lbl_Profile_No"), "Profile : 99");
        return true;
      },
  };
  Run();
}

// "Simultaneous inside a group" on channels 1 to 3 with "Do not keep in a block more
// profiles than" at 100: a block holds whole sets of the group's three channels, so
// the count becomes 102, and the operator is told so, in the multiplexer's words
// ("The number of recorded profiles 102" / "has been udpated"), once; the recorder
// then fills its block with 34 sets of channels 1, 2 and 3.
TEST_F(Mpx5000_End_To_End, GroupOfThreeTellsTheBlockSizeRaisedToWholeSets) {
  TRecording_Settings_Kept Kept_Recording;
  Steps = {
      [this] {
        if (!Acquiring_Since(0)) return false;
        Type("Btn_Memory_Size", 100);
        Panels::Enter_Menu(10);
        Mark = Restarts;
        Press("Btn_Mode_Simul_In_Group");
        return true;
      },
      [this] {
        if (!Acquiring_Since(Mark) || (KEL5000_Mod_Fct1 & 15) != 1) return false;
        EXPECT_EQ(Nb_Profiles_Max_In_Block, 100) << "a multiple of the two channels of the group chosen first";
        EXPECT_TRUE(Messages.empty());
        Panels::Enter_Menu(10);
        Mark = Restarts;
        Press("Btn_KEL5000_Ch1_3");
        return true;
      },
      [this] {
        if (!Acquiring_Since(Mark) || Caption("Btn_Recorder_Record") != "Record") return false;
        EXPECT_EQ(KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)] & 3, 2) << "a group of three channels";
        EXPECT_EQ(Nb_Profiles_Max_In_Block, 102);
        EXPECT_EQ(Val("Btn_Memory_Size")->Value(), 102);
        EXPECT_EQ(Messages, std::vector<String>{"The number of recorded profiles 102"});
        EXPECT_EQ(Second_Lines, std::vector<String>{"has been udpated"});
        Press("Btn_Recorder_Record");
        return true;
      },
      [this] {
        if (Pause >= 0 || !Visible("Btn_Recorder_Store")) return false;
        const TRecords R = Records_Of_Block(1);
        EXPECT_EQ(R.size(), 102u);
        for (std::size_t i = 0; i < R.size(); ++i) EXPECT_EQ(Channel_Of(R[i]), static_cast<int>(i % 3) + 1) << i;
        EXPECT_EQ(Messages.size(), 1u) << "told once";
        return true;
      },
  };
  Run();
}

}  // namespace

namespace {

// "Simultaneous inside a group" on group 1's channels 1 to N, recorded, and the link
// dropped inside the recording (two reads that find no device) once or twice,
// "Continue" on each recovery: the block of a fault keeps its whole groups, and the
// recording goes on in a new block with the groups still to be recorded, as the
// simultaneous multiplexer's recording does: each group whole (the group's channels
// in turn under one time stamp) from the group's first channel in every block, and in
// all the groups the recording was set to, until it pauses by itself.
struct TGroup_Recovery_Case {
  int N;                    // channels of the group
  std::vector<int> Faults;  // each fault once the recording holds this many records
};

class Group_Recovery : public Mpx5000_End_To_End, public ::testing::WithParamInterface<TGroup_Recovery_Case> {};

TEST_P(Group_Recovery, TheRecordingGoesOnToTheGroupsSetInWholeGroups) {
  const int N = GetParam().N;
  const std::vector<int> Faults = GetParam().Faults;
  TRecording_Settings_Kept Settings_Kept;
  std::vector<TRecords> Blocks;
  Integer Per_Block = 0;
  Steps = {
      [this] {
        if (!Acquiring_Since(0)) return false;
        Panels::Enter_Menu(10);
        Mark = Restarts;
        Press("Btn_Mode_Simul_In_Group");
        return true;
      },
      [this] {
        if (!Acquiring_Since(Mark) || (KEL5000_Mod_Fct1 & 15) != 1) return false;
        Panels::Enter_Menu(10);
        Mark = Restarts;
        Press("Btn_KEL5000_Use_Gr1");
        return true;
      },
      [this, N] {
        if (!Acquiring_Since(Mark)) return false;
        Panels::Enter_Menu(10);
        Mark = Restarts;
        Press("Btn_KEL5000_Ch1_" + IntToStr(N));
        return true;
      },
      [this, N, &Per_Block] {
        if (!Acquiring_Since(Mark) || (KEL5000_Group_Mode[1] & 3) + 1 != N || Caption("Btn_Recorder_Record") != "Record")
          return false;
        Per_Block = Nb_Profiles_Max_In_Block;
        Press("Btn_Recorder_Record");
        return true;
      },
  };
  for (std::size_t f = 0; f < Faults.size(); ++f)
    Steps.push_back([this, f, At = Faults[f]] {
      if (!Inside_Run_Acquisition || Execution_Code != 0 || Pause != 0 || !Record_future ||
          No_Block != static_cast<int>(f) + 1)
        return false;
      int Records = No_Profile_In_Block - 1;
      for (int b = 1; b < No_Block; ++b) Records += Block_Info[static_cast<std::size_t>(b)].Nb_Profiles;
      if (Records < At) return false;
      Bus().Fail("FT_Read", D2xx::FT_DEVICE_NOT_FOUND, 2);
      return true;
    });
  Steps.push_back([this, &Blocks] {
    if (Pause == 0 || Show_Info_In_Progress || !Visible("Btn_Recorder_Store")) return false;
    for (int b = 1; b <= Uti::Nb_Blocks(); ++b) Blocks.push_back(Records_Of_Block(b));
    return true;
  });
  Run();
  EXPECT_EQ(std::count(Messages.begin(), Messages.end(), "The current block will be closed"),
            static_cast<std::ptrdiff_t>(Faults.size()));
  for (const String& M : Second_Lines) EXPECT_EQ(M.find("ncomplete"), String::npos) << M;
  ASSERT_EQ(Blocks.size(), Faults.size() + 1);
  std::size_t Records = 0;
  double Group_Stamp = -1e300;  // the group before's, the block before's last for a block's first
  for (std::size_t b = 0; b < Blocks.size(); ++b) {
    const TRecords& R = Blocks[b];
    String Channels;
    for (const auto& Rec : R) Channels += " " + IntToStr(Channel_Of(Rec));
    SCOPED_TRACE("block " + IntToStr(int(b + 1)) + ":" + Channels);
    EXPECT_EQ(R.size() % N, 0u);
    EXPECT_EQ(Block_Info[b + 1].Nb_Profiles, static_cast<int>(R.size())) << "the block counts what it holds";
    for (std::size_t i = 0; i < R.size(); ++i) {
      ASSERT_EQ(Channel_Of(R[i]), static_cast<int>(i % N) + 1) << "record " << i + 1;
      ASSERT_EQ(Uti::Read_Time_Stamp(R[i].data()), Uti::Read_Time_Stamp(R[i - i % N].data())) << "record " << i + 1;
      // Each group once, later than the one before it: none measured again after a
      // recovery.
      if (i % N == 0) {
        ASSERT_GT(Uti::Read_Time_Stamp(R[i].data()), Group_Stamp) << "record " << i + 1;
        Group_Stamp = Uti::Read_Time_Stamp(R[i].data());
      }
    }
    Records += R.size();
    // The block of each fault holds the groups recorded before it.
    if (b < Faults.size()) EXPECT_GE(Records + N, static_cast<std::size_t>(Faults[b]));
  }
  ASSERT_GT(Per_Block, 0);
  EXPECT_EQ(Per_Block % N, 0);
  EXPECT_EQ(static_cast<Integer>(Records), Per_Block) << "the groups the recording was set to";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Group_Recovery,
    ::testing::Values(TGroup_Recovery_Case{2, {31}}, TGroup_Recovery_Case{3, {31}}, TGroup_Recovery_Case{4, {31}},
                      TGroup_Recovery_Case{3, {45, 90}}, TGroup_Recovery_Case{2, {10, 40}}),
    [](const ::testing::TestParamInfo<TGroup_Recovery_Case>& I) {
      return "Channels" + std::to_string(I.param.N) + "_Faults" + std::to_string(I.param.Faults.size());
    });

}  // namespace
