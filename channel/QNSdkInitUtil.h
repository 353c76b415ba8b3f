// QNSdkInitUtil: the channel layer's start-up, and the two flags that must
// outlive any single screen (the pay guard and the current login's failure
// callback).
//
// Start-up installs the shared URL cache, wires the screen rooms together
// (QNScreenLinks) and the image pipeline, and asks the channel server whether
// this build must be updated; when it must, the update view is shown and every
// login is refused until the next start.
//
// One instance per world (sharedInstance, created under a once-only guard).
// Main-queue only; its properties are not locked.
#pragma once

#include <memory>
#include <string>

#include "channel/ui/QNScreenLinks.h"

namespace zentu {

class QNUpdateView;

class QNSdkInitUtil {
 public:
  static QNSdkInitUtil& sharedInstance();

  // The download address of a newer build, as sent at start-up ("" when none).
  const std::string& updateUrl() const { return updateUrl_; }
  void setUpdateUrl(const std::string& url) { updateUrl_ = url; }
  // True while a pay screen opened by the facade is on screen.
  bool isPaying() const { return isPaying_; }
  void setIsPaying(bool paying) { isPaying_ = paying; }
  // The failure callback of the login in progress (set after a successful login).
  const QNFailedBlock& FailedBlock() const { return FailedBlock_; }
  void setFailedBlock(QNFailedBlock block) { FailedBlock_ = std::move(block); }

  // Start-up: URL cache, screen links, image loading, then the update check.
  void initDidFinishLaunchingWithOptions();
  // Shows the update view centred on the top visible window (dropped when there is none).
  void showAlterView();
  // Whether updateUrl holds an address (an update is pending).
  bool updatePending() const;

  // Fills QNScreenLinks with the functions of every screen room (idempotent).
  static void wireScreenLinks();

  QNSdkInitUtil();

 private:
  std::string updateUrl_;
  bool isPaying_ = false;
  QNFailedBlock FailedBlock_;
  std::weak_ptr<QNUpdateView> updateView_;
};

}  // namespace zentu
