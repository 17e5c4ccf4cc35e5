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
// channel display), never timed.
#include <functional>
#include <utility>

#include "engine/Engine_Services.h"
#include "engine/Window_Controls.h"
#include "files/Disk.h"
#include "state/Parameter.h"
#include "tests/window/virtual_run_fixture.h"

namespace {

using namespace Orva_Data;

class Store_Layouts : public Virtual_Run_Fixture {
 protected:
  struct TStored {
    int Layouts = 0;  // plot lay-outs while the store ran
    std::vector<std::vector<std::uint8_t>> Files;  // ".BDD", ".ADD", "_Stat.ADD"
  };

  // The recording in memory stored with both exports into Folder/rec from the channel
  // current now. Each_Switch: the window laid out at every channel switch of the pass
  // (the store's hold on the channel display left off).
  static TStored Store_To(const String& Folder, bool Each_Switch) {
    TStored S;
    ForceDirectories(Folder);
    TRecording_Settings_Kept Kept_Recording;
    Data_Write_Directory = Folder;
    Last_Used_FileName = "rec";
    Record_Format = 7;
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
    EXPECT_EQ(Disk::Record_Measure(), 0) << Folder;
    Disk::Links = Real_Links;
    Layout = Real_Layout;
    const String Base = ResolvePath(Folder) + "/rec";
    for (const String& Ext : {String(".BDD"), String(".ADD"), String("_Stat.ADD")}) {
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
  // every file. Returns the lay-outs of the two stores.
  std::pair<int, int> Expect_Same_Files(const String& Folder) {
    const Integer Channel = Current_Channel;
    const TStored Held = Store_To(Folder + "/held", false);
    Current_Channel = Channel;
    const TStored Each = Store_To(Folder + "/each", true);
    Current_Channel = Channel;
    const char* Names[] = {".BDD", ".ADD", "_Stat.ADD"};
    for (std::size_t k = 0; k < Held.Files.size() && k < Each.Files.size(); ++k)
      EXPECT_TRUE(Held.Files[k] == Each.Files[k]) << Folder << ": the " << Names[k] << " files differ";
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
// sequences, channel 2 at its own sound speed: the same files both ways.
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
