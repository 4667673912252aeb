// Quillo on the live desktop, used as a person would through the X server: its status item in the tray,
// a click there opening the popover, a prompt typed and sent with Return to the scripted chat service,
// the streamed reply drawn on the screen as the renderer draws it, and Ctrl-Q quitting; a setting chosen
// from a picker's menu and a message deleted through its context menu, both read back from the settings
// file; the program as built, started beside a tray and quit, saying nothing of GTK's warnings; and
// editing text in its fields and its chat input, with the caret moved, the desktop's clipboard shared with
// another program, a dead key composing an accented letter and a long sentence wrapping onto a second line.
#include <atspi/atspi-constants.h>
#include <gtk/gtk.h>
#include <signal.h>

#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/chat_views/main_chat.h"
#include "Quillo/web_chat/main_chat_view.h"
#include "platform/accessibility/element_access.h"
#include "platform/appkit/application.h"
#include "platform/appkit/color_panel.h"
#include "platform/appkit/controls.h"
#include "platform/appkit/menu_window.h"
#include "platform/appkit/popover.h"
#include "platform/desktop/atspi/atspi_bus.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/hosting.h"
#include "platform/ui/hosting_controller.h"
#include "platform/ui/inspector.h"
#include "settings_store/key.h"
#include "tests/Quillo/app/app_world.h"
#include "tests/platform/desktop/x11/accessibility_bus_reader.h"
#include "tests/platform/desktop/x11/application/live_application_fixture.h"
#include "tests/platform/desktop/x11/application/popover_from_tray.h"
#include "tests/platform/desktop/x11/application/stored_setting.h"
#include "tests/platform/desktop/x11/inline/person_at_keyboard.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"
#include "tests/support/live/application_suppressions.h"
#include "tests/support/live/quillo_program.h"
#include "tests/support/live/x_person.h"

// Xlib's macros (None, Bool, Status) clash with names above: it comes last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace {

using testsupport::live::applicationWindowTitled;
using testsupport::live::clickIn;
using testsupport::live::firstEditableView;
using testsupport::live::FixtureProgram;
using testsupport::live::HeldKey;
using testsupport::live::LiveDesktopTest;
using testsupport::live::pressKey;
using testsupport::live::serveUntil;
using testsupport::live::storedInSettingsFile;

namespace q = ui::testing;

// The point of a view's centre on the display, in a shown window.
foundation::Point displayPoint(const desktop::x11::GtkWindowPresenter& shown, const appkit::View& view) {
  const auto frame = view.convertRectToView(view.bounds(), nullptr);
  const auto origin = testsupport::live::contentOrigin(shown);
  return {origin.x + frame.midX(), origin.y + frame.midY()};
}

// Serves the display and the main queue once.
void serveOnce() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  foundation::RunLoop::main().runUntilIdle();
}

// Whether the chat service was asked to answer a conversation holding the message `message`.
bool chatServiceReceived(const std::string& message) {
  for (const auto& request : apptest::remoteServices().requests()) {
    if (request.path == "/v1/chat/completions" &&
        request.body.find("\"content\":\"" + message + "\"") != std::string::npos)
      return true;
  }
  return false;
}

class LiveApplication : public testsupport::live::LiveApplicationTest {};

TEST_F(LiveApplication, StatusItemPopoverPromptStreamedReplyAndCtrlQ) {
  apptest::replyWith({"Hello", " from", " the", " service"});
  FixtureProgram tray(testsupport::live::trayCommand());
  ASSERT_TRUE(tray.isStarted());
  apptest::LaunchedApplication launched;
  auto delegate = launched.delegate();
  ASSERT_NE(delegate, nullptr);

  // A click on the status item in the tray opens the popover, an undecorated window by the icon.
  desktop::x11::GtkWindowPresenter* shown = nullptr;
  ASSERT_NO_FATAL_FAILURE(testsupport::live::openPopoverFromTray(*live, tray, *delegate, shown));
  auto popoverWindow = delegate->popover->window();
  EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(shown->widget())));

  // A prompt typed into its field and sent with Return.
  ASSERT_NO_FATAL_FAILURE(testsupport::live::sendPrompt(*shown, *popoverWindow, {XK_h, XK_i}));

  // The streamed reply arrives and is drawn.
  auto controller =
      std::dynamic_pointer_cast<ui::HostingController>(delegate->popover->contentViewController());
  ASSERT_NE(controller, nullptr);
  ui::testing::Inspector popover(std::dynamic_pointer_cast<ui::HostingView>(controller->view()));
  ASSERT_TRUE(serveUntil([&] {
    popover.settle();
    return popover.exists(q::text("Hello from the service"));
  })) << popover.dump();
  // Compared clear of the tray's panel, which stands above the popover's top edge.
  popoverWindow->setFrameOrigin({popoverWindow->frame().minX(), popoverWindow->frame().minY() - 40});
  ASSERT_TRUE(serveUntil([&] { return testsupport::live::contentOrigin(*shown).y >= 40; }));
  EXPECT_TRUE(testsupport::live::showsWhatItDraws(*shown));

  // Ctrl-Q quits.
  pressKey(XK_q, HeldKey::control);
  EXPECT_TRUE(serveUntil([] { return appkit::Application::shared().isTerminating(); }));
}

