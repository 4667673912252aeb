#include "KeyboardShortcuts/recorder/recorder_cocoa.h"

#include <algorithm>
#include <vector>

#include "KeyboardShortcuts/carbon_keyboard_shortcuts.h"
#include "KeyboardShortcuts/registry.h"
#include "platform/appkit/alert.h"
#include "platform/appkit/application_menu.h"
#include "platform/appkit/beep.h"
#include "platform/appkit/key_codes.h"
#include "platform/appkit/responder.h"
#include "platform/appkit/styled_window.h"
#include "platform/appkit/window.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/window_server_service.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/unicode.h"

namespace KeyboardShortcuts {
namespace {

constexpr std::uint16_t kEscapeKeyCode = 53;
constexpr std::int64_t kF12KeyCode = 111;

// The modifiers a person holds: the device-independent flags without Caps Lock, numeric pad and Function.
appkit::ModifierFlags realModifiers(const appkit::Event& event) {
  return (event.modifierFlags() & appkit::ModifierFlags::deviceIndependentFlagsMask)
      .subtracting(appkit::ModifierFlags::capsLock | appkit::ModifierFlags::numericPad |
                   appkit::ModifierFlags::function);
}

bool isMouseUp(const appkit::Event& event) {
  return event.type() == appkit::EventType::leftMouseUp || event.type() == appkit::EventType::rightMouseUp;
}

// The event's combination as the application's key equivalents read it. A menu item answers to the keys
// as the window names them, which on X11 is not how a hot key names them (Ctrl is the application's
// command but a hot key's control).
Shortcut keyEquivalentCombination(const appkit::Event& event) {
  return Shortcut(event.keyCode(), toCarbonModifiers(event.modifierFlags()));
}

// Whether the person has been told, in this run of the program, that no hot key works in this session,
// or how the desktop runs them.
bool isUnavailabilityTold = false;

// Tab or Shift-Tab: the keys that move the keyboard from one control to the next.
bool isTabKey(const appkit::Event& event, appkit::ModifierFlags modifiers) {
  const auto key = event.specialKey();
  const bool isTab = event.keyCode() == appkit::KeyCode::tab || key == appkit::SpecialKey::tab ||
                     key == appkit::SpecialKey::backTab;
  return isTab && modifiers.subtracting(appkit::ModifierFlags::shift).isEmpty();
}

bool isDeletion(const std::optional<appkit::SpecialKey>& key) {
  return key && (*key == appkit::SpecialKey::delete_ || *key == appkit::SpecialKey::deleteForward ||
                 *key == appkit::SpecialKey::backspace);
}

}  // namespace

void LocalEventMonitor::start() {
  stop();
  monitor_ = appkit::addLocalMonitorForEvents(events, callback);
}

void LocalEventMonitor::stop() {
  if (auto monitor = monitor_.lock()) appkit::removeMonitor(monitor);
  monitor_.reset();
}

std::string recorderText(const std::string& key) {
  auto bundle = foundation::Bundle::main()->resourceBundle("KeyboardShortcuts.bundle");
  if (!bundle) return key;
  return bundle->localizedString(key, "");
}

std::string formatWithText(const std::string& format, const std::string& argument) {
  std::string result;
  bool isArgumentUsed = false;
  for (std::size_t i = 0; i < format.size();) {
    if (format[i] != '%') {
      result += format[i++];
    } else if (format.compare(i, 2, "%%") == 0) {
      result += '%';
      i += 2;
    } else if (!isArgumentUsed && format.compare(i, 2, "%@") == 0) {
      result += argument;
      isArgumentUsed = true;
      i += 2;
    } else if (!isArgumentUsed && format.compare(i, 4, "%1$@") == 0) {
      result += argument;
      isArgumentUsed = true;
      i += 4;
    } else {
      result += format[i++];
    }
  }
  return result;
}

std::shared_ptr<appkit::MenuItem> findMenuConflict(const appkit::Menu& menu, const Shortcut& shortcut) {
  const auto glyph = keyGlyph(shortcut.carbonKeyCode);
  const auto modifiers = shortcut.modifiers();
  for (const auto& item : menu.items()) {
    std::string keyEquivalent = item->keyEquivalent();
    appkit::ModifierFlags mask = item->keyEquivalentModifierMask();
    if (modifiers.contains(appkit::ModifierFlags::shift)) {
      const std::string lower = foundation::lowercased(keyEquivalent);
      if (lower != keyEquivalent) {
        keyEquivalent = lower;
        mask |= appkit::ModifierFlags::shift;
      }
    }
    // An empty glyph would match every item without a key equivalent.
    if (glyph && !glyph->empty() && *glyph == keyEquivalent && mask == modifiers) return item;
    if (item->hasSubmenu()) {
      if (auto found = findMenuConflict(*item->submenu(), shortcut)) return found;
    }
  }
  return nullptr;
}

std::shared_ptr<RecorderCocoa> RecorderCocoa::make(Name name, RecorderChangeAction onChange) {
  foundation::assertMainThread();
  auto recorder = std::make_shared<RecorderCocoa>(Token{}, std::move(name), std::move(onChange));
  recorder->setDelegate(recorder);
  std::weak_ptr<RecorderCocoa> weak = recorder;
  recorder->observer_ = foundation::NotificationCenter::defaultCenter().addObserver(
      kShortcutByNameDidChange, nullptr, nullptr, [weak](const foundation::Notification& notification) {
        auto self = weak.lock();
        if (!self) return;
        const auto name = notification.userInfoValue<Name>("name");
        if (name && name->rawValue == self->shortcutName_.rawValue) self->showStoredShortcut();
      });
  // The desktop reports the keys it bound some time after a shortcut is stored.
  recorder->bindingsObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
      desktop::kHotKeyBindingsDidChange, nullptr, nullptr, [weak](const foundation::Notification&) {
        if (auto self = weak.lock(); self && !self->isRecording()) self->showStoredShortcut();
      });
  return recorder;
}

