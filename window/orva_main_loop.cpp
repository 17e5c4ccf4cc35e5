// The run cycle of the operator window: reconfiguration, acquisition passes and
// command dispatch, the recovery of the instrument link, and the end of the program.
#include "engine/Kel_Init.h"
#include "engine/Run_Applic_Loop.h"
#include "engine/execute.h"
#include "instrument/FTDI_USB.h"
#include "instrument/ZKRB_Uti.h"
#include "platform/win/Termination.h"
#include "pack/Ny_Button.h"
#include "state/Info.h"
#include "state/Orva_Data.h"
#include "state/Services.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace {

// Reopens of the link that may follow one another without a single acquisition pass
// ending normally in between; one more driver error is then a lost connection.
constexpr int Max_USB_Reopens_Without_Pass = 3;
// Reopens before acquisition between two passes, each one followed by transfers that
// went through (the reconfiguration got further, then met another fault): however
// many faults come, the reconfiguration is not tried again without end.
constexpr int Max_USB_Reopens_Between_Passes = 10;
// Reopen attempts after one driver error.
constexpr int USB_Reopen_Attempts = 3;

const String Support_1 = "Please note the last operation and contact";
const String Support_2 = "the technical support of your instrument";

void Log(const String& Text) { Info::Err_Log(0, Text); }

}  // namespace

TMain_Scr::TRun_Cycle TMain_Scr::Engine_Run_Cycle() {
  TRun_Cycle C;
  C.Fixe_Simul_And_Ini_USB = Kel_Init::Fixe_Simul_And_Ini_USB;
  C.Initialize_General = Kel_Init::Initialize_General;
  C.Update_And_Restart = Kel_Init::Update_And_Restart;
  C.Run_Acquisition = Run_Applic::Run_Acquisition;
  C.Execute_Function = Execute::Execute_Function;
  C.USB_Close_And_Reopen = [] {
    FTDI_USB::USB_Close_And_Reopen();
    ZKRB_Uti::Board_Reset_Pending = true;
  };
  C.End_And_Close = Kel_Init::End_And_Close;
  return C;
}

// A recording not stored goes with the program only when the operator confirms it;
// the session's termination request (no one may be there to answer) is not asked.
bool TMain_Scr::May_Close() { return Termination_Requested() || Execute::Recording_May_Go(); }

void TMain_Scr::Btn_ExitChange_State(TObject* Sender) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
  if (!May_Close()) return;
  Close_Requested = true;
  Execution_Code = 1;
}

void TMain_Scr::Close_Program_Now() {
  Close_Requested = true;
  if (auto* P = FindComponent("Pnl_CompPro"); auto* C = dynamic_cast<TControl*>(P)) C->SetVisible(false);
  Execution_Code = 1;
}

// Closing only asks the run cycle to end; the window goes once the engine is shut down.
void TMain_Scr::FormCloseQuery(TObject* Sender, bool& CanClose) {
  if (Shut_Down) {
    CanClose = true;
    return;
  }
  CanClose = false;
  if (Termination_Requested() || !Kel_Init::Recording_Held()) {
    Close_Program_Now();
    return;
  }
  // The question waits on the operator: never inside the close event.
  if (Close_Question_Posted || !Application) return;
  Close_Question_Posted = true;
  Application->PostCall([this, Alive = std::weak_ptr<int>(Life)] {
    if (Alive.expired()) return;
    const bool Go = May_Close();  // a close meanwhile is this one
    Close_Question_Posted = false;
    if (Go) Close_Program_Now();
  });
}

void TMain_Scr::FormClose(TObject* Sender, TCloseAction& Action) {}

bool TMain_Scr::Shut_Down_And_Quit() {
  bool Ok = true;
  if (!Shut_Down) {
    Shut_Down = true;
    try {
      Cycle.End_And_Close();
    } catch (...) {
      Ok = false;
    }
  }
  if (Application) Application->Terminate();
  return Ok;
}

