// Drive, directory, file and filter lists.
#include "platform/vcl/FileCtrl.h"
#include "platform/win/Paths.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyle>

namespace {

// Q reads the bytes as UTF-8 and S writes UTF-8 back, so bytes that are not valid UTF-8 come back
// as replacement characters after a round trip.
QString Q(const String& S) { return QString::fromUtf8(S.data(), static_cast<int>(S.size())); }
String S(const QString& Q) { return Q.toUtf8().toStdString(); }

// Wildcard match of one mask, * and ?, without case.
bool MatchOne(const QString& Name, const QString& Mask) {
  // These masks match every name, including names with no dot, which the loop below would reject
  // for "*.*".
  if (Mask == "*.*" || Mask == "*") return true;
  const QString N = Name.toCaseFolded(), M = Mask.toCaseFolded();
  // Wildcard matching with backtracking: StarM is the last star seen in the mask and StarN the
  // name position it was tried from. On a mismatch the star takes one more character. For example,
  // "ab.txt" against "*.txt": '.' fails at 'a' and then at 'b', and the star has taken "ab" when
  // the '.' matches and "txt" follows.
  int n = 0, m = 0, StarM = -1, StarN = 0;
  while (n < N.size()) {
    if (m < M.size() && (M[m] == '?' || M[m] == N[n])) {
      ++n;
      ++m;
    } else if (m < M.size() && M[m] == '*') {
      StarM = m++;
      StarN = n;
    } else if (StarM >= 0) {
      m = StarM + 1;
      n = ++StarN;
    } else {
      return false;
    }
  }
  while (m < M.size() && M[m] == '*') ++m;
  // The mask must be used up, so "?" against an empty name fails.
  return m == M.size();
}

// Joining onto the root gives no double slash: "/" and "usr" give "/usr", while "/home" and "x"
// give "/home/x".
String JoinPath(const String& Dir, const String& Name) { return Dir == "/" ? "/" + Name : Dir + "/" + Name; }

}  // namespace

// Masks are split at semicolons, empty pieces are skipped and each is trimmed, so "*.txt; *.log"
// matches "A.LOG". An empty Masks string matches nothing.
bool MatchesMask(const String& FileName, const String& Masks) {
  for (const QString& M : Q(Masks).split(';', Qt::SkipEmptyParts))
    if (MatchOne(Q(FileName), M.trimmed())) return true;
  return false;
}

// The root "/" always comes first. The home directory is added as a second entry unless it is the
// root itself.
std::vector<String> DriveRoots() {
  std::vector<String> R{"/"};
  const String Home = NormalizeDirectory(S(QDir::homePath()));
  if (Home != "/") R.push_back(Home);
  return R;
}

// The result is the home root when the path is that directory or lies below it, else "/". The
// trailing slash in the prefix test stops "/home/u2" from counting as inside "/home/u".
String DriveOf(const String& Path) {
  const String P = NormalizeDirectory(Path);
  String Best = "/";
  for (const String& R : DriveRoots())
    if (R != "/" && (P == R || P.rfind(R + "/", 0) == 0)) Best = R;
  return Best;
}

// An empty path means the current directory. The result is absolute, with "." and ".." resolved
// and extra slashes removed, so "a\..\b" relative to "/tmp" gives "/tmp/b".
String NormalizeDirectory(const String& Path) {
  QString P = Q(Path);
  P.replace('\\', '/');
  if (P.isEmpty()) P = QDir::currentPath();
  P = QDir::cleanPath(QDir(P).absolutePath());
  return S(P);
}

// ---------------------------------------------------------------- TDriveComboBox

namespace {
// A combo box made at run time starts at its natural height (a control starts empty).
void Natural_Height(TComboBox* C) {
  // Only a height not yet set (zero or less) is replaced by the widget's size hint.
  if (C->Widget() && C->Height() <= 0) C->SetHeight(C->Widget()->sizeHint().height());
}
}  // namespace

