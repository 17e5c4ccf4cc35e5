// The File menu and the store panel's "Browse" on the real operator window, driven
// the way the operator drives them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <array>
#include <fstream>

#include "window_test_app.h"
#include "pack/Ny_Browse.h"
#include "pack/Ny_Button.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "tests/window/form_driver.h"
#include "window/orva_main.h"
#include "window/orva_main_files.h"

using namespace Orva_Data;

namespace {

class File_Menu_Test : public ::testing::Test, public TForm_Driver {
 public:
  void SetUp() override {
    Window_Test_App();
    UseFakePointer(true);
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    Execution_Code = 0;
    Extract_Flt_Flag = 0;
    CompPro_Mode = 0;
    Measured_Data = 0;
  }
  void TearDown() override {
    Orva_Main_Files::Run_Browser = Saved_Browser;
    delete Form;
    UseFakePointer(false);
    Execution_Code = 0;
    Measured_Data = 0;
    CompPro_Mode = 0;
  }
  std::function<bool(TNy_Browse*)> Saved_Browser = Orva_Main_Files::Run_Browser;
};

// Each command goes back to off and posts its code; "Extract Time Stamp" also asks
// for the profile times (bit 4 of Extract_Flt_Flag), "Extract data" leaves it.
TEST_F(File_Menu_Test, Each_Command_Posts_Its_Code) {
  struct TCase {
    const char* Button;
    Integer Code;
    Integer Flag;
  };
  for (const TCase& C : {TCase{"Btn_Get_File", 12, 0}, TCase{"Btn_Update_Files", 13, 0},
                         TCase{"Btn_Extract_From_File_Data", 14, 0}, TCase{"Btn_Extract_From_File_TBP", 14, 16},
                         TCase{"Btn_Store_As", 15, 0}}) {
    SCOPED_TRACE(C.Button);
    Execution_Code = 0;
    Extract_Flt_Flag = 5;  // a gate and a block range in force stay
    Press_To(C.Button, true);
    EXPECT_EQ(Execution_Code, C.Code);
    EXPECT_EQ(Extract_Flt_Flag, 5 | C.Flag);
    EXPECT_EQ(Btn(C.Button)->Status(), Btn_Off);
  }
  // While the program closes, a command does not replace the close.
  Execution_Code = 1;
  Press_To("Btn_Get_File", true);
  EXPECT_EQ(Execution_Code, 1);
}

// "Browse" of the store panel: the browser starts in the write directory with the
// name in force and the file types of what is stored; what is chosen keeps its case,
// the file without its extension; cancelled, nothing changes; a directory chosen
// without a file keeps the name typed.
TEST_F(File_Menu_Test, Store_Browse_Sets_Directory_And_Name) {
  struct TAnswer {
    bool Accept;
    String Dir, File;
  } Answer{true, "/home/Op/Runs/MixedCase/", "Tank_Run.bdd"};
  String Seen_Dir, Seen_File, Seen_Filter;
  Orva_Main_Files::Run_Browser = [&](TNy_Browse* B) {
    Seen_Dir = B->Selected_Directory();
    Seen_File = B->Selected_File();
    Seen_Filter = B->FilterType();
    B->SetSelected_Directory(Answer.Dir);
    B->SetSelected_File(Answer.File);
    return Answer.Accept;
  };
  Get<TEdit>("Edit_Write_Dir_2")->SetText("/data/Old");
  Get<TEdit>("Edit_Filename_Save")->SetText("First");
  Btn("Btn_Browse_RecordFile")->OnClick(Btn("Btn_Browse_RecordFile"));
  EXPECT_EQ(Seen_Dir, "/data/Old");
  EXPECT_EQ(Seen_File, "First");
  EXPECT_EQ(Seen_Filter, "(*.BDD)|*.BDD|  (*.*)|*.*");
  EXPECT_EQ(Data_Write_Directory, "/home/Op/Runs/MixedCase");
  EXPECT_EQ(Last_Used_FileName, "Tank_Run");
  EXPECT_EQ(Get<TEdit>("Edit_Write_Dir_2")->Text(), "/home/Op/Runs/MixedCase");
  EXPECT_EQ(Get<TEdit>("Edit_Filename_Save")->Text(), "Tank_Run");
  EXPECT_EQ(Btn("Btn_Browse_RecordFile")->Status(), Btn_Off);

  Answer = {true, "/home/Op/Other", ""};
  Btn("Btn_Browse_RecordFile")->OnClick(Btn("Btn_Browse_RecordFile"));
  EXPECT_EQ(Data_Write_Directory, "/home/Op/Other");
  EXPECT_EQ(Last_Used_FileName, "Tank_Run");

  Answer = {false, "/elsewhere", "X.bdd"};
  Btn("Btn_Browse_RecordFile")->OnClick(Btn("Btn_Browse_RecordFile"));
  EXPECT_EQ(Data_Write_Directory, "/home/Op/Other");
  EXPECT_EQ(Last_Used_FileName, "Tank_Run");
  EXPECT_EQ(Get<TEdit>("Edit_Write_Dir_2")->Text(), "/home/Op/Other");

  // The file the store would write, when it exists, is selected by its name on disk.
  QTemporaryDir Tmp;
  const String Here = Tmp.path().toStdString();
  { std::ofstream(Here + "/Tank_Run.BDD") << "x"; }
  Get<TEdit>("Edit_Write_Dir_2")->SetText(Here);
  Get<TEdit>("Edit_Filename_Save")->SetText("Tank_Run");
  Answer = {false, "", ""};
  Btn("Btn_Browse_RecordFile")->OnClick(Btn("Btn_Browse_RecordFile"));
  EXPECT_EQ(Seen_File, "Tank_Run.BDD");

  // The file types follow what the store writes.
  Measured_Data = 6;
  Btn("Btn_Browse_RecordFile")->OnClick(Btn("Btn_Browse_RecordFile"));
  EXPECT_EQ(Seen_Filter, "(*.UFD)|*.UFD|  (*.*)|*.*");
  CompPro_Mode = 1;
  Btn("Btn_Browse_RecordFile")->OnClick(Btn("Btn_Browse_RecordFile"));
  EXPECT_EQ(Seen_Filter, "(*.CDP)|*.CDP|");
}

}  // namespace

