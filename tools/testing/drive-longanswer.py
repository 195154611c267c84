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
With --lines, one line of each size is pasted into the composer, one after another in the same
run of the app (a line without blanks, as minified JSON is, or --line-kind prose), and for each:
  line_paste_mb  what the paste added, once the app went quiet (MB over the memory before it)
  line_keys_mb   the same after five more keys typed at its end
  line_clear_mb  the same 10 s after the field was cleared (Ctrl+A, Delete)
  key_ms         the longest time from a key to the first frame that shows it (the app logs the
                 key, the scene taken for a frame, and the frame: TAMSOR_FRAME_LOG)
  idle_cpu       the app's CPU (% of a core) over 10 s, from 10 s after the paste (and the same
                 over 10 s before the paste, the window at rest with the field empty)
With --paragraph-answer the streamed answer is one paragraph of that many characters instead
of the mixed blocks. --line-kind breaks pastes lines that are all line breaks (that many empty
paragraphs), --line-kind grapheme one character of a letter and that many marks.
With --grapheme N it drives one answer of a letter and N marks (one character): streamed, kept
in Mine (its tile shows on the home screen), the app quit and started again; it reports the
longest time between two frames while it streamed (gap_stream_ms: up to the first frame after
the job's end, and where it began, gap_stream_at_s from the request; at rest after it the
window draws nothing while nothing changes), in the 10 s on the home screen after it
(gap_home_ms, the composer's caret blinking) and from the first frame after the start again
to 10 s after the home screen shows (gap_relaunch_ms).
With --idle S it also leaves the window alone for S seconds at home before the request and on
the finished result, and reports the app's CPU (share of one core, all threads) and frames a
second over each span (idle_home, idle_result). With --relaunch it runs a second drive per
renderer: the same answer streamed live, then asked again and the app quit (Ctrl+Q) once the
service has sent --quit-at KB, started again and signed in, so that it follows the job's event
log from the start; it reports the CPU per KB of each (follow_cpu_s_per_kb against
live_cpu_s_per_kb: the follower re-reads the whole answer) and the CPU share and frames a second
while it followed.
Every step waits for a fact: the window mapped, the keyboard in the field that should take the
keys (TAMSOR_FOCUS_LOG), the demo's log, the service's record of the requests, the app's frames
(TAMSOR_FRAME_LOG), the clipboard's owner handing the text over; the bounds on those waits only
keep a broken build from hanging the run. The two settled figures (5 s after going home, after
the paste) are the app's memory once its CPU has gone quiet.
  tools/testing/drive-longanswer.py [--build build] [--renderer default|software|both]
                                    [--kb 250] [--answer mixed|table|big-table] [--pace-kb 8]
                                    [--paste 200000] [--paragraph 6]
                                    [--lines 200000,500000,1000000] [--line-kind json|prose|mixed|breaks|grapheme]
                                    [--lang en|ar] [--grapheme 1000000]
                                    [--paragraph-answer 400000] [--no-answer] [--out dir]
                                    [--wrap "heaptrack -o file"] [--maps] [--stay]
                                    [--idle 60] [--relaunch] [--quit-at 170]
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


def long_paragraph_answer(size):
    """An answer of one paragraph: sentences with a little inline Markdown, no line break."""
    out = []
    length = 0
    n = 0
    while length < size:
        n += 1
        s = "Sentence %d tells of the **harbour** at dawn, where the boats come in with `nets` full. " % n
        out.append(s)
        length += len(s)
    return "".join(out)[:size].rstrip() + "\n"


def long_line(size, kind):
    """One line without a break: minified JSON (no blanks at all), or prose; or only line breaks,
    or one character of a letter and its marks."""
    if kind == "breaks":
        return "\n" * size
    if kind == "grapheme":
        return "a" + "\u0301" * (size - 1)
    out = []
    length = 0
    n = 0
    while length < size:
        n += 1
        if kind == "mixed":
            s = "الجملة %d: الميناء عند الفجر (the harbour at dawn) حيث تعود القوارب %d. " % (n, n)
        elif kind == "json":
            s = '{"id":%d,"name":"harbour-%d","tags":["dawn","boats","nets"],"weight":%d.5,"sold":true},' % (n, n, n % 97)
        else:
            s = "Sentence %d tells of the harbour at dawn, where the boats come in with nets full. " % n
        out.append(s)
        length += len(s)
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
    def __init__(self, build, scratch, service, renderer, label, wrap, lang="en"):
        home = os.path.join(scratch, label)
        for d in ("config/tamsor", "data", "cache", "runtime"):
            os.makedirs(os.path.join(home, d), exist_ok=True)
        os.chmod(os.path.join(home, "runtime"), 0o700)
        with open(os.path.join(home, "config/tamsor/tamsor-ai.json"), "w") as f:
            json.dump({"lang": lang, "apiBase": service.base, "setupDone": True}, f)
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

    def stamps(self, what):
        return [float(m) / 1000 for m in re.findall(r"^%s ([0-9.]+)$" % what, self.log(), re.M)]

    def click(self, fx, fy):
        subprocess.run(["xdotool", "mousemove", str(self.x + int(self.w * fx)), str(self.y + int(self.h * fy)),
                        "click", "1"], check=True)

    def keys(self, *keys):
        subprocess.run(["xdotool", "key"] + list(keys), check=True)

    def key_shown(self, sent_after, keys_before, bound=30):
        """Seconds from a key to the first frame that shows it: the first frame after the first
        scene taken after the app had the key (from the key's send, or the app's receipt when
        that was earlier). `keys_before`: the keys the app had logged before this one."""
        def shown():
            keys = self.stamps("key")[keys_before:]
            if not keys:
                return None
            got = keys[0]
            syncs = [t for t in self.stamps("sync") if t > got]
            if not syncs:
                return None
            frames = [t for t in self.stamps("frame") if t > syncs[0]]
            return frames[0] - min(got, sent_after) if frames else None
        return wait_for("a frame after the key", shown, bound, 0.02)

    def type(self, text, delay=30):
        subprocess.run(["xdotool", "type", "--delay", str(delay), text], check=True)

    def snap(self, out, name):
        path = os.path.join(out, name + ".png")
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (self.w, self.h, self.x, self.y), path])
        print("shot", path, flush=True)


