/*
 * Binds the program's named global hot keys through the desktop portal's GlobalShortcuts interface
 * on the session bus. open() checks that the portal answers, subscribes to the shortcut signals
 * and asks for a session; a binding requested before the session exists waits and is sent once the
 * session handle arrives. Each portal method answers later through a Response signal on a request
 * object, so callWithResponse subscribes to that object's path before making the call. All of this
 * lives in a shared State whose signal and call closures hold it weakly, so an answer that arrives
 * after the service is gone does nothing.
 */
#include "platform/desktop/x11/portal_hot_keys.h"

#include <gio/gio.h>

#include <algorithm>
#include <functional>

#include "platform/desktop/x11/global_input/desktop_triggers.h"
#include "platform/desktop/x11/portal_requests.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/text_error.h"

namespace desktop::x11 {
namespace {

constexpr const char* kShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";

// The triggers by shortcut name in a portal's list of shortcuts, a(sa{sv}).
std::map<std::string, std::string> triggersOf(GVariant* shortcuts) {
  std::map<std::string, std::string> triggers;
  if (shortcuts == nullptr || !g_variant_is_of_type(shortcuts, G_VARIANT_TYPE("a(sa{sv})"))) return triggers;
  GVariantIter iter;
  g_variant_iter_init(&iter, shortcuts);
  const gchar* id = nullptr;
  GVariant* properties = nullptr;
  while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &properties)) {
    const gchar* trigger = nullptr;
    if (g_variant_lookup(properties, "trigger_description", "&s", &trigger) && trigger != nullptr)
      triggers[id] = trigger;
    g_variant_unref(properties);
  }
  return triggers;
}

}  // namespace

// Shared so that signal subscriptions and pending calls can hold it through weak pointers.
struct PortalHotKeys::State : std::enable_shared_from_this<State> {
  // One subscription's closure; it holds the state weakly, so a signal after the service went does
  // nothing.
  struct Subscriber {
    std::weak_ptr<State> state;
    std::function<void(State&, const gchar* path, const gchar* signal, GVariant* parameters)> receive;
  };

  GDBusConnection* bus = nullptr;
  // Cancelled in the destructor, so that pending calls end as cancelled instead of reaching a
  // State that is gone.
  GCancellable* cancellable = g_cancellable_new();
  std::string requestPathPrefix;
  // Numbers the request tokens so that each request object's path is distinct.
  unsigned tokenCount = 0;
  std::string sessionHandle;  // empty until the portal has made the session
  bool isSessionRefused = false;
  // Only the latest binding asked for before the session is kept.
  std::optional<std::vector<NamedHotKey>> bindingToSend;  // waits for the session
  // The triggers the desktop actually bound, by shortcut name, as it last reported them.
  std::map<std::string, std::string> boundTriggers;
  // The named hot key pressed or released, by name; set by the service.
  std::function<void(const std::string& name, std::uint32_t kind)> activate;
  std::vector<guint> subscriptions;

  // Cancelling first makes pending calls finish as cancelled. The remaining subscriptions are
  // dropped before the bus reference taken over in open() is released.
  ~State() {
    g_cancellable_cancel(cancellable);
    for (const guint subscription : subscriptions) g_dbus_connection_signal_unsubscribe(bus, subscription);
    g_object_unref(cancellable);
    g_object_unref(bus);
  }

