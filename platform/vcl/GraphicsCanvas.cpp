// TCanvas: GDI-style drawing into a caller's 32-bit image.
//
// 1-pixel pens (solid or styled, every pen mode) and rectangles are written straight
// into the scanlines; QPainter (antialiasing off) serves text, polygon and ellipse fills,
// wide pens and scaled images. Shapes drawn with QPainter in a mode other than copy are
// first drawn into a transparent layer and then combined with the image pixel by pixel.
#include <utility>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QString>

#include <algorithm>
#include <array>
#include <climits>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/GraphicsRaster.h"

namespace {

using GraphicsRaster::Surface;

// What a pen or brush mode does to one pixel: store Value, or xor the pixel with it.
struct PixelOp {
  // When Xor is set, Value is xored into the pixel and its alpha byte is left alone; otherwise
  // Value replaces the whole 0xAARRGGBB pixel, alpha included.
  bool Xor = false;
  std::uint32_t Value = 0;
  void Apply(std::uint32_t& Pixel) const { if (Xor) Pixel ^= Value; else Pixel = Value; }
};

// Maps a pen mode and a colour to the one operation applied to each covered pixel. The xor modes
// keep Value within the low 24 bits so alpha never changes: pmXor with clRed converts to
// 0xFFFF0000 and masks to 0xFF0000, which flips only red. pmNot xors with white, inverting every
// channel. pmBlack and pmWhite store opaque black or white whatever the colour.
PixelOp OpFor(TPenMode Mode, TColor Color) {
  const std::uint32_t rgb = ColorToQRgb(Color);
  switch (Mode) {
    case pmXor: return {true, rgb & 0xFFFFFFu};
    case pmNotXor: return {true, ~rgb & 0xFFFFFFu};
    case pmNot: return {true, 0xFFFFFFu};
    case pmBlack: return {false, 0xFF000000u};
    case pmWhite: return {false, 0xFFFFFFFFu};
    case pmCopy: break;
  }
  // pmCopy, and any value the switch does not name, stores the opaque colour.
  return {false, rgb};
}

// Cosmetic pen styles: on and off runs in pixels, as Windows draws them.
struct DashPattern {
  // One period of the pattern, true where the pen draws. 24 entries hold the longest periods:
  // 18+6, 9+6+3+6 and 9+3+3+3+3+3 all sum to 24.
  std::array<bool, 24> On{};
  int Period = 1;
};

// Builds each pattern once, as a function-local static. The lambda lays out alternating on and off
// runs, starting with on: make({3, 3}) gives on, on, on, off, off, off with Period 6. psSolid and
// psClear both return nullptr, which Stroke takes to mean an unstyled pen.
const DashPattern* PatternFor(TPenStyle Style) {
  auto make = [](std::initializer_list<int> runs) {
    DashPattern p;
    int pos = 0;
    bool on = true;
    for (int r : runs) {
      for (int i = 0; i < r; ++i) p.On[static_cast<std::size_t>(pos++)] = on;
      on = !on;
    }
    p.Period = pos;
    return p;
  };
  static const DashPattern dash = make({18, 6});
  static const DashPattern dot = make({3, 3});
  static const DashPattern dashDot = make({9, 6, 3, 6});
  static const DashPattern dashDotDot = make({9, 3, 3, 3, 3, 3});
  switch (Style) {
    case psDash: return &dash;
    case psDot: return &dot;
    case psDashDot: return &dashDot;
    case psDashDotDot: return &dashDotDot;
    default: return nullptr;
  }
}

// A raw view of a 32-bit image, with Stride counted in pixels. bits() on a non-const QImage
// detaches a shared image, so the pointer writes into this image only.
Surface SurfaceOf(QImage& Image) {
  Surface s;
  s.Bits = reinterpret_cast<std::uint32_t*>(Image.bits());
  s.Stride = Image.bytesPerLine() / 4;
  s.Width = Image.width();
  s.Height = Image.height();
  return s;
}

// Fills [x1, x2) x [y1, y2), clipped, with Op.
void FillSpan(const Surface& S, int x1, int y1, int x2, int y2, PixelOp Op) {
  // Clips to the surface; a span that is empty or lies wholly outside the surface writes nothing.
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, S.Width);
  y2 = std::min(y2, S.Height);
  if (x1 >= x2 || y1 >= y2) return;
  for (int y = y1; y < y2; ++y) {
    std::uint32_t* row = S.Bits + static_cast<std::ptrdiff_t>(y) * S.Stride;
    if (Op.Xor) {
      for (int x = x1; x < x2; ++x) row[x] ^= Op.Value;
    } else {
      std::fill(row + x1, row + x2, Op.Value);
    }
  }
}

