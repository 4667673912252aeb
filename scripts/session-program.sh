# shellcheck shell=bash
# Sourced by the scripts that run the built program on a desktop session of its own
# (tests/support/live_session.sh makes the session; they run inside it).

# Starts the program with a settings file holding the entries read from standard input (the plist's
# <key>/value lines), its output going to the log file. Sets program_pid; the program is ended when the
# script exits.
#
#   start_with_settings <program> <log file> <<'PLIST'
#   	<key>showNative</key>
#   	<true/>
#   PLIST
start_with_settings() {
  mkdir -p "$XDG_CONFIG_HOME/Quillo"
  {
    printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
      '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">' \
      '<plist version="1.0">' '<dict>'
    cat
    printf '%s\n' '</dict>' '</plist>'
  } >"$XDG_CONFIG_HOME/Quillo/com.quillo.Quillo.plist"
  "$1" >"$2" 2>&1 &
  program_pid=$!
  trap 'kill -TERM "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null' EXIT
}
