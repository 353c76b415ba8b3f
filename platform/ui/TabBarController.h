// TabBarController: one child controller per tab, a tab bar with each
// child's tab item (title, image and selected image), and switching between
// them (a tap on the bar or setSelectedIndex). Main-queue only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/ViewController.h"

namespace zentu::ui {

class ImageView;
class Label;

class TabBarButton : public Control {
 public:
  TabBarButton();
  void show(const TabBarItem& item, bool selected, Color tint, Color unselectedTint);
  std::shared_ptr<ImageView> imageView() const { return image_; }
  std::shared_ptr<Label> titleLabel() const { return title_; }
  void layoutSubviews() override;
  std::vector<std::string> searchableTexts() const override;

 private:
  std::shared_ptr<ImageView> image_;
  std::shared_ptr<Label> title_;
};

class TabBar : public View {
 public:
  static constexpr double kHeight = 49;
  TabBar();
  const std::vector<std::shared_ptr<TabBarButton>>& buttons() const { return buttons_; }
  Color tintColorForSelected() const { return selectedTint_; }
  void setSelectedTint(Color c) { selectedTint_ = c; }
  void setUnselectedTint(Color c) { unselectedTint_ = c; }
  void setItems(const std::vector<TabBarItem*>& items, std::size_t selected);
  std::function<void(std::size_t)> onSelect;
  void layoutSubviews() override;

 private:
  std::vector<std::shared_ptr<TabBarButton>> buttons_;
  Color selectedTint_ = Color::systemBlue();
  Color unselectedTint_ = Color::gray();
};

class TabBarController : public ViewController {
 public:
  TabBarController();

  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
  std::size_t selectedIndex() const { return selected_; }
  void setSelectedIndex(std::size_t index);
  std::shared_ptr<ViewController> selectedViewController() const;
  std::shared_ptr<TabBar> tabBar();
  // Asked before a tap on the bar switches tabs (default: yes).
  std::function<bool(std::size_t index)> shouldSelect;
  std::function<void(std::size_t index)> didSelect;
  // Re-reads the children's tab items.
  void refreshTabBar();

  void loadView() override;
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

 private:
  void showSelected();
  std::vector<std::shared_ptr<ViewController>> tabs_;
  std::size_t selected_ = 0;
  std::shared_ptr<TabBar> bar_;
};

}  // namespace zentu::ui
