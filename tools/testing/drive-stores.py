#!/usr/bin/python3
"""The stores of the real app at their sizes and on their roads, in a real window under Xvfb.

Starts the demo service and the built app (build/App/tamsor-ai) in a private session bus with
its own unlocked keyring: the first launch signs in by the demo's e-mail code, and every later
launch (of any scratch home) starts signed in. Each drive writes a scratch home, starts the app,
waits for facts (the window, the composer taking the keys: TAMSOR_FOCUS_LOG; the demo's log and
its record of requests; the files), quits with Ctrl+Q and reads the files. Drives:
  figures   time from launch to the home screen and resident memory there (once the app has gone
            quiet), for an empty library, an index of 100 MiB of ordinary creations, a pages
            store of 2,000 pages and settings of 9 MiB; every item listed (the store's count)
  longtext  a brief of 3,000,000 characters pasted and sent, answered with 3,000,000 characters:
            kept, relaunched, pushed, pulled on a second device: byte-identical everywhere
  refused   a creation the service refuses (403) with its media, past 24 MB of older ones: still
            there with its media after ten launches, each asking one question
  fulldisk  a damaged index on a full tmpfs (bytes and inodes; a namespace of the drive's own):
            the file byte-identical after a launch and one question, the notice saying no copy
            could be kept (screenshot)
  pending   40 runs left with briefs of 1,000,000 characters: all 40 resumed and kept whole
  tools/testing/drive-stores.py [--build build] [--out dir] [drive ...]
"""
import argparse
import importlib.util
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import uuid

HERE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
spec = importlib.util.spec_from_file_location("longanswer", os.path.join(HERE, "tools/testing/drive-longanswer.py"))
la = importlib.util.module_from_spec(spec)
spec.loader.exec_module(la)
wait_for, Failed, Process, settled, rss_mb = la.wait_for, la.Failed, la.Process, la.settled, la.rss_mb

EMAIL = "keep@example.com"
EPOCH_2001 = 978307200.0


def now_2001():
    return time.time() - EPOCH_2001


def compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"), sort_keys=True)


def creation(i, text_size, date, file=None, title=None):
    ident = str(uuid.UUID(int=(0x10000000 + i) << 96 | 0x495A93FC0C247A3E6E5F)).upper()
    c = {"id": ident, "thread": ident, "title": title or "Creation %d" % i, "brief": "Question %d" % i,
         "kind": "general", "text": ("Answer %d. " % i) + "w" * text_size, "model": "Claude", "provider": "anthropic",
         "date": date, "checks": [{"ok": True, "text": "fine"}]}
    if file:
        c["file"] = file
        c["mediaKind"] = "image"
    return c


def settings(home, service, extra=None):
    values = {"lang": "en", "apiBase": service.base, "setupDone": True, "mine.owner": EMAIL,
              "mine.firstUpload": True, "mine.pulledWhole": True}
    values.update(extra or {})
    os.makedirs(os.path.join(home, "config/tamsor"), exist_ok=True)
    with open(os.path.join(home, "config/tamsor/tamsor-ai.json"), "w") as f:
        json.dump(values, f, indent=4)


def data_dir(home):
    path = os.path.join(home, "data/tamsor/tamsor-ai")
    os.makedirs(path, exist_ok=True)
    return path


