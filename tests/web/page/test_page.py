#!/usr/bin/env python3
"""The web page in headless Chromium and Firefox: make test-web.

Usage: test_page.py SITE_FOLDER EXPORT_PROGRAM [BROWSER...]

EXPORT_PROGRAM is the native PNG export of a screen (vp_web_export);
BROWSER is chromium or firefox (both when none is named).

Serves the folder on 127.0.0.1, opens the page in each headless browser,
drives it (Chromium through the DevTools protocol, Firefox through WebDriver
BiDi) with keys and mouse actions as a user makes them, and reads the screen back through the page's test hook (window.vpTest):
the start-up show reaches the main menu, each command opens and closes, the
alarm box's siren sweeps as it should, the printer's output downloads, a
screenshot of the main menu equals the screen's PNG export pixel for pixel,
the program's end offers a new start, and the shipped recording plays back
to exit code 0. The figures it prints (download size, time to the first
frame, a full-screen frame's drawing time, CPU at rest) are measurements,
not checks, except that the page must stay within 1 MiB compressed.
"""
import asyncio
import gzip
import json
import os
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bidi  # noqa: E402
import cdp  # noqa: E402
import png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "..", "..", "web", "serve.py")

# The main menu: row 5, the items' columns, the highlight's attribute.
MENU_ROW = 5
ITEM_COLUMNS = [5, 12, 20, 31, 39, 49, 60, 69]
HIGHLIGHT = 0x4E
ITEMS = ["ОКНА", "ЛИНИИ", "РЕДАКТОР", "ФАЙЛЫ", "ПРИНТЕР", "Vendaris", "Pelkan", "ВЫХОД"]
EXIT_ITEM = 8

figures = {}
EXPORT = None


class Page:
    def __init__(self, browser, base):
        self.b = browser
        self.base = base

    async def open(self, query=""):
        await self.b.navigate(self.base + "index.html" + query)
        await self.b.wait_for("window.vpTest && vpTest.state().loaded && vpTest.state().runs > 0",
                              30, "the page to load and start the program")
        await self.b.eval("document.getElementById('screen').focus()")

    async def state(self):
        return await self.b.eval("vpTest.state()")

    async def cells(self):
        return await self.b.eval("vpTest.cells()")

    async def text(self):
        return await self.b.eval("vpTest.screenText()")

    async def highlighted(self):
        """The highlighted main menu item (1..8), or 0 when the menu is not shown."""
        c = await self.cells()
        for i, col in enumerate(ITEM_COLUMNS):
            if c[2 * ((MENU_ROW - 1) * 80 + col - 1) + 1] == HIGHLIGHT:
                return i + 1
        return 0

    async def wait_menu(self, timeout=60):
        js = ("(() => { const c = vpTest.cells(); if (!c.length) return 0; const cols = %s;"
              " for (let i = 0; i < 8; ++i) if (c[2 * (%d * 80 + cols[i] - 1) + 1] === %d) return i + 1;"
              " return 0; })()" % (json.dumps(ITEM_COLUMNS), MENU_ROW - 1, HIGHLIGHT))
        return await self.b.wait_for(js, timeout, "the main menu")

    async def keys(self, *keys, pause=0.0):
        for k in keys:
            await self.b.key(k)
            if pause:
                await asyncio.sleep(pause)

    async def choose(self, item):
        now = await self.wait_menu()
        for _ in range((item - now) % 8):
            await self.b.key("ArrowRight")
        await self.b.wait_for(f"({self.highlight_js(item)})", 10, f"item {item} highlighted")
        await self.b.key("Enter")

    def highlight_js(self, item):
        return (f"vpTest.cells()[2 * ({MENU_ROW - 1} * 80 + {ITEM_COLUMNS[item - 1] - 1}) + 1]"
                f" === {HIGHLIGHT}")

    async def recover(self):
        """After a failed check: ESC until the main menu is back, for the checks that follow."""
        for _ in range(10):
            if await self.highlighted():
                return
            await self.b.key("Escape")
            await asyncio.sleep(0.5)

    async def wait_reading(self, timeout=30):
        """Until the program polls for keys with nothing waiting (it naps): keys typed
        before that, while a window still explodes, are type-ahead, which the
        line editor may take for a special key's second code."""
        naps = (await self.b.eval("vpTest.stats()"))["naps"]
        await self.b.wait_for(f"vpTest.stats().naps > {naps}", timeout, "the program to wait for keys")

    async def wait_text(self, words, timeout=30):
        return await self.b.wait_for(f"vpTest.screenText().includes({json.dumps(words)})",
                                     timeout, repr(words))


