// Pictures of replies as they are drawn: a PNG and a JPEG in the running text and a picture of its own
// paragraph drawn with their pixels, loaded from a server on 127.0.0.1; the two layers of a task list's
// checkbox, a quote panel's outline inside the panel, and links in a colour of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MarkdownRender/styles/theme.h"
#include "MarkdownRender/views/image_provider.h"
#include "MarkdownRender/views/markdown_environment.h"
#include "MarkdownRender/views/markdown_view.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/chat_views/chat_bubble.h"
#include "platform/foundation/user_defaults.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/render/renderer.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"
#include "settings_store/key.h"
#include "tests/MarkdownRender/views/picture_bytes.h"
#include "tests/platform/render/drawn_colour.h"
#include "tests/support/loopback_server.h"

namespace {

using rendertest::expectColour;
using rendertest::Rgb;
using rendertest::rgbOf;
using testsupport::LoopbackServer;
using testsupport::ScriptedReply;
using ui::testing::type;
using ui::testing::WindowHost;

// The colour the pictures are expected to show, its red, green and blue taken from the first three
// entries of fill.
const Rgb kFill{MarkdownRender::testing::fill[0], MarkdownRender::testing::fill[1], MarkdownRender::testing::fill[2]};

// Each test gets its own server, session and loader, so no picture loaded in one test can be found
// already loaded in another.
class ReplyPictures : public ::testing::Test {
 protected:
  ReplyPictures() {
    // Both paths are scripted before any test body runs, each as a 20 by 20 picture with status
    // 200 and its media type; the tests check the drawn frames against this 20 by 20 size.
    server.reply("GET", "/square.png",
                 ScriptedReply::text(MarkdownRender::testing::png(20, 20), 200, "image/png"));
    server.reply("GET", "/photo.jpg",
                 ScriptedReply::text(MarkdownRender::testing::jpeg(20, 20), 200, "image/jpeg"));
  }
  // The reply in a window, its pictures loading through a loader of the test's own.
  ui::AnyView reply(const std::string& markdown) {
    // The providers under both keys share the fixture's one session and loader, so pictures in
    // running text and pictures of their own paragraph are fetched alike.
    return ui::AnyView(MarkdownRender::Markdown(markdown))
        .environment<MarkdownRender::InlineImageProviderKey>(
            std::make_shared<const MarkdownRender::DefaultInlineImageProvider>(session, loader))
        .environment<MarkdownRender::ImageProviderKey>(
            MarkdownRender::AnyImageProvider(MarkdownRender::DefaultImageProvider(session, loader)));
  }

  // Declared first, the server is built before the session and loader and destroyed after them.
  LoopbackServer server;
  std::shared_ptr<foundation::URLSession> session = std::make_shared<foundation::URLSession>();
  std::shared_ptr<MarkdownRender::DefaultImageLoader> loader = std::make_shared<MarkdownRender::DefaultImageLoader>();
};

TEST_F(ReplyPictures, PicturesInRunningTextAreDrawnWithTheirPixels) {
  WindowHost host(reply("A square ![one](" + server.url("/square.png") + ") and a photo ![two](" +
                        server.url("/photo.jpg") + ") in a line."),
                  {400, 200}, std::make_shared<render::PangoTextMeasurer>());
  // The pictures come over the network, so the test settles and polls until the first Text reports
  // two picture frames; if that never happens, the host's dump is printed with the failure.
  ASSERT_TRUE(host.runUntil([&] {
    host.settle();
    const auto texts = host.findAll(type("Text"));
    return !texts.empty() && host.imageFrames(texts.front()).size() == 2;
  })) << host.dump();
  const auto frames = host.imageFrames(host.findAll(type("Text")).front());
  ASSERT_EQ(frames.size(), 2u);
  // Drawn without a scale, the frames' points are read directly as pixel coordinates below.
  const auto canvas = render::Renderer().draw(host.window());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i == 0 ? "png" : "jpeg");
    EXPECT_EQ(frames[i].size, (ui::Size{20, 20}));
    // The middle and a point two pixels in from the top left corner are both read, so a picture
    // drawn only partly fails. JPEG compression is lossy, so the photo gets a tolerance of 8
    // against the PNG's 2.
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
    // A picture of its own paragraph appears as an Image view only once its load is done.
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
  // The symbol is taken to fill a square 85% of the frame's smaller side, centred in it. For a 20
  // by 20 frame, side is 17 and left is midX minus 8.5, so the inside is read 4.25 points across
  // and 3.74 down, and the edge 0.51 point in, about two pixels at this scale.
  const double side = std::min(box.width(), box.height()) * 0.85;
  const double left = box.midX() - side / 2, top = box.midY() - side / 2;
  expectColour(at(left + side * 0.25, top + side * 0.22), {0xEE, 0xEE, 0xEF}, 3);
  expectColour(at(left + side * 0.03, box.midY()), {0xB9, 0xB9, 0xBB}, 3);
}

