/*
 * A control that shows its current title and an arrow. When tapped, it places a full-window cover
 * holding a scrolling list of option buttons into its window. The cover and each row call back
 * into the menu through a weak reference. Choosing a row records the index, retitles the menu,
 * closes the list and tells the delegate. isShown() is simply whether the cover exists. The list
 * closes through hideDropDown() on a tap outside, a choice, new options or leaving the window, and
 * the destructor removes a cover still in the window.
 */
#include "channel/ui/QNDropdownMenu.h"

#include <algorithm>
#include <functional>

#include "platform/MainQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace zentu {

namespace {

constexpr double kArrowSide = 10;
constexpr double kMargin = 4;

const ui::Color kLineColor = ui::Color::hex("#E5E5E5");
const ui::Color kChosenColor = ui::Color::hex("#FF8A00");

// Covers the window while the list is open: a touch that reaches it (outside the list) closes the list.
class DropdownCover : public ui::View {
 public:
  explicit DropdownCover(std::function<void()> onTouch) : onTouch_(std::move(onTouch)) {
    setBackgroundColor(std::nullopt);
  }
  void touchesEnded(const ui::Touches&) override {
    // The handler is copied before it runs because it closes the list, which removes this cover
    // and may release it during the call.
    auto run = onTouch_;
    if (run) run();
  }

 private:
  std::function<void()> onTouch_;
};

}  // namespace

QNDropdownMenu::QNDropdownMenu(ui::Rect frame) : ui::Control(frame) {
  setBackgroundColor(ui::Color::whiteColor());
  setBorderColor(kLineColor);
  setBorderWidth(1);
  setCornerRadius(3);
  titleL_ = std::make_shared<ui::Label>();
  titleL_->setFont(ui::Font::system(13));
  titleL_->setTextColor(ui::Color::hex("#333333"));
  titleL_->setTextAlignment(ui::TextAlignment::Center);
  titleL_->setUserInteractionEnabled(false);
  addSubview(titleL_);
  // Without the arrow image, a text arrow is drawn instead, in the same frame set by
  // layoutSubviews().
  if (auto image = ui::Image::named(kArrowImageName)) {
    arrow_ = std::make_shared<ui::ImageView>(image);
    arrow_->setContentMode(ui::ContentMode::ScaleAspectFit);
    arrow_->setUserInteractionEnabled(false);
    addSubview(arrow_);
  } else {
    arrowMark_ = std::make_shared<ui::Label>();
    arrowMark_->setText("▾");
    arrowMark_->setFont(ui::Font::system(12));
    arrowMark_->setTextColor(ui::Color::hex("#999999"));
    arrowMark_->setUserInteractionEnabled(false);
    addSubview(arrowMark_);
  }
}

std::shared_ptr<QNDropdownMenu> QNDropdownMenu::make(ui::Rect frame) { return std::make_shared<QNDropdownMenu>(frame); }

QNDropdownMenu::~QNDropdownMenu() {
  // An open list lives in the window, not in the menu, so it is taken out here.
  if (cover_) cover_->removeFromSuperview();
}

void QNDropdownMenu::setMenuTitles(std::vector<std::string> titles, double rowHeight) {
  // An open list is closed first so it never shows rows for the old options. A row height of 0 or
  // less falls back to 30, and the previous choice is forgotten.
  hideDropDown();
  titles_ = std::move(titles);
  rowHeight_ = rowHeight > 0 ? rowHeight : kDefaultRowHeight;
  selected_ = -1;
}

void QNDropdownMenu::setTitle(const std::string& title) { titleL_->setText(title); }

std::string QNDropdownMenu::title() const { return titleL_->text(); }

void QNDropdownMenu::setFont(ui::Font font) { titleL_->setFont(font); }

void QNDropdownMenu::setTextColor(ui::Color color) { titleL_->setTextColor(color); }

std::shared_ptr<ui::View> QNDropdownMenu::optionsView() const { return list_; }

void QNDropdownMenu::layoutSubviews() {
  double arrowRoom = kArrowSide + kMargin;
  // Example: a 120 x 30 menu puts the title at x 4 with width 98, and the 10 x 10 arrow at x 104,
  // y 10.
  titleL_->setFrame(ui::Rect(kMargin, 0, std::max(0.0, width() - kMargin - arrowRoom - kMargin), height()));
  ui::Rect arrowFrame(width() - arrowRoom - kMargin / 2, (height() - kArrowSide) / 2, kArrowSide, kArrowSide);
  if (arrow_) arrow_->setFrame(arrowFrame);
  if (arrowMark_) arrowMark_->setFrame(arrowFrame);
}

