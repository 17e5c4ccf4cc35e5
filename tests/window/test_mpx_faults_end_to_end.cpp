// A running multiplexer sequence meets the instrument's faults, end to end on the
// virtual model 3010: a USB error while a later channel of the sequence is acquired
// (the link recovered, the recording going on in a new block), and channels of
// different sizes in one sequence.
#include <algorithm>
#include <fstream>
#include <map>

#include "engine/Kel_Init.h"
#include "pack/Ny_Button.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Parameter.h"
#include "tests/files/recording_reader.h"
#include "tests/window/virtual_run_fixture.h"

namespace {

using namespace Orva_Data;

class Mpx_Faults : public Virtual_Run_Fixture {
 protected:
  // The channels of the records of block N, in order, as runs: (channel, count).
  static std::vector<std::pair<int, int>> Runs_Of_Block(int N) {
    std::vector<std::pair<int, int>> Runs;
    const TBlock_Info& B = Block_Info[static_cast<std::size_t>(N)];
    const std::uint8_t* P = B.Start_Address;
    for (int i = 0; P != nullptr && i < B.Nb_Profiles && P <= B.End_Address; ++i) {
      const std::uint16_t L = Profile_Record::Get_U16(P);
      if (L < 16) break;
      const int Ch = Uti::Get_No_Channel_In_Profile(P);
      if (Runs.empty() || Runs.back().first != Ch) Runs.emplace_back(Ch, 0);
      ++Runs.back().second;
      P += L;
    }
    return Runs;
  }
  // The runs of every block, as the review found them.
  struct TReview {
    std::vector<std::vector<std::pair<int, int>>> Blocks;  // [0]: block 1
    std::vector<std::pair<int, int>> Lengths;              // (channel, length) of every record
    String Shown_Channel, Status_Channel;
    int Current = 0;
  };
  TReview Take_Review() {
    TReview R;
    for (int b = 1; b <= Uti::Nb_Blocks(); ++b) {
      R.Blocks.push_back(Runs_Of_Block(b));
      const TBlock_Info& B = Block_Info[static_cast<std::size_t>(b)];
      const std::uint8_t* P = B.Start_Address;
      for (int i = 0; P != nullptr && i < B.Nb_Profiles && P <= B.End_Address; ++i) {
        const std::uint16_t L = Profile_Record::Get_U16(P);
        if (L < 16) break;
        R.Lengths.emplace_back(Uti::Get_No_Channel_In_Profile(P), L);
        P += L;
      }
    }
    auto* Show = Get<TComboBox>("Combo_Mpx_Show_Channel");
    if (Show->ItemIndex() >= 0) R.Shown_Channel = (*Show->Items())[Show->ItemIndex()];
    R.Status_Channel = Get<TLabel>("Lbl_Chan_No1")->Caption();
    R.Current = Current_Channel;
    return R;
  }
  // The last step: the sequences end in their review, which is taken into R. With
  // Extra_Profiles the DSP makes that many more profiles at each pump point until then
  // (it is quicker than the host's reads, which find several in the FIFO).
  std::function<bool()> Review_Into(TReview& R, int Extra_Profiles = 0) {
    return [this, &R, Extra_Profiles] {
      if (Pause == 0 && Extra_Profiles > 0) Board->Produce(Extra_Profiles);
      if (Pause == 0 || !Visible("Btn_Recorder_Store") || !Visible("Combo_Mpx_Show_Channel")) return false;
      R = Take_Review();
      return true;
    };
  }
  static String Describe(const TReview& R) {
    String S;
    for (std::size_t b = 0; b < R.Blocks.size(); ++b) S += "block " + IntToStr(int(b + 1)) + ": " + Describe(R.Blocks[b]) + "; ";
    return S;
  }
  static String Describe(const std::vector<std::pair<int, int>>& Runs) {
    String S;
    for (const auto& R : Runs) S += "ch" + IntToStr(R.first) + " x" + IntToStr(R.second) + " ";
    return S;
  }
  // Steps: channels Channels included, each with Profiles[i] profiles (and Gates[i]
  // gates when not 0), out of the assisted mode, Sequences sequences stopping after the
  // last, starting with the first of them; then "Enable multiplexer" and "Record".
  void Set_Up_Sequence(std::vector<int> Channels, std::vector<int> Profiles, std::vector<int> Gates, Integer Sequences) {
    Steps = {
        [this, Channels, Profiles, Gates, Sequences] {
          if (!Acquiring_Since(0)) return false;
          Assisted_Mode = false;
          for (std::size_t i = 0; i < Channels.size(); ++i) {
            Parameter::Write_Para_Slot(Channels[i], 1, 0);
            Parameter::Write_Para_Slot(Channels[i], 51, Profiles[i]);
            if (Gates[i] > 0) Parameter::Write_Para_Slot(Channels[i], 13, Gates[i]);
          }
          Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
          Mpx_Mode &= ~Integer(15 << 16);
          Mpx_Mode &= ~Integer(0x3FF << 4);
          for (int Ch : Channels) Mpx_Mode |= Integer(1) << (3 + Ch);
          Mpx_Mode |= Integer(Channels[0] - 1) << 16;
          Mpx_Nb_Sequences = Sequences;
          Mpx_Mode |= 1;
          Mark = Restarts;
          Post_Command(2);
          return true;
        },
        [this] {
          if (!Acquiring_Since(Mark)) return false;
          Panels::Enter_Menu(10);
          Messages.clear();
          Press("Btn_Mpx_Run");
          EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? "" : Messages[0]);
          Mark = Restarts;
          return true;
        },
        [this] {
          if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || Btn("Btn_Recorder_Record")->Caption() != "Record")
            return false;
          Press("Btn_Recorder_Record");
          return true;
        },
    };
  }
  // Set_Up_Sequence, every channel measuring velocity without de-aliasing.
  void Set_Up_Velocity_Sequence(std::vector<int> Channels, std::vector<int> Profiles, std::vector<int> Gates,
                                Integer Sequences) {
    Set_Up_Sequence(Channels, Profiles, Gates, Sequences);
    Steps.front() = [this, Channels, Set_Up = Steps.front()] {
      if (!Acquiring_Since(0)) return false;
      for (int Ch : Channels) {
        Parameter::Write_Para_Slot(Ch, 31, 0);   // velocity
        Parameter::Write_Para_Slot(Ch, 113, 0);  // no de-aliasing
      }
      return Set_Up();
    };
  }
  // The first step of Set_Up_Sequence({1, 2}, ...) measures velocity on both channels,
  // channel 1 with the dual-PRF de-aliasing switched on ($07081432: switched on, method
  // 0, factor $14 / 10 = 2), channel 2 without; Gates receives their gates.
  void De_Alias_Channel_1(std::map<int, int>& Gates) {
    Steps.front() = [this, Set_Up = Steps.front(), &Gates] {
      if (!Acquiring_Since(0)) return false;
      for (int Ch : {1, 2}) Parameter::Write_Para_Slot(Ch, 31, 0);  // velocity
      Parameter::Write_Para_Slot(1, 113, 0x07081432);
      Parameter::Write_Para_Slot(2, 113, 0);
      EXPECT_TRUE(Set_Up());
      for (int Ch : {1, 2}) Gates[Ch] = Parameter::Read_Para_Slot(Ch, 13);
      return true;
    };
  }
  // Steps: "Do store" on the review, the store panel accepted as Name in the test's
  // folder (with the value and statistics exports when Exports), and the acquisition
  // going on after it.
  void Store_Steps(const String& Name, bool Exports) {
    Steps.insert(Steps.end(), {
        [this] {
          Press("Btn_Recorder_Store");
          return true;
        },
        [this, Name, Exports] {
          if (!Visible("Pnl_Store")) return false;
          Mark = Restarts;
          if (Exports)
            Store_With_Exports(Root.path().toStdString(), Name);
          else
            Store_As(Root.path().toStdString(), Name);
          return true;
        },
        [this] { return !Visible("Pnl_Store") && Acquiring_Since(Mark); },
    });
  }
  // A step: two reads fail (a USB error) once channel 2 has made six records in block
  // Block, after channel 1's Per_Channel; Fault_Block receives the block.
  std::function<bool()> Link_Fails_On_Channel_2(int Block, int Per_Channel, int& Fault_Block) {
    return [this, Block, Per_Channel, &Fault_Block] {
      if (!Inside_Run_Acquisition || No_Block != Block || Current_Channel != 2 || No_Profile_In_Block < Per_Channel + 6)
        return false;
      Fault_Block = No_Block;
      Bus().Fail("FT_Read", D2xx::FT_IO_ERROR, 2);
      return true;
    };
  }
  int Mark = 0;
};

