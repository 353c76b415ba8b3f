/*
 * Drives the comment board and reply page on top of QNRefreshViewController. Rows arrive as raw
 * values in dataSource(), and modelAt turns each into a QNPingModel on demand, caching it in
 * models_ by index. setUpList wraps the subclass's requestPage so a first page whose "a" reads 1
 * drops every cached record before the base class takes the reply. The input bar is laid out above
 * whatever part of the tab bar covers the view, and its send button posts through
 * QNCenterAPI::commitComment.
 */
#include "channel/center/QNPingListVC.h"

#include <algorithm>

#include "channel/center/QNPingCell.h"
#include "channel/center/QNPingModel.h"
#include "channel/core/QNCenterAPI.h"
#include "channel/core/QNRequest.h"
#include "channel/ui/PyxMessage.h"
#include "common/ValueHelpers.h"
#include "platform/ui/TabBarController.h"

namespace zentu {

std::shared_ptr<QNPingModel> QNPingListVC::modelAt(std::size_t index) {
  const auto& rows = dataSource();
  if (index >= rows.size()) return nullptr;
  // models_ grows to match the rows but never shrinks here.
  if (models_.size() < rows.size()) models_.resize(rows.size());
  auto& model = models_[index];
  // A row the list replaced since (a first page) gets a record of its own.
  if (!model || model->Id != normalized(rows[index], "id")) model = QNPingModel::responseWithDic(rows[index]);
  return model;
}

double QNPingListVC::heightForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto model = modelAt(static_cast<std::size_t>(indexPath.row));
  // Height comes from the record, so the first height query already builds it; a row past the end
  // measures 0.
  return model ? QNPingRow::heightFor(QNPingRow::Style::Row, *model, table.width()) : 0;
}

std::shared_ptr<ui::TableViewCell> QNPingListVC::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  // A dequeued cell of another class casts to null, and a new one is made instead.
  auto cell = std::dynamic_pointer_cast<QNPingCell>(table.dequeueReusableCell(cellIdentifier(), indexPath));
  if (!cell) cell = makeCell();
  // The cell gets the screen for its navigation again on each reuse.
  cell->setMyVC(shared_from_this());
  cell->setModel(modelAt(static_cast<std::size_t>(indexPath.row)));
  return cell;
}

void QNPingListVC::setUpList() {
  setReplyShape(ReplyShape::ListsInData);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  setPageRequest([weak](int pagecode, PageDone done) {
    auto self = std::static_pointer_cast<QNPingListVC>(weak.lock());
    if (!self) return;
    self->requestPage(pagecode, [weak, pagecode, done](std::optional<Value> reply) {
      auto me = std::static_pointer_cast<QNPingListVC>(weak.lock());
      // Records are cleared only for page 1 with "a" = 1, and before done runs, so the base
      // class's reload builds fresh ones; a failed first page keeps them.
      if (me && pagecode == 1 && QNStatus(reply, "a") == 1) me->models_.clear();
      done(std::move(reply));
    });
  });
}

void QNPingListVC::addInputView() {
  inputView_ = QNInputView::make(ui::Rect(0, 0, view()->width(), 50));
  // If the controller is not held by a shared_ptr, the lock fails and the bar gets a null
  // delegate.
  auto self = std::dynamic_pointer_cast<QNInputViewDelegate>(weak_from_this().lock());
  inputView_->setDelegate(self);
  view()->addSubview(inputView_);
}

// Gives the points at the bottom of the view that the tab bar hides: 0 with no bar or a hidden
// one, and the bar's standard height when either view is off-window. Otherwise it gives the
// overlap in window coordinates, clamped to the view's height; e.g. a view bottom at 800 and a bar
// top at 751 give 49.
double QNPingListVC::bottomCover() {
  auto* tabs = tabBarController();
  if (!tabs) return 0;
  auto bar = tabs->tabBar();
  if (!bar || bar->isHidden()) return 0;
  if (!bar->window() || !view()->window()) return ui::TabBar::kHeight;
  const double barTop = bar->convertToWindow(ui::Point{0, 0}).y;
  const double bottom = view()->convertToWindow(ui::Point{0, view()->height()}).y;
  return std::clamp(bottom - barTop, 0.0, view()->height());
}

double QNPingListVC::layoutInputView() {
  auto v = view();
  // Without a bar the answer is the usable bottom, so callers can size the list either way.
  if (!inputView_) return v->height() - bottomCover();
  const double height = inputView_->heightThatFits();
  // The bar sits just above the covered strip and never above the view's top.
  const double top = std::max(0.0, v->height() - bottomCover() - height);
  inputView_->setFrame(ui::Rect(0, top, v->width(), height));
  return top;
}

void QNPingListVC::inputViewDidClickSendButton(QNInputView& inputView) {
  const std::string text = inputView.plainText();
  // The bar is cleared at once, before the server answers.
  inputView.clearText();
  doCommitWithText(text);
}

// A height change reruns the layout through the virtual viewWillLayoutSubviews, so the subclass
// places the bar again.
void QNPingListVC::inputViewDidChangeHeight(QNInputView&, double) { viewWillLayoutSubviews(); }

void QNPingListVC::doCommitWithText(const std::string& text) {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  QNCenterAPI::commitComment(text, commitPid(), [weak](std::optional<Value> reply) {
    auto self = weak.lock();
    if (!self) return;
    // The toast goes over the screen's own view.
    PyxMessage::showMessage(reply ? QNText(reply, "b") : std::string(kQNServerError), self->view());
  });
}

void QNPingListVC::viewWillAppear(bool animated) {
  QNRefreshViewController::viewWillAppear(animated);
  // A like given on a page pushed from here shows on its row.
  if (!models_.empty()) tableView()->reloadData();
}

}  // namespace zentu
