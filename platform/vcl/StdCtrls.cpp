// Standard controls over Qt widgets.
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <stdexcept>

namespace {

// Converts between String, taken as UTF-8 bytes, and QString. The size is passed explicitly, so a
// String holding zero bytes converts whole.
QString Q(const String& S) { return QString::fromUtf8(S.data(), static_cast<int>(S.size())); }
String S(const QString& Q) { return Q.toUtf8().toStdString(); }

// Case-insensitive comparison done by Qt on the converted text. TStringList::IndexOf uses it, and
// TComboBox::SetText falls back to it.
bool SameText(const String& A, const String& B) { return QString::compare(Q(A), Q(B), Qt::CaseInsensitive) == 0; }

// Splits on '\n' and drops one '\r' at the end of each line, so "\r\n" files give the same lines.
// The last line break adds no empty line because the loop stops when Start reaches the end. For
// example, "a\r\n\nb\n" gives {"a", "", "b"}, and an empty String gives no lines.
std::vector<String> SplitLines(const String& T) {
  std::vector<String> L;
  std::size_t Start = 0;
  while (Start < T.size()) {
    std::size_t End = T.find('\n', Start);
    if (End == String::npos) End = T.size();
    String Line = T.substr(Start, End - Start);
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    L.push_back(Line);
    Start = End + 1;
  }
  return L;
}

// Puts '\n' between lines only, with none after the last. SplitLines followed by JoinLines
// therefore loses a final line break and every '\r'.
String JoinLines(const std::vector<String>& L) {
  String T;
  for (std::size_t i = 0; i < L.size(); ++i) {
    if (i) T += '\n';
    T += L[i];
  }
  return T;
}

// Combo box widget reporting when its list opens and closes.
class ComboWidget : public QComboBox {
 public:
  TComboBox* Owner = nullptr;
  // OnDropDown is told before the list opens and OnCloseUp after it has closed. Owner is cleared
  // by ~TComboBox, so a widget that outlives its control calls nothing.
  void showPopup() override {
    if (Owner) Owner->DropDown();
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    if (Owner) Owner->CloseUp();
  }
};

// Image widget: paints its owner's picture.
class ImageWidget : public QWidget {
 public:
  TImage* Owner = nullptr;

 protected:
  // The picture is scaled into DestRect, in widget coordinates. A null shown image, or no owner,
  // paints nothing.
  void paintEvent(QPaintEvent*) override {
    if (!Owner || Owner->Shown().isNull()) return;
    const TRect R = Owner->DestRect();
    QPainter P(this);
    P.drawImage(QRect(R.Left, R.Top, R.Width(), R.Height()), Owner->Shown());
  }
};

// Mouse of a list's rows: a click on the row already selected clicks too (a click
// that changes the row has clicked through the change of row), and a double click
// reaches the control.
class ListMouse : public QObject {
 public:
  // Parented to the list's viewport, so it is deleted with it. The TListBox constructor installs
  // it on that viewport and sets RowChanged from the list's currentRowChanged signal.
  explicit ListMouse(QListWidget* L) : QObject(L->viewport()), List(L) {}
  QListWidget* List;
  bool Pressing = false;
  bool RowChanged = false;

 protected:
  // The filter sees a press before the list handles it. So Pressing and RowChanged are reset
  // first, and a row change caused by that same press then sets RowChanged. A release clicks only
  // for the left button, with no row change since the press, over a row. A release with no press
  // seen does not click. Every event is passed on to the list.
  bool eventFilter(QObject*, QEvent* E) override {
    TControl* Owner = TControl::FromWidget(List);  // none once the control is gone
    if (!Owner) return false;
    if (E->type() == QEvent::MouseButtonPress) {
      Pressing = true;
      RowChanged = false;
    } else if (E->type() == QEvent::MouseButtonRelease) {
      auto* M = static_cast<QMouseEvent*>(E);
      const bool Click = Pressing && !RowChanged && M->button() == Qt::LeftButton &&
                         List->indexAt(M->position().toPoint()).isValid();
      Pressing = false;
      if (Click) Owner->Click();
    } else if (E->type() == QEvent::MouseButtonDblClick) {
      Owner->DblClick();
    }
    return false;
  }
};

}  // namespace

// ---------------------------------------------------------------- TStringList