// The border pixels of [x1, x2) x [y1, y2), each once.
void FrameSpan(const Surface& S, int x1, int y1, int x2, int y2, PixelOp Op) {
  // Top row, then the bottom row only when the height exceeds 1, then the left and right columns
  // without the corners. This writes each pixel once, which matters for xor, where a second write
  // would undo the first. A 1x1 rectangle writes only the top-row call.
  if (x1 >= x2 || y1 >= y2) return;
  FillSpan(S, x1, y1, x2, y1 + 1, Op);
  if (y2 - y1 > 1) FillSpan(S, x1, y2 - 1, x2, y2, Op);
  FillSpan(S, x1, y1 + 1, x1 + 1, y2 - 1, Op);
  if (x2 - x1 > 1) FillSpan(S, x2 - 1, y1 + 1, x2, y2 - 1, Op);
}

// Shape corners are held within +-2^27 (as GDI's own coordinate space), so that the
// arithmetic on them cannot overflow.
int Lim(int V) { return std::clamp(V, -(1 << 27), 1 << 27); }

// Always opaque, since ColorToQRgb sets alpha to 0xFF.
QColor QColorOf(TColor C) { return QColor::fromRgb(ColorToQRgb(C)); }

// The pixels of R (right and bottom excluded).
QRect Area(const TRect& R) {
  // Normalises and clamps the corners. The inclusive QRect ends one pixel short: TRect(2, 3, 5, 4)
  // gives (2,3)-(4,3), three pixels in one row.
  const int l = Lim(std::min(R.Left, R.Right)), r = Lim(std::max(R.Left, R.Right));
  const int t = Lim(std::min(R.Top, R.Bottom)), b = Lim(std::max(R.Top, R.Bottom));
  return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

// The bounding box of the points, grown by Margin on every side. The 64-bit sums are clamped to
// ±INT_MAX/2, so a margin added to an extreme coordinate cannot overflow. Points (10,5) and (3,8)
// with Margin 1 give (2,4)-(11,9). Zero points give a null QRect.
QRect BoundsOf(const TPoint* P, int N, int Margin) {
  int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
  for (int i = 0; i < N; ++i) {
    l = std::min(l, P[i].X);
    t = std::min(t, P[i].Y);
    r = std::max(r, P[i].X);
    b = std::max(b, P[i].Y);
  }
  if (N <= 0) return QRect();
  auto clampInt = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2)); };
  return QRect(QPoint(clampInt(static_cast<long long>(l) - Margin), clampInt(static_cast<long long>(t) - Margin)),
               QPoint(clampInt(static_cast<long long>(r) + Margin), clampInt(static_cast<long long>(b) + Margin)));
}

QPolygon ToQPolygon(const TPoint* P, int N) {
  QPolygon poly(N);
  for (int i = 0; i < N; ++i) poly[i] = QPoint(P[i].X, P[i].Y);
  return poly;
}

// Turns smoothing off so QPainter's pixels are all-or-nothing, like the scanline rasteriser's.
void PreparePainter(QPainter& P) {
  P.setRenderHint(QPainter::Antialiasing, false);
  P.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

}  // namespace

