/*
 * Keeps bytes by key in a QNKVStorage whose type is chosen from the inline threshold, with one
 * mutex around every storage call and every limit field. Values above the threshold become files
 * named by the MD5 hex of the key, and the rest stay inline. Limits apply only when trimToLimits
 * runs, either directly or through trimIfDue, which waits autoTrimInterval seconds of the runtime
 * clock between trims.
 */
#include "common/image/ImageDiskCache.h"

#include <climits>
#include <cstdint>

#include "common/Crypto.h"
#include "common/kv/QNKVStorage.h"
#include "platform/Runtime.h"

namespace zentu {

std::shared_ptr<ImageDiskCache> ImageDiskCache::create(const std::string& path, std::size_t inlineThreshold) {
  // Only the two extreme thresholds pick a storage that keeps everything in one place; any other
  // threshold needs the mixed type. A storage that cannot be opened makes create return nullptr.
  QNKVStorageType type = QNKVStorageTypeMixed;
  if (inlineThreshold == 0) type = QNKVStorageTypeFile;
  if (inlineThreshold == SIZE_MAX) type = QNKVStorageTypeSQLite;
  auto storage = QNKVStorage::initWithPath(path, type);
  if (!storage) return nullptr;
  return std::make_shared<ImageDiskCache>(path, inlineThreshold, std::move(storage));
}

ImageDiskCache::ImageDiskCache(std::string path, std::size_t inlineThreshold, std::shared_ptr<QNKVStorage> storage)
    : path_(std::move(path)), inlineThreshold_(inlineThreshold), storage_(std::move(storage)) {}

ImageDiskCache::~ImageDiskCache() = default;

std::optional<std::string> ImageDiskCache::dataForKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  return storage_->getItemValueForKey(key);
}

bool ImageDiskCache::containsDataForKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  return storage_->itemExistsForKey(key);
}

bool ImageDiskCache::setData(const std::string& key, const std::string& data) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A value exactly at the threshold stays inline; one byte more goes to a file.
  if (data.size() > inlineThreshold_) return storage_->saveItemWithKey(key, data, md5Hex(key), std::nullopt);
  return storage_->saveItemWithKey(key, data);
}

bool ImageDiskCache::removeDataForKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  return storage_->removeItemForKey(key);
}

bool ImageDiskCache::removeAllData() {
  std::lock_guard<std::mutex> lock(mutex_);
  return storage_->removeAllItems();
}

int ImageDiskCache::totalCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return storage_->getItemsCount();
}

int ImageDiskCache::totalCost() {
  std::lock_guard<std::mutex> lock(mutex_);
  return storage_->getItemsSize();
}

void ImageDiskCache::setCountLimit(std::int32_t limit) {
  std::lock_guard<std::mutex> lock(mutex_);
  countLimit_ = limit;
}

void ImageDiskCache::setCostLimit(std::int32_t limit) {
  std::lock_guard<std::mutex> lock(mutex_);
  costLimit_ = limit;
}

void ImageDiskCache::setAgeLimit(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  ageLimit_ = seconds;
}

std::int32_t ImageDiskCache::countLimit() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return countLimit_;
}

std::int32_t ImageDiskCache::costLimit() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return costLimit_;
}

double ImageDiskCache::ageLimit() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ageLimit_;
}

void ImageDiskCache::setAutoTrimInterval(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  autoTrimInterval_ = seconds;
}

bool ImageDiskCache::trimIfDue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    double now = Runtime::clock().now();
    // lastTrim_ starts at -1, so the first call always trims. With a 60 s interval, a trim at 100
    // and a call at 130 return false. The lock is dropped first because trimToLimits takes the
    // same mutex.
    if (lastTrim_ >= 0 && now - lastTrim_ < autoTrimInterval_) return false;
  }
  trimToLimits();
  return true;
}

bool ImageDiskCache::trimToLimits() {
  std::lock_guard<std::mutex> lock(mutex_);
  lastTrim_ = Runtime::clock().now();
  bool ok = storage_->removeItemsToFitCount(countLimit_);
  // Each call sits before && ok, so every step runs even after a failure, and any failure makes
  // the result false.
  ok = storage_->removeItemsToFitSize(costLimit_) && ok;
  double oldest = Runtime::clock().now() - ageLimit_;
  // Skipped for a negative limit or for a cutoff that is not a positive int32. With now at 1000000
  // and a limit of 604800 seconds, items earlier than 395200 are removed.
  if (ageLimit_ >= 0 && oldest > 0 && oldest < static_cast<double>(INT32_MAX)) {
    ok = storage_->removeItemsEarlierThanTime(static_cast<std::int32_t>(oldest)) && ok;
  }
  return ok;
}

}  // namespace zentu
