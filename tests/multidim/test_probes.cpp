// The probe database: default file, probe lists, lookup, damaged files and the
// editor's actions through the file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <functional>
#include <map>

#include "file_size_limit.h"
#include "fuzz/fuzz_scratch.h"
#include "tests/temp_writers.h"
#include "multidim/MD_Compute.h"
#include "platform/win/Paths.h"
#include "state/Services.h"

using namespace Orva_Data;

namespace {

// Returns every byte of the file at Path, or an empty vector when it cannot be opened, so a
// missing database reads as size 0.
std::vector<std::uint8_t> Read(const String& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}
// Creates or truncates the file and writes B whole; an empty B leaves a file of 0 bytes, which the
// 4 GiB case then extends.
void Write(const String& Path, const std::vector<std::uint8_t>& B) {
  std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(B.data()), std::streamsize(B.size()));
}
// Reads a native-order double at byte Ofs through memcpy, so unaligned offsets inside a record
// work; the caller must keep Ofs + 8 within B.
double F64(const std::vector<std::uint8_t>& B, std::size_t Ofs) {
  double V;
  std::memcpy(&V, B.data() + Ofs, 8);
  return V;
}
// Same as F64 for a 4-byte integer (frequency or slot mark); Ofs + 4 must stay within B.
std::int32_t I32(const std::vector<std::uint8_t>& B, std::size_t Ofs) {
  std::int32_t V;
  std::memcpy(&V, B.data() + Ofs, 4);
  return V;
}

// Each test gets its own temporary program and user data folders and records what the code shows,
// logs and lists instead of opening windows.
class Probes : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so the template must be a writable array and not a
    // string literal.
    char Tmpl[] = "/tmp/orva_probes_XXXXXX";
    Root = mkdtemp(Tmpl);
    ForceDirectories(Root + "/prog");
    SetProgramDirectory(Root + "/prog");
    SetUserDataDirectory(Root + "/user");
    // Reset first so the hooks below are the only ones installed for this test.
    Services::Reset_All();
    // Keeps the title and first message line, and answers with Answer: 1 accepts and 2 cancels, as
    // RecoverDefaultsAsksFirst uses it.
    Services::Info.Show_Info = [this](const String& T, const String& M1, const String&, const String&, const String&) {
      Messages.push_back(T + ": " + M1);
      return Answer;
    };
    // Logs each error as a code and text pair and returns the code unchanged, so a caller that
    // checks the result sees the code it passed in.
    Services::Info.Err_Log = [this](int Code, const String& Txt) {
      Log.push_back({Code, Txt});
      return Code;
    };
    // Stores each combo's items under the key "form.control", for example
    // "Main_Scr.Combo_DADOR_Probes", so the tests can compare whole lists.
    MD_Compute::Probe_Lists.Set_Items = [this](const String& F, const String& C, const std::vector<String>& Items) {
      Lists[F + "." + C] = Items;
    };
    // The Ideal probe in slot 17 takes this emission frequency when the default file is written,
    // which is why DefaultFileAtFirstStart expects 3000 there.
    Freq_Emi = 3000;
    // Slot 9 as emitter and 10 as receiver; EditorRemoveAndItsRefusals moves them to user slots to
    // check that a probe in use cannot be removed.
    Tr_Data_Emi_Indice = 9;
    Tr_Data_Rec_Indice = 10;
    Tr_Data_Indice = 0;
    // An empty table, so whatever a test finds in TR_Data came from the initialisation it calls.
    MD_Compute::TR_Data = {};
  }
  void TearDown() override {
    // Drops the Set_Items hook, whose lambda captures this, before the fixture is destroyed.
    MD_Compute::Probe_Lists = TProbe_List_Services{};
    Services::Reset_All();
    SetProgramDirectory("");
    SetUserDataDirectory("");
    std::system(("rm -rf '" + Root + "'").c_str());
  }
  // The database lives in the program folder; the user folder is only written when that name holds
  // something other than a regular file.
  String Path() const { return Root + "/prog/DADOR_Probes.bin"; }
  String Root;
  int Answer = 1;
  std::vector<String> Messages;
  std::vector<std::pair<int, String>> Log;
  std::map<String, std::vector<String>> Lists;
};

// Zero-pads to two digits: Prb(8, 11) gives PRB08, PRB09, PRB10, PRB11.
std::vector<String> Prb(int From, int To) {
  std::vector<String> V;
  for (int i = From; i <= To; ++i) V.push_back((i < 10 ? "PRB0" : "PRB") + std::to_string(i));
  return V;
}