TEST(TaskListCheckboxes, ADoneItemsCheckboxDrawnHierarchicallyShowsItsSecondLayerInAPalerShadeOfItsColour) {
  // The standard theme gives the checkbox no second colour: its inside is its colour at half strength.
  WindowHost host(MarkdownRender::Markdown("- [x] done\n"), {300, 120}, std::make_shared<render::PangoTextMeasurer>());
  const auto box = host.frame(type("Image"));
  ASSERT_GT(box.width(), 8);
  const auto canvas = render::Renderer().draw(host.window(), 4);
  auto at = [&](double x, double y) { return rgbOf(canvas.pixel(static_cast<int>(x * 4), static_cast<int>(y * 4))); };
  const double side = std::min(box.width(), box.height()) * 0.85;
  const double left = box.midX() - side / 2, top = box.midY() - side / 2;
  // Same reading points as the checkbox theme's test, so edge and inside fall on the same layers.
  const Rgb edge = at(left + side * 0.03, box.midY()), inside = at(left + side * 0.25, top + side * 0.22);
  const Rgb behind = at(box.minX() + 0.1, box.minY() + 0.1);  // the frame's corner, outside the symbol
  // Edge and background must differ by more than 100 in red, or the half-way check below could
  // pass with no second layer drawn at all.
  EXPECT_GT(std::abs(behind.red - edge.red), 100);
  // Half strength over the background puts each channel of the inside midway between edge and
  // background: an edge red of 0 on a background red of 255 expects about 127, within 12.
  EXPECT_NEAR(inside.red, (edge.red + behind.red) / 2, 12);
  EXPECT_NEAR(inside.green, (edge.green + behind.green) / 2, 12);
  EXPECT_NEAR(inside.blue, (edge.blue + behind.blue) / 2, 12);
}

TEST(QuotePanels, TheOutlineOfTheAppearanceColourThemesQuoteLiesWhollyInsideThePanel) {
  for (const auto scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
    SCOPED_TRACE(scheme == ui::ColorScheme::light ? "light" : "dark");
    WindowHost host(
        ui::AnyView(MarkdownRender::theme(MarkdownRender::Markdown("> quoted\n"),
                                          MarkdownRender::Theme::dynamicColorTheme()))
            .padding(10),
        {300, 120}, std::make_shared<render::PangoTextMeasurer>(), scheme);
    const auto panel = host.frame(type("RoundedRectangle"));
    ASSERT_GT(panel.width(), 100);
    // Drawn twice as large: the one-point line is two pixels wide, both inside the panel's edge.
    const auto canvas = render::Renderer().draw(host.window(), 2);
    // The row through the panel's middle, at scale 2.
    const int y = static_cast<int>(panel.midY() * 2);
    // Rounding, not truncating, puts left on the first pixel column of the panel even when its
    // edge falls a little below a whole pixel.
    const int left = static_cast<int>(std::lround(panel.minX() * 2)),
              right = static_cast<int>(std::lround(panel.maxX() * 2));
    const bool isLight = scheme == ui::ColorScheme::light;
    const Rgb border = isLight ? Rgb{0x69, 0x69, 0x69} : Rgb{0x9A, 0x9A, 0x9E};
    const Rgb fill = isLight ? Rgb{0xF5, 0xF5, 0xF7} : Rgb{0x32, 0x32, 0x32};
    // Both of the border's pixel columns are checked at each side: left and left + 1, and right -
    // 2 and right - 1.
    for (int x : {left, left + 1, right - 2, right - 1}) {
      SCOPED_TRACE(x);
      expectColour(canvas.pixel(x, y), border, 3);
    }
    // Four pixels in, past the two-pixel line, the panel's fill shows.
    expectColour(canvas.pixel(left + 4, y), fill, 3);
    // Just outside the panel lies the window, as it does further away.
    const Rgb window = rgbOf(canvas.pixel(left - 8, y));
    expectColour(canvas.pixel(left - 1, y), window, 3);
    expectColour(canvas.pixel(right, y), window, 3);
  }
}

