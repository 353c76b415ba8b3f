// The drawing surface handed to View::draw: a cairo context already moved to
// the view's bounds (user units are points), with helpers for the toolkit's
// shapes, texts and images. Main-queue only.
#pragma once

#include <memory>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace zentu::ui {

class Image;

enum class VerticalAlignment { Top, Center, Bottom };

class DrawContext {
 public:
  explicit DrawContext(cairo_t* cr) : cr_(cr) {}
  cairo_t* cairo() const { return cr_; }

  void fillRect(Rect r, Color c);
  void fillRoundedRect(Rect r, double radius, Color c);
  void strokeRoundedRect(Rect r, double radius, double lineWidth, Color c);
  void fillEllipse(Rect r, Color c);
  void strokeLine(Point a, Point b, double width, Color c);
  void roundedRectPath(Rect r, double radius);
  // Lays the text out in the rectangle (wrapping at its width when textStyle.maxWidth
  // is 0 and the text allows more than one line), aligned as asked.
  void drawText(const TextStyle& textStyle, Rect r, VerticalAlignment v = VerticalAlignment::Center);
  void drawImage(const Image& image, Rect r, ContentMode mode = ContentMode::ScaleToFill, double alpha = 1);

 private:
  void drawStrikethrough(const AttributedString& text, const TextStyle& textStyle, PangoLayout* layout, Point origin);
  cairo_t* cr_;
};

}  // namespace zentu::ui
