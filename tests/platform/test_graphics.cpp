// Canvas, font, bitmap and JPEG tests: pixel rules of Windows GDI on a retained image.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "offscreen_app.h"
#include "platform/vcl/Graphics.h"

namespace {

// Text needs Qt's font system, hence a GUI application (one per test program).
bool EnsureGui() {
  // Only an application object that is a QGuiApplication, or a subclass of it, passes this cast;
  // with a plain QCoreApplication it gives false and the text tests skip.
  Offscreen_App();
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// The default fill is opaque white, which is also the default background of Inked, so a fresh
// Blank image has no inked pixels. In Format_RGB32, pixel() always reports alpha 0xFF.
QImage Blank(int W, int H, QRgb Fill = 0xFFFFFFFFu) {
  QImage image(W, H, QImage::Format_RGB32);
  image.fill(Fill);
  return image;
}

using PixelSet = std::set<std::pair<int, int>>;

// The pixels of Image that differ from Background.
PixelSet Inked(const QImage& Image, QRgb Background = 0xFFFFFFFFu) {
  // The whole QRgb, alpha included, is compared, so Background must carry alpha 0xFF to match
  // pixels read back from an RGB32 image.
  PixelSet s;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x)
      if (Image.pixel(x, y) != Background) s.insert({x, y});
  return s;
}

// ---- Colours ----

TEST(Canvas, ColorsAreBlueGreenRed) {
  // TColor keeps red in the low byte and blue in the high byte, the reverse of QRgb.
  QImage image = Blank(4, 4);
  TCanvas c(&image);
  c.Brush()->SetColor(0x0000FFFF);  // $0000FFFF: red and green full, blue none
  c.FillRect(Rect(0, 0, 2, 2));
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 0));
  EXPECT_EQ(c.Pixel(1, 1), clYellow);
  c.SetPixel(3, 3, RGB(1, 2, 3));
  EXPECT_EQ(image.pixel(3, 3), qRgb(1, 2, 3));
  EXPECT_EQ(c.Pixel(3, 3), RGB(1, 2, 3));
  // Reads outside the image, one pixel to the left or just past the right edge of this 4-pixel
  // width, give clNone rather than a colour.
  EXPECT_EQ(c.Pixel(-1, 0), clNone);
  EXPECT_EQ(c.Pixel(4, 0), clNone);
}

// ---- Lines ----

struct LineCase {
  // The name also names the generated test through the lambda passed to INSTANTIATE_TEST_SUITE_P,
  // so it must be unique and contain only letters, digits and underscores.
  const char* Name;
  int X1, Y1, X2, Y2;
  PixelSet Expected;  // worked out by hand from the rule in GraphicsRaster.h
};

class LinePixels : public ::testing::TestWithParam<LineCase> {};

// Each expected set holds the start pixel but never the end pixel. The pen position still moves to
// the end point.
TEST_P(LinePixels, EndPointLeftOut) {
  const LineCase& lc = GetParam();
  QImage image = Blank(16, 16);
  TCanvas c(&image);
  c.MoveTo(lc.X1, lc.Y1);
  c.LineTo(lc.X2, lc.Y2);
  EXPECT_EQ(Inked(image), lc.Expected) << lc.Name;
  EXPECT_EQ(c.PenPos(), Point(lc.X2, lc.Y2));
}

