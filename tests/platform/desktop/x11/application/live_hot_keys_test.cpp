// Quillo's global hot keys on the live desktop, recorded and pressed as a person does through the X server:
// the settings window's recorder for "Toggle Global" keeps the keys held (Ctrl is control, Alt option,
// Super command), the recorded combination fires and no other does, once per press however the keys are
// let go or held, a combination another program holds is refused with the alert, and one name's
// combination can be recorded for another.
#include <gtk/gtk.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KeyboardShortcuts/recorder/recorder_cocoa.h"
#include "KeyboardShortcuts/registry.h"
#include "KeyboardShortcuts/shortcut.h"
#include "Quillo/app/shortcut_names.h"
#include "Quillo/chat_model/settings_keys.h"
#include "platform/appkit/application.h"
#include "platform/appkit/responder.h"
#include "platform/desktop/hot_key_path.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/ui/hosting.h"
#include "platform/ui/inspector.h"
#include "settings_store/key.h"
#include "tests/Quillo/app/app_world.h"
#include "tests/platform/desktop/x11/application/live_application_fixture.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"
#include "tests/support/live/x_person.h"

// Xlib's macros (None, Bool, Status) clash with names above: it comes last.
#include <X11/keysym.h>

namespace {
namespace QUILLO_UNITY_ID {

using KeyboardShortcuts::Name;
using KeyboardShortcuts::Shortcut;
using testsupport::live::applicationWindowTitled;
using testsupport::live::FixtureProgram;
using testsupport::live::LiveApplicationTest;
using testsupport::live::serveUntil;
using testsupport::live::XPerson;
namespace q = ui::testing;

const Shortcut kControlOptionG(5, 0x1800);
const Shortcut kControlOptionJ(38, 0x1800);

// How often a name's hot key went down and up, counted by actions of the test's own beside the
// application's.
struct Presses {
  int down = 0;
  int up = 0;
};

std::shared_ptr<Presses> countPresses(const Name& name) {
  auto presses = std::make_shared<Presses>();
  KeyboardShortcuts::addKeyDownHandler(name, [presses] { ++presses->down; });
  KeyboardShortcuts::addKeyUpHandler(name, [presses] { ++presses->up; });
  return presses;
}

// The text of the alert GTK shows, and the person's click on its button.
struct AnsweredAlert {
  std::string text;
  std::string secondaryText;
  bool isAnswered = false;
};

class LiveHotKeys : public LiveApplicationTest {
 protected:
  void SetUp() override {
    LiveApplicationTest::SetUp();
    if (IsSkipped()) return;
    launched = std::make_unique<apptest::LaunchedApplication>();
  }

  void TearDown() override {
    for (const guint watch : watches)
      if (g_main_context_find_source_by_id(nullptr, watch) != nullptr) g_source_remove(watch);
    launched.reset();
    LiveApplicationTest::TearDown();
  }

  // Whether the window with this title is on the screen now.
  bool isShown(const std::string& title) {
    const auto window = applicationWindowTitled(title);
    auto* shown = window ? presenterOf(*window) : nullptr;
    return shown != nullptr && gtk_widget_get_mapped(shown->widget());
  }
  // The window with this title once it is on the screen.
  std::shared_ptr<appkit::StyledWindow> shownWindow(const std::string& title) {
    serveUntil([&] { return isShown(title); });
    return isShown(title) ? applicationWindowTitled(title) : nullptr;
  }

  // The place where the window draws the first view the query finds, in its hosting view's coordinates,
  // and the view's platform view, when it has one; nothing when the window draws no such view now.
  struct Drawn {
    foundation::Rect frame;
    std::shared_ptr<appkit::View> platformView;
  };
  std::optional<Drawn> drawnNow(const std::shared_ptr<appkit::StyledWindow>& window,
                                const q::ViewQuery& query) {
    auto hosting = window ? std::dynamic_pointer_cast<ui::HostingView>(window->contentView()) : nullptr;
    if (!hosting) return std::nullopt;
    q::Inspector views(hosting);
    if (!views.exists(query)) return std::nullopt;
    const auto node = views.find(query);
    const auto frame = hosting->frame(node.node());
    if (!frame) return std::nullopt;
    return Drawn{hosting->convertRectToView(*frame, nullptr), hosting->platformView(node.node())};
  }
  // The same, once the window draws the view; with `replacing`, once the view's platform view is another
  // one (the window shows other views after a click that has yet to arrive).
  std::optional<Drawn> drawn(const std::shared_ptr<appkit::StyledWindow>& window, const q::ViewQuery& query,
                             const std::shared_ptr<appkit::View>& replacing = nullptr) {
    std::optional<Drawn> found;
    serveUntil([&] {
      found = drawnNow(window, query);
      return found && (!replacing || (found->platformView && found->platformView != replacing));
    });
    return found;
  }

