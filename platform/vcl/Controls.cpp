// Components, controls and windowed controls over Qt widgets; event routing from the
// widgets to the controls' dispatch points; the class registry of the form loader.
#include "platform/vcl/Controls.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPalette>
#include <algorithm>
#include <map>

#include "platform/vcl/ControlsPrivate.h"
#include "platform/vcl/Focus.h"
#include "platform/vcl/Forms.h"

// ---------------------------------------------------------------------------------
// Event routing

namespace {

// Names compare without case (ASCII letters), as the system spells them freely.
String LowerAscii(String S) {
  for (char& C : S)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return S;
}

// The same comparison without building lowered copies (the refresh looks up
// hundreds of controls by name).
bool SameNameAscii(const String& A, const String& B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    char a = A[i], b = B[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

QHash<const QObject*, TControl*>& Registry() {
  static QHash<const QObject*, TControl*> R;
  return R;
}

// Depth of event delivery to controls: a control freed by its own handler leaves its
// widget to be deleted once the delivery is over.
int GDispatchDepth = 0;
// A substitute key event (a key handler changed the character) passes unrouted.
bool GInSubstitute = false;

// True while the control still exists: a control freed by a handler has left the
// registry (its widget may live on a moment, see ~TControl).
bool StillAlive(const QPointer<QWidget>& W, const TControl* C) { return W && Registry().value(W) == C; }

}  // namespace

// One filter object, installed on every control's widget.
class TControlEvents : public QObject {
 public:
  static TControlEvents& Instance() {
    static TControlEvents* E = new TControlEvents;  // lives as long as the widgets
    return *E;
  }

  bool eventFilter(QObject* O, QEvent* E) override {
    TControl* C = Registry().value(O);
    if (!C) return false;
    struct Depth {
      Depth() { ++GDispatchDepth; }
      ~Depth() { --GDispatchDepth; }
    } depth;
    bool Eaten = false;
    // A handler's exception stops at the event that raised it.
    Application->Guarded(C, [&] { Eaten = Route(O, C, E); });
    return Eaten;
  }

 private:
  static bool Route(QObject* O, TControl* C, QEvent* E) {
    switch (E->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        return RouteKey(O, C, static_cast<QKeyEvent*>(E));
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        // A disabled control, or one inside a disabled parent, takes no mouse input:
        // no MouseDown, no Click (Qt then drops the event as well).
        if (C->Widget() && !C->Widget()->isEnabled()) return false;
        if (O != C->Widget()) {
          // An inner widget: the control sees the event in its own coordinates.
          auto* M = static_cast<QMouseEvent*>(E);
          QWidget* From = static_cast<QWidget*>(O);
          if (!C->Widget()) return false;
          QPointF Local = C->Widget()->mapFromGlobal(From->mapToGlobal(M->position()));
          QMouseEvent Mapped(M->type(), Local, M->scenePosition(), M->globalPosition(), M->button(),
                             M->buttons(), M->modifiers(), M->pointingDevice());
          return C->WidgetEvent(&Mapped);
        }
        return C->WidgetEvent(E);
      default:
        return C->WidgetEvent(E);
    }
  }

  // Keys go to the focused control only, as in the system: the control (after its
  // form, with KeyPreview) handles the key, then its widget does; the key is not
  // passed on to the parent widgets.
  static bool RouteKey(QObject* O, TControl* C, QKeyEvent* K) {
    if (GInSubstitute) return false;
    auto* W = dynamic_cast<TWinControl*>(C);
    if (!W) return false;
    QPointer<QWidget> Guard = static_cast<QWidget*>(O);
    const bool Eaten = W->DispatchKey(K);
    if (!Eaten && StillAlive(Guard, C)) static_cast<QObject*>(Guard.data())->event(K);
    K->accept();
    return true;
  }
};

TControl* TControl::FromWidget(const QObject* W) { return W ? Registry().value(W) : nullptr; }

static void Register(QWidget* W, TControl* C) {
  Registry().insert(W, C);
  W->installEventFilter(&TControlEvents::Instance());
  QObject::connect(W, &QObject::destroyed, [W, C] {
    if (Registry().value(W) == C) Registry().remove(W);
  });
}

static void Unregister(QWidget* W, TControl* C) {
  if (!W) return;
  if (Registry().value(W) == C) Registry().remove(W);
  W->removeEventFilter(&TControlEvents::Instance());
}

// ---------------------------------------------------------------------------------
// Keys and shift state

Word VirtualKeyFromQt(int K, Qt::KeyboardModifiers M) {
  const bool Pad = M & Qt::KeypadModifier;
  if (K >= Qt::Key_A && K <= Qt::Key_Z) return static_cast<Word>('A' + (K - Qt::Key_A));
  if (K >= Qt::Key_0 && K <= Qt::Key_9)
    return static_cast<Word>((Pad ? int(VK_NUMPAD0) : int('0')) + (K - Qt::Key_0));
  if (K >= Qt::Key_F1 && K <= Qt::Key_F12) return static_cast<Word>(VK_F1 + (K - Qt::Key_F1));
  switch (K) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Asterisk: return Pad ? Word(VK_MULTIPLY) : Word('8');
    case Qt::Key_Plus: return Pad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Minus: return Pad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Period: return Pad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Comma: return Pad ? VK_DECIMAL : VK_OEM_COMMA;
    case Qt::Key_Slash: return Pad ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Semicolon: return VK_OEM_1;
    case Qt::Key_QuoteLeft: return VK_OEM_3;
    case Qt::Key_BracketLeft: return VK_OEM_4;
    case Qt::Key_Backslash: return VK_OEM_5;
    case Qt::Key_BracketRight: return VK_OEM_6;
    case Qt::Key_Apostrophe: return VK_OEM_7;
    default: return 0;
  }
}

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers M, Qt::MouseButtons B) {
  TShiftState S = 0;
  if (M & Qt::ShiftModifier) S |= ssShift;
  if (M & Qt::AltModifier) S |= ssAlt;
  if (M & Qt::ControlModifier) S |= ssCtrl;
  if (B & Qt::LeftButton) S |= ssLeft;
  if (B & Qt::RightButton) S |= ssRight;
  if (B & Qt::MiddleButton) S |= ssMiddle;
  return S;
}

