#include "platform/Plist.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>

#include "platform/FileUtil.h"

namespace zentu::plist {
namespace {

// Seconds from the Unix epoch to the plist epoch (2001-01-01T00:00:00Z).
constexpr long long kPlistEpoch = 978307200;
// Deeper nesting than this is refused rather than risking the stack.
constexpr int kMaxDepth = 256;

struct NodeDeleter {
  void operator()(void* node) const {
    if (node) plist_free(static_cast<plist_t>(node));
  }
};
using NodePtr = std::unique_ptr<void, NodeDeleter>;

// Replaces bytes that are not UTF-8 with U+FFFD, so the Value can always be dumped.
std::string validUtf8(const char* data, size_t size) {
  std::string out;
  out.reserve(size);
  size_t i = 0;
  while (i < size) {
    const auto c = static_cast<unsigned char>(data[i]);
    size_t len = 0;
    std::uint32_t min = 0;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, min = 0x10000;
    }
    bool ok = len > 0 && i + len <= size;
    std::uint32_t cp = ok ? (c & (0x7F >> len)) : 0;
    for (size_t k = 1; ok && k < len; ++k) {
      const auto cc = static_cast<unsigned char>(data[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (ok) {
      out.append(data + i, len);
      i += len;
    } else {
      out.append("\xEF\xBF\xBD");
      ++i;
    }
  }
  return out;
}

std::string isoDate(int32_t sec, int32_t usec) {
  const time_t t = static_cast<time_t>(kPlistEpoch + sec);
  struct tm tm {};
  gmtime_r(&t, &tm);
  char buffer[64];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
  std::string out = buffer;
  if (usec > 0) {
    char frac[16];
    std::snprintf(frac, sizeof frac, ".%06d", static_cast<int>(usec));
    std::string f = frac;
    while (f.back() == '0') f.pop_back();
    out += f;
  }
  return out + "Z";
}

bool fromNode(plist_t node, int depth, Value& out) {
  if (!node || depth > kMaxDepth) return false;
  switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
      out = Value::object();
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      if (!it) return true;
      bool ok = true;
      for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        if (!item) {
          std::free(key);
          break;
        }
        Value child;
        if (!key || !fromNode(item, depth + 1, child)) {
          std::free(key);
          ok = false;
          break;
        }
        out[validUtf8(key, std::strlen(key))] = std::move(child);
        std::free(key);
      }
      std::free(it);
      return ok;
    }
    case PLIST_ARRAY: {
      out = Value::array();
      const uint32_t n = plist_array_get_size(node);
      for (uint32_t i = 0; i < n; ++i) {
        Value child;
        if (!fromNode(plist_array_get_item(node, i), depth + 1, child)) return false;
        out.push_back(std::move(child));
      }
      return true;
    }
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      out = b != 0;
      return true;
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      out = static_cast<std::int64_t>(u);
      return true;
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      out = d;
      return true;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      char* s = nullptr;
      if (plist_get_node_type(node) == PLIST_STRING) {
        plist_get_string_val(node, &s);
      } else {
        plist_get_key_val(node, &s);
      }
      out = s ? validUtf8(s, std::strlen(s)) : std::string();
      std::free(s);
      return true;
    }
    case PLIST_DATA: {
      uint64_t length = 0;
      const char* bytes = plist_get_data_ptr(node, &length);
      out = base64Encode(std::string_view(bytes ? bytes : "", bytes ? static_cast<size_t>(length) : 0));
      return true;
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      out = isoDate(sec, usec);
      return true;
    }
    case PLIST_UID: {
      uint64_t uid = 0;
      plist_get_uid_val(node, &uid);
      out = Value::object();
      out["CF$UID"] = static_cast<std::int64_t>(uid);
      return true;
    }
    default:
      out = nullptr;
      return true;
  }
}

plist_t toNode(const Value& value, int depth) {
  if (depth > kMaxDepth) return plist_new_string("");
  switch (value.type()) {
    case Value::value_t::object: {
      plist_t dict = plist_new_dict();
      for (auto it = value.begin(); it != value.end(); ++it) {
        plist_dict_set_item(dict, it.key().c_str(), toNode(it.value(), depth + 1));
      }
      return dict;
    }
    case Value::value_t::array: {
      plist_t array = plist_new_array();
      for (const auto& item : value) plist_array_append_item(array, toNode(item, depth + 1));
      return array;
    }
    case Value::value_t::string:
      return plist_new_string(value.get_ref<const std::string&>().c_str());
    case Value::value_t::boolean:
      return plist_new_bool(value.get<bool>() ? 1 : 0);
    case Value::value_t::number_integer:
      return plist_new_uint(static_cast<uint64_t>(value.get<std::int64_t>()));
    case Value::value_t::number_unsigned:
      return plist_new_uint(value.get<std::uint64_t>());
    case Value::value_t::number_float:
      return plist_new_real(value.get<double>());
    case Value::value_t::binary: {
      const auto& bytes = value.get_binary();
      return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    default:
      return plist_new_string("");
  }
}

}  // namespace

std::optional<Value> parse(const std::string& bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  NodePtr owner(root);
  if (!root) return std::nullopt;
  Value out;
  if (!fromNode(root, 0, out)) return std::nullopt;
  return out;
}

std::optional<Value> readFile(const std::string& path) {
  auto bytes = fileutil::readFile(path);
  if (!bytes) return std::nullopt;
  return parse(*bytes);
}

std::string toXml(const Value& value) {
  NodePtr root(toNode(value, 0));
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(static_cast<plist_t>(root.get()), &xml, &length);
  std::string out = xml ? std::string(xml, length) : std::string();
  if (xml) plist_to_xml_free(xml);
  return out;
}

std::string toBinary(const Value& value) {
  NodePtr root(toNode(value, 0));
  char* bin = nullptr;
  uint32_t length = 0;
  plist_to_bin(static_cast<plist_t>(root.get()), &bin, &length);
  std::string out = bin ? std::string(bin, length) : std::string();
  if (bin) plist_to_bin_free(bin);
  return out;
}

bool writeFileAtomic(const std::string& path, const Value& value) { return writeFileAtomic(path, value, 0644); }

bool writeFileAtomic(const std::string& path, const Value& value, unsigned mode, std::string* error) {
  const std::string xml = toXml(value);
  if (xml.empty()) {
    if (error) *error = "could not serialise the property list";
    return false;
  }
  return fileutil::writeFileAtomic(path, xml, mode, error);
}

std::string base64Encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kAlphabet[(n >> 18) & 63]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.push_back(kAlphabet[(n >> 6) & 63]);
    out.push_back(kAlphabet[n & 63]);
  }
  if (i < bytes.size()) {
    uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[(n >> 18) & 63]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  auto valueOf = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string symbols;
  symbols.reserve(text.size());
  size_t padding = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    if (padding > 0 || valueOf(c) < 0) return std::nullopt;  // data after padding, or not Base64
    symbols.push_back(c);
  }
  if ((symbols.size() + padding) % 4 != 0 || padding > 2 || symbols.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(symbols.size() * 3 / 4);
  uint32_t buffer = 0;
  int bits = 0;
  for (char c : symbols) {
    buffer = (buffer << 6) | static_cast<uint32_t>(valueOf(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

}  // namespace zentu::plist
