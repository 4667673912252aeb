// Inline and the global hot keys on the live desktop the application runs on (its X11Desktop), used as a
// person would through the X server: a trigger line typed into another program's text view and sent with
// Shift-Return is answered in that view by the Inline engine, with the loopback chat service's reply, read
// back through accessibility; so it is in a Chromium browser's textarea, with a few accessibility calls
// per trigger however large the page, and in an editor that was open before Inline was switched on, at
// the first try; a program that does not answer leaves this program responsive; a click in that program
// stops a long answer; a password field is never read; a recorded shortcut fires where the person
// presses it; the loading window stands, undecorated and bobbing, just above the trigger line while the
// answer is awaited.
#include <gtk/gtk.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KeyboardShortcuts/key.h"
#include "KeyboardShortcuts/registry.h"
#include "KeyboardShortcuts/shortcut.h"
#include "Quillo/app/shortcut_names.h"
#include "Quillo/chat_client/chat_gpt_api.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/inline/accessibility_access.h"
#include "Quillo/inline/loading_window_controller.h"
#include "Quillo/inline/native_gpt_engine.h"
#include "platform/desktop/alert_service.h"
#include "platform/desktop/hot_key_service.h"
#include "platform/desktop/input_event_service.h"
#include "platform/desktop/permission_service.h"
#include "platform/desktop/synthetic_input_service.h"
#include "platform/desktop/x11/global_input/own_synthetic_input.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/utf16.h"
#include "platform/render/pango_text_measurer.h"
#include "settings_store/key.h"
#include "tests/platform/desktop/x11/inline/person_at_keyboard.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"
#include "tests/support/chat_stream.h"
#include "tests/support/loopback_server.h"
#include "tests/support/program_run.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/temporary_settings_suite.h"

// Fontconfig keeps the patterns of the fonts it matched for as long as the process runs, without a way to
// release them that Pango's font map would not use again: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

using live_inline_test::clickAt;
using live_inline_test::pressCombination;
using live_inline_test::typeAsPerson;
using testsupport::live::FixtureProgram;
using testsupport::live::LiveDesktopTest;
using testsupport::live::serveUntil;

[[maybe_unused]] const auto* const kSuite =
    ::testing::AddGlobalTestEnvironment(new testsupport::TemporaryStandardSuite("quillo-live-inline-"));

constexpr const char* kCompletionsPath = "/v1/chat/completions";
constexpr const char* kKey = "sk-live-inline-0123456789";

// The text the editor printed last for its focused field ("text: ..." lines, line breaks as "\n").
std::string lastPrintedText(const FixtureProgram& editor) {
  const std::string output = editor.output();
  const auto at = output.rfind("text: ");
  if (at == std::string::npos) return "";
  const auto end = output.find('\n', at);
  return output.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6);
}

class LiveInline : public LiveDesktopTest {
 protected:
  void SetUp() override {
    LiveDesktopTest::SetUp();
    if (IsSkipped()) return;
    render::installPangoTextMeasurer();
    Defaults::removeAllStoredValues(*foundation::UserDefaults::standard());
    Defaults::set(Quillo::Keys::apiKey(), std::string(kKey));
    Defaults::set(Quillo::Keys::inlineTrigger(), Quillo::InlineTrigger::shiftReturn);
    engine = Quillo::NativeGPTEngine::make([this](const std::string& apiKey) {
      return std::make_shared<Quillo::ChatGPTAPI>(apiKey, server.url(kCompletionsPath), nullptr);
    });
    if (isInlineOnFromTheStart) engine->start();
  }

  void TearDown() override {
    if (engine) {
      engine->stop();
      if (const auto read = engine->fieldReadTask(); read.isValid()) read.value();
      if (const auto task = engine->task(); task.isValid()) task.value();
      if (const auto client = engine->api()) client->waitUntilRepliesEnd();
      engine.reset();
    }
    KeyboardShortcuts::removeAllHandlers();
    foundation::RunLoop::main().runUntilIdle();
    LiveDesktopTest::TearDown();
  }

