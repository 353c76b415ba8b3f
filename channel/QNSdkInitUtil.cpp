/*
 * Runs the channel layer's start-up for one world: it installs the shared URL cache, wires the
 * screen links and the image pipeline, then asks the server for build info. The reply's "url"
 * becomes the update address. When that address passes isURL, the update view goes on the top
 * window and logins are refused.
 */
#include "channel/QNSdkInitUtil.h"

#include "channel/account/QNUpdateView.h"
#include "channel/core/QNPayAPI.h"
#include "channel/ui/PyxWindowManager.h"
#include "common/BoundedText.h"
#include "common/StringUtils.h"
#include "common/URLCache.h"
#include "common/ValueHelpers.h"
#include "common/image/ImagePipeline.h"
#include "platform/Log.h"
#include "platform/Singleton.h"
#include "platform/ui/App.h"
#include "platform/ui/Window.h"

namespace zentu {

QNSdkInitUtil::QNSdkInitUtil() = default;

QNSdkInitUtil& QNSdkInitUtil::sharedInstance() { return Singleton<QNSdkInitUtil>::instance(); }

bool QNSdkInitUtil::updatePending() const { return isURL(updateUrl_); }

void QNSdkInitUtil::initDidFinishLaunchingWithOptions() {
  URLCache::installShared(4194304, 33554432, "nsurlcache");
  wireScreenLinks();
  ImagePipeline::install();
  QNPayAPI::doGetSdkInfo(
      [](const Value& data) {
        auto& self = sharedInstance();
        self.setUpdateUrl(normalized(data, "url"));
        if (self.updatePending()) self.showAlterView();
      },
      [](const std::string& message) { logLine("errorStr = " + boundedText(message)); });
}

void QNSdkInitUtil::showAlterView() {
  auto window = PyxWindowManager::topVisibleWindow();
  if (!window) return;
  // One prompt at a time: a second request brings the shown one to the front.
  if (auto shown = updateView_.lock(); shown && shown->superview()) {
    shown->superview()->bringSubviewToFront(shown);
    return;
  }
  auto view = QNUpdateView::create(updateUrl_);
  ui::Rect screen = ui::Screen::bounds();
  view->setCenter({screen.size.width * 0.5, screen.size.height * 0.5});
  window->addSubview(view);
  updateView_ = view;
}

}  // namespace zentu
