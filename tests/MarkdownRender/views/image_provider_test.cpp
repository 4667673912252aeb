/*
 * Drives DefaultImageProvider, its view model and the inline provider against a loopback server.
 * The tests check what a block image shows before and after its picture arrives, which states the
 * view model passes through, cancellation, reuse of the cache between views and the natural size
 * of inline pictures. The fixture scripts a 1600 by 800 png and an html page, and shares one
 * session and one loader across every provider it builds, so later loads can be answered from the
 * cache. statesWhileLoading runs loadImage on a task while the host turns the main queue,
 * recording each published state. A load of three hundred pictures checks the worker pool's
 * per-host limit.
 */
#include "MarkdownRender/views/image_provider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "MarkdownRender/views/inline_text.h"
#include "layout_fixture.h"
#include "picture_bytes.h"
#include "platform/concurrency/task.h"
#include "platform/foundation/dispatch_queue.h"
#include "tests/support/loopback_server.h"

namespace MarkdownRender {
namespace {

using testsupport::LoopbackServer;
using testsupport::ScriptedReply;
using ui::Rect;
using ui::testing::type;
using ui::testing::WindowHost;
using Kind = DefaultImageState::Kind;

class ImageProviderTest : public ::testing::Test {
 protected:
  ImageProviderTest() {
    server.reply("GET", "/wide.png", ScriptedReply::text(testing::png(1600, 800, 5669), 200, "image/png"));
    server.reply("GET", "/page.png", ScriptedReply::text("<html></html>", 200, "text/html"));
  }
  std::optional<foundation::URL> url(const std::string& path) {
    return foundation::URL::parse(server.url(path));
  }

  // The states a view model passes through while it loads `url` on a worker, the host running the main queue.
  std::vector<Kind> statesWhileLoading(ui::testing::Host& host, DefaultImageViewModel& model,
                                       const std::optional<foundation::URL>& url) {
    std::vector<Kind> kinds;
    // The first kind recorded is the state at subscription, which is why each expected list starts
    // with notRequested.
    auto watching =
        model.state.publisher().sink([&](const DefaultImageState& s) { kinds.push_back(s.kind); });
    concurrency::Task<void> load([&] { model.loadImage(url, session); });
    EXPECT_TRUE(host.runUntil([&] { return load.isFinished(); }));
    return kinds;
  }

