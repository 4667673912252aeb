// The main window and what happens when it is shown, the settings window, the application menu's
// commands and the roadmap window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quillo/app/corvane.h"
#include "Quillo/app/main_window_rules.h"
#include "Quillo/app/roadmap_window.h"
#include "Quillo/app/status_bar_delegate.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/chat_views/main_chat.h"
#include "Quillo/config/update_notices.h"
#include "Quillo/settings_panes/settings_view.h"
#include "Quillo/sidebar/overlay_view.h"
#include "Quillo/web_chat/main_chat_view.h"
#include "Roadmap/remote_hosts.h"
#include "Roadmap/roadmap_feature_view.h"
#include "platform/appkit/application_menu.h"
#include "platform/appkit/menu_window.h"
#include "platform/foundation/log.h"
#include "platform/ui/app_storage.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/toolbar.h"
#include "settings_store/key.h"
#include "tests/Quillo/app/app_world.h"

namespace apptest {
namespace {
namespace QUILLO_UNITY_ID {

namespace q = ui::testing;
using appkit::StyledWindow;

using MainWindow = AppTest;
using Roadmap = AppTest;

// Makes a plain titled, closable window outside the application's scenes and brings it forward.
// Tests use it to check that rules leave windows with other titles alone.
std::shared_ptr<StyledWindow> titled(const std::string& title) {
  using Mask = StyledWindow::StyleMask;
  auto window =
      std::make_shared<StyledWindow>(foundation::Rect(100, 100, 300, 200), Mask::titled | Mask::closable,
                                     StyledWindow::BackingStoreType::buffered, false);
  window->setTitle(title);
  window->orderFront();
  return window;
}

// With no mode stored, launch shows one visible "Quillo" window hosting the container and the web
// chat.
TEST_F(MainWindow, OpensAtLaunchTitledQuilloWithTheWebChatAndItsToolbar) {
  LaunchedApplication launched;
  auto main = windowTitled("Quillo");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(windowsTitled("Quillo"), 1u);
  EXPECT_TRUE(main->isVisible());
  auto content = inspect(main);
  EXPECT_TRUE(content->exists(q::type<Quillo::ContainerView>()));
  EXPECT_TRUE(content->exists(q::type<Quillo::MainChatView>()));
  auto* toolbar = content->find(q::type<Quillo::ContainerView>()).modifier<ui::ToolbarModifier>();
  ASSERT_NE(toolbar, nullptr);
  // The description lists one placement per toolbar item, so adding, removing or moving an item
  // changes this string.
  EXPECT_EQ(toolbar->describe(), "toolbar(automatic, primaryAction, automatic, automatic)");
  auto mode = content->find(q::picker("Mode"));
  EXPECT_EQ(mode.primitive<ui::detail::PickerSpec>()->optionTitles,
            (std::vector<std::string>{"Native", "Web"}));
  // The segmented style is read from the picker's environment, not from the picker itself.
  EXPECT_EQ(mode.environment().get<ui::PickerStyleKey>(), ui::PickerStyle::segmented);
  EXPECT_TRUE(content->exists(symbol("gearshape.fill")));
  // With the served config's latestVersion of 1, no Update Now button is shown.
  EXPECT_FALSE(content->exists(q::button("Update Now")));
}

// Command-1 selects the native chat (MainChat) and Command-2 the web chat (MainChatView). Both
// windows follow the showNative setting, so a change made in either window shows in the other
// after a settle.
TEST_F(MainWindow, CommandOneAndTwoAndTheModePickersSwitchBothWindowsAtOnce) {
  LaunchedApplication launched;
  auto main = inspect(windowTitled("Quillo"));
  // The popover exists only after the status item is clicked, so the click must come before
  // inspectPopover.
  clickStatusItem();
  auto popover = inspectPopover(*launched.delegate());
  EXPECT_TRUE(main->pressKey("1", ui::EventModifiers::command));
  settle();
  EXPECT_TRUE(main->exists(q::type<Quillo::MainChat>()));
  EXPECT_TRUE(popover->exists(q::type<Quillo::MainChat>()));
  EXPECT_TRUE(popover->pressKey("2", ui::EventModifiers::command));
  settle();
  EXPECT_TRUE(main->exists(q::type<Quillo::MainChatView>()));
  EXPECT_FALSE(popover->exists(q::type<Quillo::MainChat>()));
  main->select(main->find(q::picker("Mode")), "Native");
  settle();
  EXPECT_TRUE(popover->exists(q::type<Quillo::MainChat>()));
  popover->select(popover->find(q::picker("Mode")), "Web");
  settle();
  EXPECT_TRUE(main->exists(q::type<Quillo::MainChatView>()));
  EXPECT_FALSE(Defaults::get(Quillo::Keys::showNative()));
}

// The conversation both windows show, with one exchange in the client's history.
void holdAConversation(const Quillo::StatusBarDelegate& delegate) {
  // Both the shown conversation and the API client's history are filled, because the Clear test
  // checks that each of them is emptied.
  auto conversation = delegate.state->mainConversations.get();
  conversation.messages = {Quillo::Message(Quillo::Role::user, "Hi"),
                           Quillo::Message(Quillo::Role::assistant, "Hello")};
  delegate.state->mainConversations.set(conversation);
  delegate.state->api.get()->setHistoryList(conversation.messages);
}

TEST_F(MainWindow, ItsToolbarHoldsTheModePickerAndSettingsButtonAndTheNativeChatsItemsAboveTheContent) {
  LaunchedApplication launched;
  auto main = inspect(windowTitled("Quillo"));
  // Frames are in window coordinates, with y growing downward and the toolbar band running from 0
  // to toolbarHeight. A view is therefore in the toolbar when its bottom edge is at or above that
  // height.
  auto inToolbar = [&](const q::ViewRef& view) { return main->frame(view).maxY() <= ui::toolbarHeight; };
  EXPECT_TRUE(inToolbar(main->find(q::picker("Mode"))));
  EXPECT_TRUE(inToolbar(main->find(symbol("gearshape.fill"))));
  EXPECT_GE(main->frame(main->find(q::type<Quillo::ContainerView>())).minY(), ui::toolbarHeight);
  // The web chat contributes no items.
  EXPECT_FALSE(main->exists(symbol("doc.on.doc.fill")));
  EXPECT_FALSE(main->exists(q::button("Clear")));

  main->select(main->find(q::picker("Mode")), "Native");
  // Selecting Native writes showNative at once, with no settle needed.
  EXPECT_TRUE(Defaults::get(Quillo::Keys::showNative()));
  ASSERT_TRUE(main->exists(q::type<Quillo::MainChat>()));
  EXPECT_TRUE(inToolbar(main->find(symbol("doc.on.doc.fill"))));
  EXPECT_FALSE(main->exists(q::button("Clear")));  // nothing to clear yet
  holdAConversation(*launched.delegate());
  main->settle();
  // Clear appears only after a conversation is held and the inspector has settled.
  auto clear = main->find(q::button("Clear"));
  EXPECT_TRUE(inToolbar(clear));
  main->tap(clear);
  const auto cleared = launched.delegate()->state->mainConversations.get();
  EXPECT_TRUE(cleared.messages.empty());
  // Clearing empties the messages and the client's history and also resets the title.
  EXPECT_EQ(cleared.title, "ChatGPT");
  EXPECT_TRUE(launched.delegate()->state->api.get()->historyList().empty());
}

// The button whose label shows the system symbol `name`.
q::ViewQuery buttonShowing(const std::string& name) {
  // Walks the button's subtree depth-first with an explicit stack, so the symbol may sit at any
  // depth inside the label. The symbol query is built once and captured.
  return q::ViewQuery("the button showing " + name, [shown = symbol(name)](const ui::detail::Node& node) {
    if (!node.primitiveAs<ui::detail::ButtonSpec>()) return false;
    std::vector<const ui::detail::Node*> inside{&node};
    while (!inside.empty()) {
      const auto* each = inside.back();
      inside.pop_back();
      if (shown.matches(*each)) return true;
      for (const auto& child : each->children()) inside.push_back(child.get());
    }
    return false;
  });
}

// Ctrl-Tab moves the keyboard focus from control to control as the window reads where they are drawn: a
// row from the left, rows from the top, the controls of a tab after its bar.
TEST_F(MainWindow, CtrlTabGoesThroughEachWindowsControlsInReadingOrder) {
  struct Case {
    const char* window;
    std::vector<q::ViewQuery> order;
  };
  // Each order begins at the control focus should reach first and then lists every following stop,
  // so a missing or extra control between two stops fails that step's check.
  const Case cases[] = {
      {"main window's toolbar",
       {q::picker("Mode"), buttonShowing("gearshape.fill"), q::type("Menu"), buttonShowing("doc.on.doc.fill"),
        q::button("Clear")}},
      {"General settings",
       {q::type("TabView"), q::toggle("Show Tokens per message"),
        q::toggle("Play sound when reply arrives in background"), q::toggle("Show Markdown & Code Syntax"),
        q::picker("Text Size"), q::toggle("Always On Top"), q::textField("OpenAI API Key:"),
        q::button("Test API Key"), q::picker("API Model:"), q::toggle("Show Full App & Task Bar Icon"),
        q::type("ColorPicker"), q::button("Reset color")}},
      {"popover's header",
       {q::picker("Mode"), buttonShowing("doc.on.doc.fill"), q::button("Clear"),
        buttonShowing("gearshape.fill"), buttonShowing("xmark.circle.fill")}},
  };
  // The native chat is shown so that its copy and Clear items join the main window's order.
  // holdAConversation is what makes Clear appear.
  Defaults::set(Quillo::Keys::showNative(), true);
  LaunchedApplication launched;
  holdAConversation(*launched.delegate());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    const std::string name = c.window;
    // Each window opened as a person opens it and brought forward, the key window while its keys are
    // pressed.
    std::unique_ptr<q::Inspector> window;
    // The popover is opened through the status item. The other two windows are found by title and
    // made key, so that key presses go to them.
    if (name == "popover's header") {
      clickStatusItem();
      window = inspectPopover(*launched.delegate());
    } else {
      // Only the settings case sends the show-settings action, because the main window already
      // exists from launch.
      if (name == "General settings") appkit::Application::shared().sendAction(ui::kShowSettingsWindowAction);
      settle();
      const auto styled = windowTitled(name == "General settings" ? "Quillo Settings" : "Quillo");
      ASSERT_NE(styled, nullptr);
      styled->makeKeyWindow();
      window = inspect(styled);
    }
    window->settle();
    const auto controlTab = [&] { window->pressKey("tab", ui::EventModifiers::command); };
    // Where focus starts is not fixed, so keys are pressed until the first control has focus, at
    // most 40 times. The ASSERT then ends the case if that control was never reached.
    for (int presses = 0; presses < 40 && !window->hasFocus(c.order.front()); ++presses) controlTab();
    ASSERT_TRUE(window->hasFocus(c.order.front()));
    for (std::size_t i = 1; i < c.order.size(); ++i) {
      controlTab();
      EXPECT_TRUE(window->hasFocus(c.order[i])) << c.order[i].description();
    }
  }
}

TEST_F(MainWindow, TheColourPickedThroughTheSettingsWindowsColourWellColoursTheUsersBubblesDrawnAfter) {
  Defaults::set(Quillo::Keys::showNative(), true);
  LaunchedApplication launched;
  holdAConversation(*launched.delegate());
  auto main = inspect(windowTitled("Quillo"));
  auto bubbleColour = [&] {
    main->settle();
    // The bubble's colour is the background ColorSpec of its text. A default Color is returned
    // when there is none, so the comparison fails instead of dereferencing null.
    auto* color = main->find(q::text("Hi")).background()->primitive<ui::detail::ColorSpec>();
    return color ? color->color : ui::Color();
  };
  // Teal is the users' bubble colour before any colour has been picked.
  EXPECT_EQ(bubbleColour(), ui::Color::teal());

  main->tap(symbol("gearshape.fill"));
  auto settings = inspect(windowTitled("Quillo Settings"));
  // The well follows the row's label; the click goes to the well itself.
  const auto well = settings->platformView(settings->find(q::type("ColorPicker")));
  ASSERT_NE(well, nullptr);
  // Converting to a null view gives the well's frame in window coordinates, which is where click
  // takes its point.
  const auto wellFrame = well->convertRectToView(well->bounds(), nullptr);
  settings->click(ui::Point{wellFrame.midX(), wellFrame.midY()});
  ASSERT_TRUE(desktop.colorChooser().isShown());
  EXPECT_TRUE(desktop.colorChooser().pick({1, 0.5, 0, 1}));
  settle();
  // The picked colour is stored under userChatColor as soon as the loop settles.
  EXPECT_EQ(Defaults::get(Quillo::Keys::userChatColor()), ui::Color(1, 0.5, 0, 1));
  // A bubble reads the colour when it is drawn anew, without watching it: the chat shown again has it.
  main->select(main->find(q::picker("Mode")), "Web");
  main->select(main->find(q::picker("Mode")), "Native");
  EXPECT_EQ(bubbleColour(), ui::Color(1, 0.5, 0, 1));
}

// Both chats are tried. A click at the window's centre must neither open settings nor clear
// anything, and a clear would show in the message count or in the history.
TEST_F(MainWindow, AClickInTheMiddleOfItsContentReachesOnlyTheContent) {
  for (bool showNative : {false, true}) {
    SCOPED_TRACE(showNative);
    Defaults::set(Quillo::Keys::showNative(), showNative);
    LaunchedApplication launched;
    holdAConversation(*launched.delegate());
    auto mainWindow = windowTitled("Quillo");
    auto main = inspect(mainWindow);
    const auto size = mainWindow->frame().size;
    main->click(foundation::Point{size.width / 2, size.height / 2});
    // A full second passes, so that any delayed reaction to the click would already have happened.
    advanceSeconds(1);
    EXPECT_EQ(windowTitled("Quillo Settings"), nullptr);
    EXPECT_EQ(launched.delegate()->state->mainConversations.get().messages.size(), 2u);
    EXPECT_EQ(launched.delegate()->state->api.get()->historyList().size(), 2u);
  }
}

// With showNormalApp false, the application is an accessory right after launch. The main window is
// still visible at 0.4 s and closed by 0.5 s, while the settings window opened in between stays
// open.
TEST_F(MainWindow, MenuBarOnlyMakesTheApplicationAnAccessoryAtOnceAndClosesTheMainWindowHalfASecondLater) {
  Defaults::set(Quillo::Keys::showNormalApp(), false);
  LaunchedApplication launched;
  auto& application = appkit::Application::shared();
  EXPECT_EQ(application.activationPolicy(), appkit::ActivationPolicy::accessory);
  application.sendAction(ui::kShowSettingsWindowAction);
  auto main = windowTitled("Quillo");
  ASSERT_NE(main, nullptr);
  advanceSeconds(0.4);
  EXPECT_TRUE(main->isVisible());
  advanceSeconds(0.1);
  EXPECT_TRUE(main->isClosed());
  EXPECT_EQ(windowTitled("Quillo"), nullptr);
  auto settings = windowTitled("Quillo Settings");
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(settings->isVisible());
}

TEST_F(MainWindow, ARegularApplicationKeepsItsMainWindow) {
  LaunchedApplication launched;
  EXPECT_EQ(appkit::Application::shared().activationPolicy(), appkit::ActivationPolicy::regular);
  advanceSeconds(1);
  EXPECT_TRUE(windowTitled("Quillo")->isVisible());
}

TEST_F(MainWindow, FloatOnTopGivesItsLevelToExactlyTheMainAndSettingsWindows) {
  for (bool floatOnTop : {true, false}) {
    SCOPED_TRACE(floatOnTop);
    // The setting is written through AppStorage under "floatOnTop", the key the level rule reads.
    ui::AppStorage<bool>("floatOnTop", false).set(floatOnTop);
    LaunchedApplication launched;
    appkit::Application::shared().sendAction(ui::kShowSettingsWindowAction);
    std::vector<std::shared_ptr<StyledWindow>> others;
    // These titles differ from the two matched ones only by an extra word, letter case or a
    // trailing space. Each starts at level 7, which checks that the rule matches titles exactly.
    for (const char* title : {"Quillo Global", "Quillo Sidebar", "Quillo Roadmap", "quillo", "Quillo "}) {
      others.push_back(titled(title));
      others.back()->setLevel(7);
    }
    windowTitled("Quillo")->setLevel(floatOnTop ? 0 : 3);  // the rule sets the level either way
    // The rule has applied the level by half a second. The expected level is 3 when floating and 0
    // otherwise.
    advanceSeconds(0.5);
    const int expected = floatOnTop ? 3 : 0;
    EXPECT_EQ(windowTitled("Quillo")->level(), expected);
    EXPECT_EQ(windowTitled("Quillo Settings")->level(), expected);
    for (const auto& other : others) EXPECT_EQ(other->level(), 7) << other->title();
  }
}

TEST_F(MainWindow, EveryTimeAWindowBecomesMainItIsPrinted) {
  // Capture starts before launch, so the line printed for the sidebar window at start-up is
  // counted.
  foundation::LogCapture log;
  LaunchedApplication launched;
  appkit::Application::shared().sendAction(ui::kShowSettingsWindowAction);
  windowTitled("Quillo")->makeKeyAndOrderFront();
  std::size_t printed = 0;
  for (const auto& line : log.lines()) printed += line == "window became main";
  EXPECT_EQ(printed, 3u);  // the sidebar window at start-up, the settings window, then the main window again
}

TEST_F(MainWindow, ReopenBringsOnlyTheMainWindowForwardOrSaysThatNoneIsVisible) {
  LaunchedApplication launched;
  auto main = windowTitled("Quillo");
  auto other = titled("Quillo Roadmap");
  other->makeKeyAndOrderFront();
  auto& application = appkit::Application::shared();
  auto& delegate = *launched.delegate();
  // With windows visible, reopen returns true and makes the main window key, even though another
  // window was key.
  EXPECT_TRUE(delegate.applicationShouldHandleReopen(application, true));
  EXPECT_TRUE(main->isKeyWindow());

  foundation::LogCapture log;
  main->close();
  other->close();
  // With no window visible, reopen still returns true and logs exactly one line, but opens no
  // window itself.
  EXPECT_TRUE(delegate.applicationShouldHandleReopen(application, false));
  EXPECT_EQ(log.lines(), std::vector<std::string>{"has no visible windows"});
  EXPECT_EQ(windowTitled("Quillo"), nullptr);
  // The application's own handling then opens a new main window.
  application.reopen();
  ASSERT_NE(windowTitled("Quillo"), nullptr);
  EXPECT_TRUE(windowTitled("Quillo")->isVisible());
}

TEST_F(MainWindow, TheSettingsButtonOpensTheSettingsWindowWithTheState) {
  LaunchedApplication launched;
  inspect(windowTitled("Quillo"))->tap(symbol("gearshape.fill"));
  auto settings = windowTitled("Quillo Settings");
  ASSERT_NE(settings, nullptr);
  auto view = inspect(settings)->find(q::type<Quillo::SettingsView>());
  // The settings view receives the delegate's own AppState object through its environment.
  EXPECT_EQ(view.environment().object<Quillo::AppState>(), launched.delegate()->state);
  inspect(windowTitled("Quillo"))->tap(symbol("gearshape.fill"));
  // A second tap reuses the open settings window instead of opening another.
  EXPECT_EQ(windowsTitled("Quillo Settings"), 1u);
}

// The titles of the open menu's items, a separator as "-".
std::vector<std::string> openMenuTitles() {
  std::vector<std::string> titles;
  auto menu = appkit::MenuWindow::current();
  // Returns an empty list when no menu window is open.
  if (!menu) return titles;
  for (const auto& item : menu->menu()->items())
    titles.push_back(item->isSeparatorItem() ? "-" : item->title());
  return titles;
}

TEST_F(MainWindow, TheMenuButtonAtTheEndOfItsToolbarOpensTheApplicationMenuWithoutTheHiddenButtons) {
  LaunchedApplication launched;
  auto main = inspect(windowTitled("Quillo"));
  // The menu button is found by its accessibility label. It must lie in the toolbar band, to the
  // right of the settings button.
  const auto button = main->find(q::accessibilityLabel("Main Menu"));
  const auto buttonFrame = main->frame(button);
  EXPECT_LE(buttonFrame.maxY(), ui::toolbarHeight);
  EXPECT_GT(buttonFrame.minX(), main->frame(main->find(symbol("gearshape.fill"))).maxX());
  EXPECT_TRUE(main->exists(symbol("line.3.horizontal")));

  main->tap(button);
  // These are the application menu's items. The buttons bound to Command-1 and Command-2 are
  // absent from the list.
  EXPECT_EQ(openMenuTitles(),
            (std::vector<std::string>{"About Quillo", "Check for Updates…", "Roadmap...", "-", "Settings…",
                                      "-", "Hide Quillo", "-", "Quit Quillo", "-", "Close", "-",
                                      "Toggle Sidebar", "-", "Minimize"}));
  // The hidden buttons stay hidden; their keys still switch the chat.
  main->pressKey("escape");
  // Escape closes the menu window before the key checks.
  EXPECT_EQ(appkit::MenuWindow::current(), nullptr);
  EXPECT_TRUE(main->pressKey("1", ui::EventModifiers::command));
  EXPECT_TRUE(Defaults::get(Quillo::Keys::showNative()));
  EXPECT_TRUE(main->pressKey("2", ui::EventModifiers::command));
  EXPECT_FALSE(Defaults::get(Quillo::Keys::showNative()));
}

TEST_F(MainWindow, TheApplicationMenuOpenedFromItsButtonIsChosenFromWithThePointerOrTheKeys) {
  LaunchedApplication launched;
  auto main = inspect(windowTitled("Quillo"));
  // The button is the window's one pull-down menu.
  main->choose(main->find(q::type("Menu")), "Roadmap...");
  EXPECT_EQ(windowsTitled("Quillo Roadmap"), 1u);

  main = inspect(windowTitled("Quillo"));
  main->tap(main->find(q::accessibilityLabel("Main Menu")));
  ASSERT_NE(appkit::MenuWindow::current(), nullptr);
  // Four downs from the top reach Settings…: About, Check for Updates…, Roadmap..., and then
  // Settings… after the separator is skipped.
  for (const char* key : {"down", "down", "down", "down"}) main->pressKey(key);  // About … Settings…
  main->pressKey("return");
  EXPECT_EQ(appkit::MenuWindow::current(), nullptr);
  EXPECT_EQ(windowsTitled("Quillo Settings"), 1u);
}

TEST_F(MainWindow, AboutShowsTheBundlesNameVersionAndCopyrightAndToggleSidebarTogglesTheSidebar) {
  LaunchedApplication launched;
  int toggles = 0;
  // Counts toggle-sidebar notifications. The observer is removed at the end so that it does not
  // outlive the captured counter.
  auto observer = foundation::NotificationCenter::defaultCenter().addObserver(
      Quillo::kToggleSidebarNotification, nullptr, nullptr,
      [&](const foundation::Notification&) { ++toggles; });
  auto main = inspect(windowTitled("Quillo"));
  main->choose(main->find(q::type("Menu")), "About Quillo");
  ASSERT_EQ(windowsTitled("About Quillo"), 1u);
  auto about = inspect(windowTitled("About Quillo"));
  EXPECT_TRUE(about->exists(q::text("Quillo")));
  EXPECT_TRUE(about->exists(q::text("Version 1.0 (1)")));
  EXPECT_TRUE(about->exists(q::text("Copyright © 2026 The Quillo developers")));
  // Chosen again, the panel comes to the front; no second one opens.
  main = inspect(windowTitled("Quillo"));
  main->choose(main->find(q::type("Menu")), "About Quillo");
  EXPECT_EQ(windowsTitled("About Quillo"), 1u);

  main = inspect(windowTitled("Quillo"));
  main->choose(main->find(q::type("Menu")), "Toggle Sidebar");
  EXPECT_EQ(toggles, 1);
  main = inspect(windowTitled("Quillo"));
  // Control-Command-S posts the same notification as the menu item.
  EXPECT_TRUE(main->pressKey("s", ui::EventModifiers::control | ui::EventModifiers::command));
  EXPECT_EQ(toggles, 2);
  foundation::NotificationCenter::defaultCenter().removeObserver(observer);
}

TEST_F(MainWindow, CheckForUpdatesIsDisabledWhileNoCheckIsPossible) {
  LaunchedApplication launched;
  auto item = appkit::mainMenu()->itemWithTitle("Check for Updates…");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());  // the application's updater starts with it
  // Performing the item with a started updater opens exactly one URL.
  EXPECT_TRUE(item->performAction());
  ASSERT_EQ(desktop.openedURLs().size(), 1u);
  EXPECT_EQ(desktop.openedURLs()[0].absoluteString(), "https://quillo.app/download");

