// Shared set-up of the owner-drawn control tests: one QApplication for the program
// (offscreen unless a platform is chosen), the fake pointer, and small helpers.
#pragma once

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <cstdlib>

#include "offscreen_app.h"
#include "platform/vcl/Controls.h"

inline void Ny_Test_App() {
  Offscreen_App();
  UseFakePointer(true);
}

// Shows a top-level host: controls paint only while they are on the (offscreen) screen.
inline void Ny_Show(TControl& Host) {
  if (Host.Widget()) Host.Widget()->show();
}

// Pixel of a control's retained image as a TColor ($00BBGGRR).
inline TColor Ny_Pixel(TCustomControl& C, int X, int Y) { return C.Canvas()->Pixel(X, Y); }

// Width and cell height of a text in a font at a given height, measured as the
// controls measure them.
inline TPoint Ny_Text_Extent(const TFont& Font, int Height, const String& Text) {
  TCanvas C;
  QImage I(1, 1, QImage::Format_RGB32);
  C.SetTarget(&I);
  C.Font()->Assign(Font);
  C.Font()->SetHeight(Height);
  return TPoint(C.TextWidth(Text), C.TextHeight(Text));
}
inline int Ny_Text_Width(const TFont& Font, int Height, const String& Text) {
  return Ny_Text_Extent(Font, Height, Text).X;
}
inline int Ny_Text_Height(const TFont& Font, int Height, const String& Text) {
  return Ny_Text_Extent(Font, Height, Text).Y;
}


// Counts the invalidations a control asks for.
template <class T>
class TCounted : public T {
 public:
  using T::T;
  void Invalidate() override {
    ++Invalidations;
    T::Invalidate();
  }
  int Invalidations = 0;
};