TDriveComboBox::TDriveComboBox(TComponent* AOwner) : TComboBox(AOwner) {
  Natural_Height(this);
  SetStyle(csDropDownList);
  // The first item, and the one selected, is "/".
  Items()->SetList(DriveRoots());
  TComboBox::SetItemIndex(0);
}
// The operator's choice moves the directory list before OnChange runs.
void TDriveComboBox::Change() {
  // The directory list moves before TComboBox::Change runs, so an OnChange handler already sees
  // the new directory.
  if (TDirectoryListBox* L = DirList()) L->SetDirectory(Drive());
  TComboBox::Change();
}
// With no selection the first root is used.
String TDriveComboBox::Drive() const { return GetItemPath(ItemIndex() < 0 ? 0 : ItemIndex()); }
void TDriveComboBox::SetDrive(const String& Path) {
  // The root is looked up by exact item text. When none matches, the selection stays, yet the
  // directory list is still moved to Drive().
  const String Root = DriveOf(Path);
  for (int i = 0; i < Items()->Count(); ++i)
    if (Items()->Strings(i) == Root) TComboBox::SetItemIndex(i);
  if (TDirectoryListBox* L = DirList()) L->SetDirectory(Drive());
}
String TDriveComboBox::GetItemPath(int I) const {
  auto* Self = const_cast<TDriveComboBox*>(this);
  // An index out of range gives an empty string.
  return I >= 0 && I < Self->Items()->Count() ? Self->Items()->Strings(I) : String();
}
void TDriveComboBox::SetDirList(TDirectoryListBox* L) {
  FDirList = L;
  // DirList hands out the list only while this stored widget is non-null. Linking moves the list
  // to the current drive at once.
  FDirListWidget = L ? L->Widget() : nullptr;
  if (L) L->SetDirectory(Drive());
}
TDirectoryListBox* TDriveComboBox::DirList() const { return FDirListWidget ? FDirList : nullptr; }

// ---------------------------------------------------------------- TDirectoryListBox

