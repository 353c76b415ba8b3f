/*
 * Implements the file helpers directly on POSIX calls. An atomic write goes to a uniquely named
 * temporary file beside the target, in two halves with the test hook called between them. The file
 * is synced and the hook called again, then it is renamed over the target and the folder is
 * synced. Reads and folder creation report errno values. The two name checks are pure string
 * tests.
 */
#include "platform/FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace zentu::fileutil {
namespace {

std::mutex& hookMutex() {
  static std::mutex m;
  return m;
}
WriteFaultHook& hookSlot() {
  static WriteFaultHook hook;
  return hook;
}

// The hook is copied under the lock and called outside it. A hook may therefore call
// setWriteFaultHookForTests itself without deadlocking on the non-recursive mutex.
void callHook(WriteStage stage, const std::string& tempPath) {
  WriteFaultHook hook;
  {
    std::lock_guard<std::mutex> lock(hookMutex());
    hook = hookSlot();
  }
  if (hook) hook(stage, tempPath);
}

// Loops because write may take fewer bytes than asked. An interrupted call is retried; any other
// error ends the write.
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// "a/b/c" gives "a/b", "/c" gives "/", and "c" gives ".".
std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Reads errno, so every caller must keep errno intact until this point.
bool fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

}  // namespace

WriteFaultHook setWriteFaultHookForTests(WriteFaultHook hook) {
  std::lock_guard<std::mutex> lock(hookMutex());
  WriteFaultHook old = std::move(hookSlot());
  hookSlot() = std::move(hook);
  return old;
}

bool writeFileAtomic(const std::string& path, std::string_view bytes, unsigned mode, std::string* error) {
  if (path.empty() || path.back() == '/') {
    errno = EINVAL;
    return fail(error, "bad path");
  }
  // The temporary file sits in the target's folder, so the rename stays on one filesystem and
  // replaces the target in one step. mkostemp fills in the six X's and creates the file
  // exclusively.
  std::string temp = path + ".tmp-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fail(error, "cannot create " + temp);
  // errno is saved because close and unlink may overwrite it before fail() reads it.
  auto abandon = [&](const std::string& what) {
    const int saved = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    errno = saved;
    return fail(error, what);
  };
  // Sets exactly the requested mode, whatever mkostemp and the umask produced.
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) return abandon("cannot set the mode of " + temp);
  // Seven bytes are written as 3 then 4. For empty bytes both writes are zero-length, and both
  // hook calls still happen.
  const size_t half = bytes.size() / 2;
  if (!writeAll(fd, bytes.data(), half)) return abandon("cannot write " + temp);
  callHook(WriteStage::kPartiallyWritten, temp);
  if (!writeAll(fd, bytes.data() + half, bytes.size() - half)) return abandon("cannot write " + temp);
  // The data must reach the disk before the rename makes it visible; otherwise a crash could leave
  // the target name on an incomplete file.
  if (::fsync(fd) != 0) return abandon("cannot sync " + temp);
  if (::close(fd) != 0) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    return fail(error, "cannot close " + temp);
  }
  callHook(WriteStage::kWrittenNotRenamed, temp);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    return fail(error, "cannot rename " + temp + " to " + path);
  }
  // The rename itself is durable once the folder is synced.
  const int dirFd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened or synced does not fail the call, since the new file is already
  // in place.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

std::optional<std::string> readFile(const std::string& path, int* errorCode, std::string* error) {
  auto failed = [&](int code) -> std::optional<std::string> {
    if (errorCode) *errorCode = code;
    if (error) *error = std::strerror(code);
    return std::nullopt;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int saved = errno;
    ::close(fd);
    return failed(saved);
  }
  // Opening a folder read-only can succeed, so folders are refused here with EISDIR.
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return failed(EISDIR);
  }
  std::string out;
  // The size is only a hint. Reading continues until read returns 0, so a file that grows, or that
  // reports size 0, is still read whole.
  if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      ::close(fd);
      return failed(saved);
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  // On success the error text is left untouched.
  if (errorCode) *errorCode = 0;
  return out;
}

bool makeFolders(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  struct stat st {};
  // An existing path succeeds only if it is a folder; a file at that path fails the whole call.
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const std::string parent = folderOf(path);
  if (parent != path && parent != "." && parent != "/" && !makeFolders(parent, mode)) return false;
  // The umask cuts down mkdir's mode, hence the chmod. Folders that already existed keep their
  // mode.
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) {
    ::chmod(path.c_str(), static_cast<mode_t>(mode));  // regardless of the umask
    return true;
  }
  // Another creator may make the folder between the stat and the mkdir; that counts as success if
  // the result is a folder.
  return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isSafeFileName(std::string_view name) {
  // ".." anywhere in the name is refused, so "a..b" fails too, while ".hidden" passes.
  return !name.empty() && name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name != ".";
}

bool isSafeRelativePath(std::string_view path) {
  // "" passes because it has no segments. "a/b/" passes because the loop ends after the final
  // slash. "./a" and "a//b" fail.
  if (path.find('\0') != std::string_view::npos || path.find("..") != std::string_view::npos) return false;
  if (!path.empty() && path.front() == '/') return false;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (segment == ".") return false;
    if (segment.empty()) return false;  // "a//b"
    start = end + 1;
  }
  return true;
}

}  // namespace zentu::fileutil
