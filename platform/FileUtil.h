// Small file helpers of the platform services: atomic writes (temporary file
// in the same folder, fsync, rename, fsync of the folder), whole-file reads,
// and the checks that keep caller-given names inside their folder.
// Any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zentu::fileutil {

// Writes `bytes` to `path` so that a reader (or a crash at any moment) sees
// either the previous file whole or the new one whole. The file gets `mode`.
// On failure returns false and, when `error` is given, says why.
bool writeFileAtomic(const std::string& path, std::string_view bytes, unsigned mode = 0644,
                     std::string* error = nullptr);

// Reads a whole file. Nothing when it is missing (errorCode ENOENT) or unreadable
// (errorCode the errno, `error` the reason).
std::optional<std::string> readFile(const std::string& path, int* errorCode = nullptr,
                                    std::string* error = nullptr);

// Creates a folder and its parents with `mode` for the folders it creates.
bool makeFolders(const std::string& path, unsigned mode = 0755);

// A single file name: not empty, no '/', no "..", no NUL.
bool isSafeFileName(std::string_view name);
// A relative path below a folder: not absolute, no NUL, no ".." and no "." segment
// ("a/b" and "a/b/" are fine, "" is the folder itself).
bool isSafeRelativePath(std::string_view path);

// Test hook: atomic writes call it after writing half the bytes to the temporary
// file and again once the temporary file is complete and synced, just before the
// rename, so a test can kill the process at either point. Empty: none.
enum class WriteStage { kPartiallyWritten, kWrittenNotRenamed };
using WriteFaultHook = std::function<void(WriteStage stage, const std::string& tempPath)>;
// Returns the previous hook.
WriteFaultHook setWriteFaultHookForTests(WriteFaultHook hook);

}  // namespace zentu::fileutil
