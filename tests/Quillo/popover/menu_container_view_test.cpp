// The popover's content as a person uses it: its size for each width preset, the header's controls in
// native and web mode, copying and clearing the conversation, the update notice and Command-Q.
#include "Quillo/popover/menu_container_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MarkdownRender/model/parse_blocks.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/chat_views/main_chat.h"
#include "Quillo/web_chat/chat_view.h"
#include "platform/appkit/application.h"
#include "platform/appkit/pasteboard.h"
#include "platform/foundation/user_defaults.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/render/text_engine.h"
#include "platform/ui/app_storage.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/inspector.h"
#include "platform/ui/window_host.h"
#include "settings_store/key.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temporary_settings_suite.h"

// Fontconfig keeps the patterns of the fonts it matched for the life of the process (the test of Clear sets
// text with real fonts).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

namespace q = ui::testing;
using Quillo::Conversation;
using Quillo::Message;
using Quillo::Role;

// The run's standard defaults go to a temporary suite made with this prefix; gtest takes ownership
// of the environment, and the variable exists only so the registration happens during static
// initialisation.
[[maybe_unused]] auto* const kSuite =
    ::testing::AddGlobalTestEnvironment(new testsupport::TemporaryStandardSuite("quillo-popover-"));

// The page the update notice must open; the last test compares the opened URL with it.
const foundation::URL kDownloadPage = *foundation::URL::parse("https://quillo.app/download");

// Matches image nodes drawn from a system symbol of exactly this name, which is how the header's
// icon buttons are found.
q::ViewQuery symbol(std::string name) {
  return q::ViewQuery("symbol " + name, [name](const ui::detail::Node& node) {
    auto* image = node.primitiveAs<ui::detail::ImageSpec>();
    return image && image->source == ui::detail::ImageSpec::Source::systemSymbol && image->name == name;
  });
}

class Popover : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every stored default is cleared before each test so settings such as size and showNative
    // start absent, and an API key is stored before any view is built.
    Defaults::removeAllStoredValues(*foundation::UserDefaults::standard());
    Defaults::set(Quillo::Keys::apiKey(), std::string("sk-test-0123456789abcdefXYZ"));
  }
  void TearDown() override {
    // The window host is dropped before the state it was given as an environment object.
    host.reset();
    state.reset();
  }

  // Shows the popover's content with a version gate that fetches nothing (shouldUpdate stays false),
  // or with `config`; its text set by `measurer`, or in fixed metrics.
  void show(std::shared_ptr<Quillo::ConfigManager> config = Quillo::ConfigManager::make("not a URL"),
            std::shared_ptr<const ui::TextMeasurer> measurer = nullptr) {
    // Each call makes a new state and host, so a test may call show again after changing a
    // setting, as the size test does.
    state = Quillo::AppState::make();
    auto controller = std::make_shared<updater::StandardUpdaterController>(true, kDownloadPage);
    // The view tree gets the state as an environment object and an 800 by 800 area to lay out in.
    host = std::make_unique<q::WindowHost>(
        ui::AnyView(Quillo::MenuContainerView(std::move(config), controller)).environmentObject(state),
        ui::Size{800, 800}, measurer ? std::move(measurer) : std::make_shared<ui::FixedMetricTextMeasurer>());
  }

  // The header: the row holding the "Mode" picker.
  q::ViewRef header() const {
    // The first horizontal stack that contains the Mode picker is taken as the header; failing
    // that, the error carries a dump of the view tree.
    for (const auto& row : host->findAll(q::type("HStack"))) {
      if (row.exists(q::picker("Mode"))) return row;
    }
    throw q::InspectionError("no header in:\n" + host->dump());
  }

  void setMessages(std::vector<Message> messages) {
    // The conversation is read out, changed and set back as a whole, and settle lets the view
    // catch up before a test looks at it.
    auto conversation = state->mainConversations.get();
    conversation.messages = std::move(messages);
    state->mainConversations.set(conversation);
    host->settle();
  }

  std::shared_ptr<Quillo::AppState> state;
  std::unique_ptr<q::WindowHost> host;
};

