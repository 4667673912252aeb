#!/usr/bin/env bash
# Installs the Debian packages Quillo builds and tests with, and any packages named as arguments (for
# example a benchmark's yardstick). Quiet and quick when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache lld
  libcurl4-openssl-dev nlohmann-json3-dev libfmt-dev libicu-dev
  libcmark-gfm-dev libcmark-gfm-extensions-dev libfreetype-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev fonts-dejavu-core fonts-dejavu-extra
  # Emoji in replies, role marks and notices are drawn in colour.
  fonts-noto-color-emoji
  # The benchmarks set Japanese text in a Japanese font.
  fonts-vlgothic
  libcairo2-dev libpango1.0-dev librsvg2-dev librsvg2-common libgdk-pixbuf-2.0-dev webp-pixbuf-loader adwaita-icon-theme
  # Live tests: a private virtual desktop session per test program (tests/support/live_session.sh).
  xvfb openbox dbus-daemon libx11-dev
  # The live desktop: GTK 3 windows, the status item (with its XEmbed tray fallback, shown by trayer in tests).
  libgtk-3-dev libxtst-dev libxfixes-dev libayatana-appindicator3-dev trayer
  # The live X11 desktop's global input and accessibility.
  libx11-xcb-dev libxkbcommon-dev libxkbcommon-x11-dev libxi-dev libatspi2.0-dev at-spi2-core x11-xkb-utils
  # Inline's live tests type into other programs: a GTK editor and a Chromium browser.
  mousepad chromium
  # The live desktop's speech: synthesis, recognition with its US English model, and the sound systems.
  libespeak-ng-dev libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us libpulse-dev libasound2-dev
  # The live desktop's web pages (WebKitGTK 4.1).
  libwebkit2gtk-4.1-dev
  # Live tests in a Wayland session (tests/support/live_wayland_session.sh): a headless mutter with XWayland,
  # and GNOME's keyboard-shortcut settings (the custom keybindings of the media-keys plugin).
  mutter xwayland gnome-settings-daemon-common gsettings-desktop-schemas libglib2.0-bin
  # The desktop entry's check (the program's tests run desktop-file-validate on it).
  desktop-file-utils
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
