// The operator window's File menu, recorder review (two-cursor bar, block and channel
// choosers, history unit) and the store panel's buttons.
#include "window/orva_main_files.h"

#include <algorithm>
#include <functional>

#include "engine/Kel_Init.h"
#include "engine/Run_Applic.h"
#include "files/RW_Settings.h"
#include "pack/Ny_Browse.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Sliding_Bar.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Uti.h"
#include "window/Affi_Kel.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace Orva_Main_Files {

std::function<bool(TNy_Browse* Browser)> Run_Browser = [](TNy_Browse* Browser) {
  if (!Browser) return false;
  Browser->Open_Fiche_Browse();
  return !Browser->Canceled();
};

String Store_Filter() {
  if (CompPro_Mode & 1) return "(*.CDP)|*.CDP|";
  if (Measured_Data == 6) return "(*.UFD)|*.UFD|  (*.*)|*.*";
  return "(*.BDD)|*.BDD|  (*.*)|*.*";
}

namespace {

template <class T>
T* Ctl(const char* Name) {
  return Panels::Host_Control<T>(Name);
}

void Back_Off(TObject* Sender) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
}

// The record after P in block No_Block, walked on a private cursor (the review's
// profile counters stay on the cursor's record); nullptr at the block's end.
std::uint8_t* Next_In_Block(std::uint8_t* P) {
  Uti::TMem_Cursor C{P, No_Block, No_Profile, No_Profile_In_Block, true};
  Uti::Point_To_Next_Profile_In_Block(C, 1);
  return C.Ptr != nullptr && C.Ptr > P ? C.Ptr : nullptr;
}

// Draws every record from Ptr_Mem_Pro on that shares the time stamp of Ref (the
// channels of one simultaneous acquisition), never past the block's records.
void Draw_Group(const std::uint8_t* Ref) {
  const double S = Uti::Read_Time_Stamp(Ref);
  std::uint8_t* P = Ptr_Mem_Pro;
  const int Nb = std::max<int>(Block_Info[static_cast<std::size_t>(No_Block)].Nb_Profiles, 1);
  for (int n = 0; n < Nb && P != nullptr && Uti::Read_Time_Stamp(P) == S; ++n) {
    const int Ch = Uti::Get_No_Channel_In_Profile(P);
    if (Ch <= 0) break;
    Current_Channel = Ch;
    Kel_Init::Mpx_Orva_Update(4);
    Run_Applic::Show_Orva_Curve(P, Current_Channel);
    P = Next_In_Block(P);
  }
}

// A review cursor moved (1 or 2): the cursors stay 20 thousandths apart, the moved
// one is pointed at its record, the marks follow and the record is drawn.
void Cursor_Moved(TObject* Sender, int K) {
  auto* Bar = dynamic_cast<TNy_Sliding_Bar*>(Sender);
  if (!Bar) Bar = Ctl<TNy_Sliding_Bar>("Slide_Bar_Pnl_Recorder");
  if (!Bar || No_Block < 1 || static_cast<std::size_t>(No_Block) >= Block_Info.size() ||
      Block_Info[static_cast<std::size_t>(No_Block)].Start_Address == nullptr)
    return;
  const int P1 = Bar->Cursor1_Position(), P2 = Bar->Cursor2_Position();
  if (K == 1 && P1 > P2 - 20) Bar->SetCursor1_Position(std::max(0, P2 - 20));
  if (K == 2 && P2 < P1 + 20) Bar->SetCursor2_Position(std::min(1000, P1 + 20));
  const int Pos = K == 1 ? Bar->Cursor1_Position() : Bar->Cursor2_Position();
  std::uint8_t*& Ptr_Cursor = K == 1 ? Ptr_Mem_Pro_Cursor1 : Ptr_Mem_Pro_Cursor2;
  Integer& N_Cursor = K == 1 ? No_Profile_In_Block_Cursor1 : No_Profile_In_Block_Cursor2;
  int N = N_Cursor;
  if (Uti::Mpx_Simultaneous()) {
    Current_Channel = Mpx_First_Channel;
    if (Uti::Point_A_Profile_In_Block_For_Channel(No_Block, Current_Channel, Pos, Ptr_Cursor, N) != 0) return;
    N_Cursor = N;
    RW_Settings::Update_Marking_Profiles(Ptr_Mem_Pro_Cursor1, Ptr_Mem_Pro_Cursor2);
    if (K == 2) Pause = No_Profile;
    Draw_Group(Ptr_Cursor);
  } else {
    const bool Group = Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1;
    const int Channel = Group ? ((Current_Channel - 1) & ~3) + 1 : Current_Channel;
    if (Uti::Point_A_Profile_In_Block_For_Channel(No_Block, Channel, Pos, Ptr_Cursor, N) != 0) return;
    N_Cursor = N;
    RW_Settings::Update_Marking_Profiles(Ptr_Mem_Pro_Cursor1, Ptr_Mem_Pro_Cursor2);
    if (Group) {
      const int G = std::clamp<int>(Current_Group, 1, 4);
      const int Members = (KEL5000_Group_Mode[static_cast<std::size_t>(G)] & 3) + 1;
      std::uint8_t* P = Ptr_Cursor;
      for (int m = 0; m < Members && P != nullptr; ++m) {
        Run_Applic::Show_Orva_Curve(P, Current_Channel + m);
        P = Next_In_Block(P);
      }
    } else {
      Run_Applic::Show_Orva_Curve(Ptr_Cursor, Current_Channel);
    }
    Pause = No_Profile;
  }
  RW_Settings::Update_Text_Cursor_Sliding_Bar();
}

