// What every fuzz target defines: one input in, any outcome but a crash, a
// sanitizer report, a leak or a stall. Built either with libFuzzer
// (scripts/fuzz.sh) or with ReplayMain.cpp, which runs the committed corpus
// once through the normal sanitizer build (part of the test command).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace zentu::fuzz {
inline std::string_view bytesOf(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}
}  // namespace zentu::fuzz
