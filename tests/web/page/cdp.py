"""A small client of the Chrome DevTools protocol: starts headless Chromium,
attaches to its page and sends commands over the protocol's WebSocket.

Only what the page's tests need: commands with their replies, page events
kept for the caller, keys and mouse actions as a user makes them, and
screenshots.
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
import threading
import urllib.request

import websockets


class CdpError(RuntimeError):
    pass


# The browser's own flags for a quiet, reproducible run: nothing fetched from
# the network, a fresh profile, device pixels equal to CSS pixels.
CHROMIUM_FLAGS = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--force-device-scale-factor=1", "--autoplay-policy=no-user-gesture-required",
    "--remote-debugging-port=0", "--window-size=1280,900",
]


class Polling:
    """What both browser drivers do the same way on top of their eval()."""

    async def wait_for(self, expression, timeout, what=None, interval=0.05):
        """Polls a JavaScript expression until it is true; returns its value."""
        loop = asyncio.get_running_loop()
        deadline = loop.time() + timeout
        while True:
            value = await self.eval(expression)
            if value:
                return value
            if loop.time() > deadline:
                raise AssertionError(f"timed out after {timeout} s waiting for {what or expression}")
            await asyncio.sleep(interval)


class Browser(Polling):
    """Headless Chromium with one page, driven through the protocol."""

    name = "chromium"

    def __init__(self):
        self.proc = None
        self.profile = None
        self.ws = None
        self.ids = itertools.count(1)
        self.pending = {}
        self.events = []
        self.reader = None

    async def start(self):
        exe = shutil.which("chromium") or shutil.which("chromium-browser")
        if exe is None:
            raise CdpError("chromium is not installed")
        self.profile = tempfile.mkdtemp(prefix="vp-chromium-")
        args = [exe, *CHROMIUM_FLAGS, "--user-data-dir=" + self.profile, "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium refuses to run as root with its sandbox
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True)
        port = await asyncio.get_running_loop().run_in_executor(None, self._read_port)
        self.port = port  # the browser's own endpoint (/json/version) is on it too
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=10) as r:
            targets = json.load(r)
        page = next(t for t in targets if t.get("type") == "page")
        self.ws = await websockets.connect(page["webSocketDebuggerUrl"], max_size=1 << 26)
        self.reader = asyncio.create_task(self._read())
        # The page has the focus as in a user's window (a headless one has none).
        await self.send("Emulation.setFocusEmulationEnabled", enabled=True)

    def _read_port(self):
        for line in self.proc.stderr:
            m = re.search(r"DevTools listening on ws://127\.0\.0\.1:(\d+)/", line)
            if m:
                # Keep draining standard error so that the browser never blocks on it.
                drain(self.proc.stderr)
                return int(m.group(1))
        raise CdpError("chromium ended before it listened for the DevTools protocol")

    async def _read(self):
        async for message in self.ws:
            msg = json.loads(message)
            if "id" in msg:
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
        if "error" in msg:
            raise CdpError(f"{method}: {msg['error']}")
        return msg.get("result", {})

    async def eval(self, expression):
        r = await self.send("Runtime.evaluate", expression=expression, returnByValue=True,
                            awaitPromise=True)
        if "exceptionDetails" in r:
            raise CdpError(f"{expression}: {r['exceptionDetails']}")
        return r["result"].get("value")

    async def navigate(self, url):
        await self.send("Page.navigate", url=url)

    async def set_download_dir(self, path):
        """Downloads go into path from now on."""
        await self.send("Browser.setDownloadBehavior", behavior="allow", downloadPath=path)

    # ---- a user's actions

    SPECIAL = {"Enter": 13, "Escape": 27, "Backspace": 8, "Tab": 9, "ArrowLeft": 37,
               "ArrowUp": 38, "ArrowRight": 39, "ArrowDown": 40, "PageUp": 33, "PageDown": 34,
               "Home": 36, "End": 35, "Insert": 45, "Delete": 46}

    MODIFIERS = {"Alt": 1, "Control": 2, "Meta": 4, "Shift": 8}

    async def key(self, key, modifiers=()):
        """Presses and releases one key (a name from SPECIAL or one character),
        with the modifiers named held ("Shift", "Control", "Alt", "Meta"). A
        letter with Control, Alt or Meta is sent as the key alone, as a
        keyboard sends it, so that the browser's shortcuts and editing
        commands act on it."""
        mask = sum(self.MODIFIERS[m] for m in modifiers)
        if key not in self.SPECIAL and mask & 7:
            letter = key.lower()
            down = dict(type="rawKeyDown", key=letter, code="Key" + letter.upper(),
                        windowsVirtualKeyCode=ord(letter.upper()), modifiers=mask)
            await self.send("Input.dispatchKeyEvent", **down)
            await self.send("Input.dispatchKeyEvent", **{**down, "type": "keyUp"})
            return
        if key in self.SPECIAL:
            down = dict(type="rawKeyDown", key=key, code=key,
                        windowsVirtualKeyCode=self.SPECIAL[key])
            if key == "Enter":
                down["text"] = "\r"
                down["type"] = "keyDown"
        else:
            code = "Key" + key.upper() if key.isascii() and key.isalpha() else ""
            if key.isascii() and key.isdigit():
                code = "Digit" + key
            vk = ord(key.upper()) if key.isascii() and key.isalnum() else 0
            down = dict(type="keyDown", key=key, code=code, text=key, windowsVirtualKeyCode=vk)
        if mask:
            down["modifiers"] = mask
        await self.send("Input.dispatchKeyEvent", **down)
        up = {k: v for k, v in down.items() if k != "text"}
        up["type"] = "keyUp"
        await self.send("Input.dispatchKeyEvent", **up)

    async def mouse(self, kind, x, y, button="none", buttons=0):
        await self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button,
                        buttons=buttons, clickCount=1 if kind != "mouseMoved" else 0)

    async def screenshot(self, clip):
        r = await self.send("Page.captureScreenshot", format="png", clip={**clip, "scale": 1},
                            captureBeyondViewport=False)
        return base64.b64decode(r["data"])

    async def close(self):
        if self.ws:
            await self.ws.close()
        if self.reader:
            self.reader.cancel()
        end_browser(self.proc, self.profile)


def end_browser(proc, profile):
    """Ends a browser's process (killed when it does not end within 10 s)
    and removes its profile folder."""
    if proc and proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    if profile:
        shutil.rmtree(profile, ignore_errors=True)


def drain(stream):
    """Keeps reading a stream so that the browser never blocks on it."""
    def run():
        for _ in stream:
            pass

    threading.Thread(target=run, daemon=True).start()
