// Every channel of a recording at its own depths, on every road a recording is
// stored: stored live from the recorder, got back with "Get data file" and stored
// with "Store as", stored again from the replay after it showed another channel, and
// rewritten by "Update files". A reader beside the tests (tests/files/own_block_values.h)
// derives each channel's gate depths from that channel's own parameter block in the
// file with the depth formula of the model, and sets beside them every depth record
// of the file, every depth row of the value and statistics exports, the depth range
// the file panel's preview gives, and, for a comparison curve, the mean of the
// channel's own profiles converted with its own block.
// Two recordings: a model 4000 sequential multiplexer on channels 1 and 2 (starting
// with channel 2, which measures with its own sound speed and Doppler angle), and a
// model 5000 group of channels 1 to 3 (channel 2 shown with its own sound speed and
// Doppler angle in the assisted mode). The group's file is compared on the 5000 and
// on the 3010.
#include <QDir>
#include <cmath>
#include <map>
#include <memory>

#include "files/Compare.h"
#include "pack/Ny_Value_Button.h"
#include "state/Parameter.h"
#include "tests/files/own_block_values.h"
#include "tests/files/recording_reader.h"
#include "tests/window/virtual_run_fixture.h"

namespace {

using namespace Orva_Data;

// The folders of a recording's roads, under the recordings' folder.
const char* const Roads[] = {"rec", "again", "twice", "updated"};

// The recordings, made at the first test that needs them and kept until the test
// program ends.
struct TRecordings {
  std::unique_ptr<QTemporaryDir> Dir;
  bool Mpx = false, Group = false;
  String Group_Preview;  // the preview's depth range of the group's file
};
TRecordings& Recordings() {
  static TRecordings R;
  return R;
}

class Own_Depths : public Virtual_Run_Fixture {
 protected:
  static String Here() { return Recordings().Dir->path().toStdString(); }
  static String Base(const String& Model, const String& Road) { return Here() + "/" + Model + "/" + Road + "/rec"; }

  void Use_Instrument(int M, const String& Folder) {
    Model = M;
    if (M == 3000 || M == 3010) Bridge.reset();
    if (M != 4000) Div_Freq_AD = 0;  // only a model 4000 sets an A/D divider
    Fresh_Program_Directory(Folder);
  }

  // Steps once the recorder has paused on its own: the store panel, the recording
  // stored with both exports (live road); "Get data file", the file's preview read
  // (Preview), the file accepted and replayed, "Store as" (again); the replay showing
  // channel Other, "Store as" (twice); "Update files" of the first folder (updated).
  void Store_On_Every_Road(const String& Name, const String& Other, String* Preview) {
    const String M = Here() + "/" + Name;
    for (const char* R : Roads) ForceDirectories(M + "/" + R);
    Steps.insert(Steps.end(), {
        [this] {
          if (Pause == 0 || !Visible("Btn_Recorder_Store")) return false;
          Press("Btn_Recorder_Store");
          return true;
        },
        [this, M] {
          if (!Visible("Pnl_Store")) return false;
          Mark = Restarts;
          Store_With_Exports(M + "/rec", "rec");
          return true;
        },
        [this] {
          if (Visible("Pnl_Store") || !Acquiring_Since(Mark) || Pause != 0) return false;
          Press("Btn_Get_File");
          return true;
        },
        [this, M, Preview] {
          if (!Panel_Settled()) return false;
          Press_To("Btn_GetFile_preview", true);
          Pick_File(M + "/rec", "rec.BDD");
          if (Preview) *Preview = Text("Lbl_Pnl_GetFile_Depth");
          Press("Btn_Pnl_GetFile_Accept");
          return true;
        },
        [this] {
          if (!Cine_Mode || Visible("Pnl_GetFile") || ++Waited < 50) return false;
          Waited = 0;
          Press("Btn_Store_As");
          return true;
        },
        [this, M] {
          if (!Visible("Pnl_Store")) return false;
          Store_With_Exports(M + "/again", "rec");
          return true;
        },
        [this, Other] {
          // The replay goes on; there another channel alone is shown.
          if (Visible("Pnl_Store") || !Cine_Mode || Execution_Code != 0 || ++Waited < 20) return false;
          Waited = 0;
          Press_To("Btn_Cinema_Channel_Selected", true);
          Choose("Combo_Cine_Channel", Other);
          return true;
        },
        [this, Other] {
          if (++Waited < 30) return false;
          Waited = 0;
          EXPECT_EQ(IntToStr(Current_Channel), Other);
          Press("Btn_Store_As");
          return true;
        },
        [this, M] {
          if (!Visible("Pnl_Store")) return false;
          Store_With_Exports(M + "/twice", "rec");
          return true;
        },
        [this] {
          if (Visible("Pnl_Store")) return false;
          Press("Btn_Update_Files");
          return true;
        },
        [this, M] {
          if (!Visible("Pnl_Update_Files")) return false;
          Set_Edit("Edit_Src_Update_Files", M + "/rec");
          Set_Edit("Edit_Dest_Update_Files", M + "/updated");
          Press_To("Btn_Ascii_Add_Update_Files", true);
          Press_To("Btn_Ascii_Stat_Update_Files", true);
          Press("Btn_Execute_Update_Files");
          return true;
        },
        [this] {
          auto* Title = dynamic_cast<TLabel*>(Get("Lbl_Update_Files_Proc_Title"));
          if (!Title || Title->Caption() != "Done") return false;
          Press("Btn_Update_Files_Proc_Cancel");
          return true;
        },
    });
  }

