// Walks the controls of some panels of a loaded form and lists the input controls
// (buttons, value buttons, combo boxes, sliders) that have no handler at all (the
// loader itself refuses a form that binds a handler name nobody registered). Controls named in Exempt are skipped (their
// actions belong to other panels' work, or they only frame another control).
#pragma once

#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <any>
#include <set>
#include <string>
#include <vector>

#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "window/orva_main.h"

namespace Form_Walk {

struct TFindings {
  std::vector<String> Unhandled;  // input controls without any handler
  String Text() const {
    String T;
    for (const String& S : Unhandled) T += "no handler: " + S + "\n";
    return T;
  }
  bool Empty() const { return Unhandled.empty(); }
};

// Every panel below P (P included) whose shown children break the layout: a shown
// control outside its panel, or two over each other. A value button's own edit box
// is its business.
inline void Check_Layout(const TWinControl* P, std::vector<String>& Faults) {
  if (dynamic_cast<const TNy_Value_Button*>(P)) return;
  auto Bounds = [](const TControl* C) {
    return TRect(C->Left(), C->Top(), C->Left() + C->Width(), C->Top() + C->Height());
  };
  std::vector<const TControl*> Shown;
  for (int i = 0; i < P->ControlCount(); ++i) {
    const TControl* C = P->Controls(i);
    if (const auto* W = dynamic_cast<const TWinControl*>(C)) Check_Layout(W, Faults);
    if (C->Visible()) Shown.push_back(C);
  }
  for (std::size_t i = 0; i < Shown.size(); ++i) {
    const TRect R = Bounds(Shown[i]);
    if (R.Left < 0 || R.Top < 0 || R.Right > P->Width() || R.Bottom > P->Height())
      Faults.push_back(P->Name() + ": " + Shown[i]->Name() + " outside");
    for (std::size_t j = i + 1; j < Shown.size(); ++j) {
      const TRect S = Bounds(Shown[j]);
      if (R.Left < S.Right && S.Left < R.Right && R.Top < S.Bottom && S.Top < R.Bottom)
        Faults.push_back(P->Name() + ": " + Shown[i]->Name() + " over " + Shown[j]->Name());
    }
  }
}

// Checks the layout of every top-level panel of Form; with Gallery a folder, each
// panel is also pictured there as Prefix + its name + ".png" (the form shown first).
inline std::vector<String> Check_Panels(TForm* Form, const char* Gallery, const String& Prefix = "") {
  std::vector<String> Faults;
  // The panels first: bringing one to the front for its picture reorders the list.
  std::vector<TNy_Panel*> Panels;
  for (int i = 0; i < Form->ControlCount(); ++i)
    if (auto* P = dynamic_cast<TNy_Panel*>(Form->Controls(i))) Panels.push_back(P);
  for (TNy_Panel* P : Panels) {
    Check_Layout(P, Faults);
    if (Gallery && P->Widget()) {
      const bool Was = P->Visible();
      P->SetVisible(true);
      P->BringToFront();
      P->Repaint();
      for (int k = 0; k < 3; ++k) Application->ProcessMessages();
      P->Widget()->grab().save(QDir(Gallery).filePath(QString::fromStdString(Prefix + P->Name() + ".png")));
      P->SetVisible(Was);
    }
  }
  return Faults;
}

inline bool Is_Input(const TControl* C) {
  return dynamic_cast<const TNy_Button*>(C) || dynamic_cast<const TNy_Value_Button*>(C) ||
         dynamic_cast<const TComboBox*>(C) || dynamic_cast<const TNy_Sliding_Bar*>(C);
}

// The operator events of a control: whether any is bound.
inline void Check_Control(TControl* C, const std::set<String>& Exempt, TFindings& F) {
  if (Exempt.count(C->Name())) return;
  bool Any = false;
  for (const TPropInfo* P : PublishedProperties(C->ClassName())) {
    if (P->Kind != TPropKind::Event) continue;
    const std::any A = std::get<std::any>(P->Get(C));
    const auto* N = std::any_cast<TNotifyEvent>(&A);
    if (!N || !*N) continue;
    // The panel's own mouse-leave (menu closing) is not an input handler.
    if (P->Name != "OnMouseLeave" && P->Name != "OnMouseEnter") Any = true;
  }
  if (!Any && Is_Input(C)) F.Unhandled.push_back(C->Name());
}

inline void Walk(TControl* C, const std::set<String>& Exempt, TFindings& F) {
  Check_Control(C, Exempt, F);
  // A value button's own edit box and pop-up belong to it.
  if (dynamic_cast<TNy_Value_Button*>(C)) {
    auto* W = dynamic_cast<TWinControl*>(C);
    for (int i = 0; W && i < W->ControlCount(); ++i)
      if (auto* Child = W->Controls(i); Child && !dynamic_cast<TNy_Edit*>(Child) && !dynamic_cast<TNy_Value_Pot*>(Child))
        Walk(Child, Exempt, F);
    return;
  }
  if (auto* W = dynamic_cast<TWinControl*>(C))
    for (int i = 0; i < W->ControlCount(); ++i) Walk(W->Controls(i), Exempt, F);
}

// The findings over the named panels of Form (a missing panel is reported as unhandled).
inline TFindings Walk_Panels(TForm* Form, const std::vector<String>& Panels, const std::set<String>& Exempt = {}) {
  TFindings F;
  for (const String& Name : Panels) {
    auto* P = dynamic_cast<TControl*>(Form->FindComponent(Name));
    if (!P) {
      F.Unhandled.push_back(Name + " (no such panel)");
      continue;
    }
    Walk(P, Exempt, F);
  }
  return F;
}

}  // namespace Form_Walk
