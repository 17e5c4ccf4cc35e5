// The program as orva starts it (the same start-up function, in a process of its own)
// stores a recording under a file-size limit (ulimit -f): the write past the limit
// fails like a full disk, shown in the error panel, and the recording stays in memory
// to be stored elsewhere. A start-up that left SIGXFSZ at its default would end the
// program in the middle of the store, the recording lost.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/d2xx/Virtual_D2xx.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
#include "state/Profile_Record.h"
#include "state/Uti.h"
#include "tests/window/form_driver.h"
#include "window/Orva702_1.h"

namespace {

using namespace Orva_Data;

// Set in the program's process: the folder it runs and stores in.
constexpr const char* Program_Dir_Variable = "ORVA_TEST_STARTED_PROGRAM_DIR";
constexpr rlim_t Limit_Bytes = 4096;  // far less than the recording

// What went wrong in the program's process, one bit each (its exit status).
enum : int {
  Store_Panel_Closed = 1,
  No_Error_Panel = 2,
  Recording_Changed = 4,
  File_Left = 8,
  Script_Stalled = 16,
  Ended_Before_Storing = 32,
};

std::vector<std::uint32_t> Block_Stamps() {
  std::vector<std::uint32_t> S;
  const TBlock_Info& I = Block_Info[static_cast<std::size_t>(No_Block)];
  std::uint8_t* P = I.Start_Address;
  for (int n = 0; n < I.Nb_Profiles && P != nullptr; ++n) {
    S.push_back(Profile_Record::Get_Time_Stamp(P));
    std::uint8_t* Q = P;
    Uti::Point_To_Next_Profile_In_Block(Q, 1);
    if (Q <= P) break;
    P = Q;
  }
  return S;
}

// The program's process: orva's start-up with no instrument on the (virtual) bus, so
// in simulation; the operator records, stops and stores at the loop's pump points.
[[noreturn]] void Run_The_Program(const String& Dir) {
  static TForm_Driver Driver;
  static std::vector<String> Shown;  // "title / first line" of each message panel
  static std::vector<std::uint32_t> Whole;
  static std::vector<std::function<bool()>> Steps;
  static std::size_t Step = 0;
  static bool In_Step = false;
  auto Caption = [](const String& Name) { return Driver.Btn(Name)->Caption(); };
  auto Visible = [](const String& Name) {
    auto* C = dynamic_cast<TControl*>(Main_Scr->FindComponent(Name));
    return C != nullptr && C->Visible();
  };
  Steps = {
      [=] {
        if (!Inside_Run_Acquisition || No_Profile <= 3 || Caption("Btn_Recorder_Record") != "Record") return false;
        Driver.Press("Btn_Recorder_Record");
        return true;
      },
      [=] {
        if (Caption("Btn_Recorder_Record") != "Stop" || No_Profile_In_Block < 20) return false;
        Driver.Press("Btn_Recorder_Record");
        return true;
      },
      [=] {
        if (Pause == 0 || !Visible("Slide_Bar_Pnl_Recorder")) return false;
        Whole = Block_Stamps();
        Driver.Press("Btn_Recorder_Store");
        return true;
      },
      [=] {
        if (!Visible("Pnl_Store")) return false;
        Shown.clear();
        const rlimit Small{Limit_Bytes, Limit_Bytes};
        ::setrlimit(RLIMIT_FSIZE, &Small);
        Driver.Get<TEdit>("Edit_Write_Dir_2")->SetText(Dir);
        Driver.Get<TEdit>("Edit_Filename_Save")->SetText("run");
        Driver.Press("Btn_Pnl_Store_Accept");
        int Fault = 0;
        if (!Visible("Pnl_Store")) Fault |= Store_Panel_Closed;
        if (Shown != std::vector<String>{"Error / The file could not be written:"}) Fault |= No_Error_Panel;
        if (Block_Stamps() != Whole || Whole.size() < 20) Fault |= Recording_Changed;
        if (FileExists(ResolvePath(Dir + "/run.bdd"))) Fault |= File_Left;
        for (const String& S : Shown) std::fprintf(stderr, "message: %s\n", S.c_str());
        std::fflush(nullptr);
        ::_exit(Fault);
      },
  };
  Orva702_1::TStart_Hooks Hooks;
  Hooks.Before_Windows = [Dir] {
    SetProgramDirectory(Dir);
    SetUserDataDirectory(Dir);
    static auto Bus = std::make_shared<D2xx::TVirtual_D2xx>();  // no instrument on it
    static D2xx::TScoped_Backend Installed{Bus};
    Application->SetPumpHook([](long Point) {
      Driver.Form = Main_Scr;
      if (Show_Info_In_Progress) {
        Shown.push_back(Driver.Text("Lbl_Info_Title") + " / " + Driver.Text("Lbl_Info_Msg1"));
        Exit_Panel = 1;
      }
      if (Point > 400000) {  // far more pump points than the steps need
        std::fprintf(stderr, "the script stopped at step %zu\n", Step);
        ::_exit(Script_Stalled);
      }
      if (In_Step || Step >= Steps.size() || Main_Scr == nullptr) return;
      In_Step = true;
      if (Steps[Step]()) ++Step;
      In_Step = false;
    });
  };
  static char Name[] = "orva";
  static char* Argv[] = {Name, nullptr};
  Orva702_1::Run(1, Argv, Hooks);
  ::_exit(Ended_Before_Storing);
}

TEST(Started_Program, StoreOverTheFileSizeLimitShowsTheErrorAndKeepsTheRecording) {
  if (const char* Dir = std::getenv(Program_Dir_Variable)) Run_The_Program(Dir);
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const String Out = Dir.filePath("program.out").toStdString();
  const String Work = Dir.filePath("work").toStdString();
  ASSERT_TRUE(ForceDirectories(Work));
  const String Filter = "--gtest_filter=Started_Program.StoreOverTheFileSizeLimitShowsTheErrorAndKeepsTheRecording";
  const pid_t Child = ::fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    ::setenv(Program_Dir_Variable, Work.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::freopen(Out.c_str(), "w", stdout);
    std::freopen(Out.c_str(), "a", stderr);
    // A clean start: the signal at its default, as a shell hands it to a program.
    std::signal(SIGXFSZ, SIG_DFL);
    ::execl("/proc/self/exe", "orva_started_program", Filter.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The program's own script gives up after a bounded number of pump points; this
  // ceiling only catches a program that stopped pumping (checked every 10 ms, 30 min).
  int Status = 0;
  pid_t Done = 0;
  for (long Turn = 0; Turn < 180000 && (Done = ::waitpid(Child, &Status, WNOHANG)) == 0; ++Turn) ::usleep(10000);
  if (Done == 0) {
    ::kill(Child, SIGKILL);
    ::waitpid(Child, &Status, 0);
  }
  std::ifstream F(Out);
  std::stringstream Said;
  Said << F.rdbuf();
  ASSERT_NE(Done, 0) << "the program never finished storing\n" << Said.str();
  ASSERT_FALSE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGXFSZ)
      << "the program was ended by SIGXFSZ while storing past the file-size limit: the recording is lost\n"
      << Said.str();
  ASSERT_TRUE(WIFEXITED(Status)) << "the program ended by signal " << WTERMSIG(Status) << "\n" << Said.str();
  const int Fault = WEXITSTATUS(Status);
  EXPECT_EQ(Fault & Store_Panel_Closed, 0) << "the store panel closed on a failed store";
  EXPECT_EQ(Fault & No_Error_Panel, 0) << "not one \"Error / The file could not be written:\" panel\n" << Said.str();
  EXPECT_EQ(Fault & Recording_Changed, 0) << "the recording in memory changed";
  EXPECT_EQ(Fault & File_Left, 0) << "a part-written run.bdd was left";
  EXPECT_EQ(Fault & Script_Stalled, 0) << Said.str();
  EXPECT_EQ(Fault & Ended_Before_Storing, 0) << "the program ended before the store\n" << Said.str();
  EXPECT_TRUE(Fault == 0 || Fault < 64) << "exit status " << Fault << "\n" << Said.str();
}

}  // namespace
