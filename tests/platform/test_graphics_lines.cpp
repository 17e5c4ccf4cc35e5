// 1-pixel solid lines: the canvas's fast paths against a reference rasteriser.
//
// The reference is the plain per-segment routine: octant, error term with the tie
// bias, clipping through the closed form of the minor steps, one pixel operation per
// visible step. Random polylines (short and long, steep and shallow, dense curves,
// partly or wholly outside, far-off coordinates) in every pen mode must leave the very
// same image, drawn as a polyline, as a chain of LineTo's or as a closed outline.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/GraphicsRaster.h"

namespace {

using Wide = __int128;

Wide CeilDiv(Wide a, Wide b) {  // b > 0
  Wide q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

// Pixel = Value, or Pixel ^= Value.
struct RefOp {
  bool Xor = false;
  std::uint32_t Value = 0;
};

RefOp RefOpFor(TPenMode Mode, TColor Color) {
  const std::uint32_t rgb = ColorToQRgb(Color);
  switch (Mode) {
    case pmCopy: return {false, rgb};
    case pmXor: return {true, rgb & 0xFFFFFFu};
    case pmNotXor: return {true, ~rgb & 0xFFFFFFu};
    case pmNot: return {true, 0xFFFFFFu};
    case pmBlack: return {false, 0xFF000000u};
    case pmWhite: return {false, 0xFFFFFFFFu};
  }
  return {false, rgb};
}

void RefLine(QImage& Image, int x0, int y0, int x1, int y1, RefOp Op) {
  const std::int64_t W = Image.width(), H = Image.height();
  const std::int64_t dx = std::int64_t(x1) - x0, dy = std::int64_t(y1) - y0;
  const std::int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  if (adx == 0 && ady == 0) return;
  int octant;  // clockwise from +x, y down; ties to the y-major octant
  if (dy > 0) octant = dx > 0 ? (adx > ady ? 1 : 2) : (adx > ady ? 4 : 3);
  else octant = dx < 0 ? (adx > ady ? 5 : 6) : (adx > ady ? 8 : 7);
  const bool xMajor = octant == 1 || octant == 4 || octant == 5 || octant == 8;
  const std::int64_t bias = (octant == 3 || octant == 5 || octant == 6 || octant == 8) ? 1 : 0;
  const int xInc = dx > 0 ? 1 : -1, yInc = dy > 0 ? 1 : -1;
  const std::int64_t A = xMajor ? adx : ady, B = xMajor ? ady : adx;
  const std::int64_t M0 = xMajor ? x0 : y0, N0 = xMajor ? y0 : x0;
  const int MInc = xMajor ? xInc : yInc, NInc = xMajor ? yInc : xInc;
  const std::int64_t MSize = xMajor ? W : H, NSize = xMajor ? H : W;
  auto minorSteps = [&](std::int64_t k) {
    return static_cast<std::int64_t>(CeilDiv(Wide(2) * B * k - A + bias, Wide(2) * A));
  };
  // Visible steps: major coordinate in range, then the minor one (both monotonic).
  std::int64_t kLo = std::max<std::int64_t>(MInc > 0 ? -M0 : M0 - (MSize - 1), 0);
  std::int64_t kHi = std::min<std::int64_t>(MInc > 0 ? MSize - 1 - M0 : M0, A - 1);
  const std::int64_t mLo = NInc > 0 ? -N0 : N0 - (NSize - 1), mHi = NInc > 0 ? NSize - 1 - N0 : N0;
  if (kLo > kHi) return;
  if (minorSteps(kLo) < mLo) {
    std::int64_t lo = kLo, hi = kHi + 1;
    while (lo < hi) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      if (minorSteps(mid) >= mLo) hi = mid; else lo = mid + 1;
    }
    kLo = lo;
  }
  if (kLo > kHi) return;
  if (minorSteps(kHi) > mHi) {
    std::int64_t lo = kLo - 1, hi = kHi;
    while (lo < hi) {
      const std::int64_t mid = hi - (hi - lo) / 2;
      if (minorSteps(mid) <= mHi) lo = mid; else hi = mid - 1;
    }
    kHi = lo;
  }
  if (kLo > kHi) return;
  std::int64_t m = minorSteps(kLo);
  if (m < mLo || m > mHi) return;
  std::int64_t err = static_cast<std::int64_t>(Wide(2) * B * (kLo + 1) - A - Wide(2) * A * m);
  std::int64_t major = M0 + MInc * kLo, minor = N0 + NInc * m;
  for (std::int64_t k = kLo; k <= kHi; ++k) {
    const int x = static_cast<int>(xMajor ? major : minor), y = static_cast<int>(xMajor ? minor : major);
    QRgb* px = reinterpret_cast<QRgb*>(Image.scanLine(y)) + x;
    if (Op.Xor) *px ^= Op.Value; else *px = Op.Value;
    if (err + bias > 0) { minor += NInc; err += 2 * B - 2 * A; } else { err += 2 * B; }
    major += MInc;
  }
}

void RefPath(QImage& Image, const std::vector<TPoint>& P, bool Closed, RefOp Op) {
  for (std::size_t i = 0; i + 1 < P.size(); ++i) RefLine(Image, P[i].X, P[i].Y, P[i + 1].X, P[i + 1].Y, Op);
  if (Closed && P.size() > 1) RefLine(Image, P.back().X, P.back().Y, P[0].X, P[0].Y, Op);
}

QImage Picture(int W, int H) {
  QImage image(W, H, QImage::Format_RGB32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) image.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, (x ^ y) & 0xFF));
  return image;
}