// Channels 1, 2 and 3 in Sequences sequences, each channel with its own count and
// gates (records of its own size); the USB link fails twice while channel 2 of the
// first sequence is acquired, and each failure is recovered. The block of the fault
// keeps channel 1's run, not channel 2's cut one; the recording goes on in a new block
// with channel 2, the channel the sequence was on (a whole run of its own count and
// size: the instrument started again on it, the multiplexer word naming it as the
// first channel), then channel 3; the later sequences follow in blocks of their own,
// each whole. The review shows a channel and names that channel.
class Mpx_Fault_In_Sequence : public Mpx_Faults, public ::testing::WithParamInterface<int> {};

TEST_P(Mpx_Fault_In_Sequence, GoesOnWithTheChannelItWasOn) {
  const int Sequences = GetParam();
  const std::map<int, int> Count{{1, 20}, {2, 14}, {3, 26}};
  const std::map<int, int> Gates_Set{{1, 40}, {2, 90}, {3, 60}};
  Set_Up_Sequence({1, 2, 3}, {Count.at(1), Count.at(2), Count.at(3)}, {Gates_Set.at(1), Gates_Set.at(2), Gates_Set.at(3)},
                  Sequences);
  std::map<int, int> Gates;
  Steps.front() = [this, Set_Up = Steps.front(), &Gates] {
    if (!Acquiring_Since(0)) return false;
    for (int Ch : {1, 2, 3}) {
      Parameter::Write_Para_Slot(Ch, 31, 0);   // velocity
      Parameter::Write_Para_Slot(Ch, 113, 0);  // no de-aliasing
    }
    EXPECT_TRUE(Set_Up());
    for (int Ch : {1, 2, 3}) Gates[Ch] = Parameter::Read_Para_Slot(Ch, 13);
    return true;
  };
  int Fault_Block = 0;
  TReview R;
  Steps.insert(Steps.end(), {
      Link_Fails_On_Channel_2(1, Count.at(1), Fault_Block),
      Review_Into(R),
  });
  Run();
  EXPECT_EQ(Gates, Gates_Set);
  const String Log = Error_Log();
  EXPECT_NE(Log.find("Successfull USB re-initialisation"), String::npos) << Log;
  EXPECT_NE(std::find(Messages.begin(), Messages.end(), "The current block will be closed"), Messages.end());
  ASSERT_EQ(Fault_Block, 1);
  const String All = Describe(R);
  // The block of the fault: channel 1's run.
  using TRuns = std::vector<std::pair<int, int>>;
  std::vector<TRuns> Expected{{{1, Count.at(1)}}, {{2, Count.at(2)}, {3, Count.at(3)}}};
  for (int s = 2; s <= Sequences; ++s) Expected.push_back({{1, Count.at(1)}, {2, Count.at(2)}, {3, Count.at(3)}});
  EXPECT_EQ(R.Blocks, Expected) << All;
  // A velocity record is 19 bytes longer than its channel's gates.
  for (std::size_t i = 0; i < R.Lengths.size(); ++i)
    ASSERT_EQ(R.Lengths[i].second, Gates_Set.at(R.Lengths[i].first) + 19)
        << "record " << i + 1 << " of channel " << R.Lengths[i].first << "; " << All;
  // The review names the channel it shows, as the status bar does.
  EXPECT_EQ(R.Shown_Channel, IntToStr(R.Current)) << All;
  EXPECT_EQ(R.Status_Channel, IntToStr(R.Current)) << All;
}

INSTANTIATE_TEST_SUITE_P(Sequences, Mpx_Fault_In_Sequence, ::testing::Values(1, 2));

// Channels 1 and 2 at their gates with ten profiles each, channel 3 with 150 gates and
// twenty profiles: the sequence runs to its review (no time-out, no silence), each
// channel's run whole and each record of its channel's length (a velocity record is
// 19 bytes longer than its gates).
TEST_F(Mpx_Faults, ASequenceWithChannelsOfDifferentSizesRuns) {
  Set_Up_Sequence({1, 2, 3}, {10, 10, 20}, {0, 0, 150}, 1);
  std::map<int, int> Gates;
  TReview R;
  Steps.front() = [this, Set_Up = Steps.front(), &Gates] {
    if (!Acquiring_Since(0)) return false;
    for (int Ch : {1, 2, 3}) {
      Parameter::Write_Para_Slot(Ch, 31, 0);   // velocity
      Parameter::Write_Para_Slot(Ch, 113, 0);  // no de-aliasing
    }
    EXPECT_TRUE(Set_Up());
    for (int Ch : {1, 2, 3}) Gates[Ch] = Parameter::Read_Para_Slot(Ch, 13);
    return true;
  };
  Steps.insert(Steps.end(), {
      // Three profiles at each pump point: reads find several, across a channel
      // change too.
      Review_Into(R, 2),
  });
  Run();
  ASSERT_EQ(Gates[3], 150);
  const String Log = Error_Log();
  EXPECT_EQ(Log.find("USB_Read"), String::npos) << Log;
  EXPECT_EQ(Log.find("no profile from the instrument"), String::npos) << Log;
  const std::vector<std::vector<std::pair<int, int>>> Expected{{{1, 10}, {2, 10}, {3, 20}}};
  EXPECT_EQ(R.Blocks, Expected) << Describe(R);
  for (std::size_t i = 0; i < R.Lengths.size(); ++i)
    EXPECT_EQ(R.Lengths[i].second, Gates[R.Lengths[i].first] + 19) << "record " << i + 1 << " of channel " << R.Lengths[i].first;
}

// Channel 1 with the dual-PRF de-aliasing switched on ($07081432: switched on, method
// 0, factor $14 / 10 = 2), channel 2 without: the sequence runs through both channels to
// its review, with no time-out, each record of its own channel's length. A velocity
// record of G gates: length 2, section 0 (3 + G), time and trailer 2 + 12 = G + 19;
// with the dual-PRF correction the sections 0 (3 + G), 20 (3 + G) and 17 (3 + 2G):
// 4G + 25.
TEST_F(Mpx_Faults, ASequenceOfChannelsWithAndWithoutDeAliasingRuns) {
  Set_Up_Sequence({1, 2}, {10, 10}, {0, 0}, 1);
  std::map<int, int> Gates;
  TReview R;
  De_Alias_Channel_1(Gates);
  Steps.insert(Steps.end(), {Review_Into(R, 2)});
  Run();
  const String Log = Error_Log();
  EXPECT_EQ(Log.find("USB_Read"), String::npos) << Log;
  EXPECT_EQ(std::count(Messages.begin(), Messages.end(), "All data will be saved in a file"), 0) << Log;
  const std::vector<std::vector<std::pair<int, int>>> Expected{{{1, 10}, {2, 10}}};
  EXPECT_EQ(R.Blocks, Expected) << Describe(R);
  const std::map<int, int> Length{{1, 4 * Gates[1] + 25}, {2, Gates[2] + 19}};
  for (std::size_t i = 0; i < R.Lengths.size(); ++i)
    EXPECT_EQ(R.Lengths[i].second, Length.at(R.Lengths[i].first)) << "record " << i + 1 << " of channel " << R.Lengths[i].first;
}

// The same two channels, recorded in two sequences, and a write to the instrument failing while channel
// 1, the de-aliased one, is acquired: the link is recovered and the sequence starts
// again with channel 1 in its own block (which held nothing but channel 1's cut run),
// whose profiles are read at their own size (the sizes of the rest of the sequence,
// reckoned for the block, had left the read at channel 2's size: the next read timed
// out and the program ended with the emergency save). Every record has its own
// channel's length.
TEST_F(Mpx_Faults, ARecoveryOnADeAliasedChannelReadsItsProfilesWhole) {
  Set_Up_Sequence({1, 2}, {20, 20}, {0, 0}, 2);
  std::map<int, int> Gates;
  TReview R;
  De_Alias_Channel_1(Gates);
  Steps.insert(Steps.end(), {
      [&] {
        if (!Inside_Run_Acquisition || !Record_future || Current_Channel != 1 || No_Profile_In_Block < 6) return false;
        Bus().Fail("FT_Write", D2xx::FT_IO_ERROR, 1);
        return true;
      },
      Review_Into(R),
  });
  Run();
  const String Log = Error_Log();
  EXPECT_NE(Log.find("Successfull USB re-initialisation"), String::npos) << Log;
  EXPECT_EQ(Log.find("USB_Read"), String::npos) << Log;
  EXPECT_EQ(std::count(Messages.begin(), Messages.end(), "All data will be saved in a file"), 0) << Log;
  // The first sequence in the block of the fault, the second in its own, both whole.
  const std::vector<std::vector<std::pair<int, int>>> Whole{{{1, 20}, {2, 20}}, {{1, 20}, {2, 20}}};
  EXPECT_EQ(R.Blocks, Whole) << Describe(R);
  const std::map<int, int> Length{{1, 4 * Gates[1] + 25}, {2, Gates[2] + 19}};
  for (std::size_t i = 0; i < R.Lengths.size(); ++i)
    EXPECT_EQ(R.Lengths[i].second, Length.at(R.Lengths[i].first)) << "record " << i + 1 << " of channel " << R.Lengths[i].first;
}

