/*
 * Implements the value button: a TNy_Edit for typed numbers and a TNy_Value_Pot slider that is
 * created on a mouse press over a pot icon, follows the pointer while the button is held and is
 * deleted on release. Every operator change takes the same path: CheckValue clamps it, Store_Value
 * sets FValue and FIntValue, Show_Num_Value rewrites the box, and NewValue fires OnNewValue.
 * Layout_Value_Button fills the geometry fields that Paint, MouseMove and Open_Pot read, and every
 * paint runs it first. The button and its open pot point at each other (FPot, FButton), and
 * whichever goes first clears the other's pointer and restores the pointer clip.
 */
#include "pack/Ny_Value_Button.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

#include "platform/vcl/FormLoader.h"
#include "platform/vcl/StdCtrls.h"

namespace {
// Value rounded half to even, held inside the range of an Integer.
int Round_Int(double V) {
  // The tests are negated so that a NaN also lands here and gets INT_MIN instead of an undefined
  // conversion; 3e9 gives INT_MAX just below.
  if (!(V > INT_MIN)) return INT_MIN;
  if (!(V < INT_MAX)) return INT_MAX;
  return static_cast<int>(Round(V));
}
// TColor keeps red in the low byte, so this is pure red: the colour of the knob and of the pot
// icons.
constexpr TColor Pot_Red = 0x0000FF;
}  // namespace

// ---------------------------------------------------------------- TNy_Edit

TNy_Edit::TNy_Edit(TComponent* AOwner) : TEdit(AOwner) {
  SetBorderStyle(bsNone);
  // No built-in context menu: MouseUp hands a right release to OnRightClick instead.
  SetStandardPopup(false);
  SetAutoSelect(true);  // typing replaces the whole number, however the box took the focus
}

TNy_Edit::~TNy_Edit() = default;

void TNy_Edit::SetDisabled(bool V) {
  FDisabled = V;
  // Read-only also blocks pasting and deleting, which KeyPress alone would let through.
  SetReadOnly(V);
}

void TNy_Edit::KeyPress(char& Key) {
  if (FDisabled) {
    // A zero key writes nothing into the box.
    Key = 0;
    return;
  }
  // Only characters that would be written into the box are filtered: control
  // characters (Ctrl+A, Ctrl+Z, Tab...) insert nothing and keep their editing meaning.
  const bool Control = static_cast<unsigned char>(Key) < 32;
  // Where a character goes is not checked, so "1-2e" can be typed; Enter then fails TryStrToFloat
  // and the value in force comes back.
  const bool Allowed = Control || (Key >= '0' && Key <= '9') || Key == '+' || Key == '-' ||
                       Key == DecimalSeparator() || Key == 'E' || Key == 'e';
  if (!Allowed) Key = 0;
  TEdit::KeyPress(Key);
}

void TNy_Edit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The base handler is skipped, so the edit box does none of its own right-release handling.
  if (Button == mbRight) {
    if (OnRightClick) OnRightClick(this);
    return;
  }
  TEdit::MouseUp(Button, Shift, X, Y);
}

// ---------------------------------------------------------------- TNy_Value_Pot

TNy_Value_Pot::TNy_Value_Pot(TComponent* AOwner) : TNy_Panel(AOwner) {
  SetIcon_Visible(false);
  SetSizeable(false);
  SetMovable(false);
}

TNy_Value_Pot::~TNy_Value_Pot() {
  // Freed with its parent while still open: the button lets the pointer go.
  if (FButton) {
    // Puts back the clip rectangle saved by Open_Pot, and clears the button's link so that its
    // MouseUp or destructor does not close a pot that is gone.
    ClipCursor(&FButton->Org_Clip_Rect);
    FButton->FPot = nullptr;
  }
}

void TNy_Value_Pot::SetMode(int V) { Ny_Store(this, FMode, V); }
void TNy_Value_Pot::SetPot_Value(int V) { Ny_Store(this, FPot_Value, V); }

// Example: a pot 24 wide and 100 high gives Marge_Pot 3, Org_X 12, Org_Y 94 and Scale_Length 88,
// so the knob's Y runs from 94 (bottom) up to 6.
void TNy_Value_Pot::Compute_Geometry() {
  const int w = Width(), h = Height();
  Marge_Pot = w / 8;
  FOrg_X = w / 2;
  FOrg_Y = h - 2 * Marge_Pot;
  FScale_Length = FOrg_Y - 2 * Marge_Pot;
}

