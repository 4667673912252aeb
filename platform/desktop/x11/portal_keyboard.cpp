/*
 * Types text into the focused window through the portal's RemoteDesktop interface. `open` only
 * checks that the interface exists. The first `type` call runs `startSession`, which makes three
 * consent requests in order: CreateSession, then SelectDevices (keyboard, persistent, with any
 * stored restore token), then Start. Each request goes through `request`, which waits for the
 * portal's Response signal on a main context of its own. After that, each character becomes a
 * keysym press and release in `strike`. A refusal sets `isRefused_`, so every later call fails at
 * once; a failed key clears only the handle, so the next `type` starts a new session.
 */
#include "platform/desktop/x11/portal_keyboard.h"

#include <gio/gio.h>

#include <utility>

#include "platform/desktop/x11/global_input/keyboard_map.h"
#include "platform/desktop/x11/portal_requests.h"
#include "platform/foundation/log.h"
#include "platform/foundation/utf16.h"

namespace desktop::x11 {
namespace {

constexpr const char* kRemoteDesktopInterface = "org.freedesktop.portal.RemoteDesktop";
constexpr guint32 kKeyboardDevice = 1;
// The session may be restored, without asking, until the person revokes it.
constexpr guint32 kPersistUntilRevoked = 2;
constexpr guint32 kReturnKeysym = 0xff0d;
constexpr guint32 kTabKeysym = 0xff09;

// Adds the handle_token that names the request object, then closes the builder. The portal creates
// the request at the caller's prefix plus this token, which is the path `request` subscribes to.
GVariant* optionsWithToken(const std::string& token, GVariantBuilder& options) {
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  return g_variant_builder_end(&options);
}

}  // namespace

// The default response is nonzero, so an Answer that was never filled never reads as granted (0).
struct PortalKeyboard::Answer {
  guint32 response = 2;
  GVariant* results = nullptr;
};

std::unique_ptr<PortalKeyboard> PortalKeyboard::open(TokenStore tokens) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return nullptr;
  }
  // Reading the interface's version property only proves that the portal offers the interface; the
  // value itself is dropped.
  GVariant* version = g_dbus_connection_call_sync(
      bus, kPortalBusName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kRemoteDesktopInterface, "version"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, kPortalCallTimeoutMs, nullptr, &error);
  if (version == nullptr) {
    g_clear_error(&error);
    g_object_unref(bus);
    return nullptr;
  }
  g_variant_unref(version);
  return std::unique_ptr<PortalKeyboard>(new PortalKeyboard(bus, std::move(tokens)));
}

PortalKeyboard::PortalKeyboard(GDBusConnection* bus, TokenStore tokens)
    : bus_(bus), tokens_(std::move(tokens)), requestPathPrefix_(portalRequestPathPrefix(bus)) {}

// Close is sent without waiting for its reply, but it is flushed so that it leaves before the
// connection is released below.
PortalKeyboard::~PortalKeyboard() {
  std::lock_guard lock(mutex_);
  if (!sessionHandle_.empty()) {
    g_dbus_connection_call(bus_, kPortalBusName, sessionHandle_.c_str(), "org.freedesktop.portal.Session",
                           "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, kPortalCallTimeoutMs, nullptr,
                           nullptr, nullptr);
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
  }
  g_object_unref(bus_);
}

std::optional<PortalKeyboard::Answer> PortalKeyboard::request(
    const char* method, const std::function<GVariant*(const std::string& token)>& parameters) {
  // The counter gives each request a fresh token, and so a request path of its own; the third
  // request's token ends in "3".
  const std::string token = "quillo_keyboard" + std::to_string(++tokenCount_);
  // The answer is heard on a main context of this call's own, subscribed before the call so that it
  // cannot come first.
  GMainContext* context = g_main_context_new();
  // Pushing the context as thread default makes the subscription below deliver its callback here.
  // If this thread served the portal, its own main context would never run while this call waits.
  g_main_context_push_thread_default(context);
  struct Waiting {
    bool isAnswered = false;
    bool isTimedOut = false;
    Answer answer;
  } waiting;
  const guint subscription = g_dbus_connection_signal_subscribe(
      bus_, nullptr, kPortalRequestInterface, "Response", (requestPathPrefix_ + token).c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
         gpointer data) {
        auto& waiting = *static_cast<Waiting*>(data);
        // The first well-formed Response wins; duplicates and signals with another signature are
        // ignored.
        if (waiting.isAnswered || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
        g_variant_get(parameters, "(u@a{sv})", &waiting.answer.response, &waiting.answer.results);
        waiting.isAnswered = true;
      },
      &waiting, nullptr);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus_, kPortalBusName, kPortalPath, kRemoteDesktopInterface, method, parameters(token),
      G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kPortalCallTimeoutMs, nullptr, &error);
  if (reply != nullptr) {
    g_variant_unref(reply);
    // The timeout bounds the whole wait, including the person's consent dialog. After the timeout,
    // `isTimedOut` ends the loop below with no answer.
    GSource* timeout = g_timeout_source_new(kConsentTimeoutMs);
    g_source_set_callback(
        timeout,
        [](gpointer data) {
          static_cast<Waiting*>(data)->isTimedOut = true;
          return G_SOURCE_REMOVE;
        },
        &waiting, nullptr);
    g_source_attach(timeout, context);
    while (!waiting.isAnswered && !waiting.isTimedOut) g_main_context_iteration(context, TRUE);
    g_source_destroy(timeout);
    g_source_unref(timeout);
  } else {
    foundation::log(std::string("The desktop portal did not take Quillo's ") + method +
                    " request: " + takeErrorText(error));
  }
  g_dbus_connection_signal_unsubscribe(bus_, subscription);
  // A signal already queued on the context still comes, and finds the wait over.
  const bool isAnswered = std::exchange(waiting.isAnswered, true);
  // Runs every pending callback without blocking before the context is freed, so that none can
  // reach the stack-held `waiting` afterwards.
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  // A failed call or a timeout gives nothing; `results` is set only when isAnswered is true.
  if (!isAnswered) return std::nullopt;
  return waiting.answer;
}

