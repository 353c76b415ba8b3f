/*
 * Wraps the shared body coder and JSON writer so that each failure becomes an empty optional with
 * the exception's message logged. Also splits the code table's text into per-character strings.
 */
#include "host/ZentuDataFunc.h"

#include <exception>

#include "common/BodyCoding.h"
#include "common/ValueHelpers.h"
#include "host/HostLog.h"

namespace zentu {

std::optional<std::string> ZentuDataFunc::dicToJson(const Value& dic) {
  if (!dic.is_object()) return std::nullopt;
  try {
    Value copy = Value::object();
    for (auto it = dic.begin(); it != dic.end(); ++it) {
      // Keys are copied unchanged; only non-string values are replaced by their valueText text.
      copy[it.key()] = it.value().is_string() ? it.value() : Value(valueText(it.value()));
    }
    return body::compactJson(copy);
  } catch (const std::exception& e) {
    hostlog::line(e.what());
    return std::nullopt;
  }
}

std::optional<std::string> ZentuDataFunc::codingJSON(const Value& json) {
  try {
    // The shared coder logs why and gives nothing when the value cannot be serialised.
    std::string coded = body::encode(json);
    // An empty coded string is taken as the coder's failure and reported as nothing.
    if (coded.empty()) return std::nullopt;
    return coded;
  } catch (const std::exception& e) {
    hostlog::line(e.what());
    return std::nullopt;
  }
}

std::optional<Value> ZentuDataFunc::decodingJSON(std::string_view data) {
  if (data.empty()) return std::nullopt;
  try {
    return body::decode(data);
  } catch (const std::exception& e) {
    hostlog::line(e.what());
    return std::nullopt;
  }
}

std::vector<std::string> ZentuDataFunc::getArrayFromStr(std::string_view str) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < str.size()) {
    auto lead = static_cast<unsigned char>(str[i]);
    // Length comes from the UTF-8 lead byte: 1 for ASCII, 2, 3 or 4 for the multi-byte forms, and
    // 1 for any other byte. So "a中" yields "a" and the three-byte character, and a sequence cut
    // short at the end keeps only the bytes left.
    std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (i + len > str.size()) len = str.size() - i;
    out.emplace_back(str.substr(i, len));
    i += len;
  }
  return out;
}

std::vector<std::string> ZentuDataFunc::getArray() { return getArrayFromStr(CodeTable::shared().characters()); }

}  // namespace zentu
