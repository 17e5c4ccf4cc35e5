// The operator window: built from its form description, and the real program started
// on a virtual X server, its window checked, then ended as a session would end it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/vcl/FormLoader.h"
#include "window/orva_main.h"

namespace {

void ScreenTestApp() {
  if (QApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int Argc = 1;
  static char Arg0[] = "test_window";
  static char* Argv[] = {Arg0, nullptr};
  new QApplication(Argc, Argv);
}

bool OnPath(const char* Program) { return std::system((String("command -v ") + Program + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

TEST(Main_Scr, BuiltFromItsFormDescription) {
  ScreenTestApp();
  auto* Form = new TMain_Scr(nullptr);
  EXPECT_EQ(Form->Name(), "Main_Scr");
  EXPECT_EQ(Form->Caption(), "ORVA");
  EXPECT_EQ(Form->ClientWidth(), 1672);
  EXPECT_EQ(Form->ClientHeight(), 911);
  EXPECT_EQ(Form->Color(), clBlack);
  EXPECT_TRUE(Form->KeyPreview());
  EXPECT_TRUE(static_cast<bool>(Form->OnClose));
  // The component pack's controls may be named by the form descriptions.
  for (const char* Class : {"TNy_Panel", "TNy_Button", "TNy_Value_Button", "TNy_Sliding_Bar", "TNy_Browse", "TLabel"})
    EXPECT_TRUE(IsControlClassRegistered(Class) && IsPropertyClassRegistered(Class)) << Class;
  delete Form;
}

TEST(Screen, ProgramShowsItsWindowAndEndsCleanly) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  QTemporaryDir Work;
  ASSERT_TRUE(Work.isValid());
  // Inside the virtual display: start a copy of the program in the work folder, wait
  // (bounded) for its top-level window, then ask the program to end.
  const String Script = String(R"(cd "$1" || exit 9
unset QT_QPA_PLATFORM
# A copy of the program with its forms, so the files it writes beside itself stay here.
cp "$2" ./orva && cp -r "$(dirname "$2")/forms" ./forms
./orva >program.out 2>&1 &
P=$!
found=0
i=0
while [ $i -lt 300 ]; do
  if command -v xwininfo >/dev/null 2>&1; then
    if xwininfo -root -tree 2>/dev/null | grep '"ORVA Simul"' >window.txt; then found=1; break; fi
  elif [ $i -ge 20 ]; then
    kill -0 $P 2>/dev/null && found=1
    break
  fi
  kill -0 $P 2>/dev/null || break
  sleep 0.1
  i=$((i+1))
done
echo "found=$found"
cat window.txt 2>/dev/null
kill -TERM $P 2>/dev/null
wait $P
echo "rc=$?"
sed 's/^/out: /' program.out
ls | sed 's/^/file: /'
)");
  const String ScriptFile = QDir(Work.path()).filePath("run.sh").toStdString();
  std::ofstream(ScriptFile) << Script;
  const String Result = QDir(Work.path()).filePath("result.txt").toStdString();
  const String Cmd = "xvfb-run -a -s '-screen 0 1920x1080x24' sh '" + ScriptFile + "' '" + Work.path().toStdString() +
                     "' '" + ORVA_BINARY + "' >'" + Result + "' 2>&1";
  ASSERT_EQ(std::system(Cmd.c_str()), 0) << "xvfb-run failed";
  std::stringstream Out;
  Out << std::ifstream(Result).rdbuf();
  const String Text = Out.str();
  EXPECT_NE(Text.find("found=1"), String::npos) << Text;
  if (OnPath("xwininfo")) EXPECT_NE(Text.find("1672x911"), String::npos) << Text;  // the client area
  EXPECT_NE(Text.find("rc=0"), String::npos) << Text;
  EXPECT_EQ(Text.find("out: orva:"), String::npos) << Text;  // no error of the program's own
  // Without an instrument the start-up runs a simulated model 5000: the window says so,
  // and the configuration file and the probe database are created beside the program.
  if (OnPath("xwininfo")) EXPECT_NE(Text.find("\"ORVA Simul\""), String::npos) << Text;
  EXPECT_NE(Text.find("file: ORVACFG_KEL5000__7021.BIN"), String::npos) << Text;
  EXPECT_NE(Text.find("file: DADOR_Probes.bin"), String::npos) << Text;
}