// Worked case for shallow (A = 4, B = 2): after k steps the row is ceil((4k - 4)/8), which gives
// 0, 0, 1, 1 for k = 0..3. Reversed, the bias of 1 gives ceil((4k - 3)/8), which is 0, 1, 1, 2.
// Mirrored back, that is the same interior pixel set.
INSTANTIATE_TEST_SUITE_P(
    Canvas, LinePixels,
    ::testing::Values(
        LineCase{"horizontal", 2, 5, 6, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
        LineCase{"horizontal_reversed", 6, 5, 2, 5, {{6, 5}, {5, 5}, {4, 5}, {3, 5}}},
        LineCase{"vertical", 3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}}},
        LineCase{"vertical_reversed", 3, 4, 3, 1, {{3, 4}, {3, 3}, {3, 2}}},
        LineCase{"diagonal", 1, 1, 5, 5, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        LineCase{"diagonal_up_left", 5, 5, 1, 1, {{5, 5}, {4, 4}, {3, 3}, {2, 2}}},
        // x-major with ties: err starts at 2B - A = 0, no step on a tie going right...
        LineCase{"shallow", 0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        // ...but a step on a tie going left (biased octant): same interior pixels.
        LineCase{"shallow_reversed", 4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
        // y-major: one pixel per row, the column stepping on the error term.
        LineCase{"steep", 2, 0, 4, 4, {{2, 0}, {2, 1}, {3, 2}, {3, 3}}},
        LineCase{"steep_reversed", 4, 4, 2, 0, {{4, 4}, {3, 3}, {3, 2}, {2, 1}}},
        LineCase{"single_step", 7, 7, 8, 7, {{7, 7}}},
        LineCase{"zero_length", 7, 7, 7, 7, {}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.Name); });

TEST(Canvas, ClippedLinesKeepTheirPixels) {
  // A line drawn on a small image covers exactly the part of the same line that falls
  // inside it on a larger image (the small image sits at offset (100, 100)).
  unsigned seed = 12345;
  // The linear congruential step with a fixed seed makes every run draw the same 300 lines. The
  // result lies in [lo, hi], both ends included, taken from bit 8 upwards of the state.
  auto rnd = [&seed](int lo, int hi) { seed = seed * 1103515245u + 12345u; return lo + static_cast<int>((seed >> 8) % static_cast<unsigned>(hi - lo + 1)); };
  for (int n = 0; n < 300; ++n) {
    // Coordinates from -60 to 100 often fall outside the 40 x 30 image, but shifted by 100 they
    // stay inside the 300 x 300 one.
    const int x1 = rnd(-60, 100), y1 = rnd(-60, 100), x2 = rnd(-60, 100), y2 = rnd(-60, 100);
    QImage small = Blank(40, 30), big = Blank(300, 300);
    TCanvas cs(&small), cb(&big);
    cs.MoveTo(x1, y1);
    cs.LineTo(x2, y2);
    cb.MoveTo(x1 + 100, y1 + 100);
    cb.LineTo(x2 + 100, y2 + 100);
    ASSERT_EQ(small, big.copy(100, 100, 40, 30)) << x1 << "," << y1 << " -> " << x2 << "," << y2;
  }
  // Far-away coordinates cost nothing and draw nothing wrong.
  QImage image = Blank(50, 50);
  TCanvas c(&image);
  // The spread between these end points, 4,000,000,000, does not fit in an int.
  c.MoveTo(-2000000000, -2000000000);
  c.LineTo(2000000000, 2000000000);  // passes through the image along the diagonal
  // Exactly 50 inked pixels, all on the diagonal, means the default pen is black and nothing lands
  // off the line.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(image.pixel(i, i), qRgb(0, 0, 0)) << i;
  EXPECT_EQ(Inked(image).size(), 50u);
  c.MoveTo(-2000000000, 10);
  // Along this segment x stays between -2,000,000,000 and -1,000,000,000, so no pixel may change.
  c.LineTo(-1000000000, 2000000000);  // never inside
  EXPECT_EQ(Inked(image).size(), 50u);
}

// x runs evenly from 0 to W - 1 in integer steps, here 1 or 2 pixels apart for 1600 over 1000
// points. y follows three sine periods plus noise in [-20, 20]. With H = 600 that keeps y within
// 10..590, inside the image. Count must exceed 1, because the code divides by Count - 1.
std::vector<TPoint> NoisySine(int Count, int W, int H) {
  std::vector<TPoint> pts;
  unsigned seed = 7;
  for (int i = 0; i < Count; ++i) {
    seed = seed * 1664525u + 1013904223u;
    double noise = static_cast<double>(seed >> 24) / 255.0 * 40.0 - 20.0;
    pts.emplace_back(i * (W - 1) / (Count - 1),
                     static_cast<int>(H / 2 + (H / 2 - 30) * std::sin(6.0 * 3.14159265 * i / Count) + noise));
  }
  return pts;
}

TEST(Canvas, ErasingAPolylineRestoresTheImage) {
  const std::vector<TPoint> pts = NoisySine(1000, 1600, 600);
  const TColor ground = RGB(0x40, 0x28, 0x20);
  QImage image = Blank(1600, 600, ColorToQRgb(ground));
  // QImage shares its data until written, so drawing on image leaves this copy as it was.
  const QImage before = image;
  TCanvas c(&image);
  c.Pen()->SetColor(clYellow);
  c.Polyline(pts);
  EXPECT_NE(image, before);
  // The polyline is the chain of LineTo's (each end point left out, drawn by the next).
  QImage chained = before;
  TCanvas cc(&chained);
  cc.Pen()->SetColor(clYellow);
  cc.MoveTo(pts[0].X, pts[0].Y);
  for (std::size_t i = 1; i < pts.size(); ++i) cc.LineTo(pts[i].X, pts[i].Y);
  EXPECT_EQ(chained, image);
  // A pmCopy redraw touches the same pixel set, so the ground colour wipes out every yellow pixel.
  c.Pen()->SetColor(ground);
  c.Polyline(pts);
  EXPECT_EQ(image, before);

  // Xor twice over a varied picture.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
  // The picture is written straight into the image the canvas points at. Each Xor pass changes
  // every touched pixel by the same value, so a second pass cancels the first, even where a pixel
  // is hit twice within one pass.
  const QImage picture = image;
  for (TPenMode mode : {pmXor, pmNotXor}) {
    c.Pen()->SetMode(mode);
    c.Pen()->SetColor(clRed);
    c.Polyline(pts);
    EXPECT_NE(image, picture);
    c.Polyline(pts);
    EXPECT_EQ(image, picture);
  }
}

TEST(Canvas, WidePenXorTwiceRestores) {
  QImage image = Blank(60, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) image.setPixel(x, y, qRgb(x * 4, y * 6, 77));
  const QImage picture = image;
  TCanvas c(&image);
  c.Pen()->SetWidth(3);
  c.Pen()->SetMode(pmXor);
  c.Pen()->SetColor(clAqua);
  const std::vector<TPoint> pts = {Point(2, 3), Point(50, 30), Point(10, 35), Point(58, 2)};
  c.Polyline(pts);
  EXPECT_NE(image, picture);
  // At x = 26 the first segment passes y = 16.5 and the other two segments are far away, so this
  // pixel is xored exactly once.
  EXPECT_EQ(image.pixel(26, 16), picture.pixel(26, 16) ^ 0x0000FFFFu);  // aqua: green and blue
  c.Polyline(pts);
  EXPECT_EQ(image, picture);
}

TEST(Canvas, PenModes) {
  struct Case { TPenMode Mode; QRgb Expected; };
  const QRgb dst = qRgb(0x12, 0x34, 0x56);
  const TColor pen = RGB(0xF0, 0x0F, 0xFF);
  // pmNot inverts each channel and ignores the pen colour: 0xFF - 0x12 = 0xED, and so on. pmBlack
  // and pmWhite ignore it too.
  for (const Case& k : {Case{pmCopy, qRgb(0xF0, 0x0F, 0xFF)}, Case{pmXor, qRgb(0x12 ^ 0xF0, 0x34 ^ 0x0F, 0x56 ^ 0xFF)},
                        Case{pmNotXor, qRgb(0xFF & ~(0x12 ^ 0xF0), 0xFF & ~(0x34 ^ 0x0F), 0xFF & ~(0x56 ^ 0xFF))},
                        Case{pmNot, qRgb(0xED, 0xCB, 0xA9)}, Case{pmBlack, qRgb(0, 0, 0)}, Case{pmWhite, qRgb(255, 255, 255)}}) {
    QImage image = Blank(4, 1, dst);
    TCanvas c(&image);
    c.Pen()->SetColor(pen);
    c.Pen()->SetMode(k.Mode);
    c.MoveTo(0, 0);
    // Only pixels 0 and 1 are drawn. Pixel 2 is the end point and must keep dst in every mode.
    c.LineTo(2, 0);
    EXPECT_EQ(image.pixel(1, 0), k.Expected) << k.Mode;
    EXPECT_EQ(image.pixel(2, 0), dst) << k.Mode;
  }
}

TEST(Canvas, DottedPenGapsTakeTheBrush) {
  QImage image = Blank(20, 2);
  TCanvas c(&image);
  c.Pen()->SetStyle(psDot);  // 3 on, 3 off
  c.Brush()->SetColor(clRed);
  c.MoveTo(0, 0);
  c.LineTo(12, 0);
  c.Brush()->SetStyle(bsClear);
  c.MoveTo(0, 1);
  c.LineTo(12, 1);
  // Row 0 uses the default solid brush, so gaps at x 3..5 and 9..11 turn red. Row 1 has a clear
  // brush and leaves the gaps white. x = 12 is the end point and x = 13 is never reached.
  for (int x = 0; x < 14; ++x) {
    const bool on = x < 12 && (x / 3) % 2 == 0;
    EXPECT_EQ(image.pixel(x, 0), on ? qRgb(0, 0, 0) : x < 12 ? qRgb(255, 0, 0) : qRgb(255, 255, 255)) << x;
    EXPECT_EQ(image.pixel(x, 1), on ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x;
  }
}

TEST(Canvas, WidePenFrameSitsOnTheEdge) {
  // A frame of width w drawn at w div 2 from the edge lies flush with it.
  QImage image = Blank(20, 10);
  TCanvas c(&image);
  c.Pen()->SetWidth(2);
  c.MoveTo(3, 1);
  c.LineTo(15, 1);
  // A 2-pixel pen along y = 1 covers rows 0 and 1 only, so the extra width goes upward.
  for (int y = 0; y < 4; ++y) EXPECT_EQ(image.pixel(9, y) == qRgb(0, 0, 0), y <= 1) << y;
}

// ---- Rectangles ----

TEST(Canvas, RectangleAndFillRectLeaveOutRightAndBottom) {
  QImage image = Blank(30, 30);
  TCanvas c(&image);
  c.Brush()->SetColor(clRed);
  // The outline and fill cover x 10..19 and y 10..14, which is 10 x 5 = 50 pixels. Column 20 and
  // row 15 stay white.
  c.Rectangle(10, 10, 20, 15);
  EXPECT_EQ(image.pixel(10, 10), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(19, 14), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(15, 12), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(20, 14), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(19, 15), qRgb(255, 255, 255));
  EXPECT_EQ(Inked(image).size(), 10u * 5u);

  // FillRect draws no pen outline: x 2..5 by y 3..4 in blue only.
  QImage fill = Blank(30, 30);
  TCanvas f(&fill);
  f.Brush()->SetColor(clBlue);
  f.FillRect(Rect(2, 3, 6, 5));
  PixelSet expected;
  for (int y = 3; y < 5; ++y)
    for (int x = 2; x < 6; ++x) expected.insert({x, y});
  EXPECT_EQ(Inked(fill), expected);
  EXPECT_EQ(fill.pixel(2, 3), qRgb(0, 0, 255));

  // FrameRect: the border of the same area in the brush colour.
  QImage frame = Blank(30, 30);
  TCanvas fr(&frame);
  fr.Brush()->SetColor(clLime);
  fr.FrameRect(Rect(2, 3, 6, 7));
  // The 4 x 4 area has a border of 4 pixels top, 4 bottom and 2 on each side. (5, 6) is its
  // bottom-right corner and (3, 4) lies inside.
  EXPECT_EQ(Inked(frame).size(), 4u + 4u + 2u + 2u);
  EXPECT_EQ(frame.pixel(5, 6), qRgb(0, 255, 0));
  EXPECT_EQ(frame.pixel(3, 4), qRgb(255, 255, 255));

  // Without a pen the filled area is one pixel smaller.
  QImage nopen = Blank(30, 30);
  TCanvas np(&nopen);
  np.Pen()->SetStyle(psClear);
  np.Brush()->SetColor(clRed);
  np.Rectangle(0, 0, 5, 5);
  // With a pen this rectangle would ink 5 x 5 = 25 pixels. Without it, 4 x 4 = 16 remain.
  EXPECT_EQ(Inked(nopen).size(), 16u);
}

// Unlike Rectangle, the closed polygon also inks column 8 and row 8. Each edge's left-out end
// point is the start of the next edge, so the outline is 7 x 7 with the red fill strictly inside.
TEST(Canvas, PolygonFillsInsideAndOutlines) {
  QImage image = Blank(20, 20);
  TCanvas c(&image);
  c.Pen()->SetColor(clBlue);
  c.Brush()->SetColor(clRed);
  const std::vector<TPoint> square = {Point(2, 2), Point(8, 2), Point(8, 8), Point(2, 8)};
  c.Polygon(square);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool edge = (x == 2 || x == 8 || y == 2 || y == 8) && x >= 2 && x <= 8 && y >= 2 && y <= 8;
      const bool inner = x > 2 && x < 8 && y > 2 && y < 8;
      const QRgb want = edge ? qRgb(0, 0, 255) : inner ? qRgb(255, 0, 0) : qRgb(255, 255, 255);
      ASSERT_EQ(image.pixel(x, y), want) << x << "," << y;
    }
}

TEST(Canvas, EllipseStaysInItsBox) {
  QImage image = Blank(40, 40);
  TCanvas c(&image);
  c.Brush()->SetColor(clRed);
  // The box is half-open: ink stays within x 5..24 and y 6..19. (15, 6) is the top of the outline
  // and (15, 13) is the filled centre.
  c.Ellipse(5, 6, 25, 20);
  for (const auto& p : Inked(image)) {
    EXPECT_GE(p.first, 5);
    EXPECT_LT(p.first, 25);
    EXPECT_GE(p.second, 6);
    EXPECT_LT(p.second, 20);
  }
  EXPECT_EQ(image.pixel(15, 13), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(15, 6), qRgb(0, 0, 0));
}

TEST(Canvas, OnChangeAfterEachDrawing) {
  QImage image = Blank(10, 10);
  TCanvas c(&image);
  int calls = 0;
  c.OnChange = [&calls] { ++calls; };
  c.MoveTo(0, 0);
  EXPECT_EQ(calls, 0);
  c.LineTo(5, 5);
  c.FillRect(Rect(0, 0, 2, 2));
  c.Rectangle(1, 1, 4, 4);
  c.SetPixel(1, 1, clRed);
  // MoveTo draws nothing and gives no notice. LineTo, FillRect, Rectangle and SetPixel give one
  // each, 4 in all.
  EXPECT_EQ(calls, 4);
}

// ---- Bitmaps ----

TEST(Canvas, DrawSkipsTheTransparentColour) {
  TBitmap bmp;
  bmp.SetSize(3, 2);
  bmp.Canvas()->Brush()->SetColor(clWhite);
  bmp.Canvas()->FillRect(Rect(0, 0, 3, 2));
  bmp.Canvas()->SetPixel(1, 0, clRed);
  bmp.Canvas()->SetPixel(2, 1, clBlue);
  QImage image = Blank(6, 6, qRgb(0, 255, 0));
  TCanvas c(&image);
  // Opaque drawing copies all 6 pixels. Bitmap (0, 0), which is white, lands at (2, 3) and the red
  // (1, 0) lands at (3, 3).
  c.Draw(2, 3, &bmp);  // opaque
  EXPECT_EQ(image.pixel(2, 3), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(3, 3), qRgb(255, 0, 0));
  image.fill(qRgb(0, 255, 0));
  bmp.SetTransparent(true);
  bmp.SetTransparentColor(clWhite);
  c.Draw(2, 3, &bmp);
  // The white pixels are skipped. Only red at (2+1, 3+0) and blue at (2+2, 3+1) differ from the
  // green ground.
  PixelSet expected = {{3, 3}, {4, 4}};
  EXPECT_EQ(Inked(image, qRgb(0, 255, 0)), expected);
  EXPECT_EQ(image.pixel(4, 4), qRgb(0, 0, 255));
  // At (5, 5) only the white bitmap pixel (0, 0) falls inside the 6 x 6 image, and it is skipped.
  // The red and blue pixels land outside.
  c.Draw(5, 5, &bmp);  // clipped at the image's edge
  EXPECT_EQ(Inked(image, qRgb(0, 255, 0)), expected);
}

TEST(Canvas, CopyRectCopiesPixels) {
  QImage src = Blank(10, 10);
  TCanvas s(&src);
  s.SetPixel(4, 5, clRed);
  QImage dst = Blank(10, 10);
  TCanvas d(&dst);
  // Source pixel (4, 5) sits at offset (1, 1) in the source rectangle and so arrives at (1, 1) in
  // the destination.
  d.CopyRect(Rect(0, 0, 3, 3), &s, Rect(3, 4, 6, 7));
  EXPECT_EQ(Inked(dst), PixelSet({{1, 1}}));
}

// ---- Text ----

class CanvasText : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP inside SetUp also skips the test body.
    if (!EnsureGui()) GTEST_SKIP() << "no GUI application";
  }
};