TEST_F(Popover, ItsWidthFollowsTheSizePresetAndItsHeightIsAlways700) {
  struct Case {
    std::optional<std::int64_t> size;
    double width;
  };
  // Absent falls back to the AppStorage default 1, giving 500; 0 gives 400, and 2, 3 and even -1
  // give 600, so every value checked here beyond 0 and 1 lands on the widest preset.
  const Case cases[] = {{std::nullopt, 500}, {0, 400}, {1, 500}, {2, 600}, {3, 600}, {-1, 600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size ? std::to_string(*c.size) : "absent");
    if (c.size) {
      ui::AppStorage<std::int64_t>("size", 1).set(*c.size);
    } else {
      // Removing the key, rather than storing 1, checks the fallback itself.
      foundation::UserDefaults::standard()->removeObject("size");
    }
    show();
    const auto frame = host->frame(host->root().find(q::type<Quillo::MenuContainerView>()));
    EXPECT_EQ(frame.size, (ui::Size{c.width, 700}));
  }
}

TEST_F(Popover, ShowsTheNativeChatOrTheWebChatAsTheSettingSays) {
  show();
  EXPECT_TRUE(host->exists(q::type<Quillo::ChatView>()));
  EXPECT_FALSE(host->exists(q::type<Quillo::MainChat>()));
  host->select(host->find(q::picker("Mode")), "Native");
  EXPECT_TRUE(Defaults::get(Quillo::Keys::showNative()));
  EXPECT_TRUE(host->exists(q::type<Quillo::MainChat>()));
  // Command-2 and Command-1 switch mode without the picker; pressKey reports whether the key was
  // handled, and each switch is stored in showNative.
  EXPECT_TRUE(host->pressKey("2", ui::EventModifiers::command));
  EXPECT_FALSE(Defaults::get(Quillo::Keys::showNative()));
  EXPECT_TRUE(host->pressKey("1", ui::EventModifiers::command));
  EXPECT_TRUE(Defaults::get(Quillo::Keys::showNative()));
}

TEST_F(Popover, TheHeaderHoldsAHiddenLabelledSegmentedPickerAndTheSettingsAndQuitButtons) {
  show();
  auto picker = host->find(q::picker("Mode"));
  EXPECT_EQ(picker.environment().get<ui::PickerStyleKey>(), ui::PickerStyle::segmented);
  EXPECT_NE(picker.modifier<ui::LabelsHiddenModifier>(), nullptr);
  EXPECT_EQ(picker.modifier<ui::FrameModifier>()->width, 130);
  // The two mode buttons are in the tree under a hidden modifier, so they are present but not
  // visible.
  for (const char* hiddenTitle : {"Show Native", "Show Web"}) {
    EXPECT_NE(host->find(q::button(hiddenTitle)).modifier<ui::HiddenModifier>(), nullptr) << hiddenTitle;
  }
  EXPECT_TRUE(header().exists(symbol("gearshape.fill")));
  EXPECT_TRUE(header().exists(symbol("xmark.circle.fill")));
  EXPECT_EQ(header().padding().top, 10);
  EXPECT_EQ(header().padding().bottom, 6);
  EXPECT_EQ(header().padding().leading, ui::defaultPadding);
}

TEST_F(Popover, TheCopyButtonIsThereOnlyInNativeMode) {
  show();
  EXPECT_FALSE(header().exists(symbol("doc.on.doc.fill")));
  // The header follows showNative, so after storing it directly settle is needed before the copy
  // button appears.
  Defaults::set(Quillo::Keys::showNative(), true);
  host->settle();
  auto copy = header().find(symbol("doc.on.doc.fill"));
  // The help text sits on the button, the symbol's parent, not on the symbol.
  EXPECT_EQ(copy.parent()->help(), "Copy the entire conversation to your clipboard");  // on its button
}

