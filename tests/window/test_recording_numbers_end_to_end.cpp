// The numbers a recording gives out, end to end: the operator records in simulation
// (de-aliased velocities whose records change unit as the flow crosses 1000 mm/s),
// trims the first records away and stores the binary file with its text exports;
// a reader written apart from the program (tests/files/recording_reader.h) reads the
// binary file and works out what the value file, the statistics file and the
// comparison's mean must hold; the program's files must say the same to the
// precision they print.
#include "end_to_end_fixture.h"
#include "files/Compare.h"
#include "files/Disk_Read.h"
#include "pack/Ny_Sliding_Bar.h"
#include "state/Parameter.h"
#include "tests/files/recording_reader.h"

namespace {

namespace RR = Recording_Reader;

class Recording_Numbers : public End_To_End {
 protected:
  String Path(const String& Name) const { return ResolvePath(Dir.path().toStdString() + "/" + Name); }
  bool Visible(const String& Name) {
    TControl* C = Ctl(Name);
    return C && C->Visible();
  }
  void Move_Cursor1(int Position) {
    auto* Bar = dynamic_cast<TNy_Sliding_Bar*>(Ctl("Slide_Bar_Pnl_Recorder"));
    ASSERT_NE(Bar, nullptr);
    Bar->SetCursor1_Position(Position);
    Bar->On_Cursor1_Movement(Bar);
  }
  // The simulated echo of every channel: flat over the gates, its Doppler frequency
  // a triangle from 0 to F0 Hz over Period_ms, strong and clean.
  struct TSimul_Kept {
    std::array<Integer, 17> Flg = Sharc_Simul_Flg, Fkel = Sharc_Simul_Fkel;
    ~TSimul_Kept() {
      Sharc_Simul_Flg = Flg;
      Sharc_Simul_Fkel = Fkel;
    }
  };
  static void Simulated_Triangle(int F0, int Period_ms) {
    for (std::size_t c = 1; c <= 16; ++c) {
      Sharc_Simul_Flg[c] = (Period_ms ? (1 << 18) : 0) | (0x40 << 8) | 80;
      Sharc_Simul_Fkel[c] = (Period_ms << 16) | F0;
    }
  }
  // Record, stop after Profiles profiles, trim the first tenth away, store as Base
  // with the value and statistics exports.
  void Record_Trim_Store(int Profiles, const String& Base) {
    Steps.insert(Steps.end(), {
        [this] {
          if (!Acquiring_Since(Mark) || Caption("Btn_Recorder_Record") != "Record") return false;
          Press("Btn_Recorder_Record");
          return true;
        },
        [this, Profiles] {
          if (Caption("Btn_Recorder_Record") != "Stop" || No_Profile_In_Block < Profiles) return false;
          Press("Btn_Recorder_Record");
          return true;
        },
        [this] {
          if (Pause == 0 || !Visible("Slide_Bar_Pnl_Recorder")) return false;
          Move_Cursor1(100);
          Press("Btn_Recorder_Store");
          return true;
        },
        [this, Base] {
          if (!Visible("Pnl_Store")) return false;
          Mark = Restarts;
          Store_With_Exports(Dir.path().toStdString(), Base);
          return true;
        },
        [this] { return Acquiring_Since(Mark); },
    });
  }
  // The file names and options, and the comparison, back as found at the end.
  struct TFiles_Kept {
    String Write_Dir = Data_Write_Directory, Read_Dir = Data_Read_Directory, Name = Last_Used_FileName;
    Integer Format = Record_Format;
    ~TFiles_Kept() {
      Data_Write_Directory = Write_Dir;
      Data_Read_Directory = Read_Dir;
      Last_Used_FileName = Name;
      Record_Format = Format;
      CompPro_Mode = 0;
      for (auto& S : Compare::CompPro) S = Compare::Free_Record();
    }
  };
  int Mark = 0;
};

// De-aliased velocities (dual PRF) of a flow whose speed runs up and down across
// 1000 mm/s: the records' corrected-velocity sections change between mm/s and tenths
// of mm/s. The first tenth of the recording is trimmed away before the store.
TEST_F(Recording_Numbers, DeAliasedVelocitiesCrossingTheUnitChange) {
  TSimul_Kept Kept_Simul;
  TFiles_Kept Kept_Files;
  Steps = {
      [this] {
        if (!Acquiring_Since(0)) return false;
        Measured_Data = 0;
        Aliasing_Ctrl_1 = (Aliasing_Ctrl_1 & ~Integer{13}) | 3;  // dual PRF switched on, its ratio kept
        Aliasing_Ctrl_2 = 7;
        Freq_Emi = 2000;
        Doppler_Angle = 70;
        Nb_Gates = 50;
        Force_Prf = true;
        Assisted_Mode = false;
        Prf_Periode_us = 200;
        Simulated_Triangle(2200, 300);
        Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
        Parameter::Write_Para_Slot(Current_Channel, 1, 0);
        Mark = Restarts;
        Post_Command(2);
        return true;
      },
  };
  Record_Trim_Store(80, "dealiased");
  Run();
  const String D = Dir.path().toStdString();
  const RR::TData_File F = RR::Read_Data_File(Path("dealiased.BDD"), 5000);
  ASSERT_TRUE(F.Whole);
  // The recording holds velocity sections of both units.
  std::set<int> Units;
  for (const RR::TRecord& R : F.Profiles)
    for (const RR::TSection& S : R.Sections)
      if (S.Type == 16 || S.Type == 17) Units.insert(S.Type);
  ASSERT_EQ((std::set<int>{16, 17}), Units) << "the simulated flow did not cross the unit change";
  RR::TMode Mode;
  Mode.Dealiasing = true;
  RR::Check_Exports(Path("dealiased.BDD"), Path("dealiased.ADD"), Path("dealiased_Stat.ADD"), 5000, Mode,
                    {Current_Channel});

  // The comparison's mean of the corrected velocities (the third section) over every
  // profile, and its text export.
  Data_Read_Directory = D;
  Last_Used_FileName = "dealiased";
  ASSERT_EQ(0, Disk::Read_Measure(0));
  ASSERT_GE(F.Profiles[0].Sections.size(), 3u);
  const int Channel = F.Profiles[0].Channel;
  const std::vector<double> Mean = RR::Expected_Mean(F, Channel, 3, 1, 1, 1, static_cast<int>(F.Profiles.size()));
  for (auto& C : Compare::CompPro) C = Compare::Free_Record();
  Compare::TCompPro& C = Compare::CompPro[1];
  C.No_Channel = Channel;
  C.From_Block = C.To_Block = 1;
  C.From_Profile = 1;
  C.To_Profile = static_cast<std::int32_t>(F.Profiles.size());
  C.Data_Type = F.Profiles[0].Sections[2].Type;
  C.Multiply = 1;
  C.Zero_Rejected = 0;
  CompPro_Mode = 1;
  Cine_Mode = false;  // the file's parameters are in force
  ASSERT_EQ(0, Compare::Make_Curve(1, 3));
  C.No_Curve = 3;
  Data_Write_Directory = D;
  Last_Used_FileName = "compared";
  Record_Format = 2;
  Compare::Record_CDP_File();
  const auto Export = RR::Lines(RR::Read_Text(Path("compared_ASCI.ASC")));
  ASSERT_EQ(2u, Export.size());
  const auto Y = RR::Cells(Export[1]);
  ASSERT_EQ(Mean.size(), Y.size());
  for (std::size_t g = 0; g < Y.size(); ++g)
    EXPECT_NEAR(Mean[g], RR::Number(Y[g]), 0.0005 + 1e-9) << "gate " << g + 1;
}

}  // namespace
