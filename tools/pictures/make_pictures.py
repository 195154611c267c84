#!/usr/bin/env python3
"""Draws the catalogue's pictures: one abstract SVG per picture key, "img-<key>.svg".

Our own artwork (no outside images): a soft colour field of layered glows in a palette that
suits the key, a faint pattern, and a simple white emblem of the subject. The same key always
gives the same picture. Run it again after changing a palette or an emblem:

    tools/pictures/make_pictures.py App/catalogue/pictures

Only what Qt's SVG renderer draws is used (SVG Tiny: paths, basic shapes, linear and radial
gradients, opacity); no filters, masks or text.
"""
import math
import os
import random
import sys
import zlib

W, H = 640, 400
CX, CY = W / 2, H / 2

# key: (background from, background to, glow, glow, accent)
PALETTES = {
    "business":   ("#0f1e3d", "#1d4ed8", "#38bdf8", "#6366f1", "#fbbf24"),
    "business2":  ("#111827", "#334155", "#60a5fa", "#0ea5e9", "#f59e0b"),
    "turnme":     ("#4c1d95", "#db2777", "#f472b6", "#a78bfa", "#fde68a"),
    "turnme2":    ("#1e1b4b", "#7c3aed", "#22d3ee", "#f0abfc", "#fef08a"),
    "social":     ("#831843", "#f97316", "#f43f5e", "#facc15", "#ffffff"),
    "social2":    ("#3b0764", "#c026d3", "#fb7185", "#f59e0b", "#ffffff"),
    "music":      ("#0b1026", "#4338ca", "#22d3ee", "#e879f9", "#a5f3fc"),
    "music2":     ("#1a0b2e", "#9333ea", "#f472b6", "#38bdf8", "#fde047"),
    "photos":     ("#0c4a6e", "#0891b2", "#fde68a", "#67e8f9", "#fb923c"),
    "photos2":    ("#172554", "#2563eb", "#f9a8d4", "#93c5fd", "#fcd34d"),
    "realestate": ("#064e3b", "#0d9488", "#a7f3d0", "#fcd34d", "#fef3c7"),
    "realestate2": ("#0f172a", "#1e3a8a", "#fbbf24", "#818cf8", "#fde68a"),
    "plans":      ("#134e4a", "#14b8a6", "#fef08a", "#5eead4", "#f97316"),
    "plans2":     ("#312e81", "#0ea5e9", "#a5b4fc", "#99f6e4", "#facc15"),
    "originals":  ("#1c1917", "#6d5bff", "#c084fc", "#fb7185", "#fde68a"),
    "marketing":  ("#7c2d12", "#ea580c", "#fbbf24", "#f43f5e", "#fff7ed"),
    "marketing2": ("#450a0a", "#dc2626", "#fb923c", "#f472b6", "#fef3c7"),
    "writing":    ("#292524", "#78716c", "#fcd34d", "#fda4af", "#fef3c7"),
    "web":        ("#082f49", "#0284c7", "#22d3ee", "#818cf8", "#e0f2fe"),
    "video":      ("#18181b", "#be123c", "#f43f5e", "#f59e0b", "#ffe4e6"),
    "code":       ("#020617", "#0f766e", "#22d3ee", "#4ade80", "#a7f3d0"),
    "research":   ("#1e1b4b", "#0e7490", "#67e8f9", "#c4b5fd", "#fef9c3"),
    "email":      ("#0c4a6e", "#6366f1", "#7dd3fc", "#f9a8d4", "#fef3c7"),
    "learning":   ("#14532d", "#65a30d", "#fde047", "#86efac", "#fef9c3"),
    "data":       ("#0f172a", "#0369a1", "#2dd4bf", "#a78bfa", "#fde68a"),
    "product":    ("#3f3f46", "#a16207", "#fcd34d", "#fdba74", "#fffbeb"),
    "general":    ("#1e1b4b", "#6d5bff", "#a5b4fc", "#f0abfc", "#ffffff"),
    "family":     ("#7c2d12", "#f59e0b", "#fde68a", "#fb7185", "#fff7ed"),
    "family2":    ("#831843", "#fb923c", "#fecdd3", "#fde047", "#fff1f2"),
    "gulf":       ("#0c4a6e", "#d97706", "#fcd34d", "#2dd4bf", "#fffbeb"),
    "food":       ("#7f1d1d", "#ea580c", "#facc15", "#fb7185", "#fef3c7"),
    "food2":      ("#14532d", "#ca8a04", "#fde047", "#f97316", "#fefce8"),
    "fashion":    ("#500724", "#be185d", "#f9a8d4", "#c4b5fd", "#fdf2f8"),
    "seasons":    ("#422006", "#c2410c", "#fbbf24", "#84cc16", "#fef3c7"),
    "shops":      ("#4a044e", "#0d9488", "#f0abfc", "#5eead4", "#fdf4ff"),
    "money":      ("#052e16", "#15803d", "#facc15", "#4ade80", "#fefce8"),
    "national":   ("#052e16", "#166534", "#4ade80", "#f87171", "#ffffff"),
    "fun":        ("#581c87", "#f43f5e", "#facc15", "#22d3ee", "#ffffff"),
    "christmas":  ("#052e16", "#991b1b", "#f87171", "#4ade80", "#fde68a"),
    "games":      ("#1e1b4b", "#be185d", "#22d3ee", "#a3e635", "#f0abfc"),
    "ramadan":    ("#0b1026", "#312e81", "#fbbf24", "#7c3aed", "#fde68a"),
    "eidfitr":    ("#064e3b", "#0f766e", "#fde68a", "#f0abfc", "#fef3c7"),
    "parents":    ("#9f1239", "#fb7185", "#fecdd3", "#fde68a", "#fff1f2"),
    "eidadha":    ("#1c1917", "#0f766e", "#fcd34d", "#5eead4", "#fef3c7"),
    "valentine":  ("#4c0519", "#e11d48", "#fda4af", "#f472b6", "#fff1f2"),
    "halloween":  ("#0c0a09", "#581c87", "#f97316", "#a855f7", "#fed7aa"),
    "sports":     ("#0c4a6e", "#16a34a", "#facc15", "#38bdf8", "#f0fdf4"),
    "personal":   ("#1e293b", "#7c3aed", "#f0abfc", "#67e8f9", "#faf5ff"),
    "newai":      ("#030712", "#4f46e5", "#22d3ee", "#e879f9", "#e0e7ff"),
    "cinema":     ("#0a0a0a", "#7f1d1d", "#fbbf24", "#ef4444", "#fef3c7"),
    "sales":      ("#0f172a", "#047857", "#34d399", "#60a5fa", "#ecfdf5"),
    "style":      ("#3b0764", "#db2777", "#fbcfe8", "#fcd34d", "#fdf4ff"),
    "people":     ("#7c2d12", "#db2777", "#fdba74", "#c084fc", "#fff7ed"),
    "travel":     ("#0c4a6e", "#0ea5e9", "#fde68a", "#bae6fd", "#ffffff"),
    "aurora":     ("#020617", "#0f172a", "#34d399", "#a855f7", "#a7f3d0"),
    "night":      ("#020617", "#1e3a8a", "#6366f1", "#0ea5e9", "#fef9c3"),
    "mind":       ("#1e1b4b", "#0891b2", "#a78bfa", "#fde047", "#fefce8"),
    "sunset":     ("#4c1d95", "#f97316", "#fb7185", "#fde047", "#fff7ed"),
}


def f(x):
    return ("%.1f" % x).rstrip("0").rstrip(".")


