/*
 * Tests how ApplicationScenes turns a list of scenes into windows and menu items. Installing a
 * window group opens its main window, a Settings scene opens one settings window on demand, and
 * command groups become application-menu items that follow their views' state. Each test runs on a
 * headless desktop scoped by the fixture, with time driven by the fixture's manual loop. After
 * each test the fixture resets the shared application, so windows and menus do not carry over.
 * Windows are found by title and inspected through the hosting view that is their content.
 */
#include "platform/ui/scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/appkit/application.h"
#include "platform/appkit/application_menu.h"
#include "platform/desktop/headless_desktop.h"
#include "platform/ui/application_scenes.h"
#include "platform/ui/hosting_controller.h"
#include "platform/ui/inspector.h"
#include "platform/ui/state.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/views.h"
#include "tests/support/manual_time_test.h"

namespace {

namespace q = ui::testing;

class Scenes : public testsupport::ManualTimeTest {
 protected:
  // Draining the loop after the reset runs any work the reset posted before the next test begins.
  void TearDown() override {
    appkit::Application::shared().resetForTesting();
    loop.runUntilIdle();
  }

  // The application's window with this title, or null.
  static std::shared_ptr<appkit::StyledWindow> windowTitled(const std::string& title) {
    // Returns the first match in the application's window list. The tests tell the main window,
    // "Quillo", from the settings window, "Quillo Settings", by title alone.
    for (const auto& window : appkit::Application::shared().windows()) {
      if (window->title() == title) return window;
    }
    return nullptr;
  }

  static std::unique_ptr<q::Inspector> inspect(const std::shared_ptr<appkit::StyledWindow>& window) {
    // Returns null when the content view is not a HostingView. Otherwise the inspector reads the
    // view tree through that hosting view.
    auto hosting = std::dynamic_pointer_cast<ui::HostingView>(window->contentView());
    if (!hosting) return nullptr;
    return std::make_unique<q::Inspector>(hosting);
  }

  desktop::HeadlessDesktop desktop;
  // The scope refers to the desktop member. Declaring it second means it is constructed after the
  // desktop and destroyed before it.
  desktop::HeadlessDesktop::Scope desktopScope{desktop};
};

// A command that is enabled only while its switch is on; the switch is another command.
class SwitchableCommands final : public ui::View {
 public:
  ui::AnyView body() const override {
    using namespace ui;
    // The State handle is copied into a local, so the Switch closure captures the handle rather
    // than this. The Roadmap button's disabled flag reads the same state, so switching enables it.
    auto isOn = isOn_;
    return Group(
        Button("Roadmap...", [] {}).disabled(!*isOn_), Divider(),
        Button("Switch", [isOn] { isOn.set(!*isOn); }).keyboardShortcut("r", EventModifiers::command));
  }

 private:
  ui::State<bool> isOn_{false};
};

// One window group with a settings link and two command groups, plus a Settings scene whose
// content is fixed at 300 by 200. The tests below depend on these titles and sizes.
std::vector<ui::Scene> sampleScenes() {
  using namespace ui;
  return {
      WindowGroup([] {
        return AnyView(VStack(Text::verbatim("Main content"), SettingsLink(Text::verbatim("Open settings"))));
      })
          .commands(
              {CommandGroup{CommandGroupPlacement::appInfo, [] { return AnyView(SwitchableCommands()); }},
               SidebarCommands()}),
      Settings([] { return AnyView(Text::verbatim("Settings content").frame(300, 200)); })};
}

TEST_F(Scenes, TheWindowGroupsFirstWindowOpensTitledWithTheApplicationsName) {
  ui::ApplicationScenes scenes(sampleScenes());
  scenes.install();
  auto main = windowTitled("Quillo");
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(main->isKeyWindow());
  EXPECT_TRUE(main->isMainWindow());
  // The main window takes a fixed content-size constant, unlike the settings window, which takes
  // its content's size.
  EXPECT_EQ(main->frame().size, ui::ApplicationScenes::kMainWindowContentSize);
  EXPECT_TRUE(inspect(main)->exists(q::text("Main content")));
  EXPECT_EQ(appkit::Application::shared().windows().size(), 1u);
}

TEST_F(Scenes, TheSettingsLinkOpensTheSettingsWindowOnceAndThenBringsItToTheFront) {
  ui::ApplicationScenes scenes(sampleScenes());
  scenes.install();
  auto main = windowTitled("Quillo");
  inspect(main)->tap(q::button("Open settings"));
  auto settings = windowTitled("Quillo Settings");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->frame().size, (foundation::Size{300, 200}));  // the content's own size
  EXPECT_TRUE(settings->isKeyWindow());
  EXPECT_TRUE(appkit::Application::shared().isActive());
  // Making the main window key first lets the second tap show that the existing settings window is
  // brought forward, with no second one opened.
  main->makeKeyAndOrderFront();
  inspect(main)->tap(q::button("Open settings"));
  EXPECT_EQ(windowTitled("Quillo Settings"), settings);
  EXPECT_TRUE(settings->isKeyWindow());
  // After closing, the action opens a different window object, so a closed settings window is not
  // reused.
  settings->close();
  EXPECT_TRUE(appkit::Application::shared().sendAction(ui::kShowSettingsWindowAction));
  auto reopened = windowTitled("Quillo Settings");
  ASSERT_NE(reopened, nullptr);
  EXPECT_NE(reopened, settings);
}

