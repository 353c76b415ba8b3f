// Checks of the 18-character national identity number: format, a real birth
// date and the ISO 7064 MOD 11-2 check character. Pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zentu::sandbox {

enum class IdCheck { Ok, BadFormat, BadDate, BadCheckDigit };

IdCheck checkIdNumber(std::string_view id, double now);
// "YYYYMMDD" of a well-formed number.
std::string idBirthDate(std::string_view id);
// The check character ('0'..'9' or 'X') for the first 17 digits.
char idCheckCharacter(std::string_view first17);
// Whole years from a "YYYYMMDD" birth date to the (UTC) date of now; nothing when malformed.
std::optional<int> ageOn(std::string_view birth, double now);
// "YYYYMMDD" of a Unix time (UTC).
std::string dateText(double unixSeconds);
// Shown in place of the number: first 6 and last 4 characters.
std::string maskIdNumber(std::string_view id);

}  // namespace zentu::sandbox
