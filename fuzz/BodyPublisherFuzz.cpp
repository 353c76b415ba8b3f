// The publisher body decoder: unscramble and parse, on the shared code table.
#include "common/BodyCoding.h"
#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zentu;
  const std::string_view body = fuzz::bytesOf(data, size);
  if (auto plain = body::unscramble(body)) {
    // What unscrambles must scramble back to a text that unscrambles the same.
    if (body::unscramble(body::scramble(*plain)) != plain) __builtin_trap();
  }
  if (auto value = body::decode(body)) (void)body::encode(*value);
  return 0;
}
