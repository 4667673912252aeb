// Inline in a Wayland session, where no program may watch another's keys or type into it: the person
// types a trigger line into a native Wayland program's text field (through the compositor's own input)
// and sends it with Return or Shift-Return; the field's own announcements on the accessibility bus start
// the query, and the answer from the loopback chat service is written into the field through the bus,
// read back there. A key the person types while the answer streams stops it; a line of a single-line
// field asks nothing, and a password field is never read. Each test runs in a fresh session.
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quillo/chat_client/chat_gpt_api.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/inline/native_gpt_engine.h"
#include "platform/desktop/atspi/atspi_field_input.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/render/pango_text_measurer.h"
#include "settings_store/key.h"
#include "tests/platform/desktop/wayland/inline/mutter_keyboard.h"
#include "tests/platform/desktop/wayland/stand_in_portal.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"
#include "tests/support/chat_stream.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/temporary_settings_suite.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

using live_wayland_inline_test::MutterKeyboard;
using testsupport::live::FixtureProgram;
using testsupport::live::serveUntil;

[[maybe_unused]] const auto* const kSuite =
    ::testing::AddGlobalTestEnvironment(new testsupport::TemporaryStandardSuite("quillo-wayland-inline-"));

constexpr const char* kCompletionsPath = "/v1/chat/completions";
constexpr const char* kKey = "sk-wayland-inline-0123456789";
constexpr auto kProgramWait = std::chrono::seconds(60);

class LiveWaylandInline : public testsupport::live::LiveDesktopTest {
 protected:
  void SetUp() override {
    QUILLO_REQUIRE_LIVE_WAYLAND_SESSION();
    LiveDesktopTest::SetUp();
    if (IsSkipped()) return;
    render::installPangoTextMeasurer();
    Defaults::removeAllStoredValues(*foundation::UserDefaults::standard());
    Defaults::set(Quillo::Keys::apiKey(), std::string(kKey));
    engine = Quillo::NativeGPTEngine::make([this](const std::string& apiKey) {
      return std::make_shared<Quillo::ChatGPTAPI>(apiKey, server.url(kCompletionsPath), nullptr);
    });
    engine->start();
    keyboard = std::make_unique<MutterKeyboard>();
    ASSERT_EQ(keyboard->failure(), "");
    // The compositor's seat has a keyboard once one is used.
    ASSERT_TRUE(keyboard->press(0xffe1));
    // The desktop's portal types what it is given through the compositor, as GNOME's does.
    portal = std::make_unique<testsupport::live::StandInPortal>("");
    portal->setKeyboard(
        [this](unsigned int keysym, bool isPressed) { return keyboard->notify(keysym, isPressed); });
    ASSERT_TRUE(serveUntil([&] { return portal->isServing(); }));
  }

  void TearDown() override {
    if (engine) {
      engine->stop();
      if (const auto read = engine->fieldReadTask(); read.isValid()) read.value();
      if (const auto task = engine->task(); task.isValid()) task.value();
      if (const auto client = engine->api()) client->waitUntilRepliesEnd();
      engine.reset();
    }
    portal.reset();
    keyboard.reset();
    foundation::RunLoop::main().runUntilIdle();
    LiveDesktopTest::TearDown();
  }

  // Starts a program as a native Wayland client and waits until its focused element is what the
  // desktop takes for the frontmost application's, and accessibility finds that element.
  std::unique_ptr<FixtureProgram> startProgram(std::vector<std::string> arguments) {
    ::setenv("GDK_BACKEND", "wayland", 1);
    auto program = std::make_unique<FixtureProgram>(arguments);
    ::unsetenv("GDK_BACKEND");
    EXPECT_TRUE(program->isStarted());
    EXPECT_TRUE(serveUntil(
        [&] {
          const auto frontmost = live->workspace().frontmostApplication();
          return frontmost && frontmost->processIdentifier == program->pid() &&
                 (focused = live->accessibility().focusedElementId(program->pid())).has_value();
        },
        kProgramWait))
        << "the program's focused field never showed on the accessibility bus\n"
        << program->output();
    return program;
  }

  // The text of the program's focused field as accessibility reads it. The field is looked up again
  // each time: a browser may build its accessible tree anew once an assistive program reads it.
  std::string readBack(const FixtureProgram& program) {
    if (const auto now = live->accessibility().focusedElementId(program.pid())) focused = now;
    if (!focused) return "";
    const auto element = live->accessibility().element(program.pid(), *focused);
    return element ? element->value.value_or("") : "";
  }

