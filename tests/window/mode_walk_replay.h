// The walk's replay of a stored file through to its last record: which file the
// replay action reads, and the parts that run the replay through.
#pragma once

#include <cstdio>

#include "tests/window/mode_walk.h"

namespace Mode_Walk_Test {

// The file the replay action reads: the newest stored file not yet replayed through to
// its last record, else the last one stored.
inline String Mode_Walk::File_To_Replay() const {
  for (auto F = Stored_Files.rbegin(); F != Stored_Files.rend(); ++F)
    if (!Replayed_Through.count(*F)) return *F;
  return Last_File;
}

// A file the walk stored (by the recorder bar or stored again from a replay).
inline void Mode_Walk::Stored_File(const String& File) {
  Stored_Files.erase(std::remove(Stored_Files.begin(), Stored_Files.end(), File), Stored_Files.end());
  Stored_Files.push_back(File);
  Replayed_Through.erase(File);
}

// The replayed file run without a stop through to its last record at the fastest pace
// the operator can choose ("User's defined", 1 ms a profile), over all its blocks and
// all its channels: the replay comes to the last record of the last block (on the
// model 5000 in group mode, to the last group). A replay that stops moving, or a
// playback that ends on its own before the last record, is a fault.
inline std::deque<TPart> Mode_Walk::Replay_Through_Parts(const String& File) {
  struct TThrough {
    const std::uint8_t* Last_From = nullptr;  // the last group's first record
    const std::uint8_t* Last_To = nullptr;    // the last record
    const std::uint8_t* At = nullptr;         // where the replay stood when last seen moving
    int Moved_At = 0;                         // the pump point it was seen moving
    int Blocks = 0, Records = 0;
  };
  auto T = std::make_shared<TThrough>();
  return {[this, T, File] {
            if (!Cine_Mode) return Next;  // the previous part said why
            Press("Btn_Cinema_UserTime");
            Type("Btn_Cinema_UserTime_Value", 1);
            if (Shown("Btn_Cinema_All_Blocks_Selected")) Press_To("Btn_Cinema_All_Blocks_Selected", true);
            if (Shown("Btn_Cinema_All_Channels_Selected")) Press_To("Btn_Cinema_All_Channels_Selected", true);
            T->Blocks = Uti::Nb_Blocks();
            const TBlock_Info& B = Block_Info[static_cast<std::size_t>(std::max(T->Blocks, 1))];
            for (int b = 1; b <= T->Blocks; ++b) T->Records += Block_Info[static_cast<std::size_t>(b)].Nb_Profiles;
            if (T->Blocks < 1 || B.Start_Address == nullptr || B.End_Address <= B.Start_Address) {
              Fault(File + " replayed: no block to replay");
              return End;
            }
            const int L = Profile_Record::Get_U16(B.End_Address - 1);
            const int G = (KEL5000_Mod_Fct1 & 15) == 1 && Kel_Model == 5000 && Current_Group >= 1 && Current_Group <= 4
                              ? (KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)] & 3) + 1
                              : 1;
            T->Last_To = B.End_Address + 1 - L;
            T->Last_From = std::max<const std::uint8_t*>(B.End_Address + 1 - static_cast<std::ptrdiff_t>(G) * L,
                                                         B.Start_Address);
            T->At = Ptr_Mem_Pro;
            T->Moved_At = Pumps;
            Trace += "     replayed at 1 ms a profile through " + std::to_string(T->Records) + " records in " +
                     std::to_string(T->Blocks) + " blocks\n";
            return Next;
          },
          [this, T, File] {
            if (Show_Info_In_Progress) return Wait;
            char Stamp[32];
            std::snprintf(Stamp, sizeof Stamp, "%.1f", Uti::Read_Time_From_Origin(Ptr_Mem_Pro));
            const String Where = "profile " + std::to_string(No_Profile) + " of block " + std::to_string(No_Block) +
                                 " (time stamp " + Stamp + " ms; " + std::to_string(T->Records) + " records in " +
                                 std::to_string(T->Blocks) + " blocks)";
            // A fault leaves the rest of the action (a store again, "Measure") to run.
            if (!Cine_Mode) {
              Fault(File + ": the playback ended at " + Where + " before the last record");
              return Next;
            }
            if (Ptr_Mem_Pro >= T->Last_From && Ptr_Mem_Pro <= T->Last_To) {
              Replayed_Through.insert(File);
              return Next;
            }
            if (Ptr_Mem_Pro != T->At) {
              T->At = Ptr_Mem_Pro;
              T->Moved_At = Pumps;
              Action_Pump = Pumps;  // the replay moves: the action's ceiling counts from here
            }
            if (Pumps - T->Moved_At > Replay_Stall_Ceiling) {
              Fault(File + ": the replay stopped at " + Where + " for " + std::to_string(Replay_Stall_Ceiling) +
                    " pump points at 1 ms a profile");
              return Next;
            }
            return Wait;
          }};
}

}  // namespace Mode_Walk_Test
