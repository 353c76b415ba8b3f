/*
 * Implements the paged list. The table, title label and empty view are built lazily on first
 * access. The header and footer controls call back through weak handles into sendHeader and
 * sendFooter, which call the page request. Replies run through takeHeaderReply and takeFooterReply
 * into rows_, page_ and totalPage_. A generation counter, bumped by each header send, lets a
 * footer reply see that a header refresh began after it was sent. Each finish is posted to the
 * main queue, where reload, control states and the empty view follow the stored page numbers.
 */
#include "channel/ui/QNRefreshViewController.h"

#include "channel/ui/PyxMessage.h"
#include "common/ValueHelpers.h"
#include "platform/MainQueue.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"

namespace zentu {

namespace {

// When no image has this name, the empty view shows only its label.
constexpr const char* kEmptyImageName = "qn_tab_noPic";
constexpr long kEmptyImageTag = 1;

// Runs `fn` on the screen if it is still there.
template <class Fn>
auto onScreen(const std::weak_ptr<ui::ViewController>& weak, Fn fn) {
  // The wrapper holds only the weak handle. Once the controller is gone, or is not a
  // QNRefreshViewController, the call is dropped without effect.
  return [weak, fn](auto&&... args) {
    if (auto self = std::dynamic_pointer_cast<QNRefreshViewController>(weak.lock())) fn(*self, args...);
  };
}

}  // namespace

QNRefreshViewController::QNRefreshViewController() = default;

std::shared_ptr<ui::TableView> QNRefreshViewController::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<ui::TableView>();
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    tableView_->setBackgroundColor(ui::Color::whiteColor());
    // The aliasing shared_ptr shares ownership with whatever owns this controller. Before any
    // owner exists the lock is empty, the data source and delegate are left unset, and viewDidLoad
    // sets them again.
    auto self = std::shared_ptr<QNRefreshViewController>(weak_from_this().lock(), this);
    if (self) {
      tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
      tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    }
  }
  return tableView_;
}

std::shared_ptr<ui::Label> QNRefreshViewController::navTitleL() {
  if (!navTitleL_) {
    navTitleL_ = std::make_shared<ui::Label>();
    navTitleL_->setFont(ui::Font::systemWithWeight(18, ui::FontWeight::Medium));
    navTitleL_->setTextColor(ui::Color::black());
  }
  return navTitleL_;
}

void QNRefreshViewController::setNavTitle(const std::string& title) {
  auto label = navTitleL();
  label->setText(title);
  // The label is sized to its text before it becomes the title view, which displays it at that
  // size.
  label->sizeToFit();
  // Sets both the plain title and the custom title view, so anything reading the title still gets
  // the string.
  navigationItem().setTitle(title);
  navigationItem().setTitleView(label);
}

std::shared_ptr<ui::View> QNRefreshViewController::emptyView() {
  if (!emptyView_) {
    // The fixed 200x150 box holds the icon centred at x 60 with width 80, and the label at y 100
    // across the full width.
    emptyView_ = std::make_shared<ui::View>(ui::Rect(0, 0, 200, 150));
    emptyView_->setBackgroundColor(std::nullopt);
    emptyView_->setUserInteractionEnabled(false);
    if (auto image = ui::Image::named(kEmptyImageName)) {
      auto icon = std::make_shared<ui::ImageView>(image);
      icon->setTag(kEmptyImageTag);
      icon->setContentMode(ui::ContentMode::ScaleAspectFit);
      icon->setFrame(ui::Rect(60, 0, 80, 80));
      emptyView_->addSubview(icon);
    }
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 100, 200, 24));
    label->setText(kEmptyTitle);
    label->setFont(ui::Font::system(14));
    label->setTextColor(ui::Color::hex("#999999"));
    label->setTextAlignment(ui::TextAlignment::Center);
    emptyView_->addSubview(label);
    // The view starts hidden; only updateEmptyView reveals it, after a load.
    emptyView_->setHidden(true);
  }
  return emptyView_;
}

void QNRefreshViewController::viewDidLoad() {
  QNBaseVC::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  auto table = tableView();
  auto self = std::shared_ptr<QNRefreshViewController>(weak_from_this().lock(), this);
  table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  view()->addSubview(table);
  view()->addSubview(emptyView());
}

