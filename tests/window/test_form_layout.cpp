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

#include "form_walk.h"
#include "window_test_app.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "window/orva_main.h"

TEST(Form_Layout, ShownControlsOfAPanelLieInsideItAndApart) {
  Window_Test_App();
  auto* Form = new TMain_Scr(nullptr);
  Application->SetOnIdle(nullptr);
  const char* Gallery = std::getenv("ORVA_PANEL_GALLERY");
  if (Gallery) Form->Show();
  const std::vector<String> Faults = Form_Walk::Check_Panels(Form, Gallery);
  String All;
  for (const String& F : Faults) All += F + "\n";
  EXPECT_TRUE(Faults.empty()) << Faults.size() << " faults:\n" << All;
  delete Form;
}
