/*
 * Puts the declared scenes into effect on the shared application object. `install` registers the
 * action and reopen handlers, evaluates each command group in a view graph of its own, builds the
 * main menu and opens the first window of the window group. An update of any command graph
 * rebuilds the whole menu, so menu items keep following their buttons' titles, shortcuts and
 * enabled state. Every window is opened by one helper that hosts the scene's content and sizes the
 * window; main windows, the settings window and the About panel are held weakly, so a closed one
 * is replaced by a fresh window on the next request.
 */
#include "platform/ui/application_scenes.h"

#include <filesystem>
#include <utility>

#include "platform/appkit/application.h"
#include "platform/appkit/application_menu.h"
#include "platform/appkit/window.h"
#include "platform/foundation/bundle.h"
#include "platform/ui/hosting.h"
#include "platform/ui/key_equivalents.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/view_graph.h"
#include "platform/ui/views.h"

namespace ui {

using detail::Node;

namespace {

using StyleMask = appkit::StyledWindow::StyleMask;

// The About menu item sends this action instead of calling `showAboutPanel` directly, so the
// request goes through the application and is answered by whichever handler is installed for it.
constexpr const char* kOrderFrontAboutPanelAction = "orderFrontStandardAboutPanel:";

// What the About panel shows, from the bundle: its icon, the name, "Version 1.0 (1)" and the copyright;
// what the bundle does not give is left out.
AnyView aboutPanelContent() {
  const auto bundle = foundation::Bundle::main();
  std::vector<AnyView> rows;
  // The bundle names an icon file; its stem is used as the image name, so "AppIcon.icns" is looked
  // up as "AppIcon".
  if (auto icon = bundle->infoString("CFBundleIconFile"); icon && !icon->empty())
    rows.push_back(AnyView(Image(std::filesystem::path(*icon).stem().string()).resizable().frame(64, 64)));
  rows.push_back(AnyView(Text(applicationName()).font(Font::title2().bold())));
  const auto version = bundle->infoString("CFBundleShortVersionString");
  const auto build = bundle->infoString("CFBundleVersion");
  if (version && !version->empty()) {
    std::string line = "Version " + *version;
    // The build is shown only when it differs from the version: version "1.0" with build "1" gives
    // "Version 1.0 (1)", while build "1.0" gives just "Version 1.0".
    if (build && !build->empty() && build != version) line += " (" + *build + ")";
    rows.push_back(AnyView(Text(line).font(Font::caption())));
  }
  if (auto copyright = bundle->infoString("NSHumanReadableCopyright"); copyright && !copyright->empty())
    rows.push_back(AnyView(Text(*copyright).font(Font::caption())));
  // The width is fixed at 280 and the height follows the rows.
  return AnyView(
      VStack(HorizontalAlignment::center, 8, std::move(rows)).padding(24).frame(280, std::nullopt));
}

// The menu items the evaluated views stand for, in order: one per button, a separator per divider.
void collectItems(const Node& node, std::vector<std::shared_ptr<appkit::MenuItem>>& items) {
  // A button becomes exactly one item and its subtree is not walked. Any other view except a
  // Divider is only looked through, so buttons nested in stacks or groups are flattened into one
  // list in tree order.
  if (auto* button = node.primitiveAs<detail::ButtonSpec>()) {
    auto item = std::make_shared<appkit::MenuItem>(detail::controlTitle(node));
    if (auto* shortcut = keyboardShortcutOf(node)) {
      item->setKeyEquivalent(keyEquivalentCharacter(shortcut->shortcut.key));
      item->setKeyEquivalentModifierMask(modifierFlags(shortcut->shortcut.modifiers));
    } else {
      item->setKeyEquivalentModifierMask({});
    }
    // The enabled state is read at evaluation time; because every graph update rebuilds the menu,
    // disabling the button in the views disables the item.
    item->setEnabled(node.environment().isEnabled());
    item->setAction(button->action);
    items.push_back(std::move(item));
    return;
  }
  // Dividers are recognised by their type name alone.
  if (node.typeName() == "Divider") {
    items.push_back(appkit::MenuItem::separatorItem());
    return;
  }
  for (const auto& child : node.children()) collectItems(*child, items);
}

std::shared_ptr<appkit::MenuItem> itemWithAction(std::string title, std::string key,
                                                 std::function<void()> action) {
  auto item = std::make_shared<appkit::MenuItem>(std::move(title), std::move(key));
  item->setAction(std::move(action));
  return item;
}

void closeKeyWindow() {
  // Only a key window that is a StyledWindow is closed; with no key window, or one of another
  // kind, nothing happens.
  auto key = std::dynamic_pointer_cast<appkit::StyledWindow>(appkit::Window::keyWindow());
  if (key) key->close();
}

void minimizeKeyWindow() {
  auto key = std::dynamic_pointer_cast<appkit::StyledWindow>(appkit::Window::keyWindow());
  // Minimizing here orders the key window out, hiding it.
  if (key) key->orderOut();
}

}  // namespace

// One command group, evaluated in a tree of its own so that its buttons follow their state; every update
// rebuilds the menu.
struct ApplicationScenes::CommandsHost {
  CommandGroupPlacement placement;
  std::unique_ptr<detail::ViewGraph> graph;