// The knob spans a third of the width on either side of the centre and Marge_Pot above and below
// Y: width 24 and Y 50 give (5, 47, 20, 53).
TRect TNy_Value_Pot::Knob_Rect(int Y) const {
  const int w = Width();
  return TRect(FOrg_X - (2 * w) / 6 + 1, Y - Marge_Pot, FOrg_X + (2 * w) / 6, Y + Marge_Pot);
}

void TNy_Value_Pot::Draw_Scale() {
  TCanvas* C = Canvas();
  const int q = Width() / 4;
  // The end ticks sit one knob half-height beyond the scale ends, so a knob at either end stays
  // between them.
  const int Bottom = FOrg_Y + Marge_Pot, Top = FOrg_Y - FScale_Length - Marge_Pot;
  C->Pen()->SetMode(pmCopy);
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetWidth(1);
  C->Pen()->SetColor(clBlack);
  C->MoveTo(FOrg_X, Bottom);
  C->LineTo(FOrg_X, Top);
  C->MoveTo(FOrg_X - q, Bottom);
  C->LineTo(FOrg_X + q, Bottom);
  C->MoveTo(FOrg_X - q, Top - 1);
  C->LineTo(FOrg_X + q, Top - 1);
}

void TNy_Value_Pot::Paint() {
  Compute_Geometry();
  TNy_Panel::Paint();
  Draw_Scale();
  // FPot_Value is a client Y on the scale, not a number of the button.
  const TRect K = Knob_Rect(FPot_Value);
  // Kept so that Move can erase exactly the knob drawn last.
  ix_p1 = K.Left; iy_p1 = K.Top; Ix_p2 = K.Right; iy_p2 = K.Bottom;
  Canvas()->Brush()->SetColor(Pot_Red);
  Canvas()->FillRect(K);
}

void TNy_Value_Pot::Move(int Y) {
  TCanvas* C = Canvas();
  // Erasing the old knob also wipes part of the scale line, so the scale is redrawn before the new
  // knob.
  C->Brush()->SetColor(Color_Panel_Off());
  C->FillRect(TRect(ix_p1, iy_p1, Ix_p2, iy_p2));
  Draw_Scale();
  FPot_Value = Y;
  const TRect K = Knob_Rect(Y);
  ix_p1 = K.Left; iy_p1 = K.Top; Ix_p2 = K.Right; iy_p2 = K.Bottom;
  C->Brush()->SetColor(Pot_Red);
  C->FillRect(K);
}

// ---------------------------------------------------------------- TNy_Value_Button

TNy_Value_Button::TNy_Value_Button(TComponent* AOwner) : TNy_Panel(AOwner) {
  SetColor_Cadre(clWhite);
  SetCadre_Visible(true);
  SetCadre_Width(1);
  // Starts from the control's font; SetCaption_Font replaces it later.
  FCaption_Font.Assign(*Font());
  FNum = new TNy_Edit(this);
  FNum->SetParent(this);
  FNum->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { Num_Key_Pressed(Sender, Key, Shift); };
  // FTextValue follows each keystroke; Show_Num_Value sets it back to the formatted value.
  FNum->OnChange = [this](TObject*) { FTextValue = FNum->Text(); };
  // Typing left without Enter is not taken: the box shows the value in force again,
  // so that what it shows is what is used (and what Enter would confirm later).
  FNum->OnFocusLeft = [this](TObject*) { Show_Num_Value(); };
  // The button gets its size from the defaults at once, before any paint.
  Layout_Value_Button();
}

TNy_Value_Button::~TNy_Value_Button() {
  // Otherwise the box losing focus while it is torn down would call Show_Num_Value on a button
  // being destroyed.
  FNum->OnFocusLeft = nullptr;  // the box outlives the button for a moment
  // Restores the pointer clip and frees the pot before the button goes.
  if (FPot) Close_Pot();
}

