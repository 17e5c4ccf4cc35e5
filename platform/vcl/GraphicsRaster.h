// Line rasterisation with Windows GDI's pixel rule, straight into 32-bit scanlines.
//
// A segment from (x0, y0) to (x1, y1) covers max(|dx|, |dy|) pixels: the start point
// and every step towards the end point, the end point itself left out. Along the major
// axis every pixel is visited; the minor axis steps by Bresenham's error term. Exact
// half-way ties are broken with a bias that depends on the direction (octants 3, 5, 6
// and 8, counted clockwise from +x with y growing downwards), so that a segment and
// the same segment drawn backwards cover the same interior pixels, as GDI does.
//
// Clipping keeps the unclipped pixel sequence: the first visible step is found from
// the closed form of the error term, so a clipped segment costs only its visible part.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace GraphicsRaster {

struct Surface {
  std::uint32_t* Bits = nullptr;
  std::ptrdiff_t Stride = 0;  // in pixels
  int Width = 0, Height = 0;
};

// Products of coordinate differences reach 2^65 for segments spanning the int range.
using Wide = __int128;

// Ceiling of a / b for b > 0.
inline Wide CeilDiv(Wide a, Wide b) {
  Wide q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

// Draws one segment. Plot(std::uint32_t& pixel, std::int64_t step) is called for each
// visible pixel with its step number along the segment (0 = start point), in order.
// Returns the segment's length in steps (visible or not).
template <class PlotFn>
std::int64_t Line(const Surface& S, int x0, int y0, int x1, int y1, PlotFn&& Plot) {
  const std::int64_t dx = std::int64_t(x1) - x0, dy = std::int64_t(y1) - y0;
  const std::int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  if (adx == 0 && ady == 0) return 0;
  // Octant, clockwise from +x (y down); ties go to the y-major octant.
  int octant;
  if (dy > 0) octant = dx > 0 ? (adx > ady ? 1 : 2) : (adx > ady ? 4 : 3);
  else octant = dx < 0 ? (adx > ady ? 5 : 6) : (adx > ady ? 8 : 7);
  const bool xMajor = octant == 1 || octant == 4 || octant == 5 || octant == 8;
  const std::int64_t bias = (octant == 3 || octant == 5 || octant == 6 || octant == 8) ? 1 : 0;
  const int xInc = dx > 0 ? 1 : -1, yInc = dy > 0 ? 1 : -1;

  // Major axis A, minor axis B. Step k (0 <= k < A) is at major = M0 + MInc * k and
  // minor = N0 + NInc * m(k), m(k) = ceil((2Bk - A + bias) / 2A); the error term before
  // step k is 2B(k + 1) - A - 2A m(k), and the minor axis steps after k when err + bias > 0.
  const std::int64_t A = xMajor ? adx : ady, B = xMajor ? ady : adx;
  const std::int64_t M0 = xMajor ? x0 : y0, N0 = xMajor ? y0 : x0;
  const int MInc = xMajor ? xInc : yInc, NInc = xMajor ? yInc : xInc;
  const std::int64_t MSize = xMajor ? S.Width : S.Height, NSize = xMajor ? S.Height : S.Width;
  if (MSize <= 0 || NSize <= 0) return A;
  auto minorSteps = [&](std::int64_t k) {
    return static_cast<std::int64_t>(CeilDiv(Wide(2) * B * k - A + bias, Wide(2) * A));
  };

  // Visible steps [kLo, kHi]: an interval, as both coordinates move monotonically.
  // A segment whose end points lie inside the surface is visible whole.
  std::int64_t kLo = 0, kHi = A - 1, m = 0;
  const bool inside = x0 >= 0 && x1 >= 0 && y0 >= 0 && y1 >= 0 && x0 < S.Width &&
                      x1 < S.Width && y0 < S.Height && y1 < S.Height;
  if (!inside) {
    // Major coordinate in [0, MSize).
    kLo = std::max<std::int64_t>(MInc > 0 ? -M0 : M0 - (MSize - 1), 0);
    kHi = std::min<std::int64_t>(MInc > 0 ? MSize - 1 - M0 : M0, A - 1);
    if (kLo > kHi) return A;
    // Minor coordinate in [0, NSize): m(k) within [mLo, mHi].
    const std::int64_t mLo = NInc > 0 ? -N0 : N0 - (NSize - 1);
    const std::int64_t mHi = NInc > 0 ? NSize - 1 - N0 : N0;
    if (minorSteps(kLo) < mLo) {  // first k with m(k) >= mLo
      std::int64_t lo = kLo, hi = kHi + 1;
      while (lo < hi) {
        std::int64_t mid = lo + (hi - lo) / 2;
        if (minorSteps(mid) >= mLo) hi = mid; else lo = mid + 1;
      }
      kLo = lo;
    }
    if (kLo > kHi) return A;
    if (minorSteps(kHi) > mHi) {  // last k with m(k) <= mHi
      std::int64_t lo = kLo - 1, hi = kHi;
      while (lo < hi) {
        std::int64_t mid = hi - (hi - lo) / 2;
        if (minorSteps(mid) <= mHi) lo = mid; else hi = mid - 1;
      }
      kHi = lo;
    }
    if (kLo > kHi) return A;
    m = minorSteps(kLo);
    if (m < mLo || m > mHi) return A;
  }

  std::int64_t err = static_cast<std::int64_t>(Wide(2) * B * (kLo + 1) - A - Wide(2) * A * m);
  const std::int64_t add1 = 2 * B - 2 * A, add2 = 2 * B;
  const std::int64_t major = M0 + MInc * kLo, minor = N0 + NInc * m;
  const std::ptrdiff_t x = xMajor ? major : minor, y = xMajor ? minor : major;
  const std::ptrdiff_t majorStep = xMajor ? xInc : yInc * S.Stride;
  const std::ptrdiff_t minorStep = xMajor ? yInc * S.Stride : xInc;
  std::ptrdiff_t off = y * S.Stride + x;
  for (std::int64_t k = kLo; k <= kHi; ++k) {
    Plot(S.Bits[off], k);
    if (err + bias > 0) { off += minorStep; err += add1; } else { err += add2; }
    off += majorStep;
  }
  return A;
}

// A pixel a drawing wrote: its offset in the image and the value it held before.
struct LoggedPixel {
  std::uint32_t Offset;
  std::uint32_t Value;
};

// The pixels drawings wrote over, in order, with what they held: putting the values
// back, last first, undoes the drawings exactly (a pixel written twice included),
// provided nothing else wrote on the image in between. A log holds the pixels of
// surfaces of one geometry (size and stride), the first one noted after it was empty.
class PixelLog {
 public:
  bool Empty() const { return FSize == 0; }
  void Clear() {
    FSize = 0;
    FBoxed = false;
  }

  // The box that holds the pixels noted (inclusive corners), as the drawings that
  // noted them declared it with Enclose; nullptr when none was declared since the log
  // was last emptied.
  void Enclose(int L, int T, int R, int B) {
    if (!FBoxed) {
      FBox[0] = L, FBox[1] = T, FBox[2] = R, FBox[3] = B;
    } else {
      FBox[0] = std::min(FBox[0], L), FBox[1] = std::min(FBox[1], T);
      FBox[2] = std::max(FBox[2], R), FBox[3] = std::max(FBox[3], B);
    }
    FBoxed = true;
  }
  const int* Box() const { return FBoxed ? FBox : nullptr; }

  // True when pixels of S may be noted in the log or put back from it: the log is
  // empty, or was filled on a surface of S's size and stride; and S's offsets fit
  // the log's 32 bits.
  bool Fits(const Surface& S) const {
    if (S.Width <= 0 || S.Height <= 0 || S.Stride < S.Width) return false;
    if (static_cast<std::uint64_t>(S.Stride) * static_cast<std::uint64_t>(S.Height) > UINT32_MAX) return false;
    return FSize == 0 || (S.Width == FWidth && S.Height == FHeight && S.Stride == FStride);
  }

  // Noting pixels of S (Fits(S) must hold) after those held: where the next one goes.
  // Room makes room for them, Commit ends.
  LoggedPixel* Open(const Surface& S) {
    if (FSize == 0) {
      FWidth = S.Width;
      FHeight = S.Height;
      FStride = S.Stride;
    }
    return FData.get() + FSize;
  }
  // Room for More pixels after At, those noted before At kept: where At is now.
  LoggedPixel* Room(std::size_t More, const LoggedPixel* At) {
    const std::size_t Noted = static_cast<std::size_t>(At - FData.get());
    if (More > FCapacity - Noted) {
      const std::size_t Capacity = std::max({Noted + More, 2 * FCapacity, std::size_t(4096)});
      auto Data = std::make_unique_for_overwrite<LoggedPixel[]>(Capacity);
      std::copy(FData.get(), FData.get() + Noted, Data.get());
      FData = std::move(Data);
      FCapacity = Capacity;
    }
    return FData.get() + Noted;
  }
  // The log holds the pixels noted up to At.
  void Commit(const LoggedPixel* At) {
    FSize = static_cast<std::size_t>(At - FData.get());
    if (FSize == 0) FBoxed = false;
  }

  // Puts back, last first, what the log holds on S (Fits(S) must hold), and empties it.
  void PutBack(const Surface& S) {
    std::uint32_t* const Bits = S.Bits;
    for (const LoggedPixel* p = FData.get() + FSize; p != FData.get();) {
      --p;
      Bits[p->Offset] = p->Value;
    }
    FSize = 0;
    FBoxed = false;
  }

 private:
  std::unique_ptr<LoggedPixel[]> FData;
  std::size_t FSize = 0, FCapacity = 0;
  int FWidth = 0, FHeight = 0;
  std::ptrdiff_t FStride = 0;
  int FBox[4] = {0, 0, -1, -1};
  bool FBoxed = false;
};

// What a solid path does to each of its pixels: write a value (Copy), xor it (Xor),
// put back the pixel at the same place of another image of the same size (Restore:
// erasing a curve from a saved background), or write a value and note the pixel and
// what it held, in the order written (CopyLogged).
enum class PixelWrite { Copy, Xor, Restore, CopyLogged };

template <PixelWrite Op>
struct PathPixels {
  std::uint32_t* Bits;
  std::uint32_t Value;          // Copy, Xor, CopyLogged
  const std::uint32_t* Source;  // Restore: the same offsets
  // CopyLogged: where the next pixel is noted, in the log Owner.
  LoggedPixel* Log = nullptr;
  PixelLog* Owner = nullptr;
  // Before at most Count more pixels are put (they are not checked as they are).
  void Room(std::int64_t Count) {
    if constexpr (Op == PixelWrite::CopyLogged) Log = Owner->Room(static_cast<std::size_t>(Count), Log);
  }
  [[gnu::always_inline]] void Put(std::ptrdiff_t Off) {
    if constexpr (Op == PixelWrite::Xor) {
      Bits[Off] ^= Value;
    } else if constexpr (Op == PixelWrite::Restore) {
      Bits[Off] = Source[Off];
    } else if constexpr (Op == PixelWrite::CopyLogged) {
      *Log++ = LoggedPixel{static_cast<std::uint32_t>(Off), Bits[Off]};
      Bits[Off] = Value;
    } else {
      Bits[Off] = Value;
    }
  }
};

// Collects the runs of a path (pixels Off, Off + Step, ... of Bits) and writes them,
// joining a run to the pending one when it carries on from it: same step, starting
// where the pending run would go on (the last run of one segment of a dense curve and
// the first run of the next lie on the same column). The same pixels are written, each
// as often; only in fewer loops. A copy or a restore also joins a run that turns back
// over the pending one, writing the overlap once (the same value either way).
template <PixelWrite Op>
class RunWriter {
 public:
  explicit RunWriter(const PathPixels<Op>& Px) : FPx(Px) {}
  RunWriter(const RunWriter&) = delete;
  RunWriter& operator=(const RunWriter&) = delete;
  ~RunWriter() { Write(); }

  PathPixels<Op>& Pixels() { return FPx; }

  // Writes the pending run; the pixels' state after the whole path.
  const PathPixels<Op>& Finish() {
    Write();
    FCount = 0;
    return FPx;
  }

  // Count pixels from Off on; returns the offset after them.
  std::ptrdiff_t Add(std::ptrdiff_t Off, int Count, std::ptrdiff_t Step) {
    if (Count <= 0) return Off;
    if (Off == FStart + FCount * FStep) {
      if (Step == FStep) {
        FCount += Count;
        return Off + Count * Step;
      }
      if (Op != PixelWrite::Xor && Step == -FStep) {  // Off, Off - FStep, ... back over the pending run
        FStart = Off;
        FCount = std::max(FCount + 1, Count);
        FStep = Step;
        return Off + Count * Step;
      }
    }
    Write();
    FStart = Off;
    FCount = Count;
    FStep = Step;
    return Off + Count * Step;
  }

 private:
  void Write() {
    std::ptrdiff_t off = FStart;
    for (int n = FCount; n > 0; --n, off += FStep) FPx.Put(off);
  }
  PathPixels<Op> FPx;
  std::ptrdiff_t FStart = -1;  // no pixel continues an empty run
  int FCount = 0;
  std::ptrdiff_t FStep = 0;
};

// A segment known to lie inside the surface (both end points inside, hence every
// pixel): the same pixels as Line, with the octant folded into two steps and the tie
// bias into the error term.
//
// Pixel k has made m(k) = ceil((2Bk - A + bias) / 2A) minor steps, so its run along
// the major axis on minor position j >= 1 starts at k = floor((A(2j - 1) - bias) / 2B) + 1.
// A segment of at least Long_Segment pixels with B <= 2 (the long runs of a steep or
// flat stretch) gives its runs, from shifts, to the run writer; other segments (most
// segments of a dense curve are one or two pixels long) take Bresenham's loop, pixel
// by pixel, which costs them less. Every pixel is written once either way, and the
// order of a solid pen's pixels does not matter.
// Inlined into the path's loop, which keeps the run writer's state in registers.
constexpr int Long_Segment = 8;

template <PixelWrite Op>
[[gnu::always_inline]] inline void InsideSegment(RunWriter<Op>& W, std::ptrdiff_t Stride, int x0, int y0, int x1, int y1) {
  const int dx = x1 - x0, dy = y1 - y0;
  const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const std::ptrdiff_t xStep = dx < 0 ? -1 : 1, yStep = dy < 0 ? -Stride : Stride;
  const bool xMajor = adx > ady;
  const int A = xMajor ? adx : ady, B = xMajor ? ady : adx;
  const std::ptrdiff_t majorStep = xMajor ? xStep : yStep, minorStep = xMajor ? yStep : xStep;
  // Ties go towards the end point when the minor axis runs backwards (Line's biased octants).
  const int bias = xMajor ? (dy < 0) : (dx < 0);
  std::ptrdiff_t off = static_cast<std::ptrdiff_t>(y0) * Stride + x0;
  if (A < Long_Segment || B > 2) {
    PathPixels<Op>& px = W.Pixels();
    std::int32_t err = 2 * B - A + bias;  // the error term plus the bias
    const std::int32_t twoA = 2 * A, twoB = 2 * B;
    for (int k = 0; k < A; ++k) {
      px.Put(off);
      const bool step = err > 0;
      off += majorStep + (step ? minorStep : 0);
      err += twoB - (step ? twoA : 0);
    }
  } else if (B == 0) {
    W.Add(off, A, majorStep);
  } else if (B == 1) {
    const int k1 = ((A - bias) >> 1) + 1;
    off = W.Add(off, k1, majorStep) + minorStep;
    W.Add(off, A - k1, majorStep);
  } else {
    const int k1 = ((A - bias) >> 2) + 1, k2 = ((3 * A - bias) >> 2) + 1;
    off = W.Add(off, k1, majorStep) + minorStep;
    off = W.Add(off, k2 - k1, majorStep) + minorStep;
    W.Add(off, A - k2, majorStep);
  }
}

// A 1-pixel solid path (closed: back to the first point), each pixel written by Px.
// The same pixels as Line over each segment; segments inside the surface take
// InsideSegment (their runs joined across segments by one RunWriter), and when the
// whole path is inside no segment is tested. Returns the pixels' state after the path
// (CopyLogged: where the next pixel would be noted).
template <PixelWrite Op, class Point>
PathPixels<Op> SolidPath(const Surface& S, const Point* P, int N, bool Closed, const PathPixels<Op>& Px) {
  if (N < 2 || S.Width <= 0 || S.Height <= 0) return Px;
  int l = P[0].X, r = P[0].X, t = P[0].Y, b = P[0].Y;
  // CopyLogged: room for the most pixels the path writes. A segment writes one pixel
  // per step along its major axis, and at most one per row or column of S it crosses.
  const std::int64_t Side = std::max(S.Width, S.Height);
  std::int64_t Most = 0;
  auto steps = [Side](const Point& a, const Point& c) {
    const std::int64_t dx = std::llabs(std::int64_t(c.X) - a.X), dy = std::llabs(std::int64_t(c.Y) - a.Y);
    return std::min(std::max(dx, dy), Side);
  };
  for (int i = 1; i < N; ++i) {
    l = std::min(l, P[i].X), r = std::max(r, P[i].X);
    t = std::min(t, P[i].Y), b = std::max(b, P[i].Y);
    if constexpr (Op == PixelWrite::CopyLogged) Most += steps(P[i - 1], P[i]);
  }
  const int segments = Closed ? N : N - 1;
  auto next = [N](int i) { return i + 1 < N ? i + 1 : 0; };
  PathPixels<Op> Pixels = Px;
  if constexpr (Op == PixelWrite::CopyLogged) Pixels.Room(Most + (Closed ? steps(P[N - 1], P[0]) : 0));
  RunWriter<Op> runs(Pixels);
  if (l >= 0 && t >= 0 && r < S.Width && b < S.Height) {
    for (int i = 0; i < segments; ++i) {
      const int j = next(i);
      InsideSegment<Op>(runs, S.Stride, P[i].X, P[i].Y, P[j].X, P[j].Y);
    }
    return runs.Finish();
  }
  auto inside = [&S](const Point& q) {
    return static_cast<unsigned>(q.X) < static_cast<unsigned>(S.Width) &&
           static_cast<unsigned>(q.Y) < static_cast<unsigned>(S.Height);
  };
  for (int i = 0; i < segments; ++i) {
    const int j = next(i);
    if (inside(P[i]) && inside(P[j])) {
      InsideSegment<Op>(runs, S.Stride, P[i].X, P[i].Y, P[j].X, P[j].Y);
    } else {
      Line(S, P[i].X, P[i].Y, P[j].X, P[j].Y,
           [&runs, &S](std::uint32_t& px, std::int64_t) { runs.Pixels().Put(&px - S.Bits); });
    }
  }
  return runs.Finish();
}

// A solid path of one value: pixel = Value, or pixel ^= Value with Xor.
template <bool Xor, class Point>
void SolidPath(const Surface& S, const Point* P, int N, bool Closed, std::uint32_t Value) {
  constexpr PixelWrite Op = Xor ? PixelWrite::Xor : PixelWrite::Copy;
  SolidPath<Op>(S, P, N, Closed, PathPixels<Op>{S.Bits, Value, nullptr});
}

}  // namespace GraphicsRaster
