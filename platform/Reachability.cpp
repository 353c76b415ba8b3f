/*
 * Checks whether a host, or the internet in general, can be reached without sending any traffic.
 * Literal and resolved addresses are tested by connecting a UDP socket, which consults only the
 * kernel's routing, and an empty host is tested by looking for a default route in /proc. A name
 * lookup runs on a detached thread that shares a Resolution with its callers, so a lookup that
 * outlasts kResolveTimeoutSeconds can still answer a later check. checkNow and currentStatus run
 * synchronously; startNotifier polls on a timer, runs each check on a serial queue, and posts the
 * result to the main queue, where Notifier::report calls back only on a change. A status forced by
 * the device profile overrides real checks on both paths.
 */
#include "platform/Reachability.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/Device.h"
#include "platform/MainQueue.h"
#include "platform/Timer.h"
#include "platform/WorkerPool.h"  // SerialQueue

namespace zentu {
namespace {

// length tells connect which sockaddr form storage holds; it stays 0 until an address is filled
// in.
struct Address {
  sockaddr_storage storage{};
  socklen_t length = 0;
};

std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// "[::1]" is "::1".
std::string withoutBrackets(const std::string& host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
  return host;
}

// Tries IPv4 then IPv6 text forms; the zero-initialised storage leaves the port at 0.
// "example.com" gives nothing, so callers treat it as a name.
std::optional<Address> numericAddress(const std::string& host) {
  Address a;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&a.storage);
  if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    a.length = sizeof(sockaddr_in);
    return a;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&a.storage);
  if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    a.length = sizeof(sockaddr_in6);
    return a;
  }
  return std::nullopt;
}

// The SOCK_DGRAM hint keeps getaddrinfo to one entry per address instead of one per socket type. A
// failed lookup gives an empty vector, which statusOfAddresses scores as 0, the same as a name
// with no addresses.
std::vector<Address> resolveBlocking(const std::string& host) {
  std::vector<Address> out;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* list = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return out;
  for (addrinfo* ai = list; ai; ai = ai->ai_next) {
    if (!ai->ai_addr || ai->ai_addrlen > sizeof(sockaddr_storage)) continue;
    Address a;
    std::memcpy(&a.storage, ai->ai_addr, ai->ai_addrlen);
    a.length = ai->ai_addrlen;
    out.push_back(a);
  }
  ::freeaddrinfo(list);
  return out;
}

// Whether the kernel has a route to the address: connecting a UDP socket sends nothing.
bool hasRoute(Address address) {
  // The address arrives by value, so setting the port here leaves the caller's copy untouched;
  // families other than IPv4 and IPv6 count as having no route.
  if (address.storage.ss_family == AF_INET) {
    reinterpret_cast<sockaddr_in*>(&address.storage)->sin_port = htons(9);
  } else if (address.storage.ss_family == AF_INET6) {
    reinterpret_cast<sockaddr_in6*>(&address.storage)->sin6_port = htons(9);
  } else {
    return false;
  }
  const int fd = ::socket(address.storage.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0;
  ::close(fd);
  return ok;
}

// A default route that is up (and not a reject route) in the kernel's tables.
bool hasDefaultRoute() {
  {
    // Fields are hexadecimal: a destination and mask of all zeros make a default route, which must
    // have flag 0x1 set and 0x200 clear, as the comment above describes. A missing file yields no
    // lines and falls through to the IPv6 table.
    std::ifstream in("/proc/net/route");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string iface, destination, gateway, flags, refcnt, use, metric, mask;
      if (!(fields >> iface >> destination >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
      const unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
      if (destination == "00000000" && mask == "00000000" && (f & 0x1) && !(f & 0x200) && iface != "lo") return true;
    }
  }
  std::ifstream in("/proc/net/ipv6_route");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string destination, prefix, source, sourcePrefix, nextHop, metric, refcnt, use, flags, iface;
    if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refcnt >> use >> flags >>
          iface)) {
      continue;
    }
    const unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
    // The IPv6 default route is 32 zero hex digits with a prefix length of 00.
    if (destination == std::string(32, '0') && prefix == "00" && (f & 0x1) && !(f & 0x200) && iface != "lo") {
      return true;
    }
  }
  return false;
}

}  // namespace