TDirectoryListBox::TDirectoryListBox(TComponent* AOwner) : TListBox(AOwner) {
  // OnChange runs only when opening the double-clicked row moved the directory. A double click on
  // the current directory's own row fires nothing.
  QObject::connect(List(), &QListWidget::itemDoubleClicked, List(), [this](QListWidgetItem*) {
    const String Before = FDirectory;
    OpenCurrent();
    if (FDirectory != Before && OnChange) OnChange(this);
  });
  SetDirectory(S(QDir::currentPath()));
}
// When the normalised path is no existing directory, false is returned and nothing changes.
// Otherwise the rows are rebuilt and a linked file list follows.
bool TDirectoryListBox::SetDirectory(const String& Path) {
  const String P = NormalizeDirectory(Path);
  if (!QFileInfo(Q(P)).isDir()) return false;
  FDirectory = P;
  Read();
  if (TFileListBox* F = FileList()) F->SetDirectory(FDirectory);
  return true;
}
// The rows are built as the drive root at level 0, then each folder on the way down at one level
// deeper, then the subfolders one level below the current directory. For "/home/u/a/b" under home
// root "/home/u", this gives "/home/u" at level 0, "a" at 1 and "b" at 2, with subfolders at 3.
void TDirectoryListBox::Read() {
  FPaths.clear();
  FLevels.clear();
  std::vector<String> Names;
  const String Root = DriveOf(FDirectory);
  FPaths.push_back(Root);
  FLevels.push_back(0);
  Names.push_back(Root);
  if (FDirectory != Root) {
    // Rest is the path below the root without its leading slash: root "/" cuts one character,
    // other roots cut their length plus one.
    const String Rest = FDirectory.substr(Root == "/" ? 1 : Root.size() + 1);
    String Path = Root;
    for (const QString& Part : Q(Rest).split('/', Qt::SkipEmptyParts)) {
      Path = JoinPath(Path, S(Part));
      FPaths.push_back(Path);
      // The level equals the row's index, since each folder on the path sits one deeper than the
      // row above it.
      FLevels.push_back(static_cast<int>(FLevels.size()));
      Names.push_back(S(Part));
    }
  }
  // The current directory is the last row on the path; FCurrentRow marks it.
  FCurrentRow = static_cast<int>(FPaths.size()) - 1;
  const int Sub = FCurrentRow + 1;
  // Only what is a folder once its links are followed: a link to a device, a FIFO or
  // nowhere is not one. Hidden folders stay hidden; names keep their bytes.
  std::vector<String> Dirs;
  // Names starting with a dot are left out.
  for (const String& N : ListDirectory(FDirectory, true))
    if (N[0] != '.') Dirs.push_back(N);
  // The sort ignores case; names that compare equal that way are ordered by their bytes, so the
  // order is total.
  std::sort(Dirs.begin(), Dirs.end(), [](const String& A, const String& B) {
    const int C = Q(A).compare(Q(B), Qt::CaseInsensitive);
    return C != 0 ? C < 0 : A < B;
  });
  for (const String& D : Dirs) {
    FPaths.push_back(JoinPath(FDirectory, D));
    FLevels.push_back(Sub);
    // The shown text has replacement characters where the bytes are not UTF-8, while FPaths keeps
    // D unchanged.
    Names.push_back(S(Q(D)));  // shown in UTF-8, opened by its bytes
  }
  Items()->SetList(Names);
  SetItemIndex(FCurrentRow);
}
void TDirectoryListBox::RowsChanged() {
  TListBox::RowsChanged();
  QListWidget* L = List();
  if (!L) return;
  // The blocker keeps the list from emitting signals while its texts and icons are rewritten.
  const QSignalBlocker B(L);
  const QIcon Open = L->style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon Closed = L->style()->standardIcon(QStyle::SP_DirIcon);
  // Each row is indented by two spaces per level. Rows up to the current directory get the
  // open-folder icon and subfolders the closed one.
  for (int i = 0; i < L->count() && i < static_cast<int>(FLevels.size()); ++i) {
    QListWidgetItem* It = L->item(i);
    It->setText(QString(2 * FLevels[static_cast<std::size_t>(i)], ' ') + It->text());
    It->setIcon(i <= FCurrentRow ? Open : Closed);
  }
}
String TDirectoryListBox::GetItemPath(int I) const {
  return I >= 0 && I < static_cast<int>(FPaths.size()) ? FPaths[static_cast<std::size_t>(I)] : String();
}
int TDirectoryListBox::Level(int I) const {
  // -1 for an index out of range.
  return I >= 0 && I < static_cast<int>(FLevels.size()) ? FLevels[static_cast<std::size_t>(I)] : -1;
}
void TDirectoryListBox::OpenCurrent() {
  const String P = GetItemPath(ItemIndex());
  // With no selection the path is empty and nothing changes.
  if (!P.empty()) SetDirectory(P);
}
void TDirectoryListBox::Update() {
  // If the directory has vanished, its drive root is read instead.
  if (!QFileInfo(Q(FDirectory)).isDir()) FDirectory = DriveOf(FDirectory);
  Read();
  if (TFileListBox* F = FileList()) F->SetDirectory(FDirectory);
  TListBox::Update();
}
void TDirectoryListBox::SetFileList(TFileListBox* L) {
  FFileList = L;
  // FileList hands out the list only while this stored widget is non-null. Linking moves the list
  // to this directory at once.
  FFileListWidget = L ? L->Widget() : nullptr;
  if (L) L->SetDirectory(FDirectory);
}
TFileListBox* TDirectoryListBox::FileList() const { return FFileListWidget ? FFileList : nullptr; }

// ---------------------------------------------------------------- TFileListBox

TFileListBox::TFileListBox(TComponent* AOwner) : TListBox(AOwner) { SetDirectory(S(QDir::currentPath())); }

