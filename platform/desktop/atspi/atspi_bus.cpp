#include "platform/desktop/atspi/atspi_bus.h"

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/desktop/environment_value.h"

namespace desktop::atspi {
namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kText = "org.a11y.atspi.Text";
constexpr const char* kNullPath = "/org/a11y/atspi/null";
// The coordinates of the whole X screen.
constexpr guint32 kScreenCoordinates = 0;
// Collection match types and sort orders, with the bus's numbers.
constexpr gint32 kMatchAll = 1;
constexpr guint32 kSortCanonical = 1;

// GLib reports failures through a GError that the caller frees.
class CallError {
 public:
  CallError() = default;
  ~CallError() { g_clear_error(&error_); }
  CallError(const CallError&) = delete;
  CallError& operator=(const CallError&) = delete;
  GError** out() {
    g_clear_error(&error_);
    return &error_;
  }
  const GError* get() const { return error_; }

 private:
  GError* error_ = nullptr;
};

struct VariantUnref {
  void operator()(GVariant* variant) const {
    if (variant) g_variant_unref(variant);
  }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

struct ConnectionUnref {
  void operator()(GDBusConnection* connection) const {
    if (connection) g_object_unref(connection);
  }
};
using Connection = std::unique_ptr<GDBusConnection, ConnectionUnref>;

// The session bus, without ever starting one: GLib would otherwise launch a bus of its own (and its
// daemons would outlive the program) when the session has none.
Connection sessionBus() {
  std::string address = environmentValue("DBUS_SESSION_BUS_ADDRESS");
  if (address.empty()) {
    const std::string runtime = environmentValue("XDG_RUNTIME_DIR");
    std::error_code error;
    if (runtime.empty() || !std::filesystem::exists(runtime + "/bus", error)) return nullptr;
    address = "unix:path=" + runtime + "/bus";
  }
  CallError error;
  return Connection(g_dbus_connection_new_for_address_sync(
      address.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, error.out()));
}

// The accessibility bus's address, as its launcher (started on demand by the session bus) gives it.
std::string accessibilityBusAddress() {
  if (std::string address = environmentValue("AT_SPI_BUS_ADDRESS"); !address.empty()) return address;
  const auto bus = sessionBus();
  if (!bus) return "";
  CallError error;
  Variant reply(g_dbus_connection_call_sync(bus.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                            "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, error.out()));
  if (!reply) return "";
  const gchar* address = nullptr;
  g_variant_get(reply.get(), "(&s)", &address);
  return address ? address : "";
}

ObjectRef objectRefOf(GVariant* pair) {
  const gchar* busName = nullptr;
  const gchar* path = nullptr;
  g_variant_get(pair, "(&s&o)", &busName, &path);
  return {busName ? busName : "", path ? path : ""};
}

std::vector<ObjectRef> objectRefsOf(GVariant* array) {
  std::vector<ObjectRef> objects;
  GVariantIter iter;
  g_variant_iter_init(&iter, array);
  while (GVariant* pair = g_variant_iter_next_value(&iter)) {
    objects.push_back(objectRefOf(pair));
    g_variant_unref(pair);
  }
  return objects;
}

foundation::Rect rectOf(gint32 x, gint32 y, gint32 width, gint32 height) {
  return foundation::Rect{{double(x), double(y)}, {double(width), double(height)}};
}

bool booleanReply(GVariant* reply) {
  Variant owned(reply);
  if (!owned) return false;
  gboolean isDone = FALSE;
  g_variant_get(owned.get(), "(b)", &isDone);
  return isDone;
}

}  // namespace

bool ObjectRef::isNull() const { return busName.empty() || path.empty() || path == kNullPath; }

std::unique_ptr<AtspiBus> AtspiBus::connect() {
  std::string address = accessibilityBusAddress();
  if (address.empty()) return nullptr;
  std::unique_ptr<AtspiBus> bus(new AtspiBus(std::move(address)));
  if (bus->connection() == nullptr) return nullptr;
  return bus;
}

AtspiBus::AtspiBus(std::string address) : address_(std::move(address)) {}

AtspiBus::~AtspiBus() {
  if (subscription_ != 0 && listeningConnection_ != nullptr)
    g_dbus_connection_signal_unsubscribe(listeningConnection_, subscription_);
  if (listeningConnection_) g_object_unref(listeningConnection_);
  if (connection_) g_object_unref(connection_);
}

GDBusConnection* AtspiBus::connection() {
  std::lock_guard lock(connectionMutex_);
  if (connection_ != nullptr && g_dbus_connection_is_closed(connection_)) {
    g_object_unref(connection_);
    connection_ = nullptr;
  }
  if (connection_ == nullptr) {
    CallError error;
    connection_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, error.out());
    // A vanished peer must not end this program.
    if (connection_ != nullptr) g_dbus_connection_set_exit_on_close(connection_, FALSE);
  }
  return connection_;
}

GVariant* AtspiBus::call(const std::string& busName, const std::string& path, const char* interface,
                         const char* method, GVariant* parameters, const char* replyType, bool* isUnsupported,
                         bool mayStartService) {
  if (isUnsupported) *isUnsupported = false;
  GDBusConnection* bus = connection();
  if (bus == nullptr) {
    if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
    return nullptr;
  }
  ++callCount_;
  CallError error;
  // Applications are never started by a call: one that is gone simply does not answer.
  GVariant* reply =
      g_dbus_connection_call_sync(bus, busName.c_str(), path.c_str(), interface, method, parameters,
                                  replyType ? G_VARIANT_TYPE(replyType) : nullptr,
                                  mayStartService ? G_DBUS_CALL_FLAGS_NONE : G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                  int(kCallTimeout.count()), nullptr, error.out());
  if (reply == nullptr && isUnsupported != nullptr && error.get() != nullptr) {
    *isUnsupported = g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
                     g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
                     g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY);
  }
  return reply;
}

std::optional<GVariant*> AtspiBus::property(const ObjectRef& object, const char* interface,
                                            const char* name) {
  Variant reply(call(object.busName, object.path, "org.freedesktop.DBus.Properties", "Get",
                     g_variant_new("(ss)", interface, name), "(v)"));
  if (!reply) return std::nullopt;
  GVariant* value = nullptr;
  g_variant_get(reply.get(), "(v)", &value);
  return value;
}

std::optional<std::vector<ObjectRef>> AtspiBus::applications() {
  Variant reply(
      call("org.a11y.atspi.Registry", kApplicationRootPath, kAccessible, "GetChildren", nullptr, "(a(so))"));
  if (!reply) return std::nullopt;
  Variant array(g_variant_get_child_value(reply.get(), 0));
  return objectRefsOf(array.get());
}

std::optional<int> AtspiBus::processOf(const std::string& busName) {
  Variant reply(call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "GetConnectionUnixProcessID", g_variant_new("(s)", busName.c_str()), "(u)"));
  if (!reply) return std::nullopt;
  guint32 pid = 0;
  g_variant_get(reply.get(), "(u)", &pid);
  return int(pid);
}

