// Walks the controls of some panels of a loaded form and lists those whose operator
// events are still bound to the do-nothing handler of the actions to come
// (Pending_Handler), and the input controls (buttons, value buttons, combo boxes,
// sliders) that have no handler at all. Controls named in Exempt are skipped (their
// actions belong to other panels' work, or they only frame another control).
#pragma once

#include <any>
#include <set>
#include <string>
#include <vector>

#include "pack/Ny_Button.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "window/orva_main.h"

namespace Form_Walk {

struct TFindings {
  std::vector<String> Pending;    // "control.Event"
  std::vector<String> Unhandled;  // input controls without any handler
  String Text() const {
    String T;
    for (const String& S : Pending) T += "pending: " + S + "\n";
    for (const String& S : Unhandled) T += "no handler: " + S + "\n";
    return T;
  }
  bool Empty() const { return Pending.empty() && Unhandled.empty(); }
};

inline bool Is_Input(const TControl* C) {
  return dynamic_cast<const TNy_Button*>(C) || dynamic_cast<const TNy_Value_Button*>(C) ||
         dynamic_cast<const TComboBox*>(C) || dynamic_cast<const TNy_Sliding_Bar*>(C);
}

// The operator events of a control: whether any is bound, and those bound to the
// pending default.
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
    const auto* Fn = N->target<void (*)(TObject*)>();
    if (Fn && *Fn == &Pending_Handler) F.Pending.push_back(C->Name() + "." + P->Name);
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