// A name resolution that may outlive the wait for it: the resolving thread
// shares this state, and a later check picks up an answer that came late.
struct Reachability::Resolution {
  std::mutex mutex;
  std::condition_variable done;
  bool running = false;
  bool ready = false;
  std::vector<Address> addresses;

  // Addresses of the name, or nothing when the answer did not come within the bound.
  std::optional<std::vector<Address>> resolve(const std::string& host, double timeoutSeconds,
                                              const std::shared_ptr<Resolution>& self) {
    // When an earlier call timed out, its lookup may still be running, so this call waits on that
    // same lookup instead of starting another. When its answer has already arrived, ready is true
    // and the answer returns at once. The thread holds self, so the state outlives callers that
    // stopped waiting.
    std::unique_lock<std::mutex> lock(mutex);
    if (!running && !ready) {
      running = true;
      std::thread([self, host] {
        auto found = resolveBlocking(host);
        std::lock_guard<std::mutex> guard(self->mutex);
        self->addresses = std::move(found);
        self->running = false;
        self->ready = true;
        self->done.notify_all();
      }).detach();
    }
    if (!done.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [this] { return ready; })) {
      return std::nullopt;
    }
    // Clearing ready means the next call starts a fresh lookup rather than reusing these moved-out
    // addresses.
    ready = false;
    return std::move(addresses);
  }
};

struct Reachability::Notifier {
  Reachability* owner = nullptr;  // null once stopped
  std::string host;
  std::function<void(int)> onChange;
  std::shared_ptr<TimerSource> timer;
  std::unique_ptr<SerialQueue> queue;  // the real checks, one at a time
  std::shared_ptr<Resolution> resolution = std::make_shared<Resolution>();
  // -1 lies below every status report receives (0 or more), so the first report always calls back.
  int last = -1;
  bool checking = false;

  void report(int status) {
    if (status == last) return;
    last = status;
    auto callback = onChange;  // the callback may stop or restart the notifier
    if (callback) callback(status);
  }
};

namespace {

// Returns 2 as soon as any address has a route; an empty list gives 0.
int statusOfAddresses(const std::vector<Address>& addresses) {
  for (const auto& a : addresses) {
    if (hasRoute(a)) return 2;
  }
  return 0;
}

// The real check of a host, through a resolution state that may be reused.
int checkHost(const std::string& rawHost,
              const std::function<std::optional<std::vector<Address>>(const std::string&)>& resolve) {
  if (rawHost.empty()) return hasDefaultRoute() ? 2 : 0;
  const std::string host = withoutBrackets(rawHost);
  if (auto numeric = numericAddress(host)) return hasRoute(*numeric) ? 2 : 0;
  std::string name = lower(host);
  if (!name.empty() && name.back() == '.') name.pop_back();
  if (name == "invalid" || endsWith(name, ".invalid")) return 0;
  if (name == "localhost" || endsWith(name, ".localhost")) return hasRoute(*numericAddress("127.0.0.1")) ? 2 : 0;
  auto addresses = resolve(name);
  if (!addresses) return 0;
  return statusOfAddresses(*addresses);
}

}  // namespace

std::shared_ptr<Reachability> Reachability::forHostName(const std::string& host) {
  if (!isValidHostName(host)) return nullptr;
  return std::make_shared<Reachability>(host);
}

std::shared_ptr<Reachability> Reachability::forInternetConnection() { return std::make_shared<Reachability>(""); }

Reachability::Reachability(std::string host) : host_(std::move(host)), resolution_(std::make_shared<Resolution>()) {}

Reachability::~Reachability() { stopNotifier(); }

// Accepts IP literals, bracketed or not. Otherwise, after one trailing dot is dropped, it requires
// at most 253 characters and labels of 1 to 63 letters, digits, '-' or '_'. So "a." passes, while
// "a..b" and "." fail.
bool Reachability::isValidHostName(const std::string& host) {
  if (host.empty() || host.find('\0') != std::string::npos) return false;
  if (numericAddress(withoutBrackets(host))) return true;
  std::string name = host;
  if (name.back() == '.') name.pop_back();
  if (name.empty() || name.size() > 253) return false;
  size_t labelLength = 0;
  for (char c : name) {
    if (c == '.') {
      if (labelLength == 0) return false;
      labelLength = 0;
      continue;
    }
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    if (++labelLength > 63) return false;
  }
  return labelLength > 0;
}

