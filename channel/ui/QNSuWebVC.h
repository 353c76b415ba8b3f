// QNSuWebVC: the web page screen of the agreements and the user-centre pages
// (task page, customer service, rules). Back (the 25 x 25 "QN_nav_back" button)
// goes back in the page's history first; with none it pops the screen when it
// was pushed (isShowSuperVc), else calls backBlock (the user centre's tabs). The
// title is `name`; the page at `url` loads through the platform's HTTP
// transport when the screen loads. With isShowMore a right-hand button
// ("qn_tab_webMore") opens `url` in the system browser. A link to "quenor://rw"
// inside a page is not followed: the box address (ShareVale iosWapBoxUrl) opens
// in the system browser instead.
//
// Built from the layout "QNSuTabBarVC" / "QNSuWebVC" (QNLayouts) or directly.
// Main-queue only; owned by its navigation controller.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "channel/ui/QNBaseVC.h"
#include "platform/ui/WebView.h"

namespace zentu {

class QNSuWebVC : public QNBaseVC, public ui::WebViewNavigationDelegate {
 public:
  static constexpr const char* kMoreImageName = "qn_tab_webMore";
  static constexpr const char* kBoxLinkMark = "quenor://rw";

  QNSuWebVC();
  static std::shared_ptr<QNSuWebVC> make(std::string name, std::string url);

  const std::string& name() const { return name_; }
  void setName(std::string name);
  const std::string& url() const { return url_; }
  void setUrl(std::string url) { url_ = std::move(url); }
  bool isShowSuperVc() const { return isShowSuperVc_; }
  void setIsShowSuperVc(bool on) { isShowSuperVc_ = on; }
  bool isShowMore() const { return isShowMore_; }
  void setIsShowMore(bool on) { isShowMore_ = on; }
  void setBackBlock(std::function<void()> block) { backBlock_ = std::move(block); }

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  // The back button.
  void popAction() override { goBack(); }
  void goBack();
  void goToSafari();

  std::shared_ptr<ui::WebView> webView() const { return webView_; }
  std::shared_ptr<ui::Button> moreBtn() const { return moreBtn_; }

  // ---- navigation delegate ----
  bool shouldStartLoad(ui::WebView& webView, const ui::URLRequest& request, ui::NavigationType type) override;
  void didStartProvisionalNavigation(ui::WebView& webView) override;
  void didFailNavigation(ui::WebView& webView, const ui::WebError& error) override;

 private:
  std::string name_;
  std::string url_;
  bool isShowSuperVc_ = false;
  bool isShowMore_ = false;
  std::function<void()> backBlock_;
  std::shared_ptr<ui::WebView> webView_;
  std::shared_ptr<ui::Button> moreBtn_;
};

}  // namespace zentu