void TNy_Value_Button::SetIncrement(double V) { Ny_Store(this, FIncrement, V); }
void TNy_Value_Button::SetFine_And_Corse(int V) {
  // The layout is redone only when Ny_Store reports true, and only for settings that change the
  // size; colours and number format wait for the next paint.
  if (Ny_Store(this, FFine_And_Corse, V)) Layout_Value_Button();
}
void TNy_Value_Button::SetZoom_Factor(int V) { Ny_Store(this, FZoom_Factor, V); }
void TNy_Value_Button::SetPot_Height_Ratio(int V) { Ny_Store(this, FPot_Height_Ratio, V); }
void TNy_Value_Button::SetFloatFormat(TFloatFormat V) { Ny_Store(this, FFloatFormat, V); }
void TNy_Value_Button::SetPrecision(int V) { Ny_Store(this, FPrecision, V); }
void TNy_Value_Button::SetNdigit(int V) { Ny_Store(this, FNdigit, V); }
void TNy_Value_Button::SetCaption(const String& V) {
  if (Ny_Store(this, FCaption, V)) Layout_Value_Button();
}
void TNy_Value_Button::SetCaption_Pos(TCaption_Pos V) {
  if (Ny_Store(this, FCaption_Pos, V)) Layout_Value_Button();
}
void TNy_Value_Button::SetCaption_Height(int V) {
  if (Ny_Store(this, FCaption_Height, V)) Layout_Value_Button();
}
void TNy_Value_Button::SetCaption_Color(TColor V) { Ny_Store(this, FCaption_Color, V); }
void TNy_Value_Button::SetEdit_Color(TColor V) { Ny_Store(this, FEdit_Color, V); }
void TNy_Value_Button::SetMarge(int V) {
  if (Ny_Store(this, FMarge, V)) Layout_Value_Button();
}
void TNy_Value_Button::SetWidth_Edit_Zone(int V) {
  if (Ny_Store(this, FWidth_Edit_Zone, V)) Layout_Value_Button();
}
void TNy_Value_Button::SetHeight_Edit_Zone(int V) {
  if (Ny_Store(this, FHeight_Edit_Zone, V)) Layout_Value_Button();
}

void TNy_Value_Button::SetCaption_Font(const TFont& F) {
  FCaption_Font.Assign(F);
  Layout_Value_Button();
  Invalidate();
}

void TNy_Value_Button::Store_Value(double V) {
  FValue = V;
  // IntValue always follows Value here, rounded and held inside the int range.
  FIntValue = Round_Int(V);
}

double TNy_Value_Button::CheckValue(double V) const {
  // A NaN passes through unchanged, since both tests fail. With Min above Max the result is Max:
  // Min 10, Max 0, V 5 gives 10, then 0.
  if (V < FMin) V = FMin;
  if (V > FMax) V = FMax;
  return V;
}

void TNy_Value_Button::SetValue(double V) {
  // Compared before clamping; an out-of-range write is clamped, and a code write never fires
  // OnNewValue.
  if (std::isnan(V) || V == FValue) return;  // not a number: nothing to show
  Store_Value(CheckValue(V));
  Invalidate();
}

void TNy_Value_Button::SetMax(double V) {
  if (std::isnan(V) || V == FMax) return;
  FMax = V;
  // Lowering Max below the value pulls the value down (Value 80, Max set to 50 gives 50); Min is
  // not touched, even when it ends up above Max.
  if (FValue > FMax) Store_Value(FMax);
  Invalidate();
}

void TNy_Value_Button::SetMin(double V) {
  if (std::isnan(V) || V == FMin) return;
  FMin = V;
  if (FValue < FMin) Store_Value(FMin);
  Invalidate();
}

void TNy_Value_Button::SetDisabled(bool V) {
  if (V == FDisabled) return;
  FDisabled = V;
  FNum->SetDisabled(V);
  Layout_Value_Button();
  Invalidate();
}

void TNy_Value_Button::Show_Num_Value() {
  FTextValue = FloatToStrF(FValue, FFloatFormat, FPrecision, FNdigit);
  // The same text is left as it is: rewriting it would drop the selection the box
  // made when it took the focus (every paint comes here).
  if (FNum->Text() != FTextValue) FNum->SetText(FTextValue);
}

void TNy_Value_Button::NewValue() {
  if (!OnNewValue) return;
  // Store_Value already set it; it is worked out again right before the handler reads it.
  FIntValue = Round_Int(FValue);
  OnNewValue(this);
}

