// The application object: blocking waits, the idle handler, the scripted pump, forms'
// closing and modal loops, and the start-up chain inside the main loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/test_controls_app.h"

namespace {

// Pumps with HandleMessage until Done, or until a safety timer gives up (a broken
// pump must fail the test, not hang it). The safety is far beyond what a busy machine
// needs: a healthy pump ends the wait in milliseconds.
void WaitFor(const bool& Done, int SafetyMs = 60000) {
  bool GaveUp = false;
  QTimer Safety;
  Safety.setSingleShot(true);
  QObject::connect(&Safety, &QTimer::timeout, [&] { GaveUp = true; });
  Safety.start(SafetyMs);
  while (!Done && !GaveUp) Application->HandleMessage();
  EXPECT_FALSE(GaveUp) << "wait not ended";
}

// Pumps for a while (a timer ends it).
void PumpFor(int Ms) {
  bool Over = false;
  QTimer::singleShot(Ms, [&] { Over = true; });
  while (!Over) Application->HandleMessage();
}

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApp(); }
  void TearDown() override {
    Application->SetOnIdle(nullptr);
    Application->SetPumpHook(nullptr);
  }
};

// A wait on HandleMessage sleeps in the dispatcher: over a second's wait it makes a
// pass per event handled (the timer's, and a few of the system's), where a spinning
// wait makes one per turn, hundreds of thousands.
TEST_F(ApplicationTest, ModalWaitOnHandleMessageSleeps) {
  bool Ended = false;
  QTimer::singleShot(1000, [&] { Ended = true; });
  long Passes = 0;
  while (!Ended && Passes < 100000) {
    Application->HandleMessage();
    ++Passes;
  }
  EXPECT_TRUE(Ended) << "the timer did not end the wait in " << Passes << " passes";
  EXPECT_LT(Passes, 50) << "a one-second wait made " << Passes << " passes";
}

// A panel's wait that its script never answers: past the ceiling the failure is told
// once, and the wait ends by the pump's exception instead of spinning for ever; a
// script installed afterwards counts afresh.
TEST_F(ApplicationTest, AScriptedWaitNothingAnswersEndsAtTheCeiling) {
  int Told = 0;
  long Told_Points = 0;
  struct TKept {
    TApplication::TPumpCeiling Ceiling;
    ~TKept() { TApplication::SetPumpCeiling(std::move(Ceiling)); }
  } Kept{TApplication::SetPumpCeiling({50, [&](long Points) {
    ++Told;
    Told_Points = Points;
  }})};
  int ExitPanel = 0;
  long Last = 0;
  Application->SetPumpHook([&](long Point) { Last = Point; });
  // The wait has a bound of its own, far past the ceiling: a pump without its ceiling
  // fails here instead of spinning.
  constexpr long Own_Bound = 5000;
  bool Ended = false;
  long Passes = 0;
  try {
    while (ExitPanel == 0 && Passes < Own_Bound) {
      Application->HandleMessage();
      ++Passes;
    }
  } catch (const EPumpCeiling&) {
    Ended = true;
  }
  ASSERT_TRUE(Ended) << "the scripted wait made " << Passes << " passes and was not ended at the ceiling of 50";
  EXPECT_EQ(Last, 50);
  EXPECT_EQ(Told, 1);
  EXPECT_EQ(Told_Points, 50);
  EXPECT_THROW(Application->ProcessMessages(), EPumpCeiling);
  EXPECT_EQ(Told, 1);
  Application->SetPumpHook([&](long Point) {
    if (Point == 50) ExitPanel = 1;
  });
  Passes = 0;
  while (ExitPanel == 0 && Passes < Own_Bound) {
    Application->ProcessMessages();
    ++Passes;
  }
  EXPECT_EQ(ExitPanel, 1) << "the script installed afterwards did not count afresh";
  EXPECT_EQ(Told, 1);
  Application->SetPumpHook(nullptr);
}