  // Model 4000, sequential multiplexer of channels 1 and 2 (no assisted mode), five
  // profiles each, three sequences, starting with channel 2, every channel drawn at
  // once; channel 2 measures at 1450 m/s and 15 degrees.
  void Record_Mpx() {
    Use_Instrument(4000, "record_4000");
    TRecording_Settings_Kept Kept_Recording;
    Mark = 0;
    Steps = {
        [this] {
          if (!Acquiring_Since(0)) return false;
          Assisted_Mode = false;
          for (int Ch : {1, 2}) Parameter::Write_Para_Slot(Ch, 1, 0);
          Parameter::Write_Para_Slot(2, 19, 1450);
          Parameter::Write_Para_Slot(2, 20, 15);
          Mpx_Mode &= ~Integer(15 << 16);
          Mpx_Nb_Sequences = 3;
          Mpx_Mode |= 1;  // the recorder stops after the last sequence
          Mark = Restarts;
          Post_Command(2);
          return true;
        },
        [this] {
          if (!Acquiring_Since(Mark)) return false;
          Panels::Enter_Menu(10);
          Type("Btn_Mpx_Nb_Profiles", 5);
          if (!Uti::Channel_Is_Included(2)) Press("Btn_Mpx_Channel_Use2");
          Type("Btn_Mpx_Nb_Profiles", 5);
          Choose("Combo_Mpx_First_Channel", "2");
          Press_To("Btn_Mpx_Display", true);  // every channel drawn at once
          Mark = Restarts;
          return true;
        },
        Multiplexer_Enabled(Mark),
        [this] {
          if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || Execution_Code != 0) return false;
          EXPECT_EQ(Parameter::Read_Para_Slot(2, 19), 1450);
          EXPECT_EQ(Parameter::Read_Para_Slot(1, 19), 1500);
          Press("Btn_Recorder_Record");
          return true;
        },
    };
    Store_On_Every_Road("4000", "1", nullptr);
    Run();
    End_Window();
    ASSERT_EQ(Step, Steps.size()) << "the multiplexed recording on the 4000";
    Recordings().Mpx = true;
  }

  // Model 5000, "Simultaneous inside a group" on channels 1 to 3, channel 2 shown and
  // set in the assisted panel to 1480 m/s and 20 degrees; recorded until the recorder
  // pauses.
  void Record_Group() {
    Use_Instrument(5000, "record_5000");
    TRecording_Settings_Kept Kept_Recording;
    Mark = 0;
    Steps = {
        Press_In_Menu(10, "Btn_Mode_Simul_In_Group", Mark),
        Press_In_Menu(10, "Btn_KEL5000_Ch1_3", Mark),
        Press_In_Menu(10, "Btn_KEL5000_Show_Ch2", Mark),
        [this] {
          if (!Acquiring_Since(Mark) || (KEL5000_Mod_Fct1 & 15) != 1 || Current_Channel != 2) return false;
          if (!Assisted_Mode) ADD_FAILURE() << "channel 2 is not in the assisted mode";
          Open_Menu("Btn_Menu_Parameters");
          Press("Btn_General_Parameters");
          return true;
        },
        [this] {
          if (!Visible("Pnl_Auto_Parameters")) return false;
          Type("Btn_Sound_Speed_2", 1480);
          Type("Btn_Doppler_Angle_2", 20);
          Mark = Restarts;
          Press("Btn_Pnl_Auto_Parameters_Accept");
          return true;
        },
        [this] {
          if (!Acquiring_Since(Mark) || Visible("Pnl_Auto_Parameters")) return false;
          EXPECT_EQ(Current_Channel, 2);
          EXPECT_EQ(Parameter::Read_Para_Slot(2, 19), 1480);
          EXPECT_EQ(Parameter::Read_Para_Slot(1, 19), 1500);
          Press("Btn_Recorder_Record");
          return true;
        },
        [this] {
          // Until the recorder pauses (a block full), or stopped with profiles 3 to
          // 30 of every channel recorded.
          if (Pause != 0) return true;
          if (Caption("Btn_Recorder_Record") != "Stop" || No_Profile_In_Block < 96) return false;
          Press("Btn_Recorder_Record");
          return true;
        },
    };
    Store_On_Every_Road("5000", "3", &Recordings().Group_Preview);
    Run();
    End_Window();
    ASSERT_EQ(Step, Steps.size()) << "the group recording on the 5000";
    Recordings().Group = true;
  }

