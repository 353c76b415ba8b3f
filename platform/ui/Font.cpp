/*
 * Holds styled text as runs of bytes with attributes. It turns a TextStyle into a Pango layout in
 * detail::makeLayout, applying the base font, per-run attributes, alignment, wrapping and
 * ellipsizing. detail::layoutSize then reads the logical extents of that layout. Each public
 * measure, line-count and glyph query and each Font metric builds a layout on the calling thread's
 * measuring context, reads one figure and releases the layout. Every laid-out text is cut to
 * text::kLayoutCharacterLimit characters first.
 */
#include "platform/ui/Font.h"

#include <cairo.h>

#include <cmath>
#include <memory>

#include "platform/ui/TextLayoutInternal.h"

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps its configuration for the life of the process; the leak
// checker would report it at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace zentu::ui {

// ---- attributed strings ----

AttributedString& AttributedString::append(std::string text, TextAttributes attributes) {
  // Empty texts are dropped, so no run ever holds an empty string.
  if (!text.empty()) runs_.push_back(Run{std::move(text), std::move(attributes)});
  return *this;
}

std::string AttributedString::string() const {
  std::string out;
  for (const auto& r : runs_) out += r.text;
  return out;
}

namespace {
// Set optional fields replace the run's values. The booleans can only be switched on, so adding
// attributes never clears a strikethrough or underline.
void merge(TextAttributes& into, const TextAttributes& over) {
  if (over.font) into.font = over.font;
  if (over.color) into.color = over.color;
  if (over.backgroundColor) into.backgroundColor = over.backgroundColor;
  if (over.strikethrough) into.strikethrough = true;
  if (over.underline) into.underline = true;
  if (over.strikethroughColor) into.strikethroughColor = over.strikethroughColor;
}
// TextAttributes has no equality operator of its own, so the fields are compared one by one.
bool sameAttrs(const TextAttributes& a, const TextAttributes& b) {
  return a.font == b.font && a.color == b.color && a.backgroundColor == b.backgroundColor &&
         a.strikethrough == b.strikethrough && a.underline == b.underline && a.strikethroughColor == b.strikethroughColor;
}
}  // namespace

// Walks the runs while tracking their byte offsets. Runs wholly outside [start, end) are copied
// unchanged, and overlapping runs split into up to three pieces. Example: one run "hello" with
// addAttributes(1, 3) gives "h", a merged "ell" and "o". Pieces with equal attributes are not
// joined afterwards.
void AttributedString::addAttributes(std::size_t start, std::size_t length, const TextAttributes& attributes) {
  std::vector<Run> out;
  std::size_t pos = 0;
  std::size_t end = start + length;
  for (auto& r : runs_) {
    std::size_t rs = pos, re = pos + r.text.size();
    pos = re;
    if (re <= start || rs >= end) {
      out.push_back(r);
      continue;
    }
    std::size_t a = std::max(rs, start) - rs, b = std::min(re, end) - rs;
    if (a > 0) out.push_back(Run{r.text.substr(0, a), r.attributes});
    Run mid{r.text.substr(a, b - a), r.attributes};
    merge(mid.attributes, attributes);
    out.push_back(std::move(mid));
    if (b < r.text.size()) out.push_back(Run{r.text.substr(b), r.attributes});
  }
  runs_ = std::move(out);
}

// length() is a byte count. For an empty string no run overlaps, so nothing changes.
void AttributedString::strikeThroughAll() {
  TextAttributes a;
  a.strikethrough = true;
  addAttributes(0, length(), a);
}

// Run boundaries count too: two strings with the same text and looks compare unequal when split
// differently.
bool AttributedString::operator==(const AttributedString& o) const {
  if (runs_.size() != o.runs_.size()) return false;
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    if (runs_[i].text != o.runs_[i].text || !sameAttrs(runs_[i].attributes, o.runs_[i].attributes)) return false;
  }
  return true;
}

// ---- Pango ----

namespace detail {

// The caller owns the returned description and must free it. An empty family uses a fixed fallback
// list, and a size of 0 or less becomes 17. A size of 17 is stored as 17 × PANGO_SCALE.
PangoFontDescription* fontDescription(const Font& font) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, font.family.empty() ? "Noto Sans CJK SC,Noto Sans CJK JP,DejaVu Sans,sans-serif"
                                                           : font.family.c_str());
  PangoWeight w = PANGO_WEIGHT_NORMAL;
  switch (font.weight) {
    case FontWeight::Light: w = PANGO_WEIGHT_LIGHT; break;
    case FontWeight::Regular: w = PANGO_WEIGHT_NORMAL; break;
    case FontWeight::Medium: w = PANGO_WEIGHT_MEDIUM; break;
    case FontWeight::Semibold: w = PANGO_WEIGHT_SEMIBOLD; break;
    case FontWeight::Bold: w = PANGO_WEIGHT_BOLD; break;
  }
  pango_font_description_set_weight(d, w);
  double size = font.size > 0 ? font.size : 17;
  pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
  return d;
}

