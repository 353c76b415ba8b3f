// QNRefreshViewController: the paged list every list page of the user centre
// is built on (bills, coupons, bookings, messages, activities, guides, the
// comment board). A table under the navigation bar, a pull-down refresh header
// and a pull-up load-more footer (both off until attached), an empty-state view.
//
// Paging rule. Header: the request is sent with "pagecode" 1; a reply (that
// passes the success test of its shape) replaces the rows, sets `page` from
// "now_page" and `totalPage` from "total_page", attaches the footer and
// finishes (header, reload). A refused reply shows its "b" as a toast and keeps
// the rows. Footer: `page` goes up by one and is sent; whatever comes back is
// appended and `page` becomes "now_page" (finish (footer, reload)). The footer
// loads until `page` reaches `totalPage`, then shows "已全部加载完毕" until the
// next header refresh resets it. A transport failure only ends the refresh
// (and, with toastsTransportFailure, shows "服务器错误"); a failed footer
// request gives its page back, so the next pull asks for the same page again.
// A footer reply that comes back after a newer header refresh is dropped.
//
// Pages supply the request (a function of the page number that answers with
// the decoded reply, or std::nullopt for a transport failure) and the row view,
// either through setPageRequest/setCellBuilder or by overriding the trigger
// hooks and cellForRow. Rows are the reply's row objects as Values.
//
// Main-queue only; request callbacks hold the screen weakly and do nothing once
// it is gone. Owned by its navigation controller.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "channel/ui/QNBaseVC.h"
#include "platform/Value.h"
#include "platform/ui/TableView.h"

namespace zentu {
namespace ui {
class Label;
}

class QNRefreshViewController : public QNBaseVC, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kPageKey = "pagecode";
  static constexpr const char* kNowPageKey = "now_page";
  static constexpr const char* kTotalPageKey = "total_page";
  static constexpr const char* kListsKey = "lists";
  static constexpr const char* kNoMoreDataTitle = "已全部加载完毕";
  static constexpr const char* kEmptyTitle = "暂无数据";
  static constexpr const char* kServerErrorText = "服务器错误";

  // Where a reply keeps its rows and page numbers.
  enum class ReplyShape {
    // "lists", "now_page", "total_page" at the top level; no success test.
    ListsAtTop,
    // Under the data object "c"; a header reply counts only when "a" reads 1.
    ListsInData,
  };

  using PageDone = std::function<void(std::optional<Value> reply)>;
  using PageRequest = std::function<void(int pagecode, PageDone done)>;
  using CellBuilder =
      std::function<std::shared_ptr<ui::TableViewCell>(ui::TableView& table, const Value& row, const ui::IndexPath& indexPath)>;

  QNRefreshViewController();

  // ---- state ----
  int page() const { return page_; }
  void setPage(int page) { page_ = page; }
  int totalPage() const { return totalPage_; }
  void setTotalPage(int total) { totalPage_ = total; }
  std::vector<Value>& dataSource() { return rows_; }
  const std::vector<Value>& dataSource() const { return rows_; }
  std::shared_ptr<ui::TableView> tableView();
  std::shared_ptr<ui::Label> navTitleL();
  // Sets the navigation title (shown in navTitleL).
  void setNavTitle(const std::string& title);
  // The view shown over the table when a load left it without rows.
  std::shared_ptr<ui::View> emptyView();

  // ---- what pages supply ----
  void setPageRequest(PageRequest request) { request_ = std::move(request); }
  void setReplyShape(ReplyShape shape) { shape_ = shape; }
  ReplyShape replyShape() const { return shape_; }
  void setCellBuilder(CellBuilder builder) { cellBuilder_ = std::move(builder); }
  bool toastsTransportFailure() const { return toastsTransportFailure_; }
  void setToastsTransportFailure(bool on) { toastsTransportFailure_ = on; }

  // ---- refresh controls ----
  bool showRefreshHeader() const { return showHeader_; }
  void setShowRefreshHeader(bool on);
  bool showRefreshFooter() const { return showFooter_; }
  void setShowRefreshFooter(bool on);
  // Called by the header / footer (and by pages); the defaults run the paging rule with the page request.
  virtual void tableViewDidTriggerHeaderRefresh();
  virtual void tableViewDidTriggerFooterRefresh();
  // On the next turn of the main queue: reloads when asked, ends the control's
  // refreshing and sets the footer's no-more-data state from page and totalPage.
  void tableViewDidFinishTriggerHeader(bool isHeader, bool reload);
  // Runs the header refresh when the header is attached.
  void autoTriggerHeaderRefresh();

  // For pages with requests of their own: apply a reply (nullopt: transport
  // failure) by the paging rule, as the default triggers do.
  void takeHeaderReply(const std::optional<Value>& reply);
  void takeFooterReply(const std::optional<Value>& reply, int requestedPage);

  // ---- controller, table ----
  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  long numberOfRows(ui::TableView& table, long section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  const Value* listHolder(const Value& reply) const;
  void showToast(const std::string& text);
  void updateEmptyView();
  void sendHeader();
  void sendFooter();

  int page_ = 0;
  int totalPage_ = 0;
  bool showHeader_ = false;
  bool showFooter_ = false;
  bool loadedOnce_ = false;
  bool toastsTransportFailure_ = false;
  std::uint64_t generation_ = 0;
  ReplyShape shape_ = ReplyShape::ListsAtTop;
  std::vector<Value> rows_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Label> navTitleL_;
  std::shared_ptr<ui::View> emptyView_;
  PageRequest request_;
  CellBuilder cellBuilder_;
};

}  // namespace zentu
