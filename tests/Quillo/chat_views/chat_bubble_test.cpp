// One message row of the native chat: its colours and sizes, the Copy button under the pointer, and the
// token caption that follows a streamed reply.
#include "Quillo/chat_views/chat_bubble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "MarkdownRender/views/markdown_view.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/chat_views/glint_code_syntax_highlighter.h"
#include "Quillo/common/small_button.h"
#include "platform/appkit/pasteboard.h"
#include "platform/foundation/log.h"
#include "platform/ui/inspector.h"
#include "platform/ui/views.h"
#include "syntax_highlighter/token_type.h"
#include "tests/MarkdownRender/views/picture_bytes.h"
#include "tests/Quillo/chat_views/chat_views_environment.h"
#include "tests/support/loopback_server.h"

namespace {

using Quillo::ChatBubble;
using Quillo::Message;
using Quillo::Role;
using ui::testing::button;
using ui::testing::Host;
using ui::testing::text;

// Wraps a ChatBubble for hosting and supplies, under the token-encoder-maker key, a maker that
// returns the test encoder, so the captions counted here come from chatviewstest's encoder and not
// from the app's.
ui::AnyView bubble(const Message& message) {
  return ui::AnyView(ChatBubble(message)).environment<Quillo::TokenEncoderMakerKey>([] {
    return chatviewstest::byteCountingEncoder();
  });
}

// Reads the colour behind a found view. With no background, or one that is not a plain colour, the
// check fails without stopping the test and a default Color is returned, so the caller's
// comparison fails instead of dereferencing null.
ui::Color backgroundOf(const ui::testing::ViewRef& view) {
  auto background = view.background();
  auto* color = background ? background->primitive<ui::detail::ColorSpec>() : nullptr;
  EXPECT_NE(color, nullptr);
  return color ? color->color : ui::Color();
}

class ChatBubbleTest : public ::testing::Test {
 protected:
  // Runs before every test; the tests below write Defaults freely and count on starting from the
  // state this call prepares.
  void SetUp() override { chatviewstest::emptyStandardSuite(); }
};

// Hovering first is needed because the Copy control only reacts under the pointer. The pasteboard
// must then hold the text under exactly one type, the plain string. The 1.99 and 0.01 steps pin
// the boundary: "Copied" still shows just before two seconds and the button returns exactly at
// two.
TEST_F(ChatBubbleTest, CopyShowsCopiedForTwoSeconds) {
  Host host(bubble(Message(Role::assistant, "Hello")));
  host.hover(host.find(text("Hello")));
  host.tap(host.find(button("Copy")));
  EXPECT_EQ(appkit::Pasteboard::generalPasteboard().stringForType(appkit::pasteboardTypeString), "Hello");
  EXPECT_EQ(host.desktop().pasteboard().types(), std::vector<std::string>{appkit::pasteboardTypeString});
  EXPECT_TRUE(host.exists(text("Copied")));
  EXPECT_FALSE(host.exists(button("Copy")));
  host.advance(1.99);
  EXPECT_TRUE(host.exists(text("Copied")));
  host.advance(0.01);
  EXPECT_TRUE(host.exists(button("Copy")));
}

// On an assistant row the control stays in the tree and only its opacity moves between 0 and 1
// with the pointer. On a user row no Copy button exists at all, even while hovered.
TEST_F(ChatBubbleTest, TheCopyControlShowsOnlyUnderThePointerAndNeverOnUserRows) {
  Host assistant(bubble(Message(Role::assistant, "Hi")));
  auto copy = [&] { return assistant.find(ui::testing::type<Quillo::SmallButton>()); };
  EXPECT_EQ(copy().opacity(), 0);
  assistant.hover(assistant.find(text("Hi")));
  EXPECT_EQ(copy().opacity(), 1);
  EXPECT_EQ(copy().help(), "Copy the the message to your clipboard");
  assistant.unhover();
  EXPECT_EQ(copy().opacity(), 0);

  Host user(bubble(Message(Role::user, "Hi")));
  user.hover(user.find(text("Hi")));
  EXPECT_FALSE(user.exists(button("Copy")));
}

// The user colour comes from Defaults (purple here). The assistant colour is set to orange, yet
// the expected background is grey at 0.1 opacity, so that setting does not drive this bubble.
// System rows use fixed grey and black, and every role is clipped to the same rounded rectangle of
// radius 16.
TEST_F(ChatBubbleTest, RoleColoursFollowTheTable) {
  Defaults::set(Quillo::Keys::userChatColor(), ui::Color::purple());
  Defaults::set(Quillo::Keys::assistantChatColor(), ui::Color::orange());
  struct Case {
    Role role;
    ui::Color background;
    ui::Color text;
  };
  const Case cases[] = {
      {Role::user, ui::Color::purple(), ui::Color::white()},
      {Role::assistant, ui::Color::gray().opacity(0.1), ui::Color::labelColor()},
      {Role::system, ui::Color::gray(), ui::Color::black()},
  };
  for (const auto& c : cases) {
    // Labels any failure with the role's numeric value, since Role itself has no printable form.
    SCOPED_TRACE(static_cast<int>(c.role));
    Host host(bubble(Message(c.role, "text")));
    auto shown = host.find(text("text"));
    EXPECT_EQ(backgroundOf(shown), c.background);
    EXPECT_EQ(shown.foregroundStyle(), c.text);
    EXPECT_EQ(shown.clipShape(),
              (ui::ShapeOutline{ui::ShapeOutline::Kind::roundedRectangle, 16, ui::CornerStyle::continuous}));
  }
}

// Each chat text size maps to one system text style, from body for small up to largeTitle for
// xLarge; this holds only for plain text (see the Markdown test below).
TEST_F(ChatBubbleTest, TheChatTextSizeSelectsATextStyle) {
  struct Case {
    Quillo::FontSize size;
    ui::TextStyle style;
  };
  const Case cases[] = {{Quillo::FontSize::small, ui::TextStyle::body},
                        {Quillo::FontSize::medium, ui::TextStyle::title3},
                        {Quillo::FontSize::large, ui::TextStyle::title2},
                        {Quillo::FontSize::xLarge, ui::TextStyle::largeTitle}};
  for (const auto& c : cases) {
    Defaults::set(Quillo::Keys::fontSize(), c.size);
    Host host(bubble(Message(Role::assistant, "text")));
    EXPECT_EQ(host.find(text("text")).font(), ui::Font::textStyle(c.style));
  }
}

// The attributes of the run of a shown text that holds the first occurrence of `piece`.
ui::AttributeContainer attributesOf(const ui::testing::ViewRef& view, const std::string& piece) {
  // Finds the first match in the plain characters, then returns the attributes of the run whose
  // half-open range [start, start + length) covers that index. For example, "bold" in "Use bold
  // and code." sits at index 4. If the piece is absent, find gives npos, which no run covers, so
  // the loop ends and an empty container is returned after the failed expectation.
  const auto shown = view.primitive<ui::detail::TextSpec>()->attributedString();
  const auto at = shown.characters().find(piece);
  EXPECT_NE(at, std::string::npos) << piece;
  for (const auto& run : shown.runs()) {
    if (run.start <= at && at < run.start + run.length) return shown.attributes(run);
  }
  return {};
}

TEST_F(ChatBubbleTest, WithMarkdownARepliesMarkupIsRenderedAndTheTextSizeHasNoEffect) {
  Defaults::set(Quillo::Keys::enableMarkdown(), true);
  Defaults::set(Quillo::Keys::fontSize(), Quillo::FontSize::xLarge);
  // The raw "**" and backticks must disappear from the shown text, leaving "Use bold and code." as
  // one text view.
  Host host(bubble(Message(Role::assistant, "Use **bold** and `code`.")));
  EXPECT_FALSE(host.exists(ui::testing::textContaining("**")));
  auto shown = host.find(text("Use bold and code."));
  EXPECT_EQ(shown.font(), ui::Font());  // no chat text size: the renderer's theme sets the sizes
  // The role's text colour, semibold strong text, pink monospaced inline code at the size of the text.
  EXPECT_EQ(attributesOf(shown, "Use").foregroundColor, ui::Color::labelColor());
  EXPECT_EQ(attributesOf(shown, "bold").font->weight(), ui::FontWeight::semibold);
  const auto code = attributesOf(shown, "code");
  EXPECT_EQ(code.foregroundColor, ui::Color::pink());
  EXPECT_TRUE(code.font->isMonospaced());
  EXPECT_EQ(code.font->size(), attributesOf(shown, "Use").font->size());
  // The bubble around it: padded by 12 (and the row's 16 at the sides), on the role's colour, rounded.
  auto markdown = host.find(ui::testing::type<MarkdownRender::Markdown>());
  // Top and bottom get 12; each side gets 12 plus the row's 16, so 28.
  EXPECT_EQ(markdown.padding(), (ui::EdgeInsets{12, 12 + 16, 12, 12 + 16}));
  EXPECT_EQ(backgroundOf(markdown), ui::Color::gray().opacity(0.1));
  EXPECT_EQ(markdown.clipShape(),
            (ui::ShapeOutline{ui::ShapeOutline::Kind::roundedRectangle, 16, ui::CornerStyle::continuous}));
}

TEST_F(ChatBubbleTest, UserMessagesInMarkdownAreWhite) {
  Defaults::set(Quillo::Keys::enableMarkdown(), true);
  Host host(bubble(Message(Role::user, "*hi*")));
  EXPECT_EQ(attributesOf(host.find(text("hi")), "hi").foregroundColor, ui::Color::white());
}

// Highlighting depends on the colour scheme the host renders in, so the same block is hosted once
// in light and once in dark.
TEST_F(ChatBubbleTest, CodeBlocksAreColouredForTheAppearanceInTheChatsCodeStyle) {
  Defaults::set(Quillo::Keys::enableMarkdown(), true);
  struct Case {
    ui::ColorScheme scheme;
    ui::Color keyword;
  };
  // Keywords of the cream preset are blue; of the slate preset, yellow.
  const Case cases[] = {{ui::ColorScheme::light, ui::Color(0.161, 0.259, 0.467)},
                        {ui::ColorScheme::dark, ui::Color(0.992, 0.791, 0.45)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scheme == ui::ColorScheme::light ? "light" : "dark");
    Host host(bubble(Message(Role::assistant, "```swift\nlet x = 1\n```")), c.scheme);
    auto code = host.find(text("let x = 1"));
    const auto keyword = attributesOf(code, "let").foregroundColor;
    ASSERT_TRUE(keyword.has_value());
    // Both sides are resolved for the scheme before comparing, so the check holds whether the
    // attribute is stored as a fixed or an appearance-dependent colour.
    EXPECT_EQ(keyword->resolved(c.scheme), c.keyword.resolved(c.scheme));
    // The block: the platform's padding, the label colour on the control background, rounded, 12 below.
    EXPECT_EQ(code.foregroundStyle(), ui::Color::labelColor());
    EXPECT_EQ(code.font().isMonospaced(), true);
    const auto insets = code.padding();
    EXPECT_EQ(insets.leading, insets.trailing);
    // Only the difference between bottom and top is checked, so the test holds for any platform
    // padding while still requiring the extra 12 below.
    EXPECT_EQ(insets.bottom - insets.top, 12);
    auto clips = code.modifiersOf<ui::ClipShapeModifier>();
    ASSERT_FALSE(clips.empty());
    // The last clip is the block's own rounding of radius 8; clips applied earlier in the chain
    // are not checked.
    EXPECT_EQ(clips.back()->shape,
              (ui::ShapeOutline{ui::ShapeOutline::Kind::roundedRectangle, 8, ui::CornerStyle::continuous}));
    // The control background colour is only found through the textual dump of the view tree.
    EXPECT_NE(host.dump().find("Color controlBackgroundColor"), std::string::npos);
  }
}

// The steps cut the reply mid-fence, then mid-link, then complete it, so each partial form of
// Markdown is compared with a bubble built fresh from the same text.
TEST_F(ChatBubbleTest, AStreamedReplyLooksAsAFreshBubbleAtEveryStepAndKeepsItsFinishedBlocks) {
  Defaults::set(Quillo::Keys::enableMarkdown(), true);
  const std::vector<std::string> steps = {
      "First paragraph.\n\n```swift\nlet x",
      "First paragraph.\n\n```swift\nlet x = 1\n```\n\nSee [the docs](https://example.com",
      "First paragraph.\n\n```swift\nlet x = 1\n```\n\nSee [the docs](https://example.com) and more",
  };
  Host streamed(bubble(Message(Role::assistant, steps.front())));
  auto first = streamed.find(text("First paragraph."));
  for (const auto& step : steps) {
    SCOPED_TRACE(step);
    streamed.setRoot(bubble(Message(Role::assistant, step)));
    Host fresh(bubble(Message(Role::assistant, step)));
    EXPECT_EQ(streamed.dump(), fresh.dump());
    // The first paragraph's view must stay the same node through every step; rebuilding it on each
    // piece would fail this identity check.
    EXPECT_EQ(streamed.find(text("First paragraph.")), first);
  }
  // Only the final step closes the link, so the tap must open exactly its destination.
  streamed.tapLink(streamed.find(text("See the docs and more")), "the docs");
  ASSERT_EQ(streamed.desktop().openedURLs().size(), 1u);
  EXPECT_EQ(streamed.desktop().openedURLs().front().absoluteString(), "https://example.com");
}

// evaluationCount measures whether the bubble's body ran again. Setting the identical message must
// not rerun it, a changed setting must, and so must a changed text or a new Message with the same
// text.
TEST_F(ChatBubbleTest, ABubbleMadeAgainForTheSameMessageKeepsItsViewsAndStillFollowsItsSettings) {
  // The chat makes every bubble again whenever it is evaluated (for every piece of a streamed reply).
  // Hosted in an unchanging environment, as in the chat.
  const auto plain = [](const Message& message) { return ui::AnyView(ChatBubble(message)); };
  const Message question(Role::user, "How do I sort?");
  Host host(plain(question));
  host.settle();
  const auto shown = host.find(ui::testing::type<ChatBubble>());
  const auto runs = shown.node().evaluationCount();
  host.setRoot(plain(question));
  host.settle();
  EXPECT_EQ(host.find(ui::testing::type<ChatBubble>()), shown);
  EXPECT_EQ(shown.node().evaluationCount(), runs);
  // The settings it reads still reach it...
  Defaults::set(Quillo::Keys::showTokenCount(), true);
  host.settle();
  EXPECT_GT(shown.node().evaluationCount(), runs);
  // ...and another message with the same text (another id) or another text is shown anew.
  Message edited = question;
  edited.content = "How do I sort by date?";
  host.setRoot(plain(edited));
  host.settle();
  EXPECT_TRUE(host.exists(text("How do I sort by date?")));
  const Message again(Role::user, "How do I sort by date?");
  const auto before = host.find(ui::testing::type<ChatBubble>()).node().evaluationCount();
  host.setRoot(plain(again));
  host.settle();
  EXPECT_GT(host.find(ui::testing::type<ChatBubble>()).node().evaluationCount(), before);
}

TEST_F(ChatBubbleTest, ChangingTheAppearanceOfAShownBubbleRecoloursItsCode) {
  Defaults::set(Quillo::Keys::enableMarkdown(), true);
  Host host(bubble(Message(Role::assistant, "```swift\nlet x = 1\n```")), ui::ColorScheme::light);
  host.setColorScheme(ui::ColorScheme::dark);
  const auto keyword = attributesOf(host.find(text("let x = 1")), "let").foregroundColor;
  ASSERT_TRUE(keyword.has_value());
  // The keyword colour of the slate preset.
  EXPECT_EQ(keyword->resolved(ui::ColorScheme::dark), ui::Color(0.992, 0.791, 0.45).resolved(ui::ColorScheme::dark));
}

TEST_F(ChatBubbleTest, LinksFromARepliesOpenOnlyForHttpHttpsAndMailto) {
  Defaults::set(Quillo::Keys::enableMarkdown(), true);
  struct Case {
    std::string destination;
    std::optional<std::string> logged;  // absent: opened
  };
  const Case cases[] = {
      {"https://example.com/docs", std::nullopt},
      {"http://example.com/", std::nullopt},
      {"HTTPS://EXAMPLE.COM/", std::nullopt},
      {"mailto:someone@example.com", std::nullopt},
      {"file:///etc/passwd",
       "Not opening a link from a reply: the scheme \"file\" is not http, https or mailto"},
      {"javascript:alert(1)",
       "Not opening a link from a reply: the scheme \"javascript\" is not http, https or mailto"},
      {"quillo-helper://run",
       "Not opening a link from a reply: the scheme \"quillo-helper\" is not http, https or mailto"},
      {"docs/page", "Not opening a link from a reply: it has no scheme"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destination);
    foundation::LogCapture log;
    Host host(bubble(Message(Role::assistant, "see [the docs](" + c.destination + ")")));
    host.tapLink(host.find(text("see the docs")), "the docs");
    if (c.logged) {
      EXPECT_TRUE(host.desktop().openedURLs().empty());
      EXPECT_EQ(log.lines(), std::vector<std::string>{*c.logged});
    } else {
      ASSERT_EQ(host.desktop().openedURLs().size(), 1u);
      EXPECT_EQ(host.desktop().openedURLs().front().absoluteString(), c.destination);
      EXPECT_TRUE(log.lines().empty());
    }
  }
  // A picture inside a link opens the same way, once it has come and can be clicked.
  testsupport::LoopbackServer server;
  server.reply("GET", "/c.png",
               testsupport::ScriptedReply::text(MarkdownRender::testing::png(40, 20), 200, "image/png"));
  Host picture(bubble(Message(Role::assistant, "[![chart](" + server.url("/c.png") + ")](file:///bin/sh)")));
  ASSERT_TRUE(picture.runUntil([&] { return picture.frame(picture.find(ui::testing::type("Button"))).width() > 0; }))
      << picture.dump();
  foundation::LogCapture log;
  picture.tap(picture.find(ui::testing::type("Button")));
  EXPECT_TRUE(picture.desktop().openedURLs().empty());
  EXPECT_EQ(log.lines().size(), 1u);
}

// Pieces arrive every 0.5 s. At 1.5 s, a second and a half after the first piece, there is still
// no caption, so the wait restarts with each piece. It appears at 2.0 s, one second after "Hello".
// Five tokens at the 0.002-per-thousand price gives $0.000010.
TEST_F(ChatBubbleTest, AStreamedReplyGetsItsCaptionASecondAfterTheLastPiece) {
  Defaults::set(Quillo::Keys::showTokenCount(), true);
  Message reply(Role::assistant, "");
  Host host(bubble(reply));
  for (const char* soFar : {"He", "Hell", "Hello"}) {
    reply.content = soFar;
    host.setRoot(bubble(reply));
    host.advance(0.5);
  }
  EXPECT_FALSE(host.exists(ui::testing::textContaining("tokens")));
  host.advance(0.5);
  EXPECT_TRUE(host.exists(text("5 tokens ($0.000010)")));
}

// 1200 tokens at gpt4's 0.03 per thousand give 1.2 × 0.03 = 0.036. After switching to turbo the
// caption keeps that figure, because the price was fixed when the caption was computed.
TEST_F(ChatBubbleTest, ThePriceUsesTheModelStoredWhenTheCaptionIsComputed) {
  Defaults::set(Quillo::Keys::showTokenCount(), true);
  Defaults::set(Quillo::Keys::apiModel(), Quillo::Model::gpt4);
  Message reply(Role::assistant, "");
  Host host(bubble(reply));
  reply.content = std::string(1200, 'a');
  host.setRoot(bubble(reply));
  host.advance(1.0);
  EXPECT_TRUE(host.exists(text("1200 tokens ($0.036000)")));
  Defaults::set(Quillo::Keys::apiModel(), Quillo::Model::turbo);
  host.settle();
  EXPECT_TRUE(host.exists(text("1200 tokens ($0.036000)")));
}

// "restored" yields 8 tokens, and 8 × 0.002 / 1000 = $0.000016. The caption is present without
// advancing time, both on first show and after the bubble leaves and returns.
TEST_F(ChatBubbleTest, ABubbleShownAgainOrWithTheSettingTurnedOnHasItsCaptionAtOnceAndAnEmptyTextNone) {
  Defaults::set(Quillo::Keys::showTokenCount(), true);
  Message reply(Role::assistant, "restored");
  Host host(bubble(reply));
  EXPECT_TRUE(host.exists(text("8 tokens ($0.000016)"))) << host.dump();
  // Gone from the window and shown again, as when the chat comes back from the web page.
  host.setRoot(ui::Text::verbatim("elsewhere"));
  host.setRoot(bubble(reply));
  EXPECT_TRUE(host.exists(text("8 tokens ($0.000016)"))) << host.dump();
  Defaults::set(Quillo::Keys::showTokenCount(), false);
  host.settle();
  EXPECT_FALSE(host.exists(ui::testing::textContaining("tokens")));
  // Turning the setting back on brings the caption with only a settle, with no one-second wait.
  Defaults::set(Quillo::Keys::showTokenCount(), true);
  host.settle();
  EXPECT_TRUE(host.exists(text("8 tokens ($0.000016)"))) << host.dump();
  // An empty reply never gets a caption, even after the full second.
  reply.content = "";
  host.setRoot(bubble(reply));
  host.advance(1.0);
  EXPECT_FALSE(host.exists(ui::testing::textContaining("tokens")));
}

// The caption stays off through the streamed piece and the one-second wait. Turning it on then
// shifts the Copy control up by 6 and shows the caption at once.
TEST_F(ChatBubbleTest, WithTheCaptionOffNothingIsComputedAndTheCopyControlSitsLevel) {
  Message reply(Role::assistant, "");
  Host host(bubble(reply));
  reply.content = "Hello";
  host.setRoot(bubble(reply));
  host.advance(1.0);
  EXPECT_FALSE(host.exists(ui::testing::textContaining("tokens")));
  EXPECT_EQ(host.find(ui::testing::type<Quillo::SmallButton>()).offset(), (std::pair<double, double>{0, 0}));
  Defaults::set(Quillo::Keys::showTokenCount(), true);
  host.settle();
  EXPECT_EQ(host.find(ui::testing::type<Quillo::SmallButton>()).offset(), (std::pair<double, double>{0, -6}));
  // The caption shows at once, counted when the setting was turned on.
  EXPECT_TRUE(host.exists(text("5 tokens ($0.000010)")));
}

// tokenCost scales the count by the stored model's price per thousand tokens, so 1000 tokens give
// exactly that price and 0 tokens give 0 for every model.
TEST_F(ChatBubbleTest, CostIsTheCountInThousandsTimesTheStoredModelsPrice) {
  struct Case {
    Quillo::Model model;
    double cost;
  };
  const Case cases[] = {{Quillo::Model::turbo, 0.002},         {Quillo::Model::turbo31, 0.002},
                        {Quillo::Model::turbo1106, 0.002},     {Quillo::Model::turbo16k, 0.003},
                        {Quillo::Model::gpt4, 0.03},           {Quillo::Model::gpt4turbo128, 0.01},
                        {Quillo::Model::gpt40125preview, 0.01}};
  for (const auto& c : cases) {
    Defaults::set(Quillo::Keys::apiModel(), c.model);
    EXPECT_DOUBLE_EQ(ChatBubble::tokenCost(1000), c.cost);
    EXPECT_DOUBLE_EQ(ChatBubble::tokenCost(0), 0);
  }
}

}  // namespace