  // Starts the text editor with its view focused and waits until the engine has seen it come forward
  // and accessibility finds its focused element.
  std::unique_ptr<FixtureProgram> startEditor(std::vector<std::string> arguments = {"--focus", "view"}) {
    arguments.insert(arguments.begin(), QUILLO_FIXTURE_TEXT_EDITOR);
    auto editor = std::make_unique<FixtureProgram>(arguments);
    EXPECT_TRUE(editor->waitForOutput("ready")) << editor->output();
    EXPECT_TRUE(serveUntil([&] { return engine->frontmostPid() == editor->pid(); }))
        << "the engine never saw the editor come forward";
    EXPECT_TRUE(serveUntil(
        [&] { return (focused = live->accessibility().focusedElementId(editor->pid())).has_value(); }));
    return editor;
  }

  // The text of the editor's focused field as accessibility reads it.
  std::string readBack(const FixtureProgram& editor) {
    if (!focused) return "";
    const auto element = live->accessibility().element(editor.pid(), *focused);
    return element ? element->value.value_or("") : "";
  }

  // Waits until accessibility finds a program's focused text area (a program switched on late builds its
  // tree first); false when it does not in time.
  bool waitForFocusedTextArea(const FixtureProgram& program, std::chrono::milliseconds timeout) {
    return serveUntil(
        [&] {
          focused = live->accessibility().focusedElementId(program.pid());
          const auto element =
              focused ? live->accessibility().element(program.pid(), *focused) : std::nullopt;
          return element && element->role == "AXTextArea";
        },
        timeout);
  }

  // The person types into a program's focused text area, key by key, each character awaited there.
  bool typeIntoTextArea(const FixtureProgram& program, const std::string& text) {
    const std::string before = readBack(program);
    return typeAsPerson(text, [&](const std::string& typed) {
      return serveUntil([&] { return readBack(program) == before + typed; });
    });
  }

  // The person types the trigger line into the editor's view and sends it with Shift-Return.
  void typeTriggerLine(const FixtureProgram& editor, const std::string& line) {
    ASSERT_TRUE(typeAsPerson(line, [&](const std::string& typed) {
      return serveUntil([&] { return lastPrintedText(editor) == typed; });
    })) << editor.output();
    pressCombination({"Shift_L"}, "Return");
  }

  void replyWith(const std::vector<std::string>& pieces) {
    testsupport::replyStreaming(server, kCompletionsPath, pieces);
  }

  std::shared_ptr<testsupport::PieceGate> replyGatedWith(const std::vector<std::string>& pieces) {
    return testsupport::replyStreamingGated(server, kCompletionsPath, pieces);
  }

  // Standard output as a desktop session has it: not a terminal, but the system journal.
  foundation::LogCapture log{foundation::LogCapture::Output::notTerminal};
  // Whether Inline is switched on before the test begins.
  bool isInlineOnFromTheStart = true;
  testsupport::LoopbackServer server;
  std::shared_ptr<Quillo::NativeGPTEngine> engine;
  std::optional<int> focused;
};

TEST_F(LiveInline, TheAnswerToATriggerLineIsTypedIntoTheOtherProgramNonAsciiIncluded) {
  replyWith({"Four: é, ü, ", "日本 😀", "\nThat is all."});
  const auto editor = startEditor();
  ASSERT_TRUE(focused);

  typeTriggerLine(*editor, "+gpt what is 2+2?");

  const std::string expected = "+gpt what is 2+2?\nFour: é, ü, 日本 😀\nThat is all.";
  EXPECT_TRUE(serveUntil([&] { return readBack(*editor) == expected; }))
      << "read back: " << readBack(*editor) << "\n"
      << editor->output();
  EXPECT_TRUE(serveUntil([&] { return !engine->isWriting(); }));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_NE(server.requests().front().body.find("what is 2+2?"), std::string::npos);
  // What was read from the other program never reaches the journal.
  EXPECT_TRUE(log.contains("Querying..."));
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("2+2"), std::string::npos) << line;
}

