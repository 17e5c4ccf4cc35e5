// The walk's actions, each a list of parts tried at the pump points: what the operator
// presses, types and waits for.
#pragma once

#include <cmath>

#include "engine/Window_Controls.h"
#include "tests/window/mode_walk.h"

namespace Mode_Walk_Test {

inline void Mode_Walk::Build(TAct A) {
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
    case TAct::Dealiasing: Build_Dealiasing(); break;
    case TAct::Viz_Simulation: Build_Viz_Simulation(); break;
    case TAct::Record_Store: Build_Record(); break;
    case TAct::Replay: Build_Replay(); break;
    case TAct::Type_End: Build_Type(); break;
    case TAct::Instrument_Fault: Build_Fault(); break;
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
inline void Mode_Walk::Menu_Entry(const String& Menu_Button, const String& Entry) {
  Open_Menu(Menu_Button);
  if (!Shown(Entry)) {
    Trace += "     " + Entry + " not offered\n";
    Not_Offered = true;  // the rest of the action is dropped
    return;
  }
  Press(Entry);
}

inline TNy_Button* Mode_Walk::Simul_Button(const String& Name) const {
  return dynamic_cast<TNy_Button*>(Simul_Window->FindComponent(Name));
}
inline bool Mode_Walk::Simul_Shown(const String& Name) const {
  auto* C = dynamic_cast<TControl*>(Simul_Window->FindComponent(Name));
  return Simul_Window->Visible() && C && Shown(C);
}
inline void Mode_Walk::Simul_Press(const String& Name) {
  TNy_Button* B = Simul_Button(Name);
  ASSERT_NE(B, nullptr) << Name;
  B->MouseDown(mbLeft, 0, 2, 2);
}

inline void Mode_Walk::Simul_Window_Gone() {
  delete Simul_Window;
  Simul_Window = nullptr;
  Message_Form_Beside = nullptr;
  Simul_MD_Affi::Model = Simul_MD_Affi::TSimul_Model{};
}

// The simulation window from the VIZ menu (the model 5000's mode panel): its
// parameters accepted, sometimes a run started and stopped, then "Exit", sometimes
// refused once ("No") before it is accepted ("Yes"). From VIZ 2D/3D the probe panel
// comes before the window and again after it, where the operator applies or cancels.
inline void Mode_Walk::Build_Viz_Simulation() {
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

inline void Mode_Walk::Build_Viz(bool Three) {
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

// Includes a few channels and only them, each made current by its button (pressed
// off and on again when it was included already) and given a profile count and gates
// of its own, its assisted mode switched off as the operator does; a sequential run
// gets a number of sequences and a start channel among them. Then the multiplexer
// runs, the walk keeps what it set up for the checks after each store, and every
// other time records it at once.
inline void Mode_Walk::Build_Mpx(bool Simultaneous) {
  std::vector<int> All;
  const bool Five = Model == 5000;
  const int Last = Five ? std::min(Channels(), 16) : std::min(Channels(), 10);
  for (int Ch = 1; Ch <= Last; ++Ch) All.push_back(Ch);
  std::shuffle(All.begin(), All.end(), Rng);
  const std::size_t N = 2 + Pick(2);
  std::vector<int> Chosen(All.begin(), All.begin() + static_cast<std::ptrdiff_t>(std::min(N, All.size())));
  std::sort(Chosen.begin(), Chosen.end());
  // A simultaneous run is the model 4000's only; elsewhere the button is not there and
  // the run is a sequential one.
  const bool Really_Simultaneous = Simultaneous && Model == 4000;
  auto Set_Up = std::make_shared<TSequences>();
  Set_Up->Sequences = 1 + static_cast<int>(Pick(3));
  Set_Up->First = Chosen[Pick(Chosen.size())];
  std::map<int, int> Gates_Pick;
  for (int Ch : Chosen) {
    Set_Up->Count[Ch] = 2 + static_cast<int>(Pick(9));
    Gates_Pick[Ch] = static_cast<int>(Pick(1000));
  }
  for (int k = 0; k < static_cast<int>(Chosen.size()); ++k) {
    const int Ch = Chosen[static_cast<std::size_t>((std::find(Chosen.begin(), Chosen.end(), Set_Up->First) - Chosen.begin() + k) %
                                                   static_cast<std::ptrdiff_t>(Chosen.size()))];
    Set_Up->Order.push_back(Ch);
  }
  Trace += "     on";
  for (int Ch : Chosen) Trace += " " + std::to_string(Ch) + " (" + std::to_string(Set_Up->Count[Ch]) + " profiles)";
  if (!Really_Simultaneous)
    Trace += ", " + std::to_string(Set_Up->Sequences) + " sequences from channel " + std::to_string(Set_Up->First);
  Trace += "\n";
  for (int Ch = 1; Ch <= Channels(); ++Ch) Touched.insert(Ch);  // "same parameters" and includes
  Mpx_Set_Up.reset();
  const auto Include_Name = [Five](int Ch) {
    return (Five ? "Btn_Mpx5000_Include_Ch" : "Btn_Mpx_Channel_Use") + std::to_string(Ch);
  };
  // The window has answered the last press: no command waits, a restart asked for has
  // run and the acquisition goes on.
  const auto Quiet = [this] { return Execution_Code == 0 && !Restart_Due && (Restarts <= Mark || Acquiring_Since(Mark)); };
  const auto Press_Include = [this, Quiet, Include_Name](int Ch) {
    return [this, Quiet, Include_Name, Ch] {
      if (!Quiet()) return Wait;
      Panels::Enter_Menu(10);
      Mark = Restarts;
      if (Shown(Include_Name(Ch))) Press(Include_Name(Ch));
      return Next;
    };
  };
  if (Five) Pending.push_back(Then([this] { Menu_Entry("Btn_Menu_Mpx", "Btn_Mode_Sequential"); }));
  // The channels not chosen off first (the last one included stays until a chosen one
  // is in; it goes at the end), so that a chosen one is current at the end.
  const auto Exclude = [this, Quiet, Include_Name, Five, Last](int Ch, bool Keep_One) {
    return [this, Quiet, Include_Name, Five, Last, Ch, Keep_One] {
      if (!Quiet()) return Wait;
      Panels::Enter_Menu(10);
      const String Include = Include_Name(Ch);
      int Included = 0;
      for (int k = 1; k <= Last; ++k)
        Included += Five ? (Mpx5000_Mode_1 >> (k - 1)) & 1 : (Mpx_Mode >> (3 + k)) & 1;
      if (Shown(Include) && Btn(Include)->Status() == Btn_On && (!Keep_One || Included > 1)) {
        Mark = Restarts;
        Press(Include);
      }
      return Next;
    };
  };
  for (int Ch = 1; Ch <= Last; ++Ch)
    if (std::find(Chosen.begin(), Chosen.end(), Ch) == Chosen.end()) Pending.push_back(Exclude(Ch, true));
  // The chosen channels not included first, then those included already (pressed off
  // and on: never the last one included off), then the others off.
  std::vector<int> Turn;
  for (int Pass = 0; Pass < 2; ++Pass)
    for (int Ch : Chosen) {
      const bool In = Five ? ((Mpx5000_Mode_1 >> (Ch - 1)) & 1) != 0 : ((Mpx_Mode >> (3 + Ch)) & 1) != 0;
      if (In == (Pass == 1)) Turn.push_back(Ch);
    }
  for (int Ch : Turn) {
    Pending.push_back([this, Quiet, Include_Name, Ch] {
      if (!Quiet()) return Wait;
      Panels::Enter_Menu(10);
      const String Include = Include_Name(Ch);
      if (!Shown(Include)) return Next;
      if (Btn(Include)->Status() == Btn_On) {
        Mark = Restarts;
        Press(Include);  // off, and on again in the next part: the channel made current
      }
      return Next;
    });
    Pending.push_back(Press_Include(Ch));
    Pending.push_back([this, Quiet, Ch] {
      if (!Quiet()) return Wait;
      if (Current_Channel != Ch) Trace += "     channel " + std::to_string(Ch) + " included, channel " +
                                         std::to_string(Current_Channel) + " current\n";
      Mark = Restarts;
      Assisted_Off();
      return Next;
    });
    Pending.push_back([this, Quiet, Ch, Set_Up, Gates_Pick, Five] {
      if (!Quiet()) return Wait;
      Mark = Restarts;
      // Gates of its own: a record size of its own.
      if (auto* G = dynamic_cast<TNy_Value_Button*>(Ctl("Btn_Nb_Gates")); G && Shown(G) && !G->Disabled()) {
        const double Lo = G->Min(), Hi = std::min(G->Max(), G->Min() + 200);
        Type("Btn_Nb_Gates", std::floor(Lo + (Hi - Lo) * Gates_Pick.at(Ch) / 1000.0));
      }
      if (!Five) {
        Panels::Enter_Menu(10);
        Type("Btn_Mpx_Nb_Profiles", Set_Up->Count.at(Ch));
      }
      return Next;
    });
  }
  for (int Ch = 1; Ch <= Last; ++Ch)
    if (std::find(Chosen.begin(), Chosen.end(), Ch) == Chosen.end()) Pending.push_back(Exclude(Ch, false));
  Pending.push_back([this, Quiet] {
    if (!Quiet()) return Wait;
    Mark = Restarts;
    Assisted_Off();
    return Next;
  });
  if (Five)
    // Each channel's count, for the channel selected below the counts.
    for (int Ch : Chosen) {
      Pending.push_back([this, Quiet, Ch] {
        if (!Quiet()) return Wait;
        Panels::Enter_Menu(10);
        if (Btn("Btn_Mpx5000_Selected")->Status() != Btn_On) Press("Btn_Mpx5000_Selected");
        Mark = Restarts;
        const String Define = "Btn_Mpx5000_Define_Ch" + std::to_string(Ch);
        if (Shown(Define)) Press(Define);
        return Next;
      });
      Pending.push_back([this, Quiet, Ch, Set_Up] {
        if (!Quiet()) return Wait;
        Panels::Enter_Menu(10);
        Type("Btn_Mpx5000_Nb_Profiles", Set_Up->Count.at(Ch));
        return Next;
      });
    }
  Pending.push_back([this, Quiet, Really_Simultaneous, Five, Set_Up] {
    if (!Quiet()) return Wait;
    Panels::Enter_Menu(10);
    Mark = Restarts;
    // The start channel: the combo's item of that number.
    const auto Start_With = [this, Set_Up](const String& Combo) {
      if (auto* First = Get<TComboBox>(Combo)) {
        const int At = First->Items()->IndexOf(std::to_string(Set_Up->First));
        if (At >= 0) {
          First->SetItemIndex(At);
          if (First->OnChange) First->OnChange(First);
        } else {
          Trace += "     channel " + std::to_string(Set_Up->First) + " not offered to start with\n";
        }
      }
    };
    if (Five) {
      Start_With("Combo_Mpx5000_First_Channel");
      Type("Btn_Mpx5000_Nb_Sequences", Set_Up->Sequences);
      Press("Btn_Mpx5000_Run");
      return Next;
    }
    if (Really_Simultaneous) {
      Press_To("Btn_Mpx_Simultaneous", true);
      Press("Btn_Mpx_SamePara_All");
    } else {
      if (Model == 4000) Press_To("Btn_Mpx_Simultaneous", false);
      Type("Btn_Mpx_Nb_Sequences", Set_Up->Sequences);
      Start_With("Combo_Mpx_First_Channel");
    }
    return Next;
  });
  if (!Five)
    Pending.push_back([this, Quiet] {
      if (!Quiet()) return Wait;
      Panels::Enter_Menu(10);
      Mark = Restarts;
      Simultaneous_Run_Asked();
      Press("Btn_Mpx_Run");
      return Next;
    });
  Pending.push_back([this, Quiet, Set_Up, Really_Simultaneous] {
    if (!Quiet() || Show_Info_In_Progress) return Wait;
    // The sequences the walk set up run: kept for the checks after each store.
    if (Mpx_On() && !Really_Simultaneous) {
      Mpx_Set_Up = *Set_Up;
      Recording_Begins();
    }
    if (Really_Simultaneous) Keep_Simultaneous_Set_Up();
    return Next;
  });
  if (Coin()) Pending.push_back(Record_At_Once());
}

// The set-up an action has just made, recorded and stored at once as the last part of
// that action (a recording that ends the parts left).
inline TPart Mode_Walk::Record_At_Once() {
  return [this] {
    // A multiplexer that stops after its last sequence pauses on its review first: the
    // walk answers it once the action is over.
    if (Sequence_Over()) return Next;
    if (!Settled()) return Wait;
    Trace += "     recorded at once\n";
    Build_Record();
    Pending.push_front([] { return Next; });  // in place of this part, taken off as it ends
    return Next;
  };
}

// The current channel's assisted mode switched off from the Preferences menu, as the
// operator does before a multiplexer run: a channel left in assisted mode has the run
// refused ("The assisted mode is not allowed").
inline void Mode_Walk::Assisted_Off() {
  if (!Assisted_Mode) return;
  Open_Menu("Btn_Menu_Preferences");
  if (Shown("Btn_Assisted_Mode")) Press("Btn_Assisted_Mode");
  Panels::Close_All_Menu_Panels();
}

// The model 5000's "Simultaneous inside a group" on a group's first channels, every
// other time recorded at once.
inline void Mode_Walk::Build_Group() {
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
  if (Coin()) Pending.push_back(Record_At_Once());
}

inline void Mode_Walk::Build_Raw() {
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

// The velocity de-aliasing switched on as its panel leaves it: the manual mode, an
// even emission count, the correction's bit, and the set-up made again.
inline void Mode_Walk::Build_Dealiasing() {
  Pending = {Then([this] {
               Assisted_Mode = false;
               Aliasing_Ctrl_1 |= 2;
               Nprf += Nprf % 2;
               Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
               Window_Controls::Post_Command(2);
             }),
             Until_Acquiring()};
}

// "Record", then "Stop" at a random moment (a multiplexed recording may pause by
// itself after its sequences, a full block by itself too), the live ring wrapped first
// or not, and sometimes the instrument faltering while it records; then stored. A
// sequential multiplexer recording offers no "Stop": one whose sequences would run
// past what the walk waits for is cleared and restarted from the recorder bar instead,
// and nothing is stored.
inline void Mode_Walk::Build_Record(bool After_Paused_Recovery) {
  const String Name = "walk" + std::to_string(Done) + (After_Paused_Recovery ? "_next" : "");
  const bool Wrapped_First = !Mpx_On() && Coin();
  const int Stop_After = 1 + static_cast<int>(Pick(150));
  const std::int64_t Sequences_Profiles = Sequential_Recording_Profiles();
  const bool Cleared = Sequences_Profiles > Sequences_Wait_Limit;
  // A recording of the sequences the walk set up, of the simultaneous run or of a
  // group meets a fault inside them more often than not, at any of their profiles.
  const std::int64_t Simultaneous_Sets = Simultaneous_Recording_Sets();
  Keep_Group_Set_Up();
  const std::int64_t Group_Sets =
      Group_Set_Up ? Group_Set_Up->Records / static_cast<int>(Group_Set_Up->Channels.size()) : 0;
  // A group recording the walk waits for is left to fill its block more often than not.
  const bool Group_Fills = Group_Sets > 1 && Group_Sets <= Sequences_Wait_Limit && Pick(4) != 0;
  const bool In_Sequences =
      (Mpx_Set_Up && Sequences_Profiles > 1 && !Cleared) || Simultaneous_Sets > 1 || Group_Fills;
  const bool With_Fault = After_Paused_Recovery ? false : In_Sequences ? Pick(4) != 0 : Pick(3) == 0;
  const std::int64_t Fault_Range = Simultaneous_Sets > 1 ? Simultaneous_Sets - 1
                                   : Group_Fills          ? Group_Sets - 1
                                   : In_Sequences         ? Set_Up_Profiles(*Mpx_Set_Up) - 1
                                                          : Stop_After;
  const int Fault_After =
      With_Fault ? 1 + static_cast<int>(Pick(static_cast<std::size_t>(std::max<std::int64_t>(Fault_Range, 1)))) : 0;
  // A group recording interrupted by failing reads meets, every other time, random
  // profiles first thing after the recovery (its first set after the program starts
  // again).
  const TFault Picked = With_Fault ? Pick_Fault(In_Sequences) : TFault::Read;
  const TFault Kind = Picked == TFault::Read && Group_Fills && Fault_After % 2 == 0 ? TFault::Recovery_Then_Random : Picked;
  // Once such a recording has paused by itself (its sequences over, its block full),
  // the link fails now and then before it is stored.
  const bool Recovery_Paused = !After_Paused_Recovery && In_Sequences && Pick(3) == 0;
  Trace += String("     ") + (Wrapped_First ? "the live ring wrapped, " : "") +
           (Cleared       ? "clear after "
            : Group_Fills ? "the group's block filled (" + std::to_string(Group_Sets) + " sets), else stop after "
                          : "stop after ") +
           std::to_string(Stop_After) + " profiles" +
           (Cleared ? " (" + std::to_string(Mpx_Nb_Sequences) + " sequences of " + std::to_string(Sequences_Profiles) +
                          " profiles in all, no Stop offered)"
                    : String()) +
           (With_Fault ? String(", ") + Fault_Name(Kind) + " after " + std::to_string(Fault_After) : String()) +
           (Recovery_Paused ? ", a recovery while paused" : "") + "\n";
  auto Recorded = std::make_shared<long>(0);  // profiles seen since "Record"
  Pending = {[this, Wrapped_First] {
               // The live ring wraps by itself (the acquisition goes on over its start).
               if (Wrapped_First && !Block_Buffer_Profile_Full) return Wait;
               if (Caption("Btn_Recorder_Record") != "Record") return End;
               Recording_Begins();
               Recording_First_Block = No_Block;  // the blocks closed before are not the recording's
               Press("Btn_Recorder_Record");
               return Next;
             },
             [this, Recorded] {
               *Recorded = Profiles_Seen;
               return Next;
             }};
  if (With_Fault) {
    Pending.push_back([this, Recorded, Fault_After] {
      return Pause != 0 || Profiles_Seen - *Recorded >= Fault_After ? Next : Wait;
    });
    for (const TPart& P : Fault_Parts(Kind)) Pending.push_back(P);
  }
  if (Cleared) {
    auto Paused = std::make_shared<bool>(false);
    Pending.push_back([this, Recorded, Stop_After, Paused] {
      // A fault may still pause the recording with its store offered: stored as ever.
      *Paused = Pause != 0 && Visible("Btn_Recorder_Store");
      if (*Paused) {
        Trace += "     paused with its store offered: stored\n";
        return Next;
      }
      if (Show_Info_In_Progress || Profiles_Seen - *Recorded < Stop_After || !Visible("Btn_Recorder_ClearAll") ||
          Caption("Btn_Recorder_ClearAll") != "Clear and restart")
        return Wait;
      Trace += "     cleared and restarted, nothing stored\n";
      Press("Btn_Recorder_ClearAll");
      return Next;
    });
    Pending.push_back([this, Paused] {
      if (*Paused) return Next;
      return Until_Cleared()() == Next ? End : Wait;
    });
    for (const TPart& P : Store_Parts(Name)) Pending.push_back(P);
    return;
  }
  Pending.push_back([this, Recorded, Stop_After, Group_Fills] {
    // A multiplexed recording pauses by itself after its sequences, a block that
    // fills up by itself too.
    if (Pause != 0 && Visible("Btn_Recorder_Store")) return Next;
    if (Group_Fills || Show_Info_In_Progress || Caption("Btn_Recorder_Record") != "Stop" ||
        Profiles_Seen - *Recorded < Stop_After)
      return Wait;
    if (Group_Set_Up) Group_Set_Up->Stopped = true;
    Press("Btn_Recorder_Record");
    return Next;
  });
  Pending.push_back([this] { return Pause != 0 && Visible("Btn_Recorder_Store") ? Next : Wait; });
  if (Recovery_Paused)
    for (const TPart& P : Paused_Recovery_Parts()) Pending.push_back(P);
  for (const TPart& P : Store_Parts(Name)) Pending.push_back(P);
  if (Recovery_Paused)
    // The channels as set up once the recovery is over, and the same recording again:
    // the run after the recovery records every channel set up.
    Pending.push_back([this] {
      if (!Settled() && !Sequence_Over()) return Wait;
      Check_Set_Ups_Kept();
      if (Sequence_Over()) return Next;
      Trace += "     recorded again after the recovery\n";
      Build_Record(true);
      Pending.push_front([] { return Next; });  // in place of this part, taken off as it ends
      return Next;
    });
}

// The recorder paused by itself with its store offered: the channels' parameter
// blocks taken, and the link fails at its next use (a read or a write, or two reads
// that find no device). Checked once the recovery is over (Check_Set_Ups_Kept).
inline std::deque<TPart> Mode_Walk::Paused_Recovery_Parts() {
  static const TFault Kinds[] = {TFault::Read, TFault::Write, TFault::Unplug};
  const TFault Kind = Kinds[Pick(std::size(Kinds))];
  Trace += String("     paused: ") + Fault_Name(Kind) + "\n";
  std::deque<TPart> Parts = {[this] {
    Paused_Blocks = Blocks();
    ++Paused_Recoveries;
    return Next;
  }};
  for (const TPart& P : Fault_Parts(Kind)) Parts.push_back(P);
  return Parts;
}

// The profiles of all the sequences set up.
inline std::int64_t Mode_Walk::Set_Up_Profiles(const TSequences& S) {
  std::int64_t N = 0;
  for (const auto& C : S.Count) N += C.second;
  return N * S.Sequences;
}

// The paused recording stored under Name from the recorder bar's store button: the
// file written, the channel in use still current, the file what memory held, and a
// recording of the sequences the walk set up what it set up.
inline std::deque<TPart> Mode_Walk::Store_Parts(const String& Name) {
  return {[this] {
            Stored_Set_Up.reset();
            if (Mpx_Set_Up && Mpx_On() && (Mpx_Mode & 1) != 0 && (Mpx_Mode & (1 << 30)) == 0)
              Stored_Set_Up = Mpx_Set_Up;
            Keep_Simultaneous_For_Store();
            Check_Memory_Blocks("at the store");
            Check_Review_Channel();
            Stored_Memory = Memory_Records();
            Channel_At_Store = Current_Channel;
            Random_Counted = false;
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
            Stored_File(Last_File);
            Check_Stored(File, Stored_Memory);
            if (Stored_Set_Up) Check_Sequences(File, *Stored_Set_Up);
            Check_Damaged_Told(File);
            Check_Simultaneous_Stored(File);
            Recording_Begins();
            if (Current_Channel != Channel_At_Store)
              Fault("the store made channel " + std::to_string(Current_Channel) + " current, not " +
                    std::to_string(Channel_At_Store));
            return Next;
          }};
}

// A file stored (the newest not yet replayed through, else the last), read through the
// file panel and replayed: memory holds what the file holds; the replay runs through to
// the file's last record; sometimes stored again from the replay ("Store as"), the
// second file the first outside the words the store refreshes.
inline void Mode_Walk::Build_Replay() {
  Touched.clear();  // playback left, the live state is back whole
  const bool Store_Again = Coin();
  const String Again = "walk" + std::to_string(Done) + "_again";
  const String File = File_To_Replay();
  if (File != Last_File) Trace += "     " + File + " (not yet replayed through)\n";
  if (Store_Again) Trace += "     stored again as " + Again + "\n";
  auto Shown = std::make_shared<int>(0);  // profiles the replay has shown
  Pending = {Then([this] { Menu_Entry("Btn_Menu_File", "Btn_Get_File"); }),
             [this, File] {
               if (!Visible("Pnl_GetFile")) return Wait;
               Pick_File(Files_Dir, File);
               if (!Visible("Btn_Pnl_GetFile_Accept")) {
                 Fault(File + " is not offered by the file panel");
                 Press("Btn_Pnl_GetFile_Cancel");
                 return End;
               }
               Mark = Restarts;
               Press("Btn_Pnl_GetFile_Accept");
               return Next;
             },
             [this, Shown, File] {
               if (Visible("Pnl_GetFile") || Show_Info_In_Progress) return Wait;
               if (!Cine_Mode) {
                 if (Messages.size() > Messages_Seen) {
                   Fault(File + " refused: " + Messages.back());
                   return End;
                 }
                 return Wait;
               }
               if (!Replay_Shown_Since(Mark, *Shown)) return Wait;
               Check_Read_Back(ResolvePath(Files_Dir + "/" + File));
               return Next;
             }};
  for (const TPart& P : Replay_Through_Parts(File)) Pending.push_back(P);
  if (Store_Again)
    Pending.insert(Pending.end(),
                   {[this] {
                      Press("Btn_Store_As");
                      return Next;
                    },
                    [this, Again] {
                      if (!Visible("Pnl_Store")) return Wait;
                      Store_As(Files_Dir, Again);
                      return Next;
                    },
                    [this, Again, File] {
                      if (Visible("Pnl_Store") || Show_Info_In_Progress) return Wait;
                      Check_Stored_Again(ResolvePath(Files_Dir + "/" + File),
                                         ResolvePath(Files_Dir + "/" + Again + ".bdd"));
                      if (FileExists(ResolvePath(Files_Dir + "/" + Again + ".bdd"))) Stored_File(Again + ".bdd");
                      return Next;
                    }});
  Pending.insert(Pending.end(), {[this] {
                                   if (!Cine_Mode) return Next;
                                   Mark = Restarts;
                                   Click("Btn_Cimena_Exit");
                                   return Next;
                                 },
                                 [this] { return !Cine_Mode && Passing_Since(Mark) ? Next : Wait; }});
}

// Acquiring (or replaying) again after a command: through a reconfiguration, or,
// while the multiplexer runs (a recording it made is replayed as it was taken), through
// its start, which reconfigures nothing and may show only a few records of a channel.
inline bool Mode_Walk::Passing_Since(int Since) {
  if (Restarts > Since) return Acquiring_Since(Since);
  return (Mpx_Mode & 2) != 0 && Inside_Run_Acquisition && Execution_Code == 0;
}

// The replay of a file read since Since runs (through the same restart or multiplexer
// start as above) and has shown a few profiles: each profile it shows writes its time
// stamp into the read-out beside the plots, which the walk takes away as it counts it.
// Counted by the profiles shown, not by the profile number: a recording of one to
// three records turns round on them and its number never passes 3.
inline bool Mode_Walk::Replay_Shown_Since(int Since, int& Shown) {
  if (!Cine_Mode || !Inside_Run_Acquisition || Execution_Code != 0) return false;
  if (Restarts <= Since && (Mpx_Mode & 2) == 0) return false;
  auto* Read_Out = dynamic_cast<TLabel*>(Form->FindComponent("Lbl_Time_bewteen_profile"));
  if (Read_Out && Read_Out->Caption().starts_with("Time stamp = ")) {
    ++Shown;
    Read_Out->SetCaption("");
  }
  return Shown >= 3;
}

// A value button the window shows, at either end of its range.
inline void Mode_Walk::Build_Type() {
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
    if (auto* B = dynamic_cast<TNy_Value_Button*>(Form->Components(i)); B && Shown(B) && !B->Disabled())
      Shown_Buttons.push_back(B);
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
  if (Name.find("Mpx") != String::npos) Mpx_Set_Up.reset();  // no longer the walk's set-up
  if (Name.find("Mpx") != String::npos || Name == "Btn_Memory_Size") Simultaneous_Set_Up.reset();
  Pending = {Then([this, Name, V] {
    Type(Name, V);
    Panels::Close_All_Menu_Panels();
  })};
}

// --- the instrument faltering -------------------------------------------------

inline D2xx::TDsp_Silence& Mode_Walk::Dsp() {
  if (Bridge) return *Bridge->A;
  return *Board;
}

// Profiles of random bytes, time stamps too, only inside a recording of sequences, of
// the simultaneous run or of a group (Random).
inline TFault Mode_Walk::Pick_Fault(bool Random) {
  static const TFault All[] = {TFault::Read,   TFault::Write,           TFault::Silence,
                               TFault::Damaged_Profiles, TFault::Unplug, TFault::Random_Profiles};
  return All[Pick(std::size(All) - (Random ? 0 : 1))];
}

// The instrument faltering at a random moment of whatever runs (a sequence, a group,
// a VIZ mode, a recording).
inline void Mode_Walk::Build_Fault() {
  const TFault Kind = Pick_Fault();
  const long After = static_cast<long>(Pick(120));
  Trace += String("     ") + Fault_Name(Kind) + " after " + std::to_string(After) + " profiles\n";
  auto From = std::make_shared<long>(Profiles_Seen);
  Pending = {[this, From, After] {
    if (Profiles_Seen - *From >= After) return Next;
    // A multiplexer that stops after its last sequence (the bit an earlier recording
    // set stays with the settings) may end before the profiles counted: it pauses on
    // its review, which the walk answers once the action is over; the fault is not
    // brought about.
    if (Sequence_Over()) {
      Trace += "     the sequences ended first: no fault\n";
      return End;
    }
    return Wait;
  }};
  for (const TPart& P : Fault_Parts(Kind)) Pending.push_back(P);
}

// The parts of one fault: brought about, and for a silence, waited out (the
// instrument's time runs fast while the DSP is silent, so that its waits end within a
// bounded number of pump points). Messages are answered as they come ("Continue").
inline std::deque<TPart> Mode_Walk::Fault_Parts(TFault F) {
  auto Bus = [] { return dynamic_cast<D2xx::TVirtual_D2xx*>(&D2xx::Backend()); };
  switch (F) {
    case TFault::Read:
    case TFault::Write: {
      const int Times = 1 + static_cast<int>(Pick(3));
      const char* Call = F == TFault::Read ? "FT_Read" : "FT_Write";
      return {[Bus, Call, Times] {
        if (auto* B = Bus()) B->Fail(Call, D2xx::FT_IO_ERROR, Times);
        return Next;
      }};
    }
    case TFault::Unplug:
      // Two reads in a row that find no device: the link has dropped.
      return {[Bus] {
        if (auto* B = Bus()) B->Fail("FT_Read", D2xx::FT_DEVICE_NOT_FOUND, 2);
        return Next;
      }};
    case TFault::Silence: {
      const int Ms = 500 + 500 * static_cast<int>(Pick(6));
      return {[this, Ms] {
                Dsp().Fall_Silent(Ms);
                if (InstalledVirtualClock()) InstalledVirtualClock()->SetStepPerRead(100'000);
                return Next;
              },
              [this] {
                if (Dsp().Silent()) return Wait;
                if (InstalledVirtualClock()) InstalledVirtualClock()->SetStepPerRead(1000);
                return Next;
              }};
    }
    case TFault::Damaged_Profiles: {
      // The next profiles' bytes replaced by random ones of the same size; the time
      // stamp and status at their end (six bytes on the models 3000 and 3010, five on
      // the others) stay the instrument's.
      const int Count = 1 + static_cast<int>(Pick(100));
      const unsigned Noise_Seed = static_cast<unsigned>(Rng());
      return {[this, Count, Noise_Seed] {
        D2xx::TFrame_Producer& Producer = Bridge ? Bridge->A->Producer : Board->Producer;
        auto Left = std::make_shared<int>(Count);
        auto Noise = std::make_shared<std::mt19937>(Noise_Seed);
        Producer = [Real = Producer, Left, Noise](const D2xx::TDsp_Setup& Setup, int No) {
          D2xx::TBytes B = Real(Setup, No);
          if (*Left <= 0) return B;
          --*Left;
          for (std::size_t i = 0; i + 6 < B.size(); ++i) B[i] = static_cast<std::uint8_t>((*Noise)());
          return B;
        };
        return Next;
      }};
    }
    case TFault::Recovery_Then_Random: {
      auto Parts = Fault_Parts(TFault::Read);
      auto Messages_Then = std::make_shared<std::size_t>(0);
      Parts.push_front([this, Messages_Then] {
        *Messages_Then = Messages.size();
        return Next;
      });
      // The recovery told and answered, the acquisition going on: the next profiles
      // are the first after it (unless the recording ended first).
      Parts.push_back([this, Messages_Then] {
        if (Pause != 0) return End;
        const bool Told = std::find(Messages.begin() + static_cast<std::ptrdiff_t>(std::min(*Messages_Then, Messages.size())),
                                    Messages.end(), "The current block will be closed") != Messages.end();
        return Told && !Show_Info_In_Progress && Inside_Run_Acquisition && Execution_Code == 0 ? Next : Wait;
      });
      for (const TPart& P : Fault_Parts(TFault::Random_Profiles)) Parts.push_back(P);
      return Parts;
    }
    case TFault::Random_Profiles: {
      // The virtual instrument's damage: its next 20 profiles random bytes, the time
      // stamp and the status byte too. Counted as they are made.
      const unsigned Noise_Seed = static_cast<unsigned>(Rng());
      return {[this, Noise_Seed] {
        D2xx::TFrame_Producer& Producer = Bridge ? Bridge->A->Producer : Board->Producer;
        auto Left = std::make_shared<int>(20);
        auto Noise = std::make_shared<std::mt19937>(Noise_Seed);
        const D2xx::TResult_Trail* Trail = Bridge ? &Bridge->A->Trail : &Board->Trail;
        Producer = [Real = Producer, Left, Noise, Made = Random_Made, Trail](const D2xx::TDsp_Setup& Setup, int No) {
          D2xx::TBytes B = Real(Setup, No);
          if (*Left <= 0) return B;
          --*Left;
          // Where it goes in the result bytes: the next byte made (on a bridge, the
          // batch it is sent in).
          Made->push_back(Trail->Made());
          for (auto& Byte : B) Byte = static_cast<std::uint8_t>((*Noise)());
          return B;
        };
        return Next;
      }};
    }
  }
  return {};
}

}  // namespace Mode_Walk_Test
