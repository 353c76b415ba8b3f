#include "platform/Plist.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <vector>

#include "platform/FileUtil.h"

namespace zentu::plist {
namespace {

// Seconds from the Unix epoch to the plist epoch (2001-01-01T00:00:00Z).
constexpr long long kPlistEpoch = 978307200;
// Deeper nesting than this is refused rather than risking the stack.
constexpr int kMaxDepth = 256;
// More nodes than this (counting every reference to a shared object) are refused.
constexpr uint64_t kMaxNodes = 100000;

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

uint64_t bigEndian(const unsigned char* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// libplist reads a binary plist by recursion with no bound on depth, and
// copies an object each time it is referred to: nested one-element arrays a
// few hundred kilobytes long overflow the stack, and a hundred arrays each
// holding the next one twice would make 2^100 nodes. So the shape is measured
// here first, from the trailer and the offset table, with an explicit stack
// and each object's height and node count kept (so shared objects are walked
// once). False when deeper than `depthLimit`, larger than `nodeLimit` nodes
// once copied out, circular, or when a dictionary key holds a NUL; a file
// whose tables do not hold together passes, for libplist to refuse.
bool binaryShapeWithin(std::string_view bytes, size_t depthLimit, uint64_t nodeLimit) {
  constexpr size_t kHeader = 8, kTrailer = 32;
  if (bytes.size() < kHeader + kTrailer || bytes.substr(0, kHeader) != "bplist00") return true;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  const unsigned char* trailer = data + size - kTrailer;
  const size_t offsetSize = trailer[6], refSize = trailer[7];
  const uint64_t count = bigEndian(trailer + 8, 8), root = bigEndian(trailer + 16, 8),
                 table = bigEndian(trailer + 24, 8);
  if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || table >= size || count == 0 ||
      count > (size - table) / offsetSize || root >= count) {
    return true;
  }
  // An object's count, after its marker (a low nibble of 0xF means an integer
  // object follows); false when it runs past the end.
  auto countOf = [&](uint64_t offset, uint64_t& length, uint64_t& pos) {
    length = data[offset] & 0xF;
    pos = offset + 1;
    if (length != 0xF) return true;
    if (pos >= size || (data[pos] >> 4) != 0x1) return false;
    const size_t intSize = size_t{1} << (data[pos] & 0xF);
    if (intSize > 8 || pos + 1 + intSize > size) return false;
    length = bigEndian(data + pos + 1, intSize);
    pos += 1 + intSize;
    return true;
  };
  // libplist copies a key as a C string but keeps its stored length, so a key
  // text holding a NUL is written past its copy (and read back is refused
  // anyway): such a dictionary key refuses the file here.
  bool nulKey = false;
  auto textHasNul = [&](uint64_t object) {
    const uint64_t offset = bigEndian(data + table + object * offsetSize, offsetSize);
    if (offset >= size) return false;
    const unsigned type = data[offset] >> 4;
    if (type != 0x5 && type != 0x6 && type != 0x7) return false;
    uint64_t length = 0, pos = 0;
    if (!countOf(offset, length, pos)) return false;
    const uint64_t unit = type == 0x6 ? 2 : 1;
    if (length > (size - pos) / unit) return false;
    for (uint64_t i = 0; i < length; ++i) {
      if (data[pos + i * unit] == 0 && (unit == 1 || data[pos + i * unit + 1] == 0)) return true;
    }
    return false;
  };
  // The references an object holds: arrays, sets and dictionaries (keys and values).
  auto refsOf = [&](uint64_t object, const unsigned char*& refs, uint64_t& n) {
    const uint64_t offset = bigEndian(data + table + object * offsetSize, offsetSize);
    if (offset >= size) return false;
    const unsigned type = data[offset] >> 4;
    if (type != 0xA && type != 0xB && type != 0xC && type != 0xD) return false;
    uint64_t length = 0, pos = 0;
    if (!countOf(offset, length, pos)) return false;
    const uint64_t keyCount = type == 0xD ? length : 0;
    if (type == 0xD) {
      if (length > (size - pos) / 2) return false;
      length *= 2;
    }
    if (length > (size - pos) / refSize) return false;
    for (uint64_t k = 0; k < keyCount && !nulKey; ++k) {
      const uint64_t key = bigEndian(data + pos + k * refSize, refSize);
      nulKey = key < count && textHasNul(key);
    }
    refs = data + pos;
    n = length;
    return true;
  };
  enum : uint8_t { kNew, kOpen, kDone };
  std::vector<uint8_t> state(count, kNew);
  std::vector<size_t> height(count, 0);
  std::vector<uint64_t> nodes(count, 1);  // saturates just past nodeLimit
  auto adopt = [&](uint64_t parent, uint64_t child) {
    height[parent] = std::max(height[parent], height[child] + 1);
    nodes[parent] = std::min(nodes[parent] + nodes[child], nodeLimit + 1);
  };
  struct Frame {
    uint64_t object;
    const unsigned char* refs;
    uint64_t n, next;
  };
  std::vector<Frame> stack;
  const unsigned char* refs = nullptr;
  uint64_t n = 0;
  if (!refsOf(root, refs, n)) return !nulKey;
  if (nulKey) return false;
  state[root] = kOpen;
  stack.push_back({root, refs, n, 0});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.n) {
      state[top.object] = kDone;
      const uint64_t object = top.object;
      stack.pop_back();
      if (nodes[object] > nodeLimit) return false;
      if (!stack.empty()) adopt(stack.back().object, object);
      continue;
    }
    const uint64_t child = bigEndian(top.refs + top.next++ * refSize, refSize);
    if (child >= count) continue;
    if (state[child] == kOpen) return false;  // circular
    if (state[child] == kNew && !refsOf(child, refs, n)) state[child] = kDone;
    if (nulKey) return false;
    if (state[child] == kDone) {
      if (stack.size() + height[child] > depthLimit) return false;
      adopt(top.object, child);
      continue;
    }
    if (stack.size() >= depthLimit) return false;
    state[child] = kOpen;
    stack.push_back({child, refs, n, 0});
  }
  return true;
}

