// The application object: Qt's application, the message pumps and the idle handler.
//
// ProcessMessages handles what is pending and returns; HandleMessage sleeps in the
// event dispatcher until something arrives, so a modal wait costs no processor time.
// The idle handler runs from a zero-interval timer once the queue is empty, and again
// only after further events have been handled (or at once when it asks for it with
// Done = false). It never runs inside ProcessMessages nor inside itself.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <functional>
#include <vector>
#include <stdexcept>
#include <string>
#include <utility>
#include <unistd.h>

#include "platform/vcl/ControlsPrivate.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/VectorState.h"

struct TApplication::Impl {
  QApplication* OwnedApp = nullptr;  // made by Initialize; lives as long as the process
  QTimer* IdleTimer = nullptr;
  QObject* Activity = nullptr;
  bool IdleOwed = true;  // events were handled since the idle handler last ran
  bool InIdle = false;
  int PumpDepth = 0;  // inside ProcessMessages
  std::vector<std::function<void()>> Posted;  // calls waiting for a scripted pump point
};

// Watches every event of the application: any event handled outside the idle handler
// (other than the idle timer's own) makes the idle handler due again.
class TAppActivity : public QObject {
 public:
  explicit TAppActivity(TApplication* A) : FApp(A) {}
  bool eventFilter(QObject* O, QEvent*) override {
    FApp->NoteActivity(O);
    return false;
  }

 private:
  TApplication* FApp;
};

namespace {
// Never freed: forms and timers may outlive main's scope at exit.
TApplication* MakeApplication() { return new TApplication; }
}  // namespace

TApplication* Application = MakeApplication();

void ClearUpperVectorState() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool Avx = __builtin_cpu_supports("avx");
  // vzeroupper keeps the low 128 bits, where the code around it holds its values.
  if (Avx) asm volatile("vzeroupper");
#endif
}

void EnsureGuiApplication() {
  if (!QCoreApplication::instance()) Application->Initialize();
}

TApplication::TApplication() : TComponent(nullptr), FImpl(new Impl) {}

TApplication::~TApplication() {
  DestroyComponents();
  delete FImpl->IdleTimer;
  delete FImpl->Activity;
  delete FImpl;
}

void TApplication::Initialize() {
  // Qt keeps references to argc and argv: they must outlive the application.
  static int Argc = 1;
  static char Arg0[] = "orva";
  static char* Argv[] = {Arg0, nullptr};
  Initialize(Argc, Argv);
}

void TApplication::Initialize(int& argc, char** argv) {
  if (!QCoreApplication::instance()) FImpl->OwnedApp = new QApplication(argc, argv);
  if (auto* A = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) A->setQuitOnLastWindowClosed(false);
  EnsureLoop();
}

void TApplication::EnsureLoop() {
  if (FImpl->IdleTimer || !QCoreApplication::instance()) return;
  FImpl->IdleTimer = new QTimer;
  FImpl->IdleTimer->setInterval(0);
  QObject::connect(FImpl->IdleTimer, &QTimer::timeout, [this] { RunIdle(); });
  FImpl->Activity = new TAppActivity(this);
  QCoreApplication::instance()->installEventFilter(FImpl->Activity);
  RefreshIdle();
}

void TApplication::CreateForm(TForm* Form) {
  if (!Form) return;
  if (!Form->Owner()) InsertComponent(Form);
  Form->DoCreate();
  if (!FMainForm) FMainForm = Form;
}

void TApplication::ForgetForm(TForm* F) {
  if (FMainForm == F) FMainForm = nullptr;
}

void TApplication::Run() {
  if (!QCoreApplication::instance()) Initialize();
  EnsureLoop();
  if (!FTerminated && FMainForm && FShowMainForm) FMainForm->Show();
  if (!FTerminated) QCoreApplication::exec();
  FTerminated = true;
  if (FOnRunEnd) {
    auto Fn = std::move(FOnRunEnd);
    FOnRunEnd = nullptr;
    Guarded(this, Fn);
  }
  if (FEndProcessAfterRun) {
    std::fflush(nullptr);
    ::_exit(0);
  }
  // The program ends: its forms go while Qt is still there.
  DestroyComponents();
}

void TApplication::Terminate() {
  FTerminated = true;
  if (QCoreApplication::instance()) QCoreApplication::exit(0);
}

namespace {
// Set by a test program's static initialisers, whatever their order.
TApplication::TPumpCeiling& PumpCeiling() {
  static TApplication::TPumpCeiling C;
  return C;
}
}  // namespace

