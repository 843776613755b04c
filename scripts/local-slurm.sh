#!/usr/bin/env bash
# A Slurm cluster on this machine, for tests and for trying `varnix farm`: munge with its own key
# and socket, one slurmctld and N slurmd nodes on 127.0.0.1, all as plain background processes in
# one scratch folder (no systemd, no cgroups, no accounting database).
#
#   scripts/local-slurm.sh start [--nodes N] [--cpus C] [--dir DIR]
#       starts the daemons, waits until every node is idle and prints the line to use:
#       export SLURM_CONF=DIR/slurm.conf
#   scripts/local-slurm.sh status [--dir DIR]     the daemons and the nodes' states
#   scripts/local-slurm.sh stop [--dir DIR]       cancels every job, then ends exactly the
#                                                 processes `start` made (by process id)
#
# DIR defaults to $VARNIX_SLURM_DIR, else build/local-slurm in this repository. Nodes default to
# 3 with 2 CPUs each. A real cluster needs none of this: only its own slurm.conf and a folder
# that every node shares for scenes and frames.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
command="${1:-}"
[ $# -gt 0 ] && shift
nodes=3
cpus=2
dir="${VARNIX_SLURM_DIR:-$repo/build/local-slurm}"
while [ $# -gt 0 ]; do
    case "$1" in
    --nodes) nodes="$2"; shift 2 ;;
    --cpus) cpus="$2"; shift 2 ;;
    --dir) dir="$2"; shift 2 ;;
    *) echo "local-slurm.sh: unknown argument \"$1\"" >&2; exit 2 ;;
    esac
done
case "$nodes$cpus" in *[!0-9]*) echo "local-slurm.sh: --nodes and --cpus take whole numbers" >&2; exit 2 ;; esac
[ "$nodes" -ge 1 ] && [ "$cpus" -ge 1 ] || { echo "local-slurm.sh: --nodes and --cpus must be at least 1" >&2; exit 2; }

mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
conf="$dir/slurm.conf"
pids="$dir/pids"           # one "name pid" line per daemon this script started
export SLURM_CONF="$conf"
# Every daemon (and so every task slurmd starts) carries this mark in its environment, so that
# `stop` can find a task that outlived its node without touching anything else on the machine.
mark="VARNIX_LOCAL_SLURM=$dir"

alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }

# Processes whose environment carries this cluster's mark, and everything they started (a task
# runs with the submitter's environment, not the daemon's, so it is found by its ancestry).
marked_processes() {
    local marked
    marked="$(grep -lsxzF "$mark" /proc/[0-9]*/environ 2>/dev/null |
        sed -n 's|^/proc/\([0-9]*\)/environ$|\1|p' | tr '\n' ' ')"
    [ -z "$marked" ] && return 0
    ps -e -o pid=,ppid= | awk -v marked="$marked" '
        BEGIN { n = split(marked, m, " "); for (i = 1; i <= n; i++) keep[m[i]] = 1 }
        { parent[$1] = $2 }
        END {
            do {
                grown = 0
                for (p in parent) if (!(p in keep) && (parent[p] in keep)) { keep[p] = 1; grown = 1 }
            } while (grown)
            for (p in keep) print p
        }'
}