Qt::CursorShape CursorShapeOf(TCursor C) {
  switch (C) {
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crDefault:
    case crArrow:
    default: return Qt::ArrowCursor;
  }
}

// ---------------------------------------------------------------------------------
// TComponent

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
  // A component freed here may free others of the list (a panel its children): take
  // the last one each time.
  while (!FComponents.empty()) {
    TComponent* C = FComponents.back();
    FComponents.pop_back();
    C->FOwner = nullptr;
    delete C;
  }
}

void TComponent::InsertComponent(TComponent* C) {
  if (!C || C->FOwner == this) return;
  if (C->FOwner) C->FOwner->RemoveComponent(C);
  C->FOwner = this;
  FComponents.push_back(C);
}

void TComponent::RemoveComponent(TComponent* C) {
  auto It = std::find(FComponents.begin(), FComponents.end(), C);
  if (It != FComponents.end()) FComponents.erase(It);
  if (C->FOwner == this) C->FOwner = nullptr;
}

TComponent* TComponent::FindComponent(const String& N) const {
  if (N.empty()) return nullptr;
  for (TComponent* C : FComponents)
    if (SameNameAscii(C->FName, N)) return C;
  return nullptr;
}

// ---------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  EnsureGuiApplication();
  FFont.OnChange = [this] {
    if (!FInheritingFont) FParentFont = false;
    ApplyFont();
  };
  auto* W = new TPlainWidget;
  W->setGeometry(0, 0, 0, 0);
  SetWidget(W);
}

TControl::~TControl() {
  FFont.OnChange = nullptr;
  if (FParent) {
    auto& L = FParent->FControls;
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
    FParent = nullptr;
  }
  for (auto& S : FEventSources) Unregister(S, this);
  QWidget* W = FWidget;
  FWidget = nullptr;
  if (!W) return;
  Unregister(W, this);
  if (GDispatchDepth > 0) {
    // Freed from inside one of its own events: Qt still holds the widget.
    W->hide();
    W->deleteLater();
  } else {
    delete W;
  }
}

