// Standard controls: code writes fire no change event, operator input does; string
// lists check their indices; pictures; the colour dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>

#include "offscreen_app.h"
#include "test_controls_app.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Focus.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// The operator presses a key in a widget.
void Press(QWidget* W, int Key, const QString& Text = QString()) {
  QKeyEvent Down(QEvent::KeyPress, Key, Qt::NoModifier, Text);
  QApplication::sendEvent(W, &Down);
  QKeyEvent Up(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
  QApplication::sendEvent(W, &Up);
}

// An edit box 80 x 20 at (10, Top) of Parent, owned by Owner.
TEdit* New_Edit(TComponent* Owner, TWinControl* Parent, int Top) {
  auto* E = new TEdit(Owner);
  E->SetParent(Parent);
  E->SetBounds(10, Top, 80, 20);
  return E;
}

// A shown window that has the keyboard.
void Show_Active(TForm& Win) {
  Win.Show();
  Win.Widget()->activateWindow();
  Application->ProcessMessages();
}

class StdCtrls : public ::testing::Test {
 protected:
  void SetUp() override { Offscreen_App(); }
  int Changes = 0;
  TNotifyEvent Count = [this](TObject*) { ++Changes; };
};

}  // namespace

TEST(StringList, AddTextAndCheckedIndex) {
  TStringList L;
  EXPECT_EQ(L.Add("Low"), 0);
  L.Add("Medium");
  L.Add("High");
  EXPECT_EQ(L.Count(), 3);
  EXPECT_EQ(L.Strings(1), "Medium");
  EXPECT_EQ(L.IndexOf("HIGH"), 2);
  EXPECT_EQ(L.IndexOf("none"), -1);
  EXPECT_EQ(L.Text(), "Low\nMedium\nHigh\n");
  EXPECT_THROW(L.Strings(3), std::out_of_range);
  EXPECT_THROW(L.Strings(-1), std::out_of_range);
  EXPECT_THROW(L.Delete(3), std::out_of_range);
  L.SetText("a\r\nb\n\nc\n");
  EXPECT_EQ(L.List(), (std::vector<String>{"a", "b", "", "c"}));
  L.Clear();
  EXPECT_EQ(L.Count(), 0);
}

TEST_F(StdCtrls, EditFiresOnChangeOnlyOnOperatorInput) {
  TEdit E;
  E.OnChange = Count;
  Word Down = 0;
  char Typed = 0;
  E.OnKeyDown = [&](TObject*, Word& Key, TShiftState) { Down = Key; };
  E.OnKeyPress = [&](TObject*, char& Key) { Typed = Key; };
  E.SetText("12");
  EXPECT_EQ(Changes, 0);
  Press(E.Widget(), Qt::Key_5, "5");
  EXPECT_EQ(E.Text(), "125");
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Down, Word('5'));  // digits are their ASCII codes as virtual keys
  EXPECT_EQ(Typed, '5');
  // Over the limit the operator's key is refused and nothing changes.
  E.SetMaxLength(3);
  Press(E.Widget(), Qt::Key_7, "7");
  EXPECT_EQ(E.Text(), "125");
  EXPECT_EQ(Changes, 1);
  // A key press handler that clears the key keeps the character out.
  E.SetMaxLength(0);
  E.OnKeyPress = [&](TObject*, char& Key) { Key = 0; };
  Press(E.Widget(), Qt::Key_8, "8");
  EXPECT_EQ(E.Text(), "125");
  EXPECT_EQ(Changes, 1);
  E.SetReadOnly(true);
  Press(E.Widget(), Qt::Key_7, "7");
  EXPECT_EQ(E.Text(), "125");
  E.SelectAll();
  EXPECT_EQ(E.SelText(), "125");
}