class App(la.App):
    """The app on a scratch home, in the drive's session bus (the keyring's token is shared)."""

    def __init__(self, build, home, label, wrap=()):
        for d in ("config/tamsor", "data", "cache", "runtime"):
            os.makedirs(os.path.join(home, d), exist_ok=True)
        os.chmod(os.path.join(home, "runtime"), 0o700)
        env = dict(os.environ, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
                   XDG_CACHE_HOME=home + "/cache", XDG_RUNTIME_DIR=home + "/runtime",
                   QT_QPA_PLATFORM="xcb", TAMSOR_FOCUS_LOG="1")
        env.pop("QT_QUICK_BACKEND", None)
        program = os.path.join(build, "App/tamsor-ai")
        self.started = time.monotonic()
        self.proc = Process(list(wrap) + [program], os.path.join(home, label + ".log"), env)
        self.window = wait_for("the window", self.find_window, 600, 0.1)
        self.pid = self.proc.p.pid if not wrap else wait_for("the app's process", lambda: self.app_pid(program), 60)
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window],
                                  capture_output=True, text=True, check=True).stdout
        g = dict(line.split("=") for line in geometry.split())
        self.x, self.y, self.w, self.h = int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])
        subprocess.run(["xdotool", "mousemove", str(self.x + 12), str(self.y + self.h - 12)], check=True)

    def home(self, bound=120):
        """Seconds from launch to the composer taking the keys."""
        wait_for("the home screen", lambda: self.focus() == "composerField", bound, 0.02)
        return time.monotonic() - self.started

    def quit(self):
        self.keys("ctrl+q")
        wait_for("the app to end", lambda: not self.proc.alive(), 120)
        self.proc.end()


def ask(app, service, text):
    """Asks one question at home and waits until the answer was kept (the runner refreshes the
    account after keeping it)."""
    mark = service.lines()
    app.type(text)
    app.keys("Return")
    wait_for("the answer to be kept", lambda: service.said(r"^Account of %s sent$" % re.escape(EMAIL), mark), 180, 0.1)


def read_index(home):
    with open(os.path.join(data_dir(home), "index.json"), encoding="utf-8") as f:
        return json.load(f)


def sign_in_once(args, scratch, service):
    home = os.path.join(scratch, "signin")
    settings(home, service)
    app = App(args.build, home, "signin")
    la.sign_in(app, service, EMAIL)
    wait_for("the composer", lambda: app.focus() == "composerField", 60)
    app.quit()


def drive_figures(args, scratch, service):
    print("== figures: time to home, memory at home", flush=True)
    shapes = {"empty": None, "index-100mib": "index", "pages-2000": "pages", "settings-9mib": "settings"}
    figures = {}
    for round_ in range(args.rounds):
        for name, kind in shapes.items():
            home = os.path.join(scratch, "fig-%s-%d" % (name, round_))
            extra = {}
            count = 0
            if kind == "settings":
                extra["aaa.cache"] = "c" * (9 * 1024 * 1024)
            settings(home, service, extra)
            data = data_dir(home)
            if kind == "index":
                items, size, i = [], 1, 0
                base = now_2001() - 10_000_000
                while size < 100 * 1024 * 1024:
                    c = creation(i, 10_000, base - i)
                    size += len(compact(c).encode()) + 1
                    items.append(c)
                    i += 1
                with open(os.path.join(data, "index.json"), "w", encoding="utf-8") as f:
                    f.write("[" + ",".join(compact(c) for c in items) + "]")
                count = len(items)
            elif kind == "pages":
                import base64
                versions = base64.b64encode(compact([{"title": "T", "summary": "S", "steer": "", "blocks": [
                    {"type": "text", "text": "p" * 36_000}]}]).encode()).decode()
                pages = []
                for i in range(2000):
                    ident = str(uuid.UUID(int=(0x20000000 + i) << 96 | 0x495A93FC0C247A3E6E5F)).upper()
                    pages.append('{"id":"%s","studio":"essay","text":"page %d","title":"Page %d","date":%r,"versions":"%s"}'
                                 % (ident, i, i, now_2001() - i, versions))
                with open(os.path.join(data, "pages.json"), "w") as f:
                    f.write("[" + ",".join(pages) + "]")
                count = 2000
            app = App(args.build, home, "app")
            took = app.home()
            settled(app.pid, "at home", quiet=2.0)
            rss = rss_mb(app.pid)
            app.snap(args.out, "figures-%s" % name)
            # The Mine tab lists what is kept.
            app.click(0.87, 0.955)
            wait_for("the Mine tab", lambda: "screen Tabs" in app.proc.text() or app.focus() != "composerField", 30, 0.1)
            settled(app.pid, "on the Mine tab", quiet=2.0)
            rss_mine = rss_mb(app.pid)
            app.snap(args.out, "figures-%s-mine" % name)
            app.quit()
            kept = None
            if kind == "index":
                kept = len(read_index(home))
            elif kind == "pages":
                with open(os.path.join(data, "pages.json")) as f:
                    kept = len(json.load(f))
            with open(os.path.join(home, "config/tamsor/tamsor-ai.json")) as f:
                members = len(json.load(f))
            figures.setdefault(name, []).append((took, rss))
            print("%-14s home %.2f s  rss %.0f MB (Mine tab %.0f MB)  items %s/%s  settings members %d" % (
                name, took, rss, rss_mine, kept, count or "-", members), flush=True)
    base = min(r for _, r in figures["empty"])
    for name, runs in figures.items():
        print("%-14s best home %.2f s, rss %.0f MB (+%.0f over empty)" % (
            name, min(t for t, _ in runs), min(r for _, r in runs), min(r for _, r in runs) - base), flush=True)


