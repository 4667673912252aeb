/*
 * Builds scenes and the buttons they put in menus. Each scene modifier copies the scene, changes
 * the copy and returns it, leaving the original as it was. The window-group and settings factories
 * reach the private constructor as friends. The sidebar command and the settings link are buttons
 * that send an action message to the shared application.
 */
#include "platform/ui/scene.h"

#include <utility>

#include "platform/appkit/application.h"
#include "platform/foundation/bundle.h"
#include "platform/ui/views.h"

namespace ui {

CommandGroup SidebarCommands() {
  // The button is built only when the group's content is called, not here.
  return CommandGroup{CommandGroupPlacement::sidebar, [] {
                        return Button("Toggle Sidebar",
                                      [] { appkit::Application::shared().sendAction(kToggleSidebarAction); })
                            .keyboardShortcut("s", EventModifiers::control | EventModifiers::command);
                      }};
}

Scene Scene::windowStyle(WindowStyle style) const {
  Scene copy = *this;
  copy.windowStyle_ = style;
  return copy;
}

Scene Scene::windowToolbarStyle(WindowToolbarStyle style) const {
  Scene copy = *this;
  copy.windowToolbarStyle_ = style;
  return copy;
}

Scene Scene::commands(std::vector<CommandGroup> groups) const {
  Scene copy = *this;
  // Moves each group to the end of the copy's list, so groups stay in the order they were added,
  // across repeated calls too.
  for (auto& group : groups) copy.commands_.push_back(std::move(group));
  return copy;
}

Scene WindowGroup(std::function<AnyView()> content) {
  return Scene(Scene::Kind::windowGroup, std::move(content));
}

Scene Settings(std::function<AnyView()> content) { return Scene(Scene::Kind::settings, std::move(content)); }

AnyView SettingsLink(AnyView label) {
  return Button([] { appkit::Application::shared().sendAction(kShowSettingsWindowAction); },
                std::move(label));
}

std::string applicationName() {
  const auto bundle = foundation::Bundle::main();
  // A missing or empty display name falls through to the bundle name, then to the fixed fallback:
  // with an empty display name and the name "Editor", the result is "Editor".
  if (auto name = bundle->infoString("CFBundleDisplayName"); name && !name->empty()) return *name;
  if (auto name = bundle->infoString("CFBundleName"); name && !name->empty()) return *name;
  return "Application";
}

}  // namespace ui
