// The channel's layout names: screens and views registered by the rooms load
// by name, as the right class; what is not registered loads as nothing.
#include <gtest/gtest.h>

#include "channel/ui/QNLayouts.h"
#include "channel/ui/QNRefreshViewController.h"
#include "channel/ui/QNSuWebVC.h"
#include "platform/ui/Label.h"

using namespace zentu;

namespace {

// These empty classes are defined only in this test and are registered below under their own
// names.
class QNLayoutsProbeCell : public ui::View {};
class QNLayoutsProbeVC : public QNBaseVC {};

}  // namespace

TEST(QNLayouts, RegisteredScreensAndViewsLoadByNameAsTheirClass) {
  // This screen loads without being registered anywhere in this test.
  EXPECT_TRUE(QNLayouts::instantiate<QNSuWebVC>(QNLayouts::kSuTabBarVC, "QNSuWebVC")) << "channel/ui's own screen";

  // Controllers are registered by storyboard and identifier. Views are registered by class alone
  // and then found under the class's name, as hasView shows.
  QNLayouts::registerController<QNLayoutsProbeVC>(QNLayouts::kPayVC, "QNLayoutsProbeVC");
  QNLayouts::registerView<QNLayoutsProbeCell>();
  auto a = QNLayouts::instantiate<QNLayoutsProbeVC>(QNLayouts::kPayVC, "QNLayoutsProbeVC");
  auto b = QNLayouts::instantiate<QNLayoutsProbeVC>(QNLayouts::kPayVC, "QNLayoutsProbeVC");
  ASSERT_TRUE(a);
  // Two loads under the same name give distinct objects.
  EXPECT_NE(a, b) << "every load builds a new screen";
  EXPECT_TRUE(QNLayouts::viewFromLayout<QNLayoutsProbeCell>());
  EXPECT_TRUE(ui::Layouts::hasView("QNLayoutsProbeCell"));
}

TEST(QNLayouts, UnknownNamesOrAnotherClassLoadAsNothing) {
  // This identifier is registered under kUserShow, so each case below misses by only one part: the
  // identifier or the storyboard.
  QNLayouts::registerController<QNLayoutsProbeVC>(QNLayouts::kUserShow, "QNLayoutsProbeVC");
  struct Case {
    const char* storyboard;
    const char* identifier;
  };
  for (const Case& c : {Case{QNLayouts::kUserShow, "NoSuchScreen"}, Case{"NoSuchStoryboard", "QNLayoutsProbeVC"}}) {
    SCOPED_TRACE(c.identifier);
    EXPECT_EQ(QNLayouts::instantiate<QNBaseVC>(c.storyboard, c.identifier), nullptr);
  }
  // The name is known, but the registered class is not a QNRefreshViewController, so the typed
  // load gives nullptr.
  EXPECT_EQ(QNLayouts::instantiate<QNRefreshViewController>(QNLayouts::kUserShow, "QNLayoutsProbeVC"), nullptr)
      << "a screen of another class";
  // Label was never registered as a view in this test.
  EXPECT_EQ(QNLayouts::viewFromLayout<ui::Label>(), nullptr);
}
