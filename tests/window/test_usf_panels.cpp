// The beam-field and sound-speed panels on the real operator window: each handler
// driven the way the operator drives it, with the tool's store, the globals and the
// command it leaves; the beam-field file written and read through the seams.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Us_Field.h"
#include "files/Disk.h"
#include "files/Disk_Ufd.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "platform/win/Windows.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "window/Affi_Kel.h"
#include "window/orva_main.h"
#include "tests/window/form_driver.h"
#include "tests/window/usf_store.h"
#include "window_test_app.h"

using namespace Orva_Data;

namespace {

using Usf_Store::Slice;
using Usf_Store::Words;

class Usf_Panels_Test : public ::testing::Test, public TForm_Driver {
 public:
  // What the tests set for the file writers, back as found (the comment lines would
  // head every text export the next tests store).
  const Disk::TDisk_Links Disk_Links_Before = Disk::Links;
  const String Last_Used_FileName_Before = Last_Used_FileName;
  const String Usf_Directory_Before = Usf_Directory;

  void SetUp() override {
    Window_Test_App();
    UseFakePointer(true);
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    Main_Initialize = false;
    Initialize_In_Progress = false;
    Execution_Code = 0;
    Exit_Panel = 0;
    Kel_Model = 3010;
    Nb_Max_Channels = 10;
    Nb_Max_Bytes_Tgc = 2048;
    Parameter::Size_Channel_Tables();
    Current_Channel = 1;
    Sound_Speed = 1480;
    Freq_AD = 50000;
    Measured_Data = 6;
    Usf_Width = 100;
    Usf_Step = 50;
    USF_Slice_Depth = 20;
    Us_Field::Reset_Window();
    Current_Open_Panel_Indice = 0;
    Application->SetPumpHook([this](long) {
      if (!Show_Info_In_Progress) return;
      Messages.push_back(Text("Lbl_Info_Msg1"));
      Exit_Panel = Answer;
    });
    ASSERT_EQ(Us_Field::Usf_Init(), 0);
    Execution_Code = 0;
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    Disk::Links = Disk_Links_Before;
    Disk::Reset_Ufd_Links();
    Last_Used_FileName = Last_Used_FileName_Before;
    Usf_Directory = Usf_Directory_Before;
    if (Ptr_Usf_Base) VirtualFree(Ptr_Usf_Base, 0, MEM_RELEASE);
    Ptr_Usf_Base = Ptr_Usf_Slice = nullptr;
    Us_Field::Ptr_Usf_Current = nullptr;
    Services::Reset_All();
    // Panels left open go with the window.
    Current_Open_Panel_Indice = 0;
    for (auto& P : Current_Open_Panel) P = nullptr;
    // The tool's panel held the pointer: that hold goes with the window too (the
    // next window's first panel would raise it again).
    Mouse_Is_Forced_In_A_Panel = false;
    Panel_In_Which_Mouse_Is_Forced = nullptr;
    delete Form;
    UseFakePointer(false);
    Execution_Code = 0;
    Measured_Data = 0;
    Main_Initialize = true;
  }
  // The store holding these slices, shown as a file read would show it.
  void Slices(const std::vector<Words>& L) {
    Usf_Store::Show(L);
    Usf_Saved_Done = true;
    Execution_Code = 0;
  }
  std::vector<int> Depths() {
    std::vector<int> D;
    for (int i = 0; i < List()->Count(); ++i) D.push_back(std::stoi(List()->Items()->Strings(i)));
    return D;
  }
  TListBox* List() { return Get<TListBox>("List_Usf_Slices"); }
  bool Visible(const String& Name) { return Get(Name)->Visible(); }
  // The press of a button that is off: it goes on and its handler runs.
  void Press(const String& Name) { Press_To(Name, true); }