void QNDropdownMenu::didTouchUpInside() {
  if (isShown()) {
    hideDropDown();
  } else {
    showDropDown();
  }
}

void QNDropdownMenu::didMoveToWindow() {
  // Leaving the window closes the list, which would otherwise stay in the old window.
  if (!window()) hideDropDown();
}

void QNDropdownMenu::showDropDown() {
  auto window = windowPtr();
  if (isShown() || !window || titles_.empty()) return;
  std::weak_ptr<ui::View> weak = weak_from_this();
  // This wraps an action so that it holds the menu weakly and does nothing once the menu is gone.
  auto withMenu = [weak](auto fn) {
    return [weak, fn] {
      if (auto self = std::dynamic_pointer_cast<QNDropdownMenu>(weak.lock())) fn(*self);
    };
  };
  cover_ = std::make_shared<DropdownCover>(withMenu([](QNDropdownMenu& m) { m.hideDropDown(); }));
  // The cover spans the whole window, so any touch the list does not take ends on it.
  cover_->setFrame(ui::Rect(0, 0, window->width(), window->height()));

  // Under the menu when a row fits there, else above it; as many rows as fit.
  ui::Rect anchor = convertRectToView(bounds(), nullptr);
  double full = rowHeight_ * static_cast<double>(titles_.size());
  double below = window->height() - anchor.maxY() - kMargin;
  double above = anchor.minY() - kMargin;
  // Example: 5 rows of 30 give full 150. With a window 800 high and the menu from y 670 to 700,
  // below is 96 and above is 666. The list opens downward, 96 high, and scrolls through its 150 of
  // content.
  bool down = below >= rowHeight_ || below >= above;
  double room = std::max(0.0, down ? below : above);
  double listHeight = std::min(full, room);
  double top = down ? anchor.maxY() : anchor.minY() - listHeight;
  list_ = std::make_shared<ui::ScrollView>(ui::Rect(anchor.minX(), top, anchor.width(), listHeight));
  list_->setContentSize(ui::Size{anchor.width(), full});
  list_->setBackgroundColor(ui::Color::whiteColor());
  list_->setBorderColor(kLineColor);
  list_->setBorderWidth(1);
  list_->setShowsVerticalScrollIndicator(false);
  list_->setShadowOpacity(0.15);
  list_->setShadowOffset(ui::Size{0, 2});
  for (std::size_t i = 0; i < titles_.size(); ++i) {
    auto row = ui::Button::make(ui::ButtonType::Custom,
                                ui::Rect(0, rowHeight_ * static_cast<double>(i), anchor.width(), rowHeight_));
    row->setTitle(titles_[i]);
    row->titleLabel()->setFont(ui::Font::system(13));
    // The last choice is drawn in the highlight colour, and each row's tag is its index.
    row->setTitleColor(static_cast<long>(i) == selected_ ? kChosenColor : ui::Color::hex("#333333"));
    row->setTag(static_cast<long>(i));
    long index = static_cast<long>(i);
    auto chooseIt = withMenu([index](QNDropdownMenu& m) { m.choose(index); });
    row->addTarget([chooseIt](ui::Control&) { chooseIt(); }, ui::kControlEventTouchUpInside);
    list_->addSubview(row);
  }
  cover_->addSubview(list_);
  window->addSubview(cover_);
  if (auto d = delegate()) d->dropdownMenuDidShow(*this);
}

void QNDropdownMenu::hideDropDown() {
  if (!cover_) return;
  // The members are cleared before the cover is removed, so isShown() is already false for
  // anything the removal triggers.
  auto cover = std::move(cover_);
  cover_.reset();
  list_.reset();
  // Once the members are cleared, this local copy is what keeps the cover and its list alive; the
  // posted closure holds it until the next turn.
  cover->removeFromSuperview();
  // The list may be closing from inside one of its own touches: let it go on the next turn.
  MainQueue::main().post([cover] {});
  // The delegate hears this on every close, including one caused by a choice, where it comes
  // before dropdownMenu().
  if (auto d = delegate()) d->dropdownMenuDidHide(*this);
}

void QNDropdownMenu::choose(long index) {
  // Indices outside the options are ignored.
  if (index < 0 || index >= static_cast<long>(titles_.size())) return;
  // The title is copied before hideDropDown(), because its delegate call could replace the
  // options.
  std::string chosen = titles_[static_cast<std::size_t>(index)];
  selected_ = index;
  setTitle(chosen);
  hideDropDown();
  if (auto d = delegate()) d->dropdownMenu(*this, index, chosen);
}

}  // namespace zentu
