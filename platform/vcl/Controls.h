// Components and controls over Qt widgets.
//
// Every control wraps one QWidget. Properties are read with Name() and written with
// SetName(v). Writing a property from code never fires a change event; only the
// operator's input does. Coordinates are client pixels of the parent, as in the system.
//
// Events reach a control through its widget: mouse events stay with the control that
// was pressed (they are not passed to the parent); a click is a left press and release
// in the control; the second press of a double click arrives as DblClick and then
// MouseDown with ssDouble. Keys go to the focused control only, after its form when
// the form has KeyPreview. The pointer entering a child does not leave the parent.
// A handler may free its own control. An exception escaping a handler is handed to
// Application->HandleException and goes no further.
#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/text/SysUtils.h"
#include "platform/vcl/Graphics.h"

class QWidget;
class QEvent;
class QMouseEvent;
class QKeyEvent;

class TObject {
 public:
  virtual ~TObject() = default;
  virtual String ClassName() const { return "TObject"; }
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftFlag : unsigned {
  ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64
};
using TShiftState = unsigned;

enum TCursor {
  crDefault = 0, crArrow, crCross, crIBeam, crSizeAll, crSizeNESW, crSizeNS, crSizeNWSE, crSizeWE,
  crUpArrow, crHourGlass, crHandPoint, crNo, crHSplit, crVSplit
};

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Virtual-key codes as the system's key handlers test them.
enum : Word {
  VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
  VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
  VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46,
  VK_F1 = 112, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11, VK_F12,
  VK_PAUSE = 19, VK_CAPITAL = 20, VK_NUMPAD0 = 96, VK_MULTIPLY = 106, VK_ADD = 107, VK_SUBTRACT = 109,
  VK_DECIMAL = 110, VK_DIVIDE = 111, VK_NUMLOCK = 144, VK_SCROLL = 145, VK_OEM_1 = 186, VK_OEM_PLUS = 187,
  VK_OEM_COMMA = 188, VK_OEM_MINUS = 189, VK_OEM_PERIOD = 190, VK_OEM_2 = 191, VK_OEM_3 = 192,
  VK_OEM_4 = 219, VK_OEM_5 = 220, VK_OEM_6 = 221, VK_OEM_7 = 222
};

// Virtual-key code of a Qt key (letters and digits are their upper-case ASCII codes,
// keypad digits VK_NUMPAD0..); 0 for keys the system has no code for.
Word VirtualKeyFromQt(int QtKey, Qt::KeyboardModifiers Modifiers);
// Shift state of modifier keys and held mouse buttons.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner = nullptr);
  ~TComponent() override;  // frees the owned components
  String ClassName() const override { return "TComponent"; }

  String Name() const { return FName; }
  virtual void SetName(const String& N) { FName = N; }
  long Tag() const { return FTag; }
  void SetTag(long T) { FTag = T; }
  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int i) const { return FComponents.at(static_cast<std::size_t>(i)); }
  // By name, without case, among the owned components (also names built at run time).
  TComponent* FindComponent(const String& N) const;

 protected:
  // Frees every owned component (last first), as the destructor does.
  void DestroyComponents();

 private:
  friend class TApplication;
  void InsertComponent(TComponent* C);
  void RemoveComponent(TComponent* C);
  String FName;
  long FTag = 0;
  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
};

class TWinControl;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner = nullptr);
  ~TControl() override;
  String ClassName() const override { return "TControl"; }

  QWidget* Widget() const { return FWidget; }
  // The control that wraps a widget (or receives its events), nullptr if none.
  static TControl* FromWidget(const QObject* W);
  // Routes the events of an inner widget (the editor of a combo box...) to this control.
  void AddEventSource(QWidget* W);

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* P);
  void SetName(const String& N) override;  // also the widget's objectName

  int Left() const; void SetLeft(int V);
  int Top() const; void SetTop(int V);
  int Width() const; void SetWidth(int V);
  int Height() const; void SetHeight(int V);
  // A form's Left/Top/Width/Height include the window frame; the client size does not.
  int ClientWidth() const;
  int ClientHeight() const;
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return TRect(Left(), Top(), Left() + Width(), Top() + Height()); }
  TRect ClientRect() const { return TRect(0, 0, ClientWidth(), ClientHeight()); }

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool V);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Showing() const;  // visible and every parent visible
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool V);
  TColor Color() const { return FColor; }
  virtual void SetColor(TColor C);
  TFont* Font() { return &FFont; }
  void SetFont(const TFont& F) { FFont.Assign(F); }
  // With ParentFont (the default) the control takes its parent's font until its own
  // font is changed.
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool P);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor C);
  String Hint() const { return FHint; }
  void SetHint(const String& H);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool S);

  void BringToFront();
  void SendToBack();
  // Called after any control was brought to the front (not again while it runs), so
  // that the program can keep the panels that must stay on top above it. Empty: none.
  static void SetOnBroughtToFront(std::function<void(TControl*)> Hook);
  virtual void Invalidate();
  virtual void Repaint();
  virtual void Update();
  void Refresh() { Repaint(); }

  TPoint ClientToScreen(TPoint P) const;
  TPoint ScreenToClient(TPoint P) const;
  TPoint ClientOrigin() const { return ClientToScreen(TPoint(0, 0)); }

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnResize;

  // Dispatch points; Qt events arrive here. Overriders usually call the inherited one,
  // which fires the matching On... event.
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseEnter();  // CM_MOUSEENTER
  virtual void MouseLeave();  // CM_MOUSELEAVE
  virtual void Resize();
  virtual void FontChanged() {}

 protected:
  // Subclasses create their widget in their constructor and hand it over here; the
  // control takes it over (name, parent, geometry, visibility...) and deletes the old one.
  void SetWidget(QWidget* W);
  // Every event of the widget passes here first; true eats it. The base turns mouse,
  // enter/leave, resize and show events into the dispatch points above.
  virtual bool WidgetEvent(QEvent* E);
  // The control's size changed (from code or from the window system), before Resize().
  virtual void SizeChanged() {}
  // Applies FVisible to the widget (a control without parent is never shown as a window).
  void ApplyVisible();
  // Before the control goes or is disabled: a focus inside it goes to the window.
  void Focus_To_Window();

 private:
  friend class TWinControl;
  friend class TForm;
  friend class TControlEvents;
  void DispatchMouse(QMouseEvent* E);
  void NoteSize();
  void ApplyFont();
  void ApplyHint();
  void InheritFont();
  QPointer<QWidget> FWidget;
  TWinControl* FParent = nullptr;
  bool FVisible = true;
  bool FEnabled = true;
  TColor FColor = clWhite;
  TFont FFont;
  TCursor FCursor = crDefault;
  String FHint;
  bool FShowHint = false;
  bool FParentFont = true;
  bool FInheritingFont = false;
  bool FClicked = false;   // a left press started in this control: its release may click
  bool FInResize = false;
  QSize FLastSize{-1, -1};
  std::vector<QPointer<QWidget>> FEventSources;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner = nullptr);
  ~TWinControl() override;
  String ClassName() const override { return "TWinControl"; }

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int i) const { return FControls.at(static_cast<std::size_t>(i)); }
  void SetFocus();
  bool Focused() const;
  bool CanFocus() const;

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  virtual void KeyDown(Word& Key, TShiftState Shift);
  virtual void KeyUp(Word& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);
  virtual void DoEnter();  // focus arrives: OnEnter
  virtual void DoExit();   // focus leaves: OnExit

 protected:
  bool WidgetEvent(QEvent* E) override;

 private:
  friend class TControl;
  friend class TControlEvents;
  bool DispatchKey(QKeyEvent* E);
  std::vector<TControl*> FControls;
};

