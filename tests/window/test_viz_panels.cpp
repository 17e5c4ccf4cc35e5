// The VIZ mode menu, the probe-geometry panels and the refresh of the
// multi-dimensional panels, on the real form.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTemporaryDir>
#include <chrono>

#include "window_test_app.h"
#include "engine/execute.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "multidim/MD_Compute.h"
#include "multidim/MD_Geometry.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "window/Affi_Kel.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace {

class VIZ_Panels : public ::testing::Test {
 protected:
  void SetUp() override {
    Window_Test_App();
    UseFakePointer(true);
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    Main_Initialize = false;
    Execution_Code = 0;
    Kel_Model = 3010;
    Mpx_Mode = 0x10010;
    Measured_Data = 0;
    Assisted_Mode = false;
    Freq_Emi = 4000;
    MD_Compute::Build_Default_Probe_Table();
    Tr_Data_Emi_Indice = 9;
    Tr_Data_Rec_Indice = 10;
    for (const char* C : {"Combo_VIZ_2D_Tr_Emi", "Combo_VIZ_2D_Tr_Rec", "Combo_VIZ_3D_Tr_Emi", "Combo_VIZ_3D_Tr_Rec"})
      Get<TComboBox>(C)->SetItems(MD_Compute::Probe_List_Items("Main_Scr", C));
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    Panels::Free_Mouse_From_Panel();
    delete Form;
    UseFakePointer(false);
    Execution_Code = 0;
    Mpx_Mode = 0x10010;
    Measured_Data = 0;
    Display_Info_Byte = 0;
    Previous_Mouse_Panel = nullptr;
  }
  template <class T = TControl>
  T* Get(const String& Name) {
    auto* C = dynamic_cast<T*>(Form->FindComponent(Name));
    EXPECT_NE(C, nullptr) << Name;
    return C;
  }
  void Click(const String& Name) { Get<TNy_Button>(Name)->MouseDown(mbLeft, 0, 2, 2); }
  // The operator types V into a value button (brought into its limits first).
  void Type(const String& Name, double V) {
    auto* B = Get<TNy_Value_Button>(Name);
    B->SetValue(B->CheckValue(V));
    B->NewValue();
  }
  bool On(const String& Name) { return Get<TNy_Button>(Name)->Status() == Btn_On; }
  TMain_Scr* Form = nullptr;
};

TEST_F(VIZ_Panels, Menu_Posts_The_Mode_Commands) {
  EXPECT_EQ("VIZ  Simulation", Get<TNy_Button>("Btn_VIZ_MD_Simul")->Caption());
  const std::pair<const char*, int> Cases[] = {
      {"Btn_VIZ_1D", 23},
      {"Btn_VIZ_2D", 24},
      {"Btn_VIZ_3D", 25},
      {"Btn_VIZ_MD_Simul", 26},
      {"Btn_Mode_VIZ_2D_In_Group", 24},  // model 5000's operating-mode panel
      {"Btn_Mode_VIZ_3D_In_Group", 25},
      {"Btn_Mode_VIZ_MD_Simul", 26}};
  for (const auto& [Button, Code] : Cases) {
    Execution_Code = 0;
    Click(Button);
    EXPECT_EQ(Code, Execution_Code) << Button;
  }
  EXPECT_FALSE(On("Btn_VIZ_MD_Simul"));
}

TEST_F(VIZ_Panels, Geometry_Values_Are_Stored) {
  for (const String D : {"2D", "3D"}) {
    Type("Btn_VIZ_" + D + "_Angle", 30);
    EXPECT_EQ(60, MD_Doppler_Angle);
    Type("Btn_VIZ_" + D + "_Dist", 20.0);
    EXPECT_EQ(200, MD_Dist_EmiRec);
    Type("Btn_VIZ_" + D + "_Dec_Tr1", -2.5);
    EXPECT_EQ(-25, MD_Dec_Tr1);
    Type("Btn_VIZ_" + D + "_Dec_Tr2", 1.5);
    EXPECT_EQ(15, MD_Dec_Tr2);
  }
  Type("Btn_VIZ_3D_Dec_Tr3", 0.7);
  EXPECT_EQ(7, MD_Dec_Tr3);
  // The lists choose the probes by reference.
  auto* Rec = Get<TComboBox>("Combo_VIZ_2D_Tr_Rec");
  Rec->SetItemIndex(6);  // PRB07, slot 6
  Rec->OnChange(Rec);
  EXPECT_EQ(6, Tr_Data_Rec_Indice);
  EXPECT_TRUE(Get<TNy_Value_Button>("Btn_VIZ_2D_Dec_Tr1")->Disabled());
}

