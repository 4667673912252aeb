// Quillo's global hot keys in a Wayland session, where the desktop and not the program owns the keyboard.
// With the desktop portal's global shortcuts (played by the test), the program binds each recorded hot
// key by name with its description and combination, and the desktop's Activated and Deactivated open the
// Global window and close it again. On GNOME without that portal, a recorded hot key is one of GNOME's
// custom keyboard shortcuts, whose command GNOME runs: run as GNOME runs it, it opens the Global window of
// the running program.
#include <gio/gio.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/desktop/wayland/gnome_settings_file.h"
#include "tests/platform/desktop/wayland/stand_in_portal.h"
#include "tests/support/live/live_session.h"
#include "tests/support/live/quillo_program.h"
#include "tests/support/live/x_person.h"

// Xlib's macros (None, Bool, Status) clash with names above: it comes last.
#include <X11/Xlib.h>

namespace {

using testsupport::live::FixtureProgram;
using testsupport::live::shownWindowsTitled;
using testsupport::live::StandInPortal;
using testsupport::live::startingQuillo;
using testsupport::live::waitUntil;

constexpr auto kWait = std::chrono::seconds(60);
constexpr const char* kGlobalWindowTitle = "Quillo Global";

// The settings file with the native chat chosen and Ctrl-Option-G recorded for "Toggle Global".
void storeSettingsWithToggleGlobalRecorded() {
  const std::filesystem::path settings =
      std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Quillo" / "com.quillo.Quillo.plist";
  std::filesystem::create_directories(settings.parent_path());
  std::ofstream(settings) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                             "\t<key>showNative</key>\n\t<true/>\n"
                             "\t<key>KeyboardShortcuts_showSpotlight</key>\n"
                             "\t<string>{\"carbonKeyCode\":5,\"carbonModifiers\":6144}</string>\n"
                             "</dict>\n</plist>\n";
}

class LiveWaylandHotKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    QUILLO_REQUIRE_LIVE_WAYLAND_SESSION();
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    storeSettingsWithToggleGlobalRecorded();
  }
  void TearDown() override {
    if (quillo && quillo->isRunning()) {
      ::kill(quillo->pid(), SIGTERM);
      quillo->waitForOutput("Quillo ended with", kWait);
    }
    quillo.reset();
    if (display != nullptr) XCloseDisplay(display);
  }

  void startQuilloOn(const std::string& desktop, const std::vector<std::string>& environment = {}) {
    std::vector<std::string> command{"env", "XDG_CURRENT_DESKTOP=" + desktop};
    command.insert(command.end(), environment.begin(), environment.end());
    for (const auto& part : startingQuillo(QUILLO_PROGRAM)) command.push_back(part);
    quillo = std::make_unique<FixtureProgram>(command);
    ASSERT_TRUE(quillo->waitForOutput("Quillo is ready.", kWait)) << quillo->output();
    // The person presses a hot key once the main window is there and has the focus, as it has after a
    // start: a Global window opened before would lose the focus to it, and close.
    ASSERT_TRUE(waitUntil([&] { return isFocused(shownWindowsTitled(display, "Quillo")); }, kWait))
        << quillo->output();
  }

  // Whether the compositor names the only window of the list as the active one.
  bool isFocused(const std::vector<unsigned long>& windows) {
    if (windows.size() != 1) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool isRead =
        XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0,
                           1, False, AnyPropertyType, &type, &format, &count, &after, &data) == Success;
    const bool isActive = isRead && data != nullptr && count == 1 && *reinterpret_cast<::Window*>(data) == windows[0];
    if (data != nullptr) XFree(data);
    return isActive;
  }

  bool isGlobalWindowShown() { return shownWindowsTitled(display, kGlobalWindowTitle).size() == 1; }

  // Whether what the person types goes to the only window of the list: the X server's input focus is on
  // it or inside it.
  bool takesTheTyping(const std::vector<unsigned long>& windows) {
    if (windows.size() != 1) return false;
    ::Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    while (focus != 0 && focus != PointerRoot && focus != windows[0]) {
      ::Window root = 0, parent = 0;
      ::Window* children = nullptr;
      unsigned int count = 0;
      if (XQueryTree(display, focus, &root, &parent, &children, &count) == 0) return false;
      if (children != nullptr) XFree(children);
      focus = parent == root ? 0 : parent;
    }
    return focus == windows[0];
  }

  Display* display = nullptr;
  std::unique_ptr<FixtureProgram> quillo;
};

TEST_F(LiveWaylandHotKeys, ThePortalBindsTheRecordedHotKeyAndItsActivationTogglesTheGlobalWindow) {
  StandInPortal portal("Ctrl+Alt+G");
  ASSERT_TRUE(waitUntil([&] { return portal.isServing(); }));
  startQuilloOn("KDE");
  EXPECT_NE(quillo->output().find("Global hot keys: bound through the desktop portal's global shortcuts."),
            std::string::npos)
      << quillo->output();

  // One session, and the recorded hot key bound by name with what it does and its keys.
  ASSERT_TRUE(waitUntil([&] { return !portal.bindings().empty(); }, kWait)) << quillo->output();
  EXPECT_EQ(portal.sessionCount(), 1);
  EXPECT_EQ(portal.bindings().back(),
            (std::vector<StandInPortal::Shortcut>{{"showSpotlight", "Toggle Global", "CTRL+ALT+g"}}));

  // The desktop presses and lets go of the shortcut: the Global window opens; again, and it closes.
  portal.activate("showSpotlight");
  portal.deactivate("showSpotlight");
  EXPECT_TRUE(waitUntil([&] { return isGlobalWindowShown(); }, kWait)) << quillo->output();
  // XWayland lets no X program hold the keyboard, so the window takes the focus: the typing goes there.
  EXPECT_TRUE(waitUntil([&] { return takesTheTyping(shownWindowsTitled(display, kGlobalWindowTitle)); }, kWait))
      << quillo->output();
  portal.activate("showSpotlight");
  portal.deactivate("showSpotlight");
  EXPECT_TRUE(waitUntil([&] { return shownWindowsTitled(display, kGlobalWindowTitle).empty(); }, kWait))
      << quillo->output();
  // A shortcut the program did not bind does nothing.
  portal.activate("showSidebarOfAnotherProgram");
  portal.deactivate("showSidebarOfAnotherProgram");
  EXPECT_TRUE(quillo->isRunning());
}

