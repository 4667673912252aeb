/*
 * Stands in for the desktop portal on the session bus, serving its GlobalShortcuts and
 * RemoteDesktop interfaces at one object path. A serving thread with its own main context owns the
 * portal's bus name and answers each request method with a request path, followed by that
 * request's Response signal. The serving thread records sessions, bindings and keyboard use under
 * a mutex, and the test thread reads copies of them through the accessors. Activated and
 * Deactivated are queued from the test thread onto the serving context, so they go out in order
 * with the answers. The destructor quits the loop and joins the thread before the context is
 * freed.
 */
#include "tests/platform/desktop/wayland/stand_in_portal.h"

#include <gio/gio.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <thread>

namespace testsupport::live {
namespace {

constexpr const char* kBusName = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.GlobalShortcuts";

// The interfaces are registered by index in this order, GlobalShortcuts first and RemoteDesktop
// second. GDBus checks incoming calls against these declarations, so only the methods listed here
// reach call.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a(sa{sv})" name="shortcuts" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o" name="session_handle"/><arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/><arg type="a{sv}" name="options"/>
    </signal>
    <signal name="Deactivated">
      <arg type="o" name="session_handle"/><arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/><arg type="a{sv}" name="options"/>
    </signal>
    <signal name="ShortcutsChanged">
      <arg type="o" name="session_handle"/><arg type="a(sa{sv})" name="shortcuts"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.RemoteDesktop">
    <method name="CreateSession">
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="SelectDevices">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="Start">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="NotifyKeyboardKeysym">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="i" name="keysym" direction="in"/>
      <arg type="u" name="state" direction="in"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)xml";

constexpr const char* kRemoteDesktopInterface = "org.freedesktop.portal.RemoteDesktop";
// The restore token this desktop hands out for a keyboard the person allowed.
constexpr const char* kRestoreToken = "stand-in-keyboard-token";

// Borrows the string from options and copies it, returning fallback when the key is absent.
std::string stringOption(GVariant* options, const char* key, const char* fallback) {
  const gchar* value = nullptr;
  return g_variant_lookup(options, key, "&s", &value) && value != nullptr ? value : fallback;
}

// The part of an object path for a caller: its unique name without the colon, dots as "_".
std::string senderElement(const gchar* sender) {
  // Skips the leading colon of a unique name, so ":1.42" becomes "1_42". The sender must be a
  // unique name and never null.
  std::string element = sender + 1;
  std::replace(element.begin(), element.end(), '.', '_');
  return element;
}

}  // namespace

// `mutex` guards the records, read by the test's thread and written by the serving thread; the bus objects
// belong to the serving thread, which runs the context they were made in.
struct StandInPortal::State {
  // Reported back as the trigger of every bound shortcut, whatever trigger the caller preferred.
  std::string boundTrigger;
  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  GDBusConnection* bus = nullptr;
  guint ownership = 0;
  // One entry per interface, in the introspection's order.
  guint registrations[2] = {0, 0};
  std::thread serving;
  mutable std::mutex mutex;
  bool isServing = false;
  // Paths of GlobalShortcuts sessions in creation order. emit always uses the last one, and
  // sessionCount counts them; RemoteDesktop sessions are not kept here.
  std::vector<std::string> sessions;
  std::vector<std::vector<Shortcut>> bindings;
  KeyboardRecord keyboardRecord;
  std::string keyboardSession;  // of the remote-desktop session started last
  // Called on the serving thread, outside the mutex, for each key event of the keyboard session.
  std::function<bool(unsigned int keysym, bool isPressed)> keyboard;

  // Answers the method with the request object's path, then sends the request's Response with the
  // results (none when `key` is null), as the portal does once the desktop has decided.
  void answer(GDBusMethodInvocation* invocation, const gchar* sender, const std::string& requestPath,
              const char* key, GVariant* value, const char* secondKey = nullptr,
              GVariant* secondValue = nullptr) {
    // The method's own reply goes out first. Both messages use one connection, so the caller holds
    // the request path before its Response arrives.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", requestPath.c_str()));
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    // The builder takes the floating value.
    if (key != nullptr) g_variant_builder_add(&results, "{sv}", key, value);
    if (secondKey != nullptr) g_variant_builder_add(&results, "{sv}", secondKey, secondValue);
    // Sent to the caller alone, with response code 0, the portal's code for success.
    g_dbus_connection_emit_signal(bus, sender, requestPath.c_str(), "org.freedesktop.portal.Request",
                                  "Response", g_variant_new("(ua{sv})", 0u, &results), nullptr);
  }

