// Two-state button: layout by caption position, drawing, toggling on the press,
// code writes without events, hover and the disabled state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "pack/Ny_Button.h"
#include "test_ny_support.h"
#include "tests/pack/contrast_ratio.h"

namespace {

class NyButton : public ::testing::Test {
 protected:
  void SetUp() override {
    Ny_Test_App();
    B = new TCounted<TNy_Button>(&Host);
    B->SetParent(&Host);
    Host.SetBounds(0, 0, 300, 200);
    Ny_Show(Host);
  }
  int Caption_Width(const String& Text) {
    return Ny_Text_Width(*B->Caption_Font(), B->Caption_Height(), Text);
  }
  TCustomControl Host;
  TCounted<TNy_Button>* B = nullptr;
};

TEST_F(NyButton, LayoutByCaptionPosition) {
  struct Case {
    TCaption_Pos Pos;
    int H;
  };
  B->SetWidth_Button(15);
  B->SetHeight_Button(15);
  B->SetCaption("Caption");
  for (Case K : {Case{T_Left, -14}, {T_right, -14}, {T_Top, -14}, {T_Bottom, -14}, {T_Inside, -14}, {T_right, -16}}) {
    B->SetCaption_Pos(K.Pos);
    B->SetCaption_Height(K.H);
    B->SetBounds(1, 1, 300, 300);  // whatever the window definition said
    B->Repaint();
    const int Lg = Caption_Width("Caption"), M = 4, Yofs = -2;
    const bool Side = K.Pos == T_Left || K.Pos == T_right;
    const bool Above_Below = K.Pos == T_Top || K.Pos == T_Bottom;
    SCOPED_TRACE(K.Pos);
    EXPECT_EQ(B->Width(), Side ? 15 + M + Lg : 15);
    // -14 leaves one text line of 14 + 4 pixels above or below the face. Beside the
    // face the control is as high as the face or, when lower, as the caption's cell
    // from its top (no descender cut off).
    const int Y_Side = (K.H + 15) / 2 + Yofs;
    const int Cell = Ny_Text_Height(*B->Caption_Font(), K.H, "Caption");
    EXPECT_EQ(B->Height(), Above_Below ? 15 + M - K.H : Side ? std::max(15, Y_Side + Cell) : 15);
    EXPECT_EQ(B->Face_Origin(), TPoint(K.Pos == T_Left ? Lg + M : 0, K.Pos == T_Top ? M - K.H : 0));
    const int Y_Centre = (K.H + 15) / 2 + Yofs;
    const int X_Centre = (15 - Lg) / 2;
    const TPoint Expected = K.Pos == T_Left     ? TPoint(0, Y_Centre)
                            : K.Pos == T_right  ? TPoint(15 + M, Y_Centre)
                            : K.Pos == T_Top    ? TPoint(X_Centre, Yofs)
                            : K.Pos == T_Bottom ? TPoint(X_Centre, 15 + M + Yofs)
                                                : TPoint(X_Centre, Y_Centre);
    EXPECT_EQ(B->Caption_Origin(), Expected);
  }
  B->SetCaption("");  // no caption: exactly the face
  B->Repaint();
  EXPECT_EQ(B->Width(), 15);
  EXPECT_EQ(B->Height(), 15);
}

// A legend caption "run2_resize" beside a 15-pixel face in a 16-pixel font: its
// underscore, below the baseline, is drawn (an underscore alone leaves caption-
// coloured pixels in the image), not cut off at the face's height.
TEST_F(NyButton, SideCaptionKeepsItsUnderscore) {
  B->SetWidth_Button(15);
  B->SetHeight_Button(15);
  B->SetCaption_Pos(T_right);
  B->SetCaption_Height(-16);
  B->SetCaption_Color(TColor(0xFFFFFF));
  B->SetColor_Ground(TColor(0x704840));
  B->SetCaption("_");
  B->Repaint();
  const TPoint O = B->Caption_Origin();
  const int Cell = Ny_Text_Height(*B->Caption_Font(), -16, "_");
  EXPECT_GE(B->Height(), O.Y + Cell);
  int Lit = 0;
  for (int y = 0; y < B->Height(); ++y)
    for (int x = O.X; x < B->Width(); ++x)
      if (Ny_Pixel(*B, x, y) == TColor(0xFFFFFF)) ++Lit;
  EXPECT_GT(Lit, 0) << "no pixel of the underscore in a control " << B->Height() << " high";
}

TEST_F(NyButton, FaceBevelAndCornerPixels) {
  B->SetColor_Ground(0x000000);
  B->SetColor_Button_Off(0x906560);
  B->SetColor_Button_On(0x00FF00);
  B->SetColor_MOver(0xFF00FF);
  B->Repaint();  // 70 x 25, corner cut 5
  EXPECT_EQ(B->Width(), 70);
  EXPECT_EQ(B->Height(), 25);
  EXPECT_EQ(Ny_Pixel(*B, 30, 12), 0x906560);
  EXPECT_EQ(Ny_Pixel(*B, 1, 1), 0x000000);
  EXPECT_EQ(Ny_Pixel(*B, 2, 2), 0x000000);
  EXPECT_EQ(Ny_Pixel(*B, 3, 2), 0xE0D2D0);  // the bevel's diagonal (0,5)-(4,1)
  EXPECT_EQ(Ny_Pixel(*B, 0, 12), 0xE0D2D0);
  EXPECT_EQ(Ny_Pixel(*B, 69, 12), 0x7D6550);
  B->SetStatus(Btn_On);
  B->Repaint();
  EXPECT_EQ(Ny_Pixel(*B, 30, 12), 0x00FF00);
  EXPECT_EQ(Ny_Pixel(*B, 0, 12), 0x7D6550);
  EXPECT_EQ(Ny_Pixel(*B, 69, 12), 0xE0D2D0);
  B->MouseEnter();
  B->Repaint();
  EXPECT_EQ(Ny_Pixel(*B, 30, 12), 0xFF00FF);
}

TEST_F(NyButton, TogglesOnThePressOnly) {
  std::vector<TBtn_State> Seen;
  B->OnChange_State = [&](TObject* S) { Seen.push_back(static_cast<TNy_Button*>(S)->Status()); };
  B->MouseDown(mbLeft, 0, 5, 5);
  EXPECT_EQ(B->Status(), Btn_On);
  B->MouseUp(mbLeft, 0, 5, 5);
  B->Click();
  EXPECT_EQ(B->Status(), Btn_On);
  B->MouseDown(mbLeft, ssDouble, 5, 5);  // second press of a double click
  B->MouseDown(mbRight, 0, 5, 5);
  EXPECT_EQ(B->Status(), Btn_On);
  B->SetAllow_MC_Change(false);  // the cursor only; the press still toggles
  B->MouseDown(mbLeft, 0, 5, 5);
  EXPECT_EQ(B->Status(), Btn_Off);
  EXPECT_EQ(Seen, (std::vector<TBtn_State>{Btn_On, Btn_Off}));  // event after the toggle

  const int Before = B->Invalidations;
  B->SetStatus(Btn_Off);  // same value: nothing
  EXPECT_EQ(B->Invalidations, Before);
  B->SetStatus(Btn_On);  // repaints, fires nothing
  EXPECT_EQ(B->Invalidations, Before + 1);
  EXPECT_EQ(Seen.size(), 2u);
}

TEST_F(NyButton, DisabledIgnoresMouseAndGreysCaption) {
  int Events = 0, Enters = 0;
  B->OnChange_State = [&](TObject*) { ++Events; };
  B->OnMouseEnter = [&](TObject*) { ++Enters; };
  B->SetCaption("Run");
  B->SetCaption_Pos(T_right);
  B->SetColor_Ground(0x000000);
  B->SetDisabled(true);
  B->MouseDown(mbLeft, 0, 5, 5);
  B->MouseMove(0, 5, 5);
  B->MouseEnter();
  EXPECT_EQ(B->Status(), Btn_Off);
  EXPECT_EQ(Events, 0);
  EXPECT_EQ(Enters, 0);
  EXPECT_FALSE(B->Mouse_Over_Btn());
  B->Repaint();
  int Grey = 0, White = 0;
  for (int y = 0; y < B->Height(); ++y)
    for (int x = 70 + 4; x < B->Width(); ++x) {
      Grey += Ny_Pixel(*B, x, y) == 0xBBBBBB;
      White += Ny_Pixel(*B, x, y) == 0xFFFFFF;
    }
  EXPECT_GT(Grey, 0);
  EXPECT_EQ(White, 0);
  EXPECT_EQ(Ny_Pixel(*B, 30, 12), 0x906560);  // face colours kept

  B->SetDisabled(false);
  B->SetAllow_MC_Change(true);
  B->MouseMove(0, 5, 5);  // first move over the button: enter
  EXPECT_TRUE(B->Mouse_Over_Btn());
  EXPECT_EQ(Enters, 1);
  EXPECT_EQ(B->Cursor(), crHandPoint);
}

// The face of a button that is on, chosen for its caption: white and lime captions
// and the ten channel colours a configuration starts with ($00BBGGRR) each read on it
// with a contrast ratio of at least 2.5 (relative luminance as sRGB defines it), and
// better than on the slate "off" face $906560; the face stands clearly apart from
// that "off" face (a red-green-blue distance of at least 100).
TEST(NyButtonStateFace, OnFaceReadsUnderItsCaption) {
  const auto Ratio = Test_Colours::Contrast_Ratio;
  auto Distance = [](TColor A, TColor B) {
    double D = 0;
    for (int Shift : {0, 8, 16}) {
      const int d = static_cast<int>((A >> Shift) & 0xFF) - static_cast<int>((B >> Shift) & 0xFF);
      D += d * d;
    }
    return std::sqrt(D);
  };
  const TColor Off = 0x906560;
  for (const TColor Caption : {0xFFFFFFu, 0x00FF00u, 0x0000FFu, 0x008000u, 0xFF0000u, 0x808080u, 0x000080u, 0x008080u,
                               0xFF00FFu, 0x800080u}) {
    SCOPED_TRACE(::testing::Message() << std::hex << Caption);
    const TColor On = Ny_State_On_Face(Caption);
    EXPECT_GE(Ratio(Caption, On), 2.5) << std::hex << On;
    EXPECT_GT(Ratio(Caption, On), Ratio(Caption, Off)) << std::hex << On;
    EXPECT_GE(Distance(On, Off), 100.0) << std::hex << On;
  }
}

}  // namespace
