"""A small client of WebDriver BiDi: starts headless Firefox, opens a session
over the protocol's WebSocket and drives its page, with the same calls as the
DevTools protocol's client beside it (cdp.py), so that the page's checks run
in either browser.

Only what the page's tests need: script evaluation, navigation, keys and
mouse actions as a user makes them (through the browser's own input, so that
its shortcuts and editing commands act as they do for a person), screenshots
and downloads into a folder.
"""
import asyncio
import base64
import itertools
import json
import os
import re
import shutil
import subprocess
import tempfile

import websockets

from cdp import Polling, drain, end_browser


class BidiError(RuntimeError):
    pass


# Preferences of the fresh profile: a quiet, reproducible run (nothing
# fetched, no first-run pages), device pixels equal to CSS pixels, sound
# allowed without a gesture, and downloads saved without a question (into
# the folder that set_download_dir names).
PREFS = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "extensions.update.enabled": False,
    "layout.css.devPixelsPerPx": "1.0",
    "media.autoplay.default": 0,
    "browser.download.folderList": 2,
    "browser.download.useDownloadDir": True,
    "browser.download.always_ask_before_handling_new_types": False,
    "browser.download.start_downloads_in_tmp_dir": False,
    "browser.download.panel.shown": True,
    "browser.download.alwaysOpenPanel": False,
}

# WebDriver's codes of the keys that have names.
KEYS = {"Enter": "\ue007", "Escape": "\ue00c", "Backspace": "\ue003", "Tab": "\ue004",
        "ArrowLeft": "\ue012", "ArrowUp": "\ue013", "ArrowRight": "\ue014", "ArrowDown": "\ue015",
        "PageUp": "\ue00e", "PageDown": "\ue00f", "Home": "\ue011", "End": "\ue010",
        "Insert": "\ue016", "Delete": "\ue017",
        "Shift": "\ue008", "Control": "\ue009", "Alt": "\ue00a", "Meta": "\ue03d",
        **{f"F{n}": chr(0xe031 + n - 1) for n in range(1, 13)}}

BUTTONS = {"left": 0, "middle": 1, "right": 2}


