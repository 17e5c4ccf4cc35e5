// The operator window's side of the service tables: what the units below the window
// call in it (plot area, vector plots, cursors, read-out labels, scale handlers), and
// the links between those units that the program makes once at start-up (DSP
// program starts, gain searches, profile reading, plot set-up, files).
#include <algorithm>
#include <cmath>

#include "engine/Engine_Services.h"
#include "engine/Kel_Init.h"
#include "engine/Kel_Init_Graph.h"
#include "engine/Run_Applic.h"
#include "engine/Run_Applic_Loop.h"
#include "engine/Us_Field.h"
#include "files/Compare.h"
#include "files/Disk.h"
#include "files/Disk_Read.h"
#include "files/Disk_uti.h"
#include "files/File_Browse.h"
#include "files/RW_Settings.h"
#include "instrument/Analog.h"
#include "instrument/Auto_Tgc.h"
#include "instrument/FTDI_USB.h"
#include "instrument/Sharc.h"
#include "multidim/MD_Compute.h"
#include "pack/Kel_Plot.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Value_Button.h"
#include "pack/vector_plot.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Compute.h"
#include "state/Info.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Parameter_Ranges.h"
#include "state/Services.h"
#include "window/Affi_Kel.h"
#include "window/orva_main_mpx.h"
#include "window/orva_main.h"
#include "window/orva_main_playback.h"
#include "window/orva_main_trigger_tgc.h"

using namespace Orva_Data;
using Kel_Plot::Nb_Max_Cursors;

namespace {

template <class T>
T* Find(TMain_Scr* F, const String& Name) {
  return dynamic_cast<T*>(F->FindComponent(Name));
}


// Which of plots 1..3 sent the event (0: another one).
int Plot_No(TObject* Sender) {
  for (int i = 1; i <= 3; ++i)
    if (Sender != nullptr && Sender == Profil_Plot[static_cast<std::size_t>(i)]) return i;
  return 0;
}

Integer* Per_Receiver(int No, Integer& Tr1, Integer& Tr2, Integer& Tr3) {
  switch (No) {
    case 1: return &Tr1;
    case 2: return &Tr2;
    case 3: return &Tr3;
    default: return nullptr;
  }
}

// The reference curve of a plot, whose scales the plot shows.
const Kel_Plot::TXY_Curve& Ref_Curve(const TKel_Plot* P) {
  return P->XY_Curves[static_cast<std::size_t>(std::clamp(P->Ref_Curve(), 1, Kel_Plot::Nb_Max_Curves))];
}

bool MD_Mode() { return (static_cast<std::uint32_t>(Mpx_Mode) >> 2) & 1u; }

// Nyquist velocity (mm/s) of the current channel at the velocity scale and Doppler
// angle of its block.
double Group_Nyquist_Velocity() {
  const double s = Parameter::Read_Para_Slot(Current_Channel, 15);
  const double a = Parameter::Read_Para_Slot(Current_Channel, 20);
  const double Den = Prf_Periode_us * 4 * M_PI * Freq_Emi * std::cos(a * M_PI / 180);
  return Den == 0 ? 0.0 : std::nearbyint(s * 1000 * Sound_Speed / Den);
}

}  // namespace

// The data-file reader's services (orva_main_read.cpp).
void Install_Read_Window_Services(TMain_Scr* F);

