// Fixture of the instrument-link tests: a virtual USB bus on a virtual clock, the
// error log captured, the link's globals cleared.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "instrument/FTDI_USB.h"
#include "platform/d2xx/Virtual_Instrument.h"
#include "platform/win/Windows.h"
#include "state/Orva_Data.h"
#include "state/Services.h"

// Each test gets its own virtual bus and clock. Members are built in declaration order, so Bus
// exists before Installed takes it as the driver backend, and both go when the test ends.
class Usb_Test : public ::testing::Test {
 protected:
  ScopedVirtualClock Clock;
  std::shared_ptr<D2xx::TVirtual_D2xx> Bus = std::make_shared<D2xx::TVirtual_D2xx>();
  D2xx::TScoped_Backend Installed{Bus};
  std::vector<std::pair<int, std::string>> Log;

  void SetUp() override {
    using namespace Orva_Data;
    Clock.SetStepPerRead(1000);  // 1 us per reading: short waits that watch the counter end
    Services::Reset_All();
    Services::Info.Err_Log = [this](int Code, const std::string& Text) {
      Log.emplace_back(Code, Text);
      return Code;
    };
    // Callbacks and globals left by a previous test are cleared here, so no panel handler or
    // selection carries over.
    FTDI_USB::Choice_Panel = {};
    USB_Handle = nullptr;
    Kel_Model = Kel_Model_Connected = 0;
    Orva_Bin_File_Name.clear();
    Orva_Cfg_File_Name.clear();
    Exit_Panel = 0;
    Execution_Code = 0;
    FT2232H_AH_Saved = 0;
    USB_Open_Info_Array.fill(0);
  }
  void TearDown() override {
    // A handle a test left open is closed, so the bus sees no open handle left behind by the
    // fixture.
    if (Orva_Data::USB_Handle) FT_Close(Orva_Data::USB_Handle);
    Orva_Data::USB_Handle = nullptr;
    Services::Reset_All();
  }

  // By default this is a model 3010 board whose serial digits are "07".
  std::shared_ptr<D2xx::TVirtual_Board> Plug_Board(const std::string& Serial = "12ABA107",
                                                   const std::string& Desc = "KEL3010") {
    auto B = std::make_shared<D2xx::TVirtual_Board>(Serial, Desc);
    Bus->Plug(B);
    return B;
  }
  D2xx::TVirtual_Bridge Plug_Bridge(const std::string& Serial = "13ABCD0421234X",
                                    const std::string& Desc = "KEL4000") {
    D2xx::TVirtual_Bridge Br(Serial, Desc);
    Br.Plug_Into(*Bus);
    return Br;
  }
  // True when any logged entry matches both the code and the text exactly.
  bool Logged(int Code, const std::string& Text) const {
    for (const auto& L : Log)
      if (L.first == Code && L.second == Text) return true;
    return false;
  }
};
