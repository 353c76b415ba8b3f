/*
 * Shows the welfare tab: a rebate text with a button to the service tab, a two-column VIP table
 * and a welfare text, stacked in one scroll view. loadData asks QNCenterAPI::welfare once at load;
 * setData stores the rows and text and decides which toggles show. layoutContent then recomputes
 * every frame and the content size, reading each toggle's isHidden and isSelected to choose full
 * or folded heights. The toggles only flip their selected state and lay out again.
 */
#include "channel/center/QNWelfareVC.h"

#include <cmath>

#include "channel/center/QNCenterReply.h"
#include "channel/core/QNCenterAPI.h"
#include "common/StringUtils.h"
#include "common/ValueHelpers.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"

namespace zentu {

namespace {

const ui::Color kAccent = ui::Color::hex("#6137E7");
const ui::Font kTextFont = ui::Font::system(14);

// The folded title shows in the normal state and the unfolded one in the selected state, so
// isSelected means unfolded; the button stays hidden until setData needs it.
std::shared_ptr<ui::Button> toggleButton(const char* folded, const char* unfolded) {
  auto button = ui::Button::make(ui::ButtonType::Custom);
  button->setTitle(folded);
  button->setTitle(unfolded, ui::kControlStateSelected);
  button->setTitleColor(kAccent);
  button->titleLabel()->setFont(ui::Font::system(13));
  button->setHidden(true);
  return button;
}

}  // namespace

void QNWelfareVC::viewDidLoad() {
  QNBaseVC::viewDidLoad();
  hiddenLeftBtn();
  view()->setBackgroundColor(ui::Color::whiteColor());
  scroll_ = std::make_shared<ui::ScrollView>();
  scroll_->setShowsVerticalScrollIndicator(false);
  view()->addSubview(scroll_);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto page = [weak] { return std::static_pointer_cast<QNWelfareVC>(weak.lock()); };

  fanliTitle_ = sectionTitle("充值返利");
  fanliL_ = std::make_shared<ui::Label>();
  fanliL_->setFont(kTextFont);
  fanliL_->setTextColor(ui::Color::hex("#666666"));
  fanliL_->setNumberOfLines(0);
  scroll_->addSubview(fanliL_);
  fanliBtn_ = ui::Button::make(ui::ButtonType::Custom);
  fanliBtn_->setTitle("申请返利");
  fanliBtn_->setTitleColor(ui::Color::whiteColor());
  fanliBtn_->setBackgroundColor(kAccent);
  fanliBtn_->setCornerRadius(14);
  fanliBtn_->titleLabel()->setFont(ui::Font::system(13));
  fanliBtn_->addTarget([page](ui::Control&) {
    if (auto self = page()) self->doFanliBtnClick();
  }, ui::kControlEventTouchUpInside);
  scroll_->addSubview(fanliBtn_);

  vipTitle_ = sectionTitle("VIP等级");
  vipTable_ = std::make_shared<ui::TableView>();
  vipTable_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  vipTable_->setScrollEnabled(false);
  vipTable_->setClipsToBounds(true);
  vipTable_->setBorderWidth(1);
  vipTable_->setBorderColor(ui::Color::hex("#EEEEEE"));
  // Aliasing pointers share the page's ownership while pointing at its data source and delegate
  // bases; if the lock fails the table gets neither.
  if (auto owner = weak.lock()) {
    vipTable_->setDataSource(std::shared_ptr<ui::TableViewDataSource>(owner, static_cast<ui::TableViewDataSource*>(this)));
    vipTable_->setDelegate(std::shared_ptr<ui::TableViewDelegate>(owner, static_cast<ui::TableViewDelegate*>(this)));
  }
  scroll_->addSubview(vipTable_);
  vipBtn_ = toggleButton("展开", "收起");
  vipBtn_->addTarget([page](ui::Control& control) {
    if (auto self = page()) self->doVipBtnClick(static_cast<ui::Button&>(control));
  }, ui::kControlEventTouchUpInside);
  scroll_->addSubview(vipBtn_);

  fuliTitle_ = sectionTitle("福利说明");
  fuliL_ = std::make_shared<ui::Label>();
  fuliL_->setFont(kTextFont);
  fuliL_->setTextColor(ui::Color::hex("#666666"));
  fuliL_->setNumberOfLines(0);
  fuliL_->setClipsToBounds(true);
  scroll_->addSubview(fuliL_);
  fuliBtn_ = toggleButton("展开", "收起");
  fuliBtn_->addTarget([page](ui::Control& control) {
    if (auto self = page()) self->showFuliOrClose(static_cast<ui::Button&>(control));
  }, ui::kControlEventTouchUpInside);
  scroll_->addSubview(fuliBtn_);
  loadData();
}

std::shared_ptr<ui::Label> QNWelfareVC::sectionTitle(const std::string& title) {
  auto label = std::make_shared<ui::Label>();
  label->setText(title);
  label->setFont(ui::Font::boldSystem(16));
  label->setTextColor(ui::Color::hex("#333333"));
  scroll_->addSubview(label);
  return label;
}

void QNWelfareVC::loadData() {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  QNCenterAPI::welfare([weak](std::optional<Value> reply) {
    auto self = std::static_pointer_cast<QNWelfareVC>(weak.lock());
    if (!self) return;
    // setData runs only when QNCenterData yields the data object; otherwise the page keeps what it
    // shows.
    if (auto c = QNCenterData(reply, self->view())) self->setData(*c);
  });
}

void QNWelfareVC::setData(const Value& c) {
  // Until the first reply, loaded_ keeps the VIP table at zero height and hidden.
  loaded_ = true;
  fanliL_->setText(normalized(c, "fanli"));
  vipRows_.clear();
  // Row 0 is a fixed header in the same "item1"/"item2" shape, so a reply with no list still shows
  // it; rows that are not objects are dropped.
  vipRows_.push_back(Value{{"item1", "等级"}, {"item2", "充值"}});
  if (const Value* list = find(c, "vipList"); list && list->is_array()) {
    for (const Value& row : *list)
      if (row.is_object()) vipRows_.push_back(row);
  }
  // The VIP toggle shows once the rows, header included, reach kFoldedVipRows, and starts
  // selected, that is unfolded; shorter tables show every row with no toggle.
  const bool long_ = vipRows_.size() >= kFoldedVipRows;
  vipBtn_->setHidden(!long_);
  vipBtn_->setSelected(long_);
  vipTable_->reloadData();

  fuliText_ = trimmedWhitespaceAndNewlineString(normalized(c, "box_content"));
  fuliL_->setText(fuliText_);
  fuliBtn_->setSelected(false);
  // The text starts folded, and its toggle shows only when the text needs more than
  // kFoldedTextLines lines at this width; this is decided per reply, not again on later layout
  // passes.
  fuliBtn_->setHidden(fuliLineCount() < kFoldedTextLines + 1);
  layoutContent();
}

// Width of both texts after kTextInset on each side, never below zero.
double QNWelfareVC::textWidth() { return std::max(0.0, view()->width() - 2 * kTextInset); }

int QNWelfareVC::fuliLineCount() {
  return fuliText_.empty() ? 0 : ui::text::lineCount(fuliText_, kTextFont, textWidth());
}

double QNWelfareVC::vipTableHeight() const {
  const double all = static_cast<double>(vipRows_.size()) * kVipRowHeight;
  // Full height with no toggle or when unfolded; folded, only kFoldedVipRows rows show, the rest
  // clipped by the table.
  if (vipBtn_->isHidden() || vipBtn_->isSelected()) return all;
  return static_cast<double>(kFoldedVipRows) * kVipRowHeight;
}

double QNWelfareVC::fuliTextHeight() {
  if (fuliText_.empty()) return 0;
  // Folded, the height is kFoldedTextLines line heights rounded up, matching the line limit
  // layoutContent sets; otherwise the full text measured at textWidth.
  if (!fuliBtn_->isHidden() && !fuliBtn_->isSelected()) return std::ceil(kFoldedTextLines * kTextFont.lineHeight());
  return std::ceil(ui::text::measure(fuliText_, kTextFont, textWidth()).height);
}

void QNWelfareVC::doVipBtnClick(ui::Button& button) {
  button.setSelected(!button.isSelected());
  layoutContent();
}

void QNWelfareVC::showFuliOrClose(ui::Button& button) {
  button.setSelected(!button.isSelected());
  layoutContent();
}

void QNWelfareVC::doFanliBtnClick() {
  // Only switches the tab bar to kServiceTab; outside a tab bar controller nothing happens.
  if (auto* tabs = tabBarController()) tabs->setSelectedIndex(kServiceTab);
}

void QNWelfareVC::viewWillLayoutSubviews() {
  if (!scroll_) return;
  // Inside a parent such as the pager the scroll view starts at this view's top; alone it starts
  // at contentTop, with its height clamped at zero.
  scroll_->setFrame(ui::Rect(0, parentViewController() ? 0 : contentTop(), view()->width(),
                             std::max(0.0, view()->height() - (parentViewController() ? 0 : contentTop()))));
  layoutContent();
}

void QNWelfareVC::layoutContent() {
  if (!scroll_) return;
  const double w = view()->width();
  const double x = kTextInset, tw = textWidth();
  // y is a running cursor: each block is a title with 32 points, its body, then a 20-point gap, 24
  // after the last, and the final y becomes the content height.
  double y = 16;
  fanliTitle_->setFrame(ui::Rect(16, y, w - 130, 24));
  fanliBtn_->setFrame(ui::Rect(w - 100, y - 2, 84, 28));
  y += 32;
  // The rebate text has no toggle and always takes its full measured height; empty text takes
  // none.
  const double fanliH = fanliL_->text().empty() ? 0 : std::ceil(ui::text::measure(fanliL_->text(), kTextFont, tw).height);
  fanliL_->setFrame(ui::Rect(x, y, tw, fanliH));
  y += fanliH + 20;

  vipTitle_->setFrame(ui::Rect(16, y, w - 100, 24));
  vipBtn_->setFrame(ui::Rect(w - 76, y - 2, 60, 28));
  y += 32;
  const double vipH = loaded_ ? vipTableHeight() : 0;
  vipTable_->setFrame(ui::Rect(16, y, w - 32, vipH));
  vipTable_->setHidden(vipH <= 0);
  y += vipH + 20;

  fuliTitle_->setFrame(ui::Rect(16, y, w - 100, 24));
  fuliBtn_->setFrame(ui::Rect(w - 76, y - 2, 60, 28));
  y += 32;
  const double textH = fuliTextHeight();
  const bool folded = !fuliBtn_->isHidden() && !fuliBtn_->isSelected();
  // 0 lets the label use every line when unfolded; the folded limit keeps it within the frame
  // fuliTextHeight gave.
  fuliL_->setNumberOfLines(folded ? kFoldedTextLines : 0);
  fuliL_->setFrame(ui::Rect(x, y, tw, textH));
  y += textH + 24;
  scroll_->setContentSize(ui::Size{w, y});
}

long QNWelfareVC::numberOfRows(ui::TableView&, long) { return static_cast<long>(vipRows_.size()); }

std::shared_ptr<ui::TableViewCell> QNWelfareVC::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  const auto index = static_cast<std::size_t>(indexPath.row);
  auto cell = std::make_shared<ui::TableViewCell>("QNWelfareVipRow");
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  // A row past the data gets an empty cell rather than an out-of-range read.
  if (index >= vipRows_.size()) return cell;
  const bool header = index == 0;
  // Row 0 takes the header tint; data rows alternate between two backgrounds by parity.
  cell->contentView()->setBackgroundColor(ui::Color::hex(header ? "#F6F2FF" : (index % 2 ? "#FFFFFF" : "#FAFAFA")));
  // Two equal columns: "item1" at x 0 and "item2" at x half, bold in the accent colour on the
  // header row.
  const double half = table.width() / 2;
  int column = 0;
  for (const char* key : {"item1", "item2"}) {
    auto label = std::make_shared<ui::Label>(ui::Rect(half * column++, 0, half, kVipRowHeight));
    label->setText(normalized(vipRows_[index], key));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(header ? ui::Font::boldSystem(14) : ui::Font::system(14));
    label->setTextColor(header ? kAccent : ui::Color::hex("#333333"));
    cell->contentView()->addSubview(label);
  }
  return cell;
}

}  // namespace zentu