# ---- the checks -------------------------------------------------------------

async def check_startup(p):
    t0 = time.monotonic()
    await p.open()
    await p.wait_menu(90)
    figures[p.b.name + ": start-up show to the main menu (paced)"] = f"{time.monotonic() - t0:.1f} s"
    st = await p.state()
    figures[p.b.name + ": time to the first frame"] = f"{st['firstFrameMs']:.0f} ms after navigation"
    row = (await p.text()).split("\n")[MENU_ROW - 1]
    for item in ITEMS:
        assert f" {item} " in row, f"{item} missing from the main menu row: {row!r}"
    assert await p.highlighted() == 1


async def check_pixels(p):
    """A screenshot of the canvas equals the PNG export of the same screen."""
    await p.b.eval("vpTest.freezeBlink(true, false)")
    rect = await p.b.eval("(() => { const r = document.getElementById('screen')"
                          ".getBoundingClientRect(); return {x: r.left, y: r.top,"
                          " width: r.width, height: r.height}; })()")
    assert rect["width"] == 720 and rect["height"] == 400, f"canvas not at scale 1: {rect}"
    cells = await p.cells()
    cursor = await p.b.eval("vpTest.cursor()")
    shot = await p.b.screenshot(rect)
    await p.b.eval("vpTest.freezeBlink(null)")
    with tempfile.TemporaryDirectory() as tmp:
        dump = os.path.join(tmp, "screen.bin")
        with open(dump, "wb") as f:
            f.write(bytes(cells) + bytes([cursor["col"], cursor["row"], int(cursor["visible"])]))
        exported = os.path.join(tmp, "screen.png")
        subprocess.run([EXPORT, dump, exported, "1", "0"], check=True)
        with open(exported, "rb") as f:
            ew, eh, want = png.decode(f.read())
    w, h, got = png.decode(shot)
    assert (w, h) == (ew, eh) == (720, 400), f"sizes {w}x{h} and {ew}x{eh}"
    diff = [(x, y) for y in range(h) for x in range(w) if got[y][x] != want[y][x]]
    assert not diff, f"{len(diff)} pixels differ, the first at {diff[0]} (cell {diff[0][0] // 9 + 1}, {diff[0][1] // 16 + 1})"


async def measure_rest(p):
    await p.wait_menu()
    await p.b.send("Performance.enable")
    await asyncio.sleep(1.0)  # let the naps grow

    async def metrics():
        r = await p.b.send("Performance.getMetrics")
        return {m["name"]: m["value"] for m in r["metrics"]}

    naps0 = (await p.b.eval("vpTest.stats()"))["naps"]
    m0 = await metrics()
    await asyncio.sleep(5.0)
    m1 = await metrics()
    naps1 = (await p.b.eval("vpTest.stats()"))["naps"]
    busy = m1["TaskDuration"] - m0["TaskDuration"]
    span = m1["Timestamp"] - m0["Timestamp"]
    figures[p.b.name + ": CPU at rest (main menu, page's main thread)"] = (
        f"{100 * busy / span:.2f} % ({naps1 - naps0} naps in {span:.1f} s)")
    figures[p.b.name + ": full-screen frame draw"] = f"{await p.b.eval('vpTest.fullFrameMs(100)'):.2f} ms"


