// What the result screen derives from a job: a table of job states (reached through the
// service's events, as a run reaches them) against the sections, progress, status sentence and
// card texts the screen shows, in English and Arabic; then the unique sources, the next steps,
// and the view model's notifications, job switch and picture addresses.
#include "Job.h"
#include "HeldPictures.h"
#include "ResultState.h"
#include "Settings.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

// Inserts the pairs in order, so a key given twice keeps its last value. The table rows use it
// because it yields a ready QJsonObject that can be streamed with << or nested in another value.
QJsonObject o(std::initializer_list<QPair<QString, QJsonValue>> fields)
{
    QJsonObject out;
    for (const auto &f : fields)
        out.insert(f.first, f.second);
    return out;
}

// An event as [name, data].
QJsonArray ev(const QString &name, const QJsonObject &data = {})
{
    // The order is fixed: feed() reads position 0 as the name and position 1 as the data. Without
    // a second argument the data is an empty object, so an event such as "answered" still arrives
    // as a well-formed pair.
    return {name, data};
}

// Hands the events to the job as a run would, then shows any text still gathered (every event
// other than "text" moves the gathered text onto the screen first).
void feed(Job &job, const QJsonArray &events)
{
    // Events go in strictly in list order, because rows depend on it: an "error" after "text"
    // gives another phase than an "error" alone.
    for (const auto &e : events) {
        const auto pair = e.toArray();
        job.take(pair.at(0).toString(), pair.at(1).toObject());
    }
    // Without this closing event, a list that ends in "text" would leave its words gathered and
    // not yet shown, and the "streaming text" row would miss its answer section and phase 2.
    job.take(QStringLiteral("tick"), {});
}
// Lets a test write the events as a braced list. They are packed into one array and handed to the
// overload above, so the closing tick comes once per call and not once per event. A test that
// wants separate updates has to call feed() several times, as tellsOnlyChanges() does.
void feed(Job &job, std::initializer_list<QJsonArray> events)
{
    QJsonArray all;
    for (const auto &e : events)
        all.append(e);
    feed(job, all);
}

// Keeps the order of the strings, so comparing two such values checks the order of sections or
// steps as well as their presence.
QJsonValue list(const QStringList &l)
{
    return QJsonArray::fromStringList(l);
}

// Turns the derived struct into an object keyed by field name, which lets a table row name just
// the fields it cares about. A field added to Derived must be added here too before a row can use
// it; derived() fails on a key it does not find here.
QJsonObject fields(const ResultState::Derived &d)
{
    return {
        {"made", d.made},
        {"wordsReply", d.wordsReply},
        {"phase", d.phase},
        {"steps", list(d.steps)},
        {"failedStep", d.failedStep},
        {"status", d.status},
        {"indicator", d.indicator},
        {"makingText", d.makingText},
        {"streaming", d.streaming},
        {"docked", d.docked},
        {"sections", list(d.sections)},
        {"routeName", d.routeName},
        {"routeWhy", d.routeWhy},
        {"routeProvider", d.routeProvider},
        {"pointsLine", d.pointsLine},
        {"photoLine", d.photoLine},
        {"scoreText", d.scoreText},
        {"scoreLow", d.scoreLow},
        {"fixedLine", d.fixedLine},
        {"problemIcon", d.problemIcon},
        {"problemHeading", d.problemHeading},
    };
}

// Text for failure messages. A JSON document needs an array or object at its root, so the value is
// wrapped in an array and the two outer brackets are cut off again: the number 3 becomes [3] and
// then 3, and a string keeps its quotes.
QString json(const QJsonValue &v)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

const QString ar = QStringLiteral("ar");
const QString en = QStringLiteral("en");

// Four labels per kind of result, matched by position to the phase, which runs from 0 to 3.
// failedStep is a position in the same list, with -1 for no failure. Replacing a label here
// changes what the rows expect, not what the screen shows.
const QJsonArray wordSteps{"Prompt", "On it", "Answer", "Checked"};
const QJsonArray pictureSteps{"Prompt", "On it", "Made", "Checked"};
const QJsonArray movingSteps{"Prompt", "On it", "Made", "Ready"};

// The routes differ in the points they carry, and rows depend on that: 12 gives the estimate
// "~12", 40 gives "~40", and 0 in the next route gives an empty line. The image route has no
// points at all.
const QJsonObject sonnet{{"kind", "general"}, {"name", "Claude Sonnet"}, {"provider", "anthropic"},
                         {"why", "Best for careful writing"}, {"points", 12}};
const QJsonObject marketing{{"kind", "marketing"}, {"name", "GPT"}, {"provider", "openai"}, {"points", 0}};
const QJsonObject videoRoute{{"kind", "video"}, {"name", "Veo"}, {"provider", "gemini-video"}, {"points", 40}};
const QJsonObject imageRoute{{"kind", "image"}, {"name", "Imagen"}, {"provider", "gemini-image"}};
const QJsonObject prompt{{"prompt", "Write a short poem about the sea."}, {"score", 8}};
// Nine characters long, counting the trailing space. tellsOnlyChanges() multiplies this length to
// prove that repeated chunks were really added.
const QJsonObject chunk{{"t", "The sea, "}};

// The route that says whether the attached photo was used.
QJsonObject photoTold(bool used)
{
    // Works on a copy, so the shared route constant stays without a "photo" key. That matters
    // because three cases are told apart: key missing, true and false.
    auto route = sonnet;
    route.insert("photo", used);
    return route;
}

