/*
 * Implements the two-state button and the helpers it draws with: the picture folder and loader,
 * and the choice of caption and on-state colours by brightness and contrast. Setters write a field
 * through Ny_Store; those that change the size also rerun Layout_Button. Layout_Button places the
 * face and caption and resizes the control. Paint lays out again, then draws the ground, face,
 * corner cut, bevel, picture and caption in that order. Mouse handlers keep the hover flag and
 * toggle Status on a left press, and Register_Classes publishes the properties to the form loader
 * once.
 */
#include "pack/Ny_Button.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "pack/Ny_Panel.h"
#include "platform/vcl/FormLoader.h"
#include "platform/win/Paths.h"

namespace {
// A function-local static holds the override, so it exists before any caller needs it; an empty
// string means no override is set.
String& Image_Folder_Override() {
  static String Folder;
  return Folder;
}
}  // namespace

String Ny_Image_Folder() {
  // Without an override, the folder is "images" under the program directory, computed again on
  // each call.
  if (!Image_Folder_Override().empty()) return Image_Folder_Override();
  return ProgramDirectory() + "/images";
}

void Ny_Set_Image_Folder(const String& Folder) { Image_Folder_Override() = Folder; }

bool Ny_Load_Picture(const String& Name, TBitmap& Bitmap) {
  // The bitmap is emptied first, so every false return below leaves it empty.
  Bitmap.SetSize(0, 0);
  // A name holding either separator is refused, which keeps the lookup inside the picture folder.
  if (Name.empty() || Name.find_first_of("/\\") != String::npos) return false;
  const String Folder = Ny_Image_Folder();
  if (!DirectoryExists(Folder)) return false;
  // The name is matched without case; the first format found is taken.
  for (const char* Ext : {".xpm", ".png", ".bmp"}) {
    const String File = ResolvePath(IncludeTrailingPathDelimiter(Folder) + Name + Ext);
    if (FileExists(File) && Bitmap.LoadFromFile(File)) {
      Bitmap.SetTransparent(true);
      Bitmap.SetTransparentColor(clWhite);
      return true;
    }
  }
  return false;
}

TColor Ny_Readable_Caption_Color(TColor Face) {
  // TColor is laid out as $00BBGGRR, so red is the low byte. For white, 0xFFFFFF gives R=G=B=255,
  // a brightness of 255, which is at least 140, so the caption is black.
  const int R = Face & 0xFF, G = (Face >> 8) & 0xFF, B = (Face >> 16) & 0xFF;
  // Perceived brightness (ITU-R BT.601 weights), 0..255.
  return (299 * R + 587 * G + 114 * B) / 1000 >= 140 ? TColor(0x000000) : TColor(0xFFFFFF);
}

