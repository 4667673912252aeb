/*
 * Computes the object path prefix under which the portal places request objects for this
 * connection, and turns an optional GError into text while freeing it.
 */
#include "platform/desktop/x11/portal_requests.h"

#include <gio/gio.h>

#include <algorithm>

namespace desktop::x11 {

std::string portalRequestPathPrefix(GDBusConnection* bus) {
  std::string sender = g_dbus_connection_get_unique_name(bus);
  // A unique name ":1.42" becomes "1_42", so the prefix is
  // "/org/freedesktop/portal/desktop/request/1_42/".
  sender.erase(0, 1);
  std::replace(sender.begin(), sender.end(), '.', '_');
  return std::string(kPortalPath) + "/request/" + sender + "/";
}

std::string takeErrorText(GError* error) {
  std::string text = error != nullptr ? error->message : "no answer";
  if (error != nullptr) g_error_free(error);
  return text;
}

}  // namespace desktop::x11
