// Kel_Init: multiplexer channel switching (Mpx_Orva_Update).
//
// The multiplexer measures the included channels in turn (sequential: Mpx_Nb_Profiles
// profiles of a channel, then the next) or, on model 4000, all at once (simultaneous:
// one record per channel and emission period). Every switch goes through
// Mpx_Orva_Update, which makes Current_Channel the working channel.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/Engine_Services.h"
#include "engine/Kel_Init.h"
#include "engine/Kel_Init_Graph.h"
#include "engine/Mpx_Recovery.h"
#include "engine/Run_Applic.h"
#include "engine/Run_Applic_Uti_Step.h"
#include "engine/Window_Controls.h"
#include "engine/execute.h"
#include "instrument/Analog.h"
#include "instrument/FTDI_USB.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Timer.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Compute.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace Kel_Init {

using namespace Orva_Data;

namespace {

using Window_Controls::Clear_Command;
using Window_Controls::Recorder_Panel;
using Window_Controls::Write_Caption;

bool Model_3000() { return Kel_Model == 3000 || Kel_Model == 3010; }

bool Trigger_On() { return (Trigger_Mode & 2) != 0; }

// Channels a multiplexer may include on this model.
int Last_Mpx_Channel() { return Kel_Model == 5000 ? 16 : 10; }

// ---- start of multiplexing ----

void Copy_First_Channel_Profile_Count() {
  if (Kel_Model != 5000 || (Mpx5000_Mode_1 & (1 << 20)) != 0) return;
  const Integer N = Parameter::Read_Para_Slot(Mpx_First_Channel, 51);
  for (int Ch = 1; Ch <= std::min<int>(16, Nb_Max_Channels); ++Ch) {
    if ((static_cast<std::uint32_t>(Mpx5000_Mode_1) >> (Ch - 1) & 1u) == 0) continue;
    const std::size_t At = static_cast<std::size_t>(Ch - 1) * Para_Block_Size + 51;
    if (At < Channels_Para_Fct.size()) Channels_Para_Fct[At] = N;
  }
}

// Bytes of one sequence (sequential) or of one profile set (simultaneous), 64 bits.
// Each included channel's set is derived and kept in its block before its record
// size is taken, as the switch to that channel derives it: a block kept underived (a
// channel never measured on, or one in assisted mode whose gates follow the depth)
// would size the memory, and fill the instrument's tables, for records of another
// length than those the channel then delivers.
struct TSequence_Size {
  std::int64_t Bytes = 0;        // of one sequence, or of one profile set
  std::int64_t One_Of_Each = 0;  // one record of each included channel
  std::int64_t Pre_Trigger = 0;  // the first channel's records before the trigger
};
// Channel Ch's set derived, kept in its block and loaded: the length of its records.
std::int64_t Derived_Record_Length(int Ch) {
  Parameter::Read_Para_Fct(Channels_Para_Fct, Ch);
  Velocity_Outside_Viz();
  Parameter::Compute_Para();
  Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
  Nbytes_By_Profile = Uti::Fixe_Nb_Bytes_By_Profile();
  return std::max(Nbytes_By_Profile, 0);
}

TSequence_Size Sequence_Bytes(bool Simultaneous) {
  TSequence_Size S;
  std::int64_t& K = S.Bytes;
  for (int Ch = 1; Ch <= std::min<int>(Last_Mpx_Channel(), Nb_Max_Channels); ++Ch) {
    if (!Uti::Channel_Is_Included(Ch)) continue;
    const std::int64_t L = Derived_Record_Length(Ch);
    S.One_Of_Each += L;
    if (Simultaneous) {
      K += L;
    } else {
      K += std::int64_t{std::max<Integer>(Mpx_Nb_Profiles, 0)} * L;
      if (Ch == Mpx_First_Channel && Trigger_On())
        S.Pre_Trigger = std::int64_t{std::max<Integer>(Pre_Trigger_Nb_Profiles, 0)} * L;
    }
  }
  K += S.Pre_Trigger;
  return S;
}

// What the operator can lower for a sequential memory of Room bytes at most, in the
// multiplexer panel's words: the repeats of the sequence while one sequence fits,
// else the profiles of each channel; nothing when not even one record of each fits.
String Room_Advice(const TSequence_Size& S, std::int64_t Room) {
  if (S.Bytes > 0 && Room / S.Bytes >= 1)
    return "Repeat the acquisition sequence at most " + IntToStr(Room / S.Bytes) + " times";
  if (S.One_Of_Each > 0 && Room > S.Pre_Trigger && (Room - S.Pre_Trigger) / S.One_Of_Each >= 1)
    return "Acquire at most " + IntToStr((Room - S.Pre_Trigger) / S.One_Of_Each) + " Profiles on each channel";
  return "";
}

// Simultaneous multiplexing: the counts made whole profile sets of U channels; the
// block size in bytes.
std::int64_t Simultaneous_Block(std::int64_t K, Integer U) {
  if (Trigger_On()) {
    if (Trigger_Nb_Profiles % U != 0 || Trigger_Nb_Profiles < U) {
      // Whole sets; a count below one set is raised to one set.
      Trigger_Nb_Profiles = std::max<Integer>(Trigger_Nb_Profiles / U * U, U);
      Services::Info.Show_Info("Warning", "The number of recorded profiles " + IntToStr(Trigger_Nb_Profiles),
                               "in Trigger mode has been udpated", "", "Continue");
    }
    // The count is a channel setting: every included channel keeps the corrected one.
    for (int Ch = 1; Ch <= std::min<int>(Last_Mpx_Channel(), Nb_Max_Channels); ++Ch) {
      const std::size_t At = static_cast<std::size_t>(Ch - 1) * Para_Block_Size + 48;
      if (Uti::Channel_Is_Included(Ch) && At < Channels_Para_Fct.size()) Channels_Para_Fct[At] = Trigger_Nb_Profiles;
    }
    return std::int64_t{Trigger_Nb_Profiles / U} * K;
  }
  if (Nb_Profiles_Max_In_Block % U != 0) {
    Integer N = (Nb_Profiles_Max_In_Block / U + 1) * U;
    if (N > Nb_Profiles_Max) N -= U;
    Nb_Profiles_Max_In_Block = std::max<Integer>(N, U);
    Tell_Recorded_Profiles_Updated(Nb_Profiles_Max_In_Block);
  }
  return std::int64_t{Nb_Profiles_Max_In_Block / U} * K;
}

// The multiplexer's start: its first channel, the recording memory sized for its
// sequences (or simultaneous sets), block 1 laid out. False (message shown) when the
// memory cannot be reserved.
bool Start_Multiplexing() {
  Mpx_First_Channel = Uti::Get_First_Mpx_Channel();
  Copy_First_Channel_Profile_Count();
  if (!Cine_Mode && Model_3000() && !Simul) Analog::Fill_RAM_TGC_All_Channels();
  if (Cine_Mode) return true;

  const bool Sim = Uti::Mpx_Simultaneous();
  // The sizing loads every included channel's block; a refused start leaves the
  // current channel's variables as they were.
  std::vector<Integer> Current(Para_Block_Size, 0);
  Parameter::Write_Para_Fct(Current, 1);
  const Integer Current_Nbytes = Nbytes_By_Profile;
  const TSequence_Size Size = Sequence_Bytes(Sim);
  const std::int64_t K = Size.Bytes;
  Window_Controls::Show("Img_Skip_Profiles_Flag", false);
  std::int64_t N = 0, Block = 0;
  if (Sim) {
    const Integer U = std::max<Integer>(Mpx_Nb_Used_Channels, 1);
    Mpx_Som_Nbytes_By_Profile = K;
    N = std::int64_t{std::max<Integer>(Nb_Profiles_Max, 0) / U} * K;
    Block = Simultaneous_Block(K, U);
    if ((Skip_Profiles & 1) != 0) Skip_Profiles_Cnt = (Skip_Profiles >> 1) * U;
  } else {
    N = std::int64_t{std::max<Integer>(Mpx_Nb_Sequences, 0)} * K;
    Block = K;
    if ((Skip_Profiles & 1) != 0) Skip_Profiles_Cnt = Skip_Profiles >> 1;
  }
  Window_Controls::Show("Img_Skip_Profiles_Flag", (Skip_Profiles & 1) != 0 && (Skip_Profiles >> 1) != 0);

  // A set-up without records (no layout, no sequence) cannot be recorded either. A
  // memory beyond what can be reserved is not tried: the area in use stays as it is,
  // and the operator is told what to lower, and to how much.
  const std::int64_t Room = Uti::Profile_Memory_Room();
  if (K <= 0 || N <= 0 || N > Room || Uti::Allocate_memory(N) != 0) {
    Services::Info.Err_Log(0, "In Mpx_Orva_Update: the recording memory of " + IntToStr(N) +
                                  " bytes cannot be reserved (" + IntToStr(Room) + " bytes can)");
    const bool Too_Large = !Sim && K > 0 && N > Room;
    Services::Info.Show_Info("ERROR", "Could not allocate memory", Too_Large ? Room_Advice(Size, Room) : String(), "",
                             "Continue");
    Parameter::Read_Para_Fct(Current, 1);
    Nbytes_By_Profile = Current_Nbytes;
    if (Ptr_Mem_Pro_Base == nullptr) {
      // The earlier area is gone with the attempt: nothing may point into it, and
      // nothing is acquired until the next command sets the memory up again.
      Ptr_Mem_Pro = nullptr;
      Block_Info[1].Start_Address = Block_Info[1].End_Address = nullptr;
      Block_Info[2].Start_Address = nullptr;
      Pause = -1;
    }
    return false;
  }
  const std::int64_t Area = (Ptr_Mem_Pro_Max - Ptr_Mem_Pro_Base) + 1;
  Block = std::clamp<std::int64_t>(Block, 1, Area);
  TBlock_Info& B1 = Block_Info[1];
  B1.Start_Address = Ptr_Mem_Pro_Base;
  B1.End_Address = Ptr_Mem_Pro_Base + (Block - 1);
  B1.No_Start_Profile = 1;
  B1.Nb_Profiles = 0;
  Block_Info[2].Start_Address = nullptr;
  Current_Channel = Mpx_First_Channel;
  return true;
}

// Block 1 laid out again from the area's start over Bytes (no more than the area), the
// blocks after it free.
void Block_1_Again(std::int64_t Bytes) {
  if (Ptr_Mem_Pro_Base == nullptr || Ptr_Mem_Pro_Max < Ptr_Mem_Pro_Base || Bytes <= 0) return;
  const std::int64_t Area = (Ptr_Mem_Pro_Max - Ptr_Mem_Pro_Base) + 1;
  TBlock_Info& B1 = Block_Info[1];
  B1.Start_Address = Ptr_Mem_Pro_Base;
  B1.End_Address = Ptr_Mem_Pro_Base + (std::min(Bytes, Area) - 1);
  B1.No_Start_Profile = 1;
  B1.Nb_Profiles = 0;
  Block_Info[2].Start_Address = nullptr;
}

// A recording starts again from block 1 (the counters go back to the start of the
// memory, Restart_Counters): sequential blocks close on the
// records their sequence wrote, so the block 1 an earlier sequence left may be short
// of a sequence; it is a whole sequence again, and the blocks after it are free.
void Sequence_Block_1_Again() {
  if (Cine_Mode || Uti::Mpx_Simultaneous() || Ptr_Mem_Pro_Base == nullptr) return;
  Block_1_Again(Sequence_Bytes(false).Bytes);
}

// A simultaneous recording starts again from block 1 with the block the multiplexer's
// start laid out, of the profile sets it is set to record: a recovery while the sets
// were acquired live closed block 1 on its records and went on in a block after it.
void Simultaneous_Block_1_Again() {
  if (Cine_Mode || !Uti::Mpx_Simultaneous() || Trigger_On()) return;
  const Integer U = std::max<Integer>(Mpx_Nb_Used_Channels, 1);
  Block_1_Again(std::int64_t{std::max<Integer>(Nb_Profiles_Max_In_Block, 0) / U} * Mpx_Som_Nbytes_By_Profile);
}

}  // namespace

