// The message panel: layout of Pnl_Info as the operator window's form file gives it,
// answers, the nested loop, pointer confinement, window-close requests and notices.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTimer>
#include <QWidget>
#include <filesystem>

#include "state/Info.h"
#include "state/Services.h"
#include "test_panels_app.h"

using namespace Orva_Data;

namespace {

String Main_Form_File() {
  return (std::filesystem::path(ORVA_SOURCE_DIR) / "forms" / "Main_Scr.form").string();
}

// The message panel of the operator window's form file, and a panel of the window
// that a message may cover.
String Host_Text() {
  return "object Host: TForm\n  ClientWidth = 1000\n  ClientHeight = 700\n" +
         Form_File_Object(Main_Form_File(), "Pnl_Info") +
         "  object Pnl_Ask: TNy_Panel\n    Left = 40\n    Top = 40\n    Width = 200\n    Height = 100\n"
         "    Visible = False\n  end\nend\n";
}

// The window's button handlers: back to off, then the answer.
TFormBindings Info_Bindings() {
  TFormBindings B;
  B.RegisterHandler<void(TObject*)>("Btn_Pnl_Info_AcceptChange_State", [](TObject* S) {
    static_cast<TNy_Button*>(S)->SetStatus(Btn_Off);
    Exit_Panel = 1;
  });
  B.RegisterHandler<void(TObject*)>("Btn_Pnl_Info_CancelChange_State", [](TObject* S) {
    static_cast<TNy_Button*>(S)->SetStatus(Btn_Off);
    Exit_Panel = 2;
  });
  return B;
}

class InfoPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    Panels_Test_App();
    Panels_Reset_Globals();
    ASSERT_FALSE(Form_File_Object(Main_Form_File(), "Pnl_Info").empty());
    Host = Panels_Host(Host_Text(), Info_Bindings());
    Info::Set_Host_Form(Host.get());
    Pnl = Get<TNy_Panel>("Pnl_Info");
    Title = Get<TLabel>("Lbl_Info_Title");
    Msg1 = Get<TLabel>("Lbl_Info_Msg1");
    Msg2 = Get<TLabel>("Lbl_Info_Msg2");
    Accept = Get<TNy_Button>("Btn_Pnl_Info_Accept");
    Cancel = Get<TNy_Button>("Btn_Pnl_Info_Cancel");
    Free_Clip = Clip();
  }
  void TearDown() override {
    Panels_Reset_Globals();
    Info::Set_Host_Form(nullptr);
    Info::Set_Simul_Host_Form(nullptr);
    Services::Reset_All();
  }
  template <class T>
  T* Get(const char* Name) {
    auto* C = dynamic_cast<T*>(Host->FindComponent(Name));
    EXPECT_NE(C, nullptr) << Name;
    return C;
  }
  static int Caption_Width(TNy_Button* B, const String& Text) {
    TFont F;
    F.Assign(*B->Caption_Font());
    F.SetHeight(B->Caption_Height());
    return F.TextWidth(Text);
  }
  std::unique_ptr<TForm> Host;
  TNy_Panel* Pnl = nullptr;
  TLabel *Title = nullptr, *Msg1 = nullptr, *Msg2 = nullptr;
  TNy_Button *Accept = nullptr, *Cancel = nullptr;
  TRect Free_Clip;
};

TEST_F(InfoPanel, TheFormFilesPanelIs392By132AndHidden) {
  EXPECT_EQ(Pnl->Width(), 392);
  EXPECT_EQ(Pnl->Height(), 132);
  EXPECT_FALSE(Pnl->Visible());
}

