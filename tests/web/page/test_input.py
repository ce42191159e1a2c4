#!/usr/bin/env python3
"""The web page's input in headless Chromium and Firefox: make test-web.

Usage: test_input.py SITE_FOLDER [BROWSER...]

BROWSER is chromium or firefox (both when none is named). With the page's
helpers (test_page.py), as a user does it: paste through the browser's own
keys into the editor (Ctrl-V stays the PC's), a megabyte's paste cut at its
limit and left at once by ESC, text from an input method (Chromium), the
focus's way from the screen to the panel and back, the browser's pointer
hidden over the screen only while the program reads the mouse, and a phone
in Chromium's device emulation: the screen fitted to a 390-pixel window, the
row of PC keys, a tap as the left button, a swipe as an arrow key.
"""
import asyncio
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_page as t  # noqa: E402

STATUS = "document.getElementById('status').textContent"
ACTIVE = "document.activeElement && document.activeElement.id"


async def centre_of(p, selector):
    return await p.b.eval("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                          " return {x: r.left + r.width / 2, y: r.top + r.height / 2}; })()"
                          % json.dumps(selector))


async def click(p, selector):
    """A click of the left button on the element, with the mouse."""
    at = await centre_of(p, selector)
    await p.b.mouse("mouseMoved", at["x"], at["y"])
    await p.b.mouse("mousePressed", at["x"], at["y"], button="left", buttons=1)
    await p.b.mouse("mouseReleased", at["x"], at["y"], button="left", buttons=0)


async def check_paste_ways(p):
    """Shift-Insert and Ctrl-Shift-V paste into the editor, Ctrl-V is the PC's key
    and pastes nothing, a key typed during a paste ends it; a megabyte's paste is cut at 4096 characters, as the
    status line says, and ESC typed right after it leaves the editor at once."""
    await p.open("?fast=1")
    await p.choose(3)
    await p.wait_text("Для редактирования текста")
    await p.wait_reading()
    await t.paste(p, "Щука")
    await p.wait_text("Щука", 10)
    await t.paste(p, " ёж", ("V", ("Control", "Shift")))
    await p.wait_text("Щука ёж", 10)
    if p.b.name == "chromium":
        # What an input method or a phone's keyboard commits comes as text, once.
        await p.b.send("Input.insertText", text="ок")
        await p.wait_text("Щука ёжок", 10)
        for part in ("п", "пр"):
            await p.b.send("Input.imeSetComposition", text=part, selectionStart=len(part),
                           selectionEnd=len(part))
        await p.b.send("Input.insertText", text="при")
        await p.wait_text("Щука ёжокпри", 10)
        assert "Щука ёжокприп" not in await p.text()
    await t.paste(p, "zzz", ("v", ("Control",)))
    await asyncio.sleep(0.5)
    assert "zzz" not in await p.text(), "Ctrl-V pasted"
    # A key typed while a paste is handed out ends it and comes next.
    await t.paste(p, "ю" * 200)
    await p.wait_text("юю", 5)
    await p.keys("x")
    await asyncio.sleep(1.0)
    line = next(r for r in (await p.text()).split("\n") if "ю" in r)
    assert "юx" in line and line.count("ю") < 100, line
    assert (await p.b.eval("vpTest.stats()"))["keysWaiting"] == 0
    big = 1 << 20
    await t.paste(p, "я" * big)
    await p.b.wait_for(f"{STATUS}.includes('обрезана')", 10, "the cut to be told")
    said = await p.b.eval(STATUS)
    assert said == f"Вставка обрезана, введено знаков: 4096 из {big}.", said
    await p.keys("Escape")
    await p.wait_menu(2)
    assert (await p.b.eval("vpTest.stats()"))["keysWaiting"] == 0


