// Forms (top-level windows) and the screen.
#include "platform/vcl/Forms.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "platform/vcl/ControlsPrivate.h"

TForm* GetParentForm(const TControl* C) {
  if (!C) return nullptr;
  if (QWidget* W = C->Widget()) return dynamic_cast<TForm*>(TControl::FromWidget(W->window()));
  while (C->Parent()) C = C->Parent();
  return dynamic_cast<TForm*>(const_cast<TControl*>(C));
}

// ---------------------------------------------------------------------------------
// TForm

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
  auto* W = new TPlainWidget;
  W->setWindowFlag(Qt::Window);
  W->setAttribute(Qt::WA_QuitOnClose, false);
  W->resize(320, 240);
  SetVisible(false);
  SetWidget(W);
}

TForm::~TForm() {
  if (Application) Application->ForgetForm(this);
}

void TForm::SetCaption(const String& C) {
  FCaption = C;
  if (Widget()) Widget()->setWindowTitle(QString::fromStdString(C));
}

void TForm::SetClientWidth(int W) { SetBounds(Left(), Top(), W + (Width() - ClientWidth()), Height()); }

void TForm::SetClientHeight(int H) { SetBounds(Left(), Top(), Width(), H + (Height() - ClientHeight())); }

void TForm::SetBorderStyle(TFormBorderStyle B) {
  FBorderStyle = B;
  ApplyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons I) {
  FBorderIcons = I & All_Border_Icons;
  ApplyWindowFlags();
}

void TForm::ApplyWindowFlags() {
  QWidget* W = Widget();
  if (!W) return;
  Qt::WindowFlags F = Qt::Window;
  switch (FBorderStyle) {
    case bsNone: F |= Qt::FramelessWindowHint; break;
    case bsDialog: F = Qt::Dialog; break;
    case bsToolWindow:
    case bsSizeToolWin: F = Qt::Tool; break;
    default: break;
  }
  if (FBorderStyle != bsNone && FBorderIcons != All_Border_Icons) {
    // Only the buttons asked for: the window manager is told which functions the
    // window offers (no close function: neither close box nor close key).
    F |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (FBorderIcons & biSystemMenu) F |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (FBorderIcons & biMinimize) F |= Qt::WindowMinimizeButtonHint;
    if (FBorderIcons & biMaximize) F |= Qt::WindowMaximizeButtonHint;
  }
  W->setWindowFlags(F);  // hides the window
  ApplyVisible();
}

TWindowState TForm::WindowState() const {
  const QWidget* W = Widget();
  if (!W) return wsNormal;
  if (W->windowState() & Qt::WindowMinimized) return wsMinimized;
  if (W->windowState() & Qt::WindowMaximized) return wsMaximized;
  return wsNormal;
}

void TForm::SetWindowState(TWindowState S) {
  QWidget* W = Widget();
  if (!W) return;
  Qt::WindowStates St = W->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (S == wsMinimized) St |= Qt::WindowMinimized;
  if (S == wsMaximized) St |= Qt::WindowMaximized;
  W->setWindowState(St);
}

void TForm::SetActiveControl(TWinControl* C) {
  if (C) {
    C->SetFocus();
    return;
  }
  // No control has the focus: the window keeps it itself (a window left without a
  // focus would give it to its first control when it is next activated).
  if (QWidget* W = Widget())
    if (W->focusWidget() != W) W->setFocus(Qt::OtherFocusReason);
}

TWinControl* TForm::ActiveControl() const {
  QWidget* W = Widget();
  if (!W) return nullptr;
  for (QWidget* F = W->focusWidget(); F && F != W; F = F->parentWidget())
    if (auto* C = dynamic_cast<TWinControl*>(TControl::FromWidget(F))) return C;
  return nullptr;
}

void TForm::SetMinClientSize(int W, int H) {
  if (QWidget* Wd = Widget()) Wd->setMinimumSize(std::max(0, W), std::max(0, H));
}

TRect TForm::ClientBounds() const {
  const QWidget* W = Widget();
  if (!W) return TRect();
  const QRect G = W->geometry();
  return TRect(G.left(), G.top(), G.left() + G.width(), G.top() + G.height());
}

