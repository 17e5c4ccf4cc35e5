// Blocks from a damaged data file or configuration: the derivation and the
// conversions end, stay inside their tables and never divide by zero.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "state/Compute.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "state/Uti.h"

using namespace Orva_Data;

namespace {
// Draws from one of four equally likely sources: the edge values in Extremes (zero, small powers
// of two, 119/120 and 1000/1001 around the Skip_Gate_Max and Nb_Gates_max set below, and the
// integer limits), counts below 20, values below 5000, or a raw 32-bit draw that can come out
// negative once cast.
Integer Wild(std::mt19937& G) {
  static const Integer Extremes[] = {0, 1, -1, 2, 4, 64, 119, 120, 1000, 1001, 65535, INT_MAX, INT_MIN, INT_MAX - 1};
  switch (G() % 4) {
    case 0: return Extremes[G() % (sizeof Extremes / sizeof Extremes[0])];
    case 1: return static_cast<Integer>(G() % 20);
    case 2: return static_cast<Integer>(G() % 5000);
    default: return static_cast<Integer>(G());
  }
}
}  // namespace

TEST(CorruptBlocks, DerivationEndsAndStaysInBounds) {
  Services::Reset_All();
  // A fixed seed replays the same blocks on every run, and the trace value Model * 1000 + Run
  // names the failing case, e.g. 4000037 is run 37 of the 4000.
  std::mt19937 G(20261214);
  for (int Model : {3000, 3010, 4000, 5000}) {
    for (int Run = 0; Run < 150; ++Run) {
      SCOPED_TRACE(Model * 1000 + Run);
      Kel_Model = Kel_Model_Connected = Kel_Model_Simul = Model;
      Nb_Max_Channels = Model == 3000 ? 1 : Model == 4000 ? 4 : Model == 5000 ? 16 : 10;
      Nb_Max_Bytes_Tgc = 2048;
      Prf_Periode_Max_us = 100000;
      Skip_Gate_Min = 0;
      Skip_Gate_Max = 119;
      Skip_Gate_Inc = 1;
      Nb_Gates_max = 1000;
      Cine_Mode = false;
      Current_Group = 1;
      // Must follow the model and channel count, so that Channels_Para_Fct is large enough before
      // block 1 is copied into it.
      Parameter::Size_Channel_Tables();
      Tgc_Values.assign(2048, 200);
      std::vector<Integer> Block(256);
      for (Integer& V : Block) V = Wild(G);
      // Channel 1's stored block gets the same damaged values that Read_Para_Fct loads into the
      // variables.
      std::copy(Block.begin(), Block.end(), Channels_Para_Fct.begin());
      ASSERT_EQ(0, Parameter::Read_Para_Fct(Block, 1));
      Div_Freq_AD = Wild(G);
      KEL5000_Error_Flg = Wild(G);
      KEL5000_Group_Mode[1] = Wild(G);
      // Runs the derivation on damaged variables; the TGC index range it leaves must stay within
      // 1..Nb_Max_Bytes_Tgc.
      Parameter::Compute_Para();
      EXPECT_LE(Ifin_Tgc, Nb_Max_Bytes_Tgc);
      EXPECT_GE(Ifin_Tgc, Idep_Tgc);
      EXPECT_GE(Idep_Tgc, 1);
      if (Model >= 4000) { EXPECT_GE(Nb_Pro_DMA, 1); }
      Parameter::Compute_Para();  // a second call starts from the first one's results
      Compute::Compute_Calibration_Factor(1);
      double V = 0;
      const std::uint8_t Sample[4] = {0x80, 0x7F, 0xFF, 0x01};
      // Every conversion mode from 0 to 30 runs on the same four bytes; only ending without a
      // fault is checked.
      for (int Mode = 0; Mode <= 30; ++Mode) Compute::Calibre_Value(V, Sample, 0, Mode);
      const int Cell = Uti::Tgc_Gate_To_Tgc_Cell(Wild(G));
      EXPECT_GE(Cell, 1);
      EXPECT_LE(Cell, Nb_Max_Bytes_Tgc);
      EXPECT_GE(Uti::Tgc_Cell_To_Tgc_Gate(Wild(G)), 1);
      Compute::Nb_Possible_Gates(Wild(G), Wild(G), Wild(G));
      Compute::Depth_mm_To_Indice_First_Gate(Wild(G));
      Compute::No_Gate_To_Depth_mm(Wild(G), Wild(G));
    }
  }
}
