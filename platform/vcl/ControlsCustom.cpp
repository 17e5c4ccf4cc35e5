// Owner-drawn controls: a retained image drawn by Paint() and by the canvas at any
// time, copied to the screen by the widget at most about 60 times a second.
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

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
    // Drawing held back for the screen and done only now (a paint the system asked
    // for) reaches the screen with the next copy.
    if (FControl && FControl->DrawingDeferred())
      Application->Guarded(FControl, [C = FControl] { C->FlushDeferred(); });
    QPainter P(this);
    const QImage* Img = FControl ? &FControl->FImage : nullptr;
    if (!Img || Img->isNull()) {
      P.fillRect(E->rect(), Qt::black);
      return;
    }
    // Only the part asked for is copied, in bands of a few rows: Qt spreads a taller
    // copy over its worker threads, whose wake-ups cost more than the copy itself.
    constexpr int Band = 48;
    for (const QRect& R : E->region()) {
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
    if (!Dirty.isEmpty()) update(Dirty);
  }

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
