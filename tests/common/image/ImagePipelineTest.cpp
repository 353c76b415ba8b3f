/*
 * Tests the image pipeline through image views, using an in-process transport that answers from a
 * map of canned replies keyed by URL. SetUp installs that transport as the shared one and installs
 * the pipeline, so a view given a URL shows the placeholder, then the image once the main queue is
 * pumped by settle(). The tests cover the memory, disk and network paths, failed loads, late
 * replies after a view moves to another URL, shared requests, and stored bytes that no longer
 * decode. The second half tests the memory cache's least-recently-used eviction by count and cost,
 * and the disk cache's inline-or-file storage and trimming.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>

#include "common/Crypto.h"
#include "platform/HttpTransport.h"
#include "common/image/ImagePipeline.h"
#include "common/kv/QNKVStorage.h"
#include "platform/MainQueue.h"
#include "platform/Runtime.h"
#include "platform/Singleton.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

using namespace zentu;

namespace {

// PNG bytes of a solid square, used as reply bodies and compared byte for byte with the disk
// cache.
std::string png(ui::Color color, double side = 4) { return ui::Image::solid(ui::Size{side, side}, color)->pngData(); }
const ui::Color kRed = ui::Color::rgba(1, 0, 0);
const ui::Color kBlue = ui::Color::rgba(0, 0, 1);

// Checks only the top-left pixel, with 0.01 tolerance on each colour channel and alpha ignored; a
// null image never matches.
bool isColour(const std::shared_ptr<ui::Image>& image, ui::Color colour) {
  if (!image) return false;
  ui::Color c = image->pixel(0, 0);
  return std::abs(c.r - colour.r) < 0.01 && std::abs(c.g - colour.g) < 0.01 && std::abs(c.b - colour.b) < 0.01;
}

// A missing folder counts as 0 entries, since the error code ends the loop instead of throwing.
std::size_t fileCount(const std::string& folder) {
  std::error_code ec;
  std::size_t n = 0;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    ++n;
  return n;
}

// Replies by address; unknown addresses get a 404.
class ImagePipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler may run off the main thread, so the reply maps are read under the mutex; an
    // unknown URL gets a 404 with no body.
    transport = std::make_shared<InProcessTransport>([this](const HttpRequest& request) {
      HttpResponse response;
      std::function<void()> before;
      {
        std::lock_guard<std::mutex> lock(mutex);
        auto found = replies.find(request.url);
        if (found == replies.end()) {
          response.status = 404;
          return response;
        }
        response = found->second;
        // operator[] yields an empty function for URLs without a hook; the hook is copied under
        // the lock but called after it is released, so a hook that blocks does not hold the mutex.
        before = beforeReply[request.url];
      }
      if (before) before();
      return response;
    });
    HttpTransport::setShared(transport);
    // Installs a fresh pipeline for each test.
    ImagePipeline::install();
    // A 2x2 grey image; tests compare against this exact object, so seeing it means no loaded
    // image replaced it.
    placeholder = ui::Image::solid(ui::Size{2, 2}, ui::Color::white(0.5));
  }
  void TearDown() override {
    // The transport's handler captures this fixture, so the loader hook and shared transport are
    // cleared before the fixture is destroyed.
    ui::ImageView::setLoaderHook({});
    HttpTransport::setShared(nullptr);
  }

  void reply(const std::string& url, const std::string& body, int status = 200) {
    std::lock_guard<std::mutex> lock(mutex);
    HttpResponse response;
    response.status = status;
    response.body = body;
    replies[url] = response;
  }
  // A failed reply with the cannot-connect code, with no status or body.
  void failConnection(const std::string& url) {
    std::lock_guard<std::mutex> lock(mutex);
    HttpResponse response;
    response.failed = true;
    response.errorCode = kHttpErrorCannotConnect;
    replies[url] = response;
  }
  // True only if every pending load finishes within the limit of 30; the comma then runs the queue
  // until idle and still yields true, so completions posted at the end are delivered before the
  // test checks views.
  bool settle() {
    return MainQueue::main().runUntil([] { return ImagePipeline::shared().pendingCount() == 0; }, 30) &&
           (MainQueue::main().runUntilIdle(), true);
  }
  std::shared_ptr<ui::ImageView> viewLoading(const std::string& url) {
    auto view = std::make_shared<ui::ImageView>();
    // The placeholder is shown at once, and loading starts from here.
    view->setImageWithURL(url, placeholder);
    return view;
  }

  std::mutex mutex;
  std::map<std::string, HttpResponse> replies;
  std::map<std::string, std::function<void()>> beforeReply;
  std::shared_ptr<InProcessTransport> transport;
  std::shared_ptr<ui::Image> placeholder;
};

TEST_F(ImagePipelineTest, AViewShowsThePlaceholderThenTheImageFromMemoryDiskOrNetwork) {
  const std::string url = "http://127.0.0.1/avatar.png";
  reply(url, png(kRed));
  auto first = viewLoading(url);
  // No image has been read from any cache yet, so the placeholder shows.
  EXPECT_EQ(first->image(), placeholder);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(isColour(first->image(), kRed));
  EXPECT_EQ(transport->requests().size(), 1u);
  EXPECT_EQ(transport->requests()[0].method, "GET");

  // From memory: at once, without a request.
  auto second = viewLoading(url);
  // Served from memory during the call itself, as the very same image object.
  EXPECT_EQ(second->image(), first->image());
  EXPECT_EQ(transport->requests().size(), 1u);

  // From disk: a new pipeline (empty memory) on the same folder.
  Singleton<ImagePipeline>::drop();
  auto third = viewLoading(url);
  // The disk read happens later on, so the placeholder shows first.
  EXPECT_EQ(third->image(), placeholder);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(isColour(third->image(), kRed));
  // The image came from disk, so the request count is still 1.
  EXPECT_EQ(transport->requests().size(), 1u);
}

TEST_F(ImagePipelineTest, FailuresLeaveThePlaceholderAndCacheNothing) {
  // A 404 fails even with a valid PNG body; the HTML and empty bodies reach the pipeline but do
  // not decode.
  reply("http://127.0.0.1/missing.png", png(kRed), 404);
  reply("http://127.0.0.1/text.png", "<html>not an image</html>");
  reply("http://127.0.0.1/empty.png", "");
  failConnection("http://127.0.0.1/refused.png");
  const std::string urls[] = {"http://127.0.0.1/missing.png", "http://127.0.0.1/text.png",
                              "http://127.0.0.1/empty.png",   "http://127.0.0.1/refused.png",
                              "ftp://127.0.0.1/a.png",        "not an address",
                              "file:///etc/passwd"};
  for (const auto& url : urls) {
    SCOPED_TRACE(url);
    auto view = viewLoading(url);
    std::vector<std::shared_ptr<ui::Image>> results;
    // Each URL is loaded twice, once by the view and once directly, yet the direct load must
    // complete exactly once, with a null image.
    ImagePipeline::shared().loadImage(url, [&](std::shared_ptr<ui::Image> image) { results.push_back(image); });
    ASSERT_TRUE(settle());
    EXPECT_EQ(view->image(), placeholder);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], nullptr);
    EXPECT_FALSE(ImagePipeline::shared().memoryCache().containsObjectForKey(url));
  }
  // No failure may leave anything on disk.
  EXPECT_EQ(ImagePipeline::shared().diskCache()->totalCount(), 0);
  // Only the http addresses went out, one request each (the view and the
  // direct load share it).
  EXPECT_EQ(transport->requests().size(), 4u);
}

TEST_F(ImagePipelineTest, ALateReplyNeverLandsInAViewGivenAnotherAddress) {
  const std::string slow = "http://127.0.0.1/slow.png";
  const std::string fast = "http://127.0.0.1/fast.png";
  reply(slow, png(kRed));
  reply(fast, png(kBlue));
  std::promise<void> release;
  auto released = release.get_future().share();
  // The slow reply blocks on the shared future until the test releases it, which keeps it
  // outstanding while the view switches URL.
  beforeReply[slow] = [released] { released.wait(); };

  auto view = viewLoading(slow);
  // Waits until the slow request has actually reached the transport.
  ASSERT_TRUE(MainQueue::main().runUntil([&] { return transport->requests().size() == 1; }, 30));
  view->setImageWithURL(fast, placeholder);  // the slow reply is still out
  // The slow reply now finishes after the view was given the fast URL.
  release.set_value();
  ASSERT_TRUE(settle());
  // The view keeps the fast URL and the blue image; the red reply must not replace it.
  EXPECT_EQ(view->imageURL(), fast);
  EXPECT_TRUE(isColour(view->image(), kBlue));
  EXPECT_EQ(transport->requests().size(), 2u);
  // The slow image still went to the caches for the next view that wants it.
  EXPECT_TRUE(ImagePipeline::shared().memoryCache().containsObjectForKey(slow));
}

TEST_F(ImagePipelineTest, LoadsOfOneAddressShareOneRequest) {
  const std::string url = "http://127.0.0.1/shared.png";
  reply(url, png(kBlue));
  // Two views and a direct load of one URL while the first request is still pending.
  auto a = viewLoading(url);
  auto b = viewLoading(url);
  int completions = 0;
  ImagePipeline::shared().loadImage(url, [&](std::shared_ptr<ui::Image> image) {
    completions++;
    EXPECT_TRUE(isColour(image, kBlue));
  });
  ASSERT_TRUE(settle());
  EXPECT_EQ(transport->requests().size(), 1u);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(isColour(a->image(), kBlue));
  // Both views end up holding the very same decoded image object.
  EXPECT_EQ(a->image(), b->image());
}

TEST_F(ImagePipelineTest, StoredBytesThatNoLongerDecodeAreFetchedAgain) {
  const std::string url = "http://127.0.0.1/again.png";
  reply(url, png(kRed));
  // Plants bytes that do not decode under the URL's disk key.
  ImagePipeline::shared().diskCache()->setData(url, "garbage");
  auto view = viewLoading(url);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(isColour(view->image(), kRed));
  // The bad disk entry causes one network fetch.
  EXPECT_EQ(transport->requests().size(), 1u);
  // The fetched PNG replaces the bad bytes on disk.
  EXPECT_EQ(ImagePipeline::shared().diskCache()->dataForKey(url), png(kRed));
}

// ---------------------------------------------------------------- caches

TEST(ImageMemoryCache, EvictsTheLeastRecentlyUsedByCountAndCost) {
  auto image = ui::Image::solid(ui::Size{2, 2}, kRed);
  // The fixed cost of this 2x2 image is 16; the cases below pass their own cost of 10 instead.
  ASSERT_EQ(ImageMemoryCache::costOf(*image), 16u);
  struct Case {
    const char* name;
    std::size_t countLimit, costLimit;
    std::vector<std::string> kept;
  };
  // Each costs 10; "a" is read after "c" is stored, then "d" comes.
  const Case cases[] = {
      {"count", 3, 1000, {"a", "c", "d"}},
      {"cost", 100, 25, {"c", "d"}},
      {"both", 2, 15, {"d"}},
  };
  // count 3: reading a leaves b least recent, so d evicts b. cost 25: storing c reaches 30 and
  // evicts a, the read of a then misses, and d reaches 30 again and evicts b, leaving c and d.
  // both: any two entries cost 20, more than 15, so each store leaves only the newest one, d.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImageMemoryCache cache(c.countLimit, c.costLimit);
    for (const char* key : {"a", "b", "c"}) cache.setObject(key, image, 10);
    cache.objectForKey("a");
    cache.setObject("d", image, 10);
    std::vector<std::string> kept;
    for (const char* key : {"a", "b", "c", "d"})
      if (cache.containsObjectForKey(key)) kept.push_back(key);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(cache.totalCost(), 10 * kept.size());
  }
  ImageMemoryCache cache(10, 15);
  // A cost of 16 exceeds the limit of 15 by itself, so the entry is not kept at all.
  cache.setObject("huge", image, 16);  // alone above the cost limit
  EXPECT_EQ(cache.totalCount(), 0u);
  cache.setObject("x", image, 5);
  cache.setObject("x", image, 7);  // replacing keeps one entry and its new cost
  EXPECT_EQ(cache.totalCount(), 1u);
  EXPECT_EQ(cache.totalCost(), 7u);
  // Lowering the count limit to 0 empties the cache at once.
  cache.setCountLimit(0);
  EXPECT_EQ(cache.totalCount(), 0u);
}

TEST(ImageDiskCache, SmallValuesGoInlineLargeOnesToFilesNamedByTheirKey) {
  struct Case {
    std::size_t threshold;
    std::size_t filesForSmallAndLarge;
  };
  // A value larger than the threshold goes to its own file: at 100 only the 500-byte value does,
  // at 0 both do, at SIZE_MAX neither does.
  for (const Case c : {Case{100, 1}, Case{0, 2}, Case{SIZE_MAX, 0}}) {
    SCOPED_TRACE(c.threshold);
    // Each case starts over, so the file counts include only that case's two values.
    Runtime::resetForTests();
    std::string path = Runtime::dataFolder() + "/images";
    auto cache = ImageDiskCache::create(path, c.threshold);
    ASSERT_TRUE(cache);
    std::string small(50, 's'), large(500, 'l');
    ASSERT_TRUE(cache->setData("http://h/small", small));
    ASSERT_TRUE(cache->setData("http://h/large", large));
    EXPECT_EQ(fileCount(path + "/data"), c.filesForSmallAndLarge);
    if (c.threshold == 100) {
      // Files are named by the MD5 hex digest of their key.
      EXPECT_TRUE(std::filesystem::exists(path + "/data/" + md5Hex("http://h/large")));
    }
    EXPECT_EQ(cache->dataForKey("http://h/small"), small);
    EXPECT_EQ(cache->dataForKey("http://h/large"), large);
    EXPECT_EQ(cache->totalCount(), 2);
    // Total cost is the sum of the value sizes, 50 + 500.
    EXPECT_EQ(cache->totalCost(), 550);
  }
}

// Values alternate 60 bytes for even i and 80 for odd i, with the clock moved an hour after each
// write, so k0 was written at hour 0 and k5 at hour 5.
TEST(ImageDiskCache, TrimsToItsCountCostAndAgeLimits) {
  std::string path = Runtime::dataFolder() + "/images";
  auto cache = ImageDiskCache::create(path, 100);
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(cache->setData("k" + std::to_string(i), std::string(60 + 20 * (i % 2), 'x')));
    MainQueue::main().advance(3600);
  }
  // Reading k0 at hour 6 makes it the most recently used, so the least recent order becomes k1,
  // k2, k3, k4, k5, k0.
  ASSERT_TRUE(cache->dataForKey("k0"));  // now the most recently used
  EXPECT_TRUE(cache->trimToLimits());    // the defaults keep everything
  EXPECT_EQ(cache->totalCount(), 6);

  cache->setCountLimit(5);
  EXPECT_TRUE(cache->trimToLimits());
  // The count limit of 5 removes one entry, the least recently used k1.
  EXPECT_FALSE(cache->containsDataForKey("k1"));
  cache->setCostLimit(300);  // k2..k5 and k0 cost 60+80+60+80+60 = 340
  EXPECT_TRUE(cache->trimToLimits());
  // Removing k2, the least recent, leaves 340 - 60 = 280, within 300.
  EXPECT_FALSE(cache->containsDataForKey("k2"));
  EXPECT_EQ(cache->totalCost(), 280);
  cache->setAgeLimit(2.5 * 3600);  // unused for longer than that: k3
  EXPECT_TRUE(cache->trimToLimits());
  // At hour 6, k3 was last used 3 hours before, beyond the 2.5-hour limit, while k4 was used 2
  // hours before.
  EXPECT_FALSE(cache->containsDataForKey("k3"));
  EXPECT_TRUE(cache->containsDataForKey("k4"));
  EXPECT_TRUE(cache->containsDataForKey("k0"));
  EXPECT_EQ(cache->totalCount(), 3);

  // Writers trim at most once a minute.
  cache->setCountLimit(1);
  // Called within a minute of the last trim, it does nothing and returns false, even though the
  // count limit is now exceeded.
  EXPECT_FALSE(cache->trimIfDue());
  EXPECT_EQ(cache->totalCount(), 3);
  MainQueue::main().advance(60);
  EXPECT_TRUE(cache->trimIfDue());
  // After 60 more seconds it trims, and the count limit of 1 leaves a single entry.
  EXPECT_EQ(cache->totalCount(), 1);
}

}  // namespace
