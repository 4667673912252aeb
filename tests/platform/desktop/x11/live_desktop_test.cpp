// The live desktop's services on a real (virtual) X display: choosing it, its main loop, the screens, the
// clipboard shared with other programs, dialogs a person answers, and the appearance followed live.
#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

#include "platform/appkit/pasteboard.h"
#include "platform/appkit/styled_window.h"
#include "platform/desktop/alert_service.h"
#include "platform/desktop/file_panel_service.h"
#include "platform/desktop/pasteboard_service.h"
#include "platform/desktop/workspace_service.h"
#include "platform/foundation/clock.h"
#include "platform/render/pango_text_measurer.h"
#include "platform/ui/hosting.h"
#include "platform/ui/views.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"

namespace {

using desktop::x11::X11Desktop;
using testsupport::live::FixtureProgram;
using testsupport::live::LiveDesktopTest;
using testsupport::live::serveUntil;

// Wraps a fixed map as the environment, so chooseDesktop sees only the names given here. A missing
// name reads as nullopt, which is how the first test shows DISPLAY as unset. The lambda holds its
// own copy of the map, so the reader outlives the argument.
desktop::EnvironmentReader environmentWith(std::map<std::string, std::string> values) {
  return [values](std::string_view name) -> std::optional<std::string> {
    auto found = values.find(std::string(name));
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

TEST(X11DesktopChoice, IsChosenWhereADisplayAnswersAndSaysWhyNotElsewhere) {
  QUILLO_REQUIRE_LIVE_SESSION();
  // An empty environment gives no desktop and one refusal that names the X11 kind and its reason.
  auto refused = desktop::chooseDesktop({X11Desktop::kind()}, environmentWith({}));
  EXPECT_EQ(refused.desktop, nullptr);
  EXPECT_EQ(refused.refusals, std::vector<std::string>{"X11: DISPLAY is not set"});

  // The real process environment of the live session, where the fixture's display answers. On
  // failure the refusals are printed to show why.
  auto chosen = desktop::chooseDesktop({X11Desktop::kind()}, desktop::processEnvironment());
  ASSERT_NE(chosen.desktop, nullptr) << ::testing::PrintToString(chosen.refusals);
  EXPECT_EQ(chosen.name, "X11");
}

TEST(X11DesktopChoice, ADisplayThatDoesNotAnswerIsRefused) {
  QUILLO_REQUIRE_LIVE_SESSION();
  // A display name that no server answers. It is refused with the name quoted, not treated as
  // unset.
  auto refused = desktop::chooseDesktop({X11Desktop::kind()}, environmentWith({{"DISPLAY", ":4999"}}));
  EXPECT_EQ(refused.desktop, nullptr);
  EXPECT_EQ(refused.refusals, std::vector<std::string>{"X11: the X display \":4999\" does not answer"});
}

TEST(X11DesktopChoice, AWaylandSessionIsToldWhatIsNotAvailable) {
  // With only DISPLAY set there is nothing to say, so the notice is empty. With WAYLAND_DISPLAY
  // set, the notice must mention both words checked below.
  EXPECT_EQ(desktop::x11::waylandLimitations(environmentWith({{"DISPLAY", ":0"}})), "");
  const auto notice = desktop::x11::waylandLimitations(environmentWith({{"WAYLAND_DISPLAY", "wayland-0"}}));
  EXPECT_NE(notice.find("XWayland"), std::string::npos);
  EXPECT_NE(notice.find("Inline"), std::string::npos);
}

using X11MainLoop = LiveDesktopTest;

// The order is fixed by chaining: the posted work sets the timer, the timer adds the GTK idle, and
// the idle stops the loop. So the vector shows each step once and in that order.
TEST_F(X11MainLoop, RunsTheMainQueueItsTimersAndGtksOwnSourcesUntilStopped) {
  auto& loop = foundation::RunLoop::main();
  std::vector<std::string> ran;
  // Work posted from another thread runs on the main queue, and sets a timer there.
  std::thread other([&] {
    // Runs on the main queue, not on this thread, so `ran` is only touched from the main thread.
    loop.async([&] {
      ran.push_back("from another thread");
      loop.asyncAfter(std::chrono::milliseconds(20), [&] {
        ran.push_back("timer");
        // GTK's own sources run in the same loop, and may stop it.
        g_idle_add(
            [](gpointer data) -> gboolean {
              // The idle gets the vector through its data pointer, because a capture-less lambda
              // is needed to convert to a GSourceFunc.
              static_cast<std::vector<std::string>*>(data)->push_back("GTK idle");
              foundation::RunLoop::main().stop();
              return G_SOURCE_REMOVE;
            },
            &ran);
      });
    });
  });
  // Joining before run() makes sure the work is already posted when the loop starts.
  other.join();
  // Blocks until the GTK idle calls stop().
  loop.run();
  EXPECT_EQ(ran, (std::vector<std::string>{"from another thread", "timer", "GTK idle"}));
}

TEST_F(X11MainLoop, PaintsTheWindowsOnceAFrameWhileWorkKeepsComing) {
  // A window on the screen.
  auto window = std::make_shared<appkit::StyledWindow>(
      foundation::Rect(200, 300, 240, 120), appkit::StyledWindow::StyleMask::titled,
      appkit::StyledWindow::BackingStoreType::buffered, false);
  auto hosting = ui::HostingView::make(ui::Text::verbatim("Work goes on"), foundation::Rect(0, 0, 240, 120),
                                       std::make_shared<render::PangoTextMeasurer>());
  window->setContentView(hosting);
  window->makeKeyAndOrderFront();
  // Null here means the window server presents no widget for this window number.
  auto* shown = live->windowServer().presenter(window->windowNumber());
  ASSERT_NE(shown, nullptr);
  // Painting is counted only once the window is mapped and key.
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(shown->widget()) && window->isKeyWindow(); }));
  // Settles a fresh drawing of the shown window before the draw handler is connected below.
  ASSERT_TRUE(testsupport::live::drawAgainAndWait(*shown));

