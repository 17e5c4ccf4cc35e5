// Standard controls over Qt widgets: label, edit box, memo, combo box, list box, image.
//
// Writing a property from code (Text, ItemIndex, Items, Lines) never fires the
// control's change event: Qt's signals are blocked while code writes. Only the
// operator's input fires OnChange / OnClick.
#pragma once

#include <QImage>
#include <functional>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QComboBox;
class QListWidget;

using TBorderStyle = TFormBorderStyle;  // bsNone or bsSingle for the standard controls
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A list of strings; every index is checked (std::out_of_range).
class TStringList {
 public:
  TStringList() = default;
  TStringList(const TStringList& O) : FItems(O.FItems) {}
  TStringList& operator=(const TStringList& O) { SetList(O.FItems); return *this; }
  virtual ~TStringList() = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  String Strings(int i) const;
  void SetStrings(int i, const String& S);
  String operator[](int i) const { return Strings(i); }
  int Add(const String& S);  // index of the new string
  void Insert(int i, const String& S);
  void Delete(int i);
  void Clear();
  int IndexOf(const String& S) const;  // without case; -1 when absent
  void Assign(const TStringList& O) { SetList(O.FItems); }
  void AddStrings(const TStringList& O);
  // Every string followed by a line break; setting splits at "\n" (a "\r" before it is dropped).
  String Text() const;
  void SetText(const String& T);
  const std::vector<String>& List() const { return FItems; }
  void SetList(std::vector<String> L);
  void BeginUpdate() { ++FUpdating; }
  void EndUpdate();

  // Called after every change (the owning control mirrors the list).
  std::function<void()> OnChange;

 private:
  void Changed();
  void Check(int i, int Limit) const;
  std::vector<String> FItems;
  int FUpdating = 0;
  bool FPending = false;
};
using TStrings = TStringList;

// Common to the standard widgets: colour and font applied through the widget's palette.
class TStdControl : public TWinControl {
 public:
  explicit TStdControl(TComponent* AOwner = nullptr);
  ~TStdControl() override;
  String ClassName() const override { return "TStdControl"; }
  void SetColor(TColor C) override;
  void FontChanged() override;

 protected:
  // Applies Color() (unless transparent) and the font to the widget.
  virtual void ApplyLook();
  bool FTransparentLook = false;
};

// A label paints no focus and takes no keys: a plain control.
class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* AOwner = nullptr);
  String ClassName() const override { return "TLabel"; }

  ~TLabel() override;
  String Caption() const { return FCaption; }
  void SetCaption(const String& C);
  // The caption for a read-out written faster than the screen shows it: Caption()
  // returns it at once, the label takes it (text, size, repaint) at the next display
  // tick, at most once a tick; after a burst it shows the last caption written.
  void SetCaptionPaced(const String& C);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment A);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout L);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool A);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool W);
  // Transparent: no background at all. ParentColor: the parent's colour shows (set
  // to False by writing Color). Either way the label then paints no background.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool T);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool P);
  void SetColor(TColor C) override;
  void FontChanged() override;

 private:
  QLabel* Label() const;
  void ApplyText();
  void AdjustSize();
  friend struct TLabelPacer;
  void ShowCaption();
  bool FCaptionPending = false;
  String FCaption;
  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
  bool FAutoSize = true;
  bool FWordWrap = false;
  bool FTransparent = false;
  bool FParentColor = true;
};

class TEdit : public TStdControl {
 public:
  explicit TEdit(TComponent* AOwner = nullptr);
  String ClassName() const override { return "TEdit"; }

  String Text() const;
  void SetText(const String& T);
  void Clear() { SetText(""); }
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int M);  // 0: no limit
  bool ReadOnly() const;
  void SetReadOnly(bool R);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle B);
  char PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char C);
  // The desktop's own right-click menu of the edit (cut, copy, paste...); on by default.
  void SetStandardPopup(bool On);
  void SelectAll();
  // The whole text selected whenever the edit takes the focus, however it takes it
  // (a click into it, Tab, code): typing then replaces the text. A click that gives
  // the focus keeps the whole text selected unless it drags a selection of its own.
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool A) { FAutoSelect = A; }
  int SelStart() const;
  void SetSelStart(int S);
  int SelLength() const;
  void SetSelLength(int L);
  String SelText() const;

  TNotifyEvent OnChange;  // operator input only
  // The focus went from the edit to another control (Tab, a click elsewhere, code);
  // not fired when the window loses the activation or a pop-up menu opens, after
  // which the focus comes back to the edit.
  TNotifyEvent OnFocusLeft;

 private:
  QLineEdit* Edit() const;
  int FMaxLength = 0;
  TBorderStyle FBorderStyle = bsSingle;
  char FPasswordChar = 0;
  bool FAutoSelect = false;
  bool FClickFocus = false;  // the focus came with a button press not yet released
  friend class TEditAutoSelect;
};

