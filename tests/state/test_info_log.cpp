// The error log: line format, append, the fall-back directory and a log that cannot
// be written anywhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/win/Paths.h"
#include "state/Info.h"
#include "state/Services.h"

namespace fs = std::filesystem;

namespace {

String Read_All(const fs::path& P) {
  std::ifstream In(P, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

class ErrorLog : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("orva_err_log_" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir / "program");
    SetProgramDirectory((Dir / "program").string());
    SetUserDataDirectory((Dir / "data").string());
    const char* Old = std::getenv("XDG_STATE_HOME");
    Old_State = Old ? Old : "";
    Had_State = Old != nullptr;
    setenv("XDG_STATE_HOME", (Dir / "state").c_str(), 1);
  }
  void TearDown() override {
    SetProgramDirectory("");
    SetUserDataDirectory("");
    if (Had_State)
      setenv("XDG_STATE_HOME", Old_State.c_str(), 1);
    else
      unsetenv("XDG_STATE_HOME");
    Services::Reset_All();
    fs::remove_all(Dir);
  }
  fs::path Dir;
  String Old_State;
  bool Had_State = false;
};

// "hh:mm:ss, Err code = <code>  <text>" and CR LF, one line per call.
const std::regex Line_Re(R"(\d\d:\d\d:\d\d, Err code = (-?\d+)  (.*)\r\n)");

TEST_F(ErrorLog, AppendsOneLinePerCallBesideTheProgram) {
  const fs::path Log = Dir / "program" / "Error_Log.txt";
  EXPECT_EQ(Info::Err_Log(-203, "x"), -203);  // the file does not exist yet: created
  Info::Install_Services();
  EXPECT_EQ(Services::Info.Err_Log(0, "In USB_Read line 441"), 0);
  EXPECT_EQ(Info::Last_Err_Log_File(), Log.string());
  const String Text = Read_All(Log);
  std::smatch M;
  const String First = Text.substr(0, Text.find('\n') + 1);
  ASSERT_TRUE(std::regex_match(First, M, Line_Re)) << Text;
  EXPECT_EQ(M[1], "-203");
  EXPECT_EQ(M[2], "x");
  const String Second = Text.substr(First.size());
  ASSERT_TRUE(std::regex_match(Second, M, Line_Re)) << Text;
  EXPECT_EQ(M[2], "In USB_Read line 441");
}

// A log that cannot be written beside the program goes to the user's data
// directory (a directory at its name counts as a file that cannot be written), then
// to the user's state directory; with no place at all the line is dropped, and
// nothing is raised.
TEST_F(ErrorLog, FallsBackThenDropsWithoutRaising) {
  fs::create_directories(Dir / "program" / "Error_Log.txt");  // a directory: not writable as a file
  EXPECT_EQ(Info::Err_Log(-101, "In FT_Close"), -101);
  const fs::path Data_Log = Dir / "data" / "Error_Log.txt";
  EXPECT_EQ(Info::Last_Err_Log_File(), Data_Log.string());
  EXPECT_NE(Read_All(Data_Log).find(", Err code = -101  In FT_Close\r\n"), String::npos);

  fs::remove(Data_Log);
  fs::create_directories(Data_Log);
  EXPECT_EQ(Info::Err_Log(-102, "In FT_Open"), -102);
  const fs::path Fallback = Dir / "state" / "Orva" / "Error_Log.txt";
  EXPECT_EQ(Info::Last_Err_Log_File(), Fallback.string());
  EXPECT_NE(Read_All(Fallback).find(", Err code = -102  In FT_Open\r\n"), String::npos);

  std::ofstream(Dir / "blocker") << "a file where the state directory should be";
  setenv("XDG_STATE_HOME", (Dir / "blocker").c_str(), 1);
  EXPECT_EQ(Info::Err_Log(-9, "dropped"), -9);
  EXPECT_EQ(Info::Last_Err_Log_File(), "");
}

}  // namespace
