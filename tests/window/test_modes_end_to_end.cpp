// The modes of models 4000 and 5000 end to end on the virtual instruments: the
// program starts on the model, the operator enters a mode (a model 5000 group, VIZ
// 2D and 3D), the instrument answers with the frames of that mode, the profiles are
// recorded, stored, read back from the file, and the operator leaves the mode.
// And on every model, in each of these modes and on the single channel (as it is,
// de-aliased, with its first records removed in the review): a recording stored,
// replayed through File > "Get data file" and stored again with "Store as" is the
// file it was read from, outside the bits the program rewrites on purpose.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "files/Disk.h"
#include "files/Disk_Probe.h"
#include "files/Disk_Read.h"
#include "pack/Ny_Sliding_Bar.h"
#include "platform/win/Paths.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "tests/files/block_words.h"
#include "tests/files/own_block_values.h"
#include "tests/files/recording_reader.h"
#include "tests/window/stored_again_file.h"
#include "tests/window/virtual_run_fixture.h"

namespace {

using namespace Orva_Data;

// The modes entered; the last three record on the single channel: as it is, with
// the dual-PRF de-aliasing, and with the first records removed in the review.
enum class TMode { Group, Viz_2D, Viz_3D, Mpx_Sequential, Mpx_Simultaneous, Single, Dealiasing, Removed_First };

struct TRecord_Seen {
  int Channel;
  std::uint32_t Stamp;
  int Length;
  std::vector<int> Types;  // section data types, in order
  bool operator==(const TRecord_Seen&) const = default;
};

// The records of block B, in memory order: its closed count, or for the block being
// filled those before the recording position.
std::vector<TRecord_Seen> Block_Records(int B) {
  std::vector<TRecord_Seen> R;
  const TBlock_Info& I = Block_Info[static_cast<std::size_t>(B)];
  const std::uint8_t* P = I.Start_Address;
  const bool Counted = I.Nb_Profiles > 0;
  while (P != nullptr && P < I.End_Address && (Counted ? static_cast<int>(R.size()) < I.Nb_Profiles : P < Ptr_Mem_Pro)) {
    const int L = Profile_Record::Get_U16(P);
    if (L < Profile_Record::Min_Record_Length || P + L - 1 > I.End_Address) break;
    TRecord_Seen S{P[L - 3], Profile_Record::Get_Time_Stamp(P), L, {}};
    for (const std::uint8_t* Q = P + 2; Q < P + L - 14;) {
      const int N = Profile_Record::Get_U16(Q);
      if (N == 0) break;
      S.Types.push_back(Q[2]);
      Q += 3 + N;
    }
    R.push_back(S);
    P += L;
  }
  return R;
}

class Modes_End_To_End : public Virtual_Run_Fixture {
 protected:

  // Steps that enter the mode from the single-beam acquisition.
  std::vector<std::function<bool()>> Enter(TMode M) {
    switch (M) {
      case TMode::Group:
        return {[this] {
          if (!Acquiring_Since(0)) return false;
          Panels::Enter_Menu(10);
          Mark = Restarts;
          Press("Btn_Mode_Simul_In_Group");
          return true;
        },
                [this] {
                  if (!Acquiring_Since(Mark)) return false;
                  Panels::Enter_Menu(10);
                  Mark = Restarts;
                  Press("Btn_KEL5000_Ch1_3");  // channels 1 to 3 of group 1
                  return true;
                }};
      case TMode::Viz_2D:
      case TMode::Viz_3D: {
        const bool Three = M == TMode::Viz_3D;
        return {[this, Three] {
          if (!Acquiring_Since(0)) return false;
          Mark = Restarts;
          if (Model == 5000) {
            Panels::Enter_Menu(10);
            Press(Three ? "Btn_Mode_VIZ_3D_In_Group" : "Btn_Mode_VIZ_2D_In_Group");
          } else {
            Panels::Enter_Menu(11);
            Press(Three ? "Btn_VIZ_3D" : "Btn_VIZ_2D");
          }
          return true;
        },
                [this, Three] {
                  const String Panel = Three ? "Pnl_VIZ_3D_Probes" : "Pnl_VIZ_2D_Probes";
                  if (Acquiring_Since(Mark) && (Mpx_Mode & 4)) return true;  // no probe panel
                  if (!Visible(Panel)) return false;
                  Press(Three ? "Btn_VIZ_3D_Apply" : "Btn_VIZ_2D_Apply");
                  return true;
                }};
      }
      case TMode::Mpx_Sequential:
      case TMode::Mpx_Simultaneous: {
        const bool Simultaneous = M == TMode::Mpx_Simultaneous;
        return {[this] {
                  // The channels without the assisted mode, which a multiplexer refuses.
                  if (!Acquiring_Since(0)) return false;
                  Assisted_Mode = false;
                  for (int Ch : {1, 3, 4}) Parameter::Write_Para_Slot(Ch, 1, 0);
                  Mark = Restarts;
                  Post_Command(2);
                  return true;
                },
                [this, M, Simultaneous] {
                  // Pnl_Mpx: the mode's channels included, Mpx_Profiles profiles each;
                  // three sequences from channel 1.
                  if (!Acquiring_Since(Mark)) return false;
                  Panels::Enter_Menu(10);
                  for (int Ch : Mpx_Channels(M)) {
                    if (!Uti::Channel_Is_Included(Ch)) Press("Btn_Mpx_Channel_Use" + IntToStr(Ch));
                    EXPECT_EQ(Current_Channel, Ch);
                    Type("Btn_Mpx_Nb_Profiles", Mpx_Profiles);
                  }
                  if (Simultaneous) {
                    // No sequences and no first channel to choose: the panel hides them.
                    Press_To("Btn_Mpx_Simultaneous", true);
                    EXPECT_FALSE(Visible("Combo_Mpx_First_Channel"));
                    Press("Btn_Mpx_SamePara_All");
                  } else {
                    Type("Btn_Mpx_Nb_Sequences", 3);
                    // The sequence starts with channel 1 (the list's first entry).
                    auto* First = Get<TComboBox>("Combo_Mpx_First_Channel");
                    First->SetItemIndex(0);
                    First->OnChange(First);
                  }
                  Mark = Restarts;
                  return true;
                },
                [this] {
                  if (!Acquiring_Since(Mark)) return false;
                  Panels::Enter_Menu(10);
                  Messages.clear();
                  Press("Btn_Mpx_Run");
                  EXPECT_TRUE(Messages.empty()) << Messages[0];
                  EXPECT_EQ(Execution_Code, 5);
                  return true;
                }};
      }
      case TMode::Single:
      case TMode::Removed_First: return {};
      case TMode::Dealiasing:
        return {[this] {
          // The correction switched on as its panel leaves it: an even emission count.
          // (The correction is a setting of the manual mode.)
          if (!Acquiring_Since(0)) return false;
          Assisted_Mode = false;
          Aliasing_Ctrl_1 |= 2;
          Nprf += Nprf % 2;
          Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
          Mark = Restarts;
          Post_Command(2);
          return true;
        }};
    }
    return {};
  }

