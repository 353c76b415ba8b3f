// ImageMemoryCache: decoded images by key, least recently used first out,
// bounded by a count and by a cost (bytes of pixels, by default).
// Thread-safe; the pipeline uses it from the main queue.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zentu {
namespace ui {
class Image;
}

class ImageMemoryCache {
 public:
  explicit ImageMemoryCache(std::size_t countLimit = 200, std::size_t costLimit = 32u << 20);

  // The image, now the most recently used; nullptr when absent.
  std::shared_ptr<ui::Image> objectForKey(const std::string& key);
  bool containsObjectForKey(const std::string& key) const;
  // An image that alone costs more than the cost limit is not kept.
  void setObject(const std::string& key, std::shared_ptr<ui::Image> image, std::size_t cost);
  void setObject(const std::string& key, std::shared_ptr<ui::Image> image);
  void removeObjectForKey(const std::string& key);
  void removeAllObjects();

  std::size_t totalCount() const;
  std::size_t totalCost() const;
  std::size_t countLimit() const;
  std::size_t costLimit() const;
  // Lowering a limit evicts at once.
  void setCountLimit(std::size_t limit);
  void setCostLimit(std::size_t limit);

  // Bytes of the decoded pixels (4 per pixel).
  static std::size_t costOf(const ui::Image& image);

 private:
  struct Entry {
    std::string key;
    std::shared_ptr<ui::Image> image;
    std::size_t cost;
  };
  void trimLocked();

  mutable std::mutex mutex_;
  std::list<Entry> lru_;  // most recent first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  std::size_t countLimit_;
  std::size_t costLimit_;
  std::size_t totalCost_ = 0;
};

}  // namespace zentu
