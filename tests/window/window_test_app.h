// The Qt application and the layer's TApplication the window tests run in (offscreen
// unless a platform is set).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <tuple>

#include "offscreen_app.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "state/Orva_Data.h"

inline void Window_Test_App() {
  Offscreen_App();
  if (!Application) Application = new TApplication();
}

// What a start-up of the operator window sets for the whole program, and what the
// end of a run leaves, that a test which runs one puts back when it ends: the menu
// table (names of the menu buttons by number), the code of the program's end (1 or
// -1), a USB recovery under way and the application's end. Tests of a window without
// a start-up take these as they find them: a review opened while "recovering" or
// "closing" is left out, a menu closes by the table's button, a modal form ends at once.
struct TStart_Up_Kept {
  static auto Run_Globals() { return std::tie(Orva_Data::Flg_Menu, Orva_Data::Execution_Code, Orva_Data::USB_Recovery_Flag); }
  TStart_Up_Kept() : Kept(Run_Globals()), Ended(Application && Application->Terminated()) {}
  ~TStart_Up_Kept() {
    Run_Globals() = Kept;
    if (Application && !Ended) Application->ClearTerminated();
  }
  TStart_Up_Kept(const TStart_Up_Kept&) = delete;
  TStart_Up_Kept& operator=(const TStart_Up_Kept&) = delete;
  std::tuple<TFlg_Menu, Integer, Integer> Kept;
  bool Ended;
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

// Every window test leaves the menu table, a USB recovery and the application's end as
// it found them, and posts no end of the program that outlives it (what TStart_Up_Kept
// gives back): a test that leaves one fails, naming it, instead of a later test in
// another order.
class TRun_Globals_Checked : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    Menu = Orva_Data::Flg_Menu;
    Code = Orva_Data::Execution_Code;
    Recovery = Orva_Data::USB_Recovery_Flag;
    Ended = Application && Application->Terminated();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    using namespace Orva_Data;
    EXPECT_EQ(Flg_Menu.Btn_Name, Menu.Btn_Name) << "the test left the menu table changed";
    EXPECT_EQ(USB_Recovery_Flag, Recovery) << "the test left a USB recovery flag changed";
    const bool Closing = Execution_Code == 1 || Execution_Code == -1;
    EXPECT_TRUE(!Closing || Execution_Code == Code) << "the test left the program ending (code " << Execution_Code << ")";
    EXPECT_TRUE(Ended || !Application || !Application->Terminated()) << "the test left the application ended";
  }
  TFlg_Menu Menu;
  Integer Code = 0, Recovery = 0;
  bool Ended = false;
};
inline const bool Run_Globals_Checked_Installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TRun_Globals_Checked);
  return true;
}();