void TNy_Value_Button::Layout_Value_Button() {
  const int M = FMarge, WE = FWidth_Edit_Zone, HE = FHeight_Edit_Zone, H = FCaption_Height, F = FFine_And_Corse;
  TFont Edit_Font;
  Edit_Font.Assign(*FNum->Font());
  // Font size in points from the box height less 5 pixels: HE 20 at 96 pixels per inch gives
  // 15*72/96 = 11.25, so 11.
  Edit_Font.SetSize(static_cast<int>(Round((HE - 5) * 72.0 / Edit_Font.PixelsPerInch())));
  FNum->Font()->Assign(Edit_Font);
  FNum->FontChanged();

  // Each pot icon sits in a slot HE+M wide: 24 with the defaults, so the icon is 16 by 5.
  FIcon_Width = HE + M;
  const int IW = FIcon_Width;
  Icon_Pot_SizeX = (2 * IW) / 3;
  Icon_Pot_SizeY = HE / 4;

  TCanvas* C = Canvas();
  C->Font()->Assign(FCaption_Font);
  // With the default Caption_Height of -30 and a margin of 4, Ht_Title below is 8+30 = 38 pixels.
  C->Font()->SetHeight(H);
  C->Font()->SetColor(FDisabled ? Disabled_Color(FCaption_Color) : FCaption_Color);
  Lg_Caption = FCaption.empty() ? 0 : C->TextWidth(FCaption);
  const int Lg = Lg_Caption;

  const bool Side = !FCaption.empty() && (FCaption_Pos == T_Left || FCaption_Pos == T_right);
  int W = Width(), Ht;
  if (Side) {
    // A side caption keeps the height at 4M+HE (36 by default) and adds the caption width to the
    // width.
    Ht = 4 * M + HE;
    // A Fine_And_Corse other than 0, 1 or 2 leaves the current width as it is.
    if (F == 0) W = Lg + WE + 7 * M;
    else if (F == 1) W = Lg + WE + 4 * M + IW;
    else if (F == 2) W = Lg + WE + 4 * M + 2 * IW;
  } else {
    Ht_Title = 2 * M - H;
    // With the defaults (no caption, two icons) this gives W = 60+8+48 = 116 and Ht = 36.
    Ht = !FCaption.empty() ? Ht_Title + HE + 4 * M : 4 * M + HE;
    if (F == 0) W = WE + 4 * M;
    else if (F == 1) W = WE + 2 * M + IW;
    else if (F == 2) W = WE + 2 * M + 2 * IW;
  }
  Edit_Left = 2 * M;
  Edit_Top = 2 * M;
  if (!FCaption.empty()) {
    switch (FCaption_Pos) {
      case T_Left:
        Edit_Left = 5 * M + Lg;
        X_Caption = M;
        Y_Caption = Edit_Top + (HE + H) / 2;
        break;
      case T_right:
        X_Caption = W - M - Lg;
        Y_Caption = Edit_Top + (HE + H) / 2;
        break;
      case T_Bottom:
        X_Caption = (W - Lg) / 2;
        Y_Caption = Edit_Top + HE + 3 * M;
        break;
      default:  // above the edit box
        // A caption above pushes the edit box down by the title height.
        Edit_Top = 2 * M + Ht_Title;
        X_Caption = (W - Lg) / 2;
        Y_Caption = M;
        break;
    }
  }
  // Paint also runs this, so the bounds are set only when they differ.
  if (W != Width() || Ht != Height()) SetBounds(Left(), Top(), W, Ht);
  FNum->SetBounds(Edit_Left, Edit_Top, WE, HE);

  // The face rectangle reaches 2M around the edit box and takes in the icon slots on its right.
  X1_Pf = Edit_Left - 2 * M;
  Y1_Pf = Edit_Top - 2 * M;
  Y2_Pf = Y1_Pf + HE + 4 * M;
  X2_Pf = X1_Pf + (F == 1 ? 2 * M + IW : F == 2 ? 2 * M + 2 * IW : 4 * M) + WE;
  // Centres the first icon in the first slot: Edit_Left 8, WE 60, IW 24, SX 16 give 8+60+12-8 =
  // 72.
  Ix_Pot = Edit_Left + WE + IW / 2 - Icon_Pot_SizeX / 2;
  // Centred on the box height: 8 + (20-5)/2 = 15.
  Iy_Pot = Edit_Top + (HE - Icon_Pot_SizeY) / 2;
}

