// Pictures of replies as they are drawn: a PNG and a JPEG in the running text and a picture of its own
// paragraph drawn with their pixels, loaded from a server on 127.0.0.1; and the two colours of a task
// list's checkbox.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "MarkdownRender/styles/theme.h"
#include "MarkdownRender/views/image_provider.h"
#include "MarkdownRender/views/markdown_environment.h"
#include "MarkdownRender/views/markdown_view.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/render/renderer.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"
#include "tests/MarkdownRender/views/picture_bytes.h"
#include "tests/support/loopback_server.h"

namespace {

using testsupport::LoopbackServer;
using testsupport::ScriptedReply;
using ui::testing::type;
using ui::testing::WindowHost;

struct Rgb {
  int red, green, blue;
};

// The colour of a drawn pixel, its alpha taken out.
Rgb rgbOf(std::uint32_t pixel) {
  const int alpha = static_cast<int>(pixel >> 24);
  auto unpremultiplied = [&](int shift) {
    const int value = static_cast<int>((pixel >> shift) & 0xFF);
    return alpha == 0 ? 0 : (value * 255 + alpha / 2) / alpha;
  };
  return {unpremultiplied(16), unpremultiplied(8), unpremultiplied(0)};
}

void expectColour(std::uint32_t pixel, Rgb expected, int tolerance) {
  const Rgb actual = rgbOf(pixel);
  EXPECT_NEAR(actual.red, expected.red, tolerance);
  EXPECT_NEAR(actual.green, expected.green, tolerance);
  EXPECT_NEAR(actual.blue, expected.blue, tolerance);
}

const Rgb kFill{MarkdownRender::testing::fill[0], MarkdownRender::testing::fill[1], MarkdownRender::testing::fill[2]};

class ReplyPictures : public ::testing::Test {
 protected:
  ReplyPictures() {
    server.reply("GET", "/square.png",
                 ScriptedReply::text(MarkdownRender::testing::png(20, 20), 200, "image/png"));
    server.reply("GET", "/photo.jpg",
                 ScriptedReply::text(MarkdownRender::testing::jpeg(20, 20), 200, "image/jpeg"));
  }
  // The reply in a window, its pictures loading through a loader of the test's own.
  ui::AnyView reply(const std::string& markdown) {
    return ui::AnyView(MarkdownRender::Markdown(markdown))
        .environment<MarkdownRender::InlineImageProviderKey>(
            std::make_shared<const MarkdownRender::DefaultInlineImageProvider>(session, loader))
        .environment<MarkdownRender::ImageProviderKey>(
            MarkdownRender::AnyImageProvider(MarkdownRender::DefaultImageProvider(session, loader)));
  }

  LoopbackServer server;
  std::shared_ptr<foundation::URLSession> session = std::make_shared<foundation::URLSession>();
  std::shared_ptr<MarkdownRender::DefaultImageLoader> loader = std::make_shared<MarkdownRender::DefaultImageLoader>();
};

TEST_F(ReplyPictures, PicturesInRunningTextAreDrawnWithTheirPixels) {
  WindowHost host(reply("A square ![one](" + server.url("/square.png") + ") and a photo ![two](" +
                        server.url("/photo.jpg") + ") in a line."),
                  {400, 200}, std::make_shared<render::PangoTextMeasurer>());
  ASSERT_TRUE(host.runUntil([&] {
    host.settle();
    const auto texts = host.findAll(type("Text"));
    return !texts.empty() && host.imageFrames(texts.front()).size() == 2;
  })) << host.dump();
  const auto frames = host.imageFrames(host.findAll(type("Text")).front());
  ASSERT_EQ(frames.size(), 2u);
  const auto canvas = render::Renderer().draw(host.window());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i == 0 ? "png" : "jpeg");
    EXPECT_EQ(frames[i].size, (ui::Size{20, 20}));
    expectColour(canvas.pixel(static_cast<int>(frames[i].midX()), static_cast<int>(frames[i].midY())), kFill,
                 i == 0 ? 2 : 8);
    expectColour(canvas.pixel(static_cast<int>(frames[i].minX()) + 2, static_cast<int>(frames[i].minY()) + 2),
                 kFill, i == 0 ? 2 : 8);
  }
}

TEST_F(ReplyPictures, APictureOfItsOwnParagraphIsDrawnWithItsPixels) {
  WindowHost host(reply("![square](" + server.url("/square.png") + ")"), {400, 200},
                  std::make_shared<render::PangoTextMeasurer>());
  ASSERT_TRUE(host.runUntil([&] {
    host.settle();
    return host.exists(type("Image"));
  })) << host.dump();
  const auto frame = host.frame(type("Image"));
  EXPECT_EQ(frame.size, (ui::Size{20, 20}));
  const auto canvas = render::Renderer().draw(host.window());
  expectColour(canvas.pixel(static_cast<int>(frame.midX()), static_cast<int>(frame.midY())), kFill, 2);
}

TEST(TaskListCheckboxes, ADoneItemsCheckboxShowsBothOfItsColours) {
  WindowHost host(MarkdownRender::theme(MarkdownRender::Markdown("- [x] done\n"),
                                        MarkdownRender::Theme::checkboxTheme()),
                  {300, 120}, std::make_shared<render::PangoTextMeasurer>());
  const auto box = host.frame(type("Image"));
  ASSERT_GT(box.width(), 8);
  const auto canvas = render::Renderer().draw(host.window(), 4);
  // Drawn four times as large, so that the layers' edges lie well apart from the points read: the box's
  // inside, between its edge and its check mark, in the second colour; its edge in the first.
  auto at = [&](double x, double y) { return canvas.pixel(static_cast<int>(x * 4), static_cast<int>(y * 4)); };
  const double side = std::min(box.width(), box.height()) * 0.85;
  const double left = box.midX() - side / 2, top = box.midY() - side / 2;
  expectColour(at(left + side * 0.25, top + side * 0.22), {0xEE, 0xEE, 0xEF}, 3);
  expectColour(at(left + side * 0.03, box.midY()), {0xB9, 0xB9, 0xBB}, 3);
}

}  // namespace