TEST_F(CanvasText, FontHeightAndSize) {
  TFont f;
  // A negative height is the character height in pixels and maps to points at 96 per inch: 20 x 72
  // / 96 = 15.
  EXPECT_EQ(f.Height(), -11);
  EXPECT_EQ(f.Size(), 8);  // 11 x 72 / 96 = 8.25
  f.SetSize(10);
  EXPECT_EQ(f.Height(), -13);  // 10 x 96 / 72 = 13.3
  f.SetHeight(-20);
  EXPECT_EQ(f.Size(), 15);
  // Character height 20: the cell adds the internal leading above the characters.
  EXPECT_GT(f.Ascent() + f.Descent(), 20);
  EXPECT_LT(f.Ascent() + f.Descent(), 27);
  // Cell height 20.
  f.SetHeight(20);
  EXPECT_LE(f.Ascent() + f.Descent(), 20);
  EXPECT_GE(f.Ascent() + f.Descent(), 18);
  for (const char* face : {"", "MS Sans Serif", "Arial", "Tahoma", "No Such Face"}) {
    f.SetName(face);
    // Every name without its own mapping, the empty one included, resolves to DejaVu Sans.
    EXPECT_EQ(f.FamilyUsed(), "DejaVu Sans") << face;
  }
  f.SetName("Courier New");
  EXPECT_EQ(f.FamilyUsed(), "DejaVu Sans Mono");
  f.SetName("Times New Roman");
  EXPECT_EQ(f.FamilyUsed(), "DejaVu Serif");
}