TEST_F(LiveApplication, TheMainWindowClosedComesBackFromTheStatusItemsMenu) {
  FixtureProgram tray(
      {"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
  ASSERT_TRUE(tray.isStarted());
  apptest::LaunchedApplication launched;
  const auto itemNumber = launched.delegate()->statusBarItem()->itemNumber();
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkStatusIcon* icon = live->statusBar().trayIcon(itemNumber);
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_status_icon_is_embedded(icon); })) << tray.output();
  G_GNUC_END_IGNORE_DEPRECATIONS

  // The person closes the main window with the window manager's close button.
  auto isMainWindowShown = [&] {
    const auto main = applicationWindowTitled("Quillo");
    auto* shown = main && main->isVisible() ? presenterOf(*main) : nullptr;
    return shown != nullptr && gtk_widget_get_mapped(shown->widget());
  };
  ASSERT_TRUE(serveUntil(isMainWindowShown));
  gtk_window_close(GTK_WINDOW(presenterOf(*applicationWindowTitled("Quillo"))->widget()));
  ASSERT_TRUE(serveUntil([&] { return !isMainWindowShown(); }));

  // A secondary click on the icon opens the item's menu; its entry brings the main window back.
  GtkWidget* menu = live->statusBar().menu(itemNumber);
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(testsupport::live::clickTrayIconUntil(
      icon, [&] { return gtk_widget_get_mapped(menu) != 0; }, nullptr, true));
  GtkWidget* entry = nullptr;
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* item = items; item != nullptr; item = item->next) {
    const char* label =
        GTK_IS_MENU_ITEM(item->data) ? gtk_menu_item_get_label(GTK_MENU_ITEM(item->data)) : nullptr;
    if (label != nullptr && std::string(label) == desktop::x11::X11StatusBar::kReopenEntry)
      entry = GTK_WIDGET(item->data);
  }
  g_list_free(items);
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(entry) != 0; }));
  GtkAllocation place;
  gtk_widget_get_allocation(entry, &place);
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(entry), &x, &y);
  testsupport::live::clickAt(x + place.x + place.width / 2, y + place.y + place.height / 2);
  EXPECT_TRUE(serveUntil(isMainWindowShown));
}

TEST_F(LiveApplication, TheMainWindowComesBackWhereItWasEachTimeItIsShownAgain) {
  apptest::LaunchedApplication launched;
  std::shared_ptr<appkit::StyledWindow> main;
  desktop::x11::GtkWindowPresenter* shown = nullptr;
  ASSERT_TRUE(serveUntil([&] {
    main = applicationWindowTitled("Quillo");
    shown = main ? presenterOf(*main) : nullptr;
    return shown != nullptr && gtk_widget_get_mapped(shown->widget()) && isActive("Quillo");
  }));
  const auto place = testsupport::live::contentOrigin(*shown);
  for (int showing = 1; showing <= 5; ++showing) {
    SCOPED_TRACE("shown again " + std::to_string(showing) + " times");
    // Put away as "Minimize" does, and brought back as the status item's "Show Main Window" does.
    main->orderOut();
    ASSERT_TRUE(serveUntil([&] {
      auto* now = presenterOf(*main);
      return now == nullptr || !gtk_widget_get_mapped(now->widget());
    }));
    appkit::Application::shared().sendAction(appkit::Application::kShowMainWindowAction);
    ASSERT_TRUE(serveUntil([&] {
      shown = presenterOf(*main);
      return shown != nullptr && gtk_widget_get_mapped(shown->widget()) && isActive("Quillo");
    }));
    const auto again = testsupport::live::contentOrigin(*shown);
    EXPECT_EQ(again.x, place.x);
    EXPECT_EQ(again.y, place.y);
  }
}

// The first window of the display that is shown and `matches` (given the display and the window), if any.
std::optional<::Window> shownWindow(const std::function<bool(Display*, ::Window)>& matches) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  std::optional<::Window> found;
  {
    // Windows come and go while the tree is walked.
    const testsupport::live::XErrorsLetPass letPass(display);
    std::vector<::Window> pending{DefaultRootWindow(display)};
    while (!pending.empty() && !found) {
      const ::Window window = pending.back();
      pending.pop_back();
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable &&
          matches(display, window))
        found = window;
      ::Window root = 0, parent = 0;
      ::Window* children = nullptr;
      unsigned int count = 0;
      if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count; ++i) pending.push_back(children[i]);
        if (children != nullptr) XFree(children);
      }
    }
  }
  XCloseDisplay(display);
  return found;
}

// A top-level window of that title (its window manager's frame holds it).
std::optional<::Window> windowTitled(const std::string& title) {
  return shownWindow([&](Display* display, ::Window window) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr) return false;
    const bool isTitled = title == name;
    XFree(name);
    return isTitled;
  });
}