  // The remote-desktop interface, keyboard only: every session is allowed, and asks the person (counted)
  // unless its devices were selected with the restore token this desktop handed out.
  void callRemoteDesktop(const gchar* sender, const gchar* method, GVariant* parameters,
                         GDBusMethodInvocation* invocation) {
    const std::string caller = senderElement(sender);
    if (g_strcmp0(method, "NotifyKeyboardKeysym") == 0) {
      const gchar* session = nullptr;
      gint32 keysym = 0;
      guint32 keyState = 0;
      // The options argument is skipped with nullptr, and session borrows its string from
      // parameters.
      g_variant_get(parameters, "(&o@a{sv}iu)", &session, nullptr, &keysym, &keyState);
      std::function<bool(unsigned int, bool)> press;
      {
        std::lock_guard lock(mutex);
        // Only the session started last has the keyboard. A key for any other session is refused.
        if (session == keyboardSession) {
          press = keyboard;
          // Only presses are counted, so a full press and release of one key adds 1.
          if (keyState == 1) ++keyboardRecord.keysPressed;
        }
      }
      // Also reached when the session matches but no keyboard was set.
      if (!press) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                                   "no keyboard in this session");
        return;
      }
      // Called outside the lock: std::mutex is not recursive, so a callback that reads
      // keyboardRecord would otherwise deadlock.
      press(static_cast<unsigned int>(keysym), keyState == 1);
      // A null value sends an empty reply, as this method declares no output.
      g_dbus_method_invocation_return_value(invocation, nullptr);
      return;
    }
    // Each of CreateSession, SelectDevices and Start has its options last. With no handle_token
    // the request ends in "/t", for example ".../request/1_42/t".
    GVariant* options = g_variant_get_child_value(parameters, g_variant_n_children(parameters) - 1);
    const std::string request =
        std::string(kPath) + "/request/" + caller + "/" + stringOption(options, "handle_token", "t");
    if (g_strcmp0(method, "CreateSession") == 0) {
      const std::string session = std::string(kPath) + "/session/" + caller + "/" +
                                  stringOption(options, "session_handle_token", "s");
      g_variant_unref(options);
      answer(invocation, sender, request, "session_handle", g_variant_new_string(session.c_str()));
      return;
    }
    const gchar* session = nullptr;
    // The first argument is the session handle for both SelectDevices and Start.
    g_variant_get_child(parameters, 0, "&o", &session);
    if (g_strcmp0(method, "SelectDevices") == 0) {
      guint32 types = 0;
      // types stays 0 when the caller gives none.
      g_variant_lookup(options, "types", "u", &types);
      const bool isRestored = stringOption(options, "restore_token", "") == std::string(kRestoreToken);
      {
        std::lock_guard lock(mutex);
        keyboardRecord.deviceTypes.push_back(types);
        // The person is counted as asked only when the restore token this desktop hands out was
        // not passed back.
        if (!isRestored) ++keyboardRecord.timesAsked;
      }
      g_variant_unref(options);
      answer(invocation, sender, request, nullptr, nullptr);
      return;
    }
    // The only method left on this interface is Start.
    g_variant_unref(options);
    {
      std::lock_guard lock(mutex);
      // Starting hands the keyboard to this session, replacing any earlier one.
      keyboardSession = session;
      ++keyboardRecord.sessionsStarted;
    }
    // The restore token goes back in the results, so a caller that stores it and passes it to a
    // later SelectDevices is not counted as asked again.
    answer(invocation, sender, request, "devices", g_variant_new_uint32(1), "restore_token",
           g_variant_new_string(kRestoreToken));
  }

  void call(const gchar* sender, const gchar* interface, const gchar* method, GVariant* parameters,
            GDBusMethodInvocation* invocation) {
    if (g_strcmp0(interface, kRemoteDesktopInterface) == 0) {
      callRemoteDesktop(sender, method, parameters, invocation);
      return;
    }
    const std::string caller = senderElement(sender);
    // GlobalShortcuts' CreateSession; its session path is built from session_handle_token in the
    // same way as the request path.
    if (g_strcmp0(method, "CreateSession") == 0) {
      GVariant* options = nullptr;
      g_variant_get(parameters, "(@a{sv})", &options);
      const std::string request =
          std::string(kPath) + "/request/" + caller + "/" + stringOption(options, "handle_token", "t");
      const std::string session = std::string(kPath) + "/session/" + caller + "/" +
                                  stringOption(options, "session_handle_token", "s");
      g_variant_unref(options);
      {
        std::lock_guard lock(mutex);
        sessions.push_back(session);
      }
      answer(invocation, sender, request, "session_handle", g_variant_new_string(session.c_str()));
      return;
    }
    const gchar* session = nullptr;
    GVariant* shortcuts = nullptr;
    const gchar* parent = nullptr;
    GVariant* options = nullptr;
    // BindShortcuts: session handle, shortcuts, parent window and options, with shortcuts and
    // options as new references unreferenced below.
    g_variant_get(parameters, "(&o@a(sa{sv})&s@a{sv})", &session, &shortcuts, &parent, &options);
    const std::string request =
        std::string(kPath) + "/request/" + caller + "/" + stringOption(options, "handle_token", "t");
    std::vector<Shortcut> bound;
    GVariantBuilder answered;
    g_variant_builder_init(&answered, G_VARIANT_TYPE("a(sa{sv})"));
    GVariantIter iter;
    g_variant_iter_init(&iter, shortcuts);
    const gchar* id = nullptr;
    GVariant* properties = nullptr;
    // Each shortcut is recorded as the caller asked, with its preferred trigger, while the answer
    // reports its description with boundTrigger as the trigger description.
    while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &properties)) {
      bound.push_back({id, stringOption(properties, "description", ""),
                       stringOption(properties, "preferred_trigger", "")});
      GVariantBuilder reported;
      g_variant_builder_init(&reported, G_VARIANT_TYPE_VARDICT);
      g_variant_builder_add(&reported, "{sv}", "description",
                            g_variant_new_string(bound.back().description.c_str()));
      g_variant_builder_add(&reported, "{sv}", "trigger_description",
                            g_variant_new_string(boundTrigger.c_str()));
      // Passing the builder ends it into the shortcut's properties dictionary.
      g_variant_builder_add(&answered, "(sa{sv})", id, &reported);
      g_variant_unref(properties);
    }
    g_variant_unref(shortcuts);
    g_variant_unref(options);
    {
      std::lock_guard lock(mutex);
      // One entry per BindShortcuts call, so a second binding appends a second list.
      bindings.push_back(bound);
    }
    answer(invocation, sender, request, "shortcuts", g_variant_builder_end(&answered));
  }

  void emit(const char* signal, const std::string& id) {
    std::string session;
    {
      std::lock_guard lock(mutex);
      // With no GlobalShortcuts session yet, the signal is dropped without a word.
      if (sessions.empty()) return;
      session = sessions.back();
    }
    // Emitted from the serving thread, in order with the answers.
    struct Emission {
      State* state;
      std::string signal;
      std::string session;
      std::string id;
    };
    // From the test thread this is queued on the serving context, not run at once. Emission
    // carries copies, so the caller's strings may go, and the second function frees it after the
    // callback runs.
    g_main_context_invoke_full(
        context, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* emission = static_cast<Emission*>(data);
          GVariantBuilder options;
          g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
          // A null destination broadcasts the signal to every listener.
          g_dbus_connection_emit_signal(
              emission->state->bus, nullptr, kPath, kInterface, emission->signal.c_str(),
              g_variant_new("(osta{sv})", emission->session.c_str(), emission->id.c_str(),
                            static_cast<guint64>(g_get_monotonic_time() / 1000), &options),
              nullptr);
          // Flushed so the signal has left the process before the next queued emission or answer.
          g_dbus_connection_flush_sync(emission->state->bus, nullptr, nullptr);
          return G_SOURCE_REMOVE;
        },
        new Emission{this, signal, session, id}, [](gpointer data) { delete static_cast<Emission*>(data); });
  }
};