void TControl::SetWidget(QWidget* W) {
  QWidget* Old = FWidget;
  if (Old == W) return;
  QRect G = Old ? Old->geometry() : QRect(0, 0, 0, 0);
  if (Old) Unregister(Old, this);
  FWidget = W;
  if (W) {
    Register(W, this);
    W->setMouseTracking(true);
    W->setAttribute(Qt::WA_NoMousePropagation);
    W->setObjectName(QString::fromStdString(Name()));
    if (FParent && FParent->Widget() && W->parentWidget() != FParent->Widget()) W->setParent(FParent->Widget());
    // The control keeps its place and size; a form keeps its window's own.
    if (!dynamic_cast<TForm*>(this)) W->setGeometry(G);
    W->setEnabled(FEnabled);
    if (FCursor != crDefault) W->setCursor(CursorShapeOf(FCursor));
    ApplyHint();
    if (!FParentFont) ApplyFont();
    // Children already placed in the old widget move to the new one.
    if (auto* WC = dynamic_cast<TWinControl*>(this)) {
      for (TControl* C : WC->FControls)
        if (C->Widget() && C->Widget()->parentWidget() == Old) {
          C->Widget()->setParent(W);
          C->ApplyVisible();
        }
    }
    ApplyVisible();
    FLastSize = W->size();
  }
  delete Old;
}

void TControl::AddEventSource(QWidget* W) {
  if (!W || W == FWidget) return;
  Register(W, this);
  W->setMouseTracking(true);
  FEventSources.emplace_back(W);
}

void TControl::SetParent(TWinControl* P) {
  if (P == FParent) return;
  // A control cannot lie inside itself or inside one of its own children.
  for (TControl* A = P; A; A = A->FParent)
    if (A == this) return;
  if (FParent) {
    auto& L = FParent->FControls;
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
  }
  FParent = P;
  if (P) P->FControls.push_back(this);
  if (FWidget) {
    QRect G = FWidget->geometry();
    FWidget->setParent(P ? P->Widget() : nullptr);
    FWidget->setGeometry(G);
  }
  if (FParentFont && P) InheritFont();
  ApplyVisible();
  NoteSize();
}

void TControl::SetName(const String& N) {
  TComponent::SetName(N);
  if (FWidget) FWidget->setObjectName(QString::fromStdString(N));
}

int TControl::Left() const { return FWidget ? FWidget->x() : 0; }
int TControl::Top() const { return FWidget ? FWidget->y() : 0; }
int TControl::Width() const {
  if (!FWidget) return 0;
  return FWidget->isWindow() ? FWidget->frameGeometry().width() : FWidget->width();
}
int TControl::Height() const {
  if (!FWidget) return 0;
  return FWidget->isWindow() ? FWidget->frameGeometry().height() : FWidget->height();
}
int TControl::ClientWidth() const { return FWidget ? FWidget->width() : 0; }
int TControl::ClientHeight() const { return FWidget ? FWidget->height() : 0; }
void TControl::SetLeft(int V) { SetBounds(V, Top(), Width(), Height()); }
void TControl::SetTop(int V) { SetBounds(Left(), V, Width(), Height()); }
void TControl::SetWidth(int V) { SetBounds(Left(), Top(), V, Height()); }
void TControl::SetHeight(int V) { SetBounds(Left(), Top(), Width(), V); }

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (!FWidget) return;
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (FWidget->isWindow()) {
    // Outer size given: the client area is what the frame leaves.
    int FW = FWidget->frameGeometry().width() - FWidget->width();
    int FH = FWidget->frameGeometry().height() - FWidget->height();
    FWidget->move(ALeft, ATop);
    FWidget->resize(std::max(AWidth - FW, 0), std::max(AHeight - FH, 0));
  } else {
    FWidget->setGeometry(ALeft, ATop, AWidth, AHeight);
  }
  NoteSize();
}

void TControl::NoteSize() {
  if (!FWidget) return;
  QSize S = FWidget->size();
  if (S == FLastSize) return;
  FLastSize = S;
  SizeChanged();
  if (FInResize) return;
  FInResize = true;
  struct Reset {
    bool& F;
    ~Reset() { F = false; }
  } reset{FInResize};
  Resize();
}

