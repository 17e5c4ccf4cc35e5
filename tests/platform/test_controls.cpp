// Controls: ownership, painting outside Qt's paint event, mouse and key events, and
// code writes that fire nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/test_controls_app.h"

namespace {

// Handles everything pending, the posted paints included.
void Settle() {
  for (int i = 0; i < 5; ++i) Application->ProcessMessages();
}

// An owner-drawn control whose Paint lays itself out, as the system's buttons do: it
// sets its own size and its child's place, and asks for a repaint on the way.
class TSelfSizing : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  int Paints = 0;
  int LayoutWidth = 50, LayoutHeight = 20;
  TControl* Child = nullptr;

 protected:
  void Paint() override {
    ++Paints;
    SetBounds(Left(), Top(), LayoutWidth, LayoutHeight);
    if (Child) Child->SetBounds(2, 2, LayoutWidth - 4, LayoutHeight - 4);
    Image().fill(qRgb(0, 0, 255));
    Repaint();     // nested: ignored
    Invalidate();  // during Paint: dropped
  }
};

// The smallest edit box: a QLineEdit as a windowed control.
class TTinyEdit : public TWinControl {
 public:
  explicit TTinyEdit(TComponent* AOwner) : TWinControl(AOwner) {
    FEdit = new QLineEdit;
    SetWidget(FEdit);
  }
  String Text() const { return FEdit->text().toStdString(); }
  QLineEdit* Edit() const { return FEdit; }

 private:
  QLineEdit* FEdit;
};

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    Form = new TForm(nullptr);
    Form->SetBounds(100, 100, 400, 300);
    Form->Show();
    Settle();
  }
  void TearDown() override {
    delete Form;
    Settle();
  }
  // A control of the form, placed in Parent (the form when none).
  template <class C>
  C* Add(int L, int T, int W, int H, TWinControl* Parent = nullptr) {
    auto* Ctl = new C(Form);
    Ctl->SetParent(Parent ? Parent : Form);
    Ctl->SetBounds(L, T, W, H);
    return Ctl;
  }
  TForm* Form = nullptr;
};

void SendMouse(TControl* C, QEvent::Type T, Qt::MouseButton B, QPoint Local, Qt::KeyboardModifiers M = {}) {
  QWidget* W = C->Widget();
  Qt::MouseButtons Held = (T == QEvent::MouseButtonRelease || T == QEvent::MouseMove) ? Qt::NoButton : Qt::MouseButtons(B);
  QMouseEvent E(T, QPointF(Local), QPointF(Local), QPointF(W->mapToGlobal(Local)), B, Held, M);
  QApplication::sendEvent(W, &E);
}

void SendKey(QWidget* W, int Key, const QString& Text, Qt::KeyboardModifiers M = {}) {
  QKeyEvent Down(QEvent::KeyPress, Key, M, Text);
  QApplication::sendEvent(W, &Down);
  QKeyEvent Up(QEvent::KeyRelease, Key, M, Text);
  QApplication::sendEvent(W, &Up);
}

TEST(Components, OwnerFreesOwnedAndFindsByNameWithoutCase) {
  EnsureApp();
  int Freed = 0;
  struct TCounted : TComponent {
    TCounted(TComponent* O, int* N) : TComponent(O), Count(N) {}
    ~TCounted() override { ++*Count; }
    int* Count;
  };
  auto* Owner = new TComponent(nullptr);
  for (int i = 1; i <= 3; ++i) (new TCounted(Owner, &Freed))->SetName("Btn_Add_Cursor" + std::to_string(i));
  EXPECT_EQ(Owner->ComponentCount(), 3);
  // A name built at run time, spelled with another case.
  ASSERT_NE(Owner->FindComponent("btn_add_CURSOR" + std::to_string(2)), nullptr);
  EXPECT_EQ(Owner->FindComponent("BTN_ADD_CURSOR2")->Name(), "Btn_Add_Cursor2");
  EXPECT_EQ(Owner->FindComponent("Btn_Add_Cursor4"), nullptr);
  EXPECT_EQ(Owner->FindComponent(""), nullptr);
  delete Owner->Components(0);  // freed early: leaves its owner's list
  EXPECT_EQ(Owner->ComponentCount(), 2);
  delete Owner;
  EXPECT_EQ(Freed, 3);
}

