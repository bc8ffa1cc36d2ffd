# The 3D models the examples and the model benchmark run on, written by Python into the current
# folder: `python3 model_fixtures.py examples` writes scene.obj (a cube and a sphere on a slab),
# step.obj (a box with a step on its left front) and sphere.ply (the sphere alone with colours at
# its vertices); `python3 model_fixtures.py bench` writes sphere-6.stl and sphere-8.stl (an
# icosahedron split 6 and 8 times: 81,920 and 1,310,720 triangles) and terrain.stl (100,352
# triangles of hills), all binary STL.
import math
import struct
import sys


def icosphere(levels):
    """A unit sphere: an icosahedron whose faces are split in four `levels` times."""
    t = (1 + 5 ** 0.5) / 2
    v = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t),
         (0, 1, -t), (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    f = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4),
         (11, 10, 2), (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8),
         (3, 8, 9), (4, 9, 5), (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    for _ in range(levels):
        finer, middle = [], {}
        def mid(a, b):
            key = (min(a, b), max(a, b))
            if key not in middle:
                v.append(tuple((p + q) / 2 for p, q in zip(v[a], v[b])))
                middle[key] = len(v) - 1
            return middle[key]
        for a, b, c in f:
            ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
            finer += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        f = finer
    return [tuple(p / math.sqrt(sum(q * q for q in x)) for p in x) for x in v], f


def box(lo, hi):
    v = [(hi[0] if i & 1 else lo[0], hi[1] if i & 2 else lo[1], hi[2] if i & 4 else lo[2])
         for i in range(8)]
    f = []
    for a, b, c, d in [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2),
                       (1, 3, 7, 5)]:
        f += [(a, b, c), (a, c, d)]
    return v, f


def write_obj(name, parts):
    with open(name, "w") as out:
        base = 1
        for v, f in parts:
            for x in v:
                out.write("v %.6f %.6f %.6f\n" % x)
            for t in f:
                out.write("f %d %d %d\n" % tuple(i + base for i in t))
            base += len(v)


def write_stl(name, v, f):
    with open(name, "wb") as out:
        out.write(b"\0" * 80 + struct.pack("<I", len(f)))
        pack = struct.Struct("<12fH").pack
        for a, b, c in f:
            out.write(pack(0, 0, 0, *v[a], *v[b], *v[c], 0))


def examples():
    sphere_v, sphere_f = icosphere(3)
    moved = [(0.7 * x + 0.8, 0.7 * y - 0.1, 0.7 * z + 0.2) for x, y, z in sphere_v]
    write_obj("scene.obj", [box((-2, -1.2, -1), (2, -0.8, 1)),
                            box((-1.6, -0.8, -0.5), (-0.6, 0.2, 0.5)), (moved, sphere_f)])
    write_obj("step.obj", [box((0, 0, 0), (4, 2, 1)), box((0, 0, 1), (1, 2, 2))])
    with open("sphere.ply", "w") as out:
        out.write("ply\nformat ascii 1.0\nelement vertex %d\n" % len(sphere_v))
        out.write("property float x\nproperty float y\nproperty float z\n")
        out.write("property uchar red\nproperty uchar green\nproperty uchar blue\n")
        out.write("element face %d\nproperty list uchar int vertex_indices\nend_header\n"
                  % len(sphere_f))
        for x, y, z in sphere_v:
            out.write("%.6f %.6f %.6f %d %d %d\n"
                      % (x, y, z, 128 + 127 * x, 128 + 127 * y, 128 - 127 * x))
        for t in sphere_f:
            out.write("3 %d %d %d\n" % t)


def bench():
    for levels in (6, 8):
        write_stl("sphere-%d.stl" % levels, *icosphere(levels))
    # A terrain of 224 x 224 squares, two triangles each: hills of sines.
    n = 224
    v = [(x / n - 0.5, 0.15 * math.sin(x * 0.11) * math.cos(y * 0.07), y / n - 0.5)
         for y in range(n + 1) for x in range(n + 1)]
    f = []
    for y in range(n):
        for x in range(n):
            a = y * (n + 1) + x
            f += [(a, a + 1, a + n + 2), (a, a + n + 2, a + n + 1)]
    write_stl("terrain.stl", v, f)


SETS = {"examples": examples, "bench": bench}

if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] not in SETS:
        sys.exit("usage: python3 model_fixtures.py examples|bench")
    SETS[sys.argv[1]]()
