// Panels of the real operator window laid out so that their texts show whole: the
// store's progress, the extraction's depth read-out, the recorder bar and its review
// inside the window at its smallest size.
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>
#include <cmath>
#include <algorithm>
#include <functional>
#include <vector>

#include "files/Disk.h"
#include "pack/Kel_Plot.h"
#include "tests/pack/contrast_ratio.h"
#include "pack/Ny_Sliding_Bar.h"
#include "state/Panels.h"
#include "window/Affi_Kel.h"
#include "window/Affi_Kel_Refresh_Menus.h"
#include "tests/kept_values.h"
#include "window/Panel_Placement.h"
#include "window_panel_fixture.h"

using namespace Orva_Data;

namespace {

class Covered_Panels : public Window_Panel_Test {
 protected:
  void Set_On(const char* Name, bool On) { Btn(Name)->SetStatus(On ? Btn_On : Btn_Off); }
  // Width in pixels of Text in the label's own font, as the screen draws it.
  int Text_Width(TLabel* L, const String& Text) {
    return QFontMetrics(L->Widget()->font()).horizontalAdvance(QString::fromStdString(Text));
  }
  // The label shows Text whole inside its panel.
  void Expect_Whole(const char* Label, const char* Panel, const String& Text) {
    auto* L = Get<TLabel>(Label);
    TControl* P = Get(Panel);
    ASSERT_TRUE(L && P);
    EXPECT_EQ(L->Caption(), Text);
    EXPECT_GE(L->Width(), Text_Width(L, Text)) << Text;
    EXPECT_GE(L->Left(), 0);
    EXPECT_LE(L->Left() + L->Width(), P->Width()) << Text;
  }
};

}  // namespace

// The store's progress: the label takes the text's width, the wait panel 3/2 of it
// with the label a quarter in, so the percentage at the end shows.
TEST_F(Covered_Panels, StoreProgressShowsItsPercentage) {
  for (const String& Text : {String("Recording ..."), String("Recording the ASCII and/or the binary file 7 %"),
                            String("Recording the ASCII and/or the binary file 100 %")}) {
    SCOPED_TRACE(Text);
    Disk::Links.Show_Progress(Text);
    Expect_Whole("Lbl_Pnl_Wait_Info", "Pnl_Wait_Info", Text);
    auto* L = Get<TLabel>("Lbl_Pnl_Wait_Info");
    EXPECT_EQ(Get("Pnl_Wait_Info")->Width(), L->Width() * 3 / 2);
    EXPECT_EQ(L->Left(), L->Width() / 4);
  }
}

// The extraction's depth range, first and last gate in mm with one decimal, shows
// whole however long the depths are: the panel widens for it.
TEST_F(Covered_Panels, ExtractionDepthRangeShowsWhole) {
  Nb_Gates = 100;
  Skip_Gate = 0;
  Get("Pnl_Extract_Data_From_File")->SetVisible(true);
  struct TCase {
    int First, Last;
  };
  for (const TCase& C : {TCase{1, 2}, TCase{1, 100}, TCase{3, 90}}) {
    Flt_First_Gate = C.First;
    Flt_Last_Gate = C.Last;
    Affi_Kel::Update_Button_Value();
    const String Text = Get<TLabel>("Lbl_Extract_Gate_mm")->Caption();
    SCOPED_TRACE(Text);
    ASSERT_EQ(Text.rfind("(from ", 0), 0u);
    ASSERT_EQ(Text.substr(Text.size() - 3), "mm)");
    Expect_Whole("Lbl_Extract_Gate_mm", "Pnl_Extract_Data_From_File", Text);
  }
  // A long range, the deepest gates of a slow sound speed far away.
  Get<TLabel>("Lbl_Extract_Gate_mm")->SetCaption("(from 1234.5mm to 11234.5mm)");
  Affi_Kel::Update_Button_Value();
  const String Text = Get<TLabel>("Lbl_Extract_Gate_mm")->Caption();
  Expect_Whole("Lbl_Extract_Gate_mm", "Pnl_Extract_Data_From_File", Text);
}

// The recorder bar laid out at the window's smallest client size (1335 x 730) from
// wherever it was left: the review's buttons, "Clear and restart" included, and its
// sliding bar inside the window.
TEST_F(Covered_Panels, RecorderBarInsideTheSmallestWindow) {
  Form->SetClientWidth(1335);
  Form->SetClientHeight(730);
  ASSERT_EQ(Form->ClientWidth(), 1335);
  ASSERT_EQ(Form->ClientHeight(), 730);
  auto* Bar = Get<TNy_Panel>("Pnl_Recorder");
  ASSERT_NE(Bar, nullptr);
  struct TCase {
    int Left, Top;
  };
  // Near the right edge (the place a larger window gave it), near the bottom, inside.
  for (const TCase& C : {TCase{1100, 40}, TCase{1300, 700}, TCase{200, 100}}) {
    SCOPED_TRACE(::testing::Message() << C.Left << "," << C.Top);
    Bar->SetBounds(C.Left, C.Top, 100, 40);
    Affi_Kel::Init_Pnl_Recorder("Resume", "", "Do store", "Clear and restart", "");
    EXPECT_LE(Bar->Left() + Bar->Width(), 1335);
    EXPECT_LE(Bar->Top() + Bar->Height(), 730);
    TControl* Clear = Get("Btn_Recorder_ClearAll");
    EXPECT_LE(Bar->Left() + Clear->Left() + Clear->Width(), 1335);
    if (C.Left == 200) {
      EXPECT_EQ(Bar->Left(), 200);  // a bar that fits stays where it is
      EXPECT_EQ(Bar->Top(), 100);
    }
    // The review makes the bar taller: it stays above the window's bottom edge.
    Bar->SetHeight(120);
    Panels::Keep_Whole_In_Window(Bar);
    EXPECT_LE(Bar->Top() + Bar->Height(), 730);
    EXPECT_GE(Bar->Top(), 0);
  }
}