RecorderCocoa::RecorderCocoa(Token, Name name, RecorderChangeAction onChange)
    : appkit::SearchField(foundation::Rect{}),
      onChange_(std::move(onChange)),
      shortcutName_(std::move(name)) {
  setPlaceholderString(recorderText("record_shortcut"));
  setAlignment(appkit::TextAlignment::center);
  setSearchButtonCell(nullptr);
  setWantsLayer(true);
  setContentHuggingPriority(750, appkit::LayoutOrientation::vertical);
  setContentHuggingPriority(750, appkit::LayoutOrientation::horizontal);
  cancelButton_ = cancelButtonCell();
  showStoredShortcut();
}

RecorderCocoa::~RecorderCocoa() {
  // Taken out of its window while recording, the control never hears that editing ended; the pause it
  // started must not outlive it, or no hot key would run again.
  if (eventMonitor_) {
    eventMonitor_.reset();
    windowResignObserver_.remove();
    letWindowHaveOnlyItsKeys();
    setPaused(false);
  }
}

void RecorderCocoa::setShortcutName(Name name) {
  const bool isOther = name.rawValue != shortcutName_.rawValue;
  shortcutName_ = std::move(name);
  if (isOther) showStoredShortcut();
}

foundation::Size RecorderCocoa::intrinsicContentSize() const {
  return {minimumWidth, appkit::SearchField::intrinsicContentSize().height};
}

void RecorderCocoa::viewDidMoveToWindow() {
  if (!window()) return;
  std::weak_ptr<RecorderCocoa> weak = std::static_pointer_cast<RecorderCocoa>(shared_from_this());
  foundation::RunLoop::main().async([weak] {
    if (auto self = weak.lock()) self->canBecomeKey_ = true;
    // The person opens the settings: a combination another program held may be free by now.
    retryRefusedShortcuts();
  });
}

void RecorderCocoa::showStoredShortcut() {
  const auto shortcut = readStoredShortcut(shortcutName_);
  // Where the desktop chooses the keys, the ones it bound are the ones that work.
  const auto bound = shortcut ? carbon::boundHotKeyTrigger(shortcutName_.rawValue) : std::nullopt;
  setStringValue(bound ? *bound : shortcut ? shortcut->description() : std::string());
  showClearButtonWhenNotEmpty();
}

void RecorderCocoa::showClearButtonWhenNotEmpty() {
  setCancelButtonCell(stringValue().empty() ? nullptr : cancelButton_);
}

void RecorderCocoa::blur() {
  if (auto window = this->window()) appkit::makeFirstResponder(*window, nullptr);
}

