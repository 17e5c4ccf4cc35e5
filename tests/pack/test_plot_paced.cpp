// Curves at the screen's pace: a plot draws its changed curves once before its image is
// shown or read, however many updates came in between. What it then shows must be,
// pixel for pixel, what drawing after every update leaves, for every kind of plot:
// curves replaced by each profile (with their cursor marks, one curve or several
// crossing each other), curves piling up (persistence), and plots on which others
// draw a column per profile (the time-space sweeps and the time trace).
//
// Each case runs the same script of N profiles on two plots laid out alike: one is
// read (hence drawn) after every profile, the other only at the end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QColor>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pack/Kel_Plot.h"
#include "test_ny_support.h"

std::unique_ptr<TKel_Plot> Plot_Test_Mapping_Plot();

namespace {

constexpr int Profiles = 9;
constexpr int Points = 400;

// Profile k: a sine of 300 (half the 620 range) with gate-to-gate noise, shifted
// with k so that successive curves cross each other and the grid.
std::vector<double> Profile(int k, double Shift = 0) {
  std::vector<double> Y(Points);
  unsigned Seed = 17u * static_cast<unsigned>(k) + 3u;
  for (int i = 0; i < Points; ++i) {
    Seed = Seed * 1664525u + 1013904223u;
    const double Noise = (static_cast<double>(Seed >> 24) / 255.0 - 0.5) * 60;
    Y[static_cast<std::size_t>(i)] = 310 + Shift + 250 * std::sin(0.02 * i + 0.7 * k) + Noise;
  }
  return Y;
}

std::vector<double> Depths() {
  std::vector<double> X(Points);
  for (int i = 0; i < Points; ++i) X[static_cast<std::size_t>(i)] = 2.5 * i + 30;
  return X;
}

using TScript = std::function<void(TKel_Plot&, int Profile)>;

// The picture after the script's profiles, the plot read after every profile or
// only at the end.
QImage Run_Profiles(const std::function<void(TKel_Plot&)>& Set_Up, const TScript& Step, bool Every_Profile) {
  auto P = Plot_Test_Mapping_Plot();
  Set_Up(*P);
  for (int k = 1; k <= Profiles; ++k) {
    Step(*P, k);
    if (Every_Profile) P->Image();
  }
  return P->Image().copy();
}

struct Plot_Kind {
  const char* Name;
  std::function<void(TKel_Plot&)> Set_Up;
  TScript Step;
};

void One_Curve_Two_Cursors(TKel_Plot& P) {
  P.Plot_Initialize(Depths(), Points, 1, clYellow);
  P.Add_New_Cursor(1, 100, 8, clRed);
  P.Add_New_Cursor(1, 300, 8, clLime);
}

void Three_Curves(TKel_Plot& P) {
  const TColor Colors[] = {clYellow, clAqua, clFuchsia};
  for (int c = 1; c <= 3; ++c) P.Plot_Initialize(Depths(), Points, c, Colors[c - 1]);
  P.Add_New_Cursor(1, 120, 8, clRed);
  P.Add_New_Cursor(3, 260, 6, clLime);
}

void Update_Three(TKel_Plot& P, int k) {
  for (int c = 1; c <= 3; ++c) P.Update_Curve_And_Cursor(Profile(k, 40.0 * (c - 2)), c);
}

// A sweep's column per profile, drawn on the plot by others as the colour history
// and the time trace do: a vertical line at column 60 + 7k, and a segment of the
// trace from the last profile's point to this one's.
TColor Sweep_Colour(int k) { return static_cast<TColor>((25 * k) | ((200 - 10 * k) << 8) | (90 << 16)); }

void Sweep_Column(TKel_Plot& P, int k) {
  TCanvas* C = P.Canvas();
  Kel_Plot::Solid_Pen(C, Sweep_Colour(k));
  C->MoveTo(60 + 7 * k, 300);
  C->LineTo(60 + 7 * k, 100);
  Kel_Plot::Solid_Pen(C, clWhite);
  C->MoveTo(60 + 7 * (k - 1), 200 + 9 * ((k - 1) % 3));
  C->LineTo(60 + 7 * k, 200 + 9 * (k % 3));
}

std::vector<Plot_Kind> Kinds() {
  return {
      {"one curve replaced by each profile, two cursors", One_Curve_Two_Cursors,
       [](TKel_Plot& P, int k) { P.Update_Curve_And_Cursor(Profile(k), 1); }},
      {"three crossing curves, cursors on two of them", Three_Curves, Update_Three},
      {"a cursor moved between profiles", One_Curve_Two_Cursors,
       [](TKel_Plot& P, int k) {
         P.Update_Curve_And_Cursor(Profile(k), 1);
         P.Move_Cursor_At_Gate(2, 40 * k);
         if (k == 5) P.Erase_Curve(1);
       }},
      {"persistence: every profile's curve stays",
       [](TKel_Plot& P) {
         P.SetPersistence(true);
         One_Curve_Two_Cursors(P);
       },
       [](TKel_Plot& P, int k) { P.Update_Curve_And_Cursor(Profile(k), 1); }},
      {"a sweep drawn by others beside the curve", One_Curve_Two_Cursors,
       [](TKel_Plot& P, int k) {
         P.Update_Curve_And_Cursor(Profile(k), 1);
         Sweep_Column(P, k);
       }},
  };
}

TEST(KelPlotPaced, EachKindShowsWhatDrawingEveryProfileShows) {
  for (const Plot_Kind& K : Kinds()) {
    const QImage Every = Run_Profiles(K.Set_Up, K.Step, true);
    const QImage Paced = Run_Profiles(K.Set_Up, K.Step, false);
    EXPECT_EQ(Every, Paced) << K.Name;
  }
}

// Handles the events for Ms milliseconds, the copies to the screen among them.
void Pump(int Ms) {
  QElapsedTimer T;
  T.start();
  while (T.elapsed() < Ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// What reaches the screen is the image: each kind's plot, shown while its profiles
// come with the events handled between them (some sooner than the screen's interval,
// some later), shows on the screen, pixel for pixel, what its image holds.
TEST(KelPlotPaced, TheScreenShowsTheImageOfEachKind) {
  std::vector<Plot_Kind> All = Kinds();
  // A flat curve that climbs the plot: each profile's curve lies away from the last.
  All.push_back({"a flat curve climbing from profile to profile", One_Curve_Two_Cursors, [](TKel_Plot& P, int k) {
                   std::vector<double> Y = Profile(k);
                   for (double& y : Y) y = 60 + 55 * k + 0.05 * (y - 310);
                   P.Update_Curve_And_Cursor(Y, 1);
                 }});
  for (const Plot_Kind& K : All) {
    auto P = Plot_Test_Mapping_Plot();
    P->Widget()->raise();
    K.Set_Up(*P);
    Pump(30);
    for (int k = 1; k <= Profiles; ++k) {
      K.Step(*P, k);
      Pump(k % 2 ? 3 : 25);
    }
    // The last copy may come late on a busy machine: the screen is looked at after
    // each screen interval until it shows the image, 1000 intervals at most.
    int Differ = -1;
    for (int Look = 0; Look < 1000 && Differ != 0; ++Look) {
      Pump(60);
      const QImage Image = P->Image().copy();
      const QPoint At = P->Widget()->mapToGlobal(QPoint(0, 0));
      const QImage Screen =
          QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
      const QImage Shown = Screen.copy(QRect(At, Image.size()));
      ASSERT_EQ(Shown.size(), Image.size()) << K.Name;
      Differ = 0;
      for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) Differ += Shown.pixel(x, y) != Image.pixel(x, y);
    }
    EXPECT_EQ(Differ, 0) << K.Name;
  }
}

// An update only notes the change; the plot draws when its image is next wanted.
TEST(KelPlotPaced, AnUpdateWaitsForTheNextShow) {
  auto P = Plot_Test_Mapping_Plot();
  One_Curve_Two_Cursors(*P);
  P->Image();
  EXPECT_FALSE(P->DrawingDeferred());
  P->Update_Curve_And_Cursor(Profile(1), 1);
  EXPECT_TRUE(P->DrawingDeferred());
  P->Image();
  EXPECT_FALSE(P->DrawingDeferred());
}

// Erasing is exact: after many profiles a plot whose curves are replaced is, bit for
// bit, a fresh plot on which only the last profile's step was done (curves crossing
// each other and their cursor marks, a mark moved on its own, a curve erased and
// plotted again on the way).
TEST(KelPlotPaced, ManyProfilesLeaveWhatTheLastOneAloneLeaves) {
  const std::vector<Plot_Kind> K = Kinds();
  for (std::size_t k = 0; k < 3; ++k)
    for (bool Every : {true, false}) {
      const QImage Many = Run_Profiles(K[k].Set_Up, K[k].Step, Every);
      auto Fresh = Plot_Test_Mapping_Plot();
      K[k].Set_Up(*Fresh);
      K[k].Step(*Fresh, Profiles);
      EXPECT_EQ(Many, Fresh->Image()) << K[k].Name << " " << Every;
    }
}

// Plots that accumulate keep every profile: each persisted curve and each column of
// the sweep is on the picture drawn at the end only (a later curve may cut through
// a column and the grid is drawn over it: half of its pixels).
TEST(KelPlotPaced, AccumulatingPlotsKeepEveryProfile) {
  const std::vector<Plot_Kind> K = Kinds();
  const QImage Piled = Run_Profiles(K[3].Set_Up, K[3].Step, false);
  auto Probe = Plot_Test_Mapping_Plot();
  Probe->Plot_Initialize(Depths(), Points, 1, clYellow);
  const QRgb Yellow = ColorToQRgb(clYellow);
  for (int k = 1; k <= Profiles; ++k) {
    Probe->Update_Curve_And_Cursor(Profile(k), 1);
    int On_Curve = 0;  // of the points of profile k, those still yellow
    for (int i = 1; i <= Points; ++i) {
      const TPoint& Pt = Probe->XY_Curves[1].XY_Pixels[i];
      if (Piled.pixel(Pt.X, Pt.Y) == Yellow) ++On_Curve;
    }
    EXPECT_GT(On_Curve, Points / 4) << k;
  }
  const QImage Swept = Run_Profiles(K[4].Set_Up, K[4].Step, false);
  for (int k = 1; k <= Profiles; ++k) {
    int In_Colour = 0;
    for (int y = 101; y <= 300; ++y)
      if (Swept.pixel(60 + 7 * k, y) == ColorToQRgb(Sweep_Colour(k))) ++In_Colour;
    EXPECT_GT(In_Colour, 100) << k;
  }
}

// Others draw on a plot (the time trace, a sweep) while its curves are shown: what they
// drew ends the plot's log of the pixels under its curves, so the next drawing of the
// curves erases them from the background, and draws the grid lines they covered over
// their lines again. Expected pixels, derived here from the mapping (column =
// nearest(x / 2) + 51, row = 325 - nearest(y / 2)) and the grid's places: a flat curve
// at 360 lies on row 145, at 220 on row 215, at 140 on row 255, all over columns
// 66..565. Others draw in fuchsia a row (200, columns 100..499) and a column (300,
// rows 40..299). After the last show, along those lines: the last curve's row in its
// colour, the crossings with the grid in the axis colour, the rows of the curves
// replaced in the ground colour (erased with whatever lay over or under them there),
// everything else fuchsia.
TEST(KelPlotPaced, GridComesBackOverWhatOthersDrewAndReplacedCurvesGo) {
  enum TAct { Show, Others_Row, Others_Column };
  struct TCase {
    const char* Name;
    std::vector<std::function<void(TKel_Plot&)>> Script;
    std::vector<int> Replaced_Rows;
  };
  const TColor Others = clFuchsia;
  constexpr int Row = 200, Column = 300, Last_Row = 255;
  const auto Update = [](double V) {
    return [V](TKel_Plot& P) { P.Update_Curve_And_Cursor(std::vector<double>(Points, V), 1); };
  };
  const auto Act = [Others](TAct A) {
    return [A, Others](TKel_Plot& P) {
      if (A == Show) {
        P.Image();
        return;
      }
      TCanvas* C = P.Canvas();
      Kel_Plot::Solid_Pen(C, Others);
      if (A == Others_Row) {
        C->MoveTo(100, Row);
        C->LineTo(500, Row);
      } else {
        C->MoveTo(Column, 40);
        C->LineTo(Column, 300);
      }
    };
  };
  const std::vector<TCase> Cases = {
      {"others draw between two shows, then a profile comes",
       {Update(360), Act(Show), Act(Others_Row), Act(Others_Column), Update(140), Act(Show)},
       {145}},
      // The canvas handed to others draws the held-back profile first: the second
      // profile is drawn between the two drawings of others, its log ended by the
      // second, its row crossing the column drawn before it.
      {"others draw before and after a profile, one show for two profiles",
       {Update(360), Act(Show), Act(Others_Column), Update(220), Act(Others_Row), Update(140), Act(Show)},
       {145, 215}},
  };
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.Name);
    auto P = Plot_Test_Mapping_Plot();
    P->Plot_Initialize(Depths(), Points, 1, clYellow);
    for (const auto& Step : K.Script) Step(*P);
    const QImage Shown = P->Image().copy();
    ASSERT_EQ(P->XY_Curves[1].XY_Pixels[1].Y, Last_Row);
    ASSERT_EQ(P->XY_Curves[1].XY_Pixels[1].X, 66);
    ASSERT_EQ(P->XY_Curves[1].XY_Pixels[Points].X, 565);
    auto On_Grid_Column = [&](int X) {
      for (int i = 1; i <= P->NTics_X(); ++i)
        if (P->X_Grid(i) == X) return true;
      return false;
    };
    auto On_Grid_Row = [&](int Y) {
      for (int i = 1; i <= P->NTics_Y(); ++i)
        if (P->Y_Grid(i) == Y) return true;
      return false;
    };
    ASSERT_FALSE(On_Grid_Row(Row) || On_Grid_Row(Last_Row) || On_Grid_Column(Column));
    auto Replaced = [&](int Y) { return std::find(K.Replaced_Rows.begin(), K.Replaced_Rows.end(), Y) != K.Replaced_Rows.end(); };
    for (int Y : K.Replaced_Rows) ASSERT_FALSE(On_Grid_Row(Y)) << Y;
    auto Expected = [&](int X, int Y) {
      if (Y == Last_Row) return clYellow;
      if (On_Grid_Column(X) || On_Grid_Row(Y)) return P->Color_Axe();
      if (Replaced(Y)) return P->Color_Ground();
      return Others;
    };
    int Crossings = 0, Wrong = 0;
    String First_Wrong;
    auto Check = [&](int X, int Y) {
      Crossings += On_Grid_Column(X) || On_Grid_Row(Y);
      if (Shown.pixel(X, Y) == ColorToQRgb(Expected(X, Y))) return;
      if (Wrong++ == 0)
        First_Wrong = "(" + std::to_string(X) + ", " + std::to_string(Y) + ") is " +
                      QColor(Shown.pixel(X, Y)).name().toStdString() + ", expected " +
                      QColor(ColorToQRgb(Expected(X, Y))).name().toStdString();
    };
    for (int X = 100; X < 500; ++X) Check(X, Row);
    for (int Y = 40; Y < 300; ++Y) Check(Column, Y);
    EXPECT_GE(Crossings, 4) << "the others' lines cross too few grid lines to show anything";
    EXPECT_EQ(Wrong, 0) << Wrong << " pixels along the others' lines are wrong; the first: " << First_Wrong;
  }
}

}  // namespace
