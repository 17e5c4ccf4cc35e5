// Kel_Init: per-model constants, A/D values, instrument signatures and the small mode
// routines of the start-up.
#include "engine/Kel_Init.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "instrument/FTDI_USB.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace Kel_Init {

using namespace Orva_Data;

// ---- per-model constants ----

bool Model_Constants(Integer Model, TModel_Constants& C) {
  // Every known model fills all eight fields, in the order of TModel_Constants. A zero divider or
  // latch frequency means the model sets none, so Set_Model_Constants keeps the global's current
  // value.
  constexpr Double Latch_kHz = 25000.0 / 17.0;
  switch (Model) {
    case 2000: C = {10, 15000, 2048, 2048, 10, 0, 0.0, 6000.0}; return true;
    case 3000: C = {1, 15000, 2048, 2048, 10, 0, 0.0, 6000.0}; return true;
    case 3010: C = {10, 15000, 2048, 2048, 10, 0, 0.0, 6000.0}; return true;
    // Default A/D clock of model 4000: 400000 / (2 x 34) kHz.
    case 4000: C = {4, 15000, 2048, 2048, 10, 34, Latch_kHz, 400000.0 / 68.0}; return true;
    case 5000: C = {16, 30700, 8192, 2048, 2000, 0, Latch_kHz, 6250.0}; return true;
    default: return false;
  }
}

bool Set_Model_Constants() {
  TModel_Constants C{};
  // If the model is unknown, the function returns before any global is written.
  if (!Model_Constants(Kel_Model, C)) return false;
  Nb_Max_Channels = C.Nb_Max_Channels;
  Nb_IQ_Acqui_Max = C.Nb_IQ_Acqui_Max;
  AD_Vmax = C.AD_Vmax;
  Nb_Max_Bytes_Tgc = C.Nb_Max_Bytes_Tgc;
  ADSP_Compute_Time_us = C.ADSP_Compute_Time_us;
  if (C.Div_Freq_AD > 0) Div_Freq_AD = C.Div_Freq_AD;
  if (C.Freq_Latch_Tgc_kHz > 0) Freq_Latch_Tgc_kHz = C.Freq_Latch_Tgc_kHz;
  return true;
}

void Compute_AD_Values() {
  TModel_Constants C{};
  const bool Known = Model_Constants(Kel_Model, C);
  const std::uint32_t W = static_cast<std::uint32_t>(Freq_AD_Info);
  // The low byte chooses how the clock is found. For example, W = 0x00320001 gives selector 1, so
  // byte 2 (0x32 = 50) is read and Freq_AD is 50000.
  const std::uint32_t Selector = W & 0xFF;
  switch (Selector) {
    case 0:
    case 1:
    case 2: Freq_AD = ((W >> (8 * (Selector + 1))) & 0xFF) * 1000.0; break;
    case 3:
      // A divider from the configuration that is not above 0 is refused.
      if (Div_Freq_AD <= 0) Div_Freq_AD = (Known && C.Div_Freq_AD > 0) ? C.Div_Freq_AD : 34;
      Freq_AD = 400000.0 / (2.0 * Div_Freq_AD);
      break;
    case 4: Freq_AD = 6250.0; break;
    default: break;  // Freq_AD keeps its value
  }
  // A zero byte, a divider case that gives infinity, or a selector that kept a bad old value all
  // end here, and the model's default clock is used instead. This keeps the division on the next
  // line finite; for example, 6250 kHz gives 160 ns.
  if (!(Freq_AD > 0) || !std::isfinite(Freq_AD)) Freq_AD = Known ? C.Default_Freq_AD : 6000.0;
  Periode_AD_ns = 1000000.0 / Freq_AD;
  Tgc_Cell = 255;
  Cos_AngKel = std::cos(Doppler_Angle * std::numbers::pi / 180.0);
}

// ---- modes ----

void Set_Simulation_Mode() {
  Orva_Bin_File_Name.clear();
  Orva_Cfg_File_Name = "ORVACFG_" + IntToStr(Uti::ValVersion(FTDI_USB::Orva_Version_Text)) + ".BIN";
  Simul = true;
  KEL_Info = "Simul";
  Kel_Info_SN.clear();
}

void Check_For_Forbidden_Parameters() {
  if (Measured_Data == 34 || Measured_Data == 35) Measured_Data = 0;
}

void Install_Services() { Services::Engine.Instal_Options = Instal_Options; }

// ---- instrument signature and file names ----

bool Board_Version_Accepted(const String& Version) {
  for (const char* V : {"12ABA1C", "12ACA1A", "12ADA1A", "12AEA1A", "12AFA1A", "12AGA1A"})
    if (Version == V) return true;
  return false;
}

namespace {

// The serial digits as a number; 0 when they are no decimal number below 2^31.
int Serial_Number(const String& Serial) {
  // At most nine digits keeps N at or below 999,999,999, so N * 10 cannot overflow an int.
  if (Serial.empty() || Serial.size() > 9) return 0;
  int N = 0;
  for (char Ch : Serial) {
    if (Ch < '0' || Ch > '9') return 0;
    N = N * 10 + (Ch - '0');
  }
  return N;
}

TPld_Signature_2032E Signature_Of(const String& Version, int Serial) {
  // S{} zeroes every field first, so a version shorter than Pld_Version leaves zero bytes behind
  // it. A version that fills the field gets no terminator.
  TPld_Signature_2032E S{};
  std::memcpy(S.Pld_Version, Version.data(), std::min<std::size_t>(Version.size(), sizeof S.Pld_Version));
  // Only the low 16 bits are kept. For example, serial 300 gives SN_Low 44 and SN_High 1, and
  // serials above 65535 lose their upper bytes.
  S.SN_Low = static_cast<std::uint8_t>(Serial & 0xFF);
  S.SN_High = static_cast<std::uint8_t>((Serial >> 8) & 0xFF);
  return S;
}

}  // namespace

TPld_Signature_2032E Built_Signature(const String& Zkrb_Info, const String& Serial) {
  return Signature_Of(Zkrb_Info, Serial_Number(Serial));
}

TPld_Signature_2032E Simulated_Signature(Integer Model) {
  // Any model other than 4000 and 5000 gets "12".
  const char* Code = Model == 4000 ? "13" : Model == 5000 ? "14" : "12";
  return Signature_Of(String(Code) + "SIMUL", 0);
}

String Safe_File_Name_Text(const String& Text) {
  String Safe;
  for (char Ch : Text)
    if ((Ch >= '0' && Ch <= '9') || (Ch >= 'A' && Ch <= 'Z') || (Ch >= 'a' && Ch <= 'z') || Ch == '-' || Ch == '_')
      Safe += Ch;
  return Safe;
}

}  // namespace Kel_Init
