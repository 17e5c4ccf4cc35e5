// A seeded random walk over what an operator does on each virtual model: VIZ 1D, 2D
// and 3D entered and left in any order, the multiplexer sequential and simultaneous,
// the model 5000's groups and their parameter copies, raw data, record and store,
// the stored file replayed through the file panel, a value typed at either end of a
// control the window shows, Exit and a new start in the same program directory.
// After every action, once the window has answered:
//  - the current channel is one the model has (channel 10 only in VIZ 2D/3D, whose
//    parameters it holds on the models 3000, 3010 and 4000);
//  - the channels the action did not touch keep their parameter blocks;
//  - the status bar, the side panel and the plots show one mode, the one in force;
//  - a stored recording is offered by the program's file panel, replays, and holds
//    the records that were stored;
//  - after Exit and a start nothing is refused, and the start is in the state Exit
//    stored: the channel acquired, its set, every other channel's block, the VIZ
//    mode where the model keeps it, the multiplexer stopped.
//
// A few fixed seeds run in the suite. A longer run is asked for with
// ORVA_MODE_WALK="seeds,actions[,first seed]" (for example "40,80"), on one model
// with ORVA_MODE_WALK_MODEL=3010; with ORVA_MODE_WALK_PENDING=1 it also walks into
// the faults listed in Known_Pending, which the suite's seeds step around.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "pack/Kel_Plot.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "tests/window/virtual_run_fixture.h"
#include "window/Main_MD_Simul_Scr.h"
#include "window/Simul_MD_Affi.h"

namespace {

using namespace Orva_Data;

// Faults of this walk that are known and mended elsewhere: while a name is listed,
// the walk does not take the action in the state that shows the fault (the longer
// run takes it and reports it).
const std::set<String> Known_Pending = {};

enum class TAct {
  Viz_2D,
  Viz_3D,
  Viz_1D,
  Mpx_Sequential,
  Mpx_Simultaneous,
  Mpx_Off,
  Group,
  Group_Apply,
  Para_Copy,
  Assisted,
  Raw_Data,
  Viz_Simulation,
  Record_Store,
  Replay,
  Type_End,
  Exit_Start,
};

const char* Act_Name(TAct A) {
  switch (A) {
    case TAct::Viz_2D: return "VIZ 2D";
    case TAct::Viz_3D: return "VIZ 3D";
    case TAct::Viz_1D: return "VIZ 1D";
    case TAct::Mpx_Sequential: return "multiplexer sequential";
    case TAct::Mpx_Simultaneous: return "multiplexer simultaneous";
    case TAct::Mpx_Off: return "multiplexer off";
    case TAct::Group: return "group";
    case TAct::Group_Apply: return "group parameters from a channel";
    case TAct::Para_Copy: return "parameters to all channels";
    case TAct::Assisted: return "assisted mode";
    case TAct::Raw_Data: return "raw data";
    case TAct::Viz_Simulation: return "VIZ simulation";
    case TAct::Record_Store: return "record and store";
    case TAct::Replay: return "replay";
    case TAct::Type_End: return "value typed";
    case TAct::Exit_Start: return "Exit and start";
  }
  return "";
}

// One part of an action, tried at every pump point: Wait, Next (this part is done),
// or End (the action is over, what remains of it is dropped).
enum TPart_Result { Wait, Next, End };
using TPart = std::function<TPart_Result()>;

struct TWalk_Case {
  int Model;
  unsigned Seed;
  int Actions;
};

class Mode_Walk : public Virtual_Run_Fixture {
 protected:
  // The walk of one seed: actions chosen one after the other, the program run again
  // after each Exit, until the count is reached or a check fails hard.
  void Walk(int Walk_Model, unsigned Seed, int Actions, bool Avoid_Pending) {
    Model = Walk_Model;
    Fresh_Program_Directory("walk_" + std::to_string(Walk_Model) + "_" + std::to_string(Seed));
    Rng.seed(Seed);
    Seed_Used = Seed;
    Actions_Total = Actions;
    Pending_Avoided = Avoid_Pending;
    Pump_Budget = 4000000;
    Files_Dir = Root.path().toStdString() + "/walk_files_" + std::to_string(Walk_Model) + "_" + std::to_string(Seed);
    ForceDirectories(Files_Dir);
    Done = 0;
    Failed = Start_Due = In_Action = false;
    Pending.clear();
    Last_File.clear();
    Trace.clear();
    Faults.clear();
    Set_Aside.clear();
    Log_Lines_Seen = 0;
    int Runs = 0;
    while ((Done < Actions_Total || Start_Due) && !Failed && Runs < Actions_Total + 2) {
      ++Runs;
      Exited = false;
      Messages.clear();
      Messages_Traced = 0;
      // The program started again in this process: the end of the last run's
      // application (its Exit) is not this one's, or every modal window would close
      // as soon as it shows.
      Application->ClearTerminated();
      Steps = {[this] { return Drive(); }};
      Run();
      End_Window();
      Simul_Window_Gone();
      if (Step != Steps.size()) Fail("the run ended before the walk");
      if (!Exited) break;
    }
    EXPECT_FALSE(Failed) << Trace;
  }

  // --- the walk's one step -------------------------------------------------------
  bool Drive() {
    for (; Messages_Traced < Messages.size(); ++Messages_Traced)
      Trace += "     message \"" + Messages[Messages_Traced] + "\"\n";
    if (Failed) return true;
    if (!Simul_Window) {
      // The simulation window beside the operator window, as the program makes it.
      Simul_Window = new TMain_MD_Simul_Scr(nullptr);
      Message_Form_Beside = Simul_Window;
      Simul_MD_Affi::Install_Model();
    }
    if (Pending.empty()) {
      if (Sequence_Over()) {
        Answer_The_Sequence_End();
        return false;
      }
      if (!Settled()) return Over_Ceiling();
      if (Start_Due) {
        Start_Due = false;
        Check_Start();
        Messages_Seen = Messages.size();
      } else if (In_Action) {
        Check_After();
      }
      In_Action = false;
      if (Failed || Done >= Actions_Total) return true;
      Choose();
      return false;
    }
    if (Over_Ceiling()) return true;
    const TPart Part = Pending.front();
    const TPart_Result R = Part();
    if (R == Wait) return false;
    if (R == End || Not_Offered)
      Pending.clear();
    else if (!Pending.empty())
      Pending.pop_front();
    return Exited;
  }

