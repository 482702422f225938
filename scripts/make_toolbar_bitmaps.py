#!/usr/bin/env python3
"""Writes the tool bars' image strips (16x15 pixels per button, buttons in order) as 24-bit
BMP files into res/bitmaps/. Every picture is drawn here from simple shapes; run again after a
change:  python3 scripts/make_toolbar_bitmaps.py
"""
import os
import struct
import sys

W, H = 16, 15
BG = (192, 192, 192)  # the button face: drawn as the bar's colour

PALETTE = {
    'k': (0, 0, 0), 'w': (255, 255, 255), 'g': (128, 128, 128), 'r': (200, 0, 0),
    'G': (0, 150, 0), 'b': (0, 0, 200), 'y': (230, 190, 0), 'o': (230, 120, 0),
    'n': (120, 70, 20), 'c': (0, 150, 170), 'p': (140, 0, 140),
}

# A 3x5 font for the letters the pictures carry.
FONT = {
    'A': ["010", "101", "111", "101", "101"], 'C': ["011", "100", "100", "100", "011"],
    'D': ["110", "101", "101", "101", "110"], 'E': ["111", "100", "110", "100", "111"],
    'F': ["111", "100", "110", "100", "100"], 'I': ["111", "010", "010", "010", "111"],
    'L': ["100", "100", "100", "100", "111"], 'N': ["101", "111", "111", "111", "101"],
    'O': ["010", "101", "101", "101", "010"], 'P': ["110", "101", "110", "100", "100"],
    'R': ["110", "101", "110", "101", "101"], 'S': ["011", "100", "010", "001", "110"],
    'T': ["111", "010", "010", "010", "010"], 'X': ["101", "101", "010", "101", "101"],
    'Y': ["101", "101", "010", "010", "010"], '$': ["011", "110", "010", "011", "110"],
    'i': ["010", "000", "010", "010", "010"], '1': ["010", "110", "010", "010", "111"],
    '2': ["110", "001", "010", "100", "111"], '3': ["110", "001", "010", "001", "110"],
}


