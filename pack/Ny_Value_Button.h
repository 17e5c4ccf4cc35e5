// Value button: how the operator enters numbers. A caption beside an edit box; the
// number changes when typed and confirmed with Enter, with the arrow keys (one
// Increment a press), or with a slider shown next to the box while the mouse button
// is down (full range, or a zoomed span around the value); typing the box is left
// with, without Enter, is dropped and the box shows the value again. Operator changes are
// clamped to Min..Max and reported through OnNewValue; code writing Value, Min or
// Max reports nothing.
#pragma once

#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/StdCtrls.h"

// The edit box of a value button: of the characters that write text it lets through
// digits, signs, the decimal separator and the exponent letter only (the editing
// keys keep working); the whole number is selected whenever it takes the focus; its
// right-button release fires OnRightClick instead of the edit box's context menu.
class TNy_Edit : public TEdit {
 public:
  explicit TNy_Edit(TComponent* AOwner = nullptr);
  ~TNy_Edit() override;
  String ClassName() const override { return "TNy_Edit"; }

  bool Disabled() const { return FDisabled; }
  void SetDisabled(bool V);

  TNotifyEvent OnRightClick;

  void KeyPress(char& Key) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  bool FDisabled = false;
};

// The pop-up potentiometer: a scale and a red knob; the value button follows the
// mouse while it is open.
class TNy_Value_Button;

class TNy_Value_Pot : public TNy_Panel {
 public:
  explicit TNy_Value_Pot(TComponent* AOwner = nullptr);
  ~TNy_Value_Pot() override;
  String ClassName() const override { return "TNy_Value_Pot"; }

  int Mode() const { return FMode; }
  void SetMode(int V);
  int Pot_Value() const { return FPot_Value; }
  void SetPot_Value(int V);
  int Org_X() const { return FOrg_X; }
  int Org_Y() const { return FOrg_Y; }
  int Scale_Length() const { return FScale_Length; }

  // Erases the knob, redraws the scale and puts the knob at Y (no full repaint).
  void Move(int Y);
  // Geometry from the pot's size (also run by every paint).
  void Compute_Geometry();

  void MouseDown(TMouseButton, TShiftState, int, int) override {}
  void MouseMove(TShiftState, int, int) override {}
  void MouseUp(TMouseButton, TShiftState, int, int) override {}

 protected:
  void Paint() override;

 private:
  friend class TNy_Value_Button;
  // The button that opened the pot: told when the pot goes with its parent.
  TNy_Value_Button* FButton = nullptr;
  void Draw_Scale();
  TRect Knob_Rect(int Y) const;
  int FMode = 1;
  int FPot_Value = 1;
  int FOrg_X = 0, FOrg_Y = 0, FScale_Length = 0;
  int Marge_Pot = 0;
  int ix_p1 = 0, iy_p1 = 0, Ix_p2 = 0, iy_p2 = 0;
};

class TNy_Value_Button : public TNy_Panel {
 public:
  explicit TNy_Value_Button(TComponent* AOwner = nullptr);
  ~TNy_Value_Button() override;
  String ClassName() const override { return "TNy_Value_Button"; }

  double Value() const { return FValue; }
  void SetValue(double V);
  int IntValue() const { return FIntValue; }
  double Min() const { return FMin; }
  void SetMin(double V);
  double Max() const { return FMax; }
  void SetMax(double V);
  double Increment() const { return FIncrement; }
  void SetIncrement(double V);
  int Fine_And_Corse() const { return FFine_And_Corse; }
  void SetFine_And_Corse(int V);
  int Zoom_Factor() const { return FZoom_Factor; }
  void SetZoom_Factor(int V);
  int Pot_Height_Ratio() const { return FPot_Height_Ratio; }
  void SetPot_Height_Ratio(int V);
  TFloatFormat FloatFormat() const { return FFloatFormat; }
  void SetFloatFormat(TFloatFormat V);
  int Precision() const { return FPrecision; }
  void SetPrecision(int V);
  int Ndigit() const { return FNdigit; }
  void SetNdigit(int V);
  String TextValue() const { return FTextValue; }
  String Caption() const { return FCaption; }
  void SetCaption(const String& V);
  TCaption_Pos Caption_Pos() const { return FCaption_Pos; }
  void SetCaption_Pos(TCaption_Pos V);
  TFont* Caption_Font() { return &FCaption_Font; }
  void SetCaption_Font(const TFont& F);
  int Caption_Height() const { return FCaption_Height; }
  void SetCaption_Height(int V);
  TColor Caption_Color() const { return FCaption_Color; }
  void SetCaption_Color(TColor V);
  TColor Edit_Color() const { return FEdit_Color; }
  void SetEdit_Color(TColor V);
  int Marge() const { return FMarge; }
  void SetMarge(int V);
  int Width_Edit_Zone() const { return FWidth_Edit_Zone; }
  void SetWidth_Edit_Zone(int V);
  int Height_Edit_Zone() const { return FHeight_Edit_Zone; }
  void SetHeight_Edit_Zone(int V);
  bool Disabled() const { return FDisabled; }
  void SetDisabled(bool V);
  TNy_Edit* Num() const { return FNum; }