void TNy_Value_Button::Paint() {
  Layout_Value_Button();
  // While this is set only the box is hidden and nothing is drawn; the next left press in
  // MouseDown clears it.
  if (FForce_Panel_Move) {
    FNum->SetVisible(false);
    return;
  }
  TCanvas* C = Canvas();
  const int W = Width(), Ht = Height(), M = FMarge, WE = FWidth_Edit_Zone, HE = FHeight_Edit_Zone;
  C->Pen()->SetMode(pmCopy);
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetWidth(1);
  if (!FCaption.empty()) {
    // With a caption, the whole control is first filled with the ground colour, so the caption
    // area is cleared.
    C->Brush()->SetColor(Color_Ground());
    C->FillRect(TRect(0, 0, W, Ht));
    C->TextOut(X_Caption, Y_Caption, FCaption);
  }
  C->Brush()->SetColor(Color_Panel_Off());
  C->FillRect(TRect(X1_Pf, Y1_Pf, X2_Pf, Y2_Pf));
  // No frame: a bevel edges the face. Frame: a line Cadre_Width wide runs round the whole control,
  // and a width of 0 draws neither.
  if (!Cadre_Visible()) {
    Ny_Bevel(C, X1_Pf, Y1_Pf, X2_Pf, Y2_Pf, Color_BorderTL(), Color_BorderBR(), 0);
  } else if (Cadre_Width() > 0) {
    C->Pen()->SetColor(Color_Cadre());
    C->Pen()->SetWidth(Cadre_Width());
    C->Polyline({TPoint(0, 0), TPoint(W - 1, 0), TPoint(W - 1, Ht - 1), TPoint(0, Ht - 1), TPoint(0, 0)});
    C->Pen()->SetWidth(1);
  }
  // A list laid over the edit box (the value chosen from a list) takes its place: the
  // box and its edge stay hidden, so that none of them shows around the list, and so do
  // the pot icons, which have no value to set and would lie against the list's end.
  const bool Covered = List_Covers_Edit();
  if (!Covered) {
    // A dark line along the left and top of the box gives it a sunken edge.
    C->Pen()->SetColor(clBlack);
    C->Polyline({TPoint(Edit_Left - 1, Edit_Top + HE), TPoint(Edit_Left - 1, Edit_Top - 1),
                 TPoint(Edit_Left + WE, Edit_Top - 1)});
  }
  FNum->SetColor(FDisabled ? Disabled_Color(FEdit_Color) : FEdit_Color);
  FNum->SetVisible(!Covered);

  if (!Covered && (FFine_And_Corse == 1 || FFine_And_Corse == 2)) {
    const int SX = Icon_Pot_SizeX, SY = Icon_Pot_SizeY, IW = FIcon_Width;
    const TColor Knob = FDisabled ? Disabled_Color(Pot_Red) : Pot_Red;
    // Draws a vertical line L long, centred on the box height, with 5-pixel ticks at both ends;
    // LineTo stops short of its end point, hence X+3.
    auto Scale = [&](int X, int L) {
      const int Low = Edit_Top + (HE + L) / 2;
      C->Pen()->SetColor(clBlack);
      C->MoveTo(X, Low);
      C->LineTo(X, Low - L);
      C->MoveTo(X - 2, Low);
      C->LineTo(X + 3, Low);
      C->MoveTo(X - 2, Low - L);
      C->LineTo(X + 3, Low - L);
    };
    // 28 with the defaults: the full-range scale reaches past the box by a margin at each end.
    const int L = HE + 2 * M;
    Scale(Ix_Pot + SX / 2, L);
    C->Brush()->SetColor(Knob);
    C->Rectangle(Ix_Pot, Iy_Pot, Ix_Pot + SX, Iy_Pot + SY);
    if (FFine_And_Corse == 2) {
      const int X = Ix_Pot + IW + SX / 2;
      // The zoom icon has a scale two thirds as long and a knob two thirds as wide and half as
      // high.
      Scale(X, (2 * L) / 3);
      C->Brush()->SetColor(Knob);
      C->Rectangle(X - SX / 3, Iy_Pot + SY / 4, X + SX / 3, Iy_Pot + (3 * SY) / 4);
    }
  }
  Show_Num_Value();
}

