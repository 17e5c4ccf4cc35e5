// Recording and files end to end, the way an operator works with the simulated
// instrument: Record, Stop, trim with the review cursors, store (also into a
// directory that refuses the file, and cancelled), three blocks stored and got back,
// the profile times and a cut of the recording written from the File menu, and a
// directory of files brought up to the current format (a ".BDD" that is not a data
// file listed as not converted, with why).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>

#include <QDir>
#include <QKeyEvent>

#include "end_to_end_fixture.h"
#include "files/Disk.h"
#include "files/Disk_Probe.h"
#include "files/Safe_File.h"
#include "pack/Ny_Sliding_Bar.h"
#include "platform/vcl/FileCtrl.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "pack/Kel_Plot.h"
#include "state/Uti.h"
#include "tests/files/kel2000_fixture.h"
#include "tests/kept_values.h"
#include "tests/window/raw_data_file.h"
#include "tests/window/stored_again_file.h"

namespace {

using Stamps = std::vector<std::uint32_t>;

class File_End_To_End : public End_To_End {
 protected:
  bool Visible(const String& Name) {
    TControl* C = Ctl(Name);
    return C && C->Visible();
  }
  // The first step of a recording: "Record" pressed once the acquisition runs.
  std::function<bool()> Start_Recording() {
    return [this] {
      if (!Acquiring_Since(0) || Caption("Btn_Recorder_Record") != "Record") return false;
      Press("Btn_Recorder_Record");
      return true;
    };
  }
  String Path(const String& Name) const { return Dir.path().toStdString() + "/" + Name; }
  // A file of the test's directory, whatever the case of its name on disk.
  bool Exists(const String& Name) const { return FileExists(ResolvePath(Path(Name))); }
  // Moves a review cursor as the operator's drag ends: the position, then its event.
  void Move_Cursor(int K, int Position) {
    auto* Bar = dynamic_cast<TNy_Sliding_Bar*>(Ctl("Slide_Bar_Pnl_Recorder"));
    ASSERT_NE(Bar, nullptr);
    if (K == 1) {
      Bar->SetCursor1_Position(Position);
      Bar->On_Cursor1_Movement(Bar);
    } else {
      Bar->SetCursor2_Position(Position);
      Bar->On_Cursor2_Movement(Bar);
    }
  }
  int Cursor(int K) {
    auto* Bar = dynamic_cast<TNy_Sliding_Bar*>(Ctl("Slide_Bar_Pnl_Recorder"));
    return K == 1 ? Bar->Cursor1_Position() : Bar->Cursor2_Position();
  }
  // The time stamps of block B's records, all of them or only the unmarked ones.
  static Stamps Block_Stamps(int B, bool Unmarked_Only) {
    Stamps S;
    const TBlock_Info& I = Block_Info[static_cast<std::size_t>(B)];
    std::uint8_t* P = I.Start_Address;
    for (int n = 0; n < I.Nb_Profiles && P != nullptr; ++n) {
      if (!Unmarked_Only || (Profile_Record::Get_Mark_Byte(P) & 1) == 0) S.push_back(Profile_Record::Get_Time_Stamp(P));
      std::uint8_t* Q = P;
      Uti::Point_To_Next_Profile_In_Block(Q, 1);
      if (Q <= P) break;
      P = Q;
    }
    return S;
  }
  // A recording read back from the test's directory (mode 0, as playback reads it).
  int Read_Back(const String& Base) {
    Data_Read_Directory = Dir.path().toStdString();
    Last_Used_FileName = Base;
    return Disk::Read_Measure(0);
  }
};

// Resizing the window while recording, and again while the stopped recording is
// reviewed, keeps the recording: no reconfiguration (it would start the memory
// again), the recorder goes on, then stays paused on the same profiles; the plots take
// the new width.
TEST_F(File_End_To_End, ResizeWhileRecordingKeepsTheRecording) {
  int Restart_Mark = 0, Width_Before = 0;
  Stamps Whole;
  auto Resize_By = [this](int D) {
    const TRect R = Form->ClientBounds();
    Form->SetClientBounds(TRect(R.Left, R.Top, R.Right + D, R.Bottom + D / 2));
  };
  auto Plot_Width = [] { return Profil_Plot[1] ? Profil_Plot[1]->Width() : 0; };
  Steps = {
      Start_Recording(),
      [&] {
        if (Caption("Btn_Recorder_Record") != "Stop" || No_Profile_In_Block < 20) return false;
        Restart_Mark = Restarts;
        Width_Before = Plot_Width();
        Resize_By(200);
        return true;
      },
      [&] {
        if (No_Profile_In_Block < 40) return false;
        EXPECT_EQ(Restarts, Restart_Mark) << "the resize reconfigured and cleared the recording";
        EXPECT_EQ(Caption("Btn_Recorder_Record"), "Stop");
        EXPECT_TRUE(Record_future);
        EXPECT_EQ(Plot_Width(), Width_Before + 200) << "the plots are not laid out for the new size";
        Press("Btn_Recorder_Record");
        return true;
      },
      [&] {
        if (Pause == 0 || !Visible("Slide_Bar_Pnl_Recorder")) return false;
        Whole = Block_Stamps(No_Block, false);
        EXPECT_GE(Whole.size(), 40u);
        Resize_By(-150);
        return true;
      },
      [&] {
        if (Pause != -1) return false;
        EXPECT_EQ(Restarts, Restart_Mark);
        EXPECT_EQ(Caption("Btn_Recorder_Store"), "Do store");
        EXPECT_EQ(Block_Stamps(No_Block, false), Whole);
        EXPECT_EQ(Plot_Width(), Width_Before + 50);
        return true;
      },
  };
  Run();
}

// Record, Stop, the review cursors at 200 and 800 thousandths of the block, "Do store":
// the file holds exactly the records between the cursors. Before that, a directory
// that refuses the file keeps the panel open and the memory whole, and Cancel keeps
// the recording, paused for another store.
TEST_F(File_End_To_End, RecordStopTrimAndStore) {
  const String Refusing = Path("locked");
  ASSERT_EQ(::mkdir(Refusing.c_str(), 0555), 0);
  const bool Root_User = ::geteuid() == 0;  // the permission alone does not stop root
  Stamps Kept, Whole;
  int Restart_Mark = 0;
  Steps = {
      Start_Recording(),
      [&] {
        if (Caption("Btn_Recorder_Record") != "Stop" || No_Profile_In_Block < 40) return false;
        Press("Btn_Recorder_Record");
        return true;
      },
      [&] {
        if (Pause == 0 || !Visible("Slide_Bar_Pnl_Recorder")) return false;
        Whole = Block_Stamps(No_Block, false);
        EXPECT_EQ(Caption("Btn_Recorder_Pause"), "New acquisition");
        EXPECT_EQ(Caption("Btn_Recorder_Store"), "Do store");
        // The cursors keep 20 thousandths apart whichever is moved onto the other.
        Move_Cursor(1, 200);
        Move_Cursor(2, 205);
        EXPECT_EQ(Cursor(2), 220);
        Move_Cursor(2, 800);
        Move_Cursor(1, 795);
        EXPECT_EQ(Cursor(1), 780);
        Move_Cursor(1, 200);
        Kept = Block_Stamps(No_Block, true);
        Press("Btn_Recorder_Store");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Store")) return false;
        if (Root_User) TSafe_File::Faults.Fail_Create = true;
        Store_As(Refusing, "run");
        TSafe_File::Faults = {};
        EXPECT_TRUE(Visible("Pnl_Store"));
        EXPECT_EQ(Exit_Panel, 0);
        EXPECT_EQ(Block_Stamps(No_Block, false), Whole);
        EXPECT_EQ(Block_Stamps(No_Block, true), Kept);
        Press("Btn_Pnl_Store_Cancel");
        return true;
      },
      [&] {
        // Cancelled: paused again with the recording, its marks and the store button.
        if (Visible("Pnl_Store") || Pause == 0 || !Visible("Btn_Recorder_Store")) return false;
        EXPECT_EQ(Block_Stamps(No_Block, false), Whole);
        EXPECT_EQ(Block_Stamps(No_Block, true), Kept);
        Press("Btn_Recorder_Store");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Store")) return false;
        Restart_Mark = Restarts;
        Store_As(Dir.path().toStdString(), "run");
        return true;
      },
      [&] { return Acquiring_Since(Restart_Mark); },
  };
  Run();
  ::chmod(Refusing.c_str(), 0755);
  EXPECT_FALSE(Exists("locked/run.bdd"));
  ASSERT_TRUE(Exists("run.bdd"));
  // The kept range: about 60 % of the recording, its two ends inside it.
  ASSERT_GE(Whole.size(), 40u);
  EXPECT_LT(Kept.size(), Whole.size());
  EXPECT_NEAR(double(Kept.size()) / double(Whole.size()), 0.6, 0.1);
  ASSERT_EQ(Read_Back("run"), 0);
  EXPECT_EQ(Nb_Blocks_On_File, 1);
  EXPECT_EQ(Block_Stamps(1, false), Kept);
}

// The operator fills the store panel from the keyboard: a click into "Working
// directory", the folder typed, Enter; the name typed into "File name", Enter; a comment
// of two lines. Enter in a box goes on to the next box and writes nothing: the panel
// stays open with the recording paused and whole, and no file is written, neither
// under the name typed nor under the one the box held before. "Do store" then writes
// the recording under the name typed, with the comment.
TEST_F(File_End_To_End, EnterInTheStorePanelGoesToTheNextBoxOnlyDoStoreWrites) {
  TKept_Values Kept_Names(Last_Used_FileName, Data_Write_Directory, Data_Read_Directory);
  const String Here = Dir.path().toStdString();
  const String Held_Name = "Kel_Data";
  Stamps Whole;
  int Mark = 0;
  auto Box = [this](const String& Name) { return dynamic_cast<TWinControl*>(Ctl(Name)); };
  // The operator's keys in the control that has the focus (Enter: '\r').
  auto Keys = [this](const String& Typed) {
    for (char Ch : Typed) {
      TWinControl* In = Form->ActiveControl();
      ASSERT_NE(In, nullptr) << "no control has the focus";
      const int Qt_Key = Ch == '\r' ? int(Qt::Key_Return) : int(QChar(Ch).toUpper().unicode());
      QKeyEvent Press(QEvent::KeyPress, Qt_Key, Qt::NoModifier, QString(QChar(Ch)));
      QCoreApplication::sendEvent(In->Widget(), &Press);
    }
  };
  // Nothing written, the panel still waiting, the recording whole in memory.
  auto Nothing_Written = [&](const char* After) {
    EXPECT_TRUE(Visible("Pnl_Store")) << After;
    EXPECT_EQ(Exit_Panel, 0) << After;
    EXPECT_TRUE(QDir(QString::fromStdString(Here)).entryList({"*.bdd", "*.BDD"}, QDir::Files).isEmpty()) << After;
    EXPECT_EQ(Block_Stamps(No_Block, false), Whole) << After;
  };
  // The panel filled from the keyboard, checked after each Enter, then "Do store".
  auto Fill_And_Store = [&] {
    auto* Folder = dynamic_cast<TEdit*>(Box("Edit_Write_Dir_2"));
    auto* Name = dynamic_cast<TEdit*>(Box("Edit_Filename_Save"));
    ASSERT_TRUE(Folder && Name);
    EXPECT_EQ(Name->Text(), Held_Name);
    Folder->SetFocus();  // the click into the box
    ASSERT_EQ(Form->ActiveControl(), Folder);
    Folder->SelectAll();
    Keys(Here + "\r");
    Nothing_Written("Enter in \"Working directory\"");
    EXPECT_EQ(Form->ActiveControl(), Name) << "Enter did not go on to \"File name\"";
    Name->SelectAll();
    Keys("typed_run\r");
    Nothing_Written("Enter in \"File name\"");
    EXPECT_EQ(Form->ActiveControl(), Box("Memo_Comments")) << "Enter did not go on to \"Comments\"";
    Keys("first line\rsecond line");
    Nothing_Written("Enter in \"Comments\"");
    EXPECT_EQ(Name->Text(), "typed_run");
    EXPECT_EQ(Folder->Text(), Here);
    Click("Btn_Pnl_Store_Accept");
  };
  Steps = {
      Start_Recording(),
      [&] {
        if (Caption("Btn_Recorder_Record") != "Stop" || No_Profile_In_Block < 30) return false;
        Press("Btn_Recorder_Record");
        return true;
      },
      [&] {
        if (Pause == 0 || !Visible("Btn_Recorder_Store") || Caption("Btn_Recorder_Store") != "Do store") return false;
        Whole = Block_Stamps(No_Block, false);
        Last_Used_FileName = Held_Name;
        Press("Btn_Recorder_Store");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Store")) return false;
        Mark = Restarts;
        Fill_And_Store();
        return true;
      },
      [&] { return !Visible("Pnl_Store") && Acquiring_Since(Mark); },
  };
  Run();
  EXPECT_FALSE(Exists(Held_Name + ".bdd"));
  ASSERT_TRUE(Exists("typed_run.bdd"));
  ASSERT_EQ(Read_Back("typed_run"), 0);
  EXPECT_EQ(Block_Stamps(1, false), Whole);
  // The comment's two lines are in the file as typed.
  std::ifstream In(ResolvePath(Path("typed_run.bdd")), std::ios::binary);
  const std::string Bytes{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
  EXPECT_NE(Bytes.find("first line"), std::string::npos);
  EXPECT_NE(Bytes.find("second line"), std::string::npos);
}

// The simulation of a parabolic profile pulsating up to 1500 mm/s, beyond the
// Nyquist limit, recorded with the dual-PRF de-aliasing at ratio 4 until the block is
// full; stored, got back with "Get data file" and, while it replays, stored again
// with "Store as": the second file is the first outside the refreshed words of the
// parameter blocks. The replay decodes the first records without the history of the
// reference profile's filter, and shows what it gives without writing it into them.
TEST_F(File_End_To_End, DealiasedRecordingStoredAgainKeepsItsVelocities) {
  const String Here = Dir.path().toStdString();
  int Mark = 0, Model = 0, Recorded = 0;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        // The correction as its panel leaves it in manual mode: dual PRF, ratio 4, an
        // even emission count.
        Assisted_Mode = false;
        Aliasing_Ctrl_1 = (Aliasing_Ctrl_1 & ~Integer(0xFF0C)) | 2 | (40 << 8);
        Nprf += Nprf % 2;
        Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
        Mark = Restarts;
        Press("Btn_Simul_Parabolic_Pro");
        Press_To("Btn_Simul_Pulse_Pro", true);
        Type("Btn_Simul_Pulse_Periode", 500);
        Type("Btn_Simul_Fkel", 1500);
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || (Aliasing_Ctrl_1 & 1) == 0) return false;
        const auto Flg = static_cast<std::uint32_t>(Sharc_Simul_Flg[static_cast<std::size_t>(Current_Channel)]);
        EXPECT_EQ(Flg >> 20 & 15, 1u);  // parabolic
        EXPECT_NE(Flg & 1u << 18, 0u);  // pulsating
        Press("Btn_Recorder_Record");
        return true;
      },
      [&] {
        if (Pause == 0 || !Visible("Btn_Recorder_Store")) return false;
        Recorded = Block_Info[1].Nb_Profiles;
        Model = Kel_Model;
        Press("Btn_Recorder_Store");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Store")) return false;
        Mark = Restarts;
        Store_As(Here, "SIM1");
        return true;
      },
      [&] {
        if (Visible("Pnl_Store") || !Acquiring_Since(Mark)) return false;
        Press("Btn_Get_File");
        return true;
      },
      [&] {
        if (!Visible("Pnl_GetFile")) return false;
        Pick_File(Here, "SIM1.BDD");
        Btn("Btn_Pnl_GetFile_Accept")->MouseDown(mbLeft, 0, 2, 2);
        return true;
      },
      [&] {
        // Replaying, past the first records.
        if (!Cine_Mode || Visible("Pnl_GetFile") || No_Profile_In_Block < 10) return false;
        Press("Btn_Store_As");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Store")) return false;
        Store_As(Here, "SIM1B");
        return true;
      },
      [&] { return !Visible("Pnl_Store") && Exists("SIM1B.BDD"); },
  };
  Run();
  ASSERT_GE(Recorded, 20);
  const auto Bytes_Of = [&](const String& Name) {
    std::ifstream F(ResolvePath(Path(Name)), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(F), {});
  };
  const auto First = Bytes_Of("SIM1.BDD"), Second = Bytes_Of("SIM1B.BDD");
  ASSERT_GT(First.size(), 548u + 1024u);
  EXPECT_EQ(Stored_Again_File::Difference(First, Second, Model), "");
}

