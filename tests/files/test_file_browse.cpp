// The get-file panel's browser and preview: the last directory and file restored (two
// levels deep, without case, the exact spelling first), the kind of file shown by its
// base name, new folders named in place at the top of a tree, and the thumbnail's
// labels, curves and colours derived by hand.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#include "disk_fixture.h"
#include "ufd_fixture.h"
#include "files/Disk_Read.h"
#include "files/File_Browse.h"
#include "offscreen_app.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_previsu_plot.h"
#include "platform/vcl/FileCtrl.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Panels.h"
#include "state/Uti.h"

namespace {

using namespace Disk_Test;

const char* const Bdd_Filter = "(*.BDD)|*.BDD|  (*.*)|*.*";

class Browser : public Disk_Writer {
 protected:
  void SetUp() override {
    Disk_Writer::SetUp();
    Offscreen_App();
    Saved_Chosen = Chosen_File;
    // The user's home is the second "drive" of the drive box: the tree's top here.
    if (const char* H = std::getenv("HOME")) Saved_Home = H;
    Home = Root + "/home";
    ForceDirectories(Home);
    setenv("HOME", Home.c_str(), 1);
    char Cwd[4096] = {};
    Work_Dir = getcwd(Cwd, sizeof Cwd) ? Cwd : "";

    Window = std::make_unique<TForm>(nullptr);
    Window->SetBounds(0, 0, 1000, 700);
    auto* Pnl = Add<TNy_Panel>("Pnl_GetFile", Window.get(), 10, 10, 620, 453);
    Add<TNy_Panel>("Pnl_GetFile_Browse", Pnl, 10, 38, 350, 370);
    auto* Info = Add<TNy_Panel>("Pnl_GetFile_Info", Pnl, 370, 38, 240, 405);
    for (const char* L : {"Lbl_Pnl_GetFile_version", "Lbl_Pnl_GetFile_FileSize", "Lbl_Pnl_GetFile_FileDate"})
      Add<TLabel>(L, Info, 10, 10, 220, 16);
    auto* Comments = Add<TNy_Panel>("Pnl_GetFile_Comments", Info, 10, 74, 220, 36);
    Add<TLabel>("Lbl_Pnl_GetFile_Comments", Comments, 10, 10, 200, 16)->SetAutoSize(false);  // as in the form
    auto* Chan = Add<TNy_Panel>("Pnl_GetFile_Channel_Info", Info, 10, 118, 220, 278);
    for (const char* L : {"Lbl_Pnl_GetFile_Mpx", "Lbl_Pnl_GetFile_Channel", "Lbl_Pnl_GetFile_Nb_Prof",
                          "Lbl_Pnl_GetFile_Femi", "Lbl_Pnl_GetFile_Velocity", "Lbl_Pnl_GetFile_Depth",
                          "Lbl_Pnl_GetFile_Cor_Alia", "Lbl_Pnl_GetFile_Curves"})
      Add<TLabel>(L, Chan, 10, 10, 200, 16);
    auto* Frame = Add<TNy_Panel>("Pnl_GetFile_Profiles_Previsu", Chan, 10, 174, 200, 94);
    Plot = Add<TPrevisu_Plot>("Kel_Previsu", Frame, 0, 0, 10, 10);
    Kel_Previsu = Plot;
    Add<TNy_Panel>("Pnl_CompPro_SelCurve", Pnl, 10, 38, 570, 129)->SetVisible(false);
    Add<TNy_Panel>("Pnl_CompPro_SelIQ", Pnl, 10, 38, 570, 86)->SetVisible(false);
    Accept = Add<TNy_Button>("Btn_Pnl_GetFile_Accept", Pnl, 280, 418, 80, 25);
    No_Selection = Add<TLabel>("Lbl_Pnl_Get_File_No_Selection", Pnl, 100, 423, 90, 16);
    Panels::Set_Host_Form(Window.get());
    Disk::Install_Read_Services();
    File_Browse::Create_GetFile_Browse();
    Files = Panels::Host_Control<TFileListBox>("Files_List");
    Dirs = Panels::Host_Control<TDirectoryListBox>("Directory_List");
    Editor = Panels::Host_Control<TEdit>("New_Dir_Value");
    ASSERT_TRUE(Files && Dirs && Editor && Panels::Host_Control<TFilterComboBox>("Filters_List"));
    Filters_Type = Bdd_Filter;
    GetFile_Preview = true;
    CompPro_Mode = 0;
    Exit_Panel = 0;
  }
  void TearDown() override {
    File_Browse::Close_GetFile_Browse();
    Kel_Previsu = nullptr;
    Panels::Set_Host_Form(nullptr);
    Window.reset();
    char Cwd[4096] = {};
    EXPECT_EQ(Work_Dir, getcwd(Cwd, sizeof Cwd) ? Cwd : "");  // the working directory never changes
    Chosen_File = Saved_Chosen;
    if (Saved_Home.empty()) unsetenv("HOME");
    else setenv("HOME", Saved_Home.c_str(), 1);
    Disk_Writer::TearDown();
  }
  template <class T>
  T* Add(const String& Name, TWinControl* Parent, int L, int Tp, int W, int H) {
    auto* C = new T(Window.get());
    C->SetName(Name);
    C->SetParent(Parent);
    C->SetBounds(L, Tp, W, H);
    return C;
  }
  String Text(const char* Label) { return Panels::Host_Control<TLabel>(Label)->Caption(); }
  bool Shown(const char* Name) { return Panels::Host_Control<TControl>(Name)->Visible(); }