TEST_F(Probes, DefaultFileAtFirstStart) {
  MD_Compute::Ini_VIZ_MD_Probes_Parameters();
  EXPECT_EQ(File_Name, Path());
  const std::vector<std::uint8_t> B = Read(Path());
  // 32 slots of 80 bytes each make 2560.
  ASSERT_EQ(B.size(), 2560u);
  const struct {
    int Slot;
    const char* Ref;
    double Tr, Foc, Z, Div;
    int Freq;
    double Atten;
  } Rows[] = {
      {0, "PRB01", 12.5, 12.5, 0, 3.65, 500, 0.07046},
      {4, "PRB05", 9.2, 7.0, 50, 1.59, 2000, 0.043394},
      {12, "PRB13", 7.7, 2.2, 80, 0.58, 8000, 0.086949},
      {16, "PRB17", 1.3, 1.3, 0, 1.45, 10000, 0.224528},
      {17, "Ideal", 1.0, 1.0, 0, 0, 3000, 0},  // the emission frequency in force
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Slot);
    // Slot s starts at s x 80; for example slot 4 covers bytes 320 to 399.
    const std::size_t O = std::size_t(R.Slot) * 80;
    // A length byte followed by that many characters.
    EXPECT_EQ(String(reinterpret_cast<const char*>(&B[O + 1]), B[O]), R.Ref);
    EXPECT_EQ(F64(B, O + 24), R.Tr);
    EXPECT_EQ(F64(B, O + 32), R.Foc);
    EXPECT_EQ(F64(B, O + 40), R.Z);
    EXPECT_EQ(F64(B, O + 48), R.Div);
    EXPECT_EQ(I32(B, O + 56), R.Freq);
    EXPECT_EQ(F64(B, O + 64), R.Atten);
    // Mark 1 at byte 72 flags a factory probe, and slots 0 to 17 all carry it.
    EXPECT_EQ(I32(B, O + 72), 1);
  }
  // The 14 slots after the Ideal probe are written free, with mark -1.
  for (int s = 18; s < 32; ++s) EXPECT_EQ(I32(B, std::size_t(s) * 80 + 72), -1) << "slot " << s;
}

TEST_F(Probes, ListsOfBothWindows) {
  MD_Compute::Ini_VIZ_MD_Probes_Parameters();
  std::vector<String> With_Ideal = Prb(1, 17);
  With_Ideal.push_back("Ideal");
  // The main window's lists and the simulation's receiver lists hold the 17 real probes, while the
  // simulation's emitter and probe lists add Ideal.
  const std::map<String, std::vector<String>> Expected = {
      {"Main_Scr.Combo_VIZ_2D_Tr_Emi", Prb(1, 17)},           {"Main_Scr.Combo_VIZ_3D_Tr_Emi", Prb(1, 17)},
      {"Main_Scr.Combo_VIZ_2D_Tr_Rec", Prb(1, 17)},           {"Main_Scr.Combo_VIZ_3D_Tr_Rec", Prb(1, 17)},
      {"Main_Scr.Combo_DADOR_Probes", Prb(1, 17)},            {"Main_MD_Simul_Scr.Combo_VIZ_1D_Probe", Prb(1, 17)},
      {"Main_MD_Simul_Scr.Combo_VIZ_2D_Tr_Emi", With_Ideal},  {"Main_MD_Simul_Scr.Combo_VIZ_3D_Tr_Emi", With_Ideal},
      {"Main_MD_Simul_Scr.Combo_VIZ_2D_Tr_Rec", Prb(1, 17)},  {"Main_MD_Simul_Scr.Combo_VIZ_3D_Tr_Rec", Prb(1, 17)},
      {"Main_MD_Simul_Scr.Combo_DADOR_Probes", With_Ideal},
  };
  EXPECT_EQ(Lists, Expected);
}

TEST_F(Probes, LookupTakesTheFirstUsedSlot) {
  MD_Compute::Ini_VIZ_MD_Probes_Parameters();
  // The first free slot is 18, directly after the factory probes; the new probe becomes the
  // selection that Set_Ref renames, so PRB05 then appears twice.
  ASSERT_EQ(MD_Compute::Probe_Editor_Add(), 18);
  ASSERT_TRUE(MD_Compute::Probe_Editor_Set_Ref("PRB05"));
  EXPECT_EQ(MD_Compute::Find_Probe_By_Ref("PRB05"), 4);
  // Freeing slot 4 leaves its reference bytes in place, so the lookup has to test the mark to skip
  // it.
  MD_Compute::TR_Data[4].NY_Probe = -1;  // a free slot keeps its bytes but is never found
  EXPECT_EQ(MD_Compute::Find_Probe_By_Ref("PRB05"), 18);
  Integer Index = 7;
  // An unknown reference leaves Index as it was; PRB12 sits in slot 11.
  MD_Compute::Select_Probe_By_Ref("unknown", Index);
  EXPECT_EQ(Index, 7);
  MD_Compute::Select_Probe_By_Ref("PRB12", Index);
  EXPECT_EQ(Index, 11);
}