TEST_F(ApplicationTest, ScriptedPumpPressesAButtonAtTheNthPoint) {
  int ExitPanel = 0;
  std::vector<long> Points;
  Application->SetPumpHook([&](long Point) {
    Points.push_back(Point);
    if (Point == 4) ExitPanel = 1;  // the operator presses "Continue"
  });
  // A modal panel's loop: pump until a button handler sets the exit code.
  while (ExitPanel == 0) Application->ProcessMessages();
  EXPECT_EQ(Points, (std::vector<long>{1, 2, 3, 4}));
  Application->HandleMessage();
  EXPECT_EQ(Application->PumpPoints(), 5);
  Application->SetPumpHook(nullptr);
  EXPECT_EQ(Application->PumpPoints(), 0);
}

TEST_F(ApplicationTest, ScriptedPumpEndsAModalForm) {
  TForm Dialog(nullptr);
  Application->SetPumpHook([&](long Point) {
    if (Point == 3) Dialog.SetModalResult(mrOk);
  });
  EXPECT_EQ(Dialog.ShowModal(), mrOk);
  EXPECT_EQ(Application->PumpPoints(), 3);
  EXPECT_FALSE(Dialog.Visible());
}

TEST_F(ApplicationTest, IdleRunsOnAnEmptyQueueAndStopsWhenRemoved) {
  int Handled = 0;
  for (int i = 0; i < 5; ++i) QMetaObject::invokeMethod(qApp, [&] { ++Handled; }, Qt::QueuedConnection);
  std::vector<int> SeenAtIdle;
  bool Ran = false;
  Application->SetOnIdle([&](TObject* Sender, bool& Done) {
    EXPECT_EQ(Sender, Application);
    EXPECT_TRUE(Done);
    SeenAtIdle.push_back(Handled);
    Ran = true;
  });
  WaitFor(Ran);
  ASSERT_FALSE(SeenAtIdle.empty());
  EXPECT_EQ(SeenAtIdle[0], 5);  // every posted event came first

  // Done left true: no new call without new events (a short wait brings one timer event).
  const std::size_t Calls = SeenAtIdle.size();
  PumpFor(100);
  EXPECT_LE(SeenAtIdle.size(), Calls + 2);

  Application->SetOnIdle(nullptr);
  const std::size_t AtRemoval = SeenAtIdle.size();
  for (int i = 0; i < 3; ++i) QMetaObject::invokeMethod(qApp, [&] { ++Handled; }, Qt::QueuedConnection);
  PumpFor(50);
  EXPECT_EQ(SeenAtIdle.size(), AtRemoval);
}

TEST_F(ApplicationTest, IdleAskingForMoreIsCalledAgainButNeverInsideProcessMessages) {
  int Calls = 0;
  Application->SetOnIdle([&](TObject*, bool& Done) {
    ++Calls;
    Done = false;  // call again
    if (Calls == 5) Application->SetOnIdle(nullptr);
  });
  for (int i = 0; i < 20; ++i) Application->ProcessMessages();
  EXPECT_EQ(Calls, 0);
  bool Five = false;
  QTimer Poll;
  QObject::connect(&Poll, &QTimer::timeout, [&] { Five = Calls >= 5; });
  Poll.start(1);
  WaitFor(Five);
  PumpFor(30);
  EXPECT_EQ(Calls, 5);
}

TEST_F(ApplicationTest, StartUpHandlerHandsOverToTheMeasurementLoop) {
  // The program's shape: the idle handler runs start-up, which installs the main
  // loop as the next idle handler; that loop pumps messages (and waits modally) until
  // a command ends it. Neither re-enters the other.
  std::vector<std::string> Log;
  int ExecutionCode = 0;
  bool Finished = false;
  TIdleEvent Measure = [&](TObject*, bool&) {
    Application->SetOnIdle(nullptr);
    Log.push_back("measure");
    QTimer::singleShot(20, [&] { ExecutionCode = 1; });  // the Exit button
    while (ExecutionCode == 0) Application->HandleMessage();
    Log.push_back("end");
    Finished = true;
  };
  Application->SetOnIdle([&](TObject*, bool&) {
    Application->SetOnIdle(nullptr);
    Log.push_back("init");
    Application->SetOnIdle(Measure);
    for (int i = 0; i < 3; ++i) Application->ProcessMessages();  // start-up pumps too
    Log.push_back("init done");
  });
  WaitFor(Finished);
  EXPECT_EQ(Log, (std::vector<std::string>{"init", "init done", "measure", "end"}));
}

