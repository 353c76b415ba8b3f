/*
 * Builds every row of a sectioned list as a real subview of a scroll view and stacks the rows top
 * to bottom. reloadData asks the data source for section counts, row counts and a cell per row,
 * and asks the delegate for heights and section header and footer views. relayout then places the
 * table header, each section's header, rows and footer, and the table footer, and sets the content
 * size to their total height. Cells come from dequeueReusableCell, which returns a pooled cell for
 * the identifier or makes one with the registered factory; reloads give old cells back to those
 * pools through recycle. Selection is one optional index path, changed by selectRow and
 * deselectRow or by tapRow, which touchesEnded calls for the row under the touch.
 */
#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layouts.h"

namespace zentu::ui {

// ---- TableViewCell ----

TableViewCell::TableViewCell(std::string reuseIdentifier) : reuseId_(std::move(reuseIdentifier)) {
  setBackgroundColor(Color::whiteColor());
  // Parent of the lazily built labels and image; layoutSubviews sizes it to the whole cell.
  content_ = std::make_shared<View>();
  addSubview(content_);
}

std::shared_ptr<Label> TableViewCell::textLabel() {
  if (!text_) {
    text_ = std::make_shared<Label>();
    text_->setFont(Font::system(17));
    content_->addSubview(text_);
    // Asks for layout so the new label gets a frame on the next pass.
    setNeedsLayout();
  }
  return text_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
  if (!detail_) {
    detail_ = std::make_shared<Label>();
    detail_->setFont(Font::system(15));
    detail_->setTextColor(Color::gray());
    // Right-aligned; layoutSubviews places it against the right margin.
    detail_->setTextAlignment(TextAlignment::Right);
    content_->addSubview(detail_);
    setNeedsLayout();
  }
  return detail_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
  if (!image_) {
    image_ = std::make_shared<ImageView>();
    image_->setContentMode(ContentMode::ScaleAspectFit);
    content_->addSubview(image_);
    setNeedsLayout();
  }
  return image_;
}

// Only stores the flag; draw reads it to paint the highlight.
void TableViewCell::setSelected(bool selected, bool) { selected_ = selected; }

void TableViewCell::setFrame(Rect frame) {
  // Lays out again on every frame change, so subviews follow new heights from reloads.
  View::setFrame(frame);
  setNeedsLayout();
}

// Example: a 320x44 cell with a 30-wide image and 50-wide detail text. The image is 30 square at x
// 15, y 7, the detail spans x 255 to 305, and the text starts at x 60 with width 187.
void TableViewCell::layoutSubviews() {
  content_->setFrame(Rect(0, 0, width(), height()));
  double x = 15;
  if (image_ && image_->image()) {
    // The image side is capped by the cell height minus 10 and by the image's own width.
    double s = std::min(height() - 10, image_->image()->width());
    image_->setFrame(Rect(x, (height() - s) / 2, s, s));
    x += s + 15;
  }
  double right = width() - 15;
  if (detail_ && !detail_->text().empty()) {
    Size d = detail_->sizeThatFits(Size{});
    detail_->setFrame(Rect(right - d.width, 0, d.width, height()));
    right -= d.width + 8;
  }
  // Clamped to 0 so a crowded or narrow cell never gets a negative label width.
  if (text_) text_->setFrame(Rect(x, 0, std::max(0.0, right - x), height()));
}

void TableViewCell::draw(DrawContext& context) const {
  if (selected_ && selectionStyle_ != TableViewCellSelectionStyle::None) {
    context.fillRect(Rect(0, 0, width(), height()), Color::white(0.85));
  }
  // Separators are drawn only when the cell sits directly in a TableView. The 0.25 offset keeps
  // the half-point line inside the bottom edge, starting 15 in from the left.
  if (auto* table = dynamic_cast<TableView*>(superview().get())) {
    if (table->separatorStyle() == TableViewCellSeparatorStyle::SingleLine) {
      context.strokeLine(Point{15, height() - 0.25}, Point{width(), height() - 0.25}, 0.5, table->separatorColor());
    }
  }
  if (accessory_ == TableViewCellAccessoryType::DisclosureIndicator) {
    // A chevron 20 points from the right edge, 5 points above and below the centre line.
    double x = width() - 20, y = height() / 2;
    context.strokeLine(Point{x, y - 5}, Point{x + 5, y}, 2, Color::lightGray());
    context.strokeLine(Point{x + 5, y}, Point{x, y + 5}, 2, Color::lightGray());
  }
}

// ---- TableView ----

TableView::TableView(Rect frame, TableViewStyle style) : ScrollView(frame), style_(style) {
  // Here the style only chooses the background colour.
  setBackgroundColor(style == TableViewStyle::Plain ? Color::whiteColor() : Color::white(0.95));
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
  delegate_ = d;
  // The same object also becomes the scroll delegate. It is locked and wrapped again, so a
  // delegate that is already gone leaves an empty scroll delegate.
  setScrollDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
}

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
  if (header_) header_->removeFromSuperview();
  header_ = std::move(v);
  if (header_) addSubview(header_);
  // A new header or footer shifts every row, so positions are computed again.
  relayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
  if (footer_) footer_->removeFromSuperview();
  footer_ = std::move(v);
  if (footer_) addSubview(footer_);
  relayout();
}