// A recording that fills the memory pauses by itself, and so does Pause: each time the
// review bar opens (cursors, block chooser) with "Do store", which opens the store
// panel; Cancel there goes back to the review with the recording whole.
TEST_F(File_End_To_End, MemoryFullAndPauseEachOpenTheReviewWithDoStore) {
  Stamps Whole;
  auto Review_Then_Store = [&] {
    if (Pause == 0 || !Visible("Slide_Bar_Pnl_Recorder") || !Visible("Combo_Show_Block") ||
        Caption("Btn_Recorder_Store") != "Do store" || !Visible("Btn_Recorder_Store"))
      return false;
    Whole = Block_Stamps(No_Block, false);
    Press("Btn_Recorder_Store");
    return true;
  };
  auto Cancel_Store = [&] {
    if (!Visible("Pnl_Store")) return false;
    Press("Btn_Pnl_Store_Cancel");
    return true;
  };
  auto Back_In_Review = [&] {
    if (Visible("Pnl_Store") || Pause == 0 || !Visible("Btn_Recorder_Store")) return false;
    EXPECT_EQ(Block_Stamps(No_Block, false), Whole);
    return true;
  };
  Steps = {
      Start_Recording(),
      // Nothing pressed: the memory fills (Nb_Profiles_Max_In_Block profiles).
      Review_Then_Store, Cancel_Store,
      [&] {
        if (!Back_In_Review()) return false;
        // The block holds what the memory held, less an incomplete last record if any.
        EXPECT_GE(static_cast<Integer>(Whole.size()), Nb_Profiles_Max_In_Block - 1);
        EXPECT_LE(static_cast<Integer>(Whole.size()), Nb_Profiles_Max_In_Block);
        Press("Btn_Recorder_ClearAll");  // "Clear and restart"
        return true;
      },
      [&] {
        if (!Acquiring_Since(0) || Pause != 0 || Caption("Btn_Recorder_Pause") != "Pause" || No_Profile_In_Block < 5)
          return false;
        Press("Btn_Recorder_Pause");
        return true;
      },
      Review_Then_Store, Cancel_Store, Back_In_Review,
  };
  Run();
}

