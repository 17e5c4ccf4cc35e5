// Colours, pens, brushes, fonts, bitmaps and the canvas.
//
// A TCanvas draws into a retained 32-bit image with GDI's rules: no antialiasing,
// cosmetic pens, a line leaves out its end point, TextOut places the top-left of the
// text cell. 1-pixel lines (solid, dashed or dotted, in every pen mode) are rasterised
// here straight into the image (exact, and much faster than QPainter for curves redrawn
// every profile); QPainter serves text, fills and pens wider than one pixel.
//
// Colours are TColor $00BBGGRR everywhere; conversion to Qt's RGB happens only here.
#pragma once

#include <QImage>
#include <QFont>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/text/SysUtils.h"

namespace GraphicsRaster {
class PixelLog;
}

using TColor = std::int32_t;  // $00BBGGRR

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;

// $00BBGGRR -> 0xFFRRGGBB (QRgb), and back.
inline QRgb ColorToQRgb(TColor c) {
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline TColor QRgbToColor(QRgb c) {
  return static_cast<TColor>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}
inline Byte GetRValue(TColor c) { return c & 0xFF; }
inline Byte GetGValue(TColor c) { return (c >> 8) & 0xFF; }
inline Byte GetBValue(TColor c) { return (c >> 16) & 0xFF; }
inline TColor RGB(int r, int g, int b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }

struct TPoint {
  int X = 0, Y = 0;
  TPoint() = default;
  TPoint(int x, int y) : X(x), Y(y) {}
  bool operator==(const TPoint&) const = default;
};
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  TRect() = default;
  TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  bool operator==(const TRect&) const = default;
};
inline TRect Rect(int l, int t, int r, int b) { return TRect(l, t, r, b); }
inline TPoint Point(int x, int y) { return TPoint(x, y); }

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TPenMode { pmCopy, pmXor, pmNotXor, pmNot, pmBlack, pmWhite };
enum TBrushStyle { bsSolid, bsClear };
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

// Graphic objects notify their canvas (or owner) on every change.
class TGraphicsObject {
 public:
  TGraphicsObject() = default;
  // A copy describes the same pen, brush or font but has no listener of its own.
  TGraphicsObject(const TGraphicsObject&) {}
  TGraphicsObject& operator=(const TGraphicsObject&) { return *this; }
  virtual ~TGraphicsObject() = default;
  std::function<void()> OnChange;

 protected:
  void Changed() { if (OnChange) OnChange(); }
};

class TPen : public TGraphicsObject {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor c) { if (c != FColor) { FColor = c; Changed(); } }
  int Width() const { return FWidth; }
  void SetWidth(int w) { if (w < 1) w = 1; if (w != FWidth) { FWidth = w; Changed(); } }
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle s) { if (s != FStyle) { FStyle = s; Changed(); } }
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode m) { if (m != FMode) { FMode = m; Changed(); } }
  void Assign(const TPen& o) { FColor = o.FColor; FWidth = o.FWidth; FStyle = o.FStyle; FMode = o.FMode; Changed(); }

 private:
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
};

class TBrush : public TGraphicsObject {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor c) { if (c != FColor) { FColor = c; FStyle = bsSolid; Changed(); } }
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle s) { if (s != FStyle) { FStyle = s; Changed(); } }
  void Assign(const TBrush& o) { FColor = o.FColor; FStyle = o.FStyle; Changed(); }

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};

// Height < 0: character height in pixels (the usual form in the system's windows);
// Height > 0: cell height in pixels. Size is in points at PixelsPerInch (96).
class TFont : public TGraphicsObject {
 public:
  TFont();
  String Name() const { return FName; }
  void SetName(const String& n);
  int Height() const { return FHeight; }
  void SetHeight(int h);
  int Size() const;  // points, derived from Height
  void SetSize(int points);
  TColor Color() const { return FColor; }
  void SetColor(TColor c) { if (c != FColor) { FColor = c; Changed(); } }
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles s);
  int Orientation() const { return FOrientation; }  // tenths of a degree, 900 = upwards
  void SetOrientation(int o);
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int p);
  void Assign(const TFont& o);
  // The Qt font for this description (pixel size set, no hinting surprises).
  QFont ToQFont() const;
  // Metrics of ToQFont(), in pixels: ascent + descent is the height of the text cell
  // (internal leading included). Without a QGuiApplication (no font system) they are
  // estimated from the height.
  int Ascent() const;
  int Descent() const;
  int TextWidth(const String& Text) const;
  // The face actually used (Windows faces mapped to DejaVu, unknown faces to DejaVu Sans).
  QString FamilyUsed() const;

 private:
  struct Resolved;
  const Resolved& Resolve() const;
  void DescriptionChanged();  // drops the resolved Qt font, then notifies
  String FName = "MS Sans Serif";
  int FHeight = -11;
  TColor FColor = clBlack;
  TFontStyles FStyle = 0;
  int FOrientation = 0;
  int FPixelsPerInch = 96;
  mutable std::shared_ptr<const Resolved> FResolved;  // shared by copies; rebuilt after a change
};

class TBitmap;

class TCanvas {
 public:
  explicit TCanvas(QImage* Target = nullptr);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // The image drawn into; may be changed (a control's image is reallocated on resize).
  void SetTarget(QImage* Target);
  QImage* Target() const { return FTarget; }

  TPen* Pen() { return &FPen; }
  TBrush* Brush() { return &FBrush; }
  TFont* Font() { return &FFont; }
  TPoint PenPos() const { return FPenPos; }
  void SetPenPos(TPoint p) { FPenPos = p; }

