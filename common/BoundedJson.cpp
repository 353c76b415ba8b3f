#include "common/BoundedJson.h"

#include <exception>
#include <vector>

#include "common/BoundedText.h"

namespace zentu {
namespace {

std::string scalarText(const Value& v) { return v.dump(-1, ' ', false, Value::error_handler_t::replace); }

// Whether the value nests more than `limit` arrays and objects, found without recursion.
bool nestsDeeperThan(const Value& value, std::size_t limit) {
  struct Open {
    const Value* container;
    Value::const_iterator next;
  };
  if (!value.is_structured()) return false;
  std::vector<Open> open{{&value, value.cbegin()}};
  while (!open.empty()) {
    if (open.size() > limit) return true;
    Open& top = open.back();
    if (top.next == top.container->cend()) {
      open.pop_back();
      continue;
    }
    const Value& member = *top.next++;
    if (member.is_structured()) open.push_back({&member, member.cbegin()});
  }
  return false;
}

}  // namespace

std::size_t jsonNestingDepth(std::string_view text, std::size_t maxDepth) {
  std::size_t depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped character, whatever it is
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > maxDepth) return deepest;
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

std::optional<Value> parseReplyJson(std::string_view text, std::string* error, std::size_t maxDepth) {
  if (jsonNestingDepth(text, maxDepth) > maxDepth) {
    if (error) *error = "nested deeper than " + std::to_string(maxDepth) + " levels";
    return std::nullopt;
  }
  try {
    return Value::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    // The parser quotes what it last read, which may be the whole of a long text.
    if (error) *error = boundedText(e.what());
    return std::nullopt;
  }
}

std::string jsonText(const Value& value) {
  // The library's writer recurses once per level: fine (and fastest) for the
  // nesting a reply may have, replaced by a stack of our own beyond it.
  if (!nestsDeeperThan(value, kReplyNestingLimit)) return scalarText(value);
  struct Open {
    const Value* container;
    Value::const_iterator next;
  };
  std::vector<Open> open;
  std::string out;
  // Writes a value, or its opening bracket when it has members to follow.
  auto begin = [&](const Value& v) {
    if (!v.is_structured()) {
      out += scalarText(v);
    } else if (v.empty()) {
      out += v.is_object() ? "{}" : "[]";
    } else {
      out += v.is_object() ? '{' : '[';
      open.push_back({&v, v.cbegin()});
    }
  };
  begin(value);
  while (!open.empty()) {
    Open& top = open.back();
    if (top.next == top.container->cend()) {
      out += top.container->is_object() ? '}' : ']';
      open.pop_back();
      continue;
    }
    if (top.next != top.container->cbegin()) out += ',';
    auto member = top.next++;
    if (top.container->is_object()) {
      out += scalarText(Value(member.key()));
      out += ':';
    }
    begin(*member);  // may grow the stack: top is not used after this
  }
  return out;
}

}  // namespace zentu
