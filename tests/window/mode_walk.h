// A seeded random walk over what an operator does on each virtual model: VIZ 1D, 2D
// and 3D entered and left in any order, the multiplexer sequential and simultaneous,
// the model 5000's groups and their parameter copies, raw data, record (stopped at a
// random moment, the live ring wrapped first or not) and store, the stored file
// replayed through the file panel and sometimes stored again, a value typed at either
// end of a control the window shows, the instrument faltering (failing reads and
// writes, a silent DSP, damaged profiles, a link that drops) at a random moment, Exit
// and a new start in the same program directory.
//
// This header holds the walk itself: its loop, one step of it at each pump point, the
// choice of the next action and what the window shows. The actions are built in
// mode_walk_steps.h, the checks made after them in mode_walk_checks.h, Exit and the
// start after it in mode_walk_restart.h.
//
// A few fixed seeds run in the suite. A longer run is asked for with
// ORVA_MODE_WALK="seeds,actions[,first seed]" (for example "40,80"), on one model
// with ORVA_MODE_WALK_MODEL=3010.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "pack/Kel_Plot.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "tests/files/recording_reader.h"
#include "tests/kept_values.h"
#include "tests/window/virtual_run_fixture.h"
#include "window/Main_MD_Simul_Scr.h"
#include "window/Simul_MD_Affi.h"

namespace Mode_Walk_Test {

using namespace Orva_Data;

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
  Dealiasing,
  Viz_Simulation,
  Record_Store,
  Replay,
  Type_End,
  Instrument_Fault,
  Exit_Start,
};

inline const char* Act_Name(TAct A) {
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
    case TAct::Dealiasing: return "de-aliasing";
    case TAct::Viz_Simulation: return "VIZ simulation";
    case TAct::Record_Store: return "record and store";
    case TAct::Replay: return "replay";
    case TAct::Type_End: return "value typed";
    case TAct::Instrument_Fault: return "instrument fault";
    case TAct::Exit_Start: return "Exit and start";
  }
  return "";
}

// The instrument's faults the walk brings about.
enum class TFault { Read, Write, Silence, Damaged_Profiles, Unplug, Random_Profiles, Recovery_Then_Random };

inline const char* Fault_Name(TFault F) {
  switch (F) {
    case TFault::Read: return "failing reads";
    case TFault::Write: return "failing writes";
    case TFault::Silence: return "a silent DSP";
    case TFault::Damaged_Profiles: return "damaged profiles";
    case TFault::Unplug: return "the link dropped";
    case TFault::Random_Profiles: return "20 profiles of random bytes";
    case TFault::Recovery_Then_Random: return "failing reads, then 20 profiles of random bytes as the recording goes on";
  }
  return "";
}

// One part of an action, tried at every pump point: Wait, Next (this part is done),
// or End (the action is over, what remains of it is dropped).
enum TPart_Result { Wait, Next, End };
using TPart = std::function<TPart_Result()>;

// A multiplexer's sequences as the walk set them up: the channels in the order of a
// sequence (from the start channel on), each channel's profile count, the sequences.
struct TSequences {
  std::vector<int> Order;
  std::map<int, int> Count;
  int Sequences = 0;
  int First = 0;
};

// A recording of channels acquired together as the walk set it up (the model 4000's
// simultaneous multiplexer, the model 5000's "Simultaneous inside a group"): the
// channels in the cycle's order, the records a recording makes; what it is, and
// whether the walk stopped it before it paused by itself (its records then fall short
// of those set).
struct TSimultaneous {
  std::vector<int> Channels;
  int Records = 0;
  String What = "simultaneous recording";
  bool Stopped = false;
};

struct TWalk_Case {
  int Model;
  unsigned Seed;
  int Actions;
};

