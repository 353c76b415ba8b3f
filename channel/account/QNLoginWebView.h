// QNLoginWebView: a web page inside the login card (the anti-addiction rules
// over the real-name form): a title, a back button that removes the page, and
// a "more" button that opens the address in the system browser, only when it
// is a URL with a scheme. Every navigation inside the page is allowed.
// Main-queue only.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace zentu {
namespace ui {
class Button;
class Label;
class WebView;
}  // namespace ui

class QNLoginWebView : public ui::View {
 public:
  static std::shared_ptr<QNLoginWebView> create(ui::Rect frame = {{0, 0}, {300, 310}});

  const std::string& name() const { return name_; }
  void setName(const std::string& name);
  const std::string& url() const { return url_; }
  void setUrl(const std::string& url);
  bool isShowMore() const { return isShowMore_; }
  void setIsShowMore(bool on);

  void goBack();
  void doMoreBtnClick();

  std::shared_ptr<ui::WebView> webView() const { return webView_; }
  std::shared_ptr<ui::Button> moreBtn() const { return moreBtn_; }
  std::shared_ptr<ui::Label> titleL() const { return titleL_; }

 private:
  void build();
  std::string name_, url_;
  bool isShowMore_ = true;
  std::shared_ptr<ui::WebView> webView_;
  std::shared_ptr<ui::Button> moreBtn_;
  std::shared_ptr<ui::Label> titleL_;
};

}  // namespace zentu
