// The pointer service: position, confinement, and the filter that keeps presses and
// moves inside the confinement.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/test_controls_app.h"

namespace {

class PointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    UseFakePointer(true);
    ClipCursor(nullptr);
  }
  void TearDown() override {
    ClipCursor(nullptr);
    UseFakePointer(false);
  }
};

TEST_F(PointerTest, PositionIsClampedIntoTheConfinement) {
  // Right and bottom edges are outside: (100, 100, 200, 150) holds x 100..199, y 100..149.
  const TRect Clip(100, 100, 200, 150);
  ASSERT_TRUE(ClipCursor(&Clip));
  struct Case {
    TPoint Asked, Expected;
  };
  const Case Cases[] = {
      {{150, 120}, {150, 120}}, {{50, 50}, {100, 100}},   {{250, 120}, {199, 120}},
      {{150, 200}, {150, 149}}, {{200, 150}, {199, 149}}, {{99, 149}, {100, 149}},
  };
  for (const Case& C : Cases) {
    SetCursorPos(C.Asked.X, C.Asked.Y);
    TPoint P;
    ASSERT_TRUE(GetCursorPos(&P));
    EXPECT_EQ(P, C.Expected) << C.Asked.X << "," << C.Asked.Y;
  }
  TRect R;
  ASSERT_TRUE(GetClipCursor(&R));
  EXPECT_EQ(R, Clip);
}

TEST_F(PointerTest, ConfiningMovesThePointerInsideAndTheSavedScreenRectFreesIt) {
  SetCursorPos(10, 10);
  TRect Saved;
  ASSERT_TRUE(GetClipCursor(&Saved));  // free: the whole screen
  const QRect Screen = QGuiApplication::primaryScreen()->virtualGeometry();
  EXPECT_EQ(Saved, TRect(Screen.left(), Screen.top(), Screen.left() + Screen.width(), Screen.top() + Screen.height()));

  const TRect Clip(300, 200, 310, 260);
  ClipCursor(&Clip);
  TPoint P;
  GetCursorPos(&P);
  EXPECT_EQ(P, TPoint(300, 200));

  ClipCursor(&Saved);  // given back as the system's code does
  SetCursorPos(5, 5);
  GetCursorPos(&P);
  EXPECT_EQ(P, TPoint(5, 5));
}

class PointerFormTest : public PointerTest {
 protected:
  void SetUp() override {
    PointerTest::SetUp();
    Form = new TForm(nullptr);
    Form->SetBounds(50, 50, 300, 200);
    Form->Show();
    Inside = new TCustomControl(Form);
    Inside->SetParent(Form);
    Inside->SetBounds(10, 10, 100, 100);
    Outside = new TCustomControl(Form);
    Outside->SetParent(Form);
    Outside->SetBounds(150, 10, 100, 100);
    for (TControl* C : {Inside, Outside})
      C->OnMouseDown = [this](TObject* S, TMouseButton, TShiftState, int, int) { Pressed.push_back(S); };
    Application->ProcessMessages();
  }
  void TearDown() override {
    delete Form;
    PointerTest::TearDown();
  }
  // As the window system reports it, and straight to the control's widget.
  void Send(TControl* C, QEvent::Type T, QPoint Local) {
    WindowMouse(C, T, T == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Local, Time += 1000);
    QWidget* W = C->Widget();
    Qt::MouseButtons Held = T == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
    QMouseEvent E(T, QPointF(Local), QPointF(Local), QPointF(W->mapToGlobal(Local)),
                  T == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Held, Qt::NoModifier);
    QApplication::sendEvent(W, &E);
  }
  int Time = 100000;
  TForm* Form = nullptr;
  TCustomControl* Inside = nullptr;
  TCustomControl* Outside = nullptr;
  std::vector<TObject*> Pressed;
};