// Layout while the panel waits, then the answer of the pressed button.
TEST_F(InfoPanel, LayoutAndAnswer) {
  struct Case {
    String Title, Msg1, Msg2, Cancel, Accept;
    bool Press_Accept, Through_Services;
    int Expected;
  };
  const Case Cases[] = {
      {"WARNING", "At least 2 channels must be selected", "", "", "Continue", true, true, 1},
      // Empty title and second line: only the first line and the buttons.
      {"", "Some parameters have been changes", "", "No", "Yes", false, false, 2},
      {"Warning", "No more blocks available", "Erase the last block or store all blocks?", "Erase last block",
       "Store all blocks", true, false, 1},
  };
  Info::Install_Services();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Msg1);
    bool Checked = false;
    Application->SetPumpHook([&](long Point) {
      if (Point != 1) return;
      Checked = true;
      EXPECT_TRUE(Pnl->Visible());
      EXPECT_TRUE(Show_Info_In_Progress);
      EXPECT_EQ(Exit_Panel, 0);
      // Lines: text width + 20, centred in the 392-pixel panel; tops 10, then each
      // 10 below the one above (the labels are 16 high: 10, 36, 62).
      const struct {
        TLabel* L;
        const String& Text;
        int Top;
      } Lines[] = {{Title, C.Title, 10}, {Msg1, C.Msg1, 36}, {Msg2, C.Msg2, 62}};
      for (const auto& L : Lines) {
        EXPECT_EQ(L.L->Visible(), !L.Text.empty()) << L.L->Name();
        EXPECT_EQ(L.L->Top(), L.Top) << L.L->Name();
        if (L.Text.empty()) continue;
        const int W = L.L->Font()->TextWidth(L.Text) + 20;
        EXPECT_EQ(L.L->Caption(), L.Text);
        EXPECT_EQ(L.L->Width(), W);
        EXPECT_EQ(L.L->Left(), (392 - W) / 2);
      }
      // Accept: right edge 10 from the panel's right edge, bottom 10 above its bottom
      // edge (25-pixel face: top 132 - 10 - 25 = 97); cancel 10 to its left.
      const int WA = Caption_Width(Accept, C.Accept) + 20;
      EXPECT_EQ(Accept->Width(), WA);
      EXPECT_EQ(Accept->Left(), 392 - 10 - WA);
      EXPECT_EQ(Accept->Top(), 97);
      EXPECT_EQ(Accept->Status(), Btn_Off);
      EXPECT_EQ(Cancel->Visible(), !C.Cancel.empty());
      if (!C.Cancel.empty()) {
        const int WC = Caption_Width(Cancel, C.Cancel) + 20;
        EXPECT_EQ(Cancel->Width(), WC);
        EXPECT_EQ(Cancel->Left(), Accept->Left() - 10 - WC);
        EXPECT_EQ(Cancel->Top(), 97);
      }
      EXPECT_TRUE(Confined_To(Pnl));
      EXPECT_EQ(Pointer(), Centre(Pnl));
      Press(C.Press_Accept ? Accept : Cancel);
    });
    const int R = C.Through_Services ? Services::Info.Show_Info(C.Title, C.Msg1, C.Msg2, C.Cancel, C.Accept)
                                     : Info::Show_Info(C.Title, C.Msg1, C.Msg2, C.Cancel, C.Accept);
    EXPECT_TRUE(Checked);
    EXPECT_EQ(R, C.Expected);
    EXPECT_FALSE(Pnl->Visible());
    EXPECT_FALSE(Show_Info_In_Progress);
    EXPECT_EQ(Clip(), Free_Clip);
    EXPECT_EQ(Accept->Status(), Btn_Off);
  }
}

// A line wider than the form's 392-pixel panel, the start-up's report of a damaged
// configuration file: the panel widens so that every line shows whole (10 pixels of
// margin at each side), stays centred in the window; the next short message has the
// form's width again.
TEST_F(InfoPanel, LongLineShowsWhole) {
  const String Long = "parameter out of range: setting 1, channel 1: Emitting power = 1234567";
  struct Case {
    String Msg1;
    int Width;  // 0: the text decides
  };
  for (const Case& C : {Case{Long, 0}, Case{"Line", 392}}) {
    SCOPED_TRACE(C.Msg1);
    bool Checked = false;
    Application->SetPumpHook([&](long) {
      Checked = true;
      const int Text_W = QFontMetrics(Msg1->Widget()->font()).horizontalAdvance(QString::fromStdString(C.Msg1));
      if (C.Width) EXPECT_EQ(Pnl->Width(), C.Width);
      else EXPECT_GE(Pnl->Width(), Text_W + 40);
      for (TLabel* L : {Title, Msg1, Msg2}) {
        EXPECT_GE(L->Left(), 10) << L->Name();
        EXPECT_LE(L->Left() + L->Width(), Pnl->Width() - 10) << L->Name();
      }
      EXPECT_GE(Msg1->Width(), Text_W);
      EXPECT_EQ(Pnl->Left(), Host->Width() / 2 - Pnl->Width() / 2);  // as the centred panel places itself
      EXPECT_EQ(Accept->Left() + Accept->Width(), Pnl->Width() - 10);
      Press(Accept);
    });
    EXPECT_EQ(Info::Show_Info("Configuration file error", C.Msg1, " the defaults are used for it", "", "Continue"), 1);
    EXPECT_TRUE(Checked);
  }
}