void TMain_Scr::Install_Engine_Services() {
  // ---- the units' own installers ----
  Info::Install_Services();
  Disk_uti::Install_Services();
  Disk::Install_Services();
  RW_Settings::Install_Services();  // recorder pause and review
  Compare::Install_Services();      // the comparison tool and its file
  MD_Compute::Install_Services();
  Kel_Init::Install_Services();
  Kel_Init::Install_Mpx_Services();
  Kel_Init_Graph::Install_Services();
  Us_Field::Install_Services();
  Run_Applic::Install_Services();  // profile reading for the loop, the dispatcher and the gain searches
  Install_Read_Window_Services(this);  // data-file reader, probe and flow-rate reformat
  File_Browse::Install_Services();     // the file panel's browser and preview

  // ---- window placement in the configuration file (Disk_uti::Cfg_Window) ----
  // The floating panels in the record's order; a panel the window does not have keeps
  // the place the file gave it.
  static constexpr const char* Cfg_Panels[6] = {"Pnl_Recorder",        "Pnl_Cinema_Setup",     "Pnl_Cursors_Values",
                                                "Pnl_Flow_Parameters", "Pnl_Histo_Parameters", "Pnl_Flt_PRF"};
  Disk_uti::Cfg_Window.Get = [this] {
    // The client area: what the window manager's frame adds is not known before the
    // window is mapped, so the place kept is the one the next start can give back.
    TCfg_Window_Geometry G;
    const TRect R = ClientBounds();
    G.Top = R.Top;
    G.Left = R.Left;
    G.Width = R.Width();
    G.Height = R.Height();
    G.Client_Width = ClientWidth();
    G.Client_Height = ClientHeight();
    G.Maximized = WindowState() == wsMaximized;
    for (std::size_t i = 0; i < 6; ++i) {
      auto* P = Find<TControl>(this, Cfg_Panels[i]);
      G.Panel_Top[i] = P ? P->Top() : Cfg_Panel_Top[i];
      G.Panel_Left[i] = P ? P->Left() : Cfg_Panel_Left[i];
    }
    return G;
  };
  Disk_uti::Cfg_Window.Apply = [this](const TCfg_Window_Geometry& G) {
    // Never smaller than the window's minimum, whatever the file says.
    SetClientBounds(TRect(G.Left, G.Top, G.Left + std::max(G.Width, Min_Client.X), G.Top + std::max(G.Height, Min_Client.Y)));
    if (G.Maximized) SetWindowState(wsMaximized);
    for (std::size_t i = 0; i < 6; ++i) {
      Cfg_Panel_Top[i] = G.Panel_Top[i];
      Cfg_Panel_Left[i] = G.Panel_Left[i];
      if (auto* P = Find<TControl>(this, Cfg_Panels[i])) P->SetBounds(G.Panel_Left[i], G.Panel_Top[i], P->Width(), P->Height());
    }
  };
  Disk_uti::Cfg_Window.Screen = [] {
    TCfg_Screen_Area S;
    if (Screen) S = {Screen->WorkAreaLeft(), Screen->WorkAreaTop(), Screen->WorkAreaWidth(), Screen->WorkAreaHeight()};
    return S;
  };

  // ---- plot set-up (Engine_Services::Window) ----
  auto& W = Engine_Services::Window;
  W.Plot_Area = [this] {
    TPlot_Area A;
    auto* Menu = Find<TControl>(this, "Pnl_Menu");
    auto* Status = Find<TControl>(this, "Pnl_Status");
    A.Menu_Bottom = Menu ? Menu->Top() + Menu->Height() : 0;
    A.Status_Top = Status ? Status->Top() : ClientHeight();
    A.Client_Width = ClientWidth();
    if (auto* P = Find<TControl>(this, "Pnl_Fast_Access_Para")) A.Fast_Access_Width = P->Width();
    if (auto* P = Find<TControl>(this, "Pnl_MD_Fast_Access_Para")) A.MD_Fast_Access_Width = P->Width();
    return A;
  };
  W.Vectors_Plot = [this](int No) -> TVector_Plot* {
    return No >= 1 && No <= 2 ? Vectors_Plot[static_cast<std::size_t>(No)] : nullptr;
  };
  W.Set_Window_Color = [this](TColor C) { SetColor(C); };
  W.Remove_All_Cursors = Affi_Kel::Remove_All_Cursors;
  W.Add_Cursor = Affi_Kel::Add_Cursor;
  W.Remove_Cursors_Off_Shown_Curves = Affi_Kel::Remove_Cursors_Off_Shown_Curves;
  W.Module_Scale_Up = [this](TObject* S) { Module_Scale_Up(S); };
  W.Module_Scale_Down = [this](TObject* S) { Module_Scale_Down(S); };
  W.FFT_Scale_Up = [this](TObject* S) { FFT_Scale_Up(S); };
  W.FFT_Scale_Down = [this](TObject* S) { FFT_Scale_Down(S); };
  W.Velocity_Offset_Changed = [this](TObject* S) { Velocity_Offset_Changed(S); };
  W.Velocity_Offset_Clear = [this](TObject* S) { Velocity_Offset_Clear(S); };
  W.MD_Scale_Angle_Up = [this](TObject* S) { MD_Scale_Angle_Up(S); };
  W.MD_Scale_Angle_Down = [this](TObject* S) { MD_Scale_Angle_Down(S); };
  W.Move_First_Gate = [this](TObject* S) { Move_First_Gate(S); };
  W.First_Gate_Origin = [this](TObject* S) { First_Gate_Origin(S); };
  W.MD_Vectors_Scale_Update = [this](TObject* S) { MD_Vectors_Scale_Update(S); };

  // ---- reconfiguration (Engine_Services::Restart) ----
  auto& R = Engine_Services::Restart;
  R.Run_Sharc_Fkel = [] { Sharc::Run_Sharc_Fkel(); };
  R.Run_Sharc_Fkel_MD = [] { Sharc::Run_Sharc_Fkel_MD(); };
  R.Run_Sharc_Sound_Speed = [] { Sharc::Run_Sharc_Sound_Speed(); };
  R.Run_Sharc_Gate_FFT = [] { Sharc::Run_Sharc_Gate_FFT(); };
  R.Define_Tgc_For_Sound_Speed_Measurement = Auto_Tgc::Define_Tgc_For_Sound_Speed_Measurement;
  R.Auto_Define_Tgc_1 = Auto_Tgc::Auto_Define_Tgc_1;
  R.Auto_Define_Tgc_VIZ_MD = Auto_Tgc::Auto_Define_Tgc_VIZ_MD;
  R.Init_Pnl_Recorder = Affi_Kel::Init_Pnl_Recorder;
  R.Btn_Sound_Speed_ExitChange_State = [this] {
    if (auto* B = Find<TNy_Button>(this, "Btn_Sound_Speed_Exit")) B->SetStatus(Btn_Off);
    if (auto* P = Find<TControl>(this, "Pnl_Sound_Speed_2")) P->SetVisible(false);
    Post_Reconfigure();
  };

  // ---- acquisition loop (Engine_Services::Acq_Window) ----
  // The read-outs found by name; the cursor read-out is Affi_Kel's.
  Run_Applic::Link_Window_Read_Outs(this);
  auto& A = Engine_Services::Acq_Window;
  A.Update_Affi_Cursors = Affi_Kel::Update_Affi_Cursors;
  A.Plot_Ft_Line = Affi_Kel::Plot_Ft_Line;
  A.Cursor1_X_Label_Text = [] {
    const TLabel* L = Orva_Cursors[1].X_Lbl_Value;
    return L ? L->Caption() : String();
  };

  // ---- gain searches (Auto_Tgc::Links), fixed-frequency program (Analog) ----
  Auto_Tgc::Links.Remove_All_Cursors = Affi_Kel::Remove_All_Cursors;
  Auto_Tgc::Links.Add_Cursor = Affi_Kel::Add_Cursor;
  Analog::Run_Sharc_Fixe_DDS = [](Integer F) { Sharc::Run_Sharc_Fixe_DDS(F); };

  // ---- instrument choice (FTDI_USB::Choice_Panel) ----
  FTDI_USB::Choice_Panel.Set_Kel_Button = [this](int J, bool Visible, const String& Caption) {
    if (auto* B = Find<TNy_Button>(this, "Btn_Kel" + IntToStr(J))) {
      B->SetCaption(Caption);
      B->SetVisible(Visible);
    }
  };
  FTDI_USB::Choice_Panel.Show_Main_Window = [this] { Show(); };
  FTDI_USB::Choice_Panel.Open_Panel = [this] {
    if (auto* P = Find<TNy_Panel>(this, "Pnl_USB_Devices")) Panels::Open_Panel(P);
  };

  // ---- operator window of the state subsystem (Services::Window) ----
  auto& SW = Services::Window;
  // A button that sets a slot offers no more than the slot's range, whatever limit the
  // derivation computes for it (a velocity scale of less than 0.01 mm/s, or none in
  // manual mode, where the description's -100 stood): what it takes, the next start
  // takes back.
  auto Held = [](const std::string& Name, double V) {
    double Lo, Hi;
    if (Parameter::Para_Button_Range(Name, Lo, Hi) && !std::isnan(V)) V = std::clamp(V, Lo, Hi);
    return V;
  };
  SW.SetBtn_Max = [this, Held](const std::string& Name, double V) {
    if (auto* B = Find<TNy_Value_Button>(this, Name)) B->SetMax(Held(Name, V));
  };
  SW.SetBtn_Min = [this, Held](const std::string& Name, double V) {
    if (auto* B = Find<TNy_Value_Button>(this, Name)) B->SetMin(Held(Name, V));
  };
  {
    int Count = 0;
    const Parameter::TPara_Button* Buttons = Parameter::Para_Buttons(Count);
    for (int i = 0; i < Count; ++i)
      if (auto* B = Find<TNy_Value_Button>(this, Buttons[i].Button)) {
        B->SetMin(Held(Buttons[i].Button, B->Min()));
        B->SetMax(Held(Buttons[i].Button, B->Max()));
      }
  }
  SW.SetBtn_Increment = [this](const std::string& Name, double V) {
    if (auto* B = Find<TNy_Value_Button>(this, Name)) B->SetIncrement(V);
  };
  SW.Set_Quality_Cursor1_Color = [this](ColorRef C) {
    if (auto* B = Find<TNy_Sliding_Bar>(this, "Bar_Range_Time_Quality")) B->SetCursor1_Color(C);
  };
  SW.Clamp_Plot_Cursor_Gate = [](int Nc, int No_Cursor, int Nb_Gates) {
    if (Nc < 1 || Nc > 20 || No_Cursor < 1 || No_Cursor > Nb_Max_Cursors) return false;
    TKel_Plot* P = Orva_Curves[static_cast<std::size_t>(Nc)].Kel_Plot;
    if (!P || P->Cursors[static_cast<std::size_t>(No_Cursor)].On_Gate <= Nb_Gates) return false;
    P->Move_Cursor_At_Gate(No_Cursor, Nb_Gates);
    return true;
  };
  SW.Update_Button_Value = Affi_Kel::Update_Button_Value;
  SW.Btn_Pnl_Tgc_CancelChange_State = Trigger_Tgc_Panels::Cancel_Tgc_Definition;
  SW.Leave_Artefact_Search = Tools_Panels::Leave_Artefact_Search;
  SW.FormResize = [this] { FormResize(this); };
  SW.Btn_Show_Cursors_On = [this] {
    if (auto* B = Find<TNy_Button>(this, "Btn_Show_Cursors")) B->SetStatus(Btn_On);
    Show_Cursors = true;
    Affi_Kel::Update_Button_Value();
  };
  Playback_Panel::Install_Services();
}

