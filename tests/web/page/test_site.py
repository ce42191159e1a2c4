#!/usr/bin/env python3
"""The web page as a site, in headless Chromium (and Firefox ESR for the
visit without a network): make test-web.

Usage: test_site.py SITE_FOLDER

Checks how the page is served (the precompressed files with their headers),
how it is read (the screen-reader mirror of the screen's text, the copy
button, the live status line), how it is sized (a change of the pixel
ratio alone, the fit choice, full screen), its small settings (the show's
status, the playback delay, the speaker's context, the mute setting, the
icons), and that it opens without a network after one visit and shows a new
build on the next (in both browsers). Figures, not checks: the download, the first frame over a
slow link (1.6 Mbit/s, 150 ms round trips, through the DevTools protocol's
network emulation), precompressed and plain, and the CPU at rest in the main
menu beside a static page (and one with a single 4/s blink), measured in the
same run: the main thread's busy time (Performance.getMetrics TaskDuration)
and the renderer processes' CPU time (SystemInfo.getProcessInfo).
"""
import asyncio
import http.client
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.dont_write_bytecode = True  # test_page is imported: no __pycache__ in the tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bidi  # noqa: E402
from cdp import Browser  # noqa: E402
from test_page import ITEMS, SERVER, Page, report  # noqa: E402

import websockets  # noqa: E402

figures = {}

# The slow link of the first-frame figure, and its goal.
SLOW_KBIT = 1600
SLOW_RTT_MS = 150
FIRST_FRAME_GOAL_S = 1.3


class Server:
    """web/serve.py on a folder; stop() and start() again keep the port."""

    def __init__(self, folder, port=0):
        self.folder = folder
        self.port = port
        self.proc = None

    def start(self):
        self.proc = subprocess.Popen([sys.executable, SERVER, self.folder, str(self.port)],
                                     stdout=subprocess.PIPE, text=True)
        self.port = int(self.proc.stdout.readline())
        return self

    def stop(self):
        if self.proc:
            self.proc.terminate()
            self.proc.wait()
            self.proc = None

    def get(self, path, **headers):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        c.request("GET", path, headers=headers)
        r = c.getresponse()
        body = r.read()
        c.close()
        return r.status, {k.lower(): v for k, v in r.getheaders()}, body


def unbrotli(data):
    return subprocess.run(["brotli", "-d", "-c"], input=data, capture_output=True, check=True).stdout


# ---- serving ----------------------------------------------------------------

def check_serving(site, server):
    """Each file comes in the best encoding the browser accepts, under its own
    type, with Vary and no-cache; an unchanged file is a 304 by its ETag."""
    import gzip
    types = {"index.html": "text/html", "vpdemo.wasm": "application/wasm",
             "vpdemo.js": "text/javascript", "vpdemo.data": "application/octet-stream",
             "manifest.json": "application/manifest+json", "icon.svg": "image/svg+xml"}
    for name, kind in types.items():
        with open(os.path.join(site, name), "rb") as f:
            plain = f.read()
        for accept, encoding, decode in (("gzip, deflate, br", "br", unbrotli),
                                         ("gzip, deflate", "gzip", gzip.decompress),
                                         ("identity", None, lambda b: b)):
            status, h, body = server.get("/" + name, **{"Accept-Encoding": accept})
            what = f"{name} with Accept-Encoding {accept!r}"
            assert status == 200, f"{what}: {status}"
            assert h["content-type"].split(";")[0] == kind, f"{what}: type {h['content-type']}"
            assert h.get("content-encoding") == encoding, f"{what}: encoding {h.get('content-encoding')}"
            assert h.get("vary") == "Accept-Encoding" and h.get("cache-control") == "no-cache", what
            assert decode(body) == plain, f"{what}: not the file"
            assert int(h["content-length"]) == len(body)
            again = server.get("/" + name, **{"Accept-Encoding": accept, "If-None-Match": h["etag"]})
            assert again[0] == 304 and not again[2], f"{what}: revalidation gave {again[0]}"
    status, h, _ = server.get("/", **{"Accept-Encoding": "br"})
    assert status == 200 and h.get("content-encoding") == "br" and h["content-type"].startswith("text/html")
    assert server.get("/../../etc/passwd")[0] == 404
    # What a browser downloads: each file in the best form it accepts.
    plain = gz = br = 0
    for n in sorted(os.listdir(site)):
        if n.endswith((".gz", ".br")):
            continue
        size = lambda ext: os.path.getsize(os.path.join(site, n + ext))
        has = lambda ext: os.path.exists(os.path.join(site, n + ext))
        plain += size("")
        gz += size(".gz") if has(".gz") else size("")
        br += size(".br") if has(".br") else gz_or_plain(has, size)
    figures["download (all files)"] = (f"plain {plain / 1024:.1f} KiB, gzip {gz / 1024:.1f} KiB,"
                                       f" brotli {br / 1024:.1f} KiB")


