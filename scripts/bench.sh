#!/usr/bin/env bash
# Times the module's actions on a large generated database beside the same statements run
# bare on the same data, on the embedded engine and on a private PostgreSQL server, and prints
# a table of medians and ratios per engine (samples in a JSON file beside the database). Not
# part of the test run.
#
#   ./scripts/bench.sh [--small] [--runs N] [--engine embedded|postgres|both]
#
# The database is generated once a day into build/bench-data/ (100,000 requisitions, or 10,000
# with --small), and copied into a PostgreSQL cluster kept beside it (db-...-pg).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
size=full
for argument in "$@"; do
    [ "$argument" = "--small" ] && size=small
done
mkdir -p build/bench-data
database="build/bench-data/db-$size-$(date +%Y%m%d)"
# Dates count back from the day of generation: an older database (and its server copy) is made anew.
find build/bench-data -maxdepth 1 -name "db-$size-*" ! -name "$(basename "$database")*" -exec rm -rf {} +
exec ./build/bin/kelta-bench "$database" "$@"
