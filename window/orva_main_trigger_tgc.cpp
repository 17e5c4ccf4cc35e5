// The operator window's trigger, TGC, signal-simulation and sync-signal panels (see
// orva_main_trigger_tgc.h). Handlers write the globals and either refresh the window
// or ask for a reconfiguration; none drives the instrument itself.
#include "window/orva_main_trigger_tgc.h"

#include <algorithm>
#include <cstdint>

#include "pack/Ny_Browse.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Info.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Uti.h"
#include "window/Affi_Kel.h"
#include "window/Panel_Placement.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace Trigger_Tgc_Panels {

std::function<bool(String& Dir)> Choose_Write_Directory = [](String& Dir) {
  auto* B = Panels::Host_Control<TNy_Browse>("Btn_Browse_Trig");
  if (!B) return false;
  B->SetSelected_Directory(Dir);
  B->SetShow_Files_List(false);
  B->Open_Fiche_Browse();
  if (B->Canceled()) return false;
  Dir = B->Selected_Directory();
  return true;
};

int Simulated_Doppler_Frequency(int V) {
  if (Sound_Speed == 0) return -1;
  const Integer Two_Freq = 2 * Freq_Emi;
  const double F = V * (Two_Freq * Cos_AngKel) / Sound_Speed;
  if (!(F > 0)) return 0;  // also a frequency that is not a number
  if (F >= 65535) return 65535;
  return static_cast<int>(Round(F));
}

namespace {

std::uint32_t U(Integer W) { return static_cast<std::uint32_t>(W); }
// Bits Mask of Word := Value (already in place).
void Set_Bits(Integer& Word, std::uint32_t Mask, std::uint32_t Value) {
  Word = static_cast<Integer>((U(Word) & ~Mask) | (Value & Mask));
}
void Set_Bit(Integer& Word, int n, bool V) { Set_Bits(Word, 1U << n, V ? 1U << n : 0U); }

TNy_Button* As_Button(TObject* Sender) { return dynamic_cast<TNy_Button*>(Sender); }
bool Is_On(TObject* Sender) {
  const TNy_Button* B = As_Button(Sender);
  return B && B->Status() == Btn_On;
}
// A one-shot button goes back to off.
void Back_Off(TObject* Sender) {
  if (auto* B = As_Button(Sender)) B->SetStatus(Btn_Off);
}
int Int_Value(TObject* Sender) {
  const auto* V = dynamic_cast<TNy_Value_Button*>(Sender);
  return V ? V->IntValue() : 0;
}
void Refresh() { Affi_Kel::Update_Button_Value(); }

// ---- trigger panel ----

// The channels acquired together: model 4000 in simultaneous multiplexing, model
// 5000 in group mode; 1 otherwise.
int Simultaneous_Channels() {
  if (Kel_Model == 4000 && Uti::Mpx_Simultaneous()) return std::max(Mpx_Nb_Used_Channels, 1);
  if (Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1 && Current_Group >= 1 && Current_Group <= 4)
    return (KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)] & 3) + 1;
  return 1;
}
// A profile count as whole multiples of the channels acquired together (rounded
// down); a recorded count keeps at least one profile per channel.
Integer Whole_Sets(Integer N) {
  const int C = Simultaneous_Channels();
  return N / C * C;
}
Integer Whole_Sets_Recorded(Integer N) { return std::max(Whole_Sets(N), static_cast<Integer>(Simultaneous_Channels())); }
Integer Sequences() { return std::max(Trigger_Nb_Sequences, 1); }

void Btn_External_Trigger_EnabledChange_State(TObject* Sender) {
  if (!Is_On(Sender)) {
    Set_Bit(Trigger_Mode, 1, false);
  } else {
    Set_Bit(Trigger_Mode, 1, true);
    Set_Bit(Mpx_Mode, 0, true);
    if (Kel_Model == 4000 || Kel_Model == 5000) {
      Trigger_Nb_Profiles = Whole_Sets_Recorded(Trigger_Nb_Profiles);
      Pre_Trigger_Nb_Profiles = Whole_Sets(Pre_Trigger_Nb_Profiles);
    }
    if (Kel_Model == 4000)  // the line that carries the trigger is no output
      Set_Bit(IO_definition, (U(IO_definition) & (1U << 17)) != 0 ? 8 : 0, false);
    else if (Kel_Model == 5000)
      Set_Bit(IO_definition, 15, false);
  }
  Refresh();
}