  int Answer = 1;
  std::vector<String> Messages;
};

TEST_F(Usf_Panels_Test, ValueButtonsStoreTheirUnitsAndSetUpAgain) {
  // 12.34 mm -> Round(123.4) = 123 tenths. At a step of 0.01 mm the symmetric scan
  // keeps it: 1230 / 1 = 1230 -> 1231 points, (1231 - 1) x 1 / 10 = 123.
  Usf_Step = 1;
  Type("Btn_Usf_Width", 12.34);
  EXPECT_EQ(Usf_Width, 123);
  EXPECT_EQ(Execution_Code, 2);
  // At 0.5 mm: 1230 / 50 = 24 -> 25 points, 24 x 50 / 10 = 120.
  Usf_Step = 50;
  Type("Btn_Usf_Width", 12.34);
  EXPECT_EQ(Usf_Width, 120);
  EXPECT_EQ(Usf_Slice_Nb_Couplets, 25);
  // 0.25 mm -> 25 hundredths.
  Execution_Code = 0;
  Type("Btn_Usf_Step", 0.25);
  EXPECT_EQ(Usf_Step, 25);
  EXPECT_EQ(Execution_Code, 2);
  Type("Btn_Usf_Slice_Depth", 35);
  EXPECT_EQ(USF_Slice_Depth, 35);
  EXPECT_EQ(Usf_Mode, 0);
  // The origins only refresh: 1.26 mm -> 13 tenths (12.6 to even is 13), 2.25 -> 22.
  Execution_Code = 0;
  Type("Btn_Usf_Xorg", 1.26);
  Type("Btn_Usf_Yorg", 2.25);
  EXPECT_EQ(Usf_Xorg, 13);
  EXPECT_EQ(Usf_Yorg, 22);
  EXPECT_EQ(Execution_Code, 0);
}

TEST_F(Usf_Panels_Test, RemoveSlice) {
  Slices({Slice(20, 3), Slice(30, 3)});
  // Nothing selected: nothing happens.
  List()->SetItemIndex(-1);
  Press("Btn_Usf_Remove_Slice");
  EXPECT_EQ(Depths(), (std::vector<int>{20, 30}));
  EXPECT_EQ(Execution_Code, 0);
  EXPECT_TRUE(Messages.empty());
  // The first removed (the question answered yes): the last one left is selected.
  List()->SetItemIndex(0);
  Press("Btn_Usf_Remove_Slice");
  EXPECT_EQ(Depths(), std::vector<int>{30});
  EXPECT_EQ(List()->ItemIndex(), 0);
  EXPECT_EQ(Usf_Mode, 2);
  EXPECT_EQ(Execution_Code, 2);
  // The last one: nothing to show.
  Execution_Code = 0;
  Press("Btn_Usf_Remove_Slice");
  EXPECT_TRUE(Depths().empty());
  EXPECT_EQ(Usf_Mode, 0);
  EXPECT_EQ(Execution_Code, 2);
}

TEST_F(Usf_Panels_Test, AddShowAndCancelASlice) {
  // Refused (no store): no command.
  void* Store = Ptr_Usf_Base;
  Ptr_Usf_Base = nullptr;
  Press("Btn_Usf_Add_Slice");
  EXPECT_EQ(Execution_Code, 0);
  Ptr_Usf_Base = static_cast<std::uint8_t*>(Store);

  Slices({Slice(20, 3), Slice(30, 3)});
  // "Show slices" with none selected takes the first.
  List()->SetItemIndex(-1);
  Usf_Mode = 3;
  Press("Btn_Usf_Show_Slices");
  EXPECT_EQ(List()->ItemIndex(), 0);
  EXPECT_EQ(USF_Slice_Depth, 20);
  EXPECT_EQ(Usf_Mode, 2);
  EXPECT_EQ(Execution_Code, 2);
  // A click on the list selects that slice.
  Execution_Code = 0;
  List()->SetItemIndex(1);
  List()->OnClick(List());
  EXPECT_EQ(USF_Slice_Depth, 30);
  EXPECT_EQ(Execution_Code, 2);
  // Divergence and attenuation views.
  Press("Btn_Usf_Show_Div");
  EXPECT_EQ(Usf_Mode, 3);
  Press("Btn_Usf_Show_atte");
  EXPECT_EQ(Usf_Mode, 4);

  // A new slice at 25 mm, then its "Cancel": the slice goes, the set-up comes back.
  USF_Slice_Depth = 25;
  Us_Field::Usf_Ini_Measure();
  Execution_Code = 0;
  Press("Btn_Usf_Add_Slice");
  EXPECT_EQ(Execution_Code, 2);
  EXPECT_EQ(Usf_Mode, 1);
  EXPECT_EQ(Us_Field::Usf_Check_Store(), 3);
  Execution_Code = 0;
  Press("Btn_Usf_Measure_Cancel");
  EXPECT_EQ(Us_Field::Usf_Check_Store(), 2);
  EXPECT_EQ(Depths(), (std::vector<int>{20, 30}));
  EXPECT_EQ(Usf_Mode, 0);
  EXPECT_FALSE(Visible("Pnl_Usf_Reduced"));
  EXPECT_EQ(Execution_Code, 2);
}

TEST_F(Usf_Panels_Test, ExitRecallsTheSavedStateUnlessTheOperatorStays) {
  Slices({Slice(20, 3)});
  Save_Kel_State_Counter = 0;
  Parameter::Save_Current_Kel_State();
  // Unsaved slices, the operator stays ("No").
  Usf_Saved_Done = false;
  Answer = 2;
  Press("Btn_Usf_Exit");
  EXPECT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Save_Kel_State_Counter, 1);
  EXPECT_EQ(Execution_Code, 0);
  EXPECT_NE(Ptr_Usf_Base, nullptr);
  // Saved: left without a question, the saved state recalled.
  Usf_Saved_Done = true;
  Press("Btn_Usf_Exit");
  EXPECT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Save_Kel_State_Counter, 0);
  EXPECT_EQ(Execution_Code, 2);
  EXPECT_EQ(Ptr_Usf_Base, nullptr);
}