void QNRefreshViewController::viewWillLayoutSubviews() {
  auto v = view();
  double top = contentTop();
  // The table fills the area below contentTop; its height is clamped to 0 when contentTop exceeds
  // the view's height.
  tableView()->setFrame(ui::Rect(0, top, v->width(), std::max(0.0, v->height() - top)));
  auto empty = emptyView();
  // The empty view is centred at 40% of the area below the top. Example: height 800 and top 100
  // give y = 100 + 700*0.4 = 380.
  empty->setCenter(ui::Point{v->width() / 2, top + (v->height() - top) * 0.4});
}

// ---- refresh controls ----

void QNRefreshViewController::setShowRefreshHeader(bool on) {
  // Turning it off detaches the header. Turning it on while one is attached keeps the existing
  // header and its callback.
  showHeader_ = on;
  auto table = tableView();
  if (!on) {
    table->setRefreshHeader(nullptr);
    return;
  }
  if (table->refreshHeader()) return;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  table->setRefreshHeader(ui::RefreshHeader::create(
      onScreen(weak, [](QNRefreshViewController& self) { self.tableViewDidTriggerHeaderRefresh(); })));
}

void QNRefreshViewController::setShowRefreshFooter(bool on) {
  showFooter_ = on;
  auto table = tableView();
  if (!on) {
    table->setRefreshFooter(nullptr);
    return;
  }
  if (table->refreshFooter()) return;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto footer = ui::RefreshFooter::create(
      onScreen(weak, [](QNRefreshViewController& self) { self.tableViewDidTriggerFooterRefresh(); }));
  // This is the title the footer shows in its no-more-data state, reached once page_ reaches
  // totalPage_.
  footer->setTitle(kNoMoreDataTitle, ui::RefreshState::NoMoreData);
  table->setRefreshFooter(footer);
}

void QNRefreshViewController::autoTriggerHeaderRefresh() {
  // Nothing happens unless the header was enabled through setShowRefreshHeader.
  if (!showHeader_) return;
  auto header = tableView()->refreshHeader();
  if (header && !header->isRefreshing()) header->beginRefreshing();  // sends the trigger
}

void QNRefreshViewController::tableViewDidTriggerHeaderRefresh() { sendHeader(); }

void QNRefreshViewController::tableViewDidTriggerFooterRefresh() { sendFooter(); }

void QNRefreshViewController::sendHeader() {
  // With no page request set, nothing is sent.
  if (!request_) return;
  // Any footer reply still in flight was sent under the old generation, so it is dropped when it
  // arrives.
  ++generation_;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // A header refresh always asks for page 1, whatever page_ holds.
  request_(1, onScreen(weak, [](QNRefreshViewController& self, std::optional<Value> reply) {
             self.takeHeaderReply(reply);
           }));
}

void QNRefreshViewController::sendFooter() {
  if (!request_) return;
  // page_ advances before sending, and `requested` is captured so the reply knows its page.
  // Example: page_ 2 sends 3; a failed reply sets page_ back to 2.
  page_ += 1;
  int requested = page_;
  std::uint64_t generation = generation_;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  request_(requested, onScreen(weak, [requested, generation](QNRefreshViewController& self, std::optional<Value> reply) {
             if (generation != self.generation_) {
               // A header refresh started meanwhile: its rows win.
               if (auto footer = self.tableView()->refreshFooter(); footer && footer->isRefreshing()) footer->endRefreshing();
               return;
             }
             self.takeFooterReply(reply, requested);
           }));
}

const Value* QNRefreshViewController::listHolder(const Value& reply) const {
  if (!reply.is_object()) return nullptr;
  // With ListsAtTop the reply itself holds the keys. With ListsInData a missing or non-object "c"
  // gives null, which means no rows and pages 0.
  if (shape_ == ReplyShape::ListsAtTop) return &reply;
  const Value* data = find(reply, "c");
  return data && data->is_object() ? data : nullptr;
}

namespace {

// A missing holder, or a "lists" that is absent or not an array, adds nothing.
void appendRows(std::vector<Value>& rows, const Value* holder) {
  const Value* lists = holder ? find(*holder, QNRefreshViewController::kListsKey) : nullptr;
  if (!lists || !lists->is_array()) return;
  for (const auto& row : *lists) rows.push_back(row);
}

}  // namespace