  // A data file Folder/Name (".BDD" in the case given) of ten velocity profiles of 50
  // gates, with the parameters below in its block.
  // Data = 29: raw data (IQ), as the raw-data tool stores it.
  void Data_File(const String& Folder, const String& Name, Integer Data = 0) {
    ForceDirectories(Folder);
    std::memcpy(Pld_Signature.Pld_Version, "120A01x", 7);  // model 3000
    Freq_Emi = 4000;
    Prf_Periode_us = 200;
    Sound_Speed = 1480;
    Doppler_Angle = 0;
    Scale_Angle = 3141;
    User_Depth = 100;
    Nb_Gates = 50;
    Measured_Data = Data;
    Aliasing_Ctrl_1 = 0x07081430;  // de-aliasing off, dual-PRF ratio 2
    Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
    std::vector<Bytes> R;
    for (int i = 0; i < 10; ++i) R.push_back(Make_Record({{0, Velocity(50, i)}}, 100 * i, 1, 1));
    Store({R});
    Data_Write_Directory = Folder;
    Last_Used_FileName = "tmp_written";
    ASSERT_EQ(0, Disk::Record_Measure());
    ASSERT_TRUE(RenameFile(Folder + "/tmp_written.bdd", Folder + "/" + Name));
  }
  // A comparison file: its identifier, a comment, the rest zero.
  void Cdp_File(const String& Path, const String& Comment) {
    String B = "CDPFILEV1.00.1\r\n" + Comment;
    B.resize(164128, '\0');
    Write(Path, B);
  }
  // Opens the browser on Data_Read_Directory and Last_Used_FileName for Ext.
  bool Open(const String& Ext = ".bdd") { return File_Browse::Open_GetFile_Browse(Ext); }
  // Opens the browser on Dir listing every file, nothing selected; a comparison file
  // previews as version 1.00.1, its name noted in Cdp_Previewed.
  void Open_Any_File() {
    Services::File.Preview_CDP_File = [this](const String& P) {
      Cdp_Previewed = P;
      File_Version_Text = "1.00.1";
      return 0;
    };
    Filters_Type = "(*.*)|*.*";
    Data_Read_Directory = Dir;
    Last_Used_FileName = "none";
    Open();
  }
  // The operator selects a file of the list.
  void Pick(const String& Name) {
    Files->SetFileName(Name);
    ASSERT_GE(Files->ItemIndex(), 0) << Name;
    File_Browse::Files_List_Change(Files);
  }
  // The folders in D, sorted.
  static std::vector<String> Folders(const String& D) {
    std::vector<String> Names;
    if (DIR* H = opendir(D.c_str())) {
      while (dirent* E = readdir(H)) {
        const String N = E->d_name;
        if (N != "." && N != ".." && E->d_type == DT_DIR) Names.push_back(N);
      }
      closedir(H);
    }
    std::sort(Names.begin(), Names.end());
    return Names;
  }

