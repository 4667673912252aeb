/*
 * Reads this program's own windows off the accessibility bus. ownApplication finds the bus
 * application whose process is this one, and windowsTitled takes that application's top-level
 * children with a given name. collect then walks each window depth first into a flat list of
 * Reads. shownWindowTree and pressThroughBus go through fromBus, so the bus is read on a thread of
 * its own while this thread serves the program's main loop.
 */
#include "tests/platform/desktop/x11/accessibility_bus_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace testsupport::live {

using desktop::atspi::AtspiBus;
using desktop::atspi::ObjectRef;

namespace {

// This program's application on the bus.
std::optional<ObjectRef> ownApplication(AtspiBus& bus) {
  const auto applications = bus.applications();
  if (!applications) return std::nullopt;
  for (const auto& application : *applications) {
    // The first application whose process is this one is taken.
    if (bus.processOf(application.busName) == ::getpid()) return application;
  }
  return std::nullopt;
}

void collect(AtspiBus& bus, const ObjectRef& object, int depth, std::vector<Read>& out) {
  Read read;
  read.object = object;
  // Unreadable values become 0 or empty rather than dropping the object, so the walk still reaches
  // its children.
  read.role = bus.role(object).value_or(0);
  read.name = bus.name(object).value_or("");
  read.states = bus.states(object).value_or(0);
  out.push_back(read);
  // The object is recorded before this check, so objects down to depth 41 are kept but none below
  // them.
  if (depth > 40) return;
  for (const auto& child : bus.children(object).value_or(std::vector<ObjectRef>{})) {
    if (!child.isNull()) collect(bus, child, depth + 1, out);
  }
}

// This program's windows of the given title.
std::vector<ObjectRef> windowsTitled(AtspiBus& bus, const std::string& title) {
  std::vector<ObjectRef> windows;
  const auto application = ownApplication(bus);
  if (!application) return windows;
  for (const auto& window : bus.children(*application).value_or(std::vector<ObjectRef>{})) {
    // An unreadable name is an empty optional and never equals the title.
    if (bus.name(window) == title) windows.push_back(window);
  }
  return windows;
}

}  // namespace

std::unique_ptr<AtspiBus>& busConnection() {
  static std::unique_ptr<AtspiBus> bus;
  return bus;
}

std::vector<Read> windowTree(AtspiBus& bus, const std::string& title) {
  std::vector<Read> tree;
  for (const auto& window : windowsTitled(bus, title)) collect(bus, window, 0, tree);
  return tree;
}

std::vector<Read> shownWindowTree(const std::string& title) {
  std::vector<Read> tree;
  // Retried until a read finds the window; on timeout the last, empty read is returned.
  serveUntil([&] {
    tree = fromBus<std::vector<Read>>([&](AtspiBus& bus) {
             return windowTree(bus, title);
           }).value_or(std::vector<Read>{});
    return !tree.empty();
  });
  return tree;
}

std::optional<ObjectRef> innermostFocused(AtspiBus& bus, const std::string& title) {
  std::optional<ObjectRef> focused;
  for (const auto& window : windowsTitled(bus, title)) {
    // Each step asks under the previous find, stopping at an object with no focused descendant; a
    // later window's find replaces an earlier one's.
    for (auto inner = bus.firstDescendantInState(window, ATSPI_STATE_FOCUSED); inner;
         inner = bus.firstDescendantInState(*inner, ATSPI_STATE_FOCUSED)) {
      focused = inner;
    }
  }
  return focused;
}

const Read* find(const std::vector<Read>& tree, AtspiRole role, const std::string& name) {
  for (const auto& read : tree) {
    // The first match in depth-first walk order wins.
    if (read.role == std::uint32_t(role) && read.name == name) return &read;
  }
  return nullptr;
}

std::string describe(const std::vector<Read>& tree) {
  std::string text;
  for (const auto& read : tree) text += std::to_string(read.role) + " \"" + read.name + "\"\n";
  return text;
}

void pressThroughBus(const ObjectRef& button) {
  auto actions = fromBus<std::vector<std::string>>(
      [&](AtspiBus& bus) { return bus.actionNames(button).value_or(std::vector<std::string>{}); });
  ASSERT_TRUE(actions);
  EXPECT_EQ(*actions, std::vector<std::string>{"click"});
  auto wasPressed = fromBus<bool>([&](AtspiBus& bus) { return bus.doAction(button, 0); });
  ASSERT_TRUE(wasPressed && *wasPressed);
}

}  // namespace testsupport::live