// Private helpers of TCanvas that need its members.
struct CanvasAccess {
  // Draws with QPainter in the pen mode: Draw(QPainter&, pen colour, brush colour) paints
  // in copy mode; for the xor family it paints a transparent layer over Bounds, which is
  // then combined with the image.
  template <class DrawFn>
  static void ModeDraw(TCanvas& C, const QRect& Bounds, DrawFn&& Draw) {
    QImage& image = *C.FTarget;
    const TPenMode mode = C.FPen.Mode();
    // In these modes the shape is painted directly. Black and white replace both the pen and the
    // brush colour, matching what OpFor stores for raster pens.
    if (mode == pmCopy || mode == pmBlack || mode == pmWhite) {
      TColor pen = C.FPen.Color(), brush = C.FBrush.Color();
      if (mode != pmCopy) pen = brush = (mode == pmBlack ? clBlack : clWhite);
      QPainter p(&image);
      PreparePainter(p);
      Draw(p, pen, brush);
      return;
    }
    // The layer covers only the part of Bounds inside the image. Bounds must therefore enclose
    // everything Draw paints, or the rest is lost.
    const QRect area = Bounds.intersected(image.rect());
    if (area.isEmpty()) return;
    QImage layer(area.size(), QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    {
      QPainter p(&layer);
      PreparePainter(p);
      // Shapes keep image coordinates; the translation puts the area's corner at the layer's
      // origin.
      p.translate(-area.topLeft());
      Draw(p, C.FPen.Color(), C.FBrush.Color());
    }
    Surface s = SurfaceOf(image);
    for (int y = 0; y < area.height(); ++y) {
      const QRgb* src = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
      std::uint32_t* dst = s.Bits + static_cast<std::ptrdiff_t>(y + area.top()) * s.Stride + area.left();
      for (int x = 0; x < area.width(); ++x) {
        // Pixels that Draw left untouched stay transparent and leave the image as it was. Each
        // painted pixel is combined once, even where the fill and the outline overlap, so they do
        // not cancel each other.
        if (qAlpha(src[x]) == 0) continue;
        // pmXor xors with the painted colour, pmNotXor with its inverse, and pmNot with white.
        // Only the low 24 bits are used, so the image keeps its alpha.
        const std::uint32_t v = mode == pmXor ? src[x] : mode == pmNotXor ? ~src[x] : 0xFFFFFFu;
        dst[x] ^= v & 0xFFFFFFu;
      }
    }
  }

  // Writes Text with its cell's top-left at (X, Y), turned by the font's orientation;
  // with a BackgroundWidth the cell is first filled with the brush.
  static void Text(TCanvas& C, const QRect* Clip, int X, int Y, const String& Text, int BackgroundWidth) {
    // Without a QGuiApplication nothing is drawn at all, the background included.
    if (!qGuiApp) return;  // no font system
    const TFont& font = C.FFont;
    QPainter p(C.FTarget);
    PreparePainter(p);
    if (Clip) p.setClipRect(*Clip);
    p.translate(X, Y);
    // Qt's y axis points down, so a positive angle would turn clockwise. The sign is flipped, and
    // the rotation is about (X, Y) because it comes after the translation.
    if (font.Orientation() != 0) p.rotate(-font.Orientation() / 10.0);  // counter-clockwise
    if (BackgroundWidth > 0)
      p.fillRect(QRect(0, 0, BackgroundWidth, font.Ascent() + font.Descent()), QColorOf(C.FBrush.Color()));
    // Text as GDI draws it without smoothing: every pixel of a glyph in the font's colour.
    QFont q = font.ToQFont();
    q.setStyleStrategy(QFont::NoAntialias);
    p.setFont(q);
    p.setPen(QColorOf(font.Color()));
    // The baseline lies Ascent() below the cell top. Text's bytes are read as UTF-8.
    p.drawText(QPoint(0, font.Ascent()), QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())));
  }

  // A solid pen of the canvas pen's width with round caps and joins. It is cosmetic, so the width
  // stays in pixels under the painter's translation.
  static QPen WidePen(const TCanvas& C, TColor Color) {
    QPen pen(QColorOf(Color), C.FPen.Width(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setCosmetic(true);
    return pen;
  }

  // Draws a path with the current pen; DashPos carries a styled pen's pattern on.
  static void Stroke(TCanvas& C, const TPoint* P, int N, bool Closed, int& DashPos) {
    const TPen& pen = C.FPen;
    // Fewer than two points, or a clear pen, draws nothing and leaves DashPos as it was.
    if (N < 2 || pen.Style() == psClear) return;
    if (pen.Width() > 1) {  // wide pens are solid whatever their style, as on Windows
      // The margin of one pen width keeps the round caps inside the layer that ModeDraw uses in
      // the xor modes.
      ModeDraw(C, BoundsOf(P, N, pen.Width()), [&](QPainter& p, TColor penColor, TColor) {
        p.setPen(WidePen(C, penColor));
        p.setBrush(Qt::NoBrush);
        QPolygon poly = ToQPolygon(P, N);
        if (Closed) p.drawPolygon(poly); else p.drawPolyline(poly);
      });
      return;
    }
    const Surface s = SurfaceOf(*C.FTarget);
    const PixelOp op = OpFor(pen.Mode(), pen.Color());
    const DashPattern* dash = PatternFor(pen.Style());
    if (!dash) {
      // The template argument chooses xor or store once for the whole path rather than per pixel.
      if (op.Xor) GraphicsRaster::SolidPath<true>(s, P, N, Closed, op.Value);
      else GraphicsRaster::SolidPath<false>(s, P, N, Closed, op.Value);
      return;
    }
    // Styled pen: the gaps take the brush colour when the brush is solid (opaque
    // background), as the text background does.
    const bool opaque = C.FBrush.Style() == bsSolid;
    // The gaps are combined in the pen's mode too, so an xor pen also xors its gaps with the brush
    // colour.
    const PixelOp gap = OpFor(pen.Mode(), C.FBrush.Color());
    // Line passes each pixel with its index k along the segment; the pattern position is (base +
    // k) mod Period. With the dot pattern, DashPos 4 and a length of 5 from Line, the positions
    // run 4, 5, 0, 1, 2 (off, off, on, on, on), and DashPos becomes 3 for the next segment.
    auto segment = [&](const TPoint& a, const TPoint& b) {
      const int base = DashPos;
      std::int64_t len = GraphicsRaster::Line(s, a.X, a.Y, b.X, b.Y, [&](std::uint32_t& px, std::int64_t k) {
        if (dash->On[static_cast<std::size_t>((base + k) % dash->Period)]) op.Apply(px);
        else if (opaque) gap.Apply(px);
      });
      DashPos = static_cast<int>((base + len) % dash->Period);
    };
    for (int i = 0; i + 1 < N; ++i) segment(P[i], P[i + 1]);
    // A closed path adds the segment back to the first point, and the pattern runs on into it.
    if (Closed) segment(P[N - 1], P[0]);
  }
};

// The target may be null; every drawing call checks Ready() and then does nothing.
TCanvas::TCanvas(QImage* Target) : FTarget(Target) {}

TCanvas::~TCanvas() = default;

void TCanvas::SetTarget(QImage* Target) {
  FTarget = Target;
  // A new target is dirty as a whole, so the owner copies all of it to the screen.
  FDirty = FTarget ? FTarget->rect() : QRect();
}

void TCanvas::Changed() { Changed(FTarget ? FTarget->rect() : QRect()); }

// Dirty areas accumulate by union until TakeDirty. OnChange fires even when Area adds nothing.
void TCanvas::Changed(const QRect& Area) {
  if (FTarget) FDirty |= Area.intersected(FTarget->rect());
  if (OnChange) OnChange();
}

QRect TCanvas::TakeDirty() { return std::exchange(FDirty, QRect()); }

// Other formats are converted in place, so the caller's QImage object is replaced by a 32-bit
// copy. The ARGB formats are used as they are.
bool TCanvas::Ready() {
  if (!FTarget || FTarget->isNull()) return false;
  switch (FTarget->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
      return true;
    default:
      *FTarget = FTarget->convertToFormat(QImage::Format_RGB32);
      return !FTarget->isNull();
  }
}

TRect TCanvas::ClipRect() const {
  if (!FTarget) return TRect();
  return TRect(0, 0, FTarget->width(), FTarget->height());
}

// Restarting the dash position makes each MoveTo begin a fresh pattern; successive LineTo calls
// continue it through FDashPos.
void TCanvas::MoveTo(int X, int Y) {
  FPenPos = TPoint(X, Y);
  FDashPos = 0;
}

void TCanvas::LineTo(int X, int Y) {
  const TPoint segment[2] = {FPenPos, TPoint(X, Y)};
  // PenPos moves even when the target is unusable and nothing is drawn.
  FPenPos = TPoint(X, Y);
  if (!Ready()) return;
  CanvasAccess::Stroke(*this, segment, 2, false, FDashPos);
  Changed(BoundsOf(segment, 2, FPen.Width()));
}

void TCanvas::SaveBackground() {
  if (!Ready()) {
    FBackground = QImage();
    return;
  }
  // copy() is a deep copy, so later drawing into the target leaves the saved background unchanged.
  FBackground = FTarget->copy();
}

bool TCanvas::BackgroundValid() const {
  // Size, format and stride must all match: RestorePolyline reads the copy at the target's pixel
  // offsets.
  return FTarget && !FTarget->isNull() && !FBackground.isNull() && FBackground.size() == FTarget->size() &&
         FBackground.format() == FTarget->format() && FBackground.bytesPerLine() == FTarget->bytesPerLine();
}

void TCanvas::RestorePolyline(const TPoint* Points, int Count) {
  // BackgroundValid comes first. A copy saved after Ready() is 32-bit, so when it matches, Ready()
  // cannot convert the target and shift its offsets.
  if (!Points || Count < 2 || !BackgroundValid() || !Ready()) return;
  const Surface s = SurfaceOf(*FTarget);
  using GraphicsRaster::PixelWrite;
  const auto* From = reinterpret_cast<const std::uint32_t*>(FBackground.constBits());
  // In Restore mode each pixel the path covers takes the value at the same offset in FBackground.
  GraphicsRaster::SolidPath<PixelWrite::Restore>(s, Points, Count, false,
                                                 GraphicsRaster::PathPixels<PixelWrite::Restore>{s.Bits, 0, From});
  Changed(BoundsOf(Points, Count, 1));
}

bool TCanvas::PolylineLogged(const TPoint* Points, int Count, GraphicsRaster::PixelLog& Log) {
  // True here means nothing was written, so the log still undoes everything noted before.
  if (!Points || Count < 2 || !Ready()) return true;  // nothing written
  const Surface s = SurfaceOf(*FTarget);
  const PixelOp op = OpFor(FPen.Mode(), FPen.Color());
  // Only a solid 1-pixel copy pen on an image the log fits is noted. The other cases are drawn
  // unlogged and return false.
  if (FPen.Width() > 1 || FPen.Style() != psSolid || FPen.Mode() != pmCopy || !Log.Fits(s)) {
    Polyline(Points, Count);
    return false;
  }
  using GraphicsRaster::PixelWrite;
  GraphicsRaster::PathPixels<PixelWrite::CopyLogged> px{s.Bits, op.Value, nullptr};
  px.Owner = &Log;
  px.Log = Log.Open(s);
  // SolidPath returns the pixel writer with its log handle, which is committed to Log.
  Log.Commit(GraphicsRaster::SolidPath<PixelWrite::CopyLogged>(s, Points, Count, false, px).Log);
  const QRect Area = BoundsOf(Points, Count, 1).intersected(FTarget->rect());
  // The clipped bounds are recorded with the log; PutBack reads them back through Box() as the
  // area to mark dirty.
  if (!Log.Empty() && !Area.isEmpty()) Log.Enclose(Area.left(), Area.top(), Area.right(), Area.bottom());
  Changed(Area);
  return true;
}

bool TCanvas::PutBack(GraphicsRaster::PixelLog& Log) {
  // An empty log counts as success with no write and no change notification.
  if (Log.Empty()) return true;
  if (!Ready() || !Log.Fits(SurfaceOf(*FTarget))) {
    Log.Clear();
    return false;
  }
  const int* B = Log.Box();
  // Box() holds inclusive left, top, right, bottom. Without one, the whole target is marked dirty.
  const QRect Area = B ? QRect(QPoint(B[0], B[1]), QPoint(B[2], B[3])) : FTarget->rect();
  Log.PutBack(SurfaceOf(*FTarget));
  Changed(Area);
  return true;
}

void TCanvas::Polyline(const TPoint* Points, int Count) {
  if (!Points || Count < 2 || !Ready()) return;
  // The pattern starts at 0 for every call, and neither PenPos nor FDashPos is touched.
  int dash = 0;
  CanvasAccess::Stroke(*this, Points, Count, false, dash);
  Changed(BoundsOf(Points, Count, FPen.Width()));
}

// Does not check Ready(); each caller checks it first.
void TCanvas::ClosedPath(const TPoint* Points, int Count) {
  int dash = 0;
  CanvasAccess::Stroke(*this, Points, Count, true, dash);
}

void TCanvas::Polygon(const TPoint* Points, int Count) {
  if (!Points || Count < 2 || !Ready()) return;
  // The fill comes first and the outline is stroked over it.
  if (FBrush.Style() == bsSolid) {
    // Alternate fill; integer points are pixel corners, pixels are taken by their centres,
    // so the right and bottom edges stay out.
    CanvasAccess::ModeDraw(*this, BoundsOf(Points, Count, 1), [&](QPainter& p, TColor, TColor brush) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColorOf(brush));
      p.drawPolygon(ToQPolygon(Points, Count), Qt::OddEvenFill);
    });
  }
  ClosedPath(Points, Count);
  Changed(BoundsOf(Points, Count, FPen.Width()));
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  if (!Ready()) return;
  // Clamping and swapping normalise the corners, so reversed coordinates draw the same rectangle.
  X1 = Lim(X1), Y1 = Lim(Y1), X2 = Lim(X2), Y2 = Lim(Y2);
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  const Surface s = SurfaceOf(*FTarget);
  const bool fill = FBrush.Style() == bsSolid;
  // The brush is combined in the pen's mode, as are the pen pixels.
  const PixelOp brush = OpFor(FPen.Mode(), FBrush.Color());
  if (FPen.Style() == psClear) {
    // Without a pen the filled area is one pixel smaller on the right and bottom.
    if (fill) FillSpan(s, X1, Y1, X2 - 1, Y2 - 1, brush);
  } else if (FPen.Width() == 1) {
    // The fill stays inside the 1-pixel frame. Rectangle(0, 0, 4, 3) frames x 0..3 and y 0..2, and
    // fills x 1..2 in row 1.
    if (fill) FillSpan(s, X1 + 1, Y1 + 1, X2 - 1, Y2 - 1, brush);
    if (FPen.Style() == psSolid) {
      FrameSpan(s, X1, Y1, X2, Y2, OpFor(FPen.Mode(), FPen.Color()));
    } else if (X2 - X1 > 1 && Y2 - Y1 > 1) {
      const TPoint corners[4] = {TPoint(X1, Y1), TPoint(X2 - 1, Y1), TPoint(X2 - 1, Y2 - 1), TPoint(X1, Y2 - 1)};
      ClosedPath(corners, 4);
    }
  } else {
    const int w = FPen.Width();
    CanvasAccess::ModeDraw(*this, QRect(QPoint(X1 - w, Y1 - w), QPoint(X2 + w, Y2 + w)),
                           [&](QPainter& p, TColor pen, TColor brushColor) {
                             if (fill) p.fillRect(QRect(QPoint(X1, Y1), QPoint(X2 - 1, Y2 - 1)), QColorOf(brushColor));
                             p.setPen(CanvasAccess::WidePen(*this, pen));
                             p.setBrush(Qt::NoBrush);
                             // Qt outlines a rect of width w over w + 1 pixels with an aliased
                             // pen, so X2 - X1 - 1 centres the stroke on X1..X2-1.
                             p.drawRect(QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1));
                           });
  }
  const int m = FPen.Width();
  Changed(QRect(QPoint(X1 - m, Y1 - m), QPoint(X2 + m, Y2 + m)));
}

