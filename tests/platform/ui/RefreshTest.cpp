// Dragging scroll views with a finger: bounce at the edges, the pull-down
// refresh header and the load-more footer, as a player drives them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "platform/ui/driver/TestDriver.h"
#include "tests/platform/ui/PageFixture.h"

using namespace zentu;
using namespace zentu::ui;

namespace {
// A list of numbered rows, 50 points each; selections are recorded.
struct Numbers : TableViewDataSource, TableViewDelegate {
  long count = 0;
  std::vector<long> selected;
  long numberOfRows(TableView&, long) override { return count; }
  std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& ip) override {
    auto cell = std::make_shared<TableViewCell>("row");
    cell->textLabel()->setText("第 " + std::to_string(ip.row + 1) + " 条");
    return cell;
  }
  void didSelectRow(TableView&, const IndexPath& ip) override { selected.push_back(ip.row); }
};

// A 600-point list with a refresh header and a load-more footer that count their fires.
struct ListPage : ShownPage {
  std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect(0, 100, 390, 600));
  std::shared_ptr<Numbers> rows = std::make_shared<Numbers>();
  int refreshes = 0, loads = 0;
  explicit ListPage(long count = 20) {
    rows->count = count;
    table->setRowHeight(50);
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->setRefreshHeader(RefreshHeader::create([this] { ++refreshes; }));
    table->setRefreshFooter(RefreshFooter::create([this] { ++loads; }));
    page()->addSubview(table);
    table->reloadData();
  }
  std::shared_ptr<RefreshHeader> header() const { return table->refreshHeader(); }
  std::shared_ptr<RefreshFooter> footer() const { return table->refreshFooter(); }
  double offsetY() const { return table->contentOffset().y; }
};

struct Refresh : ::testing::Test, ListPage {};
}  // namespace

TEST_F(Refresh, PullingPastTheHeaderAndLettingGoRefreshesUntilEnded) {
  // The finger down and pulling: the content follows at half speed past the top.
  ASSERT_TRUE(driver::dragBy(table, Point{0, 80}, 8, false));
  EXPECT_EQ(offsetY(), -40);
  EXPECT_EQ(header()->currentTitle(), "下拉刷新");
  driver::release(table);
  EXPECT_EQ(refreshes, 0) << "40 points is not past the 54-point header";
  EXPECT_EQ(offsetY(), 0);

  ASSERT_TRUE(driver::dragBy(table, Point{0, 150}, 8, false));
  EXPECT_EQ(offsetY(), -75);
  EXPECT_EQ(header()->refreshState(), RefreshState::Pulling);
  EXPECT_NE(driver::findByText("释放刷新"), nullptr);
  EXPECT_FALSE(driver::screenshotOfTest("pulled").empty());
  driver::release(table);
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(header()->isRefreshing());
  EXPECT_EQ(offsetY(), -RefreshHeader::kHeight) << "the header stays in view while refreshing";
  EXPECT_EQ(header()->currentTitle(), "正在刷新...");
  driver::advance(1);
  EXPECT_FALSE(driver::screenshotOfTest("refreshing").empty());

  // Pulling again while refreshing starts nothing new.
  ASSERT_TRUE(driver::pullToRefresh(table));
  EXPECT_EQ(refreshes, 1);
  header()->endRefreshing();
  EXPECT_EQ(header()->refreshState(), RefreshState::Idle);
  EXPECT_EQ(offsetY(), 0);
  EXPECT_EQ(table->minContentOffset().y, 0);
  ASSERT_TRUE(driver::pullToRefresh(table));
  EXPECT_EQ(refreshes, 2);
}

TEST_F(Refresh, ReleasePointDecidesWhetherTheHeaderFires) {
  struct Case {
    double pull;  // finger travel down from the top
    bool fires;
  };
  for (const Case& c : {Case{0, false}, Case{107, false}, Case{108, true}, Case{400, true}}) {
    SCOPED_TRACE(c.pull);
    header()->endRefreshing();
    int before = refreshes;
    if (c.pull > 0) {
      ASSERT_TRUE(driver::dragBy(table, Point{0, c.pull}));
    }
    EXPECT_EQ(refreshes - before, c.fires ? 1 : 0);
    EXPECT_EQ(offsetY(), c.fires ? -RefreshHeader::kHeight : 0);
  }
  // A hidden header never fires.
  header()->endRefreshing();
  header()->setHidden(true);
  ASSERT_TRUE(driver::pullToRefresh(table));
  EXPECT_EQ(refreshes, 2);
  EXPECT_EQ(offsetY(), 0);
}

