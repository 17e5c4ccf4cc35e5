// The "Update files" panel and its progress panel on the real operator window: the
// two "Browse" buttons, the ASCII options and the buttons that end the panels, each
// driven the way the operator drives it.
#include <gtest/gtest.h>

#include <QApplication>

#include "window_test_app.h"
#include "pack/Ny_Browse.h"
#include "pack/Ny_Button.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "tests/window/form_driver.h"
#include "window/orva_main.h"
#include "window/orva_main_update.h"
#include "files/RW_Settings.h"

using namespace Orva_Data;

namespace {

class Update_Panel_Test : public ::testing::Test, public TForm_Driver {
 public:
  void SetUp() override {
    Window_Test_App();
    UseFakePointer(true);
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    Exit_Panel = 0;
    Record_Format = 1;
    Application->SetPumpHook([this](long) {
      if (!Show_Info_In_Progress) return;
      Messages.push_back(Text("Lbl_Info_Msg1"));
      Exit_Panel = 1;
    });
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    Update_Files_Panel::Choose_Directory = Saved_Chooser;
    delete Form;
    UseFakePointer(false);
  }

  std::vector<String> Messages;
  std::function<bool(const String&, String&)> Saved_Chooser = Update_Files_Panel::Choose_Directory;
};

// The texts of the panels as the operator reads them, blanks as they stand.
TEST_F(Update_Panel_Test, Texts) {
  EXPECT_EQ(Text("Tst_Info_Update_Files"),
            "Update all binary ORVA data files from a previous software version to the current version\n\n"
            "Place all the files to be updated in an empty directory. After execution, all the updated files are "
            "placed \nin the destination directory.\n\nWARNING: It is recomended to keep a copy of the original "
            "data files");
  EXPECT_EQ(Text("Lbl_Cap_Edit_Src_Update_Files"), "Source directory");
  EXPECT_EQ(Text("Lbl_Cap_Edit_Dest_Update_Files"), "Destination directory");
  EXPECT_EQ(Btn("Btn_Ascii_Add_Update_Files")->Caption(), "Add an ASCII file containing all data values");
  EXPECT_EQ(Btn("Btn_Ascii_Stat_Update_Files")->Caption(), "Add an ASCII file containing  only statistical values");
  EXPECT_EQ(Btn("Btn_Cancel_Update_Files")->Caption(), "Cancel");
  EXPECT_EQ(Btn("Btn_Execute_Update_Files")->Caption(), "Execute");
  EXPECT_EQ(Btn("Browse_Src_Update_Files")->Caption(), "Browse");
  EXPECT_EQ(Text("Lbl_Update_Files_Proc_Title"), "Processing ....");
  EXPECT_EQ(Btn("Btn_Update_Files_Proc_Cancel")->Caption(), "Close");
}

// Browse: the chooser opens on the directory in force; the one chosen keeps its case
// and shows in the edit box; cancelled, nothing changes; longer than the 127
// characters the configuration keeps, it is refused with a message.
TEST_F(Update_Panel_Test, Browse_Keeps_The_Case_And_Refuses_A_Directory_Too_Long) {
  struct TCase {
    const char* Button;
    String* Global;
    const char* Edit;
  };
  for (const TCase& C : {TCase{"Browse_Src_Update_Files", &Update_Src_Directory, "Edit_Src_Update_Files"},
                         TCase{"Browse_Dest_Update_Files", &Update_Dest_Directory, "Edit_Dest_Update_Files"}}) {
    SCOPED_TRACE(C.Button);
    String Chosen, Shown_First, Asked_Of;
    bool Accept = true;
    Update_Files_Panel::Choose_Directory = [&](const String& Button, String& Dir) {
      Asked_Of = Button;
      Shown_First = Dir;
      if (Accept) Dir = Chosen;
      return Accept;
    };
    *C.Global = "/data/Old";
    Chosen = "/home/Op/Old Runs/MixedCase";
    Messages.clear();
    Btn(C.Button)->OnClick(Btn(C.Button));
    EXPECT_EQ(Asked_Of, C.Button);
    EXPECT_EQ(Shown_First, "/data/Old");
    EXPECT_EQ(*C.Global, "/home/Op/Old Runs/MixedCase");
    EXPECT_EQ(Get<TEdit>(C.Edit)->Text(), "/home/Op/Old Runs/MixedCase");
    EXPECT_EQ(Btn(C.Button)->Status(), Btn_Off);
    Chosen = "/" + String(127, 'x');  // 128 characters
    Btn(C.Button)->OnClick(Btn(C.Button));
    EXPECT_EQ(*C.Global, "/home/Op/Old Runs/MixedCase");
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "The directory name is too long");
    Chosen = "/" + String(126, 'y');  // 127: kept whole
    Btn(C.Button)->OnClick(Btn(C.Button));
    EXPECT_EQ(*C.Global, Chosen);
    Accept = false;
    Btn(C.Button)->OnClick(Btn(C.Button));
    EXPECT_EQ(*C.Global, Chosen);
  }
}

