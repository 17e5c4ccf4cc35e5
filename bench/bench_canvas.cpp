// Drawing and erasing a live curve: a 1000-point noisy sine across a 1600 x 600 plot,
// drawn and then overdrawn in the background colour, as a profile plot does after
// every profile. The canvas's own 1-pixel rasteriser against QPainter's drawPolyline
// (antialiasing off, cosmetic pen, one QPainter per call) on the same image.
#include <benchmark/benchmark.h>

#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <cmath>
#include <vector>

#include "platform/vcl/Graphics.h"

namespace {

// Each x is i * 1599 / 999 in integer division, so the 1000 points run from column 0 to column
// 1599 with no gaps wider than 2 pixels.
constexpr int kWidth = 1600, kHeight = 600, kPoints = 1000;
// The image is filled with this colour, so redrawing the curve in it erases the curve again.
constexpr TColor kGround = 0x202840;
constexpr TColor kCurve = clYellow;

std::vector<TPoint> NoisySine() {
  std::vector<TPoint> pts;
  unsigned seed = 1;
  for (int i = 0; i < kPoints; ++i) {
    // A linear congruential step from a fixed seed makes every call return the same points, so all
    // three benchmarks draw an identical curve.
    seed = seed * 1664525u + 1013904223u;
    const double noise = static_cast<double>(seed >> 24) / 255.0 * 60.0 - 30.0;
    // The centre is 300 with an amplitude of 260 and noise in -30..30 from the seed's top 8 bits,
    // so y stays within 10..590 of the 600 rows; 4π over the run gives two periods.
    const double y = kHeight / 2 + (kHeight / 2 - 40) * std::sin(4.0 * 3.14159265358979 * i / kPoints) + noise;
    pts.emplace_back(i * (kWidth - 1) / (kPoints - 1), static_cast<int>(y));
  }
  return pts;
}

// Drawing and then erasing leaves the image as it began, so every iteration starts from the same
// pixels; items count both passes of 1000 points.
void BM_CanvasPolylineDrawErase(benchmark::State& state) {
  const std::vector<TPoint> pts = NoisySine();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(ColorToQRgb(kGround));
  TCanvas canvas(&image);
  for (auto _ : state) {
    canvas.Pen()->SetColor(kCurve);
    canvas.Polyline(pts);
    canvas.Pen()->SetColor(kGround);
    canvas.Polyline(pts);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2 * kPoints);
}
BENCHMARK(BM_CanvasPolylineDrawErase);

void BM_CanvasPolylineXorTwice(benchmark::State& state) {
  const std::vector<TPoint> pts = NoisySine();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(ColorToQRgb(kGround));
  TCanvas canvas(&image);
  // The mode and colour are set once, outside the loop, so the timed loop holds only the two
  // passes.
  canvas.Pen()->SetMode(pmXor);
  canvas.Pen()->SetColor(kCurve);
  for (auto _ : state) {
    canvas.Polyline(pts);
    canvas.Polyline(pts);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2 * kPoints);
}
BENCHMARK(BM_CanvasPolylineXorTwice);

void QPainterPolyline(QImage& Image, const QPolygon& Poly, TColor Color) {
  // A fresh painter per call, ended when it goes out of scope, so its setup is timed with each
  // line.
  QPainter p(&Image);
  p.setRenderHint(QPainter::Antialiasing, false);
  QPen pen(QColor::fromRgb(ColorToQRgb(Color)), 1);
  // A cosmetic pen keeps the 1-pixel width whatever the painter's transform.
  pen.setCosmetic(true);
  p.setPen(pen);
  p.drawPolyline(Poly);
}

void BM_QPainterPolylineDrawErase(benchmark::State& state) {
  const std::vector<TPoint> pts = NoisySine();
  QPolygon poly;
  // The polygon is built before the loop, so the conversion is not timed.
  for (const TPoint& p : pts) poly << QPoint(p.X, p.Y);
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(ColorToQRgb(kGround));
  for (auto _ : state) {
    QPainterPolyline(image, poly, kCurve);
    QPainterPolyline(image, poly, kGround);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2 * kPoints);
}
BENCHMARK(BM_QPainterPolylineDrawErase);

}  // namespace
