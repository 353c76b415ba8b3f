/*
 * Validates an 18-character identity number in three stages: format, birth date, then check
 * character. It also derives a birth date, an age and a masked form from the number. checkIdNumber
 * runs the stages in that order and returns the first failure. Dates are handled as "YYYYMMDD"
 * text built by dateText from a Unix time in UTC, so comparing two such strings orders them as
 * dates.
 */
#include "server/IdNumber.h"

#include <cstdio>
#include <ctime>

namespace zentu::sandbox {

namespace {
bool allDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  // An empty string counts as not all digits, so an empty prefix or birth date is rejected.
  return !s.empty();
}
int number(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}
bool validDate(int y, int m, int d) {
  if (m < 1 || m > 12 || d < 1) return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int limit = days[m - 1];
  // Leap years are divisible by 4 but not by 100, or divisible by 400. So 2000 allows 29 February
  // and 1900 does not.
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) limit = 29;
  return d <= limit;
}
}  // namespace

char idCheckCharacter(std::string_view first17) {
  static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  static const char map[] = "10X98765432";
  int sum = 0;
  // The loop stops at the shorter of 17 and the string's length, so a short input is summed over
  // the digits it has.
  for (int i = 0; i < 17 && i < static_cast<int>(first17.size()); ++i) sum += (first17[i] - '0') * weights[i];
  // The weighted sum modulo 11 picks one of the 11 characters in map; for example, a remainder of
  // 2 gives 'X'.
  return map[sum % 11];
}

std::string dateText(double unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

IdCheck checkIdNumber(std::string_view id, double now) {
  if (id.size() != 18 || !allDigits(id.substr(0, 17))) return IdCheck::BadFormat;
  char last = id[17];
  if (!((last >= '0' && last <= '9') || last == 'X' || last == 'x')) return IdCheck::BadFormat;
  std::string_view birth = id.substr(6, 8);
  int y = number(birth.substr(0, 4)), m = number(birth.substr(4, 2)), d = number(birth.substr(6, 2));
  // Both sides are eight digits, so text order equals date order. A birth date later than today's
  // UTC date is refused, and so is any year before 1900.
  if (y < 1900 || !validDate(y, m, d) || std::string(birth) > dateText(now)) return IdCheck::BadDate;
  char expected = idCheckCharacter(id.substr(0, 17));
  // A lower-case 'x' is accepted as if it were 'X'.
  if ((last == 'x' ? 'X' : last) != expected) return IdCheck::BadCheckDigit;
  return IdCheck::Ok;
}

std::string idBirthDate(std::string_view id) { return id.size() == 18 ? std::string(id.substr(6, 8)) : std::string(); }

std::optional<int> ageOn(std::string_view birth, double now) {
  if (birth.size() != 8 || !allDigits(birth)) return std::nullopt;
  std::string today = dateText(now);
  int age = number(std::string_view(today).substr(0, 4)) - number(birth.substr(0, 4));
  // One year is taken off while this year's birthday is still ahead. For example, born 20000615
  // and checked on 20240614: "0614" < "0615", so the age is 24 - 1 = 23. A birth date in the
  // future gives 0.
  if (std::string_view(today).substr(4) < birth.substr(4)) --age;
  return age < 0 ? 0 : age;
}

std::string maskIdNumber(std::string_view id) {
  if (id.size() < 10) return std::string(id.size(), '*');
  // An 18-character number keeps its 6 leading and 4 trailing characters around 8 stars. Anything
  // under 10 characters is starred completely.
  return std::string(id.substr(0, 6)) + std::string(id.size() - 10, '*') + std::string(id.substr(id.size() - 4));
}

}  // namespace zentu::sandbox
