// Reading Values with the platform's semantics, written once and used
// everywhere. Never re-derive these rules in place.
#pragma once

#include <string>
#include <string_view>

#include "platform/Value.h"

namespace zentu {

// Integer read: numbers (truncated), numeric strings ("1", " 12", "3.7" -> 3) count;
// absent, null, booleans-as-text and non-numeric text read 0. true reads 1.
long long valueInt(const Value& v);
long long valueInt(const Value& dict, std::string_view key);
// Bool read: true, non-zero numbers, and strings starting with Y/y/T/t or a non-zero digit.
bool valueBool(const Value& v);
bool valueBool(const Value& dict, std::string_view key);
double valueDouble(const Value& v);
double valueDouble(const Value& dict, std::string_view key);
float valueFloat(const Value& v);
float valueFloat(const Value& dict, std::string_view key);
// "%@" text: strings unchanged, integers without decimals, floats with at most
// 7 significant digits and no trailing zeros ("0.99", "6", "123456800"; exponent
// form below 1e-5 and from 1e16), true/false as "1"/"0", null as
// "<null>", arrays and objects as compact JSON. An absent key renders "(null)".
std::string valueText(const Value& v);
std::string valueText(const Value& dict, std::string_view key);
// Normalisation: absent or null becomes "", anything else its "%@" text.
std::string normalized(const Value& dict, std::string_view key);
std::string normalized(const Value& v);
// "%@" text of a float as the platform prints a single-precision number ("0.99", "6").
std::string floatText(float f);
// The dictionary's value for key, or nullptr when absent (or dict is not an object).
const Value* find(const Value& dict, std::string_view key);

}  // namespace zentu
