#!/usr/bin/python3
"""A long answer in the real app, measured: memory, CPU, frame gaps and the stream's pace.

Starts the demo service and the built app (build/App/tamsor-ai) in a real window under Xvfb,
signs in by the demo's e-mail code, asks for an answer that the service streams as a long
Markdown text of mixed blocks (paragraphs, lists, tables, code) at a steady pace, goes home
and then pastes a long text into the composer. Reports, per renderer (the default one, and the
software one with QT_QUICK_BACKEND=software):
  rss_home       resident memory at home, before the request (MB)
  rss_end        the same at the end of the stream, and what the stream added (MB)
  rss_home5      the same 5 s after going home, and what stays of the answer (MB)
  cpu_s_per_kb   the app's CPU time (all threads) per KB streamed
  pace           how long the app took to take the whole stream against the time the service
                 spends sending it (1.00: it kept up)
  gap_ms         the longest time between two frames while the answer streamed (the live dot
                 keeps the window drawing)
  paste_mb       what a paste of the long text into the composer added (MB)
Every step waits for a fact: the window mapped, the keyboard in the field that should take the
keys (TAMSOR_FOCUS_LOG), the demo's log, the service's record of the requests, the app's frames
(TAMSOR_FRAME_LOG), the clipboard's owner handing the text over; the bounds on those waits only
keep a broken build from hanging the run. The two settled figures (5 s after going home, after
the paste) are the app's memory once its CPU has gone quiet.
  tools/testing/drive-longanswer.py [--build build] [--renderer default|software|both]
                                    [--kb 250] [--answer mixed|table|big-table] [--pace-kb 8]
                                    [--paste 200000] [--paragraph 6]
                                    [--out dir]
                                    [--wrap "heaptrack -o file"] [--maps] [--stay]
"""
import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

HERE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGE = os.sysconf("SC_PAGE_SIZE")
TICKS = os.sysconf("SC_CLK_TCK")


def need(program, package):
    if shutil.which(program) is None:
        sys.exit("%s is missing (package %s): run scripts/setup.sh" % (program, package))


class Failed(Exception):
    pass


def wait_for(what, check, bound=120, step=0.05):
    """Polls check() until it gives something true; fails after the bound."""
    end = time.monotonic() + bound
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(step)
    raise Failed("timed out waiting for " + what)


def long_answer(size):
    """A Markdown answer of mixed blocks, the same mix as the result screen's benchmark."""
    out = []
    length = 0
    section = 0
    while length < size:
        section += 1
        part = ["## Part %d: the harbour at dawn\n\n" % section,
                "The boats come in one by one, their lights still on, and the gulls follow them "
                "with *loud* complaints. On the quay the fish are sorted into **crates** of ice, "
                "and the buyers walk along the rows with `notebooks` open.\n\n",
                "- The first boat is blue.\n- The second carries nets.\n- The third is late again.\n\n",
                "1. Weigh the catch.\n2. Write it down.\n3. Sell it before nine.\n\n"]
        if section % 3 == 0:
            part.append("```python\ndef weigh(crates):\n    return sum(c.kilos for c in crates)\n```\n\n")
        if section % 4 == 0:
            part.append("| Boat | Kilos | Price |\n|---|---|---|\n| Blue | 120 | 340 |\n| Nets | 80 | 210 |\n\n")
        part.append("---\n\n")
        text = "".join(part)
        out.append(text)
        length += len(text)
    return "".join(out)[:size]


def table_answer(rows, columns=3):
    """A short answer around one table: a sentence, the table, and a paragraph after it."""
    head = "| " + " | ".join("Column %d" % (c + 1) for c in range(columns)) + " |\n"
    rule = "|" + "---|" * columns + "\n"
    body = "".join("| " + " | ".join("r%d c%d" % (r, c) for c in range(columns)) + " |\n" for r in range(rows))
    return "Here is the table you asked for.\n\n" + head + rule + body + "\nThat is all: every row is above.\n"


