// File probes, the block-table rebuild and the flow-rate reformat.
#include <cmath>
#include <cstring>

#include "bdd_fixture.h"
#include "state/Profile_Record.h"

using namespace Bdd_Fixture;
using namespace Orva_Data;

namespace {

using Probe_Test = TRead_Env;

TEST_F(Probe_Test, Extension_Decides_Before_The_Content) {
  const Bytes F = Build(Current_File(16, "14"));
  for (const char* Name : {"run.bdd", "RUN.BDD", "Run.Bdd"}) {
    Write(F, Name);
    EXPECT_EQ(Disk_uti::Is_A_Kel_Binary_File(Path(Name)), 5000) << Name;
  }
  // The name is found without case, as the program builds it.
  EXPECT_EQ(Disk_uti::Is_A_Kel_Binary_File(Path("RUN.bdd")), 5000);
  for (const char* Name : {"run.dat", "run.bdd.txt", "run"}) {
    Write(F, Name);
    EXPECT_EQ(Disk_uti::Is_A_Kel_Binary_File(Path(Name)), 0) << Name;
  }
  EXPECT_EQ(Disk_uti::Is_A_Kel_Binary_File(Path("missing.bdd")), 0);
  Write(Bytes(100, 'B'), "short.bdd");
  EXPECT_EQ(Disk_uti::Is_A_Kel_Binary_File(Path("short.bdd")), 0);
}

// Every identifier and model code. Under "12" the layout decides: below 2001 one
// channel (3000), 2001 to 7000 ten (3010), from 7001 a depth record after ten blocks
// and tables (3010) or after one (3000), else none.
TEST_F(Probe_Test, Identifiers_And_Model_Codes) {
  struct TCase {
    const char* Type;
    const char* Version;
    const char* Code;
    int N;  // blocks and tables written
    int Model;
  };
  const TCase Cases[] = {
      {"BINTARN", "3.02.1", "xx", 16, 2000}, {"BINORVA", "7.02.1", "13", 4, 4000},
      {"BIQORVA", "7.02.1", "13", 4, -4000}, {"BINORVA", "7.02.1", "14", 16, 5000},
      {"BIQORVA", "7.02.1", "14", 16, -5000}, {"BINORVA", "7.02.1", "15", 16, 0},
      {"BINORVB", "7.02.1", "14", 16, 0},    {"CDPFILE", "1.00.1", "14", 16, 0},
      {"BINORVA", "1.07.1", "12", 1, 3000},  {"BINORVA", "6.07.2", "12", 10, 3010},
      {"BINORVA", "7.02.1", "12", 10, 3010}, {"BINORVA", "7.02.1", "12", 1, 3000},
      {"BIQORVA", "7.02.1", "12", 1, -3000}, {"BIQORVA", "7.02.1", "12", 10, -3010},
      {"BINORVA", "7.02.1", "12", 4, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(String(C.Type) + " " + C.Version + " " + C.Code + " " + std::to_string(C.N));
    TFile_Spec S = Current_File(C.N, C.Code);
    S.Type = C.Type;
    S.Version = C.Version;
    Write(Build(S));
    EXPECT_EQ(Disk_uti::Is_A_Kel_Binary_File(Path()), C.Model);
  }
}

TEST_F(Probe_Test, Comparison_And_Beam_Field_Files) {
  Write(Bytes{'C', 'D', 'P', 'F', 'I', 'L', 'E', 'V', '1'}, "a.cdp");
  Write(Bytes{'C', 'D', 'P', 'F', 'I', 'L'}, "b.cdp");
  Write(Bytes{'U', 'F', 'D', '_', 'K', 'E', 'L'}, "a.ufd");
  Write(Bytes{'U', 'F', 'D', 'O', 'R', 'V', 'A', 'V', '7'}, "b.ufd");
  Write(Bytes{'U', 'F', 'D', 'O', 'R', 'V', 'B'}, "c.ufd");
  EXPECT_EQ(Disk_uti::Is_A_CDP_File(Path("a.cdp")), 0);
  EXPECT_EQ(Disk_uti::Is_A_CDP_File(Path("b.cdp")), -1);
  EXPECT_EQ(Disk_uti::Is_A_CDP_File(Path("a.ufd")), -1);
  EXPECT_EQ(Disk_uti::Is_A_CDP_File(Path("none.cdp")), -1);
  EXPECT_EQ(Disk_uti::Is_A_Kel_UFD_File(Path("a.ufd")), 1);
  EXPECT_EQ(Disk_uti::Is_A_Kel_UFD_File(Path("b.ufd")), 2);
  EXPECT_EQ(Disk_uti::Is_A_Kel_UFD_File(Path("c.ufd")), -1);
  EXPECT_EQ(Disk_uti::Is_A_Kel_UFD_File(Path("none.ufd")), -1);
}

// Puts the records in a new profile memory.
void Load_Memory(const std::vector<Bytes>& Records) {
  Bytes All;
  for (const Bytes& R : Records) All.insert(All.end(), R.begin(), R.end());
  ASSERT_EQ(Uti::Allocate_memory(static_cast<std::int64_t>(All.size())), 0);
  std::memcpy(Ptr_Mem_Pro_Base, All.data(), All.size());
}

using Block_Test = TRead_Env;

// Blocks of 10, 20 and 5 records: first profiles 1, 11, 31, 35 profiles, 3 blocks.
TEST_F(Block_Test, Blocks_Of_10_20_5) {
  std::vector<Bytes> R;
  for (int i = 0; i < 35; ++i) R.push_back(Velocity_Record(100, 0, i < 10 ? 1 : i < 30 ? 2 : 3, 1));
  Load_Memory(R);
  Block_Info[4].Start_Address = Ptr_Mem_Pro_Base;
  Nb_Profiles_In_Search_Arte = 9;
  ASSERT_EQ(Disk_uti::Cine_Block_Init(), 0);
  const int First[] = {1, 11, 31}, Count[] = {10, 20, 5};
  for (int b = 1; b <= 3; ++b) {
    const TBlock_Info& E = Block_Info[static_cast<std::size_t>(b)];
    EXPECT_EQ(E.No_Start_Profile, First[b - 1]);
    EXPECT_EQ(E.Nb_Profiles, Count[b - 1]);
    EXPECT_EQ(E.Start_Address, Ptr_Mem_Pro_Base + 119 * (First[b - 1] - 1));
    EXPECT_EQ(E.End_Address, Ptr_Mem_Pro_Base + 119 * (First[b - 1] - 1 + Count[b - 1]) - 1);
    EXPECT_TRUE(E.Block_Buffer_Full);
  }
  EXPECT_EQ(Block_Info[4].Start_Address, nullptr);
  EXPECT_EQ(Nb_Profiles_Max, 35);
  EXPECT_EQ(Nb_Blocks_On_File, 3);
  EXPECT_EQ(No_Block, 1);
  EXPECT_EQ(Ptr_Mem_Pro, Ptr_Mem_Pro_Base);
  EXPECT_EQ(Nb_Profiles_In_Search_Arte, 0);
}

// Blocks 1 and 3 (block 2's records were all marked at the store): the entries are
// 1 and 2 and the records of block 3 now carry 2.
TEST_F(Block_Test, Gap_In_Block_Numbers_Closes_Up) {
  Load_Memory({Velocity_Record(100, 0, 1, 1), Velocity_Record(100, 0, 3, 1), Velocity_Record(100, 0, 3, 1)});
  ASSERT_EQ(Disk_uti::Cine_Block_Init(), 0);
  EXPECT_EQ(Nb_Blocks_On_File, 2);
  EXPECT_EQ(Block_Info[2].No_Start_Profile, 2);
  EXPECT_EQ(Block_Info[2].Nb_Profiles, 2);
  EXPECT_EQ(Block_Info[3].Start_Address, nullptr);
  EXPECT_EQ(Profile_Record::Get_No_Block(Ptr_Mem_Pro_Base + 119), 2);
  EXPECT_EQ(Profile_Record::Get_No_Block(Ptr_Mem_Pro_Base + 238), 2);
}

// Block numbers going 1, 2, 1, 2 ... make a new entry at every change: the 65537th
// is refused and the table stays as it was; a damaged record ends the walk.
TEST_F(Block_Test, Entries_Beyond_65536_And_A_Damaged_Record) {
  std::vector<Bytes> R;
  for (int i = 0; i <= Max_Blocks; ++i) R.push_back(Record({{0, Bytes{1}}}, 0, 1 + i % 2, 1));
  Load_Memory(R);
  Block_Info[1].Nb_Profiles = 77;
  EXPECT_EQ(Disk_uti::Cine_Block_Init(), -3);
  EXPECT_EQ(Block_Info[1].Nb_Profiles, 77);
  EXPECT_EQ(Profile_Record::Get_No_Block(Ptr_Mem_Pro_Base + 20), 2);

  Bytes Bad = Velocity_Record(100, 0, 2, 1);
  Bad[117] = 0;  // closing length
  Load_Memory({Velocity_Record(100, 0, 1, 1), Bad, Velocity_Record(100, 0, 2, 1)});
  ASSERT_EQ(Disk_uti::Cine_Block_Init(), 0);
  EXPECT_EQ(Nb_Profiles_Max, 1);
  EXPECT_EQ(Nb_Blocks_On_File, 1);
  EXPECT_EQ(Block_Info[1].End_Address, Ptr_Mem_Pro_Base + 118);
}

TEST_F(Block_Test, No_Record_Gives_Minus_3_And_Keeps_The_Table) {
  Block_Info[1].Nb_Profiles = 77;
  Nb_Blocks_On_File = 5;
  EXPECT_EQ(Disk_uti::Cine_Block_Init(), -3);  // the pattern of the fixture holds no record
  EXPECT_EQ(Block_Info[1].Nb_Profiles, 77);
  EXPECT_EQ(Nb_Blocks_On_File, 5);
}

using Reformat_Test = TRead_Env;

// 100-gate velocity records (119 bytes) become 2 + 103 + 7 + 14 = 126 bytes: the
// velocity section, then u16 4, u8 18, i32 flow rate, then u16 0, the trailer, u16 126.
// Gate g holds g (channel 1), so with offset 0 and 1 mm/s per code the profile is
// Y(g) = g. Cursors on gates 1 and 100 (N = 100, even): S = Y(50) + Y(51) + sum over m
// = 1..49 of (Y(m) + Y(101 - m)) (101 - 2m) = 101 + 101 x 2499 = 252500; x 0.001 =
// 252.5, rounded to even: 252 ml/min.
TEST_F(Reformat_Test, Velocity_Records_Get_A_Flow_Rate_Section) {
  TFile_Spec S = Current_File(16, "14", 0);
  S.Profiles = {Velocity_Record(100, 5, 1, 1), Velocity_Record(100, 6, 1, 1), Velocity_Record(100, 7, 2, 1),
                Velocity_Record(50, 8, 2, 1)};
  ASSERT_EQ(Read(Build(S), 0), 0);
  Velocity_Offset = 0;
  Coded_Value_To_Velocity = 1.0;
  Cst_Debit_2 = 0.001;
  Ctrl_Flow_Rate = 0;
  ASSERT_EQ(Disk_uti::Reformat_For_Flow_Rate(), 0);
  EXPECT_EQ(Channels_Para_Fct[31], 36);
  EXPECT_EQ(Cursor_On_Gate[1], 1);
  EXPECT_EQ(Cursor_On_Gate[2], 100);
  const Bytes M = Memory();
  ASSERT_EQ(M.size(), 3 * 126u + 76u);
  EXPECT_EQ(Nb_Bytes_of_Data_In_File, 3 * 126 + 76);
  for (int r = 0; r < 3; ++r) {
    const std::uint8_t* R = M.data() + 126 * r;
    const Bytes& In = S.Profiles[static_cast<std::size_t>(r)];
    EXPECT_EQ(Get16(R), 126u);
    EXPECT_TRUE(std::equal(In.begin() + 2, In.begin() + 105, R + 2));
    EXPECT_EQ(Get16(R + 105), 4u);
    EXPECT_EQ(R[107], 18);
    std::int32_t Flow;
    std::memcpy(&Flow, R + 108, 4);
    EXPECT_EQ(Flow, 252);
    EXPECT_TRUE(std::equal(In.end() - 14, In.end() - 2, R + 112));
    EXPECT_EQ(Get16(R + 124), 126u);
  }
  EXPECT_EQ(Get16(M.data() + 378), 76u);  // a 50-gate record sized from its own count
  EXPECT_EQ(Nb_Blocks_On_File, 2);
  EXPECT_EQ(Block_Info[2].Start_Address, Ptr_Mem_Pro_Base + 252);
  EXPECT_EQ(Block_Info[2].End_Address, Ptr_Mem_Pro_Max);
  EXPECT_EQ(Uti::Check_Memory_Records(), 0);
}

TEST_F(Reformat_Test, Refused_Files) {
  TFile_Spec Old = Current_File(16, "14");
  Old.Version = "5.02.1";
  Write(Build(Old));
  const TState_Snapshot Before = TState_Snapshot::Take();
  EXPECT_EQ(Disk_uti::Reformat_For_Flow_Rate(), -2);
  // A record longer than the 30720-byte profile buffer, a section running past the
  // end mark, a channel of 0.
  TFile_Spec Long = Current_File(16, "14", 0);
  Long.Profiles = {Record({{0, Bytes(31000, 1)}}, 0, 1, 1)};
  TFile_Spec Bad = Current_File(16, "14", 2);
  Bad.Profiles[1][2] = 200;
  TFile_Spec Zero = Current_File(16, "14", 0);
  Zero.Profiles = {Velocity_Record(100, 0, 1, 0)};
  for (const TFile_Spec* F : {&Long, &Bad, &Zero}) {
    Write(Build(*F));
    EXPECT_EQ(Disk_uti::Reformat_For_Flow_Rate(), -3);
  }
  TState_Snapshot After = TState_Snapshot::Take();
  After.Val_Version = Before.Val_Version;  // the version read is kept, like the reader's
  EXPECT_TRUE(After == Before);
}

}  // namespace