namespace {

// One channel's run in a sequential sequence: its profiles and their record length.
struct TRun {
  int Channel = 0;
  std::int64_t Count = 0;
  std::int64_t Length = 0;
};

// The runs of a sequence from Channel's to the sequence's end (the channels after it,
// up to the first channel), each channel's set derived; the current variables are left
// as they were. None for no such channel.
std::vector<TRun> Sequence_Runs_From(int Channel) {
  std::vector<TRun> Runs;
  const int First = Uti::Get_First_Mpx_Channel();
  if (Channel < 1 || Channel > Parameter::Nb_Channel_Blocks()) return Runs;
  // The derivation loads each channel's set: the current variables come back.
  std::vector<Integer> Current(Para_Block_Size, 0);
  Parameter::Write_Para_Fct(Current, 1);
  const Integer Current_Nbytes = Nbytes_By_Profile;
  int Ch = Channel;
  for (int n = 0; n < Last_Mpx_Channel(); ++n) {  // one turn of the sequence at most
    if (Ch < 1 || Ch > Parameter::Nb_Channel_Blocks()) break;
    const std::int64_t L = Derived_Record_Length(Ch);
    Runs.push_back({Ch, std::max<Integer>(Mpx_Nb_Profiles, 0), L});
    Ch = Uti::Get_Next_Mpx_Channel(Ch);
    if (Ch == First || Ch == Channel) break;
  }
  // The set in use comes back with what is derived from it: the read size of the
  // instrument's profiles and the velocity scales, which the derivation of the last
  // channel of the turn left behind (the next read took that channel's profile size).
  Parameter::Read_Para_Fct(Current, 1);
  Parameter::Compute_Para();
  Uti::Fixe_Nb_Bytes_By_Profile();
  Nbytes_By_Profile = Current_Nbytes;
  return Runs;
}

std::int64_t Bytes_Of(const std::vector<TRun>& Runs) {
  std::int64_t Bytes = 0;
  for (const TRun& R : Runs) Bytes += R.Count * R.Length;
  return Bytes;
}

// "channel 3" or "channels 3, 4, 6".
String Channel_List(const std::vector<int>& Channels) {
  String S = Channels.size() > 1 ? "channels " : "channel ";
  for (std::size_t i = 0; i < Channels.size(); ++i) S += (i > 0 ? ", " : "") + IntToStr(Channels[i]);
  return S;
}

}  // namespace

