// Browse button: the selection window chooses, creates and cancels in a temporary
// tree; the chosen directory keeps its case; only a folder it made is ever removed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTemporaryDir>

#include "pack/Ny_Browse.h"
#include "test_ny_support.h"

namespace {

class NyBrowse : public ::testing::Test {
 protected:
  void SetUp() override {
    Ny_Test_App();
    Work_Dir = QDir::currentPath();
    ASSERT_TRUE(Tmp.isValid());
    Root = Tmp.path().toStdString();
    Data = Root + "/Data/Sub";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Data)));
    for (const char* F : {"Run1.BDD", "run2.bdd", "notes.txt"}) {
      QFile File(QString::fromStdString(Data + "/" + F));
      ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    }
    Host.SetBounds(0, 0, 200, 100);
    Ny_Show(Host);
    B = new TNy_Browse(&Host);
    B->SetParent(&Host);
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    EXPECT_EQ(QDir::currentPath(), Work_Dir);  // never a change of the working directory
  }
  // Opens the window and runs Act at its first pump point; the window is cancelled
  // if Act leaves it open.
  void Open(const std::function<void()>& Act) {
    Application->SetPumpHook([&, Act](long N) {
      if (N == 1) Act();
      else if (B->Fiche_Browse()) B->DoCancel();
    });
    B->Open_Fiche_Browse();
    Application->SetPumpHook(nullptr);
    EXPECT_EQ(B->Fiche_Browse(), nullptr);
  }
  void Type_Key(TControl* C, int Qt_Key, const QString& Text) {
    QKeyEvent Press(QEvent::KeyPress, Qt_Key, Qt::NoModifier, Text);
    QCoreApplication::sendEvent(C->Widget(), &Press);
  }
  QStringList Subfolders(const String& Dir) {
    return QDir(QString::fromStdString(Dir)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  }
  QString Work_Dir;
  QTemporaryDir Tmp;
  String Root, Data;
  TCustomControl Host;
  TNy_Browse* B = nullptr;
};

TEST_F(NyBrowse, ButtonDefaultsAndPathHelpers) {
  EXPECT_EQ(B->Caption(), "Browse");
  EXPECT_EQ(B->Caption_Pos(), T_Inside);
  EXPECT_EQ(B->Width_Button(), 80);
  EXPECT_EQ(B->Height_Button(), 25);
  EXPECT_EQ(B->FilterType(), "All files (*.*)|*.*");
  B->SetPath_And_File("/Data/Mixed/Case.BDD");
  EXPECT_EQ(B->Selected_Directory(), "/Data/Mixed/");
  EXPECT_EQ(B->Selected_File(), "Case.BDD");
  struct Case {
    String In, Out;
  };
  for (const Case& K : {Case{"/a/b/c", "/a/b"}, {"/a/b/", "/a"}, {"/a", "/"}, {"C:\\X\\Y", "C:\\X"}, {"name", "name"}}) {
    String D = K.In;
    TNy_Browse::GoBackDir(D);
    EXPECT_EQ(D, K.Out) << K.In;
  }
}

TEST_F(NyBrowse, AcceptKeepsTheCaseAndGivesTheFile) {
  B->SetSelected_Directory(Data);
  B->SetSelected_File("Run1.BDD");
  B->SetStatus(Btn_On);
  Open([&] {
    EXPECT_EQ(B->Directory_List()->Directory(), Data);
    EXPECT_EQ(B->Files_List()->FileName(), Data + "/Run1.BDD");
    EXPECT_TRUE(B->Btn_New_Dir()->Visible());
    B->Btn_Accept()->MouseDown(mbLeft, 0, 5, 5);  // the Accept button's press
  });
  EXPECT_FALSE(B->Canceled());
  EXPECT_EQ(B->Status(), Btn_Off);
  EXPECT_EQ(B->Selected_Directory(), Data);
  EXPECT_EQ(B->Selected_File(), "Run1.BDD");
  EXPECT_EQ(B->File_Extension(), ".BDD");
  EXPECT_EQ(B->Path_And_File(), Data + "/Run1");
  EXPECT_EQ(B->Path_And_File_Extension(), Data + "/Run1.BDD");
}

