/*
 * Parses colours from hex text and writes them back as uppercase hex.
 */
#include "platform/ui/Geometry.h"

#include <cstdio>

namespace zentu::ui {
namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// Strips one leading '#' and expands three digits, so "#f80" becomes "ff8800", giving (1, 136/255,
// 0, 1). Alpha is 255 unless eight digits are given.
std::optional<Color> Color::fromHex(const std::string& text) {
  std::string h = text;
  if (!h.empty() && h[0] == '#') h.erase(0, 1);
  if (h.size() == 3) h = std::string{h[0], h[0], h[1], h[1], h[2], h[2]};
  if (h.size() != 6 && h.size() != 8) return std::nullopt;
  int v[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < h.size(); i += 2) {
    int hi = hexDigit(h[i]), lo = hexDigit(h[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    v[i / 2] = hi * 16 + lo;
  }
  return Color{v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0};
}

// Drops alpha and clamps each channel, so a value of 1.2 prints as FF.
std::string Color::hexString() const {
  auto c = [](double x) { return static_cast<int>(std::lround(std::clamp(x, 0.0, 1.0) * 255)); };
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c(r), c(g), c(b));
  return buf;
}

}  // namespace zentu::ui
