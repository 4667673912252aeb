/*
 * Builds the application's two scenes and the main window's view tree. Corvane holds the shared
 * ConfigManager and one updater controller. Its body() hands both, with the delegate's AppState,
 * to every MainWindowContent the window group makes, and gives the settings window the same
 * AppState. MainWindowContent wraps ContainerView in the toolbar and attaches AppState last, so
 * ContainerView can read it from the environment. ContainerView then shows the native chat or the
 * web page from the showNative setting.
 */
#include "Quillo/app/corvane.h"

#include <utility>

#include "Quillo/app/main_window_rules.h"
#include "Quillo/app/mode_controls.h"
#include "Quillo/app/roadmap_window.h"
#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/chat_views/main_chat.h"
#include "Quillo/config/update_notices.h"
#include "Quillo/settings_panes/settings_view.h"
#include "Quillo/web_chat/chat_page_address.h"
#include "Quillo/web_chat/main_chat_view.h"
#include "platform/ui/application_scenes.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/views.h"
#include "settings_store/default_binding.h"

namespace Quillo {
namespace {

// The application menu's button at the end of the main window's toolbar: the desktop shows no menu bar,
// so "Check for Updates…", "Roadmap...", the settings and the other standard items are reached here.
ui::AnyView mainMenuButton() {
  using namespace ui;
  // Only the symbol is drawn, and the plain style keeps it bare, so the label is what screen
  // readers announce.
  return MainMenuButton(Image::systemName("line.3.horizontal").font(Font::title2()))
      .buttonStyle(ButtonStyle::plain)
      .accessibilityLabel("Main Menu");
}

}  // namespace

MainWindowContent::MainWindowContent(std::shared_ptr<AppState> state, std::shared_ptr<ConfigManager> config,
                                     std::shared_ptr<updater::StandardUpdaterController> updaterController)
    : state_(std::move(state)),
      config_(std::move(config)),
      showNative_(Keys::showNative()),
      updaterController_(std::move(updaterController)) {}

ui::AnyView MainWindowContent::body() const {
  using namespace ui;
  // One binding feeds the container, the hidden buttons and the picker, so all three read and
  // write the same stored setting.
  const auto showNative = showNative_.binding();
  const auto& updater = updaterController_->updater();
  auto content = AnyView(ContainerView(showNative))
                     .background(Group(showNativeButton(showNative), showWebButton(showNative)));
  // The update notice is built only while shouldUpdate() holds, with a new view model on each
  // evaluation.
  auto notice = conditional(config_->shouldUpdate(),
                            UpdateAvailableView(std::make_shared<CheckForUpdatesViewModel>(updater), updater));
  // AppState is attached outside the toolbar and appear action, so every view inside,
  // ContainerView included, finds it.
  return toolbar(content, {ToolbarItem{ToolbarItemPlacement::automatic, modePicker(showNative)},
                           ToolbarItem{ToolbarItemPlacement::primaryAction, settingsButton()},
                           ToolbarItem{ToolbarItemPlacement::automatic, notice},
                           ToolbarItem{ToolbarItemPlacement::automatic, mainMenuButton()}})
      .onAppear([] { mainWindowAppeared(); })
      .environmentObject(state_);
}

ui::AnyView ContainerView::body() const {
  // Both bindings hold AppState strongly, and edits go into its published fields, which set off
  // the delayed save.
  if (showNative_.get()) return MainChat(appState_->apiBinding(), appState_->mainConversationsBinding());
  return MainChatView(chatPageAddress());
}

Corvane::Corvane() : config_(ConfigManager::shared()), updaterController_(makeStandardUpdaterController()) {}

std::vector<ui::Scene> Corvane::body() const {
  using namespace ui;
  // These are copied into locals so the scene closures capture shared pointers by value rather
  // than this.
  auto state = appDelegate()->state;
  auto config = config_;
  auto updaterController = updaterController_;
  auto mainWindow =
      WindowGroup([state, config, updaterController] {
        return AnyView(MainWindowContent(state, config, updaterController));
      })
          .windowStyle(WindowStyle::titleBar)
          .windowToolbarStyle(WindowToolbarStyle::unified)
          .commands({SidebarCommands(),
                     CommandGroup{CommandGroupPlacement::appInfo, [updaterController] {
                                    const auto& updater = updaterController->updater();
                                    return Group(
                                        CheckForUpdatesView(
                                            std::make_shared<CheckForUpdatesViewModel>(updater), updater),
                                        Button("Roadmap...", [] { openRoadmapWindow(); }));
                                  }}});
  // This is the same AppState the main window uses, so both windows see one state.
  auto settings = Settings([state] { return AnyView(SettingsView()).environmentObject(state); });
  return {mainWindow, settings};
}

int applicationMain() {
  Corvane app;
  return ui::runApplication(app);
}

}  // namespace Quillo
