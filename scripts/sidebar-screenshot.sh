#!/usr/bin/env bash
# Captures the sidebar open, as a person sees it, into a PNG. The headless renderer draws no web page, so
# the built program runs on a desktop session of its own (tests/support/live_session.sh makes it: a virtual
# X server, a window manager, a session bus and a temporary HOME): its settings file gives the sidebar's
# hot key Ctrl-Alt-G, the key is pressed through the X server, and once the panel has slid in and stands
# still the screen is captured and cut to the part the sidebar draws on. Offline, the panel shows the web
# chat's page saying that the chat page could not be loaded.
#
#   sidebar-screenshot.sh <built quillo program> <output PNG>
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 <built quillo program> <output PNG>" >&2
  exit 2
fi
program=$(realpath "$1")
output=$(realpath -m "$2")

# Outside a session: start one and run this script again inside it.
if [ -z "${QUILLO_LIVE_SESSION:-}" ]; then
  exec "$(dirname "$0")/../tests/support/live_session.sh" "$0" "$program" "$output"
fi
if [ -n "${QUILLO_LIVE_SESSION_UNAVAILABLE:-}" ]; then
  echo "$0: no desktop session: $QUILLO_LIVE_SESSION_UNAVAILABLE" >&2
  exit 1
fi

# The sidebar's hot key (none is set by default): Ctrl-Alt-G, stored as the settings window's recorder
# stores it (the key's code and the control and option modifiers).
# shellcheck source=scripts/session-program.sh
source "$(dirname "$0")/session-program.sh"
start_with_settings "$program" "$QUILLO_LIVE_SESSION/quillo.log" <<'PLIST'
	<key>KeyboardShortcuts_showSidebar</key>
	<string>{"carbonKeyCode":5,"carbonModifiers":6144}</string>
PLIST

wait_for() {  # <seconds> <command...>: polls the command every 100 ms until it succeeds or time runs out
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    if [ $SECONDS -ge $deadline ] || ! kill -0 "$program_pid" 2>/dev/null; then return 1; fi
    sleep 0.1
  done
}
fail() {
  echo "$0: $1; the program's output:" >&2
  cat "$QUILLO_LIVE_SESSION/quillo.log" >&2
  exit 1
}

# The program is ready for its hot keys once its main window is shown.
wait_for 60 xdotool search --onlyvisible --name '^Quillo$' >/dev/null || fail "the main window never showed"
sleep 1
# The picture shows the sidebar over a plain desktop: the main window is minimized and the desktop given a
# slate grey that sets the panel off.
xdotool search --onlyvisible --name '^Quillo$' windowminimize --sync
# (ImageMagick's display ends with status 1 even when it has set the root window's background.)
display -window root -size "$(xdotool getdisplaygeometry | tr ' ' x)" xc:'#6b7684' || true
xdotool key --clearmodifiers ctrl+alt+g

# The part of the screen the sidebar draws on: its window is as large as the screen and shaped to the
# panel and its handle, so the shape's extents (offset by the window's place) bound what a person sees.
area() {
  local window info x y extents
  window=$(xdotool search --onlyvisible --name '^Quillo Sidebar$' | head -n1) || return 1
  [ -n "$window" ] || return 1
  info=$(xwininfo -id "$window" -shape) || return 1
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  extents=$(sed -n 's/^ *Window shape extents: *//p' <<<"$info")
  [[ $extents =~ ^([0-9]+)x([0-9]+)\+(-?[0-9]+)\+(-?[0-9]+)$ ]] || return 1
  echo "${BASH_REMATCH[1]}x${BASH_REMATCH[2]}+$((x + BASH_REMATCH[3]))+$((y + BASH_REMATCH[4]))"
}
# The panel slides in: it is drawn once its area has stayed the same for a second; its page gets time to
# draw after that.
previous=""
settled() {
  local now
  now=$(area) || return 1
  if [ "$now" = "$previous" ]; then return 0; fi
  previous=$now
  sleep 1
  return 1
}
wait_for 30 settled || fail "the sidebar never showed"
sleep 3
crop=$(area) || fail "the sidebar went away"
import -window root -crop "$crop" +repage "$output"
echo "sidebar: $crop of the screen -> $output"
