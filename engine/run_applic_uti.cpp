// run_applic_uti: record layout of the current mode and the reserved calibrated sections.
#include "run_applic_uti.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "state/Profile_Record.h"

using namespace Orva_Data;

namespace run_applic_uti {

namespace {

// Frame bytes of the sound-speed measured view: the instrument always sends this
// many (a u16 count, then the measures), whatever the gate count.
constexpr int Sound_Speed_Frame_Bytes = 1000;

struct TLayout_Key {
  Profile_Record::TRecord_Mode Mode;
  int Gain_Cells = 0;

  auto Tied() const {
    return std::tie(Mode.Measured_Data, Mode.Nb_Gates, Mode.Aliasing_Ctrl_1, Mode.Mpx_Mode, Mode.Kel_Model,
                    Mode.Nb_Tir_FFT, Mode.Sound_Speed_Mode_Fct, Mode.Sound_Speed_Nb_Measures,
                    Mode.Acqui_IQ_Nb_Gates, Mode.Acqui_IQ_Nprf, Mode.KEL4000_Mod_Fct1, Mode.KEL5000_Dbg_1,
                    Gain_Cells);
  }
  bool operator==(const TLayout_Key& O) const { return Tied() == O.Tied(); }
};

struct TCached_Layout {
  bool Valid = false;
  TLayout_Key Key;
  TRecord_Layout Layout;
};

// One cache entry per channel (0: a current channel outside 1..16), so that the
// channels of a simultaneous multiplexer, each with its own gate count, keep theirs.
std::array<TCached_Layout, 17> Cache;

TLayout_Key Current_Key() {
  TLayout_Key K;
  K.Mode = Profile_Record::Current_Record_Mode();
  if (Kel_Model == 5000 && (Measured_Data == 34 || Measured_Data == 35)) {
    const int Table = std::min<long long>(Nb_Max_Bytes_Tgc, static_cast<long long>(Tgc_Values.size()));
    K.Gain_Cells = std::clamp(Nb_Tgc_Cells, 0, std::max(Table, 0));
  }
  return K;
}

TRecord_Layout Build_Layout(const TLayout_Key& K) {
  TRecord_Layout Out;
  std::vector<Profile_Record::TSection_Plan> Plan;
  const bool Sound_Speed_Measures = K.Mode.Measured_Data == 4 && K.Mode.Sound_Speed_Mode_Fct == 3;
  if (Sound_Speed_Measures) {
    // The record keeps the gate count's room: a u16 count and as many measures as fit.
    Plan.push_back(Profile_Record::TSection_Plan{5, std::max(K.Mode.Nb_Gates, 0), false});
  } else {
    Plan = Profile_Record::Sections_For_Mode(K.Mode);
  }
  const int L = Profile_Record::Record_Length(Plan);
  if (L == 0 || Plan.size() > Out.Sections.size()) return Out;
  for (const Profile_Record::TSection_Plan& P : Plan) {
    TLayout_Section& S = Out.Sections[static_cast<std::size_t>(Out.Nb_Sections++)];
    S.Data_Type = P.Data_Type;
    S.Record_Bytes = P.Nb_Bytes;
    S.Calibrated = P.Calibrated;
    S.Frame_Bytes = P.Calibrated ? 0 : (Sound_Speed_Measures ? Sound_Speed_Frame_Bytes : P.Nb_Bytes);
    Out.Frame_Data_Bytes += S.Frame_Bytes;
    if (P.Calibrated) Out.Calibrated_Bytes += Profile_Record::Section_Header_Bytes + P.Nb_Bytes;
  }
  Out.Gain_Bytes = K.Gain_Cells;
  Out.Frame_Data_Bytes += Out.Gain_Bytes;
  Out.Length = L;
  return Out;
}

}  // namespace

const TRecord_Layout& Current_Record_Layout() {
  TCached_Layout& C = Cache[static_cast<std::size_t>(Current_Channel >= 1 && Current_Channel <= 16 ? Current_Channel : 0)];
  const TLayout_Key K = Current_Key();
  if (!C.Valid || !(C.Key == K)) {
    C.Layout = Build_Layout(K);
    C.Key = K;
    C.Valid = true;
  }
  return C.Layout;
}

int Reserve_Place_For_Calibrated_Values(std::uint8_t*& Ptr_dest, const std::uint8_t* Ptr_Limit) {
  const TRecord_Layout& Lay = Current_Record_Layout();
  if (Ptr_dest == nullptr || Ptr_Limit == nullptr || Ptr_Limit < Ptr_dest ||
      Ptr_Limit - Ptr_dest < Lay.Calibrated_Bytes)
    return -1;
  std::uint8_t* P = Ptr_dest;
  for (int i = 0; i < Lay.Nb_Sections; ++i) {
    const TLayout_Section& S = Lay.Sections[static_cast<std::size_t>(i)];
    if (!S.Calibrated) continue;
    Profile_Record::Put_U16(P, static_cast<std::uint16_t>(S.Record_Bytes));
    P[2] = S.Data_Type;
    P += Profile_Record::Section_Header_Bytes;
    // Cleared, so that a section the decoder leaves as reserved never carries the
    // bytes of an older record of the ring.
    std::memset(P, 0, static_cast<std::size_t>(S.Record_Bytes));
    P += S.Record_Bytes;
  }
  Ptr_dest = P;
  return Lay.Calibrated_Bytes;
}

}  // namespace run_applic_uti