  LoopbackServer server;
  std::shared_ptr<foundation::URLSession> session = std::make_shared<foundation::URLSession>();
  std::shared_ptr<DefaultImageLoader> loader = std::make_shared<DefaultImageLoader>();
};

TEST_F(ImageProviderTest, ABlockImageTakesNoSpaceUntilItsPictureArrivesThenFitsTheWidth) {
  auto gate = std::make_shared<testsupport::PieceGate>();  // holds the body until the test lets it go
  server.reply("GET", "/held.png", ScriptedReply::inPieces({testing::png(1600, 800, 5669)}, gate));
  WindowHost host(
      testing::inCorner(DefaultImageProvider(session, loader).imageView(url("/held.png")), {400, 600}),
      {400, 600});
  // The body is still held, so the block shows a Color of zero size and takes no room.
  EXPECT_EQ(host.frame(type("Color")).size, ui::Size(0, 0));
  gate->open();
  ASSERT_TRUE(host.runUntil([&] { return host.exists(type("ResizeToFitLayout")); })) << host.dump();
  // 1600 by 800 scaled to the 400-point width keeps its 2:1 shape and becomes 400 by 200.
  EXPECT_EQ(host.frame(type("ResizeToFitLayout")), Rect(0, 0, 400, 200));
  EXPECT_EQ(host.frame(type("Image")), Rect(0, 0, 400, 200));
}

TEST_F(ImageProviderTest, TheViewModelLeavesNotRequestedOnceAndSettlesInSuccessOrFailure) {
  struct Case {
    const char* name;
    std::optional<foundation::URL> url;
    std::vector<Kind> states;
    std::size_t requests;
  };
  // Requests accumulate across the cases, one for each case that reaches the network: 1, 2, 3, and
  // still 3 with no URL, which fails without loading.
  const Case cases[] = {
      {"picture", url("/wide.png"), {Kind::notRequested, Kind::loading, Kind::success}, 1},
      {"404", url("/missing.png"), {Kind::notRequested, Kind::loading, Kind::failure}, 2},
      {"not a picture", url("/page.png"), {Kind::notRequested, Kind::loading, Kind::failure}, 3},
      {"no URL", std::nullopt, {Kind::notRequested, Kind::failure}, 3},  // no request made
  };
  ui::testing::Host host(ui::EmptyView());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DefaultImageViewModel model(loader);
    EXPECT_EQ(statesWhileLoading(host, model, c.url), c.states);
    EXPECT_EQ(server.requests().size(), c.requests);
    // A second run finds the state past notRequested and does nothing: no retry, no reload.
    auto before = model.state.get();
    // Only the state at subscription is recorded, so this reload of wide.png makes no request and
    // changes nothing.
    EXPECT_TRUE(statesWhileLoading(host, model, url("/wide.png")).size() == 1);
    EXPECT_EQ(model.state.get(), before);
  }
  // The reloads of wide.png added nothing to the three requests.
  EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(ImageProviderTest, ALoadCancelledWhileWaitingForTheNetworkEndsInFailure) {
  auto gate = std::make_shared<testsupport::PieceGate>();
  server.reply("GET", "/slow.png", ScriptedReply::inPieces({testing::png(10, 10)}, gate));
  ui::testing::Host host(ui::EmptyView());
  DefaultImageViewModel model(loader);
  std::vector<Kind> kinds;
  auto watching = model.state.publisher().sink([&](const DefaultImageState& s) { kinds.push_back(s.kind); });
  concurrency::Task<void> load([&] { model.loadImage(url("/slow.png"), session); });
  // The load asks the main thread to enter `loading`, then waits for the held body.
  EXPECT_TRUE(host.runUntil([&] { return kinds.size() == 2; }));
  // The request has to reach the server before the cancel, so that the cancel lands while the body
  // is held.
  EXPECT_TRUE(server.waitForRequests(1));
  load.cancel();
  EXPECT_TRUE(host.runUntil([&] { return load.isFinished(); }));
  // The gate opens only after the task has ended, so the body never reaches the cancelled load.
  gate->open();
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::notRequested, Kind::loading, Kind::failure}));
  // The cancelled load leaves nothing in the cache.
  EXPECT_EQ(loader->cachedCount(), 0u);
}

TEST_F(ImageProviderTest, TheSecondViewOfAPictureFindsItInTheCache) {
  ui::testing::Host host(ui::EmptyView());
  DefaultImageViewModel first(loader), second(loader);
  statesWhileLoading(host, first, url("/wide.png"));
  statesWhileLoading(host, second, url("/wide.png"));
  EXPECT_EQ(second.state.get().kind, Kind::success);
  // Both models hold the same image object, and the server saw one request.
  EXPECT_EQ(second.state.get().image, first.state.get().image);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ImageProviderTest, InlinePicturesAreLoadedThroughTheLoaderAtTheirNaturalSize) {
  DefaultInlineImageProvider provider(session, loader);
  WindowHost host(testing::inCorner(provider.inlineImage(*url("/wide.png"), "a wide picture"), {400, 1000}),
                  {400, 1000});
  // Inline pictures are not fitted to the 400-point width; they keep 1600 by 800.
  EXPECT_EQ(host.frame(type("Image")).size, ui::Size(1600, 800));
  // The picture keeps its pixels, to be drawn as they are.
  const auto bitmap = host.find(type("Image")).primitive<ui::detail::ImageSpec>()->bitmap;
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->pixel(0, 0), 0xFF2080E0u);
  // A page that is not a picture makes inlineImage itself throw URLError.
  EXPECT_THROW(provider.inlineImage(*url("/page.png"), "not a picture"), URLError);
}

