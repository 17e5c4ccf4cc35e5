// Fixture of the start-up and shut-down tests: the virtual USB bus on a virtual clock,
// temporary program and data directories, an operator window holding the controls the
// start-up touches, a configuration file kept in memory, and the messages, log lines
// and window calls captured.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Kel_Init.h"
#include "instrument/FTDI_USB.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/d2xx/Virtual_Instrument.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "platform/win/Windows.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Settings_Tables.h"
#include "state/Services.h"
#include "test_graph_support.h"

struct TShown_Message {
  std::string Title, Msg1, Msg2, Cancel, Accept;
  bool operator==(const TShown_Message&) const = default;
};

class Kel_Init_Test : public ::testing::Test {
 protected:
  ScopedVirtualClock Clock;
  std::shared_ptr<D2xx::TVirtual_D2xx> Bus = std::make_shared<D2xx::TVirtual_D2xx>();
  D2xx::TScoped_Backend Installed{Bus};
  std::filesystem::path Program_Dir, Data_Dir;

  std::vector<std::pair<int, std::string>> Log;
  std::vector<TShown_Message> Messages;
  std::map<std::string, double> Btn_Min, Btn_Max;
  int Form_Resizes = 0, Tgc_Cancels = 0, Browse_Closes = 0, Probe_Loads = 0;

  // The configuration file: its read result, how often it was read, created and saved.
  int Load_Result = 0, Create_Result = 0;
  int Loads = 0, Creates = 0, Saves = 0;
  bool Corrupt_Until_Created = false;          // the file's blocks hold Freq_Emi 0
  std::function<void()> Edit_Setting = [] {};  // changes setting 1 as the file holds it

  std::unique_ptr<TForm> Window;

  void SetUp() override {
    Offscreen_App();  // one QApplication for the whole test program
    Clock.SetStepPerRead(1000);  // pauses read the clock until they have passed
    // One folder of the temporary folder, removed whole at the end: a parameterised
    // test's name ("Name/0") would otherwise make it two deep and leave the outer one.
    std::string Name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(Name.begin(), Name.end(), '/', '_');
    const auto Base = std::filesystem::temp_directory_path() / ("kel_init_" + std::to_string(::getpid()) + "_" + Name);
    std::filesystem::remove_all(Base);
    Program_Dir = Base / "program";
    Data_Dir = Base / "data";
    std::filesystem::create_directories(Program_Dir);
    std::filesystem::create_directories(Data_Dir);
    SetProgramDirectory(Program_Dir.string());
    SetUserDataDirectory(Data_Dir.string());
    Reset_Globals();
    Install_Fakes();
    Build_Window();
  }

  void TearDown() override {
    if (Orva_Data::USB_Handle) FT_Close(Orva_Data::USB_Handle);
    Orva_Data::USB_Handle = nullptr;
    Panels::Set_Host_Form(nullptr);
    Window.reset();
    Services::Reset_All();
    SetProgramDirectory("");
    SetUserDataDirectory("");
    std::filesystem::remove_all(Program_Dir.parent_path());
  }

  static void Reset_Globals() {
    using namespace Orva_Data;
    USB_Handle = nullptr;
    Kel_Model = Kel_Model_Connected = Kel_Model_Simul = 0;
    Simul = false;
    Cine_Mode = false;
    Orva_Bin_File_Name.clear();
    Orva_Cfg_File_Name.clear();
    KEL_Info.clear();
    Kel_Info_SN.clear();
    ZKRB_Info.clear();
    Exit_Panel = 0;
    Execution_Code = 0;
    Measured_Data = 0;
    Mpx_Mode = 0;
    Freq_AD = 0;
    Div_Freq_AD = 0;
    Freq_Latch_Tgc_kHz = 0;
    Pld_Hard_Signature = {};
    Pld_Signature = {};
    Code_Buffer.assign(Code_Buffer_Size, 0);
    Sharc_Ofs_Pgm.fill(0);
    USB_Buffer_Locked_Pg.assign(4096, 0);
    Main_Initialize = true;
    Initialize_In_Progress = true;
    Save_Kel_State_Counter = 0;
    Profil_Plot.fill(nullptr);
    FTDI_USB::Choice_Panel = {};
  }

