/*
 * Reads loosely typed Values as integers, booleans, doubles, floats and text. The public readers
 * switch on the Value's type and pass strings and floats to private helpers. These helpers parse a
 * leading number, clamp a double into the long long range, or print a double with a bounded count
 * of significant digits. Each keyed overload goes through find(), so a missing key or a non-object
 * dict reads as zero, false, "(null)" or "", depending on the reader.
 */
#include "common/ValueHelpers.h"

#include "common/BoundedJson.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace zentu {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view skipSpace(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
  return s.substr(i);
}

// Leading decimal integer of a text ("  -12abc" -> -12), saturating; 0 when none.
long long leadingInt(std::string_view s) {
  s = skipSpace(s);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  unsigned long long magnitude = 0;
  // The negative limit is one larger so that "-9223372036854775808" reaches the minimum. For
  // "9223372036854775808" the last step compares magnitude 922337203685477580 with (limit - 8) /
  // 10 = 922337203685477579, so the positive read clamps to the maximum while the negative one
  // fits exactly.
  const unsigned long long limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    unsigned digit = static_cast<unsigned>(c - '0');
    if (magnitude > (limit - digit) / 10) {
      magnitude = limit;
      break;
    }
    magnitude = magnitude * 10 + digit;
  }
  if (negative) return magnitude == limit ? std::numeric_limits<long long>::min() : -static_cast<long long>(magnitude);
  return static_cast<long long>(magnitude);
}

// Leading decimal number of a text ("  3.5e2x" -> 350); 0 when none.
double leadingDouble(std::string_view s) {
  s = skipSpace(s);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // from_chars takes its own leading minus, so a second sign, as in "--1" or "+-2", must be
  // rejected here.
  if (s.empty() || s[0] == '-' || s[0] == '+') return 0;
  double out = 0;
  auto result = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: saturate like the C library does.
    bool tiny = false;
    // On overflow from_chars leaves out untouched, so the exponent's sign decides: "1e400" gives
    // infinity and "1e-400" gives 0.
    for (char c : s) {
      if (c == 'e' || c == 'E') {
        tiny = s.find("e-") != std::string_view::npos || s.find("E-") != std::string_view::npos;
        break;
      }
    }
    out = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (result.ec != std::errc()) {
    return 0;
  }
  return negative ? -out : out;
}

long long truncateDouble(double d) {
  // NaN reads 0. As a double, 9223372036854775807.0 rounds to 2^63, so every value the cast could
  // not hold clamps. Inside the range the cast truncates toward zero: 3.7 gives 3 and -3.7 gives
  // -3.
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775807.0) return std::numeric_limits<long long>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<long long>::min();
  return static_cast<long long>(d);
}

// At most `digits` significant digits, plain notation for ordinary magnitudes,
// no trailing zeros ("0.99", "6", "123456800").
std::string significantText(double d, int digits) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  if (d == 0) return "0";
  char buf[64];
  // %e rounds to the wanted digit count and yields the exponent, and the digits are then placed by
  // hand. 123456789 prints "1.234568e+08": mantissa "1234568", exponent 8, nine integer digits, so
  // two zeros are appended.
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, d);
  std::string_view text(buf);
  bool negative = text[0] == '-';
  if (negative) text.remove_prefix(1);
  std::size_t e = text.find('e');
  int exponent = std::atoi(text.data() + e + 1);
  std::string mantissa;
  for (char c : text.substr(0, e))
    if (c != '.') mantissa.push_back(c);
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  // Exponents below -5 or from 16 up use %g, which at these sizes prints exponent form without
  // trailing zeros.
  if (exponent < -5 || exponent >= 16) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, d);
    return buf;
  }
  std::string out = negative ? "-" : "";
  if (exponent >= 0) {
    std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
    if (mantissa.size() <= intDigits) {
      out += mantissa;
      out.append(intDigits - mantissa.size(), '0');
    } else {
      out += mantissa.substr(0, intDigits);
      out += '.';
      out += mantissa.substr(intDigits);
    }
  } else {
    // 0.99 gives mantissa "99" and exponent -1, so no zeros follow "0."; 0.000125, with exponent
    // -4, gets three.
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += mantissa;
  }
  return out;
}

}  // namespace

