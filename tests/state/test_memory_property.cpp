// Profile memory store against a reference model: random record lengths, block
// sizes and sequences of append, open, remove and rotate. The model keeps the area
// as slots of one record each (a record's id and the block number in it, or empty)
// and the block table as slot ranges.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "test_memory_fixture.h"

using namespace Orva_Data;

namespace {

// One slot per record place in the area, holding the id last written there and the block it was
// written for, so records left behind by moved or removed blocks stay recognisable.
struct TSlot {
  int Id = 0;  // 0: never written
  int Block = 0;
};

// Block in slots: Start is its first slot, Cap its capacity, Nb its record count once closed or
// wrapped, No_Start its first profile number.
struct TModel_Block {
  int Start = 0, Cap = 0, Nb = 0, No_Start = 1;
};

class MemoryProperty : public Memory_Test::Memory {
 protected:
  // A fixed seed makes every run, and so every failing trace, repeat.
  std::mt19937 Rng{20261214};
  int Lr = 0, Gr = 0, Area = 0;
  std::vector<TSlot> Mem;
  std::vector<TModel_Block> Blocks;  // [0] unused
  int W = 0;                          // write place (0-based) in the current block
  // True once the current block has filled its capacity and the write place has wrapped to slot 0.
  bool Full = false;
  int Next_Id = 1;
  bool Memory_Full = false;
  int Rotations = 0, Removals = 0, Walks = 0;

  int Rand(int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Rng); }
  int Cur() const { return static_cast<int>(Blocks.size()) - 1; }
  std::uint8_t* Slot_Ptr(int S) const { return Ptr_Mem_Pro_Base + static_cast<std::ptrdiff_t>(S) * Lr; }

  // Each run draws a new record length, area size and first block capacity, and resets both the
  // real block table and the model to one empty block at the area's start.
  void Begin() {
    Gr = Rand(1, 60);
    Lr = Gr + 19;
    // The library steps through memory by this length, so it must match the records built here.
    Nbytes_By_Profile = Lr;
    Area = Rand(4, 40);
    const int Cap = Rand(1, Area);
    ASSERT_EQ(0, Uti::Allocate_memory(static_cast<std::int64_t>(Area) * Lr));
    Block_Info[1] = TBlock_Info{};
    Block_Info[1].Start_Address = Ptr_Mem_Pro_Base;
    Block_Info[1].End_Address = Ptr_Mem_Pro_Base + Cap * Lr - 1;
    Block_Info[1].No_Start_Profile = 1;
    Block_Info[2].Start_Address = nullptr;
    Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
    No_Block = 1;
    No_Profile = 1;
    No_Profile_In_Block = 1;
    Block_Buffer_Profile_Full = false;
    Mem.assign(static_cast<std::size_t>(Area), TSlot{});
    Blocks.assign(2, TModel_Block{});
    Blocks[1] = TModel_Block{0, Cap, 0, 1};
    W = 0;
    Full = false;
    Memory_Full = false;
  }