// Channels 1, 2 and 3 in two recorded sequences; the USB link fails while channel 2 of
// the second sequence is acquired. The block of the fault keeps channel 1's run and
// the recording goes on in a new block with channel 2, as in the first sequence: the
// block of the second sequence was opened as a new block, which clears the recording
// flag of a single recording, and the recovery took the sequences for live ones,
// started them again from the first channel over the recorded blocks and never paused.
TEST_F(Mpx_Faults, AFaultInALaterRecordedSequenceKeepsTheRecording) {
  constexpr int Per_Channel = 20;
  Set_Up_Sequence({1, 2, 3}, {Per_Channel, Per_Channel, Per_Channel}, {0, 0, 0}, 2);
  int Fault_Block = 0;
  TReview R;
  Steps.insert(Steps.end(), {
      Link_Fails_On_Channel_2(2, Per_Channel, Fault_Block),
      Review_Into(R),
  });
  Run();
  const String Log = Error_Log();
  EXPECT_NE(Log.find("Successfull USB re-initialisation"), String::npos) << Log;
  EXPECT_EQ(std::count(Messages.begin(), Messages.end(), "All data will be saved in a file"), 0) << Log;
  ASSERT_EQ(Fault_Block, 2);
  const String All = Describe(R);
  using TRuns = std::vector<std::pair<int, int>>;
  ASSERT_EQ(R.Blocks.size(), 3u) << All;
  EXPECT_EQ(R.Blocks[0], (TRuns{{1, Per_Channel}, {2, Per_Channel}, {3, Per_Channel}})) << All;
  EXPECT_EQ(R.Blocks[1], (TRuns{{1, Per_Channel}})) << All;
  EXPECT_EQ(R.Blocks[2], (TRuns{{2, Per_Channel}, {3, Per_Channel}})) << All;
}

// ---- a recovered fault inside a recorded sequence, on every multiplexer model ----

// The operator's set-up: the channels of a sequence in their order, each with its
// profile count and gates (records of its own size), and the number of sequences.
struct TSequence_Set_Up {
  std::vector<int> Channels, Profiles, Gates;
  int Sequences = 1;
};

enum class TLink_Fault { Two_Reads, Write, Unplug };

struct TSequence_Fault_Case {
  int Model;
  TSequence_Set_Up Set_Up;
  int Fault_Sequence;  // the fault comes in this sequence (1-based) ...
  int Fault_Channel;   // ... once this channel has made Fault_After records in it
  int Fault_After;
  TLink_Fault Fault;
};

std::ostream& operator<<(std::ostream& O, const TSequence_Fault_Case& C) {
  return O << "model " << C.Model << ", " << C.Set_Up.Sequences << " sequences, fault on channel " << C.Fault_Channel
           << " of sequence " << C.Fault_Sequence;
}

class Mpx_Sequence_Fault : public Mpx_Faults, public ::testing::WithParamInterface<TSequence_Fault_Case> {
 protected:
  struct TBudget_Kept {
    ~TBudget_Kept() { SetVirtualAllocBudget(0); }
  } Budget_Kept;
  void SetUp() override {
    Mpx_Faults::SetUp();
    Model = GetParam().Model;
    Fresh_Program_Directory("prog_" + std::to_string(Model));
  }
  void TearDown() override {
    On_Message = nullptr;
    Mpx_Faults::TearDown();
  }
  // Steps: the channels, counts and gates of S measuring velocity without
  // de-aliasing, out of the assisted mode (model 5000: its sequential mode, each
  // channel with its own count); "Enable multiplexer"; "Record" once the multiplexer
  // runs.
  void Set_Up_Sequences(const TSequence_Set_Up& S) {
    Steps = {
        [this, S] {
          if (!Acquiring_Since(0)) return false;
          Assisted_Mode = false;
          for (std::size_t i = 0; i < S.Channels.size(); ++i) {
            const int Ch = S.Channels[i];
            Parameter::Write_Para_Slot(Ch, 1, 0);
            Parameter::Write_Para_Slot(Ch, 31, 0);   // velocity
            Parameter::Write_Para_Slot(Ch, 113, 0);  // no de-aliasing
            Parameter::Write_Para_Slot(Ch, 51, S.Profiles[i]);
            Parameter::Write_Para_Slot(Ch, 13, S.Gates[i]);
          }
          Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
          Mpx_Mode &= ~Integer(15 << 16);
          Mpx_Mode &= ~Integer(0x3FF << 4);
          if (Model == 5000) {
            KEL5000_Mod_Fct1 = (KEL5000_Mod_Fct1 & ~15) | 2;
            Mpx5000_Mode_1 &= ~Integer(0xFFFF);
            for (int Ch : S.Channels) Mpx5000_Mode_1 |= Integer(1) << (Ch - 1);
            Mpx5000_Mode_1 |= Integer(1) << 20;  // each channel's own count
          } else {
            for (int Ch : S.Channels) Mpx_Mode |= Integer(1) << (3 + Ch);
          }
          Mpx_Mode |= Integer(S.Channels[0] - 1) << 16;
          Mpx_Nb_Sequences = S.Sequences;
          Mpx_Mode |= 1;
          Mark = Restarts;
          Post_Command(2);
          return true;
        },
        [this] {
          if (!Acquiring_Since(Mark)) return false;
          Panels::Enter_Menu(10);
          Messages.clear();
          Press(Model == 5000 ? "Btn_Mpx5000_Run" : "Btn_Mpx_Run");
          EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? "" : Messages[0]);
          return true;
        },
        [this] {
          if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || Btn("Btn_Recorder_Record")->Caption() != "Record")
            return false;
          Press("Btn_Recorder_Record");
          return true;
        },
    };
  }
  // A step: the fault of C, once the recording runs (Record done) and channel
  // C.Fault_Channel has made C.Fault_After records in the block of sequence
  // C.Fault_Sequence. Before is called just before.
  std::function<bool()> Fault_In_Sequence(const TSequence_Fault_Case& C, std::function<void()> Before = nullptr) {
    return [this, C, Before] {
      if (!Inside_Run_Acquisition || Execution_Code != 0 || Pause != 0 || Visible("Btn_Recorder_Record")) return false;
      if (No_Block != C.Fault_Sequence || Current_Channel != C.Fault_Channel) return false;
      int Earlier = 0;  // records of the channels before it in the sequence
      for (std::size_t i = 0; C.Set_Up.Channels[i] != C.Fault_Channel; ++i) Earlier += C.Set_Up.Profiles[i];
      if (No_Profile_In_Block - 1 < Earlier + C.Fault_After) return false;
      if (Before) Before();
      switch (C.Fault) {
        case TLink_Fault::Two_Reads: Bus().Fail("FT_Read", D2xx::FT_IO_ERROR, 2); break;
        case TLink_Fault::Write: Bus().Fail("FT_Write", D2xx::FT_IO_ERROR, 1); break;
        case TLink_Fault::Unplug: Bus().Fail("FT_Read", D2xx::FT_DEVICE_NOT_FOUND, 2); break;
      }
      return true;
    };
  }
  // The channel's gates as the recording derived them (the record length is 19 bytes
  // more for a velocity profile).
  static std::map<int, int> Gates_Of(const TSequence_Set_Up& S) {
    std::map<int, int> G;
    for (int Ch : S.Channels) G[Ch] = Parameter::Read_Para_Slot(Ch, 13);
    return G;
  }
  int Mark = 0;
};

using TRuns = std::vector<std::pair<int, int>>;