// libplist reads XML nesting without a bound and frees a tree by recursion, so
// a text of a few hundred thousand nested arrays overflows the stack. The
// nesting of array and dict elements is counted here first (comments, CDATA
// and declarations skipped); false when deeper than `limit`.
bool xmlNestingWithin(std::string_view text, size_t limit) {
  size_t depth = 0;
  size_t i = text.find('<');
  while (i != std::string_view::npos) {
    std::string_view rest = text.substr(i);
    std::string_view until = ">";
    if (rest.starts_with("<!--")) {
      until = "-->";
    } else if (rest.starts_with("<![CDATA[")) {
      until = "]]>";
    }
    const size_t close = text.find(until, i + 1);
    if (close == std::string_view::npos) return true;  // unterminated: not a property list
    std::string_view tag = text.substr(i + 1, close - i - 1);
    i = text.find('<', close + until.size());
    if (until != ">" || tag.empty() || tag.back() == '/') continue;
    const bool end = tag.front() == '/';
    if (end) tag.remove_prefix(1);
    const std::string_view name = tag.substr(0, tag.find_first_of(" \t\r\n"));
    if (name != "array" && name != "dict") continue;
    if (end) {
      if (depth > 0) --depth;
    } else if (++depth > limit) {
      return false;
    }
  }
  return true;
}

// Text of a string node, by pointer and length. Nothing when it holds a NUL:
// such text could not be written back, and the file is not one this system wrote.
std::optional<std::string> textOf(plist_t node) {
  uint64_t length = 0;
  const char* bytes = plist_get_string_ptr(node, &length);
  if (!bytes) return std::string();
  if (std::memchr(bytes, 0, static_cast<size_t>(length))) return std::nullopt;
  return validUtf8(bytes, static_cast<size_t>(length));
}

