// QNDropdownMenu: a drop-down of options (the bill pages' filter, the comment
// board's sort order). The menu itself is the anchor: its current title and an
// arrow. A tap on it opens the option list under it (above it when the window
// has no room below), in front of everything in its window; choosing an option
// makes it the title, closes the list and tells the delegate
// (dropdownMenu(menu, index, title)); a tap anywhere outside the list closes it
// without a choice. A menu without options does not open.
//
// Owned by std::shared_ptr (its superview). The list lives in the window while
// open and goes with the menu; the delegate is held weakly. Main-queue only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"

namespace zentu {
namespace ui {
class ImageView;
class Label;
class ScrollView;
}  // namespace ui

class QNDropdownMenu;

class QNDropdownMenuDelegate {
 public:
  virtual ~QNDropdownMenuDelegate() = default;
  // An option was chosen (index from 0).
  virtual void dropdownMenu(QNDropdownMenu& menu, long index, const std::string& optionTitle) = 0;
  // The list opened / closed (with or without a choice).
  virtual void dropdownMenuDidShow(QNDropdownMenu&) {}
  virtual void dropdownMenuDidHide(QNDropdownMenu&) {}
};

class QNDropdownMenu : public ui::Control {
 public:
  static constexpr double kDefaultRowHeight = 30;
  static constexpr const char* kArrowImageName = "qn_tab_autoArrow";

  explicit QNDropdownMenu(ui::Rect frame = {});
  static std::shared_ptr<QNDropdownMenu> make(ui::Rect frame);
  ~QNDropdownMenu() override;

  // The options and the height of each row. The title is left as it is.
  void setMenuTitles(std::vector<std::string> titles, double rowHeight = kDefaultRowHeight);
  const std::vector<std::string>& menuTitles() const { return titles_; }
  double rowHeight() const { return rowHeight_; }
  void setTitle(const std::string& title);
  std::string title() const;
  // The option chosen last (-1 before the first choice or after new options).
  long selectedIndex() const { return selected_; }
  void setFont(ui::Font font);
  void setTextColor(ui::Color color);

  std::shared_ptr<QNDropdownMenuDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<QNDropdownMenuDelegate> delegate) { delegate_ = std::move(delegate); }

  void showDropDown();
  void hideDropDown();
  bool isShown() const { return cover_ != nullptr; }
  // The option list while open (its buttons show the option titles), else nullptr.
  std::shared_ptr<ui::View> optionsView() const;

  void layoutSubviews() override;

 protected:
  void didTouchUpInside() override;
  void didMoveToWindow() override;

 private:
  void choose(long index);

  std::vector<std::string> titles_;
  double rowHeight_ = kDefaultRowHeight;
  long selected_ = -1;
  std::shared_ptr<ui::Label> titleL_;
  std::shared_ptr<ui::ImageView> arrow_;
  std::shared_ptr<ui::Label> arrowMark_;
  std::shared_ptr<ui::View> cover_;
  std::shared_ptr<ui::ScrollView> list_;
  std::weak_ptr<QNDropdownMenuDelegate> delegate_;
};

}  // namespace zentu
