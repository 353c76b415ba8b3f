// QNUserMsgVC: the message centre ("消息中心"), pushed by the home page. A
// paged list of the player's messages ("Mynews/listnews"; the reply keeps its
// rows in "c" and its page numbers in "nowpage" and "allnum"). Tapping a row
// opens its page in a pushed QNSuWebVC; an unread row is also marked read
// ("Mynews/news"): on success it shows as read and refreshBlock runs once
// (the home page lowers its unread badge). Reading a read row sends nothing;
// a failed mark is ignored.
//
// Main-queue only; owned by its navigation controller.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "channel/ui/QNRefreshViewController.h"

namespace zentu {

// A message row: every key by its name, except msgId <- "id"; status is true when read.
struct QNUserMsgModel {
  std::string msgId;
  bool status = false;
  std::string title, content, addtime, url;
  static QNUserMsgModel responseWithDic(const Value& dic);
};

class QNUserMsgVC : public QNRefreshViewController {
 public:
  static constexpr double kRowHeight = 64;

  void setRefreshBlock(std::function<void()> block) { refreshBlock_ = std::move(block); }

  void viewDidLoad() override;
  double heightForRow(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) override;

  // The reply of the server in the list's own shape: "c" rows, "nowpage", "allnum" to "lists", "now_page", "total_page".
  static Value listReply(const Value& reply);

 private:
  std::function<void()> refreshBlock_;
};

}  // namespace zentu
