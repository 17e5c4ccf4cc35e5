// The beam-field tool in the program: the real operator window, the engine's
// simulation and its run cycle, the tool started by its command (code 22), its file
// saved through the store panel into the directory the operator chose, recalled
// through the file panel (cancelled, then accepted) and left with "Exit".
#include <gtest/gtest.h>

#include <QDir>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "files/Disk_uti.h"
#include "files/File_Browse.h"
#include "pack/Ny_Button.h"
#include "platform/vcl/FileCtrl.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "tests/window/end_to_end_fixture.h"
#include "tests/window/usf_store.h"

using namespace Orva_Data;

namespace {

class Usf_End_To_End : public End_To_End {
 protected:
  std::vector<int> Depths() {
    std::vector<int> D;
    auto* L = Get<TListBox>("List_Usf_Slices");
    for (int i = 0; L != nullptr && i < L->Count(); ++i) D.push_back(std::stoi(L->Items()->Strings(i)));
    return D;
  }
  bool Shown(const String& Name) { return Ctl(Name) != nullptr && Ctl(Name)->Visible(); }
  // The step that, the file panel shown, accepts Dir_Name/"field.UFD".
  std::function<bool()> Accept_Field_File(const String& Dir_Name) {
    return [Dir_Name, this] {
      if (!Shown("Pnl_GetFile")) return false;
      Accept_File(Dir_Name, "field.UFD");
      return true;
    };
  }
  // The steps that start the tool (code 22), put these slices in its store and save
  // them as Dir_Name/"field.UFD" through the store panel; the tool stays open.
  void Store_Field_File(const String& Dir_Name, const std::vector<Usf_Store::Words>& Slices, int& Mark) {
    Steps.push_back([&Mark, this] {
      if (!Acquiring_Since(0)) return false;
      Mark = Restarts;
      Execution_Code = 22;
      return true;
    });
    Steps.push_back([&Mark, Slices, this] {
      if (Measured_Data != 6 || !Acquiring_Since(Mark)) return false;
      Usf_Store::Show(Slices);
      return Click_Into_Modal("Btn_Usf_Save");
    });
    Steps.push_back([Dir_Name, this] {
      if (!Shown("Pnl_Store")) return false;
      Get<TEdit>("Edit_Write_Dir_2")->SetText(Dir_Name);
      Get<TEdit>("Edit_Filename_Save")->SetText("field");
      Click("Btn_Pnl_Store_Accept");
      return true;
    });
  }
  // Store_Field_File, then the tool left by its "Exit" once the file is saved.
  void Store_Field_File_And_Exit(const String& Dir_Name, const std::vector<Usf_Store::Words>& Slices, int& Mark) {
    Store_Field_File(Dir_Name, Slices, Mark);
    Steps.push_back([&Mark, this] {
      if (Shown("Pnl_Store") || !Usf_Saved_Done || !Shown("Pnl_Usf_Main")) return false;
      Mark = Restarts;
      Click("Btn_Usf_Exit");
      return true;
    });
  }
  // In the open file panel: Dir_Name/Name selected and accepted.
  void Accept_File(const String& Dir_Name, const String& Name) {
    Pick_File(Dir_Name, Name);
    Click("Btn_Pnl_GetFile_Accept");
  }
};

TEST_F(Usf_End_To_End, SavedIntoTheChosenDirectoryRecalledAndLeftWithoutAQuestion) {
  ASSERT_TRUE(QDir(Dir.path()).mkdir("probes"));
  const String Chosen = Dir.filePath("probes").toStdString();
  const std::vector<int> Slices = {20, 30};
  int Mark = 0;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Mark = Restarts;
        Execution_Code = 22;
        return true;
      },
      // The tool measures: two slices in its store, not saved yet; "Save to file".
      [&] {
        if (Measured_Data != 6 || !Acquiring_Since(Mark)) return false;
        Usf_Store::Show({Usf_Store::Slice(20, 3), Usf_Store::Slice(30, 5)});
        Usf_Saved_Done = false;
        EXPECT_EQ(Depths(), Slices);
        return Click_Into_Modal("Btn_Usf_Save");
      },
      // The store panel: the directory chosen and the name typed, then "Do store".
      [&] {
        if (!Shown("Pnl_Store")) return false;
        Get<TEdit>("Edit_Write_Dir_2")->SetText(Chosen);
        Get<TEdit>("Edit_Filename_Save")->SetText("field");
        Click("Btn_Pnl_Store_Accept");
        return true;
      },
      // Written there; a recall, cancelled in the file panel.
      [&] {
        if (Shown("Pnl_Store") || !Usf_Saved_Done) return false;
        EXPECT_TRUE(FileExists(Chosen + "/field.UFD") || FileExists(Chosen + "/field.ufd"));
        Usf_Saved_Done = false;  // a slice measured since
        return Click_Into_Modal("Btn_Usf_Recall");
      },
      [&] {
        if (!Shown("Pnl_GetFile")) return false;
        EXPECT_TRUE(Messages.size() == 1u) << "the unsaved slices were not asked about";
        Click("Btn_Pnl_GetFile_Cancel");
        return true;
      },
      [&] {
        if (Shown("Pnl_GetFile") || !Shown("Pnl_Usf_Main")) return false;
        EXPECT_EQ(Depths(), Slices) << "the cancelled recall lost the slices";
        EXPECT_FALSE(Usf_Saved_Done);
        Usf_Saved_Done = true;
        Messages.clear();
        return Click_Into_Modal("Btn_Usf_Recall");
      },
      // The file chosen and accepted: its slices listed under its name.
      [&] {
        if (!Shown("Pnl_GetFile")) return false;
        Pick_File(Chosen, "field.UFD");
        EXPECT_TRUE(Btn("Btn_Pnl_GetFile_Accept")->Visible());
        Click("Btn_Pnl_GetFile_Accept");
        return true;
      },
      [&] {
        if (Shown("Pnl_GetFile") || !Shown("Pnl_Usf_Main")) return false;
        EXPECT_EQ(Text("Lbl_Usf_File"), "FILE : field");
        EXPECT_EQ(Depths(), Slices);
        EXPECT_TRUE(Usf_Saved_Done);
        EXPECT_TRUE(Messages.empty());
        Mark = Restarts;
        Click("Btn_Usf_Exit");
        return true;
      },
      // Left without a question, back to the live measurement.
      [&] {
        if (Measured_Data == 6 || !Acquiring_Since(Mark)) return false;
        EXPECT_TRUE(Messages.empty()) << Messages.front();
        EXPECT_FALSE(Shown("Pnl_Usf_Main"));
        return true;
      },
  };
  Run();
}

