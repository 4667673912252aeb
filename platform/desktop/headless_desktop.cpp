/*
 * Implements the headless desktop's own services over one mutex-guarded record of screens,
 * applications, the frontmost process, events, permissions, settings and opened URLs, and hands
 * the other services to member objects. Readers return copies. Changes that notify observers
 * update state under the lock and call the observers after releasing it, so an observer may call
 * back into the desktop. The status bar is given the main screen's frame at construction and
 * whenever setScreens replaces the screens.
 */
#include "platform/desktop/headless_desktop.h"

#include <algorithm>

namespace desktop {

HeadlessDesktop::HeadlessDesktop() : screens_{Screen(foundation::Rect(0, 0, 1440, 900))} {
  statusBar_.setScreenFrame(screens_.front().frame);
}

HeadlessDesktop::~HeadlessDesktop() { withdraw(); }

std::vector<Screen> HeadlessDesktop::screens() const {
  std::lock_guard lock(mutex_);
  return screens_;
}

Screen HeadlessDesktop::mainScreen() const {
  std::lock_guard lock(mutex_);
  // front() on an empty vector is undefined, hence the check for the state removeAllScreens
  // leaves.
  return screens_.empty() ? Screen{} : screens_.front();
}

// The status bar keeps the frame it had.
void HeadlessDesktop::removeAllScreens() {
  std::lock_guard lock(mutex_);
  screens_.clear();
}

// The status bar is told before mutex_ is taken, so mutex_ is not held while calling into it; an
// empty list returns before either one changes.
void HeadlessDesktop::setScreens(std::vector<Screen> screens) {
  if (screens.empty()) return;
  statusBar_.setScreenFrame(screens.front().frame);
  std::lock_guard lock(mutex_);
  screens_ = std::move(screens);
}

// Appends to the list, leaving the status bar's frame as it was.
void HeadlessDesktop::addScreen(const Screen& screen) {
  std::lock_guard lock(mutex_);
  screens_.push_back(screen);
}

// Replacing an application keeps its place in the list. Raising nextProcessIdentifier_ past the
// added id keeps launchApplication from reusing it: adding pid 2000 makes the next launch 2001,
// while adding 5 leaves it at 1000.
void HeadlessDesktop::addApplication(const RunningApplication& application) {
  std::lock_guard lock(mutex_);
  const auto found = std::find_if(
      applications_.begin(), applications_.end(),
      [&](const RunningApplication& a) { return a.processIdentifier == application.processIdentifier; });
  if (found != applications_.end()) {
    *found = application;
  } else {
    applications_.push_back(application);
  }
  nextProcessIdentifier_ = std::max(nextProcessIdentifier_, application.processIdentifier + 1);
}

RunningApplication HeadlessDesktop::launchApplication(std::string bundleIdentifier,
                                                      std::string localizedName) {
  RunningApplication application;
  application.bundleIdentifier = std::move(bundleIdentifier);
  application.localizedName = std::move(localizedName);
  return launchApplication(std::move(application));
}

// The counter only grows past every added and launched id, so a launch never reuses an identifier,
// even after its application is removed.
RunningApplication HeadlessDesktop::launchApplication(RunningApplication description) {
  std::lock_guard lock(mutex_);
  description.processIdentifier = nextProcessIdentifier_++;
  applications_.push_back(description);
  return description;
}

// The frontmost mark is cleared by id alone, and activation observers are not told.
bool HeadlessDesktop::removeApplication(int processIdentifier) {
  std::lock_guard lock(mutex_);
  const auto removed = std::erase_if(
      applications_, [&](const RunningApplication& a) { return a.processIdentifier == processIdentifier; });
  if (frontmostProcessIdentifier_ == processIdentifier) frontmostProcessIdentifier_.reset();
  return removed > 0;
}

std::vector<RunningApplication> HeadlessDesktop::applications() const {
  std::lock_guard lock(mutex_);
  return applications_;
}

std::optional<RunningApplication> HeadlessDesktop::application(int processIdentifier) const {
  std::lock_guard lock(mutex_);
  for (const auto& a : applications_) {
    if (a.processIdentifier == processIdentifier) return a;
  }
  return std::nullopt;
}

std::optional<RunningApplication> HeadlessDesktop::applicationWithBundleIdentifier(
    std::string_view bundleIdentifier) const {
  std::lock_guard lock(mutex_);
  for (const auto& a : applications_) {
    if (a.bundleIdentifier == bundleIdentifier) return a;
  }
  return std::nullopt;
}

// The id is copied under the lock, which is released before application() locks again; std::mutex
// is not recursive.
std::optional<RunningApplication> HeadlessDesktop::frontmostApplication() const {
  std::optional<int> pid;
  {
    std::lock_guard lock(mutex_);
    pid = frontmostProcessIdentifier_;
  }
  if (!pid) return std::nullopt;
  return application(*pid);
}

// Observers hear only of a change to a different known application. Setting the current one again,
// clearing the frontmost application or naming an unknown id notifies nobody, and the notification
// runs after the lock ends.
bool HeadlessDesktop::setFrontmostApplication(std::optional<int> processIdentifier) {
  std::optional<RunningApplication> activated;
  {
    std::lock_guard lock(mutex_);
    if (!processIdentifier) {
      frontmostProcessIdentifier_.reset();
      return true;
    }
    const auto found =
        std::find_if(applications_.begin(), applications_.end(),
                     [&](const RunningApplication& a) { return a.processIdentifier == *processIdentifier; });
    if (found == applications_.end()) return false;
    if (frontmostProcessIdentifier_ != processIdentifier) activated = *found;
    frontmostProcessIdentifier_ = processIdentifier;
  }
  if (activated) activationObservers_.notify(*activated);
  return true;
}

bool HeadlessDesktop::activateApplication(int processIdentifier) {
  return setFrontmostApplication(processIdentifier);
}

std::size_t HeadlessDesktop::addActivationObserver(ActivationObserver observer) {
  return activationObservers_.add(std::move(observer));
}

void HeadlessDesktop::removeActivationObserver(std::size_t token) { activationObservers_.remove(token); }

// The origin is stamped here, overwriting whatever the caller set, so posted events can be told
// from injected ones.
void HeadlessDesktop::postEvent(InputEvent event) {
  event.origin = InputEvent::Origin::postedByApplication;
  appendEvent(std::move(event));
}

void HeadlessDesktop::injectEvent(InputEvent event) {
  event.origin = InputEvent::Origin::injected;
  appendEvent(std::move(event));
}

void HeadlessDesktop::appendEvent(InputEvent event) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
  }
  // Outside the lock, so an observer may post further events or add and remove observers.
  eventObservers_.notify(event);
}

