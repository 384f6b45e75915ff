#!/usr/bin/env python3
"""Draws a terminal screen captured with `tmux capture-pane -e -p` as a PNG.

    render_screen.py CAPTURE OUT.png [--cursor COLUMN,ROW] [--columns 80] [--rows 25]

Every cell is drawn in a monospace font with the colours of the capture's SGR sequences,
in the palette of a PC colour text screen. COLUMN and ROW count from 0, as tmux reports
them; the cursor is drawn as an underline.
"""

import argparse
import re
import unicodedata

from PIL import Image, ImageDraw, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
FONT_SIZE = 18
MARGIN = 8  # black border around the cells, as a screen has

# ANSI colour index (0-7 normal, 8-15 bright) to the PC text screen's 16 colours.
PALETTE = [
    (0, 0, 0), (170, 0, 0), (0, 170, 0), (170, 85, 0),
    (0, 0, 170), (170, 0, 170), (0, 170, 170), (170, 170, 170),
    (85, 85, 85), (255, 85, 85), (85, 255, 85), (255, 255, 85),
    (85, 85, 255), (255, 85, 255), (85, 255, 255), (255, 255, 255),
]
DEFAULT_FG = PALETTE[7]
DEFAULT_BG = PALETTE[0]

SGR = re.compile(r"\x1b\[([0-9;:]*)m")
OTHER_ESCAPE = re.compile(r"\x1b(\[[0-9;?]*[A-Za-ln-z]|[()][A-Z0-9]|[=>78])")


def xterm_256(n):
    if n < 16:
        return PALETTE[n]
    if n < 232:
        n -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return (steps[n // 36], steps[(n // 6) % 6], steps[n % 6])
    level = 8 + 10 * (n - 232)
    return (level, level, level)


class Pen:
    def __init__(self):
        self.reset()

    def reset(self):
        self.fg = None
        self.bg = None
        self.bold = False
        self.reverse = False

    def apply(self, params):
        codes = [int(p) if p else 0 for p in re.split("[;:]", params)] if params else [0]
        i = 0
        while i < len(codes):
            c = codes[i]
            if c == 0:
                self.reset()
            elif c == 1:
                self.bold = True
            elif c == 22:
                self.bold = False
            elif c == 7:
                self.reverse = True
            elif c == 27:
                self.reverse = False
            elif 30 <= c <= 37:
                self.fg = PALETTE[c - 30]
            elif 90 <= c <= 97:
                self.fg = PALETTE[c - 90 + 8]
            elif c == 39:
                self.fg = None
            elif 40 <= c <= 47:
                self.bg = PALETTE[c - 40]
            elif 100 <= c <= 107:
                self.bg = PALETTE[c - 100 + 8]
            elif c == 49:
                self.bg = None
            elif c in (38, 48) and i + 1 < len(codes):
                colour = None
                if codes[i + 1] == 5 and i + 2 < len(codes):
                    colour = xterm_256(codes[i + 2])
                    i += 2
                elif codes[i + 1] == 2 and i + 4 < len(codes):
                    colour = tuple(codes[i + 2:i + 5])
                    i += 4
                if c == 38:
                    self.fg = colour
                else:
                    self.bg = colour
            i += 1  # blink (5) and the rest change nothing in a still picture

    def colours(self):
        fg = self.fg or DEFAULT_FG
        bg = self.bg or DEFAULT_BG
        return (bg, fg) if self.reverse else (fg, bg)


def parse(capture, columns, rows):
    """The cells of the capture: rows of (character, foreground, background, bold)."""
    blank = (" ", DEFAULT_FG, DEFAULT_BG, False)
    screen = [[blank] * columns for _ in range(rows)]
    pen = Pen()
    for r, line in enumerate(capture.split("\n")[:rows]):
        col = 0
        pos = 0
        while pos < len(line):
            m = SGR.match(line, pos)
            if m:
                pen.apply(m.group(1))
                pos = m.end()
                continue
            m = OTHER_ESCAPE.match(line, pos)
            if m:
                pos = m.end()
                continue
            ch = line[pos]
            pos += 1
            if col >= columns or unicodedata.category(ch) == "Cc":
                continue
            fg, bg = pen.colours()
            screen[r][col] = (ch, fg, bg, pen.bold)
            col += 2 if unicodedata.east_asian_width(ch) in "WF" else 1
    return screen


def render(screen, cursor, out):
    regular = ImageFont.truetype(FONT_DIR + "DejaVuSansMono.ttf", FONT_SIZE)
    bold = ImageFont.truetype(FONT_DIR + "DejaVuSansMono-Bold.ttf", FONT_SIZE)
    ascent, descent = regular.getmetrics()
    cell_w = round(regular.getlength("M"))
    cell_h = ascent + descent
    rows, columns = len(screen), len(screen[0])
    size = (columns * cell_w + 2 * MARGIN, rows * cell_h + 2 * MARGIN)
    image = Image.new("RGB", size, DEFAULT_BG)
    draw = ImageDraw.Draw(image)
    for r, row in enumerate(screen):
        for c, (ch, fg, bg, is_bold) in enumerate(row):
            x, y = MARGIN + c * cell_w, MARGIN + r * cell_h
            if bg != DEFAULT_BG:
                draw.rectangle([x, y, x + cell_w - 1, y + cell_h - 1], fill=bg)
            if ch != " ":
                draw.text((x, y), ch, font=bold if is_bold else regular, fill=fg)
    if cursor:
        c, r = cursor
        if 0 <= r < rows and 0 <= c < columns:
            fg = screen[r][c][1]
            x, y = MARGIN + c * cell_w, MARGIN + r * cell_h
            draw.rectangle([x, y + cell_h - 3, x + cell_w - 1, y + cell_h - 1], fill=fg)
    image.save(out, optimize=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("capture")
    parser.add_argument("out")
    parser.add_argument("--cursor", help="COLUMN,ROW from 0")
    parser.add_argument("--columns", type=int, default=80)
    parser.add_argument("--rows", type=int, default=25)
    args = parser.parse_args()
    with open(args.capture, encoding="utf-8", errors="replace") as f:
        capture = f.read()
    cursor = tuple(int(v) for v in args.cursor.split(",")) if args.cursor else None
    render(parse(capture, args.columns, args.rows), cursor, args.out)


if __name__ == "__main__":
    main()