#include "tests/files/disk_fixture.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Value_Button.h"

namespace {

using namespace Disk_Test;

// The operator window over a recording in memory.
class Memory_Window : public Disk_Writer, public TForm_Driver {
 protected:
  void SetUp() override {
    Disk_Writer::SetUp();
    Window_Test_App();
    UseFakePointer(true);
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    Profile_Record::Fill_Measured_Data_Tables();
  }
  void TearDown() override {
    delete Form;
    UseFakePointer(false);
    Disk_Writer::TearDown();
  }
};

}  // namespace

namespace {

using namespace Disk_Test;

class Review_Choosers : public Memory_Window {
 protected:
  void Select(const String& Combo, int Index) {
    auto* C = Get<TComboBox>(Combo);
    C->SetItemIndex(Index);
    C->OnChange(C);
  }
  std::vector<String> Items(const String& Combo) {
    std::vector<String> L;
    auto* C = Get<TComboBox>(Combo);
    for (int i = 0; i < C->Items()->Count(); ++i) L.push_back(C->Items()->Strings(i));
    return L;
  }
};

// "Show block" lists the channels of the chosen block and reviews its first one: the
// cursors over its whole range, the last of its records shown (Pause on it); "Show
// channel" reviews the chosen channel of the block the same way.
TEST_F(Review_Choosers, Show_Block_And_Show_Channel) {
  auto Rec = [](int Block, int Ch, std::uint32_t Stamp) {
    return Make_Record({{0, Velocity(8, Ch)}}, Stamp, Block, Ch);
  };
  Use_Model(3010, 10);
  // Sequential multiplexing: block 1 holds channel 1's profiles, then channel 2's.
  Store({{Rec(1, 1, 10), Rec(1, 1, 20), Rec(1, 2, 30), Rec(1, 2, 40)}, {Rec(2, 3, 50), Rec(2, 3, 60)}});
  Block_Info[2].No_Start_Profile = 5;
  Cine_Mode = true;
  auto* Block = Get<TComboBox>("Combo_Show_Block");
  Block->SetItems({"1", "2"});
  auto* Bar = Get<TNy_Sliding_Bar>("Slide_Bar_Pnl_Recorder");
  Bar->SetCursor1_Position(300);
  Bar->SetCursor2_Position(400);

  Select("Combo_Show_Block", 1);
  EXPECT_EQ(No_Block, 2);
  EXPECT_EQ(Items("Combo_Mpx_Show_Channel"), std::vector<String>{"3"});
  EXPECT_EQ(Get<TComboBox>("Combo_Mpx_Show_Channel")->ItemIndex(), 0);
  EXPECT_EQ(Current_Channel, 3);
  EXPECT_EQ(Bar->Cursor1_Position(), 0);
  EXPECT_EQ(Bar->Cursor2_Position(), 1000);
  EXPECT_EQ(Profile_Record::Get_Time_Stamp(Ptr_Mem_Pro), 60u);
  EXPECT_EQ(Pause, 5 + 2 - 1);  // block 2 starts at profile 5; its second record

  Select("Combo_Show_Block", 0);
  EXPECT_EQ(No_Block, 1);
  EXPECT_EQ(Items("Combo_Mpx_Show_Channel"), (std::vector<String>{"1", "2"}));
  EXPECT_EQ(Current_Channel, 1);
  EXPECT_EQ(Profile_Record::Get_Time_Stamp(Ptr_Mem_Pro), 20u);
  EXPECT_EQ(Pause, 2);

  Select("Combo_Mpx_Show_Channel", 1);
  EXPECT_EQ(Current_Channel, 2);
  EXPECT_EQ(No_Block, 1);
  EXPECT_EQ(Profile_Record::Get_Time_Stamp(Ptr_Mem_Pro), 40u);
  EXPECT_EQ(Pause, 4);
  Cine_Mode = false;
  Pause = 0;
}

}  // namespace