TEST_F(LiveInline, AClickInTheOtherProgramStopsALongAnswer) {
  const auto gate = replyGatedWith({"One ", "two ", "three ", "four ", "five"});
  const auto editor = startEditor();
  ASSERT_TRUE(focused);

  typeTriggerLine(*editor, "+gpt count to five");
  gate->release();
  ASSERT_TRUE(serveUntil([&] { return readBack(*editor) == "+gpt count to five\nOne "; }))
      << readBack(*editor) << "\n"
      << editor->output();
  ASSERT_TRUE(engine->isWriting());

  // The keys this program typed count as its own for a moment; the person's click comes after them.
  ASSERT_TRUE(serveUntil([] { return !desktop::x11::isTypingSyntheticInput(); }));
  const auto bounds = live->accessibility().boundsForRange(editor->pid(), *focused, {0, 1});
  ASSERT_TRUE(bounds);
  clickAt(bounds->midX(), bounds->midY());
  EXPECT_TRUE(serveUntil([&] { return !engine->isWriting(); }));
  EXPECT_TRUE(log.contains("Stop writing..."));

  // What the service sends after the click is never typed.
  gate->open();
  if (const auto client = engine->api()) client->waitUntilRepliesEnd();
  foundation::RunLoop::main().runUntilIdle();
  EXPECT_EQ(readBack(*editor), "+gpt count to five\nOne ");
  EXPECT_EQ(editor->output().find("two"), std::string::npos) << editor->output();
}

// A long answer of a thousand characters over the keyboard's rows, with line feeds, non-ASCII letters
// and an emoji.
std::string longAnswer() {
  std::string answer;
  const std::string lines[] = {"The quick brown fox jumps over the lazy dog, 0123456789.",
                               "Größe, Übung und Ärger: é à ç ñ.", "Съешь же ещё этих булок 😀"};
  for (std::size_t i = 0; foundation::utf16Length(answer) < 1000; ++i) {
    if (!answer.empty()) answer += "\n";
    answer += lines[i % std::size(lines)];
  }
  return answer;
}

TEST_F(LiveInline, AThousandCharactersAreTypedExactly) {
  const std::string answer = longAnswer();
  replyWith({answer.substr(0, 400), answer.substr(400)});
  const auto editor = startEditor();
  ASSERT_TRUE(focused);
  typeTriggerLine(*editor, "+gpt write a lot");
  const std::string expected = "+gpt write a lot\n" + answer;
  EXPECT_TRUE(serveUntil([&] { return readBack(*editor) == expected; }, std::chrono::seconds(60)))
      << "read back: " << readBack(*editor);
  EXPECT_TRUE(serveUntil([&] { return !engine->isWriting(); }));
}

TEST_F(LiveInline, AKeyThePersonPressesStopsTheTypingAtOnce) {
  const std::string answer = longAnswer() + "\n" + longAnswer() + "\n" + longAnswer();
  replyWith({answer});
  const auto editor = startEditor();
  ASSERT_TRUE(focused);
  typeTriggerLine(*editor, "+gpt write a lot");
  const std::string head = "+gpt write a lot\n";
  // The answer is being typed: the person presses Escape.
  ASSERT_TRUE(serveUntil([&] { return readBack(*editor).size() > head.size() + 20; })) << readBack(*editor);
  pressCombination({}, "Escape");
  const std::size_t typedAtTheKey = foundation::utf16Length(readBack(*editor));
  EXPECT_TRUE(serveUntil([&] { return !engine->isWriting(); }));
  EXPECT_TRUE(log.contains("Stop writing..."));
  if (const auto task = engine->task(); task.isValid()) task.value();
  foundation::RunLoop::main().runUntilIdle();
  // What was typed is the answer's beginning, and only a few characters came after the key.
  const std::string typed = readBack(*editor);
  ASSERT_GE(typed.size(), head.size());
  EXPECT_LT(typed.size(), (head + answer).size());
  EXPECT_EQ(typed, (head + answer).substr(0, typed.size()));
  const std::size_t typedLength = foundation::utf16Length(typed);
  EXPECT_LT(typedLength - std::min(typedLength, typedAtTheKey), 100u) << "typed: " << typed;
}