  void Install_Fakes() {
    Services::Reset_All();
    Services::Info.Err_Log = [this](int Code, const std::string& Text) {
      Log.emplace_back(Code, Text);
      return Code;
    };
    Services::Info.Show_Info = [this](const std::string& T, const std::string& M1, const std::string& M2,
                                      const std::string& C, const std::string& A) {
      Messages.push_back({T, M1, M2, C, A});
      return 1;
    };
    Services::Window.SetBtn_Min = [this](const std::string& N, double V) { Btn_Min[N] = V; };
    Services::Window.SetBtn_Max = [this](const std::string& N, double V) { Btn_Max[N] = V; };
    Services::Window.FormResize = [this] { ++Form_Resizes; };
    Services::Window.Btn_Pnl_Tgc_CancelChange_State = [this] { ++Tgc_Cancels; };
    Services::File.Close_GetFile_Browse = [this] { ++Browse_Closes; };
    Services::MD.Ini_VIZ_MD_Probes_Parameters = [this] { ++Probe_Loads; };
    Services::File.Load_Or_Create_Cfg_File = [this] { return Load_Cfg(); };
    Services::File.Create_Default_Cfg_File = [this] {
      ++Creates;
      return Create_Result;
    };
    Services::File.Save_Cfg_File = [this] {
      ++Saves;
      return 0;
    };
  }

  // The file as the configuration unit leaves it: the tables sized, the defaults of the
  // model in every block, and setting 1 (the one used last) holding them.
  int Load_Cfg() {
    using namespace Orva_Data;
    ++Loads;
    if (Load_Result != 0) return Load_Result;
    Parameter::Size_Channel_Tables();
    Parameter::Size_Settings_Tables();
    Parameter::Set_Default_Parameters_Fct();
    if (Corrupt_Until_Created && Creates == 0) Freq_Emi = 0;
    Current_Channel = 1;
    for (int Ch = 1; Ch <= Parameter::Nb_Channel_Blocks(); ++Ch) Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
    Orva_Cfg.Current_Used_Setting = 1;
    Parameter::Write_Current_Para_Fct_On_Setting(1);
    Edit_Setting();
    Measured_Data = -1;  // whatever the start-up finds must come from the setting
    return 0;
  }

  // Slot of channel Ch's block in setting 1.
  static Integer& Setting_Slot(int Ch, int Slot) {
    return Orva_Data::Settings_Channels_Para_Fct[static_cast<std::size_t>(Ch - 1) * Orva_Data::Para_Block_Size +
                                                 static_cast<std::size_t>(Slot)];
  }

  template <class T>
  T* Add(const std::string& Name, int Left = 0, int Top = 0, int Width = 50, int Height = 20) {
    auto* C = new T(Window.get());
    C->SetName(Name);
    C->SetParent(Window.get());
    C->SetBounds(Left, Top, Width, Height);
    return C;
  }
  template <class T>
  T* Find(const std::string& Name) const {
    return dynamic_cast<T*>(Window->FindComponent(Name));
  }

  void Build_Window() {
    Window = std::make_unique<TForm>(nullptr);
    Window->SetBounds(0, 0, 1200, 800);
    Add<TNy_Button>("Btn_EmiRec");
    Add<TLabel>("Lbl_Overlapped");
    Add<TNy_Value_Button>("Btn_Resolution_mm_2", 10, 100, 120, 40);
    Add<TNy_Value_Button>("Btn_Spatial_Filter", 10, 200, 120, 30);
    for (int Ch = 4; Ch <= 10; ++Ch) Add<TNy_Button>("Btn_Select_CH" + std::to_string(Ch));
    for (const char* C : {"Combo_Mpx_First_Channel", "Combo_Mpx_Ch_Copy_Para", "Combo_CurveColor"}) Add<TComboBox>(C);
    const int Left[] = {100, 0, 0, 0, 0, 0};
    const char* Menus[] = {"Btn_Menu_Filters", "Btn_Menu_Tools",  "Btn_Menu_Mpx",
                           "Btn_Menu_VIZ_MD",  "Btn_Menu_Simul", "Btn_Menu_Display"};
    for (int i = 0; i < 6; ++i) Add<TNy_Button>(Menus[i], Left[i], 0, 50, 20);
    Add<TNy_Panel>("Pnl_Status", 0, 700, 1000, 30);
    Add<TNy_Button>("Btn_Exit", 0, 5, 60, 20);
    Add<TNy_Panel>("Pnl_Recorder")->SetVisible(false);
    Add<TNy_Panel>("Pnl_GetFile")->SetVisible(true);
    Add<TNy_Button>("Btn_Default_Para_all");
    Add<TNy_Panel>("Pnl_Cursor2_Values");
    Add<TLabel>("Lbl_Cursor2_Depth");
    Panels::Set_Host_Form(Window.get());
  }

