// The mouse pointer: position and confinement, in screen coordinates.
//
// One service holds the confinement rectangle (right and bottom edges excluded). An
// application-wide filter drops presses outside it and turns moves outside it into
// moves at the nearest point inside; on a window system that lets programs move the
// pointer (X11) the pointer is put back there. A control confinement may name one
// further control the pointer can always reach (the program's "Exit"): the pointer
// then moves freely over the smallest rectangle holding both, presses land on either
// and nowhere else, and moves off both reach the confining control at its edge.
//
// A control confinement (a modal panel) holds the keyboard too: the focus leaves any
// control of the window outside it for the window itself, keys for such a control
// are dropped, and when the confinement ends the window takes the focus back from
// whatever control had it, so that no hidden control keeps the keys. Tab and
// Shift+Tab go round the panel's own controls only. With the fake pointer (tests) the
// position lives only here: SetCursorPos and the mouse events move it.
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/ControlsPrivate.h"

namespace {

struct TPointerService {
  bool Confined = false;
  TRect Clip;
  // The control the confinement follows (none: Clip stands as given).
  QPointer<QWidget> Anchor;
  // The control that stays reachable while the pointer is confined to Anchor.
  QPointer<QWidget> Escape;
  bool Fake = false;
  TPoint FakePos;
  bool FilterInstalled = false;
  bool Resending = false;
};

TPointerService& Service() {
  static TPointerService S;
  return S;
}

bool HasGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

TRect ScreenRect() {
  if (HasGui())
    if (QScreen* S = QGuiApplication::primaryScreen()) {
      QRect G = S->virtualGeometry();
      return TRect(G.left(), G.top(), G.left() + G.width(), G.top() + G.height());
    }
  return TRect(0, 0, 0, 0);
}

// The confinement as it stands now: a control's rectangle follows the control.
const TRect& CurrentClip() {
  TPointerService& S = Service();
  if (QWidget* W = S.Anchor.data()) {
    const QPoint O = W->mapToGlobal(QPoint(0, 0));
    S.Clip = TRect(O.x(), O.y(), O.x() + std::max(W->width(), 1), O.y() + std::max(W->height(), 1));
  }
  return S.Clip;
}

// The reachable control's rectangle on the screen; false when there is none to reach.
bool EscapeRect(TRect& R) {
  TPointerService& S = Service();
  QWidget* W = S.Escape.data();
  if (!W || !S.Anchor || !W->isVisible() || !W->isEnabled()) return false;
  const QPoint O = W->mapToGlobal(QPoint(0, 0));
  R = TRect(O.x(), O.y(), O.x() + std::max(W->width(), 1), O.y() + std::max(W->height(), 1));
  return true;
}

// Where the pointer may go: the confinement, widened to the reachable control.
TRect MoveArea() {
  TRect R = CurrentClip();
  if (TRect E; EscapeRect(E))
    R = TRect(std::min(R.Left, E.Left), std::min(R.Top, E.Top), std::max(R.Right, E.Right),
              std::max(R.Bottom, E.Bottom));
  return R;
}

TPoint ClampTo(TPoint P, const TRect& R) {
  P.X = std::clamp(P.X, R.Left, R.Right - 1);
  P.Y = std::clamp(P.Y, R.Top, R.Bottom - 1);
  return P;
}
TPoint ClampToClip(TPoint P) { return ClampTo(P, CurrentClip()); }

void MoveRealPointer(TPoint P) {
  if (HasGui()) QCursor::setPos(P.X, P.Y);
}

// A screen point in the receiver's coordinates and in its window's (the scene).
void MapFromGlobal(QObject* Receiver, const QPointF& Global, QPointF& Local, QPointF& Scene) {
  Local = Scene = Global;
  if (auto* W = qobject_cast<QWidget*>(Receiver)) {
    Local = W->mapFromGlobal(Global);
    Scene = W->window()->mapFromGlobal(Global);
  } else if (auto* Win = qobject_cast<QWindow*>(Receiver)) {
    Local = Scene = Win->mapFromGlobal(Global);
  }
}

// A control of the anchor's window outside the anchor (not the window itself).
bool OutsideAnchor(const QWidget* W) {
  const QWidget* A = Service().Anchor.data();
  return A && W && W->window() == A->window() && W != W->window() && W != A && !A->isAncestorOf(W);
}

// The window itself takes the focus (it gives keys to no control, only to the
// window's own key handling).
void FocusToWindow(QWidget* Any) {
  if (!Any) return;
  QWidget* Win = Any->window();
  if (Win && Win->isVisible() && Win->focusWidget() != Win) Win->setFocus(Qt::OtherFocusReason);
}

// Tab or Shift+Tab for a widget of the anchor's window: the focus goes to the next
// (previous) control of the anchor that takes it, round the anchor's own controls;
// with none there it stays where it is. True when the key was such a Tab.
bool TabWithinAnchor(QObject* O, const QKeyEvent* K) {
  QWidget* A = Service().Anchor.data();
  const bool Tab = K->key() == Qt::Key_Tab || K->key() == Qt::Key_Backtab;
  if (!A || !Tab || !O->isWidgetType() || static_cast<QWidget*>(O)->window() != A->window()) return false;
  if (K->type() != QEvent::KeyPress) return true;
  const bool Back = K->key() == Qt::Key_Backtab || (K->modifiers() & Qt::ShiftModifier);
  FocusRoundWithin(A, nullptr, Back, Back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  return true;
}

class TPointerFilter : public QObject {
 public:
  bool eventFilter(QObject* O, QEvent* E) override {
    TPointerService& S = Service();
    if (S.Resending) return false;
    const QEvent::Type T = E->type();
    if (T == QEvent::KeyPress || T == QEvent::KeyRelease || T == QEvent::ShortcutOverride) {
      if (!S.Confined) return false;
      // While a panel holds the pointer, Tab goes round the panel's own controls.
      if (T != QEvent::ShortcutOverride && TabWithinAnchor(O, static_cast<QKeyEvent*>(E))) return true;
      if (!O->isWidgetType() || !OutsideAnchor(static_cast<QWidget*>(O))) return false;
      // A key for a control behind the panel (the focus was left there, or the window
      // manager gave it back there) reaches no control of it: the window itself takes
      // the focus and the key, so the panel's own keys (Escape, Enter) still answer it.
      if (T != QEvent::ShortcutOverride) {
        QWidget* Win = static_cast<QWidget*>(O)->window();
        FocusToWindow(Win);
        QCoreApplication::sendEvent(Win, E);
      }
      return true;
    }
    if (T != QEvent::MouseButtonPress && T != QEvent::MouseButtonDblClick && T != QEvent::MouseMove &&
        T != QEvent::MouseButtonRelease)
      return false;
    auto* M = static_cast<QMouseEvent*>(E);
    const QPoint G = M->globalPosition().toPoint();
    TPoint P(G.x(), G.y());
    TRect Reach;
    const bool Inside =
        !S.Confined || CurrentClip().Contains(P.X, P.Y) || (EscapeRect(Reach) && Reach.Contains(P.X, P.Y));
    if (Inside) {
      if (S.Fake) S.FakePos = P;
      return false;
    }
    if (T == QEvent::MouseButtonPress || T == QEvent::MouseButtonDblClick) return true;  // outside: dropped
    // A move or release outside: the pointer stays within its area, and the event
    // happens at the nearest point of the confinement.
    const TPoint Kept = ClampTo(P, MoveArea());
    if (S.Fake)
      S.FakePos = Kept;
    else if (Kept.X != P.X || Kept.Y != P.Y)
      MoveRealPointer(Kept);
    P = ClampToClip(P);
    const QPointF Global(P.X, P.Y);
    QPointF Local, Scene;
    MapFromGlobal(O, Global, Local, Scene);
    QMouseEvent Clamped(T, Local, Scene, Global, M->button(), M->buttons(), M->modifiers(), M->pointingDevice());
    S.Resending = true;
    QCoreApplication::sendEvent(O, &Clamped);
    S.Resending = false;
    return true;
  }
};

void InstallFilter() {
  TPointerService& S = Service();
  if (S.FilterInstalled || !QCoreApplication::instance()) return;
  static TPointerFilter* F = new TPointerFilter;  // lives as long as the application
  QCoreApplication::instance()->installEventFilter(F);
  S.FilterInstalled = true;
}

}  // namespace

bool ClipCursor(const TRect* R) {
  TPointerService& S = Service();
  const QPointer<QWidget> Was_Anchor = S.Anchor;
  S.Anchor = nullptr;
  S.Escape = nullptr;
  if (!R) {
    S.Confined = false;
    FocusToWindow(Was_Anchor.data());
    return true;
  }
  TRect C = *R;
  if (C.Right < C.Left) std::swap(C.Left, C.Right);
  if (C.Bottom < C.Top) std::swap(C.Top, C.Bottom);
  // An empty rectangle still holds the pointer on its top-left point.
  if (C.Right == C.Left) C.Right = C.Left + 1;
  if (C.Bottom == C.Top) C.Bottom = C.Top + 1;
  const TRect Scr = ScreenRect();
  if (Scr.Width() > 0 && C.Left <= Scr.Left && C.Top <= Scr.Top && C.Right >= Scr.Right && C.Bottom >= Scr.Bottom) {
    // The whole screen (a confinement saved while free, given back): free.
    S.Confined = false;
    FocusToWindow(Was_Anchor.data());
    return true;
  }
  S.Clip = C;
  S.Confined = true;
  InstallFilter();
  TPoint P;
  GetCursorPos(&P);
  if (!C.Contains(P.X, P.Y)) SetCursorPos(P.X, P.Y);
  return true;
}

bool ClipCursorToControl(const TControl* C, const TControl* Reachable) {
  QWidget* W = C ? C->Widget() : nullptr;
  if (!W) return ClipCursor(nullptr);
  const QPoint O = W->mapToGlobal(QPoint(0, 0));
  const TRect R(O.x(), O.y(), O.x() + W->width(), O.y() + W->height());
  ClipCursor(&R);
  if (Service().Confined) {
    Service().Anchor = W;
    Service().Escape = Reachable ? Reachable->Widget() : nullptr;
    // A control of the window outside the panel loses the focus.
    if (QWidget* F = W->window()->focusWidget(); OutsideAnchor(F)) FocusToWindow(W);
  }
  return true;
}

bool GetClipCursor(TRect* R) {
  if (!R) return false;
  *R = Service().Confined ? CurrentClip() : ScreenRect();
  return true;
}

bool SetCursorPos(int X, int Y) {
  TPointerService& S = Service();
  TPoint P(X, Y);
  if (S.Confined) P = ClampTo(P, MoveArea());
  S.FakePos = P;
  if (!S.Fake) MoveRealPointer(P);
  return true;
}

bool GetCursorPos(TPoint* P) {
  if (!P) return false;
  TPointerService& S = Service();
  if (S.Fake || !HasGui()) {
    *P = S.FakePos;
  } else {
    QPoint Q = QCursor::pos();
    *P = TPoint(Q.x(), Q.y());
  }
  return true;
}

void UseFakePointer(bool Fake) {
  TPointerService& S = Service();
  if (Fake && !S.Fake && HasGui()) {
    QPoint Q = QCursor::pos();
    S.FakePos = TPoint(Q.x(), Q.y());
  }
  S.Fake = Fake;
  InstallFilter();
}

bool FakePointerInUse() { return Service().Fake; }
