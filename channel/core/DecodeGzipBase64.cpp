/*
 * Carries out the channel body coding. A request goes through a JSON dump, body::scramble, then
 * gzip with a per-thread compressor. A reply goes through gunzip, unscramble, then the bounded
 * JSON parser. Every failing step ends in std::nullopt rather than an exception. Only JSON
 * failures are logged here, with the "JSON序列化失败----" prefix.
 */
#include "channel/core/DecodeGzipBase64.h"

#include <exception>

#include "common/BodyCoding.h"
#include "common/BoundedJson.h"
#include "common/Gzip.h"
#include "platform/Log.h"

namespace zentu {

namespace {

void logJsonFailure(const std::string& reason) { logLine("JSON序列化失败----" + reason); }

// A reply nested deeper than any real one is as undecodable as broken JSON.
std::optional<Value> parseJson(std::string_view text) {
  std::string error;
  auto value = parseReplyJson(text, &error);
  if (!value) logJsonFailure(error);
  return value;
}

}  // namespace

std::optional<std::string> DecodeGzipBase64::codingJSON(const Value& parameters) {
  std::string json;
  try {
    // Compact output (indent -1) with the strict error handler, so a string that is not valid
    // UTF-8 throws here and the request body is refused instead of being sent with replaced
    // characters.
    json = parameters.dump(-1, ' ', false, Value::error_handler_t::strict);
  } catch (const std::exception& e) {
    logJsonFailure(e.what());
    return std::nullopt;
  }
  return pyxLFCGzipUtillity::gzipData(body::scramble(json));
}

std::optional<Value> DecodeGzipBase64::decodingJSON(std::string_view body) {
  std::optional<std::string> framed = pyxLFCGzipUtillity::uncompressZippedData(body);
  // An empty inflate result counts as failure too, so an empty body never reaches the unscrambler
  // or the parser.
  if (!framed || framed->empty()) return std::nullopt;
  std::optional<std::string> json = body::unscramble(*framed);
  if (!json) return std::nullopt;
  return parseJson(*json);
}

std::optional<Value> DecodeGzipBase64::pyx_decodingJSON(std::string_view body) {
  std::optional<std::string> json = pyxLFCGzipUtillity::uncompressZippedData(body);
  if (!json || json->empty()) return std::nullopt;
  return parseJson(*json);
}

std::vector<std::string> DecodeGzipBase64::getArrayFromStr(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The length comes from the UTF-8 lead byte. For 0xC3, as in "é" (C3 A9), 0xC3>>5 == 6, so the
    // entry is two bytes. A stray continuation byte or an invalid lead such as 0xFF falls through
    // to one byte, so the loop always advances.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut short at the end keeps only the bytes that remain; a lone trailing 0xE4
    // becomes a one-byte entry.
    if (i + len > text.size()) len = text.size() - i;
    out.emplace_back(text.substr(i, len));
    i += len;
  }
  return out;
}

std::vector<std::string> DecodeGzipBase64::getArray() {
  return getArrayFromStr(CodeTable::shared().characters());
}

std::optional<std::string> pyxLFCGzipUtillity::gzipData(std::string_view data) {
  // One deflate state per thread, reset between bodies: the same bytes as a
  // fresh compressor without setting up its window for every request.
  thread_local gzip::Compressor compressor;
  return compressor.compress(data);
}

std::optional<std::string> pyxLFCGzipUtillity::uncompressZippedData(std::string_view data) {
  return gzip::uncompress(data);
}

}  // namespace zentu
