// Recorder pause and review: closing the block being acquired, the review cursors and
// their marks, the warning before marked records are dropped, and the store panel.
#include <memory>

#include "disk_fixture.h"
#include "files/Disk_Read.h"
#include "files/RW_Settings.h"
#include "offscreen_app.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Sliding_Bar.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Panels.h"
#include "tests/kept_values.h"

namespace {

using namespace Disk_Test;
using Profile_Record::Get_Mark_Byte;
using Profile_Record::Get_Time_Stamp;

class Review : public Disk_Writer {
 protected:
  void SetUp() override {
    Disk_Writer::SetUp();
    Offscreen_App();
    Window = std::make_unique<TForm>(nullptr);
    Window->SetBounds(0, 0, 1000, 700);
    auto* Pnl = Add<TNy_Panel>("Pnl_Recorder", Window.get(), 10, 10, 600, 200);
    Add<TLabel>("Lbl_Recorder_History_Unit", Pnl, 10, 43, 100, 16);
    Bar = Add<TNy_Sliding_Bar>("Slide_Bar_Pnl_Recorder", Pnl, 120, 59, 320, 40);
    Add<TComboBox>("Combo_Show_Block", Pnl, 80, 123, 100, 21);
    Add<TNy_Panel>("Pnl_Store", Window.get(), 100, 100, 400, 300);
    Dir_Edit = Add<TEdit>("Edit_Write_Dir_2", Window.get(), 0, 0, 200, 20);
    Name_Edit = Add<TEdit>("Edit_Filename_Save", Window.get(), 0, 30, 200, 20);
    Panels::Set_Host_Form(Window.get());
    Pause = 0;
    No_Block = 1;
    Trigger_Mode = 0;
    Mpx_Mode = 0;
    Record_future = false;
    Pre_Trigger_Nb_Profiles = 0;
    Pre_Recorded_Nb_Profiles = 0;
    USB_Recovery_Flag = 0;
    Display_Info_Byte = 0;
    Profile_Previsu_Unit = 0;
    Exit_Panel = 0;
    Execution_Code = 0;
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    Panels::Set_Host_Form(nullptr);
    Window.reset();
    Disk_Writer::TearDown();
  }
  template <class T>
  T* Add(const String& Name, TWinControl* Parent, int L, int Tp, int W, int H) {
    auto* C = new T(Window.get());
    C->SetName(Name);
    C->SetParent(Parent);
    C->SetBounds(L, Tp, W, H);
    return C;
  }

  // N records of channel Ch in one block, stamps First + k x Step (0.1 ms units).
  static std::vector<Bytes> Records(int N, std::uint32_t First, std::uint32_t Step, int Ch = 1, int Block = 1) {
    std::vector<Bytes> R;
    for (int k = 0; k < N; ++k)
      R.push_back(Make_Record({{1, Velocity(8, k)}}, First + static_cast<std::uint32_t>(k) * Step, Block, Ch));
    return R;
  }
  // The k-th record (1-based) of block B.
  static std::uint8_t* Rec(int B, int k) {
    std::uint8_t* P = Block_Info[static_cast<std::size_t>(B)].Start_Address;
    for (int i = 1; i < k; ++i) P += Profile_Record::Get_U16(P);
    return P;
  }
  // The acquisition stopped after its N-th record of block B, read complete.
  static void Acquired(int B, int N) {
    No_Block = B;
    Ptr_Mem_Pro = Rec(B, N);
    No_Profile_In_Block = N;
    No_Profile = N;
    Profiles_Completed = true;
    Block_Buffer_Profile_Full = false;
  }
  static void Pause_Now() { RW_Settings::Enter_In_Pause("", "", "Do store", "Clear and restart", ""); }

