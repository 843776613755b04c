#!/usr/bin/env python3
"""Writes the demo scenes and the objects they load into examples/.

    python3 scripts/make-demo-scenes.py

The files are committed; run this only to change them. Everything is derived from fixed numbers
(the scatter points from a seeded generator), so a run rewrites the same bytes.

  objects/ground.lwo       an 800 x 800 ground square (it meets the horizon) facing up, surface "Ground"
  objects/scatter.lwo      points only: the places the demo's instancer fills
  objects/painted_cube.lwo a unit cube standing on the origin, surface "Painted" with a tint
                           shader (server "Varnix") whose gradient runs orange, red, blue, teal
  objects/painted_pyramid.lwo  the same for a pyramid
  objects/ball.lwo         a sphere of radius 0.5 standing on the origin, surface "Chrome"
                           (traced reflection)
  objects/glass_ball.lwo   the sphere with surface "Glass" (traced refraction, index 1.5)
  objects/mirror_ball.lwo  the sphere with surface "Mirror": reflects a spherical image
                           (images/sky.png) instead of tracing
  demo.lws                 the main demo
  objects/tiles.lwo        a 30 x 30 floor with images/checker.png tiled every 2 units
  objects/back_row.lwo     points only: a row behind the glass and mirror balls
  glass_and_mirror.lws     glass, mirror and chrome balls over the tiled floor
  depth_of_field.lws       the demo's field seen through a lens focused on its middle row
"""
import math
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(os.path.dirname(HERE), "examples")


# ---- LWO2 -------------------------------------------------------------------------------------

def chunk(tag, body, short=False):
    head = tag.encode() + (struct.pack(">H", len(body)) if short else struct.pack(">I", len(body)))
    return head + body + (b"\0" if len(body) % 2 else b"")


def s0(text):
    b = text.encode() + b"\0"
    return b + (b"\0" if len(b) % 2 else b"")


def vx(index):
    return struct.pack(">H", index) if index < 0xFF00 else struct.pack(">I", 0xFF000000 | index)


def fp(*values):
    return struct.pack(">" + "f" * len(values), *values)