TEST_F(NyBrowse, MissingFileOrDirectory) {
  // The folder exists, the file does not: nothing selected; Accept empties the file results.
  B->SetSelected_Directory(Data + "/");  // a final separator is accepted as well
  B->SetSelected_File("Gone.BDD");
  Open([&] {
    EXPECT_EQ(B->Directory_List()->Directory(), Data);
    EXPECT_EQ(B->Files_List()->FileName(), "");
    B->DoAccept();
  });
  EXPECT_EQ(B->Selected_Directory(), Data);
  EXPECT_EQ(B->Selected_File(), "");
  EXPECT_EQ(B->File_Extension(), "");
  EXPECT_EQ(B->Path_And_File(), "");
  EXPECT_EQ(B->Path_And_File_Extension(), "");

  // No such directory: the root of the program's drive, kept even on Cancel.
  B->SetSelected_Directory(Root + "/Nowhere");
  const String Program_Drive = DriveOf(QCoreApplication::applicationDirPath().toStdString());
  Open([&] {
    EXPECT_EQ(B->Directory_List()->Directory(), Program_Drive);
    B->Btn_Cancel()->MouseDown(mbLeft, 0, 5, 5);
  });
  EXPECT_TRUE(B->Canceled());
  EXPECT_EQ(B->Selected_Directory(), Program_Drive);
  EXPECT_EQ(B->Selected_File(), "");  // Cancel changes no result
  EXPECT_EQ(B->Path_And_File(), "");
}

TEST_F(NyBrowse, FilterMatchesWithoutCaseWithOrWithoutFinalBar) {
  for (const String Filter : {"Data files (*.BDD)|*.BDD|", "Data files (*.BDD)|*.BDD"}) {
    B->SetFilterType(Filter);
    B->SetSelected_Directory(Data);
    Open([&] {
      EXPECT_EQ(B->Files_List()->Count(), 2) << Filter;  // Run1.BDD and run2.bdd
      B->DoCancel();
    });
  }
}

TEST_F(NyBrowse, NewFolderNamedWithEnterOrAbandoned) {
  B->SetSelected_Directory(Data);
  Open([&] {
    B->Btn_New_Dir()->MouseDown(mbLeft, 0, 5, 5);
    EXPECT_EQ(Subfolders(Data), QStringList{"New Folder"});
    ASSERT_TRUE(B->New_Dir_Value()->Visible());
    EXPECT_EQ(B->New_Dir_Value()->Text(), "New Folder");
    B->New_Dir_Value()->SetText("Profiles_A");
    Type_Key(B->New_Dir_Value(), Qt::Key_Return, "\r");
    EXPECT_FALSE(B->New_Dir_Value()->Visible());
    B->DoAccept();
  });
  EXPECT_EQ(Subfolders(Data), QStringList{"Profiles_A"});  // exactly one, case kept
  EXPECT_EQ(B->Selected_Directory(), Data + "/Profiles_A");

  // Escape, leaving the edit box, and names that would leave the folder: nothing stays.
  for (int Way = 0; Way < 4; ++Way) {
    B->SetSelected_Directory(Data);
    Open([&] {
      B->NewDir();
      EXPECT_TRUE(Subfolders(Data).contains("New Folder"));
      if (Way == 0) {
        Type_Key(B->New_Dir_Value(), Qt::Key_Escape, "\x1b");
      } else if (Way == 1) {
        B->NewDirValueExit(B->New_Dir_Value());
      } else {
        B->New_Dir_Value()->SetText(Way == 2 ? "../Escaped" : "a/b");
        char Enter = VK_RETURN;
        B->NewDirValueKeyPress(B->New_Dir_Value(), Enter);
      }
      EXPECT_EQ(B->Directory_List()->Directory(), Data);
      B->DoCancel();
    });
    EXPECT_EQ(Subfolders(Data), QStringList{"Profiles_A"}) << Way;
    EXPECT_EQ(Subfolders(Root + "/Data"), QStringList{"Sub"}) << Way;
  }
}

