// Para_Snapshot: the state a parameter panel's Cancel restores (see Para_Snapshot.h).
#include "state/Para_Snapshot.h"

#include <array>
#include <vector>

#include "state/Orva_Data.h"
#include "state/Parameter.h"

using namespace Orva_Data;

namespace Para_Snapshot {

namespace {

struct TKept {
  bool Valid = false;
  std::vector<Integer> Blocks;
  std::vector<std::uint8_t> Tgc;
  Integer Channel = 0, Group = 0;
  Integer Gates_Mode = 0, Info_Byte = 0;
  Integer Mod_5000 = 0, Mpx = 0, Mpx_5000 = 0;
  std::array<Integer, 5> Group_Mode{};
  Boolean Prf_Locked = false;
  Integer Resol_ns = 0, Freq_Incr = 0;
  Double Latch_kHz = 0;
  Integer Pro_DMA = 0;
};

TKept Kept;

}  // namespace

void Take() {
  Kept.Valid = true;
  Kept.Blocks = Channels_Para_Fct;
  Kept.Tgc = Channels_Tgc;
  Kept.Channel = Current_Channel;
  Kept.Group = Current_Group;
  Kept.Gates_Mode = Nb_Gates_Mode;
  Kept.Info_Byte = Display_Info_Byte;
  Kept.Mod_5000 = KEL5000_Mod_Fct1;
  Kept.Mpx = Mpx_Mode;
  Kept.Mpx_5000 = Mpx5000_Mode_1;
  Kept.Group_Mode = KEL5000_Group_Mode;
  Kept.Prf_Locked = Force_Prf;
  Kept.Resol_ns = Resolution_ns;
  Kept.Freq_Incr = Freq_Emi_Incr;
  Kept.Latch_kHz = Freq_Latch_Tgc_kHz;
  Kept.Pro_DMA = Nb_Pro_DMA;
}

bool Taken() { return Kept.Valid; }

bool Restore() {
  if (!Kept.Valid) return false;
  // Blocks resized meanwhile (a file read) are not this panel's: the sizes must agree.
  if (Kept.Blocks.size() == Channels_Para_Fct.size()) Channels_Para_Fct = Kept.Blocks;
  if (Kept.Tgc.size() == Channels_Tgc.size()) Channels_Tgc = Kept.Tgc;
  Current_Channel = Kept.Channel;
  Current_Group = Kept.Group;
  Nb_Gates_Mode = Kept.Gates_Mode;
  Display_Info_Byte = Kept.Info_Byte;
  KEL5000_Mod_Fct1 = Kept.Mod_5000;
  Mpx_Mode = Kept.Mpx;
  Mpx5000_Mode_1 = Kept.Mpx_5000;
  KEL5000_Group_Mode = Kept.Group_Mode;
  Force_Prf = Kept.Prf_Locked;
  Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  // Read back after the block: these are not slots of it, or only derived ones.
  Resolution_ns = Kept.Resol_ns;
  Freq_Emi_Incr = Kept.Freq_Incr;
  Nb_Gates_Mode = Kept.Gates_Mode;
  Freq_Latch_Tgc_kHz = Kept.Latch_kHz;
  Nb_Pro_DMA = Kept.Pro_DMA;
  return true;
}

void Drop() { Kept = TKept{}; }

}  // namespace Para_Snapshot
