// Shared set-up of the configuration-file tests: a temporary program directory, a
// simulated model, recorded messages and log lines, and a fake operator window.
#pragma once

#include <tuple>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "files/Disk_uti.h"
#include "fuzz/fuzz_scratch.h"
#include "platform/win/Paths.h"
#include "state/Services.h"

struct TCfg_Test_Env {
  String Root, Prog, User, Home, Saved_Home;
  std::vector<String> Titles;     // titles of the message panels shown
  std::vector<String> Messages;   // their first lines
  std::vector<String> Lines_2;    // and their second
  std::vector<String> Log_Lines;  // error-log texts
  TCfg_Window_Geometry Window;    // what the fake window reports
  TCfg_Window_Geometry Applied;   // what the configuration applied to it
  int Applied_Count = 0;
  // The model in force before the test (Use_Model changes it), given back by Stop.
  static auto Model_Globals() {
    using namespace Orva_Data;
    return std::tie(Kel_Model, Kel_Model_Simul, Kel_Model_Connected, Nb_Max_Channels, Nb_Max_Bytes_Tgc, AD_Vmax,
                    Simul);
  }
  std::tuple<Integer, Integer, Integer, Integer, Integer, Integer, Boolean> Kept_Model;

  void Start() {
    Kept_Model = Model_Globals();
    char Tmpl[] = "/tmp/orva_cfg_XXXXXX";
    Root = mkdtemp(Tmpl);
    Prog = Root + "/prog";
    User = Root + "/user";
    ForceDirectories(Prog);
    // The user's home (where a setting's missing folder leads) inside the test's folder.
    Home = Root + "/home";
    ForceDirectories(Home);
    if (const char* H = std::getenv("HOME")) Saved_Home = H;
    setenv("HOME", Home.c_str(), 1);
    SetProgramDirectory(Prog);
    SetUserDataDirectory(User);
    Services::Reset_All();
    Services::Info.Show_Info = [this](const String& T, const String& M1, const String& M2, const String&,
                                      const String&) {
      Titles.push_back(T);
      Messages.push_back(M1);
      Lines_2.push_back(M2);
      return 1;
    };
    Services::Info.Err_Log = [this](int Code, const String& Txt) {
      Log_Lines.push_back(Txt);
      return Code;
    };
    Window.Top = 10;
    Window.Left = 20;
    Window.Width = 1000;
    Window.Height = 800;
    Window.Client_Width = 990;
    Window.Client_Height = 770;
    Disk_uti::Cfg_Window.Get = [this] { return Window; };
    Disk_uti::Cfg_Window.Apply = [this](const TCfg_Window_Geometry& G) {
      Applied = G;
      ++Applied_Count;
    };
    Disk_uti::Cfg_Window.Screen = [] { return TCfg_Screen_Area{0, 0, 1920, 1080}; };
  }
  void Stop() {
    Model_Globals() = Kept_Model;
    Disk_uti::Cfg_Window = TCfg_Window_Services{};
    Services::Reset_All();
    SetProgramDirectory("");
    SetUserDataDirectory("");
    if (Saved_Home.empty()) unsetenv("HOME");
    else setenv("HOME", Saved_Home.c_str(), 1);
    std::system(("rm -rf '" + Root + "'").c_str());
  }
  // A simulated model: N channels, 2048 gain cells, the file name of that model.
  static void Use_Model(int Model, int N) {
    using namespace Orva_Data;
    Kel_Model = Kel_Model_Simul = Model;
    Kel_Model_Connected = 0;
    Simul = true;
    Nb_Max_Channels = N;
    Nb_Max_Bytes_Tgc = 2048;
    AD_Vmax = Model == 5000 ? 8192 : 2048;
    Orva_Cfg_File_Name = Disk_uti::Cfg_File_Name(true, Model, "");
    Orva_Cfg = TOrva_Cfg{};
    Settings_Channels_Para_Fct.clear();
    Settings_Channels_Tgc.clear();
  }
  String Cfg_Path() const { return Prog + "/" + Orva_Data::Orva_Cfg_File_Name; }
  // The one file set aside for Path (the configuration's when none is named); a
  // failure when there is none or more than one.
  String Backup(const String& Path = "") const {
    const std::vector<String> Kept = Fuzz_Scratch::Backups_Of(Path.empty() ? Cfg_Path() : Path);
    EXPECT_EQ(Kept.size(), 1u);
    return Kept.empty() ? String() : Kept.back();
  }

  static std::vector<std::uint8_t> Read(const String& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  }
  static void Write(const String& Path, const std::vector<std::uint8_t>& Bytes) {
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()),
                                                static_cast<std::streamsize>(Bytes.size()));
  }
  static std::int32_t I32(const std::vector<std::uint8_t>& B, std::size_t Ofs) {
    std::int32_t V;
    std::memcpy(&V, B.data() + Ofs, 4);
    return V;
  }
  static void Put_I32(std::vector<std::uint8_t>& B, std::size_t Ofs, std::int32_t V) { std::memcpy(B.data() + Ofs, &V, 4); }
  // A short string field: its length byte and that many bytes.
  static String Short_String(const std::vector<std::uint8_t>& B, std::size_t Ofs) {
    return String(reinterpret_cast<const char*>(B.data() + Ofs + 1), B[Ofs]);
  }
};
