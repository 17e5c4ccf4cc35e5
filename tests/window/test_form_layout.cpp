// The operator window's panels as the form lays them out: inside every panel the
// controls shown at start lie within the panel and none covers another. With
// ORVA_PANEL_GALLERY set to a folder, each top-level panel is also pictured there
// (one PNG per panel) for a look at the layout.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <vector>

#include "window_test_app.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "window/orva_main.h"

namespace {

TRect Bounds(const TControl* C) { return TRect(C->Left(), C->Top(), C->Left() + C->Width(), C->Top() + C->Height()); }

bool Overlap(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// Every panel below P (P included) whose shown children break the layout. A value
// button's own edit box is its business: a drop-down list may lie over it.
void Check_Panel(const TWinControl* P, std::vector<String>& Faults) {
  if (dynamic_cast<const TNy_Value_Button*>(P)) return;
  std::vector<const TControl*> Shown;
  for (int i = 0; i < P->ControlCount(); ++i) {
    const TControl* C = P->Controls(i);
    if (const auto* W = dynamic_cast<const TWinControl*>(C)) Check_Panel(W, Faults);
    if (C->Visible()) Shown.push_back(C);
  }
  for (std::size_t i = 0; i < Shown.size(); ++i) {
    const TRect R = Bounds(Shown[i]);
    if (R.Left < 0 || R.Top < 0 || R.Right > P->Width() || R.Bottom > P->Height())
      Faults.push_back(P->Name() + ": " + Shown[i]->Name() + " outside");
    for (std::size_t j = i + 1; j < Shown.size(); ++j)
      if (Overlap(R, Bounds(Shown[j]))) Faults.push_back(P->Name() + ": " + Shown[i]->Name() + " over " + Shown[j]->Name());
  }
}

}  // namespace

TEST(Form_Layout, ShownControlsOfAPanelLieInsideItAndApart) {
  Window_Test_App();
  auto* Form = new TMain_Scr(nullptr);
  Application->SetOnIdle(nullptr);
  const char* Gallery = std::getenv("ORVA_PANEL_GALLERY");
  std::vector<String> Faults;
  if (Gallery) Form->Show();
  // The panels first: bringing one to the front for its picture reorders the list.
  std::vector<TNy_Panel*> Panels;
  for (int i = 0; i < Form->ControlCount(); ++i)
    if (auto* P = dynamic_cast<TNy_Panel*>(Form->Controls(i))) Panels.push_back(P);
  for (TNy_Panel* P : Panels) {
    Check_Panel(P, Faults);
    if (Gallery && P->Widget()) {
      const bool Was = P->Visible();
      P->SetVisible(true);
      P->BringToFront();
      P->Repaint();
      for (int k = 0; k < 3; ++k) Application->ProcessMessages();
      P->Widget()->grab().save(QDir(Gallery).filePath(QString::fromStdString(P->Name() + ".png")));
      P->SetVisible(Was);
    }
  }
  String All;
  for (const String& F : Faults) All += F + "\n";
  EXPECT_TRUE(Faults.empty()) << Faults.size() << " faults:\n" << All;
  delete Form;
}