class TMemo : public TStdControl {
 public:
  explicit TMemo(TComponent* AOwner = nullptr);
  String ClassName() const override { return "TMemo"; }

  TStringList* Lines() { return &FLines; }
  void SetLines(const std::vector<String>& L) { FLines.SetList(L); }
  String Text() const;
  void SetText(const String& T);
  void Clear() { FLines.Clear(); }
  bool ReadOnly() const;
  void SetReadOnly(bool R);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool W);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle S);

  TNotifyEvent OnChange;  // operator input only

 private:
  QPlainTextEdit* Memo() const;
  void LinesChanged();
  void OperatorEdited();
  TStringList FLines;
  bool FWordWrap = true;
  TScrollStyle FScrollBars = ssNone;
  bool FSyncing = false;
};

class TComboBox : public TStdControl {
 public:
  explicit TComboBox(TComponent* AOwner = nullptr);
  ~TComboBox() override;
  String ClassName() const override { return "TComboBox"; }

  TStringList* Items() { return &FItems; }
  void SetItems(const std::vector<String>& L) { FItems.SetList(L); }
  int ItemIndex() const;
  void SetItemIndex(int I);  // -1 clears; out of range is ignored
  // Drop-down list: the chosen item's text; writing selects the item of that text.
  String Text() const;
  void SetText(const String& T);
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle S);
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int N);
  bool DroppedDown() const { return FDropped; }
  void SetDroppedDown(bool D);

  TNotifyEvent OnChange;    // operator choice or typing only
  TNotifyEvent OnDropDown;  // before the list opens
  TNotifyEvent OnCloseUp;   // after it closes

  // From the widget.
  void DropDown();
  void CloseUp();

 protected:
  QComboBox* Combo() const;
  // The operator chose an item or typed: fires OnChange (derived lists link first).
  virtual void Change();

 private:
  void ItemsChanged();
  TStringList FItems;
  TComboBoxStyle FStyle = csDropDown;
  int FDropDownCount = 8;
  bool FDropped = false;
};

class TListBox : public TStdControl {
 public:
  explicit TListBox(TComponent* AOwner = nullptr);
  String ClassName() const override { return "TListBox"; }

  TStringList* Items() { return &FItems; }
  void SetItems(const std::vector<String>& L) { FItems.SetList(L); }
  int Count() const { return FItems.Count(); }
  int ItemIndex() const;
  void SetItemIndex(int I);  // -1 clears; out of range is ignored
  int TopIndex() const;
  int ItemHeight() const;
  // Row rectangle of item I in the list's own coordinates (empty when out of range).
  TRect ItemRect(int I) const;
  // The item at a point of the list, -1 when none.
  int ItemAtPos(TPoint P) const;

  // OnClick (inherited) fires when the operator clicks an item or moves the selection
  // with the keyboard; never when code writes ItemIndex.

 protected:
  QListWidget* List() const;
  // Rebuilds the rows from the items; derived lists set icons or indentation.
  virtual void RowsChanged();
  virtual void OperatorSelected();
  TStringList FItems;
};

// Picture file: BMP/PNG through Qt, JPEG through libjpeg. A null image when unreadable.
QImage LoadPictureFile(const String& FileName);

// A picture read from a file or set from an image.
class TPicture {
 public:
  bool LoadFromFile(const String& FileName);  // false (and empty) when unreadable
  const QImage& Image() const { return FImage; }
  void SetImage(const QImage& I);
  int Width() const { return FImage.width(); }
  int Height() const { return FImage.height(); }
  bool Empty() const { return FImage.isNull(); }
  void Assign(const TPicture& O) { SetImage(O.FImage); }
  std::function<void()> OnChange;

 private:
  QImage FImage;
};

class TImage : public TControl {
 public:
  explicit TImage(TComponent* AOwner = nullptr);
  ~TImage() override;
  String ClassName() const override { return "TImage"; }

  TPicture* Picture() { return &FPicture; }
  bool Stretch() const { return FStretch; }
  void SetStretch(bool S);
  bool Center() const { return FCenter; }
  void SetCenter(bool C);
  bool Proportional() const { return FProportional; }
  void SetProportional(bool P);
  // Transparent: a picture without alpha leaves out the pixels of its bottom-left colour.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool T);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool A);

  // Where and how the picture lands in the control (for painting and tests).
  TRect DestRect() const;
  // The picture as painted (transparency applied).
  const QImage& Shown() const { return FShown; }

 private:
  void PictureChanged();
  TPicture FPicture;
  QImage FShown;
  bool FStretch = false;
  bool FCenter = false;
  bool FProportional = false;
  bool FTransparent = false;
  bool FAutoSize = false;
};

// Helpers shared by the standard and file controls.
namespace StdCtrlsDetail {
// Widget colour roles (background/base and text) from TColor values.
void ApplyColors(QWidget* W, TColor Background, TColor Text, bool PaintBackground);
}  // namespace StdCtrlsDetail

void RegisterStdControls();