// The wait is a real nested loop: other handlers run, and a second message while
// the first is open is refused with 0 and leaves the first as it is.
TEST_F(InfoPanel, OtherHandlersRunWhileItWaits) {
  int Ticks = 0, Second = -1;
  // One after the other from the first message's wait: a handler asks for a second
  // message, then, posted by it, the operator answers the first.
  QTimer::singleShot(0, [&] {
    ++Ticks;
    Second = Info::Show_Info("Other", "Second message", "", "", "Continue");
    QTimer::singleShot(0, [&] { Press(Accept); });
  });
  EXPECT_EQ(Info::Show_Info("First", "First message", "", "", "Continue"), 1);
  EXPECT_EQ(Ticks, 1);
  EXPECT_EQ(Second, 0);
  EXPECT_EQ(Title->Caption(), "First");
}

// A window-close request ends the wait with 0, hides the panel and frees the
// pointer and the next message; made before the call, nothing is waited for.
TEST_F(InfoPanel, CloseRequestEndsTheWait) {
  for (const bool Before : {true, false}) {
    SCOPED_TRACE(Before);
    Execution_Code = Before ? 1 : 0;
    Application->SetPumpHook([](long) { Execution_Code = 1; });
    EXPECT_EQ(Info::Show_Info("WARNING", "Line", "", "Cancel", "Accept"), 0);
    EXPECT_EQ(Application->PumpPoints(), Before ? 0 : 1);
    EXPECT_FALSE(Pnl->Visible());
    EXPECT_FALSE(Show_Info_In_Progress);
    EXPECT_EQ(Clip(), Free_Clip);
  }
}

// A message without buttons is a notice: shown, not waited for, pointer left alone.
TEST_F(InfoPanel, NoticeStaysOnScreenWithoutWaiting) {
  Execution_Code = 1;
  EXPECT_EQ(Info::Show_Info("USB error detected", "ORVA will try to recover from USB error", "", "", ""), 0);
  EXPECT_TRUE(Pnl->Visible());
  EXPECT_FALSE(Accept->Visible());
  EXPECT_FALSE(Cancel->Visible());
  EXPECT_FALSE(Show_Info_In_Progress);
  EXPECT_EQ(Clip(), Free_Clip);
  // The next message replaces it; Hide_Info takes it off.
  Execution_Code = 0;
  Application->SetPumpHook([&](long) { Press(Accept); });
  EXPECT_EQ(Info::Show_Info("Recovery from error successfull", "The current block will be closed",
                            "and a new block will be created", "", "Continue"),
            1);
  Application->SetPumpHook(nullptr);
  Execution_Code = 1;
  Info::Show_Info("Notice", "Line", "", "", "");
  Info::Hide_Info();
  EXPECT_FALSE(Pnl->Visible());
}

