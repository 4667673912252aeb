#!/usr/bin/env bash
# Runs one test program inside a private Wayland session of its own: tests/support/live_session.sh with
# QUILLO_LIVE_DESKTOP=wayland, which starts a headless GNOME compositor (mutter) with XWayland under a
# private D-Bus session bus, with a temporary HOME and XDG folders and XDG_SESSION_TYPE=wayland.
#
#   live_wayland_session.sh <test program> [arguments...]
#
# The program sees WAYLAND_DISPLAY (the compositor), DISPLAY and XAUTHORITY (its XWayland),
# DBUS_SESSION_BUS_ADDRESS (the session bus, which starts the accessibility bus when a program asks for
# it) and QUILLO_LIVE_DESKTOP=wayland. When the session cannot start, the program still runs, with
# QUILLO_LIVE_SESSION_UNAVAILABLE saying why; QUILLO_REQUIRE_LIVE_WAYLAND_SESSION() of
# tests/support/live/live_session.h turns that into a clear skip. quillo_live_wayland_test() in
# cmake/QuilloModule.cmake makes this script the test program's CROSSCOMPILING_EMULATOR.
export QUILLO_LIVE_DESKTOP=wayland
exec "$(dirname "$0")/live_session.sh" "$@"
