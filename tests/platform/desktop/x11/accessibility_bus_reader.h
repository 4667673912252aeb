// This program's windows read as a screen reader reads them, through the session's accessibility bus.
#pragma once

#include <atspi/atspi-constants.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/atspi/atspi_bus.h"
#include "tests/platform/desktop/x11/live_desktop_fixture.h"  // serveUntil

namespace testsupport::live {

// An object of the tree as read from the bus.
struct Read {
  desktop::atspi::ObjectRef object;
  std::uint32_t role = 0;
  std::string name;
  std::uint64_t states = 0;
  bool has(AtspiStateType state) const { return (states >> state) & 1; }
};

// The test program's one connection to the bus, made by the test on the main thread.
std::unique_ptr<desktop::atspi::AtspiBus>& busConnection();

// Runs `read` on a thread of its own while this thread serves the display and the main queue: the
// program answers the bus from its main loop. Nothing when there is no connection.
template <class Result>
std::optional<Result> fromBus(const std::function<Result(desktop::atspi::AtspiBus&)>& read) {
  auto& bus = busConnection();
  if (!bus) return std::nullopt;
  std::optional<Result> result;
  std::atomic<bool> isDone{false};
  std::thread reader([&] {
    result = read(*bus);
    isDone = true;
  });
  serveUntil([&] { return isDone.load(); }, std::chrono::seconds(30));
  reader.join();
  return result;
}

// Everything inside this program's window of the given title, as a screen reader walks it.
std::vector<Read> windowTree(desktop::atspi::AtspiBus& bus, const std::string& title);
// The same, read through fromBus once the window's elements are on the bus: a program registers its
// windows there as it shows them, and a busy machine can be a moment late. Empty when they never show.
std::vector<Read> shownWindowTree(const std::string& title);
// The innermost object inside this program's window of the given title that is focused, found by asking
// for the focused object under each in turn (the drawing area holding the window's elements is focused
// with the element that has the focus); nothing when none is.
std::optional<desktop::atspi::ObjectRef> innermostFocused(desktop::atspi::AtspiBus& bus,
                                                          const std::string& title);
// The first object of the tree with the role and name; null when there is none.
const Read* find(const std::vector<Read>& tree, AtspiRole role, const std::string& name);
// The tree's roles and names, one object a line, for a failure's message.
std::string describe(const std::vector<Read>& tree);
// Presses a button through its accessibility action, as a screen reader does: checks that the button's
// one action is "click" and that doing it was accepted.
void pressThroughBus(const desktop::atspi::ObjectRef& button);

}  // namespace testsupport::live
