// PageControl: a row of dots, one per page, the current one highlighted. A
// tap on the right half of the control moves to the next page, on the left
// half to the previous one, and sends value-changed (nothing at either end).
// Setting the page in code sends nothing. Main-queue only.
#pragma once

#include "platform/ui/Control.h"

namespace zentu::ui {

class PageControl : public Control {
 public:
  static constexpr double kDotSize = 7;
  static constexpr double kDotPitch = 16;  // from one dot's centre to the next
  static constexpr double kHeight = 26;

  PageControl();
  explicit PageControl(Rect frame);

  long numberOfPages() const { return pages_; }
  // Negative counts as 0; the current page is kept within the pages.
  void setNumberOfPages(long pages);
  long currentPage() const { return current_; }
  // Clamped to 0...numberOfPages - 1.
  void setCurrentPage(long page);
  // Draws nothing and takes no taps with a single page.
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool on) { hidesForSinglePage_ = on; }
  Color pageIndicatorTintColor() const { return dotTint_; }
  void setPageIndicatorTintColor(Color c) { dotTint_ = c; }
  Color currentPageIndicatorTintColor() const { return currentTint_; }
  void setCurrentPageIndicatorTintColor(Color c) { currentTint_ = c; }
  // The size the dots of this many pages take.
  static Size sizeForNumberOfPages(long pages);
  // Where a page's dot is drawn, in the control's coordinates.
  Rect dotRect(long page) const;

  void touchesEnded(const Touches& touches) override;
  void draw(DrawContext& context) const override;

 protected:
  void didTouchUpInside() override;

 private:
  bool showsDots() const { return pages_ > 1 || (pages_ == 1 && !hidesForSinglePage_); }
  long pages_ = 0;
  long current_ = 0;
  bool hidesForSinglePage_ = false;
  double touchX_ = -1;
  Color dotTint_ = Color::white(1, 0.35);
  Color currentTint_ = Color::whiteColor();
};

}  // namespace zentu::ui
