// Rendering a sample screen to PNG and checking pixels that prove each part was drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Runtime.h"
#include "platform/ui/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace zentu;
using namespace zentu::ui;

namespace {

// Point coordinates are multiplied by this to get pixel coordinates in every render and helper
// below. For example, the point (46, 201) becomes the pixel (92, 402).
constexpr double kScale = 2;
const Color kBackdrop = Color::hex("#3A5F8A");
const Color kPriceRed = Color::hex("#E02020");

// Two colours match only if every channel, alpha included, differs by strictly less than tol. The
// alpha test passes a tighter tol where a blended value is expected.
bool near(const Color& a, const Color& b, double tol = 0.06) {
  return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol && std::abs(a.a - b.a) < tol;
}

// Pixels in a point rectangle that are dark (text on white).
int darkPixels(const Image& img, Rect r) {
  int n = 0;
  // The point rectangle becomes a pixel range by scaling and truncating, with the far edge
  // exclusive. A box from y 210 to 250 scans pixel rows 420 to 499.
  for (int y = static_cast<int>(r.minY() * kScale); y < static_cast<int>(r.maxY() * kScale); ++y) {
    for (int x = static_cast<int>(r.minX() * kScale); x < static_cast<int>(r.maxX() * kScale); ++x) {
      Color c = img.pixel(x, y);
      // A pixel counts as dark when r+g+b is below 1.2. A light grey whose channels sum to 1.2 or
      // more is not counted, which is why the placeholder check can expect zero.
      if (c.r + c.g + c.b < 1.2) ++n;
    }
  }
  return n;
}

// The longest run of reddish pixels on any pixel row of the rectangle, in pixels.
int longestRedRun(const Image& img, Rect r) {
  int best = 0;
  for (int y = static_cast<int>(r.minY() * kScale); y < static_cast<int>(r.maxY() * kScale); ++y) {
    // The run restarts on each pixel row, so reddish pixels at the end of one row never join those
    // at the start of the next.
    int run = 0;
    for (int x = static_cast<int>(r.minX() * kScale); x < static_cast<int>(r.maxX() * kScale); ++x) {
      Color c = img.pixel(x, y);
      // A pixel is reddish only if red is strong while green and blue are both weak. White, black
      // and grey all fail the test.
      bool red = c.r > 0.6 && c.g < 0.5 && c.b < 0.5;
      run = red ? run + 1 : 0;
      best = std::max(best, run);
    }
  }
  return best;
}

// A non-empty ZENTU_SCREENSHOT_DIR wins; an unset or empty one falls back to the runtime data
// folder. The folder is created first so the PNG write has somewhere to go.
std::string outputFolder() {
  const char* dir = std::getenv("ZENTU_SCREENSHOT_DIR");
  std::string folder = dir && *dir ? dir : Runtime::dataFolder();
  std::filesystem::create_directories(folder);
  return folder;
}

// Builds a shown window whose page holds a white card at (45, 200), 300 by 300. Every child frame
// is in card coordinates, so the tests add 45 and 200 to get screen points.
struct Sample {
  std::shared_ptr<Window> window = Window::create();
  std::shared_ptr<View> card;
  std::shared_ptr<Label> title, price, plainPrice;
  std::shared_ptr<TextField> field;