def gz_or_plain(has, size):
    return size(".gz") if has(".gz") else size("")


# ---- reading ----------------------------------------------------------------

async def mirror_rows(p):
    return await p.b.eval("vpMirror.rows()")


async def screen_rows(p):
    return [r.rstrip() for r in (await p.text()).split("\n")]


async def check_mirror(p):
    """The mirror holds the screen's 25 rows as text, in a region screen readers
    read; a change of the screen reaches it, and the changed rows are announced
    politely, at most once a second; the status line is live."""
    await p.open()
    await p.wait_menu(90)
    await p.b.wait_for("JSON.stringify(vpMirror.rows()) === JSON.stringify("
                       "vpTest.screenText().split('\\n').map(r => r.replace(/\\s+$/u, '')))",
                       5, "the mirror to show the main menu")
    rows = await mirror_rows(p)
    assert len(rows) == 25 and all(f" {i} " in rows[4] + " " for i in ITEMS[:5]), rows[4]
    attrs = await p.b.eval("[document.getElementById('mirror').getAttribute('aria-label'),"
                           " document.getElementById('mirror-news').getAttribute('aria-live'),"
                           " document.getElementById('status').getAttribute('aria-live')]")
    assert attrs[0] and attrs[1] == "polite" and attrs[2] == "polite", attrs
    # The announcements while ОКНА opens its windows: each names changed rows only,
    # and they come at least a second apart.
    await p.b.eval("window.vpNews = []; new MutationObserver(() => vpNews.push([performance.now(),"
                   " document.getElementById('mirror-news').textContent, vpMirror.rows()])).observe("
                   "document.getElementById('mirror-news'), {childList: true, characterData: true, subtree: true})")
    before = await screen_rows(p)
    await p.choose(1)
    await asyncio.sleep(3)
    after = await screen_rows(p)
    assert after != before, "ОКНА changed nothing"
    await p.b.wait_for("JSON.stringify(vpMirror.rows()) === JSON.stringify("
                       "vpTest.screenText().split('\\n').map(r => r.replace(/\\s+$/u, '')))",
                       5, "the mirror to follow the screen")
    news = await p.b.eval("vpNews")
    assert news, "nothing announced"
    for (t0, *_), (t1, *_) in zip(news, news[1:]):
        assert t1 - t0 >= 990, f"announcements {t1 - t0:.0f} ms apart"
    # Each announcement is rows of the screen as it then was, none blank, and
    # together they tell rows that ОКНА changed.
    for _, said, rows in news:
        for line in said.split("\n"):
            assert line.strip() and line in rows, f"announced {line!r}, not a row of the screen"
    said = {line for _, text, _ in news for line in text.split("\n")}
    assert said - set(before), "only unchanged rows announced"
    await p.recover()