  // The channels a multiplexer of mode M runs on, in the order of its records.
  static std::vector<int> Mpx_Channels(TMode M) {
    return M == TMode::Mpx_Sequential ? std::vector<int>{1, 3, 4} : std::vector<int>{1, 3};
  }

  bool In_Mode(TMode M) const {
    switch (M) {
      case TMode::Group: return (KEL5000_Mod_Fct1 & 15) == 1 && (KEL5000_Group_Mode[1] & 3) == 2;
      case TMode::Viz_2D: return (Mpx_Mode & 0xC) == 4;
      case TMode::Viz_3D: return (Mpx_Mode & 0xC) == 0xC;
      case TMode::Mpx_Sequential: return (Mpx_Mode & 2) != 0 && !Uti::Mpx_Simultaneous();
      case TMode::Mpx_Simultaneous: return Uti::Mpx_Simultaneous();
      case TMode::Single:
      case TMode::Removed_First: return (Mpx_Mode & 0xE) == 0 && (KEL5000_Mod_Fct1 & 15) != 1;
      case TMode::Dealiasing: return (Aliasing_Ctrl_1 & 1) != 0;
    }
    return false;
  }

  // Leaves the mode the way the operator does.
  void Leave(TMode M) {
    Mark = Restarts;
    switch (M) {
      case TMode::Group:
        Panels::Enter_Menu(10);
        Press("Btn_Mode_Single_Channel");
        break;
      case TMode::Viz_2D:
      case TMode::Viz_3D:
        if (Model == 5000) {
          Panels::Enter_Menu(10);
          Press("Btn_Mode_Single_Channel");
        } else {
          Panels::Enter_Menu(11);
          Press("Btn_VIZ_1D");
        }
        break;
      case TMode::Mpx_Sequential:
      case TMode::Mpx_Simultaneous:
        Panels::Enter_Menu(10);
        Press("Btn_Mpx_Off");
        break;
      case TMode::Single:
      case TMode::Dealiasing:
      case TMode::Removed_First: break;
    }
  }

  // What the instrument's frames of the mode give in the recording: the records'
  // channels and sections.
  void Check_Records(TMode M, const std::vector<TRecord_Seen>& R) {
    ASSERT_GE(R.size(), 4u);
    std::vector<int> Ch;
    for (const TRecord_Seen& S : R) Ch.push_back(S.Channel);
    switch (M) {
      case TMode::Group:
        // Channels 1, 2, 3 of the group, one time stamp for the three.
        for (std::size_t i = 0; i < Ch.size(); ++i) EXPECT_EQ(Ch[i], static_cast<int>(i % 3) + 1) << i;
        for (std::size_t i = 0; i + 2 < R.size(); i += 3) {
          EXPECT_EQ(R[i + 1].Stamp, R[i].Stamp) << i;
          EXPECT_EQ(R[i + 2].Stamp, R[i].Stamp) << i;
        }
        break;
      case TMode::Viz_2D:
      case TMode::Viz_3D: {
        // The receivers' Doppler codes: sections 7, 8 (and 9).
        const std::vector<int> Sections = M == TMode::Viz_3D ? std::vector<int>{7, 8, 9} : std::vector<int>{7, 8};
        for (const TRecord_Seen& S : R) {
          EXPECT_TRUE(std::equal(Sections.begin(), Sections.end(), S.Types.begin(),
                                 S.Types.begin() + static_cast<std::ptrdiff_t>(std::min(S.Types.size(), Sections.size()))))
              << ::testing::PrintToString(S.Types);
          EXPECT_EQ(S.Channel, Model == 4000 ? 10 : Model == 5000 ? 1 : 10);
        }
        break;
      }
      case TMode::Mpx_Sequential: {
        // Runs of Mpx_Profiles records of channel 1, then of channel 3, then of 4.
        const std::vector<int> Order = Mpx_Channels(M);
        for (std::size_t i = 0; i < Ch.size(); ++i) EXPECT_EQ(Ch[i], Order[(i / Mpx_Profiles) % Order.size()]) << i;
        break;
      }
      case TMode::Mpx_Simultaneous:
        // Channels 1 and 3 in turn, one time stamp for the two of a cycle.
        for (std::size_t i = 0; i < Ch.size(); ++i) EXPECT_EQ(Ch[i], i % 2 == 0 ? 1 : 3) << i;
        for (std::size_t i = 0; i + 1 < R.size(); i += 2) EXPECT_EQ(R[i + 1].Stamp, R[i].Stamp) << i;
        break;
      case TMode::Single:
      case TMode::Dealiasing:
      case TMode::Removed_First: break;
    }
    for (std::size_t i = 1; i < R.size(); ++i) EXPECT_GE(R[i].Stamp, R[i - 1].Stamp) << i;
  }