void TCanvas::FillRect(const TRect& R) {
  if (!Ready()) return;
  // The brush is always copied, whatever the pen mode. An inverted R fills nothing here, though
  // Area still normalises it for the dirty region.
  if (FBrush.Style() == bsSolid) FillSpan(SurfaceOf(*FTarget), R.Left, R.Top, R.Right, R.Bottom, OpFor(pmCopy, FBrush.Color()));
  Changed(Area(R));
}

void TCanvas::FrameRect(const TRect& R) {
  if (!Ready()) return;
  // The frame uses the brush colour and is drawn only while the brush is solid; the pen plays no
  // part.
  if (FBrush.Style() == bsSolid) FrameSpan(SurfaceOf(*FTarget), R.Left, R.Top, R.Right, R.Bottom, OpFor(pmCopy, FBrush.Color()));
  Changed(Area(R));
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  if (!Ready()) return;
  X1 = Lim(X1), Y1 = Lim(Y1), X2 = Lim(X2), Y2 = Lim(Y2);
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  const bool fill = FBrush.Style() == bsSolid, outline = FPen.Style() != psClear;
  // An ellipse narrower or shorter than 2 pixels draws nothing but still reports its box as
  // changed.
  if ((fill || outline) && X2 - X1 > 1 && Y2 - Y1 > 1) {
    const int w = FPen.Width();
    CanvasAccess::ModeDraw(*this, QRect(QPoint(X1 - w, Y1 - w), QPoint(X2 + w, Y2 + w)),
                           [&](QPainter& p, TColor pen, TColor brush) {
                             if (!outline) p.setPen(Qt::NoPen);
                             else if (w > 1) p.setPen(CanvasAccess::WidePen(*this, pen));
                             else { QPen q(QColorOf(pen), 1); q.setCosmetic(true); p.setPen(q); }
                             if (fill) p.setBrush(QColorOf(brush)); else p.setBrush(Qt::NoBrush);
                             // The rect is one pixel short on each axis, since Qt's aliased
                             // outline adds one. The shape then spans X1..X2-1.
                             p.drawEllipse(QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1));
                           });
  }
  const int m = FPen.Width();
  Changed(QRect(QPoint(X1 - m, Y1 - m), QPoint(X2 + m, Y2 + m)));
}