void RecorderCocoa::moveFocusOn(bool isBackward) {
  auto window = this->window();
  if (!window) return;
  if (isBackward) {
    window->selectPreviousKeyView();
  } else {
    window->selectNextKeyView();
  }
  // The only control of its window gets the keyboard back from the loop: Tab leaves it all the same.
  if (appkit::firstResponder(*window).get() == this) blur();
}

void RecorderCocoa::focusAgain() {
  if (auto window = this->window()) appkit::makeFirstResponder(*window, shared_from_this());
}

bool RecorderCocoa::becomeFirstResponder() {
  if (!appkit::SearchField::becomeFirstResponder()) return false;
  setPlaceholderString(recorderText("press_shortcut"));
  showClearButtonWhenNotEmpty();
  if (auto* editor = currentEditor()) editor->setInsertionPointColorClear(true);
  setPaused(true);
  std::weak_ptr<RecorderCocoa> weak = std::static_pointer_cast<RecorderCocoa>(shared_from_this());
  eventMonitor_ = std::make_unique<LocalEventMonitor>(
      kRecordedEvents, [weak](const appkit::Event& event) -> std::optional<appkit::Event> {
        auto self = weak.lock();
        if (!self) return std::nullopt;
        return self->recorderEventFilter(event);
      });
  eventMonitor_->start();
  // Another window or program that takes the keyboard (a click there, a window switch) ends recording, and
  // with it the window's taking of every key: the person's keys then go where they are typing.
  if (auto window = this->window()) {
    windowResignObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
        appkit::Window::didResignKeyNotification, window.get(), nullptr,
        [weak](const foundation::Notification&) {
          if (auto self = weak.lock(); self && self->isRecording()) self->blur();
        });
  }
  // Every combination is to reach the monitor, also one another program holds: that is refused with the
  // system alert, instead of going to that program unseen.
  if (auto* window = dynamic_cast<appkit::StyledWindow*>(this->window().get())) {
    if (auto* desktop = desktop::Desktop::current(); desktop && window->windowNumber() != 0) {
      desktop->windowServer().setTakesAllKeys(window->windowNumber(), true);
      windowTakingAllKeys_ = window->windowNumber();
    }
  }
  tellOnceWhenHotKeysCannotWork();
  return true;
}

void RecorderCocoa::letWindowHaveOnlyItsKeys() {
  if (windowTakingAllKeys_ == 0) return;
  if (auto* desktop = desktop::Desktop::current())
    desktop->windowServer().setTakesAllKeys(windowTakingAllKeys_, false);
  windowTakingAllKeys_ = 0;
}

void RecorderCocoa::controlTextDidEndEditing(appkit::TextField&) {
  eventMonitor_.reset();
  windowResignObserver_.remove();
  letWindowHaveOnlyItsKeys();
  setPlaceholderString(recorderText("record_shortcut"));
  showClearButtonWhenNotEmpty();
  setPaused(false);
}

void RecorderCocoa::controlTextDidChange(appkit::TextField&) {
  const bool isEmpty = stringValue().empty();
  if (isEmpty) {
    if (readStoredShortcut(shortcutName_)) setOrClearShortcut(std::nullopt, shortcutName_);
    if (onChange_) onChange_(std::nullopt);
  }
  showClearButtonWhenNotEmpty();
  if (isEmpty) focusAgain();
}

