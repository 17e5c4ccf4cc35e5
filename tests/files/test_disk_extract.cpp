// The in-place cut of the recording in memory: golden records written by hand,
// block renumbering, the multiplexer word, refused cuts that change nothing, and
// random recordings against a model of the cut written from the record layout.
#include <random>

#include "disk_fixture.h"
#include "engine/execute.h"
#include "files/Disk_Extract.h"
#include "files/Disk_Read.h"
#include "state/Parameter_Ranges.h"

namespace {

using namespace Disk_Test;

// Parameter slot indices as passed to Read_Para_Slot and Write_Para_Slot: first gate index, skip
// gate and number of gates.
constexpr int Slot_Indice_First_Gate = 9, Slot_Skip_Gate = 10, Slot_Nb_Gates = 13;

// Fixture: the read window and the block chooser button are captured, and every test starts with
// all filters wide open.
class Extract : public Disk_Writer {
 protected:
  void SetUp() override {
    Disk_Writer::SetUp();
    Disk::Read_Window = Disk::TRead_Window_Services{};
    Disk::Read_Window.Set_Cine_Channels = [this](const std::vector<int>& C) { Cine_Channels = C; };
    Services::Window.SetBtn_Max = [this](const std::string& N, double V) {
      if (N == "Btn_Cinema_No_Block") Block_Chooser_Max = static_cast<int>(V);
    };
    Keep_All();
  }
  void TearDown() override {
    Disk::Read_Window = Disk::TRead_Window_Services{};
    Disk_Writer::TearDown();
  }

  // Opens every filter and clears bit 0 of Extract_Flt_Flag; all ranges are one-based and
  // inclusive.
  static void Keep_All() {
    Extract_Flt_Flag = 0;
    Flt_First_Gate = 1;
    Flt_Last_Gate = 1000;
    Flt_First_Profile = 1;
    Flt_Last_Profile = 1 << 30;
    Flt_First_Block = 1;
    Flt_Last_Block = 65535;
    Flt_First_Channel = 1;
    Flt_Last_Channel = 16;
  }
  // Bit 0 of Extract_Flt_Flag turns the gate cut on; without it the gate range is ignored and
  // records stay whole.
  static void Gates(int First, int Last) {
    Extract_Flt_Flag |= 1;
    Flt_First_Gate = First;
    Flt_Last_Gate = Last;
  }

  // The store as the reader leaves it: running profile numbers, the last byte of the
  // last record.
  void Load(const std::vector<std::vector<Bytes>>& Blocks) {
    Store(Blocks);
    Integer No = 1;
    for (std::size_t b = 0; b < Blocks.size(); ++b) {
      // Block_Info is indexed from 1. For blocks of 2, 3 and 2 records the first profile numbers
      // are 1, 3 and 6.
      Block_Info[b + 1].No_Start_Profile = No;
      No += static_cast<Integer>(Blocks[b].size());
    }
    // Ptr_Mem_Pro_Max points at the last byte used, not one past it.
    Ptr_Mem_Pro_Max = Ptr_Mem_Pro_Base + Memory_Bytes - 1;
    Nb_Blocks_On_File = static_cast<Integer>(Blocks.size());
    // No has run one past the last profile, so this is the total record count.
    Nb_Profiles_Max = No - 1;
  }
  // Copies base through Max inclusive, so after a cut it holds only the kept records.
  Bytes Kept() const { return Bytes(Ptr_Mem_Pro_Base, Ptr_Mem_Pro_Max + 1); }

  // Everything a refused cut must leave alone.
  struct TSnapshot {
    Bytes Memory;
    // One tuple per Block_Info entry: start address, first profile number, end address, profile
    // count, available pre-trigger profiles and time origin.
    std::vector<std::tuple<std::uint8_t*, Integer, std::uint8_t*, Integer, Integer, Double>> Blocks;
    std::vector<Integer> Para;
    std::uint8_t* Max;
    Integer Mpx;
    // The defaulted comparison checks every field, so any change to memory, the block table, the
    // parameters, Max or the multiplexer word fails the check.
    bool operator==(const TSnapshot&) const = default;
  };
  TSnapshot Snap() const {
    // Memory() is the whole store, so bytes past Max are compared as well.
    TSnapshot S{Memory(), {}, Channels_Para_Fct, Ptr_Mem_Pro_Max, Mpx_Mode};
    for (const TBlock_Info& I : Block_Info)
      S.Blocks.emplace_back(I.Start_Address, I.No_Start_Profile, I.End_Address, I.Nb_Profiles,
                            I.Available_Pre_Trig_Pro, I.Time_Origin);
    return S;
  }

