// sdkImageNamed: the images the channel screens draw, from the SDK's resource
// bundle ("QNSDK.bundle" in the game's bundle, else the SDK's own copy). Names
// are given with or without ".png"; @2x and @3x files count. Main-queue only.
#pragma once

#include <memory>
#include <string>

namespace zentu {
namespace ui {
class Image;
}

// The image, or nullptr when the bundle has none by that name.
std::shared_ptr<ui::Image> sdkImageNamed(const std::string& name);

}  // namespace zentu