TEST_F(NyBrowse, AnExistingNewFolderIsNeverRemoved) {
  const String Theirs = Data + "/New Folder";
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(Theirs)));
  B->SetSelected_Directory(Data);
  Open([&] {
    B->NewDir();  // cannot make its own: does nothing
    EXPECT_FALSE(B->New_Dir_Value()->Visible());
    char Escape = VK_ESCAPE;
    B->NewDirValueKeyPress(B->New_Dir_Value(), Escape);
    B->DoCancel();
  });
  EXPECT_TRUE(QDir(QString::fromStdString(Theirs)).exists());
}

// Every part the window is made of shows inside it: the drive list under "Drive" (the
// way to another drive, the file-system root above the home folder), the filter list
// under "File type filter"; its title bar has no button (Accept and Cancel close it).
TEST_F(NyBrowse, DriveAndFilterListsShowInsideATitleBarWithoutButtons) {
  B->SetSelected_Directory(Data);
  B->SetFilterType("Data files (*.BDD)|*.BDD|All files (*.*)|*.*");
  Open([&] {
    TForm* F = B->Fiche_Browse();
    const int C = F->ClientWidth(), H = F->ClientHeight();
    for (TControl* Part : std::initializer_list<TControl*>{B->Drive_List(), B->Filter_List()}) {
      EXPECT_TRUE(Part->Visible()) << Part->ClassName();
      EXPECT_GE(Part->Height(), 16) << Part->ClassName() << " too low to be seen";
      EXPECT_GE(Part->Left(), 0) << Part->ClassName();
      EXPECT_LE(Part->Left() + Part->Width(), C) << Part->ClassName();
      EXPECT_LE(Part->Top() + Part->Height(), H) << Part->ClassName() << " below the window";
    }
    // The drive list lies between its label and the directory label.
    EXPECT_LE(B->Drive_List()->Top() + B->Drive_List()->Height() + 10, B->Directory_List()->Top());
    EXPECT_EQ(B->Drive_List()->GetItemPath(0), "/");
    EXPECT_EQ(B->Filter_List()->Items()->Count(), 2);
    const Qt::WindowFlags Flags = F->Widget()->windowFlags();
    EXPECT_TRUE(Flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(Flags.testFlag(Qt::WindowTitleHint));
    for (Qt::WindowType Button : {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                  Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
      EXPECT_FALSE(Flags.testFlag(Button)) << "title-bar button " << std::hex << Button;
    B->DoCancel();
  });
}

// A window manager that still draws title-bar buttons: its close is a Cancel (the
// result properties stay), its minimise and maximise are undone.
TEST_F(NyBrowse, WindowManagerButtonsCancelOrDoNothing) {
  B->SetSelected_Directory(Data);
  B->SetSelected_File("Run1.BDD");
  Open([&] { B->DoAccept(); });
  ASSERT_FALSE(B->Canceled());
  const String Chosen = B->Path_And_File();
  Open([&] {
    TForm* F = B->Fiche_Browse();
    F->SetWindowState(wsMinimized);
    EXPECT_EQ(F->WindowState(), wsNormal) << "minimised";
    F->SetWindowState(wsMaximized);
    EXPECT_EQ(F->WindowState(), wsNormal) << "maximised";
    QCloseEvent Close;
    QCoreApplication::sendEvent(F->Widget(), &Close);
  });
  EXPECT_TRUE(B->Canceled()) << "the window manager's close was taken for Accept";
  EXPECT_EQ(B->Path_And_File(), Chosen);
}

TEST_F(NyBrowse, DirectoriesOnly) {
  B->SetShow_Files_List(false);
  B->SetSelected_Directory(Data);
  Open([&] {
    EXPECT_FALSE(B->Files_List()->Visible());
    EXPECT_FALSE(B->Filter_List()->Visible());
    EXPECT_EQ(B->Directory_List()->Width(), B->Fiche_Browse()->ClientWidth() - 20);
    B->DoAccept();
  });
  EXPECT_EQ(B->Selected_Directory(), Data);
}

}  // namespace
