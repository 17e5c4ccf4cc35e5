// The program block: application start-up and its message loop.
#pragma once

namespace Orva702_1 {
// Initialises the application, creates the operator window (the main form) and runs
// the message loop until the program ends. Answers the process exit status.
int Run(int argc, char** argv);
}  // namespace Orva702_1
