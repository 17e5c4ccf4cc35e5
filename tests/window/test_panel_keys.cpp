// Escape and Enter in a panel of the operator window waiting for its answer: Escape
// is the panel's cancel, Enter its default button, alike in every panel; a value box
// keeps Enter to confirm its number, a text box to start a new line.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <functional>

#include "files/RW_Settings.h"
#include "pack/Ny_Value_Button.h"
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

// The store panel: Enter in the file name is "Do store" (here refused: no name),
// Enter in the comment a new line, Escape its "Cancel".
TEST_F(Panel_Keys, StorePanelEnterStoresEscapeCancels) {
  auto* Panel = Get<TNy_Panel>("Pnl_Store");
  auto* Name = Get<TEdit>("Edit_Filename_Save");
  auto* Comment = Get<TMemo>("Memo_Comments");
  ASSERT_TRUE(Panel && Name && Comment);
  Last_Used_FileName = "";
  std::size_t After_Comment = 99;
  const int Answer = Run(Panel,
                         {[&] { Key(Comment, Qt::Key_Return, '\r'); },
                          [&] {
                            After_Comment = Messages.size();
                            Key(Name, Qt::Key_Return, '\r');
                          },
                          [&] { Key(Name, Qt::Key_Escape, 27); }},
                         [] { return RW_Settings::Store_Measure_Settings(); });
  EXPECT_EQ(After_Comment, 0u) << "Enter in the comment stored";
  ASSERT_EQ(Messages.size(), 1u) << "Enter in the file name did not store";
  EXPECT_EQ(Messages[0].Msg1, "No file name introduced");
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

}  // namespace