#include "engine/Engine_Services.h"
#include "engine/execute.h"
#include "files/RW_Settings.h"
#include "window/Affi_Kel.h"

namespace {

// The review of a sequential multiplexed recording on a 3010 (channels 1, 2, 3): the
// bar of a paused multiplexer holds two buttons only ("Do store", "Clear and
// restart"), yet its channel chooser lies wholly inside it, as does the block chooser.
TEST_F(Review_Choosers, Channel_Chooser_Inside_The_Recorder_Bar) {
  auto Rec = [](int Ch, std::uint32_t Stamp) { return Make_Record({{0, Velocity(8, Ch)}}, Stamp, 1, Ch); };
  Use_Model(3010, 10);
  Store({{Rec(1, 10), Rec(2, 20), Rec(3, 30), Rec(1, 40), Rec(2, 50), Rec(3, 60)}});
  Cine_Mode = true;  // the block is closed already: only the review opens
  const Integer Saved_Mode = Mpx_Mode;
  Mpx_Mode = 2 | (1 << 4) | (1 << 5) | (1 << 6);  // running from channel 1
  auto Saved_Update = Execute::Links.Mpx_Orva_Update;
  auto Saved_Bar = Engine_Services::Restart.Init_Pnl_Recorder;
  Execute::Links.Mpx_Orva_Update = [](int) { return 0; };
  Engine_Services::Restart.Init_Pnl_Recorder = Affi_Kel::Init_Pnl_Recorder;  // as the start-up installs it
  RW_Settings::Enter_In_Pause("", "", "Do store", "Clear and restart", "");
  Execute::Links.Mpx_Orva_Update = Saved_Update;
  Engine_Services::Restart.Init_Pnl_Recorder = Saved_Bar;
  Mpx_Mode = Saved_Mode;
  Cine_Mode = false;
  Pause = 0;
  auto* Bar = Get("Pnl_Recorder");
  auto* Channel = Get("Combo_Mpx_Show_Channel");
  ASSERT_TRUE(Bar->Visible());
  ASSERT_TRUE(Channel->Visible());
  EXPECT_EQ(Items("Combo_Mpx_Show_Channel"), (std::vector<String>{"1", "2", "3"}));
  for (const char* Name : {"Lbl_Recorder_Channel", "Combo_Mpx_Show_Channel", "Combo_Show_Block"}) {
    const TControl* C = Get(Name);
    EXPECT_LE(C->Left() + C->Width(), Bar->Width()) << Name << " reaches " << C->Left() + C->Width()
                                                    << ", the bar is " << Bar->Width() << " wide";
  }
  // The bar stays inside the window.
  EXPECT_LE(Bar->Left() + Bar->Width(), Form->ClientWidth());
}

// "Remove current block" on a paused recording of two blocks: the recorder bar loses
// its remove button and narrows; the review bar follows it, cursor 2 inside the
// recorder bar where the operator can reach it, the choosers still inside too.
TEST_F(Review_Choosers, Review_Bar_Follows_The_Recorder_Bar_After_A_Removed_Block) {
  auto Rec = [](int Block, std::uint32_t Stamp) { return Make_Record({{0, Velocity(8, Block)}}, Stamp, Block, 1); };
  Use_Model(3000, 1);
  Store({{Rec(1, 10), Rec(1, 20), Rec(1, 30)}, {Rec(2, 40), Rec(2, 50), Rec(2, 60)}});
  Cine_Mode = true;  // the blocks are closed already: only the review opens
  No_Block = 2;
  const Integer Saved_Info = Display_Info_Byte;
  Display_Info_Byte |= 1;  // no question before the block goes
  auto Saved_Bar = Engine_Services::Restart.Init_Pnl_Recorder;
  Engine_Services::Restart.Init_Pnl_Recorder = Affi_Kel::Init_Pnl_Recorder;  // as the start-up installs it
  RW_Settings::Install_Services();
  RW_Settings::Enter_In_Pause("Resume", "", "Do store", "Clear and restart", "Remove current block");
  auto* Pnl = Get("Pnl_Recorder");
  auto* Slide = Get<TNy_Sliding_Bar>("Slide_Bar_Pnl_Recorder");
  const TControl* Unit = Get("Lbl_Recorder_History_Unit");
  const int Wide = Pnl->Width();
  Execution_Code = 31;
  const int R = Execute::Execute_Function();
  Engine_Services::Restart.Init_Pnl_Recorder = Saved_Bar;
  Display_Info_Byte = Saved_Info;
  Cine_Mode = false;
  Pause = 0;
  Execution_Code = 0;
  EXPECT_EQ(R, 1);
  EXPECT_EQ(No_Block, 1);
  ASSERT_FALSE(Get("Btn_Recorder_RemoveBlock")->Visible());
  ASSERT_LT(Pnl->Width(), Wide);  // the recorder bar did narrow
  EXPECT_EQ(Slide->Bar_Length(), Pnl->Width() - (Unit->Left() + Unit->Width()) - 30);
  Form->Show();
  Slide->Repaint();  // the sliding bar takes its size from its length when it paints
  EXPECT_LE(Slide->Left() + Slide->Width(), Pnl->Width());
  EXPECT_LE(Slide->Left() + Slide->Cursor2_Rect().Right, Pnl->Width())
      << "cursor 2 ends at " << Slide->Left() + Slide->Cursor2_Rect().Right << ", the recorder bar is " << Pnl->Width()
      << " wide";
  for (const char* Name : {"Combo_Show_Block", "Lbl_Cap_Combo_Show_Block"}) {
    const TControl* C = Get(Name);
    EXPECT_LE(C->Left() + C->Width(), Pnl->Width()) << Name;
  }
}

}  // namespace

