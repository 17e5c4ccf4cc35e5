#!/usr/bin/env python3
"""Draws the small button pictures of the operator window as XPM files (text, one
character a pixel) into forms/images. White is the transparent colour of a button
picture, so every background pixel is white. Run again after changing a drawing."""
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "forms", "images")


def canvas(n):
    return [["white"] * n for _ in range(n)]


def put(img, x, y, c):
    if 0 <= y < len(img) and 0 <= x < len(img[0]):
        img[y][x] = c


def rect(img, x0, y0, x1, y1, c):  # inclusive
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(img, x, y, c)


def thick_line(img, x0, y0, x1, y1, w, c):
    steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 4) + 1
    for i in range(steps + 1):
        t = i / steps
        cx, cy = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
        for y in range(int(cy - w), int(cy + w) + 2):
            for x in range(int(cx - w), int(cx + w) + 2):
                if (x + 0.5 - cx - 0.5) ** 2 + (y + 0.5 - cy - 0.5) ** 2 <= w * w:
                    put(img, x, y, c)


def disc(img, cx, cy, r, c):
    for y in range(len(img)):
        for x in range(len(img[0])):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                put(img, x, y, c)


def folder(img, x0, y0, w, h, body, tab, edge):
    tw = max(3, w * 2 // 5)
    rect(img, x0, y0, x0 + tw, y0 + 2, tab)  # tab
    rect(img, x0, y0 + 2, x0 + w - 1, y0 + h - 1, body)
    for x in range(x0, x0 + w):  # outline
        put(img, x, y0 + 2, edge)
        put(img, x, y0 + h - 1, edge)
    for y in range(y0 + 2, y0 + h):
        put(img, x0, y, edge)
        put(img, x0 + w - 1, y, edge)
    for x in range(x0, x0 + tw + 1):
        put(img, x, y0, edge)
    put(img, x0, y0 + 1, edge)
    put(img, x0 + tw, y0 + 1, edge)


def lamp(n, rim, body, light):
    img = canvas(n)
    c = n / 2
    disc(img, c, c, n / 2 - 1, rim)
    disc(img, c, c, n / 2 - 2.5, body)
    disc(img, c - n / 7, c - n / 7, n / 7, light)
    return img


COLOURS = {
    "white": "#FFFFFF", "green": "#1FA12F", "dkgreen": "#0B5E17", "ltgreen": "#A8F0A0",
    "red": "#D62020", "dkred": "#7A0A0A", "ltred": "#FFB0A8", "yellow": "#F2C230",
    "dkyellow": "#C8951A", "brown": "#6B4A10", "ltgrey": "#E8E8E8",
}


def triangle(img, x_tip, x_base, y_mid, half, c):
    """A filled triangle with its tip at (x_tip, y_mid) and its base at x_base."""
    lo, hi = min(x_tip, x_base), max(x_tip, x_base)
    for x in range(lo, hi + 1):
        h = int(half * (x - x_tip) / (x_base - x_tip) + 0.5)
        for y in range(y_mid - h, y_mid + h + 1):
            put(img, x, y, c)


def step_arrows(n, heads, bar, pointing_right, c):
    """Playback step pictures: one or two arrowheads, with a bar at the end they reach
    when bar is set; drawn pointing right and mirrored for the backward ones."""
    img = canvas(n)
    mid = n // 2 - 1
    half = n * 5 // 16
    w = half + 1  # width of one head
    total = heads * w + (2 if bar else 0)
    x0 = (n - total) // 2
    for k in range(heads):
        triangle(img, x0 + (k + 1) * w - 1, x0 + k * w, mid, half, c)
    if bar:
        rect(img, x0 + heads * w, mid - half, x0 + heads * w + 1, mid + half, c)
    if not pointing_right:
        img = [row[::-1] for row in img]
    return img


def write(name, img):
    used = sorted({c for row in img for c in row}, key=lambda c: (c != "white", c))
    keys = " .+@#$%&*=-;"
    key = {c: keys[i] for i, c in enumerate(used)}
    lines = ['"%d %d %d 1",' % (len(img[0]), len(img), len(used))]
    lines += ['"%s c %s",' % (key[c], COLOURS[c]) for c in used]
    lines += ['"%s",' % "".join(key[c] for c in row) for row in img]
    lines[-1] = lines[-1].rstrip(",")
    ident = name.lower()
    with open(os.path.join(OUT, name + ".xpm"), "w") as f:
        f.write("/* XPM */\nstatic const char* %s[] = {\n%s\n};\n" % (ident, "\n".join(lines)))


def main():
    # Accept: a green tick.
    img = canvas(12)
    thick_line(img, 1.5, 6, 4.5, 9, 0.9, "green")
    thick_line(img, 4.5, 9, 10, 2, 0.9, "green")
    write("VU_12x12", img)
    # Cancel: a red cross.
    img = canvas(12)
    thick_line(img, 2, 2, 9, 9, 0.9, "red")
    thick_line(img, 9, 2, 2, 9, 0.9, "red")
    write("CANCEL_12x12", img)
    # Channel lamps, on and off.
    write("Channel_green", lamp(20, "dkgreen", "green", "ltgreen"))
    write("CHANNEL_RED", lamp(20, "dkred", "red", "ltred"))
    # Folders.
    img = canvas(19)
    folder(img, 1, 3, 17, 13, "yellow", "dkyellow", "brown")
    write("REPERTOIRE_19X19", img)
    img = canvas(16)
    folder(img, 0, 2, 16, 12, "yellow", "dkyellow", "brown")
    write("REPERTOIRE", img)
    # New folder: a folder with a green plus at its top right.
    img = canvas(32)
    folder(img, 1, 10, 25, 19, "yellow", "dkyellow", "brown")
    rect(img, 22, 0, 27, 15, "white")  # a white edge around the plus
    rect(img, 17, 5, 31, 10, "white")
    rect(img, 23, 1, 26, 14, "green")
    rect(img, 18, 6, 31, 9, "green")
    write("New_Repertoire_32X32", img)
    # Playback steps: rewind, one back, one forward, to the end.
    write("Cine_Rewind", step_arrows(16, 2, True, False, "ltgrey"))
    write("Cine_Step_Minus", step_arrows(16, 1, False, False, "ltgrey"))
    write("Cine_Step_Plus", step_arrows(16, 1, False, True, "ltgrey"))
    write("Cine_To_End", step_arrows(16, 2, True, True, "ltgrey"))


if __name__ == "__main__":
    main()