  // Clicks, as a person does, the middle of where the window draws the first view the query finds.
  bool click(const std::shared_ptr<appkit::StyledWindow>& window, const q::ViewQuery& query) {
    const auto view = drawn(window, query);
    auto* shown = window ? presenterOf(*window) : nullptr;
    if (!view || shown == nullptr) return false;
    testsupport::live::clickIn(*shown, {view->frame.midX(), view->frame.midY()});
    return true;
  }

  // Opens the settings with the gear of the main window's toolbar, then the tab (another than the one
  // shown), and clicks the tab's recorder, which records from then on.
  std::shared_ptr<KeyboardShortcuts::RecorderCocoa> startRecordingInTab(const std::string& tab) {
    if (!applicationWindowTitled("Quillo Settings")) {
      // The main window shown at launch takes the focus (the sidebar's overlay never does): the person
      // clicks once it has it.
      EXPECT_TRUE(serveUntil([&] { return isActive("Quillo"); }));
      auto main = shownWindow("Quillo");
      // A click that a busy machine kept from the gear (the window still settling) is made once more, as
      // a person clicks again when nothing opens.
      for (int clicks = 0; clicks < 2 && !isShown("Quillo Settings"); ++clicks) {
        EXPECT_TRUE(main && click(main, apptest::symbol("gearshape.fill")));
        serveUntil([&] { return isShown("Quillo Settings"); }, std::chrono::seconds(5));
      }
    }
    auto settings = shownWindow("Quillo Settings");
    if (!settings) return nullptr;
    // The tab's pane takes the place of the pane shown, whose recorder (if it has one) goes with it.
    const auto shownBefore = drawnNow(settings, q::type("RecorderRepresentable"));
    EXPECT_TRUE(click(settings, q::text(tab)));
    const auto recorder =
        drawn(settings, q::type("RecorderRepresentable"), shownBefore ? shownBefore->platformView : nullptr);
    auto control = std::dynamic_pointer_cast<KeyboardShortcuts::RecorderCocoa>(
        recorder ? recorder->platformView : nullptr);
    if (!control) return nullptr;
    EXPECT_TRUE(click(settings, q::type("RecorderRepresentable")));
    EXPECT_TRUE(serveUntil([&] { return control->isRecording() && settings->isKeyWindow(); }));
    return control;
  }

  // Serves the events until the hot key of a combination stored for a name of the test's own fires: the
  // hot keys reach the program in the order they were pressed, so whatever was pressed before has arrived.
  void waitForSentinel() {
    static const Name sentinel("liveTestSentinel");
    static const auto presses = [] {
      KeyboardShortcuts::storeShortcut(kControlOptionJ, sentinel);
      return countPresses(sentinel);
    }();
    const int before = presses->up;
    person.pressCombination({"Control_L", "Alt_L"}, "j");
    EXPECT_TRUE(serveUntil([&] { return presses->up > before; }));
  }

  // Watches for GTK's message dialog and, once it shows and has the focus, reads it and answers it with
  // Return as a person does. (The recorder waits for the answer inside the key press, so the watch runs
  // from the main loop.)
  std::shared_ptr<AnsweredAlert> answerAlertWhenShown() {
    auto alert = std::make_shared<AnsweredAlert>();
    struct Watch {
      std::shared_ptr<AnsweredAlert> alert;
    };
    watches.push_back(g_timeout_add_full(
        G_PRIORITY_DEFAULT, 20,
        [](gpointer data) -> gboolean {
          auto* watch = static_cast<Watch*>(data);
          GtkWidget* dialog = nullptr;
          GList* windows = gtk_window_list_toplevels();
          for (GList* item = windows; item != nullptr; item = item->next)
            if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data)) &&
                gtk_window_is_active(GTK_WINDOW(item->data)))
              dialog = GTK_WIDGET(item->data);
          g_list_free(windows);
          if (dialog == nullptr) return G_SOURCE_CONTINUE;
          gchar* text = nullptr;
          gchar* secondary = nullptr;
          g_object_get(dialog, "text", &text, "secondary-text", &secondary, nullptr);
          watch->alert->text = text != nullptr ? text : "";
          watch->alert->secondaryText = secondary != nullptr ? secondary : "";
          g_free(text);
          g_free(secondary);
          testsupport::live::pressKey(XK_Return);
          watch->alert->isAnswered = true;
          return G_SOURCE_REMOVE;
        },
        new Watch{alert}, [](gpointer data) { delete static_cast<Watch*>(data); }));
    return alert;
  }

  std::unique_ptr<apptest::LaunchedApplication> launched;
  XPerson person;
  std::vector<guint> watches;  // the alert watches, removed at the end if no alert came
};