def long_paste(size, paragraph=6):
    """A long document pasted into the composer: paragraphs of `paragraph` sentences (0: one
    paragraph, which Qt 6.4's editor draws whole however little of it shows)."""
    out = []
    length = 0
    n = 0
    while length < size:
        n += 1
        ends = paragraph and n % paragraph == 0
        s = "Sentence %d tells of the harbour at dawn, where the boats come in with nets full.%s" % (
            n, "\n\n" if ends else " ")
        out.append(s)
        length += len(s)
    return "".join(out)[:size]


class Process:
    """A program in a process group of its own, ended whole."""

    def __init__(self, args, log, env=None):
        self.log = log
        self.out = open(log, "wb")
        self.p = subprocess.Popen(args, stdout=self.out, stderr=subprocess.STDOUT, env=env,
                                  start_new_session=True)

    def alive(self):
        return self.p.poll() is None

    def end(self):
        if self.alive():
            try:
                os.killpg(self.p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.p.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.p.pid, signal.SIGKILL)
                self.p.wait()
        self.out.close()

    def text(self):
        with open(self.log, "rb") as f:
            return f.read().decode("utf-8", "replace")


def rss_mb(pid):
    with open("/proc/%d/statm" % pid) as f:
        return int(f.read().split()[1]) * PAGE / (1 << 20)


def maps_mb(pid):
    """Resident memory by mapping: the C heap, anonymous maps, and each file or named map."""
    total = {}
    name = None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 5 and "-" in parts[0] and ":" in parts[3]:
                name = parts[5] if len(parts) > 5 else "[anon]"
            elif parts and parts[0] == "Rss:" and name is not None:
                total[name] = total.get(name, 0) + int(parts[1]) / 1024
    return total


def maps_change(before, after, least=1.0):
    """The mappings whose resident memory changed by at least `least` MB."""
    names = set(before) | set(after)
    moved = sorted(((after.get(n, 0) - before.get(n, 0), n) for n in names), reverse=True)
    return ", ".join("%s %+.0f" % (n.rsplit("/", 1)[-1], mb) for mb, n in moved if abs(mb) >= least)


