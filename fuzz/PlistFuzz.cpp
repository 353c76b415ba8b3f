// Property lists, XML and binary: whatever reads writes back in both forms
// and reads again as the same value.
#include <string>

#include "fuzz/FuzzTarget.h"
#include "platform/Plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zentu;
  auto value = plist::parse(std::string(fuzz::bytesOf(data, size)));
  if (!value) return 0;
  const std::string dumped = value->dump();  // must not throw: text is valid UTF-8
  for (const std::string& written : {plist::toXml(*value), plist::toBinary(*value)}) {
    if (written.empty()) continue;  // a value no plist can hold (e.g. a NUL in text)
    auto back = plist::parse(written);
    // Compared as values (the XML form writes -0.0 as 0.0) or as text (NaN).
    if (!back || (*back != *value && back->dump() != dumped)) __builtin_trap();
  }
  return 0;
}