class Mode_Walk : public Virtual_Run_Fixture {
 protected:
  TKept_Values<Integer> Kept_Mode{Measured_Data};  // a walk stopped in a mode leaves it
  // The walk of one seed: actions chosen one after the other, the program run again
  // after each Exit, until the count is reached or a check fails hard.
  void Walk(int Walk_Model, unsigned Seed, int Actions) {
    Model = Walk_Model;
    Fresh_Program_Directory("walk_" + std::to_string(Walk_Model) + "_" + std::to_string(Seed));
    Rng.seed(Seed);
    Seed_Used = Seed;
    Actions_Total = Actions;
    Pump_Budget = 4000000;
    Files_Dir = Root.path().toStdString() + "/walk_files_" + std::to_string(Walk_Model) + "_" + std::to_string(Seed);
    ForceDirectories(Files_Dir);
    Done = 0;
    Failed = Start_Due = In_Action = false;
    Pending.clear();
    Last_File.clear();
    Stored_Files.clear();
    Replayed_Through.clear();
    Trace.clear();
    Faults.clear();
    Set_Aside.clear();
    Log_Lines_Seen = 0;
    Notices.clear();
    Notice_Up = false;
    Mpx_Set_Up.reset();
    Simultaneous_Set_Up.reset();
    Group_Set_Up.reset();
    Paused_Blocks.reset();
    Sequences_Checked = Sequences_Whole = 0;
    Simultaneous_Checked = Simultaneous_Whole = 0;
    Damaged_Checked = Paused_Recoveries = 0;
    int Runs = 0;
    while ((Done < Actions_Total || Start_Due) && !Failed && Runs < Actions_Total + 2) {
      ++Runs;
      Exited = false;
      Messages.clear();
      Second_Lines.clear();
      Messages_Traced = 0;
      // The program started again in this process: the end of the last run's
      // application (its Exit) is not this one's, or every modal window would close
      // as soon as it shows.
      Application->ClearTerminated();
      Run_Fresh = true;
      Steps = {[this] { return Drive(); }};
      Run();
      End_Window();
      Simul_Window_Gone();
      if (Step != Steps.size() &&
          std::find(Messages.begin(), Messages.end(), "All data will be saved in a file") != Messages.end()) {
        // The program gave the link up, saved what it held and ended: told, and the walk
        // goes on with a new start.
        Fault("the program saved its data and ended" + Log_Tail());
        Pending.clear();
        In_Action = Start_Due = false;
        continue;
      }
      if (Step != Steps.size()) Fail("the run ended before the walk" + Log_Tail());
      if (!Exited) break;
    }
    EXPECT_FALSE(Failed) << Trace;
  }

  // --- the walk's one step -------------------------------------------------------
  bool Drive() {
    for (; Messages_Traced < Messages.size(); ++Messages_Traced)
      Trace += "     message \"" + Messages[Messages_Traced] + "\"\n";
    if (No_Profile != Last_No_Profile) {
      Last_No_Profile = No_Profile;
      ++Profiles_Seen;
    }
    if (Run_Fresh) {
      // The board stays from run to run, the platform's time starts again with each:
      // a silence that ended in the last run must not last into this one.
      Run_Fresh = false;
      if (Board) Board->Fall_Silent(0);
      Run_Start_Ns = MonotonicNanoseconds();
      Longest_Period_Us = 0;
      Notice_Panel = nullptr;
    }
    Longest_Period_Us = std::max(Longest_Period_Us, Approx_TBP_us);
    // Those made until the recorder paused: not while it is paused, nor once the store
    // has started the acquisition again (the recorder live before the store is checked).
    if (Pause == 0 && Random_Counted) Random_At_Store = static_cast<long>(Random_Made->size());
    Note_Notice();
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
    Part_Done();
    if (R == End || Not_Offered)
      Pending.clear();
    else if (!Pending.empty())
      Pending.pop_front();
    return Exited;
  }
  // Where the window's answer to a part is counted from.
  void Part_Done() {
    Last_Part_Pump = Pumps;
    Profiles_At_Last_Part = Profiles_Seen;
  }

  // A notice that needs no answer (the message panel shown without a button, its
  // first line changed in place as it counts): its lines kept when it first shows.
  void Note_Notice() {
    if (!Notice_Panel) Notice_Panel = Ctl("Pnl_Info");
    const bool Up = Notice_Panel && Notice_Panel->Visible();
    if (Up && !Notice_Up) Notices.push_back(Text("Lbl_Info_Title") + " " + Text("Lbl_Info_Msg1"));
    Notice_Up = Up;
  }