// The beam-field tool reached from File > "Get data file": a ".UFD" the tool itself
// stored is listed beside the data files, its preview puts its parameters (the
// beam-field mode) in force, and accepting it opens the tool on its slices; "Exit"
// returns to the live measurement with the parameters of before, and the next
// "Get data file" opens on that file again. A cancelled choice and a damaged file keep
// the live state.
TEST_F(Usf_End_To_End, OpenedFromGetDataFileAndLeftToTheLiveStateOfBefore) {
  ASSERT_TRUE(QDir(Dir.path()).mkdir("probes"));
  const String Chosen = Dir.filePath("probes").toStdString();
  const std::vector<int> Slices = {20, 30, 45};
  int Mark = 0;
  struct TLive {
    Integer Measured, Prf, Gates, Depth;
    bool operator==(const TLive&) const = default;
  };
  auto Live = [] { return TLive{Measured_Data, Prf_Periode_us, Nb_Gates, Save_Kel_State_Counter}; };
  TLive Before{};
  auto Pick = [&](const String& Name) { Pick_File(Chosen, Name); };
  auto Get_Data_File = [&] {
    Mark = Restarts;
    Menu("Btn_Menu_File", "Btn_Get_File");
  };
  // The file panel closed by "Cancel" and the acquisition running again as before.
  auto Cancelled = [&] {
    if (Shown("Pnl_GetFile") || !Acquiring_Since(Mark)) return false;
    EXPECT_TRUE(Live() == Before) << "a cancelled choice keeps the live state";
    return true;
  };
  // A file of three slices stored by the tool, then the tool left.
  Store_Field_File(Chosen, {Usf_Store::Slice(20, 3), Usf_Store::Slice(30, 5), Usf_Store::Slice(45, 4)}, Mark);
  Steps.insert(Steps.end(), {
      [&] {
        if (Shown("Pnl_Store") || !Usf_Saved_Done || !Shown("Pnl_Usf_Main")) return false;
        // A damaged twin: cut inside its slices.
        std::ifstream In(ResolvePath(Chosen + "/field.UFD"), std::ios::binary);
        const std::string B((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        std::ofstream(Chosen + "/damaged.UFD", std::ios::binary) << B.substr(0, B.size() - 30);
        Mark = Restarts;
        Click("Btn_Usf_Exit");
        return true;
      },
      // Live again: File > "Get data file", the beam-field file chosen, then cancelled.
      [&] {
        if (Measured_Data == 6 || !Acquiring_Since(Mark)) return false;
        Before = Live();
        Get_Data_File();
        return true;
      },
      [&] {
        if (!Shown("Pnl_GetFile")) return false;
        EXPECT_EQ("*.BDD;*.UFD", Get<TFileListBox>("Files_List")->Mask());
        Pick("field.UFD");
        EXPECT_EQ(6, Measured_Data) << "the preview puts the file's block in force";
        EXPECT_TRUE(Btn("Btn_Pnl_GetFile_Accept")->Visible());
        Click("Btn_Pnl_GetFile_Cancel");
        return true;
      },
      [&] {
        if (!Cancelled()) return false;
        EXPECT_FALSE(Shown("Pnl_Usf_Main"));
        Get_Data_File();
        return true;
      },
      // The damaged file: refused by the preview, no Accept, the reason shown.
      [&] {
        if (!Shown("Pnl_GetFile")) return false;
        Pick("damaged.UFD");
        EXPECT_FALSE(Btn("Btn_Pnl_GetFile_Accept")->Visible());
        EXPECT_EQ("ERROR: A slice is cut short", Text("Lbl_Pnl_Get_File_No_Selection"));
        // The good one accepted.
        Pick("field.UFD");
        Click("Btn_Pnl_GetFile_Accept");
        return true;
      },
      [&] {
        // The tool shows the file's slices (no profile is acquired for that).
        if (Shown("Pnl_GetFile") || !Shown("Pnl_Usf_Main") || Restarts <= Mark) return false;
        EXPECT_EQ(Text("Lbl_Usf_File"), "FILE : field");
        EXPECT_EQ(Depths(), Slices);
        EXPECT_EQ(6, Measured_Data);
        EXPECT_EQ(Before.Depth + 1, Save_Kel_State_Counter) << "the live state stays pushed for Exit";
        Mark = Restarts;
        Click("Btn_Usf_Show_Slices");
        return true;
      },
      [&] {
        if (Restarts <= Mark) return false;
        EXPECT_EQ(2, Usf_Mode);
        Mark = Restarts;
        Click("Btn_Usf_Exit");
        return true;
      },
      [&] {
        if (Measured_Data == 6 || !Acquiring_Since(Mark)) return false;
        EXPECT_TRUE(Live() == Before) << "Exit brings back the live state of before";
        EXPECT_FALSE(Shown("Pnl_Usf_Main"));
        EXPECT_TRUE(Messages.empty()) << Messages.front();
        Get_Data_File();
        return true;
      },
      // The panel opens again on the beam-field file last read, ready to accept.
      [&] {
        if (!Shown("Pnl_GetFile")) return false;
        EXPECT_EQ(NormalizeDirectory(Chosen + "/field.UFD"), Get<TFileListBox>("Files_List")->FileName());
        EXPECT_TRUE(Btn("Btn_Pnl_GetFile_Accept")->Visible());
        Click("Btn_Pnl_GetFile_Cancel");
        return true;
      },
      Cancelled,
  });
  Run();
}

// A beam-field file chosen in "Get data file" enters the tool as its command does:
// on channel 2 the tool refuses ("Please select channel 1"), the file panel closes
// and the live state of before stays, nothing left pushed.
TEST_F(Usf_End_To_End, OpenedFromGetDataFileOnChannel1Only) {
  ASSERT_TRUE(QDir(Dir.path()).mkdir("probes"));
  const String Chosen = Dir.filePath("probes").toStdString();
  int Mark = 0;
  Integer Depth = -1;
  Store_Field_File_And_Exit(Chosen, {Usf_Store::Slice(20, 3)}, Mark);
  Steps.insert(Steps.end(), {
      // Live on channel 2.
      [&] {
        if (Measured_Data == 6 || !Acquiring_Since(Mark)) return false;
        Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
        Current_Channel = 2;
        Parameter::Read_Para_Fct(Channels_Para_Fct, 2);
        Mark = Restarts;
        Execution_Code = 2;
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        Depth = Save_Kel_State_Counter;
        Mark = Restarts;
        Menu("Btn_Menu_File", "Btn_Get_File");
        return true;
      },
      [&] {
        if (!Shown("Pnl_GetFile")) return false;
        Messages.clear();
        Accept_File(Chosen, "field.UFD");
        return true;
      },
      [&] {
        if (Shown("Pnl_GetFile") || !Acquiring_Since(Mark)) return false;
        EXPECT_EQ(std::vector<String>{"Please select channel 1"}, Messages);
        EXPECT_FALSE(Shown("Pnl_Usf_Main"));
        EXPECT_NE(6, Measured_Data);
        EXPECT_EQ(nullptr, Ptr_Usf_Base);
        EXPECT_EQ(2, Current_Channel);
        EXPECT_EQ(Depth, Save_Kel_State_Counter);
        // Channel 1 again, as the next program run expects to find it.
        Parameter::Write_Para_Fct(Channels_Para_Fct, 2);
        Current_Channel = 1;
        Parameter::Read_Para_Fct(Channels_Para_Fct, 1);
        return true;
      },
  });
  Run();
  Current_Channel = 1;
}

// The program ended while the beam-field tool, opened from File > "Get data file",
// shows a file's slices: the tool is left as its "Exit" leaves it, and the live
// settings of before are what the configuration file keeps as setting 1, not the
// block of the slice shown (its beam-field mode would start the next run on the
// defaults, its acquisition settings would replace the operator's).
TEST_F(Usf_End_To_End, EndedInTheToolOpenedFromAFileStoresTheLiveSettings) {
  ASSERT_TRUE(QDir(Dir.path()).mkdir("probes"));
  const String Chosen = Dir.filePath("probes").toStdString();
  int Mark = 0;
  // Channel 1's block as the parameters in force write it.
  auto Block_1 = [] {
    Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
    return std::vector<Integer>(Channels_Para_Fct.begin(), Channels_Para_Fct.begin() + Para_Block_Size);
  };
  std::vector<Integer> Live;
  // A file of two slices stored by the tool, then the tool left.
  Store_Field_File_And_Exit(Chosen, {Usf_Store::Slice(20, 3), Usf_Store::Slice(30, 5)}, Mark);
  Steps.insert(Steps.end(), {
      // Live: the operator's emission power, then the file opened from "Get data file".
      [&] {
        if (Measured_Data == 6 || !Acquiring_Since(Mark)) return false;
        US_Power_Level = 1;
        Live = Block_1();
        Mark = Restarts;
        Menu("Btn_Menu_File", "Btn_Get_File");
        return true;
      },
      Accept_Field_File(Chosen),
      // The tool on the file's slices, its first slice's settings in force; the
      // program ends there (the script's end closes it).
      [&] {
        if (Shown("Pnl_GetFile") || !Shown("Pnl_Usf_Main") || Restarts <= Mark) return false;
        EXPECT_EQ(6, Measured_Data);
        EXPECT_EQ(200, Prf_Periode_us);  // the first slice's period
        EXPECT_NE(Block_1(), Live);
        return true;
      },
  });
  Run();
  ASSERT_FALSE(Live.empty());
  EXPECT_EQ(0, Usf_Mode);
  EXPECT_EQ(0, Save_Kel_State_Counter);
  // What the configuration file holds as setting 1, read back from the disk.
  std::fill(Settings_Channels_Para_Fct.begin(), Settings_Channels_Para_Fct.end(), 0);
  ASSERT_EQ(0, Disk_uti::Read_Cfg_File());
  const std::vector<Integer> Stored(Settings_Channels_Para_Fct.begin(),
                                    Settings_Channels_Para_Fct.begin() + Para_Block_Size);
  // Word 60, the profiles per DSP transfer, is derived again at every restart (and
  // not read back): it may keep the tool's last value.
  for (std::size_t i = 0; i < Live.size(); ++i) {
    if (i == 60) continue;
    EXPECT_EQ(Stored[i], Live[i]) << "word " << i;
  }
  EXPECT_EQ(1, Stored[7]);  // the emission power
  EXPECT_NE(6, Stored[31]);  // not the beam-field mode
}


// The status bar's "Exit" while the beam-field tool, opened from File > "Get data
// file", shows a file's slices: the program ends, the tool left as its own "Exit"
// leaves it, the configuration stored once.
TEST_F(Usf_End_To_End, StatusBarExitEndsTheProgramFromTheToolOpenedFromAFile) {
  ASSERT_TRUE(QDir(Dir.path()).mkdir("probes"));
  const String Chosen = Dir.filePath("probes").toStdString();
  int Mark = 0;
  int Shut_Downs = 0;
  auto Real_End = Form->Cycle.End_And_Close;
  Form->Cycle.End_And_Close = [&] {
    ++Shut_Downs;
    Real_End();
  };
  int Waited = 0;
  Store_Field_File(Chosen, {Usf_Store::Slice(20, 3), Usf_Store::Slice(30, 5)}, Mark);
  Steps.insert(Steps.end(), {
      [&] {
        if (Shown("Pnl_Store") || !Usf_Saved_Done || !Shown("Pnl_Usf_Main")) return false;
        Mark = Restarts;
        Click("Btn_Usf_Exit");
        return true;
      },
      [&] {
        if (Measured_Data == 6 || !Acquiring_Since(Mark)) return false;
        Mark = Restarts;
        Menu("Btn_Menu_File", "Btn_Get_File");
        return true;
      },
      Accept_Field_File(Chosen),
      // The tool on the file's slices: the status bar's "Exit" clicked.
      [&] {
        if (Shown("Pnl_GetFile") || !Shown("Pnl_Usf_Main") || Restarts <= Mark) return false;
        EXPECT_TRUE(Shown("Btn_Exit"));
        Click("Btn_Exit");
        return true;
      },
      // Nothing more is posted: the click alone must end the run (this step never
      // ends, it only gives up after many pump points, ending the program itself).
      [&] {
        if (++Waited < 5000) return false;
        ADD_FAILURE() << "the status bar's Exit was ignored (Measured_Data " << Measured_Data << ", Usf_Mode "
                      << Usf_Mode << ", Execution_Code " << Execution_Code << ")";
        Execution_Code = 1;
        return false;
      },
  });
  bool Done = true;
  Form->GoInitialize(Form, Done);
  ASSERT_FALSE(Main_Initialize);
  Form->GoMesure(Form, Done);
  EXPECT_EQ(Step, Steps.size() - 1) << "the script stopped at step " << Step;
  EXPECT_EQ(1, Shut_Downs);
  EXPECT_EQ(0, Usf_Mode);
  EXPECT_EQ(0, Save_Kel_State_Counter) << "the tool's pushed live state was not taken back";
  EXPECT_FALSE(Shown("Pnl_Usf_Main"));
  EXPECT_FALSE(Mouse_Is_Forced_In_A_Panel) << "the tool's panel still holds the pointer";
  // Setting 1 in the configuration file is the live block, not the beam-field mode.
  std::fill(Settings_Channels_Para_Fct.begin(), Settings_Channels_Para_Fct.end(), 0);
  ASSERT_EQ(0, Disk_uti::Read_Cfg_File());
  EXPECT_NE(6, Settings_Channels_Para_Fct[31]);
}

}  // namespace