std::optional<appkit::Event> RecorderCocoa::recorderEventFilter(const appkit::Event& event) {
  // The monitor holds the control weakly and hands the event over only while it lives; keep it alive
  // for the whole rule list, which may end recording on the way.
  auto keepAlive = shared_from_this();

  if (isMouseUp(event)) {
    const foundation::Point point = convertPointFromView(event.locationInWindow(), nullptr);
    const foundation::Rect b = bounds();
    const foundation::Rect near(b.minX() - kClickMargin, b.minY() - kClickMargin,
                                b.width() + 2 * kClickMargin, b.height() + 2 * kClickMargin);
    if (!near.contains(point)) {
      blur();
      return event;
    }
  }
  if (!event.isKeyEvent() || event.type() == appkit::EventType::flagsChanged) return std::nullopt;

  const auto modifiers = realModifiers(event);
  const auto specialKey = event.specialKey();
  if (isTabKey(event, modifiers)) {
    const bool isBackward =
        modifiers.contains(appkit::ModifierFlags::shift) || specialKey == appkit::SpecialKey::backTab;
    moveFocusOn(isBackward);
    return std::nullopt;
  }
  if (modifiers.isEmpty() && event.keyCode() == kEscapeKeyCode) {
    blur();
    return std::nullopt;
  }
  if (modifiers.isEmpty() && isDeletion(specialKey)) {
    if (auto cell = cancelButtonCell()) cell->performClick(this);
    return std::nullopt;
  }
  const bool isFunctionKey = specialKey && functionKeys().contains(*specialKey);
  if (modifiers.subtracting(appkit::ModifierFlags::shift).isEmpty() && !isFunctionKey) {
    appkit::beep();
    return std::nullopt;
  }
  const auto shortcut = Shortcut::fromEvent(event);
  if (!shortcut) {
    appkit::beep();
    return std::nullopt;
  }

  if (auto menu = appkit::mainMenu()) {
    if (auto item = findMenuConflict(*menu, keyEquivalentCombination(event))) {
      blur();
      showConflictAlert(formatWithText(recorderText("keyboard_shortcut_used_by_menu_item"), item->title()),
                        std::nullopt);
      focusAgain();
      return std::nullopt;
    }
  }
  if (isUsedBySystem(*shortcut)) {
    blur();
    showConflictAlert(recorderText("keyboard_shortcut_used_by_system"),
                      recorderText("keyboard_shortcuts_can_be_changed"));
    focusAgain();
    return std::nullopt;
  }

  setStringValue(shortcut->description());
  setCancelButtonCell(cancelButton_);
  storeShortcut(*shortcut, shortcutName_);
  if (onChange_) onChange_(*shortcut);
  blur();
  return std::nullopt;
}

bool RecorderCocoa::isUsedBySystem(const Shortcut& shortcut) {
  if (!(shortcut.carbonKeyCode == kF12KeyCode && shortcut.carbonModifiers == 0)) {
    const auto systemShortcuts = CarbonKeyboardShortcuts::systemHotKeyShortcuts();
    if (std::find(systemShortcuts.begin(), systemShortcuts.end(), shortcut) != systemShortcuts.end())
      return true;
  }
  // A desktop without a list of its own hot keys (X11) tells one held by another program only when asked
  // for it; asked now, before the shortcut is stored, it is never stored to do nothing. Plain F12 too.
  return CarbonKeyboardShortcuts::isHeldByAnotherProgram(shortcut);
}

void RecorderCocoa::tellOnceWhenHotKeysCannotWork() {
  if (isUnavailabilityTold) return;
  const auto why = CarbonKeyboardShortcuts::hotKeysUnavailableReason();
  const auto note = carbon::hotKeyBindingNote(shortcutName_.rawValue);
  if (!why && !note) return;
  isUnavailabilityTold = true;
  const std::string message =
      recorderText(why ? "keyboard_shortcuts_unavailable" : "keyboard_shortcuts_by_desktop");
  const std::string reason = why && note ? *why + " " + *note : why ? *why : *note;
  // After the focus handshake that started recording; the shortcut is still recorded and stored, for a
  // session where hot keys work.
  std::weak_ptr<RecorderCocoa> weak = std::static_pointer_cast<RecorderCocoa>(shared_from_this());
  foundation::RunLoop::main().async([weak, message, reason] {
    auto self = weak.lock();
    if (!self || !self->isRecording()) return;
    self->blur();
    self->showConflictAlert(message, reason);
    self->focusAgain();
  });
}

void RecorderCocoa::showConflictAlert(const std::string& message,
                                      const std::optional<std::string>& informativeText) {
  appkit::Alert alert;
  alert.setMessageText(message);
  if (informativeText) alert.setInformativeText(*informativeText);
  alert.setAlertStyle(appkit::AlertStyle::warning);
  alert.setIcon(std::nullopt);
  if (auto window = this->window()) {
    alert.beginSheetModal(window,
                          [](appkit::ModalResponse response) { appkit::stopModalWithCode(response); });
    appkit::runModalForWindow(*window);
  } else {
    alert.runModal();
  }
}

namespace detail {

void resetRecorderForTesting() { isUnavailabilityTold = false; }

}  // namespace detail
}  // namespace KeyboardShortcuts