def drive_longtext(args, scratch, service):
    print("== longtext: 3,000,000 characters asked and answered, two devices", flush=True)
    la.need("xclip", "xclip")
    brief = "Write it all out, word for word: "
    unit = "the harbour at dawn, «الميناء عند الفجر» 😀 "
    while len(brief) < 3_000_000:
        brief += unit
    brief = brief[:3_000_000]
    answer = ("Sentence %d of the long answer. " * 1)
    text = "".join(answer % n for n in range(120_000))[:3_000_000]
    chunk = 60_000
    events = [{"event": "route", "data": {"kind": "general", "model": "claude-sonnet-5-5", "name": "Claude Sonnet 5.5",
                                          "provider": "anthropic", "points": 4}}]
    events += [{"event": "text", "data": {"t": text[i:i + chunk]}} for i in range(0, len(text), chunk)]
    events += [{"event": "answered", "data": {}}, {"event": "done", "data": {"points": 4, "left": 476}}]
    service.control("rules", {"rules": [{"path": "api/ai", "query": {"action": "run"}, "times": 1, "log": True,
                                         "events": events}]})
    home_a = os.path.join(scratch, "device-a")
    settings(home_a, service)
    app = App(args.build, home_a, "first")
    app.home()
    paste = os.path.join(scratch, "brief.txt")
    with open(paste, "w", encoding="utf-8") as f:
        f.write(brief)
    clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", paste], start_new_session=True)
    wait_for("xclip to own the clipboard", lambda: subprocess.run(
        ["xclip", "-selection", "clipboard", "-o"], capture_output=True, text=True).stdout.startswith(brief[:64]), 30, 0.2)
    app.keys("ctrl+v")
    settled(app.pid, "after the paste", bound=600)
    clip.terminate()
    asked = len(service.requests())
    mark = service.lines()
    app.keys("Return")
    run = wait_for("the run request", lambda: next((r for r in service.requests()[asked:]
                                                    if "action=run" in r["path"]), None), 300)
    sent = json.loads(run["body"])
    print("run request: brief whole:", sent.get("brief") == brief, flush=True)
    wait_for("the answer kept", lambda: service.said(r"^Account of %s sent$" % re.escape(EMAIL), mark), 600, 0.2)
    put = wait_for("the push of the creation", lambda: next((r for r in service.requests()[asked:]
                                                            if "action=mine_put" in r["path"]), None), 300)
    pushed = json.loads(put["body"])["data"]
    app.snap(args.out, "longtext-answered")
    app.quit()
    first = read_index(home_a)[0]
    app = App(args.build, home_a, "second")
    app.home()
    settled(app.pid, "at home after the relaunch")
    app.quit()
    again = read_index(home_a)[0]
    home_b = os.path.join(scratch, "device-b")
    settings(home_b, service, {"mine.pulledWhole": False})
    app = App(args.build, home_b, "other")
    app.home()
    wait_for("the pull on the other device", lambda: os.path.exists(os.path.join(data_dir(home_b), "index.json"))
             and len(read_index(home_b)) >= 1, 300, 0.5)
    settled(app.pid, "after the pull")
    app.snap(args.out, "longtext-other-device")
    app.quit()
    other = read_index(home_b)[0]
    for where, c in (("kept", first), ("relaunched", again), ("pushed", pushed), ("other device", other)):
        print("%-13s brief whole: %s  text whole: %s" % (where, c.get("brief") == brief, c.get("text") == text), flush=True)


