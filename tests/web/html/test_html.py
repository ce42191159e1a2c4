#!/usr/bin/env python3
"""The HTML export of a screen in headless Chromium: part of make test-web.

Usage: test_html.py EXPORT_PROGRAM

EXPORT_PROGRAM is vp_html_export, which writes the whole HTML page of a
screen. The page of a test screen is opened in Chromium at several font
sizes and its screenshot is read pixel by pixel: the box lines drawn across
all 25 rows (║ and │ down a column, ═ and ─ along a row) are unbroken, a
full block fills its row and no more (a row whose glyphs stand higher than
the row, or whose background starts above it, paints over the row above),
and the cursor shows as its scan lines at the bottom of its cell.
"""
import asyncio
import os
import subprocess
import sys
import tempfile
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "page"))
from cdp import Browser  # noqa: E402
import png  # noqa: E402

# The test screen. Rows alternate white on blue and white on red, so that
# every row's background borders on another's: a row that paints over the
# one above cuts the lines there.
ROW_ATTRS = (0x1F, 0x4F)
DOUBLE_COL, SINGLE_COL = 10, 70      # ║ and │ down all 25 rows
DOUBLE_ROW, SINGLE_ROW = 13, 20      # ═ and ─ along columns 20..60
LINE_FROM, LINE_TO = 20, 60
CURSOR_COL, CURSOR_ROW = 40, 17      # a blank, yellow ink on blue paper
CURSOR_ATTR = 0x1E
BLOCK_COL, BLOCK_ROW = 5, 8          # █, rows of other paper above and below
FONT_SIZES = (12, 16, 20, 25)        # CSS pixels


def test_screen():
    cells = bytearray()
    for row in range(1, 26):
        for col in range(1, 81):
            ch, attr = 0x20, ROW_ATTRS[row % 2]
            if col == DOUBLE_COL:
                ch = 0xBA
            elif col == SINGLE_COL:
                ch = 0xB3
            elif row == DOUBLE_ROW and LINE_FROM <= col <= LINE_TO:
                ch = 0xCD
            elif row == SINGLE_ROW and LINE_FROM <= col <= LINE_TO:
                ch = 0xC4
            if (col, row) == (BLOCK_COL, BLOCK_ROW):
                ch = 0xDB
            if (col, row) == (CURSOR_COL, CURSOR_ROW):
                attr = CURSOR_ATTR
            cells += bytes([ch, attr])
    return bytes(cells) + bytes([CURSOR_COL - 1, CURSOR_ROW - 1, 1])


def ink(rgb):
    """White and yellow ink have a bright green channel; blue and red paper none."""
    return (rgb >> 8 & 0xFF) >= 128


def strokes(coverage):
    """The runs of indices whose coverage is over one half: the strokes of a line."""
    runs, start = [], None
    for i, c in enumerate(coverage + [0]):
        if c > 0.5 and start is None:
            start = i
        elif c <= 0.5 and start is not None:
            runs.append(range(start, i))
            start = None
    return runs


def check_vertical(px, cell_w, row_h, col, want_strokes, name):
    """The line in column col is unbroken from the middle of row 1 to the
    middle of row 25, in each of its strokes."""
    xs = range(round((col - 1) * cell_w), round(col * cell_w))
    ys = range(round(row_h / 2), round(24.5 * row_h))
    coverage = [sum(ink(px[y][x]) for y in ys) / len(ys) for x in xs]
    found = strokes(coverage)
    assert len(found) == want_strokes, (
        f"{name}: {len(found)} vertical strokes in column {col}, not {want_strokes}"
        f" (ink per pixel column {[round(c, 2) for c in coverage]})")
    for band in found:
        for y in ys:
            if not any(ink(px[y][xs[i]]) for i in band):
                raise AssertionError(
                    f"{name}: broken at y={y} (row {int(y // row_h) + 1},"
                    f" {y - int(y // row_h) * row_h:.1f} px into it), pixel columns"
                    f" {xs[band[0]]}..{xs[band[-1]]}")


def check_horizontal(px, cell_w, row_h, row, want_strokes, name):
    """The line along row `row` is unbroken from the middle of its first
    column to the middle of its last, in each of its strokes."""
    ys = range(round((row - 1) * row_h), round(row * row_h))
    xs = range(round((LINE_FROM - 0.5) * cell_w), round((LINE_TO - 0.5) * cell_w))
    coverage = [sum(ink(px[y][x]) for x in xs) / len(xs) for y in ys]
    found = strokes(coverage)
    assert len(found) == want_strokes, (
        f"{name}: {len(found)} horizontal strokes in row {row}, not {want_strokes}")
    for band in found:
        for x in xs:
            if not any(ink(px[ys[i]][x]) for i in band):
                raise AssertionError(f"{name}: broken at x={x} (column {int(x // cell_w) + 1})")