void Btn_Trigger_BNC_HighChange_State(TObject*) {
  Set_Bit(Trigger_Mode, 2, false);
  Refresh();
}
void Btn_Trigger_BNC_LowChange_State(TObject*) {
  Set_Bit(Trigger_Mode, 2, true);
  Refresh();
}
void Btn_Trigger_Keep_All_ProfilesChange_State(TObject* Sender) {
  Set_Bit(Trigger_Mode, 4, Is_On(Sender));
  Refresh();
}

void Btn_Trigger_Auto_RecordChange_State(TObject* Sender) {
  Set_Bit(Trigger_Mode, 5, Is_On(Sender));
  // The panel changes its size: the pointer is confined to it again afterwards.
  TNy_Panel* Holder = Mouse_Is_Forced_In_A_Panel ? Panel_In_Which_Mouse_Is_Forced : nullptr;
  if (Holder) Panels::Free_Mouse_From_Panel();
  Refresh();
  if (Holder) {
    Holder->Repaint();
    Panels::Force_Mouse_In_Panel(Holder);
  }
}

// The waits (bits 11..13) and the multiplexer trigger (bits 14..15).
void Set_Wait(std::uint32_t Bits) {
  Set_Bits(Trigger_Mode, 0x3800U, Bits);
  Refresh();
}
void Set_Mpx_Trigger(std::uint32_t Bits) {
  Set_Bits(Trigger_Mode, 0xC000U, Bits);
  Refresh();
}

void Btn_Trigger_PreTrigNewValue(TObject* Sender) {
  const Integer V = Whole_Sets(Int_Value(Sender));
  const Integer Room = Nb_Profiles_Max / Sequences() - Trigger_Nb_Profiles;
  if (V > Room)
    Info::Show_Info("Warning", "You must increase the memory size", "in the option panel", "", "Continue");
  else
    Pre_Trigger_Nb_Profiles = std::max(V, 0);
  Refresh();
}

void Btn_Trigger_Nb_ProfilesNewValue(TObject* Sender) {
  const Integer V = Whole_Sets_Recorded(Int_Value(Sender));
  const bool Simultaneous = ((U(Trigger_Mode) >> 14) & 3) == 1;
  const Integer Max = Simultaneous ? Nb_Profiles_Max : Nb_Profiles_Max / Sequences() - Pre_Trigger_Nb_Profiles;
  Trigger_Nb_Profiles = std::max(std::min(V, Max), 1);
  Refresh();
}

void Btn_Trigger_Nb_SequencesNewValue(TObject* Sender) {
  const Integer Per_Sequence = std::max(Pre_Trigger_Nb_Profiles + Trigger_Nb_Profiles, 1);
  Trigger_Nb_Sequences = std::max(std::min(Int_Value(Sender), Nb_Profiles_Max / Per_Sequence), 1);
  Refresh();
}

void Btn_Trigger_WaitNewValue(TObject* Sender) {
  Trigger_Wait_ms = std::max(Int_Value(Sender), 0);
  Refresh();
}

void Btn_Trigger_Extension_CounterNewValue(TObject* Sender) { Trigger_Record_Counter_Start = Int_Value(Sender); }

// The root name of the automatic files: a name in the write directory, never a path.
bool Root_Name_Allowed(const String& Name) {
  return Name.find_first_of("/\\") == String::npos && Name.find("..") == String::npos;
}
// Takes the typed root name without its extension; false (with the message) when
// it is refused.
bool Take_Root_Name() {
  auto* E = Panels::Host_Control<TEdit>("Edit_Trigger_Root_File_Name");
  const String Typed = E ? E->Text() : Trigger_Root_FileName;
  const String Name = Uti::RemoveFileExtension(Typed);
  if (!Root_Name_Allowed(Typed)) {
    Info::Show_Info("Warning", "The root file name can not contain", "a directory separator or \"..\"", "", "Continue");
    Refresh();  // the box shows the name in force again
    return false;
  }
  Trigger_Root_FileName = Name;
  return true;
}
void Edit_Trigger_Root_File_NameExit(TObject*) { Take_Root_Name(); }