void TStringList::Check(int i, int Limit) const {
  // Limit is Count() for reading, writing and deleting. It is Count()+1 for Insert, so inserting
  // at Count() appends. For example, with 3 items, Insert(3) is allowed and Insert(4) throws.
  if (i < 0 || i >= Limit) throw std::out_of_range("list index " + std::to_string(i) + " out of bounds");
}
String TStringList::Strings(int i) const {
  Check(i, Count());
  return FItems[static_cast<std::size_t>(i)];
}
void TStringList::SetStrings(int i, const String& S) {
  Check(i, Count());
  FItems[static_cast<std::size_t>(i)] = S;
  Changed();
}
// Returns the new item's index, which is always the last.
int TStringList::Add(const String& S) {
  FItems.push_back(S);
  Changed();
  return Count() - 1;
}
void TStringList::Insert(int i, const String& S) {
  Check(i, Count() + 1);
  FItems.insert(FItems.begin() + i, S);
  Changed();
}
void TStringList::Delete(int i) {
  Check(i, Count());
  FItems.erase(FItems.begin() + i);
  Changed();
}
void TStringList::Clear() {
  FItems.clear();
  Changed();
}
// Returns the first case-insensitive match, or -1 if there is none.
int TStringList::IndexOf(const String& S) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(FItems[static_cast<std::size_t>(i)], S)) return i;
  return -1;
}
// The combined list is built first and stored at once, so OnChange fires once for the whole batch.
// Because the copy is made first, appending a list to itself also works.
void TStringList::AddStrings(const TStringList& O) {
  std::vector<String> L = FItems;
  L.insert(L.end(), O.FItems.begin(), O.FItems.end());
  SetList(std::move(L));
}
// Every item, the last included, is followed by "\n". {"a", "b"} gives "a\nb\n", and SetText of
// that gives back the same two items.
String TStringList::Text() const {
  String T;
  for (const String& L : FItems) T += L + "\n";
  return T;
}
void TStringList::SetText(const String& T) { SetList(SplitLines(T)); }
void TStringList::SetList(std::vector<String> L) {
  FItems = std::move(L);
  Changed();
}
// Only the EndUpdate that brings the counter to zero fires a deferred change, and only one. An
// EndUpdate with no update open is ignored.
void TStringList::EndUpdate() {
  if (FUpdating > 0 && --FUpdating == 0 && FPending) Changed();
}
// While an update is open, the change is only noted. It is fired by the last EndUpdate.
void TStringList::Changed() {
  if (FUpdating) {
    FPending = true;
    return;
  }
  FPending = false;
  if (OnChange) OnChange();
}

// ---------------------------------------------------------------- look

void StdCtrlsDetail::ApplyColors(QWidget* W, TColor Background, TColor Text, bool PaintBackground) {
  // The background colour goes to the window, base and button roles, and the text colour to their
  // text roles. This covers labels, edit boxes and buttons alike. PaintBackground decides whether
  // the widget fills its background at all.
  if (!W) return;
  QPalette P = W->palette();
  const QColor B = QColor::fromRgb(ColorToQRgb(Background));
  const QColor T = QColor::fromRgb(ColorToQRgb(Text));
  for (QPalette::ColorRole R : {QPalette::Window, QPalette::Base, QPalette::Button}) P.setColor(R, B);
  for (QPalette::ColorRole R : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) P.setColor(R, T);
  W->setPalette(P);
  W->setAutoFillBackground(PaintBackground);
}

TStdControl::TStdControl(TComponent* AOwner) : TWinControl(AOwner) {}
// The widget may outlive the control for a moment (freed from inside its own event):
// its signals must no longer reach the control.
TStdControl::~TStdControl() {
  // Disconnects every signal of the widget, and every signal of its children aimed at the widget.
  // This includes lambdas connected with the widget as context, such as TComboBox's editor hookup.
  QWidget* W = Widget();
  if (!W) return;
  W->disconnect();
  for (QObject* C : W->findChildren<QObject*>()) QObject::disconnect(C, nullptr, W, nullptr);
}

// Both paths go through ApplyLook, so the focus colours take precedence while a focus-showing
// widget has the focus.
void TStdControl::SetColor(TColor C) {
  TWinControl::SetColor(C);
  ApplyLook();
}
void TStdControl::FontChanged() {
  TWinControl::FontChanged();
  ApplyLook();
}
namespace {
// An edit box shows that it has the keyboard focus (its caret alone is one pixel
// wide): while focused its ground is amber (RGB 255, 230, 80) under black text.
constexpr TColor Focus_Ground = 0x50E6FF;
// A property flag on the widget. TEdit sets it, and ApplyLook reads it to choose the focus
// colours.
constexpr const char* Shows_Focus = "orva_shows_focus";

// Gives a focus change of an edit box to its look (the control found from its widget:
// the widget may outlive it for a moment).
class TFocusLook : public QObject {
 public:
  using QObject::QObject;
  // Re-sets the control's own colour on each focus change. This runs ApplyLook, which then picks
  // the focus ground or the normal colours from hasFocus. The event is always passed on.
  bool eventFilter(QObject* O, QEvent* E) override {
    if (E->type() == QEvent::FocusIn || E->type() == QEvent::FocusOut)
      if (auto* C = dynamic_cast<TStdControl*>(TControl::FromWidget(O))) C->SetColor(C->Color());
    return false;
  }
};
}  // namespace

