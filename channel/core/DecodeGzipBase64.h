// The channel server's body coding: parameters become compact JSON, the
// shared body scramble (see common/BodyCoding.h) and then gzip; replies go
// the other way. Pure functions on the shared code table; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"

namespace zentu {

class DecodeGzipBase64 {
 public:
  // Coded request body, or nothing (logged) when the parameters cannot be serialised.
  static std::optional<std::string> codingJSON(const Value& parameters);
  // The reply: gunzip, unscramble, parse. Nothing for an empty, non-gzip or
  // malformed body, or JSON nested deeper than kReplyNestingLimit (a JSON
  // failure is logged).
  static std::optional<Value> decodingJSON(std::string_view body);
  // Gunzip and parse only (no unscramble), with the same nesting limit.
  static std::optional<Value> pyx_decodingJSON(std::string_view body);
  // The characters of a UTF-8 string, each as a one-character string.
  static std::vector<std::string> getArrayFromStr(std::string_view text);
  // The 64-entry code table, in order.
  static std::vector<std::string> getArray();
};

class pyxLFCGzipUtillity {
 public:
  // Nothing for empty input or on a zlib error (both logged).
  static std::optional<std::string> gzipData(std::string_view data);
  // Empty input comes back empty; nothing unless the stream ends cleanly.
  static std::optional<std::string> uncompressZippedData(std::string_view data);
};

}  // namespace zentu