namespace {
// Relative luminance of a $00BBGGRR colour (sRGB), 0..1.
double Luminance(TColor C) {
  // Each 0..255 channel is scaled to 0..1 and linearised: small values are divided by 12.92,
  // larger ones follow the 2.4 power curve.
  auto Linear = [](int V) {
    const double S = V / 255.0;
    return S <= 0.03928 ? S / 12.92 : std::pow((S + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * Linear(C & 0xFF) + 0.7152 * Linear((C >> 8) & 0xFF) + 0.0722 * Linear((C >> 16) & 0xFF);
}
// The ratio (lighter + 0.05) / (darker + 0.05) runs from 1 for equal colours up to 21 for white
// against black (1.05 / 0.05).
double Contrast(TColor A, TColor B) {
  const double La = Luminance(A), Lb = Luminance(B);
  return (std::max(La, Lb) + 0.05) / (std::min(La, Lb) + 0.05);
}
}  // namespace

// On a tie, rust wins, because the comparison is >=.
TColor Ny_State_On_Face(TColor Caption) {
  constexpr TColor Rust = 0x2846A0, Cream = 0xC8EBFA;
  return Contrast(Caption, Rust) >= Contrast(Caption, Cream) ? Rust : Cream;
}

// The starting bounds of 70 x 25 match the default face size, and the caption font starts as a
// copy of the canvas font.
TNy_Button::TNy_Button(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(1, 1, 70, 25);
  FCaption_Font.Assign(*Canvas()->Font());
}

TNy_Button::~TNy_Button() = default;

// Width, height, caption, caption height and caption position change the control's size, so their
// setters lay out again when Ny_Store returns true; the other setters only store the value.
void TNy_Button::SetWidth_Button(int V) {
  if (Ny_Store(this, FWidth_Button, V)) Layout_Button();
}
void TNy_Button::SetHeight_Button(int V) {
  if (Ny_Store(this, FHeight_Button, V)) Layout_Button();
}
void TNy_Button::SetColor_BorderTL(TColor V) { Ny_Store(this, FColor_BorderTL, V); }
void TNy_Button::SetColor_BorderBR(TColor V) { Ny_Store(this, FColor_BorderBR, V); }
void TNy_Button::SetColor_Ground(TColor V) { Ny_Store(this, FColor_Ground, V); }
void TNy_Button::SetColor_Button_On(TColor V) { Ny_Store(this, FColor_Button_On, V); }
void TNy_Button::SetColor_Button_Off(TColor V) { Ny_Store(this, FColor_Button_Off, V); }
void TNy_Button::SetColor_MOver(TColor V) { Ny_Store(this, FColor_MOver, V); }
void TNy_Button::SetRounded(bool V) { Ny_Store(this, FRounded, V); }
void TNy_Button::SetNbPixRounded(int V) { Ny_Store(this, FNbPixRounded, V); }
void TNy_Button::SetStatus(TBtn_State V) { Ny_Store(this, FStatus, V); }
void TNy_Button::SetDisabled(bool V) { Ny_Store(this, FDisabled, V); }
void TNy_Button::SetCaption(const String& V) {
  if (Ny_Store(this, FCaption, V)) Layout_Button();
}
void TNy_Button::SetCaption_Height(int V) {
  if (Ny_Store(this, FCaption_Height, V)) Layout_Button();
}
void TNy_Button::SetCaption_Color(TColor V) { Ny_Store(this, FCaption_Color, V); }
void TNy_Button::SetCaption_Pos(TCaption_Pos V) {
  if (Ny_Store(this, FCaption_Pos, V)) Layout_Button();
}
void TNy_Button::SetCaption_Xofs(int V) { Ny_Store(this, FCaption_Xofs, V); }
void TNy_Button::SetCaption_Yofs(int V) { Ny_Store(this, FCaption_Yofs, V); }
void TNy_Button::SetImage_Name_On(const String& V) { Ny_Store(this, FImage_Name_On, V); }
void TNy_Button::SetImage_Name_Off(const String& V) { Ny_Store(this, FImage_Name_Off, V); }
void TNy_Button::SetImage_Size(int V) { Ny_Store(this, FImage_Size, V); }
void TNy_Button::SetImage_Visible(bool V) { Ny_Store(this, FImage_Visible, V); }
void TNy_Button::SetImage_Position(TImage_Position V) { Ny_Store(this, FImage_Position, V); }
void TNy_Button::SetImage_Xofs(int V) { Ny_Store(this, FImage_Xofs, V); }
void TNy_Button::SetImage_Yofs(int V) { Ny_Store(this, FImage_Yofs, V); }
void TNy_Button::SetAllow_MC_Change(bool V) { Ny_Store(this, FAllow_MC_Change, V); }
void TNy_Button::SetAllow_MO_Change(bool V) { Ny_Store(this, FAllow_MO_Change, V); }

// The font is copied in and the layout rerun without checking for change, because TFont is not
// compared here.
void TNy_Button::SetCaption_Font(const TFont& F) {
  FCaption_Font.Assign(F);
  Layout_Button();
  Invalidate();
}

void TNy_Button::Change_State() {
  if (OnChange_State) OnChange_State(this);
}

void TNy_Button::Layout_Button() {
  TCanvas* C = Canvas();
  C->Font()->Assign(FCaption_Font);
  C->Font()->SetHeight(FCaption_Height);
  C->Font()->SetColor(FCaption_Color);
  // A negative font height follows the character-height convention. With the defaults H=-16 and
  // HB=25, the centred caption Y is (-16+25)/2 - 2 = 2.
  const int M = FMarge, H = FCaption_Height, WB = FWidth_Button, HB = FHeight_Button;
  int W = WB, Ht = HB;
  Ixb = Iyb = 0;
  X_Caption = Y_Caption = Lg_Caption = 0;
  if (!FCaption.empty()) {
    Lg_Caption = C->TextWidth(FCaption);
    const int Y_Centred = (H + HB) / 2 + FCaption_Yofs;
    const int X_Centred = (WB - Lg_Caption) / 2 + FCaption_Xofs;
    switch (FCaption_Pos) {
      // A left caption widens the control by M plus the text width and moves the face right by
      // that amount. With a 40-pixel caption: W = 70+4+40 = 114 and Ixb = 44.
      case T_Left:
        W = WB + M + Lg_Caption;
        Ixb = Lg_Caption + M;
        X_Caption = FCaption_Xofs;
        Y_Caption = Y_Centred;
        break;
      case T_right:
        W = WB + M + Lg_Caption;
        X_Caption = WB + M + FCaption_Xofs;
        Y_Caption = Y_Centred;
        break;
      // With H=-16, a top caption gives Ht = 25+4+16 = 45 and moves the face down by Iyb = 20,
      // leaving room for the text above it.
      case T_Top:
        Ht = HB + M - H;
        Iyb = M - H;
        X_Caption = X_Centred;
        Y_Caption = FCaption_Yofs;
        break;
      case T_Bottom:
        Ht = HB + M - H;
        X_Caption = X_Centred;
        Y_Caption = HB + M + FCaption_Yofs;
        break;
      case T_Inside:
        X_Caption = X_Centred;
        Y_Caption = Y_Centred;
        break;
    }
  }
  // A caption beside a face lower than its text: the control holds the whole text
  // cell, so that nothing below the baseline (descenders, an underscore) is cut off.
  if (!FCaption.empty() && (FCaption_Pos == T_Left || FCaption_Pos == T_right))
    Ht = std::max(Ht, Y_Caption + C->TextHeight(FCaption));
  // The control is resized only when the size differs, so a paint whose layout is unchanged sets
  // no new bounds.
  if (W != Width() || Ht != Height()) SetBounds(Left(), Top(), W, Ht);
}

void TNy_Button::Paint() {
  // The layout runs at the start of each paint, so Ixb, Iyb and the caption position are current
  // before anything is drawn.
  Layout_Button();
  TCanvas* C = Canvas();
  const int W = Width(), Ht = Height(), N = FNbPixRounded;
  C->Pen()->SetMode(pmCopy);
  C->Pen()->SetStyle(psSolid);
  C->Brush()->SetColor(FColor_Ground);
  C->FillRect(TRect(0, 0, W, Ht));

  TColor Face = FStatus == Btn_Off ? FColor_Button_Off : FColor_Button_On;
  // While the pointer hovers, the hover colour replaces both state colours, if hover change is
  // allowed.
  if (FAllow_MO_Change && FMouse_Over_Btn) Face = FColor_MOver;
  C->Brush()->SetColor(Face);
  C->FillRect(TRect(Ixb, Iyb, Ixb + FWidth_Button, Iyb + FHeight_Button));
  if (FRounded) Ny_Cut_Corner(C, Ixb, Iyb, N, FColor_Ground);

  TColor TL = FColor_BorderTL, BR = FColor_BorderBR;
  // The two bevel colours change places when the button is on, so an on button looks pressed in.
  if (FStatus == Btn_On) std::swap(TL, BR);
  Ny_Bevel(C, 0, 0, W, Ht, TL, BR, FRounded ? N : 0);

  if (FImage_Visible) {
    TBitmap Picture;
    // The picture is loaded from disk on every paint. When no file is found, nothing is drawn and
    // the caption still is.
    if (Ny_Load_Picture(FStatus == Btn_On ? FImage_Name_On : FImage_Name_Off, Picture)) {
      // On_Center centres the picture on the face; any other position puts it 4 pixels in from the
      // face's left edge. The offsets are added after either choice.
      const int X = (FImage_Position == On_Center ? (FWidth_Button - FImage_Size) / 2 + Ixb : Ixb + 4) + FImage_Xofs;
      const int Y = (FHeight_Button - FImage_Size) / 2 + Iyb + FImage_Yofs;
      C->Draw(X, Y, &Picture);
    }
  }

  if (!FCaption.empty()) {
    // The text background matches what lies behind it: the face colour for an inside caption, the
    // ground colour otherwise.
    C->Brush()->SetColor(FCaption_Pos == T_Inside ? Face : FColor_Ground);
    C->Font()->SetColor(FDisabled ? 0xBBBBBB : FCaption_Color);
    C->TextOut(X_Caption, Y_Caption, FCaption);
    // The font colour goes back to the caption colour after drawing, so the grey of a disabled
    // button does not stay on the canvas.
    C->Font()->SetColor(FCaption_Color);
  }
}

void TNy_Button::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The base handler runs first, even for presses that do not toggle.
  TCustomControl::MouseDown(Button, Shift, X, Y);
  // Only the press toggles; the second press of a double click does not.
  if (Button != mbLeft || (Shift & ssDouble) || FDisabled) return;
  // The field is written directly rather than through SetStatus, and Change_State then raises
  // OnChange_State.
  FStatus = FStatus == Btn_Off ? Btn_On : Btn_Off;
  Invalidate();
  Change_State();
}

void TNy_Button::MouseMove(TShiftState Shift, int X, int Y) {
  if (FDisabled) return;
  // The hover state is raised once, on the first move after the pointer arrives. Later moves skip
  // this block until MouseLeave clears the flag.
  if (!FMouse_Over_Btn) {
    FMouse_Over_Btn = true;
    if (OnMouseEnter) OnMouseEnter(this);
    if (FAllow_MC_Change) SetCursor(crHandPoint);
    Invalidate();
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TNy_Button::MouseEnter() {
  if (FDisabled) return;
  TCustomControl::MouseEnter();  // fires OnMouseEnter
  if (FAllow_MC_Change) SetCursor(crHandPoint);
  FMouse_Over_Btn = true;
  Invalidate();
}

// Because of the early return, a disabled button keeps its hover flag and cursor until it is
// enabled again and the pointer leaves.
void TNy_Button::MouseLeave() {
  if (FDisabled) return;
  TCustomControl::MouseLeave();  // fires OnMouseLeave
  FMouse_Over_Btn = false;
  SetCursor(crDefault);
  Invalidate();
}

void Ny_Button::Register_Classes() {
  // call_once registers the class and its properties a single time, even when several units call
  // this function.
  static std::once_flag Once;
  std::call_once(Once, [] {
    RegisterStandardClasses();
    // The factory lets the form loader build a button from the class name given in a form
    // description.
    RegisterControlClass("TNy_Button", [](TComponent* Owner) -> TControl* { return new TNy_Button(Owner); });
    TPublish<TNy_Button>("TNy_Button", "TCustomControl")
        .Integer(ORVA_PROP(TNy_Button, Width_Button))
        .Integer(ORVA_PROP(TNy_Button, Height_Button))
        .Color(ORVA_PROP(TNy_Button, Color_BorderTL))
        .Color(ORVA_PROP(TNy_Button, Color_BorderBR))
        .Color(ORVA_PROP(TNy_Button, Color_Ground))
        .Color(ORVA_PROP(TNy_Button, Color_Button_On))
        .Color(ORVA_PROP(TNy_Button, Color_Button_Off))
        .Color(ORVA_PROP(TNy_Button, Color_MOver))
        .Boolean(ORVA_PROP(TNy_Button, Rounded))
        .Integer(ORVA_PROP(TNy_Button, NbPixRounded))
        .Enumeration({{"Btn_On", Btn_On}, {"Btn_Off", Btn_Off}}, ORVA_PROP(TNy_Button, Status))
        .Boolean(ORVA_PROP(TNy_Button, Disabled))
        .Text(ORVA_PROP(TNy_Button, Caption))
        .Font("Caption_Font", [](TNy_Button& c) { return c.Caption_Font(); })
        .Integer(ORVA_PROP(TNy_Button, Caption_Height))
        .Color(ORVA_PROP(TNy_Button, Caption_Color))
        .Enumeration({{"T_Left", T_Left}, {"T_right", T_right}, {"T_Top", T_Top}, {"T_Bottom", T_Bottom},
                      {"T_Inside", T_Inside}},
                     ORVA_PROP(TNy_Button, Caption_Pos))
        .Integer(ORVA_PROP(TNy_Button, Caption_Xofs))
        .Integer(ORVA_PROP(TNy_Button, Caption_Yofs))
        .Text(ORVA_PROP(TNy_Button, Image_Name_On))
        .Text(ORVA_PROP(TNy_Button, Image_Name_Off))
        .Integer(ORVA_PROP(TNy_Button, Image_Size))
        .Boolean(ORVA_PROP(TNy_Button, Image_Visible))
        .Enumeration({{"On_Center", On_Center}, {"On_Left", On_Left}}, ORVA_PROP(TNy_Button, Image_Position))
        .Integer(ORVA_PROP(TNy_Button, Image_Xofs))
        .Integer(ORVA_PROP(TNy_Button, Image_Yofs))
        .Boolean(ORVA_PROP(TNy_Button, Allow_MC_Change))
        .Boolean(ORVA_PROP(TNy_Button, Allow_MO_Change))
        .Text(ORVA_PROP(TNy_Button, Tag_Str))
        .Event("OnChange_State", &TNy_Button::OnChange_State);
  });
}
