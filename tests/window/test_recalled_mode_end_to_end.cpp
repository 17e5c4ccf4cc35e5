// Every acquisition mode of the model 5000 that a data file can carry, recalled on
// the virtual instrument by the operator's road (Parameters > "Recall parameters" >
// "Recall from file", the file picked in the file panel and accepted), the program
// ended by "Exit" (which stores the configuration) and started again in the same
// program directory: the configuration is taken back without a word, nothing is set
// aside, and the recalled mode word is in force.
//
// The file is a short recording made and stored by the program itself; its blocks'
// mode word (slot 124, bits 0-3 the mode) is then set to each mode in turn.
#include <filesystem>
#include <fstream>

#include "tests/window/virtual_run_fixture.h"

namespace {

using namespace Orva_Data;
using TBytes = std::vector<std::uint8_t>;

// A stored recording of a model 5000 (file version 7.02.1): the 548-byte header,
// then the 16 channels' parameter blocks of 256 four-byte little-endian Integers,
// channel 1 first. The mode word is slot 124 of each block.
constexpr std::size_t Header_Bytes = 548, Block_Bytes = 256 * 4, Mode_Slot = 124;
constexpr int Channels_5000 = 16;
std::size_t Mode_Word_At(int Channel) { return Header_Bytes + std::size_t(Channel - 1) * Block_Bytes + Mode_Slot * 4; }

// The modes of the low four bits of the model 5000's mode word.
struct TMode {
  int Code;
  const char* Name;
};
constexpr TMode Modes[] = {{0, "single channel"}, {1, "simultaneous in a group"}, {2, "sequential"},
                           {3, "VIZ 2D in a group"}, {4, "VIZ 3D in a group"},  {5, "complex"}};

class Recalled_Mode_End_To_End : public Virtual_Run_Fixture {
 protected:
  void SetUp() override {
    Virtual_Run_Fixture::SetUp();
    Model = 5000;
  }
  // A click that opens a panel waiting for its answer: the steps after it run inside
  // that wait, so the script moves on first.
  bool Press_Into_Modal(const String& Name) {
    ++Step;
    In_Step = false;
    Press(Name);
    return false;
  }
  std::vector<String> Log_Lines() const {
    std::vector<String> L;
    std::ifstream F(Prog + "/Error_Log.txt");
    for (String Line; std::getline(F, Line);) L.push_back(Line);
    return L;
  }
  std::vector<String> Set_Aside() const {
    std::vector<String> B;
    for (const auto& E : std::filesystem::directory_iterator(Prog))
      if (E.path().extension() == ".bak") B.push_back(E.path().filename().string());
    return B;
  }
  int Mark = 0;
};

TEST_F(Recalled_Mode_End_To_End, EachModeRecalledFromAFileIsInForceAfterExitAndStart) {
  // The recording: a few profiles of channel 1, stored as "run".
  Fresh_Program_Directory("prog_record");
  Integer Word_Recorded = 0;
  Steps = {
      [&] {
        if (!Acquiring_Since(0) || Caption("Btn_Recorder_Record") != "Record") return false;
        Press("Btn_Recorder_Record");
        return true;
      },
      [&] {
        if (Caption("Btn_Recorder_Record") != "Stop" || No_Profile_In_Block < 5) return false;
        Press("Btn_Recorder_Record");
        return true;
      },
      [&] {
        if (Pause == 0 || !Visible("Btn_Recorder_Store")) return false;
        Word_Recorded = KEL5000_Mod_Fct1;
        Press("Btn_Recorder_Store");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Store")) return false;
        Store_As(Root.path().toStdString(), "run");
        return true;
      },
      [&] { return !Visible("Pnl_Store") && FileExists(ResolvePath(Root.path().toStdString() + "/run.bdd")); },
  };
  Run();
  End_Window();
  ASSERT_EQ(Step, Steps.size());
  const TBytes Recorded = File_Bytes(ResolvePath(Root.path().toStdString() + "/run.bdd"));
  ASSERT_GT(Recorded.size(), Mode_Word_At(Channels_5000) + 4);
  ASSERT_EQ(Profile_Record::Get_U32(Recorded.data() + Mode_Word_At(1)), static_cast<std::uint32_t>(Word_Recorded)) << "the block's place";

  for (const TMode& M : Modes) {
    SCOPED_TRACE(::testing::Message() << "mode " << M.Code << ", " << M.Name);
    // The file carrying the mode: the recorded word with its low four bits replaced.
    const std::uint32_t Word = (static_cast<std::uint32_t>(Word_Recorded) & ~15u) | static_cast<std::uint32_t>(M.Code);
    TBytes File = Recorded;
    for (int Ch = 1; Ch <= Channels_5000; ++Ch) Profile_Record::Put_U32(File.data() + Mode_Word_At(Ch), Word);
    const String Name = "mode" + std::to_string(M.Code) + ".bdd";
    std::ofstream(Root.path().toStdString() + "/" + Name, std::ios::binary)
        .write(reinterpret_cast<const char*>(File.data()), static_cast<std::streamsize>(File.size()));

    // Recalled, then "Exit".
    Fresh_Program_Directory("prog_mode" + std::to_string(M.Code));
    Messages.clear();
    Integer Word_Recalled = 0;
    Steps = {
        [&] {
          if (!Acquiring_Since(0)) return false;
          Mark = Restarts;
          Panels::Enter_Menu(3);
          Press("Btn_Recall_Para");
          return true;
        },
        [&] {
          if (!Visible("Pnl_Settings_Save_Recall")) return false;
          EXPECT_EQ(Text("Lbl_Pnl_Settings_Title"), "Recall parameters from");
          return Press_Into_Modal("Btn_Pnl_Settings_From_File");
        },
        [&] {
          if (!Visible("Pnl_GetFile")) return false;
          EXPECT_EQ(Text("Lbl_Pnl_GetFile"), "Read parameters from file");
          Pick_File(Root.path().toStdString(), Name);
          EXPECT_TRUE(Visible("Btn_Pnl_GetFile_Accept"));
          Press("Btn_Pnl_GetFile_Accept");
          return true;
        },
        [&] {
          if (Visible("Pnl_GetFile") || Visible("Pnl_Settings_Save_Recall") || !Acquiring_Since(Mark)) return false;
          Word_Recalled = KEL5000_Mod_Fct1;
          Press("Btn_Exit");
          return true;
        },
    };
    Run();
    End_Window();
    ASSERT_EQ(Step, Steps.size());
    EXPECT_TRUE(Messages.empty()) << "at the recall: " << Messages[0];
    EXPECT_EQ(static_cast<std::uint32_t>(Word_Recalled), Word) << "the recalled word in force";

    // Started again in the same program directory.
    Messages.clear();
    Integer Word_After = 0;
    Steps = {[&] {
      if (!Acquiring_Since(0)) return false;
      Word_After = KEL5000_Mod_Fct1;
      return true;
    }};
    Run();
    End_Window();
    ASSERT_EQ(Step, Steps.size());
    EXPECT_TRUE(Messages.empty()) << "at the start: " << Messages[0];
    EXPECT_EQ(Set_Aside(), std::vector<String>{});
    for (const String& Line : Log_Lines()) EXPECT_EQ(Line.find("Read_Cfg_File"), String::npos) << Line;
    EXPECT_EQ(static_cast<std::uint32_t>(Word_After), Word) << "the recalled word after the start";
  }
}

}  // namespace