// The characters' ink in a box of a drawing: the average of the pixels far from the colour most of the box
// has (what lies behind the characters).
struct Ink {
  // The average colour of the ink pixels; it stays black when none are found.
  Rgb colour{0, 0, 0};
  // How many pixels counted as ink; callers check this before trusting colour.
  int pixels = 0;
};

Ink inkIn(const render::Canvas& canvas, const ui::Rect& box, int scale) {
  std::map<std::uint32_t, int> counts;
  std::vector<Rgb> all;
  // The box is turned into pixels by multiplying by the scale and truncating.
  for (int y = static_cast<int>(box.minY() * scale); y < static_cast<int>(box.maxY() * scale); ++y) {
    for (int x = static_cast<int>(box.minX() * scale); x < static_cast<int>(box.maxX() * scale); ++x) {
      ++counts[canvas.pixel(x, y)];
      all.push_back(rgbOf(canvas.pixel(x, y)));
    }
  }
  // A box less than a pixel across gives an Ink with no pixels.
  if (counts.empty()) return {};
  // The exact colour found most often is taken as what lies behind the characters.
  const Rgb behind = rgbOf(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                             return a.second < b.second;
                           })->first);
  Ink ink;
  long red = 0, green = 0, blue = 0;
  for (const Rgb& pixel : all) {
    // A pixel whose channel differences from the background add up to less than 150 counts as
    // background, so faint edges of characters are left out of the average.
    if (std::abs(pixel.red - behind.red) + std::abs(pixel.green - behind.green) +
            std::abs(pixel.blue - behind.blue) < 150)
      continue;
    red += pixel.red;
    green += pixel.green;
    blue += pixel.blue;
    ++ink.pixels;
  }
  // The division happens only when some ink was found, so an empty count never divides by zero.
  if (ink.pixels > 0)
    ink.colour = {static_cast<int>(red / ink.pixels), static_cast<int>(green / ink.pixels),
                  static_cast<int>(blue / ink.pixels)};
  return ink;
}

TEST(ReplyLinks, ALinkInABubbleIsDrawnInTheLinkColourAndTheTextAroundItInTheTextColour) {
  // The bubble draws Markdown only with this setting on; all stored values are cleared once both
  // schemes have run.
  Defaults::set(Quillo::Keys::enableMarkdown(), true);
  for (const auto scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
    SCOPED_TRACE(scheme == ui::ColorScheme::light ? "light" : "dark");
    WindowHost host(ui::AnyView(Quillo::ChatBubble(Quillo::Message(Quillo::Role::assistant,
                                                                   "Please read the [guide](https://example.com) first")))
                        .environment<Quillo::TokenEncoderMakerKey>([] { return nullptr; }),
                    {400, 160}, std::make_shared<render::PangoTextMeasurer>(), scheme);
    const auto text = host.find(ui::testing::text("Please read the guide first"));
    const auto& characters = text.primitive<ui::detail::TextSpec>()->string();
    const auto canvas = render::Renderer().draw(host.window(), 2);
    std::map<std::string, Ink> inks;
    // Each character box gives a start and length into the Text's string and a frame in the
    // hosting view, turned into window coordinates to match the canvas; the ink is stored under
    // the characters it covers.
    for (const auto& box : host.hostingView().layout().characterBoxes(text.node())) {
      const auto drawn = host.hostingView().convertRectToView(box.frame, nullptr);
      inks[characters.substr(box.start, box.length)] = inkIn(canvas, drawn, 2);
    }
    // The link must come out as a run of its own, "guide", separate from the text before it.
    ASSERT_EQ(inks.count("guide"), 1u);
    ASSERT_EQ(inks.count("Please read the "), 1u);
    const Ink link = inks["guide"], plain = inks["Please read the "];
    ASSERT_GT(link.pixels, 10);
    ASSERT_GT(plain.pixels, 10);
    // The link is blue; the text around it grey, black or white.
    EXPECT_GT(link.colour.blue - link.colour.red, 60);
    EXPECT_LT(std::abs(plain.colour.blue - plain.colour.red), 25);
  }
  Defaults::removeAllStoredValues(*foundation::UserDefaults::standard());
}

}  // namespace
