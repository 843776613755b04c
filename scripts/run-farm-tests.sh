#!/usr/bin/env bash
# The tests of `varnix farm` against a real Slurm cluster: starts a local cluster (3 nodes) in a
# scratch folder, runs build/release/bin/farm_tests against it and stops the cluster whatever
# happens (a failed test, an interrupt), then checks that nothing it started is left running.
# Expects the release build (scripts/run-tests.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
program=build/release/bin/farm_tests
[ -x "$program" ] || { echo "run-farm-tests.sh: $program is missing: build first" >&2; exit 1; }

cluster="$(mktemp -d "${TMPDIR:-/tmp}/varnix-farm-tests.XXXXXX")"
# Clients the tests started (a `varnix farm --wait` whose test died) carry the cluster's
# SLURM_CONF and would go on polling a stopped controller: once the cluster is stopped, whatever
# still carries it is ended too, and named.
end_clients() {
    local file pid
    for file in $(grep -lsxzF "SLURM_CONF=$cluster/slurm.conf" /proc/[0-9]*/environ 2>/dev/null); do
        pid=${file#/proc/}
        pid=${pid%/environ}
        [ "$pid" = "$$" ] && continue
        [ -e "/proc/$pid" ] || continue # the search itself, gone by now
        echo "run-farm-tests.sh: ending a client the tests left running: $(tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null)" >&2
        kill -KILL "$pid" 2>/dev/null || true
    done
}
finish() {
    local code=$?
    bash scripts/local-slurm.sh stop --dir "$cluster" || code=1
    end_clients
    if grep -lsxzF "VARNIX_LOCAL_SLURM=$cluster" /proc/[0-9]*/environ >/dev/null 2>&1; then
        echo "run-farm-tests.sh: processes of the test cluster are still running" >&2
        code=1
    fi
    rm -rf "$cluster"
    exit $code
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

eval "$(bash scripts/local-slurm.sh start --nodes 3 --cpus 1 --dir "$cluster")"
export SLURM_CONF
"$program" "$@"