// When the widget is not focused, it takes the control's colour and the font's colour. Its
// background is filled unless FTransparentLook is set.
void TStdControl::ApplyLook() {
  QWidget* W = Widget();
  if (!W) return;
  W->setFont(Font()->ToQFont());
  if (W->property(Shows_Focus).toBool() && W->hasFocus())
    StdCtrlsDetail::ApplyColors(W, Focus_Ground, clBlack, true);
  else
    StdCtrlsDetail::ApplyColors(W, Color(), Font()->Color(), !FTransparentLook);
}

// ---------------------------------------------------------------- TLabel

// The labels with a paced caption still to show, shown together at the display tick
// (the interval of the custom controls' blits).
struct TLabelPacer {
  // Shortest time between two ticks, in milliseconds.
  static constexpr int IntervalMs = 16;
  std::vector<TLabel*> Pending;
  QTimer Timer;
  QElapsedTimer Last;

  TLabelPacer() {
    // Single-shot: the timer is started only when a label is added and none is pending.
    Timer.setSingleShot(true);
    QObject::connect(&Timer, &QTimer::timeout, [this] { Tick(); });
  }
  static TLabelPacer& Get() {
    // Allocated and never deleted, so it is not destroyed at exit.
    static TLabelPacer* P = new TLabelPacer;  // lives as long as the application
    return *P;
  }
  // A label added while the timer runs joins that tick. Otherwise the wait is what remains of the
  // interval since the last tick, never below zero. With the last tick 5 ms ago it waits 11 ms; 20
  // ms ago it waits 0. Before any tick, Since counts as a full interval, so the first tick is
  // immediate.
  static void Add(TLabel* L) {
    TLabelPacer& P = Get();
    P.Pending.push_back(L);
    if (P.Timer.isActive()) return;
    const qint64 Since = P.Last.isValid() ? P.Last.elapsed() : IntervalMs;
    P.Timer.start(static_cast<int>(std::max<qint64>(0, IntervalMs - Since)));
  }
  // The label is removed from the waiting list. During a tick, its entry in the list being shown
  // is nulled, so the loop skips it.
  static void Forget(TLabel* L) {
    TLabelPacer& P = Get();
    P.Pending.erase(std::remove(P.Pending.begin(), P.Pending.end(), L), P.Pending.end());
    if (P.Showing) std::replace(P.Showing->begin(), P.Showing->end(), L, static_cast<TLabel*>(nullptr));
  }
  // Swapping empties Pending first, so labels paced while this tick runs wait for the next tick. A
  // label whose caption was already shown through SetCaption is skipped.
  void Tick() {
    Last.start();
    std::vector<TLabel*> Now;
    Now.swap(Pending);
    Showing = &Now;  // a label destroyed by what another one's resizing sets off leaves it
    for (TLabel* L : Now)
      if (L && L->FCaptionPending) L->ShowCaption();
    Showing = nullptr;
  }
  std::vector<TLabel*>* Showing = nullptr;
};

// Plain text, so a caption is never read as markup. Margins and indent are zero, so the widget's
// text sits where AdjustSize measures it.
TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {
  auto* L = new QLabel;
  L->setTextFormat(Qt::PlainText);
  L->setContentsMargins(0, 0, 0, 0);
  L->setMargin(0);
  L->setIndent(0);
  SetWidget(L);
  FontChanged();
  ApplyText();
}
QLabel* TLabel::Label() const { return static_cast<QLabel*>(Widget()); }

TLabel::~TLabel() {
  // Only a label with a pending caption can be in the pacer's lists.
  if (FCaptionPending) TLabelPacer::Forget(this);
}

// Shows the caption at once and drops any paced caption still waiting, so a later tick will not
// overwrite it.
void TLabel::SetCaption(const String& C) {
  FCaption = C;
  if (FCaptionPending) TLabelPacer::Forget(this);
  ShowCaption();
}

void TLabel::ShowCaption() {
  FCaptionPending = false;
  if (Label()) Label()->setText(Q(FCaption));
  AdjustSize();
}