// A whole sequence of S from channel From's run on.
TRuns Sequence_From(const TSequence_Set_Up& S, int From) {
  TRuns R;
  bool On = false;
  for (std::size_t i = 0; i < S.Channels.size(); ++i) {
    On = On || S.Channels[i] == From;
    if (On) R.emplace_back(S.Channels[i], S.Profiles[i]);
  }
  return R;
}

// Record, a recovered fault inside a sequence ("Continue" on "Recovery from error
// successfull"), and the recording left to end by itself: every sequence the operator
// asked for is whole, each channel's run in it once. The block of the fault keeps the
// runs before the channel in use, not that channel's cut run; the sequence goes on in
// the next block with the channel in use, from its first profile (in the block of the
// fault itself when the fault came in its first run), and the later sequences follow
// each in its block with every channel's count. Every record has its channel's length.
TEST_P(Mpx_Sequence_Fault, EverySequenceHoldsEveryChannelsCount) {
  const TSequence_Fault_Case C = GetParam();
  const TSequence_Set_Up& S = C.Set_Up;
  Set_Up_Sequences(S);
  TReview R;
  Steps.insert(Steps.end(), {Fault_In_Sequence(C), Review_Into(R)});
  Run();
  const String Log = Error_Log();
  EXPECT_NE(Log.find("Successfull USB re-initialisation"), String::npos) << Log;
  EXPECT_NE(std::find(Messages.begin(), Messages.end(), "The current block will be closed"), Messages.end());
  EXPECT_EQ(std::count(Messages.begin(), Messages.end(), "All data will be saved in a file"), 0) << Log;
  EXPECT_EQ(std::count(Messages.begin(), Messages.end(), "Not enough memory for the rest of the sequences"), 0);
  const String All = Describe(R);
  // The block of the fault: the runs before the channel in use; the next one the rest
  // of the sequence from that channel's run.
  TRuns Before = Sequence_From(S, S.Channels[0]);
  while (!Before.empty() && Before.back().first != C.Fault_Channel) Before.pop_back();
  Before.pop_back();
  std::vector<TRuns> Expected;
  for (int s = 1; s <= S.Sequences; ++s) {
    if (s == C.Fault_Sequence && !Before.empty()) Expected.push_back(Before);
    Expected.push_back(Sequence_From(S, s == C.Fault_Sequence ? C.Fault_Channel : S.Channels[0]));
  }
  EXPECT_EQ(R.Blocks, Expected) << All;
  const std::map<int, int> Gates = Gates_Of(S);
  for (std::size_t i = 0; i < S.Channels.size(); ++i) EXPECT_EQ(Gates.at(S.Channels[i]), S.Gates[i]) << "channel " << S.Channels[i];
  for (std::size_t i = 0; i < R.Lengths.size(); ++i)
    ASSERT_EQ(R.Lengths[i].second, Gates.at(R.Lengths[i].first) + 19) << "record " << i + 1 << " of channel " << R.Lengths[i].first << "; " << All;
}

INSTANTIATE_TEST_SUITE_P(
    Models, Mpx_Sequence_Fault,
    ::testing::Values(
        // Two channels apart, three sequences, two failing reads in the first.
        TSequence_Fault_Case{3010, {{1, 3}, {30, 12}, {40, 90}, 3}, 1, 3, 5, TLink_Fault::Two_Reads},
        // Three channels, one sequence, the fault on the first channel.
        TSequence_Fault_Case{3010, {{1, 2, 3}, {16, 24, 10}, {60, 30, 120}, 1}, 1, 1, 4, TLink_Fault::Unplug},
        // Model 4000: channels 1, 2 and 4, a failing write in the only sequence.
        TSequence_Fault_Case{4000, {{1, 2, 4}, {14, 22, 18}, {50, 100, 30}, 1}, 1, 2, 6, TLink_Fault::Write},
        // Model 4000, two sequences, the link dropped in the second.
        TSequence_Fault_Case{4000, {{2, 3}, {20, 9}, {80, 40}, 2}, 2, 2, 7, TLink_Fault::Unplug},
        // Model 5000: channels 1, 11 and 16 in three sequences, two failing reads in the second.
        TSequence_Fault_Case{5000, {{1, 11, 16}, {12, 20, 15}, {40, 70, 100}, 3}, 2, 11, 5, TLink_Fault::Two_Reads},
        // Model 5000: one sequence, a failing write on the last channel.
        TSequence_Fault_Case{5000, {{4, 9}, {18, 11}, {90, 45}, 1}, 1, 9, 3, TLink_Fault::Write}),
    [](const ::testing::TestParamInfo<TSequence_Fault_Case>& I) {
      return "Model" + std::to_string(I.param.Model) + "_" + std::to_string(I.index);
    });

// ---- the stored file of sequences with a fault in one of them ----
//
// Channels 1, 2 and 3 of the virtual model 3010, with 100, 50 and 150 gates and 20, 12
// and 8 profiles a run, in three recorded sequences; two reads fail while one channel
// of one sequence is measured (a table of every channel in the first, second and last
// sequence), "Continue" on the recovery, the recording left to end by itself, "Do
// store" with the value and statistics exports. The file, read back by the test's own
// reader, holds every sequence with each channel's run exactly once, of its count,
// from channel 1 on: the fault's block ends before the cut run and the next block goes
// on with that channel's whole run (the block of the fault itself, when the fault came
// in its first run). Each record has its channel's gates; the records go forward in
// time in every block and from block to block. The statistics export has one part per
// block and channel held, so three per channel: one a sequence.
class Sequence_Fault_Stored : public Mpx_Sequence_Fault {
 protected:
  // The records of the file in runs: a channel's records in a row within one block.
  struct TRun {
    int Channel = 0, Count = 0, Block = 0;
    bool operator==(const TRun& O) const { return Channel == O.Channel && Count == O.Count && Block == O.Block; }
  };
  static std::vector<TRun> Runs_Of(const std::vector<Recording_Reader::TRecord>& Records) {
    std::vector<TRun> Runs;
    for (const auto& R : Records)
      if (!Runs.empty() && Runs.back().Channel == R.Channel && Runs.back().Block == R.Block)
        ++Runs.back().Count;
      else
        Runs.push_back({R.Channel, 1, R.Block});
    return Runs;
  }
  static String Describe_Runs(const std::vector<TRun>& Runs) {
    String S;
    for (const TRun& R : Runs)
      S += "ch" + IntToStr(R.Channel) + " x" + IntToStr(R.Count) + " in block " + IntToStr(R.Block) + "; ";
    return S;
  }
};