bool TNy_Value_Button::List_Covers_Edit() const {
  // Any visible combo box among the children counts, wherever it lies.
  for (int i = 0; i < ControlCount(); ++i)
    if (dynamic_cast<TComboBox*>(Controls(i)) != nullptr && Controls(i)->Visible()) return true;
  return false;
}

void TNy_Value_Button::Num_Key_Pressed(TObject* Sender, Word& Key, TShiftState Shift) {
  if (FDisabled) {
    // A disabled button takes the focus from the box and shows the value in force again.
    SetFocus();
    Show_Num_Value();
    return;
  }
  if (Key == VK_RETURN) {
    double V;
    // TryStrToFloat reads the text with the decimal separator of the current format settings.
    if (TryStrToFloat(FNum->Text(), V)) {
      // Typed 250 with Max 100 becomes 100, and that is what the box then shows.
      Store_Value(CheckValue(V));
      Show_Num_Value();
      // The focus leaves the box, so its OnFocusLeft finds the text already matching.
      SetFocus();
      // Fires on every valid Enter, even when the value is unchanged.
      NewValue();
    } else {
      Store_Value(FValue);  // the previous value comes back, text included
      Show_Num_Value();
    }
  }
  // Example: Value 99.5, Increment 1, Max 100 steps to 100; the next Up gives 100 again, which
  // equals FValue, so nothing is reported.
  if (Key == VK_UP || Key == VK_DOWN) {
    const double V = CheckValue(FValue + (Key == VK_UP ? FIncrement : -FIncrement));
    // A NaN increment gives a NaN that CheckValue lets through; it is caught here.
    if (V != FValue && !std::isnan(V)) {
      Store_Value(V);
      Show_Num_Value();
      NewValue();
    }
  }
}

void TNy_Value_Button::Open_Pot(int Which) {
  TWinControl* Host = Parent();
  // The pot needs a place to open and a range to span.
  if (!Host || !(FMax > FMin) || FZoom_Factor < 1 || !std::isfinite(FMax - FMin)) return;
  const int HE = FHeight_Edit_Zone, IW = FIcon_Width;
  // In the parent's coordinates, since Top() is the button's place in the parent.
  Y_Edit_Zone_Center = Top() + Edit_Top + HE / 2;
  int h = HE * FPot_Height_Ratio;
  const int P = Host->Height(), Yc = Y_Edit_Zone_Center;
  int Pot_Top;
  // The pot is centred on the box when half its height fits both above and below it; with room
  // only above it sits on the parent's bottom, else at the top. P 300, h 100: Yc 280 gives 200, Yc
  // 30 gives 0.
  if (P > h) {
    if (h / 2 < Yc && P - Yc > h / 2) Pot_Top = Yc - h / 2;
    else if (h / 2 < Yc) Pot_Top = P - h;
    else Pot_Top = 0;
  } else {
    // A parent lower than the pot: the pot takes the parent's whole height.
    h = P;
    Pot_Top = 0;
  }
  auto* Pot = new TNy_Value_Pot(this);
  Pot->SetColor_Panel_Off(Color_Panel_Off());
  Pot->SetMode(Which);
  // Put right of the edit box over the icon that was pressed; the zoom pot sits one slot further
  // right.
  Pot->SetBounds(Left() + Edit_Left + FWidth_Edit_Zone + (Which == 2 ? IW : 0), Pot_Top, IW, h);
  Pot->Compute_Geometry();
  // Scale_Length is h minus four times IW/8, so with IW 24 a pot at most 12 high is dropped.
  if (Pot->Scale_Length() <= 0) {  // too small to drag along
    delete Pot;
    return;
  }
  double Lo = FMin, Hi = FMax;
  if (Which == 2) {
    // The zoom span is (Max-Min)/Zoom_Factor around the value, moved to stay in range: -100..100,
    // factor 5 and Value 90 give r 20 and 70..110, moved to 60..100.
    const double r = (FMax - FMin) / (2.0 * FZoom_Factor);
    FZoom_Min = std::max(FValue - r, FMin);
    FZoom_Max = FZoom_Min + 2 * r;
    if (FZoom_Max > FMax) {
      FZoom_Max = FMax;
      FZoom_Min = FMax - 2 * r;
    }
    Lo = FZoom_Min;
    Hi = FZoom_Max;
  }
  const double Frac = std::clamp((FValue - Lo) / (Hi - Lo), 0.0, 1.0);
  // Value 0 on the full range: Frac 0.5, so Y = 94 - 44 = 50.
  Pot->SetPot_Value(Pot->Org_Y() - static_cast<int>(Round(Pot->Scale_Length() * Frac)));
  // Parented to the button's parent so that the pot can reach beyond the button's own area.
  Pot->SetParent(Host);
  Pot->BringToFront();
  Pot->SetVisible(true);
  Pot->Repaint();
  FPot = Pot;
  // Linked both ways: the pot's destructor uses FButton, and MouseMove and MouseUp use FPot.
  Pot->FButton = this;

  const TPoint Knob = Pot->ClientToScreen(TPoint(Pot->Org_X(), Pot->Pot_Value()));
  const int Y0 = Pot->ClientToScreen(TPoint(0, Pot->Org_Y())).Y;
  // The pointer starts on the knob, so the first drag does not make the value jump.
  SetCursorPos(Knob.X, Knob.Y);
  GetClipCursor(&Org_Clip_Rect);
  // A strip one slot wide over the scale; its bottom is one past Y0 so that the pointer reaches
  // the scale's low end.
  Clip_Rect = TRect(Knob.X - IW / 2, Y0 - Pot->Scale_Length(), Knob.X + IW / 2, Y0 + 1);
  ClipCursor(&Clip_Rect);
}

