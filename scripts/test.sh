#!/usr/bin/env bash
# Installs what is missing, builds every module and test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the tests. Extra arguments go to ctest (for example -L foundation).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
jobs=$(nproc)
# The compiler cache is kept between runs on one machine, whichever folder the checkout lies in: paths
# under the checkout are hashed relative to it, and the compiler itself by its contents, so a cached
# object is only reused for the same source compiled the same way by the same compiler.
# The test programs share precompiled headers, which the cache takes only with the sloppiness below.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true CCACHE_COMPILERCHECK=content
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLO_SANITIZE=ON -DQUILLO_TESTS=ON >/dev/null
cmake --build build/test -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build/test && ctest --output-on-failure -j "$jobs" "$@"
