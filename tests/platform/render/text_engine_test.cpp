// Text set with Pango: the sizes layout measures, and that what is measured is what is drawn.
#include "platform/render/text_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/text_error.h"
#include "platform/render/image_library.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/render/renderer.h"
#include "platform/ui/views.h"
#include "platform/ui/window_host.h"

namespace {

using ui::Font;

const render::PangoTextMeasurer measurer;

TEST(PangoTextMeasurer, WrapsAtWordsToTheWidthGivenAndKeepsHardBreaks) {
  const std::string text = "A sentence of several words that wraps when it is narrow";
  const auto oneLine = measurer.measure(text, Font::body(), std::nullopt);
  const auto wrapped = measurer.measure(text, Font::body(), 120.0);
  EXPECT_DOUBLE_EQ(oneLine.height, measurer.lineHeight(Font::body()));
  EXPECT_LE(wrapped.width, 120);
  EXPECT_GE(wrapped.height, 3 * measurer.lineHeight(Font::body()));
  // Sizes are rounded up to 1/64 point, so two lines may come to a hair less than twice one.
  EXPECT_NEAR(measurer.measure("one\ntwo", Font::body(), std::nullopt).height,
              2 * measurer.lineHeight(Font::body()), 1.0 / 32);
  EXPECT_NEAR(measurer.measure("one\ntwo", Font::body(), std::nullopt, 5).height,
              2 * measurer.lineHeight(Font::body()) + 5, 1.0 / 32);
}

TEST(PangoTextMeasurer, AWordBrokenBetweenCharactersGetsNoHyphen) {
  // In a monospaced font a line four and a half letters wide holds four letters, or three and a hyphen.
  const auto mono = Font::body().monospaced();
  const double letter = measurer.measure("M", mono, std::nullopt).width;
  const auto broken = measurer.measure("MMMMMMMMMM", mono, 4.5 * letter);
  EXPECT_NEAR(broken.width, 4 * letter, 1.0 / 32);
  EXPECT_NEAR(broken.height, 3 * measurer.lineHeight(mono), 1.0 / 16);
}

TEST(PangoTextMeasurer, FontsFromTheRecipesChangeTheSize) {
  const std::string text = "Quillo 1111";
  const double regular = measurer.measure(text, Font::body(), std::nullopt).width;
  EXPECT_GT(measurer.measure(text, Font::body().bold(), std::nullopt).width, regular);
  EXPECT_GT(measurer.measure(text, Font::title(), std::nullopt).width, regular);
  EXPECT_GT(measurer.lineHeight(Font::largeTitle()), measurer.lineHeight(Font::caption()));
  const auto digits = Font::body().monospacedDigit();
  EXPECT_DOUBLE_EQ(measurer.measure("1111", digits, std::nullopt).width,
                   measurer.measure("0000", digits, std::nullopt).width);
  const auto mono = Font::body().monospaced();
  EXPECT_DOUBLE_EQ(measurer.measure("iiii", mono, std::nullopt).width,
                   measurer.measure("MMMM", mono, std::nullopt).width);
}

TEST(PangoTextMeasurer, RunsThatSetTheirOwnFontAreMeasuredInIt) {
  ui::AttributedString text("small ");
  ui::AttributeContainer large;
  large.font = Font::system(30);
  text.append("LARGE", large);
  const auto plain = measurer.measure(text.characters(), Font::body(), std::nullopt);
  const auto styled = measurer.measureAttributed(text, Font::body(), std::nullopt);
  EXPECT_GT(styled.width, plain.width);
  EXPECT_GT(styled.height, plain.height);
}

TEST(PangoTextMeasurer, TextDrawnInItsMeasuredFrameInksNothingOutsideIt) {
  auto view = ui::Text::verbatim("Ink stays inside the frame that layout measured for it, line after line.")
                  .font(Font::title3())
                  .frame(150, std::nullopt)
                  .foregroundStyle(ui::Color(0, 0, 0));
  ui::testing::WindowHost host(view, {200, 200}, std::make_shared<render::PangoTextMeasurer>());
  const auto frame = host.frame(ui::testing::type("Text"));
  const auto canvas = render::Renderer().draw(host.window());
  int inside = 0, outside = 0;
  for (int y = 0; y < canvas.pixelsHigh(); ++y) {
    for (int x = 0; x < canvas.pixelsWide(); ++x) {
      if ((canvas.pixel(x, y) & 0xFF) > 150) continue;  // the window's light grey
      const bool isInside =
          x >= frame.minX() - 1 && x <= frame.maxX() + 1 && y >= frame.minY() - 1 && y <= frame.maxY() + 1;
      (isInside ? inside : outside) += 1;
    }
  }
  EXPECT_GT(inside, 200);
  EXPECT_EQ(outside, 0);
}

// One line of text long enough to pass the reach of Pango's units when set unwrapped (minified JSON, a log
// line): its ideal size holds all of it, set at a width its lines take the height they need, and shown in a
// window it is drawn from its first line on.
TEST(PangoTextMeasurer, AParagraphOfAnyLengthIsMeasuredAndDrawnWhole) {
  const std::string record = "{\"key\":\"value\",\"count\":12345,\"list\":[1,2,3]},";
  const double recordWidth = measurer.measure(record, Font::body(), std::nullopt).width;
  const double line = measurer.lineHeight(Font::body());
  for (const std::size_t length : {std::size_t{320'000}, std::size_t{720'000}}) {
    SCOPED_TRACE(length);
    std::string text;
    while (text.size() < length) text += record;
    const double records = static_cast<double>(text.size() / record.size());

    const render::PangoTextMeasurer fresh;
    const auto ideal = fresh.measure(text, Font::body(), std::nullopt);
    EXPECT_GE(ideal.width * ideal.height, 0.95 * records * recordWidth * line);
    const auto set = fresh.measure(text, Font::body(), 600.0);
    EXPECT_LE(set.width, 600);
    EXPECT_GE(set.height, 0.95 * records * recordWidth / 600 * line);
    EXPECT_EQ(set, render::PangoTextMeasurer().measure(text, Font::body(), 600.0));

    auto view = ui::ScrollView(ui::Text::verbatim(text).foregroundStyle(ui::Color(0, 0, 0)));
    ui::testing::WindowHost host(view, {600, 300}, std::make_shared<render::PangoTextMeasurer>());
    EXPECT_GE(host.frame(ui::testing::type("Text")).height(), set.height - 1);
    const auto canvas = render::Renderer().draw(host.window());
    int inked = 0;
    for (int y = 0; y < 3 * static_cast<int>(line); ++y) {
      for (int x = 0; x < canvas.pixelsWide(); ++x) inked += (canvas.pixel(x, y) & 0xFF) < 100 ? 1 : 0;
    }
    EXPECT_GT(inked, 1000);
  }
}

TEST(PangoTextMeasurer, OnceInstalledItServesLayoutWhereNoMeasurerIsGiven) {
  render::installPangoTextMeasurer();
  EXPECT_NE(dynamic_cast<const render::PangoTextMeasurer*>(ui::defaultTextMeasurer().get()), nullptr);
  ui::setDefaultTextMeasurer(nullptr);
  EXPECT_NE(dynamic_cast<const ui::FixedMetricTextMeasurer*>(ui::defaultTextMeasurer().get()), nullptr);
}

TEST(TextEngine, MeasuresFromTwoThreadsAtOnceAsFromOne) {
  std::vector<std::string> texts;
  for (int i = 0; i < 200; ++i)
    texts.push_back("Line " + std::to_string(i) + " of a text measured twice over");
  std::vector<ui::Size> expected;
  for (const auto& text : texts) expected.push_back(measurer.measure(text, Font::callout(), 90.0));
  auto measureAll = [&](std::vector<ui::Size>& sizes) {
    for (const auto& text : texts) sizes.push_back(measurer.measure(text + " ", Font::callout(), 90.0));
  };
  std::vector<ui::Size> first, second;
  std::thread other([&] { measureAll(second); });
  measureAll(first);
  other.join();
  EXPECT_EQ(first, second);
}

TEST(PangoTextMeasurer, GivenNoWidthEveryCharacterStandsOnALineOfItsOwn) {
  const double line = measurer.lineHeight(Font::body());
  EXPECT_NEAR(measurer.measure("ab c", Font::body(), 0.0).height, 3 * line, 1.0 / 16);
  EXPECT_NEAR(measurer.measure("ab\n\nc", Font::body(), 0.0).height, 4 * line, 1.0 / 16);
  EXPECT_NEAR(measurer.measure("ab", Font::body(), 0.0).width,
              measurer.measure("b", Font::body(), std::nullopt).width, 1.0 / 16);
}

TEST(TextEngine, ATextGrowingPieceByPieceMeasuresToNoWidthAsItWouldWhole) {
  // Pieces as a reply streams them in, each appended to all before it: a character that joins the one
  // before it (a combining accent, the second half of a flag, a line feed after a carriage return), blank
  // lines, spaces only, characters seen before. Two texts grow at once, as two windows' replies do, with
  // a third text measured between them.
  const std::vector<std::string> pieces = {
      "ab",   "c",  "e", "\u0301", " \U0001F1EF", "\U0001F1F5", "\r", "\n",
      "\n\n", "  ", "x", "\t",     "ab\u00E9",    "\u4E00",     "\n", "z"};
  render::TextEngine growing;
  render::TextSetting noWidth;
  noWidth.width = 0.0;
  std::string first, second;
  for (const auto& piece : pieces) {
    first += piece;
    second = piece + second + piece;
    for (const auto& text : {first, second}) {
      const auto grown = growing.measure(ui::AttributedString(text), noWidth);
      EXPECT_EQ(grown, render::TextEngine().measure(ui::AttributedString(text), noWidth))
          << "of \"" << text << "\"";
      growing.measure(ui::AttributedString("other"), noWidth);
    }
  }
}

TEST(TextEngine, KeepsABoundedNumberOfLaidOutTexts) {
  render::TextEngine engine;
  for (int i = 0; i < 10'000; ++i) engine.measure(ui::AttributedString(std::to_string(i)), {});
  EXPECT_LE(engine.cachedLayoutCount(), 8192u);
}

TEST(TextEngine, KeepsABoundedAmountOfLaidOutText) {
  // A long reply streamed in gives a new text of its last paragraph with every piece: the texts kept
  // are bounded by their length too, not by their number alone.
  render::TextEngine engine;
  const std::string paragraph(4000, 'x');
  for (int i = 0; i < 1'000; ++i) engine.measure(ui::AttributedString(paragraph + std::to_string(i)), {});
  EXPECT_LE(engine.cachedLayoutCount(), 200u);
  EXPECT_GE(engine.cachedLayoutCount(), 10u);
}

// A long text of many paragraphs in alternating colours, as a highlighted code block is, its lines ended
// by `lineBreak`.
ui::AttributedString longColouredText(int paragraphs, const std::string& lineBreak = "\n") {
  ui::AttributeContainer name, call;
  name.foregroundColor = ui::Color(0.7, 0.1, 0.1);
  call.foregroundColor = ui::Color(0.1, 0.1, 0.7);
  ui::AttributedString text;
  for (int i = 0; i < paragraphs; ++i) {
    if (i > 0) text.append(lineBreak);
    text.append("let value" + std::to_string(i) + " = ", name);
    text.append("compute(" + std::to_string(i) + ", from: items)", call);
  }
  return text;
}

// The pixels of a text drawn into a 300 × 200 canvas with its top-left corner at `origin`, black on white
// with a light blue selection.
std::vector<std::uint32_t> drawnPixels(render::TextEngine& engine, const ui::AttributedString& text,
                                       const render::TextSetting& setting, foundation::Point origin,
                                       render::ByteRange selection) {
  render::Canvas canvas(300, 200);
  cairo_t* cr = cairo_create(canvas.surface());
  cairo_rectangle(cr, 0, 0, 300, 200);
  cairo_clip(cr);
  engine.draw(cr, text, setting, origin, {0, 0, 0, 1}, selection, {0.6, 0.8, 1, 1});
  cairo_destroy(cr);
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < canvas.pixelsHigh(); ++y) {
    for (int x = 0; x < canvas.pixelsWide(); ++x) pixels.push_back(canvas.pixel(x, y));
  }
  return pixels;
}

TEST(TextEngine, ALongTextIsSetAsOneLayoutOfItWouldSetIt) {
  // The same text with a height limit it never reaches is set as one Pango layout: the reference.
  struct Case {
    const char* name;
    std::optional<double> width;
    double lineSpacing;
    std::string lineBreak;
  };
  const Case cases[] = {{"one line per paragraph", std::nullopt, 0, "\n"},
                        {"wrapped and spaced", 110.0, 3, "\n"},
                        {"lines ended by CR LF", std::nullopt, 0, "\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto text = longColouredText(300, c.lineBreak);
    render::TextEngine engine;
    render::TextSetting setting;
    setting.font = Font::body().monospaced();
    setting.width = c.width;
    setting.lineSpacing = c.lineSpacing;
    render::TextSetting whole = setting;
    whole.maximumHeight = 1e7;
    EXPECT_EQ(engine.measure(text, setting), engine.measure(text, whole));
    EXPECT_EQ(engine.characterBoxes(text, setting), engine.characterBoxes(text, whole));
    // Lines far down the text, with a selection across several of them, drawn where a scroll view shows
    // them.
    auto drawn = [&](const render::TextSetting& how) {
      const double scrolled = engine.measure(text, how).height * 0.7;
      return drawnPixels(engine, text, how, {4, -scrolled},
                         render::ByteRange{text.characters().size() * 7 / 10, 400});
    };
    const auto pieced = drawn(setting);
    EXPECT_EQ(pieced, drawn(whole));
    EXPECT_GT(std::count(pieced.begin(), pieced.end(), pieced.front()), 0);
    EXPECT_NE(std::count(pieced.begin(), pieced.end(), pieced.front()), static_cast<long>(pieced.size()));
  }
}

// The largest difference of one colour channel between two images of the same size.
int largestChannelDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  int largest = a.size() == b.size() ? 0 : 255;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      largest = std::max(largest, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                           static_cast<int>((b[i] >> shift) & 0xFF)));
    }
  }
  return largest;
}

