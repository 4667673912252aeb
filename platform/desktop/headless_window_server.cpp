/*
 * Keeps one record per window number in a map guarded by a single mutex, and models stacking,
 * visibility and clicks without a real display. Every setter that may change what the user sees
 * goes through changeEntry, which compares visibility before and after the change and calls the
 * window's handler only when it flipped. frontToBack orders the on-screen entries by level, then
 * by the stamp orderFront gives them; windowsOnScreen, windowTaking and click all build on that
 * order. Handlers and click filters are copied out under the lock and called after it is released,
 * so they can call back into the server without deadlocking on the non-recursive mutex.
 */
#include "platform/desktop/headless_window_server.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace desktop {
namespace {

// Shared by every server in the process and starting at 1, so numbers are never 0 and never repeat
// across desktops; atomic because it is read outside any one server's lock.
std::atomic<std::uint64_t> nextWindowNumber{1};

}  // namespace

std::uint64_t HeadlessWindowServer::createWindow(Handler handler) {
  // Taken before the lock: this server's mutex does not guard the shared counter.
  const std::uint64_t number = nextWindowNumber++;
  std::lock_guard lock(mutex_);
  Entry entry;
  entry.record.number = number;
  entry.handler = std::move(handler);
  // The counter never hands out a number twice, so each call adds a new entry rather than meeting
  // an existing one.
  entries_.emplace(number, std::move(entry));
  return number;
}

void HeadlessWindowServer::destroyWindow(std::uint64_t number) {
  Handler dropped;
  {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(number);
    // An unknown or already destroyed number is ignored and sends no event.
    if (found == entries_.end()) return;
    dropped = std::move(found->second.handler);
    entries_.erase(found);
  }
  // The handler (and what it holds) goes outside the lock.
}

void HeadlessWindowServer::changeEntry(std::uint64_t number, const std::function<void(Entry&)>& change) {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(number);
    if (found == entries_.end()) return;
    // Sampled before the change so that only a flip, either way, is reported; setting the same
    // title twice, for example, leaves visibility as it was and sends nothing.
    const bool wasVisible = found->second.record.isVisible();
    change(found->second);
    if (found->second.record.isVisible() == wasVisible) return;
    // Copied, not moved: the entry keeps its handler, and the copy lets the call run after the
    // lock is gone, where the handler may call the server.
    handler = found->second.handler;
  }
  // A visibility event carries no location; a window created with a null handler hears nothing.
  if (handler) handler(WindowServerEvent{WindowServerEvent::Kind::visibilityChanged, {}});
}

void HeadlessWindowServer::setTitle(std::uint64_t number, const std::string& title) {
  // Capturing by reference is enough here: changeEntry runs the change before it returns.
  changeEntry(number, [&](Entry& entry) { entry.record.title = title; });
}

void HeadlessWindowServer::setFrame(std::uint64_t number, foundation::Rect frame) {
  changeEntry(number, [&](Entry& entry) { entry.record.frame = frame; });
}

void HeadlessWindowServer::setLevel(std::uint64_t number, int level) {
  changeEntry(number, [&](Entry& entry) { entry.record.level = level; });
}

void HeadlessWindowServer::orderFront(std::uint64_t number) {
  changeEntry(number, [&](Entry& entry) {
    entry.record.isOnScreen = true;
    // Runs under the lock inside changeEntry, so nextOrder_ is guarded. A window already on screen
    // still gets a new, larger stamp and moves ahead of its level's others, but without a
    // visibility event.
    entry.order = nextOrder_++;
  });
}

void HeadlessWindowServer::orderOut(std::uint64_t number) {
  // The old order stamp stays; it only matters again once orderFront replaces it.
  changeEntry(number, [](Entry& entry) { entry.record.isOnScreen = false; });
}

void HeadlessWindowServer::setCovered(std::uint64_t number, bool isCovered) {
  changeEntry(number, [&](Entry& entry) { entry.record.isCovered = isCovered; });
}