TEST_F(ControlsTest, ParentFreesChildControlsOwnedElsewhere) {
  auto* Panel = new TWinControl(Form);
  Panel->SetParent(Form);
  auto* Child = new TWinControl(Form);
  Child->SetName("Child");
  Child->SetParent(Panel);
  EXPECT_EQ(Panel->ControlCount(), 1);
  EXPECT_EQ(Form->ComponentCount(), 2);
  Panel->SetParent(Child);  // a loop: refused
  EXPECT_EQ(Panel->Parent(), Form);
  delete Panel;
  EXPECT_EQ(Form->ComponentCount(), 0);
  EXPECT_EQ(Form->FindComponent("Child"), nullptr);
}

TEST_F(ControlsTest, PaintThatResizesItselfRunsOnceAndInvalidatesCoalesce) {
  auto* C = Add<TSelfSizing>(10, 10, 100, 100);
  Settle();
  EXPECT_EQ(C->Paints, 1);
  EXPECT_EQ(C->Width(), 50);
  EXPECT_EQ(C->Height(), 20);
  EXPECT_EQ(C->Image().size(), QSize(50, 20));
  EXPECT_EQ(C->Image().format(), QImage::Format_RGB32);

  for (int i = 0; i < 5; ++i) C->Invalidate();
  EXPECT_TRUE(C->PaintPending());
  EXPECT_EQ(C->Paints, 1);  // posted, not run
  Settle();
  EXPECT_EQ(C->Paints, 2);

  C->Repaint();  // at once
  EXPECT_EQ(C->Paints, 3);
  C->Update();
  EXPECT_EQ(C->Paints, 4);
  Settle();
  EXPECT_EQ(C->Paints, 4);  // nothing left behind
}

TEST_F(ControlsTest, HiddenControlPaintsWhenShown) {
  auto* C = new TSelfSizing(Form);
  C->SetVisible(false);
  C->SetParent(Form);
  C->Invalidate();
  C->Repaint();
  Settle();
  EXPECT_EQ(C->Paints, 0);
  C->Show();
  Settle();
  EXPECT_EQ(C->Paints, 1);
}

TEST_F(ControlsTest, ImageFollowsSizeKeepingItsContent) {
  auto* C = new TCustomControl(Form);
  C->SetParent(Form);
  C->SetColor(clYellow);
  C->SetBounds(0, 0, 10, 10);
  ASSERT_EQ(C->Image().size(), QSize(10, 10));
  C->Image().setPixel(3, 4, qRgb(1, 2, 3));
  C->SetBounds(0, 0, 20, 15);
  EXPECT_EQ(C->Image().size(), QSize(20, 15));
  EXPECT_EQ(C->Image().pixel(3, 4), qRgb(1, 2, 3));
  // The new part takes the control's colour: yellow $0000FFFF is RGB (255, 255, 0).
  EXPECT_EQ(C->Image().pixel(19, 14), qRgb(255, 255, 0));
}

// Pumps the events until the interval between two copies to the screen is over.
void PumpPastOneCopy() {
  bool Over = false;
  QTimer::singleShot(60, [&] { Over = true; });
  while (!Over) Application->HandleMessage();
  Settle();
}