class Svg:
    def __init__(self, key):
        self.key = key
        self.defs = []
        self.body = []
        self.n = 0

    def gid(self):
        self.n += 1
        return "g%d" % self.n

    def radial(self, color, opacity, cx, cy, r, edge=0.0):
        gid = self.gid()
        self.defs.append(
            '<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" r="%s">'
            '<stop offset="0" stop-color="%s" stop-opacity="%s"/>'
            '<stop offset="0.55" stop-color="%s" stop-opacity="%s"/>'
            '<stop offset="1" stop-color="%s" stop-opacity="%s"/></radialGradient>'
            % (gid, f(cx), f(cy), f(r), color, f(opacity), color, f(opacity * 0.45), color, f(edge)))
        return "url(#%s)" % gid

    def linear(self, c0, c1, x1, y1, x2, y2, o0=1.0, o1=1.0):
        gid = self.gid()
        self.defs.append(
            '<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%s" y1="%s" x2="%s" y2="%s">'
            '<stop offset="0" stop-color="%s" stop-opacity="%s"/><stop offset="1" stop-color="%s" stop-opacity="%s"/>'
            '</linearGradient>' % (gid, f(x1), f(y1), f(x2), f(y2), c0, f(o0), c1, f(o1)))
        return "url(#%s)" % gid

    def add(self, s):
        self.body.append(s)

    def text(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
                '<defs>%s</defs>\n%s\n</svg>\n' % (W, H, W, H, "".join(self.defs), "\n".join(self.body)))


# ---- drawing helpers ----------------------------------------------------------------------

WHITE = "#ffffff"


def shape(tag, fill=WHITE, opacity=0.92, stroke=None, sw=0, sopacity=None, cap="round", **attrs):
    a = " ".join('%s="%s"' % (k.rstrip("_").replace("_", "-"), f(v) if isinstance(v, (int, float)) else v)
                 for k, v in attrs.items())
    paint = 'fill="%s"' % fill if fill else 'fill="none"'
    if fill:
        paint += ' fill-opacity="%s"' % f(opacity)
    if stroke:
        paint += (' stroke="%s" stroke-width="%s" stroke-opacity="%s" stroke-linecap="%s" stroke-linejoin="round"'
                  % (stroke, f(sw), f(opacity if sopacity is None else sopacity), cap))
    return "<%s %s %s/>" % (tag, a, paint)


def circle(cx, cy, r, **kw):
    return shape("circle", cx=cx, cy=cy, r=r, **kw)


def rect(x, y, w, h, rx=0, **kw):
    return shape("rect", x=x, y=y, width_=w, height=h, rx=rx, **kw)


def path(d, **kw):
    return shape("path", d=d, **kw)


def ring(cx, cy, r, width, **kw):
    kw.setdefault("stroke", WHITE)
    return circle(cx, cy, r, fill=None, sw=width, **kw)


def line(x1, y1, x2, y2, width, color=WHITE, opacity=0.92, cap="round"):
    return shape("line", fill=None, stroke=color, sw=width, opacity=opacity, cap=cap,
                 x1=x1, y1=y1, x2=x2, y2=y2)


def poly(points, **kw):
    return shape("polygon", points=" ".join("%s,%s" % (f(x), f(y)) for x, y in points), **kw)


def star(cx, cy, r_out, r_in, n=5, rot=-90, **kw):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts, **kw)


def sparkle(cx, cy, r, **kw):
    """A four-pointed star with concave sides."""
    k = r * 0.18
    d = ("M%s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %sZ"
         % (f(cx), f(cy - r), f(cx + k), f(cy - k), f(cx + r), f(cy), f(cx + k), f(cy + k), f(cx), f(cy + r),
            f(cx - k), f(cy + k), f(cx - r), f(cy), f(cx - k), f(cy - k), f(cx), f(cy - r)))
    return path(d, **kw)


def heart(cx, cy, s, **kw):
    d = ("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z"
         % (f(cx), f(cy + s * 0.85),
            f(cx - s * 1.25), f(cy + s * 0.05), f(cx - s * 0.6), f(cy - s * 0.95), f(cx), f(cy - s * 0.35),
            f(cx + s * 0.6), f(cy - s * 0.95), f(cx + s * 1.25), f(cy + s * 0.05), f(cx), f(cy + s * 0.85)))
    return path(d, **kw)


def crescent(cx, cy, r, cut=0.78, dx=0.42, dy=-0.18, **kw):
    """A crescent: the outer circle minus a shifted inner circle, as one path (even-odd free)."""
    r2 = r * cut
    ox, oy = cx + r * dx, cy + r * dy
    # intersection points of the two circles
    d = math.hypot(ox - cx, oy - cy)
    a = (r * r - r2 * r2 + d * d) / (2 * d)
    h = math.sqrt(max(r * r - a * a, 0))
    ux, uy = (ox - cx) / d, (oy - cy) / d
    px, py = cx + a * ux, cy + a * uy
    p1 = (px + h * -uy, py + h * ux)
    p2 = (px - h * -uy, py - h * ux)
    dpath = ("M%s %s A%s %s 0 1 1 %s %s A%s %s 0 0 0 %s %s Z"
             % (f(p1[0]), f(p1[1]), f(r), f(r), f(p2[0]), f(p2[1]), f(r2), f(r2), f(p1[0]), f(p1[1])))
    return path(dpath, **kw)


def arc(cx, cy, r, a0, a1, width, color=WHITE, opacity=0.92):
    x0, y0 = cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0))
    x1, y1 = cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1))
    large = 1 if (a1 - a0) % 360 > 180 else 0
    return path("M%s %s A%s %s 0 %d 1 %s %s" % (f(x0), f(y0), f(r), f(r), large, f(x1), f(y1)),
                fill=None, stroke=color, sw=width, opacity=opacity)


def wave(y, amp, length, phase, x0=0, x1=W):
    pts = []
    x = x0
    while x <= x1 + 1:
        pts.append((x, y + amp * math.sin((x / length) * 2 * math.pi + phase)))
        x += 8
    return "M" + " L".join("%s %s" % (f(px), f(py)) for px, py in pts)


# ---- emblems ------------------------------------------------------------------------------
# Each draws around the centre (CX, CY) within about 240 x 240, so square crops keep it.

def em_business(s, p, rnd):
    base = CY + 90
    for i, h in enumerate([60, 100, 140, 185]):
        x = CX - 110 + i * 58
        s.add(rect(x, base - h, 40, h, rx=8, opacity=0.55 + i * 0.12))
    s.add(path("M%s %s L%s %s L%s %s L%s %s" % (f(CX - 120), f(CY + 20), f(CX - 40), f(CY - 25), f(CX + 10),
                                                 f(CY), f(CX + 110), f(CY - 85)),
               fill=None, stroke=p[4], sw=10))
    s.add(poly([(CX + 122, CY - 97), (CX + 80, CY - 92), (CX + 117, CY - 55)], fill=p[4], opacity=1))


def em_business2(s, p, rnd):
    s.add(rect(CX - 110, CY - 45, 220, 145, rx=22, opacity=0.9))
    s.add(path("M%s %s v-22 a14 14 0 0 1 14 -14 h52 a14 14 0 0 1 14 14 v22" % (f(CX - 40), f(CY - 45)),
               fill=None, stroke=WHITE, sw=14))
    s.add(rect(CX - 110, CY + 5, 220, 10, opacity=0.35, fill=p[1]))
    s.add(rect(CX - 18, CY - 8, 36, 34, rx=7, fill=p[4], opacity=1))


def em_turnme(s, p, rnd):
    s.add(circle(CX, CY - 35, 52))
    s.add(path("M%s %s a95 85 0 0 1 190 0 z" % (f(CX - 95), f(CY + 105)), opacity=0.9))
    for (dx, dy, r) in [(-105, -70, 22), (100, -95, 16), (118, 10, 12), (-120, 30, 10)]:
        s.add(sparkle(CX + dx, CY + dy, r, fill=p[4], opacity=1))


