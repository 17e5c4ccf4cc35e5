// The time stamps of a recording that goes on across a recovery, end to end on the
// virtual models: two reads fail while the recorder records, the link is recovered and
// the instrument started again, the recording goes on in a new block. Whatever the
// instrument's clock does at its new start (it counts again from 0, as the
// instrument's program does; or it runs on from a power-on 55 hours before), the
// stamps of the recording go on with its time: from 0 at its origin, up at every record,
// by the instrument's own spacing inside a run, and across the recovery by no more
// than the time the host saw pass during the whole recording (or the time one profile
// takes, where the virtual instrument's profiles came faster than that). Profiles
// damaged on the way after the recovery, their stamps anywhere in the 32-bit count, move
// none of that: neither the good stamps after them nor the base of a later program start.
// Nor does the way the block after the recovery ends: stopped while it fills, or
// stopped just as its last record fills it (the click landing between the full block's
// pause and its dispatch), the recording's time goes on in it, in memory and in the
// file stored.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/win/Windows.h"
#include "tests/files/recording_reader.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "tests/window/delivered_profiles.h"
#include "tests/window/virtual_run_fixture.h"

namespace {

using namespace Orva_Data;

enum class TClock { From_Program_Start, From_An_Early_Power_On };

struct TStamp_Case {
  int Model;
  TClock Clock;
  bool Sequences;       // a sequential multiplexer's recorded sequences, else a plain recording
  bool Damage = false;  // sequences: after the recovery 20 profiles damaged on the way (stamps too)
  bool Full = false;    // plain recording: Stop as the block after the recovery fills
};

// Profiles damaged after the recovery.
constexpr int Damaged = 20;

// Profiles the DSP had counted at power-on long before: 200,000,000 ms (55 hours)
// ahead, its stamps near the top of the 32-bit count.
constexpr int Early_Power_On = 200'000'000;

// One record of the recording in memory.
struct TStamped {
  int Block;
  std::uint32_t Stamp;  // 0.1 ms
};

// Every record of the blocks in memory, block after block, in memory order.
std::vector<TStamped> Recording() {
  std::vector<TStamped> R;
  for (int b = 1; b <= Uti::Nb_Blocks(); ++b) {
    const TBlock_Info& B = Block_Info[static_cast<std::size_t>(b)];
    const std::uint8_t* P = B.Start_Address;
    for (int i = 0; P != nullptr && i < B.Nb_Profiles && P + Profile_Record::Min_Record_Length - 1 <= B.End_Address;
         ++i) {
      const int L = Profile_Record::Get_U16(P);
      if (L < Profile_Record::Min_Record_Length || Profile_Record::Get_U16(P + L - 2) != L) break;
      R.push_back({b, Profile_Record::Get_Time_Stamp(P)});
      P += L;
    }
  }
  return R;
}

class Recovery_Stamps : public Virtual_Run_Fixture, public ::testing::WithParamInterface<TStamp_Case> {
 protected:
  TRecording_Settings_Kept Kept_Settings;