TEST_F(Probes, DamagedFilesAreKeptAndReplaced) {
  MD_Compute::Ini_VIZ_MD_Probes_Parameters();
  const std::vector<std::uint8_t> Good = Read(Path());
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const double Inf = std::numeric_limits<double>::infinity();
  struct TCase {
    const char* Name;
    std::size_t Ofs;  // byte changed (or the length kept, for a cut)
    int Kind;         // 0 cut, 1 byte, 2 double, 3 int32
    double Value;
  };
  // One damage per case: a cut to 2559 or 0 bytes, a reference length over 16 on a used slot and
  // over 16 even on a free one, a non-finite double, a frequency of 0 or below, or a mark of 2.
  const TCase Cases[] = {
      {"short", 2559, 0, 0},
      {"empty", 0, 0, 0},
      {"reference of 17 bytes", 2 * 80, 1, 17},
      {"reference length on a free slot", 25 * 80, 1, 200},
      {"divergence not a number", 5 * 80 + 48, 2, NaN},
      {"infinite attenuation", 3 * 80 + 64, 2, Inf},
      {"frequency 0", 7 * 80 + 56, 3, 0},
      {"negative frequency", 17 * 80 + 56, 3, -5},
      {"unknown slot mark", 20 * 80 + 72, 3, 2},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<std::uint8_t> B = Good;
    // For a cut, Ofs is the length that is kept.
    if (C.Kind == 0) B.resize(C.Ofs);
    if (C.Kind == 1) B[C.Ofs] = std::uint8_t(C.Value);
    if (C.Kind == 2) std::memcpy(&B[C.Ofs], &C.Value, 8);
    if (C.Kind == 3) {
      const std::int32_t V = std::int32_t(C.Value);
      std::memcpy(&B[C.Ofs], &V, 4);
    }
    // Old backups are removed so each case must leave exactly one of its own.
    Write(Path(), B);
    Fuzz_Scratch::Remove_Backups_Of(Path());
    Log.clear();
    MD_Compute::TR_Data = {};
    MD_Compute::Ini_VIZ_MD_Probes_Parameters();
    const std::vector<String> Kept = Fuzz_Scratch::Backups_Of(Path());
    ASSERT_EQ(Kept.size(), 1u);
    // The backup holds the damaged bytes as they were, and the database is rewritten with the
    // defaults.
    EXPECT_EQ(Read(Kept.front()), B);
    EXPECT_EQ(Read(Path()), Good);
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log[0].first, MD_Compute::Probe_File_Err_Code);
    // After the fallback the Ideal probe is back in slot 17 and the main list shows the 17 real
    // probes.
    EXPECT_EQ(MD_Compute::Probe_Ref(17), "Ideal");
    EXPECT_EQ(Lists["Main_Scr.Combo_DADOR_Probes"].size(), 17u);
  }
}

TEST_F(Probes, SoundFilesAreTakenAsTheyAre) {
  MD_Compute::Ini_VIZ_MD_Probes_Parameters();
  std::vector<std::uint8_t> B = Read(Path());
  const std::int32_t Zero = 0;
  // A frequency of 0 is refused on a used slot (see the frequency 0 case) but passes on slot 30,
  // which is free.
  std::memcpy(&B[30 * 80 + 56], &Zero, 4);  // a free slot's frequency is not looked at
  B.resize(3000, 0xEE);                      // only the first 2560 bytes count
  Write(Path(), B);
  MD_Compute::TR_Data = {};
  MD_Compute::Ini_VIZ_MD_Probes_Parameters();
  EXPECT_TRUE(Log.empty());
  EXPECT_TRUE(Fuzz_Scratch::Backups_Of(Path()).empty());
  // TR_Data holds the file's first 2560 bytes as they are, so its layout is the file's.
  EXPECT_EQ(std::memcmp(MD_Compute::TR_Data.data(), B.data(), 2560), 0);
}