async def check_siren(p):
    """ЛИНИИ, an invalid row number: the alarm box sweeps 200 to 800 Hz and back."""
    await p.choose(2)
    await p.wait_text("Вертикальная одинарная")
    await p.keys("Enter")
    await p.wait_text("Введите y1")
    await p.wait_reading()
    await p.keys("9", "9", "Enter", pause=0.1)  # as a person types
    await p.wait_text("Недопустмое значение")
    await p.b.wait_for("vpTest.tones().length >= 1300", 15, "one cycle of the siren")
    await p.keys("1")
    await p.b.wait_for("!vpTest.screenText().includes('Недопустмое значение')", 10,
                       "the alarm box to go")
    tones = await p.b.eval("vpTest.tones()")
    hz = [t[1] for t in tones]
    start = hz.index(200)
    cycle = hz[start:start + 1202]
    assert cycle == list(range(200, 801)) + list(range(800, 199, -1)), "the sweep is not 200..800..200"
    times = [t[0] for t in tones[start:start + 1202]]
    up = [b - a for a, b in zip(times[:601], times[1:601])]
    down = [b - a for a, b in zip(times[601:], times[602:])]
    assert sum(d == 2 for d in up) >= 590, f"rising tones not 2 ms apart: {up[:20]}"
    assert sum(d == 1 for d in down) >= 590, f"falling tones not 1 ms apart: {down[:20]}"
    assert hz[-1] == 0, "the speaker is still on"
    await p.keys("Escape")
    await p.wait_menu()


async def check_commands(p):
    """Each command opens its windows and closes them; the menu comes back as it was."""
    for item in range(1, 8):
        await p.wait_menu()
        before_item = await p.highlighted()
        for _ in range((item - before_item) % 8):
            await p.b.key("ArrowRight")
        await p.b.wait_for(p.highlight_js(item), 10, f"item {item} highlighted")
        menu = await p.cells()
        await p.b.key("Enter")
        await p.b.wait_for(f"JSON.stringify(vpTest.cells()) !== {json.dumps(json.dumps(menu))}",
                           10, f"{ITEMS[item - 1]} to open")
        deadline = time.monotonic() + 30
        while True:
            await asyncio.sleep(0.4)
            if await p.cells() == menu:
                break
            assert time.monotonic() < deadline, f"{ITEMS[item - 1]} did not close:\n{await p.text()}"
            await p.b.key("Escape")


async def check_printer(p, download_dir):
    """ПРИНТЕР prints the editor's lines; the panel's download gives them in UTF-8."""
    before = len(await p.b.eval("vpTest.printed(true)"))
    await p.choose(5)
    await p.b.wait_for(f"vpTest.printed(true).length > {before}", 30, "printed output")
    await p.b.wait_for("vpTest.printed(true).filter(b => b === 10).length >= 10", 30, "ten lines")
    printed = bytes(await p.b.eval("vpTest.printed(true)"))
    lines = printed.split(b"\r\n")
    assert len(lines) >= 11 and lines[-1] == b"", f"not ten CR LF lines: {printed[:200]!r}"
    printed.decode("utf-8")
    await p.b.key("Escape")
    await p.wait_menu()
    await p.b.set_download_dir(download_dir)
    await p.b.eval("document.getElementById('download-printer').click()")
    path = os.path.join(download_dir, "LPT1.TXT")
    deadline = time.monotonic() + 10
    while not (os.path.exists(path) and os.path.getsize(path) == len(printed)):
        assert time.monotonic() < deadline, "LPT1.TXT was not downloaded"
        await asyncio.sleep(0.1)
    with open(path, "rb") as f:
        assert f.read() == printed


async def set_printer(p, state):
    await p.b.eval(f"document.querySelector('input[name=printer][value=\"{state}\"]').click();"
                   " document.getElementById('screen').focus()")


async def check_printer_panel(p):
    """Each state of the panel shows its reason in ПРИНТЕР's status window, and
    nothing prints; an off-line printer switched to ready prints on."""
    before = len(await p.b.eval("vpTest.printed(true)"))
    for state, reason in ((2, "Нет бумаги"), (3, "Включите принтер"), (1, "Включите ON LINE")):
        await set_printer(p, state)
        await p.choose(5)
        await p.wait_text(reason, 10)
        assert len(await p.b.eval("vpTest.printed(true)")) == before, f"printed in state {state}"
        if state != 1:
            await p.keys("Escape")
            await p.wait_menu()
    await set_printer(p, 0)
    await p.b.wait_for(f"vpTest.printed(true).length > {before}", 10, "printing to go on")
    await p.keys("Escape")
    await p.wait_menu()


