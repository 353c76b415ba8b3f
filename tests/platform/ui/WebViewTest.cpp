// The web view's loading through the HTTP transport, redirects and the navigation delegate.
#include <gtest/gtest.h>

#include <map>

#include "platform/HttpTransport.h"
#include "platform/MainQueue.h"
#include "platform/ui/WebView.h"

using namespace zentu;
using namespace zentu::ui;

namespace {

// A 200 reply carrying the given body.
HttpResponse page(const std::string& body) {
  HttpResponse r;
  r.status = 200;
  r.body = body;
  return r;
}
// A redirect reply whose only content is a Location header.
HttpResponse redirect(int status, const std::string& to) {
  HttpResponse r;
  r.status = status;
  r.headers.emplace_back("Location", to);
  return r;
}

// Decides by a rule and records everything it hears.
struct Recorder : WebViewNavigationDelegate {
  // Each callback appends a line, such as "decide <url>", "start" or "fail <code>".
  std::vector<std::string> events;
  // Allows every URL unless a test replaces this rule.
  std::function<bool(const std::string&)> allow = [](const std::string&) { return true; };
  // When true, the decision is stored in pending instead of being answered at once.
  bool deferred = false;
  std::function<void(NavigationActionPolicy)> pending;
  void decidePolicyForNavigationAction(WebView&, const NavigationAction& a,
                                       std::function<void(NavigationActionPolicy)> handler) override {
    events.push_back(std::string(a.isRedirect ? "redirect " : "decide ") + a.request.url);
    auto policy = allow(a.request.url) ? NavigationActionPolicy::Allow : NavigationActionPolicy::Cancel;
    if (deferred) {
      // The stored closure ignores its argument and answers with the policy already computed from
      // allow when the decision was asked.
      pending = [handler, policy](NavigationActionPolicy) { handler(policy); };
      return;
    }
    handler(policy);
  }
  void didStartProvisionalNavigation(WebView&) override { events.push_back("start"); }
  void didFinishNavigation(WebView& w) override { events.push_back("finish " + w.url()); }
  void didFailNavigation(WebView&, const WebError& e) override { events.push_back("fail " + std::to_string(e.code)); }
};

// Serves routes through an in-process transport installed as the shared one. previous holds the
// transport from before this fixture, so TearDown can restore it.
struct WebFixture : ::testing::Test {
  std::map<std::string, HttpResponse> routes;
  std::shared_ptr<InProcessTransport> transport;
  std::shared_ptr<WebView> web = std::make_shared<WebView>(Rect(0, 0, 0, 0));
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<HttpTransport> previous = HttpTransport::shared();

  void SetUp() override {
    transport = std::make_shared<InProcessTransport>([this](const HttpRequest& req) {
      auto it = routes.find(req.url);
      // A URL missing from routes gets the body "not found" with the 200 status page() sets, not
      // an error.
      if (it == routes.end()) return page("not found");
      return it->second;
    });
    HttpTransport::setShared(transport);
    // The delegate is set before any load, so every test sees the first decision.
    web->setNavigationDelegate(recorder);
  }
  void TearDown() override { HttpTransport::setShared(previous); }
  // Runs the queue until the view stops loading.
  void settle() { MainQueue::main().runUntil([&] { return !web->isLoading(); }, 10); }
  // Lists the URLs of all requests that reached the transport, in the order they were sent.
  std::vector<std::string> urlsSent() const {
    std::vector<std::string> out;
    for (auto& r : transport->requests()) out.push_back(r.url);
    return out;
  }
};

using V = std::vector<std::string>;

}  // namespace

using WebLoading = WebFixture;

// The first hop is decided and fetched. The redirect to step2 is allowed and fetched too, but the
// app-scheme hop is cancelled and fails with 102, so only two requests are sent. The URL stays
// empty because no page ever finished.
TEST_F(WebLoading, RedirectToAnAppSchemeReachesTheDelegateAndACancelledHopIsNeverLoaded) {
  routes["http://127.0.0.1:9/pay?id=1"] = redirect(302, "/h5/step2");
  routes["http://127.0.0.1:9/h5/step2"] = redirect(302, "weixin://wap/pay?prepayid=wx1");
  recorder->allow = [](const std::string& url) { return url.find("weixin://") == std::string::npos; };
  auto request = URLRequest::withURL("http://127.0.0.1:9/pay?id=1", URLRequestCachePolicy::UseProtocolCachePolicy, 60);
  request.setValue("http://127.0.0.1:9/", "Referer");
  web->loadRequest(request);
  settle();
  EXPECT_EQ(recorder->events, (V{"decide http://127.0.0.1:9/pay?id=1", "start", "redirect http://127.0.0.1:9/h5/step2",
                                 "redirect weixin://wap/pay?prepayid=wx1", "fail 102"}));
  EXPECT_EQ(urlsSent(), (V{"http://127.0.0.1:9/pay?id=1", "http://127.0.0.1:9/h5/step2"}));
  auto sent = transport->requests();
  ASSERT_EQ(sent.size(), 2u);
  // The transport does not follow redirects itself, so each hop passes through the delegate as a
  // redirect decision.
  EXPECT_FALSE(sent[0].followRedirects);
  EXPECT_EQ(sent[0].timeoutSeconds, 60);
  ASSERT_TRUE(sent[0].header("Referer"));
  EXPECT_EQ(*sent[0].header("Referer"), "http://127.0.0.1:9/");
  ASSERT_TRUE(sent[1].header("Referer"));  // the header travels with the redirect
  EXPECT_EQ(web->url(), "");
}