  // The window has answered: acquiring again, no message or panel waiting, the
  // recorder live, any command posted taken.
  bool Settled() const {
    return Inside_Run_Acquisition && No_Profile > 3 && !Show_Info_In_Progress && Current_Open_Panel_Indice == 0 &&
           Pause == 0 && !Cine_Mode && Execution_Code == 0 && Pumps - Action_Pump > 20;
  }
  // A multiplexer that stops after its last sequence (the bit a recording sets stays
  // with the settings) pauses by itself on its review, "Do store" offered.
  bool Sequence_Over() {
    return Inside_Run_Acquisition && Mpx_On() && (Mpx_Mode & 1) != 0 && Pause == -1 && !Cine_Mode &&
           !Show_Info_In_Progress && Current_Open_Panel_Indice == 0 && Execution_Code == 0 &&
           Get("Btn_Recorder_Store")->Visible() && Caption("Btn_Recorder_Store") == "Do store";
  }
  // The operator answers it as the review offers: the recording stored, or cleared
  // and the sequences started again.
  void Answer_The_Sequence_End() {
    Action_Pump = Pumps;
    Not_Offered = false;
    if (Coin()) {
      Trace += "     the sequences ended: cleared and restarted\n";
      // The multiplexer starts again without a reconfiguration: the command taken is
      // the sign.
      Pending = {Then([this] { Press("Btn_Recorder_ClearAll"); }),
                 [this] { return Execution_Code == 0 && !Show_Info_In_Progress ? Next : Wait; }};
      return;
    }
    const String Name = "walk" + std::to_string(Done) + "_sequences";
    Trace += "     the sequences ended: stored as " + Name + "\n";
    Pending = Store_Parts(Name);
  }
  // An action that never completes ends the walk with what was seen.
  bool Over_Ceiling() {
    if (Pumps - Action_Pump <= Action_Ceiling) return false;
    Fail(String("not done after ") + std::to_string(Action_Ceiling) + " pump points: restarts " +
         std::to_string(Restarts) + ", acquiring " + std::to_string(Inside_Run_Acquisition) + ", pause " +
         std::to_string(Pause) + ", panels " + std::to_string(Current_Open_Panel_Indice) + ", playback " +
         std::to_string(Cine_Mode) + ", code " + std::to_string(Execution_Code) + ", parts left " +
         std::to_string(Pending.size()) + (Simul_Window && Simul_Window->Visible() ? ", simulation window shown" : ""));
    return true;
  }
  void Fail(const String& What) {
    Failed = true;
    // A walk stopped inside the simulation window: the window is left as at the
    // program's end, or its modal loop would hold the run.
    if (Simul_Window && Simul_Window->Visible()) Simul_Window->Close_For_Program_End();
    Faults.push_back(Where() + What);
    ADD_FAILURE() << Where() << What << "\n" << Trace;
  }
  // A check that does not stop the walk.
  void Fault(const String& What) {
    Faults.push_back(Where() + What);
    ADD_FAILURE() << Where() << What << "\n" << Trace;
  }
  String Where() const {
    return "model " + std::to_string(Model) + " seed " + std::to_string(Seed_Used) + " action " + std::to_string(Done) +
           " (" + Act_Name(Current) + "; channel " + std::to_string(Current_Channel) + ", code " +
           std::to_string(Measured_Data) + ", Mpx_Mode " + std::to_string(Mpx_Mode) +
           (Model == 5000 ? ", mode " + std::to_string(Mode_5000()) : String()) + "): ";
  }
  bool Pending_Fault(const String& Name) const { return Pending_Avoided && Known_Pending.count(Name) != 0; }

  // --- what the window shows -----------------------------------------------------
  TControl* Ctl(const String& Name) const { return dynamic_cast<TControl*>(Form->FindComponent(Name)); }
  // Shown on screen: the control and every panel holding it.
  bool Shown(const String& Name) const { return Shown(Ctl(Name)); }
  static bool Shown(const TControl* C) {
    if (!C) return false;
    for (; C != nullptr; C = C->Parent())
      if (!C->Visible()) return false;
    return true;
  }
  bool Viz() const { return (Mpx_Mode & 4) != 0; }
  bool Viz_3D_On() const { return (Mpx_Mode & 0xC) == 0xC; }
  bool Mpx_On() const { return (Mpx_Mode & 2) != 0; }
  int Mode_5000() const { return KEL5000_Mod_Fct1 & 15; }
  int Channels() const { return Nb_Max_Channels; }

  std::vector<Integer> Blocks() const { return Channels_Para_Fct; }
  static std::vector<Integer> Block_Of(const std::vector<Integer>& All, int Ch) {
    const auto At = static_cast<std::ptrdiff_t>(Ch - 1) * 256;
    if (Ch < 1 || static_cast<std::size_t>(At + 256) > All.size()) return {};
    return {All.begin() + At, All.begin() + At + 256};
  }
  // The slots a channel's own set is loaded from; the others of a block carry state
  // shared by the channels (the multiplexer and operating-mode words, the current
  // channel, the recorder's) or nothing.
  static bool Own_Slot(std::size_t k) {
    return k <= 10 || (k >= 12 && k <= 29) || k == 31 || k == 32 || (k >= 36 && k <= 39) || k == 41 || k == 42 ||
           (k >= 44 && k <= 46) || (k >= 48 && k <= 51) || (k >= 54 && k <= 58) || (k >= 61 && k <= 119 && k != 83) ||
           (k >= 121 && k <= 123) || k == 126 || k == 131;
  }
  static String Slots_Differing(const std::vector<Integer>& A, const std::vector<Integer>& B) {
    String S;
    for (std::size_t i = 0; i < std::min(A.size(), B.size()); ++i)
      if (Own_Slot(i) && A[i] != B[i]) S += " slot " + std::to_string(i) + ": " + std::to_string(A[i]) + " -> " + std::to_string(B[i]);
    return S;
  }

