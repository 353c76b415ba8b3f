// Image: decoded pixels (PNG) with a point size. Images are immutable and
// shared (std::shared_ptr<Image>); any thread may decode, drawing is main-queue.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace zentu::ui {

class Image {
 public:
  // PNG bytes; nullptr when they do not decode.
  static std::shared_ptr<Image> fromData(const std::string& bytes, double scale = 1);
  // A PNG file; nullptr when missing or not decodable.
  static std::shared_ptr<Image> fromFile(const std::string& path);
  // By name: the "QNSDK" bundle inside the main bundle, then the main bundle,
  // then the SDK's own resource bundle. "name", "name.png", "name@2x.png" and
  // "name@3x.png" all count (a @Nx file has N pixels per point). nullptr when missing.
  static std::shared_ptr<Image> named(const std::string& name);
  // A plain image of one colour (point size = pixel size).
  static std::shared_ptr<Image> solid(Size size, Color color);
  // Wraps a cairo image surface (takes a reference of its own).
  static std::shared_ptr<Image> fromSurface(cairo_surface_t* surface, double scale);

  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Size in points.
  double width() const;
  double height() const;
  Size size() const { return Size{width(), height()}; }
  double scale() const { return scale_; }
  int pixelWidth() const;
  int pixelHeight() const;
  // PNG bytes of the pixels.
  std::string pngData() const;
  // The pixel at (x, y) in pixels, as straight RGBA (tests).
  Color pixel(int x, int y) const;
  // The name it was loaded by (empty otherwise).
  const std::string& name() const { return name_; }
  cairo_surface_t* surface() const { return surface_; }

  // Folder searched after the main bundle (default: the source tree's resources/QNSDK.bundle).
  static void setFallbackBundlePath(const std::string& path);
  static std::string fallbackBundlePath();

 private:
  Image(cairo_surface_t* surface, double scale) : surface_(surface), scale_(scale) {}
  cairo_surface_t* surface_;
  double scale_;
  std::string name_;
};

}  // namespace zentu::ui