  // The person types into the program's focused field, each key awaited there.
  ::testing::AssertionResult typeInto(const FixtureProgram& program, const std::string& text) {
    const std::string before = readBack(program);
    std::string last;
    const auto typeAndSee = [&](const std::string& keys, const std::string& shownBefore,
                                std::chrono::milliseconds patience) {
      return keyboard->type(keys, [&](const std::string& typed) {
        last = shownBefore.substr(before.size()) + typed;
        return serveUntil([&] { return readBack(program) == shownBefore + typed; }, patience);
      });
    };
    // A browser that has just started can miss the very first key: it reports its field focused a moment
    // before its page takes keys. A person who sees nothing come types that key again.
    const std::string first = text.substr(0, 1);
    bool isTyped =
        typeAndSee(first, before, std::chrono::seconds(5)) ||
        (readBack(program) == before && typeAndSee(first, before, testsupport::live::kLongestWait));
    isTyped =
        isTyped && typeAndSee(text.substr(first.size()), before + first, testsupport::live::kLongestWait);
    if (isTyped) return ::testing::AssertionSuccess();
    const auto element = focused ? live->accessibility().element(program.pid(), *focused) : std::nullopt;
    const auto frontmost = live->workspace().frontmostApplication();
    return ::testing::AssertionFailure()
           << "typed " << ::testing::PrintToString(last) << ", the field reads "
           << ::testing::PrintToString(readBack(program)) << " (element " << focused.value_or(-1) << ", role "
           << (element ? element->role : std::string("none")) << "; frontmost process "
           << (frontmost ? frontmost->processIdentifier : -1) << ", the program's " << program.pid() << ")\n"
           << program.output();
  }

  void replyWith(const std::vector<std::string>& pieces) {
    testsupport::replyStreaming(server, kCompletionsPath, pieces);
  }

  std::shared_ptr<testsupport::PieceGate> replyGatedWith(const std::vector<std::string>& pieces) {
    return testsupport::replyStreamingGated(server, kCompletionsPath, pieces);
  }

  // The person asks with the trigger method the setting names.
  void send(Quillo::InlineTrigger trigger) {
    Defaults::set(Quillo::Keys::inlineTrigger(), trigger);
    ASSERT_TRUE(keyboard->press(0xff0d, trigger == Quillo::InlineTrigger::shiftReturn));
  }

  foundation::LogCapture log{foundation::LogCapture::Output::notTerminal};
  testsupport::LoopbackServer server;
  std::shared_ptr<Quillo::NativeGPTEngine> engine;
  std::unique_ptr<MutterKeyboard> keyboard;
  std::unique_ptr<testsupport::live::StandInPortal> portal;
  std::optional<int> focused;
  testsupport::TemporaryFolder folder{"quillo-wayland-inline-"};
};

// Each session answers with the trigger method of its number: Return, Shift-Return, Return.
class LiveWaylandInlineSession : public LiveWaylandInline, public ::testing::WithParamInterface<int> {
 protected:
  Quillo::InlineTrigger trigger() const {
    return GetParam() == 2 ? Quillo::InlineTrigger::shiftReturn : Quillo::InlineTrigger::normalReturn;
  }
};

TEST_P(LiveWaylandInlineSession, MousepadGetsTheAnswerAfterTheTriggerLine) {
  replyWith({"Four: é, ", "日本 😀", "\nThat is all."});
  const auto file = folder.path() / "notes.txt";
  const auto editor = startProgram({"mousepad", "--disable-server", file.string()});
  ASSERT_TRUE(focused);

  ASSERT_TRUE(typeInto(*editor, "+gpt what is 2+2?"));
  send(trigger());

  const std::string expected = "+gpt what is 2+2?\nFour: é, 日本 😀\nThat is all.";
  EXPECT_TRUE(serveUntil([&] { return readBack(*editor) == expected; }, kProgramWait))
      << "read back: " << readBack(*editor) << "\n"
      << ::testing::PrintToString(log.lines());
  EXPECT_TRUE(serveUntil([&] { return !engine->isWriting(); }));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_NE(server.requests().front().body.find("what is 2+2?"), std::string::npos);
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("2+2"), std::string::npos) << line;
}