  std::vector<std::shared_ptr<appkit::MenuItem>> items() const {
    std::vector<std::shared_ptr<appkit::MenuItem>> result;
    // Items are built afresh from the graph's current root on each call, so they reflect the
    // latest evaluation.
    collectItems(*graph->root(), result);
    return result;
  }
};

ApplicationScenes::ApplicationScenes(std::vector<Scene> scenes) : scenes_(std::move(scenes)) {}

ApplicationScenes::~ApplicationScenes() {
  // Only undoes what `install` did. The handlers and update callbacks capture `this`, so they are
  // cleared before it goes away; the settings handler is cleared only if this object set it.
  if (!isInstalled_) return;
  auto& application = appkit::Application::shared();
  if (answersShowSettings_) application.setActionHandler(kShowSettingsWindowAction, nullptr);
  application.setActionHandler(appkit::Application::kShowMainWindowAction, nullptr);
  application.setActionHandler(kOrderFrontAboutPanelAction, nullptr);
  application.setReopenHandler(nullptr);
  for (auto& host : commands_) host->graph->setDidUpdate(nullptr);
  // The main menu is removed only if it is still the one this object installed last; a menu set by
  // someone else since is left in place.
  if (appkit::mainMenu() == menu_) appkit::setMainMenu(nullptr);
}

const Scene* ApplicationScenes::sceneOfKind(Scene::Kind kind) const {
  for (const auto& scene : scenes_) {
    // The first scene of a kind wins; later scenes of the same kind are never used for windows or
    // handlers.
    if (scene.kind() == kind) return &scene;
  }
  return nullptr;
}

void ApplicationScenes::install() {
  // A second call does nothing, so handlers and command graphs are never registered twice.
  if (isInstalled_) return;
  isInstalled_ = true;
  auto& application = appkit::Application::shared();
  if (sceneOfKind(Scene::Kind::settings)) {
    application.setActionHandler(kShowSettingsWindowAction, [this] { showSettingsWindow(); });
    answersShowSettings_ = true;
  }
  application.setActionHandler(appkit::Application::kShowMainWindowAction, [this] { showMainWindow(); });
  application.setActionHandler(kOrderFrontAboutPanelAction, [this] { showAboutPanel(); });
  // A reopen with visible windows is left alone; only with none visible is a new main window
  // opened.
  application.setReopenHandler([this](bool hasVisibleWindows) {
    if (!hasVisibleWindows) openMainWindow();
  });
  for (const auto& scene : scenes_) {
    for (const auto& group : scene.commandGroups()) {
      auto host = std::make_unique<CommandsHost>();
      host->placement = group.placement;
      // A group without content is evaluated as an empty view and contributes no items.
      host->graph = std::make_unique<detail::ViewGraph>(group.content ? group.content() : EmptyView());
      host->graph->setDidUpdate([this] { rebuildMenu(); });
      commands_.push_back(std::move(host));
    }
  }
  // The menu is built before the first window opens, so the window appears with the commands
  // already in place.
  rebuildMenu();
  openMainWindow();
}

void ApplicationScenes::rebuildMenu() {
  const std::string name = applicationName();
  // Gathers the items of every command group with that placement, in the order the scenes and
  // groups were declared.
  auto itemsAt = [this](CommandGroupPlacement placement) {
    std::vector<std::shared_ptr<appkit::MenuItem>> items;
    for (const auto& host : commands_) {
      if (host->placement != placement) continue;
      for (auto& item : host->items()) items.push_back(std::move(item));
    }
    return items;
  };
  auto appMenu = std::make_shared<appkit::Menu>(name);
  appMenu->addItem(itemWithAction(
      "About " + name, "", [] { appkit::Application::shared().sendAction(kOrderFrontAboutPanelAction); }));
  for (auto& item : itemsAt(CommandGroupPlacement::appInfo)) appMenu->addItem(std::move(item));
  appMenu->addItem(appkit::MenuItem::separatorItem());
  auto settingsItems = itemsAt(CommandGroupPlacement::appSettings);
  // The default "Settings…" item appears only when a settings scene exists and no command group is
  // placed at appSettings; any such group replaces it entirely.
  if (settingsItems.empty() && sceneOfKind(Scene::Kind::settings)) {
    settingsItems.push_back(itemWithAction(
        "Settings…", ",", [] { appkit::Application::shared().sendAction(kShowSettingsWindowAction); }));
  }
  for (auto& item : settingsItems) appMenu->addItem(std::move(item));
  appMenu->addItem(appkit::MenuItem::separatorItem());
  appMenu->addItem(itemWithAction("Hide " + name, "h", [] { appkit::Application::shared().deactivate(); }));
  appMenu->addItem(appkit::MenuItem::separatorItem());
  auto terminationItems = itemsAt(CommandGroupPlacement::appTermination);
  // Likewise, a group placed at appTermination replaces the default Quit item.
  if (terminationItems.empty()) {
    terminationItems.push_back(
        itemWithAction("Quit " + name, "q", [] { appkit::Application::shared().terminate(); }));
  }
  for (auto& item : terminationItems) appMenu->addItem(std::move(item));

  auto fileMenu = std::make_shared<appkit::Menu>("File");
  fileMenu->addItem(itemWithAction("Close", "w", closeKeyWindow));
  auto viewMenu = std::make_shared<appkit::Menu>("View");
  for (auto& item : itemsAt(CommandGroupPlacement::sidebar)) viewMenu->addItem(std::move(item));
  auto windowMenu = std::make_shared<appkit::Menu>("Window");
  windowMenu->addItem(itemWithAction("Minimize", "m", minimizeKeyWindow));

  // Each rebuild makes a new menu object and installs it, so `mainMenu()` always returns the one
  // installed last.
  menu_ = std::make_shared<appkit::Menu>();
  for (const auto& submenu : {appMenu, fileMenu, viewMenu, windowMenu}) {
    auto holder = menu_->addItem(submenu->title());
    holder->setSubmenu(submenu);
  }
  appkit::setMainMenu(menu_);
}

std::shared_ptr<appkit::StyledWindow> ApplicationScenes::openWindow(const Scene& scene,
                                                                    const std::string& title,
                                                                    std::optional<Size> contentSize) {
  auto controller = HostingController::make(scene.content() ? scene.content()() : EmptyView());
  // An explicit content size wins over the content's ideal size; a non-positive width or height
  // falls back, so a settings content with ideal size 0×0 opens at 500×400.
  Size size = contentSize.value_or(controller->idealSize());
  if (size.width <= 0 || size.height <= 0) size = kSettingsFallbackContentSize;
  std::uint64_t mask = StyleMask::titled | StyleMask::closable | StyleMask::miniaturizable;
  // Only window-group windows can be resized.
  if (scene.kind() == Scene::Kind::windowGroup) mask |= StyleMask::resizable;
  auto window = std::make_shared<appkit::StyledWindow>(
      Rect({0, 0}, size), mask, appkit::StyledWindow::BackingStoreType::buffered, false);
  window->setTitle(title);
  window->setContentViewController(controller);
  // A settings window fits its content: its height follows the tab shown.
  if (scene.kind() == Scene::Kind::settings)
    controller->setSizingOptions(HostingController::SizingOptions::preferredContentSize);
  // The toolbar strip is the window's, above the content: the window grows by it, so the content keeps
  // the size it was opened with.
  if (const auto strip = controller->hostingView().toolbarArea()) {
    // With an 800×600 content and a 52-point strip, the frame becomes 800×652, so the content area
    // still measures 800×600.
    window->setFrame(Rect(window->frame().origin, {size.width, size.height + strip->height()}));
  }
  // Centred after the final frame is set, so the grown window is centred as a whole.
  window->center();
  window->makeKeyAndOrderFront();
  return window;
}

std::shared_ptr<appkit::StyledWindow> ApplicationScenes::openMainWindow() {
  const Scene* scene = sceneOfKind(Scene::Kind::windowGroup);
  if (!scene) return nullptr;
  auto window = openWindow(*scene, applicationName(), kMainWindowContentSize);
  // Dead or closed entries are dropped before the new window is appended, which keeps the list
  // short and the newest window last.
  std::erase_if(mainWindows_, [](const auto& weak) {
    auto open = weak.lock();
    return !open || open->isClosed();
  });
  mainWindows_.push_back(window);
  return window;
}

std::shared_ptr<appkit::StyledWindow> ApplicationScenes::showMainWindow() {
  appkit::Application::shared().activate(true);
  // Walking from the back finds the newest window still open.
  for (auto it = mainWindows_.rbegin(); it != mainWindows_.rend(); ++it) {
    if (auto window = it->lock(); window && !window->isClosed()) {
      window->makeKeyAndOrderFront();
      return window;
    }
  }
  return openMainWindow();
}

std::shared_ptr<appkit::StyledWindow> ApplicationScenes::showSettingsWindow() {
  const Scene* scene = sceneOfKind(Scene::Kind::settings);
  if (!scene) return nullptr;
  appkit::Application::shared().activate(true);
  auto window = settingsWindow_.lock();
  // An open settings window is reused, so there is at most one at a time.
  if (window && !window->isClosed()) {
    window->makeKeyAndOrderFront();
    return window;
  }
  window = openWindow(*scene, applicationName() + " Settings", std::nullopt);
  settingsWindow_ = window;
  return window;
}

std::shared_ptr<appkit::StyledWindow> ApplicationScenes::showAboutPanel() {
  appkit::Application::shared().activate(true);
  auto window = aboutPanel_.lock();
  if (window && !window->isClosed()) {
    window->makeKeyAndOrderFront();
    return window;
  }
  auto controller = HostingController::make(aboutPanelContent());
  // The panel takes its content's ideal size and is neither resizable nor miniaturizable.
  const Size size = controller->idealSize();
  window = std::make_shared<appkit::StyledWindow>(Rect({0, 0}, size), StyleMask::titled | StyleMask::closable,
                                                  appkit::StyledWindow::BackingStoreType::buffered, false);
  window->setTitle("About " + applicationName());
  window->setContentViewController(controller);
  window->center();
  window->makeKeyAndOrderFront();
  aboutPanel_ = window;
  return window;
}

int runApplication(const App& app) {
  // `scenes` lives on this frame for the whole run loop; the handlers it installs capture its
  // address, and its destructor clears them once `run` returns.
  ApplicationScenes scenes(app.body());
  scenes.install();
  appkit::Application::shared().run();
  return 0;
}

}  // namespace ui
