// QNPingCell: a comment on the board (row identifier "QNPingCell"): the
// comment's QNPingRow with likes on (QNPingTwoCell, a reply, shows it with
// likes off). setModel fills it; myVC is the screen, on whose navigation the
// title-level page opens. Main-queue only.
#pragma once

#include <memory>
#include <string>

#include "channel/center/QNPingRow.h"
#include "platform/ui/TableView.h"

namespace zentu {

class QNPingCell : public ui::TableViewCell {
 public:
  explicit QNPingCell(std::string reuseIdentifier = "QNPingCell", bool likes = true);

  void setModel(std::shared_ptr<QNPingModel> model) { row_->setModel(std::move(model)); }
  const std::shared_ptr<QNPingModel>& model() const { return row_->model(); }
  void setMyVC(const std::shared_ptr<ui::ViewController>& vc) { row_->setMyVC(vc); }
  std::shared_ptr<ui::ViewController> myVC() const { return row_->myVC(); }
  void doGoodBtnClick() { row_->doGoodBtnClick(); }
  void goToWebVc() { row_->goToWebVc(); }
  const std::shared_ptr<QNPingRow>& row() const { return row_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<QNPingRow> row_;
};

}  // namespace zentu
