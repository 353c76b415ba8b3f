/*
 * Sets up the server-openings list on the shared refresh controller. The page request wraps the
 * servers call, so a successful first page can show or remove the dynamic-opening note before the
 * reply goes on to the list logic. The cell builder turns each row into name, time and open
 * status. Layout acts only when the page sits inside a parent.
 */
#include "channel/center/QNServerVC.h"

#include "channel/core/QNCenterAPI.h"
#include "common/ValueHelpers.h"
#include "platform/ui/Label.h"

namespace zentu {

void QNServerVC::viewDidLoad() {
  QNRefreshViewController::viewDidLoad();
  hiddenLeftBtn();
  // Rows are read from "lists" at the reply's top level, the way this endpoint returns them.
  setReplyShape(ReplyShape::ListsAtTop);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  setPageRequest([weak](int pagecode, PageDone done) {
    // pagecode is captured so only page 1 touches the header, and later pages keep whatever page 1
    // set. A failed reply passes on as nullopt without touching the header.
    QNCenterAPI::servers(pagecode, [weak, pagecode, done](std::optional<Value> reply) {
      auto self = std::static_pointer_cast<QNServerVC>(weak.lock());
      if (self && reply && pagecode == 1) self->setAutoHeader(valueBool(*reply, "auto"));
      // The reply goes on to the list in every case, after the header is settled.
      done(std::move(reply));
    });
  });
  setCellBuilder([](ui::TableView& table, const Value& row, const ui::IndexPath&) {
    // A fresh cell is made for each row, so the time label added below is never stacked twice on
    // one cell.
    auto cell = std::make_shared<ui::TableViewCell>("QNServerRow");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->textLabel()->setText(normalized(row, "servername"));
    // A true status shows "已开服" in grey; false shows "未开服" in the accent colour.
    const bool open = valueBool(row, "status");
    cell->detailTextLabel()->setText(open ? "已开服" : "未开服");
    cell->detailTextLabel()->setTextColor(ui::Color::hex(open ? "#999999" : "#6137E7"));
    // The time label starts at 42% of the table width; on a 375-point table that is x 157.5,
    // 131.25 wide.
    auto when = std::make_shared<ui::Label>(ui::Rect(table.width() * 0.42, 0, table.width() * 0.35, 44));
    when->setText(normalized(row, "day") + " " + normalized(row, "hour"));
    when->setFont(ui::Font::system(13));
    when->setTextColor(ui::Color::hex("#666666"));
    cell->contentView()->addSubview(when);
    return cell;
  });
  tableViewDidTriggerHeaderRefresh();
}

void QNServerVC::viewWillLayoutSubviews() {
  QNRefreshViewController::viewWillLayoutSubviews();
  // Without a parent the base layout stands unchanged.
  if (!parentViewController()) return;
  // Inside a container page the container's bar is above the page.
  auto v = view();
  tableView()->setFrame(v->bounds());
  emptyView()->setCenter(ui::Point{v->width() / 2, v->height() * 0.4});
}

void QNServerVC::setAutoHeader(bool on) {
  auto table = tableView();
  if (!on) {
    table->setTableHeaderView(nullptr);
    return;
  }
  // Falls back to the view's width when the table has not been laid out yet and reports 0.
  const double width = table->width() > 0 ? table->width() : view()->width();
  // The header is 64 points high: the title runs from 6 to 26, then two lines of note from 26 to
  // 60.
  auto header = std::make_shared<ui::View>(ui::Rect(0, 0, width, 64));
  header->setBackgroundColor(ui::Color::hex("#F5F5F5"));
  auto title = std::make_shared<ui::Label>(ui::Rect(16, 6, width - 32, 20));
  title->setText(kAutoTitle);
  title->setFont(ui::Font::boldSystem(14));
  header->addSubview(title);
  auto text = std::make_shared<ui::Label>(ui::Rect(16, 26, width - 32, 34));
  text->setText(kAutoText);
  text->setFont(ui::Font::system(12));
  text->setTextColor(ui::Color::hex("#666666"));
  text->setNumberOfLines(2);
  header->addSubview(text);
  table->setTableHeaderView(header);
}

}  // namespace zentu
