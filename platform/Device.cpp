/*
 * Backs the device singleton. The vendor identifier is kept in memory after first use and in a
 * file under the data folder. Tracking authorization answers are delivered later through the main
 * queue. Small text helpers check, normalise and create the UUID text.
 */
#include "platform/Device.h"

#include <sys/utsname.h>
#include <uuid/uuid.h>

#include <cctype>
#include <cerrno>
#include <filesystem>

#include "platform/FileUtil.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Runtime.h"
#include "platform/Singleton.h"

namespace zentu {
namespace {

// Accepts exactly 36 characters: dashes at offsets 8, 13, 18 and 23, and hex digits of either case
// everywhere else.
bool isUuid(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

std::string upper(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string trimmed(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

// uuid_unparse_upper writes 36 characters plus a terminating NUL, hence the 37-byte buffer.
std::string newUuid() {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_upper(id, text);
  return text;
}

}  // namespace

Device& Device::current() { return Singleton<Device>::instance(); }

Device::Device() = default;

std::string Device::identifierForVendor() {
  // The value is cached after the first call, so the file is read at most once per object. A
  // failed store therefore still gives the same identifier for this object's lifetime.
  if (vendorId_) return *vendorId_;
  const std::string folder = Runtime::dataFolder() + "/Device";
  const std::string path = folder + "/identifierForVendor";
  int code = 0;
  std::string reason;
  // A missing file is the normal first run and is not logged; any other read error is logged.
  if (auto stored = fileutil::readFile(path, &code, &reason)) {
    const std::string text = trimmed(*stored);
    if (isUuid(text)) {
      // Stored lower-case text is accepted and returned in upper case.
      vendorId_ = upper(text);
      return *vendorId_;
    }
    logLine("Device: the stored vendor identifier is not a UUID; making a new one");
  } else if (code != ENOENT) {
    logLine("Device: cannot read " + path + ": " + reason + "; making a new vendor identifier");
  }
  vendorId_ = newUuid();
  std::string error;
  if (!fileutil::makeFolders(folder) || !fileutil::writeFileAtomic(path, *vendorId_ + "\n", 0644, &error)) {
    logLine("Device: cannot store the vendor identifier: " + (error.empty() ? "cannot create " + folder : error));
  }
  return *vendorId_;
}

std::string Device::machine() const {
  if (!profile_.machine.empty()) return profile_.machine;
  struct utsname name {};
  if (::uname(&name) != 0) return "";
  return name.machine;
}

void Device::requestTrackingAuthorization(std::function<void(int status)> completion) {
  // A status already set wins over the profile's answer. The profile is read now, not when the
  // queued work runs.
  const int answer = trackingStatus_ != 0 ? trackingStatus_ : profile_.trackingAuthorizationAnswer;
  std::weak_ptr<int> alive = alive_;
  MainQueue::main().post([this, alive, answer, completion = std::move(completion)] {
    // The weak pointer expires when the device is destroyed, so queued work does not write into a
    // destroyed device; the completion still runs with the answer. The status is written only
    // while it is still 0, so a status set in the meantime stays.
    if (alive.lock() && trackingStatus_ == 0) trackingStatus_ = answer;
    if (completion) completion(answer);
  });
}

}  // namespace zentu
