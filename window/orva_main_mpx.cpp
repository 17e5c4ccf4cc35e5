// The multiplexer panel of the models with up to ten channels, the model 5000's
// operating-mode panel and the one-button panel shown while the multiplexer runs.
// The handlers change the multiplexer state (Mpx_Mode, Mpx5000_Mode_1, the group
// words, the current channel), copy parameter blocks and gain rows, and ask the
// engine for the command; they never drive the instrument. No handler acts on a
// channel the model lacks, and inclusion bits of such channels (from an old setting
// or a file) are ignored by the copies and dropped by the start.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/Kel_Init.h"
#include "engine/execute.h"
#include "orva_main_mpx.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Value_Button.h"
#include "platform/text/SysUtils.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Info.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Loss_Question.h"
#include "state/Services.h"
#include "state/Uti.h"
#include "window/Affi_Kel.h"
#include "window/Affi_Kel_Refresh_Mpx.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace Mpx_Panels {

namespace {

std::uint32_t U(Integer W) { return static_cast<std::uint32_t>(W); }
bool Bit(Integer W, int n) { return ((U(W) >> n) & 1U) != 0; }
void Set_Bit(Integer& W, int n, bool V) { W = static_cast<Integer>(V ? U(W) | (1U << n) : U(W) & ~(1U << n)); }
void Set_Nibble(Integer& W, int Low, int V) {
  W = static_cast<Integer>((U(W) & ~(15U << Low)) | ((static_cast<std::uint32_t>(V) & 15U) << Low));
}

bool Channel_Ok(int Ch) { return Ch >= 1 && Ch <= std::min<int>(Nb_Max_Channels, 16); }
int Tag_Of(TObject* Sender) {
  auto* C = dynamic_cast<TComponent*>(Sender);
  return C ? static_cast<int>(C->Tag()) : 0;
}
void Back_Off(TObject* Sender) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
}
bool Pressed_On(TObject* Sender) {
  auto* B = dynamic_cast<TNy_Button*>(Sender);
  return B && B->Status() == Btn_On;
}
int Int_Value(TObject* Sender) {
  auto* V = dynamic_cast<TNy_Value_Button*>(Sender);
  return V ? V->IntValue() : 0;
}
void Refresh() { Affi_Kel::Update_Button_Value(); }

void Store_Current() { Parameter::Store_Current_Block(); }
void Load(int Ch) { Parameter::Read_Para_Fct(Channels_Para_Fct, Ch); }
// The current channel becomes Ch (its group with it).
void Make_Current(int Ch) {
  Current_Channel = Ch;
  Current_Group = (Ch - 1) / 4 + 1;
}

// The group word of the current group (nullptr when the group is out of range).
Integer* Group_Word() {
  return Current_Group >= 1 && Current_Group <= 4 ? &KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)]
                                                  : nullptr;
}

// ---- parameter copies ----

void Copy_Tgc_Row(int From, int To) {
  const std::size_t N = static_cast<std::size_t>(std::max(Nb_Max_Bytes_Tgc, 0));
  const std::size_t S = static_cast<std::size_t>(From - 1) * N, D = static_cast<std::size_t>(To - 1) * N;
  if (From == To || S + N > Channels_Tgc.size() || D + N > Channels_Tgc.size()) return;
  std::memmove(&Channels_Tgc[D], &Channels_Tgc[S], N);
}

// The source's block loaded into the current variables, then stored into each
// target (and its gain row copied over theirs when asked). A source the model lacks
// is refused: nothing changes.
bool Copy_Parameters(int Source, const std::vector<int>& Targets, bool With_Tgc) {
  if (!Channel_Ok(Source)) {
    Services::Info.Err_Log(0, "Parameter copy from channel " + IntToStr(Source) + " refused");
    return false;
  }
  Load(Source);
  for (int Ch : Targets) {
    if (!Channel_Ok(Ch)) continue;
    Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
    if (With_Tgc) Copy_Tgc_Row(Source, Ch);
  }
  return true;
}

