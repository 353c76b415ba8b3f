/*
 * Runs one bill page. The kind picks the title, endpoint and filter options, while income_ and
 * screen_ hold the chosen tab and filter. Every page request reads the current kind, tab and
 * filter from the page, so selectTab and dropdownMenu only change that state and trigger a reload
 * from page 1. The tab buttons, indicator and filter are built in viewDidLoad and placed above the
 * table in viewWillLayoutSubviews.
 */
#include "channel/center/QNSuBillVC.h"

#include "channel/core/PyxSdpNetTool.h"
#include "channel/core/QNEndpoints.h"
#include "channel/core/QNRequest.h"
#include "channel/core/ShareVale.h"
#include "common/ValueHelpers.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace zentu {

namespace {
const ui::Color kAccent = ui::Color::hex("#6137E7");

// Ptb and Stars have their own titles; any other kind, here Voucher, falls to the voucher title.
const char* titleOf(QNSuBillVC::Kind kind) {
  switch (kind) {
    case QNSuBillVC::Kind::Ptb: return "平台币明细";
    case QNSuBillVC::Kind::Stars: return "星币明细";
    default: return "代金券明细";
  }
}
}  // namespace

std::shared_ptr<QNSuBillVC> QNSuBillVC::make(Kind kind) { return std::make_shared<QNSuBillVC>(kind); }

QNSuBillVC::QNSuBillVC(Kind kind) : kind_(kind) {}

std::string QNSuBillVC::path(Kind kind, bool income) {
  switch (kind) {
    case Kind::Ptb: return income ? "Userexpand/getptblog" : "Userexpand/payptblog";
    // Star and voucher paths come from endpoint constants; the platform-coin paths are literal.
    case Kind::Stars: return income ? SuUserStarsGetURL : SuUserStarsPayURL;
    default: return income ? SuUserDjqGetURL : SuUserDjqPayURL;
  }
}

std::vector<std::string> QNSuBillVC::options(Kind kind, bool income) {
  switch (kind) {
    // Platform coins have no categories in either tab, and star coins have none for spending, so
    // updateFilter hides the menu there.
    case Kind::Ptb: return {};
    case Kind::Stars: return income ? std::vector<std::string>{"后台发放", "金币兑换"} : std::vector<std::string>{};
    default:
      return income ? std::vector<std::string>{"后台代充", "金币兑换", "渠道代充"}
                    : std::vector<std::string>{"游戏充值", "代理撤回"};
  }
}