  // ---- instruments and bundles ----

  std::shared_ptr<D2xx::TVirtual_Board> Plug_Board(const std::string& Desc = "KEL3010",
                                                   const std::string& Version = "12ABA1C",
                                                   const std::string& Serial = "12ABA107") {
    auto B = std::make_shared<D2xx::TVirtual_Board>(Serial, Desc);
    std::copy(Version.begin(), Version.end(), B->Signature.begin());
    B->Signature[7] = 7;
    Bus->Plug(B);
    return B;
  }
  D2xx::TVirtual_Bridge Plug_Bridge(const std::string& Desc, const std::string& Serial) {
    D2xx::TVirtual_Bridge Br(Serial, Desc);
    Br.Plug_Into(*Bus);
    return Br;
  }

  // Bundle bytes, also for the test-case tables.
 public:
  static void Put_U32(std::vector<std::uint8_t>& B, std::size_t At, std::uint32_t V) {
    for (int i = 0; i < 4; ++i) B[At + i] = static_cast<std::uint8_t>(V >> (8 * i));
  }

  // A synthetic bundle: identifier, (ADSP-21262) six filter blocks, the offset table,
  // the image-area length and two copies of one image, every slot of the family on the
  // first one but slot 1 on the second. The 21262 image has a program of Program_Bytes
  // bytes; the 2148x image is filler holding the largest parameter area of its family
  // (8592 words).
  static std::vector<std::uint8_t> Bundle(bool Family_21262, const std::string& Identifier = "ORVABIN_7.02.1\r\n",
                                          std::uint32_t Program_Bytes = 12) {
    std::vector<std::uint8_t> B(Identifier.begin(), Identifier.end());
    B.resize(16, 0);
    if (Family_21262)
      for (int i = 0; i < 3072; ++i) B.push_back(static_cast<std::uint8_t>('0' + i % 2));
    const std::size_t Table = B.size();
    B.resize(Table + 84, 0);
    std::vector<std::uint8_t> Image;
    if (Family_21262) {
      Image.assign(1544 + Program_Bytes, 0);
      for (std::size_t i = 0; i < Image.size(); ++i) Image[i] = static_cast<std::uint8_t>(i * 7);
      Put_U32(Image, 1536, Program_Bytes);
    } else {
      Image.assign(4 + 1552 + 4 * 8592, 0xA5);
      Put_U32(Image, 0, 1552 + 4 * 8592);
    }
    Put_U32(B, Table + 4, static_cast<std::uint32_t>(Image.size()));
    Put_U32(B, Table + 80, static_cast<std::uint32_t>(2 * Image.size()));
    B.insert(B.end(), Image.begin(), Image.end());
    B.insert(B.end(), Image.begin(), Image.end());
    return B;
  }
 protected:
  void Write_Program_File(const std::string& Name, const std::vector<std::uint8_t>& Bytes) const {
    std::ofstream F(Program_Dir / Name, std::ios::binary);
    F.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  }

  // The operator window's first-idle start-up up to the engine's part: connection,
  // simulation as model 5000 when there is no instrument, then Initialize_General.
  int Start() {
    using namespace Orva_Data;
    const int r = Kel_Init::Fixe_Simul_And_Ini_USB();
    if (r == Kel_Init::Usb_Simulation || r == Kel_Init::Usb_Other) Kel_Model_Simul = Kel_Model = 5000;
    return Kel_Init::Initialize_General();
  }

  bool Logged(int Code, const std::string& Text) const {
    for (const auto& L : Log)
      if (L.first == Code && L.second == Text) return true;
    return false;
  }
};