// Repeated calls before the tick only replace FCaption. The label is queued once and shows the
// last caption given.
void TLabel::SetCaptionPaced(const String& C) {
  FCaption = C;
  if (FCaptionPending) return;
  FCaptionPending = true;
  TLabelPacer::Add(this);
}
void TLabel::SetAlignment(TAlignment A) {
  FAlignment = A;
  ApplyText();
}
void TLabel::SetLayout(TTextLayout L) {
  FLayout = L;
  ApplyText();
}
void TLabel::SetAutoSize(bool A) {
  FAutoSize = A;
  AdjustSize();
}
void TLabel::SetWordWrap(bool W) {
  FWordWrap = W;
  if (Label()) Label()->setWordWrap(W);
  AdjustSize();
}
void TLabel::SetTransparent(bool T) {
  FTransparent = T;
  FontChanged();
}
void TLabel::SetParentColor(bool P) {
  FParentColor = P;
  FontChanged();
}
// An explicit colour turns off ParentColor, so the background is painted again.
void TLabel::SetColor(TColor C) {
  TControl::SetColor(C);
  FParentColor = false;
  FontChanged();
}
// The background is filled only when the label is neither transparent nor using its parent's
// colour.
void TLabel::FontChanged() {
  TControl::FontChanged();
  if (!Label()) return;
  Label()->setFont(Font()->ToQFont());
  StdCtrlsDetail::ApplyColors(Label(), Color(), Font()->Color(), !FTransparent && !FParentColor);
  AdjustSize();
}
// Any alignment other than right or centre gives left, and any layout other than bottom or centre
// gives top.
void TLabel::ApplyText() {
  if (!Label()) return;
  Qt::Alignment H = FAlignment == taRightJustify ? Qt::AlignRight : FAlignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
  Qt::Alignment V = FLayout == tlBottom ? Qt::AlignBottom : FLayout == tlCenter ? Qt::AlignVCenter : Qt::AlignTop;
  Label()->setAlignment(H | V);
  Label()->setText(Q(FCaption));
}
// Auto-size: the label takes the size of its text; a right-justified label keeps its right edge.
void TLabel::AdjustSize() {
  // A label without AutoSize, or with WordWrap, keeps the bounds it was given.
  if (!FAutoSize || !Label() || FWordWrap) return;
  const QFontMetrics M(Label()->font());
  // The caption is measured unwrapped in a rectangle far larger than any text, so each line keeps
  // its full width. The height is never less than one line, and an empty caption gets width 0. For
  // a right-justified label at Left 100 and Width 50 whose text needs 30, L is 120, so the right
  // edge stays at 150.
  const QRect B = M.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, Q(FCaption));
  const int W = FCaption.empty() ? 0 : B.width();
  const int H = std::max(B.height(), M.height());
  const int L = FAlignment == taRightJustify ? Left() + Width() - W : Left();
  if (W != Width() || H != Height() || L != Left()) SetBounds(L, Top(), W, H);
}

// ---------------------------------------------------------------- TEdit

// Auto-selection of an edit box. The focus arrives before the press that gave it is
// delivered, and the line edit's own press handling then puts the caret under the
// pointer; so a focus that came with a press selects the whole text again at the
// release, unless the press dragged a selection of its own. Also tells OnFocusLeft
// when the focus goes to another control (not when the window loses the activation
// or a pop-up menu opens: the box keeps its window's focus then). (The control is
// found from its widget, which may outlive it for a moment.)
class TEditAutoSelect : public QObject {
 public:
  using QObject::QObject;
  // FocusOut is handled whether or not AutoSelect is on. It clears the pending click selection and
  // reports the loss, except for window deactivation and pop-up menus. Every event is passed on to
  // the line edit, so its own caret and selection handling still runs.
  bool eventFilter(QObject* O, QEvent* E) override {
    auto* W = qobject_cast<QLineEdit*>(O);
    auto* Owner = dynamic_cast<TEdit*>(TControl::FromWidget(O));
    if (!W || !Owner) return false;
    if (E->type() == QEvent::FocusOut) {
      Owner->FClickFocus = false;
      const Qt::FocusReason Why = static_cast<QFocusEvent*>(E)->reason();
      if (Why != Qt::ActiveWindowFocusReason && Why != Qt::PopupFocusReason && Owner->OnFocusLeft)
        Owner->OnFocusLeft(Owner);
      return false;
    }
    if (!Owner->FAutoSelect) return false;
    switch (E->type()) {
      case QEvent::FocusIn:
        // Records whether a mouse press brought the focus, so the release that follows can select
        // the text again.
        Owner->FClickFocus = static_cast<QFocusEvent*>(E)->reason() == Qt::MouseFocusReason;
        W->selectAll();
        break;
      case QEvent::MouseButtonRelease:
        // Selects all again only after a click that brought the focus and dragged no selection of
        // its own.
        if (Owner->FClickFocus && !W->hasSelectedText()) W->selectAll();
        Owner->FClickFocus = false;
        break;
      default:
        break;
    }
    return false;
  }
};

