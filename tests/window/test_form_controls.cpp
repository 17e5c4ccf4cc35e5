// The operator window's form description holds every control its code and panels
// refer to (the checked-in list beside this file), with the classes, captions and
// limits of a few of them checked by sight.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "window_test_app.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/StdCtrls.h"
#include "window/orva_main.h"

namespace {

// Reads the checked-in list under ORVA_SOURCE_DIR. If the file cannot be opened, the loop reads
// nothing and an empty list comes back; the size check in EveryNamedControlExists then fails.
std::vector<std::string> Control_Names() {
  const std::string Path = std::string(ORVA_SOURCE_DIR) + "/tests/window/operator_window_controls.txt";
  std::ifstream In(Path);
  std::vector<std::string> Names;
  // Trailing carriage returns and spaces are trimmed so that a list saved with CRLF endings still
  // matches the names. Blank lines and lines starting with '#' are skipped.
  for (std::string Line; std::getline(In, Line);) {
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' ')) Line.pop_back();
    if (!Line.empty() && Line[0] != '#') Names.push_back(Line);
  }
  return Names;
}

// Each test gets a new main form after Window_Test_App runs, and TearDown deletes it, so no
// control state carries over from one test to the next.
class FormControls : public ::testing::Test {
 protected:
  void SetUp() override {
    Window_Test_App();
    Form = new TMain_Scr(nullptr);
  }
  void TearDown() override { delete Form; }
  // Get returns null both when no component has that name and when it exists with another class.
  // It records a non-fatal failure naming the control, and callers ASSERT_NE before dereferencing
  // the result.
  template <class T> T* Get(const char* Name) {
    auto* C = dynamic_cast<T*>(Form->FindComponent(Name));
    EXPECT_NE(C, nullptr) << Name;
    return C;
  }
  TMain_Scr* Form = nullptr;
};

TEST_F(FormControls, EveryNamedControlExists) {
  const std::vector<std::string> Names = Control_Names();
  // The floor of 800 names keeps an unreadable or truncated list from passing with nothing to
  // check.
  ASSERT_GT(Names.size(), 800u);
  std::vector<std::string> Missing;
  for (const std::string& N : Names)
    if (Form->FindComponent(N) == nullptr) Missing.push_back(N);
  std::string Text;
  for (const std::string& N : Missing) Text += N + " ";
  // Every missing name is collected before reporting, so one run lists them all, for example "3
  // missing: A B C".
  EXPECT_TRUE(Missing.empty()) << Missing.size() << " missing: " << Text;
}

TEST_F(FormControls, MenuBarButtonsNameTheirDropDownPanels) {
  auto* File = Get<TNy_Button>("Btn_Menu_File");
  ASSERT_NE(File, nullptr);
  EXPECT_EQ(File->Caption(), "File");
  // Tag_Str holds the name of the drop-down panel the menu button opens.
  EXPECT_EQ(File->Tag_Str(), "Pnl_File");
  EXPECT_EQ(File->Parent(), Form->FindComponent("Pnl_Menu"));
  auto* Help = Get<TNy_Button>("Btn_Menu_Help");
  ASSERT_NE(Help, nullptr);
  EXPECT_EQ(Help->Tag_Str(), "Pnl_Help");
  auto* Pnl_File = Get<TNy_Panel>("Pnl_File");
  ASSERT_NE(Pnl_File, nullptr);
  EXPECT_FALSE(Pnl_File->Visible());
  EXPECT_EQ(Pnl_File->Width(), 186);
  EXPECT_EQ(Pnl_File->Height(), 248);
  // The start-up lines the buttons up by their widths, hidden ones included, and
  // puts Tools right after Filters: Cursors must sit left of Filters.
  for (const char* N : {"Btn_Menu_File", "Btn_Menu_Preferences", "Btn_Menu_Parameters", "Btn_Menu_Compute",
                        "Btn_Menu_Display", "Btn_Menu_Filters", "Btn_Menu_Cursors", "Btn_Menu_Tools", "Btn_Menu_Help",
                        "Btn_Menu_Mpx", "Btn_Menu_VIZ_MD", "Btn_Menu_Simul"}) {
    auto* B = Get<TNy_Button>(N);
    ASSERT_NE(B, nullptr) << N;
    // A menu button's size must equal its Width_Button and Height_Button, hidden buttons included,
    // since the start-up lines them up by those widths.
    EXPECT_EQ(B->Width(), B->Width_Button()) << N;
    EXPECT_EQ(B->Height(), B->Height_Button()) << N;
  }
  auto* Cursors = Get<TNy_Button>("Btn_Menu_Cursors");
  auto* Compute = Get<TNy_Button>("Btn_Menu_Compute");
  auto* Filters = Get<TNy_Button>("Btn_Menu_Filters");
  // Cursors must start at or after Compute's right edge and end at or before Filters' left edge.
  // For example, with Compute at Left 100 and Width 80, Cursors' Left must be at least 180.
  EXPECT_GE(Cursors->Left(), Compute->Left() + Compute->Width());
  EXPECT_LE(Cursors->Left() + Cursors->Width(), Filters->Left());
}