void Btn_Browse_TrigCLick(TObject* Sender) {
  Back_Off(Sender);
  TNy_Panel* Holder = Mouse_Is_Forced_In_A_Panel ? Panel_In_Which_Mouse_Is_Forced : nullptr;
  if (Holder) Panels::Free_Mouse_From_Panel();
  String Dir = Data_Write_Directory;
  if (Choose_Write_Directory(Dir)) {
    if (Dir.size() > Max_Directory_Bytes)
      Info::Show_Info("Warning", "The directory name is too long", "(128 characters at most)", "", "Continue");
    else
      Data_Write_Directory = Dir;
    if (auto* L = Panels::Host_Control<TLabel>("Lbl_Trigger_Root_Dir")) L->SetCaption(Data_Write_Directory);
  }
  if (Holder) Panels::Force_Mouse_In_Panel(Holder);
}

// An ASCII option of the trigger's recordings, mirrored on the preferences' button.
void Ascii_Option(TObject* Sender, int Bit_No, const char* Preferences_Button) {
  const bool On = Is_On(Sender);
  Set_Bit(Record_Format, Bit_No, On);
  if (auto* B = Panels::Host_Control<TNy_Button>(Preferences_Button)) B->SetStatus(On ? Btn_On : Btn_Off);
  Refresh();
}

void Btn_Pnl_Trigger_AcceptChange_State(TObject* Sender) {
  Back_Off(Sender);
  if (!Take_Root_Name()) return;  // the panel stays open
  auto* From = Panels::Host_Control<TMemo>("Trig_Memo_Comments");
  auto* To = Panels::Host_Control<TMemo>("Memo_Comments");
  if (From && To) To->SetText(From->Text());
  Trigger_Record_Counter = Trigger_Record_Counter_Start;
  Exit_Panel = 1;
}

void Btn_Pnl_Trigger_CancelChange_State(TObject* Sender) {
  Back_Off(Sender);
  // Everything the panel changed goes back, the sync output that opening the panel
  // turned off included: the block's own values, then what the block does not hold.
  if (Current_Channel >= 1) Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  Parameter::Restore_Trigger_Setup();
  Exit_Panel = 2;
}

// ---- TGC panel ----

Integer dB_To_Code(int dB) { return static_cast<Integer>(std::clamp<Int64>(Round((dB + 40) * 127.5 / 40), 0, 255)); }

// Row of channel Ch in Channels_Tgc (nullptr, 0 when it has none).
std::uint8_t* Tgc_Row(int Ch, std::size_t& Length) {
  Length = 0;
  if (Ch < 1 || Nb_Max_Bytes_Tgc <= 0) return nullptr;
  const std::size_t Start = static_cast<std::size_t>(Ch - 1) * static_cast<std::size_t>(Nb_Max_Bytes_Tgc);
  if (Start >= Channels_Tgc.size()) return nullptr;
  Length = std::min(static_cast<std::size_t>(Nb_Max_Bytes_Tgc), Channels_Tgc.size() - Start);
  return Channels_Tgc.data() + Start;
}
void Fill_Row(int Ch, std::uint8_t Code) {
  std::size_t N = 0;
  if (std::uint8_t* Row = Tgc_Row(Ch, N)) std::fill_n(Row, N, Code);
}

void Restart_Tgc() {
  Uti::KEL5000_TGC_Force_Show_Channel();
  Post_Reconfigure();
}

void Combo_Tgc_ModeChange(TObject* Sender) {
  const auto* C = dynamic_cast<TComboBox*>(Sender);
  const int i = C ? C->ItemIndex() : -1;
  const bool Dual_Prf = (Aliasing_Ctrl_1 & 1) != 0 && (Aliasing_Ctrl_1 & 0xC) == 0;
  if (i >= 2 && Dual_Prf)
    Info::Show_Info("WARNING", "The selected TGC mode is not available",
                    "if the auto-correction of the aliasing is enabled", "", "Continue");
  else if (i >= 0 && i <= 3)
    Tgc_Mode = i;
  Restart_Tgc();
}

