#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, sanitizers) and runs each for a short time on its seed
# corpus. New inputs go to a scratch folder, never into the repository.
#   scripts/run-fuzz.sh [SECONDS_PER_TARGET]   (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_lwo2_reader fuzz_lws_reader fuzz_instancer_load \
    fuzz_instancer_scene fuzz_render_scene

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
run() {
    local target=$1; shift
    mkdir -p "$scratch/$target"
    echo "fuzzing $target for ${seconds}s"
    build/fuzz/bin/"$target" "$scratch/$target" "$@" -max_total_time="$seconds" -print_final_stats=0 \
        -close_fd_mask=3 >"$scratch/$target.log" 2>&1 || { tail -n 60 "$scratch/$target.log"; exit 1; }
}
run fuzz_lwo2_reader examples/objects
run fuzz_lws_reader examples
run fuzz_instancer_load fuzz/corpus/instancer
run fuzz_instancer_scene fuzz/corpus/instancer_scene
run fuzz_render_scene fuzz/corpus/render
echo "fuzzing passed"