// File > "Get data file" while acquiring, then Cancel: the live state pushed for the
// panel is recalled once, the recorder bar is back and the acquisition goes on.
TEST_F(File_End_To_End, GetFileCancelledGoesOnAcquiring) {
  Integer Depth_Before = -1;
  int Mark = 0;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Depth_Before = Save_Kel_State_Counter;
        Press("Btn_Get_File");
        return true;
      },
      [&] {
        if (!Visible("Pnl_GetFile")) return false;
        EXPECT_FALSE(Visible("Pnl_Recorder"));
        EXPECT_FALSE(Visible("Btn_Pnl_GetFile_Accept"));  // no file chosen yet
        EXPECT_EQ(Save_Kel_State_Counter, Depth_Before + 1);
        Mark = Restarts;
        Press("Btn_Pnl_GetFile_Cancel");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        EXPECT_FALSE(Cine_Mode);
        EXPECT_EQ(Save_Kel_State_Counter, Depth_Before);
        EXPECT_TRUE(Visible("Pnl_Recorder"));
        EXPECT_EQ(Caption("Btn_Recorder_Record"), "Record");
        return true;
      },
  };
  Run();
}

// Three blocks (Pause, Resume, twice) stored and got back with File > "Get data file";
// File > "Extract Time Stamp" writes the profile times; File > "Extract data" keeps
// gates 11..20 of blocks 2..3, and "Store as" writes the cut: it reads back with 10
// gates and two blocks. Then File > "Update files" over the directory, with a file
// of the earlier program added, converts every data file and ends with "Done".
TEST_F(File_End_To_End, ThreeBlocksStoredReadExtractedAndUpdated) {
  const String Here = Dir.path().toStdString();
  ASSERT_EQ(::mkdir(Path("updated").c_str(), 0755), 0);
  {
    using namespace Kel2000_Fixture;
    TTarn_Spec S = Single_Spec();
    for (int k = 0; k < 3; ++k) S.Records.push_back(Tarn_Record(Gates(20, 10 * k), 12300u * (k + 1), 1));
    const Bytes F = Build_Tarn(S);
    std::ofstream(Path("older.bdd"), std::ios::binary).write(reinterpret_cast<const char*>(F.data()),
                                                            static_cast<std::streamsize>(F.size()));
  }
  // Two files named as data files that are not: an empty one and a text renamed.
  std::ofstream(Path("empty.BDD"), std::ios::binary).flush();
  std::ofstream(Path("notes.BDD"), std::ios::binary) << "Velocity profiles\r\n";
  std::vector<Stamps> Blocks(4);
  int Gates_Recorded = 0, Mark = 0;
  auto Pause_At = [&](int Block) {
    return [&, Block] {
      if (Pause != 0 || No_Block != Block || No_Profile_In_Block < 10 || Caption("Btn_Recorder_Pause") != "Pause")
        return false;
      Press("Btn_Recorder_Pause");
      return true;
    };
  };
  auto Resume = [&] {
    if (Pause == 0 || Caption("Btn_Recorder_Pause") != "Resume") return false;
    Press("Btn_Recorder_Pause");
    return true;
  };
  Steps = {
      [&] { return Acquiring_Since(0); },
      Pause_At(1), Resume, Pause_At(2), Resume, Pause_At(3),
      [&] {
        if (Pause == 0 || !Visible("Btn_Recorder_Store")) return false;
        for (int B = 1; B <= 3; ++B) Blocks[static_cast<std::size_t>(B)] = Block_Stamps(B, false);
        Gates_Recorded = Nb_Gates;
        Press("Btn_Recorder_Store");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Store")) return false;
        Mark = Restarts;
        Store_As(Here, "three");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        Press("Btn_Get_File");
        return true;
      },
      [&] {
        if (!Visible("Pnl_GetFile")) return false;
        EXPECT_EQ(dynamic_cast<TLabel*>(Ctl("Lbl_Pnl_GetFile"))->Caption(), "Get file");
        Pick_File(Here, "three.bdd");
        EXPECT_TRUE(Visible("Btn_Pnl_GetFile_Accept"));
        Btn("Btn_Pnl_GetFile_Accept")->MouseDown(mbLeft, 0, 2, 2);
        return true;
      },
      [&] {
        if (!Cine_Mode || Visible("Pnl_GetFile")) return false;
        EXPECT_EQ(dynamic_cast<TLabel*>(Ctl("Lbl_Cine_FileName"))->Caption(), "Playing : three");
        EXPECT_EQ(Cine_Run_Mode & 15, 12);
        EXPECT_EQ(Nb_Blocks_On_File, 3);
        Press("Btn_Extract_From_File_TBP");
        EXPECT_EQ(Extract_Flt_Flag & 16, 16);
        return true;
      },
      [&] {
        if (!Visible("Pnl_Extract_TBP_From_File")) return false;
        auto* Info = dynamic_cast<TLabel*>(Ctl("Lbl_Extract_TBP_Info"));
        EXPECT_EQ(Info ? Info->Caption() : String(),
                  "An ASCI file will be created containing  only the time stamp off each profile");
        Press("Btn_Extract_TBP_Accept");
        return true;
      },
      [&] {
        // Once the message saying where the file went has been answered.
        if (Visible("Pnl_Extract_TBP_From_File") || !Cine_Mode || (Extract_Flt_Flag & 16) != 0 || Show_Info_In_Progress)
          return false;
        EXPECT_TRUE(Exists("three_TBP.ADD"));
        // The operator is told where the file went.
        EXPECT_EQ(Messages.empty() ? String() : Messages.back(), "The profile times were written to");
        auto* Where = dynamic_cast<TLabel*>(Ctl("Lbl_Info_Msg2"));
        EXPECT_EQ(Where ? Where->Caption() : String(), Path("three_TBP.ADD"));
        Press("Btn_Extract_From_File_Data");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Extract_Data_From_File")) return false;
        // "Keep only ..." first: it enables the range's value buttons.
        Press_To("Btn_Extract_Gates", true);
        Type("Btn_Extract_Gate_From", 11);
        Type("Btn_Extract_Gate_To", 20);
        Press_To("Btn_Extract_Blocks", true);
        Type("Btn_Extract_Block_From", 2);
        Type("Btn_Extract_Block_To", 3);
        EXPECT_EQ(Flt_First_Gate, 11);
        EXPECT_EQ(Flt_Last_Gate, 20);
        EXPECT_EQ(Flt_First_Block, 2);
        EXPECT_EQ(Flt_Last_Block, 3);
        Press("Btn_Extract_File_Accept");
        return true;
      },
      [&] {
        if (Visible("Pnl_Extract_Data_From_File") || !Cine_Mode || Nb_Gates != 10) return false;
        Press("Btn_Store_As");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Store")) return false;
        // The cut is not proposed under the name of the file it was cut from.
        auto* Name = dynamic_cast<TEdit*>(Ctl("Edit_Filename_Save"));
        EXPECT_EQ(Name ? Name->Text() : String(), "three_extract");
        Store_As(Here, "cut");
        return true;
      },
      [&] {
        if (Visible("Pnl_Store") || !Exists("cut.bdd")) return false;
        Press("Btn_Update_Files");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Update_Files")) return false;
        // The playback goes on with the file just written.
        EXPECT_EQ(dynamic_cast<TLabel*>(Ctl("Lbl_Cine_FileName"))->Caption(), "Playing : cut");
        Set_Edit("Edit_Src_Update_Files", Here);
        Set_Edit("Edit_Dest_Update_Files", Path("updated"));
        Press("Btn_Execute_Update_Files");
        return true;
      },
      [&] {
        auto* Title = dynamic_cast<TLabel*>(Ctl("Lbl_Update_Files_Proc_Title"));
        if (!Title || Title->Caption() != "Done") return false;
        auto* Log = dynamic_cast<TListBox*>(Ctl("Info_Update_Files"));
        std::vector<String> Lines;
        for (int i = 0; Log && i < Log->Items()->Count(); ++i) Lines.push_back(Log->Items()->Strings(i));
        const std::vector<String> Expected = {"Processing: cut",           "     Done successfully",
                                              "Not converted: empty.BDD",  "     The file is empty",
                                              "Not converted: notes.BDD",  "     Not a data file of this program",
                                              "Processing: older",         "     Done successfully",
                                              "Processing: three",         "     Done successfully"};
        EXPECT_EQ(Lines, Expected);
        Press("Btn_Update_Files_Proc_Cancel");
        return true;
      },
  };
  Run();
  ASSERT_GT(Gates_Recorded, 20);
  for (int B = 1; B <= 3; ++B) ASSERT_FALSE(Blocks[static_cast<std::size_t>(B)].empty()) << B;
  // The cut: blocks 2 and 3 become blocks 1 and 2, every record kept with 10 gates.
  ASSERT_EQ(Read_Back("cut"), 0);
  EXPECT_EQ(Nb_Gates, 10);
  EXPECT_EQ(Nb_Blocks_On_File, 2);
  EXPECT_EQ(Block_Stamps(1, false), Blocks[2]);
  EXPECT_EQ(Block_Stamps(2, false), Blocks[3]);
  // The profile times: one line per record of the three blocks.
  std::ifstream Tbp(Path("three_TBP.ADD"));
  const String Text((std::istreambuf_iterator<char>(Tbp)), {});
  std::size_t Lines = 0;
  for (char C : Text) Lines += C == '\n';
  EXPECT_GE(Lines, Blocks[1].size() + Blocks[2].size() + Blocks[3].size());
  // Every converted file reads back: the earlier program's with its three profiles.
  Data_Read_Directory = Path("updated");
  for (const char* Base : {"three", "cut", "older"}) {
    Last_Used_FileName = Base;
    EXPECT_EQ(Disk::Read_Measure(0), 0) << Base;
  }
  EXPECT_EQ(Block_Info[1].Nb_Profiles, 3);
  Last_Used_FileName = "three";
  ASSERT_EQ(Disk::Read_Measure(0), 0);
  EXPECT_EQ(Nb_Blocks_On_File, 3);
  EXPECT_EQ(Block_Stamps(2, false), Blocks[2]);
}

