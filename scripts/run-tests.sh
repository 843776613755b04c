#!/usr/bin/env bash
# Installs what is missing, checks the layer order of every #include, builds Varnix with its tests
# and runs the whole test suite.
#   scripts/run-tests.sh           optimised build (build/release)
#   scripts/run-tests.sh --asan    AddressSanitizer + UndefinedBehaviorSanitizer build (build/asan)
#   scripts/run-tests.sh --tsan    ThreadSanitizer build (build/tsan), running the tests that
#                                  render with several threads
set -euo pipefail
cd "$(dirname "$0")/.."
preset=release
[ "${1:-}" = "--asan" ] && preset=asan
[ "${1:-}" = "--tsan" ] && preset=tsan
bash scripts/install-deps.sh
python3 scripts/check-layers.py
# CI sets VARNIX_WERROR=1: a warning there fails the build.
cmake --preset "$preset" -DVARNIX_WARNINGS_AS_ERRORS="${VARNIX_WERROR:-OFF}" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
