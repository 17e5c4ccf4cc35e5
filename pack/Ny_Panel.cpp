/*
 * Implements the panel control: a body in an On or Off colour, an optional caption header, either
 * a bevel or a frame of chosen width, and an optional close icon. Moving and resizing are driven
 * by FPanel_Action: 0 is idle, 1 to 8 are edges and corners being dragged, and 9 is a move.
 * MouseDown picks the action, MouseMove applies it to the bounds, and MouseUp ends it. During a
 * resize, the control is enlarged by Grab on every side so the pointer stays inside it, and shrunk
 * back on release. While any action runs, Paint draws only a dashed outline. The file also holds
 * the corner-cut and bevel drawing helpers used by buttons.
 */
#include "pack/Ny_Panel.h"

#include <cstdlib>
#include <mutex>

#include "platform/vcl/FormLoader.h"

namespace {
// Width of the grab zones along the edges of a sizeable panel.
constexpr int Grab = 10;
}  // namespace

TNy_Panel::TNy_Panel(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(1, 1, 75, 35);
  FCaption_Font.SetColor(clWhite);
}

TNy_Panel::~TNy_Panel() = default;

// The grey level is the channel sum divided by 4 and written into all three channels. For white:
// 765/4 = 191, giving 0xBFBFBF.
TColor TNy_Panel::Disabled_Color(TColor C) {
  const int g = (GetRValue(C) + GetGValue(C) + GetBValue(C)) / 4;
  return g * 0x10000 + g * 0x100 + g;
}

void TNy_Panel::SetColor_Icon(TColor V) { Ny_Store(this, FColor_Icon, V); }
void TNy_Panel::SetColor_BorderTL(TColor V) { Ny_Store(this, FColor_BorderTL, V); }
void TNy_Panel::SetColor_BorderBR(TColor V) { Ny_Store(this, FColor_BorderBR, V); }
void TNy_Panel::SetColor_Ground(TColor V) { Ny_Store(this, FColor_Ground, V); }
void TNy_Panel::SetColor_Panel_On(TColor V) { Ny_Store(this, FColor_Panel_On, V); }
void TNy_Panel::SetColor_Panel_Off(TColor V) { Ny_Store(this, FColor_Panel_Off, V); }
void TNy_Panel::SetColor_Cadre(TColor V) { Ny_Store(this, FColor_Cadre, V); }
void TNy_Panel::SetPanel_State(TState V) { Ny_Store(this, FPanel_State, V); }
void TNy_Panel::SetCadre_Width(int V) { Ny_Store(this, FCadre_Width, V); }
void TNy_Panel::SetIcon_Visible(bool V) { Ny_Store(this, FIcon_Visible, V); }
void TNy_Panel::SetSizeable(bool V) { Ny_Store(this, FSizeable, V); }
void TNy_Panel::SetRounded(bool V) { Ny_Store(this, FRounded, V); }
void TNy_Panel::SetNbPixRounded(int V) { Ny_Store(this, FNbPixRounded, V); }
void TNy_Panel::SetAllow_MC_Change(bool V) { Ny_Store(this, FAllow_MC_Change, V); }
void TNy_Panel::SetCaption(const String& V) { Ny_Store(this, FCaption, V); }

// Icmx and Icmy are the icon's inset from the right edge and from the header. They follow the
// frame width only when visibility changes, not when Cadre_Width is set.
void TNy_Panel::SetCadre_Visible(bool V) {
  if (!Ny_Store(this, FCadre_Visible, V)) return;
  // The icon keeps clear of the frame as wide as it is now.
  Icmx = Icmy = V ? FCadre_Width + 3 : 5;
}

// A panel that cannot move no longer shows the move cursor, and a centred panel cannot move,
// because Paint recentres it on each paint.
void TNy_Panel::SetMovable(bool V) {
  if (!Ny_Store(this, FMovable, V)) return;
  if (!V) SetAllow_MC_Change(false);
}

void TNy_Panel::SetCentered(bool V) {
  if (!Ny_Store(this, FCentered, V)) return;
  if (V) SetMovable(false);
}

