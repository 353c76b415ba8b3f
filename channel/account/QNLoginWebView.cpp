/*
 * Builds the in-card web page: a top bar with a back button, a centred title and a "更多" button,
 * above a web view that fills the rest. create sets the frame before build because build lays
 * everything out from bounds. setName, setUrl and setIsShowMore store the value and push it into
 * the widgets, so they need build to have run first. Both button handlers hold the page weakly.
 */
#include "channel/account/QNLoginWebView.h"

#include "channel/account/QNAccountKit.h"
#include "common/StringUtils.h"
#include "platform/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"

namespace zentu {

std::shared_ptr<QNLoginWebView> QNLoginWebView::create(ui::Rect frame) {
  auto view = std::make_shared<QNLoginWebView>();
  view->setFrame(frame);
  view->build();
  return view;
}

void QNLoginWebView::build() {
  // With the default 300x310 frame, the title is 188 wide, "更多" sits at x=244 and the web view
  // gets 300x266 under the 44-point bar.
  const double w = bounds().size.width, h = bounds().size.height;
  setBackgroundColor(ui::Color::white(1));
  auto back = QNMakeTextButton({{6, 6}, {50, 32}}, "返回", 14);
  titleL_ = QNMakeLabel({{56, 6}, {w - 112, 32}}, "", 16);
  titleL_->setTextAlignment(ui::TextAlignment::Center);
  moreBtn_ = QNMakeTextButton({{w - 56, 6}, {50, 32}}, "更多", 14);
  webView_ = std::make_shared<ui::WebView>(ui::Rect{{0, 44}, {w, h - 44}});
  webView_->setOpaque(false);
  for (auto& v : std::initializer_list<std::shared_ptr<ui::View>>{back, titleL_, moreBtn_, webView_}) addSubview(v);
  // shared_from_this needs the page to be owned by a shared_ptr already, which create guarantees.
  std::weak_ptr<QNLoginWebView> weak = std::static_pointer_cast<QNLoginWebView>(shared_from_this());
  QNOnTap(back, [weak] {
    if (auto self = weak.lock()) self->goBack();
  });
  QNOnTap(moreBtn_, [weak] {
    if (auto self = weak.lock()) self->doMoreBtnClick();
  });
}

void QNLoginWebView::setName(const std::string& name) {
  name_ = name;
  titleL_->setText(name);
}

void QNLoginWebView::setUrl(const std::string& url) {
  url_ = url;
  // Each call starts a new load right away.
  webView_->loadRequest(ui::URLRequest::withURL(url));
}

void QNLoginWebView::setIsShowMore(bool on) {
  isShowMore_ = on;
  moreBtn_->setHidden(!on);
}

// Back only detaches the page; the object lives on while anything else still holds it.
void QNLoginWebView::goBack() { removeFromSuperview(); }

void QNLoginWebView::doMoreBtnClick() {
  // Anything isURL rejects makes the tap do nothing.
  if (isURL(url_)) Application::shared().openURL(url_);
}

}  // namespace zentu