// Drawn with real fonts, the header's controls keep apart where they are drawn and take clicks: none
// covers its neighbour, and a click just inside the copy button's end copies.
TEST_F(Popover, TheHeadersControlsStandApartAndEachTakesClicksWhereItIsDrawn) {
  Defaults::set(Quillo::Keys::showNative(), true);
  // With Pango measuring, the Clear title has its real width, and the two messages make both the
  // copy button and Clear appear.
  show(Quillo::ConfigManager::make("not a URL"), std::make_shared<render::PangoTextMeasurer>());
  setMessages({Message(Role::user, "Hi"), Message(Role::assistant, "Hello")});
  std::vector<ui::Rect> frames;
  for (const auto& control : header().findAll(q::type("Button"))) {
    const auto view = host->platformView(control);
    // Controls that are hidden, like the two mode buttons, are left out so only drawn buttons
    // count.
    if (!view || view->isHiddenOrHasHiddenAncestor()) continue;
    frames.push_back(view->convertRectToView(view->bounds(), nullptr));
  }
  ASSERT_EQ(frames.size(), 4u);  // copy, Clear, settings, quit
  // Sorted left to right, each control must end at or before the point where the next one starts.
  std::sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) { return a.minX() < b.minX(); });
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(frames[i].maxX(), frames[i + 1].minX());
  }
  const auto copy = host->frame(*header().find(symbol("doc.on.doc.fill")).parent());
  // One point inside the copy frame's right end, on its vertical middle: the spot a neighbour
  // drawn too wide would cover.
  host->click(ui::Point{copy.maxX() - 1, copy.midY()});
  EXPECT_EQ(host->desktop().pasteboard().string(appkit::pasteboardTypeString),
            "\U0001F471\nHi\n\n\U0001F916\nHello\n\n");
}

TEST_F(Popover, CopyingPutsEveryMessageWithItsRoleMarkOnThePasteboard) {
  Defaults::set(Quillo::Keys::showNative(), true);
  show();
  setMessages(
      {Message(Role::system, "Be kind"), Message(Role::user, "Hi"), Message(Role::assistant, "Hello")});
  host->tap(header().find(symbol("doc.on.doc.fill")));
  EXPECT_EQ(host->desktop().pasteboard().types(), std::vector<std::string>{appkit::pasteboardTypeString});
  // Each message becomes its role mark, a newline, its text and a blank line; the system message
  // gets the gear mark.
  EXPECT_EQ(host->desktop().pasteboard().string(appkit::pasteboardTypeString),
            "\u2699\uFE0F\nBe kind\n\n\U0001F471\nHi\n\n\U0001F916\nHello\n\n");
  setMessages({});
  host->tap(header().find(symbol("doc.on.doc.fill")));
  // With no messages the copy writes an empty string rather than leaving the earlier text in
  // place.
  EXPECT_EQ(host->desktop().pasteboard().string(appkit::pasteboardTypeString), "");
}

TEST_F(Popover, ClearIsShownWithMessagesAlsoInWebModeAndForgetsTheConversationAndTheHistory) {
  show();
  // Clear is hidden while the conversation is empty, even in web mode.
  EXPECT_FALSE(header().exists(q::button("Clear")));
  const auto before = state->mainConversations.get();
  setMessages({Message(Role::user, "Hi"), Message(Role::assistant, "Hello")});
  state->api.get()->setHistoryList({Message(Role::user, "Hi"), Message(Role::assistant, "Hello")});
  ASSERT_FALSE(Defaults::get(Quillo::Keys::showNative()));
  host->tap(header().find(q::button("Clear")));
  const auto after = state->mainConversations.get();
  EXPECT_TRUE(after.messages.empty());
  // Clearing empties only the messages; the conversation keeps its id, title and prompt.
  EXPECT_EQ(after.id, before.id);
  EXPECT_EQ(after.title, before.title);
  EXPECT_EQ(after.prompt, before.prompt);
  EXPECT_TRUE(state->api.get()->historyList().empty());
  EXPECT_FALSE(header().exists(q::button("Clear")));
  // The conversation is stored after the state's usual quiet time.
  host->advance(0.5);
  EXPECT_TRUE(Defaults::get(Quillo::Keys::mainConversations()).messages.empty());
}

