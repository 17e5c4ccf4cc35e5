// Defaults per model, the ten user settings and the saved-state stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Settings_Tables.h"
#include "state/Services.h"

using namespace Orva_Data;
namespace fs = std::filesystem;

namespace {

// An instrument of the model whose configuration was read (its settings tables sized
// for it); with Configuration false, a data file of the model read instead.
void Use_Model(int Model, int Nb_Ch, bool Configuration = true) {
  Kel_Model = Model;
  if (Configuration) Kel_Model_Connected = Model;
  Nb_Max_Channels = Nb_Ch;
  Nb_Max_Bytes_Tgc = 2048;
  AD_Vmax = Model == 5000 ? 8192 : 2048;
  Simul = false;
  Mpx_Mode = 0;
  Parameter::Size_Channel_Tables();
  if (Configuration) Parameter::Size_Settings_Tables();
}

// A recognisable state number k: tables, run-wide words, names.
void Make_State(int k) {
  for (std::size_t i = 0; i < Channels_Para_Fct.size(); ++i) Channels_Para_Fct[i] = k * 100000 + static_cast<int>(i);
  for (std::size_t i = 0; i < Channels_Tgc.size(); ++i) Channels_Tgc[i] = static_cast<std::uint8_t>(k * 7 + i);
  Current_Channel = k % Nb_Max_Channels + 1;
  Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  Mpx_Mode = 0x10010 + (k << 4);
  Mpx_Nb_Sequences = k;
  Trigger_Mode = 4 + k;
  Nb_Profiles_Max_In_Block = 100 + k;
  KEL5000_Group_Mode[3] = 16 + k;
  Record_Format = k;
  Cine_Waiting_Time = 50 + k;
  Data_Read_Directory = "Read_" + std::to_string(k);
  Data_Write_Directory = "Write_" + std::to_string(k);
  Last_Used_FileName = "Kel_Data_" + std::to_string(k);
  Trigger_Root_FileName = "Trig_\xC3\xA9_" + std::to_string(k);
  Profile_Previsu_Unit = k & 1;
  Display_Info_Byte = k;
}

struct Snapshot {
  std::vector<Integer> Para;
  std::vector<std::uint8_t> Tgc;
  int Channel, Freq, Mpx, Seq, Trig, Block_Size, Rec, Cine, Unit, Info, Model, Nb_Ch;
  String Read_Dir, Write_Dir, Last, Root;
};

Snapshot Take() {
  return Snapshot{Channels_Para_Fct, Channels_Tgc, Current_Channel, Freq_Emi, Mpx_Mode, Mpx_Nb_Sequences, Trigger_Mode,
                  Nb_Profiles_Max_In_Block, Record_Format, Cine_Waiting_Time, Profile_Previsu_Unit, Display_Info_Byte,
                  Kel_Model, Nb_Max_Channels, Data_Read_Directory, Data_Write_Directory, Last_Used_FileName,
                  Trigger_Root_FileName};
}

void Expect_Same(const Snapshot& A, const Snapshot& B) {
  EXPECT_EQ(A.Para, B.Para);
  EXPECT_EQ(A.Tgc, B.Tgc);
  EXPECT_EQ(A.Channel, B.Channel);
  EXPECT_EQ(A.Freq, B.Freq);
  EXPECT_EQ(A.Mpx, B.Mpx);
  EXPECT_EQ(A.Seq, B.Seq);
  EXPECT_EQ(A.Trig, B.Trig);
  EXPECT_EQ(A.Block_Size, B.Block_Size);
  EXPECT_EQ(A.Rec, B.Rec);
  EXPECT_EQ(A.Cine, B.Cine);
  EXPECT_EQ(A.Unit, B.Unit);
  EXPECT_EQ(A.Info, B.Info);
  EXPECT_EQ(A.Model, B.Model);
  EXPECT_EQ(A.Nb_Ch, B.Nb_Ch);
  EXPECT_EQ(A.Read_Dir, B.Read_Dir);
  EXPECT_EQ(A.Write_Dir, B.Write_Dir);
  EXPECT_EQ(A.Last, B.Last);
  EXPECT_EQ(A.Root, B.Root);
}

// What a pop gives: the pushed state, with the folders of the last file read or stored
// kept from the state it replaces.
Snapshot Popped(Snapshot Pushed, const Snapshot& Replaced) {
  Pushed.Read_Dir = Replaced.Read_Dir;
  Pushed.Write_Dir = Replaced.Write_Dir;
  return Pushed;
}

// Everything the settings tests change, put back when each ends: the states they
// make reach the current channel's variables (a block of numbers that are no
// parameters), which later tests would otherwise start from.
struct TKept_State {
  Snapshot S = Take();
  std::vector<Integer> Variables = [] {
    std::vector<Integer> B(Para_Block_Size);
    Parameter::Write_Para_Fct(B, 1);
    return B;
  }();
  std::array<Integer, 5> Group = KEL5000_Group_Mode;
  int Counter = Save_Kel_State_Counter;
  // The settings tables and the model they were sized for.
  std::vector<Integer> Settings_Para = Settings_Channels_Para_Fct;
  std::vector<std::uint8_t> Settings_Tgc = Settings_Channels_Tgc;
  Integer Settings_Model = Parameter::Settings_Model();
  int Settings_Channels = Parameter::Settings_File_Channels();
  Integer Connected = Kel_Model_Connected;
  void Restore() const {
    if (Settings_Model != 0) {
      Kel_Model = Settings_Model;
      Nb_Max_Channels = Settings_Channels;
      Parameter::Size_Settings_Tables();
    }
    Settings_Channels_Para_Fct = Settings_Para;
    Settings_Channels_Tgc = Settings_Tgc;
    Kel_Model_Connected = Connected;
    Channels_Para_Fct = S.Para;
    Channels_Tgc = S.Tgc;
    Parameter::Read_Para_Fct(Variables, 1);
    Current_Channel = S.Channel;
    Freq_Emi = S.Freq;
    Mpx_Mode = S.Mpx;
    Mpx_Nb_Sequences = S.Seq;
    Trigger_Mode = S.Trig;
    Nb_Profiles_Max_In_Block = S.Block_Size;
    Record_Format = S.Rec;
    Cine_Waiting_Time = S.Cine;
    Profile_Previsu_Unit = S.Unit;
    Display_Info_Byte = S.Info;
    Kel_Model = S.Model;
    Nb_Max_Channels = S.Nb_Ch;
    Data_Read_Directory = S.Read_Dir;
    Data_Write_Directory = S.Write_Dir;
    Last_Used_FileName = S.Last;
    Trigger_Root_FileName = S.Root;
    KEL5000_Group_Mode = Group;
    Save_Kel_State_Counter = Counter;
  }
};

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::Reset_All();
    Save_Kel_State_Counter = 0;
    Services::Info.Show_Info = [this](const std::string& T, const std::string& M1, const std::string& M2,
                                      const std::string&, const std::string& B) {
      Messages.push_back(T + "|" + M1 + "|" + M2 + "|" + B);
      return 1;
    };
  }
  void TearDown() override {
    Kept.Restore();
    Services::Reset_All();
  }
  TKept_State Kept;
  std::vector<std::string> Messages;
};

}  // namespace

