// Small generated pictures for the addresses the sandbox hands out (pay-way
// icons, avatars, badges, game and article pictures): solid 48 x 48 PNGs, one
// colour per name, built once.
#include <cstdint>
#include <zlib.h>

#include "server/Routes.h"
#include "server/Sandbox.h"

namespace zentu::sandbox {

namespace {

// Appends v as four bytes, most significant first, the order PNG uses for lengths and sizes.
void put32(std::string& out, std::uint32_t v) {
  out += static_cast<char>((v >> 24) & 0xff);
  out += static_cast<char>((v >> 16) & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
  out += static_cast<char>(v & 0xff);
}

// A PNG chunk is the data length, then the type and the data, then a CRC-32 taken over type plus
// data but not over the length.
void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  put32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                              static_cast<uInt>(body.size()))));
}

// Builds the raw scanlines, deflates them with zlib into a buffer sized by compressBound, and
// wraps the result after the PNG signature as IHDR, IDAT and an empty IEND.
std::string solidPng(unsigned char r, unsigned char g, unsigned char b) {
  constexpr int kSide = 48;
  std::string raw;
  // Each of the 48 rows is one filter byte plus 48 × 3 colour bytes, 145 bytes, so raw ends at
  // 6960 bytes.
  for (int y = 0; y < kSide; ++y) {
    raw += '\0';  // filter: none
    for (int x = 0; x < kSide; ++x) {
      raw += static_cast<char>(r);
      raw += static_cast<char>(g);
      raw += static_cast<char>(b);
    }
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  // compress rewrote size to the number of bytes it produced, so this drops the unused tail of the
  // bound.
  packed.resize(size);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  put32(header, kSide);
  put32(header, kSide);
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", "");
  return png;
}

}  // namespace

void registerStaticImageRoutes(Sandbox& sandbox) {
  struct Picture {
    const char* name;
    unsigned char r, g, b;
  };
  const Picture pictures[] = {
      {"pay_zfb", 0x16, 0x77, 0xff}, {"pay_wx", 0x07, 0xc1, 0x60},  {"pay_ptb", 0xff, 0xa9, 0x00},
      {"pay_djq", 0xff, 0x5b, 0x5b}, {"pay_xb", 0x8e, 0x5c, 0xf7},  {"avatar", 0x9e, 0x9e, 0x9e},
      {"vip", 0xe6, 0xb4, 0x22},     {"paybadge", 0xf2, 0x6b, 0x3a}, {"game", 0x61, 0x37, 0xe7},
      {"article", 0x32, 0x96, 0xf7},
  };
  // Each picture is encoded once, at registration, and the handler captures its own copy of the
  // bytes, so requests never rebuild it.
  for (const Picture& p : pictures) {
    std::string png = solidPng(p.r, p.g, p.b);
    Route route;
    route.path = "/sandbox/static/" + std::string(p.name) + ".png";
    route.coding = Coding::Html;
    route.switchable = false;
    route.handler = [png](Call&) {
      // Reply::html carries the bytes, and the content type is then replaced with image/png.
      Reply r = Reply::html(png);
      r.contentType = "image/png";
      return r;
    };
    sandbox.router().add(std::move(route));
  }
}

}  // namespace zentu::sandbox
