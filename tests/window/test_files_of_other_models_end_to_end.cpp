// Data files of every model on every virtual model, through the operator's paths:
// "Get data file", the file accepted, replayed and left with "Measure"; and "Compare
// profiles", "New comparison", the file accepted and the comparison left with "Exit".
// - The ten user settings of the instrument stay whole: none changes while a file of
//   any model is read, replayed or compared, the configuration written at the end
//   holds every setting as the start read it, and the next start reads it without
//   a word.
// - A comparison curve's depths are its file's own: gate k at the depth the file's
//   parameter block gives it, derived here from the block with the depth formula of
//   the file's model, on whatever model the comparison runs.
// The files are recorded once on each virtual model (3000, 3010, 4000, 5000) and a
// model 2000 file is built from its format.
#include <QDir>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "files/Compare.h"
#include "platform/win/Paths.h"
#include "tests/files/block_words.h"
#include "tests/files/own_block_values.h"
#include "tests/files/kel2000_fixture.h"
#include "tests/window/virtual_run_fixture.h"

namespace {

using namespace Orva_Data;

constexpr int Instruments[] = {3000, 3010, 4000, 5000};
constexpr int File_Models[] = {2000, 3000, 3010, 4000, 5000};

int Channels_Of(int Model) { return Model == 3000 ? 1 : Model == 4000 ? 4 : Model == 5000 ? 16 : 10; }

// The folder of the recorded files, kept until the test program ends.
struct TRecorded {
  std::unique_ptr<QTemporaryDir> Dir;
  std::map<int, String> Name;  // by model
};
TRecorded& Recorded() {
  static TRecorded R;
  return R;
}

std::uint32_t U32_At(const std::vector<std::uint8_t>& F, std::size_t At) {
  return At + 4 <= F.size() ? static_cast<std::uint32_t>(F[At] | (F[At + 1] << 8) | (F[At + 2] << 16) |
                                                         (static_cast<std::uint32_t>(F[At + 3]) << 24))
                            : 0;
}

// Slot S of channel Ch's parameter block in a data file of the current version
// (blocks of 1024 bytes from byte 548 on).
Integer Block_Slot(const std::vector<std::uint8_t>& F, int Ch, int S) {
  return static_cast<Integer>(U32_At(F, 548 + std::size_t(Ch - 1) * 1024 + std::size_t(S) * 4));
}

// The depth in mm of gate g of channel Ch of a file of Model, from its block with the
// depth formula of the file's model (Own_Block_Values::Gate_Depth_mm).
double Gate_Depth_mm(const std::vector<std::uint8_t>& F, int Model, int Ch, int g) {
  Own_Block_Values::TBlock B{};
  for (int S = 0; S < 256; ++S) B[static_cast<std::size_t>(S)] = Block_Slot(F, Ch, S);
  return Own_Block_Values::Gate_Depth_mm(B, Model, g);
}

class Files_Of_Other_Models : public Virtual_Run_Fixture, public ::testing::WithParamInterface<int> {
 protected:
  String Files_Dir() const { return Recorded().Dir->path().toStdString(); }
  // The instrument of the next runs: model M in a new program folder. A board of
  // models 3000 and 3010 delivers the profiles; the bridge of a 4000 or 5000 run
  // before goes.
  void Use_Instrument(int M, const String& Folder) {
    Model = M;
    if (M == 3000 || M == 3010) Bridge.reset();
    // A program starts with no A/D divider: only a model 4000 sets one (a run of a
    // 4000 before in this process left its own).
    if (M != 4000) Div_Freq_AD = 0;
    Fresh_Program_Directory(Folder);
  }