void QNRefreshViewController::takeHeaderReply(const std::optional<Value>& reply) {
  if (!reply) {
    // On a transport failure the rows stay as they were and the header ends without a reload.
    if (toastsTransportFailure_) showToast(kServerErrorText);
    tableViewDidFinishTriggerHeader(true, false);
    return;
  }
  // The "a" success test applies only to ListsInData header replies; footer replies are never
  // tested.
  if (shape_ == ReplyShape::ListsInData && valueInt(*reply, "a") != 1) {
    showToast(normalized(*reply, "b"));
    tableViewDidFinishTriggerHeader(true, false);
    return;
  }
  const Value* holder = listHolder(*reply);
  // A header reply replaces the rows rather than merging with them.
  rows_.clear();
  appendRows(rows_, holder);
  // Without a holder both numbers become 0, so the finish puts the footer in its no-more-data
  // state.
  page_ = holder ? static_cast<int>(valueInt(*holder, kNowPageKey)) : 0;
  totalPage_ = holder ? static_cast<int>(valueInt(*holder, kTotalPageKey)) : 0;
  loadedOnce_ = true;
  // The footer is attached only after the first header reply that passes, and it stays attached
  // afterwards.
  setShowRefreshFooter(true);
  tableViewDidFinishTriggerHeader(true, true);
}

void QNRefreshViewController::takeFooterReply(const std::optional<Value>& reply, int requestedPage) {
  if (!reply) {
    // The page was not loaded: ask for it again next time.
    page_ = requestedPage - 1;
    if (toastsTransportFailure_) showToast(kServerErrorText);
    tableViewDidFinishTriggerHeader(false, false);
    return;
  }
  const Value* holder = listHolder(*reply);
  appendRows(rows_, holder);
  const Value* now = holder ? find(*holder, kNowPageKey) : nullptr;
  // If the reply has no "now_page", the requested page is taken as loaded.
  page_ = now ? static_cast<int>(valueInt(*now)) : requestedPage;
  tableViewDidFinishTriggerHeader(false, true);
}

void QNRefreshViewController::tableViewDidFinishTriggerHeader(bool isHeader, bool reload) {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // Posted to a later turn of the main queue; the closure checks again that the screen still
  // exists.
  MainQueue::main().post(onScreen(weak, [isHeader, reload](QNRefreshViewController& self) {
    auto table = self.tableView();
    if (reload) table->reloadData();
    auto footer = table->refreshFooter();
    // Example: page 2 of 5 means more, so the footer keeps loading; page 5 of 5 switches it to no
    // more data.
    bool more = self.totalPage_ > self.page_;
    if (isHeader) {
      if (auto header = table->refreshHeader()) header->endRefreshing();
      if (footer) {
        if (more) {
          // After a header refresh the footer leaves any earlier no-more-data state, because the
          // rows started over.
          footer->resetNoMoreData();
        } else {
          footer->endRefreshingWithNoMoreData();
        }
      }
    } else if (footer) {
      if (more) {
        footer->endRefreshing();
      } else {
        footer->endRefreshingWithNoMoreData();
      }
    }
    self.updateEmptyView();
  }));
}

void QNRefreshViewController::updateEmptyView() {
  // The empty view appears only after a header reply has been taken and left no rows. The footer
  // is hidden whenever there are no rows.
  emptyView()->setHidden(!loadedOnce_ || !rows_.empty());
  if (auto footer = tableView()->refreshFooter()) footer->setHidden(rows_.empty());
}

void QNRefreshViewController::showToast(const std::string& text) {
  // The toast is tied to the view only when it is loaded; otherwise nullptr is passed, so showing
  // it does not force the view to load.
  PyxMessage::showMessage(text, isViewLoaded() ? view() : nullptr);
}

// ---- table ----

long QNRefreshViewController::numberOfRows(ui::TableView&, long) { return static_cast<long>(rows_.size()); }

std::shared_ptr<ui::TableViewCell> QNRefreshViewController::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  // The row comes from rows_.at, which throws if the index is past the rows that numberOfRows
  // reported.
  const Value& row = rows_.at(static_cast<std::size_t>(indexPath.row));
  if (cellBuilder_) {
    // A builder that returns null falls back to the plain default cell.
    if (auto cell = cellBuilder_(table, row, indexPath)) return cell;
  }
  auto cell = std::make_shared<ui::TableViewCell>("QNRefreshRow");
  // Object rows show their "title"; any other row shows its whole value as text.
  cell->textLabel()->setText(row.is_object() ? normalized(row, "title") : normalized(row));
  return cell;
}

}  // namespace zentu
