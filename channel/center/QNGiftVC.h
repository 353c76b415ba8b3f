// QNGiftVC: the gift codes of the game ("Sdkdetail1/card"; the reply is the
// row array itself). Filter buttons tagged 10 (all), 11 (not claimed), 12
// (claimed) send "lx" = tag - 10; choosing another reloads. A claimed row
// shows "礼包码：<code>" and a "复制" button that puts the code on the
// pasteboard and, 0.1 s later, the toast "复制成功"; an unclaimed row shows
// "有效期至：<end_time>" and a "领取" button that claims it ("Card1/receive"):
// the reply's "b" is shown as a toast in every case and the list reloads
// when "a" is not 0; a transport failure shows "服务器错误". Rows are 120 points.
//
// Main-queue only; owned by its container.
#pragma once

#include <memory>
#include <vector>

#include "channel/ui/QNBaseVC.h"
#include "platform/Value.h"
#include "platform/ui/TableView.h"

namespace zentu {
namespace ui {
class Button;
}

class QNGiftVC : public QNBaseVC, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 120;
  static constexpr long kFirstFilterTag = 10;

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;

  void loadData();
  void selectFilter(long tag);
  void doGetOrCopy(std::size_t row);

  const std::vector<Value>& rows() const { return rows_; }
  std::shared_ptr<ui::TableView> tableView() const { return table_; }
  long selectedTag() const { return selectedTag_; }

  long numberOfRows(ui::TableView&, long) override { return static_cast<long>(rows_.size()); }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) override;
  double heightForRow(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }

 private:
  std::vector<Value> rows_;
  long selectedTag_ = kFirstFilterTag;
  std::vector<std::shared_ptr<ui::Button>> filters_;
  std::shared_ptr<ui::TableView> table_;
};

}  // namespace zentu
