// Which window the channel layer draws into, as the game and the SDK's own
// windows come and go, on old and new systems and with several scenes.
#include <gtest/gtest.h>

#include "channel/ui/PyxImageTitleBtn.h"
#include "channel/ui/PyxWindowManager.h"
#include "platform/Device.h"
#include "platform/ui/App.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace zentu {
namespace {

using namespace ui;

TEST(PyxWindowManager, SdkWindowsGetLevelAndTagThirtyAboveNormal) {
  EXPECT_EQ(PyxWindowManager::interfaceWindowLevel(), kWindowLevelNormal + 30);
  EXPECT_EQ(PyxWindowManager::interfaceWindowTag(), 30);
  auto w = Window::create();
  PyxWindowManager::markInterfaceWindow(*w);
  EXPECT_EQ(w->windowLevel(), 30);
  EXPECT_EQ(w->tag(), 30);
}

TEST(PyxWindowManager, TopVisibleWindowIsTheOpenSdkWindowElseTheGameElseTheKeyWindow) {
  auto game = Window::create();
  game->makeKeyAndVisible();
  EXPECT_EQ(PyxWindowManager::gameWindow(), game);
  EXPECT_EQ(PyxWindowManager::interfaceWindow(), nullptr);
  EXPECT_EQ(PyxWindowManager::topVisibleWindow(), game);

  // A window at the SDK's level but with another tag is not the SDK's.
  auto other = Window::create();
  other->setWindowLevel(PyxWindowManager::interfaceWindowLevel());
  other->makeKeyAndVisible();
  EXPECT_EQ(PyxWindowManager::interfaceWindow(), nullptr);

  auto sdk = Window::create();
  PyxWindowManager::markInterfaceWindow(*sdk);
  sdk->makeKeyAndVisible();
  EXPECT_EQ(PyxWindowManager::interfaceWindow(), sdk);
  EXPECT_EQ(PyxWindowManager::topVisibleWindow(), sdk);

  sdk->setHidden(true);
  EXPECT_EQ(PyxWindowManager::interfaceWindow(), sdk);  // still listed while someone holds it
  EXPECT_EQ(PyxWindowManager::topVisibleWindow(), game);

  game->setHidden(true);
  other->makeKeyAndVisible();
  EXPECT_EQ(PyxWindowManager::topVisibleWindow(), other);  // the key window
}

TEST(PyxWindowManager, ScenesDecideTheWindowListFromVersion13On) {
  using List = std::vector<std::shared_ptr<Window>>;
  auto& app = App::shared();
  auto main = app.mainScene();
  auto a = Window::create(), b = Window::create();  // join the main scene
  a->makeKeyAndVisible();
  b->makeKeyAndVisible();
  auto background = app.addScene(SceneActivationState::Background);
  auto active = app.addScene(SceneActivationState::ForegroundActive);
  auto c = Window::create(), d = Window::create();
  c->setWindowScene(background);
  d->setWindowScene(active);
  c->makeKeyAndVisible();
  d->makeKeyAndVisible();

  // The first foreground-active scene is the main one.
  EXPECT_EQ(PyxWindowManager::allWindows(), (List{a, b}));
  EXPECT_EQ(PyxWindowManager::gameWindow(), a);
  EXPECT_EQ(PyxWindowManager::keyWindow(), d);  // key in the other active scene

  main->setActivationState(SceneActivationState::ForegroundInactive);
  EXPECT_EQ(PyxWindowManager::allWindows(), (List{d}));

  // The active scene has no windows: the first connected scene's.
  d->setWindowScene(background);
  EXPECT_EQ(PyxWindowManager::allWindows(), (List{a, b}));
  // No active scene holds the key window, nor the first scene: the application's.
  EXPECT_EQ(PyxWindowManager::keyWindow(), d);

  active->setActivationState(SceneActivationState::Background);
  a->setWindowScene(background);
  b->setWindowScene(background);
  EXPECT_TRUE(PyxWindowManager::allWindows().empty());
  EXPECT_EQ(PyxWindowManager::gameWindow(), nullptr);
  EXPECT_EQ(PyxWindowManager::interfaceWindow(), nullptr);

  // Before version 13 every window of the application counts.
  Device::current().mutableProfile().systemVersion = "12.5";
  EXPECT_EQ(PyxWindowManager::allWindows().size(), 4u);
  EXPECT_EQ(PyxWindowManager::gameWindow(), a);
  EXPECT_EQ(PyxWindowManager::keyWindow(), d);
}

TEST(PyxImageTitleBtn, StacksTheImageAboveTheTitleFivePointsApart) {
  auto b = PyxImageTitleBtn::make(Rect(0, 0, 80, 80));
  b->setImage(Image::solid(Size{30, 30}, Color::red()));
  b->setTitle("礼包");
  b->titleLabel()->setFont(Font::system(12));
  b->awakeFromNib();
  b->layoutIfNeeded();
  const Rect image = b->imageView()->frame();
  const Rect title = b->titleLabel()->frame();
  EXPECT_NEAR(title.minY() - image.maxY(), PyxImageTitleBtn::kSpacing, 0.5);
  EXPECT_NEAR(image.midX(), 40, 0.5);
  EXPECT_NEAR(title.midX(), 40, 0.5);
  // The pair is centred vertically in the button.
  EXPECT_NEAR((image.minY() + title.maxY()) / 2, 40, 0.5);
  EXPECT_EQ(b->titleEdgeInsets(), (EdgeInsets{0, -30, -35, 0}));
  EXPECT_EQ(b->imageEdgeInsets().right, -b->titleLabel()->intrinsicContentSize().width);
}

}  // namespace
}  // namespace zentu
