// The operator program on a virtual instrument (tests/tools/orva_virtual) starts as the
// program does: a termination request of the session closes it as the operator would
// (status 0, the configuration written); with --dir its program folder stays for the
// next start, with --keep its temporary folder stays, without either it goes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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

// One run of the tool on model 3010 with Args, its temporary folders made in Tmp,
// ended by a termination request once its configuration is in a program folder
// (First_Cfg finds it). What it wrote on standard output and error is in Said.
struct TTool_Run {
  bool Started = false, Ended_In_Time = false;
  int Status = 0;
  std::string Said;
};

TTool_Run Run_Tool(const std::vector<std::string>& Args, const std::string& Tmp, const std::string& Out,
                   const std::function<bool()>& Cfg_Made) {
  TTool_Run R;
  const pid_t Tool = ::fork();
  if (Tool < 0) return R;
  if (Tool == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TMPDIR", Tmp.c_str(), 1);
    std::freopen(Out.c_str(), "w", stdout);
    std::freopen(Out.c_str(), "a", stderr);
    std::vector<char*> Argv{const_cast<char*>("orva_virtual"), const_cast<char*>("3010")};
    for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    ::execv(ORVA_VIRTUAL_BINARY, Argv.data());
    ::_exit(127);
  }
  pid_t Done = 0;
  const auto Ended = [&] { return Done != 0 || (Done = ::waitpid(Tool, &R.Status, WNOHANG)) != 0; };
  // The start-up has read its folder once the configuration is there (made at the
  // first start); generous ceilings: 3 minutes each.
  R.Started = Wait_For([&] { return Cfg_Made() || Ended(); }, 18000);
  ::kill(Tool, SIGTERM);
  R.Ended_In_Time = Wait_For(Ended, 18000);
  if (!R.Ended_In_Time) {
    ::kill(Tool, SIGKILL);
    ::waitpid(Tool, &R.Status, 0);
  }
  std::stringstream Said;
  Said << std::ifstream(Out).rdbuf();
  R.Said = Said.str();
  return R;
}

// The run ended as the program ends on the session's termination request.
void Expect_Clean_End(const TTool_Run& R) {
  EXPECT_TRUE(R.Started) << "no configuration in the tool's folder\n" << R.Said;
  ASSERT_TRUE(R.Ended_In_Time) << "the tool did not end on SIGTERM\n" << R.Said;
  ASSERT_FALSE(WIFSIGNALED(R.Status)) << "the tool was ended by signal " << WTERMSIG(R.Status)
                                      << ": the program's handling of the session's termination request is missing\n"
                                      << R.Said;
  EXPECT_EQ(WEXITSTATUS(R.Status), 0) << R.Said;
  EXPECT_EQ(R.Said.find("started in simulation"), std::string::npos) << R.Said;
}

const char* const Cfg_Name = "ORVA3010_07_7021_CFG.BIN";  // the model 3010's configuration

TEST(Virtual_Tool, EndsOnATerminationRequestAsTheProgramDoesAndKeepsItsFolder) {
  QTemporaryDir Work;
  ASSERT_TRUE(Work.isValid());
  const std::string Dir = Work.filePath("kept").toStdString();
  const std::string Cfg = Dir + "/prog/" + Cfg_Name;
  const TTool_Run R = Run_Tool({"--dir", Dir}, Work.path().toStdString(), Work.filePath("tool.out").toStdString(),
                               [&] { return Exists(Cfg); });
  Expect_Clean_End(R);
  EXPECT_TRUE(Exists(Cfg)) << "the folder given with --dir went with the tool";
}

// Without --dir the program folder is a temporary one (under TMPDIR): --keep leaves
// it, and names it on standard error; without --keep it goes when the program ends.
TEST(Virtual_Tool, KeepLeavesTheTemporaryFolderAndOnlyThen) {
  for (const bool Keep : {true, false}) {
    SCOPED_TRACE(Keep ? "--keep" : "no option");
    QTemporaryDir Work, Tmp;
    ASSERT_TRUE(Work.isValid() && Tmp.isValid());
    // The configurations in the temporary folders made under Tmp.
    const auto Cfgs = [&] {
      std::vector<std::string> Found;
      for (const QString& D : QDir(Tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const std::string Cfg = Tmp.filePath(D).toStdString() + "/prog/" + Cfg_Name;
        if (Exists(Cfg)) Found.push_back(Cfg);
      }
      return Found;
    };
    const TTool_Run R = Run_Tool(Keep ? std::vector<std::string>{"--keep"} : std::vector<std::string>{},
                                 Tmp.path().toStdString(), Work.filePath("tool.out").toStdString(),
                                 [&] { return !Cfgs().empty(); });
    Expect_Clean_End(R);
    const std::vector<std::string> Left = Cfgs();
    // The tool's folders (a program folder in them); Qt's own run-time folder may be
    // made there too.
    QStringList Folders;
    for (const QString& D : QDir(Tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      if (Exists(Tmp.filePath(D).toStdString() + "/prog")) Folders << D;
    if (Keep) {
      ASSERT_EQ(Left.size(), 1u) << "the folder of --keep went with the tool\n" << R.Said;
      const std::string Prog = Left[0].substr(0, Left[0].size() - std::strlen(Cfg_Name) - 1);
      EXPECT_NE(R.Said.find("program folder " + Prog + " (kept)"), std::string::npos) << R.Said;
    } else {
      EXPECT_TRUE(Folders.isEmpty()) << "the temporary folder stayed: " << Folders.join(", ").toStdString();
    }
  }
}

}  // namespace