  // Each subscription owns a heap Subscriber, which GDBus frees through the destroy callback once
  // the subscription is dropped.
  guint subscribe(const char* interface, const char* signal, const char* path,
                  std::function<void(State&, const gchar*, const gchar*, GVariant*)> receive) {
    auto* subscriber = new Subscriber{weak_from_this(), std::move(receive)};
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus, nullptr, interface, signal, path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* signal,
           GVariant* parameters, gpointer data) {
          auto* subscriber = static_cast<Subscriber*>(data);
          if (auto state = subscriber->state.lock()) subscriber->receive(*state, path, signal, parameters);
        },
        subscriber, [](gpointer data) { delete static_cast<Subscriber*>(data); });
    subscriptions.push_back(subscription);
    return subscription;
  }

  // Taken out of the list as well, so that the destructor does not unsubscribe it a second time.
  void unsubscribe(guint subscription) {
    std::erase(subscriptions, subscription);
    g_dbus_connection_signal_unsubscribe(bus, subscription);
  }

  // Calls a method of the portal whose answer comes later as the Response signal of a request object;
  // `parameters` is given the request's token, for its options. `answered` gets the response (0 when
  // granted) and the results.
  void callWithResponse(const char* method,
                        const std::function<GVariant*(const std::string& token)>& parameters,
                        std::function<void(State&, guint32, GVariant*)> answered) {
    // The third request, for instance, uses "quillo3", and its answer comes on the request prefix
    // followed by "quillo3".
    const std::string token = "quillo" + std::to_string(++tokenCount);
    // Subscribed before the call, on the path the portal will use, so the answer cannot come first.
    auto answer = std::make_shared<guint>(0);
    *answer = subscribe(kPortalRequestInterface, "Response", (requestPathPrefix + token).c_str(),
                        [answer, answered](State& state, const gchar*, const gchar*, GVariant* parameters) {
                          guint32 response = 2;
                          GVariant* results = nullptr;
                          g_variant_get(parameters, "(u@a{sv})", &response, &results);
                          // A request answers once, so its subscription is dropped before the
                          // answer is handled; the results are released afterwards, so `answered`
                          // must not keep them.
                          state.unsubscribe(*answer);
                          answered(state, response, results);
                          g_variant_unref(results);
                        });
    // The call's own closure: a refused call ends the wait for its answer.
    struct Call {
      std::weak_ptr<State> state;
      std::string method;
      std::shared_ptr<guint> answer;
    };
    // The reply carries only the request object's path and is discarded, since the answer comes
    // through the Response signal.
    g_dbus_connection_call(
        bus, kPortalBusName, kPortalPath, kShortcutsInterface, method, parameters(token),
        G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kPortalCallTimeoutMs, cancellable,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Call> call(static_cast<Call*>(data));
          GError* error = nullptr;
          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          if (reply != nullptr) {
            g_variant_unref(reply);
            return;
          }
          // A cancelled call means the State is being destroyed, so nothing is logged.
          if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            g_error_free(error);
            return;
          }
          const std::string why = takeErrorText(error);
          foundation::log("The desktop portal did not take Quillo's " + call->method + " request: " + why);
          // A refused call never creates its request object, so the wait for its Response is ended
          // here, provided the State still exists.
          if (auto state = call->state.lock()) state->unsubscribe(*call->answer);
        },
        new Call{weak_from_this(), method, answer});
  }

  // On success, the session handle is kept and any binding that was waiting is sent. std::exchange
  // clears the waiting binding first, so bind() now sends it instead of storing it again.
  void createSession() {
    callWithResponse(
        "CreateSession",
        [](const std::string& token) {
          GVariantBuilder options;
          g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
          g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
          g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string("quillo"));
          return g_variant_new("(a{sv})", &options);
        },
        [](State& state, guint32 response, GVariant* results) {
          const gchar* handle = nullptr;
          if (response != 0 || !g_variant_lookup(results, "session_handle", "&s", &handle) ||
              handle == nullptr) {
            // Once refused, every later bind() returns without doing anything.
            state.isSessionRefused = true;
            foundation::log("The desktop portal refused Quillo a global-shortcuts session (it answered " +
                            std::to_string(response) + "): global hot keys do nothing.");
            return;
          }
          state.sessionHandle = handle;
          if (auto binding = std::exchange(state.bindingToSend, std::nullopt)) state.bind(*binding);
        });
  }

  // There are three cases: after a refused session, nothing is done; before a session exists, the
  // list is stored to be sent later; with a session, it goes to the portal.
  void bind(const std::vector<NamedHotKey>& hotKeys) {
    if (isSessionRefused) return;
    if (sessionHandle.empty()) {
      bindingToSend = hotKeys;
      return;
    }
    // The session handle is copied into the closure. Taking hotKeys by reference is fine because
    // callWithResponse runs the parameters closure before it returns.
    const std::string session = sessionHandle;
    callWithResponse(
        "BindShortcuts",
        [&hotKeys, session](const std::string& token) {
          GVariantBuilder shortcuts;
          g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
          for (const auto& hotKey : hotKeys) {
            // A hot key without a combination, or whose combination portalTrigger cannot express,
            // is not offered to the portal.
            const auto trigger = hotKey.combination
                                     ? portalTrigger(hotKey.combination->first, hotKey.combination->second)
                                     : std::nullopt;
            if (!trigger) continue;
            GVariantBuilder properties;
            g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&properties, "{sv}", "description",
                                  g_variant_new_string(hotKey.description.c_str()));
            g_variant_builder_add(&properties, "{sv}", "preferred_trigger",
                                  g_variant_new_string(trigger->c_str()));
            g_variant_builder_add(&shortcuts, "(sa{sv})", hotKey.name.c_str(), &properties);
          }
          GVariantBuilder options;
          g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
          g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
          return g_variant_new("(oa(sa{sv})sa{sv})", session.c_str(), &shortcuts, "", &options);
        },
        [](State& state, guint32 response, GVariant* results) {
          if (response != 0) {
            foundation::log("The desktop did not bind Quillo's global shortcuts (it answered " +
                            std::to_string(response) + ").");
            return;
          }
          // When the results have no shortcut list, triggersOf gives an empty map, so the bound
          // triggers are cleared.
          GVariant* shortcuts = g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})"));
          state.setBoundTriggers(triggersOf(shortcuts));
          if (shortcuts != nullptr) g_variant_unref(shortcuts);
        });
  }

  // Observers are notified on every report, even when the triggers did not change.
  void setBoundTriggers(std::map<std::string, std::string> triggers) {
    boundTriggers = std::move(triggers);
    foundation::NotificationCenter::defaultCenter().post(kHotKeyBindingsDidChange, nullptr, {});
  }
};

