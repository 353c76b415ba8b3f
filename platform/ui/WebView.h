// WebView: a headless browser frame. Loading fetches the address through the
// SDK's HTTP transport (HttpTransport::shared(), redirects not followed by the
// transport) and follows redirects itself: every navigation, the first request
// and each redirect hop, is put to the navigation delegate first, and a
// cancelled one is never fetched. The page is kept as text (pageContent());
// scripts are not run. Back/forward history as a browser keeps it.
//
// Delegate callbacks run on the main queue; the delegate is held weakly.
// Main-queue only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/HttpTransport.h"
#include "platform/ui/View.h"

namespace zentu::ui {

class WebView;

enum class URLRequestCachePolicy { UseProtocolCachePolicy, ReloadIgnoringLocalCacheData, ReturnCacheDataElseLoad, ReturnCacheDataDontLoad };

struct URLRequest {
  std::string url;
  std::string method = "GET";
  HttpHeaders headers;
  std::string body;
  double timeoutInterval = 60;
  URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy;

  static URLRequest withURL(std::string url, URLRequestCachePolicy policy = URLRequestCachePolicy::UseProtocolCachePolicy,
                            double timeout = 60);
  // Sets (replaces) a header.
  void setValue(const std::string& value, const std::string& header);
  // The header's value, or "" when absent (case-insensitive name).
  std::string valueForHeader(const std::string& header) const;
};

enum class NavigationType { LinkActivated, FormSubmitted, BackForward, Reload, FormResubmitted, Other };
enum class NavigationActionPolicy { Cancel, Allow };

struct NavigationAction {
  URLRequest request;
  NavigationType navigationType = NavigationType::Other;
  bool isRedirect = false;
};

struct WebError {
  int code = 0;  // an HttpError value, or one of the codes below
  std::string message;
  std::string url;
};
inline constexpr int kWebErrorUnsupportedURL = -1002;
inline constexpr int kWebErrorTooManyRedirects = -1007;
inline constexpr int kWebErrorFrameLoadInterrupted = 102;

class WebViewNavigationDelegate {
 public:
  virtual ~WebViewNavigationDelegate() = default;
  // Call the handler once, now or later. The default asks shouldStartLoad.
  virtual void decidePolicyForNavigationAction(WebView& webView, const NavigationAction& action,
                                               std::function<void(NavigationActionPolicy)> decisionHandler) {
    decisionHandler(shouldStartLoad(webView, action.request, action.navigationType) ? NavigationActionPolicy::Allow
                                                                                     : NavigationActionPolicy::Cancel);
  }
  // The older web view's yes/no question (used by the default above).
  virtual bool shouldStartLoad(WebView&, const URLRequest&, NavigationType) { return true; }
  virtual void didStartProvisionalNavigation(WebView&) {}
  virtual void didFinishNavigation(WebView&) {}
  virtual void didFailNavigation(WebView&, const WebError&) {}
};

class WebView : public View {
 public:
  static constexpr int kMaxRedirects = 20;

  WebView();
  explicit WebView(Rect frame);

  std::shared_ptr<WebViewNavigationDelegate> navigationDelegate() const { return delegate_.lock(); }
  void setNavigationDelegate(std::weak_ptr<WebViewNavigationDelegate> d) { delegate_ = std::move(d); }

  void loadRequest(URLRequest request);
  // Shows the text as the page (no fetch); finishes on the next turn of the main queue.
  void loadHTMLString(std::string html, std::string baseURL = "");
  // What a tap on a link of the page does.
  void followLink(const std::string& url);
  void reload();
  void stopLoading();

  bool canGoBack() const { return index_ > 0; }
  bool canGoForward() const { return index_ + 1 < static_cast<long>(history_.size()); }
  void goBack();
  void goForward();

  bool isLoading() const { return loading_; }
  // The address of the page shown (after redirects), "" before the first page.
  const std::string& url() const { return url_; }
  const std::string& pageContent() const { return content_; }
  // The text of the page's <title>, "" when none.
  std::string title() const;
  // Every request sent over the transport, in order (tests).
  const std::vector<URLRequest>& fetchedRequests() const { return fetched_; }

  void draw(DrawContext& context) const override;
  std::vector<std::string> searchableTexts() const override { return {content_}; }

 private:
  void navigate(URLRequest request, NavigationType type, bool redirect, int redirects, long historyIndex);
  void fetch(URLRequest request, NavigationType type, int redirects, long historyIndex, std::uint64_t generation);
  void fail(const WebError& error);
  void commit(const URLRequest& request, std::string body, long historyIndex);

  std::weak_ptr<WebViewNavigationDelegate> delegate_;
  std::vector<URLRequest> history_;
  long index_ = -1;
  std::string url_;
  std::string content_;
  bool loading_ = false;
  std::uint64_t generation_ = 0;
  std::vector<URLRequest> fetched_;
};

// Resolves a redirect's Location against the address it came from.
std::string resolveURL(const std::string& base, const std::string& location);

}  // namespace zentu::ui