  std::unique_ptr<TForm> Window;
  TNy_Sliding_Bar* Bar = nullptr;
  TEdit* Dir_Edit = nullptr;
  TEdit* Name_Edit = nullptr;
};

// Record then Stop: the block ends at the current record, time counts from the
// recording's first record, the review keeps all of it and shows its last record.
TEST_F(Review, Stop_Closes_The_Recording_And_Opens_The_Review) {
  Store({Records(10, 1000, 100)});  // 100.0 ms, 110.0 ms, ...
  Acquired(1, 7);
  Record_future = true;
  Ptr_Mem_Pro_Stamp_Origin = Rec(1, 1);
  Pause_Now();
  const TBlock_Info& I = Block_Info[1];
  EXPECT_EQ(7, I.Nb_Profiles);
  EXPECT_EQ(Rec(1, 8) - 1, I.End_Address);
  EXPECT_EQ(nullptr, Block_Info[2].Start_Address);
  EXPECT_EQ(0u, Get_Time_Stamp(Rec(1, 1)));    // 100 ms is the origin
  EXPECT_EQ(600u, Get_Time_Stamp(Rec(1, 7)));  // 60 ms later
  EXPECT_EQ(100.0, RW_Settings::Time_Stamp_Origin);
  EXPECT_EQ(1, Last_Acquired_Block);
  EXPECT_EQ(Rec(1, 1), Ptr_Mem_Pro_Cursor1);
  EXPECT_EQ(Rec(1, 7), Ptr_Mem_Pro_Cursor2);
  EXPECT_EQ(1, No_Profile_In_Block_Lim_Inf);
  EXPECT_EQ(7, No_Profile_In_Block_Lim_Sup);
  EXPECT_EQ(Rec(1, 7), Ptr_Mem_Pro);
  EXPECT_GT(Pause, 0);
  EXPECT_EQ(0, Bar->Cursor1_Position());
  EXPECT_EQ(1000, Bar->Cursor2_Position());
  EXPECT_TRUE(Bar->Visible());
  // Leaving goes back to the acquired block, the review hidden.
  RW_Settings::Leave_Pause("Pause", "", "Do store", "Clear and restart", "");
  EXPECT_EQ(0, Pause);
  EXPECT_FALSE(Bar->Visible());
}

// A pause right after block 2 started (one record, read interrupted): back to block 1,
// which keeps its end and count.
TEST_F(Review, Interrupted_First_Record_Gives_The_Block_Up) {
  Store({Records(5, 0, 10), Records(1, 100, 10, 1, 2)});
  std::uint8_t* const End1 = Block_Info[1].End_Address;
  No_Block = 2;
  Ptr_Mem_Pro = Rec(2, 1);
  No_Profile_In_Block = 1;
  Profiles_Completed = false;
  Block_Buffer_Profile_Full = false;
  Pause_Now();
  EXPECT_EQ(1, No_Block);
  EXPECT_EQ(5, Block_Info[1].Nb_Profiles);
  EXPECT_EQ(End1, Block_Info[1].End_Address);
  EXPECT_EQ(nullptr, Block_Info[2].Start_Address);
  EXPECT_EQ(1, Last_Acquired_Block);
}

// An interrupted read: the block ends at the last record whose two length words agree.
TEST_F(Review, Interrupted_Read_Ends_At_The_Last_Complete_Record) {
  Store({Records(6, 0, 10)});
  std::uint8_t* R6 = Rec(1, 6);
  const int L = Profile_Record::Get_U16(R6);
  R6[L - 2] ^= 0x55;  // its closing length was not written yet
  No_Block = 1;
  Ptr_Mem_Pro = R6;
  No_Profile_In_Block = 6;
  Profiles_Completed = false;
  Block_Buffer_Profile_Full = false;
  Pause_Now();
  EXPECT_EQ(5, Block_Info[1].Nb_Profiles);
  EXPECT_EQ(R6 - 1, Block_Info[1].End_Address);
  EXPECT_EQ(5, No_Profile_In_Block_Lim_Sup);
}

// Stop during a read of a recording started over a ring that had turned: the records
// from the recording position on are whole, but older profiles the ring held. The
// block ends before that position, with the 4 records recorded.
TEST_F(Review, Interrupted_Read_Leaves_The_Older_Ring_Out) {
  std::vector<Bytes> Block = Records(4, 5000, 10);        // recorded now: 500.0 ms on
  for (const Bytes& Old : Records(6, 1000, 10)) Block.push_back(Old);  // from before Record
  Store({Block});
  Acquired(1, 5);  // the fifth record's read was interrupted
  Profiles_Completed = false;
  Record_future = true;
  Ptr_Mem_Pro_Stamp_Origin = Rec(1, 1);
  Pause_Now();
  EXPECT_EQ(4, Block_Info[1].Nb_Profiles);
  EXPECT_EQ(Rec(1, 5) - 1, Block_Info[1].End_Address);
  EXPECT_EQ(4, No_Profile_In_Block_Cursor2);
  EXPECT_EQ("4", Bar->Cursor2_Txt());
  EXPECT_EQ("4", Bar->Delta_Cursor_Txt());
  EXPECT_EQ(30u, Get_Time_Stamp(Rec(1, 4)));  // 3 ms after the origin
}

// Two channels acquired together (each pair of records carries one time stamp):
// cursor 2 stands on the first record of the last pair, and the read-out, the
// profile shown and the count all name that record: 9 of 10 records.
TEST_F(Review, Last_Time_Stamp_Group_Read_Out_On_Its_First_Record) {
  std::vector<Bytes> Block;
  for (int k = 0; k < 10; ++k)
    Block.push_back(Make_Record({{1, Velocity(8, k)}}, 100u * static_cast<std::uint32_t>(k / 2), 1, k % 2 + 1));
  Store({Block});
  Acquired(1, 10);
  Current_Channel = 1;
  Pause_Now();
  EXPECT_EQ(Rec(1, 9), Ptr_Mem_Pro_Cursor2);
  EXPECT_EQ(9, No_Profile_In_Block_Cursor2);
  EXPECT_EQ(9, No_Profile);
  EXPECT_EQ("1", Bar->Cursor1_Txt());
  EXPECT_EQ("9", Bar->Cursor2_Txt());
  EXPECT_EQ("9", Bar->Delta_Cursor_Txt());
}

// A wrapped ring without trigger: the oldest record comes first and time counts from it.
TEST_F(Review, Wrapped_Ring_Puts_The_Oldest_First) {
  // Stamps 50, 60, 70, 20, 30, 40 ms (the ring wrapped after the third record).
  std::vector<Bytes> R;
  for (std::uint32_t S : {500u, 600u, 700u, 200u, 300u, 400u}) R.push_back(Make_Record({{1, Velocity(8, S / 100)}}, S, 1, 1));
  Store({R});
  No_Block = 1;
  Ptr_Mem_Pro = Rec(1, 3);
  No_Profile_In_Block = 3;
  Profiles_Completed = true;
  Block_Buffer_Profile_Full = true;
  Pause_Now();
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(static_cast<std::uint32_t>((k - 1) * 100), Get_Time_Stamp(Rec(1, k))) << k;
  EXPECT_EQ(20.0, Block_Info[1].Time_Origin);
  EXPECT_EQ(0, Block_Info[1].Available_Pre_Trig_Pro);
  EXPECT_EQ(6, No_Profile_In_Block_Lim_Sup);
}

// A recording closed as its last record fills its block (Stop clicked just then, the
// ring wrapped to the block's start) keeps the recording's time, as the pause of a full
// memory (which steps back to the last record) does: in its own block, the origin where
// the recording began and the profiles kept from before it; in a block that goes on
// with the recording after a recovery, the time of the blocks before it, already put
// on the recording's origin, so that its records go on after theirs.
TEST_F(Review, Recording_Closed_Full_Keeps_The_Recordings_Time) {
  struct TCase {
    const char* What;
    bool Goes_On;  // the recording began in block 1, closed before; block 2 goes on with it
    bool Wrapped;  // closed as its last record filled the block
  };
  const TCase Cases[] = {
      {"own block, paused at its last record", false, false},
      {"own block, closed full", false, true},
      {"going on after a recovery, paused at its last record", true, false},
      {"going on after a recovery, closed full", true, true},
  };
  const TKept_Values Kept(Ptr_Mem_Pro_Stamp_Origin, Pre_Recorded_Nb_Profiles, Record_future);
  constexpr std::uint32_t Spacing = 520;  // 52 ms
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    // Own block: 10 records from 7000 ms, 3 kept from before Record (the origin is the
    // 4th). Going on: block 1 on the origin (0 .. 260 ms), block 2 from 7112 ms.
    const int B = C.Goes_On ? 2 : 1;
    const Integer Pre = C.Goes_On ? 0 : 3;
    const std::uint32_t First = C.Goes_On ? 71120 : 70000;
    if (C.Goes_On)
      Store({Records(6, 0, Spacing, 1, 1), Records(10, First, Spacing, 1, 2)});
    else
      Store({Records(10, First, Spacing)});
    Ptr_Mem_Pro_Stamp_Origin = Rec(1, Pre + 1);
    Pre_Recorded_Nb_Profiles = Pre;
    Record_future = true;
    Acquired(B, 10);
    if (C.Wrapped) {
      Ptr_Mem_Pro = Rec(B, 1);
      No_Profile_In_Block = 1;
      Block_Buffer_Profile_Full = true;
    }
    Pause_Now();
    // In its own block the times count from the origin (those before it wrap below 0
    // in the 32-bit count); going on, they stay as the recording's time gave them.
    const std::uint32_t Origin = C.Goes_On ? 0 : First + static_cast<std::uint32_t>(Pre) * Spacing;
    for (int k = 1; k <= 10; ++k)
      EXPECT_EQ(First + static_cast<std::uint32_t>(k - 1) * Spacing - Origin, Get_Time_Stamp(Rec(B, k))) << k;
    EXPECT_EQ(Pre, Block_Info[static_cast<std::size_t>(B)].Available_Pre_Trig_Pro);
    Record_future = false;
    TearDown();
    SetUp();
  }
}

// Trigger mode with 20 pre-trigger profiles: the first 20 records of block 1 are marked
// and the review starts on the 21st.
TEST_F(Review, Pre_Trigger_Profiles_Start_Outside_The_Kept_Range) {
  Store({Records(30, 0, 10)});
  Acquired(1, 30);
  Trigger_Mode = 2;
  Pre_Trigger_Nb_Profiles = 20;
  Ptr_Mem_Pro_Stamp_Origin = Rec(1, 21);
  Pause_Now();
  for (int k = 1; k <= 30; ++k) EXPECT_EQ(k <= 20 ? 1 : 0, Get_Mark_Byte(Rec(1, k)) & 1) << k;
  EXPECT_EQ(21, No_Profile_In_Block_Cursor1);
  EXPECT_EQ(30, No_Profile_In_Block_Cursor2);
  EXPECT_EQ(20, Block_Info[1].Available_Pre_Trig_Pro);
  EXPECT_EQ(0u, Get_Time_Stamp(Rec(1, 21)));  // the trigger is the origin
}