TEST_F(Usf_Panels_Test, OnlyACompleteSaveMarksTheSlicesSaved) {
  Slices({Slice(20, 3)});
  for (int Answer_Of_Store : {2, -1, 0}) {
    Usf_Saved_Done = false;
    Execution_Code = 0;
    Services::File.Store_Measure_Settings = [=] { return Answer_Of_Store; };
    Press("Btn_Usf_Save");
    EXPECT_EQ(Usf_Saved_Done, Answer_Of_Store == 0) << Answer_Of_Store;
    EXPECT_EQ(Execution_Code, 2);
  }
}

// The file choice as the store panel and the file panel drive the seams: the
// directory chosen becomes Usf_Directory, the writer and the reader run there.
TEST_F(Usf_Panels_Test, SavedFileIsRecalledAndACancelledRecallKeepsTheSlices) {
  char Tmpl[] = "/tmp/orva_usf_XXXXXX";
  const String Dir = mkdtemp(Tmpl);
  Disk::Install_Ufd_Services();
  Disk::Reset_Ufd_Links();
  Disk::Links.Comment_Lines = [] { return std::vector<String>{"probe 4 MHz"}; };
  Last_Used_FileName = "field";
  Services::File.Store_Measure_Settings = [&] {
    Usf_Directory = Dir;
    return Services::File.Record_UFD_File();
  };
  Slices({Slice(20, 3), Slice(30, 5)});
  Usf_Saved_Done = false;
  Press("Btn_Usf_Save");
  EXPECT_TRUE(Usf_Saved_Done);
  EXPECT_TRUE(FileExists(Dir + "/field.UFD"));

  // Recall cancelled by a file panel that empties the tool first: all comes back.
  Slices({Slice(40, 3)});
  Usf_Saved_Done = false;
  Services::File.Select_File_To_Read = [] {
    Us_Field::Usf_Init();
    Exit_Panel = 2;
  };
  Answer = 1;  // "exit anyway": the unsaved slices may go
  Press("Btn_Usf_Recall");
  EXPECT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Depths(), std::vector<int>{40});
  EXPECT_FALSE(Usf_Saved_Done);
  EXPECT_TRUE(Visible("Pnl_Usf_Main"));
  EXPECT_EQ(Execution_Code, 2);

  // Accepted, but the file cannot be read (the panel then empties the tool as for a
  // cancel): the tool as it was.
  Messages.clear();
  Usf_Saved_Done = true;
  Services::File.Select_File_To_Read = [] {
    const String Chosen = Last_Used_FileName;
    Last_Used_FileName = "missing";
    const int R = Services::File.Read_UFD_File();
    Last_Used_FileName = Chosen;
    if (R != 0) Us_Field::Usf_Init();
  };
  Press("Btn_Usf_Recall");
  EXPECT_EQ(Depths(), std::vector<int>{40});
  EXPECT_TRUE(Usf_Saved_Done);
  EXPECT_TRUE(Visible("Pnl_Usf_Main"));

  // Accepted: the file's slices are listed under its name, and leaving asks nothing.
  Services::File.Select_File_To_Read = [] {
    Exit_Panel = 1;
    if (Services::File.Read_UFD_File() == 0) Us_Field::Usf_Ini_Visualisation();
  };
  Usf_Saved_Done = true;
  Messages.clear();
  Press("Btn_Usf_Recall");
  EXPECT_EQ(Depths(), (std::vector<int>{20, 30}));
  EXPECT_EQ(Text("Lbl_Usf_File"), "FILE : field");
  EXPECT_TRUE(Usf_Saved_Done);
  Press("Btn_Usf_Exit");
  EXPECT_TRUE(Messages.empty());
  std::system(("rm -rf '" + Dir + "'").c_str());
}