// A forced move starts the same way as a press: action 9, with the origin at the current pointer
// position in client coordinates. The next MouseMove then shifts the panel by the pointer's travel
// from there.
void TNy_Panel::SetForce_Panel_Move(bool V) {
  if (!Ny_Store(this, FForce_Panel_Move, V)) return;
  if (V) {
    FPanel_Action = 9;
    TPoint P;
    GetCursorPos(&P);
    P = ScreenToClient(P);
    Xorg = P.X;
    Yorg = P.Y;
  } else {
    FPanel_Action = 0;
  }
}

void TNy_Panel::SetCaption_Font(const TFont& F) {
  FCaption_Font.Assign(F);
  Canvas()->Font()->Assign(FCaption_Font);
  Invalidate();
}

bool TNy_Panel::Cursor_Inside_Pnl() const {
  TPoint P;
  GetCursorPos(&P);
  const TPoint O = ClientOrigin();
  return P.X > O.X && P.X <= O.X + Width() && P.Y >= O.Y && P.Y <= O.Y + Height();
}

// The action is cleared so a hidden panel is not left in the middle of a drag.
void TNy_Panel::Hide_Panel() {
  SetVisible(false);
  FPanel_Action = 0;
  if (OnHide_Panel) OnHide_Panel(this);
}

void TNy_Panel::Resize_Panel() {
  if (OnResize_Panel) OnResize_Panel(this);
}

// The helper draws N+2 vertical lines in the ground colour, each one pixel shorter, to cut a
// triangle from the top-left corner only. With N=5, the first line spans Y1..Y1+6 and the last,
// i=6, only Y1. The pen's colour and width are restored afterwards.
void Ny_Cut_Corner(TCanvas* C, int X1, int Y1, int N, TColor Ground) {
  const TColor OldColor = C->Pen()->Color();
  const int OldWidth = C->Pen()->Width();
  C->Pen()->SetColor(Ground);
  C->Pen()->SetWidth(1);
  for (int i = 0; i <= N + 1; ++i) {
    C->MoveTo(X1 + i, Y1);
    C->LineTo(X1 + i, Y1 + N - i + 1);
  }
  C->Pen()->SetColor(OldColor);
  C->Pen()->SetWidth(OldWidth);
}

// The top-left colour goes up the left side, diagonally across the cut corner when N>0, then along
// the top. The bottom-right colour goes down the right side and back along the bottom. X2 and Y2
// are exclusive, so the lines run at X2-1 and Y2-1.
void Ny_Bevel(TCanvas* C, int X1, int Y1, int X2, int Y2, TColor TL, TColor BR, int N) {
  C->Pen()->SetWidth(1);
  C->Pen()->SetColor(TL);
  C->MoveTo(X1, Y2 - 1);
  if (N > 0) {
    C->LineTo(X1, Y1 + N);
    C->LineTo(X1 + N, Y1);
  } else {
    C->LineTo(X1, Y1);
  }
  C->LineTo(X2 - 1, Y1);
  C->Pen()->SetColor(BR);
  C->LineTo(X2 - 1, Y2 - 1);
  C->LineTo(X1, Y2 - 1);
}

void TNy_Panel::FillRoundedRect(int X1, int Y1, int X2, int Y2) {
  Canvas()->FillRect(TRect(X1, Y1, X2, Y2));
  Ny_Cut_Corner(Canvas(), X1, Y1, FNbPixRounded, FColor_Ground);
}