TApplication::TPumpCeiling TApplication::SetPumpCeiling(TPumpCeiling Ceiling) {
  return std::exchange(PumpCeiling(), std::move(Ceiling));
}

// With a scripted pump, one pump point instead of Qt's loop: the posted calls first.
bool TApplication::ScriptedPump() {
  if (!FPumpHook) return false;
  const TPumpCeiling& Ceiling = PumpCeiling();
  if (Ceiling.Points > 0 && FPumpPoints >= Ceiling.Points) {
    if (!FCeilingReached) {
      FCeilingReached = true;
      if (Ceiling.Reached) Ceiling.Reached(Ceiling.Points);
    }
    throw EPumpCeiling("a scripted pump passed its ceiling of " + std::to_string(Ceiling.Points) + " points");
  }
  std::vector<std::function<void()>> Due;
  Due.swap(FImpl->Posted);
  for (auto& Fn : Due) Guarded(this, Fn);
  FPumpHook(++FPumpPoints);
  return true;
}

void TApplication::PostCall(std::function<void()> Fn) {
  if (!Fn) return;
  if (FPumpHook || !QCoreApplication::instance()) {
    FImpl->Posted.push_back(std::move(Fn));
    return;
  }
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [this, Fn = std::move(Fn)] { Guarded(this, Fn); }, Qt::QueuedConnection);
}

void TApplication::ProcessMessages() {
  if (ScriptedPump() || !QCoreApplication::instance()) return;
  EnsureLoop();
  ++FImpl->PumpDepth;
  RefreshIdle();
  struct Leave {
    TApplication* A;
    ~Leave() {
      --A->FImpl->PumpDepth;
      A->RefreshIdle();
    }
  } leave{this};
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ClearUpperVectorState();
}

void TApplication::HandleMessage() {
  if (ScriptedPump() || !QCoreApplication::instance()) return;
  EnsureLoop();
  // Sleeps in the dispatcher until an event (input, timer, posted call) arrives.
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ClearUpperVectorState();
}

void TApplication::SetOnIdle(TIdleEvent E) {
  FOnIdle = std::move(E);
  // A handler just installed runs at the next empty queue.
  if (FOnIdle) FImpl->IdleOwed = true;
  EnsureLoop();
  RefreshIdle();
}

void TApplication::SetPumpHook(TPumpHook Hook) {
  FPumpHook = std::move(Hook);
  FPumpPoints = 0;
  FCeilingReached = false;
}

void TApplication::RefreshIdle() {
  QTimer* T = FImpl->IdleTimer;
  if (!T) return;
  const bool Want = FOnIdle && FImpl->IdleOwed && !FImpl->InIdle && FImpl->PumpDepth == 0;
  if (Want && !T->isActive())
    T->start();
  else if (!Want && T->isActive())
    T->stop();
}

void TApplication::NoteActivity(const QObject* Receiver) {
  if (Receiver == FImpl->IdleTimer || FImpl->InIdle || FImpl->IdleOwed) return;
  FImpl->IdleOwed = true;
  RefreshIdle();
}

void TApplication::RunIdle() {
  FImpl->IdleTimer->stop();
  if (!FOnIdle || FImpl->InIdle || FImpl->PumpDepth > 0) return;
  // Posted events first: the handler runs on an empty queue.
  QCoreApplication::sendPostedEvents();
  if (!FOnIdle) return;
  FImpl->IdleOwed = false;
  FImpl->InIdle = true;
  bool Done = true;
  TIdleEvent Handler = FOnIdle;  // the handler may replace or remove itself
  Guarded(this, [&] { Handler(this, Done); });
  FImpl->InIdle = false;
  if (!Done && FOnIdle) FImpl->IdleOwed = true;
  RefreshIdle();
}

void TApplication::HandleException(TObject* Sender, const std::exception& E) {
  if (OnException) {
    TExceptionEvent Handler = OnException;
    try {
      Handler(Sender, E);
      return;
    } catch (...) {
      // A failing handler falls back to the plain report.
    }
  }
  std::fprintf(stderr, "orva: %s\n", E.what());
}

void TApplication::HandleUnknownException(TObject* Sender) {
  const std::runtime_error Unknown("unknown exception");
  HandleException(Sender, Unknown);
}

String TApplication::ExeName() const {
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath().toStdString();
  char Buf[4096];
  ssize_t N = readlink("/proc/self/exe", Buf, sizeof Buf - 1);
  return N > 0 ? String(Buf, static_cast<std::size_t>(N)) : String();
}