void Btn_Tgc_StartNewValue(TObject* Sender) {
  const Integer Code = dB_To_Code(Int_Value(Sender));
  if (Tgc_Mode == 3) {
    Tgc_Cell = Code;
    const int s = Kel_Model == 5000 ? static_cast<int>((U(KEL5000_Mod_Fct1) >> 10) & 3) : 0;
    // Each cell goes into the byte the model's gain row uses for it: on models 3000
    // and 3010 cell c is byte c of the row the board's TGC memory receives; models
    // 4000 and 5000 count their cells from byte 0.
    const int First_Byte = Kel_Model == 3000 || Kel_Model == 3010 ? 0 : 1;
    std::size_t N = 0;
    if (std::uint8_t* Row = Tgc_Row(Current_Channel, N))
      for (std::int64_t c = Tgc_Custom_Cell_From; c <= Tgc_Custom_Cell_To; ++c) {
        const std::int64_t At = c - First_Byte - s;
        if (At >= 0 && At < static_cast<std::int64_t>(N)) Row[At] = static_cast<std::uint8_t>(Code);
      }
  } else {
    Tgc_Start = Code;
  }
  Restart_Tgc();
}

void Btn_Tgc_EndNewValue(TObject* Sender) {
  Tgc_End = dB_To_Code(Int_Value(Sender));
  Restart_Tgc();
}

void Btn_Tgc_Force_AllNewValue(TObject* Sender) {
  Tgc_Cell = dB_To_Code(Int_Value(Sender));
  const auto Code = static_cast<std::uint8_t>(Tgc_Cell);
  const bool Group = Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1 && Current_Group >= 1 && Current_Group <= 4;
  Integer* W = Group ? &KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)] : nullptr;
  const int First = (Current_Group - 1) * 4 + 1;
  if (W && (U(*W) & 0x30U) != 0) {  // the group's first pair is shown
    *W |= 0x30;
    Fill_Row(First, Code);
    Fill_Row(First + 1, Code);
  } else if (W && (U(*W) & 0xC0U) != 0) {  // its last pair
    *W |= 0xC0;
    Fill_Row(First + 2, Code);
    Fill_Row(First + 3, Code);
  } else {
    Fill_Row(Current_Channel, Code);
  }
  Post_Reconfigure();
}

void Btn_Tgc_Auto_RecomputeChange_State(TObject* Sender) {
  Back_Off(Sender);
  Post_Reconfigure();
}
void Btn_Tgc_Display_Profile_TgcChange_State(TObject*) {
  Measured_Data = 34;
  Post_Reconfigure();
}
void Btn_Tgc_Display_Echo_TgcChange_State(TObject*) {
  Measured_Data = 35;
  Post_Reconfigure();
}
void Btn_Tgc_Custom_HelpChange_State(TObject* Sender) {
  Back_Off(Sender);
  Panels::Open_Panel(Panels::Host_Control<TNy_Panel>("Pnl_Tgc_Custom_Help"));
}
void Btn_Tgc_Custom_Help_CloseChange_State(TObject* Sender) {
  Back_Off(Sender);
  Exit_Panel = 1;
}

// The end of a TGC definition: the panel away, no cursor, the definition flag off.
void End_Tgc_Definition() {
  Affi_Kel::Remove_All_Cursors();
  if (auto* P = Panels::Host_Control("Pnl_Tgc")) P->SetVisible(false);
  KEL4000_Mod_Fct1 &= ~Integer{1};
  Post_Reconfigure();
}

void Btn_Pnl_Tgc_AcceptChange_State(TObject* Sender) {
  Back_Off(Sender);
  Measured_Data = Measured_Data_Saved;
  Channels_Tgc_Saved.clear();  // the definition is over: the gains stay
  End_Tgc_Definition();
}

void Btn_Pnl_Tgc_CancelChange_State(TObject* Sender) {
  Back_Off(Sender);
  Parameter::Restore_Tgc_Definition();
  End_Tgc_Definition();
}

// Tools menu "Define TGC": the menu closes, the state is saved and the TGC panel
// shown on top; the profiles come with the echo and the gain curve.
void Btn_Tgc_DefineChange_State(TObject* Sender) {
  Flg_Menu.NoMenu = 0;
  Back_Off(Sender);
  if (auto* B = Panels::Host_Control<TNy_Button>("Btn_Menu_Tools")) B->SetStatus(Btn_Off);
  for (const char* N : {"Pnl_Tools", "Pnl_Manual_Parameters"})
    if (auto* P = Panels::Host_Control(N)) P->SetVisible(false);
  Exit_Panel = 1;
  Parameter::Save_Tgc_Definition();
  if (auto* P = Panels::Host_Control<TNy_Panel>("Pnl_Tgc")) {
    P->SetVisible(true);
    P->BringToFront();
    P->Repaint();
    Affi_Kel::Place_Clear_Of_Commands(P);  // the pointer goes where the panel opens
    Panels::Place_Mouse_In_Panel(P);
  }
  if ((KEL4000_Mod_Fct1 & 0x10) != 0) KEL4000_Mod_Fct1 |= 1;
  Measured_Data = 35;
  Post_Reconfigure();
}

