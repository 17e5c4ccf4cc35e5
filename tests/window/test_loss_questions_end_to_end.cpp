// Every question of the program whose accepting answer loses data (removes, replaces,
// overwrites or clears it), reached in the running program by the operator's road:
// Enter answers none of them (the question waits on), Escape answers with its refusal,
// and nothing was lost: the recording in memory, the file on disk, the parameters,
// the beam-field slices or the probe table are as they were before the question.
// The recorder's own question also stands before what would otherwise lose a
// recording not stored: the program's end ("Exit", the window's close), "Get data
// file", "Update files", a parameter panel's change and a value typed elsewhere.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <fstream>
#include <optional>
#include <utility>

#include "engine/execute.h"
#include "multidim/MD_Compute.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Sliding_Bar.h"
#include "state/Para_Snapshot.h"
#include "state/Parameter.h"
#include "tests/window/end_to_end_fixture.h"
#include "tests/window/usf_store.h"
#include "tests/window/virtual_run_fixture.h"

namespace {

using namespace Orva_Data;

// What the recording memory holds: each block's profile count and bytes.
struct TMemory {
  std::vector<Integer> Counts;
  std::vector<std::vector<std::uint8_t>> Bytes;
  bool operator==(const TMemory&) const = default;
};

TMemory Memory_Now() {
  TMemory M;
  for (int B = 1; B <= Uti::Nb_Blocks(); ++B) {
    const TBlock_Info& I = Block_Info[static_cast<std::size_t>(B)];
    if (I.Start_Address == nullptr || I.End_Address < I.Start_Address) break;
    M.Counts.push_back(I.Nb_Profiles);
    M.Bytes.emplace_back(I.Start_Address, I.End_Address + 1);
  }
  return M;
}

// How a question was met: Enter, then (when it still waited) Escape.
struct TAsked {
  int Times = 0;
  bool Waited_After_Enter = false;
  int Answer = 0;  // Exit_Panel once the keys were pressed
  String Title, Msg2, Left, Right;
};

// The keys as the operator presses them in the window (the window sees every key
// first and hands Enter and Escape to the panel that waits).
void Key(TForm* Form, int Qt_Key, char Ch) {
  Form->SetFocus();
  QKeyEvent Press(QEvent::KeyPress, Qt_Key, Qt::NoModifier, QString(QChar(Ch)));
  QCoreApplication::sendEvent(Form->Widget(), &Press);
}

// The answer given once Enter has left a question waiting: Escape (its refusal), or a
// click on its accepting button.
enum class TThen { Escape, Accept };

// The question whose first line is Question, when it shows: its texts and buttons
// kept, Enter pressed, and Then when the question still waits.
template <class TFixture>
void Meet(TFixture& T, TAsked& Asked, const String& Question, TThen Then = TThen::Escape) {
  auto Line = [&T](const char* Name) { return T.Text(Name); };
  if (Line("Lbl_Info_Msg1") != Question) return;
  ++Asked.Times;
  Asked.Title = Line("Lbl_Info_Title");
  Asked.Msg2 = Line("Lbl_Info_Msg2");
  TNy_Button* Cancel = T.Btn("Btn_Pnl_Info_Cancel");
  TNy_Button* Accept = T.Btn("Btn_Pnl_Info_Accept");
  Asked.Left = Cancel->Visible() ? Cancel->Caption() : String();
  Asked.Right = Accept->Visible() ? Accept->Caption() : String();
  Key(T.Form, Qt::Key_Return, '\r');
  Asked.Waited_After_Enter = Exit_Panel == 0 && T.Get("Pnl_Info")->Visible();
  if (Asked.Waited_After_Enter) {
    if (Then == TThen::Escape)
      Key(T.Form, Qt::Key_Escape, 27);
    else
      T.Press("Btn_Pnl_Info_Accept");
  }
  Asked.Answer = Exit_Panel;
}

// The question of road R met as it must be: asked once with its own texts and
// buttons, Enter answered nothing, Escape refused (or the accepting button answered,
// Then), and the road came back to the program to see what was kept.
template <class TRoad>
void Expect_Met(const TAsked& Asked, const TRoad& R, bool Kept_Seen, TThen Then = TThen::Escape) {
  EXPECT_EQ(Asked.Times, 1) << "the question was not asked once";
  EXPECT_EQ(Asked.Title, R.Title);
  EXPECT_EQ(Asked.Msg2, R.Msg2);
  EXPECT_EQ(Asked.Left, R.Left);
  EXPECT_EQ(Asked.Right, R.Right);
  EXPECT_TRUE(Asked.Waited_After_Enter) << "Enter answered \"" << R.Right << "\"";
  if (Then == TThen::Escape)
    EXPECT_EQ(Asked.Answer, 2) << "Escape did not refuse";
  else
    EXPECT_EQ(Asked.Answer, 1) << "\"" << R.Right << "\" did not answer";
  EXPECT_TRUE(Kept_Seen) << "the road never came back to the program";
}

// What a road keeps as it goes (TSelf: its fixture, holding the steps): its question
// as met, a restart mark, and whether its last check ran.
template <class TSelf>
struct TRoad_Keeper {
  TAsked Asked;
  int Mark = 0;
  bool Kept_Seen = false;
  // The program back in its loop after the question: no command waits, acquiring.
  bool Settled() const { return Asked.Times > 0 && Execution_Code == 0 && Inside_Run_Acquisition; }
  // The last step: once the program has answered, Check.
  void Then_Check(std::function<void()> Check) {
    static_cast<TSelf*>(this)->Steps.push_back([this, Check] {
      if (!Settled()) return false;
      Check();
      Kept_Seen = true;
      return true;
    });
  }
};

// ---------------------------------------------------------------- the virtual 3010

struct TRoad;

class Loss_Questions : public Virtual_Run_Fixture,
                       public TRoad_Keeper<Loss_Questions>,
                       public ::testing::WithParamInterface<TRoad> {
 public:
  using Virtual_Run_Fixture::Acquiring_Since;
  using Virtual_Run_Fixture::File_Bytes;
  using Virtual_Run_Fixture::Restarts;
  using Virtual_Run_Fixture::Steps;
  using Virtual_Run_Fixture::Visible;
  TRecording_Settings_Kept Kept_Settings;
  TMemory Before;
  std::function<void()> While_Asked;  // done once as the question shows, before its keys

  String Dir() const { return Root.path().toStdString(); }
  // The recording as it was when Before was taken, in review with "Do store" offered.
  void Expect_Recording_Kept() {
    EXPECT_EQ(Memory_Now(), Before) << "the recording in memory changed";
    EXPECT_NE(Pause, 0) << "the review is gone";
    EXPECT_TRUE(Visible("Pnl_Recorder"));
    EXPECT_TRUE(Visible("Btn_Recorder_Store")) << "\"Do store\" is no longer offered";
  }

  // ---- roads ----

  // Manual entry, the fast panel shown.
  void Manual_With_Fast_Panel() {
    Steps.insert(Steps.end(), {
        [this] {
          if (!Acquiring_Since(0)) return false;
          Assisted_Mode = false;
          Display_Info_Byte |= 4;
          Mark = Restarts;
          Post_Command(2);
          return true;
        },
        [this] { return Acquiring_Since(Mark); },
    });
  }
  // "Record" until the block is full: the recorder pauses, "Do store" offered.
  void Record_Until_Paused() {
    Steps.insert(Steps.end(), {
        [this] {
          if (!Acquiring_Since(Mark) || Caption("Btn_Recorder_Record") != "Record") return false;
          Press("Btn_Recorder_Record");
          return true;
        },
        [this] {
          if (Pause == 0 || !Visible("Btn_Recorder_Store") || Execution_Code != 0) return false;
          Before = Memory_Now();
          return true;
        },
    });
  }
  // A recording stopped, then "New acquisition": block 2 acquires, and is paused
  // after a while. Two blocks, "Remove current block" offered.
  void Record_Two_Blocks() {
    Steps.insert(Steps.end(), {
        [this] {
          if (!Acquiring_Since(Mark) || Caption("Btn_Recorder_Record") != "Record") return false;
          Press("Btn_Recorder_Record");
          return true;
        },
        [this] {
          if (Caption("Btn_Recorder_Record") != "Stop" || No_Profile_In_Block < 20) return false;
          Press("Btn_Recorder_Record");
          return true;
        },
        [this] {
          if (Pause == 0 || Caption("Btn_Recorder_Pause") != "New acquisition" || Execution_Code != 0) return false;
          Press("Btn_Recorder_Pause");
          return true;
        },
        [this] {
          if (Pause != 0 || No_Block != 2 || Caption("Btn_Recorder_Pause") != "Pause" || Execution_Code != 0 ||
              No_Profile_In_Block < 10)
            return false;
          Press("Btn_Recorder_Pause");
          return true;
        },
        [this] {
          if (Pause == 0 || !Visible("Btn_Recorder_RemoveBlock") || Execution_Code != 0) return false;
          Before = Memory_Now();
          return true;
        },
    });
  }
  // A step: Button pressed (its question follows, at once or from the dispatcher).
  void Then_Press(const String& Button) {
    Steps.push_back([this, Button] {
      Press(Button);
      return true;
    });
  }
  // A recording, then File > Entry: refused, Panel does not open, the recording kept.
  void File_Menu_Over_A_Recording(const String& Entry, const String& Panel) {
    Record_Until_Paused();
    Steps.push_back([this, Entry] {
      Menu("Btn_Menu_File", Entry);
      return true;
    });
    Then_Check([this, Panel] {
      Expect_Recording_Kept();
      EXPECT_FALSE(Visible(Panel)) << Panel << " opened";
    });
  }
  // The manual parameter panel opened from the Parameters menu, another emitting
  // frequency typed and accepted; refused, the panel again with the values the
  // recording was made with, left with its Cancel (nothing changed: nothing more is
  // asked); the recording kept.
  Integer Old_Freq = 0;
  void Frequency_Changed_In_The_Panel() {
    Steps.insert(Steps.end(), {
        [this] {
          Open_Menu("Btn_Menu_Parameters");
          Press("Btn_General_Parameters");
          return true;
        },
        [this] {
          if (!Visible("Pnl_Manual_Parameters")) return false;
          Old_Freq = Freq_Emi;
          Type("Btn_Freq_Emi_1", Old_Freq == 2500 ? 3000 : 2500);
          Press("Btn_Pnl_Manual_Parameters_Accept");
          return true;
        },
        [this] {
          if (Asked.Times == 0 || !Visible("Pnl_Manual_Parameters")) return false;
          EXPECT_EQ(Freq_Emi, Old_Freq);
          EXPECT_EQ(Val("Btn_Freq_Emi_1")->Value(), Old_Freq) << "the panel shows the value refused";
          Press("Btn_Pnl_Manual_Parameters_Cancel");
          return true;
        },
    });
    Then_Check([this] {
      Expect_Recording_Kept();
      EXPECT_EQ(Freq_Emi, Old_Freq);
    });
  }

  // ---- the virtual 5000 ----

  // The virtual 5000 in the operating mode its button Mode_Button chooses (none:
  // single channel, as it starts), then "Record" until the recorder pauses.
  void Model_5000_Recording(const String& Mode_Button) {
    Model = 5000;
    if (!Mode_Button.empty())
      Steps.push_back([this, Mode_Button] {
        if (!Acquiring_Since(0)) return false;
        Panels::Enter_Menu(10);
        Mark = Restarts;
        Press(Mode_Button);
        return true;
      });
    Record_Until_Paused();
  }
  // The two-state buttons of a panel of the window, each with its state.
  std::vector<String> Button_States(const String& Panel) {
    std::vector<String> S;
    for (int i = 0; i < Form->ComponentCount(); ++i)
      if (auto* B = dynamic_cast<TNy_Button*>(Form->Components(i)))
        for (TControl* C = B->Parent(); C != nullptr; C = C->Parent())
          if (C->Name() == Panel) {
            S.push_back(B->Name() + (B->Status() == Btn_On ? " on" : " off"));
            break;
          }
    return S;
  }
  // Button of the open "VIZ Mode" menu pressed over the recording: asked before
  // anything changed (the window shows the set-up the recording was made with while
  // the question waits); refused, the recording, the set-up (channel, inclusions,
  // modes, every channel's parameters) and the menu's buttons as they were.
  std::optional<Para_Snapshot::TParameters> Set_Up;
  std::vector<String> Buttons_Before;
  void Model_5000_Button_Over_The_Recording(const String& Button) {
    While_Asked = [this] {
      EXPECT_TRUE(Set_Up->Same_As_Now()) << "the set-up changed before the question";
      EXPECT_EQ(Button_States("Pnl_Mpx5000"), Buttons_Before) << "the buttons changed before the question";
    };
    Steps.push_back([this, Button] {
      Panels::Enter_Menu(10);
      Set_Up = Para_Snapshot::TParameters::Now();
      Buttons_Before = Button_States("Pnl_Mpx5000");
      Press(Button);
      return true;
    });
    Then_Check([this] {
      Expect_Recording_Kept();
      EXPECT_TRUE(Set_Up->Same_As_Now()) << "the set-up changed";
      EXPECT_EQ(Button_States("Pnl_Mpx5000"), Buttons_Before);
    });
  }

  // Road R run, its question met (Enter, then Then) and checked.
  void Run_Road(const TRoad& R, TThen Then = TThen::Escape);
};

struct TRoad {
  const char* Name;
  const char* Question;  // first line
  const char* Title;
  const char* Msg2;
  const char* Left;   // the refusal (Escape)
  const char* Right;  // the answer that loses data
  void (*Road)(Loss_Questions&);
};

void PrintTo(const TRoad& R, std::ostream* Os) { *Os << R.Name; }

void Loss_Questions::Run_Road(const TRoad& R, TThen Then) {
  On_Message = [this, Q = String(R.Question), Then] {
    if (While_Asked && Text("Lbl_Info_Msg1") == Q) std::exchange(While_Asked, nullptr)();
    Meet(*this, Asked, Q, Then);
  };
  R.Road(*this);
  Run();
  On_Message = nullptr;
  Expect_Met(Asked, R, Kept_Seen, Then);
}

// The recorder's question before a recording not stored goes.
constexpr const char* Remove_All = "This will remove all the data";

const TRoad Roads[] = {
    {"StoreOverProfilesMarkedInRed", "All profiles marked in red will be removed", "WARNING", "", "Cancel",
     "Yes: remove",
     [](Loss_Questions& T) {
       T.Record_Until_Paused();
       T.Steps.push_back([&T] {
         // Review cursor 1 moved on: the profiles before it are marked for removal.
         auto* Bar = T.Get<TNy_Sliding_Bar>("Slide_Bar_Pnl_Recorder");
         Bar->SetCursor1_Position(300);
         Bar->On_Cursor1_Movement(Bar);
         T.Before = Memory_Now();
         T.Press("Btn_Recorder_Store");
         return true;
       });
       T.Then_Check([&T] {
         T.Expect_Recording_Kept();
         EXPECT_FALSE(T.Visible("Pnl_Store")) << "the store went on";
       });
     }},
    {"ClearAllOverTwoBlocks", Remove_All, "Warning", "from memory", "Cancel", "Confirm",
     [](Loss_Questions& T) {
       T.Record_Two_Blocks();
       T.Then_Press("Btn_Recorder_ClearAll");
       T.Then_Check([&T] {
         T.Expect_Recording_Kept();
         EXPECT_EQ(No_Block, 2);
       });
     }},
    {"RemoveCurrentBlock", "All data contained in the current block will be", "WARNING", "removed from memory",
     "Cancel", "Confirm",
     [](Loss_Questions& T) {
       T.Record_Two_Blocks();
       T.Then_Press("Btn_Recorder_RemoveBlock");
       T.Then_Check([&T] {
         T.Expect_Recording_Kept();
         EXPECT_EQ(No_Block, 2);
       });
     }},
    {"ParameterChangedOverTwoBlocks", "All data profils contained in the memory will be", "WARNING",
     "erased if the changes are accpeted", "Cancel", "Accept",
     [](Loss_Questions& T) {
       T.Manual_With_Fast_Panel();
       T.Record_Two_Blocks();
       T.Frequency_Changed_In_The_Panel();
     }},
    {"StoreOverAnExistingFile", "The selected file alreday exists", "Warning", "Do you want to relpace it?", "No",
     "Yes",
     [](Loss_Questions& T) {
       static std::vector<std::uint8_t> Taken;
       T.Record_Until_Paused();
       T.Then_Press("Btn_Recorder_Store");
       T.Steps.push_back([&T] {
         if (!T.Visible("Pnl_Store")) return false;
         {
           std::ofstream F(T.Dir() + "/taken.BDD", std::ios::binary);
           F << "an earlier recording";
         }
         Taken = T.File_Bytes(T.Dir() + "/taken.BDD");
         T.Store_As(T.Dir(), "taken");
         // Refused: the panel waits for another name.
         EXPECT_TRUE(T.Visible("Pnl_Store"));
         EXPECT_TRUE(T.File_Bytes(T.Dir() + "/taken.BDD") == Taken) << "the file was replaced";
         T.Press("Btn_Pnl_Store_Cancel");
         return true;
       });
       T.Then_Check([&T] {
         T.Expect_Recording_Kept();
         EXPECT_TRUE(T.File_Bytes(T.Dir() + "/taken.BDD") == Taken) << "the file was replaced";
       });
     }},
    {"ExitOverARecording", Remove_All, "Warning", "from memory", "Cancel", "Confirm",
     [](Loss_Questions& T) {
       T.Record_Until_Paused();
       T.Steps.push_back([&T] {
         T.Press("Btn_Exit");
         EXPECT_NE(Execution_Code, 1) << "the program goes on closing";
         return true;
       });
       T.Then_Check([&T] { T.Expect_Recording_Kept(); });
     }},
    {"WindowCloseOverARecording", Remove_All, "Warning", "from memory", "Cancel", "Confirm",
     [](Loss_Questions& T) {
       // The window manager's close, and again while the question waits: neither
       // ends the program nor takes the window.
       const auto Close = [&T] {
         QWindow* W = T.Form->Widget()->windowHandle();
         ASSERT_NE(W, nullptr);
         W->close();
       };
       T.While_Asked = Close;
       T.Record_Until_Paused();
       T.Steps.push_back([&T, Close] {
         Close();
         EXPECT_NE(Execution_Code, 1) << "the program goes on closing";
         return true;
       });
       T.Then_Check([&T] {
         T.Expect_Recording_Kept();
         EXPECT_TRUE(T.Form->Widget()->isVisible()) << "the window went";
       });
     }},
    {"GetDataFileOverARecording", Remove_All, "Warning", "from memory", "Cancel", "Confirm",
     [](Loss_Questions& T) { T.File_Menu_Over_A_Recording("Btn_Get_File", "Pnl_GetFile"); }},
    {"UpdateFilesOverARecording", Remove_All, "Warning", "from memory", "Cancel", "Confirm",
     [](Loss_Questions& T) { T.File_Menu_Over_A_Recording("Btn_Update_Files", "Pnl_Update_Files"); }},
    {"ParameterPanelChangeOverARecording", Remove_All, "Warning", "from memory", "Cancel", "Confirm",
     [](Loss_Questions& T) {
       T.Manual_With_Fast_Panel();
       T.Record_Until_Paused();
       T.Frequency_Changed_In_The_Panel();
     }},
    {"FastPanelValueOverARecording", Remove_All, "Warning", "from memory", "Cancel", "Confirm",
     [](Loss_Questions& T) {
       static Integer Old_Prf;
       T.Manual_With_Fast_Panel();
       T.Record_Until_Paused();
       T.Steps.push_back([&T] {
         if (!T.Visible("Pnl_Fast_Access_Para")) return false;
         Old_Prf = Prf_Periode_us;
         T.Type("Btn_Prf_2", Old_Prf + 300);
         return true;
       });
       T.Then_Check([&T] {
         T.Expect_Recording_Kept();
         EXPECT_EQ(Prf_Periode_us, Old_Prf) << "the value typed stayed";
         EXPECT_EQ(T.Val("Btn_Prf_2")->Value(), Old_Prf) << "the panel shows the value typed";
       });
     }},
    {"DisableMultiplexerOverARecording", Remove_All, "Warning", "from memory", "Cancel", "Confirm",
     [](Loss_Questions& T) {
       // Channels 1 and 3 out of the assisted mode, two sequences kept up to the
       // last one, five profiles each; "Enable multiplexer", "Record".
       T.Steps.insert(T.Steps.end(), {
           [&T] {
             if (!T.Acquiring_Since(0)) return false;
             Assisted_Mode = false;
             for (int Ch : {1, 3}) Parameter::Write_Para_Slot(Ch, 1, 0);
             Mpx_Mode = (Mpx_Mode & ~Integer(15 << 16)) | 1;
             Mpx_Nb_Sequences = 2;
             T.Mark = T.Restarts;
             Post_Command(2);
             return true;
           },
           [&T] {
             if (!T.Acquiring_Since(T.Mark)) return false;
             Panels::Enter_Menu(10);
             T.Type("Btn_Mpx_Nb_Profiles", 5);
             if (!Uti::Channel_Is_Included(3)) T.Press("Btn_Mpx_Channel_Use3");
             T.Type("Btn_Mpx_Nb_Profiles", 5);
             T.Mark = T.Restarts;
             return true;
           },
           [&T] {
             if (!T.Acquiring_Since(T.Mark)) return false;
             Panels::Enter_Menu(10);
             T.Press("Btn_Mpx_Run");
             return true;
           },
           [&T] {
             if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || Execution_Code != 0) return false;
             T.Press("Btn_Recorder_Record");
             return true;
           },
           [&T] {
             if (Pause == 0 || !T.Visible("Btn_Recorder_Store") || Execution_Code != 0) return false;
             T.Before = Memory_Now();
             Panels::Enter_Menu(10);
             T.Press("Btn_Mpx_Off");
             EXPECT_NE(Mpx_Mode & 2, 0) << "the multiplexer stopped";
             return true;
           },
       });
       T.Then_Check([&T] {
         T.Expect_Recording_Kept();
         EXPECT_NE(Mpx_Mode & 2, 0) << "the multiplexer stopped";
       });
     }},
    // The model 5000's channel, group and mode buttons: each restarts the
    // acquisition on another set-up, which clears the memory.
    {"UseChannel5000OverARecording", Remove_All, "Warning", "from memory", "Cancel", "Confirm",
     [](Loss_Questions& T) {
       T.Model_5000_Recording("");
       T.Model_5000_Button_Over_The_Recording("Btn_Mpx5000_Include_Ch2");
     }},
    {"SequentialIncludeChannel5000OverARecording", Remove_All, "Warning", "from memory", "Cancel", "Confirm",
     [](Loss_Questions& T) {
       T.Model_5000_Recording("Btn_Mode_Sequential");
       T.Model_5000_Button_Over_The_Recording("Btn_Mpx5000_Include_Ch3");
     }},
    {"UseGroup5000OverARecording", Remove_All, "Warning", "from memory", "Cancel", "Confirm",
     [](Loss_Questions& T) {
       T.Model_5000_Recording("Btn_Mode_Simul_In_Group");
       T.Model_5000_Button_Over_The_Recording("Btn_KEL5000_Use_Gr2");
     }},
    {"ChannelsOfTheGroup5000OverARecording", Remove_All, "Warning", "from memory", "Cancel", "Confirm",
     [](Loss_Questions& T) {
       T.Model_5000_Recording("Btn_Mode_Simul_In_Group");
       T.Model_5000_Button_Over_The_Recording("Btn_KEL5000_Ch1_3");
     }},
    {"OperatingMode5000OverARecording", Remove_All, "Warning", "from memory", "Cancel", "Confirm",
     [](Loss_Questions& T) {
       T.Model_5000_Recording("");
       T.Model_5000_Button_Over_The_Recording("Btn_Mode_Sequential");
     }},
    {"ReplaceParametersFromAChannel", "All parameters will be replaced", "Warning", "Are you sure ?", "No", "Yes",
     [](Loss_Questions& T) {
       T.Steps.push_back([&T] {
         if (!T.Acquiring_Since(0)) return false;
         Panels::Enter_Menu(10);
         auto* Source = T.Get<TComboBox>("Combo_Mpx_Ch_Copy_Para");
         if (Source->Items()->Count() < 3) return false;
         Source->SetItemIndex(2);
         const auto Parameters = Para_Snapshot::TParameters::Now();
         T.Press("Btn_Mpx_SamePara_Current");
         EXPECT_TRUE(Parameters.Same_As_Now()) << "channel 3's parameters were copied";
         return true;
       });
       T.Then_Check([] {});
     }},
};

