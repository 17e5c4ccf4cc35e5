// The real program at the slowest legal pace (512 + 16 emissions of 100 ms: one
// profile every 52.8 s in simulation), ended while it waits for a profile: by the
// session (SIGTERM) and by the operator (the "Exit" button, a close request). Each
// must end the program while it still waits, before its first profile is due.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/Disk_uti.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
#include "state/Services.h"

namespace {

bool On_Path(const char* Program) {
  return std::system((String("command -v ") + Program + " >/dev/null 2>&1").c_str()) == 0;
}

// The factory configuration of the simulated model 5000, then Change applied to its
// bytes (the parameter block of setting 1, channel 1 starts at byte 9228).
void Write_Configuration(const String& Dir, const std::function<void(std::vector<char>&)>& Change) {
  using namespace Orva_Data;
  Services::Reset_All();
  SetProgramDirectory(Dir);
  SetUserDataDirectory(Dir + "/user");
  Kel_Model = Kel_Model_Simul = 5000;
  Kel_Model_Connected = 0;
  Simul = true;
  Nb_Max_Channels = 16;
  Nb_Max_Bytes_Tgc = 2048;
  AD_Vmax = 8192;
  Orva_Cfg_File_Name = Disk_uti::Cfg_File_Name(true, 5000, "");
  File_Name = Dir + "/" + Orva_Cfg_File_Name;
  ASSERT_EQ(Disk_uti::Create_Default_Cfg_File(), 0);
  std::ifstream In(File_Name, std::ios::binary);
  std::vector<char> B((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  In.close();
  ASSERT_EQ(B.size(), 500748u);
  Change(B);
  std::ofstream(File_Name, std::ios::binary | std::ios::trunc).write(B.data(), std::streamsize(B.size()));
  SetProgramDirectory("");
  SetUserDataDirectory("");
  Services::Reset_All();
}

void Put_Slot(std::vector<char>& B, int Slot, std::int32_t V) { std::memcpy(B.data() + 9228 + 4 * Slot, &V, 4); }

// Setting 1, channel 1 in manual mode at 512 emissions, 16 settling emissions and a
// period of 100,000 us.
void Write_Slowest_Configuration(const String& Dir) {
  Write_Configuration(Dir, [](std::vector<char>& B) {
    Put_Slot(B, 1, 0);        // manual mode
    Put_Slot(B, 5, 100000);   // Prf_Periode_us, the largest period
    Put_Slot(B, 14, 512);     // Nprf, the most emissions
    Put_Slot(B, 17, 16);      // Nstb
  });
}

// Starts the program in Work under Xvfb, waits for its window and for 2 s of
// acquisition, then ends it as End says ("term" or "exit"). The script's report.
String Run_And_End(const QTemporaryDir& Work, const String& End) {
  const String Script = R"SH(
cd "$1"
END="$3"
unset QT_QPA_PLATFORM
export XDG_DATA_HOME="$1/xdg"
cp "$2" ./orva && cp -r "$(dirname "$2")/forms" ./forms
T_START=$(date +%s%N)
./orva >program.out 2>&1 &
P=$!
found=0
i=0
while [ $i -lt 300 ]; do
  # "ORVA" while a message of the start-up waits (looked for when damaged files are
  # shown), "ORVA Simul" once the start-up has run.
  if [ "$END" = look ]; then name='"ORVA[^"]*": ("orva"'; else name='"ORVA Simul"'; fi
  if xwininfo -root -tree 2>/dev/null | grep "$name" >window.txt; then found=1; break; fi
  kill -0 $P 2>/dev/null || break
  sleep 0.1
  i=$((i+1))
done
# Another server took the display between xvfb-run's choice and the program's start:
# the caller tries again on another display.
if [ $found = 0 ] && grep -q 'could not connect to display' program.out; then exit 3; fi
echo "found=$found"
geo=$(sed -n 's/.*"ORVA[^"]*".* \([0-9]*\)x\([0-9]*\)+-*[0-9]*+-*[0-9]* *+\(-*[0-9]*\)+\(-*[0-9]*\).*/\1 \2 \3 \4/p' window.txt)
set -- $geo
if [ "$END" = look ]; then
  # The message about the damaged file waits for its "Continue" (the message panel
  # centred in the window as the file places it, 132 high, at least 392 wide and wider for a long
  # line: its button at the bottom right, 10 from the edge, the further right the
  # longer the line (the second names where the file was set aside), so each try
  # clicks 50 pixels further right, up to 550 right of the centre); it may come late
  # on a loaded machine. Then the live display: two pictures of the screen a
  # second apart differ while profiles are drawn (curves and the profile counter).
  # The window may still be placed by the start-up: its place is read again before
  # every click.
  # Moving: two pairs in a row differ (a panel that appears between two pictures
  # changes one pair only). On a loaded machine the start and the first profiles come
  # late: the clicks go round the twelve places again, for two minutes at most.
  moving=0
  changed=0
  for n in $(seq 1 40); do
    if [ $changed = 0 ]; then
      sleep 1
      xwininfo -root -tree 2>/dev/null | grep "$name" | head -1 >window.txt
      set -- $(sed -n 's/.*"ORVA[^"]*".* \([0-9]*\)x\([0-9]*\)+-*[0-9]*+-*[0-9]* *+\(-*[0-9]*\)+\(-*[0-9]*\).*/\1 \2 \3 \4/p' window.txt)
      [ -n "$4" ] && xdotool mousemove $(($3 + $1 / 2 + 146 + (n - 1) % 12 * 50)) $(($4 + $2 / 2 - 66 + 108)) && xdotool click 1
    fi
    sleep 1; xwd -root -silent >shot1.xwd; sleep 1; xwd -root -silent >shot2.xwd
    if cmp -s shot1.xwd shot2.xwd; then changed=0; else changed=$((changed + 1)); fi
    if [ $changed = 2 ]; then moving=1; break; fi
  done
  echo "moving=$moving"
  END=term
fi
sleep 2
if [ "$END" = exit ]; then
  # The pointer onto "Exit" (the status bar's last button), then a click.
  xdotool mousemove $(($3 + $1 - 55)) $(($4 + $2 - 16)); sleep 0.2
  T0=$(date +%s%N)
  xdotool click 1
else
  T0=$(date +%s%N)
  kill -TERM $P
fi
# A program that waits for its profile before it looks at the request ends once the
# profile is in, 52.8 s after its acquisition started: the wait goes well past that.
while kill -0 $P 2>/dev/null; do
  sleep 0.02
  [ $(( ($(date +%s%N) - T0) / 1000000 )) -gt 120000 ] && break
done
T1=$(date +%s%N)
kill -KILL $P 2>/dev/null
wait $P
echo "rc=$?"
echo "ms=$(( (T1 - T0) / 1000000 ))"
echo "since_start=$(( (T1 - T_START) / 1000000 ))"
sed 's/^/out: /' program.out
ls | sed 's/^/file: /'
[ -f Error_Log.txt ] && sed 's/^/log: /' Error_Log.txt
exit 0
)SH";
  const String Script_File = QDir(Work.path()).filePath("run.sh").toStdString();
  std::ofstream(Script_File) << Script;
  const String Result = QDir(Work.path()).filePath("result.txt").toStdString();
  bool Ran = false;
  for (int Attempt = 0; Attempt < 3 && !Ran; ++Attempt) {
    const int First_Display = 150 + static_cast<int>(getpid() % 300) * 3 + Attempt * 1000;
    const String Cmd = "xvfb-run -a -n " + std::to_string(First_Display) + " -s '-screen 0 2100x1300x24' sh '" +
                       Script_File + "' '" + Work.path().toStdString() + "' '" + ORVA_BINARY + "' '" + End + "' >'" +
                       Result + "' 2>&1";
    Ran = std::system(Cmd.c_str()) == 0;
  }
  std::stringstream Out;
  Out << std::ifstream(Result).rdbuf();
  return Out.str();
}

long Reported_Ms(const String& Text, const String& Name) {
  std::smatch M;
  return std::regex_search(Text, M, std::regex("\\b" + Name + "=([0-9]+)")) ? std::stol(M[1]) : -1;
}

// The first profile at this pace is due 528 emissions of 100 ms after the acquisition
// starts, which is after the program was started.
constexpr long First_Profile_Due_Ms = 528 * 100;

// The program ends because it was asked to, not because its wait for a profile ended:
// it is gone before its first profile is due, counted from its start (the fault this
// guards against answered the request only once the profile was in, 45 s after it).
// How fast it ends on an idle machine is the benchmark's business.
void Check_Ends_While_It_Waits(const String& End) {
  if (!On_Path("xvfb-run") || !On_Path("xwininfo") || (End == "exit" && !On_Path("xdotool")))
    GTEST_SKIP() << "xvfb-run, xwininfo or xdotool is not installed";
  QTemporaryDir Work;
  ASSERT_TRUE(Work.isValid());
  Write_Slowest_Configuration(Work.path().toStdString());
  const String Text = Run_And_End(Work, End);
  ASSERT_NE(Text.find("found=1"), String::npos) << Text;
  EXPECT_NE(Text.find("rc=0"), String::npos) << Text;
  const long Ms = Reported_Ms(Text, "ms"), Since_Start = Reported_Ms(Text, "since_start");
  ASSERT_GE(Since_Start, 0) << Text;
  EXPECT_LT(Since_Start, First_Profile_Due_Ms)
      << "the program ended " << Since_Start << " ms after its start, " << Ms << " ms after the " << End
      << ": not before its first profile was due, so only once its wait for the profile was over\n"
      << Text;
  std::fprintf(stderr, "ended by %s after %ld ms (%ld ms after the start)\n", End.c_str(), Ms, Since_Start);
}

}  // namespace

TEST(Screen, SlowestPaceEndsWhileItWaitsOnSIGTERM) { Check_Ends_While_It_Waits("term"); }

TEST(Screen, SlowestPaceEndsWhileItWaitsOnExit) { Check_Ends_While_It_Waits("exit"); }

// Configuration files with one slot of the block the start-up runs at an extreme, and
// with random blocks: the program starts, acquires in simulation (the live display
// moves), sets the damaged file aside under a name of its own and logs the slot and
// its value.
TEST(Screen, DamagedConfigurationsStartAndAcquire) {
  if (!On_Path("xvfb-run") || !On_Path("xwininfo") || !On_Path("xwd") || !On_Path("xdotool"))
    GTEST_SKIP() << "xvfb-run, xwininfo, xwd or xdotool is missing";
  struct TCase {
    int Slot;  // -1: random blocks
    std::int32_t Value;
    const char* Logged;
  };
  // Every slot at each extreme is read back at the file level (the hostile
  // configuration tests); here the program itself starts once on the values that froze
  // or blanked it: the longest pace, no gates, random blocks.
  const TCase Cases[] = {
      {14, 2147483647, "Nprf = 2147483647"},
      {5, 2147483647, "Prf_Periode_us = 2147483647"},
      {13, 0, "Nb_Gates = 0"},
      {-1, 0, "out of range, the default is used"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Logged);
    QTemporaryDir Work;
    ASSERT_TRUE(Work.isValid());
    Write_Configuration(Work.path().toStdString(), [&C](std::vector<char>& B) {
      if (C.Slot >= 0) {
        Put_Slot(B, C.Slot, C.Value);
        return;
      }
      std::mt19937 Rng(18);
      for (std::size_t i = 9228; i < 9228 + 10 * 16 * 1024; ++i) B[i] = char(Rng());
    });
    const String Text = Run_And_End(Work, "look");
    ASSERT_NE(Text.find("found=1"), String::npos) << Text;
    EXPECT_NE(Text.find("moving=1"), String::npos) << Text;
    EXPECT_NE(Text.find("rc=0"), String::npos) << Text;
    const std::size_t Kept = Text.find("file: ORVACFG_KEL5000__7021.BIN.");
    ASSERT_NE(Kept, String::npos) << Text;
    EXPECT_EQ(Text.substr(Text.find('\n', Kept) - 4, 4), ".bak") << Text;
    EXPECT_NE(Text.find(C.Logged), String::npos) << Text;
    if (C.Slot >= 0) { EXPECT_NE(Text.find("setting 1, channel 1: " + String(C.Logged)), String::npos) << Text; }
  }
}