TEST_F(Scenes, ReopeningWithoutAVisibleWindowOpensANewMainWindow) {
  ui::ApplicationScenes scenes(sampleScenes());
  scenes.install();
  // With the main window still visible, reopen opens nothing. Only after that window is closed
  // does reopen make a new one.
  appkit::Application::shared().reopen();
  EXPECT_EQ(appkit::Application::shared().windows().size(), 1u);
  windowTitled("Quillo")->close();
  appkit::Application::shared().reopen();
  auto main = windowTitled("Quillo");
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->isVisible());
}

TEST_F(Scenes, ShowingTheMainWindowBringsItForwardOrOpensItAnewWhateverElseShows) {
  ui::ApplicationScenes scenes(sampleScenes());
  scenes.install();
  auto& application = appkit::Application::shared();
  auto main = windowTitled("Quillo");
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(application.sendAction(ui::kShowSettingsWindowAction));
  EXPECT_TRUE(windowTitled("Quillo Settings")->isKeyWindow());
  // Open behind the settings window: it comes to the front, and no second one opens.
  EXPECT_TRUE(application.sendAction(appkit::Application::kShowMainWindowAction));
  EXPECT_TRUE(main->isKeyWindow());
  EXPECT_EQ(application.windows().size(), 2u);
  // Closed while the settings window shows: a new one opens.
  main->close();
  EXPECT_TRUE(application.sendAction(appkit::Application::kShowMainWindowAction));
  auto reopened = windowTitled("Quillo");
  ASSERT_NE(reopened, nullptr);
  EXPECT_NE(reopened, main);
  EXPECT_TRUE(reopened->isVisible());
  EXPECT_TRUE(reopened->isKeyWindow());
}

TEST_F(Scenes, CommandGroupsBecomeMenuItemsThatFollowTheirState) {
  ui::ApplicationScenes scenes(sampleScenes());
  scenes.install();
  auto menu = appkit::mainMenu();
  ASSERT_NE(menu, nullptr);
  auto appMenu = menu->items().front()->submenu();
  ASSERT_NE(appMenu, nullptr);
  std::vector<std::string> titles;
  // Separators are recorded as a dash, so the expected list shows where the app-info group's
  // Divider and the other separators fall.
  for (const auto& item : appMenu->items()) titles.push_back(item->isSeparatorItem() ? "—" : item->title());
  EXPECT_EQ(titles, (std::vector<std::string>{"About Quillo", "Roadmap...", "—", "Switch", "—", "Settings…",
                                              "—", "Hide Quillo", "—", "Quit Quillo"}));
  auto roadmap = menu->itemWithTitle("Roadmap...");
  EXPECT_FALSE(roadmap->isEnabled());
  auto toggle = menu->itemWithTitle("Switch");
  EXPECT_EQ(toggle->keyEquivalent(), "r");
  EXPECT_EQ(toggle->keyEquivalentModifierMask(), appkit::ModifierFlags::command);
  // Performing Switch flips the shared state. The menu is fetched again after the loop has run, so
  // the check reads the current main menu rather than the earlier pointer.
  EXPECT_TRUE(toggle->performAction());
  loop.runUntilIdle();
  menu = appkit::mainMenu();
  EXPECT_TRUE(menu->itemWithTitle("Roadmap...")->isEnabled());
  auto sidebar = menu->itemWithTitle("Toggle Sidebar");
  ASSERT_NE(sidebar, nullptr);
  // SidebarCommands contributes Toggle Sidebar, with control and command as its modifiers.
  EXPECT_EQ(sidebar->keyEquivalentModifierMask(),
            appkit::ModifierFlags::control | appkit::ModifierFlags::command);
  EXPECT_TRUE(menu->itemWithTitle("Settings…")->performAction());
  EXPECT_NE(windowTitled("Quillo Settings"), nullptr);
  EXPECT_TRUE(menu->itemWithTitle("Quit Quillo")->performAction());
  EXPECT_TRUE(appkit::Application::shared().isTerminating());
}