// A notice that keeps a count: the first shows it, without a button or a wait; while
// it is on screen its second line follows the count. A message shown over it ends it
// there: the count goes on unseen, and End leaves the other message alone. After End
// the count starts again and the next one shows the notice again.
TEST_F(InfoPanel, CountedNoticeFollowsItsCountWhileOnScreen) {
  Info::Install_Services();
  Info::TCounted_Notice Notice("Damaged profiles refused", "First line",
                               [](int N) { return std::to_string(N) + " so far"; });
  EXPECT_FALSE(Notice.Shown());
  EXPECT_EQ(Notice.Add(), 1);
  EXPECT_TRUE(Pnl->Visible());
  EXPECT_TRUE(Notice.Shown());
  EXPECT_EQ(Title->Caption(), "Damaged profiles refused");
  EXPECT_EQ(Msg1->Caption(), "First line");
  EXPECT_EQ(Msg2->Caption(), "1 so far");
  EXPECT_FALSE(Accept->Visible());
  EXPECT_FALSE(Cancel->Visible());
  EXPECT_FALSE(Show_Info_In_Progress);
  EXPECT_EQ(Clip(), Free_Clip);
  EXPECT_EQ(Notice.Add(), 2);
  EXPECT_EQ(Msg2->Caption(), "2 so far");
  // Another message over it.
  Info::Show_Info("Other notice", "its line", "its second line", "", "");
  EXPECT_FALSE(Notice.Shown());
  EXPECT_EQ(Notice.Add(), 3);
  EXPECT_EQ(Title->Caption(), "Other notice");
  EXPECT_EQ(Msg2->Caption(), "its second line");
  Notice.End();
  EXPECT_EQ(Notice.Count(), 0);
  EXPECT_TRUE(Pnl->Visible()) << "the other message stays";
  // Told again from the start, then over.
  EXPECT_EQ(Notice.Add(), 1);
  EXPECT_EQ(Title->Caption(), "Damaged profiles refused");
  EXPECT_EQ(Msg2->Caption(), "1 so far");
  Notice.End();
  EXPECT_FALSE(Pnl->Visible());
  EXPECT_FALSE(Notice.Shown());
  // A second line that does not follow the count.
  Info::TCounted_Notice Fixed("No data from the instrument", "The acquisition goes on by itself",
                              String("as soon as profiles come again"));
  Fixed.Add();
  Fixed.Add();
  EXPECT_EQ(Fixed.Count(), 2);
  EXPECT_EQ(Msg2->Caption(), "as soon as profiles come again");
  Fixed.End();
  EXPECT_FALSE(Pnl->Visible());
}

// After a message shown above an open panel, that panel is in front again with the
// pointer confined to it, and its caller goes on waiting.
TEST_F(InfoPanel, PanelBelowGetsThePointerBack) {
  auto* Ask = Get<TNy_Panel>("Pnl_Ask");
  ASSERT_TRUE(Panels::Show_Panel(Ask));
  Application->SetPumpHook([&](long) {
    EXPECT_EQ(Previous_Mouse_Panel, Ask);
    EXPECT_TRUE(Confined_To(Pnl));
    Press(Accept);
  });
  EXPECT_EQ(Info::Show_Info("WARNING", "Line", "", "", "Continue"), 1);
  EXPECT_TRUE(Ask->Visible());
  EXPECT_TRUE(Confined_To(Ask));
  EXPECT_EQ(Pointer(), Centre(Ask));
  EXPECT_EQ(Exit_Panel, 0);
  Panels::Hide_Panel(Ask);
  EXPECT_EQ(Clip(), Free_Clip);
}

// The simulation window's twin uses that window's panel.
TEST_F(InfoPanel, SimulationWindowHasItsOwnPanel) {
  auto Simul = Panels_Host(Host_Text(), Info_Bindings());
  Info::Set_Simul_Host_Form(Simul.get());
  auto* Sim_Pnl = dynamic_cast<TNy_Panel*>(Simul->FindComponent("Pnl_Info"));
  auto* Sim_Cancel = dynamic_cast<TNy_Button*>(Simul->FindComponent("Btn_Pnl_Info_Cancel"));
  ASSERT_TRUE(Sim_Pnl && Sim_Cancel);
  Application->SetPumpHook([&](long) {
    EXPECT_TRUE(Sim_Pnl->Visible());
    EXPECT_FALSE(Pnl->Visible());
    Press(Sim_Cancel);
  });
  EXPECT_EQ(Info::Show_Simul_MD_Info("Simulation", "Line", "", "Cancel", "Accept"), 2);
}

}  // namespace
