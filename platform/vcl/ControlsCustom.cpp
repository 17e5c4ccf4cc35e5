// Owner-drawn controls: a retained image drawn by Paint() and by the canvas at any
// time, copied to the screen by the widget at most about 60 times a second.
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <cstring>

#include "platform/vcl/Controls.h"
#include "platform/vcl/ControlsPrivate.h"
#include "platform/vcl/Forms.h"

namespace {
// Shortest interval between two copies of a control's image to the screen.
constexpr int BlitIntervalMs = 16;
}  // namespace

class TCustomControlWidget : public TPlainWidget {
 public:
  explicit TCustomControlWidget(TCustomControl* C) : FControl(C) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    FBlitTimer.setSingleShot(true);
    QObject::connect(&FBlitTimer, &QTimer::timeout, this, [this] { Blit(); });
  }

  // One copy to the screen is asked for: at the next turn of the event loop, or when
  // the interval since the last copy is over. Requests in between are merged. Whole:
  // the whole image, else the part its canvas drew meanwhile.
  void RequestBlit(bool Whole) {
    FBlitWhole = FBlitWhole || Whole;
    if (FBlitPending) return;
    FBlitPending = true;
    const qint64 Since = FLastBlit.isValid() ? FLastBlit.elapsed() : BlitIntervalMs;
    FBlitTimer.start(static_cast<int>(std::max<qint64>(0, BlitIntervalMs - Since)));
  }

  TCustomControl* FControl;

 protected:
  void paintEvent(QPaintEvent* E) override {
    const QRegion Region = E->region();
    // A paint of parts no copy asked for (the widget shown, uncovered, grabbed): the
    // drawing held back is done, and the image as it stands now is what is shown.
    if (FControl && (!Region.subtracted(FAsked).isEmpty() || FShown.size() != FControl->FImage.size())) {
      if (FControl->DrawingDeferred()) Application->Guarded(FControl, [C = FControl] { C->FlushDeferred(); });
      if (FControl) Keep(FControl->FImage.rect());
    }
    FAsked -= Region;
    QPainter P(this);
    const QImage* Img = FControl && !FShown.isNull() ? &FShown : nullptr;
    if (!Img) {
      P.fillRect(E->rect(), Qt::black);
      return;
    }
    // Only the part asked for is copied, in bands of a few rows: Qt spreads a taller
    // copy over its worker threads, whose wake-ups cost more than the copy itself.
    constexpr int Band = 48;
    for (const QRect& R : Region) {
      const QRect Part = R.intersected(Img->rect());
      for (int Y = Part.top(); Y <= Part.bottom(); Y += Band) {
        const QRect Piece(Part.left(), Y, Part.width(), std::min(Band, Part.bottom() + 1 - Y));
        P.drawImage(Piece.topLeft(), *Img, Piece);
      }
    }
    // Parts not covered by the image (it follows the size a moment later) stay black.
    if (Img->width() < width()) P.fillRect(Img->width(), 0, width() - Img->width(), height(), Qt::black);
    if (Img->height() < height()) P.fillRect(0, Img->height(), width(), height() - Img->height(), Qt::black);
  }

 private:
  // The held-back drawing is done first, so that the part to copy is known; then only
  // that part is handed to Qt.
  void Blit() {
    if (FControl && FControl->DrawingDeferred())
      Application->Guarded(FControl, [C = FControl] { C->FlushDeferred(); });
    FBlitPending = false;
    FLastBlit.start();
    QRect Dirty = FControl ? FControl->FCanvas.TakeDirty() : QRect();
    if (FBlitWhole || !FControl) Dirty = rect();
    FBlitWhole = false;
    Dirty &= rect();
    if (Dirty.isEmpty()) return;
    // The part is taken now: the image may change again (the next profile's curve
    // drawn, the last one erased) before the system paints, and the paint must show
    // this drawing, not the erasure of it with the next one's pixels left for later.
    if (FControl) Keep(Dirty);
    FAsked += Dirty;
    update(Dirty);
  }

  // The part R of the control's image, as it stands, into the picture the screen is
  // given (the whole image when their sizes differ).
  void Keep(QRect R) {
    const QImage& Img = FControl->FImage;
    if (FShown.size() != Img.size() || FShown.format() != Img.format() || Img.depth() != 32) {
      FShown = Img.copy();
      return;
    }
    R &= Img.rect();
    if (R.isEmpty()) return;
    const std::size_t Bytes = static_cast<std::size_t>(R.width()) * 4;
    for (int Y = R.top(); Y <= R.bottom(); ++Y)
      std::memcpy(FShown.scanLine(Y) + static_cast<std::ptrdiff_t>(R.left()) * 4,
                  Img.constScanLine(Y) + static_cast<std::ptrdiff_t>(R.left()) * 4, Bytes);
  }

  // What the screen is given: the image as each copy found it. Paints show this, so
  // that a paint shows what its copy asked for whatever the image became since.
  QImage FShown;
  // What copies asked to be painted and is not painted yet.
  QRegion FAsked;
  QTimer FBlitTimer;
  QElapsedTimer FLastBlit;
  bool FBlitPending = false;
  bool FBlitWhole = false;
};