async def check_focus_way_out(p):
    """Tab and Shift-Tab stay on the screen (the PC's keys); Alt-P takes the focus to
    the panel, as the line under the status says while the screen has the focus;
    after a click on a radio button of the panel the arrows are the PC's again."""
    await p.open("?fast=1")
    await p.wait_menu()
    hint = "document.getElementById('focus-hint')"
    assert await p.b.eval(f"!{hint}.hidden && {hint}.textContent.includes('Alt-P')")
    for mods in ((), ("Shift",)):
        await p.b.key("Tab", mods)
        assert await p.b.eval(ACTIVE) == "screen-input", f"Tab {mods} left the screen"
    await p.b.key("p", ("Alt",))
    assert await p.b.eval("!!document.activeElement.closest('#panel')"), await p.b.eval(ACTIVE)
    assert await p.b.eval(f"{hint}.hidden")
    first = await p.b.eval("document.activeElement.outerHTML")
    await p.b.key("Tab")
    assert await p.b.eval("!!document.activeElement.closest('#panel')")
    assert await p.b.eval("document.activeElement.outerHTML") != first, "Tab did not move on"
    # Back through the panel's controls with Shift-Tab: the screen comes next.
    for _ in range(2):
        await p.b.key("Tab", ("Shift",))
    assert await p.b.eval(ACTIVE) == "screen-input"
    await p.b.key("p", ("Alt",))
    await click(p, 'input[name=printer][value="0"]')
    assert await p.b.eval(ACTIVE) == "screen-input"
    start = await p.highlighted()
    await p.keys("ArrowRight")
    await p.b.wait_for(p.highlight_js(start % 8 + 1), 5, "the menu to move")
    assert await p.b.eval("document.querySelector('input[name=printer]:checked').value") == "0"
    await p.keys("ArrowLeft")


async def cursor_over_screen(p):
    at = await centre_of(p, "#screen")
    await p.b.mouse("mouseMoved", at["x"], at["y"])
    await p.b.mouse("mouseMoved", at["x"] + 1, at["y"])
    return await p.b.eval("getComputedStyle(document.elementFromPoint(%d, %d)).cursor"
                          % (at["x"] + 1, at["y"]))


async def check_pointer_rule(p):
    """The browser's pointer is hidden over the screen while the program reads the
    mouse (the main menu), and shown while it plays a recording (it reads no mouse)
    and after the program ended."""
    await p.open("?fast=1")
    await p.wait_menu()
    assert await cursor_over_screen(p) == "none"
    await p.choose(t.EXIT_ITEM)
    await p.b.wait_for("vpTest.state().exitCode !== null", 30, "the program to end")
    assert await cursor_over_screen(p) != "none"
    await p.open("?mode=play")
    await p.b.wait_for("vpTest.screenText().includes('ВЫХОД')", 60, "the show's main menu")
    assert (await p.state())["running"]
    assert await cursor_over_screen(p) != "none"


async def touch(p, points, hold=0.0):
    """A touch along the points (CSS pixels): down at the first, up at the last
    (hold seconds later)."""
    x, y = points[0]
    await p.b.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
    await asyncio.sleep(hold)
    for x, y in points[1:]:
        await p.b.send("Input.dispatchTouchEvent", type="touchMove", touchPoints=[{"x": x, "y": y}])
    await p.b.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])


async def phone(p, ratio):
    await p.b.send("Emulation.setDeviceMetricsOverride", width=390, height=844,
                   deviceScaleFactor=ratio, mobile=True)
    await p.b.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    await p.open("?fast=1")


