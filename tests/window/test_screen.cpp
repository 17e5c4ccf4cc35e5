// The operator window: built from its form description, and the real program started
// on a virtual X server, its window checked, then ended as a session would end it.
#include <gtest/gtest.h>

#include "test_pictures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "offscreen_app.h"
#include "platform/vcl/FormLoader.h"
#include "window/orva_main.h"

namespace {

// A screen picture written by xwd (ZPixmap of a true-colour screen, 3 or 4 bytes a
// pixel); a null image for anything else.
QImage ReadXwd(const QString& Path) {
  QFile F(Path);
  if (!F.open(QIODevice::ReadOnly)) return QImage();
  const QByteArray D = F.readAll();
  auto Word = [&D](int i) -> quint32 {
    if (D.size() < 4 * i + 4) return 0;
    const auto* P = reinterpret_cast<const unsigned char*>(D.constData()) + 4 * i;
    return (quint32(P[0]) << 24) | (quint32(P[1]) << 16) | (quint32(P[2]) << 8) | quint32(P[3]);
  };
  const quint32 Header = Word(0), Format = Word(2), W = Word(4), H = Word(5), Byte_Order = Word(7);
  const quint32 Bpp = Word(11), Bpl = Word(12), Red = Word(14), Green = Word(15), Blue = Word(16), Colors = Word(19);
  if (Format != 2 || (Bpp != 24 && Bpp != 32) || W == 0 || H == 0 || W > 10000 || H > 10000) return QImage();
  const quint32 Bytes = Bpp / 8;
  if (Bpl < Bytes * W) return QImage();
  const qint64 Start = qint64(Header) + 12 * qint64(Colors);
  if (Start < 100 || Start + qint64(Bpl) * H > D.size()) return QImage();
  auto Shift = [](quint32 M) { int s = 0; while (M && !(M & 1)) { M >>= 1; ++s; } return s; };
  QImage Img(int(W), int(H), QImage::Format_RGB32);
  const auto* Px = reinterpret_cast<const unsigned char*>(D.constData()) + Start;
  for (quint32 y = 0; y < H; ++y)
    for (quint32 x = 0; x < W; ++x) {
      const unsigned char* P = Px + qint64(y) * Bpl + Bytes * x;
      quint32 V = 0;
      for (quint32 k = 0; k < Bytes; ++k)
        V |= quint32(P[k]) << (8 * (Byte_Order == 0 ? k : Bytes - 1 - k));
      Img.setPixel(int(x), int(y), qRgb(int((V & Red) >> Shift(Red)), int((V & Green) >> Shift(Green)),
                                        int((V & Blue) >> Shift(Blue))));
    }
  return Img;
}

bool OnPath(const char* Program) { return std::system((String("command -v ") + Program + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

TEST(Main_Scr, BuiltFromItsFormDescription) {
  Offscreen_App();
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

namespace {

// The window's place on the virtual screen, from xwininfo's line for it.
struct TScreen_Place {
  int X0 = 0, Y0 = 0, W = 0, H = 0;
};
bool Find_Place(const String& Text, TScreen_Place& P) {
  const QRegularExpressionMatch Where =
      QRegularExpression(R"("ORVA Simul".*\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))")
          .match(QString::fromStdString(Text));
  if (!Where.hasMatch()) return false;
  P = {Where.captured(3).toInt(), Where.captured(4).toInt(), Where.captured(1).toInt(), Where.captured(2).toInt()};
  return P.W > 100 && P.H > 100;
}

// Writes Script to Work/Name and runs it under a virtual X server of the given screen
// size with the work directory, the program and Args as its arguments; returns what it
// printed ("xvfb-run failed" when no server could be started). Screen tests run side
// by side: each looks for a free display from a number of its own, and tries again
// when another server took it first.
String Run_Script(const QTemporaryDir& Work, const char* Name, const String& Script, const char* Screen,
                  const String& Args, int Display_Base) {
  const String ScriptFile = QDir(Work.path()).filePath(Name).toStdString();
  std::ofstream(ScriptFile) << Script;
  const String Result = QDir(Work.path()).filePath("result.txt").toStdString();
  bool Ran = false;
  for (int Attempt = 0; Attempt < 3 && !Ran; ++Attempt) {
    const int First_Display = Display_Base + static_cast<int>(getpid() % 300) * 3 + Attempt * 1000;
    const String Cmd = "xvfb-run -a -n " + std::to_string(First_Display) + " -s '-screen 0 " + Screen +
                       "x24' sh '" + ScriptFile + "' '" + Work.path().toStdString() + "' '" + ORVA_BINARY + "' " +
                       Args + " >'" + Result + "' 2>&1";
    Ran = std::system(Cmd.c_str()) == 0;
  }
  if (!Ran) return "xvfb-run failed";
  std::stringstream Out;
  Out << std::ifstream(Result).rdbuf();
  return Out.str();
}

// Starts a copy of the program under a virtual X server in Work, waits (bounded) for
// its window, takes three pictures of the live display a second apart, and ends it:
// End "exit" moves the pointer onto the "File" menu button (two more pictures, with
// the menu open) and clicks "Exit"; End "close" sends the termination request a
// session sends when it closes the window. Returns what the script printed.
String Run_Program(const QTemporaryDir& Work, const String& End) {
  const String Script = String(R"(cd "$1" || exit 9
END="$3"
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
# Another server took the display between xvfb-run's choice and the program's start:
# the caller tries again on another display.
if [ $found = 0 ] && grep -q 'could not connect to display' program.out 2>/dev/null; then exit 3; fi
echo "found=$found"
cat window.txt 2>/dev/null
# The live display: three pictures of the screen a second apart.
if [ $found = 1 ] && command -v xwd >/dev/null 2>&1; then
  for n in 1 2 3; do sleep 1; xwd -root -silent >shot$n.xwd; done
fi
# The configuration as the start-up left it goes aside: the one found at the end
# was written by the shut-down.
for f in ORVACFG_*; do [ -f "$f" ] && stat -c 'start: %n %s' "$f" && mv "$f" "start_$f"; done
# Client area origin and size of the window.
geo=$(sed -n 's/.*"ORVA Simul".* \([0-9]*\)x\([0-9]*\)+-*[0-9]*+-*[0-9]* *+\(-*[0-9]*\)+\(-*[0-9]*\).*/\1 \2 \3 \4/p' window.txt)
set -- $geo
if [ "$END" = exit ] && [ $found = 1 ] && [ -n "$geo" ] && command -v xdotool >/dev/null 2>&1; then
  # The pointer onto "File" (the menu bar's first button, 10..110 x 4..26), then the
  # open menu pictured twice, then a click on "Exit" (the status bar's last button).
  xdotool mousemove $(($3 + 60)) $(($4 + 15)); sleep 0.2
  xdotool mousemove $(($3 + 62)) $(($4 + 16)); sleep 0.8
  xwd -root -silent >menu1.xwd; sleep 0.5; xwd -root -silent >menu2.xwd
  xdotool mousemove $(($3 + $1 - 55)) $(($4 + $2 - 16)); sleep 0.3
  xdotool click 1
  echo "ended=exit"
else
  kill -TERM $P 2>/dev/null
  echo "ended=close"
fi
i=0
while kill -0 $P 2>/dev/null && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done
kill -KILL $P 2>/dev/null
wait $P
echo "rc=$?"
sed 's/^/out: /' program.out
ls | sed 's/^/file: /'
for f in ORVACFG_* DADOR_Probes.bin; do [ -f "$f" ] && stat -c 'size: %n %s' "$f"; done
)");
  return Run_Script(Work, "run.sh", Script, "2100x1300", "'" + End + "'", 100);
}

// What every run must show: the window found where the new configuration places it,
// the program's own files written beside it, the configuration written again by the
// shut-down, status 0 and no error of the program's own.
void Check_Run(const String& Text) {
  EXPECT_NE(Text.find("found=1"), String::npos) << Text;
  // The window takes the place the new configuration gives it: top-left (50, 50), the
  // designed client area 1672 x 911 less 100 in width and 50 in height (no frame
  // without a window manager).
  if (OnPath("xwininfo")) {
    EXPECT_NE(Text.find("1572x861+50+50"), String::npos) << Text;
    // Without an instrument the start-up runs a simulated model 5000 and says so.
    EXPECT_NE(Text.find("\"ORVA Simul\""), String::npos) << Text;
  }
  EXPECT_NE(Text.find("rc=0"), String::npos) << Text;
  EXPECT_EQ(Text.find("out: orva:"), String::npos) << Text;  // no error of the program's own
  EXPECT_NE(Text.find("file: ORVACFG_KEL5000__7021.BIN"), String::npos) << Text;
  EXPECT_NE(Text.find("file: DADOR_Probes.bin"), String::npos) << Text;
  // Sizes: the configuration of a model 5000 (16 channels, 2048 gain cells) and the
  // probe database of 32 probes of 80 bytes.
  EXPECT_NE(Text.find("start: ORVACFG_KEL5000__7021.BIN 500748"), String::npos) << Text;
  EXPECT_NE(Text.find("size: DADOR_Probes.bin 2560"), String::npos) << Text;
  // The start-up's file was put aside: the shut-down wrote the configuration again.
  EXPECT_NE(Text.find("size: ORVACFG_KEL5000__7021.BIN 500748"), String::npos) << Text;
}

// The screen pictures n of the run, cut to the window's client area.
std::vector<QImage> Pictures(const QTemporaryDir& Work, const TScreen_Place& P, const QString& Stem, int Count) {
  std::vector<QImage> Shots;
  for (int n = 1; n <= Count; ++n) {
    QImage Img = ReadXwd(QDir(Work.path()).filePath(QString("%1%2.xwd").arg(Stem).arg(n)));
    if (Img.isNull()) return {};
    Shots.push_back(Img.copy(P.X0, P.Y0, P.W, P.H));
  }
  return Shots;
}

// The pixels of Area that differ between two pictures.
long Changed_Pixels(const QImage& A, const QImage& B, const QRect& Area) {
  long N = 0;
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x)
      if (A.pixel(x, y) != B.pixel(x, y)) ++N;
  return N;
}

}  // namespace

// The program started with no instrument, ended by its "Exit" button: the live
// display, the File menu opening under its button when the pointer enters it, and a
// clean end.
TEST(Screen, ProgramShowsLiveProfilesOpensItsMenuAndEndsOnExit) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  QTemporaryDir Work;
  ASSERT_TRUE(Work.isValid());
  const String Text = Run_Program(Work, "exit");
  Check_Run(Text);
  if (!OnPath("xwd") || !OnPath("xwininfo")) return;
  TScreen_Place P;
  ASSERT_TRUE(Find_Place(Text, P)) << Text;
  std::vector<QImage> Shots = Pictures(Work, P, "shot", 3);
  ASSERT_EQ(Shots.size(), 3u);
  Save_Picture_For_A_Look(Shots.back(), "orva_live.png");
  // The live display: the plot area between the menu bar and the status bar shows
  // the simulated profiles, which change from one picture to the next while the
  // plot's frame and grid stay.
  const QRect Area(10, 40, P.W - 20, P.H - 80);
  // The ground is the commonest colour; frame, grid, scales and curves are drawn on it.
  std::map<QRgb, long> Count;
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x) ++Count[Shots[0].pixel(x, y)];
  QRgb Ground = 0;
  for (const auto& [Colour, N] : Count)
    if (N > Count[Ground]) Ground = Colour;
  long Drawn = 0;
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x)
      if (Shots[0].pixel(x, y) != Ground) ++Drawn;
  EXPECT_GT(Drawn, 1000) << "the plot area is empty";
  EXPECT_GT(Changed_Pixels(Shots[0], Shots[1], Area) + Changed_Pixels(Shots[1], Shots[2], Area), 50)
      << "the curves do not move";

  // The File menu: its panel (186 pixels wide, under the button at x 10, just below
  // the 30-pixel menu bar) covers the plot there and stays still while the curves
  // behind it move.
  if (!OnPath("xdotool")) return;
  ASSERT_NE(Text.find("ended=exit"), String::npos) << Text;
  std::vector<QImage> Menu = Pictures(Work, P, "menu", 2);
  ASSERT_EQ(Menu.size(), 2u);
  Save_Picture_For_A_Look(Menu.back(), "orva_menu.png");
  const QRect Panel(12, 32, 182, 100);
  EXPECT_GT(Changed_Pixels(Shots[2], Menu[0], Panel), 2000) << "the File menu did not open";
  EXPECT_EQ(Changed_Pixels(Menu[0], Menu[1], Panel), 0) << "the File menu is not still";
}

// The same program ended as a session ends it when the window is closed: the same
// orderly shut-down.
TEST(Screen, ProgramEndsCleanlyWhenItsWindowIsClosed) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  QTemporaryDir Work;
  ASSERT_TRUE(Work.isValid());
  const String Text = Run_Program(Work, "close");
  EXPECT_NE(Text.find("ended=close"), String::npos) << Text;
  Check_Run(Text);
}