TEST_F(LiveInline, TheLoadingWindowStandsUndecoratedJustAboveTheTriggerLineWhileTheAnswerIsAwaited) {
  const auto gate = replyGatedWith({"Here it is."});
  // A few empty lines first: the trigger line lies well below the top of the screen.
  const std::string emptyLines = "\n\n\n\n\n";
  const auto editor = startEditor({"--focus", "view", "--text", emptyLines, "--caret", "5"});
  ASSERT_TRUE(focused);
  const std::string line = "+gpt take your time";
  ASSERT_TRUE(typeAsPerson(line, [&](const std::string& typed) {
    return serveUntil([&] { return lastPrintedText(*editor) == "\\n\\n\\n\\n\\n" + typed; });
  })) << editor->output();
  pressCombination({"Shift_L"}, "Return");

  ASSERT_TRUE(serveUntil([&] { return engine->loadingWindowController() != nullptr; }));
  const auto panel = engine->loadingWindowController()->panel();
  desktop::x11::GtkWindowPresenter* shown = nullptr;
  ASSERT_TRUE(serveUntil([&] {
    shown = live->windowServer().presenter(panel->windowNumber());
    const auto extents = shown != nullptr ? testsupport::live::frameExtents(*shown) : std::nullopt;
    return extents && *extents == std::vector<long>{0, 0, 0, 0};
  })) << "the loading window is not on the screen without a frame";

  // Its bottom edge 5 points above the trigger line's top, its left edge level with the line's.
  const auto lineBounds = live->accessibility().boundsForRange(editor->pid(), *focused, {5, 1});
  ASSERT_TRUE(lineBounds);
  // Looked at once the window manager has put it where it was asked to stand (on a busy machine the
  // window is mapped a moment before it is moved there).
  auto origin = testsupport::live::contentOrigin(*shown);
  int height = gtk_widget_get_allocated_height(shown->widget());
  serveUntil([&] {
    origin = testsupport::live::contentOrigin(*shown);
    height = gtk_widget_get_allocated_height(shown->widget());
    return std::abs(origin.x - lineBounds->minX()) <= 1 &&
           std::abs(origin.y + height - (lineBounds->minY() - 5)) <= 1;
  });
  EXPECT_NEAR(origin.x, lineBounds->minX(), 1);
  EXPECT_NEAR(origin.y + height, lineBounds->minY() - 5, 1);
  // The editor keeps the keyboard: the window never takes the focus.
  EXPECT_FALSE(gtk_window_is_active(GTK_WINDOW(shown->widget())));
  // The brain bobs: what the screen shows of the window changes while the person waits.
  const int width = gtk_widget_get_allocated_width(shown->widget());
  auto screenOfWindow = [&] {
    GdkPixbuf* picture = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), static_cast<int>(origin.x),
                                                    static_cast<int>(origin.y), width, height);
    std::string pixels;
    if (picture != nullptr) {
      pixels.assign(reinterpret_cast<const char*>(gdk_pixbuf_read_pixels(picture)),
                    gdk_pixbuf_get_byte_length(picture));
      g_object_unref(picture);
    }
    return pixels;
  };
  const std::string first = screenOfWindow();
  EXPECT_TRUE(serveUntil([&] { return screenOfWindow() != first; }, std::chrono::seconds(3)));

  // The answer comes, and the window goes.
  gate->open();
  EXPECT_TRUE(serveUntil([&] { return readBack(*editor) == emptyLines + line + "\nHere it is."; }))
      << readBack(*editor);
  EXPECT_TRUE(serveUntil([&] { return engine->loadingWindowController() == nullptr; }));
}