// Builds the expected section list in the order the screen shows it. The names are read as
// Latin-1, which is enough for the plain ASCII names used here.
QStringList sections(std::initializer_list<const char *> extra)
{
    QStringList out;
    for (const char *s : extra)
        out << QString::fromLatin1(s);
    return out;
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name ending in
// _data, calling it once per row. Tests build their own jobs, but the language setting is shared
// by the whole process. As the class has Q_OBJECT and lives in a .cpp file, the generated moc file
// must be included at the end, or the program does not link.
class TestResultState : public QObject
{
    Q_OBJECT

    static void setLanguage(const QString &lang) { Settings::set(QStringLiteral("lang"), lang); }

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, including failed ones. An
    // Arabic row therefore cannot leak its language into later tests such as keptCreation(), which
    // compares the English "4 points" without setting a language itself.
    void cleanup() { setLanguage(en); }

    // Job states reached by events → what the screen derives. Only the fields a row names are
    // compared. "setup" holds what is set besides events: the request's "kind" and an attached
    // photo (the home screen), a first look and its step, and the kind of a media file written.
    void derived_data()
    {
        // Rows must stream their values in this column order and with these types, since Qt Test
        // checks the type of a value as it is streamed. The names must match the QFETCH calls in
        // derived().
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QJsonObject>("setup");
        QTest::addColumn<QJsonArray>("events");
        QTest::addColumn<QJsonObject>("expected");

        const QJsonObject none;
        // Sections as a JSON value, ready to stand beside a field name in an expected object.
        const auto S = [](std::initializer_list<const char *> s) { return list(sections(s)); };

        // The baseline for a job with no events and no request. An empty kind counts as a reply in
        // words, and the name and provider have fallbacks, so the screen has something to show
        // before a route comes. The working section is there from the start.
        QTest::newRow("nothing yet") << en << none << QJsonArray{}
            << o({{"made", ""}, {"wordsReply", true}, {"phase", 0}, {"steps", wordSteps}, {"failedStep", -1},
                  {"status", "Writing the prompt for Tamsor AI…"}, {"indicator", "thinking"},
                  {"makingText", "Writing the prompt for Tamsor AI…"}, {"streaming", true}, {"docked", false},
                  {"sections", S({"header", "route", "progress", "working", "media"})},
                  {"routeName", "Tamsor AI"}, {"routeWhy", ""}, {"routeProvider", "anthropic"}, {"pointsLine", ""}});
        QTest::newRow("nothing yet, Arabic") << ar << none << QJsonArray{}
            << o({{"steps", QJsonArray{"الطلب", "يعمل", "الإجابة", "روجع"}},
                  {"status", "يكتب الطلب لـ Tamsor AI…"}, {"routeName", "Tamsor AI"}});
        // The request's kind alone is enough to pick the picture steps and the "making" indicator;
        // no route is needed. The status still speaks of writing the prompt, because phase 0 has
        // not been left.
        QTest::newRow("picture request before any event") << en << o({{"kind", "image"}}) << QJsonArray{}
            << o({{"made", "image"}, {"wordsReply", false}, {"steps", pictureSteps}, {"indicator", "making"},
                  {"makingText", "Writing the prompt for Tamsor AI…"}});
        QTest::newRow("song request before any event") << en << o({{"kind", "music"}}) << QJsonArray{}
            << o({{"made", "music"}, {"steps", movingSteps}, {"indicator", "song"}});
        // A route fills in the name, the reason and the estimate but leaves the phase at 0. The
        // prompt event is what moves it to 1.
        QTest::newRow("route only") << en << none << QJsonArray{ev("route", sonnet)}
            << o({{"made", "general"}, {"wordsReply", true}, {"phase", 0},
                  {"status", "Writing the prompt for Claude Sonnet…"}, {"routeName", "Claude Sonnet"},
                  {"routeWhy", "Best for careful writing"}, {"pointsLine", "~12"}});
        // In Arabic the estimate's sign stays before its number: one left-to-right run.
        QTest::newRow("route only, Arabic") << ar << none << QJsonArray{ev("route", sonnet)}
            << o({{"pointsLine", "\u2066~12\u2069"}});
        // An estimate of 0 is treated as none and leaves the line empty. A charge of 0 after
        // "done" is different and is shown as "0 points", as a later row checks.
        QTest::newRow("route with no estimate") << en << none << QJsonArray{ev("route", marketing)}
            << o({{"routeName", "GPT"}, {"routeProvider", "openai"}, {"pointsLine", ""}});
        // The prompt section is inserted between progress and working, not appended, so the
        // expected list fixes its place as well as its presence.
        QTest::newRow("prompt") << en << none << QJsonArray{ev("route", sonnet), ev("prompt", prompt)}
            << o({{"phase", 1}, {"status", "Claude Sonnet is on it…"},
                  {"sections", S({"header", "route", "progress", "prompt", "working", "media"})}});
        QTest::newRow("prompt, Arabic") << ar << none << QJsonArray{ev("route", sonnet), ev("prompt", prompt)}
            << o({{"phase", 1}, {"status", "Claude Sonnet يعمل عليه…"}});
        // Text moves the phase to 2 and adds the answer at the end. The working section stays next
        // to it, because the job is neither done nor failed.
        QTest::newRow("streaming text") << en << none
            << QJsonArray{ev("route", sonnet), ev("prompt", prompt), ev("text", chunk)}
            << o({{"phase", 2}, {"status", "Claude Sonnet is answering…"}, {"streaming", true}, {"docked", false},
                  {"sections", S({"header", "route", "progress", "prompt", "working", "media", "answer"})}});
        QTest::newRow("streaming text, Arabic") << ar << none << QJsonArray{ev("route", sonnet), ev("text", chunk)}
            << o({{"status", "Claude Sonnet يجيب…"}});
        // Both a queued media job and text are present here, and the two would give different
        // sentences. The answering sentence has to win.
        QTest::newRow("text wins over media status") << en << none
            << QJsonArray{ev("route", sonnet), ev("job", o({{"status", "queued"}})), ev("text", chunk)}
            << o({{"status", "Claude Sonnet is answering…"}});
        // A queued job is not a result yet, so the phase stays at 1 and only the sentence and
        // indicator speak of making. The completed job in a later row is what reaches phase 2.
        QTest::newRow("media being made") << en << none
            << QJsonArray{ev("route", videoRoute), ev("prompt", prompt), ev("job", o({{"status", "queued"}}))}
            << o({{"made", "video"}, {"phase", 1}, {"status", "Veo is making it…"}, {"indicator", "making"},
                  {"steps", movingSteps}, {"pointsLine", "~40"}});
        QTest::newRow("media being made, Arabic") << ar << none
            << QJsonArray{ev("route", videoRoute), ev("job", o({{"status", "queued"}}))}
            << o({{"status", "Veo يصنعه…"}, {"steps", QJsonArray{"الطلب", "يعمل", "صُنع", "جاهز"}}});
        // Phase 3 is reached as soon as the answer is complete, before any check has arrived.
        // Streaming ends and docked turns on, yet the working section stays because "done" has not
        // come.
        QTest::newRow("answered") << en << none
            << QJsonArray{ev("route", sonnet), ev("prompt", prompt), ev("text", chunk), ev("answered")}
            << o({{"phase", 3}, {"status", "Checking it against your brief…"}, {"streaming", false}, {"docked", true},
                  {"sections", S({"header", "route", "progress", "prompt", "working", "media", "answer"})}});
        QTest::newRow("answered, Arabic") << ar << none << QJsonArray{ev("text", chunk), ev("answered")}
            << o({{"status", "يراجعه مقابل طلبك…"}});
        // The status must come from the event itself and not from its text: an empty "fix" still
        // shows the sentence. The Arabic row passes a text and gets the same fixed sentence
        // without that text in it.
        QTest::newRow("fixing with no text") << en << none
            << QJsonArray{ev("text", chunk), ev("answered"), ev("fixing", o({{"fix", ""}}))}
            << o({{"status", "Fixing one miss…"}});
        QTest::newRow("fixing, Arabic") << ar << none
            << QJsonArray{ev("text", chunk), ev("answered"), ev("fixing", o({{"fix", "the price"}}))}
            << o({{"status", "يصلح نقصًا واحدًا…"}});
        // A check event adds its section after the answer while the working section is still
        // shown. Since the event carries no "fixed" text, fixedLine stays empty instead of showing
        // a bare label.
        QTest::newRow("checked, not done") << en << none
            << QJsonArray{ev("route", sonnet), ev("prompt", prompt), ev("text", chunk), ev("answered"),
                          ev("check", o({{"score", 8}, {"checks", QJsonArray{o({{"ok", true}, {"text", "Short"}})}}}))}
            << o({{"phase", 3}, {"scoreText", "8/10"}, {"scoreLow", false}, {"fixedLine", ""},
                  {"sections", S({"header", "route", "progress", "prompt", "working", "media", "answer", "check"})}});
        // The phase follows the furthest thing that has arrived, so a check with no prompt or text
        // before it still gives 3. A score of 6 counts as low here, while the rows with 8 and 12
        // do not.
        QTest::newRow("check alone lights every step") << en << none << QJsonArray{ev("check", o({{"score", 6}}))}
            << o({{"phase", 3}, {"scoreText", "6/10"}, {"scoreLow", true}});
        // The number is not clamped to the scale: 12 is printed as "12/10".
        QTest::newRow("score above ten shown as it is") << en << none << QJsonArray{ev("check", o({{"score", 12}}))}
            << o({{"scoreText", "12/10"}, {"scoreLow", false}});
        QTest::newRow("fixed") << en << none << QJsonArray{ev("check", o({{"score", 9}, {"fixed", "Added the price"}}))}
            << o({{"fixedLine", "Fixed: Added the price"}});
        QTest::newRow("fixed, Arabic") << ar << none << QJsonArray{ev("check", o({{"score", 9}, {"fixed", "السعر"}}))}
            << o({{"fixedLine", "أُصلح: السعر"}});
        // The full run in English. "done" removes the working section, and the extra sections
        // follow the check in a fixed order. The charge of 9 fills the points line although this
        // route's estimate was 0 and showed nothing.
        QTest::newRow("done with suggestions and steps") << en << none
            << QJsonArray{ev("route", marketing), ev("prompt", prompt), ev("text", chunk), ev("answered"),
                          ev("check", o({{"score", 9}})), ev("next", o({{"items", QJsonArray{"Shorter", "In French"}}})),
                          ev("done", o({{"points", 9}, {"left", 91}}))}
            << o({{"phase", 3}, {"streaming", false}, {"docked", true}, {"pointsLine", "9 points"},
                  {"sections", S({"header", "route", "progress", "prompt", "media", "answer", "check", "more", "ideas"})}});
        QTest::newRow("done, charged points win over the estimate, Arabic") << ar << none
            << QJsonArray{ev("route", sonnet), ev("text", chunk), ev("done", o({{"points", 9}}))}
            << o({{"pointsLine", "9 نقطة"}});
        // The singular is chosen for exactly 1. The neighbouring rows cover 0 and 9 with the
        // plural.
        QTest::newRow("done, one point charged: the singular") << en << none
            << QJsonArray{ev("route", sonnet), ev("text", chunk), ev("done", o({{"points", 1}}))}
            << o({{"pointsLine", "1 point"}});
        QTest::newRow("done, nothing charged") << en << none
            << QJsonArray{ev("route", sonnet), ev("text", chunk), ev("done", o({{"points", 0}}))}
            << o({{"pointsLine", "0 points"}});
        // The counterpart of the full run: a general route offers no next steps and no "next"
        // event came, so neither "more" nor "ideas" may appear.
        QTest::newRow("done, general words: no steps, no suggestions") << en << none
            << QJsonArray{ev("route", sonnet), ev("text", chunk), ev("done", o({{"points", 3}}))}
            << o({{"sections", S({"header", "route", "progress", "media", "answer"})}});
        // The failed step is the one after the last phase reached: phase 0 gives step 1. The kind
        // is as empty as in the first row, yet wordsReply is now false, since no words came before
        // the error. The problem section takes its place at the end and working goes away.
        QTest::newRow("failed before the prompt") << en << none << QJsonArray{ev("error", o({{"error", "Busy."}}))}
            << o({{"phase", 0}, {"failedStep", 1}, {"wordsReply", false}, {"streaming", false}, {"docked", true},
                  {"sections", S({"header", "route", "progress", "media", "problem"})},
                  {"problemIcon", "exclamationmark.triangle.fill"}, {"problemHeading", "It stopped part way"}});
        QTest::newRow("failed after the prompt") << en << none
            << QJsonArray{ev("prompt", prompt), ev("error", o({{"error", "Busy."}}))}
            << o({{"phase", 1}, {"failedStep", 2}});
        QTest::newRow("failed after text") << en << none
            << QJsonArray{ev("prompt", prompt), ev("text", chunk), ev("error", o({{"error", "Busy."}}))}
            << o({{"phase", 2}, {"failedStep", 3}, {"streaming", false},
                  {"sections", S({"header", "route", "progress", "prompt", "media", "answer", "problem"})}});
        // A check would normally give phase 3, and adding one for the failed step would then point
        // at 4, past the end of the four labels. After an error the phase is held at 2, so
        // failedStep is at most 3.
        QTest::newRow("failed after the answer never reaches the last step") << en << none
            << QJsonArray{ev("text", chunk), ev("answered"), ev("check", o({{"score", 8}})),
                          ev("error", o({{"error", "Busy."}}))}
            << o({{"phase", 2}, {"failedStep", 3}});
        // Icon and heading are chosen by the error's "code", not by its message. The following
        // rows cover "blocked", and codes that match neither word fall back to the general
        // heading.
        QTest::newRow("failed, limit") << en << none
            << QJsonArray{ev("route", videoRoute), ev("error", o({{"error", "Later."}, {"code", "limit"}}))}
            << o({{"problemIcon", "hourglass"}, {"problemHeading", "Not right now"}});
        QTest::newRow("failed, limit, Arabic") << ar << none << QJsonArray{ev("error", o({{"code", "limit"}}))}
            << o({{"problemHeading", "ليس الآن"}});
        QTest::newRow("failed, blocked") << en << none << QJsonArray{ev("error", o({{"code", "blocked"}}))}
            << o({{"problemIcon", "hand.raised.fill"}, {"problemHeading", "It said no to this one"}});
        QTest::newRow("failed, blocked, Arabic") << ar << none << QJsonArray{ev("error", o({{"code", "blocked"}}))}
            << o({{"problemHeading", "رفض هذا الطلب"}});
        // The code is compared with its case: "Limit" is an unknown code and gets the general
        // heading.
        QTest::newRow("failed, Limit is not limit") << en << none << QJsonArray{ev("error", o({{"code", "Limit"}}))}
            << o({{"problemIcon", "exclamationmark.triangle.fill"}, {"problemHeading", "It stopped part way"}});
        QTest::newRow("failed, general, Arabic") << ar << none << QJsonArray{ev("error", o({{"code", "x"}}))}
            << o({{"problemHeading", "توقف في المنتصف"}});
        // The completed media takes the place of text in reaching phase 2. It also ends the
        // working section before "done" arrives, unlike a text answer, where working stays until
        // the end.
        QTest::newRow("video made, not done: no working view") << en << none
            << QJsonArray{ev("route", videoRoute), ev("prompt", prompt),
                          ev("job", o({{"status", "completed"}, {"url", "https://cdn.example.com/v.mp4"},
                                       {"kind", "video"}}))}
            << o({{"phase", 2}, {"made", "video"}, {"steps", movingSteps},
                  {"sections", S({"header", "route", "progress", "prompt", "media"})}});
        // The media's kind beats the route's: the route says video, the media says audio, and the
        // indicator changes to the song one.
        QTest::newRow("song kind from the media") << en << o({{"mediaKind", "audio"}})
            << QJsonArray{ev("route", videoRoute), ev("job", o({{"status", "queued"}}))}
            << o({{"made", "audio"}, {"indicator", "song"}, {"steps", movingSteps}});
        // Three fields are decided separately. An unknown media kind such as "file" makes
        // wordsReply false, but the indicator and the step labels still fall back to those for
        // words.
        QTest::newRow("any media kind is not words") << en << o({{"mediaKind", "file"}})
            << QJsonArray{ev("route", sonnet), ev("job", o({{"status", "queued"}}))}
            << o({{"made", "file"}, {"wordsReply", false}, {"indicator", "thinking"}, {"steps", wordSteps}});
        // Once a first look exists, its step picks the sentence: 1 gives the "taking shape" text,
        // and both 2 and 3 give the "last details" text, as this group of rows shows.
        QTest::newRow("picture, first look") << en << o({{"kind", "image"}, {"previewStep", 1}}) << QJsonArray{}
            << o({{"makingText", "Taking shape…"}, {"indicator", "making"}});
        QTest::newRow("picture, first look, Arabic") << ar << o({{"kind", "image"}, {"previewStep", 1}}) << QJsonArray{}
            << o({{"makingText", "تتشكل الصورة…"}});
        QTest::newRow("picture, last details") << en << o({{"kind", "image"}, {"previewStep", 2}}) << QJsonArray{}
            << o({{"makingText", "Adding the last details…"}});
        QTest::newRow("picture, last details, Arabic") << ar << o({{"kind", "image"}, {"previewStep", 3}}) << QJsonArray{}
            << o({{"makingText", "يضيف آخر التفاصيل…"}});
        // A search shows as "searching" only until text arrives. From then on the same data shows
        // as "sources", and a search that found no source shows as neither; the next two rows
        // check this.
        QTest::newRow("searching before text") << en << none
            << QJsonArray{ev("search", o({{"query", "sea poems"},
                                          {"sources", QJsonArray{o({{"url", "https://poets.org/a"}})}}}))}
            << o({{"sections", S({"header", "route", "progress", "working", "media", "searching"})}});
        QTest::newRow("sources once text arrives") << en << none
            << QJsonArray{ev("search", o({{"query", "sea poems"},
                                          {"sources", QJsonArray{o({{"url", "https://poets.org/a"}})}}})),
                          ev("text", chunk)}
            << o({{"sections", S({"header", "route", "progress", "working", "media", "answer", "sources"})}});
        QTest::newRow("searches without sources and text: neither") << en << none
            << QJsonArray{ev("search", o({{"query", "sea poems"}})), ev("text", chunk)}
            << o({{"sections", S({"header", "route", "progress", "working", "media", "answer"})}});
        // The photo section comes between progress and working. Until a route says whether the
        // photo was used, the line is neutral and claims nothing.
        QTest::newRow("photo attached, not told") << en << o({{"photo", true}}) << QJsonArray{}
            << o({{"photoLine", "Your photo"}, {"sections", S({"header", "route", "progress", "photo", "working", "media"})}});
        QTest::newRow("photo went in") << en << o({{"photo", true}}) << QJsonArray{ev("route", photoTold(true))}
            << o({{"photoLine", "Your photo went in"}});
        QTest::newRow("photo not used") << en << o({{"photo", true}}) << QJsonArray{ev("route", photoTold(false))}
            << o({{"photoLine", "This AI doesn't use photos"}});
        QTest::newRow("photo lines, Arabic: not told") << ar << o({{"photo", true}}) << QJsonArray{}
            << o({{"photoLine", "صورتك"}});
        QTest::newRow("photo lines, Arabic: went in") << ar << o({{"photo", true}})
            << QJsonArray{ev("route", photoTold(true))} << o({{"photoLine", "صورتك أُرسلت معه"}});
        QTest::newRow("photo lines, Arabic: not used") << ar << o({{"photo", true}})
            << QJsonArray{ev("route", photoTold(false))} << o({{"photoLine", "هذا الذكاء لا يستخدم الصور"}});
        // The count changes the wording from "Your photo" to "Your photos". The Arabic sentence
        // for an AI that does not use photos is the same for one and for two.
        QTest::newRow("two photos, not told") << en << o({{"photo", true}, {"photos", 2}}) << QJsonArray{}
            << o({{"photoLine", "Your photos"}, {"sections", S({"header", "route", "progress", "photo", "working", "media"})}});
        QTest::newRow("two photos went in") << en << o({{"photo", true}, {"photos", 2}})
            << QJsonArray{ev("route", photoTold(true))} << o({{"photoLine", "Your photos went in"}});
        QTest::newRow("two photos, Arabic: went in") << ar << o({{"photo", true}, {"photos", 2}})
            << QJsonArray{ev("route", photoTold(true))} << o({{"photoLine", "صورك أُرسلت معه"}});
        QTest::newRow("two photos, Arabic: not used") << ar << o({{"photo", true}, {"photos", 2}})
            << QJsonArray{ev("route", photoTold(false))} << o({{"photoLine", "هذا الذكاء لا يستخدم الصور"}});
        // "retry" clears the check, and with it the only thing that had raised the phase. The job
        // falls from 3 back to 0, which shows that the phase is worked out anew and not kept as a
        // high-water mark.
        QTest::newRow("a retry takes the check away") << en << none
            << QJsonArray{ev("route", imageRoute), ev("check", o({{"score", 4}})), ev("retry", o({{"why", "Too dark"}}))}
            << o({{"sections", S({"header", "route", "progress", "working", "media"})}, {"phase", 0}});
    }
    // Runs one row: language, then what the home screen would set, then the events, then the media
    // kind, and one derive at the end. The order matters, because events change the job that the
    // earlier steps prepared.
    void derived()
    {
        QFETCH(QString, lang);
        QFETCH(QJsonObject, setup);
        QFETCH(QJsonArray, events);
        QFETCH(QJsonObject, expected);
        // Set before anything is derived, since the derived texts are already in the chosen
        // language.
        setLanguage(lang);

        Job job(QStringLiteral("A poem about the sea"));
        if (setup.contains("kind"))
            job.setRequest({{"brief", job.brief()}, {"kind", setup.value("kind")}});
        if (setup.value("photo").toBool()) {
            QList<QImage> photos;
            // toInt(1) supplies the default, so a row that says just "photo" attaches one picture
            // and "photos": 2 attaches two. The second is filled with another colour, so the two
            // are different images.
            for (int i = 0; i < setup.value("photos").toInt(1); ++i) {
                QImage photo(40, 30, QImage::Format_RGB32);
                photo.fill(i ? Qt::darkRed : Qt::darkCyan);
                photos << photo;
            }
            job.setPhotos(photos);
        }
        // The look is a plain grey square because no row compares its pixels; what counts is that
        // a look exists and which step it is at.
        if (setup.contains("previewStep")) {
            QImage look(16, 16, QImage::Format_RGB32);
            look.fill(Qt::gray);
            job.setPreview(look);
            job.setPreviewStep(setup.value("previewStep").toInt());
        }
        feed(job, events);
        // Applied after the events so that it is the last word on the kind when the job is
        // derived, as for media whose real kind is known once it has been written.
        if (setup.contains("mediaKind"))
            job.setMediaKind(setup.value("mediaKind").toString());
        // Guards the comparison below: a job still settling could give a state between two steps,
        // and the mismatch would then be blamed on the wrong thing.
        QVERIFY(!job.settling());

        const auto got = fields(ResultState::derive(job));
        // Mismatches are gathered and reported together, so one run shows every wrong field of a
        // row. The key check comes first and fails at once, so a misspelt field name is reported
        // as such and not as a wrong value. The three-argument arg() fills the places in one pass,
        // so a percent sign in a value cannot disturb the message.
        QStringList wrong;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            QVERIFY2(got.contains(it.key()), qPrintable(it.key()));
            if (got.value(it.key()) != it.value())
                wrong << QStringLiteral("%1: got %2, expected %3").arg(it.key(), json(got.value(it.key())), json(it.value()));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
    }

    // A finished job rebuilt from Mine is done from the start.
    void keptCreation()
    {
        // No events are fed here: the kept fields alone must lead to the finished state.
        Job::Kept c;
        c.id = QUuid::createUuid();
        c.thread = QUuid::createUuid();
        c.title = QStringLiteral("Sea poem");
        c.brief = QStringLiteral("A poem about the sea");
        c.kind = QStringLiteral("general");
        c.text = QStringLiteral("The sea, the sea.");
        c.model = QStringLiteral("Claude Sonnet");
        c.provider = QStringLiteral("anthropic");
        c.score = 9;
        c.points = 4;
        Job job(c);
        const auto d = ResultState::derive(job);
        QCOMPARE(d.phase, 3);
        QCOMPARE(d.failedStep, -1);
        QVERIFY(!d.streaming);
        QVERIFY(d.docked);
        // The score brings back the check section. There is no prompt section, because a kept
        // creation has a brief but was given no prompt, and no "more", because the kind is
        // general. The points are shown as a charge, without the estimate's "~".
        QCOMPARE(d.sections, sections({"header", "route", "progress", "media", "answer", "check"}));
        QCOMPARE(d.pointsLine, QStringLiteral("4 points"));
    }

    // A video whose media turns out to be a song changes what the job made.
    void madeFollowsTheMedia()
    {
        Job job(QStringLiteral("A clip"));
        // Calls take() directly without the closing tick; that is enough here because a route is
        // not gathered the way text is.
        job.take(QStringLiteral("route"), videoRoute);
        QCOMPARE(ResultState::made(job), QStringLiteral("video"));
        job.setMediaKind(QStringLiteral("audio"));
        QCOMPARE(ResultState::made(job), QStringLiteral("audio"));
        // The request's kind counts only when it is text.
        Job other(QStringLiteral("x"));
        // A number where text is expected must give an empty kind, not "3".
        other.setRequest({{"kind", 3}});
        QCOMPARE(ResultState::made(other), QString());
    }

    void uniqueSources_data()
    {
        QTest::addColumn<QJsonArray>("sources"); // [url, title]
        QTest::addColumn<QJsonArray>("expected"); // [title, host, site]

        QTest::newRow("one per host, the first wins") << QJsonArray{QJsonArray{"https://a.com/1", "A one"},
                                                                    QJsonArray{"https://a.com/2", "A two"},
                                                                    QJsonArray{"https://b.org/", "B"}}
            << QJsonArray{QJsonArray{"A one", "a.com", "a.com"}, QJsonArray{"B", "b.org", "b.org"}};
        QTest::newRow("www. is another host; chips drop it") << QJsonArray{QJsonArray{"https://www.a.com/1", "W"},
                                                                          QJsonArray{"https://a.com/2", "A"},
                                                                          QJsonArray{"https://www.a.com/3", "W3"}}
            << QJsonArray{QJsonArray{"W", "www.a.com", "a.com"}, QJsonArray{"A", "a.com", "a.com"}};
        QTest::newRow("every www. goes from the chip") << QJsonArray{QJsonArray{"https://shop.www.example.com/", "S"}}
            << QJsonArray{QJsonArray{"S", "shop.www.example.com", "shop.example.com"}};
        QJsonArray ten, eight;
        // All ten hosts differ, so nothing is dropped as a duplicate and the limit alone trims the
        // list. The first eight are kept, in the order they came.
        for (int i = 0; i < 10; ++i) {
            ten.append(QJsonArray{QStringLiteral("https://site%1.net/").arg(i), QStringLiteral("Site %1").arg(i)});
            if (i < 8)
                eight.append(QJsonArray{QStringLiteral("Site %1").arg(i), QStringLiteral("site%1.net").arg(i),
                                        QStringLiteral("site%1.net").arg(i)});
        }
        QTest::newRow("at most eight") << ten << eight;
        // Both host and site are expected in the ASCII form used for international domain names,
        // so the two spellings of one host cannot count as two.
        QTest::newRow("international host in its encoded form")
            << QJsonArray{QJsonArray{"https://bücher.de/x", "Books"}}
            << QJsonArray{QJsonArray{"Books", "xn--bcher-kva.de", "xn--bcher-kva.de"}};
    }
    // Checks the static function on a list that came in one event, then checks that the view model
    // gives the same answer when the same sources come one by one. The static result is the
    // reference for the second half.
    void uniqueSources()
    {
        QFETCH(QJsonArray, sources);
        QFETCH(QJsonArray, expected);
        Job job(QStringLiteral("x"));
        QJsonArray items;
        for (const auto &s : sources)
            items.append(o({{"url", s.toArray().at(0)}, {"title", s.toArray().at(1)}}));
        job.take(QStringLiteral("search"), o({{"sources", items}}));
        QJsonArray got;
        for (const auto &v : ResultState::uniqueSources(job)) {
            const auto m = v.toMap();
            got.append(QJsonArray{m.value("title").toString(), m.value("host").toString(), m.value("site").toString()});
        }
        QCOMPARE(got, expected);

        // The screen's state follows the sources as they come, one search event at a time, and
        // reads a list that was replaced whole (a kept result shown again) from its start.
        Job streamed(QStringLiteral("x"));
        ResultState state;
        state.setJob(&streamed);
        for (const auto &item : items) {
            streamed.take(QStringLiteral("search"), o({{"sources", QJsonArray{item}}}));
            QCOMPARE(state.uniqueSources(), ResultState::uniqueSources(streamed));
        }
        // The new list may be shorter than the old one or just as long: ten entries become one,
        // and in the one-source rows one becomes another. Neither a remembered position nor the
        // length alone is enough to notice the change.
        streamed.setSources({{QStringLiteral("Z"), QUrl(QStringLiteral("https://z.example/"))}});
        QCOMPARE(state.uniqueSources(), ResultState::uniqueSources(streamed));
        // Rules out that the comparison above passes because both lists are empty.
        QCOMPARE(state.uniqueSources().size(), 1);
    }

    // The working card lists the last four searches, and shows chips once any source came.
    void searchesWhileWorking()
    {
        Job job(QStringLiteral("x"));
        ResultState state;
        state.setJob(&job);
        QCOMPARE(state.recentSearches(), QStringList());
        QVERIFY(!state.foundSources());
        QStringList all;
        for (int i = 1; i <= 6; ++i) {
            all << QStringLiteral("query %1").arg(i);
            job.take(QStringLiteral("search"), o({{"query", all.last()}}));
            // At i = 4 the window starts at 0 and holds all four; at i = 6 it starts at 2 and
            // holds queries 3 to 6, oldest first. std::max keeps the start from going negative in
            // the first rounds.
            QCOMPARE(state.recentSearches(), all.mid(std::max(0, i - 4)));
        }
        // A source without a host still counts as found (its chip is left out).
        job.take(QStringLiteral("search"), o({{"sources", QJsonArray{o({{"url", "https:///nohost"}})}}}));
        // The expected value is read from the job itself, so the flag is tied to whether the job
        // holds any source and not to how it treats this odd address.
        QCOMPARE(state.foundSources(), !job.sources().isEmpty());
    }

    void nextSteps_data()
    {
        // An empty string in requestKind or mediaKind, and an empty route, mean that nextSteps()
        // leaves that part of the job unset.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("requestKind");
        QTest::addColumn<QJsonObject>("route"); // empty: no route
        QTest::addColumn<QString>("mediaKind");
        QTest::addColumn<bool>("joined");
        QTest::addColumn<QJsonArray>("expected"); // [step, name, icon]

        // The step is stored as its number because the view model hands it out as an int inside a
        // map. The same Video step appears under three English names in the rows below, depending
        // on what was made, so the number and the name are both compared.
        const QJsonArray post{int(NextStep::Post), "Write the post", "text.bubble.fill"};
        const QJsonArray animate{int(NextStep::Video), "Animate it", "film.fill"};
        QTest::newRow("video, not joined") << en << "" << videoRoute << "" << false
            << QJsonArray{QJsonArray{int(NextStep::Song), "Add a song", "music.note"}, post};
        // Once a song has been joined to the video, offering another makes no sense, so just the
        // post is left. Compare the row above.
        QTest::newRow("video, joined") << en << "" << videoRoute << "video" << true << QJsonArray{post};
        QTest::newRow("image") << en << "" << imageRoute << "image" << false << QJsonArray{animate, post};
        QTest::newRow("image from the request alone") << en << "image" << QJsonObject{} << "" << false
            << QJsonArray{animate, post};
        QTest::newRow("audio") << en << "" << QJsonObject{} << "audio" << false
            << QJsonArray{QJsonArray{int(NextStep::Video), "Make its video", "film.fill"}};
        // "music" from a request and "audio" from a media file must lead to the same offer.
        QTest::newRow("music") << en << "music" << QJsonObject{} << "" << false
            << QJsonArray{QJsonArray{int(NextStep::Video), "Make its video", "film.fill"}};
        QTest::newRow("words routed as marketing") << en << "" << marketing << "" << false
            << QJsonArray{QJsonArray{int(NextStep::Picture), "Make its picture", "photo.fill"},
                          QJsonArray{int(NextStep::Video), "Make it a video", "film.fill"}};
        // Words get steps by the kind of their route, and "general" has none. The next row shows
        // that the request's kind is not enough for words: "social" without a route gives none
        // either, whereas a picture or song request does.
        QTest::newRow("words routed as general") << en << "" << sonnet << "" << false << QJsonArray{};
        QTest::newRow("words asked as social, no route yet") << en << "social" << QJsonObject{} << "" << false
            << QJsonArray{};
        QTest::newRow("Arabic names") << ar << "" << videoRoute << "" << false
            << QJsonArray{QJsonArray{int(NextStep::Song), "أضف أغنية", "music.note"},
                          QJsonArray{int(NextStep::Post), "اكتب المنشور", "text.bubble.fill"}};
        QTest::newRow("Arabic names, words") << ar << "" << QJsonObject{{"kind", "writing"}} << "" << false
            << QJsonArray{QJsonArray{int(NextStep::Picture), "اصنع صورته", "photo.fill"},
                          QJsonArray{int(NextStep::Video), "حوّله إلى فيديو", "film.fill"}};
        QTest::newRow("Arabic names, pictures and songs") << ar << "image" << QJsonObject{} << "" << false
            << QJsonArray{QJsonArray{int(NextStep::Video), "حرّكه", "film.fill"},
                          QJsonArray{int(NextStep::Post), "اكتب المنشور", "text.bubble.fill"}};
        QTest::newRow("Arabic names, songs") << ar << "audio" << QJsonObject{} << "" << false
            << QJsonArray{QJsonArray{int(NextStep::Video), "اصنع الفيديو", "film.fill"}};
    }
    void nextSteps()
    {
        QFETCH(QString, lang);
        QFETCH(QString, requestKind);
        QFETCH(QJsonObject, route);
        QFETCH(QString, mediaKind);
        QFETCH(bool, joined);
        QFETCH(QJsonArray, expected);
        // The names in the result are language-dependent, so the language is set before the steps
        // are asked for.
        setLanguage(lang);
        Job job(QStringLiteral("x"));
        if (!requestKind.isEmpty())
            job.setRequest({{"kind", requestKind}});
        if (!route.isEmpty())
            job.take(QStringLiteral("route"), route);
        if (!mediaKind.isEmpty())
            job.setMediaKind(mediaKind);
        // The job is filled in the order request, route, media kind, joined, so a later source of
        // the kind is in place over an earlier one before the steps are worked out.
        job.setJoined(joined);
        QJsonArray got;
        for (const auto &v : ResultState::nextSteps(job)) {
            const auto m = v.toMap();
            got.append(QJsonArray{m.value("step").toInt(), m.value("name").toString(), m.value("icon").toString()});
        }
        QCOMPARE(got, expected);
    }

    // The view model tells only what changed: streamed text after the first chunk moves nothing
    // but the text itself.
    void tellsOnlyChanges()
    {
        Job job(QStringLiteral("x"));
        ResultState state;
        state.setJob(&job);
        // The spies are made after setJob(), so whatever that call announces is not counted and
        // the numbers below come from the events alone.
        QSignalSpy sections(&state, &ResultState::sectionsChanged);
        QSignalSpy phase(&state, &ResultState::phaseChanged);
        QSignalSpy status(&state, &ResultState::statusChanged);
        QSignalSpy steps(&state, &ResultState::stepsChanged);
        feed(job, {ev("route", sonnet)});
        // The status changes because it names the route's AI. The sections do not, since the route
        // section is already part of the empty state.
        QCOMPARE(status.count(), 1);
        QCOMPARE(sections.count(), 0);
        feed(job, {ev("text", chunk)});
        // The first chunk adds the answer section, moves the phase from 0 to 2 in one step and
        // changes the sentence a second time.
        QCOMPARE(sections.count(), 1);
        QCOMPARE(phase.count(), 1);
        QCOMPARE(status.count(), 2);
        for (int i = 0; i < 5; ++i)
            feed(job, {ev("text", chunk)});
        // One chunk plus five more, 6 × 9 = 54 characters: the text really grew, so the unchanged
        // counts below mean silence and not lost events.
        QCOMPARE(job.text().size(), 6 * chunk.value("t").toString().size());
        QCOMPARE(sections.count(), 1);
        QCOMPARE(phase.count(), 1);
        QCOMPARE(status.count(), 2);
        // The empty state already uses the labels for words, and the general route keeps them, so
        // even the route event must not announce the steps.
        QCOMPARE(steps.count(), 0);
    }

    // Another job on the same screen: everything follows the new job; the old one no longer
    // moves it. A job that goes away leaves the screen as before any event.
    void followsTheJobItHolds()
    {
        Job first(QStringLiteral("first"));
        // The job has finished before the view model sees it, so setJob() must derive the state at
        // once and cannot wait for the next event.
        feed(first, {ev("route", sonnet), ev("prompt", prompt), ev("text", chunk), ev("done")});
        // Held by pointer so that it can be destroyed in the middle of the test while the view
        // model still shows it.
        auto second = std::make_unique<Job>(QStringLiteral("second"));
        ResultState state;
        QSignalSpy jobs(&state, &ResultState::jobChanged);
        state.setJob(&first);
        QCOMPARE(state.phase(), 3);
        state.setJob(second.get());
        QCOMPARE(jobs.count(), 2);
        QCOMPARE(state.phase(), 0);
        QCOMPARE(state.status(), QStringLiteral("Writing the prompt for Tamsor AI…"));
        // Made after the switch, so that it would catch just a status change caused by the old
        // job's late error.
        QSignalSpy status(&state, &ResultState::statusChanged);
        feed(first, {ev("error", o({{"error", "late"}}))});
        QCOMPARE(status.count(), 0);
        QCOMPARE(state.failedStep(), -1);
        feed(*second, {ev("prompt", prompt)});
        QCOMPARE(state.phase(), 1);
        // The view model does not own the job. Destroying it must clear the pointer and count as a
        // third job change, after the two setJob() calls, and must bring the phase back from 1 to
        // 0.
        second.reset();
        QCOMPARE(state.job(), nullptr);
        QCOMPARE(jobs.count(), 3);
        QCOMPARE(state.phase(), 0);
    }

    // The attached photo and the first look as image addresses: the very pictures, held while
    // shown and let go when replaced, told only when the picture changed.
    void pictureAddresses()
    {
        Job job(QStringLiteral("x"));
        // Declared outside the inner block because the address has to outlive the view model for
        // the last check.
        QString first;
        {
            ResultState state;
            state.setJob(&job);
            QCOMPARE(state.photoData(), QString());
            QSignalSpy photoTold(&state, &ResultState::photoDataChanged);
            QImage photo(64, 48, QImage::Format_RGB32);
            photo.fill(Qt::red);
            job.setPhoto(photo);
            QCOMPARE(photoTold.count(), 1);
            first = state.photoData();
            QVERIFY(first.startsWith(QStringLiteral("image://held/")));
            // Compares the picture and not just its address, so a scaled or converted copy would
            // fail.
            QCOMPARE(HeldPictures::at(first), photo);
            HeldPicturesProvider provider;
            QSize size;
            // Qt Quick passes an image provider the address without its scheme and provider name,
            // so the test cuts the same part off.
            const auto id = first.mid(QStringLiteral("image://held/").size());
            // 64 × 48 asked for at 32 × 32 comes back as 32 × 24: it fits the box by halving both
            // sides and keeps its shape. The reported size is that of the returned picture, not of
            // the original.
            QCOMPARE(provider.requestImage(id, &size, {32, 32}).size(), QSize(32, 24));
            QCOMPARE(size, QSize(32, 24));

            // The route makes the state derive anew, but the photo is the same, so its address
            // must not be announced a second time and make the screen load it again.
            feed(job, {ev("route", sonnet)});
            QCOMPARE(photoTold.count(), 1);

            QImage look(8, 8, QImage::Format_ARGB32);
            // A fully transparent picture shows whether the alpha channel survives being held.
            look.fill(Qt::transparent);
            job.setPreview(look);
            QCOMPARE(HeldPictures::at(state.previewData()), look);

            QImage other(10, 10, QImage::Format_RGB32);
            other.fill(Qt::blue);
            job.setPhoto(other);
            QCOMPARE(photoTold.count(), 2);
            QVERIFY(state.photoData() != first);
            QVERIFY(HeldPictures::at(first).isNull()); // let go
            // A null image takes the photo away, and the address becomes empty instead of pointing
            // at an empty picture.
            job.setPhoto({});
            QCOMPARE(state.photoData(), QString());
            // The variable now holds the look's address. The photo has just been removed, so the
            // look is the picture still held when the block ends and the view model is destroyed.
            first = state.previewData();
        }
        // A screen that goes lets go of what it showed.
        QVERIFY(HeldPictures::at(first).isNull());
    }
};

// Written out by hand instead of using QTEST_MAIN, so that the organization and application names
// are in place before the application object and the first use of Settings. qExec() returns the
// number of failed tests, which makes the exit code non-zero on failure.
int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    QGuiApplication app(argc, argv);
    TestResultState test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_resultstate.moc"