class Pic:
    def __init__(self):
        self.px = [[BG] * W for _ in range(H)]

    def set(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = PALETTE[c] if isinstance(c, str) else c

    def rect(self, x0, y0, x1, y1, c, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge:
                    self.set(x, y, c)
                elif fill:
                    self.set(x, y, fill)
        return self

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.set(x, y, c)
        return self

    def vline(self, x, y0, y1, c):
        for y in range(y0, y1 + 1):
            self.set(x, y, c)
        return self

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)
        return self

    def text(self, x, y, s, c):
        for ch in s:
            for dy, row in enumerate(FONT[ch]):
                for dx, bit in enumerate(row):
                    if bit == '1':
                        self.set(x + dx, y + dy, c)
            x += 4
        return self

    def circle(self, cx, cy, r, c, fill=None):
        for y in range(H):
            for x in range(W):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if abs(d - r) < 0.6:
                    self.set(x, y, c)
                elif fill and d < r - 0.5:
                    self.set(x, y, fill)
        return self


def label(letters, colour='b'):
    """A book or order box marked with its letters."""
    p = Pic().rect(0, 1, 15, 13, 'k', 'w')
    width = 4 * len(letters) - 1
    return p.text((16 - width) // 2, 5, letters, colour)


def market_view():
    p = Pic().rect(0, 1, 15, 13, 'k', 'w')
    for y in (4, 7, 10):
        p.hline(1, 14, y, 'g')
    p.vline(5, 2, 12, 'g')
    p.hline(7, 9, 5, 'G').hline(11, 13, 5, 'G').hline(7, 9, 8, 'r').hline(11, 13, 11, 'G')
    return p


def time_sales():
    p = Pic().circle(7, 7, 6, 'k', 'w')
    return p.line(7, 7, 7, 3, 'k').line(7, 7, 10, 9, 'r')


def position_monitor():
    p = Pic().rect(0, 1, 15, 13, 'k', 'k')
    p.hline(2, 13, 4, 'G').hline(2, 10, 7, 'r').hline(2, 12, 10, 'G')
    return p


def chart():
    p = Pic().hline(1, 15, 13, 'k').vline(1, 1, 13, 'k')
    for x, lo, hi, c in ((4, 7, 11, 'G'), (7, 5, 9, 'r'), (10, 3, 8, 'G'), (13, 2, 6, 'G')):
        p.vline(x, lo - 1, hi + 1, 'k').rect(x - 1, lo, x + 1, hi, 'k', PALETTE[c])
    return p


def news():
    p = Pic().rect(1, 1, 14, 13, 'k', 'w')
    p.rect(3, 3, 7, 7, 'b', PALETTE['b'])
    for y in (3, 5, 7):
        p.hline(9, 12, y, 'g')
    for y in (9, 11):
        p.hline(3, 12, y, 'g')
    return p


def axe():
    p = Pic().line(3, 13, 11, 5, 'n').line(4, 13, 12, 5, 'n')
    p.rect(9, 1, 14, 6, 'k', PALETTE['g'])
    return p


def ticker():
    p = Pic().rect(0, 4, 15, 10, 'k', 'k')
    p.text(1, 5, "1", 'G').text(5, 5, "2", 'r').text(9, 5, "3", 'G')
    p.set(14, 7, 'y')
    return p


def top_list():
    p = Pic().rect(0, 0, 15, 14, 'k', 'w')
    p.text(2, 1, "1", 'b').hline(6, 13, 3, 'k')
    p.text(2, 8, "2", 'b').hline(6, 11, 10, 'k')
    return p


def info_bar():
    p = Pic().rect(0, 3, 15, 11, 'k', 'y')
    return p.text(2, 5, "i", 'k').hline(6, 13, 7, 'k')


def hotkey_config():
    p = Pic().rect(1, 2, 14, 12, 'k', 'w').hline(2, 13, 11, 'g').vline(13, 3, 11, 'g')
    return p.text(4, 4, "F", 'b').text(8, 4, "1", 'b')


def alarm():
    p = Pic()
    for y, (x0, x1) in enumerate(((7, 8), (6, 9), (5, 10), (5, 10), (5, 10), (5, 10), (4, 11), (3, 12)), start=2):
        p.hline(x0, x1, y, 'y')
    p.hline(3, 12, 10, 'k').hline(7, 8, 11, 'k').set(7, 1, 'k')
    p.line(1, 3, 2, 6, 'r').line(14, 3, 13, 6, 'r')
    return p


def basket():
    p = Pic().line(3, 6, 7, 1, 'n').line(12, 6, 8, 1, 'n')
    p.rect(1, 6, 14, 13, 'n', (220, 170, 90))
    for x in (4, 7, 10):
        p.vline(x, 7, 12, 'n')
    return p


def trade_manager():
    p = Pic().rect(5, 2, 10, 4, 'k').rect(1, 4, 14, 13, 'k', PALETTE['n'])
    return p.hline(1, 14, 8, 'k').rect(7, 7, 8, 9, 'y', PALETTE['y'])


def account_manager():
    p = Pic().circle(7, 4, 3, 'k', PALETTE['y'])
    for y, (x0, x1) in enumerate(((4, 10), (3, 11), (2, 12), (2, 12), (2, 12)), start=9):
        p.hline(x0, x1, y, 'b')
    return p


def symbol_lookup():
    p = Pic().circle(6, 6, 4, 'k', 'w')
    return p.line(9, 9, 14, 14, 'k').line(10, 9, 14, 13, 'k')


def option_chain():
    p = Pic()
    for x0 in (1, 6, 11):
        p.rect(x0, 5, x0 + 4, 9, 'g')
    return p.hline(4, 7, 7, 'k').hline(9, 12, 7, 'k')


def futures_dome():
    p = Pic().rect(2, 0, 13, 14, 'k', 'w')
    for y in range(2, 13, 2):
        p.hline(3, 12, y, 'g')
    p.rect(3, 4, 6, 6, 'b', PALETTE['b']).rect(9, 8, 12, 10, 'r', PALETTE['r'])
    return p


MAIN = [market_view, time_sales, position_monitor, chart, news, axe, ticker, top_list, info_bar,
        hotkey_config, alarm, lambda: label("IN"), lambda: label("AR"), lambda: label("NY"),
        lambda: label("AD"), basket, trade_manager, account_manager, symbol_lookup]
ORDER_BOX = [lambda: label("S", 'G'), option_chain, lambda: label("O", 'p'), lambda: label("F", 'o'),
             futures_dome, lambda: label("$", 'G'), lambda: label("L", 'k'), lambda: label("X", 'k'),
             lambda: label("T", 'k'), lambda: label("E", 'b')]


def write_strip(path, pictures, w=W, h=H, background=BG):
    """A 24-bit bitmap of the pictures (each w x h) side by side."""
    width = w * len(pictures)
    rows = [[background] * width for _ in range(h)]
    for i, make in enumerate(pictures):
        pic = make()
        for y in range(h):
            rows[y][i * w:(i + 1) * w] = pic.px[y]
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):  # bottom-up
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b'\0' * (stride - len(line))
        data += line
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'res', 'bitmaps')
    os.makedirs(root, exist_ok=True)
    write_strip(os.path.join(root, 'toolbar_main.bmp'), MAIN)
    write_strip(os.path.join(root, 'toolbar_orderbox.bmp'), ORDER_BOX)
    return 0


if __name__ == '__main__':
    sys.exit(main())
