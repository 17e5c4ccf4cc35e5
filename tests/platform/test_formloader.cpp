// Form descriptions: the control tree they build, the handlers they bind, and the
// errors (with file and line) they give.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <cstdlib>

#include "offscreen_app.h"

#include "platform/vcl/FormLoader.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// The text exercises the parser's forms. A line starting with # and text after // are comments. A
// doubled quote inside a string gives one quote, so Caption is It's a test. 'New ' + 'Folder'
// joins into New Folder. A bracketed list may span lines. $ marks a hex colour.
const char* const Sample = R"(# A small form
object Frm_Test: TForm
  ClientWidth = 300
  ClientHeight = 200
  Caption = 'It''s a test'
  Color = clBlack
  OnCreate = FormCreate
  object Lbl_Drive: TLabel
    Left = 10
    Top = 12
    AutoSize = False
    Width = 80
    Height = 16
    Caption = 'Drive'
    Alignment = taRightJustify
    Color = $00704840
    Font.Color = clWhite
    Font.Height = -16
    Font.Style = [fsBold, fsItalic]
    OnClick = Lbl_DriveClick
  end
  object Lst_Dir: TListBox
    Left = 10
    Top = 40
    Width = 150
    Height = 120
    Items = ('C:\'
             'Data')
    ItemIndex = 1
    object Edt_Name: TEdit  // the in-place name editor lives in the list
      Left = 2
      Top = 3
      Width = 100
      Height = 21
      Text = 'New ' + 'Folder'
      MaxLength = 64
      Visible = False
      OnKeyPress = Edt_NameKeyPress
    end
  end
  object Combo_Power: TComboBox
    Left = 170
    Top = 40
    Width = 100
    Height = 21
    Style = csDropDownList
    Items.Strings = ('Low' 'Medium' 'High')
    ItemIndex = 2
    OnChange = Combo_PowerChange
  end
end
)";

class FormLoaderTest : public ::testing::Test {
 protected:
  // The app is made before any form builds widgets. Every handler the sample names must be
  // registered, even one that does nothing, or the load fails as unknown handler. Edt_NameKeyPress
  // is a TKeyPressEvent, which the error test uses as a handler that does not fit OnClick.
  void SetUp() override {
    Offscreen_App();
    B.RegisterHandler("FormCreate", TNotifyEvent([this](TObject*) { ++Created; }));
    B.RegisterHandler("Lbl_DriveClick", TNotifyEvent([this](TObject* S) { Clicked = S; }));
    B.RegisterHandler("Combo_PowerChange", TNotifyEvent([](TObject*) {}));
    B.RegisterHandler("Edt_NameKeyPress", TKeyPressEvent([](TObject*, char&) {}));
  }
  TFormBindings B;
  int Created = 0;
  TObject* Clicked = nullptr;
};

}  // namespace

