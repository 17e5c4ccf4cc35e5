// A run on the virtual instrument that records and stores: the recording settings
// back as found, the test's watchers (of the messages, of each pass) gone before the
// window goes, the files stored in the test's own folder.
#pragma once

#include "tests/window/virtual_run_fixture.h"

class Recording_Run_Fixture : public Virtual_Run_Fixture {
 protected:
  TRecording_Settings_Kept Kept_Settings;
  void TearDown() override {
    On_Message = nullptr;
    Before_Pass = nullptr;
    Virtual_Run_Fixture::TearDown();
  }
  // A file of the test's folder.
  String Path(const String& Name) const { return Root.path().toStdString() + "/" + Name; }
};
