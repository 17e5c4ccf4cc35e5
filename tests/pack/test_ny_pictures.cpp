// The button pictures shipped with the form descriptions: each loads by its name
// (without case) at the size its buttons centre it for, white stands for
// transparent, and a button shows its picture on its face.
#include <gtest/gtest.h>

#include "pack/Ny_Button.h"
#include "test_ny_support.h"

namespace {

class NyPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    Ny_Test_App();
    Saved = Ny_Image_Folder();
    Ny_Set_Image_Folder(ORVA_SOURCE_FORMS_DIR "/images");
  }
  void TearDown() override { Ny_Set_Image_Folder(Saved); }
  String Saved;
};

}  // namespace

TEST_F(NyPictures, EveryNamedPictureIsShipped) {
  struct TCase {
    const char* Name;
    int Size;
  };
  for (const TCase& C : {TCase{"New_Repertoire_32X32", 32}, TCase{"NEW_REPERTOIRE_32X32", 32}, TCase{"VU_12x12", 12},
                         TCase{"CANCEL_12x12", 12}, TCase{"Channel_green", 20}, TCase{"CHANNEL_RED", 20},
                         TCase{"REPERTOIRE_19X19", 19}, TCase{"REPERTOIRE", 16}, TCase{"Cine_Rewind", 16},
                         TCase{"Cine_Step_Minus", 16}, TCase{"Cine_Step_Plus", 16}, TCase{"Cine_To_End", 16}}) {
    SCOPED_TRACE(C.Name);
    TBitmap B;
    ASSERT_TRUE(Ny_Load_Picture(C.Name, B));
    EXPECT_EQ(B.Width(), C.Size);
    EXPECT_EQ(B.Height(), C.Size);
    EXPECT_TRUE(B.Transparent());
    EXPECT_EQ(B.TransparentColor(), clWhite);
    // The pictures stand free on the face: their corners are the transparent white.
    EXPECT_EQ(B.Canvas()->Pixel(0, C.Size - 1), clWhite);
    EXPECT_EQ(B.Canvas()->Pixel(C.Size - 1, C.Size - 1), clWhite);
  }
  TBitmap None;
  EXPECT_FALSE(Ny_Load_Picture("No_Such_Picture", None));
  EXPECT_FALSE(Ny_Load_Picture("../images/VU_12x12", None));  // a name, not a path
  EXPECT_TRUE(None.Empty());
}

// The file panel's new-folder button: face and bevels in the panel's colour, the
// 32-pixel picture centred on a 50 x 40 face, (50 - 32) / 2 = 9 and (40 - 32) / 2 = 4
// from its corner. Its white pixels leave the face showing; its green plus (picture
// column 24, row 7, colour #1FA12F, $002FA11F) and yellow folder (column 10, row 20,
// #F2C230, $0030C2F2) show on it.
TEST_F(NyPictures, ButtonShowsItsPicture) {
  TCustomControl Host;
  Host.SetBounds(0, 0, 200, 100);
  auto* B = new TNy_Button(&Host);
  B->SetParent(&Host);
  Ny_Show(Host);
  const TColor Ground = 0x704840;
  B->SetColor_Button_On(Ground);
  B->SetColor_Button_Off(Ground);
  B->SetColor_Ground(Ground);
  B->SetColor_BorderTL(Ground);
  B->SetColor_BorderBR(Ground);
  B->SetAllow_MO_Change(false);
  B->SetWidth_Button(50);
  B->SetHeight_Button(40);
  B->SetImage_Name_On("New_Repertoire_32X32");
  B->SetImage_Name_Off("New_Repertoire_32X32");
  B->SetImage_Size(32);
  B->SetImage_Position(On_Center);
  B->SetImage_Visible(true);
  B->Repaint();
  EXPECT_EQ(Ny_Pixel(*B, 9 + 24, 4 + 7), TColor(0x2FA11F));
  EXPECT_EQ(Ny_Pixel(*B, 9 + 10, 4 + 20), TColor(0x30C2F2));
  EXPECT_EQ(Ny_Pixel(*B, 9 + 2, 4 + 2), Ground);  // white in the picture: the face
  EXPECT_EQ(Ny_Pixel(*B, 9 + 31, 4 + 31), Ground);
  B->SetImage_Visible(false);
  B->Repaint();
  EXPECT_EQ(Ny_Pixel(*B, 9 + 24, 4 + 7), Ground);
}
