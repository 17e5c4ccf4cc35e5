// Ceilings of every test program: a scripted wait that nothing answers (a panel
// waiting for a button no script presses) fails the test, saying so, and ends
// instead of spinning for ever.
#include <gtest/gtest.h>

#include "platform/vcl/Forms.h"

namespace {

// Far more pump points than any scripted wait of the tests answers within.
constexpr long Pump_Ceiling = 1'000'000;

const bool Pump_Ceiling_Set = [] {
  TApplication::SetPumpCeiling({Pump_Ceiling, [](long Points) {
                                  ADD_FAILURE() << "a wait went on for " << Points
                                                << " scripted pump points without an answer";
                                }});
  return true;
}();

}  // namespace