TEST_F(Settings, DefaultsPerModel) {
  Use_Model(4000, 4);
  Div_Freq_AD = 0;
  Parameter::Set_Default_Parameters_Fct();
  EXPECT_EQ(3, Freq_AD_Info);
  EXPECT_EQ(34, Div_Freq_AD);
  EXPECT_EQ(0x000A1100, FFT_Ctrl_1);
  EXPECT_EQ(0x10A8B508, KEL4000_Mod_Fct1);
  EXPECT_EQ(13, (KEL4000_Mod_Fct1 >> 10) & 31);
  EXPECT_EQ(2048, Module_Scale);
  EXPECT_EQ(0x00010010, Mpx_Mode);
  EXPECT_TRUE(Assisted_Mode);
  EXPECT_EQ(1000, Prf_Periode_us);
  EXPECT_EQ(100, User_Depth);

  Use_Model(3010, 10);
  Div_Freq_AD = 17;
  Parameter::Set_Default_Parameters_Fct();
  EXPECT_EQ(0x280C0600, Freq_AD_Info);
  EXPECT_EQ(17, Div_Freq_AD);

  Use_Model(5000, 16);
  Parameter::Set_Default_Parameters_Fct();
  EXPECT_EQ(4, Freq_AD_Info);
  EXPECT_EQ(8192, Module_Scale);
  EXPECT_EQ(8192, MD_Module_Scale_Tr2);

  // No instrument: the simulated model.
  Kel_Model_Connected = 0;
  Kel_Model_Simul = 3000;
  Parameter::Set_Default_Parameters_Fct();
  EXPECT_EQ(3000, Kel_Model);
  EXPECT_EQ(0x280C0600, Freq_AD_Info);
}

