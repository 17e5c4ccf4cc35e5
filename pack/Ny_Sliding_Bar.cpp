/*
 * Draws and drives a two-cursor sliding bar built on the owner-drawn panel. Setters store a
 * property and repaint only on a change. Paint first runs Compute_Geometry, which derives the bar
 * and cursor rectangles and resizes the control, then draws the panel, the bar, the cursors and
 * the optional texts. The mouse handlers read the rectangles of the last paint: MouseMove marks
 * the hovered cursor, and MouseDown starts a drag on it and confines the pointer to the bar.
 * MouseMove then turns the pointer into a per-mille position, and MouseUp, through End_Drag,
 * restores the earlier confinement before reporting the final position.
 */
#include "pack/Ny_Sliding_Bar.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/vcl/FormLoader.h"

namespace {
constexpr int Arrow = 6;  // size of the arrowheads of the span dimension line
// Positions are per mille of the bar's travel, so every stored position stays in 0..1000; for
// example 1200 becomes 1000 and -5 becomes 0.
int Clamp_Position(int V) { return std::clamp(V, 0, 1000); }
}  // namespace

// A bar is a fixed panel with no hide icon and no mouse resize or move. Its body shows the panel's
// off colour, since the panel starts in the Off state.
TNy_Sliding_Bar::TNy_Sliding_Bar(TComponent* AOwner) : TNy_Panel(AOwner) {
  SetIcon_Visible(false);
  SetSizeable(false);
  SetMovable(false);
  SetColor_Panel_Off(0xAA5D5D);
}

TNy_Sliding_Bar::~TNy_Sliding_Bar() = default;

// Each setter goes through Ny_Store, which repaints only when the value changes. The repaint
// recomputes the geometry, so a new length, thickness or margin also resizes the control.
void TNy_Sliding_Bar::SetMarge(int V) { Ny_Store(this, FMarge, V); }
void TNy_Sliding_Bar::SetOrientation(TOrientation V) { Ny_Store(this, FBar_Orientation, V); }
void TNy_Sliding_Bar::SetBar_Length(int V) { Ny_Store(this, FBar_Length, V); }
void TNy_Sliding_Bar::SetBar_Thickness(int V) { Ny_Store(this, FBar_Thickness, V); }
// Positions are clamped before the comparison, so setting 1500 on a cursor already at 1000 stores
// nothing and does not repaint.
void TNy_Sliding_Bar::SetCursor1_Position(int V) { Ny_Store(this, FCursor1_Position, Clamp_Position(V)); }
void TNy_Sliding_Bar::SetCursor2_Position(int V) { Ny_Store(this, FCursor2_Position, Clamp_Position(V)); }
void TNy_Sliding_Bar::SetColor_Bar(TColor V) { Ny_Store(this, FColor_Bar, V); }
void TNy_Sliding_Bar::SetColor_Bar_Between_Cursors(TColor V) { Ny_Store(this, FColor_Bar_Between_Cursors, V); }
void TNy_Sliding_Bar::SetColor_Bar_Two_Colors(bool V) { Ny_Store(this, FColor_Bar_Two_Colors, V); }
void TNy_Sliding_Bar::SetCursor1_Color(TColor V) { Ny_Store(this, FCursor1_Color, V); }
void TNy_Sliding_Bar::SetCursor2_Color(TColor V) { Ny_Store(this, FCursor2_Color, V); }
void TNy_Sliding_Bar::SetCursor1_Visible(bool V) { Ny_Store(this, FCursor1_Visible, V); }
void TNy_Sliding_Bar::SetCursor2_Visible(bool V) { Ny_Store(this, FCursor2_Visible, V); }
void TNy_Sliding_Bar::SetShow_Position_Txt(bool V) { Ny_Store(this, FShow_Position_Txt, V); }
void TNy_Sliding_Bar::SetCursor1_Txt(const String& V) { Ny_Store(this, FCursor1_Txt, V); }
void TNy_Sliding_Bar::SetCursor2_Txt(const String& V) { Ny_Store(this, FCursor2_Txt, V); }
void TNy_Sliding_Bar::SetDelta_Cursor_Txt(const String& V) { Ny_Store(this, FDelta_Cursor_Txt, V); }
void TNy_Sliding_Bar::SetColor_Txt(TColor V) { Ny_Store(this, FColor_Txt, V); }
void TNy_Sliding_Bar::SetHeight_Txt(int V) { Ny_Store(this, FHeight_Txt, V); }