namespace {

// A window placed by its client area keeps its whole frame on its screen: the window
// manager's frame (its title bar above all, by which the operator moves the window)
// is known only once the window is framed and shown, so the window is moved, and made
// smaller when it must and can be, as soon as it is: at once when it already is, else
// when it is next exposed. A place from another screen (the configuration of a
// larger or differently arranged one) would otherwise leave the title bar above the
// screen's edge, out of reach. A window without a frame, or maximized, is left alone.
class TFrame_On_Screen : public QObject {
 public:
  explicit TFrame_On_Screen(QWidget* W) : QObject(W), Win(W) {
    setObjectName("Frame_On_Screen");
    W->installEventFilter(this);
  }
  static TFrame_On_Screen* Of(QWidget* W) {
    auto* K = W->findChild<TFrame_On_Screen*>("Frame_On_Screen", Qt::FindDirectChildrenOnly);
    return K ? K : new TFrame_On_Screen(W);
  }
  // The client area was placed from code: the frame is fitted now or at the next exposure.
  void Placed() {
    Watch_Window();
    if (QWindow* H = Win->windowHandle(); H && H->isExposed() && Win->isVisible()) {
      Pending = false;
      Fit();
    } else {
      Pending = true;
    }
  }

 protected:
  bool eventFilter(QObject* O, QEvent* E) override {
    if (O == Win && E->type() == QEvent::Show) Watch_Window();
    if (Pending && O == Watched && E->type() == QEvent::Expose && Watched->isExposed()) {
      Pending = false;
      Fit();
    }
    return false;
  }

 private:
  void Watch_Window() {
    QWindow* H = Win->windowHandle();
    if (!H || H == Watched) return;
    if (Watched) Watched->removeEventFilter(this);
    Watched = H;
    H->installEventFilter(this);
  }
  void Fit() {
    if (Win->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    const QRect F = Win->frameGeometry();
    QRect C = Win->geometry();
    if (F == C) return;  // no frame
    QScreen* S = Win->screen() ? Win->screen() : QGuiApplication::primaryScreen();
    if (!S) return;
    const QRect A = S->availableGeometry();
    const int Frame_W = F.width() - C.width(), Frame_H = F.height() - C.height();
    // Smaller when the framed window is larger than the screen, not below its minimum.
    if (F.width() > A.width()) C.setWidth(std::max(A.width() - Frame_W, Win->minimumWidth()));
    if (F.height() > A.height()) C.setHeight(std::max(A.height() - Frame_H, Win->minimumHeight()));
    // The frame's right and bottom sides onto the screen, then its left side and its
    // title bar, which win where the window is still larger than the screen.
    const int Left = C.left() - F.left(), Top = C.top() - F.top();
    int X = F.left(), Y = F.top();
    X = std::min(X, A.right() + 1 - (C.width() + Frame_W));
    Y = std::min(Y, A.bottom() + 1 - (C.height() + Frame_H));
    X = std::max(X, A.left());
    Y = std::max(Y, A.top());
    C.moveTo(X + Left, Y + Top);
    if (C != Win->geometry()) Win->setGeometry(C);
  }
  QWidget* Win;
  QPointer<QWindow> Watched;
  bool Pending = false;
};

}  // namespace

void TForm::SetClientBounds(const TRect& R) {
  QWidget* W = Widget();
  if (!W) return;
  // The client geometry of a top-level window: the window manager keeps the client
  // area at this place (static gravity) and frames it outside; the frame is then
  // kept on the screen.
  W->setGeometry(R.Left, R.Top, std::max(R.Width(), 0), std::max(R.Height(), 0));
  TFrame_On_Screen::Of(W)->Placed();
  NoteSize();
}

bool TForm::CloseQuery() {
  bool CanClose = true;
  if (OnCloseQuery) OnCloseQuery(this, CanClose);
  return CanClose;
}

void TForm::DoCreate() {
  if (FCreated) return;
  FCreated = true;
  if (OnCreate) OnCreate(this);
}

void TForm::Release() {
  Hide();
  QPointer<QWidget> Guard = Widget();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [this, Guard] {
        if (Guard && TControl::FromWidget(Guard) == this) delete this;
      },
      Qt::QueuedConnection);
}

