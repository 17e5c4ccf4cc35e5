// Info: the message panel, the error log and the multiplexer run check.
#include "Info.h"
#include "Loss_Question.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <utility>

#include "Compute.h"
#include "Panels.h"
#include "Parameter.h"
#include "Services.h"
#include "Uti.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "platform/win/Safe_File.h"

using namespace Orva_Data;

namespace Info {

namespace {

// The operator window set by Set_Host_Form; while it is nullptr, Show_Info finds no panel and
// returns 0.
TForm* GMain = nullptr;
TForm* GSimul = nullptr;
// Path that Err_Log last appended to; it is cleared whenever a line is dropped, so
// Last_Err_Log_File returns "" after a failure.
String GLast_Log_File;

// ---------------------------------------------------------------- message panel

struct TMessage_Panel {
  TNy_Panel* Pnl = nullptr;
  TLabel* Title = nullptr;
  TLabel* Msg1 = nullptr;
  TLabel* Msg2 = nullptr;
  TNy_Button* Accept = nullptr;
  TNy_Button* Cancel = nullptr;
};

// Looks a control up by name on Host; dynamic_cast yields nullptr both when no component has that
// name and when it has another type.
template <class T>
T* Part(TForm* Host, const char* Name) {
  return dynamic_cast<T*>(Host->FindComponent(Name));
}

// Every one of the six parts must be found, or Show_Message gives up with 0 before touching any of
// them.
bool Find_Message_Panel(TForm* Host, TMessage_Panel& M) {
  if (!Host) return false;
  M.Pnl = Part<TNy_Panel>(Host, "Pnl_Info");
  M.Title = Part<TLabel>(Host, "Lbl_Info_Title");
  M.Msg1 = Part<TLabel>(Host, "Lbl_Info_Msg1");
  M.Msg2 = Part<TLabel>(Host, "Lbl_Info_Msg2");
  M.Accept = Part<TNy_Button>(Host, "Btn_Pnl_Info_Accept");
  M.Cancel = Part<TNy_Button>(Host, "Btn_Pnl_Info_Cancel");
  return M.Pnl && M.Title && M.Msg1 && M.Msg2 && M.Accept && M.Cancel;
}

// A line of text: as wide as the text + 20, centred in the panel, at Top.
void Place_Line(TLabel* L, const String& Text, int Panel_Width, int Top) {
  // Top is set even for an empty line, so a hidden label still reserves its height and the lines
  // below keep their places.
  L->SetTop(Top);
  if (Text.empty()) {
    L->SetVisible(false);
    return;
  }
  L->SetAlignment(taCenter);
  L->SetCaption(Text);
  const int W = L->Font()->TextWidth(Text) + 20;
  // Centring: with Panel_Width 400 and a text 180 wide, W = 200 and Left = 100.
  L->SetBounds((Panel_Width - W) / 2, Top, W, L->Height());
  L->SetVisible(true);
}

// Width of a button showing Text: its caption + 20.
int Button_Width(TNy_Button* B, const String& Text) {
  // A scratch font copied from the button's caption font and sized to its caption height measures
  // the text as the button will draw it.
  TFont F;
  F.Assign(*B->Caption_Font());
  F.SetHeight(B->Caption_Height());
  return F.TextWidth(Text) + 20;
}

// A button as wide as its caption + 20 whose right edge is at Right, 10 pixels above
// the panel's bottom edge.
void Place_Button(TNy_Button* B, const String& Text, int Right, int Panel_Height) {
  if (Text.empty()) {
    B->SetVisible(false);
    return;
  }
  B->SetCaption(Text);
  const int W = Button_Width(B, Text);
  B->SetWidth_Button(W);
  const int H = B->Height_Button();
  // With Right 390 and W 80, the button spans 310..390, and Show_Message then puts Cancel's right
  // edge at 300.
  B->SetBounds(Right - W, Panel_Height - H - 10, W, H);
  B->SetStatus(Btn_Off);
  B->SetVisible(true);
}

// The panel as wide as its form gives it, or wider when a line of text or the button
// row needs it (10 pixels of margin each side), but never wider than the window; a
// centred panel stays centred.
void Fit_Width(const TMessage_Panel& M, const String (&Lines)[3], const String& Cancel, const String& Accept) {
  // The width each panel had the first time it was fitted, kept per panel. A later call starts
  // again from it, so a panel widened for a long message shrinks back for a short one.
  static std::map<const TNy_Panel*, int> Designed;
  const int Design = Designed.try_emplace(M.Pnl, M.Pnl->Width()).first->second;
  int Need = Design;
  TLabel* Labels[] = {M.Title, M.Msg1, M.Msg2};
  for (int i = 0; i < 3; ++i)
    if (!Lines[i].empty()) Need = std::max(Need, Labels[i]->Font()->TextWidth(Lines[i]) + 40);
  int Row = 20;
  if (!Accept.empty()) Row += Button_Width(M.Accept, Accept);
  // Example: Accept 80 wide and Cancel 60 wide give Row = 20 + 80 + 60 + 10 = 170. The 10 is the
  // gap between the buttons and is added only when both are shown.
  if (!Cancel.empty()) Row += Button_Width(M.Cancel, Cancel) + (Accept.empty() ? 0 : 10);
  Need = std::max(Need, Row);
  // Capped at the wider of the design width and the parent's client width, so the cap never
  // shrinks the panel below its design. Example: design 300, need 390, client 350 gives 350.
  if (const TWinControl* Host = M.Pnl->Parent()) Need = std::min(Need, std::max(Design, Host->ClientWidth()));
  M.Pnl->SetWidth(Need);
  if (M.Pnl->Centered() && M.Pnl->Parent()) M.Pnl->SetLeft(M.Pnl->Parent()->Width() / 2 - Need / 2);
}

int Show_Message(TForm* Host, const String& Title, const String& Msg1, const String& Msg2,
                 const String& Txt_Btn_Cancel, const String& Txt_Btn_Accept) {
  // This also covers a second message asked for by a handler that runs inside the wait loop below.
  // It gets 0 at once and the open panel stays as it is.
  if (Show_Info_In_Progress) return 0;  // only one message panel at a time
  TMessage_Panel M;
  if (!Find_Message_Panel(Host, M)) return 0;

  // The width is fixed first because the lines and buttons below are centred or right-aligned
  // against the final PW.
  Fit_Width(M, {Title, Msg1, Msg2}, Txt_Btn_Cancel, Txt_Btn_Accept);
  const int PW = M.Pnl->Width(), PH = M.Pnl->Height();
  Place_Line(M.Title, Title, PW, 10);
  Place_Line(M.Msg1, Msg1, PW, M.Title->Top() + M.Title->Height() + 10);
  Place_Line(M.Msg2, Msg2, PW, M.Msg1->Top() + M.Msg1->Height() + 10);
  Place_Button(M.Accept, Txt_Btn_Accept, PW - 10, PH);
  // Without an Accept button, Cancel takes the right-hand place.
  Place_Button(M.Cancel, Txt_Btn_Cancel, Txt_Btn_Accept.empty() ? PW - 10 : M.Accept->Left() - 10, PH);

  M.Pnl->SetVisible(true);
  M.Pnl->BringToFront();
  M.Pnl->Repaint();
  // The buttons are repainted themselves after the panel, since the panel's repaint alone is not
  // relied on to redraw them.
  for (TNy_Button* B : {M.Accept, M.Cancel})
    if (B->Visible()) B->Repaint();

  if (Txt_Btn_Accept.empty() && Txt_Btn_Cancel.empty()) {
    // A notice: nothing to answer, so nothing to wait for.
    Application->ProcessMessages();
    return 0;
  }

  // The pointer is confined to the panel before the flag is raised, and it is released only after
  // the loop, so nothing outside the panel can be clicked while the question waits.
  Panels::Take_Mouse(M.Pnl);
  Show_Info_In_Progress = true;
  // A window-close request ends the wait at once, also one made before the call.
  while (Execution_Code != 1) {
    Application->HandleMessage();
    // Exit_Panel is set by the two buttons' handlers: 1 for Accept, 2 for Cancel.
    if (Exit_Panel != 0) break;
  }
  // A close request wins over any button answer and gives 0.
  const int Result = Execution_Code == 1 ? 0 : Exit_Panel;
  Panels::Free_Mouse_From_Panel();
  // The steps run in reverse order of setup: release the pointer, hide the panel, show again
  // whichever panel was on top, and only then allow a new message.
  M.Pnl->SetVisible(false);
  Panels::Reshow_Top_Panel();
  Show_Info_In_Progress = false;
  return Result;
}

// ---------------------------------------------------------------- error log

String Time_Of_Day() {
  // localtime_r fills a local tm, so no shared static buffer is touched.
  const std::time_t T = std::time(nullptr);
  std::tm Tm{};
  localtime_r(&T, &Tm);
  char Buf[16];
  // "HH:MM:SS" is 8 characters plus the terminator, well inside 16.
  std::strftime(Buf, sizeof Buf, "%H:%M:%S", &Tm);
  return Buf;
}

String State_Directory() {
  // An empty variable counts as unset, the same as a missing one.
  if (const char* X = std::getenv("XDG_STATE_HOME"); X && *X) return String(X) + "/Orva";
  if (const char* H = std::getenv("HOME"); H && *H) return String(H) + "/.local/state/Orva";
  // An empty result makes Err_Log skip the state-directory fallback.
  return "";
}

// Appends without following a link planted at the log's name.
bool Append(const String& File, const String& Line) { return Append_No_Follow(File, Line.data(), Line.size()); }

// ---------------------------------------------------------------- multiplexer run check

bool Included(int Ch) { return Uti::Channel_Is_Included(Ch); }

// Channels that have a parameter block.
int Last_Channel() {
  // Only whole blocks count. Example: a table of 2048 Integers holds 8 blocks of 256, and with
  // Nb_Max_Channels 16 the last channel is 8.
  const int Blocks = static_cast<int>(Channels_Para_Fct.size() / Orva_Data::Para_Block_Size);
  return std::min(Nb_Max_Channels, Blocks);
}

Integer Slot(int Ch, int K) { return Parameter::Read_Para_Slot(Ch, K); }
void Set_Slot(int Ch, int K, Integer V) {
  // Example: channel 3, slot 5 gives index 2 × 256 + 5 = 517. A write whose index falls outside
  // the table, or whose channel is below 1, is ignored.
  const std::size_t I = static_cast<std::size_t>(Ch - 1) * Orva_Data::Para_Block_Size + static_cast<std::size_t>(K);
  if (Ch >= 1 && I < Channels_Para_Fct.size()) Channels_Para_Fct[I] = V;
}

// The shift is done on an unsigned copy so that testing bit 31 of a negative word is well defined.
bool Bit(Integer Word, int N) { return ((static_cast<unsigned>(Word) >> N) & 1u) != 0; }

// The notice has "Continue" as its only button, so it waits for that answer. Whatever happens, the
// caller receives -1.
int Refuse(const String& Title, const String& L1, const String& L2) {
  Services::Info.Show_Info(Title, L1, L2, "", "Continue");
  return -1;
}
int Refuse(const String& L1, const String& L2) { return Refuse("WARNING", L1, L2); }

bool Forbidden_Code(Integer Code) {
  return Code == 32 || Code == 33 || Code == 37 || Code == 38 || Code == 39 || Code == 50;
}

// Parameter slots of a channel block.
enum : int {
  // Slot numbers inside a 256-Integer channel block; they follow the numbering noted beside the
  // current-channel variables in Orva_Data.
  S_Assisted = 1, S_Prf = 5, S_Power = 7, S_First_Gate = 9, S_Skip_Gate = 10, S_Gates = 13, S_Emissions = 14,
  S_Settling = 17, S_Filter = 27, S_Gain = 28, S_Code = 31, S_Pre_Trigger = 35, S_After_Trigger = 48,
  S_Skip_Profiles = 84, S_Aliasing = 113
};

// A further channel compared with the first one on model 4000 in simultaneous
// acquisition; 0 when it agrees, -1 after the warning.
int Check_Simultaneous_4000(int Ch, int First) {
  // The first mismatch shows its warning and returns. The later checks are not made.
  if (Slot(Ch, S_Assisted) == 1) return Refuse("The assisted mode is not allowed", "in simultaneous acquisition mode");
  const String Must = "All the channels must have the";
  const struct {
    int Slot;
    const char* Line;
  } Same[] = {{S_Prf, "same PRF value"},
              {S_Emissions, "same number of emission pro profile"},
              {S_Settling, "same number of emissions pro profile"},
              {S_Power, "same emitting power,... "}};
  for (const auto& S : Same)
    if (Slot(Ch, S.Slot) != Slot(First, S.Slot)) return Refuse(Must, S.Line);
  const Integer A = Slot(Ch, S_Aliasing), A1 = Slot(First, S_Aliasing);
  // Bit 0 of the aliasing word switches the correction on, and it must agree across channels. Only
  // when it is on are the method bits (mask 0x0D) and the high byte compared.
  if ((A & 1) != (A1 & 1)) return Refuse("All the channels must correct the", "aliasing");
  if (A1 & 1) {
    if ((A & 0x0D) != (A1 & 0x0D)) return Refuse("For all the channels the aliasing correction", "method must be identical");
    if ((A & 0xFF00) != (A1 & 0xFF00)) return Refuse("All the channels must have the same", "PRF difference");
  }
  const struct {
    int Slot;
    const char* Line;
  } Same_Value[] = {{S_Skip_Profiles, "value of Skipped profile"},
                    {S_Pre_Trigger, "value of Pre Trigger Profiles"},
                    {S_After_Trigger, "value of acquired number of profiles"}};
  for (const auto& S : Same_Value)
    if (Slot(Ch, S.Slot) != Slot(First, S.Slot)) return Refuse("All the channels must have the same", S.Line);
  return 0;
}

}  // namespace

void Set_Host_Form(TForm* Main_Form) {
  GMain = Main_Form;
  Panels::Set_Host_Form(Main_Form);
}
void Set_Simul_Host_Form(TForm* Simul_Form) { GSimul = Simul_Form; }

void Install_Services() {
  Services::Info.Show_Info = [](const std::string& Title, const std::string& Msg1, const std::string& Msg2,
                                const std::string& Txt_Btn_Cancel, const std::string& Txt_Btn_Accept) {
    return Show_Info(Title, Msg1, Msg2, Txt_Btn_Cancel, Txt_Btn_Accept);
  };
  // Both services are lambdas that forward to the functions below, so the lower units never call
  // Info directly.
  Services::Info.Err_Log = [](int Code, const std::string& Text) { return Err_Log(Code, Text); };
}

int Show_Info(const String& Title, const String& Msg1, const String& Msg2, const String& Txt_Btn_Cancel,
              const String& Txt_Btn_Accept) {
  return Show_Message(GMain, Title, Msg1, Msg2, Txt_Btn_Cancel, Txt_Btn_Accept);
}

int Ask_Before_Loss(const String& Title, const String& Msg1, const String& Msg2, const String& Txt_Btn_Cancel,
                    const String& Txt_Btn_Accept) {
  // The guard lives for the whole Show_Info call, including its wait, and is destroyed on return.
  const Services::TLoss_Question Loss;
  return Show_Info(Title, Msg1, Msg2, Txt_Btn_Cancel, Txt_Btn_Accept);
}

int Show_Simul_MD_Info(const String& Title, const String& Msg1, const String& Msg2, const String& Txt_Btn_Cancel,
                       const String& Txt_Btn_Accept) {
  return Show_Message(GSimul, Title, Msg1, Msg2, Txt_Btn_Cancel, Txt_Btn_Accept);
}

void Hide_Info() {
  for (TForm* Host : {GMain, GSimul}) {
    if (!Host) continue;
    auto* Pnl = Part<TNy_Panel>(Host, "Pnl_Info");
    if (!Pnl) continue;
    // The pointer is released only when this very panel is the one holding it, so a confinement by
    // another panel is left alone.
    if (Mouse_Is_Forced_In_A_Panel && Panel_In_Which_Mouse_Is_Forced == Pnl) Panels::Free_Mouse_From_Panel();
    Pnl->SetVisible(false);
  }
  // The flag is cleared even when no host form or panel was found.
  Show_Info_In_Progress = false;
}

TCounted_Notice::TCounted_Notice(String Title, String Msg1, std::function<String(int Count)> Msg2)
    : FTitle(std::move(Title)), FMsg1(std::move(Msg1)), FMsg2(std::move(Msg2)) {}

TCounted_Notice::TCounted_Notice(String Title, String Msg1, String Fixed_Msg2)
    : FTitle(std::move(Title)), FMsg1(std::move(Msg1)), FFixed_Msg2(std::move(Fixed_Msg2)) {}

// The count-based text wins when a function was given; otherwise the fixed line is used.
String TCounted_Notice::Line2() const { return FMsg2 ? FMsg2(FCount) : FFixed_Msg2; }

int TCounted_Notice::Add() {
  ++FCount;
  if (FCount == 1) {
    // With both button texts empty, Show_Info returns at once and does not set
    // Show_Info_In_Progress, so Add never blocks.
    Services::Info.Show_Info(FTitle, FMsg1, Line2(), "", "");
  } else if (Shown()) {
    // The second line is updated in place only while the panel still shows this notice's title.
    // Once another message has replaced it, later counts change nothing on screen.
    if (auto* L = Panels::Host_Control<TLabel>("Lbl_Info_Msg2")) L->SetCaption(Line2());
  }
  return FCount;
}

bool TCounted_Notice::Shown() const {
  const auto* P = Panels::Host_Control<TControl>("Pnl_Info");
  const auto* T = Panels::Host_Control<TLabel>("Lbl_Info_Title");
  return P != nullptr && T != nullptr && P->Visible() && T->Caption() == FTitle;
}

void TCounted_Notice::End() {
  // The panel is hidden only when it still shows this notice, so another message on screen
  // survives End.
  if (Shown()) Panels::Host_Control<TControl>("Pnl_Info")->SetVisible(false);
  FCount = 0;
}

int Err_Log(int Err_Code, const String& Txt_Info) {
  try {
    // Example: "14:03:07, Err code = 12  text" followed by CR LF.
    const String Line = Time_Of_Day() + ", Err code = " + std::to_string(Err_Code) + "  " + Txt_Info + "\r\n";
    const String Beside = BesideProgramForWrite("Error_Log.txt");
    if (Append(Beside, Line)) {
      GLast_Log_File = Beside;
      return Err_Code;
    }
    const String Dir = State_Directory();
    const String Fallback = Dir.empty() ? "" : Dir + "/Error_Log.txt";
    // The directory is created first, since the state directory may not exist yet.
    if (!Dir.empty() && ForceDirectories(Dir) && Append(Fallback, Line)) {
      GLast_Log_File = Fallback;
      return Err_Code;
    }
    GLast_Log_File.clear();
  } catch (...) {
    // Any exception from formatting, path lookup or writing is swallowed. The code is still
    // returned, so callers can write return Err_Log(...).
    GLast_Log_File.clear();  // logging never raises: the line is dropped
  }
  return Err_Code;
}

String Last_Err_Log_File() { return GLast_Log_File; }

int Check_If_Mpx_Run_Allowed() {
  const int Last = Last_Channel();
  int Count = 0, First = 0;
  // Counts the included channels among those with a block and remembers the lowest one as First.
  for (int Ch = 1; Ch <= Last; ++Ch)
    if (Included(Ch)) {
      ++Count;
      if (!First) First = Ch;
    }
  if (Mpx_Nb_Used_Channels <= 1 || Count <= 1) return Refuse("At least 2 channels must be selected", "");

  // All channels share one measured-data code until one differs.
  Mpx_Mode |= 1 << 21;
  const Integer Code = Slot(First, S_Code);
  // Gate counts of all included channels are summed into Mpx_Simultaneous_Total_Gates. The first
  // included channel sets the total and each later one adds to it.
  for (int Ch = First; Ch <= Last; ++Ch) {
    if (!Included(Ch)) continue;
    const String No = std::to_string(Ch);
    if (Ch == First)
      Mpx_Simultaneous_Total_Gates = Slot(Ch, S_Gates);
    else
      Mpx_Simultaneous_Total_Gates += Slot(Ch, S_Gates);
    if (Forbidden_Code(Slot(Ch, S_Code))) return Refuse("The channel " + No + " uses", "a forbidden compute mode");
    if (Ch == First) {
      // Only the first channel is checked for assisted mode here. On model 4000 in simultaneous
      // mode, Check_Simultaneous_4000 refuses it for the later ones.
      if (Slot(Ch, S_Assisted) == 1)
        return Refuse("WARNING for channel: " + No, "The assisted mode is not allowed", "if the multiplexer is active");
      continue;
    }
    if (Slot(Ch, S_Code) != Code) Mpx_Mode &= ~(1 << 21);
    if (Kel_Model == 4000) {
      if (Bit(Mpx_Mode, 30) && Check_Simultaneous_4000(Ch, First) < 0) return -1;
    } else if (Kel_Model == 3000 || Kel_Model == 3010) {
      if (Slot(Ch, S_Filter) != Slot(First, S_Filter))
        return Refuse("All the channels must have the", "same sampling volume size");
      if (Slot(Ch, S_Gain) != Slot(First, S_Gain)) return Refuse("All the channels must have the", "overall gain");
    }
  }

  if (Bit(Mpx_Mode, 30)) {
    // Simultaneous acquisition: the channels share one PRF period, n emissions each.
    if (!Bit(Mpx_Mode, 21)) return Refuse("All the channels must have the", "same computed mode,... ");
    const int N = Mpx_Nb_Used_Channels;
    Integer P = Slot(First, S_Prf);
    // The PRF must give each channel at least 64 us. Example: with N = 3 the minimum is 192.
    if (P < 64LL * N)
      return Refuse("The PRF value is to low", "Minimum possible value = " + std::to_string(64LL * N) + "us");
    if (P % N != 0) {
      Services::Info.Show_Info("WARNING", "The PRF value will be adapted", "for all the channels", "", "Continue");
      // Rounds down to a multiple of N. Example: P = 200 and N = 3 give 198, which is written into
      // every included channel's PRF slot.
      P = (P / N) * N;
      for (int Ch = First; Ch <= Last; ++Ch)
        if (Included(Ch)) Set_Slot(Ch, S_Prf, P);
    }
    // The skip count is taken from the current-channel variable Skip_Profiles, with bit 0 dropped.
    const Integer S = static_cast<Integer>(static_cast<unsigned>(Skip_Profiles) >> 1);
    if (S % N != 0) {
      Services::Info.Show_Info("WARNING", "The value of Skip Profiles will be adapted", "for all the channels", "",
                               "Continue");
      // Skipping on (bit 0) with the count m in the bits above: the count the
      // message announces.
      const Integer M = (S / N) * N;
      for (int Ch = First; Ch <= Last; ++Ch)
        if (Included(Ch)) Set_Slot(Ch, S_Skip_Profiles, 2 * M + 1);
    }
    // Each channel's share of the period. Example: 198 / 3 = 66 us.
    const int T = P / N;
    for (int Ch = First; Ch <= Last; ++Ch) {
      if (!Included(Ch)) continue;
      const String Line = "Not possible to place all the gates for channel " + std::to_string(Ch);
      const int G = Compute::Nb_Possible_Gates(T, Slot(Ch, S_First_Gate), Slot(Ch, S_Skip_Gate));
      if (G < 4) return Refuse(Line, "");  // no gate count fits the shared period
      if (Slot(Ch, S_Gates) > G) {
        Services::Info.Show_Info("WARNING", Line, "The number of gates will be reduced to " + std::to_string(G), "",
                                 "Continue");
        // Only channels asking for more gates than fit are cut down to G.
        Set_Slot(Ch, S_Gates, G);
      }
    }
    return First;
  }

  // Sequential acquisition from the channel chosen as the first of the sequence.
  const int C = static_cast<int>((static_cast<unsigned>(Mpx_Mode) >> 16) & 15u) + 1;
  if (!Included(C) || C > Last) return Refuse("The channel used as the starting channel is not selected", "");
  // When bit 20 is set, all curves are shown in one graph. That needs a common code, and only
  // codes 0, 1, 2, 30 and 31 are accepted.
  if (Bit(Mpx_Mode, 20)) {
    if (!Bit(Mpx_Mode, 21)) return Refuse("All the channels must have the", "same computed mode,... ");
    if (!(Code == 0 || Code == 1 || Code == 2 || Code == 30 || Code == 31))
      return Refuse("the selected compute mode does not allowed", "to display all the curves in the same graph");
  }
  return C;
}

}  // namespace Info