  // --- choosing an action --------------------------------------------------------
  std::vector<TAct> Possible() const {
    std::vector<TAct> P;
    const bool Five = Model == 5000;
    const bool Mpx_Model = Model != 3000;
    if (!(Viz() && Pending_Fault("viz-mode-from-viz-mode"))) {
      P.push_back(TAct::Viz_2D);
      P.push_back(TAct::Viz_3D);
    }
    if (Viz()) P.push_back(TAct::Viz_1D);
    if (Mpx_Model && !Mpx_On() && !Viz() && (!Five || Mode_5000() == 0)) {
      P.push_back(TAct::Mpx_Sequential);
      if (Model == 4000 || Model == 3010) P.push_back(TAct::Mpx_Simultaneous);
    }
    if (Mpx_On() || (Five && Mode_5000() == 2)) P.push_back(TAct::Mpx_Off);
    if (Five && !Mpx_On()) P.push_back(TAct::Group);
    if (Five && Mode_5000() == 1) P.push_back(TAct::Group_Apply);
    if (Five && Mode_5000() == 0) P.push_back(TAct::Para_Copy);
    if (!Viz() && !Mpx_On()) {
      P.push_back(TAct::Assisted);
      P.push_back(TAct::Raw_Data);
    }
    if (!(Mpx_On() && Pending_Fault("store-multiplexed-channel"))) P.push_back(TAct::Record_Store);
    if (!Last_File.empty()) P.push_back(TAct::Replay);
    if (!Mpx_On() && (!Five || Mode_5000() == 0 || Viz())) P.push_back(TAct::Viz_Simulation);
    P.push_back(TAct::Type_End);
    P.push_back(TAct::Type_End);
    if (!(Mpx_On() && Pending_Fault("exit-with-multiplexer"))) P.push_back(TAct::Exit_Start);
    return P;
  }

  void Choose() {
    const std::vector<TAct> P = Possible();
    Current = P[Pick(P.size())];
    ++Done;
    In_Action = true;
    Action_Pump = Pumps;
    Mark = Restarts;
    Before = Blocks();
    Channel_Before = Current_Channel;
    Touched.clear();
    Touched.insert(static_cast<int>(Current_Channel));
    // The model 5000 acquires a group's channels together (a group, VIZ 2D/3D): they
    // share what is set on one of them, and leaving or entering such a mode sets them.
    if (Model == 5000 && (Mode_5000() == 1 || Mode_5000() == 3 || Mode_5000() == 4 || Current == TAct::Viz_2D ||
                          Current == TAct::Viz_3D || Current == TAct::Group))
      for (int k = 1; k <= 4; ++k) Touched.insert((std::clamp<int>(Current_Group, 1, 4) - 1) * 4 + k);
    Messages_Seen = Messages.size();
    Panels::Close_All_Menu_Panels();
    Not_Offered = false;
    Trace += "  " + std::to_string(Done) + ". " + Act_Name(Current) + " (channel " + std::to_string(Current_Channel) +
             ", Mpx_Mode " + std::to_string(Mpx_Mode) + (Model == 5000 ? ", mode " + std::to_string(Mode_5000()) : "") +
             ", gates " + std::to_string(Nb_Gates) + " nprf " + std::to_string(Nprf) + " prf " + std::to_string(Prf_Periode_us) + ")";
    Trace += "\n";
    Build(Current);
  }
  std::size_t Pick(std::size_t N) { return std::uniform_int_distribution<std::size_t>(0, N - 1)(Rng); }
  bool Coin() { return Pick(2) == 0; }

  // Parts that wait for the acquisition after a restart asked for since Mark.
  TPart Until_Acquiring() {
    return [this] { return Acquiring_Since(Mark) && !Show_Info_In_Progress ? Next : Wait; };
  }
  TPart Then(std::function<void()> Do) {
    return [this, Do] {
      Mark = Restarts;
      Do();
      return Next;
    };
  }

  void Build(TAct A) {
    switch (A) {
      case TAct::Viz_2D:
      case TAct::Viz_3D: Build_Viz(A == TAct::Viz_3D); break;
      case TAct::Viz_1D:
        Touched.insert(10);
        Touched.insert(static_cast<int>(Current_Channel_Before_VIZ_MD));
        Pending = {Then([this] {
                     if (Model == 5000)
                       Menu_Entry("Btn_Menu_Mpx", "Btn_Mode_Single_Channel");
                     else
                       Menu_Entry("Btn_Menu_VIZ_MD", "Btn_VIZ_1D");
                   }),
                   Until_Acquiring()};
        break;
      case TAct::Mpx_Sequential:
      case TAct::Mpx_Simultaneous: Build_Mpx(A == TAct::Mpx_Simultaneous); break;
      case TAct::Mpx_Off:
        Pending = {Then([this] {
          if (Model == 5000 && !Mpx_On())
            Menu_Entry("Btn_Menu_Mpx", "Btn_Mode_Single_Channel");
          else
            Menu_Entry("Btn_Menu_Mpx", "Btn_Mpx_Off");
        })};
        break;
      case TAct::Group: Build_Group(); break;
      case TAct::Group_Apply: {
        const int G = std::clamp<int>(Current_Group, 1, 4);
        for (int k = 1; k <= 4; ++k) Touched.insert((G - 1) * 4 + k);
        const int From = static_cast<int>(Pick(16));
        Trace += "     from channel " + std::to_string(From + 1) + "\n";
        Pending = {Then([this, From] {
          Panels::Enter_Menu(10);
          auto* C = Get<TComboBox>("ComBox_KEL5000_Gr_Apply");
          if (C && From < C->Items()->Count()) {
            C->SetItemIndex(From);
            if (C->OnChange) C->OnChange(C);
          }
          Press("Btn_KEL5000_Para_Apply");
        })};
        break;
      }
      case TAct::Para_Copy:
        for (int Ch = 1; Ch <= Channels(); ++Ch) Touched.insert(Ch);
        Pending = {Then([this] {
          Panels::Enter_Menu(10);
          Panel_Answer = 2;  // "Yes" copies
          Press("Btn_KEL5000_Para_Copy");
          Panel_Answer = 1;
        })};
        break;
      case TAct::Assisted:
        Pending = {[this] {
          if (!Shown("Btn_Assisted_Mode")) return End;
          Mark = Restarts;
          Press("Btn_Assisted_Mode");
          return Next;
        }};
        break;
      case TAct::Raw_Data: Build_Raw(); break;
      case TAct::Viz_Simulation: Build_Viz_Simulation(); break;
      case TAct::Record_Store: Build_Record(); break;
      case TAct::Replay: Build_Replay(); break;
      case TAct::Type_End: Build_Type(); break;
      case TAct::Exit_Start:
        Pending = {[this] {
          Take_Exit_Snapshot();
          Exited = true;
          Start_Due = true;
          Press("Btn_Exit");
          return Next;
        }};
        break;
    }
  }