TEST_F(ControlsTest, BlitsAreMergedHoweverOftenTheImageChanges) {
  auto* C = Add<TCustomControl>(0, 0, 30, 30);
  Settle();
  struct TPaintCounter : QObject {
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* E) override {
      if (E->type() == QEvent::Paint) ++Paints;
      return false;
    }
  } Counter;
  C->Widget()->installEventFilter(&Counter);
  for (int i = 0; i < 200; ++i) C->RequestBlit();
  // A copy may wait for the rest of the interval since the last one: the copy awaited
  // (a minute at most), then well past another interval, no second one.
  bool Over = false;
  QTimer::singleShot(60000, [&] { Over = true; });
  while (Counter.Paints == 0 && !Over) Application->HandleMessage();
  PumpPastOneCopy();
  EXPECT_EQ(Counter.Paints, 1);
  C->Widget()->removeEventFilter(&Counter);
}

// A control that holds its drawing back for the screen, as the profile plots do: each
// change notes a new polyline; the drawing erases the old one in the ground colour and
// draws the new one.
class TDeferredLines : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  void Change(std::vector<TPoint> Points) {
    FNext = std::move(Points);
    DeferDrawing();
  }

 protected:
  void DrawDeferred() override {
    TCanvas* C = Canvas();
    C->Pen()->SetColor(clBlack);
    C->Polyline(FDrawn);
    C->Pen()->SetColor(clYellow);
    C->Polyline(FNext);
    FDrawn = FNext;
  }

 private:
  std::vector<TPoint> FDrawn, FNext;
};

// Records the regions the system asks a widget to paint.
struct TPaintRegions : QObject {
  QRegion Painted;
  bool eventFilter(QObject*, QEvent* E) override {
    if (E->type() == QEvent::Paint) Painted |= static_cast<QPaintEvent*>(E)->region();
    return false;
  }
};

TEST_F(ControlsTest, ACanvasDrawingCopiesOnlyItsPartToTheScreen) {
  auto* C = Add<TCustomControl>(10, 10, 300, 200);
  C->SetColor(clBlack);
  Settle();
  PumpPastOneCopy();
  TPaintRegions Regions;
  C->Widget()->installEventFilter(&Regions);
  // A 1-pixel line from (20, 20) to (40, 25): its pixels lie in x 20..39, y 20..25;
  // what is copied may hold a pen's width more on every side, no more.
  C->Canvas()->Pen()->SetColor(clWhite);
  C->Canvas()->MoveTo(20, 20);
  C->Canvas()->LineTo(40, 25);
  // The copy awaited (a minute at most), then the events of one more interval.
  bool Over = false;
  QTimer::singleShot(60000, [&] { Over = true; });
  while (Regions.Painted.isEmpty() && !Over) Application->HandleMessage();
  PumpPastOneCopy();
  C->Widget()->removeEventFilter(&Regions);
  EXPECT_FALSE(Regions.Painted.isEmpty());
  EXPECT_TRUE(QRect(QPoint(19, 19), QPoint(41, 26)).contains(Regions.Painted.boundingRect()))
      << "copied " << Regions.Painted.boundingRect().width() << " x " << Regions.Painted.boundingRect().height();
}

// Whatever part each copy takes, the screen ends up showing the image: curves drawn
// at the screen's pace over each other, a text and a whole repaint between them.
TEST_F(ControlsTest, TheScreenShowsTheImageWhicheverPartsWereDrawn) {
  auto* C = Add<TDeferredLines>(10, 10, 300, 200);
  C->SetColor(clBlack);
  Settle();
  unsigned Seed = 12345;
  auto Next = [&](int Max) {
    Seed = Seed * 1664525u + 1013904223u;
    return static_cast<int>((Seed >> 8) % static_cast<unsigned>(Max));
  };
  for (int Step = 0; Step < 30; ++Step) {
    std::vector<TPoint> P;
    const int Base = Next(180);
    for (int X = 0; X < 300; X += 3) P.emplace_back(X, Base + Next(20));
    C->Change(std::move(P));
    if (Step == 10) C->Canvas()->TextOut(100, 100, "Velocity");
    if (Step == 20) C->Repaint();
    if (Step % 3 == 0) PumpPastOneCopy(); else Settle();
  }
  // The last copy may come late on a busy machine: the screen is looked at after each
  // interval until it shows the image, 1000 intervals at most.
  QWidget* Top = C->Widget()->window();
  const QImage& Img = C->Image();
  int Differ = -1;
  for (int Look = 0; Look < 1000 && Differ != 0; ++Look) {
    PumpPastOneCopy();
    const QImage Screen = Top->screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint At = C->Widget()->mapToGlobal(QPoint(0, 0));
    const QImage Shown = Screen.copy(QRect(At, QSize(300, 200)));
    ASSERT_EQ(Shown.size(), QSize(300, 200));
    Differ = 0;
    for (int Y = 0; Y < 200; ++Y)
      for (int X = 0; X < 300; ++X) Differ += Shown.pixel(X, Y) != Img.pixel(X, Y);
  }
  EXPECT_EQ(Differ, 0);
}

