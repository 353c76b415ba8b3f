// The paged list: pulled to refresh, loaded page by page to the last, empty,
// refused and failing, against a scripted server that answers on the main
// queue as the channel clients do.
#include <gtest/gtest.h>

#include "channel/ui/QNNavigationController.h"
#include "channel/ui/QNRefreshViewController.h"
#include "platform/MainQueue.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/TestDriver.h"

using namespace zentu;
using namespace zentu::ui;

namespace {

// A list of `rows` rows served 10 to a page, in either reply shape. `fail`
// turns the next replies into transport failures; `refuse` into "a" = 0.
struct ScriptedServer {
  // 25 rows at 10 a page give 3 pages: 10, 10 and 5.
  int rows = 25;
  int perPage = 10;
  // When nested is true, replies are wrapped as "a", "b" and "c", with the page body under "c".
  // Only this shape can be refused.
  bool nested = false;
  // fail and refuse count down: each affects one reply.
  int fail = 0;
  int refuse = 0;
  bool hold = false;  // keep replies until release()
  std::vector<int> asked;
  std::vector<std::function<void()>> held;

  QNRefreshViewController::PageRequest request() {
    return [this](int pagecode, QNRefreshViewController::PageDone done) {
      asked.push_back(pagecode);
      std::optional<Value> reply;
      if (fail > 0) {
        --fail;
      } else {
        reply = page(pagecode);
      }
      // The reply is built when the request arrives, not when it is delivered. Later changes to
      // rows, fail or refuse don't alter a held reply.
      auto deliver = [done, reply] { done(reply); };
      if (hold) {
        held.push_back(deliver);
      } else {
        // Posting makes done run later on the main queue, never inside the request call itself.
        MainQueue::main().post(deliver);
      }
    };
  }
  Value page(int pagecode) {
    Value lists = Value::array();
    // total_page rounds up: (25 + 9) / 10 = 3, and 0 rows give 0.
    int total = (rows + perPage - 1) / perPage;
    // Page 3 of 25 rows runs i from 20 to min(25, 30) = 25, which gives titles numbered 21 to 25.
    for (int i = (pagecode - 1) * perPage; i < std::min(rows, pagecode * perPage); ++i)
      lists.push_back(Value{{"title", "第" + std::to_string(i + 1) + "条"}});
    Value body{{"lists", lists}, {"now_page", pagecode}, {"total_page", total}};
    if (!nested) return body;
    // Refusal is checked only after the nested test, so refuse does nothing for plain replies.
    if (refuse > 0) {
      --refuse;
      return Value{{"a", 0}, {"b", "参数错误"}};
    }
    return Value{{"a", 1}, {"b", "成功"}, {"c", body}};
  }
  void release() {
    // The held list is moved out before posting, so requests made while these replies run are held
    // anew rather than posted here.
    auto all = std::move(held);
    held.clear();
    for (auto& d : all) MainQueue::main().post(d);
  }
};

struct PagedList : ::testing::Test {
  std::shared_ptr<Window> window = Window::create();
  std::shared_ptr<QNRefreshViewController> list = std::make_shared<QNRefreshViewController>();
  ScriptedServer server;

  void SetUp() override {
    list->setPageRequest(server.request());
    list->setNavTitle("代金券明细");
    window->setRootViewController(QNNavigationController::make(list));
    window->makeKeyAndVisible();
  }
  // settle lets half a second pass so posted replies run and the list's state settles.
  void settle() { driver::advance(0.5); }
  std::shared_ptr<TableView> table() { return list->tableView(); }
  std::shared_ptr<RefreshFooter> footer() { return table()->refreshFooter(); }
  long shownRows() { return table()->numberOfRows(0); }
  // The header attached and pulled, as the activities page does on load.
  void openWithHeader() {
    list->setShowRefreshHeader(true);
    list->autoTriggerHeaderRefresh();
    settle();
  }
};

}  // namespace