// Emitter at 4000 kHz, receiver at 2000 kHz: "Apply" reports the mismatch and the
// panel stays; once the receiver is a 4000 kHz probe too, "Apply" closes it.
TEST_F(VIZ_Panels, Apply_Needs_One_Frequency) {
  Tr_Data_Rec_Indice = 6;
  String Msg;
  Application->SetPumpHook([&](long) {
    if (Get("Pnl_Info")->Visible() && Msg.empty()) {
      Msg = Get<TLabel>("Lbl_Info_Title")->Caption() + "|" + Get<TLabel>("Lbl_Info_Msg1")->Caption() + "|" +
            Get<TLabel>("Lbl_Info_Msg2")->Caption();
      Click("Btn_Pnl_Info_Accept");
    }
  });
  Exit_Panel = 0;
  Click("Btn_VIZ_2D_Apply");
  EXPECT_EQ("Error|The emiter and the receivers|must be operated at the same ultrasonic frequency!", Msg);
  EXPECT_EQ(0, Exit_Panel);
  Tr_Data_Rec_Indice = 10;
  Click("Btn_VIZ_3D_Apply");
  EXPECT_EQ(1, Exit_Panel);
  Click("Btn_VIZ_2D_Cancel");
  EXPECT_EQ(2, Exit_Panel);
  EXPECT_FALSE(On("Btn_VIZ_2D_Cancel"));
}

// "Define probes": the editor opens on the emitting probe; "Done" writes the table,
// which is then read back and every list rebuilt.
TEST_F(VIZ_Panels, Define_Probes_Opens_The_Editor_On_The_Emitter) {
  QTemporaryDir Dir;
  SetProgramDirectory(Dir.path().toStdString());
  SetUserDataDirectory(Dir.path().toStdString());
  Tr_Data_Emi_Indice = 4;
  Tr_Data_Indice = 0;
  int Shown_Slot = -1;
  Application->SetPumpHook([&](long) {
    if (Get("Pnl_DADOR_Probes")->Visible() && Shown_Slot < 0) {
      Shown_Slot = Tr_Data_Indice;
      EXPECT_EQ("PRB05", Get<TEdit>("Edit_DADOR_Probe_Ref")->Text());
      Click("Btn_DADOR_Probes_Done");
    }
  });
  Get<TComboBox>("Combo_VIZ_3D_Tr_Rec")->SetItems({});
  Click("Btn_VIZ3D_Define_Probes");
  EXPECT_EQ(4, Shown_Slot);
  EXPECT_FALSE(Get("Pnl_DADOR_Probes")->Visible());
  EXPECT_FALSE(On("Btn_VIZ3D_Define_Probes"));
  EXPECT_EQ(17, Get<TComboBox>("Combo_VIZ_3D_Tr_Rec")->Items()->Count());  // PRB01..PRB17, no "Ideal"
}

TEST_F(VIZ_Panels, Pointer_Freed_While_A_List_Is_Open) {
  auto* P = Get<TNy_Panel>("Pnl_VIZ_2D_Probes");
  Panels::Force_Mouse_In_Panel(P);
  auto* C = Get<TComboBox>("Combo_VIZ_2D_Tr_Emi");
  C->OnDropDown(C);
  EXPECT_FALSE(Mouse_Is_Forced_In_A_Panel);
  EXPECT_EQ(P, Previous_Mouse_Panel);
  C->OnCloseUp(C);
  EXPECT_TRUE(Mouse_Is_Forced_In_A_Panel);
  EXPECT_EQ(P, Panel_In_Which_Mouse_Is_Forced);
  EXPECT_EQ(nullptr, Previous_Mouse_Panel);
}