void TableView::registerLayout(const std::string& layoutName, const std::string& identifier) {
  // With no identifier, the layout name serves as both the registration key and the cells'
  // identifier.
  std::string id = identifier.empty() ? layoutName : identifier;
  registerClass(id, [layoutName, id]() -> std::shared_ptr<TableViewCell> {
    auto cell = std::dynamic_pointer_cast<TableViewCell>(Layouts::loadView(layoutName));
    // Layout cells without their own identifier get the registered one, so recycle can pool them.
    // A layout whose root is not a TableViewCell yields null.
    if (cell && cell->reuseIdentifier().empty()) cell->setReuseIdentifier(id);
    return cell;
  });
}

void TableView::registerClass(const std::string& identifier, CellFactory factory) {
  factories_[identifier] = std::move(factory);
  // Pooled cells from the earlier factory are dropped so dequeue never hands out the old kind.
  pool_.erase(identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
  // operator[] makes an empty pool for an identifier it has not seen.
  auto& pool = pool_[identifier];
  if (!pool.empty()) {
    auto cell = pool.back();
    pool.pop_back();
    // A reused cell is deselected before its own reset hook runs.
    cell->setSelected(false, false);
    cell->prepareForReuse();
    return cell;
  }
  auto it = factories_.find(identifier);
  if (it == factories_.end() || !it->second) return nullptr;
  auto cell = it->second();
  // Factory cells without an identifier are tagged, so recycle can pool them later.
  if (cell && cell->reuseIdentifier().empty()) cell->setReuseIdentifier(identifier);
  return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier, const IndexPath&) {
  auto cell = dequeueReusableCell(identifier);
  // An unregistered identifier still yields a plain cell and logs it. That cell has no factory and
  // is never pooled.
  if (!cell) {
    logLine("unable to dequeue a cell with identifier " + identifier + " - nothing registered for it");
    cell = std::make_shared<TableViewCell>(identifier);
  }
  return cell;
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
  if (!cell) return;
  cell->removeFromSuperview();
  // Only cells whose identifier has a factory go back to a pool; any other cell is just detached.
  if (!cell->reuseIdentifier().empty() && factories_.count(cell->reuseIdentifier())) {
    pool_[cell->reuseIdentifier()].push_back(cell);
  }
}

std::shared_ptr<TableViewCell> TableView::buildCell(const IndexPath& ip) {
  auto ds = dataSource();
  std::shared_ptr<TableViewCell> cell = ds ? ds->cellForRow(*this, ip) : nullptr;
  if (!cell) {
    // A data source that returns nothing gets an empty row rather than a crash.
    logLine("table view data source returned no cell for row " + std::to_string(ip.row));
    cell = std::make_shared<TableViewCell>();
  }
  return cell;
}

void TableView::reloadData() {
  // Keeps the table alive through data source and delegate callbacks that could drop the last
  // reference to it.
  auto keep = weak_from_this().lock();
  for (auto& s : sections_) {
    // Cells are recycled before cellForRow runs, so the data source's dequeue calls can reuse
    // them.
    for (auto& c : s.cells) recycle(c);
    if (s.header) s.header->removeFromSuperview();
    if (s.footer) s.footer->removeFromSuperview();
  }
  sections_.clear();
  selected_.reset();
  // Marks that reloadRows may now patch rows in place.
  loaded_ = true;
  auto ds = dataSource();
  auto dl = delegate();
  // Negative counts clamp to zero; without a data source there are no sections. ds is therefore
  // non-null inside the loop.
  long count = ds ? std::max(0L, ds->numberOfSections(*this)) : 0;
  for (long s = 0; s < count; ++s) {
    Section sec;
    if (dl) {
      sec.header = dl->viewForHeader(*this, s);
      sec.footer = dl->viewForFooter(*this, s);
      double hh = dl->heightForHeader(*this, s), fh = dl->heightForFooter(*this, s);
      // A negative height means the view's own height, or 0 when there is no view. For example, -1
      // with a 30-tall header gives 30.
      sec.headerHeight = hh >= 0 ? hh : (sec.header ? sec.header->height() : 0);
      sec.footerHeight = fh >= 0 ? fh : (sec.footer ? sec.footer->height() : 0);
    }
    long rows = std::max(0L, ds->numberOfRows(*this, s));
    sections_.push_back(std::move(sec));
    for (long r = 0; r < rows; ++r) {
      IndexPath ip{s, r};
      double h = dl ? dl->heightForRow(*this, ip) : -1;
      // A negative height falls back to rowHeight_ (44 unless set); a height of 0 later hides the
      // row.
      sections_.back().heights.push_back(h >= 0 ? h : rowHeight_);
      sections_.back().cells.push_back(buildCell(ip));
    }
  }
  // willDisplayCell runs after layout, so cells already have their final frames. It is called for
  // every row, not only those on screen.
  relayout();
  if (dl) {
    for (long s = 0; s < numberOfSections(); ++s) {
      for (long r = 0; r < numberOfRows(s); ++r) {
        IndexPath ip{s, r};
        dl->willDisplayCell(*this, *sections_[s].cells[r], ip);
      }
    }
  }
}

void TableView::reloadRows(const std::vector<IndexPath>& rows, TableViewRowAnimation) {
  // Before any reload there is nothing to patch, so this does a full reload.
  if (!loaded_) return reloadData();
  auto dl = delegate();
  for (const auto& ip : rows) {
    // Out-of-range paths are skipped. Row counts are not asked again, so this can neither add nor
    // remove rows.
    if (ip.section < 0 || ip.section >= numberOfSections() || ip.row < 0 || ip.row >= numberOfRows(ip.section)) continue;
    auto& sec = sections_[ip.section];
    recycle(sec.cells[ip.row]);
    double h = dl ? dl->heightForRow(*this, ip) : -1;
    sec.heights[ip.row] = h >= 0 ? h : rowHeight_;
    sec.cells[ip.row] = buildCell(ip);
    // selected_ survives the rebuild, so the new cell is marked selected again.
    if (selected_ == ip) sec.cells[ip.row]->setSelected(true, false);
  }
  relayout();
  if (dl) {
    for (const auto& ip : rows) {
      // cellForRow checks the range again, so paths skipped above get no callback.
      if (auto c = cellForRow(ip)) dl->willDisplayCell(*this, *c, ip);
    }
  }
}

// Example: a 100-tall table header, a section with a 20-tall header and two 44-tall rows, and no
// footers. The section header lands at y 100, the rows at y 120 and 164, and the content is 208
// tall.
void TableView::relayout() {
  double y = 0;
  double w = width();
  if (header_) {
    header_->setFrame(Rect(0, 0, w, header_->height()));
    y += header_->height();
  }
  for (auto& sec : sections_) {
    if (sec.header) {
      // Section headers and footers go on top while cells are inserted at index 0, so headers and
      // footers draw above rows.
      if (sec.header->superview().get() != this) addSubview(sec.header);
      sec.header->setFrame(Rect(0, y, w, sec.headerHeight));
      // A header with zero or negative height stays a subview but is hidden.
      sec.header->setHidden(sec.headerHeight <= 0);
    }
    y += sec.headerHeight;
    for (std::size_t r = 0; r < sec.cells.size(); ++r) {
      auto& cell = sec.cells[r];
      if (cell->superview().get() != this) insertSubview(cell, 0);
      cell->setFrame(Rect(0, y, w, sec.heights[r]));
      cell->setHidden(sec.heights[r] <= 0);
      // Lays out each cell now so its subviews match the new frame straight away.
      cell->layoutIfNeeded();
      y += sec.heights[r];
    }
    if (sec.footer) {
      if (sec.footer->superview().get() != this) addSubview(sec.footer);
      sec.footer->setFrame(Rect(0, y, w, sec.footerHeight));
      sec.footer->setHidden(sec.footerHeight <= 0);
    }
    y += sec.footerHeight;
  }
  if (footer_) {
    footer_->setFrame(Rect(0, y, w, footer_->height()));
    y += footer_->height();
  }
  // Content width equals the table width, so there is no horizontal scroll range.
  setContentSize(Size{w, y});
}

void TableView::layoutSubviews() {
  // Width changes re-flow the rows.
  relayout();
}

long TableView::numberOfRows(long section) const {
  // Out-of-range sections report 0 rows, which lets callers range-check rows against this.
  if (section < 0 || section >= numberOfSections()) return 0;
  return static_cast<long>(sections_[section].cells.size());
}

std::shared_ptr<TableViewCell> TableView::cellForRow(const IndexPath& ip) const {
  if (ip.row < 0 || ip.row >= numberOfRows(ip.section)) return nullptr;
  return sections_[ip.section].cells[ip.row];
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
  std::vector<std::shared_ptr<TableViewCell>> out;
  Rect visible = bounds();
  for (const auto& s : sections_) {
    for (const auto& c : s.cells) {
      // Rows hidden for a height of 0 or less never count as visible.
      if (!c->isHidden() && c->frame().intersects(visible)) out.push_back(c);
    }
  }
  return out;
}

// A linear scan by pointer; a null or foreign cell gives nullopt.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    for (std::size_t r = 0; r < sections_[s].cells.size(); ++r) {
      if (sections_[s].cells[r].get() == cell) return IndexPath{static_cast<long>(s), static_cast<long>(r)};
    }
  }
  return std::nullopt;
}

