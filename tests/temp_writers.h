// Temporaries as other writers leave them, made by the program's own writer in a
// child process: one killed while it writes (as a store or a save killed by the
// operator or the system), one still at work (as a second copy of the program saving
// in the same folder). The child shares the parent's settings (user data directory).
#pragma once

#include <cerrno>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/win/Safe_File.h"

namespace Temp_Writers {

// Reads what the child writes into Fd until it closes it.
inline std::string Read_All(int Fd) {
  std::string S;
  char Buf[512];
  for (ssize_t N; (N = ::read(Fd, Buf, sizeof Buf)) != 0;) {
    if (N < 0) {
      if (errno == EINTR) continue;
      break;
    }
    S.append(Buf, static_cast<std::size_t>(N));
  }
  return S;
}

// Starts writing Text as Target's replacement in a child process (the temporary
// beside Target, created and held by the writer), which is then killed. Answers the
// temporary the killed writer left ("" when the child could not make it).
inline std::string Temp_Of_Killed_Writer(const std::string& Target, const std::string& Text = "half a file") {
  int P[2];
  if (::pipe(P) != 0) return std::string();
  const pid_t Child = ::fork();
  if (Child < 0) return std::string();
  if (Child == 0) {
    ::close(P[0]);
    TTemp_File T;
    if (Create_Temp_Beside(Target, T) && Write_Temp(T, Text.data(), Text.size()))
      (void)!::write(P[1], T.Path.data(), T.Path.size());
    ::close(P[1]);
    ::raise(SIGKILL);
    ::_exit(1);
  }
  ::close(P[1]);
  const std::string Path = Read_All(P[0]);
  ::close(P[0]);
  int Status = 0;
  while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
  }
  return WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL ? Path : std::string();
}

// A writer at work in another process: it has written Text into its temporary beside
// Target and holds it until Finish lets it rename it over Target.
class TWriter_At_Work {
 public:
  TWriter_At_Work(const std::string& Target, const std::string& Text) {
    int Up[2], Down[2];
    if (::pipe(Up) != 0) return;
    if (::pipe(Down) != 0) {
      ::close(Up[0]);
      ::close(Up[1]);
      return;
    }
    Child = ::fork();
    if (Child == 0) {
      ::close(Up[0]);
      ::close(Down[1]);
      TTemp_File T;
      if (!Create_Temp_Beside(Target, T) || !Write_Temp(T, Text.data(), Text.size())) ::_exit(2);
      (void)!::write(Up[1], T.Path.data(), T.Path.size());
      ::close(Up[1]);
      char Go = 0;
      while (::read(Down[0], &Go, 1) < 0 && errno == EINTR) {
      }
      ::_exit(Go == 'c' && Commit_Temp(T, Target) ? 0 : 3);
    }
    ::close(Up[1]);
    ::close(Down[0]);
    Go_Fd = Down[1];
    if (Child > 0) Path = Read_All(Up[0]);  // the child closes its end once the temporary is written
    ::close(Up[0]);
  }
  ~TWriter_At_Work() {
    if (Child > 0) {
      ::kill(Child, SIGKILL);
      Wait();
    }
    if (Go_Fd >= 0) ::close(Go_Fd);
  }
  TWriter_At_Work(const TWriter_At_Work&) = delete;
  TWriter_At_Work& operator=(const TWriter_At_Work&) = delete;

  // The temporary being written ("" when the child could not make it).
  const std::string& Temp() const { return Path; }
  // Lets the writer rename its temporary over the target; true when it did.
  bool Finish() {
    if (Child <= 0 || Go_Fd < 0) return false;
    (void)!::write(Go_Fd, "c", 1);
    return Wait() == 0;
  }

 private:
  int Wait() {
    int Status = 0;
    while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
    }
    Child = -1;
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }
  pid_t Child = -1;
  int Go_Fd = -1;
  std::string Path;
};

}  // namespace Temp_Writers
