// Owner-drawn panel: its body takes the colour of its state; it may have a caption
// bar, a raised/sunk edge in two colours or a plain coloured border, a top-left
// corner cut off at 45 degrees, and a hide icon. It hosts child controls, can be moved and
// resized with the mouse and reports the mouse entering and leaving it.
#pragma once

#include "platform/vcl/Controls.h"

// Body colour and bevel direction of a panel.
enum class TState : Byte { On = 0, Off = 1, Grayed = 2 };

class TNy_Panel : public TCustomControl {
 public:
  explicit TNy_Panel(TComponent* AOwner = nullptr);
  ~TNy_Panel() override;
  String ClassName() const override { return "TNy_Panel"; }

  TColor Color_Icon() const { return FColor_Icon; }
  void SetColor_Icon(TColor V);
  TColor Color_BorderTL() const { return FColor_BorderTL; }
  void SetColor_BorderTL(TColor V);
  TColor Color_BorderBR() const { return FColor_BorderBR; }
  void SetColor_BorderBR(TColor V);
  TColor Color_Ground() const { return FColor_Ground; }
  void SetColor_Ground(TColor V);
  TColor Color_Panel_On() const { return FColor_Panel_On; }
  void SetColor_Panel_On(TColor V);
  TColor Color_Panel_Off() const { return FColor_Panel_Off; }
  void SetColor_Panel_Off(TColor V);
  TColor Color_Cadre() const { return FColor_Cadre; }
  void SetColor_Cadre(TColor V);
  TState Panel_State() const { return FPanel_State; }
  void SetPanel_State(TState V);
  bool Cadre_Visible() const { return FCadre_Visible; }
  void SetCadre_Visible(bool V);
  int Cadre_Width() const { return FCadre_Width; }
  void SetCadre_Width(int V);
  bool Icon_Visible() const { return FIcon_Visible; }
  void SetIcon_Visible(bool V);
  bool Sizeable() const { return FSizeable; }
  void SetSizeable(bool V);
  bool Movable() const { return FMovable; }
  void SetMovable(bool V);
  bool Centered() const { return FCentered; }
  void SetCentered(bool V);
  bool Rounded() const { return FRounded; }
  void SetRounded(bool V);
  int NbPixRounded() const { return FNbPixRounded; }
  void SetNbPixRounded(int V);
  bool Force_Panel_Move() const { return FForce_Panel_Move; }
  void SetForce_Panel_Move(bool V);
  bool Allow_MC_Change() const { return FAllow_MC_Change; }
  void SetAllow_MC_Change(bool V);
  String Caption() const { return FCaption; }
  void SetCaption(const String& V);
  TFont* Caption_Font() { return &FCaption_Font; }
  void SetCaption_Font(const TFont& F);

  // Drag state: 0 idle, 1..8 resizing by an edge or corner, 9 moving.
  int Panel_Action() const { return FPanel_Action; }
  // Height of the caption header of the last paint (0 without a caption).
  int Header_Height() const { return Iy; }
  bool Mouse_Over_Pnl() const { return FMouse_Over_Pnl; }
  bool Curcor_On_Icon() const { return FCurcor_On_Icon; }

  // Whether the pointer (screen) lies inside the panel's window rectangle.
  bool Cursor_Inside_Pnl() const;
  // The pointer left the panel's window (the system's leave report, which also
  // arrives when the pointer passes onto a child: ignored while still inside).
  void PeekMessageMouseLeave();

  virtual void Hide_Panel();
  virtual void Resize_Panel();

  TNotifyEvent OnRightClick;
  TNotifyEvent OnHide_Panel;
  TNotifyEvent OnResize_Panel;
  // OnMouseEnter, OnMouseLeave and OnClick are the control's own events.

  void Click() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseEnter() override;
  void MouseLeave() override;

  // The grey of a colour while disabled: g = (R + G + B) div 4 on every channel.
  static TColor Disabled_Color(TColor C);

 protected:
  void Paint() override;
  // Fills the rectangle with the current brush and cuts its top-left corner.
  void FillRoundedRect(int X1, int Y1, int X2, int Y2);
  void SendMessageMouseLeave() {}  // the platform reports every leave by itself

  // Stored directly by descendants that end a forced move themselves.
  bool FForce_Panel_Move = false;
  int FPanel_Action = 0;
  int Iy = 0;

 private:
  TColor FColor_Icon = 0x704840;
  TColor FColor_BorderTL = 0x7D6550;
  TColor FColor_BorderBR = 0xFFFFFF;
  TColor FColor_Ground = 0x704840;
  TColor FColor_Panel_On = 0x202840;
  TColor FColor_Panel_Off = 0x704840;
  TColor FColor_Cadre = 0xFFFFFF;
  TState FPanel_State = TState::Off;
  bool FCadre_Visible = false;
  int FCadre_Width = 2;
  bool FIcon_Visible = true;
  bool FSizeable = false;
  bool FMovable = false;
  bool FCentered = false;
  bool FRounded = true;
  int FNbPixRounded = 4;
  bool FAllow_MC_Change = true;
  String FCaption;
  TFont FCaption_Font;
  int Xorg = 0, Yorg = 0;
  bool FCurcor_On_Icon = false;
  bool FMouse_Over_Pnl = false;
  int Icmx = 5, Icmy = 5;
  int TLO = 0, BRO = 0;
};

// Stores V into Field and invalidates the control when it differs.
template <typename T>
inline bool Ny_Store(TCustomControl* C, T& Field, const T& V) {
  if (Field == V) return false;
  Field = V;
  C->Invalidate();
  return true;
}

// Drawing shared by the pack's owner-drawn controls (1-pixel pens).
// Cuts the top-left corner of an area at 45 degrees: N + 2 vertical strokes in the
// ground colour; the pen's colour and width are kept.
void Ny_Cut_Corner(TCanvas* C, int X1, int Y1, int N, TColor Ground);
// Two-colour bevel of the rectangle (X1, Y1)-(X2, Y2), right and bottom excluded:
// left and top edges in TL, right and bottom in BR; N > 0 bevels the top-left
// corner diagonally across N pixels.
void Ny_Bevel(TCanvas* C, int X1, int Y1, int X2, int Y2, TColor TL, TColor BR, int N);

namespace Ny_Panel {
// Registers TNy_Panel and its published properties with the form loader (idempotent).
void Register_Classes();
}  // namespace Ny_Panel