stop_cluster() {
    if [ -f "$pids" ] && alive "$(awk '$1 == "slurmctld" {print $2}' "$pids")"; then
        # Tasks outlive slurmd: cancel them while the controller still answers, and give them a
        # moment to go.
        scancel --quiet --full --user="$(id -un)" 2>/dev/null || true
        for _ in $(seq 50); do
            [ -z "$(squeue -h -o %i 2>/dev/null)" ] && break
            sleep 0.1
        done
    fi
    if [ -f "$pids" ]; then
        # The jobs are gone: every daemon can end at once (each takes a second or two).
        local started=() pid
        while read -r _ pid; do alive "$pid" && started+=("$pid"); done <"$pids"
        [ ${#started[@]} -gt 0 ] && kill "${started[@]}" 2>/dev/null || true
        for _ in $(seq 100); do
            local running=()
            for pid in "${started[@]}"; do alive "$pid" && running+=("$pid"); done
            [ ${#running[@]} -eq 0 ] && break
            sleep 0.1
        done
        for pid in "${started[@]}"; do alive "$pid" && kill -9 "$pid" 2>/dev/null || true; done
        rm -f "$pids"
    fi
    # Anything a task left behind (slurmstepd and what it ran), found by the mark.
    local left
    left="$(marked_processes)"
    if [ -n "$left" ]; then
        kill $left 2>/dev/null || true
        sleep 0.5
        left="$(marked_processes)"
        [ -n "$left" ] && kill -9 $left 2>/dev/null || true
    fi
    return 0
}

free_ports() { # N free TCP ports on 127.0.0.1
    python3 - "$1" <<'EOF'
import socket, sys
held = []
for _ in range(int(sys.argv[1])):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    held.append(s)
print(" ".join(str(s.getsockname()[1]) for s in held))
EOF
}

write_config() {
    local ports=($(free_ports $((nodes + 1))))
    local host
    host="$(hostname -s)"
    {
        echo "# Written by scripts/local-slurm.sh: a cluster of $nodes nodes on 127.0.0.1."
        echo "ClusterName=varnix"
        echo "SlurmctldHost=$host(127.0.0.1)"
        echo "SlurmctldPort=${ports[0]}"
        echo "SlurmUser=$(id -un)"
        echo "SlurmdUser=root"
        echo "AuthType=auth/munge"
        echo "CredType=cred/munge"
        echo "AuthInfo=socket=$dir/munge/munge.socket"
        echo "StateSaveLocation=$dir/state"
        echo "SlurmdSpoolDir=$dir/spool/%n"
        echo "SlurmctldPidFile=$dir/slurmctld.pid"
        echo "SlurmdPidFile=$dir/slurmd-%n.pid"
        echo "SlurmctldLogFile=$dir/log/slurmctld.log"
        echo "SlurmdLogFile=$dir/log/slurmd-%n.log"
        echo "SlurmctldDebug=info"
        echo "SlurmdDebug=info"
        # No cgroups here: tasks are tracked by their process tree and not confined to CPUs.
        echo "ProctrackType=proctrack/linuxproc"
        echo "TaskPlugin=task/none"
        echo "JobAcctGatherType=jobacct_gather/none"
        echo "AccountingStorageType=accounting_storage/none"
        echo "JobCompType=jobcomp/none"
        echo "MpiDefault=none"
        echo "SwitchType=switch/none"
        echo "SelectType=select/cons_tres"
        echo "SelectTypeParameters=CR_CPU"
        echo "SchedulerType=sched/backfill"
        # Short tasks start at once instead of waiting for the next scheduling round.
        echo "SchedulerParameters=batch_sched_delay=0,sched_min_interval=100000"
        # The node lines are taken as written: several nodes share this machine's CPUs.
        echo "SlurmdParameters=config_overrides"
        echo "ReturnToService=2"
        echo "SlurmdTimeout=30"
        echo "InactiveLimit=0"
        echo "KillWait=2"
        echo "MinJobAge=300"
        echo "MaxArraySize=100001"
        local i
        for i in $(seq "$nodes"); do
            echo "NodeName=node$i NodeAddr=127.0.0.1 NodeHostname=$host Port=${ports[$i]} CPUs=$cpus State=UNKNOWN"
        done
        echo "PartitionName=farm Nodes=ALL Default=YES MaxTime=INFINITE State=UP OverSubscribe=NO"
    } >"$conf"
}

start_munge() {
    mkdir -p "$dir/munge"
    chmod 0700 "$dir/munge"
    if [ ! -f "$dir/munge/munge.key" ]; then
        dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 status=none
    fi
    chmod 0400 "$dir/munge/munge.key"
    # munged insists that clients can reach its socket folder.
    chmod 0755 "$dir/munge"
    env "$mark" munged --force --socket="$dir/munge/munge.socket" --key-file="$dir/munge/munge.key" \
        --pid-file="$dir/munge/munged.pid" --log-file="$dir/log/munged.log" \
        --seed-file="$dir/munge/munged.seed"
    for _ in $(seq 50); do [ -S "$dir/munge/munge.socket" ] && break; sleep 0.1; done
    echo "munged $(cat "$dir/munge/munged.pid")" >>"$pids"
}

wait_for_file() { # FILE: up to 10 s
    for _ in $(seq 100); do [ -s "$1" ] && return 0; sleep 0.1; done
    return 1
}

start_cluster() {
    if [ -f "$pids" ]; then
        echo "local-slurm.sh: a cluster is already running in $dir (stop it first)" >&2
        exit 1
    fi
    for tool in munged slurmctld slurmd sbatch squeue scancel sinfo; do
        command -v "$tool" >/dev/null || {
            echo "local-slurm.sh: $tool is missing: run scripts/install-deps.sh" >&2
            exit 1
        }
    done
    rm -rf "$dir/state" "$dir/spool" "$dir/log"
    mkdir -p "$dir/state" "$dir/log"
    : >"$pids"
    trap 'stop_cluster; echo "local-slurm.sh: the cluster did not start; logs: $dir/log" >&2' ERR
    write_config
    local i
    for i in $(seq "$nodes"); do mkdir -p "$dir/spool/node$i"; done
    start_munge
    env "$mark" slurmctld -i -f "$conf"
    wait_for_file "$dir/slurmctld.pid"
    echo "slurmctld $(cat "$dir/slurmctld.pid")" >>"$pids"
    for i in $(seq "$nodes"); do
        env "$mark" slurmd -N "node$i" -f "$conf"
        wait_for_file "$dir/slurmd-node$i.pid"
        echo "slurmd-node$i $(cat "$dir/slurmd-node$i.pid")" >>"$pids"
    done
    # Ready when every node is idle.
    local states=""
    for _ in $(seq 300); do
        states="$(sinfo -h -N -o '%t' 2>/dev/null | sort -u | tr '\n' ' ')"
        [ "$states" = "idle " ] && [ "$(sinfo -h -N -o '%N' 2>/dev/null | wc -l)" -eq "$nodes" ] && break
        sleep 0.1
    done
    trap - ERR
    if [ "$states" != "idle " ]; then
        stop_cluster
        echo "local-slurm.sh: the nodes did not become idle (states: ${states:-none}); logs: $dir/log" >&2
        exit 1
    fi
    echo "export SLURM_CONF=$conf"
}

status_cluster() {
    if [ ! -f "$pids" ]; then
        echo "no cluster running in $dir"
        return 3
    fi
    local name pid state=0
    while read -r name pid; do
        if alive "$pid"; then echo "$name $pid running"; else echo "$name $pid gone"; state=1; fi
    done <"$pids"
    sinfo -N -o '%N %t %c' 2>/dev/null || true
    echo "export SLURM_CONF=$conf"
    return $state
}

case "$command" in
start) start_cluster ;;
stop) stop_cluster ;;
status) status_cluster ;;
*)
    echo "usage: scripts/local-slurm.sh start|stop|status [--nodes N] [--cpus C] [--dir DIR]" >&2
    exit 2
    ;;
esac
