// QNIdNumber: the check a national ID number passes before the real-name form
// sends it: 17 digits and a check digit (0-9 or X) that matches the weighted
// sum of the others. Only the server knows whether the number is real.
#pragma once

#include <optional>
#include <string>

namespace zentu {

// std::nullopt when the number passes, else the message to show.
std::optional<std::string> QNCheckIdNumber(const std::string& number);

}  // namespace zentu