// An icon embedded in a tray: a window of the XEmbed protocol.
std::optional<::Window> trayIcon() {
  return shownWindow([](Display* display, ::Window window) {
    const Atom embedInfo = XInternAtom(display, "_XEMBED_INFO", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool hasInfo = XGetWindowProperty(display, window, embedInfo, 0, 2, False, AnyPropertyType, &type,
                                            &format, &count, &after, &data) == Success &&
                         data != nullptr && count > 0;
    if (data != nullptr) XFree(data);
    return hasInfo;
  });
}

// Pings a program's window as a window manager does (_NET_WM_PING) and waits for the answer, which the
// program sends once it has handled every event that reached it before the ping.
bool answersPing(::Window window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const ::Window root = DefaultRootWindow(display);
  // The answer goes to the root window, to those who listen there.
  XSelectInput(display, root, SubstructureNotifyMask);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  const long stamp = 0x51ED;  // ours, where a window manager would put a time
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(ping);
  event.xclient.data.l[1] = stamp;
  event.xclient.data.l[2] = static_cast<long>(window);
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  bool isAnswered = false;
  testsupport::live::waitUntil(
      [&] {
        while (!isAnswered && XPending(display) > 0) {
          XEvent answer;
          XNextEvent(display, &answer);
          isAnswered = answer.type == ClientMessage && answer.xclient.message_type == protocols &&
                       answer.xclient.data.l[0] == static_cast<long>(ping) &&
                       answer.xclient.data.l[1] == stamp &&
                       answer.xclient.data.l[2] == static_cast<long>(window);
        }
        return isAnswered;
      },
      std::chrono::seconds(30));
  XCloseDisplay(display);
  return isAnswered;
}

TEST(LiveProgram, StartingBesideATrayAndQuittingPrintsNoGtkWarning) {
  QUILLO_REQUIRE_LIVE_SESSION();
  testsupport::live::storeSettingsFileChoosingTheNativeChat();
  // A desktop with a tray: the status item is a tray icon, which the tray embeds.
  FixtureProgram tray(testsupport::live::trayCommand());
  ASSERT_TRUE(tray.isStarted());
  // Nothing the program asks of the network leaves the machine: its requests go to a proxy on 127.0.0.1
  // that is not there (its version check fails, as offline). The sanitizers' leak report at the end is not
  // what this test reads.
  FixtureProgram program({"env", "https_proxy=http://127.0.0.1:9", "http_proxy=http://127.0.0.1:9",
                          "no_proxy=", "ASAN_OPTIONS=detect_leaks=0", QUILLO_PROGRAM});
  ASSERT_TRUE(program.isStarted());
  ASSERT_TRUE(program.waitForOutput("Quillo is running on the X11 desktop.", std::chrono::seconds(30)))
      << program.output();
  std::optional<::Window> mainWindow;
  ASSERT_TRUE(testsupport::live::waitUntil([&] { return (mainWindow = windowTitled("Quillo")).has_value(); },
                                           std::chrono::seconds(30)))
      << program.output();
  ASSERT_TRUE(testsupport::live::waitUntil([] { return trayIcon().has_value(); }, std::chrono::seconds(30)))
      << tray.output();
  // The program has handled the showing of its window and its icon.
  ASSERT_TRUE(answersPing(*mainWindow)) << program.output();
  // Quit as the desktop asks a program to (the ordinary way: the application terminates).
  ::kill(program.pid(), SIGTERM);
  ASSERT_TRUE(testsupport::live::waitUntil([&] { return !program.isRunning(); }, std::chrono::seconds(30)));
  std::istringstream output(program.output());
  for (std::string line; std::getline(output, line);) {
    const bool isWarning =
        line.find("-CRITICAL **") != std::string::npos || line.find("-WARNING **") != std::string::npos;
    EXPECT_FALSE(isWarning) << line;
  }
}

// A window of the application on the display: the window, what shows it and its hosted views.
struct WindowOnScreen {
  std::shared_ptr<appkit::StyledWindow> window;
  desktop::x11::GtkWindowPresenter* shown = nullptr;
  std::shared_ptr<ui::HostingView> hosting;
};

// Opens the settings window and waits until it is on the display.
void showSettingsWindow(apptest::LaunchedApplication& launched, desktop::x11::X11Desktop& live,
                        WindowOnScreen& settings) {
  settings.window = launched.scenes.showSettingsWindow();
  ASSERT_NE(settings.window, nullptr);
  settings.shown = live.windowServer().presenter(settings.window->windowNumber());
  ASSERT_NE(settings.shown, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(settings.shown->widget()); }));
  settings.hosting = std::dynamic_pointer_cast<ui::HostingView>(settings.window->contentView());
  ASSERT_NE(settings.hosting, nullptr);
}