TEST_F(FormControls, ModalPanelsAreCentredAndFloatingPanelsMovable) {
  auto* Store = Get<TNy_Panel>("Pnl_Store");
  ASSERT_NE(Store, nullptr);
  EXPECT_TRUE(Store->Centered());
  EXPECT_FALSE(Store->Visible());
  auto* Tgc = Get<TNy_Panel>("Pnl_Tgc");
  ASSERT_NE(Tgc, nullptr);
  EXPECT_TRUE(Tgc->Movable());
}

TEST_F(FormControls, ValueButtonsCarryTheirLimitsAndSteps) {
  auto* Freq = Get<TNy_Value_Button>("Btn_Freq_Emi_1");
  ASSERT_NE(Freq, nullptr);
  EXPECT_EQ(Freq->Caption(), "US Frequency [kHz]");
  // Minimum 450, maximum 10500 and step 500 are the limits the form gives this value button.
  EXPECT_DOUBLE_EQ(Freq->Min(), 450);
  EXPECT_DOUBLE_EQ(Freq->Max(), 10500);
  EXPECT_DOUBLE_EQ(Freq->Increment(), 500);
  EXPECT_EQ(Freq->Parent(), Form->FindComponent("Pnl_Manual_Parameters"));
  auto* Memory = Get<TNy_Value_Button>("Btn_Memory_Size");
  ASSERT_NE(Memory, nullptr);
  EXPECT_DOUBLE_EQ(Memory->Min(), 1);
  EXPECT_DOUBLE_EQ(Memory->Max(), 7000);
  EXPECT_DOUBLE_EQ(Memory->Increment(), 100);
  auto* Pre = Get<TNy_Value_Button>("Btn_Record_Pref_PreRecord");
  ASSERT_NE(Pre, nullptr);
  // A negative minimum is allowed for the pre-record value: -100.
  EXPECT_DOUBLE_EQ(Pre->Min(), -100);
  EXPECT_DOUBLE_EQ(Pre->Max(), 1000);
}

TEST_F(FormControls, CaptionsAreTheWindowsOwnStrings) {
  auto* Vert = Get<TNy_Button>("Btn_Vert_grids");
  ASSERT_NE(Vert, nullptr);
  // The captions are compared exactly as the form spells them, including "verticales" and the
  // trailing space in the manual's caption.
  EXPECT_EQ(Vert->Caption(), "verticales grids");
  EXPECT_EQ(Vert->Parent(), Form->FindComponent("Pnl_Display"));
  auto* Manual = Get<TNy_Button>("Btn_Open_user_Manual");
  ASSERT_NE(Manual, nullptr);
  EXPECT_EQ(Manual->Caption(), "Open user's manual ");
  auto* Assisted = Get<TNy_Button>("Btn_Assisted_Mode");
  ASSERT_NE(Assisted, nullptr);
  EXPECT_EQ(Assisted->Caption(), "Assisted mode is enabled");
  EXPECT_EQ(Assisted->Parent(), Form->FindComponent("Pnl_Preferences"));
}

// The window's hints show as the controls' tool tips.
TEST_F(FormControls, HintsShowAsToolTips) {
  struct {
    const char *Name, *Hint;
  } const Cases[] = {{"Btn_Acquire_IQ", "Available in normal mode only"},
                     {"Combo_Emitting_Power_1", "Only selectable if TGC not Auto"}};
  // Each case checks both the control's Hint and the Qt tool tip of its widget, so the two must
  // agree.
  for (const auto& C : Cases) {
    auto* Ctl = Get<TControl>(C.Name);
    ASSERT_NE(Ctl, nullptr);
    EXPECT_EQ(Ctl->Hint(), C.Hint) << C.Name;
    // The widget is asserted first because toolTip is called through it on the next line.
    ASSERT_NE(Ctl->Widget(), nullptr);
    EXPECT_EQ(Ctl->Widget()->toolTip().toStdString(), C.Hint) << C.Name;
  }
}

TEST_F(FormControls, OtherKindsOfControls) {
  // Here Get is only a class check. Its own failure message already names the control when the
  // cast fails.
  EXPECT_NE(Get<TComboBox>("Combo_CurveColor"), nullptr);
  EXPECT_NE(Get<TEdit>("Edit_Read_Dir"), nullptr);
  EXPECT_NE(Get<TMemo>("Memo_Comments"), nullptr);
  EXPECT_NE(Get<TListBox>("List_Usf_Slices"), nullptr);
  EXPECT_NE(Get<TNy_Sliding_Bar>("Slide_Bar_Pnl_Recorder"), nullptr);
  EXPECT_NE(Get<TNy_Sliding_Bar>("Bar_Range_Time_Quality"), nullptr);
  EXPECT_NE(Get<TLabel>("Lbl_Cursor4_Min"), nullptr);
}

}  // namespace