std::vector<int> Included_Channels() {
  std::vector<int> L;
  for (int Ch = 1; Ch <= std::min<int>(Nb_Max_Channels, 16); ++Ch)
    if (Uti::Channel_Is_Included(Ch)) L.push_back(Ch);
  return L;
}

int Start_Channel() { return static_cast<int>((U(Mpx_Mode) >> 16) & 15U) + 1; }
int Defined_Channel() { return static_cast<int>((U(Mpx5000_Mode_1) >> 26) & 15U) + 1; }

bool Ask_Replace() {
  return Info::Ask_Before_Loss("Warning", "All parameters will be replaced", "Are you sure ?", "No", "Yes") == 1;
}

// A VIZ 2D/3D mode measures with the set-up of its own channel (channel 10 below the
// model 5000) and the multi-dimensional program. Another channel's parameters put in
// force there would start a program the instrument cannot run in that mode (the
// Doppler program with the multi-dimensional multiplexer word): no profile comes, and
// the program ends on the read time-out. So the channel choices and the parameter
// copies of the multiplexer panel are refused in these modes, with a word on what to
// do, and everything stays as it was (the clicked button shows its state again).
bool Refused_In_Viz_Mode() {
  if (!Bit(Mpx_Mode, 2)) return false;
  Info::Show_Info("Sorry", "The channels can not be changed in VIZ 2D/3D mode", "Select VIZ 1D first", "",
                  "Continue");
  Refresh();
  return true;
}

// "Apply parameters from channel" of Pnl_Mpx_Define: to the current channel or to
// every included one; the reconfiguration follows also when refused.
void Copy_From_Combo(TObject* Sender, bool To_All) {
  Back_Off(Sender);
  if (Refused_In_Viz_Mode()) return;
  if (Ask_Replace()) {
    auto* C = Panels::Host_Control<TComboBox>("Combo_Mpx_Ch_Copy_Para");
    const int Source = C ? C->ItemIndex() + 1 : 0;
    Copy_Parameters(Source, To_All ? Included_Channels() : std::vector<int>{Current_Channel}, true);
  }
  Post_Reconfigure();
}

// ---- channel choice ----

void Btn_Select_ChChange_State(TObject* Sender) {
  const int Ch = Tag_Of(Sender);
  if (!Channel_Ok(Ch) || Refused_In_Viz_Mode()) return;
  Kel_Init::Check_For_Forbidden_Parameters();
  Store_Current();
  Make_Current(Ch);
  Load(Ch);
  Post_Reconfigure();
}

void Use_Channel(int k) {
  if (!Channel_Ok(k) || Refused_In_Viz_Mode()) return;
  Uti::Select_Mpx_Channel(0, Bit(Mpx_Mode, 3 + k) ? -k : k);
  Post_Reconfigure();
}

// ---- start and stop ----

void Btn_Mpx_RunChange_State(TObject*) {
  for (const char* N : {"Btn_Mpx_Run", "Btn_Mpx5000_Run"})
    if (auto* B = Panels::Host_Control<TNy_Button>(N)) B->SetStatus(Btn_Off);
  if (Kel_Model != 5000) {
    // Channels the model lacks leave the sequence (on model 4000: channels 5 to 10).
    for (int Ch = std::max(Nb_Max_Channels, 0) + 1; Ch <= 10; ++Ch) Set_Bit(Mpx_Mode, 3 + Ch, false);
  }
  if (Kel_Model == 4000) {
    if (Bit(Mpx_Mode, 30)) Set_Bit(Mpx_Mode, 20, true);
  } else {
    Set_Bit(Mpx_Mode, 30, false);
  }
  Mpx_Nb_Used_Channels = static_cast<Integer>(Included_Channels().size());
  if (Info::Check_If_Mpx_Run_Allowed() > 0) {
    Post_Command(5);
    return;
  }
  // Refused: the message says what to change; the start's choices are dropped.
  Set_Bit(Mpx_Mode, 22, false);
  Set_Bit(Mpx_Mode, 30, false);
}