TEST_F(LiveApplication, APickerOfTheSettingsWindowOpensItsMenuAndTheChoiceReachesTheSettingsFile) {
  apptest::LaunchedApplication launched;
  WindowOnScreen settingsOnScreen;
  ASSERT_NO_FATAL_FAILURE(showSettingsWindow(launched, *live, settingsOnScreen));
  const auto& settings = settingsOnScreen.window;
  auto* shown = settingsOnScreen.shown;
  const auto& hosting = settingsOnScreen.hosting;
  ui::testing::Inspector content(hosting);
  auto picker = hosting->platformView(content.find(q::picker("Text Size")).node());
  ASSERT_NE(picker, nullptr);

  const auto at = displayPoint(*shown, *picker);
  testsupport::live::clickAt(static_cast<int>(at.x), static_cast<int>(at.y));
  testsupport::live::chooseFromOpenMenu(*live, "Large");
  EXPECT_TRUE(serveUntil([] {
    const auto stored = storedInSettingsFile(Quillo::Keys::fontSize().name());
    return stored && stored->stringValue() && *stored->stringValue() == "large";
  }));
  // The window the person clicked in has the keyboard, and the menu left it there.
  EXPECT_TRUE(serveUntil([&] { return settings->isKeyWindow(); }));
}

// The height of a shown window's content as the X server has it.
int shownContentHeight(const desktop::x11::GtkWindowPresenter& shown) {
  GdkWindow* content = gtk_widget_get_window(gtk_bin_get_child(GTK_BIN(shown.widget())));
  XWindowAttributes attributes;
  if (XGetWindowAttributes(gdk_x11_display_get_xdisplay(gdk_window_get_display(content)),
                           gdk_x11_window_get_xid(content), &attributes) == 0)
    return 0;
  return attributes.height;
}

TEST_F(LiveApplication, TheSettingsWindowTakesTheHeightOfEachTabWithItsLastControlOnTheScreen) {
  apptest::LaunchedApplication launched;
  auto settings = launched.scenes.showSettingsWindow();
  ASSERT_NE(settings, nullptr);
  auto* shown = presenterOf(*settings);
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(shown->widget()); }));
  auto hosting = std::dynamic_pointer_cast<ui::HostingView>(settings->contentView());
  ASSERT_NE(hosting, nullptr);
  ui::testing::Inspector content(hosting);
  ASSERT_TRUE(
      serveUntil([&] { return shownContentHeight(*shown) == static_cast<int>(settings->frame().height()); }));
  const int generalHeight = shownContentHeight(*shown);

  // The Inline pane shows whether the program may use the desktop's accessibility interface, which the
  // program finds out by itself a second or so after start; the person reads the pane's height once it
  // shows what the desktop grants.
  const q::ViewQuery settledGrantRow = ax::isProcessTrusted() ? q::text("✅ Accessibility granted")
                                                              : q::text("⚠️ Accessibility not granted");
  struct Case {
    const char* tab;
    q::ViewQuery lastControl;
    q::ViewQuery settled;  // shown once the pane no longer changes by itself
  };
  const Case cases[] = {
      {"Inline", q::picker("Trigger method:"), settledGrantRow},
      {"Advanced", q::textField("Custom Azure Endpoint:"), q::textField("Custom Azure Endpoint:")},
      {"Donate", q::button("Donate"), q::button("Donate")},
  };
  std::set<int> heights{generalHeight};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tab);
    const int before = shownContentHeight(*shown);
    clickIn(*shown, content.pointOf(content.find(q::text(c.tab))));
    ASSERT_TRUE(serveUntil([&] { return content.exists(c.lastControl) && content.exists(c.settled); }));
    // The window on the screen takes the tab's height.
    ASSERT_TRUE(serveUntil([&] {
      const int height = shownContentHeight(*shown);
      return height != before && height == static_cast<int>(settings->frame().height());
    }));
    const int height = shownContentHeight(*shown);
    heights.insert(height);
    // The pane's last control lies inside the window, above the margin under the tab box, and the screen
    // shows the whole window as it is drawn.
    EXPECT_LE(content.frame(c.lastControl).maxY(), height - 50);
    ASSERT_TRUE(testsupport::live::drawAgainAndWait(*shown));
    EXPECT_EQ(testsupport::live::differingPixels(*shown), 0);
    if (std::string(c.tab) == "Inline") {
      // The Inline pane's last picker takes a choice.
      clickIn(*shown, content.pointOf(content.find(c.lastControl)));
      testsupport::live::chooseFromOpenMenu(*live, "Return");
      EXPECT_TRUE(serveUntil([] {
        const auto stored = storedInSettingsFile(Quillo::Keys::inlineTrigger().name());
        // Kept as the choice's raw value (in its stored form, which may quote it).
        return stored && stored->stringValue() &&
               stored->stringValue()->find("normalReturn") != std::string::npos;
      }));
      // Taller than the General tab while it asks for the permission, shorter once it is granted.
      EXPECT_NE(height, generalHeight);
    }
  }
  EXPECT_EQ(heights.size(), 4u);
}

