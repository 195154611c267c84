"""The demo service's prompt library ("lib") and photo ideas ("ideas").

The library is generated the same way on every start: 46,149 cards, 10,035 weekly trend prompts
and 36,114 situation prompts, in twelve categories and seven output kinds, some for one
audience. "lib" filters it (q, src, cat, type, g), pages it 40 at a time and counts the
categories of the search; "lib&id=" answers one card's full prompt.
"""
import threading

TOTAL, TRENDS = 46149, 10035
PAGE = 40

CATS = [  # name, Arabic, kind, picture words
    ("Portraits", "بورتريه", "image"), ("Travel", "سفر", "image"), ("Food", "طعام", "image"),
    ("Short films", "أفلام قصيرة", "video"), ("Music", "موسيقى", "sound"), ("Stories", "قصص", "writing"),
    ("Study", "دراسة", "writing"), ("Social posts", "منشورات", "social"), ("Small business", "أعمال صغيرة", "business"),
    ("Careers", "وظائف", "business"), ("Websites", "مواقع", "web"), ("Apps", "تطبيقات", "web"),
]
SUBJECTS = [
    ("city at dusk", "مدينة عند الغروب"), ("grandmother's kitchen", "مطبخ الجدة"), ("desert road trip", "رحلة في الصحراء"),
    ("rainy café", "مقهى ممطر"), ("first day at work", "أول يوم في العمل"), ("birthday surprise", "مفاجأة عيد ميلاد"),
    ("bakery opening", "افتتاح مخبز"), ("mountain sunrise", "شروق فوق الجبل"), ("job interview", "مقابلة عمل"),
    ("wedding toast", "كلمة في حفل زفاف"), ("school project", "مشروع مدرسي"), ("night market", "سوق ليلي"),
    ("football final", "نهائي كرة القدم"), ("family dinner", "عشاء عائلي"), ("c++ & co", "سي++ وشركاه"),
]
SHAPES = [
    ("Cinematic %s", "%s بأسلوب سينمائي", "A film still of a %s, warm light and deep colour."),
    ("%s in one page", "%s في صفحة واحدة", "Everything about a %s, short and clear."),
    ("A poster for a %s", "ملصق عن %s", "A bold poster that tells a %s at a glance."),
    ("Three ideas for a %s", "ثلاث أفكار عن %s", "Three fresh takes on a %s to choose from."),
    ("The perfect message for a %s", "الرسالة المثالية عن %s", "Words that fit a %s, ready to send."),
]

_LOCK = threading.Lock()
_CARDS = []
_LAST = {"key": None, "found": []}