def em_turnme2(s, p, rnd):
    # two portrait frames, one turning into the other
    s.add(rect(CX - 135, CY - 85, 120, 160, rx=18, opacity=0.3))
    s.add(circle(CX - 75, CY - 25, 28, opacity=0.6))
    s.add(path("M%s %s a50 40 0 0 1 100 0 z" % (f(CX - 125), f(CY + 60)), opacity=0.6))
    s.add(rect(CX + 15, CY - 85, 120, 160, rx=18, opacity=0.92))
    s.add(circle(CX + 75, CY - 25, 28, fill=p[1], opacity=0.9))
    s.add(path("M%s %s a50 40 0 0 1 100 0 z" % (f(CX + 25), f(CY + 60)), fill=p[1], opacity=0.9))
    s.add(path("M%s %s q30 -30 60 0" % (f(CX - 30), f(CY - 5)), fill=None, stroke=p[4], sw=8))
    s.add(poly([(CX + 36, CY - 12), (CX + 24, CY + 8), (CX + 14, CY - 14)], fill=p[4], opacity=1))
    s.add(sparkle(CX + 128, CY - 95, 18, fill=p[4], opacity=1))


def em_social(s, p, rnd):
    s.add(path("M%s %s h130 a28 28 0 0 1 28 28 v60 a28 28 0 0 1 -28 28 h-80 l-36 30 v-30 h-14 a28 28 0 0 1 -28 -28"
               " v-60 a28 28 0 0 1 28 -28z" % (f(CX - 120), f(CY - 90)), opacity=0.92))
    s.add(heart(CX - 42, CY - 36, 34, fill=p[1], opacity=0.95))
    s.add(path("M%s %s h90 a24 24 0 0 1 24 24 v44 a24 24 0 0 1 -24 24 h-8 v26 l-30 -26 h-52 a24 24 0 0 1 -24 -24"
               " v-44 a24 24 0 0 1 24 -24z" % (f(CX + 20), f(CY + 5)), opacity=0.6))
    for i in range(3):
        s.add(circle(CX + 50 + i * 26, CY + 40, 7, fill=p[1], opacity=0.9))


def em_social2(s, p, rnd):
    s.add(rect(CX - 70, CY - 120, 140, 240, rx=26, opacity=0.92))
    s.add(rect(CX - 56, CY - 100, 112, 180, rx=12, fill=p[1], opacity=0.85))
    for i, dx in enumerate([-30, 0, 30]):
        s.add(ring(CX + dx, CY - 70, 11, 4, stroke=p[4] if i == 1 else WHITE))
    s.add(rect(CX - 44, CY - 44, 88, 92, rx=10, opacity=0.35))
    s.add(heart(CX, CY + 2, 22, fill=WHITE, opacity=0.95))
    s.add(circle(CX, CY + 104, 7, fill=p[1], opacity=0.8))


def em_music(s, p, rnd):
    hs = [40, 90, 150, 110, 190, 130, 80, 140, 60, 100, 45]
    for i, h in enumerate(hs):
        x = CX - 150 + i * 28
        s.add(rect(x, CY - h / 2, 16, h, rx=8, opacity=0.45 + 0.5 * (h / 190)))


def em_music2(s, p, rnd):
    s.add(path("M%s %s v-120 l110 -28 v120" % (f(CX - 50), f(CY + 60)), fill=None, stroke=WHITE, sw=16,
               cap="round"))
    s.add(path("M%s %s l110 -28 v26 l-110 28z" % (f(CX - 50), f(CY - 60)), opacity=0.95))
    s.add(shape("ellipse", cx=CX - 72, cy=CY + 62, rx=30, ry=23, transform="rotate(-18 %s %s)" % (f(CX - 72), f(CY + 62))))
    s.add(shape("ellipse", cx=CX + 38, cy=CY + 34, rx=30, ry=23, transform="rotate(-18 %s %s)" % (f(CX + 38), f(CY + 34))))
    for i, r in enumerate([150, 185]):
        s.add(arc(CX - 10, CY, r, -40, 40, 6, opacity=0.5 - i * 0.2))
        s.add(arc(CX - 10, CY, r, 140, 220, 6, opacity=0.5 - i * 0.2))


def em_photos(s, p, rnd):
    s.add(ring(CX, CY, 105, 14))
    for i in range(6):
        a = math.radians(i * 60 + 15)
        a2 = math.radians(i * 60 + 75)
        x0, y0 = CX + 92 * math.cos(a), CY + 92 * math.sin(a)
        x1, y1 = CX + 40 * math.cos(a2), CY + 40 * math.sin(a2)
        x2, y2 = CX + 92 * math.cos(a2), CY + 92 * math.sin(a2)
        s.add(poly([(x0, y0), (x1, y1), (x2, y2)], opacity=0.5 + 0.08 * i))
    s.add(circle(CX, CY, 30, fill=p[1], opacity=0.9))
    s.add(circle(CX + 9, CY - 9, 8, opacity=0.85))


def em_photos2(s, p, rnd):
    for i, (dx, dy, rot, o) in enumerate([(-40, 10, -12, 0.4), (-10, 0, -4, 0.6), (20, -8, 6, 0.95)]):
        x, y = CX + dx, CY + dy
        s.add('<g transform="rotate(%d %s %s)">' % (rot, f(x), f(y)))
        s.add(rect(x - 100, y - 80, 200, 160, rx=12, opacity=o))
        if i == 2:
            s.add(rect(x - 86, y - 66, 172, 112, rx=6, fill=p[1], opacity=0.9))
            s.add(poly([(x - 86, y + 46), (x - 30, y - 20), (x + 10, y + 20), (x + 40, y - 5), (x + 86, y + 46)],
                       fill=p[3], opacity=1))
            s.add(circle(x + 46, y - 36, 14, fill=p[4], opacity=1))
        s.add("</g>")


def em_realestate(s, p, rnd):
    s.add(poly([(CX - 125, CY - 5), (CX, CY - 115), (CX + 125, CY - 5)], opacity=0.95))
    s.add(rect(CX - 95, CY - 10, 190, 120, rx=6, opacity=0.85))
    s.add(rect(CX - 25, CY + 35, 50, 75, rx=5, fill=p[1], opacity=0.95))
    s.add(rect(CX - 78, CY + 15, 38, 34, rx=4, fill=p[4], opacity=0.95))
    s.add(rect(CX + 40, CY + 15, 38, 34, rx=4, fill=p[4], opacity=0.95))
    s.add(rect(CX + 55, CY - 95, 24, 50, rx=3, opacity=0.85))