TEST_F(LiveApplication, ASecondaryClickOnAMessageOpensItsMenuAndDeleteRemovesItFromTheStoredConversation) {
  Defaults::set(Quillo::Keys::mainConversations(),
                Quillo::Conversation(foundation::UUID(),
                                     {Quillo::Message(Quillo::Role::user, "Keep this one"),
                                      Quillo::Message(Quillo::Role::assistant, "Remove this reply")},
                                     "ChatGPT", ""));
  apptest::LaunchedApplication launched;
  std::shared_ptr<appkit::StyledWindow> main;
  for (const auto& window : appkit::Application::shared().windows())
    if (window->title() == "Quillo") main = window;
  ASSERT_NE(main, nullptr);
  auto* shown = presenterOf(*main);
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(shown->widget()); }));
  auto hosting = std::dynamic_pointer_cast<ui::HostingView>(main->contentView());
  ASSERT_NE(hosting, nullptr);
  ui::testing::Inspector content(hosting);
  // The row of the reply: the view giving it its context menu.
  std::shared_ptr<appkit::View> row;
  for (auto node = content.find(q::text("Remove this reply")).parent(); node && !row; node = node->parent())
    row = std::dynamic_pointer_cast<ui::ContextMenuHost>(hosting->platformView(node->node()));
  ASSERT_NE(row, nullptr);

  const auto at = displayPoint(*shown, *row);
  ASSERT_TRUE(testsupport::live::waitUntilOnTopAt(*shown, static_cast<int>(at.x), static_cast<int>(at.y)));
  testsupport::live::rightClickAt(static_cast<int>(at.x), static_cast<int>(at.y));
  testsupport::live::chooseFromOpenMenu(*live, "Delete");
  EXPECT_TRUE(serveUntil([] {
    const auto stored = storedInSettingsFile(Quillo::Keys::mainConversations().name());
    const auto* text = stored ? stored->stringValue() : nullptr;
    return text && text->find("Keep this one") != std::string::npos &&
           text->find("Remove this reply") == std::string::npos;
  }));
}

// The application launched, its main window on the screen with the keyboard, as it opens at launch.
class LiveMainWindowShown : public LiveApplication {
 protected:
  void openMainWindow() {
    launched = std::make_unique<apptest::LaunchedApplication>();
    ASSERT_TRUE(serveUntil([&] { return (window = applicationWindowTitled("Quillo")) != nullptr; }));
    ASSERT_TRUE(serveUntil([&] {
      shown = presenterOf(*window);
      return shown && gtk_widget_get_mapped(shown->widget()) && window->isKeyWindow();
    }));
    hosting = std::dynamic_pointer_cast<ui::HostingView>(window->contentView());
    ASSERT_NE(hosting, nullptr);
  }

  std::unique_ptr<apptest::LaunchedApplication> launched;
  std::shared_ptr<appkit::StyledWindow> window;
  desktop::x11::GtkWindowPresenter* shown = nullptr;
  std::shared_ptr<ui::HostingView> hosting;
};

// The application's main window on the screen, its chat input focused as it is when the window opens.
class LiveTextEditing : public LiveMainWindowShown {
 protected:
  void openMainWindow() {
    ASSERT_NO_FATAL_FAILURE(LiveMainWindowShown::openMainWindow());
    ASSERT_TRUE(serveUntil([&] {
      editor = std::dynamic_pointer_cast<appkit::TextView>(firstEditableView(window->contentView()));
      return editor && appkit::firstResponder(*window) == editor;
    }));
    ASSERT_TRUE(testsupport::live::drawAgainAndWait(*shown));
  }
  // Types ASCII text key by key as a person does, each key once its character has arrived in `text`.
  bool typeInto(const std::string& typed, const std::function<std::string()>& text) {
    return live_inline_test::typeAsPerson(typed, [&](const std::string& soFar) {
      return serveUntil([&] { return text().find(soFar) != std::string::npos; });
    });
  }

  std::shared_ptr<appkit::TextView> editor;
};

TEST_F(LiveTextEditing, WordsTypedAroundAMovedCaretAreSentWithReturn) {
  apptest::replyWith({"Hi"});
  openMainWindow();
  ASSERT_TRUE(typeInto("world", [&] { return editor->string(); }));
  pressKey(XK_Home);
  ASSERT_TRUE(typeInto("hello ", [&] { return editor->string(); }));
  EXPECT_EQ(editor->string(), "hello world");
  pressKey(XK_Return);
  EXPECT_TRUE(serveUntil([] { return chatServiceReceived("hello world"); }));
  EXPECT_TRUE(serveUntil([&] { return editor->string().empty(); }));
}

TEST_F(LiveTextEditing, TextCopiedByAnotherProgramPastesAndASelectionCopiedOutReachesIt) {
  openMainWindow();
  FixtureProgram copier({QUILLO_FIXTURE_CLIPBOARD_TOOL, "set", "from another program"});
  ASSERT_TRUE(copier.waitForOutput("ready")) << copier.output();
  pressKey(XK_v, HeldKey::control);
  ASSERT_TRUE(serveUntil([&] { return editor->string() == "from another program"; })) << editor->string();

  // Two words selected with Ctrl-Shift-Left, copied with Ctrl-C; another program pastes them, and finds
  // them as the primary selection too.
  pressKey(XK_End);
  live_inline_test::pressCombination({"Control_L", "Shift_L"}, "Left");
  live_inline_test::pressCombination({"Control_L", "Shift_L"}, "Left");
  ASSERT_TRUE(serveUntil([&] { return editor->editing().text().selectedText() == "another program"; }));
  pressKey(XK_c, HeldKey::control);
  serveOnce();
  FixtureProgram reader({QUILLO_FIXTURE_CLIPBOARD_TOOL, "get"});
  EXPECT_TRUE(serveUntil([&] { return reader.output().find("text:another program\n") != std::string::npos; }))
      << reader.output();
  FixtureProgram primaryReader({QUILLO_FIXTURE_CLIPBOARD_TOOL, "get-primary"});
  EXPECT_TRUE(serveUntil([&] {
    return primaryReader.output().find("text:another program\n") != std::string::npos;
  })) << primaryReader.output();
}