TEST_F(PointerFormTest, PressOutsideTheConfinementReachesNoControl) {
  // Confined to the first control, as a modal panel confines the pointer to itself.
  const TPoint O = Inside->ClientOrigin();
  const TRect Clip(O.X, O.Y, O.X + Inside->Width(), O.Y + Inside->Height());
  ClipCursor(&Clip);
  for (QEvent::Type T : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick})
    Send(Outside, T, {20, 20});
  EXPECT_TRUE(Pressed.empty());
  Send(Inside, QEvent::MouseButtonPress, {20, 20});
  Send(Inside, QEvent::MouseButtonRelease, {20, 20});
  EXPECT_EQ(Pressed, (std::vector<TObject*>{Inside, Inside}));

  ClipCursor(nullptr);
  Pressed.clear();
  Send(Outside, QEvent::MouseButtonPress, {20, 20});
  EXPECT_EQ(Pressed, (std::vector<TObject*>{Outside, Outside}));
}

// Confined to a control, the confinement is the control's place at the time of each
// event: after its window moved, a press on it reaches it and one beside it does not.
TEST_F(PointerFormTest, ConfinementToAControlFollowsItsWindow) {
  ASSERT_TRUE(ClipCursorToControl(Inside));
  Form->SetBounds(Form->Left() + 200, Form->Top() + 150, Form->Width(), Form->Height());
  Application->ProcessMessages();
  TRect R;
  ASSERT_TRUE(GetClipCursor(&R));
  const TPoint O = Inside->ClientOrigin();
  EXPECT_EQ(R, TRect(O.X, O.Y, O.X + Inside->Width(), O.Y + Inside->Height()));
  Send(Outside, QEvent::MouseButtonPress, {20, 20});
  Send(Inside, QEvent::MouseButtonPress, {20, 20});
  Send(Inside, QEvent::MouseButtonRelease, {20, 20});
  EXPECT_EQ(Pressed, (std::vector<TObject*>{Inside, Inside}));
  // A plain rectangle replaces it; nullptr frees.
  const TRect Fixed(1, 2, 3, 4);
  ClipCursor(&Fixed);
  ASSERT_TRUE(GetClipCursor(&R));
  EXPECT_EQ(R, Fixed);
  ASSERT_TRUE(ClipCursorToControl(nullptr));
  Pressed.clear();
  Send(Outside, QEvent::MouseButtonPress, {20, 20});
  EXPECT_EQ(Pressed, (std::vector<TObject*>{Outside, Outside}));
}

TEST_F(PointerFormTest, MovesOutsideTheConfinementArriveClamped) {
  const TPoint O = Inside->ClientOrigin();
  const TRect Clip(O.X + 10, O.Y + 10, O.X + 40, O.Y + 30);  // client (10,10)..(39,29)
  ClipCursor(&Clip);
  std::vector<TPoint> Seen;
  Inside->OnMouseMove = [&](TObject*, TShiftState, int X, int Y) { Seen.push_back(TPoint(X, Y)); };
  Send(Inside, QEvent::MouseMove, {80, 5});
  EXPECT_EQ(Seen, (std::vector<TPoint>{TPoint(39, 10), TPoint(39, 10)}));
  TPoint P;
  GetCursorPos(&P);
  EXPECT_EQ(P, TPoint(O.X + 39, O.Y + 10));
  Seen.clear();
  Send(Inside, QEvent::MouseMove, {20, 20});
  EXPECT_EQ(Seen, (std::vector<TPoint>{TPoint(20, 20), TPoint(20, 20)}));
}


// Confined to a control with a second one kept within reach (the program's "Exit"
// beside a modal panel): presses land on both and on nothing else; the pointer may
// travel to the reachable control, but no further.
TEST_F(PointerFormTest, AControlKeptWithinReachTakesPressesWhileConfined) {
  auto* Reachable = new TCustomControl(Form);
  Reachable->SetParent(Form);
  Reachable->SetBounds(260, 150, 30, 20);
  Reachable->OnMouseDown = [this](TObject* S, TMouseButton, TShiftState, int, int) { Pressed.push_back(S); };
  Application->ProcessMessages();
  ASSERT_TRUE(ClipCursorToControl(Inside, Reachable));
  Send(Outside, QEvent::MouseButtonPress, {20, 20});
  EXPECT_TRUE(Pressed.empty()) << "a press outside both controls arrived";
  Send(Reachable, QEvent::MouseButtonPress, {5, 5});
  EXPECT_EQ(Pressed, (std::vector<TObject*>{Reachable, Reachable}));
  // The pointer goes as far as the reachable control's far corner, not past it.
  const TPoint R = Reachable->ClientOrigin();
  SetCursorPos(R.X + 100, R.Y + 100);
  TPoint P;
  GetCursorPos(&P);
  EXPECT_EQ(P, TPoint(R.X + 29, R.Y + 19));
  // A hidden reachable control is out of reach.
  Reachable->SetVisible(false);
  Pressed.clear();
  Send(Reachable, QEvent::MouseButtonPress, {5, 5});
  EXPECT_TRUE(Pressed.empty());
  // A plain confinement forgets it.
  Reachable->SetVisible(true);
  const TPoint O = Inside->ClientOrigin();
  const TRect Clip(O.X, O.Y, O.X + Inside->Width(), O.Y + Inside->Height());
  ClipCursor(&Clip);
  Send(Reachable, QEvent::MouseButtonPress, {5, 5});
  EXPECT_TRUE(Pressed.empty());
  ClipCursor(nullptr);
}

