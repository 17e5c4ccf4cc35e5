// Parameter: the set-ups that a panel's Cancel puts back as they were when the panel
// was opened (trigger panel, TGC definition).
#include <algorithm>

#include "state/Orva_Data.h"
#include "state/Parameter.h"

namespace Parameter {

using namespace Orva_Data;

void Save_Trigger_Setup() {
  TTrigger_Setup& S = Trigger_Setup_Saved;
  S.Trigger_Mode = Trigger_Mode;
  S.Pre_Trigger_Nb_Profiles = Pre_Trigger_Nb_Profiles;
  S.Trigger_Wait_ms = Trigger_Wait_ms;
  S.Trigger_Nb_Profiles = Trigger_Nb_Profiles;
  S.Trigger_Nb_Sequences = Trigger_Nb_Sequences;
  S.Trigger_Record_Counter_Start = Trigger_Record_Counter_Start;
  S.Mpx_Mode = Mpx_Mode;
  S.IO_definition = IO_definition;
  S.Record_Format = Record_Format;
  S.Data_Write_Directory = Data_Write_Directory;
  S.Trigger_Root_FileName = Trigger_Root_FileName;
  S.Saved = true;
}

void Restore_Trigger_Setup() {
  TTrigger_Setup& S = Trigger_Setup_Saved;
  if (!S.Saved) return;  // nothing was kept: nothing to put back
  S.Saved = false;
  Trigger_Mode = S.Trigger_Mode;
  Pre_Trigger_Nb_Profiles = S.Pre_Trigger_Nb_Profiles;
  Trigger_Wait_ms = S.Trigger_Wait_ms;
  Trigger_Nb_Profiles = S.Trigger_Nb_Profiles;
  Trigger_Nb_Sequences = S.Trigger_Nb_Sequences;
  Trigger_Record_Counter_Start = S.Trigger_Record_Counter_Start;
  Mpx_Mode = S.Mpx_Mode;
  IO_definition = S.IO_definition;
  Record_Format = S.Record_Format;
  Data_Write_Directory = S.Data_Write_Directory;
  Trigger_Root_FileName = S.Trigger_Root_FileName;
}

namespace {
// The current channel's row of Channels_Tgc: its first byte and its length (0 when
// the channel has no row).
std::size_t Row_Start() {
  return static_cast<std::size_t>(std::max(Current_Channel - 1, 0)) * static_cast<std::size_t>(std::max(Nb_Max_Bytes_Tgc, 0));
}
std::size_t Row_Length() {
  if (Current_Channel < 1 || Row_Start() >= Channels_Tgc.size()) return 0;
  return std::min(static_cast<std::size_t>(std::max(Nb_Max_Bytes_Tgc, 0)), Channels_Tgc.size() - Row_Start());
}
}  // namespace

void Save_Tgc_Definition() {
  Assisted_Mode_Saved = Assisted_Mode;
  Tgc_Start_Saved = Tgc_Start;
  Tgc_End_Saved = Tgc_End;
  Tgc_Mode_Saved = Tgc_Mode;
  Measured_Data_Saved = Measured_Data;
  const std::size_t N = std::min(Row_Length(), Tgc_Values_Saved.size());
  std::copy_n(Channels_Tgc.begin() + static_cast<std::ptrdiff_t>(Row_Start()), N, Tgc_Values_Saved.begin());
  Channels_Tgc_Saved = Channels_Tgc;
  KEL5000_Group_Mode_Saved = KEL5000_Group_Mode;
}

void Restore_Tgc_Definition() {
  // Without a definition begun (nothing saved, or rows of another layout since: a
  // file was read) no gain is touched; the gain display is left for the velocity.
  if (Channels_Tgc_Saved.empty() || Channels_Tgc_Saved.size() != Channels_Tgc.size()) {
    Channels_Tgc_Saved.clear();
    if (Measured_Data == 34 || Measured_Data == 35) Measured_Data = 0;
    return;
  }
  Assisted_Mode = Assisted_Mode_Saved;
  Tgc_Start = Tgc_Start_Saved;
  Tgc_End = Tgc_End_Saved;
  Tgc_Mode = Tgc_Mode_Saved;
  Measured_Data = Measured_Data_Saved;
  Channels_Tgc = Channels_Tgc_Saved;
  const std::size_t N = std::min({Row_Length(), Tgc_Values_Saved.size(), Tgc_Values.size()});
  std::copy_n(Tgc_Values_Saved.begin(), N, Tgc_Values.begin());
  KEL5000_Group_Mode = KEL5000_Group_Mode_Saved;
  Channels_Tgc_Saved.clear();  // the definition is over
}

}  // namespace Parameter