// The temporary of a save that was killed is removed at start-up, never read.
TEST_F(Probes, KilledSaveTemporaryIsRemoved) {
  MD_Compute::Ini_VIZ_MD_Probes_Parameters();
  const std::vector<std::uint8_t> Good = Read(Path());
  // Leaves a 100-byte temporary beside the database, as a save killed before its rename would.
  const String Killed = Temp_Writers::Temp_Of_Killed_Writer(Path(), String(100, '\xEE'));
  ASSERT_FALSE(Killed.empty());
  MD_Compute::Ini_VIZ_MD_Probes_Parameters();
  EXPECT_FALSE(FileExists(Killed));
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(Read(Path()), Good);
}

// Special things at the database's name: a FIFO (whose opening would wait for a
// writer), a folder, a link loop, a link to /dev/zero. Each counts as no file: the
// default probes are used and written to the user data folder, the thing is left
// alone and named in the log. A sparse 4 GiB file is read no further than a database
// and kept aside as damaged.
TEST_F(Probes, SpecialAndHugeFilesAtTheNameGiveTheDefaults) {
  MD_Compute::Ini_VIZ_MD_Probes_Parameters();
  const std::vector<std::uint8_t> Good = Read(Path());
  // Only the planted thing is at the name, with no database behind it.
  std::remove(Path().c_str());
  const String User = Root + "/user/DADOR_Probes.bin";
  // lstat does not follow links, so a link reads as a link; 0 when nothing is there.
  auto Type = [](const String& P) {
    struct stat St {};
    return ::lstat(P.c_str(), &St) == 0 ? (St.st_mode & S_IFMT) : 0u;
  };
  const struct {
    const char* Name;
    std::function<int(const String&)> Plant;
  } Kinds[] = {
      {"FIFO", [](const String& P) { return ::mkfifo(P.c_str(), 0600); }},
      {"folder", [](const String& P) { return ::mkdir(P.c_str(), 0700); }},
      {"link loop", [](const String& P) { return ::symlink("DADOR_Probes.bin", P.c_str()); }},
      {"link to /dev/zero", [](const String& P) { return ::symlink("/dev/zero", P.c_str()); }},
  };
  for (const auto& K : Kinds) {
    SCOPED_TRACE(K.Name);
    // Each plant call returns 0 on success.
    ASSERT_EQ(K.Plant(Path()), 0);
    // Kept so the test can show the thing is left in place, of the same type.
    const auto Planted = Type(Path());
    Log.clear();
    MD_Compute::TR_Data = {};
    MD_Compute::Ini_VIZ_MD_Probes_Parameters();
    EXPECT_EQ(std::memcmp(MD_Compute::TR_Data.data(), Good.data(), Good.size()), 0);
    EXPECT_EQ(Type(Path()), Planted);
    // With the program folder's name taken, the defaults go to the user data folder.
    EXPECT_EQ(Read(User), Good);
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_NE(Log[0].second.find("is not a regular file"), String::npos) << Log[0].second;
    // Removes both so the next kind starts with nothing at either name.
    std::system(("rm -rf '" + Path() + "' '" + User + "'").c_str());
  }
  // A hole of 4 GiB (not written): zeros are no database.
  Write(Path(), {});
  // Extends the empty file to 2^32 bytes without writing, so it is all zeros.
  ASSERT_EQ(::truncate(Path().c_str(), std::int64_t{1} << 32), 0);
  MD_Compute::TR_Data = {};
  MD_Compute::Ini_VIZ_MD_Probes_Parameters();
  EXPECT_EQ(std::memcmp(MD_Compute::TR_Data.data(), Good.data(), Good.size()), 0);
  EXPECT_EQ(Read(Path()), Good);
  struct stat St {};
  const std::vector<String> Kept = Fuzz_Scratch::Backups_Of(Path());
  ASSERT_EQ(Kept.size(), 1u);
  ASSERT_EQ(::stat(Kept.front().c_str(), &St), 0);
  // The kept copy has the full 4 GiB size.
  EXPECT_EQ(St.st_size, std::int64_t{1} << 32);
}