def oriented(points, face, outward):
    """The face wound so that the host's face normal, (P[last]-P[1]) x (P[0]-P[1]), points along
    `outward`."""
    p0, p1, pl = (points[face[0]], points[face[1]], points[face[-1]])
    a = [pl[i] - p1[i] for i in range(3)]
    b = [p0[i] - p1[i] for i in range(3)]
    n = (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
    return face if sum(n[i] * outward[i] for i in range(3)) > 0 else list(reversed(face))


def tint_shader_data(keys):
    """The tint shader's saved state in an object file: block "GRAD" holding the kind tag, the
    flags, the key count and per key position, red, green, blue and an unused extra value."""
    body = struct.pack(">iii", int.from_bytes(b"GRAD", "big"), 0, len(keys))
    for position, (r, g, b) in keys:
        body += fp(position, r, g, b, 0.0)
    return chunk("GRAD", body, short=True)


def surface(name, colour, diffuse=1.0, specular=0.0, glossiness=0.4, reflection=0.0,
            transparency=0.0, ior=1.0, reflection_options=0, refraction_options=0,
            smoothing=0.0, reflection_clip=0, shader=None, planar_image=None,
            reflection_blur=0.0):
    body = s0(name) + s0("")
    sub = [("COLR", fp(*colour) + vx(0)), ("DIFF", fp(diffuse) + vx(0)),
           ("SPEC", fp(specular) + vx(0)), ("GLOS", fp(glossiness) + vx(0)),
           ("REFL", fp(reflection) + vx(0)), ("TRAN", fp(transparency) + vx(0)),
           ("RIND", fp(ior) + vx(0)), ("RFOP", struct.pack(">H", reflection_options)),
           ("TROP", struct.pack(">H", refraction_options)), ("SMAN", fp(smoothing))]
    if reflection_clip:
        sub.append(("RIMG", vx(reflection_clip)))
    if reflection_blur:
        sub.append(("RBLR", fp(reflection_blur) + vx(0)))
    for tag, data in sub:
        body += chunk(tag, data, short=True)
    if planar_image:
        # An image on the colour, projected straight down the Y axis, tiled every `size` units,
        # with pixel blending and texture antialiasing.
        clip, size = planar_image
        header = chunk("IMAP", s0("\x80") + chunk("CHAN", b"COLR", True) +
                       chunk("ENAB", struct.pack(">H", 1), True) +
                       chunk("OPAC", struct.pack(">H", 0) + fp(1.0) + vx(0), True), True)
        tmap = chunk("TMAP", chunk("CNTR", fp(0, 0, 0) + vx(0), True) +
                     chunk("SIZE", fp(size, size, size) + vx(0), True) +
                     chunk("ROTA", fp(0, 0, 0) + vx(0), True) +
                     chunk("CSYS", struct.pack(">H", 0), True), True)
        body += chunk("BLOK", header + tmap + chunk("PROJ", struct.pack(">H", 0), True) +
                      chunk("AXIS", struct.pack(">H", 1), True) + chunk("IMAG", vx(clip), True) +
                      chunk("WRAP", struct.pack(">HH", 1, 1), True) +
                      chunk("PIXB", struct.pack(">H", 1), True) +
                      # Texture antialiasing on, strength 1: far tiles show their average.
                      chunk("AAST", struct.pack(">H", 1) + fp(1.0), True), True)
    if shader:
        server, data = shader
        header = chunk("SHDR", s0("\x80") + chunk("CHAN", b"COLR", True) +
                       chunk("ENAB", struct.pack(">H", 1), True), True)
        body += chunk("BLOK", header + chunk("FUNC", s0(server) + data, True), True)
    return chunk("SURF", body)


def lwo2(points, faces, surfaces, clips=()):
    """faces: (vertex indices, surface index); surfaces: SURF chunks in tag order, with names."""
    names = [name for name, _ in surfaces]
    body = b"LWO2" + chunk("TAGS", b"".join(s0(n) for n in names))
    for index, path in clips:
        body += chunk("CLIP", struct.pack(">I", index) + chunk("STIL", s0(path), True))
    body += chunk("LAYR", struct.pack(">HH", 0, 0) + fp(0, 0, 0) + s0(""))
    body += chunk("PNTS", b"".join(fp(*p) for p in points))
    if points:
        lo = [min(p[i] for p in points) for i in range(3)]
        hi = [max(p[i] for p in points) for i in range(3)]
        body += chunk("BBOX", fp(*lo) + fp(*hi))
    if faces:
        body += chunk("POLS", b"FACE" + b"".join(
            struct.pack(">H", len(f)) + b"".join(vx(i) for i in f) for f, _ in faces))
        body += chunk("PTAG", b"SURF" + b"".join(
            vx(i) + struct.pack(">H", s) for i, (_, s) in enumerate(faces)))
    for _, surf in surfaces:
        body += surf
    return b"FORM" + struct.pack(">I", len(body)) + body


def box_mesh():
    points = [(x, y, z) for y in (0.0, 1.0) for z in (-0.5, 0.5) for x in (-0.5, 0.5)]
    faces = []
    for axis in range(3):
        for side in (0, 1):
            value = (0.0, 1.0)[side] if axis == 1 else (-0.5, 0.5)[side]
            face = [i for i, p in enumerate(points) if p[axis] == value]
            # Corners in order around the face.
            other = [a for a in range(3) if a != axis]
            c = [sum(points[i][a] for i in face) / 4 for a in range(3)]
            face.sort(key=lambda i: math.atan2(points[i][other[1]] - c[other[1]],
                                               points[i][other[0]] - c[other[0]]))
            outward = [0, 0, 0]
            outward[axis] = 1 if side else -1
            faces.append(oriented(points, face, outward))
    return points, faces


def pyramid_mesh():
    points = [(-0.5, 0.0, -0.5), (0.5, 0.0, -0.5), (0.5, 0.0, 0.5), (-0.5, 0.0, 0.5),
              (0.0, 1.1, 0.0)]
    faces = [oriented(points, [0, 1, 2, 3], (0, -1, 0))]
    for i in range(4):
        a, b = i, (i + 1) % 4
        mid = [(points[a][k] + points[b][k]) / 2 for k in range(3)]
        faces.append(oriented(points, [a, b, 4], (mid[0], 0.3, mid[2])))
    return points, faces


def sphere_mesh(radius=0.5, segments=24, rings=14):
    centre = (0.0, radius, 0.0)
    points = [(0.0, 0.0, 0.0)]  # the bottom pole
    for ring in range(1, rings):
        phi = math.pi * ring / rings - math.pi / 2
        for s in range(segments):
            theta = 2 * math.pi * s / segments
            points.append((radius * math.cos(phi) * math.cos(theta), radius + radius * math.sin(phi),
                           radius * math.cos(phi) * math.sin(theta)))
    points.append((0.0, 2 * radius, 0.0))  # the top pole
    top = len(points) - 1

    def at(ring, s):
        return 1 + (ring - 1) * segments + s % segments

    faces = []
    for s in range(segments):
        faces.append([0, at(1, s), at(1, s + 1)])
        faces.append([top, at(rings - 1, s), at(rings - 1, s + 1)])
    for ring in range(1, rings - 1):
        for s in range(segments):
            faces.append([at(ring, s), at(ring, s + 1), at(ring + 1, s + 1), at(ring + 1, s)])
    out = []
    for face in faces:
        c = [sum(points[i][k] for i in face) / len(face) - centre[k] for k in range(3)]
        out.append(oriented(points, face, c))
    return points, out


def write(path, data):
    full = os.path.join(EXAMPLES, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)


def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))
                    for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + png_chunk(b"IDAT", zlib.compress(rows, 9)) + png_chunk(b"IEND", b""))