  std::unique_ptr<TForm> Window;
  TPrevisu_Plot* Plot = nullptr;
  TNy_Button* Accept = nullptr;
  TLabel* No_Selection = nullptr;
  TFileListBox* Files = nullptr;
  TDirectoryListBox* Dirs = nullptr;
  TEdit* Editor = nullptr;
  String Home, Saved_Home, Work_Dir, Saved_Chosen, Cdp_Previewed;
};

// TEST.BDD two levels below the top of a tree: both levels opened, the file selected
// and previewed. Only TEST.CDP there: nothing selected. No such directory: the home.
TEST_F(Browser, Restores_The_Last_Directory_And_File) {
  const String Deep = Home + "/Level1/Level2";
  Data_File(Deep, "TEST.BDD");
  Data_Read_Directory = Deep;
  Last_Used_FileName = "TEST";
  EXPECT_TRUE(Open());
  EXPECT_EQ(Deep, Dirs->Directory());
  ASSERT_EQ(3, Dirs->Count());  // the home, Level1 and Level2, each opened
  EXPECT_EQ(Home + "/Level1", Dirs->GetItemPath(1));
  EXPECT_EQ(2, Dirs->Level(2));
  EXPECT_EQ(Deep + "/TEST.BDD", Files->FileName());
  EXPECT_TRUE(Accept->Visible());
  EXPECT_EQ("", No_Selection->Caption());
  EXPECT_EQ("ORVA version = 7.02.1", Text("Lbl_Pnl_GetFile_version"));

  ASSERT_TRUE(DeleteFile(Deep + "/TEST.BDD"));
  Cdp_File(Deep + "/TEST.CDP", "");
  EXPECT_FALSE(Open());
  EXPECT_EQ(Deep, Dirs->Directory());
  EXPECT_EQ(-1, Files->ItemIndex());
  EXPECT_EQ(0, Files->Count());  // the filter shows data files only
  EXPECT_FALSE(Accept->Visible());
  EXPECT_EQ("No file selected", No_Selection->Caption());

  Data_Read_Directory = Home + "/Gone";
  EXPECT_FALSE(Open());
  EXPECT_EQ(Home, Data_Read_Directory);
  EXPECT_EQ(Home, Dirs->Directory());
  EXPECT_EQ(Home, Panels::Host_Control<TDriveComboBox>("Drive_List")->Drive());
}

// The last file is pre-selected whatever its extension among those the list shows: a
// beam-field file chosen from "Get data file" is selected again, and of two files with
// one base name the one chosen last. A name kept without its extension (as the
// configuration keeps it) is looked for under the extensions of the list. A name of no
// file in the folder (the name of before, brought back when a replay or the beam-field
// tool ends, the folder staying) gives way to the file last chosen there.
TEST_F(Browser, The_Last_File_Chosen_Is_Selected_Again_Whatever_Its_Extension) {
  const char* const Data_Filter = "(*.BDD, *.UFD)|*.BDD;*.UFD|  (*.*)|*.*";
  Data_File(Dir, "run.BDD");
  Data_File(Dir, "twin.BDD");
  const Bytes Ufd = Ufd_Fixture::Current_File("scan", {Ufd_Fixture::Slice(40, 3)});
  Write(Dir + "/field.UFD", String(Ufd.begin(), Ufd.end()));
  Write(Dir + "/twin.UFD", String(Ufd.begin(), Ufd.end()));
  Filters_Type = Data_Filter;
  Data_Read_Directory = Dir;
  Last_Used_FileName = "none";
  EXPECT_FALSE(Open());

  struct TCase {
    const char* Picked;  // chosen in the list before the panel opens again
    const char* Name;    // Last_Used_FileName when it opens (empty: as the choice left it)
    const char* Filter;
    const char* Selected;  // empty: nothing
  };
  const TCase Cases[] = {
      {"field.UFD", "", Data_Filter, "field.UFD"},
      {"twin.UFD", "", Data_Filter, "twin.UFD"},
      {"twin.BDD", "", Data_Filter, "twin.BDD"},
      {"run.BDD", "field", Data_Filter, "field.UFD"},  // from the configuration
      {"run.BDD", "twin", Data_Filter, "twin.BDD"},    // the caller's ".bdd" first
      {"field.UFD", "", Bdd_Filter, ""},               // a list of data files only
      {"field.UFD", "older", Data_Filter, "field.UFD"},
      {"twin.BDD", "older", Data_Filter, "twin.BDD"},
      {"field.UFD", "older", Bdd_Filter, ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(String(C.Picked) + " " + C.Name + " " + C.Filter);
    Filters_Type = Data_Filter;
    Open();
    Pick(C.Picked);
    if (*C.Name) Last_Used_FileName = C.Name;
    Filters_Type = C.Filter;
    EXPECT_EQ(*C.Selected != 0, Open(".bdd"));
    EXPECT_EQ(*C.Selected ? Dir + "/" + C.Selected : String(), Files->FileName());
    EXPECT_EQ(*C.Selected != 0, Accept->Visible());
    if (*C.Selected) {
      EXPECT_EQ(String(C.Selected).substr(0, String(C.Selected).find('.')), Last_Used_FileName);
    }
  }
  EXPECT_EQ(Dir, Data_Read_Directory);
}

// A stored directory that differs from the folders on disk only by case is restored
// like an exact one; where two folders differ only by case the exact one is taken.
TEST_F(Browser, Directory_Found_Without_Case_The_Exact_Spelling_First) {
  Data_File(Home + "/Runs/Day1", "test.bdd");
  Data_Read_Directory = Home + "/RUNS/day1";
  Last_Used_FileName = "TEST";
  EXPECT_TRUE(Open());
  EXPECT_EQ(Home + "/Runs/Day1", Dirs->Directory());
  EXPECT_EQ(Home + "/Runs/Day1/test.bdd", Files->FileName());

  ASSERT_EQ(0, ::mkdir((Home + "/RUNS").c_str(), 0777));  // beside Runs, differing only by case
  Data_File(Home + "/RUNS", "other.bdd");
  for (const String Typed : {"/RUNS", "/Runs"}) {
    Data_Read_Directory = Home + Typed;
    Last_Used_FileName = "other";
    EXPECT_EQ(Typed == "/RUNS", Open()) << Typed;
    EXPECT_EQ(Home + Typed, Dirs->Directory());
  }
}

// The panel works on base names and probes the data file first: X.CDP beside X.BDD
// shows the data file. A comparison file alone is shown by the comparison tool's
// reader, and nothing when that reader refuses it; any other file is refused.
TEST_F(Browser, The_Kind_Of_File_Shown_Is_That_Of_The_File_Selected) {
  Data_File(Dir, "X.BDD");
  Cdp_File(Dir + "/X.CDP", "Two runs");
  Cdp_File(Dir + "/Y.CDP", "Runs of May\r\nsecond line");
  Write(Dir + "/notes.txt", "not a recording");
  int Cdp_Reads = 0;
  int Cdp_Answer = 0;
  String Cdp_Path;
  Services::File.Preview_CDP_File = [&](const String& P) {
    ++Cdp_Reads;
    Cdp_Path = P;
    File_Version_Text = "1.00.1";
    File_Size_In_Bytes = 164128;
    File_Time_And_Date = "5, 14, 2026   10:00:00";
    return Cdp_Answer;
  };
  Filters_Type = "(*.*)|*.*";
  Data_Read_Directory = Dir;
  Last_Used_FileName = "none";
  EXPECT_FALSE(Open());

  // X.CDP beside the data file X.BDD: the comparison file selected is described.
  Pick("X.BDD");
  EXPECT_EQ("ORVA version = 7.02.1", Text("Lbl_Pnl_GetFile_version"));
  EXPECT_TRUE(Shown("Pnl_GetFile_Channel_Info"));
  Pick("X.CDP");
  EXPECT_EQ(Dir, Data_Read_Directory);
  EXPECT_EQ("X", Last_Used_FileName);
  EXPECT_EQ(1, Cdp_Reads);
  EXPECT_EQ("CDP version = 1.00.1", Text("Lbl_Pnl_GetFile_version"));
  EXPECT_FALSE(Shown("Pnl_GetFile_Channel_Info"));

  Pick("Y.CDP");
  EXPECT_EQ(2, Cdp_Reads);
  EXPECT_EQ(Dir + "/Y.CDP", ResolvePath(Cdp_Path));
  EXPECT_TRUE(Shown("Pnl_GetFile_Info"));
  EXPECT_FALSE(Shown("Pnl_GetFile_Channel_Info"));
  EXPECT_TRUE(Accept->Visible());
  EXPECT_EQ("CDP version = 1.00.1", Text("Lbl_Pnl_GetFile_version"));
  EXPECT_EQ("File size = 164128", Text("Lbl_Pnl_GetFile_FileSize"));
  EXPECT_EQ("Date and time = 5, 14, 2026   10:00:00", Text("Lbl_Pnl_GetFile_FileDate"));
  EXPECT_EQ("Runs of May\r\nsecond line", Text("Lbl_Pnl_GetFile_Comments"));
  // Both lines of the comment shown: the label two lines of 16 pixels, its box 10 below
  // it, the channel summary 16 lower and its plot 16 shorter (designed: label 16 high,
  // box 36 at 74, summary at 118, 278 high, plot 94 high).
  const auto Geometry = [] {
    std::vector<int> G;
    const auto Get = [](const char* N) { return Panels::Host_Control<TControl>(N); };
    for (const char* N : {"Lbl_Pnl_GetFile_Comments", "Pnl_GetFile_Comments"}) G.push_back(Get(N)->Height());
    const TControl* Chan = Get("Pnl_GetFile_Channel_Info");
    G.push_back(Chan->Top());
    G.push_back(Chan->Height());
    G.push_back(Get("Pnl_GetFile_Profiles_Previsu")->Height());
    return G;
  };
  EXPECT_EQ(Geometry(), (std::vector<int>{32, 52, 134, 262, 78}));

  Cdp_Answer = -1;
  Pick("Y.CDP");
  EXPECT_FALSE(Shown("Pnl_GetFile_Info"));
  EXPECT_FALSE(Accept->Visible());

  // A beam-field file: its header shown and channel 1's block put in force (word i of
  // the fixture's block is 500 + i); one cut short is refused with the reason.
  const Bytes Ufd = Ufd_Fixture::Current_File("Tank scan", {Ufd_Fixture::Slice(50, 3)});
  Write(Dir + "/Z.UFD", String(Ufd.begin(), Ufd.end()));
  Write(Dir + "/Short.UFD", String(Ufd.begin(), Ufd.begin() + 40));
  Files->Update();
  Pick("Z.UFD");
  EXPECT_EQ("Ufd version = 7.02.1", Text("Lbl_Pnl_GetFile_version"));
  EXPECT_EQ("File size = " + IntToStr(static_cast<Int64>(Ufd.size())), Text("Lbl_Pnl_GetFile_FileSize"));
  EXPECT_EQ("Tank scan", Text("Lbl_Pnl_GetFile_Comments"));
  EXPECT_EQ(Geometry(), (std::vector<int>{16, 36, 118, 278, 94}));  // one line: as designed
  EXPECT_TRUE(Shown("Pnl_GetFile_Info"));
  EXPECT_FALSE(Shown("Pnl_GetFile_Channel_Info"));
  EXPECT_TRUE(Accept->Visible());
  EXPECT_EQ(500, Channels_Para_Fct[0]);
  EXPECT_EQ(755, Channels_Para_Fct[255]);
  EXPECT_TRUE(File_Browse::Beam_Field_File_Shown());
  Pick("Short.UFD");
  EXPECT_EQ("ERROR: The parameter block is cut short", No_Selection->Caption());
  EXPECT_FALSE(File_Browse::Beam_Field_File_Shown());
  EXPECT_FALSE(Accept->Visible());

  Pick("notes.txt");
  EXPECT_EQ("The selected file is not a compatible KEL file", No_Selection->Caption());
  EXPECT_FALSE(Accept->Visible());
  EXPECT_FALSE(Shown("Pnl_GetFile_Info"));

  // Without the preview the data file's settings are read and nothing is shown. A
  // recording of another model can be chosen also for its settings: accepting it says
  // why they cannot be used.
  GetFile_Preview = false;
  Pick("X.BDD");
  EXPECT_TRUE(Accept->Visible());
  EXPECT_FALSE(Shown("Pnl_GetFile_Info"));
  Kel_Model = 5000;
  Pick("X.BDD");
  EXPECT_TRUE(Accept->Visible());
  Read_Only_Settings = true;
  for (const bool Preview : {false, true}) {
    GetFile_Preview = Preview;
    Kel_Model = 5000;
    Pick("X.BDD");
    EXPECT_TRUE(Accept->Visible()) << Preview;
    EXPECT_EQ("", No_Selection->Caption());
  }
  Read_Only_Settings = false;
}

// "Accept" is offered exactly for the files the preview could describe; for any file it
// rejects the button is hidden and the reason shown. The preview describes the file
// selected: a text file named X.BDD beside a beam-field file X.UFD is rejected, not
// shown as the beam-field file.
TEST_F(Browser, Accept_Offered_Only_For_A_File_The_Preview_Describes) {
  Data_File(Dir, "good.BDD");
  const String Good = [&] {
    std::ifstream In(Dir + "/good.BDD", std::ios::binary);
    return String(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  }();
  Write(Dir + "/text.BDD", "a text file, not a recording\n");
  Write(Dir + "/empty.BDD", "");
  // Cut inside the parameter blocks: nothing there tells a data file; cut inside its
  // first profile (model 3000: one block, one table and a depth record of 119 bytes
  // before it): a data file that cannot be read, not one without memory for it.
  Write(Dir + "/cut.BDD", Good.substr(0, 548 + 300));
  Write(Dir + "/cut2.BDD", Good.substr(0, 548 + 1024 + 2048 + 119 + 20));
  const Bytes Ufd = Ufd_Fixture::Current_File("scan", {Ufd_Fixture::Slice(40, 3), Ufd_Fixture::Slice(60, 3)});
  Write(Dir + "/field.UFD", String(Ufd.begin(), Ufd.end()));
  Write(Dir + "/twin.UFD", String(Ufd.begin(), Ufd.end()));
  Write(Dir + "/twin.BDD", "not a recording either");
  Data_File(Dir, "raw.BDD", 29);
  Cdp_File(Dir + "/runs.CDP", "Two runs");
  Open_Any_File();
  struct TCase {
    const char* File;
    bool Accept;
    const char* Why;      // the selection label ("*": some reason)
    bool Beam_Field;      // the accept would open the beam-field tool
  };
  const TCase Cases[] = {
      {"good.BDD", true, "", false},
      {"text.BDD", false, "The selected file is not a compatible KEL file", false},
      {"empty.BDD", false, "The selected file is not a compatible KEL file", false},
      {"cut.BDD", false, "The selected file is not a compatible KEL file", false},
      {"cut2.BDD", false, "ERROR: can't open the selected file", false},
      {"field.UFD", true, "", true},
      {"twin.BDD", false, "The selected file is not a compatible KEL file", false},
      {"runs.CDP", true, "", false},
      // The raw-data tool's own file ("BIQORVA"): known, and said not to be replayed.
      {"raw.BDD", false, "Raw data (IQ) file: it is not replayed", false},
      {"good.BDD", true, "", false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.File);
    Pick(C.File);
    EXPECT_EQ(C.Accept, Accept->Visible());
    EXPECT_EQ(C.Accept, Shown("Pnl_GetFile_Info"));
    EXPECT_EQ(C.Why, No_Selection->Caption());
    EXPECT_EQ(C.Beam_Field, File_Browse::Beam_Field_File_Shown());
  }
  // Without the preview the raw-data file is named the same way.
  GetFile_Preview = false;
  Pick("raw.BDD");
  EXPECT_FALSE(Accept->Visible());
  EXPECT_EQ("Raw data (IQ) file: it is not replayed", No_Selection->Caption());
}

// While a comparison file is picked ("Get a comparison") the browser sits right below
// the title: the curve and IQ selections stay hidden, or their edges show between the
// browser and the information area. Picking a data file for a curve shows the one the
// comparison asks for.
TEST_F(Browser, Curve_Selection_Shown_Only_While_A_Data_File_Is_Picked) {
  Data_File(Dir, "good.BDD");
  Cdp_File(Dir + "/runs.CDP", "Two runs");
  Open_Any_File();
  struct TCase {
    Integer Mode;  // comparison mode: bit 0 comparison, bit 1 data file, bit 4 IQ
    const char* File;
    bool Curve, IQ;
  };
  const TCase Cases[] = {
      {1, "runs.CDP", false, false},       {1 | 16, "runs.CDP", false, false},
      {3, "good.BDD", true, false},        {1, "runs.CDP", false, false},
      {3 | 16, "runs.CDP", false, true},   {0, "good.BDD", false, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Mode << " " << C.File);
    CompPro_Mode = C.Mode;
    Pick(C.File);
    EXPECT_EQ(C.Curve, Shown("Pnl_CompPro_SelCurve"));
    EXPECT_EQ(C.IQ, Shown("Pnl_CompPro_SelIQ"));
  }
}

// The file the operator clicks is the one previewed and read, also beside a twin whose
// name differs only in the case of its extension (another file, or a FIFO the list
// does not show), for each kind of file, and also with a dot in its base name.
TEST_F(Browser, The_File_Clicked_Is_Read_Not_Its_Twin_Of_Another_Case) {
  Data_File(Dir, "run.BDD");
  Write(Dir + "/run.bdd", "a text file, not a recording\n");
  Data_File(Dir, "piped.BDD");
  ASSERT_EQ(0, ::mkfifo((Dir + "/piped.bdd").c_str(), 0600));
  Data_File(Dir, "two.runs.BDD");  // a dot in the base name: not "two.bdd"
  Cdp_File(Dir + "/runs.CDP", "Two runs");
  Write(Dir + "/runs.cdp", "not a comparison");
  const Bytes Ufd = Ufd_Fixture::Current_File("scan", {Ufd_Fixture::Slice(40, 3)});
  Write(Dir + "/field.UFD", String(Ufd.begin(), Ufd.end()));
  ASSERT_EQ(0, ::mkfifo((Dir + "/field.ufd").c_str(), 0600));
  Open_Any_File();
  struct TCase {
    const char* File;
    bool Accept;
    const char* Version;  // the version label when accepted
  };
  const TCase Cases[] = {
      {"run.BDD", true, "ORVA version = 7.02.1"}, {"run.bdd", false, ""},
      {"piped.BDD", true, "ORVA version = 7.02.1"}, {"two.runs.BDD", true, "ORVA version = 7.02.1"},
      {"runs.CDP", true, "CDP version = 1.00.1"},
      {"runs.cdp", false, ""}, {"field.UFD", true, "Ufd version = 7.02.1"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.File);
    Pick(C.File);
    EXPECT_EQ(C.Accept, Accept->Visible());
    EXPECT_EQ(C.Accept ? "" : "The selected file is not a compatible KEL file", No_Selection->Caption());
    if (C.Accept) {
      EXPECT_EQ(C.Version, Text("Lbl_Pnl_GetFile_version"));
    }
  }
  Pick("runs.CDP");
  EXPECT_EQ(Dir + "/runs.CDP", Cdp_Previewed);
  // Read whole, as accepting it does: the file clicked, not its twin.
  for (const char* Name : {"run.BDD", "piped.BDD", "two.runs.BDD"}) {
    SCOPED_TRACE(Name);
    Pick(Name);
    EXPECT_EQ(0, Disk::Read_Measure(0));
    EXPECT_EQ(Dir + "/" + Name, Chosen_File);
  }
  Pick("field.UFD");
  EXPECT_EQ(Dir + "/field.UFD", Uti::Chosen_File_Path(Data_Read_Directory, ".ufd"));
}

// The summary of a data file comes from its own block: the velocity range is derived
// from it, not left from the state before.
//   Velocity_Prf = Round(3141 x 100000 x 1480 / (200 x 4 pi x 4000 x cos 0))
//                = Round(46241.28) = 46241 -> 462.41 mm/s, 4 digits: "462.4".
//   Frequency 4000 kHz / 1000 = "4.0" MHz; 10 records of equal length: 10 profiles.
//   Depth range: the file's depth record, gates 1..50 at the depths in force when it
//   was written, 10.0 + 0.75 (i - 1) mm, kept in tenths: 100 and Round(467.5) = 468
//   (half to even): "10.0 - 46.8" whatever the depth asked for (7 mm here).
TEST_F(Browser, Summary_Of_The_First_Profile) {
  Data_File(Dir, "run.bdd");
  Velocity_Prf = 1;
  Freq_Emi = 1000;
  User_Depth = 7;
  Data_Read_Directory = Dir;
  Last_Used_FileName = "run";
  ASSERT_TRUE(Open());
  EXPECT_EQ("Nb profiles = 10", Text("Lbl_Pnl_GetFile_Nb_Prof"));
  EXPECT_EQ("Emitting frequency = 4.0 MHz", Text("Lbl_Pnl_GetFile_Femi"));
  EXPECT_EQ("Velocity range = 462.4 mm/s", Text("Lbl_Pnl_GetFile_Velocity"));
  EXPECT_EQ("Depth range = 10.0 - 46.8 mm", Text("Lbl_Pnl_GetFile_Depth"));
  EXPECT_EQ("Multiplexer disabled", Text("Lbl_Pnl_GetFile_Mpx"));
  EXPECT_EQ("Channel : 1", Text("Lbl_Pnl_GetFile_Channel"));
  EXPECT_FALSE(Shown("Lbl_Pnl_GetFile_Cor_Alia"));
  EXPECT_EQ("velocity", Text("Lbl_Pnl_GetFile_Curves"));
  // 3141 x 1000 x 1480 / (200 x 512 pi x 4000) = 3.6126
  EXPECT_NEAR(3.6126, Coded_Value_To_Velocity, 1e-4);
  // The thumbnail fills its frame less 2 pixels on each side: one red curve of 50 points.
  EXPECT_EQ(196, Plot->Width());
  EXPECT_EQ(90, Plot->Height());
  EXPECT_EQ(50, Plot->XY_Curves[1].Nb_Points);
  EXPECT_EQ(0x0000FF, Plot->XY_Curves[1].Color);
  EXPECT_EQ(0, Plot->XY_Curves[2].Nb_Points);
}

// Labels of the other acquisition modes, from the state as the reader leaves it.
TEST_F(Browser, Summary_Labels_By_Mode) {
  Nb_Gates = 4;
  Measured_Data = 0;
  Store({{Make_Record({{0, Bytes{1, 2, 3, 4}}}, 0, 1, 4)}});
  Nb_Bytes_of_Data_In_File = 3 * static_cast<Integer>(Memory().size());
  Freq_Emi = 4000;
  Prf_Periode_us = 200;
  Sound_Speed = 1480;
  Doppler_Angle = 0;
  Scale_Angle = 3141;
  // Dual-PRF de-aliasing, ratio 20 / 10 = 2: Prf_Periode_us_Dealiazed = Trunc(200 / 2 + 200)
  // = 300, D = 100: Round(3141 x 100000 x 1480 / (100 x 4 pi x 4000)) = 92483 -> "924.8".
  Aliasing_Ctrl_1 = 1 | (20 << 8);
  Kel_Model = 5000;
  KEL5000_Mod_Fct1 = 1;
  Current_Channel = 4;
  KEL5000_Group_Mode = {0, 3, 1, 0, 0};  // channel 4 is in group 1 (channels 1 to 4)
  File_Browse::Update_Preview_Display();
  EXPECT_EQ("Nb profiles = 3", Text("Lbl_Pnl_GetFile_Nb_Prof"));
  EXPECT_EQ("Velocity range = 924.8 mm/s", Text("Lbl_Pnl_GetFile_Velocity"));
  EXPECT_EQ("Simultaneous mode", Text("Lbl_Pnl_GetFile_Mpx"));
  EXPECT_EQ("Channel : 4 to 7", Text("Lbl_Pnl_GetFile_Channel"));
  EXPECT_TRUE(Shown("Lbl_Pnl_GetFile_Cor_Alia"));

  KEL5000_Mod_Fct1 = 0;
  Mpx_Mode = 2;
  Aliasing_Ctrl_1 = 0;
  Measured_Data = 5;  // no thumbnail for this code: the label stays as it was
  File_Browse::Update_Preview_Display();
  EXPECT_EQ("Multiplexer enabled", Text("Lbl_Pnl_GetFile_Mpx"));
  EXPECT_EQ("Channel : 4", Text("Lbl_Pnl_GetFile_Channel"));
  EXPECT_EQ("velocity", Text("Lbl_Pnl_GetFile_Curves"));
  EXPECT_EQ(0, Plot->XY_Curves[1].Nb_Points);
}

// Curves of the thumbnail, each value worked out by hand. Velocity bytes are signed
// after the offset: (b + ofs) mod 256 as a signed byte; echo bytes unsigned; IQ data
// the signed 16-bit I of every 4 bytes.
TEST_F(Browser, Thumbnail_Curves_By_Mode) {
  struct TCase {
    const char* Name;
    int Mode;
    int Alia;  // Aliasing_Ctrl_1
    int Mpx;
    std::vector<Bytes> Sections;
    String Label;
    std::vector<std::vector<double>> Curves;  // values of curves 1, 2, 3
  };
  const Bytes V{0x00, 0x7F, 0x80, 0xFF};  // 0, 127, -128, -1 without offset
  const Bytes E{10, 20, 30, 200};
  const Bytes C{5, 6, 7, 8};
  const std::vector<TCase> Cases = {
      {"velocity", 0, 0, 0, {V}, "velocity", {{0, 127, -128, -1}}},
      // Velocity_Offset 64: 0+64 = 64, 127+64 = 191 -> -65, 128+64 = 192 -> -64, 255+64 = 319 -> 63.
      {"velocity offset", 0, 0, 0, {V}, "velocity", {{64, -65, -64, 63}}},
      // De-aliasing on: the second (corrected) section is drawn.
      {"de-aliased", 0, 1, 0, {V, C}, "velocity", {{5, 6, 7, 8}}},
      {"velocity and echo", 30, 0, 0, {V, E}, "velocity and echo", {{0, 127, -128, -1}, {10, 20, 30, 200}}},
      {"velocity and echo de-aliased", 30, 1, 0, {V, C, E}, "velocity and echo", {{5, 6, 7, 8}, {10, 20, 30, 200}}},
      {"echo", 1, 1, 0, {E, V}, "echo", {{10, 20, 30, 200}}},
      // VIZ 2D: Tr1 offset 1 (Mpx_Mode bit 2), Tr2 offset 2, both corrected sections.
      {"VIZ 2D de-aliased", 42, 1, 4, {V, C, V, E}, "VIZ 2D velocity", {{6, 7, 8, 9}, {12, 22, 32, -54}}},
      // VIZ 3D: Tr1 1, Tr2 2, Tr3 3 (200 + 3 = 203 -> -53).
      {"VIZ 3D", 62, 0, 4, {C, C, E}, "VIZ 3D velocity", {{6, 7, 8, 9}, {7, 8, 9, 10}, {13, 23, 33, -53}}},
      {"VIZ 3D echo", 61, 1, 4, {E, C, V}, "VIZ 3D echo", {{10, 20, 30, 200}, {5, 6, 7, 8}, {0, 127, 128, 255}}},
      // IQ: I of gate 1 = 0x0102 = 258, of gate 2 = 0xFFFE = -2; the Q words are skipped.
      {"IQ", 29, 0, 0, {Bytes{0x02, 0x01, 9, 9, 0xFE, 0xFF, 9, 9}}, "IQ data", {{258, -2}}},
      // A section shorter than the gates: only its values.
      {"short section", 1, 0, 0, {Bytes{1, 2}}, "echo", {{1, 2}}},
      {"no thumbnail", 5, 0, 0, {V}, "", {}},
  };
  Nb_Gates = 4;
  AD_Vmax = 2047;
  Tr1_Frequency_Offset = 1;
  Tr2_Frequency_Offset = 2;
  Tr3_Frequency_Offset = 3;
  const ColorRef Colors[3] = {0x0000FF, 0x00FF00, 0x00FFFF};
  for (const TCase& K : Cases) {
    Velocity_Offset = String(K.Name) == "velocity offset" ? 64 : 0;
    Aliasing_Ctrl_1 = K.Alia;
    Mpx_Mode = K.Mpx;
    std::vector<TSection> S;
    for (const Bytes& B : K.Sections) S.push_back({static_cast<std::uint8_t>(K.Mode == 29 ? 29 : 0), B});
    const Bytes R = Make_Record(S, 0, 1, 1);
    const File_Browse::TPreview P = File_Browse::Preview_Of_Record(R.data(), static_cast<int>(R.size()), K.Mode);
    EXPECT_EQ(K.Label, P.Label) << K.Name;
    ASSERT_EQ(K.Curves.size(), P.Curves.size()) << K.Name;
    for (std::size_t c = 0; c < P.Curves.size(); ++c) {
      EXPECT_EQ(K.Curves[c], P.Curves[c].Values) << K.Name << " curve " << c + 1;
      EXPECT_EQ(Colors[c], P.Curves[c].Color) << K.Name;
      const bool Signed = (c == 0 && K.Mode != 1 && K.Mode != 61 && K.Mode != 29) || (c > 0 && K.Mode != 30 && K.Mode != 61);
      EXPECT_EQ(K.Mode == 29 ? 0 : Signed ? -128 : 0, P.Curves[c].Vmin_Y) << K.Name;
      EXPECT_EQ(K.Mode == 29 ? 2047 : 255, P.Curves[c].Vmax_Y) << K.Name;
    }
  }
  // A record that is not sound gives no curve.
  Bytes Bad = Make_Record({{0, V}}, 0, 1, 1);
  Bad[0] = 200;
  EXPECT_TRUE(File_Browse::Preview_Of_Record(Bad.data(), static_cast<int>(Bad.size()), 0).Curves.empty());
}

// A new folder at the top of the tree (the home "drive"): made under a free name with
// no doubled separator, removed by Escape or by leaving the editor, renamed by Enter;
// names that would leave the folder or take another's are refused with the editor
// kept open. Only the folder the button made is ever removed.
TEST_F(Browser, New_Folder_At_The_Top_Of_A_Tree) {
  Data_Read_Directory = Home;
  Last_Used_FileName = "";
  Open();
  auto* Button = Panels::Host_Control<TNy_Button>("Btn_New_Dir");
  Dirs->SetItemIndex(0);  // the top of the tree

  auto New_Folder = [&] {
    Button->MouseDown(mbLeft, 0, 5, 5);  // the operator's press
    EXPECT_TRUE(Editor->Visible());
  };
  auto Key = [&](char K) {
    char C = K;
    File_Browse::NewDirValueKeyPress(Editor, C);
  };

  New_Folder();
  EXPECT_EQ(Home + "/New Folder", File_Browse::Folder_Being_Named());
  EXPECT_EQ(std::vector<String>{"New Folder"}, Folders(Home));
  EXPECT_EQ("New Folder", Editor->Text());
  Key(27);
  EXPECT_FALSE(Editor->Visible());
  EXPECT_TRUE(Folders(Home).empty());
  EXPECT_EQ(Home, Dirs->Directory());

  Dirs->SetItemIndex(0);
  New_Folder();
  Editor->SetText("Runs 2024");
  Key(13);
  EXPECT_FALSE(Editor->Visible());
  EXPECT_EQ(std::vector<String>{"Runs 2024"}, Folders(Home));
  EXPECT_EQ(Home + "/Runs 2024", Dirs->Directory());  // left open

  // Another "New Folder" already there: a free name is taken, and only that one goes.
  ASSERT_TRUE(CreateDir(Home + "/New Folder"));
  Dirs->SetDirectory(Home);
  Dirs->SetItemIndex(0);
  New_Folder();
  EXPECT_EQ(Home + "/New Folder (2)", File_Browse::Folder_Being_Named());
  for (const char* Refused : {"../Out", "a/b", "..", "", "runs 2024"}) {
    Editor->SetText(Refused);
    Key(13);
    EXPECT_TRUE(Editor->Visible()) << Refused;
  }
  EXPECT_EQ((std::vector<String>{"New Folder", "New Folder (2)", "Runs 2024"}), Folders(Home));
  File_Browse::NewDirValueExit(Editor);  // the editor loses the focus
  EXPECT_FALSE(Editor->Visible());
  EXPECT_EQ((std::vector<String>{"New Folder", "Runs 2024"}), Folders(Home));
  for (const String& F : Folders(Root)) EXPECT_EQ(String::npos, F.find("New Folder"));  // nothing above the tree

  // A folder being named when the browser opens again is given up.
  Dirs->SetItemIndex(0);
  New_Folder();
  Open();
  EXPECT_EQ((std::vector<String>{"New Folder", "Runs 2024"}), Folders(Home));
}

TEST_F(Browser, Parent_Directory) {
  ForceDirectories(Home + "/A/B");
  String D = Home + "/A/B";
  File_Browse::GoBackDir(D);
  EXPECT_EQ(Home + "/A", D);
  D = Home + "\\A\\B";
  File_Browse::GoBackDir(D);
  EXPECT_EQ(Home + "\\A", D);
  D = Root + "/gone/deeper";  // a parent that does not exist: the home
  File_Browse::GoBackDir(D);
  EXPECT_EQ(Home, D);
}

}  // namespace

// A click on the folder in use reads it again: a file stored and a folder made since
// the browser opened are listed, the file chosen stays chosen and previewed. A click
// on another row reads nothing (a double click opens it).
TEST_F(Browser, Click_On_The_Folder_In_Use_Lists_What_Was_Made_Since) {
  const String Folder = Home + "/Runs";
  Data_File(Folder, "first.BDD");
  Data_Read_Directory = Folder;
  Last_Used_FileName = "first";
  ASSERT_TRUE(Open());
  ASSERT_EQ(1, Files->Count());
  const int Rows = Dirs->Count();
  Data_File(Folder, "second.BDD");
  Last_Used_FileName = "first";  // the writer of the test file took the name
  ASSERT_TRUE(CreateDir(Folder + "/Later"));
  // The top of the tree clicked: still the folder as it was read.
  Dirs->SetItemIndex(0);
  Dirs->Click();
  EXPECT_EQ(1, Files->Count());
  // The folder in use clicked (its row is selected by the list itself).
  Dirs->SetItemIndex(Rows - 1);
  ASSERT_EQ(Folder, Dirs->GetItemPath(Dirs->ItemIndex()));
  Dirs->Click();
  EXPECT_EQ(Folder, Dirs->Directory());
  ASSERT_EQ(2, Files->Count());
  EXPECT_EQ("second.BDD", Files->Items()->Strings(1));
  EXPECT_EQ(Rows + 1, Dirs->Count());
  EXPECT_EQ(Folder + "/Later", Dirs->GetItemPath(Rows));
  EXPECT_EQ(Folder + "/first.BDD", Files->FileName());
  EXPECT_TRUE(Accept->Visible());
  EXPECT_EQ("ORVA version = 7.02.1", Text("Lbl_Pnl_GetFile_version"));
}

// The drive box shows a long home folder's whole path beside its arrow (at least 20
// pixels) when the browser has the panel's width, and stays clear of the new-folder
// button.
TEST_F(Browser, Drive_Box_Shows_The_Whole_Home_Path) {
  const String Long_Home = Root + "/home_of_an_operator_with_a_rather_long_name";
  ForceDirectories(Long_Home);
  setenv("HOME", Long_Home.c_str(), 1);  // given back by the fixture
  auto* Drives = Panels::Host_Control<TDriveComboBox>("Drive_List");
  ASSERT_NE(Drives, nullptr);
  Drives->Items()->SetList(DriveRoots());
  Panels::Host_Control<TControl>("Pnl_GetFile_Browse")->SetWidth(1100);  // a wide panel, no preview beside it
  Data_Read_Directory = Long_Home;
  Last_Used_FileName = "none";
  Open();
  EXPECT_GE(Drives->Width(), Drives->Font()->TextWidth(Long_Home) + 20);
  const TControl* New_Dir = Panels::Host_Control<TControl>("Btn_New_Dir");
  ASSERT_NE(New_Dir, nullptr);
  EXPECT_LE(Drives->Left() + Drives->Width() + 10, New_Dir->Left());
}