TEST_F(CanvasText, TextOutPlacesTheCellTopLeft) {
  QImage image = Blank(200, 80);
  TCanvas c(&image);
  c.Font()->SetHeight(-20);
  c.Brush()->SetStyle(bsClear);
  const int x = 30, y = 25;
  c.TextOut(x, y, "HIEL");
  // TextHeight is the full cell, ascent plus descent.
  const int ascent = c.Font()->Ascent(), w = c.TextWidth("HIEL"), h = c.TextHeight("HIEL");
  EXPECT_EQ(h, ascent + c.Font()->Descent());
  EXPECT_EQ(c.TextExtent("HIEL"), Point(w, h));
  const PixelSet ink = Inked(image);
  ASSERT_FALSE(ink.empty());
  int top = 1000, bottom = -1, left = 1000, right = -1;
  for (const auto& p : ink) {
    left = std::min(left, p.first);
    right = std::max(right, p.first);
    top = std::min(top, p.second);
    bottom = std::max(bottom, p.second);
  }
  EXPECT_GE(left, x);
  EXPECT_GE(top, y);
  // Capitals of a 20-pixel character height: they stand on the baseline (y + ascent)
  // and rise about 0.73 em, starting right after the internal leading.
  EXPECT_LE(left, x + 3);
  // The lowest ink row of the capitals is the one just above the baseline, at y + ascent.
  EXPECT_EQ(bottom, y + ascent - 1);
  // 0.73 x 20 = 14.6, hence 15 plus or minus 1.
  EXPECT_NEAR(bottom - top + 1, 15, 1);
  EXPECT_LE(right, x + w);
  // After TextOut the pen moves right by the text width and keeps its y.
  EXPECT_EQ(c.PenPos(), Point(x + w, y));

  // With a solid brush the cell is filled, exactly.
  QImage opaque = Blank(200, 80);
  TCanvas o(&opaque);
  o.Font()->SetHeight(-20);
  o.Brush()->SetColor(clBlue);
  o.Font()->SetColor(clYellow);
  o.TextOut(x, y, "HIEL");
  PixelSet cell;
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) cell.insert({xx, yy});
  // The inked set equals the w x h cell exactly: every cell pixel is blue or yellow, and nothing
  // outside the cell changes.
  EXPECT_EQ(Inked(opaque), cell);
  EXPECT_EQ(opaque.pixel(x, y), qRgb(0, 0, 255));
}