// A copy shows the drawing as it stood when the copy was asked for, even when the
// image has changed again before the system paints: a profile plot that receives its
// next curve (and draws it, erasing the last) between the copy being asked for and
// the paint must not show the last curve erased and the new one not yet copied, for
// then a curve moving from profile to profile would never be seen. Lines of 300
// pixels: row 20, then row 60; while the paint of row 60 is on its way, row 100 is
// drawn. Right after that paint the screen shows row 60 (the copy asked for); the
// next copy then shows row 100.
TEST_F(ControlsTest, ACopyShowsTheDrawingItWasAskedForWhateverCameSince) {
  auto* C = Add<TDeferredLines>(10, 10, 300, 200);
  C->SetColor(clBlack);
  Settle();
  auto Row = [](int Y) {
    std::vector<TPoint> P;
    for (int X = 0; X <= 299; X += 3) P.emplace_back(X, Y);
    return P;
  };
  QWidget* Top = C->Widget()->window();
  // Yellow pixels of row Y on the screen, columns 0..298 (the line covers 0..296 at
  // least: its last point, 297, may stay unwritten).
  auto Yellow_On_Screen = [&](int Y) {
    const QImage Screen = Top->screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint At = C->Widget()->mapToGlobal(QPoint(0, Y));
    int N = 0;
    for (int X = 0; X < 299; ++X) N += (Screen.pixel(At.x() + X, At.y()) & 0xFFFFFF) == 0xFFFF00;
    return N;
  };
  auto Wait_Until = [](const std::function<bool()>& Done) {
    for (int Look = 0; Look < 1000 && !Done(); ++Look) PumpPastOneCopy();
    return Done();
  };
  C->Change(Row(20));
  ASSERT_TRUE(Wait_Until([&] { return Yellow_On_Screen(20) >= 297; }));
  // The next paint of the control: row 100 comes (and is drawn) just before it.
  struct TBefore_Paint : QObject {
    std::function<void()> Act;
    bool Painted = false;
    bool eventFilter(QObject*, QEvent* E) override {
      if (E->type() == QEvent::Paint && !Painted) {
        Painted = true;
        Act();
      }
      return false;
    }
  } Before;
  Before.Act = [&] {
    C->Change(Row(100));
    C->Image();  // drawn now, as a look at the image or a drawing on the canvas does
  };
  C->Widget()->installEventFilter(&Before);
  C->Change(Row(60));
  bool Over = false;
  QTimer::singleShot(60000, [&] { Over = true; });
  while (!Before.Painted && !Over) Application->HandleMessage();
  C->Widget()->removeEventFilter(&Before);
  ASSERT_TRUE(Before.Painted);
  EXPECT_GE(Yellow_On_Screen(60), 297) << "the paint copied parts of a later drawing: the curve it was for is gone";
  EXPECT_EQ(Yellow_On_Screen(20), 0);
  EXPECT_TRUE(Wait_Until([&] { return Yellow_On_Screen(100) >= 297 && Yellow_On_Screen(60) == 0; }));
}