// Random polylines of several kinds on a W x H image.
std::vector<TPoint> RandomPath(std::mt19937& Rng, int W, int H) {
  auto in = [&Rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng); };
  const int n = in(0, 9) == 0 ? in(2, 3) : in(2, 60);
  std::vector<TPoint> p;
  switch (in(0, 5)) {
    case 0:  // anywhere inside
      for (int i = 0; i < n; ++i) p.emplace_back(in(0, W - 1), in(0, H - 1));
      break;
    case 1:  // around the image, crossing its edges
      for (int i = 0; i < n; ++i) p.emplace_back(in(-W / 2, W + W / 2), in(-H / 2, H + H / 2));
      break;
    case 2: {  // a dense curve: one or two pixels along x, jitter along y (steep and shallow)
      const int jitter = in(0, 1) ? 2 : 20;
      int x = in(0, W / 4), y = in(0, H - 1);
      for (int i = 0; i < n && x < W; ++i, x += in(1, 2)) {
        p.emplace_back(x, y);
        y = std::clamp(y + in(-jitter, jitter), 0, H - 1);
      }
      if (in(0, 1)) for (TPoint& q : p) q.X = W - 1 - q.X;  // running leftwards
      if (in(0, 3) == 0) for (TPoint& q : p) q.Y += in(0, 1) ? H / 2 : -H / 2;  // partly outside
      break;
    }
    case 3:  // steep or shallow zig-zags with small minor steps
      for (int i = 0; i < n; ++i)
        p.emplace_back(in(0, 1) ? in(0, W - 1) : std::clamp((p.empty() ? W / 2 : p.back().X) + in(-3, 3), 0, W - 1),
                       in(0, 1) ? in(0, H - 1) : std::clamp((p.empty() ? H / 2 : p.back().Y) + in(-3, 3), 0, H - 1));
      break;
    case 4:  // far-off coordinates mixed with inside ones
      for (int i = 0; i < n; ++i) {
        const int far = in(0, 2);
        p.emplace_back(far == 0 ? in(-2000000000, 2000000000) : far == 1 ? in(-100000, 100000) : in(0, W - 1),
                       far == 0 ? in(-2000000000, 2000000000) : far == 1 ? in(-100000, 100000) : in(0, H - 1));
      }
      break;
    default:  // on and next to the edges, repeated points
      for (int i = 0; i < n; ++i) {
        const int x = in(0, 3), y = in(0, 3);
        p.emplace_back(x == 0 ? 0 : x == 1 ? W - 1 : x == 2 ? in(-1, W) : (p.empty() ? 0 : p.back().X),
                       y == 0 ? 0 : y == 1 ? H - 1 : y == 2 ? in(-1, H) : (p.empty() ? 0 : p.back().Y));
      }
      break;
  }
  if (p.size() < 2) p.emplace_back(in(0, W - 1), in(0, H - 1));
  return p;
}