def idle_cpu(app, seconds):
    """The app's CPU (share of one core, every thread) and frames a second while nothing is done
    to it for `seconds`: a span of measurement, not a wait for something to happen."""
    frames = len(app.frames())
    cpu = cpu_s(app.pid)
    began = time.monotonic()
    time.sleep(seconds)
    took = time.monotonic() - began
    return {"cpu_pct": 100 * (cpu_s(app.pid) - cpu) / took, "fps": (len(app.frames()) - frames) / took}


def sign_in(app, service, email):
    """Signs in by the demo's e-mail code and waits for the composer to take the keys."""
    subprocess.run(["xdotool", "mousemove", str(app.x + 12), str(app.y + app.h - 12)], check=True)
    wait_for("the e-mail field to take the keys", lambda: app.focused("emailField"), 60)
    mark = service.lines()
    app.type(email)
    app.keys("Return")
    sent = wait_for("the sign-in code", lambda: service.said(r"Sign-in code for %s" % re.escape(email), mark), 60)
    wait_for("the code field to take the keys", lambda: app.focused("codeField"), 60)
    app.type(sent.split()[-1], 60)
    wait_for("the account refresh", lambda: service.said(r"^Account of %s sent$" % re.escape(email), mark), 60)


def job_log(service, job):
    """How far the service's log of a job has come: (events, done)."""
    logged = service.control("logs")["logs"].get(job)
    return (logged["events"], logged["done"]) if logged else (0, False)


