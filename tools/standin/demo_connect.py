"""The demo's connections: provider keys kept as hints, MCP apps found by a search, connected
on the service's side (with a sign-in page of the demo's own), with a token or at once, and a
Higgsfield account with a balance.

The sign-in page ("connect/signin") asks to allow or deny; both end at the app's callback
address "tamsor-ai://cb" with the attempt's "state" (and "error" when denied), the allowed one
through a redirect after the connection is recorded ("connect/allow").
"""
import html
import threading
from urllib.parse import quote, urlencode

LOCK = None
DEMO = None

APPS = [
    {"id": "notes", "name": "Big Notes", "url": "https://mcp.bignotes.example/mcp",
     "what": "Notes and docs for your team", "site": "bignotes.example", "mode": "signin"},
    {"id": "tasks", "name": "Taskboard", "url": "https://mcp.taskboard.example/sse",
     "what": "Boards, tasks and due dates", "site": "taskboard.example",
     "token": "https://taskboard.example/settings/tokens", "tokenOnly": True, "mode": "token"},
    {"id": "weather", "name": "Open Weather", "url": "https://mcp.weather.example/mcp",
     "what": "Forecasts for any place", "site": "weather.example", "mode": "open"},
    {"id": "files", "name": "Cloud Files", "url": "https://mcp.cloudfiles.example/mcp",
     "what": "Your files and folders", "site": "cloudfiles.example", "mode": "signin"},
]
NAMES = {"openai": "OpenAI", "anthropic": "Anthropic", "gemini": "Google", "elevenlabs": "ElevenLabs",
         "higgsfield": "Higgsfield"}

PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Sign in to %(name)s</title>
<style>body{font-family:system-ui,sans-serif;background:#f5f7ff;color:#1b1f3b;margin:0}
main{max-width:28rem;margin:12vh auto;padding:2rem;background:#fff;border-radius:16px}
a{display:inline-block;margin:1rem .5rem 0 0;padding:.7rem 1.4rem;border-radius:999px;text-decoration:none}
#allow{background:#4f46e5;color:#fff}#deny{background:#eef;color:#4f46e5}</style></head>
<body><main><h1>%(name)s</h1><p>Tamsor AI would like to use your %(name)s account.</p>
<a id="allow" href="%(allow)s">Allow</a><a id="deny" href="%(deny)s">Deny</a></main></body></html>
"""


def bind(lock, demo):
    global LOCK, DEMO
    LOCK, DEMO = lock, demo
    demo.setdefault("connect", {})


def _account(email):
    return DEMO["connect"].setdefault(email, {"keys": {}, "connected": [], "hf": False, "pending": {}})


class ConnectDemo:
    """Mixed into the stand-in's Demo: the connection actions and the sign-in page."""

    def _base(self):
        return "http://%s/" % self.h.headers.get("Host", "127.0.0.1")

    def connect_page(self):
        """The demo's sign-in pages, shown in the app's sign-in window (no token there)."""
        q = self.query
        with LOCK:
            attempt = DEMO["connect"].get("attempts", {}).get(q.get("attempt", ""))
        if attempt is None:
            return self.h._send(404, b"This sign-in has ended.", "text/plain")
        back = "tamsor-ai://cb?" + urlencode({"state": attempt["state"]}) if attempt["state"] else "tamsor-ai://cb"
        if self.path == "connect/signin":
            page = PAGE % {
                "name": html.escape(attempt["name"]),
                "allow": html.escape("allow?" + urlencode({"attempt": q.get("attempt", "")})),
                "deny": html.escape(back + ("&" if "?" in back else "?") + "error=" + quote("You said no.")),
            }
            return self.h._send(200, page.encode(), "text/html; charset=utf-8")
        if self.path == "connect/allow":
            with LOCK:
                account = _account(attempt["email"])
                if attempt["kind"] == "hf":
                    account["hf"] = True
                elif not any(c["url"] == attempt["url"] for c in account["connected"]):
                    account["connected"].append({"url": attempt["url"], "name": attempt["name"]})
            return self.h._send(302, b"", "text/plain", {"Location": back})
        return self.h._send(404, b"not found", "text/plain")

    def _attempt(self, email, kind, url, name, state):
        key = "a%d" % (len(DEMO["connect"].setdefault("attempts", {})) + 1)
        with LOCK:
            DEMO["connect"]["attempts"][key] = {"email": email, "kind": kind, "url": url, "name": name,
                                               "state": state}
        return self._base() + "connect/signin?" + urlencode({"attempt": key})

    def ai_keys(self, email):
        account = _account(email)
        if self.method == "POST":
            provider = str(self.body.get("provider", ""))
            key = str(self.body.get("key", ""))
            if provider not in NAMES:
                return self.h._send_json(400, {"error": "Unknown provider."})
            if key == "":
                account["keys"].pop(provider, None)
            elif len(key) < 12 or " " in key:
                return self.h._send_json(400, {"error": "%s didn't accept that key." % NAMES[provider]})
            else:
                account["keys"][provider] = "…" + key[-4:]
        self.h._send_json(200, {"keys": dict(account["keys"])})

    def ai_mcp_list(self, email):
        self.h._send_json(200, {"connected": list(_account(email)["connected"])})

    def ai_mcp_search(self, email):
        q = self.query.get("q", "").strip().lower()
        found = [{k: v for k, v in a.items() if k != "mode"} for a in APPS
                 if not q or q in (a["name"] + " " + a["what"] + " " + a["site"]).lower()]
        self.h._send_json(200, {"apps": found})

    def ai_mcp_start(self, email):
        url = str(self.body.get("url", ""))
        name = str(self.body.get("name", "")) or "app"
        state = self.body.get("state") if isinstance(self.body.get("state"), str) else ""
        known = next((a for a in APPS if a["url"] == url), None)
        mode = known["mode"] if known else "signin"
        account = _account(email)
        if mode == "open":
            if not any(c["url"] == url for c in account["connected"]):
                account["connected"].append({"url": url, "name": name})
            return self.h._send_json(200, {"open": True})
        if mode == "token":
            return self.h._send_json(200, {"needsToken": True})
        self.h._send_json(200, {"url": self._attempt(email, "mcp", url, name, state)})

    def ai_mcp_disconnect(self, email):
        url = str(self.body.get("url", ""))
        account = _account(email)
        account["connected"] = [c for c in account["connected"] if c["url"] != url]
        self.h._send_json(200, {"ok": True})

    def ai_hf_status(self, email):
        if _account(email)["hf"]:
            return self.h._send_json(200, {"connected": True, "balance": "$12.40", "email": email})
        self.h._send_json(200, {"connected": False})

    def ai_hf_connect(self, email):
        self.h._send_json(200, {"url": self._attempt(email, "hf", "", "Higgsfield", self.query.get("state", ""))})

    def ai_hf_disconnect(self, email):
        _account(email)["hf"] = False
        self.h._send_json(200, {"connected": False})