TEST_F(CanvasText, TextRectClipsToItsRectangle) {
  QImage image = Blank(100, 40);
  TCanvas c(&image);
  c.Font()->SetHeight(-20);
  c.Brush()->SetColor(clBlue);
  c.Font()->SetColor(clYellow);
  const TRect r = Rect(10, 5, 40, 30);
  // The origin (15, 8) lies inside r. The brush still fills all of r, including the strip left of
  // and above the origin, and the text is cut off at r's right edge.
  c.TextRect(r, 15, 8, "WWWWWWWW");  // runs far past the right edge
  bool text = false;
  for (const auto& p : Inked(image)) {
    ASSERT_TRUE(r.Contains(p.first, p.second)) << p.first << "," << p.second;
    text = text || image.pixel(p.first, p.second) != qRgb(0, 0, 255);
  }
  // At least one non-blue pixel inside r shows that glyphs were drawn, not only background.
  EXPECT_TRUE(text);
  EXPECT_EQ(image.pixel(10, 5), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(39, 29), qRgb(0, 0, 255));
}

TEST_F(CanvasText, RotatedTextReadsUpwards) {
  QImage image = Blank(80, 200);
  TCanvas c(&image);
  c.Font()->SetHeight(-16);
  // At this orientation the text runs upward from (x, y). The cell lies to the right, between x
  // and x + h, and ink may reach w + 1 rows above y.
  c.Font()->SetOrientation(900);
  c.Brush()->SetStyle(bsClear);
  const int x = 20, y = 150;
  c.TextOut(x, y, "Velocity");
  const int w = c.TextWidth("Velocity"), h = c.TextHeight("Velocity");
  const PixelSet ink = Inked(image);
  ASSERT_FALSE(ink.empty());
  for (const auto& p : ink) {
    EXPECT_GE(p.first, x);
    EXPECT_LT(p.first, x + h);
    EXPECT_LE(p.second, y);
    EXPECT_GE(p.second, y - w - 1);
  }
  // The text runs upwards over most of its width.
  int top = 1000;
  for (const auto& p : ink) top = std::min(top, p.second);
  // Ink higher than three quarters of the width above y shows the text really runs upward rather
  // than staying near its start.
  EXPECT_LT(top, y - w * 3 / 4);
}