TEdit::TEdit(TComponent* AOwner) : TStdControl(AOwner) {
  auto* E = new QLineEdit;
  // 32767 is also the widget's limit when SetMaxLength is given 0.
  E->setMaxLength(32767);
  SetWidget(E);
  E->setProperty(Shows_Focus, true);
  E->installEventFilter(new TFocusLook(E));
  E->installEventFilter(new TEditAutoSelect(E));
  // textEdited is emitted only for the operator's edits, so OnChange never reports text set by
  // code.
  QObject::connect(E, &QLineEdit::textEdited, E, [this](const QString&) {
    if (OnChange) OnChange(this);
  });
  ApplyLook();
}
QLineEdit* TEdit::Edit() const { return static_cast<QLineEdit*>(Widget()); }

String TEdit::Text() const { return Edit() ? S(Edit()->text()) : String(); }
void TEdit::SetText(const String& T) {
  if (!Edit()) return;
  const QSignalBlocker B(Edit());
  Edit()->setText(Q(T));
}
// A negative value is stored as 0, and 0 means the widget keeps its 32767 limit.
void TEdit::SetMaxLength(int M) {
  FMaxLength = M < 0 ? 0 : M;
  if (Edit()) Edit()->setMaxLength(FMaxLength == 0 ? 32767 : FMaxLength);
}
bool TEdit::ReadOnly() const { return Edit() && Edit()->isReadOnly(); }
void TEdit::SetReadOnly(bool R) {
  if (Edit()) Edit()->setReadOnly(R);
}
void TEdit::SetBorderStyle(TBorderStyle B) {
  // Any style other than bsNone is stored as bsSingle.
  FBorderStyle = B == bsNone ? bsNone : bsSingle;
  if (Edit()) Edit()->setFrame(FBorderStyle != bsNone);
}
void TEdit::SetPasswordChar(char C) {
  FPasswordChar = C;
  // Any nonzero character turns on Qt's password echo. The character itself is only stored.
  if (Edit()) Edit()->setEchoMode(C ? QLineEdit::Password : QLineEdit::Normal);
}
void TEdit::SetStandardPopup(bool On) {
  if (Edit()) Edit()->setContextMenuPolicy(On ? Qt::DefaultContextMenu : Qt::NoContextMenu);
}
void TEdit::SelectAll() {
  if (Edit()) Edit()->selectAll();
}
int TEdit::SelStart() const {
  if (!Edit()) return 0;
  // Without a selection, this is the caret position.
  return Edit()->hasSelectedText() ? Edit()->selectionStart() : Edit()->cursorPosition();
}
void TEdit::SetSelStart(int St) {
  if (Edit()) Edit()->setCursorPosition(St);
}
int TEdit::SelLength() const { return Edit() ? Edit()->selectedText().size() : 0; }
void TEdit::SetSelLength(int L) {
  // The selection starts at SelStart, which is the caret when nothing is selected.
  if (Edit()) Edit()->setSelection(SelStart(), L);
}
String TEdit::SelText() const { return Edit() ? S(Edit()->selectedText()) : String(); }

// ---------------------------------------------------------------- TMemo

TMemo::TMemo(TComponent* AOwner) : TStdControl(AOwner) {
  auto* M = new QPlainTextEdit;
  SetWidget(M);
  // The line list and the widget are kept in step both ways. LinesChanged writes the list to the
  // widget, and OperatorEdited reads the widget back into the list.
  FLines.OnChange = [this] { LinesChanged(); };
  QObject::connect(M, &QPlainTextEdit::textChanged, M, [this] { OperatorEdited(); });
  SetScrollBars(ssNone);
  ApplyLook();
}
QPlainTextEdit* TMemo::Memo() const { return static_cast<QPlainTextEdit*>(Widget()); }

