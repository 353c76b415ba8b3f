// Runs work on a thread with a small stack (1 MB, as game threads often have),
// so a test shows that input cannot drive the stack deep. Blocks until done.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace zentu::test {

// False when the thread could not be started (the work did not run).
inline bool runOnSmallStack(const std::function<void()>& work, std::size_t stackBytes = std::size_t{1} << 20) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, stackBytes);
  pthread_t thread;
  auto body = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  bool started = pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&work)) == 0;
  pthread_attr_destroy(&attributes);
  if (started) pthread_join(thread, nullptr);
  return started;
}

}  // namespace zentu::test
