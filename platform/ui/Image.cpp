/*
 * Turns PNG bytes, files, bundle names, cairo surfaces or a single colour into shared Image
 * objects, each holding one cairo image surface that it releases in its destructor. fromFile reads
 * the bytes and takes the pixel scale from an "@Nx" stem, then hands both to fromData, which
 * checks the PNG signature, decodes through cairo and converts the result to ARGB32. named
 * searches a fixed list of folders and calls fromFile on the first matching file. The fallback
 * folder is process-wide state behind a mutex, so any thread may read or set it.
 */
#include "platform/ui/Image.h"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/Bundle.h"
#include "platform/Runtime.h"

#ifndef ZENTU_RESOURCE_BUNDLE
#define ZENTU_RESOURCE_BUNDLE ""
#endif

namespace zentu::ui {

namespace {

// Cursor over the PNG bytes for cairo's read callback; pos counts the bytes handed out so far.
struct ReadState {
  const std::string* bytes;
  std::size_t pos;
};

cairo_status_t readChunk(void* closure, unsigned char* data, unsigned int length) {
  auto* st = static_cast<ReadState*>(closure);
  // A request that runs past the end fails the whole decode rather than returning a short chunk.
  if (st->pos + length > st->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, st->bytes->data() + st->pos, length);
  st->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t writeChunk(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::mutex& fallbackMutex() {
  static std::mutex m;
  return m;
}
std::string& fallbackPath() {
  static std::string p = ZENTU_RESOURCE_BUNDLE;
  return p;
}

// Rejects empty names, names with a NUL, any ".." and a leading '/'; named returns nullptr for
// these before touching the file system.
bool isSafeName(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos || name.find("..") != std::string::npos) return false;
  if (name.front() == '/') return false;
  return true;
}

}  // namespace

std::shared_ptr<Image> Image::fromSurface(cairo_surface_t* surface, double scale) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  // The Image owns the extra reference and releases it in its destructor; a scale of zero or less
  // becomes 1.
  return std::shared_ptr<Image>(new Image(cairo_surface_reference(surface), scale > 0 ? scale : 1));
}

std::shared_ptr<Image> Image::fromData(const std::string& bytes, double scale) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Anything shorter than the eight signature bytes, or not starting with them, is refused before
  // cairo sees it.
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return nullptr;
  ReadState st{&bytes, 0};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readChunk, &st);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  // Always keep ARGB32 so drawing and pixel reads need one format.
  if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    s = argb;
  }
  auto img = std::shared_ptr<Image>(new Image(s, scale > 0 ? scale : 1));
  return img;
}

std::shared_ptr<Image> Image::fromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::ostringstream ss;
  ss << in.rdbuf();
  double scale = 1;
  auto stem = std::filesystem::path(path).stem().string();
  // For "icon@2x" the stem has 7 characters, '@' sits third from the end and 'x' last, so the
  // digit '2' gives scale 2; only one digit from 1 to 9 is read.
  if (stem.size() > 3 && stem[stem.size() - 3] == '@' && stem.back() == 'x') {
    char d = stem[stem.size() - 2];
    if (d >= '1' && d <= '9') scale = d - '0';
  }
  return fromData(ss.str(), scale);
}

std::shared_ptr<Image> Image::named(const std::string& rawName) {
  if (!isSafeName(rawName)) return nullptr;
  std::string base = rawName;
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".png") == 0) base.resize(base.size() - 4);
  std::vector<std::string> folders;
  std::string main = Runtime::bundlePath();
  folders.push_back(main + "/QNSDK.bundle");
  folders.push_back(main);
  std::string fb = fallbackBundlePath();
  if (!fb.empty()) folders.push_back(fb);
  // Folder order sets priority: the first folder holding any match wins, and within a folder the
  // plain name is tried before @2x and @3x.
  for (const auto& folder : folders) {
    for (const char* suffix : {"", "@2x", "@3x"}) {
      std::string path = folder + "/" + base + suffix + ".png";
      std::error_code ec;
      if (!std::filesystem::is_regular_file(path, ec)) continue;
      if (auto img = fromFile(path)) {
        img->name_ = rawName;
        return img;
      }
    }
    // A name given with another extension (or none that fits): try it as is.
    std::string exact = folder + "/" + rawName;
    std::error_code ec;
    if (rawName != base + ".png" && std::filesystem::is_regular_file(exact, ec)) {
      if (auto img = fromFile(exact)) {
        img->name_ = rawName;
        return img;
      }
    }
  }
  return nullptr;
}

std::shared_ptr<Image> Image::solid(Size size, Color color) {
  // Sizes round to whole pixels with a floor of one, so a 0.4 × 0.4 request still yields a 1 × 1
  // surface.
  int w = std::max(1, static_cast<int>(std::lround(size.width)));
  int h = std::max(1, static_cast<int>(std::lround(size.height)));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
  cairo_paint(cr);
  cairo_destroy(cr);
  return std::shared_ptr<Image>(new Image(s, 1));
}

Image::~Image() { cairo_surface_destroy(surface_); }

// Points are pixels divided by scale: 200 pixels at scale 2 give a width of 100.
double Image::width() const { return pixelWidth() / scale_; }
double Image::height() const { return pixelHeight() / scale_; }
int Image::pixelWidth() const { return cairo_image_surface_get_width(surface_); }
int Image::pixelHeight() const { return cairo_image_surface_get_height(surface_); }

std::string Image::pngData() const {
  std::string out;
  cairo_surface_write_to_png_stream(surface_, writeChunk, &out);
  return out;
}

Color Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return Color::clear();
  // Flushing first makes any pending cairo drawing visible in the raw data read below.
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  std::uint32_t px;
  // Each ARGB32 pixel is one native-endian 32-bit word with alpha in the top byte; the row starts
  // at y times the stride, which can exceed 4 × width.
  std::memcpy(&px, data + y * stride + x * 4, 4);
  double a = ((px >> 24) & 0xFF) / 255.0;
  if (a == 0) return Color::clear();
  // Stored colour is premultiplied, so it is divided by alpha: alpha 128 (about 0.502) with red 64
  // gives red about 0.5; min caps rounding overshoot at 1.
  double r = ((px >> 16) & 0xFF) / 255.0 / a, g = ((px >> 8) & 0xFF) / 255.0 / a, b = (px & 0xFF) / 255.0 / a;
  return Color{std::min(1.0, r), std::min(1.0, g), std::min(1.0, b), a};
}

void Image::setFallbackBundlePath(const std::string& path) {
  std::lock_guard<std::mutex> lock(fallbackMutex());
  fallbackPath() = path;
}

std::string Image::fallbackBundlePath() {
  std::lock_guard<std::mutex> lock(fallbackMutex());
  return fallbackPath();
}

}  // namespace zentu::ui
