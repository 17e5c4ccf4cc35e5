// libFuzzer target: the firmware-bundle reader.
#include "fuzz/fuzz_bundle_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (!Fuzz_Bundle_Input(Data, Size)) __builtin_trap();
  return 0;
}