async def check_copy(p, origin):
    """The copy button puts the 25 rows on the clipboard as UTF-8 text."""
    await p.b.send("Browser.grantPermissions", origin=origin,
                   permissions=["clipboardReadWrite", "clipboardSanitizedWrite"])
    await p.wait_menu()
    await p.b.eval("document.getElementById('copy-text').click()")
    await p.b.wait_for("document.getElementById('copy-note').textContent.includes('25')", 5,
                       "the copy to be made")
    copied = await p.b.eval("navigator.clipboard.readText()")
    rows = await screen_rows(p)
    assert copied == "\n".join(rows) + "\n", f"copied {copied[:200]!r}"
    assert "ВЫХОД" in copied, copied
    assert await p.b.eval("document.activeElement.id") == "screen-input", "the screen lost the focus"


# ---- sizing -----------------------------------------------------------------

async def canvas_size(p):
    return await p.b.eval("(() => { const r = document.getElementById('screen').getBoundingClientRect();"
                          " return [r.width, r.height, getComputedStyle(document.getElementById('screen'))"
                          ".imageRendering]; })()")


async def check_sizing(p):
    """The "fit" choice fills the room, smoothed, and is remembered; whole multiples are
    back at once; full screen fills the screen with a whole multiple; a change
    of the pixel ratio alone refits the screen. (That change is made by hand:
    Chromium's emulated ratio reaches a page only with a resize, sometimes
    before the ratio itself, and fires neither the query nor a ResizeObserver.)"""
    w, h, _ = await canvas_size(p)
    assert (w, h) == (720, 400), (w, h)
    # The page's query on the present ratio fires, as a move to another monitor
    # makes it, with no resize: at ratio 1.5, twice 720 device pixels fit beside
    # the panel (960 CSS pixels); the page then watches the new ratio, and the
    # way back to ratio 1 refits again.
    ident = (await p.b.send("Page.addScriptToEvaluateOnNewDocument", source=(
        "window.vpQueries = []; const vpMatch = window.matchMedia.bind(window);"
        " window.matchMedia = (q) => { const l = vpMatch(q); vpQueries.push([q, l]); return l; };")))
    try:
        await p.open()
        for ratio, want in ((1.5, 960), (1, 720)):
            query = await p.b.eval(
                "(() => { const [q, l] = vpQueries.filter(([q]) => q.includes('resolution')).pop();"
                f" Object.defineProperty(window, 'devicePixelRatio', {{configurable: true, get: () => {ratio}}});"
                " l.dispatchEvent(new Event('change')); return q; })()")
            assert query == f"(resolution: {1 if ratio == 1.5 else 1.5}dppx)", f"the page watches {query}"
            await p.b.wait_for(f"document.getElementById('screen').getBoundingClientRect().width === {want}",
                               5, f"the screen refitted at ratio {ratio}")
    finally:
        await p.b.send("Page.removeScriptToEvaluateOnNewDocument", identifier=ident["identifier"])
    await p.open()
    # Fit: 980 pixels beside the panel, smoothed; remembered on the next visit.
    await p.b.eval("(() => { const s = document.getElementById('fit'); s.value = 'fit';"
                   " s.dispatchEvent(new Event('change')); })()")
    for visit in ("chosen", "remembered"):
        w, h, rendering = await canvas_size(p)
        inner = await p.b.eval("[innerWidth, innerHeight]")
        want = min(inner[0] - 300, (inner[1] - 24) * 1.8)
        assert abs(w - want) < 0.5 and abs(h - want / 1.8) < 0.5, f"{visit}: {w}x{h}, room {inner}"
        assert rendering == "auto", f"{visit}: {rendering}"
        if visit == "chosen":
            await p.open()
    await p.b.eval("(() => { const s = document.getElementById('fit'); s.value = 'whole';"
                   " s.dispatchEvent(new Event('change')); })()")
    w, h, rendering = await canvas_size(p)
    assert (w, h) == (720, 400) and rendering != "auto", (w, h, rendering)
    # Full screen: the screen's box alone, its whole multiple of the screen.
    await p.b.send("Runtime.evaluate", expression="document.getElementById('full-screen').click()",
                   userGesture=True)
    await p.b.wait_for("document.fullscreenElement === document.getElementById('screen-box')", 5,
                       "full screen")
    await asyncio.sleep(0.3)
    w, h, _ = await canvas_size(p)
    inner = await p.b.eval("[innerWidth, innerHeight]")
    scale = max(1, int(min(inner[0] / 720, inner[1] / 400)))
    assert (w, h) == (720 * scale, 400 * scale), f"full screen {inner}: canvas {w}x{h}"
    assert await p.b.eval("document.activeElement.id") == "screen-input"
    await p.b.eval("document.exitFullscreen()")
    await p.b.wait_for("!document.fullscreenElement", 5, "full screen to end")