def png_chunk(tag, body):
    return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))


def sky_pixel(x, y):
    """A spherical sky: blue overhead fading to a warm horizon, a brown ground below, and four
    bright windows around the horizon so that a mirror shows where it looks."""
    v = y / 63.0
    if v < 0.5:
        t = v / 0.5
        colour = (40 + 190 * t, 90 + 140 * t, 200 + 30 * t)
    else:
        colour = (90, 70, 50)
    if 0.35 < v < 0.47 and (x // 8) % 4 == 1:
        colour = (255, 250, 235)
    return [int(max(0, min(255, c))) for c in colour]


GRADIENT = [(0.0, (1.0, 0.6, 0.15)), (0.35, (0.9, 0.2, 0.25)), (0.7, (0.3, 0.35, 0.9)),
            (1.0, (0.2, 0.75, 0.65))]


def write_objects():
    tint = ("Varnix", tint_shader_data(GRADIENT))
    painted = surface("Painted", (0.9, 0.9, 0.9), diffuse=0.85, specular=0.3, glossiness=0.45,
                      shader=tint)
    points, faces = box_mesh()
    write("objects/painted_cube.lwo", lwo2(points, [(f, 0) for f in faces], [("Painted", painted)]))
    points, faces = pyramid_mesh()
    write("objects/painted_pyramid.lwo",
          lwo2(points, [(f, 0) for f in faces], [("Painted", painted)]))

    points, faces = sphere_mesh()
    smooth = math.radians(89.5)
    balls = {
        "ball": surface("Chrome", (0.85, 0.85, 0.9), diffuse=0.15, specular=0.7, glossiness=0.75,
                        reflection=0.7, reflection_options=1, smoothing=smooth),
        "glass_ball": surface("Glass", (0.9, 1.0, 0.95), diffuse=0.0, specular=0.8,
                              glossiness=0.85, reflection=0.05, transparency=0.95, ior=1.5,
                              reflection_options=1, refraction_options=1, smoothing=smooth),
        "mirror_ball": surface("Mirror", (1.0, 1.0, 1.0), diffuse=0.0, specular=0.5,
                               glossiness=0.8, reflection=0.95, reflection_options=2,
                               smoothing=smooth, reflection_clip=1),
    }
    # Chrome whose reflections blur: a little (satin) and much (brushed).
    for name, title, blur in (("satin_ball", "Satin", 0.25), ("brushed_ball", "Brushed", 1.0)):
        balls[name] = surface(title, (0.85, 0.85, 0.9), diffuse=0.15, specular=0.5,
                              glossiness=0.5, reflection=0.7, reflection_options=1,
                              smoothing=smooth, reflection_blur=blur)
    titles = {"ball": "Chrome", "glass_ball": "Glass", "mirror_ball": "Mirror",
              "satin_ball": "Satin", "brushed_ball": "Brushed"}
    for name, surf in balls.items():
        title = titles[name]
        clips = [(1, "images/sky.png")] if name == "mirror_ball" else []
        write(f"objects/{name}.lwo",
              lwo2(points, [(f, 0) for f in faces], [(title, surf)], clips))
    write("objects/images/sky.png", png(128, 64, sky_pixel))

    g = 400.0
    ground_points = [(-g, 0.0, -g), (g, 0.0, -g), (g, 0.0, g), (-g, 0.0, g)]
    ground_face = oriented(ground_points, [0, 1, 2, 3], (0, 1, 0))
    write("objects/ground.lwo",
          lwo2(ground_points, [(ground_face, 0)],
               [("Ground", surface("Ground", (0.55, 0.6, 0.5), diffuse=0.9))]))

    rng = random.Random(7)
    scatter = []
    while len(scatter) < 260:
        x, z = rng.uniform(-13.0, 13.0), rng.uniform(-7.0, 20.0)
        if all((x - px) ** 2 + (z - pz) ** 2 > 1.25 ** 2 for px, _, pz in scatter):
            scatter.append((round(x, 3), 0.0, round(z, 3)))
    write("objects/scatter.lwo", lwo2(scatter, [], []))

    t = 15.0
    tile_points = [(-t, 0.0, -t), (t, 0.0, -t), (t, 0.0, t), (-t, 0.0, t)]
    write("objects/tiles.lwo",
          lwo2(tile_points, [(oriented(tile_points, [0, 1, 2, 3], (0, 1, 0)), 0)],
               [("Tiles", surface("Tiles", (0.8, 0.8, 0.8), diffuse=0.9,
                                  planar_image=(1, 2.0)))],
               clips=[(1, "images/checker.png")]))
    back_row = [(x * 1.4, 0.0, 3.5 + 0.6 * (i % 2)) for i, x in enumerate(range(-4, 5))]
    write("objects/back_row.lwo", lwo2(back_row, [], []))


# ---- LWS --------------------------------------------------------------------------------------

def motion(values):
    """Nine channels, each one key at frame 0: position, heading/pitch/bank (radians), scale."""
    out = "NumChannels 9\n"
    for c, v in enumerate(values):
        out += (f"Channel {c}\n{{ Envelope\n  1\n  Key {v:g} 0 0 0 0 0 0 0 0\n"
                "  Behaviors 1 1\n}\n")
    return out


# Every item but the representatives stands this much higher than the numbers below say, so the
# representatives (at the origin, at most 1 unit tall) sit below the ground and floor, where the
# shadows that hidden objects still cast fall on nothing.
LIFT = 2


def placed(position=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1), lift=True):
    x, y, z = position
    return motion([x, y + (LIFT if lift else 0), z] + [math.radians(a) for a in rotation] +
                  list(scale))


