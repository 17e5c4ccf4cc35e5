// A termination request of the session (SIGTERM, SIGINT, SIGHUP) as a flag that any
// unit can poll without the message loop: long waits give up on it so that the
// program can close even while it is not pumping messages.
#pragma once

#include <functional>

// Async-signal-safe: called from the signal handler.
void Request_Termination();
// True from the first request on.
bool Termination_Requested();
// True once per request: the wait that takes it gives up, so that its caller reaches
// the message loop, where the request closes the window. Later waits run normally.
bool Take_Termination_Request();
// For tests.
void Clear_Termination_Request();

// Catches the session's termination signals (SIGTERM, SIGINT, SIGHUP): each raises
// the flag above at once and runs On_Request later from the message loop (the
// operator window closes itself there as the operator would close it). Once per
// program, after the application exists; a later call only replaces On_Request.
void Catch_Termination_Signals(std::function<void()> On_Request);

// A write past the process's file-size limit (ulimit -f) fails with EFBIG instead of
// ending the program by SIGXFSZ, so that a store reports it like a full disk and the
// recording stays in memory. Once at start-up; tests call it too.
void Ignore_File_Size_Signal();
