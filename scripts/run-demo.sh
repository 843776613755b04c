#!/usr/bin/env bash
# Installs what is missing, builds Varnix and runs its main job: a render of the demo scene (plus
# the instancers' settings and a preview picture of their instances).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
build/release/bin/varnix info examples/demo.lws
build/release/bin/varnix preview examples/demo.lws -o build/demo_preview.png
echo "Preview of the demo scene's instances: build/demo_preview.png"
build/release/bin/varnix render examples/demo.lws -o build/demo.png
echo "Render of the demo scene: build/demo.png"
