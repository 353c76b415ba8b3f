// The string utilities the channel screens share. Time is read from the
// runtime's clock. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace zentu {

std::string md5String(std::string_view s);
// Current Unix time in whole seconds ("%0.f").
std::string getNowTimeTimestamp();
// Unix time in milliseconds, then (random32 + 1000) mod 2^32 mod 10000 without leading zeros.
std::string getOrderNumber();
// Whole string matches "[a-zA-z]+://[^\s]*".
bool isURL(std::string_view s);
// Not empty and only "0123456789.".
bool isNumber(std::string_view s);
std::string trimmedWhitespaceString(std::string_view s);

// The parts of an address "scheme://host[:port][/path][?query][#fragment]" as
// written (nothing unescaped). An address without "://" has only `path`.
struct URLParts {
  std::string scheme;
  std::string host;  // with any user info and port removed
  std::string path;
  std::string query;  // after "?", before "#"
};
URLParts splitURL(std::string_view url);
std::string trimmedWhitespaceAndNewlineString(std::string_view s);

}  // namespace zentu