TEST_F(Settings, TenSettingsStoredAndRecalledByteIdentically) {
  Use_Model(4000, 4);
  const fs::path Base = fs::temp_directory_path() / ("orva_settings_" + std::to_string(::getpid()));
  fs::create_directories(Base / "Read_Dir_Mixed");
  std::vector<Snapshot> Stored;
  for (int s = 1; s <= 10; ++s) {
    Make_State(s);
    Data_Read_Directory = (Base / "Read_Dir_Mixed").string();
    Data_Write_Directory = Base.string();
    GetFile_Preview = (s % 2) == 0;
    Parameter::Write_Current_Para_Fct_On_Setting(s);
    Stored.push_back(Take());
  }
  for (int s = 10; s >= 1; --s) {
    SCOPED_TRACE(s);
    Make_State(50 + s);
    TPara_Setting Before;
    std::memcpy(&Before, &Orva_Cfg.Para_Setting[s - 1], sizeof Before);
    Parameter::Read_Current_Para_Fct_From_Setting(s);
    Snapshot Now = Take();
    // Read_Current_Para_Fct_From_Setting loads no block into the variables.
    // nor the display preferences, which are the configuration record's.
    Now.Freq = Stored[s - 1].Freq = 0;
    Now.Unit = Stored[s - 1].Unit;
    Now.Info = Stored[s - 1].Info;
    Expect_Same(Stored[s - 1], Now);
    EXPECT_EQ((s % 2) == 0, GetFile_Preview);
    // Storing the recalled state again gives the same record, byte for byte.
    Parameter::Write_Current_Para_Fct_On_Setting(s);
    EXPECT_EQ(0, std::memcmp(&Before, &Orva_Cfg.Para_Setting[s - 1], sizeof Before));
  }
  fs::remove_all(Base);
}

TEST_F(Settings, RecallKeepsCaseAndReplacesMissingDirectoryByHome) {
  Use_Model(3000, 1);
  const fs::path Dir = fs::temp_directory_path() / ("orva_Lower_case_" + std::to_string(::getpid()));
  fs::create_directories(Dir);
  Make_State(1);
  Data_Read_Directory = Dir.string();
  Data_Write_Directory = "C:\\Gone\\Since\\Long";
  Parameter::Write_Current_Para_Fct_On_Setting(3);
  Parameter::Read_Current_Para_Fct_From_Setting(3);
  EXPECT_EQ(Dir.string(), Data_Read_Directory);
  const char* Home = std::getenv("HOME");
  EXPECT_EQ(Home ? std::string(Home) : std::string("/"), Data_Write_Directory);
  fs::remove_all(Dir);
}

TEST_F(Settings, RecalledChannelIsBroughtInRange) {
  Use_Model(4000, 4);
  Make_State(2);
  Parameter::Write_Current_Para_Fct_On_Setting(5);
  Orva_Cfg.Para_Setting[4].Current_Channel = 99;  // as a damaged configuration file may hold
  Parameter::Read_Current_Para_Fct_From_Setting(5);
  EXPECT_EQ(4, Current_Channel);
  Orva_Cfg.Para_Setting[4].Current_Channel = -3;
  Parameter::Read_Current_Para_Fct_From_Setting(5);
  EXPECT_EQ(1, Current_Channel);
  // Setting numbers outside 1..10 do nothing.
  Current_Channel = 2;
  Parameter::Read_Current_Para_Fct_From_Setting(11);
  Parameter::Write_Current_Para_Fct_On_Setting(0);
  EXPECT_EQ(2, Current_Channel);
}

// A setting kept in a VIZ mode keeps the single-beam channel "VIZ 1D" goes back to,
// in the byte after the trigger file name (offset 517 of the record, three bytes of
// padding before): a start reading the setting knows it again. A zero byte (files of
// earlier versions) or a byte that is no channel of the model reads as none known.
TEST_F(Settings, ChannelBeforeTheVizModesIsKeptWithTheSetting) {
  const Integer Before_Kept = Current_Channel_Before_VIZ_MD;
  Use_Model(3010, 10);
  Make_State(3);
  Current_Channel = 10;
  Mpx_Mode = 4;
  Current_Channel_Before_VIZ_MD = 3;
  Parameter::Write_Current_Para_Fct_On_Setting(2);
  const auto* Record = reinterpret_cast<const std::uint8_t*>(&Orva_Cfg.Para_Setting[1]);
  EXPECT_EQ(Record[517], 3);
  EXPECT_EQ(Record[518], 0);
  EXPECT_EQ(Record[519], 0);
  Current_Channel_Before_VIZ_MD = 0;  // a new start knows none
  Parameter::Read_Current_Para_Fct_From_Setting(2);
  EXPECT_EQ(Current_Channel_Before_VIZ_MD, 3);
  EXPECT_EQ(Current_Channel, 10);
  for (const std::uint8_t Byte : {std::uint8_t{0}, std::uint8_t{11}, std::uint8_t{255}}) {
    auto* Bytes = reinterpret_cast<std::uint8_t*>(&Orva_Cfg.Para_Setting[1]);
    Bytes[517] = Byte;
    Current_Channel_Before_VIZ_MD = 7;
    Parameter::Read_Current_Para_Fct_From_Setting(2);
    EXPECT_EQ(Current_Channel_Before_VIZ_MD, 0) << int(Byte);
  }
  // The saved-state stack keeps it too.
  Current_Channel_Before_VIZ_MD = 4;
  Parameter::Save_Current_Kel_State();
  Current_Channel_Before_VIZ_MD = 9;
  Parameter::Recall_Saved_Kel_State();
  EXPECT_EQ(Current_Channel_Before_VIZ_MD, 4);
  Current_Channel_Before_VIZ_MD = Before_Kept;
}

