/*
 * Implements DrawContext's cairo primitives and renders view trees into images. drawTree walks a
 * view and its subviews using presentation frame and alpha, painting shadow, background, the
 * view's own drawing, its children and finally its border, in that order; a translucent view is
 * drawn into a group and composited once. renderView, renderScreen and captureView each make an
 * ARGB32 surface of ceil(points × scale) pixels and pre-scale the context so drawing stays in
 * points, then finish wraps the surface as an Image. writeViewPNG and writeScreenshot write that
 * image as a PNG file.
 */
#include "platform/ui/Renderer.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <fstream>

#include "platform/ui/App.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLayoutInternal.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace zentu::ui {

// ---- DrawContext ----

void DrawContext::roundedRectPath(Rect r, double radius) {
  // The radius is clamped to half the shorter side: a 100×30 rect with radius 20 uses 15; a
  // negative radius becomes 0.
  radius = std::max(0.0, std::min(radius, std::min(r.width(), r.height()) / 2));
  cairo_new_path(cr_);
  if (radius <= 0) {
    cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
    return;
  }
  double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
  // Four quarter arcs clockwise from the top-right corner; cairo joins them with the straight
  // edges.
  cairo_arc(cr_, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr_, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
  cairo_arc(cr_, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr_, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr_);
}

void DrawContext::fillRect(Rect r, Color c) { fillRoundedRect(r, 0, c); }

void DrawContext::fillRoundedRect(Rect r, double radius, Color c) {
  if (c.a <= 0 || r.isEmpty()) return;
  roundedRectPath(r, radius);
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
  cairo_fill(cr_);
}

void DrawContext::strokeRoundedRect(Rect r, double radius, double lineWidth, Color c) {
  if (c.a <= 0 || lineWidth <= 0) return;
  // The path is inset by half the line width so the stroke stays inside r, and the radius shrinks
  // by the same amount so the outer edge keeps the given radius.
  Rect inner = r.inset(EdgeInsets{lineWidth / 2, lineWidth / 2, lineWidth / 2, lineWidth / 2});
  roundedRectPath(inner, std::max(0.0, radius - lineWidth / 2));
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
  cairo_set_line_width(cr_, lineWidth);
  cairo_stroke(cr_);
}

void DrawContext::fillEllipse(Rect r, Color c) {
  if (r.isEmpty()) return;
  cairo_save(cr_);
  cairo_translate(cr_, r.midX(), r.midY());
  // A unit circle under this translate and scale becomes the ellipse filling r.
  cairo_scale(cr_, r.width() / 2, r.height() / 2);
  cairo_new_path(cr_);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
  // Cairo keeps the path across restore, so the transform is undone while the ellipse path stays
  // for the fill.
  cairo_restore(cr_);
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
  cairo_fill(cr_);
}

void DrawContext::strokeLine(Point a, Point b, double width, Color c) {
  cairo_new_path(cr_);
  cairo_move_to(cr_, a.x, a.y);
  cairo_line_to(cr_, b.x, b.y);
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void DrawContext::drawText(const TextStyle& textStyle, Rect r, VerticalAlignment v) {
  // A fresh Pango context on the measuring context's font map, updated for this cairo target, so
  // drawn text lays out like measured text.
  PangoContext* ctx = pango_font_map_create_context(pango_context_get_font_map(detail::measuringContext()));
  pango_cairo_update_context(cr_, ctx);
  detail::applyFontOptions(ctx);
  TextStyle s = textStyle;
  // A non-positive maxWidth falls back to the rect's width.
  if (s.maxWidth <= 0) s.maxWidth = r.width();
  PangoLayout* layout = detail::makeLayout(ctx, s, false);
  Size size = detail::layoutSize(layout, s.maxLines);
  double y = r.minY();
  // Centering 18 points of text in a 40-point rect starts it at minY + 11.
  if (v == VerticalAlignment::Center) y = r.minY() + (r.height() - size.height) / 2;
  if (v == VerticalAlignment::Bottom) y = r.maxY() - size.height;
  cairo_save(cr_);
  // Lines past the limit are not drawn.
  cairo_rectangle(cr_, r.minX() - 2, y - 2, r.width() + 4, size.height + 4);
  cairo_clip(cr_);
  cairo_set_source_rgba(cr_, s.color.r, s.color.g, s.color.b, s.color.a);
  cairo_move_to(cr_, r.minX(), y);
  pango_cairo_show_layout(cr_, layout);
  if (s.attributed) drawStrikethrough(*s.attributed, s, layout, Point{r.minX(), y});
  cairo_restore(cr_);
  g_object_unref(layout);
  g_object_unref(ctx);
}

void DrawContext::drawStrikethrough(const AttributedString& text, const TextStyle& textStyle, PangoLayout* layout, Point origin) {
  // One line through the middle of the struck runs (the fonts' own strike position
  // sits too low for CJK faces), line by line.
  const char* base = pango_layout_get_text(layout);
  // Each run's byte range comes from summing earlier runs' text sizes, which lines up with the
  // layout's byte indices when the runs make up its text in order.
  std::size_t pos = 0;
  for (const auto& run : text.runs()) {
    std::size_t start = pos, end = pos + run.text.size();
    pos = end;
    if (!run.attributes.strikethrough || start == end) continue;
    Font font = run.attributes.font.value_or(textStyle.font);
    // Colour precedence: strikethrough colour, then run colour, then style colour.
    Color color = run.attributes.strikethroughColor.value_or(run.attributes.color.value_or(textStyle.color));
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
      PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
      std::size_t ls = static_cast<std::size_t>(line->start_index);
      std::size_t le = ls + static_cast<std::size_t>(line->length);
      std::size_t a = std::max(ls, start), b = std::min(le, end);
      // In a do-while, continue still reaches the condition, so the iterator moves on to the next
      // line.
      if (a >= b) continue;
      // The end position uses the start of the last character in the range, so a multibyte
      // character is measured as a whole and its width gives the right edge.
      const char* last = g_utf8_prev_char(base + b);
      PangoRectangle p0, p1;
      pango_layout_index_to_pos(layout, static_cast<int>(a), &p0);
      pango_layout_index_to_pos(layout, static_cast<int>(last - base), &p1);
      // min and max keep x0 left of x1 even where positions run right to left.
      double x0 = std::min(p0.x, p1.x + p1.width) / double(PANGO_SCALE);
      double x1 = std::max(p0.x, p1.x + p1.width) / double(PANGO_SCALE);
      double baseline = pango_layout_iter_get_baseline(it) / double(PANGO_SCALE);
      double yLine = origin.y + baseline - font.size * 0.3;
      strokeLine(Point{origin.x + x0, yLine}, Point{origin.x + x1, yLine}, std::max(1.0, font.size / 16), color);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
  }
}

void DrawContext::drawImage(const Image& image, Rect r, ContentMode mode, double alpha) {
  double iw = image.width(), ih = image.height();
  if (iw <= 0 || ih <= 0 || r.isEmpty()) return;
  Rect dst = r;
  switch (mode) {
    case ContentMode::ScaleToFill:
    // ScaleToFill and Redraw stretch the image to r.
    case ContentMode::Redraw: break;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      // A 200×100 image in 100×100: fit uses 0.5 (100×50, centred 25 down); fill uses 1 (200×100,
      // starting 50 left of r).
      double s = mode == ContentMode::ScaleAspectFit ? std::min(r.width() / iw, r.height() / ih)
                                                     : std::max(r.width() / iw, r.height() / ih);
      dst = Rect(r.midX() - iw * s / 2, r.midY() - ih * s / 2, iw * s, ih * s);
      break;
    }
    case ContentMode::Center: dst = Rect(r.midX() - iw / 2, r.midY() - ih / 2, iw, ih); break;
    case ContentMode::Top: dst = Rect(r.midX() - iw / 2, r.minY(), iw, ih); break;
    case ContentMode::Bottom: dst = Rect(r.midX() - iw / 2, r.maxY() - ih, iw, ih); break;
    case ContentMode::Left: dst = Rect(r.minX(), r.midY() - ih / 2, iw, ih); break;
    case ContentMode::Right: dst = Rect(r.maxX() - iw, r.midY() - ih / 2, iw, ih); break;
    case ContentMode::TopLeft: dst = Rect(r.minX(), r.minY(), iw, ih); break;
    case ContentMode::TopRight: dst = Rect(r.maxX() - iw, r.minY(), iw, ih); break;
    case ContentMode::BottomLeft: dst = Rect(r.minX(), r.maxY() - ih, iw, ih); break;
    case ContentMode::BottomRight: dst = Rect(r.maxX() - iw, r.maxY() - ih, iw, ih); break;
  }
  cairo_save(cr_);
  cairo_translate(cr_, dst.x(), dst.y());
  // Scaling by pixel size maps the surface's pixels onto dst in points, whatever the image's
  // scale.
  cairo_scale(cr_, dst.width() / image.pixelWidth(), dst.height() / image.pixelHeight());
  cairo_set_source_surface(cr_, image.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
  cairo_new_path(cr_);
  // Clipping to the image's pixels keeps the paint inside dst.
  cairo_rectangle(cr_, 0, 0, image.pixelWidth(), image.pixelHeight());
  cairo_clip(cr_);
  cairo_paint_with_alpha(cr_, alpha);
  cairo_restore(cr_);
}

// ---- the tree ----

namespace {

void drawShadow(DrawContext& ctx, Rect r, double radius, const Shadow& s) {
  if (s.opacity <= 0) return;
  Rect base(r.x() + s.offset.width, r.y() + s.offset.height, r.width(), r.height());
  // One layer per point of radius, at least one, each with an equal share of the opacity: radius 3
  // and opacity 0.4 give layers of alpha 0.1 grown by 3, 2, 1 and 0 points, which overlap more
  // toward the middle.
  int steps = std::max(1, static_cast<int>(std::ceil(s.radius)));
  double each = s.opacity / (steps + 1);
  for (int i = steps; i >= 0; --i) {
    double grow = s.radius * i / steps;
    Rect g = base.inset(EdgeInsets{-grow, -grow, -grow, -grow});
    ctx.fillRoundedRect(g, radius + grow, s.color.withAlpha(s.color.a * each));
  }
}

void drawTree(cairo_t* cr, View& view, bool root) {
  double alpha = view.presentationAlpha();
  // A hidden or near-transparent view skips its whole subtree.
  if (view.isHidden() || alpha <= 0.001) return;
  view.layoutIfNeeded();
  Rect frame = view.presentationFrame();
  Rect local(0, 0, frame.width(), frame.height());
  DrawContext ctx(cr);
  cairo_save(cr);
  // The root draws at its own origin; every other view moves to its frame within its parent.
  if (!root) cairo_translate(cr, frame.x(), frame.y());
  // The group makes alpha apply once to the finished view, so overlapping children do not show
  // through each other.
  if (alpha < 1) cairo_push_group(cr);

  drawShadow(ctx, local, view.cornerRadius(), view.shadow());
  if (auto bg = view.presentationBackgroundColor()) ctx.fillRoundedRect(local, view.cornerRadius(), *bg);

  // This inner save confines the clip and the bounds offset to the view's content and children;
  // the border is drawn after the restore, unclipped and on top.
  cairo_save(cr);
  if (view.clipsToBounds()) {
    ctx.roundedRectPath(local, view.cornerRadius());
    cairo_clip(cr);
  }
  view.draw(ctx);
  Rect b = view.bounds();
  // A non-zero bounds origin shifts all children the opposite way.
  cairo_translate(cr, -b.x(), -b.y());
  // The subviews are copied into a local vector, so the loop does not walk the view's own list.
  auto children = view.subviews();
  for (auto& child : children) drawTree(cr, *child, false);
  cairo_restore(cr);

  if (view.borderWidth() > 0 && view.borderColor()) {
    ctx.strokeRoundedRect(local, view.cornerRadius(), view.borderWidth(), *view.borderColor());
  }
  if (alpha < 1) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}

std::shared_ptr<Image> finish(cairo_surface_t* surface, double scale) {
  // Flushed so the Image sees all drawing; destroying drops this function's reference to the
  // surface.
  cairo_surface_flush(surface);
  auto img = Image::fromSurface(surface, scale);
  cairo_surface_destroy(surface);
  return img;
}

bool writeFile(const std::shared_ptr<Image>& img, const std::string& path) {
  if (!img) return false;
  // Fails on a null image, a file that cannot be opened, or a failed write; an existing file is
  // overwritten.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  std::string png = img->pngData();
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}

}  // namespace

std::shared_ptr<Image> renderView(View& view, double scale) {
  if (scale <= 0) scale = 1;
  // Keeps the view alive while it is drawn.
  auto keep = view.weak_from_this().lock();
  // 100.4 points at scale 2 become ceil(200.8) = 201 pixels; a zero size still gives 1.
  int w = std::max(1, static_cast<int>(std::ceil(view.width() * scale)));
  int h = std::max(1, static_cast<int>(std::ceil(view.height() * scale)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  // The view draws at its own origin whatever its frame says.
  bool hidden = view.isHidden();
  // A hidden view yields a transparent image of its size rather than null.
  if (hidden) {
    cairo_destroy(cr);
    return finish(surface, scale);
  }
  drawTree(cr, view, true);
  cairo_destroy(cr);
  return finish(surface, scale);
}

std::shared_ptr<Image> renderScreen(double scale) {
  if (scale <= 0) scale = 1;
  Rect screen = Screen::bounds();
  int w = std::max(1, static_cast<int>(std::ceil(screen.width() * scale)));
  int h = std::max(1, static_cast<int>(std::ceil(screen.height() * scale)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  // The screen behind every window is black.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  // Windows draw in list order, so later ones cover earlier ones, each placed at its frame.
  for (auto& window : App::shared().windows()) {
    if (window->isHidden()) continue;
    drawTree(cr, *window, false);
  }
  cairo_destroy(cr);
  return finish(surface, scale);
}

bool writeViewPNG(View& view, const std::string& path, double scale) { return writeFile(renderView(view, scale), path); }

bool writeScreenshot(const std::string& path, double scale) { return writeFile(renderScreen(scale), path); }

std::shared_ptr<Image> captureView(View& view) { return renderView(view, Screen::scale()); }

std::shared_ptr<Image> captureView(View& view, double canvasWidth, double canvasHeight) {
  // A non-positive screen scale falls back to 1.
  double scale = Screen::scale() > 0 ? Screen::scale() : 1;
  auto keep = view.weak_from_this().lock();
  int w = std::max(1, static_cast<int>(std::ceil(canvasWidth * scale)));
  int h = std::max(1, static_cast<int>(std::ceil(canvasHeight * scale)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  // The canvas size is independent of the view: it draws at the origin and anything past the
  // canvas is cut off.
  drawTree(cr, view, true);
  cairo_destroy(cr);
  return finish(surface, scale);
}

}  // namespace zentu::ui