async def check_phone(p):
    """A 390-pixel phone: the screen fits the width (whole multiples sharp, smooth
    below), a row of PC keys is under it, a swipe right and the → key move the
    menu, a tap is the left button (Enter: the highlighted item opens) and a
    long press is not, F1-F10
    are behind one button and the keyboard button gives the screen the focus."""
    geometry = ("(() => { const c = document.getElementById('screen');"
                " return {width: c.getBoundingClientRect().width, smooth: c.classList.contains('smooth'),"
                " overflow: document.documentElement.scrollWidth > document.documentElement.clientWidth}; })()")
    try:
        # Pixel ratio 2: one whole multiple (720 device pixels) fits, sharp.
        await phone(p, 2)
        g = await p.b.eval(geometry)
        assert g == {"width": 360, "smooth": False, "overflow": False}, g
        # Pixel ratio 1: less than one fits; the width of the window, smooth.
        await phone(p, 1)
        g = await p.b.eval(geometry)
        assert g == {"width": 390 - 24, "smooth": True, "overflow": False}, g
        assert await p.b.eval("!!document.getElementById('key-row')")
        labels = await p.b.eval("[...document.querySelectorAll('#key-row button')]"
                                ".filter(b => b.offsetParent).map(b => b.textContent)")
        for label in ("Esc", "←", "↑", "↓", "→", "Enter", "Ins", "Del", "PgUp", "PgDn", "Tab",
                      "F1–F10", "⌨"):
            assert label in labels, f"{label} missing from the key row: {labels}"
        assert "F1" not in labels, "F1-F10 shown before their button is pressed"
        await p.wait_menu()
        await p.b.eval("document.activeElement.blur()")
        at = await centre_of(p, "#screen")
        await touch(p, [(at["x"] - 60, at["y"]), (at["x"], at["y"]), (at["x"] + 60, at["y"])])
        await p.b.wait_for(p.highlight_js(2), 5, "the swipe to move the menu")
        arrow = '#key-row button[title="Вправо"]'
        a = await centre_of(p, arrow)
        await touch(p, [(a["x"], a["y"])])
        await p.b.wait_for(p.highlight_js(3), 5, "the → key to move the menu")
        menu = await p.cells()
        # A long press is the browser's (its menu), not a click.
        await touch(p, [(at["x"], at["y"])], hold=0.8)
        await asyncio.sleep(0.5)
        assert await p.cells() == menu, "a long press clicked"
        await touch(p, [(at["x"], at["y"])])
        await p.b.wait_for(f"JSON.stringify(vpTest.cells()) !== {json.dumps(json.dumps(menu))}",
                           5, "the tap to open РЕДАКТОР")
        await p.wait_text("Для редактирования текста", 10)
        f = await centre_of(p, '#key-row button[aria-expanded]')
        await touch(p, [(f["x"], f["y"])])
        assert await p.b.eval("!document.getElementById('function-keys').hidden")
        assert await p.b.eval(ACTIVE) != "screen-input"
        k = await centre_of(p, '#key-row button[title="Клавиатура телефона"]')
        await touch(p, [(k["x"], k["y"])])
        assert await p.b.eval(ACTIVE) == "screen-input"
        esc = await centre_of(p, '#key-row button[title="Esc"]')
        await touch(p, [(esc["x"], esc["y"])])
        await p.wait_menu(10)
    finally:
        await p.b.send("Emulation.setTouchEmulationEnabled", enabled=False)
        await p.b.send("Emulation.clearDeviceMetricsOverride")


async def main(site, browsers):
    server, base = t.serve(site)
    failures = []
    try:
        for name in browsers:
            browser = await t.start(name)
            try:
                checks = [
                    ("paste by the browser's keys, cut and left by ESC", check_paste_ways),
                    ("the focus's way out of the screen and back", check_focus_way_out),
                    ("the pointer is hidden while the program reads the mouse", check_pointer_rule),
                ]
                if name == "chromium":  # its device emulation
                    checks.append(("a phone: fit, key row, tap, swipe", check_phone))
                failures += await t.run_checks(base, browser, checks)
            finally:
                await browser.close()
    finally:
        server.terminate()
        server.wait()
    return t.report(failures)


if __name__ == "__main__":
    if len(sys.argv) < 2 or not set(sys.argv[2:]) <= set(t.BROWSERS):
        sys.exit(__doc__)
    sys.exit(asyncio.run(main(sys.argv[1], sys.argv[2:] or list(t.BROWSERS))))
