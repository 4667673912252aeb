#!/usr/bin/env bash
# Installs what is missing, builds every module and test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the tests. Extra arguments go to ctest (for example -L foundation).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
jobs=$(nproc)
# The compiler cache (ccache, in its usual folder) is kept between runs on one machine. It reuses an object
# only for the same sources in the same folder compiled the same way by a compiler with the same contents:
# objects and precompiled headers name the folder they were built in, so a cache shared between folders
# could hand one checkout's precompiled header to another. The test programs share precompiled headers,
# which the cache takes only with the sloppiness below (no source here uses the time macros).
export CCACHE_COMPILERCHECK=content CCACHE_HASHDIR=true CCACHE_BASEDIR=
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLO_SANITIZE=ON -DQUILLO_TESTS=ON >/dev/null
cmake --build build/test -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Twice the cores as ctest's slots: a test suite takes two, a live case (mostly waiting on what its
# session shows) one.
cd build/test && ctest --output-on-failure -j "$((2 * jobs))" "$@"