TEST_F(Probes, EditorAddEditDoneReachTheFile) {
  MD_Compute::Ini_VIZ_MD_Probes_Parameters();
  // Add selects the new slot and fills it with reference new..., mark 0, frequency 4000 and focus
  // depth 20.0.
  ASSERT_EQ(MD_Compute::Probe_Editor_Add(), 18);
  EXPECT_EQ(Tr_Data_Indice, 18);
  EXPECT_EQ(MD_Compute::Probe_Ref(18), "new...");
  EXPECT_EQ(MD_Compute::TR_Data[18].NY_Probe, 0);
  EXPECT_EQ(MD_Compute::TR_Data[18].Freq, 4000);
  EXPECT_EQ(MD_Compute::TR_Data[18].Z_Foc, 20.0);
  // Accepted even though only the first 16 bytes are kept, as the reload shows.
  EXPECT_TRUE(MD_Compute::Probe_Editor_Set_Ref("A reference of twenty"));
  using F = MD_Compute::TProbe_Field;
  // Typed values out of range are clamped, and a later value for the same field replaces an
  // earlier one: divergence 95 is stored as 89.9 and then -3 as 0, frequency 0.5 as 1 and then
  // 2500.7 as 2500.
  const struct {
    F Field;
    double Typed, Stored;
  } Values[] = {
      {F::Diam_Us_Tr, 8.5, 8.5},   {F::Diam_Us_Foc, 0.5, 1},   {F::Z_Foc, -50, 0},        {F::Divergence, 95, 89.9},
      {F::Divergence, -3, 0},      {F::Freq, 0.5, 1},           {F::Freq, 2500.7, 2500},   {F::Atten, 0.25, 0.25},
  };
  for (const auto& V : Values) ASSERT_TRUE(MD_Compute::Probe_Editor_Set_Value(V.Field, V.Typed));
  // A non-finite value is refused, leaving attenuation at 0.25.
  EXPECT_FALSE(MD_Compute::Probe_Editor_Set_Value(F::Atten, std::nan("")));
  // Done writes the file and sets Exit_Panel to 1; clearing TR_Data and reading again proves the
  // values reached the file.
  ASSERT_EQ(MD_Compute::Probe_Editor_Done(), 0);
  EXPECT_EQ(Exit_Panel, 1);

  MD_Compute::TR_Data = {};
  MD_Compute::Ini_VIZ_MD_Probes_Parameters();
  EXPECT_EQ(MD_Compute::Probe_Ref(18), "A reference of t");  // its first 16 bytes
  EXPECT_EQ(MD_Compute::TR_Data[18].Diam_Us_Tr, 8.5);
  EXPECT_EQ(MD_Compute::TR_Data[18].Diam_Us_Foc, 1.0);
  EXPECT_EQ(MD_Compute::TR_Data[18].Z_Foc, 0.0);
  EXPECT_EQ(MD_Compute::TR_Data[18].Divergence, 0.0);
  EXPECT_EQ(MD_Compute::TR_Data[18].Freq, 2500);
  EXPECT_EQ(MD_Compute::TR_Data[18].Atten, 0.25);
  EXPECT_EQ(Lists["Main_Scr.Combo_VIZ_2D_Tr_Rec"].back(), "A reference of t");
}

TEST_F(Probes, ReferencesAreCutOnACharacterBoundary) {
  MD_Compute::Ini_VIZ_MD_Probes_Parameters();
  MD_Compute::Probe_Editor_Add();
  String E9, E7;
  for (int i = 0; i < 9; ++i) E9 += "\xC3\xA9";
  for (int i = 0; i < 7; ++i) E7 += "\xC3\xA9";
  // 9 two-byte characters are 18 bytes, so 8 of them fill the 16 bytes exactly.
  MD_Compute::Probe_Editor_Set_Ref(E9);  // 18 bytes: 8 characters fit
  EXPECT_EQ(MD_Compute::Probe_Ref(Tr_Data_Indice), E9.substr(0, 16));
  // An 8th character would end at byte 17, so only 15 bytes are kept rather than half a character.
  MD_Compute::Probe_Editor_Set_Ref("x" + E9);  // "x" and 7 characters make 15 bytes, an 8th would make 17
  EXPECT_EQ(MD_Compute::Probe_Ref(Tr_Data_Indice), "x" + E7);
}