// The operator's "Disable multiplexer". The restart that follows reserves the
// recording memory again: a multiplexed recording (recording, paused for review, or
// sequences kept up to the last one, as a recording is once its first sequence's
// block is closed and the next one opened without the recording flag) is only thrown
// away when the operator confirms; "Cancel" leaves the multiplexer running and the
// recording as it was.
void Btn_Mpx_OffChange_State(TObject* Sender) {
  if (Kel_Init::Recording_Held()) {
    Back_Off(Sender);
    if (!Execute::Recording_May_Go()) return;
  }
  Stop_Multiplexer();
}

// ---- Pnl_Mpx settings ----

void Btn_Mpx_SimultaneousChange_State(TObject*) {
  Set_Bit(Mpx_Mode, 30, !Bit(Mpx_Mode, 30));
  Refresh();
}
void Btn_Mpx_Roll_OverChange_State(TObject*) {
  Set_Bit(Mpx_Mode, 0, !Bit(Mpx_Mode, 0));
  Refresh();
}
void Btn_Mpx_DisplayChange_State(TObject* Sender) { Set_Bit(Mpx_Mode, 20, Pressed_On(Sender)); }
void Btn_Mpx_Nb_SequencesNewValue(TObject* Sender) {
  Mpx_Nb_Sequences = Int_Value(Sender);
  Refresh();
}
void Combo_Mpx_First_ChannelChange(TObject* Sender) {
  auto* C = dynamic_cast<TComboBox*>(Sender);
  const int I = C ? C->ItemIndex() : -1;
  if (!Channel_Ok(I + 1)) return;
  Set_Nibble(Mpx_Mode, 16, I);
  Refresh();
}
void Btn_Mpx_Nb_ProfilesNewValue(TObject* Sender) {
  Mpx_Nb_Profiles = Int_Value(Sender);
  Store_Current();
  Refresh();
}

// ---- model 5000: operating modes ----

// The model 5000's mode, channel and group buttons restart the acquisition on another
// set-up, which clears the recording memory. Over a recording not stored they ask
// the recorder's question before they change anything: while it waits the window
// shows the set-up the recording was made with, and "Cancel" leaves the set-up, the
// recording and the buttons (the clicked one too) as they were. "Confirm" lets the
// recording go for the restart the button asks for. Clicked: the two-state button
// the operator's click has just switched, shown as it was while the question waits.
bool Recording_Kept(TObject* Clicked) {
  if (!Kel_Init::Recording_Held()) return false;
  auto* B = dynamic_cast<TNy_Button*>(Clicked);
  const TBtn_State After_Click = B ? B->Status() : Btn_Off;
  if (B) B->SetStatus(After_Click == Btn_On ? Btn_Off : Btn_On);
  if (Execute::Recording_May_Go()) {
    if (B) B->SetStatus(After_Click);
    return false;
  }
  Refresh();
  return true;
}

int Mode_Code() { return static_cast<int>(U(KEL5000_Mod_Fct1) & 15U); }
void Set_Mode_Code(int Mode) { Set_Nibble(KEL5000_Mod_Fct1, 0, Mode); }
// The channels of the current group acquired together, minus 1 (bits 0..1).
void Set_Together(int N) {
  if (Integer* W = Group_Word()) *W = static_cast<Integer>((U(*W) & ~3U) | (static_cast<std::uint32_t>(N) & 3U));
}

// A VIZ mode (codes 3 and 4) is left before another mode is chosen; true when it was.
bool Leave_VIZ_Mode() {
  const int Mode = Mode_Code();
  if (Mode != 3 && Mode != 4) return false;
  Services::MD.KEL5000_Exit_VIZ_MD();
  return true;
}

void Btn_Mode_Single_ChannelChange_State(TObject* Sender) {
  if (Recording_Kept(Sender)) return;
  Leave_VIZ_Mode();
  Set_Mode_Code(0);
  Set_Together(0);
  Post_Reconfigure();
}