void TMain_Scr::Uninstall_Window_Services() {
  // Only what reaches into this window; the links between the units stay.
  Engine_Services::Window = TPlot_Window_Services{};
  Engine_Services::Acq_Window = TAcquisition_Window_Services{};
  Services::Window = TWindow_Services{};
  Disk_uti::Cfg_Window = TCfg_Window_Services{};
  Disk::Read_Window = Disk::TRead_Window_Services{};
  FTDI_USB::Choice_Panel = FTDI_USB::TUSB_Choice_Panel{};
  Auto_Tgc::Links.Remove_All_Cursors = [] {};
  Auto_Tgc::Links.Add_Cursor = [](int, int) {};
  Engine_Services::Restart.Btn_Sound_Speed_ExitChange_State = [] {};
  Engine_Services::Restart.Init_Pnl_Recorder = TRestart_Links{}.Init_Pnl_Recorder;
  Playback_Panel::Uninstall_Services();
}

// ---- handlers wired to the plots' scale events ----

void TMain_Scr::Module_Scale_Up(TObject* Sender) {
  Integer* S = MD_Mode() ? Per_Receiver(Plot_No(Sender), MD_Module_Scale_Tr1, MD_Module_Scale_Tr2, MD_Module_Scale_Tr3)
                         : &Module_Scale;
  if (S && *S < AD_Vmax) *S = std::min<Integer>(*S * 2, AD_Vmax);
  Post_Reconfigure();
}