// Turning off hinting keeps measured metrics from snapping to the pixel grid.
// pango_context_changed makes existing layouts pick up the new options.
void applyFontOptions(PangoContext* context) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_changed(context);
}

namespace {
// Owns the font map and the context made from it. The context is released first, then the map.
struct ContextHolder {
  PangoFontMap* map = nullptr;
  PangoContext* context = nullptr;
  ContextHolder() {
    map = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72.0);
    context = pango_font_map_create_context(map);
    applyFontOptions(context);
  }
  ~ContextHolder() {
    if (context) g_object_unref(context);
    if (map) g_object_unref(map);
  }
};
}  // namespace

PangoContext* measuringContext() {
  // Each thread builds its own holder on first use, so no context is shared between threads.
  thread_local ContextHolder holder;
  return holder.context;
}

namespace {
// Clamps to 0..1 and scales to 16 bits. For example, 0.5 becomes lround(32767.5) = 32768.
guint16 channel(double v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

void insertAttr(PangoAttrList* list, PangoAttribute* a, std::size_t start, std::size_t end) {
  // Start and end are byte offsets into the laid-out text.
  a->start_index = static_cast<guint>(start);
  a->end_index = static_cast<guint>(end);
  pango_attr_list_insert(list, a);
}

// Laying out a run without a break point costs the square of its length, so
// only the first kLayoutCharacterLimit characters are laid out, ended by an
// ellipsis. Attributes past the cut apply to nothing.
void setLayoutText(PangoLayout* layout, const std::string& text) {
  // Counts characters by skipping UTF-8 continuation bytes (top bits 10). A text of 4001 ASCII
  // characters keeps its first 4000 bytes.
  std::size_t end = 0;
  for (std::size_t characters = 0; end < text.size() && characters < text::kLayoutCharacterLimit; ++characters) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  if (end >= text.size()) {
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    return;
  }
  std::string cut = text.substr(0, end) + "\xE2\x80\xA6";  // …
  pango_layout_set_text(layout, cut.c_str(), static_cast<int>(cut.size()));
}
}  // namespace

// The caller owns the returned layout and must g_object_unref it. When nativeStrikethrough is
// false, struck-through runs get no Pango strikethrough attribute.
PangoLayout* makeLayout(PangoContext* context, const TextStyle& textStyle, bool nativeStrikethrough) {
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* base = fontDescription(textStyle.font);
  pango_layout_set_font_description(layout, base);
  pango_font_description_free(base);

  std::string text;
  if (textStyle.attributed) {
    text = textStyle.attributed->string();
    PangoAttrList* list = pango_attr_list_new();
    std::size_t pos = 0;
    for (const auto& run : textStyle.attributed->runs()) {
      std::size_t end = pos + run.text.size();
      const auto& a = run.attributes;
      if (a.font) {
        PangoFontDescription* d = fontDescription(*a.font);
        insertAttr(list, pango_attr_font_desc_new(d), pos, end);
        pango_font_description_free(d);
      }
      if (a.color) {
        insertAttr(list, pango_attr_foreground_new(channel(a.color->r), channel(a.color->g), channel(a.color->b)), pos, end);
        // The alpha attribute is added only for translucent colours. It is floored at 1, so a
        // fully transparent colour still yields a nonzero value.
        if (a.color->a < 1) {
          insertAttr(list, pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(a.color->a))), pos, end);
        }
      }
      if (a.backgroundColor) {
        insertAttr(list,
                   pango_attr_background_new(channel(a.backgroundColor->r), channel(a.backgroundColor->g),
                                             channel(a.backgroundColor->b)),
                   pos, end);
      }
      if (a.strikethrough && nativeStrikethrough) {
        insertAttr(list, pango_attr_strikethrough_new(TRUE), pos, end);
        if (a.strikethroughColor) {
          insertAttr(list,
                     pango_attr_strikethrough_color_new(channel(a.strikethroughColor->r), channel(a.strikethroughColor->g),
                                                        channel(a.strikethroughColor->b)),
                     pos, end);
        }
      }
      if (a.underline) insertAttr(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), pos, end);
      pos = end;
    }
    // The text is set before the attribute list is attached, and the list is released here after
    // attaching.
    setLayoutText(layout, text);
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
  } else {
    text = textStyle.text;
    setLayoutText(layout, text);
  }

  PangoAlignment align = PANGO_ALIGN_LEFT;
  if (textStyle.alignment == TextAlignment::Center) align = PANGO_ALIGN_CENTER;
  if (textStyle.alignment == TextAlignment::Right) align = PANGO_ALIGN_RIGHT;
  pango_layout_set_alignment(layout, align);
  // Justified keeps left alignment and turns on justification. Natural stays left-aligned.
  if (textStyle.alignment == TextAlignment::Justified) pango_layout_set_justify(layout, TRUE);

  bool truncating = textStyle.lineBreakMode == LineBreakMode::TruncateHead || textStyle.lineBreakMode == LineBreakMode::TruncateTail ||
                    textStyle.lineBreakMode == LineBreakMode::TruncateMiddle;
  // With maxWidth of 0 or less no width is set, so there is no wrapping and no ellipsizing even
  // for truncate modes.
  if (textStyle.maxWidth > 0) {
    // A hair of slack: a box exactly as wide as its measured text must not wrap
    // its last character because of rounding.
    pango_layout_set_width(layout, static_cast<int>(std::ceil(textStyle.maxWidth * PANGO_SCALE)) + 1);
    // CharWrap breaks anywhere. Every other mode, Clip included, wraps at words and falls back to
    // characters.
    pango_layout_set_wrap(layout, textStyle.lineBreakMode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    if (truncating) {
      PangoEllipsizeMode m = textStyle.lineBreakMode == LineBreakMode::TruncateHead     ? PANGO_ELLIPSIZE_START
                             : textStyle.lineBreakMode == LineBreakMode::TruncateMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                                    : PANGO_ELLIPSIZE_END;
      pango_layout_set_ellipsize(layout, m);
      // A negative height limits the number of lines; 1 line when unlimited is asked with truncation.
      pango_layout_set_height(layout, -(textStyle.maxLines > 0 ? textStyle.maxLines : 1));
      // With maxLines 0 the height becomes -1000, a limit of 1000 lines. With maxLines 3 it stays
      // -3.
      if (textStyle.maxLines == 0) pango_layout_set_height(layout, -1000);
    }
  }
  return layout;
}