void Btn_Mode_Simul_In_GroupChange_State(TObject* Sender) {
  if (Recording_Kept(Sender)) return;
  if (Leave_VIZ_Mode()) Set_Together(1);
  if (Measured_Data == 37 || Measured_Data == 38 || Measured_Data == 39)
    Info::Show_Info("Sorry", "the current compute mode is ", "not allowed", "", "Continue");
  else
    Set_Mode_Code(1);
  Post_Reconfigure();
}

void Btn_Mode_SequentialChange_State(TObject* Sender) {
  if (Recording_Kept(Sender)) return;
  Leave_VIZ_Mode();
  Set_Mode_Code(2);
  Post_Reconfigure();
}

// Mode 0's and mode 2's include row: the channel becomes current and its inclusion
// in the sequence changes, in every mode.
void Btn_Mpx5000_Include_ChChange_State(TObject* Sender) {
  const int Ch = Tag_Of(Sender);
  if (!Channel_Ok(Ch) || Recording_Kept(Sender)) return;
  Store_Current();
  Make_Current(Ch);
  Load(Ch);
  Set_Bit(Mpx5000_Mode_1, Ch - 1, !Bit(Mpx5000_Mode_1, Ch - 1));
  Post_Reconfigure();
}

// "Apply the parameters from the current channel to all channels": "Yes" sits in
// the left-hand slot (answer 2).
void Btn_KEL5000_Para_CopyChange_State(TObject* Sender) {
  Back_Off(Sender);
  if (Info::Show_Info("WARNING", "Are you sure to copy the parameters", "from the current channel to all channels",
                      "Yes", "No") != 2)
    return;
  if (!Channel_Ok(Current_Channel)) return;
  for (int Ch = 1; Ch <= std::min<int>(Nb_Max_Channels, 16); ++Ch) {
    Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
    Copy_Tgc_Row(Current_Channel, Ch);
  }
}

// The group buttons only move the current channel to the group's first one: the
// reconfiguration stores the settings in use into that channel's block.
void Btn_KEL5000_Use_GrChange_State(TObject* Sender) {
  const int G = Tag_Of(Sender);
  if (G < 1 || G > 4 || !Channel_Ok(4 * (G - 1) + 1) || Recording_Kept(Sender)) return;
  Make_Current(4 * (G - 1) + 1);
  Post_Reconfigure();
}

void Btn_KEL5000_Ch1_XChange_State(TObject* Sender) {
  const int N = Tag_Of(Sender);
  if (N < 1 || N > 3 || Recording_Kept(Sender)) return;
  Set_Together(N);
  Post_Reconfigure();
}

// The show buttons of a group: a channel switched on becomes current; clicking a
// shown channel that is not current makes it current; clicking the current one
// hides it and the lowest one still shown becomes current (the last one stays).
void Btn_KEL5000_Show_ChChange_State(TObject* Sender) {
  const int p = Tag_Of(Sender);
  Integer* W = Group_Word();
  if (p < 1 || p > 4 || !W || Recording_Kept(Sender)) return;
  const int First = 4 * (Current_Group - 1) + 1;
  const int q = ((Current_Channel - 1) & 3) + 1;
  if (Pressed_On(Sender) || p != q) {
    if (!Channel_Ok(First + p - 1)) return;
    Make_Current(First + p - 1);
    Set_Bit(*W, 3 + p, true);
  } else {
    Set_Bit(*W, 3 + p, false);
    int Lowest = 0;
    for (int k = 1; k <= 4 && !Lowest; ++k)
      if (Bit(*W, 3 + k)) Lowest = k;
    if (Lowest && Channel_Ok(First + Lowest - 1))
      Make_Current(First + Lowest - 1);
    else
      Set_Bit(*W, 3 + p, true);
  }
  Load(Current_Channel);
  Post_Reconfigure();
}

void Btn_KEL5000_Para_ApplyChange_State(TObject* Sender) {
  Back_Off(Sender);
  if (Recording_Kept(nullptr)) return;
  auto* C = Panels::Host_Control<TComboBox>("ComBox_KEL5000_Gr_Apply");
  const int Source = C && C->ItemIndex() >= 0 ? StrToIntDef(C->Text(), 0) : 0;
  const int First = 4 * (Current_Group - 1) + 1;
  if (Current_Group >= 1 && Current_Group <= 4) Copy_Parameters(Source, {First, First + 1, First + 2, First + 3}, false);
  Post_Reconfigure();
}