def entry(object_id, density, min_scale, max_scale, spin=True):
    return (f"    {density}\n    \"\"\n    {object_id}\n    0\n    0\n"
            f"    {6.283185 if spin else 0} 0 0\n    0 0 0\n    0 0 0\n    0\n    0\n    1\n"
            f"    {max_scale} 1 1\n    {min_scale} 1 1\n    \"\"\n")


def instancer(entries, seed, emitter=0):
    return ("Plugin CustomObjHandler 1 Varnix\n{ PLUG\n"
            f"  {{ EMIT\n    1229870166\n    {emitter}\n  }}\n"
            f"  {{ EMOB\n    1162694466\n    1604\n    {len(entries)}\n" + "".join(entries) + "  }\n"
            "  { PREV\n    1229870166\n    2\n  }\n"
            f"  {{ SEED\n    1229870166\n    {seed}\n  }}\n}}\nEndPlugin\n")


def representative(object_id, path):
    # Representatives stand at the origin (their own place and size reach every instance),
    # hidden from the camera and from rays: only their instances are seen.
    return (f"LoadObjectLayer 1 {object_id:x} {path}\nShowObject 7 -1 0.376471 0.878431 0.941176\n"
            "ObjectMotion\n" + placed(lift=False) + "UnseenByRays 1\nUnseenByCamera 1\n\n")