async def check_blink(p):
    """The blinking notice of the main menu blinks with no script at rest: every
    screenshot is the screen with its blinking characters on or off, pixel for
    pixel, and both are seen within a second and a half."""
    import png
    await p.wait_menu()
    rect = await p.b.eval("(() => { const r = document.getElementById('screen')"
                          ".getBoundingClientRect(); return {x: r.left, y: r.top,"
                          " width: r.width, height: r.height}; })()")
    phases = {}
    for on in (True, False):
        await p.b.eval(f"vpTest.freezeBlink({str(on).lower()}, false)")
        phases[on] = png.decode(await p.b.screenshot(rect))[2]
    await p.b.eval("vpTest.freezeBlink(null)")
    assert phases[True] != phases[False], "nothing blinks in the main menu"
    seen = set()
    t_end = time.monotonic() + 1.5
    while time.monotonic() < t_end:
        shot = png.decode(await p.b.screenshot(rect))[2]
        match = [on for on, want in phases.items() if shot == want]
        assert match, "a screenshot that is neither phase of the blink"
        seen.add(match[0])
        await asyncio.sleep(0.05)
    assert seen == {True, False}, f"only {seen} seen"


# ---- small settings ---------------------------------------------------------

async def check_show_and_delay(p):
    """The self-running show says Ctrl-C stops it, and only Ctrl-C does (exit
    code 255); a playback delay that is no number keeps the default: the show
    runs on past the time it takes with no delay."""
    await p.open("?mode=play&playback-delay=0")
    await p.b.wait_for("vpTest.state().exitCode !== null", 120, "the show with no delay to end")
    assert (await p.state())["exitCode"] == 0
    undelayed_ms = (await p.b.eval("vpTest.stats()"))["emulatedMs"]
    await p.open("?mode=play&playback-delay=abc")
    status = await p.b.eval("document.getElementById('status').textContent")
    assert "Ctrl-C" in status and "любая" not in status, status
    await asyncio.sleep(1)
    await p.keys("x", "Escape")
    await p.b.wait_for(f"vpTest.stats().emulatedMs > {undelayed_ms + 1500}", 120,
                       "the show to run past its undelayed length")
    assert (await p.state())["exitCode"] is None, "the show ended: a key other than Ctrl-C, or no delay"
    figures["the show: no delay, then 'abc' still running at"] = (
        f"{undelayed_ms / 1000:.1f} s, {(await p.b.eval('vpTest.stats()'))['emulatedMs'] / 1000:.1f} s")
    for kind in ("keyDown", "keyUp"):
        await p.b.send("Input.dispatchKeyEvent", type=kind, key="c", code="KeyC", modifiers=2,
                       windowsVirtualKeyCode=67)
    await p.b.wait_for("vpTest.state().exitCode !== null", 30, "Ctrl-C to stop the show")
    assert (await p.state())["exitCode"] == 255, await p.state()


async def press_shift(p):
    for kind in ("rawKeyDown", "keyUp"):
        await p.b.send("Input.dispatchKeyEvent", type=kind, key="Shift", code="ShiftLeft",
                       windowsVirtualKeyCode=16)


