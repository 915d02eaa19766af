#!/usr/bin/env bash
# Installs what the build needs (Debian 12 packages) and builds the module, the host
# and the tests into build/. Safe to run again: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/require-packages.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2
