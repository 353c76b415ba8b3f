// The channel body decoders: gunzip, unscramble, parse (and gunzip, parse).
#include "channel/core/DecodeGzipBase64.h"
#include "common/BodyCoding.h"
#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zentu;
  const std::string_view body = fuzz::bytesOf(data, size);
  (void)DecodeGzipBase64::decodingJSON(body);
  (void)DecodeGzipBase64::pyx_decodingJSON(body);
  // Only a body that inflates and parses is encoded again, so gzip encoding is exercised on values
  // the decoder itself can produce.
  if (auto value = body::decodeGzip(body)) (void)body::encodeGzip(*value);
  (void)DecodeGzipBase64::getArrayFromStr(body);
  return 0;
}