TEST(CanvasLines, SolidPensMatchTheReference) {
  std::mt19937 rng(20261214);
  const TPenMode modes[] = {pmCopy, pmXor, pmNotXor, pmNot, pmBlack, pmWhite};
  for (int n = 0; n < 1500; ++n) {
    const int W = std::uniform_int_distribution<int>(1, 90)(rng), H = std::uniform_int_distribution<int>(1, 70)(rng);
    const std::vector<TPoint> path = RandomPath(rng, W, H);
    const TPenMode mode = modes[n % 6];
    const TColor color = static_cast<TColor>(rng() & 0xFFFFFF);
    const RefOp op = RefOpFor(mode, color);
    const QImage picture = Picture(W, H);
    // The picture with Draw(canvas) done in the pen (no brush).
    auto drawn = [&](auto&& Draw) {
      QImage image = picture;
      TCanvas c(&image);
      c.Pen()->SetMode(mode);
      c.Pen()->SetColor(color);
      c.Brush()->SetStyle(bsClear);
      Draw(c);
      return image;
    };
    QImage want = picture, wantClosed = picture;
    RefPath(want, path, false, op);
    RefPath(wantClosed, path, true, op);
    ASSERT_EQ(drawn([&](TCanvas& c) { c.Polyline(path); }), want) << "polyline " << n << " mode " << mode;
    ASSERT_EQ(drawn([&](TCanvas& c) {
                c.MoveTo(path[0].X, path[0].Y);
                for (std::size_t i = 1; i < path.size(); ++i) c.LineTo(path[i].X, path[i].Y);
              }),
              want)
        << "line chain " << n;
    ASSERT_EQ(drawn([&](TCanvas& c) { c.Polygon(path); }), wantClosed) << "outline " << n;
  }
}

TEST(CanvasLines, LiveCurveRedrawMatchesTheReference) {
  // A plot's cycle: erase the previous curve in the background colour, draw the next.
  std::mt19937 rng(7);
  const int W = 1200, H = 400;
  const TColor ground = RGB(0x40, 0x28, 0x20);
  QImage got(W, H, QImage::Format_RGB32), want(W, H, QImage::Format_RGB32);
  got.fill(ColorToQRgb(ground));
  want.fill(ColorToQRgb(ground));
  TCanvas c(&got);
  std::vector<TPoint> previous;
  for (int profile = 0; profile < 6; ++profile) {
    const int jitter = profile % 2 ? 15 : 2;
    std::vector<TPoint> curve;
    for (int i = 0; i < 1000; ++i)
      curve.emplace_back(100 + i * 1070 / 1000,
                         std::clamp(200 + static_cast<int>(120 * ((i + 37 * profile) % 250) / 250) +
                                        std::uniform_int_distribution<int>(-jitter, jitter)(rng), 15, 325));
    if (!previous.empty()) {
      c.Pen()->SetColor(ground);
      c.Polyline(previous);
      RefPath(want, previous, false, RefOpFor(pmCopy, ground));
    }
    c.Pen()->SetColor(clYellow);
    c.Polyline(curve);
    RefPath(want, curve, false, RefOpFor(pmCopy, clYellow));
    ASSERT_EQ(got, want) << profile;
    previous = curve;
  }
  c.Pen()->SetColor(ground);
  c.Polyline(previous);
  QImage blank(W, H, QImage::Format_RGB32);
  blank.fill(ColorToQRgb(ground));
  EXPECT_EQ(got, blank);
}

