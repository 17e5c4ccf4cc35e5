// The Qt application and the layer's TApplication the window tests run in (offscreen
// unless a platform is set).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "offscreen_app.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "state/Orva_Data.h"

inline void Window_Test_App() {
  Offscreen_App();
  if (!Application) Application = new TApplication();
}

// What a start-up of the operator window sets for the whole program and a test that
// runs one puts back when it ends: the menu table (names of the menu buttons by
// number), which tests of a window without a start-up take as they find it.
struct TStart_Up_Kept {
  TStart_Up_Kept() : Menu(Orva_Data::Flg_Menu) {}
  ~TStart_Up_Kept() { Orva_Data::Flg_Menu = Menu; }
  TStart_Up_Kept(const TStart_Up_Kept&) = delete;
  TStart_Up_Kept& operator=(const TStart_Up_Kept&) = delete;
  TFlg_Menu Menu;
};

// Every window test leaves the pointer as free as it found it: a panel a test left
// holding the pointer would keep it from the menus of the tests after it (a pointer
// moved onto a menu button lands inside the old panel instead).
class TPointer_Kept : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    Known = QApplication::instance() != nullptr && GetClipCursor(&Found);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (!QApplication::instance()) return;
    ClipCursor(nullptr);
    TRect Free;
    GetClipCursor(&Free);
    if (Known && !(Found == Free)) ClipCursor(&Found);
  }
  TRect Found;
  bool Known = false;
};
inline const bool Pointer_Kept_Installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TPointer_Kept);
  return true;
}();