namespace {

// Calls Visit on every control under Root, depth first.
void For_Each_Control(TWinControl* Root, const std::function<void(TControl*)>& Visit) {
  for (int i = 0; i < Root->ControlCount(); ++i) {
    TControl* C = Root->Controls(i);
    Visit(C);
    if (auto* W = dynamic_cast<TWinControl*>(C)) For_Each_Control(W, Visit);
  }
}

// Width in pixels of a caption drawn at Height pixels in Font, as the screen draws it.
int Caption_Width(TFont* Font, int Height, const String& Text) {
  QFont F = Font->ToQFont();
  F.setPixelSize(std::abs(Height));
  return QFontMetrics(F).horizontalAdvance(QString::fromStdString(Text));
}

// Pixels of Colour in the rectangle of a control's retained image.
int Count_Colour(TCustomControl* C, TColor Colour, const TRect& R) {
  int N = 0;
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x)
      if (C->Canvas()->Pixel(x, y) == Colour) ++N;
  return N;
}

}  // namespace

// The playback's step buttons (rewind, one back, one forward, to the end) carry no
// caption: each shows its own 16-pixel arrow picture (light grey #E8E8E8) on its face.
TEST_F(Covered_Panels, PlaybackStepButtonsShowArrowPictures) {
  Form->Show();
  Get("Pnl_Cinema_Setup")->SetVisible(true);
  Get("Pnl_Cinema_Step_Setup")->SetVisible(true);
  std::vector<String> Names;
  for (const char* N : {"Btn_Cinema_Rewind", "Btn_Cinema_Step_Minus", "Btn_Cinema_Step_Plus", "Btn_Cinema_To_End"}) {
    SCOPED_TRACE(N);
    TNy_Button* B = Btn(N);
    ASSERT_NE(B, nullptr);
    EXPECT_TRUE(B->Image_Visible());
    TBitmap Picture;
    ASSERT_TRUE(Ny_Load_Picture(B->Image_Name_Off(), Picture));
    EXPECT_EQ(Picture.Width(), B->Image_Size());
    EXPECT_EQ(B->Image_Name_On(), B->Image_Name_Off());
    Names.push_back(B->Image_Name_Off());
    B->Repaint();
    const TColor Arrow = 0xE8E8E8;
    EXPECT_GT(Count_Colour(B, Arrow, TRect(0, 0, B->Width(), B->Height())), 20) << "no arrow on the face";
  }
  std::sort(Names.begin(), Names.end());
  EXPECT_EQ(std::unique(Names.begin(), Names.end()), Names.end()) << "two buttons share a picture";
}

// The step slider shows its text (yellow, above its cursor) while dragged (the speed
// as "¦+++") and after its release (the profile number), inside its panel and clear of
// the step buttons below it.
TEST_F(Covered_Panels, StepSliderShowsItsText) {
  Form->Show();
  Get("Pnl_Cinema_Setup")->SetVisible(true);
  Get("Pnl_Cinema_Step_Setup")->SetVisible(true);
  auto* S = Get<TNy_Sliding_Bar>("Sliding_Bar_Cinema_Step");
  ASSERT_NE(S, nullptr);
  const TColor Yellow = 0x00FFFF;
  auto Text_Pixels = [&] {
    S->Repaint();
    return Count_Colour(S, Yellow, TRect(0, 0, S->Width(), S->Height()));
  };
  No_Profile = 1234;
  S->SetCursor1_Position(800);
  S->On_Cursor1_Movement(S);
  EXPECT_EQ(S->Cursor1_Txt(), "\u00A6++++++");
  EXPECT_GT(Text_Pixels(), 10) << "no text while dragged";
  Set_On("Btn_Cinema_Step_Unit_Profile", true);
  S->OnNew_Cursor1_Position(S);
  EXPECT_EQ(S->Cursor1_Txt(), "1234");
  EXPECT_GT(Text_Pixels(), 10) << "no text after the release";
  TControl* P = Get("Pnl_Cinema_Step_Setup");
  EXPECT_LE(S->Left() + S->Width(), P->Width());
  for (const char* N : {"Btn_Cinema_Rewind", "Btn_Cinema_Step_Unit_Profile"})
    EXPECT_LE(S->Top() + S->Height(), Get(N)->Top()) << N;
}