  // The files of every model, made at the first test that needs them.
  void Make_Files() {
    TRecorded& R = Recorded();
    if (R.Dir && R.Name.size() == std::size(File_Models)) return;
    R.Dir = std::make_unique<QTemporaryDir>();
    R.Name.clear();
    ASSERT_TRUE(R.Dir->isValid());
    for (int M : Instruments) {
      Record_On(M);
      if (HasFatalFailure()) return;
    }
    // A model 2000 recording: one channel of 20 velocity gates, six profiles.
    auto S = Kel2000_Fixture::Single_Spec();
    for (int i = 0; i < 6; ++i)
      S.Records.push_back(Kel2000_Fixture::Tarn_Record(Kel2000_Fixture::Gates(20, i), 1000u * unsigned(i), 1));
    const auto B = Kel2000_Fixture::Build_Tarn(S);
    std::ofstream(Files_Dir() + "/tarn_2000.BDD", std::ios::binary)
        .write(reinterpret_cast<const char*>(B.data()), static_cast<std::streamsize>(B.size()));
    R.Name[2000] = "tarn_2000.BDD";
  }

  // Model M started in a folder of its own, 12 profiles recorded and stored in the
  // files' folder, then the program ended.
  void Record_On(int M) {
    Use_Instrument(M, "record_" + std::to_string(M));
    const String Base = "rec_" + std::to_string(M);
    TRecording_Settings_Kept Kept_Recording;
    Mark = 0;
    Steps = {
        [&] {
          if (!Acquiring_Since(0) || No_Profile_In_Block < 12) return false;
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
          Press("Btn_Recorder_Store");
          return true;
        },
        [&] {
          if (!Visible("Pnl_Store")) return false;
          Mark = Restarts;
          Store_As(Files_Dir(), Base);
          return true;
        },
        [&] { return !Visible("Pnl_Store") && Acquiring_Since(Mark) && Pause == 0; },
    };
    Run();
    End_Window();
    ASSERT_EQ(Step, Steps.size()) << "recording on the " << M;
    for (const QString& N : QDir(QString::fromStdString(Files_Dir())).entryList(QDir::Files))
      if (N.toStdString().rfind(Base + ".", 0) == 0 && N.toUpper().endsWith(".BDD"))
        Recorded().Name[M] = N.toStdString();
    ASSERT_EQ(Recorded().Name.count(M), 1u) << "no file stored on the " << M;
  }

  // Steps: "Get data file", the file of model F accepted and replayed, then "Measure";
  // While runs during the replay, Then once the acquisition is back.
  void Replay_Then_Measure(int F, std::function<void()> While, std::function<void()> Then) {
    Steps.insert(Steps.end(), {
        [this] {
          if (!Acquiring_Since(Mark) || Pause != 0) return false;
          Mark = Restarts;
          Menu("Btn_Menu_File", "Btn_Get_File");
          return true;
        },
        [this, F] {
          if (!Visible("Pnl_GetFile")) return false;
          Pick_File(Files_Dir(), Recorded().Name[F]);
          Click("Btn_Pnl_GetFile_Accept");
          return true;
        },
        [this, While] {
          if (Visible("Pnl_GetFile") || !Cine_Mode || Restarts <= Mark) return false;
          While();
          Mark = Restarts;
          Click("Btn_Cimena_Exit");
          return true;
        },
        [this, Then] {
          if (Cine_Mode || !Acquiring_Since(Mark)) return false;
          Then();
          return true;
        },
    });
  }

  // Steps: "Compare profiles", "New comparison", the file of model F accepted; On_Curve
  // sees the curve made; the comparison left with "Exit"; Then runs once the
  // acquisition is back.
  void Compare_Then_Exit(int F, std::function<void()> On_Curve, std::function<void()> Then) {
    Steps.insert(Steps.end(), {
        [this] {
          if (!Acquiring_Since(Mark) || Pause != 0) return false;
          Menu("Btn_Menu_File", "Btn_CompPro");
          return true;
        },
        // "New comparison" opens the file panel, whose wait runs the next steps.
        [this] {
          if (!Visible("Pnl_CompPro") || !Visible("Btn_CompPro_New")) return false;
          ++Step;
          In_Step = false;
          New_Pressed = true;
          Press("Btn_CompPro_New");
          New_Pressed = false;
          return false;
        },
        [this, F] {
          if (!Visible("Pnl_GetFile")) return false;
          Pick_File(Files_Dir(), Recorded().Name[F]);
          Click("Btn_Pnl_GetFile_Accept");
          return true;
        },
        // Once "New comparison" is over (its drawing lets the window's messages run).
        [this, On_Curve] {
          if (New_Pressed || Visible("Pnl_GetFile") || !Compare::Used(Compare::CompPro[1])) return false;
          On_Curve();
          Mark = Restarts;
          Press("Btn_CompPro_Exit");
          return true;
        },
        [this, Then] {
          if (Visible("Pnl_CompPro") || Cine_Mode || !Acquiring_Since(Mark)) return false;
          Then();
          return true;
        },
    });
  }