// Ny_Store reports no change when V equals the current state, and then nothing else happens.
void TNy_Sliding_Bar::SetDisabled(bool V) {
  if (!Ny_Store(this, FDisabled, V)) return;
  // A bar disabled in the middle of a drag lets the pointer go at once.
  if (V) End_Drag();
}

// Derives every rectangle from margin M, length L and thickness T. Horizontal with the defaults
// M=4, L=300, T=5 and no texts: the cursor is 7x15, the control 312x31, and the bar sits at (8,13)
// at 300x5. Cursors sit at top 8. Position 750 gives left 293*750/1000+8 = 227, and position 1000
// gives 301, so a cursor at 1000 ends flush with the bar's right end.
void TNy_Sliding_Bar::Compute_Geometry() {
  const int M = FMarge, L = FBar_Length, T = FBar_Thickness;
  int W, H;
  if (FBar_Orientation == Horizontal) {
    Cursor_Height = 3 * T;
    W = 4 * M + L;
    // Room for a text row above and below the cursors when the texts are shown.
    H = FShow_Position_Txt ? 3 * std::abs(FHeight_Txt) + Cursor_Height + 2 * M : 4 * M + Cursor_Height;
    Bar_Top = (H - T) / 2;
    Bar_Left = 2 * M;
    Bar_Width = L;
    Bar_Height = T;
    Cursor_Width = (3 * T) / 2;
    Cursor1_Top = Cursor2_Top = (H - Cursor_Height) / 2;
    // The travel is the bar length less one cursor width, and integer division truncates the
    // product.
    Cursor1_Left = (L - Cursor_Width) * FCursor1_Position / 1000 + Bar_Left;
    Cursor2_Left = (L - Cursor_Width) * FCursor2_Position / 1000 + Bar_Left;
  } else {
    Cursor_Width = 3 * T;
    W = 4 * M + Cursor_Width;
    H = 4 * M + L;
    Bar_Left = (W - T) / 2;
    Bar_Top = 2 * M;
    Bar_Height = L;
    Bar_Width = T;
    Cursor_Height = (3 * T) / 2;
    Cursor1_Left = Cursor2_Left = (W - Cursor_Width) / 2;
    // Vertically the scale is reversed: position 1000 puts the cursor at the bar's top and 0 puts
    // it at its bottom.
    Cursor1_Top = (L - Cursor_Height) * (1000 - FCursor1_Position) / 1000 + Bar_Top;
    Cursor2_Top = (L - Cursor_Height) * (1000 - FCursor2_Position) / 1000 + Bar_Top;
  }
  // Bounds are set only when the derived size differs from the current one, so an unchanged bar
  // paints without resizing.
  if (W != Width() || H != Height()) SetBounds(Left(), Top(), W, H);
}

// Black top-left and white bottom-right edges make the area look sunk, and N=0 keeps the corners
// square.
void TNy_Sliding_Bar::Draw_Sunken(int X1, int Y1, int X2, int Y2) {
  Ny_Bevel(Canvas(), X1, Y1, X2, Y2, clBlack, clWhite, 0);
}