TEST_F(Usf_Panels_Test, SoundSpeedPanel) {
  Measured_Data = 4;
  Sound_Speed_Mode_Fct = 0;
  const char* Views[] = {"Btn_Sound_Speed_Show_Echo", "Btn_Sound_Speed_Show_Phase", "Btn_Sound_Speed_Show_Measures"};
  for (int k = 0; k < 3; ++k) {
    Execution_Code = 0;
    Press(Views[k]);
    EXPECT_EQ(Sound_Speed_Mode_Fct, k + 1);
    EXPECT_EQ(Execution_Code, 2);
  }
  Affi_Kel::Update_Button_Value();
  EXPECT_TRUE(Visible("Pnl_Sound_Speed_2"));
  // "Keep and exit" without a measure keeps the speed in force; with one takes it.
  Computed_Sound_Speed = 0;
  Press("Btn_Sound_Speed_Keep");
  EXPECT_EQ(Sound_Speed, 1480);
  EXPECT_FALSE(Visible("Pnl_Sound_Speed_2"));
  Computed_Sound_Speed = 1485;
  Press("Btn_Sound_Speed_Keep");
  EXPECT_EQ(Sound_Speed, 1485);
  EXPECT_EQ(Measured_Data, 4);
  // Left: the refresh keeps it hidden for the rest of the replay.
  Affi_Kel::Update_Button_Value();
  EXPECT_FALSE(Visible("Pnl_Sound_Speed_2"));
  // "Exit" does the same without the speed; a new replay in mode 4 shows it again.
  Measured_Data = 0;
  Affi_Kel::Update_Button_Value();
  Measured_Data = 4;
  Affi_Kel::Update_Button_Value();
  EXPECT_TRUE(Visible("Pnl_Sound_Speed_2"));
  Computed_Sound_Speed = 1500;
  Press("Btn_Sound_Speed_Exit");
  EXPECT_EQ(Sound_Speed, 1485);
  Affi_Kel::Update_Button_Value();
  EXPECT_FALSE(Visible("Pnl_Sound_Speed_2"));
}

}  // namespace