namespace {

// Runs of a row of Img (from x 0 to W - 1) whose pixels differ from Ground, but for
// the one-pixel frame of a bar at either end.
std::vector<std::pair<int, int>> Runs(const QImage& Img, int Y, int W, QRgb Ground) {
  std::vector<std::pair<int, int>> R;
  int Start = -1;
  for (int x = 0; x <= W; ++x) {
    const bool In = x < W && Img.pixel(x, Y) != Ground;
    if (In && Start < 0) Start = x;
    if (!In && Start >= 0) {
      if (Start > 0 && x < W) R.push_back({Start, x});  // [Start, x); not the bar's frame
      Start = -1;
    }
  }
  return R;
}

}  // namespace

// The real program at the smallest size its window asks for and at 1920 x 1200: the
// menu bar's eleven buttons (a simulated model 5000) and the status bar's "Exit"
// drawn whole and apart, and each menu opening under its button as the pointer enters
// it; then "Exit" ends the program.
TEST(Screen, MenuBarAndStatusBarAtTheSmallestAndALargeSize) {
  if (!OnPath("xvfb-run") || !OnPath("xwd") || !OnPath("xwininfo") || !OnPath("xdotool") || !OnPath("xprop") ||
      !OnPath("convert"))
    GTEST_SKIP() << "xvfb-run, xwd, xwininfo, xdotool, xprop or convert is not installed";
  QTemporaryDir Work;
  ASSERT_TRUE(Work.isValid());
  // The menu buttons where the start-up lays them out (the first at 10, 100 wide,
  // "Help" 140 from the right end): the pointer enters each at its middle. Each
  // picture is taken once what it shows is there: the window at its new size with the
  // menu bar laid out for it (its eleven buttons), a menu's panel under its button.
  const String Script = String(R"SH(cd "$1" || exit 9
unset QT_QPA_PLATFORM
cp "$2" ./orva && cp -r "$(dirname "$2")/forms" ./forms
./orva >program.out 2>&1 &
P=$!
i=0
while [ $i -lt 300 ]; do
  xwininfo -root -tree 2>/dev/null | grep '"ORVA Simul"' >window.txt && break
  kill -0 $P 2>/dev/null || break
  sleep 0.1; i=$((i+1))
done
WID=$(awk '{print $1}' window.txt)
[ -n "$WID" ] || { echo "no window"; exit 0; }
# Colours of screen row Y from x 0 to W - 1, "x RRGGBB" a line.
screen_row() {  # screen_row Y W
  xwd -root -silent | convert xwd:- -crop "${2}x1+0+$1" +repage -depth 8 txt:- 2>/dev/null |
    sed -n 's/^\([0-9]*\),0: .* #\([0-9A-F]\{6\}\).*/\1 \2/p'
}
# The menu bar's buttons in a window W wide: runs of row 15 in another colour than
# the bar's (at x 4), but for the bar's frame at either end.
menu_buttons() {  # menu_buttons W
  screen_row 15 "$1" | awk -v w="$1" '{ c[$1] = $2 } END {
    bar = c[4]; n = 0; s = -1
    for (x = 0; x <= w; x++) { in_run = x < w && c[x] != bar
      if (in_run && s < 0) s = x
      if (!in_run && s >= 0) { if (s > 0 && x < w) n++; s = -1 } }
    print n }'
}
# A menu open under the button at X: most of the strip 40 to either side of X, 10
# below the bar, differs from the picture taken without menus (its panel), and the
# menu opened before, under the button at PREVIOUS, has closed (most of the strip under
# that button is as in that picture again).
strip_changed() {  # strip_changed PICTURE X
  convert "xwd:$1" -crop "81x1+$(($2 - 40))+40" +repage -depth 8 txt:- 2>/dev/null |
    sed -n 's/^\([0-9]*\),0: .* #\([0-9A-F]\{6\}\).*/\1 \2/p' |
    awk -v x0=$(($2 - 40)) 'NR == FNR { c[$1] = $2; next } c[$1 + x0] != $2 { n++ } END { exit !(n > 40) }' base_row40.txt -
}
menu_open() {  # menu_open X [PREVIOUS]
  xwd -root -silent >look.xwd && strip_changed look.xwd $1 && { [ -z "${2:-}" ] || ! strip_changed look.xwd $2; }
}
sleep 2
MIN=$(xprop -id $WID WM_NORMAL_HINTS | sed -n 's/.*minimum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p')
echo "min=$MIN"
n=0
for size in "$MIN" "1920 1200"; do
  n=$((n+1))
  set -- $size
  xdotool windowmove $WID 0 0 windowsize $WID $1 $2
  xdotool mousemove 600 $(($2 / 2))
  # The size taken and the menu bar laid out for it, within a minute.
  for i in $(seq 1 300); do
    SIZE=$(xwininfo -id $WID | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w" "h}')
    [ "$SIZE" = "$1 $2" ] && BUTTONS=$(menu_buttons $1) && [ "$BUTTONS" = 11 ] && break
    sleep 0.2
  done
  echo "size$n=$SIZE, $BUTTONS menu buttons after $i looks"
  sleep 0.8
  xwd -root -silent >base$n.xwd
  convert xwd:base$n.xwd -crop "${1}x1+0+40" +repage -depth 8 txt:- 2>/dev/null |
    sed -n 's/^\([0-9]*\),0: .* #\([0-9A-F]\{6\}\).*/\1 \2/p' >base_row40.txt
  k=0
  PREVIOUS=""
  for x in 60 165 270 375 480 585 695 805 915 1025 $(($1 - 90)); do
    k=$((k+1))
    # "Help" may be kept inside the window over the button before it: no look there.
    [ $k = 11 ] && PREVIOUS=""
    xdotool mousemove $x 15; sleep 0.2; xdotool mousemove $((x+1)) 16
    # The menu's panel shown (thirty looks at most: a wide panel kept inside the window
    # may still cover the button before); then a moment for it to be drawn whole.
    for i in $(seq 1 30); do menu_open $x $PREVIOUS && break; sleep 0.2; done
    echo "menu $k at $x: open after $i looks"
    PREVIOUS=$x
    sleep 0.3
    xwd -root -silent >menu${n}_$k.xwd
  done
  # Down into the open Help menu and out of it again: the menu closes.
  xdotool mousemove $(($1 - 90)) 50; sleep 0.3; xdotool mousemove 600 $(($2 / 2)); sleep 0.5
done
# "Exit", 50 pixels from the right end of the status bar.
xdotool mousemove $((1920 - 50)) $((1200 - 15)); sleep 0.3; xdotool click 1
i=0
while kill -0 $P 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done
kill -KILL $P 2>/dev/null
wait $P
echo "rc=$?"
)SH");
  const String Text = Run_Script(Work, "sizes.sh", Script, "1920x1200", "", 120);
  ASSERT_EQ(Text.find("xvfb-run failed"), String::npos) << Text;
  // The window asks the window manager for its minimum: 1335 x 730 (the designed menu
  // and status bars, see the window's own tests).
  ASSERT_NE(Text.find("min=1335 730"), String::npos) << Text;
  EXPECT_NE(Text.find("size1=1335 730,"), String::npos) << Text;
  EXPECT_NE(Text.find("size2=1920 1200,"), String::npos) << Text;
  EXPECT_NE(Text.find("rc=0"), String::npos) << Text;
  const int Sizes[2][2] = {{1335, 730}, {1920, 1200}};
  for (int n = 1; n <= 2; ++n) {
    const int W = Sizes[n - 1][0], H = Sizes[n - 1][1];
    SCOPED_TRACE(::testing::Message() << W << " x " << H);
    const QImage Base = ReadXwd(QDir(Work.path()).filePath(QString("base%1.xwd").arg(n))).copy(0, 0, W, H);
    ASSERT_FALSE(Base.isNull());
    Save_Picture_For_A_Look(Base, QString("orva_size%1.png").arg(n));
    // Menu bar: eleven buttons, each about 100 pixels wide, apart, inside the window.
    const QRgb Bar = Base.pixel(4, 15);
    const auto Buttons = Runs(Base, 15, W, Bar);
    ASSERT_EQ(Buttons.size(), 11u) << "menu buttons on the bar";
    for (const auto& [L, R] : Buttons) {
      EXPECT_GE(R - L, 95) << L;
      EXPECT_LE(R - L, 101) << L;
    }
    EXPECT_LE(Buttons.back().second, W - 39);  // "Help" 40 from the right end
    // Status bar: "Exit" (60 wide, 20 from the right end) apart from the read-outs.
    const QRgb Status = Base.pixel(W - 5, H - 15);
    const auto Items = Runs(Base, H - 15, W, Status);
    ASSERT_GE(Items.size(), 2u);
    EXPECT_GE(Items.back().first, W - 81);
    EXPECT_LE(Items.back().second, W - 19);
    EXPECT_GE(Items.back().second - Items.back().first, 55);
    EXPECT_LT(Items[Items.size() - 2].second, Items.back().first - 5) << "a read-out reaches Exit";
    // Each menu opens under its button: the strip under the button changes to the panel.
    for (std::size_t k = 1; k <= Buttons.size(); ++k) {
      const QImage Menu =
          ReadXwd(QDir(Work.path()).filePath(QString("menu%1_%2.xwd").arg(n).arg(k))).copy(0, 0, W, H);
      ASSERT_FALSE(Menu.isNull()) << k;
      const auto [L, R] = Buttons[k - 1];
      const QRect Under(L + 2, 32, R - L - 4, 30);
      EXPECT_GT(Changed_Pixels(Base, Menu, Under), Under.width() * Under.height() / 2)
          << "the menu of the button at " << L << " did not open under it";
      if (k == 8 || k == Buttons.size()) Save_Picture_For_A_Look(Menu, QString("orva_size%1_menu%2.png").arg(n).arg(k));
    }
  }
}

