// The program block: application start-up and its message loop.
#include "window/Orva702_1.h"

#include <cstdio>

#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Termination.h"
#include "window/Main_MD_Simul_Scr.h"
#include "window/Simul_MD_Affi.h"
#include "window/orva_main.h"

namespace Orva702_1 {

namespace {
// Sanitized builds free everything at the end, so that the leak check sees it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif
}  // namespace

int Run(int argc, char** argv, const TStart_Hooks& Hooks) {
  Ignore_File_Size_Signal();  // a store over `ulimit -f` fails like a full disk
  static int Argc = argc;  // Qt keeps a reference to the count for the program's life
  if (!Application) Application = new TApplication();
  Application->Initialize(Argc, argv);
  if (Hooks.Before_Windows) Hooks.Before_Windows();
  if (Hooks.At_End) Application->SetOnRunEnd(Hooks.At_End);
  // A termination request of the session (SIGTERM, SIGINT, SIGHUP) closes the operator
  // window as the operator would.
  Catch_Termination_Signals([] {
    if (Main_MD_Simul_Scr) Main_MD_Simul_Scr->Close_For_Program_End();
    if (Main_Scr)
      Main_Scr->Close();
    else
      Application->Terminate();
  });
  try {
    Main_Scr = new TMain_Scr(Application);
  } catch (const EFormLoadError& E) {
    std::fprintf(stderr, "orva: %s\n", E.what());
    return 1;
  }
  // The window's creation has installed its start-up as the idle handler.
  Application->CreateForm(Main_Scr);
  // The shut-down (End_And_Close) has closed the instrument and written the
  // configuration before the loop ends: the process then ends at once.
  Application->SetEndProcessAfterRun(!Sanitized);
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