  // The instrument's clock as the case asks, on the DSP of the model run.
  void Set_Clock(TClock Clock) {
    const bool From_Start = Clock == TClock::From_Program_Start;
    const D2xx::TFrame_Producer Early = [](const D2xx::TDsp_Setup& S, int No) {
      return D2xx::Pattern_Profile(S, No + Early_Power_On);
    };
    if (Bridge) {
      Bridge->A->Clock_From_Program_Start = From_Start;
      if (!From_Start) Bridge->A->Producer = Early;
    } else {
      Board->Clock_From_Program_Start = From_Start;
      if (!From_Start) Board->Producer = Early;
    }
  }
  // Steps: channels 1 (20 profiles, 100 gates) and 2 (30 profiles, 200 gates) in three
  // sequences that stop after the last, the multiplexer enabled and recording.
  std::vector<std::function<bool()>> Sequences_Recorded() {
    return {[this] {
              if (!Acquiring_Since(0)) return false;
              Assisted_Mode = false;
              const int Profiles[] = {20, 30}, Gates[] = {100, 200};
              for (int Ch = 1; Ch <= 2; ++Ch) {
                Parameter::Write_Para_Slot(Ch, 1, 0);
                Parameter::Write_Para_Slot(Ch, 51, Profiles[Ch - 1]);
                Parameter::Write_Para_Slot(Ch, 13, Gates[Ch - 1]);
              }
              Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
              Mpx_Mode &= ~Integer(15 << 16);
              Mpx_Mode &= ~Integer(0x3FF << 4);
              Mpx_Mode |= Integer(3) << 4;  // channels 1 and 2, from channel 1
              Mpx_Nb_Sequences = 3;
              Mpx_Mode |= 1;
              Mark = Restarts;
              Post_Command(2);
              return true;
            },
            [this] {
              if (!Acquiring_Since(Mark)) return false;
              Panels::Enter_Menu(10);
              Press("Btn_Mpx_Run");
              return true;
            },
            [this] {
              if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || Caption("Btn_Recorder_Record") != "Record")
                return false;
              Recording_From_Ns = MonotonicNanoseconds();
              Press("Btn_Recorder_Record");
              return true;
            },
            // Two reads fail while channel 2 of the first sequence is acquired.
            [this] {
              if (!Inside_Run_Acquisition || No_Block != 1 || Current_Channel != 2 || No_Profile_In_Block < 20 + 6)
                return false;
              Bus().Fail("FT_Read", D2xx::FT_IO_ERROR, 2);
              return true;
            },
            // The sequences end in their review.
            Review_Taken()};
  }
  // A step: once the recording goes on after the recovery, the next Damaged profiles the
  // DSP makes after 5 more are damaged on the way (random bytes, stamp and status too).
  std::function<bool()> Damage_After_The_Recovery() {
    return [this] {
      if (No_Block < 2 || !Inside_Run_Acquisition || Execution_Code != 0 || Show_Info_In_Progress) return false;
      auto Log = std::make_shared<Delivered_Profiles::TDelivered_Log>();
      if (Bridge) {
        auto* A = Bridge->A.get();  // the producer lives in the chip: no owning capture
        A->Producer = Delivered_Profiles::Logging_Producer(A->Producer, Log, [A] { return A->Boot().Count; }, 5,
                                                           Damaged, 9u);
      } else {
        auto* B = Board.get();
        B->Producer = Delivered_Profiles::Logging_Producer(B->Producer, Log, [B] { return B->Boot().Count; }, 5,
                                                           Damaged, 9u);
      }
      return true;
    };
  }
  // Steps: a plain recording; two reads fail after 10 records; Stop once the new block
  // holds 12, or (Full) as its last record fills it.
  std::vector<std::function<bool()>> Plain_Recording(bool Full) {
    return {[this] {
              if (!Acquiring_Since(0)) return false;
              Pre_Recorded_Nb_Profiles = 0;
              Nb_Profiles_Max_In_Block = 200;
              Mark = Restarts;
              Post_Command(2);
              return true;
            },
            [this] {
              if (!Acquiring_Since(Mark) || Caption("Btn_Recorder_Record") != "Record") return false;
              Recording_From_Ns = MonotonicNanoseconds();
              Press("Btn_Recorder_Record");
              return true;
            },
            [this] {
              if (Caption("Btn_Recorder_Record") != "Stop" || No_Profile_In_Block < 10) return false;
              Bus().Fail("FT_Read", D2xx::FT_IO_ERROR, 2);
              return true;
            },
            Full ? Stop_As_The_Block_Fills() : std::function<bool()>([this] {
              if (Show_Info_In_Progress || Caption("Btn_Recorder_Record") != "Stop" || No_Block < 2 ||
                  No_Profile_In_Block < 12)
                return false;
              Press("Btn_Recorder_Record");
              return true;
            }),
            Review_Taken()};
  }
  // A step: once the recording goes on after the recovery, Stop is clicked as the block
  // fills: the click lands after the full block has asked for its pause and before the
  // dispatcher carries that out, so that Stop closes the block full.
  std::function<bool()> Stop_As_The_Block_Fills() {
    return [this] {
      if (Show_Info_In_Progress || Caption("Btn_Recorder_Record") != "Stop" || No_Block < 2) return false;
      const auto Dispatch = Form->Cycle.Execute_Function;
      Form->Cycle.Execute_Function = [this, Dispatch] {
        if (!Stopped_Full && Execution_Code == 27 && Record_future && Block_Buffer_Profile_Full &&
            (USB_Recovery_Flag & 1) == 0) {
          Stopped_Full = true;
          Full_Block = No_Block;
          Press("Btn_Recorder_Record");
        }
        return Dispatch();
      };
      return true;
    };
  }
  // Steps: the review's "Do store" accepted as Base in the test's folder; done when
  // acquiring again.
  std::vector<std::function<bool()>> Stored_As(const String& Base) {
    std::vector<std::function<bool()>> S = {[this] {
      Press("Btn_Recorder_Store");
      return true;
    }};
    for (auto& P : Store_Panel_Accepted(Base)) S.push_back(std::move(P));
    return S;
  }
  // A step: the recorder paused on its review, "Do store" offered; the recording in
  // memory taken.
  std::function<bool()> Review_Taken() {
    return [this] {
      if (Pause == 0 || Show_Info_In_Progress || !Visible("Btn_Recorder_Store")) return false;
      Recording_To_Ns = MonotonicNanoseconds();
      Reviewed = Recording();
      Reviewed_Blocks = Uti::Nb_Blocks();
      return true;
    };
  }

