// Shared set-up of the message-panel and modal-panel tests: one QApplication, the
// fake pointer, a host window built from a form description, and the reset of the
// panel globals.
#pragma once

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "offscreen_app.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"

inline void Panels_Test_App() {
  Offscreen_App();
  UseFakePointer(true);
  Ny_Panel::Register_Classes();
  Ny_Button::Register_Classes();
}

// Panel, pointer, menu and command globals back to rest.
inline void Panels_Reset_Globals() {
  using namespace Orva_Data;
  Execution_Code = 0;
  Exit_Panel = 0;
  Current_Open_Panel.fill(nullptr);
  Current_Open_Panel_Indice = 0;
  Mouse_Is_Forced_In_A_Panel = false;
  Panel_In_Which_Mouse_Is_Forced = nullptr;
  Previous_Mouse_Panel = nullptr;
  Show_Info_In_Progress = false;
  Main_Initialize = false;
  Flg_Menu = TFlg_Menu{};
  ClipCursor(nullptr);
  Application->SetPumpHook(nullptr);
}

// A window built from a form description (root "object Host: TForm"), shown on the
// offscreen screen at a fixed place.
inline std::unique_ptr<TForm> Panels_Host(const String& Text, const TFormBindings& B = TFormBindings()) {
  auto F = std::make_unique<TForm>();
  LoadFormFromText(F.get(), Text, "test form", ".", B);
  F->Widget()->move(100, 50);
  F->Widget()->show();
  return F;
}

// The block "object <Name>: ..." .. its "end" of a form description file, or "".
inline String Form_File_Object(const String& File, const String& Name) {
  std::ifstream In(File);
  std::ostringstream Out;
  String Line;
  int Depth = 0;
  while (std::getline(In, Line)) {
    const auto First = Line.find_first_not_of(" \t");
    const String T = First == String::npos ? "" : Line.substr(First);
    if (Depth == 0) {
      if (T.rfind("object " + Name + ":", 0) != 0) continue;
    }
    Out << Line << "\n";
    if (T.rfind("object ", 0) == 0) ++Depth;
    if (T == "end" && --Depth == 0) break;
  }
  return Out.str();
}

// A left press on a two-state button, as the operator makes it.
inline void Press(TNy_Button* B) { B->MouseDown(mbLeft, 0, 2, 2); }

inline TRect Screen_Rect(TControl* C) {
  const TPoint O = C->ClientOrigin();
  return TRect(O.X, O.Y, O.X + C->Width(), O.Y + C->Height());
}
inline TPoint Centre(TControl* C) {
  const TPoint O = C->ClientOrigin();
  return TPoint(O.X + C->Width() / 2, O.Y + C->Height() / 2);
}
inline TRect Clip() {
  TRect R;
  GetClipCursor(&R);
  return R;
}
inline TPoint Pointer() {
  TPoint P;
  GetCursorPos(&P);
  return P;
}
inline bool Confined_To(TControl* C) { return Clip() == Screen_Rect(C); }