void TMain_Scr::Module_Scale_Down(TObject* Sender) {
  Integer* S = MD_Mode() ? Per_Receiver(Plot_No(Sender), MD_Module_Scale_Tr1, MD_Module_Scale_Tr2, MD_Module_Scale_Tr3)
                         : &Module_Scale;
  if (S && *S > 256) *S /= 2;
  Post_Reconfigure();
}

void TMain_Scr::FFT_Scale_Up(TObject* Sender) {
  if (FFT_Scale_Pmax + 10 <= 10) FFT_Scale_Pmax += 10;
  Post_Reconfigure();
}

void TMain_Scr::FFT_Scale_Down(TObject* Sender) {
  if (FFT_Scale_Pmax - 10 >= -30) FFT_Scale_Pmax -= 10;
  Post_Reconfigure();
}

void TMain_Scr::Velocity_Offset_Changed(TObject* Sender) {
  auto* Plot = dynamic_cast<TKel_Plot*>(Sender);
  if (!MD_Mode()) Plot = Profil_Plot[1];
  if (!Plot) return;
  const Kel_Plot::TXY_Curve& C = Ref_Curve(Plot);
  if (!std::isfinite(C.Vmin_Y)) return;
  auto As_Offset = [](double V) { return static_cast<Integer>(std::clamp(std::nearbyint(V), -1.0e6, 1.0e6)); };
  if (Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1 && !MD_Mode()) {
    // A group's window is set on the channel's own Nyquist velocity (mm/s).
    const double V = Group_Nyquist_Velocity();
    if (V != 0 && std::isfinite(V)) {
      Velocity_Offset = As_Offset((V + std::max(C.Vmin_Y, -2 * V)) * -127 / V);
      Parameter::Write_Para_Slot(Current_Channel, 22, Velocity_Offset);
    }
    Post_Reconfigure();
    return;
  }
  if (C.Range_Y == 0 || !std::isfinite(C.Range_Y)) {
    Post_Reconfigure();  // the plot goes back to the offset in force
    return;
  }
  const Integer Offset = As_Offset((2 * C.Vmin_Y + C.Range_Y) * -127 / C.Range_Y);
  if (MD_Mode()) {
    if (Integer* O = Per_Receiver(Plot_No(Sender), Tr1_Frequency_Offset, Tr2_Frequency_Offset, Tr3_Frequency_Offset))
      *O = Offset;
  } else {
    Velocity_Offset = Offset;
  }
  Post_Reconfigure();
}

