// The beam-field tool in the program: the real operator window, the engine's
// simulation and its run cycle, the tool started by its command (code 22), its file
// saved through the store panel into the directory the operator chose, recalled
// through the file panel (cancelled, then accepted) and left with "Exit".
#include <gtest/gtest.h>

#include <QDir>
#include <string>
#include <vector>

#include "files/File_Browse.h"
#include "pack/Ny_Button.h"
#include "platform/vcl/FileCtrl.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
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
        auto* Files = Get<TFileListBox>("Files_List");
        Files->SetFileName(Chosen + "/field.UFD");
        File_Browse::Files_List_Change(Files);  // the preview shows "Accept"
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

}  // namespace