TEST_F(LiveInline, AChromiumTextareaGetsTheAnswerWithAFewAccessibilityCallsPerTrigger) {
  replyWith({"Hi there!"});
  // A large page: a thousand paragraphs, then the textarea, focused when the page loads.
  testsupport::TemporaryFolder folder("quillo-live-chromium-");
  const auto page = folder.path() / "page.html";
  {
    std::ofstream html(page);
    html << "<!doctype html><html><body>";
    for (int i = 0; i < 1000; ++i) html << "<p>Paragraph <b>" << i << "</b> of a long page.</p>";
    html << "<textarea id=\"t\" rows=\"4\" cols=\"40\" autofocus></textarea>"
            "<script>document.getElementById('t').focus()</script></body></html>";
  }
  FixtureProgram browser({"chromium", "--no-sandbox", "--disable-gpu", "--no-first-run",
                          "--disable-background-networking", "--disable-component-update", "--disable-sync",
                          "--user-data-dir=" + (folder.path() / "profile").string(),
                          "file://" + page.string()});
  ASSERT_TRUE(browser.isStarted());

  // Inline was on when the browser started: the enabler switches it on, and its textarea is read.
  ASSERT_TRUE(serveUntil([&] { return engine->frontmostPid() == browser.pid(); }, std::chrono::seconds(60)))
      << browser.output();
  ASSERT_TRUE(waitForFocusedTextArea(browser, std::chrono::seconds(60))) << browser.output();
  EXPECT_TRUE(log.contains("AXEnablerService: enabled AX on Chromium"));

  // The textarea's action names, as the engine reads them.
  const auto actions = Quillo::copyActionNames(ax::Element::inApplication(browser.pid(), *focused));
  ASSERT_TRUE(actions);
  EXPECT_FALSE(actions->empty());
  for (const auto& action : *actions) EXPECT_FALSE(action.empty());

  ASSERT_TRUE(typeIntoTextArea(browser, "+gpt say hi")) << readBack(browser);
  const auto callsBefore = live->accessibility().busCallCount();
  pressCombination({"Shift_L"}, "Return");
  ASSERT_TRUE(serveUntil([&] { return log.contains("Querying..."); }));
  // The focused element, its role and frame, its text and caret, its actions: a few calls, not a walk
  // over the page's thousands of elements.
  EXPECT_LE(live->accessibility().busCallCount() - callsBefore, 30u);

  EXPECT_TRUE(serveUntil([&] { return readBack(browser) == "+gpt say hi\nHi there!"; }))
      << "read back: " << readBack(browser);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_NE(server.requests().front().body.find("say hi"), std::string::npos);
}

TEST_F(LiveInline, AProgramThatDoesNotAnswerIsNoFieldAndThisProgramStaysResponsive) {
  replyWith({"never"});
  const auto editor = startEditor();
  ASSERT_TRUE(focused);
  ASSERT_TRUE(typeIntoTextArea(*editor, "+gpt hello")) << editor->output();
  // The editor hangs.
  ASSERT_EQ(::kill(editor->pid(), SIGSTOP), 0);
  struct Resume {
    pid_t pid;
    ~Resume() { ::kill(pid, SIGCONT); }
  } resume{editor->pid()};

  pressCombination({"Shift_L"}, "Return");
  ASSERT_TRUE(serveUntil([&] { return engine->isReadingField(); }));
  // This program's own work goes on while the editor is asked.
  bool ran = false;
  foundation::RunLoop::main().async([&] { ran = true; });
  ASSERT_TRUE(serveUntil([&] { return ran; }));
  EXPECT_TRUE(engine->isReadingField());

  EXPECT_TRUE(serveUntil([&] { return log.contains("Unable to fetch focused element."); }));
  EXPECT_FALSE(engine->isReadingField());
  EXPECT_FALSE(engine->isWriting());
  EXPECT_TRUE(server.requests().empty());
}

// An editor open before Inline is switched on (in this program's own window, which comes forward for
// it), and written in right after, answers at the first try. Each run is a fresh desktop session.
class LiveInlineFirstTry : public LiveInline, public ::testing::WithParamInterface<int> {
 protected:
  LiveInlineFirstTry() { isInlineOnFromTheStart = false; }
};