void TForm::Close() {
  if (FModal) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction Action = caHide;
  QPointer<QWidget> W = Widget();
  if (OnClose) OnClose(this, Action);
  if (!W || TControl::FromWidget(W) != this || Action == caNone) return;  // freed by OnClose, or kept
  if (Application && Application->MainForm() == this) {
    // The main window stays until the program's loop ends.
    Application->Terminate();
    return;
  }
  switch (Action) {
    case caMinimize:
      if (Widget()) Widget()->showMinimized();
      break;
    case caFree:
      Release();
      break;
    default:
      Hide();
      break;
  }
}

// OnCloseQuery and OnClose when a modal loop ends; false when the form refuses.
bool TForm::CloseModal() {
  if (!CloseQuery()) return false;
  TCloseAction Action = caHide;
  if (OnClose) OnClose(this, Action);
  return Action != caNone;
}

int TForm::ShowModal() {
  if (FModal || !Widget()) return mrNone;
  QPointer<QWidget> W = Widget();
  auto Alive = [&] { return W && TControl::FromWidget(W) == this; };
  FModal = true;
  FModalResult = mrNone;
  if (Widget()->isVisible()) Widget()->hide();
  Widget()->setWindowModality(Qt::ApplicationModal);
  Show();
  BringToFront();
  for (;;) {
    if (Application->Terminated()) FModalResult = mrCancel;
    if (FModalResult != mrNone) {
      if (CloseModal() || Application->Terminated()) break;
      if (!Alive()) return mrCancel;
      FModalResult = mrNone;
    }
    if (!Visible()) {  // hidden from code
      FModalResult = mrCancel;
      break;
    }
    Application->HandleMessage();
    if (!Alive()) return mrCancel;  // freed by a handler
  }
  FModal = false;
  Hide();
  Widget()->setWindowModality(Qt::NonModal);
  return FModalResult;
}

bool TForm::WidgetEvent(QEvent* E) {
  switch (E->type()) {
    case QEvent::Close:
      // The frame's close button: the form decides (Close hides it or not).
      E->ignore();
      Close();
      return true;
    case QEvent::WindowStateChange:
      // A window manager that draws the title-bar buttons a form does not have (some
      // ignore the hints): their minimise and maximise are undone.
      if (QWidget* W = Widget(); W && FBorderIcons != All_Border_Icons) {
        Qt::WindowStates St = W->windowState();
        if (!(FBorderIcons & biMinimize)) St &= ~Qt::WindowMinimized;
        if (!(FBorderIcons & biMaximize)) St &= ~(Qt::WindowMaximized | Qt::WindowFullScreen);
        if (St != W->windowState()) W->setWindowState(St);
      }
      break;
    case QEvent::Show:
      if (!E->spontaneous() && OnShow) OnShow(this);
      break;
    case QEvent::Hide:
      if (!E->spontaneous() && OnHide) OnHide(this);
      break;
    default:
      break;
  }
  return TWinControl::WidgetEvent(E);
}

// ---------------------------------------------------------------------------------
// TScreen

namespace {
TScreen GScreen;
}
TScreen* Screen = &GScreen;

static QRect PrimaryGeometry() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QRect();
  QScreen* S = QGuiApplication::primaryScreen();
  return S ? S->geometry() : QRect();
}

int TScreen::Width() const { return PrimaryGeometry().width(); }
TRect TScreen::WorkAreaRect() const {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return TRect();
  const QScreen* S = QGuiApplication::primaryScreen();
  if (!S) return TRect();
  const QRect R = S->availableGeometry();
  return TRect(R.left(), R.top(), R.left() + R.width(), R.top() + R.height());
}
int TScreen::Height() const { return PrimaryGeometry().height(); }

// The screen cursor overrides every control's cursor until it is crDefault again.
void TScreen::SetCursor(TCursor C) {
  if (C == FCursor) return;
  FCursor = C;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (C == crDefault) {
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  } else if (QGuiApplication::overrideCursor()) {
    QGuiApplication::changeOverrideCursor(QCursor(CursorShapeOf(C)));
  } else {
    QGuiApplication::setOverrideCursor(QCursor(CursorShapeOf(C)));
  }
}