// The thread holds a raw pointer. The destructor joins it before state_ is released, so the
// pointer never outlives the State.
StandInPortal::StandInPortal(std::string boundTrigger) : state_(std::make_shared<State>()) {
  state_->boundTrigger = std::move(boundTrigger);
  State* state = state_.get();
  state->serving = std::thread([state] {
    // Made thread-default so that method calls and name callbacks registered below are dispatched
    // in this context, on this thread.
    g_main_context_push_thread_default(state->context);
    state->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // With no bus, the thread ends at once and isServing stays false.
    if (state->bus != nullptr) {
      GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
      // Besides method calls, any property read on either interface, whatever its name, is
      // answered with the uint32 2; no setter is given.
      static const GDBusInterfaceVTable vtable{
          [](GDBusConnection*, const gchar* sender, const gchar*, const gchar* interface, const gchar* method,
             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
            static_cast<State*>(data)->call(sender, interface, method, parameters, invocation);
          },
          [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
             gpointer) -> GVariant* { return g_variant_new_uint32(2); },
          nullptr,
          {}};
      for (int i = 0; i < 2; ++i)
        state->registrations[i] = g_dbus_connection_register_object(state->bus, kPath, node->interfaces[i],
                                                                    &vtable, state, nullptr, nullptr);
      g_dbus_node_info_unref(node);
      // isServing turns true only once the name is acquired, which is what the test waits for
      // before starting the program.
      state->ownership = g_bus_own_name_on_connection(
          state->bus, kBusName, G_BUS_NAME_OWNER_FLAGS_NONE,
          [](GDBusConnection*, const gchar*, gpointer data) {
            auto* state = static_cast<State*>(data);
            std::lock_guard lock(state->mutex);
            state->isServing = true;
          },
          nullptr, state, nullptr);
      // Runs until the destructor posts a quit. Everything after it tears down on this same
      // thread.
      g_main_loop_run(state->loop);
      g_bus_unown_name(state->ownership);
      for (const guint registration : state->registrations)
        g_dbus_connection_unregister_object(state->bus, registration);
      // Flushes pending messages before the connection reference is dropped.
      g_dbus_connection_flush_sync(state->bus, nullptr, nullptr);
      g_object_unref(state->bus);
    }
    g_main_context_pop_thread_default(state->context);
  });
}