def cpu_s(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def settled(pid, what, quiet=1.0, bound=120):
    """Waits until the app has used less than a tenth of a core for `quiet` seconds (its work
    has ended; what runs on at home, such as a drifting background, stays below that)."""
    end = time.monotonic() + bound
    last = cpu_s(pid)
    since = time.monotonic()
    while time.monotonic() < end:
        time.sleep(0.1)
        now = cpu_s(pid)
        if time.monotonic() - since >= quiet:
            if (now - last) / (time.monotonic() - since) < 0.1:
                return
            last = now
            since = time.monotonic()
    raise Failed("the app never went quiet " + what)


class Service:
    def __init__(self, scratch):
        self.proc = Process([sys.executable, os.path.join(HERE, "tools/standin/standin.py"), "--demo"],
                            os.path.join(scratch, "demo.log"))
        line = wait_for("the demo service", lambda: re.search(r"LISTENING (\d+)", self.proc.text()), 60)
        self.port = int(line.group(1))
        self.base = "http://127.0.0.1:%d/" % self.port

    def control(self, action, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + "__standin/" + action, data=data,
                                         method="GET" if data is None else "POST")
        with urllib.request.urlopen(request, timeout=60) as answer:
            return json.loads(answer.read())

    def requests(self):
        return self.control("requests")["requests"]

    def said(self, pattern, after=0):
        lines = self.proc.text().splitlines()[after:]
        return next((l for l in lines if re.search(pattern, l)), None)

    def lines(self):
        return len(self.proc.text().splitlines())


class App:
    def __init__(self, build, scratch, service, renderer, label, wrap):
        home = os.path.join(scratch, label)
        for d in ("config/tamsor", "data", "cache", "runtime"):
            os.makedirs(os.path.join(home, d), exist_ok=True)
        os.chmod(os.path.join(home, "runtime"), 0o700)
        with open(os.path.join(home, "config/tamsor/tamsor-ai.json"), "w") as f:
            json.dump({"lang": "en", "apiBase": service.base, "setupDone": True}, f)
        env = dict(os.environ, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
                   XDG_CACHE_HOME=home + "/cache", XDG_RUNTIME_DIR=home + "/runtime",
                   DBUS_SESSION_BUS_ADDRESS="unix:path=%s/no-bus" % home,
                   QT_QPA_PLATFORM="xcb", TAMSOR_FOCUS_LOG="1", TAMSOR_FRAME_LOG="1")
        env.pop("QT_QUICK_BACKEND", None)
        if renderer == "software":
            env["QT_QUICK_BACKEND"] = "software"
        program = os.path.join(build, "App/tamsor-ai")
        for attempt in (1, 2):
            self.proc = Process(wrap + [program], os.path.join(home, "app.log"), env)
            try:
                self.window = wait_for("the window", self.find_window, 600, 0.2)
                break
            except Failed:
                # A busy X server can turn a connection away now and then: that launch is made
                # once more. Any other early end is the app's.
                if attempt == 2 or "could not connect to display" not in self.proc.text():
                    raise
                self.proc.end()
                print("the X server refused the app's connection; launching again", flush=True)
        # The app itself, also when a wrapper (a profiler) started it.
        self.pid = self.proc.p.pid if not wrap else wait_for("the app's process", lambda: self.app_pid(program), 60)
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window],
                                  capture_output=True, text=True, check=True).stdout
        g = dict(line.split("=") for line in geometry.split())
        self.x, self.y, self.w, self.h = int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

    def app_pid(self, program):
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    if os.getsid(int(entry)) == self.proc.p.pid and os.readlink("/proc/%s/exe" % entry) == program:
                        return int(entry)
                except OSError:
                    pass
        return None

    def find_window(self):
        if not self.proc.alive():
            raise Failed("the app ended:\n" + self.proc.text()[-3000:])
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tamsor$"],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def log(self):
        return self.proc.text()

    def focused(self, name):
        return ("focus %s\n" % name) in self.log()

    def focus(self):
        """The item that has the keyboard now, by the focus log."""
        said = re.findall(r"^focus (.*)$", self.log(), re.M)
        return said[-1] if said else None

    def frames(self):
        return [float(m) for m in re.findall(r"^frame ([0-9.]+)$", self.log(), re.M)]

    def click(self, fx, fy):
        subprocess.run(["xdotool", "mousemove", str(self.x + int(self.w * fx)), str(self.y + int(self.h * fy)),
                        "click", "1"], check=True)

    def keys(self, *keys):
        subprocess.run(["xdotool", "key"] + list(keys), check=True)

    def type(self, text, delay=30):
        subprocess.run(["xdotool", "type", "--delay", str(delay), text], check=True)

    def snap(self, out, name):
        path = os.path.join(out, name + ".png")
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (self.w, self.h, self.x, self.y), path])
        print("shot", path, flush=True)


def answer_rule(answer, chunk, pause):
    events = [{"event": "route", "data": {"kind": "general", "model": "claude-sonnet-5-5", "name": "Claude Sonnet 5.5",
                                          "provider": "anthropic", "points": 4}},
              {"event": "prompt", "data": {"prompt": "You are a careful assistant. Describe the harbour at dawn."}}]
    events += [{"event": "text", "data": {"t": answer[i:i + chunk]}, "pause": pause}
               for i in range(0, len(answer), chunk)]
    events += [{"event": "answered", "data": {}},
               {"event": "done", "data": {"points": 4, "left": 476}}]
    return {"path": "api/ai", "query": {"action": "run"}, "times": 1, "log": True, "events": events}