  // Work that keeps coming, on a clock the work moves itself: each item takes 3 ms and posts the next.
  auto clock = std::make_shared<foundation::ManualClock>();
  // While scopedClock lives, the items' own advance() calls are what move time, so frames fall at
  // fixed item counts.
  foundation::ScopedClock scopedClock(clock);
  auto& loop = foundation::RunLoop::main();
  struct Progress {
    int items = 0;
    std::vector<int> paintedAfter;  // how many items had run at each painting of the window
  } progress;
  // The hosting content is the single child of the presenter's GtkBin. Its draw signal marks each
  // painting.
  GtkWidget* content = gtk_bin_get_child(GTK_BIN(shown->widget()));
  // Unary + turns the capture-less lambda into a plain function pointer for G_CALLBACK. Connecting
  // after the default handler and returning FALSE leaves GTK's own drawing untouched.
  const gulong painting = g_signal_connect_after(content, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer data) {
                                                   auto& shared = *static_cast<Progress*>(data);
                                                   shared.paintedAfter.push_back(shared.items);
                                                   return FALSE;
                                                 }),
                                                 &progress);
  constexpr int kItems = 30;
  // Each item reposts a copy of itself, so the queue never empties until item 30 stops the loop.
  // For example, after 6 items the clock has moved 18 ms.
  std::function<void()> item = [&] {
    clock->advance(std::chrono::milliseconds(3));
    if (++progress.items < kItems) {
      loop.async(item);
    } else {
      loop.stop();
    }
  };
  loop.async(item);
  loop.run();
  // Disconnected before `progress` leaves scope, so later draws cannot write into it.
  g_signal_handler_disconnect(content, painting);

  // Painted every 6 items (18 ms), while they ran.
  std::vector<int> whileRunning;
  // Paints at 0 items (before any ran) and at 30 (after the last) are dropped. That leaves 24 as
  // the last expected paint.
  std::copy_if(progress.paintedAfter.begin(), progress.paintedAfter.end(), std::back_inserter(whileRunning),
               [](int items) { return items > 0 && items < kItems; });
  EXPECT_EQ(whileRunning, (std::vector<int>{6, 12, 18, 24}));
}

