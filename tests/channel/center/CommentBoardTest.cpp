// The game's comment board as a player meets it: signed in, the assistant
// tapped, the guides tab's "评论" page against the sandbox's seeded comments
// (23 comments, the oldest with 12 replies, every 5th by a VIP author): both
// sorts, paging, likes, posting through the input bar and the reply page.
// Also the home page's two account forms (real name, password change).
#include <algorithm>

#include "channel/account/QNLoginRzView.h"
#include "channel/account/QNLoginWebView.h"
#include "channel/account/QNSuForgetView.h"
#include "channel/center/QNPingCell.h"
#include "channel/center/QNPingModel.h"
#include "channel/center/QNPingTwoHead.h"
#include "channel/center/QNPingTwoVC.h"
#include "channel/center/QNPingVC.h"
#include "channel/center/QNSuPagerVC.h"
#include "channel/core/QNCenterAPI.h"
#include "channel/core/QNRequest.h"
#include "channel/ui/QNCountDownButton.h"
#include "channel/ui/QNDropdownMenu.h"
#include "channel/ui/QNSuWebVC.h"
#include "common/ValueHelpers.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/TextField.h"
#include "server/Sandbox.h"
#include "server/Storage.h"
#include "tests/channel/center/CentreFixture.h"

namespace zentu::test {
namespace {

namespace driver = ui::driver;

// Builds on UserCentre and adds the board's own steps: open the comment page, read its rows, post
// through the input bar and switch the sort. openBoard stores the opened centre in a member so the
// tests can later reach the tab bar, the selected tab's top screen and its navigation stack.
class CommentBoard : public UserCentre {
 protected:
  // Signs in, opens the centre and goes to the guides tab's comment page.
  std::shared_ptr<QNPingVC> openBoard(const std::string& user = "adult01") {
    signIn(user);
    centre = openCentre();
    // Returns nullptr if the centre did not open or the guides tab text was not found, which is
    // why every test asserts on the result before going on. Each tap here is followed by settle()
    // and half a second of play() before the next screen is read.
    if (!centre || !driver::tapText("攻略")) return nullptr;
    settle();
    play(0.5);
    auto pager = std::dynamic_pointer_cast<QNSuPagerVC>(top(centre));
    if (!pager || !driver::tapText("评论")) return nullptr;
    settle();
    play(0.5);
    // The comment page is the pager's second page (index 1), the one the "评论" tap selects; the
    // cast gives nullptr if that page is of another type.
    return std::dynamic_pointer_cast<QNPingVC>(pager->page(1));
  }
  // The texts of the loaded comments, in order.
  static std::vector<std::string> contents(QNPingListVC& list) {
    std::vector<std::string> out;
    // Walks rows 0 to dataSource().size() in list order, so an empty list gives an empty vector;
    // the result is compared whole to tell whether a reload changed the list or its order.
    for (std::size_t i = 0; i < list.dataSource().size(); ++i) out.push_back(list.modelAt(i)->content);
    return out;
  }
  static std::shared_ptr<QNPingCell> cell(QNPingVC& board, long row) {
    // The cast gives nullptr both when the table hands back no cell for that row and when the cell
    // is of another class, so callers assert on it before use.
    return std::dynamic_pointer_cast<QNPingCell>(board.tableView()->cellForRow(ui::IndexPath::forRow(row)));
  }
  // A player's typing into the input bar, then a tap on "发送".
  void post(QNPingListVC& list, const std::string& text) {
    auto bar = list.inputView();
    // The text view is tapped first, as a player would, before any text goes into the bar.
    ASSERT_TRUE(driver::tap(bar->textView()));
    bar->clearText();  // what an earlier try left there
    bar->insertText(text);
    // Only settle() follows the send, with no play(), so a toast raised by the reply is still on
    // screen when the caller looks for it.
    ASSERT_TRUE(driver::tap(bar->sendButton()));
    settle();
  }
  void sortBy(QNPingVC& board, const std::string& option) {
    // The option is searched inside the opened options view, not on the whole screen, because the
    // menu's own title shows the same text as one of its options.
    ASSERT_TRUE(driver::tap(board.menu()));
    auto options = board.menu()->optionsView();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(driver::tap(driver::findByText(options, option)));
    settle();
    play(0.5);
  }
  // Null until openBoard succeeds.
  std::shared_ptr<QNSuTabBarVC> centre;
};

TEST_F(CommentBoard, OpensByPopularityAndSortsByTimeOnChoice) {
  auto board = openBoard();
  ASSERT_NE(board, nullptr);
  // flag works as an index into menuArr: 1 gives "按热度", and after the switch below 0 gives "按时间",
  // matching the menu title each time.
  EXPECT_EQ(board->flag(), 1);
  EXPECT_EQ(board->menu()->title(), "按热度");
  EXPECT_EQ(board->menuArr(), (std::vector<std::string>{"按时间", "按热度"}));
  // Opening the board costs exactly one list request; the sort switch below raises the count to 2.
  EXPECT_EQ(transport->calls("Sdkcomments/get"), 1);
  ASSERT_EQ(board->dataSource().size(), 10u);
  // 23 seeded comments at 10 per page: the first page holds 10 rows and the total is 3 pages (10,
  // 10, 3).
  EXPECT_EQ(board->totalPage(), 3);
  // Most liked first: the seeded comment 14 has the most likes.
  EXPECT_EQ(board->modelAt(0)->content, "第14条评论：这个游戏的画面和玩法都不错。");
  // Likes must never rise from one row to the next; the row index is streamed into any failure
  // message.
  for (std::size_t i = 1; i < board->dataSource().size(); ++i)
    EXPECT_GE(board->modelAt(i - 1)->good, board->modelAt(i)->good) << i;
  // The layout from the top: banner, gap, title row, list, input bar over the tab bar.
  EXPECT_EQ(board->picView()->frame().size.height, QNPingVC::kBannerHeight);
  // The title row starts 10 points below the banner's bottom edge.
  EXPECT_EQ(board->topView()->frame().origin.y, board->picView()->frame().origin.y + QNPingVC::kBannerHeight + 10);
  EXPECT_EQ(board->tableView()->frame().origin.y, board->topView()->frame().origin.y + QNPingVC::kTitleRowHeight);
  const ui::Rect bar = board->inputView()->frame();
  // The list's bottom edge meets the input bar's top edge exactly, with no gap and no overlap.
  EXPECT_EQ(board->tableView()->frame().origin.y + board->tableView()->frame().size.height, bar.origin.y);
  EXPECT_EQ(bar.size.height, board->inputView()->heightThatFits());
  // Both points are taken in window coordinates; the bar's bottom may sit at most half a point
  // below the tab bar's top, to allow for rounding.
  EXPECT_LE(board->inputView()->convertToWindow(ui::Point{0, bar.size.height}).y,
            centre->tabBar()->convertToWindow(ui::Point{0, 0}).y + 0.5);
  driver::screenshotOfTest("by-popularity");

  sortBy(*board, "按时间");
  EXPECT_EQ(board->flag(), 0);
  EXPECT_EQ(board->menu()->title(), "按时间");
  EXPECT_EQ(transport->calls("Sdkcomments/get"), 2);
  // A new sort starts again from page 1.
  EXPECT_EQ(board->page(), 1);
  EXPECT_EQ(board->modelAt(0)->content, "第1条评论：这个游戏的画面和玩法都不错。");
  for (std::size_t i = 1; i < board->dataSource().size(); ++i)
    EXPECT_GE(board->modelAt(i - 1)->createtime, board->modelAt(i)->createtime) << i;
  driver::screenshotOfTest("by-time");

  // Paged to the last page: every seeded comment, once.
  for (int guard = 0; board->page() < board->totalPage() && guard < 10; ++guard) {
    ASSERT_TRUE(driver::scrollToBottom(board->tableView()));
    settle();
    play(0.5);
  }
  auto all = contents(*board);
  EXPECT_EQ(all.size(), 23u);
  std::sort(all.begin(), all.end());
  // After sorting, std::unique returns end() only if no two neighbours are equal, so this shows
  // that no comment was loaded twice across pages.
  EXPECT_EQ(std::unique(all.begin(), all.end()), all.end());
  EXPECT_EQ(board->tableView()->refreshFooter()->currentTitle(), "已全部加载完毕");
  driver::screenshotOfTest("last-page");
}

TEST_F(CommentBoard, RowsShowTheirBadgesByLevelVipAndPaypic) {
  auto board = openBoard();
  ASSERT_NE(board, nullptr);
  play(0.5);  // the badges' images
  driver::screenshotOfTest("badges");
  bool sawLevel = false, sawNoLevel = false, sawVip = false, sawNoVip = false;
  for (long row = 0; row < static_cast<long>(board->dataSource().size()); ++row) {
    auto c = cell(*board, row);
    ASSERT_NE(c, nullptr);
    const QNPingModel& m = *c->model();
    auto parts = c->row();
    SCOPED_TRACE(m.content);
    // Each badge's visibility is compared with its model field: the level badge hides below level
    // 1, the VIP badge when vippic is empty.
    EXPECT_EQ(parts->levelBadge()->isHidden(), m.level < 1);
    EXPECT_EQ(parts->vipBadge()->isHidden(), m.vippic.empty());
    // The server sends paypic as an array of addresses; VIP authors have one.
    EXPECT_TRUE(m.paypic.is_array());
    EXPECT_EQ(parts->payBadge()->isHidden(), m.paypic.empty());
    if (!m.paypic.empty()) {
      EXPECT_NE(m.paypicURL().find("/sandbox/static/"), std::string::npos);
      EXPECT_NE(parts->payBadge()->image(), nullptr) << "loaded from the sandbox";
      const double vipX = parts->vipBadge()->frame().origin.x;
      // The pay badge sits 5 points right of the VIP badge's x when no VIP image is set, and 60
      // points right when one is.
      EXPECT_EQ(parts->payBadge()->frame().origin.x, vipX + (m.vippic.empty() ? 5 : 60));
    }
    EXPECT_EQ(parts->goodL()->text(), std::to_string(m.good));
    // The like button stays enabled only while the player has not liked the row (isgood == 0).
    EXPECT_EQ(parts->goodBtn()->isEnabled(), m.isgood == 0);
    (m.level < 1 ? sawNoLevel : sawLevel) = true;
    (m.vippic.empty() ? sawNoVip : sawVip) = true;
  }
  // The first page must mix every state, otherwise the checks above would never have tested the
  // hidden or shown half of a badge.
  EXPECT_TRUE(sawLevel && sawNoLevel && sawVip && sawNoVip) << "the seeded page mixes every badge state";
  // Brings the first VIP row to the top for a screenshot; the break stops after that first row.
  for (long row = 0; row < static_cast<long>(board->dataSource().size()); ++row) {
    if (board->modelAt(static_cast<std::size_t>(row))->vippic.empty()) continue;
    board->tableView()->scrollToRow(ui::IndexPath::forRow(row), ui::TableViewScrollPosition::Top, false);
    play(0.5);
    driver::screenshotOfTest("vip-row");
    break;
  }

  // The badges open the title-level page; the banner the comment rules.
  auto nav = centre->selectedViewController();
  // The banner tap pushes the rules page onto the selected tab's stack, so top(centre) returns it.
  ASSERT_TRUE(driver::tap(board->picView()));
  play(0.5);
  auto rules = std::dynamic_pointer_cast<QNSuWebVC>(top(centre));
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->name(), QNPingVC::kRulesTitle);
  EXPECT_NE(rules->url().find("Agreement/yz"), std::string::npos);
  driver::screenshotOfTest("rules");
  // Going back first puts the board on top again, so that top(centre) afterwards sees the page
  // opened from the cell.
  rules->goBack();
  play(0.5);
  // Calls the cell's handler directly instead of tapping a badge.
  cell(*board, 0)->goToWebVc();
  play(0.5);
  auto levels = std::dynamic_pointer_cast<QNSuWebVC>(top(centre));
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(levels->name(), "用户头衔等级说明");
  EXPECT_NE(levels->url().find("Agreement/tx"), std::string::npos);
}

TEST_F(CommentBoard, APostedCommentTopsTheNewestSortOnceReloaded) {
  auto board = openBoard();
  ASSERT_NE(board, nullptr);
  // Sorted by time, so that after a reload the new post must come first.
  sortBy(*board, "按时间");
  const auto before = contents(*board);
  const int lists = transport->calls("Sdkcomments/get");

  // Blank text never leaves the bar.
  post(*board, "   \n ");
  // Text made only of spaces and line breaks is held on the phone: no commit request goes out.
  EXPECT_EQ(transport->calls("Sdkcomments/commit"), 0);
  EXPECT_EQ(board->inputView()->plainText(), "   \n ") << "nothing sent, nothing cleared";

  post(*board, "新来的玩家，打卡😀");
  EXPECT_EQ(transport->calls("Sdkcomments/commit"), 1);
  // A successful send empties the bar.
  EXPECT_EQ(board->inputView()->plainText(), "");
  // A tenth of a second lets the toast appear before the check.
  play(0.1);
  EXPECT_TRUE(shows("评论成功"));
  driver::screenshotOfTest("posted");
  // Posting does not reload the list.
  EXPECT_EQ(transport->calls("Sdkcomments/get"), lists);
  EXPECT_EQ(contents(*board), before);
  play(3);

  // Only a pull-to-refresh reloads the list; after it the new post leads and the old first row
  // moves to second place.
  ASSERT_TRUE(driver::pullToRefresh(board->tableView()));
  settle();
  play(0.5);
  ASSERT_FALSE(board->dataSource().empty());
  EXPECT_EQ(board->modelAt(0)->content, "新来的玩家，打卡😀");
  EXPECT_EQ(board->modelAt(1)->content, before[0]);
  driver::screenshotOfTest("reloaded");

  // The server refuses blank text that reaches it.
  board->doCommitWithText("  ");
  settle();
  play(0.1);
  EXPECT_TRUE(shows("请输入评论内容"));
}

TEST_F(CommentBoard, ALikeCountsOnce) {
  auto board = openBoard();
  ASSERT_NE(board, nullptr);
  // Finds the first row not yet liked; row stays -1 if every row is liked, and the assert stops
  // the test there.
  long row = -1;
  for (std::size_t i = 0; i < board->dataSource().size() && row < 0; ++i)
    if (!board->modelAt(i)->isgood) row = static_cast<long>(i);
  ASSERT_GE(row, 0);
  auto c = cell(*board, row);
  // The model is kept so the checks read the same object the cell shows, which the like changes in
  // place.
  const auto model = c->model();
  const long long good = model->good;
  ASSERT_TRUE(driver::tap(c->row()->goodBtn()));
  settle();
  EXPECT_EQ(transport->calls("Sdkcomments/good"), 1);
  EXPECT_EQ(model->good, good + 1);
  EXPECT_EQ(model->isgood, 1);
  EXPECT_FALSE(c->row()->goodBtn()->isEnabled());
  EXPECT_EQ(c->row()->goodL()->text(), std::to_string(good + 1));
  driver::screenshotOfTest("liked");
  // The disabled button sends nothing more.
  driver::tap(c->row()->goodBtn());
  settle();
  EXPECT_EQ(transport->calls("Sdkcomments/good"), 1);

  // A row that still thinks it is not liked: the server refuses, nothing changes.
  model->isgood = 0;
  c->setModel(model);
  c->doGoodBtnClick();
  settle();
  EXPECT_EQ(transport->calls("Sdkcomments/good"), 2);
  EXPECT_EQ(model->good, good + 1);
  EXPECT_EQ(model->isgood, 0);
  EXPECT_TRUE(c->row()->goodBtn()->isEnabled());

  // Reloaded, the row shows the server's count: one like more, liked.
  const std::string id = model->Id;
  board->tableViewDidTriggerHeaderRefresh();
  settle();
  play(0.5);
  bool found = false;
  for (std::size_t i = 0; i < board->dataSource().size(); ++i) {
    auto m = board->modelAt(i);
    if (m->Id != id) continue;
    found = true;
    // After the reload the server's count is one like above the start, and the row shows as liked.
    EXPECT_EQ(m->good, good + 1);
    EXPECT_EQ(m->isgood, 1);
    EXPECT_FALSE(cell(*board, static_cast<long>(i))->row()->goodBtn()->isEnabled());
  }
  EXPECT_TRUE(found);
}

TEST_F(CommentBoard, AReplyShowsUnderItsComment) {
  auto board = openBoard();
  ASSERT_NE(board, nullptr);
  sortBy(*board, "按时间");
  // The oldest seeded comment has replies; by time it is the last one: page to it.
  for (int guard = 0; board->page() < board->totalPage() && guard < 10; ++guard) {
    ASSERT_TRUE(driver::scrollToBottom(board->tableView()));
    settle();
    play(0.5);
  }
  long row = -1;
  for (std::size_t i = 0; i < board->dataSource().size() && row < 0; ++i)
    if (board->modelAt(i)->number_reply > 0) row = static_cast<long>(i);
  ASSERT_GE(row, 0);
  const auto comment = board->modelAt(static_cast<std::size_t>(row));
  ASSERT_TRUE(driver::tapRow(board->tableView(), ui::IndexPath::forRow(row)));
  settle();
  play(0.5);
  auto replies = std::dynamic_pointer_cast<QNPingTwoVC>(top(centre));
  ASSERT_NE(replies, nullptr);
  // The reply page holds the same model object as the board row, which is what lets the like below
  // show on the board without a reload.
  EXPECT_EQ(replies->headModel(), comment);
  EXPECT_EQ(replies->navigationItem().title(), "评论");
  ASSERT_NE(replies->headView(), nullptr);
  EXPECT_EQ(replies->tableView()->tableHeaderView(), replies->headView());
  // The header view's height comes from the model's headH().
  EXPECT_EQ(replies->headView()->height(), comment->headH());
  EXPECT_FALSE(replies->tableView()->refreshHeader()) << "no pull-down refresh on the reply page";
  EXPECT_EQ(replies->dataSource().size(), 10u);
  // 12 seeded replies at 10 per page give 2 pages.
  EXPECT_EQ(replies->totalPage(), 2);
  EXPECT_TRUE(shows(comment->content));
  driver::screenshotOfTest("replies");

  post(*replies, "楼主说得对");
  play(0.1);
  EXPECT_TRUE(shows("回复成功"));
  // Replying does not reload the reply list; the row count stays at 10.
  EXPECT_EQ(replies->dataSource().size(), 10u);
  play(3);
  replies->tableViewDidTriggerHeaderRefresh();
  settle();
  play(0.5);
  ASSERT_FALSE(replies->dataSource().empty());
  EXPECT_EQ(replies->modelAt(0)->content, "楼主说得对");
  // With the new reply there are 13, still 2 pages (10 and 3).
  EXPECT_EQ(replies->totalPage(), 2);
  driver::screenshotOfTest("replied");

  // A like on the opened comment shows on its board row once back.
  const long long good = comment->good;
  // The like changes the shared model in place, so the board row reads good + 1 once the reply
  // page is popped without animation.
  ASSERT_TRUE(driver::tap(replies->headView()->goodBtn()));
  settle();
  EXPECT_EQ(comment->good, good + 1);
  std::dynamic_pointer_cast<ui::NavigationController>(centre->selectedViewController())->popViewController(false);
  play(0.5);
  EXPECT_EQ(cell(*board, row)->row()->goodL()->text(), std::to_string(good + 1));
  EXPECT_FALSE(cell(*board, row)->row()->goodBtn()->isEnabled());
  // The board was not asked again for it.
  EXPECT_EQ(transport->calls("Sdkcomments/listscomments"), 2);
}

// ---- the home page's account forms ----

class HomeForms : public UserCentre {};

TEST_F(HomeForms, RealNameFormFromHomeRefusedThenAccepted) {
  signIn("unverified01");
  auto centre = openCentre();
  ASSERT_NE(centre, nullptr);
  auto page = home(centre);
  // The account starts without real-name verification; isRz only turns true after the accepted
  // form further down.
  ASSERT_FALSE(page->isRz());
  ASSERT_TRUE(driver::tapText("实名认证"));
  auto form = driver::find<QNLoginRzView>();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isShowCover());
  // The form sits on the home page's cover view, which is taken down together with it once the
  // verification succeeds.
  EXPECT_EQ(form->superview(), page->coverView());
  EXPECT_FALSE(form->closeBtn()->isHidden()) << "the player may leave the form";
  driver::screenshotOfTest("form");