namespace {
// The widget is always the one a custom control makes (owner-drawn controls keep it).
void Ask_Blit(TControl* C, bool Whole) {
  if (QWidget* W = C->Widget()) static_cast<TCustomControlWidget*>(W)->RequestBlit(Whole);
}
}  // namespace

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
  SetWidget(new TCustomControlWidget(this));
  FCanvas.SetTarget(&FImage);
  FCanvas.OnChange = [this] { Ask_Blit(this, false); };
}

TCustomControl::~TCustomControl() {
  FCanvas.OnChange = nullptr;
  if (auto* W = dynamic_cast<TCustomControlWidget*>(Widget())) W->FControl = nullptr;
}

void TCustomControl::DeferDrawing() {
  if (FDeferred) return;
  FDeferred = true;
  Ask_Blit(this, false);  // the part to copy is what the held-back drawing draws
}

void TCustomControl::RequestBlit() { Ask_Blit(this, true); }

// The image follows the control's size; what it held stays in the top-left corner,
// the rest takes the control's colour.
void TCustomControl::ResizeImage(int W, int H) {
  W = std::max(W, 0);
  H = std::max(H, 0);
  if (FImage.width() == W && FImage.height() == H && !FImage.isNull()) return;
  if (W == 0 || H == 0) {
    FImage = QImage();
    FCanvas.SetTarget(&FImage);
    return;
  }
  QImage N(W, H, QImage::Format_RGB32);
  N.fill(ColorToQRgb(Color()));
  if (!FImage.isNull()) {
    QPainter P(&N);
    P.setCompositionMode(QPainter::CompositionMode_Source);
    P.drawImage(0, 0, FImage);
  }
  FImage = std::move(N);
  FCanvas.SetTarget(&FImage);
}

void TCustomControl::SizeChanged() {
  if (QWidget* W = Widget()) ResizeImage(W->width(), W->height());
  // A size set by Paint itself needs no further paint.
  if (!FPainting) Invalidate();
}

// One posted call, however many Invalidates come before it runs. An Invalidate during
// Paint is dropped: the paint under way draws the state that caused it.
void TCustomControl::Invalidate() {
  if (FPainting || FPaintPending) return;
  QWidget* W = Widget();
  if (!W) return;
  FPaintPending = true;
  QPointer<QWidget> Guard = W;
  QMetaObject::invokeMethod(
      W,
      [this, Guard] {
        if (!Guard || TControl::FromWidget(Guard) != this) return;  // freed meanwhile
        if (!FPaintPending) return;                                 // painted at once meanwhile
        FPaintPending = false;
        Application->Guarded(this, [this] { RunPaint(); });
      },
      Qt::QueuedConnection);
}

void TCustomControl::Repaint() { RunPaint(); }

void TCustomControl::Update() { RunPaint(); }

void TCustomControl::SetColor(TColor C) {
  TControl::SetColor(C);
  Invalidate();
}

void TCustomControl::RunPaint() {
  if (FPainting) return;  // nested Repaint
  QWidget* W = Widget();
  if (!W || !W->isVisible()) return;  // painted when it is shown
  FPaintPending = false;
  ResizeImage(W->width(), W->height());
  FPainting = true;
  struct Done {
    TCustomControl* C;
    ~Done() {
      C->FPainting = false;
      C->RequestBlit();
    }
  } done{this};
  Paint();
}

bool TCustomControl::WidgetEvent(QEvent* E) {
  if (E->type() == QEvent::Show) Invalidate();
  return TWinControl::WidgetEvent(E);
}
