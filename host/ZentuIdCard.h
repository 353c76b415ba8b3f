// ZentuIdCard: the client-side check of a resident id-card number before it
// is sent: 18 characters, 17 digits and a check digit (0-9 or X, lower-case x
// accepted), a real calendar date of birth from 1900 on, and the check digit
// of the weighted sum modulo 11. Pure functions; never logs the number.
#pragma once

#include <string>
#include <string_view>

namespace zentu {

class ZentuIdCard {
 public:
  enum class Check { Ok, BadFormat, BadDate, BadCheckDigit };
  static Check check(std::string_view number);
  // The check digit ('0'-'9' or 'X') for the first 17 digits.
  static char checkDigit(std::string_view first17);
  // The player's message for a refused number ("" for Ok).
  static std::string message(Check result);
};

}  // namespace zentu