async def check_sound_settings(p):
    """A closed AudioContext is made again on the next key; the mute setting
    is remembered from visit to visit."""
    await p.open()
    await press_shift(p)
    await p.b.wait_for("vpTest.audioContext() && vpTest.audioContext().state === 'running'", 5,
                       "the sound to start on a key")
    await p.b.eval("window.vpFirstContext = vpTest.audioContext(); vpFirstContext.close()")
    await p.b.wait_for("vpFirstContext.state === 'closed'", 5, "the context to close")
    await press_shift(p)
    await p.b.wait_for("vpTest.audioContext() !== vpFirstContext &&"
                       " vpTest.audioContext().state === 'running'", 5, "a new context")
    await p.b.eval("document.getElementById('mute').click()")
    assert await p.b.eval("document.getElementById('mute').checked")
    await p.open()
    assert await p.b.eval("document.getElementById('mute').checked"), "the mute setting was forgotten"
    await press_shift(p)
    await p.b.wait_for("vpTest.audioContext() && vpTest.audioContext().state === 'running'", 5, "sound")
    await p.b.eval("document.getElementById('mute').click()")
    await p.open()
    assert not await p.b.eval("document.getElementById('mute').checked")


async def check_no_missing_files(p):
    """A visit asks for no file the site lacks (the icon included) and for the
    preloaded files once, and the manifest makes the page installable where
    the browser offers it."""
    await p.b.send("Network.enable")
    p.b.events.clear()
    await p.open()
    await asyncio.sleep(1)
    answers = [(e["params"]["response"]["url"], e["params"]["response"]["status"])
               for e in p.b.events if e.get("method") == "Network.responseReceived"]
    bad = [a for a in answers if a[1] >= 400]
    assert not bad, f"missing: {bad}"
    assert any(u.endswith("icon.svg") for u, _ in answers), "no icon asked for"
    # The preloads are what the loader uses: each asked for once.
    asked = [e["params"]["request"]["url"] for e in p.b.events
             if e.get("method") == "Network.requestWillBeSent"]
    for name in ("vpdemo.wasm", "vpdemo.data"):
        assert sum(u.endswith("/" + name) for u in asked) == 1, f"{name} asked {asked}"
    manifest = await p.b.send("Page.getAppManifest")
    assert not manifest.get("errors"), manifest.get("errors")
    errors = (await p.b.send("Page.getInstallabilityErrors"))["installabilityErrors"]
    figures["installability errors (Chromium)"] = json.dumps(errors) if errors else "none"
    assert not errors, errors
    await p.b.send("Network.disable")


# ---- offline ----------------------------------------------------------------

async def check_offline(p, site, browser):
    """After one visit the page opens with its server gone; a new build on the
    server is what the next visit shows."""
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "site")
        shutil.copytree(site, copy)
        server = Server(copy).start()
        q = Page(browser, f"http://localhost:{server.port}/")
        try:
            await q.open()
            await q.b.wait_for("navigator.serviceWorker.controller !== null", 20,
                               "the service worker to take the page")
            server.stop()
            await q.open()
            await q.wait_menu(90)
            assert await q.b.eval("navigator.serviceWorker.controller !== null")
            # A new build: a changed page and its worker stamped anew.
            with open(os.path.join(copy, "index.html"), encoding="utf-8") as f:
                page = f.read()
            with open(os.path.join(copy, "index.html"), "w", encoding="utf-8") as f:
                f.write(page.replace("<title>", "<title>НОВАЯ СБОРКА "))
            subprocess.run([sys.executable, os.path.join(os.path.dirname(SERVER), "pack_site.py"), copy],
                           check=True)
            server.start()
            await q.open()
            title = await q.b.eval("document.title")
            assert title.startswith("НОВАЯ СБОРКА"), f"the old build was shown: {title}"
        finally:
            server.stop()


# ---- figures ----------------------------------------------------------------