  // A menu opened by the pointer and one of its entries pressed, when the menu shows
  // it (a running multiplexer's menu offers only "Disable multiplexer").
  void Menu_Entry(const String& Menu_Button, const String& Entry) {
    Open_Menu(Menu_Button);
    if (!Shown(Entry)) {
      Trace += "     " + Entry + " not offered\n";
      Not_Offered = true;  // the rest of the action is dropped
      return;
    }
    Press(Entry);
  }

  TNy_Button* Simul_Button(const String& Name) const {
    return dynamic_cast<TNy_Button*>(Simul_Window->FindComponent(Name));
  }
  bool Simul_Shown(const String& Name) const {
    auto* C = dynamic_cast<TControl*>(Simul_Window->FindComponent(Name));
    return Simul_Window->Visible() && C && Shown(C);
  }
  void Simul_Press(const String& Name) {
    TNy_Button* B = Simul_Button(Name);
    ASSERT_NE(B, nullptr) << Name;
    B->MouseDown(mbLeft, 0, 2, 2);
  }

  void Simul_Window_Gone() {
    delete Simul_Window;
    Simul_Window = nullptr;
    Message_Form_Beside = nullptr;
    Simul_MD_Affi::Model = Simul_MD_Affi::TSimul_Model{};
  }

  // The simulation window from the VIZ menu (the model 5000's mode panel): its
  // parameters accepted, sometimes a run started and stopped, then "Exit", sometimes
  // refused once ("No") before it is accepted ("Yes"). From VIZ 2D/3D the probe panel
  // comes before the window and again after it, where the operator applies or cancels.
  void Build_Viz_Simulation() {
    Touched.insert(10);
    const bool From_Viz = Viz();
    const bool Cancel_After = From_Viz && Coin();
    const bool Run_First = Coin();
    const bool Refuse_First = Coin();
    auto Run_State = std::make_shared<int>(0);  // run pressed: 1 while its press lasts, 2 after
    Trace += String("     ") + (Run_First ? "run, stop, " : "") + (Refuse_First ? "exit \"No\", " : "") + "exit" +
             (From_Viz ? (Cancel_After ? ", probe panel cancelled" : ", probe panel applied") : "") + "\n";
    auto Probe_Panel = [this] { return Visible("Pnl_VIZ_2D_Probes") ? String("2D") : Visible("Pnl_VIZ_3D_Probes") ? String("3D") : String(); };
    Pending = {Then([this] {
                 if (Model == 5000)
                   Menu_Entry("Btn_Menu_Mpx", "Btn_Mode_VIZ_MD_Simul");
                 else
                   Menu_Entry("Btn_Menu_VIZ_MD", "Btn_VIZ_MD_Simul");
               }),
               [this, From_Viz, Probe_Panel] {
                 if (From_Viz) {
                   const String D = Probe_Panel();
                   if (D.empty()) return Simul_Window->Visible() ? Next : Wait;
                   Press("Btn_VIZ_" + D + "_Apply");
                 }
                 return Next;
               },
               [this] {
                 if (!Simul_Shown("Pnl_Simul_MD_Parameters")) return Simul_Window->Visible() || Restarts <= Mark ? Wait : End;
                 Simul_Press("Btn_Simul_MD_Para_Accept");
                 return Next;
               },
               [this, Run_First, Run_State] {
                 if (!Simul_Shown("Pnl_Simul_Md_Cmd") || Simulation_Runing != 0 || MD_Execution_Mode != 0) return Wait;
                 // The run goes on inside the press: pressed after this part, so that the
                 // walk's next parts are tried while it runs.
                 if (Run_First)
                   Application->PostCall([this, Run_State] {
                     *Run_State = 1;
                     Simul_Press("Btn_Simul_MD_Run");
                     *Run_State = 2;
                   });
                 return Next;
               },
               [this, Run_First, Run_State] {
                 if (Run_First) {
                   if (*Run_State == 2) {
                     // The run has ended by itself, before any Stop.
                     Trace += "     the run ended by itself\n";
                     return Next;
                   }
                   if (MD_Execution_Mode == 0) return Wait;
                   Simul_Press("Btn_Simul_MD_Stop");
                 }
                 return Next;
               },
               [this, Refuse_First] {
                 if (!Refuse_First) return Next;
                 if (!Simul_Shown("Btn_SimulMD_Exit") || MD_Execution_Mode != 0) return Wait;
                 Panel_Answer = 2;  // "No": the simulation goes on
                 Simul_Press("Btn_SimulMD_Exit");
                 Panel_Answer = 1;
                 return Next;
               },
               [this, Refuse_First] {
                 if (Refuse_First && !Simul_Shown("Btn_SimulMD_Exit"))
                   Fault("\"No\" to leaving the simulation left its window");
                 return Next;
               },
               [this] {
                 if (!Simul_Shown("Btn_SimulMD_Exit") || MD_Execution_Mode != 0) return Simul_Window->Visible() ? Wait : End;
                 Mark = Restarts;
                 Simul_Press("Btn_SimulMD_Exit");  // "Yes"
                 return Next;
               },
               [this, From_Viz, Cancel_After, Probe_Panel] {
                 if (Simul_Window->Visible()) return Wait;
                 if (!From_Viz) return Next;
                 const String D = Probe_Panel();
                 if (D.empty()) return Acquiring_Since(Mark) ? Next : Wait;
                 Press("Btn_VIZ_" + D + (Cancel_After ? "_Cancel" : "_Apply"));
                 return Next;
               },
               Until_Acquiring()};
  }

