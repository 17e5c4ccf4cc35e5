// Every test of this program leaves the run-wide modes and the service tables as it
// found them.
#include "tests/run_modes_checked.h"
#include "tests/services_checked.h"

namespace {
const bool Run_Modes_Checked = (Check_Run_Modes(), Check_Services(), true);
}  // namespace
