// The common part of the hot-key services of a Wayland session, where the desktop and not the program owns
// the keyboard: the program's registrations are kept (none is refused: the desktop decides what reaches
// the program), and a named hot key the desktop reports pressed or released goes to the handlers as its
// recorded combination's.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/hot_key_service.h"

namespace desktop::x11 {

// Main-thread state without a lock: registrations, bindings and handlers come from the main thread, and
// the desktop's reports arrive there.
class DesktopBoundHotKeys : public HotKeyService {
 public:
  RegistrationResult registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID hotKeyID,
                                    std::uint32_t options) override;
  std::int32_t unregisterHotKey(std::uint64_t reference) override;
  std::uint64_t installHandler(EventTypes eventTypes, Handler handler) override;
  // The desktop lists no hot keys of its own to the program: an empty list.
  std::optional<foundation::PlistValue> symbolicHotKeys() const override;
  // The keys are named as a US keyboard names them: the desktop shows the program no keyboard.
  std::shared_ptr<const KeyboardLayout> currentKeyboardLayout() const override;
  std::optional<std::string> whyUnavailable() const override { return std::nullopt; }

 protected:
  // The named hot keys as last bound.
  const std::vector<NamedHotKey>& boundNames() const { return boundNames_; }
  void setBoundNames(std::vector<NamedHotKey> hotKeys) { boundNames_ = std::move(hotKeys); }
  // The named hot key's press or release (HotKeyEvent::kPressedKind, kReleasedKind), delivered to the
  // handlers for each registration of its recorded combination; nothing for a name without one.
  void deliverNamed(const std::string& name, std::uint32_t kind);

 private:
  struct Registration {
    std::pair<std::uint32_t, std::uint32_t> combination;
    HotKeyID hotKeyID;
  };
  struct InstalledHandler {
    EventTypes eventTypes;
    Handler handler;
  };

  std::vector<NamedHotKey> boundNames_;
  std::map<std::uint64_t, Registration> registrations_;
  std::map<std::uint64_t, InstalledHandler> handlers_;
  std::uint64_t nextReference_ = 1;
};

}  // namespace desktop::x11