void TControl::ApplyVisible() {
  if (!FWidget) return;
  const bool CanShow = FWidget->parentWidget() != nullptr || dynamic_cast<TForm*>(this) != nullptr;
  const bool Show = FVisible && CanShow;
  if (!Show && FWidget->isVisible()) Focus_To_Window();
  FWidget->setVisible(Show);
}

// A control with the focus that goes or is disabled (or whose panel is) leaves the
// focus to its window, as on Windows; Qt would hand it to the next control of the tab
// order, a value box that arrow keys then change behind the operator's back.
void TControl::Focus_To_Window() {
  if (!FWidget || FWidget->isWindow()) return;
  if (QWidget* F = QApplication::focusWidget(); F && (F == FWidget || FWidget->isAncestorOf(F)))
    FWidget->window()->setFocus(Qt::OtherFocusReason);
}

void TControl::SetVisible(bool V) {
  FVisible = V;
  ApplyVisible();
}

bool TControl::Showing() const { return FWidget && FWidget->isVisible(); }

void TControl::SetEnabled(bool V) {
  FEnabled = V;
  if (!FWidget) return;
  if (!V && FWidget->isEnabled()) Focus_To_Window();
  FWidget->setEnabled(V);
}

void TControl::SetColor(TColor C) {
  FColor = C;
  if (!FWidget) return;
  QPalette P = FWidget->palette();
  QColor Q = QColor::fromRgb(ColorToQRgb(C));
  P.setColor(QPalette::Window, Q);
  P.setColor(QPalette::Base, Q);
  P.setColor(QPalette::Button, Q);
  FWidget->setPalette(P);
  // Containers and windows show their colour; standard widgets keep their own look.
  if (dynamic_cast<TPlainWidget*>(FWidget.data())) FWidget->setAutoFillBackground(true);
}

void TControl::SetParentFont(bool P) {
  FParentFont = P;
  if (P && FParent) InheritFont();
}

void TControl::InheritFont() {
  FInheritingFont = true;
  FFont.Assign(*FParent->Font());
  FInheritingFont = false;
  FParentFont = true;
}

void TControl::ApplyFont() {
  if (FWidget) FWidget->setFont(FFont.ToQFont());
  FontChanged();
  // Children that follow this font take it too.
  if (auto* WC = dynamic_cast<TWinControl*>(this))
    for (TControl* C : WC->FControls)
      if (C->FParentFont) C->InheritFont();
}

void TControl::SetCursor(TCursor C) {
  FCursor = C;
  if (!FWidget) return;
  if (C == crDefault)
    FWidget->unsetCursor();
  else
    FWidget->setCursor(CursorShapeOf(C));
}

void TControl::SetHint(const String& H) {
  FHint = H;
  ApplyHint();
}

void TControl::SetShowHint(bool S) {
  FShowHint = S;
  ApplyHint();
}

void TControl::ApplyHint() {
  if (FWidget) FWidget->setToolTip(FShowHint ? QString::fromStdString(FHint) : QString());
}

namespace {
std::function<void(TControl*)>& Brought_To_Front_Hook() {
  static std::function<void(TControl*)> Hook;
  return Hook;
}
bool In_Brought_To_Front_Hook = false;
}  // namespace

void TControl::SetOnBroughtToFront(std::function<void(TControl*)> Hook) { Brought_To_Front_Hook() = std::move(Hook); }

void TControl::BringToFront() {
  if (!FWidget) return;
  FWidget->raise();
  if (FWidget->isWindow()) FWidget->activateWindow();
  if (FParent) {
    auto& L = FParent->FControls;
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
    L.push_back(this);
  }
  if (In_Brought_To_Front_Hook || !Brought_To_Front_Hook()) return;
  In_Brought_To_Front_Hook = true;
  struct Reset {
    ~Reset() { In_Brought_To_Front_Hook = false; }
  } reset;
  const auto Hook = Brought_To_Front_Hook();  // a copy: the hook may replace itself
  Hook(this);
}

void TControl::SendToBack() {
  if (!FWidget) return;
  FWidget->lower();
  if (FParent) {
    auto& L = FParent->FControls;
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
    L.insert(L.begin(), this);
  }
}

void TControl::Invalidate() {
  if (FWidget) FWidget->update();
}

void TControl::Repaint() {
  if (FWidget && FWidget->isVisible()) FWidget->repaint();
}

