/*
 * Implements a web payment page that lazily creates a web view, a spinner and a progress line, and
 * loads url_ when the view loads. With isGFWXH5, the address is percent-escaped and sent with a
 * Referer header. Navigation callbacks drive the spinner and the line, while weixin and alipay
 * schemes are cancelled and opened by the platform. Both the activation notification and popAction
 * lead to cancelBtnClick, which hands the page to webViewCallBack_.
 */
#include "channel/pay/QNWebPayVC.h"

#include "channel/core/QNServerConfig.h"
#include "channel/pay/QNWebProgressLayer.h"
#include "common/FormEncoding.h"
#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/ui/App.h"
#include "platform/ui/Switch.h"

namespace zentu {

// Works byte by byte, so each UTF-8 byte of a non-ASCII character gets its own escape. For
// example, a space becomes "%20".
std::string QNWebPayVC::escapedURL(const std::string& url) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  // Iterating as unsigned char keeps isalnum's argument non-negative and keeps c >> 4 within
  // 0..15.
  for (unsigned char c : url) {
    if (std::isalnum(c) || std::string_view("-._~!$&'()*+,;=:@/?").find(static_cast<char>(c)) != std::string_view::npos) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

int QNWebPayVC::preferredInterfaceOrientationForPresentation() const { return ui::kInterfaceOrientationPortrait; }

// Created on first use with the view's bounds at that moment; the page becomes its navigation
// delegate.
std::shared_ptr<ui::WebView> QNWebPayVC::webView() {
  if (!webView_) {
    webView_ = std::make_shared<ui::WebView>(view()->bounds());
    webView_->setBackgroundColor(ui::Color::whiteColor());
    webView_->setNavigationDelegate(std::static_pointer_cast<QNWebPayVC>(shared_from_this()));
  }
  return webView_;
}

// A 100-point box whose centre sits 30 points above the screen centre. For example, on a 375×667
// screen its origin is (137.5, 253.5).
std::shared_ptr<ui::ActivityIndicatorView> QNWebPayVC::avi() {
  if (!avi_) {
    const ui::Rect screen = ui::Screen::bounds();
    avi_ = std::make_shared<ui::ActivityIndicatorView>(
        ui::Rect(screen.size.width / 2 - 50, screen.size.height / 2 - 80, 100, 100));
    avi_->setColor(ui::Color::red());
  }
  return avi_;
}

std::shared_ptr<QNWebProgressLayer> QNWebPayVC::progressLayer() {
  if (!progressLayer_) progressLayer_ = QNWebProgressLayer::make(contentTop());
  return progressLayer_;
}

// contentTop() can change with layout, so the line is moved under the bar on every pass, keeping
// its width.
void QNWebPayVC::viewWillLayoutSubviews() {
  QNBaseVC::viewWillLayoutSubviews();
  auto line = progressLayer();
  line->setFrame(ui::Rect(0, contentTop(), line->width(), QNWebProgressLayer::kHeight));
}

void QNWebPayVC::viewDidLoad() {
  QNBaseVC::viewDidLoad();
  std::weak_ptr<QNWebPayVC> weak = std::static_pointer_cast<QNWebPayVC>(shared_from_this());
  // The observer is a member, so it stops firing once the page is destroyed; returning to the app
  // hands control back to the owner.
  activeObserver_ = ScopedObserver(kApplicationDidBecomeActiveNotification, [weak](const Notification&) {
    if (auto self = weak.lock()) self->cancelBtnClick();
  });
  view()->setBackgroundColor(ui::Color::whiteColor());
  view()->addSubview(webView());
  view()->addSubview(progressLayer());
  // Loading starts after the web view is in the hierarchy and its delegate is set.
  loadUrl();
}

void QNWebPayVC::loadUrl() {
  view()->addSubview(avi());
  avi()->startAnimating();
  if (isGFWXH5_) {
    // Uses the protocol cache policy and a 60-second timeout; the header tells the cashier which
    // site sent the request.
    auto request = ui::URLRequest::withURL(escapedURL(url_), ui::URLRequestCachePolicy::UseProtocolCachePolicy, 60);
    request.setValue(RefererURL(), "Referer");
    webView()->loadRequest(std::move(request));
  } else {
    webView()->loadRequest(ui::URLRequest::withURL(url_));
  }
}

void QNWebPayVC::cancelBtnClick() {
  // The callback may pop the page and release the navigation controller's reference, so this keeps
  // it alive until the callback returns.
  auto keep = shared_from_this();  // the owner usually pops this page
  if (webViewCallBack_) webViewCallBack_(*this);
}

void QNWebPayVC::decidePolicyForNavigationAction(ui::WebView&, const ui::NavigationAction& action,
                                                 std::function<void(ui::NavigationActionPolicy)> decisionHandler) {
  const std::string& url = action.request.url;
  const std::string scheme = url.substr(0, std::min(url.size(), url.find("://")));
  if (scheme.find("weixin") == std::string::npos && scheme.find("alipay") == std::string::npos) {
    decisionHandler(ui::NavigationActionPolicy::Allow);
    return;
  }
  decisionHandler(ui::NavigationActionPolicy::Cancel);
  progressLayer()->finishedLoad();  // the page hands over to the app: nothing more loads here
  auto& app = Application::shared();
  // When the platform cannot open the address, nothing happens and the page stays as it is.
  if (app.canOpenURL(url)) app.openURL(url);
}

void QNWebPayVC::didStartProvisionalNavigation(ui::WebView&) {
  logLine("开始加载");
  progressLayer()->startLoad();
}

void QNWebPayVC::didFinishNavigation(ui::WebView&) {
  avi()->stopAnimating();
  // A finish or failure after finishedLoad already ran is ignored by the line, because it checks
  // loading_.
  progressLayer()->finishedLoad();
}

void QNWebPayVC::didFailNavigation(ui::WebView&, const ui::WebError& error) {
  logLine("加载失败 " + error.message);
  avi()->stopAnimating();
  progressLayer()->finishedLoad();
}

}  // namespace zentu