TEST_F(ControlsTest, SelfSizingPaintKeepsTheEditBoxTyping) {
  auto* Button = new TSelfSizing(Form);
  Button->SetParent(Form);
  Button->LayoutWidth = 120;
  Button->LayoutHeight = 30;
  auto* Edit = new TTinyEdit(Form);
  Edit->SetParent(Button);
  Button->Child = Edit;
  Settle();
  Edit->SetFocus();
  const char* Typed = "12.5";
  for (const char* P = Typed; *P; ++P) {
    SendKey(Edit->Edit(), *P == '.' ? int(Qt::Key_Period) : Qt::Key_0 + (*P - '0'), QString(QChar(*P)));
    Button->LayoutWidth += 3;  // every paint resizes the button and moves the edit box
    Button->Invalidate();
    Settle();
    Button->Repaint();
  }
  EXPECT_EQ(Edit->Text(), "12.5");
  EXPECT_EQ(Edit->Width(), Button->Width() - 4);
  EXPECT_EQ(Button->Paints, 9);
}

TEST_F(ControlsTest, KeysReachTheFormFirstWithKeyPreviewAndHandlersFilterCharacters) {
  auto* Edit = new TTinyEdit(Form);
  Edit->SetParent(Form);
  Form->SetKeyPreview(true);
  std::vector<std::string> Log;
  Form->OnKeyDown = [&](TObject*, Word& K, TShiftState S) {
    Log.push_back("form down " + std::to_string(K) + ((S & ssShift) ? " shift" : ""));
  };
  Form->OnKeyPress = [&](TObject*, char& K) {
    Log.push_back(std::string("form press ") + K);
    if (K == 'x') K = 0;  // swallowed
  };
  Edit->OnKeyDown = [&](TObject*, Word& K, TShiftState) { Log.push_back("edit down " + std::to_string(K)); };
  Edit->OnKeyPress = [&](TObject*, char& K) {
    if (K == 'a') K = 'b';  // replaced
  };

  SendKey(Edit->Edit(), Qt::Key_5, "5");
  SendKey(Edit->Edit(), Qt::Key_X, "x");
  SendKey(Edit->Edit(), Qt::Key_A, "a");
  SendKey(Edit->Edit(), Qt::Key_Up, "", Qt::ShiftModifier);
  const std::vector<std::string> Expected = {
      "form down 53", "edit down 53", "form press 5",     // '5' = 53
      "form down 88", "edit down 88", "form press x",     // 'X' = 88, character dropped
      "form down 65", "edit down 65", "form press a",     // 'A' = 65, character replaced
      "form down 38 shift", "edit down 38"};              // VK_UP: the edit ignores it, the form
                                                          // does not see it a second time
  EXPECT_EQ(Log, Expected);
  EXPECT_EQ(Edit->Text(), "5b");
}

TEST_F(ControlsTest, FocusMovesReportExitThenEnter) {
  auto* First = new TTinyEdit(Form);
  First->SetParent(Form);
  auto* Second = new TTinyEdit(Form);
  Second->SetParent(Form);
  Second->SetTop(40);
  QApplication::setActiveWindow(Form->Widget());
  Settle();
  std::vector<std::string> Log;
  First->OnEnter = [&](TObject*) { Log.push_back("first enter"); };
  First->OnExit = [&](TObject*) { Log.push_back("first exit"); };
  Second->OnEnter = [&](TObject*) { Log.push_back("second enter"); };
  First->SetFocus();
  Settle();
  ASSERT_TRUE(First->Focused());
  Second->SetFocus();
  Settle();
  EXPECT_TRUE(Second->Focused());
  EXPECT_FALSE(First->Focused());
  EXPECT_EQ(Log, (std::vector<std::string>{"first enter", "first exit", "second enter"}));
}