// Read-outs: in profiles the difference counts both ends; in seconds one decimal and "s".
TEST_F(Review, Read_Outs_In_Profiles_And_Seconds) {
  Store({Records(12, 0, 2500)});  // 250 ms apart
  Acquired(1, 12);
  Pause_Now();
  Ptr_Mem_Pro_Cursor1 = Rec(1, 5);
  Ptr_Mem_Pro_Cursor2 = Rec(1, 9);
  No_Profile_In_Block_Cursor1 = 5;
  No_Profile_In_Block_Cursor2 = 9;
  RW_Settings::Update_Text_Cursor_Sliding_Bar();
  EXPECT_EQ("5", Bar->Cursor1_Txt());
  EXPECT_EQ("9", Bar->Cursor2_Txt());
  EXPECT_EQ("5", Bar->Delta_Cursor_Txt());
  Profile_Previsu_Unit = 1;
  RW_Settings::Update_Text_Cursor_Sliding_Bar();
  EXPECT_EQ("1.0s", Bar->Cursor1_Txt());  // 4 x 250 ms
  EXPECT_EQ("2.0s", Bar->Cursor2_Txt());  // 8 x 250 ms
  EXPECT_EQ("1.0s", Bar->Delta_Cursor_Txt());
}

// A recording with 50 pre-recorded profiles: the origin is the profile the recording
// started on, and the 50 before it are older. Their stored stamps keep the 32-bit
// wrapped difference (other programs read them so); the read-out shows them as the
// negative times they are. Profiles 52 ms apart (520 counts of 0.1 ms):
//   profile 1 = 50 x 52 ms before the origin: -2600 ms, stored 2^32 - 26000;
//   profile 60 = 9 x 52 ms after it: 468 ms; difference 3068 ms.
TEST_F(Review, Pre_Recorded_Profiles_Read_Out_Before_The_Origin) {
  Store({Records(60, 70000, 520)});
  Acquired(1, 60);
  Record_future = true;
  Pre_Recorded_Nb_Profiles = 50;
  Ptr_Mem_Pro_Stamp_Origin = Rec(1, 51);
  Pause_Now();
  Record_future = false;
  EXPECT_EQ(4294967296u - 26000u, Get_Time_Stamp(Rec(1, 1)));
  EXPECT_EQ(0u, Get_Time_Stamp(Rec(1, 51)));
  EXPECT_EQ(50, Block_Info[1].Available_Pre_Trig_Pro);
  Ptr_Mem_Pro_Cursor1 = Rec(1, 1);
  Ptr_Mem_Pro_Cursor2 = Rec(1, 60);
  Profile_Previsu_Unit = 1;
  RW_Settings::Update_Text_Cursor_Sliding_Bar();
  EXPECT_EQ("-2.6s", Bar->Cursor1_Txt());
  EXPECT_EQ("0.5s", Bar->Cursor2_Txt());
  EXPECT_EQ("3.1s", Bar->Delta_Cursor_Txt());
  EXPECT_DOUBLE_EQ(-2.6, Bar->Cursor1_Value());
}

// Moving cursor 2 left marks the records after it; back at the end none is marked.
TEST_F(Review, Re_Marking_Follows_Cursor_2_Left_And_Back) {
  Store({Records(10, 0, 10)});
  Acquired(1, 10);
  Pause_Now();
  RW_Settings::Update_Marking_Profiles(Rec(1, 1), Rec(1, 6));
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(k > 6 ? 1 : 0, Get_Mark_Byte(Rec(1, k)) & 1) << k;
  RW_Settings::Update_Marking_Profiles(Rec(1, 3), Rec(1, 6));
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(k < 3 || k > 6 ? 1 : 0, Get_Mark_Byte(Rec(1, k)) & 1) << k;
  RW_Settings::Update_Marking_Profiles(Rec(1, 1), Rec(1, 10));
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(0, Get_Mark_Byte(Rec(1, k)) & 1) << k;
}

// The removal warning: only with a marked record, its answer passed on, and switched off
// by Display_Info_Byte bit 0.
TEST_F(Review, Removal_Warning_And_Its_Switch) {
  Store({Records(4, 0, 10)});
  EXPECT_EQ(0, RW_Settings::Check_For_Remove_Profile());
  EXPECT_TRUE(Messages.empty());
  Profile_Record::Set_Mark_Byte(Rec(1, 3), 1);
  EXPECT_EQ(1, RW_Settings::Check_For_Remove_Profile());
  ASSERT_EQ(1u, Messages.size());
  EXPECT_EQ("WARNING|All profiles marked in red will be removed|", Messages[0]);
  Services::Info.Show_Info = [](const String&, const String&, const String&, const String&, const String&) {
    return 2;
  };
  EXPECT_EQ(2, RW_Settings::Check_For_Remove_Profile());
  Display_Info_Byte = 1;
  EXPECT_EQ(0, RW_Settings::Check_For_Remove_Profile());
}

// No unmarked record of the channel: both cursors on its first record in the block.
TEST_F(Review, All_Marked_Puts_Both_Cursors_On_The_First_Record) {
  Store({Records(4, 0, 10, 2)});
  for (int k = 1; k <= 4; ++k) Profile_Record::Set_Mark_Byte(Rec(1, k), 1);
  RW_Settings::Ini_Cursor_Sliding_Bar(1, 2);
  EXPECT_EQ(Rec(1, 1), Ptr_Mem_Pro_Cursor1);
  EXPECT_EQ(Rec(1, 1), Ptr_Mem_Pro_Cursor2);
  RW_Settings::Ini_Cursor_Sliding_Bar(1, 3);  // a channel the block does not hold
  EXPECT_EQ(Rec(1, 1), Ptr_Mem_Pro_Cursor1);
  EXPECT_EQ(1, No_Profile_In_Block_Cursor2);
}

// ---- store panel ----

class Store_Panel : public Review {
 protected:
  // Runs the store panel with the operator's actions at the given pump points.
  int Run(const std::function<void(long)>& Script) {
    Application->SetPumpHook(Script);
    const int R = RW_Settings::Store_Measure_Settings();
    Application->SetPumpHook(nullptr);
    return R;
  }
  void Prepare() {
    Store({Records(10, 0, 10)});
    Acquired(1, 10);
    Pause_Now();
  }
};

TEST_F(Store_Panel, Do_Store_Writes_Under_The_Typed_Name) {
  Prepare();
  Last_Used_FileName = "old";
  const int R = Run([this](long N) {
    if (N != 1) return;
    Name_Edit->SetText("Flow_A.bdd");  // the extension typed is dropped
    RW_Settings::Do_Store();
  });
  EXPECT_EQ(0, R);
  EXPECT_EQ("Flow_A", Last_Used_FileName);
  EXPECT_TRUE(FileExists(Path("Flow_A.BDD")) || FileExists(Path("Flow_A.bdd")));
}

// The comments typed in the store panel also go to the trigger panel's comment box.
TEST_F(Store_Panel, Comments_Go_To_The_Trigger_Panel_Too) {
  Prepare();
  auto* Memo = Add<TMemo>("Memo_Comments", Window.get(), 0, 60, 200, 60);
  auto* Trig = Add<TMemo>("Trig_Memo_Comments", Window.get(), 0, 130, 200, 60);
  Memo->SetText("pipe 2\nvalve half open");
  Trig->SetText("old");
  EXPECT_EQ(0, Run([this](long N) {
              if (N != 1) return;
              Name_Edit->SetText("Flow_B");
              RW_Settings::Do_Store();
            }));
  EXPECT_EQ(Memo->Text(), Trig->Text());
}

