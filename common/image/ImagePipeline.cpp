/*
 * Delivers images for addresses from three sources in turn: the memory cache, the disk cache read
 * on a worker, then the shared HttpTransport. Downloaded bytes are decoded on a worker and kept on
 * disk only when they decode. The result is posted back to the main queue, where the image enters
 * memory and finish() calls every waiter for that address. waiting_ groups requests per address so
 * only the first starts any work. Callbacks into the pipeline hold only a weak pointer, so results
 * reaching a destroyed pipeline are dropped.
 */
#include "common/image/ImagePipeline.h"

#include "platform/HttpTransport.h"
#include "platform/MainQueue.h"
#include "platform/Runtime.h"
#include "platform/Singleton.h"
#include "platform/WorkerPool.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

namespace zentu {
namespace {

bool isHttpAddress(const std::string& url) {
  auto startsWith = [&](const char* prefix) {
    std::size_t n = std::char_traits<char>::length(prefix);
    if (url.size() <= n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

}  // namespace

ImagePipeline& ImagePipeline::shared() { return Singleton<ImagePipeline>::instance(); }

std::shared_ptr<ImagePipeline> ImagePipeline::sharedPtr() { return Singleton<ImagePipeline>::shared(); }

void ImagePipeline::install() {
  ui::ImageView::setLoaderHook([](std::shared_ptr<ui::ImageView> view, const std::string& url) {
    ImagePipeline::shared().setImageWithURL(view, url);
  });
}

ImagePipeline::ImagePipeline() : ImagePipeline(ImageDiskCache::create(Runtime::dataFolder() + "/Caches/com.zentu.image")) {}

ImagePipeline::ImagePipeline(std::shared_ptr<ImageDiskCache> diskCache) : disk_(std::move(diskCache)) {}

void ImagePipeline::setImageWithURL(const std::shared_ptr<ui::ImageView>& view, const std::string& url) {
  if (!view) return;
  if (auto image = memory_.objectForKey(url)) {
    if (view->imageURL() == url) view->setImage(image);
    return;
  }
  std::weak_ptr<ui::ImageView> weakView = view;
  loadImage(url, [weakView, url](std::shared_ptr<ui::Image> image) {
    auto target = weakView.lock();
    // A freed view, a view reused for another address, or a failed load leaves the view's image
    // unchanged.
    if (!target || !image || target->imageURL() != url) return;
    target->setImage(std::move(image));
  });
}

void ImagePipeline::loadImage(const std::string& url, Completion completion) {
  auto queue = MainQueue::mainPtr();
  if (!isHttpAddress(url)) {
    // Unusable addresses and memory hits are also answered through a post, so the completion never
    // runs inside loadImage.
    queue->post([completion = std::move(completion)] {
      if (completion) completion(nullptr);
    });
    return;
  }
  if (auto image = memory_.objectForKey(url)) {
    queue->post([completion = std::move(completion), image] {
      if (completion) completion(image);
    });
    return;
  }
  auto& waiters = waiting_[url];
  waiters.push_back(std::move(completion));
  if (waiters.size() > 1) return;  // already on its way

  std::weak_ptr<ImagePipeline> weak = weak_from_this();
  WorkerPool::shared().submit([weak, url, disk = disk_, queue] {
    std::shared_ptr<ui::Image> image;
    // Bytes on disk that fail to decode leave image null, which sends afterDisk on to a download.
    if (disk) {
      if (auto data = disk->dataForKey(url)) image = ui::Image::fromData(*data);
    }
    queue->post([weak, url, image] {
      if (auto self = weak.lock()) self->afterDisk(url, image);
    });
  });
}

void ImagePipeline::afterDisk(const std::string& url, std::shared_ptr<ui::Image> image) {
  if (image) {
    memory_.setObject(url, image);
    finish(url, std::move(image));
    return;
  }
  download(url);
}

void ImagePipeline::download(const std::string& url) {
  HttpRequest request;
  request.url = url;
  request.timeoutSeconds = timeout_;
  std::weak_ptr<ImagePipeline> weak = weak_from_this();
  auto transport = HttpTransport::shared();
  if (!transport) {
    // Without a shared transport, the waiters are answered with nullptr at once.
    finish(url, nullptr);
    return;
  }
  transport->send(std::move(request), [weak, url, disk = disk_](HttpResponse response) {
    auto self = weak.lock();
    if (!self) return;
    // A transport failure, any non-2xx status, or an empty body counts as no image.
    if (response.failed || response.status < 200 || response.status >= 300 || response.body.empty()) {
      self->finish(url, nullptr);
      return;
    }
    // Decode and store off the main queue; only bytes that decode are kept.
    auto queue = MainQueue::mainPtr();
    WorkerPool::shared().submit([weak, url, disk, queue, body = std::move(response.body)] {
      auto image = ui::Image::fromData(body);
      if (image && disk) {
        disk->setData(url, body);
        disk->trimIfDue();
      }
      queue->post([weak, url, image] {
        auto self = weak.lock();
        if (!self) return;
        if (image) self->memory_.setObject(url, image);
        self->finish(url, image);
      });
    });
  });
}

void ImagePipeline::finish(const std::string& url, std::shared_ptr<ui::Image> image) {
  auto found = waiting_.find(url);
  if (found == waiting_.end()) return;
  // Waiters are moved out and the entry erased before any is called, so a completion that loads
  // the same address starts a new load instead of joining the list being run.
  auto waiters = std::move(found->second);
  waiting_.erase(found);
  for (auto& completion : waiters) {
    if (completion) completion(image);
  }
}

}  // namespace zentu
