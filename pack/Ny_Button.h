// Two-state button: the program's push button, check box and menu entry. A face in
// one of two state colours, an optional state picture and a caption beside, above,
// below or on the face. Every left press toggles Status and fires OnChange_State;
// writing Status from code only repaints.
#pragma once

#include "platform/vcl/Controls.h"

enum TBtn_State : Byte { Btn_On = 0, Btn_Off = 1 };
enum TCaption_Pos : Byte { T_Left = 0, T_right = 1, T_Top = 2, T_Bottom = 3, T_Inside = 4 };
enum TImage_Position : Byte { On_Center = 0, On_Left = 1 };

// Button pictures are files beside the program: <folder>/<name>.xpm, .png or .bmp
// (name matched without case), white standing for transparent. The folder is "images"
// beside the executable unless set otherwise (the operator window sets the pictures
// folder shipped with its form descriptions).
String Ny_Image_Folder();
void Ny_Set_Image_Folder(const String& Folder);
// Loads the named picture; false (and an empty bitmap) when there is none.
bool Ny_Load_Picture(const String& Name, class TBitmap& Bitmap);
// A caption colour that reads on a face of colour Face ($00BBGGRR): black on a light
// face, white on a dark one.
TColor Ny_Readable_Caption_Color(TColor Face);
// The face of a button that is on, for a caption of colour Caption: a warm rust or a
// pale cream, whichever the caption stands out from more (white and lime captions on
// rust, red, blue and the other channel colours on cream). Both lie far from the
// slate face that buttons have when off.
TColor Ny_State_On_Face(TColor Caption);

class TNy_Button : public TCustomControl {
 public:
  explicit TNy_Button(TComponent* AOwner = nullptr);
  ~TNy_Button() override;
  String ClassName() const override { return "TNy_Button"; }

  int Width_Button() const { return FWidth_Button; }
  void SetWidth_Button(int V);
  int Height_Button() const { return FHeight_Button; }
  void SetHeight_Button(int V);
  TColor Color_BorderTL() const { return FColor_BorderTL; }
  void SetColor_BorderTL(TColor V);
  TColor Color_BorderBR() const { return FColor_BorderBR; }
  void SetColor_BorderBR(TColor V);
  TColor Color_Ground() const { return FColor_Ground; }
  void SetColor_Ground(TColor V);
  TColor Color_Button_On() const { return FColor_Button_On; }
  void SetColor_Button_On(TColor V);
  TColor Color_Button_Off() const { return FColor_Button_Off; }
  void SetColor_Button_Off(TColor V);
  TColor Color_MOver() const { return FColor_MOver; }
  void SetColor_MOver(TColor V);
  bool Rounded() const { return FRounded; }
  void SetRounded(bool V);
  int NbPixRounded() const { return FNbPixRounded; }
  void SetNbPixRounded(int V);
  TBtn_State Status() const { return FStatus; }
  void SetStatus(TBtn_State V);
  bool Disabled() const { return FDisabled; }
  void SetDisabled(bool V);
  String Caption() const { return FCaption; }
  void SetCaption(const String& V);
  TFont* Caption_Font() { return &FCaption_Font; }
  void SetCaption_Font(const TFont& F);
  int Caption_Height() const { return FCaption_Height; }
  void SetCaption_Height(int V);
  TColor Caption_Color() const { return FCaption_Color; }
  void SetCaption_Color(TColor V);
  TCaption_Pos Caption_Pos() const { return FCaption_Pos; }
  void SetCaption_Pos(TCaption_Pos V);
  int Caption_Xofs() const { return FCaption_Xofs; }
  void SetCaption_Xofs(int V);
  int Caption_Yofs() const { return FCaption_Yofs; }
  void SetCaption_Yofs(int V);
  String Image_Name_On() const { return FImage_Name_On; }
  void SetImage_Name_On(const String& V);
  String Image_Name_Off() const { return FImage_Name_Off; }
  void SetImage_Name_Off(const String& V);
  int Image_Size() const { return FImage_Size; }
  void SetImage_Size(int V);
  bool Image_Visible() const { return FImage_Visible; }
  void SetImage_Visible(bool V);
  TImage_Position Image_Position() const { return FImage_Position; }
  void SetImage_Position(TImage_Position V);
  int Image_Xofs() const { return FImage_Xofs; }
  void SetImage_Xofs(int V);
  int Image_Yofs() const { return FImage_Yofs; }
  void SetImage_Yofs(int V);
  bool Allow_MC_Change() const { return FAllow_MC_Change; }
  void SetAllow_MC_Change(bool V);
  bool Allow_MO_Change() const { return FAllow_MO_Change; }
  void SetAllow_MO_Change(bool V);
  String Tag_Str() const { return FTag_Str; }
  void SetTag_Str(const String& V) { FTag_Str = V; }

  bool Mouse_Over_Btn() const { return FMouse_Over_Btn; }
  // Top-left corner of the face in the control, as laid out by the last paint.
  TPoint Face_Origin() const { return TPoint(Ixb, Iyb); }
  TPoint Caption_Origin() const { return TPoint(X_Caption, Y_Caption); }

  void Change_State();

  TNotifyEvent OnChange_State;
  // OnMouseEnter and OnMouseLeave are the control's own events.

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseEnter() override;
  void MouseLeave() override;

 protected:
  void Paint() override;
  // Lays out face and caption and sets the control's own size: run by every paint and
  // as soon as a setting that changes the size is written, so a button that was never
  // drawn (a hidden one) already has the size layouts read.
  void Layout_Button();

 private:
  int FWidth_Button = 70;
  int FHeight_Button = 25;
  TColor FColor_BorderTL = 0xE0D2D0;
  TColor FColor_BorderBR = 0x7D6550;
  TColor FColor_Ground = 0x704840;
  TColor FColor_Button_On = 0x906560;
  TColor FColor_Button_Off = 0x906560;
  TColor FColor_MOver = 0x906560;
  bool FRounded = true;
  int FNbPixRounded = 5;
  TBtn_State FStatus = Btn_Off;
  bool FDisabled = false;
  String FCaption;
  TFont FCaption_Font;
  int FCaption_Height = -16;
  TColor FCaption_Color = 0xFFFFFF;
  TCaption_Pos FCaption_Pos = T_right;
  int FCaption_Xofs = 0;
  int FCaption_Yofs = -2;
  String FImage_Name_On;
  String FImage_Name_Off;
  int FImage_Size = 0;
  bool FImage_Visible = false;
  TImage_Position FImage_Position = On_Left;
  int FImage_Xofs = 0;
  int FImage_Yofs = 0;
  bool FAllow_MC_Change = false;
  bool FAllow_MO_Change = true;
  String FTag_Str;
  bool FMouse_Over_Btn = false;
  static constexpr int FMarge = 4;
  int Ixb = 0, Iyb = 0, X_Caption = 0, Y_Caption = 0, Lg_Caption = 0;
};

namespace Ny_Button {
// Registers TNy_Button and its published properties with the form loader (idempotent).
void Register_Classes();
}  // namespace Ny_Button
