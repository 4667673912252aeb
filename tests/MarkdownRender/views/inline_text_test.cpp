/*
 * Checks how runs of Markdown inlines become attributed text and text views, and how inline
 * pictures are loaded, laid out, replaced and selected within running text. attributedPiece and
 * buildAttributedText take the inlines, an InlineEnvironment of styles per kind of run and the
 * base attributes. colouredEnvironment gives each kind a visible mark, so the tests can read which
 * style won. Picture tests attach a provider through inlineImageProvider. ScriptedPictures answers
 * from memory, can hold its loads and records each request; CountedDefaultPictures counts the
 * ended loads of the default provider; LabelledPictures returns fixed pictures that carry their
 * alt text. Layout and selection tests use 13-point body text whose characters are 6.5 points
 * wide.
 */
#include "MarkdownRender/views/inline_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MarkdownRender/model/parse_blocks.h"
#include "MarkdownRender/styles/font_properties.h"
#include "MarkdownRender/styles/text_styles.h"
#include "MarkdownRender/views/markdown_view.h"
#include "layout_fixture.h"
#include "picture_bytes.h"
#include "platform/appkit/event.h"
#include "platform/appkit/event_dispatch.h"
#include "platform/appkit/pasteboard.h"
#include "platform/concurrency/task.h"
#include "platform/foundation/text_error.h"
#include "platform/ui/inspector.h"
#include "platform/ui/window_host.h"
#include "tests/support/loopback_server.h"

