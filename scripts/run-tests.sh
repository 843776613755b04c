#!/usr/bin/env bash
# Installs what is missing, builds Varnix with its tests and runs the whole test suite.
#   scripts/run-tests.sh           optimised build (build/release)
#   scripts/run-tests.sh --asan    AddressSanitizer + UndefinedBehaviorSanitizer build (build/asan)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=release
[ "${1:-}" = "--asan" ] && preset=asan
bash scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