std::optional<std::uint32_t> AtspiBus::role(const ObjectRef& object) {
  Variant reply(call(object.busName, object.path, kAccessible, "GetRole", nullptr, "(u)"));
  if (!reply) return std::nullopt;
  guint32 role = 0;
  g_variant_get(reply.get(), "(u)", &role);
  return role;
}

std::optional<std::uint64_t> AtspiBus::states(const ObjectRef& object) {
  Variant reply(call(object.busName, object.path, kAccessible, "GetState", nullptr, "(au)"));
  if (!reply) return std::nullopt;
  Variant words(g_variant_get_child_value(reply.get(), 0));
  std::uint64_t states = 0;
  const gsize count = g_variant_n_children(words.get());
  for (gsize i = 0; i < count && i < 2; ++i) {
    guint32 word = 0;
    g_variant_get_child(words.get(), i, "u", &word);
    states |= std::uint64_t(word) << (32 * i);
  }
  return states;
}

std::optional<std::string> AtspiBus::name(const ObjectRef& object) {
  const auto value = property(object, kAccessible, "Name");
  if (!value) return std::nullopt;
  Variant owned(*value);
  if (!g_variant_is_of_type(owned.get(), G_VARIANT_TYPE_STRING)) return std::nullopt;
  return std::string(g_variant_get_string(owned.get(), nullptr));
}

