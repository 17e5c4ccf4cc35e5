// MD_Compute: the multi-dimensional modes. This part: the probe database, a table
// of 32 ultrasonic probes kept in "DADOR_Probes.bin" beside the program (32 records
// of 80 bytes in slot order, no header), the probe lists of the operator and
// simulation windows, and the logic of the probe editor shared by both windows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "state/Orva_Data.h"

// One probe, 80 bytes, identical in memory and in the file (little-endian, IEEE 754).
struct TTR_Data {
  TShort_String<16> Ref;        // 0: length byte 0..16, then the reference (UTF-8)
  std::uint8_t Reserved_1[7];   // 17
  Double Diam_Us_Tr;            // 24: face diameter, mm
  Double Diam_Us_Foc;           // 32: beam diameter at the focus, mm
  Double Z_Foc;                 // 40: focal distance, mm (0 unfocused)
  Double Divergence;            // 48: beam divergence beyond the focus, degrees
  Integer Freq;                 // 56: emission frequency, kHz
  Integer Reserved_2;           // 60
  Double Atten;                 // 64: attenuation coefficient, dB/mm
  Integer NY_Probe;             // 72: 1 factory probe, 0 defined by the operator, -1 free slot
  Integer Reserved_3;           // 76
};
static_assert(sizeof(TTR_Data) == 80, "probe record layout");
static_assert(offsetof(TTR_Data, Diam_Us_Tr) == 24 && offsetof(TTR_Data, Freq) == 56, "probe record layout");
static_assert(offsetof(TTR_Data, Atten) == 64 && offsetof(TTR_Data, NY_Probe) == 72, "probe record layout");

namespace Orva_Data {
// move into Orva_Data.h when it is consolidated
extern Integer Tr_Data_Indice;  // the record shown in the probe editor (0..31)
}  // namespace Orva_Data

// The windows' side of the probe lists, set by each window at start-up.
struct TProbe_List_Services {
  // Replaces the items of combo box Combo of the window Form ("Main_Scr" or
  // "Main_MD_Simul_Scr"); a window without that control ignores the call.
  std::function<void(const String& Form, const String& Combo, const std::vector<String>& Items)> Set_Items =
      [](const String&, const String&, const std::vector<String>&) {};
};

namespace MD_Compute {

constexpr int Nb_Probes = 32;
constexpr int Probe_Ref_Max = 16;  // bytes of a reference
constexpr std::size_t Probe_File_Size = 2560;
inline const String Probe_File_Name = "DADOR_Probes.bin";
inline const String Ideal_Probe_Ref = "Ideal";
// Error-log code of a refused probe file.
constexpr int Probe_File_Err_Code = -31;

// The probe table, slots 0..31. (Orva_Data::TR_Data is still a placeholder of
// another type; this table takes its place when Orva_Data.h is consolidated.)
extern std::array<TTR_Data, Nb_Probes> TR_Data;
extern TProbe_List_Services Probe_Lists;

// The 11 probe lists: (window, combo box).
struct TProbe_List_Id {
  String Form, Combo;
};
const std::vector<TProbe_List_Id>& Probe_List_Ids();

bool Probe_Used(int Slot);  // a slot 0..31 whose NY_Probe is not -1
String Probe_Ref(int Slot);  // "" outside 0..31
// Stores the reference cut to 16 bytes on a character boundary.
void Set_Probe_Ref(TTR_Data& Probe, const String& Ref);

// The items of one list: the references of the used slots in slot order; "Ideal"
// only in the simulation window's emitter lists and its editor list.
std::vector<String> Probe_List_Items(const String& Form, const String& Combo);

// First used slot (0..31) whose reference equals Ref, -1 when none.
int Find_Probe_By_Ref(const String& Ref);
// The same into Index, which stays as it was when no slot matches.
void Select_Probe_By_Ref(const String& Ref, Integer& Index);

// Loads the table from the file beside the program (File_Name := its path) and
// fills every probe list. A missing file is replaced by the default table; a file
// that is too short, has a reference longer than 16 bytes, a number that is not
// finite, a frequency of 0 or below or an unknown slot mark is kept as ".bak",
// logged and replaced by the default table. Never fails.
void Ini_VIZ_MD_Probes_Parameters();
// Builds the default table (slots 0..17 factory probes, "Ideal" at the current
// emission frequency, slots 18..31 free) and writes the file. 0 written, 1 not.
int Default_DADOR_Probes_File();
// The default table in memory only (the file is left as it is).
void Build_Default_Probe_Table();
// Writes the whole table (created or replaced at once). 0 written, 1 not.
int Save_DADOR_Probes_File();
// The problem of a file image, "" when it can be used.
String Check_Probe_File_Image(const std::vector<std::uint8_t>& Image);

// ---- the probe editor (record Tr_Data_Indice) ----
enum class TProbe_Field { Diam_Us_Tr, Diam_Us_Foc, Z_Foc, Divergence, Freq, Atten };
// A factory probe or a free slot is not edited.
bool Probe_Editable(int Slot);
// Writes one value into the record Tr_Data_Indice, brought into its range: diameters
// 1..10000 mm, focal distance 0..10000 mm, divergence 0..89.9 degrees, frequency
// 1..1000000 kHz (whole kHz), attenuation 0.000001..10000. False when refused.
bool Probe_Editor_Set_Value(TProbe_Field Field, double Value);
bool Probe_Editor_Set_Ref(const String& Ref);
// "Add": the first free slot gets the new-probe values and becomes Tr_Data_Indice.
// The slot, or -1 with a message when all 32 slots are used.
int Probe_Editor_Add();
// "Remove": frees Tr_Data_Indice, which then becomes the first probe of the editor
// list of Form. 0 removed; -1 refused with a message (factory probe, or the probe in
// use as emitter or receiver).
int Probe_Editor_Remove(const String& Form);
// "Recover default data": asks first. 0 the defaults were built and written (the
// editor then shows slot 0), 1 cancelled, -1 the file could not be written.
int Probe_Editor_Recover_Defaults();
// "Done": writes the table and closes the panel (Exit_Panel := 1). 0 written, -1
// not (with a message; the panel closes all the same).
int Probe_Editor_Done();

// Puts Ini_VIZ_MD_Probes_Parameters and the geometry units (MD_Geometry.h) into
// their seams.
void Install_Services();

// ---- the velocity reconstruction ----
// Which display curves hold each receiver's Doppler frequency (Ns1..Ns3) and each
// reconstructed component (Nd1..Nd3), by de-aliasing method, with two receivers
// (bit 3 of Mpx_Mode off: Ns3 and Nd3 are not touched) or three. The numbers come
// from the table the plot set-up uses to declare its records (Kel_Init_Graph).
void Curves_In_VIZ_MD(int& Ns1, int& Ns2, int& Ns3, int& Nd1, int& Nd2, int& Nd3);

}  // namespace MD_Compute
