// Keys typed into whichever window has the keyboard focus through the desktop portal's remote-desktop
// interface (org.freedesktop.portal.RemoteDesktop), keyboard only: what a Wayland session lets a program do
// for a field that takes no text through the accessibility bus.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace desktop::x11 {

// Thread-safe: `mutex_` serialises the session's start and every typing. Each call waits for the portal's
// answers on a main context of its own, so it may be made from any thread but the one that serves the
// portal.
class PortalKeyboard {
 public:
  // Where the portal's restore token is kept between runs, so that the person is asked only once.
  struct TokenStore {
    std::function<std::optional<std::string>()> read;
    std::function<void(const std::string& token)> keep;
  };

  // How long the desktop may take to ask the person and hear the answer.
  static constexpr int kConsentTimeoutMs = 120000;

  // Finds the portal's remote-desktop interface on the session bus; nothing when the session has no bus
  // or its portal does not offer the interface.
  static std::unique_ptr<PortalKeyboard> open(TokenStore tokens);
  ~PortalKeyboard();
  PortalKeyboard(const PortalKeyboard&) = delete;
  PortalKeyboard& operator=(const PortalKeyboard&) = delete;

  // Types the text key by key (a line feed as Return, a tab as Tab). The first call asks the desktop for
  // a keyboard-only session, with the restore token kept from an earlier one, so that the person is asked
  // once; the new restore token is kept. False, typing nothing more, when the desktop refused the session
  // (it is not asked again) or the session ended.
  bool type(const std::string& text);

 private:
  PortalKeyboard(GDBusConnection* bus, TokenStore tokens);
  bool startSession();
  // Calls a method of the interface whose answer comes as the Response signal of a request object and
  // waits for it; the response (0 when granted) and the results (owned by the caller), or nothing when
  // the call was refused or no answer came in time.
  struct Answer;
  std::optional<Answer> request(const char* method,
                                const std::function<GVariant*(const std::string& token)>& parameters);
  GVariant* keysymParameters(unsigned int keysym, bool isPressed) const;
  // Presses and releases a key; false, with the session forgotten, when the desktop stopped taking keys.
  bool strike(unsigned int keysym);

  GDBusConnection* bus_;
  TokenStore tokens_;
  std::mutex mutex_;  // guards everything below
  std::string requestPathPrefix_;
  unsigned tokenCount_ = 0;
  std::string sessionHandle_;
  bool isRefused_ = false;
};

}  // namespace desktop::x11