  int Mark = 0;
  bool Stopped_Full = false;
  int Full_Block = 0;
  Int64 Recording_From_Ns = 0, Recording_To_Ns = 0;
  std::vector<TStamped> Reviewed;
  int Reviewed_Blocks = 0;
};

TEST_P(Recovery_Stamps, GoOnWithTheRecordingsTime) {
  const TStamp_Case C = GetParam();
  Model = C.Model;
  Steps = C.Sequences ? Sequences_Recorded() : Plain_Recording(C.Full);
  if (C.Damage) Steps.insert(Steps.end() - 1, Damage_After_The_Recovery());
  // A plain recording is stored: the file holds the times the review showed.
  if (!C.Sequences)
    for (auto& S : Stored_As("recovered")) Steps.push_back(std::move(S));
  // The clock is set on the DSP of the run as soon as the program has started.
  Steps.insert(Steps.begin(), [this, C] {
    Set_Clock(C.Clock);
    return true;
  });
  // The longest emission period the instrument was set to (the time a profile takes).
  Integer Longest_Period_Us = 0;
  Before_Pass = [&Longest_Period_Us] { Longest_Period_Us = std::max(Longest_Period_Us, Approx_TBP_us); };
  Run();
  Before_Pass = nullptr;
  ASSERT_EQ(Step, Steps.size());
  ASSERT_GE(Reviewed_Blocks, 2) << "the recording went on in a new block after the recovery";
  ASSERT_GE(Reviewed.size(), 20u);
  if (C.Full) {
    ASSERT_TRUE(Stopped_Full) << "Stop never met the block full";
    const auto In_Full_Block = std::count_if(Reviewed.begin(), Reviewed.end(),
                                             [this](const TStamped& R) { return R.Block == Full_Block; });
    EXPECT_EQ(In_Full_Block, Nb_Profiles_Max_In_Block) << "the block after the recovery was not closed full";
  }
  if (!C.Sequences) {
    // The file written by "Do store" holds the recording as reviewed.
    const Recording_Reader::TData_File F =
        Recording_Reader::Read_Data_File(Root.path().toStdString() + "/recovered.BDD", C.Model);
    ASSERT_TRUE(F.Whole);
    std::vector<TStamped> Stored;
    for (const Recording_Reader::TRecord& R : F.Profiles) Stored.push_back({R.Block, R.Stamp});
    ASSERT_EQ(Stored.size(), Reviewed.size());
    for (std::size_t i = 0; i < Stored.size(); ++i) {
      EXPECT_EQ(Stored[i].Block, Reviewed[i].Block) << "record " << i + 1;
      EXPECT_EQ(Stored[i].Stamp, Reviewed[i].Stamp) << "record " << i + 1;
    }
  }
  // Across the recovery the stamps go on by no more than the time the host saw pass
  // from Record to the review, or than the time of a profile where the host saw less
  // (the virtual instrument's profiles come faster than the instrument's would).
  const Int64 Host_Tenths = (Recording_To_Ns - Recording_From_Ns) / 100'000;
  const Int64 Most = std::max<Int64>(Host_Tenths, Longest_Period_Us / 100) + 10;
  EXPECT_EQ(Reviewed.front().Stamp, 0u) << "the recording's origin is its first record";
  int Recoveries = 0;
  for (std::size_t i = 1; i < Reviewed.size(); ++i) {
    const TStamped& A = Reviewed[i - 1];
    const TStamped& B = Reviewed[i];
    const auto Step_Tenths = static_cast<std::int32_t>(B.Stamp - A.Stamp);
    const String Where = "record " + std::to_string(i + 1) + " (block " + std::to_string(B.Block) + ") at " +
                         std::to_string(static_cast<std::int32_t>(B.Stamp) / 10.0) + " ms after " +
                         std::to_string(static_cast<std::int32_t>(A.Stamp) / 10.0) + " ms (block " +
                         std::to_string(A.Block) + "); the host saw " + std::to_string(Host_Tenths / 10.0) + " ms";
    EXPECT_GT(Step_Tenths, 0) << Where;
    EXPECT_LE(Step_Tenths, Most) << Where;
    // The instrument's own spacing: 1 ms a profile; with damage, a profile refused
    // (asking out of turn for the next channel) leaves its millisecond out.
    const bool Spacing = Step_Tenths == 10 || (C.Damage && Step_Tenths % 10 == 0 && Step_Tenths <= 10 * (Damaged + 1));
    if (!Spacing) ++Recoveries;
  }
  EXPECT_LE(Recoveries, 2) << "only the recovery's steps leave the instrument's spacing";
}

