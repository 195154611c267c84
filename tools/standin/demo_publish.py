"""The demo's publishing actions: the user's own accounts, deploys, the database tables, the
custom domain and restoring a published version, answered like the service.

Accounts belong to the signed-in user (DEMO["accounts"][email]), not to one build; what a build
published (links, domain, versions) is kept on the build. Credentials are checked for shape and
then dropped: the demo keeps only who is connected and whether Supabase got an access token.
"""
import json
import re
import time

import demo_build

KINDS = ("supabase", "github", "vercel", "netlify", "cloudflare", "firebase")
NAMES = {"supabase": "Supabase", "github": "GitHub", "vercel": "Vercel", "netlify": "Netlify",
         "cloudflare": "Cloudflare", "firebase": "Firebase"}
DOMAIN = re.compile(r"^(?=.{4,253}$)([a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?\.)+[a-z]{2,63}$")


def schema_for(build):
    """The tables the demo agent asks for when the request keeps visitors' data."""
    words = ("form", "sign", "list", "book", "data", "نموذج", "تسجيل", "حجز", "بيانات")
    if not any(w in build.request.lower() for w in words):
        return None
    return {"tables": ["signups", "messages"],
            "sql": "create table signups (\n  id bigint generated always as identity primary key,\n"
                   "  email text not null,\n  created_at timestamptz default now()\n);\n"
                   "alter table signups enable row level security;\n"
                   "create table messages (\n  id bigint generated always as identity primary key,\n"
                   "  body text not null\n);\nalter table messages enable row level security;\n"}


def files_extra(build, email):
    """What build_files adds for publishing: links, connections, versions, schema and domain."""
    with demo_build.LOCK:
        accounts = dict(demo_build.DEMO.setdefault("accounts", {}).get(email, {}))
        links = {k: dict(v) for k, v in getattr(build, "links", {}).items()}
        domain = getattr(build, "domain", None)
        tables_made = getattr(build, "tables_made", False)
    extra = {"links": links,
             "connections": {k: {key: v for key, v in a.items() if not key.startswith("_")} for k, a in accounts.items()}}
    schema = schema_for(build)
    if schema and not tables_made:
        extra["schema"] = schema
    if domain is not None:
        extra["domain"] = dict(domain)
    return extra


