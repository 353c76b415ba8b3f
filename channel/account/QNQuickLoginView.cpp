/*
 * Builds the one-tap login page. A tap opens the box app's push address when the system reports
 * that it can be opened; otherwise it opens the download page with the channel id appended.
 */
#include "channel/account/QNQuickLoginView.h"

#include "channel/account/QNAccountKit.h"
#include "channel/core/QNServerConfig.h"
#include "channel/core/ShareVale.h"
#include "platform/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace zentu {

std::shared_ptr<QNQuickLoginView> QNQuickLoginView::create() {
  auto view = std::make_shared<QNQuickLoginView>();
  view->build();
  return view;
}

void QNQuickLoginView::build() {
  setFrame({{0, 0}, {300, 270}});
  setBackgroundColor(ui::Color::white(1));
  auto note = QNMakeLabel({{30, 60}, {240, 40}}, "已安装游戏盒子？一键登录，无需输入密码", 13);
  note->setNumberOfLines(2);
  note->setTextAlignment(ui::TextAlignment::Center);
  addSubview(note);
  button_ = QNMakeButton({{30, 140}, {240, 40}}, "盒子一键登录");
  // The tap closure holds the view weakly, so the button does not keep the view alive; a tap that
  // arrives after the view is gone does nothing.
  std::weak_ptr<QNQuickLoginView> weak = std::static_pointer_cast<QNQuickLoginView>(shared_from_this());
  QNOnTap(button_, [weak] {
    if (auto self = weak.lock()) self->doBtnClick();
  });
  addSubview(button_);
}

void QNQuickLoginView::doBtnClick() {
  auto& sv = ShareVale::sharedInstance();
  const std::string push = std::string(GameBoxPushURL) + "quickLogin&" + sv.gameID().value_or("");
  auto& app = Application::shared();
  if (app.canOpenURL(push)) {
    app.openURL(push);
    return;
  }
  app.openURL(GameBoxDownloadURL() + "?ag=" + sv.chanelid().value_or(""));
}

}  // namespace zentu