void TNy_Sliding_Bar::Paint() {
  // Geometry comes first so that the panel body and everything drawn after it use the size and
  // rectangles of the current properties.
  Compute_Geometry();
  TNy_Panel::Paint();
  TCanvas* C = Canvas();
  // While the bar is disabled, every bar and cursor colour is drawn as its grey. The text colour
  // is not shaded.
  auto Shade = [this](TColor c) { return FDisabled ? Disabled_Color(c) : c; };
  // Skips empty or inverted spans, such as the part between the cursors when cursor 2 lies left of
  // cursor 1.
  auto Fill = [C](int X1, int Y1, int X2, int Y2) {
    if (X2 > X1 && Y2 > Y1) C->FillRect(TRect(X1, Y1, X2, Y2));
  };
  C->Pen()->SetMode(pmCopy);
  C->Pen()->SetWidth(1);
  C->Brush()->SetColor(Shade(FColor_Bar));
  const int Bar_Right = Bar_Left + Bar_Width, Bar_Bottom = Bar_Top + Bar_Height;
  // In two-colour mode the bar keeps Color_Bar left of cursor 1 and right of cursor 2, and takes
  // the between colour in the gap. A hidden cursor's own area is counted into that gap.
  if (!FColor_Bar_Two_Colors) {
    Fill(Bar_Left, Bar_Top, Bar_Right, Bar_Bottom);
  } else {
    Fill(Bar_Left, Bar_Top, Cursor1_Left, Bar_Bottom);
    Fill(Cursor2_Left + Cursor_Width, Bar_Top, Bar_Right, Bar_Bottom);
    C->Brush()->SetColor(Shade(FColor_Bar_Between_Cursors));
    Fill(FCursor1_Visible ? Cursor1_Left + Cursor_Width : Cursor1_Left, Bar_Top,
         FCursor2_Visible ? Cursor2_Left : Cursor2_Left + Cursor_Width, Bar_Bottom);
  }
  // The bevel is drawn after the fills so it frames the whole bar over both colours.
  Draw_Sunken(Bar_Left, Bar_Top, Bar_Right, Bar_Bottom);

  auto Draw_Cursor = [&](int L, int T, TColor Col) {
    C->Brush()->SetColor(Shade(Col));
    C->FillRect(TRect(L, T, L + Cursor_Width, T + Cursor_Height));
    Draw_Sunken(L, T, L + Cursor_Width, T + Cursor_Height);
  };
  // Cursors are drawn after the bar and so cover it; cursor 2 covers cursor 1 where they overlap.
  if (FCursor1_Visible) Draw_Cursor(Cursor1_Left, Cursor1_Top, FCursor1_Color);
  if (FCursor2_Visible) Draw_Cursor(Cursor2_Left, Cursor2_Top, FCursor2_Color);
  if (FShow_Position_Txt) Draw_Texts();
}

void TNy_Sliding_Bar::Draw_Texts() {
  TCanvas* C = Canvas();
  const int W = Width();
  // Texts are drawn on the panel body colour: the off colour in the Off state, and the on colour
  // otherwise, Grayed included.
  C->Brush()->SetColor(Panel_State() == TState::Off ? Color_Panel_Off() : Color_Panel_On());
  C->Font()->SetColor(FColor_Txt);
  // The height is forced negative, so the font gets the same size whatever sign Height_Txt was set
  // with.
  C->Font()->SetHeight(-std::abs(FHeight_Txt));
  // Both cursor labels share one row just above cursor 1, placed by the height of Cursor1_Txt.
  const int Row = Cursor1_Top - C->TextHeight(FCursor1_Txt) - 2;
  const int C1 = Cursor1_Left + Cursor_Width / 2, C2 = Cursor2_Left + Cursor_Width / 2;
  // The left label is centred on its cursor but never starts left of the margin. The right label
  // is centred too, but never ends past the margin from the control's right edge.
  if (FCursor1_Visible)
    C->TextOut(std::max(FMarge, C1 - C->TextWidth(FCursor1_Txt) / 2), Row, FCursor1_Txt);
  if (FCursor2_Visible) {
    const int Tw = C->TextWidth(FCursor2_Txt);
    C->TextOut(std::min(C2 - Tw / 2, W - FMarge - Tw), Row, FCursor2_Txt);
  }
  // The span between the cursors is shown only when both cursors are visible.
  if (!FCursor1_Visible || !FCursor2_Visible) return;

  // Dimension line of the span between the two cursors.
  const int A = Arrow;
  // Extension lines start 2 pixels under the cursors, and the dimension line runs A pixels lower.
  // The span text starts at the cursors' bottom edge.
  const int Ext_Top = Cursor1_Top + Cursor_Height + 2;
  const int Y = Ext_Top + A;
  const int Text_Top = Cursor1_Top + Cursor_Height;
  C->Pen()->SetColor(clWhite);
  C->Pen()->SetWidth(1);
  for (int X : {C1, C2}) {
    C->MoveTo(X, Ext_Top);
    C->LineTo(X, Ext_Top + FHeight_Txt / 2 + A);
  }
  auto Head = [&](int Tip, int Dir) {  // Dir +1: wings to the right of the tip
    C->Polyline({TPoint(Tip, Y), TPoint(Tip + Dir * A, Y - A), TPoint(Tip + Dir * A, Y + A), TPoint(Tip, Y)});
  };
  const int Tw = C->TextWidth(FDelta_Cursor_Txt);
  const int Span = Cursor2_Left - Cursor1_Left;
  // The text goes inside the span when it fits with both arrowheads and 6 spare pixels; with A=6
  // and a 20-pixel text, the cursors must be more than 38 pixels apart. Inside, the heads point
  // outward to the extension lines and the line breaks around the text.
  if (Tw + 2 * A + 6 < Span) {
    const int Tx = Cursor1_Left + Span / 2 - Tw / 2;
    C->TextOut(Tx, Text_Top, FDelta_Cursor_Txt);
    Head(C1, +1);
    Head(C2, -1);
    C->MoveTo(C1 + A, Y);
    C->LineTo(Tx, Y);
    C->MoveTo(Tx + Tw + 2, Y);
    C->LineTo(C2 - A, Y);
  } else {
    // Otherwise the text goes to whichever side has more bar beyond the outer cursor: A+2 pixels
    // before cursor 1, or A pixels after cursor 2. The heads then point inward onto one solid
    // line.
    const bool Room_Left = Cursor1_Left - Bar_Left > Bar_Left + Bar_Width - Cursor2_Left;
    const int Tx = Room_Left ? Cursor1_Left - A - 2 - Tw : Cursor2_Left + Cursor_Width + A;
    C->TextOut(Tx, Text_Top, FDelta_Cursor_Txt);
    Head(C1, -1);
    Head(C2, +1);
    C->MoveTo(C1, Y);
    C->LineTo(C2, Y);
  }
}