TEST_F(ApplicationTest, FormCloseCanBeRefused) {
  TForm F(nullptr);
  F.Show();
  bool Allow = false;
  int Closes = 0;
  F.OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = Allow; };
  F.OnClose = [&](TObject*, TCloseAction&) { ++Closes; };
  F.Close();
  EXPECT_TRUE(F.Visible());
  EXPECT_EQ(Closes, 0);
  // The frame's close button takes the same road.
  QCloseEvent Frame;
  QApplication::sendEvent(F.Widget(), &Frame);
  EXPECT_TRUE(F.Widget()->isVisible());
  Allow = true;
  QApplication::sendEvent(F.Widget(), &Frame);
  EXPECT_EQ(Closes, 1);
  EXPECT_FALSE(F.Visible());
}

TEST_F(ApplicationTest, FormClientAreaCaptionAndBorder) {
  TForm F(nullptr);
  F.SetCaption("ORVA");
  F.SetClientWidth(1672);  // the operator window's designed client area
  F.SetClientHeight(911);
  F.Show();
  EXPECT_EQ(F.Widget()->windowTitle(), "ORVA");
  EXPECT_EQ(F.ClientWidth(), 1672);
  EXPECT_EQ(F.ClientHeight(), 911);
  EXPECT_EQ(F.ClientRect(), TRect(0, 0, 1672, 911));
  F.SetBorderStyle(bsNone);
  EXPECT_TRUE(F.Widget()->isVisible());  // a new border keeps the window shown
  EXPECT_EQ(F.ClientWidth(), 1672);
}