TEST(VirtualKeys, QtKeysGiveTheSystemsCodes) {
  struct Case {
    int Key;
    Qt::KeyboardModifiers Mods;
    Word Expected;
  };
  const Case Cases[] = {
      {Qt::Key_A, {}, 65},          {Qt::Key_Z, {}, 90},         {Qt::Key_0, {}, 48},
      {Qt::Key_7, Qt::KeypadModifier, 103},                       {Qt::Key_Return, {}, VK_RETURN},
      {Qt::Key_Enter, Qt::KeypadModifier, 13},                    {Qt::Key_Escape, {}, 27},
      {Qt::Key_Space, {}, 32},      {Qt::Key_Up, {}, 38},        {Qt::Key_Down, {}, 40},
      {Qt::Key_F1, {}, 112},        {Qt::Key_F12, {}, 123},      {Qt::Key_Delete, {}, 46},
      {Qt::Key_Backspace, {}, 8},   {Qt::Key_PageUp, {}, 33},    {Qt::Key_Minus, Qt::KeypadModifier, 109},
      {Qt::Key_unknown, {}, 0},
  };
  for (const Case& C : Cases) EXPECT_EQ(VirtualKeyFromQt(C.Key, C.Mods), C.Expected) << "Qt key " << C.Key;
  EXPECT_EQ(ShiftStateFromQt(Qt::ShiftModifier | Qt::ControlModifier, Qt::LeftButton | Qt::RightButton),
            TShiftState(ssShift | ssCtrl | ssLeft | ssRight));
}

// The mouse, as the window system reports it: each row sends a sequence of events
// and expects the dispatch order.
TEST_F(ControlsTest, MouseSequencesGiveTheSystemsEvents) {
  auto* C = Add<TCustomControl>(20, 20, 60, 40);
  Settle();
  std::vector<std::string> Log;
  auto Btn = [](TMouseButton B) { return B == mbLeft ? "L" : B == mbRight ? "R" : "M"; };
  C->OnMouseDown = [&](TObject*, TMouseButton B, TShiftState S, int X, int Y) {
    Log.push_back(std::string("down ") + Btn(B) + ((S & ssDouble) ? " double" : "") + " " + std::to_string(X) +
                  "," + std::to_string(Y));
  };
  C->OnMouseUp = [&](TObject*, TMouseButton B, TShiftState, int, int) { Log.push_back(std::string("up ") + Btn(B)); };
  C->OnClick = [&](TObject*) { Log.push_back("click"); };
  C->OnDblClick = [&](TObject*) { Log.push_back("dblclick"); };
  C->OnMouseMove = [&](TObject*, TShiftState S, int X, int Y) {
    Log.push_back("move " + std::to_string(X) + "," + std::to_string(Y) + ((S & ssShift) ? " shift" : ""));
  };

  using T = QEvent::Type;
  struct Ev {
    T Type;
    Qt::MouseButton B;
    QPoint P;
  };
  struct Row {
    const char* Name;
    std::vector<Ev> Events;
    std::vector<std::string> Expected;
  };
  const Row Rows[] = {
      {"click",
       {{T::MouseButtonPress, Qt::LeftButton, {5, 6}}, {T::MouseButtonRelease, Qt::LeftButton, {5, 6}}},
       {"down L 5,6", "click", "up L"}},
      {"double click: the second press is the double click",
       {{T::MouseButtonPress, Qt::LeftButton, {5, 6}},
        {T::MouseButtonRelease, Qt::LeftButton, {5, 6}},
        {T::MouseButtonPress, Qt::LeftButton, {5, 6}},
        {T::MouseButtonRelease, Qt::LeftButton, {5, 6}}},
       {"down L 5,6", "click", "up L", "dblclick", "down L double 5,6", "up L"}},
      {"released outside: no click",
       {{T::MouseButtonPress, Qt::LeftButton, {5, 6}},
        {T::MouseMove, Qt::NoButton, {70, 6}},
        {T::MouseButtonRelease, Qt::LeftButton, {70, 6}}},
       {"down L 5,6", "move 70,6", "up L"}},
      {"right button: no click",
       {{T::MouseButtonPress, Qt::RightButton, {1, 2}}, {T::MouseButtonRelease, Qt::RightButton, {1, 2}}},
       {"down R 1,2", "up R"}},
  };
  int Time = 10000;
  for (const Row& R : Rows) {
    Log.clear();
    WindowMouse(C, T::MouseMove, Qt::NoButton, R.Events[0].P, Time);
    Log.clear();
    for (const Ev& E : R.Events) WindowMouse(C, E.Type, E.B, E.P, Time += 20);
    EXPECT_EQ(Log, R.Expected) << R.Name;
    Time += 5000;  // no double click across rows
  }
  Log.clear();
  SendMouse(C, T::MouseMove, Qt::NoButton, {1, 1}, Qt::ShiftModifier);
  EXPECT_EQ(Log, std::vector<std::string>{"move 1,1 shift"});
}