class PublishDemo:
    """Mixed into the demo handler before the build actions."""

    def files_answer(self, build, email):
        answer = super().files_answer(build, email)
        answer.update(files_extra(build, email))
        return answer

    def _accounts(self, email):
        return demo_build.DEMO.setdefault("accounts", {}).setdefault(email, {})

    def _published(self):
        build = self._build()
        if build is None:
            self.h._send_json(404, {"error": "No such build."})
            return None
        if not build.version:
            self.h._send_json(409, {"error": "Publish the site first."})
            return None
        return build

    def ai_build_connect(self, email):
        kind = self.body.get("kind")
        if kind not in KINDS:
            return self.h._send_json(400, {"error": "Unknown account kind."})
        field = lambda key: self.body.get(key) if isinstance(self.body.get(key), str) else ""
        token = field("token")
        if kind == "supabase":
            m = re.match(r"^https://([a-z0-9]{6,40})\.supabase\.co/?$", field("url").strip())
            if not m or not field("anon").strip():
                return self.h._send_json(400, {"error": "Check the project address and the public key."})
            connection = {"ref": m.group(1), "_token": bool(token.strip())}
        elif kind == "firebase":
            try:
                key = json.loads(token)
            except ValueError:
                key = None
            if not isinstance(key, dict) or key.get("type") != "service_account":
                return self.h._send_json(400, {"error": "That is not a service account key."})
            connection = {"ref": str(key.get("project_id") or "firebase-project")}
            if field("site"):
                connection["site"] = field("site")
        else:
            if len(token.strip()) < 8:
                return self.h._send_json(400, {"error": "%s refused that token." % NAMES[kind]})
            connection = {"github": {"login": "demo-user"}, "vercel": {"user": "demo-user"},
                          "netlify": {"user": "demo-user"}, "cloudflare": {"user": "demo-user"}}[kind]
            if kind == "vercel" and field("team"):
                connection["team"] = field("team")
            if kind == "cloudflare" and field("account"):
                connection["account"] = field("account")
        time.sleep(0.3)
        with demo_build.LOCK:
            self._accounts(email)[kind] = connection
        self.h._send_json(200, {"connection": {k: v for k, v in connection.items() if not k.startswith("_")}})

    def ai_build_disconnect(self, email):
        with demo_build.LOCK:
            self._accounts(email).pop(self.body.get("kind"), None)
        self.h._send_json(200, {"ok": True})

    def ai_build_ship(self, email):
        build = self._published()
        if build is None:
            return
        kind = self.body.get("kind")
        with demo_build.LOCK:
            account = self._accounts(email).get(kind)
        if kind not in KINDS or kind == "supabase":
            return self.h._send_json(400, {"error": "That account doesn't take a deploy."})
        if account is None:
            return self.h._send_json(400, {"error": "Connect %s first." % NAMES[kind]})
        time.sleep(1.0)
        hosts = {"vercel": "https://%s.vercel.app/", "netlify": "https://%s.netlify.app/",
                 "cloudflare": "https://%s.pages.dev/", "firebase": "https://%s.web.app/"}
        if kind == "github":
            link = {"url": "https://github.com/%s/%s" % (account.get("login", "demo-user"), build.slug),
                    "repo": build.slug}
        else:
            link = {"url": hosts[kind] % build.slug}
        link["at"] = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())
        with demo_build.LOCK:
            build.links = getattr(build, "links", {})
            build.links.setdefault(kind, {}).update(link)
        self.h._send_json(200, link)

    def ai_build_db_apply(self, email):
        build = self._published()
        if build is None:
            return
        with demo_build.LOCK:
            account = self._accounts(email).get("supabase")
        schema = schema_for(build)
        if account is None:
            return self.h._send_json(400, {"error": "Connect Supabase first."})
        if schema is None:
            return self.h._send_json(400, {"error": "This site needs no tables."})
        time.sleep(0.8)
        if not account.get("_token"):
            return self.h._send_json(200, {"paste": True, "sql": schema["sql"],
                                           "link": "https://supabase.com/dashboard/project/%s/sql/new" % account["ref"]})
        with demo_build.LOCK:
            build.tables_made = True
            build.links = getattr(build, "links", {})
            build.links["supabase"] = {"tables": schema["tables"]}
        self.h._send_json(200, {"tables": schema["tables"]})

    def ai_build_domain(self, email):
        build = self._published()
        if build is None:
            return
        name = self.body.get("domain")
        name = name.strip().lower().rstrip(".") if isinstance(name, str) else ""
        if not DOMAIN.match(name):
            return self.h._send_json(400, {"error": "That doesn't look like a domain name."})
        time.sleep(0.5)
        # The records come with the first check, as the service's lookup takes a moment.
        domain = {"name": name, "live": False, "url": "https://%s/" % name, "checks": 0}
        with demo_build.LOCK:
            build.domain = domain
        self.h._send_json(200, {"domain": {k: v for k, v in domain.items() if k != "checks"}})

    def ai_build_domain_check(self, email):
        build = self._published()
        if build is None:
            return
        with demo_build.LOCK:
            domain = getattr(build, "domain", None)
            if domain is not None:
                domain["checks"] += 1
                sub = domain["name"].count(".") > 1
                first = domain["name"].split(".")[0] if sub else "@"
                seen = domain["checks"] >= 3
                domain["records"] = [
                    {"type": "CNAME" if sub else "A", "name": first,
                     "value": "sites.tamsor.demo" if sub else "203.0.113.10", "ok": domain["checks"] >= 2,
                     "why": "Points your domain at Tamsor." if sub else "Points the bare domain at Tamsor."},
                    {"type": "TXT", "name": "_tamsor." + (first if sub else domain["name"]),
                     "value": "tamsor-verify=" + build.id, "ok": seen, "why": "Proves the domain is yours."}]
                domain["live"] = seen
                if seen:
                    domain.pop("records")
        time.sleep(0.7)
        if domain is None:
            return self.h._send_json(404, {"error": "No domain to check."})
        self.h._send_json(200, {"domain": {k: v for k, v in domain.items() if k != "checks"}})

    def ai_build_domain_remove(self, email):
        build = self._published()
        if build is None:
            return
        time.sleep(0.4)
        with demo_build.LOCK:
            build.domain = None
        self.h._send_json(200, {"ok": True})

    def ai_build_restore(self, email):
        build = self._published()
        if build is None:
            return
        n = self.body.get("n")
        if not isinstance(n, int) or isinstance(n, bool) or not 1 <= n <= build.version:
            return self.h._send_json(404, {"error": "No such version."})
        time.sleep(0.8)
        with demo_build.LOCK:
            build.version += 1
            build.notes = getattr(build, "notes", {})
            build.notes[build.version] = build.pick("Restored v%d" % n, "استرجاع v%d" % n)
        self.h._send_json(200, {"slug": build.slug, "version": build.version})