void TControl::Update() { Repaint(); }

TPoint TControl::ClientToScreen(TPoint P) const {
  if (!FWidget) return P;
  QPoint Q = FWidget->mapToGlobal(QPoint(P.X, P.Y));
  return TPoint(Q.x(), Q.y());
}

TPoint TControl::ScreenToClient(TPoint P) const {
  if (!FWidget) return P;
  QPoint Q = FWidget->mapFromGlobal(QPoint(P.X, P.Y));
  return TPoint(Q.x(), Q.y());
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}
void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}
void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}
void TControl::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}
void TControl::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}
void TControl::Resize() {
  if (OnResize) OnResize(this);
}

bool TControl::WidgetEvent(QEvent* E) {
  switch (E->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      DispatchMouse(static_cast<QMouseEvent*>(E));
      return false;
    case QEvent::Enter:
      MouseEnter();
      return false;
    case QEvent::Leave:
      MouseLeave();
      return false;
    case QEvent::Resize:
      NoteSize();
      return false;
    default:
      return false;
  }
}

static bool MouseButtonOf(Qt::MouseButton B, TMouseButton& Out) {
  switch (B) {
    case Qt::LeftButton: Out = mbLeft; return true;
    case Qt::RightButton: Out = mbRight; return true;
    case Qt::MiddleButton: Out = mbMiddle; return true;
    default: return false;
  }
}