void TMemo::LinesChanged() {
  // FSyncing is set while the list is being filled from the widget, so the widget is not rewritten
  // under the operator. Blocking signals keeps setPlainText from calling OperatorEdited.
  if (FSyncing || !Memo()) return;
  const QSignalBlocker B(Memo());
  Memo()->setPlainText(Q(JoinLines(FLines.List())));
}
// Signals are blocked while code writes: whatever arrives here is the operator's.
void TMemo::OperatorEdited() {
  // The list keeps no final line break and no '\r', so it can differ from the widget's own text.
  FSyncing = true;
  FLines.SetText(S(Memo()->toPlainText()));
  FSyncing = false;
  if (OnChange) OnChange(this);
}
String TMemo::Text() const { return Memo() ? S(Memo()->toPlainText()) : String(); }
void TMemo::SetText(const String& T) {
  // Filling the list writes the joined lines to the widget. If that differs from T, the widget
  // gets T verbatim. For example, "a\nb\n" gives the list {"a", "b"}, the widget first "a\nb",
  // then "a\nb\n".
  FLines.SetText(T);
  // Keep a final line break the caller wrote (the list itself drops it).
  if (Memo() && Text() != T) {
    const QSignalBlocker B(Memo());
    Memo()->setPlainText(Q(T));
  }
}
bool TMemo::ReadOnly() const { return Memo() && Memo()->isReadOnly(); }
void TMemo::SetReadOnly(bool R) {
  if (Memo()) Memo()->setReadOnly(R);
}
void TMemo::SetWordWrap(bool W) {
  FWordWrap = W;
  if (Memo()) Memo()->setLineWrapMode(W ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}
void TMemo::SetScrollBars(TScrollStyle St) {
  FScrollBars = St;
  if (!Memo()) return;
  // ssNone hides both bars and ssBoth forces both. Bars are never shown only when needed.
  const bool H = St == ssHorizontal || St == ssBoth, V = St == ssVertical || St == ssBoth;
  Memo()->setHorizontalScrollBarPolicy(H ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  Memo()->setVerticalScrollBarPolicy(V ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// ---------------------------------------------------------------- TComboBox

TComboBox::TComboBox(TComponent* AOwner) : TStdControl(AOwner) {
  auto* C = new ComboWidget;
  C->Owner = this;
  // NoInsert: text typed into the editor never becomes an item.
  C->setInsertPolicy(QComboBox::NoInsert);
  SetWidget(C);
  FItems.OnChange = [this] { ItemsChanged(); };
  // activated is emitted only when the operator picks an item.
  QObject::connect(C, &QComboBox::activated, C, [this](int) { Change(); });
  // A new QComboBox is not editable, so this call does make the box editable and wires up its
  // editor.
  SetStyle(csDropDown);
  SetDropDownCount(8);
  ApplyLook();
}
TComboBox::~TComboBox() {
  if (auto* C = dynamic_cast<ComboWidget*>(Widget())) C->Owner = nullptr;
}
QComboBox* TComboBox::Combo() const { return static_cast<QComboBox*>(Widget()); }

void TComboBox::ItemsChanged() {
  if (!Combo()) return;
  const QSignalBlocker B(Combo());
  // The old index is kept if it is still in range, otherwise cleared. Index 5 with 3 items now
  // gives -1, and -1 stays -1. Clearing empties the editor, so an editable box gets its typed text
  // back when nothing is selected and the list is not empty.
  const int Old = Combo()->currentIndex();
  const QString OldText = Combo()->currentText();
  Combo()->clear();
  for (const String& It : FItems.List()) Combo()->addItem(Q(It));
  Combo()->setCurrentIndex(Old < FItems.Count() ? Old : -1);
  if (Combo()->isEditable() && Combo()->currentIndex() < 0 && FItems.Count() > 0) Combo()->setEditText(OldText);
}
int TComboBox::ItemIndex() const { return Combo() ? Combo()->currentIndex() : -1; }
void TComboBox::SetItemIndex(int I) {
  // An out-of-range index is ignored, and -1 clears the selection. Signals are blocked, so
  // OnChange does not fire.
  if (!Combo() || I < -1 || I >= FItems.Count()) return;
  const QSignalBlocker B(Combo());
  Combo()->setCurrentIndex(I);
}
String TComboBox::Text() const {
  if (!Combo()) return {};
  if (Combo()->isEditable()) return S(Combo()->currentText());
  // A drop-down list gives the selected item's text, or an empty String when nothing is selected.
  return ItemIndex() >= 0 ? FItems.Strings(ItemIndex()) : String();
}
void TComboBox::SetText(const String& T) {
  if (!Combo()) return;
  const QSignalBlocker B(Combo());
  if (Combo()->isEditable()) {
    Combo()->setEditText(Q(T));
    return;
  }
  // An exact match is preferred. Failing that, the first case-insensitive match is used. With
  // neither, the selection is cleared.
  int I = -1;
  for (int i = 0; i < FItems.Count() && I < 0; ++i)
    if (FItems.Strings(i) == T) I = i;
  if (I < 0) I = FItems.IndexOf(T);
  Combo()->setCurrentIndex(I);
}
void TComboBox::SetStyle(TComboBoxStyle St) {
  FStyle = St;
  if (!Combo()) return;
  const QSignalBlocker B(Combo());
  // Only csDropDownList is non-editable. The editor is wired only when the style actually switches
  // to editable.
  const bool Editable = St != csDropDownList;
  if (Combo()->isEditable() == Editable) return;
  Combo()->setEditable(Editable);
  if (Editable && Combo()->lineEdit()) {
    Combo()->setInsertPolicy(QComboBox::NoInsert);
    AddEventSource(Combo()->lineEdit());  // keys typed in the editor reach OnKeyDown/OnKeyPress
    QObject::connect(Combo()->lineEdit(), &QLineEdit::textEdited, Combo(), [this](const QString&) { Change(); });
  }
}
void TComboBox::SetDropDownCount(int N) {
  // At least one row is shown.
  FDropDownCount = std::max(1, N);
  if (Combo()) Combo()->setMaxVisibleItems(FDropDownCount);
}
void TComboBox::SetDroppedDown(bool D) {
  // Goes through ComboWidget's overrides, which keep FDropped up to date.
  if (!Combo() || D == FDropped) return;
  if (D)
    Combo()->showPopup();
  else
    Combo()->hidePopup();
}
void TComboBox::Change() {
  if (OnChange) OnChange(this);
}
void TComboBox::DropDown() {
  FDropped = true;
  if (OnDropDown) OnDropDown(this);
}
void TComboBox::CloseUp() {
  // Reports the close only after a drop-down was reported, so a hidePopup without a shown list
  // tells no one.
  if (!FDropped) return;
  FDropped = false;
  if (OnCloseUp) OnCloseUp(this);
}

// ---------------------------------------------------------------- TListBox

TListBox::TListBox(TComponent* AOwner) : TStdControl(AOwner) {
  auto* L = new QListWidget;
  L->setSelectionMode(QAbstractItemView::SingleSelection);
  L->setUniformItemSizes(true);
  // Icons 16 pixels high.
  L->setIconSize(QSize(16, 16));  // glyph rows as tall as a line of text
  SetWidget(L);
  FItems.OnChange = [this] { RowsChanged(); };
  // Code writes are blocked, so a change of row is the operator's (mouse or keys).
  auto* Mouse = new ListMouse(L);
  L->viewport()->installEventFilter(Mouse);
  // Tells ListMouse that this press changed the row, so the release does not click a second time.
  // Then it clicks for the row change itself.
  QObject::connect(L, &QListWidget::currentRowChanged, L, [this, Mouse](int) {
    Mouse->RowChanged = true;
    OperatorSelected();
  });
  ApplyLook();
}
QListWidget* TListBox::List() const { return static_cast<QListWidget*>(Widget()); }

void TListBox::RowsChanged() {
  if (!List()) return;
  // Rebuilds the rows with signals blocked, so no Click fires. The current row is kept if still in
  // range, otherwise cleared, as in TComboBox.
  const QSignalBlocker B(List());
  const int Old = List()->currentRow();
  List()->clear();
  for (const String& It : FItems.List()) List()->addItem(Q(It));
  List()->setCurrentRow(Old < FItems.Count() ? Old : -1);
}
void TListBox::OperatorSelected() { Click(); }
int TListBox::ItemIndex() const { return List() ? List()->currentRow() : -1; }
void TListBox::SetItemIndex(int I) {
  if (!List() || I < -1 || I >= List()->count()) return;
  const QSignalBlocker B(List());
  // -1 clears both the current row and the selection.
  if (I < 0) {
    List()->setCurrentRow(-1);
    List()->clearSelection();
  } else {
    List()->setCurrentRow(I);
  }
}
int TListBox::TopIndex() const {
  if (!List() || List()->count() == 0) return 0;
  // The row under the viewport's point (1,1). It is 0 when the list is empty or no row is there.
  const QModelIndex M = List()->indexAt(QPoint(1, 1));
  return M.isValid() ? M.row() : 0;
}
int TListBox::ItemHeight() const {
  if (!List()) return 0;
  // The first row's size hint. An empty list falls back to one line of the font.
  const int H = List()->count() > 0 ? List()->sizeHintForRow(0) : -1;
  return H > 0 ? H : QFontMetrics(List()->font()).height();
}
TRect TListBox::ItemRect(int I) const {
  if (!List() || I < 0 || I >= List()->count()) return TRect();
  // The viewport's offset inside the list widget is added, so the rectangle is in the control's
  // coordinates. ItemAtPos subtracts the same offset.
  const QRect R = List()->visualItemRect(List()->item(I)).translated(List()->viewport()->geometry().topLeft());
  return TRect(R.left(), R.top(), R.left() + R.width(), R.top() + R.height());
}
int TListBox::ItemAtPos(TPoint P) const {
  if (!List()) return -1;
  const QPoint V = QPoint(P.X, P.Y) - List()->viewport()->geometry().topLeft();
  const QModelIndex M = List()->indexAt(V);
  return M.isValid() ? M.row() : -1;
}

// ---------------------------------------------------------------- pictures

QImage LoadPictureFile(const String& FileName) {
  // Only the first bytes are read. FF D8, JPEG's start-of-image marker, sends the file to
  // DecodeJpegFile. Any other file goes to QImage::load, and a failure yields a null image.
  if (!FileExists(FileName)) return {};  // a regular file only: a FIFO would block the open
  QFile F(Q(FileName));
  if (!F.open(QIODevice::ReadOnly)) return {};
  const QByteArray Head = F.read(3);
  F.close();
  if (Head.size() >= 2 && static_cast<unsigned char>(Head[0]) == 0xFF && static_cast<unsigned char>(Head[1]) == 0xD8)
    return DecodeJpegFile(FileName);
  QImage I;
  if (!I.load(Q(FileName))) return {};
  return I;
}

bool TPicture::LoadFromFile(const String& FileName) {
  // A failed load still replaces the picture, with a null image, and returns false.
  SetImage(LoadPictureFile(FileName));
  return !FImage.isNull();
}
void TPicture::SetImage(const QImage& I) {
  FImage = I;
  // TImage sets OnChange, so it rebuilds what it shows after each change.
  if (OnChange) OnChange();
}

// ---------------------------------------------------------------- TImage

TImage::TImage(TComponent* AOwner) : TControl(AOwner) {
  auto* W = new ImageWidget;
  W->Owner = this;
  SetWidget(W);
  FPicture.OnChange = [this] { PictureChanged(); };
}
TImage::~TImage() {
  if (auto* W = dynamic_cast<ImageWidget*>(Widget())) W->Owner = nullptr;
}
void TImage::SetStretch(bool St) {
  FStretch = St;
  PictureChanged();
}
void TImage::SetCenter(bool C) {
  FCenter = C;
  PictureChanged();
}
void TImage::SetProportional(bool P) {
  FProportional = P;
  PictureChanged();
}
void TImage::SetTransparent(bool T) {
  FTransparent = T;
  PictureChanged();
}
void TImage::SetAutoSize(bool A) {
  FAutoSize = A;
  PictureChanged();
}
void TImage::PictureChanged() {
  const QImage& I = FPicture.Image();
  // Without transparency, or for an image that has its own alpha, the picture is shown as it is.
  FShown = I;
  if (FTransparent && !I.isNull() && !I.hasAlphaChannel()) {
    FShown = I.convertToFormat(QImage::Format_ARGB32);
    // The key colour is the bottom-left pixel's. Alpha is forced to opaque on both sides of each
    // comparison, so only RGB counts. Every pixel of that colour becomes fully transparent.
    const QRgb Key = FShown.pixel(0, FShown.height() - 1) | 0xFF000000u;
    for (int y = 0; y < FShown.height(); ++y) {
      auto* Row = reinterpret_cast<QRgb*>(FShown.scanLine(y));
      for (int x = 0; x < FShown.width(); ++x)
        if ((Row[x] | 0xFF000000u) == Key) Row[x] = 0;
    }
  }
  // AutoSize gives the control the picture's own size. A null picture leaves the bounds unchanged.
  if (FAutoSize && !I.isNull()) SetBounds(Left(), Top(), I.width(), I.height());
  Invalidate();
}
TRect TImage::DestRect() const {
  // Without Stretch, the picture keeps its own size. With Stretch, it fills the control.
  const int PW = FPicture.Width(), PH = FPicture.Height();
  int W = PW, H = PH;
  if (FStretch) {
    W = Width();
    H = Height();
    if (FProportional && PW > 0 && PH > 0) {
      // The largest size of the picture's aspect that fits.
      if (static_cast<Int64>(Width()) * PH <= static_cast<Int64>(Height()) * PW) {
        W = Width();
        H = static_cast<int>(static_cast<Int64>(PH) * Width() / PW);
      } else {
        H = Height();
        W = static_cast<int>(static_cast<Int64>(PW) * Height() / PH);
      }
    }
  }
  // Centring halves the spare room, which is negative when the picture is larger than the control.
  // For the 300x150 example this gives Y = 75 and the rectangle (0, 75, 300, 225). Without
  // centring, the picture sits at the top left.
  const int X = FCenter ? (Width() - W) / 2 : 0;
  const int Y = FCenter ? (Height() - H) / 2 : 0;
  return TRect(X, Y, X + W, Y + H);
}