void TCanvas::TextOut(int X, int Y, const String& Text) {
  const int width = FFont.TextWidth(Text);
  // PenPos moves by the text's width even for empty text or an unusable target.
  FPenPos = TPoint(X + width, Y);
  if (Text.empty() || !Ready()) return;
  CanvasAccess::Text(*this, nullptr, X, Y, Text, FBrush.Style() == bsSolid ? width : 0);
  if (FFont.Orientation() != 0) {
    // A rotated cell does not fit the unrotated box below, so the whole target is marked dirty.
    Changed();
  } else {
    // The cell, with a margin of a line height for glyphs that reach past it.
    const int h = FFont.Ascent() + FFont.Descent();
    // With a cell height h of 13 at (10, 20) and a width of 40, the box runs from (-3, 7) to (63,
    // 46).
    Changed(QRect(QPoint(X - h, Y - h), QPoint(X + width + h, Y + 2 * h)));
  }
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const String& Text) {
  if (!Ready()) return;
  // An inverted or empty R draws nothing; its area is still reported.
  if (R.Width() > 0 && R.Height() > 0) {
    if (FBrush.Style() == bsSolid) FillSpan(SurfaceOf(*FTarget), R.Left, R.Top, R.Right, R.Bottom, OpFor(pmCopy, FBrush.Color()));
    const QRect clip(R.Left, R.Top, R.Width(), R.Height());
    if (!Text.empty()) CanvasAccess::Text(*this, &clip, X, Y, Text, 0);
  }
  Changed(Area(R));
}