def light(number, name, kind, rotation, intensity, shadows, colour=(1, 1, 1)):
    return (f"AddLight {0x20000000 + number:x}\nLightName {name}\n"
            "ShowLight 1 -1 0.941176 0.376471 0.941176\nLightMotion\n" + placed(rotation=rotation) +
            f"LightColor {colour[0]:g} {colour[1]:g} {colour[2]:g}\nLightIntensity {intensity:g}\n"
            f"LightType {kind}\nShadowType {1 if shadows else 0}\nShadowColor 0 0 0\n\n")


def camera(position, rotation, zoom=3.2, size=(640, 480), dof=None, level=None):
    # Five passes (level 0); nine with depth of field (level 1), since the lens moves only from
    # nine passes up; `level` asks for more (2: 17 passes).
    focus, fstop = dof if dof else (10, 4)
    if level is None:
        level = 1 if dof else 0
    return ("AddCamera 30000000\nCameraName Camera\nShowCamera 1 -1 0.125490 0.878431 0.125490\n"
            "CameraMotion\n" + placed(position, rotation) +
            f"ZoomFactor {zoom:g}\nFrameSize {size[0]} {size[1]}\nPixelAspect 1\n"
            f"AntiAliasingLevel {level}\nAASamples 1\n"
            f"DepthOfField {1 if dof else 0}\nFocalDistance {focus:g}\nLensFStop {fstop:g}\n\n")


def scene_end(recursion=6, sky_squeeze=2, fog=""):
    # A larger sky squeeze reaches the zenith colour nearer the horizon.
    return ("AmbientColor 1 1 1\nAmbientIntensity 0.12\n\n"
            "SolidBackdrop 0\nBackdropColor 0 0 0\nZenithColor 0.12 0.28 0.6\n"
            "SkyColor 0.68 0.8 0.95\nGroundColor 0.5 0.48 0.42\nNadirColor 0.3 0.28 0.24\n"
            f"SkySqueezeAmount {sky_squeeze:g}\nGroundSqueezeAmount 2\n\n" +
            (fog or "FogType 0\n") + "\n" +
            f"RenderMode 2\nRayTraceEffects 15\nRayRecursionLimit {recursion}\n\n"
            "Plugin VolumetricHandler 1 Varnix\n{ PLUG\n}\nEndPlugin\n"
            "Plugin PixelFilterHandler 1 Varnix\n{ PLUG\n}\nEndPlugin\n")


HEADER = ("LWSC\n5\n\nFirstFrame 1\nLastFrame 60\nFrameStep 1\nCurrentFrame 1\n"
          "FramesPerSecond 30\n\n")

CUBE, PYRAMID, BALL, GROUND, SCATTER = (0x10000000 + i for i in range(5))
FRONT_CAMERA = ((0, 4.0, -16.5), (0, 9, 0), 2.5)  # position, heading/pitch/bank, zoom
FRONT_SKY_SQUEEZE = 6