TEST_F(LiveTextEditing, ADeadKeyAndALetterComposeAnAccentedLetter) {
  openMainWindow();
  // The person's keyboard has a dead acute accent on a key of its own.
  testsupport::live::XPerson person;
  ASSERT_TRUE(person.isConnected());
  Display* display = person.display();
  int lowest = 0, highest = 0;
  XDisplayKeycodes(display, &lowest, &highest);
  int perCode = 0;
  KeySym* mapping =
      XGetKeyboardMapping(display, static_cast<KeyCode>(lowest), highest - lowest + 1, &perCode);
  KeyCode spare = 0;
  for (int code = highest; code >= lowest && spare == 0; --code) {
    bool isUnused = true;
    for (int i = 0; i < perCode; ++i)
      isUnused = isUnused && mapping[(code - lowest) * perCode + i] == NoSymbol;
    if (isUnused) spare = static_cast<KeyCode>(code);
  }
  XFree(mapping);
  ASSERT_NE(spare, 0);
  KeySym deadAcute = XK_dead_acute;
  XChangeKeyboardMapping(display, spare, 1, &deadAcute, 1);
  XSync(display, False);
  ASSERT_TRUE(serveUntil([&] {
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    const bool isKnown = gdk_keymap_get_entries_for_keyval(
        gdk_keymap_get_for_display(gdk_display_get_default()), GDK_KEY_dead_acute, &keys, &count);
    g_free(keys);
    return isKnown && count > 0;
  }));

  XTestFakeKeyEvent(display, spare, True, CurrentTime);
  XTestFakeKeyEvent(display, spare, False, CurrentTime);
  XSync(display, False);
  // The accent waits, shown at the caret, for the letter it goes on.
  EXPECT_TRUE(serveUntil([&] { return editor->hasMarkedText(); }));
  EXPECT_EQ(editor->string(), "");
  pressKey(XK_e);
  EXPECT_TRUE(serveUntil([&] { return editor->string() == "\xc3\xa9"; })) << editor->string();
  EXPECT_FALSE(editor->hasMarkedText());

  KeySym nothing = NoSymbol;
  XChangeKeyboardMapping(display, spare, 1, &nothing, 1);
  XSync(display, False);
}

TEST_F(LiveTextEditing, ALongSentenceWrapsOntoASecondLineThatTheInputShows) {
  openMainWindow();
  const std::string sentence =
      "A sentence long enough to reach the end of the input, so that its last words go on onto a second line "
      "below the first.";
  ASSERT_TRUE(typeInto(sentence, [&] { return editor->string(); }));
  ASSERT_TRUE(serveUntil([&] { return editor->editing().layout()->lines().size() == 2; }));
  // The input is as high as its two lines: both show, nothing is cut off or scrolled away.
  auto scroll = std::dynamic_pointer_cast<appkit::ScrollView>(editor->superview()->superview());
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->frame().height(), editor->editing().layout()->size().height);
  EXPECT_EQ(scroll->contentView()->bounds().minY(), 0);
  serveOnce();
  ASSERT_TRUE(testsupport::live::drawAgainAndWait(*shown));
  EXPECT_EQ(testsupport::live::differingPixels(*shown), 0);
}

TEST_F(LiveTextEditing, TheEndpointFieldsTextIsReplacedByCtrlAAndTyping) {
  openMainWindow();
  pressKey(XK_comma, HeldKey::control);
  std::shared_ptr<appkit::StyledWindow> settings;
  desktop::x11::GtkWindowPresenter* settingsShown = nullptr;
  ASSERT_TRUE(serveUntil([&] {
    settings = applicationWindowTitled("Quillo Settings");
    settingsShown = settings ? presenterOf(*settings) : nullptr;
    return settingsShown && gtk_widget_get_mapped(settingsShown->widget()) && settings->isKeyWindow();
  }));
  ASSERT_TRUE(testsupport::live::drawAgainAndWait(*settingsShown));
  auto hosting = std::dynamic_pointer_cast<ui::HostingView>(settings->contentView());
  ASSERT_NE(hosting, nullptr);
  ui::testing::Inspector panes(hosting);
  auto frameOf = [&](const ui::testing::ViewQuery& query) {
    return hosting->convertRectToView(*hosting->frame(panes.find(query).node()), nullptr);
  };
  const auto tab = frameOf(q::text("Advanced"));
  clickIn(*settingsShown, {tab.midX(), tab.midY()});
  ASSERT_TRUE(serveUntil([&] {
    panes.settle();
    return panes.exists(q::textField("Custom Azure Endpoint:"));
  }));
  const auto field = frameOf(q::textField("Custom Azure Endpoint:"));
  clickIn(*settingsShown, {field.midX(), field.midY()});
  ASSERT_TRUE(serveUntil(
      [&] { return dynamic_cast<appkit::TextField*>(appkit::firstResponder(*settings).get()) != nullptr; }));
  auto endpoint = std::static_pointer_cast<appkit::TextField>(appkit::firstResponder(*settings));
  pressKey(XK_a, HeldKey::control);
  ASSERT_TRUE(
      serveUntil([&] { return endpoint->editing().text().selectedText() == endpoint->stringValue(); }));
  ASSERT_TRUE(typeInto("https://example.test/new", [&] { return endpoint->stringValue(); }));
  EXPECT_EQ(Defaults::get(Quillo::Keys::azureKey()), "https://example.test/new");
}

