// The run-wide modes a test program's tests must leave as they found them: each is
// looked at before and after every test, and a test that leaves one changed fails,
// naming it, instead of a later test that meets it in another order (a comparison
// mode left on turns the next store into a comparison's, whose panel then waits for
// an answer nobody gives).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/kept_values.h"
#include "platform/vcl/Forms.h"
#include "state/Orva_Data.h"

// The run-wide modes a fixture may change, given back as found when it goes (a member
// declared before the others: it outlives TearDown).
struct TRun_Modes_Kept {
  TKept_Values<Integer, Boolean, Boolean, Boolean, Integer,
               Integer>
      Kept{Orva_Data::CompPro_Mode,   Orva_Data::Cine_Mode, Orva_Data::Read_Only_Settings,
           Orva_Data::Batch_Process_In_Progress, Orva_Data::Usf_Mode, Orva_Data::USB_Recovery_Flag};
};

class TRun_Modes_Checked : public ::testing::EmptyTestEventListener {
 public:
  struct TMode {
    const char* Name;
    std::function<long long()> Value;
  };
  static std::vector<TMode> Run_Modes() {
    using namespace Orva_Data;
    return {{"CompPro_Mode", [] { return CompPro_Mode; }},
            {"Cine_Mode", [] { return Cine_Mode ? 1 : 0; }},
            {"Read_Only_Settings", [] { return Read_Only_Settings ? 1 : 0; }},
            {"Batch_Process_In_Progress", [] { return Batch_Process_In_Progress ? 1 : 0; }},
            {"Usf_Mode", [] { return Usf_Mode; }},
            {"USB_Recovery_Flag", [] { return USB_Recovery_Flag; }},
            {"a scripted pump", [] { return Application != nullptr && Application->Scripted() ? 1 : 0; }}};
  }

 private:
  void OnTestStart(const ::testing::TestInfo&) override {
    Found.clear();
    for (const TMode& M : Modes) Found.push_back(M.Value());
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (std::size_t i = 0; i < Modes.size() && i < Found.size(); ++i)
      EXPECT_EQ(Modes[i].Value(), Found[i]) << "the test left " << Modes[i].Name << " changed";
  }
  std::vector<TMode> Modes = Run_Modes();
  std::vector<long long> Found;
};

inline void Check_Run_Modes() { ::testing::UnitTest::GetInstance()->listeners().Append(new TRun_Modes_Checked); }
