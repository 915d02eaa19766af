#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, and with --sanitizers those of the sanitizer
# build too (clang, its sanitizer and libFuzzer runtimes, its linker and symbolizer). Only what
# is missing is installed (apt-get, as root or with sudo).
#
#   ./scripts/require-packages.sh [--sanitizers]
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6sql6-sqlite qt6-serialport-dev
          libsqlite3-dev sqlite3 xvfb xauth poppler-utils
          postgresql postgresql-client libpq-dev libqt6sql6-psql postgresql-15-orafce)
if [ "${1:-}" = "--sanitizers" ]; then
    packages+=(clang libclang-rt-14-dev lld llvm)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