int TCanvas::TextWidth(const String& Text) { return FFont.TextWidth(Text); }

// Text is unused: every string has the same cell height, ascent plus descent.
int TCanvas::TextHeight(const String& Text) { return FFont.Ascent() + FFont.Descent(); }

TPoint TCanvas::TextExtent(const String& Text) { return TPoint(TextWidth(Text), TextHeight(Text)); }

TColor TCanvas::Pixel(int X, int Y) const {
  // Reads through QImage::pixel, so any target format works without Ready(). The alpha byte is
  // dropped.
  if (!FTarget || X < 0 || Y < 0 || X >= FTarget->width() || Y >= FTarget->height()) return clNone;
  return QRgbToColor(FTarget->pixel(X, Y));
}

void TCanvas::SetPixel(int X, int Y, TColor C) {
  if (!Ready()) return;
  // Written opaque. Changed below clips the dirty area to the target, so a point outside the image
  // adds nothing.
  if (X >= 0 && Y >= 0 && X < FTarget->width() && Y < FTarget->height())
    SurfaceOf(*FTarget).Bits[static_cast<std::ptrdiff_t>(Y) * (FTarget->bytesPerLine() / 4) + X] = ColorToQRgb(C);
  Changed(QRect(X, Y, 1, 1));
}

namespace {

// Copies Src (32-bit) to (X, Y) of Dst, clipped; with Skip, pixels of that RGB are left out.
void Blit(QImage& Dst, int X, int Y, const QImage& Src, bool Transparent, std::uint32_t Skip) {
  // Src rows are indexed relative to (X, Y), and the left offset skips columns clipped away on the
  // left.
  const QRect area = QRect(X, Y, Src.width(), Src.height()).intersected(Dst.rect());
  if (area.isEmpty()) return;
  const Surface d = SurfaceOf(Dst);
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const QRgb* src = reinterpret_cast<const QRgb*>(Src.constScanLine(y - Y)) + (area.left() - X);
    std::uint32_t* dst = d.Bits + static_cast<std::ptrdiff_t>(y) * d.Stride + area.left();
    // An opaque copy writes the source pixels exactly, alpha byte included.
    if (!Transparent) {
      std::copy(src, src + area.width(), dst);
    } else {
      // Only RGB is compared with Skip, and written pixels are forced opaque.
      for (int x = 0; x < area.width(); ++x)
        if ((src[x] & 0xFFFFFFu) != Skip) dst[x] = src[x] | 0xFF000000u;
    }
  }
}