// USB driver error before acquisition: reopen the link and reconfigure from scratch.
bool TMain_Scr::Recover_Before_Acquisition() {
  // The link carried reads or writes since the last reopen: it worked again, and this
  // error is a later fault of the reconfiguration, not the same call failing again
  // and again (a recording stored while the link failed meets both in the restart
  // after the store, where no pass has yet run).
  if (FTDI_USB::Transfers_Done != Transfers_At_Last_Reopen) USB_Reopens_Without_Pass = 0;
  if (USB_Reopens_Without_Pass < Max_USB_Reopens_Without_Pass &&
      USB_Reopens_Between_Passes < Max_USB_Reopens_Between_Passes) {
    for (int Attempt = 1; Attempt <= USB_Reopen_Attempts; ++Attempt) {
      try {
        Cycle.USB_Close_And_Reopen();
        if (Execution_Code == -3) Execution_Code = 0;
        Log("Successfull USB re-initialisation in GoMesure line 1797");
      } catch (...) {
        Log("USB_Close_and_ReOpen failed in GoMesure line 1799");
      }
      if (Execution_Code == 1) return false;  // closed while the link was reopened
      if (Execution_Code == 0) {
        ++USB_Reopens_Without_Pass;
        ++USB_Reopens_Between_Passes;
        Transfers_At_Last_Reopen = FTDI_USB::Transfers_Done;
        return true;
      }
    }
  }
  Info::Show_Info("Lost of USB connection", "ORVA will be closed", "", "", "Continue");
  Log("USB_Close_and_ReOpen failed in GoMesure line 1805");
  Execution_Code = 1;
  return false;
}

// USB driver error during acquisition: reopen the link, then the recorder pauses and
// goes on in a new block (code 27); a link that does not come back ends in the
// emergency save (code -1).
bool TMain_Scr::Recover_During_Acquisition() {
  bool Close_Asked = false;
  // Profiles came in since the last reopen: the link worked again, and this error is
  // a new one, not the same link failing again and again.
  if (Run_Applic::Reads_Delivered != Reads_At_Last_Reopen) USB_Reopens_Without_Pass = 0;
  if (USB_Reopens_Without_Pass < Max_USB_Reopens_Without_Pass) {
    for (int Attempt = 1; Attempt <= USB_Reopen_Attempts; ++Attempt) {
      // The notice has no button: with code 1 the panel returns at once and stays
      // on screen while the link is reopened.
      Execution_Code = 1;
      Close_Requested = false;
      Info::Show_Info("USB error detected", "ORVA will try to recover from USB error", "", "", "");
      Show_Info_In_Progress = false;
      try {
        Cycle.USB_Close_And_Reopen();
        Execution_Code = 27;
        USB_Recovery_Flag |= 1;
        Log("Successfull USB re-initialisation in GoMesure line 1845");
      } catch (...) {
        Log("USB_Close_and_ReOpen failed in GoMesure line 1847");
      }
      if (Close_Requested) {
        Close_Asked = true;
        break;
      }
      if (Execution_Code == 27) {
        ++USB_Reopens_Without_Pass;
        Reads_At_Last_Reopen = Run_Applic::Reads_Delivered;
        Info::Show_Info("Recovery from error successfull", "The current block will be closed",
                        "and a new block will be created", "", "Continue");
        if (Close_Requested) Execution_Code = 1;
        return true;
      }
    }
  }
  if (Close_Asked) {
    Execution_Code = 1;
    return false;
  }
  Execution_Code = 0;  // the message waits for its button
  Info::Show_Info("Lost of USB connection", "All data will be saved in a file", "named Orva_data_After_error.bdd", "",
                  "Continue");
  Execution_Code = -1;
  return false;
}

// Runs a step of the acquisition state (a pass, or a command dispatched from it) and
// turns what escapes it into the next code: -3 for a driver error (the link is to be
// reopened), -1 for a time-out or any other error (the recording is saved to the
// emergency file, the operator told, and the program ends). True when nothing escaped.
bool TMain_Scr::Guarded_During_Acquisition(const std::function<void()>& Step) {
  try {
    Step();
    return true;
  } catch (const EUSB_Driver_Error&) {
    Inside_Run_Acquisition = false;
    Initialize_In_Progress = false;
    Execution_Code = -3;
  } catch (const EUSB_TimeOut_Error&) {
    Inside_Run_Acquisition = false;
    Initialize_In_Progress = false;
    Info::Show_Info("USB Fatal time out error...", "All data will be saved in a file",
                    "named Orva_data_After_error.bdd", "", "Continue");
    Log("USB_Close_and_ReOpen failed in GoMesure line 1824");
    Execution_Code = -1;
  } catch (...) {
    Inside_Run_Acquisition = false;
    Initialize_In_Progress = false;
    Info::Show_Info("Fatal error...", "All data will be saved in a file", "named Orva_data_After_error.bdd", "",
                    "Continue");
    Log("USB_Close_and_ReOpen failed in GoMesure line 1830");
    Execution_Code = -1;
  }
  return false;
}