// The plot colour buttons show the chosen colour on their face; their captions stay
// readable on it: a brightness difference of at least 125 of 255 between caption and
// face (the usual legibility threshold), whatever the colour.
TEST_F(Covered_Panels, ColourButtonCaptionsReadOnTheirColour) {
  auto Brightness = [](TColor C) {
    return (299 * (C & 0xFF) + 587 * ((C >> 8) & 0xFF) + 114 * ((C >> 16) & 0xFF)) / 1000;
  };
  const TColor Saved_Ground = Profil_Plot_Color_Ground, Saved_Text = Profil_Plot_Color_Text,
               Saved_Axe = Profil_Plot_Color_Axe;
  for (const TColor C : {TColor(0xFFFFFF), TColor(0x00FFFF), TColor(0xC0C0C0), TColor(0x00FF00), TColor(0x000000),
                         TColor(0x800000), TColor(0x0000FF)}) {
    SCOPED_TRACE(::testing::Message() << std::hex << C);
    Profil_Plot_Color_Ground = Profil_Plot_Color_Text = Profil_Plot_Color_Axe = static_cast<Integer>(C);
    Affi_Kel::Update_Button_Value();
    for (const char* N : {"Btn_BackgroundColor", "Btn_TextColor", "Btn_AxeColor"}) {
      TNy_Button* B = Btn(N);
      ASSERT_NE(B, nullptr);
      EXPECT_EQ(B->Color_Button_Off(), C) << N;
      EXPECT_GE(std::abs(Brightness(B->Caption_Color()) - Brightness(C)), 125) << N;
    }
  }
  Profil_Plot_Color_Ground = Saved_Ground;
  Profil_Plot_Color_Text = Saved_Text;
  Profil_Plot_Color_Axe = Saved_Axe;
}