// An allowed URL whose scheme the view cannot load starts and then fails with −1002, without any
// request.
TEST_F(WebLoading, AllowedAppSchemeFailsAsUnsupportedWithoutAFetch) {
  web->loadRequest(URLRequest::withURL("alipays://platformapi/startapp"));
  settle();
  EXPECT_EQ(recorder->events, (V{"decide alipays://platformapi/startapp", "start", "fail -1002"}));
  EXPECT_TRUE(transport->requests().empty());
}

// A cancel at the first decision means no start and no failure event, and the view is not left
// loading.
TEST_F(WebLoading, CancelledFirstNavigationSendsNothing) {
  recorder->allow = [](const std::string&) { return false; };
  web->loadRequest(URLRequest::withURL("http://127.0.0.1:9/x"));
  settle();
  EXPECT_EQ(recorder->events, V{"decide http://127.0.0.1:9/x"});
  EXPECT_TRUE(transport->requests().empty());
  EXPECT_FALSE(web->isLoading());
}

// While the decision is outstanding, running the queue sends nothing. The load proceeds only after
// the stored answer is given.
TEST_F(WebLoading, ADecisionMayComeLaterAndOnlyTheFirstAnswerCounts) {
  routes["http://127.0.0.1:9/a"] = page("<title>A</title>hello");
  recorder->deferred = true;
  web->loadRequest(URLRequest::withURL("http://127.0.0.1:9/a"));
  MainQueue::main().runUntilIdle();
  EXPECT_TRUE(transport->requests().empty());
  recorder->deferred = false;
  recorder->pending(NavigationActionPolicy::Allow);
  settle();
  EXPECT_EQ(web->pageContent(), "<title>A</title>hello");
  // The title is taken from the page's <title> element.
  EXPECT_EQ(web->title(), "A");
  EXPECT_EQ(transport->requests().size(), 1u);
}

// A followed redirect replaces the hop in history, so going back from two lands on one and leaves
// a forward entry.
TEST_F(WebLoading, HistoryGoesBackToThePreviousPage) {
  routes["http://127.0.0.1:9/one"] = page("one");
  routes["http://127.0.0.1:9/two"] = page("two");
  routes["http://127.0.0.1:9/old"] = redirect(301, "http://127.0.0.1:9/two");
  EXPECT_FALSE(web->canGoBack());
  web->loadRequest(URLRequest::withURL("http://127.0.0.1:9/one"));
  settle();
  EXPECT_FALSE(web->canGoBack());
  // The relative link resolves against the current page's address.
  web->followLink("/old");
  settle();
  EXPECT_EQ(web->url(), "http://127.0.0.1:9/two");
  EXPECT_EQ(web->pageContent(), "two");
  ASSERT_TRUE(web->canGoBack());
  web->goBack();
  settle();
  EXPECT_EQ(web->pageContent(), "one");
  EXPECT_FALSE(web->canGoBack());
  EXPECT_TRUE(web->canGoForward());
}

// A self-redirect is fetched kMaxRedirects + 1 times before the view gives up with the
// too-many-redirects code.
TEST_F(WebLoading, TransportFailureAndRedirectLoopsAreReportedAsFailures) {
  routes["http://127.0.0.1:9/loop"] = redirect(302, "http://127.0.0.1:9/loop");
  web->loadRequest(URLRequest::withURL("http://127.0.0.1:9/loop"));
  settle();
  EXPECT_EQ(recorder->events.back(), "fail " + std::to_string(kWebErrorTooManyRedirects));
  EXPECT_EQ(transport->requests().size(), static_cast<std::size_t>(WebView::kMaxRedirects + 1));

  recorder->events.clear();
  // Swapping the shared transport mid-test is undone by TearDown, which restores previous. The
  // transport's error code is passed to didFailNavigation unchanged.
  HttpTransport::setShared(std::make_shared<InProcessTransport>([](const HttpRequest&) {
    HttpResponse r;
    r.failed = true;
    r.errorCode = kHttpErrorCannotConnect;
    r.errorMessage = "refused";
    return r;
  }));
  web->loadRequest(URLRequest::withURL("http://127.0.0.1:9/one"));
  settle();
  EXPECT_EQ(recorder->events.back(), "fail " + std::to_string(kHttpErrorCannotConnect));
}

// A relative path replaces the last path segment and drops the query. A leading slash keeps the
// scheme and host. "//" keeps only the scheme. A bare query keeps the path. A path on a host-only
// base gets a leading slash. A URL with its own scheme is returned as it is.
TEST(WebAddresses, RedirectLocationsResolveAgainstTheirPage) {
  struct Case {
    const char* base;
    const char* location;
    const char* expected;
  } cases[] = {
      {"http://h/a/b?q=1", "c", "http://h/a/c"},
      {"http://h/a/b", "/x", "http://h/x"},
      {"https://h:8/a", "//other/p", "https://other/p"},
      {"http://h/a/b", "?page=2", "http://h/a/b?page=2"},
      {"http://h", "next", "http://h/next"},
      {"http://h/a", "weixin://wap/pay?x", "weixin://wap/pay?x"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolveURL(c.base, c.location), c.expected) << c.base << " + " << c.location;
}