  void Build_Viz(bool Three) {
    Touched.insert(10);
    if (Model == 5000) Touched.insert((std::clamp<int>(Current_Group, 1, 4) - 1) * 4 + 1);
    const String D = Three ? "3D" : "2D";
    const bool Type_In_Panel = Coin();
    const bool At_Max = Coin();
    const int Which = static_cast<int>(Pick(4));
    Pending = {Then([this, Three] {
                 if (Model == 5000)
                   Menu_Entry("Btn_Menu_Mpx", Three ? "Btn_Mode_VIZ_3D_In_Group" : "Btn_Mode_VIZ_2D_In_Group");
                 else
                   Menu_Entry("Btn_Menu_VIZ_MD", Three ? "Btn_VIZ_3D" : "Btn_VIZ_2D");
               }),
               [this, D, Type_In_Panel, At_Max, Which] {
                 const String Panel = "Pnl_VIZ_" + D + "_Probes";
                 if (Acquiring_Since(Mark) && Viz() && !Visible(Panel)) return End;  // no geometry asked
                 if (!Visible(Panel)) return Wait;
                 if (Type_In_Panel) {
                   // One of the panel's values at an end of its range, then Apply.
                   const char* Names[] = {"_Angle", "_Dist", "_Dec_Tr1", "_Dec_Tr2"};
                   const String Name = "Btn_VIZ_" + D + Names[Which];
                   if (auto* V = dynamic_cast<TNy_Value_Button*>(Ctl(Name)); V && Shown(V) && !V->Disabled()) {
                     Trace += "     " + Name + " = " + FloatToStr(At_Max ? V->Max() : V->Min()) + "\n";
                     Type(Name, At_Max ? V->Max() : V->Min());
                   }
                 }
                 Press("Btn_VIZ_" + D + "_Apply");
                 return Next;
               },
               [this, D] {
                 // The geometry refused (the frequencies differ): the panel stays; cancel.
                 if (Visible("Pnl_VIZ_" + D + "_Probes") && !Show_Info_In_Progress && Messages.size() > Messages_Seen) {
                   Press("Btn_VIZ_" + D + "_Cancel");
                   return Next;
                 }
                 return Acquiring_Since(Mark) ? Next : Wait;
               }};
  }

  // Includes a few channels (each made current by its button, its assisted mode
  // switched off as the operator does), then runs the multiplexer.
  void Build_Mpx(bool Simultaneous) {
    std::vector<int> All;
    for (int Ch = 1; Ch <= Channels(); ++Ch) All.push_back(Ch);
    std::shuffle(All.begin(), All.end(), Rng);
    const std::size_t N = 2 + Pick(2);
    std::vector<int> Chosen(All.begin(), All.begin() + static_cast<std::ptrdiff_t>(std::min(N, All.size())));
    std::sort(Chosen.begin(), Chosen.end());
    Trace += "     on";
    for (int Ch : Chosen) Trace += " " + std::to_string(Ch);
    Trace += "\n";
    for (int Ch = 1; Ch <= Channels(); ++Ch) Touched.insert(Ch);  // "same parameters" and includes
    const bool Five = Model == 5000;
    if (Five)
      Pending.push_back(Then([this] { Menu_Entry("Btn_Menu_Mpx", "Btn_Mode_Sequential"); }));
    for (int Ch : Chosen) {
      Pending.push_back([this, Ch, Five] {
        if (Restarts > Mark && !Acquiring_Since(Mark)) return Wait;
        Panels::Enter_Menu(10);
        Mark = Restarts;
        const String Include = (Five ? "Btn_Mpx5000_Include_Ch" : "Btn_Mpx_Channel_Use") + std::to_string(Ch);
        if (!Shown(Include)) return Next;
        if (Btn(Include)->Status() != Btn_On) Press(Include);
        return Next;
      });
      Pending.push_back([this] {
        if (Restarts > Mark && !Acquiring_Since(Mark)) return Wait;
        if (Assisted_Mode && Shown("Btn_Assisted_Mode")) {
          Mark = Restarts;
          Press("Btn_Assisted_Mode");
        }
        return Next;
      });
    }
    Pending.push_back([this, Simultaneous, Five] {
      if (Restarts > Mark && !Acquiring_Since(Mark)) return Wait;
      Panels::Enter_Menu(10);
      Mark = Restarts;
      if (Five) {
        auto* First = Get<TComboBox>("Combo_Mpx5000_First_Channel");
        if (First && First->Items()->Count() > 0) {
          First->SetItemIndex(0);
          if (First->OnChange) First->OnChange(First);
        }
        Type("Btn_Mpx5000_Nb_Profiles", 4);
        Type("Btn_Mpx5000_Nb_Sequences", 2);
        Press("Btn_Mpx5000_Run");
        return Next;
      }
      Type("Btn_Mpx_Nb_Profiles", 4);
      if (Simultaneous) {
        Press_To("Btn_Mpx_Simultaneous", true);
        Press("Btn_Mpx_SamePara_All");
      } else {
        Press_To("Btn_Mpx_Simultaneous", false);
        Type("Btn_Mpx_Nb_Sequences", 2);
        auto* First = Get<TComboBox>("Combo_Mpx_First_Channel");
        if (First && First->Items()->Count() > 0) {
          First->SetItemIndex(0);
          if (First->OnChange) First->OnChange(First);
        }
      }
      return Next;
    });
    if (!Five)
      Pending.push_back([this] {
        if (Restarts > Mark && !Acquiring_Since(Mark)) return Wait;
        Panels::Enter_Menu(10);
        Mark = Restarts;
        Press("Btn_Mpx_Run");
        return Next;
      });
  }