// Case-insensitive: "LTE" gives 5, empty, "gprs" or "edge" give 3, and any other radio name gives
// 4.
int Reachability::cellularStatusForRadio(const std::string& radio) {
  const std::string r = lower(radio);
  if (r == "lte") return 5;
  if (r.empty() || r == "gprs" || r == "edge") return 3;
  return 4;
}

// Uses a fresh Resolution on each call, so the late answer of an earlier lookup that timed out is
// never reused here, unlike checkNow, which shares resolution_.
int Reachability::realStatus(const std::string& host) {
  auto resolution = std::make_shared<Resolution>();
  return checkHost(host, [&](const std::string& name) {
    return resolution->resolve(name, kResolveTimeoutSeconds, resolution);
  });
}

// -1 means nothing is forced. A forced 3, 4 or 5 passes only when reachableOnWWAN is set, 2 stays
// 2, and any other forced value becomes 0.
int Reachability::forcedStatus() const {
  const int forced = Device::current().profile().forcedReachability;
  if (forced < 0) return -1;
  if (forced == 3 || forced == 4 || forced == 5) return reachableOnWWAN ? forced : 0;
  return forced == 2 ? 2 : 0;
}

int Reachability::checkNow() const {
  auto resolution = resolution_;
  return checkHost(host_, [&](const std::string& name) {
    return resolution->resolve(name, kResolveTimeoutSeconds, resolution);
  });
}

int Reachability::currentStatus() const {
  const int forced = forcedStatus();
  if (forced >= 0) return forced;
  return checkNow();
}

// Calling this again only swaps the callback; the timer and the last status stay, so the new
// callback hears nothing until the status changes.
bool Reachability::startNotifier(std::function<void(int status)> onChange) {
  if (!onChange) return false;
  if (notifier_) {
    notifier_->onChange = std::move(onChange);
    return true;
  }
  auto notifier = std::make_shared<Notifier>();
  notifier->owner = this;
  notifier->host = host_;
  notifier->onChange = std::move(onChange);
  notifier->queue = std::make_unique<SerialQueue>("Reachability " + host_);
  std::weak_ptr<Notifier> weak = notifier;
  // The timer holds only a weak pointer, so it never keeps the notifier alive. The checking flag
  // drops ticks while a check is in flight, so at most one check is queued. The worker captures
  // copies of the host and the resolution, never the Notifier itself, and checking is cleared only
  // on the main queue.
  notifier->timer = TimerSource::create(0, kPollIntervalSeconds, [weak] {
    auto n = weak.lock();
    if (!n || !n->owner) return;
    const int forced = n->owner->forcedStatus();
    if (forced >= 0) {
      n->report(forced);
      return;
    }
    if (n->checking) return;
    n->checking = true;
    auto queue = MainQueue::mainPtr();
    const std::string host = n->host;
    auto resolution = n->resolution;
    n->queue->async([weak, queue, host, resolution] {
      const int status = checkHost(host, [&](const std::string& name) {
        return resolution->resolve(name, kResolveTimeoutSeconds, resolution);
      });
      queue->post([weak, status] {
        auto n = weak.lock();
        if (!n || !n->owner) return;
        n->checking = false;
        if (n->owner->forcedStatus() >= 0) return;  // forced meanwhile: the next poll reports it
        n->report(status);
      });
    });
  });
  notifier_ = notifier;
  notifier->timer->resume();
  return true;
}

// Clearing owner makes any tick already running, and any result already posted, return early; a
// check still running on the queue finishes, but its post does nothing.
void Reachability::stopNotifier() {
  if (!notifier_) return;
  auto notifier = std::move(notifier_);
  notifier_.reset();
  notifier->owner = nullptr;
  notifier->onChange = nullptr;
  if (notifier->timer) notifier->timer->cancel();
}

}  // namespace zentu