// Press: MouseDown. Release: Click (left button, pressed in this control and released
// inside it), then MouseUp. Double click: DblClick (left button), then MouseDown with
// ssDouble; its release does not click.
void TControl::DispatchMouse(QMouseEvent* E) {
  QPointer<QWidget> W = FWidget;
  auto Alive = [&] { return StillAlive(W, this); };
  const QPoint P = E->position().toPoint();
  const TShiftState Shift = ShiftStateFromQt(E->modifiers(), E->buttons());
  TMouseButton B = mbLeft;
  switch (E->type()) {
    case QEvent::MouseButtonPress:
      if (!MouseButtonOf(E->button(), B)) return;
      if (B == mbLeft) FClicked = true;
      MouseDown(B, Shift, P.x(), P.y());
      return;
    case QEvent::MouseButtonDblClick:
      if (!MouseButtonOf(E->button(), B)) return;
      if (B == mbLeft) {
        FClicked = false;
        DblClick();
        if (!Alive()) return;
      }
      MouseDown(B, Shift | ssDouble, P.x(), P.y());
      return;
    case QEvent::MouseButtonRelease:
      if (!MouseButtonOf(E->button(), B)) return;
      if (B == mbLeft && FClicked) {
        FClicked = false;
        if (P.x() >= 0 && P.y() >= 0 && P.x() < ClientWidth() && P.y() < ClientHeight()) {
          Click();
          if (!Alive()) return;
        }
      }
      MouseUp(B, Shift, P.x(), P.y());
      return;
    case QEvent::MouseMove:
      MouseMove(Shift, P.x(), P.y());
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  // A windowed control frees its child controls, whoever owns them.
  while (!FControls.empty()) delete FControls.back();
}

void TWinControl::SetFocus() {
  if (Widget()) Widget()->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const { return Widget() && Widget()->hasFocus(); }

bool FocusRoundWithin(QWidget* Anchor, QWidget* From, bool Back, Qt::FocusReason Why) {
  if (!Anchor) return false;
  QWidget* Win = Anchor->window();
  if (!From) From = Win->focusWidget();
  std::vector<QWidget*> Ring;
  for (QWidget* W = Win->nextInFocusChain(); W && W != Win; W = W->nextInFocusChain())
    if (Anchor->isAncestorOf(W) && W->isVisibleTo(Win) && W->isEnabled() && (W->focusPolicy() & Qt::TabFocus) != 0)
      Ring.push_back(W);
  if (Ring.empty()) return false;
  const auto At = std::find(Ring.begin(), Ring.end(), From);
  const std::ptrdiff_t N = static_cast<std::ptrdiff_t>(Ring.size());
  std::ptrdiff_t I = At == Ring.end() ? (Back ? 0 : N - 1) : At - Ring.begin();
  I = (I + (Back ? N - 1 : 1)) % N;
  QWidget* To = Ring[static_cast<std::size_t>(I)];
  if (To == From) return false;
  To->setFocus(Why);
  return true;
}

bool SelectNext(TWinControl* Within, TWinControl* CurControl, bool GoForward) {
  if (!Within) return false;
  QWidget* Widget = Within->Widget();
  QWidget* From = CurControl ? CurControl->Widget() : nullptr;
  // A control whose focus lies on an inner widget (a combo box's editor) is left from there.
  if (From && Widget)
    if (QWidget* F = Widget->window()->focusWidget(); F && From->isAncestorOf(F)) From = F;
  return FocusRoundWithin(Widget, From, !GoForward, GoForward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool TWinControl::CanFocus() const { return Widget() && Widget()->isVisible() && Widget()->isEnabled(); }

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}
void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}
void TWinControl::KeyPress(char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}
void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

bool TWinControl::WidgetEvent(QEvent* E) {
  if (E->type() == QEvent::FocusIn)
    DoEnter();
  else if (E->type() == QEvent::FocusOut)
    DoExit();
  return TControl::WidgetEvent(E);
}

// Key down (the form first with KeyPreview), then the character (likewise). A key
// zeroed by a handler is withheld from the widget unless its character survives; a
// character zeroed is withheld; a character changed is given to the widget instead.
// Returns true when the widget must not see the event.
bool TWinControl::DispatchKey(QKeyEvent* E) {
  QPointer<QWidget> W = Widget();
  auto Alive = [&] { return StillAlive(W, this); };
  TForm* Form = GetParentForm(this);
  const bool Preview = Form && Form != this && Form->KeyPreview();
  QPointer<QWidget> FW = Form ? Form->Widget() : nullptr;
  auto FormAlive = [&] { return StillAlive(FW, Form); };
  const TShiftState Shift = ShiftStateFromQt(E->modifiers(), QGuiApplication::mouseButtons());
  const Word Original = VirtualKeyFromQt(E->key(), E->modifiers());
  Word Key = Original;

  if (E->type() == QEvent::KeyRelease) {
    if (!Key) return false;
    if (Preview) Form->KeyUp(Key, Shift);
    if (!Alive()) return true;
    if (Key) KeyUp(Key, Shift);
    return Key == 0;
  }

  if (Key) {
    if (Preview) Form->KeyDown(Key, Shift);
    if (!Alive()) return true;
    if (Key) KeyDown(Key, Shift);
    if (!Alive()) return true;
  }
  const bool KeyKilled = Original != 0 && Key == 0;

  const QString Text = E->text();
  // Keys without a character (Delete gives DEL in Qt, none in the system) stop here.
  if (Text.size() != 1 || Text[0].unicode() >= 256 || Text[0].unicode() == 127) return KeyKilled;
  const char Orig = static_cast<char>(Text[0].unicode());
  char Ch = Orig;
  if (Preview && FormAlive()) Form->KeyPress(Ch);
  if (!Alive()) return true;
  if (Ch) KeyPress(Ch);
  if (!Alive()) return true;
  if (Ch == 0) return true;
  if (Ch != Orig) {
    QKeyEvent Sub(E->type(), E->key(), E->modifiers(), QString(QChar(static_cast<uchar>(Ch))), E->isAutoRepeat(),
                  static_cast<quint16>(E->count()));
    GInSubstitute = true;
    QCoreApplication::sendEvent(Widget(), &Sub);
    GInSubstitute = false;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------
// Class registry

namespace {
std::map<String, TControlFactory>& Factories() {
  static std::map<String, TControlFactory> F;
  return F;
}
}  // namespace

void RegisterControlClass(const String& ClassName, TControlFactory Factory) {
  if (ClassName.empty()) return;
  if (Factory)
    Factories()[LowerAscii(ClassName)] = std::move(Factory);
  else
    Factories().erase(LowerAscii(ClassName));
}

TControl* CreateControlByClass(const String& ClassName, TComponent* Owner) {
  auto It = Factories().find(LowerAscii(ClassName));
  if (It == Factories().end()) return nullptr;
  return It->second(Owner);
}

bool IsControlClassRegistered(const String& ClassName) {
  return Factories().count(LowerAscii(ClassName)) != 0;
}
