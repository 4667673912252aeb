// Other applications' user-interface elements on a Linux desktop, reached through AT-SPI (the desktop's
// accessibility bus): the focused element of a process, its role in the platform's role names, text,
// selection in UTF-16 units, bounds and actions, and writes of text and selection.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/accessibility_service.h"
#include "platform/desktop/atspi/atspi_bus.h"

namespace desktop::atspi {

// Thread-safe: `mutex_` guards the table of named elements and the remembered texts; the bus calls are
// made outside it, each with the bus's time limit, so a program that does not answer holds up only the
// caller that asked it.
//
// A call of this program fetches only what it names, with a fixed number of bus calls for each attribute
// (finding the focused element is one search inside the application, whatever the size of its tree), and
// a text is read once: bounds of a range of it are worked out from the text read last while the text's
// length is unchanged.
class AtspiAccessibility final : public AccessibilityService {
 public:
  // Connects to the accessibility bus if the session has one that answers; otherwise the service is
  // there but reaches nothing, and isTrusted() is false.
  AtspiAccessibility();
  ~AtspiAccessibility() override;
  AtspiAccessibility(const AtspiAccessibility&) = delete;
  AtspiAccessibility& operator=(const AtspiAccessibility&) = delete;

  // Whether this program may read other applications' elements: the accessibility bus answered.
  bool isTrusted() const { return bus_ != nullptr; }
  // The bus itself, for the services that listen to it; null when it does not answer.
  AtspiBus* bus() { return bus_.get(); }
  // Where applications cannot know where their windows stand on the screen (a Wayland session), the
  // bounds they give are not the screen's, and bounds of text ranges are not reported. Set once while
  // the desktop is made, before any thread asks.
  void setTextBoundsOnScreen(bool areOnScreen) { areTextBoundsOnScreen_ = areOnScreen; }

  // The calls made on the accessibility bus so far.
  std::uint64_t busCallCount() const { return bus_ ? bus_->callCount() : 0; }

  // Any read of an application's own element also reads its object attributes: Chromium-based programs
  // (browsers and Electron applications) build their accessibility tree only once they see an assistive
  // technology at work, and take that read as the sign.
  std::optional<AccessibleElement> reach(const AccessibilityCall& call) override;
  // Text roles are "AXTextArea" (several lines), "AXTextField" (one line) and "AXComboBox"; a password
  // field is "AXSecureTextField", outside them, and neither its text nor its selection is ever read.
  std::optional<AccessibleElement> element(int processIdentifier, int elementId) const override;
  // The focused element of the process's windows, if any.
  std::optional<int> focusedElementId(int processIdentifier) const override;
  std::optional<foundation::Rect> boundsForRange(int processIdentifier, int elementId,
                                                 AccessibleRange range) const override;

  bool setValue(int processIdentifier, int elementId, const std::string& text) override;
  bool setSelectedTextRange(int processIdentifier, int elementId, AccessibleRange range) override;
  // "AXManualAccessibility" and "AXEnhancedUserInterface" set to true, on an application or on the
  // system-wide element (process 0), turn the session's accessibility switch on (the bus's IsEnabled
  // status, which Chromium, Electron and Qt programs read to decide whether to take part); nothing else
  // can be written, and no screen reader is asked for.
  bool setAttribute(int processIdentifier, int elementId, const std::string& name,
                    const AccessibleValue& value) override;

 private:
  // What a call needs fetched.
  struct Wanted {
    // The role (and with it whether the element is still there); an action read goes without it.
    bool role = true;
    bool name = false;
    bool extents = false;
    bool text = false;
    bool selection = false;
    bool characterCount = false;
    bool focus = false;
    bool actions = false;
    std::optional<AccessibleRange> boundsOfRange;
  };
  // A text as read last, to work out offsets without reading it again.
  struct ReadText {
    std::string text;
    std::int64_t characters = 0;
  };
  // The elements of one process this program has named, by number; number 0 is its application.
  struct Process {
    std::vector<ObjectRef> elements;
    std::map<int, ReadText> texts;
  };

  static Wanted wantedFor(const AccessibilityCall& call);
  static Wanted everything();
  // The object of an element; nothing for an unknown one or a process that is not running.
  std::optional<ObjectRef> objectOf(int processIdentifier, int elementId) const;
  std::optional<ObjectRef> findApplication(int processIdentifier) const;
  void forgetProcess(int processIdentifier) const;
  int idOf(int processIdentifier, const ObjectRef& object) const;
  std::optional<AccessibleElement> fetch(int processIdentifier, int elementId, const Wanted& wanted) const;
  std::optional<int> findFocused(int processIdentifier, const ObjectRef& application) const;
  // The element's text, from the last read while its length is unchanged.
  std::optional<std::string> currentText(int processIdentifier, int elementId, const ObjectRef& object) const;
  void rememberText(int processIdentifier, int elementId, const std::string& text) const;

  std::unique_ptr<AtspiBus> bus_;
  bool areTextBoundsOnScreen_ = true;
  mutable std::mutex mutex_;  // guards processes_ and busProcesses_
  mutable std::map<int, Process> processes_;
  // The process behind each application's bus name, which never changes while the name lives.
  mutable std::map<std::string, int> busProcesses_;
};

}  // namespace desktop::atspi
