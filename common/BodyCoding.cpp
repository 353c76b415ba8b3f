#include "common/BodyCoding.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "common/BoundedJson.h"
#include "common/Gzip.h"
#include "platform/Log.h"

namespace zentu {
namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLineLength = 64;              // Base64 characters per line
constexpr std::size_t kMaxPartDigits = 5;            // values are kept to 16 bits

bool validTable(std::string_view characters) {
  if (characters.size() != 64) return false;
  bool seen[128] = {};
  for (char c : characters) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E || seen[u]) return false;
    seen[u] = true;
  }
  return true;
}

// The decimal text of every sum a character and a table entry can make
// (both are 7-bit, so the sum is below 256), followed by the separator.
struct alignas(8) Digits {
  char bytes[4];
  std::uint32_t length;  // digits plus the separator
};
constexpr std::array<Digits, 256> makeDigits() {
  std::array<Digits, 256> t{};
  for (int v = 0; v < 256; ++v) {
    Digits d{};
    int n = 0;
    if (v >= 100) d.bytes[n++] = static_cast<char>('0' + v / 100);
    if (v >= 10) d.bytes[n++] = static_cast<char>('0' + v / 10 % 10);
    d.bytes[n++] = static_cast<char>('0' + v % 10);
    d.bytes[n++] = '_';
    d.length = static_cast<std::uint32_t>(n);
    t[static_cast<std::size_t>(v)] = d;
  }
  return t;
}
constexpr auto kDigits = makeDigits();

// What a decoded 16-bit code means to the Base64 reader.
constexpr std::uint8_t kPad = 64, kCR = 65, kLF = 66, kBad = 0xFF;
constexpr std::array<std::uint8_t, 128> makeReverse() {
  std::array<std::uint8_t, 128> t{};
  for (auto& x : t) x = kBad;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kBase64[i])] = static_cast<std::uint8_t>(i);
  t['='] = kPad;
  t['\r'] = kCR;
  t['\n'] = kLF;
  return t;
}
constexpr auto kReverse = makeReverse();

// Byte length of the UTF-8 character that starts at s[0], or 0 when it is not one
// that reads as a single UTF-16 unit.
std::size_t leadingCharLength(std::string_view s) {
  if (s.empty()) return 0;
  auto b0 = static_cast<unsigned char>(s[0]);
  auto cont = [&](std::size_t i) { return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; };
  if (b0 < 0x80) return 1;
  if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    auto b1 = static_cast<unsigned char>(s[1]);
    if (b0 == 0xE0 && b1 < 0xA0) return 0;   // overlong
    if (b0 == 0xED && b1 >= 0xA0) return 0;  // surrogate
    return 3;
  }
  return 0;
}

std::size_t trailingCharLength(std::string_view s) {
  std::size_t start = s.size();
  for (int k = 0; k < 3 && start > 0; ++k) {
    --start;
    if ((static_cast<unsigned char>(s[start]) & 0xC0) != 0x80) break;
  }
  if (start >= s.size()) return 0;
  std::size_t n = leadingCharLength(s.substr(start));
  return n == s.size() - start ? n : 0;
}

std::mutex& tableMutex() {
  static std::mutex m;
  return m;
}

// Tables stay alive once published (until exit), so references handed out stay valid.
std::vector<std::unique_ptr<CodeTable>>& publishedTables() {
  static std::vector<std::unique_ptr<CodeTable>> tables;
  return tables;
}

std::atomic<const CodeTable*>& tableSlot() {
  static const CodeTable shipped(CodeTable::kShipped);
  static std::atomic<const CodeTable*> slot{&shipped};
  return slot;
}