std::int64_t Mpx_Sequence_Bytes_From(int Channel) { return Bytes_Of(Sequence_Runs_From(Channel)); }

std::int64_t Mpx_Recording_Bytes_From(int Sequence, int Channel) {
  const std::int64_t Later = std::max<std::int64_t>(std::int64_t{Mpx_Nb_Sequences} - std::max(Sequence, 1), 0);
  const std::int64_t Rest = Mpx_Sequence_Bytes_From(Channel);
  return Later > 0 ? Rest + Later * Mpx_Sequence_Bytes_From(Uti::Get_First_Mpx_Channel()) : Rest;
}

String Mpx_Incomplete_Sequences(int Sequence, int Channel, std::int64_t Room) {
  const std::vector<TRun> Rest = Sequence_Runs_From(Channel);
  const std::vector<TRun> Whole = Sequence_Runs_From(Uti::Get_First_Mpx_Channel());
  String Text;
  const auto Add = [&Text](const String& Part) { Text += (Text.empty() ? "" : "; ") + Part; };
  for (int s = std::max(Sequence, 1); s <= Mpx_Nb_Sequences; ++s) {
    const bool Goes_On = s == Sequence;  // from Channel's run on
    String Short;
    std::vector<int> Empty;
    bool Held = false;  // a record of the sequence is held
    for (const TRun& R : Goes_On ? Rest : Whole) {
      const std::int64_t Fit = R.Length > 0 ? std::min(R.Count, std::max<std::int64_t>(Room, 0) / R.Length) : 0;
      Room -= Fit * R.Length;
      if (Fit > 0) Held = true;
      if (Fit == R.Count) continue;
      if (Fit == 0) {
        Empty.push_back(R.Channel);
        continue;
      }
      Short += (Short.empty() ? "" : ", ") + String("channel ") + IntToStr(R.Channel) + " " + IntToStr(Fit) + " of " +
               IntToStr(R.Count) + " profiles";
    }
    if (!Goes_On && !Held && !Empty.empty()) {
      // Not one record of a whole sequence: none of the later ones either (the room
      // left only shrinks), however much room is left short of a record.
      Add(s == Mpx_Nb_Sequences ? "sequence " + IntToStr(s) + " none"
                                : "sequences " + IntToStr(s) + " to " + IntToStr(Mpx_Nb_Sequences) + " none");
      break;
    }
    if (Short.empty() && Empty.empty()) continue;
    if (!Empty.empty()) Short += (Short.empty() ? "" : ", ") + Channel_List(Empty) + " none";
    Add("sequence " + IntToStr(s) + ": " + Short);
  }
  return Text;
}