void TNy_Panel::Paint() {
  TCanvas* C = Canvas();
  const int N = FNbPixRounded;
  C->Pen()->SetMode(pmCopy);
  C->Pen()->SetStyle(psSolid);
  C->Font()->Assign(FCaption_Font);

  if (FPanel_Action != 0) {
    // Dragging: only a dashed outline (inside the 10-pixel growth while resizing).
    const int W = Width(), H = Height();
    // During a move the outline sits 1 pixel in. During a resize it sits Grab pixels in, marking
    // the panel's true edge inside the enlarged control.
    const int d = FPanel_Action == 9 ? 1 : Grab;
    C->Brush()->SetColor(FColor_Ground);
    C->FillRect(TRect(0, 0, W, H));
    C->Pen()->SetStyle(psDash);
    if (FRounded)
      C->Polyline({TPoint(d + N, d), TPoint(W - 1 - d, d), TPoint(W - 1 - d, H - 1 - d), TPoint(d, H - 1 - d),
                   TPoint(d, d + N), TPoint(d + N, d)});
    else
      C->Polyline({TPoint(d, d), TPoint(W - 1 - d, d), TPoint(W - 1 - d, H - 1 - d), TPoint(d, H - 1 - d),
                   TPoint(d, d)});
    C->Pen()->SetStyle(psSolid);
    return;
  }

  // Centring is recomputed from the parent's size at every paint, so it also follows changes in
  // the parent's size.
  if (FCentered && Parent()) {
    SetLeft(Parent()->Width() / 2 - Width() / 2);
    SetTop(Parent()->Height() / 2 - Height() / 2);
  }
  const int W = Width(), H = Height();
  const TColor Body = FPanel_State == TState::On ? FColor_Panel_On : FColor_Panel_Off;

  if (FCaption.empty()) {
    C->Brush()->SetColor(Body);
    if (FRounded) FillRoundedRect(0, 0, W, H);
    else C->FillRect(TRect(0, 0, W, H));
    Iy = 0;
  } else {
    const int S = FCaption_Font.Size();
    // The header height comes from the font size and height. For example, Size 10 and Height -13
    // give 10 + 5 + 3 = 18.
    Iy = S + 5 + std::abs(FCaption_Font.Height() + S);
    C->Brush()->SetColor(FColor_Ground);
    if (FRounded) FillRoundedRect(0, 0, W, Iy);
    else C->FillRect(TRect(0, 0, W, Iy));
    C->TextOut(W / 2 - C->TextWidth(FCaption) / 2, 4, FCaption);
    C->Brush()->SetColor(Body);
    // With a frame or square corners the body is a plain rectangle; otherwise its top-left corner
    // is cut as well.
    if (!FRounded || FCadre_Visible) C->FillRect(TRect(0, Iy, W, H));
    else FillRoundedRect(0, Iy, W, H);
  }

  if (!FCadre_Visible) {
    // Bevel below the header; the colours change places when the panel is On.
    TColor TL = FColor_BorderTL, BR = FColor_BorderBR;
    if (FPanel_State == TState::On) std::swap(TL, BR);
    Ny_Bevel(C, 0, Iy, W, H, TL, BR, FRounded ? N : 0);
  } else if (FCadre_Width > 0) {
    C->Pen()->SetColor(FColor_Cadre);
    C->Pen()->SetWidth(FCadre_Width);
    // TLO and BRO offset the wide pen so its stroke falls inside the control. Width 3 gives 1 and
    // 1; width 4 gives 2 and 1.
    TLO = FCadre_Width / 2;
    BRO = (FCadre_Width - 1) / 2;
    C->MoveTo(FRounded ? TLO + N : 0, TLO);
    C->LineTo(W - 1, TLO);
    C->MoveTo(W - 1 - BRO, 0);
    C->LineTo(W - 1 - BRO, H - 1);
    C->MoveTo(W - 1, H - 1 - BRO);
    C->LineTo(0, H - 1 - BRO);
    C->MoveTo(TLO, H - 1);
    C->LineTo(TLO, FRounded ? TLO + N : 0);
    if (FRounded) {
      C->MoveTo(0, TLO + N);
      C->LineTo(TLO + N, 0);
    }
    C->Pen()->SetWidth(1);
  }

  // The icon is a 15-pixel square crossed by an X, inset Icmx from the right and Icmy below the
  // header. MouseMove tests the same square, excluding its borders.
  if (FIcon_Visible) {
    const int R = W - Icmx, T = Iy + Icmy;
    C->Pen()->SetWidth(1);
    C->Pen()->SetColor(FColor_Icon);
    C->Polyline({TPoint(R, T), TPoint(R, T + 15), TPoint(R - 15, T + 15), TPoint(R - 15, T), TPoint(R, T)});
    C->MoveTo(R - 13, T + 13);
    C->LineTo(R - 2, T + 2);
    C->MoveTo(R - 13, T + 2);
    C->LineTo(R - 2, T + 13);
  }
}

