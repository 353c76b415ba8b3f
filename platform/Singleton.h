// Process-wide objects created on first use under a once-only guard, and
// dropped by Runtime resets so each test starts from a fresh world.
//
//   auto& vale = Singleton<ShareVale>::instance();
//   Singleton<ShareVale>::drop();   // what distroyInstance-style calls use
//
// T needs a default constructor reachable by Singleton<T> (make it a friend
// for a private one). The object is owned by the singleton slot; instance()
// returns a reference valid until the next drop or reset.
#pragma once

#include <memory>
#include <mutex>

#include "platform/Runtime.h"

namespace zentu {

template <class T>
class Singleton {
 public:
  static T& instance() { return *shared(); }

  static std::shared_ptr<T> shared() {
    std::lock_guard<std::mutex> lock(mutex());
    auto& slot = ptr();
    if (!slot) {
      slot.reset(new T());
      Runtime::addResetHook([] { drop(); });
    }
    return slot;
  }

  // The next instance() builds a fresh object.
  static void drop() {
    std::shared_ptr<T> old;
    {
      std::lock_guard<std::mutex> lock(mutex());
      old.swap(ptr());
    }
    // Destroyed outside the lock: a destructor may reach other singletons.
  }

  static bool exists() {
    std::lock_guard<std::mutex> lock(mutex());
    return ptr() != nullptr;
  }

 private:
  // The slot and its lock are never destroyed: an object alive at process exit
  // (a screen a window still holds, say) may reach a singleton from its
  // destructor while static storage is being torn down.
  static std::mutex& mutex() {
    static std::mutex* m = new std::mutex();
    return *m;
  }
  static std::shared_ptr<T>& ptr() {
    static std::shared_ptr<T>* p = new std::shared_ptr<T>();
    return *p;
  }
};

}  // namespace zentu