// The messages in order, with the file's own spelling, for the scripted answers.
TEST_F(Store_Panel, Scripted_Answers_Give_The_Messages_In_Order) {
  Prepare();
  std::vector<int> Answers;
  Services::Info.Show_Info = [&](const String& T, const String& M1, const String& M2, const String&, const String&) {
    Messages.push_back(T + "|" + M1 + "|" + M2);
    const int A = Answers.empty() ? 1 : Answers.front();
    if (!Answers.empty()) Answers.erase(Answers.begin());
    return A;
  };
  Write(Path("Taken.BDD"), "x");
  const String Missing = Root + "/new_dir";
  const int R = Run([&](long N) {
    switch (N) {
      case 1:  // an empty name
        Name_Edit->SetText("");
        RW_Settings::Do_Store();
        break;
      case 2:  // an existing file, not replaced
        Answers = {2};
        Name_Edit->SetText("taken");
        RW_Settings::Do_Store();
        break;
      case 3:  // a directory that does not exist, refused
        Answers = {2};
        Dir_Edit->SetText(Missing);
        Name_Edit->SetText("fresh");
        RW_Settings::Do_Store();
        break;
      case 4:  // created this time
        Answers = {1, 1};
        RW_Settings::Do_Store();
        break;
    }
  });
  EXPECT_EQ(0, R);
  const std::vector<String> Expected = {
      "Warning|No file name introduced|",
      "Warning|The selected file alreday exists|Do you want to relpace it?",
      "Warning|The selected directory does not exists|Do you want to create it?",
      "Warning|The selected directory does not exists|Do you want to create it?",
      "|The selected directory has been created|",
  };
  EXPECT_EQ(Expected, Messages);
  EXPECT_TRUE(FileExists(Missing + "/fresh.BDD") || FileExists(Missing + "/fresh.bdd"));
  EXPECT_EQ(Missing, Data_Write_Directory);  // the case typed is kept
}

// An empty name: the existence of the directory plus the extension alone is asked
// about first, then the name is refused; nothing is written over that file.
TEST_F(Store_Panel, Empty_Name_Existence_Checked_Before_The_Name) {
  Prepare();
  Services::Info.Show_Info = [&](const String& T, const String& M1, const String& M2, const String&, const String&) {
    Messages.push_back(T + "|" + M1 + "|" + M2);
    return 1;  // "Yes", "Continue"
  };
  Write(Path(".BDD"), "x");
  Run([&](long N) {
    if (N == 1) {
      Name_Edit->SetText("");
      RW_Settings::Do_Store();
    } else {
      RW_Settings::Cancel_Store();
    }
  });
  const std::vector<String> Expected = {"Warning|The selected file alreday exists|Do you want to relpace it?",
                                        "Warning|No file name introduced|"};
  EXPECT_EQ(Expected, Messages);
  EXPECT_EQ(Bytes{'x'}, Read(Path(".BDD")));
}

// A name with a separator or ".." is refused like an empty one.
TEST_F(Store_Panel, Names_Outside_The_Directory_Are_Refused) {
  for (const char* N : {"", ".", "..", "../up", "a/b", "a\\b"}) EXPECT_FALSE(RW_Settings::Valid_Base_Name(N)) << N;
  EXPECT_TRUE(RW_Settings::Valid_Base_Name("Run 1"));
}

// A store the writer cannot make (the file cannot be created, as in a read-only
// directory): the panel stays open, the memory whole; cancel then puts back the
// directory and name.
TEST_F(Store_Panel, Failed_Write_Keeps_The_Panel_And_Cancel_Restores) {
  Prepare();
  const Bytes Before = Memory();
  Last_Used_FileName = "keep";
  const String Dir_Before = Data_Write_Directory;
  int Exit_After_Store = -1;
  const int R = Run([&](long N) {
    if (N == 1) {
      TSafe_File::Faults.Fail_Create = true;
      Name_Edit->SetText("run");
      RW_Settings::Do_Store();
      TSafe_File::Faults = {};
      Exit_After_Store = Exit_Panel;
    } else if (N == 2) {
      RW_Settings::Cancel_Store();
    }
  });
  EXPECT_EQ(0, Exit_After_Store);
  EXPECT_EQ(2, R);
  EXPECT_EQ(Before, Memory());
  EXPECT_EQ("keep", Last_Used_FileName);
  EXPECT_EQ(Dir_Before, Data_Write_Directory);
  EXPECT_TRUE(Files().empty());
}

// The name looked for is the one the writer uses: ".cdp" with a comparison, ".ufd" for a
// beam-field scan; beam-field stores are binary only and IQ stores lose the statistics.
TEST_F(Store_Panel, Extension_And_Format_By_Data) {
  Measured_Data = 6;
  EXPECT_EQ("a.ufd", RW_Settings::Store_File_Name("a"));
  Measured_Data = 0;
  CompPro_Mode = 1;
  EXPECT_EQ("a.cdp", RW_Settings::Store_File_Name("a"));
  Measured_Data = 6;  // a comparison over a beam-field scan: the comparison file is written
  EXPECT_EQ("a.cdp", RW_Settings::Store_File_Name("a"));
  Measured_Data = 0;
  CompPro_Mode = 0;
  EXPECT_EQ("a.bdd", RW_Settings::Store_File_Name("a"));
  Record_Format = 7;
  Measured_Data = 29;
  EXPECT_EQ(2, Run([](long) { RW_Settings::Cancel_Store(); }));
  EXPECT_EQ(3, Record_Format);
  Record_Format = 7;
  Measured_Data = 6;
  EXPECT_EQ(2, Run([](long) { RW_Settings::Cancel_Store(); }));
  EXPECT_EQ(1, Record_Format);
  Measured_Data = 0;
}

}  // namespace

