#!/usr/bin/env python3
"""Frames per minute of the particles animation on a local Slurm cluster (3 nodes x 2 CPUs,
`varnix farm --wait`) against one local `varnix render --frames` with 6 threads on the same
machine, and the farm's scheduling overhead per frame.

Overhead per frame: the task slots' wall time not spent rendering, (wall x slots - the sum of the
frames' own seconds as the tasks recorded them) / frames, where slots = nodes x CPUs per node /
CPUs per task. Each figure is the minimum and the median of --runs runs.

    python3 bench/farm/farm_throughput.py [--runs 3] [--frames 1-90] [--size 640x480] [--chunk 1]

Needs the release build (build/release/bin/varnix) and Slurm (scripts/install-deps.sh). The
cluster is started in a scratch folder and stopped whatever happens.
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
VARNIX = os.path.join(REPO, "build", "release", "bin", "varnix")
SCENE = os.path.join(REPO, "examples", "particles.lws")
CLUSTER = os.path.join(REPO, "scripts", "local-slurm.sh")


def timed(command, env=None):
    start = time.monotonic()
    run = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         text=True)
    seconds = time.monotonic() - start
    if run.returncode != 0:
        sys.exit("failed (exit %d): %s\n%s%s" % (run.returncode, " ".join(command), run.stdout,
                                                  run.stderr))
    return seconds, run.stdout


def summary(values):
    return "min %.2f  median %.2f" % (min(values), statistics.median(values))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--frames", default="1-90")
    p.add_argument("--size", default="640x480")
    p.add_argument("--chunk", type=int, default=1)
    p.add_argument("--nodes", type=int, default=3)
    p.add_argument("--cpus", type=int, default=2, help="CPUs per node and per task")
    p.add_argument("--threads", type=int, default=6, help="threads of the local render")
    a = p.parse_args()
    if not os.path.exists(VARNIX):
        sys.exit("build first: %s is missing" % VARNIX)

    # SIGTERM (a timeout, a CI runner) ends the run through the same clean-up as Ctrl-C.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    scratch = tempfile.mkdtemp(prefix="varnix-farm-bench.")
    cluster = os.path.join(scratch, "cluster")
    env = dict(os.environ)
    try:
        started = subprocess.run(["bash", CLUSTER, "start", "--nodes", str(a.nodes), "--cpus",
                                  str(a.cpus), "--dir", cluster], stdout=subprocess.PIPE,
                                 text=True, check=True).stdout
        env["SLURM_CONF"] = re.search(r"export SLURM_CONF=(\S+)", started).group(1)
        frames = None
        local, farm, overhead = [], [], []
        for run in range(a.runs):
            out = os.path.join(scratch, "local%d" % run)
            os.makedirs(out)
            seconds, listed = timed([VARNIX, "render", SCENE, "--frames", a.frames, "--size",
                                     a.size, "--threads", str(a.threads), "-q", "-o",
                                     os.path.join(out, "p_####.png")])
            frames = len(listed.split())
            local.append(frames / seconds * 60.0)

            out = os.path.join(scratch, "farm%d" % run)
            os.makedirs(out)
            seconds, lines = timed([VARNIX, "farm", SCENE, "--frames", a.frames, "--size",
                                    a.size, "--cpus-per-task", str(a.cpus), "--chunk",
                                    str(a.chunk), "-o", os.path.join(out, "p_####.png"),
                                    "--wait"], env)
            rendered = [float(s) for s in re.findall(r"^frame \d+ node \S+ ([0-9.]+) s exit 0$",
                                                     lines, re.M)]
            if len(rendered) != frames:
                sys.exit("the farm rendered %d of %d frames:\n%s" % (len(rendered), frames, lines))
            farm.append(frames / seconds * 60.0)
            slots = a.nodes  # one task of --cpus CPUs at a time on each node of --cpus CPUs
            overhead.append((seconds * slots - sum(rendered)) / frames)
            print("run %d: local %.1f, farm %.1f frames/min, overhead %.2f s/frame" %
                  (run + 1, local[-1], farm[-1], overhead[-1]), flush=True)
    finally:
        subprocess.run(["bash", CLUSTER, "stop", "--dir", cluster])
        shutil.rmtree(scratch, ignore_errors=True)

    print("machine: %d cores (os.cpu_count), shared with whatever else runs" % os.cpu_count())
    print("%d frames of particles.lws at %s, %d runs" % (frames, a.size, a.runs))
    print("local render, %d threads:          frames/min %s" % (a.threads, summary(local)))
    print("farm, %d nodes x %d CPUs, chunk %d:   frames/min %s" % (a.nodes, a.cpus, a.chunk,
                                                                 summary(farm)))
    print("farm scheduling overhead, s/frame:  %s" % summary(overhead))


if __name__ == "__main__":
    main()
