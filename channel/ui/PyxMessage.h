// PyxMessage: the toast with which every channel screen reports results and
// errors. A black rounded box with white bold text, two thirds down the view;
// it starts fading 0.3 s after it appears, fades over 2 s and is then removed.
// Long text wraps at the view's width - 40; text beyond kMessageCharacterLimit
// characters is cut with an ellipsis first, so a server message of any length
// costs the same to lay out.
//
// Class operations, no state. Main-queue only.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace zentu {
namespace ui {
class View;
}

class PyxMessage {
 public:
  PyxMessage() = delete;

  static constexpr double kFontSize = 16;
  static constexpr double kFadeDelay = 0.3;
  static constexpr double kFadeDuration = 2.0;

  // Shows the text over PyxWindowManager::topVisibleWindow(); std::nullopt shows nothing.
  static void showMessage(const std::optional<std::string>& text);
  // Shows the text over the view; std::nullopt (or no view) shows nothing.
  static void showMessage(const std::optional<std::string>& text, const std::shared_ptr<ui::View>& superView);
  // Width of the text laid out on one line in the system font of fontSize (13
  // when fontSize <= 0) in a box of the given height (negative counts as 0).
  // Absent or empty text is measured as "无".
  static double getWidthWithText(const std::optional<std::string>& text, double height, double fontSize);
};

}  // namespace zentu
