// Published properties and factories of the standard controls.
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/StdCtrls.h"

namespace {
// Registers under Name a creator that builds a C with the given owner and hands it back as a
// TControl*, so C must derive from TControl.
template <class C> void Factory(const char* Name) {
  RegisterControlClass(Name, [](TComponent* Owner) -> TControl* { return new C(Owner); });
}
// The name-to-value pairs for a border style; only TEdit publishes a BorderStyle here.
const std::vector<std::pair<String, Int64>> BorderStyles = {{"bsNone", bsNone}, {"bsSingle", bsSingle}};
}  // namespace

void RegisterStdControls() {
  Factory<TLabel>("TLabel");
  // The label's text is published through Caption, so a loaded caption goes through SetCaption and
  // shows at once, not through the paced setter.
  TPublish<TLabel>("TLabel", "TControl")
      .Text(ORVA_PROP(TLabel, Caption))
      .Enumeration({{"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}},
                   ORVA_PROP(TLabel, Alignment))
      .Enumeration({{"tlTop", tlTop}, {"tlCenter", tlCenter}, {"tlBottom", tlBottom}}, ORVA_PROP(TLabel, Layout))
      .Boolean(ORVA_PROP(TLabel, AutoSize))
      .Boolean(ORVA_PROP(TLabel, WordWrap))
      .Boolean(ORVA_PROP(TLabel, Transparent))
      .Boolean(ORVA_PROP(TLabel, ParentColor));

  Factory<TEdit>("TEdit");
  // TEdit is published under TWinControl, the same name given to the memo, combo box and list box,
  // while the label and image name TControl.
  TPublish<TEdit>("TEdit", "TWinControl")
      .Text(ORVA_PROP(TEdit, Text))
      .Integer(ORVA_PROP(TEdit, MaxLength))
      .Boolean(ORVA_PROP(TEdit, ReadOnly))
      .Enumeration(BorderStyles, ORVA_PROP(TEdit, BorderStyle))
      .Char(ORVA_PROP(TEdit, PasswordChar))
      .Event("OnChange", &TEdit::OnChange);

  Factory<TMemo>("TMemo");
  // The getter copies the line vector out of Lines(); the setter goes through SetLines, so the
  // memo mirrors the new lines without firing OnChange.
  TPublish<TMemo>("TMemo", "TWinControl")
      .StringList("Lines", [](TMemo& c) { return c.Lines()->List(); }, [](TMemo& c, const std::vector<String>& v) { c.SetLines(v); })
      .Boolean(ORVA_PROP(TMemo, ReadOnly))
      .Boolean(ORVA_PROP(TMemo, WordWrap))
      .Enumeration({{"ssNone", ssNone}, {"ssHorizontal", ssHorizontal}, {"ssVertical", ssVertical}, {"ssBoth", ssBoth}},
                   ORVA_PROP(TMemo, ScrollBars))
      .Event("OnChange", &TMemo::OnChange);

  Factory<TComboBox>("TComboBox");
  // Items comes before ItemIndex and Text: SetItemIndex ignores an index out of range, so if
  // properties are applied in this order the index finds its items already there.
  TPublish<TComboBox>("TComboBox", "TWinControl")
      .StringList("Items", [](TComboBox& c) { return c.Items()->List(); },
                  [](TComboBox& c, const std::vector<String>& v) { c.SetItems(v); })
      .Integer(ORVA_PROP(TComboBox, ItemIndex))
      .Text(ORVA_PROP(TComboBox, Text))
      .Enumeration({{"csDropDown", csDropDown}, {"csSimple", csSimple}, {"csDropDownList", csDropDownList}},
                   ORVA_PROP(TComboBox, Style))
      .Integer(ORVA_PROP(TComboBox, DropDownCount))
      .Event("OnChange", &TComboBox::OnChange)
      .Event("OnDropDown", &TComboBox::OnDropDown)
      .Event("OnCloseUp", &TComboBox::OnCloseUp);

  Factory<TListBox>("TListBox");
  // Only the items and the selected index are published; an ItemIndex beyond the loaded items is
  // ignored by SetItemIndex.
  TPublish<TListBox>("TListBox", "TWinControl")
      .StringList("Items", [](TListBox& c) { return c.Items()->List(); },
                  [](TListBox& c, const std::vector<String>& v) { c.SetItems(v); })
      .Integer(ORVA_PROP(TListBox, ItemIndex));

  Factory<TImage>("TImage");
  // The picture is read as a copy of the current QImage and written through TPicture::SetImage.
  TPublish<TImage>("TImage", "TControl")
      .Picture("Picture", [](TImage& c) { return c.Picture()->Image(); },
               [](TImage& c, const QImage& v) { c.Picture()->SetImage(v); })
      .Boolean(ORVA_PROP(TImage, Stretch))
      .Boolean(ORVA_PROP(TImage, Center))
      .Boolean(ORVA_PROP(TImage, Proportional))
      .Boolean(ORVA_PROP(TImage, Transparent))
      .Boolean(ORVA_PROP(TImage, AutoSize));
}
