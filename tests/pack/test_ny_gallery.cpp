// Gallery of the owner-drawn controls: each in its off, on, disabled and hovered
// state, side by side in one picture (written to the test's temporary folder and to
// orva_gallery.png in the folder ORVA_TEST_PICTURES names) for a look by eye.
#include <gtest/gtest.h>

#include "test_pictures.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <functional>
#include <memory>

#include "pack/Ny_Browse.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Value_Button.h"
#include "test_ny_support.h"

namespace {

// The order matters: a column index 0 to 3 is cast to Look and also picks the column heading in
// Looks.
enum class Look { Off, On, Disabled, Hovered };
// Each cell's host is 4 pixels smaller than the cell, which leaves a gap between neighbouring
// pictures.
constexpr int Cell_W = 250, Cell_H = 130;

// Makes one control in the given look inside Host.
using Maker = std::function<void(TCustomControl& Host, Look L)>;

// A greyed state with a 2-pixel frame stands for the disabled look, and MouseEnter alone gives the
// hovered one.
void Panel(TCustomControl& Host, Look L) {
  auto* P = new TNy_Panel(&Host);
  P->SetParent(&Host);
  P->SetBounds(10, 10, 200, 90);
  P->SetColor_Ground(0x000000);
  P->SetColor_Panel_On(0xAA5D5D);
  P->SetCaption("Panel");
  P->Caption_Font()->SetHeight(-11);
  P->SetNbPixRounded(10);
  if (L == Look::On) P->SetPanel_State(TState::On);
  if (L == Look::Disabled) {
    P->SetPanel_State(TState::Grayed);
    P->SetCadre_Visible(true);
    P->SetCadre_Width(2);
  }
  if (L == Look::Hovered) P->MouseEnter();
}

// Two buttons 45 pixels apart: a 20-pixel face with its caption to the right, and an 80 x 25 face
// with the caption inside. The 10 x 10 bounds are replaced by the size the layout gives each
// button.
void Button(TCustomControl& Host, Look L) {
  for (int i = 0; i < 2; ++i) {
    auto* B = new TNy_Button(&Host);
    B->SetParent(&Host);
    B->SetBounds(10, 10 + 45 * i, 10, 10);
    B->SetColor_Button_On(0xAA5D5D);
    B->SetColor_MOver(0xC08878);
    B->SetCaption(i == 0 ? "Record" : "Inside");
    B->SetCaption_Height(-14);
    B->SetCaption_Pos(i == 0 ? T_right : T_Inside);
    B->SetWidth_Button(i == 0 ? 20 : 80);
    B->SetHeight_Button(i == 0 ? 20 : 25);
    if (L == Look::On) B->SetStatus(Btn_On);
    if (L == Look::Disabled) B->SetDisabled(true);
    if (L == Look::Hovered) B->MouseEnter();
  }
}

void Value(TCustomControl& Host, Look L) {
  auto* V = new TNy_Value_Button(&Host);
  V->SetParent(&Host);
  V->SetLeft(10);
  V->SetTop(10);
  V->SetCaption("Gain (dB)");
  V->SetCaption_Height(-14);
  V->SetCaption_Color(0xFFFFFF);
  V->SetColor_Ground(0x704840);
  V->SetCadre_Visible(false);
  V->SetNdigit(1);
  V->SetValue(12.5);
  if (L == Look::Disabled) V->SetDisabled(true);
  // The control is painted before Pot_Icon is read, and the hover and the press aim 4 pixels to
  // its right.
  V->Repaint();
  if (L == Look::Hovered) V->MouseMove(0, V->Pot_Icon().X + 4, V->Pot_Icon().Y);
  if (L == Look::On) {  // the full-range pot open
    V->MouseMove(0, V->Pot_Icon().X + 4, V->Pot_Icon().Y);
    V->MouseDown(mbLeft, 0, V->Pot_Icon().X + 4, V->Pot_Icon().Y);
    // Frees any confinement of the pointer that the press set up, so later cells and tests can
    // move it freely.
    ClipCursor(nullptr);
  }
}

void Browse(TCustomControl& Host, Look L) {
  auto* B = new TNy_Browse(&Host);
  B->SetParent(&Host);
  B->SetBounds(10, 10, 10, 10);
  B->SetColor_Button_On(0xAA5D5D);
  B->SetColor_MOver(0xC08878);
  if (L == Look::On) B->SetStatus(Btn_On);
  if (L == Look::Disabled) B->SetDisabled(true);
  if (L == Look::Hovered) B->MouseEnter();
}

// Two cursors with their position texts and the distance between them. The on look switches to the
// two-coloured bar, and hovering aims just inside the first cursor's rectangle after a paint.
void Bar(TCustomControl& Host, Look L) {
  auto* B = new TNy_Sliding_Bar(&Host);
  B->SetParent(&Host);
  B->SetBounds(10, 10, 10, 10);
  B->SetBar_Length(200);
  B->SetBar_Thickness(5);
  B->SetCursor1_Position(250);
  B->SetCursor2_Position(700);
  B->SetCursor2_Visible(true);
  B->SetShow_Position_Txt(true);
  B->SetCursor1_Txt("1250");
  B->SetCursor2_Txt("3500");
  B->SetDelta_Cursor_Txt("2250 profiles");
  if (L == Look::On) B->SetColor_Bar_Two_Colors(true);
  if (L == Look::Disabled) B->SetDisabled(true);
  if (L == Look::Hovered) {
    B->Repaint();
    B->MouseMove(0, B->Cursor1_Rect().Left + 2, B->Cursor1_Rect().Top + 3);
  }
}

TEST(NyGallery, EveryControlInEveryLook) {
  Ny_Test_App();
  const std::vector<std::pair<const char*, Maker>> Rows = {
      {"TNy_Panel", Panel}, {"TNy_Button", Button}, {"TNy_Value_Button", Value}, {"TNy_Browse", Browse},
      {"TNy_Sliding_Bar", Bar}};
  const char* Looks[] = {"off", "on", "disabled", "hovered"};
  const int Label_W = 130, Head_H = 20;
  // A 130-pixel label column plus four cells, and a 20-pixel heading plus one row per control:
  // 1130 x 670 for five rows.
  QImage Gallery(Label_W + 4 * Cell_W, Head_H + static_cast<int>(Rows.size()) * Cell_H, QImage::Format_RGB32);
  Gallery.fill(Qt::white);
  QPainter G(&Gallery);
  for (int c = 0; c < 4; ++c) G.drawText(Label_W + c * Cell_W + 4, 14, Looks[c]);
  for (std::size_t r = 0; r < Rows.size(); ++r) {
    G.drawText(4, Head_H + static_cast<int>(r) * Cell_H + 20, Rows[r].first);
    for (int c = 0; c < 4; ++c) {
      // A fresh host for every cell, freed when the iteration ends, so no control carries its
      // state into the next look.
      auto Host = std::make_unique<TCustomControl>();
      Host->SetColor(0x704840);
      Host->SetBounds(0, 0, Cell_W - 4, Cell_H - 4);
      Ny_Show(*Host);
      Rows[r].second(*Host, static_cast<Look>(c));
      // Every child is painted before the host is grabbed, so the picture shows the look just set.
      for (int i = 0; i < Host->ControlCount(); ++i)
        if (auto* C = dynamic_cast<TCustomControl*>(Host->Controls(i))) C->Repaint();
      const QImage Cell = Host->Widget()->grab().toImage();
      ASSERT_FALSE(Cell.isNull());
      G.drawImage(Label_W + c * Cell_W, Head_H + static_cast<int>(r) * Cell_H, Cell);
    }
  }
  // Painting on the gallery must be finished before the image is saved.
  G.end();
  // The save into the temporary folder only checks that saving works, and that file is removed at
  // once.
  const QString Local = QString::fromStdString(::testing::TempDir()) + "/orva_gallery.png";
  EXPECT_TRUE(Gallery.save(Local));
  QFile::remove(Local);
  EXPECT_TRUE(Save_Picture_For_A_Look(Gallery, "orva_gallery.png"));
}

}  // namespace
