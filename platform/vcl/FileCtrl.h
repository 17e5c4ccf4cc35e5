// Drive, directory, file and filter lists for choosing files.
//
// On Linux the "drives" are the file-system root "/" and the user's home directory;
// the drive of a path is the home when the path lies in it, else the root. Paths use
// '/' and no final separator (except the root "/"). File masks ("*.bdd", "*.bdd;*.cdp",
// "*.*") match without case. The lists are linked as the system links them: the drive
// box drives the directory list, which drives the file list; the filter box sets the
// file list's mask. Links follow code writes too; change events fire only on the
// operator's input.
#pragma once

#include <QPointer>
#include <vector>

#include "platform/vcl/StdCtrls.h"

// True when the file name matches one of the ';'-separated masks (* and ?, no case).
// "*.*" matches every name, with or without a dot.
bool MatchesMask(const String& FileName, const String& Masks);
// The drives: "/" and the home directory (once when the home is "/").
std::vector<String> DriveRoots();
// The drive that holds Path.
String DriveOf(const String& Path);
// Absolute, cleaned path with '/' (backslashes taken as separators), no final separator.
String NormalizeDirectory(const String& Path);

class TDirectoryListBox;
class TFileListBox;

class TDriveComboBox : public TComboBox {
 public:
  explicit TDriveComboBox(TComponent* AOwner = nullptr);
  String ClassName() const override { return "TDriveComboBox"; }

  String Drive() const;  // the chosen drive's root
  // Selects the drive holding Path (a root or any path); the linked directory list
  // moves to that drive's root.
  void SetDrive(const String& Path);
  String GetItemPath(int I) const;  // root of drive I, empty out of range
  void SetDirList(TDirectoryListBox* L);
  TDirectoryListBox* DirList() const;

 protected:
  void Change() override;

 private:
  TDirectoryListBox* FDirList = nullptr;
  QPointer<QWidget> FDirListWidget;
};

class TDirectoryListBox : public TListBox {
 public:
  explicit TDirectoryListBox(TComponent* AOwner = nullptr);
  String ClassName() const override { return "TDirectoryListBox"; }

  String Directory() const { return FDirectory; }
  // Moves into Path when it is an existing directory (answers false and stays otherwise);
  // the linked file list follows.
  bool SetDirectory(const String& Path);
  String Drive() const { return DriveOf(FDirectory); }
  void SetDrive(const String& Root) { SetDirectory(Root); }
  // Rows: the drive root, every folder on the way to the directory (opened), then the
  // subfolders of the directory. The directory's own row is selected.
  String GetItemPath(int I) const;  // empty out of range
  int Level(int I) const;           // depth of row I below the drive root, -1 out of range
  void OpenCurrent();               // moves into the selected row's folder
  void Update() override;           // reads the folder again
  void SetFileList(TFileListBox* L);
  TFileListBox* FileList() const;

  TNotifyEvent OnChange;  // the operator opened another folder (double click)

 protected:
  void RowsChanged() override;

 private:
  void Read();
  String FDirectory;
  std::vector<String> FPaths;
  std::vector<int> FLevels;
  int FCurrentRow = 0;
  TFileListBox* FFileList = nullptr;
  QPointer<QWidget> FFileListWidget;
};

class TFileListBox : public TListBox {
 public:
  explicit TFileListBox(TComponent* AOwner = nullptr);
  String ClassName() const override { return "TFileListBox"; }

  String Directory() const { return FDirectory; }
  bool SetDirectory(const String& Path);
  String Mask() const { return FMask; }
  void SetMask(const String& M);
  bool ShowGlyphs() const { return FShowGlyphs; }
  void SetShowGlyphs(bool G);
  // Full path of the selected file, empty when none.
  String FileName() const;
  // Selects a file given by name or full path (without case); a path in another
  // directory moves the list there first. No such file: nothing selected.
  void SetFileName(const String& Name);
  String GetItemPath(int I) const;  // empty out of range
  void Update() override;

  TNotifyEvent OnChange;  // the operator selected another file

 protected:
  void RowsChanged() override;
  void OperatorSelected() override;

 private:
  void Read();
  String FDirectory;
  String FMask = "*.*";
  bool FShowGlyphs = false;
  // The rows' names as they are on disk (a name that is not valid UTF-8 is shown
  // with a replacement character but opened by its own bytes).
  std::vector<String> FNames;
};

class TFilterComboBox : public TComboBox {
 public:
  explicit TFilterComboBox(TComponent* AOwner = nullptr);
  String ClassName() const override { return "TFilterComboBox"; }

  // Pairs of a description and a mask separated by '|' ("Data files (*.BDD)|*.BDD"),
  // with or without a final '|'; an incomplete last pair is left out.
  String Filter() const { return FFilter; }
  void SetFilter(const String& F);
  String Mask() const;  // of the chosen pair; "*.*" when none
  String GetItemPath(int I) const;  // the mask of pair I, empty out of range
  void SetItemIndex(int I);         // also applies the mask to the file list
  void SetFileList(TFileListBox* L);
  TFileListBox* FileList() const;

 protected:
  void Change() override;

 private:
  void Apply();
  String FFilter;
  std::vector<String> FMasks;
  TFileListBox* FFileList = nullptr;
  QPointer<QWidget> FFileListWidget;
};

void RegisterFileControls();