// ---- signal simulation panel ----

bool Sim_Channel_Ok() { return Sim_Ch >= 1 && Sim_Ch <= 16; }
Integer& Flg() { return Sharc_Simul_Flg[static_cast<std::size_t>(Sim_Ch)]; }
Integer& Fkel() { return Sharc_Simul_Fkel[static_cast<std::size_t>(Sim_Ch)]; }

// Changes the channel's echo words, then a restart with them.
template <class Change>
void Simulation(Change&& Apply) {
  if (!Sim_Channel_Ok()) return;
  Apply();
  Post_Reconfigure();
}

void Btn_Simul_channelChange_State(TObject* Sender) {
  const auto* B = As_Button(Sender);
  const int Ch = B ? static_cast<int>(B->Tag()) : 0;
  if (Ch < 1 || Ch > Nb_Max_Channels || Ch > 16) return;
  Sim_Ch = Ch;
  if (Current_Channel >= 1) Parameter::Store_Current_Block();
  Current_Channel = Sim_Ch;
  Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  Post_Reconfigure();
}

void Btn_Simul_All_ChannelsChange_State(TObject* Sender) {
  Back_Off(Sender);
  Simulation([] {
    const Integer W = Flg(), F = Fkel();
    for (int c = 1; c <= std::min(Nb_Max_Channels, 16); ++c) {
      Sharc_Simul_Flg[static_cast<std::size_t>(c)] = W;
      Sharc_Simul_Fkel[static_cast<std::size_t>(c)] = F;
    }
  });
}

void Btn_Simul_Flat_ProChange_State(TObject*) {
  Simulation([] { Set_Bits(Flg(), 0xF00000U, 0U); });
}
void Btn_Simul_Parabolic_ProChange_State(TObject*) {
  Simulation([] { Set_Bits(Flg(), 0xF00000U, 1U << 20); });
}
void Btn_Simul_Pulse_ProChange_State(TObject* Sender) {
  const bool On = Is_On(Sender);
  Simulation([On] { Set_Bit(Flg(), 18, On); });
}

void Btn_Simul_IQ_AmpNewValue(TObject* Sender) {
  int V = Int_Value(Sender);
  if (V >= AD_Vmax - 1) V = AD_Vmax - 32;
  const std::uint32_t Units = static_cast<std::uint32_t>(std::max(V, 0) / 32) & 0xFFU;
  Simulation([Units] { Set_Bits(Flg(), 0xFF00U, Units << 8); });
}

void Btn_Simul_IQ_NoiseNewValue(TObject* Sender) {
  const std::uint32_t Snr = static_cast<std::uint32_t>(std::clamp(Int_Value(Sender) + 20, 0, 255));
  Simulation([Snr] { Set_Bits(Flg(), 0xFFU, Snr); });
}

void Btn_Simul_FkelNewValue(TObject* Sender) {
  const int F = Simulated_Doppler_Frequency(Int_Value(Sender));
  if (F < 0) return;  // no sound speed: nothing to convert with
  Simulation([F] { Set_Bits(Fkel(), 0xFFFFU, static_cast<std::uint32_t>(F)); });
}

void Btn_Simul_Pulse_PeriodeNewValue(TObject* Sender) {
  const int V = Int_Value(Sender);
  if (V == 0) {  // a period of no time cannot pulsate: the period in force stays
    Refresh();
    return;
  }
  Simulation([V] { Set_Bits(Fkel(), 0xFFFF0000U, (static_cast<std::uint32_t>(V) & 0xFFFFU) << 16); });
}

// ---- sync-signal panel ----