// Returns Image itself when it is already RGB32, otherwise a converted copy held in Holder. The
// caller's Holder must outlive the reference.
const QImage& As32(const QImage& Image, QImage& Holder) {
  if (Image.format() == QImage::Format_RGB32) return Image;
  Holder = Image.convertToFormat(QImage::Format_RGB32);
  return Holder;
}

}  // namespace

void TCanvas::Draw(int X, int Y, TBitmap* Graphic) {
  if (!Graphic || Graphic->Empty() || !Ready()) return;
  QImage holder;
  Blit(*FTarget, X, Y, As32(Graphic->Image(), holder), Graphic->Transparent(),
       ColorToQRgb(Graphic->TransparentColor()) & 0xFFFFFFu);
  Changed(QRect(X, Y, Graphic->Width(), Graphic->Height()));
}

void TCanvas::Draw(int X, int Y, const QImage& Image) {
  if (Image.isNull() || !Ready()) return;
  // Images with alpha are blended by QPainter's default composition; the others are copied pixel
  // for pixel.
  if (Image.hasAlphaChannel()) {
    QPainter p(FTarget);
    p.drawImage(X, Y, Image);
  } else {
    QImage holder;
    Blit(*FTarget, X, Y, As32(Image, holder), false, 0);
  }
  Changed(QRect(X, Y, Image.width(), Image.height()));
}