  void Build_Group() {
    const int G = 1 + static_cast<int>(Pick(4));
    const int K = 1 + static_cast<int>(Pick(3));
    Trace += "     group " + std::to_string(G) + ", channels 1 to " + std::to_string(K + 1) + "\n";
    for (int k = 1; k <= 4; ++k) Touched.insert((G - 1) * 4 + k);
    Touched.insert(1);
    Pending = {Then([this] { Menu_Entry("Btn_Menu_Mpx", "Btn_Mode_Simul_In_Group"); }), Until_Acquiring(),
               Then([this, G] {
                 Panels::Enter_Menu(10);
                 Press("Btn_KEL5000_Use_Gr" + std::to_string(G));
               }),
               Until_Acquiring(), Then([this, K] {
                 Panels::Enter_Menu(10);
                 Press("Btn_KEL5000_Ch1_" + std::to_string(K + 1));
               })};
  }

  void Build_Raw() {
    Pending = {Then([this] { Menu_Entry("Btn_Menu_Tools", "Btn_Acquire_IQ"); }),
               [this] {
                 if (Visible("Pnl_Acqui_IQ")) {
                   Mark = Restarts;
                   Press("Btn_Acqui_IQ_Execute");
                   return Next;
                 }
                 // Refused with a message: nothing more to do.
                 return Messages.size() > Messages_Seen && Settled() ? End : Wait;
               },
               [this] {
                 if (!(Restarts > Mark && Inside_Run_Acquisition && Measured_Data == 29 && No_Block == 1 &&
                       Visible("Btn_Recorder_RemoveBlock")))
                   return Messages.size() > Messages_Seen && Settled() ? End : Wait;
                 Mark = Restarts;
                 Press("Btn_Recorder_RemoveBlock");  // "Exit acquisition mode"
                 return Next;
               },
               [this] { return Acquiring_Since(Mark) && Measured_Data != 29 ? Next : Wait; }};
  }

  // The records stored in memory: each closed block's count, and the records of the
  // block being filled before the recording position.
  static int Records_In_Memory() {
    int N = 0;
    for (std::size_t B = 1; B < Block_Info.size() && Block_Info[B].Start_Address; ++B) {
      const TBlock_Info& I = Block_Info[B];
      if (I.Nb_Profiles > 0) {
        N += I.Nb_Profiles;
        continue;
      }
      for (const std::uint8_t* P = I.Start_Address; P < I.End_Address && P < Ptr_Mem_Pro;) {
        const int L = Profile_Record::Get_U16(P);
        if (L < Profile_Record::Min_Record_Length || P + L - 1 > I.End_Address) break;
        ++N;
        P += L;
      }
    }
    return N;
  }

  void Build_Record() {
    const String Name = "walk" + std::to_string(Done);
    Pending = {[this] {
                 if (Caption("Btn_Recorder_Record") != "Record") return End;
                 Press("Btn_Recorder_Record");
                 return Next;
               },
               [this] {
                 // A multiplexed recording pauses by itself after its sequences.
                 if (Pause != 0 && Visible("Btn_Recorder_Store")) return Next;
                 if (Caption("Btn_Recorder_Record") != "Stop" || No_Profile_In_Block < 8) return Wait;
                 Press("Btn_Recorder_Record");
                 return Next;
               },
               [this] { return Pause != 0 && Visible("Btn_Recorder_Store") ? Next : Wait; }};
    for (const TPart& P : Store_Parts(Name)) Pending.push_back(P);
  }

  // The paused recording stored under Name from the recorder bar's store button: the
  // file written, the channel in use still current.
  std::deque<TPart> Store_Parts(const String& Name) {
    return {[this] {
              Stored_Count = Records_In_Memory();
              Channel_At_Store = Current_Channel;
              Press("Btn_Recorder_Store");
              return Next;
            },
            [this, Name] {
              if (!Visible("Pnl_Store")) return Wait;
              Mark = Restarts;
              Store_As(Files_Dir, Name);
              return Next;
            },
            [this, Name] {
              if (Visible("Pnl_Store") || !Acquiring_Since(Mark) || Pause != 0) return Wait;
              const String File = ResolvePath(Files_Dir + "/" + Name + ".bdd");
              if (!FileExists(File)) {
                Fault("no file " + File + " after the store");
                return Next;
              }
              Last_File = Name + ".bdd";
              Last_File_Count = Stored_Count;
              if (Current_Channel != Channel_At_Store)
                Fault("the store made channel " + std::to_string(Current_Channel) + " current, not " +
                      std::to_string(Channel_At_Store));
              return Next;
            }};
  }

  void Build_Replay() {
    Touched.clear();  // playback left, the live state is back whole
    Pending = {Then([this] { Menu_Entry("Btn_Menu_File", "Btn_Get_File"); }),
               [this] {
                 if (!Visible("Pnl_GetFile")) return Wait;
                 Pick_File(Files_Dir, Last_File);
                 if (!Visible("Btn_Pnl_GetFile_Accept")) {
                   Fault(Last_File + " is not offered by the file panel");
                   Press("Btn_Pnl_GetFile_Cancel");
                   return End;
                 }
                 Mark = Restarts;
                 Press("Btn_Pnl_GetFile_Accept");
                 return Next;
               },
               [this] {
                 if (Visible("Pnl_GetFile") || Show_Info_In_Progress) return Wait;
                 if (!Cine_Mode) {
                   if (Messages.size() > Messages_Seen) {
                     Fault(Last_File + " refused: " + Messages.back());
                     return End;
                   }
                   return Wait;
                 }
                 if (!Passing_Since(Mark)) return Wait;
                 if (Records_In_Memory() != Last_File_Count)
                   Fault(Last_File + " replays " + std::to_string(Records_In_Memory()) + " records, " +
                         std::to_string(Last_File_Count) + " were stored");
                 Mark = Restarts;
                 Click("Btn_Cimena_Exit");
                 return Next;
               },
               [this] { return !Cine_Mode && Passing_Since(Mark) ? Next : Wait; }};
  }

  // Acquiring (or replaying) again after a command: through a reconfiguration, or,
  // while the multiplexer runs (a recording it made is replayed as it was taken), through
  // its start, which reconfigures nothing and may show only a few records of a channel.
  bool Passing_Since(int Since) {
    if (Restarts > Since) return Acquiring_Since(Since);
    return (Mpx_Mode & 2) != 0 && Inside_Run_Acquisition && Execution_Code == 0;
  }