void Combo_Mpx5000_First_ChannelChange(TObject* Sender) {
  auto* C = dynamic_cast<TComboBox*>(Sender);
  const int Ch = C && C->ItemIndex() >= 0 ? StrToIntDef(C->Text(), 0) : 0;
  if (!Channel_Ok(Ch)) return;
  Set_Nibble(Mpx_Mode, 16, Ch - 1);
  Affi_Kel_Mpx::Update_Mpx5000_Button();
}

void Btn_Mpx5000_Define_ChChange_State(TObject* Sender) {
  const int Ch = Tag_Of(Sender);
  if (!Channel_Ok(Ch) || Recording_Kept(Sender)) return;
  Set_Nibble(Mpx5000_Mode_1, 26, Ch - 1);
  Post_Reconfigure();
}

void Btn_Mpx5000_SelectedChange_State(TObject*) {
  Set_Bit(Mpx5000_Mode_1, 20, true);
  Refresh();
}
void Btn_Mpx5000_All_UsedChange_State(TObject*) {
  Set_Bit(Mpx5000_Mode_1, 20, false);
  Refresh();
}

// The profile count of the defined channel, or of every included channel. The
// current channel's variable follows its block, so that storing the current
// variables later keeps the count.
void Btn_Mpx5000_Nb_ProfilesNewValue(TObject* Sender) {
  const Integer N = Int_Value(Sender);
  const std::vector<int> Targets = Bit(Mpx5000_Mode_1, 20) ? std::vector<int>{Defined_Channel()} : Included_Channels();
  for (int Ch : Targets) {
    if (!Channel_Ok(Ch)) continue;
    Parameter::Write_Para_Slot(Ch, 51, N);
    if (Ch == Current_Channel) Mpx_Nb_Profiles = N;
  }
  Refresh();
}

void Btn_Mpx5000_Apply_ParaChange_State(TObject* Sender) {
  Back_Off(Sender);
  if (Info::Ask_Before_Loss("All used channels", "will have the same paramaters", "Are you sure?", "No", "Yes") != 1)
    return;
  const int Source = Bit(Mpx5000_Mode_1, 20) ? Defined_Channel() : Start_Channel();
  // The settings in use are now the source's: the instrument is set up again with
  // them (and the window laid out for them, the fast-access panel with the source's
  // assisted mode), rather than the panels showing settings it does not measure with.
  if (Copy_Parameters(Source, Included_Channels(), true)) Post_Reconfigure();
}

}  // namespace

void Menus_After_Stop() {
  for (const char* N : {"Btn_Menu_File", "Btn_Menu_Preferences", "Btn_Menu_Parameters", "Btn_Menu_Compute",
                        "Btn_Menu_Cursors", "Btn_Menu_Filters", "Btn_Menu_Tools", "Btn_Menu_Display"})
    if (auto* B = Panels::Host_Control<TNy_Button>(N)) B->SetDisabled(false);
  if (auto* B = Panels::Host_Control<TNy_Button>("Btn_Menu_Mpx"))
    B->SetTag_Str(Kel_Model == 5000 ? "Pnl_Mpx5000" : "Pnl_Mpx");
  if (auto* P = Panels::Host_Control("Pnl_Mpx_Off")) P->SetVisible(false);
}

void Stop_Multiplexer() {
  if (auto* B = Panels::Host_Control<TNy_Button>("Btn_Mpx_Off")) B->SetStatus(Btn_Off);
  // The first channel as the running multiplexer takes it: the lowest included one
  // in a simultaneous acquisition, whose start-channel field is hidden and unused.
  const int First = Uti::Get_First_Mpx_Channel();
  Set_Bit(Mpx_Mode, 1, false);
  Make_Current(First);
  Load(Current_Channel);
  Menus_After_Stop();
  Post_Reconfigure();
}