Rect TableView::rectForRow(const IndexPath& ip) const {
  auto c = cellForRow(ip);
  // An out-of-range path gives an empty rect.
  return c ? c->frame() : Rect();
}

std::shared_ptr<View> TableView::headerView(long section) const {
  if (section < 0 || section >= numberOfSections()) return nullptr;
  return sections_[section].header;
}

void TableView::selectRow(std::optional<IndexPath> ip, bool animated, TableViewScrollPosition position) {
  // The old selection is always cleared first, so an invalid path leaves nothing selected.
  if (selected_) {
    if (auto c = cellForRow(*selected_)) c->setSelected(false, animated);
  }
  selected_.reset();
  if (!ip) return;
  auto c = cellForRow(*ip);
  if (!c) return;
  selected_ = ip;
  c->setSelected(true, animated);
  if (position != TableViewScrollPosition::None) scrollToRow(*ip, position, animated);
}

void TableView::deselectRow(const IndexPath& ip, bool animated) {
  if (auto c = cellForRow(ip)) c->setSelected(false, animated);
  // selected_ is cleared only when the path matches it.
  if (selected_ == ip) selected_.reset();
}

void TableView::tapRow(const IndexPath& ip) {
  if (!allowsSelection_ || !cellForRow(ip)) return;
  auto keep = weak_from_this().lock();
  auto dl = delegate();
  // Tapping the row that is already selected does not deselect it; didSelectRow fires again.
  if (selected_ && *selected_ != ip) {
    IndexPath old = *selected_;
    deselectRow(old, false);
    if (dl) dl->didDeselectRow(*this, old);
  }
  selectRow(ip, false);
  // The delegate is read again, since didDeselectRow may have replaced or released it.
  if ((dl = delegate())) dl->didSelectRow(*this, ip);
}

