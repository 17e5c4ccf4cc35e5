// Para_Snapshot: the state a parameter panel's Cancel restores (see Para_Snapshot.h).
#include "state/Para_Snapshot.h"

#include <optional>

#include "state/Parameter.h"

using namespace Orva_Data;

namespace Para_Snapshot {

namespace {
std::optional<TParameters> Kept;
}  // namespace

TParameters TParameters::Now() {
  TParameters P;
  P.Blocks = Channels_Para_Fct;
  // The current channel's variables, which the handlers set before (or without)
  // writing its block.
  P.Current.assign(Para_Block_Size, 0);
  Parameter::Write_Para_Fct(P.Current, 1);
  P.Tgc = Channels_Tgc;
  P.Channel = Current_Channel;
  P.Group = Current_Group;
  P.Gates_Mode = Nb_Gates_Mode;
  P.Info_Byte = Display_Info_Byte;
  P.Mod_5000 = KEL5000_Mod_Fct1;
  P.Mpx = Mpx_Mode;
  P.Mpx_5000 = Mpx5000_Mode_1;
  P.Group_Mode = KEL5000_Group_Mode;
  P.Prf_Locked = Force_Prf;
  P.Resol_ns = Resolution_ns;
  P.Freq_Incr = Freq_Emi_Incr;
  P.Latch_kHz = Freq_Latch_Tgc_kHz;
  P.Pro_DMA = Nb_Pro_DMA;
  return P;
}

bool TParameters::Same_As_Now() const {
  const TParameters N = Now();
  return Blocks == N.Blocks && Current == N.Current && Tgc == N.Tgc && Channel == N.Channel && Group == N.Group &&
         Gates_Mode == N.Gates_Mode && Info_Byte == N.Info_Byte && Mod_5000 == N.Mod_5000 && Mpx == N.Mpx &&
         Mpx_5000 == N.Mpx_5000 && Group_Mode == N.Group_Mode && Prf_Locked == N.Prf_Locked &&
         Resol_ns == N.Resol_ns && Freq_Incr == N.Freq_Incr && Latch_kHz == N.Latch_kHz && Pro_DMA == N.Pro_DMA;
}

void TParameters::Put_Back() const {
  // Blocks resized meanwhile (a file read) are not these: the sizes must agree.
  if (Blocks.size() == Channels_Para_Fct.size()) Channels_Para_Fct = Blocks;
  if (Tgc.size() == Channels_Tgc.size()) Channels_Tgc = Tgc;
  Current_Channel = Channel;
  Current_Group = Group;
  Nb_Gates_Mode = Gates_Mode;
  Display_Info_Byte = Info_Byte;
  KEL5000_Mod_Fct1 = Mod_5000;
  Mpx_Mode = Mpx;
  Mpx5000_Mode_1 = Mpx_5000;
  KEL5000_Group_Mode = Group_Mode;
  Force_Prf = Prf_Locked;
  Parameter::Read_Para_Fct(Current, 1);
  // Read back after the block: these are not slots of it, or only derived ones.
  Resolution_ns = Resol_ns;
  Freq_Emi_Incr = Freq_Incr;
  Nb_Gates_Mode = Gates_Mode;
  Freq_Latch_Tgc_kHz = Latch_kHz;
  Nb_Pro_DMA = Pro_DMA;
}

void Take() { Kept = TParameters::Now(); }

bool Taken() { return Kept.has_value(); }

bool Restore() {
  if (!Kept) return false;
  Kept->Put_Back();
  return true;
}

void Drop() { Kept.reset(); }

}  // namespace Para_Snapshot