// The ASCII options set and clear bits 1 (all values) and 2 (statistics) of
// Record_Format, leaving the others.
TEST_F(Update_Panel_Test, Ascii_Options_Set_And_Clear_Their_Bits) {
  Record_Format = 1 | 8;
  Press_To("Btn_Ascii_Add_Update_Files", true);
  EXPECT_EQ(Record_Format, 1 | 2 | 8);
  Press_To("Btn_Ascii_Stat_Update_Files", true);
  EXPECT_EQ(Record_Format, 1 | 2 | 4 | 8);
  Press_To("Btn_Ascii_Add_Update_Files", false);
  EXPECT_EQ(Record_Format, 1 | 4 | 8);
  Press_To("Btn_Ascii_Stat_Update_Files", false);
  EXPECT_EQ(Record_Format, 1 | 8);
}

// "Cancel" ends the panel with 2, "Execute" and the progress panel's "Close" with 1;
// each button goes back to off.
TEST_F(Update_Panel_Test, Ending_Buttons) {
  for (auto [Name, Code] : std::vector<std::pair<const char*, int>>{
           {"Btn_Cancel_Update_Files", 2}, {"Btn_Execute_Update_Files", 1}, {"Btn_Update_Files_Proc_Cancel", 1}}) {
    SCOPED_TRACE(Name);
    Exit_Panel = 0;
    Press_To(Name, true);
    EXPECT_EQ(Exit_Panel, Code);
    EXPECT_EQ(Btn(Name)->Status(), Btn_Off);
  }
}

}  // namespace

// The batch panel opens centred in the window, at the window's smallest client area
// (1335 x 730) as on a full screen: its centre within a few pixels of the client
// area's (centred panels centre on the window with its frame).
TEST_F(Update_Panel_Test, Opens_Centred_In_The_Window) {
  const String Saved_Src = Update_Src_Directory, Saved_Dest = Update_Dest_Directory;
  Form->Show();
  TControl* P = Get("Pnl_Update_Files");
  ASSERT_NE(P, nullptr);
  for (const TPoint Size : {TPoint(1335, 730), TPoint(1920, 1100)}) {
    SCOPED_TRACE(::testing::Message() << Size.X << " x " << Size.Y);
    Form->SetClientWidth(Size.X);
    Form->SetClientHeight(Size.Y);
    TRect Seen(-1, -1, -1, -1);
    Application->SetPumpHook([&](long) {
      if (!P->Visible()) return;
      Seen = P->BoundsRect();
      Exit_Panel = 2;  // "Cancel"
    });
    RW_Settings::Select_Files_To_Update_And_Update();
    ASSERT_GE(Seen.Left, 0) << "the panel never showed";
    EXPECT_NEAR(Seen.Left + P->Width() / 2, Form->ClientWidth() / 2, 4) << "left " << Seen.Left;
    EXPECT_NEAR(Seen.Top + P->Height() / 2, Form->ClientHeight() / 2, 4) << "top " << Seen.Top;
  }
  Update_Src_Directory = Saved_Src;
  Update_Dest_Directory = Saved_Dest;
}
