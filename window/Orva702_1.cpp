// The program block: application start-up and its message loop.
#include "window/Orva702_1.h"

#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Termination.h"
#include "window/Main_MD_Simul_Scr.h"
#include "window/Simul_MD_Affi.h"
#include "window/orva_main.h"

namespace Orva702_1 {

namespace {

// A termination request of the session (SIGTERM, SIGINT, SIGHUP) closes the operator
// window as the operator would: the handler only raises a flag that the long waits
// poll and writes a byte that the loop reads.
int SignalPipe[2] = {-1, -1};

void OnSignal(int) {
  Request_Termination();  // seen by a long wait that does not pump messages
  const char B = 1;
  [[maybe_unused]] const ssize_t N = ::write(SignalPipe[1], &B, 1);
}

void CatchTermination() {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, SignalPipe) != 0) return;
  auto* Notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read);
  QObject::connect(Notifier, &QSocketNotifier::activated, Notifier, [] {
    char B;
    [[maybe_unused]] const ssize_t N = ::read(SignalPipe[0], &B, 1);
    if (Main_MD_Simul_Scr) Main_MD_Simul_Scr->Close_For_Program_End();
    if (Main_Scr)
      Main_Scr->Close();
    else
      Application->Terminate();
  });
  struct sigaction Act {};
  Act.sa_handler = OnSignal;
  sigemptyset(&Act.sa_mask);
  Act.sa_flags = SA_RESTART;
  for (int Sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(Sig, &Act, nullptr);
}

}  // namespace

int Run(int argc, char** argv) {
  static int Argc = argc;  // Qt keeps a reference to the count for the program's life
  if (!Application) Application = new TApplication();
  Application->Initialize(Argc, argv);
  CatchTermination();
  try {
    Main_Scr = new TMain_Scr(Application);
  } catch (const EFormLoadError& E) {
    std::fprintf(stderr, "orva: %s\n", E.what());
    return 1;
  }
  // The window's creation has installed its start-up as the idle handler.
  Application->CreateForm(Main_Scr);
  // The simulation window, after the operator window.
  try {
    Main_MD_Simul_Scr = new TMain_MD_Simul_Scr(Application);
  } catch (const EFormLoadError& E) {
    std::fprintf(stderr, "orva: %s\n", E.what());
    return 1;
  }
  Simul_MD_Affi::Install_Model();
  Application->Run();
  return 0;
}

}  // namespace Orva702_1