// A press starts a drag only on the cursor that MouseMove last marked as hovered, cursor 1 first.
// A press elsewhere does nothing.
void TNy_Sliding_Bar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FDisabled) return;
  const bool Horiz = FBar_Orientation == Horizontal;
  // A bar no longer than its cursor has no travel: nothing to drag.
  if (FBar_Length - (Horiz ? Cursor_Width : Cursor_Height) <= 0) return;
  // The confinement rectangle is in screen pixels, so the bar's client position is shifted by the
  // client origin.
  const TPoint P = ClientOrigin();
  const int X0 = P.X + Bar_Left, Y0 = P.Y + Bar_Top;
  if (Mouse_Over_Cursor1) {
    Moving_Cursor1 = true;
    // The confinement in force before the drag is saved so that End_Drag can put it back.
    GetClipCursor(&Org_Clip_Rect);
    // Cursor 1's pointer may not go left of half a cursor width into the bar, while cursor 2's may
    // reach the bar's very start. Both stop at one bar length and stay within the bar's thickness.
    Clip_Rect = Horiz ? TRect(X0 + Cursor_Width / 2, Y0, X0 + FBar_Length, Y0 + Bar_Height)
                      : TRect(X0, Y0 + Cursor_Height / 2, X0 + Bar_Width, Y0 + FBar_Length);
    ClipCursor(&Clip_Rect);
  } else if (Mouse_Over_Cursor2) {
    Moving_Cursor2 = true;
    GetClipCursor(&Org_Clip_Rect);
    Clip_Rect = Horiz ? TRect(X0, Y0, X0 + FBar_Length, Y0 + Bar_Height)
                      : TRect(X0, Y0, X0 + Bar_Width, Y0 + FBar_Length);
    ClipCursor(&Clip_Rect);
  }
}

void TNy_Sliding_Bar::MouseMove(TShiftState Shift, int X, int Y) {
  if (FDisabled) return;
  const bool Horiz = FBar_Orientation == Horizontal;
  // Outside a drag, a move only updates hover: the hand pointer and the flag of the cursor under
  // it. Cursor 1 wins where both overlap, hidden cursors are never hit, and border pixels do not
  // count.
  if (!Moving_Cursor1 && !Moving_Cursor2) {
    SetCursor(crArrow);
    Mouse_Over_Cursor1 = Mouse_Over_Cursor2 = false;
    auto Inside = [&](int L, int T) { return X > L && X < L + Cursor_Width && Y > T && Y < T + Cursor_Height; };
    if (FCursor1_Visible && Inside(Cursor1_Left, Cursor1_Top)) {
      Mouse_Over_Cursor1 = true;
      SetCursor(crHandPoint);
    } else if (FCursor2_Visible && Inside(Cursor2_Left, Cursor2_Top)) {
      Mouse_Over_Cursor2 = true;
      SetCursor(crHandPoint);
    }
    return;
  }
  // During a drag, the pointer is taken as the cursor's centre and mapped onto the travel.
  // Horizontal example with travel 293, cursor width 7, bar left 8 and X=155: cursor 2 gets
  // 144*1000/293 = 491, and cursor 1, with its factor 999, gets 490.
  const int Travel = FBar_Length - (Horiz ? Cursor_Width : Cursor_Height);
  if (Travel <= 0) return;
  int Pos;
  if (Horiz)
    Pos = (X - Cursor_Width / 2 - Bar_Left) * (Moving_Cursor1 ? 999 : 1000) / Travel;
  else
    Pos = 1000 - (Y - Cursor_Height / 2 - Bar_Top) * 999 / Travel;
  // Clamping keeps the range even where the confinement lets the pointer reach beyond the travel.
  Pos = Clamp_Position(Pos);
  // The field is written directly, bypassing Ny_Store, so the repaint and the movement handler run
  // on every move, even when the position is unchanged.
  if (Moving_Cursor1) {
    FCursor1_Position = Pos;
    Invalidate();
    if (On_Cursor1_Movement) On_Cursor1_Movement(this);
  } else {
    FCursor2_Position = Pos;
    Invalidate();
    if (On_Cursor2_Movement) On_Cursor2_Movement(this);
  }
}

