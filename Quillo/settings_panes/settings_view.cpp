/*
 * Assembles the settings window as a tab view of panes, each handed the setting bindings it edits.
 * Most panes get Defaults::Default handles by key. The web pane's custom user agent flag and the
 * popover width "size" are AppStorage values whose defaults are given here. The inline pane gets a
 * binding built here over the shared app state's accessibility flag, so its toggle and the rest of
 * the app share one value.
 */
#include "Quillo/settings_panes/settings_view.h"

#include <cstdint>
#include <string>
#include <vector>

#include "Quillo/chat_model/settings_keys.h"
#include "Quillo/settings_panes/about_settings_pane.h"
#include "Quillo/settings_panes/advanced_settings_pane.h"
#include "Quillo/settings_panes/donate_settings_pane.h"
#include "Quillo/settings_panes/general_settings_pane.h"
#include "Quillo/settings_panes/global_settings_pane.h"
#include "Quillo/settings_panes/inline_settings_pane.h"
#include "Quillo/settings_panes/menu_bar_settings_pane.h"
#include "Quillo/settings_panes/prompt_settings_pane.h"
#include "Quillo/settings_panes/sidebar_settings_pane.h"
#include "Quillo/settings_panes/web_settings_pane.h"
#include "platform/ui/views.h"

namespace Quillo {

ui::AnyView SettingsView::body() const {
  using namespace ui;
  const auto appState = appState_.get();
  // The getter and setter go through the captured app state handle, so the binding stays usable
  // after this body call returns.
  Binding<bool> isAccessibilityGranted(
      [appState] { return appState->isAccessibilityGranted.get(); },
      [appState](bool value) { appState->isAccessibilityGranted.set(value); });
  return TabView(
             {
                 {GeneralSettings::tabLabel(), GeneralSettings()},
                 {WebSettings::tabLabel(), WebSettings(AppStorage<bool>("useCustomUserAgent", false),
                                                       Defaults::Default<bool>(Keys::webDefaultToGPT4()))},
                 {MenuBarSettings::tabLabel(),
                  MenuBarSettings(AppStorage<std::int64_t>("size", 1),
                                  Defaults::Default<std::string>(Keys::menubarIconName()),
                                  kMenuBarIconNames)},
                 {GlobalSettings::tabLabel(), GlobalSettings()},
                 {InlineSettingsView::tabLabel(),
                  InlineSettingsView(isAccessibilityGranted,
                                     Defaults::Default<bool>(Keys::isNativeGPTEnabled()),
                                     Defaults::Default<std::string>(Keys::globalGPTKey()),
                                     Defaults::Default<std::string>(Keys::apiKey()),
                                     Defaults::Default<InlineTrigger>(Keys::inlineTrigger()),
                                     Defaults::Default<Model>(Keys::inlineApiModel()))},
                 {SidebarSettings::tabLabel(),
                  SidebarSettings(Defaults::Default<bool>(Keys::sidebarAlwaysShowButtons()),
                                  Defaults::Default<double>(Keys::sidebarWidth()))},
                 {PromptSettingsView::tabLabel(), PromptSettingsView()},
                 {AboutSettings::tabLabel(), AboutSettings()},
                 {AdvancedSettings::tabLabel(), AdvancedSettings()},
                 {DonateSettings::tabLabel(), DonateSettings()},
             })
      .frame(460, std::nullopt)
      .padding(50);
}

}  // namespace Quillo
