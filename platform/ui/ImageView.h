// ImageView: shows an image, scaled by its content mode. Images from an
// address go through a process-wide loader hook (installed by the image
// pipeline): setImageWithURL shows the placeholder at once, remembers the
// address, then calls the hook, which sets the image later only if the view
// still wants that address. Owned by std::shared_ptr. Main-queue only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace zentu::ui {

class Image;

class ImageView : public View {
 public:
  using LoaderHook = std::function<void(std::shared_ptr<ImageView> view, const std::string& url)>;

  ImageView();
  explicit ImageView(Rect frame);
  explicit ImageView(std::shared_ptr<Image> image);

  void setImage(std::shared_ptr<Image> image) { image_ = std::move(image); }
  std::shared_ptr<Image> image() const { return image_; }
  void setHighlightedImage(std::shared_ptr<Image> image) { highlighted_ = std::move(image); }
  void setImageWithURL(const std::string& url, std::shared_ptr<Image> placeholder);
  const std::string& imageURL() const { return url_; }
  static void setLoaderHook(LoaderHook hook);
  static LoaderHook loaderHook();

  Size intrinsicContentSize() const override;
  void draw(DrawContext& context) const override;

 private:
  std::shared_ptr<Image> image_;
  std::shared_ptr<Image> highlighted_;
  std::string url_;
};

}  // namespace zentu::ui