  // A value button the window shows, at either end of its range.
  void Build_Type() {
    // The side panel as it stands, or a menu of the mode opened first.
    const char* Menus[] = {"", "Btn_Menu_Mpx", "Btn_Menu_VIZ_MD"};
    const String Menu_Button = Menus[Pick(Model == 5000 ? 2 : 3)];
    if (!Menu_Button.empty() && Shown(Menu_Button)) {
      Open_Menu(Menu_Button);
      // The multiplexer's and the modes' values are set for the channels they use.
      for (int Ch = 1; Ch <= Channels(); ++Ch) Touched.insert(Ch);
    }
    std::vector<TNy_Value_Button*> Shown_Buttons;
    for (int i = 0; i < Form->ComponentCount(); ++i)
      if (auto* B = dynamic_cast<TNy_Value_Button*>(Form->Components(i)); B && Shown(B) && !B->Disabled()) {
        if (B->Name() == "Btn_MD_Nprf_2" && Pending_Fault("viz-emissions-2048")) continue;
        Shown_Buttons.push_back(B);
      }
    if (Shown_Buttons.empty()) {
      Panels::Close_All_Menu_Panels();
      return;
    }
    std::sort(Shown_Buttons.begin(), Shown_Buttons.end(),
              [](const TNy_Value_Button* A, const TNy_Value_Button* B) { return A->Name() < B->Name(); });
    TNy_Value_Button* B = Shown_Buttons[Pick(Shown_Buttons.size())];
    const double V = Coin() ? B->Max() : B->Min();
    const String Name = B->Name();
    Trace += "     " + Name + " = " + FloatToStr(V) + "\n";
    Pending = {Then([this, Name, V] {
      Type(Name, V);
      Panels::Close_All_Menu_Panels();
    })};
  }

  // --- the checks ----------------------------------------------------------------
  void Check_After() {
    Check_Channel();
    Check_Untouched();
    Check_One_Mode();
  }

  void Check_Channel() {
    const bool Ten = Viz() && Model != 5000 && Current_Channel == 10;
    if (!Ten && (Current_Channel < 1 || Current_Channel > Channels()))
      Fault("the current channel " + std::to_string(Current_Channel) + " is not one of the model's " +
            std::to_string(Channels()) + (Viz() ? " (in VIZ mode)" : " (not in VIZ mode)"));
  }

  void Check_Untouched() {
    const std::vector<Integer> After = Blocks();
    for (int Ch = 1; Ch <= Channels(); ++Ch) {
      if (Touched.count(Ch) || Ch == Current_Channel) continue;
      const String D = Slots_Differing(Block_Of(Before, Ch), Block_Of(After, Ch));
      if (!D.empty()) Fault("channel " + std::to_string(Ch) + ", not touched, changed:" + D);
    }
  }

  // The status bar, the side panel and the plots show the mode in force.
  void Check_One_Mode() {
    const bool V = Viz();
    String Strip = Text("Lbl_Channel");
    while (!Strip.empty() && Strip.back() == ' ') Strip.pop_back();
    if (V) {
      if (!(Model == 5000 && Pending_Fault("status-bar-viz-5000")) && Strip == "CH:")
        Fault("in VIZ mode the status bar shows \"CH:\" and channel " + Text("Lbl_Chan_No1"));
    } else {
      if (Strip != "CH:") Fault("out of VIZ mode the status bar shows \"" + Strip + "\"");
      const String First = Shown("Lbl_Chan_No1") ? Text("Lbl_Chan_No1") : String();
      const int Shown_Channel = First.empty() ? 0 : std::atoi(First.c_str());
      if (Shown_Channel < 1 || Shown_Channel > Channels())
        Fault("the status bar names channel \"" + First + "\" out of VIZ mode");
    }
    if (V && Shown("Pnl_Fast_Access_Para")) Fault("the single-beam side panel is shown in VIZ mode");
    if (!V && Shown("Pnl_MD_Fast_Access_Para")) Fault("the VIZ side panel is shown out of VIZ mode");
    int Rec_Plots = 0, Plots = 0;
    for (int i = 1; i <= 3; ++i) {
      TKel_Plot* P = Profil_Plot[static_cast<std::size_t>(i)];
      if (!P || !P->Visible()) continue;
      ++Plots;
      if (P->XY_Curves[P->Ref_Curve()].Legende_Y.rfind("REC", 0) == 0) ++Rec_Plots;
    }
    const int Receivers = V ? (Viz_3D_On() ? 3 : 2) : 0;
    if (Rec_Plots != Receivers)
      Fault(std::to_string(Rec_Plots) + " receiver plots shown of " + std::to_string(Plots) + ", the mode has " +
            std::to_string(Receivers));
  }

  // --- Exit and start ------------------------------------------------------------
  struct TExit_Snapshot {
    Integer Channel = 0, Mpx = 0, Mod_5000 = 0;
    Integer Prf = 0, Gates = 0, Emissions = 0, Frequency = 0;
    std::vector<Integer> Blocks;
  } At_Exit;

  void Take_Exit_Snapshot() {
    At_Exit = {Current_Channel, Mpx_Mode, KEL5000_Mod_Fct1, Prf_Periode_us, Nb_Gates, Nprf, Freq_Emi, Blocks()};
  }

