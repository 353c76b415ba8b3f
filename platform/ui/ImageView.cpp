/*
 * Keeps one process-wide loader hook behind a mutex and hands views to it from setImageWithURL;
 * the image view itself ignores touches and draws its image across its bounds using its content
 * mode.
 */
#include "platform/ui/ImageView.h"

#include <mutex>

#include "platform/ui/DrawContext.h"
#include "platform/ui/Image.h"

namespace zentu::ui {

namespace {
std::mutex& hookMutex() {
  static std::mutex m;
  return m;
}
ImageView::LoaderHook& hookSlot() {
  static ImageView::LoaderHook hook;
  return hook;
}
}  // namespace

ImageView::ImageView() { setUserInteractionEnabled(false); }
ImageView::ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }
// A view built from an image takes the image's point size as its frame at the origin.
ImageView::ImageView(std::shared_ptr<Image> image) : image_(std::move(image)) {
  setUserInteractionEnabled(false);
  if (image_) setFrame(Rect(0, 0, image_->width(), image_->height()));
}

void ImageView::setImageWithURL(const std::string& url, std::shared_ptr<Image> placeholder) {
  image_ = std::move(placeholder);
  url_ = url;
  // loaderHook returns a copy taken under the lock, so the hook runs with the mutex released.
  auto hook = loaderHook();
  // Only a view owned by a shared pointer can be handed to the loader.
  auto self = std::static_pointer_cast<ImageView>(weak_from_this().lock());
  // With no hook, an empty address or a view not owned by a shared pointer, the placeholder and
  // address are still stored but nothing is loaded.
  if (hook && self && !url.empty()) hook(self, url);
}

void ImageView::setLoaderHook(LoaderHook hook) {
  std::lock_guard<std::mutex> lock(hookMutex());
  hookSlot() = std::move(hook);
}

ImageView::LoaderHook ImageView::loaderHook() {
  std::lock_guard<std::mutex> lock(hookMutex());
  return hookSlot();
}

Size ImageView::intrinsicContentSize() const {
  // Reports -1 by -1 when there is no image.
  if (!image_) return Size{-1, -1};
  return image_->size();
}

void ImageView::draw(DrawContext& context) const {
  if (image_) context.drawImage(*image_, Rect(0, 0, width(), height()), contentMode());
}

}  // namespace zentu::ui
