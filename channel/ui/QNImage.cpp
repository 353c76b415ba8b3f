#include "channel/ui/QNImage.h"

#include "platform/ui/Image.h"

namespace zentu {

// The toolkit looks in the game's QNSDK.bundle first, then the SDK's own bundle.
std::shared_ptr<ui::Image> sdkImageNamed(const std::string& name) { return ui::Image::named(name); }

}  // namespace zentu