TEST_F(StdCtrls, ComboBoxCodeWritesAreSilentOperatorChoiceIsNot) {
  TComboBox C;
  C.SetStyle(csDropDownList);
  C.OnChange = Count;
  C.Items()->Add("Low");
  C.Items()->Add("Medium");
  C.Items()->Add("High");
  C.SetItemIndex(1);
  EXPECT_EQ(C.Text(), "Medium");
  C.SetText("high");  // a drop-down list selects the item of that text
  EXPECT_EQ(C.ItemIndex(), 2);
  C.SetItemIndex(0);
  C.SetItemIndex(7);  // out of range: ignored
  EXPECT_EQ(C.ItemIndex(), 0);
  EXPECT_EQ(Changes, 0);
  Press(C.Widget(), Qt::Key_Down);
  EXPECT_EQ(C.ItemIndex(), 1);
  EXPECT_EQ(Changes, 1);
  C.Items()->Clear();
  EXPECT_EQ(C.ItemIndex(), -1);
  EXPECT_EQ(C.Text(), "");
  EXPECT_EQ(Changes, 1);
}

TEST_F(StdCtrls, EditableComboBoxTyping) {
  TComboBox C;
  C.OnChange = Count;
  C.Items()->SetList({"1", "2"});
  C.SetText("12");
  EXPECT_EQ(C.Text(), "12");
  EXPECT_EQ(Changes, 0);
  Press(C.Widget(), Qt::Key_3, "3");
  EXPECT_EQ(C.Text(), "123");
  EXPECT_EQ(Changes, 1);
}

TEST_F(StdCtrls, ComboBoxDropDownAndCloseUp) {
  TComboBox C;
  C.Items()->SetList({"1", "2"});
  int Down = 0, Up = 0;
  C.OnDropDown = [&](TObject*) { ++Down; };
  C.OnCloseUp = [&](TObject*) { ++Up; };
  C.SetDroppedDown(true);
  EXPECT_TRUE(C.DroppedDown());
  C.SetDroppedDown(false);
  EXPECT_FALSE(C.DroppedDown());
  EXPECT_EQ(Down, 1);
  EXPECT_EQ(Up, 1);
}