std::optional<std::vector<ObjectRef>> AtspiBus::children(const ObjectRef& object) {
  Variant reply(call(object.busName, object.path, kAccessible, "GetChildren", nullptr, "(a(so))"));
  if (!reply) return std::nullopt;
  Variant array(g_variant_get_child_value(reply.get(), 0));
  return objectRefsOf(array.get());
}

std::optional<std::map<std::string, std::string>> AtspiBus::attributes(const ObjectRef& object) {
  Variant reply(call(object.busName, object.path, kAccessible, "GetAttributes", nullptr, "(a{ss})"));
  if (!reply) return std::nullopt;
  std::map<std::string, std::string> attributes;
  GVariantIter* iter = nullptr;
  g_variant_get(reply.get(), "(a{ss})", &iter);
  const gchar* key = nullptr;
  const gchar* value = nullptr;
  while (g_variant_iter_next(iter, "{&s&s}", &key, &value)) attributes.emplace(key, value);
  g_variant_iter_free(iter);
  return attributes;
}

std::optional<foundation::Rect> AtspiBus::extents(const ObjectRef& object) {
  Variant reply(call(object.busName, object.path, "org.a11y.atspi.Component", "GetExtents",
                     g_variant_new("(u)", kScreenCoordinates), "((iiii))"));
  if (!reply) return std::nullopt;
  gint32 x = 0, y = 0, width = 0, height = 0;
  g_variant_get(reply.get(), "((iiii))", &x, &y, &width, &height);
  return rectOf(x, y, width, height);
}

std::optional<ObjectRef> AtspiBus::firstDescendantInState(const ObjectRef& object, std::uint32_t state) {
  const gint32 low = state < 32 ? gint32(1u << state) : 0;
  const gint32 high = state >= 32 && state < 64 ? gint32(1u << (state - 32)) : 0;
  // The rule: the state set holds the state; no condition on attributes, roles or interfaces.
  GVariant* parameters =
      g_variant_new_parsed("(([%i, %i], %i, @a{ss} {}, %i, @ai [], %i, @as [], %i, false), %u, 1, true)", low,
                           high, kMatchAll, kMatchAll, kMatchAll, kMatchAll, kSortCanonical);
  Variant reply(
      call(object.busName, object.path, "org.a11y.atspi.Collection", "GetMatches", parameters, "(a(so))"));
  if (!reply) return std::nullopt;
  Variant array(g_variant_get_child_value(reply.get(), 0));
  const auto found = objectRefsOf(array.get());
  if (found.empty() || found.front().isNull()) return std::nullopt;
  return found.front();
}

std::optional<std::string> AtspiBus::text(const ObjectRef& object) {
  Variant reply(call(object.busName, object.path, kText, "GetText", g_variant_new("(ii)", 0, -1), "(s)"));
  if (!reply) return std::nullopt;
  const gchar* text = nullptr;
  g_variant_get(reply.get(), "(&s)", &text);
  return std::string(text ? text : "");
}

std::optional<std::int64_t> AtspiBus::textProperty(const ObjectRef& object, const char* name) {
  const auto value = property(object, kText, name);
  if (!value) return std::nullopt;
  Variant owned(*value);
  if (!g_variant_is_of_type(owned.get(), G_VARIANT_TYPE_INT32)) return std::nullopt;
  return g_variant_get_int32(owned.get());
}

std::optional<std::int64_t> AtspiBus::characterCount(const ObjectRef& object) {
  return textProperty(object, "CharacterCount");
}

std::optional<std::int64_t> AtspiBus::caretOffset(const ObjectRef& object) {
  return textProperty(object, "CaretOffset");
}

std::optional<std::int64_t> AtspiBus::selectionCount(const ObjectRef& object) {
  Variant reply(call(object.busName, object.path, kText, "GetNSelections", nullptr, "(i)"));
  if (!reply) return std::nullopt;
  gint32 count = 0;
  g_variant_get(reply.get(), "(i)", &count);
  return count;
}