TEST_F(PagedList, LoadsPageByPageToTheLastThenSaysAllIsLoadedUntilARefresh) {
  // No footer exists until the first page has arrived.
  EXPECT_EQ(footer(), nullptr) << "no footer before the first page";
  openWithHeader();
  EXPECT_EQ(server.asked, std::vector<int>{1});
  EXPECT_EQ(shownRows(), 10);
  EXPECT_EQ(list->page(), 1);
  // totalPage 3 comes from 25 rows at 10 a page.
  EXPECT_EQ(list->totalPage(), 3);
  ASSERT_TRUE(footer());
  EXPECT_EQ(footer()->refreshState(), RefreshState::Idle);
  EXPECT_FALSE(table()->refreshHeader()->isRefreshing());

  ASSERT_TRUE(driver::scrollToBottom(table()));
  settle();
  EXPECT_EQ(server.asked, (std::vector<int>{1, 2}));
  EXPECT_EQ(shownRows(), 20);
  EXPECT_EQ(footer()->refreshState(), RefreshState::Idle);

  ASSERT_TRUE(driver::scrollToBottom(table()));
  settle();
  EXPECT_EQ(server.asked, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(shownRows(), 25);
  EXPECT_TRUE(driver::findByText("第25条"));
  EXPECT_EQ(footer()->refreshState(), RefreshState::NoMoreData);
  EXPECT_EQ(footer()->currentTitle(), "已全部加载完毕");

  driver::scrollToBottom(table());
  settle();
  // At NoMoreData, scrolling to the bottom asks for nothing.
  EXPECT_EQ(server.asked.size(), 3u) << "nothing is asked past the last page";

  // The table returns to its top offset so the pull can start.
  table()->setContentOffset(Point{0, table()->minContentOffset().y});
  ASSERT_TRUE(driver::pullToRefresh(table()));
  settle();
  EXPECT_EQ(server.asked, (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(shownRows(), 10) << "a refresh replaces the rows";
  EXPECT_EQ(list->page(), 1);
  EXPECT_EQ(footer()->refreshState(), RefreshState::Idle) << "the refresh resets the footer";
  ASSERT_TRUE(driver::scrollToBottom(table()));
  settle();
  // After the reset, paging starts again from page 2.
  EXPECT_EQ(server.asked.back(), 2);
}

TEST_F(PagedList, AnEmptyListShowsTheEmptyStateAndNoFooter) {
  // With 0 rows, total_page is 0. The empty view shows, and the footer is attached but hidden.
  server.rows = 0;
  openWithHeader();
  EXPECT_EQ(shownRows(), 0);
  EXPECT_TRUE(list->emptyView()->isVisibleOnScreen());
  EXPECT_TRUE(driver::findByText("暂无数据"));
  ASSERT_TRUE(footer());
  EXPECT_TRUE(footer()->isHidden());
  driver::screenshot("channel_ui_paged_list_empty");
  // Rows arriving later hide it again.
  server.rows = 3;
  driver::pullToRefresh(table());
  settle();
  EXPECT_EQ(shownRows(), 3);
  EXPECT_FALSE(list->emptyView()->isVisibleOnScreen());
  EXPECT_FALSE(footer()->isHidden());
  // 3 rows fit on one page, so the footer is NoMoreData at once.
  EXPECT_EQ(footer()->refreshState(), RefreshState::NoMoreData);
}

TEST_F(PagedList, TransportFailuresEndTheRefreshKeepTheRowsAndRetryTheSamePage) {
  openWithHeader();
  ASSERT_EQ(shownRows(), 10);

  // The next request delivers nullopt, as a dropped transport would.
  server.fail = 1;
  ASSERT_TRUE(driver::scrollToBottom(table()));
  settle();
  EXPECT_EQ(server.asked, (std::vector<int>{1, 2}));
  EXPECT_EQ(shownRows(), 10);
  EXPECT_EQ(list->page(), 1) << "the failed page is given back";
  EXPECT_EQ(footer()->refreshState(), RefreshState::Idle);
  EXPECT_FALSE(driver::findByText("服务器错误")) << "list failures show no message by default";

  ASSERT_TRUE(driver::scrollToBottom(table()));
  settle();
  EXPECT_EQ(server.asked, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(shownRows(), 20);

  server.fail = 1;
  list->setToastsTransportFailure(true);
  table()->setContentOffset(Point{0, table()->minContentOffset().y});
  // The reply is held so release posts it just before the 0.1 second advance, and the toast is
  // checked while it still shows.
  server.hold = true;
  ASSERT_TRUE(driver::pullToRefresh(table()));
  server.release();
  driver::advance(0.1);  // the toast shows before it fades
  EXPECT_TRUE(driver::findByText("服务器错误"));
  settle();
  EXPECT_EQ(shownRows(), 20) << "a failed refresh keeps the rows";
  EXPECT_FALSE(table()->refreshHeader()->isRefreshing());
}

TEST_F(PagedList, RowsUnderTheDataObjectCountOnlyWhenTheServerSaysSo) {
  server.nested = true;
  list->setReplyShape(QNRefreshViewController::ReplyShape::ListsInData);
  // The first reply comes back with "a" = 0. Its "b" text shows as a toast, and no rows or footer
  // result.
  server.refuse = 1;
  list->setShowRefreshHeader(true);
  list->autoTriggerHeaderRefresh();
  driver::advance(0.1);  // the toast shows before it fades
  EXPECT_TRUE(driver::findByText("参数错误"));
  settle();
  EXPECT_EQ(shownRows(), 0);
  EXPECT_EQ(footer(), nullptr) << "a refused first page attaches no footer";
  EXPECT_FALSE(table()->refreshHeader()->isRefreshing());

  driver::advance(5);  // the toast goes
  ASSERT_TRUE(driver::pullToRefresh(table()));
  settle();
  EXPECT_EQ(shownRows(), 10);
  EXPECT_EQ(list->totalPage(), 3);
  // A next page is taken without a success test.
  server.refuse = 1;
  ASSERT_TRUE(driver::scrollToBottom(table()));
  settle();
  EXPECT_EQ(shownRows(), 10) << "the refused page had no rows";
  // The refused reply has no "c", so it has no lists and no now_page. The asked-for page 2 is kept
  // and adds no rows.
  EXPECT_EQ(list->page(), 2) << "no \"now_page\": the page asked for counts";
}

TEST_F(PagedList, ANextPageThatArrivesAfterANewerRefreshIsDropped) {
  openWithHeader();
  // Holding replies lets the old page 2 and the newer refresh's page 1 be delivered in a chosen
  // order.
  server.hold = true;
  ASSERT_TRUE(driver::scrollToBottom(table()));
  settle();
  ASSERT_EQ(server.held.size(), 1u);
  list->tableViewDidTriggerHeaderRefresh();
  ASSERT_EQ(server.held.size(), 2u);
  // The refresh answers first, then the old page 2.
  auto page2 = server.held[0];
  // page2 is taken out before release, so only the refresh reply posts now. page2 is posted
  // afterwards, late.
  server.held.erase(server.held.begin());
  server.release();
  settle();
  MainQueue::main().post(page2);
  settle();
  // The late page 2 is dropped: rows stay at 10, the page at 1, and the footer is not left
  // refreshing.
  EXPECT_EQ(shownRows(), 10);
  EXPECT_EQ(list->page(), 1);
  EXPECT_FALSE(footer()->isRefreshing());
}

TEST_F(PagedList, RepliesForAScreenThatIsGoneDoNothing) {
  // Holding keeps page 1's reply outstanding while the controller is torn down.
  server.hold = true;
  openWithHeader();
  ASSERT_EQ(server.held.size(), 1u);
  std::weak_ptr<QNRefreshViewController> weak = list;
  window->setRootViewController(nullptr);
  list.reset();
  // The expired weak pointer shows the held delivery does not own the list. Releasing it then
  // calls done for a screen that is gone.
  EXPECT_TRUE(weak.expired());
  server.release();
  settle();
}

TEST_F(PagedList, PagesSupplyTheirRows) {
  // The builder receives each row's Value, and value() falls back to an empty string when there is
  // no title.
  list->setCellBuilder([](TableView&, const Value& row, const IndexPath&) {
    auto cell = std::make_shared<TableViewCell>("bill");
    cell->textLabel()->setText("+" + row.value("title", std::string()));
    return cell;
  });
  openWithHeader();
  // The builder's prefix on the first row shows the builder's cells are the ones displayed.
  EXPECT_TRUE(driver::findByText("+第1条"));
}

TEST_F(PagedList, Screenshot) {
  server.rows = 12;
  openWithHeader();
  driver::scrollToBottom(table());
  settle();
  driver::screenshot("channel_ui_paged_list");
}
