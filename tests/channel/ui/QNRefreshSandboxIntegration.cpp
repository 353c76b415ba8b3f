// The paged list against the in-process sandbox server: the activities list
// (13 rows, 10 to a page) through the channel's plain client, refreshed, paged
// to its end, and failing when the server drops the connection.
#include <gtest/gtest.h>

#include "channel/core/PyxSdpNetTool.h"
#include "channel/core/QNServerConfig.h"
#include "channel/ui/QNNavigationController.h"
#include "channel/ui/QNRefreshViewController.h"
#include "platform/HttpTransport.h"
#include "platform/MainQueue.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/TestDriver.h"
#include "server/Sandbox.h"

namespace zentu {
namespace {

// An in-memory sandbox server is reached through an in-process transport. The list's page request
// goes through the channel client, and done gets the reply or nullopt on failure.
class ActivitiesList : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox::SandboxOptions options;
    options.databasePath = ":memory:";
    options.passwordIterations = 1000;  // the seeded accounts hash cheaply; these tests sign in no one
    std::string error;
    sb = sandbox::Sandbox::create(options, &error);
    ASSERT_TRUE(sb) << error;
    // The base URL and the server config share host and port. The /sdkapiv3/ prefix is also the
    // path the Drop switch below matches.
    sb->setBaseUrl("http://127.0.0.1:8600");
    sandbox::Sandbox* server = sb.get();
    // The raw pointer is used only while sb lives. TearDown clears the shared transport before the
    // fixture, and sb with it, is destroyed.
    HttpTransport::setShared(std::make_shared<InProcessTransport>([server](const HttpRequest& r) { return server->handle(r); }));
    QNServerConfig::shared().setServerURL("http://127.0.0.1:8600/sdkapiv3/");

    // asked records each page code requested, in order. A network error reaches done as nullopt,
    // the list's signal of a transport failure.
    list->setPageRequest([this](int pagecode, QNRefreshViewController::PageDone done) {
      asked.push_back(pagecode);
      PyxSdpNetTool::sharedTool().PostWithURLString(
          "Sdkdetail/gameActivity", Value{{"gid", "1001"}, {"type", "ios"}, {"pagecode", pagecode}},
          [done](const Value& reply) { done(reply); }, [done](const QNNetError&) { done(std::nullopt); });
    });
    list->setShowRefreshHeader(true);
    window->setRootViewController(QNNavigationController::make(list));
    window->makeKeyAndVisible();
  }
  void TearDown() override { HttpTransport::setShared(nullptr); }

  // Runs until the list has settled after a request.
  void settle(std::size_t rows) {
    // This waits up to 20 seconds for the data source to reach the row count, then lets another
    // half second pass before the checks run.
    ASSERT_TRUE(MainQueue::main().runUntil([&] { return list->dataSource().size() == rows; }, 20.0))
        << list->dataSource().size() << " rows";
    ui::driver::advance(0.5);
  }
  // This counts the rows the table shows in section 0, as opposed to the data source's size.
  long shown() { return list->tableView()->numberOfRows(0); }

  std::unique_ptr<sandbox::Sandbox> sb;
  std::shared_ptr<ui::Window> window = ui::Window::create();
  std::shared_ptr<QNRefreshViewController> list = std::make_shared<QNRefreshViewController>();
  std::vector<int> asked;
};

}  // namespace

TEST_F(ActivitiesList, RefreshesAndPagesToTheEndOfTheServersList) {
  list->autoTriggerHeaderRefresh();
  // 13 rows at 10 a page: the first page holds 10, and total_page is 2.
  settle(10);
  EXPECT_EQ(shown(), 10);
  EXPECT_EQ(list->totalPage(), 2);
  auto footer = list->tableView()->refreshFooter();
  ASSERT_TRUE(footer);
  EXPECT_EQ(footer->refreshState(), ui::RefreshState::Idle);

  ASSERT_TRUE(ui::driver::scrollToBottom(list->tableView()));
  // Page 2 brings the last 3 rows (13 in all), so the footer moves to NoMoreData with its
  // all-loaded title.
  settle(13);
  EXPECT_EQ(shown(), 13);
  EXPECT_EQ(list->page(), 2);
  EXPECT_EQ(footer->refreshState(), ui::RefreshState::NoMoreData);
  EXPECT_EQ(footer->currentTitle(), "已全部加载完毕");

  // The list is scrolled to its top offset first, so the pull starts from the top.
  list->tableView()->setContentOffset(ui::Point{0, list->tableView()->minContentOffset().y});
  ASSERT_TRUE(ui::driver::pullToRefresh(list->tableView()));
  settle(10);
  // The refresh asks for page 1 again, replaces the rows with 10, and resets the footer to Idle.
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(footer->refreshState(), ui::RefreshState::Idle);
}

TEST_F(ActivitiesList, ADroppedConnectionEndsTheLoadAndTheSamePageIsAskedAgain) {
  list->autoTriggerHeaderRefresh();
  settle(10);
  // A Drop switch on the activities path makes the server drop the connection. The footer stops
  // refreshing with no new rows, and the page stays at 1.
  sandbox::Switch drop;
  drop.path = "/sdkapiv3/Sdkdetail/gameActivity";
  drop.action = sandbox::SwitchAction::Drop;
  sb->switches().add(drop);
  ASSERT_TRUE(ui::driver::scrollToBottom(list->tableView()));
  auto footer = list->tableView()->refreshFooter();
  ASSERT_TRUE(MainQueue::main().runUntil([&] { return !footer->isRefreshing(); }, 20.0));
  ui::driver::advance(0.5);
  EXPECT_EQ(shown(), 10);
  EXPECT_EQ(list->page(), 1);
  ASSERT_TRUE(ui::driver::scrollToBottom(list->tableView()));
  settle(13);
  // The retry asks for page 2 again, so asked is 1, 2, 2, and the list reaches 13 rows.
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 2}));
}

}  // namespace zentu