  // The step that stops the recording after 12 profiles; a multiplexed recording ends
  // by itself after its sequences.
  std::function<bool()> Stop_Recording(TMode M) {
    return [this, M] {
      if (M == TMode::Mpx_Sequential || M == TMode::Mpx_Simultaneous) return true;
      if (Caption("Btn_Recorder_Record") != "Stop" || No_Profile_In_Block < 12) return false;
      Press("Btn_Recorder_Record");
      return true;
    };
  }

  // The records stored in memory, all blocks.
  static std::vector<TRecord_Seen> All_Records() {
    std::vector<TRecord_Seen> R;
    for (std::size_t B = 1; B < Block_Info.size() && Block_Info[B].Start_Address; ++B) {
      const auto Part = Block_Records(static_cast<int>(B));
      R.insert(R.end(), Part.begin(), Part.end());
    }
    return R;
  }

  // Enter, acquire, record, store, leave; then the file read back holds the records.
  void Run_Mode(TMode M) {
    const String Base = "mode" + std::to_string(static_cast<int>(M));
    std::vector<TRecord_Seen> Stored;
    int Stored_Code = -1;          // the measured-data code of the recording
    Integer Stored_Aliasing = 0;   // and its de-aliasing word
    std::map<int, Integer> Gates;  // each channel's gate count, as stored
    String Failure;
    Steps = Enter(M);
    Steps.insert(Steps.end(), {
        [&, M] {
          // Acquiring in the mode: the profiles as the mode gives them, the time between
          // profiles as the instrument's clock gives it.
          if (!In_Mode(M) || !Inside_Run_Acquisition || No_Profile_In_Block < 12) return false;
          // A group of three channels keeps whole sets of them in a block: the 100
          // profiles of a block become 102, and the operator is told.
          const std::vector<String> Told =
              M == TMode::Group ? std::vector<String>{"The number of recorded profiles 102"} : std::vector<String>{};
          EXPECT_EQ(Messages, Told);
          Check_Records(M, Block_Records(No_Block));
          if (Allow_Display_TBP) {
            EXPECT_LT(TBP_Max, 1000.0) << "largest time between profiles, ms";
          }
          EXPECT_EQ(Caption("Btn_Recorder_Record"), "Record");
          Press("Btn_Recorder_Record");
          return true;
        },
        Stop_Recording(M),
        [&] {
          if (Pause == 0 || !Visible("Btn_Recorder_Store")) return false;
          Stored = All_Records();
          Stored_Code = Measured_Data;
          Stored_Aliasing = Aliasing_Ctrl_1;
          for (int Ch = 1; Ch <= 4; ++Ch) Gates[Ch] = Parameter::Read_Para_Slot(Ch, 13);
          Press("Btn_Recorder_Store");
          return true;
        },
        [&] {
          if (!Visible("Pnl_Store")) return false;
          Mark = Restarts;
          Store_With_Exports(Root.path().toStdString(), Base);
          return true;
        },
        [&, M] {
          // Stored: acquiring again (storing stops a multiplexer), then left.
          if (Visible("Pnl_Store") || !Acquiring_Since(Mark) || Pause != 0) return false;
          Messages.clear();
          if (In_Mode(M)) Leave(M);
          return true;
        },
        [&, M] { return Acquiring_Since(Mark) && !In_Mode(M); },
    });
    Run();
    ASSERT_EQ(Step, Steps.size());
    ASSERT_FALSE(Stored.empty());
    Check_Records(M, Stored);
    End_Window();
    // The text exports beside a reader of the binary file: every value line, the
    // statistics of every channel of every block.
    Recording_Reader::TMode Sections;
    Sections.Multi_Dimensional = M == TMode::Viz_2D || M == TMode::Viz_3D;
    Sections.MD_Frequencies = (Stored_Code == 40 || Stored_Code == 60) && (Stored_Aliasing & 1) == 0;
    std::set<int> Channels = {Stored[0].Channel};
    if (M == TMode::Group) Channels = {1, 2, 3};
    if (M == TMode::Mpx_Sequential || M == TMode::Mpx_Simultaneous) {
      const auto C = Mpx_Channels(M);
      Channels = std::set<int>(C.begin(), C.end());
    }
    const String File = Root.path().toStdString() + "/" + Base;
    Recording_Reader::Check_Exports(ResolvePath(File + ".BDD"), ResolvePath(File + ".ADD"),
                                    ResolvePath(File + "_Stat.ADD"), Model, Sections, Channels);
    // Read back from the file (a model 4000 VIZ recording on channel 10).
    Data_Read_Directory = Root.path().toStdString();
    Last_Used_FileName = Base;
    ASSERT_EQ(Disk::Read_Measure(0), 0);
    EXPECT_EQ(All_Records(), Stored);
    // With the set it was recorded with: its channel and code.
    EXPECT_EQ(Current_Channel, Stored[0].Channel);
    EXPECT_EQ(Measured_Data, Stored_Code);
    if (M == TMode::Mpx_Sequential || M == TMode::Mpx_Simultaneous) {
      // Every channel of the recording comes back with its own settings (a file read
      // leaves the multiplexer stopped).
      for (int Ch : Mpx_Channels(M)) {
        EXPECT_TRUE(Uti::Channel_Is_Included(Ch)) << Ch;
        EXPECT_EQ(Parameter::Read_Para_Slot(Ch, 13), Gates[Ch]) << Ch;
      }
    } else {
      EXPECT_TRUE(In_Mode(M));  // and its mode
    }
  }

  // What a replay stored again may be given besides: steps from the start before the
  // mode is entered; marks of their own in words of the file stored first (read as
  // "marked"); the operator's Typing in the replay (its steps set Mark before the
  // action whose restart they wait for) and the words it may change (channel, slot).
  struct TReplay_Case {
    std::vector<std::function<bool()>> Before;
    std::function<void(Block_Words::Bytes&)> Marks;
    std::vector<std::function<bool()>> Typing;
    const Block_Words::TTyped* Typed = nullptr;
  };

