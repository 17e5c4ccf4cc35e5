// The pack's controls placed by a form description: classes, properties and handlers.
#include <gtest/gtest.h>

#include "pack/Ny_Browse.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Forms.h"
#include "test_ny_support.h"

namespace {

// Nested objects make Btn_Run and the others children of Pnl_Main, and each handler property holds
// a name that is looked up in the bindings when the form is loaded.
const char* const Form_Text = R"(
object Test_Form: TForm
  ClientWidth = 400
  ClientHeight = 300
  object Pnl_Main: TNy_Panel
    Left = 10
    Top = 10
    Width = 300
    Height = 200
    Color_Ground = clBlack
    Panel_State = On
    Cadre_Visible = True
    Caption = 'Main'
    Caption_Font.Height = -11
    OnRightClick = Pnl_MainRightClick
    object Btn_Run: TNy_Button
      Caption = 'Run'
      Caption_Pos = T_Inside
      Width_Button = 80
      Tag_Str = 'Pnl_Menu'
      OnChange_State = Btn_RunChange
    end
    object Val_Gain: TNy_Value_Button
      Min = 0
      Max = 500
      Value = 250.5
      Ndigit = 1
      FloatFormat = ffFixed
      OnNewValue = Val_GainNewValue
    end
    object Bar_Review: TNy_Sliding_Bar
      Cursor1_Position = 1200
      Orientation = Vertical
      On_Cursor1_Movement = Bar_ReviewMove
    end
    object Brw_Data: TNy_Browse
      FilterType = 'Data files (*.BDD)|*.BDD|'
      Show_Files_List = False
      OnCLick = Brw_DataClick
    end
  end
end
)";

TEST(NyForm, ControlsAndHandlersFromADescription) {
  Ny_Test_App();
  // Each control unit registers its classes before the text is loaded, so the loader can make
  // every class the description names.
  Ny_Browse::Register_Classes();
  Ny_Value_Button::Register_Classes();
  Ny_Sliding_Bar::Register_Classes();
  std::vector<String> Called;
  TFormBindings Bindings;
  // Every handler pushes its own name, so Called records which bound events fired and in what
  // order.
  for (const char* Name : {"Pnl_MainRightClick", "Btn_RunChange", "Val_GainNewValue", "Bar_ReviewMove", "Brw_DataClick"})
    Bindings.RegisterHandler<void(TObject*)>(Name, std::function<void(TObject*)>([&Called, Name](TObject*) {
                                               Called.push_back(Name);
                                             }));
  TForm Form;
  // The text is loaded into Form with the bindings, so the handler names in the description reach
  // the lambdas above.
  LoadFormFromText(&Form, Form_Text, "test.frm", ".", Bindings);

  auto* Pnl = dynamic_cast<TNy_Panel*>(Form.FindComponent("Pnl_Main"));
  auto* Btn = dynamic_cast<TNy_Button*>(Form.FindComponent("Btn_Run"));
  auto* Val = dynamic_cast<TNy_Value_Button*>(Form.FindComponent("Val_Gain"));
  auto* Bar = dynamic_cast<TNy_Sliding_Bar*>(Form.FindComponent("Bar_Review"));
  auto* Brw = dynamic_cast<TNy_Browse*>(Form.FindComponent("Brw_Data"));
  // The test stops here if a name is missing or has another class, because the checks below use
  // all five pointers.
  ASSERT_TRUE(Pnl && Btn && Val && Bar && Brw);
  EXPECT_EQ(Btn->Parent(), Pnl);
  EXPECT_EQ(Pnl->Panel_State(), TState::On);
  EXPECT_EQ(Pnl->Caption_Font()->Height(), -11);
  EXPECT_EQ(Btn->Caption_Pos(), T_Inside);
  EXPECT_EQ(Btn->Tag_Str(), "Pnl_Menu");
  EXPECT_EQ(Val->Value(), 250.5);
  EXPECT_EQ(Val->Max(), 500);
  // The description's 1200 is expected back as 1000.
  EXPECT_EQ(Bar->Cursor1_Position(), 1000);
  EXPECT_EQ(Bar->Orientation(), Vertical);
  EXPECT_FALSE(Brw->Show_Files_List());
  EXPECT_EQ(Brw->FilterType(), "Data files (*.BDD)|*.BDD|");

  // Each call stands for one bound event. The bar is never moved, so Bar_ReviewMove must not
  // appear in Called.
  Pnl->MouseDown(mbRight, 0, 5, 5);
  Btn->MouseDown(mbLeft, 0, 5, 5);
  Val->NewValue();
  // Written OnCLick in the description, this handler must still fire on the click.
  Brw->Click();
  EXPECT_EQ(Called, (std::vector<String>{"Pnl_MainRightClick", "Btn_RunChange", "Val_GainNewValue", "Brw_DataClick"}));
}

}  // namespace
