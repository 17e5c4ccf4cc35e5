// Forms, the application object and its message loop.
//
// Application->ProcessMessages() handles every pending event, then deferred deletes.
// Application->HandleMessage() blocks until one event has been handled (modal waits
// use it, never a busy spin). OnIdle is run from a zero-interval timer while the
// queue is empty. Tests can replace the pump with a scripted one: the hook is called
// at each pump point instead of Qt's event loop.
#pragma once

#include <exception>
#include <functional>
#include <stdexcept>

#include "platform/vcl/Controls.h"
#include "platform/vcl/VectorState.h"

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
// Buttons the window manager puts in the window's frame (a set: the values are bits).
// The close box comes with the system menu: without biSystemMenu the frame offers no
// way to close the window.
enum TBorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
using TBorderIcons = int;
constexpr TBorderIcons All_Border_Icons = biSystemMenu | biMinimize | biMaximize;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;

class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner = nullptr);
  ~TForm() override;
  String ClassName() const override { return "TForm"; }

  String Caption() const { return FCaption; }
  void SetCaption(const String& C);
  void SetClientWidth(int W);
  void SetClientHeight(int H);
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool K) { FKeyPreview = K; }
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle B);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons I);
  TWindowState WindowState() const;
  void SetWindowState(TWindowState S);
  // The control with the keyboard focus; nullptr takes the focus from every control
  // of the form (the keys then go to the form itself).
  void SetActiveControl(TWinControl* C);
  // The control of this form that has the keyboard focus (the innermost control whose
  // widget holds it); nullptr when the focus is elsewhere or on the form itself.
  TWinControl* ActiveControl() const;
  // The smallest client area the operator can size the window to (0: no limit).
  void SetMinClientSize(int W, int H);
  // The client area's place on the screen and its size, the window manager's frame
  // left out. Known before the window is mapped and framed, unlike the outer size:
  // a place taken here and given back to SetClientBounds puts the window exactly
  // where it was, whatever frame the window manager draws around it.
  TRect ClientBounds() const;
  void SetClientBounds(const TRect& R);

  // Asks OnCloseQuery, then OnClose with caHide (the main form: the application ends
  // when its loop does). A modal form only gets ModalResult mrCancel. Closing the
  // window by its frame comes here too.
  void Close();
  int ShowModal();  // runs a nested loop until ModalResult is set or the form closes
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int R) { FModalResult = R; }
  bool Modal() const { return FModal; }
  // OnCloseQuery; true when the form may close.
  virtual bool CloseQuery();
  // Fires OnCreate once (CreateForm and the form loader call it).
  void DoCreate();
  // Frees the form once the current event has been handled.
  void Release();

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseQueryEvent OnCloseQuery;
  TCloseEvent OnClose;

 protected:
  bool WidgetEvent(QEvent* E) override;

 private:
  bool CloseModal();  // OnCloseQuery + OnClose at the end of a modal loop; false = refused
  bool FCreated = false;
  String FCaption;
  bool FKeyPreview = false;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons = All_Border_Icons;
  void ApplyWindowFlags();  // the border style and icons as window flags
  int FModalResult = mrNone;
  bool FModal = false;
};

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Creates the QApplication when there is none. The overload hands Qt the program's
  // arguments; argc and argv must outlive the application (those of main do).
  void Initialize();
  void Initialize(int& argc, char** argv);
  void CreateForm(TForm* Form);  // the first form becomes the main form
  TForm* MainForm() const { return FMainForm; }
  void Run();  // QApplication::exec() until Terminate()
  // Run shows the main form first (on by default). Off: the main form shows when the
  // program shows it, mapped once by the window manager.
  void SetShowMainForm(bool On) { FShowMainForm = On; }
  // For the program itself: once Run's loop has ended, the process ends at once with
  // status 0 (standard streams flushed) instead of freeing every form, control and
  // image one by one, which takes longer than the shut-down itself. What the program
  // keeps must be written before Terminate. Off by default (tests run loops in process).
  void SetEndProcessAfterRun(bool On) { FEndProcessAfterRun = On; }
  // Runs once when Run's loop has ended, before the process ends or the forms go.
  void SetOnRunEnd(std::function<void()> Fn) { FOnRunEnd = std::move(Fn); }
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Tests: another program run in the same process (Terminate undone).
  void ClearTerminated() { FTerminated = false; }

  void ProcessMessages();
  void HandleMessage();

  // Installed and removed by assignment; run when the queue is empty: once after each
  // batch of handled events, or again at once when it leaves Done false. A handler
  // just installed is due at the next empty queue. It never runs inside
  // ProcessMessages nor inside itself (HandleMessage may run it).
  void SetOnIdle(TIdleEvent E);
  const TIdleEvent& OnIdle() const { return FOnIdle; }

  // Runs Fn once, after the event being handled and those already waiting (a posted
  // call; with a scripted pump, at the next pump point). Unlike the idle handler it
  // also runs while another idle handler (the measurement loop) has not returned.
  void PostCall(std::function<void()> Fn);

  // Scripted pump for tests: called at every ProcessMessages/HandleMessage instead
  // of Qt's event loop. The argument counts the pump points since installation.
  using TPumpHook = std::function<void(long PumpPoint)>;
  void SetPumpHook(TPumpHook Hook);
  long PumpPoints() const { return FPumpPoints; }
  bool Scripted() const { return static_cast<bool>(FPumpHook); }
  // The most points a scripted pump passes after its script was installed (0: no
  // limit). At the point past it Reached runs once, then that point and every later
  // one throw EPumpCeiling: a wait for an answer the script never gives ends instead
  // of spinning for ever. Holds for every script installed afterwards. Answers the
  // ceiling it replaces.
  struct TPumpCeiling {
    long Points = 0;
    std::function<void(long Points)> Reached;
  };
  static TPumpCeiling SetPumpCeiling(TPumpCeiling Ceiling);

  String ExeName() const;

  // An exception that escaped an event handler, a paint or the idle handler: given to
  // OnException when set, else written to standard error. Exceptions never travel
  // through Qt's event loop; the loop goes on, as the system's does.
  using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;
  TExceptionEvent OnException;
  void HandleException(TObject* Sender, const std::exception& E);
  // Runs F, handing any exception it throws to HandleException.
  // The system's code entered from Qt's event loop starts with the vector unit clean
  // (see VectorState.h).
  template <class F>
  void Guarded(TObject* Sender, F&& Fn) {
    ClearUpperVectorState();
    try {
      Fn();
    } catch (const std::exception& E) {
      HandleException(Sender, E);
    } catch (...) {
      HandleUnknownException(Sender);
    }
  }

 private:
  void HandleUnknownException(TObject* Sender);
  void EnsureLoop();    // idle timer and activity watch, once a QApplication exists
  void RefreshIdle();   // starts or stops the idle timer
  void RunIdle();
  bool ScriptedPump();
  void NoteActivity(const QObject* Receiver);
  void ForgetForm(TForm* F);  // a form is being freed
  friend class TAppActivity;
  friend class TForm;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;
  bool FEndProcessAfterRun = false;
  std::function<void()> FOnRunEnd;
  bool FShowMainForm = true;
  TIdleEvent FOnIdle;
  TPumpHook FPumpHook;
  long FPumpPoints = 0;
  bool FCeilingReached = false;
  struct Impl;
  Impl* FImpl = nullptr;
};

// What a scripted pump past its ceiling throws.
class EPumpCeiling : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

extern TApplication* Application;

// The form a control lies on (its window), nullptr when none.
TForm* GetParentForm(const TControl* C);

class TScreen {
 public:
  int Width() const;
  int Height() const;
  int PixelsPerInch() const { return 96; }
  // The part of the primary screen that windows may use (without task bars and
  // docks); the whole screen when the desktop does not say, all zero without a screen.
  TRect WorkAreaRect() const;
  int WorkAreaLeft() const { return WorkAreaRect().Left; }
  int WorkAreaTop() const { return WorkAreaRect().Top; }
  int WorkAreaWidth() const { return WorkAreaRect().Right - WorkAreaRect().Left; }
  int WorkAreaHeight() const { return WorkAreaRect().Bottom - WorkAreaRect().Top; }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor C);

 private:
  TCursor FCursor = crDefault;
};
extern TScreen* Screen;