namespace {

using namespace Disk_Test;

// ---- batch update ----

class Batch : public Review {
 protected:
  void SetUp() override {
    Review::SetUp();
    Add<TNy_Panel>("Pnl_Update_Files", Window.get(), 100, 100, 400, 200);
    Add<TEdit>("Edit_Src_Update_Files", Window.get(), 0, 0, 200, 20);
    Add<TEdit>("Edit_Dest_Update_Files", Window.get(), 0, 30, 200, 20);
    Add<TNy_Panel>("Pnl_Update_Files_Progress", Window.get(), 100, 100, 400, 200);
    Log = Add<TListBox>("Info_Update_Files", Window.get(), 0, 60, 300, 100);
    Title = Add<TLabel>("Lbl_Update_Files_Proc_Title", Window.get(), 0, 170, 100, 20);
  }
  // A ten-profile model-3000 recording stored as "run" in the test directory: the
  // writer's answer.
  int Write_Run_File() {
    Use_Model(3000, 1);
    std::memcpy(Pld_Signature.Pld_Version, "120A01x", 7);
    Mpx_Mode = 0x10010;
    Freq_Latch_Tgc_kHz = 1000.0;
    Nb_Gates = 50;
    Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
    std::vector<Bytes> R;
    for (int i = 0; i < 10; ++i) R.push_back(Make_Record({{0, Velocity(50, i)}}, 100 * i, 1, 1));
    Store({R});
    Last_Used_FileName = "run";
    return Disk::Record_Measure();
  }
  // Execute with these directories, then Close.
  void Run(const String& Src, const String& Dest) {
    Application->SetPumpHook([&](long) {
      if (Title->Caption() == "Done") {
        Exit_Panel = 2;
        return;
      }
      Panels::Host_Control<TEdit>("Edit_Src_Update_Files")->SetText(Src);
      Panels::Host_Control<TEdit>("Edit_Dest_Update_Files")->SetText(Dest);
      Exit_Panel = 1;
    });
    RW_Settings::Select_Files_To_Update_And_Update();
    Application->SetPumpHook(nullptr);
  }
  std::vector<String> Lines() const {
    std::vector<String> L;
    for (int i = 0; i < Log->Items()->Count(); ++i) L.push_back(Log->Items()->Strings(i));
    return L;
  }
  TListBox* Log = nullptr;
  TLabel* Title = nullptr;
};

// A directory without data files lists nothing and ends with "Done"; the directories and
// name in force come back.
TEST_F(Batch, No_Data_Files_Lists_Nothing_And_Ends_Done) {
  Write(Path("notes.txt"), "not a recording");
  Last_Used_FileName = "mine";
  Data_Read_Directory = Root;
  Run(Dir, Dir);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ("Done", Title->Caption());
  EXPECT_EQ("mine", Last_Used_FileName);
  EXPECT_EQ(Root, Data_Read_Directory);
  EXPECT_EQ(std::vector<String>{"notes.txt"}, Files());
}

// Source and destination not chosen yet start at the folders of the last file read
// and stored, not at the home.
TEST_F(Batch, Unset_Directories_Start_At_The_Last_Folders) {
  ForceDirectories(Root + "/read");
  ForceDirectories(Root + "/written");
  Update_Src_Directory = "";
  Update_Dest_Directory = Root + "/gone";
  Data_Read_Directory = Root + "/read";
  Data_Write_Directory = Root + "/written";
  String Src, Dest;
  Application->SetPumpHook([&](long) {
    Src = Panels::Host_Control<TEdit>("Edit_Src_Update_Files")->Text();
    Dest = Panels::Host_Control<TEdit>("Edit_Dest_Update_Files")->Text();
    Exit_Panel = 2;
  });
  RW_Settings::Select_Files_To_Update_And_Update();
  Application->SetPumpHook(nullptr);
  EXPECT_EQ(Root + "/read", Src);
  EXPECT_EQ(Root + "/written", Dest);
}

// The progress panel's "Done" waits for its "Close" as a modal panel: the pointer
// held in it, and it stays in front of a floating panel that a refresh brings to the
// front meanwhile (the cursor read-out over its "Close" button); it closes after.
TEST_F(Batch, Done_Waits_In_Front_Of_Floating_Panels) {
  auto* Floating = Add<TNy_Panel>("Pnl_Cursors_Values", Window.get(), 300, 250, 300, 60);
  auto* Progress = Panels::Host_Control<TNy_Panel>("Pnl_Update_Files_Progress");
  ASSERT_NE(Progress, nullptr);
  auto Z = [this](TControl* C) {
    for (int i = 0; i < Window->ControlCount(); ++i)
      if (Window->Controls(i) == C) return i;
    return -1;
  };
  bool Seen_Done = false;
  Application->SetPumpHook([&](long) {
    if (Title->Caption() == "Done") {
      Seen_Done = true;
      Floating->SetVisible(true);
      Floating->BringToFront();
      EXPECT_GT(Z(Progress), Z(Floating)) << "the read-out over the Done panel";
      EXPECT_TRUE(Mouse_Is_Forced_In_A_Panel);
      EXPECT_EQ(Panel_In_Which_Mouse_Is_Forced, Progress);
      Exit_Panel = 2;
      return;
    }
    Panels::Host_Control<TEdit>("Edit_Src_Update_Files")->SetText(Dir);
    Panels::Host_Control<TEdit>("Edit_Dest_Update_Files")->SetText(Dir);
    Exit_Panel = 1;
  });
  RW_Settings::Select_Files_To_Update_And_Update();
  Application->SetPumpHook(nullptr);
  EXPECT_TRUE(Seen_Done);
  EXPECT_FALSE(Progress->Visible());
  EXPECT_EQ(Current_Open_Panel_Indice, 0);
  EXPECT_FALSE(Mouse_Is_Forced_In_A_Panel);
}

// A source directory that does not exist is refused with its message; cancel leaves.
TEST_F(Batch, Missing_Source_Is_Refused) {
  int Step = 0;
  Application->SetPumpHook([&](long) {
    if (++Step == 1) {
      Panels::Host_Control<TEdit>("Edit_Src_Update_Files")->SetText(Root + "/nowhere");
      Exit_Panel = 1;
    } else {
      Exit_Panel = 2;
    }
  });
  RW_Settings::Select_Files_To_Update_And_Update();
  Application->SetPumpHook(nullptr);
  ASSERT_EQ(1u, Messages.size());
  EXPECT_EQ("ERROR|The source directory does not exist|Please select a valid directory", Messages[0]);
  EXPECT_TRUE(Lines().empty());
}

}  // namespace

namespace {

using namespace Disk_Test;

class Batch_Files : public Batch {};

// Source = destination: each data file is rewritten in place, read back whole, and the
// outputs are never taken as new inputs.
TEST_F(Batch_Files, Same_Directory_Rewrites_Each_File_Once) {
  ASSERT_EQ(0, Write_Run_File());
  Write(Path("notes.txt"), "x");
  const std::vector<String> Before = Files();
  Run(Dir, Dir);
  const std::vector<String> Expected = {"Processing: run", "     Done successfully"};
  EXPECT_EQ(Expected, Lines());
  EXPECT_EQ(Before, Files());
  Data_Read_Directory = Dir;
  Last_Used_FileName = "run";
  EXPECT_EQ(0, Disk::Read_Measure(0));
  EXPECT_EQ(10, Block_Info[1].Nb_Profiles);
}

// A destination the writer cannot write (the files cannot be created there): each file
// is listed as failed and the walk goes on to the next, without a message waiting for
// its button at every file; the error log keeps what failed.
TEST_F(Batch_Files, Unwritable_Destination_Lists_Each_File_Failed_Without_A_Message) {
  ASSERT_EQ(0, Write_Run_File());
  Last_Used_FileName = "run2";
  ASSERT_EQ(0, Disk::Record_Measure());
  const String Dest = Root + "/out";
  ForceDirectories(Dest);
  Messages.clear();
  Log_Lines.clear();
  TSafe_File::Faults.Fail_Create = true;
  Run(Dir, Dest);
  TSafe_File::Faults = {};
  const std::vector<String> Expected = {"Processing: run", "Failed", "Processing: run2", "Failed"};
  EXPECT_EQ(Expected, Lines());
  EXPECT_EQ(std::vector<String>{}, Messages);
  EXPECT_EQ("Done", Title->Caption());
  for (const char* Name : {"run", "run2"})
    EXPECT_NE(std::find(Log_Lines.begin(), Log_Lines.end(),
                        "In Record_Measure: cannot create " + Dest + "/" + String(Name) + ".BDD"),
              Log_Lines.end())
        << Name;
}


}  // namespace

#include "files/File_Browse.h"
#include "platform/vcl/FileCtrl.h"