  // Enter, acquire, record (the first records removed in the review for
  // Removed_First), store as "first"; File > "Get data file" of it, and in the replay
  // "Store as" "second". Prf_Changed: between the store and the reading, the operator
  // types the shortest pulse repetition period the live channel takes. With marks or
  // typing (C): every word of every block of "second" is the word of the file read
  // outside the run-wide words a store rewrites and the words typed.
  void Store_Read_Store_Again(TMode M, bool Prf_Changed = false) { Store_Read_Store_Again(M, Prf_Changed, TReplay_Case{}); }
  void Store_Read_Store_Again(TMode M, bool Prf_Changed, const TReplay_Case& C) {
    const String Here = Root.path().toStdString();
    const String Read_Name = C.Marks ? "marked" : "first";
    bool Removed = false;
    int Replay_Points = 0;  // pump points seen in the replay
    std::vector<std::function<bool()>> Live_Change;
    if (Prf_Changed)
      Live_Change = {[this] {
                       if (Visible("Pnl_Store") || !Acquiring_Since(Mark) || Pause != 0 || !Visible("Btn_Prf")) return false;
                       Mark = Restarts;
                       Type("Btn_Prf", Get<TNy_Value_Button>("Btn_Prf")->Min());
                       return true;
                     },
                     [this, Here] {
                       if (!Acquiring_Since(Mark)) return false;
                       // The case is made: the live set-up now gathers another number of
                       // profiles per transfer than any channel's recorded block says.
                       const auto First = File_Bytes(ResolvePath(Here + "/first.BDD"));
                       for (int Ch = 1; Ch <= Nb_Max_Channels; ++Ch)
                         EXPECT_NE(Nb_Pro_DMA, Transfer_Size_In_File(First, Ch))
                             << "channel " << Ch << ": the period typed leaves the transfer size as recorded";
                       return true;
                     }};
    Steps = C.Before;
    const auto Into = Enter(M);
    Steps.insert(Steps.end(), Into.begin(), Into.end());
    Steps.insert(Steps.end(), {
        [&, M] {
          if (!In_Mode(M) || !Inside_Run_Acquisition || No_Profile_In_Block < 12) return false;
          Press("Btn_Recorder_Record");
          return true;
        },
        Stop_Recording(M),
        [&, M] {
          if (Pause == 0 || !Visible("Btn_Recorder_Store")) return false;
          if (M == TMode::Removed_First) {
            // Review cursor 1 a fifth of the way in: the records before it are removed.
            auto* Bar = Get<TNy_Sliding_Bar>("Slide_Bar_Pnl_Recorder");
            Bar->SetCursor1_Position(200);
            Bar->On_Cursor1_Movement(Bar);
            Removed = (Profile_Record::Get_Mark_Byte(Block_Info[1].Start_Address) & 1) != 0;
          }
          Press("Btn_Recorder_Store");
          return true;
        },
        [&] {
          if (!Visible("Pnl_Store")) return false;
          Mark = Restarts;
          Store_As(Here, "first");
          return true;
        },
    });
    Steps.insert(Steps.end(), Live_Change.begin(), Live_Change.end());
    Steps.insert(Steps.end(), {
        [&] {
          if (Visible("Pnl_Store") || !Acquiring_Since(Mark) || Pause != 0) return false;
          if (C.Marks) {
            auto F = File_Bytes(ResolvePath(Here + "/first.BDD"));
            EXPECT_GT(F.size(), 548u + 1024u);
            C.Marks(F);
            std::ofstream(Here + "/marked.BDD", std::ios::binary)
                .write(reinterpret_cast<const char*>(F.data()), static_cast<std::streamsize>(F.size()));
          }
          Press("Btn_Get_File");
          return true;
        },
        [&] {
          if (!Visible("Pnl_GetFile")) return false;
          Mark = Restarts;
          Pick_File(Here, Read_Name + ".BDD");
          Press("Btn_Pnl_GetFile_Accept");
          return true;
        },
    });
    if (!C.Typing.empty()) {
      Steps.push_back([&] { return Cine_Mode && !Visible("Pnl_GetFile") && Restarts > Mark && Execution_Code == 0; });
      Steps.insert(Steps.end(), C.Typing.begin(), C.Typing.end());
    }
    Steps.insert(Steps.end(), {
        [&] {
          // Replaying (a multiplexed file sets its channel up without a restart), after
          // the restart the typing asked for.
          if (!Cine_Mode || Visible("Pnl_GetFile") || ++Replay_Points < 50) return false;
          if (!C.Typing.empty() && (Restarts <= Mark || Execution_Code != 0 || Visible("Pnl_Auto_Parameters") ||
                                    Visible("Pnl_Manual_Parameters")))
            return false;
          Press("Btn_Store_As");
          return true;
        },
        [&] {
          if (!Visible("Pnl_Store")) return false;
          Store_As(Here, "second");
          return true;
        },
        [&] { return !Visible("Pnl_Store"); },
    });
    Run();
    ASSERT_EQ(Step, Steps.size());
    End_Window();
    if (M == TMode::Removed_First) {
      EXPECT_TRUE(Removed) << "the first record was not marked";
    }
    const auto First = File_Bytes(ResolvePath(Here + "/" + Read_Name + ".BDD"));
    const auto Second = File_Bytes(ResolvePath(Here + "/second.BDD"));
    ASSERT_GT(First.size(), 548u + 1024u);
    if (!C.Marks && C.Typing.empty()) {
      EXPECT_EQ(Stored_Again_File::Difference(First, Second, Model), "");
      return;
    }
    const auto D = Block_Words::Differences(First, Second, Model, C.Typed ? *C.Typed : Block_Words::TTyped{});
    EXPECT_TRUE(D.empty()) << "stored again from the replay:" << Block_Words::Lines(D);
  }

