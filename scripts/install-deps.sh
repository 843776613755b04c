#!/usr/bin/env bash
# Installs the Debian 12 packages that Varnix needs to build, test and run. Idempotent: quiet and
# quick when everything is there already. Run as root (or through sudo).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git python3
    clang libclang-rt-14-dev            # fuzz targets
    libgtest-dev libgmock-dev libbenchmark-dev
    libcli11-dev nlohmann-json3-dev libstb-dev
    libembree-dev libopenexr-dev libosd-dev
    slurm-wlm munge                     # farm rendering and its local test cluster
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# What the export tests check glTF files with: a headless browser, and npm, which fetches the
# Khronos glTF Validator and three.js at test time. Looked up by command, since npm may come with
# another build of Node.js than Debian's.
command -v chromium >/dev/null 2>&1 || missing+=(chromium)
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