using X11Workspace = LiveDesktopTest;

TEST_F(X11Workspace, TheScreenIsTheDisplaysWithOtherProgramsFoundByTheirWindows) {
  auto screens = live->workspace().screens();
  // The virtual display has one screen, whose frame is the full display size.
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].frame, foundation::Rect(0, 0, 1280, 1024));

  auto& workspace = live->workspace();
  // Sets the clipboard but opens no window, so the workspace should not know it.
  FixtureProgram windowless({QUILLO_FIXTURE_CLIPBOARD_TOOL, "set", "no window"});
  FixtureProgram first({QUILLO_FIXTURE_CLIPBOARD_TOOL, "window", "First"});
  FixtureProgram second({QUILLO_FIXTURE_CLIPBOARD_TOOL, "window", "Second"});
  // Each program prints "ready" once it is set up. Waiting on all three avoids racing their
  // startup.
  ASSERT_TRUE(windowless.waitForOutput("ready"));
  ASSERT_TRUE(first.waitForOutput("ready"));
  ASSERT_TRUE(second.waitForOutput("ready"));
  // Serves the loop until the workspace has noticed the second program's window.
  ASSERT_TRUE(serveUntil([&] { return workspace.application(second.pid()).has_value(); }));
  const auto found = workspace.application(first.pid());
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->localizedName, "Clipboard-tool");                 // the class of its windows
  EXPECT_EQ(workspace.application(windowless.pid()), std::nullopt);  // a program is known by its windows
  // This test's own process is never listed among the other programs.
  for (const auto& application : workspace.applications()) EXPECT_NE(application.processIdentifier, getpid());

  // Activation is asked for by pid, and the frontmost program changes only after the loop is
  // served.
  EXPECT_TRUE(workspace.activateApplication(first.pid()));
  EXPECT_TRUE(serveUntil([&] {
    auto frontmost = workspace.frontmostApplication();
    return frontmost && frontmost->processIdentifier == first.pid();
  }));
  // Without a window, a program cannot be activated.
  EXPECT_FALSE(workspace.activateApplication(windowless.pid()));
}

using X11Pasteboard = LiveDesktopTest;

TEST_F(X11Pasteboard, TextCopiedHereIsPastedByAnotherProgramAndTheOtherWayRound) {
  auto& pasteboard = live->pasteboard();
  // The returned count is kept to compare against at the end of the test.
  const auto first = pasteboard.declareTypes({appkit::pasteboardTypeString});
  // Non-ASCII text checks that UTF-8 survives the trip to the other program.
  ASSERT_TRUE(pasteboard.setString("Grüße, 世界", appkit::pasteboardTypeString));
  {
    FixtureProgram reader({QUILLO_FIXTURE_CLIPBOARD_TOOL, "get"});
    // The reader asks this program, which answers while it serves its loop.
    EXPECT_TRUE(serveUntil([&] { return reader.output().find('\n') != std::string::npos; }));
    EXPECT_EQ(reader.output(), "text:Grüße, 世界\n");
  }
  FixtureProgram writer({QUILLO_FIXTURE_CLIPBOARD_TOOL, "set", "from another program"});
  ASSERT_TRUE(writer.waitForOutput("ready"));
  // The writer's copy reaches here only while the loop is served.
  EXPECT_TRUE(serveUntil([&] {
    return pasteboard.string(appkit::pasteboardTypeString) ==
           std::optional<std::string>("from another program");
  }));
  EXPECT_GT(pasteboard.declareTypes({"com.example.private"}), first + 1);  // the other program's copy counted
}

TEST_F(X11Pasteboard, OnlyDeclaredTypesAreStoredAndPrivateTypesStayInThisProgram) {
  auto& pasteboard = live->pasteboard();
  // Declaring types replaces what was declared before, including the string type.
  pasteboard.declareTypes({"com.example.private"});
  // Refused, because the string type is no longer declared.
  EXPECT_FALSE(pasteboard.setString("text", appkit::pasteboardTypeString));
  EXPECT_TRUE(pasteboard.setString("mine", "com.example.private"));
  EXPECT_EQ(pasteboard.string("com.example.private"), "mine");
  EXPECT_EQ(pasteboard.string(appkit::pasteboardTypeString), std::nullopt);  // the former text is gone
}

