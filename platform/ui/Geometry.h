// Geometry and colour records of the UI toolkit: points, sizes, rectangles,
// edge insets (all in points, doubles) and RGBA colours. Plain values.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace zentu::ui {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

// All accessors derive from origin and size. The size is never normalised, so a negative width
// gives maxX below minX.
struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  Rect(Point o, Size s) : origin(o), size(s) {}

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  // A zero or negative width or height counts as empty.
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
  // The containment test is half-open: Rect(0,0,10,10) contains (0,0) but not (10,5).
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  // Positive insets shrink the rectangle and negative ones grow it. The size is not clamped, so
  // over-insetting leaves a negative width or height.
  Rect inset(const EdgeInsets& e) const {
    return Rect(origin.x + e.left, origin.y + e.top, size.width - e.left - e.right, size.height - e.top - e.bottom);
  }
  Rect intersection(const Rect& o) const {
    double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
    double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
    // Rectangles that only touch, or do not overlap, give the zero Rect at (0,0).
    if (x1 <= x0 || y1 <= y0) return Rect();
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }
  // Touching edges do not count as intersecting, because the intersection is then empty.
  bool intersects(const Rect& o) const { return !intersection(o).isEmpty(); }
  bool operator==(const Rect&) const = default;
};

inline double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Straight (not premultiplied) RGBA, each 0..1.
struct Color {
  // A default Color is opaque black.
  double r = 0, g = 0, b = 0, a = 1;

  static Color rgba(double r, double g, double b, double a = 1) { return Color{r, g, b, a}; }
  static Color white(double w, double a = 1) { return Color{w, w, w, a}; }
  // "#RRGGBB", "RRGGBB", "#RRGGBBAA" or "#RGB"; nothing when malformed.
  static std::optional<Color> fromHex(const std::string& hex);
  // Like fromHex, black when malformed.
  static Color hex(const std::string& hex) { return fromHex(hex).value_or(black()); }

  static Color black() { return {0, 0, 0, 1}; }
  static Color whiteColor() { return {1, 1, 1, 1}; }
  static Color clear() { return {0, 0, 0, 0}; }
  static Color red() { return {1, 0, 0, 1}; }
  static Color green() { return {0, 1, 0, 1}; }
  static Color blue() { return {0, 0, 1, 1}; }
  static Color gray() { return {0.5, 0.5, 0.5, 1}; }
  static Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
  static Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
  static Color orange() { return {1, 0.5, 0, 1}; }
  // The platform's default tint (a blue).
  static Color systemBlue() { return {0, 0.478, 1, 1}; }

  // The alpha is replaced, not multiplied: a colour with alpha 0.5 given withAlpha(0.8) has alpha
  // 0.8.
  Color withAlpha(double alpha) const { return Color{r, g, b, alpha}; }
  std::string hexString() const;
  bool operator==(const Color&) const = default;
};

}  // namespace zentu::ui