// Throws when there is no session bus, or when reading the interface's version property fails (the
// portal offers no global shortcuts); the bus is released before the second throw. The version
// value itself is not used.
std::unique_ptr<PortalHotKeys> PortalHotKeys::open() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) throw foundation::TextError("there is no session bus (" + takeErrorText(error) + ")");
  GVariant* version = g_dbus_connection_call_sync(
      bus, kPortalBusName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kShortcutsInterface, "version"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
      kPortalCallTimeoutMs, nullptr, &error);
  if (version == nullptr) {
    g_object_unref(bus);
    throw foundation::TextError("the desktop portal offers no global shortcuts (" + takeErrorText(error) +
                                ")");
  }
  g_variant_unref(version);
  auto state = std::make_shared<State>();
  state->bus = bus;
  state->requestPathPrefix = portalRequestPathPrefix(bus);
  // The subscriptions are made before the session is requested, so no signal about it can be
  // missed.
  for (const char* signal : {"Activated", "Deactivated"}) {
    state->subscribe(kShortcutsInterface, signal, kPortalPath,
                     [](State& state, const gchar*, const gchar* signal, GVariant* parameters) {
                       const gchar* session = nullptr;
                       const gchar* id = nullptr;
                       guint64 timestamp = 0;
                       g_variant_get(parameters, "(&o&st@a{sv})", &session, &id, &timestamp, nullptr);
                       // Signals from other sessions are ignored, as are signals that arrive
                       // before the constructor has set `activate`.
                       if (state.sessionHandle != session || !state.activate) return;
                       state.activate(id, std::string_view(signal) == "Activated"
                                              ? HotKeyEvent::kPressedKind
                                              : HotKeyEvent::kReleasedKind);
                     });
  }
  state->subscribe(kShortcutsInterface, "ShortcutsChanged", kPortalPath,
                   [](State& state, const gchar*, const gchar*, GVariant* parameters) {
                     const gchar* session = nullptr;
                     GVariant* shortcuts = nullptr;
                     g_variant_get(parameters, "(&o@a(sa{sv}))", &session, &shortcuts);
                     if (state.sessionHandle == session) state.setBoundTriggers(triggersOf(shortcuts));
                     g_variant_unref(shortcuts);
                   });
  state->createSession();
  return std::unique_ptr<PortalHotKeys>(new PortalHotKeys(std::move(state)));
}

// Presses and releases of a bound name go on to deliverNamed with their kind.
PortalHotKeys::PortalHotKeys(std::shared_ptr<State> state) : state_(std::move(state)) {
  state_->activate = [this](const std::string& name, std::uint32_t kind) { deliverNamed(name, kind); };
}

PortalHotKeys::~PortalHotKeys() = default;

// The same list again does nothing; the names are recorded before the list is sent or stored.
void PortalHotKeys::bindNamedHotKeys(const std::vector<NamedHotKey>& hotKeys) {
  if (hotKeys == boundNames()) return;
  setBoundNames(hotKeys);
  state_->bind(hotKeys);
}

// A name the desktop did not bind, or bound with an empty description, gives nullopt.
std::optional<std::string> PortalHotKeys::boundTrigger(const std::string& name) const {
  const auto found = state_->boundTriggers.find(name);
  if (found == state_->boundTriggers.end() || found->second.empty()) return std::nullopt;
  return found->second;
}

// The same note holds for every name.
std::optional<std::string> PortalHotKeys::bindingNote(const std::string&) const {
  return "Your desktop keeps global shortcuts in its own settings: it may ask you to confirm or choose the "
         "keys, and you can change them in its keyboard settings. The recorder shows the keys the desktop "
         "bound.";
}

}  // namespace desktop::x11