// Acts on the next dialog of GTK's type `type` to be shown once it appears, and again at every tick while
// it stays (a file chooser answers only once it has loaded the folder of the file chosen in it).
void answerWhenShown(GType type, std::function<void(GtkDialog*)> answer) {
  // Allocated per call and owned by the timeout source. It is deleted only after the dialog it
  // found has been destroyed.
  struct Pending {
    GType type;
    std::function<void(GtkDialog*)> answer;
    GtkDialog* dialog = nullptr;  // weak: null again once it is destroyed
    bool wasShown = false;
  };
  // Polls every 10 ms, first looking for the dialog and then answering it on every tick.
  g_timeout_add(
      10,
      [](gpointer data) -> gboolean {
        auto* pending = static_cast<Pending*>(data);
        if (!pending->wasShown) {
          // Takes the mapped toplevel of the given type. If several match, the last one in the
          // list wins.
          GList* windows = gtk_window_list_toplevels();
          for (GList* item = windows; item != nullptr; item = item->next)
            if (G_TYPE_CHECK_INSTANCE_TYPE(item->data, pending->type) &&
                gtk_widget_get_mapped(GTK_WIDGET(item->data)))
              pending->dialog = GTK_DIALOG(item->data);
          // Frees only the list, not the windows in it.
          g_list_free(windows);
          if (pending->dialog == nullptr) return G_SOURCE_CONTINUE;
          pending->wasShown = true;
          // GObject clears pending->dialog when the dialog is finalized. The null check below uses
          // that to stop the source and free the state.
          g_object_add_weak_pointer(G_OBJECT(pending->dialog), reinterpret_cast<gpointer*>(&pending->dialog));
        }
        if (pending->dialog == nullptr) {
          delete pending;
          return G_SOURCE_REMOVE;
        }
        // Called again on every tick while the dialog lives. Answers must be safe to repeat, so
        // callers guard their one-time setup.
        pending->answer(pending->dialog);
        return G_SOURCE_CONTINUE;
      },
      new Pending{type, std::move(answer)});
}

using X11FilePanels = LiveDesktopTest;

TEST_F(X11FilePanels, AnOpenPanelGivesTheChosenFileAndNothingWhenCancelled) {
  const auto home = std::filesystem::path(std::getenv("HOME"));
  std::ofstream(home / "notes.txt") << "notes";
  bool isChosen = false;
  answerWhenShown(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkDialog* dialog) {
    // The filename is set only on the first tick. Later ticks just accept again until the chooser
    // takes it.
    if (!std::exchange(isChosen, true))
      gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(dialog), (home / "notes.txt").c_str());
    gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
  });
  // An empty request. The result holds the one chosen path.
  EXPECT_EQ(live->filePanels().runOpenPanel({}), std::vector<std::string>{(home / "notes.txt").string()});

  answerWhenShown(GTK_TYPE_FILE_CHOOSER_DIALOG,
                  [](GtkDialog* dialog) { gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL); });
  // Cancelling gives nullopt, not an empty list.
  EXPECT_EQ(live->filePanels().runOpenPanel({}), std::nullopt);
}

TEST_F(X11FilePanels, ASavePanelProposesTheNameAndGivesThePathInTheChosenFolder) {
  const auto home = std::filesystem::path(std::getenv("HOME"));
  std::string proposed;
  answerWhenShown(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkDialog* dialog) {
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    // Empty only on the first tick, so the proposed name is read once and the folder is set once.
    if (proposed.empty()) {
      gchar* name = gtk_file_chooser_get_current_name(chooser);
      proposed = name;
      g_free(name);
      gtk_file_chooser_set_current_folder(chooser, home.c_str());
    }
    gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
  });
  desktop::FilePanelRequest request;
  request.kind = desktop::FilePanelRequest::Kind::save;
  request.nameFieldStringValue = "Chat export.md";
  // The path joins the folder set in the chooser with the proposed name.
  EXPECT_EQ(live->filePanels().runSavePanel(request), (home / "Chat export.md").string());
  EXPECT_EQ(proposed, "Chat export.md");
}