TEST_P(LiveInlineFirstTry, AnEditorOpenBeforeInlineIsSwitchedOnGetsTheAnswer) {
  replyWith({"Hi there!"});
  FixtureProgram mousepad({"mousepad"});
  ASSERT_TRUE(mousepad.isStarted());
  ASSERT_TRUE(serveUntil(
      [&] {
        const auto frontmost = live->workspace().frontmostApplication();
        return frontmost && frontmost->processIdentifier == mousepad.pid();
      },
      std::chrono::seconds(30)))
      << mousepad.output();
  ASSERT_TRUE(waitForFocusedTextArea(mousepad, std::chrono::seconds(30))) << mousepad.output();
  const auto textArea = live->accessibility().element(mousepad.pid(), *focused);
  ASSERT_TRUE(textArea && textArea->position && textArea->size);

  // A window of this program comes forward, small and out of the editor's way, and Inline is switched
  // on there.
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 60, 60);
  gtk_window_move(GTK_WINDOW(window), 1180, 920);
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  ASSERT_TRUE(serveUntil([&] { return !live->workspace().frontmostApplication().has_value(); }));
  engine->start();

  // The person clicks back into the editor's text and writes there.
  clickAt(textArea->position->x + textArea->size->width / 2,
          textArea->position->y + textArea->size->height / 2);
  ASSERT_TRUE(serveUntil([&] {
    const auto frontmost = live->workspace().frontmostApplication();
    return frontmost && frontmost->processIdentifier == mousepad.pid();
  }));
  ASSERT_TRUE(waitForFocusedTextArea(mousepad, std::chrono::seconds(10)));
  ASSERT_TRUE(typeIntoTextArea(mousepad, "+gpt say hi")) << readBack(mousepad);
  pressCombination({"Shift_L"}, "Return");

  EXPECT_TRUE(serveUntil([&] { return readBack(mousepad) == "+gpt say hi\nHi there!"; }))
      << "read back: " << readBack(mousepad);
  EXPECT_EQ(server.requests().size(), 1u);
  gtk_widget_destroy(window);
}

INSTANTIATE_TEST_SUITE_P(ThreeFreshSessions, LiveInlineFirstTry, ::testing::Range(1, 4));

TEST_F(LiveInline, APasswordFieldIsNeverRead) {
  replyWith({"leaked"});
  const auto editor = startEditor({"--focus", "password", "--text", "+gpt hunter2"});
  ASSERT_TRUE(focused);
  const auto element = live->accessibility().element(editor->pid(), *focused);
  ASSERT_TRUE(element);
  EXPECT_EQ(element->role, "AXSecureTextField");
  EXPECT_FALSE(element->value);

  pressCombination({"Shift_L"}, "Return");
  EXPECT_TRUE(serveUntil([&] { return log.contains("Focused element is not a text field."); }));
  EXPECT_FALSE(engine->isWriting());
  EXPECT_TRUE(server.requests().empty());
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
}

TEST_F(LiveInline, AShortcutRecordedForTheApplicationFiresWhereThePersonPressesIt) {
  // Recorded as Command-Option-K: Super and Alt on this desktop.
  const KeyboardShortcuts::Shortcut shortcut(KeyboardShortcuts::Key::k,
                                             appkit::ModifierFlags::command | appkit::ModifierFlags::option);
  int presses = 0;
  KeyboardShortcuts::addKeyDownHandler(Quillo::ShortcutNames::showSpotlight, [&] { ++presses; });
  KeyboardShortcuts::storeShortcut(shortcut, Quillo::ShortcutNames::showSpotlight);
  ASSERT_TRUE(KeyboardShortcuts::registeredShortcuts().contains(shortcut));
  const auto editor = startEditor();

  pressCombination({"Super_L", "Alt_L"}, "k");
  EXPECT_TRUE(serveUntil([&] { return presses == 1; }));
  // The combination is the application's: the editor never sees it.
  EXPECT_EQ(editor->output().find("text: k"), std::string::npos) << editor->output();
}

TEST_F(LiveInline, TheRecorderShowsTheCharactersOfTheKeyboardLayoutInUse) {
  const KeyboardShortcuts::Shortcut shortcut(KeyboardShortcuts::Key::z, appkit::ModifierFlags::command);
  EXPECT_EQ(shortcut.description(), "⌘Z");
  // The key a US keyboard has Z on types Y on a German one.
  ASSERT_EQ(testsupport::runProgram({"setxkbmap", "de"}).exitStatus, 0);
  EXPECT_TRUE(serveUntil([&] { return shortcut.description() == "⌘Y"; })) << shortcut.description();
}