// The whole way on a model 3010: "VIZ 2D" posts 24, the dispatcher moves to channel
// 10 and opens the geometry panel, "Apply" closes it; the restart's set-up then
// locates every gate and the window shows the two-receiver mode; "VIZ 1D" goes back
// to the channel used before.
TEST_F(VIZ_Panels, Two_Receivers_Entered_And_Left) {
  Nb_Max_Channels = 10;
  Parameter::Size_Channel_Tables();
  Parameter::Set_Default_Parameters_Fct();
  Kel_Model = 3010;
  for (int Ch = 1; Ch <= 10; ++Ch) Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
  Freq_AD = 6000;
  Current_Channel = 2;
  MD_Execution_Mode = -1;
  MD_Compute::Install_Services();
  bool Panel_Seen = false;
  String Msg;
  Application->SetPumpHook([&](long) {
    if (Get("Pnl_Info")->Visible()) {
      Msg = Get<TLabel>("Lbl_Info_Msg1")->Caption();
      Click("Btn_Pnl_Info_Accept");
    }
    if (Get("Pnl_VIZ_2D_Probes")->Visible() && !Panel_Seen) {
      Panel_Seen = true;
      Click("Btn_VIZ_2D_Apply");
    }
  });
  Click("Btn_VIZ_2D");
  ASSERT_EQ(24, Execution_Code);
  EXPECT_EQ(2, Execute::Execute_Function());
  EXPECT_TRUE(Panel_Seen);
  EXPECT_EQ("VIZ 2D uses the parameters from channel 10", Msg);
  EXPECT_EQ(4, Mpx_Mode & 0xC);
  EXPECT_EQ(40, Measured_Data);
  EXPECT_EQ(10, Current_Channel);
  ASSERT_EQ(0, Services::MD.Init_VIZ_MD_Mode());
  EXPECT_EQ(Nb_Gates, MD_Nb_Gates_Set_Up);
  for (int g = 1; g <= Nb_Gates; ++g) ASSERT_NE(0, MD_Deter[static_cast<std::size_t>(g)]) << g;
  Execution_Code = 0;
  Affi_Kel::Update_Button_Value();
  EXPECT_TRUE(On("Btn_VIZ_2D"));
  EXPECT_FALSE(Get("Btn_MD_Vx_Scale")->Visible());
  Click("Btn_VIZ_1D");
  ASSERT_EQ(23, Execution_Code);
  EXPECT_EQ(2, Execute::Execute_Function());
  EXPECT_EQ(0, Mpx_Mode & 0xE);
  EXPECT_EQ(2, Current_Channel);
  Execution_Code = 0;
  Affi_Kel::Update_Button_Value();
  EXPECT_TRUE(On("Btn_VIZ_1D"));
  Services::Reset_All();
  Execute::Reset_Links();
}

