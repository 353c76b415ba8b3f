/*
 * Builds a square card: initUI adds a centred title label, a back button and a web view below
 * them, keeping only weak references to the label and the web view. setName and setUrl always
 * store their value but show it only while that view still exists, and goBack removes the card.
 */
#include "host/ZentuAgreementView.h"

#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"

namespace zentu {

ZentuAgreementView::ZentuAgreementView(ui::Rect frame) : ZentuBaseView(frame) { setCardSize(kCardSide); }

void ZentuAgreementView::initUI() {
  auto card = subContentView();
  auto title = addLabel(*card, ui::Rect(0, 0, 300, 40), "协议", ui::Font::systemWithWeight(20, ui::FontWeight::Medium));
  title->setTextAlignment(ui::TextAlignment::Center);
  titleL_ = title;
  addButton(*card, ui::Rect(0, 0, 40, 40), "返回", ui::Font::system(13), &ZentuAgreementView::goBack);
  auto web = std::make_shared<ui::WebView>(ui::Rect(0, 50, 300, 250));
  card->addSubview(web);
  webView_ = web;
}

void ZentuAgreementView::setName(const std::string& name) {
  name_ = name;
  if (auto t = titleL()) t->setText(name);
}

void ZentuAgreementView::setUrl(const std::string& url) {
  url_ = url;
  if (auto web = webView()) web->loadRequest(ui::URLRequest::withURL(url));
}

void ZentuAgreementView::goBack() { removeFromSuperview(); }

}  // namespace zentu
