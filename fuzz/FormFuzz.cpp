// Form decoding and percent-unescaping (the sandbox reads every plain
// request this way); escaping what was unescaped gives the same text back.
#include "common/FormEncoding.h"
#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zentu;
  const std::string_view text = fuzz::bytesOf(data, size);
  const std::string plain = percentUnescape(text);
  if (percentUnescape(percentEscape(plain)) != plain) __builtin_trap();
  const Value decoded = formDecode(text);
  (void)formEncode(decoded);
  return 0;
}