TEST_F(FormLoaderTest, BuildsTheTreeAndBindsHandlers) {
  TForm F;
  TLabel* Lbl = nullptr;
  B.BindField("Lbl_Drive", Lbl);
  LoadFormFromText(&F, Sample, "test.form", ".", B);

  EXPECT_EQ(F.Name(), "Frm_Test");
  EXPECT_EQ(F.Caption(), "It's a test");
  EXPECT_EQ(F.ClientWidth(), 300);
  EXPECT_EQ(F.ClientHeight(), 200);
  EXPECT_EQ(F.Color(), clBlack);
  EXPECT_EQ(Created, 1);
  // The count of 4 covers the label, list, edit and combo. The edit counts although it sits inside
  // the list, and the form itself is not counted.
  EXPECT_EQ(F.ComponentCount(), 4);

  ASSERT_NE(Lbl, nullptr);
  // The lookup ignores case: lbl_drive finds Lbl_Drive.
  EXPECT_EQ(Lbl, F.FindComponent("lbl_drive"));
  EXPECT_EQ(Lbl->Parent(), &F);
  // Right = Left 10 + Width 80 = 90 and bottom = Top 12 + Height 16 = 28.
  EXPECT_EQ(Lbl->BoundsRect(), TRect(10, 12, 90, 28));
  EXPECT_EQ(Lbl->Caption(), "Drive");
  EXPECT_EQ(Lbl->Alignment(), taRightJustify);
  EXPECT_EQ(Lbl->Color(), 0x704840);
  EXPECT_EQ(Lbl->Font()->Color(), clWhite);
  EXPECT_EQ(Lbl->Font()->Height(), -16);
  EXPECT_EQ(Lbl->Font()->Style(), unsigned(fsBold | fsItalic));

  auto* Lst = dynamic_cast<TListBox*>(F.FindComponent("Lst_Dir"));
  ASSERT_NE(Lst, nullptr);
  EXPECT_EQ(Lst->Items()->List(), (std::vector<String>{"C:\\", "Data"}));
  EXPECT_EQ(Lst->ItemIndex(), 1);
  auto* Edt = dynamic_cast<TEdit*>(F.FindComponent("Edt_Name"));
  ASSERT_NE(Edt, nullptr);
  EXPECT_EQ(Edt->Parent(), Lst);
  EXPECT_EQ(Edt->Text(), "New Folder");
  EXPECT_EQ(Edt->MaxLength(), 64);
  EXPECT_FALSE(Edt->Visible());
  EXPECT_TRUE(static_cast<bool>(Edt->OnKeyPress));

  auto* Combo = dynamic_cast<TComboBox*>(F.FindComponent("Combo_Power"));
  ASSERT_NE(Combo, nullptr);
  EXPECT_EQ(Combo->Style(), csDropDownList);
  // ItemIndex 2 picks the third item, so the drop-down list shows High.
  EXPECT_EQ(Combo->Text(), "High");

  // A click of the operator on the label runs the bound handler with the label as sender.
  const QPointF At(5, 5);
  // A press and a release at (5,5), inside the label's 80 by 16 area, make the click. sendEvent
  // delivers both before returning, so Clicked can be checked right after.
  QMouseEvent Down(QEvent::MouseButtonPress, At, At, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Lbl->Widget(), &Down);
  QMouseEvent Up(QEvent::MouseButtonRelease, At, At, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Lbl->Widget(), &Up);
  EXPECT_EQ(Clicked, Lbl);
}

TEST_F(FormLoaderTest, ErrorsNameFileAndLine) {
  struct Case {
    const char* Text;
    int Line;
    const char* Fragment;
  } Cases[] = {
      {"object F: TForm\n  object X: TNoSuchControl\n  end\nend\n", 2, "unknown class 'TNoSuchControl'"},
      {"object F: TForm\n  object L: TLabel\n    Colour = clRed\n  end\nend\n", 3, "unknown property 'Colour'"},
      {"object F: TForm\n  object L: TLabel\n    OnClick = NoHandler\n  end\nend\n", 3, "unknown handler 'NoHandler'"},
      {"object F: TForm\n  object L: TLabel\n    OnClick = Edt_NameKeyPress\n  end\nend\n", 3, "does not fit"},
      {"object F: TForm\n  Left = 12x\nend\n", 2, "bad number '12x'"},
      {"object F: TForm\n  Left = 'ten'\nend\n", 2, "bad number"},
      {"object F: TForm\n  Left = 99999999999\nend\n", 2, "out of range"},
      {"object F: TForm\n  object L: TLabel\n    Left = 1\nend\n", 1, "not closed"},
      {"object F: TForm\n  Caption = 'open\nend\n", 2, "not closed by a quote"},
      {"object F: TForm\n  object L: TLabel\n    Alignment = taMiddle\n  end\nend\n", 3, "taCenter"},
      {"object F: TForm\n  Color = clPink\nend\n", 2, "unknown colour"},
      {"object F: TForm\n  Visible = Yes\nend\n", 2, "True or False"},
      {"object F: TForm\n  object L: TLabel\n  end\n  object l: TEdit\n  end\nend\n", 4, "used twice"},
      {"object F: TForm\n  object L: TLabel\n    object E: TEdit\n    end\n  end\nend\n", 3, "cannot hold controls"},
      {"object F: TMain_Window\nend\n", 1, "the form is of class TForm"},
      {"object F: TForm\n  Font = 'Arial'\nend\n", 2, "Font.Name"},
      {"object F: TForm\n  Left 5\nend\n", 2, "expected '='"},
      {"object F: TForm\nend\nend\n", 3, "after the final 'end'"},
      {"", 1, "no object"},
  };
  // Each case gets a fresh form. The count of 0 after the throw checks that the controls built
  // before the error were freed.
  for (const Case& C : Cases) {
    TForm F;
    try {
      LoadFormFromText(&F, C.Text, "test.form", ".", B);
      ADD_FAILURE() << "no error for: " << C.Text;
    } catch (const EFormLoadError& E) {
      EXPECT_EQ(E.File, "test.form");
      EXPECT_EQ(E.Line, C.Line) << C.Text;
      EXPECT_NE(E.Detail.find(C.Fragment), String::npos) << E.what();
      // what() must carry file:line: in front of the detail, so the message alone points at the
      // place.
      EXPECT_NE(String(E.what()).find("test.form:" + std::to_string(C.Line) + ": "), String::npos) << E.what();
    }
    EXPECT_EQ(F.ComponentCount(), 0) << "controls of a failed load are freed: " << C.Text;
  }
}