// The raw-data tool's whole road. Tools > "Acquire raw data" > "Execute": a raw
// acquisition; the bar's "Store" > "raw" > "Do store" writes "raw.bdd" (before, it
// wrote nothing: "No profiles found in memory"). "Acquire a new block": the raw-data
// memory holds one acquisition, so the program says the memory is short and opens the
// store panel: "raw2" is written too. Each file read back: the raw-data identifier
// "BIQORVAV7.02.1", the probe's negative model, one depth record with a depth per
// gate, then one record per emission (model 5000), each one section of type 29 with 4
// bytes (I and Q) per gate, in block 1. "Exit acquisition mode", then File > "Get
// data file" on it: the preview says why it is not replayed, and offers no "Accept".
TEST_F(File_End_To_End, RawDataAcquiredStoredReadBackAndPreviewed) {
  const String Here = Dir.path().toStdString();
  int Mark = 0, Gates = 0, Emissions = 0;
  auto Whole_Acquisition = [] {
    return No_Block == 1 && Uti::Record_Length_In_Block(Block_Info[1].Start_Address, 1) > 0;
  };
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Mark = Restarts;
        if (Assisted_Mode) Press("Btn_Assisted_Mode");
        Execution_Code = 2;
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || Assisted_Mode) return false;
        Press("Btn_Acquire_IQ");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Acqui_IQ")) return false;
        Mark = Restarts;
        Press("Btn_Acqui_IQ_Execute");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || Measured_Data != 29 || !Whole_Acquisition() ||
            Caption("Btn_Recorder_Store") != "Store" || !Visible("Btn_Recorder_Store"))
          return false;
        EXPECT_EQ(Caption("Btn_Recorder_Pause"), "Acquire a new block");
        Gates = Acqui_IQ_Nb_Gates;
        Emissions = Acqui_IQ_Nprf;
        Press("Btn_Recorder_Store");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Store")) return false;
        Mark = Restarts;
        Store_As(Here, "raw");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || Visible("Pnl_Store") || !Whole_Acquisition() ||
            Caption("Btn_Recorder_Pause") != "Acquire a new block" || !Visible("Btn_Recorder_Pause"))
          return false;
        EXPECT_TRUE(Exists("raw.bdd"));
        Press("Btn_Recorder_Pause");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Store")) return false;
        EXPECT_EQ(Messages.empty() ? String() : Messages.back(), "The added block may be shorter due to a lack");
        Mark = Restarts;
        Store_As(Here, "raw2");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || Visible("Pnl_Store") || Measured_Data != 29 ||
            Caption("Btn_Recorder_RemoveBlock") != "Exit acquisition mode" || !Visible("Btn_Recorder_RemoveBlock"))
          return false;
        EXPECT_TRUE(Exists("raw2.bdd"));
        Mark = Restarts;
        Press("Btn_Recorder_RemoveBlock");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || Measured_Data == 29) return false;
        Press("Btn_Get_File");
        return true;
      },
      [&] {
        if (!Visible("Pnl_GetFile")) return false;
        Pick_File(Here, "raw.bdd");
        auto* Why = dynamic_cast<TLabel*>(Ctl("Lbl_Pnl_Get_File_No_Selection"));
        EXPECT_EQ(Why ? Why->Caption() : String(), "Raw data (IQ) file: it is not replayed");
        EXPECT_FALSE(Visible("Btn_Pnl_GetFile_Accept"));
        EXPECT_FALSE(Visible("Pnl_GetFile_Info"));
        Press("Btn_Pnl_GetFile_Cancel");
        return true;
      },
      [&] { return !Visible("Pnl_GetFile") && Inside_Run_Acquisition; },
  };
  Run();
  for (const String& M : Messages) EXPECT_NE(M, "No profiles found in memory");
  ASSERT_GT(Gates, 0);
  ASSERT_GT(Emissions, 0);
  for (const char* Name : {"raw.bdd", "raw2.bdd"}) {
    SCOPED_TRACE(Name);
    ASSERT_TRUE(Exists(Name));
    const String File = ResolvePath(Path(Name));
    EXPECT_EQ(Disk_uti::Is_A_Kel_Binary_File(File), -5000);
    const TRaw_Data_File F(File, 5000);
    EXPECT_EQ(F.Identifier, "BIQORVAV7.02.1\r\n");
    // The records: the depth record first, then the profile records.
    EXPECT_TRUE(F.Whole);
    EXPECT_EQ(F.Depth_Sections, std::vector<int>{2 * Gates});  // one depth per gate
    for (const auto& R : F.Records) {
      EXPECT_EQ(R[4], 29);
      EXPECT_EQ(Profile_Record::Get_U16(&R[2]), 4 * Gates);
      EXPECT_EQ(Profile_Record::Get_U16(&R[R.size() - 8]), 1);  // block 1
    }
    EXPECT_EQ(static_cast<int>(F.Records.size()), Emissions);
  }
}
}  // namespace