  void Make_Recordings(bool Mpx, bool Group) {
    TRecordings& R = Recordings();
    if (!R.Dir) {
      R.Dir = std::make_unique<QTemporaryDir>();
      ASSERT_TRUE(R.Dir->isValid());
    }
    if (Mpx && !R.Mpx) Record_Mpx();
    if (HasFatalFailure()) return;
    if (Group && !R.Group) Record_Group();
  }

  // Every road of a recording beside its channels' own blocks: the depth records,
  // every header's depth row, every value and statistic.
  void Check_Roads(const String& Name, int File_Model) {
    for (const char* R : Roads) {
      const String B = ResolvePath(Base(Name, R));
      const String What = Name + " stored " + R;
      SCOPED_TRACE(What);
      Own_Block_Values::Expect_Depth_Records_From_Own_Blocks(B + ".BDD", File_Model, What);
      Own_Block_Values::Expect_Header_Depths_From_Own_Blocks(B + ".BDD", B + ".ADD", B + "_Stat.ADD", File_Model, What);
      Own_Block_Values::Expect_Exports_From_Own_Blocks(B + ".BDD", B + ".ADD", B + "_Stat.ADD", File_Model, What);
    }
  }

  // The file panel open and done with the file it opened on: no file being read for
  // its preview (a read lets the window's messages run, and a pick made then would be
  // primed over by the preview of the file it was reading).
  bool Panel_Settled() { return Visible("Pnl_GetFile") && !Visible("Pnl_Wait_Info"); }
  // A step: Button pressed once Ready holds. Its command waits in the file panel inside
  // the press, where the next steps run (Running holds meanwhile).
  std::function<bool()> Command_With_File_Panel(const String& Button, std::function<bool()> Ready, bool& Running) {
    return [this, Button, Ready, &Running] {
      if (!Ready()) return false;
      ++Step;
      In_Step = false;
      Running = true;
      Press(Button);
      Running = false;
      return false;
    };
  }

  int Mark = 0;
  int Waited = 0;
};

// The multiplexed recording: channel 2 at its own sound speed and angle in its own
// depth record and under every header that heads it, on every road.
TEST_F(Own_Depths, MultiplexedChannelsOnEveryRoad) {
  Make_Recordings(true, false);
  ASSERT_FALSE(HasFatalFailure());
  const auto Blocks = Own_Block_Values::Blocks_Of_File(ResolvePath(Base("4000", "rec") + ".BDD"), 4000);
  // The case is made: the two channels' gates lie at other depths.
  ASSERT_NE(Own_Block_Values::Gate_Depth_mm(Blocks[1], 4000, 20), Own_Block_Values::Gate_Depth_mm(Blocks[2], 4000, 20));
  Check_Roads("4000", 4000);
}

// The group recording: each channel's depth record at its own block's depths, the
// same on every road, and the preview's depth range that of the channel it names.
TEST_F(Own_Depths, GroupChannelsOnEveryRoad) {
  Make_Recordings(false, true);
  ASSERT_FALSE(HasFatalFailure());
  const String Rec = ResolvePath(Base("5000", "rec") + ".BDD");
  const auto Blocks = Own_Block_Values::Blocks_Of_File(Rec, 5000);
  ASSERT_NE(Blocks[1][19], Blocks[2][19]) << "the group's channels share their sound speed";
  Check_Roads("5000", 5000);
  // The preview names channel 1, the group's first (its first record's), and gives
  // its range from gate 1 to its last gate.
  const auto F = Recording_Reader::Read_Data_File(Rec, 5000);
  ASSERT_FALSE(F.Profiles.empty());
  ASSERT_EQ(F.Profiles.front().Channel, 1);
  const int Gates = static_cast<int>(F.Profiles.front().Sections.front().Data.size());
  EXPECT_EQ(Recordings().Group_Preview, Own_Block_Values::Depth_Range_Text(Blocks[1], 5000, Gates));
}

