// The operator window's controls as the engine reaches them: by component name on
// the host form (Panels::Host_Form); a missing control (no window, tests) is left
// alone and reads as empty or off. And the command code's one rule: a pending
// "close the program" (1) is never cleared nor overwritten.
#pragma once

#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"

namespace Window_Controls {

inline TControl* Find(const String& Name) { return Panels::Host_Control(Name); }

inline void Show(const String& Name, bool V) {
  if (TControl* C = Find(Name)) C->SetVisible(V);
}

// Caption of a label, a panel or a button.
inline void Write_Caption(const String& Name, const String& Text) {
  TControl* C = Find(Name);
  if (auto* L = dynamic_cast<TLabel*>(C)) L->SetCaption(Text);
  else if (auto* B = dynamic_cast<TNy_Button*>(C)) B->SetCaption(Text);
  else if (auto* P = dynamic_cast<TNy_Panel*>(C)) P->SetCaption(Text);
}

inline String Caption(const String& Name) {
  TControl* C = Find(Name);
  if (auto* L = dynamic_cast<TLabel*>(C)) return L->Caption();
  if (auto* B = dynamic_cast<TNy_Button*>(C)) return B->Caption();
  if (auto* P = dynamic_cast<TNy_Panel*>(C)) return P->Caption();
  return String();
}

// A two-state button that is on (a missing one is off).
inline bool Button_On(const String& Name) {
  const auto* B = dynamic_cast<TNy_Button*>(Find(Name));
  return B != nullptr && B->Status() == Btn_On;
}

inline TControl* Recorder_Panel() {
  return Orva_Data::Pnl_Recorder != nullptr ? Orva_Data::Pnl_Recorder : Find("Pnl_Recorder");
}

inline void Clear_Command() {
  if (Orva_Data::Execution_Code != 1) Orva_Data::Execution_Code = 0;
}

inline void Post_Command(Integer Code) {
  if (Orva_Data::Execution_Code != 1) Orva_Data::Execution_Code = Code;
}

}  // namespace Window_Controls