  void Check_Start() {
    Current = TAct::Exit_Start;
    const bool Was_Viz = (At_Exit.Mpx & 4) != 0;
    // Models 3000 and 4000 keep no VIZ block: they start single-beam on channel 1 and say so.
    const bool Viz_Dropped = Was_Viz && (Model == 3000 || Model == 4000);
    std::vector<String> Expected_Messages;
    if (Viz_Dropped)
      Expected_Messages.push_back(String("The ") + ((At_Exit.Mpx & 0xC) == 0xC ? "VIZ 3D" : "VIZ 2D") +
                                  " parameters are not kept on this model:");
    if (Messages != Expected_Messages) {
      String M;
      for (const String& S : Messages) M += " \"" + S + "\"";
      Fault("messages at the start:" + M);
    }
    std::ifstream Log(Prog + "/Error_Log.txt");
    int Line_No = 0;
    for (String Line; std::getline(Log, Line);)
      if (++Line_No > Log_Lines_Seen && Line.find("Read_Cfg_File") != String::npos) Fault("[log] " + Line);
    Log_Lines_Seen = Line_No;
    for (const auto& E : std::filesystem::directory_iterator(Prog))
      if (E.path().extension() == ".bak" && Set_Aside.insert(E.path().filename().string()).second)
        Fault("set aside at the start: " + E.path().filename().string());
    const Integer Channel = Viz_Dropped || (Model == 4000 && At_Exit.Channel == 10 && !Was_Viz) ? 1 : At_Exit.Channel;
    if (Current_Channel != Channel)
      Fault("started on channel " + std::to_string(Current_Channel) + ", Exit was on " + std::to_string(At_Exit.Channel));
    if (Mpx_On()) Fault("the multiplexer runs at the start");
    if (!Viz_Dropped && (Mpx_Mode & 0xC) != (At_Exit.Mpx & 0xC))
      Fault("VIZ bits " + std::to_string(Mpx_Mode & 0xC) + " at the start, " + std::to_string(At_Exit.Mpx & 0xC) +
            " at Exit");
    if (Model == 5000 && Mode_5000() != (At_Exit.Mod_5000 & 15) && (At_Exit.Mod_5000 & 15) != 2)
      Fault("operating mode " + std::to_string(Mode_5000()) + " at the start, " +
            std::to_string(At_Exit.Mod_5000 & 15) + " at Exit");
    if (!Viz_Dropped) {
      const auto Same = [this](const char* What, Integer Now, Integer Then) {
        if (Now != Then) Fault(String(What) + " " + std::to_string(Now) + " at the start, " + std::to_string(Then) + " at Exit");
      };
      Same("emission period", Prf_Periode_us, At_Exit.Prf);
      Same("gates", Nb_Gates, At_Exit.Gates);
      Same("emissions", Nprf, At_Exit.Emissions);
      Same("emission frequency", Freq_Emi, At_Exit.Frequency);
    }
    const std::vector<Integer> Now = Blocks();
    for (int Ch = 1; Ch <= Channels(); ++Ch) {
      if (Ch == At_Exit.Channel || Ch == Current_Channel) continue;
      const String D = Slots_Differing(Block_Of(At_Exit.Blocks, Ch), Block_Of(Now, Ch));
      if (!D.empty()) Fault("channel " + std::to_string(Ch) + " changed over Exit and start:" + D);
    }
  }

  std::mt19937 Rng;
  unsigned Seed_Used = 0;
  int Actions_Total = 0, Done = 0;
  bool Pending_Avoided = true;
  TMain_MD_Simul_Scr* Simul_Window = nullptr;
  bool Failed = false, In_Action = false, Exited = false, Start_Due = false, Not_Offered = false;
  TAct Current = TAct::Type_End;
  std::deque<TPart> Pending;
  int Action_Pump = 0, Mark = 0;
  static constexpr int Action_Ceiling = 60000;
  std::vector<Integer> Before;
  Integer Channel_Before = 0, Channel_At_Store = 0;
  std::set<int> Touched;
  std::size_t Messages_Seen = 0, Messages_Traced = 0;
  String Files_Dir, Last_File;
  int Stored_Count = 0, Last_File_Count = 0;
  String Trace;
  std::vector<String> Faults;
  std::set<String> Set_Aside;  // configuration files set aside so far
  int Log_Lines_Seen = 0;
};

class Mode_Walk_Of_A_Model : public Mode_Walk, public ::testing::WithParamInterface<TWalk_Case> {};

TEST_P(Mode_Walk_Of_A_Model, EveryStepLeavesOneWholeMode) {
  const TWalk_Case C = GetParam();
  Walk(C.Model, C.Seed, C.Actions, true);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Mode_Walk_Of_A_Model,
                         ::testing::Values(TWalk_Case{3000, 1, 40}, TWalk_Case{3010, 1, 40}, TWalk_Case{4000, 1, 40},
                                           TWalk_Case{5000, 1, 40}, TWalk_Case{3000, 2, 40}, TWalk_Case{3010, 2, 40},
                                           TWalk_Case{4000, 2, 40}, TWalk_Case{5000, 2, 40}),
                         [](const ::testing::TestParamInfo<TWalk_Case>& I) {
                           return "Model" + std::to_string(I.param.Model) + "Seed" + std::to_string(I.param.Seed);
                         });

// The longer run, asked for by ORVA_MODE_WALK="seeds,actions[,first seed]": every
// model (or ORVA_MODE_WALK_MODEL), every seed (the known pending faults walked into
// too with ORVA_MODE_WALK_PENDING). Each fault is reported with its model, seed and
// action, and the walk that led there.
TEST_F(Mode_Walk, LongerRunAskedForByTheEnvironment) {
  const char* Asked = std::getenv("ORVA_MODE_WALK");
  if (!Asked) GTEST_SKIP() << "ORVA_MODE_WALK=\"seeds,actions[,first seed]\" runs it";
  int Seeds = 0, Actions = 0;
  unsigned First = 100;
  char Sep = 0;
  std::istringstream In(Asked);
  In >> Seeds >> Sep >> Actions;
  if (In >> Sep) In >> First;
  ASSERT_GT(Seeds, 0);
  ASSERT_GT(Actions, 0);
  const char* Only = std::getenv("ORVA_MODE_WALK_MODEL");
  const char* Into_Pending = std::getenv("ORVA_MODE_WALK_PENDING");
  std::vector<String> All_Faults;
  for (int M : {3000, 3010, 4000, 5000}) {
    if (Only && std::atoi(Only) != M) continue;
    for (unsigned S = First; S < First + static_cast<unsigned>(Seeds); ++S) {
      // Each seed its own walk from a fresh program directory.
      Walk(M, S, Actions, Into_Pending == nullptr);
      for (const String& F : Faults) All_Faults.push_back(F);
      std::printf("model %d seed %u: %d actions, %zu faults\n", M, S, Done, Faults.size());
    }
  }
  std::printf("faults found: %zu\n", All_Faults.size());
  for (const String& F : All_Faults) std::printf("  %s\n", F.c_str());
}

}  // namespace
