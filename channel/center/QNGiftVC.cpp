/*
 * Shows the gift codes in a table under a row of three filter buttons. viewDidLoad builds the
 * buttons and the table, with the controller as both data source and delegate, and loads the first
 * list. selectFilter changes selectedTag_ and reloads, and loadData replaces rows_ from the reply.
 * Each cell's button passes its row index to doGetOrCopy, which either copies a claimed code or
 * claims the gift. Request callbacks hold the controller only weakly.
 */
#include "channel/center/QNGiftVC.h"

#include "channel/core/QNCenterAPI.h"
#include "channel/core/QNRequest.h"
#include "channel/ui/PyxMessage.h"
#include "common/ValueHelpers.h"
#include "platform/Application.h"
#include "platform/MainQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace zentu {

namespace {
const ui::Color kAccent = ui::Color::hex("#6137E7");
constexpr double kFilterHeight = 40;
}  // namespace

void QNGiftVC::viewDidLoad() {
  QNBaseVC::viewDidLoad();
  hiddenLeftBtn();
  view()->setBackgroundColor(ui::Color::whiteColor());
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // Titles follow the tag order 10, 11, 12; only the first starts selected, matching
  // selectedTag_'s initial value.
  const char* titles[] = {"全部", "未领取", "已领取"};
  for (long i = 0; i < 3; ++i) {
    const long tag = kFirstFilterTag + i;
    auto btn = ui::Button::make(ui::ButtonType::Custom);
    btn->setTag(tag);
    btn->setTitle(titles[i]);
    btn->setTitleColor(ui::Color::hex("#666666"));
    btn->setTitleColor(kAccent, ui::kControlStateSelected);
    btn->setSelected(i == 0);
    btn->addTarget(
        [weak, tag](ui::Control&) {
          // The target captures its tag, not the button, and locks the weak controller, so a tap
          // after the controller is gone does nothing.
          if (auto self = std::static_pointer_cast<QNGiftVC>(weak.lock())) self->selectFilter(tag);
        },
        ui::kControlEventTouchUpInside);
    view()->addSubview(btn);
    filters_.push_back(btn);
  }
  table_ = std::make_shared<ui::TableView>();
  if (auto owner = weak.lock()) {
    // Aliasing constructors: the table's pointers share ownership with the controller while
    // pointing at its data-source and delegate bases. If the controller is not held by a
    // shared_ptr, lock fails and the table gets neither.
    table_->setDataSource(std::shared_ptr<ui::TableViewDataSource>(owner, static_cast<ui::TableViewDataSource*>(this)));
    table_->setDelegate(std::shared_ptr<ui::TableViewDelegate>(owner, static_cast<ui::TableViewDelegate*>(this)));
  }
  view()->addSubview(table_);
  loadData();
}

void QNGiftVC::viewWillLayoutSubviews() {
  const double width = view()->width();
  // Buttons split the width equally: at 360 points each is 120 wide, at x = 0, 120 and 240.
  const double each = width / static_cast<double>(filters_.size());
  for (std::size_t i = 0; i < filters_.size(); ++i)
    filters_[i]->setFrame(ui::Rect(each * static_cast<double>(i), 0, each, kFilterHeight));
  // The table fills the rest of the view below the 40-point filter row, and its height never goes
  // negative.
  table_->setFrame(ui::Rect(0, kFilterHeight, width, std::max(0.0, view()->height() - kFilterHeight)));
}

void QNGiftVC::selectFilter(long tag) {
  // Tapping the filter that is already selected does not reload.
  if (tag == selectedTag_) return;
  selectedTag_ = tag;
  for (auto& btn : filters_) btn->setSelected(btn->tag() == tag);
  loadData();
}

void QNGiftVC::loadData() {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The filter index sent is the tag less 10, so tag 12 sends 2.
  QNCenterAPI::gifts(static_cast<int>(selectedTag_ - kFirstFilterTag), [weak](std::optional<Value> reply) {
    auto self = std::static_pointer_cast<QNGiftVC>(weak.lock());
    if (!self) return;
    if (!reply) {
      PyxMessage::showMessage(std::string(kQNServerError));
      return;
    }
    // A successful reply is the row array itself; anything else is treated as an error whose "b"
    // is shown.
    if (!reply->is_array()) {
      PyxMessage::showMessage(QNText(reply, "b"));
      return;
    }
    // rows_ is replaced whole, so an empty array clears the table.
    self->rows_.assign(reply->begin(), reply->end());
    self->table_->reloadData();
  });
}

std::shared_ptr<ui::TableViewCell> QNGiftVC::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  const auto index = static_cast<std::size_t>(indexPath.row);
  // at() throws if the table asks for an index past rows_; numberOfRows reports rows_.size(),
  // which keeps requests in range.
  const Value& row = rows_.at(index);
  // status decides the whole row: claimed rows show the code and card_context, unclaimed ones the
  // end date and excerpt.
  const bool claimed = valueBool(row, "status");
  auto cell = std::make_shared<ui::TableViewCell>("QNGiftRow");
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  auto content = cell->contentView();
  const double width = table.width();
  // Labels get 18 points per line and leave 110 points on the right for the button.
  auto addLine = [&](double y, const std::string& text, double size, const char* color, int lines = 1) {
    auto label = std::make_shared<ui::Label>(ui::Rect(16, y, width - 110, lines * 18.0));
    label->setText(text);
    label->setFont(ui::Font::system(size));
    label->setTextColor(ui::Color::hex(color));
    label->setNumberOfLines(lines);
    content->addSubview(label);
  };
  addLine(12, normalized(row, "name"), 16, "#333333");
  addLine(38, claimed ? "礼包码：" + normalized(row, "code") : "有效期至：" + normalized(row, "end_time"), 13,
          claimed ? "#6137E7" : "#999999");
  addLine(62, normalized(row, claimed ? "card_context" : "excerpt"), 12, "#999999", 2);
  auto btn = ui::Button::make(ui::ButtonType::Custom, ui::Rect(width - 84, 40, 68, 30));
  btn->setTitle(claimed ? "复制" : "领取");
  btn->setTitleColor(ui::Color::whiteColor());
  btn->setBackgroundColor(kAccent);
  btn->setCornerRadius(15);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  btn->addTarget(
      [weak, index](ui::Control&) {
        // The button captures the row index, not the row; doGetOrCopy checks it again against
        // rows_, which may have been reloaded since.
        if (auto self = std::static_pointer_cast<QNGiftVC>(weak.lock())) self->doGetOrCopy(index);
      },
      ui::kControlEventTouchUpInside);
  content->addSubview(btn);
  return cell;
}

void QNGiftVC::doGetOrCopy(std::size_t index) {
  if (index >= rows_.size()) return;
  const Value row = rows_[index];
  if (valueBool(row, "status")) {
    Application::shared().setPasteboardString(normalized(row, "code"));
    // The toast is posted 0.1 s after the copy rather than shown at once.
    MainQueue::main().postAfter(0.1, [] { PyxMessage::showMessage(std::string("复制成功")); });
    return;
  }
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The server's "b" is shown whatever "a" says, even once the controller is gone; the list
  // reloads only while the controller exists and "a" is not 0.
  QNCenterAPI::claimGift(normalized(row, "id"), [weak](std::optional<Value> reply) {
    if (!reply) {
      PyxMessage::showMessage(std::string(kQNServerError));
      return;
    }
    PyxMessage::showMessage(QNText(reply, "b"));
    auto self = std::static_pointer_cast<QNGiftVC>(weak.lock());
    if (self && QNStatus(reply, "a") != 0) self->loadData();
  });
}

}  // namespace zentu
