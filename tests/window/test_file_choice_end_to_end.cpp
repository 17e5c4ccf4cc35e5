// The file panel in the program: the real operator window, the engine's simulation
// and its run cycle. A recording replayed from a folder and left with "Measure": the
// next file panel opens in that folder again. Settings recalled from a recording of
// another model through the real file panel: the operator is told why they cannot be
// used, and the live state stays.
#include <gtest/gtest.h>

#include <QDir>
#include <fstream>
#include <string>
#include <vector>

#include "files/File_Browse.h"
#include "platform/vcl/FileCtrl.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
#include "tests/files/bdd_fixture.h"
#include "tests/window/end_to_end_fixture.h"

using namespace Orva_Data;

namespace {

class File_Choice_End_To_End : public End_To_End {
 protected:
  bool Shown(const String& Name) { return Ctl(Name) != nullptr && Ctl(Name)->Visible(); }
  // A recording of a model (code "12" one channel, "13" model 4000, "14" 5000) in Folder.
  static void Recording(const String& Folder, const String& Name, int Channels, const String& Code) {
    using namespace Bdd_Fixture;
    const Bytes F = Build(Current_File(Channels, Code, 20));
    std::ofstream(Folder + "/" + Name, std::ios::binary)
        .write(reinterpret_cast<const char*>(F.data()), static_cast<std::streamsize>(F.size()));
  }
};

TEST_F(File_Choice_End_To_End, FolderOfTheFileReplayedKeptAfterMeasure) {
  ASSERT_TRUE(QDir(Dir.path()).mkdir("runs"));
  const String Runs = Dir.filePath("runs").toStdString();
  Recording(Runs, "flow.BDD", 16, "14");
  int Mark = 0;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Mark = Restarts;
        Menu("Btn_Menu_File", "Btn_Get_File");
        return true;
      },
      [&] {
        if (!Shown("Pnl_GetFile")) return false;
        Pick_File(Runs, "flow.BDD");
        EXPECT_TRUE(Btn("Btn_Pnl_GetFile_Accept")->Visible());
        Click("Btn_Pnl_GetFile_Accept");
        return true;
      },
      // Replayed; then "Measure": live again.
      [&] {
        if (Shown("Pnl_GetFile") || !Cine_Mode || Restarts <= Mark) return false;
        Mark = Restarts;
        Click("Btn_Cimena_Exit");
        return true;
      },
      [&] {
        if (Cine_Mode || !Acquiring_Since(Mark)) return false;
        EXPECT_EQ(Runs, Data_Read_Directory) << "the folder of the file replayed";
        Menu("Btn_Menu_File", "Btn_Get_File");
        return true;
      },
      // The panel opens in that folder.
      [&] {
        if (!Shown("Pnl_GetFile")) return false;
        EXPECT_EQ(NormalizeDirectory(Runs), NormalizeDirectory(Get<TFileListBox>("Files_List")->Directory()));
        Click("Btn_Pnl_GetFile_Cancel");
        return true;
      },
      [&] {
        if (Shown("Pnl_GetFile")) return false;
        EXPECT_EQ(Runs, Data_Read_Directory);
        return true;
      },
  };
  Run();
}

TEST_F(File_Choice_End_To_End, SettingsOfAnotherModelRefusedWithTheReason) {
  ASSERT_TRUE(QDir(Dir.path()).mkdir("runs"));
  const String Runs = Dir.filePath("runs").toStdString();
  Recording(Runs, "tank.BDD", 4, "13");  // model 4000; the simulation is a model 5000
  Integer Model = 0, Depth = 0, Prf = 0;
  std::vector<String> Lines;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Model = Kel_Model;
        Depth = Save_Kel_State_Counter;
        Prf = Prf_Periode_us;
        GetFile_Preview = true;
        return Click_Into_Modal("Btn_Pnl_Settings_From_File");
      },
      [&] {
        if (!Shown("Pnl_GetFile")) return false;
        EXPECT_EQ("Read parameters from file", Text("Lbl_Pnl_GetFile"));
        Pick_File(Runs, "tank.BDD");
        EXPECT_TRUE(Btn("Btn_Pnl_GetFile_Accept")->Visible()) << "a recording of another model is offered";
        return Click_Into_Modal("Btn_Pnl_GetFile_Accept");
      },
      // The message of the settings panel, its three lines.
      [&] {
        if (!Show_Info_In_Progress) return false;
        Lines = {Text("Lbl_Info_Title"), Text("Lbl_Info_Msg1"), Text("Lbl_Info_Msg2")};
        return true;
      },
      [&] {
        if (Shown("Pnl_GetFile") || Show_Info_In_Progress) return false;
        EXPECT_EQ((std::vector<String>{"Settings can not be used", "The selected file comes from ", "a KEL4000"}), Lines);
        EXPECT_EQ(Model, Kel_Model);
        EXPECT_EQ(Depth, Save_Kel_State_Counter);
        EXPECT_EQ(Prf, Prf_Periode_us);
        return true;
      },
  };
  Run();
}

}  // namespace
