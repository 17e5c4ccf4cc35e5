// A store converts its records channel after channel, and the records of a model
// 5000 group alternate channels at every record: the store sets up each channel's
// conversion at the switch and lays the window out once, for the channel in force,
// when its pass is done, not at every record (a live store of a group whose channels
// differ in assisted mode, as after a visit to VIZ 2D, spent its time re-sizing the
// plots and the channel strip twice a pair). The files are those of a store that lays
// the window out at every switch, byte for byte: the binary file, the values and the
// statistics, stored live from the store panel and with "Store as" from the replay,
// for the group, a sequential multiplexer and a single channel.
// The work is counted (the plot lay-outs, Kel_Plot_Init, the heart of the window's
// channel display), never timed. After each store the window is looked at: it is laid
// out for the channel in force (the one current before, or where a running
// multiplexer's pass left it), whatever channel the last record converted was of.
#include <functional>
#include <set>
#include <utility>

#include "engine/Engine_Services.h"
#include "engine/Kel_Init_Graph.h"
#include "engine/Window_Controls.h"
#include "files/Disk.h"
#include "state/Parameter.h"
#include "tests/window/virtual_run_fixture.h"

namespace {

using namespace Orva_Data;

class Store_Layouts : public Virtual_Run_Fixture {
 protected:
  // What the window shows of the channel display: the channel strip's first label,
  // and the channel and number of values of each profile curve in use.
  struct TShown {
    String Strip;
    std::set<std::pair<int, int>> Curves;
    bool operator==(const TShown&) const = default;
  };
  static TShown Shown_Now() {
    TShown S;
    if (TLabel* L = Lbl_Chan_No[1]; L && L->Visible()) S.Strip = L->Caption();
    for (int n = 1; n <= Kel_Init_Graph::Nb_Orva_Curves; ++n) {
      const TOrva_Curves& C = Orva_Curves[static_cast<std::size_t>(n)];
      if ((C.Status & Kel_Init_Graph::St_In_Use) != 0 && C.Kel_Plot != nullptr) S.Curves.insert({C.Channel, C.Nb_Values});
    }
    return S;
  }
  // The window laid out for channel Ch, from the parameter blocks: Ch on the channel
  // strip, and the curves of Ch (with the other channels of its group, in a model
  // 5000 group), each with its own channel's gates (slot 13 of its block).
  static TShown Laid_Out_For(int Ch) {
    TShown S;
    S.Strip = IntToStr(Ch);
    int Count = 1;
    if (Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1)
      Count = (KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)] & 3) + 1;
    for (int c = Ch; c < Ch + Count; ++c) S.Curves.insert({c, int(Parameter::Read_Para_Slot(c, 13))});
    return S;
  }
  static String Text_Of(const TShown& S) {
    String T = "strip \"" + S.Strip + "\", curves (channel:values)";
    for (auto [Ch, N] : S.Curves) T += " " + IntToStr(Ch) + ":" + IntToStr(N);
    return T;
  }

  struct TStored {
    int Layouts = 0;  // plot lay-outs while the store ran
    std::vector<std::vector<std::uint8_t>> Files;  // ".BDD", ".ADD", "_Stat.ADD" as Format asks
    TShown At_Hold;   // the window as the data pass began (its switches held)
    TShown After;     // and once the store was done
    TShown Expected;  // laid out for the channel in force then
  };

  // The recording in memory stored into Folder/rec from the channel current now, in
  // Format (7: the binary file with both exports). Each_Switch: the window laid out at
  // every channel switch of the pass (the store's hold on the channel display left
  // off).
  static TStored Store_To(const String& Folder, bool Each_Switch, Integer Format = 7) {
    TStored S;
    ForceDirectories(Folder);
    TRecording_Settings_Kept Kept_Recording;
    Data_Write_Directory = Folder;
    Last_Used_FileName = "rec";
    Record_Format = Format;
    auto& Layout = Engine_Services::Restart.Kel_Plot_Init;
    const auto Real_Layout = Layout;
    Layout = [&S, Real_Layout] {
      ++S.Layouts;
      Real_Layout();
    };
    const Disk::TDisk_Links Real_Links = Disk::Links;
    if (Each_Switch) {
      Disk::Links.Hold_Channel_Display = [] {};
      Disk::Links.Release_Channel_Display = [] { return false; };
    }
    Disk::Links.Hold_Channel_Display = [&S, Hold = Disk::Links.Hold_Channel_Display] {
      S.At_Hold = Shown_Now();
      Hold();
    };
    EXPECT_EQ(Disk::Record_Measure(), 0) << Folder;
    S.After = Shown_Now();
    S.Expected = Laid_Out_For(Current_Channel);
    Disk::Links = Real_Links;
    Layout = Real_Layout;
    const String Base = ResolvePath(Folder) + "/rec";
    for (const auto& [Bit, Ext] : {std::pair{1, String(".BDD")}, std::pair{2, String(".ADD")},
                                   std::pair{4, String("_Stat.ADD")}}) {
      if ((Format & Bit) == 0) continue;
      S.Files.push_back(File_Bytes(ResolvePath(Base + Ext)));
      EXPECT_FALSE(S.Files.back().empty()) << Base + Ext;
    }
    return S;
  }

  // Records of the recording in memory and the channel switches between them.
  static std::pair<int, int> Records_And_Switches() {
    int Records = 0, Switches = 0, Last = 0;
    for (int B = 1; B <= Uti::Nb_Blocks(); ++B) {
      const TBlock_Info& I = Block_Info[static_cast<std::size_t>(B)];
      const std::uint8_t* P = I.Start_Address;
      for (int n = 0; P != nullptr && n < I.Nb_Profiles; ++n) {
        const int Ch = Uti::Get_No_Channel_In_Profile(P);
        if (Records > 0 && Ch != Last) ++Switches;
        Last = Ch;
        ++Records;
        P += Profile_Record::Get_U16(P);
      }
    }
    return {Records, Switches};
  }

  // The recording stored twice from the same channel, into Folder/held (the store as
  // it runs) and Folder/each (the window laid out at every switch): the same bytes in
  // every file. Returns the lay-outs of the two stores. Each store, and a third one
  // with the values but no statistics (whose set-ups leave the window on the channel
  // in force before the pass), ends with the window laid out for the channel in force.
  std::pair<int, int> Expect_Same_Files(const String& Folder) {
    const Integer Channel = Current_Channel;
    const TStored Held = Store_To(Folder + "/held", false);
    Current_Channel = Channel;
    const TStored Each = Store_To(Folder + "/each", true);
    Current_Channel = Channel;
    const TStored Values = Store_To(Folder + "/values", false, 3);
    Current_Channel = Channel;
    const char* Names[] = {".BDD", ".ADD", "_Stat.ADD"};
    for (std::size_t k = 0; k < Held.Files.size() && k < Each.Files.size(); ++k)
      EXPECT_TRUE(Held.Files[k] == Each.Files[k]) << Folder << ": the " << Names[k] << " files differ";
    for (const auto& [S, How] : {std::pair{&Held, "held"}, std::pair{&Each, "each switch"}, std::pair{&Values, "values"}}) {
      EXPECT_EQ(Text_Of(S->After), Text_Of(S->Expected))
          << Folder << " (" << How << "): the window is not laid out for the channel in force";
      // A pass that leaves the channel in force other than the window showed as it
      // began: a store that did not lay the window out again would leave it wrong.
      if (S != &Each && S->At_Hold != S->Expected) Passes_Moving_The_Channel += 1;
    }
    Stores_Compared += 1;
    return {Held.Layouts, Each.Layouts};
  }

  // Steps once the recorder has paused on its own, or stopped: the store panel, the
  // recording stored both ways (live) and then from the panel; "Get data file", the file
  // replayed, "Store as": both ways again (replay). Check runs on the lay-outs counted.
  void Store_Live_And_Again(const String& Name, std::function<void(const String&, std::pair<int, int>)> Check) {
    const String Here = Root.path().toStdString() + "/" + Name;
    Steps.insert(Steps.end(), {
        [this] {
          if (Pause == 0 || !Visible("Btn_Recorder_Store")) return false;
          Press("Btn_Recorder_Store");
          return true;
        },
        [this, Here, Check] {
          if (!Visible("Pnl_Store")) return false;
          Check("live", Expect_Same_Files(Here + "/live"));
          Mark = Restarts;
          Store_As(Here, "rec");
          return true;
        },
        [this] {
          if (Visible("Pnl_Store") || !Acquiring_Since(Mark) || Pause != 0) return false;
          Press("Btn_Get_File");
          return true;
        },
        [this, Here] {
          if (!Visible("Pnl_GetFile") || Visible("Pnl_Wait_Info")) return false;
          Pick_File(Here, "rec.BDD");
          Press("Btn_Pnl_GetFile_Accept");
          return true;
        },
        [this] {
          if (!Cine_Mode || Visible("Pnl_GetFile") || ++Waited < 50) return false;
          Press("Btn_Store_As");
          return true;
        },
        [this, Here, Check] {
          if (!Visible("Pnl_Store")) return false;
          Check("replay", Expect_Same_Files(Here + "/replay"));
          Press("Btn_Pnl_Store_Cancel");
          return true;
        },
    });
  }

  int Mark = 0;
  int Waited = 0;
  int Stores_Compared = 0;
  int Passes_Moving_The_Channel = 0;
};

