#include "host/HostLog.h"

#include <array>

#include "common/ValueHelpers.h"
#include "platform/Log.h"

namespace zentu::hostlog {
namespace {

constexpr std::array<std::string_view, 6> kSecretKeys = {"token", "user_token", "sign", "password", "pwd", "idcard"};

bool isSecretKey(std::string_view key) {
  for (auto k : kSecretKeys) {
    if (k == key) return true;
  }
  return key == "id_card";
}

std::string dumpLenient(const Value& v) { return v.dump(-1, ' ', false, Value::error_handler_t::replace); }

Value maskedString(const std::string& s) {
  // JSON text carried in a string (the channel login values in "extrasparams") is masked inside.
  if (!s.empty() && (s.front() == '{' || s.front() == '[')) {
    Value inner = Value::parse(s, nullptr, false);
    if (!inner.is_discarded() && inner.is_structured()) return dumpLenient(masked(inner));
  }
  return s;
}

}  // namespace

void line(std::string_view text) {
  std::string out = "ZentuLog:";
  out.append(text);
  logLine(out);
}

Value masked(const Value& v) {
  if (v.is_object()) {
    Value out = Value::object();
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (isSecretKey(it.key()) && !it.value().is_structured()) {
        std::string secret = it.value().is_null() ? std::string() : valueText(it.value());
        out[it.key()] = maskSecret(secret);
      } else {
        out[it.key()] = masked(it.value());
      }
    }
    return out;
  }
  if (v.is_array()) {
    Value out = Value::array();
    for (const auto& e : v) out.push_back(masked(e));
    return out;
  }
  if (v.is_string()) return maskedString(v.get<std::string>());
  return v;
}

std::string text(const Value& v) {
  Value m = masked(v);
  if (m.is_string()) return m.get<std::string>();
  if (m.is_structured()) return dumpLenient(m);
  return valueText(m);
}

}  // namespace zentu::hostlog