namespace {

// ---- plots and the channel strip ----

void Channel_Strip() {
  Write_Caption("Lbl_Profile_No", "Profile : " + IntToStr(No_Profile));
  Write_Caption("Lbl_Block_No", "Block : " + IntToStr(No_Block));
  auto* Lbl_Channel = dynamic_cast<TLabel*>(Window_Controls::Find("Lbl_Channel"));
  if (Lbl_Channel != nullptr) Lbl_Channel->SetCaption("CH: ");
  for (int i = 1; i <= 16; ++i)
    if (Lbl_Chan_No[static_cast<std::size_t>(i)] != nullptr) Lbl_Chan_No[static_cast<std::size_t>(i)]->SetVisible(false);
  Compo_Left = Lbl_Channel != nullptr ? Lbl_Channel->Left() + Lbl_Channel->Width() + 2 : 2;
  // Label n shows channel Ch: its number on the channel's colour, as the status bar's
  // refresh shows it, in a text colour that reads on it.
  auto Show_Label = [](int n, int Ch) {
    TLabel* L = Lbl_Chan_No[static_cast<std::size_t>(n)];
    if (L == nullptr) return;
    L->SetCaption(IntToStr(Ch));
    L->SetLeft(Compo_Left);
    if (Ch >= 1 && Ch < static_cast<int>(Color_Channel.size())) {
      const auto Colour = static_cast<TColor>(Color_Channel[static_cast<std::size_t>(Ch)]);
      L->SetColor(Colour);
      L->Font()->SetColor(Ny_Readable_Caption_Color(Colour));
    }
    L->SetVisible(true);
    Compo_Left += L->Width() + 6;
  };
  if (Kel_Model == 4000) {
    // Simultaneous multiplexing acquires every included channel at once: all of them
    // are shown.
    if (Uti::Mpx_Simultaneous()) {
      for (int i = 1; i <= 4; ++i)
        if ((Mpx_Mode & (1 << (3 + i))) != 0) Show_Label(i, i);
      return;
    }
  }
  // Model 4000 names its channel 10, which holds the 2D/3D parameters; models 3000
  // and 3010 (and the 2000 replayed) name their multi-dimensional mode; model 5000
  // shows its channel.
  if (Kel_Model == 4000 && Current_Channel == 10) {
    if (Lbl_Channel != nullptr) Lbl_Channel->SetCaption("2D/3D");
    return;
  }
  if (Kel_Model != 4000 && Kel_Model != 5000 && (Mpx_Mode & 4) != 0) {
    if (Lbl_Channel != nullptr) Lbl_Channel->SetCaption("VIZ 2D/3D");
    return;
  }
  Show_Label(1, Current_Channel);
}

void Display(int Ini_Mode) {
  if ((Mpx_Mode & (1 << 20)) != 0 && (Mpx_Mode & (1 << 21)) != 0) {
    if (Ini_Mode == 1) Engine_Services::Restart.Kel_Plot_Init_Mpx_All_Display();
  } else {
    Engine_Services::Restart.Kel_Plot_Init();
    Engine_Services::Restart.Kel_Plot_Ini_Orva_Curves();
  }
  Channel_Strip();
}

// ---- the emulation ----

void Simulation(int Ini_Mode) {
  if (Uti::Mpx_Simultaneous()) {
    const int First = Uti::Get_First_Mpx_Channel();
    int Ch = First;
    for (int n = 0; n < 16; ++n) {  // one turn of the cycle at most
      if (Ch >= 1 && Ch <= 16) Mpx_Simultaneous_Simul_Info[static_cast<std::size_t>(Ch)].Nb_Gates = Parameter::Read_Para_Slot(Ch, 13);
      Ch = Uti::Get_Next_Mpx_Channel(Ch);
      if (Ch == First) break;
    }
  } else {
    Simul_Mpx_Cnt_Pro = Mpx_Nb_Profiles;
    Sim_Ch = Current_Channel;
  }
  if ((Ini_Mode == 1 || Ini_Mode == 2) && Profile_Timer != nullptr) Profile_Timer->Start();
}

// ---- recorder bar ----

void Recorder_Bar(int Ini_Mode) {
  if (Ini_Mode != 1) return;
  if (Cine_Mode) {
    Engine_Services::Restart.Init_Pnl_Cinema(0);
    if (TControl* P = Recorder_Panel()) P->SetVisible(false);
    Write_Caption("Lbl_Buffer_Status", "File: " + Last_Used_FileName);
    return;
  }
  if (Trigger_On()) {
    Mpx_Mode |= 1;
    Trigger_Mode |= 1 << 3;
    Simul_Byte_Info |= 1 << 3;
  }
  Record_future = false;
  auto& Init_Pnl_Recorder = Engine_Services::Restart.Init_Pnl_Recorder;
  if (Trigger_On())
    Init_Pnl_Recorder("", "", "", "Waiting for Trigger .... ", "");
  else
    Init_Pnl_Recorder("Pause", "Record", "", "Clear and restart", "");
  if (TControl* R = Recorder_Panel()) {
    if (const TControl* B = Window_Controls::Find("Btn_Recorder_Pause")) R->SetHeight(B->Top() + B->Height() + 10);
    R->BringToFront();
  }
  for (const char* Name :
       {"Slide_Bar_Pnl_Recorder", "Lbl_Recorder_History_Unit", "Combo_Mpx_Show_Channel", "Combo_Show_Block", "Pnl_Cinema_Setup"})
    Window_Controls::Show(Name, false);
}

// ---- the instrument ----

void Start_Dsp_Program() {
  const Integer M = Measured_Data;
  if ((M >= 0 && M <= 2) || M == 5 || M == 29 || M == 30 || M == 31 || (M >= 33 && M <= 39) || M == 50)
    Engine_Services::Restart.Run_Sharc_Fkel();
  else if (M == 32)
    Engine_Services::Restart.Run_Sharc_Gate_FFT();
}

void Instrument(int Ini_Mode) {
  if (Model_3000()) {
    if (Ini_Mode == 1) Analog::Fill_RAM_TGC_All_Channels();
    Status_Reg = 0x23 + ((Channel_Mod_Fct & 2) != 0 ? 8 : 0) + ((Current_Channel - 1) << 8);
    Analog::Program_Status_Reg();
    Execute_Reg = Analog::Make_Execute_Reg() + 0x400;
    Analog::Program_Exec_Reg();
  } else if (Kel_Model == 4000) {
    if (!Uti::Mpx_Simultaneous() || Ini_Mode == 1) Analog::Ini_Analog_KEL4000();
  } else if (Kel_Model == 5000) {
    Analog::Ini_Analog_KEL5000();
  }
  if (Ini_Mode == 1 || Ini_Mode == 2) {
    Trigger_Mode &= ~(1 << 7);
    Start_Dsp_Program();
    FTDI_USB::USB_Purge_Input_Buffer(USB_Handle);
  }
  Window_Controls::Show("Pnl_Info", false);
}

// ---- the counters back at the start of the memory ----

// Own_Command: the command that the start carries out (the multiplexer's start, a
// recording's restart). The start ends it; a command posted while the start pumped
// messages (the menu it closes, a warning it shows) stays pending for the dispatcher.
void Restart_Counters(Integer Own_Command) {
  Run_Applic::Restart_Sequences();
  Mpx_Recovery::Start();
  Block_Buffer_Profile_Full = false;
  Mpx_Change_Channel_Requested = false;
  Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
  No_Profile = 1;
  No_Profile_In_Block = 1;
  No_Block = 1;
  Pause = 0;
  if (Execution_Code == Own_Command) Clear_Command();
  Write_Caption("Lbl_Buffer_Status", "Memory : Filling ");
  Write_Caption("Lbl_Profile_No", "Profile : " + IntToStr(1));
  Write_Caption("Lbl_Block_No", "Block : " + IntToStr(1));
  for (auto& G : Histo) G.fill(0);
  Histo_max.fill(0);
}

}  // namespace

