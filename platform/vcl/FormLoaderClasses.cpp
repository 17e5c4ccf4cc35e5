// Published properties of the layer's base classes, and the registration of every
// class the layer offers to form files.
#include <mutex>

#include "platform/vcl/FileCtrl.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// Each TPublish registers its class under the named base before adding entries, so a lookup on
// TControl, TWinControl or TForm also finds TComponent's Name and Tag. Name is published as
// String, a kind CopyObject never copies.
void RegisterBaseClasses() {
  TPublish<TComponent>("TComponent", "")
      .Text(ORVA_PROP(TComponent, Name))
      .Integer(ORVA_PROP(TComponent, Tag));

  // Font has only a getter: writing it copies the given font's settings into the control's own
  // font. The Cursor symbols let a form file write names such as crHandPoint.
  TPublish<TControl>("TControl", "TComponent")
      .Integer(ORVA_PROP(TControl, Left))
      .Integer(ORVA_PROP(TControl, Top))
      .Integer(ORVA_PROP(TControl, Width))
      .Integer(ORVA_PROP(TControl, Height))
      .Boolean(ORVA_PROP(TControl, Visible))
      .Boolean(ORVA_PROP(TControl, Enabled))
      .Boolean(ORVA_PROP(TControl, ShowHint))
      .Text(ORVA_PROP(TControl, Hint))
      .Color(ORVA_PROP(TControl, Color))
      .Font("Font", [](TControl& c) { return c.Font(); })
      .Boolean(ORVA_PROP(TControl, ParentFont))
      .Enumeration({{"crDefault", crDefault}, {"crArrow", crArrow}, {"crCross", crCross}, {"crIBeam", crIBeam},
                    {"crSizeAll", crSizeAll}, {"crSizeNESW", crSizeNESW}, {"crSizeNS", crSizeNS},
                    {"crSizeNWSE", crSizeNWSE}, {"crSizeWE", crSizeWE}, {"crUpArrow", crUpArrow},
                    {"crHourGlass", crHourGlass}, {"crHandPoint", crHandPoint}, {"crNo", crNo},
                    {"crHSplit", crHSplit}, {"crVSplit", crVSplit}},
                   ORVA_PROP(TControl, Cursor))
      .Event("OnClick", &TControl::OnClick)
      .Event("OnDblClick", &TControl::OnDblClick)
      .Event("OnMouseDown", &TControl::OnMouseDown)
      .Event("OnMouseMove", &TControl::OnMouseMove)
      .Event("OnMouseUp", &TControl::OnMouseUp)
      .Event("OnMouseEnter", &TControl::OnMouseEnter)
      .Event("OnMouseLeave", &TControl::OnMouseLeave)
      .Event("OnResize", &TControl::OnResize);

  // The key and focus events go here, not on TControl, so setting them on an object that is not a
  // TWinControl throws std::invalid_argument from the cast.
  TPublish<TWinControl>("TWinControl", "TControl")
      .Event("OnKeyDown", &TWinControl::OnKeyDown)
      .Event("OnKeyUp", &TWinControl::OnKeyUp)
      .Event("OnKeyPress", &TWinControl::OnKeyPress)
      .Event("OnEnter", &TWinControl::OnEnter)
      .Event("OnExit", &TWinControl::OnExit);

  // Published with no entries of its own, so the class name resolves and inherits TWinControl's
  // table.
  TPublish<TCustomControl>("TCustomControl", "TWinControl");

  // ClientWidth sets the outer width to the client width plus the current frame: Width 1680 with
  // ClientWidth 1672 means an 8-pixel frame, so ClientWidth = 1000 gives Width 1008. BorderIcons
  // is a bit set, and its setter keeps only biSystemMenu, biMinimize and biMaximize.
  TPublish<TForm>("TForm", "TWinControl")
      .Text(ORVA_PROP(TForm, Caption))
      .Integer("ClientWidth", [](TForm& c) { return c.ClientWidth(); }, [](TForm& c, Int64 v) { c.SetClientWidth(static_cast<int>(v)); })
      .Integer("ClientHeight", [](TForm& c) { return c.ClientHeight(); }, [](TForm& c, Int64 v) { c.SetClientHeight(static_cast<int>(v)); })
      .Boolean(ORVA_PROP(TForm, KeyPreview))
      .Enumeration({{"bsNone", bsNone}, {"bsSingle", bsSingle}, {"bsSizeable", bsSizeable}, {"bsDialog", bsDialog},
                    {"bsToolWindow", bsToolWindow}, {"bsSizeToolWin", bsSizeToolWin}},
                   ORVA_PROP(TForm, BorderStyle))
      .Set({{"biSystemMenu", biSystemMenu}, {"biMinimize", biMinimize}, {"biMaximize", biMaximize}},
           ORVA_PROP(TForm, BorderIcons))
      .Event("OnCreate", &TForm::OnCreate)
      .Event("OnShow", &TForm::OnShow)
      .Event("OnCloseQuery", &TForm::OnCloseQuery)
      .Event("OnClose", &TForm::OnClose);
}

}  // namespace

void RegisterStandardClasses() {
  // std::call_once runs the body once, even across threads; if the body throws, the flag stays
  // unset and the next call tries again.
  static std::once_flag Once;
  std::call_once(Once, [] {
    // The base classes are registered first, ahead of the standard and file controls.
    RegisterBaseClasses();
    RegisterStdControls();
    RegisterFileControls();
  });
}
