#!/usr/bin/env bash
# Measures Quillo at idle after start: the release build started in a private desktop session (a virtual X
# server, its window manager and a D-Bus session, as the live tests have) in the native chat, never having
# shown web content, left alone for a while, then counted: its processes (the web engine's would be
# children of it), its resident memory, and whether the web engine's library is loaded. The goal is one
# process and at most 120 MB.
#
#   scripts/idle-memory.sh [seconds of idle, default 15]
set -euo pipefail
cd "$(dirname "$0")/.."

goal_mb=120

if [ "${1:-}" != "--inside-session" ]; then
  idle_seconds="${1:-15}"
  scripts/install-dependencies.sh
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLO_TESTS=OFF >/dev/null
  cmake --build build/release --target quillo >/dev/null
  exec tests/support/live_session.sh "$0" --inside-session "$idle_seconds" "$PWD/build/release/bin/quillo"
fi

idle_seconds="$2"
program="$3"
if [ -n "${QUILLO_LIVE_SESSION_UNAVAILABLE:-}" ]; then
  echo "idle-memory: no desktop session: $QUILLO_LIVE_SESSION_UNAVAILABLE" >&2
  exit 1
fi

# The native chat, as a person who switched to it left it.
# shellcheck source=scripts/session-program.sh
source scripts/session-program.sh
start_with_settings "$program" "$XDG_STATE_HOME/quillo.log" <<'PLIST'
	<key>showNative</key>
	<true/>
PLIST
pid=$program_pid
sleep "$idle_seconds"
if ! kill -0 "$pid" 2>/dev/null; then
  echo "idle-memory: Quillo ended before it was measured:" >&2
  cat "$XDG_STATE_HOME/quillo.log" >&2
  exit 1
fi

# Every process descending from Quillo's.
descendants() {
  local parent=$1 child
  for child in $(ps -o pid= --ppid "$parent"); do
    echo "$child"
    descendants "$child"
  done
}
processes=$((1 + $(descendants "$pid" | wc -l)))
resident_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
proportional_kb=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup")
webkit="not loaded"
grep -q "libwebkit2gtk" "/proc/$pid/maps" && webkit="loaded"

resident_mb=$(((resident_kb + 512) / 1024))
echo "Quillo at idle ${idle_seconds} s after start in the native chat, no web content shown:"
echo "  processes: $processes (Quillo and its children)"
echo "  resident memory: $resident_mb MB (proportional share: $(((proportional_kb + 512) / 1024)) MB)"
echo "  web engine (WebKitGTK): $webkit"
if [ "$processes" -eq 1 ] && [ "$resident_mb" -le "$goal_mb" ] && [ "$webkit" = "not loaded" ]; then
  echo "  goal (one process, at most $goal_mb MB, no web engine): met"
else
  echo "  goal (one process, at most $goal_mb MB, no web engine): NOT met"
  exit 1
fi