std::vector<InputEvent> HeadlessDesktop::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

void HeadlessDesktop::clearEvents() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

std::size_t HeadlessDesktop::addEventObserver(EventObserver observer) {
  return eventObservers_.add(std::move(observer));
}

void HeadlessDesktop::removeEventObserver(std::size_t token) { eventObservers_.remove(token); }

// The process must be a known running application. The event is marked as posted by this program,
// but it never enters events_ or reaches the event observers.
bool HeadlessDesktop::postKeyboardEvent(int processIdentifier, const InputEvent& event) {
  if (!application(processIdentifier)) return false;
  InputEvent delivered = event;
  delivered.origin = InputEvent::Origin::postedByApplication;
  accessibility_.deliverKeyEvent(processIdentifier, std::move(delivered));
  return true;
}

// std::less<> lets a string_view find its key without building a std::string; a missing name
// counts as not granted.
bool HeadlessDesktop::isPermissionGranted(std::string_view permission) const {
  std::lock_guard lock(mutex_);
  const auto found = permissions_.find(permission);
  return found != permissions_.end() && found->second;
}

void HeadlessDesktop::setPermissionGranted(std::string_view permission, bool granted) {
  std::lock_guard lock(mutex_);
  permissions_.insert_or_assign(std::string(permission), granted);
}

// This only records the request; isPermissionGranted does not change.
void HeadlessDesktop::requestPermission(std::string_view permission) {
  std::lock_guard lock(mutex_);
  permissionRequests_.emplace_back(permission);
}

std::vector<std::string> HeadlessDesktop::permissionRequests() const {
  std::lock_guard lock(mutex_);
  return permissionRequests_;
}

CaretBlinking HeadlessDesktop::caretBlinking() const {
  std::lock_guard lock(mutex_);
  return caretBlinking_;
}

void HeadlessDesktop::setCaretBlinking(CaretBlinking blinking) {
  std::lock_guard lock(mutex_);
  caretBlinking_ = blinking;
}

MotionSettings HeadlessDesktop::motionSettings() const {
  std::lock_guard lock(mutex_);
  return motionSettings_;
}

void HeadlessDesktop::setMotionSettings(MotionSettings settings) {
  std::lock_guard lock(mutex_);
  motionSettings_ = settings;
}

bool HeadlessDesktop::openURL(const foundation::URL& url) {
  std::lock_guard lock(mutex_);
  openedURLs_.push_back(url);
  return true;
}

std::vector<foundation::URL> HeadlessDesktop::openedURLs() const {
  std::lock_guard lock(mutex_);
  return openedURLs_;
}

std::optional<foundation::Point> HeadlessDesktop::pointerLocation() const {
  std::lock_guard lock(mutex_);
  return pointerLocation_;
}

void HeadlessDesktop::movePointer(foundation::Point location) {
  std::lock_guard lock(mutex_);
  pointerLocation_ = location;
}

// A click runs in this order: the pointer moves, mouse-down joins the stream and its observers,
// the window server hears the click, then mouse-up follows. Observers of the down event therefore
// run before the window server sees the click.
void HeadlessDesktop::click(foundation::Point location) {
  movePointer(location);
  injectEvent(InputEvent::pointer("leftMouseDown", location));
  windowServer_.click(location);
  injectEvent(InputEvent::pointer("leftMouseUp", location));
}

}  // namespace desktop
