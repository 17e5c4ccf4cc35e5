// The walk's Exit and the start after it: what Exit leaves, and the start found in the
// state Exit stored.
#pragma once

#include "tests/window/mode_walk.h"

namespace Mode_Walk_Test {

// Records what Check_Start compares the next start against: the current channel, the multiplexer
// and model 5000 mode words, the emission period, gates, emissions and frequency, the channel used
// before VIZ, and every channel's blocks; the Exit action takes it just before it presses
// "Btn_Exit".
inline void Mode_Walk::Take_Exit_Snapshot() {
  At_Exit = {Current_Channel, Mpx_Mode, KEL5000_Mod_Fct1, Prf_Periode_us, Nb_Gates, Nprf, Freq_Emi,
             Current_Channel_Before_VIZ_MD, Blocks()};
}

inline void Mode_Walk::Check_Start() {
  Current = TAct::Exit_Start;
  // Bit 4 of the multiplexer word marks a VIZ mode at Exit.
  const bool Was_Viz = (At_Exit.Mpx & 4) != 0;
  // Models 3000 and 4000 keep no VIZ block: they start single-beam on the channel used
  // before the VIZ mode (channel 1 when none is known) and say so.
  const bool Viz_Dropped = Was_Viz && (Model == 3000 || Model == 4000);
  // A channel outside 1 to Channels(), such as 0, falls back to channel 1.
  const Integer Before_Viz = At_Exit.Before_Viz >= 1 && At_Exit.Before_Viz <= Channels() ? At_Exit.Before_Viz : 1;
  std::vector<String> Expected_Messages;
  if (Viz_Dropped)
    Expected_Messages.push_back(String("The ") + ((At_Exit.Mpx & 0xC) == 0xC ? "VIZ 3D" : "VIZ 2D") +
                                " parameters are not kept on this model:");
  // The messages must match exactly: none, or just the one notice when VIZ is dropped.
  if (Messages != Expected_Messages) {
    String M;
    for (const String& S : Messages) M += " \"" + S + "\"";
    Fault("messages at the start:" + M);
  }
  // Only log lines past Log_Lines_Seen are read, so each line is reported at most once over all
  // starts.
  std::ifstream Log(Prog + "/Error_Log.txt");
  int Line_No = 0;
  for (String Line; std::getline(Log, Line);)
    if (++Line_No > Log_Lines_Seen && Line.find("Read_Cfg_File") != String::npos) Fault("[log] " + Line);
  Log_Lines_Seen = Line_No;
  // Set_Aside's insert fails for a name already seen, so each ".bak" file is reported once.
  for (const auto& E : std::filesystem::directory_iterator(Prog))
    if (E.path().extension() == ".bak" && Set_Aside.insert(E.path().filename().string()).second)
      Fault("set aside at the start: " + E.path().filename().string());
  // Model 4000 left on channel 10 outside VIZ is expected back on channel 1.
  const Integer Channel = Viz_Dropped                                        ? Before_Viz
                          : Model == 4000 && At_Exit.Channel == 10 && !Was_Viz ? 1
                                                                                : At_Exit.Channel;
  if (Current_Channel != Channel)
    Fault("started on channel " + std::to_string(Current_Channel) + ", Exit was on " + std::to_string(At_Exit.Channel));
  if (Mpx_On()) Fault("the multiplexer runs at the start");
  if (!Viz_Dropped && (Mpx_Mode & 0xC) != (At_Exit.Mpx & 0xC))
    Fault("VIZ bits " + std::to_string(Mpx_Mode & 0xC) + " at the start, " + std::to_string(At_Exit.Mpx & 0xC) +
          " at Exit");
  // A model 5000 mode of 2 at Exit is not compared.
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
  // Channels other than the Exit and current ones must keep their blocks, apart from the slots a
  // group copy source explains.
  for (int Ch = 1; Ch <= Channels(); ++Ch) {
    if (Ch == At_Exit.Channel || Ch == Current_Channel) continue;
    const auto Source = Group_Copy_Source(Ch, Now);
    const String D = Slots_Differing(Block_Of(At_Exit.Blocks, Ch), Block_Of(Now, Ch), Source ? &*Source : nullptr);
    if (!D.empty()) Fault("channel " + std::to_string(Ch) + " changed over Exit and start:" + D);
  }
}

}  // namespace Mode_Walk_Test