// Input button of line 1 or 2: a line that carries the enabled trigger asks first.
void Sync_Input(TObject* Sender, int Line) {
  const int Output_Bit = Line == 1 ? 0 : 8;
  const bool Trigger_Line_2 = (U(IO_definition) & (1U << 17)) != 0;
  const bool Carries_Trigger = (Trigger_Mode & 2) != 0 && (Line == 2) == Trigger_Line_2;
  bool Change = true;
  if (Carries_Trigger) {
    const String Msg = Line == 1 ? "The Sync 1 BNC is used as a Trigger input" : "The Sync 2 BNC is used as a Trigger input";
    Change = Info::Show_Info("Warning", Msg, "Do you want to cancel the Trigger mode", "No", "Yes") == 1;
    if (Change) Set_Bit(Trigger_Mode, 1, false);
  }
  if (Change) Set_Bit(IO_definition, Output_Bit, !Is_On(Sender));
  Refresh();
}

// A pulse choice writes its line's byte whole: bits 0-7 for line 1, bits 8-15 for
// line 2 (which clears bit 15: line 3 of model 5000 becomes the trigger's mirror).
void Sync_Pulse(TObject* Sender, int Line, std::uint32_t Pattern) {
  if (Is_On(Sender)) {
    const int Shift = Line == 1 ? 0 : 8;
    Set_Bits(IO_definition, 0xFFU << Shift, Pattern << Shift);
  }
  Refresh();
}

void Btn_KEL5000_Sync3_OutChange_State(TObject*) {
  Set_Bit(IO_definition, 15, true);
  Refresh();
}
void Btn_KEL5000_Sync3_InChange_State(TObject*) {
  Set_Bit(IO_definition, 15, false);
  Refresh();
}
void Btn_Pnl_Sync_CloseChange_State(TObject* Sender) {
  Back_Off(Sender);
  Exit_Panel = 1;
}

}  // namespace

void Cancel_Tgc_Definition() { Btn_Pnl_Tgc_CancelChange_State(nullptr); }

