#!/usr/bin/env bash
# Builds the suites and the fuzz targets with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang) into build-sanitize/, then runs there every suite of the embedded engine and each fuzz
# target for 15 seconds (KELTA_FUZZ_SECONDS in tests/fuzz). Any report fails the run; the
# suppressions of tests/sanitizers/lsan.supp may only name leaks inside Qt and the system's
# libraries.
#
#   ./scripts/sanitize.sh                      # the whole sanitizer run
#   ./scripts/sanitize.sh fuzz_sqllexer 600    # one fuzz target, for 600 seconds
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/require-packages.sh --sanitizers

target="${1:-}"
fuzz_seconds=(-UKELTA_FUZZ_SECONDS)
[ -z "$target" ] || fuzz_seconds=(-DKELTA_FUZZ_SECONDS="${2:-600}")
# Debug, so that Qt's own checks of indexes and sizes in its headers hold too; optimised a
# little and with line tables only, so that the suites run fast enough and the reports still
# name files and lines.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKELTA_SANITIZE=ON \
      -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" "${fuzz_seconds[@]}"

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
if [ -n "$target" ]; then
    cmake --build build-sanitize -j2 --target "$target"
    cd build-sanitize
    exec ctest --output-on-failure -R "^$target\$"
fi
cmake --build build-sanitize -j2
cd build-sanitize
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 -E '_pg$'