  // The profiles per transfer (slot 60) of channel Ch's block in file F.
  static Integer Transfer_Size_In_File(const std::vector<std::uint8_t>& F, int Ch) {
    const std::size_t At = 548 + 1024 * std::size_t(Ch - 1) + 4 * 60;
    return At + 4 <= F.size() ? static_cast<Integer>(Profile_Record::Get_U32(&F[At])) : -1;
  }

  int Mark = 0;
  static constexpr std::size_t Mpx_Profiles = 8;
};

// Model 4000 on channel 1: VIZ 2D applied, then VIZ 3D applied, then "VIZ 1D". The
// program goes on in single beam on channel 1, the channel used before the first VIZ
// mode, with its own set (not on the VIZ set's channel 10, which a 4000 does not
// have); a recording stored there reads back on channel 1; after Exit and a new start
// channel 1 is current again and channel 4 keeps its own set.
TEST_F(Modes_End_To_End, Model4000VizModesInTurnThenVizOneDIsSingleBeamOnTheChannelBefore) {
  Model = 4000;
  Fresh_Program_Directory("prog_4000_viz_turns");
  Integer Gates_1 = 0, Gates_4 = 0;
  std::vector<int> Recorded;
  Steps = {[&] {
    if (!Acquiring_Since(0)) return false;
    EXPECT_EQ(Current_Channel, 1);
    EXPECT_EQ(Mpx_Mode & 4, 0);
    Gates_1 = Parameter::Read_Para_Slot(1, 13);
    Gates_4 = Parameter::Read_Para_Slot(4, 13);
    Mark = Restarts - 1;
    return true;
  }};
  // Each VIZ mode in turn, entered from the one before through the VIZ menu and
  // applied; then "VIZ 1D".
  for (const bool Three : {false, true}) {
    const String Mode = Three ? "3D" : "2D";
    Steps.push_back([this, Mode] {
      if (!Acquiring_Since(Mark)) return false;
      Panels::Enter_Menu(11);
      Mark = Restarts;
      Press("Btn_VIZ_" + Mode);
      return true;
    });
    Steps.push_back([this, Mode, Three] {
      if (!Visible("Pnl_VIZ_" + Mode + "_Probes")) return false;
      Press("Btn_VIZ_" + Mode + "_Apply");
      return (Mpx_Mode & 0xC) == (Three ? 0xC : 4);
    });
  }
  Steps.insert(Steps.end(), {
      [&] {
        if (!Acquiring_Since(Mark) || (Mpx_Mode & 0xC) != 0xC) return false;
        Messages.clear();
        Panels::Enter_Menu(11);
        Mark = Restarts;
        Press("Btn_VIZ_1D");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || (Mpx_Mode & 4) != 0) return false;
        EXPECT_EQ(Messages, std::vector<String>{"As channel 10 was used before applying VIZ 2D/3D"});
        EXPECT_EQ(Current_Channel, 1);
        // The status bar names the channel: "CH:" and channel 1.
        EXPECT_EQ(Text("Lbl_Channel"), "CH:");
        auto* Lbl = dynamic_cast<TLabel*>(Get("Lbl_Chan_No1"));
        EXPECT_TRUE(Lbl != nullptr && Lbl->Visible() && Lbl->Caption() == "1");
        EXPECT_EQ(Nb_Gates, Gates_1);
        EXPECT_EQ(Measured_Data, 0);
        Press("Btn_Recorder_Record");
        return true;
      },
      [&] {
        if (Caption("Btn_Recorder_Record") != "Stop" || No_Profile_In_Block < 12) return false;
        Press("Btn_Recorder_Record");
        return true;
      },
      [&] {
        if (Pause == 0 || !Visible("Btn_Recorder_Store")) return false;
        for (const TRecord_Seen& R : All_Records()) Recorded.push_back(R.Channel);
        Press("Btn_Recorder_Store");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Store")) return false;
        Mark = Restarts;
        Store_As(Root.path().toStdString(), "after_viz");
        return true;
      },
      [&] { return !Visible("Pnl_Store") && Acquiring_Since(Mark) && Pause == 0; },
  });
  Run();
  ASSERT_EQ(Step, Steps.size());
  ASSERT_FALSE(Recorded.empty());
  EXPECT_EQ(Recorded, std::vector<int>(Recorded.size(), 1));
  End_Window();
  Data_Read_Directory = Root.path().toStdString();
  Last_Used_FileName = "after_viz";
  ASSERT_EQ(Disk::Read_Measure(0), 0);
  EXPECT_EQ(Current_Channel, 1);
  EXPECT_EQ(All_Records().size(), Recorded.size());

  Messages.clear();
  Steps = {[&] {
    if (!Acquiring_Since(0)) return false;
    EXPECT_TRUE(Messages.empty()) << Messages[0];
    EXPECT_EQ(Current_Channel, 1);
    EXPECT_EQ(Mpx_Mode & 4, 0);
    EXPECT_EQ(Nb_Gates, Gates_1);
    EXPECT_EQ(Parameter::Read_Para_Slot(4, 13), Gates_4);
    return true;
  }};
  Run();
}

struct TCase {
  int Model;
  TMode Mode;
};

class Modes_Of_A_Model : public Modes_End_To_End, public ::testing::WithParamInterface<TCase> {};

TEST_P(Modes_Of_A_Model, EnterAcquireRecordStoreReadBackLeave) {
  Model = GetParam().Model;
  Fresh_Program_Directory("prog");
  Run_Mode(GetParam().Mode);
}

const char* Mode_Name(TMode M);

class Stored_Again : public Modes_End_To_End, public ::testing::WithParamInterface<TCase> {};

// A recording the program makes, stored, replayed and stored again: the second file
// is the first outside the refreshed words.
TEST_P(Stored_Again, EqualsTheFileItWasReadFrom) {
  Model = GetParam().Model;
  Fresh_Program_Directory("prog");
  Store_Read_Store_Again(GetParam().Mode);
}