def relaunch_drive(args, scratch, service, renderer):
    """Follows a long answer after a relaunch, against the same answer streamed live."""
    print("== renderer: %s, following after a relaunch" % renderer, flush=True)
    label = renderer + "-relaunch"
    email = "grace@example.com"
    answer = long_answer(args.kb * 1024)
    chunk = max(1, int(args.pace_kb * 1024 * 0.1))
    figures = {}

    def ask(app):
        """Asks for the answer (the service's job logs its events at their pace, whoever reads
        the stream) and returns the run request and the job's id."""
        rule = answer_rule(answer, chunk, 0.1)
        rule["log"] = {"paced": True}
        service.control("rules", {"rules": [rule]})
        asked = len(service.requests())
        app.type("Describe the harbour at dawn")
        app.keys("Return")
        run = wait_for("the run request", lambda: next((r for r in service.requests()[asked:]
                                                        if "action=run" in r["path"]), None), 60)
        return run, json.loads(run["body"])["job"], sum(e.get("pause", 0) for e in rule["events"])

    # Live: the whole answer as it streams.
    app = App(args.build, scratch, service, renderer, label, [])
    sign_in(app, service, email)
    wait_for("the composer to take the keys", lambda: app.focused("composerField"), 60)
    settled(app.pid, "at home")
    mark = service.lines()
    run, job, sending = ask(app)
    cpu = cpu_s(app.pid)
    wait_for("the end of the answer", lambda: service.said(r"^Account of %s sent$" % re.escape(email), mark),
             sending * 10 + 120, 0.25)
    figures["live_cpu_s_per_kb"] = (cpu_s(app.pid) - cpu) / args.kb
    homes = app.log().count("screen Tabs\n")
    subprocess.run(["xdotool", "mousemove", str(app.x + app.w // 2 - min(640, app.w) // 2 + 38), str(app.y + 60),
                    "click", "1"], check=True)
    wait_for("the home screen", lambda: app.log().count("screen Tabs\n") > homes, 30)
    wait_for("the composer to take the keys", lambda: app.focus() == "composerField", 30)
    settled(app.pid, "at home again")

    # Asked again and quit part way; the service's job goes on.
    run, job, sending = ask(app)
    quit_events = 2 + args.quit_at * 1024 // chunk
    wait_for("the service to have sent %d KB" % args.quit_at, lambda: job_log(service, job)[0] >= quit_events,
             sending * 10 + 120, 0.1)
    app.keys("ctrl+q")
    wait_for("the app to end", lambda: not app.proc.alive(), 60)
    app.proc.end()
    shutil.copy(app.proc.log, os.path.join(args.out, renderer, "relaunch-first.log"))

    # Started again: signed in anew, the home screen picks the run up and follows its log.
    app = App(args.build, scratch, service, renderer, label, [])
    asked = len(service.requests())
    sign_in(app, service, email)
    first = wait_for("the first poll of the job's log",
                     lambda: next((r for r in service.requests()[asked:]
                                   if "action=job_events" in r["path"] and job in r["path"]), None), 120)
    cpu = cpu_s(app.pid)
    frames = len(app.frames())
    wait_for("the service's job to end", lambda: job_log(service, job)[1], sending * 10 + 120, 0.25)
    done_at = time.monotonic()
    # The run is over for the app once it has read the log's end and refreshed the account.
    refresh = wait_for("the account refresh after the follow",
                       lambda: next((r for r in service.requests()[asked:]
                                     if "action=me" in r["path"] and r["at"] > done_at), None), 120, 0.1)
    used = cpu_s(app.pid) - cpu
    took = refresh["at"] - first["at"]
    figures["follow_cpu_s_per_kb"] = used / args.kb
    figures["follow_cpu_pct"] = 100 * used / took
    figures["follow_fps"] = (len(app.frames()) - frames) / took
    figures["follow_s"] = took
    app.snap(os.path.join(args.out, renderer), "5-followed")
    app.proc.end()
    shutil.copy(app.proc.log, os.path.join(args.out, renderer, "relaunch-second.log"))
    return figures


def answer_rule(answer, chunk, pause):
    events = [{"event": "route", "data": {"kind": "general", "model": "claude-sonnet-5-5", "name": "Claude Sonnet 5.5",
                                          "provider": "anthropic", "points": 4}},
              {"event": "prompt", "data": {"prompt": "You are a careful assistant. Describe the harbour at dawn."}}]
    events += [{"event": "text", "data": {"t": answer[i:i + chunk]}, "pause": pause}
               for i in range(0, len(answer), chunk)]
    events += [{"event": "answered", "data": {}},
               {"event": "done", "data": {"points": 4, "left": 476}}]
    return {"path": "api/ai", "query": {"action": "run"}, "times": 1, "log": True, "events": events}


def ask_answer(app, service, args, answer):
    """Has the service stream `answer` at the pace asked for and asks for it from the composer;
    returns the run request, the seconds the service spends sending, and where the requests and
    the service's log stood before."""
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
    return run, sending, asked, mark


def longest_gap_at(app, since, until=None):
    """The longest time (ms) between two frames the app drew from `since` on (monotonic s), and
    where it began (monotonic s)."""
    shown = [t / 1000 for t in app.frames()]
    during = [t for t in shown if t >= since and (until is None or t <= until)]
    gaps = [b - a for a, b in zip(during, during[1:])]
    if not gaps:
        return float("nan"), float("nan")
    longest = max(gaps)
    return longest * 1000, during[gaps.index(longest)]


def longest_gap(app, since, until=None):
    """The longest time (ms) between two frames the app drew from `since` on (monotonic s)."""
    return longest_gap_at(app, since, until)[0]


def grapheme_drive(args, scratch, service, renderer):
    """One answer of a letter and many marks: streamed, kept, and shown again after a restart."""
    print("== renderer: %s, one character of %d marks" % (renderer, args.grapheme), flush=True)
    out = os.path.join(args.out, renderer)
    os.makedirs(out, exist_ok=True)
    label = renderer + "-grapheme"
    email = "ada@example.com"
    figures = {}
    app = App(args.build, scratch, service, renderer, label, [], args.lang)
    sign_in(app, service, email)
    wait_for("the composer to take the keys", lambda: app.focused("composerField"), 60)
    settled(app.pid, "at home")
    run, sending, asked, mark = ask_answer(app, service, args, "a" + "\u0301" * args.grapheme)
    wait_for("the end of the answer", lambda: service.said(r"^Account of %s sent$" % re.escape(email), mark),
             sending * 10 + 120, 0.25)
    settled(app.pid, "on the answer", bound=600)
    # The app asks for the account again once the job has ended: the live dot keeps the window
    # drawing until then. After it the screen rests and draws only what changes (nothing, for a
    # second or more, while the app is idle), so the gaps counted end at the first frame after
    # the job's end, which a stall there would have held back.
    refresh = next(r for r in service.requests()[asked:] if "action=me" in r["path"])
    ended = next((t / 1000 for t in app.frames() if t / 1000 > refresh["at"]), refresh["at"])
    figures["gap_stream_ms"], figures["gap_stream_at_s"] = longest_gap_at(app, run["at"] + 1, ended)
    figures["gap_stream_at_s"] -= run["at"]
    figures["stream_s"] = refresh["at"] - run["at"]
    app.snap(out, "grapheme-answer")
    # Home, where the kept answer's tile shows among the newest creations.
    homes = app.log().count("screen Tabs\n")
    subprocess.run(["xdotool", "mousemove", str(app.x + app.w // 2 - min(640, app.w) // 2 + 38), str(app.y + 60),
                    "click", "1"], check=True)
    wait_for("the home screen", lambda: app.log().count("screen Tabs\n") > homes, 60)
    home_at = time.monotonic()
    time.sleep(10)
    figures["gap_home_ms"] = longest_gap(app, home_at)
    app.snap(out, "grapheme-home")
    # Quit and start again: the same data, signed in anew.
    app.keys("ctrl+q")
    wait_for("the app to end", lambda: not app.proc.alive(), 60)
    app.proc.end()
    shutil.copy(app.proc.log, os.path.join(out, "grapheme-first.log"))
    app = App(args.build, scratch, service, renderer, label, [], args.lang)
    started = time.monotonic()
    sign_in(app, service, email)
    wait_for("the composer to take the keys", lambda: app.focused("composerField"), 120)
    time.sleep(10)
    figures["gap_relaunch_ms"] = longest_gap(app, started)
    app.snap(out, "grapheme-relaunched")
    app.proc.end()
    shutil.copy(app.proc.log, os.path.join(out, "grapheme-again.log"))
    return figures


def drive(args, scratch, service, renderer):
    print("== renderer: %s" % renderer, flush=True)
    out = os.path.join(args.out, renderer)
    os.makedirs(out, exist_ok=True)
    app = App(args.build, scratch, service, renderer, renderer, args.wrap.split(), args.lang)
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
    if args.idle:
        figures["idle_home"] = idle_cpu(app, args.idle)
    maps_home = maps_mb(app.pid)

    if args.no_answer:
        if args.lines:
            figures.update(drive_lines(args, scratch, app, out))
        app.proc.end()
        shutil.copy(app.proc.log, os.path.join(out, "app.log"))
        return figures

    # The long answer: the service streams it at a steady pace.
    if args.paragraph_answer:
        answer = long_paragraph_answer(args.paragraph_answer)
    else:
        answer = {"mixed": lambda: long_answer(args.kb * 1024), "table": lambda: table_answer(250),
                  "big-table": lambda: table_answer(1000)}[args.answer]()
    kb = len(answer) / 1024
    run, sending, asked, mark = ask_answer(app, service, args, answer)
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
    figures["cpu_s_per_kb"] = (cpu_s(app.pid) - cpu_start) / kb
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
    if args.idle:
        settled(app.pid, "on the finished answer")
        figures["idle_result"] = idle_cpu(app, args.idle)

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
    if args.lines:
        if args.paste:
            # The long paste goes first.
            app.click(0.5, 0.31)
            app.keys("ctrl+a", "Delete")
        figures.update(drive_lines(args, scratch, app, out))
    if args.stay:
        input("the app (pid %d) runs on; Enter ends it " % app.pid)
    app.proc.end()
    shutil.copy(app.proc.log, os.path.join(out, "app.log"))
    return figures


def drive_lines(args, scratch, app, out):
    """One line of each size pasted into the composer, five keys, then cleared."""
    need("xclip", "xclip")
    figures = {}
    app.click(0.5, 0.31)
    wait_for("the composer to take the keys", lambda: app.focus() == "composerField", 30)
    for size in args.lines:
        text = os.path.join(scratch, "line-%d.txt" % size)
        with open(text, "w") as f:
            f.write(long_line(size, args.line_kind))
        settled(app.pid, "before the %d paste" % size)
        # Nothing drawn by a blinking cursor (it stops a while after the last key); what the
        # window costs at rest before the paste, for the figure after it.
        time.sleep(11)
        cpu0, t0 = cpu_s(app.pid), time.monotonic()
        time.sleep(10)
        idle_before = (cpu_s(app.pid) - cpu0) / (time.monotonic() - t0) * 100
        start = rss_mb(app.pid)
        # xclip holds the clipboard until it is ended: the paste is asked for only once it owns it.
        clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", text], start_new_session=True)
        with open(text) as f:
            head = f.read(64)
        wait_for("xclip to own the clipboard", lambda: subprocess.run(
            ["xclip", "-selection", "clipboard", "-o"], capture_output=True, text=True).stdout.startswith(head), 30, 0.2)
        sent = time.monotonic()
        app.keys("ctrl+v")
        settled(app.pid, "after the %d paste" % size, bound=600)
        os.killpg(clip.pid, signal.SIGTERM)
        clip.wait(30)
        pasted_at = time.monotonic()
        paste_mb = rss_mb(app.pid) - start
        app.snap(out, "line-%d-pasted" % size)
        # Idle: from 10 s after the paste, for 10 s.
        time.sleep(max(0, 10 - (time.monotonic() - pasted_at)))
        cpu0, t0 = cpu_s(app.pid), time.monotonic()
        time.sleep(10)
        idle = (cpu_s(app.pid) - cpu0) / (time.monotonic() - t0) * 100
        # Five keys at the end of the line, each waited for on screen.
        latencies = []
        for key in ("a", "b", "c", "d", "e"):
            before = len(app.stamps("key"))
            subprocess.run(["xdotool", "key", key], check=True)
            after = time.monotonic()
            latencies.append(app.key_shown(after, before) * 1000)
            time.sleep(0.3)
        settled(app.pid, "after the keys")
        keys_mb = rss_mb(app.pid) - start
        app.snap(out, "line-%d-keys" % size)
        app.keys("ctrl+a", "Delete")
        settled(app.pid, "after clearing")
        time.sleep(10)
        clear_mb = rss_mb(app.pid) - start
        figures["line_%d" % size] = {"paste_mb": paste_mb, "keys_mb": keys_mb, "clear_mb": clear_mb,
                                     "key_ms": max(latencies), "keys_ms": latencies, "idle_cpu": idle,
                                     "idle_cpu_before": idle_before,
                                     "paste_s": pasted_at - sent}
        print("line %d: %s" % (size, json.dumps(figures["line_%d" % size])), flush=True)
    return figures


def report_idle_and_follow(results):
    """The at-rest and the follow-after-relaunch figures, when they were measured."""
    for renderer, f in results.items():
        for span in ("idle_home", "idle_result"):
            if span in f:
                print("%-10s %-12s %6.2f %% CPU %5.2f frames/s" % (renderer, span, f[span]["cpu_pct"], f[span]["fps"]))
        if "follow_cpu_s_per_kb" in f:
            print("%-10s live %.4f s/KB, followed after a relaunch %.4f s/KB (x%.2f), %.0f %% CPU and %.1f frames/s"
                  " over %.0f s" % (renderer, f["live_cpu_s_per_kb"], f["follow_cpu_s_per_kb"],
                                    f["follow_cpu_s_per_kb"] / f["live_cpu_s_per_kb"], f["follow_cpu_pct"],
                                    f["follow_fps"], f["follow_s"]))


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
    parser.add_argument("--lines", default="", help="sizes of one-line pastes into the composer, comma-separated")
    parser.add_argument("--line-kind", default="json", choices=["json", "prose", "mixed", "breaks", "grapheme"],
                        help="what the one-line pastes hold (mixed: Arabic sentences with English in them; "
                             "breaks: only line breaks; grapheme: one letter and its marks)")
    parser.add_argument("--grapheme", type=int, default=0,
                        help="drive an answer of one letter and this many marks: streamed, kept, the app started again")
    parser.add_argument("--lang", default="en", choices=["en", "ar"], help="the interface's language")
    parser.add_argument("--paragraph-answer", type=int, default=0,
                        help="stream an answer of one paragraph of this many characters instead")
    parser.add_argument("--no-answer", action="store_true", help="no answer: only the pastes")
    parser.add_argument("--out", default="/tmp/tamsor-longanswer")
    parser.add_argument("--wrap", default="", help="a program that starts the app (a profiler), with its options")
    parser.add_argument("--maps", action="store_true", help="also say which mappings grew (the C heap, anonymous maps, …)")
    parser.add_argument("--stay", action="store_true", help="leave the app running at the end, until Enter")
    parser.add_argument("--idle", type=float, default=0, help="seconds at rest measured at home and on the result (0: none)")
    parser.add_argument("--relaunch", action="store_true", help="also follow the answer after a relaunch, against live")
    parser.add_argument("--quit-at", type=int, default=170, help="KB the service has sent when the app is quit")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.lines = [int(n) for n in args.lines.split(",") if n.strip()]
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
            if args.grapheme:
                results[renderer] = grapheme_drive(args, scratch, service, renderer)
                print(json.dumps(results[renderer]), flush=True)
                continue
            results[renderer] = drive(args, scratch, service, renderer)
            if args.relaunch:
                results[renderer].update(relaunch_drive(args, scratch, service, renderer))
            print(json.dumps(results[renderer]), flush=True)
    except Failed as failure:
        print("failed:", failure, file=sys.stderr)
        for renderer in renderers:
            log = os.path.join(scratch, renderer, "app.log")
            if os.path.exists(log):
                with open(log, errors="replace") as f:
                    # Not the frames and scenes the window logs at rest (one a second): the
                    # last lines should show what the app did with the drive's keys.
                    said = [l for l in f if not l.startswith(("frame ", "sync "))]
                print("--- app (%s):\n%s" % (renderer, "".join(said[-40:])), file=sys.stderr)
        return 1
    finally:
        if service:
            service.proc.end()
        shutil.rmtree(scratch, ignore_errors=True)
    if args.grapheme:
        print("\n%-10s %14s %10s %10s %12s %16s" % ("renderer", "stream gap ms", "gap at s", "stream s",
                                                  "home gap ms", "relaunch gap ms"))
        for renderer, f in results.items():
            print("%-10s %14.0f %10.1f %10.1f %12.0f %16.0f" % (renderer, f["gap_stream_ms"], f["gap_stream_at_s"],
                                                            f["stream_s"], f["gap_home_ms"], f["gap_relaunch_ms"]))
        return 0
    print("\n%-10s %8s %8s %8s %9s %8s %6s %7s %8s" % ("renderer", "home MB", "end +MB", "home5 +MB",
                                                       "cpu s/KB", "pace", "gap ms", "frames", "paste MB"))
    for renderer, f in results.items():
        if "rss_end" not in f:
            continue
        print("%-10s %8.0f %8.0f %9.0f %9.3f %8.2f %6.0f %7d %8.0f" % (
            renderer, f["rss_home"], f["rss_end"] - f["rss_home"], f["rss_home5"] - f["rss_home"],
            f["cpu_s_per_kb"], f["pace"], f["gap_ms"], f["frames"], f.get("paste_mb", float("nan"))))
    if args.lines:
        print("\n%-10s %9s %9s %9s %9s %8s %9s %9s" % ("renderer", "line", "paste MB", "keys MB", "clear MB",
                                                       "key ms", "idle %", "before %"))
        for renderer, f in results.items():
            for size in args.lines:
                l = f["line_%d" % size]
                print("%-10s %9d %9.0f %9.0f %9.0f %8.0f %9.2f %9.2f" % (
                    renderer, size, l["paste_mb"], l["keys_mb"], l["clear_mb"], l["key_ms"], l["idle_cpu"],
                    l["idle_cpu_before"]))
    report_idle_and_follow(results)
    return 0


if __name__ == "__main__":
    sys.exit(main())