namespace {

// `lines` lines of everyday Swift, each line numbered.
std::string swiftLines(int lines) {
  std::string code;
  for (int line = 0; line < lines; ++line) {
    switch (line % 4) {
      case 0:
        code += "func step" + std::to_string(line) + "(_ items: [Int]) -> Int {\n";
        break;
      case 1:
        code += "  let total = items.reduce(0, +) // line " + std::to_string(line) + "\n";
        break;
      case 2:
        code += "  return total * " + std::to_string(line) + " + \"\\(items.count)\".count\n";
        break;
      default:
        code += "}\n";
    }
  }
  return code;
}

}  // namespace

// Removes at most one trailing line break, so shown text and source compare equal whether or not
// the view keeps the final newline.
std::string withoutFinalLineBreak(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The colour a token type gets from the light preset's theme. The tests using it host without a
// scheme and expect light colours.
std::optional<ui::Color> lightColourOf(const Glint::TokenType& type) {
  return Quillo::GlintCodeSyntaxHighlighter::forColorScheme(ui::ColorScheme::light)
      .syntaxHighlighter.format.theme.color(type);
}

// A long Swift block in a reply is coloured whole, when shown at once and as it streams in; its cost grows
// with its length only (the figures are in bench/replies).
TEST_F(ChatBubbleTest, AThousandLineSwiftBlockIsShownAndStreamedColoured) {
  Defaults::set(Quillo::Keys::enableMarkdown(), true);
  const std::string code = swiftLines(1000);
  const std::string opening = "Here it is:\n\n```swift\n";
  // The fenced block is closed here; the streaming loop below leaves it open.
  Host host(bubble(Message(Role::assistant, opening + code + "```\n")));
  // Searching for a late function finds the block's text view and checks that the block was not
  // cut short.
  auto shown = host.find(ui::testing::textContaining("func step996("));
  EXPECT_EQ(withoutFinalLineBreak(shown.text()), withoutFinalLineBreak(code));
  EXPECT_EQ(attributesOf(shown, "func").foregroundColor, lightColourOf(Glint::TokenType::keyword()));
  EXPECT_EQ(attributesOf(shown, "// line 997").foregroundColor, lightColourOf(Glint::TokenType::comment()));

  // Streamed in pieces of about a hundred lines, the fence open until the last piece.
  for (std::size_t end = 0; end < code.size();) {
    // Each piece ends at the first newline at or after 3000 characters past the previous end. The
    // min keeps the search start inside the string. Because the code ends in '\n', the last search
    // finds the final character and end becomes code.size(), which stops the loop.
    const auto lineEnd = code.find('\n', std::min(code.size() - 1, end + 3000));
    end = lineEnd == std::string::npos ? code.size() : lineEnd + 1;
    // No closing fence is appended, so every piece but the whole code renders as a still-open
    // block.
    host.setRoot(bubble(Message(Role::assistant, opening + code.substr(0, end))));
    const auto piece = host.find(ui::testing::textContaining("func step0("));
    EXPECT_EQ(withoutFinalLineBreak(piece.text()), withoutFinalLineBreak(code.substr(0, end)));
  }
  // After the last piece the late comment must still be coloured, so the streamed path colours the
  // block to its end.
  EXPECT_EQ(attributesOf(host.find(ui::testing::textContaining("func step996(")), "// line 997").foregroundColor,
            lightColourOf(Glint::TokenType::comment()));
}