def field_scene(dof=None, front_page=False, fog=""):
    """The demo's field; `front_page`: the picture on the project's front page, lower and wider
    so that the sky's gradient shows above the field, in 17 passes."""
    return (HEADER +
            representative(CUBE, "objects/painted_cube.lwo") +
            representative(PYRAMID, "objects/painted_pyramid.lwo") +
            representative(BALL, "objects/ball.lwo") +
            f"LoadObjectLayer 1 {GROUND:x} objects/ground.lwo\nShowObject 7 -1 0.5 0.5 0.5\n"
            "ObjectMotion\n" + placed() + "\n" +
            f"LoadObjectLayer 1 {SCATTER:x} objects/scatter.lwo\nShowObject 7 -1 0.5 0.5 0.5\n"
            "ObjectMotion\n" + placed() +
            instancer([entry(CUBE, 1.0, 0.45, 1.0), entry(PYRAMID, 1.0, 0.6, 1.3),
                       entry(BALL, 0.4, 0.8, 1.5)], seed=11) + "\n" +
            light(0, "Sun", 0, (35, 50, 0), 1.0, True, (1.0, 0.96, 0.88)) +
            light(1, "Fill", 0, (-140, 25, 0), 0.25, False, (0.75, 0.85, 1.0)) +
            (camera(FRONT_CAMERA[0], FRONT_CAMERA[1], zoom=FRONT_CAMERA[2], level=2)
             if front_page else camera((0, 4.2, -15), (0, 14, 0), dof=dof)) +
            scene_end(sky_squeeze=FRONT_SKY_SQUEEZE if front_page else 2, fog=fog))

# Linear fog from 4 to 26 units, in the sky's horizon colour, over the backdrop too: the far
# field and the horizon fade into the haze.
FOG = ("FogType 1\nFogMinDistance 4\nFogMaxDistance 26\nFogMinAmount 0\nFogMaxAmount 1\n"
       "FogColor 0.68 0.8 0.95\nBackdropFog 1\n")


def null_instancer(item_id, name, position, object_id, scale, seed):
    return (f"AddNullObject {item_id:x} {name}\nShowObject 7 -1 0.5 0.5 0.5\nObjectMotion\n" +
            placed(position) + instancer([entry(object_id, 1.0, scale, scale, spin=False)], seed) +
            "\n")


def glass_and_mirror_scene():
    glass, mirror, chrome, cube, pyramid, tiles, back = (0x10000000 + i for i in range(7))
    return (HEADER +
            representative(glass, "objects/glass_ball.lwo") +
            representative(mirror, "objects/mirror_ball.lwo") +
            representative(chrome, "objects/ball.lwo") +
            representative(cube, "objects/painted_cube.lwo") +
            representative(pyramid, "objects/painted_pyramid.lwo") +
            f"LoadObjectLayer 1 {tiles:x} objects/tiles.lwo\nShowObject 7 -1 0.5 0.5 0.5\n"
            "ObjectMotion\n" + placed() + "\n" +
            f"LoadObjectLayer 1 {back:x} objects/back_row.lwo\nShowObject 7 -1 0.5 0.5 0.5\n"
            "ObjectMotion\n" + placed() +
            instancer([entry(cube, 1.0, 0.6, 0.9), entry(pyramid, 1.0, 0.7, 1.1)], seed=5) +
            "\n" +
            null_instancer(0x10000007, "Glass", (-2.1, 0, 0), glass, 1.6, 1) +
            null_instancer(0x10000008, "Mirror", (0, 0, 0.6), mirror, 1.6, 2) +
            null_instancer(0x10000009, "Chrome", (2.1, 0, 0), chrome, 1.6, 3) +
            light(0, "Sun", 0, (30, 45, 0), 1.0, True, (1.0, 0.96, 0.9)) +
            light(1, "Fill", 0, (-150, 20, 0), 0.3, False, (0.75, 0.85, 1.0)) +
            camera((0, 2.0, -7.5), (0, 10, 0)) + scene_end(recursion=8))