// Chromium's textarea takes no text through the bus: the answer is typed at its caret through the
// desktop portal's keyboard, for which the person is asked once.
TEST_P(LiveWaylandInlineSession, AChromiumTextareaGetsTheAnswerAfterTheTriggerLine) {
  replyWith({"Hi ", "there!"});
  const auto page = folder.path() / "page.html";
  {
    std::ofstream html(page);
    html << "<!doctype html><html><body><textarea id=\"t\" rows=\"4\" cols=\"40\" autofocus></textarea>"
            "<script>document.getElementById('t').focus()</script></body></html>";
  }
  const auto browser =
      startProgram({"chromium", "--ozone-platform=wayland", "--no-sandbox", "--disable-gpu", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    "--user-data-dir=" + (folder.path() / "profile").string(), "file://" + page.string()});
  ASSERT_TRUE(focused);
  ASSERT_TRUE(serveUntil(
      [&] {
        focused = live->accessibility().focusedElementId(browser->pid());
        const auto element = focused ? live->accessibility().element(browser->pid(), *focused) : std::nullopt;
        return element && element->role == "AXTextArea";
      },
      kProgramWait))
      << browser->output();

  ASSERT_TRUE(typeInto(*browser, "+gpt say hi"));
  send(trigger());
  EXPECT_TRUE(serveUntil([&] { return readBack(*browser) == "+gpt say hi\nHi there!"; }, kProgramWait))
      << "read back: " << readBack(*browser) << "\n"
      << ::testing::PrintToString(log.lines());
  EXPECT_TRUE(serveUntil([&] { return !engine->isWriting(); }));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_NE(server.requests().front().body.find("say hi"), std::string::npos);
  const auto asked = portal->keyboardRecord();
  EXPECT_EQ(asked.timesAsked, 1);
  EXPECT_EQ(asked.deviceTypes, std::vector<unsigned int>{1});
}

INSTANTIATE_TEST_SUITE_P(ThreeSessions, LiveWaylandInlineSession, ::testing::Values(1, 2, 3));

TEST_F(LiveWaylandInline, AKeyThePersonTypesWhileTheAnswerStreamsStopsIt) {
  const auto gate = replyGatedWith({"One ", "two ", "three"});
  const auto file = folder.path() / "count.txt";
  const auto editor = startProgram({"mousepad", "--disable-server", file.string()});
  ASSERT_TRUE(focused);
  ASSERT_TRUE(typeInto(*editor, "+gpt count"));
  send(Quillo::InlineTrigger::normalReturn);
  gate->release();
  ASSERT_TRUE(serveUntil([&] { return readBack(*editor) == "+gpt count\nOne "; }, kProgramWait))
      << readBack(*editor);
  ASSERT_TRUE(engine->isWriting());

  ASSERT_TRUE(keyboard->press('x'));
  EXPECT_TRUE(serveUntil([&] { return !engine->isWriting(); }));
  EXPECT_TRUE(log.contains("Stop writing..."));
  // What the service sends after the key is never written.
  gate->open();
  if (const auto client = engine->api()) client->waitUntilRepliesEnd();
  foundation::RunLoop::main().runUntilIdle();
  EXPECT_EQ(readBack(*editor), "+gpt count\nOne x");
}

TEST_F(LiveWaylandInline, ASingleLineFieldAsksNothingAndAPasswordFieldIsNeverRead) {
  replyWith({"never"});
  for (const char* kind : {"--entry", "--password"}) {
    SCOPED_TRACE(kind);
    const auto dialog = startProgram({"zenity", kind});
    ASSERT_TRUE(focused);
    const auto element = live->accessibility().element(dialog->pid(), *focused);
    ASSERT_TRUE(element);
    if (std::string(kind) == "--entry") {
      EXPECT_EQ(element->role, "AXTextField");
      ASSERT_TRUE(typeInto(*dialog, "+gpt hello"));
    } else {
      EXPECT_EQ(element->role, "AXSecureTextField");
      EXPECT_FALSE(element->value);
      ASSERT_TRUE(keyboard->type("+gpt secret", [](const std::string&) { return true; }));
    }
    // Return answers the dialog, which ends.
    ASSERT_TRUE(keyboard->press(0xff0d));
    EXPECT_TRUE(serveUntil([&] { return !dialog->isRunning(); }, kProgramWait));
  }
  foundation::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(log.contains("Querying..."));
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

}  // namespace
