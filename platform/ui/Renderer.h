// The renderer: draws a view (and its subviews) or the whole screen into
// pixels with Cairo and Pango, and writes PNG files. Backgrounds, alpha,
// corner radii, clipping, borders, shadows, texts, images and every control
// draw themselves; animated properties are drawn as they are at the clock's
// current time. Main-queue only.
#pragma once

#include <memory>
#include <string>

namespace zentu::ui {

class Image;
class View;

// The view at its own size (its frame origin ignored). scale: pixels per point.
std::shared_ptr<Image> renderView(View& view, double scale = 2);
// Every visible window, back to front, at the main screen's size.
std::shared_ptr<Image> renderScreen(double scale = 2);
// PNG files of the above; false when the file cannot be written.
bool writeViewPNG(View& view, const std::string& path, double scale = 2);
bool writeScreenshot(const std::string& path, double scale = 2);
// A picture of a view as the platform's snapshot gives it (at the screen's scale).
std::shared_ptr<Image> captureView(View& view);
// The view drawn at the top left of a canvas of the given size in points (what is
// outside is cut off, what is not covered stays transparent), at the screen's scale.
std::shared_ptr<Image> captureView(View& view, double canvasWidth, double canvasHeight);

}  // namespace zentu::ui
