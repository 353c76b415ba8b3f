// QNPingTwoVC: the reply page of one comment, pushed from the board with the
// comment's record (headModel). Title "评论"; the table's header is the
// comment itself (QNPingTwoHead, headModel's headH high, likes on), under it
// the replies ("Sdkcomments/listscomments" with "comments_id" = the comment's
// Id), loaded at once and paged by pulling up (no pull-down refresh). Replies
// are posted through the input bar with "pid" = the comment's Id (see
// QNPingListVC).
//
// Main-queue only; owned by its navigation controller.
#pragma once

#include <memory>

#include "channel/center/QNPingListVC.h"

namespace zentu {

class QNPingTwoHead;

class QNPingTwoVC : public QNPingListVC {
 public:
  void setHeadModel(std::shared_ptr<QNPingModel> model);
  const std::shared_ptr<QNPingModel>& headModel() const { return headModel_; }
  std::shared_ptr<QNPingTwoHead> headView() const { return headView_; }

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;

 protected:
  void requestPage(int pagecode, PageDone done) override;
  const char* cellIdentifier() const override { return "QNPingTwoCell"; }
  std::shared_ptr<QNPingCell> makeCell() const override;
  std::string commitPid() const override;

 private:
  std::shared_ptr<QNPingModel> headModel_;
  std::shared_ptr<QNPingTwoHead> headView_;
};

}  // namespace zentu