void TMain_Scr::Velocity_Offset_Clear(TObject* Sender) {
  if (MD_Mode()) {
    if (Integer* O = Per_Receiver(Plot_No(Sender), Tr1_Frequency_Offset, Tr2_Frequency_Offset, Tr3_Frequency_Offset))
      *O = 0;
  } else {
    Velocity_Offset = 0;
  }
  Post_Reconfigure();
}

void TMain_Scr::MD_Scale_Angle_Up(TObject* Sender) {
  if (Integer* A = Per_Receiver(Plot_No(Sender), MD_Scale_Angle_Tr1, MD_Scale_Angle_Tr2, MD_Scale_Angle_Tr3))
    *A = std::min<Integer>(*A * 2, 3141);
  Post_Reconfigure();
}

void TMain_Scr::MD_Scale_Angle_Down(TObject* Sender) {
  if (Integer* A = Per_Receiver(Plot_No(Sender), MD_Scale_Angle_Tr1, MD_Scale_Angle_Tr2, MD_Scale_Angle_Tr3))
    *A = std::max<Integer>(*A / 2, 196);
  Post_Reconfigure();
}

void TMain_Scr::Move_First_Gate(TObject* Sender) {
  TKel_Plot* Plot = Sender == Profil_Plot[1] ? Profil_Plot[1] : Profil_Plot[2];
  if (Plot && std::isfinite(Ref_Curve(Plot).Vmin_X))
    Indice_First_Gate = Compute::Depth_mm_To_Indice_First_Gate(Ref_Curve(Plot).Vmin_X);
  Post_Reconfigure();
}

