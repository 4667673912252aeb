#include "platform/desktop/x11/global_input/x11_hot_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>

#include "platform/desktop/x11/global_input/keyboard_map.h"
#include "platform/desktop/x11/global_input/virtual_key_codes.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"

namespace desktop::x11 {
namespace {

// References are unique in the process, so a reference kept from another desktop names nothing here.
std::uint64_t nextReference() {
  static std::atomic<std::uint64_t> counter{1ull << 40};
  return ++counter;
}

constexpr unsigned int kRecordedModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

}  // namespace

X11HotKeys::X11HotKeys() : connection_(X11Connection::open()), self_(std::make_shared<X11HotKeys*>(this)) {
  auto held = connection_->lock();
  Display* display = connection_->display();
  numLockMask_ = XkbKeysymToModifiers(display, XK_Num_Lock);
  scrollLockMask_ = XkbKeysymToModifiers(display, XK_Scroll_Lock);
  // A held key then repeats as a release and a press at the same moment, which tells a repeat from a
  // press whose key came up out of sight (its release went to another window once a grab had ended).
  XkbSetDetectableAutoRepeat(display, False, nullptr);
  // Told of every change of the keyboard's keys or of the layout in use, so the layout is read again only
  // then.
  int opcode = 0;
  int error = 0;
  int major = XkbMajorVersion;
  int minor = XkbMinorVersion;
  XkbQueryExtension(display, &opcode, &keyboardEvent_, &error, &major, &minor);
  XkbSelectEvents(display, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                  XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
  XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
  connection_->startEvents([this](XEvent& event) { handleEvent(event); });
}

X11HotKeys::~X11HotKeys() {
  *self_ = nullptr;
  // The event thread reaches the members through connection_: it ends while they are all there; the grabs
  // end with the connection.
  connection_->stopEvents();
  connection_.reset();
}

std::vector<unsigned int> X11HotKeys::lockModifierStates() const {
  std::vector<unsigned int> states;
  for (const unsigned int capsLock : {0u, static_cast<unsigned int>(LockMask)})
    for (const unsigned int numLock : {0u, numLockMask_})
      for (const unsigned int scrollLock : {0u, scrollLockMask_}) {
        const unsigned int state = capsLock | numLock | scrollLock;
        if (std::find(states.begin(), states.end(), state) == states.end()) states.push_back(state);
      }
  return states;
}

void X11HotKeys::grab(unsigned int keycode, unsigned int modifierMask) {
  Display* display = connection_->display();
  for (const unsigned int lockState : lockModifierStates())
    XGrabKey(display, static_cast<int>(keycode), modifierMask | lockState, DefaultRootWindow(display), False,
             GrabModeAsync, GrabModeAsync);
}

void X11HotKeys::ungrab(unsigned int keycode, unsigned int modifierMask) {
  Display* display = connection_->display();
  for (const unsigned int lockState : lockModifierStates())
    XUngrabKey(display, static_cast<int>(keycode), modifierMask | lockState, DefaultRootWindow(display));
}

HotKeyService::RegistrationResult X11HotKeys::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                             HotKeyID hotKeyID, std::uint32_t /*options*/) {
  const std::optional<unsigned int> modifierMask = xModifierMask(modifiers);
  if (!modifierMask || keyCode > 0xFFFF) return {hot_key_status::paramErr, 0};
  auto held = connection_->lock();
  std::optional<unsigned int> keycode;
  try {
    keycode = KeyboardMap::read(connection_->display())->keycode(static_cast<std::uint16_t>(keyCode));
  } catch (const std::exception& error) {
    foundation::log(std::string("Global hot keys: ") + error.what());
  }
  if (!keycode) return {hot_key_status::paramErr, 0};
  bool isGrabbed = false;
  {
    std::lock_guard lock(mutex_);
    isGrabbed = std::any_of(registrations_.begin(), registrations_.end(), [&](const auto& entry) {
      return entry.second.keycode == *keycode && entry.second.modifierMask == *modifierMask;
    });
  }
  // This program holds the combination already: registering it again adds a registration, not a grab.
  if (!isGrabbed) {
    const int error = connection_->checkedRequests([&] { grab(*keycode, *modifierMask); });
    if (error != Success) {
      // Some lock-modifier variants may have been granted before one was refused.
      connection_->checkedRequests([&] { ungrab(*keycode, *modifierMask); });
      return {error == BadAccess ? hot_key_status::eventHotKeyExistsErr : hot_key_status::paramErr, 0};
    }
  }
  const std::uint64_t reference = nextReference();
  std::lock_guard lock(mutex_);
  registrations_[reference] = {*keycode, *modifierMask, hotKeyID};
  return {hot_key_status::noErr, reference};
}

std::int32_t X11HotKeys::unregisterHotKey(std::uint64_t reference) {
  auto held = connection_->lock();
  Registration removed;
  bool isStillHeld = false;
  {
    std::lock_guard lock(mutex_);
    const auto found = registrations_.find(reference);
    if (found == registrations_.end()) return hot_key_status::eventHotKeyInvalidErr;
    removed = found->second;
    registrations_.erase(found);
    isStillHeld = std::any_of(registrations_.begin(), registrations_.end(), [&](const auto& entry) {
      return entry.second.keycode == removed.keycode && entry.second.modifierMask == removed.modifierMask;
    });
  }
  if (!isStillHeld) connection_->checkedRequests([&] { ungrab(removed.keycode, removed.modifierMask); });
  return hot_key_status::noErr;
}

std::uint64_t X11HotKeys::installHandler(EventTypes eventTypes, Handler handler) {
  std::lock_guard lock(mutex_);
  const std::uint64_t reference = nextReference();
  handlers_.emplace(reference, InstalledHandler{std::move(eventTypes), std::move(handler)});
  return reference;
}

std::optional<foundation::PlistValue> X11HotKeys::symbolicHotKeys() const {
  return foundation::PlistValue(foundation::PlistValue::Array{});
}

std::optional<std::string> X11HotKeys::whyUnavailable() const { return std::nullopt; }

std::shared_ptr<const KeyboardLayout> X11HotKeys::currentKeyboardLayout() const {
  auto held = connection_->lock();
  Display* display = connection_->display();
  // The round trip brings any news of a change the server made before this call into the queue.
  XSync(display, False);
  XEvent news;
  bool hasChanged = false;
  while (XCheckTypedEvent(display, keyboardEvent_, &news)) hasChanged = true;
  std::lock_guard lock(mutex_);
  if (hasChanged) isLayoutKnown_ = false;
  if (isLayoutKnown_) return layout_;
  try {
    layout_ = KeyboardMap::read(display)->layout();
  } catch (const std::exception& error) {
    foundation::log(std::string("Keyboard layout: ") + error.what());
    layout_ = nullptr;
  }
  isLayoutKnown_ = true;
  return layout_;
}

bool X11HotKeys::isRepeatedBy(const XEvent& release) {
  Display* display = connection_->display();
  // The server sends a repeat's press right after its release, but not always in the same read. A round
  // trip brings in everything the server sent before it answered, so the press is here now if there is
  // one; never waited for beyond that.
  XSync(display, False);
  struct Repeat {
    unsigned int keycode;
    Time time;
  } repeat{release.xkey.keycode, release.xkey.time};
  XEvent press;
  return XCheckIfEvent(
             display, &press,
             [](Display*, XEvent* event, XPointer argument) -> Bool {
               const auto* wanted = reinterpret_cast<const Repeat*>(argument);
               return event->type == KeyPress && event->xkey.keycode == wanted->keycode &&
                      event->xkey.time == wanted->time;
             },
             reinterpret_cast<XPointer>(&repeat)) == True;
}

void X11HotKeys::handleEvent(XEvent& event) {
  if (event.type == keyboardEvent_) {
    std::lock_guard lock(mutex_);
    isLayoutKnown_ = false;
    return;
  }
  if (event.type != KeyPress && event.type != KeyRelease) return;
  // A key the keyboard repeats while it is held is neither released nor pressed again.
  if (event.type == KeyRelease && isRepeatedBy(event)) return;
  const unsigned int keycode = event.xkey.keycode;
  std::uint32_t kind = HotKeyEvent::kPressedKind;
  std::vector<HotKeyID> hotKeyIDs;
  {
    std::lock_guard lock(mutex_);
    if (event.type == KeyPress) {
      // A press of a key this connection saw go down and never come up: its release went elsewhere.
      heldKeys_.release(keycode);
      hotKeyIDs = heldKeys_.press(keycode, registeredFor(keycode, event.xkey.state));
    } else {
      // Released whatever modifiers are held now: the person may have let them go first.
      kind = HotKeyEvent::kReleasedKind;
      hotKeyIDs = heldKeys_.release(keycode);
    }
  }
  post(hotKeyIDs, kind);
}

std::vector<HotKeyID> X11HotKeys::registeredFor(unsigned int keycode, unsigned int state) const {
  // The lock keys (Caps Lock, Num Lock, Scroll Lock) are no part of a combination.
  const unsigned int modifierMask = state & kRecordedModifiers;
  std::vector<HotKeyID> matching;
  for (const auto& [reference, registration] : registrations_) {
    if (registration.keycode == keycode && registration.modifierMask == modifierMask)
      matching.push_back(registration.hotKeyID);
  }
  return matching;
}

bool X11HotKeys::takeKeyOfHeldKeyboard(unsigned int keycode, unsigned int state, bool isPress) {
  std::vector<HotKeyID> hotKeyIDs;
  bool isHotKeys = false;
  {
    std::lock_guard lock(mutex_);
    if (isPress) {
      auto matching = registeredFor(keycode, state);
      isHotKeys = !matching.empty();
      hotKeyIDs = heldKeys_.press(keycode, std::move(matching));
    } else {
      hotKeyIDs = heldKeys_.release(keycode);
      isHotKeys = !hotKeyIDs.empty();
    }
  }
  post(hotKeyIDs, isPress ? HotKeyEvent::kPressedKind : HotKeyEvent::kReleasedKind);
  return isHotKeys;
}

void X11HotKeys::post(const std::vector<HotKeyID>& hotKeyIDs, std::uint32_t kind) {
  for (const auto& hotKeyID : hotKeyIDs) {
    const HotKeyEvent hotKeyEvent{HotKeyEvent::kKeyboardClass, kind, hotKeyID};
    foundation::RunLoop::main().async([self = std::weak_ptr<X11HotKeys*>(self_), hotKeyEvent] {
      if (const auto alive = self.lock(); alive && *alive) (*alive)->deliver(hotKeyEvent);
    });
  }
}

void X11HotKeys::deliver(const HotKeyEvent& event) {
  std::vector<Handler> interested;
  {
    std::lock_guard lock(mutex_);
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
      const auto& types = it->second.eventTypes;
      if (std::find(types.begin(), types.end(), std::pair{event.eventClass, event.eventKind}) != types.end())
        interested.push_back(it->second.handler);
    }
  }
  for (const auto& handler : interested) {
    if (handler(event) != hot_key_status::eventNotHandledErr) return;
  }
}

}  // namespace desktop::x11