  std::vector<int> Cine_Channels;
  int Block_Chooser_Max = -1;
};

// The last 12 bytes of a record; the tests treat its final two bytes as the record length
// repeated.
Bytes Trailer_Of(const Bytes& R) { return Bytes(R.end() - 12, R.end()); }

// A record of 100-gate velocity codes.
Bytes Velocity_Record(int Seed, int Block, int Channel = 1, std::uint32_t Stamp = 0) {
  // A zero stamp becomes 1000 + Seed, so seed 3 gets stamp 1003 and time origin 100.3 in the block
  // test.
  return Make_Record({{0, Velocity(100, Seed)}}, Stamp ? Stamp : 1000u + Seed, Block, Channel, 0, 1);
}

TEST_F(Extract, Velocity_Record_Of_100_Gates_Cut_To_Gates_11_To_20) {
  // Skip 3 and first gate 7 give the new first gate traced below the expected bytes.
  Parameter::Write_Para_Slot(1, Slot_Skip_Gate, 3);
  Parameter::Write_Para_Slot(1, Slot_Indice_First_Gate, 7);
  Parameter::Write_Para_Slot(1, Slot_Nb_Gates, 100);
  const Bytes In = Velocity_Record(2, 1);
  ASSERT_EQ(In.size(), 119u);  // 2 + (3 + 100) + 2 + 12
  Load({{In}});
  Gates(11, 20);
  // Zero means the cut was done.
  ASSERT_EQ(Disk::Filter_Data_Profiles(), 0);
  // 2 (length) + 3 + 10 (gates 11..20) + 2 (end mark) + 12 (trailer) = 29.
  Bytes Want;
  Put16(Want, 29);
  // The three-byte section header: the 16-bit value 10, then type byte 0.
  Put16(Want, 10);
  Want.push_back(0);
  // The 0-based gates 10..19 of Velocity(100, 2), whose byte g is 2 x 7 + g.
  for (int g = 10; g < 20; ++g) Want.push_back(static_cast<std::uint8_t>(2 * 7 + g));
  Put16(Want, 0);
  const Bytes T = Trailer_Of(In);
  // The trailer is copied without its last two bytes, which hold the record length and are
  // rewritten as 29.
  Want.insert(Want.end(), T.begin(), T.end() - 2);
  Put16(Want, 29);
  EXPECT_EQ(Kept(), Want);
  // Slot 13 := 10; slot 9 := 7 + (11 - 1) x (3 + 1) = 47, 40 more.
  EXPECT_EQ(Parameter::Read_Para_Slot(1, Slot_Nb_Gates), 10);
  EXPECT_EQ(Parameter::Read_Para_Slot(1, Slot_Indice_First_Gate), 47);
  EXPECT_EQ(Nb_Gates, 10);
  EXPECT_EQ(Indice_First_Gate, 47);
  // The working record pointer goes back to the start of the store.
  EXPECT_EQ(Ptr_Mem_Pro, Ptr_Mem_Pro_Base);
  EXPECT_EQ(Nb_Blocks_On_File, 1);
  EXPECT_EQ(Nb_Profiles_Max, 1);
}

// A first gate near the end of its range: the cut's first gate lies 40 samples
// further, 999,990 + 40 = 1,000,030, beyond the latest first gate a block may hold
// (1,000,000 samples after the emission, what the next start refuses beyond): the
// slot and the working value keep the latest one, and the block stays one the next
// start takes.
TEST_F(Extract, First_Gate_Of_The_Cut_Stays_In_Its_Range) {
  Parameter::Write_Para_Slot(1, Slot_Skip_Gate, 3);
  Parameter::Write_Para_Slot(1, Slot_Indice_First_Gate, 999'990);
  Parameter::Write_Para_Slot(1, Slot_Nb_Gates, 100);
  Load({{Velocity_Record(2, 1)}});
  Gates(11, 20);
  ASSERT_EQ(Disk::Filter_Data_Profiles(), 0);
  // The clamped value is 1,000,000, not 1,000,030.
  EXPECT_EQ(Parameter::Read_Para_Slot(1, Slot_Indice_First_Gate), 1'000'000);
  EXPECT_EQ(Indice_First_Gate, 1'000'000);
  EXPECT_TRUE(Parameter::In_Para_Range(Slot_Indice_First_Gate, Parameter::Read_Para_Slot(1, Slot_Indice_First_Gate)));
  EXPECT_EQ(Parameter::Read_Para_Slot(1, Slot_Nb_Gates), 10);
}

// Per data type, what gates 11..20 keep of a section (bytes from the section's start).
TEST_F(Extract, Section_Widths_For_Gates_11_To_20) {
  struct TCase {
    int Type, Nb_Bytes, Skip, Keep;
  } Cases[] = {
      {1, 100, 10, 10},   // one byte per gate
      {4, 100, 10, 10},   // phase in degrees: one byte per gate
      {17, 200, 20, 20},  // two bytes per gate
      {16, 200, 20, 20}, {24, 200, 20, 20}, {30, 200, 20, 20},
      {18, 4, 0, 4},      // flow rate: the whole value
      {3, 256, 0, 256},   // spectrum points, not gates
      {5, 16, 0, 16},     // a count, then the values
      {1, 15, 10, 5},     // short section: what lies inside the range
      {1, 8, 0, 0},       // shorter than the first kept gate
      {17, 30, 20, 10},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Type * 1000 + C.Nb_Bytes);
    // Skip is the number of bytes before the first kept gate and Keep the number of bytes kept.
    // For type 1 with 15 bytes, gates 1..10 are skipped and only 15 - 10 = 5 bytes remain.
    const Disk::TSection_Cut X = Disk::Section_Cut(C.Type, C.Nb_Bytes, 11, 20);
    EXPECT_EQ(X.Skip, C.Skip);
    EXPECT_EQ(X.Keep, C.Keep);
  }
}

TEST_F(Extract, Mixed_Record_Keeps_Each_Section_By_Its_Width) {
  // Only the gate count is set; the skip and first gate slots keep their earlier values.
  Parameter::Write_Para_Slot(1, Slot_Nb_Gates, 100);
  Bytes Spectrum(256), Speed;
  for (int i = 0; i < 256; ++i) Spectrum[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
  // The type 5 section is a 16-bit count of 3, then three 16-bit values.
  Put16(Speed, 3);
  for (int i = 0; i < 3; ++i) Put16(Speed, 1480 + i);
  const Bytes Flow = {1, 2, 3, 4};
  const Bytes In = Make_Record({{1, Velocity(100, 1)}, {17, Velocity(200, 2)}, {3, Spectrum}, {5, Speed}, {18, Flow}},
                               77, 1, 1);
  Load({{In}});
  Gates(11, 20);
  ASSERT_EQ(Disk::Filter_Data_Profiles(), 0);
  const Bytes V1 = Velocity(100, 1), V2 = Velocity(200, 2);
  // Types 1 and 17 are cut by their widths; types 3, 5 and 18 stay whole, and the stamp and block
  // are unchanged.
  const Bytes Want = Make_Record({{1, Bytes(V1.begin() + 10, V1.begin() + 20)},
                                  {17, Bytes(V2.begin() + 20, V2.begin() + 40)},
                                  {3, Spectrum},
                                  {5, Speed},
                                  {18, Flow}},
                                 77, 1, 1);
  EXPECT_EQ(Kept(), Want);
}

TEST_F(Extract, Blocks_2_To_3_Of_Three_Become_Blocks_1_And_2) {
  std::vector<std::vector<Bytes>> In = {{Velocity_Record(1, 1), Velocity_Record(2, 1)},
                                        {Velocity_Record(3, 2), Velocity_Record(4, 2), Velocity_Record(5, 2)},
                                        {Velocity_Record(6, 3), Velocity_Record(7, 3)}};
  Load(In);
  // Without a gate range only blocks are cut: the records stay whole.
  Flt_First_Block = 2;
  Flt_Last_Block = 3;
  Flt_First_Profile = 3;
  ASSERT_EQ(Disk::Filter_Data_Profiles(), 0);
  Bytes Want;
  for (int s = 3; s <= 7; ++s) {
    // Seeds 3..5 move from block 2 to block 1 and seeds 6..7 from block 3 to block 2, so each
    // record's block number is rewritten.
    const Bytes R = Velocity_Record(s, s <= 5 ? 1 : 2);
    Want.insert(Want.end(), R.begin(), R.end());
  }
  EXPECT_EQ(Kept(), Want);
  EXPECT_EQ(Block_Info[1].Start_Address, Ptr_Mem_Pro_Base);
  EXPECT_EQ(Block_Info[1].No_Start_Profile, 1);
  EXPECT_EQ(Block_Info[1].Nb_Profiles, 3);
  // Each record is 119 bytes, so three records end at base + 356.
  EXPECT_EQ(Block_Info[1].End_Address, Ptr_Mem_Pro_Base + 3 * 119 - 1);
  EXPECT_DOUBLE_EQ(Block_Info[1].Time_Origin, 100.3);  // stamp 1003 x 0.1 ms
  EXPECT_EQ(Block_Info[2].Start_Address, Ptr_Mem_Pro_Base + 3 * 119);
  EXPECT_EQ(Block_Info[2].No_Start_Profile, 4);
  EXPECT_EQ(Block_Info[2].Nb_Profiles, 2);
  EXPECT_EQ(Block_Info[2].End_Address, Ptr_Mem_Pro_Max);
  // The table entry after the last kept block is cleared.
  EXPECT_EQ(Block_Info[3].Start_Address, nullptr);
  EXPECT_EQ(Nb_Blocks_On_File, 2);
  EXPECT_EQ(Nb_Profiles_Max, 5);
  // The block chooser's maximum follows the new block count.
  EXPECT_EQ(Block_Chooser_Max, 2);
  EXPECT_EQ(Parameter::Read_Para_Slot(1, Slot_Nb_Gates), Nb_Gates);
}

TEST_F(Extract, A_Block_With_Nothing_Kept_Gives_No_Output_Block) {
  Use_Model(3000, 2);
  // Block 2 holds only channel 2 records. Filtering on channel 1 drops all of it, so block 3
  // becomes output block 2 starting at profile 2.
  Load({{Velocity_Record(1, 1)}, {Velocity_Record(2, 2, 2), Velocity_Record(3, 2, 2)}, {Velocity_Record(4, 3)}});
  Flt_First_Channel = Flt_Last_Channel = 1;
  ASSERT_EQ(Disk::Filter_Data_Profiles(), 0);
  Bytes Want = Velocity_Record(1, 1);
  // Seed 4 was in block 3 and is rewritten as block 2.
  const Bytes R = Velocity_Record(4, 2);
  Want.insert(Want.end(), R.begin(), R.end());
  EXPECT_EQ(Kept(), Want);
  EXPECT_EQ(Nb_Blocks_On_File, 2);
  EXPECT_EQ(Block_Info[2].No_Start_Profile, 2);
  EXPECT_EQ(Block_Info[2].Nb_Profiles, 1);
  EXPECT_EQ(Block_Info[3].Start_Address, nullptr);
}

TEST_F(Extract, Profile_Range_Inside_A_Block) {
  Load({{Velocity_Record(1, 1), Velocity_Record(2, 1), Velocity_Record(3, 1), Velocity_Record(4, 1)}});
  Flt_First_Profile = 2;
  Flt_Last_Profile = 3;
  ASSERT_EQ(Disk::Filter_Data_Profiles(), 0);
  Bytes Want = Velocity_Record(2, 1);
  const Bytes R = Velocity_Record(3, 1);
  Want.insert(Want.end(), R.begin(), R.end());
  EXPECT_EQ(Kept(), Want);
  // Profiles 2..3 of four are kept, and the count drops to 2.
  EXPECT_EQ(Nb_Profiles_Max, 2);
}

// Multiplexer running (bit 1) with channels 1..3 included (bits 4..6), the sequence
// starting with channel 1 (bits 16..19 = 0).
constexpr Integer Mpx_123 = 2 | 0x70;

TEST_F(Extract, Multiplexed_Cut_To_One_Channel_Is_No_Longer_Multiplexed) {
  Use_Model(3000, 4);
  Mpx_Mode = Mpx_123;
  Load({{Velocity_Record(1, 1, 1), Velocity_Record(2, 1, 2), Velocity_Record(3, 1, 3)},
        {Velocity_Record(4, 2, 1), Velocity_Record(5, 2, 2), Velocity_Record(6, 2, 3)}});
  Flt_First_Channel = Flt_Last_Channel = 2;
  ASSERT_EQ(Disk::Filter_Data_Profiles(), 0);
  // Channel c sits at bit c + 3, so channel 2 alone is 0x20; the running bit 1 is cleared.
  EXPECT_EQ(Mpx_Mode, 0x20);  // channel 2 only, not running
  EXPECT_EQ(Cine_Channels, std::vector<int>{2});
  EXPECT_EQ(Current_Channel, 2);
  EXPECT_EQ(Mpx_Nb_Sequences, 2);
  EXPECT_EQ(Nb_Channels_On_File, 1);
  EXPECT_EQ(Nb_Profiles_Max, 2);
}

TEST_F(Extract, Multiplexed_First_Channel_Follows_The_Earliest_Kept_Profile) {
  Use_Model(3000, 4);
  Mpx_Mode = Mpx_123;
  // Block 1: channel 3's profile is the earliest of the kept ones.
  Load({{Velocity_Record(1, 1, 1, 500), Velocity_Record(2, 1, 2, 700), Velocity_Record(3, 1, 3, 600)},
        {Velocity_Record(4, 2, 1, 100), Velocity_Record(5, 2, 2, 110), Velocity_Record(6, 2, 3, 120)}});
  Flt_First_Channel = 2;
  Flt_Last_Channel = 3;
  ASSERT_EQ(Disk::Filter_Data_Profiles(), 0);
  EXPECT_EQ(Mpx_Mode, 2 | 0x60 | (2 << 16));  // first channel 3, held as 3 - 1
  EXPECT_EQ(Cine_Channels, (std::vector<int>{2, 3}));
  EXPECT_EQ(Nb_Channels_On_File, 2);
  // The multiplexer word read back with argument 2 matches the working word.
  EXPECT_EQ(Parameter::Read_Para_Mpx_Mode(2), Mpx_Mode);
}

// Codes 1 and -1..-7 leave store, block table and parameter blocks byte-identical.
TEST_F(Extract, Refused_Cuts_Change_Nothing) {
  struct TCase {
    const char* Name;
    Integer Mpx;
    std::function<void()> Set;
    int Code;
  } Cases[] = {
      {"profile before block", 0, [] { Flt_First_Block = 2; Flt_First_Profile = 2; }, -1},
      {"last profile before block", 0, [] { Flt_First_Block = 2; Flt_First_Profile = 3; Flt_Last_Profile = 2; }, -2},
      {"first gate", 0, [] { Gates(101, 101); }, -3},
      {"last gate", 0, [] { Gates(11, 101); }, -4},
      // Channel 1 (100 gates) passes, channel 2 (50 gates) refuses: channel 1 keeps its slots.
      {"last gate of a later channel", Mpx_123, [] { Gates(11, 80); }, -4},
      {"channels above", Mpx_123, [] { Flt_First_Channel = 4; Flt_Last_Channel = 4; }, -5},
      {"channels below", Mpx_123 & ~Integer{0x10}, [] { Flt_First_Channel = 1; Flt_Last_Channel = 1; }, -6},
      {"one depth", 4, [] { Gates(5, 5); }, -7},
      {"no profile", 0, [] { Flt_First_Channel = Flt_Last_Channel = 4; }, 1},
      {"no first block", 0, [] { Flt_First_Block = 4; Flt_Last_Block = 4; }, 1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Use_Model(3000, 4);
    for (int Ch = 1; Ch <= 3; ++Ch) Parameter::Write_Para_Slot(Ch, Slot_Nb_Gates, Ch == 2 ? 50 : 100);
    Mpx_Mode = C.Mpx;
    for (int g = 1; g <= 10; ++g) MD_Depths[static_cast<std::size_t>(g)] = 5.0 + g;
    // With channel 1 included each block holds channels 1..3; without it, only channels 2 and 3.
    const bool Three = (C.Mpx & 0x10) != 0;
    const int First = Three ? 1 : 2;
    std::vector<std::vector<Bytes>> In(3);
    for (int b = 1; b <= 3; ++b)
      for (int c = First; c <= 3; ++c)
        In[static_cast<std::size_t>(b - 1)].push_back(
            Velocity_Record(b * 10 + c, b, C.Mpx & 2 ? c : 1));
    Load(In);
    // The filters are reset after loading, then each case narrows only what it tests.
    Keep_All();
    C.Set();
    const TSnapshot Before = Snap();
    EXPECT_EQ(Disk::Filter_Data_Profiles(), C.Code);
    EXPECT_TRUE(Snap() == Before);
  }
}

TEST_F(Extract, Multi_Dimensional_Cut_Sets_The_Depth_Range) {
  // Mode 4, as in the one-depth case, makes the cut set MD_Depth_From and MD_Depth_To from the
  // depths of the kept gates.
  Mpx_Mode = 4;
  for (int g = 1; g <= 100; ++g) MD_Depths[static_cast<std::size_t>(g)] = 2.0 + 0.125 * g;
  Parameter::Write_Para_Slot(1, Slot_Nb_Gates, 100);
  Load({{Velocity_Record(1, 1)}});
  Gates(13, 20);
  ASSERT_EQ(Disk::Filter_Data_Profiles(), 0);
  EXPECT_EQ(MD_Depth_From, 362);  // 100 x (2 + 1.625) = 362.5, halves to even
  EXPECT_EQ(MD_Depth_To, 450);    // 100 x (2 + 2.5)
}

// ---------------------------------------------------------------------------
// Random recordings against a model of the cut.

struct TRec {
  std::vector<TSection> Sections;
  std::uint32_t Stamp;
  int Block, Channel;
  // Input and model records are built the same way, so they differ only in their sections and
  // block number.
  Bytes Bytes_() const { return Make_Record(Sections, Stamp, Block, Channel, static_cast<std::uint8_t>(Stamp & 1), 2); }
};

// What a section keeps of gates F..L: two bytes a gate for type 17, one for the
// others (type 4 too), and the whole section for the types without a value per gate.
Bytes Model_Section(int Type, const Bytes& D, int F, int L) {
  // Spectrum, count-and-values and flow sections have no value per gate and stay whole.
  if (Type == 3 || Type == 5 || Type == 18) return D;
  const int W = Type == 17 ? 2 : 1;
  // Type 17 with gates 11..20 over 30 bytes gives From 20 and To min(40, 30) = 30, so 10 bytes, as
  // in the Section_Cut table.
  const int From = W * (F - 1), To = std::min<int>(W * L, static_cast<int>(D.size()));
  // The section comes out empty when its first kept gate lies past its end.
  if (From >= To) return {};
  return Bytes(D.begin() + From, D.begin() + To);
}

TEST_F(Extract, Random_Recordings_Agree_With_The_Model) {
  // A fixed seed keeps every trial reproducible from its SCOPED_TRACE number.
  std::mt19937 Rng(27);
  auto U = [&Rng](int A, int B) { return std::uniform_int_distribution<int>(A, B)(Rng); };
  for (int Trial = 0; Trial < 150; ++Trial) {
    SCOPED_TRACE(Trial);
    Use_Model(3000, 4);
    const bool Mpx = U(0, 1) == 1;
    const int Nc = Mpx ? U(1, 4) : 1;
    std::vector<int> Ng(5);
    for (int c = 1; c <= 4; ++c) {
      // Without the multiplexer every channel has 30 gates, the fixed count the model's gate
      // checks assume.
      Ng[static_cast<std::size_t>(c)] = Mpx ? U(5, 40) : 30;
      Parameter::Write_Para_Slot(c, Slot_Nb_Gates, Ng[static_cast<std::size_t>(c)]);
      Parameter::Write_Para_Slot(c, Slot_Skip_Gate, U(0, 3));
    }
    Integer Bits = 0;
    // Channel c is included by bit 4 + (c - 1).
    for (int c = 1; c <= Nc; ++c) Bits |= Integer{16} << (c - 1);
    Mpx_Mode = Mpx ? (2 | Bits) : 0;
    // The recording.
    const int Nb = U(1, 5);
    std::vector<std::vector<TRec>> Blocks(static_cast<std::size_t>(Nb));
    std::uint32_t Stamp = 100;
    for (int b = 1; b <= Nb; ++b) {
      const int Np = U(1, 6);
      for (int p = 0; p < Np; ++p) {
        // Multiplexed records take the included channels in turn, 1..Nc.
        const int c = Mpx ? (p % Nc) + 1 : 1;
        const int G = Ng[static_cast<std::size_t>(c)];
        // Stamps rise strictly, by 1 to 50 per record.
        TRec R{{}, Stamp += static_cast<std::uint32_t>(U(1, 50)), b, c};
        for (int s = U(1, 3); s > 0; --s) {
          const int Types[] = {0, 1, 3, 5, 17, 18};
          const int T = Types[U(0, 5)];
          // Type 17 takes two bytes a gate, 18 four bytes, 3 64 points, 5 a count word and up to
          // four values, and the others one byte a gate.
          const int N = T == 17 ? 2 * G : T == 18 ? 4 : T == 3 ? 64 : T == 5 ? 2 + 2 * U(0, 4) : G;
          Bytes D(static_cast<std::size_t>(N));
          for (auto& X : D) X = static_cast<std::uint8_t>(U(0, 255));
          R.Sections.push_back({static_cast<std::uint8_t>(T), D});
        }
        Blocks[static_cast<std::size_t>(b - 1)].push_back(R);
      }
    }
    std::vector<std::vector<Bytes>> Raw;
    for (const auto& B : Blocks) {
      Raw.emplace_back();
      for (const TRec& R : B) Raw.back().push_back(R.Bytes_());
    }
    Load(Raw);
    // The cut.
    Keep_All();
    Flt_First_Block = U(1, Nb);
    Flt_Last_Block = U(Flt_First_Block, Nb);
    // The first profile is never before the first block, so -1 and -2 are not expected here.
    const Integer Start = Block_Info[static_cast<std::size_t>(Flt_First_Block)].No_Start_Profile;
    Flt_First_Profile = Start + U(0, 3);
    Flt_Last_Profile = Flt_First_Profile + U(0, 20);
    if (Mpx) {
      Flt_First_Channel = U(1, 4);
      Flt_Last_Channel = U(Flt_First_Channel, 4);
    }
    // The comma runs both steps: gate filter on with a first gate of 1..8, then a last gate 0..10
    // gates further.
    if (U(0, 1) == 1) Gates(U(1, 8), 0), Flt_Last_Gate = Flt_First_Gate + U(0, 10);

    // The model: checks, then the list of kept records.
    int Want_Code = 0;
    const auto& First = Blocks[static_cast<std::size_t>(Flt_First_Block - 1)];
    std::vector<int> Adjusted;
    // The model checks each channel of the first block's records once, in record order, against
    // its gate count; the first failure decides the code.
    if (Mpx) {
      for (const TRec& R : First) {
        if (R.Channel < Flt_First_Channel || R.Channel > Flt_Last_Channel) continue;
        if (std::find(Adjusted.begin(), Adjusted.end(), R.Channel) != Adjusted.end()) continue;
        const int G = Ng[static_cast<std::size_t>(R.Channel)];
        if ((Extract_Flt_Flag & 1) != 0 && Flt_First_Gate > G) { Want_Code = -3; break; }
        if ((Extract_Flt_Flag & 1) != 0 && Flt_Last_Gate > G) { Want_Code = -4; break; }
        Adjusted.push_back(R.Channel);
      }
      // When no channel passes, -5 is expected if the block's last record is below the channel
      // range and -6 otherwise.
      if (Want_Code == 0 && Adjusted.empty()) Want_Code = First.back().Channel < Flt_First_Channel ? -5 : -6;
    } else if ((Extract_Flt_Flag & 1) != 0) {
      if (Flt_First_Gate > 30) Want_Code = -3;
      else if (Flt_Last_Gate > 30) Want_Code = -4;
    }
    std::vector<TRec> Kept_Model;
    std::vector<int> Out_Counts;
    if (Want_Code == 0) {
      // Profile numbers count every record, kept or not, from the first block's start. An output
      // block opens at the first kept record of each input block, so a block with nothing kept
      // vanishes.
      Integer P = Start;
      int Out_Block = 0, Last_In = 0;
      for (int b = Flt_First_Block; b <= Flt_Last_Block; ++b)
        for (const TRec& R : Blocks[static_cast<std::size_t>(b - 1)]) {
          if (P > Flt_Last_Profile) break;
          if (P++ < Flt_First_Profile || R.Channel < Flt_First_Channel || R.Channel > Flt_Last_Channel) continue;
          if (b != Last_In) ++Out_Block, Out_Counts.push_back(0), Last_In = b;
          ++Out_Counts.back();
          TRec K = R;
          K.Block = Out_Block;
          if ((Extract_Flt_Flag & 1) != 0)
            for (TSection& S : K.Sections) S.Data = Model_Section(S.Type, S.Data, Flt_First_Gate, Flt_Last_Gate);
          Kept_Model.push_back(K);
        }
      // Nothing kept gives code 1 and an untouched store.
      if (Kept_Model.empty()) Want_Code = 1;
    }

    const TSnapshot Before = Snap();
    ASSERT_EQ(Disk::Filter_Data_Profiles(), Want_Code);
    if (Want_Code != 0) {
      EXPECT_TRUE(Snap() == Before);
      continue;
    }
    Bytes Want;
    for (const TRec& R : Kept_Model) {
      const Bytes X = R.Bytes_();
      Want.insert(Want.end(), X.begin(), X.end());
    }
    ASSERT_EQ(Kept(), Want);
    ASSERT_EQ(Nb_Blocks_On_File, static_cast<Integer>(Out_Counts.size()));
    Integer No = 1;
    for (std::size_t k = 0; k < Out_Counts.size(); ++k) {
      EXPECT_EQ(Block_Info[k + 1].No_Start_Profile, No);
      EXPECT_EQ(Block_Info[k + 1].Nb_Profiles, Out_Counts[k]);
      No += Out_Counts[k];
    }
    EXPECT_EQ(Block_Info[Out_Counts.size() + 1].Start_Address, nullptr);
    // Every record walks forwards and backwards.
    std::size_t Forward = 0, Backward = 0;
    // The forward walk steps by each record's leading length and the backward walk by its trailing
    // length; equal counts show both length words were rewritten.
    for (std::uint8_t* R = Ptr_Mem_Pro_Base; R <= Ptr_Mem_Pro_Max; R += Profile_Record::Get_U16(R)) ++Forward;
    for (std::uint8_t* E = Ptr_Mem_Pro_Max + 1; E > Ptr_Mem_Pro_Base; E -= Profile_Record::Get_U16(E - 2)) ++Backward;
    EXPECT_EQ(Forward, Kept_Model.size());
    EXPECT_EQ(Backward, Kept_Model.size());
    // The cut channels' gate counts.
    for (int c : Mpx ? Adjusted : std::vector<int>{1})
      if ((Extract_Flt_Flag & 1) != 0)
        EXPECT_EQ(Parameter::Read_Para_Slot(c, Slot_Nb_Gates), Flt_Last_Gate - Flt_First_Gate + 1);
      else
        EXPECT_EQ(Parameter::Read_Para_Slot(c, Slot_Nb_Gates), Ng[static_cast<std::size_t>(c)]);
  }
}

// A record whose length runs past the store ends the walk; nothing past it is read.
TEST_F(Extract, Walk_Stops_At_A_Record_Running_Past_The_Store) {
  Bytes Bad = Velocity_Record(2, 1);
  Bad[0] = 0xFF;  // claims 32767 bytes
  Bad[1] = 0x7F;
  Load({{Velocity_Record(1, 1), Bad}});
  ASSERT_EQ(Disk::Filter_Data_Profiles(), 0);
  // The bad record and anything after it are dropped, and the cut still returns 0.
  EXPECT_EQ(Kept(), Velocity_Record(1, 1));
}

}  // namespace

namespace {

using namespace Disk_Test;

// A recording of three blocks written, read back for playback, cut to gates 11..20
// of blocks 2..3, stored under a new name and read back: 10 gates, two blocks, the
// records of the cut.
TEST_F(Extract, Cut_Recording_Stores_And_Reads_Back) {
  // Signature, latch frequency, gate count, skip and aliasing word are set so the recording
  // written next can be read back.
  std::memcpy(Pld_Signature.Pld_Version, "120A01x", 7);
  Freq_Latch_Tgc_kHz = 1000.0;
  Nb_Gates = 50;
  Skip_Gate = 1;
  Aliasing_Ctrl_1 = 0x07081430;  // a de-aliasing ratio the reader accepts, no correction
  Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
  std::vector<std::vector<Bytes>> In(3);
  for (int b = 1; b <= 3; ++b)
    for (int i = 0; i < 3; ++i)
      In[static_cast<std::size_t>(b - 1)].push_back(
          Make_Record({{0, Velocity(50, b * 10 + i)}}, static_cast<std::uint32_t>(100 * (b * 10 + i)), b, 1));
  Store(In);
  Last_Used_FileName = "whole";
  ASSERT_EQ(Disk::Record_Measure(), 0);

  Data_Read_Directory = Dir;
  // The file named "whole" is read back for playback from the test directory.
  ASSERT_EQ(Disk::Read_Measure(0), 0);
  ASSERT_EQ(Nb_Blocks_On_File, 3);
  Cine_Mode = true;
  Keep_All();
  Gates(11, 20);
  Flt_First_Block = 2;
  Flt_Last_Block = 3;
  // The first profile of block 2 as numbered after reading back.
  Flt_First_Profile = Block_Info[2].No_Start_Profile;
  ASSERT_EQ(Disk::Filter_Data_Profiles(), 0);
  Last_Used_FileName = "cut";
  ASSERT_EQ(Disk::Record_Measure(), 0);
  Cine_Mode = false;

  Last_Used_FileName = "cut";
  ASSERT_EQ(Disk::Read_Measure(0), 0);
  EXPECT_EQ(Nb_Blocks_On_File, 2);
  // Three records from each of blocks 2 and 3.
  EXPECT_EQ(Nb_Profiles_Max, 6);
  EXPECT_EQ(Nb_Gates, 10);
  EXPECT_EQ(Parameter::Read_Para_Slot(1, Slot_Nb_Gates), 10);
  Bytes Want;
  for (int b = 2; b <= 3; ++b)
    for (int i = 0; i < 3; ++i) {
      const Bytes V = Velocity(50, b * 10 + i);
      const Bytes R = Make_Record({{0, Bytes(V.begin() + 10, V.begin() + 20)}},
                                  static_cast<std::uint32_t>(100 * (b * 10 + i)), b - 1, 1);
      Want.insert(Want.end(), R.begin(), R.end());
    }
  EXPECT_EQ(Kept(), Want);
}

}  // namespace


namespace {

using namespace Disk_Test;

// Command 14 with the real cut: refused gates show the message of the table and the
// panel again, the store untouched; the next Execute cuts it.
TEST_F(Extract, Command_14_Refused_Then_Cut) {
  Disk::Install_Extract_Services();
  // The window services are restored after the run, so the stubs do not reach other tests.
  const Execute::TExecute_Window Saved = Execute::Window;
  Parameter::Write_Para_Slot(1, Slot_Nb_Gates, 100);
  Parameter::Read_Para_Fct(Channels_Para_Fct, 1);
  Load({{Velocity_Record(1, 1), Velocity_Record(2, 1)}});
  const Bytes Whole = Memory();
  int Opened = 0;
  Bytes After_Refusal;
  Execute::Window.Show_Control = [](const String&, bool) {};
  // On the first opening gate 101 is set and refused; on the second the store is captured to show
  // the refusal changed nothing, then gates 11..20 are set for the real cut.
  Execute::Window.Open_Panel = [&](const String& N) {
    EXPECT_EQ(N, "Pnl_Extract_Data_From_File");
    if (++Opened == 1) {
      Gates(101, 101);
    } else {
      After_Refusal = Memory();
      Gates(11, 20);
    }
    return 1;
  };
  Cine_Mode = true;
  Execution_Code = 14;
  Execute::Execute_Function();
  Execute::Window = Saved;
  Cine_Mode = false;
  EXPECT_EQ(Opened, 2);
  EXPECT_EQ(After_Refusal, Whole);
  ASSERT_FALSE(Messages.empty());
  // The message shown for a first gate past the gate count.
  EXPECT_EQ(Messages[0], "ERROR|The first selected gate is beyond|the number of gates");
  EXPECT_EQ(Nb_Profiles_Max, 2);
  EXPECT_EQ(Parameter::Read_Para_Slot(1, Slot_Nb_Gates), 10);
  // The first record now has length 29, as in the 100-gate cut to 10 gates.
  EXPECT_EQ(Profile_Record::Get_U16(Ptr_Mem_Pro_Base), 29);
}

}  // namespace