TEST_F(Scenes, ToolbarItemsWorkLikeOtherControlsAndKeepTheirPlacement) {
  int clears = 0;
  q::Host host(
      ui::toolbar(ui::Text::verbatim("content"),
                  {ui::ToolbarItem{ui::ToolbarItemPlacement::automatic,
                                   ui::Button("Clear", [&] { ++clears; }).keyboardShortcut("k")},
                   ui::ToolbarItem{ui::ToolbarItemPlacement::primaryAction, ui::Text::verbatim("Gear")}}));
  EXPECT_TRUE(host.pressKey("k", ui::EventModifiers::command));
  host.tap(q::button("Clear"));
  EXPECT_EQ(clears, 2);
  // The toolbar is a modifier on the content text. describe lists its items' placements in the
  // order they were given.
  auto* toolbar = host.find(q::text("content")).modifier<ui::ToolbarModifier>();
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(toolbar->describe(), "toolbar(automatic, primaryAction)");
}

// Settings content whose second section is shown only while its switch is on.
class GrowingSettings final : public ui::View {
 public:
  ui::AnyView body() const override {
    using namespace ui;
    auto isShown = isShown_;
    // Spacing 0 makes the heights add exactly: 40 for the button alone, and 40 + 160 = 200 with
    // the section shown.
    return VStack(HorizontalAlignment::center, 0.0,
                  Button("More", [isShown] { isShown.set(!*isShown); }).frame(300, 40),
                  conditional(*isShown_, AnyView(Color::red()).frame(300, 160)));
  }

 private:
  ui::State<bool> isShown_{false};
};

TEST_F(Scenes, TheSettingsWindowFollowsItsContentsSizeKeepingItsTopLeftCorner) {
  ui::ApplicationScenes scenes({ui::Settings([] { return ui::AnyView(GrowingSettings()); })});
  scenes.install();
  auto settings = scenes.showSettingsWindow();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->frame().size, (foundation::Size{300, 40}));
  // Each tap toggles the 160-point section, so the height goes 200, 40, 200. Because minX stays
  // 120 and maxY stays 700, the window grows and shrinks from its top edge in y-up coordinates.
  settings->setFrameTopLeftPoint({120, 700});  // where a person dragged it
  for (double height : {200.0, 40.0, 200.0}) {
    inspect(settings)->tap(q::button("More"));
    EXPECT_EQ(settings->frame().size, (foundation::Size{300, height}));
    EXPECT_EQ(settings->frame().minX(), 120);
    EXPECT_EQ(settings->frame().maxY(), 700);
    // The content fills the window: the section shown lies inside it.
    auto content = std::dynamic_pointer_cast<ui::HostingView>(settings->contentView());
    EXPECT_EQ(content->frame().size, settings->frame().size);
  }
}

TEST_F(Scenes, AHostingControllerAsksForItsContentsIdealSizeOnlyWhenToldTo) {
  auto controller = ui::HostingController::make(ui::Text::verbatim("x").frame(500, 700));
  // Without the preferredContentSize sizing option the controller reports no size. Once that
  // option is set, it reports the content's ideal 500 by 700.
  EXPECT_FALSE(controller->preferredContentSize().has_value());
  controller->setSizingOptions(ui::HostingController::SizingOptions::preferredContentSize);
  EXPECT_EQ(controller->preferredContentSize(), (foundation::Size{500, 700}));
}

}  // namespace
