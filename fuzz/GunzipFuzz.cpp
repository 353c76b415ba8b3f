// gunzip as both SDK layers call it; whatever inflates compresses and inflates back.
#include "channel/core/DecodeGzipBase64.h"
#include "common/Gzip.h"
#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zentu;
  const std::string_view bytes = fuzz::bytesOf(data, size);
  auto plain = gzip::uncompress(bytes);
  if (plain != pyxLFCGzipUtillity::uncompressZippedData(bytes)) __builtin_trap();
  if (plain && !plain->empty()) {
    auto again = gzip::compress(*plain);
    if (!again || gzip::uncompress(*again) != plain) __builtin_trap();
  }
  return 0;
}