// Hands the posted code to the dispatcher. A command runs the instrument as a pass
// does (the recorder pause after a recovery restarts the DSP program): an error that
// escapes it takes the same road as one of a pass, and the code that road leaves
// (27 after a reopen, -1 for the emergency save, 1) is dispatched in its turn. The
// emergency save itself runs unguarded: what escapes it ends the cycle.
int TMain_Scr::Dispatch() {
  for (;;) {
    if (Execution_Code == -1) return Cycle.Execute_Function();
    int r = -1;
    if (Guarded_During_Acquisition([&] { r = Cycle.Execute_Function(); })) return r;
    if (Execution_Code == -3) Recover_During_Acquisition();
  }
}

void TMain_Scr::GoMesure(TObject* Sender, bool& Done) {
  if (Application) Application->SetOnIdle(nullptr);
  if (Execution_Code != 1) Execution_Code = 0;  // a close asked during the start-up stays
  bool Reconfigure = true;  // point A; false: point B
  try {
    for (;;) {
      bool Acquire = true;
      if (Reconfigure) {
        try {
          Cycle.Update_And_Restart();
        } catch (const EUSB_Driver_Error&) {
          Initialize_In_Progress = false;
          Execution_Code = -3;
        } catch (const EUSB_TimeOut_Error&) {
          Info::Show_Info("Orva need to be closed due to a time out read", Support_1, Support_2, "", "Continue");
          Log("USB_Close_and_ReOpen failed in GoMesure line 1777");
          Execution_Code = 1;
        } catch (const ORVA_Memory_Error&) {
          Info::Show_Info("Internal memory error", "The application will terminate", "", "", "Continue");
          Execution_Code = 1;
        } catch (...) {
          Info::Show_Info("Unknown error in ORVA during update", Support_1, Support_2, "", "Continue");
          Log("USB_Close_and_ReOpen failed in GoMesure line 1784");
          Execution_Code = 1;
        }
        if (Execution_Code == -3 && Recover_Before_Acquisition()) continue;  // reconfigure from scratch
        // A reconfiguration that failed leaves nothing to acquire with: the program
        // closes without a pass (so does a close asked meanwhile).
        if (Execution_Code == 1) Acquire = false;
      }
      if (Acquire) {
        // A resize while a recording was held (a reconfiguration just run has laid
        // the plots out already).
        if (Plots_Layout_Pending) {
          Plots_Layout_Pending = false;
          if (!Reconfigure) Kel_Init::Lay_Out_Plots_Again();
        }
        if (Guarded_During_Acquisition([this] { Cycle.Run_Acquisition(); }))
          USB_Reopens_Without_Pass = USB_Reopens_Between_Passes = 0;
        if (Execution_Code == -3) Recover_During_Acquisition();
      }
      const int r = Dispatch();
      if (r == -1) break;
      Reconfigure = r == 2;
      if (Execution_Code != 1) Execution_Code = 0;  // a close posted meanwhile is kept
    }
  } catch (...) {
    // Nothing may leave the cycle without the instrument closed: the recording is
    // saved as after a lost link, then the program ends.
    Info::Err_Log(-10, "In TMain_Scr.GoMesure: unexpected error");
    try {
      Info::Show_Info("Fatal error...", "All data will be saved in a file", "named Orva_data_After_error.bdd", "",
                      "Continue");
    } catch (...) {
    }
    try {
      Services::File.Store_Data_After_Error();
    } catch (...) {
    }
  }
  if (!Shut_Down_And_Quit()) Info::Err_Log(-10, "In TMain_Scr.GoMesure: the shut-down failed");
}
