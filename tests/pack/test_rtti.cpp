// Copy of published properties: a label cloned from a template label.
#include <gtest/gtest.h>

#include "pack/RTTIUnit.h"
#include "platform/vcl/StdCtrls.h"
#include "test_ny_support.h"

TEST(CopyObject, LabelCopiesLookAndHandlersButNotTexts) {
  Ny_Test_App();
  TLabel From;
  From.SetName("Lbl_ChanNo_src");
  From.SetCaption("16");
  From.SetAutoSize(false);
  From.SetBounds(12, 3, 25, 17);
  From.SetColor(0x704840);
  From.SetAlignment(taCenter);
  From.SetLayout(tlCenter);
  From.SetTag(7);
  From.SetVisible(false);
  From.Font()->SetName("Arial");
  From.Font()->SetHeight(-13);
  From.Font()->SetColor(clYellow);
  From.Font()->SetStyle(fsBold);
  int Clicks = 0;
  TObject* Sender = nullptr;
  From.OnClick = [&](TObject* S) { ++Clicks; Sender = S; };

  TLabel To;
  To.SetName("Lbl_Chan_No_1");
  To.SetCaption("1");
  RTTIUnit::CopyObject(&From, &To);

  // SetBounds takes left, top, width and height, so the rectangle's right is 12 + 25 = 37 and its
  // bottom is 3 + 17 = 20.
  EXPECT_EQ(To.BoundsRect(), TRect(12, 3, 37, 20));
  EXPECT_EQ(To.Color(), 0x704840);
  EXPECT_EQ(To.Alignment(), taCenter);
  EXPECT_EQ(To.Layout(), tlCenter);
  EXPECT_FALSE(To.AutoSize());
  EXPECT_FALSE(To.Visible());
  EXPECT_EQ(To.Tag(), 7);
  EXPECT_EQ(To.Font()->Name(), "Arial");
  EXPECT_EQ(To.Font()->Height(), -13);
  EXPECT_EQ(To.Font()->Color(), clYellow);
  EXPECT_EQ(To.Font()->Style(), unsigned(fsBold));
  // Texts stay the copy's own.
  EXPECT_EQ(To.Caption(), "1");
  EXPECT_EQ(To.Name(), "Lbl_Chan_No_1");
  // The copy fires the same handler, with itself as sender.
  ASSERT_TRUE(static_cast<bool>(To.OnClick));
  // Click runs the copied handler. Sender must then be To, not From, so the copy may not keep the
  // template as its sender.
  To.Click();
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(Sender, &To);
}

// The source is a label and the destination an edit box, so CopyObject meets properties that only
// the source has.
TEST(CopyObject, SkipsWhatTheDestinationLacks) {
  Ny_Test_App();
  TLabel From;
  From.SetAutoSize(false);
  From.SetBounds(1, 2, 30, 40);
  From.SetAlignment(taRightJustify);
  TEdit To;
  To.SetText("kept");
  RTTIUnit::CopyObject(&From, &To);  // an edit box has no Alignment, Layout or Transparent
  // Bounds still copy: 1 + 30 = 31 and 2 + 40 = 42.
  EXPECT_EQ(To.BoundsRect(), TRect(1, 2, 31, 42));
  EXPECT_EQ(To.Text(), "kept");
  // With a null source or destination, the test needs only that each call returns.
  RTTIUnit::CopyObject(nullptr, &To);
  RTTIUnit::CopyObject(&From, nullptr);
}
