// A small recording memory for the memory-store and statistics tests: records of
// one velocity section of G bytes (length G + 19), written where the acquisition
// writes them and stepped on with the acquisition's walker.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace Memory_Test {

using namespace Orva_Data;

// Record of one coded-velocity section: every data byte = Tag.
inline std::vector<std::uint8_t> Make_Record(int G, std::uint8_t Tag, int Channel, std::uint32_t Stamp, int Block,
                                             std::uint8_t Mark = 0, int Type = 0) {
  std::vector<std::uint8_t> R(static_cast<std::size_t>(G + 19));
  std::vector<std::uint8_t> Data(static_cast<std::size_t>(G), Tag);
  Profile_Record::TRecord_Trailer T;
  T.Time_Stamp = Stamp;
  T.No_Block = static_cast<std::uint16_t>(Block);
  T.Mark = Mark;
  T.Channel = static_cast<std::uint8_t>(Channel);
  Profile_Record::Build_Record(R.data(), R.size(),
                               {Profile_Record::TSection_Data{static_cast<std::uint8_t>(Type), Data.data(), G}}, T);
  return R;
}

class Memory : public ::testing::Test {
 protected:
  static constexpr int G = 5;
  static constexpr int L = G + 19;

  void SetUp() override {
    Services::Reset_All();
    Kel_Model = 3010;
    Nb_Max_Channels = 10;
    Mpx_Mode = 0x10010;
    Trigger_Mode = 0;
    Pre_Trigger_Nb_Profiles = 0;
    KEL5000_Mod_Fct1 = 0;
    Parameter::Size_Channel_Tables();
    Nbytes_By_Profile = L;
    Last_Acquired_Block = 0;
    for (auto& B : Block_Info) B = TBlock_Info{};
  }
  // The area stays reserved; the next Allocate_memory releases it.
  void TearDown() override {
    for (auto& B : Block_Info) B = TBlock_Info{};
  }

  // Area of Area_Records records; block 1 of Block_Records records opened at its start.
  void Start(int Area_Records, int Block_Records) {
    ASSERT_EQ(0, Uti::Allocate_memory(static_cast<std::int64_t>(Area_Records) * L));
    Block_Info[1].Start_Address = Ptr_Mem_Pro_Base;
    Block_Info[1].End_Address = Ptr_Mem_Pro_Base + Block_Records * L - 1;
    Block_Info[1].No_Start_Profile = 1;
    Block_Info[1].Nb_Profiles = 0;
    Block_Info[2].Start_Address = nullptr;
    Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
    No_Block = 1;
    No_Profile = 1;
    No_Profile_In_Block = 1;
    Block_Buffer_Profile_Full = false;
  }

  // Writes one record at the acquisition's position and steps on.
  void Append(std::uint8_t Tag, int Channel = 1, std::uint32_t Stamp = 0) {
    const auto R = Make_Record(G, Tag, Channel, Stamp != 0 ? Stamp : 100u * Tag, No_Block);
    std::copy(R.begin(), R.end(), Ptr_Mem_Pro);
    Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);
  }

  // Closes the current block after its last written record (as the recorder does).
  void Close_Block() {
    TBlock_Info& B = Block_Info[static_cast<std::size_t>(No_Block)];
    if (!Block_Buffer_Profile_Full) {
      B.Nb_Profiles = No_Profile_In_Block - 1;
      B.End_Address = B.Start_Address + B.Nb_Profiles * L - 1;
    }
  }

  // Data tags of block B's records from its start, in memory order.
  static std::vector<int> Tags(int B) {
    std::vector<int> T;
    const TBlock_Info& I = Block_Info[static_cast<std::size_t>(B)];
    for (std::uint8_t* P = I.Start_Address; P + L - 1 <= I.End_Address; P += L) T.push_back(P[5]);
    return T;
  }
  static int Tag_At(const std::uint8_t* P) { return P[5]; }
};

}  // namespace Memory_Test