// A model 4000 sequential recording stored, the pulse repetition period of the live
// channel typed at its shortest (more profiles per transfer: a word derived from the
// set-up, not read back with a channel's block), the file read and stored again: the
// replay keeps the recording's transfer sizes, and the second file is the first.
class Stored_Again_After_A_Live_Change : public Modes_End_To_End {};

TEST_F(Stored_Again_After_A_Live_Change, KeepsTheTransferSizesRecorded) {
  Model = 4000;
  Fresh_Program_Directory("prog");
  Store_Read_Store_Again(TMode::Mpx_Sequential, true);
}

// Model 3010, "Use only channel" 3, a recording stored; in the file, the words a
// 3010 never reads from channel 3's block and the others (the model 5000's mode and
// group words, the A/D divider, the TGC clock and the transfer size, each
// instrument-wide, run-wide or derived) get marks of their own. Replayed, the
// operator types a Doppler angle in the parameter panel (in assisted mode the period
// and gates of the velocity range follow it), accepted with a restart of the replay,
// then "Store as": the only word of any block that differs, outside the run-wide
// words a store rewrites, is channel 3's Doppler angle. The replay's restarts write
// neither what they derive nor channel 1's run-wide words into channel 3's block.
class Replay_Restarts : public Modes_End_To_End {};

TEST_F(Replay_Restarts, WriteIntoTheBlockOnlyTheValueTyped) {
  Model = 3010;
  Fresh_Program_Directory("prog_3010_typed");
  Integer Typed_Angle = 0;
  // Marks a program could have written (the reader holds a mode word it would not
  // write at the live one).
  auto Marks = [](Block_Words::Bytes& F) {
    for (int Ch = 1; Ch <= 10; ++Ch) {
      for (int Slot : {40, 60, 120}) Block_Words::Set_Word(F, Ch, Slot, 0x5A000000 + Ch * 1000 + Slot);
      if (Ch == 1) continue;
      Block_Words::Set_Word(F, Ch, 124, 0x26000000 + Ch * 0x100);
      Block_Words::Set_Word(F, Ch, 125, Ch * 0x100 + 1);
      for (int Slot = 127; Slot <= 130; ++Slot) Block_Words::Set_Word(F, Ch, Slot, (Slot - 127) * 16 + Ch);
    }
  };
  const Block_Words::TTyped Typed = {{3, 20}};
  TReplay_Case C;
  C.Before = {[this] {
                if (!Acquiring_Since(0)) return false;
                Mark = Restarts;
                Press("Btn_Select_CH3");
                return true;
              },
              [this] { return Acquiring_Since(Mark) && Current_Channel == 3; }};
  C.Marks = Marks;
  C.Typing = {[this] {
                EXPECT_EQ(Current_Channel, 3);
                Open_Menu("Btn_Menu_Parameters");
                Press("Btn_General_Parameters");
                return true;
              },
              [&] {
                const bool Assisted = Visible("Pnl_Auto_Parameters");
                if (!Assisted && !Visible("Pnl_Manual_Parameters")) return false;
                Typed_Angle = Doppler_Angle == 20 ? 25 : 20;
                Mark = Restarts;
                Type(Assisted ? "Btn_Doppler_Angle_2" : "Btn_Doppler_Angle_1", Typed_Angle);
                Press(Assisted ? "Btn_Pnl_Auto_Parameters_Accept" : "Btn_Pnl_Manual_Parameters_Accept");
                return true;
              }};
  C.Typed = &Typed;
  Store_Read_Store_Again(TMode::Single, false, C);
  const auto Second = File_Bytes(ResolvePath(Root.path().toStdString() + "/second.BDD"));
  EXPECT_EQ(Block_Words::Word(Second, 3, 20), Typed_Angle) << "the Doppler angle typed";
}

// Model 5000, "Simultaneous inside a group" on channels 1 to 3, a recording stored;
// in the file, channels 2 and 3 given pre-recorded profile counts and trigger record
// counters of their own (words the group's start copies from the current channel to
// the group's acquiring channels). Replayed, the operator chooses the moving average
// (the filter of the channel shown, and a restart of the replay), then "Store as":
// every block keeps its words, the channel shown takes the filter: the group's copy
// is an acquisition's set-up, and a replay acquires nothing.
TEST_F(Replay_Restarts, OfAGroupCopyNothingFromOneChannelToAnother) {
  Model = 5000;
  Fresh_Program_Directory("prog_5000_group_typed");
  Block_Words::TTyped Typed;
  auto Marks = [](Block_Words::Bytes& F) {
    for (int Ch : {2, 3}) {
      Block_Words::Set_Word(F, Ch, 39, 5 + Ch);
      Block_Words::Set_Word(F, Ch, 50, 10 + Ch);
    }
  };
  Integer Filter_Before = 0;
  int Shown = 0;
  TReplay_Case C;
  C.Marks = Marks;
  C.Typing = {[&] {
    Shown = Current_Channel;
    Typed = {{Shown, 36}};
    Filter_Before = Filter_Selected;
    Mark = Restarts;
    Open_Menu("Btn_Menu_Filters");
    Press_To("Btn_MoveAver", true);
    return true;
  }};
  C.Typed = &Typed;
  Store_Read_Store_Again(TMode::Group, false, C);
  ASSERT_GE(Shown, 1);
  EXPECT_NE(Filter_Before, 1);
  const auto Second = File_Bytes(ResolvePath(Root.path().toStdString() + "/second.BDD"));
  EXPECT_EQ(Block_Words::Word(Second, Shown, 36), 1) << "the filter chosen";
}

// Model 5000, assisted mode, "Simultaneous inside a group" on channels 1 to 3: the
// group's start copies channel 1's period to channels 2 and 3 but not its phase scale,
// so each channel measures with the phase scale of its own block. Recorded and stored
// with the value and statistics exports; the file replayed and stored again with
// them; the file updated with them. Each channel's block in the file carries the
// phase scale the instrument was given for it, every export converts each record with
// its own channel's block of the file (a reader of the file gets the exports'
// numbers), the three exports are the same, and the file stored again keeps every
// word of every block outside the refreshed ones. Stored a second time from the
// replay, channel 3 shown alone, with the value file alone: the same file and values
// (the replay has drawn the group's other channels since; the value file sets its
// first channel up).
class Group_Exports : public Modes_End_To_End {};