TEST_F(LiveHotKeys, CtrlAltGRecordedInTheSettingsIsControlOptionGAndOnlyItFires) {
  auto global = countPresses(Quillo::ShortcutNames::showSpotlight);
  auto recorder = startRecordingInTab("Global");
  ASSERT_NE(recorder, nullptr);
  EXPECT_EQ(recorder->shortcutName().rawValue, "showSpotlight");

  person.pressCombination({"Control_L", "Alt_L"}, "g");
  ASSERT_TRUE(serveUntil([&] { return !recorder->isRecording(); }));
  const auto stored = KeyboardShortcuts::readStoredShortcut(Quillo::ShortcutNames::showSpotlight);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->carbonKeyCode, 5);
  EXPECT_EQ(stored->carbonModifiers, 0x1000 | 0x800);  // control and option
  EXPECT_EQ(recorder->stringValue(), "⌃⌥G");

  // Super+Alt+G is another combination: nothing fires. Ctrl+Alt+G opens the Global window.
  person.pressCombination({"Super_L", "Alt_L"}, "g");
  person.pressCombination({"Control_L", "Alt_L"}, "g");
  ASSERT_TRUE(serveUntil([&] { return global->up >= 1; }));
  EXPECT_NE(launched->delegate()->spotlightWindowController, nullptr);
  waitForSentinel();
  EXPECT_EQ(global->down, 1);
  EXPECT_EQ(global->up, 1);
}

TEST_F(LiveHotKeys, AHotKeyFiresOncePerPressHoweverItsKeysAreLetGoOrHeld) {
  auto global = countPresses(Quillo::ShortcutNames::showSpotlight);
  KeyboardShortcuts::storeShortcut(kControlOptionG, Quillo::ShortcutNames::showSpotlight);
  // Pressed while the person works in the program, once a window of it has the focus: a focus arriving
  // later would take it from the Global window the press opens, which closes then.
  ASSERT_TRUE(serveUntil([&] { return appkit::Window::keyWindow() != nullptr; }));

  // The modifiers let go before the key.
  for (const char* key : {"Control_L", "Alt_L", "g"}) person.holdDown(key);
  for (const char* key : {"Control_L", "Alt_L", "g"}) person.letGoOf(key);
  ASSERT_TRUE(serveUntil([&] { return global->up >= 1; }));
  EXPECT_NE(launched->delegate()->spotlightWindowController, nullptr);  // the Global window opened
  waitForSentinel();
  EXPECT_EQ(global->down, 1);
  EXPECT_EQ(global->up, 1);

  // Held for a second while the X server repeats the key: still one press.
  for (const char* key : {"Control_L", "Alt_L", "g"}) person.holdDown(key);
  const auto heldUntil = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  serveUntil([&] { return std::chrono::steady_clock::now() >= heldUntil; });
  for (const char* key : {"g", "Alt_L", "Control_L"}) person.letGoOf(key);
  waitForSentinel();
  EXPECT_EQ(global->down, 2);
  EXPECT_EQ(global->up, 2);
}