void Register_Handlers(TMain_Scr*, TFormBindings& B) {
  auto On = [&B](const char* Name, void (*Fn)(TObject*)) { B.RegisterHandler(Name, TNotifyEvent(Fn)); };
  auto Do = [&B](const char* Name, std::function<void(TObject*)> Fn) { B.RegisterHandler(Name, TNotifyEvent(std::move(Fn))); };
  // Trigger panel.
  On("Btn_External_Trigger_EnabledChange_State", Btn_External_Trigger_EnabledChange_State);
  On("Btn_Trigger_BNC_HighChange_State", Btn_Trigger_BNC_HighChange_State);
  On("Btn_Trigger_BNC_LowChange_State", Btn_Trigger_BNC_LowChange_State);
  On("Btn_Trigger_Keep_All_ProfilesChange_State", Btn_Trigger_Keep_All_ProfilesChange_State);
  On("Btn_Trigger_Auto_RecordChange_State", Btn_Trigger_Auto_RecordChange_State);
  Do("Btn_Trig_Only_FirstChange_State", [](TObject*) { Set_Wait(0); });
  Do("Btn_Trig_between_ProfileChange_State", [](TObject*) { Set_Wait(1U << 11); });
  Do("Btn_Trig_between_ChannelChange_State", [](TObject*) { Set_Wait(1U << 12); });
  Do("Btn_Trig_between_SequenceChange_State", [](TObject*) { Set_Wait(1U << 13); });
  Do("Btn_Trig_mpx_offChange_State", [](TObject*) { Set_Mpx_Trigger(0); });
  Do("Btn_Trig_mpx_simultaneousChange_State", [](TObject*) { Set_Mpx_Trigger(1U << 14); });
  Do("Btn_Trig_mpx_sequentialChange_State", [](TObject*) { Set_Mpx_Trigger(1U << 15); });
  On("Btn_Trigger_PreTrigNewValue", Btn_Trigger_PreTrigNewValue);
  On("Btn_Trigger_Nb_ProfilesNewValue", Btn_Trigger_Nb_ProfilesNewValue);
  On("Btn_Trigger_Nb_SequencesNewValue", Btn_Trigger_Nb_SequencesNewValue);
  On("Btn_Trigger_WaitNewValue", Btn_Trigger_WaitNewValue);
  On("Btn_Trigger_Extension_CounterNewValue", Btn_Trigger_Extension_CounterNewValue);
  On("Edit_Trigger_Root_File_NameExit", Edit_Trigger_Root_File_NameExit);
  On("Btn_Browse_TrigCLick", Btn_Browse_TrigCLick);
  Do("Btn_Trig_Ascii_Record_AllChange_State", [](TObject* S) { Ascii_Option(S, 1, "Btn_Ascii_Record_All"); });
  Do("Btn_Trig_Ascii_Record_StatisticChange_State",
     [](TObject* S) { Ascii_Option(S, 2, "Btn_Ascii_Record_Statistic"); });
  On("Btn_Pnl_Trigger_AcceptChange_State", Btn_Pnl_Trigger_AcceptChange_State);
  On("Btn_Pnl_Trigger_CancelChange_State", Btn_Pnl_Trigger_CancelChange_State);
  // TGC panel and its help.
  On("Combo_Tgc_ModeChange", Combo_Tgc_ModeChange);
  On("Btn_Tgc_StartNewValue", Btn_Tgc_StartNewValue);
  On("Btn_Tgc_EndNewValue", Btn_Tgc_EndNewValue);
  On("Btn_Tgc_Force_AllNewValue", Btn_Tgc_Force_AllNewValue);
  On("Btn_Tgc_Auto_RecomputeChange_State", Btn_Tgc_Auto_RecomputeChange_State);
  On("Btn_Tgc_Display_Profile_TgcChange_State", Btn_Tgc_Display_Profile_TgcChange_State);
  On("Btn_Tgc_Display_Echo_TgcChange_State", Btn_Tgc_Display_Echo_TgcChange_State);
  On("Btn_Tgc_Custom_HelpChange_State", Btn_Tgc_Custom_HelpChange_State);
  On("Btn_Tgc_Custom_Help_CloseChange_State", Btn_Tgc_Custom_Help_CloseChange_State);
  On("Btn_Pnl_Tgc_AcceptChange_State", Btn_Pnl_Tgc_AcceptChange_State);
  On("Btn_Pnl_Tgc_CancelChange_State", Btn_Pnl_Tgc_CancelChange_State);
  On("Btn_Tgc_DefineChange_State", Btn_Tgc_DefineChange_State);
  // Signal simulation panel.
  On("Btn_Simul_channelChange_State", Btn_Simul_channelChange_State);
  On("Btn_Simul_All_ChannelsChange_State", Btn_Simul_All_ChannelsChange_State);
  On("Btn_Simul_Flat_ProChange_State", Btn_Simul_Flat_ProChange_State);
  On("Btn_Simul_Parabolic_ProChange_State", Btn_Simul_Parabolic_ProChange_State);
  On("Btn_Simul_Pulse_ProChange_State", Btn_Simul_Pulse_ProChange_State);
  On("Btn_Simul_IQ_AmpNewValue", Btn_Simul_IQ_AmpNewValue);
  On("Btn_Simul_IQ_NoiseNewValue", Btn_Simul_IQ_NoiseNewValue);
  On("Btn_Simul_FkelNewValue", Btn_Simul_FkelNewValue);
  On("Btn_Simul_Pulse_PeriodeNewValue", Btn_Simul_Pulse_PeriodeNewValue);
  // Sync-signal panel.
  Do("Btn_KEL4000_Sync1Change_State", [](TObject* S) { Sync_Input(S, 1); });
  Do("Btn_KEL4000_Sync2Change_State", [](TObject* S) { Sync_Input(S, 2); });
  Do("Btn_KEL4000_Sync1_Pulse_PRFChange_State", [](TObject* S) { Sync_Pulse(S, 1, 3); });
  Do("Btn_KEL4000_Sync1_Pulse_gatesChange_State", [](TObject* S) { Sync_Pulse(S, 1, 5); });
  Do("Btn_KEL4000_Sync1_Pulse_ProChange_State", [](TObject* S) { Sync_Pulse(S, 1, 9); });
  Do("Btn_KEL4000_Sync2_Pulse_PRFChange_State", [](TObject* S) { Sync_Pulse(S, 2, 3); });
  Do("Btn_KEL4000_Sync2_Pulse_gatesChange_State", [](TObject* S) { Sync_Pulse(S, 2, 5); });
  Do("Btn_KEL4000_Sync2_Pulse_ProChange_State", [](TObject* S) { Sync_Pulse(S, 2, 9); });
  On("Btn_KEL5000_Sync3_OutChange_State", Btn_KEL5000_Sync3_OutChange_State);
  On("Btn_KEL5000_Sync3_InChange_State", Btn_KEL5000_Sync3_InChange_State);
  On("Btn_Pnl_Sync_CloseChange_State", Btn_Pnl_Sync_CloseChange_State);
}

}  // namespace Trigger_Tgc_Panels