// A logged path writes what Polyline writes; putting the log back, last first, leaves
// the picture as it was before the first path of the log, whatever the paths wrote
// over each other (crossings, a path over itself, far-off and clipped segments).
TEST(CanvasLines, LoggedPathsMatchTheReferenceAndPutBackUndoesThem) {
  std::mt19937 rng(42);
  GraphicsRaster::PixelLog log;
  for (int n = 0; n < 600; ++n) {
    const int W = std::uniform_int_distribution<int>(1, 90)(rng), H = std::uniform_int_distribution<int>(1, 70)(rng);
    const QImage picture = Picture(W, H);
    QImage image = picture, want = picture;
    TCanvas c(&image);
    const int paths = std::uniform_int_distribution<int>(1, 4)(rng);
    for (int k = 0; k < paths; ++k) {
      const std::vector<TPoint> path = RandomPath(rng, W, H);
      const TColor color = static_cast<TColor>(rng() & 0xFFFFFF);
      c.Pen()->SetColor(color);
      ASSERT_TRUE(c.PolylineLogged(path.data(), static_cast<int>(path.size()), log)) << n;
      RefPath(want, path, false, RefOpFor(pmCopy, color));
      ASSERT_EQ(image, want) << "path " << k << " of " << n;
    }
    ASSERT_TRUE(c.PutBack(log)) << n;
    ASSERT_TRUE(log.Empty());
    ASSERT_EQ(image, picture) << n;
  }
}

// Only what PutBack can undo is logged: another pen is drawn as Polyline draws it and
// refused; a log taken on an image of another size is neither added to nor put back.
TEST(CanvasLines, LogRefusesOtherPensAndOtherSizes) {
  const std::vector<TPoint> path = {Point(1, 1), Point(15, 3), Point(2, 18), Point(-30, 5), Point(19, 19)};
  struct Pen {
    TPenMode Mode;
    TPenStyle Style;
    int Width;
  };
  const Pen Pens[] = {{pmXor, psSolid, 1}, {pmCopy, psDot, 1}, {pmCopy, psSolid, 3}, {pmWhite, psSolid, 1}};
  for (const Pen& pen : Pens) {
    QImage image = Picture(20, 20), want = image;
    TCanvas c(&image), r(&want);
    for (TCanvas* k : {&c, &r}) {
      k->Pen()->SetMode(pen.Mode);
      k->Pen()->SetStyle(pen.Style);
      k->Pen()->SetWidth(pen.Width);
      k->Pen()->SetColor(clRed);
    }
    GraphicsRaster::PixelLog log;
    EXPECT_FALSE(c.PolylineLogged(path.data(), static_cast<int>(path.size()), log)) << pen.Mode;
    r.Polyline(path);
    EXPECT_EQ(image, want) << pen.Mode;
    EXPECT_TRUE(log.Empty());
  }

  GraphicsRaster::PixelLog log;
  QImage small = Picture(20, 20), large = Picture(30, 20);
  const QImage largeBefore = large;
  TCanvas s(&small), l(&large);
  ASSERT_TRUE(s.PolylineLogged(path.data(), static_cast<int>(path.size()), log));
  EXPECT_FALSE(l.PolylineLogged(path.data(), static_cast<int>(path.size()), log));  // drawn, not logged
  EXPECT_NE(large, largeBefore);
  const QImage largeDrawn = large;
  EXPECT_FALSE(l.PutBack(log));
  EXPECT_EQ(large, largeDrawn);
  EXPECT_TRUE(log.Empty());
}

TEST(CanvasLines, OneChangeNoticePerPolyline) {
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(0xFFFFFFFFu);
  const QImage white = image;
  TCanvas c(&image);
  int calls = 0;
  c.OnChange = [&calls] { ++calls; };
  const std::vector<TPoint> path = {Point(1, 1), Point(15, 3), Point(2, 18), Point(-30, 5), Point(19, 19)};
  c.Polyline(path);
  EXPECT_EQ(calls, 1);
  EXPECT_NE(image, white);
  c.Pen()->SetColor(clWhite);
  c.Polyline(path);  // erased
  EXPECT_EQ(image, white);
  c.Pen()->SetMode(pmXor);
  c.Polyline(path);
  c.Polyline(path);
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(image, white);
}

}  // namespace
