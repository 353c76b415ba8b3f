/*
 * Keeps decoded images in a list ordered most recent first, with a map from key to list node and a
 * running sum of entry costs; every method holds the mutex. Inserts and limit changes call
 * trimLocked, which drops entries from the back of the list until both the count and the cost fit.
 */
#include "common/image/ImageMemoryCache.h"

#include "platform/ui/Image.h"

namespace zentu {

ImageMemoryCache::ImageMemoryCache(std::size_t countLimit, std::size_t costLimit)
    : countLimit_(countLimit), costLimit_(costLimit) {}

std::shared_ptr<ui::Image> ImageMemoryCache::objectForKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = index_.find(key);
  if (found == index_.end()) return nullptr;
  // splice moves the node to the front without invalidating iterators, so the index entry stays
  // valid.
  lru_.splice(lru_.begin(), lru_, found->second);
  return found->second->image;
}

bool ImageMemoryCache::containsObjectForKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return index_.count(key) > 0;
}

void ImageMemoryCache::setObject(const std::string& key, std::shared_ptr<ui::Image> image) {
  std::size_t cost = image ? costOf(*image) : 0;
  setObject(key, std::move(image), cost);
}

void ImageMemoryCache::setObject(const std::string& key, std::shared_ptr<ui::Image> image, std::size_t cost) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = index_.find(key);
  // Any old entry under the key is removed first, so setting a null or too costly image also
  // removes what the key held.
  if (found != index_.end()) {
    totalCost_ -= found->second->cost;
    lru_.erase(found->second);
    index_.erase(found);
  }
  // A zero count limit keeps nothing. An image over the cost limit is refused rather than evicting
  // everything else.
  if (!image || cost > costLimit_ || countLimit_ == 0) return;
  lru_.push_front(Entry{key, std::move(image), cost});
  index_[key] = lru_.begin();
  totalCost_ += cost;
  trimLocked();
}

void ImageMemoryCache::removeObjectForKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = index_.find(key);
  if (found == index_.end()) return;
  totalCost_ -= found->second->cost;
  lru_.erase(found->second);
  index_.erase(found);
}

void ImageMemoryCache::removeAllObjects() {
  std::lock_guard<std::mutex> lock(mutex_);
  lru_.clear();
  index_.clear();
  totalCost_ = 0;
}

std::size_t ImageMemoryCache::totalCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lru_.size();
}

std::size_t ImageMemoryCache::totalCost() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return totalCost_;
}

std::size_t ImageMemoryCache::countLimit() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return countLimit_;
}

std::size_t ImageMemoryCache::costLimit() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return costLimit_;
}

void ImageMemoryCache::setCountLimit(std::size_t limit) {
  std::lock_guard<std::mutex> lock(mutex_);
  countLimit_ = limit;
  trimLocked();
}

void ImageMemoryCache::setCostLimit(std::size_t limit) {
  std::lock_guard<std::mutex> lock(mutex_);
  costLimit_ = limit;
  trimLocked();
}

std::size_t ImageMemoryCache::costOf(const ui::Image& image) {
  // A 1000 x 1000 image costs 4,000,000 bytes, so about eight such images fit the default 32 MiB.
  return static_cast<std::size_t>(image.pixelWidth()) * static_cast<std::size_t>(image.pixelHeight()) * 4;
}

void ImageMemoryCache::trimLocked() {
  while (!lru_.empty() && (lru_.size() > countLimit_ || totalCost_ > costLimit_)) {
    Entry& oldest = lru_.back();
    totalCost_ -= oldest.cost;
    // The index entry is erased while oldest, and the key it holds, are still alive; pop_back
    // destroys them.
    index_.erase(oldest.key);
    lru_.pop_back();
  }
}

}  // namespace zentu
