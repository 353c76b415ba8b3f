// The body scramble both servers and both SDK layers speak:
// compact JSON -> Base64 with CR LF after every 64 characters -> each character
// plus the code-table entry at i mod 64, in decimal, joined by "_", framed by
// "x" and "y". decode() is the strict inverse. The channel flavour wraps the
// framed text in gzip.
//
// Strict means: the first and last characters (the frame) are dropped
// whatever they are; every part is 1 to 5 decimal digits; each value minus
// its table entry (low 16 bits) must give a Base64 character, with "="
// only as correct padding and CR LF exactly where the encoder puts them
// (after every 64 characters, never at the end). Anything else gives nothing.
//
// The 64-entry code table is a setting (CodeTable::setShared) whose default
// is the shipped table; it is process-wide and kept across runtime resets.
// Pure functions; any thread.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Value.h"

namespace zentu {

class CodeTable {
 public:
  // 64 distinct printable ASCII characters.
  static const CodeTable& shared();
  // Replaces the table; false (table unchanged) unless it holds 64 distinct printable characters.
  static bool setShared(std::string_view characters);
  static const char* kShipped;  // the shipped default, 64 characters
  // Characters that do not form a valid table give the shipped table.
  explicit CodeTable(std::string_view characters);
  char at(std::size_t i) const { return chars_[i & 63]; }
  std::string_view characters() const { return {chars_.data(), 64}; }

 private:
  std::array<char, 64> chars_{};
};

namespace body {
// The framed text of any bytes (normally compact JSON).
std::string scramble(std::string_view bytes, const CodeTable& table = CodeTable::shared());
// The bytes back, or nothing for any malformed input.
std::optional<std::string> unscramble(std::string_view framed, const CodeTable& table = CodeTable::shared());
// Compact JSON text of a value (UTF-8, no escaping of non-ASCII).
std::string compactJson(const Value& v);
// Publisher coding: JSON -> framed text bytes; empty (logged) when the value
// cannot be written as JSON (text that is not UTF-8).
std::string encode(const Value& v);
// Publisher decoding: framed text -> parsed JSON object or array, or nothing
// (logged when the JSON does not parse or nests deeper than kReplyNestingLimit).
std::optional<Value> decode(std::string_view body);
// Channel coding: the framed text, gzip-compressed; nothing when compression fails.
std::optional<std::string> encodeGzip(const Value& v);
// Channel decoding: gunzip, then decode; nothing on any failure.
std::optional<Value> decodeGzip(std::string_view body);
}  // namespace body

}  // namespace zentu
