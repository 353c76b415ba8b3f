/*
 * Converts a JSON object into a form-style query string and back. Encoding flattens the object
 * depth-first into field/value pairs with collectPairs, sorting keys at each level, then escapes
 * both sides with percentEscape. Decoding splits on '&' and '=', turns '+' into spaces, unescapes,
 * and rebuilds nesting with assign, which reads the same bracketed fields that encoding writes.
 * Decoded values are always strings, so a round trip keeps nesting but not value types, nulls or
 * empty containers.
 */
#include "common/FormEncoding.h"

#include <algorithm>
#include <vector>

#include "common/ValueHelpers.h"

namespace zentu {
namespace {

// Query-allowed characters that survive escaping: letters, digits and "-._~/?".
bool unreserved(unsigned char c) {
  // '/' and '?' pass through unescaped, so path-like or query-like values stay readable; every
  // other byte, including each byte of multi-byte UTF-8, is escaped.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/' || c == '?';
}

// Gives the value of one hex digit in either case, or -1 so callers can reject a malformed escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Pair {
  std::string field;
  const Value* value;  // null JSON values are written as the bare field
};

// Object keys are sorted by byte order before recursing, so the output order is fixed whatever
// order the object holds. Below the top, a key becomes "parent[key]" and an array element
// "parent[]"; an empty object or array adds no pair. Example: {"b":[1,2],"a":{"y":null}} gives
// a[y]→null, b[]→1, b[]→2.
void collectPairs(const std::string& key, const Value& value, std::vector<Pair>& out) {
  if (value.is_object()) {
    std::vector<const std::string*> keys;
    keys.reserve(value.size());
    for (auto it = value.begin(); it != value.end(); ++it) keys.push_back(&it.key());
    std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    for (const std::string* k : keys) {
      const Value& nested = value[*k];
      collectPairs(key.empty() ? *k : key + "[" + *k + "]", nested, out);
    }
  } else if (value.is_array()) {
    for (const Value& element : value) collectPairs(key + "[]", element, out);
  } else {
    out.push_back({key, &value});
  }
}

// Sets root[path] = value where path is "a", "a[b][c]" or "a[]"; never throws.
void assign(Value& root, std::string_view field, std::string value) {
  std::vector<std::string> path;
  std::size_t bracket = field.find('[');
  // A field with no '[', one that starts with '[', or one not ending in ']' is a single plain key,
  // e.g. "[x]" or "a[b". Otherwise "a[b][]" splits into a, b and an empty part.
  if (bracket == std::string_view::npos || bracket == 0 || field.back() != ']') {
    path.emplace_back(field);
  } else {
    path.emplace_back(field.substr(0, bracket));
    std::string_view rest = field.substr(bracket);
    while (!rest.empty()) {
      std::size_t close = rest.find(']');
      if (rest[0] != '[' || close == std::string_view::npos) {
        path.assign(1, std::string(field));  // not a well-formed nesting: the plain key
        break;
      }
      path.emplace_back(rest.substr(1, close - 1));
      rest.remove_prefix(close + 1);
    }
  }
  Value* node = &root;
  for (std::size_t i = 0; i < path.size(); ++i) {
    bool last = i + 1 == path.size();
    const std::string& part = path[i];
    // An empty part after the first one appends. A non-array node is replaced by an array, and
    // when more parts follow the new element is an object, so each "a[][x]" pair adds its own
    // element.
    if (part.empty() && i > 0) {  // "[]": append
      if (!node->is_array()) *node = Value::array();
      node->push_back(last ? Value(value) : Value::object());
      node = &node->back();
      continue;
    }
    // A node that is not an object is overwritten, so "a=1&a[b]=2" leaves a as {"b":"2"}.
    if (!node->is_object()) *node = Value::object();
    Value& child = (*node)[part];
    if (last) {
      child = value;
    }
    node = &child;
  }
}

}  // namespace

std::string percentEscape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (unreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string percentUnescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a '%' followed by two hex digits is decoded; anything else, such as "%zz" or a trailing
    // "%4", is copied literally. Decoded bytes are not checked as UTF-8.
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string formEncode(const Value& parameters) {
  if (!parameters.is_object()) return {};
  std::vector<Pair> pairs;
  collectPairs("", parameters, pairs);
  std::string out;
  for (const Pair& pair : pairs) {
    if (!out.empty()) out.push_back('&');
    out += percentEscape(pair.field);
    if (!pair.value->is_null()) {
      out.push_back('=');
      out += percentEscape(valueText(*pair.value));
    }
  }
  return out;
}

Value formDecode(std::string_view query) {
  Value out = Value::object();
  while (!query.empty()) {
    std::size_t amp = query.find('&');
    std::string_view item = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    // Empty items, as in "a=1&&b=2", are skipped; an item without '=' gets an empty value.
    if (item.empty()) continue;
    std::size_t eq = item.find('=');
    std::string field(item.substr(0, eq));
    std::string value(eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1));
    // '+' becomes a space before unescaping, so "%2B" still yields a literal '+'.
    std::replace(field.begin(), field.end(), '+', ' ');
    std::replace(value.begin(), value.end(), '+', ' ');
    field = percentUnescape(field);
    // A field that unescapes to nothing is dropped instead of creating an empty key.
    if (field.empty()) continue;
    assign(out, field, percentUnescape(value));
  }
  return out;
}

}  // namespace zentu
