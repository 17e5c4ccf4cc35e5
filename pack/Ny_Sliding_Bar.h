// Sliding bar: a bar with two draggable cursors on a scale of 0 to 1000 (per mille
// of the bar). It reports positions only; the window gives them a meaning, helped by
// the two free values attached to the cursors. The bar sizes its own control from
// its properties at every paint.
#pragma once

#include "pack/Ny_Panel.h"

// Vertical and Horizontal are the names the form loader uses for these two values.
enum TOrientation : Byte { Vertical = 0, Horizontal = 1 };

// Positions are integers in 0..1000, kept there by the setters and the drag. The rectangles the
// mouse handlers test are those of the last paint, so before the first paint they are all zero.
class TNy_Sliding_Bar : public TNy_Panel {
 public:
  explicit TNy_Sliding_Bar(TComponent* AOwner = nullptr);
  ~TNy_Sliding_Bar() override;
  String ClassName() const override { return "TNy_Sliding_Bar"; }

  int Marge() const { return FMarge; }
  void SetMarge(int V);
  TOrientation Orientation() const { return FBar_Orientation; }
  void SetOrientation(TOrientation V);
  int Bar_Length() const { return FBar_Length; }
  void SetBar_Length(int V);
  int Bar_Thickness() const { return FBar_Thickness; }
  void SetBar_Thickness(int V);
  int Cursor1_Position() const { return FCursor1_Position; }
  void SetCursor1_Position(int V);
  int Cursor2_Position() const { return FCursor2_Position; }
  void SetCursor2_Position(int V);
  TColor Color_Bar() const { return FColor_Bar; }
  void SetColor_Bar(TColor V);
  TColor Color_Bar_Between_Cursors() const { return FColor_Bar_Between_Cursors; }
  void SetColor_Bar_Between_Cursors(TColor V);
  bool Color_Bar_Two_Colors() const { return FColor_Bar_Two_Colors; }
  void SetColor_Bar_Two_Colors(bool V);
  TColor Cursor1_Color() const { return FCursor1_Color; }
  void SetCursor1_Color(TColor V);
  TColor Cursor2_Color() const { return FCursor2_Color; }
  void SetCursor2_Color(TColor V);
  bool Cursor1_Visible() const { return FCursor1_Visible; }
  void SetCursor1_Visible(bool V);
  bool Cursor2_Visible() const { return FCursor2_Visible; }
  void SetCursor2_Visible(bool V);
  bool Disabled() const { return FDisabled; }
  void SetDisabled(bool V);
  bool Show_Position_Txt() const { return FShow_Position_Txt; }
  void SetShow_Position_Txt(bool V);
  String Cursor1_Txt() const { return FCursor1_Txt; }
  void SetCursor1_Txt(const String& V);
  String Cursor2_Txt() const { return FCursor2_Txt; }
  void SetCursor2_Txt(const String& V);
  String Delta_Cursor_Txt() const { return FDelta_Cursor_Txt; }
  void SetDelta_Cursor_Txt(const String& V);
  TColor Color_Txt() const { return FColor_Txt; }
  void SetColor_Txt(TColor V);
  int Height_Txt() const { return FHeight_Txt; }
  void SetHeight_Txt(int V);
  // The cursor values are free numbers for the window's own use. The bar neither draws nor changes
  // them, and setting one does not repaint.
  double Cursor1_Value() const { return FCursor1_Value; }
  void SetCursor1_Value(double V) { FCursor1_Value = V; }
  double Cursor2_Value() const { return FCursor2_Value; }
  void SetCursor2_Value(double V) { FCursor2_Value = V; }

  // Geometry of the last paint (client pixels).
  TRect Bar_Rect() const { return TRect(Bar_Left, Bar_Top, Bar_Left + Bar_Width, Bar_Top + Bar_Height); }
  TRect Cursor1_Rect() const { return TRect(Cursor1_Left, Cursor1_Top, Cursor1_Left + Cursor_Width, Cursor1_Top + Cursor_Height); }
  TRect Cursor2_Rect() const { return TRect(Cursor2_Left, Cursor2_Top, Cursor2_Left + Cursor_Width, Cursor2_Top + Cursor_Height); }
  // k selects cursor 1 for 1 and cursor 2 for any other value; the same holds for the hover query
  // below.
  bool Moving_Cursor(int k) const { return k == 1 ? Moving_Cursor1 : Moving_Cursor2; }
  bool Mouse_Over_Cursor(int k) const { return k == 1 ? Mouse_Over_Cursor1 : Mouse_Over_Cursor2; }

  // Fired once on release after a drag of that cursor, with the pointer confinement already
  // restored, and never while the bar is disabled.
  TNotifyEvent OnNew_Cursor1_Position;
  TNotifyEvent OnNew_Cursor2_Position;
  // Fired on every pointer move while that cursor is dragged, after its new position is stored and
  // a repaint requested.
  TNotifyEvent On_Cursor1_Movement;
  TNotifyEvent On_Cursor2_Movement;

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 protected:
  void Paint() override;
  // Recomputes the bar and cursor rectangles and sets the control's size.
  void Compute_Geometry();

 private:
  // Draws a sunken bevel: black above and left, white below and right.
  void Draw_Sunken(int X1, int Y1, int X2, int Y2);
  void Draw_Texts();
  // Restores the saved pointer confinement if a drag is on, and clears both drag flags.
  void End_Drag();

  int FMarge = 4;
  TOrientation FBar_Orientation = Horizontal;
  int FBar_Length = 300;
  int FBar_Thickness = 5;
  // Cursor 1 starts at the bar's end, and cursor 2, at 750, starts hidden.
  int FCursor1_Position = 1000;
  int FCursor2_Position = 750;
  TColor FColor_Bar = 0x0000FF;
  TColor FColor_Bar_Between_Cursors = 0x008000;
  bool FColor_Bar_Two_Colors = false;
  TColor FCursor1_Color = 0x0000FF;
  TColor FCursor2_Color = 0xFF0000;
  bool FCursor1_Visible = true;
  bool FCursor2_Visible = false;
  bool FDisabled = false;
  bool FShow_Position_Txt = false;
  String FCursor1_Txt = "123";
  String FCursor2_Txt = "123";
  double FCursor1_Value = 0;
  double FCursor2_Value = 0;
  String FDelta_Cursor_Txt = "123";
  TColor FColor_Txt = 0x00FFFF;
  // Negative heights are allowed: layout and font use the absolute value, but the extension lines
  // use the signed value.
  int FHeight_Txt = 10;
  // Set by MouseDown and cleared only by End_Drag.
  bool Moving_Cursor1 = false, Moving_Cursor2 = false;
  // Set by MouseMove outside a drag; they choose which cursor MouseDown drags.
  bool Mouse_Over_Cursor1 = false, Mouse_Over_Cursor2 = false;
  // Written by Compute_Geometry at each paint, in client pixels, and read by the drawing code and
  // the mouse handlers.
  int Cursor1_Left = 0, Cursor1_Top = 0, Cursor2_Left = 0, Cursor2_Top = 0;
  int Cursor_Width = 0, Cursor_Height = 0;
  int Bar_Left = 0, Bar_Top = 0, Bar_Width = 0, Bar_Height = 0;
  // The pointer confinement in force when the current drag began, restored by End_Drag.
  TRect Org_Clip_Rect;
  // The confinement applied for the current drag, in screen pixels.
  TRect Clip_Rect;
};

namespace Ny_Sliding_Bar {
// Registers TNy_Sliding_Bar (and the panel) with the form loader (idempotent).
void Register_Classes();
}  // namespace Ny_Sliding_Bar