class Browser(Polling):
    """Headless Firefox with one page, driven through WebDriver BiDi."""

    name = "firefox"

    def __init__(self, width=1280, height=900):
        self.size = (width, height)
        self.proc = None
        self.profile = None
        self.ws = None
        self.ids = itertools.count(1)
        self.pending = {}
        self.events = []
        self.reader = None
        self.context = None
        self.buttons = 0

    async def start(self):
        exe = shutil.which("firefox-esr") or shutil.which("firefox")
        if exe is None:
            raise BidiError("firefox-esr is not installed")
        self.profile = tempfile.mkdtemp(prefix="vp-firefox-")
        self._write_prefs()
        # Firefox wants a home of its own to write to (as root under CI too).
        env = dict(os.environ, HOME=self.profile, MOZ_CRASHREPORTER_DISABLE="1")
        args = [exe, "--headless", "--no-remote", "--profile", self.profile,
                "--remote-debugging-port=0", f"--window-size={self.size[0]},{self.size[1]}",
                "about:blank"]
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True, env=env)
        url = await asyncio.get_running_loop().run_in_executor(None, self._read_url)
        self.ws = await websockets.connect(url + "/session", max_size=1 << 26)
        self.reader = asyncio.create_task(self._read())
        await self.send("session.new", capabilities={"alwaysMatch": {"acceptInsecureCerts": True}})
        # A tab opened in the foreground has the focus (the window Firefox
        # started with has none when headless), so that the page's focus and
        # blur events come as a user's window has them.
        tree = await self.send("browsingContext.getTree", maxDepth=0)
        first = tree["contexts"][0]["context"]
        self.context = (await self.send("browsingContext.create", type="tab",
                                        background=False))["context"]
        await self.send("browsingContext.close", context=first)
        await self.send("browsingContext.setViewport", context=self.context,
                        viewport={"width": self.size[0], "height": self.size[1]},
                        devicePixelRatio=1)

    def _write_prefs(self):
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for k, v in PREFS.items():
                f.write(f"user_pref({json.dumps(k)}, {json.dumps(v)});\n")

    def _read_url(self):
        for line in self.proc.stderr:
            m = re.search(r"WebDriver BiDi listening on (ws://[\d.:]+)", line)
            if m:
                drain(self.proc.stderr)
                return m.group(1)
        raise BidiError("firefox ended before it listened for WebDriver BiDi")

    async def _read(self):
        async for message in self.ws:
            msg = json.loads(message)
            if msg.get("type") in ("success", "error") and "id" in msg:
                fut = self.pending.pop(msg["id"], None)
                if fut and not fut.done():
                    fut.set_result(msg)
            else:
                self.events.append(msg)

    async def send(self, method, **params):
        i = next(self.ids)
        fut = asyncio.get_running_loop().create_future()
        self.pending[i] = fut
        await self.ws.send(json.dumps({"id": i, "method": method, "params": params}))
        msg = await asyncio.wait_for(fut, 60)
        if msg["type"] == "error":
            raise BidiError(f"{method}: {msg.get('error')}: {msg.get('message')}")
        return msg.get("result", {})

    async def eval(self, expression):
        # The value of the expression (or of the last statement of several,
        # as the DevTools protocol gives it), back as JSON.
        wrapped = ("(async () => { const v = await (0, eval)(%s);"
                   " return v === undefined ? 'undefined' : JSON.stringify(v); })()"
                   % json.dumps(expression))
        r = await self.send("script.evaluate", expression=wrapped, awaitPromise=True,
                            target={"context": self.context}, resultOwnership="none",
                            userActivation=True)
        if r.get("type") == "exception":
            details = r.get("exceptionDetails", {})
            raise BidiError(f"{expression}: {details.get('text')}")
        text = r["result"].get("value")
        return None if text == "undefined" else json.loads(text)

    async def navigate(self, url):
        await self.send("browsingContext.navigate", context=self.context, url=url, wait="complete")

    async def set_download_dir(self, path):
        """Downloads go into path from now on."""
        await self.send("browser.setDownloadBehavior",
                        downloadBehavior={"type": "allowed", "destinationFolder": path})

    # ---- a user's actions

    async def key(self, key, modifiers=()):
        """Presses and releases one key (a name of KEYS or one character),
        with the modifiers named held ("Shift", "Control", "Alt", "Meta")."""
        value = KEYS.get(key, key)
        acts = [{"type": "keyDown", "value": KEYS[m]} for m in modifiers]
        acts += [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]
        acts += [{"type": "keyUp", "value": KEYS[m]} for m in reversed(modifiers)]
        await self.send("input.performActions", context=self.context,
                        actions=[{"type": "key", "id": "keyboard", "actions": acts}])

    async def mouse(self, kind, x, y, button="none", buttons=0):
        """The DevTools protocol's mouse events: mouseMoved, mousePressed, mouseReleased."""
        acts = [{"type": "pointerMove", "x": int(x), "y": int(y), "duration": 0}]
        if kind == "mousePressed":
            acts.append({"type": "pointerDown", "button": BUTTONS[button]})
        elif kind == "mouseReleased":
            acts.append({"type": "pointerUp", "button": BUTTONS[button]})
        await self.send("input.performActions", context=self.context, actions=[
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
             "actions": acts}])

    async def screenshot(self, clip):
        r = await self.send("browsingContext.captureScreenshot", context=self.context,
                            clip={"type": "box", "x": clip["x"], "y": clip["y"],
                                  "width": clip["width"], "height": clip["height"]})
        return base64.b64decode(r["data"])

    async def close(self):
        if self.ws:
            try:
                await asyncio.wait_for(self.send("browser.close"), 5)
            except Exception:
                pass
            await self.ws.close()
        if self.reader:
            self.reader.cancel()
        end_browser(self.proc, self.profile)