async def measure_first_frame(p, site, variant):
    """The first frame after navigation over the slow link, with no cache and
    no service worker (each load a server of its own, on an origin not seen)."""
    await p.b.send("Network.enable")
    await p.b.send("Network.setCacheDisabled", cacheDisabled=True)
    await p.b.send("Network.emulateNetworkConditions", offline=False, latency=SLOW_RTT_MS,
                   downloadThroughput=SLOW_KBIT * 1000 / 8, uploadThroughput=SLOW_KBIT * 1000 / 8)
    results = []
    try:
        for _ in range(3):
            server = Server(site).start()
            try:
                await p.b.send("Page.navigate", url="about:blank")
                q = Page(p.b, f"http://127.0.0.1:{server.port}/")
                await q.open()
                await p.b.wait_for("vpTest.state().firstFrameMs !== null", 30, "the first frame")
                results.append((await p.state())["firstFrameMs"] / 1000)
                assert not await p.b.eval("navigator.serviceWorker.controller"), "a worker served it"
            finally:
                server.stop()
    finally:
        await p.b.send("Network.emulateNetworkConditions", offline=False, latency=0,
                       downloadThroughput=-1, uploadThroughput=-1)
        await p.b.send("Network.setCacheDisabled", cacheDisabled=False)
        await p.b.send("Network.disable")
    figures[f"first frame over {SLOW_KBIT / 1000} Mbit/s, {SLOW_RTT_MS} ms round trips, {variant}"] = (
        " / ".join(f"{s:.2f}" for s in results) + " s")
    return results


async def renderer_cpu(browser):
    """CPU seconds of each renderer process (by id), through the browser's own endpoint."""
    import urllib.request
    with urllib.request.urlopen(f"http://127.0.0.1:{browser.port}/json/version", timeout=10) as r:
        url = json.load(r)["webSocketDebuggerUrl"]
    async with websockets.connect(url, max_size=1 << 24) as ws:
        await ws.send(json.dumps({"id": 1, "method": "SystemInfo.getProcessInfo"}))
        while True:
            msg = json.loads(await ws.recv())
            if msg.get("id") == 1:
                break
    return {pr["id"]: pr["cpuTime"] for pr in msg["result"]["processInfo"] if pr["type"] == "renderer"}


async def measure_rest(p, seconds=10.0):
    """Main-thread busy time (TaskDuration) and renderer CPU over `seconds`."""
    await p.b.send("Performance.enable")
    await asyncio.sleep(2.0)  # let the naps grow

    async def metrics():
        r = await p.b.send("Performance.getMetrics")
        return {m["name"]: m["value"] for m in r["metrics"]}
    m0, c0 = await metrics(), await renderer_cpu(p.b)
    await asyncio.sleep(seconds)
    m1, c1 = await metrics(), await renderer_cpu(p.b)
    span = m1["Timestamp"] - m0["Timestamp"]
    await p.b.send("Performance.disable")
    # A renderer that ended meanwhile (the page before) is not counted.
    renderers = sum(t - c0.get(i, 0.0) for i, t in c1.items())
    return 100 * (m1["TaskDuration"] - m0["TaskDuration"]) / span, 100 * renderers / span


STATIC_PAGE = ("data:text/html;charset=utf-8,<!doctype html><title>static</title>"
               "<body style='background:%23202020;color:%23d8d8d8'><h1>A static page</h1>"
               "<p>Text and nothing that moves.</p></body>")


def blinking_page(site):
    """The static page with one image that changes four times a second (the
    page's own blink, web/blink.js, over 225x16 pixels): what a 4/s redraw
    alone costs this browser."""
    import urllib.parse
    with open(os.path.join(site, "blink.js"), encoding="utf-8") as f:
        blink = f.read()
    html = ("<!doctype html><title>static, one blink</title>"
            "<body style='background:#202020;color:#d8d8d8'><h1>A static page</h1>"
            "<p>Text and one blinking image.</p><img id='b'><script>" + blink + "</script><script>"
            "const px = new Uint8Array(225 * 16 * 4); for (let i = 0; i < px.length; i += 4)"
            " { px[i] = 170; px[i + 3] = 255; }"
            " document.getElementById('b').src = URL.createObjectURL(vpBlink.image(px, 225, 16));"
            "</script></body>")
    return "data:text/html;charset=utf-8," + urllib.parse.quote(html)


