/*
 * Drives the reply page. Once the view loads it builds the comment header and applies the head
 * model to it. It gives the shared list logic of QNPingListVC the reply request, the reply cell
 * type and the comment's Id as the parent of new posts. setHeadModel may run before or after
 * viewDidLoad; the model is kept either way and reaches the header once the header exists.
 */
#include "channel/center/QNPingTwoVC.h"

#include "channel/center/QNPingModel.h"
#include "channel/center/QNPingTwoCell.h"
#include "channel/center/QNPingTwoHead.h"
#include "channel/core/QNCenterAPI.h"

namespace zentu {

// A model set before load is only stored, and viewDidLoad calls this again to apply it. A null
// model leaves the header as it was. After resizing, the header is set on the table again so the
// table takes the new height.
void QNPingTwoVC::setHeadModel(std::shared_ptr<QNPingModel> model) {
  headModel_ = std::move(model);
  if (headView_ && headModel_) {
    headView_->setModel(headModel_);
    ui::Rect f = headView_->frame();
    f.size.height = headModel_->headH();
    headView_->setFrame(f);
    tableView()->setTableHeaderView(headView_);
  }
}

void QNPingTwoVC::viewDidLoad() {
  QNPingListVC::viewDidLoad();
  setNavTitle("评论");
  tableView()->registerClass<QNPingTwoCell>(cellIdentifier());
  // The height is 0 when no model has been set yet.
  headView_ = QNPingTwoHead::make(ui::Rect(0, 0, view()->width(), headModel_ ? headModel_->headH() : 0));
  headView_->setMyVC(shared_from_this());
  setHeadModel(headModel_);
  setUpList();
  tableViewDidTriggerHeaderRefresh();
  addInputView();
}

void QNPingTwoVC::viewWillLayoutSubviews() {
  QNPingListVC::viewWillLayoutSubviews();
  const double top = contentTop();
  const double inputTop = layoutInputView();
  tableView()->setFrame(ui::Rect(0, top, view()->width(), std::max(0.0, inputTop - top)));
  // "No replies" shows under the comment, not over it.
  const double headH = headView_ ? headView_->height() : 0;
  emptyView()->setCenter(ui::Point{view()->width() / 2, top + headH + emptyView()->height() / 2 + 16});
}

void QNPingTwoVC::requestPage(int pagecode, PageDone done) {
  // Without a head model the request goes out with an empty comment Id.
  QNCenterAPI::commentReplies(headModel_ ? headModel_->Id : std::string(), pagecode, std::move(done));
}

std::string QNPingTwoVC::commitPid() const { return headModel_ ? headModel_->Id : std::string(); }

std::shared_ptr<QNPingCell> QNPingTwoVC::makeCell() const { return std::make_shared<QNPingTwoCell>(); }

}  // namespace zentu