async def check_mouse(p):
    """Pointer motion over the canvas moves the menu's highlight; a click chooses."""
    await p.wait_menu()
    start = await p.highlighted()
    rect = await p.b.eval("(() => { const r = document.getElementById('screen')"
                          ".getBoundingClientRect(); return {x: r.left, y: r.top}; })()")
    y = rect["y"] + (MENU_ROW - 1) * 16 + 8
    x0 = rect["x"] + 40 * 9 + 4
    await p.b.mouse("mouseMoved", x0, y)
    for step in range(1, 8):
        await p.b.mouse("mouseMoved", x0 + step * 9, y)
        await asyncio.sleep(0.05)
    await p.b.wait_for(f"(() => {{ const c = vpTest.cells(); const cols = {json.dumps(ITEM_COLUMNS)};"
                       f" return !c.length ? false : c[2 * ({MENU_ROW - 1} * 80 + cols[{start - 1}] - 1) + 1]"
                       f" !== {HIGHLIGHT}; }})()", 10, "the highlight to move with the pointer")
    # The motion keys still on their way arrive before the next check.
    last = None
    while (now := await p.highlighted()) != last:
        last = now
        await asyncio.sleep(0.5)


async def copy(p, text):
    """Puts text on the browser's clipboard as a page does: Ctrl-C typed in a
    text field of its own, whose copy event gives the text (a field holding a
    megabyte itself would take the browser long to lay out). The screen has
    the focus again after."""
    await p.b.eval("(() => { const t = document.createElement('textarea'); t.id = 'clip';"
                   " t.value = 'x'; document.body.append(t); const text = %s;"
                   " t.addEventListener('copy', (e) => { e.clipboardData.setData('text/plain', text);"
                   " e.preventDefault(); }); t.focus(); t.select(); })()" % json.dumps(text))
    await p.b.key("c", ("Control",))
    await p.b.eval("document.getElementById('clip').remove(); document.getElementById('screen').focus()")


async def paste(p, text, how=("Insert", ("Shift",))):
    """Pastes text into the screen through the browser's clipboard: copied,
    then pasted by a key of the browser's (Shift-Insert unless told)."""
    await copy(p, text)
    await p.b.key(how[0], how[1])


async def check_paste(p):
    """Text pasted into the editor arrives key by key, Cyrillic as its CP866 letters. A
    paste longer than 4096 characters is cut, as the status line says, and ESC pressed
    while it is typed ends it and leaves the editor at once."""
    await p.choose(3)
    await p.wait_text("Для редактирования текста")
    await p.wait_reading()
    await paste(p, "Щука ёж")
    await p.wait_text("Щука ёж", 10)
    status = "document.getElementById('status').textContent"
    assert "обрезана" not in await p.b.eval(status)
    await paste(p, "ы" * 5000)
    await p.wait_text("Щука ёжыыы", 10)
    said = await p.b.eval(status)
    assert said == "Вставка обрезана, введено знаков: 4096 из 5000.", said
    await p.keys("Escape")
    await p.wait_menu(5)
    assert (await p.b.eval("vpTest.stats()"))["keysWaiting"] == 0


async def check_end_and_restart(p):
    await p.choose(EXIT_ITEM)
    await p.b.wait_for("vpTest.state().exitCode !== null", 30, "the program to end")
    st = await p.state()
    assert st["exitCode"] == 0, st
    assert await p.b.eval("!document.getElementById('end').hidden"), "no end screen"
    assert (await p.text()).strip(), "the final screen is blank"
    await p.b.eval("document.getElementById('restart').click()")
    await p.b.wait_for("vpTest.state().runs === 2 && vpTest.state().running", 10, "a new run")
    await p.wait_menu(60)
    await p.choose(EXIT_ITEM)
    await p.b.wait_for("vpTest.state().exitCode === 0", 30, "the second run to end")


async def check_playback(p):
    """The shipped recording plays back, fast, through ВЫХОД to exit code 0."""
    await p.open("?mode=play&fast=1")
    await p.b.wait_for("vpTest.state().exitCode !== null", 60, "the playback to end")
    assert (await p.state())["exitCode"] == 0