// A disabled control, or a control inside a disabled panel, takes no click: the
// system sends no mouse input to it. Enabled again, it clicks.
TEST_F(ControlsTest, DisabledControlsTakeNoMouseInput) {
  auto* Panel = Add<TCustomControl>(10, 10, 200, 100);
  auto* C = Add<TCustomControl>(20, 20, 60, 40, Panel);
  Settle();
  int Downs = 0, Clicks = 0;
  C->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++Downs; };
  C->OnClick = [&](TObject*) { ++Clicks; };
  auto Click = [&] {
    SendMouse(C, QEvent::MouseButtonPress, Qt::LeftButton, {5, 6});
    SendMouse(C, QEvent::MouseButtonRelease, Qt::LeftButton, {5, 6});
  };
  C->SetEnabled(false);
  Click();
  Panel->SetEnabled(false);
  C->SetEnabled(true);
  Click();
  EXPECT_EQ(Downs, 0);
  EXPECT_EQ(Clicks, 0);
  Panel->SetEnabled(true);
  Click();
  EXPECT_EQ(Downs, 1);
  EXPECT_EQ(Clicks, 1);
}

TEST_F(ControlsTest, PointerEnteringAndLeavingAControlIsReported) {
  auto* Panel = Add<TCustomControl>(20, 20, 100, 80);
  auto* Child = Add<TCustomControl>(10, 10, 30, 30, Panel);
  Settle();
  std::vector<std::string> Log;
  for (auto [C, N] : {std::pair<TControl*, const char*>{Panel, "panel"}, {Child, "child"}}) {
    C->OnMouseEnter = [&Log, N = std::string(N)](TObject*) { Log.push_back(N + " enter"); };
    C->OnMouseLeave = [&Log, N = std::string(N)](TObject*) { Log.push_back(N + " leave"); };
  }
  int Time = 50000;
  WindowMouse(Panel, QEvent::MouseMove, Qt::NoButton, {60, 60}, Time += 10);  // on the panel
  Log.clear();
  WindowMouse(Panel, QEvent::MouseMove, Qt::NoButton, {15, 15}, Time += 10);   // onto the child
  WindowMouse(Panel, QEvent::MouseMove, Qt::NoButton, {60, 60}, Time += 10);   // back on the panel
  WindowMouse(Panel, QEvent::MouseMove, Qt::NoButton, {150, 150}, Time += 10); // off the panel
  // Passing onto a child does not leave the panel: the panel is left when the
  // pointer really leaves it.
  const std::vector<std::string> Expected = {"child enter", "child leave", "panel leave"};
  EXPECT_EQ(Log, Expected);
}

TEST_F(ControlsTest, ExceptionsOfHandlersAndPaintsStopAtTheirEvent) {
  struct TFaultyPaint : TCustomControl {
    using TCustomControl::TCustomControl;
    void Paint() override { throw std::runtime_error("paint failed"); }
  };
  auto* C = Add<TFaultyPaint>(10, 10, 40, 40);
  C->OnClick = [](TObject*) { throw std::runtime_error("click failed"); };
  std::vector<std::string> Reported;
  Application->OnException = [&](TObject*, const std::exception& E) { Reported.push_back(E.what()); };
  Settle();
  int Time = 70000;
  WindowMouse(C, QEvent::MouseButtonPress, Qt::LeftButton, {5, 5}, Time += 10);
  WindowMouse(C, QEvent::MouseButtonRelease, Qt::LeftButton, {5, 5}, Time += 10);
  Application->OnException = nullptr;
  EXPECT_EQ(Reported, (std::vector<std::string>{"paint failed", "click failed"}));
  EXPECT_FALSE(C->Painting());
}

