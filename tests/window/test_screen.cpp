// The operator window: built from its form description, and the real program started
// on a virtual X server, its window checked, then ended as a session would end it.
#include <gtest/gtest.h>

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
#include <vector>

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
# The live display: three pictures of the screen a second apart.
if [ $found = 1 ] && command -v xwd >/dev/null 2>&1; then
  for n in 1 2 3; do sleep 1; xwd -root -silent >shot$n.xwd; done
fi
# The configuration as the start-up left it goes aside: the one found at the end
# was written by the shut-down.
for f in ORVACFG_*; do [ -f "$f" ] && stat -c 'start: %n %s' "$f" && mv "$f" "start_$f"; done
kill -TERM $P 2>/dev/null
wait $P
echo "rc=$?"
sed 's/^/out: /' program.out
ls | sed 's/^/file: /'
for f in ORVACFG_* DADOR_Probes.bin; do [ -f "$f" ] && stat -c 'size: %n %s' "$f"; done
)");
  const String ScriptFile = QDir(Work.path()).filePath("run.sh").toStdString();
  std::ofstream(ScriptFile) << Script;
  const String Result = QDir(Work.path()).filePath("result.txt").toStdString();
  const String Cmd = "xvfb-run -a -s '-screen 0 2100x1300x24' sh '" + ScriptFile + "' '" + Work.path().toStdString() +
                     "' '" + ORVA_BINARY + "' >'" + Result + "' 2>&1";
  ASSERT_EQ(std::system(Cmd.c_str()), 0) << "xvfb-run failed";
  std::stringstream Out;
  Out << std::ifstream(Result).rdbuf();
  const String Text = Out.str();
  EXPECT_NE(Text.find("found=1"), String::npos) << Text;
  // The window takes the place the new configuration gives it: top-left (50, 50), the
  // designed client area 1672 x 911 less 100 in width and 50 in height (no frame
  // without a window manager).
  if (OnPath("xwininfo")) {
    EXPECT_NE(Text.find("1572x861+50+50"), String::npos) << Text;
  }
  EXPECT_NE(Text.find("rc=0"), String::npos) << Text;
  EXPECT_EQ(Text.find("out: orva:"), String::npos) << Text;  // no error of the program's own
  // Without an instrument the start-up runs a simulated model 5000: the window says so,
  // and the configuration file and the probe database are created beside the program.
  if (OnPath("xwininfo")) {
    EXPECT_NE(Text.find("\"ORVA Simul\""), String::npos) << Text;
  }
  EXPECT_NE(Text.find("file: ORVACFG_KEL5000__7021.BIN"), String::npos) << Text;
  EXPECT_NE(Text.find("file: DADOR_Probes.bin"), String::npos) << Text;
  // Sizes: the configuration of a model 5000 (16 channels, 2048 gain cells) and the
  // probe database of 32 probes of 80 bytes.
  EXPECT_NE(Text.find("start: ORVACFG_KEL5000__7021.BIN 500748"), String::npos) << Text;
  EXPECT_NE(Text.find("size: DADOR_Probes.bin 2560"), String::npos) << Text;
  // The start-up's file was put aside: the shut-down wrote the configuration again.
  EXPECT_NE(Text.find("size: ORVACFG_KEL5000__7021.BIN 500748"), String::npos) << Text;

  // The live display: the plot area between the menu bar and the status bar shows
  // the simulated profiles, which change from one picture to the next while the
  // plot's frame and grid stay.
  if (!OnPath("xwd") || !OnPath("xwininfo")) return;
  const QRegularExpressionMatch Where =
      QRegularExpression(R"("ORVA Simul".*\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))")
          .match(QString::fromStdString(Text));
  ASSERT_TRUE(Where.hasMatch()) << Text;
  const int W = Where.captured(1).toInt(), H = Where.captured(2).toInt();
  const int X0 = Where.captured(3).toInt(), Y0 = Where.captured(4).toInt();
  ASSERT_GT(W, 100);
  ASSERT_GT(H, 100);
  std::vector<QImage> Shots;
  for (int n = 1; n <= 3; ++n) {
    QImage Img = ReadXwd(QDir(Work.path()).filePath(QString("shot%1.xwd").arg(n)));
    ASSERT_FALSE(Img.isNull()) << "shot " << n;
    Shots.push_back(Img.copy(X0, Y0, W, H));
  }
  Shots.back().save("/tmp/orva_live.png");
  // Plot area: below the menu bar (30 pixels), above the status bar (30 pixels).
  const QRect Area(10, 40, W - 20, H - 80);
  // The ground is the commonest colour; frame, grid, scales and curves are drawn on it.
  std::map<QRgb, long> Count;
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x) ++Count[Shots[0].pixel(x, y)];
  QRgb Ground = 0;
  for (const auto& [Colour, N] : Count)
    if (N > Count[Ground]) Ground = Colour;
  long Drawn = 0, Changed = 0;
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x) {
      if (Shots[0].pixel(x, y) != Ground) ++Drawn;
      if (Shots[0].pixel(x, y) != Shots[1].pixel(x, y) || Shots[1].pixel(x, y) != Shots[2].pixel(x, y)) ++Changed;
    }
  EXPECT_GT(Drawn, 1000) << "the plot area is empty";
  EXPECT_GT(Changed, 50) << "the curves do not move";
}