std::optional<CharacterRange> AtspiBus::selection(const ObjectRef& object, int number) {
  Variant reply(
      call(object.busName, object.path, kText, "GetSelection", g_variant_new("(i)", number), "(ii)"));
  if (!reply) return std::nullopt;
  gint32 start = 0, end = 0;
  g_variant_get(reply.get(), "(ii)", &start, &end);
  return CharacterRange{start, end};
}

std::optional<foundation::Rect> AtspiBus::rangeExtents(const ObjectRef& object, CharacterRange range) {
  Variant reply(call(object.busName, object.path, kText, "GetRangeExtents",
                     g_variant_new("(iiu)", gint32(range.start), gint32(range.end), kScreenCoordinates),
                     "(iiii)"));
  if (!reply) return std::nullopt;
  gint32 x = 0, y = 0, width = 0, height = 0;
  g_variant_get(reply.get(), "(iiii)", &x, &y, &width, &height);
  return rectOf(x, y, width, height);
}

bool AtspiBus::setCaretOffset(const ObjectRef& object, std::int64_t offset) {
  return booleanReply(call(object.busName, object.path, kText, "SetCaretOffset",
                           g_variant_new("(i)", gint32(offset)), "(b)"));
}

bool AtspiBus::setSelection(const ObjectRef& object, int number, CharacterRange range) {
  return booleanReply(call(object.busName, object.path, kText, "SetSelection",
                           g_variant_new("(iii)", number, gint32(range.start), gint32(range.end)), "(b)"));
}

bool AtspiBus::addSelection(const ObjectRef& object, CharacterRange range) {
  return booleanReply(call(object.busName, object.path, kText, "AddSelection",
                           g_variant_new("(ii)", gint32(range.start), gint32(range.end)), "(b)"));
}

bool AtspiBus::setTextContents(const ObjectRef& object, const std::string& text) {
  return booleanReply(call(object.busName, object.path, "org.a11y.atspi.EditableText", "SetTextContents",
                           g_variant_new("(s)", text.c_str()), "(b)"));
}

bool AtspiBus::insertText(const ObjectRef& object, std::int64_t offset, const std::string& text,
                          bool* isUnsupported) {
  // The length is the text's in bytes, as the toolkits read it (GTK inserts that many bytes).
  return booleanReply(call(object.busName, object.path, "org.a11y.atspi.EditableText", "InsertText",
                           g_variant_new("(isi)", gint32(offset), text.c_str(), gint32(text.size())), "(b)",
                           isUnsupported));
}

bool AtspiBus::listen(const std::vector<std::string>& kinds, std::function<void(const BusEvent&)> observer) {
  GDBusConnection* bus = connection();
  if (bus == nullptr) return false;
  if (subscription_ != 0 && listeningConnection_ != nullptr)
    g_dbus_connection_signal_unsubscribe(listeningConnection_, subscription_);
  if (listeningConnection_) g_object_unref(listeningConnection_);
  listeningConnection_ = G_DBUS_CONNECTION(g_object_ref(bus));
  eventObserver_ = std::move(observer);
  // Every event interface shares the prefix; the signal's own name and detail say which event it is.
  subscription_ =
      g_dbus_connection_signal_subscribe(bus, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, &AtspiBus::deliverSignal, this, nullptr);
  bool isRegistered = true;
  for (const auto& kind : kinds) {
    // The registry is started on demand, by the first program that asks it anything. Registries before
    // version 2.48 take the event alone.
    Variant reply(call("org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry",
                       "RegisterEvent", g_variant_new("(s)", kind.c_str()), nullptr, nullptr, true));
    if (!reply) {
      reply.reset(call("org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry",
                       "RegisterEvent", g_variant_new_parsed("(%s, @as [], '')", kind.c_str()), nullptr,
                       nullptr, true));
    }
    isRegistered = isRegistered && reply != nullptr;
  }
  return isRegistered;
}