void TableView::scrollToRow(const IndexPath& ip, TableViewScrollPosition position, bool animated) {
  Rect r = rectForRow(ip);
  // Top aligns the row's top edge, Middle centres the row and Bottom aligns its bottom edge.
  // Example: a row spanning y 440 to 484 in a 400-tall table, with Middle, gives 462 - 200 = 262
  // before clamping.
  double y = r.minY();
  if (position == TableViewScrollPosition::Middle) y = r.midY() - height() / 2;
  if (position == TableViewScrollPosition::Bottom) y = r.maxY() - height();
  Point lo = minContentOffset(), hi = maxContentOffset();
  // Clamped to the scrollable range, and the horizontal offset is kept.
  setContentOffset(Point{contentOffset().x, std::clamp(y, lo.y, hi.y)}, animated);
}

void TableView::touchesEnded(const Touches& touches) {
  if (touches.empty()) return;
  Point p = touches.front().locationInView(this);
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    for (std::size_t r = 0; r < sections_[s].cells.size(); ++r) {
      auto& c = sections_[s].cells[r];
      // The first shown row containing the point wins. Touches on headers, footers or empty space
      // select nothing.
      if (!c->isHidden() && c->frame().contains(p)) {
        tapRow(IndexPath{static_cast<long>(s), static_cast<long>(r)});
        return;
      }
    }
  }
}

// Draws nothing itself; the background and the subviews supply everything visible.
void TableView::draw(DrawContext&) const {}

}  // namespace zentu::ui
