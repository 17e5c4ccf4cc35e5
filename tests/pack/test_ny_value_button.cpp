// Value button: layout, code writes without events, the keys of the edit box (typed
// entry, Up, Down, character filter) and the pop-up potentiometer.
#include <gtest/gtest.h>

#include <functional>

#include <QCoreApplication>
#include <QKeyEvent>

#include "pack/Ny_Value_Button.h"
#include "test_ny_support.h"
#include "../platform/test_controls_app.h"

namespace {

class NyValue : public ::testing::Test {
 protected:
  void SetUp() override {
    Ny_Test_App();
    Host.SetBounds(0, 0, 300, 300);
    Ny_Show(Host);
    V = new TNy_Value_Button(&Host);
    V->SetParent(&Host);
    V->SetLeft(10);
    V->SetTop(100);
    V->OnNewValue = [this](TObject*) { Fired.push_back(V->Value()); };
    V->Repaint();
  }
  void TearDown() override { ClipCursor(nullptr); }
  // A key typed into the edit box (through the platform's key routing).
  void Key(int Qt_Key, const QString& Text = {}) {
    QKeyEvent Press(QEvent::KeyPress, Qt_Key, Qt::NoModifier, Text);
    QCoreApplication::sendEvent(V->Num()->Widget(), &Press);
  }
  int Caption_Width(const String& Text) {
    return Ny_Text_Width(*V->Caption_Font(), V->Caption_Height(), Text);
  }
  TNy_Panel Host;
  TNy_Value_Button* V = nullptr;
  std::vector<double> Fired;
};

TEST_F(NyValue, LayoutTable) {
  // M = 4, edit 60 x 20, icon width IW = 20 + 4 = 24, caption height -30.
  struct Case {
    String Caption;
    TCaption_Pos Pos;
    int F;
  };
  const int M = 4, WE = 60, HE = 20, IW = 24, H = -30;
  for (const Case& K : {Case{"", T_Top, 0}, {"", T_Top, 1}, {"", T_Top, 2}, {"Gain", T_Top, 2}, {"Gain", T_Bottom, 1},
                        {"Gain", T_Left, 0}, {"Gain", T_Left, 2}, {"Gain", T_right, 1}}) {
    V->SetCaption(K.Caption);
    V->SetCaption_Pos(K.Pos);
    V->SetFine_And_Corse(K.F);
    V->Repaint();
    SCOPED_TRACE(K.Caption + " " + std::to_string(K.Pos) + " F" + std::to_string(K.F));
    const int Lg = K.Caption.empty() ? 0 : Caption_Width(K.Caption);
    const bool Side = !K.Caption.empty() && (K.Pos == T_Left || K.Pos == T_right);
    const int Icons = K.F == 0 ? 0 : K.F * IW;
    const int Ht_Title = 2 * M - H;  // 38
    int W, Ht;
    TPoint Edit(2 * M, 2 * M);
    if (Side) {
      W = Lg + WE + (K.F == 0 ? 7 * M : 4 * M + Icons);
      Ht = 4 * M + HE;
      if (K.Pos == T_Left) Edit.X = 5 * M + Lg;
    } else {
      W = WE + (K.F == 0 ? 4 * M : 2 * M + Icons);
      Ht = K.Caption.empty() ? 4 * M + HE : Ht_Title + HE + 4 * M;
      if (!K.Caption.empty() && K.Pos == T_Top) Edit.Y = 2 * M + Ht_Title;
    }
    EXPECT_EQ(V->Width(), W);
    EXPECT_EQ(V->Height(), Ht);
    EXPECT_EQ(V->Edit_Rect(), TRect(Edit.X, Edit.Y, Edit.X + WE, Edit.Y + HE));
    EXPECT_EQ(V->Num()->BoundsRect(), V->Edit_Rect());
  }
  // A window's usual button: margins 2, edit 40 x 16, one pot: 40 + 4 + 18 by 8 + 16.
  V->SetCaption("");
  V->SetMarge(2);
  V->SetWidth_Edit_Zone(40);
  V->SetHeight_Edit_Zone(16);
  V->SetFine_And_Corse(1);
  V->Repaint();
  EXPECT_EQ(V->Width(), 62);
  EXPECT_EQ(V->Height(), 24);
}

TEST_F(NyValue, CodeWritesClampAndFireNothing) {
  V->SetValue(500);
  EXPECT_EQ(V->Value(), 100);
  V->SetValue(2.5);
  EXPECT_EQ(V->IntValue(), 2);  // halves to the even neighbour
  V->SetValue(3.5);
  EXPECT_EQ(V->IntValue(), 4);
  V->SetMax(3);  // pushes the value into the new bound
  EXPECT_EQ(V->Value(), 3);
  EXPECT_EQ(V->IntValue(), 3);
  V->SetMin(10);  // no clamp against the other bound
  EXPECT_EQ(V->Value(), 10);
  EXPECT_EQ(V->Max(), 3);
  V->SetValue(std::nan(""));  // not a number: refused
  EXPECT_EQ(V->Value(), 10);
  EXPECT_TRUE(Fired.empty());
  V->Repaint();
  EXPECT_EQ(V->Num()->Text(), "10");
}

TEST_F(NyValue, EnterTable) {
  struct Case {
    const char* Text;
    bool Valid;
    double Value;  // after Enter (previous value 7 when invalid)
    const char* Shown;
  };
  for (const Case& K : {Case{"1E3", true, 100, "100"},  // clamped to Max, then reported
                        {"-250", true, -100, "-100"},
                        {" 42 ", true, 42, "42"},
                        {"7", true, 7, "7"},  // unchanged value: reported again
                        {"abc", false, 7, "7"},
                        {"nan", false, 7, "7"},
                        {"inf", false, 7, "7"},
                        {"-inf", false, 7, "7"},
                        {"0x10", false, 7, "7"},
                        {"$10", false, 7, "7"},
                        {"1e999", false, 7, "7"},
                        {"", false, 7, "7"},
                        {"--5", false, 7, "7"},
                        {"5 5", false, 7, "7"}}) {
    SCOPED_TRACE(K.Text);
    V->SetValue(7);
    Fired.clear();
    V->Num()->SetText(K.Text);
    Key(Qt::Key_Return, "\r");
    EXPECT_EQ(V->Value(), K.Value);
    EXPECT_EQ(V->IntValue(), static_cast<int>(K.Value));
    EXPECT_EQ(V->Num()->Text(), K.Shown);
    EXPECT_EQ(Fired, K.Valid ? std::vector<double>{K.Value} : std::vector<double>{});
  }
}

TEST_F(NyValue, UpAndDownStepWithinTheRange) {
  V->SetIncrement(0.5);
  V->SetNdigit(1);
  V->SetValue(99.5);
  V->Num()->SetText("12");  // unconfirmed typing is replaced
  Key(Qt::Key_Up);
  EXPECT_EQ(V->Value(), 100);
  EXPECT_EQ(V->Num()->Text(), "100.0");
  Key(Qt::Key_Up);  // at Max: nothing changes, nothing fires
  EXPECT_EQ(Fired, (std::vector<double>{100}));
  V->SetValue(-99.8);
  Key(Qt::Key_Down);  // -100.3 clamped to Min
  Key(Qt::Key_Down);
  EXPECT_EQ(Fired, (std::vector<double>{100, -100}));
}

TEST_F(NyValue, CharacterFilterAndDisabledEditBox) {
  V->Num()->SetText("");
  for (auto [K, T] : {std::pair{Qt::Key_1, "1"}, {Qt::Key_X, "x"}, {Qt::Key_Period, "."}, {Qt::Key_5, "5"},
                      {Qt::Key_E, "e"}, {Qt::Key_Space, " "}, {Qt::Key_Minus, "-"}, {Qt::Key_2, "2"}})
    Key(K, T);
  EXPECT_EQ(V->Num()->Text(), "1.5e-2");
  EXPECT_EQ(V->TextValue(), "1.5e-2");

  V->SetDisabled(true);
  V->Num()->SetText("3");
  Key(Qt::Key_4, "4");  // dropped; the text comes back from the value
  Key(Qt::Key_Return, "\r");
  EXPECT_EQ(V->Num()->Text(), "0");
  EXPECT_TRUE(Fired.empty());

  int Right = 0;
  V->Num()->OnRightClick = [&](TObject*) { ++Right; };
  V->Num()->MouseUp(mbRight, 0, 3, 3);
  EXPECT_EQ(Right, 1);
}

// The operator replaces a number: a click into the box selects it whole, Ctrl+A
// selects it whole again after the caret was moved, the typed digits replace it and
// Enter confirms them. Tab, Ctrl+Z and Shift+Home are not text: they keep their
// editing meaning, while a letter typed with them is still dropped.
TEST_F(NyValue, ClickSelectAllTypeAndEnterReplaceTheNumber) {
  V->SetMax(2000);
  V->SetValue(1500);
  V->Repaint();
  QWidget* Box = V->Num()->Widget();
  Box->window()->activateWindow();
  QCoreApplication::processEvents();
  V->SetFocus();  // where Enter leaves the focus
  QCoreApplication::processEvents();
  ASSERT_FALSE(Box->hasFocus());
  const TRect R = V->Edit_Rect();
  WindowMouse(V, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(R.Left + 10, R.Top + 5), 1000);
  WindowMouse(V, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(R.Left + 10, R.Top + 5), 1005);
  ASSERT_TRUE(Box->hasFocus()) << "the click did not give the box the focus";
  EXPECT_EQ(V->Num()->SelText(), "1500") << "after the click";
  // The button repaints (every paint writes the box from the value): the number
  // written is the one shown, which keeps its selection.
  V->Repaint();
  EXPECT_EQ(V->Num()->SelText(), "1500") << "after a repaint";

  auto Chord = [Box](int Qt_Key, Qt::KeyboardModifiers Mods, const QString& Text) {
    QKeyEvent Press(QEvent::KeyPress, Qt_Key, Mods, Text);
    QCoreApplication::sendEvent(Box, &Press);
  };
  V->Num()->SetSelStart(2);  // the caret moved: nothing selected
  Chord(Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
  EXPECT_EQ(V->Num()->SelText(), "1500") << "after Ctrl+A";
  Key(Qt::Key_6, "6");
  Key(Qt::Key_0, "0");
  EXPECT_EQ(V->Num()->Text(), "60");
  Chord(Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)));  // undo the typing
  EXPECT_EQ(V->Num()->Text(), "1500");
  Chord(Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
  Key(Qt::Key_6, "6");
  Key(Qt::Key_X, "x");  // not a character of a number: dropped
  Key(Qt::Key_0, "0");
  Chord(Qt::Key_Home, Qt::ShiftModifier, QString());
  EXPECT_EQ(V->Num()->SelText(), "60");
  Key(Qt::Key_Return, "\r");
  EXPECT_EQ(V->Value(), 60);
  EXPECT_EQ(Fired, (std::vector<double>{60}));
}

// Typing that the box is left with, without Enter, is not taken: the box shows the
// value in force again, whether Tab or a click elsewhere took the focus away and
// whether or not the button repaints, and Enter in it later confirms that value, not
// the typing (clamped to the minimum) that was shown.
TEST_F(NyValue, TypingLeftWithoutEnterShowsTheValueInForce) {
  V->SetMin(450);
  V->SetMax(10500);
  V->SetValue(4000);
  V->Repaint();
  auto* Other = new TEdit(&Host);
  Other->SetParent(&Host);
  Other->SetBounds(10, 10, 80, 20);
  QWidget* Box = V->Num()->Widget();
  Box->window()->activateWindow();
  QCoreApplication::processEvents();
  const TRect R = V->Edit_Rect();
  int Time = 20'000'000;  // far from the other tests' time stamps: no double click
  auto Click_Box = [&] {
    Other->SetFocus();
    QCoreApplication::processEvents();
    WindowMouse(V, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(R.Left + 10, R.Top + 5), Time += 1000);
    WindowMouse(V, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(R.Left + 10, R.Top + 5), Time + 5);
    ASSERT_TRUE(Box->hasFocus()) << "the click did not give the box the focus";
  };
  struct TWay {
    const char* Name;
    std::function<void()> Leave;
  };
  const TWay Ways[] = {
      {"Tab", [&] { Key(Qt::Key_Tab, "\t"); }},
      {"a click into another box",
       [&] {
         WindowMouse(Other, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(20, 10), Time += 1000);
         WindowMouse(Other, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(20, 10), Time + 5);
       }},
  };
  for (const TWay& W : Ways) {
    SCOPED_TRACE(W.Name);
    Click_Box();
    Key(Qt::Key_1, "1");
    ASSERT_EQ(V->Num()->Text(), "1");
    W.Leave();
    ASSERT_FALSE(Box->hasFocus()) << "the box kept the focus";
    EXPECT_EQ(V->Num()->Text(), "4000") << "the box left";
    EXPECT_EQ(V->TextValue(), "4000");
    V->Repaint();
    EXPECT_EQ(V->Num()->Text(), "4000") << "after a repaint";
    EXPECT_EQ(V->Value(), 4000);
    EXPECT_TRUE(Fired.empty());
  }
  Click_Box();
  Key(Qt::Key_Return, "\r");
  EXPECT_EQ(V->Value(), 4000);
  EXPECT_EQ(Fired, (std::vector<double>{4000}));
}

// Pot icons of the default button at (10, 100): edit box at (8, 8), 60 x 20; icon
// width 24, icon 1 from x = 8 + 60 + 12 - 8 = 72 over 16 pixels, icon 2 24 further.
// The pot: 24 x 100 (5 edit heights), geometry margin 3, Org_Y 94, scale 88; its
// centre follows the edit box centre y = 100 + 8 + 10 = 118, top 68; button y + 32
// is the pot's y.
constexpr int Pot_Dy = 100 - 68;

TEST_F(NyValue, FullRangePotDragAndRelease) {
  V->SetNdigit(1);
  V->MouseMove(0, 80, 18);
  ASSERT_EQ(V->Cursor_Pos(), 1);
  V->MouseDown(mbLeft, 0, 80, 18);
  TNy_Value_Pot* Pot = V->Pot();
  ASSERT_NE(Pot, nullptr);
  EXPECT_EQ(Pot->BoundsRect(), TRect(10 + 8 + 60, 68, 10 + 8 + 60 + 24, 68 + 100));
  EXPECT_EQ(Pot->Org_Y(), 94);
  EXPECT_EQ(Pot->Scale_Length(), 88);
  EXPECT_EQ(Pot->Pot_Value(), 94 - 44);  // value 0: middle of -100..100
  TPoint Ptr;
  GetCursorPos(&Ptr);
  EXPECT_EQ(Ptr, Pot->ClientToScreen(TPoint(12, 50)));
  TRect Clip;
  GetClipCursor(&Clip);
  const int Y0 = Pot->ClientToScreen(TPoint(0, 94)).Y;
  EXPECT_EQ(Clip, TRect(Ptr.X - 12, Y0 - 88, Ptr.X + 12, Y0 + 1));

  V->MouseMove(0, 80, 43 - Pot_Dy);  // -100 + 51 x 200 / 88 = 15.909..., kept to 0.1
  EXPECT_DOUBLE_EQ(V->Value(), 15.9);
  EXPECT_EQ(V->IntValue(), 16);
  EXPECT_EQ(Pot->Pot_Value(), 43);
  EXPECT_EQ(V->Num()->Text(), "15.9");
  EXPECT_TRUE(Fired.empty());  // no event during the drag
  V->MouseMove(0, 80, -500);   // far above the scale, the pointer not held: Max
  EXPECT_EQ(V->Value(), 100);
  V->MouseMove(0, 80, 900);  // far below: Min
  EXPECT_EQ(V->Value(), -100);
  V->MouseUp(mbLeft, 0, 80, 900);
  EXPECT_EQ(V->Pot(), nullptr);
  EXPECT_EQ(Fired, (std::vector<double>{-100}));
  GetClipCursor(&Clip);
  TRect Free;
  ClipCursor(nullptr);
  GetClipCursor(&Free);
  EXPECT_EQ(Clip, Free);
}

TEST_F(NyValue, ZoomWindowAndUnroundedDrag) {
  // Half range r = 200 / (2 x 5) = 20.
  struct Case {
    double Value, Lo, Hi;
  };
  for (Case K : {Case{0, -20, 20}, {-95, -100, -60}, {95, 60, 100}}) {
    V->SetValue(K.Value);
    V->MouseMove(0, 100, 18);
    ASSERT_EQ(V->Cursor_Pos(), 2);
    V->MouseDown(mbLeft, 0, 100, 18);
    ASSERT_NE(V->Pot(), nullptr);
    EXPECT_EQ(V->Pot()->Left(), 10 + 8 + 60 + 24);
    EXPECT_EQ(V->Zoom_Min(), K.Lo);
    EXPECT_EQ(V->Zoom_Max(), K.Hi);
    if (K.Value == 0) {
      V->MouseMove(0, 100, 49 - Pot_Dy);  // -20 + 45 x 40 / 88, not rounded
      EXPECT_DOUBLE_EQ(V->Value(), -20 + 45 * 40 / 88.0);
      EXPECT_EQ(V->Num()->Text(), "0");
    }
    V->MouseUp(mbLeft, 0, 100, 49 - Pot_Dy);
  }
  EXPECT_EQ(Fired.size(), 3u);
}

TEST_F(NyValue, NoPotWithoutARangeOrWhileDisabled) {
  V->SetMin(5);
  V->SetMax(5);
  V->MouseMove(0, 80, 18);
  V->MouseDown(mbLeft, 0, 80, 18);
  EXPECT_EQ(V->Pot(), nullptr);
  V->MouseUp(mbLeft, 0, 80, 18);
  V->SetMax(2);  // Max below Min
  V->MouseDown(mbLeft, 0, 80, 18);
  EXPECT_EQ(V->Pot(), nullptr);
  V->SetMax(100);
  V->SetZoom_Factor(0);  // a zoom window of no width
  V->MouseMove(0, 100, 18);
  V->MouseDown(mbLeft, 0, 100, 18);
  EXPECT_EQ(V->Pot(), nullptr);
  V->MouseMove(0, 80, 18);
  V->SetDisabled(true);
  V->MouseDown(mbLeft, 0, 80, 18);
  EXPECT_EQ(V->Pot(), nullptr);
  V->MouseUp(mbLeft, 0, 80, 18);
  EXPECT_TRUE(Fired.empty());
}

TEST(NyValuePot, GeometryFromItsSize) {
  Ny_Test_App();
  TNy_Value_Pot Pot;
  Pot.SetBounds(0, 0, 18, 80);
  Pot.Compute_Geometry();
  EXPECT_EQ(Pot.Org_X(), 9);
  EXPECT_EQ(Pot.Org_Y(), 76);
  EXPECT_EQ(Pot.Scale_Length(), 72);
}

}  // namespace
