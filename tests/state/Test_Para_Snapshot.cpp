// The state a parameter panel's Cancel puts back: every block, the gain tables, the
// current channel and the words outside the blocks, and the current variables loaded
// from the restored block.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "state/Orva_Data.h"
#include "state/Para_Snapshot.h"
#include "state/Parameter.h"

using namespace Orva_Data;

TEST(Para_Snapshot, RestoreBringsBackWhatWasKeptAndOnlyOnce) {
  Kel_Model = 3010;
  Nb_Max_Channels = 10;
  Nb_Max_Bytes_Tgc = 2048;
  Parameter::Size_Channel_Tables();
  std::fill(Channels_Para_Fct.begin(), Channels_Para_Fct.end(), 7);
  Current_Channel = 2;
  Freq_Emi = 4000;
  Parameter::Write_Para_Fct(Channels_Para_Fct, 2);
  Nb_Gates_Mode = 1;
  Display_Info_Byte = 1;
  KEL5000_Mod_Fct1 = 0x20;
  KEL5000_Group_Mode[3] = 0x12;
  Force_Prf = true;
  Resolution_ns = 167;
  Para_Snapshot::Drop();
  EXPECT_FALSE(Para_Snapshot::Restore());  // nothing kept: nothing done
  Para_Snapshot::Take();
  const std::vector<Integer> Blocks = Channels_Para_Fct;
  const std::vector<std::uint8_t> Tgc = Channels_Tgc;

  // What a panel may do: other blocks written, another channel, the words changed.
  Channels_Para_Fct[5 * 256 + 19] = 1234;
  Channels_Tgc[10] = 99;
  Current_Channel = 6;
  Freq_Emi = 2500;
  Nb_Gates_Mode = 3;
  Display_Info_Byte = 5;
  KEL5000_Mod_Fct1 = 0x31;
  KEL5000_Group_Mode[3] = 0xF3;
  Force_Prf = false;
  Resolution_ns = 500;

  EXPECT_TRUE(Para_Snapshot::Restore());
  EXPECT_EQ(Channels_Para_Fct, Blocks);
  EXPECT_EQ(Channels_Tgc, Tgc);
  EXPECT_EQ(Current_Channel, 2);
  EXPECT_EQ(Freq_Emi, 4000);  // loaded from channel 2's block
  EXPECT_EQ(Nb_Gates_Mode, 1);
  EXPECT_EQ(Display_Info_Byte, 1);
  EXPECT_EQ(KEL5000_Mod_Fct1, 0x20);
  EXPECT_EQ(KEL5000_Group_Mode[3], 0x12);
  EXPECT_TRUE(Force_Prf);
  EXPECT_EQ(Resolution_ns, 167);
  Para_Snapshot::Drop();
  EXPECT_FALSE(Para_Snapshot::Taken());
}