def em_realestate2(s, p, rnd):
    base = CY + 110
    towers = [(-150, 40, 120), (-105, 55, 190), (-45, 50, 150), (10, 60, 230), (75, 45, 170), (125, 40, 110)]
    for (dx, w, h) in towers:
        x = CX + dx
        s.add(rect(x, base - h, w - 6, h, rx=3, opacity=0.35 + h / 400))
        for row in range(int(h // 28) - 1):
            for col in range(int((w - 6) // 16)):
                if (row * 7 + col * 3 + int(dx)) % 4 != 0:
                    s.add(rect(x + 5 + col * 16, base - h + 12 + row * 28, 7, 12, rx=1, fill=p[4], opacity=0.85))


def em_plans(s, p, rnd):
    s.add(rect(CX - 115, CY - 95, 230, 200, rx=22, opacity=0.95))
    s.add(rect(CX - 115, CY - 95, 230, 52, rx=22, fill=p[1], opacity=0.9))
    s.add(rect(CX - 115, CY - 65, 230, 22, fill=p[1], opacity=0.9))
    for dx in (-60, 60):
        s.add(rect(CX + dx - 7, CY - 115, 14, 40, rx=7, fill=p[0], opacity=0.9))
    for r in range(3):
        for c in range(5):
            x, y = CX - 92 + c * 40, CY - 30 + r * 42
            fill = p[4] if (r, c) in [(1, 2)] else p[1]
            s.add(rect(x, y, 26, 26, rx=7, fill=fill, opacity=1 if fill == p[4] else 0.3))


def em_plans2(s, p, rnd):
    s.add(rect(CX - 100, CY - 115, 200, 235, rx=22, opacity=0.95))
    for i in range(4):
        y = CY - 75 + i * 50
        done = i < 2
        s.add(rect(CX - 75, y - 14, 28, 28, rx=8, fill=p[1] if done else None, stroke=p[1], sw=4, opacity=0.9))
        if done:
            s.add(path("M%s %s l7 8 l13 -15" % (f(CX - 68), f(y)), fill=None, stroke=WHITE, sw=5))
        s.add(rect(CX - 30, y - 6, 100 - i * 12, 12, rx=6, fill=p[1], opacity=0.45 if done else 0.75))


def em_originals(s, p, rnd):
    s.add(circle(CX, CY, 120, fill=s.radial(WHITE, 0.35, CX, CY, 120), opacity=1))
    s.add(shape("ellipse", cx=CX, cy=CY, rx=150, ry=42, fill=None, stroke=WHITE, sw=5, opacity=0.6,
                transform="rotate(-20 %s %s)" % (f(CX), f(CY))))
    s.add(circle(CX, CY, 70, fill=s.linear(p[4], p[1], CX - 70, CY - 70, CX + 70, CY + 70), opacity=1))
    s.add(sparkle(CX, CY, 38, fill=WHITE, opacity=0.95))
    s.add(circle(CX + 128, CY - 70, 8, opacity=0.9))


def em_marketing(s, p, rnd):
    s.add(poly([(CX - 90, CY - 30), (CX + 60, CY - 100), (CX + 60, CY + 90), (CX - 90, CY + 30)], opacity=0.95))
    s.add(rect(CX - 125, CY - 35, 45, 70, rx=10, opacity=0.95))
    s.add(rect(CX - 100, CY + 30, 32, 70, rx=8, opacity=0.7))
    s.add(shape("ellipse", cx=CX + 60, cy=CY - 5, rx=18, ry=95, fill=p[1], opacity=0.9))
    for i, a in enumerate([-30, 0, 30]):
        r0, r1 = 100, 140
        x0, y0 = CX + 60 + r0 * math.cos(math.radians(a)), CY - 5 + r0 * math.sin(math.radians(a))
        x1, y1 = CX + 60 + r1 * math.cos(math.radians(a)), CY - 5 + r1 * math.sin(math.radians(a))
        s.add(line(x0, y0, x1, y1, 10, color=p[4], opacity=1))


def em_marketing2(s, p, rnd):
    for i, r in enumerate([115, 85, 55, 25]):
        s.add(circle(CX - 20, CY + 10, r, fill=WHITE if i % 2 == 0 else p[1], opacity=0.95))
    s.add(line(CX - 20, CY + 10, CX + 110, CY - 100, 9, color=p[4], opacity=1))
    s.add(poly([(CX + 98, CY - 122), (CX + 132, CY - 132), (CX + 122, CY - 98)], fill=p[4], opacity=1))
    s.add(poly([(CX + 105, CY - 95), (CX + 140, CY - 100), (CX + 130, CY - 70)], fill=p[4], opacity=0.8))


def em_writing(s, p, rnd):
    s.add(rect(CX - 130, CY - 100, 190, 220, rx=16, opacity=0.95))
    for i in range(6):
        w = 140 if i % 3 != 2 else 90
        s.add(rect(CX - 108, CY - 72 + i * 30, w, 10, rx=5, fill=p[1], opacity=0.45))
    s.add('<g transform="rotate(35 %s %s)">' % (f(CX + 80), f(CY - 10)))
    s.add(rect(CX + 62, CY - 120, 36, 160, rx=8, fill=p[4], opacity=1))
    s.add(poly([(CX + 62, CY + 40), (CX + 98, CY + 40), (CX + 80, CY + 82)], fill=p[0], opacity=0.95))
    s.add(rect(CX + 62, CY - 120, 36, 24, rx=8, fill=WHITE, opacity=0.9))
    s.add("</g>")


def em_web(s, p, rnd):
    r = 110
    s.add(circle(CX, CY, r, fill=WHITE, opacity=0.16))
    s.add(ring(CX, CY, r, 8))
    for rx in (38, 78):
        s.add(shape("ellipse", cx=CX, cy=CY, rx=rx, ry=r, fill=None, stroke=WHITE, sw=6, opacity=0.8))
    s.add(line(CX, CY - r, CX, CY + r, 6, opacity=0.8))
    for dy in (-55, 0, 55):
        half = math.sqrt(r * r - dy * dy)
        s.add(line(CX - half, CY + dy, CX + half, CY + dy, 6, opacity=0.8))
    s.add(circle(CX + 85, CY - 80, 16, fill=p[4], opacity=1))


def em_video(s, p, rnd):
    s.add(rect(CX - 150, CY - 85, 300, 170, rx=20, opacity=0.2))
    for i in range(8):
        s.add(rect(CX - 138 + i * 36, CY - 78, 22, 14, rx=3, opacity=0.7))
        s.add(rect(CX - 138 + i * 36, CY + 64, 22, 14, rx=3, opacity=0.7))
    s.add(circle(CX, CY, 52, opacity=0.95))
    s.add(poly([(CX - 16, CY - 28), (CX - 16, CY + 28), (CX + 30, CY)], fill=p[1], opacity=1))


def em_code(s, p, rnd):
    s.add(path("M%s %s l-70 70 l70 70" % (f(CX - 60), f(CY - 70)), fill=None, stroke=WHITE, sw=22))
    s.add(path("M%s %s l70 70 l-70 70" % (f(CX + 60), f(CY - 70)), fill=None, stroke=WHITE, sw=22))
    s.add(line(CX + 28, CY - 95, CX - 28, CY + 95, 20, color=p[4], opacity=1))


def em_research(s, p, rnd):
    for i in range(14):
        x = CX - 140 + rnd.random() * 200
        y = CY - 100 + rnd.random() * 200
        s.add(circle(x, y, 4 + rnd.random() * 6, opacity=0.35))
    s.add(circle(CX - 25, CY - 20, 72, fill=WHITE, opacity=0.18))
    s.add(ring(CX - 25, CY - 20, 72, 18))
    s.add(line(CX + 30, CY + 35, CX + 105, CY + 110, 30))
    s.add(arc(CX - 25, CY - 20, 45, 200, 260, 8, color=p[4], opacity=1))


def em_email(s, p, rnd):
    s.add(rect(CX - 140, CY - 90, 280, 185, rx=18, opacity=0.95))
    s.add(path("M%s %s L%s %s L%s %s" % (f(CX - 130), f(CY - 80), f(CX), f(CY + 15), f(CX + 130), f(CY - 80)),
               fill=None, stroke=p[1], sw=12))
    s.add(circle(CX + 120, CY - 85, 30, fill=p[4], opacity=1))
    s.add(circle(CX + 120, CY - 85, 12, fill=p[1], opacity=0.9))


def em_learning(s, p, rnd):
    s.add(poly([(CX - 150, CY - 30), (CX, CY - 95), (CX + 150, CY - 30), (CX, CY + 35)], opacity=0.95))
    s.add(path("M%s %s v55 q85 45 170 0 v-55 l-85 37z" % (f(CX - 85), f(CY - 5)), opacity=0.75))
    s.add(line(CX + 125, CY - 28, CX + 125, CY + 55, 7, color=p[4], opacity=1))
    s.add(circle(CX + 125, CY + 62, 13, fill=p[4], opacity=1))


def em_data(s, p, rnd):
    cx, cy, r = CX - 55, CY, 90
    s.add(circle(cx, cy, r, opacity=0.9))
    s.add(path("M%s %s L%s %s A%s %s 0 0 1 %s %s Z" % (f(cx), f(cy), f(cx), f(cy - r), f(r), f(r), f(cx + r),
                                                      f(cy)), fill=p[4], opacity=1))
    s.add(path("M%s %s L%s %s A%s %s 0 0 1 %s %s Z" % (f(cx), f(cy), f(cx + r), f(cy), f(r), f(r),
                                                      f(cx + r * math.cos(math.radians(50))),
                                                      f(cy + r * math.sin(math.radians(50)))), fill=p[1], opacity=0.9))
    for i, h in enumerate([70, 120, 95, 160]):
        s.add(rect(CX + 60 + i * 28, CY + 90 - h, 18, h, rx=5, opacity=0.6 + i * 0.1))


def em_product(s, p, rnd):
    top = [(CX, CY - 120), (CX + 110, CY - 60), (CX, CY), (CX - 110, CY - 60)]
    left = [(CX - 110, CY - 60), (CX, CY), (CX, CY + 125), (CX - 110, CY + 65)]
    right = [(CX, CY), (CX + 110, CY - 60), (CX + 110, CY + 65), (CX, CY + 125)]
    s.add(poly(top, opacity=0.98))
    s.add(poly(left, opacity=0.72))
    s.add(poly(right, opacity=0.5))
    s.add(poly([(CX - 55, CY - 90), (CX + 55, CY - 30), (CX + 80, CY - 44), (CX - 30, CY - 104)], fill=p[4], opacity=1))
    s.add(poly([(CX + 55, CY - 30), (CX + 80, CY - 44), (CX + 80, CY), (CX + 55, CY + 14)], fill=p[4], opacity=0.8))


def em_general(s, p, rnd):
    s.add(sparkle(CX - 10, CY + 5, 105, opacity=0.95))
    s.add(sparkle(CX + 95, CY - 80, 38, fill=p[4], opacity=1))
    s.add(sparkle(CX - 110, CY - 75, 24, opacity=0.8))
    s.add(sparkle(CX + 110, CY + 85, 18, opacity=0.7))


def figure(s, cx, base, scale, fill=WHITE, opacity=0.92, outline=None):
    """A person: a head over rounded shoulders; an outline keeps overlapping figures apart."""
    edge = dict(stroke=outline, sw=7, sopacity=1) if outline else {}
    s.add(circle(cx, base - 128 * scale, 30 * scale, fill=fill, opacity=opacity, **edge))
    s.add(path("M%s %s a%s %s 0 0 1 %s 0 z" % (f(cx - 55 * scale), f(base), f(55 * scale), f(70 * scale),
                                                f(110 * scale)), fill=fill, opacity=opacity, **edge))


def em_family(s, p, rnd):
    base = CY + 105
    figure(s, CX - 85, base, 1.0, opacity=0.8)
    figure(s, CX + 85, base, 1.05, opacity=0.8)
    figure(s, CX, base, 0.72, fill=p[4], opacity=1)
    s.add(heart(CX, CY - 95, 20, fill=p[1], opacity=0.95))


def em_family2(s, p, rnd):
    s.add(heart(CX - 45, CY, 85, opacity=0.55))
    s.add(heart(CX + 45, CY + 10, 85, opacity=0.85))
    s.add(heart(CX, CY + 15, 40, fill=p[1], opacity=0.95))


def em_gulf(s, p, rnd):
    s.add(circle(CX + 70, CY - 50, 55, fill=p[4], opacity=0.95))
    s.add(path(wave(CY + 45, 16, 300, 0.5) + " L%d %d L0 %d Z" % (W, H, H), opacity=0.4))
    s.add(path(wave(CY + 80, 12, 240, 2.0) + " L%d %d L0 %d Z" % (W, H, H), fill=p[0], opacity=0.6))
    # a dhow's sail
    s.add(path("M%s %s q60 60 10 130 h-90 z" % (f(CX - 70), f(CY - 100)), opacity=0.95))
    s.add(path("M%s %s h150 l-25 28 h-100 z" % (f(CX - 150), f(CY + 38)), opacity=0.95))


def em_food(s, p, rnd):
    s.add(circle(CX, CY, 100, opacity=0.95))
    s.add(circle(CX, CY, 72, fill=p[1], opacity=0.3))
    s.add(circle(CX - 20, CY - 15, 26, fill=p[4], opacity=1))
    s.add(circle(CX + 25, CY + 15, 20, fill=p[3], opacity=1))
    s.add(circle(CX + 20, CY - 30, 12, fill=p[0], opacity=0.7))
    s.add(rect(CX - 152, CY - 100, 12, 200, rx=6, opacity=0.9))
    for dx in (-160, -146, -132):
        s.add(rect(CX + dx, CY - 100, 6, 55, rx=3, opacity=0.9))
    s.add(path("M%s %s q32 40 0 100 v100" % (f(CX + 140), f(CY - 100)), fill=None, stroke=WHITE, sw=12))


def em_food2(s, p, rnd):
    s.add(path("M%s %s a130 110 0 0 0 260 0 z" % (f(CX - 130), f(CY - 10)), opacity=0.95))
    s.add(rect(CX - 140, CY - 20, 280, 16, rx=8, opacity=0.95))
    for i, dx in enumerate([-50, 0, 50]):
        s.add(path("M%s %s q-18 -22 0 -44 q18 -22 0 -44" % (f(CX + dx), f(CY - 35)), fill=None, stroke=WHITE,
                   sw=9, opacity=0.75))
    s.add(circle(CX - 60, CY + 40, 14, fill=p[4], opacity=1))
    s.add(circle(CX + 30, CY + 55, 10, fill=p[3], opacity=1))


def em_fashion(s, p, rnd):
    s.add(path("M%s %s a18 18 0 1 1 18 18 v16" % (f(CX - 18), f(CY - 112)), fill=None, stroke=WHITE, sw=9))
    s.add(path("M%s %s L%s %s L%s %s" % (f(CX - 120), f(CY - 15), f(CX), f(CY - 78), f(CX + 120), f(CY - 15)),
               fill=None, stroke=WHITE, sw=10))
    s.add(path("M%s %s l-30 -50 l50 -20 q20 20 50 0 l50 20 l-30 50 l45 130 h-180 z" % (f(CX - 60), f(CY - 10)),
               fill=p[4], opacity=0.95))
    s.add(rect(CX - 52, CY + 25, 104, 10, rx=5, fill=p[1], opacity=0.6))


def em_seasons(s, p, rnd):
    # a leaf and a snowflake, half and half
    s.add(path("M%s %s q-120 -40 -100 -150 q110 20 100 150z" % (f(CX - 20), f(CY + 90)), fill=p[4], opacity=0.95))
    s.add(path("M%s %s q-40 -70 -85 -130" % (f(CX - 20), f(CY + 90)), fill=None, stroke=p[1], sw=5, opacity=0.7))
    cx, cy = CX + 80, CY
    for i in range(6):
        a = math.radians(i * 60)
        x, y = cx + 75 * math.cos(a), cy + 75 * math.sin(a)
        s.add(line(cx, cy, x, y, 9))
        for side in (-1, 1):
            b = a + side * math.radians(40)
            mx, my = cx + 45 * math.cos(a), cy + 45 * math.sin(a)
            s.add(line(mx, my, mx + 22 * math.cos(b), my + 22 * math.sin(b), 7))


def em_shops(s, p, rnd):
    s.add(rect(CX - 130, CY - 40, 260, 145, rx=8, opacity=0.9))
    n = 6
    w = 260 / n
    for i in range(n):
        x = CX - 130 + i * w
        fill = p[1] if i % 2 == 0 else WHITE
        s.add(path("M%s %s h%s v40 a%s %s 0 0 1 %s 0z" % (f(x), f(CY - 95), f(w), f(w / 2), f(w / 2), f(-w)),
                   fill=fill, opacity=0.98))
    s.add(rect(CX - 30, CY + 20, 60, 85, rx=4, fill=p[1], opacity=0.9))
    s.add(rect(CX - 110, CY + 5, 60, 50, rx=4, fill=p[3], opacity=0.8))
    s.add(rect(CX + 50, CY + 5, 60, 50, rx=4, fill=p[3], opacity=0.8))


def em_money(s, p, rnd):
    for i in range(5):
        y = CY + 85 - i * 22
        s.add(shape("ellipse", cx=CX - 60, cy=y, rx=62, ry=20, fill=p[4], opacity=0.75 + i * 0.05))
        s.add(shape("ellipse", cx=CX - 60, cy=y - 4, rx=62, ry=20, fill=WHITE, opacity=0.25))
    s.add(path("M%s %s L%s %s L%s %s L%s %s" % (f(CX + 10), f(CY + 60), f(CX + 60), f(CY + 10), f(CX + 90),
                                                 f(CY + 35), f(CX + 140), f(CY - 60)),
               fill=None, stroke=WHITE, sw=12))
    s.add(poly([(CX + 152, CY - 78), (CX + 110, CY - 68), (CX + 146, CY - 36)], opacity=0.95))


def em_national(s, p, rnd):
    s.add(rect(CX - 115, CY - 120, 12, 240, rx=6, opacity=0.95))
    d = "M%s %s C%s %s %s %s %s %s L%s %s C%s %s %s %s %s %s Z" % (
        f(CX - 103), f(CY - 110), f(CX - 40), f(CY - 140), f(CX + 20), f(CY - 80), f(CX + 120), f(CY - 110),
        f(CX + 120), f(CY + 10), f(CX + 20), f(CY + 40), f(CX - 40), f(CY - 20), f(CX - 103), f(CY + 10))
    s.add(path(d, opacity=0.95))
    s.add(path("M%s %s C%s %s %s %s %s %s L%s %s C%s %s %s %s %s %s Z" % (
        f(CX - 103), f(CY - 70), f(CX - 40), f(CY - 100), f(CX + 20), f(CY - 40), f(CX + 120), f(CY - 70),
        f(CX + 120), f(CY - 30), f(CX + 20), f(CY), f(CX - 40), f(CY - 60), f(CX - 103), f(CY - 30)),
        fill=p[3], opacity=0.9))
    s.add(star(CX + 60, CY + 80, 18, 8, fill=p[4], opacity=1))
    s.add(star(CX - 50, CY + 85, 12, 5, opacity=0.8))


def em_fun(s, p, rnd):
    colours = [p[2], p[3], p[4], "#ffffff", p[1]]
    for i in range(26):
        a = rnd.random() * 2 * math.pi
        d = 120 + rnd.random() * 60
        x, y = CX + d * math.cos(a) * 1.3, CY + d * math.sin(a) * 0.9
        c = colours[i % len(colours)]
        if i % 2:
            s.add(rect(x, y, 16, 8, rx=3, fill=c, opacity=0.95,
                       transform="rotate(%d %s %s)" % (rnd.randrange(180), f(x), f(y))))
        else:
            s.add(circle(x, y, 6, fill=c, opacity=0.95))
    s.add(circle(CX, CY, 90, fill=p[4] if p[4] != WHITE else "#fde047", opacity=1))
    s.add(circle(CX - 30, CY - 22, 11, fill=p[0], opacity=0.9))
    s.add(circle(CX + 30, CY - 22, 11, fill=p[0], opacity=0.9))
    s.add(path("M%s %s q50 55 100 0" % (f(CX - 50), f(CY + 18)), fill=None, stroke=p[0], sw=11, opacity=0.9))


def em_christmas(s, p, rnd):
    for i, (w, y) in enumerate([(90, -70), (130, -15), (170, 45)]):
        s.add(poly([(CX - w, CY + y + 50), (CX, CY + y - 55), (CX + w, CY + y + 50)], opacity=0.85 + i * 0.05))
    s.add(rect(CX - 16, CY + 95, 32, 30, rx=4, fill=p[0], opacity=0.9))
    s.add(star(CX, CY - 128, 22, 9, fill=p[4], opacity=1))
    for (dx, dy) in [(-40, -20), (35, 10), (-60, 55), (60, 70), (0, 40), (-15, -60)]:
        s.add(circle(CX + dx, CY + dy, 8, fill=p[2] if dx % 2 else p[4], opacity=1))


def em_games(s, p, rnd):
    d = ("M%s %s h120 a60 60 0 0 1 58 76 l-14 40 a30 30 0 0 1 -50 10 l-24 -26 h-60 l-24 26 a30 30 0 0 1 -50 -10"
         " l-14 -40 a60 60 0 0 1 58 -76 z" % (f(CX - 60), f(CY - 70)))
    s.add(path(d, opacity=0.95))
    s.add(rect(CX - 92, CY - 22, 50, 14, rx=4, fill=p[1], opacity=0.9))
    s.add(rect(CX - 74, CY - 40, 14, 50, rx=4, fill=p[1], opacity=0.9))
    s.add(circle(CX + 60, CY - 32, 10, fill=p[2], opacity=1))
    s.add(circle(CX + 82, CY - 12, 10, fill=p[3], opacity=1))
    s.add(circle(CX + 38, CY - 12, 10, fill=p[4], opacity=1))
    s.add(circle(CX + 60, CY + 8, 10, fill=p[1], opacity=1))


def lantern(s, cx, top, scale, p):
    s.add(line(cx, top - 40 * scale, cx, top, 3 * scale, opacity=0.8))
    s.add(path("M%s %s h%s l%s %s h%s z" % (f(cx - 18 * scale), f(top), f(36 * scale), f(12 * scale), f(20 * scale),
                                          f(-60 * scale)), opacity=0.95))
    s.add(circle(cx, top + 60 * scale, 70 * scale, fill=s.radial(p[4], 0.5, cx, top + 60 * scale, 70 * scale),
                 opacity=1))
    s.add(rect(cx - 28 * scale, top + 20 * scale, 56 * scale, 80 * scale, rx=14 * scale, fill=p[4], opacity=0.95))
    for dx in (-12, 0, 12):
        s.add(line(cx + dx * scale, top + 28 * scale, cx + dx * scale, top + 92 * scale, 3 * scale, color=p[1],
                   opacity=0.5))
    s.add(path("M%s %s h%s l%s %s h%s z" % (f(cx - 28 * scale), f(top + 100 * scale), f(56 * scale),
                                          f(-12 * scale), f(16 * scale), f(-32 * scale)), opacity=0.95))


def em_ramadan(s, p, rnd):
    s.add(crescent(CX - 70, CY, 95, fill=p[4], opacity=1))
    lantern(s, CX + 120, CY - 70, 1.0, p)
    for (dx, dy, r) in [(-140, -110, 6), (140, 100, 5), (-20, 120, 4), (40, -130, 5)]:
        s.add(star(CX + dx, CY + dy, r * 2, r, opacity=0.8))


def em_eidfitr(s, p, rnd):
    s.add(crescent(CX, CY, 95, cut=0.8, dx=0.38, dy=-0.25, fill=p[4], opacity=1))
    s.add(star(CX + 55, CY - 35, 26, 11, opacity=0.95))
    for i in range(12):
        a = math.radians(i * 30)
        s.add(line(CX + 130 * math.cos(a), CY + 125 * math.sin(a), CX + 155 * math.cos(a), CY + 148 * math.sin(a),
                   6, color=p[3] if i % 2 else WHITE, opacity=0.8))


def em_parents(s, p, rnd):
    base = CY + 105
    figure(s, CX - 60, base, 1.1, opacity=0.9)
    figure(s, CX + 75, base, 0.7, fill=p[4], opacity=1)
    s.add(heart(CX + 10, CY - 100, 26, fill=p[1], opacity=0.95))


def em_eidadha(s, p, rnd):
    base = CY + 110
    s.add(path("M%s %s q0 -95 90 -120 q90 25 90 120 z" % (f(CX - 90), f(CY + 20)), opacity=0.95))
    s.add(rect(CX - 100, CY + 20, 200, base - CY - 20, rx=4, opacity=0.85))
    for dx in (-135, 135):
        s.add(rect(CX + dx - 12, CY - 70, 24, base - CY + 70, rx=4, opacity=0.9))
        s.add(poly([(CX + dx - 14, CY - 70), (CX + dx, CY - 110), (CX + dx + 14, CY - 70)], opacity=0.9))
    s.add(path("M%s %s v-40 a20 20 0 0 1 40 0 v40 z" % (f(CX - 20), f(base)), fill=p[1], opacity=0.9))
    s.add(crescent(CX, CY - 125, 16, fill=p[4], opacity=1))


def em_valentine(s, p, rnd):
    s.add(heart(CX, CY + 5, 105, opacity=0.95))
    s.add(heart(CX, CY + 5, 60, fill=p[1], opacity=0.9))
    s.add(heart(CX + 120, CY - 80, 24, fill=p[2], opacity=0.95))
    s.add(heart(CX - 125, CY + 70, 16, opacity=0.7))


def em_halloween(s, p, rnd):
    s.add(circle(CX + 110, CY - 80, 45, fill=p[4], opacity=0.85))
    for dx, rx in [(-45, 60), (45, 60), (0, 65)]:
        s.add(shape("ellipse", cx=CX + dx, cy=CY + 25, rx=rx, ry=85, fill=p[2], opacity=0.95))
    s.add(rect(CX - 8, CY - 78, 16, 30, rx=5, fill="#65a30d", opacity=1))
    s.add(poly([(CX - 45, CY + 5), (CX - 25, CY - 20), (CX - 5, CY + 5)], fill=p[0], opacity=0.9))
    s.add(poly([(CX + 5, CY + 5), (CX + 25, CY - 20), (CX + 45, CY + 5)], fill=p[0], opacity=0.9))
    s.add(path("M%s %s l15 15 l15 -15 l15 15 l15 -15 l15 15 l15 -15 q-45 50 -90 0z" % (f(CX - 45), f(CY + 35)),
               fill=p[0], opacity=0.9))


def em_sports(s, p, rnd):
    s.add(circle(CX, CY, 100, opacity=0.95))
    s.add(path("M%s %s q60 100 0 200" % (f(CX - 40), f(CY - 100)), fill=None, stroke=p[1], sw=8))
    s.add(path("M%s %s q-60 100 0 200" % (f(CX + 40), f(CY - 100)), fill=None, stroke=p[1], sw=8))
    s.add(path("M%s %s q100 40 200 0" % (f(CX - 100), f(CY - 10)), fill=None, stroke=p[1], sw=8))
    for i in range(3):
        s.add(line(CX - 210, CY - 40 + i * 40, CX - 130, CY - 40 + i * 40, 8, opacity=0.6 - i * 0.15))


def em_personal(s, p, rnd):
    for i, r in enumerate(range(20, 130, 18)):
        start = 200 + i * 17
        s.add(arc(CX, CY + 10, r, start, start + 250 - i * 8, 8, opacity=0.9 - i * 0.08))
    s.add(sparkle(CX + 110, CY - 95, 22, fill=p[4], opacity=1))


def em_newai(s, p, rnd):
    nodes = []
    for layer, n in enumerate([3, 4, 3]):
        for j in range(n):
            x = CX - 120 + layer * 120
            y = CY + (j - (n - 1) / 2) * 62
            nodes.append((layer, x, y))
    for (l1, x1, y1) in nodes:
        for (l2, x2, y2) in nodes:
            if l2 == l1 + 1:
                s.add(line(x1, y1, x2, y2, 3, opacity=0.45))
    for (l, x, y) in nodes:
        s.add(circle(x, y, 16 if l != 1 else 20, fill=p[4] if l == 1 else WHITE, opacity=0.95))
    s.add(sparkle(CX + 150, CY - 110, 20, opacity=0.9))


def em_cinema(s, p, rnd):
    s.add(rect(CX - 130, CY - 30, 260, 140, rx=12, opacity=0.95))
    s.add('<g transform="rotate(-14 %s %s)">' % (f(CX - 130), f(CY - 40)))
    s.add(rect(CX - 130, CY - 80, 260, 42, rx=8, opacity=0.95))
    for i in range(5):
        s.add(poly([(CX - 110 + i * 52, CY - 80), (CX - 84 + i * 52, CY - 80), (CX - 104 + i * 52, CY - 38),
                    (CX - 130 + i * 52, CY - 38)], fill=p[0], opacity=0.85))
    s.add("</g>")
    for i in range(5):
        s.add(poly([(CX - 110 + i * 52, CY - 30), (CX - 84 + i * 52, CY - 30), (CX - 104 + i * 52, CY + 10),
                    (CX - 130 + i * 52, CY + 10)], fill=p[0], opacity=0.85))
    s.add(rect(CX - 100, CY + 35, 120, 12, rx=6, fill=p[1], opacity=0.6))
    s.add(rect(CX - 100, CY + 65, 80, 12, rx=6, fill=p[1], opacity=0.6))


def em_sales(s, p, rnd):
    pts = [(CX - 150, CY + 80), (CX - 90, CY + 30), (CX - 40, CY + 55), (CX + 20, CY - 20), (CX + 60, CY + 5),
           (CX + 130, CY - 85)]
    area = "M%s %s " % (f(pts[0][0]), f(pts[0][1])) + " ".join("L%s %s" % (f(x), f(y)) for x, y in pts[1:])
    s.add(path(area + " L%s %s L%s %s Z" % (f(CX + 130), f(CY + 110), f(CX - 150), f(CY + 110)),
               fill=s.linear(WHITE, WHITE, 0, CY - 90, 0, CY + 110, 0.45, 0.0), opacity=1))
    s.add(path(area, fill=None, stroke=WHITE, sw=12))
    for x, y in pts[1:-1]:
        s.add(circle(x, y, 9, fill=p[4], opacity=1))
    s.add(poly([(CX + 148, CY - 104), (CX + 102, CY - 96), (CX + 140, CY - 58)], opacity=0.95))


def em_style(s, p, rnd):
    top = [(CX - 110, CY - 40), (CX - 60, CY - 100), (CX + 60, CY - 100), (CX + 110, CY - 40)]
    s.add(poly(top, opacity=0.8))
    s.add(poly([(CX - 110, CY - 40), (CX + 110, CY - 40), (CX, CY + 110)], opacity=0.95))
    s.add(poly([(CX - 60, CY - 100), (CX - 30, CY - 40), (CX, CY - 100)], fill=p[2], opacity=0.7))
    s.add(poly([(CX, CY - 100), (CX + 30, CY - 40), (CX + 60, CY - 100)], fill=p[2], opacity=0.7))
    s.add(poly([(CX - 30, CY - 40), (CX + 30, CY - 40), (CX, CY + 110)], fill=p[1], opacity=0.35))
    s.add(sparkle(CX + 120, CY - 100, 20, fill=p[3], opacity=1))


def em_people(s, p, rnd):
    base = CY + 110
    for i, (dx, sc) in enumerate([(-120, 0.8), (120, 0.8), (-62, 0.95), (62, 0.95), (0, 1.12)]):
        figure(s, CX + dx, base - (1.12 - sc) * 60, sc, fill=p[4] if i == 4 else WHITE, opacity=1, outline=p[1])


def em_travel(s, p, rnd):
    s.add(path("M%s %s q120 -160 280 -60" % (f(CX - 170), f(CY + 90)), fill=None, stroke=WHITE, sw=5,
               opacity=0.7))
    s.add('<g transform="rotate(-30 %s %s)">' % (f(CX + 40), f(CY - 20)))
    x, y = CX + 40, CY - 20
    s.add(path("M%s %s h120 a16 16 0 0 1 0 32 h-120 l-18 -16 z" % (f(x - 80), f(y - 16)), opacity=0.97))
    s.add(poly([(x - 10, y - 14), (x + 30, y - 14), (x - 25, y - 90), (x - 50, y - 90)], opacity=0.9))
    s.add(poly([(x - 10, y + 14), (x + 30, y + 14), (x - 25, y + 90), (x - 50, y + 90)], opacity=0.9))
    s.add(poly([(x - 80, y - 10), (x - 62, y - 10), (x - 80, y - 45), (x - 95, y - 45)], opacity=0.9))
    s.add("</g>")
    s.add(circle(CX - 170, CY + 90, 12, fill=p[4], opacity=1))


def em_aurora(s, p, rnd):
    for i in range(5):
        y = CY - 60 + i * 30
        g = s.linear(p[2], p[3], 0, 0, W, 0, 0.75, 0.6)
        s.add(path(wave(y, 28 + i * 6, 260 + i * 30, i * 0.9), fill=None, stroke=g, sw=22 - i * 3,
                   opacity=0.7 - i * 0.1))
    for i in range(24):
        s.add(circle(rnd.random() * W, rnd.random() * H * 0.45, 1.5 + rnd.random() * 1.5, opacity=0.7))
    s.add(path("M0 %d L120 %d L200 %d L300 %d L380 %d L470 %d L560 %d L640 %d L640 400 L0 400 Z"
               % (H - 60, H - 95, H - 70, H - 110, H - 75, H - 100, H - 65, H - 85), fill="#020617", opacity=0.9))


def em_night(s, p, rnd):
    s.add(crescent(CX + 40, CY - 20, 80, cut=0.85, dx=-0.45, dy=-0.2, fill=p[4], opacity=1))
    for i in range(30):
        x, y = rnd.random() * W, rnd.random() * H
        if math.hypot(x - CX - 40, y - CY + 20) < 110:
            continue
        s.add(circle(x, y, 1.2 + rnd.random() * 2.2, opacity=0.5 + rnd.random() * 0.5))
    for (dx, dy, r) in [(-120, -60, 12), (-80, 80, 8), (150, 90, 10)]:
        s.add(sparkle(CX + dx, CY + dy, r, opacity=0.9))


def em_mind(s, p, rnd):
    s.add(circle(CX, CY - 25, 80, fill=s.radial(p[4], 0.5, CX, CY - 25, 140), opacity=1))
    s.add(path("M%s %s a70 70 0 1 1 70 0 c-12 12 -16 22 -16 40 h-38 c0 -18 -4 -28 -16 -40z"
               % (f(CX - 35), f(CY + 25)), opacity=0.97))
    s.add(rect(CX - 22, CY + 72, 44, 12, rx=5, opacity=0.85))
    s.add(rect(CX - 18, CY + 90, 36, 12, rx=5, opacity=0.7))
    s.add(path("M%s %s l12 -22 l12 22 l12 -22" % (f(CX - 18), f(CY + 15)), fill=None, stroke=p[1], sw=5))
    for i in range(7):
        a = math.radians(-160 + i * 23.3)
        s.add(line(CX + 100 * math.cos(a), CY - 25 + 100 * math.sin(a), CX + 125 * math.cos(a),
                   CY - 25 + 125 * math.sin(a), 7, color=p[4], opacity=0.9))


def em_sunset(s, p, rnd):
    s.add(circle(CX, CY + 40, 95, fill=s.linear(p[4], p[3], 0, CY - 55, 0, CY + 40), opacity=1))
    s.add(rect(0, CY + 40, W, H - CY - 40, fill=p[0], opacity=0.55))
    for i in range(5):
        y = CY + 58 + i * 18
        w = 200 - i * 30
        s.add(rect(CX - w / 2, y, w, 6, rx=3, fill=p[4], opacity=0.7 - i * 0.1))
    s.add(path("M%s %s q18 -12 36 0 q18 -12 36 0" % (f(CX + 90), f(CY - 90)), fill=None, stroke=WHITE, sw=5,
               opacity=0.8))
    s.add(path("M%s %s q12 -8 24 0 q12 -8 24 0" % (f(CX - 160), f(CY - 60)), fill=None, stroke=WHITE, sw=4,
               opacity=0.6))


EMBLEMS = {name[3:]: fn for name, fn in globals().items() if name.startswith("em_")}

PATTERNS = ["dots", "rings", "lines", "grid", "none"]


def pattern(s, kind, rnd):
    if kind == "dots":
        for y in range(20, H, 32):
            for x in range(20 + (y // 32 % 2) * 16, W, 32):
                s.add(circle(x, y, 1.6, opacity=0.09))
    elif kind == "rings":
        cx, cy = rnd.choice([(0, 0), (W, 0), (0, H), (W, H)])
        for r in range(60, 900, 46):
            s.add(ring(cx, cy, r, 1.5, sopacity=0.08))
    elif kind == "lines":
        for x in range(-H, W, 28):
            s.add(line(x, H, x + H, 0, 1.5, opacity=0.07))
    elif kind == "grid":
        for x in range(0, W + 1, 40):
            s.add(line(x, 0, x, H, 1, opacity=0.07, cap="butt"))
        for y in range(0, H + 1, 40):
            s.add(line(0, y, W, y, 1, opacity=0.07, cap="butt"))


def picture(key):
    p = PALETTES[key]
    rnd = random.Random(zlib.crc32(key.encode()))
    s = Svg(key)
    # colour field
    angle = rnd.uniform(0, math.pi)
    dx, dy = math.cos(angle) * W / 2, math.sin(angle) * H / 2
    s.add(rect(0, 0, W, H, fill=s.linear(p[0], p[1], CX - dx, CY - dy, CX + dx, CY + dy), opacity=1))
    for i, c in enumerate([p[2], p[3], p[2], p[1]]):
        x = rnd.uniform(-0.1, 1.1) * W
        y = rnd.uniform(-0.1, 1.1) * H
        r = rnd.uniform(180, 360)
        # a canvas-sized rectangle, so the glow never spills past the picture's edge
        s.add(rect(0, 0, W, H, fill=s.radial(c, rnd.uniform(0.45, 0.75), x, y, r), opacity=1))
    pattern(s, PATTERNS[zlib.crc32(key.encode()) % len(PATTERNS)], rnd)
    # a soft halo behind the emblem, then the emblem
    s.add(circle(CX, CY, 190, fill=s.radial(WHITE, 0.22, CX, CY, 190), opacity=1))
    EMBLEMS[key](s, p, rnd)
    # gentle vignette for depth
    s.add(rect(0, 0, W, H, fill=s.radial("#000000", 0.0, CX, CY, 420, edge=0.35), opacity=1))
    return s.text()


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "App/catalogue/pictures"
    os.makedirs(out, exist_ok=True)
    missing = set(PALETTES) ^ set(EMBLEMS)
    if missing:
        sys.exit("palette and emblem tables disagree: %s" % sorted(missing))
    for key in sorted(PALETTES):
        with open(os.path.join(out, "img-%s.svg" % key), "w") as fh:
            fh.write(picture(key))
    print("wrote %d pictures to %s" % (len(PALETTES), out))


if __name__ == "__main__":
    main()