StandInPortal::~StandInPortal() {
  // The quit is posted to the serving context so it runs on the serving thread.
  g_main_context_invoke(
      state_->context,
      [](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
      },
      state_->loop);
  // The join comes before the loop and context are freed, since the thread still uses them until
  // it ends.
  state_->serving.join();
  g_main_loop_unref(state_->loop);
  g_main_context_unref(state_->context);
}

bool StandInPortal::isServing() const {
  std::lock_guard lock(state_->mutex);
  return state_->isServing;
}

int StandInPortal::sessionCount() const {
  std::lock_guard lock(state_->mutex);
  return static_cast<int>(state_->sessions.size());
}

std::vector<std::vector<StandInPortal::Shortcut>> StandInPortal::bindings() const {
  std::lock_guard lock(state_->mutex);
  return state_->bindings;
}

void StandInPortal::activate(const std::string& id) { state_->emit("Activated", id); }

// The new callback takes effect from the next NotifyKeyboardKeysym the serving thread handles.
void StandInPortal::setKeyboard(std::function<bool(unsigned int keysym, bool isPressed)> keyboard) {
  std::lock_guard lock(state_->mutex);
  state_->keyboard = std::move(keyboard);
}

StandInPortal::KeyboardRecord StandInPortal::keyboardRecord() const {
  std::lock_guard lock(state_->mutex);
  return state_->keyboardRecord;
}

void StandInPortal::deactivate(const std::string& id) { state_->emit("Deactivated", id); }

}  // namespace testsupport::live