// The review bar set up again for No_Block and Current_Channel; its last record shown.
void Review_Block() {
  RW_Settings::Ini_Cursor_Sliding_Bar(No_Block, Current_Channel);
  RW_Settings::Update_Text_Cursor_Sliding_Bar();
  if (Ptr_Mem_Pro) Run_Applic::Show_Orva_Curve(Ptr_Mem_Pro, Current_Channel);
  Pause = No_Profile;
}

void Combo_Show_BlockChange(TObject* Sender) {
  auto* Combo = dynamic_cast<TComboBox*>(Sender);
  if (!Combo || Combo->ItemIndex() < 0) return;
  No_Block = Combo->ItemIndex() + 1;
  if (auto* Ch = Ctl<TComboBox>("Combo_Mpx_Show_Channel")) {
    Uti::Ini_Combox_Channel(No_Block, Ch);
    if (Ch->Items()->Count() > 0) {
      Ch->SetItemIndex(0);
      Current_Channel = StrToIntDef(Ch->Items()->Strings(0), Current_Channel);
    }
  }
  Review_Block();
}

void Combo_Mpx_Show_ChannelChange(TObject* Sender) {
  auto* Combo = dynamic_cast<TComboBox*>(Sender);
  if (!Combo || Combo->ItemIndex() < 0) return;
  Current_Channel = StrToIntDef(Combo->Items()->Strings(Combo->ItemIndex()), Current_Channel);
  Kel_Init::Mpx_Orva_Update(3);
  Review_Block();
}

void History_Unit(int Unit) {
  Profile_Previsu_Unit = Unit;
  if (auto* B = Ctl<TNy_Button>("Btn_Recorder_History_Unit_pro")) B->SetStatus(Unit == 0 ? Btn_On : Btn_Off);
  if (auto* B = Ctl<TNy_Button>("Btn_Recorder_History_Unit_sec")) B->SetStatus(Unit == 1 ? Btn_On : Btn_Off);
  RW_Settings::Update_Text_Cursor_Sliding_Bar();
}

// An ASCII option of the store panel, mirrored on the trigger panel's button.
void Ascii_Option(TObject* Sender, int Bit_No, const char* Twin) {
  auto* B = dynamic_cast<TNy_Button*>(Sender);
  if (!B) return;
  const bool On = B->Status() == Btn_On;
  if (On)
    Record_Format |= Integer{1} << Bit_No;
  else
    Record_Format &= ~(Integer{1} << Bit_No);
  if (auto* T = Ctl<TNy_Button>(Twin)) T->SetStatus(On ? Btn_On : Btn_Off);
  Affi_Kel::Update_Button_Value();
}

// A File-menu command: the button goes back to off and the command is posted.
void File_Command(TObject* Sender, Integer Code) {
  Back_Off(Sender);
  Post_Command(Code);
}

