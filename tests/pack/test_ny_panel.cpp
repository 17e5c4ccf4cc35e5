// Owner-drawn panel: property rules, drawing (body, bevel, frame, corner cut, header,
// hide icon), clicks, resizing by the mouse and the leave report.
#include <gtest/gtest.h>

#include "pack/Ny_Panel.h"
#include "test_ny_support.h"

namespace {

constexpr TColor Ground = 0x000000, Off = 0x704840, OnC = 0x202840, TL = 0x7D6550, BR = 0xFFFFFF;

class NyPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    Ny_Test_App();
    Host.SetBounds(0, 0, 400, 300);
    Ny_Show(Host);
    P = new TCounted<TNy_Panel>(&Host);
    P->SetParent(&Host);
    P->SetColor_Ground(Ground);
    P->SetColor_Icon(0x0000FF);
  }
  TNy_Panel Host;
  TCounted<TNy_Panel>* P = nullptr;
};

TEST_F(NyPanel, DefaultsAndPropertyRules) {
  TNy_Panel D;
  EXPECT_EQ(D.Left(), 1);
  EXPECT_EQ(D.Top(), 1);
  EXPECT_EQ(D.Width(), 75);
  EXPECT_EQ(D.Height(), 35);
  EXPECT_EQ(D.Color_Panel_On(), 0x202840);
  EXPECT_EQ(D.Panel_State(), TState::Off);
  EXPECT_TRUE(D.Rounded());
  EXPECT_EQ(D.NbPixRounded(), 4);
  EXPECT_TRUE(D.Allow_MC_Change());

  P->SetMovable(true);
  EXPECT_TRUE(P->Allow_MC_Change());  // Movable True leaves Allow_MC_Change alone
  P->SetCentered(true);
  EXPECT_FALSE(P->Movable());
  EXPECT_FALSE(P->Allow_MC_Change());  // Movable False clears it
  P->SetMovable(true);
  EXPECT_FALSE(P->Allow_MC_Change());

  const int Before = P->Invalidations;
  P->SetColor_Cadre(P->Color_Cadre());
  P->SetPanel_State(TState::Off);
  P->SetCaption("");
  EXPECT_EQ(P->Invalidations, Before);  // same values: no repaint
  P->SetColor_Cadre(0x123456);
  EXPECT_EQ(P->Invalidations, Before + 1);
}

// A centred panel (the modal panels of the windows) places itself in the middle of
// its parent at every paint, also after the parent changed size:
// Left = parent width div 2 - width div 2, Top = parent height div 2 - height div 2.
TEST_F(NyPanel, CentredPanelFollowsItsParentsSize) {
  struct TCase {
    int Parent_W, Parent_H, W, H, Left, Top;
  };
  const TCase Cases[] = {
      {400, 300, 100, 50, 150, 125},  // 200 - 50, 150 - 25
      {501, 301, 101, 51, 200, 125},  // 250 - 50, 150 - 25: halves truncated
      {120, 80, 200, 100, -40, -10},  // larger than its parent: 60 - 100, 40 - 50
  };
  P->SetCentered(true);
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Parent_W << " x " << C.Parent_H);
    Host.SetBounds(0, 0, C.Parent_W, C.Parent_H);
    P->SetBounds(3, 4, C.W, C.H);
    P->Repaint();
    EXPECT_EQ(P->Left(), C.Left);
    EXPECT_EQ(P->Top(), C.Top);
  }
}

TEST_F(NyPanel, BevelBodyCornerAndIcon) {
  P->Repaint();
  // Corner cut of 4 pixels: strokes in the ground colour, then the bevel's diagonal
  // (0,4)-(3,1) in the top-left colour.
  EXPECT_EQ(Ny_Pixel(*P, 0, 0), Ground);
  EXPECT_EQ(Ny_Pixel(*P, 1, 1), Ground);
  EXPECT_EQ(Ny_Pixel(*P, 2, 2), TL);
  EXPECT_EQ(Ny_Pixel(*P, 0, 4), TL);
  EXPECT_EQ(Ny_Pixel(*P, 0, 20), TL);   // left edge
  EXPECT_EQ(Ny_Pixel(*P, 30, 0), TL);   // top edge
  EXPECT_EQ(Ny_Pixel(*P, 74, 20), BR);  // right edge
  EXPECT_EQ(Ny_Pixel(*P, 30, 34), BR);  // bottom edge
  EXPECT_EQ(Ny_Pixel(*P, 30, 15), Off);
  // Hide icon: square with its right side at x = 75 - 5, top at y = 0 + 5.
  EXPECT_EQ(Ny_Pixel(*P, 70, 10), 0x0000FF);
  EXPECT_EQ(Ny_Pixel(*P, 55, 19), 0x0000FF);

  P->SetPanel_State(TState::On);  // pressed look: colours change places
  P->Repaint();
  EXPECT_EQ(Ny_Pixel(*P, 0, 20), BR);
  EXPECT_EQ(Ny_Pixel(*P, 74, 20), TL);
  EXPECT_EQ(Ny_Pixel(*P, 30, 15), OnC);
}

