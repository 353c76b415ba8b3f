/*
 * Resolves relative URLs, builds requests with case-insensitive headers, and runs a web view's
 * navigations. Each navigation is first put to the delegate. It is then sent over the shared HTTP
 * transport with redirects followed by the view itself, and commit stores the body and updates the
 * back/forward history. Every navigation bumps generation_, and each asynchronous step compares it
 * with its captured value. A stopLoading, a newer load or a destroyed view therefore makes stale
 * replies drop silently. Drawing shows only the page's text with tags removed.
 */
#include "platform/ui/WebView.h"

#include <algorithm>
#include <cctype>

#include "platform/MainQueue.h"
#include "platform/ui/DrawContext.h"

namespace zentu::ui {

namespace {
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string schemeOf(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return "";
  for (std::size_t i = 0; i < colon; ++i) {
    char c = url[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
  }
  return lower(url.substr(0, colon));
}
}  // namespace

std::string resolveURL(const std::string& base, const std::string& location) {
  if (location.empty()) return base;
  if (!schemeOf(location).empty()) return location;
  std::string scheme = schemeOf(base);
  if (location.rfind("//", 0) == 0) return scheme + ":" + location;
  auto hostStart = base.find("://");
  // A base without "://" has no origin to join with, so the location is returned unchanged.
  if (hostStart == std::string::npos) return location;
  hostStart += 3;
  auto pathStart = base.find_first_of("/?#", hostStart);
  std::string origin = pathStart == std::string::npos ? base : base.substr(0, pathStart);
  if (location[0] == '/') return origin + location;
  std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
  if (location[0] == '?') {
    auto q = path.find_first_of("?#");
    return origin + (q == std::string::npos ? path : path.substr(0, q)) + location;
  }
  auto q = path.find_first_of("?#");
  if (q != std::string::npos) path = path.substr(0, q);
  auto slash = path.rfind('/');
  // The directory keeps the trailing slash, so "/a/b" yields "/a/".
  std::string dir = slash == std::string::npos ? "/" : path.substr(0, slash + 1);
  return origin + dir + location;
}

URLRequest URLRequest::withURL(std::string url, URLRequestCachePolicy policy, double timeout) {
  URLRequest r;
  r.url = std::move(url);
  r.cachePolicy = policy;
  r.timeoutInterval = timeout;
  return r;
}

void URLRequest::setValue(const std::string& value, const std::string& header) {
  std::string key = lower(header);
  // Any header with the same name in any case is replaced. The new one keeps the caller's spelling
  // and goes last.
  std::erase_if(headers, [&](const auto& h) { return lower(h.first) == key; });
  headers.emplace_back(header, value);
}

std::string URLRequest::valueForHeader(const std::string& header) const {
  std::string key = lower(header);
  for (const auto& h : headers) {
    if (lower(h.first) == key) return h.second;
  }
  // An absent header and an empty value both yield "".
  return "";
}

WebView::WebView() { setBackgroundColor(Color::whiteColor()); }
WebView::WebView(Rect frame) : View(frame) { setBackgroundColor(Color::whiteColor()); }

void WebView::loadRequest(URLRequest request) {
  navigate(std::move(request), NavigationType::Other, false, 0, -1);
}

void WebView::followLink(const std::string& link) {
  navigate(URLRequest::withURL(resolveURL(url_, link)), NavigationType::LinkActivated, false, 0, -1);
}

void WebView::reload() {
  // index_ is -1 until the first commit. Passing index_ makes commit revisit that entry instead of
  // adding one.
  if (index_ < 0) return;
  navigate(history_[index_], NavigationType::Reload, false, 0, index_);
}

void WebView::stopLoading() {
  // Bumping the generation makes pending policy handlers and transport replies return early. No
  // delegate call is made.
  ++generation_;
  loading_ = false;
}

void WebView::goBack() {
  if (!canGoBack()) return;
  // The target index goes through to commit, which moves index_ rather than pushing an entry.
  navigate(history_[index_ - 1], NavigationType::BackForward, false, 0, index_ - 1);
}

void WebView::goForward() {
  if (!canGoForward()) return;
  navigate(history_[index_ + 1], NavigationType::BackForward, false, 0, index_ + 1);
}

void WebView::navigate(URLRequest request, NavigationType type, bool redirect, int redirects, long historyIndex) {
  std::uint64_t generation = ++generation_;
  loading_ = true;
  NavigationAction action{request, type, redirect};
  std::weak_ptr<View> weak = weak_from_this();
  // The flag is shared by every copy of the handler, so only the first call, with either policy,
  // takes effect.
  auto decided = std::make_shared<bool>(false);
  auto handler = [weak, decided, request, type, redirect, redirects, historyIndex, generation](NavigationActionPolicy policy) {
    if (*decided) return;  // the handler counts once
    *decided = true;
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    if (!self || self->generation_ != generation) return;
    if (policy == NavigationActionPolicy::Cancel) {
      self->loading_ = false;
      // A cancelled first request just stops loading, while a cancelled redirect hop is reported
      // as an interrupted frame load.
      if (redirect) self->fail(WebError{kWebErrorFrameLoadInterrupted, "Frame load interrupted", request.url});
      return;
    }
    if (!redirect) {
      if (auto d = self->navigationDelegate()) d->didStartProvisionalNavigation(*self);
      // The delegate may start another load from didStartProvisionalNavigation, so the generation
      // is checked again.
      if (self->generation_ != generation) return;
    }
    self->fetch(request, type, redirects, historyIndex, generation);
  };
  if (auto d = navigationDelegate()) {
    auto keep = weak_from_this().lock();
    d->decidePolicyForNavigationAction(*this, action, handler);
  } else {
    handler(NavigationActionPolicy::Allow);
  }
}

void WebView::fetch(URLRequest request, NavigationType type, int redirects, long historyIndex, std::uint64_t generation) {
  std::string scheme = schemeOf(request.url);
  // The scheme is checked only after the policy allows the request. Anything but http or https
  // fails at once.
  if (scheme != "http" && scheme != "https") {
    fail(WebError{kWebErrorUnsupportedURL, "unsupported URL", request.url});
    return;
  }
  // fetched_ gets every request actually sent, redirect hops included.
  fetched_.push_back(request);
  HttpRequest http;
  http.method = request.method;
  http.url = request.url;
  http.headers = request.headers;
  http.body = request.body;
  http.timeoutSeconds = request.timeoutInterval > 0 ? request.timeoutInterval : 60;
  // The transport does not follow redirects, so each hop goes back through navigate and the
  // delegate's policy.
  http.followRedirects = false;
  std::weak_ptr<View> weak = weak_from_this();
  auto transport = HttpTransport::shared();
  if (!transport) {
    fail(WebError{kHttpErrorOther, "no transport", request.url});
    return;
  }
  transport->send(http, [weak, request, type, redirects, historyIndex, generation](HttpResponse response) {
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    if (!self || self->generation_ != generation) return;
    if (response.failed) {
      // An error code of 0 is reported as kHttpErrorOther.
      self->fail(WebError{response.errorCode ? response.errorCode : kHttpErrorOther, response.errorMessage, request.url});
      return;
    }
    const std::string* location = response.header("Location");
    if (response.status >= 300 && response.status < 400 && location && !location->empty()) {
      // The first request carries 0, so at most kMaxRedirects hops are followed. A further 3xx
      // reply fails instead.
      if (redirects + 1 > kMaxRedirects) {
        self->fail(WebError{kWebErrorTooManyRedirects, "too many HTTP redirects", request.url});
        return;
      }
      URLRequest next = request;
      next.url = resolveURL(request.url, *location);
      // 307 and 308 keep the method and body. Every other redirect becomes a GET without a body.
      if (response.status != 307 && response.status != 308) {
        next.method = "GET";
        next.body.clear();
      }
      self->navigate(next, type, true, redirects + 1, historyIndex);
      return;
    }
    // A 3xx reply without a Location header is committed like any other body.
    self->commit(request, std::move(response.body), historyIndex);
  });
}

void WebView::fail(const WebError& error) {
  loading_ = false;
  if (auto d = navigationDelegate()) {
    auto keep = weak_from_this().lock();
    d->didFailNavigation(*this, error);
  }
}

void WebView::commit(const URLRequest& request, std::string body, long historyIndex) {
  loading_ = false;
  url_ = request.url;
  content_ = std::move(body);
  // An in-range index (back, forward, reload) only moves the cursor. Otherwise forward entries are
  // cut and the request is pushed. Example: with [A,B,C] and index_ 0, loading D leaves [A,D] with
  // index_ 1.
  if (historyIndex >= 0 && historyIndex < static_cast<long>(history_.size())) {
    index_ = historyIndex;
  } else {
    if (index_ + 1 < static_cast<long>(history_.size())) history_.resize(index_ + 1);
    history_.push_back(request);
    index_ = static_cast<long>(history_.size()) - 1;
  }
  if (auto d = navigationDelegate()) {
    auto keep = weak_from_this().lock();
    d->didFinishNavigation(*this);
  }
}

// No policy decision is asked. didStartProvisionalNavigation is called at once, and the commit is
// posted to the main queue as a new history entry under baseURL.
void WebView::loadHTMLString(std::string html, std::string baseURL) {
  std::uint64_t generation = ++generation_;
  loading_ = true;
  std::weak_ptr<View> weak = weak_from_this();
  if (auto d = navigationDelegate()) d->didStartProvisionalNavigation(*this);
  MainQueue::main().post([weak, generation, html = std::move(html), baseURL = std::move(baseURL)]() mutable {
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    if (!self || self->generation_ != generation) return;
    self->commit(URLRequest::withURL(baseURL), std::move(html), -1);
  });
}

std::string WebView::title() const {
  // Searching a lowercased copy matches the tags in any case. Lowering keeps every character's
  // position, so the offsets still apply to content_.
  std::string l = lower(content_);
  auto a = l.find("<title>");
  if (a == std::string::npos) return "";
  // 7 is the length of "<title>".
  a += 7;
  auto b = l.find("</title>", a);
  if (b == std::string::npos) return "";
  return content_.substr(a, b - a);
}

void WebView::draw(DrawContext& context) const {
  // No layout engine: the page's text without its tags, wrapped in the view.
  std::string textOnly;
  bool inTag = false;
  for (char c : content_) {
    if (c == '<') inTag = true;
    else if (c == '>') inTag = false;
    else if (!inTag) textOnly += c;
  }
  // An 8-point inset on each side leaves nothing to draw at a width of 16 or less. The height is
  // clamped at zero.
  if (textOnly.empty() || width() <= 16) return;
  TextStyle textStyle;
  textStyle.text = textOnly;
  textStyle.font = Font::system(14);
  textStyle.color = Color::darkGray();
  textStyle.maxWidth = width() - 16;
  context.drawText(textStyle, Rect(8, 8, width() - 16, std::max(0.0, height() - 16)), VerticalAlignment::Top);
}

}  // namespace zentu::ui
