#include "host/HostLog.h"

#include <array>
#include <vector>

#include "common/BoundedJson.h"
#include "common/BoundedText.h"
#include "common/ValueHelpers.h"
#include "platform/Log.h"

namespace zentu::hostlog {
namespace {

// "id" is the identity number of the built-in real-name request.
constexpr std::array<std::string_view, 7> kSecretKeys = {"token", "user_token", "sign", "password",
                                                         "pwd",   "idcard",     "id"};

bool isSecretKey(std::string_view key) {
  for (auto k : kSecretKeys) {
    if (k == key) return true;
  }
  return key == "id_card";
}

// How a copy is masked: strings cut at textLimit characters (0: not cut), and
// whether JSON text held in a string is looked into.
struct Masking {
  std::size_t textLimit = 0;
  bool insideStrings = true;
};

Value maskedCopy(const Value& v, Masking masking);

// A string as logged: JSON text carried in a string (the channel login values
// in "extrasparams") is masked inside, one level deep; other text is cut.
Value maskedString(const std::string& s, Masking masking) {
  if (masking.insideStrings && !s.empty() && (s.front() == '{' || s.front() == '[')) {
    if (auto inner = parseReplyJson(s); inner && inner->is_structured()) {
      return jsonText(maskedCopy(*inner, Masking{masking.textLimit, false}));
    }
  }
  return masking.textLimit ? boundedText(s, masking.textLimit) : s;
}

Value maskedLeaf(const Value& v, Masking masking) {
  return v.is_string() ? maskedString(v.get_ref<const std::string&>(), masking) : v;
}

// The copy is built with a stack of its own, so any depth of input is safe.
Value maskedCopy(const Value& v, Masking masking) {
  if (!v.is_structured()) return maskedLeaf(v, masking);
  struct Pending {
    const Value* source;
    Value::const_iterator next;
    Value* target;
  };
  Value out = v.is_object() ? Value::object() : Value::array();
  std::vector<Pending> pending{{&v, v.cbegin(), &out}};
  while (!pending.empty()) {
    Pending& top = pending.back();
    if (top.next == top.source->cend()) {
      pending.pop_back();
      continue;
    }
    auto member = top.next++;
    const Value& value = *member;
    Value* slot;
    if (top.source->is_object()) {
      slot = &(*top.target)[member.key()];
      if (isSecretKey(member.key()) && !value.is_structured()) {
        *slot = maskSecret(value.is_null() ? std::string() : valueText(value));
        continue;
      }
    } else {
      top.target->push_back(Value());
      slot = &top.target->back();
    }
    if (value.is_structured()) {
      *slot = value.is_object() ? Value::object() : Value::array();
      // Children are only added to the newest container, so earlier slots stay put.
      pending.push_back({&value, value.cbegin(), slot});
    } else {
      *slot = maskedLeaf(value, masking);
    }
  }
  return out;
}

// A log line is cut here whatever it carries.
constexpr std::size_t kLineCharacterLimit = 8 * kMessageCharacterLimit;

}  // namespace

void line(std::string_view text) {
  std::string out = "ZentuLog:";
  out.append(text);
  logLine(boundedText(out, kLineCharacterLimit));
}

Value masked(const Value& v) { return maskedCopy(v, Masking{}); }

std::string text(const Value& v) {
  Value m = maskedCopy(v, Masking{kMessageCharacterLimit, true});
  if (m.is_string()) return m.get<std::string>();
  if (m.is_structured()) return jsonText(m);
  return valueText(m);
}

}  // namespace zentu::hostlog
