// Fonts and text layout of the UI toolkit, with real font metrics (Pango over
// fontconfig; the system face is Noto Sans CJK, so Latin and Chinese share one
// set of metrics). Sizes are in points. Measuring is main-queue work (each
// thread has its own Pango context, so other threads may measure too).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace zentu::ui {

enum class FontWeight { Light, Regular, Medium, Semibold, Bold };

struct Font {
  double size = 17;
  FontWeight weight = FontWeight::Regular;
  // Empty: the system face.
  std::string family;

  static Font system(double size) { return Font{size, FontWeight::Regular, {}}; }
  static Font boldSystem(double size) { return Font{size, FontWeight::Bold, {}}; }
  static Font systemWithWeight(double size, FontWeight weight) { return Font{size, weight, {}}; }
  // Height of one line of this font (ascent + descent + leading), in points.
  double lineHeight() const;
  double ascender() const;
  bool operator==(const Font&) const = default;
};

enum class TextAlignment { Left, Center, Right, Justified, Natural };

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

struct TextAttributes {
  std::optional<Font> font;
  std::optional<Color> color;
  std::optional<Color> backgroundColor;
  bool strikethrough = false;
  bool underline = false;
  std::optional<Color> strikethroughColor;
};

// Styled text: runs of text, each with its attributes (unset ones fall back
// to the label's font and colour).
class AttributedString {
 public:
  struct Run {
    std::string text;
    TextAttributes attributes;
  };

  AttributedString() = default;
  explicit AttributedString(std::string text, TextAttributes attributes = {}) { append(std::move(text), std::move(attributes)); }
  AttributedString& append(std::string text, TextAttributes attributes = {});
  // Applies attributes to a byte range of the plain text (splitting runs as needed);
  // fields that are set override those of the runs.
  void addAttributes(std::size_t start, std::size_t length, const TextAttributes& attributes);
  // Strikes the whole text through (single line).
  void strikeThroughAll();

  std::string string() const;
  std::size_t length() const { return string().size(); }
  bool empty() const { return runs_.empty() || string().empty(); }
  const std::vector<Run>& runs() const { return runs_; }
  bool operator==(const AttributedString& o) const;

 private:
  std::vector<Run> runs_;
};

// What to lay out: one description for measuring and for drawing.
struct TextStyle {
  std::string text;                            // used when attributed is empty
  std::optional<AttributedString> attributed;  // wins over text when set
  Font font;
  Color color = Color::black();
  TextAlignment alignment = TextAlignment::Natural;
  double maxWidth = 0;  // <= 0: unlimited, no wrapping
  int maxLines = 0;     // 0: unlimited
  LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
};

namespace text {

// Characters of a text that are laid out, measured and drawn; the rest is
// replaced by an ellipsis, so a text of any length costs the same.
inline constexpr std::size_t kLayoutCharacterLimit = 4000;

// Size of the laid-out text (logical extents), in points; an empty text is 0 x 0.
Size measure(const TextStyle& textStyle);
Size measure(const std::string& text, const Font& font, double maxWidth = 0, int maxLines = 0);
// Number of lines the text takes when wrapped at maxWidth.
int lineCount(const std::string& text, const Font& font, double maxWidth);
// Bounding rectangle of a text laid out in a box of the given size (the width
// wraps when > 0; the height is not a limit, as for line-fragment layout).
Rect boundingRect(const std::string& text, Size box, const Font& font);
// Characters of the text that no installed font can draw (0 when every glyph exists).
int missingGlyphCount(const std::string& text, const Font& font);

}  // namespace text
}  // namespace zentu::ui
