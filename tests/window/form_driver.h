// Drives the operator window's controls by name as the operator would: a press on a
// two-state button (it toggles, then its handler runs), a value typed into a value
// button and confirmed with Enter, a label's text or a button's caption read back,
// an edit box filled, the store panel accepted. Window test fixtures
// derive from it and set Form.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "files/File_Browse.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Value_Button.h"
#include "platform/text/SysUtils.h"
#include "platform/vcl/FileCtrl.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"
#include "window/orva_main.h"

template <class TWindow>
struct TForm_Driver_Of {
  TWindow* Form = nullptr;

  template <class T = TControl>
  T* Get(const String& Name) {
    auto* C = dynamic_cast<T*>(Form->FindComponent(Name));
    EXPECT_NE(C, nullptr) << Name;
    return C;
  }
  TNy_Button* Btn(const String& Name) { return Get<TNy_Button>(Name); }
  TNy_Value_Button* Val(const String& Name) { return Get<TNy_Value_Button>(Name); }
  String Text(const String& Label) {
    auto* L = dynamic_cast<TLabel*>(Form->FindComponent(Label));
    return L ? L->Caption() : String();
  }
  String Caption(const String& Name) {
    TNy_Button* B = Btn(Name);
    return B ? B->Caption() : String();
  }
  void Set_Edit(const String& Name, const String& Value) {
    auto* E = Get<TEdit>(Name);
    ASSERT_NE(E, nullptr);
    E->SetText(Value);
  }
  // The operator's choice of Name in Folder in the open file panel: the folder shown,
  // the file selected and its preview run as a click runs it (the preview shows
  // "Accept" for a file it can read).
  void Pick_File(const String& Folder, const String& Name) {
    auto* Files = dynamic_cast<TFileListBox*>(Form->FindComponent("Files_List"));
    ASSERT_NE(Files, nullptr) << "no file list";
    Files->SetDirectory(Folder);
    Files->SetFileName(Folder + "/" + Name);
    ASSERT_GE(Files->ItemIndex(), 0) << Name << " is not listed in " << Folder;
    File_Browse::Files_List_Change(Files);
  }
  // The operator's click: a press and a release of the left button in the middle of
  // the control, delivered to its widget (a disabled control takes none).
  void Click(const String& Name) {
    auto* C = dynamic_cast<TControl*>(Form->FindComponent(Name));
    ASSERT_NE(C, nullptr) << Name;
    QWidget* W = C->Widget();
    ASSERT_NE(W, nullptr) << Name;
    const QPointF At = QRectF(W->rect()).center();
    for (QEvent::Type T : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent E(T, At, W->mapToGlobal(At), Qt::LeftButton,
                    T == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(W, &E);
    }
  }
  // The pointer onto a menu button: the menu opens.
  void Open_Menu(const String& Menu_Button) {
    auto* B = dynamic_cast<TControl*>(Form->FindComponent(Menu_Button));
    ASSERT_NE(B, nullptr) << Menu_Button;
    const TPoint O = B->ClientOrigin();
    SetCursorPos(O.X + B->Width() / 2, O.Y + B->Height() / 2);
    B->MouseEnter();
  }
  // A menu opened, then a click on one of its entries.
  void Menu(const String& Menu_Button, const String& Entry) {
    Open_Menu(Menu_Button);
    auto* E = dynamic_cast<TControl*>(Form->FindComponent(Entry));
    EXPECT_TRUE(E != nullptr && E->Visible()) << Entry;
    Click(Entry);
  }
  // The store panel accepted with this directory and name.
  void Store_As(const String& Directory, const String& Base) {
    Set_Edit("Edit_Write_Dir_2", Directory);
    Set_Edit("Edit_Filename_Save", Base);
    Press("Btn_Pnl_Store_Accept");
  }
  // The store panel accepted with the value and statistics exports chosen as well.
  void Store_With_Exports(const String& Directory, const String& Base) {
    Press_To("Btn_Ascii_Record_All", true);
    Press_To("Btn_Ascii_Record_Statistic", true);
    Store_As(Directory, Base);
  }
  void Press(const String& Name) {
    TNy_Button* B = Btn(Name);
    ASSERT_NE(B, nullptr);
    B->SetDisabled(false);
    B->MouseDown(mbLeft, 0, 2, 2);
  }
  // A press that leaves the button in the state wanted.
  void Press_To(const String& Name, bool On) {
    Btn(Name)->SetStatus(On ? Btn_Off : Btn_On);
    Press(Name);
  }
  void Type(const String& Name, double V) {
    TNy_Value_Button* B = Val(Name);
    ASSERT_NE(B, nullptr);
    B->SetDisabled(false);
    B->Num()->SetText(FloatToStr(V));
    Word Key = VK_RETURN;
    B->Num_Key_Pressed(B->Num(), Key, {});
  }
};

using TForm_Driver = TForm_Driver_Of<TMain_Scr>;