// ---- JPEG ----

QByteArray EncodeJpegWithLibjpeg(const QImage& Image) {
  // RGB888 gives packed R, G, B bytes per scanline, matching 3 input components in JCS_RGB. A
  // greyscale source ends up as three equal channels.
  const QImage rgb = Image.convertToFormat(QImage::Format_RGB888);
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output buffer here and sets out and size when compression finishes.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(rgb.width());
  info.image_height = static_cast<JDIMENSION>(rgb.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // TRUE forces baseline quantisation tables.
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < rgb.height(); ++y) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(y));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The bytes are copied before the libjpeg buffer is freed.
  QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
  std::free(out);
  return bytes;
}

QByteArray EncodeJpeg(const QImage& Image) {
  // Qt's own writer is used when a jpeg plugin is present. If the plugin is missing or saving
  // fails, libjpeg encodes the image instead, at the same quality.
  if (QImageWriter::supportedImageFormats().contains("jpeg")) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (Image.save(&buffer, "JPG", 95)) return bytes;
  }
  return EncodeJpegWithLibjpeg(Image);
}

// Four flat quadrants: red, green, blue, grey.
QImage Quadrants() {
  // Quadrants split at x = 16 and y = 12. The sampled points (4, 4), (27, 4), (4, 19) and (27, 19)
  // each lie well inside one flat quadrant.
  QImage image(32, 24, QImage::Format_RGB32);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x)
      image.setPixel(x, y, y < 12 ? (x < 16 ? qRgb(220, 30, 30) : qRgb(30, 200, 40)) : (x < 16 ? qRgb(20, 40, 210) : qRgb(128, 128, 128)));
  return image;
}