  // An updater that has not started yet cannot check: the command is greyed out until it can.
  updater::StandardUpdaterController idle(false, desktop.openedURLs()[0]);
  ui::ApplicationScenes scenes(
      {ui::WindowGroup([] {
         return ui::EmptyView();
       }).commands({ui::CommandGroup{ui::CommandGroupPlacement::appInfo, [&] {
                                       return ui::AnyView(Quillo::CheckForUpdatesView(
                                           std::make_shared<Quillo::CheckForUpdatesViewModel>(idle.updater()),
                                           idle.updater()));
                                     }}})});
  scenes.install();
  // With that updater idle, the item found in the main menu is disabled and its action returns
  // false. This lasts until startUpdater is called and the loop settles.
  EXPECT_FALSE(appkit::mainMenu()->itemWithTitle("Check for Updates…")->isEnabled());
  EXPECT_FALSE(appkit::mainMenu()->itemWithTitle("Check for Updates…")->performAction());
  idle.startUpdater();
  settle();
  EXPECT_TRUE(appkit::mainMenu()->itemWithTitle("Check for Updates…")->isEnabled());
}

TEST_F(Roadmap, TheMenuCommandOpensANewWindowListingTheFeedsFeaturesEachTime) {
  LaunchedApplication launched;
  auto item = appkit::mainMenu()->itemWithTitle("Roadmap...");
  ASSERT_NE(item, nullptr);
  item->performAction();
  item->performAction();
  // Each time the command is performed it opens a new Roadmap window, so two calls give two
  // windows.
  EXPECT_EQ(windowsTitled("Quillo Roadmap"), 2u);
  auto window = windowTitled("Quillo Roadmap");
  EXPECT_EQ(window->frame().size, (foundation::Size{600, 600}));
  auto roadmap = inspect(window);
  // The features come from the server's /roadmap.json, so the window is settled and polled until
  // two feature views exist. The dump is printed if that never happens.
  ASSERT_TRUE(runUntil([&] {
    roadmap->settle();
    return roadmap->findAll(q::type<::Roadmap::RoadmapFeatureView>()).size() == 2;
  })) << roadmap->dump();
  EXPECT_TRUE(roadmap->exists(q::text("Dark mode")));
  EXPECT_TRUE(roadmap->exists(q::text("Made with Roadmap")));
}

TEST_F(Roadmap, TheApplicationsConfigurationVotesUnderItsIdentifierAndNeitherSearchesNorShuffles) {
  const auto configuration = Quillo::makeRoadmapConfiguration();
  // The roadmap feed address is the loopback server's base URL followed by /roadmap.json.
  EXPECT_EQ(configuration.roadmapJSONURL().absoluteString(), remoteServices().baseURL() + "/roadmap.json");
  EXPECT_TRUE(configuration.allowVotes());
  EXPECT_FALSE(configuration.allowSearching());
  EXPECT_FALSE(configuration.shuffledOrder());
  const auto& style = configuration.style();
  EXPECT_EQ(style.radius, 10);
  EXPECT_EQ(style.titleFont, ui::Font::headline());
  EXPECT_EQ(style.numberFont, ui::Font::body().monospacedDigit());
  EXPECT_EQ(style.statusFont, ui::Font::caption().bold());
  EXPECT_EQ(style.cellColor, ui::Color::primary().opacity(0.08));
  EXPECT_EQ(style.selectedForegroundColor, ui::Color::white());
  EXPECT_EQ(style.tintColor, ui::Color::accentColor());
  // A finished status is tinted green, which agrees with the case-insensitive table below.
  EXPECT_EQ(style.statusTintColor("Finished"), ui::Color::green());
}

TEST_F(Roadmap, StatusColoursIgnoreLetterCase) {
  struct Case {
    const char* status;
    ui::Color color;
  };
  // Matching ignores letter case but not spaces. "planned " with a trailing space, the empty
  // string and unknown statuses all fall back to primary. Both "in progress" and "in development"
  // map to purple.
  const Case cases[] = {
      {"planned", ui::Color::teal()},
      {"Planned", ui::Color::teal()},
      {"researching", ui::Color::orange()},
      {"IN PROGRESS", ui::Color::purple()},
      {"In Development", ui::Color::purple()},
      {"investigating", ui::Color::red()},
      {"finished", ui::Color::green()},
      {"shipped", ui::Color::primary()},
      {"", ui::Color::primary()},
      {"planned ", ui::Color::primary()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(Quillo::roadmapStatusColor(c.status), c.color);
  }
}

}  // namespace QUILLO_UNITY_ID
}  // namespace
}  // namespace apptest