// "Simultaneous inside a group" on channels 1 and 2, channel 1 out of the assisted
// mode and channel 2 in it, recorded until the block is full (50 pairs): stored live
// and from the replay, the window is laid out a few times for the header, depth and
// statistics set-ups, not at each of the 99 switches.
TEST_F(Store_Layouts, GroupOfChannelsInOtherAssistedModesIsLaidOutOnce) {
  Model = 5000;
  Fresh_Program_Directory("group");
  TRecording_Settings_Kept Kept_Recording;
  Steps = {
      Press_In_Menu(10, "Btn_Mode_Simul_In_Group", Mark),
      [this] {
        if (!Acquiring_Since(Mark) || (KEL5000_Mod_Fct1 & 15) != 1) return false;
        // Channel 1 (the current one) out of the assisted mode, channel 2 in it.
        EXPECT_EQ(Current_Channel, 1);
        Assisted_Mode = false;
        Parameter::Write_Para_Slot(1, 1, 0);
        Parameter::Write_Para_Slot(2, 1, 1);
        Mark = Restarts;
        Window_Controls::Post_Command(2);
        return true;
      },
      [this] {
        if (!Acquiring_Since(Mark) || Caption("Btn_Recorder_Record") != "Record") return false;
        EXPECT_EQ(KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)] & 3, 1) << "a group of two channels";
        EXPECT_NE(Parameter::Read_Para_Slot(1, 1), Parameter::Read_Para_Slot(2, 1)) << "the channels' assisted modes";
        Press("Btn_Recorder_Record");
        return true;
      },
  };
  Store_Live_And_Again("group", [](const String& Road, std::pair<int, int> Layouts) {
    const auto [Records, Switches] = Records_And_Switches();
    ASSERT_GE(Switches, Records - 1) << Road << ": the group's records alternate channels";
    ASSERT_GE(Records, 50) << Road;
    // The fixture shows the fault: laid out at every switch.
    EXPECT_GE(Layouts.second, Switches) << Road;
    // Header, depth records, statistics and the end of the pass: a handful.
    EXPECT_LE(Layouts.first, 10) << Road << " (" << Records << " records, " << Switches << " switches)";
  });
  Run();
  EXPECT_EQ(Stores_Compared, 2);
}

