// The operator program on a virtual instrument (tests/tools/orva_virtual) starts as the
// program does: a termination request of the session closes it as the operator would
// (status 0, the configuration written), and with --dir its program folder stays for
// the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool Exists(const std::string& Path) {
  struct stat St {};
  return ::stat(Path.c_str(), &St) == 0;
}

// Polls for Ready every 10 ms, at most Polls times; true once it holds.
template <class F>
bool Wait_For(F Ready, long Polls) {
  for (long i = 0; i < Polls; ++i) {
    if (Ready()) return true;
    ::usleep(10000);
  }
  return Ready();
}

TEST(Virtual_Tool, EndsOnATerminationRequestAsTheProgramDoesAndKeepsItsFolder) {
  QTemporaryDir Work;
  ASSERT_TRUE(Work.isValid());
  const std::string Dir = Work.filePath("kept").toStdString();
  const std::string Out = Work.filePath("tool.out").toStdString();
  const std::string Cfg = Dir + "/prog/ORVA3010_07_7021_CFG.BIN";  // the model 3010's configuration
  const pid_t Tool = ::fork();
  ASSERT_GE(Tool, 0);
  if (Tool == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::freopen(Out.c_str(), "w", stdout);
    std::freopen(Out.c_str(), "a", stderr);
    ::execl(ORVA_VIRTUAL_BINARY, "orva_virtual", "3010", "--dir", Dir.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int Status = 0;
  pid_t Done = 0;
  const auto Ended = [&] { return Done != 0 || (Done = ::waitpid(Tool, &Status, WNOHANG)) != 0; };
  // The start-up has read its folder once the configuration is there (made at the
  // first start); generous ceilings: 3 minutes each.
  const bool Started = Wait_For([&] { return Exists(Cfg) || Ended(); }, 18000);
  ::kill(Tool, SIGTERM);
  const bool Ended_In_Time = Wait_For(Ended, 18000);
  if (!Ended_In_Time) {
    ::kill(Tool, SIGKILL);
    ::waitpid(Tool, &Status, 0);
  }
  std::stringstream Said;
  Said << std::ifstream(Out).rdbuf();
  EXPECT_TRUE(Started) << "no configuration in the tool's folder\n" << Said.str();
  ASSERT_TRUE(Ended_In_Time) << "the tool did not end on SIGTERM\n" << Said.str();
  ASSERT_FALSE(WIFSIGNALED(Status)) << "the tool was ended by signal " << WTERMSIG(Status)
                                    << ": the program's handling of the session's termination request is missing\n"
                                    << Said.str();
  EXPECT_EQ(WEXITSTATUS(Status), 0) << Said.str();
  EXPECT_TRUE(Exists(Cfg)) << "the folder given with --dir went with the tool";
  EXPECT_EQ(Said.str().find("started in simulation"), std::string::npos) << Said.str();
}

}  // namespace
