// QNLayouts: the layout names of the channel screens and the way the screens
// register and load them. What the phone loads from the storyboards
// "QNUserShow" (login road), "QNPayVC" (pay sheet) and "QNSuTabBarVC" (user
// centre), and from the view layouts of the "QNSDK" resource bundle, is a C++
// builder in the toolkit's layout registry (platform/ui/Layouts.h) under the
// same names.
//
// Each screen room registers its own builders beside its screens, in one
// registration function that the facade's start-up calls (a static registrar
// in a static library is dropped by the linker when nothing else references
// its file). The builders of channel/ui itself are registered by
// registerSharedLayouts(), which instantiate() runs first.
//
// The registry is process-wide and survives test resets. Thread-safe.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Layouts.h"

namespace zentu {

class QNLayouts {
 public:
  QNLayouts() = delete;

  static constexpr const char* kUserShow = "QNUserShow";
  static constexpr const char* kPayVC = "QNPayVC";
  static constexpr const char* kSuTabBarVC = "QNSuTabBarVC";
  // The resource bundle whose view layouts are registered by their own names.
  static constexpr const char* kSDKBundle = "QNSDK";

  // A controller of the storyboard, built as a new T (or by the builder).
  template <class T>
  static void registerController(const std::string& storyboard, const std::string& identifier) {
    ui::Layouts::registerController(storyboard, identifier, [] { return std::make_shared<T>(); });
  }
  static void registerController(const std::string& storyboard, const std::string& identifier,
                                 ui::Layouts::ControllerBuilder builder) {
    ui::Layouts::registerController(storyboard, identifier, std::move(builder));
  }
  // A view layout named after the class (as T's layout file would be), built as a new T.
  template <class T>
  static void registerView() {
    ui::Layouts::registerView(ui::detail::shortTypeName(typeid(T)), [] { return std::make_shared<T>(); });
  }
  static void registerView(const std::string& name, ui::Layouts::ViewBuilder builder) {
    ui::Layouts::registerView(name, std::move(builder));
  }

  // A new controller from the storyboard as T; nullptr (logged) when none is registered or it is no T.
  template <class T>
  static std::shared_ptr<T> instantiate(const std::string& storyboard, const std::string& identifier) {
    registerSharedLayouts();
    return ui::Layouts::instantiateAs<T>(storyboard, identifier);
  }
  // A new view from the layout named after T; nullptr when none is registered.
  template <class T>
  static std::shared_ptr<T> viewFromLayout() {
    registerSharedLayouts();
    return ui::Layouts::viewFromLayout<T>();
  }

  // Registers the builders of channel/ui ("QNSuTabBarVC" / "QNSuWebVC"). Once per process.
  static void registerSharedLayouts();
};

}  // namespace zentu
