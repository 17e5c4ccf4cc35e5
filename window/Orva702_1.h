// The program block: application start-up and its message loop.
#pragma once

#include <functional>

namespace Orva702_1 {
// What a caller of the start-up adds around it: a test tool chooses its virtual bus
// and instrument and its program folder before the windows exist, and tidies up once
// the loop has ended. The program itself adds nothing.
struct TStart_Hooks {
  std::function<void()> Before_Windows;  // after the application exists, before the windows
  std::function<void()> At_End;          // the loop has ended, before the process ends
};

// Initialises the application, creates the operator window (the main form) and the
// simulation window and runs the message loop until the program ends. Answers the
// process exit status.
int Run(int argc, char** argv, const TStart_Hooks& Hooks = {});
}  // namespace Orva702_1