def drive_refused(args, scratch, service):
    print("== refused: a 403-refused creation past 24 MB of older ones, ten launches", flush=True)
    home = os.path.join(scratch, "refused")
    data = data_dir(home)
    refused_id = str(uuid.UUID(int=0xF0000000 << 96 | 0x495A93FC0C247A3E6E5F)).upper()
    refused = creation(0, 1000, now_2001() - 100_000_000, file=refused_id + ".png", title="Refused")
    refused["id"] = refused["thread"] = refused_id
    with open(os.path.join(data, refused_id + ".png"), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + b"\x00" * 64)
    items, size, i = [], 0, 1
    while size < 26 * 1024 * 1024:
        c = creation(i, 10_000, now_2001() - 1000 - i)
        size += len(compact(c).encode()) + 1
        items.append(c)
        i += 1
    items.append(refused)
    with open(os.path.join(data, "index.json"), "w", encoding="utf-8") as f:
        f.write("[" + ",".join(compact(c) for c in items) + "]")
    settings(home, service, {"mine.pending": [refused_id.lower()]})
    service.control("rules", {"rules": [{"path": "api/ai", "query": {"action": "mine_put"}, "status": 403,
                                         "json": {"error": "Not here."}}]})
    for launch in range(10):
        asked = len(service.requests())
        app = App(args.build, home, "launch-%d" % launch)
        app.home()
        if launch == 0:
            wait_for("the refused push", lambda: next((r for r in service.requests()[asked:]
                                                       if "action=mine_put" in r["path"]), None), 300)
        ask(app, service, "Question number %d" % launch)
        app.quit()
        index = read_index(home)
        print("launch %d: %d creations, refused there: %s, its media there: %s" % (
            launch + 1, len(index), any(c["id"] == refused_id for c in index),
            os.path.exists(os.path.join(data, refused_id + ".png"))), flush=True)
    service.control("rules", {"rules": [], "replace": True})


PREPARE = r'''
import os, sys
root, damaged = sys.argv[1], sys.argv[2]
data = os.path.join(root, "tamsor/tamsor-ai")
os.makedirs(data, exist_ok=True)
with open(damaged, "rb") as f:
    body = f.read()
with open(os.path.join(data, "index.json"), "wb") as f:
    f.write(body)
try:
    with open(os.path.join(root, "fill-bytes"), "wb") as f:
        while True:
            f.write(b"f" * 4096)
            f.flush()
except OSError:
    pass
n = 0
try:
    while True:
        open(os.path.join(root, "fill-%d" % n), "wb").close()
        n += 1
except OSError:
    pass
'''


def drive_fulldisk(args, scratch, service):
    for lang in ("en", "ar"):
        fulldisk(args, scratch, service, lang)


