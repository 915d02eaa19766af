#!/usr/bin/env bash
# Builds everything, then opens the requisition module in the substitute host on the
# embedded demo database (created on first run). Extra arguments go to kelta-host.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
demo_db="${XDG_DATA_HOME:-$HOME/.local/share}/kelta/kelta-host/demo-db"
if [ ! -e "$demo_db" ]; then
    ./build/bin/kelta-host init-db "$demo_db"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: running on a virtual one (xvfb-run)." >&2
    exec xvfb-run -a ./build/bin/kelta-host "$@"
fi
exec ./build/bin/kelta-host "$@"