void TCanvas::StretchDraw(const TRect& R, const QImage& Image) {
  if (Image.isNull() || R.Width() <= 0 || R.Height() <= 0 || !Ready()) return;
  QPainter p(FTarget);
  // Unlike the other painters, smoothing is on here, so scaled images are filtered.
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.drawImage(QRect(R.Left, R.Top, R.Width(), R.Height()), Image);
  Changed(Area(R));
}

void TCanvas::StretchDraw(const TRect& R, TBitmap* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  // A bitmap without transparency takes the smoothed path above.
  if (!Graphic->Transparent()) return StretchDraw(R, Graphic->Image());
  if (R.Width() <= 0 || R.Height() <= 0 || !Ready()) return;
  // The transparent colour becomes alpha 0; no smoothing, so no halo around it.
  QImage masked = Graphic->Image().convertToFormat(QImage::Format_ARGB32);
  const std::uint32_t skip = ColorToQRgb(Graphic->TransparentColor()) & 0xFFFFFFu;
  for (int y = 0; y < masked.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(masked.scanLine(y));
    for (int x = 0; x < masked.width(); ++x)
      if ((row[x] & 0xFFFFFFu) == skip) row[x] = 0;
  }
  QPainter p(FTarget);
  PreparePainter(p);
  p.drawImage(QRect(R.Left, R.Top, R.Width(), R.Height()), masked);
  Changed(Area(R));
}

// Does nothing for a missing or empty source or an unusable target, or when either rect has no
// area.
void TCanvas::CopyRect(const TRect& Dest, TCanvas* Source, const TRect& Src) {
  if (!Source || !Source->FTarget || Source->FTarget->isNull() || !Ready()) return;
  if (Dest.Width() <= 0 || Dest.Height() <= 0 || Src.Width() <= 0 || Src.Height() <= 0) return;
  const QRect srcRect(Src.Left, Src.Top, Src.Width(), Src.Height());
  if (Dest.Width() == Src.Width() && Dest.Height() == Src.Height()) {
    // Same size: exact pixel copy (through a copy of the source part, which may overlap).
    const QRect part = srcRect.intersected(Source->FTarget->rect());
    if (!part.isEmpty()) {
      QImage holder;
      // The part is copied out of the source before the Blit, so it stays correct when Source is
      // this canvas and the areas overlap.
      const QImage piece = As32(Source->FTarget->copy(part), holder);
      // The destination shifts by however much the source was clipped. Src starting at x -2 with
      // Dest at 10 gives a part from x 0, written at x 12.
      Blit(*FTarget, Dest.Left + (part.left() - Src.Left), Dest.Top + (part.top() - Src.Top), piece, false, 0);
    }
  } else {
    const QImage source = Source->FTarget->copy(srcRect);
    QPainter p(FTarget);
    PreparePainter(p);
    // Different sizes are scaled by QPainter without smoothing, so each destination pixel takes
    // one source pixel.
    p.drawImage(QRect(Dest.Left, Dest.Top, Dest.Width(), Dest.Height()), source);
  }
  Changed(Area(Dest));
}