TEST_F(Group_Exports, EveryRecordFromItsOwnChannelsBlockInEveryExport) {
  Model = 5000;
  Fresh_Program_Directory("prog");
  const String Here = Root.path().toStdString();
  for (const char* D : {"/rec", "/again", "/updated"}) std::filesystem::create_directories(Here + D);
  std::map<int, Integer> Phase_Scale_Sent;  // by channel, as the instrument's table gave it
  int Replay_Points = 0;
  Steps = Enter(TMode::Group);
  Steps.insert(Steps.end(), {
      [&] {
        if (!In_Mode(TMode::Group) || !Inside_Run_Acquisition || No_Profile_In_Block < 12) return false;
        // Group 5 of the model 5000 table: the phase scale of channel c at word 96 + c - 1.
        const auto& W = Bridge->A->Boot().Parameters;
        for (int Ch = 1; Ch <= 3; ++Ch)
          if (W.size() > 96u + 3) Phase_Scale_Sent[Ch] = static_cast<Integer>(W[95 + static_cast<std::size_t>(Ch)]);
        Press("Btn_Recorder_Record");
        return true;
      },
      Stop_Recording(TMode::Group),
      [&] {
        if (Pause == 0 || !Visible("Btn_Recorder_Store")) return false;
        Press("Btn_Recorder_Store");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Store")) return false;
        Mark = Restarts;
        Store_With_Exports(Here + "/rec", "group");
        return true;
      },
      [&] {
        if (Visible("Pnl_Store") || !Acquiring_Since(Mark) || Pause != 0) return false;
        Press("Btn_Get_File");
        return true;
      },
      [&] {
        if (!Visible("Pnl_GetFile")) return false;
        Pick_File(Here + "/rec", "group.BDD");
        Press("Btn_Pnl_GetFile_Accept");
        return true;
      },
      [&] {
        if (!Cine_Mode || Visible("Pnl_GetFile") || ++Replay_Points < 50) return false;
        Press("Btn_Store_As");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Store")) return false;
        Mark = Restarts;
        Store_With_Exports(Here + "/again", "group");
        return true;
      },
      [&] {
        // The replay goes on after the store; there channel 3 alone is shown.
        if (Visible("Pnl_Store") || !Cine_Mode || Restarts <= Mark) return false;
        Press("Btn_Cinema_Channel_Selected");
        auto* Combo = Get<TComboBox>("Combo_Cine_Channel");
        EXPECT_TRUE(Combo != nullptr && Combo->Items()->IndexOf("3") >= 0) << "channel 3 is not offered";
        if (Combo == nullptr || Combo->Items()->IndexOf("3") < 0) return true;
        Combo->SetItemIndex(Combo->Items()->IndexOf("3"));
        if (Combo->OnChange) Combo->OnChange(Combo);
        Replay_Points = 0;
        return true;
      },
      [&] {
        // Stored again from there.
        if (++Replay_Points < 20) return false;
        EXPECT_EQ(Current_Channel, 3);
        Press("Btn_Store_As");
        return true;
      },
      [&] {
        // The value file alone: no statistics set a channel up before it.
        if (!Visible("Pnl_Store")) return false;
        Press_To("Btn_Ascii_Record_All", true);
        Press_To("Btn_Ascii_Record_Statistic", false);
        Store_As(Here + "/again", "twice");
        return true;
      },
      [&] {
        if (Visible("Pnl_Store")) return false;
        Press("Btn_Update_Files");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Update_Files")) return false;
        Set_Edit("Edit_Src_Update_Files", Here + "/rec");
        Set_Edit("Edit_Dest_Update_Files", Here + "/updated");
        Press_To("Btn_Ascii_Add_Update_Files", true);
        Press_To("Btn_Ascii_Stat_Update_Files", true);
        Press("Btn_Execute_Update_Files");
        return true;
      },
      [&] {
        auto* Title = dynamic_cast<TLabel*>(Get("Lbl_Update_Files_Proc_Title"));
        if (!Title || Title->Caption() != "Done") return false;
        Press("Btn_Update_Files_Proc_Cancel");
        return true;
      },
  });
  Run();
  ASSERT_EQ(Step, Steps.size());
  End_Window();
  const std::map<String, String> Stores = {{"live", Here + "/rec/group"},
                                           {"stored again", Here + "/again/group"},
                                           {"updated", Here + "/updated/group"}};
  const auto Live = File_Bytes(ResolvePath(Stores.at("live") + ".BDD"));
  // The phase scale of each channel's block is the one the instrument was given.
  const auto Blocks = Own_Block_Values::Blocks_Of_File(ResolvePath(Stores.at("live") + ".BDD"), Model);
  ASSERT_EQ(Phase_Scale_Sent.size(), 3u);
  for (int Ch = 1; Ch <= 3; ++Ch)
    EXPECT_EQ(128000000 / Blocks[static_cast<std::size_t>(Ch)][15], Phase_Scale_Sent[Ch])
        << "channel " << Ch << " stored with the phase scale " << Blocks[static_cast<std::size_t>(Ch)][15];
  // The case is made: channel 1 measures with another phase scale than 2 and 3.
  EXPECT_NE(Blocks[1][15], Blocks[2][15]);
  for (const auto& [What, Base] : Stores)
    Own_Block_Values::Expect_Exports_From_Own_Blocks(ResolvePath(Base + ".BDD"), ResolvePath(Base + ".ADD"),
                                                     ResolvePath(Base + "_Stat.ADD"), Model, What);
  for (const char* Ext : {".ADD", "_Stat.ADD"}) {
    const String Of_Live = Recording_Reader::Read_Text(ResolvePath(Stores.at("live") + Ext));
    EXPECT_EQ(Recording_Reader::Read_Text(ResolvePath(Stores.at("stored again") + Ext)), Of_Live) << Ext;
    EXPECT_EQ(Recording_Reader::Read_Text(ResolvePath(Stores.at("updated") + Ext)), Of_Live) << Ext;
  }
  // Stored again, the file is the one it was read from outside the refreshed words.
  EXPECT_EQ(Stored_Again_File::Difference(Live, File_Bytes(ResolvePath(Stores.at("stored again") + ".BDD")), Model), "");
  EXPECT_EQ(Stored_Again_File::Difference(Live, File_Bytes(ResolvePath(Here + "/again/twice.BDD")), Model), "")
      << "stored a second time from the replay";
  EXPECT_FALSE(FileExists(ResolvePath(Here + "/again/twice_Stat.ADD")));
  Own_Block_Values::Expect_Exports_From_Own_Blocks(ResolvePath(Here + "/again/twice.BDD"),
                                                   ResolvePath(Here + "/again/twice.ADD"), "", Model,
                                                   "stored a second time");
  EXPECT_EQ(Recording_Reader::Read_Text(ResolvePath(Here + "/again/twice.ADD")),
            Recording_Reader::Read_Text(ResolvePath(Stores.at("live") + ".ADD")));
}