TEST_F(FormLoaderTest, FilesPicturesAndMissingFields) {
  QTemporaryDir Dir;
  QImage Pic(6, 5, QImage::Format_RGB32);
  Pic.fill(Qt::blue);
  ASSERT_TRUE(QDir(Dir.path()).mkdir("images"));
  // The picture is 6 by 5 pixels and is saved under images beside the form file. The form names it
  // by that relative path, so the load has to look in the form's own folder.
  ASSERT_TRUE(Pic.save(QDir(Dir.path()).filePath("images/folder.bmp")));
  const QString Form = QDir(Dir.path()).filePath("Small.form");
  QFile File(Form);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  File.write("object Small: TForm\n  object Img: TImage\n    AutoSize = True\n    Picture = 'images/folder.bmp'\n  end\nend\n");
  File.close();

  TForm F;
  LoadForm(&F, Form.toStdString(), B);
  auto* Img = dynamic_cast<TImage*>(F.FindComponent("Img"));
  ASSERT_NE(Img, nullptr);
  EXPECT_EQ(Img->Picture()->Width(), 6);
  // AutoSize True takes the image's size, 6 by 5, since the form gives no Width or Height.
  EXPECT_EQ(Img->Width(), 6);
  EXPECT_EQ(Img->Height(), 5);

  // A field the form expects but the file lacks.
  TForm G;
  TEdit* Missing = nullptr;
  B.BindField("Img", Missing);  // of another class
  try {
    LoadForm(&G, Form.toStdString(), B);
    ADD_FAILURE() << "no error for a field of another class";
  } catch (const EFormLoadError& E) {
    EXPECT_EQ(E.Line, 0);
    EXPECT_NE(E.Detail.find("'Img'"), String::npos);
  }
  EXPECT_THROW(LoadForm(&G, QDir(Dir.path()).filePath("none.form").toStdString(), B), EFormLoadError);
}

TEST(PublishedProperties, InheritedAndSortedByName) {
  // This test has no fixture, so the classes are registered here before lookup.
  RegisterStandardClasses();
  const TPropInfo* Left = FindPublishedProperty("TLabel", "left");
  ASSERT_NE(Left, nullptr);
  // The property found through TLabel reports TControl, the class that declares it.
  EXPECT_EQ(Left->ClassName, "TControl");
  EXPECT_EQ(FindPublishedProperty("TLabel", "OnKeyDown"), nullptr);  // a label takes no keys
  EXPECT_NE(FindPublishedProperty("TEdit", "OnKeyDown"), nullptr);
  const auto All = PublishedProperties("TComboBox");
  // The comparison is strict, so the names must also be free of duplicates that differ only in
  // case.
  for (std::size_t i = 1; i < All.size(); ++i) EXPECT_LT(LowerCase(All[i - 1]->Name), LowerCase(All[i]->Name));
}
