// orva_virtual: the operator program on a virtual instrument, for looking at the
// running window without hardware (screenshots, manual checks). Not part of the
// product: built with the tests only.
//
//   orva_virtual [3000|3010|4000|5000] [--keep | --dir DIR]
//
// Starts the program exactly as orva does (the same start-up: operator and simulation
// windows, signals, end of run), after putting one instrument of the chosen model
// (default 3010) on the virtual USB bus; the instrument's DSP delivers a profile every
// 20 ms, its clock counting the profiles (a millisecond a profile) from the start of
// each program it runs, as the instrument's does. The program folder holds a test
// firmware bundle and the files the program writes (configuration, probe database,
// error log):
//   (default)  a temporary folder, removed when the program ends;
//   --keep     a temporary folder, kept; its path is written on standard error;
//   --dir DIR  the folder DIR (made when missing, kept): a second start with the same
//              DIR reads what the first one left, so settings can be checked across
//              restarts.
//
// Faults, switched from outside while it runs: SIGUSR1 makes the next two FT_Read
// calls fail (a USB error and another during the recovery); SIGUSR2 makes the DSP
// silent for 3 s; SIGALRM damages the next 20 profiles the DSP makes (random bytes of
// a profile's size, its status byte too; the DSP still asks for a multiplexer's next
// channel on the last profile of a run).
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "instrument/bundle_maker.h"
#include "platform/d2xx/Virtual_D2xx.h"
#include "platform/d2xx/Virtual_Instrument.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
#include "window/Orva702_1.h"

namespace {

// Once the start-up is over: a program that fell back to simulation says so.
void Say_If_Started_In_Simulation(int Model) {
  if (Orva_Data::Main_Initialize) {
    QTimer::singleShot(50, [Model] { Say_If_Started_In_Simulation(Model); });
    return;
  }
  if (Orva_Data::Simul || Orva_Data::Kel_Model != Model)
    std::fprintf(stderr, "orva_virtual: the program started in simulation, not on the virtual model %d\n", Model);
}

// The virtual bus with one instrument of Model; Produce makes its DSP deliver a profile.
struct TVirtual_Instrument {
  std::shared_ptr<D2xx::TVirtual_D2xx> Bus = std::make_shared<D2xx::TVirtual_D2xx>();
  std::optional<D2xx::TScoped_Backend> Installed;
  std::optional<D2xx::TVirtual_Bridge> Bridge;
  std::function<void()> Produce;
  std::function<void(int)> Fall_Silent;
  // The next profiles the DSP makes are random bytes.
  int Damaged_Left = 0;
  std::mt19937 Random{75};
  D2xx::TFrame_Producer Damaging(D2xx::TFrame_Producer Real) {
    return [this, Real](const D2xx::TDsp_Setup& S, int No) {
      D2xx::TBytes P = Real(S, No);
      if (Damaged_Left > 0) {
        --Damaged_Left;
        for (auto& B : P) B = static_cast<std::uint8_t>(Random() & 0xFF);
      }
      return P;
    };
  }