TEST_F(Probes, EditorRemoveAndItsRefusals) {
  MD_Compute::Ini_VIZ_MD_Probes_Parameters();
  // Three adds take slots 18, 19 and 20 in order.
  for (int s : {18, 19, 20}) ASSERT_EQ(MD_Compute::Probe_Editor_Add(), s);
  // Factory probes are neither edited nor removed.
  Tr_Data_Indice = 5;
  // Factory slots are locked: the edit is refused, Remove returns -1 and the mark stays 1.
  EXPECT_FALSE(MD_Compute::Probe_Editor_Set_Value(MD_Compute::TProbe_Field::Freq, 100));
  EXPECT_EQ(MD_Compute::Probe_Editor_Remove("Main_Scr"), -1);
  EXPECT_EQ(MD_Compute::TR_Data[5].NY_Probe, 1);
  // The probe in use as emitter or receiver stays.
  Tr_Data_Emi_Indice = 18;
  Tr_Data_Rec_Indice = 20;
  for (int s : {18, 20}) {
    Tr_Data_Indice = s;
    Messages.clear();
    // Removing the probe in use as emitter or receiver returns -1 with one message and keeps its
    // mark at 0.
    EXPECT_EQ(MD_Compute::Probe_Editor_Remove("Main_Scr"), -1);
    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_EQ(MD_Compute::TR_Data[std::size_t(s)].NY_Probe, 0);
  }
  Tr_Data_Indice = 19;
  // Frees slot 19, sets its mark to -1 and moves the selection to slot 0, leaving 17 factory
  // probes plus 18 and 20 in the list.
  EXPECT_EQ(MD_Compute::Probe_Editor_Remove("Main_Scr"), 0);
  EXPECT_EQ(MD_Compute::TR_Data[19].NY_Probe, -1);
  EXPECT_EQ(Tr_Data_Indice, 0);  // the first probe of the list
  EXPECT_EQ(MD_Compute::Probe_List_Items("Main_Scr", "Combo_DADOR_Probes").size(), 17u + 2u);
  EXPECT_EQ(MD_Compute::Probe_Editor_Add(), 19);  // the freed slot is reused

  // The table full: "Add" is refused with a message.
  for (int s = 21; s < 32; ++s) ASSERT_EQ(MD_Compute::Probe_Editor_Add(), s);
  Messages.clear();
  Tr_Data_Indice = 25;
  // A full table refuses the add with one message and does not move the selection.
  EXPECT_EQ(MD_Compute::Probe_Editor_Add(), -1);
  EXPECT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Tr_Data_Indice, 25);
}

TEST_F(Probes, RecoverDefaultsAsksFirst) {
  MD_Compute::Ini_VIZ_MD_Probes_Parameters();
  const std::vector<std::uint8_t> Defaults = Read(Path());
  MD_Compute::Probe_Editor_Add();
  MD_Compute::Probe_Editor_Done();
  ASSERT_NE(Read(Path()), Defaults);
  Answer = 2;  // "Cancel"
  // Cancel returns 1 and leaves the user probe in slot 18.
  EXPECT_EQ(MD_Compute::Probe_Editor_Recover_Defaults(), 1);
  EXPECT_EQ(MD_Compute::TR_Data[18].NY_Probe, 0);
  Answer = 1;  // "Accept"
  EXPECT_EQ(MD_Compute::Probe_Editor_Recover_Defaults(), 0);
  EXPECT_EQ(MD_Compute::TR_Data[18].NY_Probe, -1);
  EXPECT_EQ(Tr_Data_Indice, 0);
  // The default file again, but a freed slot keeps the bytes it last had: slot 18
  // differs from the first default file only before its mark.
  std::vector<std::uint8_t> After = Read(Path());
  ASSERT_EQ(After.size(), 2560u);
  EXPECT_EQ(I32(After, 18 * 80 + 72), -1);
  // Only the 72 bytes before the mark may differ, so the defaults are copied over them before the
  // files are compared.
  std::copy_n(Defaults.begin() + 18 * 80, 72, After.begin() + 18 * 80);
  EXPECT_EQ(After, Defaults);
}

TEST_F(Probes, DoneThatCannotWriteSaysSoAndKeepsTheFile) {
  MD_Compute::Ini_VIZ_MD_Probes_Parameters();
  const std::vector<std::uint8_t> Before = Read(Path());
  MD_Compute::Probe_Editor_Add();
  // A full disk: no file beyond 100 bytes.
  Exit_Panel = 0;
  Messages.clear();
  int R;
  {
    // Files are capped at 100 bytes while Full is in scope, so the 2560-byte save fails; the limit
    // ends with the block, before the file is read.
    TFile_Size_Limit Full(100);
    ASSERT_TRUE(Full.Ok);
    R = MD_Compute::Probe_Editor_Done();
  }
  // A failed save returns -1 but still closes the panel, shows one message and leaves the old file
  // in place.
  EXPECT_EQ(R, -1);
  EXPECT_EQ(Exit_Panel, 1);
  EXPECT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Read(Path()), Before);
}

}  // namespace
