// Raw data (Tools > "Acquire raw data") end to end on every model of the virtual
// instrument: the operator opens the raw-data panel and executes the acquisition
// (on models 3000, 3010 and 4000 while the automatic gain search of the
// reconfiguration the panel posted still waits for the instrument), the instrument
// answers with its raw IQ frames, the acquisition is stored, the file read back, and
// the operator leaves the raw-data mode.
#include "files/Disk_Probe.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Profile_Record.h"
#include "tests/files/recording_reader.h"
#include "tests/window/raw_data_file.h"
#include "tests/window/virtual_run_fixture.h"

namespace {

using namespace Orva_Data;
using TRecord = std::vector<std::uint8_t>;

class Raw_Data_Of_A_Model : public Virtual_Run_Fixture, public ::testing::WithParamInterface<int> {
 protected:
  // A whole raw acquisition in memory since the last restart after Mark.
  bool Raw_Acquired() const {
    return Restarts > Mark && Inside_Run_Acquisition && Measured_Data == 29 && No_Block == 1 &&
           Uti::Record_Length_In_Block(Block_Info[1].Start_Address, 1) > 0;
  }
  // The whole records of block 1, from its start.
  static std::vector<TRecord> Block_1_Records() {
    std::vector<TRecord> R;
    for (const std::uint8_t* P = Block_Info[1].Start_Address; P != nullptr;) {
      const int L = Uti::Record_Length_In_Block(P, 1);
      if (L == 0) break;
      R.emplace_back(P, P + L);
      P += L;
    }
    return R;
  }
  int Mark = 0;
};

// The file: the raw-data identifier, then the depth record (one depth per gate), then
// the acquisition's records as memory held them: one record of gates x emissions x 4
// bytes (I and Q), or on model 5000 one record of gates x 4 bytes per emission, each
// a section of type 29 in block 1.
TEST_P(Raw_Data_Of_A_Model, EnterAcquireStoreReadBackLeave) {
  Model = GetParam();
  Fresh_Program_Directory("prog");
  int Gates = 0, Emissions = 0;
  std::vector<TRecord> In_Memory;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Mark = Restarts;
        if (Assisted_Mode) Press("Btn_Assisted_Mode");
        Execution_Code = 2;
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || Assisted_Mode) return false;
        Mark = Restarts;
        Press("Btn_Acquire_IQ");
        return true;
      },
      [&] {
        // At once: the reconfiguration the panel posted may still be searching the gains.
        if (!Visible("Pnl_Acqui_IQ")) return false;
        Mark = Restarts;
        Press("Btn_Acqui_IQ_Execute");
        return true;
      },
      [&] {
        if (!Raw_Acquired() || !Visible("Btn_Recorder_Store")) return false;
        EXPECT_EQ(Caption("Btn_Recorder_Store"), "Store");
        EXPECT_EQ(Caption("Btn_Recorder_RemoveBlock"), "Exit acquisition mode");
        Gates = Acqui_IQ_Nb_Gates;
        Emissions = Acqui_IQ_Nprf;
        Press("Btn_Recorder_Store");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Store")) return false;
        In_Memory = Block_1_Records();
        Mark = Restarts;
        // The operator's comment goes to the head of each text export.
        Get<TMemo>("Memo_Comments")->SetText("raw data\r\nprobe 4 MHz");
        Store_With_Exports(Root.path().toStdString(), "raw");
        return true;
      },
      [&] {
        if (Visible("Pnl_Store") || !Raw_Acquired()) return false;
        Mark = Restarts;
        Press("Btn_Recorder_RemoveBlock");
        return true;
      },
      [&] { return Acquiring_Since(Mark) && Measured_Data != 29 && !Visible("Pnl_Acqui_IQ"); },
  };
  Run();
  ASSERT_EQ(Step, Steps.size());
  EXPECT_TRUE(Messages.empty()) << Messages[0];
  ASSERT_GT(Gates, 0);
  ASSERT_GT(Emissions, 0);
  // The acquisition as the instrument gave it.
  ASSERT_EQ(In_Memory.size(), Model == 5000 ? static_cast<std::size_t>(Emissions) : 1u);
  const int Section = Model == 5000 ? 4 * Gates : 4 * Gates * Emissions;
  for (const TRecord& R : In_Memory) {
    ASSERT_GE(R.size(), 19u);
    EXPECT_EQ(R[4], 29);
    EXPECT_EQ(Profile_Record::Get_U16(&R[2]), Section);
  }

  const String File = ResolvePath(Root.path().toStdString() + "/raw.bdd");
  ASSERT_TRUE(FileExists(File));
  EXPECT_EQ(Disk_uti::Is_A_Kel_Binary_File(File), -Model);  // raw data: the negative model
  const TRaw_Data_File Read_Back(File, Model);
  EXPECT_EQ(Read_Back.Identifier, "BIQORVAV7.02.1\r\n");
  EXPECT_TRUE(Read_Back.Whole);
  EXPECT_EQ(Read_Back.Depth_Sections, std::vector<int>{2 * Gates});  // one depth per gate
  EXPECT_EQ(Read_Back.Records, In_Memory);
  // The text exports: one depth column per gate acquired, every I and Q of every
  // record on its value line, as a reader of the binary file finds them.
  Recording_Reader::TMode Mode;
  Mode.IQ_Gates = Gates;
  const String Base = Root.path().toStdString() + "/raw";
  Recording_Reader::Check_Exports(File, ResolvePath(Base + ".ADD"), ResolvePath(Base + "_Stat.ADD"), Model, Mode,
                                  {Current_Channel});
  for (const String& Export : {Base + ".ADD", Base + "_Stat.ADD"}) {
    String Comment;
    Recording_Reader::Lines_After_Header(Recording_Reader::Read_Text(ResolvePath(Export)), &Comment);
    EXPECT_EQ(Comment.rfind("raw data\r\nprobe 4 MHz", 0), 0u) << Export << ": \"" << Comment << "\"";
  }
  const auto Add = Recording_Reader::Lines_After_Header(Recording_Reader::Read_Text(ResolvePath(Base + ".ADD")));
  ASSERT_GE(Add.size(), 3u);
  EXPECT_EQ(static_cast<std::size_t>(Gates), Recording_Reader::Cells(Add[1]).size()) << Add[1];
}

INSTANTIATE_TEST_SUITE_P(Models, Raw_Data_Of_A_Model, ::testing::Values(3000, 3010, 4000, 5000),
                         [](const ::testing::TestParamInfo<int>& I) { return "Model" + std::to_string(I.param); });

}  // namespace
