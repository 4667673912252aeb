/*
 * Drives one mutter remote-desktop session over the session bus: the constructor creates and
 * starts it, notify, press and type send key symbols into it, and the destructor stops it. Every
 * call goes through callOn, which writes a failing call's reason into failure_. Once failure_ is
 * non-empty, notify refuses every later key, so one failed call ends the typing.
 */
#include "tests/platform/desktop/wayland/inline/mutter_keyboard.h"

#include <gio/gio.h>

namespace live_wayland_inline_test {
namespace {

constexpr const char* kService = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* kSessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr unsigned int kShiftKey = 0xffe1;
constexpr unsigned int kReturnKey = 0xff0d;
constexpr int kCallTimeout = 10000;

// Calls a method; the reply (to be unreferenced) or null with `failure` saying why.
GVariant* callOn(GDBusConnection* bus, const std::string& path, const char* interface, const char* method,
                 GVariant* parameters, std::string& failure) {
  GError* error = nullptr;
  GVariant* reply =
      g_dbus_connection_call_sync(bus, kService, path.c_str(), interface, method, parameters, nullptr,
                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeout, nullptr, &error);
  // A null reply is the only failure signal, and the text is prefixed with the method, such as
  // "Start: ...".
  if (reply == nullptr) {
    failure = std::string(method) + ": " + (error != nullptr ? error->message : "no answer");
    g_clear_error(&error);
  }
  return reply;
}

}  // namespace

MutterKeyboard::MutterKeyboard() {
  GError* error = nullptr;
  bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus_ == nullptr) {
    failure_ = std::string("no session bus: ") + (error != nullptr ? error->message : "");
    g_clear_error(&error);
    return;
  }
  GVariant* created =
      callOn(bus_, "/org/gnome/Mutter/RemoteDesktop", kService, "CreateSession", nullptr, failure_);
  if (created == nullptr) return;
  const gchar* path = nullptr;
  g_variant_get(created, "(&o)", &path);
  // An empty session_ keeps the destructor from sending Stop.
  session_ = path != nullptr ? path : "";
  g_variant_unref(created);
  // A failed Start sets failure_ but keeps session_, so the destructor still stops the created
  // session.
  if (GVariant* started = callOn(bus_, session_, kSessionInterface, "Start", nullptr, failure_))
    g_variant_unref(started);
}

MutterKeyboard::~MutterKeyboard() {
  if (bus_ != nullptr && !session_.empty()) {
    std::string ignored;
    if (GVariant* stopped = callOn(bus_, session_, kSessionInterface, "Stop", nullptr, ignored))
      g_variant_unref(stopped);
  }
  if (bus_ != nullptr) g_object_unref(bus_);
}

bool MutterKeyboard::notify(unsigned int keySymbol, bool isPressed) {
  // Any earlier failure, from the constructor or a previous key, makes every later key fail
  // without a call.
  if (!failure_.empty()) return false;
  GVariant* reply = callOn(bus_, session_, kSessionInterface, "NotifyKeyboardKeysym",
                           g_variant_new("(ub)", keySymbol, isPressed), failure_);
  if (reply == nullptr) return false;
  g_variant_unref(reply);
  return true;
}

bool MutterKeyboard::press(unsigned int keySymbol, bool isShiftHeld) {
  bool isDone = true;
  if (isShiftHeld) isDone = notify(kShiftKey, true);
  if (isDone && failure_.empty()) {
    // The release follows the press at once, as a person's does: a wait for the compositor's answer in
    // between could, on a busy machine, last past the keyboard's repeat delay and repeat the key.
    g_dbus_connection_call(bus_, kService, session_.c_str(), kSessionInterface, "NotifyKeyboardKeysym",
                           g_variant_new("(ub)", keySymbol, TRUE), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           kCallTimeout, nullptr, nullptr, nullptr);
    isDone = notify(keySymbol, false);
  }
  // Joined with &&, so a failed key still makes press return false.
  if (isShiftHeld) isDone = notify(kShiftKey, false) && isDone;
  return isDone;
}

bool MutterKeyboard::type(const std::string& text,
                          const std::function<bool(const std::string& typedSoFar)>& isArrived) {
  std::string typed;
  for (const char character : text) {
    // The cast keeps bytes above 127 from turning negative. For ASCII the key symbol is the
    // character's own code, so 'a' becomes 0x61.
    const unsigned int keySymbol = character == '\n' ? kReturnKey : static_cast<unsigned char>(character);
    if (!press(keySymbol)) return false;
    typed += character;
    // typed already holds the character just pressed, so for "ab" isArrived sees "a" and then
    // "ab". The first false stops the typing.
    if (!isArrived(typed)) return false;
  }
  return true;
}

}  // namespace live_wayland_inline_test