// Alpha is ignored. Each channel may differ by up to Tolerance to allow for JPEG loss.
void ExpectNear(QRgb Got, QRgb Want, int Tolerance) {
  EXPECT_NEAR(qRed(Got), qRed(Want), Tolerance);
  EXPECT_NEAR(qGreen(Got), qGreen(Want), Tolerance);
  EXPECT_NEAR(qBlue(Got), qBlue(Want), Tolerance);
}

TEST(Jpeg, DecodesColourAndGrey) {
  const QByteArray bytes = EncodeJpeg(Quadrants());
  ASSERT_FALSE(bytes.isEmpty());
  const QImage image = DecodeJpegMemory(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(32, 24));
  EXPECT_EQ(image.format(), QImage::Format_RGB32);
  ExpectNear(image.pixel(4, 4), qRgb(220, 30, 30), 16);
  ExpectNear(image.pixel(27, 4), qRgb(30, 200, 40), 16);
  ExpectNear(image.pixel(4, 19), qRgb(20, 40, 210), 16);
  ExpectNear(image.pixel(27, 19), qRgb(128, 128, 128), 16);

  const QByteArray grey = EncodeJpeg(Quadrants().convertToFormat(QImage::Format_Grayscale8));
  const QImage g = DecodeJpegMemory(grey.constData(), static_cast<std::size_t>(grey.size()));
  ASSERT_FALSE(g.isNull());
  // Equal red and blue channels show the greyscale source decodes to grey RGB32 pixels.
  EXPECT_EQ(qRed(g.pixel(27, 19)), qBlue(g.pixel(27, 19)));
  ExpectNear(g.pixel(27, 19), qRgb(128, 128, 128), 16);
}