using X11Alerts = LiveDesktopTest;

TEST_F(X11Alerts, TheButtonPressedIsTheAnswerAndClosingAnswersOnlyWithCancel) {
  desktop::AlertRequest request;
  request.messageText = "Delete the chat?";
  request.buttonTitles = {"Delete", "Cancel"};
  std::vector<std::size_t> answers;
  // present() returns before an answer, which arrives through the callback while the loop is
  // served.
  live->alerts().present(request, [&](std::size_t index) { answers.push_back(index); });
  // Response id 0 is the index of the first button, "Delete".
  answerWhenShown(GTK_TYPE_MESSAGE_DIALOG, [](GtkDialog* dialog) { gtk_dialog_response(dialog, 0); });
  ASSERT_TRUE(serveUntil([&] { return !answers.empty(); }));
  // Closing the dialog answers with the index of the "Cancel" button, 1.
  answerWhenShown(GTK_TYPE_MESSAGE_DIALOG,
                  [](GtkDialog* dialog) { gtk_dialog_response(dialog, GTK_RESPONSE_DELETE_EVENT); });
  live->alerts().present(request, [&](std::size_t index) { answers.push_back(index); });
  ASSERT_TRUE(serveUntil([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers, (std::vector<std::size_t>{0, 1}));

  // Without a Cancel button, closing leaves the alert waiting for a button.
  request.buttonTitles = {"Save_As", "Discard"};
  GtkDialog* shown = nullptr;
  // Records the dialog and tries to close it; with no Cancel button the close gives no answer.
  answerWhenShown(GTK_TYPE_MESSAGE_DIALOG, [&](GtkDialog* dialog) {
    shown = dialog;
    gtk_dialog_response(dialog, GTK_RESPONSE_DELETE_EVENT);
  });
  live->alerts().present(request, [&](std::size_t index) { answers.push_back(index); });
  // Waits only until the dialog has been seen and closed once.
  ASSERT_TRUE(serveUntil([&] { return shown != nullptr; }));
  EXPECT_EQ(answers.size(), 2u);
  GtkWidget* first = gtk_dialog_get_widget_for_response(shown, 0);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(first)), "Save__As");  // shown as written, not as a mnemonic
  // The answer is checked without serving the loop, so the callback must run within
  // gtk_dialog_response.
  gtk_dialog_response(shown, 1);
  EXPECT_EQ(answers.back(), 1u);
}

using X11Appearance = LiveDesktopTest;

TEST_F(X11Appearance, FollowsTheDesktopsThemeWhileRunning) {
  GtkSettings* settings = gtk_settings_get_default();
  // Starts from a light theme with the dark preference off, so every change below is a real
  // switch.
  g_object_set(settings, "gtk-theme-name", "Adwaita", "gtk-application-prefer-dark-theme", FALSE, nullptr);
  auto& appearance = live->appearance();
  std::vector<ui::ColorScheme> seen;
  // `seen` ends with three entries, one for each change below.
  appearance.addObserver([&](ui::ColorScheme scheme) { seen.push_back(scheme); });
  EXPECT_EQ(appearance.colorScheme(), ui::ColorScheme::light);
  // Read right after the setting changes, with no loop served, so the scheme must follow at once.
  g_object_set(settings, "gtk-theme-name", "Adwaita-dark", nullptr);
  EXPECT_EQ(appearance.colorScheme(), ui::ColorScheme::dark);
  g_object_set(settings, "gtk-theme-name", "Adwaita", nullptr);
  // A switch back to light and then the dark preference give one notice each, light and then dark.
  g_object_set(settings, "gtk-application-prefer-dark-theme", TRUE, nullptr);
  EXPECT_EQ(seen, (std::vector<ui::ColorScheme>{ui::ColorScheme::dark, ui::ColorScheme::light,
                                                ui::ColorScheme::dark}));
}

}  // namespace