namespace {

// The store's hold on the channel display (Hold_Channel_Display), and whether a
// switch made while it held left the window behind.
bool Display_Held = false;
bool Display_Behind = false;

}  // namespace

void Hold_Channel_Display() {
  Display_Held = true;
  Display_Behind = false;
}

bool Release_Channel_Display() {
  const bool Behind = Display_Held && Display_Behind;
  Display_Held = Display_Behind = false;
  return Behind;
}

void Tell_Recorded_Profiles_Updated(Integer Count) {
  Services::Info.Show_Info("Warning", "The number of recorded profiles " + IntToStr(Count), "has been udpated", "",
                           "Continue");
}

int Mpx_Orva_Update(int Ini_Mode) {
  const Integer Own_Command = Execute::Command_Under_Way();
  // No channel change pending.
  Mpx_Change_Channel_Requested = false;
  Simul_Byte_Info &= static_cast<std::uint8_t>(~2u);
  // The multiplexer's start, or a recording's block 1 again.
  if (Ini_Mode == 1 && !Start_Multiplexing()) return -1;
  if (Ini_Mode == 2) {
    Sequence_Block_1_Again();
    Simultaneous_Block_1_Again();
  }
  // A channel without a parameter block is refused (logged); nothing changes.
  if (Current_Channel < 1 || Current_Channel > Parameter::Nb_Channel_Blocks()) {
    Services::Info.Err_Log(0, "In Mpx_Orva_Update: no channel " + IntToStr(Current_Channel));
    return 0;
  }
  // The channel's parameters in force, derived and kept in its block.
  Previous_US_Power_Level = US_Power_Level;
  Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  Velocity_Outside_Viz();
  if (Kel_Model == 5000 && Ini_Mode == 0 && US_Power_Level != Previous_US_Power_Level) KEL5000_Mod_Fct1 |= 1 << 4;
  Parameter::Compute_Para();
  Nbytes_By_Profile = Uti::Fixe_Nb_Bytes_By_Profile();
  if (Cine_Mode && Ptr_Mem_Pro != nullptr && Ptr_Mem_Pro_Base != nullptr && Ptr_Mem_Pro >= Ptr_Mem_Pro_Base &&
      Ptr_Mem_Pro_Max - Ptr_Mem_Pro >= 1)
    Nbytes_By_Profile = Profile_Record::Get_U16(Ptr_Mem_Pro);
  // Showing a channel's profiles (modes 3 and 4: a replay, the review, a store's
  // exports, the channels of a simultaneous set) leaves its block as the instrument was
  // given it: the set-up derived here to show the channel (in assisted mode, live, a
  // phase scale and period of its own) is not what its profiles were measured with,
  // and the profiles are converted with the block.
  // A replay's blocks stay as its file gave them (Parameter::Store_Current_Block).
  if (Ini_Mode != 3 && Ini_Mode != 4) Parameter::Store_Current_Block();
  Compute::Compute_Calibration_Factor(Current_Channel);
  if (Ini_Mode == 1) Services::Window.Update_Button_Value();
  // What a replay set up to show the channel; the operator's changes are told from it.
  struct TReplay_Set_Up {
    ~TReplay_Set_Up() {
      if (Cine_Mode) Parameter::Replay_Set_Up(Current_Channel);
    }
  } Set_Up;
  // A file of the earlier model being translated, or a comparison: nothing more.
  if ((KEL2000_Flg & 2) != 0 || (CompPro_Mode & 1) != 0) return 0;
  // The plots and the channel strip.
  if (Ini_Mode == 3 && Display_Held)
    Display_Behind = true;
  else
    Display(Ini_Mode);
  if (Ini_Mode == 3 || Ini_Mode == 4) return 0;
  // The emulation.
  if (Simul) Simulation(Ini_Mode);
  // The time between profiles starts again.
  if (!Uti::Mpx_Simultaneous() || Ini_Mode == 1) {
    TBP_Tab.fill(0.0);
    TBP_i = 1;
    Old_Time_Stamp = 0;
    Allow_Display_TBP = false;
  }
  // The recorder bar.
  Recorder_Bar(Ini_Mode);
  // The instrument.
  if (!Cine_Mode && !Simul) Instrument(Ini_Mode);
  // The counters back at the start.
  if (Ini_Mode == 1 || Ini_Mode == 2) Restart_Counters(Own_Command);
  return 0;
}

void Install_Mpx_Services() {
  Engine_Services::Restart.Kel_Plot_Init_Mpx_All_Display = Kel_Init_Graph::Kel_Plot_Init_Mpx_All_Display;
  Engine_Services::Acq_Links.Next_profile_And_Action = run_applic_uti::Next_profile_And_Action;
  Execute::Links.Mpx_Orva_Update = Mpx_Orva_Update;
}

}  // namespace Kel_Init