TEST_F(Refresh, TheFooterLoadsAtTheBottomUntilThereIsNoMoreData) {
  // 20 rows of 50 in 600 points: the footer sits under the content and adds its room.
  EXPECT_EQ(footer()->frame(), Rect(0, 1000, 390, RefreshFooter::kHeight));
  EXPECT_EQ(table->maxContentOffset().y, 1000 + RefreshFooter::kHeight - 600);
  // A push that stops short of the bottom loads nothing.
  ASSERT_TRUE(driver::dragBy(table, Point{0, -200}));
  EXPECT_EQ(offsetY(), 200);
  EXPECT_EQ(loads, 0);
  ASSERT_TRUE(driver::scrollToBottom(table));
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(footer()->currentTitle(), "正在加载...");
  EXPECT_EQ(offsetY(), table->maxContentOffset().y) << "sprung back to the bottom edge";
  EXPECT_FALSE(driver::screenshotOfTest("loading").empty());
  ASSERT_TRUE(driver::scrollToBottom(table));
  EXPECT_EQ(loads, 1) << "no second load while loading";

  // The page came: ten more rows, the footer moves under them and loads again.
  rows->count = 30;
  table->reloadData();
  footer()->endRefreshing();
  EXPECT_EQ(footer()->frame().minY(), 1500);
  ASSERT_TRUE(driver::scrollToBottom(table));
  EXPECT_EQ(loads, 2);

  // The last page: no more loads until reset; a tap on an idle footer loads too.
  footer()->endRefreshingWithNoMoreData();
  ASSERT_TRUE(driver::scrollToBottom(table));
  EXPECT_EQ(loads, 2);
  EXPECT_NE(driver::findByText("没有更多数据了"), nullptr);
  EXPECT_FALSE(driver::screenshotOfTest("no-more").empty());
  ASSERT_TRUE(driver::tap(footer()));
  EXPECT_EQ(loads, 2) << "nor does a tap";
  footer()->resetNoMoreData();
  ASSERT_TRUE(driver::tap(footer()));
  EXPECT_EQ(loads, 3);

  // A hidden footer takes no room and never fires.
  footer()->endRefreshing();
  footer()->setHidden(true);
  EXPECT_EQ(table->maxContentOffset().y, 1500 - 600);
  ASSERT_TRUE(driver::scrollToBottom(table));
  EXPECT_EQ(loads, 3);
}

TEST_F(Refresh, OnlyOneOfHeaderAndFooterRunsAtATime) {
  ASSERT_TRUE(driver::pullToRefresh(table));
  ASSERT_TRUE(driver::scrollToBottom(table));
  EXPECT_EQ(loads, 0) << "no load while refreshing";
  header()->endRefreshing();
  ASSERT_TRUE(driver::scrollToBottom(table));
  ASSERT_EQ(loads, 1);
  ASSERT_TRUE(driver::dragBy(table, Point{0, 3000}, 8, false));
  EXPECT_EQ(header()->refreshState(), RefreshState::Idle) << "no release-to-refresh while loading";
  driver::release(table);
  EXPECT_EQ(refreshes, 1);
  EXPECT_FALSE(header()->isRefreshing());
}

TEST(RefreshShortList, AListShorterThanTheScreenStillRefreshesAndLoads) {
  // Three rows in 600 points: nothing to scroll, yet the list bounces for its controls.
  ListPage list(3);
  ASSERT_TRUE(driver::pullToRefresh(list.table));
  EXPECT_EQ(list.refreshes, 1);
  list.header()->endRefreshing();
  ASSERT_TRUE(driver::scrollToBottom(list.table));
  EXPECT_EQ(list.loads, 1);
  EXPECT_EQ(list.offsetY(), 0);
}

