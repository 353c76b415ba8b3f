// QNPingListVC: what the comment board (QNPingVC) and the reply page
// (QNPingTwoVC) share: a paged list (QNRefreshViewController, rows under the
// reply's "c" with "now_page" / "total_page", a first page counting only when
// "a" reads 1) whose rows are QNPingModel records, and the input bar at the
// bottom.
//
// Rows keep their records while the list keeps them, so a like stays on its
// row (and on the reply page's header, which shares the record) until a
// first page is loaded again, which shows the server's state.
//
// Posting: inputViewDidClickSendButton reads the bar's plainText, clears the
// bar and hands the text to doCommitWithText, which sends it (a comment, or a
// reply under commitPid()). Whatever the server answers, its "b" is shown as a
// toast on the screen; a transport failure shows "服务器错误". The list is not
// loaded again: a post shows once the player reloads.
//
// A list transport failure only ends the refresh. Main-queue only; request
// callbacks hold the screen weakly. Owned by its navigation controller (or
// its container page).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "channel/ui/QNInputView.h"
#include "channel/ui/QNRefreshViewController.h"

namespace zentu {

class QNPingCell;
struct QNPingModel;

class QNPingListVC : public QNRefreshViewController, public QNInputViewDelegate {
 public:
  // The record of a row (nullptr past the end).
  std::shared_ptr<QNPingModel> modelAt(std::size_t index);
  std::shared_ptr<QNInputView> inputView() const { return inputView_; }

  virtual void doCommitWithText(const std::string& text);
  void inputViewDidClickSendButton(QNInputView& inputView) override;
  void inputViewDidChangeHeight(QNInputView& inputView, double height) override;

  void viewWillAppear(bool animated) override;
  double heightForRow(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) override;

 protected:
  // The rows' identifier (registered by the screen) and a new row view.
  virtual const char* cellIdentifier() const = 0;
  virtual std::shared_ptr<QNPingCell> makeCell() const = 0;
  // The page request of the list (first page or next).
  virtual void requestPage(int pagecode, PageDone done) = 0;
  // The comment a post replies to; empty for a new comment.
  virtual std::string commitPid() const { return {}; }
  // Sets the shape and the page request; records are dropped when a first page comes in.
  void setUpList();
  void addInputView();
  // Places the input bar at the bottom, clear of the tab bar; answers its top.
  double layoutInputView();

 private:
  double bottomCover();
  std::vector<std::shared_ptr<QNPingModel>> models_;
  std::shared_ptr<QNInputView> inputView_;
};

}  // namespace zentu