def check_block(px, cell_w, row_h, name):
    """The full block's ink is its row's height, where its row is: to a pixel
    (glyph edges are rounded on their own)."""
    x = round((BLOCK_COL - 0.5) * cell_w)
    ys = [y for y in range(len(px)) if ink(px[y][x])]
    top, bottom = (BLOCK_ROW - 1) * row_h, BLOCK_ROW * row_h - 1
    assert ys and abs(ys[0] - top) <= 1 and abs(ys[-1] - bottom) <= 1, (
        f"{name}: the block in row {BLOCK_ROW} is inked from y={ys[0] if ys else None}"
        f" to {ys[-1] if ys else None}, its row from {top:.1f} to {bottom:.1f}")


def check_cursor(px, cell_w, row_h):
    """Scan lines 13 and 14 of 16 in the cell's yellow ink, blue paper above."""
    x = round((CURSOR_COL - 0.5) * cell_w)
    top = (CURSOR_ROW - 1) * row_h
    bar = px[int(top + row_h * 14 / 16)][x]
    above = px[int(top + row_h * 8 / 16)][x]
    assert bar >> 16 > 0xC0 and (bar >> 8 & 0xFF) > 0xC0 and (bar & 0xFF) < 0xA0, \
        f"no yellow cursor at the bottom of its cell: #{bar:06X}"
    assert above == 0x0000AA, f"the cursor's cell is not blue paper above the cursor: #{above:06X}"


async def check_size(b, url, size):
    await b.send("Page.navigate", url=url)
    await b.wait_for("document.readyState === 'complete' && document.fonts.status === 'loaded'",
                     10, "the page to load")
    await b.eval(f"document.body.style.fontSize = '{size}px'")
    rect = await b.eval("(() => { const r = document.querySelector('pre').getBoundingClientRect();"
                        " return {x: r.left, y: r.top, width: r.width, height: r.height}; })()")
    shot = await b.screenshot(rect)
    w, h, px = png.decode(shot)
    cell_w, row_h = w / 80, h / 25
    name = f"{size} px ({w}x{h}, rows {row_h:.2f} px)"
    check_vertical(px, cell_w, row_h, DOUBLE_COL, 2, name + " ║")
    check_vertical(px, cell_w, row_h, SINGLE_COL, 1, name + " │")
    check_horizontal(px, cell_w, row_h, DOUBLE_ROW, 2, name + " ═")
    check_horizontal(px, cell_w, row_h, SINGLE_ROW, 1, name + " ─")
    check_block(px, cell_w, row_h, name)
    check_cursor(px, cell_w, row_h)
    return name


async def used_fonts(b):
    """The fonts Chromium drew the screen's text in."""
    await b.send("DOM.enable")
    await b.send("CSS.enable")
    root = await b.send("DOM.getDocument")
    node = await b.send("DOM.querySelector", nodeId=root["root"]["nodeId"], selector="pre span")
    fonts = await b.send("CSS.getPlatformFontsForNode", nodeId=node["nodeId"])
    return [f["familyName"] for f in fonts["fonts"]]


async def main(export):
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        dump = os.path.join(tmp, "screen.bin")
        page = os.path.join(tmp, "screen.html")
        with open(dump, "wb") as f:
            f.write(test_screen())
        subprocess.run([export, dump, page], check=True)
        browser = Browser()
        try:
            await browser.start()
            await browser.send("Page.enable")
            url = "file://" + page
            for size in FONT_SIZES:
                try:
                    name = await check_size(browser, url, size)
                    print(f"ok    the HTML export's lines join and its cursor shows at {name}",
                          flush=True)
                except Exception:
                    failures += 1
                    print(f"FAIL  the HTML export at {size} px\n{traceback.format_exc()}", flush=True)
            fonts = await used_fonts(browser)
            print(f"      drawn in: {', '.join(fonts)}")
            if "DejaVu Sans Mono" not in fonts:
                failures += 1
                print("FAIL  DejaVu Sans Mono was not used: install fonts-dejavu-core")
        finally:
            await browser.close()
    print(f"{len(FONT_SIZES) + 1 - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(asyncio.run(main(os.path.abspath(sys.argv[1]))))