bool TFileListBox::SetDirectory(const String& Path) {
  const String P = NormalizeDirectory(Path);
  // When the normalised path is no existing directory, false is returned and the list stays as it
  // was.
  if (!QFileInfo(Q(P)).isDir()) return false;
  FDirectory = P;
  Read();
  return true;
}
void TFileListBox::SetMask(const String& M) {
  // An empty mask becomes "*.*", which lists every file whose name does not start with a dot.
  FMask = M.empty() ? "*.*" : M;
  Read();
}
void TFileListBox::SetShowGlyphs(bool G) {
  FShowGlyphs = G;
  // Only the icons are redone; the files are not read again.
  RowsChanged();
}
void TFileListBox::Read() {
  // Listed from the disk's own bytes: a name that is not valid UTF-8 is shown with a
  // replacement character and kept as it is for opening.
  struct TRow {
    QString Shown;
    String Name;
  };
  std::vector<TRow> Rows;
  // The mask is tested on the UTF-8 reading of the raw name.
  for (const String& N : ListDirectory(FDirectory, false))
    if (N[0] != '.' && MatchesMask(N, FMask)) Rows.push_back({Q(N), N});  // hidden files stay hidden
  // The order is the one the directory list uses: case-insensitive, with ties broken by the raw
  // bytes.
  std::sort(Rows.begin(), Rows.end(), [](const TRow& A, const TRow& B) {
    const int C = A.Shown.compare(B.Shown, Qt::CaseInsensitive);
    return C != 0 ? C < 0 : A.Name < B.Name;
  });
  std::vector<String> Shown;
  FNames.clear();
  for (const TRow& R : Rows) {
    Shown.push_back(S(R.Shown));
    FNames.push_back(R.Name);
  }
  Items()->SetList(Shown);
  // Every read clears the selection; Update selects the kept file again.
  SetItemIndex(-1);
}
void TFileListBox::RowsChanged() {
  TListBox::RowsChanged();
  QListWidget* L = List();
  if (!L) return;
  const QSignalBlocker B(L);
  // With glyphs off, every row's icon is cleared with an empty QIcon.
  const QIcon Icon = FShowGlyphs ? L->style()->standardIcon(QStyle::SP_FileIcon) : QIcon();
  for (int i = 0; i < L->count(); ++i) L->item(i)->setIcon(Icon);
}
void TFileListBox::OperatorSelected() {
  TListBox::OperatorSelected();
  // OnChange follows the base list's own handling of the choice.
  if (OnChange) OnChange(this);
}
// This is the full path of the selected file, empty with no selection.
String TFileListBox::FileName() const { return GetItemPath(ItemIndex()); }
void TFileListBox::SetFileName(const String& Name) {
  // The name's own bytes are kept: it may be no valid UTF-8.
  String N = Name;
  std::replace(N.begin(), N.end(), '\\', '/');
  // A name with a directory part moves the list there first. If that directory does not exist, the
  // selection is cleared and nothing else happens.
  if (const std::size_t Slash = N.find_last_of('/'); Slash != String::npos) {
    // A slash at the start means the root, so "/x" moves to "/".
    const String Dir = NormalizeDirectory(Slash == 0 ? String("/") : N.substr(0, Slash));
    if (Dir != FDirectory && !SetDirectory(Dir)) {
      SetItemIndex(-1);
      return;
    }
    N = N.substr(Slash + 1);
  }
  int Found = -1;
  // The raw bytes are matched first.
  for (int i = 0; i < static_cast<int>(FNames.size()) && Found < 0; ++i)
    if (FNames[static_cast<std::size_t>(i)] == N) Found = i;
  // As a fallback the name's shown form is matched, so a name typed with replacement characters
  // still finds its row; otherwise -1 clears the selection.
  if (Found < 0) Found = Items()->IndexOf(S(Q(N)));
  SetItemIndex(Found);
}
String TFileListBox::GetItemPath(int I) const {
  // The index must lie within both the shown rows and the kept names, else the path is empty.
  return I >= 0 && I < Count() && I < static_cast<int>(FNames.size())
             ? JoinPath(FDirectory, FNames[static_cast<std::size_t>(I)])
             : String();
}
void TFileListBox::Update() {
  // The selected path is kept before Read clears the selection, and it is selected again if the
  // file is still there.
  const String Keep = FileName();
  Read();
  if (!Keep.empty()) SetFileName(Keep);
  TListBox::Update();
}

// ---------------------------------------------------------------- TFilterComboBox