// Two recordings "x.BDD" and "x.bdd" (names the readers resolve without regard to
// case) in the folder the file panel opens at first (the home folder, HOME set for the
// run), listed in File > "Get data file", "x.bdd" on the second row; then "x.bdd"
// becomes a FIFO, and the operator clicks it: the preview opens the FIFO itself (the
// name the readers open, base name and ".bdd"). Opening it would wait for a writer for
// ever; the preview refuses it and logs it, the program answers the click (the log
// line comes) and ends at once on SIGTERM (a program stuck in an open would see
// neither: no log line, killed: status 137), and the FIFO and its twin are left alone.
// Each step waits for what the screen shows (a minute at most): the menu's "Get data
// file" button, the file list's second row.
TEST(Screen, FifoTwinClickedInTheFilePanelLeavesTheProgramAnswering) {
  if (!OnPath("xvfb-run") || !OnPath("xwininfo") || !OnPath("xdotool") || !OnPath("import"))
    GTEST_SKIP() << "xvfb-run, xwininfo, xdotool or import (ImageMagick) is not installed";
  QTemporaryDir Work;
  ASSERT_TRUE(Work.isValid());
  // Places from the form: "File" (10, 4, 100 x 22) on the menu bar, "Get data file"
  // (166 x 22) 10 in and 10 down in its menu at 10, 30; the get-file panel at 452,
  // 252, its file list 360 into it, its rows 18 high (looked for from 30 below the
  // panel's top, where the layout puts them). A button's face
  // starts at its light top-left border (D0D2E0) and ends at its dark bottom-right one
  // (50657D); the list's rows are white (FFFFFF) with dark text.
  const String Script = String(R"SH(cd "$1" || exit 9
unset QT_QPA_PLATFORM
cp "$2" ./orva && cp -r "$(dirname "$2")/forms" ./forms
mkdir home && printf 'BINORVA' >home/x.BDD && printf 'BINORVA' >home/x.bdd
HOME="$1/home" ./orva >program.out 2>&1 &
P=$!
i=0
while [ $i -lt 300 ]; do
  xwininfo -root -tree 2>/dev/null | grep '"ORVA Simul"' >window.txt && break
  kill -0 $P 2>/dev/null || break
  sleep 0.1; i=$((i+1))
done
if ! [ -s window.txt ] && grep -q 'could not connect to display' program.out 2>/dev/null; then exit 3; fi
set -- $(sed -n 's/.*"ORVA Simul".* \([0-9]*\)x\([0-9]*\)+-*[0-9]*+-*[0-9]* *+\(-*[0-9]*\)+\(-*[0-9]*\).*/\1 \2 \3 \4/p' window.txt)
OX=$3 OY=$4
# The colours of screen row Y from X0, W pixels: "x RRGGBB" lines.
row() { import -window root -crop "${3}x1+$2+$1" -depth 8 txt:- 2>/dev/null | sed -n 's/^\([0-9]*\),0: .* #\([0-9A-F]\{6\}\).*/\1 \2/p'; }
# Runs its arguments every 0.2 s until they succeed, a minute at most.
wait_until() { n=0; while [ $n -lt 300 ]; do "$@" && return 0; sleep 0.2; n=$((n+1)); done; return 1; }
# The pointer onto "File" (moved, so that the window sees it come) and its menu open:
# a button face of 150 pixels or more across the row through "Get data file".
file_menu_open() {
  xdotool mousemove $((OX + 60)) $((OY + 15)) mousemove $((OX + 62)) $((OY + 16))
  sleep 0.2
  row $((OY + 51)) $((OX + 10)) 190 | awk '$2 == "D0D2E0" && !b { s = $1; b = 1 } $2 == "50657D" && b { if ($1 - s >= 150) f = 1; b = 0 } END { exit !f }'
}
# The file list's second row shown: in a strip of the list 100 wide and 110 high, the
# second run of screen rows that are mostly white with dark text, and under it the
# list's empty white (20 rows white from edge to edge: the plot the panel opens over
# has a grid line through the strip and a noisy curve that can look like two rows);
# ROW2 its middle (the panel's place follows the window's layout, so the row is looked
# for, not assumed).
second_row_listed() {
  ROW2=$(import -window root -crop "100x110+$((OX + 452 + 360))+$((OY + 282))" +repage -depth 8 txt:- 2>/dev/null |
    awk 'NR > 1 { split($1, P, /[,:]/); y = P[2]
                  if (match($0, /#[0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F]/)) {
                    c = substr($0, RSTART + 1, 6)
                    if (c == "FFFFFF") w[y]++; else if (substr(c, 1, 1) ~ /[0-7]/ && substr(c, 3, 1) ~ /[0-7]/) d[y]++ } }
         END { g = 0; p = 0
               for (y = 0; y < 110; y++) { t = (w[y] >= 50 && d[y] >= 1)
                 if (t && !p) { g++; if (g == 2) s = y }
                 if (!t && p && g == 2) { e = y; break }
                 p = t }
               if (!e) exit 1
               for (y = e + 2; y < e + 22; y++) if (w[y] < 100) exit 1
               print int((s + e) / 2); exit 0 }') && [ -n "$ROW2" ] && ROW2=$((OY + 282 + ROW2))
}
# The same row found on two looks apart: the panel standing, not a frame of the plot.
second_row_steady() { second_row_listed && R=$ROW2 && sleep 0.3 && second_row_listed && [ "$R" = "$ROW2" ]; }
logged() { grep -q 'is not a regular file' Error_Log.txt 2>/dev/null; }
wait_until file_menu_open || echo "the File menu did not open"
xdotool mousemove $((OX + 103)) $((OY + 51)) click 1
wait_until second_row_steady || echo "the file list did not show two files"
rm home/x.bdd && mkfifo home/x.bdd
xdotool mousemove $((OX + 452 + 360 + 20)) ${ROW2:-$((OY + 252 + 76 + 27))} click 1
wait_until logged && echo "answered the click"
kill -TERM $P 2>/dev/null
i=0
while kill -0 $P 2>/dev/null && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done
kill -KILL $P 2>/dev/null
wait $P
echo "rc=$?"
sed 's/^/log: /' Error_Log.txt 2>/dev/null
[ -p home/x.bdd ] && [ "$(cat home/x.BDD)" = BINORVA ] && echo "fifo left alone"
)SH");
  const String Text = Run_Script(Work, "fifo.sh", Script, "1920x1200", "", 400);
  EXPECT_EQ(Text.find("the File menu did not open"), String::npos) << Text;
  EXPECT_EQ(Text.find("the file list did not show two files"), String::npos) << Text;
  EXPECT_NE(Text.find("answered the click"), String::npos) << "no refusal logged: the program hangs or the click missed\n"
                                                             << Text;
  EXPECT_NE(Text.find("rc=0"), String::npos) << Text;
  EXPECT_NE(Text.find("fifo left alone"), String::npos) << Text;
  EXPECT_NE(Text.find("/home/x.bdd is not a regular file"), String::npos) << "the click did not reach the FIFO\n" << Text;
}