void TNy_Panel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  // A right press raises OnRightClick unless a forced move is in progress, and never starts a
  // drag.
  if (Button == mbRight) {
    if (!FForce_Panel_Move && OnRightClick) OnRightClick(this);
    return;
  }
  if (FForce_Panel_Move) {
    // Only the flag is cleared here. FPanel_Action stays 9, so the forced move continues until
    // MouseUp.
    FForce_Panel_Move = false;  // the drag goes on until the release
    return;
  }
  if (FCurcor_On_Icon) {
    Hide_Panel();
    return;
  }
  const int W = Width(), H = Height();
  if (FSizeable) {
    const TPoint O = ClientOrigin();
    TPoint P;
    GetCursorPos(&P);
    // Each later test overrides the earlier ones, so a press in a corner zone gets a corner action
    // (5 to 8) rather than an edge action.
    const bool L = X < Grab, R = X > W - 1 - Grab, T = Y < Grab, B = Y > H - 1 - Grab;
    int Action = 0;
    if (L) { Action = 1; P.X = O.X; }
    if (R) { Action = 2; P.X = O.X + W - 1; }
    if (T) { Action = 3; P.Y = O.Y; }
    if (B) { Action = 4; P.Y = O.Y + H - 1; }
    if (L && T) Action = 5;
    if (L && B) Action = 6;
    if (R && T) Action = 7;
    if (R && B) Action = 8;
    if (Action != 0) {
      // The pointer is moved onto the exact edge, and the control grows by Grab on each side. The
      // dragged edge then sits Grab pixels in from the control's edge, which the MouseMove
      // formulas assume.
      SetCursorPos(P.X, P.Y);
      FPanel_Action = Action;
      SetBounds(Left() - Grab, Top() - Grab, W + 2 * Grab, H + 2 * Grab);
      return;
    }
  }
  if (Button == mbLeft && FMovable) {
    FPanel_Action = 9;
    Xorg = X;
    Yorg = Y;
  }
}

void TNy_Panel::MouseMove(TShiftState Shift, int X, int Y) {
  // The icon flag is cleared on every move and set again only while the pointer stays over the
  // icon, so MouseDown and Click see its current state.
  FCurcor_On_Icon = false;
  TCustomControl::MouseMove(Shift, X, Y);
  int L = Left(), T = Top(), W = Width(), H = Height();
  // The left and top edges move only while more than 2*Grab pixels would remain. For example, a
  // pointer 5 pixels left of the start gives X = Grab - 5, so L moves 5 left and W grows by 5.
  auto Left_Edge = [&] { if (W - X > 2 * Grab) { L += X - Grab; W -= X - Grab; } };
  // The right edge is placed at X + Grab, one pixel short of the enlarged control's edge; MouseUp
  // adds that pixel back.
  auto Right_Edge = [&] { if (X > 2 * Grab) W = X + Grab; };
  auto Top_Edge = [&] { if (H - Y > 2 * Grab) { T += Y - Grab; H -= Y - Grab; } };
  auto Bottom_Edge = [&] { if (Y > Grab) H = Y + Grab; };
  switch (FPanel_Action) {
    case 0: {
      if (FIcon_Visible && X > W - Icmx - 15 && X < W - Icmx && Y > Iy + Icmy && Y < Iy + Icmy + 15) {
        SetCursor(crArrow);
        FCurcor_On_Icon = true;
        return;
      }
      TCursor Cur = FAllow_MC_Change ? crSizeAll : crArrow;
      if (FSizeable) {
        const bool Lz = X < Grab, Rz = X > W - 1 - Grab, Tz = Y < Grab, Bz = Y > H - 1 - Grab;
        if (Lz || Rz) Cur = crSizeWE;
        if (Tz || Bz) Cur = crSizeNS;
        if ((Lz && Tz) || (Rz && Bz)) Cur = crSizeNWSE;
        if ((Lz && Bz) || (Rz && Tz)) Cur = crSizeNESW;
      }
      SetCursor(Cur);
      break;
    }
    case 1: Left_Edge(); break;
    case 2: Right_Edge(); break;
    case 3: Top_Edge(); break;
    case 4: Bottom_Edge(); break;
    case 5: Left_Edge(); Top_Edge(); break;
    case 6: Left_Edge(); Bottom_Edge(); break;
    case 7: Right_Edge(); Top_Edge(); break;
    case 8: Right_Edge(); Bottom_Edge(); break;
    case 9:
      SetCursor(crSizeAll);
      L += X - Xorg;
      T += Y - Yorg;
      break;
    default: break;
  }
  if (FPanel_Action != 0) {
    SetBounds(L, T, W, H);
    Invalidate();
  }
  SendMessageMouseLeave();
  if (!FMouse_Over_Pnl) {
    FMouse_Over_Pnl = true;
    if (OnMouseEnter) OnMouseEnter(this);
  }
}

