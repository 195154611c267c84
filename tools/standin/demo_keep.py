"""The demo's memory between runs: its sessions and its jobs' event logs in one file.

`scripts/run.sh` starts the demo afresh with every launch of the app; without this file the
app's kept token would be refused at once and unfinished work could never be resumed. The file
(JSON, mode 0600, replaced atomically) holds the tokens with their e-mail addresses and, per job,
the events logged so far, whether it is done and the events it has still to give, so a job
that was running when the demo stopped goes on where it was when the demo comes back.
"""
import json
import os
import tempfile
import threading
import time

KEPT_JOBS = 200  # the newest jobs kept; older logs are dropped from the file

_path = None
_lock = None
_demo = None
_saving = threading.Lock()


def bind(path, lock, demo):
    """Reads the file (a missing or broken file is an empty memory) and remembers where to write."""
    global _path, _lock, _demo
    _path, _lock, _demo = path, lock, demo
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, ValueError):
        return []
    if not isinstance(data, dict):
        return []
    tokens = data.get("tokens")
    if isinstance(tokens, dict):
        for token, email in tokens.items():
            if isinstance(token, str) and isinstance(email, str):
                demo["tokens"][token] = email
    unfinished = []
    jobs = data.get("jobs")
    if isinstance(jobs, dict):
        for job, kept in jobs.items():
            if not isinstance(job, str) or not isinstance(kept, dict):
                continue
            events = [e for e in kept.get("events", []) if _is_event(e)]
            plan = [e for e in kept.get("plan", []) if _is_event(e)]
            entry = {"events": events, "done": bool(kept.get("done")) or not plan,
                     "changed": threading.Condition(lock), "plan": plan}
            demo["jobs"][job] = entry
            if not entry["done"]:
                unfinished.append(entry)
    return unfinished


def _is_event(e):
    return isinstance(e, dict) and isinstance(e.get("event"), str) and isinstance(e.get("data"), dict)


def save():
    """Writes the memory now (a no-op without a file). Called with the demo's lock not held."""
    if _path is None:
        return
    with _lock:
        jobs = list(_demo["jobs"].items())[-KEPT_JOBS:]
        data = {
            "tokens": dict(_demo["tokens"]),
            "jobs": {job: {"events": list(e["events"]), "done": e["done"], "plan": list(e.get("plan", []))}
                     for job, e in jobs},
        }
    with _saving:
        folder = os.path.dirname(_path) or "."
        os.makedirs(folder, mode=0o700, exist_ok=True)
        fd, tmp = tempfile.mkstemp(dir=folder, prefix=".demo-", suffix=".tmp")
        try:
            with os.fdopen(fd, "w", encoding="utf-8") as f:
                json.dump(data, f)
                f.flush()
                os.fsync(f.fileno())
            os.chmod(tmp, 0o600)
            os.replace(tmp, _path)
        except BaseException:
            try:
                os.unlink(tmp)
            except OSError:
                pass
            raise


def run(entry, events):
    """Plays a job's events into its log, one by one, as the service's job runs on its own."""
    with entry["changed"]:
        entry["plan"] = list(events)
    save()

    def work():
        while True:
            with entry["changed"]:
                if not entry["plan"]:
                    break
                ev = entry["plan"][0]
            time.sleep(ev.get("pause", 0))
            with entry["changed"]:
                entry["plan"].pop(0)
                entry["events"].append({"event": ev["event"], "data": ev["data"]})
                if ev["event"] in ("done", "error") or not entry["plan"]:
                    entry["done"] = True
                    entry["plan"] = []
                entry["changed"].notify_all()
            save()  # after every event: a demo stopped at any moment resumes where it was

    threading.Thread(target=work, daemon=True).start()