// The desktop in a Wayland session, where the program runs through XWayland.
class LiveInlineUnderWayland : public ::testing::Test {
 protected:
  foundation::ScopedMainRunLoop mainLoop;
  foundation::LogCapture log;
};

TEST_F(LiveInlineUnderWayland, SaysOnceWhatIsNotAvailableAndWhichWayInlineGoesAndTheRestWorks) {
  QUILLO_REQUIRE_LIVE_SESSION();
  ::setenv("WAYLAND_DISPLAY", "wayland-quillo-test", 1);
  auto live = desktop::x11::X11Desktop::open(desktop::processEnvironment());
  desktop::Desktop::Scope scope(*live);
  const auto notice = desktop::x11::waylandLimitations(desktop::processEnvironment());
  const auto lines = log.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), notice), 1) << ::testing::PrintToString(lines);
  // The session's accessibility bus answers: Inline follows the fields there.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), desktop::x11::inlinePathNotice(true, true)), 1)
      << ::testing::PrintToString(lines);
  // And which way global hot keys take in this session, once.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.starts_with("Global hot keys: "); }),
            1)
      << ::testing::PrintToString(lines);
  EXPECT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);

  EXPECT_NE(live->hotKeys().registerHotKey(40, 0x100, {0x51756C6C, 1}, 0).status,
            desktop::hot_key_status::noErr);
  // No field of that process has the focus.
  EXPECT_FALSE(live->syntheticInput().postKeyboardEvent(1, desktop::InputEvent::key("keyDown", 0, 0, "x")));
  EXPECT_NE(live->inputEvents().addEventObserver([](const desktop::InputEvent&) {}), 0u);
  EXPECT_TRUE(live->workspace().applications().empty());
  // The rest works: the screen, the clipboard.
  EXPECT_FALSE(live->workspace().screens().empty());
  live->pasteboard();
  ::unsetenv("WAYLAND_DISPLAY");
}

// Accessibility is this desktop's to grant only where the session's accessibility bus answers.
TEST(LiveInlineAccessibility, IsGrantedWhereTheAccessibilityBusAnswers) {
  QUILLO_REQUIRE_LIVE_SESSION();
  foundation::ScopedMainRunLoop mainLoop;
  auto live = desktop::x11::X11Desktop::open(desktop::processEnvironment());
  EXPECT_TRUE(live->permissions().isPermissionGranted(desktop::permission::accessibility));
}

TEST(LiveInlineAccessibility, AskedForWithoutTheBusItSaysOnceHowToTurnItOn) {
  QUILLO_REQUIRE_LIVE_SESSION();
  // A session without a bus: no session bus to ask for the accessibility bus, and GTK's own accessibility
  // bridge kept from looking for one.
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::unsetenv("AT_SPI_BUS_ADDRESS");
  ::setenv("NO_AT_BRIDGE", "1", 1);
  foundation::ScopedMainRunLoop mainLoop;
  foundation::LogCapture log;
  auto live = desktop::x11::X11Desktop::open(desktop::processEnvironment());
  desktop::Desktop::Scope scope(*live);
  auto& permissions = live->permissions();
  EXPECT_FALSE(permissions.isPermissionGranted(desktop::permission::accessibility));

  permissions.requestPermission(desktop::permission::accessibility);
  permissions.requestPermission(desktop::permission::accessibility);
  const auto lines = log.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), desktop::x11::accessibilityAdvice()), 1);
  EXPECT_NE(desktop::x11::accessibilityAdvice().find("toolkit-accessibility"), std::string::npos);

  // The person sees it too, in an alert.
  GtkWidget* alert = nullptr;
  EXPECT_TRUE(serveUntil([&] {
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next)
      if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
        alert = GTK_WIDGET(item->data);
    g_list_free(windows);
    return alert != nullptr;
  }));
  if (alert != nullptr) {
    gchar* text = nullptr;
    g_object_get(alert, "text", &text, nullptr);
    EXPECT_STREQ(text, "Accessibility is turned off");
    g_free(text);
    gtk_widget_destroy(alert);
  }
}

}  // namespace