void TNy_Panel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  const int A = FPanel_Action;
  if (A >= 1 && A <= 8) {
    // The control shrinks by Grab on each side. Actions that move the right or bottom edge get
    // back the one pixel the MouseMove formulas left out.
    int W = Width() - 2 * Grab, H = Height() - 2 * Grab;
    if (A == 2 || A == 7 || A == 8) W += 1;
    if (A == 4 || A == 6 || A == 8) H += 1;
    SetBounds(Left() + Grab, Top() + Grab, W, H);
    FPanel_Action = 0;
    if (FSizeable) Resize_Panel();
  }
  FPanel_Action = 0;
  SetCursor(crArrow);
  Invalidate();
}

void TNy_Panel::Click() {
  // Sizeable or movable panels raise no click, so that ending a drag does not count as one;
  // neither does a press on the close icon.
  if (!FSizeable && !FMovable && !FCurcor_On_Icon) TCustomControl::Click();
}

void TNy_Panel::MouseEnter() {
  TCustomControl::MouseEnter();
  if (FAllow_MC_Change) SetCursor(crSizeAll);
  FMouse_Over_Pnl = true;
}

void TNy_Panel::MouseLeave() {
  TCustomControl::MouseLeave();
  SetCursor(crDefault);
  FMouse_Over_Pnl = false;
}

// The hover state is cleared only when the pointer is really outside the panel's screen rectangle;
// then OnMouseLeave is raised and the panel is repainted.
void TNy_Panel::PeekMessageMouseLeave() {
  if (Cursor_Inside_Pnl()) return;
  FMouse_Over_Pnl = false;
  if (OnMouseLeave) OnMouseLeave(this);
  if (FAllow_MC_Change) SetCursor(crSizeAll);
  Invalidate();
}

void Ny_Panel::Register_Classes() {
  // The panel class and its published properties are registered once, even when several units call
  // this function.
  static std::once_flag Once;
  std::call_once(Once, [] {
    RegisterStandardClasses();
    RegisterControlClass("TNy_Panel", [](TComponent* Owner) -> TControl* { return new TNy_Panel(Owner); });
    TPublish<TNy_Panel>("TNy_Panel", "TCustomControl")
        .Color(ORVA_PROP(TNy_Panel, Color_Icon))
        .Color(ORVA_PROP(TNy_Panel, Color_BorderTL))
        .Color(ORVA_PROP(TNy_Panel, Color_BorderBR))
        .Color(ORVA_PROP(TNy_Panel, Color_Ground))
        .Color(ORVA_PROP(TNy_Panel, Color_Panel_On))
        .Color(ORVA_PROP(TNy_Panel, Color_Panel_Off))
        .Color(ORVA_PROP(TNy_Panel, Color_Cadre))
        .Enumeration({{"On", 0}, {"Off", 1}, {"Grayed", 2}}, ORVA_PROP(TNy_Panel, Panel_State))
        .Boolean(ORVA_PROP(TNy_Panel, Cadre_Visible))
        .Integer(ORVA_PROP(TNy_Panel, Cadre_Width))
        .Boolean(ORVA_PROP(TNy_Panel, Icon_Visible))
        .Boolean(ORVA_PROP(TNy_Panel, Sizeable))
        .Boolean(ORVA_PROP(TNy_Panel, Movable))
        .Boolean(ORVA_PROP(TNy_Panel, Centered))
        .Boolean(ORVA_PROP(TNy_Panel, Rounded))
        .Integer(ORVA_PROP(TNy_Panel, NbPixRounded))
        .Boolean(ORVA_PROP(TNy_Panel, Force_Panel_Move))
        .Boolean(ORVA_PROP(TNy_Panel, Allow_MC_Change))
        .Text(ORVA_PROP(TNy_Panel, Caption))
        .Font("Caption_Font", [](TNy_Panel& c) { return c.Caption_Font(); })
        .Event("OnRightClick", &TNy_Panel::OnRightClick)
        .Event("OnHide_Panel", &TNy_Panel::OnHide_Panel)
        .Event("OnResize_Panel", &TNy_Panel::OnResize_Panel);
  });
}