void Register_Handlers(TFormBindings& B) {
  auto On = [&B](const String& Name, void (*H)(TObject*)) { B.RegisterHandler(Name, TNotifyEvent(H)); };
  On("Btn_Select_ChChange_State", Btn_Select_ChChange_State);
  for (int k = 1; k <= 10; ++k)
    B.RegisterHandler("Btn_Mpx_Channel_Use" + IntToStr(k) + "Change_State",
                      TNotifyEvent([k](TObject*) { Use_Channel(k); }));
  On("Btn_Mpx_RunChange_State", Btn_Mpx_RunChange_State);
  On("Btn_Mpx_OffChange_State", Btn_Mpx_OffChange_State);
  On("Btn_Mpx_SimultaneousChange_State", Btn_Mpx_SimultaneousChange_State);
  On("Btn_Mpx_Roll_OverChange_State", Btn_Mpx_Roll_OverChange_State);
  On("Btn_Mpx_DisplayChange_State", Btn_Mpx_DisplayChange_State);
  On("Btn_Mpx_Nb_SequencesNewValue", Btn_Mpx_Nb_SequencesNewValue);
  On("Combo_Mpx_First_ChannelChange", Combo_Mpx_First_ChannelChange);
  On("Btn_Mpx_Nb_ProfilesNewValue", Btn_Mpx_Nb_ProfilesNewValue);
  On("Btn_Mpx_SamePara_CurrentChange_State", [](TObject* S) { Copy_From_Combo(S, false); });
  On("Btn_Mpx_SamePara_AllChange_State", [](TObject* S) { Copy_From_Combo(S, true); });
  On("Btn_Mode_Single_ChannelChange_State", Btn_Mode_Single_ChannelChange_State);
  On("Btn_Mode_Simul_In_GroupChange_State", Btn_Mode_Simul_In_GroupChange_State);
  On("Btn_Mode_SequentialChange_State", Btn_Mode_SequentialChange_State);
  On("Btn_Mpx5000_Include_ChChange_State", Btn_Mpx5000_Include_ChChange_State);
  On("Btn_KEL5000_Para_CopyChange_State", Btn_KEL5000_Para_CopyChange_State);
  On("Btn_KEL5000_Use_GrChange_State", Btn_KEL5000_Use_GrChange_State);
  On("Btn_KEL5000_Ch1_XChange_State", Btn_KEL5000_Ch1_XChange_State);
  On("Btn_KEL5000_Show_ChChange_State", Btn_KEL5000_Show_ChChange_State);
  On("Btn_KEL5000_Para_ApplyChange_State", Btn_KEL5000_Para_ApplyChange_State);
  On("Combo_Mpx5000_First_ChannelChange", Combo_Mpx5000_First_ChannelChange);
  On("Btn_Mpx5000_Define_ChChange_State", Btn_Mpx5000_Define_ChChange_State);
  On("Btn_Mpx5000_SelectedChange_State", Btn_Mpx5000_SelectedChange_State);
  On("Btn_Mpx5000_All_UsedChange_State", Btn_Mpx5000_All_UsedChange_State);
  On("Btn_Mpx5000_Nb_ProfilesNewValue", Btn_Mpx5000_Nb_ProfilesNewValue);
  On("Btn_Mpx5000_Apply_ParaChange_State", Btn_Mpx5000_Apply_ParaChange_State);
  Services::Window.Btn_Mpx_OffChange_State = Stop_Multiplexer;
  Services::Window.Mpx_Menus_After_Stop = Menus_After_Stop;
}

void Bind_Controls(TForm* Form) {
  if (!Form) return;
  for (int p = 1; p <= 4; ++p)
    if (auto* B = dynamic_cast<TNy_Button*>(Form->FindComponent("Btn_KEL5000_Fast_Show_Ch" + IntToStr(p))))
      B->OnChange_State = TNotifyEvent(Btn_KEL5000_Show_ChChange_State);
}

}  // namespace Mpx_Panels