def reflections_scene():
    """Three balls of one chrome over the tiled floor, their reflections sharp, a little blurred
    and much blurred; a painted row stands behind the camera."""
    sharp, satin, brushed, cube, pyramid, tiles, back = (0x10000000 + i for i in range(7))
    return (HEADER +
            representative(sharp, "objects/ball.lwo") +
            representative(satin, "objects/satin_ball.lwo") +
            representative(brushed, "objects/brushed_ball.lwo") +
            representative(cube, "objects/painted_cube.lwo") +
            representative(pyramid, "objects/painted_pyramid.lwo") +
            f"LoadObjectLayer 1 {tiles:x} objects/tiles.lwo\nShowObject 7 -1 0.5 0.5 0.5\n"
            "ObjectMotion\n" + placed() + "\n" +
            f"LoadObjectLayer 1 {back:x} objects/back_row.lwo\nShowObject 7 -1 0.5 0.5 0.5\n"
            "ObjectMotion\n" + placed((0, 0, -12)) +
            instancer([entry(cube, 1.0, 0.6, 0.9), entry(pyramid, 1.0, 0.7, 1.1)], seed=5) +
            "\n" +
            null_instancer(0x10000007, "Sharp", (-2.1, 0, 0), sharp, 1.6, 1) +
            null_instancer(0x10000008, "Satin", (0, 0, 0), satin, 1.6, 2) +
            null_instancer(0x10000009, "Brushed", (2.1, 0, 0), brushed, 1.6, 3) +
            light(0, "Sun", 0, (30, 45, 0), 1.0, True, (1.0, 0.96, 0.9)) +
            light(1, "Fill", 0, (-150, 20, 0), 0.3, False, (0.75, 0.85, 1.0)) +
            camera((0, 2.0, -7.5), (0, 10, 0), level=2) + scene_end(recursion=8))


def moving(start, end, frames, fps=30):
    """Nine channels: position x goes linearly from `start` at frame 0 to `end` at `frames`, and
    keeps going at that speed (linear post behaviour); everything else still."""
    out = "NumChannels 9\n"
    for c in range(9):
        if c == 0:
            body = (f"  2\n  Key {start:g} 0 3 0 0 0 0 0 0\n  Key {end:g} {frames / fps:g} 3 0 0 0 "
                    "0 0 0\n  Behaviors 1 5\n")
        else:
            value = 1 if c >= 6 else LIFT if c == 1 else 0
            body = f"  1\n  Key {value:g} 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n"
        out += f"Channel {c}\n{{ Envelope\n{body}}}\n"
    return out


def motion_blur_scene():
    """A row of painted shapes that races across (1.2 units a frame) in front of a chrome ball
    that stands still, with motion blur: the row smears along its path, the ball stays sharp."""
    cube, pyramid, chrome, tiles, row = (0x10000000 + i for i in range(5))
    return (HEADER.replace("CurrentFrame 1", "CurrentFrame 5") +
            representative(cube, "objects/painted_cube.lwo") +
            representative(pyramid, "objects/painted_pyramid.lwo") +
            representative(chrome, "objects/ball.lwo") +
            f"LoadObjectLayer 1 {tiles:x} objects/tiles.lwo\nShowObject 7 -1 0.5 0.5 0.5\n"
            "ObjectMotion\n" + placed() + "\n" +
            f"LoadObjectLayer 1 {row:x} objects/back_row.lwo\nShowObject 7 -1 0.5 0.5 0.5\n"
            "ObjectMotion\n" + moving(-6, 6, 10) +
            instancer([entry(cube, 1.0, 0.6, 0.9, spin=False),
                       entry(pyramid, 1.0, 0.7, 1.1, spin=False)], seed=5) +
            "\n" +
            null_instancer(0x10000005, "Still", (0, 0, 1.0), chrome, 1.4, 1) +
            light(0, "Sun", 0, (30, 45, 0), 1.0, True, (1.0, 0.96, 0.9)) +
            light(1, "Fill", 0, (-150, 20, 0), 0.3, False, (0.75, 0.85, 1.0)) +
            camera((0, 2.4, -7.5), (0, 10, 0), level=2).replace(
                "DepthOfField 0", "MotionBlur 1\nBlurLength 0.5\nDepthOfField 0") +
            scene_end(recursion=8))


def main():
    write_objects()
    write("demo.lws", field_scene(front_page=True).encode())
    write("depth_of_field.lws", field_scene(dof=(15.5, 0.3)).encode())
    write("glass_and_mirror.lws", glass_and_mirror_scene().encode())
    write("fog.lws", field_scene(fog=FOG).encode())
    write("blurred_reflections.lws", reflections_scene().encode())
    write("motion_blur_row.lws", motion_blur_scene().encode())


if __name__ == "__main__":
    main()