std::optional<std::string> serialize(const Value& v, std::string& error) {
  try {
    return v.dump();
  } catch (const std::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

// JSON text to a value: an object or an array at the top, as replies are.
// JSON nested deeper than kReplyNestingLimit does not parse.
std::optional<Value> parseJson(std::string_view text, std::string_view logPrefix) {
  std::string error;
  auto v = parseReplyJson(text, &error);
  if (!v) {
    logLine(std::string(logPrefix) + error);
    return std::nullopt;
  }
  if (!v->is_object() && !v->is_array()) {
    logLine(std::string(logPrefix) + "JSON text did not start with array or object");
    return std::nullopt;
  }
  return v;
}

constexpr const char* kChannelJsonError = "JSON序列化失败----";

}  // namespace

const char* CodeTable::kShipped = "KT~(8:7^pcSAO[ogbhn=>%eIiq.J0LZU+{v-;2a6m5,&9QG#dzs3$!k]/YF?|EXx";

CodeTable::CodeTable(std::string_view characters) {
  // An invalid table falls back to the shipped one rather than coding with garbage.
  if (!validTable(characters)) characters = kShipped;
  std::memcpy(chars_.data(), characters.data(), 64);
}

const CodeTable& CodeTable::shared() { return *tableSlot().load(std::memory_order_acquire); }

bool CodeTable::setShared(std::string_view characters) {
  if (!validTable(characters)) return false;
  std::lock_guard<std::mutex> lock(tableMutex());
  publishedTables().push_back(std::make_unique<CodeTable>(characters));
  tableSlot().store(publishedTables().back().get(), std::memory_order_release);
  return true;
}

namespace body {

std::string scramble(std::string_view bytes, const CodeTable& table) {
  const std::size_t quads = (bytes.size() + 2) / 3;
  const std::size_t textLength = quads * 4;
  const std::size_t breaks = textLength > 0 ? (textLength - 1) / kLineLength : 0;
  const std::size_t characters = textLength + 2 * breaks;
  // Each character writes at most three digits and a separator.
  std::string out;
  out.resize(2 + 4 * characters);
  char* w = out.data();
  *w++ = 'x';
  // The table twice over, so the four entries of a quad need no wrap-around.
  unsigned char entries[128];
  std::memcpy(entries, table.characters().data(), 64);
  std::memcpy(entries + 64, table.characters().data(), 64);
  std::size_t pos = 0;
  auto put = [&](unsigned sum) {
    const Digits& d = kDigits[sum];
    std::memcpy(w, d.bytes, 4);
    w += d.length;
  };
  auto emit = [&](unsigned char c) {
    put(c + entries[pos & 63]);
    ++pos;
  };
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  constexpr std::size_t kQuadsPerLine = kLineLength / 4;
  while (n - i >= 3) {
    std::size_t quads = (n - i) / 3;
    if (quads > kQuadsPerLine) quads = kQuadsPerLine;
    for (std::size_t q = 0; q < quads; ++q, i += 3) {
      std::uint32_t v = (std::uint32_t(p[i]) << 16) | (std::uint32_t(p[i + 1]) << 8) | p[i + 2];
      const unsigned char* e = entries + (pos & 63);
      put(static_cast<unsigned char>(kBase64[v >> 18]) + e[0]);
      put(static_cast<unsigned char>(kBase64[(v >> 12) & 63]) + e[1]);
      put(static_cast<unsigned char>(kBase64[(v >> 6) & 63]) + e[2]);
      put(static_cast<unsigned char>(kBase64[v & 63]) + e[3]);
      pos += 4;
    }
    if (quads == kQuadsPerLine && i < n) {  // a full line with more to come
      emit('\r');
      emit('\n');
    }
  }
  if (i < n) {
    std::uint32_t v = std::uint32_t(p[i]) << 16;
    if (n - i == 2) v |= std::uint32_t(p[i + 1]) << 8;
    emit(static_cast<unsigned char>(kBase64[v >> 18]));
    emit(static_cast<unsigned char>(kBase64[(v >> 12) & 63]));
    emit(static_cast<unsigned char>(n - i == 2 ? kBase64[(v >> 6) & 63] : '='));
    emit('=');
  }
  if (pos == 0) {
    *w++ = 'y';
  } else {
    w[-1] = 'y';  // the last separator becomes the frame
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
  return out;
}

std::optional<std::string> unscramble(std::string_view framed, const CodeTable& table) {
  // The frame characters are dropped whatever they are.
  std::size_t head = leadingCharLength(framed);
  if (head == 0) return std::nullopt;
  framed.remove_prefix(head);
  std::size_t tail = trailingCharLength(framed);
  if (tail == 0) return std::nullopt;
  framed.remove_suffix(tail);
  if (framed.empty()) return std::string();

  const auto* entries = reinterpret_cast<const unsigned char*>(table.characters().data());
  std::string out;
  out.resize((framed.size() / 2 + 1) / 4 * 3 + 3);
  char* w = out.data();
  const char* s = framed.data();
  const char* end = s + framed.size();
  bool atEnd = false;
  bool bad = false;

  // The next part (1 to 5 decimal digits) and its separator, as a Base64 kind.
  // What the encoder writes is always two or three digits, read without a
  // branch on which; anything else (and the last part) goes the long way.
  auto next = [&](std::size_t pos) __attribute__((always_inline)) -> std::uint8_t {
    if (atEnd) {
      bad = true;
      return kBad;
    }
    std::uint32_t value = 0;
    if (end - s >= 4) {
      // Two or three digits and a separator, with text to spare after it.
      unsigned d0 = static_cast<unsigned char>(s[0]) - '0';
      unsigned d1 = static_cast<unsigned char>(s[1]) - '0';
      unsigned d2 = static_cast<unsigned char>(s[2]) - '0';
      bool three = d2 <= 9;
      const char* separator = s + (three ? 3 : 2);
      if ((d0 <= 9) & (d1 <= 9) && *separator == '_') {
        value = three ? d0 * 100 + d1 * 10 + d2 : d0 * 10 + d1;
        s = separator + 1;
        if (s == end) {  // a trailing separator leaves an empty part
          bad = true;
          atEnd = true;
        }
        std::uint32_t code = (value - entries[pos & 63]) & 0xFFFF;
        return code < 128 ? kReverse[code] : kBad;
      }
    }
    {
      const char* start = s;
      while (s < end && static_cast<unsigned>(*s - '0') <= 9) value = value * 10 + static_cast<unsigned>(*s++ - '0');
      std::size_t digits = static_cast<std::size_t>(s - start);
      if (digits == 0 || digits > kMaxPartDigits || (s < end && *s != '_')) {
        bad = true;
        atEnd = true;
        return kBad;
      }
    }
    if (s == end) {
      atEnd = true;
    } else if (++s == end) {  // a trailing separator leaves an empty part
      bad = true;
      atEnd = true;
    }
    std::uint32_t code = (value - entries[pos & 63]) & 0xFFFF;
    return code < 128 ? kReverse[code] : kBad;
  };

  std::size_t pos = 0;  // position in the Base64 text, line breaks included
  while (!atEnd) {
    // One line: up to 16 quads of data, then CR LF when more follows.
    for (std::size_t q = 0; q < kLineLength / 4 && !atEnd; ++q) {
      std::uint8_t k0 = next(pos), k1 = next(pos + 1), k2 = next(pos + 2), k3 = next(pos + 3);
      pos += 4;
      if (bad) return std::nullopt;
      if ((k0 | k1 | k2 | k3) < 64) {
        std::uint32_t quad = (std::uint32_t(k0) << 18) | (std::uint32_t(k1) << 12) | (std::uint32_t(k2) << 6) | k3;
        w[0] = static_cast<char>(quad >> 16);
        w[1] = static_cast<char>((quad >> 8) & 0xFF);
        w[2] = static_cast<char>(quad & 0xFF);
        w += 3;
        continue;
      }
      // Only the last quad may be padded, with the unused bits zero.
      if (!atEnd || k0 >= 64 || k1 >= 64 || k3 != kPad) return std::nullopt;
      if (k2 == kPad) {
        if (k1 & 15) return std::nullopt;
        *w++ = static_cast<char>((k0 << 2) | (k1 >> 4));
      } else {
        if (k2 >= 64 || (k2 & 3)) return std::nullopt;
        *w++ = static_cast<char>((k0 << 2) | (k1 >> 4));
        *w++ = static_cast<char>(((k1 & 15) << 4) | (k2 >> 2));
      }
    }
    if (!atEnd) {
      std::uint8_t cr = next(pos), lf = next(pos + 1);
      pos += 2;
      if (bad || cr != kCR || lf != kLF || atEnd) return std::nullopt;
    }
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
  return out;
}

std::string compactJson(const Value& v) { return v.dump(-1, ' ', false, Value::error_handler_t::replace); }

std::string encode(const Value& v) {
  std::string error;
  auto json = serialize(v, error);
  if (!json) {
    logLine(error);
    return {};
  }
  return scramble(*json);
}

std::optional<Value> decode(std::string_view body) {
  if (body.empty()) return std::nullopt;
  auto json = unscramble(body);
  if (!json) return std::nullopt;
  return parseJson(*json, "");
}

std::optional<std::string> encodeGzip(const Value& v) {
  std::string error;
  auto json = serialize(v, error);
  if (!json) {
    logLine(kChannelJsonError + error);
    return std::nullopt;
  }
  return gzip::compress(scramble(*json));
}

std::optional<Value> decodeGzip(std::string_view body) {
  auto text = gzip::uncompress(body);
  if (!text || text->empty()) return std::nullopt;
  auto json = unscramble(*text);
  if (!json) return std::nullopt;
  return parseJson(*json, kChannelJsonError);
}

}  // namespace body
}  // namespace zentu
