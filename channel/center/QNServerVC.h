// QNServerVC: the server openings of the game ("Server/lists2", "gid",
// "pagecode"), a paged list with "lists", "now_page", "total_page" at the top
// level. A first page with "auto" true puts the note on dynamic openings above
// the rows; "auto" false removes it. Rows show "servername", "<day> <hour>"
// and "已开服", or "未开服" highlighted.
//
// Main-queue only; owned by its container.
#pragma once

#include "channel/ui/QNRefreshViewController.h"

namespace zentu {

class QNServerVC : public QNRefreshViewController {
 public:
  static constexpr const char* kAutoTitle = "开服说明：动态开服";
  static constexpr const char* kAutoText = "动态开服即上一区服玩家人数达到要求后自动开启下一区服，请以游戏内具体区服为准";

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  void setAutoHeader(bool on);
};

}  // namespace zentu
