/*
 * Reads the system wall clock as fractional seconds since the Unix epoch.
 */
#include "platform/Clock.h"

#include <chrono>

namespace zentu {

double SystemClock::now() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace zentu