const char* Mode_Name(TMode M) {
  switch (M) {
    case TMode::Group: return "Group";
    case TMode::Viz_2D: return "Viz2D";
    case TMode::Viz_3D: return "Viz3D";
    case TMode::Mpx_Sequential: return "Sequential";
    case TMode::Mpx_Simultaneous: return "Simultaneous";
    case TMode::Single: return "Single";
    case TMode::Dealiasing: return "Dealiasing";
    case TMode::Removed_First: return "RemovedFirst";
  }
  return "";
}

INSTANTIATE_TEST_SUITE_P(Models, Modes_Of_A_Model,
                         ::testing::Values(TCase{5000, TMode::Group},
                                           TCase{4000, TMode::Viz_2D}, TCase{4000, TMode::Viz_3D},
                                           TCase{4000, TMode::Mpx_Sequential}, TCase{4000, TMode::Mpx_Simultaneous},
                                           TCase{5000, TMode::Viz_2D}, TCase{5000, TMode::Viz_3D}),
                         [](const ::testing::TestParamInfo<TCase>& I) {
                           return "Model" + std::to_string(I.param.Model) + Mode_Name(I.param.Mode);
                         });

INSTANTIATE_TEST_SUITE_P(
    Models, Stored_Again,
    ::testing::Values(TCase{3000, TMode::Single}, TCase{3010, TMode::Single}, TCase{4000, TMode::Single},
                      TCase{5000, TMode::Single}, TCase{3000, TMode::Dealiasing}, TCase{5000, TMode::Dealiasing},
                      TCase{3000, TMode::Removed_First}, TCase{4000, TMode::Removed_First},
                      TCase{3010, TMode::Mpx_Sequential}, TCase{4000, TMode::Mpx_Sequential},
                      TCase{4000, TMode::Mpx_Simultaneous}, TCase{5000, TMode::Group}, TCase{4000, TMode::Viz_2D},
                      TCase{4000, TMode::Viz_3D}, TCase{5000, TMode::Viz_2D}, TCase{5000, TMode::Viz_3D}),
    [](const ::testing::TestParamInfo<TCase>& I) {
      return "Model" + std::to_string(I.param.Model) + Mode_Name(I.param.Mode);
    });

}  // namespace

namespace {

// A model 4000 left in VIZ 2D by "Exit" starts again with a message before it
// acquires; behind the message the recorder bar is already the acquisition's:
// one row of buttons ("Pause", "Record", "Clear and restart"), not the bar as the
// window was drawn, at full height with all five buttons.
class Start_Message : public Modes_End_To_End {};

TEST_F(Start_Message, RecorderBarBehindTheFirstMessageIsTheAcquisitions) {
  Model = 4000;
  Fresh_Program_Directory("prog_4000_viz");
  Steps = Enter(TMode::Viz_2D);
  Steps.push_back([this] {
    if (!In_Mode(TMode::Viz_2D) || !Acquiring_Since(Mark)) return false;
    Press("Btn_Exit");
    return true;
  });
  Run();
  End_Window();
  ASSERT_EQ(Step, Steps.size());

  // At the first message of the next start: the bar as it stands.
  struct TBar {
    bool Seen = false, Shown = false;
    int Height = 0, Row_Bottom = 0;
    std::vector<String> Buttons;
  } Bar;
  On_Message = [&] {
    if (Bar.Seen) return;
    Bar.Seen = true;
    Bar.Shown = Visible("Pnl_Recorder");
    Bar.Height = Get("Pnl_Recorder")->Height();
    Bar.Row_Bottom = Get("Btn_Recorder_Pause")->Top() + Get("Btn_Recorder_Pause")->Height();
    for (const char* N : {"Btn_Recorder_Pause", "Btn_Recorder_Record", "Btn_Recorder_Store", "Btn_Recorder_ClearAll",
                          "Btn_Recorder_RemoveBlock"})
      if (Visible(N)) Bar.Buttons.push_back(Caption(N));
  };
  Steps = {[this] { return Acquiring_Since(0); }};
  Run();
  On_Message = nullptr;
  ASSERT_EQ(Step, Steps.size());
  ASSERT_TRUE(Bar.Seen) << "no message at the start" << (Messages.empty() ? String() : Messages[0]);
  if (Bar.Shown) {
    EXPECT_EQ(Bar.Height, Bar.Row_Bottom + 10) << "one row of buttons";
    EXPECT_EQ(Bar.Buttons, (std::vector<String>{"Pause", "Record", "Clear and restart"}));
  }
}

}  // namespace