  explicit TVirtual_Instrument(int Model) {
    // The program reads none of the traffic the virtual bus and instrument can log for
    // tests: kept, it would grow with every profile for as long as the program runs.
    Bus->Keep_Calls = false;
    Installed.emplace(Bus);
    if (Model == 3000 || Model == 3010) {
      auto Board = std::make_shared<D2xx::TVirtual_Board>("12ABA107", Model == 3000 ? "KEL3000" : "KEL3010");
      Board->Keep_Log = false;
      Board->Clock_From_Program_Start = true;
      const String Version = "12ABA1C";
      std::copy(Version.begin(), Version.end(), Board->Signature.begin());
      Board->Signature[7] = 7;
      Bus->Plug(Board);
      Board->Producer = Damaging(Board->Producer);
      Produce = [Board] { Board->Produce(1); };
      Fall_Silent = [Board](int Ms) { Board->Fall_Silent(Ms); };
    } else {
      // Serial numbers as the bridges of models 4000 and 5000 carry them: model digits
      // (6), instrument serial (3), calibration (4) and one more character; the bus
      // lists interface A with "A" appended. A shorter one is no instrument of these
      // models.
      Bridge.emplace(Model == 4000 ? "13ABCD0421234X" : "14ABCD0421234X", Model == 4000 ? "KEL4000" : "KEL5000");
      Bridge->A->Keep_Log = false;
      Bridge->A->Clock_From_Program_Start = true;
      Bridge->B->Keep_Log = false;
      Bridge->Plug_Into(*Bus);
      Bridge->A->Producer = Damaging(Bridge->A->Producer);
      Produce = [A = Bridge->A] { A->Produce(1); };
      Fall_Silent = [A = Bridge->A](int Ms) { A->Fall_Silent(Ms); };
    }
  }
};

int Usage() {
  std::fprintf(stderr, "orva_virtual [3000|3010|4000|5000] [--keep | --dir DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int Model = 3010;
  bool Keep = false;
  String Dir;
  // The tool's own arguments; the others (Qt's, such as -platform) go to the program.
  static std::vector<char*> Rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--keep")) {
      Keep = true;
    } else if (!std::strcmp(argv[i], "--dir")) {
      if (++i == argc) return Usage();
      Dir = argv[i];
    } else if (std::strspn(argv[i], "0123456789") == std::strlen(argv[i])) {
      Model = std::atoi(argv[i]);
      if (Model != 3000 && Model != 3010 && Model != 4000 && Model != 5000) return Usage();
    } else {
      Rest.push_back(argv[i]);
    }
  }
  Rest.push_back(nullptr);

  static std::unique_ptr<QTemporaryDir> Temporary;
  static std::unique_ptr<TVirtual_Instrument> Instrument;
  static std::unique_ptr<QTimer> Dsp;
  const auto Tidy = [] {
    if (Temporary) Temporary->remove();
  };
  Orva702_1::TStart_Hooks Hooks;
  Hooks.Before_Windows = [&] {
    if (Dir.empty()) {
      Temporary = std::make_unique<QTemporaryDir>();
      if (!Temporary->isValid()) {
        std::fprintf(stderr, "orva_virtual: no temporary folder\n");
        std::exit(1);
      }
      Temporary->setAutoRemove(false);
      Dir = Temporary->path().toStdString();
      if (Keep) {
        std::fprintf(stderr, "orva_virtual: program folder %s/prog (kept)\n", Dir.c_str());
        Temporary.reset();
      }
    }
    Dir = QDir(QString::fromStdString(Dir)).absolutePath().toStdString();
    const String Prog = Dir + "/prog";
    ForceDirectories(Prog);
    SetProgramDirectory(Prog);
    SetUserDataDirectory(Dir + "/user");
    {
      const auto B = Bundle_Maker::Make_Family_Bundle(Model);
      std::ofstream F(Prog + "/" + Bundle_Maker::File_Name(Model), std::ios::binary);
      F.write(reinterpret_cast<const char*>(B.data()), static_cast<std::streamsize>(B.size()));
    }
    Instrument = std::make_unique<TVirtual_Instrument>(Model);
    Dsp = std::make_unique<QTimer>();
    static volatile std::sig_atomic_t Fault = 0;
    std::signal(SIGUSR1, [](int) { Fault = 1; });
    std::signal(SIGUSR2, [](int) { Fault = 2; });
    std::signal(SIGALRM, [](int) { Fault = 3; });
    QObject::connect(Dsp.get(), &QTimer::timeout, [] {
      if (Fault == 1) Instrument->Bus->Fail("FT_Read", D2xx::FT_IO_ERROR, 2);
      if (Fault == 2) Instrument->Fall_Silent(3000);
      if (Fault == 3) Instrument->Damaged_Left = 20;
      Fault = 0;
      if (!Orva_Data::Main_Initialize) Instrument->Produce();
    });
    Dsp->start(20);
    // The instrument must be found: a start-up that fell back to simulation says so.
    QTimer::singleShot(0, [Model] { Say_If_Started_In_Simulation(Model); });
  };
  Hooks.At_End = Tidy;
  const int Status = Orva702_1::Run(static_cast<int>(Rest.size()) - 1, Rest.data(), Hooks);
  // A run that returns (a sanitized build frees everything): the instrument leaves the
  // bus before the bus's own statics go.
  Dsp.reset();
  Instrument.reset();
  Tidy();
  return Status;
}