TEST(Jpeg, DamagedDataGivesANullImage) {
  const QByteArray good = EncodeJpeg(Quadrants());
  auto decode = [](const QByteArray& b) { return DecodeJpegMemory(b.constData(), static_cast<std::size_t>(b.size())); };
  // Each cut drops at least the final two bytes, where a JPEG stream ends with its end-of-image
  // marker.
  for (qsizetype cut : {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(20), good.size() / 2, good.size() - 2})
    EXPECT_TRUE(decode(good.left(cut)).isNull()) << "cut at " << cut;
  // A null pointer gives a null image, even with a nonzero size.
  EXPECT_TRUE(DecodeJpegMemory(nullptr, 100).isNull());
  EXPECT_TRUE(decode(QByteArray(500, '\x5A')).isNull());
  QByteArray header = good;
  header[2] = 0x00;  // no marker after the start of image
  EXPECT_TRUE(decode(header).isNull());
  QByteArray noSize = good;
  // In a baseline frame header the two marker bytes are followed by a 2-byte length and a 1-byte
  // precision, so the 2-byte height starts at offset 5.
  const qsizetype sof = noSize.indexOf("\xFF\xC0");
  ASSERT_GT(sof, 0);
  noSize[sof + 5] = 0;  // height 0
  noSize[sof + 6] = 0;
  EXPECT_TRUE(decode(noSize).isNull());
  // Bytes flipped inside the compressed data: never a crash; an image, when one comes
  // back, has the right size.
  for (int n = 0; n < 200; ++n) {
    QByteArray bad = good;
    // Positions run from size/3 up to size/3 + size/2 - 1, always inside the data. The XOR value
    // runs 1..255 and is never 0, so each copy really changes one byte.
    const qsizetype at = good.size() / 3 + (n * 7919) % (good.size() / 2);
    bad[at] = static_cast<char>(bad[at] ^ (1 + n % 255));
    const QImage image = decode(bad);
    if (!image.isNull()) {
      EXPECT_EQ(image.size(), QSize(32, 24));
    }
  }
}

TEST(Jpeg, FilesAndBitmaps) {
  // The temporary directory and its files are removed when dir goes out of scope.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("probe.jpg");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const QByteArray bytes = EncodeJpeg(Quadrants());
  file.write(bytes);
  // Closing flushes the written bytes before the decoder opens the file.
  file.close();
  EXPECT_EQ(DecodeJpegFile(path.toStdString()).size(), QSize(32, 24));
  EXPECT_TRUE(DecodeJpegFile(dir.filePath("missing.jpg").toStdString()).isNull());

  TBitmap bmp;
  ASSERT_TRUE(bmp.LoadFromFile(path.toStdString()));
  EXPECT_EQ(bmp.Width(), 32);
  EXPECT_EQ(bmp.Height(), 24);
  const QString broken = dir.filePath("broken.jpg");
  QFile bf(broken);
  ASSERT_TRUE(bf.open(QIODevice::WriteOnly));
  // The file holds only the first half of a valid stream, so loading it must fail.
  bf.write(bytes.left(bytes.size() / 2));
  bf.close();
  EXPECT_FALSE(bmp.LoadFromFile(broken.toStdString()));
  // A failed load leaves the earlier 32 x 24 picture in place.
  EXPECT_EQ(bmp.Width(), 32);  // the bitmap keeps its picture
}

}  // namespace