namespace {

using namespace Disk_Test;

// ---- file choice ----

class Get_File : public Batch {
 protected:
  void SetUp() override {
    Batch::SetUp();
    Add<TNy_Panel>("Pnl_GetFile", Window.get(), 0, 0, 600, 400);
    Caption = Add<TLabel>("Lbl_Pnl_GetFile", Window.get(), 0, 0, 200, 20);
    Playing = Add<TLabel>("Lbl_Cine_FileName", Window.get(), 0, 30, 200, 20);
    Add<TDirectoryListBox>("Directory_List", Window.get(), 0, 60, 200, 100);
    Files_Box = Add<TFileListBox>("Files_List", Window.get(), 200, 60, 200, 100);
    EXPECT_EQ(0, Write_Run_File());
    Data_Read_Directory = Dir;
    Last_Used_FileName = "before";
    CompPro_Mode = 0;
    Read_Only_Settings = false;
    Cine_Run_Mode = 3;
  }
  int Choose(const std::function<void()>& Operator) {
    Application->SetPumpHook([&](long) { Operator(); });
    const int R = RW_Settings::Select_File_To_Read();
    Application->SetPumpHook(nullptr);
    return R;
  }
  TLabel* Caption = nullptr;
  TLabel* Playing = nullptr;
  TFileListBox* Files_Box = nullptr;
};

// A data file chosen: playback starts on it.
TEST_F(Get_File, Data_File_Starts_Playback) {
  const int R = Choose([this] {
    Files_Box->SetFileName("run.BDD");
    RW_Settings::Accept_GetFile();
  });
  EXPECT_EQ(1, R);
  EXPECT_EQ("Get file", Caption->Caption());
  EXPECT_TRUE(Cine_Mode);
  EXPECT_EQ(12, Cine_Run_Mode & 15);
  EXPECT_EQ("Playing : run", Playing->Caption());
  EXPECT_EQ(2, Execution_Code);
  Cine_Mode = false;
}

// The branch of an accepted choice is the file's: a data file accepted after the
// preview of a beam-field file had put the beam-field mode in force is played.
TEST_F(Get_File, Data_File_Played_Whatever_Mode_An_Earlier_Preview_Left) {
  const int R = Choose([this] {
    Measured_Data = 6;  // left by the preview of a ".UFD" seen before
    Files_Box->SetFileName("run.BDD");
    RW_Settings::Accept_GetFile();
  });
  EXPECT_EQ(1, R);
  EXPECT_TRUE(Cine_Mode);
  EXPECT_TRUE(Messages.empty());
  Cine_Mode = false;
  Measured_Data = 0;
}

// Accept without a file keeps the panel open; cancel puts the name and directory back.
TEST_F(Get_File, Cancel_Restores_And_Accept_Needs_A_File) {
  int Step = 0;
  int Exit_After_Accept = -1;
  const int R = Choose([&] {
    if (++Step == 1) {
      RW_Settings::Accept_GetFile();  // nothing selected
      Exit_After_Accept = Exit_Panel;
    } else {
      RW_Settings::Cancel_GetFile();
    }
  });
  EXPECT_EQ(0, Exit_After_Accept);
  EXPECT_EQ(2, R);
  EXPECT_EQ("before", Last_Used_FileName);
  EXPECT_EQ(Dir, Data_Read_Directory);
  EXPECT_FALSE(Cine_Mode);
}

// Titles by purpose.
TEST_F(Get_File, Titles_By_Purpose) {
  CompPro_Mode = 1;
  Choose([] { RW_Settings::Cancel_GetFile(); });
  EXPECT_EQ("Get a comparaison file (*.CDP)", Caption->Caption());
  CompPro_Mode = 3;
  Choose([] { RW_Settings::Cancel_GetFile(); });
  EXPECT_EQ("Get a source file (*.BDD)", Caption->Caption());
  CompPro_Mode = 0;
}

// The panel's Cancel: during playback the simulated instrument's signature and the
// limits come back (a file replayed from an instrument keeps its signature); outside
// playback the state the opener pushed is recalled, which sets the limits up again; a
// comparison, or the beam-field tool that pushes nothing, keeps both.
TEST_F(Get_File, Cancel_Button_By_Mode) {
  struct TCase {
    const char* Name;
    bool Playing, Simulating;
    Integer CompPro, Measured;
    bool Simulated_Signature;
    int Limits, Depth_Change;
  };
  const TCase Cases[] = {
      {"playback in simulation", true, true, 0, 0, true, 1, 0},
      {"playback with an instrument", true, false, 0, 0, false, 1, 0},
      {"live data file", false, true, 0, 0, false, 1, -1},
      {"live settings import", false, false, 0, 0, false, 1, -1},
      {"beam-field recall", false, true, 0, 6, false, 0, 0},
      {"comparison in playback", true, true, 1, 0, false, 0, 0},
      {"comparison", false, true, 1, 0, false, 0, 0},
  };
  const bool Simul_Before = Simul;
  const Integer Model_Before = Kel_Model, Model_Simul_Before = Kel_Model_Simul;
  int Limits = 0;
  Services::Engine.Instal_Options = [&] { ++Limits; };
  const TPld_Signature_2032E File_Signature = Pld_Signature;  // "120A01x", the replayed file's
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Cine_Mode = C.Playing;
    Simul = C.Simulating;
    Kel_Model = 3000;
    Kel_Model_Simul = 5000;
    CompPro_Mode = C.CompPro;
    Measured_Data = C.Measured;
    Pld_Signature = File_Signature;
    Save_Kel_State_Counter = 0;
    Parameter::Save_Current_Kel_State();
    Limits = 0;
    Exit_Panel = 0;
    RW_Settings::Cancel_GetFile();
    EXPECT_EQ(2, Exit_Panel);
    // The simulated model 5000 carries the model code "14".
    EXPECT_EQ(C.Simulated_Signature ? "14" : "12", String(Pld_Signature.Pld_Version, 2));
    EXPECT_EQ(C.Limits, Limits);
    EXPECT_EQ(1 + C.Depth_Change, Save_Kel_State_Counter);
  }
  Save_Kel_State_Counter = 0;
  Cine_Mode = false;
  CompPro_Mode = 0;
  Measured_Data = 0;
  Simul = Simul_Before;
  Kel_Model = Model_Before;
  Kel_Model_Simul = Model_Simul_Before;
  Pld_Signature = File_Signature;
  Services::Engine.Instal_Options = [] {};
}

}  // namespace

#include <sys/resource.h>
#include <unistd.h>

#include "engine/execute.h"
#include "tests/files/kel2000_fixture.h"

