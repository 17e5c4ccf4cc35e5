// Escape and Enter in a panel of the operator window waiting for its answer: Escape
// is the panel's cancel, Enter its default button, alike in every panel; a value box
// keeps Enter to confirm its number, a text box to start a new line; where the accept
// writes a file, Enter goes from box to box and only a click writes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>

#include "engine/Us_Field.h"
#include "engine/execute_internal.h"
#include "files/RW_Settings.h"
#include "multidim/MD_Compute.h"
#include "state/Loss_Question.h"
#include "state/Parameter.h"
#include "pack/Ny_Value_Button.h"
#include "platform/win/Paths.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Info.h"
#include "state/Panels.h"
#include "window_panel_fixture.h"

namespace {

using namespace Orva_Data;

class Panel_Keys : public Window_Panel_Test {
 protected:
  void SetUp() override {
    Window_Panel_Test::SetUp();
    Saved_Blocks = Channels_Para_Fct;
    Saved_Name = Last_Used_FileName;
    Form->Show();
  }
  // A cancelled filter panel puts its entry values back into the current block, and
  // the store panel's wait follows the name typed.
  void TearDown() override {
    Channels_Para_Fct = Saved_Blocks;
    Last_Used_FileName = Saved_Name;
    Window_Panel_Test::TearDown();
  }
  std::vector<Integer> Saved_Blocks;
  String Saved_Name;
  // The operator's key in the control that has the keyboard focus.
  static void Key(TWinControl* In, int Qt_Key, char Ch) {
    In->SetFocus();
    QKeyEvent Press(QEvent::KeyPress, Qt_Key, Qt::NoModifier, QString(QChar(Ch)));
    QCoreApplication::sendEvent(In->Widget(), &Press);
  }
  // Opens Panel and presses Enter in In at the first pass of its wait; at the next
  // pass notes whether it still waits (Waited) and where the focus went (Focus), then
  // ends the wait as a cancel ends it, without its handler. Its answer.
  int Enter_In_Panel(TNy_Panel* Panel, TWinControl* In, bool& Waited, TWinControl** Focus = nullptr) {
    Waited = false;
    int Pumps = 0;
    Application->SetPumpHook([&](long) {
      if (++Pumps > 100000) Execution_Code = 1;
      if (!Panel->Visible()) return;
      if (Pumps == 1) {
        Key(In, Qt::Key_Return, '\r');
      } else if (Pumps == 2) {
        Waited = Exit_Panel == 0;
        if (Focus) *Focus = Form->ActiveControl();
        Exit_Panel = 2;
      }
    });
    const int Answer = Panels::Open_Panel(Panel);
    Application->SetPumpHook(nullptr);
    Execution_Code = 0;
    return Answer;
  }
  // Runs Wait (a panel's wait for its answer) with Steps played one a pass of its
  // message loop once Shown is visible; message panels are answered "Continue" and
  // kept. A wait that never ends is ended by the window's end request.
  int Run(TControl* Shown, std::vector<std::function<void()>> Steps, const std::function<int()>& Wait) {
    std::size_t Next = 0;
    int Pumps = 0;
    Application->SetPumpHook([&](long) {
      if (++Pumps > 100000) Execution_Code = 1;
      if (Show_Info_In_Progress && Exit_Panel == 0) {
        Messages.push_back({Text("Lbl_Info_Title"), Text("Lbl_Info_Msg1"), Text("Lbl_Info_Msg2"),
                            Btn("Btn_Pnl_Info_Cancel")->Caption(), Btn("Btn_Pnl_Info_Accept")->Caption()});
        Exit_Panel = 1;
        return;
      }
      if (Shown->Visible() && Next < Steps.size()) Steps[Next++]();
    });
    const int Answer = Wait();
    Application->SetPumpHook(nullptr);
    EXPECT_EQ(Next, Steps.size()) << "steps left over";
    EXPECT_LT(Pumps, 100000) << "the panel never answered";
    Execution_Code = 0;
    return Answer;
  }
};

// The store panel: Enter in the file name writes nothing (it would store under a
// half-typed name, with the comment still to come): the focus goes on to the comment,
// where Enter starts a new line; Escape is its "Cancel".
TEST_F(Panel_Keys, StorePanelEnterGoesOnEscapeCancels) {
  auto* Panel = Get<TNy_Panel>("Pnl_Store");
  auto* Name = Get<TEdit>("Edit_Filename_Save");
  auto* Comment = Get<TMemo>("Memo_Comments");
  ASSERT_TRUE(Panel && Name && Comment);
  Last_Used_FileName = "";
  bool Waited_After_Enter = false;
  TWinControl* Focus_After_Enter = nullptr;
  const int Answer = Run(Panel,
                         {[&] { Key(Name, Qt::Key_Return, '\r'); },
                          [&] {
                            Waited_After_Enter = Panel->Visible() && Exit_Panel == 0;
                            Focus_After_Enter = Form->ActiveControl();
                            Key(Comment, Qt::Key_Return, '\r');
                          },
                          [&] { Key(Name, Qt::Key_Escape, 27); }},
                         [] { return RW_Settings::Store_Measure_Settings(); });
  EXPECT_TRUE(Messages.empty()) << "Enter stored: " << Messages[0].Msg1;
  EXPECT_TRUE(Waited_After_Enter) << "Enter in the file name answered the panel";
  EXPECT_EQ(Focus_After_Enter, Comment) << "Enter did not go on to the comment";
  EXPECT_EQ(Answer, 2);
  EXPECT_FALSE(Panel->Visible());
}

// A parameter panel: Enter in a value box confirms the number and leaves the panel
// open; Enter again (the focus is on the value button now) accepts the panel; Escape
// cancels it.
TEST_F(Panel_Keys, ValueBoxKeepsEnterThenThePanelTakesIt) {
  auto* Panel = Get<TNy_Panel>("Pnl_Filters_Define");
  auto* Count = Get<TNy_Value_Button>("Btn_Filter_Used_Profiles");
  ASSERT_TRUE(Panel && Count);
  Count->SetMax(1000);
  Count->SetMin(0);
  Count->SetValue(10);
  double Confirmed = 0;
  bool Open_After_Value = false;
  const auto Saved = Count->OnNewValue;
  Count->OnNewValue = [&](TObject*) { Confirmed = Count->Value(); };
  const int Answer = Run(Panel,
                         {[&] {
                            Count->Num()->SetText("25");
                            Key(Count->Num(), Qt::Key_Return, '\r');
                          },
                          [&] {
                            Open_After_Value = Panel->Visible() && Exit_Panel == 0;
                            Key(Count, Qt::Key_Return, '\r');
                          }},
                         [&] { return Panels::Open_Panel(Panel); });
  Count->OnNewValue = Saved;
  EXPECT_EQ(Confirmed, 25);
  EXPECT_TRUE(Open_After_Value);
  EXPECT_EQ(Answer, 1);

  const int Cancelled = Run(Panel, {[&] { Key(Count->Num(), Qt::Key_Escape, 27); }},
                            [&] { return Panels::Open_Panel(Panel); });
  EXPECT_EQ(Cancelled, 2);
}

// Panels with a single way out answer both keys with it; a message answers Escape
// with its "No" or "Cancel" wherever that button stands, Enter with its right-hand
// button, and a message of one button answers both keys with it.
TEST_F(Panel_Keys, MessagesAndSingleButtonPanels) {
  auto* Info_Panel = Get<TNy_Panel>("Pnl_Info");
  ASSERT_NE(Info_Panel, nullptr);
  struct Case {
    const char* Left;
    const char* Right;
    int Qt_Key;
    char Ch;
    int Answer;
  };
  for (const Case& C : {Case{"No", "Yes", Qt::Key_Escape, 27, 2}, Case{"No", "Yes", Qt::Key_Return, '\r', 1},
                        Case{"Yes", "No", Qt::Key_Escape, 27, 1},  // "Yes" on the left copies: Escape refuses
                        Case{"Cancel", "Continue", Qt::Key_Escape, 27, 2}, Case{"", "Continue", Qt::Key_Escape, 27, 1},
                        Case{"", "Continue", Qt::Key_Return, '\r', 1}}) {
    SCOPED_TRACE(String(C.Left) + "/" + C.Right + " " + std::to_string(C.Qt_Key));
    int Pumps = 0;
    Application->SetPumpHook([&](long) {
      if (++Pumps > 100000) Execution_Code = 1;
      if (Pumps == 1) Key(Form, C.Qt_Key, C.Ch);
    });
    EXPECT_EQ(Info::Show_Info("WARNING", "A question", "", C.Left, C.Right), C.Answer);
    Application->SetPumpHook(nullptr);
    EXPECT_FALSE(Info_Panel->Visible());
    Execution_Code = 0;
  }
  for (const char* Name : {"Pnl_Orva_Info", "Pnl_Acqui_Rate_Info", "Pnl_Tgc_Custom_Help"}) {
    SCOPED_TRACE(Name);
    auto* Panel = Get<TNy_Panel>(Name);
    ASSERT_NE(Panel, nullptr);
    for (auto [Qt_Key, Ch] : {std::pair{Qt::Key_Escape, char(27)}, std::pair{Qt::Key_Return, '\r'}}) {
      Run(Panel, {[&, Qt_Key = Qt_Key, Ch = Ch] { Key(Form, Qt_Key, Ch); }}, [&] { return Panels::Open_Panel(Panel); });
      EXPECT_FALSE(Panel->Visible());
    }
  }
}

// Escape in a message offering two of the giving-up captions presses the one first in
// the order "Cancel", "No", "Close", "Exit", "Done", on whichever side it stands.
TEST_F(Panel_Keys, EscapeTakesTheFirstGivingUpCaptionInItsOrder) {
  struct Case {
    const char* Left;
    const char* Right;
    int Answer;  // 2 left, 1 right
  };
  for (const Case& C : {Case{"Cancel", "No", 2}, Case{"No", "Cancel", 1}, Case{"No", "Close", 2},
                        Case{"Close", "No", 1}, Case{"Close", "Exit", 2}, Case{"Exit", "Close", 1},
                        Case{"Exit", "Done", 2}, Case{"Done", "Exit", 1}, Case{"Done", "Cancel", 1}}) {
    SCOPED_TRACE(String(C.Left) + "/" + C.Right);
    int Pumps = 0;
    Application->SetPumpHook([&](long) {
      if (++Pumps > 100000) Execution_Code = 1;
      if (Pumps == 1) Key(Form, Qt::Key_Escape, 27);
    });
    EXPECT_EQ(Info::Show_Info("WARNING", "A question", "", C.Left, C.Right), C.Answer);
    Application->SetPumpHook(nullptr);
    Execution_Code = 0;
  }
}

// Enter never gives an answer that loses data: a question asked as one (each of the
// program's is driven through the running program in test_loss_questions_end_to_end)
// presses nothing on Enter and waits on (then Escape cancels it), and so do the
// default-parameter panel, the settings panel (saving over a setting or recalling one
// over the parameters) and the file panel recalling a file's parameters. The same
// question asked plainly, and a panel whose accept loses nothing, take Enter.
TEST_F(Panel_Keys, EnterNeverGivesAnAnswerThatLosesData) {
  // Enter at the first pass of the wait, Escape at the next one: the answer, and
  // whether the panel still waited after the Enter.
  auto Ask = [&](const std::function<int()>& Question_Asked, bool& Waited_After_Enter) {
    int Pumps = 0;
    Waited_After_Enter = false;
    Application->SetPumpHook([&](long) {
      if (++Pumps > 100000) Execution_Code = 1;
      if (Pumps == 1) {
        Key(Form, Qt::Key_Return, '\r');
      } else if (Pumps == 2) {
        Waited_After_Enter = Exit_Panel == 0 && Get<TNy_Panel>("Pnl_Info")->Visible();
        Key(Form, Qt::Key_Escape, 27);
      }
    });
    const int Answer = Question_Asked();
    Application->SetPumpHook(nullptr);
    Execution_Code = 0;
    return Answer;
  };
  bool Waited = false;
  EXPECT_EQ(Ask([] { return Info::Ask_Before_Loss("Warning", "A question", "", "No", "Yes"); }, Waited), 2);
  EXPECT_TRUE(Waited) << "Enter answered";
  EXPECT_FALSE(Services::Question_Loses_Data());
  EXPECT_EQ(Ask([] { return Info::Show_Info("Warning", "A question", "", "No", "Yes"); }, Waited), 1);
  EXPECT_FALSE(Waited) << "asked plainly, Enter answers";

  struct Panel_Case {
    const char* Panel;
    const char* Accept_Caption;  // "" as the form has it
    bool Recall_From_File;
    bool Enter_Answers;
  };
  const bool Saved_Read_Only = Read_Only_Settings;
  for (const Panel_Case& C : {Panel_Case{"Pnl_Default_Para", "", false, false},
                              Panel_Case{"Pnl_Settings_Save_Recall", "Do save", false, false},
                              Panel_Case{"Pnl_Settings_Save_Recall", "Do Recall", false, false},
                              Panel_Case{"Pnl_GetFile", "", true, false},
                              Panel_Case{"Pnl_Filters_Define", "", false, true}}) {
    SCOPED_TRACE(String(C.Panel) + " " + C.Accept_Caption);
    auto* Panel = Get<TNy_Panel>(C.Panel);
    ASSERT_NE(Panel, nullptr);
    if (*C.Accept_Caption) Btn("Btn_Pnl_Settings_Accept")->SetCaption(C.Accept_Caption);
    Read_Only_Settings = C.Recall_From_File;
    bool Waited_After_Enter = false;
    const int Answer = Enter_In_Panel(Panel, Form, Waited_After_Enter);
    EXPECT_EQ(Answer, C.Enter_Answers ? 1 : 2);
    EXPECT_EQ(Waited_After_Enter, !C.Enter_Answers);
    EXPECT_FALSE(Panel->Visible());
  }
  Btn("Btn_Pnl_Settings_Accept")->SetCaption("Do save");
  Read_Only_Settings = Saved_Read_Only;
}

// Where the accepting answer writes a file (the store panel, the batch update, the
// probe list, the profile times extracted), Enter in a one-line box is done with the
// box and takes the focus on to another control of the panel, and Enter outside a box
// presses nothing: the panel waits on either way. A panel whose accept writes nothing
// takes Enter in its box as its accept.
TEST_F(Panel_Keys, EnterNeverWritesAFile) {
  // What a button pressed by mistake would write beside the program goes to a
  // folder of the test's own.
  QTemporaryDir Beside;
  ASSERT_TRUE(Beside.isValid());
  struct TBeside_Kept {
    explicit TBeside_Kept(const String& D) {
      SetProgramDirectory(D);
      SetUserDataDirectory(D);
    }
    ~TBeside_Kept() {
      SetProgramDirectory("");
      SetUserDataDirectory("");
    }
  } Kept_Beside(Beside.path().toStdString());
  struct Case {
    const char* Panel;
    const char* Box;  // "": the window has the focus
    bool Enter_Answers;
  };
  for (const Case& C : {Case{"Pnl_Store", "Edit_Write_Dir_2", false}, Case{"Pnl_Store", "", false},
                        Case{"Pnl_Update_Files", "Edit_Src_Update_Files", false},
                        Case{"Pnl_Update_Files", "Edit_Dest_Update_Files", false},
                        Case{"Pnl_DADOR_Probes", "Edit_DADOR_Probe_Ref", false}, Case{"Pnl_DADOR_Probes", "", false},
                        Case{"Pnl_Extract_TBP_From_File", "", false},
                        Case{"Pnl_CompPro_Edit_Legende", "Edit_CompPro_Legende", true}}) {
    SCOPED_TRACE(String(C.Panel) + " " + C.Box);
    auto* Panel = Get<TNy_Panel>(C.Panel);
    ASSERT_NE(Panel, nullptr);
    TWinControl* Box = *C.Box ? Get<TEdit>(C.Box) : static_cast<TWinControl*>(Form);
    ASSERT_NE(Box, nullptr);
    bool Waited_After_Enter = false;
    TWinControl* Focus_After_Enter = nullptr;
    const int Answer = Enter_In_Panel(Panel, Box, Waited_After_Enter, &Focus_After_Enter);
    EXPECT_EQ(Answer, C.Enter_Answers ? 1 : 2);
    EXPECT_EQ(Waited_After_Enter, !C.Enter_Answers);
    if (*C.Box && !C.Enter_Answers) {
      EXPECT_NE(Focus_After_Enter, Box) << "the focus stayed in the box";
      bool In_Panel = false;
      for (TControl* P = Focus_After_Enter; P && !In_Panel; P = P->Parent()) In_Panel = P == Panel;
      EXPECT_TRUE(In_Panel) << "the focus left the panel";
    }
    EXPECT_FALSE(Panel->Visible());
  }
}

// The program's questions that lose data are asked as such: each caller's question,
// answered "Cancel" or "No", is seen while Services::Question_Loses_Data holds.
TEST_F(Panel_Keys, QuestionsThatLoseDataAreAskedAsSuch) {
  std::vector<std::pair<String, bool>> Asked;
  Services::Info.Show_Info = [&](const std::string&, const std::string& Msg1, const std::string&, const std::string&,
                                 const std::string&) {
    Asked.emplace_back(Msg1, Services::Question_Loses_Data());
    return 2;
  };
  // The custom probes put back to the defaults.
  EXPECT_EQ(MD_Compute::Probe_Editor_Recover_Defaults(), 1);
  // Leaving the beam-field tool with its slices not saved.
  const bool Saved_Done = Usf_Saved_Done;
  Usf_Saved_Done = false;
  EXPECT_EQ(Us_Field::Usf_Exit(), -1);
  Usf_Saved_Done = Saved_Done;
  // The recorder's clear and remove.
  EXPECT_EQ(Execute::Detail::Confirm("Warning", "This will remove all the data", "from memory"), 2);
  // A parameter changed with several blocks in memory.
  const Integer Saved_Block = No_Block, Saved_Nprf = Nprf, Saved_Channel = Current_Channel;
  Current_Channel = 1;
  if (Channels_Para_Fct.size() < Para_Block_Size) Channels_Para_Fct.resize(Para_Block_Size);
  Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
  No_Block = 2;
  Nprf = Nprf == 64 ? 32 : 64;
  EXPECT_EQ(Parameter::Check_Para_Change(), 4);  // "Cancel": 2 + 2
  No_Block = Saved_Block;
  Nprf = Saved_Nprf;
  Current_Channel = Saved_Channel;
  Exit_Panel = 0;
  EXPECT_EQ(Asked, (std::vector<std::pair<String, bool>>{{"All custom probes will be", true},
                                                        {"The current data has not been saved", true},
                                                        {"This will remove all the data", true},
                                                        {"All data profils contained in the memory will be", true}}));
}

}  // namespace
