#!/usr/bin/env python3
"""Renders scenes with instances and the same scenes baked into host geometry (`varnix bake`), in
one run with the same threads, and prints render time and peak resident memory of each and their
ratios.

    python3 bench/render/instances_vs_baked.py [--varnix build/release/bin/varnix]
                                               [--threads N] [--counts 100000,1000000]

Scenes: examples/demo.lws, and for every count N a square field of N four-sided pyramids (no base:
4 triangles each, so that 10^6 of them stay within bake's polygon limit) on a host ground plane
under a sun with ray-traced shadows, seen at an angle. Every render is 640 x 480 with the scene's
passes (five). Times are wall-clock seconds of the whole `varnix render` run (loading, set-up and
rendering); memory is the process's peak resident set, measured by GNU time (Debian package
"time").
"""
import argparse
import math
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
demo = __import__("make-demo-scenes")


def run(command):
    """Wall seconds and peak resident megabytes of one run (by GNU time, since a child's rusage
    would also carry this script's own peak); exits on failure."""
    with tempfile.NamedTemporaryFile("r") as measured:
        start = time.monotonic()
        done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", measured.name] + command,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        seconds = time.monotonic() - start
        if done.returncode != 0:
            sys.exit(f"failed: {' '.join(command)}\n{done.stderr.decode()}")
        return seconds, int(measured.read().split()[-1]) / 1024.0


def field_scene(folder, count):
    """A field of `count` pyramids, spaced 1 apart, on a ground plane."""
    side = math.ceil(math.sqrt(count))
    points = [((i % side - side / 2) * 1.0, 0.0, (i // side) * 1.0) for i in range(count)]
    apex = (0.0, 0.8, 0.0)
    base = [(-0.35, 0.0, -0.35), (0.35, 0.0, -0.35), (0.35, 0.0, 0.35), (-0.35, 0.0, 0.35)]
    pyramid = base + [apex]
    faces = []
    for i in range(4):
        a, b = i, (i + 1) % 4
        mid = [(pyramid[a][k] + pyramid[b][k]) / 2 for k in range(3)]
        faces.append((demo.oriented(pyramid, [a, b, 4], (mid[0], 0.3, mid[2])), 0))
    stone = demo.surface("Stone", (0.75, 0.7, 0.6), diffuse=0.9)
    os.makedirs(os.path.join(folder, "objects"), exist_ok=True)
    with open(os.path.join(folder, "objects", "pyramid4.lwo"), "wb") as f:
        f.write(demo.lwo2(pyramid, faces, [("Stone", stone)]))
    with open(os.path.join(folder, "objects", "field.lwo"), "wb") as f:
        f.write(demo.lwo2(points, [], []))
    g = 4.0 * side
    ground = [(-g, 0.0, -g), (g, 0.0, -g), (g, 0.0, g), (-g, 0.0, g)]
    with open(os.path.join(folder, "objects", "ground.lwo"), "wb") as f:
        f.write(demo.lwo2(ground, [(demo.oriented(ground, [0, 1, 2, 3], (0, 1, 0)), 0)],
                          [("Ground", demo.surface("Ground", (0.5, 0.55, 0.45)))]))
    rep, ground_id, field = 0x10000000, 0x10000001, 0x10000002
    scene = (demo.HEADER + demo.representative(rep, "objects/pyramid4.lwo") +
             f"LoadObjectLayer 1 {ground_id:x} objects/ground.lwo\nObjectMotion\n" + demo.placed() +
             "\n" + f"LoadObjectLayer 1 {field:x} objects/field.lwo\nObjectMotion\n" +
             demo.placed() + demo.instancer([demo.entry(rep, 1.0, 0.7, 1.2)], seed=1) + "\n" +
             demo.light(0, "Sun", 0, (35, 50, 0), 1.0, True) +
             demo.camera((0, side * 0.18 + 3, -side * 0.1 - 4), (0, 25, 0)) + demo.scene_end())
    path = os.path.join(folder, "field.lws")
    with open(path, "w") as f:
        f.write(scene)
    return path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--varnix", default=os.path.join(ROOT, "build/release/bin/varnix"))
    parser.add_argument("--threads", type=int, default=2)
    parser.add_argument("--counts", default="100000,1000000")
    a = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        scenes = [("demo", os.path.join(ROOT, "examples", "demo.lws"))]
        for n in (int(c) for c in a.counts.split(",")):
            folder = os.path.join(scratch, f"field_{n}")
            scenes.append((f"{n:,} pyramids", field_scene(folder, n)))
        print(f"{'scene':<20} {'instanced s':>12} {'baked s':>9} {'ratio':>6}"
              f" {'instanced MB':>13} {'baked MB':>9} {'ratio':>6}")
        for name, scene in scenes:
            baked = os.path.join(scratch, name.replace(" ", "_").replace(",", "") + "_baked",
                                 "baked.lws")
            run([a.varnix, "bake", scene, "-o", baked])
            common = ["--size", "640x480", "--threads", str(a.threads), "--quiet"]
            t_i, m_i = run([a.varnix, "render", scene, "-o", os.path.join(scratch, "i.png")] + common)
            t_b, m_b = run([a.varnix, "render", baked, "-o", os.path.join(scratch, "b.png")] + common)
            print(f"{name:<20} {t_i:>12.2f} {t_b:>9.2f} {t_i / t_b:>6.2f}"
                  f" {m_i:>13.0f} {m_b:>9.0f} {m_i / m_b:>6.2f}", flush=True)


if __name__ == "__main__":
    main()
