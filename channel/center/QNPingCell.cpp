/*
 * Wraps one Row-style QNPingRow as a table cell; the row fills the content view on every layout.
 */
#include "channel/center/QNPingCell.h"

namespace zentu {

QNPingCell::QNPingCell(std::string reuseIdentifier, bool likes)
    : ui::TableViewCell(std::move(reuseIdentifier)), row_(QNPingRow::make(QNPingRow::Style::Row, likes)) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  contentView()->addSubview(row_);
}

void QNPingCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  row_->setFrame(contentView()->bounds());
}

}  // namespace zentu
