#!/usr/bin/env python3
"""Writes the exchange-rate table's currency flags (30x16 pixels each, in currency order USD,
GBP, CAD, EUR, AUD, JPY, CHF) as one 24-bit BMP strip into res/bitmaps/currency_flags.bmp.
Pure white is the list's mask colour, so the flags' own white is drawn a shade darker.
Run again after a change:  python3 scripts/make_flag_bitmaps.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_toolbar_bitmaps import write_strip  # noqa: E402

W, H = 30, 16
MASK = (255, 255, 255)
WHITE = (250, 250, 250)
RED = (200, 16, 46)
BLUE = (0, 40, 104)
EU_BLUE = (0, 51, 153)
YELLOW = (255, 204, 0)
EDGE = (128, 128, 128)


class Flag:
    def __init__(self, fill):
        self.px = [[MASK] * W for _ in range(H)]
        self.rect(1, 1, W - 2, H - 2, fill)

    def set(self, x, y, c):
        if 1 <= x <= W - 2 and 1 <= y <= H - 2:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)
        return self

    def disc(self, cx, cy, r, c):
        for y in range(H):
            for x in range(W):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)
        return self

    def line(self, x0, y0, x1, y1, c, width=0):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = round(x0 + (x1 - x0) * i / n)
            y = round(y0 + (y1 - y0) * i / n)
            self.rect(x, y - width, x, y + width, c)
        return self

    def framed(self):
        for x in range(W):
            self.px[0][x] = EDGE
            self.px[H - 1][x] = EDGE
        for y in range(H):
            self.px[y][0] = EDGE
            self.px[y][W - 1] = EDGE
        return self


def union(f, x0, y0, x1, y1):
    f.rect(x0, y0, x1, y1, BLUE)
    f.line(x0, y0, x1, y1, WHITE).line(x0, y1, x1, y0, WHITE)
    cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
    f.rect(x0, cy - 1, x1, cy + 1, WHITE).rect(cx - 1, y0, cx + 1, y1, WHITE)
    f.rect(x0, cy, x1, cy, RED).rect(cx, y0, cx, y1, RED)
    return f


def usd():
    f = Flag(WHITE)
    for i, y in enumerate(range(1, H - 1)):
        if i % 2 == 0:
            f.rect(1, y, W - 2, y, RED)
    f.rect(1, 1, 12, 8, BLUE)
    for y in (2, 4, 6):
        for x in range(2, 12, 2):
            f.set(x + (y // 2) % 2, y, WHITE)
    return f.framed()


def gbp():
    return union(Flag(BLUE), 1, 1, W - 2, H - 2).framed()


def cad():
    f = Flag(WHITE).rect(1, 1, 7, H - 2, RED).rect(W - 8, 1, W - 2, H - 2, RED)
    f.disc(15, 8, 2, RED).rect(14, 4, 15, 12, RED).line(10, 7, 20, 7, RED).line(11, 5, 19, 9, RED)
    return f.framed()


def eur():
    f = Flag(EU_BLUE)
    for k in range(12):
        a = 2 * math.pi * k / 12
        f.set(round(15 + 5.5 * math.cos(a)), round(7.5 + 5 * math.sin(a)), YELLOW)
    return f.framed()


def aud():
    f = union(Flag(BLUE), 1, 1, 14, 8)
    for x, y in ((7, 12), (22, 4), (25, 7), (19, 8), (22, 12), (24, 10)):
        f.set(x, y, WHITE)
        f.set(x + 1, y, WHITE)
    return f.framed()


def jpy():
    return Flag(WHITE).disc(14.5, 7.5, 4.5, RED).framed()


def chf():
    return Flag(RED).rect(13, 3, 16, 12, WHITE).rect(9, 6, 20, 9, WHITE).framed()


FLAGS = [usd, gbp, cad, eur, aud, jpy, chf]


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'res', 'bitmaps')
    os.makedirs(root, exist_ok=True)
    write_strip(os.path.join(root, 'currency_flags.bmp'), FLAGS, W, H, MASK)
    return 0


if __name__ == '__main__':
    sys.exit(main())