bool PortalKeyboard::startSession() {
  // Frees any results, marks the keyboard refused so that `type` never asks again, and logs the
  // step with the response code, or that no answer came.
  const auto refused = [&](const char* step, std::optional<Answer> answer) {
    if (answer && answer->results != nullptr) g_variant_unref(answer->results);
    isRefused_ = true;
    sessionHandle_.clear();
    foundation::log(std::string("Inline: the desktop did not let Quillo type into this field (") + step +
                    (answer ? " answered " + std::to_string(answer->response) : " got no answer") + ").");
    return false;
  };
  auto created = request("CreateSession", [](const std::string& token) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string("quillo_keyboard"));
    return g_variant_new("(@a{sv})", optionsWithToken(token, options));
  });
  // The handle points into `created->results`, so it is copied into `sessionHandle_` before the
  // results are freed.
  const gchar* handle = nullptr;
  if (!created || created->response != 0 ||
      !g_variant_lookup(created->results, "session_handle", "&s", &handle) || handle == nullptr)
    return refused("CreateSession", std::move(created));
  sessionHandle_ = handle;
  g_variant_unref(created->results);

  // The stored token is read once per session start; an empty token is sent as none.
  const std::optional<std::string> restoreToken = tokens_.read ? tokens_.read() : std::nullopt;
  auto selected = request("SelectDevices", [&](const std::string& token) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(kKeyboardDevice));
    g_variant_builder_add(&options, "{sv}", "persist_mode", g_variant_new_uint32(kPersistUntilRevoked));
    if (restoreToken && !restoreToken->empty())
      g_variant_builder_add(&options, "{sv}", "restore_token", g_variant_new_string(restoreToken->c_str()));
    return g_variant_new("(o@a{sv})", sessionHandle_.c_str(), optionsWithToken(token, options));
  });
  if (!selected || selected->response != 0) return refused("SelectDevices", std::move(selected));
  g_variant_unref(selected->results);

  auto started = request("Start", [&](const std::string& token) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    // The empty string names no parent window for the portal's dialog.
    return g_variant_new("(os@a{sv})", sessionHandle_.c_str(), "", optionsWithToken(token, options));
  });
  if (!started || started->response != 0) return refused("Start", std::move(started));
  // `devices` is the granted device bitmask. A session started without the keyboard bit counts as
  // refused.
  guint32 devices = 0;
  const bool hasKeyboard =
      g_variant_lookup(started->results, "devices", "u", &devices) && (devices & kKeyboardDevice) != 0;
  const gchar* newToken = nullptr;
  // The new restore token is kept before the keyboard check, so a session started without a
  // keyboard still stores its token.
  if (g_variant_lookup(started->results, "restore_token", "&s", &newToken) && newToken != nullptr &&
      tokens_.keep)
    tokens_.keep(newToken);
  if (!hasKeyboard) return refused("Start without a keyboard", std::move(started));
  g_variant_unref(started->results);
  return true;
}

GVariant* PortalKeyboard::keysymParameters(unsigned int keysym, bool isPressed) const {
  return g_variant_new("(oa{sv}iu)", sessionHandle_.c_str(), nullptr, gint32(keysym),
                       guint32(isPressed ? 1 : 0));
}

bool PortalKeyboard::strike(unsigned int keysym) {
  // The press goes out without waiting for its answer, so that the release follows it at once: the
  // portal handles a session's calls in order, and the release's answer says both were taken. Waiting
  // between them, on a busy desktop, could last past the keyboard's repeat delay, and the field would
  // repeat the key.
  g_dbus_connection_call(bus_, kPortalBusName, kPortalPath, kRemoteDesktopInterface, "NotifyKeyboardKeysym",
                         keysymParameters(keysym, true), nullptr, G_DBUS_CALL_FLAGS_NONE,
                         kPortalCallTimeoutMs, nullptr, nullptr, nullptr);
  GError* error = nullptr;
  GVariant* reply =
      g_dbus_connection_call_sync(bus_, kPortalBusName, kPortalPath, kRemoteDesktopInterface,
                                  "NotifyKeyboardKeysym", keysymParameters(keysym, false), nullptr,
                                  G_DBUS_CALL_FLAGS_NONE, kPortalCallTimeoutMs, nullptr, &error);
  if (reply == nullptr) {
    foundation::log("Inline: the desktop stopped taking Quillo's keys: " + takeErrorText(error));
    // Only the handle is cleared, not `isRefused_`, so the next `type` call tries to start a new
    // session.
    sessionHandle_.clear();
    return false;
  }
  g_variant_unref(reply);
  return true;
}

bool PortalKeyboard::type(const std::string& text) {
  // One lock covers the session start and every key, so texts from two threads never interleave.
  std::lock_guard lock(mutex_);
  if (isRefused_) return false;
  if (sessionHandle_.empty() && !startSession()) return false;
  // Stops at the first key that fails; keys already struck stay typed.
  for (const char32_t character : foundation::unicodeScalars(text)) {
    const unsigned int keysym = character == U'\n'   ? kReturnKeysym
                                : character == U'\t' ? kTabKeysym
                                                     : keysymOfCharacter(character);
    if (!strike(keysym)) return false;
  }
  return true;
}

}  // namespace desktop::x11