TEST_P(Sequence_Fault_Stored, TheFileHoldsEachChannelsRunOncePerSequence) {
  const TSequence_Fault_Case C = GetParam();
  const TSequence_Set_Up& S = C.Set_Up;
  TRecording_Settings_Kept Settings_Kept;
  Set_Up_Sequences(S);
  TReview R;
  Steps.insert(Steps.end(), {Fault_In_Sequence(C), Review_Into(R)});
  Store_Steps("fault", true);
  Run();
  const String Log = Error_Log();
  EXPECT_NE(Log.find("Successfull USB re-initialisation"), String::npos) << Log;
  // Each failing read is a recovery of its own: the second one fails the first read
  // after the restart, and its block, holding no record, is given up.
  EXPECT_EQ(std::count(Messages.begin(), Messages.end(), "The current block will be closed"), 2) << Log;
  EXPECT_EQ(std::count(Messages.begin(), Messages.end(), "All data will be saved in a file"), 0) << Log;
  const std::string Base = Root.path().toStdString() + "/fault";
  const Recording_Reader::TData_File F = Recording_Reader::Read_Data_File(Base + ".BDD", 3010);
  ASSERT_TRUE(F.Whole) << "the file holds together as records";
  const std::vector<TRun> Runs = Runs_Of(F.Profiles);
  const String Held = Describe_Runs(Runs);
  std::map<int, int> Count, Gates;
  for (std::size_t i = 0; i < S.Channels.size(); ++i) {
    Count[S.Channels[i]] = S.Profiles[i];
    Gates[S.Channels[i]] = S.Gates[i];
  }

  // Every sequence from channel 1's run on: each channel once, in turn, with its count.
  std::vector<std::vector<std::pair<int, int>>> Sequences;
  for (const TRun& Run : Runs) {
    if (Run.Channel == S.Channels[0] || Sequences.empty()) Sequences.emplace_back();
    Sequences.back().emplace_back(Run.Channel, Run.Count);
  }
  const std::vector<std::pair<int, int>> Whole{{1, Count[1]}, {2, Count[2]}, {3, Count[3]}};
  const std::vector<std::vector<std::pair<int, int>>> Every(static_cast<std::size_t>(S.Sequences), Whole);
  EXPECT_EQ(Sequences, Every) << Held;

  // The blocks: one a sequence; the sequence of the fault in two, split before the
  // channel of the fault, unless that is its first.
  std::vector<TRun> Expected;
  int Block = 0;
  for (int s = 1; s <= S.Sequences; ++s) {
    ++Block;
    for (int Ch : S.Channels) {
      if (s == C.Fault_Sequence && Ch == C.Fault_Channel && Ch != S.Channels[0]) ++Block;
      Expected.push_back({Ch, Count[Ch], Block});
    }
  }
  EXPECT_EQ(Describe_Runs(Runs), Describe_Runs(Expected));

  // Each record of its channel's gates, and later than the one before it.
  for (std::size_t i = 0; i < F.Profiles.size(); ++i) {
    const Recording_Reader::TRecord& Rec = F.Profiles[i];
    ASSERT_FALSE(Rec.Sections.empty()) << "record " << i + 1;
    EXPECT_EQ(static_cast<int>(Rec.Sections[0].Data.size()), Gates[Rec.Channel]) << "record " << i + 1;
    if (i == 0) continue;
    EXPECT_GT(static_cast<std::int32_t>(Rec.Stamp), static_cast<std::int32_t>(F.Profiles[i - 1].Stamp))
        << "record " << i + 1 << " of block " << Rec.Block << " (block " << F.Profiles[i - 1].Block << " before)";
  }

  // The statistics: one part per block and channel the file holds.
  const Recording_Reader::TStat_File Stat = Recording_Reader::Parse_Stat_File(Recording_Reader::Read_Text(Base + "_Stat.ADD"));
  ASSERT_TRUE(Stat.Sound);
  std::vector<std::pair<int, int>> Stat_Parts, Held_Parts;  // (block, channel)
  for (const auto& Part : Stat.Parts)
    for (const Recording_Reader::TStat_Block& B : Part.second) Stat_Parts.emplace_back(B.Block, B.Channel);
  for (const TRun& Run : Expected) Held_Parts.emplace_back(Run.Block, Run.Channel);
  std::sort(Stat_Parts.begin(), Stat_Parts.end());
  EXPECT_EQ(Stat_Parts, Held_Parts) << Held;
}

// Every channel of the sequence in the first, the second and the last sequence, each
// after some of its run.
std::vector<TSequence_Fault_Case> Faults_In_Every_Place() {
  const TSequence_Set_Up S{{1, 2, 3}, {20, 12, 8}, {100, 50, 150}, 3};
  const std::map<int, int> After{{1, 7}, {2, 5}, {3, 3}};
  std::vector<TSequence_Fault_Case> Cases;
  for (int Sequence : {1, 2, 3})
    for (int Ch : S.Channels) Cases.push_back({3010, S, Sequence, Ch, After.at(Ch), TLink_Fault::Two_Reads});
  return Cases;
}

INSTANTIATE_TEST_SUITE_P(Places, Sequence_Fault_Stored, ::testing::ValuesIn(Faults_In_Every_Place()),
                         [](const ::testing::TestParamInfo<TSequence_Fault_Case>& I) {
                           return "Sequence" + std::to_string(I.param.Fault_Sequence) + "_Channel" +
                                  std::to_string(I.param.Fault_Channel);
                         });

// The same on model 3010 with no memory to spare when a write fails: the memory
// cannot grow, and needs not: the run the fault cut gives its room back to the run
// measured again, so the memory reserved for two whole sequences holds them both.
// Nothing is said to be missing, in the review or in the stored file and its value
// export; nor of a second recording of the same sequences stored after it, whole.
TEST_F(Mpx_Faults, ARecoveryWithoutMemoryToSpareHoldsEverySequenceAndTellsNothingMissing) {
  const TSequence_Set_Up S{{1, 2, 3}, {16, 10, 20}, {40, 90, 60}, 2};
  Set_Up_Velocity_Sequence(S.Channels, S.Profiles, S.Gates, S.Sequences);
  struct TBudget_Kept {
    ~TBudget_Kept() { SetVirtualAllocBudget(0); }
  } Budget_Kept;
  TRecording_Settings_Kept Settings_Kept;
  std::vector<String> Warnings;  // the second lines of the memory warnings
  On_Message = [&] {
    const String First = Get<TLabel>("Lbl_Info_Msg1")->Caption();
    if (First == "Not enough memory for the rest of the sequences" || First == "The recorded sequences are incomplete")
      Warnings.push_back(First + " / " + Get<TLabel>("Lbl_Info_Msg2")->Caption());
  };
  int Fault_Block = 0;
  TReview R, Second;
  Steps.insert(Steps.end(), {
      // A write to the instrument fails once channel 2 of the recorded sequence has made
      // six records; from then on the area in use is all that may be reserved.
      [&] {
        if (!Inside_Run_Acquisition || Execution_Code != 0 || Pause != 0 || Visible("Btn_Recorder_Record") ||
            No_Block != 1 || Current_Channel != 2 || No_Profile_In_Block < S.Profiles[0] + 6)
          return false;
        Fault_Block = No_Block;
        SetVirtualAllocBudget(VirtualAllocReserved());
        Bus().Fail("FT_Write", D2xx::FT_IO_ERROR, 1);
        return true;
      },
      [&] {
        if (!Review_Into(R)()) return false;
        SetVirtualAllocBudget(0);
        return true;
      },
  });
  Store_Steps("short", true);
  Steps.insert(Steps.end(), {
      // A second recording of the same sequences, without a fault: the store stopped
      // the multiplexer, "Enable multiplexer" starts it again, "Record".
      [this] {
        if (!Acquiring_Since(Mark) || (Mpx_Mode & 2) != 0) return false;
        Panels::Enter_Menu(10);
        Press("Btn_Mpx_Run");
        return true;
      },
      [this] {
        if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || Btn("Btn_Recorder_Record")->Caption() != "Record")
          return false;
        Press("Btn_Recorder_Record");
        return true;
      },
      Review_Into(Second),
  });
  Store_Steps("whole", false);
  Run();
  On_Message = nullptr;
  const String All = Describe(R);
  ASSERT_EQ(Fault_Block, 1);
  EXPECT_EQ(Warnings, std::vector<String>{}) << All;
  const std::vector<std::vector<std::pair<int, int>>> Expected{{{1, 16}}, {{2, 10}, {3, 20}}, {{1, 16}, {2, 10}, {3, 20}}};
  EXPECT_EQ(R.Blocks, Expected) << All;
  for (const char* Name : {"/short.BDD", "/short.ADD"}) {
    const std::vector<std::uint8_t> F = File_Bytes(Root.path().toStdString() + Name);
    ASSERT_FALSE(F.empty()) << Name;
    EXPECT_EQ(String(F.begin(), F.end()).find("Incomplete"), String::npos) << Name;
  }
  // The second recording is whole, and says nothing missing either.
  const std::vector<std::vector<std::pair<int, int>>> Whole{{{1, 16}, {2, 10}, {3, 20}}, {{1, 16}, {2, 10}, {3, 20}}};
  EXPECT_EQ(Second.Blocks, Whole) << Describe(Second);
  const std::vector<std::uint8_t> F = File_Bytes(Root.path().toStdString() + "/whole.BDD");
  ASSERT_FALSE(F.empty());
  EXPECT_EQ(String(F.begin(), F.end()).find("Incomplete"), String::npos);
}