void TNy_Value_Button::Drag_Pot(int X, int Y) {
  TNy_Value_Pot* Pot = FPot;
  // The pointer may not be confined (another display system, a touch screen): the
  // knob and the value stay on the scale whatever the pointer does.
  int y = Pot->ScreenToClient(ClientToScreen(TPoint(X, Y))).Y;
  y = std::clamp(y, Pot->Org_Y() - Pot->Scale_Length(), Pot->Org_Y());
  const int Travel = Pot->Org_Y() - y;
  double V;
  if (Pot->Mode() == 1) {
    // Full range, rounded to Ndigit decimals: -100..100 with a travel of 45 out of 88 gives 2.27,
    // with Ndigit 0 shown as 2. Zoomed values are not rounded.
    V = FMin + Travel * (FMax - FMin) / Pot->Scale_Length();
    const double Scale = std::pow(10.0, FNdigit);
    const double Grid = static_cast<double>(Round(V * Scale)) / Scale;
    // A huge Ndigit makes Scale infinite and Grid not finite; then the unrounded value is kept.
    if (std::isfinite(Grid)) V = Grid;
  } else {
    V = FZoom_Min + Travel * (FZoom_Max - FZoom_Min) / Pot->Scale_Length();
  }
  // No OnNewValue while dragging; MouseUp reports once at the end.
  Store_Value(CheckValue(V));
  // The knob follows the clamped pointer Y, not the rounded value.
  Pot->Move(y);
  Show_Num_Value();
}

void TNy_Value_Button::Close_Pot() {
  TNy_Value_Pot* Pot = FPot;
  // The clip is restored first, and the pointer is left at the pot's centre.
  ClipCursor(&Org_Clip_Rect);
  const TPoint Centre = Pot->ClientToScreen(TPoint(Pot->Width() / 2, Pot->Height() / 2));
  SetCursorPos(Centre.X, Centre.Y);
  // Both links are cleared before the delete, so the pot's destructor does not restore the clip
  // again or reach back into the button.
  FPot = nullptr;
  Pot->FButton = nullptr;
  delete Pot;
}

void TNy_Value_Button::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbRight) {
    TNy_Panel::MouseDown(Button, Shift, X, Y);
    return;
  }
  // Any button other than the right one gets here; the panel's own handler is skipped.
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (FForce_Panel_Move) {
    // The first press after a panel move only ends that mode and brings the box back.
    SetForce_Panel_Move(false);
    FNum->SetVisible(true);
    Invalidate();
    return;
  }
  // FCursor_Pos is the icon hit found by the last MouseMove.
  if (!FPot && !FDisabled && (FCursor_Pos == 1 || FCursor_Pos == 2)) Open_Pot(FCursor_Pos);
}

