#!/usr/bin/env bash
# Builds everything, then runs every test suite through CTest; then, in a second build tree,
# the embedded engine's suites once more and the fuzz targets, under AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/sanitize.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
# Every package of both builds at once: one look at the archive.
./scripts/require-packages.sh --sanitizers
./scripts/setup.sh
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2)
./scripts/sanitize.sh
