// The slot ranges of the parameter blocks read from files.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Parameter_Ranges.h"
#include "state/Services.h"

using namespace Orva_Data;

namespace {

std::vector<Integer> Default_Block(int Model) {
  Services::Reset_All();
  Kel_Model = Kel_Model_Simul = Model;
  Kel_Model_Connected = 0;
  AD_Vmax = Model == 5000 ? 8192 : 2048;
  // The run-wide values as a start-up leaves them (the defaults do not set them).
  Mpx_Nb_Sequences = 1;
  Current_Channel = 1;
  No_Flt_ispPAC = 0;  // the analog filter a start-up leaves before the instrument answers
  Parameter::Set_Default_Parameters_Fct();
  std::vector<Integer> B(Para_Block_Size);
  Parameter::Write_Para_Fct(B, 1);
  return B;
}

}  // namespace

// The factory block of every model passes: a file the program wrote itself is never
// taken for a damaged one.
TEST(ParaRanges, FactoryBlocksPass) {
  for (const int Model : {2000, 3000, 3010, 4000, 5000}) {
    SCOPED_TRACE(Model);
    const std::vector<Integer> B = Default_Block(Model);
    int Bad = 99;
    EXPECT_TRUE(Parameter::Check_Para_Block(B.data(), Bad)) << Parameter::Para_Slot_Name(Bad) << " = " << B[Bad];
    EXPECT_EQ(Bad, -1);
  }
  Services::Reset_All();
}

// One slot at an extreme: refused with that slot named, or accepted where the value
// is a legal setting.
TEST(ParaRanges, ExtremesOfTheSlotsThatDriveTheAcquisition) {
  struct TCase {
    int Slot;
    Integer Value;
    bool Accepted;
    const char* Name;
  };
  const TCase Cases[] = {
      {14, 0, false, "Nprf"},          {14, -1, false, "Nprf"},     {14, INT_MAX, false, "Nprf"},
      {14, 512, true, "Nprf"},         {17, -1, false, "Nstb"},     {17, INT_MAX, false, "Nstb"},
      {17, 0, true, "Nstb"},           {13, 0, false, "Nb_Gates"},  {13, INT_MAX, false, "Nb_Gates"},
      {13, 1000, true, "Nb_Gates"},    {5, 0, false, "Prf_Periode_us"}, {5, -1, false, "Prf_Periode_us"},
      {5, INT_MAX, false, "Prf_Periode_us"}, {5, 100000, true, "Prf_Periode_us"},
      {19, 0, false, "Sound_Speed"},   {19, INT_MAX, false, "Sound_Speed"}, {19, -1, false, "Sound_Speed"},
      {0, 0, false, "Freq_Emi"},       {0, -1, false, "Freq_Emi"},  {0, INT_MAX, false, "Freq_Emi"},
      {31, -1, false, "Measured_Data"}, {31, INT_MAX, false, "Measured_Data"}, {31, 0, true, "Measured_Data"},
      {63, -1, false, "Tr_Data_Emi_Indice"}, {63, INT_MAX, false, "Tr_Data_Emi_Indice"},
      {63, 0, true, "Tr_Data_Emi_Indice"}, {64, -1, false, "Tr_Data_Rec_Indice"},
      {64, INT_MAX, false, "Tr_Data_Rec_Indice"}, {64, 31, true, "Tr_Data_Rec_Indice"},
      {58, 0, false, "FFT_Ctrl_1"},    {58, -1, false, "FFT_Ctrl_1"},
  };
  const std::vector<Integer> Good = Default_Block(5000);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Name) + " = " + std::to_string(C.Value));
    std::vector<Integer> B = Good;
    B[C.Slot] = C.Value;
    int Bad = 99;
    EXPECT_EQ(Parameter::Check_Para_Block(B.data(), Bad), C.Accepted);
    EXPECT_EQ(Bad, C.Accepted ? -1 : C.Slot);
    EXPECT_EQ(Parameter::Para_Slot_Name(C.Slot), C.Name);
  }
  Services::Reset_All();
}

// The value buttons that set a slot offer the slot's range in their own unit: at
// either end of it the value the handler stores (Round(factor x value)) is in the
// slot's range. The velocity scale (mm/s, stored in 1/100 mm/s) goes from 0.01 to
// 1,000,000 mm/s; a button that sets no slot has no range here.
TEST(ParaRanges, ValueButtonsOfferTheirSlotsRange) {
  double Lo = -1, Hi = -1;
  ASSERT_TRUE(Parameter::Para_Button_Range("Btn_User_Velocity", Lo, Hi));
  EXPECT_DOUBLE_EQ(Lo, 0.01);
  EXPECT_DOUBLE_EQ(Hi, 1'000'000.0);
  EXPECT_TRUE(Parameter::Para_Button_Range("Btn_Depth", Lo, Hi));
  EXPECT_EQ(Lo, 1);
  EXPECT_EQ(Hi, 1500);
  Lo = Hi = -7;
  EXPECT_FALSE(Parameter::Para_Button_Range("Btn_Histo_Nb_Classes", Lo, Hi));
  EXPECT_EQ(Lo, -7);
  int Count = 0;
  const Parameter::TPara_Button* Buttons = Parameter::Para_Buttons(Count);
  ASSERT_GT(Count, 0);
  for (int i = 0; i < Count; ++i) {
    const Parameter::TPara_Button& B = Buttons[i];
    SCOPED_TRACE(B.Button);
    ASSERT_TRUE(Parameter::Para_Button_Range(B.Button, Lo, Hi));
    const Parameter::TPara_Slot_Range& R = *Parameter::Para_Slot_Range(B.Slot);
    for (const double V : {Lo, Hi, Lo + (Hi - Lo) / 3}) {
      const long long Stored = Round(B.Scale * V);
      EXPECT_GE(Stored, R.Min) << V;
      EXPECT_LE(Stored, R.Max) << V;
    }
  }
}