  // What a step sees of the curve just made from the file of model F: every gate at
  // the depth the file's block gives it (a model 2000 file has no block of its own).
  std::function<void()> Curve_Depths_Checked(int F, std::vector<String>& Faults) {
    return [this, F, &Faults] {
      if (F == 2000) return;
      const auto Bytes = File_Bytes(Files_Dir() + "/" + Recorded().Name[F]);
      const Compare::TCompPro& C = Compare::CompPro[1];
      const String Case = std::to_string(F) + " file compared on the " + std::to_string(Model);
      const int Ch = C.No_Channel;
      const Integer Gates = Block_Slot(Bytes, Ch, 13);
      if (C.Nb_Points != Gates) {
        Faults.push_back(Case + ": " + std::to_string(C.Nb_Points) + " points for " + std::to_string(Gates) + " gates");
        return;
      }
      for (int k = 1; k <= C.Nb_Points; ++k) {
        const double Want = Gate_Depth_mm(Bytes, F, Ch, k);
        if (std::fabs(C.X[k - 1] - Want) > 1e-6) {
          Faults.push_back(Case + ": gate " + std::to_string(k) + " at " + std::to_string(C.X[k - 1]) +
                           " mm where its file gives " + std::to_string(Want) + " mm");
          return;
        }
      }
    };
  }