  void Append() {
    const int Id = Next_Id++;
    // The tag Id % 251 + 1 lies in 1..251, never 0; the stamp carries the whole id, which the
    // checks use to identify each record.
    const auto R = Memory_Test::Make_Record(Gr, static_cast<std::uint8_t>(Id % 251 + 1), 1 + Id % 3,
                                            static_cast<std::uint32_t>(Id), No_Block);
    std::copy(R.begin(), R.end(), Ptr_Mem_Pro);
    Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);
    TModel_Block& B = Blocks[static_cast<std::size_t>(Cur())];
    Mem[static_cast<std::size_t>(B.Start + W)] = TSlot{Id, Cur()};
    // Reaching capacity wraps the write place to 0; Nb is set only on the first wrap, and later
    // writes overwrite older records.
    if (++W == B.Cap) {
      W = 0;
      if (!Full) B.Nb = B.Cap;
      Full = true;
    }
  }

  bool Current_Empty() const { return W == 0 && !Full; }

  // An unwrapped block shrinks to the W records written, in the model and in Block_Info alike; a
  // wrapped block keeps its full capacity.
  void Close() {
    TModel_Block& B = Blocks[static_cast<std::size_t>(Cur())];
    if (!Full) {
      B.Nb = B.Cap = W;
      TBlock_Info& I = Block_Info[static_cast<std::size_t>(No_Block)];
      I.Nb_Profiles = No_Profile_In_Block - 1;
      I.End_Address = I.Start_Address + I.Nb_Profiles * Lr - 1;
    }
  }

  // Opens the next block like the recorder: expected from the model first.
  void Open() {
    const TModel_Block& P = Blocks[static_cast<std::size_t>(Cur())];
    const int After = P.Start + P.Cap;
    const int Want = Rand(1, 8);
    Nb_Profiles_Max_In_Block = Want;
    // The requested size is clipped to the slots after the previous block: Area 10, previous Start
    // 6 and Cap 3 give After 9, so a wish of 4 becomes 1; with After 10 the size is 0 and the
    // library must answer 2.
    const int Size = After + Want <= Area ? Want : Area - After;
    const int R = Uti::Initialize_A_New_Block();
    if (Size <= 0) {
      ASSERT_EQ(2, R);
      Memory_Full = true;
      return;
    }
    ASSERT_EQ(4, R);
    Blocks.push_back(TModel_Block{After, Size, 0, P.No_Start + P.Nb});
    W = 0;
    Full = false;
  }

  void Remove() {
    const int N = Cur();
    const int B = Rand(1, N);
    // The library answers with the number of blocks left.
    ASSERT_EQ(N - 1, Uti::Remove_A_Block(B));
    ++Removals;
    // Later blocks move down over it, their records renumbered.
    for (int i = B; i < N; ++i) {
      TModel_Block& D = Blocks[static_cast<std::size_t>(i)];
      const TModel_Block S = Blocks[static_cast<std::size_t>(i + 1)];
      const int Dst = D.Start;  // where block i now starts
      for (int k = 0; k < S.Nb; ++k) {
        Mem[static_cast<std::size_t>(Dst + k)] = Mem[static_cast<std::size_t>(S.Start + k)];
        Mem[static_cast<std::size_t>(Dst + k)].Block = i;
      }
      D.Start = Dst;
      D.Cap = D.Nb = S.Nb;
      Blocks[static_cast<std::size_t>(i + 1)].Start = Dst + S.Nb;
      Blocks[static_cast<std::size_t>(i + 1)].No_Start = D.No_Start + D.Nb;
    }
    Blocks.pop_back();
    if (Cur() == 0) return;
    No_Block = Cur();
    W = 0;
    Full = true;  // closed: the next block opens after it
  }

  void Rotate() {
    TModel_Block& B = Blocks[static_cast<std::size_t>(Cur())];
    if (B.Cap < 2) return;
    const int From = Rand(1, B.Cap - 1);
    // The starting record must be a live record of this block, not an unwritten slot or one left
    // by another block.
    if (Mem[static_cast<std::size_t>(B.Start + From)].Id == 0 || Mem[static_cast<std::size_t>(B.Start + From)].Block != Cur())
      return;
    // K may exceed the capacity by up to 2, so the collection below is also capped at Cap.
    const int K = Rand(1, B.Cap + 2);
    std::vector<TSlot> Got;
    // Collects records in the order they are expected to move: from From around the ring, jumping
    // to slot 0 at the first slot not of this block, until K or Cap records.
    for (int i = From; static_cast<int>(Got.size()) < K && static_cast<int>(Got.size()) < B.Cap;) {
      const TSlot& T = Mem[static_cast<std::size_t>(B.Start + i)];
      if (T.Id == 0 || T.Block != Cur()) {  // the ring ends at bytes of another block
        if (i == 0) break;
        i = 0;
        continue;
      }
      Got.push_back(Mem[static_cast<std::size_t>(B.Start + i)]);
      i = i + 1 == B.Cap ? 0 : i + 1;
    }
    ++Rotations;
    std::uint8_t* P = Slot_Ptr(B.Start + From);
    // Expected: the collected records fill the block from its start, P ends on the last one and
    // No_Profile_In_Block is their count; Cap 5 with slots 0..2 written, From 1 and K 3 gives
    // order 1, 2, 0 in slots 0..2 and P at slot 2.
    Uti::Move_Profiles_Inside_Block(Cur(), P, K);
    const int Count = static_cast<int>(Got.size());
    for (int k = 0; k < Count; ++k) Mem[static_cast<std::size_t>(B.Start + k)] = Got[static_cast<std::size_t>(k)];
    ASSERT_EQ(Slot_Ptr(B.Start + Count - 1), P);
    ASSERT_EQ(Count, No_Profile_In_Block);
    // The acquisition goes on after the last record moved.
    Ptr_Mem_Pro = P;
    Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);
    // Moving a whole block leaves W at 0 and marks the block wrapped.
    W = Count % B.Cap;
    if (Count == B.Cap) {
      if (!Full) B.Nb = B.Cap;
      Full = true;
    }
  }

  void Check_Record(int S, int Block) {
    const TSlot& T = Mem[static_cast<std::size_t>(S)];
    const std::uint8_t* P = Slot_Ptr(S);
    // The stamp identifies the record and byte 5 its tag; the block number stored in the record
    // must match both the table position and the model slot.
    ASSERT_EQ(static_cast<std::uint32_t>(T.Id), Profile_Record::Get_Time_Stamp(P)) << "slot " << S;
    ASSERT_EQ(T.Id % 251 + 1, P[5]);
    ASSERT_EQ(Block, Uti::Get_No_Block_In_Profile(P));
    ASSERT_EQ(T.Block, Block);
  }

  void Check() {
    const int N = Cur();
    ASSERT_EQ(N, Uti::Nb_Blocks());
    for (int b = 1; b <= N; ++b) {
      const TModel_Block& M = Blocks[static_cast<std::size_t>(b)];
      const TBlock_Info& I = Block_Info[static_cast<std::size_t>(b)];
      ASSERT_EQ(Slot_Ptr(M.Start), I.Start_Address) << "block " << b;
      ASSERT_EQ(Slot_Ptr(M.Start + M.Cap) - 1, I.End_Address) << "block " << b;
      ASSERT_EQ(M.No_Start, I.No_Start_Profile) << "block " << b;
      // The open, unwrapped current block has no count in Block_Info yet, so only closed or
      // wrapped blocks are compared.
      if (b < N || Full) {
        ASSERT_EQ(M.Nb, I.Nb_Profiles) << "block " << b;
      }
      const int Written = b == N && !Full ? W : M.Cap;
      for (int s = 0; s < Written; ++s) Check_Record(M.Start + s, b);
    }
    const TModel_Block& C = Blocks[static_cast<std::size_t>(N)];
    ASSERT_EQ(N, No_Block);
    ASSERT_EQ(Full, Block_Buffer_Profile_Full);
    ASSERT_EQ(Slot_Ptr(C.Start + W), Ptr_Mem_Pro);
    ASSERT_EQ(W + 1, No_Profile_In_Block);
    ASSERT_EQ(C.No_Start + W, No_Profile);
  }

  // Every block closed: a private cursor walks all records forwards and back.
  void Check_Walks() {
    std::vector<int> Ids;
    for (int b = 1; b <= Cur(); ++b)
      for (int k = 0; k < Blocks[static_cast<std::size_t>(b)].Nb; ++k)
        Ids.push_back(Mem[static_cast<std::size_t>(Blocks[static_cast<std::size_t>(b)].Start + k)].Id);
    Uti::TMem_Cursor F = Uti::Block_Cursor(1);
    // One step past the last record must land on the first again, so n records are checked over n
    // + 1 steps using i % n.
    for (std::size_t i = 0; i <= Ids.size(); ++i) {
      ASSERT_EQ(static_cast<std::uint32_t>(Ids[i % Ids.size()]), Profile_Record::Get_Time_Stamp(F.Ptr)) << i;
      Uti::Point_To_Next_Profile(F, 1);
    }
    Uti::TMem_Cursor Bk = Uti::Block_Cursor(1);
    for (std::size_t i = 0; i <= Ids.size(); ++i) {
      Uti::Point_To_Previous_Profile(Bk, 1);
      // Stepping back from block 1's start first reaches the last record: (2n - 1 - i) % n gives n
      // - 1, n - 2, and finally n - 1 again.
      ASSERT_EQ(static_cast<std::uint32_t>(Ids[(2 * Ids.size() - 1 - i) % Ids.size()]),
                Profile_Record::Get_Time_Stamp(Bk.Ptr))
          << i;
    }
    ASSERT_EQ(0, Uti::Check_Memory_Records());
  }
};

