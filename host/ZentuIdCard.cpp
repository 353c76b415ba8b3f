/*
 * Validates an 18-character ID number in order: format, then birth date, then check digit. It
 * reports the first failure and maps each result to a message, which is empty for Ok.
 */
#include "host/ZentuIdCard.h"

namespace zentu {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digits(std::string_view s, std::size_t from, std::size_t count) {
  int v = 0;
  // This does no digit check; callers pass only positions already checked to be digits.
  for (std::size_t i = from; i < from + count; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

bool validDate(int y, int m, int d) {
  if (y < 1900 || m < 1 || m > 12 || d < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int days = kDays[m - 1];
  // Leap years follow the Gregorian rule, so 2000-02-29 passes and 1900-02-29 fails; years must be
  // at least 1900 and have no upper bound.
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) days = 29;
  return d <= days;
}

}  // namespace

char ZentuIdCard::checkDigit(std::string_view first17) {
  static const int kWeights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  static const char kDigits[] = "10X98765432";
  int sum = 0;
  for (std::size_t i = 0; i < 17 && i < first17.size(); ++i) sum += (first17[i] - '0') * kWeights[i];
  // The weighted sum of the first 17 digits, modulo 11, indexes the check character table; shorter
  // input is summed only as far as it goes.
  return kDigits[sum % 11];
}

ZentuIdCard::Check ZentuIdCard::check(std::string_view number) {
  if (number.size() != 18) return Check::BadFormat;
  for (std::size_t i = 0; i < 17; ++i) {
    if (!isDigit(number[i])) return Check::BadFormat;
  }
  // A lowercase x is accepted and compared as X.
  char last = number[17] == 'x' ? 'X' : number[17];
  if (!isDigit(last) && last != 'X') return Check::BadFormat;
  if (!validDate(digits(number, 6, 4), digits(number, 10, 2), digits(number, 12, 2))) return Check::BadDate;
  if (checkDigit(number.substr(0, 17)) != last) return Check::BadCheckDigit;
  return Check::Ok;
}

std::string ZentuIdCard::message(Check result) {
  switch (result) {
    case Check::Ok: return "";
    case Check::BadFormat: return "身份证号格式错误";
    case Check::BadDate: return "身份证号出生日期无效";
    case Check::BadCheckDigit: return "身份证号校验失败";
  }
  return "";
}

}  // namespace zentu