// An owner-drawn windowed control: it owns a retained image and draws into it with
// Canvas(). Paint() runs outside Qt's paint event: Invalidate() marks the control
// and posts one coalesced call of Paint(); Repaint()/Update() run Paint() at once.
// Paint() may therefore move or resize its own control. The widget only copies the
// image to the screen, at most about 60 times a second.
class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner = nullptr);
  ~TCustomControl() override;
  String ClassName() const override { return "TCustomControl"; }

  // Drawing held back (see DeferDrawing) is done before the canvas is handed out and
  // before the image is read: whoever draws or looks sees every drawing in order.
  TCanvas* Canvas() {
    FlushDeferred();
    return &FCanvas;
  }
  QImage& Image() {  // the retained image (for tests and the blitter)
    FlushDeferred();
    return FImage;
  }
  // Runs the drawing held back, if any.
  void FlushDeferred() {
    if (!FDeferred) return;
    FDeferred = false;
    DrawDeferred();
  }
  bool DrawingDeferred() const { return FDeferred; }
  void Invalidate() override;
  void Repaint() override;
  void Update() override;
  void SetColor(TColor C) override;
  // True while Paint() runs (a nested Repaint is ignored).
  bool Painting() const { return FPainting; }
  // True while a coalesced Paint() is posted and has not run yet.
  bool PaintPending() const { return FPaintPending; }
  // Asks for the whole image to be copied to the screen (throttled to about 60 per
  // second); drawing with the canvas asks the same for the part it drew.
  void RequestBlit();

 protected:
  virtual void Paint() {}
  // Drawing at the screen's pace: a control whose state changes far more often than
  // the screen shows it (a curve redrawn after every profile) notes the change and
  // asks for DrawDeferred to run once, just before the image is next copied to the
  // screen (or handed out by Canvas or Image, whichever comes first). What the screen
  // shows is then what drawing after every change would have left.
  void DeferDrawing();
  virtual void DrawDeferred() {}
  bool WidgetEvent(QEvent* E) override;
  void SizeChanged() override;

 private:
  friend class TCustomControlWidget;
  void RunPaint();
  void ResizeImage(int W, int H);
  QImage FImage;
  TCanvas FCanvas;
  bool FPainting = false;
  bool FPaintPending = false;
  bool FDeferred = false;
};

// Pointer confinement and position (screen coordinates). One service holds the
// confinement: presses outside it are dropped by an application-wide filter and
// moves are clamped. Tests can switch to a fake pointer.
bool ClipCursor(const TRect* R);  // nullptr releases the confinement
// Confines the pointer to a control wherever it is on the screen: its rectangle is
// taken again at every pointer event, so a window the window manager moves or
// resizes while a modal panel waits leaves that panel answerable. nullptr releases.
// Reachable, when given, is a control the pointer may still go to and press (the
// pointer moves over the rectangle holding both controls; presses elsewhere are
// dropped).
bool ClipCursorToControl(const TControl* C, const TControl* Reachable = nullptr);
bool GetClipCursor(TRect* R);     // the whole screen when not confined
bool SetCursorPos(int X, int Y);
bool GetCursorPos(TPoint* P);
void UseFakePointer(bool Fake);

// True while the fake pointer is in use.
bool FakePointerInUse();

// Class registry for the form loader: class name -> factory. Names without case;
// registering a name again replaces its factory. nullptr for an unknown class.
using TControlFactory = std::function<TControl*(TComponent* Owner)>;
void RegisterControlClass(const String& ClassName, TControlFactory Factory);
TControl* CreateControlByClass(const String& ClassName, TComponent* Owner);
bool IsControlClassRegistered(const String& ClassName);
