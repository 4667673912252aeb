#!/usr/bin/env bash
# Builds the screenshot tool and the program and draws the README's screenshots of the application into
# docs/screenshots/: the tool draws the views on the headless desktop; the sidebar, whose web page only the
# live desktop draws, is captured from the program running on a desktop session of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
# The sidebar's capture presses its hot key (xdotool) and reads the screen (ImageMagick's import).
scripts/install-dependencies.sh xdotool imagemagick
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLO_TESTS=OFF >/dev/null
cmake --build build/release --target quillo-screenshots quillo
build/release/tools/screenshots/quillo-screenshots docs/screenshots
scripts/sidebar-screenshot.sh build/release/bin/quillo docs/screenshots/sidebar.png