// While a control holds the pointer (a modal panel), Tab and Shift+Tab take the focus
// round its own controls, never to a control of the window behind it; once it lets
// go, the window keeps the focus.
TEST_F(PointerFormTest, TabGoesRoundTheConfiningControlsOwnControlsOnly) {
  auto Edit = [this](TWinControl* Parent, int Left, int Top) {
    auto* E = new TEdit(Form);
    E->SetParent(Parent);
    E->SetBounds(Left, Top, 40, 20);
    return E;
  };
  auto* Panel = new TCustomControl(Form);  // the confining control, holding two edit boxes
  Panel->SetParent(Form);
  Panel->SetBounds(10, 120, 200, 60);
  TEdit* Behind = Edit(Form, 240, 150);  // first of the window's tab order
  TEdit* First = Edit(Panel, 5, 5);
  TEdit* Second = Edit(Panel, 60, 5);
  Form->Widget()->activateWindow();
  Application->ProcessMessages();
  Behind->SetFocus();
  Application->ProcessMessages();
  ASSERT_EQ(QApplication::focusWidget(), Behind->Widget()) << "the window could not be given the focus";
  ASSERT_TRUE(ClipCursorToControl(Panel));
  auto Tab = [](bool Back) {
    QWidget* To = QApplication::focusWidget();
    EXPECT_NE(To, nullptr);
    if (!To) return;
    QKeyEvent E(QEvent::KeyPress, Back ? Qt::Key_Backtab : Qt::Key_Tab, Back ? Qt::ShiftModifier : Qt::NoModifier);
    QApplication::sendEvent(To, &E);
  };
  // From the window: the panel's first control, its second, round to the first.
  for (TEdit* Expected : {First, Second, First}) {
    Tab(false);
    EXPECT_EQ(QApplication::focusWidget(), Expected->Widget());
  }
  Tab(true);
  EXPECT_EQ(QApplication::focusWidget(), Second->Widget());
  Tab(true);
  EXPECT_EQ(QApplication::focusWidget(), First->Widget());
  ClipCursor(nullptr);
  Application->ProcessMessages();
  EXPECT_EQ(QApplication::focusWidget(), Form->Widget());
}

// While a control holds the pointer (a modal panel), a key for a control behind it
// (the window manager gave that control the focus back) reaches no control: the
// window takes the focus and sees the key with its own key handling.
TEST_F(PointerFormTest, KeyForAControlBehindThePanelGoesToTheWindow) {
  auto* Behind = new TEdit(Form);
  Behind->SetParent(Form);
  Behind->SetBounds(240, 150, 40, 20);
  std::vector<Word> Window_Keys, Behind_Keys;
  Form->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { Window_Keys.push_back(Key); };
  Behind->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { Behind_Keys.push_back(Key); };
  Form->Widget()->activateWindow();
  Application->ProcessMessages();
  ASSERT_TRUE(ClipCursorToControl(Inside));
  Behind->SetFocus();
  Application->ProcessMessages();
  ASSERT_EQ(QApplication::focusWidget(), Behind->Widget()) << "the window could not be given the focus";
  QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
  QApplication::sendEvent(Behind->Widget(), &Escape);
  EXPECT_EQ(Window_Keys, (std::vector<Word>{VK_ESCAPE}));
  EXPECT_TRUE(Behind_Keys.empty());
  EXPECT_EQ(QApplication::focusWidget(), Form->Widget());
  ClipCursor(nullptr);
}

}  // namespace