#include "files/RW_Settings.h"
#include "window/Affi_Kel.h"

namespace {

// The recorder bar from its five captions: each shown button as wide as its caption's
// text in its own font + 20 + its image, laid out from x = 10 with 10 between them,
// the bar 10 wider than the last; an empty caption hides its button.
TEST_F(File_Menu_Test, Recorder_Bar_Lays_Out_Its_Buttons_By_Their_Text) {
  const char* Names[5] = {"Btn_Recorder_Pause", "Btn_Recorder_Record", "Btn_Recorder_Store",
                          "Btn_Recorder_ClearAll", "Btn_Recorder_RemoveBlock"};
  auto Text_Width = [this](const char* Name, const String& T) {
    TNy_Button* B = Btn(Name);
    TCanvas* C = B->Canvas();
    C->Font()->Assign(*B->Caption_Font());
    C->Font()->SetHeight(B->Caption_Height());
    return C->TextWidth(T);
  };
  struct TCase {
    std::array<String, 5> Texts;
  };
  for (const TCase& K : {TCase{{"Pause", "Record", "Do store", "Clear all", "Remove current block"}},
                         TCase{{"", "Stop", "", "", ""}},
                         TCase{{"New acquisition", "", "Do store", "Clear and restart", ""}}}) {
    SCOPED_TRACE(K.Texts[0] + "|" + K.Texts[1]);
    Btn("Btn_Recorder_Store")->SetStatus(Btn_On);
    Affi_Kel::Init_Pnl_Recorder(K.Texts[0], K.Texts[1], K.Texts[2], K.Texts[3], K.Texts[4]);
    int X = 10;
    for (int i = 0; i < 5; ++i) {
      TNy_Button* B = Btn(Names[i]);
      EXPECT_EQ(B->Caption(), K.Texts[static_cast<std::size_t>(i)]);
      EXPECT_EQ(B->Status(), Btn_Off);
      EXPECT_EQ(B->Visible(), !K.Texts[static_cast<std::size_t>(i)].empty()) << Names[i];
      if (K.Texts[static_cast<std::size_t>(i)].empty()) continue;
      const int W = Text_Width(Names[i], K.Texts[static_cast<std::size_t>(i)]) + 20 + B->Image_Size();
      EXPECT_EQ(B->Left(), X) << Names[i];
      EXPECT_EQ(B->Width(), W) << Names[i];
      X += W + 10;
    }
    EXPECT_TRUE(Get("Pnl_Recorder")->Visible());
    EXPECT_EQ(Get("Pnl_Recorder")->Width(), X + 10);
  }
  // A longer caption makes a wider button.
  Affi_Kel::Init_Pnl_Recorder("Pause", "", "", "", "Remove current sequence");
  EXPECT_GT(Btn("Btn_Recorder_RemoveBlock")->Width(), Btn("Btn_Recorder_Pause")->Width());
}

// Hidden without any caption, and, whatever the captions, while the artefact search is
// shown, a comparison is active or the sound speed is measured: then nothing else of
// the bar changes.
TEST_F(File_Menu_Test, Recorder_Bar_Hidden_Cases) {
  Affi_Kel::Init_Pnl_Recorder("", "", "", "", "");
  EXPECT_FALSE(Get("Pnl_Recorder")->Visible());
  struct TCase {
    const char* Name;
    std::function<void()> Set, Reset;
  };
  for (const TCase& K : {TCase{"artefact search", [this] { Get("Pnl_Artefact_Search")->SetVisible(true); },
                               [this] { Get("Pnl_Artefact_Search")->SetVisible(false); }},
                         TCase{"comparison", [] { CompPro_Mode = 1; }, [] { CompPro_Mode = 0; }},
                         TCase{"sound speed", [] { Measured_Data = 4; }, [] { Measured_Data = 0; }}}) {
    SCOPED_TRACE(K.Name);
    Affi_Kel::Init_Pnl_Recorder("Pause", "Record", "", "Clear and restart", "");
    ASSERT_TRUE(Get("Pnl_Recorder")->Visible());
    const int Width = Get("Pnl_Recorder")->Width();
    K.Set();
    Affi_Kel::Init_Pnl_Recorder("", "Stop", "Do store", "", "");
    EXPECT_FALSE(Get("Pnl_Recorder")->Visible());
    EXPECT_EQ(Btn("Btn_Recorder_Record")->Caption(), "Record");
    EXPECT_EQ(Btn("Btn_Recorder_Pause")->Caption(), "Pause");
    EXPECT_EQ(Get("Pnl_Recorder")->Width(), Width);
    K.Reset();
  }
}

}  // namespace

