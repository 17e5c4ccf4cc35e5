// Drive, directory, file and filter lists: masks without case, the path rows of a
// directory, the links between the lists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QAbstractItemView>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "offscreen_app.h"

#include "platform/vcl/FileCtrl.h"

namespace {

// A folder with data files of mixed case, other files, two subfolders and a hidden one.
class FileLists : public ::testing::Test {
 protected:
  void SetUp() override {
    Offscreen_App();
    ASSERT_TRUE(Tmp.isValid());
    Root = QDir(Tmp.path()).canonicalPath().toStdString();
    for (const char* F : {"a.BDD", "b.bdd", "c.cdp", "d.txt", "README"}) {
      QFile File(QDir(Tmp.path()).filePath(F));
      ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    }
    for (const char* D : {"sub2", "Sub1", ".hidden"}) ASSERT_TRUE(QDir(Tmp.path()).mkdir(D));
  }
  QTemporaryDir Tmp;
  String Root;
};

std::vector<String> Items(TListBox& L) { return L.Items()->List(); }

}  // namespace

TEST(FileMask, MatchesWithoutCase) {
  struct Case {
    const char* Name;
    const char* Mask;
    bool Match;
  } Cases[] = {
      {"X.BDD", "*.bdd", true},     {"x.bdd", "*.BDD", true},        {"x.bdd", "*.cdp", false},
      {"x.cdp", "*.bdd;*.cdp", true}, {"README", "*.*", true},      {"x.bdd.bak", "*.bdd", false},
      {"ab.bdd", "?b.bdd", true},   {"b.bdd", "?b.bdd", false},      {"Data1.bdd", "data*.B?D", true},
      {"x", "", false},
  };
  for (const Case& C : Cases) EXPECT_EQ(MatchesMask(C.Name, C.Mask), C.Match) << C.Name << " " << C.Mask;
}

TEST_F(FileLists, FileListFilteredByMaskWithoutCase) {
  TFileListBox F;
  F.SetDirectory(Root);
  EXPECT_EQ(Items(F), (std::vector<String>{"a.BDD", "b.bdd", "c.cdp", "d.txt", "README"}));
  F.SetMask("*.bdd");
  EXPECT_EQ(Items(F), (std::vector<String>{"a.BDD", "b.bdd"}));
  F.SetMask("*.BDD;*.cdp");
  EXPECT_EQ(Items(F), (std::vector<String>{"a.BDD", "b.bdd", "c.cdp"}));
  // Selecting by name ignores case; the answer is the full path.
  F.SetFileName("A.bdd");
  EXPECT_EQ(F.FileName(), Root + "/a.BDD");
  F.SetFileName(Root + "/B.BDD");
  EXPECT_EQ(F.ItemIndex(), 1);
  F.SetFileName("none.bdd");
  EXPECT_EQ(F.ItemIndex(), -1);
  EXPECT_EQ(F.FileName(), "");
  EXPECT_EQ(F.GetItemPath(2), Root + "/c.cdp");
  EXPECT_EQ(F.GetItemPath(3), "");
  EXPECT_GT(F.ItemRect(0).Height(), 0);
}