// The operator types a receiver distance of 6717220 mm, 6.7 km (the button takes up to 10 km)
// and then a sound speed, whose handler locates every gate again: the receivers see
// no part of the emitter's beam at that distance, and the window answers at once (it
// searched millions of points per gate and receiver and stopped answering for
// minutes). The keys are queued as typed; the test pumps the window's events until
// the sound speed is taken, with a ceiling far above any answer.
TEST_F(VIZ_Panels, Far_Receivers_Answered_At_Once) {
  Nb_Max_Channels = 10;
  Parameter::Size_Channel_Tables();
  Parameter::Set_Default_Parameters_Fct();
  Kel_Model = 3010;
  Freq_AD = 6000;
  Nb_Gates = 100;
  Mpx_Mode = 0x10010 | 4;  // VIZ 2D
  Measured_Data = 40;
  MD_Execution_Mode = -1;
  MD_Compute::Install_Services();
  ASSERT_EQ(0, Services::MD.Init_VIZ_MD_Mode());
  auto Keys = [&](const String& Name, const char* Text) {
    QWidget* W = Get<TNy_Value_Button>(Name)->Num()->Widget();
    Get<TNy_Value_Button>(Name)->Num()->SetText("");
    for (const char* c = Text; *c; ++c)
      QCoreApplication::postEvent(W, new QKeyEvent(QEvent::KeyPress, Qt::Key_0 + (*c - '0'), Qt::NoModifier,
                                                   QString(QChar(*c))));
    QCoreApplication::postEvent(W, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
  };
  const auto Ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  auto Pump_Until = [&](auto Done) {
    while (!Done() && std::chrono::steady_clock::now() < Ceiling) Application->ProcessMessages();
    return Done();
  };
  MD_Compute::Search_Work() = {};
  Keys("Btn_VIZ_2D_Dist", "6717220");
  ASSERT_TRUE(Pump_Until([] { return MD_Dist_EmiRec == 67172200; }));
  Keys("Btn_MD_Sound_Speed", "1480");
  ASSERT_TRUE(Pump_Until([] { return Sound_Speed == 1480; }));
  // Both set-ups, every gate and receiver, together weighed fewer points than a plain
  // scan of one gate (20,000,000).
  EXPECT_LT(MD_Compute::Search_Work().Points, 20'000'000) << "the set-ups weighed the far receivers point by point";
  // The set-up ran to its end with the new speed: 1e6 / 1480 ns per mm.
  EXPECT_DOUBLE_EQ(1e6 / 1480, Dist_To_Time);
  EXPECT_DOUBLE_EQ(6717220.0, De);
  Services::Reset_All();
  Execute::Reset_Links();
}

// ---- the refresh ----

TEST_F(VIZ_Panels, Refresh_Mode_Buttons_And_Probe_Panels) {
  Mpx_Mode = 0x10010;
  Affi_Kel::Update_Button_Value();
  EXPECT_TRUE(On("Btn_VIZ_1D"));
  EXPECT_FALSE(On("Btn_VIZ_2D"));
  Mpx_Mode = 4;
  MD_Doppler_Angle = 70;
  MD_Dist_EmiRec = 215;
  MD_Dec_Tr3 = -25;
  Affi_Kel::Update_Button_Value();
  EXPECT_TRUE(On("Btn_VIZ_2D"));
  EXPECT_FALSE(On("Btn_VIZ_1D"));
  EXPECT_FALSE(On("Btn_VIZ_3D"));
  EXPECT_EQ(20, Get<TNy_Value_Button>("Btn_VIZ_3D_Angle")->Value());
  EXPECT_DOUBLE_EQ(21.5, Get<TNy_Value_Button>("Btn_VIZ_2D_Dist")->Value());
  EXPECT_DOUBLE_EQ(-2.5, Get<TNy_Value_Button>("Btn_VIZ_3D_Dec_Tr3")->Value());
  EXPECT_EQ("PRB10", Get<TComboBox>("Combo_VIZ_2D_Tr_Emi")->Text());
  EXPECT_EQ("PRB11", Get<TComboBox>("Combo_VIZ_3D_Tr_Rec")->Text());
  Mpx_Mode = 12;
  Tr_Data_Emi_Indice = 17;  // "Ideal" is not in these lists: the selection stays
  Affi_Kel::Update_Button_Value();
  EXPECT_TRUE(On("Btn_VIZ_3D"));
  EXPECT_EQ("PRB10", Get<TComboBox>("Combo_VIZ_2D_Tr_Emi")->Text());
}

TEST_F(VIZ_Panels, Refresh_Operating_Parameters_Panel) {
  Mpx_Mode = 4;
  Aliasing_Ctrl_1 = 3;
  MD_Depth_To = 12345;
  MD_PRF_Depth = 480;
  Affi_Kel::Update_Button_Value();
  EXPECT_FALSE(Get("Btn_MD_Scale_Angle_Tr3")->Visible());
  EXPECT_FALSE(Get("Btn_MD_Vx_Scale")->Visible());
  EXPECT_EQ("Module scale based on Vy and Vz", Get<TLabel>("Lbl_MD_Mo_Scale")->Caption());
  EXPECT_TRUE(Get<TNy_Value_Button>("Btn_MD_Scale_Angle_Tr1")->Disabled());
  EXPECT_EQ("End depth = 123.45 mm", Get<TLabel>("Lbl_MD_Depth")->Caption());
  EXPECT_EQ("Maximum possible depth = 480 mm", Get<TLabel>("Lbl_MD_Depth_Max")->Caption());
  Mpx_Mode = 12;
  Aliasing_Ctrl_1 = 7;
  Affi_Kel::Update_Button_Value();
  EXPECT_TRUE(Get("Btn_MD_Scale_Angle_Tr3")->Visible());
  EXPECT_TRUE(Get("Btn_MD_Vx_Scale")->Visible());
  EXPECT_EQ("Module scale based on Vx, Vy and Vz", Get<TLabel>("Lbl_MD_Mo_Scale")->Caption());
  EXPECT_FALSE(Get<TNy_Value_Button>("Btn_MD_Scale_Angle_Tr2")->Disabled());
}

// Dynamic extender level L puts the cursor at ((L - 8) x 1000) div 4, kept within the
// bar: 8 gives 0, 9 gives 250, 12 gives 1000.
TEST_F(VIZ_Panels, Refresh_Dynamic_Extender_Slider) {
  Assisted_Mode = false;  // the fast-access panels are not shown in assisted mode
  Kel_Model = 4000;
  Mpx_Mode = 4;
  Display_Info_Byte = 4;
  for (const auto& [Level, Position] : {std::pair{8, 0}, std::pair{9, 250}, std::pair{12, 1000}}) {
    KEL4000_Mod_Fct1 = 0x10 | (Level << 20);
    Affi_Kel::Update_Button_Value();
    EXPECT_TRUE(Get("Pnl_MD_Fast_Access_Para")->Visible());
    auto* Bar = Get<TNy_Sliding_Bar>("Sliding_MD_Calage");
    EXPECT_EQ(Position, Bar->Cursor1_Position()) << Level;
    EXPECT_EQ(std::to_string(Level), Bar->Cursor1_Txt());
  }
  EXPECT_EQ("Dynamic extender is ON", Get<TNy_Button>("Btn_MD_Dynamic_Extender")->Caption());
  KEL4000_Mod_Fct1 = 0;
}

}  // namespace