  // The detail link opens the rules on the form.
  ASSERT_TRUE(driver::tapText("防沉迷系统详情"));
  settle();
  auto panel = driver::find<QNLoginWebView>(form);
  ASSERT_NE(panel, nullptr);
  EXPECT_NE(panel->url().find("Agreement/Information2"), std::string::npos);
  // The rules open inside the form's own panel; goBack closes that panel so the form's fields can
  // be reached again.
  EXPECT_FALSE(panel->isShowMore());
  panel->goBack();

  // Refused: on the phone (nothing sent) and by the server (a birth date that does not exist).
  struct Refusal {
    std::string name, id, message;
    int sent;
  };
  // Three refusals, each with the number of requests it should send: an empty name and a number
  // that fails the local check send none; the third number carries a valid check digit, passes on
  // the phone and is refused by the server for its birth date.
  const Refusal refusals[] = {{"", withCheckDigit("11010119900101123"), "请输入姓名", 0},
                              {"沙盒玩家", "110101199001011230", "身份证号校验失败", 0},
                              {"沙盒玩家", withCheckDigit("11010119901301123"), "身份证号出生日期无效", 1}};
  // The starting count, raised by each case's sent value so every refusal is checked against the
  // running total.
  int sent = transport->calls("login/idcheck");
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.message);
    form->nameF()->setText(r.name);
    form->codeF()->setText(r.id);
    ASSERT_TRUE(driver::tapText("立即认证"));
    settle();
    sent += r.sent;
    EXPECT_EQ(transport->calls("login/idcheck"), sent);
    EXPECT_TRUE(shows(r.message));
    // The form stays up after each refusal so the player can correct the fields.
    EXPECT_NE(form->superview(), nullptr) << "the form stays";
    play(3);
  }
  EXPECT_FALSE(page->isRz());

  form->nameF()->setText("");
  // The fields are cleared and then typed into as a player would, not set directly, before the
  // accepted attempt.
  ASSERT_TRUE(driver::typeText(form->nameF(), "沙盒玩家"));
  form->codeF()->setText("");
  ASSERT_TRUE(driver::typeText(form->codeF(), withCheckDigit("11010119900101123")));
  ASSERT_TRUE(driver::tapText("立即认证"));
  settle();
  // On success both the form and its cover leave the screen and the page turns to verified.
  EXPECT_EQ(form->superview(), nullptr);
  EXPECT_EQ(page->coverView()->superview(), nullptr);
  EXPECT_TRUE(page->isRz());
  EXPECT_TRUE(shows("已认证"));
  EXPECT_TRUE(shows("认证成功"));
  driver::screenshotOfTest("verified");
  // Verified: the row opens nothing more.
  ASSERT_TRUE(driver::tapText("已认证"));
  EXPECT_EQ(page->coverView()->superview(), nullptr);
}

