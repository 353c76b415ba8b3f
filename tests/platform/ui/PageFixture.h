// A shown key window with a plain controller whose view is the page tests build on.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace zentu::ui {

struct ShownPage {
  std::shared_ptr<Window> window = Window::create();
  std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
  ShownPage() {
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }
  std::shared_ptr<View> page() { return root->view(); }
};

struct PageFixture : ::testing::Test, ShownPage {};

}  // namespace zentu::ui
