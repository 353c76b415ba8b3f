/*
 * Checks an ID number's length, characters and check character locally, returning a message on
 * failure.
 */
#include "channel/account/QNIdNumber.h"

namespace zentu {

std::optional<std::string> QNCheckIdNumber(const std::string& number) {
  static constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  static constexpr char kCheck[] = "10X98765432";
  if (number.size() != 18) return "身份证号格式错误";
  int sum = 0;
  for (int i = 0; i < 17; ++i) {
    const char c = number[i];
    if (c < '0' || c > '9') return "身份证号格式错误";
    sum += (c - '0') * kWeights[i];
  }
  char last = number[17];
  if (last == 'x') last = 'X';
  if (!((last >= '0' && last <= '9') || last == 'X')) return "身份证号格式错误";
  // The weighted sum of the first 17 digits, mod 11, indexes the check table; for example, a sum
  // of 22 gives index 0.
  if (kCheck[sum % 11] != last) return "身份证号校验失败";
  return std::nullopt;
}

}  // namespace zentu