// Channels 1, 2 and 3 in two recorded sequences, and two recovered faults inside the
// first one: a failing write while channel 2 is acquired in its block, then, in the
// block the sequence went on in, another while channel 3 is acquired. Each time the
// cut run leaves its block and the sequence goes on in a new block with the channel it
// was on: the first sequence holds each channel's run once, the second sequence is
// whole, and nothing is said to be missing. (The room for the rest is worked out for
// the sequence of the fault, the first, with the blocks of both recoveries counted as
// no sequence: worked out for the second, it leaves the second sequence short.)
TEST_F(Mpx_Faults, TwoRecoveredFaultsInOneSequenceLeaveEverySequenceWhole) {
  const TSequence_Set_Up S{{1, 2, 3}, {16, 10, 20}, {40, 90, 60}, 2};
  Set_Up_Velocity_Sequence(S.Channels, S.Profiles, S.Gates, S.Sequences);
  const auto Recording = [this] {
    return Inside_Run_Acquisition && Execution_Code == 0 && Pause == 0 && !Visible("Btn_Recorder_Record");
  };
  TReview R;
  Steps.insert(Steps.end(), {
      [&] {
        if (!Recording() || No_Block != 1 || Current_Channel != 2 || No_Profile_In_Block < S.Profiles[0] + 6)
          return false;
        Bus().Fail("FT_Write", D2xx::FT_IO_ERROR, 1);
        return true;
      },
      [&] {
        if (!Recording() || No_Block != 2 || Current_Channel != 3 || No_Profile_In_Block < S.Profiles[1] + 5)
          return false;
        Bus().Fail("FT_Write", D2xx::FT_IO_ERROR, 1);
        return true;
      },
      Review_Into(R),
  });
  Run();
  const String Log = Error_Log();
  EXPECT_EQ(std::count(Messages.begin(), Messages.end(), "The current block will be closed"), 2) << Log;
  EXPECT_EQ(std::count(Messages.begin(), Messages.end(), "Not enough memory for the rest of the sequences"), 0);
  EXPECT_EQ(std::count(Messages.begin(), Messages.end(), "The recorded sequences are incomplete"), 0);
  EXPECT_EQ(std::count(Messages.begin(), Messages.end(), "All data will be saved in a file"), 0) << Log;
  const String All = Describe(R);
  const std::vector<std::vector<std::pair<int, int>>> Expected{
      {{1, 16}}, {{2, 10}}, {{3, 20}}, {{1, 16}, {2, 10}, {3, 20}}};
  EXPECT_EQ(R.Blocks, Expected) << All;
}

}  // namespace

namespace {

// ---- a recovered fault inside a recorded simultaneous multiplexer run ----
//
// Model 4000: the included channels acquired at once, one record of each channel per
// emission period (a profile set), each channel's records of its own size. The
// recording was set to Nb_Profiles_Max_In_Block records, made a whole number of sets
// when the multiplexer started (raised to the next multiple of the channel count, one
// multiple less where that passes Nb_Profiles_Max). A USB error recovered in the
// recording: the block of the fault keeps its whole sets, and the recording goes on in
// the next block with the sets still to be recorded, from the cycle's first channel.

struct TSimultaneous_Fault_Case {
  std::vector<int> Channels, Gates;
  std::vector<int> Faults;  // each fault once the recording holds this many whole sets
  TLink_Fault Fault;
  bool Out_Of_Step = false;  // at the fault the program had stepped on past the set's first channel
  bool Live_Fault = false;   // a fault recovered before "Record" too
};

std::ostream& operator<<(std::ostream& O, const TSimultaneous_Fault_Case& C) {
  O << "channels";
  for (int Ch : C.Channels) O << " " << Ch;
  O << ", faults after";
  for (int F : C.Faults) O << " " << F;
  return O << " sets" << (C.Out_Of_Step ? ", out of step" : "") << (C.Live_Fault ? ", a fault before Record" : "");
}

// A record as the review finds it.
struct TSet_Record {
  int Channel, Length;
  double Stamp;
};

class Simultaneous_Recording : public Mpx_Faults {
 protected:
  void SetUp() override {
    Mpx_Faults::SetUp();
    Model = 4000;
    Fresh_Program_Directory("prog_4000_simultaneous_fault");
  }
  // The records of every block, block after block.
  static std::vector<std::vector<TSet_Record>> Records_Of_Blocks() {
    std::vector<std::vector<TSet_Record>> All;
    for (int b = 1; b <= Uti::Nb_Blocks(); ++b) {
      const TBlock_Info& B = Block_Info[static_cast<std::size_t>(b)];
      std::vector<TSet_Record> Records;
      const std::uint8_t* P = B.Start_Address;
      for (int i = 0; P != nullptr && i < B.Nb_Profiles && P <= B.End_Address; ++i) {
        const int L = Profile_Record::Get_U16(P);
        if (L < 16) break;
        Records.push_back({Uti::Get_No_Channel_In_Profile(P), L, Uti::Read_Time_Stamp(P)});
        P += L;
      }
      All.push_back(Records);
    }
    return All;
  }
  // The records a recording of In_Block records is set to with U channels: a whole
  // number of sets, the next multiple of U (one multiple less where that passes Max).
  static int Whole_Sets_Of(Integer In_Block, Integer Max, int U) {
    if (In_Block % U == 0) return In_Block;
    const Integer N = (In_Block / U + 1) * U;
    return N > Max ? N - U : N;
  }
  // Steps: the channels of C out of the assisted mode, measuring velocity without
  // de-aliasing at their gates over one emission period of 1000 us, the only ones
  // included; "Simultaneous acquisition", "Enable multiplexer" (the count made whole
  // sets, Set receives it in records), "Record"; each fault of C; the recorder paused
  // on its review by itself (Review receives the blocks' channels then).
  void Set_Up_And_Record(const TSimultaneous_Fault_Case& C, int& Set, std::vector<std::vector<TSet_Record>>& Review) {
    Steps = {
        [this, C] {
          if (!Acquiring_Since(0)) return false;
          // The first channel current (its parameters go to all), out of the assisted
          // mode as each of them.
          Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
          for (int Ch : C.Channels) Parameter::Write_Para_Slot(Ch, 1, 0);
          Current_Channel = C.Channels[0];
          Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
          Mpx_Mode &= ~Integer(15 << 16);
          Mpx_Mode &= ~Integer(0x3FF << 4);
          for (int Ch : C.Channels) Mpx_Mode |= Integer(1) << (3 + Ch);
          Mark = Restarts;
          Post_Command(2);
          return true;
        },
        [this, C] {
          // "Simultaneous acquisition", "Apply parameters from channel" the current
          // channel "To all used channels" ("Yes").
          if (!Acquiring_Since(Mark)) return false;
          Panels::Enter_Menu(10);
          Press_To("Btn_Mpx_Simultaneous", true);
          Get<TComboBox>("Combo_Mpx_Ch_Copy_Para")->SetItemIndex(C.Channels[0] - 1);
          Press("Btn_Mpx_SamePara_All");
          Pressed_At = Pumps;
          return true;
        },
        [this, C] {
          // Each channel's gates, as typed on its panel; one emission period shared.
          if (!Answered_Since(Pressed_At)) return false;
          for (std::size_t i = 0; i < C.Channels.size(); ++i) {
            const int Ch = C.Channels[i];
            Parameter::Write_Para_Slot(Ch, 5, 1000);
            Parameter::Write_Para_Slot(Ch, 13, C.Gates[i]);
            Parameter::Write_Para_Slot(Ch, 31, 0);   // velocity
            Parameter::Write_Para_Slot(Ch, 113, 0);  // no de-aliasing
          }
          Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
          Mark = Restarts;
          Post_Command(2);
          return true;
        },
        [this, C, &Set] {
          if (!Acquiring_Since(Mark)) return false;
          Panels::Enter_Menu(10);
          const int U = static_cast<int>(C.Channels.size());
          Set = Whole_Sets_Of(Nb_Profiles_Max_In_Block, Nb_Profiles_Max, U);
          Messages.clear();
          Second_Lines.clear();
          Press("Btn_Mpx_Run");
          return true;
        },
    };
    const int U = static_cast<int>(C.Channels.size());
    if (C.Live_Fault)
      Steps.insert(Steps.end(), {
          [this, U] {
            if (!Uti::Mpx_Simultaneous() || !Inside_Run_Acquisition || Execution_Code != 0 || No_Profile < 5 * U)
              return false;
            Bus().Fail("FT_Read", D2xx::FT_IO_ERROR, 2);
            return true;
          },
          [this, U] { return No_Block == 2 && Inside_Run_Acquisition && Execution_Code == 0 && No_Profile_In_Block > 2 * U; },
      });
    Steps.push_back([this] {
      if (!Uti::Mpx_Simultaneous() || !Inside_Run_Acquisition || Btn("Btn_Recorder_Record")->Caption() != "Record")
        return false;
      Press("Btn_Recorder_Record");
      return true;
    });
    for (std::size_t f = 0; f < C.Faults.size(); ++f)
      Steps.push_back([this, C, f, U] {
        if (!Inside_Run_Acquisition || Execution_Code != 0 || Pause != 0 || !Record_future ||
            No_Block != static_cast<int>(f) + 1)
          return false;
        int Records = No_Profile_In_Block - 1;
        for (int b = 1; b < No_Block; ++b) Records += Block_Info[static_cast<std::size_t>(b)].Nb_Profiles;
        if (Records < C.Faults[f] * U) return false;
        if (C.Out_Of_Step) {
          // A read ended inside a set: the program's channel is the set's second one.
          Current_Channel = C.Channels[1];
          Kel_Init::Mpx_Orva_Update(4);
        }
        switch (C.Fault) {
          case TLink_Fault::Two_Reads: Bus().Fail("FT_Read", D2xx::FT_IO_ERROR, 2); break;
          case TLink_Fault::Write: Bus().Fail("FT_Write", D2xx::FT_IO_ERROR, 1); break;
          case TLink_Fault::Unplug: Bus().Fail("FT_Read", D2xx::FT_DEVICE_NOT_FOUND, 2); break;
        }
        return true;
      });
    Steps.push_back([this, &Review] {
      if (Pause == 0 || Show_Info_In_Progress || !Visible("Btn_Recorder_Store") || Caption("Btn_Recorder_Store") != "Do store")
        return false;
      Review = Records_Of_Blocks();
      return true;
    });
  }
  TRecording_Settings_Kept Settings_Kept;
  int Pressed_At = 0;
};

class Simultaneous_Fault : public Simultaneous_Recording,
                           public ::testing::WithParamInterface<TSimultaneous_Fault_Case> {};

String Describe_Blocks(const std::vector<std::vector<TSet_Record>>& Blocks) {
  String S;
  for (std::size_t b = 0; b < Blocks.size(); ++b) {
    S += "block " + IntToStr(int(b + 1)) + ":";
    for (const auto& R : Blocks[b]) S += " " + IntToStr(R.Channel);
    S += "; ";
  }
  return S;
}

// Record, each fault of the case recovered ("Continue" on "Recovery from error
// successfull"), and the recording left to pause by itself: it holds as many records
// as it was set to, in whole sets, every block starting with the cycle's first channel
// and taking every included channel in turn; each record has its channel's length.
// The block of a fault ends on its whole sets; the next one holds what was still to be
// recorded.
TEST_P(Simultaneous_Fault, TheRecordingGoesOnToTheSetsSetInWholeSets) {
  const TSimultaneous_Fault_Case C = GetParam();
  int Set = 0;
  std::vector<std::vector<TSet_Record>> Review;
  Set_Up_And_Record(C, Set, Review);
  std::map<int, int> Gates;
  Steps.push_back([this, &C, &Gates] {
    for (int Ch : C.Channels) Gates[Ch] = Parameter::Read_Para_Slot(Ch, 13);
    return true;
  });
  Run();
  const String Log = Error_Log();
  EXPECT_NE(Log.find("Successfull USB re-initialisation"), String::npos) << Log;
  EXPECT_EQ(std::count(Messages.begin(), Messages.end(), "The current block will be closed"),
            static_cast<std::ptrdiff_t>(C.Faults.size() + (C.Live_Fault ? 1 : 0)));
  EXPECT_EQ(std::count(Messages.begin(), Messages.end(), "All data will be saved in a file"), 0) << Log;
  for (const String& M : Second_Lines) EXPECT_EQ(M.find("ncomplete"), String::npos) << M;
  const std::size_t U = C.Channels.size();
  ASSERT_GT(Set, 0);
  EXPECT_EQ(Set % static_cast<int>(U), 0);
  const String All = Describe_Blocks(Review);
  ASSERT_EQ(Review.size(), C.Faults.size() + 1) << All;
  for (std::size_t i = 0; i < U; ++i) EXPECT_EQ(Gates[C.Channels[i]], C.Gates[i]) << "channel " << C.Channels[i];
  std::size_t Records = 0;
  // The recording's time goes on across each recovery: a block's first set comes after
  // the last set of the block before.
  double Set_Stamp = -1e300;
  for (std::size_t b = 0; b < Review.size(); ++b) {
    const std::vector<TSet_Record>& B = Review[b];
    EXPECT_EQ(B.size() % U, 0u) << "block " << b + 1 << " holds a part of a set; " << All;
    for (std::size_t i = 0; i < B.size(); ++i) {
      const TSet_Record& R = B[i];
      const String Where = "block " + IntToStr(int(b + 1)) + ", record " + IntToStr(int(i + 1)) + " (channel " +
                           IntToStr(R.Channel) + "); " + All;
      // Every included channel in turn from the first; each record of its channel's
      // length (a velocity record is 19 bytes longer than its gates); the records of a
      // set measured in one emission period, under one time stamp, later than the set
      // before it (the block before's last set for a block's first).
      ASSERT_EQ(R.Channel, C.Channels[i % U]) << Where;
      ASSERT_EQ(R.Length, Gates[R.Channel] + 19) << Where;
      if (i % U == 0) {
        ASSERT_GT(R.Stamp, Set_Stamp) << Where;
        Set_Stamp = R.Stamp;
      } else {
        ASSERT_EQ(R.Stamp, Set_Stamp) << Where;
      }
    }
    Records += B.size();
  }
  // The block of each fault holds the sets recorded before it; the recording as many
  // records as it was set to.
  for (std::size_t f = 0; f < C.Faults.size(); ++f) {
    std::size_t Before = 0;
    for (std::size_t b = 0; b <= f; ++b) Before += Review[b].size();
    EXPECT_GE(Before, C.Faults[f] * U) << "fault " << f + 1 << "; " << All;
  }
  EXPECT_EQ(Records, static_cast<std::size_t>(Set)) << All;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Simultaneous_Fault,
    ::testing::Values(
        // Channels 1, 3 and 4 at 1000 us: 100 records become 102, 34 sets; two failing
        // reads after 10 sets.
        TSimultaneous_Fault_Case{{1, 3, 4}, {60, 40, 90}, {10}, TLink_Fault::Two_Reads},
        // The link dropped after 25 sets, the program's channel past the set's first.
        TSimultaneous_Fault_Case{{1, 3, 4}, {60, 40, 90}, {25}, TLink_Fault::Unplug, true},
        // Channels 2 and 4 (50 sets), a failing write after 3 sets, then two failing
        // reads in the block the recording went on in, after 30 sets in all.
        TSimultaneous_Fault_Case{{2, 4}, {120, 30}, {3, 30}, TLink_Fault::Write},
        // All four channels (100 records, 25 sets), dropped twice, out of step each time.
        TSimultaneous_Fault_Case{{1, 2, 3, 4}, {30, 50, 70, 20}, {4, 12}, TLink_Fault::Unplug, true},
        // A recovery while the sets are acquired live, before "Record": the recording
        // that follows holds every set in one block; and one with a fault of its own.
        TSimultaneous_Fault_Case{{1, 3, 4}, {60, 40, 90}, {}, TLink_Fault::Two_Reads, false, true},
        TSimultaneous_Fault_Case{{2, 3}, {50, 100}, {20}, TLink_Fault::Two_Reads, false, true}),
    [](const ::testing::TestParamInfo<TSimultaneous_Fault_Case>& I) { return "Case" + std::to_string(I.index); });

}  // namespace