namespace {

// Escape in the probe-geometry panel, wherever the keyboard is in it (here in the
// distance's box, reached by Tab): the panel closes as by "Cancel" (answer 2). The
// wait has a ceiling: the window's end request closes a panel that stays.
// The multiplexer menu is hidden in a VIZ mode on the models below the 5000 and shown
// again once the window is back in single beam (the probe panel cancelled leaves the
// VIZ bits off without going through a model set-up).
TEST_F(VIZ_Panels, Multiplexer_Menu_Back_After_A_VIZ_Mode) {
  for (Integer Model : {3010, 4000}) {
    SCOPED_TRACE(Model);
    Kel_Model = Model;
    Mpx_Mode = 0x10010;
    Affi_Kel::Update_Button_Value();
    EXPECT_TRUE(Get("Btn_Menu_Mpx")->Visible());
    Mpx_Mode = 4;
    Affi_Kel::Update_Button_Value();
    EXPECT_FALSE(Get("Btn_Menu_Mpx")->Visible());
    Mpx_Mode = 0x10010;
    Affi_Kel::Update_Button_Value();
    EXPECT_TRUE(Get("Btn_Menu_Mpx")->Visible());
  }
  Kel_Model = 3010;
}

TEST_F(VIZ_Panels, Escape_Cancels_The_Probe_Panel) {
  for (const char* D : {"2D", "3D"}) {
    SCOPED_TRACE(D);
    Form->Show();
    auto* Panel = Get<TNy_Panel>(String("Pnl_VIZ_") + D + "_Probes");
    auto* Dist = Get<TNy_Value_Button>(String("Btn_VIZ_") + D + "_Dist");
    int Pumps = 0;
    bool Sent = false;
    Application->SetPumpHook([&](long) {
      if (++Pumps > 100000) Execution_Code = 1;
      if (Sent || !Panel->Visible()) return;
      Sent = true;
      Dist->Num()->SetFocus();
      QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
      QCoreApplication::sendEvent(Dist->Num()->Widget(), &Escape);
    });
    const int Answer = Panels::Open_Panel(Panel);
    Application->SetPumpHook(nullptr);
    EXPECT_TRUE(Sent);
    EXPECT_EQ(Answer, 2);
    EXPECT_FALSE(Panel->Visible());
    Execution_Code = 0;
  }
}

}  // namespace


namespace {

// The VIZ fast-access panel after VIZ 3D, then in VIZ 2D: the controls below the
// receivers' scales close up on the second scale (no empty row where the third one
// was), and go down one row again in VIZ 3D; their own spacing stays.
TEST_F(VIZ_Panels, Fast_Access_Panel_Closes_Up_Without_The_Third_Scale) {
  Display_Info_Byte = 4;
  auto Top = [&](const char* Name) { return Get(Name)->Top(); };
  const char* Below[] = {"Lbl_Cap_Combo_MD_Sensitivity_2", "Combo_MD_Sensitivity_2", "Lbl_Cap_Combo_MD_Emitting_Power_2",
                         "Combo_MD_Emitting_Power_2", "Pnl_MD_Dynamic_Extender", "Lbl_MD_Previous_PRF"};
  std::vector<int> Spacing;  // each control's place from the first, as the window was drawn
  for (const char* N : Below) Spacing.push_back(Top(N) - Top(Below[0]));
  const int Row = Top("Btn_MD_Scale_Angle_Tr2_2") - Top("Btn_MD_Scale_Angle_Tr1_2");
  for (Integer Mode : {12, 4, 12, 4}) {
    SCOPED_TRACE(Mode == 12 ? "VIZ 3D" : "VIZ 2D");
    Mpx_Mode = Mode;
    Affi_Kel::Update_Button_Value();
    ASSERT_TRUE(Get("Pnl_MD_Fast_Access_Para")->Visible());
    const bool Three = Mode == 12;
    EXPECT_EQ(Get("Btn_MD_Scale_Angle_Tr3_2")->Visible(), Three);
    const int Last_Scale = Top(Three ? "Btn_MD_Scale_Angle_Tr3_2" : "Btn_MD_Scale_Angle_Tr2_2");
    EXPECT_EQ(Top(Below[0]), Last_Scale + Row);
    for (std::size_t i = 0; i < std::size(Below); ++i) EXPECT_EQ(Top(Below[i]) - Top(Below[0]), Spacing[i]) << Below[i];
  }
}

}  // namespace