namespace {

using namespace Disk_Test;

// Simultaneous multiplexing on a model 4000: channels 1, 2 and 3 acquired at each
// instant (one time stamp per group of three records). A review cursor goes to the
// group's record of the first channel at its place in the block ((15 - 1) x 0.5 = 7
// records in, stamp 30's channel 2, back to its channel 1), and every record of that
// instant is drawn, channel after channel; at the block's end the walk stops with it.
TEST_F(Review_Choosers, Simultaneous_Cursor_Draws_The_Instant_And_Stays_In_The_Block) {
  Use_Model(4000, 4);
  std::vector<Bytes> Records;
  for (std::uint32_t S = 10; S <= 50; S += 10)
    for (int Ch = 1; Ch <= 3; ++Ch) Records.push_back(Make_Record({{0, Velocity(8, Ch)}}, S, 1, Ch));
  Store({Records});
  Mpx_Mode = 0x40000002 | (7 << 4);  // running, simultaneous, channels 1..3
  Mpx_First_Channel = 1;
  Current_Channel = 1;
  No_Block = 1;
  Cine_Mode = true;
  RW_Settings::Ini_Cursor_Sliding_Bar(1, 1);
  auto* Bar = Get<TNy_Sliding_Bar>("Slide_Bar_Pnl_Recorder");
  Bar->SetCursor2_Position(500);
  Bar->On_Cursor2_Movement(Bar);
  EXPECT_EQ(Profile_Record::Get_Time_Stamp(Ptr_Mem_Pro_Cursor2), 30u);
  EXPECT_EQ(Uti::Get_No_Channel_In_Profile(Ptr_Mem_Pro_Cursor2), 1);
  EXPECT_EQ(Current_Channel, 3);  // the instant's three records drawn, the last for channel 3
  EXPECT_EQ(Pause, 7);            // the cursor's record, the 7th of the block
  EXPECT_EQ(No_Profile, 7);
  Bar->SetCursor2_Position(1000);
  Bar->On_Cursor2_Movement(Bar);
  EXPECT_EQ(Profile_Record::Get_Time_Stamp(Ptr_Mem_Pro_Cursor2), 50u);
  EXPECT_EQ(Current_Channel, 3);
  Cine_Mode = false;
  Mpx_Mode = 0x10010;
  Pause = 0;
}

}  // namespace
