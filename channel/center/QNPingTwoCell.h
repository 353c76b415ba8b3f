// QNPingTwoCell: a reply on the reply page (row identifier "QNPingTwoCell"):
// the reply's QNPingRow, its like count shown without a like button. myVC is
// the reply page, on whose navigation the title-level page opens.
// Main-queue only.
#pragma once

#include <string>

#include "channel/center/QNPingCell.h"

namespace zentu {

class QNPingTwoCell : public QNPingCell {
 public:
  explicit QNPingTwoCell(std::string reuseIdentifier = "QNPingTwoCell") : QNPingCell(std::move(reuseIdentifier), false) {}
};

}  // namespace zentu