void AtspiBus::deliverSignal(GDBusConnection* /*connection*/, const char* sender, const char* path,
                             const char* interface, const char* signal, GVariant* parameters, void* data) {
  constexpr std::string_view kEventPrefix = "org.a11y.atspi.Event.";
  if (interface == nullptr || std::string_view(interface).rfind(kEventPrefix, 0) != 0) return;
  // (siiva{sv}), or (siiv(so)) from older toolkits: the first four are the same.
  if (parameters == nullptr || g_variant_n_children(parameters) < 4) return;
  Variant detail(g_variant_get_child_value(parameters, 0));
  Variant detail1(g_variant_get_child_value(parameters, 1));
  Variant detail2(g_variant_get_child_value(parameters, 2));
  Variant boxed(g_variant_get_child_value(parameters, 3));
  if (!g_variant_is_of_type(detail.get(), G_VARIANT_TYPE_STRING) ||
      !g_variant_is_of_type(detail1.get(), G_VARIANT_TYPE_INT32) ||
      !g_variant_is_of_type(detail2.get(), G_VARIANT_TYPE_INT32))
    return;
  BusEvent event;
  event.signal = signal ? signal : "";
  event.detail = g_variant_get_string(detail.get(), nullptr);
  event.detail1 = g_variant_get_int32(detail1.get());
  event.detail2 = g_variant_get_int32(detail2.get());
  if (g_variant_is_of_type(boxed.get(), G_VARIANT_TYPE_VARIANT)) {
    Variant value(g_variant_get_variant(boxed.get()));
    if (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING))
      event.text = g_variant_get_string(value.get(), nullptr);
  }
  event.source = ObjectRef{sender ? sender : "", path ? path : ""};
  auto* bus = static_cast<AtspiBus*>(data);
  if (bus->eventObserver_) bus->eventObserver_(event);
}

bool AtspiBus::doAction(const ObjectRef& object, int index) {
  return booleanReply(call(object.busName, object.path, "org.a11y.atspi.Action", "DoAction",
                           g_variant_new("(i)", index), "(b)"));
}

std::optional<std::vector<std::string>> AtspiBus::actionNames(const ObjectRef& object) {
  constexpr const char* kAction = "org.a11y.atspi.Action";
  // Objects with more actions than this are rare; the rest are left out.
  constexpr std::size_t kMostActions = 16;
  bool isUnsupported = false;
  Variant reply(
      call(object.busName, object.path, kAction, "GetActions", nullptr, "(a(sss))", &isUnsupported));
  // An object that has no actions does not speak the interface at all.
  if (!reply) return isUnsupported ? std::optional(std::vector<std::string>{}) : std::nullopt;
  std::vector<std::string> localizedNames;
  GVariantIter* iter = nullptr;
  g_variant_get(reply.get(), "(a(sss))", &iter);
  const gchar* localized = nullptr;
  while (g_variant_iter_next(iter, "(&s&s&s)", &localized, nullptr, nullptr))
    localizedNames.emplace_back(localized);
  g_variant_iter_free(iter);
  // The list gives the names as the person reads them ("Activate"); the actions' own names ("activate")
  // are asked for one by one. A toolkit that has none gives the person's.
  std::vector<std::string> names;
  for (std::size_t i = 0; i < localizedNames.size() && i < kMostActions; ++i) {
    Variant one(
        call(object.busName, object.path, kAction, "GetName", g_variant_new("(i)", gint32(i)), "(s)"));
    if (!one) return std::nullopt;
    const gchar* name = nullptr;
    g_variant_get(one.get(), "(&s)", &name);
    names.emplace_back(name != nullptr && *name != '\0' ? name : localizedNames[i]);
  }
  return names;
}

bool setAccessibilityStatus(const char* property, bool isOn) {
  const auto bus = sessionBus();
  if (!bus) return false;
  CallError error;
  Variant reply(g_dbus_connection_call_sync(
      bus.get(), "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
      g_variant_new("(ssv)", "org.a11y.Status", property, g_variant_new_boolean(isOn)), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, error.out()));
  return reply != nullptr;
}

}  // namespace desktop::atspi