namespace {

using namespace Disk_Test;

// The file choice for each of its five purposes, accepted with a file or cancelled:
// the title, the files listed, the result, the messages in order, the file played,
// and the saved-state stack (the opener pushed one entry when it had to).
struct TChoice_Case {
  const char* Name;
  Integer CompPro = 0;
  bool Settings = false;
  Integer Measured = 0;
  bool Playing = false;  // a file is being replayed when the panel opens
  Integer Model = 3000;  // the instrument in force
  const char* File = nullptr;  // accepted with this file; nullptr: cancelled
  const char* Title;
  const char* Mask;
  int Result;
  std::vector<String> Messages;
  const char* Name_After;  // Last_Used_FileName afterwards
  bool Cine_After;
  int Depth_Change;  // the stack, against its depth before the panel opened
  bool Usf_Init = false;
};

class Get_File_Purposes : public Get_File, public ::testing::WithParamInterface<TChoice_Case> {};

TEST_P(Get_File_Purposes, Choice) {
  const TChoice_Case& C = GetParam();
  Disk::Install_Read_Services();  // with the translation of the earlier program's files
  {
    // An archive of the earlier program too old to be read.
    using namespace Kel2000_Fixture;
    TTarn_Spec S = Single_Spec();
    S.Version = "3.02.0";
    S.Records = {Tarn_Record(Gates(20, 1), 100, 1)};
    const Bytes F = Build_Tarn(S);
    std::ofstream(Path("old.bdd"), std::ios::binary)
        .write(reinterpret_cast<const char*>(F.data()), static_cast<std::streamsize>(F.size()));
    Write(Path("junk.bdd"), "neither a recording nor anything else");
  }
  if (C.Playing) {
    Last_Used_FileName = "run";
    ASSERT_EQ(0, Disk::Read_Measure(0));
    Cine_Mode = true;
  }
  CompPro_Mode = C.CompPro;
  Read_Only_Settings = C.Settings;
  Measured_Data = C.Measured;
  Kel_Model = C.Model;
  Parameter::Save_Current_Kel_State();  // the entry beneath
  if (!C.Playing && (C.Settings || (C.CompPro == 0 && C.Measured != 6))) Parameter::Save_Current_Kel_State();
  const Integer Depth = Save_Kel_State_Counter;
  bool Usf_Init_Called = false;
  Execute::Links.Usf_Init = [&] {
    Usf_Init_Called = true;
    return 0;
  };
  Execution_Code = 0;
  const int R = Choose([&] {
    if (C.File) {
      Files_Box->SetFileName(C.File);
      RW_Settings::Accept_GetFile();
    } else {
      RW_Settings::Cancel_GetFile();
    }
  });
  EXPECT_EQ(C.Title, Caption->Caption());
  EXPECT_EQ(C.Mask, Files_Box->Mask());
  EXPECT_EQ(C.Result, R);
  EXPECT_EQ(C.Messages, Messages);
  EXPECT_EQ(C.Name_After, Last_Used_FileName);
  EXPECT_EQ(C.Cine_After, Cine_Mode);
  if (C.Cine_After && C.CompPro == 0) {
    EXPECT_EQ(12, Cine_Run_Mode & 15);
    EXPECT_EQ(String("Playing : ") + C.Name_After, Playing->Caption());
  }
  EXPECT_EQ(Depth + C.Depth_Change, Save_Kel_State_Counter);
  EXPECT_EQ(C.Usf_Init, Usf_Init_Called);
  if (C.CompPro == 0) { EXPECT_EQ(2, Execution_Code); }  // every path but a comparison's restarts
  Cine_Mode = false;
  Execute::Links.Usf_Init = nullptr;
  Save_Kel_State_Counter = 0;
}

// An earlier program's archive too large to translate in the memory there is: the
// translation says "Could not allocate memory", and that is all the operator is told
// (the -10 it answers is not taken for a file of another instrument). The address
// space is limited for the time of the choice; the archive is sparse.
TEST_F(Get_File, Earlier_File_Without_Memory_Says_Only_So) {
  Disk::Install_Read_Services();
  {
    using namespace Kel2000_Fixture;
    TTarn_Spec S = Single_Spec();
    S.Records = {Tarn_Record(Gates(20, 1), 100, 1)};
    const Bytes F = Build_Tarn(S);
    std::ofstream(Path("huge.bdd"), std::ios::binary)
        .write(reinterpret_cast<const char*>(F.data()), static_cast<std::streamsize>(F.size()));
    ASSERT_EQ(0, ::truncate(Path("huge.bdd").c_str(), 1LL << 31));  // 2 GiB, sparse
  }
  std::vector<String> Shown;
  Services::Info.Show_Info = [&](const String& T, const String& M1, const String& M2, const String&, const String&) {
    Shown.push_back(T + "|" + M1 + "|" + M2);
    return 1;
  };
  rlimit Before{};
  ASSERT_EQ(0, ::getrlimit(RLIMIT_AS, &Before));
  const int R = Choose([&] {
    Files_Box->SetFileName("huge.bdd");
    // Room for the program as it stands and a little more, not for the translation
    // (which reserves up to 64 MiB before its first record).
    long Pages = 0;
    std::ifstream("/proc/self/statm") >> Pages;
    rlimit Tight = Before;
    Tight.rlim_cur = static_cast<rlim_t>(Pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (32u << 20);
    ::setrlimit(RLIMIT_AS, &Tight);
    RW_Settings::Accept_GetFile();
  });
  ::setrlimit(RLIMIT_AS, &Before);
  EXPECT_EQ(1, R);
  EXPECT_EQ(std::vector<String>{"ERROR|Could not allocate memory|"}, Shown);
  EXPECT_FALSE(Cine_Mode);
}

const std::vector<String> No_Messages;
const String Too_Old = "ERROR|The Tarn data file is to old|Can not read it";
const String Other_Model = "ERROR|BDD file coming from a different type of instrument|Can not import the settings";

INSTANTIATE_TEST_SUITE_P(
    Purposes, Get_File_Purposes,
    ::testing::Values(
        // Data file: played; too old: the message, then as a cancel (the opener pops
        // its entry); cancelled: the panel's Cancel recalls the pushed entry and the
        // memory is set up again for acquiring.
        TChoice_Case{"data", 0, false, 0, false, 3000, "run.BDD", "Get file", "*.BDD;*.UFD", 1, No_Messages, "run", true, 0},
        TChoice_Case{"data_too_old", 0, false, 0, false, 3000, "old.bdd", "Get file", "*.BDD;*.UFD", 1, {Too_Old},
                     "before", false, 0},
        TChoice_Case{"data_cancel", 0, false, 0, false, 3000, nullptr, "Get file", "*.BDD;*.UFD", 2, No_Messages, "before",
                     false, -1},
        // During playback a cancel reads the played file again: playback goes on.
        TChoice_Case{"data_cancel_playing", 0, false, 0, true, 3000, nullptr, "Get file", "*.BDD;*.UFD", 2, No_Messages,
                     "run", true, 0},
        // Parameters only: taken, the opener keeps them; refused, the message and the
        // pushed state recalled (once, the name with it); cancelled, recalled.
        TChoice_Case{"settings", 0, true, 0, false, 3000, "run.BDD", "Read parameters from file", "*.BDD", 1,
                     No_Messages, "run", false, 0},
        TChoice_Case{"settings_other_model", 0, true, 0, false, 4000, "run.BDD", "Read parameters from file",
                     "*.BDD", 1,
                     {Other_Model}, "before", false, -1},
        // The earlier program's archive comes from another instrument (model 2000).
        TChoice_Case{"settings_earlier_program", 0, true, 0, false, 3000, "old.bdd", "Read parameters from file",
                     "*.BDD", 1, {Other_Model}, "before", false, -1},
        TChoice_Case{"settings_not_a_recording", 0, true, 0, false, 3000, "junk.bdd", "Read parameters from file",
                     "*.BDD", 1, {"ERROR|Can not import the settings|select an other file"}, "before", false, -1},
        TChoice_Case{"settings_cancel", 0, true, 0, false, 3000, nullptr, "Read parameters from file", "*.BDD", 2,
                     No_Messages, "before", false, -1},
        // Beam-field file cancelled: the tool starts again, nothing was pushed.
        TChoice_Case{"beam_field_cancel", 0, false, 6, false, 3000, nullptr, "Get file", "*.UFD", 2, No_Messages,
                     "before", false, 0, true},
        // Comparison file cancelled, and a data file chosen for a comparison curve: the
        // caller reads it.
        TChoice_Case{"comparison_cancel", 1, false, 0, false, 3000, nullptr, "Get a comparaison file (*.CDP)",
                     "*.CDP", 2, No_Messages, "before", false, 0},
        TChoice_Case{"comparison_source", 3, false, 0, false, 3000, "run.BDD", "Get a source file (*.BDD)", "*.BDD",
                     1, No_Messages, "run", false, 0}),
    [](const ::testing::TestParamInfo<TChoice_Case>& I) { return String(I.param.Name); });

}  // namespace

namespace {

// A batch over files of three versions of the format and a file that is no recording,
// into another directory and into the source directory itself: one "Processing:"
// line and its outcome per data file, in name order, "Done" at the end; every output
// is a current file that reads back with the same records.
TEST_F(Batch_Files, Files_Of_Three_Versions_Updated_Elsewhere_And_In_Place) {
  namespace B = Bdd_Fixture;
  struct TInput {
    const char* Base;
    B::TFile_Spec Spec;
  };
  std::vector<TInput> Inputs;
  {
    B::TFile_Spec V1 = B::First_Version_File("1.07.1");
    for (unsigned i = 0; i < 4; ++i) V1.Profiles.push_back(B::Velocity_Record(100, 10u * i, 1, 1));
    B::TFile_Spec V6;
    V6.Version = "6.07.2";
    V6.Model_Code = "13";
    V6.Blocks = V6.Tables = 10;
    V6.Depth = {B::Depth_Record(20, 1), B::Depth_Record(30, 2)};
    V6.Profiles = {B::Velocity_Record(20, 0, 1, 1), B::Velocity_Record(30, 0, 1, 2), B::Velocity_Record(20, 5, 1, 1)};
    B::TFile_Spec V7 = B::Current_File(1, "12", 5);
    Inputs = {{"a_first", V1}, {"b_six", V6}, {"c_current", V7}};
  }
  auto Put_Inputs = [&](const String& Where) {
    for (const TInput& I : Inputs) {
      const B::Bytes F = B::Build(I.Spec);
      std::ofstream(Where + "/" + I.Base + ".bdd", std::ios::binary)
          .write(reinterpret_cast<const char*>(F.data()), static_cast<std::streamsize>(F.size()));
    }
    Write(Where + "/notes.txt", "no recording");
  };
  const std::vector<String> Expected = {"Processing: a_first", "     Done successfully",  "Processing: b_six",
                                        "     Done successfully", "Processing: c_current", "     Done successfully"};
  auto Check_Outputs = [&](const String& Where) {
    for (const TInput& I : Inputs) {
      SCOPED_TRACE(I.Base);
      Data_Read_Directory = Where;
      Last_Used_FileName = I.Base;
      ASSERT_EQ(0, Disk::Read_Measure(0));
      EXPECT_EQ(Val_Version, 7021);
      B::Bytes Records;
      for (const B::Bytes& R : I.Spec.Profiles) Records.insert(Records.end(), R.begin(), R.end());
      EXPECT_EQ(B::Bytes(Ptr_Mem_Pro_Base, Ptr_Mem_Pro_Base + Records.size()), Records);
      // Written in the current format: the identifier of this version.
      std::ifstream In(ResolvePath(Where + "/" + I.Base + ".bdd"), std::ios::binary);
      char Id[14] = {};
      In.read(Id, 14);
      EXPECT_EQ(String(Id, 14), "BINORVAV7.02.1");
    }
  };
  const String Out = Root + "/updated";
  ASSERT_TRUE(ForceDirectories(Out));
  Put_Inputs(Dir);
  Run(Dir, Out);
  EXPECT_EQ(Expected, Lines());
  EXPECT_EQ("Done", Title->Caption());
  Check_Outputs(Out);

  // In place: each file rewritten once, the list taken before anything is written.
  const String Same = Root + "/same";
  ASSERT_TRUE(ForceDirectories(Same));
  Put_Inputs(Same);
  Log->Items()->Clear();
  Title->SetCaption("");
  Run(Same, Same);
  EXPECT_EQ(Expected, Lines());
  EXPECT_EQ("Done", Title->Caption());
  Check_Outputs(Same);
}

}  // namespace

namespace {

// The accept button, hidden when the panel opens, shows once the preview has taken
// the file chosen, and stays hidden, the panel waiting, while the file chosen is one
// the preview rejects.
TEST_F(Get_File, Accept_Shows_Once_The_Preview_Takes_The_File_Chosen) {
  auto* Accept = Add<TNy_Button>("Btn_Pnl_GetFile_Accept", Window.get(), 500, 370, 80, 25);
  Accept->SetVisible(false);
  Disk::Install_Read_Services();
  Write(Path("notes.BDD"), "not a recording");
  GetFile_Preview = false;
  int Step = 0;
  std::vector<bool> Shown;
  const int R = Choose([&] {
    ++Step;
    if (Step == 1 || Step == 3) {
      Shown.push_back(Accept->Visible());
      Files_Box->SetFileName(Step == 1 ? "notes.BDD" : "run.BDD");
      File_Browse::Files_List_Change(Files_Box);
    } else if (Step == 2 || Step == 4) {
      Shown.push_back(Accept->Visible());
    } else if (Step == 5) {
      RW_Settings::Accept_GetFile();
    }
  });
  EXPECT_EQ((std::vector<bool>{false, false, false, true}), Shown);
  EXPECT_EQ(1, R);
  Cine_Mode = false;
}

}  // namespace

namespace {

using namespace Disk_Test;

// Files named as data files that are not converted are named in the list, with why:
// a text file renamed ".BDD", an empty ".BDD", a raw-data file (not replayed, so not
// rewritten). Before, only the two good files were listed and the others passed over
// in silence. Other files (the text exports) are not data files and stay unlisted.
TEST_F(Batch_Files, Files_Not_Converted_Are_Named_With_Why) {
  namespace B = Bdd_Fixture;
  const String Src = Root + "/src", Out = Root + "/out";
  ASSERT_TRUE(ForceDirectories(Src));
  ASSERT_TRUE(ForceDirectories(Out));
  auto Put = [&](const String& Name, const B::Bytes& F) {
    std::ofstream(Src + "/" + Name, std::ios::binary)
        .write(reinterpret_cast<const char*>(F.data()), static_cast<std::streamsize>(F.size()));
  };
  Put("a_good.BDD", B::Build(B::Current_File(1, "12", 4)));
  Put("b_good.bdd", B::Build(B::Current_File(1, "12", 3)));
  B::TFile_Spec Raw = B::Current_File(1, "12", 2);
  Raw.Type = "BIQORVA";
  Put("c_raw.BDD", B::Build(Raw));
  Put("d_empty.BDD", {});
  Write(Src + "/e_text.BDD", "Velocity profiles\r\n1 2 3\r\n");
  Write(Src + "/f_notes.ADD", "a text export");
  Run(Src, Out);
  const std::vector<String> Expected = {
      "Processing: a_good",        "     Done successfully",
      "Processing: b_good",        "     Done successfully",
      "Processing: c_raw",         "     Failed: raw data (IQ) files are not converted",
      "Not converted: d_empty.BDD", "     The file is empty",
      "Not converted: e_text.BDD",  "     Not a data file of this program"};
  EXPECT_EQ(Expected, Lines());
  EXPECT_EQ("Done", Title->Caption());
}

}  // namespace
