#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what Nalvor needs, builds it with warnings as errors, and runs the whole test suite twice:
# once in the normal build and once under the address and undefined-behaviour sanitizers.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/checks.sh"

export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

bash "$root/scripts/build.sh" "$root/build" -DNALVOR_WERROR=ON
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

bash "$root/scripts/build.sh" "$root/build-asan" -DNALVOR_WERROR=ON -DNALVOR_SANITIZE=ON -DNALVOR_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"