// The application's main window on the screen with the keyboard, a screen reader on the accessibility
// bus, and the person's clicks on the views of the application's windows where they are drawn.
class LiveMainWindow : public LiveMainWindowShown {
 protected:
  void SetUp() override {
    LiveMainWindowShown::SetUp();
    if (IsSkipped()) return;
    // The accessibility bus is connected to before the application starts, as a screen reader is there
    // before it (the connection's thread is there before the application loads its modules).
    if (!testsupport::live::busConnection())
      testsupport::live::busConnection() = desktop::atspi::AtspiBus::connect();
  }
  // The platform view drawing the first view of the main window that matches: the control it is part of
  // (a button's image: the button).
  std::shared_ptr<appkit::View> drawnView(const ui::testing::ViewQuery& query) const {
    ui::testing::Inspector content(hosting);
    std::optional<ui::testing::ViewRef> view = content.find(query);
    std::shared_ptr<appkit::View> drawn;
    for (; view && !drawn; view = view->parent()) drawn = hosting->platformView(view->node());
    return drawn;
  }
  // Clicks a point of a view of a shown window (from the view's top-left corner) once the window is on top
  // there.
  void clickOnView(const desktop::x11::GtkWindowPresenter& in, const appkit::View& view,
                   foundation::Point at) {
    const auto frame = view.convertRectToView(view.bounds(), nullptr);
    clickIn(in, {frame.minX() + at.x, frame.minY() + at.y});
  }
  void clickOnView(const desktop::x11::GtkWindowPresenter& in, const appkit::View& view) {
    clickOnView(in, view, {view.bounds().width() / 2, view.bounds().height() / 2});
  }
  // Whether the application's window with this title is on the display.
  bool isOnScreen(const std::string& title) const {
    const auto titled = applicationWindowTitled(title);
    auto* titledShown = titled ? presenterOf(*titled) : nullptr;
    return titledShown && gtk_widget_get_mapped(titledShown->widget());
  }
  // Whether the settings file holds this value of `showNative`.
  static bool storesShowNative(bool value) {
    const auto stored = storedInSettingsFile(Quillo::Keys::showNative().name());
    return stored && stored->boolValue() && *stored->boolValue() == value;
  }
};

TEST_F(LiveMainWindow, CtrlTwoThenCtrlOneFlipTheChatToTheWebPageAndBackToTheNativeChat) {
  ASSERT_NO_FATAL_FAILURE(openMainWindow());
  ui::testing::Inspector content(hosting);
  ASSERT_TRUE(content.exists(q::type<Quillo::MainChat>()));

  pressKey(XK_2, HeldKey::control);
  EXPECT_TRUE(serveUntil([&] {
    content.settle();
    return storesShowNative(false) && content.exists(q::type<Quillo::MainChatView>());
  })) << content.dump();
  pressKey(XK_1, HeldKey::control);
  EXPECT_TRUE(serveUntil([&] {
    content.settle();
    return storesShowNative(true) && content.exists(q::type<Quillo::MainChat>());
  })) << content.dump();
}

TEST_F(LiveMainWindow, ItsModeSegmentsSwitchTheChatAndItsSettingsButtonOpensTheSettingsWindow) {
  ASSERT_NO_FATAL_FAILURE(openMainWindow());
  const auto mode = drawnView(q::picker("Mode"));
  ASSERT_NE(mode, nullptr);
  // "Native" is the first half of the picker, "Web" the second.
  const double width = mode->bounds().width(), middle = mode->bounds().height() / 2;
  clickOnView(*shown, *mode, {width * 3 / 4, middle});
  EXPECT_TRUE(serveUntil([] { return storesShowNative(false); }));
  clickOnView(*shown, *mode, {width / 4, middle});
  EXPECT_TRUE(serveUntil([] { return storesShowNative(true); }));

  const auto settingsButton = drawnView(apptest::symbol("gearshape.fill"));
  ASSERT_NE(settingsButton, nullptr);
  clickOnView(*shown, *settingsButton);
  EXPECT_TRUE(serveUntil([&] { return isOnScreen("Quillo Settings"); }));
}