async def measure_cpu(p, site):
    await p.b.send("Page.navigate", url=STATIC_PAGE)
    await asyncio.sleep(1)
    static_main, static_renderer = await measure_rest(p)
    await p.b.send("Page.navigate", url=blinking_page(site))
    await asyncio.sleep(1)
    blink_main, blink_renderer = await measure_rest(p)
    await p.open()
    await p.wait_menu(90)
    main, renderer = await measure_rest(p)
    figures["CPU at rest, static page (main thread / renderer)"] = f"{static_main:.2f} % / {static_renderer:.2f} %"
    figures["CPU at rest, static page with one 4/s blink"] = f"{blink_main:.2f} % / {blink_renderer:.2f} %"
    figures["CPU at rest, main menu (main thread / renderer)"] = f"{main:.2f} % / {renderer:.2f} %"
    figures["CPU goal, main thread (static + 0.1 points)"] = "met" if main <= static_main + 0.1 else "NOT met"
    figures["CPU goal, renderer (2 x static)"] = "met" if renderer <= 2 * static_renderer else "NOT met"
    figures["renderer CPU resolution"] = "10 ms ticks, 0.1 points over the 10 s measured"


async def main(site):
    server = Server(site).start()
    browser = Browser()
    failures = []

    def run(name, fn):
        t0 = time.monotonic()
        try:
            fn()
            print(f"ok    {name} ({time.monotonic() - t0:.1f} s)", flush=True)
        except Exception:
            failures.append(name)
            print(f"FAIL  {name}\n{traceback.format_exc()}", flush=True)

    run("the files are served precompressed", lambda: check_serving(site, server))
    try:
        await browser.start()
        await browser.send("Page.enable")
        await browser.send("Runtime.enable")
        base = f"http://127.0.0.1:{server.port}/"
        p = Page(browser, base)
        checks = [
            ("the mirror holds the screen's text", check_mirror),
            ("the copy button copies the screen's text", lambda q: check_copy(q, base[:-1])),
            ("the notice blinks, both phases exact", check_blink),
            ("the screen is refitted and fills the room on request", check_sizing),
            ("the show says Ctrl-C and a bad delay keeps the default", check_show_and_delay),
            ("the sound's context comes back and mute is remembered", check_sound_settings),
            ("no file is missing and the page is installable", check_no_missing_files),
            ("the page opens offline after one visit and updates", lambda q: check_offline(q, site, browser)),
        ]
        for name, check in checks:
            t0 = time.monotonic()
            try:
                await check(p)
                print(f"ok    {name} ({time.monotonic() - t0:.1f} s)", flush=True)
            except Exception:
                failures.append(name)
                print(f"FAIL  {name}\n{traceback.format_exc()}", flush=True)
                try:
                    await p.recover()
                except Exception:
                    pass
        frames = await measure_first_frame(p, site, "precompressed")
        figures[f"first frame goal ({FIRST_FRAME_GOAL_S} s)"] = (
            "met" if max(frames) <= FIRST_FRAME_GOAL_S else "NOT met")
        # Beside it, the same files served plain, as before they were precompressed.
        with tempfile.TemporaryDirectory() as tmp:
            plain = os.path.join(tmp, "site")
            shutil.copytree(site, plain, ignore=shutil.ignore_patterns("*.gz", "*.br"))
            await measure_first_frame(p, plain, "served plain")
        await measure_cpu(p, site)
    finally:
        await browser.close()
        server.stop()
    # The offline visit in Firefox too (its driver speaks WebDriver BiDi).
    name = "firefox: the page opens offline after one visit and updates"
    firefox = bidi.Browser()
    t0 = time.monotonic()
    try:
        await firefox.start()
        await check_offline(Page(firefox, "http://127.0.0.1:1/"), site, firefox)
        print(f"ok    {name} ({time.monotonic() - t0:.1f} s)", flush=True)
    except Exception:
        failures.append(name)
        print(f"FAIL  {name}\n{traceback.format_exc()}", flush=True)
    finally:
        await firefox.close()
    return report(failures, figures, "site")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(asyncio.run(main(sys.argv[1])))