def fulldisk(args, scratch, service, lang):
    print("== fulldisk (%s): a damaged index on a full tmpfs" % lang, flush=True)
    home = os.path.join(scratch, "fulldisk-" + lang)
    settings(home, service, {"lang": lang})
    mount = os.path.join(home, "data")
    os.makedirs(mount, exist_ok=True)
    items = [creation(i, 2000, now_2001() - i) for i in range(400)]
    body = ("[" + ",".join(compact(c) for c in items[:200]) + ",\x01 damaged," + ",".join(compact(c) for c in items[200:]) + "]").encode()
    damaged = os.path.join(scratch, "damaged-index.json")
    with open(damaged, "wb") as f:
        f.write(body)
    prepare = os.path.join(scratch, "prepare.py")
    with open(prepare, "w") as f:
        f.write(PREPARE)
    program = os.path.join(args.build, "App/tamsor-ai")
    # The app in a namespace where the data folder is a small tmpfs, filled before it starts.
    # (The X server shares no memory with a client in another user namespace: the window is
    # drawn over the socket alone.)
    wrap = ["env", "QT_X11_NO_MITSHM=1", "unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
            'mount -t tmpfs -o size=%dk,nr_inodes=64 tmpfs "$1" && %s "$2" "$1" "$3" && exec "$4"'
            % (len(body) // 1024 + 64, sys.executable), "sh", mount, prepare, damaged]
    app = App(args.build, home, "app", wrap=wrap + [])
    # The notice: a dark band across a window drawn light (at the top, or below the title it
    # would cover). It shows for a few seconds as the home screen comes, so it is looked for
    # from the moment the window maps, beside the wait for the home screen.
    def dark_band():
        grey = subprocess.run(["import", "-window", app.window, "-crop", "%dx%d+20+0" % (app.w - 40, app.h),
                               "-colorspace", "gray", "-depth", "8", "gray:-"], capture_output=True).stdout
        width = app.w - 40
        # Not drawn yet: a black window.
        if len(grey) < width * app.h or sum(grey) / (255 * len(grey)) < 0.6:
            return False
        run = 0
        for y in range(app.h):
            row = grey[y * width:(y + 1) * width]
            run = run + 1 if sum(row) / (255 * width) < 0.4 else 0
            if run >= 24:
                return True
        return False
    noticed = threading.Event()
    def look_for_notice():
        try:
            wait_for("the notice on screen", dark_band, 60, 0.05)
            app.snap(args.out, "fulldisk-notice-" + lang)
            noticed.set()
        except Failed:
            pass
    looking = threading.Thread(target=look_for_notice)
    looking.start()
    app.home()
    looking.join()
    if not noticed.is_set():
        raise Failed("the notice never showed")
    app.snap(args.out, "fulldisk-home-" + lang)
    # The index as the app sees it, from inside its namespace.
    inside = ["nsenter", "-t", str(app.pid), "-U", "-m", "--preserve-credentials"]
    ask(app, service, "One question on a full disk")
    app.snap(args.out, "fulldisk-answered-" + lang)
    look = ("import os, sys; folder, damaged = sys.argv[1], sys.argv[2]; "
            "print(open(os.path.join(folder, 'index.json'), 'rb').read() == open(damaged, 'rb').read(), "
            "sum(1 for n in os.listdir(folder) if '.bad-' in n))")
    looked = subprocess.run(inside + [sys.executable, "-c", look, os.path.join(mount, "tamsor/tamsor-ai"), damaged],
                            capture_output=True, text=True)
    seen = looked.stdout.split()
    if not seen:
        print(looked.stderr, flush=True)
        print(app.proc.text()[-3000:], flush=True)
    print("index byte-identical after the question: %s; copies aside: %s" % tuple(seen or ["?", "?"]), flush=True)
    app.quit()


def drive_pending(args, scratch, service):
    print("== pending: 40 runs of 1,000,000-character briefs resumed", flush=True)
    home = os.path.join(scratch, "pending")
    data = data_dir(home)
    settings(home, service)
    records, briefs = [], {}
    for i in range(40):
        ident = str(uuid.UUID(int=(0x30000000 + i) << 96 | 0x495A93FC0C247A3E6E5F)).upper()
        unit = "كلمة طويلة " if i % 3 == 0 else "a long word "
        brief = ("%d: " % i + unit * (1_000_000 // len(unit) + 1))[:1_000_000]
        briefs[ident] = brief
        records.append({"id": ident, "kind": "run", "text": brief, "title": "Run %d" % i, "studio": "",
                        "thread": ident, "date": now_2001() - 60 - i})
    with open(os.path.join(data, "pending.json"), "w", encoding="utf-8") as f:
        f.write(json.dumps(records, ensure_ascii=False, separators=(",", ":")))
    events = [{"event": "text", "data": {"t": "Picked up again."}}, {"event": "done", "data": {"points": 1, "left": 400}}]
    service.control("rules", {"rules": [{"path": "api/ai", "query": {"action": "job_events"},
                                         "json": {"events": events, "done": True}}], "replace": True})
    asked = len(service.requests())
    app = App(args.build, home, "app")
    app.home()

    def kept():
        try:
            index = read_index(home)
        except (OSError, ValueError):
            return None
        # (The account's synced library may come in too: the forty are what is waited for.)
        return index if set(briefs) <= {c["id"] for c in index} else None
    index = wait_for("forty creations", kept, 600, 0.5)
    followed = {r["path"].split("id=")[1].split("&")[0].upper() for r in service.requests()[asked:]
                if "action=job_events" in r["path"] and "id=" in r["path"]}
    settled(app.pid, "after the resumes")
    app.snap(args.out, "pending-resumed")
    app.quit()
    whole = sum(1 for c in index if briefs.get(c["id"]) == c["brief"])
    for c in index:
        if c["id"] in briefs and briefs[c["id"]] != c["brief"]:
            expected = briefs.get(c["id"], "")
            at = next((k for k in range(min(len(expected), len(c["brief"]))) if expected[k] != c["brief"][k]), None)
            print("  %s: brief of %d characters, %d expected, first difference at %s" % (
                c["id"], len(c["brief"]), len(expected), at), flush=True)
    with open(os.path.join(data, "pending.json")) as f:
        left = json.load(f)
    print("followed %d of 40 logs; %d creations with their brief whole; %d left pending" % (
        len(followed & set(briefs)), whole, len(left)), flush=True)
    service.control("rules", {"rules": [], "replace": True})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(HERE, "build"))
    parser.add_argument("--out", default="/tmp/tamsor-stores")
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("drives", nargs="*", default=["figures", "longtext", "refused", "fulldisk", "pending"])
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    for program, package in (("Xvfb", "xvfb"), ("xdotool", "xdotool"), ("import", "imagemagick"),
                             ("dbus-run-session", "dbus"), ("gnome-keyring-daemon", "gnome-keyring"),
                             ("unshare", "util-linux"), ("nsenter", "util-linux")):
        la.need(program, package)
    if not os.environ.get("DISPLAY"):
        os.execvp(os.path.join(HERE, "tools/testing/xvfb.sh"),
                  [os.path.join(HERE, "tools/testing/xvfb.sh"), "1400x1000x24", sys.executable] + sys.argv)
    if not os.environ.get("TAMSOR_DRIVE_BUS"):
        # A private session bus with an unlocked keyring of its own, in a scratch home.
        keyring_home = tempfile.mkdtemp()
        env = dict(os.environ, TAMSOR_DRIVE_BUS="1", HOME=keyring_home, XDG_DATA_HOME=keyring_home + "/data",
                   XDG_RUNTIME_DIR=keyring_home)
        os.chmod(keyring_home, 0o700)
        status = subprocess.run(["dbus-run-session", "--", "sh", "-c",
                                 'echo -n tamsor-drive | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1;'
                                 ' exec "$@"', "sh", sys.executable] + sys.argv, env=env).returncode
        shutil.rmtree(keyring_home, ignore_errors=True)
        sys.exit(status)
    os.makedirs(args.out, exist_ok=True)
    scratch = tempfile.mkdtemp()
    service = la.Service(scratch)
    try:
        print("load:", open("/proc/loadavg").read().strip(), flush=True)
        sign_in_once(args, scratch, service)
        for name in args.drives:
            globals()["drive_" + name](args, scratch, service)
        print("load:", open("/proc/loadavg").read().strip(), flush=True)
    finally:
        service.proc.end()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
