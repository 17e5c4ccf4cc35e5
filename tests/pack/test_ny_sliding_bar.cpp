// Sliding bar: geometry, clamped positions, dragging with the pointer confined,
// the release event after the confinement is restored, hidden and disabled cursors.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <vector>

#include "pack/Ny_Sliding_Bar.h"
#include "test_ny_support.h"

namespace {

class NyBar : public ::testing::Test {
 protected:
  void SetUp() override {
    Ny_Test_App();
    Host.SetBounds(0, 0, 400, 200);
    Ny_Show(Host);
    B = new TCounted<TNy_Sliding_Bar>(&Host);
    B->SetParent(&Host);
    B->SetBounds(10, 10, 50, 50);
    B->SetMarge(4);
    B->SetBar_Length(200);
    B->SetBar_Thickness(4);
    B->Repaint();
  }
  void TearDown() override { ClipCursor(nullptr); }
  TCustomControl Host;
  TCounted<TNy_Sliding_Bar>* B = nullptr;
};

TEST_F(NyBar, GeometryFromTheProperties) {
  // 4 x Marge + length wide; cursors 3 x thickness high, 1.5 x thickness wide.
  EXPECT_EQ(B->Width(), 216);
  EXPECT_EQ(B->Height(), 4 * 4 + 12);
  B->SetCursor1_Position(500);
  B->Repaint();
  EXPECT_EQ(B->Cursor1_Rect(), TRect(2 * 4 + 97, 8, 2 * 4 + 97 + 6, 8 + 12));  // (200 - 6) x 500 div 1000 = 97
  EXPECT_EQ(B->Bar_Rect(), TRect(8, 12, 208, 16));

  // With texts of height 10: 3 x 10 + 12 + 2 x Marge high, from the first paint on.
  B->SetMarge(3);
  B->SetBar_Length(50);
  B->SetShow_Position_Txt(true);
  B->Repaint();
  EXPECT_EQ(B->Width(), 62);
  EXPECT_EQ(B->Height(), 48);

  // Vertical: position 1000 at the top.
  B->SetShow_Position_Txt(false);
  B->SetMarge(4);
  B->SetBar_Length(100);
  B->SetOrientation(Vertical);
  B->SetCursor1_Position(1000);
  B->Repaint();
  EXPECT_EQ(B->Width(), 16 + 12);
  EXPECT_EQ(B->Height(), 16 + 100);
  EXPECT_EQ(B->Cursor1_Rect(), TRect(8, 8, 20, 14));
}

TEST_F(NyBar, CodeWritesAreClampedAndSilent) {
  int Events = 0;
  B->OnNew_Cursor1_Position = B->On_Cursor1_Movement = [&](TObject*) { ++Events; };
  const int Before = B->Invalidations;
  B->SetCursor1_Position(1200);
  EXPECT_EQ(B->Cursor1_Position(), 1000);
  EXPECT_EQ(B->Invalidations, Before);  // 1000 already
  B->SetCursor1_Position(-5);
  EXPECT_EQ(B->Cursor1_Position(), 0);
  EXPECT_EQ(B->Invalidations, Before + 1);
  B->SetCursor1_Value(3.5);  // stored only
  EXPECT_EQ(B->Invalidations, Before + 1);
  EXPECT_EQ(Events, 0);
  EXPECT_EQ(TNy_Sliding_Bar::Disabled_Color(0x0000FF), 0x3F3F3F);
}

TEST_F(NyBar, DragConfinesAndReleaseRestoresBeforeTheEvent) {
  const TRect Panel_Clip(0, 0, 900, 700);  // a modal panel's confinement in force
  ClipCursor(&Panel_Clip);
  B->SetCursor1_Position(0);
  B->Repaint();
  std::vector<int> Moves;
  int Released = 0;
  TRect In_Handler;
  B->On_Cursor1_Movement = [&](TObject*) { Moves.push_back(B->Cursor1_Position()); };
  B->OnNew_Cursor1_Position = [&](TObject*) {
    ++Released;
    GetClipCursor(&In_Handler);
  };
  B->MouseMove(0, 11, 14);  // strictly inside cursor 1 (8..14 x 8..20)
  ASSERT_TRUE(B->Mouse_Over_Cursor(1));
  B->MouseDown(mbLeft, 0, 11, 14);
  ASSERT_TRUE(B->Moving_Cursor(1));
  const TPoint O = B->ClientOrigin();
  TRect Clip;
  GetClipCursor(&Clip);
  EXPECT_EQ(Clip, TRect(O.X + 8 + 3, O.Y + 12, O.X + 8 + 200, O.Y + 12 + 4));
  B->MouseMove(0, 108, 14);  // (108 - 3 - 8) x 999 div 194 = 499
  B->MouseMove(0, 600, 14);  // beyond the end: 1000
  EXPECT_EQ(Moves, (std::vector<int>{499, 1000}));
  B->MouseUp(mbLeft, 0, 600, 14);
  EXPECT_EQ(Released, 1);
  EXPECT_EQ(In_Handler, Panel_Clip);
  EXPECT_FALSE(B->Moving_Cursor(1));
}

// A left click on the bar away from its cursors is still the control's click, with
// the bar as sender; it moves no cursor and fires no cursor event.
TEST_F(NyBar, ClickBesideTheCursorsIsTheBarsClick) {
  B->SetCursor1_Position(0);  // cursor 1 on columns 8..14
  B->Repaint();
  std::vector<TObject*> Clicks;
  int Cursor_Events = 0;
  B->OnClick = [&](TObject* Sender) { Clicks.push_back(Sender); };
  B->On_Cursor1_Movement = B->OnNew_Cursor1_Position = [&](TObject*) { ++Cursor_Events; };
  const QPointF At(120, 14);
  const QPointF Global = B->Widget()->mapToGlobal(At);
  QMouseEvent Move(QEvent::MouseMove, At, Global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QMouseEvent Down(QEvent::MouseButtonPress, At, Global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent Up(QEvent::MouseButtonRelease, At, Global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(B->Widget(), &Move);
  QCoreApplication::sendEvent(B->Widget(), &Down);
  QCoreApplication::sendEvent(B->Widget(), &Up);
  EXPECT_EQ(Clicks, (std::vector<TObject*>{B}));
  EXPECT_EQ(B->Cursor1_Position(), 0);
  EXPECT_EQ(Cursor_Events, 0);
}

TEST_F(NyBar, Cursor2UsesTheFullFactorAndHiddenCursorsStayStill) {
  // Hidden (the default for cursor 2): neither hovered nor dragged.
  B->SetCursor1_Visible(false);
  B->SetCursor2_Position(0);
  B->Repaint();
  B->MouseMove(0, 11, 14);
  EXPECT_FALSE(B->Mouse_Over_Cursor(2));
  B->MouseDown(mbLeft, 0, 11, 14);
  EXPECT_FALSE(B->Moving_Cursor(2));
  B->SetCursor2_Visible(true);
  B->Repaint();
  B->MouseMove(0, 11, 14);
  B->MouseDown(mbLeft, 0, 11, 14);
  ASSERT_TRUE(B->Moving_Cursor(2));
  B->MouseMove(0, 108, 14);  // (108 - 3 - 8) x 1000 div 194 = 500
  EXPECT_EQ(B->Cursor2_Position(), 500);
  B->MouseUp(mbLeft, 0, 108, 14);
}

TEST_F(NyBar, DisabledIgnoresTheMouseAndDrawsGrey) {
  int Events = 0;
  B->On_Cursor1_Movement = [&](TObject*) { ++Events; };
  B->SetCursor1_Position(0);
  B->SetDisabled(true);
  B->Repaint();
  B->MouseMove(0, 11, 14);
  B->MouseDown(mbLeft, 0, 11, 14);
  B->MouseMove(0, 100, 14);
  EXPECT_FALSE(B->Mouse_Over_Cursor(1));
  EXPECT_EQ(B->Cursor1_Position(), 0);
  EXPECT_EQ(Events, 0);
  EXPECT_EQ(Ny_Pixel(*B, 100, 13), 0x3F3F3F);  // red bar in grey
  EXPECT_EQ(Ny_Pixel(*B, 10, 12), 0x3F3F3F);   // red cursor 1 in grey (inside its edges)
}

TEST_F(NyBar, ShortSpanPutsTheDeltaTextOnTheRoomierSide) {
  B->SetShow_Position_Txt(true);
  B->SetCursor2_Visible(true);
  B->SetCursor1_Position(100);  // left 8 + 19 = 27
  B->SetCursor2_Position(120);  // left 8 + 23 = 31: a span of 4 pixels
  B->SetDelta_Cursor_Txt("88");
  B->Repaint();
  // Height 3 x 10 + 12 + 8 = 50; cursor top 19; texts below from row 31. More room
  // right of cursor 2 (177 pixels) than left of cursor 1 (19): text from x = 31 + 6 + 6.
  // Yellow text pixels (smoothed edges included): strong red and green, little blue.
  auto Yellow = [&](int x, int y) {
    const TColor c = Ny_Pixel(*B, x, y);
    return GetRValue(c) > 150 && GetGValue(c) > 150 && GetBValue(c) < 100;
  };
  int Right = 0, Left = 0;
  for (int y = 31; y < B->Height(); ++y) {
    for (int x = 43; x < 80; ++x) Right += Yellow(x, y);
    for (int x = 0; x < 27; ++x) Left += Yellow(x, y);
  }
  EXPECT_GT(Right, 0);
  EXPECT_EQ(Left, 0);
}

}  // namespace