TEST_F(LiveHotKeys, ACombinationAnotherProgramHoldsIsRefusedAndOneNamesCombinationIsRecordedForAnother) {
  FixtureProgram grabber({QUILLO_FIXTURE_KEY_GRABBER, "Control_L", "Alt_L", "h"});
  ASSERT_TRUE(grabber.waitForOutput("grabbed")) << grabber.output();

  auto recorder = startRecordingInTab("Global");
  ASSERT_NE(recorder, nullptr);
  const auto alert = answerAlertWhenShown();
  person.pressCombination({"Control_L", "Alt_L"}, "h");
  ASSERT_TRUE(serveUntil([&] { return alert->isAnswered; }));
  EXPECT_EQ(alert->text,
            "This keyboard shortcut cannot be used as it's already a system-wide keyboard shortcut.");
  EXPECT_FALSE(alert->secondaryText.empty());
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(Quillo::ShortcutNames::showSpotlight), std::nullopt);
  // The alert answered, the recorder records again, in the settings window that has the keyboard again,
  // and takes the next combination.
  const auto settings = applicationWindowTitled("Quillo Settings");
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(serveUntil([&] { return recorder->isRecording() && settings->isKeyWindow(); }));
  person.pressCombination({"Control_L", "Alt_L"}, "g");
  ASSERT_TRUE(serveUntil([&] { return !recorder->isRecording(); }));
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(Quillo::ShortcutNames::showSpotlight), kControlOptionG);

  // The same combination, which this program now holds, recorded for the sidebar too.
  auto sidebarRecorder = startRecordingInTab("Sidebar");
  ASSERT_NE(sidebarRecorder, nullptr);
  EXPECT_EQ(sidebarRecorder->shortcutName().rawValue, "showSidebar");
  person.pressCombination({"Control_L", "Alt_L"}, "g");
  ASSERT_TRUE(serveUntil([&] { return !sidebarRecorder->isRecording(); }));
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(Quillo::ShortcutNames::showSidebar), kControlOptionG);
  EXPECT_EQ(sidebarRecorder->stringValue(), "⌃⌥G");

  // Pressed now, it fires for both names.
  auto global = countPresses(Quillo::ShortcutNames::showSpotlight);
  auto sidebar = countPresses(Quillo::ShortcutNames::showSidebar);
  person.pressCombination({"Control_L", "Alt_L"}, "g");
  waitForSentinel();
  EXPECT_EQ(global->up, 1);
  EXPECT_EQ(sidebar->up, 1);
}

TEST_F(LiveHotKeys, RecordingEndsWhenThePersonGoesToAnotherProgramWhoseKeysThenReachIt) {
  auto recorder = startRecordingInTab("Global");
  ASSERT_NE(recorder, nullptr);
  const auto settings = applicationWindowTitled("Quillo Settings");
  ASSERT_NE(settings, nullptr);

  // Another program opens and the window manager gives it the keyboard: recording ends, and the program
  // gets its focus (it says "ready" once it has it).
  FixtureProgram editor({QUILLO_FIXTURE_TEXT_EDITOR, "--focus", "view"});
  ASSERT_TRUE(serveUntil([&] { return !recorder->isRecording(); }));
  ASSERT_TRUE(editor.waitForOutput("ready")) << editor.output();
  std::optional<foundation::Point> editorOrigin;
  ASSERT_TRUE(serveUntil(
      [&] { return (editorOrigin = testsupport::live::activeWindowOriginOf(editor.pid())).has_value(); }));

  // Recording again, the person clicks into that program and types there: a combination and a letter.
  ASSERT_TRUE(click(settings, q::type("RecorderRepresentable")));
  ASSERT_TRUE(serveUntil([&] { return recorder->isRecording() && settings->isKeyWindow(); }));
  person.click(static_cast<int>(editorOrigin->x) + 20, static_cast<int>(editorOrigin->y) + 20);
  ASSERT_TRUE(serveUntil([&] { return !recorder->isRecording(); }));
  ASSERT_TRUE(serveUntil([&] { return testsupport::live::activeWindowOriginOf(editor.pid()).has_value(); }));
  person.pressCombination({"Control_L", "Alt_L"}, "g");
  person.pressCombination({}, "x");
  EXPECT_TRUE(editor.waitForOutput("text: x")) << editor.output();
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(Quillo::ShortcutNames::showSpotlight), std::nullopt);
  EXPECT_EQ(recorder->stringValue(), "");
  EXPECT_FALSE(KeyboardShortcuts::isPaused());
}

TEST_F(LiveHotKeys, TabAndShiftTabLeaveEachRecorderForItsNeighbours) {
  for (const std::string tab : {"Menu Bar", "Sidebar", "Global"}) {
    SCOPED_TRACE(tab);
    auto recorder = startRecordingInTab(tab);
    ASSERT_NE(recorder, nullptr);
    const auto settings = applicationWindowTitled("Quillo Settings");
    ASSERT_NE(settings, nullptr);
    struct Move {
      std::vector<std::string> there;
      std::vector<std::string> back;
    };
    for (const Move& move : {Move{{}, {"Shift_L"}}, Move{{"Shift_L"}, {}}}) {
      // Away from the recorder to another control, which has the keyboard; nothing is recorded.
      person.pressCombination(move.there, "Tab");
      ASSERT_TRUE(serveUntil([&] { return !recorder->isRecording(); }));
      const auto focused = appkit::firstResponder(*settings);
      EXPECT_NE(focused, nullptr);
      EXPECT_NE(focused, recorder);
      // And back the other way: the recorder follows that control, and records again.
      person.pressCombination(move.back, "Tab");
      ASSERT_TRUE(serveUntil([&] { return recorder->isRecording(); }));
    }
    person.pressCombination({}, "Escape");
    ASSERT_TRUE(serveUntil([&] { return !recorder->isRecording(); }));
    EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(recorder->shortcutName()), std::nullopt);
  }
}