void TMain_Scr::First_Gate_Origin(TObject* Sender) {
  if (MD_Mode()) return;  // the 2D/3D depths are set by the probe geometry
  Indice_First_Gate = Indice_First_Gate_Min;
  Post_Reconfigure();
}

void TMain_Scr::MD_Vectors_Scale_Update(TObject* Sender) { Post_Reconfigure(); }

// ---- cursor menu and comparison legend ----

void TMain_Scr::Btn_Add_Cursor_Change_State(TObject* Sender) {
  auto* B = dynamic_cast<TNy_Button*>(Sender);
  if (!B) return;
  B->SetStatus(Btn_Off);
  Affi_Kel::Add_Cursor(static_cast<int>(B->Tag()), std::max(1, Nb_Gates / (Orva_Nb_Cursors + 2)));
  if (Measured_Data == 33) Post_Reconfigure();
}

void TMain_Scr::Btn_Remove_Cursor_Change_State(TObject* Sender) {
  auto* B = dynamic_cast<TNy_Button*>(Sender);
  if (!B) return;
  B->SetStatus(Btn_Off);
  Affi_Kel::Remove_Cursor(static_cast<int>(B->Tag()));
  if (Measured_Data == 33 || Measured_Data == 36) Post_Reconfigure();
}

namespace {
// The "X" mark moves to button i of the row; the plot of the slot's curve follows.
void Move_Mark(std::array<TNy_Button*, 5>& Row, TObject* Sender, bool Left) {
  auto* B = dynamic_cast<TNy_Button*>(Sender);
  if (!B) return;
  B->SetStatus(Btn_Off);
  const int i = static_cast<int>(B->Tag());
  if (i < 1 || i > 4) return;
  for (std::size_t k = 1; k <= 4; ++k)
    if (Row[k] && Row[k]->Caption() == "X") Row[k]->SetCaption("");
  B->SetCaption("X");
  const TOrva_Cursors& C = Orva_Cursors[static_cast<std::size_t>(i)];
  if (C.Orva_Curve >= 1 && C.Orva_Curve <= 20)
    if (TKel_Plot* P = Orva_Curves[static_cast<std::size_t>(C.Orva_Curve)].Kel_Plot) {
      if (Left)
        P->SetmbLeft_Cursor(C.No_Cursor);
      else
        P->SetmbRight_Cursor(C.No_Cursor);
    }
  Affi_Kel::Update_Button_Value();
}
}  // namespace

void TMain_Scr::Btn_mbleft_Cursor_Change_State(TObject* Sender) { Move_Mark(Btn_mbleft_Cursor, Sender, true); }
void TMain_Scr::Btn_mbright_Cursor_Change_State(TObject* Sender) { Move_Mark(Btn_mbright_Cursor, Sender, false); }

