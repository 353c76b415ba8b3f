// Layout resources: what the phone loads from storyboards and layout files is
// here a C++ builder registered under the same names. A storyboard is a set of
// controller builders by identifier ("QNUserShow" / "QNLoginVC"); a view layout
// is a view builder by name ("QNPayCell", usually the class name).
//
// The registry is process-wide and survives test resets (builders are code).
// Register from code that is linked into the program (a registration function
// the screens' module calls, or a static registrar in a source file that is
// otherwise referenced). Registration and lookup are thread-safe.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

namespace zentu::ui {

class View;
class ViewController;

namespace detail {
std::string shortTypeName(const std::type_info& type);
}

class Layouts {
 public:
  using ControllerBuilder = std::function<std::shared_ptr<ViewController>()>;
  using ViewBuilder = std::function<std::shared_ptr<View>()>;

  // A later registration under the same names replaces the earlier one.
  static void registerController(const std::string& storyboard, const std::string& identifier, ControllerBuilder builder);
  static void registerView(const std::string& name, ViewBuilder builder);
  static bool hasController(const std::string& storyboard, const std::string& identifier);
  static bool hasView(const std::string& name);

  // A new controller from the storyboard, or nullptr (logged) when nothing is registered.
  static std::shared_ptr<ViewController> instantiate(const std::string& storyboard, const std::string& identifier);
  // A new view from its layout, or nullptr (logged) when nothing is registered.
  static std::shared_ptr<View> loadView(const std::string& name);

  template <class T>
  static std::shared_ptr<T> instantiateAs(const std::string& storyboard, const std::string& identifier) {
    return std::dynamic_pointer_cast<T>(instantiate(storyboard, identifier));
  }
  // The layout named after the class (ViewFromXib), cast to it.
  template <class T>
  static std::shared_ptr<T> viewFromLayout() {
    return std::dynamic_pointer_cast<T>(loadView(detail::shortTypeName(typeid(T))));
  }
};

// Shorthand for Layouts::instantiate.
inline std::shared_ptr<ViewController> instantiate(const std::string& storyboard, const std::string& identifier) {
  return Layouts::instantiate(storyboard, identifier);
}

// Registers at static initialisation: `static LayoutRegistrar r("QNUserShow", "QNLoginVC", [] {...});`
struct LayoutRegistrar {
  LayoutRegistrar(const std::string& storyboard, const std::string& identifier, Layouts::ControllerBuilder builder) {
    Layouts::registerController(storyboard, identifier, std::move(builder));
  }
  LayoutRegistrar(const std::string& name, Layouts::ViewBuilder builder) { Layouts::registerView(name, std::move(builder)); }
};

}  // namespace zentu::ui