void QNSuBillVC::viewDidLoad() {
  QNRefreshViewController::viewDidLoad();
  setNavTitle(titleOf(kind_));
  setReplyShape(ReplyShape::ListsInData);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  setPageRequest([weak](int pagecode, PageDone done) {
    // If the page is gone the request is dropped and done is never called.
    auto self = std::static_pointer_cast<QNSuBillVC>(weak.lock());
    if (!self) return;
    auto& vale = ShareVale::sharedInstance();
    Value params = Value::object();
    QNPut(params, "username", vale.userName());
    QNPut(params, "appid", vale.appID());
    params["type"] = "ios";
    // screen_ is 0 until a filter or tab change; a chosen option i goes out as i + 1.
    params["screen"] = self->screen_;
    params["pagecode"] = pagecode;
    // Both outcomes call done: with the reply on success, or with nullopt on a network error.
    PyxSdpNetTool::sharedTool().PostWithURLString(
        path(self->kind_, self->income_), params, [done](const Value& reply) { done(reply); },
        [done](const QNNetError&) { done(std::nullopt); });
  });
  setCellBuilder([weak](ui::TableView& table, const Value& row, const ui::IndexPath&) {
    auto self = std::static_pointer_cast<QNSuBillVC>(weak.lock());
    auto cell = std::make_shared<ui::TableViewCell>("QNSuBillRow");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->textLabel()->setText(normalized(row, "remark"));
    // The sign follows the current tab; with the page gone it falls back to "+".
    cell->detailTextLabel()->setText(((!self || self->income_) ? "+" : "-") + normalized(row, "money"));
    cell->detailTextLabel()->setTextColor(kAccent);
    // On a 375-point table the time label sits at x 157.5, 150 wide, across the 45-point row.
    auto time = std::make_shared<ui::Label>(ui::Rect(table.width() * 0.42, 0, table.width() * 0.4, 45));
    time->setText(normalized(row, "time"));
    time->setFont(ui::Font::system(12));
    time->setTextColor(ui::Color::hex("#999999"));
    cell->contentView()->addSubview(time);
    return cell;
  });

  // Captures by reference only for use while viewDidLoad runs; each button closure holds the page
  // weakly and carries its own tab.
  auto makeTab = [&](const char* title, bool isIncome) {
    auto btn = ui::Button::make(ui::ButtonType::Custom);
    btn->setTitle(title);
    btn->setTitleColor(ui::Color::hex("#333333"));
    btn->setTitleColor(kAccent, ui::kControlStateSelected);
    btn->addTarget(
        [weak, isIncome](ui::Control&) {
          if (auto self = std::static_pointer_cast<QNSuBillVC>(weak.lock())) self->selectTab(isIncome);
        },
        ui::kControlEventTouchUpInside);
    view()->addSubview(btn);
    return btn;
  };
  incomeBtn_ = makeTab("收入", true);
  payBtn_ = makeTab("支出", false);
  // The page opens on income, matching income_ = true.
  incomeBtn_->setSelected(true);
  indicator_ = std::make_shared<ui::View>();
  indicator_->setBackgroundColor(kAccent);
  view()->addSubview(indicator_);
  filter_ = QNDropdownMenu::make(ui::Rect(0, 0, 100, 30));
  if (auto owner = weak.lock())
    filter_->setDelegate(std::shared_ptr<QNDropdownMenuDelegate>(owner, static_cast<QNDropdownMenuDelegate*>(this)));
  view()->addSubview(filter_);
  // Shows or hides the filter for the opening tab before the first load.
  updateFilter();
  tableViewDidTriggerHeaderRefresh();
}

void QNSuBillVC::viewWillLayoutSubviews() {
  QNRefreshViewController::viewWillLayoutSubviews();
  // Layout can run before viewDidLoad has built the tabs; nothing is placed until then.
  if (!incomeBtn_) return;
  const double top = contentTop();
  const double width = view()->width();
  incomeBtn_->setFrame(ui::Rect(0, top, width / 4, kTabHeight));
  payBtn_->setFrame(ui::Rect(width / 4, top, width / 4, kTabHeight));
  // Each tab is width/4 wide and the indicator width/8, so the width/16 offset centres it. On a
  // 320-point view it is 40 wide, at x 20 under income or x 100 under spending.
  indicator_->setFrame(ui::Rect((income_ ? 0 : width / 4) + width / 16, top + kTabHeight - 3, width / 8, 2));
  filter_->setFrame(ui::Rect(width - 112, top + 7, 100, 30));
  auto table = tableView();
  table->setClipsToBounds(true);
  // The table starts under the tab strip, with its height clamped at 0.
  table->setFrame(ui::Rect(0, top + kTabHeight, width, std::max(0.0, view()->height() - top - kTabHeight)));
}

void QNSuBillVC::updateFilter() {
  auto opts = options(kind_, income_);
  // Hidden when the kind and tab have no categories. Otherwise the first option becomes the title,
  // matching screen_ = 1 after a tab switch.
  filter_->setHidden(opts.empty());
  if (!opts.empty()) {
    filter_->setMenuTitles(opts, 30);
    filter_->setTitle(opts.front());
  }
}

void QNSuBillVC::selectTab(bool income) {
  // Tapping the tab already shown does nothing, so there is no reload.
  if (income == income_) return;
  income_ = income;
  incomeBtn_->setSelected(income);
  payBtn_->setSelected(!income);
  // The filter goes back to its first option, which is sent as 1.
  screen_ = 1;
  updateFilter();
  // Marks the view for layout so the indicator moves under the new tab.
  view()->setNeedsLayout();
  tableViewDidTriggerHeaderRefresh();
}

void QNSuBillVC::dropdownMenu(QNDropdownMenu&, long index, const std::string&) {
  // Option 0 is sent as screen 1, option 1 as 2, and so on; the 0 of a freshly opened page is
  // never produced here.
  screen_ = index + 1;
  tableViewDidTriggerHeaderRefresh();
}

}  // namespace zentu
