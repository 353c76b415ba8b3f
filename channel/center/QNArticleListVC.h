// QNArticleListVC: a paged list of articles of the game, the body of
// QNActivityVC ("Sdkdetail/gameActivity", with the pull-down header) and
// QNStrategyVC ("Sdkdetail/gonglue"). Rows ("lists", "now_page", "total_page"
// at the top level, no success test) show "post_title", "发布时间：<post_date>"
// and the picture "pic1" (through the image pipeline, placeholder
// "qn_tab_noPic"); activity rows also show "flag" on "flag_color". An empty
// first page shows the page's empty text. Tapping a row pushes its "openurl"
// in a QNSuWebVC.
//
// Main-queue only; owned by its container.
#pragma once

#include <string>

#include "channel/ui/QNRefreshViewController.h"

namespace zentu {

class QNArticleListVC : public QNRefreshViewController {
 public:
  static constexpr double kRowHeight = 90;

  QNArticleListVC(std::string path, std::string emptyText, bool withHeader);

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  double heightForRow(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  std::string path_;
  std::string emptyText_;
  bool withHeader_;
};

class QNActivityVC : public QNArticleListVC {
 public:
  QNActivityVC();
};

class QNStrategyVC : public QNArticleListVC {
 public:
  QNStrategyVC();
};

}  // namespace zentu
