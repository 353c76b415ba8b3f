// The web page screen: loads its page through the HTTP transport, goes back in
// the page history before leaving, sends box links to the system browser.
#include <gtest/gtest.h>

#include <map>

#include "channel/core/ShareVale.h"
#include "channel/ui/QNLayouts.h"
#include "channel/ui/QNNavigationController.h"
#include "channel/ui/QNSuWebVC.h"
#include "platform/Application.h"
#include "platform/HttpTransport.h"
#include "platform/MainQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/TestDriver.h"

using namespace zentu;
using namespace zentu::ui;

namespace {

// Every page URL is built on this base.
constexpr const char* kBase = "http://127.0.0.1:8600/";

struct WebPage : ::testing::Test {
  // The transport serves only these two URLs; any other URL gets 404 and "not found".
  std::map<std::string, std::string> pages{
      {std::string(kBase) + "Agreement/xieyi", "<html><title>用户协议</title><body>协议正文 <a href='next'>下一页</a></body></html>"},
      {std::string(kBase) + "Agreement/next", "<html><body>第二页</body></html>"},
  };
  std::shared_ptr<InProcessTransport> transport;
  // The transport shared before the test is captured when the fixture is built, and TearDown puts
  // it back.
  std::shared_ptr<HttpTransport> previous = HttpTransport::shared();
  std::shared_ptr<Window> window = Window::create();
  std::shared_ptr<QNNavigationController> nav;
  std::shared_ptr<ViewController> home = std::make_shared<ViewController>();

  void SetUp() override {
    transport = std::make_shared<InProcessTransport>([this](const HttpRequest& req) {
      HttpResponse r;
      auto it = pages.find(req.url);
      r.status = it == pages.end() ? 404 : 200;
      r.body = it == pages.end() ? "not found" : it->second;
      return r;
    });
    HttpTransport::setShared(transport);
    nav = QNNavigationController::make(home);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
  }
  void TearDown() override { HttpTransport::setShared(previous); }

  // open loads the screen by layout name and sets its title and URL. pushed becomes
  // setIsShowSuperVc. It pushes the screen without animation and waits until the web view stops
  // loading.
  std::shared_ptr<QNSuWebVC> open(bool pushed, bool more = false) {
    auto web = QNLayouts::instantiate<QNSuWebVC>(QNLayouts::kSuTabBarVC, "QNSuWebVC");
    EXPECT_TRUE(web);
    web->setName("用户协议");
    web->setUrl(std::string(kBase) + "Agreement/xieyi");
    web->setIsShowSuperVc(pushed);
    web->setIsShowMore(more);
    nav->pushViewController(web, false);
    EXPECT_TRUE(MainQueue::main().runUntil([&] { return !web->webView()->isLoading(); }));
    return web;
  }
};

}  // namespace

TEST_F(WebPage, LoadsThePageUnderItsTitleAndBackWalksTheHistoryBeforePopping) {
  auto web = open(true);
  EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), "用户协议");
  EXPECT_NE(web->webView()->pageContent().find("协议正文"), std::string::npos);
  // The web view's frame starts below the navigation bar.
  EXPECT_GE(web->webView()->frame().minY(), NavigationBar::kHeight);

  // Following a link adds a history entry. The first back tap returns to it while the screen stays
  // on top.
  web->webView()->followLink(std::string(kBase) + "Agreement/next");
  ASSERT_TRUE(MainQueue::main().runUntil([&] { return web->webView()->url().ends_with("next") && !web->webView()->isLoading(); }));
  ASSERT_TRUE(driver::tap(web->leftBtn()));
  ASSERT_TRUE(MainQueue::main().runUntil([&] { return web->webView()->url().ends_with("xieyi") && !web->webView()->isLoading(); }));
  EXPECT_EQ(nav->topViewController(), web) << "the first back only goes back in the page";

  ASSERT_TRUE(driver::tap(web->leftBtn()));
  // The second back has no page history left, so the screen pops once the transition time passes.
  driver::advance(kTransitionDuration);
  EXPECT_EQ(nav->topViewController(), home);
}

TEST_F(WebPage, AsATabBackCallsTheBackBlockAndStays) {
  // Shown as a tab (not pushed), back calls the back block and leaves the screen on top.
  auto web = open(false);
  int backs = 0;
  web->setBackBlock([&] { ++backs; });
  ASSERT_TRUE(driver::tap(web->leftBtn()));
  EXPECT_EQ(backs, 1);
  EXPECT_EQ(nav->topViewController(), web);
}

TEST_F(WebPage, BoxLinksOpenTheBoxAddressInTheBrowserAndTheFrameStays) {
  // The box address comes from ShareVale, and the quenor link below opens that address in the
  // system browser.
  ShareVale::sharedInstance().setIosWapBoxUrl(std::string("http://box.example/wap"));
  auto web = open(true);
  // Counting fetches before the link shows it triggers no request and the page stays on xieyi.
  auto fetched = web->webView()->fetchedRequests().size();
  web->webView()->followLink("quenor://rw?id=3");
  MainQueue::main().runUntilIdle();
  EXPECT_EQ(Application::shared().browserURLs(), std::vector<std::string>{"http://box.example/wap"});
  EXPECT_TRUE(web->webView()->url().ends_with("xieyi"));
  EXPECT_EQ(web->webView()->fetchedRequests().size(), fetched);
}

TEST_F(WebPage, TheMoreButtonShowsOnlyWhenAskedAndOpensThePageInTheBrowser) {
  auto plain = open(true);
  // Without the more flag, no more button is created.
  EXPECT_EQ(plain->moreBtn(), nullptr);
  auto web = open(true, true);
  ASSERT_TRUE(web->moreBtn());
  ASSERT_TRUE(driver::tap(web->moreBtn()));
  // The browser gets the page's own URL.
  EXPECT_EQ(Application::shared().browserURLs(), std::vector<std::string>{std::string(kBase) + "Agreement/xieyi"});
}

TEST_F(WebPage, Screenshot) {
  open(true, true);
  driver::screenshot("channel_ui_web_page");
}