def cards():
    with _LOCK:
        if not _CARDS:
            for n in range(TOTAL):
                trend = n < TRENDS
                cat, cat_ar, kind = CATS[(n * 7 + n // 13) % len(CATS)]
                subject, subject_ar = SUBJECTS[(n * 5 + n // 29) % len(SUBJECTS)]
                en, ar, summary = SHAPES[n % len(SHAPES)]
                card = {"id": "L%05d" % (n + 1), "title": en % subject, "titleAr": ar % subject_ar,
                        "summary": summary % subject, "cat": cat, "catAr": cat_ar, "kind": kind,
                        "src": "trend" if trend else "sit", "g": "" if n % 5 else ("m" if n % 10 else "f")}
                if trend:
                    card["date"] = "2026-W%02d" % (52 - (n % 52))
                _CARDS.append(card)
        return _CARDS


def _match(card, q, src, cat, kind, g):
    if src == "trends" and card["src"] != "trend":
        return False
    if src == "sit" and card["src"] != "sit":
        return False
    if cat and card["cat"] != cat:
        return False
    if kind and card["kind"] != kind:
        return False
    if g and card["g"] not in ("", g):
        return False
    if q:
        q = q.lower()
        return q in card["title"].lower() or q in card["summary"].lower() or q in card["titleAr"]
    return True


def page(query):
    """The answer to one list request."""
    q = query.get("q", "").strip()
    src, cat, kind, g = query.get("src", "all"), query.get("cat", ""), query.get("type", ""), query.get("g", "")
    try:
        offset = max(0, int(query.get("offset", "0") or 0))
    except ValueError:
        offset = 0
    key = (q, src, kind, g)
    with _LOCK:
        same = _LAST["key"] == key
        found = _LAST["found"] if same else None
    if found is None:
        found = [c for c in cards() if _match(c, q, src, "", kind, g)]
        with _LOCK:
            _LAST.update(key=key, found=found)
    shown = [c for c in found if c["cat"] == cat] if cat else found
    counts = {}
    for c in found:
        counts[c["cat"]] = counts.get(c["cat"], 0) + 1
    return {
        "items": [{k: v for k, v in c.items() if k != "g"} for c in shown[offset:offset + PAGE]],
        "matches": len(shown), "total": TOTAL, "trends": TRENDS, "situations": TOTAL - TRENDS,
        "cats": [{"name": n, "ar": a, "count": counts[n]} for n, a, _ in CATS if counts.get(n)],
    }


def prompt(card_id):
    """One card's full prompt, or None for an unknown id."""
    if not (card_id.startswith("L") and card_id[1:].isdigit()):
        return None
    n = int(card_id[1:]) - 1
    if not 0 <= n < TOTAL:
        return None
    c = cards()[n]
    return {"prompt": {
        "why": "It names the subject, the mood and the format, so the first answer is close to what you want.",
        "whyAr": "يسمّي الموضوع والجوّ والشكل، فتأتي الإجابة الأولى قريبة مما تريد.",
        "fields": [
            {"question": {"en": "Who is it for?", "ar": "لمن هو؟"}},
            {"question": {"en": "Which mood do you want?", "ar": "أي جوّ تريد؟"}},
        ],
        "prompt": "%s.\n\n%s\nKeep it specific: the place, the light, the people and one detail that makes it yours.\n"
                  "Format: %s." % (c["title"], c["summary"], c["kind"]),
        "promptAr": "%s.\n\nاجعله محددًا: المكان والضوء والناس وتفصيلة واحدة تجعله لك.\nالشكل: %s." % (c["titleAr"], c["kind"]),
    }}


def ideas(body):
    """The events of a photo-ideas request: what the photos show, then four ideas."""
    arabic = body.get("lang") == "ar"
    images = body.get("images") if isinstance(body.get("images"), list) else []

    def pick(en, ar):
        return ar if arabic else en
    many = len(images) > 1
    sees = pick("%d photos: people outdoors in warm evening light." % len(images) if many else
                "A person outdoors in warm evening light.",
                "%d صور: أشخاص في الخارج في ضوء مسائي دافئ." % len(images) if many else "شخص في الخارج في ضوء مسائي دافئ.")
    items = [
        (pick("A film poster", "ملصق فيلم"), pick("Turn this photo into a dramatic film poster with a bold title.",
                                                  "حوّل الصورة إلى ملصق فيلم درامي بعنوان جريء."), "image"),
        (pick("A short clip", "مقطع قصير"), pick("Bring the photo to life as a five-second clip with a slow push in.",
                                                 "اجعل الصورة مقطعًا من خمس ثوانٍ بحركة اقتراب بطيئة."), "video"),
        (pick("A post for friends", "منشور للأصدقاء"), pick("Write a warm caption to share this moment with friends.",
                                                           "اكتب تعليقًا دافئًا لمشاركة هذه اللحظة مع الأصدقاء."), "social"),
        (pick("A short story", "قصة قصيرة"), pick("Write a one-page story that starts in this photo.",
                                                 "اكتب قصة من صفحة واحدة تبدأ في هذه الصورة."), "writing"),
    ]
    events = [{"event": "sees", "data": {"sees": sees}, "pause": 0.6}]
    for title, text, kind in items:
        events.append({"event": "idea", "data": {"title": title, "text": text, "kind": kind}, "pause": 0.5})
    events.append({"event": "done", "data": {}})
    return events