INSTANTIATE_TEST_SUITE_P(
    Models, Recovery_Stamps,
    ::testing::Values(TStamp_Case{3010, TClock::From_Program_Start, false},
                      TStamp_Case{3010, TClock::From_An_Early_Power_On, false},
                      TStamp_Case{4000, TClock::From_Program_Start, false},
                      TStamp_Case{4000, TClock::From_An_Early_Power_On, false},
                      TStamp_Case{5000, TClock::From_Program_Start, false},
                      TStamp_Case{5000, TClock::From_An_Early_Power_On, false},
                      TStamp_Case{3010, TClock::From_Program_Start, false, false, true},
                      TStamp_Case{3010, TClock::From_An_Early_Power_On, false, false, true},
                      TStamp_Case{4000, TClock::From_Program_Start, false, false, true},
                      TStamp_Case{5000, TClock::From_An_Early_Power_On, false, false, true},
                      TStamp_Case{4000, TClock::From_Program_Start, true},
                      TStamp_Case{4000, TClock::From_An_Early_Power_On, true},
                      TStamp_Case{4000, TClock::From_Program_Start, true, true},
                      TStamp_Case{4000, TClock::From_An_Early_Power_On, true, true}),
    [](const ::testing::TestParamInfo<TStamp_Case>& I) {
      return "Model" + std::to_string(I.param.Model) + (I.param.Sequences ? "_Sequences" : "_Recording") +
             (I.param.Clock == TClock::From_Program_Start ? "_ClockFromProgramStart" : "_ClockFromEarlyPowerOn") +
             (I.param.Damage ? "_Damaged" : "") + (I.param.Full ? "_StoppedFull" : "");
    });

}  // namespace