void TNy_Value_Button::MouseMove(TShiftState Shift, int X, int Y) {
  if (FForce_Panel_Move) {
    TNy_Panel::MouseMove(Shift, X, Y);
    return;
  }
  // While the pot is open every move drags it; the pointer is confined to the scale.
  if (FPot) {
    Drag_Pot(X, Y);
    return;
  }
  TCustomControl::MouseMove(Shift, X, Y);
  // The hit test reads X only, so the full height of an icon column counts.
  FCursor_Pos = 0;
  const int SX = Icon_Pot_SizeX, IW = FIcon_Width;
  if (X > Edit_Left + FWidth_Edit_Zone && (FFine_And_Corse == 1 || FFine_And_Corse == 2) && !List_Covers_Edit()) {
    if (X > Ix_Pot && X < Ix_Pot + SX) FCursor_Pos = 1;
    else if (FFine_And_Corse == 2 && X > Ix_Pot + IW && X < Ix_Pot + IW + SX) FCursor_Pos = 2;
  }
  SetCursor(FCursor_Pos != 0 ? crHandPoint : crArrow);
}

void TNy_Value_Button::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // A panel move or panel action in progress is finished by the panel's handler.
  if (FForce_Panel_Move || FPanel_Action != 0) {
    TNy_Panel::MouseUp(Button, Shift, X, Y);
    return;
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (!FPot) return;
  Close_Pot();
  // Reported once per drag, even when the value did not change.
  NewValue();
}

void Ny_Value_Button::Register_Classes() {
  // call_once registers everything once, even for repeated or concurrent calls.
  static std::once_flag Once;
  std::call_once(Once, [] {
    // The panel goes first, since two classes here are published as its descendants.
    Ny_Panel::Register_Classes();
    RegisterControlClass("TNy_Value_Button",
                         [](TComponent* Owner) -> TControl* { return new TNy_Value_Button(Owner); });
    RegisterControlClass("TNy_Value_Pot", [](TComponent* Owner) -> TControl* { return new TNy_Value_Pot(Owner); });
    RegisterControlClass("TNy_Edit", [](TComponent* Owner) -> TControl* { return new TNy_Edit(Owner); });
    TPublish<TNy_Edit>("TNy_Edit", "TEdit")
        .Boolean(ORVA_PROP(TNy_Edit, Disabled))
        .Event("OnRightClick", &TNy_Edit::OnRightClick);
    TPublish<TNy_Value_Pot>("TNy_Value_Pot", "TNy_Panel")
        .Integer(ORVA_PROP(TNy_Value_Pot, Mode))
        .Integer(ORVA_PROP(TNy_Value_Pot, Pot_Value));
    using V = TNy_Value_Button;
    // Limits before the value, so that a description's value is not clamped to the default range.
    TPublish<V>("TNy_Value_Button", "TNy_Panel")
        .Float(ORVA_PROP(V, Min))
        .Float(ORVA_PROP(V, Max))
        .Float(ORVA_PROP(V, Value))
        .Float(ORVA_PROP(V, Increment))
        .Integer(ORVA_PROP(V, Fine_And_Corse))
        .Integer(ORVA_PROP(V, Zoom_Factor))
        .Integer(ORVA_PROP(V, Pot_Height_Ratio))
        .Enumeration({{"ffGeneral", ffGeneral}, {"ffExponent", ffExponent}, {"ffFixed", ffFixed},
                      {"ffNumber", ffNumber}, {"ffCurrency", ffCurrency}},
                     ORVA_PROP(V, FloatFormat))
        .Integer(ORVA_PROP(V, Precision))
        .Integer(ORVA_PROP(V, Ndigit))
        .Text(ORVA_PROP(V, Caption))
        .Enumeration({{"T_Left", T_Left}, {"T_right", T_right}, {"T_Top", T_Top}, {"T_Bottom", T_Bottom}},
                     ORVA_PROP(V, Caption_Pos))
        .Font("Caption_Font", [](V& c) { return c.Caption_Font(); })
        .Integer(ORVA_PROP(V, Caption_Height))
        .Color(ORVA_PROP(V, Caption_Color))
        .Color(ORVA_PROP(V, Edit_Color))
        .Integer(ORVA_PROP(V, Marge))
        .Integer(ORVA_PROP(V, Width_Edit_Zone))
        .Integer(ORVA_PROP(V, Height_Edit_Zone))
        .Boolean(ORVA_PROP(V, Disabled))
        .Event("OnNewValue", &V::OnNewValue);
  });
}
