// The plots placed by a form description: classes, published properties and events.
#include <gtest/gtest.h>

#include "pack/Kel_Plot.h"
#include "pack/Ny_previsu_plot.h"
#include "pack/vector_plot.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Forms.h"
#include "test_ny_support.h"

namespace {

// The form text names three plot classes and sets their published properties, including a nested
// font property, "Font_Value.Height". The event properties "On_Y_Scale_Changed" and
// "On_Top_Up_Click" name handlers that the loader looks up by name in the bindings.
const char* const Form_Text = R"(
object Test_Form: TForm
  ClientWidth = 800
  ClientHeight = 600
  object Profil_Plot_1: TKel_Plot
    Left = 10
    Width = 500
    Height = 300
    Color_Ground = clBlack
    Color_Text = clWhite
    Font_Value.Height = -14
    Movable_Y_Scale = True
    Nb_Tics_Y = 8
    On_Y_Scale_Changed = PlotScaleChanged
  end
  object Vectors_Plot_1: TVector_Plot
    Depth_From = 12.5
    Nb_Vectors = 40
    On_Top_Up_Click = VectorsTop
  end
  object Kel_Previsu: TPrevisu_Plot
    Color_Cadre = clYellow
  end
end
)";

TEST(PlotForm, PlotsFromADescription) {
  Ny_Test_App();
  // The classes are registered before the load because the form text refers to them by their class
  // names.
  Kel_Plot::Register_Classes();
  vector_plot::Register_Classes();
  Ny_previsu_plot::Register_Classes();
  int Changed = 0, Top = 0;
  TFormBindings Bindings;
  // The handler names must match the names used in Form_Text. Each lambda captures its counter by
  // reference, so calling it through the plot is visible here.
  Bindings.RegisterHandler<void(TObject*)>("PlotScaleChanged", std::function<void(TObject*)>([&](TObject*) { ++Changed; }));
  Bindings.RegisterHandler<void(TObject*)>("VectorsTop", std::function<void(TObject*)>([&](TObject*) { ++Top; }));
  TForm Form;
  LoadFormFromText(&Form, Form_Text, "test.frm", ".", Bindings);
  auto* Plot = dynamic_cast<TKel_Plot*>(Form.FindComponent("Profil_Plot_1"));
  auto* Vectors = dynamic_cast<TVector_Plot*>(Form.FindComponent("Vectors_Plot_1"));
  auto* Previsu = dynamic_cast<TPrevisu_Plot*>(Form.FindComponent("Kel_Previsu"));
  // ASSERT stops the test if any lookup or cast gives null, because every check below dereferences
  // all three.
  ASSERT_TRUE(Plot && Vectors && Previsu);
  EXPECT_EQ(Plot->Width(), 500);
  EXPECT_EQ(Plot->Color_Ground(), clBlack);
  EXPECT_EQ(Plot->Font_Value()->Height(), -14);
  EXPECT_TRUE(Plot->Movable_Y_Scale());
  EXPECT_EQ(Plot->Nb_Tics_Y(), 8);
  EXPECT_DOUBLE_EQ(Vectors->Depth_From(), 12.5);
  EXPECT_EQ(Vectors->Nb_Vectors(), 40);
  EXPECT_EQ(Previsu->Color_Cadre(), clYellow);
  // Both events must be bound before they are called below, or the calls would have no target.
  ASSERT_TRUE(Plot->On_Y_Scale_Changed && Vectors->On_Top_Up_Click);
  Plot->On_Y_Scale_Changed(Plot);
  Vectors->On_Top_Up_Click(Vectors);
  // Each event is called once, so a count of 1 on each counter shows that each event reached its
  // own handler and not the other.
  EXPECT_EQ(Changed, 1);
  EXPECT_EQ(Top, 1);
}

}  // namespace
