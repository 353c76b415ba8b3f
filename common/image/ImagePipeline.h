// ImagePipeline: loads images from http(s) addresses for the screens, through
// a memory cache of decoded images and a disk cache of the downloaded bytes,
// then over HTTP with the shared transport. Requests for one address while it
// is loading share the one load. Bytes that do not decode are a failure and
// are not cached.
//
// ImagePipeline::install() makes it the loader behind
// ui::ImageView::setImageWithURL: the view shows its placeholder at once and
// gets the image only if it still wants that address when the image arrives;
// a failure leaves the placeholder.
//
// Threads: call on the main queue. Disk reads and writes and decoding run on
// the worker pool; completions run on the main queue that was current when
// the load started. Process-wide (Singleton); views are held weakly.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/image/ImageDiskCache.h"
#include "common/image/ImageMemoryCache.h"

namespace zentu {
namespace ui {
class Image;
class ImageView;
}  // namespace ui

class ImagePipeline : public std::enable_shared_from_this<ImagePipeline> {
 public:
  using Completion = std::function<void(std::shared_ptr<ui::Image> image)>;  // nullptr on failure

  // The process-wide pipeline; its disk cache is "<data folder>/Caches/com.zentu.image".
  static ImagePipeline& shared();
  static std::shared_ptr<ImagePipeline> sharedPtr();
  // Installs the shared pipeline as the image views' loader.
  static void install();

  ImagePipeline();
  // A pipeline with a disk cache of its own (nullptr: memory only).
  explicit ImagePipeline(std::shared_ptr<ImageDiskCache> diskCache);

  // Calls completion exactly once, later, on the main queue.
  void loadImage(const std::string& url, Completion completion);
  // Loads into the view unless it has asked for another address meanwhile.
  // A memory hit lands at once.
  void setImageWithURL(const std::shared_ptr<ui::ImageView>& view, const std::string& url);

  ImageMemoryCache& memoryCache() { return memory_; }
  const std::shared_ptr<ImageDiskCache>& diskCache() const { return disk_; }
  // Addresses being loaded now.
  std::size_t pendingCount() const { return waiting_.size(); }
  // Seconds before a download gives up.
  void setTimeout(double seconds) { timeout_ = seconds; }

 private:
  void afterDisk(const std::string& url, std::shared_ptr<ui::Image> image);
  void download(const std::string& url);
  void finish(const std::string& url, std::shared_ptr<ui::Image> image);

  ImageMemoryCache memory_;
  std::shared_ptr<ImageDiskCache> disk_;
  std::unordered_map<std::string, std::vector<Completion>> waiting_;
  double timeout_ = 15;
};

}  // namespace zentu
