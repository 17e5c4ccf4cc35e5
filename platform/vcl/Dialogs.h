// Standard dialogs.
#pragma once

#include <functional>

#include "platform/vcl/Controls.h"

// The colour dialog: Execute shows Qt's colour dialog modally, starting from Color();
// on OK it stores the chosen colour ($00BBGGRR) and answers true, on Cancel false.
class TColorDialog : public TComponent {
 public:
  explicit TColorDialog(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  String ClassName() const override { return "TColorDialog"; }

  TColor Color() const { return FColor; }
  void SetColor(TColor C) { FColor = C; }
  bool Execute();

 private:
  TColor FColor = clBlack;
};