class Own_Curves : public Own_Depths, public ::testing::WithParamInterface<int> {};

// Measuring on channel 5, "Compare profiles" on the model: "New comparison" of the
// multiplexed file, then "Add Curve" of the group's file, "using channel" 2, profiles 3
// to 30: the curve is the mean of channel 2's own profiles 3 to 30 of each block, each
// converted with channel 2's block (whatever group the live channel is in), at channel
// 2's depths.
TEST_P(Own_Curves, GroupFileCurveIsItsChannelsOwnMean) {
  Make_Recordings(true, true);
  ASSERT_FALSE(HasFatalFailure());
  Use_Instrument(GetParam(), "compare");
  const String Mpx_Dir = Here() + "/4000/rec", Group_Dir = Here() + "/5000/rec";
  bool In_Command = false;  // a comparison command runs (its file panel waits inside it)
  Compare::TCompPro Curve{};  // the curve added, as it was made
  Mark = 0;
  Steps = {
      // The operator measures on channel 5, of the model 5000's second group.
      Press_In_Menu(10, Model == 5000 ? "Btn_KEL5000_Use_Gr2" : "Btn_Select_CH5", Mark),
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        EXPECT_EQ(Current_Channel, 5);
        Menu("Btn_Menu_File", "Btn_CompPro");
        return true;
      },
      // "New comparison" and "Add Curve" open the file panel, whose wait runs the
      // next steps.
      Command_With_File_Panel("Btn_CompPro_New", [&] { return Visible("Pnl_CompPro") && Visible("Btn_CompPro_New"); },
                              In_Command),
      [&] {
        if (!Panel_Settled()) return false;
        Pick_File(Mpx_Dir, "rec.BDD");
        Click("Btn_Pnl_GetFile_Accept");
        return true;
      },
      Command_With_File_Panel(
          "Btn_CompPro_Add",
          [&] { return !In_Command && !Visible("Pnl_GetFile") && Compare::Used(Compare::CompPro[1]); }, In_Command),
      [&] {
        if (!Panel_Settled()) return false;
        Pick_File(Group_Dir, "rec.BDD");
        Choose("Combo_CompPro_Channel", "2");
        Type("Btn_CompPro_From_Profile", 3);
        Type("Btn_CompPro_To_Profile", 30);
        Click("Btn_Pnl_GetFile_Accept");
        return true;
      },
      [&] {
        if (In_Command || Visible("Pnl_GetFile") || !Compare::Used(Compare::CompPro[2])) return false;
        Curve = Compare::CompPro[2];
        Mark = Restarts;
        Press("Btn_CompPro_Exit");
        return true;
      },
      [&] { return !Visible("Pnl_CompPro") && !Cine_Mode && Acquiring_Since(Mark); },
  };
  Run();
  End_Window();
  ASSERT_EQ(Step, Steps.size());
  EXPECT_EQ(Curve.No_Channel, 2);
  EXPECT_EQ(Curve.From_Profile, 3);
  EXPECT_EQ(Curve.To_Profile, 30);
  const String Rec = ResolvePath(Group_Dir + "/rec.BDD");
  const auto F = Recording_Reader::Read_Data_File(Rec, 5000);
  const auto Blocks = Own_Block_Values::Blocks_Of_File(Rec, 5000);
  ASSERT_TRUE(F.Whole);
  const std::vector<double> Want = Recording_Reader::Expected_Mean(F, 2, 1, Curve.From_Block, Curve.To_Block, 3, 30,
                                                                   Own_Block_Values::Converter(Blocks));
  ASSERT_EQ(static_cast<std::size_t>(Curve.Nb_Points), Want.size());
  int Reported = 0;
  for (std::size_t k = 0; k < Want.size(); ++k)
    if (std::fabs(Curve.Y[k] - Curve.Multiply * Want[k]) > 1e-6 && Reported++ < 5)
      ADD_FAILURE() << "gate " << k + 1 << ": " << Curve.Y[k] << " where channel 2's profiles 3 to 30 give "
                    << Curve.Multiply * Want[k];
  // And at the depths of channel 2's gates.
  for (int k = 1; k <= Curve.Nb_Points && Reported < 10; ++k)
    if (std::fabs(Curve.X[k - 1] - Own_Block_Values::Gate_Depth_mm(Blocks[2], 5000, k)) > 1e-6 && Reported++ < 10)
      ADD_FAILURE() << "gate " << k << " at " << Curve.X[k - 1] << " mm";
}

INSTANTIATE_TEST_SUITE_P(Models, Own_Curves, ::testing::Values(5000, 3010),
                         [](const auto& I) { return "Model" + std::to_string(I.param); });

}  // namespace