// An empty layout returns 0×0 without iterating. With maxLines 2 on a five-line layout, the height
// is the bottom of the second line and the width is the wider of those two lines.
Size layoutSize(PangoLayout* layout, int maxLines) {
  if (pango_layout_get_character_count(layout) == 0) return Size{0, 0};
  // Width is the widest line's own width (alignment inside a set width moves
  // lines, it does not widen them); height runs to the last counted line.
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  double width = 0, bottom = 0;
  int line = 0;
  do {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    width = std::max(width, static_cast<double>(logical.width) / PANGO_SCALE);
    bottom = static_cast<double>(logical.y + logical.height) / PANGO_SCALE;
    ++line;
    if (maxLines > 0 && line >= maxLines) break;
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  return Size{width, bottom};
}

}  // namespace detail

// Lays out "Ag", which fits on one line, and returns the height of that line.
double Font::lineHeight() const {
  TextStyle textStyle;
  textStyle.text = "Ag";
  textStyle.font = *this;
  PangoLayout* layout = detail::makeLayout(detail::measuringContext(), textStyle);
  Size s = detail::layoutSize(layout, 1);
  g_object_unref(layout);
  return s.height;
}

// The baseline of the first line, measured from the top of the layout.
double Font::ascender() const {
  TextStyle textStyle;
  textStyle.text = "Ag";
  textStyle.font = *this;
  PangoLayout* layout = detail::makeLayout(detail::measuringContext(), textStyle);
  double baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
  g_object_unref(layout);
  return baseline;
}

namespace text {

// The lines counted are limited by textStyle.maxLines. A truncating layout may already be shorter
// than that.
Size measure(const TextStyle& textStyle) {
  PangoLayout* layout = detail::makeLayout(detail::measuringContext(), textStyle);
  Size s = detail::layoutSize(layout, textStyle.maxLines);
  g_object_unref(layout);
  return s;
}

Size measure(const std::string& str, const Font& font, double maxWidth, int maxLines) {
  TextStyle textStyle;
  textStyle.text = str;
  textStyle.font = font;
  textStyle.maxWidth = maxWidth;
  textStyle.maxLines = maxLines;
  return measure(textStyle);
}

// An empty string gives 0 without building a layout. With maxWidth of 0 or less there is no
// wrapping, so only explicit line breaks add lines.
int lineCount(const std::string& str, const Font& font, double maxWidth) {
  if (str.empty()) return 0;
  TextStyle textStyle;
  textStyle.text = str;
  textStyle.font = font;
  textStyle.maxWidth = maxWidth;
  PangoLayout* layout = detail::makeLayout(detail::measuringContext(), textStyle);
  int n = pango_layout_get_line_count(layout);
  g_object_unref(layout);
  return n;
}

Rect boundingRect(const std::string& str, Size box, const Font& font) {
  // The box height is never used, and a negative width is treated as unlimited. The origin is
  // always (0,0).
  Size s = measure(str, font, box.width > 0 ? box.width : 0, 0);
  return Rect(0, 0, s.width, s.height);
}

// Counts the glyphs Pango had to draw as unknown in this layout.
int missingGlyphCount(const std::string& str, const Font& font) {
  TextStyle textStyle;
  textStyle.text = str;
  textStyle.font = font;
  PangoLayout* layout = detail::makeLayout(detail::measuringContext(), textStyle);
  int n = pango_layout_get_unknown_glyphs_count(layout);
  g_object_unref(layout);
  return n;
}

}  // namespace text
}  // namespace zentu::ui