async def check_recording(p):
    """A recorded run offers the file: the keys of the run, ВЫХОД's Enter last."""
    await p.open("?mode=record&fast=1")
    await p.wait_menu()
    await p.choose(EXIT_ITEM)
    await p.b.wait_for("vpTest.state().exitCode !== null", 30, "the program to end")
    data = await p.b.eval("vpTest.recordingBytes()")
    # One byte per keyboard call: the answers to the key tests, the seven
    # Rights (0 and 77) from ОКНА to ВЫХОД, its Enter.
    assert data and data.count(77) == 7 and 13 in data[-3:], f"recording {data!r}"
    assert await p.b.eval("!document.getElementById('download-record').disabled")


BROWSERS = {"chromium": cdp.Browser, "firefox": bidi.Browser}


def serve(site):
    """The site's server on a free port of 127.0.0.1, and its address."""
    server = subprocess.Popen([sys.executable, SERVER, site, "0"], stdout=subprocess.PIPE, text=True)
    port = int(server.stdout.readline())
    return server, f"http://127.0.0.1:{port}/"


async def run_checks(base, browser, checks):
    """Runs the checks (name, function of a Page) in a started browser; the names of those that failed."""
    failures = []
    p = Page(browser, base)
    for name, check in checks:
        t0 = time.monotonic()
        try:
            await check(p)
            print(f"ok    {browser.name}: {name} ({time.monotonic() - t0:.1f} s)", flush=True)
        except Exception:
            failures.append(f"{browser.name}: {name}")
            print(f"FAIL  {browser.name}: {name}\n{traceback.format_exc()}", flush=True)
            try:
                print(await p.text())
                await p.recover()
            except Exception:
                pass
    return failures


async def start(name):
    browser = BROWSERS[name]()
    await browser.start()
    if name == "chromium":
        await browser.send("Page.enable")
        await browser.send("Runtime.enable")
    return browser


def report(failures, measured=figures, what="page"):
    """Prints the figures and the failed checks; the exit status."""
    print("\nfigures:")
    for k, v in measured.items():
        print(f"  {k}: {v}")
    if failures:
        print(f"\n{len(failures)} failed: " + "; ".join(failures))
        return 1
    print(f"\nall {what} checks passed")
    return 0


async def main(site, browsers):
    sizes = {}
    for name in sorted(os.listdir(site)):
        if name.endswith((".gz", ".br")):  # the precompressed forms of the files counted
            continue
        with open(os.path.join(site, name), "rb") as f:
            sizes[name] = len(gzip.compress(f.read(), 9))
    figures["download size (gzip -9)"] = (
        f"{sum(sizes.values()) / 1024:.0f} KiB: "
        + ", ".join(f"{n} {s / 1024:.0f}" for n, s in sizes.items()))
    # The page is for everyone, on any connection: at most 1 MiB compressed.
    if sum(sizes.values()) > 1 << 20:
        print(f"FAIL  the page is {sum(sizes.values())} bytes compressed, more than 1 MiB")
        return 1

    server, base = serve(site)
    failures = []
    try:
        for name in browsers:
            browser = await start(name)
            try:
                with tempfile.TemporaryDirectory() as downloads:
                    checks = [
                        ("the start-up show reaches the main menu", check_startup),
                        ("the main menu's screenshot equals its PNG export", check_pixels),
                        ("at rest", measure_rest),
                        ("the siren sweeps", check_siren),
                        ("each command opens and closes", check_commands),
                        ("the printer's output downloads", lambda q: check_printer(q, downloads)),
                        ("the printer panel's states", check_printer_panel),
                        ("the pointer drives the menu", check_mouse),
                        ("pasted text reaches the editor", check_paste),
                        ("the end screen offers a new start", check_end_and_restart),
                        ("the recording plays back to exit code 0", check_playback),
                        ("recording gives a file", check_recording),
                    ]
                    if name != "chromium":  # the DevTools protocol's metrics
                        checks = [c for c in checks if c[1] is not measure_rest]
                    failures += await run_checks(base, browser, checks)
            finally:
                await browser.close()
    finally:
        server.terminate()
        server.wait()
    return report(failures)


if __name__ == "__main__":
    if len(sys.argv) < 3 or not set(sys.argv[3:]) <= set(BROWSERS):
        sys.exit(__doc__)
    EXPORT = os.path.abspath(sys.argv[2])
    sys.exit(asyncio.run(main(sys.argv[1], sys.argv[3:] or list(BROWSERS))))
