// orva_virtual: the operator program on a virtual instrument, for looking at the
// running window without hardware (screenshots, manual checks). Not part of the
// product: built with the tests only.
//
//   orva_virtual [3000|3010|4000|5000] [directory]
//
// Starts the real operator window on the virtual USB bus with one instrument of the
// chosen model (default 3010), in a temporary program directory holding a test
// firmware bundle; the instrument's DSP delivers a profile every 20 ms. The directory
// goes when the program ends, unless one is named: that one stays, and a later start
// on it finds the configuration the previous one stored.
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "instrument/bundle_maker.h"
#include "platform/d2xx/Virtual_D2xx.h"
#include "platform/d2xx/Virtual_Instrument.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
#include "window/orva_main.h"

// Once the start-up is over: a program that fell back to simulation says so.
static void Say_If_Started_In_Simulation(int Model) {
  if (Orva_Data::Main_Initialize) {
    QTimer::singleShot(50, [Model] { Say_If_Started_In_Simulation(Model); });
    return;
  }
  if (Orva_Data::Simul || Orva_Data::Kel_Model != Model)
    std::fprintf(stderr, "orva_virtual: the program started in simulation, not on the virtual model %d\n", Model);
}

int main(int argc, char** argv) {
  static int Argc = argc;
  const int Model = argc > 1 ? std::atoi(argv[1]) : 3010;
  if (Model != 3000 && Model != 3010 && Model != 4000 && Model != 5000) {
    std::fprintf(stderr, "orva_virtual: model 3000, 3010, 4000 or 5000\n");
    return 2;
  }
  if (!Application) Application = new TApplication();
  Application->Initialize(Argc, argv);

  QTemporaryDir Temporary;
  const String Root = argc > 2 ? String(argv[2]) : Temporary.path().toStdString();
  if (argc <= 2 && !Temporary.isValid()) return 1;
  const String Prog = Root + "/prog";
  ForceDirectories(Prog);
  SetProgramDirectory(Prog);
  SetUserDataDirectory(Root + "/user");
  {
    const auto B = Bundle_Maker::Make_Family_Bundle(Model);
    std::ofstream F(Prog + "/" + Bundle_Maker::File_Name(Model), std::ios::binary);
    F.write(reinterpret_cast<const char*>(B.data()), static_cast<std::streamsize>(B.size()));
  }

  // The program reads none of the traffic the virtual bus and instrument can log for
  // tests: kept, it would grow with every profile for as long as the program runs.
  auto Bus = std::make_shared<D2xx::TVirtual_D2xx>();
  Bus->Keep_Calls = false;
  D2xx::TScoped_Backend Installed{Bus};
  std::function<void()> Produce;
  if (Model == 3000 || Model == 3010) {
    auto Board = std::make_shared<D2xx::TVirtual_Board>("12ABA107", Model == 3000 ? "KEL3000" : "KEL3010");
    Board->Keep_Log = false;
    const String Version = "12ABA1C";
    std::copy(Version.begin(), Version.end(), Board->Signature.begin());
    Board->Signature[7] = 7;
    Bus->Plug(Board);
    Produce = [Board] { Board->Produce(1); };
  } else {
    // Serial numbers as the bridges of models 4000 and 5000 carry them: model digits
    // (6), instrument serial (3), calibration (4) and one more character; the bus lists
    // interface A with "A" appended. A shorter one is no instrument of these models.
    D2xx::TVirtual_Bridge Bridge(Model == 4000 ? "13ABCD0421234X" : "14ABCD0421234X",
                                 Model == 4000 ? "KEL4000" : "KEL5000");
    Bridge.A->Keep_Log = false;
    Bridge.B->Keep_Log = false;
    Bridge.Plug_Into(*Bus);
    Produce = [A = Bridge.A] { A->Produce(1); };
  }
  QTimer Dsp;
  QObject::connect(&Dsp, &QTimer::timeout, [&] {
    if (!Orva_Data::Main_Initialize) Produce();
  });
  Dsp.start(20);

  // The instrument must be found: a start-up that fell back to simulation says so.
  QTimer::singleShot(0, [Model] { Say_If_Started_In_Simulation(Model); });

  Main_Scr = new TMain_Scr(Application);
  Application->CreateForm(Main_Scr);
  Application->Run();
  return 0;
}