TEST_F(LiveHotKeys, ACombinationAnotherProgramHoldsIsShownAsSuchAndTakenOnceItIsFree) {
  const Shortcut controlOptionH(4, 0x1800);
  auto grabber = std::make_unique<FixtureProgram>(
      std::vector<std::string>{QUILLO_FIXTURE_KEY_GRABBER, "Control_L", "Alt_L", "h"});
  ASSERT_TRUE(grabber->waitForOutput("grabbed")) << grabber->output();
  KeyboardShortcuts::storeShortcut(controlOptionH, Quillo::ShortcutNames::showSpotlight);
  auto global = countPresses(Quillo::ShortcutNames::showSpotlight);

  // The settings say that the combination does nothing for now.
  auto recorder = startRecordingInTab("Global");
  ASSERT_NE(recorder, nullptr);
  person.pressCombination({}, "Escape");
  ASSERT_TRUE(serveUntil([&] { return !recorder->isRecording(); }));
  const auto settings = applicationWindowTitled("Quillo Settings");
  const auto note = q::text(KeyboardShortcuts::recorderText("keyboard_shortcut_held_elsewhere"));
  EXPECT_TRUE(drawn(settings, note));

  // The other program ends: the note goes, and the combination works.
  grabber.reset();
  ASSERT_TRUE(serveUntil([&] { return !drawnNow(settings, note); }, std::chrono::seconds(20)));
  person.pressCombination({"Control_L", "Alt_L"}, "h");
  ASSERT_TRUE(serveUntil([&] { return global->up >= 1; }));
  EXPECT_EQ(global->down, 1);
}

// The program in a Wayland session, through XWayland, whose desktop neither lets a program take keys from
// the others nor offers the portal's global shortcuts, and is not GNOME.
class LiveHotKeysUnderWayland : public LiveHotKeys {
 protected:
  void SetUp() override {
    ::setenv("WAYLAND_DISPLAY", "wayland-quillo-test", 1);
    LiveHotKeys::SetUp();
  }
  void TearDown() override {
    LiveHotKeys::TearDown();
    ::unsetenv("WAYLAND_DISPLAY");
  }
};

TEST_F(LiveHotKeysUnderWayland, TheRecorderSaysOnceThatTheDesktopMustRunTheCommandLineAndStillRecords) {
  auto alert = answerAlertWhenShown();
  auto recorder = startRecordingInTab("Global");
  ASSERT_NE(recorder, nullptr);
  ASSERT_TRUE(serveUntil([&] { return alert->isAnswered; }));
  EXPECT_EQ(alert->text,
            "Global keyboard shortcuts do not work in this session. A shortcut recorded here is kept for a "
            "session where they do.");
  EXPECT_EQ(alert->secondaryText, desktop::x11::desktopSettingsAdvice() +
                                      " To use this shortcut, bind the command line \"" +
                                      desktop::hotKeyCommandLine("showSpotlight") +
                                      "\" to it in the desktop's own keyboard settings.");
  ASSERT_TRUE(serveUntil([&] { return recorder->isRecording(); }));
  person.pressCombination({"Control_L", "Alt_L"}, "g");
  ASSERT_TRUE(serveUntil([&] { return !recorder->isRecording(); }));
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(Quillo::ShortcutNames::showSpotlight), kControlOptionG);

  // Recording again, nothing more is said.
  auto again = answerAlertWhenShown();
  auto sidebarRecorder = startRecordingInTab("Sidebar");
  ASSERT_NE(sidebarRecorder, nullptr);
  person.pressCombination({"Control_L", "Alt_L"}, "j");
  ASSERT_TRUE(serveUntil([&] { return !sidebarRecorder->isRecording(); }));
  EXPECT_EQ(KeyboardShortcuts::readStoredShortcut(Quillo::ShortcutNames::showSidebar), kControlOptionJ);
  EXPECT_FALSE(again->isAnswered);
}

}  // namespace QUILLO_UNITY_ID
}  // namespace