// Pictures load on the bounded pool: however many a reply shows, no more load at once than the pool lets
// talk to one host, and the pool's threads are all the threads they take.
TEST_F(ImageProviderTest, ThreeHundredPicturesNeverLoadMoreAtOnceThanThePoolAllows) {
  constexpr std::size_t kPictures = 300;
  const std::string picture = testing::png(4, 4);
  std::mutex mutex;
  std::condition_variable changed;
  // `inside` counts the requests waiting in the handler and `mostInside` its peak. `released` and
  // `served` count the permits granted and used, and `isEnding` frees every waiter at the end.
  std::size_t inside = 0, mostInside = 0, released = 0, served = 0;
  bool isEnding = false;
  // Each request waits inside the server until the test lets one more go, so the loads in flight are the
  // requests inside.
  server.handle("GET", "/picture.png", [&](const testsupport::RecordedRequest&) {
    std::unique_lock lock(mutex);
    mostInside = std::max(mostInside, ++inside);
    changed.notify_all();
    // Waits for a permit not yet used. kLoopbackWaitLimit bounds each wait, so a handler is not
    // left waiting forever if the test stops releasing.
    changed.wait_for(lock, testsupport::kLoopbackWaitLimit, [&] { return released > served || isEnding; });
    ++served;
    --inside;
    changed.notify_all();
    return ScriptedReply::text(picture, 200, "image/png");
  });
  struct Case {
    const char* name;
    std::function<ui::AnyView(const std::vector<foundation::URL>&)> shown;
  };
  const Case cases[] = {
      {"block pictures",
       [&](const std::vector<foundation::URL>& urls) {
         std::vector<ui::AnyView> views;
         for (const auto& address : urls) views.push_back(DefaultImageProvider(session, loader).imageView(address));
         return ui::AnyView(ui::VStack(ui::HorizontalAlignment::leading, std::nullopt, views));
       }},
      {"pictures in a line of text",
       [&](const std::vector<foundation::URL>& urls) {
         std::vector<Inline> inlines;
         for (const auto& address : urls) inlines.push_back(Inline::image(address.absoluteString(), {}));
         return ui::AnyView(InlineText(inlines))
             .environment<InlineImageProviderKey>(std::make_shared<const DefaultInlineImageProvider>(session, loader));
       }},
  };
  const auto& pool = foundation::BoundedWorkerPool::shared();
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++run;
    std::vector<foundation::URL> urls;
    // The run number in the query gives each run fresh URLs, so the second run's pictures miss the
    // shared cache.
    for (std::size_t i = 0; i < kPictures; ++i)
      urls.push_back(*url("/picture.png?run=" + std::to_string(run) + "&i=" + std::to_string(i)));
    {
      std::lock_guard lock(mutex);
      // The counters are reset under the lock for each run.
      inside = mostInside = released = served = 0;
    }
    // The pool's thread count before the run; afterwards it may have grown by at most two.
    const auto threadsBefore = foundation::WorkerPool::shared().threadCount();
    WindowHost host(testing::inCorner(c.shown(urls), {400, 600}), {400, 600});
    for (std::size_t k = 0; k < kPictures; ++k) {
      // The pool fills up to its limit for the host, and takes the next load as soon as one ends.
      const std::size_t expected = std::min(pool.perHostLimit(), kPictures - k);
      ASSERT_TRUE(host.runUntil([&] {
        std::lock_guard lock(mutex);
        return inside == expected;
      })) << k;
      std::lock_guard lock(mutex);
      // Lets exactly one waiting request go, since a handler leaves once `released` exceeds
      // `served`.
      ++released;
      changed.notify_all();
    }
    // The loader is shared across runs, so the second run waits for 600 cached pictures.
    ASSERT_TRUE(host.runUntil([&] { return loader->cachedCount() >= kPictures * run; }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(served, kPictures);
    EXPECT_LE(mostInside, pool.perHostLimit());
    EXPECT_LE(mostInside, pool.threadLimit());
    EXPECT_LE(foundation::WorkerPool::shared().threadCount(), threadsBefore + 2);
  }
  std::lock_guard lock(mutex);
  // Frees any handler still waiting so that the server can finish its requests.
  isEnding = true;
  changed.notify_all();
}

TEST_F(ImageProviderTest, AnyImageProviderGivesTheWrappedProvidersView) {
  // A provider that shows its URL as text, or the word none.
  struct Fixed final : ImageProvider {
    ui::AnyView imageView(const std::optional<foundation::URL>& url) const override {
      return ui::Text::verbatim(url ? url->absoluteString() : "none");
    }
  };
  AnyImageProvider any{Fixed()};
  ui::testing::Host host(ui::VStack(any.imageView(url("/x.png")), any.imageView(std::nullopt)));
  // The wrapper passes each URL on to Fixed's imageView.
  EXPECT_TRUE(host.exists(ui::testing::text(server.url("/x.png"))));
  EXPECT_TRUE(host.exists(ui::testing::text("none")));
}

}  // namespace
}  // namespace MarkdownRender
