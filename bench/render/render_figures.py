#!/usr/bin/env python3
"""The render benchmark: whole frames of four scenes, as `varnix render` renders them.

    python3 bench/render/render_figures.py [--threads 1,2,4,8,15] [--runs 3] [--size 640x480]
                                           [--field 100000] [--surface 640] [--only NAME,...]

Scenes (all 640 x 480, the scene's own passes, five):
  demo           bench/render/scenes/demo.lws: a fixed copy of the demo scene as it was when this
                 benchmark was written (objects beside it), so that figures stay comparable when
                 examples/demo.lws changes;
  demo baked     the same turned into host geometry by `varnix bake` and rendered by the host
                 alone, without the module's handlers attached;
  field          N four-sided pyramids (default 10^5) on a ground plane under a sun with
                 ray-traced shadows, and its bake (host alone);
  surface field  a ground of S x S quads (default 640 x 640) covered by the surface emitter: 256
                 instances per quad (10^8 for the default), too many to bake.

For each: wall, user and system seconds of one frame at each thread count (min and median of the
runs; the scene is loaded and its handlers attached beforehand, the per-frame instance set-up is
included), the scaling from one thread to all cores, system time as a share of user time, the host
rays by kind, and the process's peak resident memory. For the baked scenes the logged rays of one
frame are traced again with raw Embree (rtcIntersect1 / rtcOccluded1) on the same geometry, on
one thread and on all cores, and every scene's frame is set against the raw time of its baked
twin's rays (the surface field against the field's rate of rays per second). Instanced against
baked: time at one thread and at all cores, and memory.

Needs the bench build (`cmake --preset bench && cmake --build build/bench --target render_figures
varnix_cli`). Timing on a shared machine is noisy: the load average is printed beside the figures.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
sys.path.insert(0, HERE)
demo = __import__("make-demo-scenes")
vs_baked = __import__("instances_vs_baked")


def surface_field_scene(folder, side):
    """A ground of side x side quads, 0.1 apart, covered by the surface emitter with a tiny box."""
    step = 0.1
    half = side * step / 2
    points = [(-half + i * step, 0.0, j * step) for j in range(side + 1) for i in range(side + 1)]
    faces = []
    for j in range(side):
        for i in range(side):
            a = j * (side + 1) + i
            faces.append(([a, a + side + 1, a + side + 2, a + 1], 0))
    os.makedirs(os.path.join(folder, "objects"), exist_ok=True)
    with open(os.path.join(folder, "objects", "meadow.lwo"), "wb") as f:
        f.write(demo.lwo2(points, faces,
                          [("Meadow", demo.surface("Meadow", (0.35, 0.45, 0.25)))]))
    unit, box_faces = demo.box_mesh()
    box = [(x * 0.003, y * 0.003, z * 0.003) for x, y, z in unit]
    with open(os.path.join(folder, "objects", "seed.lwo"), "wb") as f:
        f.write(demo.lwo2(box, [(face, 0) for face in box_faces],
                          [("Seed", demo.surface("Seed", (0.8, 0.7, 0.3)))]))
    rep, meadow = 0x10000000, 0x10000001
    scene = (demo.HEADER + demo.representative(rep, "objects/seed.lwo") +
             f"LoadObjectLayer 1 {meadow:x} objects/meadow.lwo\nObjectMotion\n" + demo.placed() +
             demo.instancer([demo.entry(rep, 1.0, 1.0, 1.0, spin=False)], seed=1, emitter=2) +
             "\n" + demo.light(0, "Sun", 0, (35, 50, 0), 1.0, True) +
             demo.camera((0, 2.5, -1.5), (0, 30, 0)) + demo.scene_end())
    path = os.path.join(folder, "surface_field.lws")
    with open(path, "w") as f:
        f.write(scene)
    return path


def figures(binary, scene, args, bare=False, replay=False, content=None):
    command = [binary, scene, "--size", args.size, "--threads", args.threads,
               "--runs", str(args.runs)]
    if bare:
        command.append("--bare")
    if replay:
        command.append("--replay")
    if content:
        command += ["--content", content]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit(f"failed: {' '.join(command)}\n{done.stderr}")
    return json.loads(done.stdout)


def bake(varnix, scene, out, content=None):
    command = [varnix, "bake", scene, "-o", out] + (["--content", content] if content else [])
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit(f"failed: {' '.join(command)}\n{done.stderr}")
    return out


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def report(name, f, raw=None):
    threads = sorted(f["threads"], key=int)
    one, last = f["threads"][threads[0]], f["threads"][threads[-1]]
    print(f"\n{name}  ({f['scene']}, load average {load()})")
    print(f"  {'threads':>7} {'wall min':>9} {'median':>8} {'user':>7} {'sys':>6} {'sys/user':>8}")
    for t in threads:
        r = f["threads"][t]
        user = r["user"]["median"]
        share = r["system"]["median"] / user if user > 0 else 0.0
        print(f"  {t:>7} {r['wall']['min']:>9.3f} {r['wall']['median']:>8.3f} {user:>7.2f}"
              f" {r['system']['median']:>6.2f} {share:>7.1%}")
    speedup = one["wall"]["min"] / last["wall"]["min"]
    print(f"  scaling 1 -> {threads[-1]} threads: {speedup:.2f}x"
          f" (goal {0.85 * int(threads[-1]):.1f}x)")
    rays = f["rays"]
    print(f"  host rays per frame: {rays['total']:,} (camera {rays['camera']:,}, shadow"
          f" {rays['shadow']:,}, reflection {rays['reflection']:,}, refraction"
          f" {rays['refraction']:,}, for the module {rays['probe']:,})")
    if "embree" in f:
        e = f["embree"]
        print(f"  raw Embree, the same {e['rays']:,} rays on the same geometry:"
              f" {e['one_thread']:.3f} s on 1 thread, {e['all_cores']:.3f} s on {e['cores']}"
              f" ({e['one_thread'] / e['all_cores']:.2f}x: the scaling this machine allows now)")
    if raw:
        e, label = raw
        print(f"  frame / raw Embree ({label}): {one['wall']['min'] / e['one_thread']:.1f}x on"
              f" 1 thread, {last['wall']['min'] / e['all_cores']:.1f}x on {threads[-1]}"
              " (goal 3x)")
    print(f"  peak memory {f['peak_rss_mb']:.0f} MB, scene load {f['load_seconds']:.2f} s")


def versus(name, inst, baked):
    threads = sorted(inst["threads"], key=int)
    a, b = threads[0], threads[-1]
    r1 = inst["threads"][a]["wall"]["min"] / baked["threads"][a]["wall"]["min"]
    rn = inst["threads"][b]["wall"]["min"] / baked["threads"][b]["wall"]["min"]
    print(f"  {name}: instanced / baked time {r1:.2f} on {a} thread, {rn:.2f} on {b}"
          f" (goal 1.3); memory {inst['peak_rss_mb'] / baked['peak_rss_mb']:.2f}")


def main():
    cores = os.cpu_count() or 1
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build/bench"))
    parser.add_argument("--threads", default=",".join(str(t) for t in sorted({1, 2, 4, 8, cores})))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--size", default="640x480")
    parser.add_argument("--field", type=int, default=100000)
    parser.add_argument("--surface", type=int, default=640, help="quads per side of the meadow")
    parser.add_argument("--only", default="demo,field,surface")
    a = parser.parse_args()
    binary = os.path.join(a.build, "bin", "render_figures")
    varnix = os.path.join(a.build, "bin", "varnix")
    only = a.only.split(",")
    print(f"{cores} cores; threads {a.threads}; {a.runs} runs each; {a.size}")
    with tempfile.TemporaryDirectory() as scratch:
        if "demo" in only:
            scene = os.path.join(HERE, "scenes", "demo.lws")
            inst = figures(binary, scene, a)
            baked = figures(binary, bake(varnix, scene, os.path.join(scratch, "demo", "baked.lws")),
                            a, bare=True, replay=True)
            report("demo", inst, (baked["embree"], "the baked demo's rays"))
            report("demo baked (host alone)", baked, (baked["embree"], "its own rays"))
            versus("demo", inst, baked)
        if "field" in only:
            scene = vs_baked.field_scene(os.path.join(scratch, "field"), a.field)
            inst = figures(binary, scene, a)
            baked = figures(binary, bake(varnix, scene, os.path.join(scratch, "fb", "baked.lws")),
                            a, bare=True, replay=True)
            report(f"field of {a.field:,} pyramids", inst, (baked["embree"], "the bake's rays"))
            report("field baked (host alone)", baked, (baked["embree"], "its own rays"))
            versus("field", inst, baked)
        if "surface" in only:
            scene = surface_field_scene(os.path.join(scratch, "surface"), a.surface)
            inst = figures(binary, scene, a)
            report(f"surface field of {256 * a.surface * a.surface:,} instances (not bakeable)",
                   inst)


if __name__ == "__main__":
    main()
