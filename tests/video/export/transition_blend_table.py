#!/usr/bin/env python3
"""Expected colours of the transition blends, worked out point by point.

Each blend is written the way it is described: a context with its origin at the bottom left
and y growing upwards, pictures drawn into rectangles, clips, moves, a turn about the centre
and an alpha. A picture is a function of (u, v), u from its left edge and v from its top edge,
both 0 to 1. Colours are premultiplied floats 0 to 1; a drawing is a source-over.

Prints the C++ table that VideoTransitionCompositorTest.cpp includes:
    python3 transition_blend_table.py > TransitionBlendTable.inc
"""
import math

W = H = 64.0
RED = (1.0, 0.0, 0.0, 1.0)
BLUE = (0.0, 0.0, 1.0, 1.0)
GREEN = (0.0, 1.0, 0.0, 1.0)
CLEAR = (0.0, 0.0, 0.0, 0.0)
BLACK = (0.0, 0.0, 0.0, 1.0)

TYPES = ["none", "fade", "dissolve", "wipeLeft", "wipeRight", "wipeUp", "wipeDown",
         "slideLeft", "slideRight", "slideUp", "slideDown", "zoom", "rotate"]
PROGRESS = [0.0, 0.25, 0.5, 0.75, 1.0]
POINTS = [(6, 6), (57, 6), (32, 32), (6, 57), (57, 57)]


def solid(colour):
    return lambda u, v: colour


def marked(u, v):
    """Blue with a green band along its top eighth: shows which way a picture is turned."""
    return GREEN if v < 0.125 else BLUE


def over(src, alpha, dst):
    a = src[3] * alpha
    return tuple(s * alpha + d * (1 - a) for s, d in zip(src, dst))


def inside(x, y, rect):
    rx, ry, rw, rh = rect
    return rx <= x < rx + rw and ry <= y < ry + rh


def sample(picture, x, y, rect):
    """The picture drawn into `rect` (y-up), seen at (x, y); None outside the rectangle."""
    if not inside(x, y, rect):
        return None
    rx, ry, rw, rh = rect
    return picture((x - rx) / rw, 1 - (y - ry) / rh)


def colour_at(kind, p, src, dst, px, py):
    """Colour of pixel (px, py), counted from the top left, after the blend."""
    x, y = px + 0.5, H - (py + 0.5)
    p = min(max(p, 0.0), 1.0)
    full = (0.0, 0.0, W, H)
    out = CLEAR

    def draw(picture, rect, alpha=1.0, clip=None):
        nonlocal out
        if clip is not None and not inside(x, y, clip):
            return
        c = sample(picture, x, y, rect)
        if c is not None:
            out = over(c, alpha, out)

    if kind == "none":
        draw(src, full)
    elif kind == "fade":
        out = BLACK
        if p < 0.5:
            draw(src, full, 1 - 2 * p)
        else:
            draw(dst, full, 2 * p - 1)
    elif kind == "dissolve":
        draw(dst, full)
        draw(src, full, 1 - p)
    elif kind.startswith("wipe"):
        clip = {"wipeLeft": (W * (1 - p), 0, W * p, H), "wipeRight": (0, 0, W * p, H),
                "wipeUp": (0, 0, W, H * p), "wipeDown": (0, H * (1 - p), W, H * p)}[kind]
        draw(src, full)
        draw(dst, full, clip=clip)
    elif kind.startswith("slide"):
        moves = {"slideLeft": ((-W * p, 0), (W * (1 - p), 0)),
                 "slideRight": ((W * p, 0), (-W * (1 - p), 0)),
                 "slideUp": ((0, H * p), (0, -H * (1 - p))),
                 "slideDown": ((0, -H * p), (0, H * (1 - p)))}[kind]
        for picture, (dx, dy) in zip((src, dst), moves):
            draw(picture, (dx, dy, W, H))
    elif kind == "zoom":
        draw(src, full)
        s = 0.6 * p + 0.4
        draw(dst, ((W - s * W) / 2, (H - s * H) / 2, s * W, s * H), p)
    elif kind == "rotate":
        draw(src, full)
        # Undo translate(W/2, H/2), rotate((1 - p) * pi / 2), scale(0.5 p + 0.5) on the point,
        # then draw into (-W/2, -H/2, W, H) of the turned space.
        angle, scale = (1 - p) * math.pi / 2, 0.5 * p + 0.5
        cx, cy = x - W / 2, y - H / 2
        lx = (cx * math.cos(angle) + cy * math.sin(angle)) / scale
        ly = (-cx * math.sin(angle) + cy * math.cos(angle)) / scale
        c = sample(dst, lx, ly, (-W / 2, -H / 2, W, H))
        if c is not None:
            out = over(c, p, out)
    else:
        raise ValueError(kind)
    return out


def row(kind, p, incoming, point, colour):
    rgba = ", ".join(str(round(c * 255)) for c in colour)
    return '{"%s", %s, "%s", %d, %d, {%s}},' % (kind, repr(p), incoming, point[0], point[1], rgba)


def main():
    print("// Made by transition_blend_table.py beside this file; run it again after a change.")
    for kind in TYPES:
        for p in PROGRESS:
            for point in POINTS:
                print(row(kind, p, "blue", point, colour_at(kind, p, solid(RED), solid(BLUE),
                                                            *point)))
    # Which way the incoming picture turns: a quarter of a turn at the start, counter-clockwise
    # back to upright, so halfway its top band lies towards the upper left.
    for point in ((17, 17), (46, 17), (17, 46), (46, 46)):
        print(row("rotate", 0.5, "marked", point, colour_at("rotate", 0.5, solid(RED), marked,
                                                             *point)))


if __name__ == "__main__":
    main()
