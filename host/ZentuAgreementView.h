// ZentuAgreementView: a 300 x 300 card showing a web page (the user agreement
// or the privacy policy) with its name as the title and a back button that
// removes the view. Main-queue only.
#pragma once

#include <memory>
#include <string>

#include "host/ZentuBaseView.h"

namespace zentu {
namespace ui {
class WebView;
}

class ZentuAgreementView : public ZentuBaseView {
 public:
  static constexpr double kCardSide = 300;

  static std::shared_ptr<ZentuAgreementView> create(ui::Rect frame) {
    return ZentuBaseView::create<ZentuAgreementView>(frame);
  }

  std::shared_ptr<ui::Label> titleL() const { return titleL_.lock(); }
  std::shared_ptr<ui::WebView> webView() const { return webView_.lock(); }
  const std::string& name() const { return name_; }
  // Puts the name into the title.
  void setName(const std::string& name);
  const std::string& url() const { return url_; }
  // Loads the address in the web view.
  void setUrl(const std::string& url);
  void goBack();

  explicit ZentuAgreementView(ui::Rect frame);

 protected:
  void initSubContentViews() override { initUI(); }

 private:
  void initUI();

  std::weak_ptr<ui::Label> titleL_;
  std::weak_ptr<ui::WebView> webView_;
  std::string name_;
  std::string url_;
};

}  // namespace zentu