const Value* find(const Value& dict, std::string_view key) {
  if (!dict.is_object()) return nullptr;
  auto it = dict.find(std::string(key));
  return it == dict.end() ? nullptr : &*it;
}

long long valueInt(const Value& v) {
  switch (v.type()) {
    case Value::value_t::number_integer:
      return v.get<long long>();
    case Value::value_t::number_unsigned: {
      auto u = v.get<unsigned long long>();
      // Unsigned values above the long long range clamp to its maximum rather than wrapping
      // negative.
      return u > 9223372036854775807ULL ? std::numeric_limits<long long>::max() : static_cast<long long>(u);
    }
    case Value::value_t::number_float:
      return truncateDouble(v.get<double>());
    case Value::value_t::boolean:
      return v.get<bool>() ? 1 : 0;
    case Value::value_t::string:
      // Only leading digits count, so "12abc" reads 12 and "true" reads 0.
      return leadingInt(v.get_ref<const std::string&>());
    default:
      return 0;
  }
}

long long valueInt(const Value& dict, std::string_view key) {
  const Value* v = find(dict, key);
  return v ? valueInt(*v) : 0;
}

bool valueBool(const Value& v) {
  switch (v.type()) {
    case Value::value_t::boolean:
      return v.get<bool>();
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
      return valueInt(v) != 0;
    case Value::value_t::number_float:
      // Floats are tested directly, so 0.5 is true, though truncation through valueInt would give
      // 0.
      return v.get<double>() != 0;
    case Value::value_t::string: {
      std::string_view s = skipSpace(v.get_ref<const std::string&>());
      // After one sign and any zeros, only the first character decides: "-007" is true, while
      // "000", "-0" and "0.5" are false.
      if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
      while (!s.empty() && s[0] == '0') s.remove_prefix(1);
      if (s.empty()) return false;
      char c = s[0];
      return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    default:
      return false;
  }
}

bool valueBool(const Value& dict, std::string_view key) {
  const Value* v = find(dict, key);
  return v && valueBool(*v);
}

double valueDouble(const Value& v) {
  switch (v.type()) {
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float:
      return v.get<double>();
    case Value::value_t::boolean:
      return v.get<bool>() ? 1.0 : 0.0;
    case Value::value_t::string:
      return leadingDouble(v.get_ref<const std::string&>());
    default:
      return 0;
  }
}

double valueDouble(const Value& dict, std::string_view key) {
  const Value* v = find(dict, key);
  return v ? valueDouble(*v) : 0;
}

float valueFloat(const Value& v) { return static_cast<float>(valueDouble(v)); }

float valueFloat(const Value& dict, std::string_view key) { return static_cast<float>(valueDouble(dict, key)); }

// 0.99f is slightly above 0.99 when widened, but 7 significant digits still print "0.99".
std::string floatText(float f) { return significantText(static_cast<double>(f), 7); }

std::string valueText(const Value& v) {
  switch (v.type()) {
    case Value::value_t::string:
      return v.get<std::string>();
    case Value::value_t::number_integer:
      return std::to_string(v.get<long long>());
    case Value::value_t::number_unsigned:
      return std::to_string(v.get<unsigned long long>());
    case Value::value_t::number_float:
      return significantText(v.get<double>(), 7);
    case Value::value_t::boolean:
      return v.get<bool>() ? "1" : "0";
    case Value::value_t::null:
      return "<null>";
    default:
      return jsonText(v);
  }
}

std::string valueText(const Value& dict, std::string_view key) {
  const Value* v = find(dict, key);
  // A missing key gives "(null)", while a key holding null gives "<null>".
  return v ? valueText(*v) : std::string("(null)");
}

// Null becomes "" here rather than "<null>".
std::string normalized(const Value& v) { return v.is_null() ? std::string() : valueText(v); }

std::string normalized(const Value& dict, std::string_view key) {
  const Value* v = find(dict, key);
  return v ? normalized(*v) : std::string();
}

}  // namespace zentu