def drive(args, scratch, service, renderer):
    print("== renderer: %s" % renderer, flush=True)
    out = os.path.join(args.out, renderer)
    os.makedirs(out, exist_ok=True)
    app = App(args.build, scratch, service, renderer, renderer, args.wrap.split())
    # Keys go where the pointer is when no window manager runs.
    subprocess.run(["xdotool", "mousemove", str(app.x + 12), str(app.y + app.h - 12)], check=True)
    wait_for("the e-mail field to take the keys", lambda: app.focused("emailField"), 60)
    email = "ada@example.com"
    mark = service.lines()
    app.type(email)
    app.keys("Return")
    sent = wait_for("the sign-in code", lambda: service.said(r"Sign-in code for %s" % re.escape(email), mark), 60)
    code = sent.split()[-1]
    wait_for("the code field to take the keys", lambda: app.focused("codeField"), 60)
    app.type(code, 60)
    wait_for("the account refresh", lambda: service.said(r"^Account of %s sent$" % re.escape(email), mark), 60)
    wait_for("the composer to take the keys", lambda: app.focused("composerField"), 60)
    settled(app.pid, "at home")
    app.snap(out, "1-home")
    figures = {"rss_home": rss_mb(app.pid)}
    maps_home = maps_mb(app.pid)

    # The long answer: the service streams it at a steady pace.
    answer = {"mixed": lambda: long_answer(args.kb * 1024), "table": lambda: table_answer(250),
              "big-table": lambda: table_answer(1000)}[args.answer]()
    chunk = max(1, int(args.pace_kb * 1024 * 0.1))
    rule = answer_rule(answer, chunk, 0.1)
    sending = sum(e.get("pause", 0) for e in rule["events"])
    service.control("rules", {"rules": [rule]})
    asked = len(service.requests())
    mark = service.lines()
    app.type("Describe the harbour at dawn")
    app.keys("Return")
    run = wait_for("the run request", lambda: next((r for r in service.requests()[asked:]
                                                    if "action=run" in r["path"]), None), 60)
    cpu_start = cpu_s(app.pid)
    peak = rss_mb(app.pid)

    def ended():
        nonlocal peak
        peak = max(peak, rss_mb(app.pid))
        return service.said(r"^Account of %s sent$" % re.escape(email), mark)

    wait_for("the end of the answer", ended, sending * 10 + 120, 0.25)
    ended_at = time.monotonic()
    refresh = [r for r in service.requests()[asked:] if "action=me" in r["path"]]
    took = (refresh[0]["at"] if refresh else ended_at) - run["at"]
    figures["rss_end"] = rss_mb(app.pid)
    if args.maps:
        print("maps at the end of the stream:", maps_change(maps_home, maps_mb(app.pid)), flush=True)
    figures["rss_peak"] = peak
    figures["cpu_s_per_kb"] = (cpu_s(app.pid) - cpu_start) / (len(answer) / 1024)
    figures["pace"] = took / sending
    figures["stream_s"] = took
    figures["service_s"] = sending
    shown = [t / 1000 for t in app.frames()]
    # Clocks: the app's frames and the service's records are both on the monotonic clock.
    during = [t for t in shown if run["at"] + 1 <= t <= run["at"] + took]
    gaps = [b - a for a, b in zip(during, during[1:])]
    figures["gap_ms"] = max(gaps) * 1000 if gaps else float("nan")
    # Where the longest gap began, in seconds from the request.
    figures["gap_at_s"] = during[gaps.index(max(gaps))] - run["at"] if gaps else float("nan")
    figures["frames"] = len(during)
    app.snap(out, "2-answer")

    # Home again, and what stays of the answer 5 s later.
    homes = app.log().count("screen Tabs\n")
    # The header's back button: at the start of the centred column (at most 640 wide).
    subprocess.run(["xdotool", "mousemove", str(app.x + app.w // 2 - min(640, app.w) // 2 + 38), str(app.y + 60),
                    "click", "1"], check=True)
    wait_for("the home screen", lambda: app.log().count("screen Tabs\n") > homes, 30)
    time.sleep(5)
    figures["rss_home5"] = rss_mb(app.pid)
    if args.maps:
        print("maps 5 s after going home:", maps_change(maps_home, maps_mb(app.pid)), flush=True)
    app.snap(out, "3-home-again")

    # A long paste into the composer.
    if args.paste:
        need("xclip", "xclip")
        text = os.path.join(scratch, "paste.txt")
        with open(text, "w") as f:
            f.write(long_paste(args.paste, args.paragraph))
        settled(app.pid, "before the paste")
        before = rss_mb(app.pid)
        # xclip serves the clipboard once and ends: the app then holds the whole text.
        clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-loops", "1", "-i", text],
                                start_new_session=True)
        app.click(0.5, 0.31)
        wait_for("the composer to take the keys", lambda: app.focus() == "composerField", 30)
        app.keys("ctrl+v")
        clip.wait(60)
        settled(app.pid, "after the paste")
        figures["paste_mb"] = rss_mb(app.pid) - before
        if args.maps:
            print("maps after the paste:", maps_change(maps_home, maps_mb(app.pid)), flush=True)
        app.snap(out, "4-pasted")
    if args.stay:
        input("the app (pid %d) runs on; Enter ends it " % app.pid)
    app.proc.end()
    shutil.copy(app.proc.log, os.path.join(out, "app.log"))
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(HERE, "build"))
    parser.add_argument("--renderer", default="both", choices=["default", "software", "both"])
    parser.add_argument("--kb", type=int, default=250, help="the answer's size in KB")
    parser.add_argument("--answer", default="mixed", choices=["mixed", "table", "big-table"],
                        help="mixed blocks of --kb KB, or a short answer around a table of 250 or 1,000 rows")
    parser.add_argument("--pace-kb", type=float, default=8, help="KB a second the service sends")
    parser.add_argument("--paste", type=int, default=200000, help="characters pasted into the composer (0: none)")
    parser.add_argument("--paragraph", type=int, default=6, help="sentences to a paragraph of the paste (0: one)")
    parser.add_argument("--out", default="/tmp/tamsor-longanswer")
    parser.add_argument("--wrap", default="", help="a program that starts the app (a profiler), with its options")
    parser.add_argument("--maps", action="store_true", help="also say which mappings grew (the C heap, anonymous maps, …)")
    parser.add_argument("--stay", action="store_true", help="leave the app running at the end, until Enter")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    for program, package in (("xvfb-run", "xvfb"), ("xdotool", "xdotool"), ("import", "imagemagick")):
        need(program, package)
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1400x1000x24", sys.executable] + sys.argv)
    if not os.access(os.path.join(args.build, "App/tamsor-ai"), os.X_OK):
        sys.exit("no %s/App/tamsor-ai: build first" % args.build)
    os.makedirs(args.out, exist_ok=True)
    renderers = ["default", "software"] if args.renderer == "both" else [args.renderer]
    scratch = tempfile.mkdtemp()
    service = None
    results = {}
    try:
        service = Service(scratch)
        for renderer in renderers:
            results[renderer] = drive(args, scratch, service, renderer)
            print(json.dumps(results[renderer]), flush=True)
    except Failed as failure:
        print("failed:", failure, file=sys.stderr)
        for renderer in renderers:
            log = os.path.join(scratch, renderer, "app.log")
            if os.path.exists(log):
                with open(log, errors="replace") as f:
                    said = [l for l in f if not l.startswith("frame ")]
                print("--- app (%s):\n%s" % (renderer, "".join(said[-40:])), file=sys.stderr)
        return 1
    finally:
        if service:
            service.proc.end()
        shutil.rmtree(scratch, ignore_errors=True)
    print("\n%-10s %8s %8s %8s %9s %8s %6s %7s %8s" % ("renderer", "home MB", "end +MB", "home5 +MB",
                                                       "cpu s/KB", "pace", "gap ms", "frames", "paste MB"))
    for renderer, f in results.items():
        print("%-10s %8.0f %8.0f %9.0f %9.3f %8.2f %6.0f %7d %8.0f" % (
            renderer, f["rss_home"], f["rss_end"] - f["rss_home"], f["rss_home5"] - f["rss_home"],
            f["cpu_s_per_kb"], f["pace"], f["gap_ms"], f["frames"], f.get("paste_mb", float("nan"))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