TEST_F(StdCtrls, ListBoxClickAndRows) {
  TListBox L;
  L.SetBounds(0, 0, 120, 200);
  L.OnClick = Count;
  L.Items()->SetList({"one", "two", "three"});
  L.SetItemIndex(0);
  EXPECT_EQ(Changes, 0);
  Press(L.Widget(), Qt::Key_Down);
  EXPECT_EQ(L.ItemIndex(), 1);
  EXPECT_EQ(Changes, 1);
  // Rows are stacked: each starts where the one above ends, one item height tall.
  const TRect R0 = L.ItemRect(0), R1 = L.ItemRect(1);
  EXPECT_EQ(R1.Top, R0.Bottom);
  EXPECT_EQ(R1.Height(), L.ItemHeight());
  EXPECT_GT(R0.Width(), 0);
  EXPECT_EQ(L.ItemAtPos(TPoint(R1.Left + 2, R1.Top + 1)), 1);
  EXPECT_EQ(L.ItemRect(3), TRect());
  // The mouse: a click on another row clicks once; a click on the selected row clicks
  // too; a double click reaches OnDblClick.
  int Double = 0;
  L.OnDblClick = [&](TObject*) { ++Double; };
  auto* View = static_cast<QAbstractItemView*>(L.Widget())->viewport();
  auto Mouse = [&](QEvent::Type T, int Row) {
    const TRect R = L.ItemRect(Row);
    const QPointF At = QPointF(View->mapFrom(L.Widget(), QPoint(R.Left + 3, R.Top + 2)));
    QMouseEvent E(T, At, View->mapToGlobal(At), Qt::LeftButton, T == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(View, &E);
  };
  Mouse(QEvent::MouseButtonPress, 2);
  Mouse(QEvent::MouseButtonRelease, 2);
  EXPECT_EQ(L.ItemIndex(), 2);
  EXPECT_EQ(Changes, 2);
  Mouse(QEvent::MouseButtonPress, 2);
  Mouse(QEvent::MouseButtonRelease, 2);
  EXPECT_EQ(Changes, 3);
  Mouse(QEvent::MouseButtonDblClick, 2);
  EXPECT_EQ(Double, 1);
}

TEST_F(StdCtrls, MemoLines) {
  TMemo M;
  M.OnChange = Count;
  M.Lines()->Add("first");
  M.Lines()->Add("second");
  EXPECT_EQ(M.Text(), "first\nsecond");
  EXPECT_EQ(M.Lines()->Count(), 2);
  EXPECT_EQ(Changes, 0);
  M.Lines()->Clear();
  Press(M.Widget(), Qt::Key_A, "a");
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(M.Lines()->Count(), 1);
  EXPECT_EQ(M.Lines()->Strings(0), "a");
}

TEST_F(StdCtrls, LabelCaptionAndAutoSize) {
  TLabel L;
  L.SetAutoSize(false);
  L.SetBounds(5, 6, 70, 20);
  L.SetCaption("Drive");
  EXPECT_EQ(L.Width(), 70);
  L.SetAutoSize(true);
  EXPECT_GT(L.Width(), 0);
  EXPECT_LT(L.Width(), 70);
  EXPECT_EQ(L.Caption(), "Drive");
  EXPECT_TRUE(L.ParentColor());
  L.SetColor(clBlue);
  EXPECT_FALSE(L.ParentColor());
}

// A read-out written at every profile: the caption is there at once, the label's
// text (and size) follow at the display tick, with the last caption of the burst; a
// label gone before the tick is simply left out.
TEST_F(StdCtrls, PacedCaptionShowsTheLastValueAtTheTick) {
  TLabel L;
  L.SetCaption("Profile : 0");
  auto* W = static_cast<QLabel*>(L.Widget());
  const int Narrow = L.Width();
  auto* Gone = new TLabel;
  for (int i = 1; i <= 5000; ++i) {
    L.SetCaptionPaced("Profile : " + std::to_string(i));
    Gone->SetCaptionPaced(std::to_string(i));
  }
  delete Gone;
  EXPECT_EQ(L.Caption(), "Profile : 5000");
  EXPECT_EQ(W->text(), "Profile : 0");  // nothing shaped for the texts not shown
  EXPECT_EQ(L.Width(), Narrow);
  QElapsedTimer T;
  T.start();
  // The paced text comes within a pacing interval; a busy machine is given a minute.
  while (W->text() != "Profile : 5000" && T.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(W->text(), "Profile : 5000");
  EXPECT_GT(L.Width(), Narrow);  // auto-sized to the text shown
  // A direct write in between wins over a paced one still waiting.
  L.SetCaptionPaced("Profile : 5001");
  L.SetCaption("Stopped");
  QApplication::processEvents(QEventLoop::AllEvents, 50);
  T.restart();
  while (T.elapsed() < 40) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(W->text(), "Stopped");
  EXPECT_EQ(L.Caption(), "Stopped");
}

TEST_F(StdCtrls, ImagePictureFromFiles) {
  QTemporaryDir Dir;
  // 4 x 3 picture: red, with a white bottom-left pixel that transparency removes.
  QImage Src(4, 3, QImage::Format_RGB32);
  Src.fill(qRgb(255, 0, 0));
  Src.setPixel(0, 2, qRgb(255, 255, 255));
  Src.setPixel(3, 0, qRgb(255, 255, 255));
  for (const char* Ext : {"bmp", "png"}) {
    const QString Path = Dir.filePath(QString("pic.") + Ext);
    ASSERT_TRUE(Src.save(Path));
    TImage I;
    ASSERT_TRUE(I.Picture()->LoadFromFile(Path.toStdString())) << Ext;
    EXPECT_EQ(I.Picture()->Width(), 4);
    EXPECT_EQ(I.Picture()->Height(), 3);
    I.SetTransparent(true);
    EXPECT_EQ(qAlpha(I.Shown().pixel(0, 2)), 0);
    EXPECT_EQ(qAlpha(I.Shown().pixel(3, 0)), 0);
    EXPECT_EQ(qAlpha(I.Shown().pixel(1, 1)), 255);
  }
  const QString Jpeg = Dir.filePath("pic.jpg");
  QImage Grey(8, 8, QImage::Format_RGB32);
  Grey.fill(qRgb(128, 128, 128));
  if (Grey.save(Jpeg, "JPG")) {
    TPicture P;
    ASSERT_TRUE(P.LoadFromFile(Jpeg.toStdString()));
    EXPECT_EQ(P.Width(), 8);
  }
  TPicture Missing;
  EXPECT_FALSE(Missing.LoadFromFile(Dir.filePath("none.bmp").toStdString()));
  EXPECT_TRUE(Missing.Empty());
}

TEST_F(StdCtrls, ImagePlacement) {
  // Picture 40 x 20 in a control 100 x 100.
  struct Case {
    bool Stretch, Center, Proportional;
    TRect Expected;
  } Cases[] = {
      {false, false, false, TRect(0, 0, 40, 20)},
      {false, true, false, TRect(30, 40, 70, 60)},      // (100-40)/2, (100-20)/2
      {true, false, false, TRect(0, 0, 100, 100)},
      {true, false, true, TRect(0, 0, 100, 50)},        // width bound: 100 x 100*20/40
      {true, true, true, TRect(0, 25, 100, 75)},
  };
  TImage I;
  I.SetBounds(0, 0, 100, 100);
  I.Picture()->SetImage(QImage(40, 20, QImage::Format_RGB32));
  for (const Case& C : Cases) {
    I.SetStretch(C.Stretch);
    I.SetCenter(C.Center);
    I.SetProportional(C.Proportional);
    EXPECT_EQ(I.DestRect(), C.Expected) << C.Stretch << C.Center << C.Proportional;
  }
  I.SetAutoSize(true);
  EXPECT_EQ(I.Width(), 40);
  EXPECT_EQ(I.Height(), 20);
}

TEST_F(StdCtrls, ColorDialogOkAndCancel) {
  TColorDialog D;
  D.SetColor(clRed);
  auto Answer = [](bool Ok) {
    QTimer::singleShot(0, [Ok] {
      auto* Dlg = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(Dlg, nullptr);
      EXPECT_EQ(Dlg->currentColor(), QColor(255, 0, 0));  // clRed = $000000FF
      Dlg->setCurrentColor(QColor(255, 255, 0));
      Ok ? Dlg->accept() : Dlg->reject();
    });
  };
  Answer(false);
  EXPECT_FALSE(D.Execute());
  EXPECT_EQ(D.Color(), clRed);
  Answer(true);
  EXPECT_TRUE(D.Execute());
  EXPECT_EQ(D.Color(), TColor(0x0000FFFF));  // yellow RGB(255, 255, 0) is $0000FFFF
}

// A form told that no control is active keeps the focus itself: the control that had
// it loses it, and the keys go to the window, not to nowhere (a window without a
// focus gives it to its first control when it is next activated).
TEST_F(StdCtrls, NoActiveControlLeavesTheFocusToTheWindow) {
  TForm Win(nullptr);
  Win.SetBounds(0, 0, 400, 300);
  auto* Edit = new TEdit(&Win);
  Edit->SetParent(&Win);
  Edit->SetBounds(10, 10, 80, 20);
  Win.Show();
  Win.Widget()->activateWindow();
  Application->ProcessMessages();
  Edit->SetFocus();
  Application->ProcessMessages();
  ASSERT_EQ(QApplication::focusWidget(), Edit->Widget()) << "the window could not be given the focus";
  Win.SetActiveControl(nullptr);
  Application->ProcessMessages();
  EXPECT_EQ(QApplication::focusWidget(), Win.Widget()) << "the focus left the window";
}

// A control that has the focus and goes (its drop-down menu or its panel hidden) or
// is disabled leaves the focus to the window, as Windows does, never to the next
// control of the tab order (arrow keys there would change a value the operator never
// chose).
// An edit box with the keyboard focus shows it by its ground (amber, RGB 255, 230, 80,
// under black text); it gets its own colours back when the focus leaves, also when its
// colour was written meanwhile.
TEST_F(StdCtrls, FocusedEditShowsItHasTheFocus) {
  TForm Win(nullptr);
  Win.SetBounds(0, 0, 400, 300);
  auto* A = New_Edit(&Win, &Win, 10);
  A->SetColor(clWhite);
  auto* B = New_Edit(&Win, &Win, 50);
  B->SetColor(clWhite);
  Show_Active(Win);
  auto Ground = [](TEdit* E) { return E->Widget()->palette().color(QPalette::Base); };
  A->SetFocus();
  Application->ProcessMessages();
  ASSERT_EQ(QApplication::focusWidget(), A->Widget()) << "the window could not be given the focus";
  EXPECT_EQ(Ground(A), QColor(255, 230, 80));
  EXPECT_EQ(A->Widget()->palette().color(QPalette::Text), QColor(0, 0, 0));
  EXPECT_EQ(Ground(B), QColor(255, 255, 255));
  A->SetColor(clWhite);  // a refresh writing its colour keeps the focus shown
  EXPECT_EQ(Ground(A), QColor(255, 230, 80));
  B->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(Ground(A), QColor(255, 255, 255));
  EXPECT_EQ(Ground(B), QColor(255, 230, 80));
}

TEST_F(StdCtrls, HiddenFocusedControlLeavesTheFocusToTheWindow) {
  TForm Win(nullptr);
  Win.SetBounds(0, 0, 400, 300);
  auto* Menu = new TCustomControl(&Win);
  Menu->SetParent(&Win);
  Menu->SetBounds(10, 10, 200, 100);
  auto* InMenu = new TEdit(&Win);
  InMenu->SetParent(Menu);
  InMenu->SetBounds(10, 10, 80, 20);
  auto* Next = new TEdit(&Win);  // after the menu's edit in the tab order
  Next->SetParent(&Win);
  Next->SetBounds(10, 200, 80, 20);
  Win.Show();
  Win.Widget()->activateWindow();
  Application->ProcessMessages();
  // The menu hidden, its edit hidden, the menu disabled.
  for (int Way = 0; Way < 3; ++Way) {
    Menu->SetVisible(true);
    Menu->SetEnabled(true);
    InMenu->SetVisible(true);
    InMenu->SetFocus();
    Application->ProcessMessages();
    ASSERT_EQ(QApplication::focusWidget(), InMenu->Widget()) << "the window could not be given the focus";
    if (Way == 0) Menu->SetVisible(false);
    if (Way == 1) InMenu->SetVisible(false);
    if (Way == 2) Menu->SetEnabled(false);
    Application->ProcessMessages();
    EXPECT_EQ(QApplication::focusWidget(), Win.Widget());
  }
}

// An edit box with AutoSelect holds its whole text selected however it takes the
// focus: a click into it (whose press would put the caret under the pointer), Tab
// from the control before it, or code. Without AutoSelect a click places the caret.
TEST_F(StdCtrls, AutoSelectHoldsHoweverTheEditTakesTheFocus) {
  TForm Win(nullptr);
  Win.SetBounds(0, 0, 400, 300);
  auto* Before = New_Edit(&Win, &Win, 10);
  auto* Box = New_Edit(&Win, &Win, 50);
  Box->SetAutoSelect(true);
  auto* Plain = New_Edit(&Win, &Win, 90);
  Show_Active(Win);
  auto Focus_Before = [&] {
    Before->SetFocus();
    Application->ProcessMessages();
    ASSERT_EQ(QApplication::focusWidget(), Before->Widget()) << "the window could not be given the focus";
  };
  auto Click = [](TEdit* E, int Time) {
    WindowMouse(E, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(40, 10), Time);
    WindowMouse(E, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(40, 10), Time + 5);
  };

  Box->SetText("1500");
  Focus_Before();
  Click(Box, 1000);
  ASSERT_EQ(QApplication::focusWidget(), Box->Widget());
  EXPECT_EQ(Box->SelText(), "1500") << "a click into the box";

  Focus_Before();
  Press(Before->Widget(), Qt::Key_Tab, "\t");
  ASSERT_EQ(QApplication::focusWidget(), Box->Widget());
  EXPECT_EQ(Box->SelText(), "1500") << "Tab into the box";

  Focus_Before();
  Box->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(Box->SelText(), "1500") << "the focus given by code";

  // A second click in the focused box places the caret as usual.
  Click(Box, 3000);
  EXPECT_EQ(Box->SelText(), "");

  Plain->SetText("42");
  Focus_Before();
  Click(Plain, 5000);
  ASSERT_EQ(QApplication::focusWidget(), Plain->Widget());
  EXPECT_EQ(Plain->SelText(), "");
}

// OnFocusLeft tells that the focus went from the edit to another control, by Tab, by a
// click or by code; not when the window loses the activation (the edit keeps its
// window's focus and gets the keys again when the window comes back).
TEST_F(StdCtrls, FocusLeftTellsTheFocusGoneToAnotherControl) {
  TForm Win(nullptr);
  Win.SetBounds(0, 0, 400, 300);
  auto* Box = New_Edit(&Win, &Win, 10);
  auto* After = New_Edit(&Win, &Win, 50);
  int Left = 0;
  Box->OnFocusLeft = [&](TObject* S) {
    EXPECT_EQ(S, Box);
    ++Left;
  };
  Show_Active(Win);
  auto Focus_Box = [&] {
    Box->SetFocus();
    Application->ProcessMessages();
    ASSERT_EQ(QApplication::focusWidget(), Box->Widget()) << "the window could not be given the focus";
  };

  Focus_Box();
  Press(Box->Widget(), Qt::Key_Tab, "\t");
  ASSERT_EQ(QApplication::focusWidget(), After->Widget());
  EXPECT_EQ(Left, 1) << "Tab";

  Focus_Box();
  // Time stamps far from the other tests' (a press close in time and place to another
  // test's last one would be a double click there).
  WindowMouse(After, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(40, 10), 30'000'000);
  WindowMouse(After, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(40, 10), 30'000'005);
  ASSERT_EQ(QApplication::focusWidget(), After->Widget());
  EXPECT_EQ(Left, 2) << "a click into the other edit";

  Focus_Box();
  After->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(Left, 3) << "code";

  Focus_Box();
  TForm Other(nullptr);
  Other.SetBounds(420, 0, 200, 100);
  Show_Active(Other);
  if (QApplication::activeWindow() != Other.Widget()) GTEST_SKIP() << "the platform did not switch the active window";
  EXPECT_EQ(Left, 3) << "the window lost the activation";
  EXPECT_EQ(Win.Widget()->focusWidget(), Box->Widget());
  Other.Hide();
  Win.Widget()->activateWindow();
  Application->ProcessMessages();
  EXPECT_EQ(Left, 3) << "the window came back";
}

// SelectNext takes the focus from a box to the next one of a panel that takes it, as
// Tab does, round the panel's own boxes only (not one of the window behind it, nor a
// hidden or disabled one), and backwards the other way; the box left is told, as when
// the operator leaves it. A panel with one box keeps the focus where it is.
TEST_F(StdCtrls, SelectNextGoesRoundThePanelsOwnBoxes) {
  TForm Win(nullptr);
  Win.SetBounds(0, 0, 400, 300);
  auto* Panel = new TCustomControl(&Win);
  Panel->SetParent(&Win);
  Panel->SetBounds(150, 0, 200, 250);
  New_Edit(&Win, &Win, 10);  // first of the window's tab order, behind the panel
  TEdit* First = New_Edit(&Win, Panel, 10);
  TEdit* Hidden = New_Edit(&Win, Panel, 40);
  TEdit* Second = New_Edit(&Win, Panel, 70);
  TEdit* Disabled = New_Edit(&Win, Panel, 100);
  TEdit* Third = New_Edit(&Win, Panel, 130);
  Hidden->SetVisible(false);
  Disabled->SetEnabled(false);
  int Left_First = 0;
  First->OnFocusLeft = [&](TObject*) { ++Left_First; };
  Show_Active(Win);
  First->SetFocus();
  Application->ProcessMessages();
  ASSERT_EQ(Win.ActiveControl(), First) << "the window could not be given the focus";

  for (TEdit* Expected : {Second, Third, First}) {
    EXPECT_TRUE(SelectNext(Panel, Win.ActiveControl()));
    Application->ProcessMessages();
    EXPECT_EQ(Win.ActiveControl(), Expected);
  }
  EXPECT_EQ(Left_First, 1) << "the box left was not told";
  EXPECT_TRUE(SelectNext(Panel, First, false));
  EXPECT_EQ(Win.ActiveControl(), Third);
  EXPECT_TRUE(SelectNext(Panel, nullptr, false)) << "from the focused box";
  EXPECT_EQ(Win.ActiveControl(), Second);

  auto* Single = new TCustomControl(&Win);
  Single->SetParent(&Win);
  Single->SetBounds(10, 200, 120, 60);
  TEdit* Only = New_Edit(&Win, Single, 5);
  Application->ProcessMessages();
  Only->SetFocus();
  Application->ProcessMessages();
  EXPECT_FALSE(SelectNext(Single, Only));
  EXPECT_EQ(Win.ActiveControl(), Only);
}