namespace {

// A simultaneous recording on channels 2, 3 and 4 of model 4000, every channel at 256
// emissions a profile with gates of its own, paused by itself on its full block; the
// link then fails while the recorder is paused (or does not), and the operator stores.
// Whatever the recovery did, every channel's parameter block is word for word what it
// was on the review, and the multiplexer started again ("Simultaneous acquisition",
// "Enable multiplexer") takes the operator's set-up without a word and records every
// channel in turn.
struct TPaused_Fault_Case {
  bool Fault;
  TLink_Fault Kind;
};

class Simultaneous_Paused_Fault : public Simultaneous_Recording,
                                  public ::testing::WithParamInterface<TPaused_Fault_Case> {
 protected:
  static std::vector<Integer> Block_Of(int Ch) {
    const auto From = Channels_Para_Fct.begin() + static_cast<std::ptrdiff_t>(Ch - 1) * Para_Block_Size;
    return std::vector<Integer>(From, From + Para_Block_Size);
  }
};

TEST_P(Simultaneous_Paused_Fault, EveryChannelsBlockStaysAndTheNextStartRecordsEveryChannel) {
  const TPaused_Fault_Case P = GetParam();
  const TSimultaneous_Fault_Case C{{2, 3, 4}, {60, 40, 90}, {}, P.Kind};
  int Set = 0;
  std::vector<std::vector<TSet_Record>> Review, Second_Review;
  Set_Up_And_Record(C, Set, Review);
  // Each channel at 256 emissions a profile, as typed on its panel.
  Steps[2] = [this, C, Typed = Steps[2]] {
    if (!Typed()) return false;
    for (int Ch : C.Channels) Parameter::Write_Para_Slot(Ch, 14, 256);
    Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
    return true;
  };
  std::map<int, std::vector<Integer>> On_Review, After_Store;
  Steps.insert(Steps.end(), {
      [&] {
        for (int Ch : C.Channels) On_Review[Ch] = Block_Of(Ch);
        if (P.Fault) {
          switch (P.Kind) {
            case TLink_Fault::Two_Reads: Bus().Fail("FT_Read", D2xx::FT_IO_ERROR, 2); break;
            case TLink_Fault::Write: Bus().Fail("FT_Write", D2xx::FT_IO_ERROR, 1); break;
            case TLink_Fault::Unplug: Bus().Fail("FT_Read", D2xx::FT_DEVICE_NOT_FOUND, 2); break;
          }
        }
        InstalledVirtualClock()->Advance(1'000'000'000);
        Press("Btn_Recorder_Store");
        return true;
      },
      [this] {
        if (!Visible("Pnl_Store")) return false;
        Mark = Restarts;
        Store_As(Root.path().toStdString(), "paused");
        return true;
      },
      [&] {
        if (Visible("Pnl_Store") || !Acquiring_Since(Mark) || Pause != 0 || Show_Info_In_Progress) return false;
        for (int Ch : C.Channels) After_Store[Ch] = Block_Of(Ch);
        Panels::Enter_Menu(10);
        Press_To("Btn_Mpx_Simultaneous", true);
        Pressed_At = Pumps;
        return true;
      },
      [this] {
        if (!Answered_Since(Pressed_At)) return false;
        Panels::Enter_Menu(10);
        Messages.clear();
        Second_Lines.clear();
        Press("Btn_Mpx_Run");
        return true;
      },
      [this] {
        if (!Uti::Mpx_Simultaneous() || !Inside_Run_Acquisition || Btn("Btn_Recorder_Record")->Caption() != "Record")
          return false;
        Press("Btn_Recorder_Record");
        return true;
      },
      [this, &Second_Review] {
        if (Pause == 0 || Show_Info_In_Progress || !Visible("Btn_Recorder_Store") ||
            Caption("Btn_Recorder_Store") != "Do store")
          return false;
        Second_Review = Records_Of_Blocks();
        return true;
      },
  });
  Run();
  const String Log = Error_Log();
  if (P.Fault) EXPECT_NE(Log.find("Successfull USB re-initialisation"), String::npos) << Log;
  for (int Ch : C.Channels) {
    ASSERT_EQ(After_Store[Ch].size(), On_Review[Ch].size());
    // Every slot but the program's state the store moves on (the records a block holds,
    // the multiplexer word: it stops, the channel in use).
    for (int k = 0; k < Para_Block_Size; ++k)
      if (k != 33 && k != 52 && k != 83)
        EXPECT_EQ(After_Store[Ch][k], On_Review[Ch][k]) << "channel " << Ch << ", slot " << k;
    EXPECT_EQ(After_Store[Ch][14], 256) << "channel " << Ch;
  }
  EXPECT_EQ(std::count(Messages.begin(), Messages.end(), "WARNING"), 0) << "the second start";
  ASSERT_EQ(Second_Review.size(), 1u) << Describe_Blocks(Second_Review);
  const std::vector<TSet_Record>& B = Second_Review[0];
  EXPECT_EQ(static_cast<int>(B.size()), Set) << Describe_Blocks(Second_Review);
  for (std::size_t i = 0; i < B.size(); ++i)
    ASSERT_EQ(B[i].Channel, C.Channels[i % C.Channels.size()]) << "record " << i + 1 << "; " << Describe_Blocks(Second_Review);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Simultaneous_Paused_Fault,
    ::testing::Values(TPaused_Fault_Case{true, TLink_Fault::Two_Reads}, TPaused_Fault_Case{true, TLink_Fault::Write},
                      TPaused_Fault_Case{true, TLink_Fault::Unplug}, TPaused_Fault_Case{false, TLink_Fault::Two_Reads}),
    [](const ::testing::TestParamInfo<TPaused_Fault_Case>& I) {
      if (!I.param.Fault) return std::string("NoFault");
      switch (I.param.Kind) {
        case TLink_Fault::Two_Reads: return std::string("TwoReads");
        case TLink_Fault::Write: return std::string("Write");
        case TLink_Fault::Unplug: return std::string("Unplug");
      }
      return std::string();
    });

}  // namespace

namespace {

// Model 5000's sequential multiplexer on channels 2, 5, 10 and 14, each with its own
// count and gates, four recorded sequences from channel 2; the instrument unplugged
// twice in the recording and plugged back after a while, each loss recovered: every
// block counts the records it holds (walked from its start to its end), and the
// program's own check of the memory finds it sound.
struct TUnplug {
  int Block, Channel, After;  // once Channel has made After records in block Block
  int Back_After_ms;
};

class Mpx_Sequence_Unplugged : public Mpx_Sequence_Fault {};

TEST_P(Mpx_Sequence_Unplugged, EveryBlockCountsTheRecordsItHolds) {
  const TSequence_Fault_Case C = GetParam();
  const TSequence_Set_Up& S = C.Set_Up;
  Set_Up_Sequences(S);
  const std::vector<TUnplug> Unplugs{{C.Fault_Sequence, C.Fault_Channel, C.Fault_After, 4000},
                                     {C.Fault_Sequence + 1, S.Channels[2], 1, 2000}};
  for (const TUnplug& U : Unplugs)
    Steps.push_back([this, U, S] {
      if (!Inside_Run_Acquisition || Execution_Code != 0 || Pause != 0 || Visible("Btn_Recorder_Record")) return false;
      if (No_Block != U.Block || Current_Channel != U.Channel) return false;
      int In_Run = No_Profile_In_Block - 1;  // records of the channel's run in the block
      const std::uint8_t* P = Block_Info[static_cast<std::size_t>(No_Block)].Start_Address;
      for (; P != nullptr && P < Ptr_Mem_Pro; P += Profile_Record::Get_U16(P)) {
        if (Profile_Record::Get_U16(P) < 16) break;
        if (Uti::Get_No_Channel_In_Profile(P) != U.Channel) --In_Run;
      }
      if (In_Run < U.After) return false;
      Bus().Unplug(Bridge->A);
      Bus().Unplug(Bridge->B);
      Bus().Replug(Bridge->A, 0, U.Back_After_ms);
      Bus().Replug(Bridge->B, 1, U.Back_After_ms);
      return true;
    });
  std::vector<std::pair<int, int>> Counted_Walked;  // per block: its count, the records walked
  int Check = 1;
  Steps.push_back([&] {
    if (Pause == 0 || Show_Info_In_Progress || !Visible("Btn_Recorder_Store")) return false;
    for (int b = 1; b <= Uti::Nb_Blocks(); ++b) {
      const TBlock_Info& B = Block_Info[static_cast<std::size_t>(b)];
      int Walked = 0;
      for (const std::uint8_t* P = B.Start_Address; P != nullptr && P < B.End_Address;) {
        const int L = Uti::Record_Length_In_Block(P, b);
        if (L == 0) break;
        ++Walked;
        P += L;
      }
      Counted_Walked.emplace_back(B.Nb_Profiles, Walked);
    }
    Check = Uti::Check_Memory_Records();
    return true;
  });
  Run();
  EXPECT_EQ(std::count(Messages.begin(), Messages.end(), "The current block will be closed"), 2);
  EXPECT_EQ(std::count(Messages.begin(), Messages.end(), "All data will be saved in a file"), 0) << Error_Log();
  ASSERT_GE(Counted_Walked.size(), 2u);
  for (std::size_t b = 0; b < Counted_Walked.size(); ++b)
    EXPECT_EQ(Counted_Walked[b].first, Counted_Walked[b].second) << "block " << b + 1 << " counts what it holds";
  EXPECT_EQ(Check, 0) << "the memory check";
}

INSTANTIATE_TEST_SUITE_P(
    Model5000, Mpx_Sequence_Unplugged,
    ::testing::Values(
        TSequence_Fault_Case{5000, {{2, 5, 10, 14}, {12, 20, 2, 3}, {40, 70, 100, 60}, 4}, 1, 5, 6, TLink_Fault::Unplug},
        TSequence_Fault_Case{5000, {{2, 5, 10, 14}, {12, 20, 2, 3}, {40, 70, 100, 60}, 4}, 2, 2, 4, TLink_Fault::Unplug}),
    [](const ::testing::TestParamInfo<TSequence_Fault_Case>& I) { return "Case" + std::to_string(I.index); });

}  // namespace
