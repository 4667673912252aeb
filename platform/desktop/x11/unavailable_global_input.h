// What the live desktop hands out for global hot keys, event monitors and typing into other applications
// where the session has none of them (a Wayland session, an X server without the extensions they need):
// services that work as calls but reach nothing, and say so in their answers.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/desktop/hot_key_service.h"
#include "platform/desktop/input_event_service.h"
#include "platform/desktop/synthetic_input_service.h"

namespace desktop::x11 {

// Thread-safe: the state is an atomic counter of handed-out references and a text fixed at construction.
class UnavailableGlobalInput final : public HotKeyService,
                                     public InputEventService,
                                     public SyntheticInputService {
 public:
  // `whyUnavailable`: why the session has none of these, as a sentence for the person. With
  // `offersCommandLine`, each hot key's binding note names the program's command line that presses it, for
  // the person to bind in the desktop's own keyboard settings.
  explicit UnavailableGlobalInput(std::string whyUnavailable, bool offersCommandLine = false)
      : whyUnavailable_(std::move(whyUnavailable)), offersCommandLine_(offersCommandLine) {}

  // Every registration is refused (paramErr): no key is grabbed, so none would ever fire.
  RegistrationResult registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID hotKeyID,
                                    std::uint32_t options) override;
  std::int32_t unregisterHotKey(std::uint64_t reference) override;
  // Handlers are kept by reference only: no hot key reaches them.
  std::uint64_t installHandler(EventTypes eventTypes, Handler handler) override;
  std::optional<foundation::PlistValue> symbolicHotKeys() const override;
  // The US layout: with no keyboard of the session to read, key codes are named as the US keys are.
  std::shared_ptr<const KeyboardLayout> currentKeyboardLayout() const override;
  std::optional<std::string> whyUnavailable() const override { return whyUnavailable_; }
  std::optional<std::string> bindingNote(const std::string& name) const override;

  // Observers are accepted and never called.
  std::size_t addEventObserver(EventObserver observer) override;
  void removeEventObserver(std::size_t token) override;

  // Delivers nothing: false.
  bool postKeyboardEvent(int processIdentifier, const InputEvent& event) override;

 private:
  std::atomic<std::uint64_t> nextReference_{1};
  const std::string whyUnavailable_;
  const bool offersCommandLine_;
};

}  // namespace desktop::x11
