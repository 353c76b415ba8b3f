/*
 * Runs the message list on QNRefreshViewController: the page request wraps QNCenterAPI::messages
 * and reshapes each reply with listReply, the cell builder draws rows through QNUserMsgModel, and
 * a tap pushes the message page and, for an unread row, marks it read on the server and updates
 * the stored row.
 */
#include "channel/center/QNUserMsgVC.h"

#include "channel/core/QNBaseResponse.h"
#include "channel/core/QNCenterAPI.h"
#include "channel/core/QNRequest.h"
#include "channel/ui/QNSuWebVC.h"
#include "common/ValueHelpers.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace zentu {

QNUserMsgModel QNUserMsgModel::responseWithDic(const Value& dic) {
  QNUserMsgModel m;
  m.msgId = normalized(dic, "id");
  // The read callback stores "1" here, which valueBool must read as true for the row to draw as
  // read.
  m.status = valueBool(dic, "status");
  QNMapText(m, dic,
            {{"title", &QNUserMsgModel::title},
             {"content", &QNUserMsgModel::content},
             {"addtime", &QNUserMsgModel::addtime},
             {"url", &QNUserMsgModel::url}});
  return m;
}

Value QNUserMsgVC::listReply(const Value& reply) {
  Value out = Value::object();
  out["a"] = valueInt(reply, "a");
  out["b"] = normalized(reply, "b");
  const Value* rows = find(reply, "c");
  // Example: {"a":1,"b":"","c":[r1,r2],"nowpage":2,"allnum":5} becomes
  // {"a":1,"b":"","c":{"lists":[r1,r2],"now_page":2,"total_page":5}}; a "c" that is missing or not
  // an array gives an empty list.
  out["c"] = Value{{"lists", rows && rows->is_array() ? *rows : Value::array()},
                   {"now_page", valueInt(reply, "nowpage")},
                   {"total_page", valueInt(reply, "allnum")}};
  return out;
}

void QNUserMsgVC::viewDidLoad() {
  QNRefreshViewController::viewDidLoad();
  setNavTitle("消息中心");
  setReplyShape(ReplyShape::ListsInData);
  setPageRequest([](int pagecode, PageDone done) {
    QNCenterAPI::messages(pagecode, [done](std::optional<Value> reply) {
      // A failed request passes nullopt on unchanged.
      done(reply ? std::optional<Value>(listReply(*reply)) : std::nullopt);
    });
  });
  setCellBuilder([](ui::TableView&, const Value& row, const ui::IndexPath&) {
    const QNUserMsgModel m = QNUserMsgModel::responseWithDic(row);
    auto cell = std::make_shared<ui::TableViewCell>("QNUserMsgRow");
    cell->textLabel()->setText(m.title);
    cell->textLabel()->setTextColor(ui::Color::hex(m.status ? "#999999" : "#333333"));
    cell->detailTextLabel()->setText(m.addtime);
    auto dot = std::make_shared<ui::View>(ui::Rect(4, (kRowHeight - 8) / 2, 8, 8));
    dot->setBackgroundColor(ui::Color::hex("#FF3B30"));
    dot->setCornerRadius(4);
    // Read rows have grey titles and a hidden red dot; every cell is made new, so no dot carries
    // over.
    dot->setHidden(m.status);
    cell->contentView()->addSubview(dot);
    return cell;
  });
  tableViewDidTriggerHeaderRefresh();
}

void QNUserMsgVC::didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  const auto index = static_cast<std::size_t>(indexPath.row);
  // A tap past the rows does nothing.
  if (index >= dataSource().size()) return;
  const QNUserMsgModel m = QNUserMsgModel::responseWithDic(dataSource()[index]);
  auto web = QNSuWebVC::make(m.title, m.url);
  web->setIsShowSuperVc(true);
  if (auto* nav = navigationController()) nav->pushViewController(web, true);
  (void)table;
  // The page is pushed before the mark, so a read row opens without any request.
  if (m.status) return;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  const std::string msgId = m.msgId;
  QNCenterAPI::readMessage(msgId, [weak, msgId](std::optional<Value> reply) {
    auto self = std::static_pointer_cast<QNUserMsgVC>(weak.lock());
    if (!self || QNStatus(reply, "a") != 1) return;
    auto& rows = self->dataSource();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // The row is found again by id, since the list may have reloaded while the request ran; a
      // missing id only skips the redraw, and refreshBlock still runs.
      if (normalized(rows[i], "id") != msgId) continue;
      rows[i]["status"] = "1";
      self->tableView()->reloadRows({ui::IndexPath::forRow(static_cast<long>(i))}, ui::TableViewRowAnimation::None);
      break;
    }
    if (self->refreshBlock_) self->refreshBlock_();
  });
}

}  // namespace zentu