TEST_F(ControlsTest, ControlFreedByItsOwnHandlerGoesSafely) {
  auto* C = Add<TCustomControl>(10, 10, 40, 40);
  auto* Child = new TCustomControl(Form);
  Child->SetParent(C);
  Settle();
  QPointer<QWidget> W = C->Widget();
  int Ups = 0, Downs = 0;
  C->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++Downs; };
  C->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++Ups; };
  C->OnClick = [&](TObject*) { delete C; };  // the click handler frees its own control
  int Time = 90000;
  WindowMouse(C, QEvent::MouseButtonPress, Qt::LeftButton, {5, 5}, Time += 10);
  WindowMouse(Form, QEvent::MouseButtonRelease, Qt::LeftButton, {15, 15}, Time += 10);
  EXPECT_EQ(Downs, 1);
  EXPECT_EQ(Ups, 0);  // nothing more reaches a freed control
  EXPECT_EQ(Form->ComponentCount(), 0);
  EXPECT_EQ(Form->ControlCount(), 0);
  Settle();
  EXPECT_TRUE(W.isNull());
}

TEST_F(ControlsTest, CodeWritesFireNoEvents) {
  auto* C = new TSelfSizing(Form);
  C->SetParent(Form);
  Settle();
  int Fired = 0;
  auto Count = [&](TObject*) { ++Fired; };
  C->OnClick = Count;
  C->OnDblClick = Count;
  C->OnEnter = Count;
  C->OnExit = Count;
  C->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++Fired; };
  C->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++Fired; };
  C->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++Fired; };
  C->OnKeyDown = [&](TObject*, Word&, TShiftState) { ++Fired; };
  C->SetVisible(false);
  C->SetVisible(true);
  C->SetEnabled(false);
  C->SetEnabled(true);
  C->SetBounds(5, 6, 70, 80);
  C->SetLeft(9);
  C->SetColor(clRed);
  C->SetName("Pnl_Info");
  C->SetHint("hint");
  C->SetCursor(crHandPoint);
  C->BringToFront();
  C->SendToBack();
  C->Invalidate();
  C->Repaint();
  Settle();
  EXPECT_EQ(Fired, 0);
  EXPECT_EQ(C->Widget()->objectName(), "Pnl_Info");
  EXPECT_EQ(Form->FindComponent("PNL_INFO"), C);
}

TEST_F(ControlsTest, ScreenAndClientCoordinates) {
  auto* C = Add<TWinControl>(30, 40, 50, 50);
  const TPoint Origin = C->ClientOrigin();
  const TPoint FormOrigin = Form->ClientOrigin();
  EXPECT_EQ(Origin.X - FormOrigin.X, 30);
  EXPECT_EQ(Origin.Y - FormOrigin.Y, 40);
  EXPECT_EQ(C->ScreenToClient(C->ClientToScreen(TPoint(7, 9))), TPoint(7, 9));
  EXPECT_EQ(C->BoundsRect(), TRect(30, 40, 80, 90));
}

TEST(ControlClasses, RegistryCreatesByNameWithoutCase) {
  EnsureApp();
  RegisterControlClass("TTestPanelClass", [](TComponent* O) { return new TCustomControl(O); });
  auto* Owner = new TComponent(nullptr);
  TControl* C = CreateControlByClass("ttestpanelclass", Owner);
  ASSERT_NE(C, nullptr);
  EXPECT_EQ(C->Owner(), Owner);
  EXPECT_TRUE(IsControlClassRegistered("TTESTPANELCLASS"));
  EXPECT_EQ(CreateControlByClass("TNoSuchClass", Owner), nullptr);
  delete Owner;
}

}  // namespace
