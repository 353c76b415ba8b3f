// ImageDiskCache: encoded image bytes by key (the image's address), kept in a
// QNKVStorage. Values up to the inline threshold live in the manifest, larger
// ones in files named by the MD5 of the key. Trimmed to a count, a total size
// and an age (since last use) by trimToLimits().
//
// Thread-safe: every call to the store is serialised by the cache's own lock,
// so worker threads may read and write while the main queue asks for counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zentu {

class QNKVStorage;

class ImageDiskCache {
 public:
  static constexpr std::size_t kDefaultInlineThreshold = 20 * 1024;

  // nullptr when the folder cannot be used. A threshold of 0 keeps every
  // value in a file; SIZE_MAX keeps every value in the manifest.
  static std::shared_ptr<ImageDiskCache> create(const std::string& path,
                                                std::size_t inlineThreshold = kDefaultInlineThreshold);

  const std::string& path() const { return path_; }
  std::size_t inlineThreshold() const { return inlineThreshold_; }

  std::optional<std::string> dataForKey(const std::string& key);
  bool containsDataForKey(const std::string& key);
  bool setData(const std::string& key, const std::string& data);
  bool removeDataForKey(const std::string& key);
  bool removeAllData();
  // -1 on error.
  int totalCount();
  int totalCost();

  // Limits (defaults: no count limit, 100 MiB, one week).
  void setCountLimit(std::int32_t limit);
  void setCostLimit(std::int32_t limit);
  void setAgeLimit(double seconds);
  std::int32_t countLimit() const;
  std::int32_t costLimit() const;
  double ageLimit() const;
  // Removes the least recently used values until every limit holds.
  bool trimToLimits();
  // Trims when the last trim is at least the interval ago (default 60 s);
  // writers call it after each write. Returns whether it trimmed.
  bool trimIfDue();
  void setAutoTrimInterval(double seconds);

  ImageDiskCache(std::string path, std::size_t inlineThreshold, std::shared_ptr<QNKVStorage> storage);
  ~ImageDiskCache();

 private:
  std::string path_;
  std::size_t inlineThreshold_;
  mutable std::mutex mutex_;
  std::shared_ptr<QNKVStorage> storage_;
  std::int32_t countLimit_ = INT32_MAX;
  std::int32_t costLimit_ = 100 << 20;
  double ageLimit_ = 7 * 24 * 3600;
  double autoTrimInterval_ = 60;
  double lastTrim_ = -1;
};

}  // namespace zentu