TEST_F(MemoryProperty, RandomSequencesMatchTheModel) {
  // Any dialog the library raises is answered with 1, so the run never waits.
  Services::Info.Show_Info = [](const std::string&, const std::string&, const std::string&, const std::string&,
                                const std::string&) { return 1; };
  for (int Run = 0; Run < 400; ++Run) {
    SCOPED_TRACE(Run);
    Begin();
    std::string Trace;
    for (int Op = 0; Op < 120 && !Memory_Full && !HasFatalFailure(); ++Op) {
      // Kinds 0..5 append, 6..7 close and open, 8 removes, 9 rotates, so appends dominate and
      // blocks fill and wrap.
      const int Kind = Rand(0, 9);
      if (Kind <= 5) {
        Append();
      } else if (Kind <= 7) {
        if (Current_Empty()) continue;
        Close();
        Open();
      } else if (Kind == 8) {
        // Removal needs two blocks so that one stays, and a non-empty current block to close
        // first.
        if (Cur() < 2 || Current_Empty()) continue;
        Close();
        Remove();
        Open();
      } else {
        Rotate();
      }
      Trace += std::to_string(Kind) + " ";
      // Once an open is refused, the model is no longer compared with the library.
      if (!Memory_Full) Check();
      if (HasFatalFailure()) {
        std::printf("operations: %s\n", Trace.c_str());
        return;
      }
    }
    if (HasFatalFailure()) return;
    if (Memory_Full) continue;
    // Walks need every block closed and at least one record, so an empty current block first gets
    // one record.
    if (Current_Empty()) Append();
    Close();
    Check_Walks();
    if (HasFatalFailure()) return;
    ++Walks;
  }
  // The sequences did reach every operation.
  EXPECT_GT(Rotations, 400);
  EXPECT_GT(Removals, 100);
  EXPECT_GT(Walks, 50);
}

}  // namespace
