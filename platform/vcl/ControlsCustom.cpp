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
    QObject::connect(&FBlitTimer, &QTimer::timeout, this, [this] { update(); });
  }

  // One copy to the screen is asked for; a request made sooner than the interval
  // after the last copy waits for the rest of it. Requests in between are merged.
  void RequestBlit() {
    if (FBlitPending) return;
    FBlitPending = true;
    const qint64 Since = FLastBlit.isValid() ? FLastBlit.elapsed() : BlitIntervalMs;
    if (Since >= BlitIntervalMs)
      update();
    else
      FBlitTimer.start(static_cast<int>(BlitIntervalMs - Since));
  }

  TCustomControl* FControl;

 protected:
  void paintEvent(QPaintEvent* E) override {
    // Drawing held back for the screen is done first (a request it makes is merged
    // into this copy, still pending).
    if (FControl && FControl->DrawingDeferred())
      Application->Guarded(FControl, [C = FControl] { C->FlushDeferred(); });
    FBlitPending = false;
    FLastBlit.start();
    QPainter P(this);
    const QImage* Img = FControl ? &FControl->FImage : nullptr;
    if (!Img || Img->isNull()) {
      P.fillRect(E->rect(), Qt::black);
      return;
    }
    P.drawImage(QPoint(0, 0), *Img);
    // Parts not covered by the image (it follows the size a moment later) stay black.
    if (Img->width() < width()) P.fillRect(Img->width(), 0, width() - Img->width(), height(), Qt::black);
    if (Img->height() < height()) P.fillRect(0, Img->height(), width(), height() - Img->height(), Qt::black);
  }

 private:
  QTimer FBlitTimer;
  QElapsedTimer FLastBlit;
  bool FBlitPending = false;
};

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
  SetWidget(new TCustomControlWidget(this));
  FCanvas.SetTarget(&FImage);
  FCanvas.OnChange = [this] { RequestBlit(); };
}

TCustomControl::~TCustomControl() {
  FCanvas.OnChange = nullptr;
  if (auto* W = dynamic_cast<TCustomControlWidget*>(Widget())) W->FControl = nullptr;
}

void TCustomControl::DeferDrawing() {
  if (FDeferred) return;
  FDeferred = true;
  RequestBlit();
}

void TCustomControl::RequestBlit() {
  // The widget is always the one made above (owner-drawn controls keep it).
  if (QWidget* W = Widget()) static_cast<TCustomControlWidget*>(W)->RequestBlit();
}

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
