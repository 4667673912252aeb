// What every client of the desktop portal (org.freedesktop.portal.Desktop on the session bus) shares: its
// bus name and object, and where the request objects that carry its answers stand.
#pragma once

#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GError GError;

namespace desktop::x11 {

inline constexpr const char* kPortalBusName = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
inline constexpr const char* kPortalRequestInterface = "org.freedesktop.portal.Request";
// Long enough for the bus to start the portal on first use.
inline constexpr int kPortalCallTimeoutMs = 10000;

// The path before a request's token: the portal makes its request objects under the caller's unique bus
// name, its dots as "_" and without the colon.
std::string portalRequestPathPrefix(GDBusConnection* bus);

// The message of a GError, which is freed; "no answer" for none.
std::string takeErrorText(GError* error);

}  // namespace desktop::x11