// Texts of key nodes. libplist gives a key only as a C string, and aborts when
// the key's stored length disagrees with its C-string length: a binary plist's
// UTF-16 key holding U+0000 does that. So copies of the keys go out as a binary
// array and read back as string nodes, whose bytes and length can be asked for
// safely; a key holding a NUL is refused there. A key that came back whole
// (same C string) is that text. Otherwise the key holds bytes that are not
// UTF-8, which the writer stops at; such a key comes from one-byte or XML text,
// never from UTF-16 (whose UTF-8 form converts back whole), so it holds no NUL
// and its C string is safe to take.
std::optional<std::vector<std::string>> textsOfKeys(const std::vector<plist_t>& keys) {
  std::vector<std::string> texts;
  if (keys.empty()) return texts;
  NodePtr array(plist_new_array());
  for (plist_t key : keys) plist_array_append_item(static_cast<plist_t>(array.get()), plist_copy(key));
  char* bin = nullptr;
  uint32_t length = 0;
  plist_to_bin(static_cast<plist_t>(array.get()), &bin, &length);
  if (!bin) return std::nullopt;
  plist_t back = nullptr;
  plist_from_bin(bin, length, &back);
  plist_to_bin_free(bin);
  NodePtr backOwner(back);
  if (!back || plist_get_node_type(back) != PLIST_ARRAY || plist_array_get_size(back) != keys.size()) {
    return std::nullopt;
  }
  for (uint32_t i = 0; i < keys.size(); ++i) {
    plist_t item = plist_array_get_item(back, i);
    if (plist_get_node_type(item) != PLIST_STRING) return std::nullopt;
    uint64_t size = 0;
    const char* bytes = plist_get_string_ptr(item, &size);
    const std::string text = bytes ? std::string(bytes, static_cast<size_t>(size)) : std::string();
    if (text.find('\0') != std::string::npos) return std::nullopt;
    if (plist_key_val_compare(keys[i], text.c_str()) == 0) {
      texts.push_back(validUtf8(text.data(), text.size()));
      continue;
    }
    char* raw = nullptr;
    plist_get_key_val(keys[i], &raw);
    texts.push_back(raw ? validUtf8(raw, std::strlen(raw)) : std::string());
    std::free(raw);
  }
  return texts;
}

bool fromNode(plist_t node, int depth, Value& out) {
  if (!node || depth > kMaxDepth) return false;
  switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
      out = Value::object();
      std::vector<plist_t> keys, items;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      if (!it) return true;
      for (;;) {
        plist_t item = nullptr;
        plist_dict_next_item(node, it, nullptr, &item);  // no key text asked for: see textsOfKeys
        if (!item) break;
        plist_t key = plist_dict_item_get_key(item);
        if (!key || plist_get_node_type(key) != PLIST_KEY) {
          std::free(it);
          return false;
        }
        keys.push_back(key);
        items.push_back(item);
      }
      std::free(it);
      auto texts = textsOfKeys(keys);
      if (!texts) return false;
      for (size_t i = 0; i < items.size(); ++i) {
        Value child;
        if (!fromNode(items[i], depth + 1, child)) return false;
        out[(*texts)[i]] = std::move(child);
      }
      return true;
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
    case PLIST_STRING: {
      auto text = textOf(node);
      if (!text) return false;
      out = std::move(*text);
      return true;
    }
    case PLIST_KEY: {  // a key outside a dictionary
      auto texts = textsOfKeys({node});
      if (!texts) return false;
      out = std::move(texts->front());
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

// Why a value cannot be written as a plist (libplist takes text as C strings),
// or empty when it can.
std::string unwritable(const Value& value, int depth) {
  if (depth > kMaxDepth) return "nesting deeper than " + std::to_string(kMaxDepth) + " levels";
  if (value.is_string() && value.get_ref<const std::string&>().find('\0') != std::string::npos) {
    return "a string holds a NUL character";
  }
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (it.key().find('\0') != std::string::npos) return "a key holds a NUL character";
      std::string why = unwritable(it.value(), depth + 1);
      if (!why.empty()) return why;
    }
  } else if (value.is_array()) {
    for (const auto& item : value) {
      std::string why = unwritable(item, depth + 1);
      if (!why.empty()) return why;
    }
  }
  return "";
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
  const bool binary = bytes.rfind("bplist00", 0) == 0;
  if (binary ? !binaryShapeWithin(bytes, kMaxDepth, kMaxNodes) : !xmlNestingWithin(bytes, kMaxDepth)) {
    return std::nullopt;
  }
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
  if (!unwritable(value, 0).empty()) return "";
  NodePtr root(toNode(value, 0));
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(static_cast<plist_t>(root.get()), &xml, &length);
  std::string out = xml ? std::string(xml, length) : std::string();
  if (xml) plist_to_xml_free(xml);
  return out;
}

std::string toBinary(const Value& value) {
  if (!unwritable(value, 0).empty()) return "";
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
  const std::string why = unwritable(value, 0);
  if (!why.empty()) {
    if (error) *error = "cannot be written as a property list: " + why;
    return false;
  }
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