TEST_F(LiveMainWindow, ItsMenuButtonOpensTheApplicationMenuWhoseRoadmapCommandOpensTheRoadmapWindow) {
  ASSERT_NO_FATAL_FAILURE(openMainWindow());
  const auto menuButton = drawnView(q::type("Menu"));
  ASSERT_NE(menuButton, nullptr);
  clickOnView(*shown, *menuButton);
  // Open, the menu's items are read on the accessibility bus as a screen reader reads them.
  std::shared_ptr<appkit::MenuWindow> menu;
  desktop::x11::GtkWindowPresenter* menuShown = nullptr;
  ASSERT_NO_FATAL_FAILURE(testsupport::live::waitForOpenMenu(*live, menu, menuShown));
  const auto title = menu->title();
  const auto items = testsupport::live::shownWindowTree(title);
  ASSERT_FALSE(items.empty());
  for (const char* name : {"About Quillo", "Check for Updates…", "Roadmap...", "Settings…", "Quit Quillo"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(testsupport::live::find(items, ATSPI_ROLE_MENU_ITEM, name), nullptr)
        << testsupport::live::describe(items);
  }
  EXPECT_EQ(testsupport::live::find(items, ATSPI_ROLE_MENU_ITEM, "Show Native"), nullptr);
  testsupport::live::chooseFromOpenMenu(*live, "Roadmap...");
  EXPECT_TRUE(serveUntil([&] { return isOnScreen("Quillo Roadmap"); }));
}

// The first widget inside a GTK container (internal children too) that is on the screen and `matches`.
GtkWidget* mappedWidgetIn(GtkWidget* widget, const std::function<bool(GtkWidget*)>& matches) {
  if (widget == nullptr || !gtk_widget_get_mapped(widget)) return nullptr;
  if (matches(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  struct Search {
    const std::function<bool(GtkWidget*)>* matches;
    GtkWidget* found;
  } search{&matches, nullptr};
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) {
        auto& search = *static_cast<Search*>(data);
        if (search.found == nullptr) search.found = mappedWidgetIn(child, *search.matches);
      },
      &search);
  return search.found;
}

// Clicks the middle of a GTK widget on the screen.
void clickOnWidget(GtkWidget* widget) {
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(widget)), &x, &y);
  int inToplevelX = 0, inToplevelY = 0;
  gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), allocation.width / 2,
                                   allocation.height / 2, &inToplevelX, &inToplevelY);
  testsupport::live::clickAt(x + inToplevelX, y + inToplevelY);
}

TEST_F(LiveMainWindow, TheBubbleColourIsPickedInTheColourWellsChooserAndStoredInTheSettingsFile) {
  apptest::LaunchedApplication launched;
  WindowOnScreen settings;
  ASSERT_NO_FATAL_FAILURE(showSettingsWindow(launched, *live, settings));
  ui::testing::Inspector content(settings.hosting);
  const auto well = settings.hosting->platformView(content.find(q::type("ColorPicker")).node());
  ASSERT_NE(well, nullptr);
  clickOnView(*settings.shown, *well);

  // The chooser opens on its editor; the person writes the colour's name into its field and selects it.
  GtkWidget* chooser = nullptr;
  ASSERT_TRUE(serveUntil([&] {
    chooser = live->colorChooser().dialog();
    return chooser != nullptr && gtk_widget_get_mapped(chooser);
  }));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(chooser)), "Colors");
  GtkWidget* field = nullptr;
  ASSERT_TRUE(serveUntil([&] {
    field = mappedWidgetIn(chooser, [](GtkWidget* widget) { return GTK_IS_ENTRY(widget); });
    return field != nullptr;
  }));
  // The person waits for the dialog to come up in front with the keyboard (the window manager places it
  // first), clicks into its field, selects what it holds and writes over it; should the dialog write its
  // own colour back into the field meanwhile, they see it and write once more.
  ASSERT_TRUE(serveUntil([&] { return gtk_window_is_active(GTK_WINDOW(chooser)); }));
  clickOnWidget(field);
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_has_focus(field); }));
  const auto written = [&] { return std::string(gtk_entry_get_text(GTK_ENTRY(field))) == "red"; };
  for (int attempt = 0; attempt < 3 && !written(); ++attempt) {
    pressKey(XK_a, HeldKey::control);
    serveUntil([&] {
      int start = 0, end = 0;
      return gtk_editable_get_selection_bounds(GTK_EDITABLE(field), &start, &end) && start == 0 &&
             end == gtk_entry_get_text_length(GTK_ENTRY(field));
    });
    for (unsigned long key : {XK_r, XK_e, XK_d}) pressKey(key);
    serveUntil(written, std::chrono::seconds(2));
  }
  ASSERT_TRUE(written()) << gtk_entry_get_text(GTK_ENTRY(field));
  pressKey(XK_Return);
  GtkWidget* select = gtk_dialog_get_widget_for_response(GTK_DIALOG(chooser), GTK_RESPONSE_OK);
  ASSERT_NE(select, nullptr);
  ASSERT_TRUE(serveUntil([&] { return gtk_widget_get_mapped(select); }));
  clickOnWidget(select);

  EXPECT_TRUE(serveUntil([] { return !appkit::ColorPanel::shared()->isVisible(); }));
  EXPECT_TRUE(serveUntil([] {
    return storedInSettingsFile(Quillo::Keys::userChatColor().name()).has_value() &&
           Defaults::get(Quillo::Keys::userChatColor()) == ui::Color(1, 0, 0, 1);
  }));
}

}  // namespace
