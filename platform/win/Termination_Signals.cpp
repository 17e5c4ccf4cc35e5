// The termination signals into the message loop: the handler raises the flag that
// long waits poll and writes a byte that a socket notifier of the loop reads.
#include <QObject>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/win/Termination.h"

namespace {

int gSignalPipe[2] = {-1, -1};
std::function<void()>& On_Request_Handler() {
  static std::function<void()> Handler;
  return Handler;
}

void OnSignal(int) {
  Request_Termination();  // seen by a long wait that does not pump messages
  const char B = 1;
  [[maybe_unused]] const ssize_t N = ::write(gSignalPipe[1], &B, 1);
}

}  // namespace

void Catch_Termination_Signals(std::function<void()> On_Request) {
  On_Request_Handler() = std::move(On_Request);
  if (gSignalPipe[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0) {
    gSignalPipe[0] = gSignalPipe[1] = -1;
    return;
  }
  auto* Notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read);
  QObject::connect(Notifier, &QSocketNotifier::activated, Notifier, [] {
    char B;
    [[maybe_unused]] const ssize_t N = ::read(gSignalPipe[0], &B, 1);
    if (On_Request_Handler()) On_Request_Handler()();
  });
  struct sigaction Act {};
  Act.sa_handler = OnSignal;
  sigemptyset(&Act.sa_mask);
  Act.sa_flags = SA_RESTART;
  for (int Sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(Sig, &Act, nullptr);
}