// GNOME's settings as a keyfile in the session's HOME, where GNOME's own tools would read them.
class LiveGnomeHotKeys : public LiveWaylandHotKeys {
 protected:
  static std::optional<std::string> stored(const std::string& group, const std::string& key) {
    return testsupport::live::storedGnomeSetting(group, key);
  }
  static std::string unquoted(const std::string& text) {
    return testsupport::live::unquotedGnomeSetting(text);
  }
};

const std::string kListGroup = testsupport::live::kCustomShortcutsList;
const std::string kOwnGroup = testsupport::live::customShortcutGroup("custom0");
const std::string kQuilloGroup = testsupport::live::customShortcutGroup("quillo-showSpotlight");

TEST_F(LiveGnomeHotKeys, TheRecordedHotKeyIsAGnomeShortcutWhoseCommandOpensTheGlobalWindow) {
  // The person's own shortcut, which stays as it is.
  testsupport::live::storeGnomeSettingsWithOwnShortcut();
  startQuilloOn("ubuntu:GNOME", {"GSETTINGS_BACKEND=keyfile"});
  EXPECT_NE(quillo->output().find("Global hot keys: kept as GNOME's custom keyboard shortcuts"),
            std::string::npos)
      << quillo->output();

  ASSERT_TRUE(waitUntil([&] { return stored(kQuilloGroup, "command").has_value(); }, kWait))
      << quillo->output();
  EXPECT_EQ(stored(kListGroup, "custom-keybindings"), "['/" + kOwnGroup + "/', '/" + kQuilloGroup + "/']");
  EXPECT_EQ(unquoted(*stored(kQuilloGroup, "name")), "Quillo: Toggle Global");
  EXPECT_EQ(unquoted(*stored(kQuilloGroup, "binding")), "<Control><Alt>g");
  EXPECT_EQ(stored(kOwnGroup, "name"), "'Terminal'");
  EXPECT_EQ(stored(kOwnGroup, "binding"), "'<Super>t'");

  // GNOME runs the command as a shell would read it.
  const std::string command = unquoted(*stored(kQuilloGroup, "command"));
  gchar** argv = nullptr;
  ASSERT_TRUE(g_shell_parse_argv(command.c_str(), nullptr, &argv, nullptr)) << command;
  std::vector<std::string> run{"env", "ASAN_OPTIONS=detect_leaks=0"};
  for (gchar** part = argv; *part != nullptr; ++part) run.emplace_back(*part);
  g_strfreev(argv);
  {
    FixtureProgram pressed(run);
    EXPECT_TRUE(pressed.waitForOutput("Quillo is already running", kWait)) << pressed.output();
  }
  EXPECT_TRUE(waitUntil([&] { return isGlobalWindowShown(); }, kWait)) << quillo->output();
  {
    FixtureProgram pressed(run);
    EXPECT_TRUE(pressed.waitForOutput("Quillo is already running", kWait)) << pressed.output();
  }
  EXPECT_TRUE(waitUntil([&] { return shownWindowsTitled(display, kGlobalWindowTitle).empty(); }, kWait))
      << quillo->output();
}

TEST_F(LiveGnomeHotKeys, TheCommandStartsQuilloWhenNoneRunsAndOpensTheGlobalWindow) {
  startQuilloOn("GNOME", {"GSETTINGS_BACKEND=keyfile"});
  ASSERT_TRUE(waitUntil([&] { return stored(kQuilloGroup, "command").has_value(); }, kWait))
      << quillo->output();
  const std::string command = unquoted(*stored(kQuilloGroup, "command"));
  ::kill(quillo->pid(), SIGTERM);
  ASSERT_TRUE(quillo->waitForOutput("Quillo ended with", kWait));

  gchar** argv = nullptr;
  ASSERT_TRUE(g_shell_parse_argv(command.c_str(), nullptr, &argv, nullptr)) << command;
  std::vector<std::string> arguments;
  for (gchar** part = argv + 1; *part != nullptr; ++part) arguments.emplace_back(*part);
  g_strfreev(argv);
  std::vector<std::string> run{"env", "XDG_CURRENT_DESKTOP=GNOME", "GSETTINGS_BACKEND=keyfile"};
  for (const auto& part : startingQuillo(QUILLO_PROGRAM, arguments)) run.push_back(part);
  quillo = std::make_unique<FixtureProgram>(run);
  EXPECT_TRUE(waitUntil([&] { return isGlobalWindowShown(); }, kWait)) << quillo->output();
}

}  // namespace