// A model 4000 sequential multiplexer of channels 1 and 2, five profiles each, three
// sequences, channel 2 at its own sound speed and gates: the same files both ways.
// The multiplexer's cycle goes on from where the pass leaves it (channel 2), while the
// window showed channel 1 as the pass of the store without statistics began: the
// window is laid out again for channel 2.
TEST_F(Store_Layouts, SequentialMultiplexerWritesTheSameFiles) {
  Model = 4000;
  Fresh_Program_Directory("mpx");
  TRecording_Settings_Kept Kept_Recording;
  Steps = {
      [this] {
        if (!Acquiring_Since(0)) return false;
        Assisted_Mode = false;
        for (int Ch : {1, 2}) Parameter::Write_Para_Slot(Ch, 1, 0);
        Parameter::Write_Para_Slot(2, 19, 1450);
        Parameter::Write_Para_Slot(2, 13, 120);  // and its own gates
        Mpx_Mode &= ~Integer(15 << 16);
        Mpx_Nb_Sequences = 3;
        Mpx_Mode |= 1;  // the recorder stops after the last sequence
        Mark = Restarts;
        Window_Controls::Post_Command(2);
        return true;
      },
      [this] {
        if (!Acquiring_Since(Mark)) return false;
        Panels::Enter_Menu(10);
        if (!Uti::Channel_Is_Included(2)) Press("Btn_Mpx_Channel_Use2");
        Type("Btn_Mpx_Nb_Profiles", 5);
        Mark = Restarts;
        return true;
      },
      Multiplexer_Enabled(Mark),
      [this] {
        if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || Execution_Code != 0) return false;
        Press("Btn_Recorder_Record");
        return true;
      },
  };
  Store_Live_And_Again("mpx", [](const String& Road, std::pair<int, int>) {
    const auto [Records, Switches] = Records_And_Switches();
    EXPECT_GE(Switches, 2) << Road << ": the recording holds both channels";
    EXPECT_GT(Records, Switches) << Road;
  });
  Run();
  EXPECT_EQ(Stores_Compared, 2);
  EXPECT_GE(Passes_Moving_The_Channel, 1) << "no store had to lay the window out again for another channel";
}

// One channel (model 3010), recorded and stopped: the same files both ways, and the
// store lays the window out no more often than before.
TEST_F(Store_Layouts, SingleChannelWritesTheSameFiles) {
  TRecording_Settings_Kept Kept_Recording;
  Steps = {
      [this] {
        if (!Acquiring_Since(0) || Caption("Btn_Recorder_Record") != "Record") return false;
        Press("Btn_Recorder_Record");
        return true;
      },
      [this] {
        if (Pause != 0) return true;
        if (Caption("Btn_Recorder_Record") != "Stop" || No_Profile_In_Block < 60) return false;
        Press("Btn_Recorder_Record");
        return true;
      },
  };
  Store_Live_And_Again("single", [](const String& Road, std::pair<int, int> Layouts) {
    EXPECT_EQ(Records_And_Switches().second, 0) << Road;
    EXPECT_LE(Layouts.first, Layouts.second) << Road;
  });
  Run();
  EXPECT_EQ(Stores_Compared, 2);
}

}  // namespace