TEST_F(Popover, ClearLetsGoOfTheClearedMessagesLaidOutTextAndParsedBlocks) {
  // The program sets text with real fonts; a long reply laid out so holds much memory.
  render::installPangoTextMeasurer();
  // The guard puts the default measurer back at scope end, even when an ASSERT below returns
  // early.
  struct RestoreMeasurer {
    ~RestoreMeasurer() { ui::setDefaultTextMeasurer(nullptr); }
  } restore;
  Defaults::set(Quillo::Keys::showNative(), true);
  Defaults::set(Quillo::Keys::enableMarkdown(), true);
  show(Quillo::ConfigManager::make("not a URL"), ui::defaultTextMeasurer());
  auto& engine = render::TextEngine::shared();
  // The layout cache's size with an empty conversation is the baseline the cleared state must
  // return to.
  const std::size_t heldEmpty = engine.cachedLayoutBytes();
  std::string reply;
  // Forty paragraphs of wrapping text make a reply large enough that its layouts and parsed text
  // stand out against the reply's own length.
  for (int paragraph = 0; paragraph < 40; ++paragraph)
    reply += "Paragraph " + std::to_string(paragraph) + " of a long reply, in words that wrap over lines.\n\n";
  setMessages({Message(Role::user, "Tell me more"), Message(Role::assistant, reply)});
  const std::size_t heldShown = engine.cachedLayoutBytes();
  // Both the layout cache and the markdown's kept text must first hold more than the reply's
  // bytes, or the checks after Clear would prove nothing.
  ASSERT_GT(heldShown, heldEmpty + reply.size());
  ASSERT_GE(MarkdownRender::keptGrowingTextBytes(), reply.size());

  host->tap(header().find(q::button("Clear")));
  // Settle lets the cleared views go before the caches are measured.
  host->settle();
  EXPECT_LT(engine.cachedLayoutBytes(), heldShown - reply.size());
  // Clearing must bring the cache back to no more than the empty baseline, not merely shrink it.
  EXPECT_LE(engine.cachedLayoutBytes(), heldEmpty);
  EXPECT_LT(MarkdownRender::keptGrowingTextBytes(), reply.size());
}

TEST_F(Popover, CommandQQuitsTheWholeApplication) {
  show();
  EXPECT_TRUE(host->pressKey("q", ui::EventModifiers::command));
  // The shortcut ends the application itself, not just the popover.
  EXPECT_TRUE(appkit::Application::shared().isTerminating());
}

TEST_F(Popover, TheUpdateNoticeShowsOnceANewerBuildIsAnnouncedAndTakesTheUserToTheDownloadPage) {
  testsupport::LoopbackServer server;
  // The announced latestVersion of 99 is the newer build that makes the notice appear.
  server.reply("GET", "/config.json", testsupport::ScriptedReply::json(R"({"latestVersion": 99})"));
  show(Quillo::ConfigManager::make(server.url("/config.json")));
  // The fetch runs in the background, so the loop settles the views until the Update Now button
  // appears or runUntil gives up.
  ASSERT_TRUE(host->runUntil([&] {
    host->settle();
    return host->exists(q::button("Update Now"));
  }));
  host->tap(q::button("Update Now"));
  ASSERT_EQ(host->desktop().openedURLs().size(), 1u);
  EXPECT_EQ(host->desktop().openedURLs()[0], kDownloadPage);
}

}  // namespace