  // A recording begins ("Record", or sequences started again): the messages, notices
  // and profiles of random bytes from here on are its own.
  void Recording_Begins() {
    Sequence_Messages_From = Messages.size();
    Recording_Notices_From = Notices.size();
    Random_At_Record = Random_At_Store = static_cast<long>(Random_Made->size());
    Random_Counted = true;
    Recording_First_Block = 1;
  }

  // The window has answered the action's last part: a pump point later no command
  // waits for the dispatcher and no restart is due, the acquisition goes on (two
  // profiles made since), no message or panel waits, the recorder is live.
  bool Settled() const {
    return Answered_Since(Last_Part_Pump) && No_Profile > 3 && Profiles_Seen - Profiles_At_Last_Part >= 2 &&
           !Show_Info_In_Progress && Current_Open_Panel_Indice == 0 && Pause == 0 && !Cine_Mode;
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
    Part_Done();
    Not_Offered = false;
    if (Coin()) {
      Trace += "     the sequences ended: cleared and restarted\n";
      Recording_Begins();
      // The multiplexer starts again without a reconfiguration: the command taken is
      // the sign.
      Pending = {Then([this] { Press("Btn_Recorder_ClearAll"); }), Until_Cleared()};
      return;
    }
    const String Name = "walk" + std::to_string(Done) + "_sequences";
    // Now and then the link fails while the review waits, before the store.
    const bool Recovery_Paused = Mpx_Set_Up && Pick(3) == 0;
    Trace += "     the sequences ended: stored as " + Name + "\n";
    Pending.clear();
    if (Recovery_Paused) Pending = Paused_Recovery_Parts();
    for (const TPart& P : Store_Parts(Name)) Pending.push_back(P);
    if (Recovery_Paused)
      Pending.push_back([this] {
        if (!Settled() && !Sequence_Over()) return Wait;
        Check_Set_Ups_Kept();
        return Next;
      });
  }
  // An action that never completes ends the walk with what was seen.
  bool Over_Ceiling() {
    if (Pumps - Action_Pump <= Action_Ceiling) return false;
    Fail(String("not done after ") + std::to_string(Action_Ceiling) + " pump points: restarts " +
         std::to_string(Restarts) + ", acquiring " + std::to_string(Inside_Run_Acquisition) + ", pause " +
         std::to_string(Pause) + ", panels " + std::to_string(Current_Open_Panel_Indice) + ", playback " +
         std::to_string(Cine_Mode) + ", code " + std::to_string(Execution_Code) + ", parts left " +
         std::to_string(Pending.size()) + (Simul_Window && Simul_Window->Visible() ? ", simulation window shown" : "") +
         Log_Tail());
    return true;
  }
  // The error log's last lines, for a walk that stopped.
  String Log_Tail() const {
    std::ifstream Log(Prog + "/Error_Log.txt");
    std::deque<String> Last;
    for (String Line; std::getline(Log, Line);) {
      Last.push_back(Line);
      if (Last.size() > 6) Last.pop_front();
    }
    String S;
    for (const String& L : Last) S += "\n     [log] " + L;
    return S;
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
  static String Slots_Differing(const std::vector<Integer>& A, const std::vector<Integer>& B,
                                const std::vector<Integer>* Copied_From = nullptr) {
    String S;
    for (std::size_t i = 0; i < std::min(A.size(), B.size()); ++i)
      if (Own_Slot(i) && A[i] != B[i] && !(Copied_From && Group_Shared_Slot(i) && B[i] == (*Copied_From)[i]))
        S += " slot " + std::to_string(i) + ": " + std::to_string(A[i]) + " -> " + std::to_string(B[i]);
    return S;
  }
  // The slots every start in model 5000 group mode copies from the current channel to
  // the group's acquiring channels (KEL5000_Fixe_Para_For_Simultaneous). The plot set-up
  // after that copy sets the current channel's "show corrected" bit of Aliasing_Ctrl_2
  // (slot 114), so the next start (Exit and start, leaving a replay) copies it on.
  static bool Group_Shared_Slot(std::size_t k) {
    static const std::set<std::size_t> Shared = {0,  5,  7,  8,  9,  10, 13, 14,  17,  31, 33,
                                                 34, 35, 39, 47, 48, 49, 50, 84, 113, 114, 126, 131};
    return Shared.count(k) != 0;
  }
  // Channel Ch's block as the current channel's group copy leaves it: the current
  // channel's block when Ch is one of the group's acquiring channels, else nullptr.
  std::optional<std::vector<Integer>> Group_Copy_Source(int Ch, const std::vector<Integer>& Now) const {
    if (Model != 5000 || Mode_5000() != 1 || Current_Group < 1 || Current_Group > 4) return std::nullopt;
    const int First = 4 * Current_Group - 3;
    const int N = (KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)] & 3) + 1;
    if (Ch < First || Ch >= First + N || (Current_Channel - 1) / 4 + 1 != Current_Group) return std::nullopt;
    return Block_Of(Now, Current_Channel);
  }

  // --- choosing an action --------------------------------------------------------
  std::vector<TAct> Possible() const {
    std::vector<TAct> P;
    const bool Five = Model == 5000;
    const bool Mpx_Model = Model != 3000;
    P.push_back(TAct::Viz_2D);
    P.push_back(TAct::Viz_3D);
    if (Viz()) P.push_back(TAct::Viz_1D);
    if (Mpx_Model && !Mpx_On() && !Viz() && (!Five || Mode_5000() == 0)) {
      P.push_back(TAct::Mpx_Sequential);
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
      P.push_back(TAct::Dealiasing);
    }
    P.push_back(TAct::Record_Store);
    // The sequences the walk set up are recorded more often than not.
    if (Mpx_Set_Up || Simultaneous_Recording_Sets() > 0)
      for (int k = 0; k < 6; ++k) P.push_back(TAct::Record_Store);
    if (!Last_File.empty()) P.push_back(TAct::Replay);
    if (!Mpx_On() && (!Five || Mode_5000() == 0 || Viz())) P.push_back(TAct::Viz_Simulation);
    P.push_back(TAct::Type_End);
    P.push_back(TAct::Type_End);
    P.push_back(TAct::Instrument_Fault);
    P.push_back(TAct::Exit_Start);
    return P;
  }

  void Choose() {
    const std::vector<TAct> P = Possible();
    Current = P[Pick(P.size())];
    // The sequences set up stay with what leaves the multiplexer as it runs.
    if (Current != TAct::Record_Store && Current != TAct::Replay && Current != TAct::Type_End &&
        Current != TAct::Instrument_Fault) {
      Mpx_Set_Up.reset();
      Simultaneous_Set_Up.reset();
    }
    Group_Set_Up.reset();
    ++Done;
    In_Action = true;
    Action_Pump = Pumps;
    Part_Done();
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
  // After "Clear and restart" on a multiplexer run: it starts again without a
  // reconfiguration, the command taken is the sign.
  TPart Until_Cleared() {
    return [] { return Execution_Code == 0 && !Show_Info_In_Progress ? Next : Wait; };
  }
  // Profiles a sequential multiplexer recording makes before it pauses by itself after
  // its last sequence (none for a live run or a simultaneous one): every sequence
  // takes each included channel's profiles, counted here at the most any of them asks.
  std::int64_t Sequential_Recording_Profiles() const {
    if (!Mpx_On() || (Model == 4000 && (static_cast<std::uint32_t>(Mpx_Mode) & (1u << 30)) != 0)) return 0;
    const std::vector<Integer> All = Blocks();
    std::int64_t Included = 0, Most = std::max<Integer>(Mpx_Nb_Profiles, 0);
    for (int Ch = 1; Ch <= std::min(Channels(), Model == 5000 ? 16 : 10); ++Ch) {
      const auto Mask = static_cast<std::uint32_t>(Model == 5000 ? Mpx5000_Mode_1 : Mpx_Mode);
      if ((Mask >> (Model == 5000 ? Ch - 1 : Ch + 3) & 1u) == 0) continue;
      ++Included;
      const std::vector<Integer> B = Block_Of(All, Ch);
      if (B.size() > 51) Most = std::max<std::int64_t>(Most, B[51]);
    }
    return std::int64_t{std::max<Integer>(Mpx_Nb_Sequences, 0)} * Included * Most;
  }
  TPart Then(std::function<void()> Do) {
    return [this, Do] {
      Mark = Restarts;
      Do();
      return Next;
    };
  }

  // --- the actions (mode_walk_steps.h) --------------------------------------------
  void Build(TAct A);
  void Menu_Entry(const String& Menu_Button, const String& Entry);
  TNy_Button* Simul_Button(const String& Name) const;
  bool Simul_Shown(const String& Name) const;
  void Simul_Press(const String& Name);
  void Simul_Window_Gone();
  void Build_Viz_Simulation();
  void Build_Viz(bool Three);
  void Build_Mpx(bool Simultaneous);
  void Build_Group();
  void Build_Raw();
  void Build_Dealiasing();
  void Build_Record(bool After_Paused_Recovery = false);
  std::deque<TPart> Paused_Recovery_Parts();
  TPart Record_At_Once();
  void Assisted_Off();
  std::deque<TPart> Store_Parts(const String& Name);
  static std::int64_t Set_Up_Profiles(const TSequences& S);
  void Build_Replay();
  bool Passing_Since(int Since);
  bool Replay_Shown_Since(int Since, int& Shown);
  void Build_Type();
  void Build_Fault();
  std::deque<TPart> Fault_Parts(TFault F);
  TFault Pick_Fault(bool Random = false);
  D2xx::TDsp_Silence& Dsp();

  // --- the replay through to the last record (mode_walk_replay.h) ---------------
  String File_To_Replay() const;
  void Stored_File(const String& File);
  std::deque<TPart> Replay_Through_Parts(const String& File);
  // Pump points a replay at 1 ms a profile may stand on one record: far more than a
  // step of the replay takes (a pump point or two a millisecond).
  static constexpr int Replay_Stall_Ceiling = 5000;
  std::vector<String> Stored_Files;    // every file stored, the newest last
  std::set<String> Replayed_Through;  // those replayed through to their last record

  // --- the checks (mode_walk_checks.h) ------------------------------------------
  void Check_After();
  void Check_Channel();
  void Check_Untouched();
  void Check_One_Mode();
  static std::vector<Recording_Reader::Bytes> Memory_Records(String* Trouble = nullptr);
  static int Records_In_Memory() { return static_cast<int>(Memory_Records().size()); }
  void Check_Memory_Blocks(const String& When);
  void Check_Review_Channel();
  void Check_Stored(const String& File, const std::vector<Recording_Reader::Bytes>& Memory);
  void Check_Read_Back(const String& File);
  void Check_Stored_Again(const String& First, const String& Second);
  void Check_Sequences(const String& File, const TSequences& Set_Up);
  bool Told_Incomplete() const;
  void Check_Stamps(const String& What, const std::vector<Recording_Reader::TRecord>& Records);
  void Check_Damaged_Told(const String& File);
  void Check_Set_Ups_Kept();

  // --- the simultaneous multiplexer's recording (mode_walk_simultaneous.h) -------
  void Simultaneous_Run_Asked();
  void Keep_Simultaneous_Set_Up();
  std::int64_t Simultaneous_Recording_Sets() const;
  void Keep_Simultaneous_For_Store();
  void Keep_Group_Set_Up();
  void Check_Simultaneous_Stored(const String& File);

  // --- Exit and start (mode_walk_restart.h) -------------------------------------
  struct TExit_Snapshot {
    Integer Channel = 0, Mpx = 0, Mod_5000 = 0;
    Integer Prf = 0, Gates = 0, Emissions = 0, Frequency = 0;
    Integer Before_Viz = 0;  // the single-beam channel "VIZ 1D" goes back to
    std::vector<Integer> Blocks;
  } At_Exit;
  void Take_Exit_Snapshot();
  void Check_Start();

  std::mt19937 Rng;
  unsigned Seed_Used = 0;
  int Actions_Total = 0, Done = 0;
  TMain_MD_Simul_Scr* Simul_Window = nullptr;
  bool Failed = false, In_Action = false, Exited = false, Start_Due = false, Not_Offered = false, Run_Fresh = false;
  TAct Current = TAct::Type_End;
  std::deque<TPart> Pending;
  int Action_Pump = 0, Mark = 0;
  int Last_Part_Pump = 0;
  long Profiles_Seen = 0, Profiles_At_Last_Part = 0;
  Integer Last_No_Profile = 0;
  static constexpr int Action_Ceiling = 60000;
  // The profiles a recording's sequences may take for the walk to wait for their end:
  // each profile takes a pump point at least, and the ceiling keeps room for slow
  // profile rates and a fault's recovery.
  static constexpr std::int64_t Sequences_Wait_Limit = 10000;
  std::vector<Integer> Before;
  Integer Channel_Before = 0, Channel_At_Store = 0;
  std::set<int> Touched;
  std::size_t Messages_Seen = 0, Messages_Traced = 0;
  String Files_Dir, Last_File;
  std::vector<Recording_Reader::Bytes> Stored_Memory;  // the records in memory at the store
  // The sequences the walk set up for the multiplexer running now (none when it runs
  // none, or what runs is not what the walk set up), and those of the store under way.
  std::optional<TSequences> Mpx_Set_Up, Stored_Set_Up;
  std::size_t Sequence_Messages_From = 0;  // the messages since the sequences started
  int Sequences_Checked = 0, Sequences_Whole = 0;  // recordings of sequences checked, whole
  // The simultaneous run the walk set up and started (none when it runs none), and that
  // of the store under way; the records asked for and the most the memory may hold
  // when it was started; its recordings checked, whole.
  std::optional<TSimultaneous> Simultaneous_Set_Up, Stored_Simultaneous;
  Integer Simultaneous_Asked_Records = 0, Simultaneous_Asked_Max = 0;
  int Simultaneous_Checked = 0, Simultaneous_Whole = 0;
  // The model 5000's group recording under way (none outside one), kept from its
  // "Record" to its store.
  std::optional<TSimultaneous> Group_Set_Up;
  // Time stamps: the platform time at the program's start, the longest emission period
  // the instrument was set to since (a bound for the step between two records).
  Int64 Run_Start_Ns = 0;
  Integer Longest_Period_Us = 0;
  // Profiles of random bytes the instrument made (every one, since the walk began),
  // and how many at the recording's "Record"; the messages from there on, the notices
  // seen; recordings checked for them.
  // The places (in the order the DSP made its result bytes) of the profiles of random
  // bytes made so far.
  std::shared_ptr<std::vector<std::uint64_t>> Random_Made = std::make_shared<std::vector<std::uint64_t>>();
  long Random_At_Record = 0, Random_At_Store = 0;
  bool Random_Counted = true;  // false from the store's press until the next recording begins
  // The block the recording began in: those before it (a live block a recovery closed
  // before "Record") hold no time of the recording's.
  int Recording_First_Block = 1;
  std::size_t Recording_Notices_From = 0;
  std::vector<String> Notices;
  TControl* Notice_Panel = nullptr;
  bool Notice_Up = false;
  int Damaged_Checked = 0;
  // The channels' parameter blocks when the recorder paused with a fault to come,
  // checked once the recovery and the store are over; such recoveries brought about.
  std::optional<std::vector<Integer>> Paused_Blocks;
  int Paused_Recoveries = 0;
  String Trace;
  std::vector<String> Faults;
  std::set<String> Set_Aside;  // configuration files set aside so far
  int Log_Lines_Seen = 0;
};

}  // namespace Mode_Walk_Test