// Reads entries_ without locking, and the returned pointers point into the map, so both the call
// and any use of the result need mutex_ held. Example: A at level 0 with order 3, B at level 3
// with order 1, C at level 0 with order 5 come out as B, C, A.
std::vector<const HeadlessWindowServer::Entry*> HeadlessWindowServer::frontToBack() const {
  std::vector<const Entry*> shown;
  for (const auto& [number, entry] : entries_) {
    if (entry.record.isOnScreen) shown.push_back(&entry);
  }
  std::sort(shown.begin(), shown.end(), [](const Entry* a, const Entry* b) {
    if (a->record.level != b->record.level) return a->record.level > b->record.level;
    // Within one level, the window ordered front most recently comes first.
    return a->order > b->order;
  });
  return shown;
}

std::vector<WindowRecord> HeadlessWindowServer::windowsOnScreen() const {
  std::lock_guard lock(mutex_);
  std::vector<WindowRecord> result;
  // Copies the records so the caller holds nothing that points into the map once the lock is
  // released.
  for (const Entry* entry : frontToBack()) result.push_back(entry->record);
  return result;
}

std::optional<WindowRecord> HeadlessWindowServer::window(std::uint64_t number) const {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(number);
  if (found == entries_.end()) return std::nullopt;
  return found->second.record;
}

void HeadlessWindowServer::setClickFilter(std::uint64_t number, ClickFilter filter) {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(number);
  if (found != entries_.end()) found->second.clickFilter = std::move(filter);
}

void HeadlessWindowServer::setTakesAllKeys(std::uint64_t number, bool isTaking) {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(number);
  if (found != entries_.end()) found->second.takesAllKeys = isTaking;
}

bool HeadlessWindowServer::takesAllKeys(std::uint64_t number) const {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(number);
  return found != entries_.end() && found->second.takesAllKeys;
}

void HeadlessWindowServer::setPointerShape(std::uint64_t number, PointerShape shape) {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(number);
  if (found != entries_.end()) found->second.pointerShape = shape;
}

PointerShape HeadlessWindowServer::pointerShape(std::uint64_t number) const {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(number);
  // The default for unknown numbers equals the Entry default, so an unknown window and one never
  // given a shape read the same.
  return found != entries_.end() ? found->second.pointerShape : PointerShape::arrow;
}

std::optional<std::uint64_t> HeadlessWindowServer::windowTaking(foundation::Point location) const {
  // Filled front to back under the lock with copies of each filter, which are asked only after the
  // lock is released.
  std::vector<std::pair<std::uint64_t, ClickFilter>> candidates;
  {
    std::lock_guard lock(mutex_);
    for (const Entry* entry : frontToBack()) {
      // Only a window whose frame holds the point is a candidate; a filter can refuse such a press
      // but never take one outside the frame.
      if (entry->record.frame.contains(location))
        candidates.emplace_back(entry->record.number, entry->clickFilter);
    }
  }
  for (const auto& [number, filter] : candidates) {
    // A null filter takes every press on the frame. The first candidate that accepts wins, so a
    // press the front window refuses goes to the one beneath: front refuses and back accepts, and
    // the back window's number is returned.
    if (!filter || filter(location)) return number;
  }
  return std::nullopt;
}

std::optional<WindowRecord> HeadlessWindowServer::windowAt(foundation::Point location) const {
  const auto number = windowTaking(location);
  // The lookup takes the lock again, so a window destroyed in between yields nullopt rather than a
  // stale record.
  return number ? window(*number) : std::nullopt;
}

void HeadlessWindowServer::click(foundation::Point location) {
  // Decided before taking the lock, because windowTaking locks by itself and runs the filters
  // outside the lock.
  const auto taker = windowTaking(location);
  std::vector<std::pair<WindowServerEvent::Kind, Handler>> deliveries;
  {
    std::lock_guard lock(mutex_);
    for (const Entry* entry : frontToBack()) {
      // Every on-screen window gets exactly one event: the taker gets an inside event, and the
      // others get outside events. With no taker, every window gets an outside event.
      const bool isHit = taker && entry->record.number == *taker;
      deliveries.emplace_back(
          isHit ? WindowServerEvent::Kind::mouseDownInside : WindowServerEvent::Kind::mouseDownOutside,
          entry->handler);
    }
  }
  for (const auto& [kind, handler] : deliveries) {
    // Delivered front to back, outside the lock, each with the click's location.
    if (handler) handler(WindowServerEvent{kind, location});
  }
}

}  // namespace desktop