namespace MarkdownRender {
namespace {
namespace QUILLO_UNITY_ID {

// Styles that leave a visible mark each: a colour per kind of run.
InlineEnvironment colouredEnvironment(std::optional<foundation::URL> baseURL = std::nullopt) {
  // Only the base URL is a parameter; the style for each kind stays fixed.
  InlineEnvironment environment;
  environment.baseURL = std::move(baseURL);
  environment.code = ForegroundColor(ui::Color::red());
  environment.emphasis = FontStyle(FontProperties::Style::italic);
  environment.strong = FontWeight(ui::FontWeight::semibold);
  environment.strikethrough = ForegroundColor(ui::Color::gray());
  environment.link = ForegroundColor(ui::Color::blue());
  return environment;
}

ui::AttributeContainer baseAttributes() {
  ui::AttributeContainer attributes;
  // Writes the default FontProperties into the container, so every run carries a font record that
  // the tests read back with fontProperties.
  FontProperties().applyAttributes(attributes);
  return attributes;
}

std::vector<Inline> inlinesOf(const std::string& markdown) {
  auto blocks = parseBlocks(markdown);
  // Takes the inlines of the first parsed block, read as a paragraph.
  return blocks.at(0).as<Block::Paragraph>()->inlines;
}

TEST(InlineRendering, PiecesCarryTheirCharactersAndStyles) {
  struct Case {
    Inline node;
    std::string characters;
    std::optional<ui::Color> colour;
  };
  // An image gives no characters, a soft break a space and a hard break a newline, and raw html is
  // shown as its own text. Code takes red and strikethrough gray; the other kinds get no colour.
  const Case cases[] = {
      {Inline::text("plain"), "plain", std::nullopt},
      {Inline::code("x < y"), "x < y", ui::Color::red()},
      {Inline::html("<b>"), "<b>", std::nullopt},
      {Inline::strikethrough({Inline::text("gone")}), "gone", ui::Color::gray()},
      {Inline::image("a.png", {Inline::text("alt")}), "", std::nullopt},
      {Inline::softBreak(), " ", std::nullopt},
      {Inline::lineBreak(), "\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.characters);
    auto piece = attributedPiece(c.node, colouredEnvironment(), baseAttributes());
    EXPECT_EQ(piece.characters(), c.characters);
    // Every run of the piece must carry the expected colour, or none.
    for (const auto& run : piece.runs()) EXPECT_EQ(piece.attributes(run).foregroundColor, c.colour);
  }
}

TEST(InlineRendering, NestedStylesAccumulate) {
  auto text = buildAttributedText(inlinesOf("*a **b***"), colouredEnvironment(), baseAttributes());
  // 'a ' is italic only and 'b' is both italic and semibold: the inner style adds its weight to
  // the outer one, giving two runs.
  ASSERT_EQ(text.characters(), "a b");
  ASSERT_EQ(text.runs().size(), 2u);
  auto outer = fontProperties(text.attributes(text.runs()[0]));
  auto inner = fontProperties(text.attributes(text.runs()[1]));
  ASSERT_TRUE(outer && inner);
  EXPECT_EQ(outer->style, FontProperties::Style::italic);
  EXPECT_EQ(outer->weight, ui::FontWeight::regular);
  EXPECT_EQ(inner->style, FontProperties::Style::italic);
  EXPECT_EQ(inner->weight, ui::FontWeight::semibold);
}

TEST(InlineRendering, CodeInsideALinkTakesTheCodeStyleLast) {
  auto text =
      buildAttributedText(inlinesOf("[`x`](https://example.com/)"), colouredEnvironment(), baseAttributes());
  ASSERT_EQ(text.runs().size(), 1u);
  // The code's red is applied after the link's blue, while the run keeps its link.
  EXPECT_EQ(text.attributes(text.runs()[0]).foregroundColor, ui::Color::red());
  EXPECT_EQ(text.attributes(text.runs()[0]).link, "https://example.com/");
}

TEST(InlineRendering, LinksResolveAgainstTheBaseURL) {
  struct Case {
    std::string destination;
    std::optional<std::string> base;
    std::optional<std::string> link;
  };
  const Case cases[] = {
      {"https://a.example/x", std::nullopt, "https://a.example/x"},
      {"docs/page", "https://b.example/root/", "https://b.example/root/docs/page"},
      {"docs/page", std::nullopt, "docs/page"},  // a relative destination stays relative
      {"http://[bad", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destination);
    std::optional<foundation::URL> base;
    if (c.base) base = foundation::URL::parse(*c.base);
    auto piece = attributedPiece(Inline::link(c.destination, {Inline::text("go")}), colouredEnvironment(base),
                                 baseAttributes());
    ASSERT_EQ(piece.runs().size(), 1u);
    EXPECT_EQ(piece.attributes(piece.runs()[0]).link, c.link);
    // The link keeps its look whether or not it links anywhere.
    EXPECT_EQ(piece.attributes(piece.runs()[0]).foregroundColor, ui::Color::blue());
  }
}

// A link style without a colour of its own (the standard theme's) leaves links in the platform's link
// colour, which the text around them does not pass on; a style with a colour gives links that colour.
TEST(InlineRendering, LinksTakeTheColourOfTheLinkStyleOrThePlatformsLinkColour) {
  ui::AttributeContainer coloured = baseAttributes();
  coloured.foregroundColor = ui::Color::green();
  InlineEnvironment plain = colouredEnvironment();
  // EmptyTextStyle sets no colour of its own.
  plain.link = EmptyTextStyle();
  const auto link = Inline::link("https://a.example/", {Inline::text("go")});
  const auto unstyled = attributedPiece(link, plain, coloured);
  // The green of the base attributes is cleared rather than inherited, while the link itself
  // stays.
  EXPECT_EQ(unstyled.attributes(unstyled.runs()[0]).foregroundColor, std::nullopt);
  EXPECT_EQ(unstyled.attributes(unstyled.runs()[0]).link, "https://a.example/");
  const auto styled = attributedPiece(link, colouredEnvironment(), coloured);
  EXPECT_EQ(styled.attributes(styled.runs()[0]).foregroundColor, ui::Color::blue());
  // Text around the link keeps its colour.
  const auto around = attributedPiece(Inline::text("see"), plain, coloured);
  EXPECT_EQ(around.attributes(around.runs()[0]).foregroundColor, ui::Color::green());
}

TEST(InlineRendering, TextViewTurnsFontRecordsIntoFonts) {
  auto text = buildText(inlinesOf("a `b`"), {}, InlineEnvironment::of(Theme::standardTheme(), std::nullopt),
                        baseAttributes());
  ui::testing::Host host(text);
  auto* spec = host.find(ui::testing::text("a b")).primitive<ui::detail::TextSpec>();
  ASSERT_NE(spec, nullptr);
  auto shown = spec->attributedString();
  for (const auto& run : shown.runs()) {
    // Each run has a concrete font and no FontPropertiesAttribute left over.
    EXPECT_TRUE(shown.attributes(run).font.has_value());
    EXPECT_EQ(shown.attributes(run).custom.count(FontPropertiesAttribute::name), 0u);
  }
}

TEST(InlineText, ShowsTheInlinesInTheThemeAndBaseURLInForce) {
  auto view = ui::AnyView(InlineText(inlinesOf("see [docs](guide) now")))
                  .environment<BaseURLKey>(foundation::URL::parse("https://c.example/"));
  ui::testing::Host host(view);
  auto* spec = host.find(ui::testing::text("see docs now")).primitive<ui::detail::TextSpec>();
  ASSERT_NE(spec, nullptr);
  bool linked = false;
  const auto shown = spec->attributedString();
  for (const auto& run : shown.runs()) {
    if (shown.attributes(run).link == "https://c.example/guide") linked = true;
  }
  EXPECT_TRUE(linked);
}

TEST(InlineText, WrapsInWidthAndKeepsItsFullHeight) {
  ui::testing::Host line(InlineText({Inline::text("Hello")}));
  const ui::Rect oneLine = line.frame(ui::testing::text("Hello"));
  // Offered the width of one word and half a line's height, the text wraps to two lines and keeps both,
  // standing out of its frame alike above and below.
  ui::testing::Host host(ui::AnyView(InlineText({Inline::text("Hello world")}))
                             .frame(oneLine.width(), oneLine.height() / 2)
                             .accessibilityIdentifier("box"));
  const ui::Rect box = host.frame(ui::testing::identifier("box"));
  const ui::Rect text = host.frame(ui::testing::text("Hello world"));
  EXPECT_LE(text.width(), box.width());
  // The text takes two lines, twice the height of one, although the frame offers half a line.
  EXPECT_EQ(text.height(), 2 * oneLine.height());
  // Equal midpoints mean the text overflows its frame by the same amount above and below.
  EXPECT_EQ(text.midY(), box.midY());
}

// Pictures of 20 by 10 points named after their URL; a URL holding "fail" has none. While `isHeld` the
// loads wait (a cancelled load gives up waiting). Records what it was asked for. Thread-safe: `mutex`
// guards everything.
class ScriptedPictures final : public InlineImageProvider {
 public:
  ui::Image inlineImage(const foundation::URL& url, const std::string& label) const override {
    // The request is recorded before the wait, so a held load still shows up in requested().
    // condition_variable_any offers the wait that takes a stop token, so a cancelled task stops
    // waiting.
    std::unique_lock lock(mutex);
    requests.push_back(url.absoluteString() + " " + label);
    changed.wait(lock, concurrency::currentStopToken(), [this] { return !isHeld; });
    // A cancelled wait can return with isHeld still true, so cancellation is checked before any
    // result is produced.
    if (concurrency::isCancelled()) throw concurrency::CancellationError();
    if (url.absoluteString().find("fail") != std::string::npos) throw foundation::TextError("no picture");
    return ui::Image::picture(url.absoluteString(), {20, 10});
  }
  void hold() {
    std::lock_guard lock(mutex);
    isHeld = true;
  }
  void release() {
    std::lock_guard lock(mutex);
    isHeld = false;
    changed.notify_all();
  }
  std::vector<std::string> requested() const {
    std::lock_guard lock(mutex);
    return requests;
  }

 private:
  mutable std::mutex mutex;
  mutable std::condition_variable_any changed;
  // Mutable because inlineImage is const yet records each request.
  mutable std::vector<std::string> requests;
  bool isHeld = false;
};

// The pictures the text shows, in order.
std::vector<std::string> picturesIn(const ui::testing::ViewRef& view) {
  std::vector<std::string> names;
  for (const auto& segment : view.primitive<ui::detail::TextSpec>()->segments()) {
    // Only segments holding an image count, each named after the URL the provider was given.
    if (segment.image) names.push_back(segment.image->name);
  }
  return names;
}

class InlinePictures : public ::testing::Test {
 protected:
  ui::AnyView withPictures(ui::AnyView view) { return inlineImageProvider(view, pictures); }
  // Runs the main queue until the text containing `part` shows `count` pictures.
  bool showsPictures(ui::testing::Host& host, const std::string& part, std::size_t count) {
    return host.runUntil(
        [&] { return picturesIn(host.find(ui::testing::textContaining(part))).size() == count; });
  }
  std::shared_ptr<ScriptedPictures> pictures = std::make_shared<ScriptedPictures>();
};

TEST_F(InlinePictures, APictureBetweenTwoWordsIsLaidOutAtItsSizeOnTheTextsLine) {
  testsupport::LoopbackServer server;
  auto gate = std::make_shared<testsupport::PieceGate>();  // holds the picture until the test lets it go
  server.reply("GET", "/dot.png", testsupport::ScriptedReply::inPieces({testing::png(20, 20)}, gate));
  auto provider = std::make_shared<DefaultInlineImageProvider>(std::make_shared<foundation::URLSession>(),
                                                               std::make_shared<DefaultImageLoader>());
  ui::testing::WindowHost host(
      testing::inCorner(
          inlineImageProvider(Markdown("one ![dot](" + server.url("/dot.png") + ") two"), provider),
          {400, 300}),
      {400, 300});
  // The text is matched as 'one  two' because the picture's place contributes no characters.
  auto text = [&] { return host.find(ui::testing::text("one  two")); };
  EXPECT_TRUE(picturesIn(text()).empty());  // nothing at the picture's place until it has loaded
  EXPECT_EQ(host.frame(text(), ui::testing::CoordinateSpace::local), ui::Rect(0, 0, 8 * 6.5, 16.25));
  gate->open();
  ASSERT_TRUE(host.runUntil([&] { return picturesIn(text()).size() == 1; })) << host.dump();
  // 13-point body text: characters 6.5 wide, the baseline 13 below the line's top and 3.25 below it to
  // the bottom. The 20-point picture raises the line to 20 above the baseline.
  EXPECT_EQ(host.frame(text(), ui::testing::CoordinateSpace::local),
            ui::Rect(0, 0, 4 * 6.5 + 20 + 4 * 6.5, 23.25));
  // The picture starts after 'one ', at 4 × 6.5 = 26, with its top at the line's top.
  EXPECT_EQ(host.imageFrames(text(), ui::testing::CoordinateSpace::local),
            std::vector<ui::Rect>{ui::Rect(26, 0, 20, 20)});
  EXPECT_EQ(server.requests().size(), 1u);
}

// The default provider, counting the loads that have ended. Thread-safe: `ended` is atomic.
class CountedDefaultPictures final : public InlineImageProvider {
 public:
  ui::Image inlineImage(const foundation::URL& url, const std::string& label) const override {
    struct Count {
      std::atomic<int>& ended;
      // The destructor runs whether the wrapped call returns or throws, so `ended` counts failed
      // loads too.
      ~Count() { ++ended; }
    } count{ended};
    return provider.inlineImage(url, label);
  }
  DefaultInlineImageProvider provider{std::make_shared<foundation::URLSession>(),
                                      std::make_shared<DefaultImageLoader>()};
  mutable std::atomic<int> ended{0};
};

TEST_F(InlinePictures, OnlyPicturesOverHTTPAreFetched) {
  const std::string onDisk = "file://" + std::string(QUILLO_TEST_DIR) + "/fixtures/assets/dot.png";
  auto counted = std::make_shared<CountedDefaultPictures>();
  ui::testing::Host host(inlineImageProvider(Markdown("see ![dot](" + onDisk + ") here"), counted));
  // The one load has ended; settling first lets any result reach the view before the check.
  ASSERT_TRUE(host.runUntil([&] { return counted->ended == 1; }));
  host.settle();
  // The load of the file URL ended without a picture, so none is shown.
  EXPECT_TRUE(picturesIn(host.find(ui::testing::text("see  here"))).empty());
}

TEST_F(InlinePictures, EachDistinctPictureLoadsOnceAgainstTheImageBaseURLWithItsAltText) {
  auto base = foundation::URL::parse("https://links.example/");
  auto imageBase = foundation::URL::parse("https://images.example/pics/");
  // Links resolve against the first base URL and pictures against the second.
  ui::testing::Host host(
      withPictures(Markdown("![a](x.png) and ![a](x.png) and [![b](y.png)](z)", base, imageBase)));
  // Waits for the two x.png pictures; the linked y.png is not among them.
  ASSERT_TRUE(showsPictures(host, "and", 2)) << host.dump();
  auto requested = pictures->requested();
  // Loads can finish in any order, so the requests are sorted before comparing.
  std::sort(requested.begin(), requested.end());
  // The two identical x.png pictures cost one request; each entry holds the resolved URL and the
  // alt text.
  EXPECT_EQ(requested, (std::vector<std::string>{"https://images.example/pics/x.png a",
                                                 "https://images.example/pics/y.png b"}));
  // The image inside the link is loaded, but running text shows a link's content, and a picture there
  // is not shown.
  EXPECT_EQ(
      picturesIn(host.find(ui::testing::textContaining("and"))),
      (std::vector<std::string>{"https://images.example/pics/x.png", "https://images.example/pics/x.png"}));
}

TEST_F(InlinePictures, WithoutAnImageBaseURLARelativeSourceStaysRelative) {
  ui::testing::Host host(withPictures(Markdown("see ![a](pics/x.png)")));
  ASSERT_TRUE(showsPictures(host, "see", 1));
  // With no image base URL, the request keeps the relative source.
  EXPECT_EQ(pictures->requested(), std::vector<std::string>{"pics/x.png a"});
}

TEST_F(InlinePictures, OnePictureFailingLeavesTheTextWithoutAny) {
  ui::testing::Host host(withPictures(Markdown("one ![a](good.png) two ![b](fail.png)")));
  // Waits for both requests, then settles so that the failure has reached the text.
  ASSERT_TRUE(host.runUntil([&] { return pictures->requested().size() == 2; }));
  host.settle();
  // The good picture is not shown on its own: one failure drops them all.
  EXPECT_TRUE(picturesIn(host.find(ui::testing::textContaining("one"))).empty());
}

TEST_F(InlinePictures, PicturesInsideStyledRunsAreNeitherLoadedNorShown) {
  ui::testing::Host host(withPictures(Markdown("*look ![a](x.png)* here ![b](y.png)")));
  ASSERT_TRUE(showsPictures(host, "here", 1));
  // The picture inside emphasis is never requested and leaves no characters, hence the double
  // space in 'look  here '.
  EXPECT_EQ(pictures->requested(), std::vector<std::string>{"y.png b"});
  EXPECT_EQ(host.find(ui::testing::textContaining("here")).text(), "look  here ");
}

// Running text growing at one place while its pictures load, as a streamed reply does.
class GrowingReply final : public ui::View {
 public:
  ui::AnyView body() const override {
    // Each tap appends ' more' after the picture, so the text changes while its one picture stays
    // the same.
    return ui::VStack(ui::Button("More", [text = text_] { text.set(*text + " more"); }),
                      InlineText(inlinesOf(*text_)));
  }

 private:
  // Starts with one picture, after 'a '.
  ui::State<std::string> text_{std::string("a ![p](x.png)")};
};

TEST_F(InlinePictures, PicturesShownStayUntilTheLoadForNewerTextEnds) {
  ui::testing::Host host(withPictures(GrowingReply()));
  ASSERT_TRUE(showsPictures(host, "a ", 1));
  // From here on, loads for newer text wait.
  pictures->hold();
  host.tap(ui::testing::button("More"));
  // The text changed, so its pictures are requested again, a second request for the same x.png.
  ASSERT_TRUE(host.runUntil([&] { return pictures->requested().size() == 2; }));
  host.tap(ui::testing::button("More"));  // supersedes the held load
  ASSERT_TRUE(host.runUntil([&] { return pictures->requested().size() == 3; }));
  // While the newer loads are held or cancelled, the picture from the first text is still shown.
  EXPECT_EQ(picturesIn(host.find(ui::testing::text("a  more more"))).size(), 1u);
  pictures->release();
  // The load for the latest text ends, and its picture takes the old one's place.
  EXPECT_TRUE(showsPictures(host, "more more", 1));
}

// Pictures of 20 by 10 points that carry their alt text as the text accessibility reads for them.
class LabelledPictures final : public InlineImageProvider {
 public:
  ui::Image inlineImage(const foundation::URL& url, const std::string& label) const override {
    // The alt text goes in as the label, and it is what the selection test below finds copied in
    // the picture's place.
    return ui::Image::picture(url.absoluteString(), {20, 10}, nullptr, label);
  }
};

TEST(SelectedReplyPictures, AReplyDraggedAcrossItsPictureSelectsTheTextAroundItAndCopiesItsAltText) {
  ui::testing::Host host(inlineImageProvider(
      ui::AnyView(Markdown("one ![a dot](https://pictures.example/dot.png) two")).textSelection(true),
      std::make_shared<LabelledPictures>()));
  // Waits until the picture sits in the text, so that a selection can span it.
  ASSERT_TRUE(
      host.runUntil([&] { return picturesIn(host.find(ui::testing::text("one  two"))).size() == 1; }));
  const auto text = host.find(ui::testing::text("one  two"));
  const auto frame = host.frame(text);
  const auto picture = host.imageFrames(text).at(0);
  const double advance = 6.5;  // a character of 13-point body text in the fixed-metric font
  auto send = [&](appkit::EventType type, ui::Point point, int clicks) {
    appkit::dispatchEvent(appkit::Event::mouseEvent(type, point, {}, 0, clicks), host.windowPointer());
    host.settle();
  };
  auto selected = [&] { return host.hostingView().selectedText(); };
  // One advance plus a point puts the click just inside 'n', after 'o'.
  const ui::Point inOne{frame.minX() + advance + 1, frame.midY()};          // after "o"
  // Past the picture by the width of ' t' plus a point, just inside 'w'.
  const ui::Point inTwo{picture.maxX() + advance * 2 + 1, picture.midY()};  // after " t"
  send(appkit::EventType::leftMouseDown, {frame.minX() + 1, frame.midY()}, 1);
  send(appkit::EventType::leftMouseDragged, inTwo, 1);
  send(appkit::EventType::leftMouseUp, inTwo, 1);
  // The drag selects 'one ', the picture read as its alt text 'a dot', and ' t'.
  EXPECT_EQ(selected(), "one a dot t");
  // Finishing the selection also fills the selection pasteboard.
  EXPECT_EQ(appkit::Pasteboard::selectionPasteboard().stringForType(appkit::pasteboardTypeString),
            "one a dot t");
  // A double click on "two", dragged back into "one": whole words, over the picture.
  send(appkit::EventType::leftMouseDown, inTwo, 1);
  send(appkit::EventType::leftMouseUp, inTwo, 1);
  // The second press carries a click count of two after a full single click, the order in which a
  // real double click arrives.
  send(appkit::EventType::leftMouseDown, inTwo, 2);
  EXPECT_EQ(selected(), "two");
  send(appkit::EventType::leftMouseDragged, inOne, 2);
  send(appkit::EventType::leftMouseUp, inOne, 2);
  // Word granularity carries through the drag, so the selection grows to all of 'one' and keeps
  // all of 'two'.
  EXPECT_EQ(selected(), "one a dot two");
}

}  // namespace QUILLO_UNITY_ID
}  // namespace
}  // namespace MarkdownRender