// A name that is not valid UTF-8 (Latin-1 "é" = 0xE9, as an older system writes it)
// is listed with the replacement character U+FFFD and answered by its own bytes; a
// FIFO, a link loop and a hidden file are not listed.
TEST_F(FileLists, NamesThatAreNotUtf8AreListedAndOpenedByTheirBytes) {
  const String Raw = "r\xE9sultat.BDD";
  const String Shown = "r\xEF\xBF\xBDsultat.BDD";
  // The temporary folder's own removal goes by UTF-8 names and would leave this one
  // (and so the folder) behind: the test removes it by its bytes.
  struct TRemoved {
    String Path;
    ~TRemoved() { std::remove(Path.c_str()); }
  } Removed{Root + "/" + Raw};
  { std::FILE* F = std::fopen((Root + "/" + Raw).c_str(), "wb"); ASSERT_NE(F, nullptr); std::fclose(F); }
  ASSERT_EQ(::mkfifo((Root + "/fifo.bdd").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("loop.bdd", (Root + "/loop.bdd").c_str()), 0);
  { std::FILE* F = std::fopen((Root + "/.hidden.bdd").c_str(), "wb"); ASSERT_NE(F, nullptr); std::fclose(F); }
  TFileListBox F;
  F.SetDirectory(Root);
  F.SetMask("*.bdd");
  EXPECT_EQ(Items(F), (std::vector<String>{"a.BDD", "b.bdd", Shown}));
  EXPECT_EQ(F.GetItemPath(2), Root + "/" + Raw);
  F.SetFileName(Root + "/" + Raw);
  EXPECT_EQ(F.ItemIndex(), 2);
  EXPECT_EQ(F.FileName(), Root + "/" + Raw);
  F.SetFileName("a.bdd");
  F.SetFileName(Raw);
  EXPECT_EQ(F.FileName(), Root + "/" + Raw);
}

TEST_F(FileLists, FilterStringsWithOrWithoutFinalBar) {
  TFileListBox F;
  F.SetDirectory(Root);
  for (const char* Filter : {"Data files (*.BDD)|*.BDD|Comparison (*.cdp)|*.cdp", "Data files (*.BDD)|*.BDD|Comparison (*.cdp)|*.cdp|"}) {
    TFilterComboBox C;
    C.SetFileList(&F);
    C.SetFilter(Filter);
    EXPECT_EQ(C.Items()->List(), (std::vector<String>{"Data files (*.BDD)", "Comparison (*.cdp)"})) << Filter;
    EXPECT_EQ(C.Mask(), "*.BDD");
    EXPECT_EQ(Items(F), (std::vector<String>{"a.BDD", "b.bdd"}));
    C.SetItemIndex(1);
    EXPECT_EQ(F.Mask(), "*.cdp");
    EXPECT_EQ(Items(F), (std::vector<String>{"c.cdp"}));
    EXPECT_EQ(C.GetItemPath(0), "*.BDD");
  }
}

TEST_F(FileLists, DirectoryRowsAndLinks) {
  TDirectoryListBox D;
  TFileListBox F;
  D.SetFileList(&F);
  ASSERT_TRUE(D.SetDirectory(Root));
  // Rows: the drive root, each folder down to the directory (selected), then its
  // subfolders sorted without case; hidden folders are left out.
  const int Current = D.ItemIndex();
  EXPECT_EQ(D.GetItemPath(0), DriveOf(Root));
  EXPECT_EQ(D.GetItemPath(Current), Root);
  EXPECT_EQ(D.Level(Current), Current);
  EXPECT_EQ(D.Count(), Current + 3);
  EXPECT_EQ(D.GetItemPath(Current + 1), Root + "/Sub1");
  EXPECT_EQ(D.GetItemPath(Current + 2), Root + "/sub2");
  EXPECT_EQ(D.Level(Current + 1), Current + 1);
  EXPECT_EQ(F.Directory(), Root);
  // Opening a subfolder moves the file list too.
  D.SetItemIndex(Current + 2);
  D.OpenCurrent();
  EXPECT_EQ(D.Directory(), Root + "/sub2");
  EXPECT_EQ(D.GetItemPath(D.ItemIndex()), Root + "/sub2");
  EXPECT_EQ(F.Directory(), Root + "/sub2");
  EXPECT_TRUE(Items(F).empty());
  // Back to a parent row.
  D.SetItemIndex(Current);
  D.OpenCurrent();
  EXPECT_EQ(D.Directory(), Root);
  // A folder that does not exist leaves the list where it was.
  EXPECT_FALSE(D.SetDirectory(Root + "/none"));
  EXPECT_EQ(D.Directory(), Root);
  // A row's rectangle lies below the one above it.
  EXPECT_EQ(D.ItemRect(1).Top, D.ItemRect(0).Bottom);
}

// Only folders are listed as folders: a link to a device, a FIFO, a regular file, a
// link leading nowhere and a link loop are not; a link to a folder is one.
TEST_F(FileLists, LinksListedAsFoldersOnlyWhenTheyLeadToAFolder) {
  struct TLink {
    const char* Name;
    String Target;
  } const Links[] = {
      {"j_zero.bdd", "/dev/zero"}, {"j_null", "/dev/null"},     {"j_fifo", Root + "/fifo"},
      {"j_file", Root + "/a.BDD"}, {"j_none", Root + "/none"},  {"j_loop", Root + "/j_loop"},
      {"j_sub", Root + "/Sub1"},
  };
  ASSERT_EQ(::mkfifo((Root + "/fifo").c_str(), 0600), 0);
  for (const TLink& L : Links) ASSERT_EQ(::symlink(L.Target.c_str(), (Root + "/" + L.Name).c_str()), 0) << L.Name;
  TDirectoryListBox D;
  ASSERT_TRUE(D.SetDirectory(Root));
  std::vector<String> Below;
  for (int i = D.ItemIndex() + 1; i < D.Count(); ++i) Below.push_back(D.GetItemPath(i));
  EXPECT_EQ(Below, (std::vector<String>{Root + "/j_sub", Root + "/Sub1", Root + "/sub2"}));
}

// The operator's double click on a folder and a click on the file it lists, queued
// together (the way a busy program finds them waiting): the click is handled after the
// double click has filled the file list, so it selects the row clicked in the new list
// and the file list reports it.
TEST_F(FileLists, ClickQueuedBehindAFolderDoubleClickSelectsTheNewListsRow) {
  { QFile File(QDir(Tmp.path()).filePath("Sub1/flow.dat")); ASSERT_TRUE(File.open(QIODevice::WriteOnly)); }
  TDirectoryListBox D;
  TFileListBox F;
  D.SetFileList(&F);
  F.SetMask("*.dat");
  ASSERT_TRUE(D.SetDirectory(Root));
  ASSERT_EQ(F.Count(), 0);  // no data file in the folder itself
  for (TListBox* L : {static_cast<TListBox*>(&D), static_cast<TListBox*>(&F)}) {
    L->SetBounds(0, 0, 300, 200);
    L->Widget()->show();
  }
  const int Sub1 = D.ItemIndex() + 1;
  ASSERT_EQ(D.GetItemPath(Sub1), Root + "/Sub1");
  std::vector<int> Chosen;
  F.OnChange = [&](TObject*) { Chosen.push_back(F.ItemIndex()); };
  // Posted, not sent: all of them wait in the queue until the loop runs.
  auto Post = [](TListBox& L, QEvent::Type T, TPoint At) {
    auto* View = static_cast<QAbstractItemView*>(L.Widget())->viewport();
    const QPointF P = QPointF(View->mapFrom(L.Widget(), QPoint(At.X, At.Y)));
    QCoreApplication::postEvent(View, new QMouseEvent(T, P, View->mapToGlobal(P), Qt::LeftButton,
                                                      T == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                                                      Qt::NoModifier));
  };
  const TRect Dir_Row = D.ItemRect(Sub1);
  const TPoint On_Dir(Dir_Row.Left + 5, Dir_Row.Top + Dir_Row.Height() / 2);
  // The file list's first row, where the file will be: the list is empty until then.
  const TPoint On_File(5, F.ItemHeight() / 2 + 2);
  for (QEvent::Type T : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                         QEvent::MouseButtonRelease})
    Post(D, T, On_Dir);
  Post(F, QEvent::MouseButtonPress, On_File);
  Post(F, QEvent::MouseButtonRelease, On_File);
  QCoreApplication::processEvents();
  EXPECT_EQ(D.Directory(), Root + "/Sub1");
  EXPECT_EQ(F.Directory(), Root + "/Sub1");
  EXPECT_EQ(F.ItemIndex(), 0);
  EXPECT_EQ(F.FileName(), Root + "/Sub1/flow.dat");
  EXPECT_EQ(Chosen, std::vector<int>{0});
}

TEST_F(FileLists, DrivesAreRootAndHome) {
  const String Home = NormalizeDirectory(QDir::homePath().toStdString());
  EXPECT_EQ(DriveRoots().front(), "/");
  EXPECT_EQ(DriveOf("/usr/lib"), "/");
  EXPECT_EQ(DriveOf(Root), Root.rfind(Home + "/", 0) == 0 ? Home : "/");
  if (Home != "/") {
    EXPECT_EQ(DriveRoots().back(), Home);
    EXPECT_EQ(DriveOf(Home + "/data"), Home);
    EXPECT_EQ(DriveOf(Home + "x"), "/");  // a sibling with the same prefix is not in the home
  }
  TDriveComboBox C;
  TDirectoryListBox D;
  C.SetDirList(&D);
  C.SetDrive(Root);
  EXPECT_EQ(C.Drive(), DriveOf(Root));
  EXPECT_EQ(D.Directory(), DriveOf(Root));
  EXPECT_EQ(D.ItemIndex(), 0);
  EXPECT_EQ(NormalizeDirectory("/tmp\\x/../y/"), "/tmp/y");
}