// The frame's buttons: without the system menu the window manager is offered no close
// function (no close box, no close key); the others stay; a new set keeps it shown.
TEST_F(ApplicationTest, FormBorderIconsWithoutTheCloseBox) {
  TForm F(nullptr);
  EXPECT_EQ(F.BorderIcons(), biSystemMenu | biMinimize | biMaximize);
  F.Show();
  F.SetBorderIcons(biMinimize | biMaximize);
  const Qt::WindowFlags W = F.Widget()->windowFlags();
  EXPECT_TRUE(F.Widget()->isVisible());
  EXPECT_FALSE(W & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(W & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(W & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(W & Qt::WindowTitleHint);
  // A border style set afterwards keeps the icons.
  F.SetBorderStyle(bsSingle);
  EXPECT_FALSE(F.Widget()->windowFlags() & Qt::WindowCloseButtonHint);
  F.SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
  EXPECT_FALSE(F.Widget()->windowFlags() & Qt::CustomizeWindowHint);
}

TEST_F(ApplicationTest, ModalFormEndsWithItsResultUnlessItsCloseIsRefused) {
  TForm Dialog(nullptr);
  int Queries = 0;
  // The two requests come one after the other from the modal loop itself: the result
  // first (its close refused), then, posted by the refusal, a close (accepted: cancel).
  Dialog.OnCloseQuery = [&](TObject*, bool& CanClose) {
    CanClose = ++Queries >= 2;
    if (Queries == 1) Application->PostCall([&] { Dialog.Close(); });
  };
  Application->PostCall([&] { Dialog.SetModalResult(mrOk); });
  EXPECT_EQ(Dialog.ShowModal(), mrCancel);
  EXPECT_EQ(Queries, 2);
  EXPECT_FALSE(Dialog.Widget()->isVisible());
}

TEST_F(ApplicationTest, ProcessMessagesRunsDeferredDeletes) {
  QPointer<QObject> Doomed = new QObject;
  Doomed->deleteLater();
  Application->ProcessMessages();
  EXPECT_TRUE(Doomed.isNull());
}

// The program's life in brief: create the main form, run, close the window from the
// frame while the measurement loop waits, end. Exits 0 when everything came in order.
[[noreturn]] void RunProgramAndExit() {
  EnsureApp();
  auto* Main = new TForm(nullptr);
  int ExecutionCode = 0;
  std::vector<std::string> Log;
  Main->OnCreate = [&](TObject*) { Log.push_back("create"); };
  Main->OnShow = [&](TObject*) { Log.push_back("show"); };
  Main->OnClose = [&](TObject*, TCloseAction&) {
    Log.push_back("close");
    ExecutionCode = 1;
  };
  Application->CreateForm(Main);
  Application->SetOnIdle([&](TObject*, bool&) {
    Application->SetOnIdle(nullptr);
    Log.push_back("loop");
    QTimer::singleShot(10, [&] {
      QCloseEvent Frame;
      QApplication::sendEvent(Main->Widget(), &Frame);
    });
    while (ExecutionCode == 0) Application->HandleMessage();
    Log.push_back(Application->Terminated() ? "terminated" : "running");
    Log.push_back(Main->Widget()->isVisible() ? "still shown" : "hidden");
  });
  Application->Run();
  const bool Ok = Application->MainForm() == nullptr &&
                  Log == std::vector<std::string>{"create", "show", "loop", "close", "terminated", "still shown"};
  std::exit(Ok ? 0 : 1);
}

TEST(ApplicationRun, MainFormCloseEndsTheProgramWhenItsLoopEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Run ends the program's life, so it runs in a child process.
  EXPECT_EXIT(RunProgramAndExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace

TEST_F(ApplicationTest, PostedCallRunsAfterTheCurrentHandlerEvenInsideTheIdleHandler) {
  // Inside the measurement loop (an idle handler that does not return) a posted call
  // still runs, once, after the handler that posted it.
  std::vector<std::string> Log;
  bool Finished = false;
  Application->SetOnIdle([&](TObject*, bool&) {
    Application->SetOnIdle(nullptr);
    Log.push_back("loop");
    Application->PostCall([&] { Log.push_back("posted"); });
    Log.push_back("posted it");
    bool Seen = false;
    QTimer::singleShot(50, [&] { Seen = true; });
    while (!Seen) Application->HandleMessage();
    Finished = true;
  });
  WaitFor(Finished);
  EXPECT_EQ(Log, (std::vector<std::string>{"loop", "posted it", "posted"}));
  // With a scripted pump: at the next pump point, before the script.
  Log.clear();
  Application->SetPumpHook([&](long) { Log.push_back("pump"); });
  Application->PostCall([&] { Log.push_back("posted"); });
  Application->ProcessMessages();
  Application->ProcessMessages();
  EXPECT_EQ(Log, (std::vector<std::string>{"posted", "pump", "pump"}));
}

#if defined(__x86_64__) && defined(__GNUC__)
#include <QLabel>
#include <QPainter>
#include <cpuid.h>

namespace {

// Whether the processor reports which parts of the vector state are in use (xgetbv
// with ecx = 1) and has AVX.
bool Vector_State_Readable() {
  unsigned a, b, c, d;
  if (!__builtin_cpu_supports("avx") || !__get_cpuid_count(0xD, 1, &a, &b, &c, &d)) return false;
  return (a & 4) != 0;
}

// The upper halves of the AVX registers are in use (bit 2 of the in-use mask).
bool Upper_Halves_In_Use() {
  unsigned Lo, Hi;
  asm volatile("xgetbv" : "=a"(Lo), "=d"(Hi) : "c"(1));
  return (Lo & 4) != 0;
}

}  // namespace

// Qt's drawing leaves the upper halves of the AVX registers in use, after which the C
// library's SSE code (sin, cos, exp of the emulation) runs ten times slower; the
// application clears them when control comes back from Qt (after the pump, at the
// entry of every handler).
TEST(ApplicationVectorState, QtsDrawingLeavesTheUpperHalvesInUseUntilCleared) {
  EnsureApp();
  if (!Vector_State_Readable()) GTEST_SKIP() << "no AVX, or its state cannot be read";
  QLabel L("a label drawn by Qt");
  L.resize(300, 40);
  L.show();
  for (int i = 0; i < 3; ++i) {
    QImage I(640, 480, QImage::Format_RGB32);
    QPainter(&I).fillRect(0, 0, 640, 480, QColor(10 * i, 20, 30));
    L.setText(QString::number(i));
    L.repaint();
    if (!Upper_Halves_In_Use()) GTEST_SKIP() << "Qt's drawing left the vector unit clean here";
    ClearUpperVectorState();
    EXPECT_FALSE(Upper_Halves_In_Use()) << i;
  }
}
#endif