TEST_F(Settings, ThreePushesAndPopsRestoreEachState) {
  Use_Model(4000, 4);
  int Instal_Calls = 0;
  Services::Engine.Instal_Options = [&Instal_Calls] { ++Instal_Calls; };
  std::vector<Snapshot> Pushed;
  for (int k = 1; k <= 3; ++k) {
    Make_State(k);
    GetFile_Preview = false;
    Parameter::Save_Current_Kel_State();
    Pushed.push_back(Take());  // after the push wrote the current channel's block
  }
  EXPECT_EQ(3, Save_Kel_State_Counter);
  Make_State(9);
  for (int k = 3; k >= 1; --k) {
    SCOPED_TRACE(k);
    GetFile_Preview = true;
    const Snapshot Replaced = Take();
    Parameter::Recall_Saved_Kel_State();
    Expect_Same(Popped(Pushed[k - 1], Replaced), Take());
    EXPECT_EQ("Read_9", Data_Read_Directory);
    EXPECT_EQ("Write_9", Data_Write_Directory);
    EXPECT_TRUE(GetFile_Preview);  // not part of a stack entry
    EXPECT_EQ(k - 1, Save_Kel_State_Counter);
  }
  EXPECT_EQ(3, Instal_Calls);
  // Empty stack: nothing happens.
  Make_State(7);
  const Snapshot Before = Take();
  Parameter::Recall_Saved_Kel_State();
  Expect_Same(Before, Take());
  EXPECT_EQ(0, Save_Kel_State_Counter);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(Settings, EleventhPushIsRefusedAndItsPopRestoresNothing) {
  Use_Model(3010, 10);
  std::vector<Snapshot> Pushed;
  for (int k = 1; k <= 10; ++k) {
    Make_State(k);
    Parameter::Save_Current_Kel_State();
    Pushed.push_back(Take());
  }
  const std::vector<Integer> Entries = Para_Fct_Current_Setting_Saved;
  Make_State(11);
  const Snapshot Eleventh = Take();
  Parameter::Save_Current_Kel_State();
  ASSERT_EQ(1u, Messages.size());
  EXPECT_EQ("Warning!|The current state can't be saved|Memory overflow|Continue", Messages[0]);
  EXPECT_EQ(Entries, Para_Fct_Current_Setting_Saved);
  // The pop matching the refused push changes nothing ...
  Parameter::Recall_Saved_Kel_State();
  Expect_Same(Eleventh, Take());
  EXPECT_EQ(10, Save_Kel_State_Counter);
  // ... and the next pop restores the tenth entry.
  Parameter::Recall_Saved_Kel_State();
  Expect_Same(Popped(Pushed[9], Eleventh), Take());
}

TEST_F(Settings, PopRestoresModelAndChannelCountFirst) {
  Use_Model(4000, 4);
  Make_State(4);
  Parameter::Save_Current_Kel_State();
  const Snapshot Pushed = Take();
  // A data file of model 5000 read meanwhile.
  Use_Model(5000, 16, false);
  Make_State(5);
  const Snapshot Replaced = Take();
  Parameter::Recall_Saved_Kel_State();
  EXPECT_EQ(4000, Kel_Model);
  EXPECT_EQ(4, Nb_Max_Channels);
  Expect_Same(Popped(Pushed, Replaced), Take());
}

// A data file of another model read, replayed or compared, and left: the ten
// settings of the instrument stay whole, every channel of every setting, and none
// takes the file's tables, on every model with a file of every other.
TEST_F(Settings, AFileOfAnotherModelLeavesTheTenSettingsWhole) {
  struct TModel {
    int Model, Nb_Ch;
  };
  const TModel Models[] = {{3000, 1}, {3010, 10}, {4000, 4}, {5000, 16}, {2000, 10}};
  for (const TModel& I : Models) {
    for (const TModel& F : Models) {
      if (F.Model == I.Model || I.Model == 2000) continue;
      SCOPED_TRACE(std::to_string(F.Model) + " file on a " + std::to_string(I.Model));
      Use_Model(I.Model, I.Nb_Ch);
      // Every setting's blocks and gain tables numbered as they were read.
      for (std::size_t i = 0; i < Settings_Channels_Para_Fct.size(); ++i)
        Settings_Channels_Para_Fct[i] = static_cast<Integer>(i * 7 + 3);
      for (std::size_t i = 0; i < Settings_Channels_Tgc.size(); ++i)
        Settings_Channels_Tgc[i] = static_cast<std::uint8_t>(i * 5 + 1);
      const std::vector<Integer> Para = Settings_Channels_Para_Fct;
      const std::vector<std::uint8_t> Tgc = Settings_Channels_Tgc;
      const std::size_t Blocks_A_Setting = I.Model == 5000 ? 16 : 10;
      ASSERT_EQ(std::size_t{Nb_Settings} * Blocks_A_Setting * Para_Block_Size, Para.size());
      Make_State(3);
      Parameter::Save_Current_Kel_State();  // as the file panel and the comparison do
      // The file read: its model, its channels, its blocks.
      Use_Model(F.Model, F.Nb_Ch, false);
      Make_State(4);
      Parameter::Save_Current_Kel_State();  // a nested push and pop while it is in force
      Parameter::Recall_Saved_Kel_State();
      // Nothing of the file reaches a setting, nor does one load over it.
      Parameter::Write_Current_Para_Fct_On_Setting(1);
      Parameter::Write_Current_Para_Fct_On_Setting(10);
      const Snapshot File_State = Take();
      Parameter::Read_Current_Para_Fct_From_Setting(7);
      Expect_Same(File_State, Take());
      EXPECT_EQ(Para, Settings_Channels_Para_Fct);
      EXPECT_EQ(Tgc, Settings_Channels_Tgc);
      // Left: the instrument's state back, the settings as they were read.
      Parameter::Recall_Saved_Kel_State();
      EXPECT_EQ(I.Model, Kel_Model);
      EXPECT_EQ(Para, Settings_Channels_Para_Fct);
      EXPECT_EQ(Tgc, Settings_Channels_Tgc);
      // The instrument's own state is stored in a setting again.
      Parameter::Write_Current_Para_Fct_On_Setting(8);
      const std::size_t At = 7 * Blocks_A_Setting * Para_Block_Size;
      EXPECT_TRUE(std::equal(Channels_Para_Fct.begin(), Channels_Para_Fct.begin() + std::ptrdiff_t(Blocks_A_Setting * Para_Block_Size),
                             Settings_Channels_Para_Fct.begin() + std::ptrdiff_t(At)));
      EXPECT_EQ(Para[At - 1], Settings_Channels_Para_Fct[At - 1]);
      EXPECT_EQ(Para[At + Blocks_A_Setting * Para_Block_Size], Settings_Channels_Para_Fct[At + Blocks_A_Setting * Para_Block_Size]);
    }
  }
}

TEST(ShortString, CutOnCharacterBoundaryAndDecodedOnRead) {
  TShort_String<128> F{};
  // 127 'a' then e-acute (2 bytes): the character does not fit and is left out.
  const String Long = String(127, 'a') + "\xC3\xA9" + "tail";
  Parameter::Store_Short_String(F.data(), 128, Long);
  EXPECT_EQ(127, F[0]);
  EXPECT_EQ(String(127, 'a'), Parameter::Load_Short_String(F.data(), 128));
  // Bytes that are not UTF-8 (an older 8-bit text) read as Latin-1.
  F.fill(0);
  F[0] = 3;
  F[1] = 'd';
  F[2] = 0xE9;
  F[3] = 'b';
  EXPECT_EQ("d\xC3\xA9" "b", Parameter::Load_Short_String(F.data(), 128));
  // A damaged length byte never reads past the field.
  F[0] = 255;
  // 128 bytes are read: 'd', e-acute (2 bytes in UTF-8), 'b' and 125 zero bytes.
  const String Read = Parameter::Load_Short_String(F.data(), 128);
  EXPECT_EQ(129u, Read.size());
  EXPECT_EQ("d\xC3\xA9" "b", Read.substr(0, 4));
}