// Cursor read-outs from the curves' legends and units, as the plot set-up declares
// them: a legend without its own " = " and a unit without its own space get one.
TEST(Cursor_Read_Out, LegendValueAndUnitApart) {
  struct TCase {
    const char *Legende, *Unit;
    double V;
    const char* Expected;
  };
  const TCase Cases[] = {
      {"Depth = ", " mm", 12.5, "Depth = 12.5 mm"},
      {"Velocity = ", " mm/s", -250, "Velocity = -250.0 mm/s"},
      {"Echo amplitude", "", 640, "Echo amplitude = 640.0"},
      {"Energy amplitude", "", 3, "Energy amplitude = 3.0"},
      {"Module", "", 12, "Module = 12.0"},
      {"Phase", "Deg", 45, "Phase = 45.0 Deg"},
      {"TGC", "dB", -4, "TGC = -4.0 dB"},
      {"Power = ", "dBm", -30, "Power = -30.0 dBm"},
      {"Velocity = ", "mm/s", 7, "Velocity = 7.0 mm/s"},
      {"Amplitude = ", "", 1, "Amplitude = 1.0"},
      {"", "", 2, "2.0"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Affi_Kel::Cursor_Read_Out(C.Legende, C.V, C.Unit), C.Expected) << C.Legende;
}

// The cursor read-out labels hold the longest read-outs whole.
TEST_F(Covered_Panels, CursorReadOutsFitTheirLabels) {
  for (int i = 1; i <= 4; ++i)
    for (const char* Row : {"_Depth", "_Value"}) {
      const String Name = "Lbl_Cursor" + IntToStr(i) + Row;
      auto* L = Get<TLabel>(Name);
      ASSERT_NE(L, nullptr);
      for (const String& Text : {Affi_Kel::Cursor_Read_Out("Energy amplitude", 65535, ""),
                                Affi_Kel::Cursor_Read_Out("Velocity = ", -12345.6, " mm/s"),
                                Affi_Kel::Cursor_Read_Out("Depth = ", 1234.5, " mm")})
        EXPECT_LE(Text_Width(L, Text), L->Width()) << Name << ": " << Text;
      EXPECT_LE(L->Left() + L->Width(), L->Parent()->Width()) << Name;
    }
}

// The trigger panel's buttons with their caption on the face: each caption clear of
// the face's edges by at least 4 pixels on either side.
TEST_F(Covered_Panels, TriggerPanelCaptionsClearOfTheirBorders) {
  Form->Show();
  int Checked = 0;
  For_Each_Control(Get<TWinControl>("Pnl_Trigger"), [&](TControl* C) {
    if (auto* B = dynamic_cast<TNy_Button*>(C); B && B->Caption_Pos() == T_Inside && !B->Caption().empty()) {
      const int W = Caption_Width(B->Caption_Font(), B->Caption_Height(), B->Caption());
      EXPECT_LE(W + 8, B->Width_Button()) << B->Name() << ": " << B->Caption();
      ++Checked;
    }
  });
  EXPECT_GE(Checked, 10);
}

// A value button whose value is chosen from a list (burst length, sensitivity,
// emitting power, spatial filter) carries the list over its edit box: the list covers
// the box whole, so none of the box's digits or edges peek out around it.
TEST_F(Covered_Panels, ListsCoverTheValueBoxesUnderThem) {
  int Checked = 0;
  std::function<void(TWinControl*)> Walk = [&](TWinControl* P) {
    for (int i = 0; i < P->ControlCount(); ++i) {
      TControl* C = P->Controls(i);
      if (auto* Combo = dynamic_cast<TComboBox*>(C)) {
        if (auto* V = dynamic_cast<TNy_Value_Button*>(P); V && V->Num()) {
          const TRect E = V->Num()->BoundsRect(), L = Combo->BoundsRect();
          EXPECT_TRUE(L.Left <= E.Left && L.Top <= E.Top && L.Right >= E.Right && L.Bottom >= E.Bottom)
              << Combo->Name() << " (" << L.Left << "," << L.Top << "," << L.Right << "," << L.Bottom
              << ") over the box (" << E.Left << "," << E.Top << "," << E.Right << "," << E.Bottom << ")";
          // Drawn, the box under a shown list stays hidden (a list is drawn as high as
          // its style wants, whatever its height says).
          for (TControl* A = V; A && A != Form; A = A->Parent()) A->SetVisible(true);
          Combo->SetVisible(true);
          V->Repaint();
          EXPECT_FALSE(V->Num()->Visible()) << Combo->Name();
          Combo->SetVisible(false);
          V->Repaint();
          EXPECT_TRUE(V->Num()->Visible()) << Combo->Name();
          ++Checked;
        }
      }
      if (auto* WC = dynamic_cast<TWinControl*>(C)) Walk(WC);
    }
  };
  Form->Show();
  Walk(Form);
  EXPECT_GE(Checked, 6);
}

// Every caption written on a button's face, or above or below a framed value button,
// stays clear of the face's or the frame's edges by at least 3 pixels on either side,
// in the whole window ("Parabolic profile", "Use US coupling parameters", "Number of
// averaged profiles", the store's ASCII options among them).
TEST_F(Covered_Panels, CaptionsClearOfTheirFrames) {
  Form->Show();
  int Checked = 0;
  For_Each_Control(Form, [&](TControl* C) {
    if (auto* B = dynamic_cast<TNy_Button*>(C); B && B->Caption_Pos() == T_Inside && !B->Caption().empty()) {
      const int W = Caption_Width(B->Caption_Font(), B->Caption_Height(), B->Caption());
      EXPECT_LE(W + 6, B->Width_Button()) << B->Name() << ": \"" << B->Caption() << "\" " << W << " pixels";
      ++Checked;
    }
    if (auto* V = dynamic_cast<TNy_Value_Button*>(C);
        V && V->Cadre_Visible() && !V->Caption().empty() && (V->Caption_Pos() == T_Top || V->Caption_Pos() == T_Bottom)) {
      const int W = Caption_Width(V->Caption_Font(), V->Caption_Height(), V->Caption());
      EXPECT_LE(W + 6, V->Width()) << V->Name() << ": \"" << V->Caption() << "\" " << W << " pixels";
      ++Checked;
    }
  });
  EXPECT_GE(Checked, 100);
}

// Option buttons show their state by the colour of their face, not by a one-pixel
// bevel: the "on" face stands clearly apart from the "off" face (a distance of at
// least 100 in red-green-blue), it is the face chosen to read under the button's
// caption (channel numbers in their channel's colour included), and the face keeps
// its state's colour under the pointer right after the click.
//
// The rule for the "on" face: rust ($002846A0) or cream ($00C8EBFA), whichever has
// the larger contrast ratio with the caption, (L1 + 0.05) / (L2 + 0.05) of the two
// relative luminances L = 0.2126 R + 0.7152 G + 0.0722 B on linearised sRGB. For
// the red caption of channel 1: L(red) = 0.2126, L(rust) = 0.120, L(cream) = 0.839:
// 0.263 / 0.170 = 1.54 against rust, 0.889 / 0.263 = 3.39 against cream: cream.
TEST_F(Covered_Panels, OptionButtonsShowTheirStateByTheirFace) {
  auto Distance = [](TColor A, TColor B) {
    const int R = (A & 0xFF) - (B & 0xFF), G = ((A >> 8) & 0xFF) - ((B >> 8) & 0xFF),
              Bl = ((A >> 16) & 0xFF) - ((B >> 16) & 0xFF);
    return std::sqrt(static_cast<double>(R * R + G * G + Bl * Bl));
  };
  constexpr TColor Rust = 0x2846A0, Cream = 0xC8EBFA;
  const auto Ratio = Test_Colours::Contrast_Ratio;
  auto Expected_On = [&](TColor Caption) { return Ratio(Caption, Rust) >= Ratio(Caption, Cream) ? Rust : Cream; };
  const Integer Saved_Model = Kel_Model;
  const auto Saved_Colours = Color_Channel;
  Kel_Model = 3010;  // ten channels to use in the multiplexer
  Color_Channel[1] = 0x0000FF;  // the configuration's first colours: red, green
  Color_Channel[2] = 0x008000;
  Affi_Kel::Update_Button_Value();
  Form->Show();
  for (const char* N : {"Btn_Ascii_Record_All", "Btn_Ascii_Record_Statistic", "Btn_Mpx_Channel_Use1",
                        "Btn_Mpx_Channel_Use2", "Btn_KEL4000_Sync1", "Btn_KEL4000_Sync1_Pulse_PRF",
                        "Btn_Use_Coupling_Para", "Btn_Ascii_Stat_Update_Files", "Btn_Simul_Parabolic_Pro"}) {
    SCOPED_TRACE(N);
    TNy_Button* B = Btn(N);
    ASSERT_NE(B, nullptr);
    for (TControl* A = B; A && A != Form; A = A->Parent()) A->SetVisible(true);
    // A face pixel clear of the bevel, the cut corner and the caption.
    const int X = B->Width_Button() - 3, Y = 1;
    auto Face = [&](TBtn_State S) {
      B->SetStatus(S);
      B->Repaint();
      return B->Canvas()->Pixel(X, Y);
    };
    const TColor Off = Face(Btn_Off), On = Face(Btn_On);
    EXPECT_GE(Distance(On, Off), 100.0) << std::hex << "on " << On << ", off " << Off;
    EXPECT_EQ(On, Expected_On(B->Caption_Color())) << std::hex << "caption " << B->Caption_Color();
    B->MouseEnter();
    B->MouseMove(0, X, Y);
    B->Repaint();
    EXPECT_EQ(B->Canvas()->Pixel(X, Y), On) << "under the pointer";
    B->MouseLeave();
    B->SetStatus(Btn_Off);
  }
  EXPECT_EQ(Btn("Btn_Mpx_Channel_Use1")->Caption_Color(), TColor(0x0000FF));
  Btn("Btn_Mpx_Channel_Use1")->SetStatus(Btn_On);
  Btn("Btn_Mpx_Channel_Use1")->Repaint();
  EXPECT_EQ(Btn("Btn_Mpx_Channel_Use1")->Canvas()->Pixel(Btn("Btn_Mpx_Channel_Use1")->Width_Button() - 3, 1), Cream)
      << "channel 1's red number on its face";
  Btn("Btn_Mpx_Channel_Use1")->SetStatus(Btn_Off);
  Kel_Model = Saved_Model;
  Color_Channel = Saved_Colours;
}

// "Use US coupling parameters" on: the wall and couplant group shows at the panel's
// bottom left and Cancel and Accept stand level with its bottom at the right, the
// panel ending 20 pixels below; off: the two buttons back under "Use US coupling
// parameters" and the panel ending 20 pixels below them.
TEST_F(Covered_Panels, CouplingGroupBesideCancelAndAccept) {
  const Integer Saved = Channel_Mod_Fct;
  TControl* Pnl = Get("Pnl_Manual_Parameters");
  TControl* Sub = Get("Pnl_Use_Coupling_Para");
  TControl* Use = Get("Btn_Use_Coupling_Para");
  TControl* Cancel = Get("Btn_Pnl_Manual_Parameters_Cancel");
  TControl* Accept = Get("Btn_Pnl_Manual_Parameters_Accept");
  ASSERT_TRUE(Pnl && Sub && Use && Cancel && Accept);
  auto Bottom = [](TControl* C) { return C->Top() + C->Height(); };
  for (const bool On : {true, false, true}) {
    SCOPED_TRACE(On ? "coupling on" : "coupling off");
    Channel_Mod_Fct = On ? (Saved | 4) : (Saved & ~4);
    Affi_Kel::Update_Button_Value();
    EXPECT_EQ(Sub->Visible(), On);
    EXPECT_EQ(Cancel->Top(), Accept->Top());
    EXPECT_GE(Cancel->Top(), Bottom(Use) + 10) << "under the coupling button";
    if (On) {
      EXPECT_EQ(Bottom(Cancel), Bottom(Sub)) << "level with the group's bottom";
      EXPECT_LE(Sub->Left() + Sub->Width() + 10, Cancel->Left()) << "beside the group";
    }
    EXPECT_EQ(Pnl->Height(), Bottom(Cancel) + 20) << "nothing below Cancel and Accept";
  }
  Channel_Mod_Fct = Saved;
  Affi_Kel::Update_Button_Value();
}

// The window shrunk to its smallest client area (1335 x 730): every floating panel,
// shown or hidden, that the smaller window would cut at its right or bottom edge
// comes back whole inside it; one that fits stays where it was. The cursor read-out
// panel grown by a third read-out stays whole inside the window as well.
TEST_F(Covered_Panels, FloatingPanelsStayInsideAShrunkWindow) {
  Form->Show();
  Form->SetClientWidth(1920);
  Form->SetClientHeight(1100);
  Form->FormResize(Form);
  const char* Names[] = {"Pnl_Recorder",        "Pnl_Cinema_Setup",   "Pnl_Tgc",            "Pnl_Flt_PRF",
                         "Pnl_Artefact_Search", "Pnl_Cursors_Values", "Pnl_Histo_Parameters", "Pnl_Flow_Parameters"};
  Get("Pnl_Cursors_Values")->SetWidth(550);  // three read-outs
  Get("Pnl_Cursors_Values")->SetVisible(true);
  for (const char* N : Names) {
    TControl* P = Get(N);
    ASSERT_NE(P, nullptr) << N;
    P->SetBounds(1900 - P->Width(), 1080 - P->Height(), P->Width(), P->Height());  // bottom right of the large window
  }
  TControl* Stays = Get("Pnl_Flt_PRF");
  Stays->SetBounds(200, 150, Stays->Width(), Stays->Height());
  Form->SetClientWidth(1335);
  Form->SetClientHeight(730);
  Form->FormResize(Form);
  for (const char* N : Names) {
    SCOPED_TRACE(N);
    TControl* P = Get(N);
    EXPECT_LE(P->Left() + P->Width(), 1335) << "left " << P->Left() << ", width " << P->Width();
    EXPECT_LE(P->Top() + P->Height(), 730) << "top " << P->Top() << ", height " << P->Height();
    EXPECT_GE(P->Left(), 0);
    EXPECT_GE(P->Top(), 0);
  }
  EXPECT_EQ(Stays->Left(), 200);
  EXPECT_EQ(Stays->Top(), 150);

  // One read-out near the right edge, then three: the panel widens and moves in.
  const auto Saved_Cursors = Orva_Cursors;
  const Integer Saved_Nb = Orva_Nb_Cursors;
  const bool Saved_Show = Show_Cursors, Saved_Stat = Show_Cursors_Stat;
  Show_Cursors = true;
  Show_Cursors_Stat = false;
  TControl* Values = Get("Pnl_Cursors_Values");
  for (const int Nb : {1, 3}) {
    SCOPED_TRACE(::testing::Message() << Nb << " read-outs");
    Orva_Nb_Cursors = Nb;
    for (int i = 1; i <= 4; ++i) Orva_Cursors[static_cast<std::size_t>(i)].Orva_Curve = i <= Nb ? 1 : -1;
    if (Nb == 1) Values->SetBounds(1335 - 260, 300, Values->Width(), Values->Height());
    Affi_Kel::Update_Button_Value();
    EXPECT_TRUE(Values->Visible());
    EXPECT_LE(Values->Left() + Values->Width(), 1335) << "left " << Values->Left() << ", width " << Values->Width();
  }
  Orva_Cursors = Saved_Cursors;
  Orva_Nb_Cursors = Saved_Nb;
  Show_Cursors = Saved_Show;
  Show_Cursors_Stat = Saved_Stat;
}

// A value button whose value is chosen from a list shows no pot icons (no knob
// picture against the list's end) and opens no pot under the pointer: the list is
// the only thing to use.
TEST_F(Covered_Panels, ListsInValueButtonsCarryNoPotIcons) {
  Form->Show();
  int Checked = 0;
  For_Each_Control(Form, [&](TControl* C) {
    auto* Combo = dynamic_cast<TComboBox*>(C);
    auto* V = dynamic_cast<TNy_Value_Button*>(C->Parent());
    if (Combo && V) {
      SCOPED_TRACE(V->Name());
      for (TControl* A = V; A && A != Form; A = A->Parent()) A->SetVisible(true);
      Combo->SetVisible(true);
      V->Repaint();
      const TColor Knob_Red = 0x0000FF;
      EXPECT_EQ(Count_Colour(V, Knob_Red, TRect(0, 0, V->Width(), V->Height())), 0) << "a knob drawn";
      const TPoint Icon = V->Pot_Icon();
      V->MouseMove(0, Icon.X + 2, Icon.Y);
      EXPECT_EQ(V->Cursor_Pos(), 0) << "a pot icon under the pointer";
      // The list gone, the value button is a number again, with its pots.
      Combo->SetVisible(false);
      V->Repaint();
      EXPECT_GT(Count_Colour(V, Knob_Red, TRect(0, 0, V->Width(), V->Height())), 0) << "no knob without the list";
      Combo->SetVisible(true);
      ++Checked;
    }
  });
  EXPECT_GE(Checked, 7);
}

// The beam-field tool lays its plots from the window's left edge (10 pixels in) in
// every view but the slice set-up: the fast-access panel, shown beside the plots
// otherwise, is hidden there instead of showing in pieces at the plots' corners; in
// the slice set-up, whose plot stands beside it, it shows.
TEST_F(Covered_Panels, FastAccessPanelGivesWayToTheBeamFieldPlots) {
  const Integer Saved_Measured = Measured_Data, Saved_Mode = Usf_Mode, Saved_Info = Display_Info_Byte,
                Saved_Mpx = Mpx_Mode;
  const bool Saved_Assisted = Assisted_Mode;
  Display_Info_Byte |= 4;  // the fast-access panel wanted
  Mpx_Mode &= ~0xF;        // single beam: no multiplexer, no VIZ mode
  Assisted_Mode = false;
  Measured_Data = 6;
  TControl* Fast = Get("Pnl_Fast_Access_Para");
  ASSERT_NE(Fast, nullptr);
  for (const Integer Mode : {0, 1, 2, 3, 4, 0}) {
    SCOPED_TRACE(::testing::Message() << "beam-field view " << Mode);
    Usf_Mode = Mode;
    Affi_Kel::Update_Button_Value();
    EXPECT_EQ(Fast->Visible(), Mode == 0);
  }
  Measured_Data = 0;  // velocity profiles: the panel beside the plot again
  Affi_Kel::Update_Button_Value();
  EXPECT_TRUE(Fast->Visible());
  Measured_Data = Saved_Measured;
  Usf_Mode = Saved_Mode;
  Display_Info_Byte = Saved_Info;
  Mpx_Mode = Saved_Mpx;
  Assisted_Mode = Saved_Assisted;
  Affi_Kel::Update_Button_Value();
}

// Captions written on 22- and 25-pixel faces sit centred on them: the characters
// start at least 4 pixels below the face's top edge (inside the bevel) and end at
// least 2 pixels above its bottom edge, the gaps above and below within 3 pixels of
// each other, instead of hugging the top edge.
TEST_F(Covered_Panels, CaptionsSitCentredOnTheirFaces) {
  Form->Show();
  for (const char* N : {"Btn_Use_Coupling_Para", "Btn_Ascii_Record_Statistic", "Btn_Ascii_Stat_Update_Files",
                        "Btn_Simul_Parabolic_Pro", "Btn_Pnl_Store_Accept", "Btn_KEL4000_Sync1"}) {
    SCOPED_TRACE(N);
    TNy_Button* B = Btn(N);
    ASSERT_NE(B, nullptr);
    for (TControl* A = B; A && A != Form; A = A->Parent()) A->SetVisible(true);
    B->SetStatus(Btn_Off);
    B->Repaint();
    int First = -1, Last = -1;
    for (int y = 1; y < B->Height_Button() - 1; ++y)
      if (Count_Colour(B, B->Caption_Color(), TRect(1, y, B->Width_Button() - 1, y + 1)) > 0) {
        if (First < 0) First = y;
        Last = y;
      }
    ASSERT_GE(First, 0) << "no caption drawn";
    const int Above = First - 1, Below = B->Height_Button() - 2 - Last;  // rows of face clear of ink
    EXPECT_GE(Above, 4) << "rows " << First << ".." << Last;
    EXPECT_GE(Below, 2) << "rows " << First << ".." << Last;
    EXPECT_LE(std::abs(Above - Below), 3) << "rows " << First << ".." << Last;
  }
}

// The longest captions of the parameter and trigger panels' options have room on
// their faces: at least 10 pixels clear of either edge.
TEST_F(Covered_Panels, LongOptionCaptionsHaveRoomOnTheirFaces) {
  for (const char* N : {"Btn_Use_Coupling_Para", "Btn_Trig_Ascii_Record_Statistic", "Btn_Trig_Ascii_Record_All",
                        "Btn_Ascii_Record_Statistic", "Btn_Ascii_Stat_Update_Files"}) {
    TNy_Button* B = Btn(N);
    ASSERT_NE(B, nullptr) << N;
    const int W = Caption_Width(B->Caption_Font(), B->Caption_Height(), B->Caption());
    EXPECT_GE((B->Width_Button() - W) / 2, 10) << N << ": " << W << " pixels on " << B->Width_Button();
  }
}

// A floating panel that opens leaves the commands free: the cursor read-outs opening
// where the recorder bar stands (both at their default places in the window's middle)
// move clear of it, whole inside the window, between the menu bar and the status bar;
// the recorder bar stays where it was. A panel opening over the TGC panel, the V(t)
// panel or the status bar gives way the same.
TEST_F(Covered_Panels, AnOpeningPanelLeavesTheCommandsFree) {
  Form->Show();
  Form->SetClientWidth(1400);
  Form->SetClientHeight(800);
  Form->FormResize(Form);
  const int W = Form->ClientWidth(), H = Form->ClientHeight();
  TControl* Recorder = Get("Pnl_Recorder");
  TControl* Values = Get("Pnl_Cursors_Values");
  Recorder->SetBounds(W / 3, H / 2, Recorder->Width(), Recorder->Height());
  Recorder->SetVisible(true);
  Values->SetBounds(W / 2, H / 2, Values->Width(), Values->Height());
  const auto Saved_Cursors = Orva_Cursors;
  const Integer Saved_Nb = Orva_Nb_Cursors;
  const bool Saved_Show = Show_Cursors, Saved_Stat = Show_Cursors_Stat;
  Show_Cursors = true;
  Show_Cursors_Stat = false;
  Orva_Nb_Cursors = 0;
  Affi_Kel::Update_Button_Value();  // the window's first refresh: no read-outs yet
  ASSERT_FALSE(Values->Visible());
  const TRect Bar = Recorder->BoundsRect();
  Orva_Nb_Cursors = 2;
  for (int i = 1; i <= 4; ++i) Orva_Cursors[static_cast<std::size_t>(i)].Orva_Curve = i <= 2 ? 1 : -1;
  Affi_Kel::Update_Button_Value();
  ASSERT_TRUE(Values->Visible());
  auto Meet = [](const TRect& A, const TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
  };
  auto Expect_Clear = [&](TControl* P, const char* Of) {
    const TRect R = P->BoundsRect();
    EXPECT_FALSE(Meet(R, Get(Of)->BoundsRect())) << P->Name() << " over " << Of;
    EXPECT_FALSE(Meet(R, Get("Pnl_Status")->BoundsRect())) << P->Name() << " over the status bar";
    EXPECT_FALSE(Meet(R, Get("Pnl_Menu")->BoundsRect())) << P->Name() << " over the menu bar";
    EXPECT_TRUE(R.Left >= 0 && R.Top >= 0 && R.Right <= W && R.Bottom <= H) << P->Name();
  };
  Expect_Clear(Values, "Pnl_Recorder");
  EXPECT_EQ(Recorder->BoundsRect(), Bar);
  Orva_Cursors = Saved_Cursors;
  Orva_Nb_Cursors = Saved_Nb;
  Show_Cursors = Saved_Show;
  Show_Cursors_Stat = Saved_Stat;

  // Opening over another standing panel, or reaching into the status bar.
  struct TCase {
    const char *Opening, *Standing;
  };
  for (const TCase& C : {TCase{"Pnl_Cursors_Values", "Pnl_Tgc"}, TCase{"Pnl_Cursors_Values", "Pnl_Flow_Parameters"},
                         TCase{"Pnl_Histo_Parameters", "Pnl_Recorder"}, TCase{"Pnl_Flow_Parameters", "Pnl_Status"}}) {
    SCOPED_TRACE(::testing::Message() << C.Opening << " at " << C.Standing);
    for (const char* N : {"Pnl_Cursors_Values", "Pnl_Tgc", "Pnl_Flow_Parameters", "Pnl_Histo_Parameters"})
      Get(N)->SetVisible(false);
    TControl* Standing = Get(C.Standing);
    TControl* Opening = Get(C.Opening);
    if (String(C.Standing) != "Pnl_Status") {
      Standing->SetBounds(W / 2 - 100, H / 2 - 60, Standing->Width(), Standing->Height());
      Standing->SetVisible(true);
    }
    Opening->SetBounds(Standing->Left() + 20, Standing->Top() + 10, Opening->Width(), Opening->Height());
    Opening->SetVisible(true);
    const TRect Was = Standing->BoundsRect();
    Affi_Kel::Place_Clear_Of_Commands(dynamic_cast<TNy_Panel*>(Opening));
    Expect_Clear(Opening, C.Standing);
    EXPECT_EQ(Standing->BoundsRect(), Was);
  }
}

// A fast-access panel the refresh shows again stands above the plots, which are laid
// out beside it only at the next reconfiguration: whole, not in pieces between them
// (entering VIZ 2D/3D shows the mode's panel while its probe geometry is asked for;
// a parameter copy shows the single-beam one again).
TEST_F(Covered_Panels, FastAccessPanelShownAgainStandsAboveThePlots) {
  const Integer Saved_Info = Display_Info_Byte, Saved_Mpx = Mpx_Mode, Saved_Measured = Measured_Data;
  const bool Saved_Assisted = Assisted_Mode;
  Form->Show();
  Display_Info_Byte |= 4;  // the fast-access panel wanted
  Assisted_Mode = false;
  Measured_Data = 0;
  TKel_Plot* Plot = Profil_Plot[1];
  ASSERT_NE(Plot, nullptr);
  Plot->SetBounds(0, 30, 900, 400);  // laid out for no panel at the left
  Plot->SetVisible(true);
  // Stacking order among the window's children: the later one is drawn above.
  auto Above = [](const TControl* Upper, const TControl* Lower) {
    const QObjectList& Order = Upper->Widget()->parentWidget()->children();
    return Order.indexOf(Upper->Widget()) > Order.indexOf(Lower->Widget());
  };
  struct TCase {
    const char* Panel;
    Integer Mpx;
  };
  for (const TCase& C : {TCase{"Pnl_Fast_Access_Para", 0}, TCase{"Pnl_MD_Fast_Access_Para", 4}}) {
    SCOPED_TRACE(C.Panel);
    for (const char* N : {"Pnl_Fast_Access_Para", "Pnl_MD_Fast_Access_Para"}) Get(N)->SetVisible(false);
    Plot->BringToFront();
    Mpx_Mode = C.Mpx;
    Affi_Kel::Update_Button_Value();
    TControl* Panel = Get(C.Panel);
    ASSERT_TRUE(Panel->Visible());
    EXPECT_TRUE(Above(Panel, Plot)) << "the panel shows beneath the plot";
  }
  Plot->SetVisible(false);
  Display_Info_Byte = Saved_Info;
  Mpx_Mode = Saved_Mpx;
  Measured_Data = Saved_Measured;
  Assisted_Mode = Saved_Assisted;
  Affi_Kel::Update_Button_Value();
}

// The Filters menu's de-aliasing line reads "Aliasing auto correction is OFF" (or
// "ON") on its button, at the window's smallest size and at 1920 x 1181: the state
// after the caption's ink, clear of it, and whole on the face (3 pixels clear of its
// edges), the face whole in the menu.
TEST_F(Covered_Panels, AliasingStateReadsOnItsButton) {
  TKept_Values<Integer, Integer> Kept{Aliasing_Ctrl_1, Measured_Data};
  Measured_Data = 0;
  Form->Show();
  TNy_Button* B = Btn("Btn_Alia_Define");
  auto* L = Get<TLabel>("Lbl_Alia_Correction");
  TControl* Menu = Get("Pnl_Filters");
  ASSERT_TRUE(B && L && Menu);
  for (TControl* A = Menu; A && A != Form; A = A->Parent()) A->SetVisible(true);
  for (const auto& [W, H] : {std::pair{1335, 730}, std::pair{1920, 1181}})
    for (const bool On : {false, true}) {
      SCOPED_TRACE(std::to_string(W) + " x " + std::to_string(H) + (On ? ", ON" : ", OFF"));
      Form->SetClientWidth(W);
      Form->SetClientHeight(H);
      Form->FormResize(Form);
      Aliasing_Ctrl_1 = On ? 3 : 0;
      Affi_Kel::Menus::Refresh_Filters_Menu();
      ASSERT_EQ(L->Caption(), On ? "ON" : "OFF");
      EXPECT_TRUE(B->Visible() && L->Visible());
      // The caption's ink on the face.
      B->SetStatus(Btn_Off);
      B->Repaint();
      int Ink_Left = -1, Ink_Right = -1;
      for (int x = 1; x < B->Width_Button() - 1; ++x)
        if (Count_Colour(B, B->Caption_Color(), TRect(x, 1, x + 1, B->Height_Button() - 1)) > 0) {
          if (Ink_Left < 0) Ink_Left = x;
          Ink_Right = x;
        }
      ASSERT_GE(Ink_Left, 0) << "no caption drawn";
      const QFontMetrics M(L->Widget()->font());
      const int State_W = M.horizontalAdvance(QString::fromStdString(L->Caption()));
      const int Face_Left = B->Left(), Face_Right = B->Left() + B->Width_Button();
      EXPECT_GE(Ink_Left, 3);
      EXPECT_GT(L->Left(), Face_Left + Ink_Right + 1) << "the state over the caption";
      EXPECT_LE(L->Left() + State_W, Face_Right - 3) << "the state beyond the face";
      EXPECT_GE(L->Width(), State_W);
      EXPECT_GE(L->Top(), B->Top());
      EXPECT_LE(L->Top() + M.height(), B->Top() + B->Height_Button()) << "the state below the face";
      EXPECT_LE(Face_Right, Menu->Width());
    }
}