// The store panel's "Browse": the browser starts in the write directory with the
// current name selected; a directory chosen there (its case kept) becomes the write
// directory, and a file chosen there, without its extension, the name.
void Browse_Store_Target(TObject* Sender) {
  Back_Off(Sender);
  auto* Browser = dynamic_cast<TNy_Browse*>(Sender);
  if (!Browser) Browser = Ctl<TNy_Browse>("Btn_Browse_RecordFile");
  if (!Browser) return;
  TNy_Panel* Holder = Mouse_Is_Forced_In_A_Panel ? Panel_In_Which_Mouse_Is_Forced : nullptr;
  if (Holder) Panels::Free_Mouse_From_Panel();
  if (auto* E = Ctl<TEdit>("Edit_Write_Dir_2")) Data_Write_Directory = E->Text();
  if (auto* E = Ctl<TEdit>("Edit_Filename_Save")) Last_Used_FileName = E->Text();
  Browser->SetSelected_Directory(Data_Write_Directory);
  // The file the store would write, by its name on disk, is the one selected.
  const String On_Disk = ResolvePath(IncludeTrailingPathDelimiter(ToNativePath(Data_Write_Directory)) +
                                     RW_Settings::Store_File_Name(Last_Used_FileName));
  Browser->SetSelected_File(FileExists(On_Disk) ? ExtractFileName(On_Disk) : Last_Used_FileName);
  Browser->SetFilterType(Store_Filter());
  if (Run_Browser(Browser)) {
    String Dir = Browser->Selected_Directory();
    while (Dir.size() > 1 && (Dir.back() == '/' || Dir.back() == '\\')) Dir.pop_back();
    if (!Dir.empty()) Data_Write_Directory = Dir;
    String File = Browser->Selected_File();
    const std::size_t Dot = File.rfind('.');
    if (Dot != String::npos && Dot > 0) File.resize(Dot);
    if (!File.empty()) Last_Used_FileName = File;  // only a directory chosen: the name typed stays
    if (auto* E = Ctl<TEdit>("Edit_Write_Dir_2")) E->SetText(Data_Write_Directory);
    if (auto* E = Ctl<TEdit>("Edit_Filename_Save")) E->SetText(Last_Used_FileName);
  }
  if (Holder) Panels::Force_Mouse_In_Panel(Holder);
}

}  // namespace

void Register_Handlers(TFormBindings& B) {
  auto On = [&B](const String& Name, void (*Handler)(TObject*)) { B.RegisterHandler(Name, TNotifyEvent(Handler)); };
  On("Slide_Bar_Pnl_Recorder_Cursor1_Movement", [](TObject* S) { Cursor_Moved(S, 1); });
  On("Slide_Bar_Pnl_Recorder_Cursor2_Movement", [](TObject* S) { Cursor_Moved(S, 2); });
  On("Combo_Show_BlockChange", Combo_Show_BlockChange);
  On("Combo_Mpx_Show_ChannelChange", Combo_Mpx_Show_ChannelChange);
  On("Btn_Recorder_History_Unit_proChange_State", [](TObject* S) {
    Back_Off(S);
    History_Unit(0);
  });
  On("Btn_Recorder_History_Unit_secChange_State", [](TObject* S) {
    Back_Off(S);
    History_Unit(1);
  });
  On("Btn_Pnl_Store_AcceptChange_State", [](TObject*) { RW_Settings::Do_Store(); });
  On("Btn_Pnl_Store_CancelChange_State", [](TObject*) { RW_Settings::Cancel_Store(); });
  On("Btn_Pnl_GetFile_AcceptChange_State", [](TObject*) { RW_Settings::Accept_GetFile(); });
  On("Btn_Pnl_GetFile_CancelChange_State", [](TObject*) { RW_Settings::Cancel_GetFile(); });
  On("Btn_Ascii_Record_AllChange_State", [](TObject* S) { Ascii_Option(S, 1, "Btn_Trig_Ascii_Record_All"); });
  On("Btn_Get_FileChange_State", [](TObject* S) { File_Command(S, 12); });
  On("Btn_Update_FilesChange_State", [](TObject* S) { File_Command(S, 13); });
  On("Btn_Extract_From_File_DataChange_State", [](TObject* S) { File_Command(S, 14); });
  On("Btn_Extract_From_File_TBPChange_State", [](TObject* S) {
    Extract_Flt_Flag |= Integer{16};  // the extraction writes the profile times
    File_Command(S, 14);
  });
  On("Btn_Store_AsChange_State", [](TObject* S) { File_Command(S, 15); });
  On("Btn_Browse_RecordFileCLick", Browse_Store_Target);
  On("Btn_Ascii_Record_StatisticChange_State",
     [](TObject* S) { Ascii_Option(S, 2, "Btn_Trig_Ascii_Record_Statistic"); });
}

}  // namespace Orva_Main_Files