  // Lines: pen width 1 is cosmetic (solid or styled, gaps of a styled pen in the brush
  // colour unless bsClear); a wider pen is solid with round ends. Every pen mode applies.
  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);  // from PenPos, end point left out; a dash pattern runs on
  // Segment after segment, each end point left out (drawn as the next start);
  // neither uses nor moves PenPos.
  void Polyline(const TPoint* Points, int Count);
  void Polyline(const std::vector<TPoint>& Points) { Polyline(Points.data(), static_cast<int>(Points.size())); }
  void Polygon(const TPoint* Points, int Count);  // filled with the brush, outlined with the pen
  void Polygon(const std::vector<TPoint>& Points) { Polygon(Points.data(), static_cast<int>(Points.size())); }
  void Rectangle(int X1, int Y1, int X2, int Y2);  // outline with pen, fill with brush; right/bottom excluded
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  void FillRect(const TRect& R);    // brush only, right/bottom excluded
  void FrameRect(const TRect& R);   // 1-pixel frame in the brush colour
  void Ellipse(int X1, int Y1, int X2, int Y2);
  // Text: top-left of the text cell at (X, Y) (baseline at Y + ascent); background
  // filled with the brush unless bsClear. With Font()->Orientation() the cell turns
  // counter-clockwise about (X, Y): at 900 the text reads upwards from Y, its cell to
  // the right of X. Moves PenPos to the end of the text. The pen mode does not apply.
  void TextOut(int X, int Y, const String& Text);
  int TextWidth(const String& Text);
  int TextHeight(const String& Text);
  TPoint TextExtent(const String& Text);  // (width, height)
  // Text clipped to R (background of R filled with the brush unless bsClear), cell top-left at (X, Y).
  void TextRect(const TRect& R, int X, int Y, const String& Text);
  TColor Pixel(int X, int Y) const;       // clNone outside the image
  void SetPixel(int X, int Y, TColor C);
  // Copies a bitmap; with its Transparent flag, pixels of TransparentColor are skipped.
  void Draw(int X, int Y, TBitmap* Graphic);
  void Draw(int X, int Y, const QImage& Image);  // opaque copy
  void StretchDraw(const TRect& R, const QImage& Image);  // scaled into R (right/bottom excluded)
  void StretchDraw(const TRect& R, TBitmap* Graphic);     // honours the bitmap's transparency
  void CopyRect(const TRect& Dest, TCanvas* Source, const TRect& Src);
  TRect ClipRect() const;  // the whole target image

  // A saved copy of the target: the background of what is drawn over it (a plot's
  // frame, labels and grid). RestorePolyline puts back, from that copy, the pixels a
  // solid 1-pixel pen covers along the points (GDI's rule, as Polyline): erasing a
  // curve restores exactly what lay under it. It does nothing while there is no copy
  // of the target's present size.
  void SaveBackground();
  void DropBackground() { FBackground = QImage(); }
  bool BackgroundValid() const;
  void RestorePolyline(const TPoint* Points, int Count);
  // Polyline that also notes in Log every pixel it writes with the value it held, so
  // that PutBack can undo it (and every drawing noted after it). Only a solid 1-pixel
  // pen that copies its colour is noted, and only while Log holds pixels of an image of
  // the target's size: otherwise the path is drawn as Polyline draws it and the result
  // is false (what Log holds is then no longer enough to undo the drawings).
  bool PolylineLogged(const TPoint* Points, int Count, GraphicsRaster::PixelLog& Log);
  // Puts back what Log noted, last first, and empties it; false (nothing written) when
  // it was noted on an image of another size.
  bool PutBack(GraphicsRaster::PixelLog& Log);

  // Called after each drawing operation (the owning control marks itself for blitting).
  std::function<void()> OnChange;
  // The part of the target drawn since the last call (empty when nothing was): what the
  // owning control copies to the screen.
  QRect TakeDirty();

 private:
  friend struct CanvasAccess;
  bool Ready();        // target usable (converted to 32 bits when it is not)
  void Changed();                    // somewhere in the target
  void Changed(const QRect& Area);   // within Area (clipped to the target)
  void ClosedPath(const TPoint* Points, int Count);  // outline with the current pen
  QImage* FTarget;
  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TPoint FPenPos;
  int FDashPos = 0;  // position in the pen's dash pattern, restarted by MoveTo
  QImage FBackground;
  QRect FDirty;
};

class TBitmap {
 public:
  TBitmap();
  ~TBitmap();
  int Width() const { return FImage.width(); }
  int Height() const { return FImage.height(); }
  void SetSize(int W, int H);
  void SetWidth(int W) { SetSize(W, Height()); }
  void SetHeight(int H) { SetSize(Width(), H); }
  TCanvas* Canvas() { return &FCanvas; }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool t) { FTransparent = t; }
  TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor c) { FTransparentColor = c; }
  bool Empty() const { return FImage.isNull(); }
  // BMP/PNG through Qt, JPEG through libjpeg. Returns false when the file cannot be read.
  bool LoadFromFile(const String& FileName);
  QImage& Image() { return FImage; }
  const QImage& Image() const { return FImage; }
  // Takes a copy of Image in 32-bit RGB (transparent parts over white).
  void SetImage(const QImage& Image);
  void Assign(const TBitmap& Source);  // image and transparency settings

 private:
  QImage FImage;
  TCanvas FCanvas;
  bool FTransparent = false;
  TColor FTransparentColor = clWhite;
};

// JPEG decoding with libjpeg (8-bit grey or RGB). Returns a null image on any error.
QImage DecodeJpegFile(const String& FileName);
QImage DecodeJpegMemory(const void* Data, std::size_t Size);
