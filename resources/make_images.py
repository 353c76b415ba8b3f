#!/usr/bin/env python3
"""Draws the generic images of the QNSDK bundle (icons made of simple shapes).

Run from anywhere: python3 resources/make_images.py
Writes "<name>@2x.png" files into resources/QNSDK.bundle (two pixels per point).
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "QNSDK.bundle")
SS = 4  # supersampling per axis

PURPLE = (0x61, 0x37, 0xE7, 255)
GREY = (0x99, 0x99, 0x99, 255)
LIGHT = (0xE5, 0xE5, 0xE5, 255)
DARK = (0x33, 0x33, 0x33, 255)
WHITE = (255, 255, 255, 255)


def png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


# Shapes: functions (x, y) -> inside? in point coordinates.
def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def segment(x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def rrect(x, y, w, h, r):
    def inside(px, py):
        if px < x or py < y or px > x + w or py > y + h:
            return False
        cx = min(max(px, x + r), x + w - r)
        cy = min(max(py, y + r), y + h - r)
        return (px - cx) ** 2 + (py - cy) ** 2 <= r * r
    return inside


def draw(name, w, h, layers):
    """layers: list of (shape, colour); later layers paint over earlier ones."""
    pw, ph = w * 2, h * 2
    pixels = []
    for py in range(ph):
        for px in range(pw):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    x = (px + (sx + 0.5) / SS) / 2.0
                    y = (py + (sy + 0.5) / SS) / 2.0
                    c = None
                    for shape, colour in layers:
                        if shape(x, y):
                            c = colour
                    if c:
                        a = c[3] / 255.0
                        acc[0] += c[0] * a
                        acc[1] += c[1] * a
                        acc[2] += c[2] * a
                        acc[3] += a
            n = SS * SS
            alpha = acc[3] / n
            if alpha > 0:
                pixels += [round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(alpha * 255)]
            else:
                pixels += [0, 0, 0, 0]
    png(os.path.join(OUT, name + "@2x.png"), pw, ph, pixels)


def main():
    os.makedirs(OUT, exist_ok=True)
    draw("QN_nav_back", 25, 25, [(segment(16, 5, 8, 12.5, 2.4), DARK), (segment(8, 12.5, 16, 20, 2.4), DARK)])
    draw("qn_tab_webMore", 25, 25, [(circle(5, 12.5, 2.2), DARK), (circle(12.5, 12.5, 2.2), DARK), (circle(20, 12.5, 2.2), DARK)])
    draw("qn_noPic", 60, 60, [(circle(30, 30, 30), LIGHT), (circle(30, 24, 10), WHITE),
                              (lambda x, y: circle(30, 58, 20)(x, y) and circle(30, 30, 30)(x, y), WHITE)])
    draw("qn_suIcon_center", 60, 60, [(circle(30, 30, 28), PURPLE), (ring(30, 30, 20, 3), WHITE), (circle(30, 30, 7), WHITE)])
    draw("qn_suIcon_right", 60, 60, [(circle(30, 30, 28), PURPLE), (segment(22, 18, 34, 30, 4), WHITE), (segment(34, 30, 22, 42, 4), WHITE)])
    draw("qn_suIcon_left", 60, 60, [(circle(30, 30, 28), PURPLE), (segment(38, 18, 26, 30, 4), WHITE), (segment(26, 30, 38, 42, 4), WHITE)])
    draw("zol_pay_btnSelectedBg", 20, 20, [(circle(10, 10, 9), PURPLE), (segment(5.5, 10, 8.5, 13, 2), WHITE), (segment(8.5, 13, 14.5, 7, 2), WHITE)])
    draw("zol_pay_btnNormalBg", 20, 20, [(ring(10, 10, 9, 1.4), GREY)])
    draw("zol_pay_titleIcon", 20, 20, [(circle(10, 10, 9), PURPLE), (ring(10, 10, 6, 1.5), WHITE), (segment(10, 6, 10, 14, 1.5), WHITE)])
    draw("qn_tab_gamePlace", 60, 60, [(rrect(0, 0, 60, 60, 12), LIGHT), (rrect(18, 22, 24, 16, 5), WHITE), (circle(25, 30, 2), GREY), (circle(35, 30, 2), GREY)])
    draw("qn_tab_noPic", 120, 120, [(circle(60, 60, 55), LIGHT), (circle(44, 50, 6), WHITE), (circle(76, 50, 6), WHITE),
                                   (lambda x, y: ring(60, 95, 25, 5)(x, y) and y < 82, WHITE)])
    icons = {
        "one": lambda c: [(circle(14, 9, 6), c), (lambda x, y: circle(14, 30, 12)(x, y) and y < 26, c)],
        "two": lambda c: [(rrect(4, 10, 20, 15, 2), c), (segment(14, 10, 14, 25, 2), WHITE), (rrect(3, 7, 22, 5, 1.5), c)],
        "three": lambda c: [(rrect(5, 5, 18, 19, 3), c), (segment(9, 11, 19, 11, 2), WHITE), (segment(9, 15, 19, 15, 2), WHITE), (segment(9, 19, 15, 19, 2), WHITE)],
        "four": lambda c: [(rrect(6, 4, 16, 21, 2), c), (segment(10, 4, 10, 25, 1.5), WHITE)],
        "five": lambda c: [(lambda x, y: ring(14, 15, 10, 2.5)(x, y) and y < 16, c), (rrect(3, 14, 5, 9, 2), c), (rrect(20, 14, 5, 9, 2), c)],
    }
    for key, shapes in icons.items():
        draw("qn_tabbar_%s0" % key, 28, 28, shapes(GREY))
        draw("qn_tabbar_%s1" % key, 28, 28, shapes(PURPLE))

    comment_board()


def comment_board():
    """The comment board: banner, sort arrow, like icons, level badges."""
    GOLD = (0xF5, 0xA6, 0x23, 255)
    PALE = (0xF3, 0xEE, 0xFF, 255)
    draw("qn_tab_ping_topPic", 375, 44, [(rrect(12, 4, 351, 36, 8), PALE), (rrect(24, 14, 16, 16, 4), PURPLE),
                                          (segment(50, 18, 150, 18, 3), PURPLE), (segment(50, 26, 110, 26, 3), GREY),
                                          (circle(340, 22, 9), PURPLE), (segment(336, 22, 344, 22, 2), WHITE),
                                          (segment(340, 18, 340, 26, 2), WHITE)])
    draw("qn_tab_autoArrow", 12, 8, [(segment(2, 2, 6, 6, 1.6), GREY), (segment(6, 6, 10, 2, 1.6), GREY)])
    thumb = lambda c: [(rrect(3, 8, 3.5, 8, 1), c), (rrect(7.5, 7, 7, 9, 2), c), (segment(9, 7.5, 11, 2.5, 2.6), c)]
    draw("qn_tab_ping_good0", 16, 16, thumb(GREY))
    draw("qn_tab_ping_good1", 16, 16, thumb(PURPLE))
    for level in range(1, 6):
        # The level's number is the badge's text (goldcoin); the coin grows with the level.
        draw("qn_tab_ping_gold%d" % level, 40, 16, [(rrect(0, 0, 40, 16, 8), PALE), (circle(8, 8, 4 + level * 0.4), GOLD),
                                                    (ring(8, 8, 4 + level * 0.4, 1.0), WHITE)])


if __name__ == "__main__":
    main()