  Sample() {
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto page = root->view();
    page->setBackgroundColor(kBackdrop);
    // The 24-point corner radius, together with clipping, lets the backdrop show at the card's
    // corners. The first pixel checks rely on this.
    card = std::make_shared<View>(Rect(45, 200, 300, 300));
    card->setBackgroundColor(Color::whiteColor());
    card->setCornerRadius(24);
    card->setClipsToBounds(true);
    page->addSubview(card);

    title = std::make_shared<Label>(Rect(0, 10, 300, 40));
    title->setText("支付中心");
    title->setFont(Font::systemWithWeight(20, FontWeight::Medium));
    title->setTextAlignment(TextAlignment::Center);
    card->addSubview(title);

    // The two prices share text, font and colour and differ only in strike-through. Any long red
    // run therefore comes from the strike line.
    AttributedString struck("￥648.00", TextAttributes{Font::system(24), kPriceRed});
    struck.strikeThroughAll();
    price = std::make_shared<Label>(Rect(20, 70, 200, 40));
    price->setAttributedText(struck);
    // sizeToFit makes the frame hug the text, so the label's width is the text width the red-run
    // ratios are measured against.
    price->sizeToFit();
    card->addSubview(price);
    plainPrice = std::make_shared<Label>(Rect(20, 120, 200, 40));
    plainPrice->setAttributedText(AttributedString("￥648.00", TextAttributes{Font::system(24), kPriceRed}));
    plainPrice->sizeToFit();
    card->addSubview(plainPrice);

    // The field sits at screen point (65, 380). The test's field box, (72, 385, 200, 30), lies
    // inside it, clear of the rounded border.
    field = std::make_shared<TextField>(Rect(20, 180, 260, 40));
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setPlaceholder("请输入账号");
    field->setFont(Font::system(18));
    card->addSubview(field);

    auto pay = Button::make(ButtonType::Custom, Rect(20, 240, 260, 44));
    pay->setTitle("平台币支付");
    pay->setBackgroundColor(Color::hex("#6137E7"));
    pay->setCornerRadius(6);
    card->addSubview(pay);
  }
};

}  // namespace

TEST(Renderer, SampleScreenShowsChineseTextRoundedCardAndStruckPrice) {
  Sample s;
  // Stops the test early if the font lacks any of these characters, so the dark pixels counted
  // later come from real glyphs.
  ASSERT_EQ(text::missingGlyphCount("支付中心请输入账号平台币支付￥", Font::system(20)), 0);
  auto shot = renderScreen(kScale);
  ASSERT_TRUE(shot);
  // The render covers the whole screen at kScale pixels per point.
  EXPECT_EQ(shot->pixelWidth(), static_cast<int>(Screen::bounds().width() * kScale));
  ASSERT_TRUE(writeScreenshot(outputFolder() + "/ui-sample.png", kScale));

  // The card's corner is rounded: just inside its box, the backdrop shows; further in, white.
  EXPECT_TRUE(near(shot->pixel(static_cast<int>(46 * kScale), static_cast<int>(201 * kScale)), kBackdrop));
  // The point (70, 225) is 25 points in from the card's corner, just past the 24-point radius, so
  // it must be white.
  EXPECT_TRUE(near(shot->pixel(static_cast<int>(70 * kScale), static_cast<int>(225 * kScale)), Color::whiteColor()));
  // The point (20, 100) lies outside the card altogether.
  EXPECT_TRUE(near(shot->pixel(static_cast<int>(20 * kScale), static_cast<int>(100 * kScale)), kBackdrop));

  // The Chinese title puts dark glyph pixels in its box; an empty title leaves none.
  Rect titleBox(45 + 90, 210, 120, 40);
  // The box spans x 135 to 255, centred on the card's middle at 195, and y 210 to 250, the title's
  // frame. That gives 240 by 80 pixels, of which more than 400 must be inked.
  int inked = darkPixels(*shot, titleBox);
  EXPECT_GT(inked, 400);
  s.title->setText("");
  // With an empty title the same box has no dark pixels, which proves the earlier ink is the
  // title's. The next line restores the text.
  EXPECT_EQ(darkPixels(*renderScreen(kScale), titleBox), 0);
  s.title->setText("支付中心");

  // The struck price has one red run across (nearly) its whole width; the plain one does not.
  Rect struckBox(45 + s.price->frame().x(), 200 + s.price->frame().y(), s.price->width(), s.price->height());
  Rect plainBox(45 + s.plainPrice->frame().x(), 200 + s.plainPrice->frame().y(), s.plainPrice->width(), s.plainPrice->height());
  // A struck price 100 points wide spans 200 pixels, so its longest run must exceed 170.
  EXPECT_GT(longestRedRun(*shot, struckBox), static_cast<int>(s.price->width() * kScale * 0.85));
  // Without the line, glyph strokes stay under half the width. For the same 100 points that is
  // fewer than 100 red pixels in a row.
  EXPECT_LT(longestRedRun(*shot, plainBox), static_cast<int>(s.plainPrice->width() * kScale * 0.5));

  // The field shows its placeholder in grey, then typed text in black.
  Rect fieldBox(45 + 27, 200 + 185, 200, 30);
  // The placeholder is drawn too light to count as dark.
  EXPECT_EQ(darkPixels(*shot, fieldBox), 0);
  s.field->setText("player01");
  // Typed text is drawn dark: more than 100 dark pixels in the same box.
  EXPECT_GT(darkPixels(*renderScreen(kScale), fieldBox), 100);
}

