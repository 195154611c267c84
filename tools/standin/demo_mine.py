"""The demo's Mine library: each account's synced creations and kept pages, in memory.

"mine_put" keeps a record (stamped with a fresh "updated_at"), "mine_delete" marks it deleted,
"mine_list" hands back what changed after the cursor "since" (oldest first, a few per page,
"more" while there is more, "now" on the last page), "mine_media" gives an address on this
stand-in to PUT the bytes to, without the session token, and a pulled record's media carry the
address they can be fetched from. An upload address is good for one PUT.
"""
import datetime
import secrets

LOCK = None
DEMO = None
PAGE = 20  # records per list answer


def bind(lock, demo):
    """Shares the stand-in's lock and demo state (kept in DEMO["mine"])."""
    global LOCK, DEMO
    LOCK, DEMO = lock, demo
    demo.setdefault("mine", {})


def library(email):
    return DEMO["mine"].setdefault(email, {"records": {}, "last": ""})


def stamp(lib):
    """A fresh "updated_at": the time in UTC with microseconds, always after the last one."""
    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.%fZ")
    if when <= lib["last"]:
        base = datetime.datetime.strptime(lib["last"], "%Y-%m-%dT%H:%M:%S.%fZ")
        when = (base + datetime.timedelta(microseconds=1)).strftime("%Y-%m-%dT%H:%M:%S.%fZ")
    lib["last"] = when
    return when


def base(handler):
    return "http://%s/" % handler.headers.get("Host", "127.0.0.1")


def media_path(handler, method, path, body):
    """PUT mine-upload/<key> (the bytes) and GET mine-media/<key>. True when answered."""
    if method == "PUT" and path.startswith("mine-upload/"):
        key = path[len("mine-upload/"):]
        with LOCK:
            slot = DEMO.setdefault("mine_uploads", {}).pop(key, None)
        if slot is None:
            handler._send(403, b"this upload address is not valid", "text/plain")
            return True
        with LOCK:
            DEMO.setdefault("mine_media", {})[key] = (handler.headers.get("Content-Type") or slot, body)
        handler._send(200)
        return True
    if method == "GET" and path.startswith("mine-media/"):
        with LOCK:
            found = DEMO.setdefault("mine_media", {}).get(path[len("mine-media/"):])
        if found is None:
            handler._send(404, b"not found", "text/plain")
        else:
            handler._send(200, found[1], found[0])
        return True
    return False


class MineDemo:
    """The "mine_*" actions of the demo service (mixed into the stand-in's Demo)."""

    def ai_mine_put(self, email):
        record = self.body
        if not isinstance(record.get("id"), str) or record.get("type") not in ("job", "page"):
            return self.h._send_json(400, {"error": "A record needs an id and a type."})
        with LOCK:
            lib = library(email)
            kept = {k: v for k, v in record.items() if k not in ("updated_at", "deleted", "deleted_at")}
            kept["updated_at"] = stamp(lib)
            lib["records"][record["id"]] = kept
        self.h._send_json(200, {"ok": True})

    def ai_mine_delete(self, email):
        ident = self.body.get("id")
        if not isinstance(ident, str):
            return self.h._send_json(400, {"error": "Which record?"})
        with LOCK:
            lib = library(email)
            when = stamp(lib)
            lib["records"][ident] = {"id": ident, "deleted": True, "deleted_at": when, "updated_at": when}
        self.h._send_json(200, {"ok": True})

    def ai_mine_media(self, email):
        ident, mime = self.body.get("id"), self.body.get("mime")
        if not isinstance(ident, str) or not isinstance(mime, str):
            return self.h._send_json(400, {"error": "Which file?"})
        key = "%s-%s-%s" % (ident, self.body.get("n", 0), secrets.token_hex(8))
        with LOCK:
            DEMO.setdefault("mine_uploads", {})[key] = mime
        self.h._send_json(200, {"key": key, "upload": base(self.h) + "mine-upload/" + key})

    def ai_mine_list(self, email):
        since = self.query.get("since", "")
        with LOCK:
            lib = library(email)
            changed = sorted((r for r in lib["records"].values() if r["updated_at"] > since),
                             key=lambda r: r["updated_at"])
            now = stamp(lib)
        page = changed[:PAGE]
        items = []
        for record in page:
            out = dict(record)
            if isinstance(record.get("media"), list):
                out["media"] = [{"url": base(self.h) + "mine-media/" + m["key"], "mime": m.get("mime", "")}
                                for m in record["media"] if isinstance(m, dict) and isinstance(m.get("key"), str)]
            items.append(out)
        answer = {"items": items, "more": len(changed) > PAGE}
        if not answer["more"]:
            answer["now"] = now
        self.h._send_json(200, answer)