void TNy_Sliding_Bar::End_Drag() {
  // The saved confinement is only valid once a drag has started, so it is restored only then. With
  // no drag, this call just clears the flags.
  if (Moving_Cursor1 || Moving_Cursor2) ClipCursor(&Org_Clip_Rect);
  Moving_Cursor1 = Moving_Cursor2 = false;
}

void TNy_Sliding_Bar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The saved confinement is back in force before the handler runs, so that a
  // handler opening a modal panel keeps the confinement that panel sets.
  const bool Was1 = Moving_Cursor1, Was2 = Moving_Cursor2;
  // The drag flags are read before End_Drag clears them, so a release with no drag reports
  // nothing.
  End_Drag();
  // A disabled bar still ends the drag but reports no new position.
  if (FDisabled) return;
  if (Was1 && OnNew_Cursor1_Position) OnNew_Cursor1_Position(this);
  if (Was2 && OnNew_Cursor2_Position) OnNew_Cursor2_Position(this);
}

void Ny_Sliding_Bar::Register_Classes() {
  // call_once makes repeated calls, from any thread, register the classes only once.
  static std::once_flag Once;
  std::call_once(Once, [] {
    // The panel is registered first, since the published list below names TNy_Panel as the base of
    // this class.
    Ny_Panel::Register_Classes();
    RegisterControlClass("TNy_Sliding_Bar",
                         [](TComponent* Owner) -> TControl* { return new TNy_Sliding_Bar(Owner); });
    using B = TNy_Sliding_Bar;
    // The two cursor values are published as floats; their setters only store them, with no
    // clamping or repaint.
    TPublish<B>("TNy_Sliding_Bar", "TNy_Panel")
        .Integer(ORVA_PROP(B, Marge))
        .Enumeration({{"Vertical", Vertical}, {"Horizontal", Horizontal}}, ORVA_PROP(B, Orientation))
        .Integer(ORVA_PROP(B, Bar_Length))
        .Integer(ORVA_PROP(B, Bar_Thickness))
        .Integer(ORVA_PROP(B, Cursor1_Position))
        .Integer(ORVA_PROP(B, Cursor2_Position))
        .Text(ORVA_PROP(B, Cursor1_Txt))
        .Text(ORVA_PROP(B, Cursor2_Txt))
        .Text(ORVA_PROP(B, Delta_Cursor_Txt))
        .Color(ORVA_PROP(B, Color_Txt))
        .Integer(ORVA_PROP(B, Height_Txt))
        .Boolean(ORVA_PROP(B, Show_Position_Txt))
        .Boolean(ORVA_PROP(B, Color_Bar_Two_Colors))
        .Color(ORVA_PROP(B, Color_Bar))
        .Color(ORVA_PROP(B, Color_Bar_Between_Cursors))
        .Color(ORVA_PROP(B, Cursor1_Color))
        .Color(ORVA_PROP(B, Cursor2_Color))
        .Boolean(ORVA_PROP(B, Cursor1_Visible))
        .Boolean(ORVA_PROP(B, Cursor2_Visible))
        .Boolean(ORVA_PROP(B, Disabled))
        .Float(ORVA_PROP(B, Cursor1_Value))
        .Float(ORVA_PROP(B, Cursor2_Value))
        .Event("OnNew_Cursor1_Position", &B::OnNew_Cursor1_Position)
        .Event("OnNew_Cursor2_Position", &B::OnNew_Cursor2_Position)
        .Event("On_Cursor1_Movement", &B::On_Cursor1_Movement)
        .Event("On_Cursor2_Movement", &B::On_Cursor2_Movement);
  });
}