TEST_F(HomeForms, PasswordChangeNeedsABoundPhone) {
  // unverified01 without its phone.
  sb->storage().exec("UPDATE accounts SET phone = NULL WHERE username = ?", {std::string("unverified01")});
  signIn("unverified01");
  auto centre = openCentre();
  ASSERT_NE(centre, nullptr);
  ASSERT_TRUE(shows("去绑定"));
  ASSERT_TRUE(driver::tapText("修改密码"));
  play(0.1);
  EXPECT_TRUE(shows("请先绑定手机号"));
  // Without a phone only the toast appears; the password form is never opened.
  EXPECT_EQ(driver::find<QNSuForgetView>(), nullptr);
  driver::screenshotOfTest("no-phone");
}

TEST_F(HomeForms, PasswordChangeWithABoundPhone) {
  signIn("unverified01");
  auto centre = openCentre();
  ASSERT_NE(centre, nullptr);
  auto page = home(centre);
  // The account has a bound phone, so the password form opens on the cover view.
  ASSERT_TRUE(page->isBang());
  ASSERT_TRUE(driver::tapText("修改密码"));
  auto form = driver::find<QNSuForgetView>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->superview(), page->coverView());
  ASSERT_TRUE(driver::typeText(form->numF(), "13800000002"));
  ASSERT_TRUE(driver::tap(form->codeBtn()));
  settle();
  // After the code request the code button turns disabled.
  EXPECT_FALSE(form->codeBtn()->isEnabled());
  ASSERT_TRUE(driver::typeText(form->pwdF(), "newpass123"));
  ASSERT_TRUE(driver::typeText(form->codeF(), "123456"));
  driver::screenshotOfTest("form");
  ASSERT_TRUE(driver::tapText("确定"));
  settle();
  play(0.1);
  // Exactly one password-change request is sent by the confirm tap.
  EXPECT_EQ(transport->calls("Sdkhome/forgetpassword"), 1);
  EXPECT_TRUE(shows("密码修改成功，请重新登录"));
  driver::screenshotOfTest("changed");
  play(0.5);
  // After half a second the form and its cover are gone, and the password field has been emptied.
  EXPECT_EQ(form->superview(), nullptr);
  EXPECT_EQ(page->coverView()->superview(), nullptr);
  EXPECT_TRUE(form->pwdF()->text().empty()) << "the form forgets what was typed";
}

}  // namespace
}  // namespace zentu::test
