// QNWebPayVC: a full screen that loads one payment address (the WeChat H5
// cashier of the top-up and the wallet, title "微信支付") and hands control
// back to its owner when the player comes back to the game: the first
// application activation while the page exists, and the back button, call
// webViewCallBack(self); the page never leaves by itself. With isGFWXH5 the
// address is escaped and requested with the "Referer" header RefererURL().
// Every navigation is allowed, except that addresses whose scheme holds
// "weixin" or "alipay" are handed to the platform's URL opening (a page
// cannot open another app itself). A QNWebProgressLayer under the bar shows
// the loading.
// Main-queue only; owned by its navigation controller.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "channel/ui/QNBaseVC.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/WebView.h"

namespace zentu {
namespace ui {
class ActivityIndicatorView;
}
class QNWebProgressLayer;

class QNWebPayVC : public QNBaseVC, public ui::WebViewNavigationDelegate {
 public:
  using Callback = std::function<void(QNWebPayVC& page)>;

  // The address percent-escaped with the characters a URL query allows
  // (letters, digits and "-._~!$&'()*+,;=:@/?" stay).
  static std::string escapedURL(const std::string& url);

  bool isGFWXH5() const { return isGFWXH5_; }
  void setIsGFWXH5(bool on) { isGFWXH5_ = on; }
  const std::string& url() const { return url_; }
  void setUrl(std::string url) { url_ = std::move(url); }
  void setWebViewCallBack(Callback callback) { webViewCallBack_ = std::move(callback); }

  void viewDidLoad() override;
  void loadUrl();
  void cancelBtnClick();
  void popAction() override { cancelBtnClick(); }
  bool shouldAutorotate() const override { return false; }
  int preferredInterfaceOrientationForPresentation() const override;

  std::shared_ptr<ui::WebView> webView();
  std::shared_ptr<ui::ActivityIndicatorView> avi();
  std::shared_ptr<QNWebProgressLayer> progressLayer();

  void decidePolicyForNavigationAction(ui::WebView& webView, const ui::NavigationAction& action,
                                       std::function<void(ui::NavigationActionPolicy)> decisionHandler) override;
  void didStartProvisionalNavigation(ui::WebView& webView) override;
  void didFinishNavigation(ui::WebView& webView) override;
  void didFailNavigation(ui::WebView& webView, const ui::WebError& error) override;
  void viewWillLayoutSubviews() override;

 private:
  bool isGFWXH5_ = false;
  std::string url_;
  Callback webViewCallBack_;
  std::shared_ptr<ui::WebView> webView_;
  std::shared_ptr<ui::ActivityIndicatorView> avi_;
  std::shared_ptr<QNWebProgressLayer> progressLayer_;
  ScopedObserver activeObserver_;
};

}  // namespace zentu
