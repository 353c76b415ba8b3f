// TableView: rows in sections, built from a data source, sized and answered
// by a delegate (both held weakly). Rows come from registered row layouts or
// classes by identifier; every row of the current data is built on reload (the
// lists of the SDK are short), so tests see all of them. A tap on a row
// selects it (deselecting the previous one) and tells the delegate.
// Main-queue only.
#pragma once

#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"

namespace zentu::ui {

class ImageView;
class Label;
class TableView;

struct IndexPath {
  long section = 0;
  long row = 0;
  static IndexPath forRow(long row, long section = 0) { return IndexPath{section, row}; }
  auto operator<=>(const IndexPath&) const = default;
};

enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, Checkmark };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewCellSeparatorStyle { None, SingleLine };
enum class TableViewStyle { Plain, Grouped };

class TableViewCell : public View {
 public:
  explicit TableViewCell(std::string reuseIdentifier = "");
  const std::string& reuseIdentifier() const { return reuseId_; }
  void setReuseIdentifier(std::string id) { reuseId_ = std::move(id); }
  // Holds the row's content; sized to the cell.
  std::shared_ptr<View> contentView() const { return content_; }
  // Built on first use, inside the content view.
  std::shared_ptr<Label> textLabel();
  std::shared_ptr<Label> detailTextLabel();
  std::shared_ptr<ImageView> imageView();
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated);
  void setSelected(bool selected) { setSelected(selected, false); }
  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
  TableViewCellAccessoryType accessoryType() const { return accessory_; }
  void setAccessoryType(TableViewCellAccessoryType a) { accessory_ = a; }
  // Called before a cell is handed out again by dequeue.
  virtual void prepareForReuse() {}
  void layoutSubviews() override;
  void setFrame(Rect frame) override;
  void draw(DrawContext& context) const override;

 private:
  std::string reuseId_;
  std::shared_ptr<View> content_;
  std::shared_ptr<Label> text_, detail_;
  std::shared_ptr<ImageView> image_;
  bool selected_ = false;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
  TableViewCellAccessoryType accessory_ = TableViewCellAccessoryType::None;
};

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual long numberOfSections(TableView&) { return 1; }
  virtual long numberOfRows(TableView& table, long section) = 0;
  virtual std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
 public:
  // Negative: use the table's rowHeight / no header / no footer.
  virtual double heightForRow(TableView&, const IndexPath&) { return -1; }
  virtual double heightForHeader(TableView&, long section) { (void)section; return -1; }
  virtual double heightForFooter(TableView&, long section) { (void)section; return -1; }
  virtual std::shared_ptr<View> viewForHeader(TableView&, long section) { (void)section; return nullptr; }
  virtual std::shared_ptr<View> viewForFooter(TableView&, long section) { (void)section; return nullptr; }
  virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
  virtual void didSelectRow(TableView&, const IndexPath&) {}
  virtual void didDeselectRow(TableView&, const IndexPath&) {}
};

class TableView : public ScrollView {
 public:
  using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;

  explicit TableView(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain);

  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<TableViewDataSource> d) { dataSource_ = std::move(d); }
  std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TableViewDelegate> d);

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h) { rowHeight_ = h; }
  std::shared_ptr<View> tableHeaderView() const { return header_; }
  void setTableHeaderView(std::shared_ptr<View> v);
  std::shared_ptr<View> tableFooterView() const { return footer_; }
  void setTableFooterView(std::shared_ptr<View> v);
  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle s) { separatorStyle_ = s; }
  Color separatorColor() const { return separatorColor_; }
  void setSeparatorColor(Color c) { separatorColor_ = c; }
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool on) { allowsSelection_ = on; }

  // Rows from the layout registered under `layoutName` (identifier: the same name when empty).
  void registerLayout(const std::string& layoutName, const std::string& identifier = "");
  void registerClass(const std::string& identifier, CellFactory factory);
  template <class T>
  void registerClass(const std::string& identifier) {
    registerClass(identifier, [identifier] { return std::make_shared<T>(identifier); });
  }
  // A cell for the identifier: a reused one or a new one; nullptr when nothing is registered.
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);

  // Builds every row again from the data source (the selection is cleared).
  void reloadData();
  // Builds these rows again (the others stay as they are).
  void reloadRows(const std::vector<IndexPath>& rows, TableViewRowAnimation animation = TableViewRowAnimation::None);
  long numberOfSections() const { return static_cast<long>(sections_.size()); }
  long numberOfRows(long section) const;
  std::shared_ptr<TableViewCell> cellForRow(const IndexPath& indexPath) const;
  std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
  Rect rectForRow(const IndexPath& indexPath) const;
  std::shared_ptr<View> headerView(long section) const;

  // Selection without delegate calls.
  void selectRow(std::optional<IndexPath> indexPath, bool animated = false,
                 TableViewScrollPosition position = TableViewScrollPosition::None);
  void deselectRow(const IndexPath& indexPath, bool animated = false);
  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  // What a tap on a row does: select it and tell the delegate (deselecting the previous row).
  void tapRow(const IndexPath& indexPath);
  void scrollToRow(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

  void touchesEnded(const Touches& touches) override;
  void layoutSubviews() override;
  void draw(DrawContext& context) const override;

 private:
  struct Section {
    std::shared_ptr<View> header, footer;
    double headerHeight = 0, footerHeight = 0;
    std::vector<std::shared_ptr<TableViewCell>> cells;
    std::vector<double> heights;
  };
  std::shared_ptr<TableViewCell> buildCell(const IndexPath& ip);
  void recycle(const std::shared_ptr<TableViewCell>& cell);
  void relayout();

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  double rowHeight_ = 44;
  std::shared_ptr<View> header_, footer_;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
  Color separatorColor_ = Color::white(0.85);
  bool allowsSelection_ = true;
  std::map<std::string, CellFactory> factories_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
  std::vector<Section> sections_;
  std::optional<IndexPath> selected_;
  bool loaded_ = false;
};

}  // namespace zentu::ui