// One paragraph of `word`s, about `bytes` long, in alternating colours, with a link every so often.
ui::AttributedString longColouredParagraph(const std::string& word, std::size_t bytes) {
  ui::AttributeContainer name, call, link;
  name.foregroundColor = ui::Color(0.7, 0.1, 0.1);
  call.foregroundColor = ui::Color(0.1, 0.1, 0.7);
  link.link = "https://example.com/";
  ui::AttributedString text;
  for (int i = 0; text.characters().size() < bytes; ++i) {
    text.append(word + std::to_string(i) + " ", i % 7 == 3 ? link : i % 2 == 0 ? name : call);
  }
  return text;
}

// A paragraph set as it grows, as a reply streamed in is: at each length as if set alone.
TEST(TextEngine, ALongParagraphIsSetAsOneLayoutOfItWouldSetIt) {
  // The same text with a height limit it never reaches is set as one Pango layout: the reference.
  struct Case {
    const char* name;
    std::string word;
    ui::Font font;
    std::optional<double> width;
    double lineSpacing = 0;
    bool breaksWords = true;
  };
  const Case cases[] = {
      {"wrapped", "sorted(by:) ", Font::body(), 280.0},
      {"wrapped and spaced, monospaced", "let value = ", Font::body().monospaced(), 110.0, 3},
      {"Japanese, wrapped", "配列を日付で並べ替える。", Font::body(), 250.0},
      {"words kept whole", "https://example.com/a/long/address/", Font::body(), 90.0, 0, false},
      {"one line", "sorted(by:) ", Font::body(), std::nullopt},
      {"Japanese, one line", "配列を日付で並べ替える。", Font::body(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto full = longColouredParagraph(c.word, 17'000);
    render::TextEngine engine;
    render::TextSetting setting;
    setting.font = c.font;
    setting.width = c.width;
    setting.lineSpacing = c.lineSpacing;
    setting.breaksWords = c.breaksWords;
    render::TextSetting whole = setting;
    whole.maximumHeight = 1e7;
    for (const std::size_t length : {std::size_t{9'500}, full.characters().size()}) {
      SCOPED_TRACE(length);
      std::size_t cut = length;
      while (cut < full.characters().size() &&
             (static_cast<unsigned char>(full.characters()[cut]) & 0xC0) == 0x80)
        --cut;
      const auto text = full.substring(0, cut);
      const auto size = engine.measure(text, setting);
      EXPECT_EQ(size, engine.measure(text, whole));
      EXPECT_EQ(engine.baselines(text, setting), engine.baselines(text, whole));
      EXPECT_EQ(engine.characterBoxes(text, setting), engine.characterBoxes(text, whole));
      // Far down the paragraph (or far along its one line), with a selection across several lines.
      const foundation::Point origin =
          c.width ? foundation::Point{4, -size.height * 0.7} : foundation::Point{-size.width * 0.7, 4};
      const render::ByteRange selection{text.characters().size() * 7 / 10, 400};
      const auto pieced = drawnPixels(engine, text, setting, origin, selection);
      const auto wholePixels = drawnPixels(engine, text, whole, origin, selection);
      if (c.width) {
        EXPECT_EQ(pieced, wholePixels);
      } else {
        // Stretches side by side are drawn as lines of their own: the same glyphs in the same places,
        // their antialiased edges blended a step apart at most.
        EXPECT_LE(largestChannelDifference(pieced, wholePixels), 2);
      }
      EXPECT_NE(std::count(pieced.begin(), pieced.end(), pieced.front()), static_cast<long>(pieced.size()));
    }
  }
}

TEST(TextEngine, ALongParagraphOfManyStylesMeasuredHoldsNoLayoutOfIt) {
  // Pango's lines hold about a hundred bytes for each character they set: a paragraph of short words,
  // each in a style of its own, keeps where its stretches stand once measured, and lays out again only
  // the few that are drawn.
  const auto text = longColouredParagraph("x", 300'000);
  render::TextEngine engine;
  render::TextSetting setting;
  setting.width = 280.0;
  const auto size = engine.measure(text, setting);
  EXPECT_LT(engine.cachedLayoutBytes(), text.characters().size());
  EXPECT_EQ(engine.measure(text, setting), size);
  const auto pixels = drawnPixels(engine, text, setting, {4, -size.height * 0.5}, {0, 0});
  EXPECT_NE(std::count(pixels.begin(), pixels.end(), pixels.front()), static_cast<long>(pixels.size()));
  EXPECT_LT(engine.cachedLayoutBytes(), text.characters().size());
}

TEST(PangoTextMeasurer, ALinkAtTheEndOfALongParagraphOpensWhereItIsDrawn) {
  auto text = longColouredParagraph("sorted(by:) ", 20'000);
  ui::AttributeContainer linked;
  linked.link = "https://example.com/docs";
  text.append("the docs", linked);
  std::vector<std::string> opened;
  auto view = ui::ScrollView(ui::Text(text).foregroundStyle(ui::Color(0, 0, 0)))
                  .environment<ui::OpenURLKey>(ui::OpenURLAction(
                      [&opened](const foundation::URL& url) { opened.push_back(url.absoluteString()); }));
  ui::testing::WindowHost host(view, {400, 300}, std::make_shared<render::PangoTextMeasurer>());
  host.scroll(host.find(ui::testing::type("ScrollView")), 0, -1e6);
  host.tapLink(host.find(ui::testing::type("Text")), "the docs");
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/docs"});
}

TEST(TextEngine, ATextSetAtAWidthAfterItWasMeasuredAtAnotherIsSetAsOnItsOwn) {
  // Layout often measures a text's ideal size first (no width) and then sets it at the width it offers, or
  // measures it at the width offered and then sets it at the width of its widest line.
  struct Case {
    const char* name;
    std::string text;
    std::optional<double> firstWidth;  // none: the ideal size
    double width;                      // 0: the width the text measured to at `firstWidth`
    ui::TextAlignment alignment = ui::TextAlignment::leading;
  };
  const std::string sentence = "A sentence of several words that wraps when it is narrow";
  const std::string hebrew = "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05e9\u05dc\u05d5\u05dd";
  const Case cases[] = {
      {"fits, left to right", "Step 4: sorting the records\nsecond line", std::nullopt, 300},
      {"wraps", sentence, std::nullopt, 90},
      {"fits, right to left", "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd", std::nullopt, 300},
      {"fits, centred", "centred", std::nullopt, 300, ui::TextAlignment::center},
      {"wrapped, then at its widest line", sentence, 120, 0},
      {"wrapped, then a little wider than its widest line", sentence, 120, 0.5},
      {"wrapped, then narrower than its widest line", sentence, 120, 80},
      {"wrapped, then wider", sentence, 90, 120},
      {"wrapped right to left, then at its widest line", hebrew, 60, 0},
      {"wrapped and centred, then at its widest line", sentence, 120, 0, ui::TextAlignment::center},
      {"a word broken, then at its widest line", "Incomprehensibilities", 50, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ui::AttributedString text(c.text);
    render::TextSetting setting;
    setting.alignment = c.alignment;
    setting.width = c.firstWidth;
    render::TextEngine measuredFirst, alone;
    const double firstWidth = measuredFirst.measure(text, setting).width;
    setting.width = c.width < 1 ? firstWidth + c.width : c.width;
    EXPECT_EQ(measuredFirst.measure(text, setting), alone.measure(text, setting));
    EXPECT_EQ(measuredFirst.baselines(text, setting), alone.baselines(text, setting));
    EXPECT_EQ(measuredFirst.characterBoxes(text, setting), alone.characterBoxes(text, setting));
    auto drawn = [&](render::TextEngine& engine) {
      render::Canvas canvas(320, 80);
      cairo_t* cr = cairo_create(canvas.surface());
      engine.draw(cr, text, setting, {4, 4}, {0, 0, 0, 1}, render::ByteRange{2, 6}, {0.6, 0.8, 1, 1});
      cairo_destroy(cr);
      std::vector<std::uint32_t> pixels;
      for (int y = 0; y < canvas.pixelsHigh(); ++y) {
        for (int x = 0; x < canvas.pixelsWide(); ++x) pixels.push_back(canvas.pixel(x, y));
      }
      return pixels;
    };
    EXPECT_EQ(drawn(measuredFirst), drawn(alone));
  }
}

TEST(TextEngine, AFontConfigurationThatCannotBeReadIsAClearError) {
  render::TextEngine engine;
  EXPECT_THROW(engine.pinFonts("/nonexistent/fonts.conf"), foundation::TextError);
  EXPECT_GT(engine.measure(ui::AttributedString("still sets text"), {}).width, 0);
}

TEST(ImageLibrary, DrawsSymbolsFromTwoThreadsAtOnce) {
  auto drawSymbols = [] {
    render::Canvas canvas(32, 32);
    cairo_t* cr = cairo_create(canvas.surface());
    for (int i = 0; i < 50; ++i) {
      render::ImageLibrary::shared().drawSymbol(cr, i % 2 ? "gear" : "heart.fill", {0, 0, 32, 32},
                                                {0, 0, 0, 1});
    }
    cairo_destroy(cr);
    return canvas.pixel(16, 16);
  };
  std::uint32_t fromOther = 0;
  std::thread other([&] { fromOther = drawSymbols(); });
  const auto fromThis = drawSymbols();
  other.join();
  EXPECT_EQ(fromThis, fromOther);
}

}  // namespace