TEST_F(NyPanel, CaptionHeaderAndFrame) {
  // Caption font 11 pixels high (8 points): header = 8 + 5 + |-11 + 8| = 16.
  P->Caption_Font()->SetHeight(-11);
  P->SetCaption("Title");
  P->SetIcon_Visible(false);
  P->Repaint();
  EXPECT_EQ(P->Header_Height(), 16);
  EXPECT_EQ(Ny_Pixel(*P, 2, 10), Ground);
  EXPECT_EQ(Ny_Pixel(*P, 30, 16), TL);  // bevel starts below the header
  EXPECT_EQ(Ny_Pixel(*P, 1, 17), Ground);  // the body's corner is cut too
  EXPECT_EQ(Ny_Pixel(*P, 30, 25), Off);

  // A 1-pixel green frame round the whole control, diagonal across the corner.
  P->SetCaption("");
  P->SetColor_Cadre(0x00FF00);
  P->SetCadre_Visible(true);
  P->SetCadre_Width(1);
  P->Repaint();
  for (auto [X, Y] : {std::pair{30, 0}, {74, 20}, {30, 34}, {0, 20}, {2, 2}})
    EXPECT_EQ(Ny_Pixel(*P, X, Y), 0x00FF00) << X << "," << Y;
  EXPECT_EQ(Ny_Pixel(*P, 1, 1), Ground);

  P->SetCadre_Width(0);  // neither frame nor bevel
  P->Repaint();
  EXPECT_EQ(Ny_Pixel(*P, 0, 20), Off);
  EXPECT_EQ(Ny_Pixel(*P, 74, 20), Off);
}

TEST_F(NyPanel, ClicksIconAndRightButton) {
  int Clicks = 0, Right = 0, Hidden = 0;
  P->OnClick = [&](TObject*) { ++Clicks; };
  P->OnRightClick = [&](TObject*) { ++Right; };
  P->OnHide_Panel = [&](TObject*) { ++Hidden; };
  P->Repaint();

  P->Click();
  EXPECT_EQ(Clicks, 1);
  P->SetSizeable(true);
  P->Click();
  P->SetSizeable(false);
  P->SetMovable(true);
  P->Click();
  P->SetMovable(false);
  EXPECT_EQ(Clicks, 1);

  P->MouseDown(mbRight, 0, 30, 15);
  EXPECT_EQ(Right, 1);
  P->SetForce_Panel_Move(true);
  P->MouseDown(mbRight, 0, 30, 15);  // ignored during a forced move
  EXPECT_EQ(Right, 1);
  P->MouseDown(mbLeft, 0, 30, 15);  // ends the forced move; the drag lasts until release
  EXPECT_FALSE(P->Force_Panel_Move());
  EXPECT_EQ(P->Panel_Action(), 9);
  P->MouseUp(mbLeft, 0, 30, 15);
  EXPECT_EQ(P->Panel_Action(), 0);

  // Over the icon (55 < X < 70, 5 < Y < 20) a press hides the panel; no click.
  P->MouseMove(0, 62, 12);
  EXPECT_TRUE(P->Curcor_On_Icon());
  P->MouseDown(mbLeft, 0, 62, 12);
  P->Click();
  EXPECT_FALSE(P->Visible());
  EXPECT_EQ(Hidden, 1);
  EXPECT_EQ(Clicks, 1);
}

TEST_F(NyPanel, ResizeByCornerAndEdgeLimit) {
  int Resized = 0;
  P->OnResize_Panel = [&](TObject*) { ++Resized; };
  P->SetBounds(20, 20, 100, 80);
  P->SetSizeable(true);
  P->SetIcon_Visible(false);
  P->MouseMove(0, 99, 79);
  P->MouseDown(mbLeft, 0, 99, 79);  // bottom-right corner: grows 10 pixels each side
  EXPECT_EQ(P->Panel_Action(), 8);
  EXPECT_EQ(P->BoundsRect(), TRect(10, 10, 130, 110));
  TPoint Ptr;
  GetCursorPos(&Ptr);  // pointer put on the corner of the panel before it grew
  const TPoint O = P->ClientOrigin();
  EXPECT_EQ(Ptr, TPoint(O.X + 10 + 99, O.Y + 10 + 79));
  P->MouseMove(0, 150, 130);  // width := X + 10, height := Y + 10
  EXPECT_EQ(P->Width(), 160);
  EXPECT_EQ(P->Height(), 140);
  P->MouseUp(mbLeft, 0, 150, 130);  // less 20, plus 1 on each dragged edge
  EXPECT_EQ(P->BoundsRect(), TRect(20, 20, 20 + 141, 20 + 121));
  EXPECT_EQ(Resized, 1);

  // Right edge dragged leftwards: no narrower once the pointer is 20 pixels from the left.
  P->SetBounds(20, 20, 100, 80);
  P->MouseDown(mbLeft, 0, 99, 40);
  ASSERT_EQ(P->Panel_Action(), 2);
  P->MouseMove(0, 25, 40);
  EXPECT_EQ(P->Width(), 35);
  P->MouseMove(0, 20, 40);
  EXPECT_EQ(P->Width(), 35);
  P->MouseUp(mbLeft, 0, 20, 40);
  EXPECT_EQ(P->Width(), 16);
  EXPECT_EQ(Resized, 2);
}

TEST_F(NyPanel, LeaveReportInsideIsIgnored) {
  int Left_Events = 0;
  P->OnMouseLeave = [&](TObject*) { ++Left_Events; };
  P->SetBounds(20, 20, 100, 80);
  P->MouseEnter();
  EXPECT_TRUE(P->Mouse_Over_Pnl());
  const TPoint O = P->ClientOrigin();
  SetCursorPos(O.X + 50, O.Y + 40);  // over a child inside the panel
  P->PeekMessageMouseLeave();
  EXPECT_TRUE(P->Mouse_Over_Pnl());
  EXPECT_EQ(Left_Events, 0);
  SetCursorPos(O.X + 150, O.Y + 40);
  P->PeekMessageMouseLeave();
  EXPECT_FALSE(P->Mouse_Over_Pnl());
  EXPECT_EQ(Left_Events, 1);
}

}  // namespace