  int Mark = 0;
  bool New_Pressed = false;  // "New comparison" is running
};

// Item by item, where two tables of one setting's blocks first differ.
String First_Difference(const std::vector<Integer>& A, const std::vector<Integer>& B, int Blocks_A_Setting) {
  if (A.size() != B.size()) return "the tables hold " + std::to_string(B.size()) + " words, not " + std::to_string(A.size());
  for (std::size_t i = 0; i < A.size(); ++i)
    if (A[i] != B[i]) {
      const std::size_t Block = i / Para_Block_Size;
      return "setting " + std::to_string(Block / std::size_t(Blocks_A_Setting) + 1) + ", channel " +
             std::to_string(Block % std::size_t(Blocks_A_Setting) + 1) + ", slot " +
             std::to_string(i % Para_Block_Size) + ": " + std::to_string(B[i]) + " where it was " + std::to_string(A[i]);
    }
  return "";
}

// Start behind a wall, Exit; start, every model's file replayed and compared, Exit;
// start again. Each comparison curve at its file's own depths, on every model.
TEST_P(Files_Of_Other_Models, LeaveEverySettingWholeAndCompareAtTheirOwnDepths) {
  Make_Files();
  ASSERT_FALSE(HasFatalFailure());
  Use_Instrument(GetParam(), "prog");
  // 1. The first start writes the configuration at its end. The operator measures
  // behind a wall of 5 mm (out of assisted mode): the live first gate lies deeper than
  // the files' first gates.
  Steps = {
      [this] {
        if (!Acquiring_Since(0)) return false;
        Mark = Restarts;
        if (Assisted_Mode) Press("Btn_Assisted_Mode");
        else Execution_Code = 2;
        return true;
      },
      [this] {
        if (!Acquiring_Since(Mark) || Assisted_Mode) return false;
        Press_To("Btn_Use_Coupling_Para", true);
        Type("Btn_Length_Wall", 5);
        Mark = Restarts;
        Execution_Code = 2;
        return true;
      },
      [this] { return Acquiring_Since(Mark); },
  };
  Run();
  End_Window();
  const String Cfg = Prog + "/" + Orva_Cfg_File_Name;
  const auto Before = File_Bytes(Cfg);
  const int N = Channels_Of(Model);
  ASSERT_EQ(Before.size(), 9228u + 30720u * unsigned(N));
  // 2. Every model's file read, replayed and compared; after each, every setting as
  // the start read it.
  std::vector<Integer> Para;
  std::vector<std::uint8_t> Tgc;
  std::vector<String> Faults;
  const int Blocks = Model == 5000 ? 16 : 10;
  auto Check = [&](int F, const char* How) {
    return [&, F, How] {
      const String Case = std::to_string(F) + " file " + How + " on the " + std::to_string(Model);
      if (Kel_Model != Model) Faults.push_back(Case + ": model " + std::to_string(Kel_Model) + " in force");
      if (const String D = First_Difference(Para, Settings_Channels_Para_Fct, Blocks); !D.empty())
        Faults.push_back(Case + ": " + D);
      if (Tgc != Settings_Channels_Tgc) Faults.push_back(Case + ": the settings' gain tables changed");
    };
  };
  // One button for one menu: the menu bar of the model in force (the file's while it
  // is replayed, the instrument's after): on a model 5000 "VIZ Mode" opens its mode
  // panel, which holds the VIZ modes, and there is no "VIZ mode" menu; on the others
  // "Mpx Mode" opens the multiplexer panel beside the "VIZ mode" menu.
  auto Menus = [&](int F, const char* How) {
    return [&, F, How] {
      const String Case = std::to_string(F) + " file " + How + " on the " + std::to_string(Model) + ", model " +
                          std::to_string(Kel_Model) + " in force";
      const bool M5000 = Kel_Model == 5000;
      const String Mpx = Caption("Btn_Menu_Mpx"), Panel = Btn("Btn_Menu_Mpx")->Tag_Str();
      if (Mpx != (M5000 ? "VIZ Mode" : "Mpx Mode") || Panel != (M5000 ? "Pnl_Mpx5000" : "Pnl_Mpx"))
        Faults.push_back(Case + ": the multiplexer menu reads \"" + Mpx + "\" and opens " + Panel);
      if (Visible("Btn_Menu_VIZ_MD") == M5000)
        Faults.push_back(Case + ": the VIZ mode menu is " + (M5000 ? "shown" : "hidden"));
    };
  };
  Mark = 0;
  Steps = {[&] {
    if (!Acquiring_Since(0)) return false;
    Para = Settings_Channels_Para_Fct;
    Tgc = Settings_Channels_Tgc;
    return true;
  }};
  for (int F : File_Models) {
    const auto Replayed = Check(F, "replayed");
    const auto Back = Menus(F, "replayed, then measuring");
    Replay_Then_Measure(F, Menus(F, "replayed"), [Replayed, Back] {
      Replayed();
      Back();
    });
    Compare_Then_Exit(F, Curve_Depths_Checked(F, Faults), Check(F, "compared"));
  }
  Run();
  End_Window();
  ASSERT_EQ(Step, Steps.size());
  const auto After = File_Bytes(Cfg);
  // 3. The next start reads it without a word.
  Messages.clear();
  Second_Lines.clear();
  Steps = {[this] { return Acquiring_Since(0); }};
  Run();
  End_Window();
  for (std::size_t i = 0; i < Messages.size(); ++i)
    Faults.push_back("message at the next start: " + Messages[i] + " / " + Second_Lines[i]);
  std::istringstream Log(Error_Log());
  for (String Line; std::getline(Log, Line);)
    if (Line.find("Read_Cfg_File") != String::npos) Faults.push_back("[log] " + Line);
  // What the end wrote is the configuration the first start read: every setting's
  // parameter blocks, setting 1 (the state at the end) included, and the gain tables
  // of settings 2 to 10. The live gain table of setting 1 follows the echoes, and with
  // it the overall gain (slot 93) its cursor reads.
  ASSERT_EQ(After.size(), Before.size());
  const std::size_t Tables = 9228 + 10240 * std::size_t(N);
  for (int S = 1; S <= 10; ++S)
    for (int C = 1; C <= N; ++C) {
      const std::size_t k = std::size_t((S - 1) * N + (C - 1));
      const String Where = "written at the end: setting " + std::to_string(S) + ", channel " + std::to_string(C);
      for (int Slot = 0; Slot < Para_Block_Size; ++Slot) {
        const std::size_t At = 9228 + k * 1024 + std::size_t(Slot) * 4;
        if ((S > 1 || Slot != 93) && U32_At(Before, At) != U32_At(After, At))
          Faults.push_back(Where + ", slot " + std::to_string(Slot) + ": " + std::to_string(U32_At(After, At)) +
                           " where it was " + std::to_string(U32_At(Before, At)));
      }
      const std::size_t At = Tables + k * 2048;
      if (S > 1 && !std::equal(Before.begin() + std::ptrdiff_t(At), Before.begin() + std::ptrdiff_t(At + 2048),
                               After.begin() + std::ptrdiff_t(At)))
        Faults.push_back(Where + ": its gain table differs");
      if (Faults.size() > 60) break;
    }
  String All;
  for (const String& F : Faults) All += F + "\n";
  EXPECT_TRUE(Faults.empty()) << All;
}

INSTANTIATE_TEST_SUITE_P(EveryModel, Files_Of_Other_Models, ::testing::ValuesIn(Instruments),
                         [](const auto& I) { return "Model" + std::to_string(I.param); });

// The same recorded files, each case on one instrument.
class Files_Stored_Again : public Files_Of_Other_Models {
 protected:
  // A copy of the recorded file of model F in Folder.
  String Copy_Of(int F, const String& Folder) {
    std::filesystem::create_directories(Folder);
    const String To = Folder + "/" + Recorded().Name[F];
    const auto B = File_Bytes(Files_Dir() + "/" + Recorded().Name[F]);
    std::ofstream(To, std::ios::binary).write(reinterpret_cast<const char*>(B.data()), std::streamsize(B.size()));
    return To;
  }
};

// On the 4000 the 5000's file read and replayed; during the replay the operator types
// a sound speed in the parameter panel (whose "Accept" restarts the replay), then
// "Store as". Every word of every block of the file stored again is the word read,
// outside the run-wide words a store rewrites and the sound speed typed, which is in
// the block of the channel replayed: the replay's restart writes nothing it derives
// (the 4000's A/D divider, 34, never reaches the 5000's blocks, where it is 0; in
// assisted mode the gates the depth gives at the new speed stay as recorded).
TEST_F(Files_Stored_Again, AValueTypedInTheReplayIsTheOnlyChangeOfItsBlocks) {
  Make_Files();
  ASSERT_FALSE(HasFatalFailure());
  Use_Instrument(4000, "typed");
  const String Again = Files_Dir() + "/typed_again";
  std::filesystem::create_directories(Again);
  int Typed_Channel = 0;
  Integer Typed_Speed = 0;
  Mark = 0;
  auto In_Panel = [this] { return Visible("Pnl_Auto_Parameters") || Visible("Pnl_Manual_Parameters"); };
  Steps = {
      [this] {
        if (!Acquiring_Since(0) || Pause != 0) return false;
        Mark = Restarts;
        Menu("Btn_Menu_File", "Btn_Get_File");
        return true;
      },
      [this] {
        if (!Visible("Pnl_GetFile")) return false;
        Pick_File(Files_Dir(), Recorded().Name[5000]);
        Click("Btn_Pnl_GetFile_Accept");
        return true;
      },
      [this] {
        if (Visible("Pnl_GetFile") || !Cine_Mode || Restarts <= Mark || Execution_Code != 0) return false;
        EXPECT_EQ(Kel_Model, 5000);
        Open_Menu("Btn_Menu_Parameters");
        Press("Btn_General_Parameters");
        return true;
      },
      [&] {
        if (!In_Panel()) return false;
        const bool Assisted = Visible("Pnl_Auto_Parameters");
        Typed_Channel = Current_Channel;
        Typed_Speed = Sound_Speed == 1450 ? 1460 : 1450;
        Mark = Restarts;
        Type(Assisted ? "Btn_Sound_Speed_2" : "Btn_Sound_Speed_1", Typed_Speed);
        Press(Assisted ? "Btn_Pnl_Auto_Parameters_Accept" : "Btn_Pnl_Manual_Parameters_Accept");
        return true;
      },
      [&] {
        if (In_Panel() || !Cine_Mode || Restarts <= Mark || Execution_Code != 0) return false;
        EXPECT_EQ(Sound_Speed, Typed_Speed);
        Press("Btn_Store_As");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Store")) return false;
        Store_As(Again, "again_5000");
        return true;
      },
      [this] { return !Visible("Pnl_Store"); },
  };
  Run();
  End_Window();
  ASSERT_EQ(Step, Steps.size());
  const auto Read = File_Bytes(Files_Dir() + "/" + Recorded().Name[5000]);
  const auto Stored = File_Bytes(ResolvePath(Again + "/again_5000.BDD"));
  ASSERT_GE(Typed_Channel, 1);
  EXPECT_EQ(Block_Words::Word(Stored, Typed_Channel, 19), Typed_Speed) << "the sound speed typed";
  const auto D = Block_Words::Differences(Read, Stored, 5000, {{Typed_Channel, 19}});
  EXPECT_TRUE(D.empty()) << "stored again from the replay:" << Block_Words::Lines(D);
}

// On the 5000, "Update files" over a folder holding the 4000's file and then the
// 5000's: the 4000 file brings its A/D divider (34, read from its blocks), and the
// divider goes with it: the 5000 file after it is in force with none (0), as the
// 5000 has. Each file written again holds every block word as read, outside the
// run-wide words a store rewrites.
TEST_F(Files_Stored_Again, UpdateFilesGivesEachFileItsOwnDivider) {
  Make_Files();
  ASSERT_FALSE(HasFatalFailure());
  Use_Instrument(5000, "update");
  const String Src = Files_Dir() + "/update_src", Dest = Files_Dir() + "/update_dest";
  Copy_Of(4000, Src);
  Copy_Of(5000, Src);
  std::filesystem::create_directories(Dest);
  ASSERT_LT(Recorded().Name[4000], Recorded().Name[5000]) << "the 4000 file comes first";
  Integer Model_At_Done = 0, Div_At_Done = -1;
  Mark = 0;
  Steps = {
      [this] {
        if (!Acquiring_Since(0) || Pause != 0) return false;
        Press("Btn_Update_Files");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Update_Files")) return false;
        Set_Edit("Edit_Src_Update_Files", Src);
        Set_Edit("Edit_Dest_Update_Files", Dest);
        Press_To("Btn_Ascii_Add_Update_Files", false);
        Press_To("Btn_Ascii_Stat_Update_Files", false);
        Press("Btn_Execute_Update_Files");
        return true;
      },
      [&] {
        auto* Title = dynamic_cast<TLabel*>(Get("Lbl_Update_Files_Proc_Title"));
        if (!Title || Title->Caption() != "Done") return false;
        // The last file read, the 5000's, is in force.
        Model_At_Done = Kel_Model;
        Div_At_Done = Div_Freq_AD;
        Mark = Restarts;
        Press("Btn_Update_Files_Proc_Cancel");
        return true;
      },
      [this] { return !Visible("Pnl_Update_Files_Progress") && Acquiring_Since(Mark); },
  };
  Run();
  End_Window();
  ASSERT_EQ(Step, Steps.size());
  EXPECT_EQ(Model_At_Done, 5000);
  EXPECT_EQ(Div_At_Done, 0) << "the divider the 4000 file brought stayed for the 5000 file";
  for (int F : {4000, 5000}) {
    const auto Read = File_Bytes(Src + "/" + Recorded().Name[F]);
    const auto Written = File_Bytes(ResolvePath(Dest + "/" + Recorded().Name[F]));
    ASSERT_FALSE(Written.empty()) << "the " << F << " file not written";
    EXPECT_EQ(Block_Words::Word(Read, 1, 120), F == 4000 ? 34 : 0);
    const auto D = Block_Words::Differences(Read, Written, F);
    EXPECT_TRUE(D.empty()) << "the " << F << " file updated:" << Block_Words::Lines(D);
  }
}

}  // namespace
