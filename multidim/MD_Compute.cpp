// MD_Compute: the probe database and the probe editor's logic; see MD_Compute.h.
#include "multidim/MD_Compute.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/Kel_Init_Graph.h"
#include "files/Disk_uti.h"
#include "multidim/MD_Geometry.h"
#include "platform/win/Paths.h"
#include "state/Parameter.h"
#include "state/Loss_Question.h"
#include "state/Services.h"

using namespace Orva_Data;

// The file image is copied byte for byte into TR_Data and written straight from it, so the
// in-memory record must have the file's byte order and be plain bytes.
static_assert(std::endian::native == std::endian::little, "the probe records are little-endian images");
static_assert(std::is_trivially_copyable_v<TTR_Data>, "the probe records are copied as bytes");

namespace Orva_Data {
// Forced back into 0..31 at the end of Ini_VIZ_MD_Probes_Parameters, so the editor can index
// TR_Data with it.
Integer Tr_Data_Indice = 0;
}  // namespace Orva_Data

namespace MD_Compute {

std::array<TTR_Data, Nb_Probes> TR_Data{};
TProbe_List_Services Probe_Lists;

namespace {

const String Main_Form = "Main_Scr";
const String Simul_Form = "Main_MD_Simul_Scr";

// One row of the factory table, with the same fields and units as TTR_Data; Set_Probe copies it
// in.
struct TFactory_Probe {
  const char* Ref;
  Double Diam_Us_Tr, Diam_Us_Foc, Z_Foc, Divergence;
  Integer Freq;
  Double Atten;
};
// Slots 0..16; slot 17 is the "Ideal" probe.
constexpr TFactory_Probe Factory_Probes[17] = {
    {"PRB01", 12.5, 12.5, 0, 3.65, 500, 0.07046},    {"PRB02", 14.4, 14.4, 0, 6.1, 500, 0.11827},
    {"PRB03", 7.8, 7.8, 0, 2.99, 1000, 0.0788},      {"PRB04", 10.7, 10.7, 0, 4.87, 1000, 0.12587},
    {"PRB05", 9.2, 7.0, 50, 1.59, 2000, 0.043394},   {"PRB06", 5.0, 3.5, 30, 2.37, 2000, 0.084064},
    {"PRB07", 5.3, 5.3, 0, 2.64, 2000, 0.088315},    {"PRB08", 3.8, 3.8, 0, 4.44, 2000, 0.174169},
    {"PRB09", 7.6, 2.5, 50, 1.22, 4000, 0.076953},   {"PRB10", 6.0, 2.7, 30, 1.42, 4000, 0.083192},
    {"PRB11", 2.6, 2.6, 0, 2.21, 4000, 0.105703},    {"PRB12", 2.0, 2.0, 0, 3.65, 4000, 0.222481},
    {"PRB13", 7.7, 2.2, 80, 0.58, 8000, 0.086949},   {"PRB14", 3.8, 1.5, 30, 1.2, 8000, 0.114611},
    {"PRB15", 1.1, 1.1, 0, 1.65, 8000, 0.219774},    {"PRB16", 3.6, 1.1, 25, 0.89, 10000, 0.168926},
    {"PRB17", 1.3, 1.3, 0, 1.45, 10000, 0.224528},
};

// Writes the reference, the beam values and the slot mark (1 factory, 0 operator); the reserved
// bytes keep what they held.
void Set_Probe(TTR_Data& P, const String& Ref, Double Tr, Double Foc, Double Z, Double Div, Integer Freq, Double Atten,
               Integer Kind) {
  Set_Probe_Ref(P, Ref);
  P.Diam_Us_Tr = Tr;
  P.Diam_Us_Foc = Foc;
  P.Z_Foc = Z;
  P.Divergence = Div;
  P.Freq = Freq;
  P.Atten = Atten;
  P.NY_Probe = Kind;
}

// Every slot is first marked free, so after this only slots 0..17 are used. The "Ideal" probe in
// slot 17 gets mark 1, so the editor can neither change nor remove it. It takes Freq_Emi when that
// is above 0, or 4000 kHz otherwise.
void Build_Default_Table() {
  for (TTR_Data& P : TR_Data) P.NY_Probe = -1;
  for (int s = 0; s < 17; ++s) {
    const TFactory_Probe& F = Factory_Probes[s];
    Set_Probe(TR_Data[std::size_t(s)], F.Ref, F.Diam_Us_Tr, F.Diam_Us_Foc, F.Z_Foc, F.Divergence, F.Freq, F.Atten, 1);
  }
  // The ideal probe of the simulation works at the emission frequency in force.
  Set_Probe(TR_Data[17], Ideal_Probe_Ref, 1.0, 1.0, 0, 0, Freq_Emi > 0 ? Freq_Emi : 4000, 0, 1);
}

// Matches by reference text, not by slot, so any used slot whose reference reads "Ideal" is
// treated the same way.
bool Is_Ideal(int Slot) { return Probe_Ref(Slot) == Ideal_Probe_Ref; }

// Pushes freshly built items to each of the 11 (window, combo) pairs; a window that has no such
// combo ignores its call.
void Fill_All_Lists() {
  for (const TProbe_List_Id& L : Probe_List_Ids()) Probe_Lists.Set_Items(L.Form, L.Combo, Probe_List_Items(L.Form, L.Combo));
}

double Clamp(double V, double Lo, double Hi) { return std::min(std::max(V, Lo), Hi); }

// Always returns false; no caller reads the result.
bool Show_Warning(const String& Msg1, const String& Msg2) {
  Services::Info.Show_Info("WARNING", Msg1, Msg2, "", "Continue");
  return false;
}

}  // namespace

// Built once, on the first call, and shared afterwards.
const std::vector<TProbe_List_Id>& Probe_List_Ids() {
  static const std::vector<TProbe_List_Id> Ids = {
      {Main_Form, "Combo_VIZ_2D_Tr_Emi"},   {Main_Form, "Combo_VIZ_3D_Tr_Emi"},  {Main_Form, "Combo_VIZ_2D_Tr_Rec"},
      {Main_Form, "Combo_VIZ_3D_Tr_Rec"},   {Main_Form, "Combo_DADOR_Probes"},   {Simul_Form, "Combo_VIZ_1D_Probe"},
      {Simul_Form, "Combo_VIZ_2D_Tr_Emi"},  {Simul_Form, "Combo_VIZ_3D_Tr_Emi"}, {Simul_Form, "Combo_VIZ_2D_Tr_Rec"},
      {Simul_Form, "Combo_VIZ_3D_Tr_Rec"},  {Simul_Form, "Combo_DADOR_Probes"},
  };
  return Ids;
}

bool Probe_Used(int Slot) { return Slot >= 0 && Slot < Nb_Probes && TR_Data[std::size_t(Slot)].NY_Probe != -1; }

String Probe_Ref(int Slot) {
  if (Slot < 0 || Slot >= Nb_Probes) return "";
  return Parameter::Load_Short_String(TR_Data[std::size_t(Slot)].Ref.data(), Probe_Ref_Max);
}

void Set_Probe_Ref(TTR_Data& Probe, const String& Ref) {
  Parameter::Store_Short_String(Probe.Ref.data(), Probe_Ref_Max, Ref);
}

// Example: ("Main_MD_Simul_Scr", "Combo_VIZ_2D_Tr_Rec") gives With_Ideal false, so "Ideal" is left
// out. No list of "Main_Scr" ever shows it.
std::vector<String> Probe_List_Items(const String& Form, const String& Combo) {
  const bool With_Ideal =
      Form == Simul_Form && (Combo == "Combo_VIZ_2D_Tr_Emi" || Combo == "Combo_VIZ_3D_Tr_Emi" || Combo == "Combo_DADOR_Probes");
  std::vector<String> Items;
  for (int s = 0; s < Nb_Probes; ++s)
    if (Probe_Used(s) && (With_Ideal || !Is_Ideal(s))) Items.push_back(Probe_Ref(s));
  return Items;
}

// When two used slots share a reference, the lower slot wins; free slots are never matched even if
// their bytes still hold a reference.
int Find_Probe_By_Ref(const String& Ref) {
  for (int s = 0; s < Nb_Probes; ++s)
    if (Probe_Used(s) && Probe_Ref(s) == Ref) return s;
  return -1;
}

void Select_Probe_By_Ref(const String& Ref, Integer& Index) {
  const int s = Find_Probe_By_Ref(Ref);
  if (s >= 0) Index = s;
}

// Example: a 2000-byte file returns "2000 bytes instead of 2560". A longer image passes this test,
// and only its first 2560 bytes are checked and copied. Each record is copied into a local
// variable before it is read, so no field is read in place from the byte buffer.
String Check_Probe_File_Image(const std::vector<std::uint8_t>& Image) {
  if (Image.size() < Probe_File_Size)
    return IntToStr(static_cast<Int64>(Image.size())) + " bytes instead of " + IntToStr(Int64{Probe_File_Size});
  for (int s = 0; s < Nb_Probes; ++s) {
    TTR_Data P;
    std::memcpy(&P, Image.data() + std::size_t(s) * sizeof P, sizeof P);
    const String Where = "slot " + IntToStr(s) + ": ";
    // Ref[0] is the length byte of the short string.
    if (P.Ref[0] > Probe_Ref_Max) return Where + "reference of " + IntToStr(P.Ref[0]) + " bytes";
    if (P.NY_Probe < -1 || P.NY_Probe > 1) return Where + "unknown mark " + IntToStr(P.NY_Probe);
    // The values of a free slot are not checked, since nothing reads them while the slot stays
    // free.
    if (P.NY_Probe == -1) continue;
    for (Double V : {P.Diam_Us_Tr, P.Diam_Us_Foc, P.Z_Foc, P.Divergence, P.Atten})
      if (!std::isfinite(V)) return Where + "a value is not a number";
    if (P.Freq <= 0) return Where + "frequency " + IntToStr(P.Freq) + " kHz";
  }
  return "";
}

// On a missing file, the default table is built and written. On an unreadable or faulty file, the
// file is kept as a backup, logged and replaced by the defaults; the result of that second write
// is not checked. Only a file that passes the check replaces TR_Data. Every path ends by fixing
// Tr_Data_Indice and refilling the lists.
void Ini_VIZ_MD_Probes_Parameters() {
  Disk_uti::Remove_Stale_Temps_Beside_Program(Probe_File_Name);
  File_Name = BesideProgramForRead(Probe_File_Name);
  // A FIFO, device or folder at the name counts as no file and is left alone.
  if (IsSpecialFile(File_Name))
    Services::Info.Err_Log(Probe_File_Err_Code, "In Ini_VIZ_MD_Probes_Parameters: " + ResolvePath(File_Name) +
                                                    " is not a regular file, left alone; the default probes are used");
  if (!FileExists(File_Name)) {
    File_Name = Disk_uti::Beside_Program_Write_Path(Probe_File_Name);
    if (Default_DADOR_Probes_File() != 0)
      Services::Info.Err_Log(Probe_File_Err_Code, "In Ini_VIZ_MD_Probes_Parameters: " + File_Name +
                                                      " can't be written: " + Disk_uti::Last_Write_Error);
  } else {
    std::vector<std::uint8_t> Image;
    // A file that can't be read gets its own message instead of a check of a partial image.
    String Fault = Disk_uti::Read_Whole_File(File_Name, Image, Probe_File_Size) ? Check_Probe_File_Image(Image)
                                                                               : String("can't be read");
    if (Fault.empty()) {
      std::memcpy(TR_Data.data(), Image.data(), Probe_File_Size);
    } else {
      const String Backup = Disk_uti::Keep_As_Backup(File_Name);
      Services::Info.Err_Log(Probe_File_Err_Code, "In Ini_VIZ_MD_Probes_Parameters: " + File_Name + ": " + Fault +
                                                      "; kept as " + (Backup.empty() ? String("nothing") : Backup) +
                                                      ", default probes used");
      File_Name = Disk_uti::Beside_Program_Write_Path(Probe_File_Name);
      Default_DADOR_Probes_File();
    }
  }
  if (Tr_Data_Indice < 0 || Tr_Data_Indice >= Nb_Probes) Tr_Data_Indice = 0;
  Fill_All_Lists();
}

void Build_Default_Probe_Table() { Build_Default_Table(); }

// The memory table is replaced even when the write fails; 0 means written, 1 not.
int Default_DADOR_Probes_File() {
  Build_Default_Table();
  return Save_DADOR_Probes_File();
}

// File_Name is set to the write path before writing, so an error message can show it even when the
// write fails.
int Save_DADOR_Probes_File() {
  File_Name = Disk_uti::Beside_Program_Write_Path(Probe_File_Name);
  return Disk_uti::Write_File_Atomic(File_Name, reinterpret_cast<const std::uint8_t*>(TR_Data.data()), Probe_File_Size)
             ? 0
             : 1;
}

// Only mark 0 (defined by the operator) is editable; factory slots (1) and free slots (-1) are
// not.
bool Probe_Editable(int Slot) { return Probe_Used(Slot) && TR_Data[std::size_t(Slot)].NY_Probe != 1; }

// Non-finite input is refused before clamping. Example: frequency 4500.7 becomes 4500 kHz; 0
// becomes 1.
bool Probe_Editor_Set_Value(TProbe_Field Field, double Value) {
  if (!Probe_Editable(Tr_Data_Indice) || !std::isfinite(Value)) return false;
  TTR_Data& P = TR_Data[std::size_t(Tr_Data_Indice)];
  switch (Field) {
    case TProbe_Field::Diam_Us_Tr: P.Diam_Us_Tr = Clamp(Value, 1, 10000); break;
    case TProbe_Field::Diam_Us_Foc: P.Diam_Us_Foc = Clamp(Value, 1, 10000); break;
    case TProbe_Field::Z_Foc: P.Z_Foc = Clamp(Value, 0, 10000); break;
    case TProbe_Field::Divergence: P.Divergence = Clamp(Value, 0, 89.9); break;
    case TProbe_Field::Freq: P.Freq = static_cast<Integer>(Trunc(Clamp(Value, 1, 1000000))); break;
    case TProbe_Field::Atten: P.Atten = Clamp(Value, 0.000001, 10000); break;
  }
  return true;
}

bool Probe_Editor_Set_Ref(const String& Ref) {
  if (!Probe_Editable(Tr_Data_Indice)) return false;
  Set_Probe_Ref(TR_Data[std::size_t(Tr_Data_Indice)], Ref);
  return true;
}

// Takes the lowest free slot. Mark 0 makes the new probe editable at once.
int Probe_Editor_Add() {
  for (int s = 0; s < Nb_Probes; ++s) {
    if (Probe_Used(s)) continue;
    Set_Probe(TR_Data[std::size_t(s)], "new...", 10.0, 10.0, 20.0, 2.0, 4000, 0.001, 0);
    Tr_Data_Indice = s;
    return s;
  }
  // 32 is Nb_Probes.
  Show_Warning("All the 32 probe places are used:", "remove a probe before adding one");
  return -1;
}

// Order matters: the probe's mark is cleared before the list is rebuilt, so the removed probe is
// not in Items. Items come from used slots in slot order, so the search finds the list's first
// entry. Only an empty list falls back to slot 0.
int Probe_Editor_Remove(const String& Form) {
  const int s = Tr_Data_Indice;
  if (!Probe_Editable(s)) return -1;
  if (s == Tr_Data_Emi_Indice || s == Tr_Data_Rec_Indice) {
    Show_Warning("This probe is the emitter or the receiver in use", "and can't be removed");
    return -1;
  }
  // Only the mark changes; the old values stay in the record and are written with the table.
  TR_Data[std::size_t(s)].NY_Probe = -1;
  // The editor goes to the first probe of its list, never to a free slot.
  const std::vector<String> Items = Probe_List_Items(Form, "Combo_DADOR_Probes");
  Tr_Data_Indice = Items.empty() ? 0 : Find_Probe_By_Ref(Items.front());
  return 0;
}

// Any answer other than 1 counts as Cancel. Once accepted, Tr_Data_Indice becomes 0 even when the
// write fails, because the defaults are already in memory.
int Probe_Editor_Recover_Defaults() {
  if (Services::Ask_Before_Loss("WARNING", "All custom probes will be", "erased", "Cancel", "Accept") != 1)
    return 1;
  const int r = Default_DADOR_Probes_File();
  Tr_Data_Indice = 0;
  if (r != 0) {
    Services::Info.Show_Info("Error", "The probe file can't be written", File_Name, "", "Continue");
    return -1;
  }
  return 0;
}

// Exit_Panel is set whatever the write result, so the panel closes either way.
int Probe_Editor_Done() {
  const int r = Save_DADOR_Probes_File();
  if (r != 0) Services::Info.Show_Info("Error", "The probe file can't be written", File_Name, "", "Continue");
  Exit_Panel = 1;
  return r == 0 ? 0 : -1;
}

// Must run before the Services::MD seam is called, or that seam keeps whatever it held before.
void Install_Services() {
  Services::MD.Ini_VIZ_MD_Probes_Parameters = Ini_VIZ_MD_Probes_Parameters;
  Install_Geometry_Services();
}

// Forwards to the plot set-up's table so both read the same curve numbers.
void Curves_In_VIZ_MD(int& Ns1, int& Ns2, int& Ns3, int& Nd1, int& Nd2, int& Nd3) {
  Kel_Init_Graph::Curves_In_VIZ_MD(Ns1, Ns2, Ns3, Nd1, Nd2, Nd3);
}

}  // namespace MD_Compute