  // Min when V < Min, then Max when above Max, else V.
  double CheckValue(double V) const;
  // Writes Value into the edit box with the button's number format.
  void Show_Num_Value();
  // The operator changed the value: IntValue follows, then OnNewValue.
  virtual void NewValue();
  // Keys of the edit box: Enter confirms the typed value, Up and Down step it.
  void Num_Key_Pressed(TObject* Sender, Word& Key, TShiftState Shift);

  // The potentiometer while it is open (nullptr otherwise), its zoom range, and the
  // pot icon under the pointer (0 none, 1 full range, 2 zoom).
  TNy_Value_Pot* Pot() const { return FPot; }
  double Zoom_Min() const { return FZoom_Min; }
  double Zoom_Max() const { return FZoom_Max; }
  int Cursor_Pos() const { return FCursor_Pos; }
  // Layout of the last paint: edit box and first pot icon (client pixels).
  TRect Edit_Rect() const { return TRect(Edit_Left, Edit_Top, Edit_Left + FWidth_Edit_Zone, Edit_Top + FHeight_Edit_Zone); }
  TPoint Pot_Icon() const { return TPoint(Ix_Pot, Iy_Pot); }
  int Icon_Width() const { return FIcon_Width; }
  // A shown drop-down list laid over the edit box: the value is chosen from the list,
  // so the box and the pot icons give way to it.
  bool List_Covers_Edit() const;

  TNotifyEvent OnNewValue;

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 protected:
  void Paint() override;
  // Lays out caption, edit box and pot icons and sets the control's own size: run by
  // every paint and as soon as a setting that changes the size is written, so a button
  // that was never drawn already has the size layouts read.
  void Layout_Value_Button();

 private:
  friend class TNy_Value_Pot;
  void Store_Value(double V);
  void Open_Pot(int Which);
  void Drag_Pot(int X, int Y);
  void Close_Pot();

  double FValue = 0;
  int FIntValue = 0;
  double FMin = -100, FMax = 100;
  double FIncrement = 1;
  int FFine_And_Corse = 2;
  int FZoom_Factor = 5;
  int FPot_Height_Ratio = 5;
  TFloatFormat FFloatFormat = ffFixed;
  int FPrecision = 4;
  int FNdigit = 0;
  String FTextValue;
  String FCaption;
  TCaption_Pos FCaption_Pos = T_Top;
  TFont FCaption_Font;
  int FCaption_Height = -30;
  TColor FCaption_Color = 0;
  TColor FEdit_Color = 0xFFFFFF;
  int FMarge = 4;
  int FWidth_Edit_Zone = 60, FHeight_Edit_Zone = 20;
  bool FDisabled = false;
  TNy_Edit* FNum = nullptr;

  int FCursor_Pos = 0;
  TNy_Value_Pot* FPot = nullptr;
  double FZoom_Min = 0, FZoom_Max = 0;
  TRect Org_Clip_Rect, Clip_Rect;
  int Y_Edit_Zone_Center = 0;
  int Lg_Caption = 0, X_Caption = 0, Y_Caption = 0;
  int X1_Pf = 0, Y1_Pf = 0, X2_Pf = 0, Y2_Pf = 0, Ht_Title = 0;
  int FIcon_Width = 0, Icon_Pot_SizeX = 0, Icon_Pot_SizeY = 0, Ix_Pot = 0, Iy_Pot = 0;
  int Edit_Left = 0, Edit_Top = 0;
};

namespace Ny_Value_Button {
// Registers TNy_Value_Button, TNy_Value_Pot and TNy_Edit (and the panel) with the
// form loader (idempotent).
void Register_Classes();
}  // namespace Ny_Value_Button