TEST_P(Loss_Questions, EnterLosesNothing) { Run_Road(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Roads, Loss_Questions, ::testing::ValuesIn(Roads),
                         [](const ::testing::TestParamInfo<TRoad>& I) { return String(I.param.Name); });

// Nothing unstored, nothing asked: the file panel opened and cancelled while only the
// live display is in memory, a recording once it is stored, and a replayed file (a
// file read is no recording): "Get data file" and "Exit" ask nothing.
TEST_F(Loss_Questions, NothingUnstoredNothingAsked) {
  TRecording_Settings_Kept Settings;
  Steps = {
      [this] {
        if (!Acquiring_Since(0)) return false;
        Mark = Restarts;
        Menu("Btn_Menu_File", "Btn_Get_File");
        return true;
      },
      [this] {
        if (!Visible("Pnl_GetFile")) return false;
        Click("Btn_Pnl_GetFile_Cancel");
        return true;
      },
      [this] { return !Visible("Pnl_GetFile") && Acquiring_Since(Mark); },
  };
  Record_Until_Paused();
  Then_Press("Btn_Recorder_Store");
  Steps.insert(Steps.end(), {
      [this] {
        if (!Visible("Pnl_Store")) return false;
        Mark = Restarts;
        Store_As(Dir(), "stored");
        return true;
      },
      [this] {
        if (Visible("Pnl_Store") || !Acquiring_Since(Mark)) return false;
        Mark = Restarts;
        Menu("Btn_Menu_File", "Btn_Get_File");
        return true;
      },
      [this] {
        if (!Visible("Pnl_GetFile")) return false;
        Pick_File(Dir(), "stored.BDD");
        Click("Btn_Pnl_GetFile_Accept");
        return true;
      },
      [this] {
        if (Visible("Pnl_GetFile") || !Cine_Mode || Restarts <= Mark || Execution_Code != 0) return false;
        Press("Btn_Exit");
        EXPECT_EQ(Execution_Code, 1) << "the replay did not end with the program";
        return true;
      },
  });
  Run();
  for (const String& M : Messages) EXPECT_NE(M, Remove_All);
}

// "Use channel..." "2" on the virtual 5000 over a recording, answered "Confirm": the
// recording goes, and the acquisition goes on with channel 2 current and included.
TEST_F(Loss_Questions, UseChannel5000ConfirmedGoesOnWithTheChannel) {
  TRecording_Settings_Kept Settings;
  Integer Inclusions = 0;
  Model_5000_Recording("");
  Steps.push_back([this, &Inclusions] {
    Panels::Enter_Menu(10);
    Inclusions = Mpx5000_Mode_1;
    Messages.clear();
    Mark = Restarts;
    Press("Btn_Mpx5000_Include_Ch2");
    return true;
  });
  Steps.push_back([this, &Inclusions] {
    if (!Acquiring_Since(Mark) || Execution_Code != 0) return false;
    EXPECT_EQ(Messages, std::vector<String>{Remove_All});
    EXPECT_EQ(Current_Channel, 2);
    EXPECT_EQ(Mpx5000_Mode_1, Inclusions ^ 2);
    EXPECT_EQ(Pause, 0);
    EXPECT_EQ(No_Block, 1);
    EXPECT_EQ(Btn("Btn_Mpx5000_Include_Ch2")->Status(), Btn_On);
    EXPECT_EQ(Btn("Btn_Mpx5000_Include_Ch1")->Status(), Btn_Off);
    return true;
  });
  Run();
}

// ---------------------------------------------------------------- the simulated 5000

struct TSimulated_Road;

class Loss_Questions_Simulated : public End_To_End,
                                 public TRoad_Keeper<Loss_Questions_Simulated>,
                                 public ::testing::WithParamInterface<TSimulated_Road> {
 public:
  using End_To_End::Acquiring_Since;
  using End_To_End::Click_Into_Modal;
  using End_To_End::Press;
  using End_To_End::Restarts;
  using End_To_End::Steps;
  using End_To_End::Type;
  bool Shown(const String& Name) { return Ctl(Name) != nullptr && Ctl(Name)->Visible(); }
  std::vector<int> Slice_Depths() {
    std::vector<int> D;
    auto* L = Get<TListBox>("List_Usf_Slices");
    for (int i = 0; L != nullptr && i < L->Count(); ++i) D.push_back(std::stoi(L->Items()->Strings(i)));
    return D;
  }
  // The tool with its slices, then Button clicked: refused, the tool stays open on
  // its slices (no file panel).
  void Beam_Field_Button_Over_Slices(const String& Button) {
    Beam_Field_Tool_With_Slices();
    Steps.push_back([this, Button] {
      Click(Button);
      return true;
    });
    Then_Check([this] {
      EXPECT_EQ(Measured_Data, 6) << "the tool was left";
      EXPECT_EQ(Slice_Depths(), std::vector<int>({20, 30}));
      EXPECT_TRUE(Shown("Pnl_Usf_Main"));
      EXPECT_FALSE(Shown("Pnl_GetFile")) << "the file panel opened";
    });
  }
  // The beam-field tool started from its command, two slices measured and not saved.
  void Beam_Field_Tool_With_Slices() {
    Steps.insert(Steps.end(), {
        [this] {
          if (!Acquiring_Since(0)) return false;
          Mark = Restarts;
          Execution_Code = 22;
          return true;
        },
        [this] {
          if (Measured_Data != 6 || !Acquiring_Since(Mark)) return false;
          Usf_Store::Show({Usf_Store::Slice(20, 3), Usf_Store::Slice(30, 5)});
          Usf_Saved_Done = false;
          return true;
        },
    });
  }
};

struct TSimulated_Road {
  const char* Name;
  const char* Question;
  const char* Title;
  const char* Msg2;
  const char* Left;
  const char* Right;
  void (*Road)(Loss_Questions_Simulated&);
};

const TSimulated_Road Simulated_Roads[] = {
    {"ApplyParametersToAllUsedChannels", "will have the same paramaters", "All used channels", "Are you sure?", "No",
     "Yes",
     [](Loss_Questions_Simulated& T) {
       T.Steps.push_back([&T] {
         if (!T.Acquiring_Since(0)) return false;
         Panels::Enter_Menu(10);
         const auto Parameters = Para_Snapshot::TParameters::Now();
         T.Press("Btn_Mpx5000_Apply_Para");
         EXPECT_TRUE(Parameters.Same_As_Now()) << "the parameters were copied";
         return true;
       });
       T.Then_Check([] {});
     }},
    {"LeaveTheBeamFieldToolUnsaved", "The current data has not been saved", "WARNING", "Would you like to exit anyway?",
     "No", "Yes",
     [](Loss_Questions_Simulated& T) { T.Beam_Field_Button_Over_Slices("Btn_Usf_Exit"); }},
    {"RecallIntoTheBeamFieldToolUnsaved", "The current data has not been saved", "WARNING",
     "Would you like to exit anyway?", "No", "Yes",
     [](Loss_Questions_Simulated& T) { T.Beam_Field_Button_Over_Slices("Btn_Usf_Recall"); }},
    {"NewSliceAtAMeasuredDepth", "The current depth has already been measured", "WARNING",
     "Would you like to replace it or remove it?", "No", "Yes",
     [](Loss_Questions_Simulated& T) {
       T.Beam_Field_Tool_With_Slices();
       T.Steps.push_back([&T] {
         T.Mark = T.Restarts;
         T.Type("Btn_Usf_Slice_Depth", 20);
         return true;
       });
       T.Steps.push_back([&T] {
         if (!T.Acquiring_Since(T.Mark)) return false;
         T.Click("Btn_Usf_Add_Slice");
         return true;
       });
       T.Then_Check([&T] {
         EXPECT_EQ(T.Slice_Depths(), std::vector<int>({20, 30}));
         EXPECT_NE(Usf_Mode, 1) << "a new slice is being measured";
       });
     }},
    {"RecoverTheDefaultProbes", "All custom probes will be", "WARNING", "erased", "Cancel", "Accept",
     [](Loss_Questions_Simulated& T) {
       static std::vector<String> Probes;
       T.Steps.insert(T.Steps.end(), {
           [&T] {
             if (!T.Acquiring_Since(0)) return false;
             T.Mark = T.Restarts;
             T.Press("Btn_Mode_VIZ_3D_In_Group");
             return true;
           },
           [&T] {
             if (!T.Shown("Pnl_VIZ_3D_Probes")) return false;
             return T.Click_Into_Modal("Btn_VIZ3D_Define_Probes");
           },
           [&T] {
             if (!T.Shown("Pnl_DADOR_Probes")) return false;
             // A probe of the operator's own in the table.
             auto* List = T.Get<TComboBox>("Combo_DADOR_Probes");
             T.Press("Btn_DADOR_Probes_Add");
             Probes.clear();
             for (int i = 0; i < List->Items()->Count(); ++i) Probes.push_back(List->Items()->Strings(i));
             T.Click("Btn_DADOR_Probes_Default");
             std::vector<String> Now;
             for (int i = 0; i < List->Items()->Count(); ++i) Now.push_back(List->Items()->Strings(i));
             EXPECT_EQ(Now, Probes) << "the custom probes were erased";
             EXPECT_TRUE(T.Shown("Pnl_DADOR_Probes"));
             T.Click("Btn_DADOR_Probes_Done");
             return true;
           },
           [&T] {
             if (!T.Shown("Pnl_VIZ_3D_Probes") || T.Shown("Pnl_DADOR_Probes")) return false;
             T.Click("Btn_VIZ_3D_Cancel");
             return true;
           },
       });
       T.Then_Check([] {});
     }},
};

void PrintTo(const TSimulated_Road& R, std::ostream* Os) { *Os << R.Name; }

TEST_P(Loss_Questions_Simulated, EnterLosesNothing) {
  const TSimulated_Road& R = GetParam();
  On_Message = [this, Q = String(R.Question)] { Meet(*this, Asked, Q); };
  R.Road(*this);
  Run();
  On_Message = nullptr;
  Expect_Met(Asked, R, Kept_Seen);
}

INSTANTIATE_TEST_SUITE_P(Roads, Loss_Questions_Simulated, ::testing::ValuesIn(Simulated_Roads),
                         [](const ::testing::TestParamInfo<TSimulated_Road>& I) { return String(I.param.Name); });


// ---------------------------------------------------------------- commands over a recording

// The commands that end in a reconfiguration (or read files into the memory), chosen
// over a recording stopped and not stored: each asks the recorder's question first.
// Escape keeps the recording and the command never runs; "Confirm" lets the recording
// go and the command runs (the panels it opens given up with Escape in their turn).
class Loss_Question_Before_Command : public Loss_Questions {
 public:
  std::vector<Integer> Ran;  // the commands the dispatcher carried out, in order
  bool Confirming = false;
  bool Command_Ran(Integer Code) const { return std::find(Ran.begin(), Ran.end(), Code) != Ran.end(); }

 protected:
  void SetUp() override {
    Loss_Questions::SetUp();
    Execute::Links.On_Command = [this](Integer Code) { Ran.push_back(Code); };
  }
  void TearDown() override {
    Execute::Links.On_Command = [](Integer) {};
    Loss_Questions::TearDown();
  }
};

// The road of command Code: a recording stopped in its review, then the command chosen
// with Button of Menu (the operator's road), or posted as its handler posts it when
// Button is none; then the question's answer checked.
template <Integer Code>
void Command_Over_A_Recording(Loss_Questions& Road, const char* Menu, const char* Button) {
  auto& T = static_cast<Loss_Question_Before_Command&>(Road);
  T.Record_Until_Paused();
  T.Steps.push_back([&T, Menu, Button] {
    T.Ran.clear();
    if (Button == nullptr) {
      Post_Command(Code);
    } else {
      if (Menu != nullptr) T.Open_Menu(Menu);
      T.Press(Button);
    }
    return true;
  });
  // The panels the command opened are given up.
  T.Steps.push_back([&T] {
    if (T.Asked.Times == 0 || Show_Info_In_Progress) return false;
    if (Current_Open_Panel_Indice > 0) {
      Key(T.Form, Qt::Key_Escape, 27);
      return false;
    }
    return true;
  });
  T.Then_Check([&T] {
    if (T.Confirming) {
      EXPECT_TRUE(T.Command_Ran(Code)) << "the command did not go on after \"Confirm\"";
    } else {
      T.Expect_Recording_Kept();
      EXPECT_FALSE(T.Command_Ran(Code)) << "the command ran after Escape";
    }
  });
}

#define COMMAND_ROAD(Name, Code, Menu, Button)                                                              \
  TRoad {                                                                                                 \
    Name, Remove_All, "Warning", "from memory", "Cancel", "Confirm",                                     \
        [](Loss_Questions& T) { Command_Over_A_Recording<Code>(T, Menu, Button); }                        \
  }

const TRoad Command_Roads[] = {
    COMMAND_ROAD("CompareProfiles", 11, "Btn_Menu_File", "Btn_CompPro"),
    COMMAND_ROAD("DefaultParameters", 17, "Btn_Menu_Parameters", "Btn_Force_Default_Para"),
    COMMAND_ROAD("SaveParameters", 18, "Btn_Menu_Parameters", "Btn_Save_Para"),
    COMMAND_ROAD("RecallParameters", 19, "Btn_Menu_Parameters", "Btn_Recall_Para"),
    COMMAND_ROAD("TriggerPanel", 21, "Btn_Menu_Parameters", "Btn_Trigger_Parameters"),
    COMMAND_ROAD("BeamFieldTool", 22, nullptr, nullptr),
    COMMAND_ROAD("SingleBeam", 23, nullptr, "Btn_VIZ_1D"),
    COMMAND_ROAD("Viz2D", 24, nullptr, "Btn_VIZ_2D"),
    COMMAND_ROAD("Viz3D", 25, nullptr, "Btn_VIZ_3D"),
    COMMAND_ROAD("MultiDimensionalSimulation", 26, nullptr, "Btn_VIZ_MD_Simul"),
    COMMAND_ROAD("SyncPanel", 40, "Btn_Menu_Parameters", "Btn_KEL4000_SYnc_Def"),
};

#undef COMMAND_ROAD

TEST_P(Loss_Question_Before_Command, EscapeKeepsTheRecording) { Run_Road(GetParam()); }

TEST_P(Loss_Question_Before_Command, ConfirmLetsTheCommandGoOn) {
  Confirming = true;
  Run_Road(GetParam(), TThen::Accept);
}

INSTANTIATE_TEST_SUITE_P(Commands, Loss_Question_Before_Command, ::testing::ValuesIn(Command_Roads),
                         [](const ::testing::TestParamInfo<TRoad>& I) { return String(I.param.Name); });

}  // namespace