TFilterComboBox::TFilterComboBox(TComponent* AOwner) : TComboBox(AOwner) {
  Natural_Height(this);
  SetStyle(csDropDownList);
  // The filter holds name and mask pairs separated by '|'; the default is a single pair.
  SetFilter("All files (*.*)|*.*");
}
void TFilterComboBox::Change() {
  Apply();
  TComboBox::Change();
}
void TFilterComboBox::SetFilter(const String& F) {
  FFilter = F;
  FMasks.clear();
  std::vector<String> Names;
  const QStringList Parts = Q(F).split('|');
  // Parts are taken in pairs, and a trailing name without a mask is dropped. "Text
  // (*.txt)|*.txt|All|*.*" gives two items with masks "*.txt" and "*.*". Masks are trimmed, names
  // are not.
  for (int i = 0; i + 1 < Parts.size(); i += 2) {
    Names.push_back(S(Parts[i]));
    FMasks.push_back(S(Parts[i + 1].trimmed()));
  }
  Items()->SetList(Names);
  // This call resolves to TFilterComboBox::SetItemIndex, so the first filter also reaches a linked
  // file list.
  SetItemIndex(Names.empty() ? -1 : 0);
}
String TFilterComboBox::Mask() const {
  const String M = GetItemPath(ItemIndex());
  // No selection or an empty mask gives "*.*".
  return M.empty() ? "*.*" : M;
}
String TFilterComboBox::GetItemPath(int I) const {
  return I >= 0 && I < static_cast<int>(FMasks.size()) ? FMasks[static_cast<std::size_t>(I)] : String();
}
void TFilterComboBox::SetItemIndex(int I) {
  TComboBox::SetItemIndex(I);
  // A choice made from code also sets the linked file list's mask.
  Apply();
}
void TFilterComboBox::SetFileList(TFileListBox* L) {
  FFileList = L;
  FFileListWidget = L ? L->Widget() : nullptr;
  Apply();
}
TFileListBox* TFilterComboBox::FileList() const { return FFileListWidget ? FFileList : nullptr; }
void TFilterComboBox::Apply() {
  // Nothing happens while no file list is linked.
  if (TFileListBox* L = FileList()) L->SetMask(Mask());
}

// ---------------------------------------------------------------- registration

#include "platform/vcl/FormLoader.h"

// Each class is registered by name with a factory, then published under its base class with its
// own properties. ItemIndex is published again for the filter box so that a loaded value goes
// through its SetItemIndex and reaches the file list. ShowGlyphs treats any nonzero value as true.
void RegisterFileControls() {
  RegisterControlClass("TDriveComboBox", [](TComponent* O) -> TControl* { return new TDriveComboBox(O); });
  TPublish<TDriveComboBox>("TDriveComboBox", "TComboBox");

  RegisterControlClass("TDirectoryListBox", [](TComponent* O) -> TControl* { return new TDirectoryListBox(O); });
  TPublish<TDirectoryListBox>("TDirectoryListBox", "TListBox")
      .Text("Directory", [](TDirectoryListBox& c) { return c.Directory(); },
            [](TDirectoryListBox& c, const String& v) { c.SetDirectory(v); })
      .Event("OnChange", &TDirectoryListBox::OnChange);

  RegisterControlClass("TFileListBox", [](TComponent* O) -> TControl* { return new TFileListBox(O); });
  TPublish<TFileListBox>("TFileListBox", "TListBox")
      .Text("Directory", [](TFileListBox& c) { return c.Directory(); }, [](TFileListBox& c, const String& v) { c.SetDirectory(v); })
      .Text("Mask", [](TFileListBox& c) { return c.Mask(); }, [](TFileListBox& c, const String& v) { c.SetMask(v); })
      .Boolean("ShowGlyphs", [](TFileListBox& c) { return c.ShowGlyphs(); }, [](TFileListBox& c, Int64 v) { c.SetShowGlyphs(v != 0); })
      .Event("OnChange", &TFileListBox::OnChange);

  RegisterControlClass("TFilterComboBox", [](TComponent* O) -> TControl* { return new TFilterComboBox(O); });
  TPublish<TFilterComboBox>("TFilterComboBox", "TComboBox")
      .Text("Filter", [](TFilterComboBox& c) { return c.Filter(); }, [](TFilterComboBox& c, const String& v) { c.SetFilter(v); })
      .Integer("ItemIndex", [](TFilterComboBox& c) { return c.ItemIndex(); },
               [](TFilterComboBox& c, Int64 v) { c.SetItemIndex(static_cast<int>(v)); });
}