// The box is black from 10 to 50. Its red child spans 40 to 80 in root coordinates, so the pixel
// (60, 60) at scale 1 is in the child but outside the box.
TEST(Renderer, AlphaHiddenAndClippingChangeWhatIsDrawn) {
  auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
  root->setBackgroundColor(Color::whiteColor());
  auto box = std::make_shared<View>(Rect(10, 10, 40, 40));
  box->setBackgroundColor(Color::black());
  root->addSubview(box);
  auto child = std::make_shared<View>(Rect(30, 30, 40, 40));  // sticks out of box
  child->setBackgroundColor(Color::red());
  box->addSubview(child);

  auto full = renderView(*root, 1);
  EXPECT_TRUE(near(full->pixel(60, 60), Color::red()));  // unclipped child outside its parent
  box->setClipsToBounds(true);
  // With clipping on, the part of the child outside the box is dropped and the white root shows.
  EXPECT_TRUE(near(renderView(*root, 1)->pixel(60, 60), Color::whiteColor()));
  box->setAlpha(0.5);
  // The point (20, 20) is in the box but not in the child. At half alpha the black blends with the
  // white beneath, checked with a tighter tolerance.
  EXPECT_TRUE(near(renderView(*root, 1)->pixel(20, 20), Color::white(0.5), 0.03));
  box->setHidden(true);
  // A hidden box draws nothing, so the root's white shows through.
  EXPECT_TRUE(near(renderView(*root, 1)->pixel(20, 20), Color::whiteColor()));
  // A border is drawn on top of the content.
  box->setHidden(false);
  box->setAlpha(1);
  box->setBorderColor(Color::blue());
  box->setBorderWidth(2);
  // The point (10, 30) lies on the box's left edge. It shows the border's blue rather than the
  // box's black fill.
  EXPECT_TRUE(near(renderView(*root, 1)->pixel(10, 30), Color::blue()));
}

TEST(Renderer, CapturedViewIsAPngImageAtTheScreenScale) {
  auto v = std::make_shared<View>(Rect(0, 0, 30, 20));
  v->setBackgroundColor(Color::green());
  // Captured without a canvas size, the image matches the view's own 30 by 20 points at
  // Screen::scale().
  auto img = captureView(*v);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->pixelWidth(), static_cast<int>(30 * Screen::scale()));
  // Encodes to PNG and decodes again; the green must survive the round trip.
  auto back = Image::fromData(img->pngData());
  ASSERT_TRUE(back);
  EXPECT_TRUE(near(back->pixel(1, 1), Color::green()));
  // On a larger canvas (the key window's size) the rest stays transparent.
  auto wide = captureView(*v, 60, 40);
  EXPECT_EQ(wide->width(), 60);
  EXPECT_TRUE(near(wide->pixel(1, 1), Color::green()));
  // Past the view's 30 points the canvas stays fully transparent.
  EXPECT_EQ(wide->pixel(static_cast<int>(50 * Screen::scale()), 5).a, 0);
}
