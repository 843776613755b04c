#!/usr/bin/env bash
# Renders the reference images again and writes them over tests/data/reference_images/, for a
# change to the pictures that is meant. Look at `git diff --stat` and at the new pictures before
# committing them.
#   scripts/update-reference-images.sh          renders with the optimised build (build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target e2e_tests varnix_module varnix_cli
VARNIX_UPDATE_REFERENCE_IMAGES=1 build/release/bin/e2e_tests --gtest_filter='ReferenceImages/*'
git status --short tests/data/reference_images