TEST(ScrollDrag, ADragScrollsInsteadOfTappingWhatItStartedOn) {
  ListPage list;
  list.table->setRefreshHeader(nullptr);
  list.table->setRefreshFooter(nullptr);
  auto buy = Button::make(ButtonType::System, Rect(0, 0, 390, 50));
  int bought = 0;
  buy->addTarget([&](Control&) { ++bought; }, kControlEventTouchUpInside);
  list.table->cellForRow(IndexPath::forRow(1))->contentView()->addSubview(buy);
  // A drag starting on a row or on a button in it scrolls and taps nothing.
  ASSERT_TRUE(driver::dragBy(list.table->cellForRow(IndexPath::forRow(0)), Point{0, -120}));
  EXPECT_EQ(list.offsetY(), 120);
  ASSERT_TRUE(driver::dragBy(buy, Point{0, -100}));
  EXPECT_EQ(list.offsetY(), 220);
  EXPECT_EQ(bought, 0);
  EXPECT_TRUE(list.rows->selected.empty());
  // Small moves are still taps.
  ASSERT_TRUE(driver::dragBy(buy, Point{0, -5}, 1));
  EXPECT_EQ(bought, 1);
  ASSERT_TRUE(driver::tap(list.table->cellForRow(IndexPath::forRow(6))));
  EXPECT_EQ(list.rows->selected, std::vector<long>{6});
}

TEST(ScrollDrag, BounceFollowsTheFingerAtHalfSpeedAndSpringsBack) {
  struct Case {
    const char* name;
    std::function<void(ScrollView&)> setUp;
    Point drag;
    Point whileHeld;
    Point afterwards;
    bool moves = true;  // false: the drag is refused and nothing decelerates
  };
  const Size page{300, 400};
  const std::vector<Case> cases = {
      {"past the top", [](ScrollView&) {}, Point{0, 100}, Point{0, -50}, Point{0, 0}},
      {"past the bottom", [](ScrollView& s) { s.setContentOffset(Point{0, 600}); }, Point{0, -100}, Point{0, 650}, Point{0, 600}},
      {"no bounce: stops at the edge", [](ScrollView& s) { s.setBounces(false); }, Point{0, 100}, Point{0, 0}, Point{0, 0}},
      {"sideways on a vertical list does nothing", [](ScrollView&) {}, Point{-100, 5}, Point{0, 0}, Point{0, 0}, false},
      {"inside the content", [](ScrollView&) {}, Point{0, -150}, Point{0, 150}, Point{0, 150}},
      {"short content bounces only when asked", [](ScrollView& s) {
         s.setContentSize(Size{300, 100});
         s.setAlwaysBounceVertical(true);
       }, Point{0, -60}, Point{0, 30}, Point{0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime::resetForTests();
    ShownPage shown;
    auto scroll = std::make_shared<ScrollView>(Rect(0, 0, page.width, page.height));
    scroll->setContentSize(Size{300, 1000});
    shown.page()->addSubview(scroll);
    c.setUp(*scroll);
    ASSERT_TRUE(driver::dragBy(scroll, c.drag, 8, false));
    EXPECT_EQ(scroll->contentOffset(), c.whileHeld);
    driver::release(scroll);
    EXPECT_EQ(scroll->contentOffset(), c.afterwards);
    EXPECT_EQ(scroll->isDecelerating(), c.moves);
    driver::advance(ScrollView::kDecelerationDuration);
    EXPECT_FALSE(scroll->isDecelerating());
  }
}

TEST(ScrollDrag, APagerInsideAListTakesSidewaysDragsAndLeavesVerticalOnesToTheList) {
  ListPage list;
  auto pager = std::make_shared<ScrollView>(Rect(0, 0, 390, 150));
  pager->setPagingEnabled(true);
  pager->setContentSize(Size{390 * 3, 150});
  list.table->setTableHeaderView(pager);
  ASSERT_TRUE(driver::dragBy(pager, Point{-100, 3}));
  EXPECT_EQ(pager->contentOffset(), (Point{390, 0}));
  EXPECT_EQ(list.offsetY(), 0);
  ASSERT_TRUE(driver::dragBy(pager, Point{4, -100}));
  EXPECT_EQ(pager->contentOffset(), (Point{390, 0}));
  EXPECT_EQ(list.offsetY(), 100);
}
