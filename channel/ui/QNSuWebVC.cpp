/*
 * Implements a web page screen. make sets its title and address. viewDidLoad applies the title
 * and, when isShowMore is on, adds a button that opens the address outside the app. It then
 * creates the web view, makes this screen its navigation delegate and starts loading url_. Layout
 * fits the web view below contentTop. goBack tries page history first, then popping the screen,
 * then the back block. shouldStartLoad cancels links that carry the box mark. isShowMore and the
 * address are read once, at view load, so they must be set before the view appears.
 */
#include "channel/ui/QNSuWebVC.h"

#include "channel/core/ShareVale.h"
#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"

namespace zentu {

QNSuWebVC::QNSuWebVC() = default;

std::shared_ptr<QNSuWebVC> QNSuWebVC::make(std::string name, std::string url) {
  auto vc = std::make_shared<QNSuWebVC>();
  vc->setName(std::move(name));
  vc->setUrl(std::move(url));
  return vc;
}

void QNSuWebVC::setName(std::string name) {
  name_ = std::move(name);
  // Before the view loads, viewDidLoad applies name_, so setName works either before or after
  // loading.
  if (isViewLoaded()) navigationItem().setTitle(name_);
}

void QNSuWebVC::viewDidLoad() {
  QNBaseVC::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  navigationItem().setTitle(name_);
  // isShowMore_ is read only here, so turning it on after the view has loaded adds no button.
  if (isShowMore_) {
    // The closure holds the screen weakly, so the button, which the screen owns, does not keep the
    // screen alive. The cast recovers QNSuWebVC from the base-class pointer.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    moreBtn_ = barButton(kMoreImageName, [weak] {
      if (auto self = std::dynamic_pointer_cast<QNSuWebVC>(weak.lock())) self->goToSafari();
    });
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(moreBtn_));
  }
  webView_ = std::make_shared<ui::WebView>(view()->bounds());
  // The delegate shares the screen's lifetime (held weakly by the web view).
  if (auto owner = weak_from_this().lock())
    webView_->setNavigationDelegate(std::shared_ptr<ui::WebViewNavigationDelegate>(owner, this));
  view()->addSubview(webView_);
  // The request uses url_ as it stands now; a later setUrl does not reload the page.
  webView_->loadRequest(ui::URLRequest::withURL(url_));
}

void QNSuWebVC::viewWillLayoutSubviews() {
  // Layout can run before viewDidLoad has created the web view.
  if (!webView_) return;
  auto v = view();
  double top = contentTop();
  // Height is clamped at zero, so for a view 100 high with top 120 the frame is empty rather than
  // negative.
  webView_->setFrame(ui::Rect(0, top, v->width(), std::max(0.0, v->height() - top)));
}

void QNSuWebVC::goBack() {
  if (webView_ && webView_->canGoBack()) {
    webView_->goBack();
    return;
  }
  // The order is page history, then pop when pushed, then backBlock_; with none of these, back
  // does nothing.
  if (isShowSuperVc_) {
    if (auto* nav = navigationController()) nav->popViewController(true);
    return;
  }
  if (backBlock_) backBlock_();
}

void QNSuWebVC::goToSafari() { Application::shared().openURL(url_); }

bool QNSuWebVC::shouldStartLoad(ui::WebView&, const ui::URLRequest& request, ui::NavigationType) {
  // Any request whose address contains the mark anywhere is cancelled. The box address opens only
  // when it is present and not empty.
  if (request.url.find(kBoxLinkMark) == std::string::npos) return true;
  auto box = ShareVale::sharedInstance().iosWapBoxUrl();
  if (box && !box->empty()) Application::shared().openURL(*box);
  return false;
}

void QNSuWebVC::didStartProvisionalNavigation(ui::WebView&) { logLine("开始加载"); }

void QNSuWebVC::didFailNavigation(ui::WebView&, const ui::WebError& error) {
  // The address may carry a sign: only the error code goes to the log.
  logLine("加载失败 " + std::to_string(error.code));
}

}  // namespace zentu
